/*
 * Streams a touch station and offers small accessors over its maps and access code. read takes the
 * Station part first, then follows one fixed field order, branching on the stream version. Values
 * from older streams that have no field here are consumed and discarded, and fields newer than the
 * stream are not read. write emits a single layout, the one read expects from version 465 on. The
 * access code is held as a number plus a digit count, so that leading zeros survive.
 */
#include "lx_objects/touch_station.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>
#include <string>

namespace {
using ModelStreams::LIST_TAG;
using ModelStreams::MAP_TAG;
using ModelStreams::PAIR_TAG;
} // namespace

void TouchStation::read(InStream &in)
{
    Station::read(in);
    const quint16 v = in.version();

    // Cleared first because the loop appends; without this, reading into a used object would add
    // to its old pages.
    pageSets.clear();
    in.beginTag(LIST_TAG);
    const quint32 sets = StreamCount::read(in, "page sets");
    for (quint32 i = 0; i < sets; ++i) {
        PageSet set;
        in.beginTag(PageSet::TYPE_CODE);
        set.read(in);
        in.endTag(PageSet::TYPE_CODE);
        pageSets.append(set);
    }
    in.endTag(LIST_TAG);

    // Below version 355 a string sits in this place. It has to be consumed to keep the stream
    // aligned, and defaultSkin keeps the value it had, 255 on a new object.
    if (v < 355)
        readStreamValue<QString>(in);
    else
        in >> defaultSkin;
    // Another discarded value: skipping this read would shift every later field by four bytes.
    if (v < 382)
        readStreamValue<quint32>(in);

    // Below version 355 each key comes with a string instead of a skin number. Both are consumed
    // but no entry is made, so the map stays empty for those streams.
    taggedSkins.clear();
    in.beginTag(MAP_TAG);
    const quint32 skins = StreamCount::read(in, "tagged skins");
    for (quint32 i = 0; i < skins; ++i) {
        const quint32 key = readStreamValue<quint32>(in);
        if (v < 355)
            readStreamValue<QString>(in);
        else
            taggedSkins[key] = readStreamValue<quint8>(in);
    }
    in.endTag(MAP_TAG);

    in >> landscape >> settingC;
    // Two further values lie between settingC and settingD below version 370, and they are read
    // only to get past them.
    if (v < 370) {
        readStreamValue<quint16>(in);
        readStreamValue<quint8>(in);
    }
    in >> settingD >> flagE >> wakeOnProximity >> accessCodeRequired >> accessCode >> accessCodeDigits;
    // The digit count is a padding width wherever the code is shown; a stored
    // count wider than any code would have the program build a string of
    // whatever length the file names.
    if (accessCodeDigits < 0 || accessCodeDigits > MAX_ACCESS_CODE_DIGITS)
        throw std::runtime_error("Touch station access code digits out of range: " + std::to_string(accessCodeDigits) +
                                 " (0 to " + std::to_string(MAX_ACCESS_CODE_DIGITS) + ")");

    // For a stream below 375 the theme stays as it was; a new object has a null id and 0xFFFFFFFF.
    if (v >= 375) {
        in.beginTag(PAIR_TAG);
        in >> theme.first >> theme.second;
        in.endTag(PAIR_TAG);
    }
    // Streams without page names leave the present names alone, since the clear happens inside the
    // version check.
    if (v >= 403) {
        m_pageNames.clear();
        in.beginTag(MAP_TAG);
        const quint32 names = StreamCount::read(in, "page names");
        for (quint32 i = 0; i < names; ++i) {
            const quint8 type = readStreamValue<quint8>(in);
            m_pageNames[type] = readStreamValue<QString>(in);
        }
        in.endTag(MAP_TAG);
    }
    if (v >= 465) {
        m_welcomeImages.clear();
        in.beginTag(MAP_TAG);
        const quint32 images = StreamCount::read(in, "welcome images");
        for (quint32 i = 0; i < images; ++i) {
            // The zone number is read as the map key before the entry's own tag opens. If a zone
            // occurs twice, the later entry overwrites the earlier one.
            TouchStationEntry &entry = m_welcomeImages[readStreamValue<quint8>(in)];
            in.beginTag(TouchStationEntry::TYPE_CODE);
            in >> entry.imageId >> entry.imagePath;
            in.endTag(TouchStationEntry::TYPE_CODE);
        }
        in.endTag(MAP_TAG);
    }
}

// Any change of order or width here needs a matching version branch in read. The maps are written
// in ascending key order, which std::map gives.
void TouchStation::write(OutStream &out) const
{
    Station::write(out);
    out.beginTag(LIST_TAG, true);
    out << quint32(pageSets.size());
    for (const PageSet &set : pageSets) {
        out.beginTag(PageSet::TYPE_CODE, true);
        set.write(out);
        out.endTag(PageSet::TYPE_CODE);
    }
    out.endTag(LIST_TAG);
    out << defaultSkin;
    out.beginTag(MAP_TAG, true);
    out << quint32(taggedSkins.size());
    for (const auto &skin : taggedSkins)
        out << skin.first << skin.second;
    out.endTag(MAP_TAG);
    out << landscape << settingC << settingD << flagE << wakeOnProximity << accessCodeRequired << accessCode
        << accessCodeDigits;
    out.beginTag(PAIR_TAG, false);
    out << theme.first << theme.second;
    out.endTag(PAIR_TAG);
    out.beginTag(MAP_TAG, true);
    out << quint32(m_pageNames.size());
    for (const auto &name : m_pageNames)
        out << name.first << name.second;
    out.endTag(MAP_TAG);
    out.beginTag(MAP_TAG, true);
    out << quint32(m_welcomeImages.size());
    for (const auto &image : m_welcomeImages) {
        out << image.first;
        out.beginTag(TouchStationEntry::TYPE_CODE, false);
        out << image.second.imageId << image.second.imagePath;
        out.endTag(TouchStationEntry::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

void TouchStation::setPageNames(const std::map<quint8, QString> &names)
{
    for (const auto &name : names) {
        if (name.second.isEmpty())
            m_pageNames.erase(name.first);
        else
            m_pageNames[name.first] = name.second;
    }
}

// A zone without an entry gives an empty path, and the lookup adds nothing to the map.
QString TouchStation::welcomeZoneImagePath(quint8 zone) const
{
    const auto it = m_welcomeImages.find(zone);
    return it == m_welcomeImages.end() ? QString() : it->second.imagePath;
}

QUuid TouchStation::welcomeZoneImageId(quint8 zone) const
{
    const auto it = m_welcomeImages.find(zone);
    return it == m_welcomeImages.end() ? QUuid() : it->second.imageId;
}

// Creates the zone's entry if there is none, with the image id left at its default. An empty path
// is stored as such and does not remove the entry.
void TouchStation::setWelcomeZoneImagePath(quint8 zone, const QString &path)
{
    m_welcomeImages[zone].imagePath = path;
}

void TouchStation::setWelcomeZoneImageId(quint8 zone, const QUuid &id)
{
    m_welcomeImages[zone].imageId = id;
}

// The text's length is kept apart from its value: "0042" is stored as 42 with 4 digits. Text that
// does not parse as an int gives the code 0 but still sets the digit count.
void TouchStation::setAccessCodeText(const QString &text)
{
    accessCodeDigits = text.size();
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    accessCode = ok ? value : 0;
}

// Pads with zeros to the stored digit count, so 42 with 4 digits gives "0042". The count is a
// minimum width: 12345 with 4 digits still shows all five.
QString TouchStation::accessCodeText() const
{
    return QStringLiteral("%1").arg(accessCode, accessCodeDigits, 10, QLatin1Char('0'));
}
