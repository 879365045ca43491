/*
 * Exercises a paged container of pixtures, in memory and through stream files of several versions.
 * throughFile() writes a file with a given callback and reads a container back from it, so each
 * old layout is spelt out by hand in its test. The current form keeps its pages, the flat form is
 * spread over pages by a set of free slots, and the oldest form goes into a separate table kept by
 * object id. Damaged input must throw and leave the container's limit as it was.
 */
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/pixture_container.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

FixtureModel modelWithElements(int count)
{
    FixtureModel model;
    model.elements.resize(count);
    return model;
}

Pixture pixture(quint32 number, qint32 x)
{
    Pixture p;
    p.number = number;
    // Differs from the low byte of number, so that mixing up the two fields shows: 0xABCDEF gives
    // 0xF0 here.
    p.highByte = quint8(number + 1);
    p.x = x;
    p.y = -x;
    p.scalar = 1.5f;
    p.modelId = 3;
    return p;
}

// Writes one stream file at the given version, then reads a container from it.
PixtureContainer throughFile(quint16 version, const std::function<void(OutStream &)> &write,
                             quint32 objectId = 7)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("container.wrel"));
    {
        BinaryOutStream out(version);
        out.open(path);
        write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    EXPECT_EQ(in.version(), version);
    // Context value 0 carries the object id, under which the oldest form files its records.
    in.setContextValue(0, objectId);
    PixtureContainer container;
    container.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return container;
}

void writeOldRecord(OutStream &out, quint16 version, quint32 number, qint32 x, quint16 modelId)
{
    // Old records have no separate high byte and hold the scalar as a whole number, so 2 reads
    // back as 2.0. The number is present from version 68 on.
    out.beginTag(Pixture::TYPE_CODE, true);
    if (version >= 68)
        out << number;
    out << x << qint32(0) << quint16(2) << modelId;
    out.endTag(Pixture::TYPE_CODE);
}

TEST(PixtureContainer, SlotsAcrossPages)
{
    PixtureContainer container;
    EXPECT_EQ(container.firstUsed(), -1);
    EXPECT_EQ(container.endIndex(), 0);
    const FixtureModel one = modelWithElements(1);
    EXPECT_EQ(container.add(-1, pixture(1, 0), one), 0);
    EXPECT_EQ(container.add(-1, pixture(2, 0), one), 1);
    // 10245 is slot 5 of page 1, as a page has 10240 slots. endIndex() is one past the highest
    // used slot over all pages, while a page's max counts within that page.
    EXPECT_EQ(container.add(10245, pixture(3, 5), one), 10245);
    EXPECT_EQ(container.endIndex(), 10246);
    EXPECT_EQ(container.page(1).count, 1);
    EXPECT_EQ(container.page(1).max, 5);
    EXPECT_EQ(container.nextUsed(1), 10245);
    EXPECT_EQ(container.nextUsed(10245), -1);
    EXPECT_EQ(container.nextUsed(511999), -1);
    EXPECT_EQ(container.elementTotal(), 3u);
    EXPECT_EQ(container.pixtureAt(10245), pixture(3, 5));
    // A freed gap in page 0 is filled first.
    EXPECT_EQ(container.add(-1, pixture(4, 0), one), 2);
}

TEST(PixtureContainer, ElementTotalGatesTheWalk)
{
    // The pixture is added in both rounds. With a model of no elements the total stays 0 and the
    // walk finds nothing, though slot 10245 was filled.
    for (int elements : {1, 0}) {
        PixtureContainer container;
        container.add(10245, pixture(1, 0), modelWithElements(elements));
        const int expected = elements ? 10245 : -1;
        EXPECT_EQ(container.firstUsed(), expected);
        EXPECT_EQ(container.nextUsed(0), expected);
    }
}

TEST(PixtureContainer, SetLimitEmptiesOnlyBelowTheCount)
{
    PixtureContainer container;
    const FixtureModel one = modelWithElements(1);
    container.add(-1, pixture(1, 0), one);
    container.add(-1, pixture(2, 0), one);
    container.setLimit(2);
    EXPECT_EQ(container.pixtureCount(), 2u);
    EXPECT_EQ(container.limit(), 2u);
    // A limit one below the count drops both pixtures, not just the surplus one; a limit equal to
    // the count kept them.
    container.setLimit(1);
    EXPECT_EQ(container.pixtureCount(), 0u);
    EXPECT_EQ(container.elementTotal(), 0u);
    EXPECT_EQ(container.endIndex(), 0);
    EXPECT_EQ(container.page(0).max, -1);
}

TEST(PixtureContainer, CurrentFormRoundTripsThroughAFile)
{
    PixtureContainer container;
    container.setLimit(256000);
    const FixtureModel two = modelWithElements(2);
    container.add(3, pixture(10, 1), two);
    // Lands in slot 17 of page 2 and leaves page 1 empty, so pages must come back at their own
    // positions.
    container.add(20480 + 17, pixture(0xABCDEF, -4), two);
    const PixtureContainer back =
        throughFile(CurrentStreamVersion, [&](OutStream &out) { container.write(out); });
    EXPECT_TRUE(back == container);
    EXPECT_EQ(back.pixtureAt(20497).highByte, quint8(0xABCDEF + 1));
    // The id 7 given as context is not taken over by the container.
    EXPECT_EQ(back.objectId(), Archive::INVALID_OBJECT);
}

