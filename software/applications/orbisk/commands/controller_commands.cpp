/*
 * Edits one controller's serial, GPIO inputs, VLAN tag and DMX mirroring, and the settings of the
 * Simple Ethernet API. In each command canExecute() turns away changes that would alter nothing or
 * break a limit, and the edit relies on that check having passed. Most edits run inside
 * recordOrReplay() with the command's undo data, so all their archive changes belong inside that
 * one lambda; the VLAN tag is exchanged with the stored value instead. Commands that remove
 * patches first wait for builds in beforeEdit() and gather the follow-up work in m_pending.
 */
#include "orbisk/commands/controller_commands.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/simple_ethernet_api_settings.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

constexpr Archive::ObjectId controllerCommandsController = 0;
constexpr quint32 controllerCommandsSerialKey = 0;
constexpr Archive::ArrayId controllerCommandsSettingsArray = 0;

// Numbers count from 0 here: 1 is the universe that the comments below call DMX 2.
UniverseKey mirroredUniverseKey()
{
    UniverseKey key;
    key.kind = UniverseKey::Dmx;
    key.number = 1;
    return key;
}

} // namespace

AssignDeviceToControllerCommand::AssignDeviceToControllerCommand(const QString &serial, quint32 capacity,
                                                                 const bitvector &universes, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Set Controller Serial Number"), engine), m_serial(serial), m_capacity(capacity),
      m_universes(universes)
{
}

// The serial alone decides: an equal serial refuses the command whatever the capacity or the
// universes are.
bool AssignDeviceToControllerCommand::canExecute()
{
    const auto controller = Archive::getObject<Controller>(controllerCommandsController, 0);
    return controller && controller->nameFor(controllerCommandsSerialKey) != m_serial;
}

void AssignDeviceToControllerCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void AssignDeviceToControllerCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        const auto controller = Archive::editObject<Controller>(controllerCommandsController, 0);
        controller->setNameFor(controllerCommandsSerialKey, m_serial);
        // The same word a new project's first controller gets its capacity in.
        controller->setChannelCapacity(m_capacity);
        // The patches are looked up while the edit runs, not when the command is made, so they are
        // those the cache holds at that moment for the chosen universes.
        const PatchRecordContainer records = patchCache().records().subsetOfUniverses(m_universes);
        VastelOperations::removePatchesWithUsers(records, nullptr, m_pending);
    });
}

ConfigureGpioInputPortsCommand::ConfigureGpioInputPortsCommand(const GpioInputPort &first,
                                                               const GpioInputPort &second, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Configure Controller Input Ports"), engine), m_ports{first, second}
{
}

bool ConfigureGpioInputPortsCommand::canExecute()
{
    // Both ports are checked against the limits before anything is compared, so one bad port
    // refuses the whole command even if the other holds a valid change.
    for (const GpioInputPort &port : m_ports) {
        if (port.type > MaxMode || port.param2 > MaxHighThreshold)
            return false;
    }
    const auto controller = Archive::getObject<Controller>(controllerCommandsController, 0);
    if (!controller)
        return false;
    // One differing port is enough to run; the command is refused only if both already match.
    for (int i = 0; i < 2; ++i) {
        if (!(controller->gpioInputPort(i) == m_ports[size_t(i)]))
            return true;
    }
    return false;
}

void ConfigureGpioInputPortsCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        const auto controller = Archive::editObject<Controller>(controllerCommandsController, 0);
        Archive::ObjectPtr<IntegrationPropertyLibrary> library;
        // Kept apart from the pointer because editLibrary() may give null: the flag stops a second
        // request for the other port. If neither port changes kind, the library is not opened for
        // editing at all.
        bool fetched = false;
        for (int i = 0; i < 2; ++i) {
            const GpioInputPort &port = m_ports[size_t(i)];
            // Must be read before the next line overwrites it, since the test below compares the
            // old mode with the new one.
            const quint8 oldMode = controller->gpioInputPort(i).type;
            controller->setGpioInputType(i, port.type);
            controller->setGpioInputParam1(i, port.param1);
            controller->setGpioInputParam2(i, port.param2);
            // Only a move between analog and the two digital modes changes
            // which property the input feeds.
            if ((oldMode == 0) == (port.type == 0))
                continue;
            if (!fetched) {
                library = IntegrationPropertyUpkeep::editLibrary();
                fetched = true;
            }
            if (library)
                IntegrationPropertyUpkeep::changeInputPort(*library, controllerCommandsController, quint32(i),
                                                           oldMode != 0, port.type != 0);
        }
        // Runs after the loop, so that bindings are checked against the properties of both ports
        // in their final state.
        if (library)
            VastelOperations::clearUnofferedBindingKeys(*library);
    });
}

SetControllerVlanTagCommand::SetControllerVlanTagCommand(quint16 tag, QUndoCommand *parent)
    : ArchiveCommand(tr("Set VLAN Tag"), parent), m_tag(tag)
{
}

bool SetControllerVlanTagCommand::canExecute()
{
    const auto controller = Archive::getObject<Controller>(controllerCommandsController, 0);
    return controller && controller->vlanTag(controllerCommandsSerialKey) != m_tag;
}

