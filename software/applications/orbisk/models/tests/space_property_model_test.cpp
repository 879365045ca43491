// The space page's model over a real project, the real selection manager,
// undo stack and usage tracker: values and flags across selections, the
// edits and their refusals, and the actions.

#include "list_models_support.h"

#include "orbisk/property_models/space_property_model.h"

#include "lx_objects/space.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using Flags = AbstractPropertyModel::Flags;

// The tests select spaces in the real manager, whose signal updates the property model, and then
// read values, flags and actions from it. Edits go through the model into the project and onto the
// undo stack, and the commit comes back to the model as a change of spaces. Many checks therefore
// look at both ends, the model's value and the stored object, and count undo steps to prove that a
// refused edit left nothing behind.
const Flags Shown = Flags(AbstractPropertyModel::Visible);
// Also used as a mask: flags & Editable equal to Shown means visible but not enabled, whatever
// other flags are set.
const Flags Editable = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

class SpaceProperties : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        // Lobby and hall have no name and share a parent; the annex has a name and lies inside the
        // lobby, so the lobby must exist first. All have x 10, and only the hall has a different
        // y, 30 instead of 20. The tests on mixed values rest on these likenesses and differences.
        lobby = addNamedSpace(3, QString(), 0, QPointF(10, 20));
        hall = addNamedSpace(4, QString(), 0, QPointF(10, 30));
        annex = addNamedSpace(5, QStringLiteral("Annex"), lobby, QPointF(10, 20));
        buildIndex();
        SpacePropertyServices services;
        // The manager and the undo stack are handed over as functions, so they are looked up when
        // the function is called and not fixed here.
        services.selection = [this] { return selection.get(); };
        services.undo = [this] { return &undo; };
        services.features = &features;
        services.tagScenesAction = [this] { return &tagScenes; };
        model = std::make_unique<SpacePropertyModel>(services);
        // The model is only told that spaces changed, not which ones; the change list is ignored.
        route<Space>([this](const ArrayChanges<Space> &) { model->onSpacesChanged(); });
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->onSelectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        // The model goes before the base takes down the project that its services refer to.
        model.reset();
        ListModelProject::TearDown();
    }

    ObjectId addNamedSpace(quint32 number, const QString &name, ObjectId parent, QPointF at)
    {
        auto *space = new Space;
        space->id = UserObjectId(number, name);
        space->location.spaceId = parent;
        space->location.position = at;
        space->colour = 0xFF112233u;
        space->outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
        ObjectId id = 0;
        // The id is known only once the object has been added inside the commit, so it is passed
        // out through the captured variable.
        committed([&] { id = addObject(Space::ARRAY_ID, space); });
        return id;
    }
    void select(std::initializer_list<ObjectId> ids)
    {
        // The set has 30 bits, so the ids passed in must be below 30.
        bitvector bits(30);
        for (ObjectId id : ids)
            bits.setBit(id, false);
        selection->selectSpaces(bits, SelectionManager::Replace);
    }
    quint32 colourOf(ObjectId id) const { return Archive::getObject<Space>(id, db)->colour; }
    // QUndoStack also counts steps that were undone, so an undo alone does not lower this number.
    int steps() { return undo.projectStack()->count(); }

    ObjectId lobby = 0, hall = 0, annex = 0;
    GuiFeaturesManager features;
    QAction tagScenes;
    std::unique_ptr<SpacePropertyModel> model;
};

TEST_F(SpaceProperties, NothingSelected)
{
    // No selection has changed yet, so nothing has made the model work out its state; the test
    // asks for it.
    model->refresh();
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    for (int32_t id : model->properties()) {
        EXPECT_EQ(model->flags(id) & Editable, Shown) << id;
        EXPECT_FALSE(model->value(id).isValid()) << id;
    }
    EXPECT_FALSE(model->action(SpacePropertyModel::DeleteAction)->isEnabled());
    EXPECT_FALSE(model->action(SpacePropertyModel::EditFixtureOrderAction)->isEnabled());
    EXPECT_FALSE(model->setValue(SpacePropertyModel::Number, 9));
}

