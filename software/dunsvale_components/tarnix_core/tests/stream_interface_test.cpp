#include "recording_streams.h"
#include "stream_test_support.h"

#include "tarnix_core/io/version_exception.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/date_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

TEST(StreamInterface, DateTimeIsCompoundTag35WithSevenBytes)
{
    const Tarnix::DateTime value = StreamTest::sampleDateTime();
    RecordingOutStream out;
    out << value;
    EXPECT_THAT(texts(out.tape), ElementsAre("begin 35 compound", "uint8 1", "uint8 2", "uint8 3", "uint8 4",
                                             "uint8 5", "uint8 6", "uint8 21", "end 35"));
    RecordingInStream in(out.tape);
    Tarnix::DateTime back;
    in >> back;
    EXPECT_TRUE(back == value);
    EXPECT_EQ(back.weekday, 4);

    // An unset value travels as its unset bytes.
    RecordingOutStream unset;
    unset << Tarnix::DateTime();
    EXPECT_EQ(texts(unset.tape)[4], "uint8 7");
    EXPECT_EQ(texts(unset.tape)[1], "uint8 255");
}

TEST(StreamInterface, BitvectorWritesCountAndLittleEndianBytes)
{
    struct Case
    {
        uint32_t bits;
        std::vector<uint32_t> set;
        const char *raw; // empty: no raw block at all
    };
    const Case cases[] = {
        {0, {}, nullptr},
        {1, {0}, "01"},
        {8, {7}, "80"},
        {9, {8}, "0001"},
        {33, {0, 32}, "0100000001"},
        {40, {9, 31, 39}, "0002008080"},
        {64, {63}, "0000000000000080"},
    };
    for (const Case &c : cases) {
        bitvector bits(c.bits);
        for (uint32_t b : c.set)
            bits.setBit(b, false);
        RecordingOutStream out;
        out << bits;
        std::vector<std::string> expected = {"begin 24 compound", "uint32 " + std::to_string(c.bits)};
        if (c.raw)
            expected.push_back(std::string("raw ") + c.raw);
        expected.push_back("end 24");
        EXPECT_EQ(texts(out.tape), expected) << c.bits << " bits";

        RecordingInStream in(out.tape);
        bitvector back(3, 1);
        in >> back;
        EXPECT_EQ(back, bits) << c.bits << " bits";
        EXPECT_EQ(in.position(), out.tape.size());
    }
}

TEST(StreamInterface, BitvectorReadClearsBitsBeyondTheCount)
{
    // 33 bits: the last raw byte may carry stray bits beyond bit 32.
    Tape tape = {
        {"begin", 24u, true}, {"uint32", 33u}, {"raw", QByteArray::fromHex("01000000ff")}, {"end", 24u}};
    RecordingInStream in(tape);
    bitvector bits;
    in >> bits;
    ASSERT_EQ(bits.size(), 33u);
    EXPECT_EQ(bits.num_blocks(), 2u);
    EXPECT_TRUE(bits.testBit(0));
    EXPECT_TRUE(bits.testBit(32));
    EXPECT_EQ(bits.count(), 2u);
    std::vector<uint32_t> words(bits.num_blocks());
    boost::to_block_range(static_cast<const bitvector::Base &>(bits), words.begin());
    EXPECT_EQ(words[1], 1u);
}

TEST(StreamInterface, BitvectorCountBeyondTheRemainingBytesIsAStreamError)
{
    // A damaged count must fail before anything is allocated for it.
    Tape tape = {{"begin", 24u, true}, {"uint32", 0xFFFFFFFFu}, {"raw", QByteArray(4, '\0')}, {"end", 24u}};
    RecordingInStream in(tape);
    in.remaining = 1000;
    bitvector bits(5, 2);
    EXPECT_THROW(in >> bits, std::runtime_error);
    EXPECT_EQ(bits.size(), 5u);
    EXPECT_TRUE(bits.testBit(2));

    // A raw block shorter than the count says is an error too.
    Tape shortRaw = {{"begin", 24u, true}, {"uint32", 40u}, {"raw", QByteArray(2, '\0')}, {"end", 24u}};
    RecordingInStream truncated(shortRaw);
    EXPECT_THROW(truncated >> bits, std::runtime_error);
}

TEST(StreamInterface, ExtraInt64OverloadsEncodeAsInt64)
{
    RecordingOutStream out;
    out << static_cast<long long>(-5) << static_cast<int64_t>(7);
    EXPECT_THAT(texts(out.tape), ElementsAre("int64 -5", "int64 7"));
    RecordingInStream in(out.tape);
    long long a = 0;
    int64_t b = 0;
    in >> a >> b;
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 7);
}

TEST(StreamInterface, VersionsAndContextValues)
{
    RecordingOutStream out(42);
    EXPECT_EQ(out.version(), 42);

    struct Unopened : RecordingInStream
    {
        Unopened() : RecordingInStream({}) { setVersion(InStream::NoVersion); }
    } fresh;
    EXPECT_EQ(fresh.version(), 0xFFFF);
    EXPECT_FALSE(fresh.contextValue(1).isValid());
    EXPECT_EQ(fresh.contextSize(), 0u);
    fresh.setContextValue(65536, QVariant(QStringLiteral("colours")));
    EXPECT_EQ(fresh.contextSize(), 65537u);
    EXPECT_FALSE(fresh.contextValue(0).isValid());
    EXPECT_FALSE(fresh.contextValue(65535).isValid());
    EXPECT_EQ(fresh.contextValue(65536).toString(), "colours");
    EXPECT_FALSE(fresh.contextValue(70000).isValid());
    fresh.setContextValue(0, 9u);
    EXPECT_EQ(fresh.contextValue(0).toUInt(), 9u);
    fresh.setContextValue(0, QVariant());
    EXPECT_FALSE(fresh.contextValue(0).isValid());
}

TEST(StreamInterface, VersionException)
{
    try {
        throw version_exception(505, 600);
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "File version too new");
        const auto *v = dynamic_cast<const version_exception *>(&e);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->supportedVersion, 505);
        EXPECT_EQ(v->fileVersion, 600);
        version_exception copy = *v;
        EXPECT_EQ(copy.fileVersion, 600);
    }
}
