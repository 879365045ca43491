/*
 * Packs small trees and generated data with FileArchive, then checks the result with gzip, tar,
 * Python's tarfile and libarchive itself, and by unpacking it again. An archive begins at the
 * device's current position, so most cases need the right seek before a reader is opened. Writers
 * go through open, add and close, and the stream is complete only after close. Later cases feed in
 * entries and planted links that point out of the destination, devices that refuse bytes, and
 * direct calls of the device callbacks.
 */
#include "tarnix_core/io/file_archive.h"

#include "file_test_support.h"
#include "tarnix_core/io/archive_device_context.h"
#include "tarnix_core/util/progress_handler.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using TestSupport::readFile;
using TestSupport::runTool;
using TestSupport::writeFile;

namespace {

// Stands for foreign data ahead of an archive: the archive starts at offset 40, and nothing below
// that belongs to it.
const QByteArray ArchiveHeader(40, '\xA5');

// Remembers the lowest position any read started from.
class WatchedBuffer : public QBuffer
{
public:
    // -1 means that nothing has been read yet.
    qint64 lowestRead = -1;

protected:
    qint64 readData(char *data, qint64 length) override
    {
        // Taken before the base class reads, so it is the start of the read and not its end.
        lowestRead = lowestRead < 0 ? pos() : std::min(lowestRead, pos());
        return QBuffer::readData(data, length);
    }
};

// Accepts a fixed number of bytes, then fails every write.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A write larger than the room left fails whole and uses up none of it. With 100 bytes of
        // room a single 512-byte tar record is already too much.
        if (length > m_room)
            return -1;
        m_room -= length;
        return length;
    }

private:
    qint64 m_room;
};

// The tree most cases pack: nested folders, a hidden file, an empty folder.
QString makeTree(const QTemporaryDir &temp)
{
    // The sizes sit around a 4096-byte block: 1 and 6 bytes fill part of one, 4097 needs a second.
    const QString root = temp.path() + "/project";
    writeFile(root + "/one.bin", QByteArray(1, 'x'));
    writeFile(root + "/sub/big.bin", QByteArray(4097, 'y'));
    writeFile(root + "/.hidden", "secret");
    QDir().mkpath(root + "/empty");
    return root;
}

// Packs the tree after the header into a file; answers the stored size.
int64_t packAfterHeader(const QString &tree, const QString &file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    // Written first, so that the device stands at offset 40 when the archive is opened on it.
    out.write(ArchiveHeader);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &out, FileArchive::TarGz, 0) || !archive.add(tree) || !archive.close())
        return -1;
    return archive.storedSize();
}

QByteArray withoutHeader(const QString &file)
{
    return readFile(file).mid(ArchiveHeader.size());
}

QStringList listFiles(const QString &root)
{
    QStringList found;
    const QString base = QDir(root).absolutePath() + "/";
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const QFileInfo &info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            found << info.absoluteFilePath().mid(base.size()) + (info.isDir() ? "/" : "");
            // Linked folders are listed but not entered, which keeps the walk below the root.
            if (info.isDir() && !info.isSymLink())
                walk(info.absoluteFilePath());
        }
    };
    walk(root);
    // Sorting the full paths makes the list independent of the order in which folders were walked.
    found.sort();
    return found;
}

} // namespace

