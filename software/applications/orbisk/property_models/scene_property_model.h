#pragma once

#include "orbisk/property_models/fixture_property_model.h"

#include "lx_engine/appengine/gui_features_manager.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <QSize>

#include <array>
#include <chrono>
#include <functional>

// What the scene model needs of the engine; tests give it the pieces.
struct ScenePropertyServices
{
    LumekAppEngine *engine = nullptr;
    // Asked on use: the engine makes them after its property models.
    std::function<LumekSelectionManager *()> selection;
    std::function<LumekUndoManager *()> undo;
    GuiFeaturesManager *features = nullptr;
    // The scene the scene editor holds, INVALID when none.
    std::function<Archive::ObjectId()> editedScene;
    std::function<void(Archive::ObjectId scene)> editScene;
    // The "Tag Scenes..." wizard launch, owned by the launch actions.
    std::function<QAction *()> tagScenesAction;
};

// The scene page's model: the selected scenes, or the one the scene editor
// holds; every edit one undoable command, and the scene actions.
class ScenePropertyModel : public AbstractPropertyModel, public GuiFeatureListener
{
    Q_OBJECT
public:
    enum Property {
        Name = 0, Number, Space, X, Y, FadeTime, TimelineLength, Visible, Recordable, LayoutSize
    };
    enum Action { DeleteAction = 0, EditAction = 1, TagScenesAction = 2, CropAction = 3 };
    static constexpr int TagsFeature = 42;
    static constexpr uint32_t DefaultValue = 0x100;

    explicit ScenePropertyModel(const ScenePropertyServices &services, QObject *parent = nullptr);
    ~ScenePropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void reloadIcons();
    void refresh();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    // The change handler of scenes, static scenes and timelines.
    void onScenesChanged();
    void onLayoutChanged();
    void updateActions();
    void featuresChanged() override { updateActions(); }

    const bitvector &shownScenes() const { return m_shown; }

private:
    bool push(std::unique_ptr<ArchiveCommand> command);
    LumekSelectionManager *selection() const;
    bitvector selectedScenes() const;
    Archive::ObjectId editedScene() const;
    void cropToContent();

    ScenePropertyServices m_services;
    std::array<QAction *, 4> m_actions{};
    bitvector m_shown, m_staticScenes, m_dynamicTimelines, m_sceneTimelines;
    PropertyCell<quint8> m_kind;
    bool m_containsOff = false;
    bool m_croppable = false;
    PropertyCell<QString> m_name;
    PropertyCell<bool> m_defaultName;
    PropertyCell<quint32> m_number, m_space;
    PropertyCell<double> m_x, m_y;
    PropertyCell<qint64> m_fadeTime, m_length;
    PropertyCell<bool> m_visible, m_recordable;
    QSize m_layoutSize;
};
