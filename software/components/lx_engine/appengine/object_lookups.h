#pragma once

// Lookups over sets of object ids and single objects that commands,
// painters, editors and property models ask on the GUI thread. Sets are
// sized to their array: 4000 fixture instances, 2000 fixtures, 30 spaces.

#include "lx_engine/editor/param_edit.h"

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QRectF>

class FixtureInstance;

namespace ObjectLookups {
constexpr quint32 InstanceBits = 4000;
constexpr quint32 FixtureBits = 2000;
constexpr quint32 SpaceBits = 30;
constexpr qint32 MaxFixtureOrder = 2000;
} // namespace ObjectLookups

bitvector fixturesOfFixtureInstances(const bitvector &instances, uint32_t dbId = 0);
// Less every fixture with an instance outside the given ones.
bitvector fullySelectedFixtures(const bitvector &instances, uint32_t dbId = 0);
bitvector elementsOfFixtures(const bitvector &fixtures, uint32_t dbId = 0);
bitvector spacesOfFixtureInstances(const bitvector &instances, uint32_t dbId = 0);
bitvector spacesOfStations(const bitvector &stations, uint32_t dbId = 0);
bitvector spacesOfScenes(const bitvector &scenes, uint32_t dbId = 0);
// Every space for a station that stands in none, else its space and every
// space nested in it at any depth.
bitvector stationSpaces(Archive::ObjectId station, uint32_t dbId = 0);

CommonValue<int> commonSpaceOfScenes(const bitvector &scenes, uint32_t dbId = 0);
CommonValue<int> commonParentOfSpaces(const bitvector &spaces, uint32_t dbId = 0);
CommonValue<int> commonSpaceOfStations(const bitvector &stations, uint32_t dbId = 0);

// The instance's layout times its pitches, centred on the origin; empty
// when its fixture or model is gone (latest view).
QRectF instanceRect(const FixtureInstance &instance, uint32_t dbId = 0);
QRectF instanceRect(Archive::ObjectId instance, uint32_t dbId = 0);

FixtureModelKey fixtureModelKeyOf(Archive::ObjectId fixture, uint32_t dbId = 0);
qint32 fixtureOrder(Archive::ObjectId fixture, uint32_t dbId = 0);
qint32 fixtureOrderOfElement(Archive::ObjectId element, uint32_t dbId = 0);
qint32 nextFixtureOrderInSpace(Archive::ObjectId space, uint32_t dbId = 0);

// The station a touch-panel device is, -1 for other devices.
Archive::ObjectId stationOfRemoteDevice(Archive::ObjectId device, uint32_t dbId = 0);
