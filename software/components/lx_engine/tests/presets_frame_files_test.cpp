#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/mapped_file.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "presets_test_support.h"

#include "os/tests/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {

const QUuid presetsUuidA("{11111111-2222-3333-4444-555555555555}");
const QUuid presetsUuidB("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
const QUuid presetsUuidC("{0a0b0c0d-0000-4000-8000-000000000001}");

// A complete master of P pixels and F frames whose bytes count up.
int presetsWriteMaster(FrameArrayRegistry &registry, const QString &folder, quint32 id, const QUuid &uuid, quint32 P,
                       quint32 F)
{
    std::unique_ptr<MappedFileRef> out;
    const int result = registry.createMaster(id, folder, uuid, P, F, out);
    if (result == 1) {
        for (quint32 f = 0; f < F; ++f)
            for (quint32 p = 0; p < P; ++p)
                out->file()->setPixel(p, f, quint8(f), quint8(p), quint8(f * 16 + p));
        out->file()->markComplete();
    }
    return result;
}

class PresetsFrameFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    int writeMaster(FrameArrayRegistry &registry, quint32 id, const QUuid &uuid, quint32 P, quint32 F)
    {
        return presetsWriteMaster(registry, folder, id, uuid, P, F);
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(PresetsFrameFiles, NamesAndHeader)
{
    EXPECT_EQ(frameFileName(folder, presetsUuidB, false), folder + "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}.fa");
    EXPECT_EQ(frameFileName(folder, presetsUuidB, true), folder + "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}.ffa");
    EXPECT_EQ(parkedFrameFileName(folder, presetsUuidB, false), folder + "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}.dfa");
    EXPECT_EQ(parkedFrameFileName(folder, presetsUuidB, true), folder + "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}.dffa");

    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 1, presetsUuidA, 100, 50), 1);
    bool ok = false;
    const QByteArray out = PresetsTest::runPython(
        "frame_file_header.py", {frameFileName(folder, presetsUuidA, false), "0:0", "99:49", "7:2"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out, QByteArray("5a556966 100 50 15012\n0 0 0\n49 99 115\n2 7 39\n"));
    EXPECT_EQ(files(), QStringList{"{11111111-2222-3333-4444-555555555555}.fa"});
}

TEST_F(PresetsFrameFiles, SizeLimit)
{
    EXPECT_TRUE(MappedFile::withinSizeLimit(0x40000000));
    EXPECT_FALSE(MappedFile::withinSizeLimit(0x40000001));
    // The largest file of one frame under the limit is created sparse and,
    // never completed, leaves nothing behind.
    const quint32 largest = (0x40000000 - 12) / 3;
    {
        auto file = std::make_shared<MappedFile>();
        ASSERT_TRUE(file->create(folder, presetsUuidA, largest, 1, false));
        EXPECT_EQ(file->openCount(), -1);
        file->release();
    }
    MappedFile tooLarge;
    EXPECT_FALSE(tooLarge.create(folder, presetsUuidA, largest + 1, 1, false));
    EXPECT_FALSE(tooLarge.create(folder, presetsUuidA, 0x10000, 0x10000, false)) << "no 32-bit overflow";
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

TEST_F(PresetsFrameFiles, ValuesByPosition)
{
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 4, presetsUuidA, 2, 3), 1);
    auto file = std::make_shared<MappedFile>();
    ASSERT_TRUE(file->acquire(folder, presetsUuidA));
    MappedFileRef ref(file);
    EXPECT_EQ(ref.value(1, 0, 0), 0);
    EXPECT_EQ(ref.value(1, 2, 0x8000), 17);
    EXPECT_EQ(ref.value(1, 0, 0x10000), 2);
    EXPECT_EQ(ref.value(2, 0, 0x10000), 0) << "pixel past P";
    EXPECT_EQ(ref.value(1, 3, 0), 0) << "channel past 2";
    EXPECT_EQ(ref.value(0, 0, 0xFFFFFFFF), 0) << "position past the end";
    EXPECT_EQ(MappedFileRef(nullptr).value(0, 0, 0), 0);
    EXPECT_EQ(frameArrayPixelValue(&ref, 1, 2, 0x8000), 17);
    EXPECT_EQ(frameArrayPixelValue(nullptr, 1, 2, 0x8000), 0);
}

