#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"
#include "tarnix_core/io/version_exception.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/date_time.h"

#include "os/file_size_limit.h"
#include "stream_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace StreamTest;

namespace {

// Two types registered under one name: the name stands for the first.
const Archive::Registration SharedFirst(90201, "SharedName");
const Archive::Registration SharedSecond(90202, "SharedName");

const QByteArray XmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n"
                          "<StreamData version=\"\">\n<ArchiveStream version=\"505\">\n";

bitvector sampleBits()
{
    bitvector bits(33);
    bits.set(0);
    bits.set(7);
    bits.set(32);
    return bits;
}

// The calls behind tests/data/text_golden.wrelt.
void writeGolden(OutStream &out)
{
    out << int8_t(-5) << uint8_t(200) << int16_t(-2) << uint16_t(65535) << int32_t(-100000)
        << uint32_t(4000000000u) << int64_t(-(int64_t(1) << 40)) << uint64_t(18446744073709551615ull)
        << static_cast<long long>(42) << true << false << 1.5f << 0.1 << 1e-300;
    out << QString("a<b & 'c'") << QString("&lt") << QString("two\n  lines \"quoted\">");
    out << QByteArray("abc") << QUuid("{12345678-9abc-def0-1122-334455667788}");
    out << QDate(2024, 2, 29) << QTime(13, 45, 30) << QTime(7, 0, 0, 250);
    out << QDateTime(QDate(2021, 6, 1), QTime(8, 30), Qt::UTC);
    out << QPointF(0.5, -2.25) << QSize(640, 480) << QSizeF(0.1, 2.5) << QRect(10, 20, 30, 40)
        << QRectF(1, 2, 3.5, 4.5) << QStringList() << QVariant();
    out << sampleDateTime();
    out.beginTag(52, true);
    out << sampleBits();
    out.beginTag(55, false);
    out.endTag(55);
    out.endTag(52);
}

} // namespace

TEST(TextStream, WriterProducesTheHandWrittenGoldenFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/golden.wrelt";
    {
        TextOutStream out(505);
        out.open(path, QByteArray("a b/\x01"));
        writeGolden(out);
        out.close();
    }
    EXPECT_EQ(readAll(path).toStdString(), readAll(QString(TIRNEL_TEST_DATA_DIR) + "/text_golden.wrelt").toStdString());
}

TEST(TextStream, ReaderReadsTheGoldenFileBack)
{
    TextInStream in;
    QByteArray streamData;
    in.open(QString(TIRNEL_TEST_DATA_DIR) + "/text_golden.wrelt", 505, &streamData);
    EXPECT_EQ(in.version(), 505);
    EXPECT_EQ(streamData, QByteArray("a b/\x01"));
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
    double d = 0, tiny = 0;
    in >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> extra >> yes >> no >> f >> d >> tiny;
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, -100000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i64, -(int64_t(1) << 40));
    EXPECT_EQ(u64, 18446744073709551615ull);
    EXPECT_EQ(extra, 42);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(tiny, 1e-300);
    QString s1, s2, s3;
    in >> s1 >> s2 >> s3;
    EXPECT_EQ(s1, QString("a<b & 'c'"));
    EXPECT_EQ(s2, QString("&lt"));
    EXPECT_EQ(s3, QString("two\n  lines \"quoted\">"));
    QByteArray bytes;
    QUuid uuid;
    QDate date;
    QTime time, withMs;
    QDateTime dateTime;
    in >> bytes >> uuid >> date >> time >> withMs >> dateTime;
    EXPECT_EQ(bytes, QByteArray("abc"));
    EXPECT_EQ(uuid, QUuid("{12345678-9abc-def0-1122-334455667788}"));
    EXPECT_EQ(date, QDate(2024, 2, 29));
    EXPECT_EQ(time, QTime(13, 45, 30));
    EXPECT_EQ(withMs, QTime(7, 0, 0, 250));
    EXPECT_EQ(dateTime, QDateTime(QDate(2021, 6, 1), QTime(8, 30), Qt::UTC));
    QPointF pointF;
    QSize size;
    QSizeF sizeF;
    QRect rect;
    QRectF rectF;
    QStringList list{"kept"};
    QVariant variant(7);
    in >> pointF >> size >> sizeF >> rect >> rectF >> list >> variant;
    EXPECT_EQ(pointF, QPointF(0.5, -2.25));
    EXPECT_EQ(size, QSize(640, 480));
    EXPECT_EQ(sizeF.width(), 0.1) << "read at full precision";
    EXPECT_EQ(rect, QRect(10, 20, 30, 40));
    EXPECT_EQ(rectF, QRectF(1, 2, 3.5, 4.5));
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_EQ(variant, QVariant(7));
    Tarnix::DateTime record;
    in >> record;
    EXPECT_TRUE(record == sampleDateTime());
    EXPECT_EQ(in.peekTag(), 52u);
    in.beginTag(52);
    bitvector bits;
    in >> bits;
    EXPECT_TRUE(bits == sampleBits());
    in.beginTag(55);
    in.endTag(55);
    in.endTag(52);
    EXPECT_EQ(errorOf([&] { in.beginTag(52); }), "Tag mismatch when trying to read opening tag ObjectBase");
}

