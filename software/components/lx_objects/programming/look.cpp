/*
 * Builds, filters, times and streams a look: its element records plus the run index, sequences,
 * fragments and DALI records kept beside them. Records are appended first; applyTimes then
 * overwrites their two times from the look's fade time and skew settings, so it has to run once
 * the elements and those settings are in place. copyRestricted derives a look limited to selected
 * elements by filtering both the records and the runs. read and write share one field order: write
 * emits a single layout, while read branches on the stream version to accept older ones.
 */
#include "lx_objects/programming/look.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/fixture.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <climits>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
// An element id with this value names no element, so the filters below rule it out before they
// look an id up in a bit set.
constexpr quint16 NO_ELEMENT = 0xFFFF;
// Runs split where two surviving bits lie further apart than this.
constexpr quint64 RUN_GAP = 128;

using SortKey = std::pair<quint32, quint32>;

// Orders elements by their fixture's user number, then by their index within the fixture. A
// missing element or fixture yields the largest 16-bit pair, so it sorts behind lower numbers, and
// all missing ones share one key.
SortKey sortKeyOf(quint16 elementId, quint32 dbId)
{
    const auto element = Archive::getObject<FixtureElement>(elementId, dbId);
    if (!element)
        return {0xFFFF, 0xFFFF};
    const auto fixture = Archive::getObject<Fixture>(element->fixtureId(), dbId);
    if (!fixture)
        return {0xFFFF, 0xFFFF};
    return {quint16(fixture->userObjectId().number()), quint32(fixture->elementIndex(elementId)) & 0xFFFF};
}

} // namespace

// Appends each list's first value to its end, so 3, 7, 9 becomes 3, 7, 9, 3. Empty lists stay
// empty, as they have no first value to repeat. A second call would append once more, so call it
// once, after the last append.
void LookSequence::closeLoops()
{
    for (auto &entry : lists)
        if (!entry.second.isEmpty())
            entry.second.append(entry.second.first());
}

// Returns null for a key without a list. The pointer leads into the map, so it is good only while
// that entry exists.
const QVector<qint32> *LookSequence::find(qint32 key) const
{
    const auto it = lists.find(key);
    return it == lists.end() ? nullptr : &it->second;
}

void Look::appendElement(const Lkel &element)
{
    // Capacity grows in fixed steps: a full vector of 32 records asks for room for 48.
    if (m_elements.size() == m_elements.capacity())
        m_elements.reserve(m_elements.size() + 16);
    m_elements.append(element);
}

// The returned index is the handle that sequence() takes. New sequences go to the end, so earlier
// indexes keep their meaning until the whole list is replaced by read, clear or copyRestricted.
int Look::appendSequence(const LookSequence &sequence)
{
    m_sequences.push_back(sequence);
    return int(m_sequences.size()) - 1;
}

const LookSequence &Look::sequence(int index) const
{
    // An index outside the list counts as a programming error and aborts, unlike
    // LookSequence::find, which answers a missing key with null.
    if (index < 0 || size_t(index) >= m_sequences.size())
        Tarnix::abortWithError("Assert: 'index < sequences.size()' is FALSE", 333, __FILE__);
    return m_sequences[size_t(index)];
}

// Creates the outer and inner entries on demand. Runs stay in call order and are neither sorted
// nor merged with neighbours.
void Look::addElementRun(quint32 outerKey, qint32 innerKey, qint32 firstIndex, const bitvector &bits)
{
    m_elementIndex[outerKey][innerKey].push_back(ElementRun{firstIndex, bits});
}

void Look::setDaliElement(quint32 key, DaliEl &element)
{
    // The levels are swapped rather than copied, so the caller's element comes back holding the
    // levels stored before, or none for a new key. Callers must not go on using element.levels as
    // their own data.
    DaliEl &stored = m_daliElements[key];
    stored.levels.swap(element.levels);
    stored.option = element.option;
    stored.colourChannels = element.colourChannels;
}

// Consults the element records only; ids that occur just in the run index are not found.
bool Look::referencesElements(const bitvector &ids) const
{
    return std::any_of(m_elements.begin(), m_elements.end(), [&](const Lkel &e) {
        return e.fixelId() != NO_ELEMENT && ids.testBit(e.fixelId());
    });
}

