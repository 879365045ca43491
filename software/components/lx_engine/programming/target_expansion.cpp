/*
 * Resolves target keys into fixture elements, and finds a row number for the target. addKey looks
 * at the key's type byte and hands fixtures, groups, pixel matrices and spaces to their own
 * methods, which load the objects from the archive. Elements end up either in one flat list or,
 * for spaces with certain content kinds, in numbered slots. Both go through markSeen, so an
 * element is taken once, at the place where it first turns up. Some key types bring no elements
 * and are collected as entry keys instead.
 */
#include "lx_engine/programming/target_expansion.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/fixture.h"
#include "lx_objects/group.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

// Byte 0, the lowest, holds the type. Ids follow with their high byte first, so key 0x020103 has
// type 3 and id 0x0102, which is 258.
quint8 expansionKeyByte(quint64 key, int i) { return quint8(key >> (8 * i)); }
quint16 expansionKeyId(quint64 key) { return quint16(expansionKeyByte(key, 1) << 8 | expansionKeyByte(key, 2)); }
quint16 expansionKeyElement(quint64 key) { return quint16(expansionKeyByte(key, 3) << 8 | expansionKeyByte(key, 4)); }

constexpr quint32 EXPANSION_NO_OBJECT = 0xFFFFFFFFu;

} // namespace

// Rows count down from 1580 by position in the member list of group 2. Members of other types take
// up a position too, so the third member gets 1578 whatever stands before it. The result is -1 if
// the list or the matrix is not found.
int pixelMatrixRow(quint32 pixelMatrixId, quint32 dbId)
{
    const auto order = Archive::getObject<Group>(2, dbId);
    if (!order)
        return -1;
    int count = 0;
    for (quint64 member : order->members) {
        if (expansionKeyByte(member, 0) == 4 && expansionKeyId(member) == pixelMatrixId)
            return 1580 - count;
        ++count;
    }
    return -1;
}

int spaceRow(quint32 spaceId, quint32 dbId)
{
    auto space = Archive::getObject<Space>(spaceId, dbId);
    if (!space)
        return -1;
    // A damaged parent chain that loops is cut where it comes back.
    std::set<quint32> visited{spaceId};
    int links = 0;
    for (quint32 parent = space->location.spaceId; parent != EXPANSION_NO_OBJECT;) {
        if (!visited.insert(parent).second)
            break;
        // Counted before the parent is loaded, so a parent id that cannot be found still adds a
        // level.
        ++links;
        space = Archive::getObject<Space>(parent, dbId);
        if (!space)
            break;
        parent = space->location.spaceId;
    }
    // Each parent level moves the row by 30: space 5 with one parent gives 5 + 30 + 1024 = 1059.
    return int(spaceId) + 30 * links + 1024;
}

int groupRow(quint32 groupId, quint32 dbId)
{
    // Only these groups are ranked by their position in group 0, from 1642 downwards. The others
    // share row 1643, except group 1 with 1644.
    if (Group::isWithoutModel(groupId, dbId)) {
        const auto order = Archive::getObject<Group>(0, dbId);
        if (!order)
            return -1;
        int position = 0;
        for (quint64 member : order->members) {
            if (expansionKeyByte(member, 0) == 3 && expansionKeyId(member) == groupId)
                return 1642 - position;
            ++position;
        }
        return -1;
    }
    return groupId == 1 ? 1644 : 1643;
}

TargetExpansion::TargetExpansion(quint32 dbId) : m_dbId(dbId) {}

TargetExpansion::TargetExpansion(const TimelineEl &content, quint32 dbId) : m_dbId(dbId)
{
    const qint32 kind = content.parameters.kind();
    for (const FixOrGroupKey &key : content.targets)
        addKey(key.value, kind);
}

// Slots may have gaps, so the count is the highest slot number plus one: slots 0 and 5 give 6.
// Without slots, each element counts as one.
quint32 TargetExpansion::slotCount() const
{
    if (m_slots.empty())
        return quint32(m_elements.size());
    return m_slots.rbegin()->first + 1;
}

// The first row set stays, so with several targets the earlier key decides.
void TargetExpansion::setRow(int row)
{
    if (!m_row)
        m_row = row;
}

bool TargetExpansion::markSeen(quint32 id)
{
    // The range test comes first so that an id past the limit is never looked up in the bit set.
    if (id >= MAX_ELEMENTS || m_seen.testBit(id))
        return false;
    m_seen.setBit(id, false);
    return true;
}

