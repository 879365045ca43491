/*
 * Checks the parameter blocks behind content kinds: which record views a kind, the order and
 * widths of its fields, its defaults, and how blocks in older stream versions read back.
 * ContentParameters is at the centre: setKind gives it a block, get hands the block out as a typed
 * record, set writes a record back, and field reads one value by position. The layout strings
 * therefore also serve as the index for the positional checks in the other tests. For old streams
 * a lambda writes the values by hand for a given version, and templatesReadOld turns the file into
 * a ContentParameters.
 */
#include "lx_objects/programming/content_records.h"

#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The check is held as a std::function so that rows for unrelated record types can share one
// array. The record name only feeds the failure message.
struct TemplatesEngineType
{
    qint32 type;
    const char *record;
    std::function<bool(qint32)> holds;
};

// Turns a record type known at compile time into a runtime question about a kind number. The
// lambda captures nothing, so the returned function has no lifetime ties.
template <typename Record> std::function<bool(qint32)> templatesHolds()
{
    return [](qint32 kind) { return ContentRecords::holdsKind<Record>(kind); };
}

} // namespace

// Every engine type a template writes has a block, viewed through its record.
TEST(TemplatesBlocks, EngineTypesHaveTheirBlocks)
{
    // Kinds 8 and 11 share one record, so a record may hold several kinds. That is why each row
    // asks a yes or no question instead of comparing against a single kind per record.
    const TemplatesEngineType table[] = {
        {2, "ColourSample", templatesHolds<ColourSampleParameters>()},
        {3, "Rainbow", templatesHolds<RainbowParameters>()},
        {4, "Strobe", templatesHolds<StrobeParameters>()},
        {5, "Shimmer", templatesHolds<ShimmerParameters>()},
        {6, "ColourSequence", templatesHolds<ColourSequenceParameters>()},
        {7, "Chase", templatesHolds<ChaseParameters>()},
        {8, "SolidColour", templatesHolds<SolidColourParameters>()},
        {9, "Flicker", templatesHolds<FlickerParameters>()},
        {11, "SolidColour", templatesHolds<SolidColourParameters>()},
        {12, "SingleChase", templatesHolds<SingleChaseParameters>()},
        {200, "Media", templatesHolds<MediaParameters>()},
        {201, "RainbowHalo", templatesHolds<RainbowHaloParameters>()},
        {202, "GradientPreset", templatesHolds<GradientPresetParameters>()},
        {203, "EscapeVelocity", templatesHolds<EscapeVelocityParameters>()},
        {204, "Halo", templatesHolds<HaloParameters>()},
        {207, "GradientNoise", templatesHolds<GradientNoiseParameters>()},
        {209, "AcidSymmetry", templatesHolds<AcidSymmetryParameters>()},
        {211, "Outbreak", templatesHolds<OutbreakParameters>()},
        {214, "Benthorel", templatesHolds<BenthorelParameters>()},
        {217, "Raindrops", templatesHolds<RaindropsParameters>()},
        {218, "SingleHalo", templatesHolds<SingleHaloParameters>()},
        {219, "Aurora", templatesHolds<AuroraParameters>()},
    };
    for (const TemplatesEngineType &row : table) {
        EXPECT_TRUE(ContentParameters::isSupportedKind(row.type)) << row.type;
        EXPECT_TRUE(row.holds(row.type)) << row.type << " " << row.record;
        // A fresh object for each row makes the results depend on this kind alone. The index must
        // read 0xFFFF, the value it has after a change of kind, and a field count above 0 shows
        // that setKind really produced a block.
        ContentParameters content;
        content.setKind(row.type);
        EXPECT_EQ(content.kind(), row.type);
        EXPECT_EQ(content.templateIndex(), 0xFFFF);
        EXPECT_GT(content.fieldCount(), 0) << row.type;
    }
}

