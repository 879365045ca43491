/*
 * Tests how compositions, adjustments and their output masks are numbered, copied and streamed.
 * Hand-written writers lay out the fields as streams of earlier versions held them, and a shared
 * helper sends those bytes through a real file and reads the object back with the production code.
 * Objects in the current form take the same route through their own write(). Further tests give a
 * mask a size far beyond the stored data and expect the read to throw.
 */
#include "lx_objects/composition.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes with the given writer at a version, reads T back from the same file.
template <typename T> T throughFile(quint16 version, const std::function<void(OutStream &)> &write)
{
    // The folder lives until the function returns, so the file outlasts both streams that use it.
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("object.wrel"));
    {
        // The writer is closed and destroyed before the reader opens the same path, so no buffered
        // bytes can be missing.
        BinaryOutStream out(version);
        out.open(path);
        write(out);
        out.close();
    }
    BinaryInStream in;
    // The reader is opened with the current version but must report the version the writer stored,
    // since that decides which fields read() expects.
    in.open(path, CurrentStreamVersion);
    EXPECT_EQ(in.version(), version);
    T object;
    object.read(in);
    // Leftover bytes mean that read() took fewer fields than were written, a mismatch the field
    // checks alone could miss.
    EXPECT_EQ(in.bytesRemaining(), 0u) << "version " << version;
    return object;
}

// The content-target form of an old stream, as its fields were laid out then.
void writeOldTarget(OutStream &out, quint16 v, QSize size, qint32 rotation, QPointF position)
{
    // Size, rotation and position are written at each version; the fields after them depend on it.
    out << size << rotation << position;
    // The conditions follow the order of the fields in the stream, not the order of versions. A
    // version 174 target has the two flags and the tagged mask but neither number between them, so
    // sorting these blocks by version would break the layout.
    if (v >= 120)
        out << true << false;
    if (v >= 176)
        out << quint32(3);
    if (v >= 300)
        out << quint8(2);
    if (v >= 174) {
        out.beginTag(402, true);
        // A mask of kind 0 is followed by no pixels.
        out << quint8(0) << false;
        out.endTag(402);
    }
    // One instance under key 5, holding a position and the byte 7. The reading test looks for that
    // byte at instances.at(5).
    out.beginTag(8, true);
    out << quint32(1) << quint8(5);
    out.beginTag(257, true);
    out << QPointF(1, 2) << quint8(7);
    out.endTag(257);
    out.endTag(8);
}

void writeOldComposition(OutStream &out, quint16 v)
{
    // From version 300 the user id is a tagged record with the number first. Before that the name
    // came first, untagged, and its line break is expected to read back as a space, giving "Wall
    // East".
    if (v >= 300) {
        out.beginTag(441, true);
        out << quint32(4) << QStringLiteral("Wall");
        out.endTag(441);
    } else {
        out << QStringLiteral("Wall\nEast") << quint32(4);
    }
    out << quint32(9);
    // Streams below 62 end after the controller number, so they yield no content targets.
    if (v < 62)
        return;
    out.beginTag(8, true);
    // One target, stored under key 1, which the tests use to fetch it.
    out << quint32(1) << quint8(1);
    out.beginTag(253, true);
    writeOldTarget(out, v, QSize(100, 50), 1, QPointF(0, 0));
    out.endTag(253);
    out.endTag(8);
}

