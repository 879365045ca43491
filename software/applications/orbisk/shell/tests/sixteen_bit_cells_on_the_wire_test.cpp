// Fixtures whose functions span two channels (coarse, then fine), played
// while Live Output is on: the levels on the wire, a group master that
// scales the intensity, and the master's fade back to full as the
// controller reads it frame by frame.

#include "live_output_edit_fixture.h"

#include "lx_gui/operations/default_groups.h"

#include "lx_objects/group.h"
#include "lx_objects/static_scene.h"


#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using LiveWire::NONE;
using LiveWire::numberedAddress;
using LiveWire::wireParameter;

constexpr quint32 Intensity = 0, Pan = 8;

class SixteenBitCellsOnTheWire : public LiveWire::LiveOutputEditFixture
{
protected:
    // A 16-bit intensity (HTP) on channels 1-2 and a 16-bit pan (LTP) on
    // 3-4.
    FixtureModelKey addWideModel()
    {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, 90, 0);
        model.spec.name = QStringLiteral("Wide");
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        model.spec.geometry.clear();
        model.spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.parameters.insert(Intensity, wireParameter(Parameter::Htp16, 0));
        element.parameters.insert(Pan, wireParameter(Parameter::Ltp16, 2));
        element.patchPoints.append(PatchPointData{0, 4});
        model.elements.append(element);
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    }

    static int wide(const QByteArray &bytes, int at)
    {
        return bytes.size() < at + 2 ? -1 : (uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]);
    }
};

} // namespace

// The fixture at the last four channels of an Art-Net universe (509-512):
// intensity 0xABCD and pan 0x1234 go out high byte first. The group's
// master at 0x4000 takes the intensity to (0xABCD x 0x4000 + 0x8000) >> 16
// = 0x2AF3 and leaves the pan; over its two-second fade back to full the
// intensity climbs through levels that the fine channel carries and ends at
// 0xABCD. The linear dimmer curve may put a level one step off.
TEST_F(SixteenBitCellsOnTheWire, LevelsAndAMasterFadeOnCoarseAndFine)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey model = addWideModel();
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x31)});
    ASSERT_EQ(universes.size(), 1u);
    const QByteArray at = numberedAddress(UniverseKey::ArtNet, 0x31);
    const auto [fixture, element] = patchNew(model, universes[0], 508);
    ASSERT_NE(element, NONE);
    Archive::ObjectId group = 0;
    {
        Archive::EditTransaction edit(db);
        group = VastelOperations::createGroup(0, 7);
        Archive::editObject<Group>(group, db)->insertMember(
            FixOrGroupKey(Group::FixtureMember, quint16(fixture)).value, -1);
        edit.commit();
    }

    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    Look look;
    look.appendElement(ShellTest::level(element, Intensity, 0xABCD));
    look.appendElement(ShellTest::level(element, Pan, 0x1234));
    auto *scene = new StaticScene;
    scene->look = look;
    sceneId = add(StaticScene::ARRAY_ID, scene);
    ASSERT_TRUE(ShellTest::pressPlay(engine));
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());

    const auto near = [](int value, int wanted) { return value >= 0 && std::abs(value - wanted) <= 1; };
    const auto shows = [&](int intensity, size_t from) {
        return NetTest::waitUntil(
            [&] {
                const QByteArray b = sent(from, at, 508, 4);
                return near(wide(b, 0), intensity) && wide(b, 2) == 0x1234;
            },
            10000);
    };
    EXPECT_TRUE(shows(0xABCD, fake.eventCount())) << sent(0, at, 508, 4).toHex().toStdString();

    const quint32 master = 1 | (quint32(group) << 16);
    PlaybackAPI::setGroupFader(master, PlaybackAPI::currentTime(), 0x4000, 0, 0);
    EXPECT_TRUE(shows(0x2AF3, fake.eventCount())) << "under the master: " << sent(0, at, 508, 4).toHex().toStdString();

    const size_t from = fake.eventCount();
    PlaybackAPI::setGroupFader(master, PlaybackAPI::currentTime(), 0x10000, 200, 0);
    EXPECT_TRUE(shows(0xABCD, from)) << "after the fade: " << sent(from, at, 508, 4).toHex().toStdString();
    NetTest::spin(300);
    std::vector<int> seen;
    for (const QByteArray &r : records(from)) {
        if (LiveWire::wireAddress(r) != at)
            continue;
        const QByteArray b = r.mid(LiveWire::SLOT_OFFSET + 508, 4);
        EXPECT_EQ(wide(b, 2), 0x1234) << "the pan moved during the fade";
        seen.push_back(wide(b, 0));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the fade went down on its way up";
    std::set<int> between, fine;
    for (int v : seen)
        if (v > 0x2AF4 && v < 0xABCC) {
            between.insert(v);
            fine.insert(v & 0xFF);
        }
    // At some 40 frames a second, two seconds give dozens of steps; each
    // step is far more than one coarse step, so a fade that moved only
    // the coarse channel would show fine bytes of one value.
    EXPECT_GE(between.size(), 10u);
    EXPECT_GE(fine.size(), 5u);
}
