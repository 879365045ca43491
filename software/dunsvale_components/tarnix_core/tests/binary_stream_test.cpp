/*
 * Pins down the binary file format and the failure behaviour of its reader and writer. The bytes
 * are compared with an independent Python encoder, with Qt's QDataStream and with recorded
 * digests, and are then read back through the same interface. A file starts with a header of
 * magic, version and optional stream data, while output to a device has none. Damaged values do
 * not throw where they are read; the error appears at the next tag call, so readers depend on tags
 * to notice it. On the writing side a file takes the place of the old one at close, and a failed
 * or abandoned save must leave the old one as it was.
 */
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/version_exception.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/date_time.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include "os/file_size_limit.h"
#include "stream_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace StreamTest;

namespace {

// Builds a header independently of the writer: 8 bytes of magic, 2 of version, then a 4-byte
// length and the data, all big-endian. Null data is stored as length 0xFFFFFFFF with nothing after
// it, so that header takes 14 bytes.
QByteArray header(uint16_t version, const QByteArray &streamData)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(BinaryOutStream::Magic) << quint16(version) << streamData;
    return bytes;
}

// The set bits lie at the ends of the first byte and on both sides of the 32-bit boundary, where a
// wrong bit order or a dropped last bit would show.
bitvector goldenBits()
{
    bitvector bits(33);
    bits.set(0);
    bits.set(7);
    bits.set(31);
    bits.set(32);
    return bits;
}

// The same calls, in the same order, as tests/data/binary_golden.py encodes.
void writeGoldenBody(OutStream &out)
{
    // The reader test takes these values back in the same order, so a change here needs the same
    // change there and in the Python script. long long is written separately because on 64-bit
    // Linux it is a different type from int64_t.
    out << int8_t(-5) << uint8_t(200) << int16_t(-2) << uint16_t(0xBEEF) << int32_t(-100000)
        << uint32_t(0xDEADBEEF) << int64_t(-(int64_t(1) << 40)) << uint64_t(0xFEDCBA9876543210ULL)
        << static_cast<long long>(1234567890123LL) << true << false << 1.5f << -0.1;
    // A null and an empty string are encoded differently, and the reader has to tell them apart
    // again.
    out << QString::fromUtf8("Grüße ☃") << QString() << QString::fromLatin1("");
    out << QByteArray("\x00\x01\xff", 3) << QByteArray();
    out << QStringList{"one", "two"};
    out << QUuid("{12345678-9abc-def0-1122-334455667788}");
    out << QDate(2024, 2, 29) << QDate();
    out << QTime(13, 45, 30, 250) << QTime();
    out << QDateTime(QDate(2021, 6, 1), QTime(8, 30), Qt::UTC);
    // The same instant as the line above, 08:30 UTC, but written with an offset of 7200 seconds.
    out << QDateTime(QDate(2021, 6, 1), QTime(10, 30), Qt::OffsetFromUTC, 7200);
    out << QPoint(3, -4) << QPointF(0.5, -2.25) << QSize(640, 480) << QSizeF(1.25, 2.5);
    out << QRect(10, 20, 30, 40) << QRectF(1.0, 2.0, 3.5, 4.5) << QVariant(77);
    out << sampleDateTime() << goldenBits();
    out.beginTag(52, true);
    out.writeRaw("RAW!", 4);
    out.endTag(52);
}