TEST_F(SpaceProperties, TheProjectSpaceAlone)
{
    // Id 0 is the project space. Its name can be edited, but it has no colour or position to show
    // and cannot be deleted.
    select({0});
    EXPECT_FALSE(model->value(SpacePropertyModel::Colour).isValid());
    for (int32_t id : {SpacePropertyModel::Colour, SpacePropertyModel::X, SpacePropertyModel::Y})
        EXPECT_FALSE(model->flags(id).testFlag(AbstractPropertyModel::Enabled)) << id;
    EXPECT_TRUE(model->flags(SpacePropertyModel::Name).testFlag(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model->action(SpacePropertyModel::DeleteAction)->isEnabled());

    // In a larger selection the colour edit leaves the project space alone.
    const quint32 projectColour = colourOf(0);
    select({0, lobby, hall});
    // Deleting is possible as soon as the selection holds another space besides the project space.
    EXPECT_TRUE(model->action(SpacePropertyModel::DeleteAction)->isEnabled());
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Colour, QColor(255, 0, 0)));
    EXPECT_EQ(colourOf(0), projectColour);
    EXPECT_EQ(colourOf(lobby), 0xFFFF0000u);
    EXPECT_EQ(colourOf(hall), 0xFFFF0000u);
    // The shared colour is shown even though the project space kept its own, so that space is left
    // out of the comparison too.
    EXPECT_EQ(model->value(SpacePropertyModel::Colour).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Space Colour"));
    // A second colour merges into the same step.
    const int before = steps();
    // Colours are accepted as text as well as QColor. The step count stays the same because this
    // edit joins the previous one on the undo stack.
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Colour, QStringLiteral("#00ff00")));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(colourOf(lobby), 0xFF00FF00u);
}

TEST_F(SpaceProperties, RefusedEditsChangeNothing)
{
    select({lobby, hall});
    const int before = steps();
    struct Case
    {
        const char *name;
        int32_t id;
        QVariant value;
    };
    // The type case is refused because both spaces still have the type they were created with. The
    // name case is refused because an empty name stands for differing names when several spaces
    // are selected.
    const Case cases[] = {
        {"a colour that is none", SpacePropertyModel::Colour, QStringLiteral("not a colour")},
        {"an empty variant as colour", SpacePropertyModel::Colour, QVariant()},
        {"an empty name over differing names", SpacePropertyModel::Name, QString()},
        {"a number for two spaces", SpacePropertyModel::Number, 7},
        {"the same type again", SpacePropertyModel::Type, QVariant::fromValue(Space::Dependent)},
        {"an unknown property", 17, 1},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(model->setValue(c.id, c.value)) << c.name;
        EXPECT_EQ(steps(), before) << c.name;
    }
    EXPECT_EQ(colourOf(lobby), 0xFF112233u);

    select({lobby});
    // Both 4, taken by the hall, and 3, which would change nothing, are refused; 12 is free and
    // goes through.
    EXPECT_FALSE(model->setValue(SpacePropertyModel::Number, 4)) << "the hall's number";
    EXPECT_FALSE(model->setValue(SpacePropertyModel::Number, 3)) << "its own number";
    EXPECT_EQ(steps(), before);
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Number, 12));
    EXPECT_EQ(Archive::getObject<Space>(lobby, db)->id.number(), 12u);
    EXPECT_EQ(model->value(SpacePropertyModel::Number).toUInt(), 12u);
    // One undo must bring back number 3, so the edit was a single step.
    undo.projectStack()->undo();
    EXPECT_EQ(Archive::getObject<Space>(lobby, db)->id.number(), 3u);
}

TEST_F(SpaceProperties, NamesAcrossSpaces)
{
    select({lobby, hall});
    EXPECT_FALSE(model->value(SpacePropertyModel::Name).isValid()) << "Space 3 and Space 4 differ";
    // The flag is set when none of the selected spaces has a name of its own, even if the names
    // shown differ. The annex in the next selection is enough to remove it.
    EXPECT_TRUE(model->flags(SpacePropertyModel::Name) & SpacePropertyModel::DefaultValue);
    select({lobby, annex});
    EXPECT_FALSE(model->flags(SpacePropertyModel::Name) & SpacePropertyModel::DefaultValue);

    select({annex});
    EXPECT_EQ(model->value(SpacePropertyModel::Name).toString(), QStringLiteral("Annex"));
    // The same empty name that is refused for two differing spaces is a real edit when one space
    // is selected.
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Name, QString())) << "one space: the name is cleared";
    EXPECT_TRUE(Archive::getObject<Space>(annex, db)->name().isEmpty());
    EXPECT_TRUE(model->flags(SpacePropertyModel::Name) & SpacePropertyModel::DefaultValue);
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Space Name"));
}

