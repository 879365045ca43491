// The scene page's model and the scene editor's transition model over a real
// project, the real selection manager, undo stack and usage tracker.

#include "list_models_support.h"

#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/scene_transition_property_model.h"

#include "lx_engine/programming/build_queue.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

using Archive::ObjectId;
using Flags = AbstractPropertyModel::Flags;
using Spm = ScenePropertyModel;
using std::chrono::milliseconds;

// Wraps a count of milliseconds in the variant type that the fade time and length ids take and
// return, so no test hands over a bare integer by accident.
QVariant msOf(qint64 count) { return QVariant::fromValue(milliseconds(count)); }

// A project with scenes of every kind and what plays behind them.
class SceneProject : public ListModelProject
{
protected:
    // The fade time is in hundredths of a second, so 150 reads as 1500 ms through the models. The
    // x position follows the number: scene 4 lies at 40 and scene 5 at 50, which gives any two
    // static scenes different positions.
    ObjectId addStatic(quint32 number, const QString &name, qint32 hundredths, bool recordable = true)
    {
        auto *content = new StaticScene;
        content->look.setFadeTime(hundredths);
        content->recordable = recordable;
        ObjectId contentId = 0;
        // The content is committed first because the scene stores its id. Each helper therefore
        // makes two commits, neither of them through the undo stack's commands.
        committed([&] { contentId = addObject(StaticScene::ARRAY_ID, content); });
        return addContentScene(Scene::Static, contentId, number, name, QPointF(number * 10.0, 5));
    }
    // An Off scene carries number 0, no name and the origin as its position, and its content fades
    // in 0. A test further down places an ordinary scene at the same origin on purpose.
    ObjectId addOff(ObjectId space)
    {
        auto *content = new StaticScene;
        content->look.setFadeTime(0);
        ObjectId contentId = 0;
        committed([&] { contentId = addObject(StaticScene::ARRAY_ID, content); });
        return addContentScene(Scene::Off, contentId, 0, QString(), QPointF(), space);
    }
    // Elements [start, end) with their fade times, on a timeline of the length.
    ObjectId addTimelineScene(quint8 kind, quint32 number, qint32 length,
                              std::vector<std::pair<qint32, qint32>> elements, qint32 fade = 0)
    {
        auto *timeline = new Timeline;
        timeline->setLength(length);
        timeline->allocateRowId();
        // createElement reports what it did into this set. Nothing here reads it, because the
        // timeline is added to the project as a whole afterwards.
        TimelineChangeSet changes;
        for (const auto &element : elements) {
            TimelineEl content;
            timeline->createElement(content, element.first, element.second, fade, 0, -1, -1, changes);
        }
        ObjectId contentId = 0;
        committed([&] { contentId = addObject(Timeline::ARRAY_ID, timeline); });
        return addContentScene(kind, contentId, number, QStringLiteral("T%1").arg(number), QPointF(1, 2));
    }
    // Joins a scene to content that is already committed. Leaving out the space puts the scene
    // into the first one, spaces[0].
    ObjectId addContentScene(quint8 kind, ObjectId content, quint32 number, const QString &name, QPointF at,
                             ObjectId space = Archive::INVALID_OBJECT)
    {
        auto *scene = new Scene;
        scene->type = kind;
        scene->contentId = content;
        scene->location.spaceId = space == Archive::INVALID_OBJECT ? spaces[0] : space;
        scene->location.position = at;
        scene->id = UserObjectId(number, name);
        ObjectId id = 0;
        committed([&] { id = addObject(Scene::ARRAY_ID, scene); });
        return id;
    }
    // Object ids serve directly as bit positions. Replace drops whatever was selected before, and
    // the change reaches the model through selectionChanged, so callers need no refresh of their
    // own.
    void select(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(150);
        for (ObjectId id : ids)
            bits.setBit(id, true);
        selection->selectScenes(bits, SelectionManager::Replace);
    }
    // Looks the scene up anew on each call, so a test sees the state after the last commit. A
    // deleted scene comes back as a null pointer, which the delete test relies on.
    Archive::ObjectPtr<Scene> scene(ObjectId id) const { return Archive::getObject<Scene>(id, db); }
    // Goes from the scene to its content and reads the stored unit, not the model's milliseconds.
    // The scene must exist and must have a StaticScene behind it, as neither lookup is checked.
    qint32 hundredthsOf(ObjectId sceneId) const
    {
        return Archive::getObject<StaticScene>(scene(sceneId)->contentId, db)->look.fadeTime();
    }
    // The counterpart for scenes with a Timeline behind them, in milliseconds. It has the same
    // precondition: the scene and its timeline must exist.
    qint32 lengthOf(ObjectId sceneId) const
    {
        return Archive::getObject<Timeline>(scene(sceneId)->contentId, db)->properties().getLength();
    }
    // QUndoStack::count also includes commands that were undone and could be redone, so this tells
    // how many commands were pushed and kept, not how far the project is from its start.
    int steps() { return undo.projectStack()->count(); }
};

