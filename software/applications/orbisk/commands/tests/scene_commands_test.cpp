/*
 * Runs scene commands against a test project and checks what they change, what they refuse and
 * what undo and redo restore. Most tests build scenes with the fixture's helpers, hand a command
 * to the undo stack or to exactTrip, then read the scene, its content and the usage tracker back
 * from the project database. The stack takes ownership of a pushed command, so tests that need its
 * new scene id keep a raw pointer and read the id after the push. Fade times reach the commands in
 * milliseconds; a static look keeps hundredths of a second and a timeline element milliseconds, so
 * one input is checked as two values. Settings are moved to a temporary folder before the first
 * test, and the fade preference is removed before each test of the fixture.
 */
#include "orbisk/commands/scene_commands.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/util/scheduling_event.h"

#include "hardware/dali/dali_helpers.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include "scene_test_support.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::RoundTrip;
using std::chrono::milliseconds;

namespace {

constexpr ObjectId none = Archive::INVALID_OBJECT;
// With no value under this key, a new create command starts from 2000 ms.
const QString fadePreference = QStringLiteral("Preference/Scenes/DefaultFadeTime");

// The application's settings in a folder of the test's own, before anything
// opens them.
QTemporaryDir &settingsFolder()
{
    // Built on the first call, so it exists whenever the environment asks for its path; the folder
    // is removed when the program ends.
    static QTemporaryDir folder;
    return folder;
}

// Before any test of the executable: whichever suite opens the settings
// first, they live in that folder and never in the user's own.
class SettingsInTestFolder : public ::testing::Environment
{
public:
    // GoogleTest runs this once, ahead of the first test. The order matters because
    // QSettings::setPath has no effect on QSettings objects that already exist.
    void SetUp() override
    {
        // Test mode redirects QStandardPaths but not QSettings, which is why the two settings
        // formats get their path separately below.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder().path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder().path());
    }
};
::testing::Environment *const settingsInTestFolder = ::testing::AddGlobalTestEnvironment(new SettingsInTestFolder);

class SceneCommands : public SceneProject
{
protected:
    void SetUp() override
    {
        SceneProject::SetUp();
        // The settings outlive a single test. Without this, the 500 that the preference test
        // leaves behind would become the fade time of scenes created by later tests.
        VersionedSettings::instance().remove(fadePreference, false);
    }

    // Takes ownership of the command, so a caller that needs it afterwards must take a raw pointer
    // first. The returned trip lets a caller check that the command was pushed at all.
    template <class Command> RoundTrip exactTrip(std::unique_ptr<Command> command)
    {
        const RoundTrip trip = roundTrip(std::move(command));
        CommandDatabase::expectExactRoundTrip(trip);
        return trip;
    }
    // The DALI entries of the static scene's look, each with the code.
    void addDaliEntries(ObjectId sceneId, quint8 code)
    {
        committed([&] {
            auto target = Archive::editObject<StaticScene>(scene(sceneId)->contentId, db);
            // Two entries, so that a fade time change has to update the whole look and not just
            // the first entry; daliCodes then returns two codes.
            for (const quint32 element : {3u, 7u}) {
                DaliEl entry;
                entry.option = code;
                entry.setLevel(0, 200);
                target->look.setDaliElement(element, entry);
            }
        });
    }
    std::vector<quint8> daliCodes(ObjectId sceneId) const
    {
        std::vector<quint8> codes;
        for (const auto &entry : staticSceneOf(sceneId)->look.daliElements())
            codes.push_back(entry.second.option);
        return codes;
    }
    // Reads the fade of the element with the lowest id, in milliseconds. The timeline must have an
    // element, since the id found is used without a check.
    qint32 firstFade(ObjectId sceneId) const
    {
        const auto timeline = timelineOf(sceneId);
        return timeline->elementFadeTime(quint32(timeline->elementIds().find_first()));
    }
};

// Runs the functions that commands post to the application's thread, as the
// application object does.
class MainRunner : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is checked before the cast below, because other events sent to the application
        // pass through this filter as well.
        if (event->type() != RunOnMainEvent::eventType())
            return false;
        static_cast<RunOnMainEvent *>(event)->function();
        // Returning true ends the delivery, so the application object does not run the same
        // function a second time.
        return true;
    }
};

} // namespace

