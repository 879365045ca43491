// The edit state of one interaction and the editors of its transform, on a
// project with a hall and a foyer full of scenes, tag sets with and without a
// default tag, and the real transform library: what the editors store is
// compared field by field and then played through the engine.

#include "engine_edit_steps.h"
#include "real_x_drag.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_binding_waypoint_widget.h"
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"
#include "orbisk/helpers/configure_integrations/transforms/advance_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/scene_lookup_transform_widget.h"
#include "orbisk/helpers/configure_integrations/transforms/single_value_transform_widgets.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/util/helper/object_id_subset_widget.h"

#include "lx_gui/models/integration_transform_library_model.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/space_state.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/integrations/integration_transform_library.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "tarnix_core/io/archive_project.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <limits>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace interaction_binding_editor {

using Archive::ObjectId;
// Stands for "no object" throughout these tests: ids start with it, lookups that find nothing
// return it, and an emptied row of the scene lookup is compared with it.
constexpr ObjectId none = Archive::INVALID_OBJECT;

// Array and object are both quint32, so swapped arguments would still compile; the array comes
// first. The index defaults to 0, and the DALI scene ends that pass 2 are the ones here that use
// another.
IntegrationPropertyKey key(const QUuid &property, quint32 array, quint32 object, quint32 index = 0)
{
    IntegrationPropertyKey k;
    k.propertyId = property;
    k.arrayId = array;
    k.objectId = object;
    k.index = index;
    return k;
}

// Every stored field of a definition, as text, so two can be compared whole.
std::string fields(const IntegrationTransformDefinition *d)
{
    std::ostringstream out;
    // A missing definition yields a text of its own, so comparing the result for a null working
    // copy fails as a plain mismatch instead of dereferencing null.
    if (!d)
        return "none";
    // The type code leads the text, so two definitions of different types with equal values still
    // differ. A pair holding 0 and 1 ends in ":0/1".
    out << d->typeCode() << ':';
    // Each id gets a leading space, which keeps neighbours apart: 12 and 3 give " 12 3", not the
    // same text as 1 and 23. The order of the list is part of the text, so a reordered list counts
    // as a change.
    const auto ids = [&](const QVector<quint32> &list) {
        for (quint32 id : list)
            out << ' ' << id;
    };
    // One branch per type, twelve in all. A type without a branch would write its type code alone,
    // and then no change to its values could show in a comparison, so a new type or a new stored
    // field has to be added here too.
    if (auto *p = dynamic_cast<const FractionPairTransformDefinition *>(d))
        out << p->offLevel << '/' << p->onLevel;
    else if (auto *r = dynamic_cast<const FractionRaiseLowerTransformDefinition *>(d))
        out << r->step;
    else if (auto *t = dynamic_cast<const FractionThresholdTransformDefinition *>(d))
        out << t->threshold << '/' << t->above;
    else if (auto *sa = dynamic_cast<const SceneAdvanceTransformDefinition *>(d))
        out << int(sa->content) << '/' << int(sa->mode), ids(sa->ids);
    else if (auto *ta = dynamic_cast<const TagAdvanceTransformDefinition *>(d))
        out << int(ta->content) << '/' << int(ta->mode), ids(ta->ids);
    else if (auto *se = dynamic_cast<const SceneEqualityTransformDefinition *>(d))
        out << se->id;
    else if (auto *te = dynamic_cast<const TagEqualityTransformDefinition *>(d))
        out << te->id;
    else if (auto *sp = dynamic_cast<const ScenePairTransformDefinition *>(d))
        out << sp->offId << '/' << sp->onId;
    else if (auto *tp = dynamic_cast<const TagPairTransformDefinition *>(d))
        out << tp->offId << '/' << tp->onId;
    else if (auto *sl = dynamic_cast<const SceneLookupTransformDefinition *>(d))
        ids(sl->ids);
    else if (auto *sn = dynamic_cast<const SceneNumberTransformDefinition *>(d)) {
        // Limits come first, then each mapping as key=value. Limits 0 and 15 with scene 7 mapped
        // to 3 read "0/15 7=3" after the type code.
        out << sn->minimum << '/' << sn->maximum;
        for (const auto &n : sn->numbers)
            out << ' ' << n.first << '=' << n.second;
    } else if (auto *tf = dynamic_cast<const TagFractionTransformDefinition *>(d)) {
        for (const auto &l : tf->levels)
            out << ' ' << l.first << '=' << l.second;
    }
    return out.str();
}

// Gives each test a fresh project with two spaces, numbered scenes and two tag sets, plus
// shorthands for binding ends. The drawing helpers come in by protected inheritance, so test
// bodies can call them but outside code can't.
class InteractionEditing : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    // The order matters: the database id can be read only once the new project exists, and the
    // helpers below write to that database. A failed ASSERT here is fatal, so the test body
    // doesn't run on a half-built project.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        hall = drawSpace(QPointF(100, 100));
        foyer = drawSpace(QPointF(1400, 100));
        ASSERT_NE(hall, none);
        for (int i = 0; i < 3; ++i)
            hallScenes.push_back(placeScene(Scene::Static, hall, QPointF(100 + 200 * i, 400)));
        foyerScene = placeScene(Scene::Static, foyer, QPointF(100, 400));
        // Numbers against the id order: the last placed scene comes first.
        numberScene(hallScenes[0], 30);
        // Two scenes share number 20 on purpose: the advance editor's rule for a tie can be seen
        // only with equal numbers.
        numberScene(hallScenes[1], 20);
        numberScene(hallScenes[2], 20);
        occupancy = addTagSet(TagSet::Occupancy);
        plain = addTagSet(TagSet::Custom);
        ASSERT_NE(occupancy, none);
        ASSERT_NE(plain, none);
        // Clears the steps left by building the fixture, so that an undo text read later comes
        // from the test's own commands.
        engine()->undoManager()->projectStack()->clear();
    }
    void TearDown() override
    {
        // A test may have failed before a project was open, hence the guard. The modified flag is
        // reset first because the fixture and the test have both changed the project, and the
        // close is expected to succeed.
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    // Writes the number straight to the archive in its own transaction, with no undo command. The
    // event loop runs after the commit so that queued reactions to the change are done before the
    // caller reads models or widgets.
    void numberScene(ObjectId scene, quint32 number)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Scene>(scene, db)->id.setNumber(number);
        edit.commit();
        QCoreApplication::processEvents();
    }
    // The tag set is created inside the open transaction and its id stays usable after the commit.
    // SetUp checks the returned id against none, so a failed creation stops the test early.
    ObjectId addTagSet(quint8 kind)
    {
        Archive::EditTransaction edit(db);
        const ObjectId id = createTagSet(kind, nullptr);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
    // Gives the tags in their stored order, which several tests rely on when they take the first
    // or second one. A set that doesn't exist gives an empty list, so check the size before
    // indexing where that can happen.
    std::vector<ObjectId> tagsOf(ObjectId set) const
    {
        const auto s = Archive::getObject<TagSet>(set, db);
        return s ? std::vector<ObjectId>(s->tagIds.begin(), s->tagIds.end()) : std::vector<ObjectId>();
    }
    ObjectId hallOff() const
    {
        // The cursor starts before the first scene, so next() has to run before current() is read.
        // The foyer is a space as well, which is why the type alone isn't enough and the space is
        // compared too.
        for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
            if (scenes.current()->type == Scene::Off && scenes.current()->location.spaceId == hall)
                return scenes.current()->objectId();
        return none;
    }
    // Bindings stored directly, as a project file that holds them would.
    void storeBindings(int count)
    {
        // All new bindings go into one transaction, so 999 of them cost a single commit. They
        // carry no transform and skip the editor, and with it the capacity check that beginCreate
        // makes.
        Archive::EditTransaction edit(db);
        for (int i = 0; i < count; ++i) {
            auto binding = Archive::addNewObject<IntegrationBinding>(db);
            binding->source = emergency();
            binding->target = sceneOf(hall);
        }
        edit.commit();
        QCoreApplication::processEvents();
    }

    // These shorthands pair a property with the array its object belongs to: the space ends use
    // one array number, the tag end another. A key whose array doesn't match its object no longer
    // names that space or tag set, which a later test uses deliberately.
    static IntegrationPropertyKey sceneOf(ObjectId space) { return key(IntegrationProperties::ActiveScene, 45, space); }
    static IntegrationPropertyKey masterOf(ObjectId space)
    {
        return key(IntegrationProperties::IntensityMaster, 45, space);
    }
    static IntegrationPropertyKey tagOf(ObjectId set) { return key(IntegrationProperties::ActiveTag, 46, set); }
    static IntegrationPropertyKey emergency() { return key(IntegrationProperties::Emergency, 19, 0); }
    // Index 2 makes this key differ from one built with the default index, so the index has to
    // survive the way through the editor as well.
    static IntegrationPropertyKey daliScene() { return key(IntegrationProperties::DaliScene, 19, 0, 2); }

    // The library's entry for that kind.
    std::unique_ptr<IntegrationTransformDefinition> make(const IntegrationTransformKind &kind) const
    {
        // Creates the entries one after another until one has the wanted kind. Kinds are compared
        // by address, each type having one static KIND object; the map of editors is keyed the
        // same way. Returns null when the library has no such entry.
        const IntegrationTransformLibrary &library = *engine()->integrationTransformLibrary();
        for (int i = 0; i < library.count(); ++i) {
            auto made = library.create(i);
            if (made && made->kind() == &kind)
                return made;
        }
        return nullptr;
    }
    QString undoText() const { return engine()->undoManager()->projectStack()->undoText(); }

    uint32_t db = 0;
    ObjectId hall = none, foyer = none, foyerScene = none;
    std::vector<ObjectId> hallScenes;
    ObjectId occupancy = none, plain = none;
};

