/*
 * Checks the path of a text element from its segments to the value of one pixel: composing,
 * reordering for right-to-left scripts, layout into a byte bitmap, and sampling with scroll, flip,
 * rotation and edge fade. Helpers build small fonts by hand, so the expected bitmaps can be
 * written out as character art and the expected samples worked out on paper. The first tests drive
 * a renderer directly, mostly with the display text set by hand. The slot tests go through the
 * shared TextSlots registry instead, where a slot has to be defined and a listener key added
 * before a new text can reach a renderer. Samples are fixed point, with 0x10000 for a fully lit
 * pixel.
 */
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/text_renderer.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/bitmap_font.h"
#include "lx_objects/programming/text_properties.h"

#include "os/tests/scoped_environment.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Glyph rows drawn with '#' (255) and '+' (100); stored column by column as
// the font keeps them.
BitmapFont::Glyph drawnGlyph(const std::vector<std::string> &rows, qint32 xOffset, qint32 gap, qint32 advance)
{
    const int height = int(rows.size());
    // Empty strings as rows give a width of 0 and an empty pixel buffer, which is how the space
    // glyph gets an advance but no ink. The first row sets the width, so no other row may be
    // shorter.
    const int width = height ? int(rows[0].size()) : 0;
    std::vector<quint8> pixels(size_t(width * height));
    // Column order means that pixel (x, y) lands at x * height + y. In the five-row L, the middle
    // of the foot at (1, 4) is stored at 1 * 5 + 4 = 9.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            pixels[size_t(x * height + y)] = rows[size_t(y)][size_t(x)] == '#' ? 255 : rows[size_t(y)][size_t(x)] == '+' ? 100 : 0;
    BitmapFont::Glyph glyph = BitmapFont::Glyph::fromPixels(width, height, pixels.data());
    glyph.glyphMetricA = xOffset;
    glyph.glyphMetricB = gap;
    glyph.glyphMetricC = advance;
    return glyph;
}

// Five rows, baseline at 5; each letter is three columns with one blank after.
std::shared_ptr<BitmapFont> letterFont(bool withDefault = false)
{
    auto font = std::make_shared<BitmapFont>();
    font->height = 5;
    font->metricB = 5;
    // The advance of 4 is three columns of ink plus the gap of 1, so "LT" takes 4 + 3 = 7 columns
    // once the last gap is dropped. The later tests build on this 7 x 5 size.
    font->glyphs[quint16('L')] = drawnGlyph({"#..", "#..", "#..", "#..", "###"}, 0, 1, 4);
    font->glyphs[quint16('T')] = drawnGlyph({"###", ".#.", ".#.", ".#.", ".+."}, 0, 1, 4);
    font->glyphs[quint16(' ')] = drawnGlyph({"", "", "", "", ""}, 0, 0, 2);
    // Without this glyph the font has no substitute for an unknown character, and the tests of
    // missing glyphs depend on that being the default.
    if (withDefault)
        font->glyphs[font->replacementCharacter] = drawnGlyph({"+", "+", "+", "+", "+"}, 0, 1, 2);
    return font;
}

// One full block `width` wide and `height` high.
std::shared_ptr<BitmapFont> blockFont(int width, int height)
{
    auto font = std::make_shared<BitmapFont>();
    font->height = height;
    // With the baseline at the full height, an element as high as the block gets a vertical offset
    // of 0, so sample (0, 0) hits the block's first row.
    font->metricB = height;
    std::vector<quint8> pixels(size_t(width) * size_t(height), 255);
    BitmapFont::Glyph glyph = BitmapFont::Glyph::fromPixels(width, height, pixels.data());
    glyph.glyphMetricC = width;
    font->glyphs[quint16('#')] = glyph;
    return font;
}

TextDefinition definition(std::shared_ptr<const BitmapFont> font, int direction, uint16_t width, uint16_t height,
                          TextSegments segments = {})
{
    TextDefinition d;
    d.font = std::move(font);
    d.settings.direction = direction;
    // Fading is switched off so that samples near the element's edge keep the plain bitmap value.
    // Only the fade test turns it on again.
    d.settings.edgeFadeWidth = 0;
    d.width = width;
    d.height = height;
    d.segments = std::move(segments);
    return d;
}

