// DALI commands that triggers send to a whole group or to every ballast of
// a line while the show runs live: the address kind, command, fade and
// values that reach the controller driving the line.
#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "old_dali_atrium.h"
#include "old_project_support.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

using namespace OldFiles;

namespace {

constexpr quint32 NoDaliVariable = 0xFFFF;

// One DALI action as the action editor stores it: the whole record, no
// captured variables, the values its flags name sent from the record.
struct DaliActionSetup
{
    qint32 kind; // 24 Set Level, 25 Recall Scene, 26 Command
    std::array<quint8, 10> record;
    quint32 flags = 8; // the level
};

class DaliGroupCommands : public OldDaliLineTest
{
protected:
    // A trigger on the start of static scene `scene` running the actions.
    void addSceneTrigger(quint32 scene, const std::vector<DaliActionSetup> &actions)
    {
        std::vector<TriggerActionSpec> specs;
        for (const DaliActionSetup &a : actions) {
            TriggerActionSpec spec;
            spec.setType(a.kind);
            std::copy(a.record.begin(), a.record.end(), spec.address.bytes.begin());
            for (int i = 0; i < 7; ++i)
                spec.params[size_t(i)] = NoDaliVariable;
            spec.params[7] = a.flags;
            spec.params[8] = NoDaliVariable;
            specs.push_back(spec);
        }
        OldDaliLineTest::addSceneTrigger(1, QStringLiteral("Evening lobby"), scene, specs);
    }
};

using ShellTest::DaliSent;
using ShellTest::DaliTarget;
using SentByTarget = std::map<DaliTarget, DaliSent>;
constexpr int ToBallast = 1, ToGroup = 2, ToAll = 3;

} // namespace

TEST_F(DaliGroupCommands, SceneTriggersReachTheLineByGroupByBroadcastAndByBallast)
{
    NETTEST_IN_NAMESPACE();
    // The atrium of an old file, its line driven by a controller of the
    // fake's kind; the line is interface 0. At 299 its groups are the fixed
    // ones of that version.
    for (const quint16 version : {299, 363}) {
        SCOPED_TRACE(version);
        const QString path = open(Atrium{version, 7});
        ASSERT_TRUE(app.project());
        // When "Evening" starts: the stairs group (0) to 150 over fade code 4,
        // the cafe group (5) to 90 with no fade, every ballast to 60 over code
        // 7, the stairs' DALI scene 3 recalled, and ballast 1 (short address 0)
        // told OFF (command 0) by a plain command.
        addSceneTrigger(0, {
                               {24, {0, 0x80, 0, 4, 150, 0, 0, 0, 0, 0}},
                               {24, {0, 0x85, 0, 255, 90, 0, 0, 0, 0, 0}},
                               {24, {0, 0xFF, 0, 7, 60, 0, 0, 0, 0, 0}},
                               {25, {0, 0x80, 1, 2, 3, 0, 0, 0, 0, 0}, 0},
                               {26, {0, 0x40, 3, 255, 0, 0, 0, 0, 0, 0}, 0},
                           });
        // The triggers are the project's once it is saved and opened again.
        saveAndReopen(app, path);
        ASSERT_FALSE(HasFatalFailure());
        NetTest::FakeNode fake;
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, Archive::databaseUuid(db()), db()));
        engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
        ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        NetTest::spin(300);

        const size_t from = fake.eventCount();
        PlaybackAPI::startScenePlayback(0, PlaybackAPI::currentTime());
        // The line's queue paces its commands: a level takes 30 ms on the bus.
        NetTest::waitUntil([&] { return ShellTest::daliSentByTarget(fake, from).size() >= 7; }, 5000);
        NetTest::spin(300);
        // The options byte is the fade code, 16 for none; the scene's own levels
        // still go to the stairs' ballasts.
        EXPECT_EQ(ShellTest::daliSentByTarget(fake, from), (SentByTarget{{{ToBallast, 0, 0}, {0, 0, 4, 200, 0}},
                                                                 {{ToBallast, 2, 0}, {2, 0, 4, 100, 0}},
                                                                 {{ToBallast, 0, 3}, {0, 3, 16, 0, 0}},
                                                                 {{ToGroup, 0, 0}, {0, 0, 4, 150, 0}},
                                                                 {{ToGroup, 5, 0}, {5, 0, 16, 90, 0}},
                                                                 {{ToGroup, 0, 1}, {0, 1, 2, 3, 0}},
                                                                 {{ToAll, 0, 0}, {0, 0, 7, 60, 0}}}));

        // Live output off: the trigger still runs, nothing reaches the line.
        engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        PlaybackAPI::releaseAll(PlaybackAPI::currentTime(), 0, true, true);
        NetTest::spin(300);
        const size_t quiet = fake.eventCount();
        PlaybackAPI::startScenePlayback(0, PlaybackAPI::currentTime());
        NetTest::spin(600);
        EXPECT_TRUE(ShellTest::daliSentByTarget(fake, quiet).empty());
        ShellTest::closeProjectUnsaved();
    }
}