// ---- The edit state

TEST_F(InteractionEditing, KeysDropTheTransformAndTheSameTypeKeepsItsSettings)
{
    IntegrationBindingEditor editor(engine());
    QSignalSpy started(&editor, &IntegrationBindingEditor::editStarted);
    QSignalSpy transforms(&editor, &IntegrationBindingEditor::transformChanged);
    editor.beginCreate();
    EXPECT_EQ(started.count(), 1);
    // The list of offered transforms depends on both ends, so with neither chosen it has to be
    // empty.
    EXPECT_EQ(editor.transformModel()->rowCount(), 0) << "no ends, no transform fits";

    editor.setSource(emergency());
    editor.setSink(sceneOf(hall));
    EXPECT_TRUE(editor.isModified());
    // Collects the names in row order; the comparison below therefore checks the sorting of the
    // offer as well as its content.
    QStringList offered;
    for (int r = 0; r < editor.transformModel()->rowCount(); ++r)
        offered << editor.transformModel()->index(r, 0).data().toString();
    EXPECT_EQ(offered, QStringList({"Advance", "Toggle"}));

    // This pointer is shared with the binding, not a working copy, so the scene id written through
    // it lands in the binding at once.
    editor.setTransform(make(ScenePairTransformDefinition::KIND));
    auto toggle = std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.binding().transform);
    ASSERT_TRUE(toggle);
    toggle->onId = hallScenes[0];
    // Hands in a second, blank definition of the same type. Comparing pointers shows that the old
    // object stays and the new one is dropped; otherwise the chosen scene would be lost whenever
    // someone picks the current type again.
    editor.setTransform(make(ScenePairTransformDefinition::KIND));
    EXPECT_EQ(editor.binding().transform, toggle) << "the same type keeps the definition";
    EXPECT_EQ(toggle->onId, hallScenes[0]);
    editor.setTransform(make(SceneAdvanceTransformDefinition::KIND));
    EXPECT_EQ(editor.binding().transform->kind(), &SceneAdvanceTransformDefinition::KIND);

    // Forgets the signals of the setTransform calls above, so the counts below belong to the
    // changes of the ends alone.
    transforms.clear();
    editor.setSource(emergency());
    EXPECT_TRUE(editor.binding().transform) << "the same key changes nothing";
    EXPECT_EQ(transforms.count(), 0);
    // Only the space differs, the value type is the same. The transform still has to go, since its
    // scene ids belong to the hall and mean nothing in the foyer.
    editor.setSink(sceneOf(foyer));
    EXPECT_FALSE(editor.binding().transform) << "another output drops the transform";
    EXPECT_EQ(transforms.count(), 1);
    EXPECT_FALSE(editor.isValid()) << "On/Off to Scene needs a transform";
    // Source and target are now both the On/Off input, so a binding without a transform is
    // complete. Validity thus depends on the value types of the ends, not only on both being set.
    editor.setSink(emergency());
    EXPECT_TRUE(editor.isValid()) << "the same value type needs none";
}

TEST_F(InteractionEditing, DaliSceneEndsPresetNewMappingsAndNumbers)
{
    IntegrationBindingEditor editor(engine());
    editor.setSource(daliScene());
    editor.setSink(sceneOf(hall));
    editor.setTransform(make(SceneLookupTransformDefinition::KIND));
    auto lookup = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor.binding().transform);
    ASSERT_TRUE(lookup);
    // Sixteen rows, each holding the "no object" id: the size comes from the DALI scene at the
    // source, and no row points at a scene before the user fills it.
    EXPECT_EQ(lookup->ids, QVector<quint32>(16, 0xFFFFFFFFu));

    editor.reset();
    editor.setSource(sceneOf(hall));
    editor.setSink(daliScene());
    editor.setTransform(make(SceneNumberTransformDefinition::KIND));
    auto number = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(editor.binding().transform);
    ASSERT_TRUE(number);
    // The DALI end is the target this time, so it limits the numbers that may be sent: 0 to 15,
    // the same sixteen values as the rows of the lookup above.
    EXPECT_EQ(number->minimum, 0);
    EXPECT_EQ(number->maximum, 15);

    editor.reset();
    editor.setSource(key(IntegrationProperties::AnalogInput, 19, 0));
    editor.setSink(masterOf(hall));
    // An analog input has no transform to an intensity master, so even with both ends set the
    // offer can be empty.
    EXPECT_EQ(editor.transformModel()->rowCount(), 0);
    editor.setSource(sceneOf(foyer));
    editor.setSink(masterOf(hall));
    editor.setSource(key(IntegrationProperties::DaliScene, 19, 0));
    editor.setSink(sceneOf(hall));
    editor.setTransform(make(SceneLookupTransformDefinition::KIND));
    // A reset has to clear the lookup set just before, or it would turn up again on the unrelated
    // ends that follow.
    editor.reset();
    editor.setSource(sceneOf(hall));
    editor.setSink(key(IntegrationProperties::IntensityMaster, 45, hall));
    EXPECT_FALSE(editor.binding().transform);
    editor.reset();
    editor.setSource(sceneOf(hall));
    editor.setSink(emergency());
    // This type doesn't fit an On/Off target. The editor leaves the choice of fitting types to the
    // transform model and stores what it is given, so callers have to pick from that model.
    editor.setTransform(make(SceneNumberTransformDefinition::KIND));
    auto plainNumber = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(editor.binding().transform);
    ASSERT_TRUE(plainNumber) << "setTransform takes any type it is given";
    // With no DALI scene at either end nothing narrows the range, and it stays the full span of a
    // qint32.
    EXPECT_EQ(plainNumber->minimum, std::numeric_limits<qint32>::min()) << "other ends keep the defaults";
    EXPECT_EQ(plainNumber->maximum, std::numeric_limits<qint32>::max());
}

