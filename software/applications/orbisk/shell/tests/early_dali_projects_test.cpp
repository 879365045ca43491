// DALI lines in projects of the first file formats, opened, played to the
// controller that drives them, configured on the bus, saved and opened
// again; and intensity masters on the per-type DALI groups that such files
// get when they open.
#include "live_controller_support.h"
#include "old_dali_atrium.h"
#include "old_project_support.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_actions/dali_controller.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/group.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace OldFiles;

namespace {

using ShellTest::DaliSent;
using SentTo = std::map<int, DaliSent>;

class EarlyDaliProjects : public OldDaliLineTest
{
protected:
    // The id of the group with that name, -1 when there is none.
    quint32 groupNamed(const QString &name) const
    {
        for (auto it = Archive::objects<Group>(db()); it.next();) {
            if (it.current()->id.name() == name)
                return quint32(it.current()->objectId());
        }
        return 0xFFFFFFFF;
    }

    // The fake's bus with ballasts at short addresses 0 and 2.
    static QJsonObject twoBallasts()
    {
        const QJsonArray ballasts{ballastOnBus(0, 0x10), ballastOnBus(2, 0x20)};
        return QJsonObject{{"dali", QJsonObject{{"ballasts", ballasts}}}};
    }
    // Connected to the fake and playing live.
    void goLive(NetTest::FakeNode &fake, const QJsonObject &settings = {})
    {
        ASSERT_TRUE(
            ShellTest::connectFakeController(engine(), fake, Archive::databaseUuid(db()), db(), settings));
        engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
        ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
    }

    // Static scene `scene` started from nothing; what reaches the line once
    // every listed address was addressed.
    SentTo playAfresh(NetTest::FakeNode &fake, quint32 scene, std::initializer_list<int> addresses)
    {
        PlaybackAPI::releaseAll(PlaybackAPI::currentTime(), 0, true, true);
        NetTest::spin(300);
        const size_t from = fake.eventCount();
        PlaybackAPI::startScenePlayback(scene, PlaybackAPI::currentTime());
        ShellTest::daliSentTo(fake, from, addresses);
        NetTest::spin(300);
        return ShellTest::daliSent(fake, from);
    }

    // What the open gives, and what a save and a reopen keep.
    void expectUpgradedAtrium(const Atrium &atrium, quint32 patchPoint)
    {
        const auto universes = daliUniverses();
        ASSERT_EQ(universes.size(), 1u);
        EXPECT_EQ(universes.front()->controllerId(), 0u);
        EXPECT_EQ(patchOf(*universes.front()), (std::set<Patch>{{atrium.elements[0], patchPoint, 0, 1},
                                                                {atrium.elements[1], patchPoint, 2, 1}}));
        const auto line = Archive::getObject<DaliInterface>(0, db());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->userObjectId.name(), "Atrium line");
        EXPECT_EQ(line->groups, (std::map<quint32, DaliGroup>{{0, {QStringLiteral("Stairs"), 0b101}},
                                                              {5, {QStringLiteral("Cafe"), 0b100}}}));
        std::vector<quint64> dimmers;
        for (quint32 f = 0; f < 3; ++f) {
            const auto fixture = Archive::getObject<Fixture>(f, db());
            ASSERT_TRUE(fixture);
            EXPECT_EQ(fixture->daliColourKind(), 0);
            const DaliFixtureProperties &ballast = fixture->daliProperties();
            EXPECT_TRUE(std::equal(ballast.settings, ballast.settings + 7, atrium.settings[f].begin()))
                << "fixture " << f << " keeps its ballast settings after the dropped prefix";
            dimmers.push_back(FixOrGroupKey(7, quint16(f), 0).value);
        }
        // Those formats knew one group of all DALI fixtures: now one per type.
        const quint32 type = groupNamed(QStringLiteral("All DALI dimmer"));
        const auto typeGroup = Archive::getObject<Group>(type, db());
        ASSERT_TRUE(typeGroup) << "a group for the DALI type";
        EXPECT_EQ(std::vector<quint64>(typeGroup->members.begin(), typeGroup->members.end()), dimmers);
        const auto all = Archive::getObject<Group>(1, db());
        ASSERT_TRUE(all);
        EXPECT_TRUE(all->containsMember(FixOrGroupKey(3, quint16(type), 0).value));

        const auto scene = Archive::getObject<StaticScene>(0, db());
        ASSERT_TRUE(scene);
        std::map<quint32, std::pair<int, int>> levels;
        for (const auto &entry : scene->look.daliElements())
            levels[entry.first] = {entry.second.level(0), entry.second.option};
        EXPECT_EQ(levels, (std::map<quint32, std::pair<int, int>>{{atrium.elements[0], {200, 4}},
                                                                  {atrium.elements[1], {100, 4}}}));
    }
};

} // namespace