// Runs the Python encoder and returns the path of its output. The checks inside do not stop the
// caller, so after a failure the path may name a file that does not exist.
QString runGoldenScript(const QString &dir)
{
    // Debian's interpreter first: it starts faster than a wrapper earlier on the path.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable("python3");
    EXPECT_FALSE(python.isEmpty()) << "python3 comes from scripts/install-deps.sh";
    const QString path = dir + "/golden.wrel";
    QProcess script;
    script.start(python, {QString(TIRNEL_TEST_DATA_DIR) + "/binary_golden.py", path});
    EXPECT_TRUE(script.waitForFinished(30000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return path;
}

} // namespace

TEST(BinaryStream, WriterMatchesIndependentGoldenFileByteForByte)
{
    QTemporaryDir dir;
    const QString golden = runGoldenScript(dir.path());
    const QString written = dir.path() + "/written.wrel";
    {
        BinaryOutStream out(505);
        // The stream data holds control bytes as well as text, so it has to be stored with its
        // length and not as a string.
        out.open(written, QByteArray("\x01\x02stream"));
        EXPECT_TRUE(out.isOk());
        writeGoldenBody(out);
        out.close();
    }
    QProcess cmp;
    cmp.start("cmp", {golden, written});
    ASSERT_TRUE(cmp.waitForFinished(10000));
    // On a difference the message holds the position from cmp and both files in hex.
    EXPECT_EQ(cmp.exitCode(), 0) << cmp.readAllStandardOutput().toStdString() << "\n"
                                 << readAll(golden).toHex(' ').toStdString() << "\n"
                                 << readAll(written).toHex(' ').toStdString();
}

TEST(BinaryStream, ReaderReadsGoldenFileBack)
{
    QTemporaryDir dir;
    BinaryInStream in;
    QByteArray streamData;
    in.open(runGoldenScript(dir.path()), 505, &streamData);
    EXPECT_EQ(in.version(), 505);
    EXPECT_EQ(streamData, QByteArray("\x01\x02stream"));

    // The start values differ from the stored ones, so a read that leaves its target untouched
    // fails the checks below.
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    long long extra = 0;
    bool yes = false, no = true;
    float f = 0;
    double d = 0;
    in >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> extra >> yes >> no >> f >> d;
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -100000);
    EXPECT_EQ(u32, 0xDEADBEEF);
    EXPECT_EQ(i64, -(int64_t(1) << 40));
    EXPECT_EQ(u64, 0xFEDCBA9876543210ULL);
    EXPECT_EQ(extra, 1234567890123LL);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.1);

    QString text, null("x"), empty("x");
    in >> text >> null >> empty;
    EXPECT_EQ(text, QString::fromUtf8("Grüße ☃"));
    // Null must stay null and empty must stay empty: isEmpty() is true for both, so isNull() has
    // to tell them apart.
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    QByteArray bytes, nullBytes("x");
    in >> bytes >> nullBytes;
    EXPECT_EQ(bytes, QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(nullBytes.isNull());
    QStringList list;
    in >> list;
    EXPECT_EQ(list, (QStringList{"one", "two"}));
    QUuid uuid;
    in >> uuid;
    EXPECT_EQ(uuid, QUuid("{12345678-9abc-def0-1122-334455667788}"));
    QDate date, nullDate(2000, 1, 1);
    QTime time, nullTime(1, 1);
    in >> date >> nullDate >> time >> nullTime;
    EXPECT_EQ(date, QDate(2024, 2, 29));
    EXPECT_TRUE(nullDate.isNull());
    EXPECT_EQ(time, QTime(13, 45, 30, 250));
    EXPECT_TRUE(nullTime.isNull());
    QDateTime utc, offset;
    in >> utc >> offset;
    EXPECT_EQ(utc, QDateTime(QDate(2021, 6, 1), QTime(8, 30), Qt::UTC));
    // QDateTime compares instants, so the equality with utc below would also hold if the offset
    // were lost; spec and offset are checked by themselves.
    EXPECT_EQ(offset.timeSpec(), Qt::OffsetFromUTC);
    EXPECT_EQ(offset.offsetFromUtc(), 7200);
    EXPECT_EQ(offset, utc);
    QPoint point;
    QPointF pointF;
    QSize size;
    QSizeF sizeF;
    QRect rect;
    QRectF rectF;
    QVariant variant;
    in >> point >> pointF >> size >> sizeF >> rect >> rectF >> variant;
    EXPECT_EQ(point, QPoint(3, -4));
    EXPECT_EQ(pointF, QPointF(0.5, -2.25));
    EXPECT_EQ(size, QSize(640, 480));
    EXPECT_EQ(sizeF, QSizeF(1.25, 2.5));
    EXPECT_EQ(rect, QRect(10, 20, 30, 40));
    EXPECT_EQ(rectF, QRectF(1.0, 2.0, 3.5, 4.5));
    EXPECT_EQ(variant, QVariant(77));
    Tarnix::DateTime dateTime;
    bitvector bits;
    in >> dateTime >> bits;
    EXPECT_TRUE(dateTime == sampleDateTime());
    EXPECT_TRUE(bits == goldenBits());
    // Peeking leaves the tag in place, so beginTag can still read it.
    EXPECT_EQ(in.peekTag(), 52u);
    in.beginTag(52);
    char raw[4] = {};
    EXPECT_EQ(in.readRaw(raw, 4), 4u);
    EXPECT_EQ(QByteArray(raw, 4), QByteArray("RAW!"));
    in.endTag(52);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    // With nothing left, asking for another tag is an error and not a silent zero.
    EXPECT_EQ(errorOf([&] { in.beginTag(52); }), "Error reading from file");
}