TEST(DaliFadeCodes, FollowThePublishedTable)
{
    // Code X lasts 0.5 s times the square root of 2 to the X, cut to one
    // decimal; a time gets the longest code not above it.
    std::vector<quint32> starts{0};
    // Works in hundredths of a second. For code 7, 0.5 * sqrt(128) is 5.656 s, cut to 5.6 s, which
    // is 560. The 1e-9 keeps exact values such as 2.0 s for code 4 from falling to 1.9 through
    // floating point error.
    for (int x = 1; x <= 15; ++x)
        starts.push_back(quint32(std::lround(std::floor(0.5 * std::sqrt(std::pow(2.0, x)) * 10 + 1e-9) * 10)));
    EXPECT_EQ(starts[7], 560u);
    EXPECT_EQ(starts[13], 4520u);
    // Steps through every hundredth up to 120 s. The last code starts at 9050, so the loop also
    // covers times beyond the table, which must stay at 15.
    for (quint32 t = 0; t <= 12000; ++t) {
        quint8 expected = 0;
        // The bound of 15 comes first, so starts, which has 16 entries, is never read past its
        // end.
        while (expected < 15 && starts[expected + 1] <= t)
            ++expected;
        ASSERT_EQ(daliFadeTimeCode(t), expected) << t << " hundredths";
    }
    // Code 4 starts at exactly 200, so this pins the boundary itself: a time equal to a start
    // already gets that code.
    EXPECT_EQ(daliFadeTimeCode(200), 4);
    EXPECT_EQ(daliFadeTimeCode(0xFFFFFFFFu), 15);
}

