/*
 * Checks that each playback action changes the engine as asked and logs a line that names who
 * asked for it. The fixture builds a small project, loads it into the process-wide engine and
 * empties the log, so that a test sees only what its own actions wrote. A test calls an action
 * with an ActionSource, compares the engine's state through PlaybackAPI where that matters, and
 * then takes the logged line. Taking a line expects exactly one and empties the log, so every
 * logging action must be followed by a take before the next one. Tests of ignored requests expect
 * the log to stay empty instead.
 */
#include "lx_engine/playback/playback_actions.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/space_engine.h"
#include "lx_engine/playback/text_slots.h"

#include "playback_project.h"
#include "triggers_test_support.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/space.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>
#include <variant>

namespace {

using PbactionsLog = TriggersTest::LogCapture;
namespace Pba = PlaybackActions;

// Marks a channel slot that the caller leaves alone, as opposed to a slot set to 0 or one to be
// cleared.
constexpr uint32_t PBACTIONS_NOT_GIVEN = Pba::CHANNEL_NOT_GIVEN;

// The process-wide engine, without an engine thread, on a real project:
// timeline 3 "50% Walk" (number 30, release group C), timeline 4 (number 40,
// group A), static scene 5 "Wärm", fixture 11 (number 1) in group 6 (number
// 60), empty group 8, space 2 and a crossfade path.
class PbactionsActions : public PlaybackTest::Project
{
protected:
    // The objects must be in the project before the engine's reload at the end, which is what
    // makes them playable. The ids given here are the ones the tests pass to the actions, while
    // the user numbers and names are what the log lines show.
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
        auto *walk = new Timeline;
        walk->setUserId(UserObjectId(30, QStringLiteral("50% Walk")));
        // The release group is a zero-based index: 2 is shown and matched as "C", and the 0 of the
        // other timeline as "A".
        walk->setGroup(2);
        add(Timeline::ARRAY_ID, walk, 3);
        auto *other = new Timeline;
        other->setUserId(UserObjectId(40, QStringLiteral("Other")));
        other->setGroup(0);
        add(Timeline::ARRAY_ID, other, 4);
        for (Archive::ObjectId id : {3, 4}) {
            auto *cuelist = new Cuelist;
            // Each cue list gets the same id as its timeline, 3 or 4. The second cue at 500 gives
            // the timeline a length, so that a position such as 0x4000 is a place inside it.
            cuelist->insertCue(0, 0);
            cuelist->insertCue(1, 500);
            add(Cuelist::ARRAY_ID, cuelist, id);
        }
        auto *scene = new StaticScene;
        // The name is spelled as UTF-8 bytes so that the expected log lines can be compared byte
        // for byte, whatever encoding the compiler assumes for the source.
        scene->id = UserObjectId(50, QString::fromUtf8("W\xc3\xa4rm"));
        add(StaticScene::ARRAY_ID, scene, 5);
        addFixture(1, 1, false, &fixtureId);
        addGroup(6, 60, {fixtureMember(fixtureId)});
        addGroup(8, 80, {});
        auto *space = new Space;
        space->id = UserObjectId(7, QStringLiteral("Hall"));
        add(Space::ARRAY_ID, space, 2);
        CurveTable table;
        table.fill(0);
        add(CrossfadePath::ARRAY_ID, new CrossfadePath(QStringLiteral("Smooth"), table));

        PlaybackEngine &engine = PlaybackEngine::instance();
        // The factories and the space engine are in place before the reload, so that the project
        // is loaded with them.
        engine.setFactories(standardPlaybackFactories({}));
        engine.setSpaceEngine(std::make_unique<SpaceEngine>());
        engine.reload(QString(), false);
        PlaybackAPI::resume();
        TextSlots::instance().define(QStringLiteral("Message"), QStringLiteral("old"));
        // Anything logged while loading is dropped here; otherwise the first takeLine of a test
        // would count more than one line.
        log.reset();
    }