// Fixture for the scene page's model, with one scene for each case the tests tell apart. The fade
// times of evening, night and dynamic agree at 1500 ms although they are stored in different
// units, while the two filled timelines differ in length and in where their content ends.
class SceneProperties : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        // The empty name makes the model show a generated one, "Static 4".
        evening = addStatic(4, QString(), 150);
        // Not recordable, unlike evening, so that the pair has mixed values for that id.
        night = addStatic(5, QStringLiteral("Night"), 150, false);
        off = addOff(spaces[0]);
        dynamic = addTimelineScene(Scene::Dynamic, 6, 60000, {{0, 1000}}, 1500);
        show = addTimelineScene(Scene::TimelineScene, 7, 10000, {{0, 3000}, {3000, 8000}});
        finale = addTimelineScene(Scene::TimelineScene, 8, 20000, {{0, 2000}});
        empty = addTimelineScene(Scene::TimelineScene, 9, 10000, {});
        buildIndex();
        // The services are getters that run when the model needs them, not values taken once. That
        // is why a test can assign edited later and have the model see it after a refresh.
        ScenePropertyServices services;
        services.selection = [this] { return selection.get(); };
        services.undo = [this] { return &undo; };
        services.features = &features;
        services.editedScene = [this] { return edited; };
        services.editScene = [this](ObjectId id) { editRequests.push_back(id); };
        services.tagScenesAction = [this] { return &tagScenes; };
        model = std::make_unique<Spm>(services);
        // All three arrays must be routed: name, number and position live in the Scene, the fade
        // time in the StaticScene and the length in the Timeline. Without the content arrays an
        // edit or undo of a fade time would not reach the page.
        for (Archive::ArrayId array : {Scene::ARRAY_ID, StaticScene::ARRAY_ID, Timeline::ARRAY_ID})
            routeSignal(array, [this](const Archive::ArrayChangeSignal &) { model->onScenesChanged(); });
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->onSelectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        // The model goes first, since its services reach into the selection manager and undo stack
        // that the base class sets up.
        model.reset();
        SceneProject::TearDown();
    }

    ObjectId evening = 0, night = 0, off = 0, dynamic = 0, show = 0, finale = 0, empty = 0;
    // INVALID_OBJECT means that no scene is open in the editor, so the selection decides what is
    // shown.
    ObjectId edited = Archive::INVALID_OBJECT;
    std::vector<ObjectId> editRequests;
    GuiFeaturesManager features;
    QAction tagScenes;
    // Declared last so that it is destroyed first: it holds pointers to features and tagScenes
    // above.
    std::unique_ptr<Spm> model;
};