TEST_F(SpaceProperties, PositionsFollowTheParent)
{
    // Same x, different parents: shown but not editable.
    select({lobby, annex});
    EXPECT_EQ(model->value(SpacePropertyModel::X).toDouble(), 10.0);
    EXPECT_EQ(model->value(SpacePropertyModel::Y).toDouble(), 20.0);
    EXPECT_FALSE(model->flags(SpacePropertyModel::X).testFlag(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model->flags(SpacePropertyModel::Y).testFlag(AbstractPropertyModel::Enabled));

    select({lobby, hall});
    // Both lie under the same parent, so the position can be edited. X is 10 for both and is
    // shown; y is 20 and 30, so there is no common value until 55 is set for both.
    EXPECT_EQ(model->value(SpacePropertyModel::X).toDouble(), 10.0);
    EXPECT_FALSE(model->value(SpacePropertyModel::Y).isValid());
    EXPECT_TRUE(model->flags(SpacePropertyModel::Y).testFlag(AbstractPropertyModel::Enabled));
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Y, 55.0));
    EXPECT_EQ(model->value(SpacePropertyModel::Y).toDouble(), 55.0);
    // Only y is written: the hall keeps its x of 10.
    EXPECT_EQ(Archive::getObject<Space>(hall, db)->location.position, QPointF(10, 55));
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Space Position"));

    // The type can be given as a plain int, but it is read back as the enum.
    ASSERT_TRUE(model->setValue(SpacePropertyModel::Type, int(Space::Independent)));
    EXPECT_EQ(model->value(SpacePropertyModel::Type).value<Space::SpaceType>(), Space::Independent);
    EXPECT_EQ(QMetaType::type("SpaceType"), qMetaTypeId<Space::SpaceType>());
}

TEST_F(SpaceProperties, Actions)
{
    struct Case
    {
        int32_t id;
        const char *text;
        const char *description;
    };
    const Case cases[] = {
        {SpacePropertyModel::EditSpacesAction, "Enable space edits", "Allow modifications to the geometry of spaces"},
        {SpacePropertyModel::DeleteAction, "Delete", "Delete the selected space"},
        {SpacePropertyModel::EditFixtureOrderAction, "Edit fixture order...",
         "Apply an order to fixtures for playback of effects"},
    };
    for (const Case &c : cases) {
        QAction *action = model->action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(action->toolTip().contains(QString::fromLatin1(c.description))) << c.id;
    }
    EXPECT_TRUE(model->action(SpacePropertyModel::EditSpacesAction)->isCheckable());
    EXPECT_EQ(model->action(SpacePropertyModel::DeleteAction)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(model->action(SpacePropertyModel::EditPixelGridAction), nullptr) << "no owner here";
    EXPECT_EQ(model->action(SpacePropertyModel::TagScenesAction), &tagScenes);
    // An id that belongs to no action gives null, so callers have to check before they use the
    // result.
    EXPECT_EQ(model->action(5), nullptr);

    // Fixture order needs one space with fixture instances.
    addInstance(addFixture(models[0]), lobby);
    // The index is rebuilt after the instance is added and before the lobby is selected. The lobby
    // alone then enables the action; two spaces, or the hall without fixtures, do not.
    buildIndex();
    select({lobby});
    EXPECT_TRUE(model->action(SpacePropertyModel::EditFixtureOrderAction)->isEnabled());
    select({lobby, hall});
    EXPECT_FALSE(model->action(SpacePropertyModel::EditFixtureOrderAction)->isEnabled());
    select({hall});
    EXPECT_FALSE(model->action(SpacePropertyModel::EditFixtureOrderAction)->isEnabled());

    // "Tag Scenes..." shows while the selection holds scenes and tags are off.
    EXPECT_FALSE(tagScenes.isVisible());
    addScene(hall, Scene::Static, 1, QStringLiteral("Evening"));
    buildIndex();
    // Adding a scene changes neither the spaces nor the selection, so nothing notifies the model
    // and it has to be refreshed by hand. The hall is still selected and now holds the scene.
    model->refresh();
    EXPECT_TRUE(tagScenes.isVisible());
    select({lobby});
    EXPECT_FALSE(tagScenes.isVisible());
    // Nothing selected: the owner decides.
    tagScenes.setVisible(true);
    // The action was made visible just before, after the lobby had hidden it. With nothing
    // selected the model must leave that as it is.
    selection->clearSelection(Space::ARRAY_ID);
    EXPECT_TRUE(tagScenes.isVisible());
}

} // namespace