// The renderer laid out over a given display text, composing bypassed.
std::unique_ptr<TextRenderer> laidOut(const TextDefinition &d, const QString &text)
{
    // layout() comes last because it draws from both the definition and the display text. It
    // throws when the font lacks a glyph and has no default, and that exception passes straight
    // through this helper.
    auto renderer = std::make_unique<TextRenderer>();
    renderer->setDefinition(d);
    renderer->setDisplayText(text);
    renderer->layout();
    return renderer;
}

std::vector<std::string> art(const TextRenderer &r)
{
    // The finished bitmap is stored row by row, y * width + x, unlike the glyphs it was drawn
    // from. Each value between 0 and 255 turns into '+', so the art shows that a pixel is partly
    // lit but not how strongly. The bitmap is indexed without a check, so a renderer that has a
    // size must also have a bitmap.
    std::vector<std::string> rows;
    for (int y = 0; y < r.height(); ++y) {
        std::string row;
        for (int x = 0; x < r.width(); ++x) {
            const uint8_t v = r.bitmap()[size_t(y * r.width() + x)];
            row += v == 255 ? '#' : v == 0 ? '.' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

QString ucs(std::initializer_list<char32_t> codes)
{
    // Going through UTF-32 lets the tests name presentation forms and combining marks by number,
    // in exactly the order they are stored, whatever an editor makes of right-to-left text.
    const std::u32string s(codes);
    return QString::fromUcs4(s.data(), int(s.size()));
}

// Scales a bitmap byte to the sample range: 255 gives 0x10000 and 100 gives 6553600 / 255 = 25700.
// Multiplying before dividing keeps the precision, and the largest product, 255 * 0x10000, still
// fits 32 bits.
uint32_t full(uint8_t value) { return uint32_t(value) * 0x10000u / 255u; }

} // namespace

// Inputs are in reading order and expected values in display order from left to right, so the
// first letter of a right-to-left word stands last. Three behs therefore come out as final 0xFE90,
// medial 0xFE92, initial 0xFE91. Shaping has to look at neighbours in reading order, skipping
// marks: a beh with a mark still joins the next beh, and the mark is written after its own letter
// although the letters are reversed.
TEST(TextRender, ReorderingAndShaping)
{
    const QString shalom = QString::fromUtf8("שלום");
    const QString beh = ucs({0x0628});
    const struct
    {
        const char *what;
        QString input;
        QString expected;
    } cases[] = {
        {"left to right unchanged", "LT 12", "LT 12"},
        {"no strong character unchanged", "(12) !", "(12) !"},
        {"Hebrew reversed, digits kept in order", shalom + " 123", "123 " + QString::fromUtf8("םולש")},
        {"a number with separators stays whole", beh + " 12.5", "12.5 " + ucs({0xFE8F})},
        {"Arabic-Indic digits", beh + ucs({0x20, 0x0661, 0x0662}), ucs({0x0661, 0x0662, 0x20, 0xFE8F})},
        {"neutrals before the first strong right start the run", "- " + shalom, QString::fromUtf8("םולש -")},
        {"a left letter ends the run", "L" + shalom + "T", "L" + QString::fromUtf8("םולש") + "T"},
        {"bracket in a right-to-left run mirrors", QString::fromUtf8("א(ב"), QString::fromUtf8("ב)א")},
        {"guillemets mirror", QString::fromUtf8("א«ב»"), QString::fromUtf8("«ב»א")},
        {"lam alef isolated ligature", ucs({0x0644, 0x0627}), ucs({0xFEFB})},
        {"lam alef after a joining letter is final", ucs({0x0628, 0x0644, 0x0627}), ucs({0xFEFC, 0xFE91})},
        {"lam with madda alef", ucs({0x0644, 0x0622}), ucs({0xFEF5})},
        {"three behs: final, medial, initial", ucs({0x0628, 0x0628, 0x0628}), ucs({0xFE90, 0xFE92, 0xFE91})},
        {"right-joining alef breaks the word", ucs({0x0628, 0x0627, 0x0628}), ucs({0xFE8F, 0xFE8E, 0xFE91})},
        {"marks follow their letter", ucs({0x0628, 0x064E, 0x0628}), ucs({0xFE90, 0xFE91, 0x064E})},
        {"alef wasla is alef and damma", ucs({0x0671}), ucs({0xFE8D, 0x064F})},
        {"lam and alef wasla make the ligature", ucs({0x0644, 0x0671}), ucs({0xFEFB, 0x064F})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextRenderer::reorderForDisplay(c.input), c.expected) << c.what;
}

// Python's Unicode database as the independent reference.
QStringList pythonUnicodeLines(const char *script)
{
    QProcess python;
    python.start("python3", {"-c", QString::fromLatin1("import unicodedata as u\n") + script});
    // waitForFinished() also returns false when python3 cannot be started. The empty list returned
    // then makes the callers fail a second time on their count of checked characters, so a missing
    // interpreter cannot pass as success.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().constData();
        return {};
    }
    // Skipping empty parts drops the piece after the last newline, which would otherwise break the
    // callers' check of the field count.
    return QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The form table against the character names of the Unicode database.
TEST(TextRender, ArabicFormTableMatchesUnicodeNames)
{
    // Each line holds a letter's code and its isolated, final, initial and medial forms, with 0
    // for a form that has no such name. The range begins after hamza, 0x621, because hamza has no
    // final form and the checks below expect one for each letter in the table.
    const QStringList lines = pythonUnicodeLines(
                                   "def f(n):\n"
                                   "  try: return ord(u.lookup(n))\n"
                                   "  except KeyError: return 0\n"
                                   "for c in range(0x622, 0x64B):\n"
                                   "  n = u.name(chr(c), '')\n"
                                   "  print(c, f(n + ' ISOLATED FORM'), f(n + ' FINAL FORM'), f(n + ' INITIAL FORM'),"
                                   " f(n + ' MEDIAL FORM'))\n");
    int checked = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 5);
        const char32_t letter = f[0].toUInt();
        const uint isolated = f[1].toUInt();
        bool rightJoining = false;
        const char32_t form = TextRenderer::arabicIsolatedForm(letter, &rightJoining);
        EXPECT_EQ(uint(form), isolated) << std::hex << uint(letter);
        if (!form)
            continue;
        // The forms of a letter lie next to each other, so the isolated one is enough to reach the
        // rest. Beh has 0xFE8F, 0xFE90, 0xFE91 and 0xFE92; alef has only 0xFE8D and 0xFE8E, and
        // the lack of an initial form is what marks it as right-joining.
        EXPECT_EQ(f[2].toUInt(), uint(form) + 1) << std::hex << uint(letter);
        EXPECT_EQ(rightJoining, f[3].toUInt() == 0) << std::hex << uint(letter);
        if (!rightJoining) {
            EXPECT_EQ(f[3].toUInt(), uint(form) + 2) << std::hex << uint(letter);
            EXPECT_EQ(f[4].toUInt(), uint(form) + 3) << std::hex << uint(letter);
        }
        ++checked;
    }
    // 25 letters from 0x622 to 0x63A and 10 from 0x641 to 0x64A. The exact count also catches a
    // table that returns 0 where the database has a form, or a script that printed too little.
    EXPECT_EQ(checked, 35);
}

// Strong left (L), strong right (R, AL) and neutral as the reordering sees
// them: after a neutral digit a right character swaps places with it, and
// after a Hebrew letter only a left character keeps its place.
TEST(TextRender, DirectionClassesMatchUnicodeData)
{
    const QStringList lines = pythonUnicodeLines(
        "for lo, hi in ((0x20, 0x7F), (0xA0, 0x300), (0x590, 0x700), (0xFB1D, 0xFB50), (0xFE70, 0xFEFD)):\n"
        "  for c in range(lo, hi):\n"
        "    if u.category(chr(c)) != 'Cn':\n"
        "      print(c, u.bidirectional(chr(c)))\n");
    const QString alef = QString::fromUtf8("א");
    int checked = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 2);
        const uint code = f[0].toUInt();
        if (QChar::unicodeVersion(code) == QChar::Unicode_Unassigned)
            continue; // newer than the Unicode data this Qt carries
        if (code >= 0x064B && code <= 0x065F)
            continue; // Arabic marks stay with the letter before them, so this probe cannot tell
        const QString c = QString::fromUcs4(&code, 1);
        // "1" followed by alef comes back as alef and then "1", while a left or neutral character
        // leaves the pair as it was.
        const bool right = TextRenderer::reorderForDisplay("1" + c) != "1" + c;
        // The test for `right` must come first: two alefs reversed look the same as before, so
        // alef itself would otherwise count as a left character. A neutral such as "(" does move,
        // to the front of the alef and mirrored.
        const bool left = !right && TextRenderer::reorderForDisplay(alef + c) == alef + c;
        const QString &bidi = f[1];
        EXPECT_EQ(right, bidi == "R" || bidi == "AL") << std::hex << code << " " << bidi.toStdString();
        EXPECT_EQ(left, bidi == "L") << std::hex << code << " " << bidi.toStdString();
        ++checked;
    }
    // The comparisons run only for the lines received, so an empty or very short answer from the
    // script would pass without this lower bound.
    EXPECT_GT(checked, 1000);
}