TEST(TemplatesBlocks, MediaBlockDefaultsAndKindChanges)
{
    ContentParameters content;
    content.setKind(200);
    const auto media = content.get<MediaParameters>();
    // Neither default is zero, so a block that was merely zero-filled would fail here.
    EXPECT_EQ(media.mediaClipId, 0xFFFFFFFFu);
    EXPECT_EQ(media.timeMs, 1u);

    // A new kind drops the old block and the template index with it; the same
    // kind again keeps both.
    content.setTemplateIndex(5);
    content.setKind(200);
    EXPECT_EQ(content.templateIndex(), 5);
    // The media block starts with a timeMs of 1 and this one with 0, so the 0 below shows that the
    // new block has its own defaults and nothing left over from the old one.
    content.setKind(207);
    EXPECT_EQ(content.templateIndex(), 0xFFFF);
    EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, 0u);
}

namespace {

// The width of a field as the block layouts give it: signedness aside, a
// bool and a byte take one byte alike.
char templatesWidth(char type)
{
    switch (type) {
    case 'B':
    case 'b':
        return '1';
    case 'H':
    case 'h':
        return '2';
    case 'I':
    case 'i':
        return '4';
    // Codes such as 'c', 'f' or 'L' pass through as they are, so an unexpected field type appears
    // in the layout string and fails the comparison.
    default:
        return type;
    }
}

// Character n of the result stands for field n. No stream is involved: the block is the one
// setKind creates, so kind 4 gives "c441" for its four fields.
std::string templatesLayoutOf(qint32 kind)
{
    ContentParameters content;
    content.setKind(kind);
    std::string layout;
    for (int i = 0; i < content.fieldCount(); ++i)
        layout += templatesWidth(content.fieldType(i));
    return layout;
}

} // namespace

// The fields of every block in order with their widths: 'c' a colour, '1',
// '2' and '4' bytes, 'f' a float, 'L' a colour list, 'g' a gradient, 'k' a
// pattern. The colour-sample block keeps its stream order.
TEST(TemplatesBlocks, BlockLayouts)
{
    struct Layout
    {
        qint32 kind;
        const char *fields;
    };
    // Adjacent literals join into one string, so the gaps inside a row mean nothing: "cc42214"
    // "21122" is the twelve-field cc4221421122. Moving a field affects not just its row here but
    // also the tests that read fields by number.
    const Layout layouts[] = {
        {2, "L14242222" "1"},
        {3, "c414411" "22"},
        {4, "c441"},
        {5, "cc44"},
        {6, "L14442211"},
        {7, "cc42214" "21122"},
        {8, "c14222" "4122"},
        {9, "g42122221"},
        {11, "c14222" "4122"},
        {12, "cc14222" "12122"},
        {200, "414441" "211" "4444" "21"},
        {201, "c14k1"},
        {202, "gk"},
        {203, "cc2221f"},
        {204, "cc142k2211"},
        {207, "g142fff212"},
        {209, "L14241k1"},
        {211, "ccc142ff412"},
        {214, "g14411111" "2"},
        {218, "cc142k12122"},
        {219, "L14221244122"},
    };
    for (const Layout &l : layouts)
        EXPECT_EQ(templatesLayoutOf(l.kind), l.fields) << "kind " << l.kind;
}

// The typed views name the fields the renderers read at the positions of the
// layouts above.
TEST(TemplatesBlocks, TypedViewsOfTheChases)
{
    ContentParameters content;
    content.setKind(7);
    // The record is a local copy, so the assignments reach the content only through the set call
    // below. The values all differ, which makes two swapped fields show up.
    ChaseParameters chase = content.get<ChaseParameters>();
    chase.loopTimeMs = 1000;
    chase.spreadSteps = 3;
    chase.phaseSpread = 5;
    chase.style = 6;
    chase.option = 1;
    chase.densityPercent = 40;
    chase.phase = 90;
    content.set(chase);
    // Counted from 0 in cc4221421122, position 2 is the 4-byte loop time, 4 the second of two
    // 2-byte values, 6 the next 4-byte value, and 10 and 11 the closing 2-byte pair.
    EXPECT_EQ(content.field(2), 1000u);
    EXPECT_EQ(content.field(4), 3u);
    EXPECT_EQ(content.field(6), 5u);
    EXPECT_EQ(content.field(7), 6u);
    EXPECT_EQ(content.field(9), 1u) << "curve";
    EXPECT_EQ(content.field(10), 40u) << "width";
    EXPECT_EQ(content.field(11), 90u) << "phase";

    content.setKind(218);
    SingleHaloParameters halo = content.get<SingleHaloParameters>();
    halo.mode = 1;
    halo.style = 4;
    halo.option = 1;
    halo.densityPercent = 7;
    halo.valueC = 250;
    content.set(halo);
    // In cc142k12122 the pattern takes position 5, so the values set above start at 6.
    EXPECT_EQ(content.field(6), 1u) << "reverse";
    EXPECT_EQ(content.field(7), 4u) << "effect shape";
    EXPECT_EQ(content.field(8), 1u) << "counting mode";
    EXPECT_EQ(content.field(9), 7u) << "width";
    EXPECT_EQ(content.field(10), 250u) << "gap";
}