TEST(BinaryStream, HeaderStreamDataLengthAndFixedEncodings)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        // A callback, because the two cases differ in how open is called: without stream data and
        // with empty stream data.
        std::function<void(BinaryOutStream &)> open;
        QByteArray bytesFrom10;
    };
    const QString path = dir.path() + "/h.wrel";
    const Case cases[] = {
        {"no stream data", [&](BinaryOutStream &out) { out.open(path); }, QByteArray::fromHex("ffffffff")},
        {"empty stream data", [&](BinaryOutStream &out) { out.open(path, QByteArray("")); },
         QByteArray::fromHex("00000000")},
    };
    for (const Case &c : cases) {
        {
            // There is no close() here: leaving the scope normally has to finish the file.
            BinaryOutStream out(7);
            c.open(out);
            out << 1.5f << true;
            out.beginTag(52, false);
            out.endTag(52);
        }
        const QByteArray bytes = readAll(path);
        // The first ten bytes are the magic followed by version 7.
        EXPECT_EQ(bytes.left(10).toHex(), QByteArray("5c5cff335c5c33ff0007")) << c.name;
        EXPECT_EQ(bytes.mid(10, 4), c.bytesFrom10) << c.name;
        // The float takes eight bytes, as a double, then the bool one byte and the tag two (52 is
        // 0x34). endTag adds nothing, which makes 11 bytes.
        EXPECT_EQ(bytes.mid(14).toHex(), QByteArray("3ff8000000000000010034")) << c.name;
    }
}

TEST(BinaryStream, OpenErrorsAndVersionCheck)
{
    QTemporaryDir dir;
    // 18 bytes: 8 of magic, 2 of version, 4 of length and 4 of data. The cases below cut it inside
    // each of these parts.
    const QByteArray good = header(505, QByteArray("data"));
    struct Case
    {
        const char *name;
        QByteArray content;
        std::string error;
    };
    // Without a complete, matching magic the file counts as a foreign format; once the magic fits,
    // a short header is reported as a read error.
    const Case cases[] = {
        {"empty file", QByteArray(), "Error file not in valid format"},
        {"fewer than 8 bytes", good.left(7), "Error file not in valid format"},
        {"other magic", QByteArray::fromHex("5c5cff335c5c33fe") + good.mid(8), "Error file not in valid format"},
        {"ends inside the version", good.left(9), "Error reading file header"},
        {"ends inside the data length", good.left(12), "Error reading file header"},
        {"ends inside the stream data", good.left(good.size() - 1), "Error reading file header"},
        {"equal to the highest version", good, "no error"},
    };
    for (const Case &c : cases) {
        const QString path = dir.path() + "/case.wrel";
        writeBytes(path, c.content);
        BinaryInStream in;
        EXPECT_EQ(errorOf([&] { in.open(path, 505); }), c.error) << c.name;
    }

    BinaryInStream missing;
    EXPECT_EQ(errorOf([&] { missing.open(dir.path() + "/none.wrel", 505); }),
              "Unable to open file, file doesn't exist");
    BinaryInStream folder;
    QDir(dir.path()).mkdir("folder.wrel");
    // The folder exists but cannot be opened as a file, so the message differs from that for a
    // missing path.
    EXPECT_EQ(errorOf([&] { folder.open(dir.path() + "/folder.wrel", 505); }), "Unable to open file");

    const QString newer = dir.path() + "/newer.wrel";
    // One above the highest version the caller accepts. The exception carries both numbers, so a
    // caller can show them.
    writeBytes(newer, header(506, QByteArray()));
    BinaryInStream in;
    try {
        in.open(newer, 505);
        ADD_FAILURE() << "a newer file opened";
    } catch (const version_exception &error) {
        EXPECT_STREQ(error.what(), "File version too new");
        EXPECT_EQ(error.supportedVersion, 505);
        EXPECT_EQ(error.fileVersion, 506);
    }

    BinaryOutStream out(1);
    EXPECT_EQ(errorOf([&] { out.open(dir.path() + "/no/such/folder/x.wrel"); }), "Unable to open file");
    // A failed open also leaves the writer not ok, for callers that look at the state later.
    EXPECT_FALSE(out.isOk());
}

