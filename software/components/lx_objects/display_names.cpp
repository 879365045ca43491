/*
 * Turns the numeric codes of protocols, log levels, tag sets and built-in pages into text for the
 * user, and formats capacity messages, byte sizes and the patterns for universe numbers. Ordinary
 * words go through translation, while protocol names and size units stay fixed. The functions do
 * not depend on one another, and their tables are constant once built. A code that is not listed
 * gives an empty text, a general word or the pattern "*", depending on the function.
 */
#include "lx_objects/display_names.h"

#include <QCoreApplication>
#include <QObject>

QString DisplayNames::protocolName(quint16 kind, int edition)
{
    // The kinds are single bits, but the switch compares whole values: a combination such as 3
    // gives "Unknown".
    switch (kind) {
    case 1:
        return QStringLiteral("DMX");
    case 2:
        return QStringLiteral("Pathport");
    case 4:
        return QStringLiteral("Art-Net");
    case 8:
        return QStringLiteral("KiNET");
    case 16:
        // Only edition 1 gets the longer label; the default NO_EDITION gets the plain one.
        return edition == 1 ? QStringLiteral("sACN (Net3)") : QStringLiteral("sACN");
    case 32:
        return QStringLiteral("DVI");
    case 64:
        return QStringLiteral("TEM DMX");
    case 128:
        return QStringLiteral("WVK DMX");
    case 256:
        return QStringLiteral("WVK SDI");
    case 512:
        return QStringLiteral("DALI");
    default:
        return QObject::tr("Unknown");
    }
}

QString DisplayNames::logLevelName(int level)
{
    switch (level) {
    case 0:
        return QObject::tr("Critical");
    case 1:
        return QObject::tr("Terse");
    case 2:
        return QObject::tr("Normal");
    case 3:
        return QObject::tr("Extended");
    case 4:
        return QObject::tr("Verbose");
    case 5:
        return QObject::tr("Debug");
    default:
        return QString();
    }
}

QString DisplayNames::tagSetKindName(int kind)
{
    // Only the low byte is used, so 510 (0x1FE) is treated as 254 and gives "Custom", while -1
    // becomes 255 and gives an empty text.
    switch (quint8(kind)) {
    case 0:
        return QObject::tr("Occupancy");
    case 1:
        return QObject::tr("Day or night");
    case 2:
        return QObject::tr("24-hour rhythm");
    case 3:
        return QObject::tr("Type of day");
    case 4:
        return QObject::tr("Opening times");
    case 5:
        return QObject::tr("Emergency");
    case 6:
        return QObject::tr("Season");
    case 7:
        return QObject::tr("Daylight");
    case 8:
        return QObject::tr("Rotary dial");
    case 254:
        return QObject::tr("Custom");
    default:
        return QString();
    }
}

QString DisplayNames::builtinPageName(int kind)
{
    // Cut to the low byte like the tag set kinds; the description function does the same, so both
    // agree on the page.
    switch (quint8(kind)) {
    case 0:
        return QObject::tr("Scene recall");
    case 1:
        return QObject::tr("Intensity master");
    case 2:
        return QObject::tr("Intensity override");
    case 3:
        return QObject::tr("Colour temperature override");
    case 4:
        return QObject::tr("Colour override");
    case 200:
        return QObject::tr("Tags");
    case 201:
        return QObject::tr("Schedule");
    case 202:
        return QObject::tr("Spaces");
    case 203:
        return QObject::tr("Welcome");
    default:
        return QString();
    }
}

// Only kinds 200 to 203 have a description; the override and master pages give an empty text.
QString DisplayNames::builtinPageDescription(int kind)
{
    switch (quint8(kind)) {
    case 200:
        return QObject::tr("View and activate tags");
    case 201:
        return QObject::tr("View the schedule");
    case 202:
        return QObject::tr("Control fixtures in spaces");
    case 203:
        return QObject::tr("Introduction page");
    default:
        return QString();
    }
}