TEST_F(SceneCommands, NewScenesByKind)
{
    auto command = std::make_unique<CreateSceneCommand>(Scene::Static, at(10, 10), false, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Create Scene"));
    EXPECT_EQ(command->fadeTime(), 2000) << "the preference's default";
    // The stack owns the command after the move below; this pointer is for reading the new scene's
    // id once the command has run.
    CreateSceneCommand *first = command.get();
    exactTrip(std::move(command));
    const ObjectId still = ObjectId(first->sceneId());
    EXPECT_EQ(scene(still)->type, Scene::Static);
    EXPECT_EQ(scene(still)->id.number(), 1u);
    // The 2000 ms of the command are 200 hundredths in a static look. The dynamic scene below
    // keeps the same fade as 2000, in milliseconds.
    EXPECT_EQ(staticSceneOf(still)->look.fadeTime(), 200);
    // The static content has a user number of its own beside the scene's, and 0 would mean that
    // none was given.
    EXPECT_NE(staticSceneOf(still)->id.number(), 0u);

    command = std::make_unique<CreateSceneCommand>(Scene::Dynamic, at(20, 25), false, nullptr);
    CreateSceneCommand *dynamicCommand = command.get();
    exactTrip(std::move(command));
    const ObjectId moving = ObjectId(dynamicCommand->sceneId());
    const auto timeline = timelineOf(moving);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->properties().getLength(), 5000);
    // The mask tests one bit and leaves the other flags open, so a change to an unrelated option
    // does not fail here.
    EXPECT_EQ(timeline->options().optionFlags & 0x02u, 0x02u);
    // Has to stop the test when it fails, since the next line dereferences the first element.
    ASSERT_EQ(timeline->elementCount(), 1u);
    const TimelineFragment &element = *timeline->elements().begin();
    // The single element spans the whole timeline, from 0 to its length of 5000.
    EXPECT_EQ(element.start, 0);
    EXPECT_EQ(element.end, 5000);
    EXPECT_EQ(element.fadeTime, 2000);
    EXPECT_EQ(element.releaseTime, 0);
    EXPECT_EQ(element.content.targets, (std::set<FixOrGroupKey>{FixOrGroupKey(22, quint16(spaces[0]))}));
    // The expected parameters come from applying the library's default template to empty
    // parameters, so the test follows the library instead of repeating its values.
    const auto preset = presets->createTemplate(presets->indexOf(presets->defaultTemplateUuid()));
    ContentParameters expected;
    preset->apply(expected);
    EXPECT_EQ(element.content.parameters, expected) << "the library's default template";
    // A timeline and its cuelist share one object id, so the timeline's id finds both. Creation,
    // copying and deletion have to keep the pair together.
    EXPECT_TRUE(Archive::getObject<Cuelist>(timeline->objectId(), db));
    EXPECT_EQ(UsageTracker::sceneOfTimeline(timeline->objectId(), db), moving);

    command = std::make_unique<CreateSceneCommand>(Scene::TimelineScene, at(30, 30), false, nullptr);
    CreateSceneCommand *timelineCommand = command.get();
    exactTrip(std::move(command));
    const auto programme = timelineOf(ObjectId(timelineCommand->sceneId()));
    EXPECT_EQ(programme->properties().getLength(), 60000);
    EXPECT_EQ(programme->options().optionFlags & 0x24u, 0x24u);
    // Unlike a dynamic scene, which starts with one element, a timeline scene starts empty and
    // with a length of 60000.
    EXPECT_EQ(programme->elementCount(), 0u);

    // Off and unknown kinds are refused without a word.
    for (const quint8 kind : {quint8(Scene::Off), quint8(255), quint8(7)})
        EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateSceneCommand>(kind, at(1, 1), false, nullptr)));
    // These refusals leave no warning, in contrast to a lack of capacity, which is reported to the
    // user.
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(SceneCommands, TheFadePreferenceComesFromTheSettingsFile)
{
    // Not a multiple of ten, so the cut to hundredths shows: 2005 ms become 200 and the last 5 ms
    // are lost.
    VersionedSettings::instance().setValue(fadePreference, 2005);
    // Writes the pending value out, so that the file named below holds it.
    VersionedSettings::instance().settings().sync();
    const QString file = VersionedSettings::instance().settings().fileName();
    EXPECT_TRUE(file.startsWith(settingsFolder().path())) << file.toStdString();
    QSettings stored(file, QSettings::IniFormat);
    // The value is stored under a versioned form of the key, so looking up the plain preference
    // name would not test the right entry.
    EXPECT_EQ(stored.value(VersionedSettings::instance().versionedKey(fadePreference)).toInt(), 2005);

    auto command = std::make_unique<CreateSceneCommand>(Scene::Static, at(10, 10), false, nullptr);
    EXPECT_EQ(command->fadeTime(), 2005);
    CreateSceneCommand *created = command.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    EXPECT_EQ(staticSceneOf(ObjectId(created->sceneId()))->look.fadeTime(), 200) << "hundredths, truncated";
    // Read once: a later change leaves a built command as it was.
    auto later = std::make_unique<CreateSceneCommand>(Scene::Dynamic, at(10, 10), false, nullptr);
    // Set between building the command and pushing it. Had the command read the preference when it
    // ran, the element would get 500.
    VersionedSettings::instance().setValue(fadePreference, 500);
    CreateSceneCommand *dynamicCommand = later.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(later)));
    // Creation cuts the fade to hundredths for a dynamic scene too: 2005 ms become 200 hundredths,
    // which are 2000 ms in the element. SetSceneFadeTimeCommand, by contrast, keeps the full 2005
    // for such a scene.
    EXPECT_EQ(firstFade(ObjectId(dynamicCommand->sceneId())), 2000);
}

TEST_F(SceneCommands, CreatedScenesAreSelectedOnceAndOpenInTheEditor)
{
    // Another scene is selected beforehand, so the check after the push tells a replaced selection
    // from an extended one.
    bitvector other = sceneSet({staticScene()});
    selection->select(Scene::ARRAY_ID, other, SelectionManager::Replace);
    std::vector<quint32> opened;
    // The hook belongs to the class, not to one command, and it captures a local vector. It is
    // therefore reset at the end of the test, before that vector goes away.
    CreateSceneCommand::setSceneEditorHook([&](LumekAppEngine *, quint32 sceneId) { opened.push_back(sceneId); });
    MainRunner runner;
    application().installEventFilter(&runner);

    auto command = std::make_unique<CreateSceneCommand>(Scene::Static, at(40, 40), true, nullptr);
    CreateSceneCommand *created = command.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    const ObjectId id = ObjectId(created->sceneId());
    EXPECT_EQ(selectedScenes(), sceneSet({id})) << "the new scene alone";
    EXPECT_TRUE(opened.empty()) << "posted, not called";
    // Delivers the posted event to the runner, which calls the function and with it the hook.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, std::vector<quint32>{id});

    stack.undo();
    // Undo takes the scene out of the selection as well as out of the project; a bit left behind
    // would point at a scene that no longer exists.
    EXPECT_FALSE(selectedScenes().testBit(id));
    EXPECT_FALSE(scene(id));
    stack.redo();
    EXPECT_TRUE(scene(id));
    // Nothing at all is selected here, so the scene that was selected before the creation does not
    // come back through undo or redo either.
    EXPECT_FALSE(selectedScenes().any()) << "the redo replays without selecting";
    QCoreApplication::processEvents();
    // Events are processed once more before this check, so an editor call posted by the redo would
    // have been counted.
    EXPECT_EQ(opened.size(), 1u);

    application().removeEventFilter(&runner);
    CreateSceneCommand::setSceneEditorHook(nullptr);
}

