/*
 * Holds patch records in one multi-index table and serves each lookup from the index whose key
 * fits the question. Fixture records name an element and are completed from the Archive's latest
 * view, while layout records carry a layout id and are built from their arguments alone. Additions
 * end in appendRecord, so the unique identity index turns duplicates away. Universe lookups see
 * both sorts of record, and fixture lookups see fixture records alone. The returned ranges point
 * into the live table, so a caller must not erase the records it is walking over.
 */
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

// The model element behind a fixture element, from the latest view.
const FixtureModelElement *patchRecordsModelElement(const Fixture &fixture, const FixtureModel &model,
                                                    quint32 elementId)
{
    // Fixture and model are separate objects, so the element's position may lie past the model's
    // list; that case gives null, as does a negative index.
    const int index = fixture.elementIndex(elementId);
    return index >= 0 && index < model.elements.size() ? &model.elements[index] : nullptr;
}

} // namespace

bool PatchRecordContainer::operator==(const PatchRecordContainer &o) const
{
    const auto &mine = m_table.get<ByIdentity>();
    const auto &theirs = o.m_table.get<ByIdentity>();
    // Walking both identity indexes in sorted order makes insertion order irrelevant, and the
    // four-iterator form also fails on unequal lengths. Entries compare by identity, so differing
    // countedChannels or elementOffset still count as equal.
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}

std::pair<PatchRecordContainer::const_iterator, bool> PatchRecordContainer::insertRecord(const_iterator position,
                                                                                        const Entry &entry)
{
    // When the identity index refuses an equal entry, the stored one keeps its old countedChannels
    // and elementOffset; to refresh those, erase the record first.
    return m_table.insert(position, entry);
}

bool PatchRecordContainer::contains(const Entry &entry) const
{
    return m_table.get<ByIdentity>().count(entry) != 0;
}

bool PatchRecordContainer::eraseRecord(const Entry &entry)
{
    return m_table.get<ByIdentity>().erase(entry) != 0;
}

void PatchRecordContainer::patchFixture(quint32 fixtureId, qint32 patchPoint, quint32 universeId,
                                        quint32 startAddress)
{
    const auto fixture = Archive::getLatestObject<Fixture>(fixtureId, 0);
    if (!fixture)
        return;
    const auto model = Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), 0);
    if (!model)
        return;
    const QVector<quint32> &elements = fixture->elementIds();
    // Fixture element i is described by model element i, and the loop ends with the shorter of the
    // two lists.
    for (int i = 0; i < elements.size() && i < model->elements.size(); ++i) {
        const FixtureModelElement &modelElement = model->elements[i];
        // The count taken with true decides whether the element gets a record and how many
        // channels it spans; the one taken with false only fills countedChannels.
        const int channels = modelElement.channelCount(patchPoint, true);
        if (channels <= 0)
            continue;
        // A negative offset is raised to 0, which puts the element at the start address itself.
        // With start 100, an offset of 4 gives address 104.
        const int offset = std::max(0, fixture->latestChannelOffset(elements[i], patchPoint, 0));
        Entry entry;
        entry.fixtureId = fixtureId;
        entry.elementId = elements[i];
        entry.universeId = universeId;
        entry.patchPoint = patchPoint;
        entry.address = quint16(startAddress + quint32(offset));
        entry.channelCount = quint16(channels);
        entry.countedChannels = quint16(std::max(0, modelElement.channelCount(patchPoint, false)));
        entry.elementOffset = quint16(offset);
        appendRecord(entry);
    }
}

PatchRecordContainer::Range<PatchRecordContainer::AddressIterator>
PatchRecordContainer::patchesOfUniverse(quint32 universeId) const
{
    const auto &view = m_table.get<ByAddress>();
    // Keys sort by universe and then address, so the bounds at 0 and 0xFFFF enclose the whole
    // universe. The key has no layout id, so layout records are in the range too.
    return {view.lower_bound(std::make_pair(universeId, quint16(0))),
            view.upper_bound(std::make_pair(universeId, quint16(0xFFFF)))};
}

bool PatchRecordContainer::hasPatchesOnUniverse(quint32 universeId) const
{
    return !patchesOfUniverse(universeId).empty();
}

PatchRecordContainer::AddressIterator PatchRecordContainer::lowerBound(quint32 universeId, quint16 address) const
{
    // The result may already belong to a higher universe or be addressEnd(), so a caller has to
    // test both before using it.
    return m_table.get<ByAddress>().lower_bound(std::make_pair(universeId, address));
}

PatchRecordContainer::AddressIterator PatchRecordContainer::addressEnd() const
{
    return m_table.get<ByAddress>().end();
}

PatchRecordContainer::Range<PatchRecordContainer::FixtureIterator>
PatchRecordContainer::recordsOfFixture(quint32 fixtureId) const
{
    // Fixture records have NoId as their layout id, so this key passes over layout records that
    // hold the same fixtureId.
    const auto range = m_table.get<ByFixture>().equal_range(std::make_pair(fixtureId, NoId));
    return {range.first, range.second};
}

PatchRecordContainer::Range<PatchRecordContainer::ElementIterator>
PatchRecordContainer::recordsOfElement(quint32 elementId) const
{
    // Layout records leave elementId at NoId, so a lookup by a real element id does not meet them.
    const auto range = m_table.get<ByElement>().equal_range(elementId);
    return {range.first, range.second};
}