namespace {

// A block as a file of the given stream version holds it, read back.
ContentParameters templatesReadOld(quint16 version, const std::function<void(OutStream &)> &write)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("block.wrel");
    {
        // The writer is closed before the reader opens the same path, so the reader finds the
        // complete block.
        BinaryOutStream out(version);
        out.open(path);
        write(out);
        out.close();
    }
    BinaryInStream in;
    // The callbacks write no version into the file, so the reader learns it from this argument
    // alone. It has to be the one the writer was given.
    in.open(path, version);
    ContentParameters content;
    content.read(in);
    // A reader that expects too few fields can still return plausible values; the bytes it leaves
    // behind give it away.
    EXPECT_EQ(in.bytesRemaining(), 0u) << "version " << version;
    return content;
}

} // namespace

// What older streams lack takes the values the layouts give.
TEST(TemplatesBlocks, OlderChaseStreams)
{
    const RGBData red{255, 0, 0, 255, 128, 0x1F};
    for (quint16 version : {quint16(352), quint16(353)}) {
        const ContentParameters chase = templatesReadOld(version, [&](OutStream &out) {
            out << quint32(7) << quint16(0xFFFF);
            red.write(out);
            red.write(out);
            // The bool precedes the time in the stream, whereas the layout string has the 4-byte
            // time right after the colours. Stream order and field positions must not be confused
            // for this kind.
            out << true << quint32(1000) << quint16(2) << quint16(3);
            // Version 352 lacks this value and reads 1, while 353 stores 0 and gets 0 back. Zero
            // is thus a real value here, not a sign of a missing one.
            if (version >= 353)
                out << quint32(0);
            out << quint16(4) << quint8(1) << quint16(0) << quint16(45) << quint8(0);
        });
        const auto block = chase.get<ChaseParameters>();
        EXPECT_EQ(block.phaseSpread, version < 353 ? 1u : 0u) << version;
        // The width differs from the spread: both versions store it, yet a stored 0 reads as 100.
        EXPECT_EQ(block.densityPercent, 100u) << "a stored width of 0";
        EXPECT_EQ(block.phase, 45u);
        EXPECT_EQ(block.style, 4u);
        EXPECT_EQ(block.spreadSteps, 3u);
    }
}

