/*
 * Converts a version between text, four bytes and free display patterns, and orders versions. The
 * last byte holds the pre-release kind in its top two bits and the pre-release number in the low
 * six. versionPattern decides which texts are versions, for both fromString and fitsFields;
 * fromString shows a failure only as an all-zero version.
 */
#include "tarnix_core/util/software_version.h"

#include <QDataStream>
#include <QRegExp>

namespace {

// 2.5.1 BETA3 captures 2, 5, 1, BETA and 3. The build and the pre-release part may be absent,
// which leaves their captures empty.
const QRegExp& versionPattern()
{
    static const QRegExp pattern(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?(?:[ \\.](RC|BETA|DEBUG)(\\d+))?"),
                                 Qt::CaseSensitive, QRegExp::RegExp2);
    return pattern;
}

// Testing after each digit returns before value can overflow. An empty capture counts as 0 and
// fits.
bool fitsIn(const QString& digits, uint32_t highest)
{
    uint32_t value = 0;
    for (QChar c : digits) {
        value = value * 10 + static_cast<uint32_t>(c.digitValue());
        if (value > highest)
            return false;
    }
    return true;
}

uint8_t lowByte(const QString& digits)
{
    // Values above 255 keep their low eight bits, also for numbers too long for 64 bits.
    uint32_t value = 0;
    // Wrapping at 32 bits leaves the low eight bits right, because 256 divides 2 to the 32nd; 300
    // gives 44.
    for (QChar c : digits)
        value = value * 10 + static_cast<uint32_t>(c.digitValue());
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

SoftwareVersion SoftwareVersion::fromString(const QString& text)
{
    SoftwareVersion version;
    // A QRegExp stores its last captures in itself, so each call matches on a copy of the shared
    // pattern.
    QRegExp pattern = versionPattern();
    if (!pattern.exactMatch(text))
        return version;
    version.major = lowByte(pattern.cap(1));
    version.minor = lowByte(pattern.cap(2));
    version.build = lowByte(pattern.cap(3));
    const QString kind = pattern.cap(4);
    if (kind == QLatin1String("RC"))
        version.release = RC;
    else if (kind == QLatin1String("BETA"))
        version.release = BETA;
    else if (kind == QLatin1String("DEBUG"))
        version.release = DEBUG;
    // BETA3 gives 0x80 | 3 = 0x83. Numbers up to 63 leave the kind bits alone; fitsFields checks
    // for that.
    if (!kind.isEmpty())
        version.release |= lowByte(pattern.cap(5));
    return version;
}

bool SoftwareVersion::fitsFields(const QString& text)
{
    QRegExp pattern = versionPattern();
    if (!pattern.exactMatch(text))
        return false;
    return fitsIn(pattern.cap(1), 0xFF) && fitsIn(pattern.cap(2), 0xFF) && fitsIn(pattern.cap(3), 0xFF) &&
           fitsIn(pattern.cap(5), NUMBER_MASK);
}

SoftwareVersion SoftwareVersion::fromByteArray(const QByteArray& bytes)
{
    SoftwareVersion version;
    QDataStream in(bytes);
    // Bytes missing from a short array read as 0.
    quint8 major = 0, minor = 0, build = 0, release = 0;
    in >> major >> minor >> build >> release;
    version.major = major;
    version.minor = minor;
    version.build = build;
    // Below RC no kind bit is set, so a stray number is dropped and the version equals the plain
    // final release.
    version.release = release < RC ? 0 : release;
    return version;
}

std::string_view SoftwareVersion::releaseKindName(uint8_t kind, bool longForm)
{
    switch (kind) {
    case RC:
        return "RC";
    case BETA:
        return longForm ? "BETA" : "B";
    case DEBUG:
        return longForm ? "DEBUG" : "D";
    default:
        return {};
    }
}

std::string SoftwareVersion::toStdString(bool dotSeparator) const
{
    std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(build);
    if (hasReleaseKind()) {
        text += dotSeparator ? '.' : ' ';
        // The long name is needed for fromString to read the text back, as versionPattern does not
        // accept the short ones.
        text += releaseKindName(releaseKind(), true);
        text += std::to_string(releaseNumber());
    }
    return text;
}

QString SoftwareVersion::toString(bool dotSeparator) const
{
    return QString::fromStdString(toStdString(dotSeparator));
}

// Letters stand for fields and other characters are copied. Text between < and > appears only if a
// number in it is not 0 or a pre-release kind is written there, so M.m<.p>< B> gives 2.5 BETA3 for
// 2.5.0 BETA3, and 2.5.1 for the final 2.5.1.
QString SoftwareVersion::format(const QString& pattern) const
{
    QString out;
    QString group;
    bool inGroup = false;
    bool groupUsed = false;
    const QString kindLong = QString::fromLatin1(releaseKindName(releaseKind(), true).data(),
                                                 int(releaseKindName(releaseKind(), true).size()));
    const QString kindShort = QString::fromLatin1(releaseKindName(releaseKind(), false).data(),
                                                  int(releaseKindName(releaseKind(), false).size()));

    for (int i = 0; i < pattern.size(); ++i) {
        QString& target = inGroup ? group : out;
        const QChar c = pattern.at(i);
        auto number = [&](unsigned value) {
            target += QString::number(value);
            groupUsed = groupUsed || value != 0;
        };
        auto kindText = [&](const QString& name, bool withNumber) {
            if (!hasReleaseKind())
                return;
            target += name;
            if (withNumber)
                target += QString::number(releaseNumber());
            groupUsed = true;
        };
        switch (c.unicode()) {
        case 'M': number(major); break;
        case 'm': number(minor); break;
        case 'p': number(build); break;
        case 'n': number(releaseNumber()); break;
        case 'T': kindText(kindLong, false); break;
        case 't': kindText(kindShort, false); break;
        case 'B': kindText(kindLong, true); break;
        case 'b': kindText(kindShort, true); break;
        case '%':
            // %M puts out a plain M; a lone % at the end puts out nothing.
            if (i + 1 < pattern.size())
                target += pattern.at(++i);
            break;
        case '<':
            if (inGroup) {
                target += c;
            } else {
                inGroup = true;
                // Numbers outside groups set this flag too, so each group must start afresh.
                groupUsed = false;
                group.clear();
            }
            break;
        case '>':
            if (!inGroup) {
                target += c;
            } else {
                if (groupUsed)
                    out += group;
                inGroup = false;
            }
            break;
        default:
            target += c;
        }
    }
    return out;
}

QByteArray SoftwareVersion::toByteArray() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(major) << quint8(minor) << quint8(build) << quint8(release);
    return bytes;
}

bool SoftwareVersion::operator<(const SoftwareVersion& other) const
{
    if (major != other.major)
        return major < other.major;
    if (minor != other.minor)
        return minor < other.minor;
    if (build != other.build)
        return build < other.build;
    // Numbers count only within one kind: RC2 is below RC10, but BETA9 is below RC1 because 0x80
    // is greater than 0x40.
    if (releaseKind() == other.releaseKind())
        return releaseNumber() < other.releaseNumber();
    // Within one build: DEBUG, BETA, RC, then the final release.
    return releaseKind() > other.releaseKind();
}
