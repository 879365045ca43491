/*
 * Creates, deletes, restores and moves universes and power supplies in database 0, and removes or
 * restores patch records. Each change to an archive object is paired with a call that keeps the
 * usage tracker's index in step. Deletions hand back the removed object, which restoring a
 * universe takes as its input. Patch edits first touch all universes and gather what they affect
 * in a collector, which then adds the dependent timeline elements to the caller's pending rebuild.
 */
#include "lx_gui/operations/universe_operations.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/dali_interface.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace VastelOperations {

namespace {

constexpr quint32 universeOpsUniverseBits = 64;
// A project holds one DALI interface.
constexpr quint32 universeOpsDaliBits = 1;
// Target key kinds: this one names a whole DALI interface, the next one a single scene of it.
constexpr quint8 universeOpsInterfaceKind = 6;
constexpr quint8 universeOpsDaliSceneKind = 8;
constexpr quint32 universeOpsDaliScenes = 16;
// Gateway modes written to the remote device of a TemDmx universe: 1 when the universe is deleted,
// 3 when it is restored.
constexpr quint8 universeOpsPortOff = 1;
constexpr quint8 universeOpsPortDmx = 3;

// Universes whose patch changed and the targets the change reaches.
class PatchChangeCollector
{
public:
    PatchChangeCollector() { seedTargetClosure(m_targets); }

    // The fixture as a whole is always collected, with -1 for the element. An entry for element 3
    // of fixture 12 adds the targets of (12, -1) and then those of (12, 3).
    void add(const PatchRecordContainer::Entry &entry)
    {
        m_universes.setBit(entry.universeId, false);
        collectTargetClosure(entry.fixtureId, -1, m_targets);
        if (entry.elementId != PatchRecordContainer::NoId)
            collectTargetClosure(entry.fixtureId, qint32(entry.elementId), m_targets);
    }

    // Run once after the last add. Universes are kept as bits, so many entries on one universe
    // cost a single pass.
    void collectInto(PendingRebuild &pending) const
    {
        for (const FixOrGroupKey &key : m_targets)
            collectTimelineElementsUsing(key, pending, true);
        bitvector dali(universeOpsDaliBits);
        for (auto id = m_universes.find_first(); id != bitvector::npos; id = m_universes.find_next(id)) {
            const auto universe = Archive::getLatestObject<Universe>(Archive::ObjectId(id), 0);
            // A patch record may name a universe that is gone; its fixtures were still collected
            // above.
            if (!universe)
                continue;
            UsageTracker::invalidatePatchTotal(universe->controllerId(), 0);
            // For a DALI universe the key's number is the interface id, which the second loop
            // uses.
            if (universe->key().kind == UniverseKey::Dali)
                dali.setBit(universe->key().number, false);
        }
        for (auto id = dali.find_first(); id != bitvector::npos; id = dali.find_next(id)) {
            // Elements that use the interface itself are collected even when the interface object
            // is missing; only the scenes need the object.
            collectTimelineElementsUsing(FixOrGroupKey(universeOpsInterfaceKind, quint16(id)), pending, true);
            const auto daliInterface = Archive::getObject<DaliInterface>(Archive::ObjectId(id), 0);
            if (!daliInterface)
                continue;
            for (quint32 scene = 0; scene < universeOpsDaliScenes; ++scene) {
                // Only scenes with an entry in the groups are looked up. Scene 5 of interface 0
                // gives the key (8, 0, 5).
                if (daliInterface->groups.count(scene))
                    collectTimelineElementsUsing(
                        FixOrGroupKey(universeOpsDaliSceneKind, quint16(id), quint8(scene)), pending, true);
            }
        }
    }

private:
    bitvector m_universes{universeOpsUniverseBits};
    std::set<FixOrGroupKey> m_targets;
};

// The entry's channels that lie inside the universe's channel table.
std::pair<int, int> universeOpsChannels(const PatchRecordContainer::Entry &entry)
{
    // The range is half open and both ends are clamped. If the table held 512 channels, address
    // 510 with 4 channels would give 510 to 512, and an address past the end gives an empty range.
    const int first = std::min<int>(entry.address, Universe::PRIORITY_COUNT);
    const int last = std::min<int>(int(entry.address) + int(entry.channelCount), Universe::PRIORITY_COUNT);
    return {first, last};
}

} // namespace

Archive::ObjectId createUniverse(Archive::ObjectId controller, const UniverseKey &key)
{
    Archive::ObjectPtr<Archive::ObjectBase> object(new Universe(controller, key), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Universe::ARRAY_ID, id, object, 0);
    // The tracker is given the object as the archive now holds it, under its new id.
    UsageTracker::addUniverse(*Archive::getLatestObject<Universe>(id, 0), 0);
    return id;
}

