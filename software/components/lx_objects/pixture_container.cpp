/*
 * Stores pixtures in fixed-size pages that are allocated on first use, and reads three generations
 * of the stream format. A flat index splits into page and slot, and a page's freeSlots, count and
 * max must agree, which place ensures for each record it stores. The two newer formats fill the
 * pages directly. The oldest one goes into a process-wide table keyed by container id, guarded by
 * a mutex, from which takeLegacyPixtures later collects it.
 */
#include "lx_objects/pixture_container.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/free_user_numbers.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QVariant>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

using ModelStreams::VECTOR_TAG;
constexpr quint32 MODEL_TAG = 34;

std::mutex &containerLegacyMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Shared by all containers; callers must hold containerLegacyMutex while they use the reference.
std::map<Archive::ObjectId, std::vector<Pixture>> &legacyTable()
{
    static std::map<Archive::ObjectId, std::vector<Pixture>> table;
    return table;
}

[[noreturn]] void streamError(const std::string &what)
{
    throw std::runtime_error("Bad pixture container: " + what);
}

} // namespace

void Pixture::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 68) {
        quint32 word = 0;
        in >> word;
        // Only the low 24 bits are the number: 0x05000010 is read as 0x10.
        number = word & 0xFFFFFF;
    }
    if (v >= 198) {
        quint16 high = 0;
        in >> high;
        highByte = quint8(high);
    }
    in >> x >> y;
    if (v >= 300) {
        in >> scalar;
    } else {
        // Before version 300 the scalar was a whole number, so a stored 128 becomes 128.0.
        quint16 whole = 0;
        in >> whole;
        scalar = float(whole);
    }
    in >> modelId;
}

void Pixture::write(OutStream &out) const
{
    out << number << quint16(highByte) << x << y << scalar << modelId;
}

bool Pixture::operator==(const Pixture &o) const
{
    return number == o.number && highByte == o.highByte && x == o.x && y == o.y && scalar == o.scalar
        && modelId == o.modelId;
}

bool PixtureContainer::Page::operator==(const Page &o) const
{
    return records == o.records && freeSlots == o.freeSlots && count == o.count && max == o.max;
}

bool PixtureContainer::operator==(const PixtureContainer &o) const
{
    return m_limit == o.m_limit && m_pages == o.m_pages && m_elementTotal == o.m_elementTotal;
}

// Gives an untouched page its records and marks every slot free. A set bit means free, and an
// empty record list means the page has never been used.
void PixtureContainer::usePage(Page &page)
{
    if (!page.records.empty())
        return;
    page.records.assign(PAGE_SIZE, Pixture());
    page.freeSlots = bitvector(PAGE_SIZE);
    page.freeSlots.set();
}

void PixtureContainer::place(int pageIndex, int slot, const Pixture &pixture)
{
    Page &page = m_pages[size_t(pageIndex)];
    // Must come first, because an untouched page has no bits to test and no record to assign.
    usePage(page);
    // Tested before the bit is cleared, so overwriting a used slot does not raise the count.
    if (page.freeSlots.test(size_t(slot)))
        ++page.count;
    page.freeSlots.reset(size_t(slot));
    page.records[size_t(slot)] = pixture;
    if (slot > page.max)
        page.max = qint16(slot);
}

PixtureContainer *PixtureContainer::clone() const
{
    auto *copy = new PixtureContainer(*this);
    copy->setObjectId(Archive::INVALID_OBJECT);
    return copy;
}

// A non-negative index names the slot and replaces what is there; a negative one takes the first
// free slot. The result is the flat index, or -1 if nothing was stored. Index PAGE_SIZE + 3, for
// example, means page 1, slot 3.
int PixtureContainer::add(int index, const Pixture &pixture, const FixtureModel &model)
{
    int pageIndex = 0;
    int slot = 0;
    if (index >= 0) {
        if (index >= SLOT_COUNT)
            return -1;
        pageIndex = index / PAGE_SIZE;
        slot = index % PAGE_SIZE;
    } else {
        while (pageIndex < PAGE_COUNT && m_pages[size_t(pageIndex)].count >= PAGE_SIZE)
            ++pageIndex;
        // Every slot in use: refused rather than written past the pages.
        if (pageIndex == PAGE_COUNT)
            return -1;
        const Page &page = m_pages[size_t(pageIndex)];
        // An unused page may not have its free bits yet, so slot 0 is chosen without asking them.
        slot = page.count == 0 ? 0 : int(page.freeSlots.find_first());
    }
    place(pageIndex, slot, pixture);
    m_elementTotal += quint32(model.elements.size());
    return pageIndex * PAGE_SIZE + slot;
}

