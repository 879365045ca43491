/*
 * Binds one template object to one clip: the clip's QUuid becomes the template's identity, while
 * its object id is the key for asking the provider about duration and thumbnail. Tags and the
 * property list are the same for every clip.
 */
#pragma once

// The template of one media clip: its identity, defaults and preview come
// from the clip.

#include "lx_gui/presets/template_common.h"

#include "tarnix_core/archive/object_ptr.h"

class MediaMetaDataProvider;

namespace PresetTemplates {

class MediaPresetTemplate : public PresetTemplate<200>
{
public:
    // The key under which properties() finds the shared property list.
    static constexpr const char *ClassName = "MediaPresetTemplate";

    MediaPresetTemplate(Library &library, const QUuid &clip, Archive::ObjectId clipId,
                        MediaMetaDataProvider &provider);

    static QStringList tags();

    QUuid uuid() const override { return m_clip; }
    const std::vector<Property> &properties() const override;
    Archive::ObjectId clipId() const { return m_clipId; }

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;

private:
    QUuid m_clip;
    Archive::ObjectId m_clipId;
    // Held by reference, so the provider must outlive the template.
    MediaMetaDataProvider &m_provider;
};

} // namespace PresetTemplates