TEST(TextStream, HeaderForms)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/h.wrelt";
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>";
    ASSERT_EQ(decl.size(), 57);
    struct Case
    {
        const char *name;
        QByteArray content;
        std::string error;
        uint16_t version;
    };
    const Case cases[] = {
        {"other spacing", "<?xml version=\"1.0\"  encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n<S>\n<A version=\"1\">\n",
         "Error file not in valid format", 0},
        {"trailing space", decl + " \n\n<StreamData version=\"\">\n<ArchiveStream version=\"7\">\n",
         "Error file not in valid format", 0},
        {"no empty line", decl + "\n<StreamData version=\"\">\n<ArchiveStream version=\"7\">\n", "no error", 7},
        {"two empty lines", decl + "\n\n\n<StreamData version=\"\">\n<ArchiveStream version=\"8\">\n", "no error", 8},
        {"letters for version", decl + "\n\n<StreamData version=\"\">\n<ArchiveStream version=\"abc\">\n", "no error", 0},
        {"no quotes", decl + "\n\n<StreamData version=\"\">\n<ArchiveStream version=505>\n",
         "Error file version information not present", 0},
        {"ends after the declaration", decl + "\n", "Error file version information not present", 0},
        {"empty", QByteArray(), "Error file not in valid format", 0},
    };
    for (const Case &c : cases) {
        writeBytes(path, c.content);
        TextInStream in;
        EXPECT_EQ(errorOf([&] { in.open(path, 505); }), c.error) << c.name;
        if (c.error == "no error") {
            EXPECT_EQ(in.version(), c.version) << c.name;
        }
    }
    TextInStream missing;
    EXPECT_EQ(errorOf([&] { missing.open(dir.path() + "/none", 1); }), "Unable to open file, file doesn't exist");
    writeBytes(path, decl + "\n\n<StreamData version=\"\">\n<ArchiveStream version=\"506\">\n");
    TextInStream newer;
    try {
        newer.open(path, 505);
        ADD_FAILURE() << "opened a newer file";
    } catch (const version_exception &error) {
        EXPECT_EQ(error.supportedVersion, 505);
        EXPECT_EQ(error.fileVersion, 506);
    }
    TextOutStream out(1);
    EXPECT_EQ(errorOf([&] { out.open(dir.path() + "/no/such/x.wrelt"); }), "Unable to open file");
}

TEST(TextStream, LayoutOfElements)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/layout.wrelt";
    {
        TextOutStream out(505);
        out.open(path);
        out << sampleDateTime() << int8_t(-5);
    }
    const QByteArray expected = XmlHeader +
                                "    <DateTime>\n"
                                "        <uint8>1</uint8>\n        <uint8>2</uint8>\n        <uint8>3</uint8>\n"
                                "        <uint8>4</uint8>\n        <uint8>5</uint8>\n        <uint8>6</uint8>\n"
                                "        <uint8>21</uint8>\n"
                                "    </DateTime>\n"
                                "    <int8>-5</int8>\n"
                                "</ArchiveStream>\n";
    EXPECT_EQ(readAll(path).toStdString(), expected.toStdString());
}

TEST(TextStream, ReaderTagRules)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/tags.wrelt";
    struct Case
    {
        const char *name;
        QByteArray body;
        std::function<void(TextInStream &)> read;
        std::string error;
    };
    const Case cases[] = {
        {"date closed with its own name", "<QDate>Thu Feb 29 2024</QDate>",
         [](TextInStream &in) { QDate d; in >> d; }, "Tag mismatch when trying to read opening tag QDateTime"},
        {"an element nobody asked for", "<int16>3</int16>", [](TextInStream &in) { int32_t v; in >> v; },
         "Tag mismatch when trying to read opening tag int32"},
        {"cut inside a tag", "<int32>3</int3", [](TextInStream &in) { int32_t v; in >> v; }, "Error reading from file"},
        {"cut before the tag", "", [](TextInStream &in) { int32_t v; in >> v; }, "Error reading from file"},
        {"attributes are ignored", "<int32 a=\"1\">-7</int32>",
         [](TextInStream &in) { int32_t v = 0; in >> v; EXPECT_EQ(v, -7); }, "no error"},
        {"a shared name peeks as its first code", "<SharedName></SharedName>",
         [](TextInStream &in) { EXPECT_EQ(in.peekTag(), 90201u); in.beginTag(90201); in.endTag(90201); }, "no error"},
        {"peek then begin with attributes", "<ObjectBase x=\"y\"><uint8>300</uint8></ObjectBase>",
         [](TextInStream &in) {
             EXPECT_EQ(in.peekTag(), 52u);
             in.beginTag(52);
             uint8_t v = 0;
             in >> v;
             EXPECT_EQ(v, 44) << "low 8 bits kept";
             in.endTag(52);
         },
         "no error"},
        {"unregistered name", "<Nothing>", [](TextInStream &in) { in.peekTag(); }, "Bad registry lookup, string Nothing"},
    };
    for (const Case &c : cases) {
        // Without the closing line, so that a cut body ends the text.
        writeBytes(path, XmlHeader + c.body);
        TextInStream in;
        in.open(path, 505);
        EXPECT_EQ(errorOf([&] { c.read(in); }), c.error) << c.name;
    }
}