Archive::ObjectPtr<Universe> deleteUniverse(Archive::ObjectId id)
{
    // This pointer keeps the universe alive after its removal, so the key can still be read below
    // and the caller can restore it later.
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(id, 0);
    // A missing universe is the archive's error 19.
    Archive::removeObject(Universe::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(universe), 0);
    // For a TemDmx universe the key's number is the id of the remote device that drives it.
    if (universe->key().kind == UniverseKey::TemDmx)
        setRemoteDevicePortMode(universe->key().number, universeOpsPortOff);
    UsageTracker::removeUniverse(*universe, 0);
    return universe;
}

// For callers that need no undo; the removed universes are released on return.
void deleteUniverses(const bitvector &universes)
{
    std::vector<Archive::ObjectPtr<Universe>> dropped;
    deleteUniversesInto(universes, dropped);
}

void deleteUniversesInto(const bitvector &universes, std::vector<Archive::ObjectPtr<Universe>> &removed)
{
    for (auto id = universes.find_first(); id != bitvector::npos; id = universes.find_next(id))
        removed.push_back(deleteUniverse(Archive::ObjectId(id)));
}

void restoreUniverse(const Archive::ObjectPtr<Universe> &universe)
{
    Archive::restoreObject(Universe::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(universe),
                           Archive::INVALID_OBJECT, 0);
    // The port is set to mode 3 without regard to the mode it had before the deletion.
    if (universe->key().kind == UniverseKey::TemDmx)
        setRemoteDevicePortMode(universe->key().number, universeOpsPortDmx);
    UsageTracker::addUniverse(*universe, 0);
}

// Runs in list order and adds to the bits the caller already has in the set.
void restoreUniverses(const std::vector<Archive::ObjectPtr<Universe>> &removed, bitvector &restored)
{
    for (const Archive::ObjectPtr<Universe> &universe : removed) {
        restoreUniverse(universe);
        restored.setBit(universe->objectId(), true);
    }
}

// The tracker must drop the universe while it still carries the old controller id. With the id
// changed first, the removal would be made in the name of the new controller.
void moveUniverseToController(Universe &universe, Archive::ObjectId controller)
{
    UsageTracker::removeUniverse(universe, 0);
    universe.setControllerId(controller);
    UsageTracker::addUniverse(universe, 0);
}

void moveDaliInterfaceUniverse(Archive::ObjectId daliInterface, Archive::ObjectId controller)
{
    // The device-number map of the index holds the DALI universes by interface.
    const Archive::ObjectId id = UsageTracker::universeOfRemoteDevice(daliInterface, 0);
    // An interface without a universe has nothing to move.
    if (id == Archive::INVALID_OBJECT)
        return;
    if (const auto universe = Archive::editObject<Universe>(id, 0))
        moveUniverseToController(*universe, controller);
}

// Answers the previous mode. A missing device, or one without a TemA block, changes nothing and
// answers 1, which a caller cannot tell from a port that was already off.
quint8 setRemoteDevicePortMode(Archive::ObjectId id, quint8 mode)
{
    const auto device = Archive::editObject<RemoteDevice>(id, 0);
    RemoteDeviceBlocks::TemA *gateway = device ? device->block<RemoteDeviceBlocks::TemA>() : nullptr;
    if (!gateway)
        return universeOpsPortOff;
    const quint8 previous = gateway->gatewayMode;
    gateway->gatewayMode = mode;
    return previous;
}