TEST(FileArchive, PackedTreeIsGzipGnuTarThatOutsideToolsRead)
{
    QTemporaryDir temp;
    const QString tree = makeTree(temp);
    const QString packed = temp.path() + "/packed.bin";
    // storedSize counts whole 4096-byte blocks per file: one.bin gives 4096, big.bin 8192 and
    // .hidden 4096, 16384 in all. The folders and the 40 header bytes add nothing.
    EXPECT_EQ(packAfterHeader(tree, packed), 3 * 4096 + 4096 /* the 6-byte hidden file */);
    EXPECT_TRUE(readFile(packed).startsWith(ArchiveHeader));

    const QByteArray stream = withoutHeader(packed);
    EXPECT_EQ(runTool("gzip", {"-t"}, stream).exitCode, 0);
    const auto listing = runTool("tar", {"tvzf", "-"}, stream);
    ASSERT_EQ(listing.exitCode, 0) << listing.errors.constData();
    EXPECT_TRUE(listing.output.contains("drwxr-xr-x")) << listing.output.constData();
    EXPECT_TRUE(listing.output.contains("-rw-r--r--"));

    // Prints one line per entry, sorted by name because the order of entries in the archive is not
    // part of the check. The size from the entry and the length of the body are printed side by
    // side, so a cut-off body would show.
    const char *script = R"(
import io, sys, tarfile
data = sys.stdin.buffer.read()
with tarfile.open(fileobj=io.BytesIO(data), mode='r:gz') as t:
    for m in sorted(t.getmembers(), key=lambda m: m.name):
        kind = 'd' if m.isdir() else 'f' if m.isfile() else '?'
        body = t.extractfile(m).read() if m.isfile() else b''
        print(m.name, kind, oct(m.mode), m.size, len(body), m.mtime)
)";
    const auto python = runTool(TestSupport::python(), {"-c", script}, stream);
    ASSERT_EQ(python.exitCode, 0) << python.errors.constData();
    // Entries packed from disk carry fixed modes, 755 for folders and 644 for files, and a time of
    // 0. The same tree therefore gives the same tar entries whenever it was written.
    EXPECT_EQ(QString::fromUtf8(python.output).split('\n', Qt::SkipEmptyParts),
              QStringList({"project d 0o755 0 0 0", "project/.hidden f 0o644 6 6 0", "project/empty d 0o755 0 0 0",
                           "project/one.bin f 0o644 1 1 0", "project/sub d 0o755 0 0 0",
                           "project/sub/big.bin f 0o644 4097 4097 0"}));

    QBuffer pair;
    pair.open(QIODevice::WriteOnly);
    FileArchive two;
    ASSERT_TRUE(two.open(FileArchive::Write, &pair, FileArchive::TarGz, 0));
    ASSERT_TRUE(two.add(tree + "/one.bin") && two.add(tree + "/sub/big.bin"));
    // The sizes add up over separate add calls and can be asked for before close.
    EXPECT_EQ(two.storedSize(), 4096 + 8192);
    EXPECT_TRUE(two.close());

    // The stream ends at the format's own end marker: no block padding.
    const auto unzipped = runTool("gzip", {"-dc"}, stream);
    // A tar stream is made of 512-byte records, so any remainder would mean a record cut short.
    EXPECT_EQ(unzipped.output.size() % 512, 0);
    EXPECT_LT(unzipped.output.size() % 10240, 10240);
}