TEST_F(PresetsFrameFiles, DamagedFilesCountAsMissing)
{
    const auto writeRaw = [&](const QUuid &uuid, const QByteArray &bytes) {
        QFile f(frameFileName(folder, uuid, false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray header("\x5A\x55\x69\x66\x00\x00\x00\x04\x00\x00\x00\x02", 12);
    writeRaw(presetsUuidA, QByteArray("ZUIF", 4) + header.mid(4) + QByteArray(24, '\1'));
    writeRaw(presetsUuidC, QByteArray("\x5A\x55", 2));
    for (const QUuid &uuid : {presetsUuidA, presetsUuidC}) {
        MappedFile file;
        EXPECT_FALSE(file.acquire(folder, uuid)) << uuid.toString().toStdString();
        EXPECT_EQ(file.openCount(), 0);
    }
    MappedFile missing;
    EXPECT_FALSE(missing.acquire(folder, QUuid::createUuid()));

    // The exact size of a valid header opens.
    writeRaw(presetsUuidB, header + QByteArray(24, '\1'));
    MappedFile whole;
    EXPECT_TRUE(whole.acquire(folder, presetsUuidB));
    EXPECT_EQ(whole.value(3, 2, 0x10000), 1);
    whole.release();
}

TEST_F(PresetsFrameFiles, ShortFilesReadTheFramesTheyHold)
{
    // 4 pixels, 3 frames (36 data bytes), cut inside frame 1's last pixel:
    // byte (p + 4f) * 3 + c holds 10f + p, so a frame-0 read and a frame-2
    // read tell the frames apart.
    QByteArray bytes("\x5A\x55\x69\x66\x00\x00\x00\x04\x00\x00\x00\x03", 12);
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 4; ++p)
            bytes += QByteArray(3, char(10 * f + p));
    bytes.truncate(12 + 3 * 7 + 2);
    {
        QFile f(frameFileName(folder, presetsUuidA, false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    MappedFile file;
    ASSERT_TRUE(file.acquire(folder, presetsUuidA));
    EXPECT_EQ(file.pixelCount(), 4u);
    struct Read
    {
        quint32 pixel;
        int channel;
        quint32 position;
        int value;
    };
    // Frame of a position: ((F - 1) * position + 0x8000) >> 16 with F = 3.
    const Read reads[] = {
        {2, 0, 0, 2},        {3, 2, 0, 3},         // frame 0, whole
        {0, 1, 0x8000, 10},  {3, 1, 0x8000, 13},   // frame 1, the last pixel's first two bytes
        {3, 2, 0x8000, 0},                          // its third byte is cut off
        {0, 0, 0x10000, 0},  {3, 2, 0xFFFFFFFF, 0}, // frame 2 is missing
        {4, 0, 0, 0},                               // beyond the pixel count
    };
    for (const Read &r : reads)
        EXPECT_EQ(file.value(r.pixel, r.channel, r.position), r.value)
            << r.pixel << "/" << r.channel << " at " << r.position;
    file.release();

    // Counts that claim more than any file holds read 0 everywhere.
    QByteArray claim("\x5A\x55\x69\x66\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
    claim += QByteArray(9, '\7');
    {
        QFile f(frameFileName(folder, presetsUuidC, false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(claim);
    }
    MappedFile huge;
    ASSERT_TRUE(huge.acquire(folder, presetsUuidC));
    EXPECT_EQ(huge.value(1, 2, 0), 7);
    EXPECT_EQ(huge.value(0xFFFFFFFE, 2, 0xFFFFFFFF), 0);
    EXPECT_EQ(huge.value(0x55555555, 0, 0x10000), 0);
    huge.release();
}

TEST_F(PresetsFrameFiles, OpenAndMapFailuresAreReported)
{
    MappedFile file;
    const QString missing = folder + "missing.fa";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.openFile(missing, true));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("openFile " + missing.toStdString() + " failed\n"), std::string::npos) << said;
    EXPECT_FALSE(file.map()) << "nothing open";

    // An empty file opens but has no view to map.
    QFile empty(folder + "empty.fa");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_TRUE(file.openFile(empty.fileName(), true));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.map());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MapViewOfFile failed "), std::string::npos);
    EXPECT_EQ(file.dataSize(), 0);
    file.close();
}

TEST_F(PresetsFrameFiles, OneWriterOrManyReaders)
{
    auto file = std::make_shared<MappedFile>();
    ASSERT_TRUE(file->create(folder, presetsUuidA, 2, 2, false));
    EXPECT_FALSE(file->acquire(folder, presetsUuidA)) << "a writer's file has no readers";
    EXPECT_FALSE(file->create(folder, presetsUuidA, 2, 2, false));
    EXPECT_FALSE(QFile::exists(frameFileName(folder, presetsUuidA, false))) << "not complete yet";
    file->markComplete();
    file->release();
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidA, false)));
    ASSERT_TRUE(file->acquire(folder, presetsUuidA));
    ASSERT_TRUE(file->acquire(folder, presetsUuidA));
    EXPECT_EQ(file->openCount(), 2);
    EXPECT_FALSE(file->create(folder, presetsUuidA, 2, 2, false));
    file->release();
    file->release();
    EXPECT_EQ(file->openCount(), 0);
    // A complete file of the same size stands: create accepts it unchanged.
    EXPECT_TRUE(file->create(folder, presetsUuidA, 2, 2, false));
    EXPECT_EQ(file->openCount(), 0);
}

TEST_F(PresetsFrameFiles, CloseAllClosesReadersAndDropsUnfinishedWrites)
{
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 4, presetsUuidA, 2, 3), 1);
    auto reader = std::make_shared<MappedFile>();
    ASSERT_TRUE(reader->acquire(folder, presetsUuidA));
    ASSERT_TRUE(reader->acquire(folder, presetsUuidA));
    auto writer = std::make_shared<MappedFile>();
    ASSERT_TRUE(writer->create(folder, presetsUuidB, 2, 2, false));

    MappedFile::closeAll();
    EXPECT_EQ(reader->data(), nullptr);
    EXPECT_EQ(reader->openCount(), 0);
    EXPECT_EQ(writer->openCount(), 0);
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidA, false))) << "a finished file stays";
    EXPECT_FALSE(QFile::exists(frameFileName(folder, presetsUuidB, false))) << "an unfinished one never counts";
    EXPECT_EQ(files(), QStringList{QFileInfo(frameFileName(folder, presetsUuidA, false)).fileName()});

    // Late releases of the holders change nothing; the objects open again.
    reader->release();
    EXPECT_EQ(reader->openCount(), 0);
    ASSERT_TRUE(reader->acquire(folder, presetsUuidA));
    EXPECT_EQ(MappedFileRef(reader).value(1, 2, 0x8000), 17);
}

