/*
 * Proves that the typed records are faithful views of a content block's fields. Filler and
 * FieldDescriber are visitors passed to a record's visitFields: the first writes a numbered value
 * into each member it handles, the second turns members into text, so records can be compared
 * without an equality operator. checkRecord sends a filled record through a block and then through
 * a stream, and a second set of tests compares the written tokens with orders spelled out by hand,
 * which catches two names swapped inside a record. The remaining tests cover access with the wrong
 * record, time pair steps and sample regeneration.
 */
#include "lx_objects/programming/content_records.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

namespace {

// Gives every member of a record its own value.
struct Filler
{
    // Runs on across the members of one visit, so a Filler must be fresh for each record if two
    // filled records of a type are to come out equal.
    int n = 1;
    // The fold over the comma operator runs left to right, so numbers follow the order in which
    // visitFields lists the members.
    template <typename... T> void operator()(T &...members) { (fill(members), ...); }
    template <typename T> void fill(T &member)
    {
        // A number is used up even when no branch below matches the type; such a member simply
        // keeps its default.
        const int v = n++;
        // The bool test has to precede the integral one, since bool counts as integral too. For
        // other integers the first member gets 1 * 3 + 1 = 4 and the second 7, so neighbours
        // differ.
        if constexpr (std::is_same_v<T, bool>)
            member = true;
        else if constexpr (std::is_integral_v<T>)
            member = T(v * 3 + 1);
        else if constexpr (std::is_same_v<T, float>)
            member = float(v) + 0.5f;
        else if constexpr (std::is_same_v<T, RGBData>)
            member = RGBData{quint8(v), quint8(v + 1), quint8(v + 2), quint8(v + 3), quint8(v + 4), 0x1F};
        else if constexpr (std::is_same_v<T, QVector<RGBData>>)
            member = {RGBData{quint8(v), 2, 3, 4, 5, 0x1F}, RGBData{9, quint8(v), 7, 6, 5, 0x07}};
        else if constexpr (std::is_same_v<T, ContentParameters::NamedValues>)
            member = {{QStringLiteral("speed"), quint32(v)}};
        else if constexpr (std::is_same_v<T, TextProperties>) {
            // The three settings get different values, and setting7 a negative one, so a swap or a
            // lost sign shows in the text.
            member.font = quint32(v);
            member.setting7 = -v;
            member.setting9 = quint16(v + 1);
        }
    }
};

// The scalar members of a record as text, in member order.
struct FieldDescriber
{
    QStringList parts;
    template <typename... T> void operator()(T &...members) { (describeFields(members), ...); }
    template <typename T> void describeFields(const T &member)
    {
        // No separate bool branch is needed here: true is integral and prints as 1. The cast to
        // qint64 makes small types print as numbers and not as characters.
        if constexpr (std::is_integral_v<T>)
            parts << QString::number(qint64(member));
        else if constexpr (std::is_same_v<T, float>)
            parts << QString::number(double(member));
        else if constexpr (std::is_same_v<T, RGBData>)
            parts << QString::number(member.packed(), 16);
        else if constexpr (std::is_same_v<T, QVector<RGBData>>) {
            // Each colour adds its own part, so a list that comes back shorter or longer changes
            // the text as well. A type without a branch adds "-", which holds its place but
            // compares nothing about its content.
            for (const RGBData &c : member)
                parts << QString::number(c.packed(), 16);
        } else if constexpr (std::is_same_v<T, ContentParameters::NamedValues>) {
            for (const auto &entry : member)
                parts << entry.first + '=' + QString::number(entry.second);
        } else if constexpr (std::is_same_v<T, TextProperties>)
            parts << QString("%1/%2/%3").arg(member.font).arg(member.setting7).arg(member.setting9);
        else
            parts << "-";
    }
};

// The record is taken by value, so visitFields works on a copy and callers may pass a const record
// or a temporary.
template <typename Record> QString describeFields(Record record)
{
    FieldDescriber d;
    record.visitFields(d);
    return d.parts.join(',');
}

// Gives the same values on each call for a given record type, which lets a test rebuild or compare
// them freely.
template <typename Record> Record filled()
{
    Record record;
    Filler f;
    record.visitFields(f);
    return record;
}

template <typename Record> void checkRecord()
{
    for (qint32 kind : Record::KINDS) {
        TimelineEl content;
        content.setKind(kind);
        // The result is dropped on purpose. The call alone checks that a newly created block of
        // this kind can be read as this record, before any values have been set.
        content.parameters.get<Record>();
        const Record values = filled<Record>();
        content.parameters.set(values);
        // First comparison: record to block and back, without a stream. If only the second one
        // fails, the loss lies in writing or reading.
        EXPECT_EQ(describeFields(content.parameters.get<Record>()), describeFields(values)) << kind;
        const TimelineEl back = ModelFixture::roundTrip(content);
        EXPECT_EQ(describeFields(back.parameters.get<Record>()), describeFields(values)) << "through a stream, kind " << kind;
    }
}

} // namespace

