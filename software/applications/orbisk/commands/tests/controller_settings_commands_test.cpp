/*
 * Pushes commands that edit a controller and the project's settings, and checks what they store,
 * what undo and redo bring back and which input they refuse. Objects a command expects are first
 * added by direct commits, outside the undo stack. An accepted command usually goes through a
 * round trip that leaves it applied, so the checks after it read the new state and a further undo
 * reads the old one. A refusal shows as a push that returns false. Clearing the stack drops the
 * history but keeps the project as it stands, so later steps in a test build on earlier ones.
 */
#include "orbisk/commands/controller_commands.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/commands/project_settings_commands.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/simple_ethernet_api_settings.h"

#include "commands_test_support.h"

#include "lx_gui/tests/operations_test_support.h"

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
namespace P = IntegrationProperties;
namespace U = IntegrationPropertyUpkeep;

namespace {

// Names an input of controller 0, the one these tests edit; the port number goes into the key's
// index.
IntegrationPropertyKey inputKey(const QUuid &type, quint32 port)
{
    IntegrationPropertyKey key;
    key.propertyId = type;
    key.arrayId = Controller::ARRAY_ID;
    key.objectId = 0;
    key.index = port;
    return key;
}

class ControllerSettingsCommands : public ControllerProject
{
protected:
    // Gives null when the array has no object under the id, which the onboarding test relies on.
    // The caller has to name the type that belongs to the array, as nothing here ties the two
    // together.
    template <class T> Archive::ConstObjectPtr<T> setting(Archive::ArrayId array, ObjectId id) const
    {
        return Archive::ConstObjectPtr<T>(Archive::getObject(array, id, db));
    }
};

} // namespace

TEST_F(ControllerSettingsCommands, SerialNumberAssignmentRemovesThePatchesOnTheGivenUniverses)
{
    // Two fixtures of the same model sit at address 0 of different universes, so the test can tell
    // patches removed on a listed universe from a loss of all patches.
    const ObjectId model = addChannelModel(40, {3});
    const ObjectId onFirst = addFixture(model, 1, 0, universes[0]);
    const ObjectId onSecond = addFixture(model, 2, 0, universes[1]);
    ASSERT_FALSE(patchOf(onFirst).empty());

    // Only the first universe is in the set, so only the first fixture may lose its patch.
    auto command = std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("SN-77"), 1024,
                                                                     universeSet({universes[0]}), nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Set Controller Serial Number"));
    const auto trip = checkedRoundTrip(std::move(command));
    expectExactRoundTrip(trip);
    EXPECT_EQ(controller()->nameFor(0), QStringLiteral("SN-77"));
    EXPECT_EQ(controller()->channelCapacity(), 1024u) << "the chosen controller's capacity is the limit";
    EXPECT_TRUE(patchOf(onFirst).empty());
    EXPECT_FALSE(patchOf(onSecond).empty());
    // The round trip ended with a redo, so this undo takes back the assignment and the next redo
    // leaves SN-77 stored for the check below.
    stack.undo();
    EXPECT_FALSE(patchOf(onFirst).empty()) << "undo restores the patch";
    stack.redo();
    // The capacity 0 differs from the stored 1024 and the push is still refused: an unchanged
    // serial number is enough.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<AssignDeviceToControllerCommand>(
                                                     QStringLiteral("SN-77"), 0, universeSet({}), nullptr)))
        << "the same serial number";
}