// The reference edit: one command, its result returned, the new value back
// through the change handler.
TEST_F(SceneProperties, TheFadeTimeEditIsOneCommandAndComesBackThroughTheChangeHandler)
{
    select({evening});
    EXPECT_EQ(model->value(Spm::FadeTime).value<milliseconds>(), milliseconds(1500));
    // Checks the exact type, because a variant holding a plain number could still convert in other
    // comparisons.
    EXPECT_EQ(model->value(Spm::FadeTime).userType(), QMetaType::type("std::chrono::milliseconds"));
    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    // 2500 ms is stored as 250 hundredths.
    ASSERT_TRUE(model->setValue(Spm::FadeTime, msOf(2500)));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(hundredthsOf(evening), 250);
    EXPECT_EQ(model->value(Spm::FadeTime).value<milliseconds>(), milliseconds(2500));
    // The spy was attached after the selection, so the single signal belongs to the edit alone.
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), int(Spm::FadeTime));
    EXPECT_FALSE(model->setValue(Spm::FadeTime, msOf(2500))) << "no change, no command";
    EXPECT_EQ(steps(), 1);
    // The undo bypasses setValue. The model can return to 1500 ms only by hearing the StaticScene
    // change.
    undo.projectStack()->undo();
    EXPECT_EQ(model->value(Spm::FadeTime).value<milliseconds>(), milliseconds(1500));
}

TEST_F(SceneProperties, ValuesAndFlagsAcrossKindsOfScenes)
{
    const Flags both = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    const Flags hidden = Flags(AbstractPropertyModel::Enabled);
    // Nothing is selected yet, and every listed id must then answer with an invalid variant.
    model->refresh();
    for (int32_t id : model->properties())
        EXPECT_FALSE(model->value(id).isValid()) << id;
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // A generated default name.
    select({evening});
    EXPECT_EQ(model->value(Spm::Name).toString(), QStringLiteral("Static 4"));
    // 0x103 is the usual 3 plus the bit 0x100, which comes with the generated name. The selection
    // below with real names gives 3.
    EXPECT_EQ(uint32_t(model->flags(Spm::Name)), 0x103u);
    EXPECT_EQ(model->flags(Spm::Number), both);
    // 2 lacks the Enabled bit: the space is shown but cannot be edited.
    EXPECT_EQ(uint32_t(model->flags(Spm::Space)), 2u);
    EXPECT_EQ(model->flags(Spm::X), both);
    EXPECT_EQ(model->flags(Spm::TimelineLength), hidden);
    EXPECT_EQ(model->flags(Spm::Visible), hidden);
    EXPECT_EQ(model->flags(Spm::Recordable), hidden);
    // A hidden id still answers with its value, so visibility and value have to be checked
    // separately.
    EXPECT_TRUE(model->value(Spm::Recordable).toBool());

    // A static and a timeline scene: fade time from the static one, no length.
    select({night, show});
    EXPECT_EQ(uint32_t(model->flags(Spm::Name)), 3u);
    EXPECT_EQ(model->flags(Spm::FadeTime), both);
    EXPECT_EQ(model->value(Spm::FadeTime).value<milliseconds>(), milliseconds(1500));
    // One scene without a timeline is enough to hide the length and leave it without a value,
    // whereas the fade time above needs only one scene that has it.
    EXPECT_EQ(model->flags(Spm::TimelineLength), hidden);
    EXPECT_FALSE(model->value(Spm::TimelineLength).isValid());
    EXPECT_EQ(uint32_t(model->flags(Spm::Number)), 2u) << "several numbers cannot be edited";

    // A static and a dynamic scene with equal fade times.
    select({evening, dynamic});
    // 150 hundredths and a 1500 ms element fade must compare equal, so the model has to bring both
    // to one unit before it decides whether the values differ.
    EXPECT_EQ(model->value(Spm::FadeTime).value<milliseconds>(), milliseconds(1500));

    // Only timelines: the length shows, the fade time hides.
    select({show});
    EXPECT_EQ(model->flags(Spm::FadeTime), hidden);
    EXPECT_EQ(model->flags(Spm::TimelineLength), both);
    EXPECT_EQ(model->value(Spm::TimelineLength).value<milliseconds>(), milliseconds(10000));
    select({show, finale});
    // 10000 and 20000 ms have no common value, so the answer is an invalid variant and not one of
    // the two.
    EXPECT_FALSE(model->value(Spm::TimelineLength).isValid());

    // The Off scene takes Enabled from every id.
    select({off});
    // Runs to 9, one past the last id in properties(), so an unknown id is covered too.
    for (int32_t id = 0; id <= 9; ++id)
        EXPECT_FALSE(model->flags(id).testFlag(AbstractPropertyModel::Enabled)) << id;
    for (int32_t id : {Spm::X, Spm::Y})
        EXPECT_FALSE(model->flags(id).testFlag(AbstractPropertyModel::Visible)) << id;
    for (int32_t id : {Spm::X, Spm::Y, Spm::Visible, Spm::Recordable})
        EXPECT_FALSE(model->value(id).isValid()) << id;
    EXPECT_EQ(model->value(Spm::Name).toString(), QStringLiteral("Off"));
    EXPECT_EQ(uint32_t(model->flags(Spm::FadeTime)), 2u);
    EXPECT_FALSE(model->action(Spm::DeleteAction)->isEnabled());
    EXPECT_FALSE(model->action(Spm::EditAction)->isEnabled());
    // The tag action comes from outside, yet the model controls its visibility.
    EXPECT_FALSE(tagScenes.isVisible());
}

