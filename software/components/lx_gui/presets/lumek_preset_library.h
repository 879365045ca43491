#pragma once

#include "lx_gui/presets/preset_library.h"

#include "tarnix_core/archive/change_signals.h"

class MediaMetaDataProvider;

namespace PresetTemplates {

// The application's catalogue: the built-in templates and one template per
// media clip of the current project, with the project's template indexes.
class LumekPresetLibrary : public Library
{
    Q_OBJECT
public:
    explicit LumekPresetLibrary(MediaMetaDataProvider &provider, QObject *parent = nullptr);

    QUuid defaultTemplateUuid() const override;

    void registerBuiltInTemplates();
    void addMediaTemplates();
    void addMediaTemplate(Archive::ObjectId clipId);
    void removeMediaTemplates();
    // Inside the caller's edit transaction.
    void assignNewTemplateIndexes();
    // One change set of the media clip array.
    void updateMediaTemplates(const Archive::ChangeSet &changes);

    // The tag word of every media template.
    static const char *mediaTag();

private:
    void assignProjectIndexes();

    MediaMetaDataProvider &m_provider;
};

} // namespace PresetTemplates
