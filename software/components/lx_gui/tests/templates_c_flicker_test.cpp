/*
 * Tests the two templates built on the flicker block, whose styles are fixed sets of a cycle time
 * and four values. A shared template function checks writing, reading, rejected input and
 * randomising of styles against a table of rows. Each test then looks at the gradient, where only
 * the nebula template offers a colour to set.
 */
#include "lx_gui/presets/templates_flicker.h"

#include "templates_common_support.h"

#include "lx_objects/programming/colour_gradient.h"

#include <map>

using namespace PresetTemplates;

namespace {

template <typename T> using FlickerFixture = TemplatesTest::AppliedTemplate<T>;

// The values are valueB to valueE in that order, and flickerMs is compared with cycleMs.
struct FlickerStyleRow
{
    int style;
    qint32 flickerMs;
    std::vector<quint16> values;
};

// Each style writes its set; reading goes by the flicker time alone; the
// randomiser always moves to another style, or to any from none.
template <typename T> void expectFlickerStyles(const std::vector<FlickerStyleRow> &rows, int defaultStyle)
{
    FlickerFixture<T> f;
    EXPECT_EQ(f.get(Style).userType(), int(QMetaType::UInt));
    EXPECT_EQ(f.get(Style).toInt(), defaultStyle);
    for (const FlickerStyleRow &row : rows) {
        f.set(Style, row.style);
        const auto p = f.content.template get<FlickerParameters>();
        EXPECT_EQ(p.cycleMs, row.flickerMs);
        EXPECT_EQ((std::vector<quint16>{p.valueB, p.valueC, p.valueD, p.valueE}), row.values);
        EXPECT_EQ(f.get(Style).toInt(), row.style);
    }
    const QByteArray bytes = TemplatesTest::streamedBytes(f.content);
    // Both callers end with style 2, so the content is at 2 here. The text "x" would convert to 0,
    // a valid style, so taking it without a check would change the bytes.
    f.set(Style, 3);
    f.set(Style, -1);
    f.set(Style, QStringLiteral("x"));
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes);

    ContentParameters unknown = f.content;
    auto p = unknown.get<FlickerParameters>();
    // No row uses this time, so the style reads as invalid although the four values still match
    // one.
    p.cycleMs = 12345;
    unknown.set(p);
    EXPECT_FALSE(f.preset.value(unknown, {Style, 0}).isValid());
    // Here -1 stands for the content without a known style. A known style leaves two targets,
    // about 300 hits each in 600 even draws; none leaves three, about 200 each. The floor of 150
    // leaves room for chance in both cases.
    for (int from : {0, 1, 2, -1}) {
        std::map<int, int> seen;
        for (int i = 0; i < 600; ++i) {
            ContentParameters c = from < 0 ? unknown : f.content;
            if (from >= 0)
                f.preset.setValue(c, {Style, 0}, from);
            f.preset.randomise(c);
            ++seen[f.preset.value(c, {Style, 0}).toInt()];
        }
        EXPECT_EQ(seen.size(), from < 0 ? 3u : 2u) << from;
        EXPECT_EQ(seen.count(from), 0u) << from;
        for (const auto &entry : seen)
            EXPECT_GT(entry.second, 150) << from << " to " << entry.first;
    }
}

} // namespace

TEST(TemplatesCFlicker, FlickerStylesAndFixedColours)
{
    // Styles 0 and 2 share all four values and differ only in their time, so nothing but the time
    // can tell them apart.
    expectFlickerStyles<FlickerPresetTemplate>(
        {{0, 300000, {33, 128, 106, 51}}, {1, 100000, {87, 55, 119, 77}}, {2, 30000, {33, 128, 106, 51}}}, 2);
    FlickerFixture<FlickerPresetTemplate> f;
    const auto p = f.content.template get<FlickerParameters>();
    EXPECT_EQ(p.gradient.points().size(), 3u);
    EXPECT_EQ(p.gradient.getColourAt(0x8000, false), makeColour(255, 191, 30));
    EXPECT_EQ(p.seed, 42911);
    EXPECT_EQ(p.option, 1) << "same for all";
    EXPECT_FALSE(f.get(Colour).isValid()) << "no colour property";
}

TEST(TemplatesCFlicker, NebulaStylesAndHalvedColour)
{
    expectFlickerStyles<NebulaPresetTemplate>(
        {{0, 360000, {50, 130, 50, 190}}, {1, 240000, {107, 130, 0, 89}}, {2, 1200000, {114, 100, 134, 198}}},
        2);
    FlickerFixture<NebulaPresetTemplate> f;
    auto p = f.content.get<FlickerParameters>();
    EXPECT_EQ(p.gradient.points().size(), 4u);
    EXPECT_EQ(f.get(Colour, 5).value<RGBData>(), makeColour(170, 0, 255));
    // The second point holds half the colour with halves rounded up: 170, 0, 255 gives 85, 0, 128.
    EXPECT_EQ(p.gradient.getColourAt(36503, false), makeColour(85, 0, 128));
    EXPECT_EQ(p.seed, 61851);

    f.set(Colour, fromColour(makeColour(99, 10, 201)));
    p = f.content.get<FlickerParameters>();
    EXPECT_EQ(p.gradient.getColourAt(20119, false), makeColour(99, 10, 201));
    EXPECT_EQ(p.gradient.getColourAt(36503, false), makeColour(50, 5, 101));
    // This position lies between the two coloured ones and must stay black when the colour
    // changes.
    EXPECT_EQ(p.gradient.getColourAt(22085, false), makeColour(0, 0, 0));

    // A colour that lacks any flag changes neither point.
    const QByteArray bytes = TemplatesTest::streamedBytes(f.content);
    // Of the five low bits, 0x0F lacks the highest, 0x1E the lowest and 0x18 the lower three.
    for (quint8 mask : {quint8(0x0F), quint8(0x1E), quint8(0x18)}) {
        RGBData partial = makeColour(1, 2, 3);
        partial.mask = mask;
        f.set(Colour, fromColour(partial));
        EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes) << int(mask);
    }
    f.set(Colour, QStringLiteral("purple"));
    EXPECT_EQ(TemplatesTest::streamedBytes(f.content), bytes);
}