TEST(BinaryStream, TagsPeekAndMismatch)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/tags.wrel";
    {
        BinaryOutStream out(1);
        out.open(path);
        out.beginTag(52, true);
        out << uint8_t(9);
        out.endTag(52);
        // Left without an end on purpose: it is the last thing in the file and serves as a tag
        // that matches nothing.
        out.beginTag(0xFFFF, false);
    }
    BinaryInStream in;
    in.open(path, 1);
    const uint64_t before = in.bytesRemaining();
    EXPECT_EQ(in.peekTag(), 52u);
    EXPECT_EQ(in.bytesRemaining(), before);
    in.beginTag(in.peekTag());
    // A tag takes two bytes, and peeking before had moved nothing.
    EXPECT_EQ(in.bytesRemaining(), before - 2);
    uint8_t value = 0;
    in >> value;
    EXPECT_EQ(value, 9);
    // A tag read as unsigned: 0xFFFF is not any registered code.
    EXPECT_EQ(in.peekTag(), 0xFFFFu);
    // The message names the expected tag, 51, not the one found. The two bytes are consumed all
    // the same, so the peek after it meets the end of the file.
    EXPECT_EQ(errorOf([&] { in.beginTag(51); }), "Tag mismatch when trying to read opening tag ArchiveArray");
    EXPECT_EQ(errorOf([&] { in.peekTag(); }), "Error reading from file");
}

TEST(BinaryStream, DamagedCountsFailWithoutHugeAllocations)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/damaged.wrel";
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        // A string list that claims 2147483647 entries, then a variant with its type, its null
        // flag and a list of the same claimed length. Nothing follows, so a reader that reserved
        // memory by these counts would ask for gigabytes.
        out << quint32(0x7FFFFFFF) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x7FFFFFFF);
    }
    writeBytes(path, header(1, QByteArray()) + body);
    BinaryInStream in;
    in.open(path, 1);
    // Holds an entry beforehand, to show that a failed read clears the target.
    QStringList list{"kept?"};
    in >> list;
    EXPECT_TRUE(list.isEmpty());
    QVariant variant(5);
    in >> variant;
    EXPECT_FALSE(variant.isValid());
    EXPECT_EQ(errorOf([&] { in.beginTag(52); }), "Error reading from file");
}

TEST(BinaryStream, ShortOrDamagedValuesSurfaceAtTheNextTag)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        std::function<void(InStream &)> read;
    };
    // Encodes a damaged body with Qt directly, since the writer offers no way to store a wrong
    // length.
    auto bytesOf = [](const std::function<void(QDataStream &)> &write) {
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        write(out);
        return body;
    };
    const Case cases[] = {
        {"odd string length", bytesOf([](QDataStream &out) { out << quint32(5) << quint32(0); }),
         [](InStream &in) {
             // Strings are stored as two-byte units, so a length of 5 bytes cannot be right.
             QString text("kept?");
             in >> text;
             EXPECT_TRUE(text.isEmpty());
         }},
        {"string past the end", bytesOf([](QDataStream &out) { out << quint32(100) << quint32(0x00410042); }),
         [](InStream &in) {
             // The length claims 100 bytes but 4 follow. The string becomes null and the rest of
             // the file counts as used up.
             QString text("kept?");
             in >> text;
             EXPECT_TRUE(text.isNull());
             EXPECT_EQ(in.bytesRemaining(), 0u);
         }},
        {"number cut short", QByteArray("\x01\x02", 2),
         [](InStream &in) {
             // Two of four bytes are there; the target becomes zero and keeps neither its old
             // value nor half a number.
             uint32_t value = 7;
             in >> value;
             EXPECT_EQ(value, 0u);
             EXPECT_EQ(in.bytesRemaining(), 0u);
         }},
        {"point cut short", bytesOf([](QDataStream &out) { out << 1.5; }),
         [](InStream &in) {
             // The first coordinate was stored in full and is kept; the missing second one becomes
             // 0, not the old 3.
             QPointF point(3, 3);
             in >> point;
             EXPECT_EQ(point, QPointF(1.5, 0));
         }},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/damaged.wrel";
        writeBytes(path, header(1, QByteArray()) + c.body);
        BinaryInStream in;
        in.open(path, 1);
        c.read(in);
        // endTag has no bytes of its own in the file, yet it reports the earlier failure. The
        // failure also stays: the peek and the next beginTag throw as well.
        EXPECT_EQ(errorOf([&] { in.endTag(52); }), "Error reading from file") << "a value cut off at the end";
        EXPECT_EQ(errorOf([&] { in.peekTag(); }), "Error reading from file");
        EXPECT_EQ(errorOf([&] { in.beginTag(52); }), "Error reading from file");
    }
}

