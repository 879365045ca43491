#include "tarnix_core/io/resource_manager.h"

#include "file_test_support.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/progress_handler.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::readFile;
using TestSupport::runTool;
using TestSupport::writeFile;

namespace {

constexpr int ResourceMiB = 1048576;

QByteArray expectedHash(const QByteArray &content)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(content.left(ResourceMiB));
    return hash.result().toHex() + QByteArray::number(content.size());
}

QStringList tarEntries(const QByteArray &stream)
{
    const auto listing = runTool(TestSupport::python(), {"-c", R"(
import io, sys, tarfile
with tarfile.open(fileobj=io.BytesIO(sys.stdin.buffer.read()), mode='r:gz') as t:
    for m in t.getmembers():
        print(m.name, m.size)
)"},
                                 stream);
    return QString::fromUtf8(listing.output).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(ResourceManager, HashCoversTheFirstMebibyteAndTheSize)
{
    QTemporaryDir temp;
    const QByteArray head(ResourceMiB, 'h');
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    const std::vector<Case> files = {
        {"small", "tiny"}, {"exact", QByteArray(1024, 'e')}, {"longA", head + "A tail"}, {"longB", head + "B tail"},
        {"longer", head + "A longer tail"}, {"empty", QByteArray()},
    };
    for (const Case &c : files) {
        writeFile(temp.path() + "/" + c.name, c.content);
        EXPECT_EQ(ResourceManager::fileHash(temp.path() + "/" + c.name), expectedHash(c.content)) << c.name;
    }
    EXPECT_EQ(ResourceManager::fileHash(temp.path() + "/longA"), ResourceManager::fileHash(temp.path() + "/longB"))
        << "equal size, differing only after the first ResourceMiB";
    EXPECT_NE(ResourceManager::fileHash(temp.path() + "/longA"), ResourceManager::fileHash(temp.path() + "/longer"));
    EXPECT_TRUE(ResourceManager::fileHash(temp.path() + "/missing").isEmpty());
}

TEST(ResourceManager, FingerprintMatchesTheSystemTools)
{
    QTemporaryDir temp;
    for (int size : {0, 1023, 1024, ResourceMiB, 3000000}) {
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char((quint32(i) * 7919u + quint32(i) / 1024) & 0xFF);
        const QString path = temp.path() + "/file" + QString::number(size);
        writeFile(path, content);
        const auto md5 = runTool("sh", {"-c", "head -c 1048576 \"$0\" | md5sum", path});
        const auto stat = runTool("stat", {"-c", "%s", path});
        ASSERT_EQ(md5.exitCode, 0) << md5.errors.constData();
        ASSERT_EQ(stat.exitCode, 0) << stat.errors.constData();
        const QByteArray expected = md5.output.left(32) + stat.output.trimmed();
        EXPECT_EQ(ResourceManager::fileHash(path), expected) << size;
    }
}

TEST(ResourceManager, AddRegisterAndFind)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/logo.png", "picture");
    writeFile(temp.path() + "/copy of logo.png", "picture");
    writeFile(temp.path() + "/clip.mp4", "moving");
    ResourceManager table;
    const QUuid logo = table.addFile(temp.path() + "/logo.png");
    EXPECT_EQ(table.addFile(temp.path() + "/copy of logo.png"), logo) << "the same content under another name";
    EXPECT_EQ(table.findByFile(temp.path() + "/copy of logo.png"), logo);
    EXPECT_EQ(table.filePath(logo), temp.path() + "/logo.png");
    EXPECT_TRUE(table.findByFile(temp.path() + "/clip.mp4").isNull());
    EXPECT_TRUE(table.filePath(QUuid::createUuid()).isEmpty());

    const QUuid clip = QUuid::createUuid();
    using R = ResourceManager;
    EXPECT_EQ(table.registerResource(QUuid(), temp.path() + "/clip.mp4", 2), std::make_pair(QUuid(), R::Known));
    EXPECT_EQ(table.registerResource(clip, temp.path() + "/gone.mp4", 2), std::make_pair(clip, R::FileMissing));
    EXPECT_EQ(table.registerResource(clip, temp.path() + "/clip.mp4", 2), std::make_pair(clip, R::Added));
    EXPECT_EQ(table.registerResource(clip, temp.path() + "/clip.mp4", 8), std::make_pair(clip, R::Known));
    EXPECT_EQ(table.record(clip)->kindMask, 10u);
    writeFile(temp.path() + "/clip.mp4", "changed");
    EXPECT_EQ(table.registerResource(clip, temp.path() + "/clip.mp4", 32), std::make_pair(clip, R::Conflict));
    EXPECT_EQ(table.record(clip)->kindMask, 10u) << "a conflict changes nothing";
    EXPECT_EQ(table.size(), 2u);
}

TEST(ResourceManager, UsageCountsOnTheLowestBit)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/a.png", "a");
    ResourceManager table;
    const QUuid uuid = table.addFile(temp.path() + "/a.png");
    table.setUsage(uuid, 6, true);
    EXPECT_EQ(table.record(uuid)->usageCounts[1], 1);
    EXPECT_EQ(table.record(uuid)->usageCounts[2], 0);
    EXPECT_EQ(table.record(uuid)->kindMask, 6u);
    EXPECT_TRUE(table.isUsed(uuid, 2));
    EXPECT_FALSE(table.isUsed(uuid, 4));
    table.setUsage(uuid, 6, true);
    table.setUsage(uuid, 2, false);
    EXPECT_EQ(table.record(uuid)->kindMask, 6u) << "still counted once";
    table.setUsage(uuid, 2, false);
    EXPECT_EQ(table.record(uuid)->kindMask, 4u);
    table.setUsage(uuid, 2, false);
    EXPECT_EQ(table.record(uuid)->usageCounts[1], 0) << "a counter at 0 stays 0";
    EXPECT_EQ(table.record(uuid)->kindMask, 4u);
    table.setUsage(QUuid(), 2, true);
    table.setUsage(QUuid::createUuid(), 2, true);
    EXPECT_FALSE(table.isUsed(QUuid::createUuid(), 0xFFFFFFFF));
}

