#pragma once

// The patch of universes as one flat table of records, indexed five ways:
// insertion order, record identity, fixture, element and universe address.
// A value type: commands copy and compare tables.

#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include <set>
#include <tuple>
#include <utility>

struct PatchRecord;
struct DruPatchRecord;

class PatchRecordContainer
{
public:
    static constexpr quint32 NoId = 0xFFFFFFFFu;

    struct Entry
    {
        quint32 fixtureId = NoId;
        quint32 elementId = NoId;
        quint32 layoutId = NoId;
        quint32 universeId = NoId;
        qint32 patchPoint = 0;
        quint16 address = 0;
        quint16 channelCount = 0;
        // Left out of the identity.
        quint16 countedChannels = 0;
        quint16 elementOffset = 0;

        // Ids compare unsigned, so -1 orders after every real id.
        std::tuple<quint32, quint32, quint32, quint32, qint32, quint16, quint16> identity() const
        {
            return std::make_tuple(fixtureId, elementId, layoutId, universeId, patchPoint, address, channelCount);
        }
        std::pair<quint32, quint32> fixtureKey() const { return {fixtureId, layoutId}; }
        std::pair<quint32, quint16> addressKey() const { return {universeId, address}; }
        bool isLayoutRecord() const { return layoutId != NoId; }

        bool operator==(const Entry &o) const { return identity() == o.identity(); }
        bool operator!=(const Entry &o) const { return !(*this == o); }
        bool operator<(const Entry &o) const { return identity() < o.identity(); }
    };

    struct ByIdentity
    {
    };
    struct ByFixture
    {
    };
    struct ByElement
    {
    };
    struct ByAddress
    {
    };

    using Table = boost::multi_index_container<
        Entry,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByIdentity>, boost::multi_index::identity<Entry>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByFixture>,
                boost::multi_index::const_mem_fun<Entry, std::pair<quint32, quint32>, &Entry::fixtureKey>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByElement>,
                                                   boost::multi_index::member<Entry, quint32, &Entry::elementId>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByAddress>,
                boost::multi_index::const_mem_fun<Entry, std::pair<quint32, quint16>, &Entry::addressKey>>>>;

    using const_iterator = Table::nth_index<0>::type::const_iterator;
    using AddressIterator = Table::index<ByAddress>::type::const_iterator;
    using FixtureIterator = Table::index<ByFixture>::type::const_iterator;
    using ElementIterator = Table::index<ByElement>::type::const_iterator;

    template <class It> struct Range
    {
        It first, last;
        It begin() const { return first; }
        It end() const { return last; }
        bool empty() const { return first == last; }
        size_t size() const { return size_t(std::distance(first, last)); }
    };

    const_iterator begin() const { return m_table.begin(); }
    const_iterator end() const { return m_table.end(); }
    size_t size() const { return m_table.size(); }
    bool empty() const { return m_table.empty(); }
    void clear() { m_table.clear(); }
    // The same records, whatever the order they were inserted in.
    bool operator==(const PatchRecordContainer &o) const;
    bool operator!=(const PatchRecordContainer &o) const { return !(*this == o); }

    // Before the position; an equal entry already stored leaves the table
    // as it was and answers that entry with false.
    std::pair<const_iterator, bool> insertRecord(const_iterator position, const Entry &entry);
    std::pair<const_iterator, bool> appendRecord(const Entry &entry) { return insertRecord(end(), entry); }
    bool contains(const Entry &entry) const;
    // By identity; answers whether it was stored.
    bool eraseRecord(const Entry &entry);

    // One record per element of the fixture with channels on the patch
    // point, from the latest view of the fixture and its model.
    void patchFixture(quint32 fixtureId, qint32 patchPoint, quint32 universeId, quint32 startAddress);

    Range<AddressIterator> patchesOfUniverse(quint32 universeId) const;
    bool hasPatchesOnUniverse(quint32 universeId) const;
    AddressIterator lowerBound(quint32 universeId, quint16 address) const;
    AddressIterator addressEnd() const;
    // Fixture records only.
    Range<FixtureIterator> recordsOfFixture(quint32 fixtureId) const;
    Range<ElementIterator> recordsOfElement(quint32 elementId) const;

    PatchRecordContainer subsetOfFixture(quint32 fixtureId) const;
    PatchRecordContainer subsetOfFixtures(const bitvector &fixtures) const;
    PatchRecordContainer subsetOfUniverses(const bitvector &universes) const;

    void addUniversePatch(quint32 universeId, const std::set<PatchRecord> &entries);
    void addLayoutPatch(quint32 layoutId, quint32 universeId, const std::set<DruPatchRecord> &entries);
    // Erases each entry's own record (element, patch point, address and
    // count); other records at the same address stay.
    void removeUniversePatch(quint32 universeId, const std::set<PatchRecord> &entries);
    void removeLayoutPatch(quint32 layoutId, quint32 universeId, const std::set<DruPatchRecord> &entries);
    void removeUniverse(quint32 universeId);

    // The record of a universe's patch entry, from the latest view.
    static Entry makeEntry(quint32 universeId, const PatchRecord &record);
    static Entry makeLayoutEntry(quint32 layoutId, quint32 universeId, const PatchRecord &record);
    // The universe's own patch entry of a fixture record.
    static PatchRecord universeEntryOf(const Entry &entry);

private:
    Table m_table;
};
