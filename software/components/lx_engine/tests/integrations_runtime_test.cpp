/*
 * Tests the runtime that carries values from sources to sinks along bindings. A source marks
 * itself changed; a step takes its value and its sentence, passes the value through the binding's
 * transform if there is one, and hands it to each bound sink, and the sentences of one delivery
 * end up in one log line. The tests start with plain values, go on to a bare runtime with
 * hand-made endpoints, then to an engine over a project, and end with the engine on its own
 * thread. Removing a bound endpoint marks the bindings dirty, and the next change pass clears that
 * mark.
 */
#include "integrations_test_support.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_api.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

using ::testing::ElementsAre;
using IntegrationsTest::RecordingSink;
using TriggersTest::LogCapture;

namespace {

// Keeps only the lines of one area and level, so that tests can compare the whole list exactly
// while other parts of the engine log as they like.
std::vector<std::string> integrationLines(LogCapture &log)
{
    std::vector<std::string> out;
    for (const auto &line : log.lines())
        if (line.area == 4 && line.level == 2)
            out.push_back(line.text);
    return out;
}

TEST(IntegrationsValue, SentencesEndWithOneFullStopAndLogAsOneLine)
{
    QStringList d;
    // An empty sentence adds no entry, and "Two." below keeps its single full stop, so two entries
    // come out of three calls.
    Integration::appendSentence(d, QString());
    Integration::appendSentence(d, QStringLiteral("One"));
    Integration::appendSentence(d, QStringLiteral("Two."));
    EXPECT_EQ(d, QStringList({"One.", "Two."}));
    LogCapture log;
    Integration::logDescription(d);
    // Logging empties the list, so the same list can collect the next line without being cleared.
    EXPECT_TRUE(d.isEmpty());
    // An empty description writes nothing; a % in a name stays as it is.
    Integration::logDescription(d);
    Integration::appendSentence(d, QStringLiteral("100% done"));
    Integration::logDescription(d);
    EXPECT_THAT(integrationLines(log), ElementsAre("One. Two.", "100% done."));
}

TEST(IntegrationsValue, EachKindReadsOnlyAsItself)
{
    EXPECT_TRUE(IntegrationValue().isNone());
    EXPECT_EQ(IntegrationValue::objectId(7).toObjectId(), 7u);
    // Reading a value as another kind gives a fixed fallback, not a conversion: the number 7 gives
    // the id 0xFFFFFFFF, the level 0.5 gives the number 0, and the number 1 is not "on".
    EXPECT_EQ(IntegrationValue::number(7).toObjectId(), 0xFFFFFFFFu);
    EXPECT_EQ(IntegrationValue::level(0.5).toNumber(), 0);
    EXPECT_FALSE(IntegrationValue::number(1).toOnOff());
    // Equality compares the kind as well, so two values that both hold 1 still differ.
    EXPECT_NE(IntegrationValue::number(1), IntegrationValue::objectId(1));
}

// The runtime's sets and lists without the engine.
class IntegrationsRegistry : public ::testing::Test
{
protected:
    class Source : public IntegrationSource
    {
    public:
        using IntegrationSource::IntegrationSource;
        IntegrationValue take(QStringList &description) override
        {
            // Taking the value also clears the change mark, so later steps find nothing to deliver
            // until markChanged is called again.
            clearChanged();
            Integration::appendSentence(description, QStringLiteral("Source"));
            return IntegrationValue::onOff(true);
        }
    };

    // Source and sink keys differ in the property, so object 1 as a source and object 1 as a sink
    // are two separate endpoints.
    IntegrationPropertyKey keyOf(quint32 object) { return IntegrationsTest::key(IntegrationProperties::DigitalInput, 3, object); }
    IntegrationPropertyKey outOf(quint32 object) { return IntegrationsTest::key(IntegrationProperties::DigitalOutput, 3, object); }

    // No transform is set, so these bindings join a source and a sink directly.
    IntegrationBinding binding(Archive::ObjectId id, quint32 from, quint32 to)
    {
        IntegrationBinding b;
        b.setObjectId(id);
        b.source = keyOf(from);
        b.target = outOf(to);
        return b;
    }

