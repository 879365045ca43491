#pragma once

#include "orbisk/property_models/fixture_property_model.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <chrono>
#include <functional>
#include <memory>

class LumekSelectionManager;
class LumekUndoManager;
class MediaMetaDataProvider;
class QAction;

// What the media model needs of the engine; tests give it the pieces.
struct MediaClipPropertyServices
{
    LumekAppEngine *engine = nullptr;
    // Asked on use: the engine makes them after its property models.
    std::function<LumekSelectionManager *()> selection;
    std::function<LumekUndoManager *()> undo;
    std::function<MediaMetaDataProvider *()> metaData;
};

// The media page's model: the name of the selected clips and what their
// files tell of them.
class MediaClipPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Name = 0, Format = 1, Resolution = 2, Duration = 3, FrameRate = 4, Bitrate = 5 };
    enum Action { DeleteAction = 0 };
    // Every selected clip's name is the generated one.
    static constexpr uint32_t DefaultValue = 0x100;

    explicit MediaClipPropertyModel(const MediaClipPropertyServices &services = {}, QObject *parent = nullptr);
    ~MediaClipPropertyModel() override;

    void setServices(const MediaClipPropertyServices &services);
    const MediaClipPropertyServices &services() const { return m_services; }

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void refresh();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onMediaClipsChanged();
    void reloadIcons();

    // A duration as it travels: the value itself, else Qt's conversion, else 0.
    static std::chrono::milliseconds toMilliseconds(const QVariant &value);

private:
    bool push(std::unique_ptr<ArchiveCommand> command);
    bitvector selectedClips() const;
    // A reading that arrives after the last refresh.
    void onMetaDataRead(Archive::ObjectId clip);

    MediaClipPropertyServices m_services;
    std::unique_ptr<QAction> m_delete;
    QMetaObject::Connection m_providerConnection;
    bitvector m_shown;
    PropertyCell<QString> m_name;
    PropertyCell<bool> m_nameGenerated;
    PropertyCell<QString> m_format, m_resolution;
    PropertyCell<qint64> m_duration;
    PropertyCell<double> m_frameRate, m_bitrate;
};