// Types 1 and 2 both offer the digital input property and type 0 offers the analog one. Only a
// change across that line may touch the integration library and the bindings.
TEST_F(ControllerSettingsCommands, GpioPortsMoveTheirInputPropertyOnlyBetweenAnalogAndDigital)
{
    addIntegrationLibrary();
    // Copied before the first edit. The command takes both ports at once, so port 1 is passed back
    // unchanged each time.
    const GpioInputPort initial[2] = {controller()->gpioInputPort(0), controller()->gpioInputPort(1)};
    ASSERT_EQ(initial[0].type, 2) << "contact closure by default";
    // A binding on the digital input of port 0, which an analog port no longer offers.
    committed([&] {
        auto *binding = new IntegrationBinding;
        binding->source = inputKey(P::DigitalInput, 0);
        addObject(IntegrationBinding::ARRAY_ID, binding);
    });
    // Looks the library up again on each call, so every check reads the state after the latest
    // commit.
    const auto library = [&] {
        return setting<IntegrationPropertyLibrary>(IntegrationPropertyLibrary::ARRAY_ID,
                                                   IntegrationPropertyLibrary::OBJECT_ID);
    };

    struct Case
    {
        GpioInputPort first;
        bool accepted;
    };
    // A type of 3, a last value of 241 and a pair equal to the stored one are all turned down. The
    // accepted case below uses 240, the highest value tried that goes through.
    const Case refused[] = {{{3, 0, 50}, false}, {{1, 0, 241}, false}, {initial[0], false}};
    for (const Case &c : refused)
        EXPECT_FALSE(CommandTestSupport::push(
            stack, std::make_unique<ConfigureGpioInputPortsCommand>(c.first, initial[1], nullptr)));

    // Digital to contact closure and back: bytes only.
    auto trip = checkedRoundTrip(std::make_unique<ConfigureGpioInputPortsCommand>(GpioInputPort{1, 10, 240},
                                                                                  initial[1], nullptr));
    expectExactRoundTrip(trip);
    // Port 0 goes from type 2 to type 1 and keeps its digital property, so the controller's array
    // is the only one that differs.
    EXPECT_EQ(changedArrays(trip.before.arrays, trip.redone.arrays), std::vector<quint32>{Controller::ARRAY_ID});
    // Makes the next command number 0 on the stack. The project keeps type 1 on port 0, which is
    // where the change to analog starts.
    stack.clear();

    trip = checkedRoundTrip(
        std::make_unique<ConfigureGpioInputPortsCommand>(GpioInputPort{0, 5, 200}, initial[1], nullptr));
    expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("Configure Controller Input Ports"));
    // Port 0 swaps its digital property for an analog one, while port 1, passed unchanged, keeps
    // its digital one.
    EXPECT_TRUE(U::hasProperty(*library(), U::Sources, inputKey(P::AnalogInput, 0)));
    EXPECT_FALSE(U::hasProperty(*library(), U::Sources, inputKey(P::DigitalInput, 0)));
    EXPECT_TRUE(U::hasProperty(*library(), U::Sources, inputKey(P::DigitalInput, 1)));
    EXPECT_TRUE(Archive::getObject<IntegrationBinding>(0, db)->source.isNull()) << "the stale key is cleared";
    // The binding's source was cleared by the same step, so a single undo has to bring it back
    // together with the port.
    stack.undo();
    EXPECT_EQ(Archive::getObject<IntegrationBinding>(0, db)->source, inputKey(P::DigitalInput, 0));
}

// Successive tags share one undo step that keeps the oldest old value and the newest new one: 0 to
// 10, 20 and 30 undoes to 0 and redoes to 30.
TEST_F(ControllerSettingsCommands, VlanTagChangesMergeIntoOneStep)
{
    setControllerKind(7);
    // The tag is already 0, so there is nothing to change.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetControllerVlanTagCommand>(0)));
    for (const quint16 tag : {10, 20, 30})
        ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetControllerVlanTagCommand>(tag)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Set VLAN Tag"));
    EXPECT_EQ(controller()->vlanTag(0), 30);
    stack.undo();
    EXPECT_EQ(controller()->vlanTag(0), 0) << "the tag from before the first change";
    EXPECT_TRUE(controller()->nameFor(0).isEmpty());
    stack.redo();
    EXPECT_EQ(controller()->vlanTag(0), 30);

    // The recorded step belongs to kind 7. It is dropped before the kind changes outside the
    // stack, so that no undo runs against a controller of another kind.
    stack.clear();
    setControllerKind(0);
    const auto before = projectDump();
    // Here the push succeeds although nothing changes: for this kind the tag 5 is accepted but not
    // stored, and the dump stays the same.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetControllerVlanTagCommand>(5)));
    EXPECT_EQ(controller()->vlanTag(0), 0) << "a kind without a tag keeps none";
    expectSameProject(projectDump(), before);
}