// Far more than one write block, with Qt-encoded values between the others,
// so values straddle the block edges.
TEST(BinaryStream, LongFilesRoundTripAcrossWriteBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/long.wrel";
    // An object with a one-digit index takes 2 + 4 + 16 + 9 + 16 + 1 + 8 + 8 = 64 bytes and later
    // ones more, so the file grows past 3.8 million bytes.
    constexpr uint32_t Count = 60000;
    {
        BinaryOutStream out(3);
        out.open(path, QByteArray("data"));
        for (uint32_t i = 0; i < Count; ++i) {
            out.beginTag(52, true);
            out << i << QStringLiteral("name %1").arg(i) << QVariant(int(i)) << QPointF(i, -0.5 * i) << (i % 2 == 0)
                << float(i) << int64_t(i) * -3;
            out.endTag(52);
        }
        out.close();
    }
    BinaryInStream in;
    QByteArray data;
    in.open(path, 3, &data);
    EXPECT_EQ(data, QByteArray("data"));
    for (uint32_t i = 0; i < Count; ++i) {
        // Assertions, so that the first object out of step ends the test instead of producing
        // thousands of follow-up failures.
        ASSERT_EQ(in.peekTag(), 52u);
        in.beginTag(52);
        uint32_t id = 0;
        QString name;
        QVariant variant;
        QPointF point;
        bool even = false;
        float real = 0;
        int64_t wide = 0;
        in >> id >> name >> variant >> point >> even >> real >> wide;
        in.endTag(52);
        ASSERT_EQ(id, i);
        ASSERT_EQ(name, QStringLiteral("name %1").arg(i));
        ASSERT_EQ(variant, QVariant(int(i)));
        ASSERT_EQ(point, QPointF(i, -0.5 * i));
        ASSERT_EQ(even, i % 2 == 0);
        ASSERT_EQ(real, float(i));
        ASSERT_EQ(wide, int64_t(i) * -3);
    }
    EXPECT_EQ(in.bytesRemaining(), 0u);
}

// Every value kind, with strings of every length up to past the write block,
// written to a file and to a device: the bytes are those the writer made
// before its values were encoded straight into the block (digests recorded
// then).
void writeEveryKindAcrossBlockEdges(BinaryOutStream &out)
{
    // Starts as a null string and grows by one character a round, with one more in every tenth, up
    // to 1320. The changing record length moves each kind of value to other offsets within the
    // write blocks.
    QString text;
    for (int i = 0; i < 1200; ++i) {
        out.beginTag(uint32_t(40 + i % 7), true);
        out << uint32_t(i) << text << QPointF(i * 0.25, -i) << (i % 3 == 0) << double(i) / 7 << float(i) / 3
            << uint8_t(i) << int8_t(-i) << uint16_t(i * 31) << int16_t(-i * 17) << int32_t(-i * 1001)
            << uint64_t(uint64_t(i) * 0x10000001u) << int64_t(i) * -99991 << QString() << QSize(i, 2) << QByteArray(i % 9, 'b');
        out.endTag(uint32_t(40 + i % 7));
        text += QChar(0x41 + i % 26);
        if (i % 10 == 0)
            text += QChar(0x263A);
    }
    // Long values between others (those longer than a whole block are
    // compared with Qt's bytes below).
    out << QString(140000, QChar(0x00E9)) << uint8_t(7) << QString(70000, QChar(0x1234)) << 1.0;
    // Raw bytes carry no length in the stream, so the string after them shows whether the position
    // is still right.
    const QByteArray raw(300000, 'r');
    out.writeRaw(raw.constData(), uint32_t(raw.size()));
    out << QStringLiteral("end");
}

