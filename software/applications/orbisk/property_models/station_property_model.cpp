/*
 * Presents the selected stations, and the devices assigned to them, as one set of properties with
 * actions. Two passes fill the cells: refresh reads the stations from the archive, then calls
 * refreshDevices, which looks up each station's device and asks the network about it. Network
 * events repeat the second pass alone. value and flags answer from the stored cells, while
 * setValue and trigger push commands or call services and leave the cells to the next refresh.
 */
#include "orbisk/property_models/station_property_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/canvas_property_model.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_info.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Size of the empty set used when there is no selection manager.
constexpr uint32_t StationBits = 100;

// Uses the same context as the QT_TRANSLATE_NOOP entries below; with another one the lookup would
// fall back to the source text.
QString stationTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

struct StationActionText
{
    const char *text;
    const char *description;
    const char *icon;
};

// Indexed directly by action id, so a new action needs its row at the matching position. The null
// description and icon are handled by the users of the table: updateChangeStationTexts builds that
// description, and reloadIcons skips a missing icon.
const StationActionText stationActionTexts[StationPropertyModel::ActionCount] = {
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Edit interface..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Configure the selected station"), "edit"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Change station..."), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reload firmware..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reload station firmware to match current software"),
     "upload_firmware"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Configure station..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "View and manage station settings"), "configure_controller"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete the selected station"), "delete"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Preview interface"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Open a preview of the station's interface in a new window"),
     "media_play"},
};

// The name as stored, without the generated one that getDisplayName can supply for display.
QString storedStationName(const Station &station) { return station.identity.name(); }

quint32 versionWord(const SoftwareVersion &v)
{
    return quint32(v.major) << 24 | quint32(v.minor) << 16 | quint32(v.build) << 8 | v.release;
}

} // namespace

StationPropertyModel::StationPropertyModel(const StationPropertyServices &services, QObject *parent)
    : AbstractPropertyModel(parent), m_services(services),
      m_spaceFilter(std::make_unique<SpaceFilterModel>(services.transforms)), m_stations(StationBits)
{
    // The static makes the registration happen once for all instances.
    static const int registered = qRegisterMetaType<HardwareType>("HardwareType");
    Q_UNUSED(registered);
    if (services.spaceList)
        m_spaceFilter->setSourceModel(services.spaceList);
    for (int id = 0; id < ActionCount; ++id) {
        auto *action = new QAction(this);
        // Each lambda keeps its own copy of id, so one handler serves all the actions.
        connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
        m_actions[size_t(id)] = action;
    }
    m_actions[DeleteAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    for (int id : {EditInterfaceAction, DeleteAction, PreviewInterfaceAction})
        m_actions[size_t(id)]->setEnabled(false);
    // Without a network no signals are connected, and the device cells change through refresh
    // alone.
    if (services.network) {
        for (auto signal : {&NodeController::nodeFound, &NodeController::nodeLost, &NodeController::nodeConfigChanged})
            connect(services.network, signal, this, &StationPropertyModel::onNodesChanged);
    }
    // Needs the complete m_actions array, as the calls reach into it by id.
    retranslateActions();
    reloadIcons();
}

StationPropertyModel::~StationPropertyModel() = default;

LumekSelectionManager *StationPropertyModel::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}

// Takes ownership of the command and reports false when there is no undo manager, so the edit
// counts as refused.
bool StationPropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

// The list is not contiguous: 5 and 6 are absent, so an id must not be used as a position in it.
std::vector<int32_t> StationPropertyModel::properties() const { return {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12}; }

// The range check keeps a foreign id from indexing past the array; such an id gives null.
QAction *StationPropertyModel::action(int32_t id) const
{
    return id >= 0 && id < ActionCount ? m_actions[size_t(id)] : nullptr;
}

// The description names the kind of the current device, so this has to run again whenever m_kind
// may have changed. 255 is passed when there is no single kind, the same value that commonKey
// uses.
void StationPropertyModel::updateChangeStationTexts()
{
    const quint8 kind = m_kind.state() == PropertyCell<quint8>::One ? m_kind.value() : 255;
    setActionTexts(m_actions[ChangeStationAction], stationTr(stationActionTexts[ChangeStationAction].text),
                   stationTr("Select a different %1...").arg(deviceModelName(kind, 0, false)));
}