TEST(ResourceManager, CopyRebaseLoadAndPack)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/outside/backdrop.tar.gz", "backdrop");
    writeFile(temp.path() + "/outside/unused.png", "unused");
    writeFile(temp.path() + "/outside/empty.png", "would be large");
    ResourceManager table;
    const QUuid backdrop = table.addFile(temp.path() + "/outside/backdrop.tar.gz");
    const QUuid unused = table.addFile(temp.path() + "/outside/unused.png");
    const QUuid placeholder = table.addFile(temp.path() + "/outside/empty.png");
    table.setUsage(backdrop, 2, true);
    table.setUsage(placeholder, 2, true);

    const QString resources = temp.path() + "/work1/resources";
    table.copyIntoFolder(resources, 2);
    const QString storedName = backdrop.toString(QUuid::WithBraces) + ".tar.gz";
    EXPECT_EQ(table.record(backdrop)->storedPath, resources + "/" + storedName);
    EXPECT_TRUE(table.record(backdrop)->sourcePath.isEmpty());
    EXPECT_TRUE(table.record(backdrop)->stored);
    EXPECT_EQ(readFile(resources + "/" + storedName), "backdrop");
    EXPECT_TRUE(table.record(unused)->storedPath.isEmpty()) << "not counted, not copied";

    QDir().rename(temp.path() + "/work1", temp.path() + "/work2");
    table.relocate(temp.path() + "/work1/", temp.path() + "/work2");
    EXPECT_EQ(table.filePath(backdrop), temp.path() + "/work2/resources/" + storedName);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0));
        EXPECT_TRUE(table.packResources(archive, "resources", 2, {unused}, {placeholder}, &progress));
        ASSERT_TRUE(archive.close());
    }
    QStringList expected = {"resources/" + storedName + " 8",
                            "resources/" + placeholder.toString(QUuid::WithBraces) + ".png 0",
                            "resources/" + unused.toString(QUuid::WithBraces) + ".png 6"};
    QStringList entries = tarEntries(buffer.data());
    entries.sort();
    expected.sort();
    EXPECT_EQ(entries, expected);

    // A fresh table from the working folder knows the stored copy by its name.
    ResourceManager reloaded;
    writeFile(temp.path() + "/work2/resources/not-a-uuid.png", "x");
    reloaded.scanFolder(temp.path() + "/work2/resources");
    EXPECT_EQ(reloaded.size(), 2u) << "the two copies; the file without a uuid name is passed over";
    ASSERT_NE(reloaded.record(backdrop), nullptr);
    EXPECT_TRUE(reloaded.record(backdrop)->stored);
    EXPECT_EQ(ResourceManager::storedFileName(*reloaded.record(backdrop)), storedName);
    EXPECT_EQ(reloaded.findByFile(temp.path() + "/work2/resources/" + storedName), backdrop);
}

TEST(ResourceManager, PackFailsWhenAResourceCannotBeWrittenWhole)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/big.bin", QByteArray(200000, 'b'));
    ResourceManager table;
    const QUuid big = table.addFile(temp.path() + "/big.bin");
    const QUuid missing = table.addFile(temp.path() + "/missing.bin");
    table.setUsage(big, 2, true);
    table.setUsage(missing, 2, true);

    // A device that takes a little and then refuses.
    class Refusing : public QIODevice
    {
    public:
        Refusing() { open(QIODevice::WriteOnly); }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64 length) override { return (m_taken += length) > 4096 ? -1 : length; }

    private:
        qint64 m_taken = 0;
    } refusing;
    FileArchive failing;
    ASSERT_TRUE(failing.open(FileArchive::Write, &refusing, FileArchive::Tar, 0));
    EXPECT_FALSE(table.packResources(failing, "resources/", 2, {}, {}, nullptr));
    failing.close();

    // A missing file is passed over.
    table.setUsage(big, 2, false);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0));
    EXPECT_TRUE(table.packResources(archive, "resources", 2, {}, {}, nullptr));
    ASSERT_TRUE(archive.close());
    EXPECT_TRUE(tarEntries(buffer.data()).isEmpty());
}

TEST(ResourceManager, StoredNamesStayWithinTheFileSystemsLimit)
{
    ResourceRecord record;
    record.uuid = QUuid::createUuid();
    const QString braced = record.uuid.toString(QUuid::WithBraces);
    const QString longRest = QString(82, QChar(0x591C));
    struct Case
    {
        QString file, stored;
    };
    const Case cases[] = {
        {"clip.png", braced + ".png"},
        {"backdrop.tar.gz", braced + ".tar.gz"},
        {"README", braced},
        // 255 bytes in all, its first dot early: the whole suffix would not fit.
        {"v1.2 " + longRest + ".png", braced + ".png"},
        {"v1.2 night" + QString(50, QChar(0x591C)) + ".png", braced + ".2 night" + QString(50, QChar(0x591C)) + ".png"},
        {"a." + QString(250, QLatin1Char('b')), braced},
    };
    for (const Case &c : cases) {
        record.sourcePath = "/clips/" + c.file;
        const QString stored = ResourceManager::storedFileName(record);
        EXPECT_EQ(stored, c.stored) << c.file.toStdString();
        EXPECT_LE(QFile::encodeName(stored).size(), 255) << c.file.toStdString();
    }
}
