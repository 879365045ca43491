/*
 * Turns a text definition into an 8-bit coverage bitmap and reads that bitmap back for single
 * element pixels. The rebuild path composes the segments, puts the result into display order,
 * measures the lines and only then draws them, so a missing glyph is noticed before the old bitmap
 * is touched. Sampling uses just the finished bitmap, the settings and a cached vertical offset,
 * which is refreshed when the definition or the line count changes. No lock is taken here, so the
 * caller has to keep calls on one renderer from overlapping.
 */
#include "lx_engine/playback/text_renderer.h"

#include "lx_objects/bitmap_font.h"
#include "lx_objects/programming/text_properties.h"

#include "os/local_time.h"

#include <QChar>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <stdexcept>

namespace {

// The font's roles for the renderer: the glyph box is `width` columns by
// the font's `height` rows; metric A shifts the box, metric B is the blank
// the glyph leaves after its box, metric C moves the pen; the font's metric B
// is the baseline.
struct GlyphMetrics
{
    int64_t boxWidth;
    int64_t xOffset;
    int64_t trailingGap;
    int64_t advance;

    // The values are widened to 64 bits here so that the sums over a long line in layoutText()
    // cannot overflow.
    explicit GlyphMetrics(const BitmapFont::Glyph &glyph)
        : boxWidth(glyph.width), xOffset(glyph.glyphMetricA), trailingGap(glyph.glyphMetricB),
          advance(glyph.glyphMetricC)
    {
    }
};

// A negative height counts as 0, which makes every glyph box empty and keeps the drawing loop from
// dividing by it.
int64_t lineHeightOf(const BitmapFont &font) { return std::max<int64_t>(font.height, 0); }
int64_t baselineOf(const BitmapFont &font) { return font.metricB; }

const BitmapFont::Glyph *findGlyph(const BitmapFont &font, char32_t c)
{
    // Glyph keys have 16 bits. Without this test the cast below would wrap, and 0x10041 would be
    // drawn as 0x0041, the letter A.
    if (c > 0xFFFF)
        return nullptr;
    const auto it = font.glyphs.find(quint16(c));
    return it == font.glyphs.end() ? nullptr : &it->second;
}

// Tries the character, then the font's replacement character, and throws when both are missing.
// rebuild() catches exactly this exception type, so the two must stay in step. The reference
// points into the font's own map.
const BitmapFont::Glyph &glyphFor(const BitmapFont &font, char32_t c)
{
    if (const BitmapFont::Glyph *glyph = findGlyph(font, c))
        return *glyph;
    if (const BitmapFont::Glyph *fallback = findGlyph(font, font.replacementCharacter))
        return *fallback;
    throw std::out_of_range("invalid map<K, T> key");
}

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

struct ArabicForm
{
    char32_t letter;
    char32_t isolated;
    bool rightJoining;
};

// Must stay sorted by letter, because arabicIsolatedForm() searches it by bisection. Only the
// isolated form is stored; resolvePending() reaches the joined forms by adding 1 to 3 to it.
constexpr ArabicForm ARABIC_FORMS[] = {
    {0x0622, 0xFE81, true},  {0x0623, 0xFE83, true},  {0x0624, 0xFE85, true},  {0x0625, 0xFE87, true},
    {0x0626, 0xFE89, false}, {0x0627, 0xFE8D, true},  {0x0628, 0xFE8F, false}, {0x0629, 0xFE93, true},
    {0x062A, 0xFE95, false}, {0x062B, 0xFE99, false}, {0x062C, 0xFE9D, false}, {0x062D, 0xFEA1, false},
    {0x062E, 0xFEA5, false}, {0x062F, 0xFEA9, true},  {0x0630, 0xFEAB, true},  {0x0631, 0xFEAD, true},
    {0x0632, 0xFEAF, true},  {0x0633, 0xFEB1, false}, {0x0634, 0xFEB5, false}, {0x0635, 0xFEB9, false},
    {0x0636, 0xFEBD, false}, {0x0637, 0xFEC1, false}, {0x0638, 0xFEC5, false}, {0x0639, 0xFEC9, false},
    {0x063A, 0xFECD, false}, {0x0641, 0xFED1, false}, {0x0642, 0xFED5, false}, {0x0643, 0xFED9, false},
    {0x0644, 0xFEDD, false}, {0x0645, 0xFEE1, false}, {0x0646, 0xFEE5, false}, {0x0647, 0xFEE9, false},
    {0x0648, 0xFEED, true},  {0x0649, 0xFEEF, true},  {0x064A, 0xFEF1, false},
};

constexpr char32_t LAM = 0x0644;
constexpr char32_t ALEF_WASLA = 0x0671;
constexpr char32_t ALEF = 0x0627;
constexpr char32_t DAMMA = 0x064F;

bool isArabicMark(char32_t c) { return c >= 0x064B && c <= 0x065F; }

// Lam followed by an alef form becomes one right-joining ligature.
char32_t lamAlefLigature(char32_t alefForm)
{
    switch (alefForm) {
    case 0xFE81: return 0xFEF5;
    case 0xFE83: return 0xFEF7;
    case 0xFE87: return 0xFEF9;
    case 0xFE8D: return 0xFEFB;
    default: return 0;
    }
}

// Brackets swap when a run is reversed, so that an opening bracket still opens towards the text it
// encloses.
char32_t mirrored(char32_t c)
{
    switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return c;
    }
}

