// The station page's model over a real project, selection manager, undo
// stack and usage tracker, with the device part from the real node
// controller fed by the network simulator.

#include "list_models_support.h"
#include "node_network_simulator.h"

#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using StationFlags = AbstractPropertyModel::Flags;

// Compared for equality and not flag by flag, so a row that is shown but also editable fails the
// check.
const StationFlags StationShown = StationFlags(AbstractPropertyModel::Visible);
const StationFlags StationBoth = StationFlags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// The model under test gets its surroundings as functions, so the fixture can watch what it asks
// for: wizard requests land in wizards and previews in shown, and nothing opens on screen. Station
// and selection changes are passed to the model by the two connections made in SetUp().
class StationProperties : public ListModelProject
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the spaces used on the next lines come from it.
        ListModelProject::SetUp();
        // Panel and app share spaces[1] while other sits alone in spaces[0]. The tests rely on
        // this to pick two stations in one space (panel, app) or in two (panel, other).
        panel = addStation(spaces[1], QStringLiteral("Lobby"));
        app = addStation(spaces[1], QStringLiteral("Tablet"));
        other = addStation(spaces[0], QStringLiteral("Hall"));
        // The two devices differ in both type and serial, 112 with P1 and 113 with A1, so a joint
        // selection has nothing in common to show. The Hall station gets no device.
        addDevice(112, 0, panel, QStringLiteral("P1"));
        addDevice(113, 0, app, QStringLiteral("A1"));
        buildIndex();
        StationPropertyServices services;
        // Selection and undo stack are handed over as functions, so they are looked up when the
        // model asks and not when the services are filled in.
        services.selection = [this] { return selection.get(); };
        services.undo = [this] { return &undo; };
        services.network = &net.controller;
        // Only the action number and the device key are recorded; the bit vector argument is
        // dropped.
        services.runWizard = [this](int action, const bitvector &, const NodeKey &key) {
            wizards.emplace_back(action, key);
        };
        services.showStation = [this](ObjectId station) { shown.push_back(station); };
        model = std::make_unique<StationPropertyModel>(services);
        // Both this callback and the selection one below go through the model pointer, which is
        // why the model is created before either is hooked up.
        route<Station>([this](const ArrayChanges<Station> &) { model->onStationsChanged(); });
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->onSelectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        // The model goes before the base fixture takes down its part, since its services reach
        // into the selection and the undo stack.
        model.reset();
        ListModelProject::TearDown();
    }
    // Adds a device to a station in a committed change. The serial is stored as the name at index
    // 0, which is what the tests read back as the serial number.
    void addDevice(quint8 type, quint8 variant, ObjectId station, const QString &serial)
    {
        RDKey key;
        key.type = type;
        key.variant = variant;
        committed([&] {
            auto *device = new RemoteDevice(key);
            device->setStationId(station);
            device->setNameFor(0, serial);
            addObject(RemoteDevice::ARRAY_ID, device);
        });
    }
    void select(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(100);
        for (ObjectId id : ids)
            bits.setBit(id, false);
        // Replace drops the earlier selection, so select({app}) after select({panel}) leaves the
        // app alone and tests can call this repeatedly.
        selection->selectStations(bits, SelectionManager::Replace);
    }
    // The action must exist, as the pointer is not checked here: action(6) is null, so pass only
    // numbers below ActionCount.
    bool enabled(int action) const { return model->action(action)->isEnabled(); }
    bool visible(int action) const { return model->action(action)->isVisible(); }

    // Declared before the model, so it would also outlive it by member order; the services hold a
    // pointer to its controller.
    NodeNetworkSimulator net;
    ObjectId panel = 0, app = 0, other = 0;
    // One entry per wizard request, in the order of the triggers.
    std::vector<std::pair<int, NodeKey>> wizards;
    std::vector<ObjectId> shown;
    std::unique_ptr<StationPropertyModel> model;
};

