/*
 * Moves the project-wide settings to and from a single stream whose layout is purely positional,
 * and cleans or names a few of the values. write puts out every field without a version check,
 * while read uses in.version() to skip fields that older files lack. A skipped field keeps the
 * value the object already had, so the member defaults show through only when reading into a fresh
 * object. A change to the order in one method needs the same change in the other.
 */
#include "lx_objects/project_properties.h"

#include "lx_objects/user_object_id.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

namespace {

constexpr quint32 LAYOUT_TAG = LayoutProperties::TYPE_CODE;

QString oneLine(QString text)
{
    // The pair goes first so that "A\r\nB" becomes "A B"; replacing lone carriage returns first
    // would leave a space followed by a line feed.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return UserObjectId::withoutLineFeeds(text);
}

} // namespace

// Folding happens only on this route: read stores name and author exactly as they come from the
// stream.
void ProjectProperties::setProfile(const QString &name, const QString &authorName,
                                   const QString &projectNotes)
{
    projectName = oneLine(name);
    author = oneLine(authorName);
    notes = projectNotes;
}

QString ProjectProperties::lengthUnitName(quint16 unit)
{
    // The order must follow LengthUnit, since the unit is the index: 2 gives "Centimeters".
    static const char *const names[] = {QT_TRANSLATE_NOOP("ProjectProperties", "None"),
                                        QT_TRANSLATE_NOOP("ProjectProperties", "Millimeters"),
                                        QT_TRANSLATE_NOOP("ProjectProperties", "Centimeters"),
                                        QT_TRANSLATE_NOOP("ProjectProperties", "Meters"),
                                        QT_TRANSLATE_NOOP("ProjectProperties", "Feet"),
                                        QT_TRANSLATE_NOOP("ProjectProperties", "Inches")};
    // Units are stored unchecked, so a value of 6 or more can arrive here and yields an empty
    // string.
    if (unit >= sizeof(names) / sizeof(names[0]))
        return QString();
    return QCoreApplication::translate("ProjectProperties", names[unit]);
}

void ProjectProperties::read(InStream &in)
{
    const quint16 v = in.version();
    in >> fileName >> projectName >> author >> notes;
    if (v >= 80)
        in >> resourceFlags;
    if (v >= 120)
        in >> secondaryFlags;
    if (v >= 406) {
        in.beginTag(LocationData::TYPE_CODE);
        location.read(in);
        in.endTag(LocationData::TYPE_CODE);
        in.beginTag(LocaleData::TYPE_CODE);
        locale.read(in);
        in.endTag(LocaleData::TYPE_CODE);
    } else {
        location.read(in);
        // Files before 406 hold no locale, so the same old file can load with different formats on
        // different machines.
        locale = LocaleData::fromSystemLocale();
    }
    // Early files stored the longitude hemisphere the other way round.
    if (v < 35)
        location.longitude.hemisphere = location.longitude.hemisphere == 0 ? 1 : 0;
    in >> networkPrimaryController >> auxiliaryValue;
    if (v >= 190)
        in >> timelineAudioEnabled;
    if (v >= 22)
        in >> playbackSetting;
    in >> textTimeFormat >> textDateFormat >> colourA >> colourB;
    if (v >= 300)
        in >> lengthUnit;
    if (v >= 100)
        in >> scriptApiLevel;
    // These checks follow stream order, not version order: a version 265 file has the site name
    // and id but neither domain nor host.
    if (v >= 271)
        in >> cloudOriginDomain >> cloudApiHost;
    if (v >= 261)
        in >> cloudSiteName;
    if (v >= 259)
        in >> cloudSiteId;
    in.beginTag(LAYOUT_TAG);
    canvas.read(in);
    in.endTag(LAYOUT_TAG);
}

void ProjectProperties::write(OutStream &out) const
{
    out << fileName << projectName << author << notes << resourceFlags << secondaryFlags;
    out.beginTag(LocationData::TYPE_CODE, true);
    location.write(out);
    out.endTag(LocationData::TYPE_CODE);
    out.beginTag(LocaleData::TYPE_CODE, true);
    locale.write(out);
    out.endTag(LocaleData::TYPE_CODE);
    out << networkPrimaryController << auxiliaryValue << timelineAudioEnabled << playbackSetting;
    out << textTimeFormat << textDateFormat << colourA << colourB << lengthUnit << scriptApiLevel;
    out << cloudOriginDomain << cloudApiHost << cloudSiteName << cloudSiteId;
    out.beginTag(LAYOUT_TAG, true);
    canvas.write(out);
    out.endTag(LAYOUT_TAG);
}
