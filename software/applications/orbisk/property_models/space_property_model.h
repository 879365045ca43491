#pragma once

#include "orbisk/property_models/fixture_property_model.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/space.h"

#include "tarnix_core/util/bitvector.h"

#include <array>
#include <functional>

using SpaceType = Space::SpaceType;
Q_DECLARE_METATYPE(Space::SpaceType)

// What the space model needs of the engine; tests give it the pieces.
struct SpacePropertyServices
{
    LumekAppEngine *engine = nullptr;
    // Asked on use: the engine makes them after its property models.
    std::function<LumekSelectionManager *()> selection;
    std::function<LumekUndoManager *()> undo;
    GuiFeaturesManager *features = nullptr;
    QAbstractState *spaceEditState = nullptr;
    QAbstractState *editFixtureOrderState = nullptr;
    // The mode events that enter and leave the two states.
    int spaceEditOnEvent = 0;
    int spaceEditOffEvent = 0;
    int orderEditorOnEvent = 0;
    int orderEditorOffEvent = 0;
    // Actions that belong to other objects: the pixel grid editor's and the
    // "Tag Scenes..." wizard launch.
    std::function<QAction *()> editPixelGridAction;
    std::function<QAction *()> tagScenesAction;
};

// The space page's model: the selected spaces, every edit one undoable
// command, and the space actions.
class SpacePropertyModel : public AbstractPropertyModel, public GuiFeatureListener
{
    Q_OBJECT
public:
    enum Property { Name = 0, Number = 1, Colour = 2, Type = 3, X = 4, Y = 5 };
    enum Action {
        EditSpacesAction = 0,
        DeleteAction = 1,
        EditFixtureOrderAction = 2,
        EditPixelGridAction = 3,
        TagScenesAction = 4
    };
    static constexpr int TagsFeature = 42;
    // Every shown space's name is the generated default.
    static constexpr uint32_t DefaultValue = 0x100;

    explicit SpacePropertyModel(const SpacePropertyServices &services, QObject *parent = nullptr);
    ~SpacePropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void refresh();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onSpacesChanged();
    void updateActions();
    void reloadIcons();
    void featuresChanged() override { updateActions(); }

private:
    bool push(std::unique_ptr<ArchiveCommand> command);
    LumekSelectionManager *selection() const;
    int selectedCount() const;

    SpacePropertyServices m_services;
    std::array<QAction *, 3> m_actions{};
    bitvector m_spaces;
    PropertyCell<QString> m_name;
    PropertyCell<bool> m_nameGenerated;
    PropertyCell<quint32> m_number, m_colour, m_parent;
    PropertyCell<quint8> m_type;
    PropertyCell<double> m_x, m_y;
    bool m_anySelected = false;
    bool m_projectSpaceOnly = false;
    bool m_hasFixtures = false;
    bool m_hasScenes = false;
};
