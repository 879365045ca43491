/*
 * Adds up the channels a controller uses, from the patches of its universes and, on request, from
 * its pixel matrix or pixture container. Universes are first turned into patch records, which then
 * pass the filter and are added to the total. Bit sets shared by these steps remember whole
 * fixtures, elements and container entries already counted. Patches must therefore be added before
 * the content, so that content elements covered by a whole patch are not added again.
 */
#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

constexpr Archive::ArrayId patchUsageContainerArray = 38;

// An invalid id answers null without a lookup, so callers need only test the result. The array has
// to be the one that holds objects of type T.
template <class T> Archive::ObjectPtr<T> patchUsageLatest(Archive::ArrayId array, Archive::ObjectId id, uint32_t dbId)
{
    return id == Archive::INVALID_OBJECT ? Archive::ObjectPtr<T>()
                                         : Archive::ObjectPtr<T>(Archive::getLatestObject(array, id, dbId));
}

// True the first time an id is met; an id beyond the set is never marked.
bool patchUsageFirstMeeting(bitvector &counted, Archive::ObjectId id)
{
    if (counted.testBit(id))
        return false;
    counted.setBit(id, false);
    return true;
}

} // namespace

PatchUsageCalculator::PatchUsageCalculator(Archive::ObjectId controllerId, const PatchUsageFilter *filter,
                                           uint32_t dbId, bool withContent)
    : m_controller(patchUsageLatest<Controller>(Controller::ARRAY_ID, controllerId, dbId)), m_filter(filter),
      m_dbId(dbId)
{
    if (!m_controller)
        return;
    // The set is sized before records are added, because marking does not enlarge it. ElementBits
    // is the lower limit when the array's capacity is smaller.
    if (const Archive::ArchiveArray *array = Archive::findArray(FixtureElement::ARRAY_ID, dbId))
        m_elements.resize(std::max<size_t>(ElementBits, array->capacity()));
    const quint8 kind = m_controller->kind();
    if (kind == 4 || kind == 5) {
        const auto container =
            patchUsageLatest<PixtureContainer>(patchUsageContainerArray, m_controller->layoutId(), dbId);
        // One bit per container entry. The max keeps a negative end index from turning into a huge
        // size_t.
        m_entries.resize(container ? size_t(std::max(0, container->endIndex())) : 0);
    }
    // A copy: fetching objects below may not keep the record's set alive.
    const std::set<Archive::ObjectId> universes = UsageTracker::universesOfController(controllerId, dbId);
    for (Archive::ObjectId universeId : universes) {
        // A missing filter, or one without a universe function, lets the universe through.
        if (m_filter && m_filter->universe && !m_filter->universe(universeId))
            continue;
        const auto universe = patchUsageLatest<Universe>(Universe::ARRAY_ID, universeId, dbId);
        if (!universe || universe->key().kind == UniverseKey::Dvi || universe->key().kind == UniverseKey::Dali)
            continue;
        addUniverse(universeId);
    }
    if (withContent)
        addControllerContent();
}

std::vector<PatchUsageRecord> PatchUsageCalculator::patchesOfUniverse(Archive::ObjectId universeId, uint32_t dbId)
{
    std::vector<PatchUsageRecord> records;
    const auto universe = patchUsageLatest<Universe>(Universe::ARRAY_ID, universeId, dbId);
    if (!universe)
        return records;
    records.reserve(universe->patchRecords().size());
    // Starting at the invalid id with a null model means a record without a fixture needs no
    // lookup and gets 0 full channels. Consecutive patches of one fixture share the fetched model.
    Archive::ObjectId cachedFixture = Archive::INVALID_OBJECT;
    Archive::ObjectPtr<FixtureModel> model;
    for (const PatchRecord &patch : universe->patchRecords()) {
        const auto element = patchUsageLatest<FixtureElement>(FixtureElement::ARRAY_ID, patch.first, dbId);
        PatchUsageRecord record;
        record.fixtureId = element ? element->fixtureId() : Archive::INVALID_OBJECT;
        record.elementId = patch.first;
        // -1 marks a patch of the whole fixture; addRecord chooses its way of counting by this
        // value.
        record.marker = patch.second == WholeElement ? -1 : qint32(patch.second);
        record.universeId = universeId;
        record.start = patch.third;
        record.channels = patch.fourth;
        if (record.fixtureId != cachedFixture) {
            cachedFixture = record.fixtureId;
            const auto fixture = patchUsageLatest<Fixture>(Fixture::ARRAY_ID, record.fixtureId, dbId);
            model = fixture ? patchUsageLatest<FixtureModel>(34, fixture->fixtureModelId(), dbId)
                            : Archive::ObjectPtr<FixtureModel>();
        }
        // Capped to fit 16 bits: a model of 70000 channels is recorded as 65535. The figure
        // describes the whole model even when the patch covers just a part.
        record.fullChannels = model ? quint16(std::min(0xFFFF, model->channelCount(-1, true))) : quint16(0);
        records.push_back(record);
    }
    return records;
}