TEST(BinaryStream, EveryValueKindWritesTheRecordedBytesAcrossBlockEdges)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/kinds.wrel";
    {
        // File and device receive the same calls, so the two outputs may differ only by the file's
        // header.
        BinaryOutStream out(7);
        out.open(path, QByteArray("kinds"));
        writeEveryKindAcrossBlockEdges(out);
        out.close();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QByteArray blob;
    QBuffer buffer(&blob);
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(7);
        out.setDevice(&buffer);
        writeEveryKindAcrossBlockEdges(out);
    }
    // Size and digests depend on every call in writeEveryKindAcrossBlockEdges; changing a value
    // there makes all three recorded results invalid.
    EXPECT_EQ(written.size(), 2410597);
    EXPECT_EQ(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex().toStdString(),
              "96315709394091be5e4011d7afb3d1b199512f4ff4d2c57a834e22e362f6ba21");
    EXPECT_EQ(QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toHex().toStdString(),
              "f2c9e6a0e877a1347a8e11463513b9a9e3160984c0327caee4b17823fa20e964");
    // The file is its header, 8 + 2 + 4 + 5 = 19 bytes with this stream data, followed by exactly
    // the device's bytes.
    EXPECT_TRUE(written.endsWith(blob));
}

// Where two byte strings part, or -1 when they are the same.
int firstDifference(const QByteArray &a, const QByteArray &b)
{
    const int common = std::min(a.size(), b.size());
    for (int i = 0; i < common; ++i)
        if (a[i] != b[i])
            return i;
    // When one array is the start of the other, they part where the shorter one ends: "ab" and
    // "abc" give 2.
    return a.size() == b.size() ? -1 : common;
}