bool isDigit(char32_t c) { return QChar::isDigit(uint(c)); }
bool isLetter(char32_t c) { return QChar::isLetter(uint(c)); }

// Walks one right-to-left run from its last character to its first,
// emitting in that order; a letter's form waits for the character before it.
class ArabicRunShaper
{
public:
    explicit ArabicRunShaper(std::u32string &out) : m_out(out) {}

    // The order of the tests matters: marks are set aside first, digits come next, and a number in
    // progress is closed before a letter is shaped. Two letters 0x0628 in a row give 0xFE90 and
    // then 0xFE91: the second letter is emitted first in its final form, the first one after it in
    // its initial form.
    void step(char32_t c)
    {
        if (c == ALEF_WASLA) {
            // Alef with its mark after it; backwards the mark comes first.
            step(DAMMA);
            step(ALEF);
            return;
        }
        if (isArabicMark(c)) {
            // Walking backwards meets a mark before the character that carries it, so marks wait
            // here until that character arrives.
            m_marks += c;
            return;
        }
        if (isDigit(c)) {
            // A digit does not join, so the letter after it is settled as having nothing joined in
            // front.
            resolvePending(false);
            std::u32string run(1, c);
            run += take(m_marks);
            if (m_inDigits)
                run += take(m_separators);
            // Inserting at the front undoes the backward walk, so numbers keep their reading
            // order. For "1.5" the 5 is stored, the point waits as a separator, and the 1 then
            // puts "1." in front, giving "1.5".
            m_digits.insert(0, run);
            m_inDigits = true;
            return;
        }
        if (m_inDigits) {
            if (!isLetter(c)) {
                // Only part of the number when another digit comes before it.
                m_separators.insert(0, std::u32string(1, c) + take(m_marks));
                return;
            }
            flushDigits();
        }
        bool rightJoining = false;
        const char32_t isolated = TextRenderer::arabicIsolatedForm(c, &rightJoining);
        if (isolated != 0) {
            // The pending letter is the one after this lam. The ligature replaces it in place and
            // stays pending, still right-joining, so the character before the lam can give it the
            // final form.
            if (c == LAM && m_hasPending) {
                if (const char32_t ligature = lamAlefLigature(m_pending.isolated)) {
                    m_pending.isolated = ligature;
                    m_pending.marks += take(m_marks);
                    return;
                }
            }
            // Has to be read before resolvePending(), which clears the flag.
            const bool hadPending = m_hasPending;
            // The current letter stands before the pending one and reaches forward to it only if
            // it joins on both sides. The same fact decides whether the new pending letter counts
            // as joined to what follows it.
            resolvePending(!rightJoining);
            m_pending = Pending{isolated, rightJoining, hadPending && !rightJoining, take(m_marks)};
            m_hasPending = true;
            return;
        }
        // A character without an entry in the table breaks the joining, so the pending letter is
        // written with nothing joined before it.
        resolvePending(false);
        m_out += mirrored(c);
        m_out += take(m_marks);
    }

    // Must be called once after the last step(), otherwise a waiting letter, number or mark is
    // lost. Marks left without a carrier are written at the end.
    void finish()
    {
        resolvePending(false);
        flushDigits();
        m_out += take(m_marks);
    }

private:
    struct Pending
    {
        char32_t isolated = 0;
        bool rightJoining = false;
        bool afterJoined = false; // the letter after it joined to it
        std::u32string marks;
    };