void StationPropertyModel::retranslateActions()
{
    updateChangeStationTexts();
    // ChangeStationAction is left out because its description in the table is null; the call above
    // has already set its texts.
    for (int id : {EditInterfaceAction, ReloadFirmwareAction, ConfigureStationAction, DeleteAction,
                   PreviewInterfaceAction})
        setActionTexts(m_actions[size_t(id)], stationTr(stationActionTexts[id].text),
                       stationTr(stationActionTexts[id].description));
}

void StationPropertyModel::reloadIcons()
{
    for (int id = 0; id < ActionCount; ++id)
        if (stationActionTexts[id].icon)
            m_actions[size_t(id)]->setIcon(themeIcon(QLatin1String(stationActionTexts[id].icon)));
}

// Each half is filled on its own. Two devices of one kind with different serials give that kind
// with an empty serial; with different kinds the type is 255.
NodeKey StationPropertyModel::commonKey() const
{
    NodeKey key;
    key.deviceType = m_kind.state() == PropertyCell<quint8>::One ? m_kind.value() : 255;
    key.serial = m_serial.state() == PropertyCell<QString>::One ? m_serial.value() : QString();
    return key;
}

void StationPropertyModel::trigger(int id)
{
    switch (id) {
    case EditInterfaceAction:
    case ChangeStationAction:
    case ReloadFirmwareAction:
    case ConfigureStationAction:
        // The four wizard actions share one service, which tells them apart by the id. It gets the
        // whole selection and the common key, whose parts may be the placeholder values described
        // there.
        if (m_services.runWizard)
            m_services.runWizard(id, m_stations, commonKey());
        break;
    case DeleteAction:
        // An empty selection pushes nothing, so no empty step lands in the undo history.
        if (m_stations.any())
            push(std::make_unique<DeleteStationCommand>(m_stations, m_services.engine));
        break;
    case PreviewInterfaceAction:
        if (m_services.showStation)
            for (Archive::ObjectId station : objectIdsOf(m_stations))
                m_services.showStation(station);
        break;
    default:
        break;
    }
}

QVariant StationPropertyModel::value(int32_t id) const
{
    // Version and address are answered only when the online cell holds true, so with a mix of
    // online and offline devices both come back empty.
    const bool online = m_online.holds(true);
    switch (id) {
    case Name: return cellValue(m_name);
    case Number: return cellValue(m_number);
    case Space: return cellValue(m_space);
    case X: return cellValue(m_x);
    case Y: return cellValue(m_y);
    case LayoutSize: return m_layoutSize;
    case SerialNumber: return cellValue(m_serial);
    case HardwareTypeProperty:
        return m_kind.state() == PropertyCell<quint8>::One ? QVariant::fromValue(HardwareType(m_kind.value()))
                                                            : QVariant();
    case DeviceKey:
        // Devices of the app kind report no key at all.
        if (m_kind.holds(AppStationKind))
            return QVariant();
        return QVariant::fromValue(commonKey());
    case Online:
        // Without one non-empty serial there is no definite device to speak of, so the answer is
        // empty instead of false.
        return m_serial.state() == PropertyCell<QString>::One && !m_serial.value().isEmpty() ? cellValue(m_online)
                                                                                            : QVariant();
    case FirmwareVersion: {
        if (!online || m_version.state() != PropertyCell<quint32>::One)
            return QVariant();
        const quint32 word = m_version.value();
        // Reverses versionWord. Each cast keeps the lowest byte: for 0x02010307 the shift by 16
        // gives 0x0201, and the cast leaves 1.
        return QVariant::fromValue(
            SoftwareVersion(quint8(word >> 24), quint8(word >> 16), quint8(word >> 8), quint8(word)));
    }
    case IpAddress: return online ? cellValue(m_address) : QVariant();
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags StationPropertyModel::flags(int32_t id) const
{
    const Flags all = Flags(Enabled | Visible);
    switch (id) {
    case Name: return m_nameGenerated.holds(true) ? all | Flags(Flag(DefaultValue)) : all;
    case Number: return m_number.state() == PropertyCell<quint32>::One ? all : Flags(Visible);
    case X:
    // Coordinates can be edited while the stations share one space; otherwise they stay visible
    // but disabled.
    case Y: return m_space.state() == PropertyCell<quint32>::One ? all : Flags(Visible);
    case DeviceSettings:
        // Shown for exactly one device of a known kind that is not the app kind. In other cases
        // the row is hidden instead of being disabled.
        return m_deviceCount == 1 && !m_kind.holds(AppStationKind) && m_kind.state() == PropertyCell<quint8>::One
                   ? all
                   : all & ~Flags(Visible);
    default: return all;
    }
}

bool StationPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Name: {
        const QString text = value.toString();
        // Empty text passes only while the name cell is in the One state, so it cannot blank out a
        // mixed set of names.
        if (text.isEmpty() && m_name.state() != PropertyCell<QString>::One)
            return false;
        std::vector<Archive::ObjectId> ids;
        // Collects the stations whose stored name differs. If there are none the edit is refused
        // and the undo history stays as it was.
        for (Archive::ObjectId station : objectIdsOf(m_stations)) {
            const auto object = Archive::getObject<Station>(station, 0);
            if (object && object->identity.name() != text)
                ids.push_back(station);
        }
        if (ids.empty())
            return false;
        return push(std::make_unique<SetPropertyCommand<Station, QString>>(
            stationTr("Set Station Name"), ids, text, &Station::setName, &storedStationName, true, Name));
    }
    case Number: {
        // A number is given to a single station, which makes find_first the whole selection.
        if (m_stations.count() != 1)
            return false;
        bool ok = false;
        const quint32 number = value.toUInt(&ok);
        if (!ok)
            return false;
        return push(std::make_unique<SetStationNumberCommand>(Archive::ObjectId(m_stations.find_first()), number,
                                                              stationTr("Set Station Number")));
    }
    case Space: {
        bool ok = false;
        const quint32 space = value.toUInt(&ok);
        // A value that does not read as a number is not refused here, unlike in the cases around
        // it: it becomes space 0.
        return push(std::make_unique<SetStationSpaceLocationCommand>(m_stations, ok ? space : 0u, m_services.engine));
    }
    case X:
    case Y: {
        bool ok = false;
        const double coordinate = value.toDouble(&ok);
        if (!ok)
            return false;
        // The axis that was not edited is passed as nullopt, so the command is given one
        // coordinate.
        return push(id == X ? std::make_unique<SetStationPositionCommand>(m_stations, coordinate, std::nullopt)
                            : std::make_unique<SetStationPositionCommand>(m_stations, std::nullopt, coordinate));
    }
    default:
        return false;
    }
}

void StationPropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (deselected.containsArray(Station::ARRAY_ID) || selected.containsArray(Station::ARRAY_ID))
        refresh();
}

// Skipped for an empty selection, whose cells cannot depend on any station.
void StationPropertyModel::onStationsChanged()
{
    if (m_stations.any())
        refresh();
}

void StationPropertyModel::onNodesChanged()
{
    // Network events do not alter the archive, so the station cells are left alone. The devices go
    // first because the text update reads m_kind, which they may change.
    refreshDevices();
    updateChangeStationTexts();
}

// The layout size is not part of refresh, so it has to be reloaded through this call. The result
// of takeCanvasSize decides whether the signal is sent.
void StationPropertyModel::reloadLayoutSize()
{
    if (takeCanvasSize(m_layoutSize))
        emitValueChanged(LayoutSize);
}

void StationPropertyModel::refresh()
{
    LumekSelectionManager *manager = selection();
    m_stations = manager ? manager->selection(Station::ARRAY_ID) : bitvector(StationBits);
    // The filter gets the new selection before any signal goes out, so a listener reacting to one
    // meets a space list that already matches.
    m_spaceFilter->setStations(m_stations);
    PropertyCell<QString> name;
    PropertyCell<bool> generated;
    PropertyCell<quint32> number, space;
    PropertyCell<double> x, y;
    // Gathers the distinct spaces the stations lie in; its count decides below whether the
    // interface can be edited.
    bitvector spaces(30);
    for (Archive::ObjectId id : objectIdsOf(m_stations)) {
        const auto station = Archive::getObject<Station>(id, 0);
        if (!station)
            continue;
        bool unnamed = false;
        name.add(Station::getDisplayName(id, false, &unnamed));
        generated.add(unnamed);
        number.add(station->identity.number());
        space.add(station->location.spaceId);
        x.add(station->location.position.x());
        y.add(station->location.position.y());
        // Keeps the bit index within the 30 bits of the set. A station whose space id is 30 or
        // more adds nothing to the count.
        if (station->location.spaceId < 30)
            spaces.setBit(station->location.spaceId, false);
    }
    if (name != m_name || generated != m_nameGenerated) {
        m_name = name;
        m_nameGenerated = generated;
        emitValueChanged(Name);
    }
    if (number != m_number) {
        m_number = number;
        emitValueChanged(Number);
        emitFlagsChanged(Number);
    }
    // flags ties X and Y to this cell, so a change here can enable or disable both even if the
    // coordinates stay the same.
    if (space != m_space) {
        m_space = space;
        emitValueChanged(Space);
        emitFlagsChanged(X);
        emitFlagsChanged(Y);
    }
    if (x != m_x) {
        m_x = x;
        emitValueChanged(X);
    }
    if (y != m_y) {
        m_y = y;
        emitValueChanged(Y);
    }
    // Must come before the actions are updated, because appKind below is read from m_kind, which
    // this call brings up to date.
    refreshDevices();

    const size_t count = m_stations.count();
    const bool one = count == 1;
    const bool appKind = m_kind.holds(AppStationKind);
    // All the selected stations have to lie in one space. Stations in spaces 2 and 2 give a count
    // of 1 and enable it; 2 and 5 give 2 and do not.
    m_actions[EditInterfaceAction]->setEnabled(count > 0 && spaces.count() == 1);
    // A station with no device yet counts as not the app kind: it is the
    // one most in need of a device.
    m_actions[ChangeStationAction]->setEnabled(one && !appKind);
    for (int id : {ReloadFirmwareAction, ConfigureStationAction}) {
        m_actions[size_t(id)]->setEnabled(one);
        // Stations of the app kind lose these two actions altogether. A mixed selection keeps them
        // visible but disabled, since count is not 1.
        m_actions[size_t(id)]->setVisible(!appKind);
    }
    m_actions[DeleteAction]->setEnabled(count > 0);
    m_actions[PreviewInterfaceAction]->setEnabled(one);
    updateChangeStationTexts();
}

