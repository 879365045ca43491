/*
 * Translates between the generic property interface and the MediaParameters record that a content
 * block holds for one clip. Defaults and preview are fetched from the metadata provider by clip
 * id, while later edits read the record, change one field and write it back. Randomising goes
 * through the same setter, so it obeys the same limits.
 */
#include "lx_gui/presets/media_preset_template.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

#include <algorithm>

namespace PresetTemplates {

MediaPresetTemplate::MediaPresetTemplate(Library &library, const QUuid &clip, Archive::ObjectId clipId,
                                         MediaMetaDataProvider &provider)
    : PresetTemplate<200>(library), m_clip(clip), m_clipId(clipId), m_provider(provider)
{}

QStringList MediaPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Media")});
}

const std::vector<Property> &MediaPresetTemplate::properties() const
{
    return builtInEntry(ClassName).parameters;
}

void MediaPresetTemplate::writeDefaults(ContentParameters &block)
{
    // Without metadata the clip is given 1000 ms. A duration of 5000000000 is cut to 2147483647,
    // and a negative one becomes 0; time and range end use the same result.
    const std::optional<MediaClipInfo> info = m_provider.metaData(m_clipId, true);
    // A duration from a cache file may be anything: the block's end is 32-bit signed.
    const qint64 duration = info ? std::clamp<qint64>(info->duration, 0, 0x7FFFFFFF) : 1000;
    MediaParameters p;
    p.mediaClipId = m_clipId;
    p.timeFlag = true;
    p.timeMs = quint32(duration);
    p.rangeStart = 0;
    p.rangeEnd = qint32(duration);
    block.set(p);
}

QVariant MediaPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<MediaParameters>();
    switch (key.id) {
    case Direction:
        // A stored direction above 2 is reported as an invalid QVariant, not passed on.
        return p.direction <= 2 ? QVariant(uint(p.direction)) : QVariant();
    case ReflectHorizontally:
        return int(p.reflectHorizontally);
    case ReflectVertically:
        return int(p.reflectVertically);
    default:
        return {};
    }
}

void MediaPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<MediaParameters>();
    switch (key.id) {
    case Direction: {
        bool ok = false;
        const uint direction = value.toUInt(&ok);
        // Returning here, as for an unknown key, skips block.set and leaves the block unchanged.
        if (!ok || direction > 2)
            return;
        p.direction = quint8(direction);
        break;
    }
    case ReflectHorizontally:
        p.reflectHorizontally = value.toBool() ? 1 : 0;
        break;
    case ReflectVertically:
        p.reflectVertically = value.toBool() ? 1 : 0;
        break;
    default:
        return;
    }
    block.set(p);
}

// Only direction and the two reflections vary; clip, time and range keep their values.
void MediaPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Direction, 0}, random.uniform(3));
    doSetValue(block, {ReflectHorizontally, 0}, random.uniform(2) == 1);
    doSetValue(block, {ReflectVertically, 0}, random.uniform(2) == 1);
}

QIcon MediaPresetTemplate::doPreview(const ContentParameters &, QSize) const
{
    // Block and size are ignored, so direction and reflections do not alter the preview; without a
    // thumbnail the icon is null.
    return m_provider.thumbnail(m_clipId, true).value_or(QIcon());
}

} // namespace PresetTemplates
