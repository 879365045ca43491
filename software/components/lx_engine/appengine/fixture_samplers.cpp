#include "lx_engine/appengine/fixture_samplers.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/space_ref.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>

namespace FixtureSamplers {

namespace {

constexpr ObjectId samplersNone = Archive::INVALID_OBJECT;
constexpr quint8 samplersNoDali = 255;

struct SamplersSlot
{
    uint32_t dbId = 0;
    Default value;
};

// Process-wide and unlocked: only the GUI thread asks.
std::array<std::unique_ptr<SamplersSlot>, CacheSlots> &samplersCache()
{
    static std::array<std::unique_ptr<SamplersSlot>, CacheSlots> cache;
    return cache;
}

bool samplersValidId(ObjectId sampler) { return sampler < CacheSlots; }

template <class F> void samplersForEach(const bitvector &bits, F &&f)
{
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        f(ObjectId(bit));
}

// One sampled instance as the default grid sees it: its shrunk rectangle in
// its own frame, where it lies in the sampler's space, and its pitches.
struct SamplersPlaced
{
    QRectF covered;
    QPointF position;
    quint16 angle = 0;
    quint16 hPitch = 0;
    quint16 vPitch = 0;
};

void samplersCollect(ObjectId space, const QPointF &offset, std::set<ObjectId> &visited,
                     std::vector<SamplersPlaced> &placed, uint32_t dbId)
{
    if (!visited.insert(space).second)
        return;
    samplersForEach(sampledInstances(space, dbId), [&](ObjectId id) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(id, dbId);
        const auto fixture = instance ? Archive::getLatestObject<Fixture>(instance->fixture, dbId)
                                      : Archive::ObjectPtr<Fixture>();
        if (!fixture || !Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), dbId))
            return;
        const QRectF rect = instanceRect(*instance, dbId);
        SamplersPlaced entry;
        entry.covered = rect.adjusted(instance->width / 2.0, instance->height / 2.0, -instance->width / 2.0,
                                      -instance->height / 2.0);
        entry.position = offset + instance->location.position;
        entry.angle = instance->angle;
        entry.hPitch = instance->width;
        entry.vPitch = instance->height;
        placed.push_back(entry);
    });
    samplersForEach(UsageTracker::childSpaces(space, 0, dbId), [&](ObjectId child) {
        if (const auto record = Archive::getLatestObject<Space>(child, dbId))
            samplersCollect(child, offset + record->location.position, visited, placed, dbId);
    });
}

QRectF samplersUnite(const QRectF &a, const QRectF &b)
{
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    return QRectF(left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top);
}

quint16 samplersCells(double extent, double pitch)
{
    return quint16(std::min(65535.0, std::floor(extent / pitch) + 1));
}

Default samplersFit(const std::vector<SamplersPlaced> &placed)
{
    Default result;
    bool common = true;
    for (const SamplersPlaced &entry : placed)
        common = common && entry.angle == placed.front().angle;
    const double rotation = common ? placed.front().angle : 0;
    quint16 hPitch = 0xFFFF, vPitch = 0xFFFF;
    QRectF box;
    QTransform back;
    back.rotate(-rotation);
    for (size_t i = 0; i < placed.size(); ++i) {
        const SamplersPlaced &entry = placed[i];
        hPitch = std::min(hPitch, entry.hPitch);
        vPitch = std::min(vPitch, entry.vPitch);
        QRectF bounds;
        if (common) {
            bounds = entry.covered.translated(back.map(entry.position));
        } else {
            QTransform turn;
            turn.rotate(entry.angle);
            bounds = turn.mapRect(entry.covered).translated(entry.position);
        }
        box = i == 0 ? bounds : samplersUnite(box, bounds);
    }
    QTransform forward;
    forward.rotate(rotation);
    const QPointF centre = common ? forward.map(box.center()) : box.center();
    double cellWidth = hPitch, cellHeight = vPitch;
    if (!common)
        cellWidth = cellHeight = std::min(hPitch, vPitch);
    // A pitch of 0 gives no cell size along that axis: one cell spans the
    // fixtures' extent there instead of dividing by zero.
    result.resolution.columns = cellWidth > 0 ? samplersCells(box.width(), cellWidth) : 1;
    result.resolution.rows = cellHeight > 0 ? samplersCells(box.height(), cellHeight) : 1;
    result.geometry.centre = centre;
    result.geometry.size = QSizeF(cellWidth > 0 ? cellWidth * result.resolution.columns : box.width(),
                                  cellHeight > 0 ? cellHeight * result.resolution.rows : box.height());
    result.geometry.rotation = rotation;
    return result;
}