TEST(PixtureContainer, FlatFormFillsPagesFromTheFreeSet)
{
    const PixtureContainer container = throughFile(150, [](OutStream &out) {
        out << quint32(512000);
        out.beginTag(6, true);
        out << quint32(3);
        // The top byte of the stored number becomes highByte and the rest becomes number:
        // 0xFF000003 splits into 255 and 3.
        for (quint32 i = 0; i < 3; ++i)
            writeOldRecord(out, 150, 0xFF000000u | (i + 1), qint32(i * 10), 4);
        out.endTag(6);
        bitvector freeSlots(3);
        // Bit 1 marks slot 1 as free, so the second of the three records is dropped and the page
        // counts 2.
        freeSlots.set(1);
        out << freeSlots;
        // The element total is taken from the stream, not worked out from the records.
        out << quint32(9);
    });
    EXPECT_EQ(container.limit(), 512000u);
    EXPECT_EQ(container.page(0).count, 2);
    EXPECT_EQ(container.pixtureAt(0).number, 1u);
    EXPECT_EQ(container.pixtureAt(2).x, 20);
    EXPECT_EQ(container.pixtureAt(2).scalar, 2.0f);
    EXPECT_EQ(container.pixtureAt(2).highByte, 255);
    EXPECT_EQ(container.elementTotal(), 9u);
    EXPECT_EQ(container.nextUsed(0), 2);
}

TEST(PixtureContainer, OldestFormGoesToTheLegacyTable)
{
    const PixtureContainer container = throughFile(
        70,
        [](OutStream &out) {
            out.beginTag(34, true);
            out << quint32(2);
            writeOldRecord(out, 70, 5, 1, 65535);
            writeOldRecord(out, 70, 6, 2, 8);
            out.endTag(34);
            out.beginTag(FreeUserNumbers::TYPE_CODE, true);
            FreeUserNumbers(65536).stream(out);
            out.endTag(FreeUserNumbers::TYPE_CODE);
            // This last value has to be read past, but the container's own total stays 0 since the
            // records go to the table.
            out << quint32(44);
        },
        12);
    EXPECT_EQ(container.pixtureCount(), 0u);
    EXPECT_EQ(container.elementTotal(), 0u);
    ASSERT_TRUE(PixtureContainer::hasLegacyPixtures(12));
    const std::vector<Pixture> table = PixtureContainer::takeLegacyPixtures(12);
    // The table has its full length whatever count the stream gives, and entries beyond that count
    // hold NO_MODEL. Taking the table also removes it.
    ASSERT_EQ(table.size(), size_t(PixtureContainer::LEGACY_RECORDS));
    EXPECT_EQ(table[1].modelId, 8);
    EXPECT_EQ(table[1].number, 6u);
    EXPECT_EQ(table[2].modelId, Pixture::NO_MODEL);
    EXPECT_FALSE(PixtureContainer::hasLegacyPixtures(12));
}

TEST(PixtureContainer, DamagedStreamsAreRefused)
{
    struct Case
    {
        const char *what;
        quint16 version;
        std::function<void(OutStream &)> write;
    };
    const Case cases[] = {
        {"old record count above the legacy table", 70,
         [](OutStream &out) {
             out.beginTag(34, true);
             out << quint32(256001);
             // Enough bytes that only the table bound can refuse the count.
             const QByteArray filler(256001 * 4, '\0');
             out.writeRaw(filler.constData(), quint32(filler.size()));
         }},
        {"used slot without a record", 150,
         [](OutStream &out) {
             out << quint32(0);
             out.beginTag(6, true);
             out << quint32(1);
             writeOldRecord(out, 150, 1, 0, 1);
             out.endTag(6);
             // No bit is set, so three slots claim to be used while only one record exists.
             bitvector freeSlots(3);
             out << freeSlots << quint32(0);
         }},
        {"page with a short record vector", 300,
         [](OutStream &out) {
             out << quint32(0) << quint16(1);
             out.beginTag(6, true);
             out << quint32(0);
             out.endTag(6);
             out << bitvector(PixtureContainer::PAGE_SIZE) << qint16(0);
         }},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.wrel"));
        {
            BinaryOutStream out(c.version);
            out.open(path);
            c.write(out);
            out.close();
        }
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        in.setContextValue(0, 99u);
        PixtureContainer container;
        // A limit set beforehand shows whether a failed read changed the container; no table may
        // remain under id 99 either.
        container.setLimit(5);
        EXPECT_THROW(container.read(in), std::runtime_error) << c.what;
        EXPECT_EQ(container.limit(), 5u) << c.what;
        EXPECT_FALSE(PixtureContainer::hasLegacyPixtures(99)) << c.what;
    }
}

} // namespace