TEST_F(InteractionEditing, CommitCreatesThenEditsAndARefusedPushKeepsTheEdit)
{
    IntegrationBindingEditor editor(engine());
    editor.beginCreate();
    editor.setSource(emergency());
    editor.setSink(sceneOf(hall));
    editor.setTransform(make(ScenePairTransformDefinition::KIND));
    // Starts a separate working copy, reached through transform(). What is written there reaches
    // binding() only through applyTransformEdit, and discardTransformEdit throws it away.
    editor.beginTransformEdit();
    auto copy = std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.transform());
    ASSERT_TRUE(copy);
    copy->offId = hallScenes[0];
    copy->onId = hallScenes[1];
    editor.applyTransformEdit();
    // There is no working copy after applying, so a widget or test that still needs one has to
    // call beginTransformEdit again.
    EXPECT_FALSE(editor.transform());
    ASSERT_TRUE(editor.commit());
    EXPECT_EQ(undoText(), "Create Interaction");
    // An accepted commit returns the editor to its blank state: no object, nothing modified, no
    // ends. To go on with the new interaction, its id has to be found and passed to beginEdit, as
    // below.
    EXPECT_EQ(editor.objectId(), -1);
    EXPECT_FALSE(editor.isModified());
    EXPECT_FALSE(editor.binding().source.isValid()) << "reset after the accepted push";

    ObjectId stored = none;
    // The project holds a single binding at this point, so the last id seen is the one just
    // created.
    for (auto bindings = Archive::objects<IntegrationBinding>(db); bindings.next();)
        stored = bindings.current()->objectId();
    ASSERT_NE(stored, none);
    editor.beginEdit(int(stored));
    EXPECT_EQ(editor.binding().source, emergency());
    editor.beginTransformEdit();
    std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.transform())->onId = hallScenes[2];
    editor.discardTransformEdit();
    // The commit stored hallScenes[1]. The working copy was set to hallScenes[2] and then
    // discarded, so the binding still has to name hallScenes[1].
    EXPECT_EQ(std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.binding().transform)->onId,
              hallScenes[1])
        << "a discarded edit leaves the binding's transform";
    editor.beginTransformEdit();
    std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.transform())->onId = hallScenes[2];
    editor.applyTransformEdit();

    // While the block is raised the undo manager takes no command, which makes commit return
    // false. It has to be lowered before the second commit, or that one would be refused too.
    engine()->undoManager()->raiseBlock();
    EXPECT_FALSE(editor.commit());
    engine()->undoManager()->lowerBlock();
    EXPECT_EQ(editor.objectId(), int(stored)) << "a refused push keeps the edit";
    // The refused push leaves object id and changes in place, so the same edit can be committed
    // again without entering anything twice.
    EXPECT_TRUE(editor.isModified());
    ASSERT_TRUE(editor.commit());
    EXPECT_EQ(undoText(), "Edit Interaction");
    // Read from the archive and not from the editor, to show that the change was really stored.
    const auto after = Archive::getObject<IntegrationBinding>(stored, db);
    ASSERT_TRUE(after);
    EXPECT_EQ(std::dynamic_pointer_cast<ScenePairTransformDefinition>(after->transform)->onId, hallScenes[2]);
}

TEST_F(InteractionEditing, AddStopsAtTheArraysCapacity)
{
    // The counts below only make sense with this capacity. If it changes, this line fails first
    // and points at the numbers to adjust.
    ASSERT_EQ(Archive::arrayCapacity(IntegrationBinding::ARRAY_ID, db), 1000u);
    // 999 of 1000 places are taken, so one more interaction may still be started.
    storeBindings(999);
    IntegrationBindingEditor editor(engine());
    QSignalSpy started(&editor, &IntegrationBindingEditor::editStarted);
    QSignalSpy errors(&editor, &IntegrationBindingEditor::error);
    editor.beginCreate();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    // Fills the last place. The editor has to look at the archive on each beginCreate, as the same
    // editor object now refuses what it allowed a moment ago.
    storeBindings(1);
    editor.beginCreate();
    // The count stays at 1: a refused creation reports the error and doesn't announce an edit.
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "The maximum number of interactions have already been created.");
}

TEST_F(InteractionEditing, ABindingNamingDeletedObjectsLoadsWithoutTheirNames)
{
    // Neither the space, the tag set nor the two tags are made by the fixture, so every name
    // lookup for them comes back without an object.
    IntegrationBinding binding;
    binding.source = key(IntegrationProperties::ActiveScene, 45, 777);
    binding.target = key(IntegrationProperties::ActiveTag, 46, 888);
    auto advance = std::make_shared<TagAdvanceTransformDefinition>();
    advance->content = TagAdvanceTransformDefinition::Custom;
    advance->ids = {900, 901};
    binding.transform = advance;
    IntegrationBindingEditor editor(engine());
    editor.setBinding(binding);
    editor.beginTransformEdit();
    QWidget host;
    auto editors = createIntegrationTransformEditors(engine(), &host);
    // Every editor loads this one transform, including those made for other types. Each has to
    // cope with a definition that isn't its own and leave it as it is, which the comparison after
    // the loop checks.
    for (const auto &entry : editors)
        entry.second->loadTransform(&editor);
    EXPECT_EQ(fields(editor.transform().get()), fields(advance.get()));
    // The cast is unchecked and relies on the map pairing each kind with its own widget class.
    auto *tags = static_cast<TagAdvanceTransformWidget *>(editors.at(&TagAdvanceTransformDefinition::KIND));
    EXPECT_FALSE(tags->subsetWidget()->isEnabled()) << "a tag set that is gone offers nothing";
    EXPECT_TRUE(tags->subset().candidates().empty());
    EXPECT_EQ(editor.sourceDescription().isNull(), false);
}

// ---- The editors