// Every record walks exactly the fields of its kinds, with their widths, and
// its values survive a stream.
TEST(ContentRecords, EveryRecordFitsItsKinds)
{
    // Each call covers all the kinds in that record's KINDS. A new record type is tested only once
    // it has a line here.
    checkRecord<PlainGradientParameters>();
    checkRecord<ColourSampleParameters>();
    checkRecord<RainbowParameters>();
    checkRecord<StrobeParameters>();
    checkRecord<ShimmerParameters>();
    checkRecord<ColourSequenceParameters>();
    checkRecord<ChaseParameters>();
    checkRecord<SolidColourParameters>();
    checkRecord<FlickerParameters>();
    checkRecord<ColourPairOptionParameters>();
    checkRecord<SingleChaseParameters>();
    checkRecord<ColourPairParameters>();
    checkRecord<NamedValueParameters>();
    checkRecord<StaticSceneParameters>();
    checkRecord<DaliLevelParameters>();
    checkRecord<DaliColourParameters>();
    checkRecord<DaliLevelAndValueParameters>();
    checkRecord<MediaParameters>();
    checkRecord<RainbowHaloParameters>();
    checkRecord<GradientPresetParameters>();
    checkRecord<EscapeVelocityParameters>();
    checkRecord<HaloParameters>();
    checkRecord<IntegerSetParameters>();
    checkRecord<CustomPresetContentParameters>();
    checkRecord<GradientNoiseParameters>();
    checkRecord<DynamicTextContentParameters>();
    checkRecord<AcidSymmetryParameters>();
    checkRecord<ParticleSystemParameters>();
    checkRecord<OutbreakParameters>();
    checkRecord<SingleOutbreakParameters>();
    checkRecord<BenthorelParameters>();
    checkRecord<GradientTimedParameters>();
    checkRecord<GradientColourTimedParameters>();
    checkRecord<RaindropsParameters>();
    checkRecord<SingleHaloParameters>();
    checkRecord<AuroraParameters>();
}

namespace {

// The plain values a block writes after its kind and template index, tags left out.
QVariantList writtenValues(const ContentParameters &block)
{
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    block.write(out);
    QVariantList values;
    // Tags are filtered out before mid(2), so the two values dropped are the kind and the template
    // index and not markers around them.
    for (const TestStreams::Token &t : out.tokens())
        if (t.kind != TestStreams::Kind::Tag && t.kind != TestStreams::Kind::EndTag)
            values << t.value;
    return values.mid(2);
}

// Six values per colour, in stream order. fromValue keeps each member's own type in the list.
QVariantList colourValues(const RGBData &c)
{
    return {QVariant::fromValue(c.red),         QVariant::fromValue(c.green),
            QVariant::fromValue(c.blue),        QVariant::fromValue(c.alpha),
            QVariant::fromValue(c.temperature), QVariant::fromValue(c.mask)};
}

// Wraps each argument as one QVariant in the order given, so the calls below read like the stream
// layout.
template <typename... T> QVariantList values(const T &...v)
{
    QVariantList list;
    (list << ... << QVariant::fromValue(v));
    return list;
}

// setKind must come first: set() stops with an assertion when the block's kind is not one the
// record belongs to.
template <typename Record> ContentParameters blockOf(qint32 kind, const Record &record)
{
    ContentParameters block;
    block.setKind(kind);
    block.set(record);
    return block;
}

} // namespace