// Segments of type 1 are literal text and those of type 2 are names, looked up as slots or filled
// from the clock for "time" and "date". A name that nothing answers adds no text, so "missing"
// leaves no trace between "LT" and "|".
TEST(TextRender, ComposeAndFormats)
{
    // The time is given in seconds since the epoch and formatted as local time, so the zone has to
    // be fixed for 05:07 to come out on any machine.
    ScopedEnvironment tz("TZ", "UTC");
    TextRenderer renderer;
    TextComposeContext context;
    context.slotText = [](const QString &name, QString &text) {
        if (name != "known")
            return false;
        text = "LT";
        return true;
    };
    // The '#' flag drops the leading zero, giving 5:07 and 2/1/1970; %M has no flag and keeps
    // "07".
    context.timeFormat = "%#H:%M";
    context.dateFormat = "%#d/%#m/%Y";
    context.now = 86400 + 3600 * 5 + 60 * 7; // 2 January 1970, 05:07
    const TextSegments segments = {{1, "abc"}, {2, "known"}, {2, "missing"}, {1, "|"}, {2, "time"}, {1, " "}, {2, "date"}};
    const struct
    {
        int direction;
        QString expected;
    } cases[] = {{0, "abcLT|5:07 2/1/1970 "}, {4, "abcLT|5:07 2/1/1970"}, {1, "abcLT|5:07 2/1/1970"}};
    for (const auto &c : cases) {
        TextDefinition d = definition(nullptr, c.direction, 8, 5, segments);
        renderer.setDefinition(d);
        EXPECT_EQ(renderer.compose(context), c.expected) << c.direction;
    }
    // Three letters: one trailing space along x, none when static.
    for (const int direction : {0, 4}) {
        renderer.setDefinition(definition(letterFont(), direction, 8, 5, {{1, "LTL"}}));
        renderer.rebuild(context);
        EXPECT_EQ(renderer.displayText(), direction == 0 ? "LTL " : "LTL");
    }
}

