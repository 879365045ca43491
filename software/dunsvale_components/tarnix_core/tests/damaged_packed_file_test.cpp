// Packed files whose gzip trailer disagrees with their contents: the tar
// reader alone would unpack them without a word.
#include "file_test_support.h"

#include "tarnix_core/io/file_archive.h"

#include <QBuffer>
#include <QDir>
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