PatchRecordContainer PatchRecordContainer::subsetOfFixture(quint32 fixtureId) const
{
    PatchRecordContainer subset;
    for (const Entry &entry : recordsOfFixture(fixtureId))
        subset.appendRecord(entry);
    return subset;
}

PatchRecordContainer PatchRecordContainer::subsetOfFixtures(const bitvector &fixtures) const
{
    PatchRecordContainer subset;
    // Bit positions are the fixture ids, so the subset is filled in ascending id order and not in
    // this table's insertion order.
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        for (const Entry &entry : recordsOfFixture(quint32(id)))
            subset.appendRecord(entry);
    }
    return subset;
}

PatchRecordContainer PatchRecordContainer::subsetOfUniverses(const bitvector &universes) const
{
    PatchRecordContainer subset;
    for (auto id = universes.find_first(); id != bitvector::npos; id = universes.find_next(id)) {
        // Unlike the fixture subsets, this one also copies layout records, because the address
        // index does not tell the two apart.
        for (const Entry &entry : patchesOfUniverse(quint32(id)))
            subset.appendRecord(entry);
    }
    return subset;
}

void PatchRecordContainer::addUniversePatch(quint32 universeId, const std::set<PatchRecord> &entries)
{
    for (const PatchRecord &record : entries)
        appendRecord(makeEntry(universeId, record));
}

void PatchRecordContainer::addLayoutPatch(quint32 layoutId, quint32 universeId,
                                          const std::set<DruPatchRecord> &entries)
{
    for (const DruPatchRecord &record : entries)
        appendRecord(makeLayoutEntry(layoutId, universeId, record));
}

void PatchRecordContainer::removeUniversePatch(quint32 universeId, const std::set<PatchRecord> &entries)
{
    auto &view = m_table.get<ByElement>();
    for (const PatchRecord &record : entries) {
        auto range = view.equal_range(record.first);
        for (auto it = range.first; it != range.second;) {
            // The fixture id is part of the identity but is deliberately not compared here, so
            // removal works even if the element's fixture has changed or gone since the record was
            // added.
            if (it->universeId == universeId && !it->isLayoutRecord() && it->patchPoint == qint32(record.second) &&
                it->address == record.third && it->channelCount == record.fourth)
                it = view.erase(it);
            else
                ++it;
        }
    }
}

void PatchRecordContainer::removeLayoutPatch(quint32 layoutId, quint32 universeId,
                                             const std::set<DruPatchRecord> &entries)
{
    for (const DruPatchRecord &record : entries)
        eraseRecord(makeLayoutEntry(layoutId, universeId, record));
}

void PatchRecordContainer::removeUniverse(quint32 universeId)
{
    auto &view = m_table.get<ByAddress>();
    const auto range = patchesOfUniverse(universeId);
    // This takes the layout records on the universe along with the fixture records.
    view.erase(range.first, range.last);
}

// Fills the entry in stages and returns what it has when a lookup fails. Without the element,
// fixtureId stays NoId; without the fixture or model, the fixture id is kept but countedChannels
// and elementOffset stay 0.
PatchRecordContainer::Entry PatchRecordContainer::makeEntry(quint32 universeId, const PatchRecord &record)
{
    Entry entry;
    entry.elementId = record.first;
    entry.universeId = universeId;
    entry.patchPoint = qint32(record.second);
    entry.address = record.third;
    entry.channelCount = record.fourth;
    const auto element = Archive::getLatestObject<FixtureElement>(record.first, 0);
    if (!element)
        return entry;
    entry.fixtureId = element->fixtureId();
    const auto fixture = Archive::getLatestObject<Fixture>(entry.fixtureId, 0);
    const auto model = fixture ? Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), 0)
                               : Archive::ObjectPtr<FixtureModel>();
    if (!model)
        return entry;
    // A model was only looked up through a fixture, so a non-null model here guarantees that
    // fixture can be dereferenced.
    if (const FixtureModelElement *modelElement = patchRecordsModelElement(*fixture, *model, record.first))
        entry.countedChannels = quint16(std::max(0, modelElement->channelCount(entry.patchPoint, false)));
    entry.elementOffset = quint16(std::max(0, fixture->latestChannelOffset(record.first, entry.patchPoint, 0)));
    return entry;
}

PatchRecordContainer::Entry PatchRecordContainer::makeLayoutEntry(quint32 layoutId, quint32 universeId,
                                                                  const PatchRecord &record)
{
    Entry entry;
    // For a layout the record's first field is taken as a fixture id, not an element id, and
    // elementId keeps NoId.
    entry.fixtureId = record.first;
    entry.layoutId = layoutId;
    entry.universeId = universeId;
    entry.patchPoint = qint32(record.second);
    entry.address = record.third;
    entry.channelCount = record.fourth;
    entry.countedChannels = record.fourth;
    return entry;
}

PatchRecord PatchRecordContainer::universeEntryOf(const Entry &entry)
{
    PatchRecord record;
    record.first = entry.elementId;
    // A patch point of -1 leaves as 0xFFFFFFFF, and makeEntry's cast turns it back into -1.
    record.second = quint32(entry.patchPoint);
    record.third = entry.address;
    record.fourth = entry.channelCount;
    return record;
}