// In a text of two lines the first keeps its trailing gap, so "LT" over "L" is 4 + 4 = 8 columns
// wide, while the last line counts only the 3 columns of its L. Centred, that L starts at column
// (8 - 3) / 2 = 2, and right-aligned at 8 - 3 = 5.
TEST(TextRender, LayoutRendersGlyphsInOrder)
{
    const struct
    {
        const char *what;
        QString text;
        int alignment;
        std::vector<std::string> expected;
    } cases[] = {
        {"one line, last gap dropped", "LT", 0, {"#...###", "#....#.", "#....#.", "#....#.", "###..+."}},
        {"a tab is a space", "L\tL", 0, {"#.....#..", "#.....#..", "#.....#..", "#.....#..", "###...###"}},
        {"centred second line",
         "LT\nL",
         1,
         {"#...###.", "#....#..", "#....#..", "#....#..", "###..+..", "..#.....", "..#.....", "..#.....", "..#.....",
          "..###..."}},
        {"right-aligned second line",
         "LT\nL",
         2,
         {"#...###.", "#....#..", "#....#..", "#....#..", "###..+..", ".....#..", ".....#..", ".....#..", ".....#..",
          ".....###"}},
    };
    for (const auto &c : cases) {
        TextDefinition d = definition(letterFont(), 4, 8, 5);
        d.settings.alignment = c.alignment;
        const auto r = laidOut(d, c.text);
        EXPECT_EQ(art(*r), c.expected) << c.what;
    }

    // CR LF is one break, LF CR two.
    const struct
    {
        QString text;
        int lines;
    } breaks[] = {{"L\r\nL", 2}, {"L\n\rL", 3}, {"L\rL", 2}, {"L\n\nL", 3}, {"L", 1}};
    for (const auto &b : breaks) {
        const auto r = laidOut(definition(letterFont(), 4, 8, 5), b.text);
        EXPECT_EQ(r->lineCount(), b.lines) << b.text.toStdString();
        // Each line adds the font height of 5 rows even when it is empty, so "L\n\nL" is 15 rows
        // high.
        EXPECT_EQ(r->height(), b.lines * 5) << b.text.toStdString();
    }
}