TEST_F(EarlyDaliProjects, LinesOfTheFirstFormatsPlayConfigureSaveAndReopen)
{
    NETTEST_IN_NAMESPACE();
    // Before 166 the line listed bare fixtures, each patched whole (patch
    // point 1, "Fixture"); from 166 it lists each with its patch point.
    for (const quint16 version : {165, 200}) {
        SCOPED_TRACE(version);
        const Atrium atrium{version, 7};
        const quint32 point = version < 166 ? 1 : 0;
        const QString path = open(atrium);
        ASSERT_TRUE(app.project());
        expectUpgradedAtrium(atrium, point);
        if (HasFatalFailure())
            return;
        expectPatchPage(QStringLiteral("early_dali_patch_page_%1.png").arg(version));

        // Two ballasts already addressed at 0 and 2, in group 3 only.
        NetTest::FakeNode fake;
        goLive(fake, twoBallasts());
        if (HasFatalFailure())
            return;
        // Each stair ballast gets the scene's level with the 2 s fade code.
        EXPECT_EQ(playAfresh(fake, 0, {0, 2}), (SentTo{{0, {0, 0, 4, 200, 0}}, {2, {2, 0, 4, 100, 0}}}));

        // Upload Configuration: each ballast joins its line groups, leaves the
        // others, and takes its fixture's settings.
        const QJsonArray bus = uploadConfiguration(fake);
        ASSERT_EQ(bus.size(), 2);
        EXPECT_EQ(bus[0].toObject().value("groups").toInt(), 0x1) << "Stairs";
        EXPECT_EQ(bus[1].toObject().value("groups").toInt(), 0x21) << "Stairs and Cafe";
        EXPECT_EQ(bus[0].toObject().value("settings").toObject(), busSettings(atrium.settings[0]));
        EXPECT_EQ(bus[1].toObject().value("settings").toObject(), busSettings(atrium.settings[1]));

        // Saved in the current format and opened again.
        engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        ShellTest::simulateProject(engine()->stateMachine(), false);
        saveAndReopen(app, path);
        ASSERT_FALSE(HasFatalFailure());
        expectUpgradedAtrium(atrium, point);
        ASSERT_TRUE(ShellTest::waitForLiveOutput(engine()->liveOutputManager()));
        engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        EXPECT_EQ(playAfresh(fake, 0, {0, 2}), (SentTo{{0, {0, 0, 4, 200, 0}}, {2, {2, 0, 4, 100, 0}}}));
        engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(EarlyDaliProjects, AMasterOnTheTypeGroupScalesTheLevelsOnTheLine)
{
    NETTEST_IN_NAMESPACE();
    for (const quint16 version : {165, 299}) {
        SCOPED_TRACE(version);
        // The atrium with two more static scenes without levels, "Dim" and
        // "Full", whose start sets a master on the DALI type's group.
        const Atrium atrium{version, 7};
        OldProject old = atrium.project();
        old.files[QStringLiteral("static_scene.wrel")] = arrayFile(
            version,
            {{0, StaticScene::TYPE_CODE,
              daliStaticSceneBody(version, 1, QStringLiteral("Evening"), 200,
                                  {{0, {{0, 200}}, 4}, {1, {{0, 100}}, 4}})},
             {1, StaticScene::TYPE_CODE, daliStaticSceneBody(version, 2, QStringLiteral("Dim"), 0, {})},
             {2, StaticScene::TYPE_CODE, daliStaticSceneBody(version, 3, QStringLiteral("Full"), 0, {})}});
        const QString path = open(version, old);
        ASSERT_TRUE(app.project());
        const quint32 type = groupNamed(QStringLiteral("All DALI dimmer"));
        ASSERT_NE(type, 0xFFFFFFFF);
        // Master Intensity of the group by its id, no fade, no delay.
        const auto master = [&](quint32 percent) {
            TriggerActionSpec spec;
            spec.setType(13);
            const std::array<quint32, 9> params{3, type, 0xFFFF, percent, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
            std::copy(params.begin(), params.end(), spec.params.begin());
            return spec;
        };
        addSceneTrigger(1, QStringLiteral("Dim the dimmers"), 1, {master(50)});
        addSceneTrigger(2, QStringLiteral("Dimmers to full"), 2, {master(100)});
        saveAndReopen(app, path);
        ASSERT_FALSE(HasFatalFailure());

        NetTest::FakeNode fake;
        goLive(fake);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(playAfresh(fake, 0, {0, 2}), (SentTo{{0, {0, 0, 4, 200, 0}}, {2, {2, 0, 4, 100, 0}}}));
        // Past the scene's 2 s fade, so what the master changes goes out with
        // no fade left.
        NetTest::spin(2500);

        // At 50 % each ballast goes to half its scene level; the ballast that
        // is on no line address is not addressed.
        size_t from = fake.eventCount();
        PlaybackAPI::startScenePlayback(1, PlaybackAPI::currentTime());
        EXPECT_EQ(ShellTest::daliSentTo(fake, from, {0, 2}),
                  (SentTo{{0, {0, 0, 0, 100, 0}}, {2, {2, 0, 0, 50, 0}}}));
        NetTest::spin(600);
        EXPECT_EQ(ShellTest::daliSent(fake, from), (SentTo{{0, {0, 0, 0, 100, 0}}, {2, {2, 0, 0, 50, 0}}}));
        EXPECT_EQ(PlaybackAPI::groupFaderPercent(1 | type << 16), 50);

        // The second dimmer deleted while the master holds, then back: it
        // leaves the type group and returns to its place there, and the
        // master holds it again. The scene sends its levels afresh, over
        // its fade, to what it plays.
        const auto typeMembers = [&] {
            const auto group = Archive::getObject<Group>(type, db());
            return group ? std::vector<quint64>(group->members.begin(), group->members.end())
                         : std::vector<quint64>{};
        };
        const auto levelsOf = [](const SentTo &sent) {
            std::map<int, int> levels;
            for (const auto &s : sent)
                levels[s.first] = s.second.value0;
            return levels;
        };
        const std::vector<quint64> dimmers = typeMembers();
        bitvector deleted(2000);
        deleted.setBit(1, true);
        ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(deleted, engine())));
        EXPECT_EQ(typeMembers(), (std::vector<quint64>{dimmers[0], dimmers[2]}));
        NetTest::spin(600);
        from = fake.eventCount();
        undo();
        EXPECT_EQ(typeMembers(), dimmers);
        ShellTest::daliSentTo(fake, from, {2});
        NetTest::spin(600);
        auto levels = levelsOf(ShellTest::daliSent(fake, from));
        EXPECT_EQ(levels[2], 50) << "the restored dimmer at half its scene level";
        EXPECT_EQ(levels.count(0) ? levels[0] : 100, 100);
        from = fake.eventCount();
        redo();
        NetTest::spin(600);
        levels = levelsOf(ShellTest::daliSent(fake, from));
        EXPECT_EQ(levels.count(0) ? levels[0] : 100, 100) << "the first dimmer stays at half";
        from = fake.eventCount();
        undo();
        ShellTest::daliSentTo(fake, from, {2});
        NetTest::spin(600);
        EXPECT_EQ(levelsOf(ShellTest::daliSent(fake, from))[2], 50);
        NetTest::spin(2000);

        // Back at full the master goes, and the scene's levels return.
        from = fake.eventCount();
        PlaybackAPI::startScenePlayback(2, PlaybackAPI::currentTime());
        EXPECT_EQ(ShellTest::daliSentTo(fake, from, {0, 2}),
                  (SentTo{{0, {0, 0, 0, 200, 0}}, {2, {2, 0, 0, 100, 0}}}));
        NetTest::spin(600);
        EXPECT_EQ(ShellTest::daliSent(fake, from), (SentTo{{0, {0, 0, 0, 200, 0}}, {2, {2, 0, 0, 100, 0}}}));
        engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        ShellTest::closeProjectUnsaved();
    }
}

// The line's groups edited after the open (a member out, one in, a group
// renamed, one deleted, one new), and put back: each upload gives every
// patched ballast exactly the groups that list it then.
TEST_F(EarlyDaliProjects, UploadGivesEachBallastTheLineGroupsAsTheyAreNow)
{
    NETTEST_IN_NAMESPACE();
    const Atrium atrium{165, 7};
    open(atrium);
    ASSERT_TRUE(app.project());
    NetTest::FakeNode fake;
    goLive(fake, twoBallasts());
    ASSERT_FALSE(HasFatalFailure());
    const auto setGroups = [&](const std::map<quint32, DaliGroup> &groups) {
        Archive::EditTransaction edit(db());
        auto line = Archive::editObject<DaliInterface>(0, db());
        ASSERT_TRUE(line);
        line->groups = groups;
        edit.commit();
    };
    const auto groupsOnUpload = [&] {
        std::vector<int> groups;
        for (const QJsonValue &ballast : uploadConfiguration(fake))
            groups.push_back(ballast.toObject().value("groups").toInt());
        return groups;
    };
    const std::map<quint32, DaliGroup> loaded = Archive::getObject<DaliInterface>(0, db())->groups;
    setGroups({{0, {QStringLiteral("Stair lights"), 0b001}}, {9, {QStringLiteral("Bar"), 0b100}}});
    EXPECT_EQ(groupsOnUpload(), (std::vector<int>{0x1, 0x200}));
    setGroups(loaded);
    EXPECT_EQ(groupsOnUpload(), (std::vector<int>{0x1, 0x21}));
}