    // Swapping guarantees that the source is empty afterwards, which a moved-from string does not
    // promise.
    static std::u32string take(std::u32string &s)
    {
        std::u32string taken;
        taken.swap(s);
        return taken;
    }

    // Writes the pending letter in the form its neighbours call for. The offsets follow the
    // Unicode presentation blocks: 0 isolated, 1 final, 2 initial, 3 medial. Right-joining letters
    // have only the first two, and afterJoined is not set for them, so 2 and 3 cannot arise.
    void resolvePending(bool beforeJoins)
    {
        if (!m_hasPending)
            return;
        const Pending &p = m_pending;
        int offset = 0;
        if (beforeJoins && p.afterJoined)
            offset = 3;
        else if (beforeJoins)
            offset = 1;
        else if (p.afterJoined && !p.rightJoining)
            offset = 2;
        m_out += char32_t(p.isolated + char32_t(offset));
        m_out += p.marks;
        m_hasPending = false;
        m_pending = Pending{};
    }

    void flushDigits()
    {
        if (!m_inDigits)
            return;
        // The digits go out first and in reading order, because they follow the separators in the
        // text and the run is written backwards.
        m_out += take(m_digits);
        // Characters after the number's first digit, in the run's backward order.
        const std::u32string separators = take(m_separators);
        for (auto it = separators.rbegin(); it != separators.rend(); ++it)
            m_out += isArabicMark(*it) ? *it : mirrored(*it);
        m_inDigits = false;
    }

    std::u32string &m_out;
    bool m_hasPending = false;
    Pending m_pending;
    std::u32string m_marks;
    bool m_inDigits = false;
    std::u32string m_digits;
    std::u32string m_separators;
};

std::u32string shapeRun(const std::u32string &run)
{
    std::u32string out;
    ArabicRunShaper shaper(out);
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        shaper.step(*it);
    shaper.finish();
    return out;
}

// Digits, spaces and punctuation count as neutral and take the side of the text around them.
enum class Strength { Neutral, Left, Right };

Strength strengthOf(char32_t c)
{
    switch (QChar::direction(uint(c))) {
    case QChar::DirL: return Strength::Left;
    case QChar::DirR:
    case QChar::DirAL: return Strength::Right;
    default: return Strength::Neutral;
    }
}

// Splits the text into left-to-right stretches, copied as they are, and right-to-left runs,
// collected in `held` and passed to shapeRun(). Neutrals before the first strong character wait
// for it: with A and B right-to-left, "(AB" becomes "BA)", while in "x (AB" the bracket has
// already been copied after the x.
std::u32string reorder(const std::u32string &text)
{
    enum class State { Start, LeftToRight, RightToLeft } state = State::Start;
    std::u32string out;
    std::u32string held;
    for (const char32_t c : text) {
        const Strength s = strengthOf(c);
        switch (state) {
        case State::Start:
            if (s == Strength::Neutral) {
                held += c;
            } else if (s == Strength::Left) {
                out += held;
                out += c;
                held.clear();
                state = State::LeftToRight;
            } else {
                held += c;
                state = State::RightToLeft;
            }
            break;
        case State::LeftToRight:
            if (s == Strength::Right) {
                held.assign(1, c);
                state = State::RightToLeft;
            } else {
                out += c;
            }
            break;
        case State::RightToLeft:
            if (s == Strength::Left) {
                out += shapeRun(held);
                out += c;
                held.clear();
                state = State::LeftToRight;
            } else {
                // Neutrals stay in the run even when a left-to-right letter follows, so a space
                // between the two is reversed along with the run.
                held += c;
            }
            break;
        }
    }
    if (state == State::RightToLeft)
        out += shapeRun(held);
    else if (state == State::Start)
        out += held;
    return out;
}

// One element for each code point, so a surrogate pair cannot be torn apart when a run is
// reversed.
std::u32string toUtf32(const QString &text)
{
    const QVector<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

QString fromUtf32(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), int(text.size()));
}

// Project formats written on Windows use "%#" where glibc takes "%-".
QString formattedNow(const QByteArray &format, int64_t now)
{
    std::tm local{};
    if (!Os::localTime(now, &local))
        return QString();
    QByteArray cFormat = format;
    cFormat.replace("%#", "%-");
    char buffer[256];
    const size_t length = Os::formatTimeC(buffer, sizeof buffer, cFormat.constData(), &local);
    // The length is passed explicitly, so a returned length of 0 gives an empty text whatever the
    // buffer holds.
    return QString::fromLatin1(buffer, int(length));
}