ObjectId samplersSpaceOf(ObjectId sampler, uint32_t dbId)
{
    return samplersValidId(sampler) ? UsageTracker::spaceOfFixtureSampler(sampler, dbId) : samplersNone;
}

const Default &samplersCached(ObjectId sampler, uint32_t dbId, Default &uncached)
{
    if (!samplersValidId(sampler)) {
        uncached = Default();
        return uncached;
    }
    std::unique_ptr<SamplersSlot> &slot = samplersCache()[sampler];
    if (!slot || slot->dbId != dbId) {
        slot = std::make_unique<SamplersSlot>();
        slot->dbId = dbId;
        slot->value = computeDefault(sampler, dbId);
    }
    return slot->value;
}

// A grid position to its cell, or false when outside the grid; floor keeps
// -0.5 out of cell 0.
bool samplersCell(const QPointF &grid, const Resolution &resolution, QPoint &cell)
{
    const double column = std::floor(grid.x());
    const double row = std::floor(grid.y());
    if (!(column >= 0 && column <= resolution.columns - 1 && row >= 0 && row <= resolution.rows - 1))
        return false;
    cell = QPoint(int(column), int(row));
    return true;
}

struct SamplersGrid
{
    QPointF centre;
    QTransform unrotate;
    QPointF half;
    QSizeF cell;
    Resolution resolution;

    QPointF map(const QPointF &plan) const
    {
        const QPointF p = unrotate.map(plan - centre) + half;
        return QPointF(p.x() / cell.width(), p.y() / cell.height());
    }
};

void samplersPlaceInstances(ObjectId space, const QPointF &offset, const SamplersGrid &grid, PixelMap &map,
                            uint32_t dbId)
{
    samplersForEach(sampledInstances(space, dbId), [&](ObjectId id) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(id, dbId);
        const auto fixture = instance ? Archive::getLatestObject<Fixture>(instance->fixture, dbId)
                                      : Archive::ObjectPtr<Fixture>();
        if (!fixture || fixture->daliColourKind() != samplersNoDali)
            return;
        const auto model = Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), dbId);
        if (!model)
            return;
        const QSizeF layout = model->spec.geometrySize();
        const QPointF shift(0.5 - layout.width() / 2, 0.5 - layout.height() / 2);
        QTransform turn;
        turn.rotate(instance->angle);
        const QPointF at = offset + instance->location.position;
        const QVector<quint32> &elements = fixture->elementIds();
        const int count = std::min(elements.size(), model->spec.geometry.size());
        for (int i = 0; i < count; ++i) {
            const auto &position = model->spec.geometry[i];
            const QPointF cellPoint = QPointF(position.first / 65536.0, position.second / 65536.0) + shift;
            const QPointF plan =
                turn.map(QPointF(cellPoint.x() * instance->width, cellPoint.y() * instance->height)) + at;
            QPoint cell;
            if (!samplersCell(grid.map(plan), grid.resolution, cell))
                continue;
            PixmatFixtureInfo entry;
            entry.fixtureId = instance->fixture;
            entry.elementId = elements[i];
            entry.position = cell;
            map[entry.key()] = entry;
        }
    });
}

