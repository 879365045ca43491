/*
 * Checks how Lkel shares a fade among a row of positions, and how it packs times, values and
 * parameters into words whose layout depends on the type. The sharing is held against a table
 * worked out by hand and against orders from a script. The packing tests write through setters and
 * read back getters and raw bits, so a moved field shows even where setter and getter still agree.
 */
#include "lx_objects/programming/lkel.h"

#include "stream_writer_script.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Start value of the delay. No calculated delay in the table equals it, so finding it after the
// call shows that nothing was written.
constexpr quint32 UNWRITTEN = 77777;

struct SpreadCase
{
    const char *what;
    quint32 kind, mode, fade, position, total, steps, group;
    std::vector<quint16> order;
    quint32 expectedFade, expectedDelay;
};

} // namespace

// Expected times worked out by hand from the sharing rules.
TEST(SpreadTiming, KindsModesAndGroups)
{
    // For kind 2 the new fade is the fade over the number of places, and the delay is fade times
    // place over the same number. Groups of 3 over 10 positions round up to 4 places; position 9
    // is in place 9 / 3 = 3, which gives 250 and 750. Kind 1 divides by the places less one, so
    // the last place gets the full 1000. Kind 3 keeps a quarter as the fade and spreads the other
    // 750: place 2 of 0 to 4 starts at 750 * 2 / 4 = 375.
    const SpreadCase cases[] = {
        {"forwards, individually", 2, 0, 1000, 3, 10, 0, 1, {}, 100, 300},
        {"backwards: position 6", 2, 1, 1000, 3, 10, 0, 1, {}, 100, 600},
        {"mirrored: the last shares the first place", 1, 2, 1000, 9, 10, 0, 1, {}, 0, 0},
        {"mirrored: 5 shares place 4 of 5", 1, 2, 1000, 5, 10, 0, 1, {}, 0, 1000},
        {"mirrored: 4 keeps place 4", 1, 2, 1000, 4, 10, 0, 1, {}, 0, 1000},
        {"from the middle: the ends come last", 1, 3, 1000, 9, 10, 0, 1, {}, 0, 1000},
        {"from the middle: the middle comes first", 1, 3, 1000, 4, 10, 0, 1, {}, 0, 0},
        {"from the middle, odd count", 2, 3, 900, 0, 5, 0, 1, {}, 300, 600},
        {"mirrored, two positions: nothing written", 2, 2, 1000, 1, 2, 0, 1, {}, 1000, UNWRITTEN},
        {"from the middle, one position: nothing written", 2, 3, 1000, 0, 1, 0, 1, {}, 1000, UNWRITTEN},
        {"steps of 3: position 4 is step 1", 2, 0, 900, 4, 10, 3, 1, {}, 300, 300},
        {"steps of 3: position 5 is step 2", 2, 0, 900, 5, 10, 3, 1, {}, 300, 600},
        {"steps of 3: position 6 starts again", 2, 0, 900, 6, 10, 3, 1, {}, 300, 0},
        {"groups of 2", 2, 0, 1000, 7, 10, 0, 2, {}, 200, 600},
        {"groups of 3 round up to 4 groups", 2, 0, 1000, 9, 10, 0, 3, {}, 250, 750},
        {"quarter fades", 3, 0, 1000, 2, 5, 0, 1, {}, 250, 375},
        {"quarter fades, one position", 3, 0, 1000, 0, 1, 0, 1, {}, 250, 0},
        {"half fades", 4, 0, 1000, 3, 5, 0, 1, {}, 500, 375},
        {"half fades, backwards", 4, 1, 1000, 3, 5, 0, 1, {}, 500, 125},
        {"half fades, one position", 4, 0, 1000, 0, 1, 0, 1, {}, 500, 0},
        {"all finish together", 5, 0, 1000, 1, 4, 0, 1, {}, 750, 250},
        {"all finish together, mirrored", 5, 2, 1000, 7, 8, 0, 1, {}, 1000, 0},
        {"all start together 0", 6, 0, 1000, 0, 4, 0, 1, {}, 1000, 0},
        {"all start together 1", 6, 0, 1000, 1, 4, 0, 1, {}, 750, 0},
        {"all start together 2", 6, 0, 1000, 2, 4, 0, 1, {}, 500, 0},
        {"all start together 3", 6, 0, 1000, 3, 4, 0, 1, {}, 250, 0},
        {"snap, one position", 1, 0, 1000, 0, 1, 0, 1, {}, 0, 0},
        {"random: position 0 plays third", 2, 4, 400, 0, 4, 0, 1, {2, 0, 1, 3}, 100, 200},
        {"random: position 1 plays first", 2, 4, 400, 1, 4, 0, 1, {2, 0, 1, 3}, 100, 0},
        {"random: the last stays last", 2, 4, 400, 3, 4, 0, 1, {2, 0, 1, 3}, 100, 300},
        {"unknown mode keeps the place", 2, 9, 400, 1, 4, 0, 1, {}, 100, 100},
        {"unknown kind writes nothing", 7, 0, 1000, 3, 10, 0, 1, {}, 1000, UNWRITTEN},
        {"products wrap in 32 bits", 2, 0, 3000000000u, 2, 3, 0, 1, {}, 1000000000u, 568344234u},
        {"group size 0 acts as 1", 2, 0, 400, 3, 4, 0, 0, {}, 100, 300},
    };
    for (const SpreadCase &c : cases) {
        // Set afresh for each row, because a call that writes nothing would otherwise show the
        // results of the row before.
        quint32 fade = c.fade, delay = UNWRITTEN;
        // The product of fade and place is taken in 32 bits before the division: 3000000000 * 2
        // wraps to 1705032704, and a third of that is 568344234.
        Lkel::spreadTiming(c.kind, c.mode, fade, delay, c.position, c.total, c.order, c.steps, c.group);
        EXPECT_EQ(fade, c.expectedFade) << c.what;
        EXPECT_EQ(delay, c.expectedDelay) << c.what;
    }
}

