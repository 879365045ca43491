// Projects of earlier versions that drive a DALI line: the line with the
// fixtures on its addresses, its groups, DALI fixtures and static scenes
// with DALI levels, as the old streams hold them, opened, played to the
// controller that owns the line, edited and saved again.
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
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include "hardware/controller_network/net_message.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_gui/models/universe_model.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "hardware/controller_actions/dali_controller.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace OldFiles;

namespace {

class OldDaliProjects : public OldDaliLineTest
{
protected:
    // What the open gives, and what a save in the current format and a
    // reopen keep.
    void expectUpgradedAtrium(const Atrium &atrium)
    {
        const auto universes = daliUniverses();
        ASSERT_EQ(universes.size(), 1u) << "one DALI universe for the one line";
        const Universe &line = *universes.front();
        EXPECT_EQ(line.key().number, 0u);
        EXPECT_EQ(line.controllerId(), 0u) << "owned by the controller that drives the line";
        EXPECT_EQ(line.displayNumber(db()), 1u);
        EXPECT_EQ(patchOf(line), (std::set<Patch>{{atrium.elements[0], 0, 0, 1}, {atrium.elements[1], 0, 2, 1}}));

        const auto interface = Archive::getObject<DaliInterface>(0, db());
        ASSERT_TRUE(interface);
        EXPECT_EQ(interface->userObjectId.name(), "Atrium line");
        ASSERT_EQ(interface->groups.size(), 2u);
        EXPECT_EQ(interface->groups.at(0), (DaliGroup{QStringLiteral("Stairs"), 0b101}));
        EXPECT_EQ(interface->groups.at(5), (DaliGroup{QStringLiteral("Cafe"), 0b100}));

        for (quint32 f = 0; f < 3; ++f) {
            const auto fixture = Archive::getObject<Fixture>(f, db());
            ASSERT_TRUE(fixture);
            EXPECT_EQ(fixture->daliColourKind(), 0) << "fixture " << f << " a DALI dimmer";
            EXPECT_EQ(fixture->fixOrGroupKey().value, FixOrGroupKey(7, quint16(f), 0).value);
            const DaliFixtureProperties &ballast = fixture->daliProperties();
            EXPECT_TRUE(std::equal(ballast.settings, ballast.settings + 7, atrium.settings[f].begin()))
                << "fixture " << f << " keeps its ballast settings";
        }

        // The scene's DALI levels, once kept by fixture, are now the look's
        // by element.
        const auto scene = Archive::getObject<StaticScene>(0, db());
        ASSERT_TRUE(scene);
        const auto &dali = scene->look.daliElements();
        std::map<quint32, std::pair<int, int>> levels; // element: level of channel 0, fade code
        for (const auto &entry : dali)
            levels[entry.first] = {entry.second.level(0), entry.second.option};
        EXPECT_EQ(levels, (std::map<quint32, std::pair<int, int>>{{atrium.elements[0], {200, 4}},
                                                                   {atrium.elements[1], {100, 4}}}));

        // The outputs list shows the line under its controller.
        EXPECT_EQ(shownUnder(engine()->universeModel(), UniverseKey::Dali, 0), 1);
    }
};

} // namespace