// Serves two purposes. In layoutText() it indents a line: width 100 and line width 60, centred,
// give 20. In sample() it shifts the reading position: a bitmap of 40 in an element of 100 gives
// -30, so element column 30 reads bitmap column 0.
int64_t alignmentOffset(int32_t alignment, int64_t bitmapWidth, int64_t extent)
{
    if (alignment == 1)
        return (bitmapWidth - extent) / 2;
    if (alignment == 2)
        return bitmapWidth - extent;
    return 0;
}

} // namespace

// The numbers are copied unchecked. A direction outside the enumeration is sampled like static
// text, with a vertical offset of 0.
TextDisplaySettings TextDisplaySettings::fromProperties(const TextProperties &p)
{
    TextDisplaySettings s;
    s.font = int32_t(p.font);
    s.direction = p.setting1;
    s.wrap = p.setting2 != 0;
    s.alignment = p.setting3;
    s.orientation = p.setting4;
    s.flipVertically = p.setting5 != 0;
    s.flipHorizontally = p.setting6 != 0;
    s.verticalAdjustment = p.setting7;
    s.updateMode = p.setting8;
    s.edgeFadeWidth = p.setting9;
    return s;
}

// Compares every setting; a new field has to be added here as well, or a change to it goes
// unnoticed.
bool TextDisplaySettings::operator==(const TextDisplaySettings &o) const
{
    return font == o.font && direction == o.direction && wrap == o.wrap && alignment == o.alignment &&
           orientation == o.orientation && flipVertically == o.flipVertically &&
           flipHorizontally == o.flipHorizontally && verticalAdjustment == o.verticalAdjustment &&
           updateMode == o.updateMode && edgeFadeWidth == o.edgeFadeWidth;
}

void TextRenderer::setDefinition(const TextDefinition &definition)
{
    m_segments = definition.segments;
    m_settings = definition.settings;
    m_font = definition.font;
    m_elementWidth = definition.width;
    m_elementHeight = definition.height;
    // The next rebuild lays out afresh, whatever the text.
    m_hasBitmap = false;
    // Computed here directly because setLineCount() does nothing while the count stays the same,
    // and the font, size or settings may have changed. It still uses the previous line count until
    // the next layout.
    m_verticalOffset = verticalOffset();
}

QString TextRenderer::compose(const TextComposeContext &context) const
{
    QString text;
    for (const auto &segment : m_segments) {
        if (segment.first == LITERAL) {
            text += segment.second;
        } else if (segment.first == SLOT_REFERENCE) {
            // "time" and "date" are reserved: the slot callback is not asked for them. A slot that
            // is unknown, or a missing callback, adds nothing.
            if (segment.second == QLatin1String("time")) {
                text += formattedNow(context.timeFormat, context.now);
            } else if (segment.second == QLatin1String("date")) {
                text += formattedNow(context.dateFormat, context.now);
            } else {
                QString slot;
                if (context.slotText && context.slotText(segment.second, slot))
                    text += slot;
            }
        }
    }
    // With wrapping, this direction repeats the bitmap without a gap, so the space keeps the end
    // of the text apart from its next start. It also means that the composed text is not empty
    // here, even without segments.
    if (m_settings.direction == TextDisplaySettings::AlongX)
        text += QLatin1Char(' ');
    return text;
}

void TextRenderer::rebuild(const TextComposeContext &context)
{
    const std::u32string composed = toUtf32(compose(context));
    // When the text is unchanged and a bitmap exists, neither layout nor change callbacks run;
    // only the pending flag is cleared.
    if (!m_hasBitmap || composed != m_display) {
        m_display = reorder(composed);
        try {
            layoutText(m_display);
        } catch (const std::out_of_range &) {
            // Runs on the engine and script threads: characters the font
            // cannot show are left out rather than failing the change.
            std::u32string shown;
            for (const char32_t c : m_display) {
                const char32_t looked = c == U'\t' ? U' ' : c;
                if (isLineBreak(c) || (m_font && findGlyph(*m_font, looked)))
                    shown += c;
            }
            // Cannot throw again, since each character kept has a glyph of its own. m_display
            // keeps the full text, and if nothing was kept the bitmap is freed.
            layoutText(shown);
        }
    }
    m_pending = false;
}