// The page only hears the signals: what they last told of every id must be
// what the model answers, also across the Off scene and back, and for a
// scene that lies where the Off scene lies.
TEST_F(SceneProperties, TheSignalsTellTheFlagsAndValuesOfTheSceneNowShown)
{
    auto *content = new StaticScene;
    ObjectId contentId = 0;
    committed([&] { contentId = addObject(StaticScene::ARRAY_ID, content); });
    // The default QPointF is the origin, where the Off scene lies. Going from Off to this scene
    // leaves the stored position equal, but the model's answer for X goes from no value to 0.0,
    // and that has to be signalled.
    const ObjectId corner = addContentScene(Scene::Static, contentId, 12, QStringLiteral("Corner"), QPointF());
    // Only the last signal for each id is kept, as a page would do. The maps are not cleared
    // between steps, so a missed signal shows up as a stale entry.
    std::map<int, uint32_t> toldFlags;
    std::map<int, QVariant> toldValues;
    QObject::connect(model.get(), &AbstractPropertyModel::flagsChanged,
                     [&](int id, AbstractPropertyModel::Flags flags) { toldFlags[id] = uint32_t(flags); });
    QObject::connect(model.get(), &AbstractPropertyModel::valueChanged,
                     [&](int id, const QVariant &value) { toldValues[id] = value; });
    // The order matters, since each step is checked against what the steps before it have told.
    // The local name hides the fixture's steps().
    const struct
    {
        const char *what;
        std::vector<ObjectId> shown;
    } steps[] = {
        {"a static scene", {evening}},
        {"the Off scene after it", {off}},
        {"the static scene again", {evening}},
        {"the Off scene with a static one", {off, night}},
        {"a static scene alone again", {night}},
        {"the Off scene", {off}},
        {"a static scene where the Off scene lies", {corner}},
    };
    for (const auto &step : steps) {
        // Built by hand because select() takes an initializer_list, which a vector cannot supply.
        bitvector bits(150);
        for (ObjectId id : step.shown)
            bits.setBit(id, true);
        selection->selectScenes(bits, SelectionManager::Replace);
        for (int32_t id : {Spm::Name, Spm::Number, Spm::X, Spm::Y, Spm::FadeTime, Spm::Visible, Spm::Recordable}) {
            // An id that was never signalled is skipped. Without this check operator[] would
            // insert a zero and compare against that.
            if (toldFlags.count(id)) {
                EXPECT_EQ(toldFlags[id], uint32_t(model->flags(id))) << step.what << ": flags of " << id;
            }
            if (toldValues.count(id)) {
                EXPECT_EQ(toldValues[id], model->value(id)) << step.what << ": value of " << id;
            }
        }
    }
    // The corner scene is shown last, so this proves that Enabled returns after the Off scene had
    // taken it away.
    EXPECT_TRUE(model->flags(Spm::Name).testFlag(AbstractPropertyModel::Enabled));
    EXPECT_EQ(toldValues[Spm::X], QVariant(0.0)) << "the corner's x, told after the Off scene's none";
}

