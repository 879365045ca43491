/*
 * Function records are read from in-memory streams at chosen versions to see when a stored
 * category byte is kept and when it is replaced. The other tests pin the word tables behind the
 * fixture text format: lookups in both directions, the result for an unknown word or index, the
 * full order of the words, and the line writer that uses them.
 */
#include "lx_objects/fixture_keywords.h"
#include "lx_objects/function.h"

#include "memory_stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace TestStreams;

TEST(Function, CategoryUpgradeByVersionAndId)
{
    struct Case
    {
        quint16 version;
        int id;
        int expected;
    };
    // Differs from both upgraded values, 0x01 and 0x80, so the result shows whether the byte was
    // kept or replaced.
    const quint8 stored = 0x24;
    // Id 0 is forced to 0x01 from version 6 through 184; versions 5 and 185 keep the stored byte.
    // Ids 5 and 6 become 0x80 at version 178, and id 6 keeps its byte at 179. Id 7, or no id at
    // all, keeps it even at version 100.
    const Case cases[] = {
        {5, 0, stored}, {6, 0, 0x01},     {184, 0, 0x01},   {185, 0, stored},  {178, 6, 0x80},
        {178, 5, 0x80}, {179, 6, stored}, {100, 7, stored}, {100, -1, stored},
    };
    for (const Case &c : cases) {
        MemoryInStream in(c.version, {{Kind::String, QString("Dimmer")}, {Kind::U8, stored}});
        // The function id isn't in the record; the reader finds it in context slot 0. A negative
        // id leaves the slot unset to test that case.
        if (c.id >= 0)
            in.setContextValue(0, quint32(c.id));
        Function f;
        f.read(in);
        EXPECT_EQ(f.name(), "Dimmer");
        EXPECT_EQ(f.categories(), c.expected) << "version " << c.version << " id " << c.id;
    }

    const Function original("Pan", Function::Position | Function::Movement);
    // Version 505 lies above the upgrade ranges, so the categories must come back exactly as
    // written.
    const Function back = roundTrip<Function>([&](OutStream &o) { original.write(o); },
                                              [](Function &f, InStream &i) { f.read(i); }, 505);
    EXPECT_EQ(back.name(), "Pan");
    EXPECT_EQ(back.categories(), 0x22);
    EXPECT_EQ(original.typeCode(), 123u);
}

// Keyword indices end at 10, and 11 gives an empty text. Mode bits are collected from a whole
// phrase and combined with OR, and a text without a known mode word gives 0.
TEST(RangeMode, KeywordsAndModeBits)
{
    EXPECT_EQ(RangeMode::keyword(0), "continuous");
    EXPECT_EQ(RangeMode::keyword(10), "scan");
    EXPECT_EQ(RangeMode::keyword(11), "");
    EXPECT_EQ(RangeMode::modeBitsOf("spin> fast shake"), 0x0004 | 0x0200);
    EXPECT_EQ(RangeMode::modeBitsOf("SNAP"), 0);
    EXPECT_EQ(RangeMode::modeBitsOf("<>"), 0x0100);
}

// Matching respects case, so "Version" isn't found although "version" is in the table.
TEST(FixtureKeywords, TablesAndLookups)
{
    EXPECT_EQ(FixtureKeywords::findKeyword("//"), 0);
    EXPECT_EQ(FixtureKeywords::findKeyword("huetable"), 40);
    EXPECT_EQ(FixtureKeywords::findKeyword("patchdirection"), 45);
    EXPECT_EQ(FixtureKeywords::findKeyword("Version"), -1);
    EXPECT_EQ(FixtureKeywords::lineKeyword(22), "parameter");
    EXPECT_EQ(FixtureKeywords::lineKeyword(46), "");

    // An unknown word gives the size of its table here and not -1: 11 for model classes, 2 for
    // shapes, 8 for dimmer curves and 4 for parameter types. Callers have to compare against the
    // right size.
    EXPECT_EQ(FixtureKeywords::modelClassFromKeyword("led"), 4);
    EXPECT_EQ(FixtureKeywords::modelClassFromKeyword("LED"), 11);
    EXPECT_EQ(FixtureKeywords::modelClassFromKeyword("fountain"), 10);
    EXPECT_EQ(FixtureKeywords::shapeFromKeyword("circular"), 1);
    EXPECT_EQ(FixtureKeywords::shapeFromKeyword("round"), 2);
    EXPECT_EQ(FixtureKeywords::dimmerCurveFromKeyword("squarelaw"), 7);
    EXPECT_EQ(FixtureKeywords::dimmerCurveFromKeyword(""), 8);
    EXPECT_EQ(FixtureKeywords::parameterTypeFromKeyword("htp16bit"), 3);
    EXPECT_EQ(FixtureKeywords::parameterTypeFromKeyword("ltp"), 4);

    EXPECT_EQ(FixtureKeywords::crossfadeKeyword(1), "snap");
    EXPECT_EQ(FixtureKeywords::patchGroupKeyword(1), "fixture");
    EXPECT_EQ(FixtureKeywords::patchGroupKeyword(2), "");
    EXPECT_EQ(FixtureKeywords::rangeModifierKeyword(2), "WRAP");
    EXPECT_EQ(FixtureKeywords::rangeModifierKeyword(3), "");
    // Letters exist for 0 to 7 and 8 is empty, but 9 is a special index that returns all eight
    // letters in order.
    EXPECT_EQ(FixtureKeywords::categoryLetter(7), "a");
    EXPECT_EQ(FixtureKeywords::categoryLetter(8), "");
    EXPECT_EQ(FixtureKeywords::categoryLetter(9), "ipcbsmla");
}