    IntegrationRuntime runtime;
};

TEST_F(IntegrationsRegistry, EqualKeysRegisterOnceAndNullsAreIgnored)
{
    auto first = std::make_shared<Source>(keyOf(1));
    auto second = std::make_shared<Source>(keyOf(1));
    runtime.addSource(first);
    runtime.addSource(second);
    runtime.addSource(nullptr);
    runtime.addSink(nullptr);
    runtime.removeSource(nullptr);
    runtime.removeSink(nullptr);
    EXPECT_EQ(runtime.sourceCount(), 1u);
    // The first of two sources with equal keys stays registered; the second is dropped, not
    // swapped in.
    EXPECT_EQ(runtime.findSource(keyOf(1)), first);
    EXPECT_EQ(runtime.findSource(keyOf(2)), nullptr);
}

TEST_F(IntegrationsRegistry, BindingsWireOnlyBetweenRegisteredEndpointsWithoutProblems)
{
    auto source = std::make_shared<Source>(keyOf(1));
    auto sink = std::make_shared<RecordingSink>(outOf(2));
    runtime.addSource(source);
    runtime.addSink(sink);

    IntegrationBinding invalid = binding(1, 1, 2);
    // A default key names no property, which makes the whole binding invalid although its source
    // exists.
    invalid.target = IntegrationPropertyKey();
    runtime.addBinding(invalid);
    runtime.addBinding(binding(2, 1, 9)); // no such sink
    runtime.addBinding(binding(3, 9, 2)); // no such source
    // None of the three may leave an entry behind, not even one without sinks.
    EXPECT_TRUE(runtime.bindings().empty());

    runtime.addBinding(binding(4, 1, 2));
    runtime.addBinding(binding(5, 1, 2));
    // Entries are grouped by source: two bindings between the same pair give one entry with two
    // sinks, and the sink is then served once for each binding.
    ASSERT_EQ(runtime.bindings().size(), 1u);
    EXPECT_EQ(runtime.bindings()[0].sinks.size(), 2u);

    // A change reaches both sinks, each with its
    // own copy of the source's sentence.
    LogCapture log;
    source->markChanged();
    runtime.step();
    // The second step must add nothing: one change gives one delivery per binding, two in all.
    runtime.step();
    EXPECT_FALSE(source->hasChanged());
    // What a sink leaves unlogged is logged for it: one line per delivery.
    EXPECT_THAT(integrationLines(log), ElementsAre("Source.", "Source."));
    ASSERT_EQ(sink->applied.size(), 2u);
    EXPECT_EQ(sink->descriptions[0], QStringList{"Source."});
    EXPECT_EQ(sink->descriptions[1], QStringList{"Source."});

    // Removing a binding takes its first bound sink only.
    ArchiveChanges<IntegrationBinding> changes(1);
    changes[0].id = 4;
    // A change with a before object and no now object is a removal. The before object tells the
    // runtime which source and target to look at.
    changes[0].before = Archive::ObjectPtr<IntegrationBinding>(new IntegrationBinding(binding(4, 1, 2)), 0, 0);
    runtime.onBindingsChanged(changes);
    ASSERT_EQ(runtime.bindings().size(), 1u);
    ASSERT_EQ(runtime.bindings()[0].sinks.size(), 1u);
    EXPECT_EQ(runtime.bindings()[0].sinks[0].bindingId, 5u);
    // The before object is still that of binding 4. Its keys equal those of binding 5, so it
    // serves for the second removal too, which takes the last sink and the entry with it.
    changes[0].id = 5;
    runtime.onBindingsChanged(changes);
    EXPECT_TRUE(runtime.bindings().empty());
    // Bindings removed one by one are already up to date, so no rebuild is asked for.
    EXPECT_FALSE(runtime.bindingsDirty());
}

TEST_F(IntegrationsRegistry, RemovingABoundEndpointMarksTheBindingsForARebuild)
{
    auto source = std::make_shared<Source>(keyOf(1));
    auto sink = std::make_shared<RecordingSink>(outOf(2));
    auto other = std::make_shared<RecordingSink>(outOf(3));
    runtime.addSource(source);
    runtime.addSink(sink);
    runtime.addSink(other);
    runtime.addBinding(binding(1, 1, 2));
    runtime.addBinding(binding(2, 1, 3));

    runtime.removeSink(sink);
    EXPECT_TRUE(runtime.bindingsDirty());
    // Only the wiring to the removed sink goes; the source keeps its other sink.
    ASSERT_EQ(runtime.bindings().size(), 1u);
    EXPECT_EQ(runtime.bindings()[0].sinks.size(), 1u);
    runtime.removeSink(other);
    // Without its last sink the source has no entry left, although the source itself is still
    // registered.
    EXPECT_TRUE(runtime.bindings().empty());
    EXPECT_EQ(runtime.sinkCount(), 0u);

    // clear keeps the mark for the next change pass.
    runtime.clear();
    EXPECT_TRUE(runtime.bindingsDirty());
    // An empty change list is enough to work off the mark.
    runtime.onBindingsChanged({});
    EXPECT_FALSE(runtime.bindingsDirty());
}

// ---------------------------------------------------------------------------
// The runtime inside the running engine, over a real project.

class IntegrationsEngine : public IntegrationsTest::Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
        addSpace(0, 1, QStringLiteral("Lobby"));
        addSpace(1, 2, QStringLiteral("Hall"));
        // Scene 1 belongs to space 0 and scene 2 to space 1. The scene tests depend on this,
        // because a space takes only its own scenes.
        addScene(1, 1, QStringLiteral("Welcome"), 0);
        addScene(2, 2, QStringLiteral("Party"), 1);
        // The tags belong to no set yet; tests that need a set build it from these ids.
        addTag(0, QStringLiteral("Normal"));
        addTag(1, QStringLiteral("Alarm"));
        addTag(2, QStringLiteral("Extra"));
    }

    // Moves the engine 6 clock units on. Tests call it twice where one frame makes the change and
    // the next one delivers it.
    void frame() { runTo(engine().clock() + 6); }

    // Exists before SetUp runs, so it also catches what opening the project logs; some tests reset
    // it before the part they check.
    LogCapture log;
};