TEST_F(SceneCommands, CreationChecksCapacityAndTheTemplate)
{
    // Dynamic and timeline scenes both need a free timeline. A static scene does not, and its
    // creation below still succeeds with the array full.
    fill<Timeline>(Timeline::ARRAY_ID);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateSceneCommand>(Scene::Dynamic, at(1, 1), false, nullptr)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateSceneCommand>(Scene::TimelineScene, at(1, 1), false, nullptr)));
    ASSERT_EQ(capture.warnings.size(), 2u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to create the timeline(s)."));
    EXPECT_TRUE(CommandTestSupport::push(stack, std::make_unique<CreateSceneCommand>(Scene::Static, at(1, 1), false, nullptr)));
    stack.clear();

    // Without the library's template the edit fails whole.
    committed([&] {
        auto cursor = Archive::objects<Timeline>(db);
        // The ids are collected first and the timelines removed afterwards, so the array does not
        // change while the cursor walks over it. Removing them makes room again, so the failure
        // that follows is due to the template and not to capacity.
        std::vector<ObjectId> ids;
        while (cursor.next())
            ids.push_back(cursor->objectId());
        for (const ObjectId id : ids)
            Archive::removeObject(Timeline::ARRAY_ID, Archive::getObject(Timeline::ARRAY_ID, id, db), db);
    });
    LumekUndoCommand::setPresetLibrarySource(nullptr);
    // Has to exist before the push, since it records the error raised while the command runs.
    CommandTestSupport::EditHookRecorder hooks;
    const OperationsTestSupport::ProjectDump before = projectDump();
    CommandTestSupport::push(stack, std::make_unique<CreateSceneCommand>(Scene::Dynamic, at(1, 1), false, nullptr));
    // The whole project is compared, so a scene or timeline left half created by the failed edit
    // would show up.
    EXPECT_EQ(projectDump(), before);
    EXPECT_EQ(hooks.otherErrors, std::vector<QString>{QStringLiteral("Create Scene command")});
}