TEST_F(PresetsFrameFiles, CancelledWriteLeavesNoFile)
{
    FrameArrayRegistry registry;
    std::unique_ptr<MappedFileRef> out;
    ASSERT_EQ(registry.createMaster(3, folder, presetsUuidA, 4, 4, out), 1);
    out->file()->setPixel(0, 0, 1, 2, 3);
    out.reset();
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    // The entry's file is missing, so the next build renders it again.
    ASSERT_EQ(registry.createMaster(3, folder, presetsUuidA, 4, 4, out), 1);
    out->file()->markComplete();
    out.reset();
    EXPECT_EQ(registry.createMaster(3, folder, presetsUuidA, 4, 4, out), 0);
    EXPECT_FALSE(out);
}

TEST_F(PresetsFrameFiles, CreateMasterResults)
{
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 1, presetsUuidA, 3, 2), 1);
    EXPECT_EQ(writeMaster(registry, 1, presetsUuidA, 3, 2), 0);
    // A fresh registry finds the file on disk: nothing to write.
    FrameArrayRegistry reopened;
    EXPECT_EQ(writeMaster(reopened, 1, presetsUuidA, 3, 2), 0);
    // A new UUID without readers replaces the old file.
    EXPECT_EQ(writeMaster(registry, 1, presetsUuidB, 3, 2), 1);
    EXPECT_EQ(files(), QStringList{"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}.fa"});
    // A folder that does not exist fails.
    std::unique_ptr<MappedFileRef> out;
    EXPECT_EQ(registry.createMaster(2, folder + "absent/", presetsUuidA, 1, 1, out), -1);
    EXPECT_EQ(registry.createMaster(5, folder, presetsUuidC, 0x10000, 0x10000, out), -1);
    // After a save removed the master, the same UUID is rendered again.
    ASSERT_TRUE(QFile::remove(frameFileName(folder, presetsUuidB, false)));
    EXPECT_EQ(writeMaster(registry, 1, presetsUuidB, 3, 2), 1);
}