TEST_F(IntegrationsEngine, ActiveSceneOfOneSpaceAsksAnotherSpaceWhichIgnoresAForeignScene)
{
    addBinding(sceneKey(0), sceneKey(1));
    open();
    ASSERT_EQ(integration->bindings().size(), 1u);
    PlaybackAPI::startScene(1, 0, engine().clock());
    frame();
    frame();
    // Only the source's half of the line appears: the sink of space 1 gets scene 1, which belongs
    // to space 0, and drops it without a sentence. Space 1 stays at -1, with no active scene.
    EXPECT_THAT(integrationLines(log), ElementsAre("Welcome activated in Lobby."));
    EXPECT_EQ(PlaybackAPI::spaceState(1).activeScene, -1);
}

TEST_F(IntegrationsEngine, ActiveSceneReachesTheSpaceItBelongsTo)
{
    open();
    // The direct form: a scene of space 1 offered to space 1's sink starts it.
    QStringList d;
    // Calling the sink directly skips source and binding, so the log holds the sink's sentence
    // alone.
    integration->findSink(sceneKey(1))->apply(IntegrationValue::objectId(2), d);
    frame();
    EXPECT_EQ(PlaybackAPI::spaceState(1).activeScene, 2);
    EXPECT_THAT(integrationLines(log), ElementsAre("Activating Party in Hall."));
}