QString DisplayNames::remainingCapacityMessage(quint32 arrayId, int remaining)
{
    // The macro only marks the labels for extraction and leaves them as plain literals. They are
    // translated at the call below, so a change of language takes effect although the table is
    // static.
    static const struct
    {
        quint32 array;
        const char *label;
    } labels[] = {
        {2, QT_TRANSLATE_N_NOOP("QObject", "fixture(s)")},
        {3, QT_TRANSLATE_N_NOOP("QObject", "fixture element(s)")},
        {4, QT_TRANSLATE_N_NOOP("QObject", "fixture instance(s)")},
        {6, QT_TRANSLATE_N_NOOP("QObject", "scene(s)")},
        {8, QT_TRANSLATE_N_NOOP("QObject", "function(s)")},
        {10, QT_TRANSLATE_N_NOOP("QObject", "custom preset(s)")},
        {11, QT_TRANSLATE_N_NOOP("QObject", "font(s)")},
        {12, QT_TRANSLATE_N_NOOP("QObject", "interface(s)")},
        {13, QT_TRANSLATE_N_NOOP("QObject", "scene(s)")},
        {14, QT_TRANSLATE_N_NOOP("QObject", "timeline(s)")},
        {16, QT_TRANSLATE_N_NOOP("QObject", "trigger(s)")},
        {20, QT_TRANSLATE_N_NOOP("QObject", "remote device(s)")},
        {21, QT_TRANSLATE_N_NOOP("QObject", "power supply(s)")},
        {22, QT_TRANSLATE_N_NOOP("QObject", "interface(s)")},
        {23, QT_TRANSLATE_N_NOOP("QObject", "layout(s)")},
        {24, QT_TRANSLATE_N_NOOP("QObject", "page(s)")},
        {26, QT_TRANSLATE_N_NOOP("QObject", "control(s)")},
        {27, QT_TRANSLATE_N_NOOP("QObject", "theme(s)")},
        {28, QT_TRANSLATE_N_NOOP("QObject", "folder(s)")},
        {30, QT_TRANSLATE_N_NOOP("QObject", "universe(s)")},
        {34, QT_TRANSLATE_N_NOOP("QObject", "fixture personality(s)")},
        {36, QT_TRANSLATE_N_NOOP("QObject", "composition(s)")},
        {40, QT_TRANSLATE_N_NOOP("QObject", "IO module(s)")},
        {41, QT_TRANSLATE_N_NOOP("QObject", "instance(s)")},
        {45, QT_TRANSLATE_N_NOOP("QObject", "space(s)")},
        {46, QT_TRANSLATE_N_NOOP("QObject", "tag set(s)")},
        {47, QT_TRANSLATE_N_NOOP("QObject", "tag(s)")},
        {48, QT_TRANSLATE_N_NOOP("QObject", "scene(s)")},
    };
    // Arrays without a label never reach the capacity check; they read as "object(s)".
    const char *text = QT_TRANSLATE_N_NOOP("QObject", "object(s)");
    // The array ids are unique, so at most one entry replaces the default label.
    for (const auto &entry : labels)
        if (entry.array == arrayId)
            text = entry.label;
    // The count selects the plural form of the label. The context must be the same "QObject" as in
    // the table, or the translation is not found.
    const QString label = QCoreApplication::translate("QObject", text, nullptr, remaining);
    // Zero and negative counts both lead to the message that nothing more can be created. With 3
    // left for array 2 the untranslated text is "You can only create 3 more fixture(s) in this
    // project."
    if (remaining > 0)
        return QObject::tr("You can only create %1 more %2 in this project.", nullptr, remaining)
            .arg(QString::number(remaining), label);
    return QObject::tr("You cannot create any more %1 in this project.").arg(label);
}

QString DisplayNames::universeNumberPattern(quint16 protocolKind)
{
    struct Patterns
    {
        QString dmx, pathport, artNet, kinet, wvk;
    };
    // Built once; function-local statics are initialised thread-safely.
    static const Patterns patterns = [] {
        // A comma-separated list of numbers or ranges, such as "1-4, 7". One arg call fills all
        // four places of %1 with the same number pattern.
        const QString list = QStringLiteral("^%1\\s*(-\\s*%1)?(,\\s*%1\\s*(-\\s*%1)?)*$");
        // The number patterns spell out their limits digit by digit, because a regular expression
        // cannot compare values. They allow 1 to 63999 here, then 1 to 64 for Pathport, 0 to 32767
        // for Art-Net, 1 to 65536 for KiNET and 1 to 20 for the WVK kinds. The order must match
        // the members of Patterns, since the initialisation is positional.
        return Patterns{list.arg(QStringLiteral("([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-3]\\d{3})")),
                        list.arg(QStringLiteral("([1-9]|[1-5][0-9]|6[0-4])")),
                        list.arg(QStringLiteral("(\\d{1,4}|[1-2]\\d{4}|3[0-1]\\d{3}|32[0-6]\\d{2}|327[0-5]\\d|3276[0-7])")),
                        list.arg(QStringLiteral(
                            "([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-4]\\d{3}|65[0-4]\\d{2}|655[0-2]\\d|6553[0-6])")),
                        list.arg(QStringLiteral("([1-9]|1[0-9]|20)"))};
    }();
    switch (protocolKind) {
    case 1:
    case 16:
    case 64:
        return patterns.dmx;
    case 2:
        return patterns.pathport;
    case 4:
        return patterns.artNet;
    case 8:
        return patterns.kinet;
    case 128:
    case 256:
        return patterns.wvk;
    default:
        return QStringLiteral("*");
    }
}

namespace {

// Shows whole units without decimals and anything else with two. With the MB unit, 2097152 bytes
// give 200 hundredths and "2MB", and 1572864 bytes give 150 and "1.50MB".
QString displayNamesScaledSize(quint64 bytes, quint64 unit, const char *suffix)
{
    // 128-bit product: hundredths of the unit stay exact for every 64-bit count.
    const quint64 hundredths = quint64((unsigned __int128)bytes * 100 / unit);
    const QString number = hundredths % 100 == 0 ? QString::number(hundredths / 100)
                                                 : QString::number(float(hundredths) / 100.0f, 'f', 2);
    return number + QLatin1String(suffix);
}

} // namespace

// Units are powers of 1024, and a size moves to the next unit exactly at its limit. Fractions are
// cut, not rounded up: one byte below 1 GB reads "1023.99MB".
QString DisplayNames::byteSize(quint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    // Kilobytes are whole numbers only, so 2047 bytes read "1KB".
    if (bytes < 1048576)
        return QString::number(bytes / 1024) + QStringLiteral("KB");
    if (bytes < 1073741824)
        return displayNamesScaledSize(bytes, 1048576, "MB");
    return displayNamesScaledSize(bytes, 1073741824, "GB");
}