// The flag and the second DMX universe must always disagree: mirroring on means no such universe,
// mirroring off means it exists. The test walks both directions, then sets up each contradiction
// by hand.
TEST_F(ControllerSettingsCommands, MirroringTakesTheSecondDmxUniverseAwayAndBringsItBack)
{
    setControllerKind(7);
    UniverseKey second;
    second.kind = UniverseKey::Dmx;
    second.number = 1;
    // The standard project's DMX universe has the key (1, 1).
    const ObjectId mirrored = universes[0];
    ASSERT_EQ(UsageTracker::universeForKey(0, second, db), mirrored);
    // Selected beforehand so that the test can see the command let go of a universe it removes.
    selection->select(Universe::ARRAY_ID, universeSet({mirrored}), 5);
    ASSERT_TRUE(selection->isSelected(Universe::ARRAY_ID, mirrored));

    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(false, nullptr)))
        << "already off";
    const auto trip = checkedRoundTrip(std::make_unique<SetDmxMirroredCommand>(true, nullptr));
    expectExactRoundTrip(trip);
    EXPECT_TRUE(controller()->dmxMirrored());
    EXPECT_FALSE(Archive::getObject<Universe>(mirrored, db));
    EXPECT_FALSE(selection->isSelected(Universe::ARRAY_ID, mirrored));
    stack.undo();
    EXPECT_TRUE(Archive::getObject<Universe>(mirrored, db)) << "back under its id";
    EXPECT_EQ(UsageTracker::universeForKey(0, second, db), mirrored);
    // Leaves mirroring on with the universe gone, the state from which switching it off can be
    // tried.
    stack.redo();
    stack.clear();

    auto off = std::make_unique<SetDmxMirroredCommand>(false, nullptr);
    expectExactRoundTrip(checkedRoundTrip(std::move(off)));
    // Found by key and not by the earlier id, since a newly created universe need not get the same
    // one.
    const ObjectId created = UsageTracker::universeForKey(0, second, db);
    ASSERT_NE(created, Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::getObject<Universe>(created, db)->key().number, 1u);
    stack.clear();

    // A project that contradicts the flag is refused silently and left as it is.
    committed([&] { Archive::editObject<Controller>(0, db)->setDmxMirrored(true); });
    const auto offWhileThere = projectDump();
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(false, nullptr)))
        << "switched off while the universe exists";
    expectSameProject(projectDump(), offWhileThere);
    // Now the opposite contradiction: the flag is off and the universe is gone, so mirroring on
    // has nothing to remove.
    committed([&] {
        Archive::editObject<Controller>(0, db)->setDmxMirrored(false);
        VastelOperations::deleteUniverse(created);
    });
    // The deletion went past the commands, so the index is built again before the key is looked
    // up.
    buildIndex();
    // These three checks prove the prepared state, so that the refusal below cannot come from a
    // leftover universe or flag.
    ASSERT_FALSE(Archive::getObject<Universe>(created, db));
    ASSERT_EQ(UsageTracker::universeForKey(0, second, db), Archive::INVALID_OBJECT);
    ASSERT_FALSE(controller()->dmxMirrored());
    const auto onWithout = projectDump();
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(true, nullptr)))
        << "mirroring asked for without the universe";
    expectSameProject(projectDump(), onWithout);
}

// Mirroring switched off in a project whose universes are all taken: DMX 2
// cannot come back, so the step is refused with the universe limit's box and
// the project stays as it was.
TEST_F(ControllerSettingsCommands, MirroringOffInAFullProjectIsRefusedWithTheUniverseLimit)
{
    setControllerKind(7);
    // Mirroring has to be on first: it removes DMX 2, and the later push then has to create it
    // again.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(true, nullptr)));
    // Counted after DMX 2 was removed, so the place it freed is filled too. Counted earlier, one
    // place would stay open and the push could succeed.
    const quint32 room =
        quint32(Archive::arrayCapacity(Universe::ARRAY_ID, db) - Archive::arrayObjectCount(Universe::ARRAY_ID, db));
    committed([&] {
        for (quint32 n = 0; n < room; ++n) {
            UniverseKey key;
            key.kind = UniverseKey::Dmx;
            // Numbers from 100 up keep clear of number 1, the key of DMX 2. A universe with that
            // key would make the project contradict the flag, and the refusal would come without
            // the box.
            key.number = 100 + n;
            addObject(Universe::ARRAY_ID, new Universe(0, key));
        }
    });
    buildIndex();
    OperationsTestSupport::WarningCapture capture;
    const auto full = projectDump();
    // The step that switched mirroring on is still on the stack, so the count is compared with
    // this value and not with zero.
    const int steps = stack.count();
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetDmxMirroredCommand>(false, nullptr)));
    EXPECT_EQ(stack.count(), steps);
    expectSameProject(projectDump(), full);
    // Stops the test unless there is exactly one warning, which also guards the access to the
    // first entry.
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to create the universes(s)."));
}