TEST(TextRender, MissingGlyphsAndLimits)
{
    // No glyph and no default glyph: layout itself fails, a rebuild skips it.
    const auto strict = laidOut(definition(letterFont(), 4, 8, 5), "LT");
    // The renderer was first laid out with a text the font covers, so the only call that can throw
    // is the layout() inside the try block.
    strict->setDisplayText("LxT");
    try {
        strict->layout();
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    TextRenderer skipping;
    skipping.setDefinition(definition(letterFont(), 4, 8, 5, {{1, "LxT"}}));
    // An empty context is enough here because the definition has only a literal segment. rebuild()
    // composes and lays out in one call, and leaving out the x must give the same pixels as "LT",
    // with no blank column in its place.
    skipping.rebuild(TextComposeContext{});
    EXPECT_EQ(art(skipping), art(*laidOut(definition(letterFont(), 4, 8, 5), "LT")));
    // With a default glyph the missing character takes it.
    const auto fallback = laidOut(definition(letterFont(true), 4, 8, 5), "xL");
    EXPECT_EQ(art(*fallback)[0], "+.#..");

    // Up to 1 MiB is rendered; a larger bitmap is not made at all.
    const struct
    {
        // The limit is inclusive: 1024 * 1024 is exactly 1048576 bytes and is rendered, while one
        // more row makes 1049600 and leaves the bitmap empty. Sampling must then return 0 and not
        // read the empty buffer.
        int width, height;
        bool rendered;
    } sizes[] = {{1024, 1024, true}, {1024, 1025, false}, {1, 1, true}};
    for (const auto &s : sizes) {
        const auto r = laidOut(definition(blockFont(s.width, s.height), 4, 8, uint16_t(s.height)), "#");
        EXPECT_EQ(r->hasBitmap(), s.rendered) << s.width << "x" << s.height;
        EXPECT_EQ(r->bitmap().size(), s.rendered ? size_t(s.width) * size_t(s.height) : 0u);
        EXPECT_EQ(r->sample(0, 0, 0, 0), s.rendered ? full(255) : 0u);
    }
    // Sizes from a damaged font whose product does not fit 64 bits.
    {
        auto huge = blockFont(1, 1);
        huge->height = 0x7FFFFFFF;
        huge->glyphs[quint16('#')].glyphMetricC = 0x7FFFFFFF;
        // 64 glyphs of nearly 2^31 columns make a width of about 2^37, and nine lines of nearly
        // 2^31 rows a height of about 2^34. Their product is near 2^71, so a size check that
        // simply multiplies them in 64 bits would wrap and could let the bitmap through.
        const auto r = laidOut(definition(huge, 4, 8, 5), QString(64, '#') + QString(8, '\n'));
        EXPECT_FALSE(r->hasBitmap());
        EXPECT_EQ(r->sample(0, 0, 0, 0), 0u);
    }
    // No font, or nothing to show: no bitmap and every pixel 0.
    EXPECT_FALSE(laidOut(definition(nullptr, 4, 8, 5), "LT")->hasBitmap());
    EXPECT_FALSE(laidOut(definition(letterFont(), 4, 8, 5), "")->hasBitmap());
}

// The expected values are written as sums to show their parts: baseline plus adjustment minus
// element height, plus 5 for each further line. Two lines in an element 8 high give 5 - 8 + 5 = 2.
// Flipped vertically, the value is bitmap height minus baseline minus adjustment, 5 - 5 - 1 = -1.
// Rotated, the element's width of 6 takes the place of its height. Unrotated scrolls in directions
// 2 and 3 have no offset.
TEST(TextRender, VerticalOffset)
{
    const struct
    {
        int direction, orientation;
        bool flip;
        int adjustment;
        QString text;
        int expected;
    } cases[] = {
        {4, 0, false, 0, "L", 5 - 8},       {0, 0, false, 2, "L", 5 + 2 - 8},  {1, 0, false, 0, "L\nL", 5 - 8 + 5},
        {4, 0, true, 1, "L", 5 - 5 - 1},    {2, 0, false, 0, "L", 0},          {3, 0, false, 0, "L", 0},
        {1, 1, false, 0, "L", 0},           {2, 1, false, 0, "L", 5 - 6},      {0, 1, false, 0, "L", 5 - 6},
    };
    for (const auto &c : cases) {
        TextDefinition d = definition(letterFont(), c.direction, 6, 8);
        d.settings.orientation = c.orientation;
        d.settings.flipVertically = c.flip;
        d.settings.verticalAdjustment = c.adjustment;
        EXPECT_EQ(laidOut(d, c.text)->verticalOffset(), c.expected)
            << c.direction << " " << c.orientation << " " << c.flip;
    }
    EXPECT_EQ(laidOut(definition(nullptr, 4, 6, 8), "L")->verticalOffset(), 0);
}

TEST(TextRender, SamplingDirectionsAndRotation)
{
    // "LT" is 7 x 5; the element is as large, so half way through a scroll
    // the text stands exactly where a static text stands.
    const auto expectShown = [](const TextRenderer &r, uint32_t phase, uint32_t cycles, const char *what) {
        // A failed ASSERT_EQ returns only from this lambda, so one wrong pixel ends the current
        // case but the loop over the other cases goes on.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(r.sample(phase, cycles, x, y), full(r.bitmap()[size_t(y * 7 + x)]))
                    << what << " at " << x << "," << y;
    };
    // Without wrapping, a scroll covers the element plus the text, 7 + 7 = 14 columns along x or 5
    // + 5 = 10 rows along y. Phase 0x8000 is half of that, the point where the text exactly fills
    // the element. Direction 4 is static and must ignore both phase and cycles.
    const struct
    {
        int direction;
        bool wrap;
        uint32_t phase, cycles;
    } shown[] = {{4, false, 0, 0},      {4, false, 0x1234, 3},  {0, false, 0x8000, 0}, {1, false, 0x8000, 0},
                 {3, false, 0x8000, 0}, {2, false, 0x8000, 0},  {0, true, 0x8000, 1},  {3, true, 0x8000, 2}};
    for (const auto &s : shown) {
        TextDefinition d = definition(letterFont(), s.direction, 7, 5);
        d.settings.wrap = s.wrap;
        const auto r = laidOut(d, "LT");
        expectShown(*r, s.phase, s.cycles, std::to_string(s.direction).c_str());
    }
    // At the start of a scroll the text is still outside the element.
    for (const int direction : {0, 1, 2, 3}) {
        const auto r = laidOut(definition(letterFont(), direction, 7, 5), "LT");
        // Row 2 is a sufficient probe because both letters have ink there: text standing in place
        // would light columns 0 and 5.
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(r->sample(direction == 1 || direction == 2 ? 0xFFFF : 0, 0, x, 2), 0u) << direction;
    }
    // Along x with the phase the text moves left: when it has come in by
    // five columns, L's stem is at the element's third column.
    {
        const auto r = laidOut(definition(letterFont(), 0, 7, 5), "LT");
        // This works out as 23406, and 14 * 23406 >> 16 is 5. The added 1 is needed because the
        // divisions round down: 23405 would give only 4 columns. With five columns in, the text's
        // first column stands at 7 - 5 = 2.
        const uint32_t quarter = 0x10000 * 10 / 14 / 2 + 1; // (e + W) * P >> 16 == 5
        EXPECT_EQ(r->sample(quarter, 0, 2, 0), full(255));
        EXPECT_EQ(r->sample(quarter, 0, 1, 0), 0u);
    }
    // Flips mirror the bitmap.
    {
        TextDefinition d = definition(letterFont(), 4, 7, 5);
        d.settings.flipHorizontally = true;
        d.settings.flipVertically = true;
        const auto r = laidOut(d, "LT");
        // Flipped both ways, element pixel (x, y) reads bitmap (6 - x, 4 - y). So (6, 4) reads the
        // L at (0, 0), (1, 0) reads the foot of the T at (5, 4), and (0, 0) reads the blank at (6,
        // 4).
        EXPECT_EQ(r->sample(0, 0, 6, 4), full(255)) << "L's top-left";
        EXPECT_EQ(r->sample(0, 0, 1, 0), full(100)) << "T's foot";
        EXPECT_EQ(r->sample(0, 0, 0, 0), 0u);
    }
    // Rotated, element pixel (x, y) reads bitmap (element height - 1 - y, x),
    // and a set direction along x scrolls along the element's x as y.
    for (const int direction : {4, 0}) {
        // The element is 5 x 7 so that the 7 x 5 bitmap fits it exactly once turned. Element pixel
        // (0, 6), for example, reads bitmap column 0 of row 0, the top of the L.
        TextDefinition d = definition(letterFont(), direction, 5, 7);
        d.settings.orientation = 1;
        const auto r = laidOut(d, "LT");
        const uint32_t phase = direction == 4 ? 0 : 0x8000;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint32_t expected = full(r->bitmap()[size_t(x * 7 + 6 - y)]);
                EXPECT_EQ(r->sample(phase, 0, x, y), expected) << direction << " at " << x << "," << y;
            }
    }
}