void samplersWalk(ObjectId space, const QPointF &offset, const SamplersGrid &grid, std::set<ObjectId> &visited,
                  PixelMap &map, uint32_t dbId)
{
    if (!visited.insert(space).second)
        return;
    samplersPlaceInstances(space, offset, grid, map, dbId);
    samplersForEach(UsageTracker::childSpaces(space, 0, dbId), [&](ObjectId child) {
        const auto record = Archive::getLatestObject<Space>(child, dbId);
        if (record && record->type == 0)
            samplersWalk(child, offset + record->location.position, grid, visited, map, dbId);
    });
}

bool samplersSameEntries(const PixelMatrix &matrix, const PixelMap &map)
{
    const auto &stored = matrix.placements();
    if (stored.size() != map.size())
        return false;
    return std::equal(stored.begin(), stored.end(), map.begin(), [](const auto &a, const auto &b) {
        return a.first == b.first && a.second.position == b.second.position &&
               a.second.rotation == b.second.rotation;
    });
}

} // namespace

Default computeDefault(ObjectId sampler, uint32_t dbId)
{
    Default result;
    const ObjectId space = samplersSpaceOf(sampler, dbId);
    if (space == samplersNone)
        return result;
    std::vector<SamplersPlaced> placed;
    std::set<ObjectId> visited;
    samplersCollect(space, QPointF(0, 0), visited, placed, dbId);
    if (!placed.empty())
        return samplersFit(placed);
    if (const auto record = Archive::getLatestObject<Space>(space, dbId)) {
        const QRectF bounds = QPolygonF(record->outline).boundingRect();
        result.geometry.centre = bounds.center();
        result.geometry.size = bounds.size();
    }
    return result;
}

Resolution defaultResolution(ObjectId sampler, uint32_t dbId)
{
    Default uncached;
    return samplersCached(sampler, dbId, uncached).resolution;
}

FixtureSamplerGeometry defaultGeometry(ObjectId sampler, uint32_t dbId)
{
    Default uncached;
    return samplersCached(sampler, dbId, uncached).geometry;
}

void forgetDefault(ObjectId sampler)
{
    if (samplersValidId(sampler))
        samplersCache()[sampler].reset();
}

void forgetDefaults()
{
    for (auto &slot : samplersCache())
        slot.reset();
}

void rebuildFixtureSamplerIndex(uint32_t dbId)
{
    forgetDefaults();
    std::vector<ObjectId> samplers;
    auto cursor = Archive::objects<FixtureSampler>(dbId);
    while (cursor.next())
        samplers.push_back(cursor.current()->objectId());
    Default uncached;
    for (const ObjectId sampler : samplers)
        samplersCached(sampler, dbId, uncached);
}

Resolution resolution(ObjectId sampler, uint32_t dbId)
{
    const auto record = samplersValidId(sampler) ? Archive::getLatestObject<FixtureSampler>(sampler, dbId)
                                                 : Archive::ObjectPtr<FixtureSampler>();
    if (record && record->resolution)
        return Resolution{record->resolution->second, record->resolution->first};
    return defaultResolution(sampler, dbId);
}

FixtureSamplerGeometry geometry(ObjectId sampler, uint32_t dbId)
{
    const auto record = samplersValidId(sampler) ? Archive::getLatestObject<FixtureSampler>(sampler, dbId)
                                                 : Archive::ObjectPtr<FixtureSampler>();
    if (record && record->geometry)
        return *record->geometry;
    return defaultGeometry(sampler, dbId);
}

bitvector sampledInstances(ObjectId space, uint32_t dbId)
{
    bitvector result(ObjectLookups::InstanceBits);
    const bitvector &recorded = UsageTracker::fixtureInstancesInSpace(space, dbId);
    samplersForEach(recorded, [&](ObjectId id) { result.setBit(id, false); });
    samplersForEach(recorded, [&](ObjectId id) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(id, dbId);
        if (!instance)
            return;
        bitvector all(ObjectLookups::InstanceBits);
        UsageTracker::collectFixtureInstances(instance->fixture, all, dbId);
        if (all.count() > 1)
            result -= all;
    });
    return result;
}

