#include "operations_project_support.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/group.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

using namespace OperationsTestSupport;

TEST(CapacityWarningText, EveryArrayReadsItsOwnLabels)
{
    const struct
    {
        Archive::ArrayId array;
        const char *phrase;
        const char *label;
    } rows[] = {
        {2, "the fixture(s)", "fixture(s)"},
        {3, "the fixture element(s)", "fixture element(s)"},
        {4, "the fixture instance(s)", "fixture instance(s)"},
        {6, "the scene(s)", "scene(s)"},
        {8, "the function(s)", "function(s)"},
        {10, "the custom preset(s)", "custom preset(s)"},
        {11, "the font(s)", "font(s)"},
        {12, "the interface(s)", "interface(s)"},
        {13, "the scene(s)", "scene(s)"},
        {14, "the timeline(s)", "timeline(s)"},
        {16, "the trigger(s)", "trigger(s)"},
        {20, "the remote devices(s)", "remote device(s)"},
        {21, "the power supplies.", "power supply(s)"},
        {22, "the interface(s)", "interface(s)"},
        {23, "the layout(s)", "layout(s)"},
        {24, "the page(s)", "page(s)"},
        {26, "the control(s)", "control(s)"},
        {27, "the theme(s)", "theme(s)"},
        {28, "the folder(s)", "folder(s)"},
        {30, "the universes(s)", "universe(s)"},
        {34, "the fixture personalities.", "fixture personality(s)"},
        {36, "the composition(s)", "composition(s)"},
        {40, "the IO module(s)", "IO module(s)"},
        {41, "the instance(s)", "instance(s)"},
        {45, "the space(s)", "space(s)"},
        {46, "the tag set(s)", "tag set(s)"},
        {47, "the tag(s)", "tag(s)"},
        {48, "the scene(s)", "scene(s)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.array);
        const CapacityWarningText some = capacityWarningText(row.array, 5, 10);
        EXPECT_EQ(some.text, QStringLiteral("There is insufficient capacity to create %1.").arg(row.phrase));
        EXPECT_EQ(some.informativeText,
                  QStringLiteral("You can only create 5 more %1 in this project.").arg(row.label));
        EXPECT_EQ(capacityWarningText(row.array, 0, 1).informativeText,
                  QStringLiteral("You cannot create any more %1 in this project.").arg(row.label));
        EXPECT_TRUE(some.title.isEmpty());
    }
}

namespace {

class CapacityChecks : public ProjectOperationsDatabase
{
protected:
    // Fills the array until the given room is left.
    void leaveRoom(Archive::ArrayId array, quint64 room, const std::function<Archive::ObjectBase *()> &make)
    {
        // The count is the committed one: worked out before the edit.
        const quint64 adds = remainingCapacity(array) - room;
        committed([&] {
            for (quint64 i = 0; i < adds; ++i)
                addObject(array, make());
        });
    }
};

} // namespace

TEST_F(CapacityChecks, ACountEqualToTheRoomPassesAndOneMoreIsRefusedWithItsTexts)
{
    leaveRoom(Space::ARRAY_ID, 2, [] { return new Space; });
    leaveRoom(FrameArray::ARRAY_ID, 3, [] { return new FrameArray; });
    leaveRoom(Group::ARRAY_ID, 1, [] { return new Group; });
    const ProjectDump before = projectDump();

    EXPECT_TRUE(hasCapacity(Space::ARRAY_ID, 2));
    EXPECT_FALSE(hasCapacity(Space::ARRAY_ID, 3));
    EXPECT_TRUE(confirmSpaceCapacity(2));
    EXPECT_TRUE(confirmFrameArrayCapacity(3));
    EXPECT_TRUE(confirmGroupCapacity(1, true));
    EXPECT_TRUE(capture.warnings.empty()) << "hasCapacity and the accepted checks tell nobody";

    EXPECT_FALSE(confirmSpaceCapacity(3));
    EXPECT_FALSE(confirmFrameArrayCapacity(4));
    EXPECT_FALSE(confirmGroupCapacity(2, false));
    EXPECT_FALSE(confirmGroupCapacity(2, true));
    ASSERT_EQ(capture.warnings.size(), 4u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create the space(s).");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 2 more space(s) in this project.");
    EXPECT_EQ(capture.warnings[1].text, "There is insufficient capacity to create these frame arrays.");
    EXPECT_EQ(capture.warnings[1].informativeText, "You can only create 3 more frame array(s) in this project.");
    EXPECT_EQ(capture.warnings[2].text, "There is insufficient capacity to create these groups.");
    EXPECT_EQ(capture.warnings[2].informativeText, "You can only create 1 more group(s) in this project.");
    EXPECT_EQ(capture.warnings[3].text, "There is insufficient capacity to create these groups.\n"
                                        "Adding these fixtures requires new default groups to be created.");
    EXPECT_EQ(projectDump(), before) << "a refusal changes nothing";

    // A full array: no room at all.
    leaveRoom(Space::ARRAY_ID, 0, [] { return new Space; });
    EXPECT_EQ(remainingCapacity(Space::ARRAY_ID), 0u);
    EXPECT_FALSE(confirmCapacity(Space::ARRAY_ID, 1));
    EXPECT_EQ(capture.warnings.back().informativeText, "You cannot create any more space(s) in this project.");
}

TEST(CapacityMessage, KindsOfTheTableAndOthers)
{
    EXPECT_EQ(capacityMessage(48, 3), "There is insufficient capacity to create the scene(s).");
    // Two stored texts that both end in a full stop.
    EXPECT_EQ(capacityMessage(21, 1), "There is insufficient capacity to create the power supplies..");
    EXPECT_EQ(capacityMessage(34, 2), "There is insufficient capacity to create the fixture personalities..");
    for (const Archive::ArrayId outside : {0u, 1u, 50u, 999u, 0xffffffffu}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(capacityMessage(outside, 1), "There is insufficient capacity to create the object(s).");
    }
}

TEST_F(CapacityChecks, StationsRemoteDevicesAndPowerSuppliesAtTheirLimits)
{
    leaveRoom(Station::ARRAY_ID, 0, [] { return new Station; });
    leaveRoom(RemoteDevice::ARRAY_ID, 1, [] { return new RemoteDevice; });
    leaveRoom(KinetPowerSupply::ARRAY_ID, 2, [] { return new KinetPowerSupply; });
    const ProjectDump before = projectDump();

    EXPECT_TRUE(confirmStationCapacity(0));
    EXPECT_TRUE(confirmRemoteDeviceCapacity(1));
    EXPECT_TRUE(confirmKinetPowerSupplyCapacity(2));
    EXPECT_TRUE(capture.warnings.empty());

    EXPECT_FALSE(confirmStationCapacity(1));
    EXPECT_FALSE(confirmRemoteDeviceCapacity(2));
    EXPECT_FALSE(confirmKinetPowerSupplyCapacity(3));
    ASSERT_EQ(capture.warnings.size(), 3u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create these stations.");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 0 more stations in this project.");
    EXPECT_TRUE(capture.warnings[0].title.isEmpty());
    EXPECT_EQ(capture.warnings[1].text, "There is insufficient capacity to create the remote devices(s).");
    EXPECT_EQ(capture.warnings[1].informativeText, "You can only create 1 more remote device(s) in this project.");
    EXPECT_EQ(capture.warnings[2].text, "There is insufficient capacity to create the power supplies..");
    EXPECT_EQ(projectDump(), before);
}
