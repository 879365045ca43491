/*
 * Checks the values that triggers are built from: date and time masks, DALI addresses and the
 * directory that pairs trigger objects with numbers. Most tests run a table of cases and compare
 * the whole state, so a stray change to a neighbouring bit or byte shows up as well. The streaming
 * tests pin the exact tokens or bytes written, and feed hand-made older records to read().
 * Directory entries are kept in two maps, by number and by object, which the editing calls must
 * change together.
 */
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/programming/trigger_values.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Lists the set positions, such as "1,3". A full set prints "all" and an empty one prints nothing,
// so an emptied set appears in the expected texts below as a missing word between spaces.
template <size_t N> std::string bits(const std::bitset<N> &set)
{
    std::string text;
    for (size_t n = 0; n < N; ++n)
        if (set.test(n))
            text += (text.empty() ? "" : ",") + std::to_string(n);
    return set.all() ? "all" : text;
}

std::string dateBits(const DateTimeMask &m)
{
    return bits(m.years) + " " + bits(m.months) + " " + bits(m.days);
}

std::string timeBits(const DateTimeMask &m)
{
    return bits(m.hours) + " " + bits(m.minutes) + " " + bits(m.seconds);
}

} // namespace

TEST(DateTimeMask, SettersPickOneBitOrAll)
{
    struct DateCase
    {
        qint32 year, month, day;
        const char *expected;
    };
    // Years are stored as an offset from 2000, months and days from 1: 2024-02-29 sets bits 24, 1
    // and 28. Values below the range select everything, as 1999, month 0 and -1 show, so 2000 is
    // the first year that picks a single bit.
    const DateCase dates[] = {
        {2024, 2, 29, "24 1 28"}, {1999, 0, 0, "all all all"}, {-1, -1, -1, "all all all"},
        {2000, 1, 1, "0 0 0"},    {2099, 12, 31, "99 11 30"},
    };
    for (const DateCase &c : dates) {
        DateTimeMask m;
        m.setDate(c.year, c.month, c.day);
        EXPECT_EQ(dateBits(m), c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
    DateTimeMask t;
    // For times only a negative value means all, because 0 is a real hour, minute or second. The
    // second call also shows that a full set is replaced by the one chosen bit.
    t.setTime(-1, 30, -1);
    EXPECT_EQ(timeBits(t), "all 30 all");
    t.setTime(23, 0, 59);
    EXPECT_EQ(timeBits(t), "23 0 59");

    // The last argument decides between adding and replacing: 1 and 3 with false give "1,3", then
    // 5 with true leaves 5 alone. Position 7 lies past the seven days and addresses the whole set,
    // filling or emptying it according to the second argument.
    DateTimeMask w;
    w.setWeekday(1, true, false);
    w.setWeekday(3, true, false);
    EXPECT_EQ(bits(w.weekdays), "1,3");
    w.setWeekday(5, true, true);
    EXPECT_EQ(bits(w.weekdays), "5");
    w.setWeekday(5, false, false);
    EXPECT_EQ(bits(w.weekdays), "");
    w.setWeekday(7, true, false);
    EXPECT_EQ(bits(w.weekdays), "all");
    w.setWeekday(7, false, true);
    EXPECT_EQ(bits(w.weekdays), "");
}

TEST(DateTimeMask, OutOfRangeClearsItsOwnSetAndKeepsEarlierOnes)
{
    struct Case
    {
        const char *what;
        std::function<void(DateTimeMask &)> set;
        const char *after;
    };
    // The setters work in argument order and stop at the first bad value. For setDate(2001, 13, 4)
    // the year is already stored as bit 1, the months are emptied, and the days are never reached
    // and stay full, which gives "1  all".
    const Case cases[] = {
        {"year", [](DateTimeMask &m) { m.setDate(2100, 3, 4); }, " all all"},
        {"month", [](DateTimeMask &m) { m.setDate(2001, 13, 4); }, "1  all"},
        {"day", [](DateTimeMask &m) { m.setDate(2001, 3, 32); }, "1 2 "},
        {"hour", [](DateTimeMask &m) { m.setTime(24, 1, 1); }, " all all"},
        {"minute", [](DateTimeMask &m) { m.setTime(2, 60, 1); }, "2  all"},
        {"second", [](DateTimeMask &m) { m.setTime(2, 3, 60); }, "2 3 "},
    };
    for (const Case &c : cases) {
        DateTimeMask m;
        // Every set starts full, so one that was cleared before the throw can be told from one
        // that was not touched.
        m.years.set();
        m.months.set();
        m.days.set();
        m.hours.set();
        m.minutes.set();
        m.seconds.set();
        try {
            c.set(m);
            // Reached only if the setter did not throw.
            ADD_FAILURE() << c.what;
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "invalid bitset position");
        }
        const bool time = std::string(c.what) == "hour" || std::string(c.what) == "minute" ||
                          std::string(c.what) == "second";
        EXPECT_EQ(time ? timeBits(m) : dateBits(m), c.after) << c.what;
    }
    DateTimeMask w;
    w.weekdays.set();
    // Position 8 is the first one refused, since 7 still means the whole week. The set is left
    // empty here too.
    EXPECT_THROW(w.setWeekday(8, true, true), std::out_of_range);
    EXPECT_EQ(bits(w.weekdays), "");
}

TEST(DateTimeMask, StreamsBitNAsBitNMod8OfByteNDiv8)
{
    DateTimeMask m;
    // One bit is set in four of the masks, each chosen to fall in a particular byte. Second 9 is
    // byte 1, bit 1 (0x02), weekday 6 is byte 0, bit 6 (0x40), month 8 is byte 1, bit 0 (0x01),
    // and year 99 is byte 12, bit 3 (0x08).
    m.seconds.set(9);
    m.weekdays.set(6);
    m.months.set(8);
    m.years.set(99);
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    m.write(out);
    std::vector<QByteArray> raw;
    for (const auto &t : out.tokens())
        raw.push_back(t.value.toByteArray());
    ASSERT_EQ(raw.size(), 7u);
    // The sizes are the bit counts rounded up to whole bytes, in stream order: 60 seconds, 60
    // minutes, 24 hours, 7 weekdays, 31 days, 12 months and 100 years. Changing the order or a
    // size breaks stored records.
    const std::vector<int> sizes = {8, 8, 3, 1, 4, 2, 13};
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_EQ(raw[i].size(), sizes[i]);
    EXPECT_EQ(quint8(raw[0][1]), 0x02);
    EXPECT_EQ(quint8(raw[3][0]), 0x40);
    EXPECT_EQ(quint8(raw[5][1]), 0x01);
    EXPECT_EQ(quint8(raw[6][12]), 0x08);
    EXPECT_TRUE(ModelFixture::roundTrip(m) == m);
}

TEST(DaliAddress, PackedFormsOfOlderFiles)
{
    struct Case
    {
        const char *what;
        DaliAddress address;
        std::array<quint8, 10> bytes;
    };
    // In the 32-bit form 0x63451802, byte 0 goes to bytes[0], 0x45 to bytes[1] and 0x63 to
    // bytes[4]. In 0x18 the low three bits give kind 0, bit 3 marks a fade and the bits above hold
    // its value, 1. Without that mark bytes[3] is 255. The 64-bit colour values start at bit 36,
    // high byte first. In a pair, the low nibble of the second word overrides kind 7: 2 makes it
    // kind 9, stored high byte first, and 1 makes it kind 8, stored low byte first, so 0x432
    // becomes 0x32, 0x04.
    const Case cases[] = {
        {"packed32 with fade", DaliAddress::fromPacked32(0x63451802), {2, 0x45, 0, 1, 0x63, 0, 0, 0, 0, 0}},
        {"packed32 no fade", DaliAddress::fromPacked32(0x00450302), {2, 0x45, 3, 255, 0, 0, 0, 0, 0, 0}},
        {"packed64 colour", DaliAddress::fromPacked64(0x123456000ull << 24 | 0x0702), {2, 0, 7, 255, 0x12, 0x34,
                                                                                         0x56, 0, 0, 0}},
        {"pair kind 9", DaliAddress::fromPackedPair(0x0702, 0x0000654321ABCDE2ull),
         {2, 0, 9, 255, 0x06, 0x54, 0x32, 0x1A, 0xBC, 0xDE}},
        {"pair kind 8", DaliAddress::fromPackedPair(0x0702, 0x4321ull), {2, 0, 8, 255, 0x32, 0x04, 0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.address.bytes, c.bytes) << c.what;
}

TEST(DaliAddress, ParametersLandWhereTheKindKeepsThem)
{
    using Setter = void (DaliAddress::*)(quint8);
    struct Case
    {
        quint8 kind;
        Setter set;
        int byte; // -1: the kind has no such value
    };
    // The same parameter lives in different bytes depending on the kind. Kind 7 keeps parameters 1
    // to 4 in bytes 6 to 9, while kind 9 keeps the first in byte 9 and the other three in bytes 4
    // to 6.
    const Case cases[] = {
        {0, &DaliAddress::setParameter1, 4}, {8, &DaliAddress::setParameter1, 4},
        {7, &DaliAddress::setParameter1, 6}, {9, &DaliAddress::setParameter1, 9},
        {3, &DaliAddress::setParameter1, -1}, {7, &DaliAddress::setParameter2, 7},
        {9, &DaliAddress::setParameter2, 4}, {0, &DaliAddress::setParameter2, -1},
        {7, &DaliAddress::setParameter3, 8}, {9, &DaliAddress::setParameter3, 5},
        {8, &DaliAddress::setParameter3, -1}, {7, &DaliAddress::setParameter4, 9},
        {9, &DaliAddress::setParameter4, 6}, {8, &DaliAddress::setParameter4, -1},
    };
    for (const Case &c : cases) {
        DaliAddress address;
        address.bytes[2] = c.kind;
        // Copied after the kind is set, so all ten bytes are compared and a write to the wrong
        // place fails. With -1 the setter must change nothing.
        std::array<quint8, 10> expected = address.bytes;
        (address.*c.set)(0x5A);
        if (c.byte >= 0)
            expected[size_t(c.byte)] = 0x5A;
        EXPECT_EQ(address.bytes, expected) << "kind " << int(c.kind) << " byte " << c.byte;
    }

    DaliAddress colour;
    colour.setKind9(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(colour.kind(), 9);
    // Kind 8 owns two value bytes, so 7 and 8 replace 1 and 2, while 3 to 6 stay behind from kind
    // 9. A change of kind does not clear the bytes it does not use.
    colour.setKind8(7, 8);
    EXPECT_EQ(colour.bytes, (std::array<quint8, 10>{255, 255, 8, 255, 7, 8, 3, 4, 5, 6}));
}

TEST(DaliAddress, AssignCopiesOnlyTheValuesOfTheOtherKind)
{
    DaliAddress target;
    target.setKind9(1, 2, 3, 4, 5, 6);
    DaliAddress level;
    // Kind 0 has one value, 200. The 77s lie outside it and must not reach the target, which keeps
    // 2 to 6 from its earlier kind 9.
    level.bytes = {3, 0x10, 0, 4, 200, 77, 77, 77, 77, 77};
    target.assign(level);
    EXPECT_EQ(target.bytes, (std::array<quint8, 10>{3, 0x10, 0, 4, 200, 2, 3, 4, 5, 6}));

    DaliAddress none;
    // Kind 12 carries no value at all, so only the first four bytes are taken over and 200 stays.
    none.bytes = {9, 9, 12, 9, 9, 9, 9, 9, 9, 9};
    target.assign(none);
    EXPECT_EQ(target.bytes, (std::array<quint8, 10>{9, 9, 12, 9, 200, 2, 3, 4, 5, 6}));
}

TEST(DaliAddress, StreamsItsKindsValuesAcrossVersions)
{
    for (quint8 kind : {quint8(0), quint8(5), quint8(7), quint8(8), quint8(9), quint8(12)}) {
        DaliAddress address;
        address.bytes = {4, 0x21, kind, 6, 11, 12, 13, 14, 15, 16};
        // A record is four leading bytes plus as many value bytes as the kind needs, one token
        // each. On reading, the bytes beyond that count keep the defaults of a new address.
        const int count = DaliAddress::valueByteCount(kind);
        const auto tokens = TestStreams::tokensOf(address);
        EXPECT_EQ(tokens.size(), size_t(4 + count)) << int(kind);
        TestStreams::MemoryInStream in(CurrentStreamVersion, tokens);
        DaliAddress copy;
        copy.read(in);
        EXPECT_TRUE(in.atEnd());
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(copy.bytes[size_t(i)], i < 4 + count ? address.bytes[size_t(i)] : DaliAddress().bytes[size_t(i)])
                << "kind " << int(kind) << " byte " << i;
    }

    // Colour records before 260 held three values; the rest stay as they were.
    TestStreams::MemoryOutStream old(259);
    // The stream order differs from the array order: bytes 0, 2, 3 and 1 come first, then the
    // values. So 2, 7, 255, 0x30 is read into {2, 0x30, 7, 255}.
    old << quint8(2) << quint8(7) << quint8(255) << quint8(0x30) << quint8(1) << quint8(2) << quint8(3);
    TestStreams::MemoryInStream oldIn(259, old.tokens());
    DaliAddress colour;
    colour.bytes[7] = 40, colour.bytes[8] = 41, colour.bytes[9] = 42;
    colour.read(oldIn);
    EXPECT_TRUE(oldIn.atEnd());
    EXPECT_EQ(colour.bytes, (std::array<quint8, 10>{2, 0x30, 7, 255, 1, 2, 3, 40, 41, 42}));

    // Below the bytewise form the body is the packed pair.
    TestStreams::MemoryOutStream packed(254);
    // The low nibble of 0x4321 is 1, so this is read as kind 8 even though the first word says 7.
    // The table of packed forms above pins the conversion; this case checks the field widths and
    // the choice by version.
    packed << quint32(0x0702) << uint64_t(0x4321);
    TestStreams::MemoryInStream packedIn(254, packed.tokens());
    DaliAddress pair;
    pair.read(packedIn);
    EXPECT_EQ(pair.bytes, DaliAddress::fromPackedPair(0x0702, 0x4321).bytes);

    // Trigger records wrap the body in its tag from the bytewise version on.
    DaliAddress tagged;
    tagged.setKind8(1, 2);
    TestStreams::MemoryOutStream wrapped(CurrentStreamVersion);
    DaliAddressStream::write(wrapped, tagged);
    TestStreams::MemoryInStream wrappedIn(CurrentStreamVersion, wrapped.tokens());
    EXPECT_EQ(DaliAddressStream::read(wrappedIn), tagged);
}

TEST(ArchiveDirectory, StreamsClonesAndNumbers)
{
    TriggerDirectory directory;
    EXPECT_EQ(directory.typeCode(), 170u);
    EXPECT_EQ(DaliSceneDirectory().typeCode(), 201u);
    const TriggerDirectory empty = ModelFixture::roundTrip(directory);
    EXPECT_TRUE(empty.byPosition().empty());

    // The arguments are object, then number. They are assigned out of order so that the sorted
    // output below proves the order comes from the maps.
    directory.assign(7, 2.0);
    directory.assign(3, 1.0);
    directory.assign(9, 1.5);
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    directory.write(out);
    QStringList layout;
    // Flattens the tokens to text, with "<" before an opening tag and ">" before a closing one.
    // The first block 8 holds a count of 3 and number, object pairs sorted by number (1 3, 1.5 9,
    // 2 7); the second holds the same entries as object, number pairs sorted by object.
    for (const auto &t : out.tokens())
        layout << (t.kind == TestStreams::Kind::Tag ? "<" : t.kind == TestStreams::Kind::EndTag ? ">" : "") +
                      t.value.toString();
    EXPECT_EQ(layout.join(' ').toStdString(),
              "<52 >52 <53 <8 3 1 3 1.5 9 2 7 >8 <8 3 3 1 7 2 9 1.5 >8 >53");

    directory.setObjectId(7);
    // A clone belongs to the caller and takes the entries but not the object id, so it can be
    // added as a new object.
    std::unique_ptr<TriggerDirectory> copy(directory.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->byPosition(), directory.byPosition());
    const TriggerDirectory read = ModelFixture::roundTrip(directory);
    EXPECT_EQ(read.byObject(), directory.byObject());

    // Renumbering frees the old number 1.5. After the two removals only object 9 at 4.0 is left,
    // and both maps must agree on that.
    directory.renumber(9, 4.0);
    EXPECT_EQ(directory.objectAt(4.0), 9u);
    EXPECT_FALSE(directory.isUsed(1.5));
    directory.removeNumber(1.0);
    EXPECT_FALSE(directory.contains(3));
    directory.remove(7);
    EXPECT_EQ(directory.byObject().size(), 1u);
    EXPECT_EQ(directory.byPosition().size(), 1u);

    struct Failure
    {
        const char *what;
        std::function<void()> run;
        int code;
    };
    // These cases rely on the state reached above: 4.0 is taken by object 9, while 8.0 and object
    // 5 are unknown.
    const Failure failures[] = {
        {"taken number", [&] { directory.assign(1, 4.0); }, 28},
        {"free number", [&] { directory.removeNumber(8.0); }, 31},
        {"free number lookup", [&] { directory.objectAt(8.0); }, 31},
        {"absent object", [&] { directory.remove(5); }, 32},
        {"absent renumber", [&] { directory.renumber(5, 9.0); }, 32},
    };
    for (const Failure &f : failures) {
        try {
            f.run();
            ADD_FAILURE() << f.what;
        } catch (const Archive::archive_exception &e) {
            EXPECT_EQ(e.code(), f.code) << f.what;
            EXPECT_EQ(e.arrayId(), 16u) << f.what;
        }
    }
    // The five refused calls have left the remaining entry as it was.
    EXPECT_EQ(directory.numberOf(9), 4.0);
}

TEST(ArchiveDirectory, ARepeatedStoredNumberKeepsTheLaterId)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("directory.wrel");
    {
        // The file is written by hand because assign() refuses a number that is already taken.
        // Tags and nesting must match the layout pinned in the previous test.
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        out.beginTag(52, true);
        out.endTag(52);
        out.beginTag(53, true);
        out.beginTag(8, true);
        // Two pairs share the number 2.5, first with object 4, then with 9. The later one
        // overwrites the earlier, so one entry remains.
        out << quint32(2) << 2.5 << quint32(4) << 2.5 << quint32(9);
        out.endTag(8);
        out.beginTag(8, true);
        out << quint32(0);
        out.endTag(8);
        out.endTag(53);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    TriggerDirectory directory;
    // An entry present before read() must vanish: the stored contents replace the old ones and are
    // not merged with them.
    directory.assign(1, 1.0);
    directory.read(in);
    ASSERT_EQ(directory.byPosition().size(), 1u);
    EXPECT_EQ(directory.byPosition().at(2.5), 9u);
    // The second block was stored with a count of 0, and the map by object stays empty. Each map
    // is filled from its own block and not rebuilt from the other.
    EXPECT_TRUE(directory.byObject().empty());
}