// An index out of range or on an untouched page yields a shared default record, so the reference
// is always usable.
const Pixture &PixtureContainer::pixtureAt(int index) const
{
    static const Pixture none;
    if (index < 0 || index >= SLOT_COUNT)
        return none;
    const Page &page = m_pages[size_t(index / PAGE_SIZE)];
    if (page.records.empty())
        return none;
    return page.records[size_t(index % PAGE_SIZE)];
}

int PixtureContainer::firstUsed() const
{
    return m_elementTotal == 0 ? -1 : nextUsed(-1);
}

// Finds the next used slot after index, which must be at least -1; -1 starts at the first slot. An
// element total of zero is taken as an empty container.
int PixtureContainer::nextUsed(int index) const
{
    if (m_elementTotal == 0 || index >= SLOT_COUNT - 1)
        return -1;
    const int from = index + 1;
    for (int p = from / PAGE_SIZE; p < PAGE_COUNT; ++p) {
        const Page &page = m_pages[size_t(p)];
        if (page.count == 0)
            continue;
        // Only the first page visited starts partway in; later pages start at slot 0.
        const int start = p == from / PAGE_SIZE ? from % PAGE_SIZE : 0;
        for (int s = start; s <= page.max; ++s) {
            if (!page.freeSlots.test(size_t(s)))
                return p * PAGE_SIZE + s;
        }
    }
    return -1;
}

// One past the highest used slot, or 0 when empty. If only page 0 is used and its max is 4, the
// result is 5.
int PixtureContainer::endIndex() const
{
    for (int p = PAGE_COUNT - 1; p >= 0; --p) {
        if (m_pages[size_t(p)].count != 0)
            return p * PAGE_SIZE + m_pages[size_t(p)].max + 1;
    }
    return 0;
}

quint32 PixtureContainer::pixtureCount() const
{
    quint32 total = 0;
    for (const Page &page : m_pages)
        total += page.count;
    return total;
}

// A limit below the current count empties the whole container instead of trimming it: with 10
// pixtures, limit 9 drops all of them and limit 10 drops none.
void PixtureContainer::setLimit(quint32 limit)
{
    m_limit = limit;
    if (limit >= pixtureCount())
        return;
    m_pages = {};
    m_elementTotal = 0;
}

void PixtureContainer::readRecordVector(InStream &in, std::vector<Pixture> &records, quint32 limit)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "pixture list", limit);
    records.assign(count, Pixture());
    for (Pixture &record : records) {
        in.beginTag(Pixture::TYPE_CODE);
        record.read(in);
        in.endTag(Pixture::TYPE_CODE);
    }
    in.endTag(VECTOR_TAG);
}

void PixtureContainer::readOldestForm(InStream &in)
{
    in.beginTag(MODEL_TAG);
    // The legacy table holds 256000 records; a larger count is refused
    // before anything is stored.
    const quint32 count = StreamCount::read(in, "old pixture table", LEGACY_RECORDS);
    // Always full size, so slots past the stream's count hold default records.
    std::vector<Pixture> table(LEGACY_RECORDS);
    for (quint32 i = 0; i < count; ++i) {
        in.beginTag(Pixture::TYPE_CODE);
        table[i].read(in);
        in.endTag(Pixture::TYPE_CODE);
    }
    in.endTag(MODEL_TAG);
    in.beginTag(FreeUserNumbers::TYPE_CODE);
    // Read only to move the stream past it; the contents are not used.
    FreeUserNumbers dropped(65536);
    dropped.stream(in);
    in.endTag(FreeUserNumbers::TYPE_CODE);

    bool ok = false;
    // The stream's context supplies the container id. If it is not a number, the table is filed
    // under the invalid id.
    const Archive::ObjectId id = in.contextValue(0).toUInt(&ok);
    std::lock_guard<std::mutex> lock(containerLegacyMutex());
    legacyTable()[ok ? id : Archive::INVALID_OBJECT] = std::move(table);
}