struct EditorCase
{
    const IntegrationTransformKind *kind;
    const char *name;
};

// Adds a set of transform editors and one binding editor they all work on. A test calls open() for
// a kind, operates the widgets it finds inside, and reads the result through working().
class TransformEditors : public InteractionEditing
{
protected:
    // Ends that fit the kind: spaces and tag sets of this project.
    IntegrationPropertyKey sourceFor(const IntegrationTransformKind &kind) const
    {
        // Picks an end by the value type the kind takes in, On/Off falling to the default branch.
        switch (kind.inputType) {
        case IntegrationValueType::Level: return masterOf(hall);
        case IntegrationValueType::Scene: return sceneOf(hall);
        case IntegrationValueType::Tag: return tagOf(occupancy);
        case IntegrationValueType::Number: return daliScene();
        default: return emergency();
        }
    }
    IntegrationPropertyKey targetFor(const IntegrationTransformKind &kind) const
    {
        // Mirrors sourceFor except for tags: outputs use the tag set without a default tag, inputs
        // the occupancy set. Tests of tag pairs and tag advance therefore compare with plain,
        // tests of tag matches with occupancy.
        switch (kind.outputType) {
        case IntegrationValueType::Level: return masterOf(hall);
        case IntegrationValueType::Scene: return sceneOf(hall);
        case IntegrationValueType::Tag: return tagOf(plain);
        case IntegrationValueType::Number: return daliScene();
        default: return emergency();
        }
    }
    // The editor holding a working copy of a new transform of that kind,
    // shown in the host.
    IntegrationTransformPropertiesWidget *open(const IntegrationTransformKind &kind)
    {
        // Not every kind must have an editor; null tells the caller to skip it. Tests that use the
        // result directly count on the kind having one.
        if (!editors.count(&kind))
            return nullptr;
        // The steps can't be swapped. Changing an end drops the transform, so both ends come
        // before setTransform, and the widget writes into the working copy, so beginTransformEdit
        // comes before loadTransform.
        editor.reset();
        editor.setSource(sourceFor(kind));
        editor.setSink(targetFor(kind));
        editor.setTransform(make(kind));
        editor.beginTransformEdit();
        IntegrationTransformPropertiesWidget *widget = editors.at(&kind);
        widget->loadTransform(&editor);
        return widget;
    }
    // Null when no transform edit is open or when the working copy is of another type.
    template <class T> std::shared_ptr<T> working() const { return std::dynamic_pointer_cast<T>(editor.transform()); }

    // The members are built in this order, so the host exists before the editors are made as its
    // children. All of this happens before SetUp opens the project, which is why the editors get
    // their content later, in open().
    IntegrationBindingEditor editor{engine()};
    QWidget host;
    IntegrationTransformEditors editors = createIntegrationTransformEditors(engine(), &host);
};

TEST_F(TransformEditors, LoadingWritesNothingForAnyOfTheTwelveTypes)
{
    const IntegrationTransformLibrary &library = *engine()->integrationTransformLibrary();
    ASSERT_EQ(library.count(), 12);
    // Used as a set of the permitted type codes; the zeros are never read. Together with the check
    // that twelve different codes were seen, it catches a code that was renumbered, repeated or
    // replaced.
    const std::map<quint32, int> archiveTypes = {{524, 0}, {525, 0}, {526, 0}, {527, 0}, {528, 0}, {529, 0},
                                                 {530, 0}, {551, 0}, {552, 0}, {570, 0}, {572, 0}, {585, 0}};
    std::set<quint32> seen;
    for (int i = 0; i < library.count(); ++i) {
        const auto made = library.create(i);
        ASSERT_TRUE(made);
        SCOPED_TRACE(made->typeCode());
        seen.insert(made->typeCode());
        EXPECT_TRUE(archiveTypes.count(made->typeCode()));
        IntegrationTransformPropertiesWidget *widget = open(*made->kind());
        // A kind without an editor ends its turn here, after its type code has been checked and
        // counted.
        if (!widget)
            continue;
        // Taken once open() has loaded the widget. The second load, showing and drawing the
        // widget, and applying the edit are all measured against this text.
        const std::string before = fields(editor.transform().get());
        // A second binding of the same type: its values only.
        widget->loadTransform(&editor);
        EXPECT_TRUE(widget->isValid());
        EXPECT_EQ(fields(editor.transform().get()), before);
        // Each editor as a person sees it on its fixture binding.
        widget->resize(640, 480);
        widget->show();
        QCoreApplication::processEvents();
        const QString shot = QStringLiteral("transform_editor_%1.png").arg(made->typeCode());
        EXPECT_TRUE(widget->grab().save(ShellTest::shotPath(shot.toLatin1().constData())));
        widget->hide();
        editor.applyTransformEdit();
        EXPECT_EQ(fields(editor.binding().transform.get()), before);
    }
    EXPECT_EQ(seen.size(), 12u);
    // The valid positions are 0 to 11, so 12 is the first one past the end and has to give null.
    EXPECT_EQ(library.create(12), nullptr);
}

TEST_F(TransformEditors, LevelsShowInPercentAndStoreFractions)
{
    auto *pair = open(FractionPairTransformDefinition::KIND);
    // findChildren returns siblings in the order they were added, so position 0 is the off side
    // and position 1 the on side in both lists.
    auto spins = pair->findChildren<QDoubleSpinBox *>();
    auto controls = pair->findChildren<LumekSegmentedControl *>();
    ASSERT_EQ(spins.size(), 2);
    ASSERT_EQ(controls.size(), 2);
    EXPECT_EQ(spins[0]->text(), "0.00%");
    EXPECT_EQ(spins[1]->text(), "100.00%");
    EXPECT_EQ(controls[0]->currentIndex(), 1);
    EXPECT_EQ(controls[0]->segments().at(1).text, "Set level");
    spins[1]->setValue(12.34);
    // 12.34 percent divided by 100 is 0.1234. EXPECT_DOUBLE_EQ allows for the rounding of that
    // division, where a plain comparison might fail in the last bit.
    EXPECT_DOUBLE_EQ(working<FractionPairTransformDefinition>()->onLevel, 0.1234);
    controls[0]->setCurrentIndex(0);
    // "No change" has no flag of its own in the definition: the lowest double stands for it. Code
    // that reads offLevel or onLevel has to check for that value before using it as a level.
    EXPECT_EQ(working<FractionPairTransformDefinition>()->offLevel, std::numeric_limits<double>::lowest());
    EXPECT_TRUE(spins[0]->cleanText().isEmpty()) << "no change empties the box";
    EXPECT_FALSE(spins[0]->isEnabled());

    auto *threshold = open(FractionThresholdTransformDefinition::KIND);
    auto *level = threshold->findChild<QDoubleSpinBox *>();
    auto *side = threshold->findChild<LumekSegmentedControl *>();
    EXPECT_EQ(level->text(), "50.00%");
    EXPECT_EQ(side->segments().at(side->currentIndex()).text, "Above the threshold");
    // Selects the segment by its data and not by position, so the test holds if the two sides
    // change places.
    side->setCurrentIndex(side->findData(false));
    EXPECT_FALSE(working<FractionThresholdTransformDefinition>()->above);
    level->setValue(12.34);
    EXPECT_DOUBLE_EQ(working<FractionThresholdTransformDefinition>()->threshold, 0.1234);

    auto *step = open(FractionRaiseLowerTransformDefinition::KIND)->findChild<QDoubleSpinBox *>();
    EXPECT_EQ(step->text(), "0.00%");
    // The step keeps its sign: -25 percent is stored as -0.25.
    step->setValue(-25);
    EXPECT_DOUBLE_EQ(working<FractionRaiseLowerTransformDefinition>()->step, -0.25);
}