// A master already whole on disk under the UUID the registry moves to is
// played as it stands: no writer gets a reference to it, so nothing a writer
// drops can close the mapping a reader opened meanwhile.
TEST_F(PresetsFrameFiles, AMasterWholeOnDiskUnderANewUuidIsNotWrittenAgain)
{
    {
        FrameArrayRegistry other;
        ASSERT_EQ(writeMaster(other, 4, presetsUuidB, 3, 2), 1);
    }
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 4, presetsUuidA, 3, 2), 1);
    const quint64 written = registry.mastersWritten();
    std::unique_ptr<MappedFileRef> out;
    EXPECT_EQ(registry.createMaster(4, folder, presetsUuidB, 3, 2, out), 0);
    EXPECT_FALSE(out);
    EXPECT_EQ(registry.mastersWritten(), written + 1) << "readers of the old master learn of the one on disk";
    EXPECT_EQ(registry.uuidAt(4, 0), presetsUuidB);
    MappedFileRefPtr reader = registry.open(4, folder, -1);
    ASSERT_TRUE(reader);
    out.reset();
    EXPECT_EQ(reader->value(2, 1, 0x10000), 2);
    EXPECT_EQ(reader->value(1, 2, 0x10000), 17);
    EXPECT_FALSE(QFile::exists(frameFileName(folder, presetsUuidA, false)));
}

// A render whose frames do not fit on the disk is refused before any frame
// is written, instead of ending the program with a bus error half way.
TEST_F(PresetsFrameFiles, AFullDiskRefusesTheRenderAndLeavesNothing)
{
    const QString disk = SmallDisk::smallDisk(dir.path(), QStringLiteral("256k"));
    if (disk.isEmpty())
        return;
    const QString on = disk + QLatin1Char('/');
    FrameArrayRegistry registry;
    // 100 pixels of 1000 frames: 300 kB, more than the whole disk.
    EXPECT_EQ(presetsWriteMaster(registry, on, 1, presetsUuidA, 100, 1000), -1);
    EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // One that fits is written whole, and the next that does not fit leaves
    // it in place.
    ASSERT_EQ(presetsWriteMaster(registry, on, 2, presetsUuidB, 100, 200), 1);
    EXPECT_EQ(QFileInfo(frameFileName(on, presetsUuidB, false)).size(), 60012);
    EXPECT_EQ(presetsWriteMaster(registry, on, 3, presetsUuidC, 100, 700), -1);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(frameFileName(on, presetsUuidB, false)).fileName()});
    MappedFileRefPtr reader = registry.open(2, on, -1);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->value(99, 1, 0x10000), 99);
}

// A project's working folder opened again holds a master of each frame
// array; one that was cut short or damaged is rendered again instead of
// being played and cut for the controllers as it stands.
TEST_F(PresetsFrameFiles, DamagedMastersOnDiskAreRenderedAgain)
{
    // A whole master of 3 pixels and 2 frames, as the build writes it.
    {
        FrameArrayRegistry first;
        ASSERT_EQ(writeMaster(first, 1, presetsUuidA, 3, 2), 1);
    }
    QFile written(frameFileName(folder, presetsUuidA, false));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray whole = written.readAll();
    written.close();
    ASSERT_EQ(whole.size(), 30);
    const QByteArray otherCounts = QByteArray("\x5A\x55\x69\x66\x00\x00\x00\x02\x00\x00\x00\x03", 12) + whole.mid(12);

    const struct
    {
        const char *what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"whole", whole, 0},
        {"cut inside the last frame", whole.left(29), 1},
        {"header only", whole.left(12), 1},
        {"cut inside the header", whole.left(7), 1},
        {"empty", QByteArray(), 1},
        {"one byte too many", whole + QByteArray(1, '\0'), 1},
        {"another magic", QByteArray("ZUIF") + whole.mid(4), 1},
        {"other counts of the same size", otherCounts, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(frameFileName(folder, presetsUuidA, false));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        FrameArrayRegistry opened;
        EXPECT_EQ(writeMaster(opened, 1, presetsUuidA, 3, 2), c.result);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), whole);
        file.close();
        EXPECT_EQ(files(), QStringList{"{11111111-2222-3333-4444-555555555555}.fa"});
        // The entry then knows a whole file: nothing more to write.
        EXPECT_EQ(writeMaster(opened, 1, presetsUuidA, 3, 2), 0);
    }
}