TEST_F(IntegrationsEngine, IntensityMasterLevelsSetTheFaderAndClampAtFull)
{
    addBinding(masterKey(0), masterKey(1));
    open();
    const uint32_t hall = GroupFaderKey::spaceKey(1);

    // Full level is 0x10000, so 0x8000 is 50% and has to arrive in the other space as exactly the
    // same number.
    PlaybackAPI::setGroupFader(GroupFaderKey::spaceKey(0), engine().clock(), 0x8000, 0, 0);
    frame();
    frame();
    EXPECT_EQ(engine().groupFaderStates()[hall].level, 0x8000);
    EXPECT_THAT(integrationLines(log),
                ElementsAre("Lobby intensity master changed to 50.00%. Setting Hall intensity master to 50.00%."));

    log.reset();
    QStringList d;
    const auto sink = integration->findSink(masterKey(1));
    // Three offers give two log lines: 1.2 is cut to full level, an object id is refused with a
    // message, and "none" is passed over in silence.
    sink->apply(IntegrationValue::level(1.2), d);
    sink->apply(IntegrationValue::objectId(3), d);
    sink->apply(IntegrationValue::none(), d);
    frame();
    EXPECT_EQ(engine().groupFaderStates()[hall].level, 0x10000);
    EXPECT_THAT(integrationLines(log), ElementsAre("Setting Hall intensity master to 100.00%.",
                                                   "Unexpected value type for Intensity Master."));
    EXPECT_EQ(sink->currentValue(d), IntegrationValue::level(1.0));
    // Each apply logged and emptied the list, so the sentence from currentValue is the only one in
    // it.
    EXPECT_EQ(d, QStringList{"Hall intensity master is 100%."});
}

TEST_F(IntegrationsEngine, AnUnboundSourceKeepsItsChangeAndLogsNothing)
{
    open();
    PlaybackAPI::startScene(1, 0, engine().clock());
    frame();
    frame();
    const auto source = integration->findSource(sceneKey(0));
    ASSERT_TRUE(source);
    // With no binding nobody takes the value, so the mark stays set and the sentence is never
    // made.
    EXPECT_TRUE(source->hasChanged());
    EXPECT_TRUE(integrationLines(log).empty());
}

TEST_F(IntegrationsEngine, TagSetEndpointsActivateTagsOfTheirOwnSetOnly)
{
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    addTagSet<DayNightTagSet>(1, QStringLiteral("Light"), {2});
    open();
    const auto sink = integration->findSink(tagKey(0));
    ASSERT_TRUE(sink);
    QStringList d;
    sink->apply(IntegrationValue::objectId(2), d); // a tag of the other set
    sink->apply(IntegrationValue::objectId(0xFFFFFFFF), d);
    // Neither id belongs to this set, so both offers are dropped without a log line and tag 0, the
    // first of the set, stays active.
    EXPECT_EQ(tags->activeTagOf(0), 0);
    sink->apply(IntegrationValue::objectId(1), d);
    EXPECT_EQ(tags->activeTagOf(0), 1);
    sink->apply(IntegrationValue::level(0.5), d);
    // Four offers, two lines: a foreign id is ignored silently, while a value of the wrong kind is
    // reported.
    EXPECT_THAT(integrationLines(log), ElementsAre("Activating Alarm in Presence.", "Unexpected value type for Active Tag."));
    EXPECT_EQ(sink->currentValue(d), IntegrationValue::objectId(1));
    EXPECT_EQ(d, QStringList{"Currently active tag in Presence is Alarm."});
}