// An id keeps the target number in its high four bits and the instance index in the low four, so
// the third instance of target 1 is 0x12.
TEST(Composition, InstanceIds)
{
    Composition composition;
    EXPECT_EQ(composition.firstInstanceId(), Composition::NO_INSTANCE);
    EXPECT_EQ(composition.addInstance(1, QSize(10, 10), QPointF(1, 1)), 0x10);
    EXPECT_EQ(composition.addInstance(1, QSize(99, 99), QPointF(2, 2)), 0x11);
    EXPECT_EQ(composition.addInstance(1, QSize(10, 10), QPointF(3, 3)), 0x12);
    // The first call for a target sets its size; the later 99 by 99 is ignored.
    EXPECT_EQ(composition.contentTarget(1)->size, QSize(10, 10));
    EXPECT_EQ(composition.contentTarget(1)->instances.at(2).position, QPointF(3, 3));
    // Fills indices 3 to 7. A target holds eight instances, so the ninth request gets no id, while
    // another target can still take one.
    for (int i = 3; i < 8; ++i)
        composition.addInstance(1, QSize(), QPointF());
    EXPECT_EQ(composition.addInstance(1, QSize(), QPointF()), Composition::NO_INSTANCE);
    EXPECT_EQ(composition.addInstance(3, QSize(4, 4), QPointF()), 0x30);
    EXPECT_EQ(composition.firstInstanceId(), 0x10);
    EXPECT_EQ(composition.nextInstanceId(0x12), 0x13);
    // Stepping past the last instance of target 1 skips the absent target 2 and lands on the first
    // of target 3.
    EXPECT_EQ(composition.nextInstanceId(0x17), 0x30);
    EXPECT_EQ(composition.nextInstanceId(0x30), Composition::NO_INSTANCE);
    // An id whose target does not exist has no successor, even though 0x30 is larger.
    EXPECT_EQ(composition.nextInstanceId(0x20), Composition::NO_INSTANCE);
    EXPECT_FALSE(composition.hasContentTarget(2));
    EXPECT_EQ(composition.contentTarget(2), nullptr);
}

TEST(Composition, OldStreams)
{
    struct Case
    {
        quint16 version;
        size_t targets;
        qint32 rotation;
        QPointF position;
        quint32 valueC;
        quint8 valueD;
        QString name;
    };
    // Expected values follow from the fixed input: size 100 by 50, rotation 1, position 0,0. Below
    // version 176 the position moves by half of the size less one, so (100 - 1) / 2 gives -49.5
    // and (50 - 1) / 2 gives -24.5. At 149 the stored rotation 1 reads as 360, but from 174 as 1.
    // Fields that a version lacks keep their defaults, 0 for valueC and 1 for valueD.
    const Case cases[] = {
        {61, 0, 0, QPointF(), 0, 1, QStringLiteral("Wall East")},
        {149, 1, 360, QPointF(-49.5, -24.5), 0, 1, QStringLiteral("Wall East")},
        {174, 1, 1, QPointF(-49.5, -24.5), 0, 1, QStringLiteral("Wall East")},
        {176, 1, 1, QPointF(0, 0), 3, 1, QStringLiteral("Wall East")},
        {300, 1, 1, QPointF(0, 0), 3, 2, QStringLiteral("Wall")},
    };
    for (const Case &c : cases) {
        const Composition read =
            throughFile<Composition>(c.version, [&](OutStream &out) { writeOldComposition(out, c.version); });
        EXPECT_EQ(read.userId, UserObjectId(4, c.name)) << c.version;
        EXPECT_EQ(read.controllerId, 9u);
        ASSERT_EQ(read.contentTargets.size(), c.targets) << c.version;
        // Version 61 has no target, and at(1) would throw.
        if (c.targets == 0)
            continue;
        const ContentTarget &target = read.contentTargets.at(1);
        EXPECT_EQ(target.rotation, c.rotation) << c.version;
        EXPECT_EQ(target.position, c.position) << c.version;
        EXPECT_EQ(target.flagA, c.version >= 120);
        EXPECT_EQ(target.valueC, c.valueC);
        EXPECT_EQ(target.valueD, c.valueD);
        EXPECT_EQ(target.instances.at(5).valueE, 7);
        // Target 1 with its instance under key 5 gives 0x15.
        EXPECT_EQ(read.firstInstanceId(), 0x15);
    }
}