void TextRenderer::layout() { layoutText(m_display); }

// Works in two passes: the first finds the glyphs and line widths, the second draws. glyphFor()
// can throw only in the first pass, before any member has changed, so rebuild() can simply try
// again with fewer characters.
void TextRenderer::layoutText(const std::u32string &display)
{
    if (!m_font || display.empty()) {
        freeBitmap();
        setLineCount(0);
        notifyChange();
        return;
    }
    const BitmapFont &font = *m_font;
    const int64_t lineHeight = lineHeightOf(font);

    struct Line
    {
        std::vector<const BitmapFont::Glyph *> glyphs;
        int64_t width = 0;
    };
    std::vector<Line> lines(1);
    int64_t b = 0;
    int64_t g = 0;
    for (size_t i = 0; i < display.size(); ++i) {
        const char32_t c = display[i];
        if (isLineBreak(c)) {
            // CR followed by LF is one line break, not two.
            if (c == U'\r' && i + 1 < display.size() && display[i + 1] == U'\n')
                ++i;
            lines.back().width = b;
            b = 0;
            lines.emplace_back();
            continue;
        }
        const BitmapFont::Glyph &glyph = glyphFor(font, c == U'\t' ? U' ' : c);
        const GlyphMetrics m(glyph);
        // Moves a first glyph with a negative offset back to the line's start. The drawing pass
        // applies the same rule to `pen`; the two must agree, or the measured width no longer fits
        // what is drawn.
        if (b == 0 && m.xOffset < 0)
            b = -m.xOffset;
        b += m.advance;
        // A negative gap means the previous box reaches beyond the pen. With g at -5 and a box 3
        // wide, the new glyph ends inside that overhang and 2 of it remain, so g becomes -2.
        if (m.boxWidth < -g)
            g += m.boxWidth;
        else
            g = m.trailingGap;
        lines.back().glyphs.push_back(&glyph);
    }
    // The blank after the last box is not part of the line: a pen position of 30 with a gap of 2
    // gives a width of 28.
    lines.back().width = b - g;

    int64_t width = 0;
    for (const Line &line : lines)
        width = std::max(width, line.width);
    const int64_t height = int64_t(lines.size()) * lineHeight;
    // Done before the size check, so the line count and vertical offset describe this text even
    // when it is too large to draw.
    setLineCount(int(lines.size()));
    // Each side is bounded first, so a damaged font cannot overflow the product.
    if (width > MAX_BITMAP_BYTES || height > MAX_BITMAP_BYTES || width * height > MAX_BITMAP_BYTES) {
        // Too large to show: nothing is left of the previous text either.
        freeBitmap();
        notifyChange();
        return;
    }
    m_width = int(width);
    m_height = int(height);
    m_bitmap.assign(size_t(width * height), 0);
    m_hasBitmap = true;

    for (size_t n = 0; n < lines.size(); ++n) {
        const Line &line = lines[n];
        const int64_t top = int64_t(n) * lineHeight;
        const int64_t start = alignmentOffset(m_settings.alignment, width, line.width);
        int64_t pen = 0;
        for (const BitmapFont::Glyph *glyph : line.glyphs) {
            const GlyphMetrics m(*glyph);
            if (pen == 0 && m.xOffset < 0)
                pen = -m.xOffset;
            const int64_t left = start + pen + m.xOffset;
            // Pixels are stored column by column; a short mask or coverage
            // list from a damaged font ends the glyph early.
            const uint64_t box = uint64_t(std::max<int64_t>(m.boxWidth, 0)) * uint64_t(lineHeight);
            const uint64_t bits = std::min<uint64_t>(box, glyph->mask.size());
            size_t next = 0;
            for (uint64_t k = 0; k < bits && next < glyph->coverage.size(); ++k) {
                if (!glyph->mask.test(size_t(k)))
                    continue;
                // The coverage list holds values only for set mask bits, so it advances here,
                // before the clipping test; a clipped pixel still uses up its value.
                const uint8_t value = glyph->coverage[next++];
                // With a line height of 10, bit 23 lies in column 2, row 3. A line height of 0
                // makes the box empty, so this division is not reached.
                const int64_t x = left + int64_t(k / uint64_t(lineHeight));
                const int64_t y = top + int64_t(k % uint64_t(lineHeight));
                if (x < 0 || x >= width || y < 0 || y >= height)
                    continue;
                uint8_t &pixel = m_bitmap[size_t(y * width + x)];
                // Neighbouring glyphs may overlap; their coverage adds up and stops at 255, so 200
                // and 100 give 255 instead of wrapping to 44.
                pixel = uint8_t(std::min(255, int(pixel) + int(value)));
            }
            pen += m.advance;
        }
    }
    notifyChange();
}

