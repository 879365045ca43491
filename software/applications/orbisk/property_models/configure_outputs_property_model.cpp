/*
 * Holds a copy of controller 0's output settings, answers property reads from it and turns edits
 * into undo commands. An edit through setValue() does not touch the copy: it is pushed as a
 * command, and the copy follows when onControllersChanged() is handed the changed controller and
 * signals what differs. The output type is the exception, as it lives in the model alone and
 * decides which settings are visible. The alternate address is checked again after a load or a
 * change, and the result drives the fix action. Until refresh() has run, the defaults of Settings
 * are what value() returns.
 */
#include "orbisk/property_models/configure_outputs_property_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/controller_commands.h"

#include "lx_objects/controller.h"

#include "os/socket_address.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup misses and
// the source text comes back untranslated.
QString outputsTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

// Takes the enum itself or anything that converts to a number, so a variant holding 2 becomes
// RefreshFast for DmxRefreshRate. A value that does not convert, such as the text "abc", gives
// Enum(0). The number is not compared with the enum's members.
template <class Enum> Enum enumOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Enum>())
        return value.value<Enum>();
    bool ok = false;
    const uint converted = value.toUInt(&ok);
    return ok ? Enum(converted) : Enum(0);
}

// Text that is not an address yields a null QHostAddress, which ipv4Of() then turns into 0.
QHostAddress addressOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QHostAddress>())
        return value.value<QHostAddress>();
    return QHostAddress(value.toString());
}

quint32 ipv4Of(const QHostAddress &address)
{
    bool ok = false;
    const quint32 number = address.toIPv4Address(&ok);
    return ok ? number : 0;
}

// Visible without Enabled keeps a setting on show but closed to edits; OutputsHidden is the
// reverse, with the Visible bit missing.
const AbstractPropertyModel::Flags OutputsShown = AbstractPropertyModel::Flags(AbstractPropertyModel::Visible);
const AbstractPropertyModel::Flags OutputsHidden = AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled);
const AbstractPropertyModel::Flags OutputsBoth =
    AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// A controller kind without a place for a setting ignores its write: that
// edit would be an undo step that changes nothing.
template <class Write, class Read> bool controllerKeeps(Write write, Read read)
{
    const auto controller = Archive::findObject<Controller>(0, 0);
    // With no controller to try the write on, the edit is let through to push().
    if (!controller)
        return true;
    // The write goes to a copy, so the trial leaves the archived controller alone. If 1 is written
    // and the copy still reads 0, the result is false and the caller pushes nothing.
    Controller trial(*controller);
    write(trial);
    return read(trial);
}

} // namespace

// The fix action starts disabled because m_problems starts at 0; updateAlternateIpProblems() keeps
// the two in step from then on.
ConfigureOutputsPropertyModel::ConfigureOutputsPropertyModel(LumekAppEngine *engine,
                                                             std::function<LumekUndoManager *()> undo, QObject *parent)
    : AbstractPropertyModel(parent), m_engine(engine), m_undo(std::move(undo))
{
    qRegisterMetaType<OutputDriverType>("OutputDriverType");
    qRegisterMetaType<DmxRefreshRate>("DmxRefreshRate");
    m_fixAction = new QAction(this);
    m_fixAction->setEnabled(false);
    // The fix does not repair the address or mask. It switches the alternate address off, through
    // the same undoable command as an edit, and a configuration that is off counts as free of
    // problems.
    connect(m_fixAction, &QAction::triggered, this, [this] { setUseAlternateIp(false); });
    ConfigureOutputsPropertyModel::retranslateActions();
}

// The engine is asked for its undo manager at each push, not once here, so it must outlive the
// model. A null engine gives a null manager, and push() then returns false.
ConfigureOutputsPropertyModel::ConfigureOutputsPropertyModel(LumekAppEngine *engine, QObject *parent)
    : ConfigureOutputsPropertyModel(
          engine, [engine] { return engine ? engine->undoManager() : nullptr; }, parent)
{
}