    // The engine, the text slots and the multi-controller flag outlive the test, so each is put
    // back for the next one. Events still queued for the application are delivered before the
    // unload, while the project and its playbacks exist, and the base class takes the project down
    // last.
    void TearDown() override
    {
        TextSlots::instance().clear();
        Pba::setMultiControllerProject(false);
        PlaybackEngine &engine = PlaybackEngine::instance();
        QCoreApplication::sendPostedEvents(&PlaybackTest::application());
        engine.unload();
        engine.setFactories(PlaybackEngine::standardFactories());
        engine.setSpaceEngine(nullptr);
        PlaybackTest::Project::TearDown();
    }

    // The only line logged since the last call.
    PbactionsLog::Line takeLine()
    {
        // The lines are copied before the reset, which would otherwise empty what is about to be
        // checked.
        const std::vector<PbactionsLog::Line> lines = log.lines();
        log.reset();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? PbactionsLog::Line{0, -1, "<none>"} : lines.back();
    }
    std::string takeText() { return takeLine().text; }

    static ActionSource touch() { return ActionSource(ActionSource::Touch{}); }

    // Filled in by addFixture during SetUp. The override tests pass it as the target's object id,
    // next to the user number 1 that the log shows.
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    // Collects what is logged from SetUp's reset on. takeLine empties it, while tests that expect
    // silence read it directly.
    PbactionsLog log;
};

// Makes emplace throw, which leaves the source without an alternative.
struct PbactionsThrowingText
{
    // The exception comes while emplace converts its argument, when the variant has already given
    // up its old alternative.
    operator ActionSource::WebRequest() const { throw std::runtime_error("no text"); }
};

} // namespace