// The gzip stream is compressed beside the writer; it must stay the stream
// the archive library's own gzip filter makes of the same tar bytes, apart
// from the time in its header, across many compressor hand-overs.
TEST(FileArchive, GzipStreamIsTheLibraryFiltersStreamOfTheTar)
{
    QTemporaryDir temp;
    QByteArray mixed;
    uint32_t seed = 7;
    for (int i = 0; i < 3 << 20; ++i) {
        // A fixed seed gives the same bytes in every run, so a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // Every third byte is noise and the others follow a 17-letter cycle. The data compresses,
        // but not down to almost nothing, so the compressor has real output to hand over.
        mixed.append(static_cast<char>(i % 3 == 0 ? seed >> 24 : 'a' + i % 17));
    }
    writeFile(temp.path() + "/mixed.bin", mixed);
    writeFile(temp.path() + "/small.txt", "small");
    // Packs the same two files in the given format. Entries from disk have no time of their own,
    // so the Tar and TarGz results hold the same tar bytes and differ only by the gzip layer.
    auto packed = [&](int format) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        FileArchive archive;
        EXPECT_TRUE(archive.open(FileArchive::Write, &out, format, 0));
        EXPECT_TRUE(archive.add(temp.path() + "/mixed.bin") && archive.add(temp.path() + "/small.txt"));
        EXPECT_TRUE(archive.close());
        return out.data();
    };
    const QByteArray tar = packed(FileArchive::Tar);
    QByteArray ours = packed(FileArchive::TarGz);

    struct archive *writer = archive_write_new();
    std::vector<char> room(tar.size() + (1 << 20));
    size_t used = 0;
    ASSERT_EQ(archive_write_add_filter_gzip(writer), ARCHIVE_OK);
    // The raw format writes the entry's body with no framing, so the tar bytes alone pass through
    // the gzip filter. It takes a single regular file, hence the one entry with a dummy name.
    ASSERT_EQ(archive_write_set_format_raw(writer), ARCHIVE_OK);
    // One byte as the size of the last block means that the end is not padded, which the size
    // comparison below relies on.
    ASSERT_EQ(archive_write_set_bytes_in_last_block(writer, 1), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_memory(writer, room.data(), room.size(), &used), ARCHIVE_OK);
    struct archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, "raw");
    archive_entry_set_filetype(entry, AE_IFREG);
    ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(writer, tar.constData(), tar.size()), tar.size());
    archive_entry_free(entry);
    // The gzip trailer is written on close, so the count in used is final only after it.
    ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
    QByteArray theirs(room.data(), static_cast<int>(used));

    ASSERT_GT(ours.size(), 10);
    ASSERT_EQ(ours.size(), theirs.size());
    // Bytes 4 to 7 of a gzip header hold its time. With these blanked on both sides, the deflate
    // data and the trailer have to agree byte for byte. The stream stays valid for gzip and for
    // the unpacking below, as the trailer's checksum covers only the uncompressed data.
    ours.replace(4, 4, QByteArray(4, 0));
    theirs.replace(4, 4, QByteArray(4, 0));
    EXPECT_TRUE(ours == theirs);
    EXPECT_EQ(runTool("gzip", {"-dc"}, ours).output, tar);

    // Unpacked again, the large file comes back whole from its many pieces.
    const QString packedFile = temp.path() + "/packed.tgz";
    writeFile(packedFile, ours);
    ASSERT_TRUE(FileArchive::extract(temp.path() + "/out", packedFile, FileArchive::TarGz));
    EXPECT_TRUE(readFile(temp.path() + "/out/mixed.bin") == mixed);
    EXPECT_EQ(readFile(temp.path() + "/out/small.txt"), QByteArray("small"));
}

// Bytes that do not compress (media files) are stored, in stretches between
// compressed ones, within the one gzip stream that outside tools read.
TEST(FileArchive, StretchesThatDoNotCompressAreStoredInTheSameStream)
{
    QTemporaryDir temp;
    QByteArray noise;
    uint64_t seed = 11;
    for (int i = 0; i < 3 << 20; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is used because the low bits of such a generator repeat after short periods
        // and could be compressed.
        noise.append(static_cast<char>(seed >> 56));
    }
    QByteArray text;
    for (int i = 0; text.size() < 1 << 20; ++i)
        text.append(QByteArray::number(i % 977) + " lux at the lobby's north wall\n");
    writeFile(temp.path() + "/a_text.txt", text);
    writeFile(temp.path() + "/b_noise.bin", noise);
    writeFile(temp.path() + "/c_text.txt", text);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &out, FileArchive::TarGz, 0));
    // Text, noise, text: the writer has to go over from compressing to storing and back again
    // within one stream.
    for (const char *name : {"/a_text.txt", "/b_noise.bin", "/c_text.txt"})
        ASSERT_TRUE(archive.add(temp.path() + name));
    ASSERT_TRUE(archive.close());
    const QByteArray stream = out.data();

    EXPECT_EQ(runTool("gzip", {"-t"}, stream).exitCode, 0);
    // The noise costs a few bytes per stored block; the texts around it are
    // still compressed.
    EXPECT_LT(stream.size(), noise.size() + noise.size() / 1000 + text.size() / 5);
    // The two bounds fit closely around the noise. It takes 3145728 bytes by itself and may grow
    // by about 3145, while the two texts, over 2 MiB together, must shrink to about 209715, a
    // tenth of their size.
    EXPECT_GT(stream.size(), noise.size());
    const QString packedFile = temp.path() + "/packed.tgz";
    writeFile(packedFile, stream);
    ASSERT_TRUE(FileArchive::extract(temp.path() + "/out", packedFile, FileArchive::TarGz));
    EXPECT_TRUE(readFile(temp.path() + "/out/b_noise.bin") == noise);
    EXPECT_TRUE(readFile(temp.path() + "/out/a_text.txt") == text);
    EXPECT_TRUE(readFile(temp.path() + "/out/c_text.txt") == text);
}