TEST(TemplatesBlocks, OlderMediaStreams)
{
    struct Case
    {
        quint16 version;
        int furtherValues; // u32 values the stream holds after the reflections
        std::vector<quint32> further; // the four further values as read
        quint16 threshold;
        quint8 storedLast, last;
    };
    // From 105 on the stream holds 11, 12, 13 and 14. At 105 and 108 the 12 lands in the third
    // slot, the second and fourth read 0, and 13 and 14 are consumed but dropped; at 119 all four
    // keep their places. The u16 is stored from 120. The last byte is stored from 183, where a 2
    // still reads as 0, while at 199 it stays 2.
    const Case cases[] = {
        {104, 0, {0, 0, 0, 0}, 0, 2, 0},
        {105, 4, {11, 0, 12, 0}, 0, 2, 0},
        {108, 4, {11, 0, 12, 0}, 0, 2, 0},
        {119, 4, {11, 12, 13, 14}, 0, 2, 0},
        {120, 4, {11, 12, 13, 14}, 77, 2, 0},
        {183, 4, {11, 12, 13, 14}, 77, 2, 0},
        {198, 4, {11, 12, 13, 14}, 77, 1, 1},
        {199, 4, {11, 12, 13, 14}, 77, 2, 2},
    };
    for (const Case &c : cases) {
        const ContentParameters media = templatesReadOld(c.version, [&](OutStream &out) {
            out << quint32(200);
            // What follows the kind depends on the version, and the reader has to get past it
            // before the block's own fields, which begin with the 9 below.
            if (c.version < 351) {
                // The empty legacy colour list of older element streams.
                out.beginTag(6, true);
                out << quint32(0);
                out.endTag(6);
            } else {
                out << quint16(0xFFFF);
            }
            out << quint32(9) << true << quint32(3000) << qint32(100) << qint32(2000) << quint8(2) << quint16(255)
                << quint8(1) << quint8(0);
            for (int i = 0; i < c.furtherValues; ++i)
                out << quint32(11 + i);
            if (c.version >= 120)
                out << quint16(77);
            if (c.version >= 183)
                out << c.storedLast;
        });
        EXPECT_EQ(media.field(0), 9u) << c.version;
        EXPECT_EQ(media.field(8), 0u) << c.version;
        // Nine fields come first in the media layout, so its "4444" group is fields 9 to 12,
        // followed by the 2-byte value at 13 and the last byte at 14.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(media.field(9 + i), c.further[size_t(i)]) << c.version << " value " << i;
        EXPECT_EQ(media.field(13), c.threshold) << c.version;
        EXPECT_EQ(media.field(14), c.last) << c.version;
    }
}

TEST(TemplatesBlocks, OlderSampleAndSequencePatternStreams)
{
    const auto emptyList = [](OutStream &out) {
        out.beginTag(6, true);
        out << quint32(0);
        out.endTag(6);
    };
    // Version 120 ends before the final byte and reads 1 for it; 121 stores a 0 and gets 0. Field
    // 8, the last value both versions store, must be 4 either way.
    for (const auto &[version, sense] : {std::pair<quint16, quint32>{120, 1}, std::pair<quint16, quint32>{121, 0}}) {
        // C++17 does not let a lambda capture a structured binding directly, so the init capture
        // makes a copy under the same name.
        const ContentParameters sample = templatesReadOld(version, [&, version = version](OutStream &out) {
            out << quint32(2);
            emptyList(out); // older streams keep the samples in the list after the kind
            out << true << quint32(900) << quint16(3) << qint32(50) << quint16(7) << quint16(1) << quint16(2)
                << quint16(4);
            if (version >= 121)
                out << quint8(0);
        });
        EXPECT_EQ(sample.field(9), sense) << version;
        EXPECT_EQ(sample.field(8), 4u) << version;
    }
    // Both streams get a pattern with an angle of 100. Version 438 reads it as 350 and 439 as 100,
    // so the conversion must stop exactly between these two.
    for (const auto &[version, angle] : {std::pair<quint16, quint16>{438, 360 - 10}, std::pair<quint16, quint16>{439, 100}}) {
        ContourParameters contour;
        contour.contourKind = 0;
        contour.angle = 100;
        contour.paramC = 65536;
        const ContentParameters sequence = templatesReadOld(version, [&, version = version](OutStream &out) {
            out << quint32(209);
            if (version < 351)
                emptyList(out);
            else
                out << quint16(0xFFFF);
            emptyList(out);
            out << true << quint32(900) << quint16(0) << qint32(0) << quint8(0);
            out.beginTag(ContourParameters::TYPE_CODE, true);
            contour.write(out);
            out.endTag(ContourParameters::TYPE_CODE);
            // This byte comes after the closed pattern tag. Reading it back as field 7 shows that
            // the pattern reader ended at its own section.
            out << quint8(1);
        });
        EXPECT_EQ(sequence.contour().angle, angle) << "version " << version;
        EXPECT_EQ(sequence.field(7), 1u) << "direction, version " << version;
    }
}