TEST_F(SceneProperties, ActionsTextsAndEnabling)
{
    const struct
    {
        int id;
        const char *text;
        const char *description;
    } rows[] = {{0, "Delete", "Delete the selected scene"},
                {1, "Edit...", "Edit the selected scene"},
                {3, "Crop to content", "Set timeline duration to last placed preset"}};
    for (const auto &row : rows) {
        EXPECT_EQ(model->action(row.id)->text(), QString::fromLatin1(row.text));
        EXPECT_TRUE(model->action(row.id)->toolTip().contains(QString::fromLatin1(row.description))) << row.id;
        EXPECT_FALSE(model->action(row.id)->isEnabled()) << row.id;
    }
    EXPECT_FALSE(model->action(Spm::CropAction)->isVisible());
    // The very pointer from the services is returned, not a copy or a wrapper, so its text is not
    // part of the table above.
    EXPECT_EQ(model->action(Spm::TagScenesAction), &tagScenes);
    EXPECT_EQ(model->action(4), nullptr);
    EXPECT_EQ(model->action(0)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));

    // Editing needs exactly one scene, while deleting and tagging take several. One Off scene
    // among the selection blocks all three.
    const struct
    {
        std::vector<ObjectId> scenes;
        bool remove, edit, tag;
    } cases[] = {
        {{}, false, false, false},
        {{evening}, true, true, true},
        {{evening, night}, true, false, true},
        {{evening, off}, false, false, false},
    };
    for (const auto &c : cases) {
        bitvector bits(150);
        for (ObjectId id : c.scenes)
            bits.setBit(id, true);
        selection->selectScenes(bits, SelectionManager::Replace);
        // The first case selects nothing when nothing was selected before, so it may bring no
        // signal. The refresh makes the model work out its actions in any case.
        model->refresh();
        SCOPED_TRACE(c.scenes.size());
        EXPECT_EQ(model->action(Spm::DeleteAction)->isEnabled(), c.remove);
        EXPECT_EQ(model->action(Spm::EditAction)->isEnabled(), c.edit);
        EXPECT_EQ(tagScenes.isVisible(), c.tag);
    }

    select({night});
    model->action(Spm::EditAction)->trigger();
    // The edit action only reports the id through the service. It pushes no command, which is why
    // the deletion after it is step 1.
    EXPECT_EQ(editRequests, std::vector<ObjectId>{night});
    model->action(Spm::DeleteAction)->trigger();
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(scene(night));
    EXPECT_FALSE(model->action(Spm::DeleteAction)->isEnabled()) << "the deleted scene reads no more";
}

// Cropping acts on one timeline only, so it is offered only then.
TEST_F(SceneProperties, CropToContentSetsTheLengthToTheLastElementsEnd)
{
    QAction *crop = model->action(Spm::CropAction);
    select({empty});
    EXPECT_FALSE(crop->isVisible()) << "content ending at 0";
    // The contents end at 2000 and 8000 ms, both short of their timelines, so it is the number of
    // timelines that withholds the action.
    select({finale, show});
    EXPECT_FALSE(crop->isVisible());
    EXPECT_FALSE(crop->isEnabled());
    // The elements end at 3000 and 8000 ms on a timeline of 10000 ms, so there is something to
    // crop and 8000 is the expected length.
    select({show});
    ASSERT_TRUE(crop->isVisible());
    ASSERT_TRUE(crop->isEnabled());
    crop->trigger();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lengthOf(show), 8000);
    // Content end and length are now both 8000 ms. The action hides through the change handler,
    // without a new selection.
    EXPECT_FALSE(crop->isVisible()) << "the content now fills the timeline";
    EXPECT_EQ(model->value(Spm::TimelineLength).value<milliseconds>(), milliseconds(8000));
}