TEST(FileArchive, UnpacksFromTheHeaderEndWithoutReadingTheHeader)
{
    QTemporaryDir temp;
    const QString tree = makeTree(temp);
    const QString packed = temp.path() + "/packed.bin";
    ASSERT_GT(packAfterHeader(tree, packed), 0);

    WatchedBuffer buffer;
    // Set before open, as QBuffer ignores setData while it is open.
    buffer.setData(readFile(packed));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // The reader takes the current position as the start of the archive, so the seek has to come
    // before open.
    buffer.seek(ArchiveHeader.size());
    ProgressHandler progress(nullptr, nullptr, nullptr);
    FileArchive archive;
    archive.setProgressHandler(&progress);
    ASSERT_TRUE(archive.open(FileArchive::Read, &buffer, FileArchive::TarGz, 0));
    const QString out = temp.path() + "/out";
    ASSERT_TRUE(archive.extractAll(out));
    EXPECT_TRUE(archive.close());
    // The lowest read began exactly at offset 40, so neither format detection nor any seek went
    // back into the header.
    EXPECT_EQ(buffer.lowestRead, ArchiveHeader.size());

    EXPECT_EQ(listFiles(out), QStringList({"project/", "project/.hidden", "project/empty/", "project/one.bin",
                                           "project/sub/", "project/sub/big.bin"}));
    EXPECT_EQ(readFile(out + "/project/sub/big.bin"), QByteArray(4097, 'y'));
    // Qt gives each class of user one hex digit, so the mask drops the owner digit and 0x0644
    // reads like the octal mode 644.
    EXPECT_EQ(QFileInfo(out + "/project/one.bin").permissions() & 0x0777, QFile::Permissions(0x0644));

    // The static form reads a whole archive file.
    const QString plain = temp.path() + "/plain.tgz";
    writeFile(plain, withoutHeader(packed));
    // Neither /out above nor /again exists beforehand; unpacking makes the destination folder
    // itself.
    EXPECT_TRUE(FileArchive::extract(temp.path() + "/again", plain, FileArchive::TarGz));
    EXPECT_EQ(readFile(temp.path() + "/again/project/.hidden"), "secret");
    EXPECT_FALSE(FileArchive::extract(temp.path() + "/none", temp.path() + "/missing.tgz", FileArchive::TarGz));
}

TEST(FileArchive, OpenRulesAndFormats)
{
    QTemporaryDir temp;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FileArchive archive;
    // Each refused open leaves the object closed and usable, which the successful open further
    // down depends on.
    EXPECT_FALSE(archive.open(FileArchive::Read, &buffer, FileArchive::Tar, 0)) << "plain tar is not read by name";
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, 7, 0));
    EXPECT_FALSE(archive.open(2, &buffer, FileArchive::TarGz, 0));
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0));
    // The refusal does not disturb the archive that is open: the entries added next still go into
    // it.
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0)) << "still open";
    EXPECT_TRUE(archive.addData("hello", "greeting.txt"));
    // A failed add leaves no entry behind and does not spoil the archive. close still succeeds,
    // and the listing below shows just the two good entries.
    EXPECT_FALSE(archive.add(temp.path() + "/does-not-exist"));
    EXPECT_FALSE(archive.add("/dev/null")) << "neither file nor folder";
    EXPECT_TRUE(archive.addEmptyFile("empty.txt"));
    EXPECT_TRUE(archive.close());
    // The 5 bytes of greeting.txt take one block of 4096; the empty file and the refused adds
    // count as 0.
    EXPECT_EQ(archive.storedSize(), 4096);

    // The last column is True for a time within 600 seconds of now and 0 for an entry without a
    // time. So addData stamps the current time, while addEmptyFile leaves it at 0.
    const auto python = runTool(TestSupport::python(), {"-c", R"(
import io, sys, tarfile, time
with tarfile.open(fileobj=io.BytesIO(sys.stdin.buffer.read()), mode='r:gz') as t:
    for m in t.getmembers():
        print(m.name, m.size, abs(time.time() - m.mtime) < 600 if m.mtime else 0)
)"},
                                buffer.data());
    EXPECT_EQ(python.output, "greeting.txt 5 True\nempty.txt 0 0\n") << python.errors.constData();

    // An unfiltered tar stream made by the system's tar opens as TarGz.
    writeFile(temp.path() + "/in/a.txt", "from tar");
    const auto tarred = runTool("tar", {"cf", "-", "-C", temp.path() + "/in", "a.txt"});
    ASSERT_EQ(tarred.exitCode, 0);
    QBuffer plain;
    plain.setData(tarred.output);
    plain.open(QIODevice::ReadOnly);
    FileArchive reader;
    ASSERT_TRUE(reader.open(FileArchive::Read, &plain, FileArchive::TarGz, 0));
    // The refused add must not harm the reader, which goes on to unpack the archive.
    EXPECT_FALSE(reader.add(temp.path() + "/in/a.txt")) << "a reader takes no entries";
    ASSERT_TRUE(reader.extractAll(temp.path() + "/out"));
    EXPECT_EQ(readFile(temp.path() + "/out/a.txt"), "from tar");
}