// The index of a word is what models store, so each table is pinned whole.
TEST(FixtureKeywords, WholeTablesInOrder)
{
    QStringList keywords;
    for (int i = 0; i < FixtureKeywords::KEYWORD_COUNT; ++i) {
        keywords << FixtureKeywords::lineKeyword(i);
        // Looking the word up again must lead back to the same index, which would fail if a word
        // occurred twice.
        EXPECT_EQ(FixtureKeywords::findKeyword(keywords.last()), i);
    }
    EXPECT_EQ(
        keywords.join(' ').toStdString(),
        "// version count fixture manuid modelid modeid estaid rdmmodelid rdmmodeid rdmkey aliasid uuid "
        "class standard element hidden dimensions elementcount dimmercurve output patchgroup parameter "
        "movement deflection offset default highlight crossfade type range geometry patchmap constant "
        "shape invert_intensity white_mode personality generator hueparams huetable huewhite duplicate "
        "name yoke patchdirection");
    EXPECT_EQ(FixtureKeywords::findKeyword("CLASS"), -1);
    EXPECT_EQ(FixtureKeywords::dimmerCurveFromKeyword("square-law"), 8);

    // Takes the index-to-word function and the number of words to ask for. A count beyond the
    // table would add empty words and break the comparison.
    auto joined = [](QString (*word)(int), int count) {
        QStringList words;
        for (int i = 0; i < count; ++i)
            words << word(i);
        return words.join(' ').toStdString();
    };
    EXPECT_EQ(joined(FixtureKeywords::modelClassKeyword, 11),
              "unknown conventional accessory controller led spot wash mirror media dali fountain");
    EXPECT_EQ(joined(FixtureKeywords::dimmerCurveKeyword, 8),
              "linear nondim prewarm5 prewarm10 accelerate brake damped squarelaw");
    EXPECT_EQ(joined(FixtureKeywords::parameterTypeKeyword, 4), "ltp8bit htp8bit ltp16bit htp16bit");
    EXPECT_EQ(joined(FixtureKeywords::shapeKeyword, 2), "square circular");

    // Rows are listed in table order, which isn't id order: 11 comes before 10 and 13 before 12,
    // so an id can't serve as a position. The last number is a bit position and agrees with the
    // upgrade test: bit 0 for id 0 is 0x01, bit 7 for ids 5 and 6 is 0x80.
    QStringList rows;
    for (const StandardFunction &f : STANDARD_FUNCTIONS)
        rows << QString("%1:%2:%3").arg(f.id).arg(f.name).arg(f.groupBit);
    EXPECT_EQ(rows.join(',').toStdString(),
              "0:Intensity:0,1:Cyan:2,2:Magenta:2,3:Yellow:2,4:Colour Temperature:2,5:Amber:7,6:White:7,"
              "7:Strobe:0,8:Pan:1,9:Tilt:1,11:Colour:2,10:Colour Mode:2,13:Colour 2:2,12:Colour Mode 2:2,"
              "14:Gobo Mode:3,15:Gobo:3,16:Gobo <> Mode:3,17:Gobo <>:3,18:Gobo Mode 2:3,19:Gobo 2:3,"
              "20:Gobo <> Mode 2:3,21:Gobo <> 2:3,22:Iris:4,23:Warm White:7,24:Cool White:7,25:Hue:7,"
              "26:Saturation:7,27:Brightness:7");
}

TEST(FixtureKeywords, WriteLine)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // Index 43 is "name". The accented letter goes out as two UTF-8 bytes and the line ends in CR
    // LF.
    EXPECT_TRUE(FixtureKeywords::writeLine(buffer, 43, QString::fromUtf8("Spot \xc3\xa9")));
    EXPECT_EQ(bytes, QByteArray("name = Spot \xc3\xa9\r\n"));
    EXPECT_FALSE(FixtureKeywords::writeLine(buffer, 46, "x"));
    EXPECT_FALSE(FixtureKeywords::writeLine(buffer, -1, "x"));
    // 7 bytes for "name = ", 5 for "Spot ", 2 for the accented letter and 2 for the line end make
    // 16. The two refused calls therefore wrote nothing.
    EXPECT_EQ(bytes.size(), 16);

    // A valid keyword still returns false when the device isn't open, so the result also reports
    // write failures.
    QBuffer closed;
    EXPECT_FALSE(FixtureKeywords::writeLine(closed, 1, "3"));
}
