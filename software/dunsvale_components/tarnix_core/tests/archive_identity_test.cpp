/*
 * Checks the identity side of the archive layer: error texts, object defaults, shared pointers,
 * object tags and directories. The pointer tests use destructor and use counts to show when the
 * last owner lets go, and that sequence and commit time travel with the pointer. The stream tests
 * write to a recording tape, compare it as text and, for a round trip, feed the same tape to a
 * reader, so write order and read order are held together.
 */
#include "recording_streams.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/directory_base.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/archive/object_tag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Archive;
using ::testing::ElementsAre;

namespace {

// Reports its own destruction through a counter owned by the test, which has to outlive the last
// pointer to the object.
struct Counted : ObjectBase
{
    explicit Counted(int *deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int *deaths;
};

// A sibling of Counted, so converting a pointer to a Counted object into this type has to fail.
struct Other : ObjectBase
{
};

} // namespace

TEST(ArchiveException, WhatFormatsCodeAndIds)
{
    archive_exception e(3, 0xFFFFFFFF, 0xFFFFFFFF, 7);
    EXPECT_STREQ(e.what(), "Archive error 3 (ObjId 4294967295, ArrayId 4294967295, dbId 7)");
    // Asked a second time, the text must come back unchanged.
    EXPECT_STREQ(e.what(), "Archive error 3 (ObjId 4294967295, ArrayId 4294967295, dbId 7)");
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.dbId(), 7u);

    // One copy is taken before the text is first asked for and one after. Both must give the full
    // text, and the later copy must hold it in a buffer of its own, not point into the original.
    archive_exception before(12, 5, 4, 1);
    archive_exception copyBefore(before);
    EXPECT_STREQ(copyBefore.what(), "Archive error 12 (ObjId 5, ArrayId 4, dbId 1)");
    const char *original = before.what();
    archive_exception copyAfter(before);
    EXPECT_STREQ(copyAfter.what(), original);
    EXPECT_NE(copyAfter.what(), before.what());
    // The runtime-error base stays empty; only what() reports.
    EXPECT_STREQ(static_cast<const std::runtime_error &>(before).std::runtime_error::what(), "");

    archive_exception negative(-1, 0, 0, 0);
    EXPECT_STREQ(negative.what(), "Archive error -1 (ObjId 0, ArrayId 0, dbId 0)");
}

TEST(ArchiveException, ErrorTexts)
{
    struct Case
    {
        int32_t code;
        const char *text;
    };
    for (const Case &c : {Case{0, "Internal error"}, Case{3, "Database not present"}, Case{12, "Find error"},
                          Case{22, "Restored object already esixts"}, Case{29, "Restored invalid object"},
                          Case{30, "Directory number already used"}, Case{33, "Not recording edits"},
                          Case{34, "Unknown error"}, Case{-1, "Unknown error"}, Case{99, "Unknown error"}})
        EXPECT_EQ(errorText(c.code), QString::fromLatin1(c.text)) << c.code;
    int known = 0;
    // Codes 0 to 39 are tried and 34 of them have a text of their own, so giving another of these
    // codes a text changes the count below.
    for (int32_t code = 0; code < 40; ++code)
        known += errorText(code) != QLatin1String("Unknown error");
    EXPECT_EQ(known, 34);
}

TEST(ObjectBase, Defaults)
{
    ObjectBase base;
    EXPECT_EQ(base.objectId(), 0xFFFFFFFFu);
    EXPECT_EQ(base.typeCode(), 52u);
    EXPECT_EQ(base.clone(), nullptr);
    RecordingOutStream out;
    base.write(out);
    EXPECT_TRUE(out.tape.empty());
}