TEST(TextRender, EdgeFade)
{
    // A full bitmap 20 wide passing a 20-pixel element along x.
    TextDefinition d = definition(blockFont(20, 1), 0, 20, 1);
    d.settings.edgeFadeWidth = 4;
    const auto r = laidOut(d, "#");
    // The fade grows by one part in width + 1 per pixel, counted from the nearer edge. With a
    // width of 4, pixel 0 gets 1/5, pixel 3 gets 4/5 and pixel 4 is full. On the right, pixel 16
    // is again at 4/5 and pixel 19 at 1/5. At phase 0x8000 the block covers the whole element, so
    // the fade alone changes the values.
    const struct
    {
        int x;
        uint32_t expected;
    } cases[] = {{0, 0x10000 / 5},     {1, 0x10000 * 2 / 5}, {3, 0x10000 * 4 / 5}, {4, 0x10000}, {10, 0x10000},
                 {15, 0x10000},        {16, 0x10000 * 4 / 5}, {19, 0x10000 / 5}};
    for (const auto &c : cases)
        EXPECT_EQ(r->sample(0x8000, 0, c.x, 0), c.expected) << c.x;
    // Static text does not fade.
    d.settings.direction = 4;
    EXPECT_EQ(laidOut(d, "#")->sample(0, 0, 0, 0), 0x10000u);
}