TEST_F(IntegrationsEngine, EmergencyStateTravelsBetweenTheNormalAndTheEmergencyTag)
{
    addTagSet<EmergencyTagSet>(0, QStringLiteral("Emergency"), {0, 1});
    // A second Emergency set: its endpoints are not registered.
    addTagSet<EmergencyTagSet>(1, QStringLiteral("Second"), {2});
    addTagSet<OccupancyTagSet>(2, QStringLiteral("Presence"), {2});
    addBinding(emergencyKey(), tagKey(2), std::make_shared<TagPairTransformDefinition>());
    open();
    const auto source = integration->findSource(emergencyKey());
    const auto sink = integration->findSink(emergencyKey());
    ASSERT_TRUE(source && sink);
    // The second tag of the set {0, 1} stands for the emergency and the first for the normal
    // state. The answer 1 also shows that the first set is the one in use, not the one holding tag
    // 2.
    EXPECT_EQ(static_cast<EmergencySource &>(*source).emergencyTag(), 1);

    QStringList d;
    sink->apply(IntegrationValue::onOff(true), d);
    EXPECT_EQ(tags->activeTagOf(0), 1);
    // The source notices the new tag at once, without a frame in between, so the test can take the
    // value by hand before any step does.
    EXPECT_TRUE(source->hasChanged());
    EXPECT_EQ(source->take(d), IntegrationValue::onOff(true));
    EXPECT_EQ(d, QStringList{"Entered emergency state."});
    // take leaves its sentence in the list for the caller. Without the clear, the sink's next line
    // would begin with it.
    d.clear();
    sink->apply(IntegrationValue::onOff(false), d);
    EXPECT_EQ(tags->activeTagOf(0), 0);
    EXPECT_EQ(source->take(d), IntegrationValue::onOff(false));
    EXPECT_EQ(d, QStringList{"Exited emergency state."});
    d.clear();
    // A number 1 does not count as "on": the sink wants an on/off value and changes no tag.
    sink->apply(IntegrationValue::number(1), d);
    EXPECT_THAT(integrationLines(log), ElementsAre("Entering emergency state.", "Exiting emergency state.",
                                                   "Unexpected value type for Emergency."));
}

TEST_F(IntegrationsEngine, AnEmergencySetOfThreeTagsYieldsNothingAndActivatesNothing)
{
    addTagSet<EmergencyTagSet>(0, QStringLiteral("Emergency"), {0, 1, 2});
    open();
    const auto source = integration->findSource(emergencyKey());
    const auto sink = integration->findSink(emergencyKey());
    ASSERT_TRUE(source && sink);
    QStringList d;
    // Sets the source to tag 1 directly. With three tags there is no normal and emergency pair to
    // translate it into, so take gives "none" and adds no sentence.
    static_cast<EmergencySource &>(*source).setValue(1);
    EXPECT_TRUE(source->take(d).isNone());
    EXPECT_TRUE(d.isEmpty());
    sink->apply(IntegrationValue::onOff(true), d);
    EXPECT_EQ(tags->activeTagOf(0), 0);
    // The sink logs its sentence even though the active tag stays 0.
    EXPECT_THAT(integrationLines(log), ElementsAre("Entering emergency state."));
}

TEST_F(IntegrationsEngine, DeletingATargetSpaceDropsTheBindingAndTheNextPassRebuildsFromTheProject)
{
    addSpace(2, 3, QStringLiteral("Garden"));
    // The last argument is the binding's id, 0 here and 1 below, which the final check uses to
    // tell which of the two survived.
    addBinding(sceneKey(0), sceneKey(2), nullptr, 0);
    addBinding(sceneKey(0), sceneKey(1), nullptr, 1);
    open();
    ASSERT_EQ(integration->bindings().size(), 1u);
    ASSERT_EQ(integration->bindings()[0].sinks.size(), 2u);

    // The space engine's change handler removes the space's endpoints at once.
    ArchiveChanges<Space> removed(1);
    removed[0].id = 2;
    // Read before the transaction, because the change needs the space as it was and the deletion
    // follows next.
    removed[0].before = Archive::getObject<Space>(2, 0);
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(Space::ARRAY_ID, Archive::getLatestObject(Space::ARRAY_ID, 2, db), db);
        edit.commit();
    }
    spaces->onSpacesChanged(removed);
    EXPECT_TRUE(integration->bindingsDirty());
    ASSERT_EQ(integration->bindings().size(), 1u);
    // Only the wiring to the deleted space is gone at this point; the one to space 1 lasts until
    // the rebuild.
    EXPECT_EQ(integration->bindings()[0].sinks.size(), 1u);

    // The same pass's binding step rebuilds: space 1 is wired again.
    integration->onBindingsChanged({});
    EXPECT_FALSE(integration->bindingsDirty());
    ASSERT_EQ(integration->bindings().size(), 1u);
    ASSERT_EQ(integration->bindings()[0].sinks.size(), 1u);
    // The rebuild reads both bindings from the project again, but binding 0 names a space without
    // a sink, so only binding 1 is wired.
    EXPECT_EQ(integration->bindings()[0].sinks[0].bindingId, 1u);
}