ConfigureOutputsPropertyModel::~ConfigureOutputsPropertyModel() = default;

QVariant ConfigureOutputsPropertyModel::value(int32_t id) const
{
    const Settings &s = m_settings;
    switch (id) {
    case OutputType: return QVariant::fromValue(OutputDriverType(m_outputType));
    case RefreshRate: return QVariant::fromValue(DmxRefreshRate(s.refreshRate));
    case UseAlternateIp: return s.useAlternateIp;
    case AlternateIpAddress: return QVariant::fromValue(s.address);
    case AlternateSubnetMask: return QVariant::fromValue(s.mask);
    case AlternateIpProblems: return m_problems;
    case VlanTag: return int(s.vlanTag);
    case DmxMirrored: return s.dmxMirrored;
    case ArtNetBroadcastDisabled: return s.artNetBroadcastDisabled;
    case ArtPollEnabled: return s.artPollEnabled;
    case ArtSyncEnabled: return s.artSyncEnabled;
    case KinetSyncEnabled: return s.kinetSyncEnabled;
    default: return QVariant();
    }
}

// The protocol settings follow m_outputType: Art-Net shows ArtNetBroadcastDisabled, ArtPollEnabled
// and ArtSyncEnabled and hides DmxMirrored and KinetSyncEnabled. A case that starts to depend on
// m_outputType or useAlternateIp also needs its id in the matching emitFlagsChanged() loop, in
// setValue() or onControllersChanged(), or views keep the old flags.
AbstractPropertyModel::Flags ConfigureOutputsPropertyModel::flags(int32_t id) const
{
    switch (id) {
    case UseAlternateIp: return m_outputType == UniverseKey::Dmx ? OutputsHidden : OutputsBoth;
    case AlternateIpAddress:
    case AlternateSubnetMask:
    case VlanTag: return m_settings.useAlternateIp ? OutputsBoth : OutputsShown;
    case AlternateIpProblems: return m_problems == 0 ? OutputsHidden : OutputsBoth;
    case DmxMirrored: return m_outputType == UniverseKey::Dmx ? OutputsBoth : OutputsHidden;
    case ArtNetBroadcastDisabled:
    case ArtPollEnabled:
    case ArtSyncEnabled: return m_outputType == UniverseKey::ArtNet ? OutputsBoth : OutputsHidden;
    case KinetSyncEnabled: return m_outputType == UniverseKey::Kinet ? OutputsBoth : OutputsHidden;
    default: return OutputsBoth;
    }
}

QAction *ConfigureOutputsPropertyModel::action(int32_t id) const
{
    return id == FixAlternateIpAction ? m_fixAction : nullptr;
}

// These are Property values. AlternateIpProblems, 5, is not listed, though value() and flags()
// answer for it.
std::vector<int32_t> ConfigureOutputsPropertyModel::properties() const { return {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}; }