TEST_F(SceneCommands, CopiesOwnTheirContent)
{
    const ObjectId still = staticScene(150);
    committed([&] { Archive::editObject<Scene>(still, db)->id.setName(QStringLiteral("Evening")); });
    auto copy = std::make_unique<CopySceneCommand>(still, at(50, 50), nullptr);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy Scene"));
    CopySceneCommand *copied = copy.get();
    exactTrip(std::move(copy));
    const ObjectId twin = ObjectId(copied->sceneId());
    EXPECT_EQ(scene(twin)->id.name(), QStringLiteral("Evening"));
    EXPECT_NE(scene(twin)->id.number(), scene(still)->id.number());
    EXPECT_EQ(scene(twin)->location.position, QPointF(50, 50));
    // A shared content id would make an edit of one scene change the other, which the fade time
    // step below tries out.
    EXPECT_NE(scene(twin)->contentId, scene(still)->contentId);
    EXPECT_EQ(staticSceneOf(twin)->look.fadeTime(), 150);
    // The copy goes to 300 hundredths while the source has to stay at 150.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({twin}), milliseconds(3000))));
    EXPECT_EQ(staticSceneOf(still)->look.fadeTime(), 150) << "the source keeps its own";

    // A dynamic scene with a pixel element: the copy gets its own frame array.
    const ObjectId moving = dynamicScene();
    committed([&] {
        auto timeline = Archive::editObject<Timeline>(scene(moving)->contentId, db);
        // The name and the time offset are given values here so that the later checks can see the
        // copy leave them behind.
        timeline->setUserId(UserObjectId(timeline->userId().number(), QStringLiteral("Source")));
        timeline->options().timeOffset = 40;
        TimelineEl pixels;
        pixels.setKind(200);
        pixels.targets = {FixOrGroupKey(22, quint16(spaces[0]))};
        TimelineChangeSet changes;
        // The frame array is made first, as an argument, because the element stores its id. The
        // element itself goes in under id 40, which the checks below use to look it up.
        VastelOperations::addTimelineElement(*timeline, pixels, 1000, 2000, 0, 0, 40,
                                             VastelOperations::addFrameArrayFor(pixels), changes);
    });
    const auto source = timelineOf(moving);
    copy = std::make_unique<CopySceneCommand>(moving, at(60, 60), nullptr);
    copied = copy.get();
    // Counted before the copy is made, so that the check afterwards can demand exactly one more
    // and catch an extra array left by undo and redo.
    const quint64 frameArrays = Archive::arrayObjectCount(FrameArray::ARRAY_ID, db);
    const RoundTrip trip = roundTrip(std::move(copy), {FrameArray::ARRAY_ID});
    CommandDatabase::expectExactRoundTrip(trip);
    const auto copyTimeline = timelineOf(ObjectId(copied->sceneId()));
    // Element ids are kept in the copy, which is why id 40 is valid in both timelines below.
    EXPECT_EQ(copyTimeline->elementIds(), source->elementIds());
    EXPECT_TRUE(copyTimeline->userId().name().isEmpty());
    EXPECT_NE(copyTimeline->userId().number(), source->userId().number());
    EXPECT_EQ(copyTimeline->options().timeOffset, 0) << "not among the copied settings";
    EXPECT_EQ(copyTimeline->options().optionFlags, source->options().optionFlags);
    EXPECT_EQ(copyTimeline->properties().getLength(), 5000);
    EXPECT_EQ(Archive::arrayObjectCount(FrameArray::ARRAY_ID, db), frameArrays + 1);
    const qint32 copiedFrames = copyTimeline->elementFrameArray(40);
    // A negative value would mean that the element has no frame array, and the cast to an object
    // id below needs a real one.
    ASSERT_GE(copiedFrames, 0);
    EXPECT_NE(copiedFrames, source->elementFrameArray(40));
    const auto frames = Archive::getObject<FrameArray>(ObjectId(copiedFrames), db);
    EXPECT_EQ(frames->pixelMatrixId(), matrix);
    // The frame array is a separate object with its own uuid, though it belongs to the same pixel
    // matrix as the source's.
    EXPECT_NE(frames->uuidAt(-1),
              Archive::getObject<FrameArray>(ObjectId(source->elementFrameArray(40)), db)->uuidAt(-1));
    EXPECT_TRUE(Archive::getObject<Cuelist>(copyTimeline->objectId(), db));

    // Off scenes and missing sources are refused without a word.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CopySceneCommand>(offScene(), at(1, 1), nullptr)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CopySceneCommand>(120, at(1, 1), nullptr)));
    EXPECT_TRUE(capture.warnings.empty());

    // No room for the copy's frame arrays.
    fill<FrameArray>(FrameArray::ARRAY_ID);
    // The source has a pixel element, so its copy needs a new frame array; a full array stops the
    // command before anything is created.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CopySceneCommand>(moving, at(1, 1), nullptr)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to create these frame arrays."));
}