// Exchanges the stored tag with m_tag, so a second call undoes the first: with 5 stored and 20 in
// m_tag, one call leaves 20 stored and 5 in m_tag, and the next restores both. Without a
// controller nothing changes.
void SetControllerVlanTagCommand::swap()
{
    const auto controller = Archive::editObject<Controller>(controllerCommandsController, 0);
    if (!controller)
        return;
    const quint16 current = controller->vlanTag(controllerCommandsSerialKey);
    controller->setVlanTag(controllerCommandsSerialKey, m_tag);
    m_tag = current;
}

SetDmxMirroredCommand::SetDmxMirroredCommand(bool mirrored, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Set DMX Mirrored"), engine), m_mirrored(mirrored)
{
}

bool SetDmxMirroredCommand::canExecute()
{
    const auto controller = Archive::getObject<Controller>(controllerCommandsController, 0);
    if (!controller || controller->dmxMirrored() == m_mirrored)
        return false;
    // A kind that cannot mirror keeps the flag off, and DMX 2 with its patch
    // would go for nothing, past switching back.
    Controller trial(*controller);
    // The setter is tried on a copy, which shows whether the flag is accepted without touching the
    // stored controller.
    trial.setDmxMirrored(m_mirrored);
    if (trial.dmxMirrored() != m_mirrored)
        return false;
    // Besides answering, this check sets m_toRemove, which beforeEdit() and doRedo() use to choose
    // between removing and creating, so it has to run before them.
    m_toRemove = UsageTracker::universeForKey(controllerCommandsController, mirroredUniverseKey());
    const bool exists = m_toRemove != Archive::INVALID_OBJECT;
    // Switching on needs DMX 2 to be there for removal, and switching off needs it to be absent
    // for creation. Any other pairing is refused.
    if (exists != m_mirrored)
        return false;
    // Switching off brings DMX 2 back, which a full universe array refuses.
    return exists || VastelOperations::confirmUniverseCapacity(1);
}

void SetDmxMirroredCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        Archive::editObject<Controller>(controllerCommandsController, 0)->setDmxMirrored(m_mirrored);
        if (m_toRemove == Archive::INVALID_OBJECT) {
            m_created = VastelOperations::createUniverse(controllerCommandsController, mirroredUniverseKey());
            return;
        }
        // DMX 2 plays DMX 1's patch now: its own goes with it, counted and
        // rebuilt as any unpatching is.
        bitvector universe(Archive::arrayCapacity(Universe::ARRAY_ID, 0));
        universe.setBit(m_toRemove, false);
        // The patches go before the universe does, because they are selected by the universe they
        // lie in.
        VastelOperations::removePatchesWithUsers(patchCache().records().subsetOfUniverses(universe), nullptr,
                                                 m_pending);
        VastelOperations::deleteUniverse(m_toRemove);
    });
}

void SetDmxMirroredCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // An invalid id means that the edit will create DMX 2, so there is no existing universe to
    // select.
    if (m_toRemove == Archive::INVALID_OBJECT)
        return;
    bitvector universe(Archive::arrayCapacity(Universe::ARRAY_ID, 0));
    universe.setBit(m_toRemove, false);
    select(Universe::ARRAY_ID, universe, 2);
}

ConfigureSimpleEthernetApiCommand::ConfigureSimpleEthernetApiCommand(LumekAppEngine *engine)
    : LumekUndoCommand(tr("Configure Simple Ethernet API"), engine)
{
}

// Fields left unset are ignored. At least one set field must differ from the stored settings, and
// a set port below LowestPort refuses the whole command, even when the difference lies in another
// field.
bool ConfigureSimpleEthernetApiCommand::canExecute()
{
    const auto settings = Archive::ObjectPtr<SimpleEthernetApiSettings>(
        Archive::getObject(controllerCommandsSettingsArray, SimpleEthernetApiSettings::OBJECT_ID, 0));
    if (!settings)
        return false;
    const bool differs = (enabled && *enabled != settings->enabled) ||
                         (listenPort && *listenPort != settings->listenPort) ||
                         (feedbackEnabled && *feedbackEnabled != settings->feedbackEnabled) ||
                         (feedbackAddress && *feedbackAddress != settings->feedbackAddress) ||
                         (feedbackPort && *feedbackPort != settings->feedbackPort);
    if (!differs)
        return false;
    return !(listenPort && *listenPort < LowestPort) && !(feedbackPort && *feedbackPort < LowestPort);
}

void ConfigureSimpleEthernetApiCommand::doRedo()
{
    recordOrReplay(m_undo, [&] {
        const auto settings = Archive::ObjectPtr<SimpleEthernetApiSettings>(
            Archive::editObject(controllerCommandsSettingsArray, SimpleEthernetApiSettings::OBJECT_ID, 0));
        if (!settings)
            return;
        // Writes each field that was set, equal or not, and leaves the unset ones at their stored
        // values, so a caller can change the port without knowing the rest.
        if (enabled)
            settings->enabled = *enabled;
        if (listenPort)
            settings->listenPort = *listenPort;
        if (feedbackEnabled)
            settings->feedbackEnabled = *feedbackEnabled;
        if (feedbackAddress)
            settings->feedbackAddress = *feedbackAddress;
        if (feedbackPort)
            settings->feedbackPort = *feedbackPort;
    });
}
