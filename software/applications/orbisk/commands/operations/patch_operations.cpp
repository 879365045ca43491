#include "orbisk/commands/operations/patch_operations.h"

#include "lx_engine/appengine/controller_patch_tally.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <map>

namespace LumekOperations {

namespace {

constexpr quint32 patchOpsFixtureBits = 2000;

} // namespace

PatchRecordContainer repatchFixtureFromRecords(const PatchRecordContainer &records, quint32 fixtureId)
{
    PatchRecordContainer patched;
    for (const PatchRecordContainer::Entry &record : records)
        patched.patchFixture(fixtureId, record.patchPoint, record.universeId,
                             quint32(record.address) - quint32(std::min(record.address, record.elementOffset)));
    return patched;
}

void moveInstanceToFixture(quint32 targetFixture, quint32 instanceId)
{
    const auto committed = Archive::getObject<FixtureInstance>(instanceId, 0);
    const auto instance = Archive::editObject<FixtureInstance>(instanceId, 0);
    if (!instance || instance->fixture == targetFixture)
        return;
    UsageTracker::removeFixtureInstance(*instance, 0);
    const quint32 oldFixture = instance->fixture;
    instance->fixture = targetFixture;
    const auto oldOwner = Archive::getObject<Fixture>(committed ? committed->fixture : oldFixture, 0);
    const auto newOwner = Archive::getLatestObject<Fixture>(targetFixture, 0);
    const auto oldModel = oldOwner ? Archive::getObject<FixtureModel>(oldOwner->fixtureModelId(), 0)
                                   : Archive::ObjectPtr<FixtureModel>();
    const auto newModel = newOwner ? Archive::getLatestObject<FixtureModel>(newOwner->fixtureModelId(), 0)
                                   : Archive::ObjectPtr<FixtureModel>();
    if (oldModel && newModel && oldModel->objectId() != newModel->objectId() &&
        oldModel->spec.modelClass != newModel->spec.modelClass)
        instance->shape = newModel->spec.shape;
    UsageTracker::addFixtureInstance(*instance, 0);
}

bitvector orphanedFixtures(const PatchRecordContainer &records)
{
    std::map<quint32, quint32> perElement;
    for (const PatchRecordContainer::Entry &record : records) {
        if (record.elementId != PatchRecordContainer::NoId)
            ++perElement[record.elementId];
    }
    bitvector orphans(patchOpsFixtureBits);
    const PatchCache &cache = PatchCache::instance();
    for (const auto &entry : perElement) {
        if (entry.second < cache.elementPatchCount(entry.first))
            continue;
        const auto element = Archive::getObject<FixtureElement>(entry.first, 0);
        if (element)
            orphans.setBit(element->fixtureId(), false);
    }
    for (auto id = orphans.find_first(); id != bitvector::npos; id = orphans.find_next(id)) {
        if (UsageTracker::instanceCountOfFixture(Archive::ObjectId(id), 0) > 0)
            orphans.reset(id);
    }
    // A fixture whose cells lie in several patch groups loses one group's
    // records and keeps the others: it is still patched, so it stays.
    for (auto id = orphans.find_first(); id != bitvector::npos; id = orphans.find_next(id)) {
        const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), 0);
        if (!fixture)
            continue;
        for (quint32 element : fixture->elementIds()) {
            const auto removed = perElement.find(element);
            if (cache.elementPatchCount(element) > (removed == perElement.end() ? 0u : removed->second)) {
                orphans.reset(id);
                break;
            }
        }
    }
    return orphans;
}

namespace {

bool patchOpsShareChannel(quint32 startA, quint32 countA, quint32 startB, quint32 countB)
{
    return startA < startB + countB && startB < startA + countA;
}

void patchOpsAddCovered(PatchRecordContainer &covered, quint32 universeId, quint32 start, quint64 channels,
                        const PatchRecordContainer &removed, const PatchRecordContainer &planned)
{
    const quint32 count = quint32(std::min<quint64>(channels, 0xFFFFFFFFu - start));
    for (const PatchRecordContainer::Entry &record : PatchCache::instance().records().patchesOfUniverse(universeId)) {
        if (!patchOpsShareChannel(start, count, record.address, record.channelCount))
            continue;
        if (!removed.contains(record) && !planned.contains(record) && !covered.contains(record))
            covered.appendRecord(record);
    }
}

} // namespace

PatchRecordContainer recordsCoveredBy(const PatchRecordContainer &planned, const PatchRecordContainer &removed)
{
    PatchRecordContainer covered;
    for (const PatchRecordContainer::Entry &record : planned)
        patchOpsAddCovered(covered, record.universeId, record.address, record.channelCount, removed, planned);
    return covered;
}

PatchRecordContainer recordsCoveringRange(quint32 universeId, quint32 startAddress, quint64 channels,
                                          const PatchRecordContainer &removed)
{
    PatchRecordContainer covered;
    patchOpsAddCovered(covered, universeId, startAddress, channels, removed, PatchRecordContainer());
    return covered;
}

bool recordsOverlapEachOther(const PatchRecordContainer &planned)
{
    for (auto a = planned.begin(); a != planned.end(); ++a) {
        for (auto b = std::next(a); b != planned.end(); ++b) {
            if (a->universeId == b->universeId &&
                patchOpsShareChannel(a->address, a->channelCount, b->address, b->channelCount))
                return true;
        }
    }
    return false;
}

PatchRecordContainer mergedRecords(const PatchRecordContainer &a, const PatchRecordContainer &b)
{
    PatchRecordContainer merged = a;
    for (const PatchRecordContainer::Entry &record : b) {
        if (!merged.contains(record))
            merged.appendRecord(record);
    }
    return merged;
}

bool rangeFitsUniverse(quint32 universeId, quint32 startAddress, quint64 channels)
{
    const auto universe = Archive::getLatestObject<Universe>(universeId, 0);
    return universe && quint64(startAddress) + channels <= quint64(universe->key().channelCount());
}

bool recordsFitUniverses(const PatchRecordContainer &records)
{
    for (const PatchRecordContainer::Entry &record : records) {
        if (!rangeFitsUniverse(record.universeId, record.address, record.channelCount))
            return false;
    }
    return true;
}

bool confirmPatchCapacity(const PatchRecordContainer &removed, const std::function<void(ControllerPatchTally &)> &adder)
{
    const auto controller = Archive::getObject<Controller>(0, 0);
    const quint32 limit = controller ? controller->channelCapacity() : 512;
    if (limit == 0)
        return true;
    ControllerPatchTally tally(0, [&removed](const PatchRecordContainer::Entry &record) {
        return !removed.contains(record);
    });
    if (adder)
        adder(tally);
    if (tally.total() <= qint32(std::min<quint32>(limit, INT_MAX)))
        return true;
    CapacityWarningText warning;
    warning.text = QCoreApplication::translate("LumekOperations", "There is insufficient capacity to add this patch.");
    warning.informativeText =
        QCoreApplication::translate("LumekOperations", "Adding this patch will exceed the maximum of %1 patched channels.")
            .arg(limit);
    showWarning(warning);
    return false;
}

} // namespace LumekOperations