PixelMap pixelMap(ObjectId sampler, uint32_t dbId)
{
    PixelMap map;
    const ObjectId space = samplersSpaceOf(sampler, dbId);
    if (space == samplersNone)
        return map;
    SamplersGrid grid;
    grid.resolution = resolution(sampler, dbId);
    const FixtureSamplerGeometry placement = geometry(sampler, dbId);
    // A grid dragged across its opposite edge keeps its negative size and
    // samples mirrored; only a flat one has no cells.
    const auto flat = [](double extent) { return !std::isfinite(extent) || extent == 0; };
    if (grid.resolution.rows == 0 || grid.resolution.columns == 0 || flat(placement.size.width()) ||
        flat(placement.size.height()))
        return map;
    grid.centre = placement.centre;
    grid.unrotate.rotate(-placement.rotation);
    grid.half = QPointF(placement.size.width() / 2, placement.size.height() / 2);
    grid.cell = QSizeF(placement.size.width() / grid.resolution.columns,
                       placement.size.height() / grid.resolution.rows);
    std::set<ObjectId> visited;
    samplersWalk(space, QPointF(0, 0), grid, visited, map, dbId);
    return map;
}

void updatePixelMatrix(ObjectId sampler, Collector &collector, uint32_t dbId)
{
    if (!samplersValidId(sampler))
        return;
    forgetDefault(sampler);
    const PixelMap map = pixelMap(sampler, dbId);
    const Resolution cells = resolution(sampler, dbId);
    const QSize size(cells.columns, cells.rows);
    const auto current = Archive::getLatestObject<PixelMatrix>(sampler, dbId);
    if (!current || (current->size() == size && samplersSameEntries(*current, map)))
        return;
    const auto matrix = Archive::editObject<PixelMatrix>(sampler, dbId);
    if (!matrix)
        return;
    matrix->clear();
    matrix->setSize(size);
    for (const auto &entry : map)
        matrix->addPlacement(entry.second, dbId);
    VastelOperations::collectTimelineElementsUsing(FixOrGroupKey(4, quint16(sampler)), collector, false, dbId);
    const ObjectId space = samplersSpaceOf(sampler, dbId);
    if (space != samplersNone && space <= 0xFFFF)
        VastelOperations::collectTimelineElementsUsing(FixOrGroupKey(22, quint16(space)), collector, false, dbId);
}

void updateSampler(ObjectId sampler, Collector &collector, uint32_t dbId)
{
    updatePixelMatrix(sampler, collector, dbId);
}

void updateSpace(ObjectId space, Collector &collector, uint32_t dbId)
{
    if (const auto record = Archive::getLatestObject<Space>(space, dbId))
        updatePixelMatrix(record->pixelMatrixId, collector, dbId);
}

void updateSpaces(const bitvector &spaces, Collector &collector, uint32_t dbId)
{
    samplersForEach(spaces, [&](ObjectId space) { updateSpace(space, collector, dbId); });
}

void updateSpaceAndAncestors(ObjectId space, Collector &collector, uint32_t dbId)
{
    updateSpaces(spacesWithAncestors(space, dbId), collector, dbId);
}

void updateSpacesAndAncestors(const bitvector &spaces, Collector &collector, uint32_t dbId)
{
    updateSpaces(spacesWithAncestors(spaces, dbId), collector, dbId);
}

void updateInstanceSpaces(ObjectId instance, Collector &collector, uint32_t dbId)
{
    if (const auto record = Archive::getLatestObject<FixtureInstance>(instance, dbId))
        updateSpaceAndAncestors(record->location.spaceId, collector, dbId);
}

void updateAll(uint32_t dbId)
{
    forgetDefaults();
    std::vector<ObjectId> samplers;
    auto cursor = Archive::objects<FixtureSampler>(dbId);
    while (cursor.next())
        samplers.push_back(cursor.current()->objectId());
    Collector dropped;
    for (const ObjectId sampler : samplers)
        updatePixelMatrix(sampler, dropped, dbId);
}

} // namespace FixtureSamplers
