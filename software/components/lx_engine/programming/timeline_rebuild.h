#pragma once

// The programming rebuilds that an edit of a timeline target calls for.
// Commands and the engine services collect them inside their edit
// transaction and hand the map to the build queue after the commit.

#include "lx_objects/fixture.h"

#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <set>

class Timeline;

namespace VastelOperations {

// Per timeline ObjectId, the rebuild keys of the timeline (time points, frame
// arrays to render again), as TimelineChangeSet codes them.
using PendingRebuild = std::map<quint32, std::set<quint32>>;

// Adds the rebuild keys of every timeline element that uses the key. With the
// point flag set, time points are keyed as marked points, and fixture and
// fixture-element keys contribute their times at all; every frame array of a
// using element gets a new UUID (its files are stale) and is rendered again.
// Adds the element's start and end as time-point keys; marked with the flag.
void addElementTimeKeys(const Timeline &timeline, quint32 element, bool pointFlag, std::set<quint32> &keys);

void collectTimelineElementsUsing(FixOrGroupKey key, PendingRebuild &pending, bool pointFlag,
                                  uint32_t dbId = 0);

// The elements that use a space (its kind-22 key), or each space of a set.
void collectSpaceRebuild(quint32 spaceId, PendingRebuild &pending);
void collectSpaceRebuild(const bitvector &spaces, PendingRebuild &pending);
// Collects a space's rebuild and hands it to the build queue at once.
void rebuildProgrammingForSampler(quint32 spaceId);

// A build worker finishing a render commits its frame array; an edit whose
// transaction renews or puts back a frame array fails its commit when that
// happens in between. Such edits call this before their transaction opens:
// while the project holds any frame array it waits until the build queue is
// idle.
void waitForBuildsBeforeFrameArrayEdit();

// The targets that stand for every fixture: group 1 and every timeline number.
void seedTargetClosure(std::set<FixOrGroupKey> &keys);
// Adds the fixture's key (or its element's, for an element id other than -1),
// every group that holds it with, recursively, the groups holding those, and
// every pixel matrix that places it. A key already in the set adds nothing.
void collectTargetClosure(quint32 fixtureId, qint32 elementId, std::set<FixOrGroupKey> &keys);

} // namespace VastelOperations