// The scene editor's scene overrides the selection for name, number, visible
// and length; position and fade time act on the selection.
TEST_F(SceneProperties, TheEditedSceneOverridesTheSelectionForItsOwnIds)
{
    select({evening, night});
    edited = show;
    // Assigning edited sends no signal, so the model has to be told to look again.
    model->refresh();
    // Two scenes are selected, but only the edited one counts as shown.
    EXPECT_EQ(model->shownScenes().count(), 1u);
    ASSERT_TRUE(model->setValue(Spm::Name, QStringLiteral("Show")));
    EXPECT_EQ(scene(show)->name(), QStringLiteral("Show"));
    EXPECT_EQ(scene(night)->name(), QStringLiteral("Night"));
    ASSERT_TRUE(model->setValue(Spm::Number, 17u));
    EXPECT_EQ(scene(show)->id.number(), 17u);
    ASSERT_TRUE(model->setValue(Spm::Visible, false));
    EXPECT_FALSE(scene(show)->visible);
    EXPECT_TRUE(scene(evening)->visible);
    ASSERT_TRUE(model->setValue(Spm::TimelineLength, msOf(12000)));
    EXPECT_EQ(lengthOf(show), 12000);

    ASSERT_TRUE(model->setValue(Spm::X, 42.0));
    EXPECT_EQ(scene(evening)->location.position.x(), 42.0);
    EXPECT_EQ(scene(night)->location.position.x(), 42.0);
    // Timeline scenes are created at x 1, and the edited scene keeps it because it is not in the
    // selection.
    EXPECT_EQ(scene(show)->location.position.x(), 1.0);
    ASSERT_TRUE(model->setValue(Spm::FadeTime, msOf(700)));
    EXPECT_EQ(hundredthsOf(evening), 70);
    EXPECT_EQ(hundredthsOf(night), 70);
}

TEST_F(SceneProperties, NumbersNamesAndRecordableAndTheirRefusals)
{
    select({evening});
    // A number already held by another scene is refused outright: neither scene is renumbered and
    // no command is left behind, as the count of 1 after the loop confirms.
    EXPECT_FALSE(model->setValue(Spm::Number, 5u)) << "the night scene holds 5";
    EXPECT_EQ(scene(evening)->id.number(), 4u);
    EXPECT_EQ(scene(night)->id.number(), 5u);
    // Stepping a number box over several values is one undo entry.
    for (quint32 number : {10u, 11u, 12u})
        ASSERT_TRUE(model->setValue(Spm::Number, number)) << number;
    // The three edits merge into one command, so a single undo would go from 12 back to 4.
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Scene Number"));
    EXPECT_EQ(scene(evening)->id.number(), 12u);

    select({evening, night});
    EXPECT_FALSE(model->setValue(Spm::Number, 30u)) << "one number for two scenes";
    EXPECT_FALSE(model->setValue(Spm::Name, QString())) << "an empty name over different names";
    // Evening is recordable already and night is not. The values are mixed, so setting true counts
    // as a change.
    ASSERT_TRUE(model->setValue(Spm::Recordable, true));
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Scene Recordable"));
    EXPECT_TRUE(Archive::getObject<StaticScene>(scene(night)->contentId, db)->recordable);
    select({show});
    EXPECT_FALSE(model->setValue(Spm::Recordable, false)) << "no static scene shown";
    EXPECT_FALSE(model->setValue(Spm::Space, 1u)) << "read only";
}

// Values that are not what an id takes change nothing.
TEST_F(SceneProperties, WrongValuesAndVanishedScenesChangeNothing)
{
    // A static scene together with a timeline one, so that ids of both kinds have a scene behind
    // them when they refuse.
    select({evening, show});
    const QVariant wrong[] = {QVariant(), QVariant(QStringLiteral("ten")), QVariant::fromValue(QSize(3, 4))};
    // Goes past the last valid id, 8, so unknown ids must refuse as well.
    for (int32_t id = 0; id <= 12; ++id) {
        for (const QVariant &value : wrong) {
            // The name takes any text, so "ten" would be a proper edit here. The QSize does not
            // convert to a string and is still tried on the name.
            if (id == Spm::Name && value.canConvert<QString>())
                continue;
            EXPECT_FALSE(model->setValue(id, value)) << id << " " << value.typeName();
        }
    }
    EXPECT_EQ(steps(), 0);

    // Scenes deleted with their content in one commit read no more.
    committed([&] {
        // Read before the removal, since the scene cannot be looked up afterwards.
        const ObjectId content = scene(show)->contentId;
        Archive::removeObject(Scene::ARRAY_ID, Archive::getObject(Scene::ARRAY_ID, show, db), db);
        Archive::removeObject(Timeline::ARRAY_ID, Archive::getObject(Timeline::ARRAY_ID, content, db), db);
    });
    model->refresh();
    // If the deleted scene still counted, its name would differ from evening's and there would be
    // no common value to show.
    EXPECT_EQ(model->value(Spm::Name).toString(), QStringLiteral("Static 4"));
    EXPECT_FALSE(model->setValue(Spm::TimelineLength, msOf(5000)));
}