// The unflipped vertical offset depends on the number of lines, so the count is changed only
// through here.
void TextRenderer::setLineCount(int lines)
{
    if (lines == m_lineCount)
        return;
    m_lineCount = lines;
    m_verticalOffset = verticalOffset();
}

void TextRenderer::freeBitmap()
{
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    m_hasBitmap = false;
    m_width = 0;
    m_height = 0;
}

// Calls the callbacks in ascending key order. They must not be empty, and a callback must not
// remove its own key from here, because the loop still stands on that entry.
void TextRenderer::notifyChange()
{
    for (const auto &entry : m_callbacks)
        entry.second(entry.first);
}

int32_t TextRenderer::verticalOffset() const
{
    if (!m_font)
        return 0;
    const bool rotated = m_settings.orientation == 1;
    int32_t direction = m_settings.direction;
    if (rotated) {
        if (direction == TextDisplaySettings::AgainstX)
            return 0;
        if (direction == TextDisplaySettings::AlongX)
            direction = TextDisplaySettings::AlongY;
    }
    const bool hasOffset = direction == TextDisplaySettings::AlongX || direction == TextDisplaySettings::AgainstX ||
                           direction == TextDisplaySettings::Static ||
                           (rotated && (direction == TextDisplaySettings::AgainstY ||
                                        direction == TextDisplaySettings::AlongY));
    if (!hasOffset)
        return 0;
    // Lines the element's edge up with the baseline of the last text line. With line height 12,
    // baseline 9, two lines and element height 16, the offset is 9 - 16 + 12 = 5, so element row
    // 15 reads bitmap row 20. Flipped, the offset is 3, and element row 0 reads the same row 20.
    const int64_t lineHeight = lineHeightOf(*m_font);
    const int64_t baseline = baselineOf(*m_font);
    int64_t offset;
    if (m_settings.flipVertically)
        offset = lineHeight - baseline - m_settings.verticalAdjustment;
    else
        offset = baseline + m_settings.verticalAdjustment - (rotated ? m_elementWidth : m_elementHeight) +
                 int64_t(std::max(m_lineCount - 1, 0)) * lineHeight;
    return int32_t(offset);
}