void Look::removeElements(const bitvector &ids)
{
    // remove_if keeps the surviving records in their order, which matters because applyTimes looks
    // at neighbouring records. The run index, sequences and DALI records are left as they are.
    const auto gone = std::remove_if(m_elements.begin(), m_elements.end(), [&](const Lkel &e) {
        return e.fixelId() != NO_ELEMENT && ids.testBit(e.fixelId());
    });
    m_elements.erase(gone, m_elements.end());
}

void Look::copyRestricted(const Look &source, const bitvector &selected)
{
    m_fadeTime = source.m_fadeTime;
    m_skewType = source.m_skewType;
    m_skewDirection = source.m_skewDirection;
    // A self-copy has to stop here, because the clears below would empty the source too.
    if (&source == this)
        return;
    m_sequences = source.m_sequences;
    m_entries = source.m_entries;

    m_elementIndex.clear();
    for (const auto &outer : source.m_elementIndex) {
        for (const auto &inner : outer.second) {
            // Stays null until a bit survives, so keys whose runs are filtered out completely get
            // no empty entry in the map, which would make operator== see a difference.
            std::vector<ElementRun> *runs = nullptr;
            for (const ElementRun &run : inner.second) {
                std::vector<quint64> surviving;
                // Bits count from the run's first index, so bit c is tested as element firstIndex
                // + c.
                for (auto c = run.bits.find_first(); c != bitvector::npos; c = run.bits.find_next(c))
                    if (selected.testBit(quint32(run.firstIndex + qint64(c))))
                        surviving.push_back(c);
                size_t start = 0;
                while (start < surviving.size()) {
                    size_t end = start;
                    // Extends the piece while neighbours lie at most RUN_GAP apart. With
                    // firstIndex 1000 and surviving bits 0, 5 and 200, the step from 5 to 200 is
                    // 195, so the result is one piece at 1000 with 6 bits and one at 1200 with a
                    // single bit.
                    while (end + 1 < surviving.size() && surviving[end + 1] - surviving[end] <= RUN_GAP)
                        ++end;
                    const quint64 b = surviving[start], w = surviving[end];
                    // The piece starts at its first surviving bit, so firstIndex moves up by b and
                    // each bit moves down by b, leaving the element indexes unchanged.
                    ElementRun piece{qint32(run.firstIndex + qint64(b)), bitvector(w - b + 1)};
                    for (size_t i = start; i <= end; ++i)
                        piece.bits.set(surviving[i] - b);
                    if (!runs) {
                        runs = &m_elementIndex[outer.first][inner.first];
                        runs->reserve(inner.second.size());
                    }
                    runs->push_back(std::move(piece));
                    start = end + 1;
                }
            }
        }
    }

    m_elements.clear();
    for (const Lkel &element : source.m_elements) {
        // Prepared frames and records without an element are kept whatever the selection says.
        if (element.getType() == Lkel::LKEL_PREPARED_FRAMES || element.fixelId() == NO_ELEMENT ||
            selected.testBit(element.fixelId()))
            m_elements.append(element);
    }
}

void Look::applyTimes(quint32 dbId)
{
    const int fade = Lkel::decodeTime(m_fadeTime);
    // Without skew every record gets the plain fade and no delay, and the database isn't read.
    if (m_skewType == 0 || m_elements.isEmpty()) {
        for (Lkel &element : m_elements) {
            element.setFirstTime(fade);
            element.setSecondTime(0);
        }
        return;
    }

    // Only neighbouring repeats collapse: 5, 5, 7 counts as two ids, while 5, 7, 5 counts as
    // three. The resulting count is the number of places the spread is divided over.
    std::vector<quint16> ids;
    for (const Lkel &element : m_elements)
        if (ids.empty() || ids.back() != element.fixelId())
            ids.push_back(element.fixelId());
    const int a = int(ids.size());
    std::vector<std::pair<SortKey, quint16>> keyed;
    keyed.reserve(ids.size());
    quint16 largest = 0;
    for (quint16 id : ids) {
        keyed.emplace_back(sortKeyOf(id, dbId), id);
        largest = std::max(largest, id);
    }
    std::vector<std::pair<SortKey, quint16>> sorted = keyed;
    std::sort(sorted.begin(), sorted.end());
    // Indexed directly by element id, hence sized by the largest one. Ids that don't occur keep 0,
    // but the loop at the end looks up only ids gathered above.
    std::vector<int> positions(size_t(largest) + 1, 0);
    bool hasZero = false;
    for (const auto &entry : keyed) {
        // Takes the first place with an equal key, so ties share a position and the next key skips
        // ahead: keys A, B, B, C give 0, 1, 1, 3.
        const auto first = std::lower_bound(sorted.begin(), sorted.end(), entry.first,
                                            [](const auto &e, const SortKey &k) { return e.first < k; });
        positions[entry.second] = int(first - sorted.begin());
        hasZero = hasZero || entry.second == 0;
    }

    std::vector<quint16> order;
    // Direction 4 is the one that takes its places from a shuffled order; for the others the order
    // stays empty.
    if (m_skewDirection == 4)
        Lkel::buildRandomSpreadOrder(order, quint32(a), quint32(hasZero ? positions[0] : 0), m_skewGroupCount,
                                     m_skewGroupSize);
    for (Lkel &element : m_elements) {
        // Both values start afresh for each record, so one record's spread can't carry over into
        // the next.
        quint32 elementFade = quint32(fade), delay = 0;
        Lkel::spreadTiming(m_skewType, m_skewDirection, elementFade, delay, quint32(positions[element.fixelId()]),
                           quint32(a), order, m_skewGroupCount, m_skewGroupSize);
        // Times past the largest int still saturate to the largest code.
        element.setFirstTime(int(std::min<quint32>(elementFade, INT_MAX)));
        element.setSecondTime(int(std::min<quint32>(delay, INT_MAX)));
    }
}