TEST_F(SceneCommands, DeletionTakesContentEventsAndBindingReferences)
{
    const ObjectId still = staticScene();
    const ObjectId moving = dynamicScene();
    const ObjectId off = offScene();
    ObjectId event = none;
    // Two kinds of reference are set up: an event that targets the static scene and a binding that
    // compares against the dynamic one. Deletion treats them differently, as the checks below
    // show.
    committed([&] {
        auto *made = new Lumek::SchedulingEvent;
        made->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
        made->targetId = still;
        event = addObject(Lumek::SchedulingEvent::ARRAY_ID, made);
        auto *binding = new IntegrationBinding;
        auto equality = std::make_shared<SceneEqualityTransformDefinition>();
        equality->id = moving;
        binding->transform = equality;
        addObject(IntegrationBinding::ARRAY_ID, binding);
    });
    buildIndex();
    selection->select(Scene::ARRAY_ID, sceneSet({still, off}), SelectionManager::Replace);
    // The timeline's id and number are noted now, because after the deletion there is no scene
    // left to ask for them.
    const ObjectId timeline = scene(moving)->contentId;
    const quint32 timelineNumber = timelineOf(moving)->userId().number();

    auto command = std::make_unique<DeleteSceneCommand>(sceneSet({still, moving, off, 77}), nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Delete Scene"));
    // The set is filtered when the command is built, before any push: the Off scene drops out, and
    // so does 77, which names no scene.
    EXPECT_EQ(command->scenes(), sceneSet({still, moving})) << "every space keeps its Off scene";
    exactTrip(std::move(command));
    EXPECT_FALSE(scene(still));
    EXPECT_FALSE(scene(moving));
    EXPECT_TRUE(scene(off));
    EXPECT_FALSE(Archive::getObject<Timeline>(timeline, db));
    EXPECT_FALSE(Archive::getObject<Cuelist>(timeline, db));
    // An event without its target scene is removed altogether, while the binding below stays and
    // just loses its reference.
    EXPECT_FALSE(Archive::getObject<Lumek::SchedulingEvent>(event, db));
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Timeline::ARRAY_ID, timelineNumber, none, db));
    auto bindings = Archive::objects<IntegrationBinding>(db);
    ASSERT_TRUE(bindings.next());
    // The cast relies on the transform this test put into the binding; the project holds no other
    // binding to be found first.
    EXPECT_EQ(static_cast<const SceneEqualityTransformDefinition &>(*bindings->transform).id, 0xFFFFFFFFu);
    EXPECT_EQ(selectedScenes(), sceneSet({off})) << "deleted scenes left the selection";
    stack.undo();
    EXPECT_TRUE(scene(still));

    // When filtering leaves no scene to delete, the command is refused and adds no undo step.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteSceneCommand>(sceneSet({off}), nullptr)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteSceneCommand>(sceneSet({99}), nullptr)));
}

TEST_F(SceneCommands, PositionsStayInsideTheSpaceAndNudgesMerge)
{
    const ObjectId a = staticScene();
    const ObjectId b = staticScene();
    committed([&] { Archive::editObject<Scene>(b, db)->location.position = QPointF(50, 60); });

    auto command = std::make_unique<SetScenePositionCommand>(sceneSet({a, b}), 30.0, std::nullopt);
    EXPECT_EQ(command->text(), QStringLiteral("Set Scene Position"));
    exactTrip(std::move(command));
    // An axis passed as nullopt keeps its value for each scene separately: y stays 10 here and 60
    // for the other scene.
    EXPECT_EQ(scene(a)->location.position, QPointF(30, 10));
    EXPECT_EQ(scene(b)->location.position, QPointF(30, 60));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetScenePositionCommand>(sceneSet({a}), std::nullopt, 500.0)));
    EXPECT_EQ(scene(a)->location.position, QPointF(30, 100)) << "stopped on the outline";
    // The scene already stands at (30, 60), so the command would be an empty undo step and is
    // refused.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetScenePositionCommand>(sceneSet({b}), 30.0, 60.0)))
        << "nothing to move";
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetScenePositionCommand>(sceneSet({90}), 3.0, 3.0)));

    // A nudge and then an x of the same scenes: one step. Both are built
    // first, so the x keeps the y from before the nudge.
    stack.clear();
    committed([&] { Archive::editObject<Scene>(a, db)->location.position = QPointF(30, 50); });
    expectMergedRoundTrip(std::make_unique<OffsetScenePositionCommand>(sceneSet({a, b}), QPointF(5, 5)),
                          std::make_unique<SetScenePositionCommand>(sceneSet({a, b}), 70.0, std::nullopt));
    // The scene starts at (30, 60), and the nudge alone would take it to (35, 65). The second
    // command was built from the old y, so the merged step ends at (70, 60) and not at (70, 65).
    EXPECT_EQ(scene(b)->location.position, QPointF(70, 60));
    const int steps = stack.count();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<OffsetScenePositionCommand>(sceneSet({a}), QPointF(1, 0))));
    EXPECT_EQ(stack.count(), steps + 1) << "another set of scenes does not merge";
}