TEST_F(IntegrationsEngine, EachSpaceHasFourEndpointsWhileItExists)
{
    open();
    // Each space brings a source and a sink for its active scene, and the same for its intensity
    // master. Two spaces make 4 sources and 4 sinks, and no tag set adds to them here.
    EXPECT_EQ(integration->sourceCount(), 4u);
    EXPECT_EQ(integration->sinkCount(), 4u);
    // Registering the spaces again replaces their endpoints.
    spaces->reload();
    EXPECT_EQ(integration->sourceCount(), 4u);
    ASSERT_TRUE(integration->findSink(masterKey(1)));
    ArchiveChanges<Space> removed(1);
    removed[0].id = 1;
    removed[0].before = Archive::getObject<Space>(1, 0);
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(Space::ARRAY_ID, Archive::getLatestObject(Space::ARRAY_ID, 1, db), db);
        edit.commit();
    }
    spaces->onSpacesChanged(removed);
    // Space 0 keeps its two sources; the other two went with space 1.
    EXPECT_EQ(integration->sourceCount(), 2u);
    EXPECT_EQ(integration->findSink(masterKey(1)), nullptr);
    EXPECT_TRUE(integration->findSink(masterKey(0)));
    // Unloading takes away the endpoints of the remaining space as well, so nothing stays
    // registered.
    engine().unload();
    EXPECT_EQ(integration->sourceCount(), 0u);
    EXPECT_EQ(integration->sinkCount(), 0u);
}

TEST_F(IntegrationsEngine, ABindingToAMissingSpaceStaysUnwiredUntilItChangesOrARebuild)
{
    // Space 5 does not exist yet. The binding is stored in the project but finds no sink when the
    // engine opens.
    const Archive::ObjectId id = addBinding(sceneKey(0), sceneKey(5));
    open();
    EXPECT_TRUE(integration->bindings().empty());
    addSpace(5, 6, QStringLiteral("Attic"));
    spaces->reload();
    // The reload has registered the endpoints of space 5, but registering alone wires nothing;
    // that waits for a change pass.
    EXPECT_TRUE(integration->bindings().empty());

    ArchiveChanges<IntegrationBinding> changed(1);
    changed[0].id = id;
    // The pass names the binding as changed, with the same object as before and now, and wires it
    // to the sink that exists by then.
    changed[0].now = Archive::getObject<IntegrationBinding>(id, 0);
    changed[0].before = changed[0].now;
    integration->onBindingsChanged(changed);
    ASSERT_EQ(integration->bindings().size(), 1u);
    EXPECT_EQ(integration->bindings()[0].sinks.size(), 1u);
}

} // namespace