TEST(Composition, CurrentFormRoundTripsWithMaskPixels)
{
    Composition composition;
    composition.setObjectId(3);
    composition.userId = UserObjectId(2, QStringLiteral("Main"));
    composition.controllerId = 5;
    composition.addInstance(0, QSize(3, 2), QPointF(1.5, 2.5));
    // The reference is used again after a second target is added, so it depends on a container
    // whose insertions leave references valid.
    ContentTarget &target = composition.contentTargets[0];
    target.mask.kind = OutputMask::Resource;
    target.mask.uuid = QUuid::createUuid();
    target.mask.name = QStringLiteral("mask.png");
    target.mask.image = Image(3, 2, 24);
    // The bytes differ from one another, so shifted or repeated pixels show up; byte 5 holds 85.
    // The cast keeps the low eight bits once the product passes 255.
    for (int i = 0; i < target.mask.image.byteCount(); ++i)
        target.mask.image.bits()[i] = quint8(i * 17);
    composition.addInstance(2, QSize(1, 1), QPointF());

    const Composition back =
        throughFile<Composition>(CurrentStreamVersion, [&](OutStream &out) { composition.write(out); });
    EXPECT_EQ(back.userId, composition.userId);
    EXPECT_EQ(back.contentTargets, composition.contentTargets);
    EXPECT_EQ(back.contentTargets.at(0).mask.image.bits()[5], quint8(5 * 17));

    // clone() returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<Composition> copy(composition.clone());
    // The copy does not inherit object id 3. It starts without one, so it cannot be mistaken for
    // the original in an archive.
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->contentTargets, composition.contentTargets);
    // Cloning shares the pixel data and does not duplicate it.
    EXPECT_TRUE(copy->contentTargets.at(0).mask.image.sharesWith(target.mask.image));
}

TEST(Composition, MaskLargerThanTheStreamIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mask.wrel"));
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        OutputMask mask;
        // The kind promises pixels, but the image was left empty, so the file is far shorter than
        // the size given to the reader requires.
        mask.kind = OutputMask::Legacy;
        mask.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // A mask does not store its own dimensions; the reader gets them from this context value,
    // which therefore has to be set before read(). At one byte per pixel, 30000 by 30000 asks for
    // 900 million bytes.
    in.setContextValue(OutputMask::SIZE_CONTEXT_KEY, QSize(30000, 30000));
    OutputMask mask;
    EXPECT_THROW(mask.read(in), std::runtime_error);
}

void writeOldAdjustment(OutStream &out, quint16 v, quint32 a, quint32 b)
{
    // Unlike in a composition, the number comes before the name at old versions too; only the tag
    // around them is new at 300.
    if (v >= 300) {
        out.beginTag(441, true);
        out << quint32(6) << QStringLiteral("Adj");
        out.endTag(441);
    } else {
        out << quint32(6) << QStringLiteral("Adj");
    }
    out << quint32(11) << QPointF(1, 1) << QSize(4, 2) << qint32(90) << QPointF(0, 0);
    // From 174 the mask is a tagged record with its pixels, here 8 bytes for a 4 by 2 area. Before
    // that only the two numbers a and b were stored and the reader builds the mask from them.
    if (v >= 174) {
        out.beginTag(402, true);
        out << quint8(1) << true << quint8(3) << quint8(4);
        const QByteArray pixels(8, char(9));
        out.writeRaw(pixels.constData(), 8);
        out.endTag(402);
    } else {
        out << a << b;
    }
    out << 0.5f << 1.0f << 2.0f << 3.0f;
    if (v >= 300)
        out << true;
}