TEST_F(TransformEditors, PairsAndMatchesChooseFromTheirSpaceOrTagSet)
{
    auto *scenes = open(ScenePairTransformDefinition::KIND);
    auto controls = scenes->findChildren<LumekSegmentedControl *>();
    auto combos = scenes->findChildren<QComboBox *>();
    ASSERT_EQ(controls.size(), 2);
    EXPECT_EQ(controls[0]->currentIndex(), 0);
    EXPECT_EQ(controls[0]->segments().at(0).text, "No change");
    EXPECT_EQ(controls[0]->segments().at(1).text, "Activate scene");
    EXPECT_FALSE(combos[0]->isEnabled());
    // The foyer's scene is missing from this count, so the list is limited to the output's space.
    EXPECT_EQ(combos[0]->count(), 4) << "the hall's three scenes and its Off scene";
    controls[1]->setCurrentIndex(1);
    // The combo box keeps the object id under Qt::UserRole + 1. Both combo boxes list the same
    // space, so the first entry of the off side also tells what the on side should pick by
    // default.
    const quint32 first = combos[0]->itemData(0, Qt::UserRole + 1).toUInt();
    EXPECT_EQ(working<ScenePairTransformDefinition>()->onId, first) << "the first scene of the list";
    EXPECT_TRUE(combos[1]->isEnabled());
    combos[1]->setCurrentIndex(2);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it itself to have the choice stored.
    emit combos[1]->activated(2);
    EXPECT_EQ(working<ScenePairTransformDefinition>()->onId, combos[1]->itemData(2, Qt::UserRole + 1).toUInt());

    // The same editor on a binding whose output is no space.
    editor.setBinding([&] {
        IntegrationBinding b;
        b.source = emergency();
        b.target = masterOf(hall);
        // The object id is still the hall's, but with this array number the key no longer names a
        // space. The editor has to look at the array too and then show no choice at all.
        b.target.arrayId = 19;
        b.transform = std::make_shared<ScenePairTransformDefinition>();
        return b;
    }());
    editor.beginTransformEdit();
    scenes->loadTransform(&editor);
    EXPECT_EQ(controls[0]->currentIndex(), -1);
    EXPECT_EQ(combos[0]->currentIndex(), -1);
    EXPECT_FALSE(controls[0]->isEnabled());
    EXPECT_FALSE(combos[1]->isEnabled());

    auto *tags = open(TagPairTransformDefinition::KIND);
    auto tagControls = tags->findChildren<LumekSegmentedControl *>();
    auto tagCombos = tags->findChildren<QComboBox *>();
    EXPECT_EQ(tagCombos[0]->count(), int(tagsOf(plain).size()));
    tagControls[0]->setCurrentIndex(1);
    // Switching from "No change" has to store a usable tag at once, before anyone opens the combo
    // box.
    EXPECT_EQ(working<TagPairTransformDefinition>()->offId, tagsOf(plain).front())
        << "a tag set without a default tag gives its first";
    EXPECT_EQ(tagCombos[0]->currentText(), DisplayNames::tagName(qint32(tagsOf(plain).front())));

    // No tag set: the combo boxes list nothing, not the tag sets.
    editor.setBinding([&] {
        IntegrationBinding b;
        b.source = emergency();
        // No tag set in this project is meant to have this id, so the editor gets a well-formed
        // key whose object can't be found.
        b.target = tagOf(4321);
        b.transform = std::make_shared<TagPairTransformDefinition>();
        return b;
    }());
    editor.beginTransformEdit();
    tags->loadTransform(&editor);
    EXPECT_EQ(tagCombos[0]->count(), 0);
    EXPECT_FALSE(tagCombos[0]->isEnabled());
    EXPECT_FALSE(tagControls[0]->isEnabled());

    auto *match = open(SceneEqualityTransformDefinition::KIND)->findChild<QComboBox *>();
    EXPECT_TRUE(match->isEnabled());
    // A new match has no scene chosen yet, and the empty selection shows that instead of
    // suggesting the first entry.
    EXPECT_EQ(match->currentIndex(), -1);
    match->setCurrentIndex(1);
    emit match->activated(1);
    EXPECT_EQ(working<SceneEqualityTransformDefinition>()->id, match->itemData(1, Qt::UserRole + 1).toUInt());

    auto *tagMatch = open(TagEqualityTransformDefinition::KIND)->findChild<QComboBox *>();
    // A match tests the incoming value, so its choices come from the source's tag set; the pairs
    // above take theirs from the target.
    EXPECT_EQ(tagMatch->count(), int(tagsOf(occupancy).size()));
    tagMatch->setCurrentIndex(1);
    emit tagMatch->activated(1);
    EXPECT_EQ(working<TagEqualityTransformDefinition>()->id, tagsOf(occupancy).at(1));
}

TEST_F(TransformEditors, AdvanceListsTheSpacesScenesByNumber)
{
    auto *advance = static_cast<SceneAdvanceTransformWidget *>(open(SceneAdvanceTransformDefinition::KIND));
    // Numbers 30, 20, 20 for the three hall scenes: 20 with the lower id
    // comes before 30, the other 20 is left out.
    const std::vector<ObjectId> candidates = advance->spaceScenes();
    // Gives the position of an id, or the size of the list if the id is absent. Comparing with
    // that size is how the checks below tell "present" from "missing".
    const auto at = [&](ObjectId id) { return std::find(candidates.begin(), candidates.end(), id) - candidates.begin(); };
    EXPECT_LT(at(hallScenes[1]), at(hallScenes[0]));
    EXPECT_LT(at(hallScenes[0]), std::ptrdiff_t(candidates.size()));
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), hallScenes[2]), 0) << "a tie keeps the lower id";
    EXPECT_EQ(at(hallOff()) < std::ptrdiff_t(candidates.size()), true) << "the Off scene is one of them";
    // The host is never shown, so isVisible() would be false in any case. isVisibleTo asks whether
    // the list would appear if the host did.
    EXPECT_FALSE(advance->subsetWidget()->isVisibleTo(&host));
    auto controls = advance->findChildren<LumekSegmentedControl *>();
    ASSERT_EQ(controls.size(), 2);
    EXPECT_EQ(controls[1]->segments().at(1).text,
              QString("All scenes in %1 except Off").arg(DisplayNames::spaceName(qint32(hall))));
    controls[0]->setCurrentIndex(1);
    EXPECT_EQ(working<SceneAdvanceTransformDefinition>()->mode, 1);
    // Segment 2 is Custom. The stored list may be empty until then; choosing Custom copies the
    // candidates so that the user starts from the full set.
    controls[1]->setCurrentIndex(2);
    EXPECT_EQ(working<SceneAdvanceTransformDefinition>()->ids,
              QVector<quint32>(candidates.begin(), candidates.end()))
        << "Custom starts with every scene by number";
    advance->subset().move(hallScenes[0], 0);
    EXPECT_EQ(working<SceneAdvanceTransformDefinition>()->ids.front(), hallScenes[0]) << "reordered at once";
    advance->subset().setIncluded(hallScenes[1], false);
    // Three candidates, the scenes numbered 20 and 30 and the Off scene, less the excluded one
    // leaves two.
    EXPECT_EQ(working<SceneAdvanceTransformDefinition>()->ids.size(), 2);
    // The list isn't cleared with the mode, so going back to Custom finds the user's order and
    // exclusions again.
    controls[1]->setCurrentIndex(0);
    EXPECT_EQ(working<SceneAdvanceTransformDefinition>()->ids.size(), 2) << "leaving Custom keeps the list";

    auto *tags = static_cast<TagAdvanceTransformWidget *>(open(TagAdvanceTransformDefinition::KIND));
    EXPECT_EQ(tags->subset().candidates(), tagsOf(plain));
    // The tag editor has Custom at segment 1, not 2, because it has no "except Off" choice in
    // between.
    tags->findChildren<LumekSegmentedControl *>()[1]->setCurrentIndex(1);
    EXPECT_EQ(working<TagAdvanceTransformDefinition>()->ids.size(), int(tagsOf(plain).size()));
}

