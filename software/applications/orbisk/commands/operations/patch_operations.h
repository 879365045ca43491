#pragma once

// What the fixture and patch commands share: re-patching a fixture where
// another lay, moving a placement to another fixture, the fixtures a patch
// removal leaves unpatched and unplaced, and the controller's channel limit.

#include "lx_engine/programming/patch_record_container.h"

#include "tarnix_core/util/bitvector.h"

#include <functional>

class ControllerPatchTally;

namespace LumekOperations {

// The fixture patched at each record's start on its universe and patch point.
PatchRecordContainer repatchFixtureFromRecords(const PatchRecordContainer &records, quint32 fixtureId);
void moveInstanceToFixture(quint32 targetFixture, quint32 instanceId);
// Fixtures the removal of the records leaves without a patch and that no
// instance places on the plan.
bitvector orphanedFixtures(const PatchRecordContainer &records);
// The tally of controller 0 without the removed records, with what the adder
// plans; a total above the controller's limit (0: none) is refused with a box.
// Whether channels from the start lie inside the universe (latest view); a
// missing universe holds none.
bool rangeFitsUniverse(quint32 universeId, quint32 startAddress, quint64 channels);
bool recordsFitUniverses(const PatchRecordContainer &records);
// The records of the current patch that share a channel with a planned one
// (or with the range from the start on the universe), other than those the
// edit takes away anyway: an edit that adds the plan displaces them, so that
// no channel is claimed twice.
PatchRecordContainer recordsCoveredBy(const PatchRecordContainer &planned, const PatchRecordContainer &removed);
PatchRecordContainer recordsCoveringRange(quint32 universeId, quint32 startAddress, quint64 channels,
                                          const PatchRecordContainer &removed);
// Whether two planned records share a channel.
bool recordsOverlapEachOther(const PatchRecordContainer &planned);
PatchRecordContainer mergedRecords(const PatchRecordContainer &a, const PatchRecordContainer &b);
bool confirmPatchCapacity(const PatchRecordContainer &removed, const std::function<void(ControllerPatchTally &)> &adder);

} // namespace LumekOperations