// Rebuilds the device cells from m_stations as last stored, without asking for the selection
// again, so it can run alone after a network event.
void StationPropertyModel::refreshDevices()
{
    PropertyCell<quint8> kind;
    PropertyCell<QString> serial;
    PropertyCell<bool> online;
    PropertyCell<quint32> version;
    PropertyCell<QString> address;
    // Counts the devices found, not the stations selected.
    int count = 0;
    for (Archive::ObjectId id : objectIdsOf(m_stations)) {
        const Archive::ObjectId deviceId = UsageTracker::remoteDeviceFor(id, 0);
        const auto device = deviceId == Archive::INVALID_OBJECT ? Archive::ObjectPtr<RemoteDevice>()
                                                                : Archive::getObject<RemoteDevice>(deviceId, 0);
        // A station without a device adds nothing to the cells. Next to one that has a device it
        // therefore does not make the serial or kind mixed.
        if (!device)
            continue;
        const NodeKey key{device->key().type, device->nameFor(0)};
        // Without a network a default NodeInfo stands in, so the rest of the loop needs no special
        // case.
        const NodeInfo info = m_services.network ? m_services.network->nodeInfo(key) : NodeInfo();
        kind.add(key.deviceType);
        serial.add(key.serial);
        // Online: an address on the network, or failing that a cloud id.
        online.add(!info.address.ip().isNull() || !info.cloud.deviceId.isNull());
        // Added for offline devices as well; value keeps it back until the online cell holds true.
        version.add(versionWord(info.version));
        // A device reached through its cloud id alone is online but has no address, so its entry
        // is an empty text.
        address.add(info.address.ip().isNull() ? QString() : info.address.ip().toString());
        ++count;
    }
    if (serial != m_serial) {
        m_serial = serial;
        // value builds DeviceKey from the serial and lets it decide whether Online has an answer,
        // so both can change along with it.
        for (int32_t id : {SerialNumber, DeviceKey, Online})
            emitValueChanged(id);
    }
    if (kind != m_kind) {
        m_kind = kind;
        // The kind is the other half of commonKey, so the key is announced again even when the
        // serial is unchanged.
        emitValueChanged(DeviceKey);
        emitFlagsChanged(DeviceSettings);
    }
    if (online != m_online) {
        m_online = online;
        emitValueChanged(Online);
    }
    if (version != m_version) {
        m_version = version;
        emitValueChanged(FirmwareVersion);
    }
    if (address != m_address) {
        m_address = address;
        emitValueChanged(IpAddress);
    }
    // Announced apart from the kind because the count can change alone, as when a second device of
    // the same kind joins the selection and DeviceSettings has to disappear.
    if (count != m_deviceCount) {
        m_deviceCount = count;
        emitFlagsChanged(DeviceSettings);
    }
}