// ---- Scene drops

class SceneDrops : public InteractionEditing
{
protected:
    // The caller owns the returned object; the tests put it in a unique_ptr at once, as
    // dropMimeData doesn't take it over.
    static QMimeData *payload(const QByteArray &bytes, const QString &type = SceneIdsMimeType)
    {
        auto *data = new QMimeData;
        data->setData(type, bytes);
        return data;
    }
    // Decodes without the program's own encoder, so an error in the byte order can't cancel itself
    // out. The bytes 00 00 01 02 give 1 * 256 + 2 = 258.
    static std::vector<quint32> readBigEndian(const QByteArray &bytes)
    {
        std::vector<quint32> ids;
        // Stops at the last complete group of four, so leftover bytes are ignored. The uchar casts
        // keep a byte of 0x80 or more from turning negative before it is shifted.
        for (int i = 0; i + 4 <= bytes.size(); i += 4)
            ids.push_back(quint32(uchar(bytes[i])) << 24 | quint32(uchar(bytes[i + 1])) << 16 |
                          quint32(uchar(bytes[i + 2])) << 8 | quint32(uchar(bytes[i + 3])));
        return ids;
    }
};

TEST_F(SceneDrops, ThreeSelectedCardsCarryTheirIdsBigEndian)
{
    DragEnabledSceneModel cards(engine()->sceneModel());
    QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_TRUE(cards.flags(cards.index(0, 0)) & Qt::ItemIsDragEnabled);
    // With nothing selected there is no payload to carry, and the null result is what Qt takes as
    // "no drag".
    EXPECT_EQ(cards.mimeData({}), nullptr);
    // Picked out of row order on purpose: the payload has to follow the selection as given, not
    // the sorted rows.
    const QModelIndexList picked = {cards.index(2, 0), cards.index(0, 0), cards.index(1, 0)};
    std::unique_ptr<QMimeData> data(cards.mimeData(picked));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList({"application/x-com-tirnelcontrols-sceneids"}));
    std::vector<quint32> expected;
    for (const QModelIndex &i : picked)
        expected.push_back(i.data(Qt::UserRole + 1).toUInt());
    EXPECT_EQ(readBigEndian(data->data(SceneIdsMimeType)), expected);
    // Three ids of four bytes each, with no count or header around them.
    EXPECT_EQ(data->data(SceneIdsMimeType).size(), 12);
}

TEST_F(SceneDrops, DropsLandOnRowsAndNeverOutsideTheList)
{
    const std::vector<ObjectId> empty(16, none);
    const quint32 a = hallScenes[0], b = hallScenes[1], c = hallScenes[2];
    const auto bytes = [](std::vector<ObjectId> ids) { return encodeSceneIds(ids); };
    // Each case states the drop as Qt reports it: row -1 with a valid parent means onto that row,
    // a row without a parent means between rows, and neither means on empty space.
    const struct
    {
        const char *what;
        QByteArray payload;
        QString type;
        Qt::DropAction action;
        int row;
        int parentRow;
        // Accepted and changed are two different things: an empty payload of the right type is
        // accepted although it fills no row.
        bool accepted;
        std::map<int, quint32> filled;
    } cases[] = {
        {"onto row 0", bytes({a, b, c}), SceneIdsMimeType, Qt::CopyAction, -1, 0, true, {{0, a}, {1, b}, {2, c}}},
        {"onto row 14 moves up", bytes({a, b, c}), SceneIdsMimeType, Qt::CopyAction, -1, 14, true,
         {{13, a}, {14, b}, {15, c}}},
        {"onto the last row", bytes({c}), SceneIdsMimeType, Qt::CopyAction, -1, 15, true, {{15, c}}},
        {"more ids than rows", bytes(std::vector<ObjectId>(20, b)), SceneIdsMimeType, Qt::CopyAction, -1, 3, true,
         [&] {
             // Twenty ids dropped on row 3 don't fit from there. The start moves up to row 0, the
             // first sixteen fill every row and the last four are dropped. By the same rule, three
             // ids on row 14 start at 16 - 3 = 13.
             std::map<int, quint32> all;
             for (int r = 0; r < 16; ++r)
                 all[r] = b;
             return all;
         }()},
        {"a partial trailing value", bytes({a}) + QByteArray("\x00\x00", 2), SceneIdsMimeType, Qt::CopyAction, -1, 5,
         true, {{5, a}}},
        {"ids of no scene here", bytes({a, 123456, none, 140000}), SceneIdsMimeType, Qt::CopyAction, -1, 0, true,
         {{0, a}}},
        {"nothing", QByteArray(), SceneIdsMimeType, Qt::CopyAction, -1, 0, true, {}},
        {"another type", bytes({a}), "text/plain", Qt::CopyAction, -1, 0, false, {}},
        {"a move", bytes({a}), SceneIdsMimeType, Qt::MoveAction, -1, 0, false, {}},
        {"between rows", bytes({a}), SceneIdsMimeType, Qt::CopyAction, 3, -1, false, {}},
        {"outside every row", bytes({a}), SceneIdsMimeType, Qt::CopyAction, -1, -1, false, {}},
    };
    for (const auto &drop : cases) {
        SCOPED_TRACE(drop.what);
        // QSignalSpy can record the argument of sceneIdsChanged only if its type is known to the
        // meta-type system.
        qRegisterMetaType<std::vector<ObjectId>>();
        // A new model for each case, so no case sees rows filled by an earlier one.
        SceneLookupModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setSceneIds(empty);
        QSignalSpy changed(&model, &SceneLookupModel::sceneIdsChanged);
        std::unique_ptr<QMimeData> data(payload(drop.payload, drop.type));
        const QModelIndex parent = drop.parentRow >= 0 ? model.index(drop.parentRow) : QModelIndex();
        EXPECT_EQ(model.dropMimeData(data.get(), drop.action, drop.row, 0, parent), drop.accepted);
        std::vector<ObjectId> expected = empty;
        for (const auto &f : drop.filled)
            expected[size_t(f.first)] = f.second;
        EXPECT_EQ(model.sceneIds(), expected);
        // One signal for a whole drop, however many rows it fills, and none when the rows stay the
        // same. A signal per row would show listeners half-filled lists.
        EXPECT_EQ(changed.count(), drop.filled.empty() ? 0 : 1);
    }
}

