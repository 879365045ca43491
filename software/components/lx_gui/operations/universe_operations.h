#pragma once

// Creating, deleting and restoring universes and KiNET power supplies, and
// taking patch entries off their universes or putting them back with every
// timeline element their programming touches. All inside the caller's edit
// transaction on database 0.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QString>

#include <vector>

class PatchRecordContainer;

namespace VastelOperations {

struct KinetPowerSupplyDescription
{
    KinetPowerSupplyType type;
    QString name;
    quint32 address = 0;

    bool operator<(const KinetPowerSupplyDescription &o) const { return address < o.address; }
};

// The channel bytes of each patch entry that lay on an sACN universe, in the
// order of the entries.
using SavedChannelBytes = std::vector<std::vector<quint8>>;

Archive::ObjectId createUniverse(Archive::ObjectId controller, const UniverseKey &key);
Archive::ObjectPtr<Universe> deleteUniverse(Archive::ObjectId universe);
void deleteUniverses(const bitvector &universes);
void deleteUniversesInto(const bitvector &universes, std::vector<Archive::ObjectPtr<Universe>> &removed);
void restoreUniverse(const Archive::ObjectPtr<Universe> &universe);
void restoreUniverses(const std::vector<Archive::ObjectPtr<Universe>> &removed, bitvector &restored);
// The usage index follows the universe to its new controller.
void moveUniverseToController(Universe &universe, Archive::ObjectId controller);
void moveDaliInterfaceUniverse(Archive::ObjectId daliInterface, Archive::ObjectId controller);
// The DMX port mode byte of a TEM gateway; answers the previous byte, 1 when
// the device (or its gateway block) is absent.
quint8 setRemoteDevicePortMode(Archive::ObjectId device, quint8 mode);

Archive::ObjectId createKinetPowerSupply(const KinetPowerSupplyDescription &description, quint32 requestedNumber);
Archive::ObjectPtr<KinetPowerSupply> deleteKinetPowerSupply(Archive::ObjectId supply);
void deleteKinetPowerSupplies(const bitvector &supplies);

// The saved bytes may be null.
void removePatchesWithUsers(const PatchRecordContainer &records, SavedChannelBytes *saved, PendingRebuild &pending);
void restorePatchesWithUsers(const PatchRecordContainer &records, const SavedChannelBytes *saved,
                             PendingRebuild &pending);

bool confirmUniverseCapacity(quint64 n);

} // namespace VastelOperations