void TargetExpansion::addKey(quint64 key, qint32 contentKind)
{
    const quint16 id = expansionKeyId(key);
    // Puts the two id bytes back where they sit in a key, so that they can be combined directly
    // with a type byte.
    const quint64 idBytes = quint64(expansionKeyByte(key, 1)) << 8 | quint64(expansionKeyByte(key, 2)) << 16;
    switch (expansionKeyByte(key, 0)) {
    case 1:
        setRow(4094);
        addFixture(id);
        break;
    case 2:
        setRow(4095);
        addElement(expansionKeyElement(key));
        break;
    case 3:
        if (!m_row) {
            const int row = groupRow(id, m_dbId);
            // A failed lookup leaves the row open for a later key.
            if (row >= 0)
                m_row = row;
        }
        addGroup(id);
        break;
    case 4:
        if (!m_row)
            m_row = pixelMatrixRow(id, m_dbId);
        addPixelMatrix(id);
        break;
    case 22:
        if (!m_row)
            m_row = spaceRow(id, m_dbId);
        addSpace(id, contentKind);
        break;
    case 10:
        // Type 10 is stored as type 13 with byte 3 left at zero, so readers of the entry keys meet
        // a single form for both.
        m_entryKeys.push_back(13 | idBytes);
        break;
    case 13:
        // Bytes above the third are dropped here, while type 19 below keeps its whole key.
        m_entryKeys.push_back(13 | idBytes | quint64(expansionKeyByte(key, 3)) << 24);
        break;
    case 19:
        m_entryKeys.push_back(key);
        break;
    default:
        break;
    }
}

void TargetExpansion::addElement(quint32 id)
{
    // Ids beyond the element array cannot name a fixture element.
    if (markSeen(id))
        m_elements.push_back(id);
}

void TargetExpansion::addFixture(quint32 fixtureId)
{
    const auto fixture = Archive::getObject<Fixture>(fixtureId, m_dbId);
    if (!fixture)
        return;
    for (quint32 id : fixture->elementIds())
        addElement(id);
}

void TargetExpansion::addGroup(quint32 groupId)
{
    // A group that contains itself, directly or through others, is expanded once.
    if (!m_groupsOpen.insert(groupId).second)
        return;
    const auto group = Archive::getObject<Group>(groupId, m_dbId);
    if (group) {
        for (quint64 member : group->members) {
            switch (expansionKeyByte(member, 0)) {
            case 1:
                addFixture(expansionKeyId(member));
                break;
            case 2:
                addElement(expansionKeyElement(member));
                break;
            case 3:
                addGroup(expansionKeyId(member));
                break;
            default:
                break;
            }
        }
    }
    // Closing the group again lets another branch reach it; its elements are then skipped by
    // markSeen, not by this set.
    m_groupsOpen.erase(groupId);
}

void TargetExpansion::addPixelMatrix(quint32 pixelMatrixId)
{
    const auto matrix = Archive::getObject<PixelMatrix>(pixelMatrixId, m_dbId);
    if (!matrix)
        return;
    const std::vector<PixelMapEntry> pixels = pixelMapOf(*matrix);
    std::size_t count = 0;
    for (const PixelMapEntry &pixel : pixels)
        count += pixel.elementIds.size();
    // An upper bound, since elements already seen are not added again.
    m_elements.reserve(m_elements.size() + count);
    // Elements follow the order of the pixel map, and those of one pixel stay together unless one
    // was already taken.
    for (const PixelMapEntry &pixel : pixels)
        for (quint32 id : pixel.elementIds)
            addElement(id);
}

void TargetExpansion::addSpace(quint32 spaceId, qint32 contentKind)
{
    // These kinds fill m_slots and leave m_elements alone, so slotCount then goes by slot number.
    if (contentKind >= 1 && contentKind <= 14) {
        const bitvector fixtures = UsageTracker::fixturesInSpace(spaceId, 2, m_dbId);
        for (auto bit = fixtures.find_first(); bit != bitvector::npos; bit = fixtures.find_next(bit)) {
            const auto fixture = Archive::getObject<Fixture>(quint32(bit), m_dbId);
            if (!fixture || fixture->daliColourKind() != 0xFF)
                continue;
            // The slot is the fixture's last word less one, so word 1 fills slot 0. Fixtures with
            // the same word share a slot, and their elements are gathered there.
            const quint32 slot = fixture->fixtureLastWord() - 1u;
            for (quint32 id : fixture->elementIds()) {
                if (markSeen(id))
                    m_slots[slot].push_back(id);
            }
        }
        return;
    }
    // Kinds 200 and 206 are left out of the range. For them, as for a space without a pixel
    // matrix, the space adds no elements.
    if ((contentKind >= 201 && contentKind <= 205) || (contentKind >= 207 && contentKind <= 219)) {
        const auto space = Archive::getObject<Space>(spaceId, m_dbId);
        if (space && space->pixelMatrixId != EXPANSION_NO_OBJECT)
            addPixelMatrix(space->pixelMatrixId);
    }
}