// A reader keeps the old master while the build writes a new one beside it;
// the old file goes with the reader's release.
TEST_F(PresetsFrameFiles, ReaderHoldsTheOldMasterWhileANewOneIsWritten)
{
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 7, presetsUuidA, 16, 8), 1);
    std::atomic<bool> opened{false}, release{false};
    std::atomic<int> reads{0}, wrong{0};
    std::thread reader([&] {
        MappedFileRefPtr ref = registry.open(7, folder, -1);
        opened = true;
        if (!ref)
            return;
        for (int i = 0; i < 200000 && !release; ++i) {
            const quint32 pixel = quint32(i % 16);
            if (ref->value(pixel, 1, 0x10000) != quint8(pixel))
                ++wrong;
            ++reads;
        }
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < 5000 && !opened; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(opened);
    ASSERT_EQ(writeMaster(registry, 7, presetsUuidB, 16, 8), 1);
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidA, false)));
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidB, false)));
    EXPECT_EQ(registry.uuidAt(7, 0), presetsUuidB);
    release = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(QFile::exists(frameFileName(folder, presetsUuidA, false)));
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidB, false)));
    MappedFileRefPtr again = registry.open(7, folder, -1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value(3, 0, 0x10000), 7);
}

TEST_F(PresetsFrameFiles, ParkAndUnpark)
{
    FrameArrayRegistry registry;
    ASSERT_EQ(writeMaster(registry, 2, presetsUuidA, 2, 2), 1);
    registry.park(9, folder);
    EXPECT_EQ(files(), QStringList{"{11111111-2222-3333-4444-555555555555}.fa"}) << "unknown frame array";
    const quint64 written = registry.mastersWritten();
    registry.park(2, folder);
    EXPECT_EQ(files(), QStringList{"{11111111-2222-3333-4444-555555555555}.dfa"});
    EXPECT_EQ(registry.mastersWritten(), written) << "a parked master has nothing new to read";
    registry.unpark(2, folder);
    EXPECT_EQ(files(), QStringList{"{11111111-2222-3333-4444-555555555555}.fa"});
    EXPECT_EQ(registry.mastersWritten(), written + 1) << "readers that found it parked look again";
    registry.unpark(2, folder);
    EXPECT_EQ(registry.mastersWritten(), written + 1) << "nothing came back";
    registry.clear();
    EXPECT_FALSE(registry.contains(2));
    EXPECT_EQ(files().size(), 1);
}

class PresetsControllerFiles : public PresetsTest::Database
{
protected:
    void SetUp() override
    {
        PresetsTest::Database::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        auto *model = new FixtureModel;
        model->spec.geometry.clear();
        for (int i = 0; i < 4; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            model->elements.append(FixtureModelElement());
        }
        const Archive::ObjectId modelId = add(34, model);
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        elements = fixture->elementIds();
        edit.commit();
        PixmatFixtureInfo placement;
        placement.fixtureId = fixtureId;
        placement.elementId = 0xFFFFFFFF;
        placement.position = QPoint(0, 0);
        matrix.setSize(QSize(4, 1));
        matrix.addPlacement(placement, db);
    }

    QTemporaryDir dir;
    QString folder;
    QVector<quint32> elements;
    PixelMatrix matrix;
};

