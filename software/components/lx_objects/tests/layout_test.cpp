/*
 * Tests user object ids, the pool of free user numbers and the layout record with its canvas. The
 * pool tests follow the cursor through allocation, release and wrap-around, including a stored
 * pool whose numbers do not fit its bits. The layout test builds records as different stream
 * versions stored them and reads them back. Old background images end up in LegacyBackgrounds,
 * which is shared between reads, so the test empties it before each case.
 */
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/layout.h"

#include "memory_stream.h"

#include <gtest/gtest.h>

using namespace TestStreams;

namespace {

// Works on the caller's pool, so its cursor moves on between calls. A full pool adds 0 to the list
// instead of ending the loop.
std::vector<quint32> allocateAll(FreeUserNumbers &pool, int times)
{
    std::vector<quint32> out;
    for (int i = 0; i < times; ++i)
        out.push_back(pool.allocate());
    return out;
}

// The canvas record as each version stored it.
void writeOldCanvas(MemoryOutStream &w, quint16 v, quint32 imageId)
{
    w << QSize(100, 50) << quint32(0xFF112233);
    // The background has four forms: a path below version 13, an id up to 61, a uuid with a path
    // up to 302, and a list of elements from 303. imageId is used only by the second.
    if (v < 13) {
        w << QString("image.png") << quint8(1);
    } else if (v < 62) {
        w << imageId << quint8(7);
    } else if (v < 303) {
        w << QUuid::createUuid() << QString("image.png") << quint8(1);
    } else {
        w.beginTag(6, true);
        w << quint32(2) << quint32(11) << quint32(12);
        w.endTag(6);
    }
    // The grid spacing is stored as 0 on purpose; the reader is expected to turn it into 1.
    w << false << quint32(0xFF00FF00) << quint32(0) << quint32(3);
}

} // namespace

TEST(UserObjectId, LineFeedsBecomeSpaces)
{
    UserObjectId id(3, "two\nwords");
    // The constructor and setName both replace line feeds, whereas stream() below does not.
    EXPECT_EQ(id.name(), "two words");
    id.setName("a\nb\nc");
    EXPECT_EQ(id.name(), "a b c");

    // The stream form keeps the name as stored.
    MemoryInStream in(505, {{Kind::U32, 7u}, {Kind::String, QString("x\ny")}});
    UserObjectId read;
    read.stream(in);
    EXPECT_EQ(read.number(), 7u);
    EXPECT_EQ(read.name(), "x\ny");
}

TEST(FreeUserNumbers, RotatingAllocation)
{
    FreeUserNumbers pool(4);
    EXPECT_EQ(pool.peekNext(), 1u);
    // Capacity 4 leaves the numbers 1 to 3. Number 0 is reserved: it counts as used from the start
    // and is the answer when nothing is free.
    EXPECT_EQ(allocateAll(pool, 4), std::vector<quint32>({1, 2, 3, 0}));
    EXPECT_EQ(pool.usedCount(), 4u);
    pool.release(2);
    EXPECT_EQ(pool.allocate(), 2u);

    FreeUserNumbers rotating(4);
    allocateAll(rotating, 2);
    rotating.release(1);
    // The search goes on from the cursor, so 3 comes before the released 1, which is reached only
    // after wrapping.
    EXPECT_EQ(allocateAll(rotating, 2), std::vector<quint32>({3, 1}));

    FreeUserNumbers guarded(4);
    // Releasing a number that is free already, the reserved 0 or one beyond the capacity must
    // leave the count at 1.
    guarded.release(2);
    guarded.release(0);
    guarded.release(99);
    EXPECT_EQ(guarded.usedCount(), 1u);
    EXPECT_FALSE(guarded.isFree(0));
    guarded.take(99, true);
    EXPECT_EQ(guarded.usedCount(), 1u);
    guarded.take(3, true);
    // Neither take() call moves the cursor here, so the next allocation still gives 1, the last
    // number left.
    EXPECT_EQ(guarded.cursor(), 0u);
    EXPECT_EQ(guarded.usedCount(), 2u);
    guarded.take(2, false);
    EXPECT_EQ(guarded.cursor(), 0u);
    EXPECT_EQ(guarded.allocate(), 1u);
    EXPECT_EQ(guarded.allocate(), 0u);
    guarded.reset();
    EXPECT_EQ(guarded.usedCount(), 1u);
    // After reset() the cursor stands at 1 and the next number is 2, while a new pool begins with
    // 1.
    EXPECT_EQ(guarded.cursor(), 1u);
    EXPECT_EQ(guarded.allocate(), 2u);

    EXPECT_EQ(FreeUserNumbers().capacity(), 65536u);
}

TEST(FreeUserNumbers, NextFree)
{
    FreeUserNumbers pool(8);
    for (quint32 n : {1u, 2u, 3u, 6u, 7u})
        pool.take(n, false);
    // Free are 4 and 5. With false the search runs downwards and wraps: from 1 it passes 0, 7 and
    // 6 and finds 5. With true it runs upwards, and from 5 it wraps round to 4, since the start
    // itself is not offered.
    EXPECT_EQ(pool.nextFree(1, false), 5u);
    EXPECT_EQ(pool.nextFree(0, false), 5u);
    EXPECT_EQ(pool.nextFree(5, false), 4u);
    EXPECT_EQ(pool.nextFree(1, true), 4u);
    EXPECT_EQ(pool.nextFree(5, true), 4u);
    pool.take(4, false);
    pool.take(5, false);
    EXPECT_EQ(pool.nextFree(1, true), 0u);
    EXPECT_EQ(pool.nextFree(1, false), 0u);

    bitvector bits(3);
    EXPECT_FALSE(bits.testBit(3));
}