// A length typed for a timeline queues its cue builds on the process's one
// build queue, which reads the current database: a project that goes while
// they run must not take it from under them. The queue is made long here, so
// that builds are still waiting when the project goes.
TEST(ScenePropertiesAndTheBuildQueue, TheProjectGoesOnlyOnceItsCueBuildsAreDone)
{
    QTemporaryDir folder;
    // No workers means that nobody has started the queue in this process. Only then does this test
    // start it, and only then may it shut it down again.
    const bool ownQueue = TimelineBuilder::workerCount() == 0;
    if (ownQueue)
        TimelineBuilder::initialise(folder.path());
    // The fixture is driven by hand so that its TearDown finishes inside the test and can be
    // checked. The empty TestBody makes the class concrete, and the using lines make the protected
    // methods callable.
    struct Project : SceneProperties
    {
        void TestBody() override {}
        using SceneProperties::SetUp;
        using SceneProperties::TearDown;
        void typeLengthsOfTheShow()
        {
            select({show});
            // A failing ASSERT_TRUE leaves only this helper, not the calling test, which goes on
            // to TearDown.
            ASSERT_TRUE(model->setValue(Spm::TimelineLength, msOf(12000)));
            std::set<quint32> times;
            // Steps of 4 ms over 12000 ms visit 3000 moments, enough work to keep the queue busy
            // when TearDown starts.
            for (qint32 ms = 0; ms < 12000; ms += 4)
                times.insert(TimelineChangeSet::timeKey(ms));
            // Builds are queued under the timeline's id, not the scene's.
            TimelineBuilder::enqueue(scene(show)->contentId, times);
        }
    };
    // Repeated because the outcome depends on timing between this thread and the workers.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Project project;
        project.SetUp();
        project.typeLengthsOfTheShow();
        project.TearDown();
        // Checked right after TearDown, while the Project object still exists, so the waiting has
        // to happen in TearDown and not in a destructor.
        EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
    }
    if (ownQueue)
        TimelineBuilder::shutdown();
}

// The transition model writes into the editing session, never the project.
class SceneTransition : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        fixed = addStatic(1, QStringLiteral("Fixed"), 150);
        moving = addTimelineScene(Scene::Dynamic, 2, 60000, {{0, 1000}}, 900);
        show = addTimelineScene(Scene::TimelineScene, 3, 10000, {{0, 1000}});
        off = addOff(spaces[0]);
        buildIndex();
        SceneTransitionServices services;
        // Both setters only record what they are given and never touch the project. A test can
        // therefore tell a write into the session from a change of the project.
        services.setStaticFadeTime = [this](qint32 hundredths) { staticFades.push_back(hundredths); };
        services.setDynamicFadeTime = [this](qint64 milliseconds) {
            dynamicFades.push_back(milliseconds);
            return true;
        };
        model = std::make_unique<SceneTransitionPropertyModel>(services);
        // Only the two content arrays are routed. The model hears nothing when a Scene itself
        // changes or is removed, and must notice a lost scene through its content.
        route<StaticScene>([this](const ArrayChanges<StaticScene> &changes) { model->applyChanges(changes); });
        route<Timeline>([this](const ArrayChanges<Timeline> &changes) { model->applyChanges(changes); });
    }
    void TearDown() override
    {
        model.reset();
        SceneProject::TearDown();
    }
    // An invalid variant also converts to 0 ms, so a result of 0 does not tell "no value" from a
    // stored fade of 0.
    milliseconds fade() const { return model->value(0).value<milliseconds>(); }

    ObjectId fixed = 0, moving = 0, show = 0, off = 0;
    std::vector<qint32> staticFades;
    std::vector<qint64> dynamicFades;
    std::unique_ptr<SceneTransitionPropertyModel> model;
};