TEST(SpreadTiming, RandomOrdersMatchAnIndependentGenerator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_spread_orders.py", dir.path()));
    int checked = 0;
    for (const StreamWriterScript::Expectation &e : StreamWriterScript::expectations(dir.path())) {
        const QStringList settings = e.file.split('_');
        ASSERT_EQ(settings.size(), 5);
        // Recognisable content to begin with: where the expectation says unchanged, these two
        // entries must still be there.
        std::vector<quint16> order{9, 9};
        Lkel::buildRandomSpreadOrder(order, settings[1].toUInt(), settings[2].toUInt(), settings[3].toUInt(),
                                     settings[4].toUInt());
        QStringList text;
        for (quint16 entry : order)
            text << QString::number(entry);
        const QString expected = e.description == "unchanged" ? QStringLiteral("9,9") : e.description;
        EXPECT_EQ(text.join(',').toStdString(), expected.toStdString()) << e.file.toStdString();
        ++checked;
    }
    // Without a lower bound a script that yields no expectations would pass, as the loop would
    // compare nothing.
    EXPECT_GE(checked, 10);
}

namespace {

Lkel ofType(quint8 type)
{
    Lkel e;
    e.setType(type);
    return e;
}

// Gives the raw words as eight hex digits each, padded with zeros, so 0xA5 reads 000000a5.
QString wordsOf(const Lkel &e)
{
    QStringList words;
    for (int i = 0; i < 5; ++i)
        words << QString("%1").arg(e.word(i), 8, 16, QLatin1Char('0'));
    return "words=" + words.join(',');
}

QString readLkel(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    Lkel e;
    in.beginTag(Lkel::TYPE_CODE);
    e.read(in);
    in.endTag(Lkel::TYPE_CODE);
    // Bytes left over mean that read took too few fields for this stream, even if the words come
    // out right.
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return wordsOf(e);
}

} // namespace