TEST_F(PbactionsActions, SourcePrefixes)
{
    const struct
    {
        ActionSource::Value value;
        const char *prefix;
    } cases[] = {
        {ActionSource::Script{}, "Script API: "},
        {ActionSource::WebRequest{QByteArrayLiteral("127.0.0.1 %s")}, "Web API (127.0.0.1 %s): "},
        {ActionSource::WebCommand{}, "ACTION Web Command: "},
        {ActionSource::RemoteSite{}, "ACTION Remote Site: "},
        {ActionSource::Touch{}, "Touch: "},
        {ActionSource::Ethernet{}, "Ethernet API: "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ActionSource(c.value).prefix(), c.prefix);

    // A requester's text is an argument, never a format.
    Pba::pauseAllTimelines(0, ActionSource(ActionSource::WebRequest{QByteArrayLiteral("%n%s")}));
    EXPECT_EQ(takeText(), "Web API (%n%s): Pause all running timelines");

    // A default source is a Script one, so the variant holds a value until the emplace fails.
    ActionSource broken;
    EXPECT_THROW(broken.value.emplace<1>(PbactionsThrowingText()), std::runtime_error);
    ASSERT_TRUE(broken.value.valueless_by_exception());
    EXPECT_THROW(broken.prefix(), std::bad_variant_access);
    // The prefix has to be worked out before the engine is touched: the action throws for the
    // broken source, and the timeline must be neither started nor logged.
    EXPECT_THROW(Pba::startTimeline(3, 0, broken), std::bad_variant_access);
    EXPECT_FALSE(PlaybackAPI::timelineActive(3)) << "nothing is called";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PbactionsActions, TimelineActionsActAndLog)
{
    Pba::startTimeline(3, 0, ActionSource());
    EXPECT_TRUE(PlaybackAPI::timelineActive(3));
    // A name with "%" is shown as it is, and names are UTF-8.
    EXPECT_EQ(takeText(), "Script API: Start timeline 50% Walk");

    // Rates and positions are fractions of 0x10000: 0x8000 / 0x10000 is 50%, and the 0x4000 below
    // is 25%.
    Pba::setTimelineRate(3, 0x8000, 0, ActionSource());
    PbactionsLog::Line line = takeLine();
    EXPECT_EQ(line.area, 6u);
    EXPECT_EQ(line.level, 4);
    EXPECT_EQ(line.text, "Script API: Set timeline 50% Walk rate to 50%");
    Pba::setTimelinePosition(3, 0x4000, 0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set timeline 50% Walk position to 25%");

    Pba::pauseTimeline(3, 0, touch());
    EXPECT_TRUE(PlaybackAPI::timelinePaused(3));
    EXPECT_EQ(takeText(), "Touch: Pause timeline 50% Walk");
    Pba::resumeTimeline(3, 0, touch());
    EXPECT_FALSE(PlaybackAPI::timelinePaused(3));
    EXPECT_EQ(takeText(), "Touch: Resume timeline 50% Walk");

    // DEFAULT_TIME is a marker and not a duration, so the line says "in default time" where other
    // values are shown as seconds.
    Pba::releaseTimeline(3, Pba::DEFAULT_TIME, 0, touch());
    line = takeLine();
    EXPECT_EQ(line.area, 4u);
    EXPECT_EQ(line.level, 2);
    EXPECT_EQ(line.text, "Touch: Release timeline 50% Walk in default time");
    EXPECT_FALSE(PlaybackAPI::timelineActive(3));

    // Times are hundredths of a second, so 150 reads 1.50s. The timeline was released just above,
    // so the toggle starts it, yet the line carries the time all the same.
    Pba::toggleTimeline(3, 150, 0, touch());
    EXPECT_TRUE(PlaybackAPI::timelineActive(3));
    EXPECT_EQ(takeText(), "Touch: Toggle timeline 50% Walk in 1.50s");

    // An id without a timeline is dropped by the engine but still logged.
    Pba::releaseTimeline(99, 25, 0, ActionSource());
    // The two spaces are expected: the name between them is empty.
    EXPECT_EQ(takeText(), "Script API: Release timeline  in 0.25s");

    Pba::resumeAllTimelines(0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Resume all paused timelines");
}

TEST_F(PbactionsActions, TimelineSourcesOutsideTheirRangesAreIgnored)
{
    // The values lie just outside what is accepted: 99 and 112 around the timecode sources, 199
    // and 204 around the audio ones, and 150 in neither. None may log a line or move the timeline
    // from bus 0.
    Pba::setTimelineTimecodeSource(3, 112, 0, ActionSource());
    Pba::setTimelineTimecodeSource(3, 99, 0, ActionSource());
    Pba::setTimelineAudioSource(3, 204, 0, 0, 0, ActionSource());
    Pba::setTimelineAudioSource(3, 199, 0, 0, 0, ActionSource());
    Pba::setTimelineSource(3, 150, ActionSource());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), 0);

    Pba::setTimelineSource(3, 5, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set timeline 50% Walk to realtime source");
    // The bus is kept as given, but the line counts from 1: 111 - 99 = 12. Audio source 200
    // likewise reads as 200 - 199 = 1.
    Pba::setTimelineTimecodeSource(3, 111, 40, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set timeline 50% Walk to timecode source 12");
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(3), 111);
    Pba::setTimelineAudioSource(3, 200, 1, 2, 3, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set timeline 50% Walk to audio source 1");
    Pba::setTimelineSource(3, 0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set timeline 50% Walk to default source");
}

TEST_F(PbactionsActions, SceneActions)
{
    Pba::toggleScene(5, Pba::DEFAULT_TIME, 0, ActionSource());
    EXPECT_TRUE(PlaybackAPI::sceneActive(5));
    EXPECT_EQ(takeText(), "Script API: Toggle scene W\xc3\xa4rm in default time");
    Pba::toggleScene(5, Pba::DEFAULT_TIME, 0, ActionSource());
    EXPECT_TRUE(PlaybackAPI::sceneReleased(5));
    // Takes the second toggle's line out of the log, so that the start below is again the only
    // one.
    takeLine();

    Pba::startScene(5, 0, ActionSource(ActionSource::Ethernet{}));
    EXPECT_TRUE(PlaybackAPI::sceneActive(5));
    EXPECT_EQ(takeText(), "Ethernet API: Start scene W\xc3\xa4rm");
    // The hundredths are padded to two digits: 2 reads 0.02s and not 0.2s.
    Pba::releaseScene(5, 2, 0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Release scene W\xc3\xa4rm in 0.02s");
}

TEST_F(PbactionsActions, ReleaseAllByGroupName)
{
    const struct
    {
        // An empty name means every group, a letter means that group alone, and a leading "!"
        // means all groups but that one. The two flags then choose whether timelines, scenes or
        // both are released. With "!C" and timelines only, timeline 4 of group A goes, timeline 3
        // of group C stays, and the scene stays because its flag is off.
        const char *group;
        bool timelines, scenes;
        int32_t fade;
        bool walkActive, otherActive, sceneActive;
        const char *line;
    } cases[] = {
        {"!C", true, false, 150, true, false, true, "Script API: Release all timelines not in group C in 1.50s"},
        {"C", true, true, Pba::DEFAULT_TIME, false, true, true, "Script API: Release all in group C in default time"},
        {"!A", false, true, 0, true, true, false, "Script API: Release all scenes not in group A in 0.00s"},
        {"", true, true, 0, false, false, false, "Script API: Release all in 0.00s"},
        {"", false, true, 0, true, true, false, "Script API: Release all scenes in 0.00s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Every case starts from all three playing, since the one before may have released some.
        // The starts go through PlaybackAPI, which leaves the log to the release under test.
        PlaybackAPI::startTimeline(3, 0);
        PlaybackAPI::startTimeline(4, 0);
        PlaybackAPI::startScenePlayback(5, 0);
        EXPECT_TRUE(Pba::releaseAll(0, c.fade, c.timelines, c.scenes, QString::fromLatin1(c.group), ActionSource()));
        EXPECT_EQ(PlaybackAPI::timelineActive(3), c.walkActive);
        EXPECT_EQ(PlaybackAPI::timelineActive(4), c.otherActive);
        EXPECT_EQ(PlaybackAPI::sceneActive(5), c.sceneActive);
        EXPECT_EQ(takeText(), c.line);
    }

    PlaybackAPI::startTimeline(3, 0);
    // A name must be exactly one accepted capital letter, with at most one "!" before it and no
    // spaces. Anything else returns false, logs the error with the requester's prefix and releases
    // nothing, even though both flags are set.
    for (const char *group : {"I", "AB", "!", "a", "!!C", " C"}) {
        SCOPED_TRACE(group);
        EXPECT_FALSE(Pba::releaseAll(0, 0, true, true, QString::fromLatin1(group), touch()));
        EXPECT_EQ(takeText(), "Touch: Invalid group name specified");
        EXPECT_TRUE(PlaybackAPI::timelineActive(3));
    }
}

TEST_F(PbactionsActions, IntensityMasterLines)
{
    const uint32_t key = GroupFaderKey::groupKey(6);
    // The fade comes before the delay: 200 is shown as 2.00s and 50 as a delay of 0.50s. A zero
    // for either leaves its part out of the line, unlike the releases, which write "in 0.00s".
    Pba::setIntensityMaster(key, 0, 0x8000, 200, 50, ActionSource());
    const PbactionsLog::Line line = takeLine();
    EXPECT_EQ(line.level, 4);
    // Asked from DisplayNames, so the test does not depend on how a group's name is put together.
    const std::string name = DisplayNames::groupName(6).toStdString();
    EXPECT_EQ(line.text, "Script API: Set group " + name + " to 50% in 2.00s after 0.50s delay");

    const struct
    {
        uint32_t key;
        int32_t level, fade, delay;
        const char *ending;
    } cases[] = {
        {key, 0x10000, 0, 0, " to 100%"},
        {key, 0, 0, 25, " to 0% after 0.25s delay"},
        {key, 0x10000, Pba::DEFAULT_TIME, 0, " to 100% in default time"},
        {key, 0x10000, Pba::DEFAULT_TIME, 100, " to 100% in default time after 1.00s delay"},
        {key, 0x10000, 300, 0, " to 100% in 3.00s"},
        {key, 0x7FFFFFFF, Pba::DEFAULT_TIME, 0x7FFFFFFE, " to 3276800% in default time after 21474836.46s delay"},
    };
    for (const auto &c : cases) {
        Pba::setIntensityMaster(c.key, 0, c.level, c.fade, c.delay, ActionSource());
        EXPECT_EQ(takeText(), "Script API: Set group " + name + c.ending);
    }
    Pba::setIntensityMaster(GroupFaderKey::spaceKey(2), 0, 0x10000, 0, 0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set space Hall to 100%");
    // A key that is neither a group's nor a space's is still logged, with a fixed text in place of
    // the name.
    Pba::setIntensityMaster(0x10009, 0, 0x10000, 0, 0, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Set unknown Invalid GroupFaderKey to 100%");
}

TEST_F(PbactionsActions, OverrideChannelListsAndValues)
{
    const uint32_t N = PBACTIONS_NOT_GIVEN;
    const struct
    {
        // The slots are intensity, red, green, blue and temperature. Those not given are missing
        // from both the letters and the values, so {128, clear} reads "IR" with "128, x". A 16-bit
        // value is shown as its 8-bit equivalent: 0x8000 gives 128 and 0xFFFF gives 255. With no
        // slot given, both places show "-" and the call still succeeds.
        uint32_t channels[5];
        int32_t fade;
        const char *line;
    } cases[] = {
        {{Pba::CHANNEL_16BIT | 0x8000, N, N, N, N}, Pba::DEFAULT_TIME,
         "Script API: Set Intensity override on fixture 1 to 128 in default time"},
        {{128, Pba::CHANNEL_CLEAR, N, N, N}, 100, "Script API: Set IR override on fixture 1 to 128, x in 1.00s"},
        {{255, 0, Pba::CHANNEL_16BIT | 0xFFFF, 7, N}, 0, "Script API: Set IRGB override on fixture 1 to 255, 0, 255, 7 in 0.00s"},
        {{N, N, N, N, 64}, 0, "Script API: Set Temperature override on fixture 1 to 64 in 0.00s"},
        {{N, N, N, N, N}, 0, "Script API: Set - override on fixture 1 to - in 0.00s"},
    };
    for (const auto &c : cases) {
        // The first argument is the object id that is acted on, and the third is only the user
        // number for the log. The result is 0 when there was something to override and 1 when no
        // fixture was found. The path's name is given in lower case although the project's is
        // "Smooth".
        EXPECT_EQ(Pba::setOverride(int32_t(fixtureId), Pba::FixtureTarget, 1, c.channels, c.fade, QStringLiteral("smooth"),
                              ActionSource()),
                  0);
        const PbactionsLog::Line line = takeLine();
        EXPECT_EQ(line.level, 4);
        EXPECT_EQ(line.text, c.line);
    }

    const uint32_t intensity[5] = {200, N, N, N, N};
    EXPECT_EQ(Pba::setOverride(6, Pba::GroupTarget, 60, intensity, 0, QString(), ActionSource()), 0);
    EXPECT_EQ(takeText(), "Script API: Set Intensity override on group 60 to 200 in 0.00s");
    // A space counts as a valid target without any fixtures in it. The user number 0 is left out
    // of the line.
    EXPECT_EQ(Pba::setOverride(2, Pba::SpaceTarget, 0, intensity, 0, QStringLiteral("none"), touch()), 0);
    EXPECT_TRUE(PlaybackAPI::spaceState(2).overridden);
    EXPECT_EQ(takeText(), "Touch: Set Intensity override on space to 200 in 0.00s");

    // No fixtures to override.
    for (int32_t group : {8, 99}) {
        // Group 8 exists but is empty, and 99 does not exist; both end the same way. The line says
        // 80 for both, because it shows the number passed in and does not look it up.
        EXPECT_EQ(Pba::setOverride(group, Pba::GroupTarget, 80, intensity, 0, QString(), ActionSource()), 1);
        const PbactionsLog::Line line = takeLine();
        EXPECT_EQ(line.level, 4);
        EXPECT_EQ(line.text, "Script API: No fixtures locally patched while setting override for group 80");
    }
    EXPECT_EQ(Pba::setOverride(999, Pba::FixtureTarget, 0, intensity, 0, QString(), ActionSource()), 1);
    EXPECT_EQ(takeText(), "Script API: No fixtures locally patched while setting override for fixture");
}

TEST_F(PbactionsActions, ClearOverrides)
{
    // The id -1 stands for everything, whatever the target kind, and gives the same line as
    // clearAllOverrides.
    Pba::clearOverride(-1, Pba::FixtureTarget, 0, Pba::DEFAULT_TIME, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Clear all overrides in default time");
    Pba::clearAllOverrides(50, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Clear all overrides in 0.50s");

    // No override was set in this test, yet the line is logged: it depends on the target having
    // fixtures, not on whether they are overridden.
    Pba::clearOverride(int32_t(fixtureId), Pba::FixtureTarget, 1, 50, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Clear fixture 1 override in time 0.50s");
    Pba::clearOverride(6, Pba::GroupTarget, 60, Pba::DEFAULT_TIME, ActionSource());
    EXPECT_EQ(takeText(), "Script API: Clear group 60 override in default time");

    // Nothing to clear, or a kind that cannot be cleared: no line.
    Pba::clearOverride(8, Pba::GroupTarget, 80, 0, ActionSource());
    Pba::clearOverride(999, Pba::FixtureTarget, 3, 0, ActionSource());
    Pba::clearOverride(2, Pba::SpaceTarget, 7, 0, ActionSource());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PbactionsActions, OutputEnabledNamesTheProtocol)
{
    Pba::setOutputEnabled(16, true, ActionSource(ActionSource::RemoteSite{}));
    EXPECT_EQ(takeText(), "ACTION Remote Site: Disable sACN");
    Pba::setOutputEnabled(4, false, ActionSource(ActionSource::WebCommand{}));
    EXPECT_EQ(takeText(), "ACTION Web Command: Enable Art-Net");
}

TEST_F(PbactionsActions, TextSlots)
{
    TextSlots::instance().define(QStringLiteral("time"), QStringLiteral("12:00"));
    for (const char *name : {"time", "date"}) {
        // "time" is defined above and "date" is not, but both are refused as read-only, so these
        // names are recognised before the slot is looked up.
        EXPECT_FALSE(Pba::setTextSlot(QString::fromLatin1(name), QStringLiteral("x"), false, ActionSource()));
        EXPECT_EQ(takeText(), "Script API: Unable to set read-only text slot");
    }
    EXPECT_EQ(Pba::textSlot(QStringLiteral("time")).text, QStringLiteral("12:00"));

    // The unknown name is echoed as plain text, so its "%s" has to come out unchanged.
    EXPECT_FALSE(Pba::setTextSlot(QStringLiteral("Nope %s"), QStringLiteral("x"), false, ActionSource()));
    EXPECT_EQ(takeText(), "Script API: Unable to set invalid text slot Nope %s");

    // This setting is process-wide; TearDown switches it off again.
    Pba::setMultiControllerProject(true);
    EXPECT_TRUE(Pba::setTextSlot(QStringLiteral("Message"), QString::fromUtf8("50% \xc3\xa9t\xc3\xa9"), true, touch()));
    const PbactionsLog::Line line = takeLine();
    EXPECT_EQ(line.level, 3);
    EXPECT_EQ(line.text, "Touch: Set text slot Message to '50% \xc3\xa9t\xc3\xa9'");

    const Pba::TextSlotResult found = Pba::textSlot(QStringLiteral("Message"));
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.text, QString::fromUtf8("50% \xc3\xa9t\xc3\xa9"));
    // A missing slot is told from an empty one by found and the error, since the text is empty in
    // both cases.
    const Pba::TextSlotResult missing = Pba::textSlot(QStringLiteral("Nope"));
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.text.isEmpty());
    EXPECT_EQ(missing.error, QStringLiteral("Invalid text slot"));
}

TEST_F(PbactionsActions, TargetNames)
{
    EXPECT_EQ(Pba::targetName(Pba::FixtureTarget, 12), "fixture 12");
    EXPECT_EQ(Pba::targetName(Pba::GroupTarget, 0), "group");
    EXPECT_EQ(Pba::targetName(Pba::SpaceTarget, 3), "space 3");
    // A kind outside the known ones is named like a space.
    EXPECT_EQ(Pba::targetName(9, 3), "space 3");
}