TEST_F(SceneDrops, TheLookupEditorShowsNumberedRowsAndClearsOnPress)
{
    IntegrationBindingEditor editor(engine());
    editor.setSource(daliScene());
    editor.setSink(sceneOf(hall));
    editor.setTransform(std::make_unique<SceneLookupTransformDefinition>());
    editor.beginTransformEdit();
    SceneLookupTransformWidget widget(engine());
    widget.resize(700, 700);
    widget.loadTransform(&editor);
    SceneLookupModel *model = widget.lookupModel();
    ASSERT_EQ(model->rowCount(), 16);
    EXPECT_TRUE(widget.lookupView()->isEnabled());
    std::unique_ptr<QMimeData> data(payload(encodeSceneIds({hallScenes[0], hallScenes[1], hallScenes[0]})));
    // Row 14 leaves room for two of the three ids, so the block starts at 13: rows 13 and 15 get
    // hallScenes[0], row 14 gets hallScenes[1].
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, -1, 0, model->index(14)));
    // Points at the working copy itself, so the later checks see the widget's changes without
    // fetching it again.
    auto lookup = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor.transform());
    EXPECT_EQ(lookup->ids.at(13), hallScenes[0]);
    EXPECT_EQ(lookup->ids.at(15), hallScenes[0]) << "the same scene may fill several rows";

    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    SceneLookupListView *view = widget.lookupView();
    // Row 14 may lie below the visible part, and a press aimed outside the viewport would miss it.
    view->scrollTo(model->index(14));
    QApplication::processEvents();
    const QRect row = view->visualRect(model->index(14));
    ASSERT_TRUE(row.isValid());
    // The delete button sits at the card's right end.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = row;
    // The layout is asked for as if the pointer were over the row, as the delete button belongs to
    // the hovered state.
    option.state |= QStyle::State_MouseOver;
    auto *delegate = static_cast<SceneLookupItemDelegate *>(view->itemDelegate());
    const CardStyle card = delegate->cardLayout(option, model->index(14));
    ASSERT_EQ(card.buttons.size(), 1);
    // The number in front is the row's position counted from 0, the same number the DALI scene
    // carries.
    EXPECT_EQ(card.title, QString("14: %1").arg(DisplayNames::sceneName(qint32(hallScenes[1]))));
    QPoint at = row.center();
    // Walks from the right edge to the left until the layout reports button 0, so the test needs
    // no fixed pixel offsets. Without a hit the point stays at the row's centre and the check
    // after the press fails.
    for (int x = row.right(); x > row.left(); --x)
        if (cardButtonAt(card, QPointF(x, row.center().y())).first == 0) {
            at = QPoint(x, row.center().y());
            break;
        }
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    // Checked between press and release, so clearing must not wait for the release.
    EXPECT_EQ(lookup->ids.at(14), none) << "emptied on the press";
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    option.state &= ~QStyle::State_MouseOver;
    EXPECT_EQ(delegate->cardLayout(option, model->index(14)).title, "14: Empty");
    widget.grab().save(ShellTest::shotPath("scene_lookup_editor.png"));

    // An output that is no space disables both lists.
    editor.setSink(emergency());
    // Needed again because the new sink has just dropped the transform along with its working
    // copy.
    editor.setTransform(std::make_unique<SceneLookupTransformDefinition>());
    editor.beginTransformEdit();
    widget.loadTransform(&editor);
    EXPECT_FALSE(widget.cardView()->isEnabled());
    EXPECT_FALSE(widget.lookupView()->isEnabled());
}

// ---- The strip and the card

TEST_F(InteractionEditing, TheStripShowsPropertiesOnceBothEndsAreChosen)
{
    IntegrationBindingEditor editor(engine());
    IntegrationBindingWaypointWidget strip(&editor);
    strip.resize(900, strip.sizeHint().height());
    // isVisible() is true only when the parents are shown as well, so the strip has to be on
    // screen before its cards are checked.
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_EQ(strip.inputCard()->text(), "Input");
    EXPECT_EQ(strip.outputCard()->text(), "Output");
    EXPECT_FALSE(strip.propertiesCard()->isVisible());
    EXPECT_FALSE(strip.secondArrow()->isVisible());
    editor.setSource(emergency());
    EXPECT_EQ(strip.inputCard()->description(), editor.sourceDescription());
    EXPECT_FALSE(strip.propertiesCard()->isVisible());
    editor.setSink(sceneOf(hall));
    // The strip updates itself from the editor's signals; the test calls nothing on the strip
    // between changing an end and reading its cards.
    EXPECT_TRUE(strip.propertiesCard()->isVisible());
    EXPECT_TRUE(strip.propertiesCard()->description().isEmpty());
    editor.setTransform(make(ScenePairTransformDefinition::KIND));
    EXPECT_EQ(strip.propertiesCard()->description(), "Toggle");
    strip.setStage(IntegrationBindingWaypointWidget::Properties);
    EXPECT_TRUE(strip.propertiesCard()->isHighlighted());
    EXPECT_FALSE(strip.inputCard()->isHighlighted());
    strip.grab().save(ShellTest::shotPath("interaction_waypoint_strip.png"));
}