TEST_F(SceneTransition, ReadsTheOpenScenesFadeAndWritesIntoTheSession)
{
    EXPECT_EQ(fade(), milliseconds(0));
    EXPECT_FALSE(model->setValue(0, msOf(1000))) << "no scene open";
    EXPECT_EQ(model->properties(), std::vector<int32_t>{0});
    // The flags stay 3 with no scene open; it is setValue that refuses.
    EXPECT_EQ(uint32_t(model->flags(0)), 3u);

    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    model->setScene(fixed);
    model->setScene(fixed);
    EXPECT_EQ(values.count(), 1) << "the same scene twice refreshes once";
    EXPECT_EQ(fade(), milliseconds(1500));
    ASSERT_TRUE(model->setValue(0, msOf(2345)));
    // 2345 ms becomes 234 hundredths: the remainder is cut off, not rounded up.
    EXPECT_EQ(staticFades, std::vector<qint32>{234});
    EXPECT_EQ(fade(), milliseconds(1500)) << "the value follows the project, not the edit";
    EXPECT_FALSE(model->setValue(1, msOf(100)));
    EXPECT_FALSE(model->setValue(0, QStringLiteral("soon")));
    EXPECT_EQ(staticFades.size(), 1u);

    model->setScene(moving);
    EXPECT_EQ(fade(), milliseconds(900));
    ASSERT_TRUE(model->setValue(0, msOf(1200)));
    // Dynamic scenes take milliseconds, so 1200 passes through unconverted, unlike the static
    // case.
    EXPECT_EQ(dynamicFades, std::vector<qint64>{1200});

    // Neither a timeline scene nor the Off scene has a transition to edit, although show has a
    // Timeline and off a StaticScene behind it. The kind of the scene decides, not its content.
    for (ObjectId other : {show, off}) {
        model->setScene(other);
        EXPECT_EQ(fade(), milliseconds(0)) << other;
        EXPECT_FALSE(model->setValue(0, msOf(500))) << other;
    }
    EXPECT_EQ(staticFades.size(), 1u);
    EXPECT_EQ(dynamicFades.size(), 1u);
}

TEST_F(SceneTransition, FollowsChangesAndForgetsARemovedScene)
{
    model->setScene(fixed);
    const ObjectId content = Archive::getObject<Scene>(fixed, db)->contentId;
    // Written straight into the project, past the model: 300 hundredths must come back as 3000 ms
    // through the routed change.
    committed([&] { Archive::editObject<StaticScene>(content, db)->look.setFadeTime(300); });
    EXPECT_EQ(fade(), milliseconds(3000));

    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(model.get(), &AbstractPropertyModel::flagsChanged);
    // Only the content goes, while the Scene object still exists. The model must drop the scene
    // all the same, with one signal for the value and one for the flags.
    committed([&] { Archive::removeObject(StaticScene::ARRAY_ID, Archive::getObject(StaticScene::ARRAY_ID, content, db), db); });
    EXPECT_EQ(fade(), milliseconds(0));
    EXPECT_EQ(model->scene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(flags.count(), 1);
    committed([&] { Archive::removeObject(Scene::ARRAY_ID, Archive::getObject(Scene::ARRAY_ID, fixed, db), db); });
    EXPECT_EQ(values.count(), 1) << "nothing more to forget";

    // A scene that goes in the same commit as its timeline.
    model->setScene(moving);
    EXPECT_EQ(fade(), milliseconds(900));
    committed([&] {
        // The timeline's id is fetched before its scene is removed, as the lookup needs the scene.
        const ObjectId timeline = Archive::getObject<Scene>(moving, db)->contentId;
        Archive::removeObject(Scene::ARRAY_ID, Archive::getObject(Scene::ARRAY_ID, moving, db), db);
        Archive::removeObject(Timeline::ARRAY_ID, Archive::getObject(Timeline::ARRAY_ID, timeline, db), db);
    });
    // The timeline's removal is the only news the model gets, and by then the scene is gone as
    // well. It must let go even so.
    EXPECT_EQ(fade(), milliseconds(0));
    EXPECT_EQ(model->scene(), Archive::INVALID_OBJECT);
}

} // namespace