void Look::read(InStream &in)
{
    const quint16 v = in.version();
    m_elements.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "look elements", 0x1000000);
    m_elements.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        Lkel element;
        in.beginTag(Lkel::TYPE_CODE);
        element.read(in);
        in.endTag(Lkel::TYPE_CODE);
        m_elements.append(element);
    }
    in.endTag(VECTOR_TAG);

    in >> m_fadeTime >> m_skewType >> m_skewDirection;
    // Streams before version 184 don't carry the group settings, so a newly made look keeps its
    // defaults of 1 and 1.
    if (v >= 184)
        in >> m_skewGroupCount >> m_skewGroupSize;

    // Versions 120 to 124 have no element index, although 112 to 119 do.
    if ((v >= 112 && v <= 119) || v >= 125) {
        m_elementIndex.clear();
        in.beginTag(MAP_TAG);
        const quint32 outerCount = StreamCount::read(in, "element index");
        for (quint32 i = 0; i < outerCount; ++i) {
            LookElementIndex &index = m_elementIndex[readStreamValue<quint32>(in)];
            in.beginTag(ELEMENT_INDEX_TAG);
            // Version 112 and versions 125 to 131 store exactly one inner key without a count in
            // front; reading a count there would shift everything after it.
            const bool counted = (v >= 113 && v <= 119) || v >= 132;
            const quint32 innerCount = counted ? StreamCount::read(in, "element index keys") : 1;
            for (quint32 j = 0; j < innerCount; ++j) {
                std::vector<ElementRun> &runs = index[readStreamValue<qint32>(in)];
                const quint32 n = StreamCount::read(in, "element runs");
                runs.resize(n);
                for (ElementRun &run : runs)
                    in >> run.firstIndex >> run.bits;
            }
            in.endTag(ELEMENT_INDEX_TAG);
        }
        in.endTag(MAP_TAG);
    }

    m_sequences.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 sequenceCount = StreamCount::read(in, "look sequences");
    for (quint32 i = 0; i < sequenceCount; ++i) {
        LookSequence sequence;
        in.beginTag(LookSequence::TYPE_CODE);
        in.beginTag(MAP_TAG);
        const quint32 keys = StreamCount::read(in, "sequence keys");
        for (quint32 k = 0; k < keys; ++k) {
            // Keys and values travel as unsigned numbers and are cast back, so -1 is written as
            // 0xFFFFFFFF and returns as -1.
            QVector<qint32> &list = sequence.lists[qint32(readStreamValue<quint32>(in))];
            in.beginTag(VECTOR_TAG);
            const quint32 n = StreamCount::read(in, "sequence values", 0x1000000);
            list.resize(int(n));
            for (qint32 &value : list)
                value = qint32(readStreamValue<quint32>(in));
            in.endTag(VECTOR_TAG);
        }
        in.endTag(MAP_TAG);
        in.endTag(LookSequence::TYPE_CODE);
        m_sequences.push_back(std::move(sequence));
    }
    in.endTag(VECTOR_TAG);

    m_entries.clear();
    if (v >= 62) {
        in.beginTag(VECTOR_TAG);
        const quint32 entryCount = StreamCount::read(in, "look entries");
        for (quint32 i = 0; i < entryCount; ++i) {
            LookFragment entry;
            in.beginTag(LookFragment::TYPE_CODE);
            in >> entry.first >> entry.second;
            in.beginTag(TimelineEl::TYPE_CODE);
            entry.content.read(in);
            in.endTag(TimelineEl::TYPE_CODE);
            in.endTag(LookFragment::TYPE_CODE);
            m_entries.push_back(std::move(entry));
        }
        in.endTag(VECTOR_TAG);
    }

    if (v >= 502) {
        m_daliElements.clear();
        in.beginTag(MAP_TAG);
        const quint32 daliCount = StreamCount::read(in, "DALI elements");
        for (quint32 i = 0; i < daliCount; ++i) {
            DaliEl &dali = m_daliElements[readStreamValue<quint32>(in)];
            // A key that occurs twice finds its earlier record here, so the record is reset before
            // it is read again.
            dali = DaliEl();
            in.beginTag(DaliEl::TYPE_CODE);
            dali.read(in);
            in.endTag(DaliEl::TYPE_CODE);
        }
        in.endTag(MAP_TAG);
    }
}