// The registry is one instance for the whole process, so slots and renderers left by one test
// would be seen by the next. Clearing on both sides also protects tests that do not use this
// fixture.
class TextSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override { TextSlots::instance().clear(); }
    void TearDown() override { TextSlots::instance().clear(); }
};

// Setting the text of an undefined slot does not create it, and a failed getText() leaves the
// caller's string as it was. Sampling a key without a renderer gives 0.
TEST_F(TextSlotsTest, UnknownSlotsAndKeys)
{
    TextSlots &registry = TextSlots::instance();
    registry.setText("nobody", "LT");
    EXPECT_FALSE(registry.hasSlot("nobody"));
    QString text = "kept";
    EXPECT_FALSE(registry.getText("nobody", text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(sampleText(9, 0x45, 0, 0, 0, 0), 0u);
    registry.define("msg", "LT");
    EXPECT_TRUE(registry.getText("msg", text));
    EXPECT_EQ(text, "LT");
}

TEST_F(TextSlotsTest, UpdateModes)
{
    TextSlots &registry = TextSlots::instance();
    // Mode 1 puts off the new text while an unwrapped scroll is running and marks the renderer as
    // pending; static or wrapping text is redrawn at once. Mode 2 neither redraws nor becomes
    // pending, and the unlisted mode 7 behaves like mode 0.
    const struct
    {
        int mode, direction;
        bool wrap;
        bool rerendered;
    } cases[] = {{0, 0, false, true}, {1, 0, false, false}, {1, 4, false, true}, {1, 1, true, true},
                 {2, 4, false, false}, {7, 1, false, true}};
    uint32_t key = 0x10000;
    for (const auto &c : cases) {
        ++key;
        registry.clear();
        // The slot is defined before the renderer is set because the display text is already
        // expected to hold "L" straight after that, before any setText().
        registry.define("msg", "L");
        TextDefinition d = definition(letterFont(), c.direction, 8, 5, {{1, "T"}, {2, "msg"}});
        d.settings.updateMode = c.mode;
        d.settings.wrap = c.wrap;
        registry.setRenderer(key, d);
        registry.addListenerKey("msg", key);
        registry.addListenerKey("msg", key + 0x1000); // no renderer: skipped
        int calls = 0;
        // The callback is handed the 5 given at registration, not the renderer key. It counts in a
        // local by reference, so it must not be called once this pass of the loop is over.
        registry.setChangeCallback(key, 5, [&](uint32_t k) {
            EXPECT_EQ(k, 5u);
            ++calls;
        });
        // The pointer is fetched once and read again after setText(), so a redraw has to happen
        // inside the same renderer object.
        const TextRenderer *r = registry.renderer(key);
        ASSERT_NE(r, nullptr);
        const QString before = r->displayText();
        EXPECT_TRUE(before.startsWith("TL")) << before.toStdString();
        registry.setText("msg", "T");
        // The change is recorded for the slot in each mode, even where the renderer does not take
        // the new text.
        EXPECT_TRUE(registry.takeChanged("msg"));
        EXPECT_EQ(r->displayText().startsWith("TT"), c.rerendered) << c.mode << " " << c.direction;
        EXPECT_EQ(calls, c.rerendered ? 1 : 0) << c.mode;
        EXPECT_EQ(r->pending(), c.mode == 1 && !c.rerendered) << c.mode;
    }
}

TEST_F(TextSlotsTest, SampleTextFollowsRenders)
{
    TextSlots &registry = TextSlots::instance();
    registry.define("msg", "L");
    // The element key goes into the high 16 bits and the text key into the low ones: 3 and 0x45
    // make 0x30045.
    const uint32_t key = TextSlots::renderKey(3, 0x45);
    EXPECT_EQ(key, 0x30045u);
    registry.setRenderer(key, definition(letterFont(), 4, 3, 5, {{2, "msg"}}));
    registry.addListenerKey("msg", key);
    // The renderer's bottom-left pixel; only the text key's low 16 bits count.
    EXPECT_EQ(sampleText(3, 0x10045, 0, 0, 0, 4), 0x10000u);
    EXPECT_EQ(sampleText(3, 0x45, 0, 0, 0, 4), 0x10000u);
    // Asking for another element between two samples of element 3 shows that neither answer is
    // carried over to the other key.
    EXPECT_EQ(sampleText(4, 0x45, 0, 0, 0, 4), 0u);
    EXPECT_EQ(sampleText(3, 0x45, 0, 0, 0, 4), 0x10000u);
    // A re-render shows at the very next sample, even of the same pixel.
    registry.setText("msg", "T");
    // Pixel (0, 4) is ink in the L but blank in the T, whose half-lit foot is at (1, 4). The same
    // pixel turning from full to 0 therefore proves that the new bitmap is being read.
    EXPECT_EQ(sampleText(3, 0x45, 0, 0, 0, 4), 0u);
    EXPECT_EQ(sampleText(3, 0x45, 0, 0, 1, 4), full(100));
    // The text play elements read it without installing anything.
    EXPECT_EQ(playElTextValue(3, 0x45, 0, 0, 1, 0), 0x10000u);
}

TEST(TextRender, SettingsFromStoredProperties)
{
    TextProperties p;
    // Default properties and default settings must stay equal, so a default changed on one side
    // has to be changed on the other too.
    EXPECT_EQ(TextDisplaySettings::fromProperties(p), TextDisplaySettings{}) << "new definitions agree";
    p.font = 7;
    p.setting1 = 3;
    p.setting2 = 1;
    p.setting3 = 2;
    p.setting4 = 1;
    p.setting5 = 1;
    p.setting6 = 0;
    p.setting7 = -3;
    p.setting8 = 1;
    p.setting9 = 0;
    const TextDisplaySettings s = TextDisplaySettings::fromProperties(p);
    EXPECT_EQ(s.font, 7);
    EXPECT_EQ(s.direction, 3);
    EXPECT_TRUE(s.wrap);
    EXPECT_EQ(s.alignment, 2);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_TRUE(s.flipVertically);
    EXPECT_FALSE(s.flipHorizontally);
    EXPECT_EQ(s.verticalAdjustment, -3);
    EXPECT_EQ(s.updateMode, 1);
    EXPECT_EQ(s.edgeFadeWidth, 0);
}