TEST_F(PresetsControllerFiles, CutsTheControllersPixels)
{
    ASSERT_EQ(matrix.index().insideCells().size(), 4u);
    FrameArrayRegistry registry;
    std::unique_ptr<MappedFileRef> out;
    ASSERT_EQ(registry.createMaster(1, folder, presetsUuidA, 4, 3, out), 1);
    for (quint32 f = 0; f < 3; ++f)
        for (quint32 p = 0; p < 4; ++p)
            out->file()->setPixel(p, f, quint8(10 * f + p), 0, quint8(p));
    out->file()->markComplete();
    out.reset();

    EXPECT_FALSE(registry.writeControllerFile(8, folder, presetsUuidB, 0, matrix, bitvector())) << "unknown";
    bitvector patch;
    patch.setBit(elements[1], true);
    patch.setBit(elements[3], true);
    ASSERT_TRUE(registry.writeControllerFile(1, folder, presetsUuidB, 2, matrix, patch));
    EXPECT_EQ(registry.uuidAt(1, 3), presetsUuidB);
    bool ok = false;
    const QByteArray header = PresetsTest::runPython(
        "frame_file_header.py", {frameFileName(folder, presetsUuidB, true), "0:0", "1:0", "0:2", "1:2"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(header, QByteArray("5a556966 2 3 30\n1 0 1\n3 0 3\n21 0 1\n23 0 3\n"));

    // A patch that covers no pixel: the 12-byte file with P = 0, replacing the old one.
    ASSERT_TRUE(registry.writeControllerFile(1, folder, presetsUuidC, 2, matrix, bitvector()));
    EXPECT_FALSE(QFile::exists(frameFileName(folder, presetsUuidB, true)));
    const QByteArray empty = PresetsTest::runPython("frame_file_header.py", {frameFileName(folder, presetsUuidC, true)}, &ok);
    EXPECT_EQ(empty, QByteArray("5a556966 0 3 12\n"));
    // An existing file is only recorded.
    EXPECT_TRUE(registry.writeControllerFile(1, folder, presetsUuidC, 5, matrix, patch));
    EXPECT_EQ(registry.uuidAt(1, 6), presetsUuidC);
    // One cut short is cut again from the master.
    {
        QFile cut(frameFileName(folder, presetsUuidB, true));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray("\x5A\x55\x69\x66\x00\x00\x00\x02\x00\x00\x00\x03\x01", 13));
    }
    ASSERT_TRUE(registry.writeControllerFile(1, folder, presetsUuidB, 7, matrix, patch));
    EXPECT_EQ(PresetsTest::runPython("frame_file_header.py", {frameFileName(folder, presetsUuidB, true), "1:2"}, &ok),
              QByteArray("5a556966 2 3 30\n23 0 3\n"));

    registry.park(1, folder);
    EXPECT_TRUE(QFile::exists(parkedFrameFileName(folder, presetsUuidC, true)));
    EXPECT_TRUE(QFile::exists(parkedFrameFileName(folder, presetsUuidA, false)));
    registry.unpark(1, folder);
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidC, true)));
    EXPECT_TRUE(QFile::exists(frameFileName(folder, presetsUuidA, false)));
}

TEST_F(PresetsControllerFiles, OpenLoadsTheFrameArray)
{
    auto *frameArray = new FrameArray(&matrix);
    const Archive::ObjectId id = add(FrameArray::ARRAY_ID, frameArray);
    const auto stored = Archive::getObject<FrameArray>(id, db);
    ASSERT_TRUE(stored.get());
    const QUuid uuid = stored->uuidAt(-1);
    FrameArrayRegistry writer;
    ASSERT_EQ(presetsWriteMaster(writer, folder, id, uuid, 2, 2), 1);

    FrameArrayRegistry registry;
    EXPECT_FALSE(registry.open(id + 1, folder, -1, db)) << "no frame array";
    EXPECT_FALSE(registry.open(id, folder, 0, db)) << "no controller UUID";
    MappedFileRefPtr ref = registry.open(id, folder, -1, db);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->value(1, 0, 0x10000), 1);
    MappedFileRefPtr second = registry.open(id, folder, -1, db);
    ASSERT_TRUE(second);
    EXPECT_EQ(ref->file()->openCount(), 2);
    second.reset();
    EXPECT_EQ(ref->file()->openCount(), 1);
}

} // namespace

// The process's registry still holds the files of the last project's frame
// arrays when the program ends; letting them go at exit must not touch what
// exit has already destroyed.
TEST(PresetsFrameFilesAtExit, FilesStillHeldWhenTheProgramEndsCloseCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EXIT(
        {
            // Made in the order a program run makes them: the registry first,
            // its first frame file when a build writes one.
            FrameArrayRegistry &registry = FrameArrayRegistry::instance();
            const bool written = presetsWriteMaster(registry, folder, 5, presetsUuidA, 2, 3) == 1;
            std::exit(written && registry.contains(5) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