TEST(FileArchive, ZipAfterAHeaderSeeksWithinTheArchive)
{
    QTemporaryDir temp;
    const QString tree = makeTree(temp);
    QBuffer buffer;
    // Opened for both directions, since the same buffer is written first and read afterwards.
    buffer.open(QIODevice::ReadWrite);
    buffer.write(ArchiveHeader);
    {
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Zip, 0));
        // The second argument replaces the folder's own name inside the archive, so big.bin comes
        // out below zipped and not below project.
        ASSERT_TRUE(archive.add(tree, "zipped"));
        ASSERT_TRUE(archive.close());
    }
    // A zip file keeps its directory at the end and names its entries by offset. The reader has to
    // seek, and those offsets must count from byte 40, where the archive begins.
    buffer.seek(ArchiveHeader.size());
    FileArchive reader;
    ASSERT_TRUE(reader.open(FileArchive::Read, &buffer, FileArchive::Zip, 0));
    ASSERT_TRUE(reader.extractAll(temp.path() + "/out"));
    EXPECT_EQ(readFile(temp.path() + "/out/zipped/sub/big.bin"), QByteArray(4097, 'y'));
}

TEST(FileArchive, HostileEntriesAreRefusedAndNothingLandsOutside)
{
    QTemporaryDir temp;
    // Every archive starts with a harmless fine.txt and then brings the bad entry, which shows how
    // far unpacking gets before it stops. The link kind adds a symbolic link and a file whose path
    // leads through it.
    const char *script = R"(
import io, sys, tarfile
kind, name = sys.argv[1], sys.argv[2]
out = io.BytesIO()
with tarfile.open(fileobj=out, mode='w:gz', format=tarfile.GNU_FORMAT) as t:
    ok = tarfile.TarInfo('fine.txt'); ok.size = 2
    t.addfile(ok, io.BytesIO(b'ok'))
    if kind == 'link':
        link = tarfile.TarInfo('escape'); link.type = tarfile.SYMTYPE; link.linkname = name
        t.addfile(link)
        evil = tarfile.TarInfo('escape/evil.txt'); evil.size = 4
        t.addfile(evil, io.BytesIO(b'evil'))
    elif kind == 'dir':
        d = tarfile.TarInfo(name); d.type = tarfile.DIRTYPE
        t.addfile(d)
    else:
        evil = tarfile.TarInfo(name); evil.size = 4
        t.addfile(evil, io.BytesIO(b'evil'))
sys.stdout.buffer.write(out.getvalue())
)";
    // Made beforehand, so that an absolute name or a followed link would find a folder ready to be
    // written to.
    const QString outside = temp.path() + "/outside";
    QDir().mkpath(outside);
    struct Case
    {
        const char *kind;
        QString name;
        // The name looked for in the outside folder after unpacking.
        const char *lands;
    };
    const std::vector<Case> cases = {
        {"file", "../outside/evil.txt", "evil.txt"},
        {"file", "a/../../outside/evil2.txt", "evil2.txt"},
        {"file", outside + "/absolute.txt", "absolute.txt"},
        {"dir", "../outside/made", "made"},
        {"dir", outside + "/absdir", "absdir"},
        {"link", outside, "evil.txt"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const auto built = runTool(TestSupport::python(), {"-c", script, c.kind, c.name});
        ASSERT_EQ(built.exitCode, 0) << built.errors.constData();
        const QString file = temp.path() + QString("/hostile%1.tgz").arg(n);
        writeFile(file, built.output);
        // n moves on only here, so an archive and its destination share a number, such as
        // hostile0.tgz and dest0/inner.
        const QString destination = temp.path() + QString("/dest%1/inner").arg(n++);
        QDir().mkpath(destination);
        const bool extracted = FileArchive::extract(destination, file, FileArchive::TarGz);
        if (std::string(c.kind) == "link") {
            // The link entry is skipped, so its follower becomes an ordinary file inside.
            EXPECT_TRUE(extracted);
            EXPECT_EQ(readFile(destination + "/escape/evil.txt"), "evil");
        } else {
            EXPECT_FALSE(extracted) << c.name.toStdString();
        }
        EXPECT_EQ(readFile(destination + "/fine.txt"), "ok") << "entries before the bad one stay";
        EXPECT_FALSE(QFileInfo::exists(outside + "/" + c.lands)) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo(destination + "/escape").isSymLink()) << "links are never made";
    }
    // Catches stray entries under any name, which the check by name in the loop could miss.
    EXPECT_TRUE(QDir(outside).isEmpty());

    // A link already inside the destination is not written through either.
    const QString destination = temp.path() + "/prelinked";
    QDir().mkpath(destination);
    // This time the archive is harmless and the trap lies in the destination: sub is a link, and
    // the entry sub/through.txt would pass through it.
    ASSERT_TRUE(QFile::link(outside, destination + "/sub"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        FileArchive writer;
        ASSERT_TRUE(writer.open(FileArchive::Write, &buffer, FileArchive::TarGz, 0));
        ASSERT_TRUE(writer.addData("through", "sub/through.txt"));
        ASSERT_TRUE(writer.close());
    }
    // Writing left the position at the end, and a reader opened there would find no archive.
    buffer.seek(0);
    FileArchive reader;
    ASSERT_TRUE(reader.open(FileArchive::Read, &buffer, FileArchive::TarGz, 0));
    EXPECT_FALSE(reader.extractAll(destination));
    EXPECT_FALSE(QFileInfo::exists(outside + "/through.txt"));
}