void PixtureContainer::read(InStream &in)
{
    const quint16 v = in.version();
    // Everything is read into a separate container, so an exception leaves this one's pages and
    // totals as they were.
    PixtureContainer fresh;
    if (v >= 72) {
        in >> fresh.m_limit;
        if (v >= 198) {
            for (int p = 0; p < PAGE_COUNT; ++p) {
                Page &page = fresh.m_pages[size_t(p)];
                in >> page.count;
                // write emits nothing more for an empty page, so nothing more may be read.
                if (page.count == 0)
                    continue;
                readRecordVector(in, page.records, PAGE_SIZE);
                in >> page.freeSlots >> page.max;
                // Other methods index a used page without further checks, so its sizes and max
                // must be right before it is accepted.
                if (page.count > PAGE_SIZE || page.records.size() != size_t(PAGE_SIZE)
                    || page.freeSlots.size() != size_t(PAGE_SIZE) || page.max < -1 || page.max >= PAGE_SIZE)
                    streamError("page " + std::to_string(p) + " is malformed");
            }
        } else {
            std::vector<Pixture> records;
            readRecordVector(in, records, SLOT_COUNT);
            bitvector freeSlots;
            in >> freeSlots;
            if (freeSlots.size() > size_t(SLOT_COUNT))
                streamError("free set too large");
            for (size_t i = 0; i < freeSlots.size(); ++i) {
                // In this flat form a clear bit marks a used slot, and each used slot needs a
                // record. place then builds the page's count, bits and max.
                if (freeSlots.test(i))
                    continue;
                if (i >= records.size())
                    streamError("slot " + std::to_string(i) + " has no record");
                fresh.place(int(i / PAGE_SIZE), int(i % PAGE_SIZE), records[i]);
            }
        }
    } else {
        readOldestForm(in);
    }
    if (v >= 68)
        in >> fresh.m_elementTotal;
    // Versions 68 to 71 do store a total, which had to be consumed, but their pixtures went to the
    // legacy table and the pages here are empty.
    if (v < 72)
        fresh.m_elementTotal = 0;
    // Saved and put back so the container keeps its own id whatever the assignment does to it.
    const Archive::ObjectId id = objectId();
    *this = fresh;
    setObjectId(id);
}

void PixtureContainer::write(OutStream &out) const
{
    out << m_limit;
    for (const Page &page : m_pages) {
        out << page.count;
        if (page.count == 0)
            continue;
        // A used page is written whole, free slots included, because read demands exactly
        // PAGE_SIZE records.
        out.beginTag(VECTOR_TAG, true);
        out << quint32(page.records.size());
        for (const Pixture &record : page.records) {
            out.beginTag(Pixture::TYPE_CODE, true);
            record.write(out);
            out.endTag(Pixture::TYPE_CODE);
        }
        out.endTag(VECTOR_TAG);
        out << page.freeSlots << page.max;
    }
    out << m_elementTotal;
}

// Hands the records over and erases the entry, so a second call for the same id returns an empty
// list.
std::vector<Pixture> PixtureContainer::takeLegacyPixtures(Archive::ObjectId containerId)
{
    std::lock_guard<std::mutex> lock(containerLegacyMutex());
    auto found = legacyTable().find(containerId);
    if (found == legacyTable().end())
        return {};
    std::vector<Pixture> records = std::move(found->second);
    legacyTable().erase(found);
    return records;
}

void PixtureContainer::clearLegacyPixtures()
{
    std::lock_guard<std::mutex> lock(containerLegacyMutex());
    legacyTable().clear();
}

bool PixtureContainer::hasLegacyPixtures(Archive::ObjectId containerId)
{
    std::lock_guard<std::mutex> lock(containerLegacyMutex());
    return legacyTable().count(containerId) != 0;
}