// An empty optional means leave the stored value alone, so one command can change a port, the
// switch or both.
TEST_F(ControllerSettingsCommands, EthernetApiAppliesOnlyGivenValuesAndRefusesLowPorts)
{
    committed([&] { addObject(0, new SimpleEthernetApiSettings, SimpleEthernetApiSettings::OBJECT_ID); });
    struct Case
    {
        std::optional<quint16> listen, feedback;
        std::optional<bool> enabled;
        bool accepted;
    };
    // The values are listen port, feedback port, enabled and the expected outcome. For either port
    // 1024 is refused and 1025 accepted, and a bad port refuses the whole command even when
    // enabled would change. The last row gives only the value already stored, so it is refused as
    // no change.
    const Case cases[] = {
        {1024, {}, true, false}, {1025, {}, true, true}, {{}, 1024, true, false},
        {{}, 1025, {}, true},    {{}, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listen.value_or(0) + c.feedback.value_or(0));
        auto command = std::make_unique<ConfigureSimpleEthernetApiCommand>(nullptr);
        command->listenPort = c.listen;
        command->feedbackPort = c.feedback;
        command->enabled = c.enabled;
        EXPECT_EQ(command->text(), QStringLiteral("Configure Simple Ethernet API"));
        if (!c.accepted) {
            EXPECT_FALSE(CommandTestSupport::push(stack, std::move(command)));
            continue;
        }
        expectExactRoundTrip(roundTrip(std::move(command)));
        const auto record = setting<SimpleEthernetApiSettings>(0, SimpleEthernetApiSettings::OBJECT_ID);
        // Falling back to 0 and false works because each accepted case starts from the untouched
        // record, whose ports are 0 and whose switch is off.
        EXPECT_EQ(record->listenPort, c.listen.value_or(0));
        EXPECT_EQ(record->feedbackPort, c.feedback.value_or(0));
        EXPECT_EQ(record->enabled, c.enabled.value_or(false));
        EXPECT_EQ(record->feedbackAddress, 0u) << "not given, not written";
        // Takes the case back so that the next row again starts from the defaults.
        stack.undo();
    }
}

// Accepted addresses pile up on purpose, as the loop undoes nothing; the duplicate and removal
// checks after it need them.
TEST_F(ControllerSettingsCommands, DirectConnectAddressesFollowThePattern)
{
    struct Case
    {
        const char *address;
        bool accepted;
    };
    const Case cases[] = {
        {"10.0.0.1", true},      {"10.0.0.1:8080", true}, {"controller.local", true}, {"256.1.1.1", true},
        {"-bad.local", false},   {"plainname", false},    {"10.0.0.1:", false},       {"a_b.local", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        auto add = std::make_unique<AddDirectConnectAddressCommand>(QString::fromLatin1(c.address));
        EXPECT_EQ(add->text(), QStringLiteral("Add Direct Connect Address"));
        if (!c.accepted) {
            EXPECT_FALSE(CommandTestSupport::push(stack, std::move(add)));
            continue;
        }
        expectExactRoundTrip(roundTrip(std::move(add)));
    }
    const auto addresses = [&] {
        return setting<DirectConnectAddresses>(0, DirectConnectAddresses::OBJECT_ID)->addresses;
    };
    // One entry for each of the four accepted rows; a refused push adds nothing.
    EXPECT_EQ(addresses().size(), 4u);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<AddDirectConnectAddressCommand>("10.0.0.1")))
        << "a duplicate";
    // Removing an address that is not in the list changes nothing, so it is refused.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<RemoveDirectConnectAddressCommand>("10.9.9.9")));
    auto remove = std::make_unique<RemoveDirectConnectAddressCommand>(QStringLiteral("controller.local"));
    EXPECT_EQ(remove->text(), QStringLiteral("Remove Direct Connect Address"));
    expectExactRoundTrip(roundTrip(std::move(remove)));
    EXPECT_EQ(addresses().count(QStringLiteral("controller.local")), 0u);
    stack.undo();
    EXPECT_EQ(addresses().count(QStringLiteral("controller.local")), 1u) << "undo puts it back";
}