TEST(ObjectPtr, OwnsSharesAndCarriesSequenceAndTime)
{
    int deaths = 0;
    {
        ObjectPtr<ObjectBase> a(new Counted(&deaths), 0x01000005, 1700000000);
        EXPECT_TRUE(a.isValid());
        EXPECT_EQ(a.sequence(), 0x01000005u);
        EXPECT_EQ(a.commitTime(), 1700000000u);
        ObjectPtr<ObjectBase> b = a;
        EXPECT_EQ(b.get(), a.get());
        EXPECT_EQ(a.useCount(), 2);
        EXPECT_EQ(b.sequence(), a.sequence());
        // b still holds a reference, so emptying a must not delete the object; that happens when b
        // leaves the scope.
        a = ObjectPtr<ObjectBase>();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectPtr, ReservedAddressesCountAsEmpty)
{
    ObjectPtr<ObjectBase> empty;
    EXPECT_FALSE(empty.isValid());
    ObjectPtr<ObjectBase> marker = ObjectPtr<ObjectBase>::removedMarker(9, 10);
    EXPECT_FALSE(marker.isValid());
    EXPECT_FALSE(static_cast<bool>(marker));
    EXPECT_TRUE(marker.isRemovedMarker());
    EXPECT_EQ(marker.get(), nullptr);
    // The boundary of the reserved addresses: 2 is still no object, 3 is one.
    EXPECT_FALSE(PointerBase::holdsObject(reinterpret_cast<void *>(2)));
    EXPECT_TRUE(PointerBase::holdsObject(reinterpret_cast<void *>(3)));
    // The marker's last copy going deletes nothing (ASan would report it).
    {
        ObjectPtr<ObjectBase> copy = marker;
        EXPECT_EQ(marker.useCount(), 2);
    }
    marker = ObjectPtr<ObjectBase>();
}

TEST(ObjectPtr, TypedConversion)
{
    int deaths = 0;
    ObjectPtr<ObjectBase> untyped(new Counted(&deaths), 7, 8);
    ObjectPtr<Counted> typed(untyped);
    ASSERT_TRUE(typed.isValid());
    EXPECT_EQ(typed.get(), untyped.get());
    EXPECT_EQ(untyped.useCount(), 2);
    EXPECT_EQ(typed.sequence(), 7u);

    // The failed conversion gives an empty pointer that takes no share, so the count stays at 2
    // (untyped and typed), yet sequence and commit time are carried over.
    ObjectPtr<Other> wrong(untyped);
    EXPECT_FALSE(wrong.isValid());
    EXPECT_EQ(wrong.sequence(), 7u);
    EXPECT_EQ(wrong.commitTime(), 8u);
    EXPECT_EQ(untyped.useCount(), 2);

    // The removed marker keeps its address and shares its count.
    ObjectPtr<ObjectBase> marker = ObjectPtr<ObjectBase>::removedMarker(3, 4);
    ObjectPtr<Counted> typedMarker(marker);
    EXPECT_TRUE(typedMarker.isRemovedMarker());
    EXPECT_EQ(marker.useCount(), 2);
    EXPECT_EQ(typedMarker.sequence(), 3u);

    // Assignment releases what the target held.
    ObjectPtr<Counted> target(untyped);
    EXPECT_EQ(untyped.useCount(), 3);
    target = ObjectPtr<ObjectBase>();
    EXPECT_EQ(untyped.useCount(), 2);

    ConstObjectPtr<Counted> readOnly(untyped);
    EXPECT_TRUE(readOnly.isValid());
    ObjectPtr<ObjectBase> back(typed);
    EXPECT_EQ(back.get(), untyped.get());
}

TEST(ObjectTag, StreamsArrayObjectThenDatabase)
{
    ObjectTag tag;
    // Three different values, so fields streamed in a swapped order show up.
    tag.dbId = 5;
    tag.arrayId = 4;
    tag.objectId = 9;
    RecordingOutStream out;
    tag.stream(out);
    EXPECT_THAT(texts(out.tape), ElementsAre("uint32 4", "uint32 9", "uint32 5"));
    RecordingInStream in(out.tape);
    ObjectTag back;
    back.stream(in);
    EXPECT_EQ(back, tag);

    RecordingOutStream fresh;
    ObjectTag().stream(fresh);
    EXPECT_THAT(texts(fresh.tape),
                ElementsAre("uint32 4294967295", "uint32 4294967295", "uint32 4294967295"));
}

namespace {

// Fills both maps as inverses of each other. Use fresh positions and ids, since a reused id would
// leave its old position in m_byPosition.
struct TestDirectory : DirectoryBase
{
    void put(double position, uint32_t id)
    {
        m_byPosition[position] = id;
        m_byObject[id] = position;
    }
};

} // namespace

TEST(DirectoryBase, StreamsBothMaps)
{
    TestDirectory directory;
    RecordingOutStream empty;
    directory.write(empty);
    EXPECT_THAT(texts(empty.tape), ElementsAre("begin 8 compound", "uint32 0", "end 8", "begin 8 compound",
                                               "uint32 0", "end 8"));

    // By position the ids come as 7, 3 but by id as 3, 7, so the tape shows that each map is
    // written in its own key order.
    directory.put(1.0, 7);
    directory.put(1.5, 3);
    RecordingOutStream out;
    directory.write(out);
    EXPECT_THAT(texts(out.tape),
                ElementsAre("begin 8 compound", "uint32 2", "double 1", "uint32 7", "double 1.5", "uint32 3",
                            "end 8", "begin 8 compound", "uint32 2", "uint32 3", "double 1.5", "uint32 7",
                            "double 1", "end 8"));

    TestDirectory other;
    // An entry that is not on the tape: it must be gone after reading, so read replaces the
    // contents and does not merge.
    other.put(9.0, 1);
    RecordingInStream in(out.tape);
    other.read(in);
    EXPECT_EQ(other.byPosition(), directory.byPosition());
    EXPECT_EQ(other.byObject(), directory.byObject());
}

TEST(DirectoryBase, ACountBeyondTheStreamFails)
{
    Tape tape = {{"begin", 8u, true}, {"uint32", 0xFFFFFFFFu}};
    RecordingInStream in(tape);
    // The tape announces 4294967295 entries while the stream has 64 bytes left, so read has to
    // refuse the count by throwing.
    in.remaining = 64;
    TestDirectory directory;
    EXPECT_THROW(directory.read(in), std::runtime_error);
}