// Folders are checked once per unpack, yet a link planted anywhere on the
// way, or where a file is to go, is still never written through; files
// already there are replaced and every file ends with its entry's mode.
TEST(FileArchive, UnpackKeepsItsLinkChecksAndModesForEveryEntry)
{
    QTemporaryDir temp;
    // Each argument is name:mode:data with the mode in octal. The parts are split at every colon,
    // so none of them may contain one.
    const char *script = R"(
import io, sys, tarfile
out = io.BytesIO()
with tarfile.open(fileobj=out, mode='w:gz', format=tarfile.GNU_FORMAT) as t:
    for spec in sys.argv[1:]:
        name, mode, data = spec.split(':')
        entry = tarfile.TarInfo(name); entry.size = len(data); entry.mode = int(mode, 8)
        t.addfile(entry, io.BytesIO(data.encode()))
sys.stdout.buffer.write(out.getvalue())
)";
    const QString outside = temp.path() + "/outside";
    QDir().mkpath(outside);
    // Its contents show whether a file was written through the link that points at it.
    writeFile(outside + "/victim.txt", "untouched");
    struct Case
    {
        const char *what;
        QStringList entries;
        // Runs on the finished destination folder just before unpacking.
        std::function<void(const QString &)> plant;
        bool extracts;
    };
    // In the second case the link's target does not exist, so a test that follows the link would
    // report nothing there and let the file be made outside. In the third, a/one.txt has folder a
    // checked first, and that result must not stand in for a/b, which is a link. The fourth must
    // succeed; it names plain.txt twice, and the later entry decides both contents and mode.
    const std::vector<Case> cases = {
        {"a link where a file goes, to a file outside",
         {"a/first.txt:644:one", "a/victim.txt:644:evil"},
         [&](const QString &d) {
             QDir().mkpath(d + "/a");
             QFile::link(outside + "/victim.txt", d + "/a/victim.txt");
         },
         false},
        {"a dangling link where a file goes",
         {"made.txt:644:evil"},
         [&](const QString &d) { QFile::link(outside + "/made.txt", d + "/made.txt"); },
         false},
        {"a link below a folder already checked",
         {"a/one.txt:644:one", "a/b/two.txt:644:evil"},
         [&](const QString &d) {
             QDir().mkpath(d + "/a");
             QFile::link(outside, d + "/a/b");
         },
         false},
        {"files already there, and new ones in new and old folders",
         {"keep.txt:644:new", "old/private.txt:600:p", "new/deep/tool.sh:755:t", "new/deep/plain.txt:644:x",
          "new/deep/plain.txt:640:twice"},
         [&](const QString &d) {
             writeFile(d + "/keep.txt", "old contents");
             // Narrower than the entry's 644, so the check of modes shows that a replaced file
             // does not keep its old one.
             QFile(d + "/keep.txt").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             QDir().mkpath(d + "/old");
         },
         true},
    };
    int n = 0;
    for (const Case &c : cases) {
        QStringList arguments{"-c", script};
        arguments += c.entries;
        const auto built = runTool(TestSupport::python(), arguments);
        ASSERT_EQ(built.exitCode, 0) << built.errors.constData();
        const QString file = temp.path() + QString("/case%1.tgz").arg(n);
        writeFile(file, built.output);
        const QString destination = temp.path() + QString("/dest%1").arg(n++);
        QDir().mkpath(destination);
        c.plant(destination);
        EXPECT_EQ(FileArchive::extract(destination, file, FileArchive::TarGz), c.extracts) << c.what;
        EXPECT_EQ(readFile(outside + "/victim.txt"), "untouched") << c.what;
        // victim.txt must be the sole file, which also rules out made.txt and two.txt from the
        // other cases.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"victim.txt"}) << c.what;
    }
    // The fourth case unpacked into dest3, as n starts at 0. A case put in before it would change
    // this number.
    const QString last = temp.path() + "/dest3";
    EXPECT_EQ(readFile(last + "/keep.txt"), "new");
    EXPECT_EQ(readFile(last + "/new/deep/plain.txt"), "twice");
    // In octal these are 644, 600, 755 and 640, the modes given in the entries.
    const std::vector<std::pair<QString, QFile::Permissions>> modes = {
        {"keep.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
        {"old/private.txt", QFile::ReadOwner | QFile::WriteOwner},
        {"new/deep/tool.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther},
        {"new/deep/plain.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
    };
    for (const auto &expected : modes) {
        // Qt also reports what the current user may do, which depends on who runs the test. With
        // those bits removed, the owner, group and other bits of the file remain.
        const QFile::Permissions unixBits = QFile(last + "/" + expected.first).permissions() &
                                            ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        EXPECT_EQ(unixBits, expected.second) << expected.first.toStdString();
    }
}

TEST(FileArchive, DeviceWriteErrorsFailTheAddAndTheClose)
{
    QTemporaryDir temp;
    // Deflate shrinks data by little more than a factor of 1000, so even this run of one letter
    // needs about 1000 bytes as gzip and cannot fit into the 100 bytes of room.
    writeFile(temp.path() + "/big.bin", QByteArray(1 << 20, 'z'));
    // Compression buffers, so a gzip stream's failure may show at the close only.
    for (int format : {FileArchive::Tar, FileArchive::TarGz}) {
        FailingDevice device(100);
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &device, format, 0));
        // Kept and not asserted for TarGz, where either answer is allowed. close has to report the
        // failure in both formats, so a caller must check it even after a successful add.
        const bool added = archive.add(temp.path() + "/big.bin");
        const bool closed = archive.close();
        if (format == FileArchive::Tar) {
            EXPECT_FALSE(added);
        }
        EXPECT_FALSE(closed) << format;
    }

    // The counterpart with 4 MiB of room: the same kind of device lets close succeed when the
    // bytes fit.
    FailingDevice roomy(1 << 22);
    FileArchive second;
    ASSERT_TRUE(second.open(FileArchive::Write, &roomy, FileArchive::TarGz, 0));
    ASSERT_TRUE(second.addData("small", "small.txt"));
    EXPECT_TRUE(second.close());
}