TEST_F(OldDaliProjects, TheLineTakesItsPatchGroupsAndSceneLevelsIntoTheCurrentModel)
{
    for (const quint16 version : {299, 363}) {
        SCOPED_TRACE(version);
        const Atrium atrium{version};
        const QString path = open(atrium);
        ASSERT_TRUE(app.project());
        expectUpgradedAtrium(atrium);
        if (HasFatalFailure())
            return;

        // Files before 300 had one fixed group for all DALI fixtures; they
        // now get one group per DALI type, listed in "All Fixtures", and the
        // old group is gone, also from "All Groups".
        std::vector<std::pair<QString, std::vector<quint64>>> typeGroups;
        for (auto it = Archive::objects<Group>(db()); it.next();) {
            if (it.current()->id.name().startsWith(QLatin1String("All DALI")))
                typeGroups.push_back({it.current()->id.name(), std::vector<quint64>(it.current()->members.begin(),
                                                                                   it.current()->members.end())});
        }
        const auto fixtures = Archive::getObject<Group>(1, db());
        const auto groups = Archive::getObject<Group>(0, db());
        ASSERT_TRUE(fixtures && groups);
        EXPECT_FALSE(Archive::getObject<Group>(3, db()));
        EXPECT_FALSE(groups->containsMember(3 | (quint64(3) << 16)));
        if (version < 300) {
            const std::vector<quint64> dimmers = {FixOrGroupKey(7, 0, 0).value, FixOrGroupKey(7, 1, 0).value,
                                                  FixOrGroupKey(7, 2, 0).value};
            ASSERT_EQ(typeGroups.size(), 1u);
            EXPECT_EQ(typeGroups[0].first, "All DALI dimmer");
            EXPECT_EQ(typeGroups[0].second, dimmers);
            int listed = 0;
            for (quint64 m : fixtures->members)
                listed += (m & 0xFF) == Group::GroupMember;
            EXPECT_EQ(listed, 1);
        } else {
            EXPECT_TRUE(typeGroups.empty());
        }

        // The patch page on the line shows the two ballasts at their old
        // short addresses.
        expectPatchPage(QStringLiteral("old_dali_patch_page_%1.png").arg(version));

        saveAndReopen(app, path);
        expectUpgradedAtrium(atrium);
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldDaliProjects, TheLineBelongsToWhatDrivesIt)
{
    struct Case
    {
        const char *what;
        quint8 kind;
        quint32 link;
        bool gateway;
        quint32 owner;
    };
    const Case cases[] = {
        {"a controller with a touch screen", 3, 0, false, 0},
        {"a controller of kind 7", 7, 0, false, 0},
        {"a gateway wins over a controller", 3, 0, true, 1},
        {"nothing", 3, 0xFFFFFFFF, false, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Atrium atrium{363, c.kind};
        atrium.controllerLink = c.link;
        atrium.gateway = c.gateway;
        open(atrium);
        ASSERT_TRUE(app.project());
        const auto universes = daliUniverses();
        ASSERT_EQ(universes.size(), 1u);
        EXPECT_EQ(universes.front()->controllerId(), c.owner);
        EXPECT_EQ(patchOf(*universes.front()),
                  (std::set<Patch>{{atrium.elements[0], 0, 0, 1}, {atrium.elements[1], 0, 2, 1}}))
            << "patched whoever drives it";
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldDaliProjects, TheUpgradedLinePlaysEditsUndoesAndSavesOnTheWire)
{
    NETTEST_IN_NAMESPACE();
    // The line driven by a controller of the fake's kind.
    const Atrium atrium{363, 7};
    const QString path = open(atrium);
    ASSERT_TRUE(app.project());
    const auto universes = daliUniverses();
    ASSERT_EQ(universes.size(), 1u);
    EXPECT_EQ(universes.front()->controllerId(), 0u) << "owned by the controller that drives the line";
    NetTest::FakeNode fake;
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, Archive::databaseUuid(db()), db()));

    // The scene played live: each stair ballast at its old address gets the
    // scene's level with the fade code of 2 s; nothing else is addressed.
    engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    const auto playAfresh = [&](std::initializer_list<int> addresses) {
        PlaybackAPI::releaseAll(PlaybackAPI::currentTime(), 0, true, true);
        NetTest::spin(300);
        const size_t from = fake.eventCount();
        PlaybackAPI::startScenePlayback(0, PlaybackAPI::currentTime());
        ShellTest::daliSentTo(fake, from, addresses);
        NetTest::spin(300);
        return ShellTest::daliSent(fake, from);
    };
    using ShellTest::DaliSent;
    using Sent = std::map<int, DaliSent>;
    EXPECT_EQ(playAfresh({0, 2}), (Sent{{0, {0, 0, 4, 200, 0}}, {2, {2, 0, 4, 100, 0}}}));

    // The second dimmer moved from 2 to 9, as the patch view moves it; its
    // undo and redo.
    const auto at = [&](quint32 fixture, quint32 address) {
        PatchRecordContainer records;
        records.patchFixture(fixture, 0, daliUniverses().front()->objectId(), address);
        return records;
    };
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(at(1, 9), at(1, 2), engine(), nullptr)));
    EXPECT_EQ(patchOf(*daliUniverses().front()),
              (std::set<Patch>{{atrium.elements[0], 0, 0, 1}, {atrium.elements[1], 0, 9, 1}}));
    EXPECT_EQ(playAfresh({0, 9}), (Sent{{0, {0, 0, 4, 200, 0}}, {9, {9, 0, 4, 100, 0}}}));
    undo();
    EXPECT_EQ(playAfresh({0, 2}), (Sent{{0, {0, 0, 4, 200, 0}}, {2, {2, 0, 4, 100, 0}}}));
    redo();
    EXPECT_EQ(playAfresh({0, 9}), (Sent{{0, {0, 0, 4, 200, 0}}, {9, {9, 0, 4, 100, 0}}}));

    // Saved in the current format and opened again: the moved patch and the
    // scene's levels go out as before.
    engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
    ShellTest::simulateProject(engine()->stateMachine(), false);
    saveAndReopen(app, path);
    ASSERT_TRUE(ShellTest::waitForLiveOutput(engine()->liveOutputManager()));
    engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    EXPECT_EQ(playAfresh({0, 9}), (Sent{{0, {0, 0, 4, 200, 0}}, {9, {9, 0, 4, 100, 0}}}));
}

TEST_F(OldDaliProjects, TheUpgradedLineUploadsItsGroupsAndBallastSettings)
{
    NETTEST_IN_NAMESPACE();
    const Atrium atrium{363, 7};
    open(atrium);
    ASSERT_TRUE(app.project());
    // Ballasts already addressed at 0 and 2, each in group 3 only, and one at
    // 5 that nothing is patched to.
    NetTest::FakeNode fake;
    const QJsonObject dali{
        {"ballasts", QJsonArray{ballastOnBus(0, 0x10), ballastOnBus(2, 0x20), ballastOnBus(5, 0x30)}}};
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, Archive::databaseUuid(db()), db(),
                                                 QJsonObject{{"dali", dali}}));

    // Each patched ballast joins the old groups it was listed in and leaves
    // every other; it takes its fixture's levels and fade settings.
    const QJsonArray bus = uploadConfiguration(fake);
    ASSERT_EQ(bus.size(), 3);
    EXPECT_EQ(bus[0].toObject().value("groups").toInt(), 0x1) << "Stairs";
    EXPECT_EQ(bus[1].toObject().value("groups").toInt(), 0x21) << "Stairs and Cafe";
    EXPECT_EQ(bus[2].toObject().value("groups").toInt(), 0x8) << "not patched, not touched";
    EXPECT_EQ(bus[0].toObject().value("settings").toObject(), busSettings(atrium.settings[0]));
    EXPECT_EQ(bus[1].toObject().value("settings").toObject(), busSettings(atrium.settings[1]));
}