// Scenes dropped between whole units: a place typed or dragged to lands
// exactly, also one less than a unit away; a nudge stays whole; the
// outline still stops both.
TEST_F(SceneCommands, APlaceGivenIsReachedExactlyAndANudgeStaysWhole)
{
    const ObjectId a = staticScene();
    const ObjectId b = staticScene();
    // The cases run on the same two scenes, so each one needs them put back. The fractions differ
    // between the scenes to show whose fraction a result has kept.
    const auto drop = [&] {
        committed([&] {
            Archive::editObject<Scene>(a, db)->location.position = QPointF(10.25, 10.5);
            Archive::editObject<Scene>(b, db)->location.position = QPointF(60.75, 20.5);
        });
    };
    // Each command is made by a function, because position commands read the scenes' places when
    // they are built and that must happen after the drop. The nudge of 5.5 counts as 5: 10.25
    // becomes 15.25 and 60.75 becomes 65.75. At the outline a scene stops a whole number of units
    // from its start: towards 140, 10.25 goes 89 units to 99.25 and 60.75 goes 39 units to 99.75.
    const TwoPlacesCase cases[] = {
        {"typed", [&] { return std::make_unique<SetScenePositionCommand>(sceneSet({a, b}), 30.0, std::nullopt); },
         {30, 10.5}, {30, 20.5}},
        {"under a unit", [&] { return std::make_unique<SetScenePositionCommand>(sceneSet({a, b}), 10.0, 10.75); },
         {10, 10.75}, {10, 10.75}},
        {"dragged",
         [&] {
             // This form gives every scene in the map a destination of its own, with both axes
             // set. A scene that is not in the map stays put, as the last case checks with the
             // second scene.
             return std::make_unique<SetScenePositionCommand>(
                 std::map<quint32, SpaceLocation>{{a, at(40.625, 70.375)}, {b, at(60.5, 20.25)}});
         },
         {40.625, 70.375}, {60.5, 20.25}},
        {"nudged", [&] { return std::make_unique<OffsetScenePositionCommand>(sceneSet({a, b}), QPointF(5.5, 0)); },
         {15.25, 10.5}, {65.75, 20.5}},
        {"past the outline",
         [&] { return std::make_unique<SetScenePositionCommand>(sceneSet({a, b}), 140.0, std::nullopt); },
         {99.25, 10.5}, {99.75, 20.5}},
        {"dragged past it",
         [&] { return std::make_unique<SetScenePositionCommand>(std::map<quint32, SpaceLocation>{{a, at(10.25, -40)}}); },
         {10.25, 0.5}, {60.75, 20.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        drop();
        const auto trip = exactTrip(c.make());
        ASSERT_TRUE(trip.pushed);
        EXPECT_EQ(scene(a)->location.position, c.first);
        EXPECT_EQ(scene(b)->location.position, c.second);
        // Moves of the same scenes can merge, so the step is dropped before the next case pushes
        // its own.
        stack.clear();
    }
}

TEST_F(SceneCommands, FadeTimesChangeStaticAndDynamicScenesOnly)
{
    const ObjectId still = staticScene(100);
    // The entries start with code 2, which fits 100 hundredths. They have to follow the look's
    // fade to code 4 when it becomes 200.
    addDaliEntries(still, daliFadeTimeCode(100));
    // A second scene on the same static content, so the command meets that content twice in one
    // run and undo still has to restore it exactly.
    const ObjectId sharing = made([&](VastelOperations::PendingRebuild &) {
        auto twin = LumekOperations::createScene(Scene::Static, at(5, 5));
        twin->contentId = scene(still)->contentId;
        return twin->objectId();
    });
    const ObjectId moving = dynamicScene(100);
    const ObjectId programme = timelineScene();
    const ObjectId off = offScene();
    const qint32 programmeLength = timelineOf(programme)->properties().getLength();

    auto command = std::make_unique<SetSceneFadeTimeCommand>(sceneSet({still, sharing, moving, programme, off}),
                                                             milliseconds(2005));
    EXPECT_EQ(command->text(), QStringLiteral("Set Scene Fade Time"));
    exactTrip(std::move(command));
    EXPECT_EQ(staticSceneOf(still)->look.fadeTime(), 200);
    EXPECT_EQ(daliCodes(still), (std::vector<quint8>{daliFadeTimeCode(200), daliFadeTimeCode(200)}));
    // The Off scene cannot be deleted or copied, but its static look does take a new fade time.
    EXPECT_EQ(staticSceneOf(off)->look.fadeTime(), 200);
    EXPECT_EQ(firstFade(moving), 2005);
    EXPECT_EQ(timelineOf(programme)->properties().getLength(), programmeLength);

    // The same value again is no step.
    const int steps = stack.count();
    // The comparison uses the stored unit: 2005 ms are 200 hundredths, which the static look
    // already has, and the dynamic element already holds 2005.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({still, moving}), milliseconds(2005))));
    // A timeline scene has no fade time of its own to set, so a selection of nothing else is
    // refused.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({programme}), milliseconds(10))));
    EXPECT_EQ(stack.count(), steps);

    // Successive edits of one selection merge; undo goes back before both.
    expectMergedRoundTrip(std::make_unique<SetSceneFadeTimeCommand>(sceneSet({still, moving}), milliseconds(4000)),
                          std::make_unique<SetSceneFadeTimeCommand>(sceneSet({still, moving}), milliseconds(7000)));
    EXPECT_EQ(firstFade(moving), 7000);

    // A release time counts as a change; a fade past a day ends at the day.
    committed([&] {
        auto timeline = Archive::editObject<Timeline>(scene(moving)->contentId, db);
        timeline->setLength(8000);
        qint32 release = 300;
        TimelineChangeSet changes;
        timeline->setElementReleaseTime(quint32(timeline->elementIds().find_first()), release, changes);
    });
    // The fade is already 7000, so this push succeeds just because the element's release time of
    // 300 still has to change.
    EXPECT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({moving}), milliseconds(7000))));
    // 90000000 ms are 25 hours, one hour more than the limit.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({moving}), milliseconds(90000000))));
    EXPECT_EQ(firstFade(moving), Timeline::MAX_LENGTH);
}