// The supply must be in the archive before it gets a number, because the tracker records numbers
// against the object's id.
Archive::ObjectId createKinetPowerSupply(const KinetPowerSupplyDescription &description, quint32 requestedNumber)
{
    auto *supply = new KinetPowerSupply;
    description.type.applyTo(*supply);
    supply->address = description.address;
    supply->secondText.clear();
    Archive::ObjectPtr<Archive::ObjectBase> object(supply, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(KinetPowerSupply::ARRAY_ID, id, object, 0);
    quint32 number = requestedNumber;
    // Zero means no wish. A requested 7 is claimed when it is free; when it is taken, the tracker
    // allocates another number and no error is raised.
    if (number != 0 && UsageTracker::isUserNumberFree(KinetPowerSupply::ARRAY_ID, number, id, 0))
        UsageTracker::claimUserNumber(KinetPowerSupply::ARRAY_ID, number, true, id, 0);
    else
        number = UsageTracker::allocateUserNumber(KinetPowerSupply::ARRAY_ID, id, 0);
    // Fetched again by id so that number and name land on the editable object in the archive.
    const auto added = Archive::editObject<KinetPowerSupply>(id, 0);
    added->userId.setNumber(number);
    added->userId.setName(description.name);
    UsageTracker::setKinetPowerSupplyIdentity(description.address, id, true, 0);
    return id;
}

// Address and number are read from the kept pointer after the removal. A number of zero was never
// claimed, so there is nothing to release.
Archive::ObjectPtr<KinetPowerSupply> deleteKinetPowerSupply(Archive::ObjectId id)
{
    const Archive::ObjectPtr<KinetPowerSupply> supply = Archive::getObject<KinetPowerSupply>(id, 0);
    Archive::removeObject(KinetPowerSupply::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(supply), 0);
    UsageTracker::setKinetPowerSupplyIdentity(supply->address, id, false, 0);
    if (supply->userId.number() != 0)
        UsageTracker::releaseUserNumber(KinetPowerSupply::ARRAY_ID, supply->userId.number(), id, 0);
    return supply;
}

void deleteKinetPowerSupplies(const bitvector &supplies)
{
    for (auto id = supplies.find_first(); id != bitvector::npos; id = supplies.find_next(id))
        deleteKinetPowerSupply(Archive::ObjectId(id));
}

// Takes the records out of their universes and, when saved is given, stores the channel priorities
// that restorePatchesWithUsers needs. Empty records return early and leave saved as it was.
void removePatchesWithUsers(const PatchRecordContainer &records, SavedChannelBytes *saved, PendingRebuild &pending)
{
    if (records.empty())
        return;
    if (saved)
        saved->clear();
    PatchChangeCollector collector;
    for (const PatchRecordContainer::Entry &entry : records) {
        if (const auto universe = Archive::editObject<Universe>(entry.universeId, 0))
            universe->removePatchRecord(PatchRecordContainer::universeEntryOf(entry));
        // Collected even if the universe no longer exists, so the users of the fixture are still
        // rebuilt.
        collector.add(entry);
        if (!saved)
            continue;
        const auto committed = Archive::getObject<Universe>(entry.universeId, 0);
        // Only Sacn universes have their priorities saved and reset.
        if (!committed || committed->key().kind != UniverseKey::Sacn)
            continue;
        const auto universe = Archive::editObject<Universe>(entry.universeId, 0);
        const std::pair<int, int> channels = universeOpsChannels(entry);
        std::vector<quint8> bytes;
        // Each old priority is stored before 255 overwrites it.
        for (int channel = channels.first; channel < channels.second; ++channel) {
            bytes.push_back(universe->channelPriority(channel));
            universe->setChannelPriority(channel, 255);
        }
        // One list is pushed for each Sacn entry, even an empty one, because the restore pairs
        // lists with entries purely by order.
        saved->push_back(std::move(bytes));
    }
    collector.collectInto(pending);
}

// Expects the same records in the same order as the removal that filled saved.
void restorePatchesWithUsers(const PatchRecordContainer &records, const SavedChannelBytes *saved,
                             PendingRebuild &pending)
{
    if (records.empty())
        return;
    PatchChangeCollector collector;
    // Without saved bytes the iterator is a placeholder; the test for saved comes first in the
    // loop and keeps it from being compared or read.
    auto cursor = saved ? saved->begin() : SavedChannelBytes::const_iterator();
    for (const PatchRecordContainer::Entry &entry : records) {
        const auto universe = Archive::editObject<Universe>(entry.universeId, 0);
        // Unlike the removal, a missing universe is an error here. The throw leaves earlier
        // entries restored and pending without the collected elements.
        if (!universe)
            throw Archive::archive_exception(32, entry.universeId, Universe::ARRAY_ID, 0);
        universe->addPatchRecord(PatchRecordContainer::universeEntryOf(entry));
        collector.add(entry);
        // Entries of other kinds do not advance the cursor, since no list was saved for them.
        if (!saved || cursor == saved->end() || universe->key().kind != UniverseKey::Sacn)
            continue;
        const std::pair<int, int> channels = universeOpsChannels(entry);
        // Stops at the shorter of range and list. Three bytes saved for address 100 go back to
        // channels 100, 101 and 102.
        for (int channel = channels.first, i = 0; channel < channels.second && i < int(cursor->size()); ++channel, ++i)
            universe->setChannelPriority(channel, (*cursor)[size_t(i)]);
        ++cursor;
    }
    // Comes after the loop so that the rebuild covers all restored records at once.
    collector.collectInto(pending);
}

bool confirmUniverseCapacity(quint64 n)
{
    return confirmCapacity(Universe::ARRAY_ID, n);
}

} // namespace VastelOperations