TEST(TextStream, RealsReadBackExactlyAndUncarriableValuesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/values.wrelt";
    const std::vector<double> doubles{0.1, 1.0 / 3.0, 123456789.123456789, -2.5e-310,
                                      std::numeric_limits<double>::max(), 1e21};
    const std::vector<float> floats{0.1f, 1.0f / 3.0f, 16777217.0f, 3.4e38f, -1e-40f};
    std::vector<std::string> refusals;
    {
        TextOutStream out(1);
        out.open(path);
        for (double d : doubles)
            out << d;
        for (float f : floats)
            out << f;
        const std::vector<std::function<void()>> refused{
            [&] { out << QStringList{"x"}; },       [&] { out << QVariant(3); },
            [&] { out << QByteArray("two words"); }, [&] { out << QByteArray("a<b"); },
            [&] { out << QByteArray("\xff\xfe"); },  [&] { out << QPoint(1, 2); },
            [&] { out << QDateTime(QDate(2021, 6, 1), QTime(8, 30, 0, 5), Qt::UTC); },
        };
        for (const auto &action : refused)
            refusals.push_back(errorOf(action));
        out << int32_t(9);
    }
    const std::string kind = "The text stream has no form for this ";
    EXPECT_EQ(refusals, (std::vector<std::string>{kind + "QStringList value", kind + "QVariant value",
                                                  kind + "QByteArray value", kind + "QByteArray value",
                                                  kind + "QByteArray value", "Bad registry lookup, number 17",
                                                  kind + "QDateTime value"}));
    TextInStream in;
    in.open(path, 1);
    for (double expected : doubles) {
        double d = 0;
        in >> d;
        EXPECT_EQ(d, expected);
    }
    for (float expected : floats) {
        float f = 0;
        in >> f;
        EXPECT_EQ(f, expected);
    }
    int32_t last = 0;
    in >> last;
    EXPECT_EQ(last, 9) << "a refused value leaves nothing half written";
}

TEST(TextStream, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrelt";
    {
        TextOutStream out(1);
        out.open(path);
        out << int32_t(1);
        QDir(dir.path()).mkpath("array.wrelt/inside");
        EXPECT_EQ(errorOf([&] { out.close(); }), "Error writing to file");
    }
    QDir(path).removeRecursively();
    writeBytes(path, "previous");
    try {
        TextOutStream out(1);
        out.open(path);
        out << int32_t(1);
        throw std::runtime_error("caller failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(readAll(path), QByteArray("previous"));
}

TEST(TextStream, WriteFailureIsAnErrorAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrelt";
    writeBytes(path, QByteArray("previous"));
    std::string error;
    {
        // As on a full disk: writes past 64 KiB fail.
        Os::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isActive());
        TextOutStream out(1);
        out.open(path);
        const QString block(1000, 'x');
        for (int i = 0; i < 200; ++i)
            out << block;
        error = errorOf([&] { out.close(); });
    }
    EXPECT_EQ(error, "Error writing to file");
    EXPECT_EQ(readAll(path), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"array.wrelt"});
}

TEST(TextStream, FailedFinalFlushIsReportedAndAnError)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/array.wrelt";
    std::string error, log;
    {
        Os::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isActive());
        TextOutStream out(1);
        out.open(path);
        // 112 bytes of header and 126 lines of 517 bytes, then a line that
        // ends 7 bytes below the cap: only the closing line goes past it.
        const QByteArray chunk(256, 'z');
        for (int i = 0; i < 126; ++i)
            out.writeRaw(chunk.constData(), 256);
        out.writeRaw(chunk.constData(), 135);
        ::testing::internal::CaptureStderr();
        error = errorOf([&] { out.close(); });
        log = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(error, "Error writing to file");
    EXPECT_EQ(log, "TextOutStream file flush failed\n");
    EXPECT_FALSE(QFile::exists(path));
}