// The names sit where the stream layouts put them (written out by hand, in stream order).
TEST(ContentRecords, NamesSitWhereTheStreamPutsThem)
{
    {
        const auto r = filled<RainbowParameters>();
        EXPECT_EQ(writtenValues(blockOf(3, r)),
                  colourValues(r.colour) + values(r.timeFlag, r.loopTimeMs, r.phaseSpread, r.direction, r.groupSize,
                                                  r.spreadSteps, r.mode, r.factor));
    }
    {
        // colourB is written ahead of colourA here, as in kinds 7 and 12, while kind 203 below has
        // A first. The names do not follow stream order.
        const auto r = filled<ShimmerParameters>();
        EXPECT_EQ(writtenValues(blockOf(5, r)),
                  colourValues(r.colourB) + colourValues(r.colourA) + values(r.speedMs, r.density));
    }
    {
        const auto r = filled<ChaseParameters>();
        EXPECT_EQ(writtenValues(blockOf(7, r)),
                  colourValues(r.colourB) + colourValues(r.colourA) +
                      values(r.timeFlag, r.loopTimeMs, r.groupSize, r.spreadSteps, r.phaseSpread, r.style, r.reverse,
                             r.densityPercent, r.phase, r.option));
    }
    {
        // Close to kind 7 but not the same: there is no phaseSpread, densityPercent comes after
        // option, and valueB ends the block.
        const auto r = filled<SingleChaseParameters>();
        EXPECT_EQ(writtenValues(blockOf(12, r)),
                  colourValues(r.colourB) + colourValues(r.colourA) +
                      values(r.timeFlag, r.loopTimeMs, r.groupSize, r.spreadSteps, r.style, r.reverse, r.phase,
                             r.option, r.densityPercent, r.valueB));
    }
    {
        const auto r = filled<MediaParameters>();
        EXPECT_EQ(writtenValues(blockOf(200, r)),
                  values(r.mediaClipId, r.timeFlag, r.timeMs, r.rangeStart, r.rangeEnd, r.direction, r.valueA,
                         r.reflectVertically, r.reflectHorizontally, r.valueB, r.valueC, r.valueD, r.valueE, r.valueF,
                         r.option));
    }
    {
        const auto r = filled<EscapeVelocityParameters>();
        EXPECT_EQ(writtenValues(blockOf(203, r)), colourValues(r.colourA) + colourValues(r.colourB) +
                                                      values(r.cycleMs, r.count, r.seed, r.option, r.fraction));
    }
    // One record serves both kinds, so the same order of colours, B then C then A, has to hold for
    // each.
    for (qint32 kind : {211, 212}) {
        const auto r = filled<OutbreakParameters>();
        EXPECT_EQ(writtenValues(blockOf(kind, r)),
                  colourValues(r.colourB) + colourValues(r.colourC) + colourValues(r.colourA) +
                      values(r.timeFlag, r.loopTimeMs, r.densityPermille, r.valueA, r.valueB, r.valueC, r.option,
                             r.valueD))
            << kind;
    }
    {
        const auto r = filled<RaindropsParameters>();
        // The gradient has a body of its own between the colour and the tail, so the two ends are
        // checked apart: 2 time values plus 6 colour values make the first 8, and the last 9 are
        // counted from the end.
        const QVariantList written = writtenValues(blockOf(217, r));
        // The gradient's own body follows the colour.
        EXPECT_EQ(written.mid(0, 8), values(r.timeFlag, r.timeMs) + colourValues(r.colour));
        EXPECT_EQ(written.mid(written.size() - 9), values(r.valueA, r.valueB, r.valueC, r.factor, r.valueD, r.valueE,
                                                          r.count, r.seed, r.valueG));
    }
    {
        const auto r = filled<AuroraParameters>();
        // The list is preceded by its length, as a quint32. With the two colours Filler supplies,
        // that is 1 + 2 * 6 = 13 values before timeFlag.
        QVariantList expected = values(quint32(r.colours.size()));
        for (const RGBData &c : r.colours)
            expected += colourValues(c);
        EXPECT_EQ(writtenValues(blockOf(219, r)),
                  expected + values(r.timeFlag, r.loopTimeMs, r.countX, r.countY, r.gradientColours, r.pointCount,
                                    r.jitter, r.weightVariation, r.oscillate, r.oscillations, r.seed));
    }
    {
        const auto r = filled<DaliLevelAndValueParameters>();
        EXPECT_EQ(writtenValues(blockOf(303, r)), values(r.level, r.value, r.fadeTime));
    }
}