void ConfigureOutputsPropertyModel::retranslateActions()
{
    m_fixAction->setText(outputsTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Fix the alternate IP")));
}

ConfigureOutputsPropertyModel::Settings ConfigureOutputsPropertyModel::settingsOf(const Controller &c)
{
    Settings s;
    s.refreshRate = c.refreshRate();
    s.useAlternateIp = c.useAlternateIpAddress();
    s.address = QHostAddress(c.ipAddress());
    s.mask = QHostAddress(c.subnetMask());
    s.vlanTag = c.vlanTag(0);
    s.dmxMirrored = c.dmxMirrored();
    s.artNetBroadcastDisabled = c.artNetBroadcastDisabled();
    // Inverted here on reading and again in setValue() on writing; the two must change together.
    s.artPollEnabled = !c.artPollDisabled();
    s.artSyncEnabled = c.artSyncEnabled();
    s.kinetSyncEnabled = c.kinetSyncEnabled();
    return s;
}

// Loads without signalling the settings themselves; just a changed problem mask is announced. If
// there is no controller, the settings held so far stay.
void ConfigureOutputsPropertyModel::refresh()
{
    if (const auto controller = Archive::getObject<Controller>(0, 0))
        m_settings = settingsOf(*controller);
    updateAlternateIpProblems();
}

// Takes over the differences one by one and signals those alone. Each value is stored before its
// signal, so a slot that calls value() already reads the new one. The controller's id is not
// checked, so the caller must pass the one this model shows.
void ConfigureOutputsPropertyModel::onControllersChanged(const Controller *changed)
{
    if (!changed)
        return;
    const Settings s = settingsOf(*changed);
    Settings &held = m_settings;
    if (s.refreshRate != held.refreshRate) {
        held.refreshRate = s.refreshRate;
        emitValueChanged(RefreshRate);
    }
    if (s.useAlternateIp != held.useAlternateIp) {
        held.useAlternateIp = s.useAlternateIp;
        emitValueChanged(UseAlternateIp);
        // These three are editable only while the alternate address is on, so their flags change
        // with it even when their values do not.
        for (int id : {AlternateIpAddress, AlternateSubnetMask, VlanTag})
            emitFlagsChanged(id);
    }
    if (s.address != held.address) {
        held.address = s.address;
        emitValueChanged(AlternateIpAddress);
    }
    if (s.mask != held.mask) {
        held.mask = s.mask;
        emitValueChanged(AlternateSubnetMask);
    }
    if (s.vlanTag != held.vlanTag) {
        held.vlanTag = s.vlanTag;
        emitValueChanged(VlanTag);
    }
    // A bool added to Settings needs a row here and a line in settingsOf(), or its changes go
    // unsignalled.
    const std::pair<bool Settings::*, int> flagsTable[] = {
        {&Settings::dmxMirrored, DmxMirrored},
        {&Settings::artNetBroadcastDisabled, ArtNetBroadcastDisabled},
        {&Settings::artPollEnabled, ArtPollEnabled},
        {&Settings::artSyncEnabled, ArtSyncEnabled},
        {&Settings::kinetSyncEnabled, KinetSyncEnabled},
    };
    for (const auto &entry : flagsTable) {
        if (s.*entry.first != held.*entry.first) {
            held.*entry.first = s.*entry.first;
            emitValueChanged(entry.second);
        }
    }
    // Runs last, so that an address and a mask changed together are checked as the new pair.
    updateAlternateIpProblems();
}

// The model holds no gateway, so 0 is passed for it. Mask and gateway are locals, which keeps
// m_settings out of the check's reach.
void ConfigureOutputsPropertyModel::updateAlternateIpProblems()
{
    quint32 problems = 0;
    if (m_settings.useAlternateIp) {
        uint32_t mask = ipv4Of(m_settings.mask);
        uint32_t gateway = 0;
        Tarnix::checkIpv4Settings(ipv4Of(m_settings.address), mask, gateway, &problems);
    }
    if (problems == m_problems)
        return;
    m_problems = problems;
    emitValueChanged(AlternateIpProblems);
    emitFlagsChanged(AlternateIpProblems);
    m_fixAction->setEnabled(problems != 0);
}

// Calling an empty std::function would throw, hence the test before the call. Without a manager
// the command is destroyed with its pointer and the result is false.
bool ConfigureOutputsPropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *undo = m_undo ? m_undo() : nullptr;
    return undo && undo->push(std::move(command));
}

// Setter and getter must belong to the same setting: the getter both judges the trial write and
// serves the command for reading. Merging is requested for the address and the mask, not for the
// other settings.
template <class Value>
bool ConfigureOutputsPropertyModel::pushSetting(const char *text, Value value, void (Controller::*setter)(Value),
                                                Value (Controller::*getter)() const, bool merging)
{
    if (!controllerKeeps([&](Controller &c) { (c.*setter)(value); },
                         [&](const Controller &c) { return (c.*getter)() == value; }))
        return false;
    return push(std::make_unique<SetPropertyCommand<Controller, Value, Value>>(
        QCoreApplication::translate("AbstractPropertyModel", text), std::vector<Archive::ObjectId>{0}, value, setter,
        [getter](const Controller &c) { return (c.*getter)(); }, merging, -1));
}