TEST(Lkel, ReferenceAccessorsStopOnTheWrongType)
{
    Lkel e = ofType(Lkel::LKEL_REFERENCE);
    e.setValue(812);
    EXPECT_EQ(e.getReferenceId(), 812);
    // Changing the type leaves the stored 812 alone, so one value serves all the accessors here.
    e.setType(Lkel::LKEL_FRAME_REF);
    EXPECT_EQ(e.getFrameRefId(), 812);
    for (quint8 type : {Lkel::LKEL_SEQUENCE_REF, Lkel::LKEL_FLICKER_COLOUR}) {
        e.setType(type);
        EXPECT_EQ(e.getSequenceRefId(), 812);
    }
    e.setType(8);
    EXPECT_EQ(e.getValue(), 812) << "a level element";

    // getValue refuses the types that have an accessor of their own. EXPECT_DEATH runs the call in
    // a child process, so the loop goes on after the trap; its pattern is a regular expression,
    // hence the escaped brackets and bars.
    for (quint8 type : {2, 3, 5, 7})
        EXPECT_DEATH(ofType(type).getValue(),
                     "Trap: 'getType\\(\\) == LKEL_REFERENCE \\|\\| getType\\(\\) == LKEL_FRAME_REF \\|\\| "
                     "getType\\(\\) == LKEL_SEQUENCE_REF \\|\\| getType\\(\\) == LKEL_FLICKER_COLOUR' is TRUE")
            << int(type);
    EXPECT_DEATH(ofType(3).getReferenceId(), "Assert: 'getType\\(\\) == LKEL_REFERENCE' is FALSE");
    EXPECT_DEATH(ofType(2).getFrameRefId(), "Assert: 'getType\\(\\) == LKEL_FRAME_REF' is FALSE");
    EXPECT_DEATH(ofType(0).getSequenceRefId(),
                 "Assert: 'getType\\(\\) == LKEL_SEQUENCE_REF \\|\\| getType\\(\\) == LKEL_FLICKER_COLOUR' is FALSE");
}

TEST(Lkel, ScaledValuesByType)
{
    struct Case
    {
        quint8 type;
        quint32 a, b, c;
        quint64 scaled, primary, secondary;
        quint32 exponent;
    };
    // Values that share the exponent are divided by the smallest power of ten that brings the
    // largest to 4095 or less. In the second row of type 5, 4096 needs exponent 1, so 4095 is
    // stored as 409 and comes back as 4090; the plain count 9999 has no say in the exponent and
    // keeps its low 12 bits, 1807.
    const Case cases[] = {
        // All three share the exponent; small ones lose their digits.
        {0, 50000, 20, 7, 50000, 0, 0, 2},
        // The primary value of a sequence reference is a plain count.
        {5, 50000, 20, 7, 50000, 7, 0, 2},
        {5, 4095, 4096, 9999, 4090, 9999 & 0xFFF, 4090, 1},
        // Plain word-three types scale the first value only.
        {6, 123456, 999, 999, 123400, 123400, 0, 2},
        {9, 4096, 1, 1, 4090, 4090, 0, 1},
        {10, 4095, 1, 1, 4095, 4095, 0, 0},
        {11, 4294967295u, 5, 5, 4290000000u, 0, 0, 7},
        {8, 1000, 4095, 5000, 1000, 5000, 4090, 1},
    };
    for (const Case &c : cases) {
        Lkel e = ofType(c.type);
        e.setParam(0x5A);
        e.setScaledValues(c.a, c.b, c.c);
        EXPECT_EQ(e.getScaledValue(), c.scaled) << int(c.type);
        EXPECT_EQ(e.getPrimaryScaled(), c.primary) << int(c.type);
        EXPECT_EQ(e.getSecondaryScaled(), c.secondary) << int(c.type);
        EXPECT_EQ((e.word(2) >> 13) & 7, c.exponent) << int(c.type);
        EXPECT_EQ(e.getParam(), 0x5A) << "the parameter stays, type " << int(c.type);
    }
}