TEST(ContentRecordsDeathTest, ARecordOfAnotherKindStops)
{
    ContentParameters rainbow;
    rainbow.setKind(3);
    // The pattern is a regular expression, hence the escaped brackets. It quotes the asserted
    // condition word for word, so rewording that condition means changing these strings too.
    EXPECT_DEATH(rainbow.get<MediaParameters>(), "Assert: 'ContentRecords::holdsKind<Record>\\(kind\\(\\)\\)' is FALSE");
    EXPECT_DEATH(rainbow.set(MediaParameters()), "Assert: 'ContentRecords::holdsKind<Record>\\(kind\\(\\)\\)' is FALSE");
    ContentParameters unknown;
    // setKind accepts the unknown number 77; it is the typed access that stops.
    unknown.setKind(77);
    EXPECT_DEATH(unknown.get<RainbowParameters>(), "is FALSE");
}

TEST(ContentRecords, TimePairSteps)
{
    struct Case
    {
        bool timeFlag;
        quint32 value, lengthMs, steps;
    };
    // A step is 10 ms. With the flag true the value is the time itself: 2500 gives 250, and the
    // length is ignored, as the case with length 0 shows. With the flag false the value divides
    // the length: 10000 / 4 / 10 = 250, and 10005 / 3 / 10 rounds down to 333. A false pair with
    // value 0 counts as 1, giving 1000. Results below 1 become 1, as for 5 ms.
    const Case cases[] = {
        {false, 4, 10000, 250}, {true, 5, 10000, 1},     {true, 2500, 10000, 250}, {true, 0, 10000, 1},
        {false, 0, 10000, 1000}, {false, 5000, 10000, 1}, {false, 3, 10005, 333},   {true, 4294967295u, 0, 429496729},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timePairSteps(c.timeFlag, c.value, c.lengthMs), c.steps)
            << c.timeFlag << " " << c.value << " " << c.lengthMs;
}

TEST(ContentRecords, ColourSampleRegeneratesFromItsBaseColour)
{
    ContentParameters block;
    block.setKind(2);
    // sample is a copy, so regenerate() fills its list from one colour to colourCount and leaves
    // the block without colours until the merge below.
    ColourSampleParameters sample = block.get<ColourSampleParameters>();
    sample.colours = {RGBData{200, 40, 40, 255, 100, 0x1F}};
    sample.colourCount = 4;
    sample.seed = 7;
    sample.regenerate();
    ASSERT_EQ(sample.colours.size(), 4);
    EXPECT_EQ(sample.colours[0], (RGBData{200, 40, 40, 255, 100, 0x1F})) << "the base colour stays";
    // The same as the block's own merge regeneration gives.
    ContentParameters change;
    change.setKind(2);
    // Starts from the change's own record, so members not named here keep their creation values.
    // Only the base colour is handed over; the merge has to compute the other three itself.
    ColourSampleParameters partial = change.get<ColourSampleParameters>();
    partial.colours = {sample.colours[0]};
    partial.colourCount = 4;
    partial.seed = 7;
    change.set(partial);
    block.mergeFrom(change);
    EXPECT_EQ(block.get<ColourSampleParameters>().colours, sample.colours);
    // Guards against a regeneration that fills the list with one repeated colour, which the
    // comparison above would not notice.
    EXPECT_NE(sample.colours[1], sample.colours[2]);
}