TEST(Adjustment, StreamsAcrossVersions)
{
    struct Case
    {
        quint16 version;
        quint32 a, b;
        quint8 kind;
        quint8 pixel;
        QPointF position;
    };
    // Zero for both numbers means no mask, while 3 and 0 give a mask whose last pixel is 255. From
    // 174 the writer ignores a and b, and the stored pixels of 9 come back. The position shift is
    // again half of the size less one: 4 by 2 gives -1.5 and -0.5.
    const Case cases[] = {
        {170, 0, 0, OutputMask::None, 0, QPointF(-1.5, -0.5)},
        {170, 3, 0, OutputMask::Legacy, 255, QPointF(-1.5, -0.5)},
        {174, 0, 0, OutputMask::Legacy, 9, QPointF(-1.5, -0.5)},
        {300, 0, 0, OutputMask::Legacy, 9, QPointF(0, 0)},
    };
    for (const Case &c : cases) {
        const Adjustment read =
            throughFile<Adjustment>(c.version, [&](OutStream &out) { writeOldAdjustment(out, c.version, c.a, c.b); });
        EXPECT_EQ(read.userId, UserObjectId(6, QStringLiteral("Adj")));
        EXPECT_EQ(read.linkedId, 11u);
        EXPECT_EQ(read.position, c.position) << c.version;
        EXPECT_EQ(read.mask.kind, c.kind) << c.version;
        // Without a mask there is no pixel 7 to look at.
        if (c.kind != OutputMask::None) {
            ASSERT_EQ(read.mask.image.byteCount(), 8) << c.version;
            EXPECT_EQ(read.mask.image.bits()[7], c.pixel) << c.version;
        }
        EXPECT_EQ(read.factors[3], 3.0f);
        EXPECT_EQ(read.option, c.version >= 300);
    }

    Adjustment adjustment;
    adjustment.size = QSize(2, 2);
    adjustment.factors = {{2, 3, 4, 5}};
    const Adjustment back =
        throughFile<Adjustment>(CurrentStreamVersion, [&](OutStream &out) { adjustment.write(out); });
    // The cast selects the comparison of the base class; the factors are compared separately.
    EXPECT_TRUE(static_cast<const DruTargetBase &>(back) == adjustment);
    EXPECT_EQ(back.factors, adjustment.factors);
}

TEST(OutputMask, KindZeroWritesNoPixels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mask.wrel"));
    OutputMask mask;
    // The image has pixels but the kind stays None, and the kind decides: had the pixels been
    // written, the reader would leave them behind and the count of remaining bytes would not be
    // zero.
    mask.image = Image(4, 4, 24);
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        mask.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    in.setContextValue(OutputMask::SIZE_CONTEXT_KEY, QSize(4, 4));
    OutputMask back;
    back.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    EXPECT_EQ(back.kind, OutputMask::None);

    OutputMask legacy;
    legacy.name = QStringLiteral("x");
    // setLegacy() replaces the whole identity of the mask, so the earlier name is cleared along
    // with the change of kind. Index 2 is the last pixel of the 3 by 1 image.
    legacy.setLegacy(QSize(3, 1), 1, 2);
    EXPECT_EQ(legacy.kind, OutputMask::Legacy);
    EXPECT_TRUE(legacy.name.isEmpty());
    EXPECT_EQ(legacy.image.bits()[2], 255);
    EXPECT_EQ(legacy.image.format(), 24);
}

} // namespace

// A single-file project database at stream version 6 holding one legacy
// Adjustment whose area is 46340 pixels square: the 2 GiB mask it asks for is
// larger than the whole file, so the load must fail before taking memory.
TEST(Adjustment, LegacyMaskLargerThanTheDatabaseIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("project.wrel"));
    {
        BinaryOutStream out(6);
        out.open(path);
        // Tags nest, so they are closed in the reverse order: 401, 52, 51, 56.
        out.beginTag(56, true);
        out << QUuid::createUuid() << QUuid();
        out << quint32(43);
        out.beginTag(51, true);
        out << quint32(1);
        out.beginTag(52, true);
        out << quint32(0) << quint32(1) << quint32(0);
        out.beginTag(401, true);
        // The fields follow the untagged layout used before version 174. The 1 after the second
        // point is the first of the two mask numbers; with both at zero no mask would be built and
        // nothing would be refused. 46340 squared is 2147395600, just within a signed 32-bit
        // integer, so the refusal cannot come from that product overflowing.
        out << quint32(6) << QStringLiteral("A") << quint32(0) << QPointF() << QSize(46340, 46340) << qint32(0)
            << QPointF() << quint32(1) << quint32(0) << 1.0f << 1.0f << 1.0f << 1.0f;
        out.endTag(401);
        out.endTag(52);
        out.endTag(51);
        out << quint32(0xFFFFFFFF);
        out.endTag(56);
        out.close();
    }
    EXPECT_LT(QFileInfo(path).size(), 200);
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::LoadSettings settings;
    settings.path = path;
    settings.highestVersion = CurrentStreamVersion;
    EXPECT_THROW(Archive::loadDatabase(settings, dbId), std::exception);
    // The failed load leaves the database registered, so it is emptied and then deleted here to
    // keep it from reaching other tests.
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
}