void Look::write(OutStream &out) const
{
    // Nothing here depends on a version, so the stream has to be labelled with one for which read
    // expects every section, 502 or later. A change of order or width needs a matching branch in
    // read.
    out.beginTag(VECTOR_TAG, true);
    out << quint32(m_elements.size());
    for (const Lkel &element : m_elements) {
        out.beginTag(Lkel::TYPE_CODE, false);
        element.write(out);
        out.endTag(Lkel::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
    out << m_fadeTime << m_skewType << m_skewDirection << m_skewGroupCount << m_skewGroupSize;

    out.beginTag(MAP_TAG, true);
    out << quint32(m_elementIndex.size());
    for (const auto &outer : m_elementIndex) {
        out << outer.first;
        out.beginTag(ELEMENT_INDEX_TAG, false);
        out << quint32(outer.second.size());
        for (const auto &inner : outer.second) {
            out << inner.first << quint32(inner.second.size());
            for (const ElementRun &run : inner.second)
                out << run.firstIndex << run.bits;
        }
        out.endTag(ELEMENT_INDEX_TAG);
    }
    out.endTag(MAP_TAG);

    out.beginTag(VECTOR_TAG, true);
    out << quint32(m_sequences.size());
    for (const LookSequence &sequence : m_sequences) {
        out.beginTag(LookSequence::TYPE_CODE, true);
        out.beginTag(MAP_TAG, true);
        out << quint32(sequence.lists.size());
        for (const auto &list : sequence.lists) {
            out << quint32(list.first);
            out.beginTag(VECTOR_TAG, false);
            out << quint32(list.second.size());
            for (qint32 value : list.second)
                out << quint32(value);
            out.endTag(VECTOR_TAG);
        }
        out.endTag(MAP_TAG);
        out.endTag(LookSequence::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);

    out.beginTag(VECTOR_TAG, true);
    out << quint32(m_entries.size());
    for (const LookFragment &entry : m_entries) {
        out.beginTag(LookFragment::TYPE_CODE, true);
        out << entry.first << entry.second;
        out.beginTag(TimelineEl::TYPE_CODE, true);
        entry.content.write(out);
        out.endTag(TimelineEl::TYPE_CODE);
        out.endTag(LookFragment::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);

    out.beginTag(MAP_TAG, true);
    out << quint32(m_daliElements.size());
    for (const auto &dali : m_daliElements) {
        out << dali.first;
        out.beginTag(DaliEl::TYPE_CODE, false);
        dali.second.write(out);
        out.endTag(DaliEl::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

bool Look::operator==(const Look &o) const
{
    // Order counts: the same elements in another sequence, or the same indexes cut into different
    // runs, compare as unequal.
    return m_elements == o.m_elements && m_elementIndex == o.m_elementIndex && m_fadeTime == o.m_fadeTime &&
           m_skewType == o.m_skewType && m_skewDirection == o.m_skewDirection &&
           m_skewGroupCount == o.m_skewGroupCount && m_skewGroupSize == o.m_skewGroupSize &&
           m_sequences == o.m_sequences && m_entries == o.m_entries && m_daliElements == o.m_daliElements;
}