TEST(FreeUserNumbers, StreamRoundTrip)
{
    FreeUserNumbers pool(40);
    allocateAll(pool, 35);
    pool.release(7);
    const FreeUserNumbers back = roundTrip<FreeUserNumbers>(
        [&](OutStream &o) { pool.stream(o); }, [](FreeUserNumbers &p, InStream &i) { p.stream(i); }, 505);
    EXPECT_EQ(back.capacity(), 40u);
    EXPECT_EQ(back.usedCount(), pool.usedCount());
    EXPECT_EQ(back.cursor(), 35u);
    FreeUserNumbers copy = back;
    // Numbers 36 to 39 follow the stored cursor 35, then the search wraps to the released 7, and
    // after that the pool is full.
    EXPECT_EQ(allocateAll(copy, 6), std::vector<quint32>({36, 37, 38, 39, 7, 0}));

    // A stored pool that claims more numbers than its bits hold hands out
    // only what its bits say, and searches stay within them.
    MemoryOutStream damaged(505);
    // Eight bits are stored next to a claim of 0xFFFFFFFF numbers. Trusting the claim would let a
    // search run far beyond the bits.
    damaged << bitvector(8) << quint32(0) << quint32(1) << quint32(0xFFFFFFFF);
    MemoryInStream in(505, damaged.tokens());
    FreeUserNumbers claimed(4);
    claimed.stream(in);
    EXPECT_EQ(claimed.nextFree(3, false), 0u);
    EXPECT_EQ(claimed.nextFree(0, true), 0u);
    EXPECT_EQ(claimed.allocate(), 0u);
}

TEST(Layout, StreamsAcrossVersions)
{
    Layout layout;
    EXPECT_EQ(layout.canvas.size, QSize(8000, 6000));
    EXPECT_EQ(layout.canvas.gridColour, 0xFFA0A0A4u);
    EXPECT_EQ(layout.canvas.gridSpacing, 240u);
    EXPECT_EQ(layout.canvas.gridSubdivisions, 4u);
    EXPECT_EQ(layout.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(layout.typeCode(), 131u);

    layout.id = UserObjectId(4, "Ground floor");
    layout.canvas.backgroundElements = {5, 6};
    layout.spaceId = 9;
    const Layout back = roundTrip<Layout>([&](OutStream &o) { layout.write(o); },
                                          [](Layout &l, InStream &i) { l.read(i); }, 505);
    EXPECT_EQ(back.id, layout.id);
    EXPECT_EQ(back.canvas, layout.canvas);
    EXPECT_EQ(back.spaceId, 9u);

    struct Case
    {
        quint16 v;
        QList<quint32> backgrounds;
        bool parked;
    };
    // The versions lie on both sides of the limits 13, 62, 300 and 303. An image is parked only
    // for 13 to 61, and only 303 fills the element list.
    const Case cases[] = {{12, {}, false},  {13, {}, true},   {61, {}, true},        {62, {}, false},
                          {299, {}, false}, {302, {}, false}, {303, {11, 12}, false}};
    for (const Case &c : cases) {
        // Empties the shared store, so that nothing parked by an earlier read is counted in this
        // case.
        LegacyBackgrounds::takeAll();
        MemoryOutStream w(c.v);
        if (c.v >= 300) {
            w.beginTag(441, false);
            w << quint32(2) << QString("Plan\nA");
            w.endTag(441);
        } else {
            w << quint32(2) << QString("Plan\nA");
        }
        w.beginTag(169, true);
        writeOldCanvas(w, c.v, 0x55);
        w.endTag(169);
        if (c.v >= 300)
            w << quint32(8);
        MemoryInStream in(c.v, w.tokens());
        // The reader takes the key of a parked image from these context values, slot 1 before slot
        // 0, which gives (23, 17). They must be set before read().
        in.setContextValue(0, 17u);
        in.setContextValue(1, 23u);
        Layout read;
        read.read(in);
        EXPECT_TRUE(in.atEnd()) << c.v;
        // Below version 300 the line feed in the name becomes a space; from 300 on it is kept as
        // stored.
        EXPECT_EQ(read.id.name(), c.v >= 300 ? "Plan\nA" : "Plan A") << c.v;
        EXPECT_EQ(read.spaceId, c.v >= 300 ? 8u : 0xFFFFFFFFu) << c.v;
        EXPECT_EQ(read.canvas.size, QSize(100, 50)) << c.v;
        EXPECT_EQ(read.canvas.backgroundElements, c.backgrounds) << c.v;
        EXPECT_FALSE(read.canvas.showGrid) << c.v;
        EXPECT_EQ(read.canvas.gridSpacing, 1u) << c.v;
        EXPECT_EQ(read.canvas.gridSubdivisions, 3u) << c.v;
        const auto parked = LegacyBackgrounds::takeAll();
        EXPECT_EQ(parked.size(), c.parked ? 1 : 0) << c.v;
        if (c.parked) {
            EXPECT_EQ(parked.firstKey(), qMakePair(23u, 17u));
            EXPECT_EQ(parked.first().resourceId, 0x55u);
            EXPECT_EQ(parked.first().option, 7);
        }
    }

    // No image in a version-40 record parks nothing.
    MemoryOutStream w(40);
    // An image id of 0xFFFFFFFF means no image, so nothing may be parked although version 40 is in
    // the range that parks.
    writeOldCanvas(w, 40, 0xFFFFFFFF);
    MemoryInStream in(40, w.tokens());
    LayoutProperties canvas;
    canvas.read(in);
    EXPECT_TRUE(LegacyBackgrounds::takeAll().isEmpty());
}
