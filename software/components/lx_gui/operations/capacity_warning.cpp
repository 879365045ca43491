/*
 * Compares a requested number of new objects with the room left in an archive array and, when they
 * don't fit, builds a two-part text and hands it to showWarning. The room left comes from
 * remainingCapacity, which hasCapacity and the confirm functions test against. Spaces, remote
 * devices and power supplies go through confirmCapacity and the label table, while stations, frame
 * arrays and groups word their own texts. Nothing is reserved here, so a true answer holds only
 * until the array's count changes.
 */
#include "lx_gui/operations/capacity_warning.h"

#include "lx_objects/display_names.h"

#include "tarnix_core/archive/database.h"

#include <QCoreApplication>
#include <QObject>

#include <climits>

namespace {

constexpr Archive::ArrayId capacityOpsGroupArray = 5;
constexpr Archive::ArrayId capacityOpsFrameArrayArray = 9;
constexpr Archive::ArrayId capacityOpsRemoteDeviceArray = 20;
constexpr Archive::ArrayId capacityOpsPowerSupplyArray = 21;
constexpr Archive::ArrayId capacityOpsSpaceArray = 45;
constexpr Archive::ArrayId capacityOpsStationArray = 50;

// Qt's plural forms take an int, so larger counts are clamped: 3000000000 becomes 2147483647,
// where a bare cast could turn negative and pick a wrong plural.
int capacityOpsCount(quint64 n)
{
    return int(qMin<quint64>(n, quint64(INT_MAX)));
}

// Answers the untranslated source text, a string literal the caller must not free; capacityMessage
// translates it with the count. Several arrays may share a label: 6, 13 and 48 all give "the
// scene(s)".
const char *capacityOpsLabel(Archive::ArrayId arrayId)
{
    static const struct
    {
        Archive::ArrayId array;
        const char *label;
    } labels[] = {
        {2, QT_TRANSLATE_N_NOOP("QObject", "the fixture(s)")},
        {3, QT_TRANSLATE_N_NOOP("QObject", "the fixture element(s)")},
        {4, QT_TRANSLATE_N_NOOP("QObject", "the fixture instance(s)")},
        {6, QT_TRANSLATE_N_NOOP("QObject", "the scene(s)")},
        {8, QT_TRANSLATE_N_NOOP("QObject", "the function(s)")},
        {10, QT_TRANSLATE_N_NOOP("QObject", "the custom preset(s)")},
        {11, QT_TRANSLATE_N_NOOP("QObject", "the font(s)")},
        {12, QT_TRANSLATE_N_NOOP("QObject", "the interface(s)")},
        {13, QT_TRANSLATE_N_NOOP("QObject", "the scene(s)")},
        {14, QT_TRANSLATE_N_NOOP("QObject", "the timeline(s)")},
        {16, QT_TRANSLATE_N_NOOP("QObject", "the trigger(s)")},
        {20, QT_TRANSLATE_N_NOOP("QObject", "the remote devices(s)")},
        {21, QT_TRANSLATE_NOOP("QObject", "the power supplies.")},
        {22, QT_TRANSLATE_N_NOOP("QObject", "the interface(s)")},
        {23, QT_TRANSLATE_N_NOOP("QObject", "the layout(s)")},
        {24, QT_TRANSLATE_N_NOOP("QObject", "the page(s)")},
        {26, QT_TRANSLATE_N_NOOP("QObject", "the control(s)")},
        {27, QT_TRANSLATE_N_NOOP("QObject", "the theme(s)")},
        {28, QT_TRANSLATE_N_NOOP("QObject", "the folder(s)")},
        {30, QT_TRANSLATE_N_NOOP("QObject", "the universes(s)")},
        {34, QT_TRANSLATE_NOOP("QObject", "the fixture personalities.")},
        {36, QT_TRANSLATE_N_NOOP("QObject", "the composition(s)")},
        {40, QT_TRANSLATE_N_NOOP("QObject", "the IO module(s)")},
        {41, QT_TRANSLATE_N_NOOP("QObject", "the instance(s)")},
        {45, QT_TRANSLATE_N_NOOP("QObject", "the space(s)")},
        {46, QT_TRANSLATE_N_NOOP("QObject", "the tag set(s)")},
        {47, QT_TRANSLATE_N_NOOP("QObject", "the tag(s)")},
        {48, QT_TRANSLATE_N_NOOP("QObject", "the scene(s)")},
    };
    // A linear scan is enough, since the table is short and is read only when a warning text is
    // built.
    for (const auto &entry : labels) {
        if (entry.array == arrayId)
            return entry.label;
    }
    // Arrays without a label never reach the capacity check.
    return QT_TRANSLATE_N_NOOP("QObject", "the object(s)");
}

} // namespace