namespace {

// A tag activated by an engine command travels through a transform to a
// space's intensity master in the next frame, logged as one line.
TEST_F(IntegrationsEngine, ATagActivationDrivesAnIntensityMasterThroughALevelLookup)
{
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    auto levels = std::make_shared<TagFractionTransformDefinition>();
    // Only tag 1 gets a level. Tag 0 is left out on purpose, for the second half of the test.
    levels->levels[1] = 0.25;
    addBinding(tagKey(0), masterKey(0), levels);
    open();
    // One frame flushes what opening the project logs, and the reset then drops it.
    frame();
    log.reset();

    PlaybackCommand activate(PlaybackCommand::ActivateTag);
    activate.id = 1;
    activate.setTime(engine().clock());
    // Posting only queues the command; the tag changes in the frame that follows, and the binding
    // delivers it in the one after.
    engine().postCommand(activate, false);
    frame();
    EXPECT_EQ(tags->activeTagOf(0), 1);
    frame();
    // A quarter of the full level 0x10000 is 0x4000, shown in the log as 25.00%.
    EXPECT_EQ(engine().groupFaderStates()[GroupFaderKey::spaceKey(0)].level, 0x4000);
    EXPECT_THAT(integrationLines(log),
                ElementsAre("Alarm activated in Presence. Setting Lobby intensity master to 25.00%."));

    // Back to the default tag: the lookup has no level for it and says so.
    log.reset();
    QStringList d;
    integration->findSink(tagKey(0))->apply(IntegrationValue::objectId(0), d);
    frame();
    // Two lines: the sink logs its own at once, and the frame then logs the source's sentence
    // followed by the transform's. No sentence from the master's sink follows, since there is no
    // level to set.
    EXPECT_THAT(integrationLines(log), ElementsAre("Activating Normal in Presence.",
                                                   "Normal activated in Presence. Tag Normal has not been "
                                                   "assigned a level."));
}

} // namespace

namespace {

// The engine thread activates tags posted from this thread while this
// thread reads the active tags and takes the change events.
class IntegrationsThread : public IntegrationsTest::Project
{
};

TEST_F(IntegrationsThread, TagActivationsPostedWhileTheEngineRunsAreReadWhole)
{
    addSpace(0, 1, QStringLiteral("Lobby"));
    addTag(0, QStringLiteral("Vacant"));
    addTag(1, QStringLiteral("Occupied"));
    addTag(2, QStringLiteral("Day"));
    addTag(3, QStringLiteral("Night"));
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    addTagSet<DayNightTagSet>(1, QStringLiteral("Light"), {2, 3});
    // The scene carries tag 1, which is why the last check expects scene 1 in space 0 once that
    // tag is active.
    addScene(1, 1, QStringLiteral("Busy"), 0, Scene::Static, {1});
    // Deliveries run too; the other set's sink ignores tags of this set.
    addBinding(tagKey(0), tagKey(1));
    engine().setFactories(standardPlaybackFactories([](const DaliAddress &) {}));
    engine().reload(QString(), false);
    // The project and its integrations are loaded before start, so the engine thread begins with
    // all sets and bindings in place.
    engine().loadIntegrations();
    engine().resume();
    engine().start();
    PlaybackAPI::restart();

    for (uint32_t i = 0; i < 200; ++i) {
        // Four rounds go through every pair of tags: i = 0 to 3 asks for 0 and 2, 1 and 2, 0 and
        // 3, 1 and 3.
        PlaybackAPI::activateTag(i % 2, engine().clock());
        PlaybackAPI::activateTag(2 + (i / 2) % 2, engine().clock());
        std::vector<uint32_t> active;
        PlaybackAPI::activeTags(active);
        // One tag of each set at any time.
        ASSERT_EQ(active.size(), 2u) << i;
        EXPECT_LT(active[0], 2u);
        EXPECT_GE(active[1], 2u);
        // Hands over the change events queued for this thread, which has no event loop running
        // here.
        QCoreApplication::sendPostedEvents();
    }
    PlaybackAPI::activateTag(1, engine().clock());
    // Waits for the posted activations before the engine stops, so the state read below is the
    // final one.
    PlaybackAPI::sync();
    engine().stop();
    std::vector<uint32_t> active;
    PlaybackAPI::activeTags(active);
    EXPECT_EQ(active[0], 1u);
    // The bit set form holds the same tags over the whole tag range.
    const bitvector bits = PlaybackAPI::activeTags();
    // The size is the whole tag range of 200, not the number of active tags; count gives that.
    EXPECT_EQ(bits.size(), 200u);
    EXPECT_EQ(bits.count(), active.size());
    for (uint32_t tag : active)
        EXPECT_TRUE(bits.testBit(tag)) << tag;
    // Tag 0 shares its set with tag 1, so it has to be off while 1 is active.
    EXPECT_TRUE(!bits.testBit(0));
    EXPECT_EQ(tags->currentScene(0), 1);
}

} // namespace