bool ConfigureOutputsPropertyModel::setUseAlternateIp(bool use)
{
    return pushSetting<bool>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Use Alternate IP Address"), use,
                             &Controller::setUseAlternateIpAddress, &Controller::useAlternateIpAddress, false);
}

// True means that the output type changed or a command was accepted, not that value() already
// returns the new setting.
bool ConfigureOutputsPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case OutputType: {
        const quint16 type = quint16(enumOf<OutputDriverType>(value));
        if (type == m_outputType)
            return false;
        // No command is pushed for the type, so undo does not bring the previous one back.
        m_outputType = type;
        emitValueChanged(OutputType);
        for (int flagId : {UseAlternateIp, DmxMirrored, ArtNetBroadcastDisabled, ArtPollEnabled, ArtSyncEnabled,
                           KinetSyncEnabled})
            emitFlagsChanged(flagId);
        return true;
    }
    case RefreshRate:
        return pushSetting<quint8>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Refresh Rate"),
                                   quint8(enumOf<DmxRefreshRate>(value)), &Controller::setRefreshRate,
                                   &Controller::refreshRate, false);
    case UseAlternateIp: return setUseAlternateIp(value.toBool());
    case AlternateIpAddress:
        return pushSetting<quint32>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set IP Address"),
                                    ipv4Of(addressOf(value)), &Controller::setIpAddress, &Controller::ipAddress, true);
    case AlternateSubnetMask:
        return pushSetting<quint32>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Subnet Mask"),
                                    ipv4Of(addressOf(value)), &Controller::setSubnetMask, &Controller::subnetMask,
                                    true);
    case VlanTag: {
        const quint16 tag = quint16(value.toUInt());
        // The tag's accessors take an index besides the value and do not fit pushSetting(), so the
        // trial write is spelled out here. Index 0 must match the one in settingsOf().
        if (!controllerKeeps([tag](Controller &c) { c.setVlanTag(0, tag); },
                             [tag](const Controller &c) { return c.vlanTag(0) == tag; }))
            return false;
        return push(std::make_unique<SetControllerVlanTagCommand>(tag));
    }
    // Goes straight to push() without a trial write, as ArtPollEnabled does below.
    case DmxMirrored: return push(std::make_unique<SetDmxMirroredCommand>(value.toBool(), m_engine));
    case ArtNetBroadcastDisabled:
        return pushSetting<bool>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Art-Net Broadcast Disabled"),
                                 value.toBool(), &Controller::setArtNetBroadcastDisabled,
                                 &Controller::artNetBroadcastDisabled, false);
    case ArtPollEnabled: {
        // The controller stores the inverse: a disabled flag.
        using Command = SetPropertyCommand<Controller, bool, bool>;
        // Ticking ArtPollEnabled stores false through setArtPollDisabled(), and clearing it stores
        // true.
        return push(std::make_unique<Command>(
            outputsTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set ArtPoll Enabled")),
            std::vector<Archive::ObjectId>{0}, !value.toBool(), &Controller::setArtPollDisabled,
            [](const Controller &c) { return c.artPollDisabled(); }, false, -1));
    }
    case ArtSyncEnabled:
        return pushSetting<bool>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set ArtSync Enabled"), value.toBool(),
                                 &Controller::setArtSyncEnabled, &Controller::artSyncEnabled, false);
    case KinetSyncEnabled:
        return pushSetting<bool>(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set KiNET Sync Enabled"),
                                 value.toBool(), &Controller::setKinetSyncEnabled, &Controller::kinetSyncEnabled,
                                 false);
    default: return false;
    }
}