TEST_F(StationProperties, NothingSelected)
{
    // No selection has been made yet, so no signal has brought the model up to date and the
    // refresh is asked for directly.
    model->refresh();
    // Property 5 is missing from this list, yet flags(5) is still answered in the loop further
    // down.
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
    for (int32_t id : {1, 3, 4})
        EXPECT_EQ(model->flags(id), StationShown) << id;
    for (int32_t id : {0, 2, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(model->flags(id), StationBoth) << id;
    for (int32_t id : model->properties()) {
        // The device key is left out of the rule that nothing selected means no value.
        if (id != StationPropertyModel::DeviceKey) {
            EXPECT_FALSE(model->value(id).isValid()) << id;
        }
    }
    for (int action = 0; action < StationPropertyModel::ActionCount; ++action)
        EXPECT_FALSE(enabled(action)) << action;
    // Being visible does not depend on being enabled: with no station these two actions are greyed
    // but stay in place. Selecting the app station is what hides them.
    EXPECT_TRUE(visible(StationPropertyModel::ReloadFirmwareAction));
    EXPECT_TRUE(visible(StationPropertyModel::ConfigureStationAction));
    EXPECT_EQ(model->action(6), nullptr);
}

TEST_F(StationProperties, ActionsAndTheirTexts)
{
    struct Case
    {
        int action;
        const char *text;
        const char *description;
    };
    // The change-station action is not in the table because its tooltip names the selected
    // station's device model; it is checked below, once the panel is selected.
    const Case cases[] = {
        {StationPropertyModel::EditInterfaceAction, "Edit interface...", "Configure the selected station"},
        {StationPropertyModel::ReloadFirmwareAction, "Reload firmware...",
         "Reload station firmware to match current software"},
        {StationPropertyModel::ConfigureStationAction, "Configure station...", "View and manage station settings"},
        {StationPropertyModel::DeleteAction, "Delete", "Delete the selected station"},
        {StationPropertyModel::PreviewInterfaceAction, "Preview interface",
         "Open a preview of the station's interface in a new window"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model->action(c.action)->text(), QString::fromLatin1(c.text));
        // Tested with contains() so that the tooltip may carry more than the description.
        EXPECT_TRUE(model->action(c.action)->toolTip().contains(QString::fromLatin1(c.description))) << c.action;
    }

    select({panel});
    EXPECT_EQ(model->action(StationPropertyModel::ChangeStationAction)->text(), QStringLiteral("Change station..."));
    EXPECT_TRUE(model->action(StationPropertyModel::ChangeStationAction)
                    ->toolTip()
                    .contains(QStringLiteral("Select a different %1...").arg(deviceModelName(112, 0, false))));
    for (int action = 0; action < StationPropertyModel::ActionCount; ++action)
        EXPECT_TRUE(enabled(action)) << action;
    // Actions 0 to 3 each end in one runWizard call. Triggering them in order makes entry i of
    // wizards hold action i.
    for (int action : {0, 1, 2, 3})
        model->action(action)->trigger();
    // An assertion and not an expectation, because the loop below indexes four entries.
    ASSERT_EQ(wizards.size(), 4u);
    for (int action = 0; action < 4; ++action) {
        EXPECT_EQ(wizards[size_t(action)].first, action);
        EXPECT_EQ(wizards[size_t(action)].second, (NodeKey{112, QStringLiteral("P1")}));
    }
    // The preview takes the other route: showStation gets the project's station id, where the
    // wizards get a device key of type and serial.
    model->action(StationPropertyModel::PreviewInterfaceAction)->trigger();
    EXPECT_EQ(shown, std::vector<ObjectId>{panel});

    // Two stations in different spaces.
    select({panel, other});
    // The panel is in spaces[1] and other in spaces[0]. That rules out editing the interface,
    // while deleting still works across spaces.
    EXPECT_FALSE(enabled(StationPropertyModel::EditInterfaceAction));
    EXPECT_FALSE(enabled(StationPropertyModel::ChangeStationAction));
    EXPECT_FALSE(enabled(StationPropertyModel::PreviewInterfaceAction));
    EXPECT_TRUE(enabled(StationPropertyModel::DeleteAction));
    // The position stays on show for stations in two spaces but can't be edited.
    EXPECT_EQ(model->flags(StationPropertyModel::X), StationShown);
    EXPECT_EQ(model->flags(StationPropertyModel::Y), StationShown);
    select({panel, app});
    EXPECT_TRUE(enabled(StationPropertyModel::EditInterfaceAction)) << "one space";
}

TEST_F(StationProperties, TheAppStationKind)
{
    select({app});
    EXPECT_FALSE(visible(StationPropertyModel::ReloadFirmwareAction));
    EXPECT_FALSE(visible(StationPropertyModel::ConfigureStationAction));
    EXPECT_FALSE(enabled(StationPropertyModel::ChangeStationAction));
    // The app station does have a device with serial A1, so the missing key comes from its kind
    // and not from a lack of hardware. The hardware type is still reported as 113.
    EXPECT_FALSE(model->value(StationPropertyModel::DeviceKey).isValid());
    EXPECT_FALSE(model->flags(StationPropertyModel::DeviceSettings).testFlag(AbstractPropertyModel::Visible));
    EXPECT_EQ(int(model->value(StationPropertyModel::HardwareTypeProperty).value<HardwareType>()), 113);

    // Going back to the panel shows that the hidden action and property return, so the app's state
    // does not stick.
    select({panel});
    EXPECT_TRUE(visible(StationPropertyModel::ReloadFirmwareAction));
    EXPECT_TRUE(model->flags(StationPropertyModel::DeviceSettings).testFlag(AbstractPropertyModel::Visible));
    EXPECT_EQ(model->value(StationPropertyModel::DeviceKey).value<NodeKey>(), (NodeKey{112, QStringLiteral("P1")}));
    select({panel, app});
    // Type 255 with an empty serial is the key for a mixed selection, here 112 against 113 and P1
    // against A1. It is a valid value, unlike the app station's alone.
    EXPECT_EQ(model->value(StationPropertyModel::DeviceKey).value<NodeKey>(), (NodeKey{255, QString()}))
        << "mixed kinds and serials";
}

TEST_F(StationProperties, TheDeviceFollowsTheNetwork)
{
    // The serial comes from the project, so it is there before the network has seen the device.
    // Firmware version and address have no value until then, while online is a plain false.
    select({panel});
    EXPECT_EQ(model->value(StationPropertyModel::SerialNumber).toString(), QStringLiteral("P1"));
    EXPECT_EQ(model->value(StationPropertyModel::Online), QVariant(false)) << "unknown to the network";
    EXPECT_FALSE(model->value(StationPropertyModel::FirmwareVersion).isValid());
    EXPECT_FALSE(model->value(StationPropertyModel::IpAddress).isValid());

    // The selection is left as it is, so the new values come from the network's report alone.
    net.foundDirect("ZUN8", "P1", "127.0.0.6", "3.2.1");
    EXPECT_EQ(model->value(StationPropertyModel::Online), QVariant(true));
    EXPECT_EQ(model->value(StationPropertyModel::IpAddress).toString(), QStringLiteral("127.0.0.6"));
    EXPECT_EQ(model->value(StationPropertyModel::FirmwareVersion).value<SoftwareVersion>(), SoftwareVersion(3, 2, 1));

    // Known through the cloud only, then gone.
    const NodeKey key{112, QStringLiteral("P1")};
    // The app station is selected before its device is reported, and the cloud report is enough to
    // make it online without a direct find.
    select({app});
    net.reportedByCloud(NodeKey{113, QStringLiteral("A1")}, "site", "dev-a1", "Tablet", 1, false);
    EXPECT_EQ(model->value(StationPropertyModel::Online), QVariant(true)) << "a cloud id";
    // Losing the site takes away the only source that knew A1, so the device falls back to
    // offline.
    net.siteGone("site");
    EXPECT_EQ(model->value(StationPropertyModel::Online), QVariant(false));
    EXPECT_FALSE(model->value(StationPropertyModel::FirmwareVersion).isValid());
    (void)key;
}

TEST_F(StationProperties, EditsAndRefusals)
{
    // The names are Lobby and Tablet, so the name differs across the selection, and the three
    // refusals that follow must leave it that way.
    select({panel, app});
    EXPECT_FALSE(model->setValue(StationPropertyModel::Number, 7)) << "two stations";
    EXPECT_FALSE(model->setValue(StationPropertyModel::Name, QString())) << "differing names";
    EXPECT_FALSE(model->setValue(StationPropertyModel::SerialNumber, QStringLiteral("X")));
    // A non-empty name is accepted for two stations at once, and reading it back gives that one
    // text.
    ASSERT_TRUE(model->setValue(StationPropertyModel::Name, QStringLiteral("Pair")));
    EXPECT_EQ(model->value(StationPropertyModel::Name).toString(), QStringLiteral("Pair"));
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Station Name"));

    select({panel});
    ASSERT_TRUE(model->setValue(StationPropertyModel::Number, 5));
    EXPECT_EQ(model->value(StationPropertyModel::Number).toUInt(), 5u);
    select({app});
    // Counted just before the refused edit. Number 5 was given to the panel above, and refusing it
    // for the app must not leave an undo step behind.
    const int steps = undo.projectStack()->count();
    EXPECT_FALSE(model->setValue(StationPropertyModel::Number, 5)) << "the lobby's number";
    EXPECT_EQ(undo.projectStack()->count(), steps);
}

} // namespace