TEST(FileArchive, DeviceCallbacksLeaveTheirErrorsInTheHandle)
{
    // The callbacks are called directly, without libarchive in between. The handle serves only as
    // the place where they leave their error number and text.
    struct archive *handle = archive_read_new();
    Tarnix::ArchiveDeviceContext context;
    QBuffer closed;
    context.device = &closed;
    EXPECT_EQ(Tarnix::archiveDeviceOpen(handle, &context), ARCHIVE_FATAL);
    EXPECT_EQ(archive_errno(handle), 9);
    EXPECT_STREQ(archive_error_string(handle), "IO device isn't open");

    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    context.device = &empty;
    EXPECT_EQ(Tarnix::archiveDeviceOpen(handle, &context), ARCHIVE_OK);
    // Seeking from the end needs the size of the device, and an empty one has none to offer.
    EXPECT_EQ(Tarnix::archiveDeviceSeek(handle, &context, 0, SEEK_END), ARCHIVE_FATAL);
    EXPECT_STREQ(archive_error_string(handle), "File device reported zero or negative size");

    QBuffer data;
    data.setData(QByteArray(100, 'd'));
    data.open(QIODevice::ReadOnly);
    data.seek(40);
    context.device = &data;
    // 100 bytes with the archive starting at 40 leave an archive of 60. The callback takes and
    // answers positions counted from that start, not from the start of the device.
    context.startPosition = 40;
    struct SeekCase
    {
        int64_t offset;
        int whence;
        int64_t answer;
        const char *text;
    };
    // The order matters, as SEEK_CUR goes on from the case before it: 10 plus 5 is 15. From the
    // end, 60 minus 10 is 50, and 60 minus 61 falls before the start. 61 from the start lies past
    // the end, and 7 is no known whence.
    const std::vector<SeekCase> seeks = {
        {0, SEEK_SET, 0, nullptr},
        {10, SEEK_SET, 10, nullptr},
        {5, SEEK_CUR, 15, nullptr},
        {-10, SEEK_END, 50, nullptr},
        {-1, SEEK_SET, ARCHIVE_FATAL, "Tried to seek off start of file"},
        {-61, SEEK_END, ARCHIVE_FATAL, "Tried to seek off start of file"},
        {61, SEEK_SET, ARCHIVE_FATAL, "Tried to seek off end of file"},
        {0, 7, ARCHIVE_FATAL, nullptr},
    };
    for (const SeekCase &s : seeks) {
        // Without this, a text left by an earlier case could pass for the answer of this one.
        archive_clear_error(handle);
        EXPECT_EQ(Tarnix::archiveDeviceSeek(handle, &context, s.offset, s.whence), s.answer) << s.offset;
        if (s.text) {
            EXPECT_STREQ(archive_error_string(handle), s.text);
        }
    }
    // Puts the device back at the start of the archive, so that the read delivers all 60 bytes.
    data.seek(40);
    const void *block = nullptr;
    EXPECT_EQ(Tarnix::archiveDeviceRead(handle, &context, &block), 60);
    // The caller gets a pointer to the context's own buffer, not a copy.
    EXPECT_EQ(block, context.readBuffer);
    EXPECT_EQ(Tarnix::archiveDeviceRead(handle, &context, &block), 0) << "end";

    // An open device that refuses the direction must be reported as an error; an answer of 0 from
    // the read would look like a normal end.
    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    context.device = &writeOnly;
    context.startPosition = 0;
    EXPECT_EQ(Tarnix::archiveDeviceRead(handle, &context, &block), ARCHIVE_FATAL);
    EXPECT_STREQ(archive_error_string(handle), "IO device read error");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    context.device = &readOnly;
    EXPECT_EQ(Tarnix::archiveDeviceWrite(handle, &context, "abc", 3), ARCHIVE_FATAL);
    EXPECT_STREQ(archive_error_string(handle), "IO device write error");
    EXPECT_EQ(Tarnix::archiveDeviceClose(handle, &context), ARCHIVE_OK);
    EXPECT_TRUE(readOnly.isOpen()) << "the device stays with its owner";
    archive_read_free(handle);
}
