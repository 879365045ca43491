// Packed files that are damaged: a gzip trailer that disagrees with the
// contents (the tar reader alone would unpack them without a word), or a file
// cut short.
#include "file_test_support.h"

#include "tarnix_core/io/file_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::readFile;
using TestSupport::runTool;
using TestSupport::writeFile;

TEST(DamagedPackedFile, AWrongChecksumOrLengthFailsTheUnpack)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/in/notes.txt", QByteArray(5000, 'n'));
    const auto packed = runTool("tar", {"--format=gnu", "-czf", "-", "-C", temp.path() + "/in", "notes.txt"});
    ASSERT_EQ(packed.exitCode, 0);
    const QByteArray good = packed.output;

    struct Case
    {
        const char *name;
        int at; // from the end: the trailer is CRC-32, then length
        bool unpacks;
    };
    const Case cases[] = {{"intact", 0, true}, {"checksum", 7, false}, {"length", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        if (c.at != 0)
            bytes[bytes.size() - c.at] = char(bytes.at(bytes.size() - c.at) ^ 0x10);
        const QString file = temp.path() + "/packed.tgz";
        writeFile(file, bytes);
        const QString out = temp.path() + "/out";
        QDir(out).removeRecursively();
        EXPECT_EQ(FileArchive::extract(out, file, FileArchive::TarGz), c.unpacks);
        if (c.unpacks) {
            EXPECT_EQ(readFile(out + "/notes.txt"), QByteArray(5000, 'n'));
        }

        // The same behind a header, from memory rather than a file.
        QBuffer device;
        device.setData(QByteArray(29, 'h') + bytes);
        device.open(QIODevice::ReadOnly);
        device.seek(29);
        FileArchive reader;
        ASSERT_TRUE(reader.open(FileArchive::Read, &device, FileArchive::TarGz, 0));
        QDir(out).removeRecursively();
        EXPECT_EQ(reader.extractAll(out), c.unpacks);
    }
}

// A project file cut short, by a full disk or a copy that stopped: wherever
// the cut falls, the unpack fails rather than give a project with arrays
// missing. Read from the file behind its header, as opening does.
TEST(DamagedPackedFile, AFileCutShortAnywhereFailsTheUnpack)
{
    QTemporaryDir temp;
    const QString in = temp.path() + "/in";
    writeFile(in + "/archive.wrel/.vastel_project", QByteArray(40, 'i'));
    writeFile(in + "/archive.wrel/fixture.wrel", QByteArray(3000, 'f'));
    writeFile(in + "/archive.wrel/scene/0-99.wrel", QByteArray(700, 's'));
    const QByteArray header(29, 'h');
    QByteArray whole;
    {
        QBuffer device(&whole);
        device.open(QIODevice::WriteOnly);
        device.write(header);
        FileArchive writer;
        ASSERT_TRUE(writer.open(FileArchive::Write, &device, FileArchive::TarGz, 0));
        ASSERT_TRUE(writer.add(in + "/archive.wrel", "archive.wrel"));
        ASSERT_TRUE(writer.close());
    }
    const auto unpacks = [&](const QByteArray &bytes) {
        const QString file = temp.path() + "/show.kmproj";
        writeFile(file, bytes);
        const QString out = temp.path() + "/out";
        QDir(out).removeRecursively();
        QFile device(file);
        FileArchive reader;
        return device.open(QIODevice::ReadOnly) && device.seek(header.size()) &&
               reader.open(FileArchive::Read, &device, FileArchive::TarGz, 0) && reader.extractAll(out);
    };
    ASSERT_TRUE(unpacks(whole));
    for (int length = header.size(); length < whole.size(); ++length)
        EXPECT_FALSE(unpacks(whole.left(length))) << "cut after " << length << " of " << whole.size() << " bytes";
}