TEST_F(SceneCommands, ADynamicSceneWithoutElementsHasNoFadeTime)
{
    const ObjectId moving = dynamicScene();
    committed([&] {
        auto timeline = Archive::editObject<Timeline>(scene(moving)->contentId, db);
        TimelineChangeSet changes;
        // Takes away the one element the scene has, and with it the place where a dynamic scene's
        // fade is kept.
        VastelOperations::removeTimelineElement(*timeline, quint32(timeline->elementIds().find_first()), changes);
    });
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({moving}), milliseconds(500))));
    const ObjectId still = staticScene(100);
    // In a mixed selection the empty dynamic scene is passed over and does not block the static
    // one, which gets 500 ms as 50 hundredths.
    exactTrip(std::make_unique<SetSceneFadeTimeCommand>(sceneSet({moving, still}), milliseconds(500)));
    EXPECT_EQ(staticSceneOf(still)->look.fadeTime(), 50);
}

TEST_F(SceneCommands, TagsToggleBackAndForth)
{
    const ObjectId a = staticScene();
    const ObjectId b = staticScene();
    committed([&] {
        Archive::editObject<Scene>(b, db)->setTag(3, true);
        // A tag is recorded twice, in the scene and in the usage tracker. The setup writes both,
        // because the toggle has to find them in agreement and leave them so.
        UsageTracker::addSceneToTags(sceneSet({3}), b, db);
    });
    auto command = std::make_unique<ToggleSceneTagCommand>(sceneSet({a, b}), 3);
    EXPECT_EQ(command->text(), QStringLiteral("Toggle scene tag"));
    exactTrip(std::move(command));
    // The toggle works scene by scene: the one without the tag gains it and the one with it loses
    // it, instead of both ending up alike.
    EXPECT_TRUE(scene(a)->hasTag(3));
    EXPECT_FALSE(scene(b)->hasTag(3));
    EXPECT_EQ(UsageTracker::scenesWithTag(3, db).testBit(a), true);
    EXPECT_EQ(UsageTracker::scenesWithTag(3, db).testBit(b), false);

    const OperationsTestSupport::ProjectDump before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<ToggleSceneTagCommand>(sceneSet({a, b}), 3)));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<ToggleSceneTagCommand>(sceneSet({a, b}), 3)));
    // Two toggles cancel out, so the whole project, and not just the tags, must match the dump
    // taken before them.
    CommandDatabase::expectSameProject(projectDump(), before);

    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<ToggleSceneTagCommand>(sceneSet({a}), 230)));
    EXPECT_TRUE(scene(a)->hasTag(230)) << "the tag set grows";
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ToggleSceneTagCommand>(sceneSet({a}), -1)));
    // The set has room for 150 ids but none is marked, so there is nothing to toggle.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ToggleSceneTagCommand>(bitvector(150), 3)));
}