void PatchUsageCalculator::addRecord(const PatchUsageRecord &record)
{
    if (m_filter && m_filter->record && !m_filter->record(record))
        return;
    // A partial patch adds its own channel count at each record and marks neither the fixture nor
    // the element.
    if (record.marker != -1) {
        total += record.channels;
        return;
    }
    // A whole patch names its fixture through one element, possibly another
    // on each universe: the fixture counts once, and every element of it is
    // counted for the content added afterwards.
    const auto fixture = patchUsageLatest<Fixture>(Fixture::ARRAY_ID, record.fixtureId, m_dbId);
    // Without the fixture its element list is unknown, so the element itself serves as the key
    // against double counting.
    if (!fixture) {
        if (patchUsageFirstMeeting(m_elements, record.elementId))
            total += record.fullChannels;
        return;
    }
    // For a fixture of 12 full channels patched whole on two universes, the first record adds 12
    // and the second stops here.
    if (!patchUsageFirstMeeting(m_wholeFixtures, record.fixtureId))
        return;
    total += record.fullChannels;
    // The naming element is marked separately, which covers it even if the fixture's own list does
    // not contain it.
    m_elements.setBit(record.elementId, false);
    for (const quint32 element : fixture->elementIds())
        m_elements.setBit(element, false);
}

void PatchUsageCalculator::addUniverse(Archive::ObjectId universe)
{
    addPatchRecords(patchesOfUniverse(universe, m_dbId));
}

void PatchUsageCalculator::addPatchRecords(const std::vector<PatchUsageRecord> &records)
{
    for (const PatchUsageRecord &record : records)
        addRecord(record);
}

// Adds the channels of count fixtures of a model without consulting the sets: groups of 3 and 5
// channels with a count of 10 add 80. Repeated calls add up.
void PatchUsageCalculator::addModel(const FixtureModel &model, int count)
{
    for (const auto &group : model.patchGroups())
        total += count * group.second;
}

void PatchUsageCalculator::addControllerContent()
{
    if (!m_controller)
        return;
    const quint8 kind = m_controller->kind();
    if (kind == 2 && m_controller->pixelMatrixId() != Archive::INVALID_OBJECT) {
        const auto matrix = patchUsageLatest<PixelMatrix>(PixelMatrix::ARRAY_ID, m_controller->pixelMatrixId(), m_dbId);
        if (!matrix)
            return;
        // Placements are gathered here first, so an element placed both singly and through its
        // whole fixture is met once in the loop that counts.
        bitvector elements;
        for (const auto &placement : matrix->placements()) {
            const PixmatFixtureInfo &info = placement.second;
            if (!info.isWholeFixture()) {
                elements.setBit(info.elementId, true);
                continue;
            }
            const auto fixture = patchUsageLatest<Fixture>(Fixture::ARRAY_ID, info.fixtureId, m_dbId);
            if (fixture) {
                for (const quint32 element : fixture->elementIds())
                    elements.setBit(element, true);
            }
        }
        for (auto element = elements.find_first(); element != bitvector::npos; element = elements.find_next(element)) {
            // Elements marked by whole patches are passed over; the others add a fixed
            // ContentChannels, whatever their model.
            if (patchUsageFirstMeeting(m_elements, Archive::ObjectId(element)))
                total += ContentChannels;
        }
        return;
    }
    if ((kind != 4 && kind != 5) || !m_controller->layoutInUse())
        return;
    const auto container =
        patchUsageLatest<PixtureContainer>(patchUsageContainerArray, m_controller->layoutId(), m_dbId);
    if (!container)
        return;
    // Pairs with the 0 below: an entry that has no model matches the cache at once and adds
    // nothing. Runs of entries with the same model fetch it once.
    quint16 cachedModel = Pixture::NO_MODEL;
    qint32 modelElements = 0;
    for (int entry = container->firstUsed(); entry >= 0 && entry < container->endIndex();
         entry = container->nextUsed(entry)) {
        // Entries counted by an earlier call are skipped, so asking for the content again does not
        // add them twice.
        if (m_entries.testBit(quint32(entry)))
            continue;
        const quint16 modelId = container->pixtureAt(entry).modelId;
        if (modelId != cachedModel) {
            cachedModel = modelId;
            const auto model = patchUsageLatest<FixtureModel>(34, modelId, m_dbId);
            modelElements = model ? qint32(model->elements.size()) : 0;
        }
        // Two entries of a model with 4 elements add 8 times ContentChannels. A model that cannot
        // be fetched counts as 0 elements.
        total += ContentChannels * modelElements;
        m_entries.setBit(quint32(entry), false);
    }
}