// Maps the element pixel back to a bitmap pixel: rotate, scroll or align, flip, then fade.
// Whatever falls outside the bitmap is 0.
uint32_t TextRenderer::sample(uint32_t phase, uint32_t cycles, int x, int y) const
{
    const int64_t W = m_width;
    const int64_t H = m_height;
    // Also ensures that the bitmap sides are above 0, which the modulo in the scrolling below
    // relies on.
    if (!m_hasBitmap || W <= 0 || H <= 0)
        return 0;
    const int32_t setDirection = m_settings.direction;
    const bool wrap = m_settings.wrap;
    int32_t direction = setDirection;
    int64_t px = x;
    int64_t py = y;
    int64_t ex = m_elementWidth;
    int64_t ey = m_elementHeight;
    if (m_settings.orientation == 1) {
        // The last row reads column 0: element rows count from 0 like columns.
        px = int64_t(m_elementHeight) - 1 - y;
        py = x;
        std::swap(ex, ey);
        static const int32_t rotatedDirection[4] = {TextDisplaySettings::AlongY, TextDisplaySettings::AgainstY,
                                                     TextDisplaySettings::AlongX, TextDisplaySettings::AgainstX};
        if (direction >= 0 && direction <= 3)
            direction = rotatedDirection[direction];
    }
    const int64_t P = phase;
    const int64_t C = cycles;
    const int64_t F = P + C * 0x10000;
    // Scrolls one coordinate over extent e and bitmap size n.
    const auto along = [&](int64_t &v, int64_t e, int64_t n) {
        // Over one cycle the bitmap passes through the whole extent. With e 100 and n 50, phase 0
        // reads from -100 and half phase from -25, so pixel 25 shows column 0. With wrap,
        // completed cycles add up and only positions from 0 on repeat; the lead-in of the first
        // pass stays blank.
        v += (((wrap ? F : P) * (e + n)) >> 16) - e;
        if (wrap && v >= 0)
            v %= n;
    };
    const auto against = [&](int64_t &v, int64_t e, int64_t n) {
        v += (((e + n) * (0x10000 - P)) >> 16) - e;
        if (wrap) {
            v -= C * (e + n);
            // Repeats every n + 1 positions: -1 maps to n, which lies outside the bitmap, so one
            // blank position separates the copies; -2 maps to n - 1.
            if (v < 0)
                v = n - ((-v - 1) % (n + 1));
        }
    };
    switch (direction) {
    case TextDisplaySettings::AlongX:
        along(px, ex, W);
        py += m_verticalOffset;
        break;
    case TextDisplaySettings::AgainstX:
        against(px, ex, W);
        py += m_verticalOffset;
        break;
    case TextDisplaySettings::AlongY:
        along(py, ey, H);
        px += alignmentOffset(m_settings.alignment, W, ex);
        break;
    case TextDisplaySettings::AgainstY:
        against(py, ey, H);
        px += alignmentOffset(m_settings.alignment, W, ex);
        break;
    default:
        px += alignmentOffset(m_settings.alignment, W, ex);
        py += m_verticalOffset;
        break;
    }
    if (px < 0 || px >= W || py < 0 || py >= H)
        return 0;
    const int64_t bx = m_settings.flipHorizontally ? W - px - 1 : px;
    const int64_t by = m_settings.flipVertically ? H - py - 1 : py;
    // Scales 0..255 to 0..0x10000, so full coverage is exactly 1.0 in 16.16.
    int64_t v = int64_t(m_bitmap[size_t(by * W + bx)]) * 0x10000 / 255;

    const int64_t E = m_settings.edgeFadeWidth;
    // Uses the direction as set and the element's own x and y, since the fade belongs to the
    // element's edges and not to the rotated bitmap. With a width of 4, the outermost pixel keeps
    // 1/5, the fourth 4/5 and the fifth everything. The test against S / 2 keeps the two fades
    // from overlapping in a narrow element.
    if (E != 0 && setDirection >= 0 && setDirection <= 3) {
        const bool acrossX = setDirection <= TextDisplaySettings::AgainstX;
        const int64_t p = acrossX ? x : y;
        const int64_t S = acrossX ? m_elementWidth : m_elementHeight;
        if (p < E && p < S / 2)
            v = v * (p + 1) / (E + 1);
        else if (p >= S / 2 && S - p - 1 < E)
            v = v * (S - p) / (E + 1);
    }
    // An x or y below the element can make the fade factor negative, which would turn into a huge
    // unsigned value.
    return uint32_t(std::max<int64_t>(v, 0));
}

QString TextRenderer::displayText() const { return fromUtf32(m_display); }

// Stores text that is already in display order; no reordering takes place, and the bitmap stays as
// it is until layout() runs.
void TextRenderer::setDisplayText(const QString &text) { m_display = toUtf32(text); }

void TextRenderer::setChangeCallback(uint32_t key, ChangeCallback callback)
{
    // A second callback with the same key replaces the first.
    m_callbacks[key] = std::move(callback);
}

void TextRenderer::removeChangeCallback(uint32_t key) { m_callbacks.erase(key); }

QString TextRenderer::reorderForDisplay(const QString &text) { return fromUtf32(reorder(toUtf32(text))); }

QString TextRenderer::shapeArabicRun(const QString &run) { return fromUtf32(shapeRun(toUtf32(run))); }

char32_t TextRenderer::arabicIsolatedForm(char32_t letter, bool *rightJoining)
{
    const auto it = std::lower_bound(std::begin(ARABIC_FORMS), std::end(ARABIC_FORMS), letter,
                                     [](const ArabicForm &form, char32_t c) { return form.letter < c; });
    // lower_bound gives the first letter not below the one sought, so a letter missing from the
    // table lands on its successor and has to be ruled out. `rightJoining` is then left untouched,
    // so callers should preset it.
    if (it == std::end(ARABIC_FORMS) || it->letter != letter)
        return 0;
    if (rightJoining)
        *rightJoining = it->rightJoining;
    return it->isolated;
}