TEST_F(InteractionEditing, TheTransformCardsButtonsEditAndDeleteWithoutClicking)
{
    IntegrationTransformCardButton card;
    card.setText("Toggle");
    card.resize(400, card.sizeHint().height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Without a transform the whole card is one button leading on to the choice, which the chevron
    // shows. With a transform, edit and delete take its place.
    EXPECT_TRUE(card.currentCard().flags & CardStyle::ShowChevron);
    EXPECT_TRUE(card.currentCard().buttons.isEmpty());
    card.setTransform(make(ScenePairTransformDefinition::KIND));
    const CardStyle style = card.currentCard();
    EXPECT_FALSE(style.flags & CardStyle::ShowChevron);
    ASSERT_EQ(style.buttons.size(), 2);
    QPoint editAt, deleteAt;
    // Finds a point inside each button by scanning from the right, id 1 being delete and id 0
    // edit. The loop ends before x = 0, so a null QPoint can only mean "not found yet".
    for (int x = card.width() - 1; x > 0; --x) {
        const int id = cardButtonAt(style, QPointF(x, card.height() / 2)).first;
        if (id == 1 && deleteAt.isNull())
            deleteAt = QPoint(x, card.height() / 2);
        if (id == 0 && editAt.isNull())
            editAt = QPoint(x, card.height() / 2);
    }
    ASSERT_FALSE(deleteAt.isNull());
    ASSERT_FALSE(editAt.isNull());
    QSignalSpy clicked(&card, &QAbstractButton::clicked);
    QSignalSpy edits(&card, &IntegrationTransformCardButton::editClicked);
    QSignalSpy deletes(&card, &IntegrationTransformCardButton::deleteClicked);
    QTest::mouseClick(&card, Qt::LeftButton, {}, deleteAt);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(clicked.count(), 0) << "the delete button never clicks the card";
    QTest::mouseClick(&card, Qt::LeftButton, {}, editAt);
    EXPECT_EQ(edits.count(), 1);
    // Ten pixels from the left edge lies clear of both buttons. The total of one click also proves
    // that the edit press before it didn't click the card.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(10, card.height() / 2));
    EXPECT_EQ(clicked.count(), 1);
    card.grab().save(ShellTest::shotPath("interaction_transform_card.png"));
}

// ---- What the editors store plays

class EditedInteractionsPlay : public TransformEditors
{
protected:
    // The simulation has to stop before the base class closes the project, since playback still
    // reads from it.
    void TearDown() override
    {
        ShellTest::stopSimulation(engine());
        TransformEditors::TearDown();
    }
    static ObjectId activeScene(ObjectId space)
    {
        return ObjectId(PlaybackAPI::spaceState(quint32(space)).activeScene);
    }
};

TEST_F(EditedInteractionsPlay, AToggleSetInTheEditorSwitchesTheHall)
{
    // Made here and not in SetUp, because only playback needs an emergency tag set whose tags can
    // be activated.
    const ObjectId emergencySet = addTagSet(TagSet::Emergency);
    const auto states = tagsOf(emergencySet);
    ASSERT_EQ(states.size(), 2u);
    auto *widget = open(ScenePairTransformDefinition::KIND);
    auto controls = widget->findChildren<LumekSegmentedControl *>();
    auto combos = widget->findChildren<QComboBox *>();
    controls[0]->setCurrentIndex(1);
    controls[1]->setCurrentIndex(1);
    const int b = combos[1]->findData(hallScenes[1], Qt::UserRole + 1);
    ASSERT_GE(b, 0);
    combos[1]->setCurrentIndex(b);
    emit combos[1]->activated(b);
    // Switching the off side to "Activate scene" has chosen the first scene of the list. Its id is
    // kept now, since the working copy is gone after applyTransformEdit.
    const quint32 offScene = working<ScenePairTransformDefinition>()->offId;
    editor.applyTransformEdit();
    ASSERT_TRUE(editor.commit());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    ShellTest::engineFrames(5);
    // The second tag is the On state and must bring up the on scene; the first tag then has to
    // bring back the off scene. Going both ways shows that the two sides aren't swapped.
    PlaybackAPI::activateTag(quint32(states.at(1)), PlaybackAPI::currentTime());
    // The change takes effect in a later engine frame, so the check is repeated for a limited time
    // instead of being made once.
    EXPECT_TRUE(ShellTest::within([&] { return activeScene(hall) == hallScenes[1]; }));
    PlaybackAPI::activateTag(quint32(states.at(0)), PlaybackAPI::currentTime());
    EXPECT_TRUE(ShellTest::within([&] { return activeScene(hall) == offScene; }));
}

} // namespace interaction_binding_editor

namespace interaction_binding_editor {

// A scene card dragged by a real pointer onto a numbered row of the lookup,
// QDrag's own loop running as under a user's hand.
TEST(SceneLookupRealDrag, ACardDroppedOnARowFillsIt)
{
    // A false result means the drag isn't to be run in this process, and the test ends here.
    if (!RealXDrag::runsInChild("TIRNEL_SCENE_LOOKUP_DRAG_CHILD", QStringLiteral("1280x900x24")))
        return;
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    LumekAppEngine *engine = app.engine();
    // The helpers are protected in their class; the using declarations make them callable from a
    // test that has no fixture.
    struct Steps : ShellTest::EngineEditSteps
    {
        using EngineEditSteps::drawSpace;
        using EngineEditSteps::placeScene;
    } steps;
    const ObjectId hall = steps.drawSpace(QPointF(100, 100));
    ASSERT_NE(hall, none);
    std::vector<ObjectId> scenes;
    for (int i = 0; i < 3; ++i)
        scenes.push_back(steps.placeScene(Scene::Static, hall, QPointF(100 + 200 * i, 400)));
    IntegrationBindingEditor editor(engine);
    editor.setSource(key(IntegrationProperties::DaliScene, 19, 0, 2));
    editor.setSink(key(IntegrationProperties::ActiveScene, 45, hall));
    editor.setTransform(std::make_unique<SceneLookupTransformDefinition>());
    editor.beginTransformEdit();
    SceneLookupTransformWidget widget(engine);
    widget.resize(800, 800);
    widget.loadTransform(&editor);
    ASSERT_TRUE(RealXDrag::showAt(&widget, QPoint(0, 0)));
    DraggableCardListView *cards = widget.cardView();
    // Finds the card by its scene id, as the row depends on how the list is sorted.
    QModelIndex card;
    for (int r = 0; r < cards->model()->rowCount(); ++r)
        if (cards->model()->index(r, 0).data(Qt::UserRole + 1).toUInt() == scenes[1])
            card = cards->model()->index(r, 0);
    ASSERT_TRUE(card.isValid());
    const QPoint from = cards->visualRect(card).center();
    // A plain click first, then a wait longer than the double-click interval, so that the press
    // starting the drag isn't taken for the second half of a double click.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    SceneLookupListView *rows = widget.lookupView();
    const QPoint to = rows->visualRect(widget.lookupModel()->index(2)).center();
    {
        // The inner block limits the pointer run's lifetime: it is destroyed before the wait for
        // the drop begins.
        RealXDrag::PointerRun pointer(cards->viewport(), from, rows->viewport(), to, 0.8);
        EXPECT_TRUE(pointer.finish());
    }
    // The drop may still be queued on the X connection when xdotool ends.
    const auto dropped = [&] {
        // Each poll also handles events for up to 20 ms. That is what lets the queued drop arrive,
        // and why the waiting loop below needs no body.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        auto l = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor.transform());
        return l && l->ids.size() > 2 && l->ids.at(2) != none;
    };
    QElapsedTimer bound;
    bound.start();
    // Ends as soon as row 2 is filled, or after 30 seconds, so a lost drop becomes a failed check
    // and not a hanging test.
    while (!dropped() && bound.elapsed() < 30000) {
    }
    auto lookup = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor.transform());
    ASSERT_EQ(lookup->ids.size(), 16);
    EXPECT_EQ(lookup->ids.at(2), scenes[1]) << "the row under the pointer";
    // A drop of a single card must fill a single row, not the neighbours as well.
    EXPECT_EQ(std::count(lookup->ids.begin(), lookup->ids.end(), scenes[1]), 1);
    widget.grab().save(ShellTest::shotPath("scene_lookup_real_drag.png"));
    // There is no fixture to clean up, so the test hides the widget and closes the project itself,
    // resetting the modified flag first.
    widget.hide();
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

} // namespace interaction_binding_editor