quint64 remainingCapacity(Archive::ArrayId arrayId)
{
    const quint64 capacity = Archive::arrayCapacity(arrayId, 0);
    const quint64 count = Archive::arrayObjectCount(arrayId, 0);
    // Both values are unsigned, so the comparison must come before the subtraction: a capacity of
    // 100 with 103 objects gives 0 instead of wrapping to a huge number.
    return capacity > count ? capacity - count : 0;
}

bool hasCapacity(Archive::ArrayId arrayId, quint64 n)
{
    // An exact fit passes, and a request for 0 objects passes even when the array is full.
    return n <= remainingCapacity(arrayId);
}

bool confirmCapacity(Archive::ArrayId arrayId, quint64 n)
{
    // The room is read once, so the number shown in the warning is the same one the test used.
    const quint64 remaining = remainingCapacity(arrayId);
    if (n <= remaining)
        return true;
    showCapacityMessage(arrayId, remaining, n);
    return false;
}

bool confirmSpaceCapacity(quint64 n)
{
    return confirmCapacity(capacityOpsSpaceArray, n);
}

bool confirmStationCapacity(quint64 n)
{
    const quint64 remaining = remainingCapacity(capacityOpsStationArray);
    if (n <= remaining)
        return true;
    CapacityWarningText warning;
    warning.text = QCoreApplication::translate("VastelOperations",
                                               "There is insufficient capacity to create these stations.");
    // The number goes in through %1 rather than a plural form, so it needs no clamping to int.
    warning.informativeText =
        QCoreApplication::translate("VastelOperations", "You can only create %1 more stations in this project.")
            .arg(remaining);
    showWarning(warning);
    return false;
}

bool confirmRemoteDeviceCapacity(quint64 n)
{
    return confirmCapacity(capacityOpsRemoteDeviceArray, n);
}

bool confirmKinetPowerSupplyCapacity(quint64 n)
{
    return confirmCapacity(capacityOpsPowerSupplyArray, n);
}

bool confirmFrameArrayCapacity(quint64 n)
{
    const quint64 remaining = remainingCapacity(capacityOpsFrameArrayArray);
    if (n <= remaining)
        return true;
    CapacityWarningText warning;
    warning.text = QObject::tr("There is insufficient capacity to create these frame arrays.");
    // The count goes in as %n, which lets the translation choose singular or plural; the empty
    // string is the disambiguation argument that has to precede it.
    warning.informativeText = QObject::tr("You can only create %n more frame array(s) in this project.", "",
                                          capacityOpsCount(remaining));
    showWarning(warning);
    return false;
}

bool confirmGroupCapacity(quint64 n, bool fixtures)
{
    const quint64 remaining = remainingCapacity(capacityOpsGroupArray);
    if (n <= remaining)
        return true;
    CapacityWarningText warning;
    warning.text = QObject::tr("There is insufficient capacity to create these groups.");
    // The extra line goes into the main text, because a user who is adding fixtures did not ask
    // for groups and would not see why they matter.
    if (fixtures)
        warning.text += QLatin1Char('\n') + QObject::tr("Adding these fixtures requires new default groups to be created.");
    warning.informativeText =
        QObject::tr("You can only create %n more group(s) in this project.", "", capacityOpsCount(remaining));
    showWarning(warning);
    return false;
}

QString capacityMessage(Archive::ArrayId arrayId, quint64 n)
{
    // The context must stay "QObject", the one the labels are marked with, or the lookup finds no
    // translation. The count selects the plural form of the label before it is put into the
    // sentence.
    const QString label = QCoreApplication::translate("QObject", capacityOpsLabel(arrayId), nullptr,
                                                      capacityOpsCount(n));
    return QObject::tr("There is insufficient capacity to create %1.").arg(label);
}

// The two counts serve different sentences: with 5 requested and 1 left, the main text uses the
// plural form for 5 and the informative text the form for 1.
CapacityWarningText capacityWarningText(Archive::ArrayId arrayId, quint64 remaining, quint64 requested)
{
    CapacityWarningText warning;
    warning.text = capacityMessage(arrayId, requested);
    warning.informativeText = DisplayNames::remainingCapacityMessage(arrayId, capacityOpsCount(remaining));
    return warning;
}

void showCapacityMessage(Archive::ArrayId arrayId, quint64 remaining, quint64 requested)
{
    // The room left is taken from the caller and not measured again, which lets createFixtures
    // report how many fixtures it managed to number instead of the free slots in the array.
    showWarning(capacityWarningText(arrayId, remaining, requested));
}