TEST(Lkel, EveryExponentScalesByItsPowerOfTen)
{
    // Exponent 7 needs more than 32 bits in: read from a stream below.
    quint64 power = 1;
    // Multiples of the power lose no digits, so each value must come back exactly; 4095 as the
    // largest mantissa forces the exponent under test.
    for (quint32 exponent = 0; exponent <= 6; ++exponent, power *= 10) {
        Lkel e = ofType(0);
        e.setScaledValues(quint32(4095 * power), quint32(1234 * power), quint32(17 * power));
        ASSERT_EQ((e.word(2) >> 13) & 7, exponent);
        EXPECT_EQ(e.getScaledValue(), 4095 * power) << exponent;
        // The third argument returns as the primary value and the second as the secondary.
        EXPECT_EQ(e.getSecondaryScaled(), 1234 * power) << exponent;
        EXPECT_EQ(e.getPrimaryScaled(), 17 * power) << exponent;
    }
}

TEST(Lkel, ScaledValuesBeyond32Bits)
{
    // Mantissas of 4095 with exponent 7 from a stream.
    QTemporaryDir dir;
    const QString path = dir.filePath("element.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        // Written in the order in which read takes the fields; the shared exponent 7 follows the
        // three mantissas. No tag surrounds the element, so it is read without beginTag. The
        // getters have to multiply in 64 bits: 4095 * 10^7 = 40950000000.
        out << quint16(1) << quint8(0) << quint16(0) << quint8(0) << quint16(0) << quint8(0) << quint8(0)
            << quint8(0) << quint8(0) << quint16(4095) << quint16(4095) << quint16(4095) << quint8(7) << quint8(0)
            << quint8(0) << quint8(0) << quint16(0) << quint16(0);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    Lkel e;
    e.read(in);
    EXPECT_EQ(e.getScaledValue(), 40950000000ull);
    EXPECT_EQ(e.getPrimaryScaled(), 40950000000ull);
    EXPECT_EQ(e.getSecondaryScaled(), 40950000000ull);
}

TEST(Lkel, ParamAndSmallFieldsByType)
{
    Lkel e = ofType(9);
    // Only the low 8 bits are kept, 0xA5 of 0x1A5. Type 9 splits them between words 1 and 2,
    // whereas type 0 further down holds them whole in word 3.
    e.setParam(0x1A5);
    EXPECT_EQ(e.getParam(), 0xA5);
    EXPECT_EQ((e.word(2) >> 16) & 0xF, 5u) << "low half";
    EXPECT_EQ((e.word(1) >> 12) & 0xF, 0xAu) << "high half in the nibble";
    EXPECT_EQ(e.getNibble(), 0);
    EXPECT_EQ(e.word(3), 0u) << "word three untouched";
    e.setFiveBitField(0x1F);
    EXPECT_EQ(e.getFiveBitField(), 0);

    Lkel six = ofType(6);
    six.setFiveBitField(0x15);
    EXPECT_EQ(six.getFiveBitField(), 0x15);
    EXPECT_EQ(six.getNibble(), 0);
    EXPECT_EQ(six.getSmallField(), 0);

    Lkel plain = ofType(0);
    plain.setParam(0x1A5);
    EXPECT_EQ(plain.getParam(), 0xA5) << "8 bits kept";
    EXPECT_EQ(plain.word(3), 0xA5u);
    EXPECT_EQ(plain.word(1) >> 12 & 0xF, 0u);
}

TEST(Lkel, OldStreamConversionsThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_lkel_streams.py", dir.path()));
    EXPECT_GE(StreamWriterScript::checkAll(dir.path(), {{"lkel_", readLkel}}), 40);
}

TEST(Lkel, DirectLevelConstructionAndClear)
{
    Lkel e(27, 0xBEEF);
    EXPECT_EQ(e.getType(), 0);
    EXPECT_EQ(e.channel(), 27);
    EXPECT_EQ(e.getValue(), 0xBEEF);
    EXPECT_EQ(e.sourceFlags(), 0) << "the default crossfade path";
    EXPECT_EQ(e.getFiveBitField(), 0) << "no effect";
    EXPECT_EQ(e.getFirstTime(), 0);

    e.setFirstTime(150);
    e.setScaledValues(400, 0, 0);
    e.setParam(0x80);
    EXPECT_EQ(e.getScaledValue(), 400u);
    EXPECT_EQ(e.getParam(), 0x80);
    // Channel, value, times and parameter are all set by now, and none may survive.
    e.clear();
    EXPECT_EQ(e, Lkel());
}
