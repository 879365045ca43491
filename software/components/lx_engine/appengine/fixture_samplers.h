#pragma once

// The pixel grid that a space's fixture sampler lays over the fixtures of the
// space, and the pixel matrix that follows it. GUI thread only.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <map>

namespace FixtureSamplers {

using Archive::ObjectId;
using Collector = VastelOperations::PendingRebuild;

// One default slot per sampler id; an id at or past it names no sampler.
constexpr ObjectId CacheSlots = 300;
constexpr quint16 DefaultCells = 32;

struct Resolution
{
    quint16 rows = DefaultCells;
    quint16 columns = DefaultCells;
    bool operator==(const Resolution &o) const { return rows == o.rows && columns == o.columns; }
};

struct Default
{
    FixtureSamplerGeometry geometry;
    Resolution resolution;
};

// (fixture id, element id) to the element's cell.
using PixelMap = std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo>;

// Fitted to the sampled instances of the sampler's space and of every space
// below it (latest view); uncached.
Default computeDefault(ObjectId sampler, uint32_t dbId = 0);

Resolution resolution(ObjectId sampler, uint32_t dbId = 0);
FixtureSamplerGeometry geometry(ObjectId sampler, uint32_t dbId = 0);
Resolution defaultResolution(ObjectId sampler, uint32_t dbId = 0);
FixtureSamplerGeometry defaultGeometry(ObjectId sampler, uint32_t dbId = 0);
void forgetDefault(ObjectId sampler);
// Every sampler's fit, for changes that reach the fixtures other than
// through the sampler updates (an undo replaying recorded edits).
void forgetDefaults();

// The instances of the space whose fixture has no other instance anywhere.
bitvector sampledInstances(ObjectId space, uint32_t dbId = 0);

PixelMap pixelMap(ObjectId sampler, uint32_t dbId = 0);

// Rewrites the sampler's pixel matrix inside the caller's edit when its
// pixel map changed, and collects the rebuilds of the programming that uses
// the sampler or its space.
void updatePixelMatrix(ObjectId sampler, Collector &collector, uint32_t dbId = 0);
void updateSampler(ObjectId sampler, Collector &collector, uint32_t dbId = 0);
void updateSpace(ObjectId space, Collector &collector, uint32_t dbId = 0);
void updateSpaces(const bitvector &spaces, Collector &collector, uint32_t dbId = 0);
void updateSpaceAndAncestors(ObjectId space, Collector &collector, uint32_t dbId = 0);
void updateSpacesAndAncestors(const bitvector &spaces, Collector &collector, uint32_t dbId = 0);
void updateInstanceSpaces(ObjectId instance, Collector &collector, uint32_t dbId = 0);
// Every sampler of the committed database; nothing is queued.
void updateAll(uint32_t dbId = 0);
// Empties every default slot and fills those of the database's samplers from
// it (latest view), so that nothing of a project opened before outlives it.
void rebuildFixtureSamplerIndex(uint32_t dbId = 0);

} // namespace FixtureSamplers