// Each kind written through the stream interface, into a file (values appended
// in memory) and to a device (each value handed on at once), must give the
// bytes Qt's data stream gives for it: the layout of stored files.
TEST(BinaryStream, EveryValueKindGivesTheDataStreamBytesToFileAndDevice)
{
    // Holds the same values twice, once for the stream interface and once for Qt, under a name for
    // the failure message.
    struct Case
    {
        const char *name;
        std::function<void(OutStream &)> write;
        std::function<void(QDataStream &)> expected;
    };
    // NaN is unequal to itself, so this value can be checked by its bytes but not by comparing
    // numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString longText(1500000, QChar(0x263A));
    const QByteArray longBytes(2500000, 'b');
    const QByteArray longRaw(2200000, 'r');
    const Case cases[] = {
        {"bool", [](OutStream &o) { o << true << false; }, [](QDataStream &d) { d << true << false; }},
        {"8-bit", [](OutStream &o) { o << uint8_t(0) << uint8_t(255) << int8_t(-128) << int8_t(127); },
         [](QDataStream &d) { d << quint8(0) << quint8(255) << qint8(-128) << qint8(127); }},
        {"16-bit", [](OutStream &o) { o << uint16_t(0xBEEF) << int16_t(-32768) << int16_t(1); },
         [](QDataStream &d) { d << quint16(0xBEEF) << qint16(-32768) << qint16(1); }},
        {"32-bit", [](OutStream &o) { o << uint32_t(0xDEADBEEF) << int32_t(INT32_MIN) << int32_t(-1); },
         [](QDataStream &d) { d << quint32(0xDEADBEEF) << qint32(INT32_MIN) << qint32(-1); }},
        {"64-bit",
         [](OutStream &o) { o << uint64_t(UINT64_MAX) << int64_t(INT64_MIN) << static_cast<long long>(-7); },
         [](QDataStream &d) { d << quint64(UINT64_MAX) << qint64(INT64_MIN) << qint64(-7); }},
        {"reals", [&](OutStream &o) { o << -0.0 << 1e300 << nan << 1.5f << -0.1f; },
         [&](QDataStream &d) { d << -0.0 << 1e300 << nan << 1.5f << -0.1f; }},
        {"points", [](OutStream &o) { o << QPointF(0.5, -2.25) << QPointF(); },
         [](QDataStream &d) { d << QPointF(0.5, -2.25) << QPointF(); }},
        {"strings",
         [](OutStream &o) { o << QString() << QString("") << QString::fromUtf8("Grüße ☃ \xF0\x9F\x98\x80"); },
         [](QDataStream &d) { d << QString() << QString("") << QString::fromUtf8("Grüße ☃ \xF0\x9F\x98\x80"); }},
        {"byte arrays", [](OutStream &o) { o << QByteArray() << QByteArray("") << QByteArray("\x00\xff", 2); },
         [](QDataStream &d) { d << QByteArray() << QByteArray("") << QByteArray("\x00\xff", 2); }},
        {"string lists", [](OutStream &o) { o << QStringList() << QStringList{"a", QString(), ""}; },
         [](QDataStream &d) { d << QStringList() << QStringList{"a", QString(), ""}; }},
        {"longer than a write block",
         [&](OutStream &o) {
             // Short values stand between the long ones, so a long value that overtook bytes still
             // waiting in the block would be noticed.
             o << uint8_t(1) << longText << uint8_t(2) << longBytes;
             o.writeRaw(longRaw.constData(), uint32_t(longRaw.size()));
             o << QString("end");
         },
         [&](QDataStream &d) {
             d << quint8(1) << longText << quint8(2) << longBytes;
             d.writeRawData(longRaw.constData(), longRaw.size());
             d << QString("end");
         }},
        {"tags",
         [](OutStream &o) {
             // The tags are nested, but the expected bytes hold just the two opening codes; both
             // endTag calls must add nothing.
             o.beginTag(52, true);
             o.beginTag(0x7FFF, false);
             o.endTag(0x7FFF);
             o.endTag(52);
         },
         [](QDataStream &d) { d << qint16(52) << qint16(0x7FFF); }},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + "/kind.wrel";
    for (const Case &c : cases) {
        QByteArray expected;
        {
            QDataStream data(&expected, QIODevice::WriteOnly);
            // Fixes the Qt encoding, so that the expected bytes do not change with the default of
            // the installed Qt.
            data.setVersion(QDataStream::Qt_5_4);
            c.expected(data);
        }
        {
            BinaryOutStream out(7);
            out.open(path);
            c.write(out);
            out.close();
        }
        // Skips the 14 bytes of a header without stream data, as the expected bytes hold values
        // alone.
        EXPECT_EQ(firstDifference(readAll(path).mid(header(7, QByteArray()).size()), expected), -1) << c.name;
        QByteArray blob;
        QBuffer buffer(&blob);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(7);
        out.setDevice(&buffer);
        c.write(out);
        // Compared while the writer is still open: values sent to a device must arrive without a
        // close.
        EXPECT_EQ(firstDifference(blob, expected), -1) << c.name;
    }
}

// The read system calls of this process so far, as the kernel counts them.
int64_t readSystemCalls()
{
    // Gives -1 when the file cannot be opened or has no such line. The count covers the whole
    // process, so reads on other threads would be included.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Read as the loader reads an array: a peek before every object.
int64_t readCallsForObjects(const QString &path, uint32_t count)
{
    {
        BinaryOutStream out(1);
        out.open(path);
        for (uint32_t i = 0; i < count; ++i) {
            out.beginTag(52, true);
            out << i << QStringLiteral("object") << 0.5;
            out.endTag(52);
        }
        out.close();
    }
    // Taken after the file is written and closed, so the difference covers the reading, along with
    // the small fixed cost of asking for the count.
    const int64_t before = readSystemCalls();
    BinaryInStream in;
    in.open(path, 1);
    for (uint32_t i = 0; i < count; ++i) {
        in.beginTag(in.peekTag());
        uint32_t id = 0;
        QString name;
        double real = 0;
        in >> id >> name >> real;
        EXPECT_EQ(id, i);
    }
    in.close();
    return readSystemCalls() - before;
}

TEST(BinaryStream, ReadingAFileCostsTheSameSystemCallsForAnyNumberOfObjects)
{
    QTemporaryDir dir;
    // Without the counter both results would be differences of -1, and the comparison would pass
    // without measuring anything.
    ASSERT_GE(readSystemCalls(), 0) << "the kernel's count of read calls";
    const int64_t few = readCallsForObjects(dir.path() + "/few.wrel", 10);
    const int64_t many = readCallsForObjects(dir.path() + "/many.wrel", 50000);
    // 5000 times as many objects may cost at most two more calls, which rules out a system call
    // for each object or each peek.
    EXPECT_LE(many, few + 2) << few << " read calls for 10 objects, " << many << " for 50,000";
}

TEST(BinaryStream, NestedVariantsRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/variants.wrel";
    // Containers inside a container, so the types of the inner values must be stored and restored
    // too, down to the byte array list.
    QVariantMap map;
    map["list"] = QVariantList{1, QString("two"), QStringList{"a", "b"}};
    map["hash"] = QVariantHash{{"x", 2.5}};
    map["bytes"] = QVariant::fromValue(QByteArrayList{"p", "q"});
    {
        BinaryOutStream out(1);
        out.open(path);
        out << QVariant(map) << QVariant() << QVariant(QString("tail"));
    }
    BinaryInStream in;
    in.open(path, 1);
    // Starts out valid, so reading the stored invalid variant has to reset it. The tail after it
    // shows that the reader is still in step.
    QVariant back, invalid(1), tail;
    in >> back >> invalid >> tail;
    EXPECT_EQ(back, QVariant(map));
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(tail, QVariant(QString("tail")));
    EXPECT_EQ(in.bytesRemaining(), 0u);
}

TEST(BinaryStream, DeviceWriterHasNoHeader)
{
    QByteArray blob;
    QBuffer buffer(&blob);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(3);
    out.setDevice(&buffer);
    EXPECT_TRUE(out.isOk());
    out.beginTag(52, true);
    out << int32_t(1) << 1.5f;
    out.endTag(52);
    out.close();
    // The output starts with the tag itself: 0034, then the integer in four bytes and the float as
    // an eight-byte double, 14 bytes in all.
    EXPECT_EQ(blob.toHex(), QByteArray("0034000000013ff8000000000000"));
}

TEST(BinaryStream, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrel";
    writeBytes(path, QByteArray("previous"));

    // The rename at close fails when the target became a non-empty folder.
    {
        BinaryOutStream out(1);
        out.open(path);
        out << int32_t(42);
        // The target is swapped while the writer is open, so open and the write succeed and the
        // failure can come from close alone.
        QFile::remove(path);
        QDir(dir.path()).mkpath("array.wrel/inside");
        EXPECT_EQ(errorOf([&] { out.close(); }), "Error writing to file");
    }
    // The failed close must not have removed what stands at the target path.
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();

    // A writer abandoned by an exception leaves nothing half written.
    writeBytes(path, QByteArray("previous"));
    try {
        // Here the writer is destroyed by an exception on its way out, and must drop its data
        // instead of finishing the file as it does on a normal scope exit.
        BinaryOutStream out(1);
        out.open(path);
        out << int32_t(42);
        throw std::runtime_error("caller failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(readAll(path), QByteArray("previous"));
    // Hidden files are listed too, so a temporary file left behind would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"array.wrel"});
}

TEST(BinaryStream, WriteFailureIsAnErrorAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrel";
    writeBytes(path, QByteArray("previous"));
    std::string error;
    {
        // As on a full disk: writes past 64 KiB fail.
        Os::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isActive());
        BinaryOutStream out(1);
        out.open(path);
        // Each block is stored as 4 + 1000 bytes, so 200 of them make 200800 bytes, well past the
        // limit of 65536.
        const QByteArray block(1000, 'x');
        for (int i = 0; i < 200; ++i)
            out << block;
        // The writes above are not wrapped, so they must not throw; the failure has to be
        // remembered and reported here.
        error = errorOf([&] { out.close(); });
    }
    EXPECT_EQ(error, "Error writing to file");
    EXPECT_EQ(readAll(path), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"array.wrel"});
}

TEST(BinaryStream, FailedFinalFlushIsReportedAndAnError)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrel";
    std::string error, log;
    {
        Os::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isActive());
        BinaryOutStream out(1);
        out.open(path);
        // Exactly up to the cap, then a tail that waits in the file's buffer.
        const QByteArray chunk(1024, 'y');
        // The 14 bytes of header count towards the limit. The loop adds 63 chunks to reach 64526,
        // and the write after it fills the remaining 1010 bytes.
        uint32_t written = 14;
        while (written + 1024 <= 64 * 1024)
            written += out.writeRaw(chunk.constData(), 1024);
        out.writeRaw(chunk.constData(), 64 * 1024 - written);
        out.writeRaw(chunk.constData(), 100);
        ::testing::internal::CaptureStderr();
        // Captures just what close() prints, because the log is compared as a whole.
        error = errorOf([&] { out.close(); });
        log = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(error, "Error writing to file");
    EXPECT_EQ(log, "BinaryOutStream file flush failed\n");
    // There was no earlier file here, so after the failure there must be none at all, not a
    // cut-off one.
    EXPECT_FALSE(QFile::exists(path));
}