TEST_F(ControllerSettingsCommands, FeatureSwitchesAndSuggestionsSwap)
{
    // Read from the project instead of assumed, so the no-change check holds whatever the default
    // is.
    const int current = setting<GuiFeatures>(0, GuiFeatures::OBJECT_ID)->getFeature(22);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<EditGuiFeaturesCommand>(22, current)));
    // Any value other than Enabled leads to Enabled, so next always differs from current and the
    // edit has something to do.
    const int next = current == GuiFeatures::Enabled ? GuiFeatures::Disabled : GuiFeatures::Enabled;
    auto edit = std::make_unique<EditGuiFeaturesCommand>(22, next);
    EXPECT_EQ(edit->text(), QStringLiteral("Edit Features"));
    expectExactRoundTrip(roundTrip(std::move(edit)));
    EXPECT_EQ(setting<GuiFeatures>(0, GuiFeatures::OBJECT_ID)->getFeature(22), next);
    stack.clear();

    // The record is added only when the project has none, since the commands below need one to
    // edit.
    if (!setting<OnboardingState>(35, OnboardingState::OBJECT_ID))
        committed([&] { addObject(35, new OnboardingState, OnboardingState::OBJECT_ID); });
    ASSERT_TRUE(setting<OnboardingState>(35, OnboardingState::OBJECT_ID));
    // A fresh id cannot already be marked, so the first push is sure to be a change.
    const QUuid suggestion = QUuid::createUuid();
    auto done = std::make_unique<MarkSuggestionAsDoneCommand>(suggestion, true, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("Mark Suggestion As Done"));
    expectExactRoundTrip(roundTrip(std::move(done)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<MarkSuggestionAsDoneCommand>(suggestion, true,
                                                                                               nullptr)))
        << "already done";
    // Done and ignored are kept apart: the suggestion just marked as done can still be set to
    // ignored, and each mark refuses only its own repeat.
    auto ignored = std::make_unique<SetSuggestionIgnoredCommand>(suggestion, true, nullptr);
    EXPECT_EQ(ignored->text(), QStringLiteral("Set Suggestion Ignored"));
    expectExactRoundTrip(roundTrip(std::move(ignored)));
    EXPECT_TRUE(setting<OnboardingState>(35, OnboardingState::OBJECT_ID)->isSuggestionIgnored(suggestion));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetSuggestionIgnoredCommand>(suggestion, true,
                                                                                               nullptr)));
}

// One command serves both ways: a link connects the project and a null link disconnects it.
TEST_F(ControllerSettingsCommands, RemoteSiteConnectionIsStoredAndCleared)
{
    committed([&] { addObject(ProjectCloudConnection::ARRAY_ID, new ProjectCloudConnection,
                              ProjectCloudConnection::OBJECT_ID); });
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetCloudConnectionCommand>(nullptr, nullptr)))
        << "nothing stored to disconnect";
    auto link = std::make_shared<CloudConnection>();
    // A new origin domain leaves its site, so the site comes last.
    link->setOriginDomain(QByteArray("example.test"));
    link->setApiHost(QStringLiteral("api.example.test"));
    link->setSite(QStringLiteral("site-1"), QStringLiteral("Atrium"));
    auto connect = std::make_unique<SetCloudConnectionCommand>(link, nullptr);
    EXPECT_EQ(connect->text(), QStringLiteral("Configure Remote Site connection"));
    expectExactRoundTrip(roundTrip(std::move(connect)));
    // The command writes to two objects, the site's id and name into the project properties and
    // the connection itself into its own record, so both are checked.
    const auto properties = setting<ProjectProperties>(0, 0);
    EXPECT_EQ(properties->cloudSiteId, QStringLiteral("site-1"));
    EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Atrium"));
    const auto record = setting<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID,
                                                        ProjectCloudConnection::OBJECT_ID);
    // Must hold before the host is read, as the record starts without a connection.
    ASSERT_TRUE(record->connection);
    EXPECT_EQ(record->connection->apiHost, QStringLiteral("api.example.test"));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetCloudConnectionCommand>(link, nullptr)))
        << "the same connection";
    // The same null link that was refused at the start is accepted now, because there is a stored
    // connection to clear.
    expectExactRoundTrip(roundTrip(std::make_unique<SetCloudConnectionCommand>(nullptr, nullptr)));
    EXPECT_FALSE(setting<ProjectProperties>(0, 0)->isLinkedToCloudSite());
}
