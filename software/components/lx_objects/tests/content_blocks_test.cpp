/*
 * Exercises content blocks along four paths: through a stream and back, through equality, through
 * the merge of a partial change, and through the test for rendered differences. A block gets its
 * kind first, because the kind decides which fields exist and a later change of kind drops the
 * members already set. Where a merge needs unset fields, the change starts from partialOf, gets
 * its narrower unset values and then only the parts under test, so what the target keeps matters
 * as much as what it takes. The helpers build fresh values on each call, so the tests share no
 * mutable state. Older stream layouts are reached through readAtVersion.
 */
#include "lx_objects/programming/content_values.h"
#include "lx_objects/programming/timeline_el.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

using ModelFixture::roundTrip;

namespace {

// Marks a full-width field as not given in a change. Fields with a narrower range have their own
// marker, such as 2 or 3, which a test writes over this one.
constexpr quint32 UNSET = 0xFFFFFFFF;

// Alpha 255 and temperature 128 are fixed here so that tests vary only the three colours and the
// mask. The mask says which channels a merge takes: 0x01 is red, 0x04 is blue, and 0x1F is all
// five.
RGBData rgb(quint8 r, quint8 g, quint8 b, quint8 mask = 0x1F)
{
    return RGBData{r, g, b, 255, 128, mask};
}

// Gradient points hold packed colours, not RGBData, hence packed(). Both ends differ in position
// and colour, so the result is unequal to an empty gradient and to the single point used in the
// merge test.
ColourGradient twoPoints()
{
    ColourGradient g;
    g.setPoint(0, rgb(255, 0, 0).packed());
    g.setPoint(40000, rgb(0, 0, 255).packed());
    return g;
}

// The fixed values 5, 6 and 1 differ from the unset markers in partialOf, so a merge that wrongly
// copied a marker would show up in the comparison.
ContourParameters contour(quint16 kind, quint16 angle)
{
    ContourParameters c;
    c.contourKind = kind;
    c.angle = angle;
    c.paramB = 5;
    c.paramC = 6;
    c.paramD = 1;
    return c;
}

// A partial of the kind with every numeric field at its widest unset value;
// the fields whose unset value is narrower are set by the caller.
ContentParameters partialOf(qint32 kind)
{
    // The kind must be set before the loop, since fieldCount() is read from the block and setKind
    // would also drop a contour set earlier.
    ContentParameters p;
    p.setKind(kind);
    for (int i = 0; i < p.fieldCount(); ++i)
        p.setField(i, UNSET);
    // Each contour field has a marker of its own width. paramC gets none here and keeps its
    // default; the contour merge below gives it a value explicitly.
    ContourParameters none;
    none.contourKind = ContourParameters::KIND_NOT_GIVEN;
    none.angle = 0xFFFF;
    none.paramB = 0x7FFF;
    none.paramD = 3;
    p.setContour(none);
    return p;
}

} // namespace

TEST(ContentBlocks, MembersRoundTripAndTakePartInEquality)
{
    // Every kind whose block holds a list (L), a gradient (g) or a contour (k) keeps them through a stream.
    const std::vector<std::pair<qint32, std::string>> kinds = {
        {1, "g"},   {2, "L"},   {6, "L"},   {9, "g"},   {201, "k"}, {202, "gk"}, {204, "k"}, {207, "g"},
        {209, "Lk"}, {214, "g"}, {215, "g"}, {216, "g"}, {217, "g"}, {218, "k"},  {219, "L"}};
    for (const auto &entry : kinds) {
        const qint32 kind = entry.first;
        // Looks up one letter in the entry's string, so "gk" for kind 202 answers yes to both g
        // and k, and no to L.
        const auto holds = [&entry](char member) { return entry.second.find(member) != std::string::npos; };
        TimelineEl content;
        content.setKind(kind);
        if (holds('L'))
            content.parameters.setColourList({rgb(1, 2, 3), rgb(4, 5, 6, 0x07)});
        if (holds('g'))
            content.parameters.setGradient(twoPoints());
        if (holds('k'))
            content.parameters.setContour(contour(0, 30));
        // Fields that start at 0 are raised to 1, so that the stream has to carry a non-zero value
        // for them. Fields with another default keep it.
        for (int i = 0; i < content.parameters.fieldCount(); ++i)
            if (content.parameters.field(i) == 0)
                content.parameters.setField(i, 1);
        const TimelineEl read = roundTrip(content);
        EXPECT_EQ(read, content) << kind;

        // Changes each member the kind holds: the list loses an entry, the gradient becomes empty,
        // the angle goes from 30 to 31. The changed block must also survive the stream, which
        // covers the empty gradient.
        TimelineEl other = content;
        if (holds('L'))
            other.parameters.setColourList({rgb(1, 2, 3)});
        if (holds('g'))
            other.parameters.setGradient(ColourGradient());
        if (holds('k'))
            other.parameters.setContour(contour(0, 31));
        EXPECT_NE(other, content) << kind;
        EXPECT_EQ(roundTrip(other), other) << kind;
    }

    // A contour of a kind above 8 is never equal, not even to itself.
    ContourParameters odd = contour(9, 0);
    // Comparing the object with itself matters: a comparison that returned early for the same
    // address would break this rule.
    EXPECT_NE(odd, odd);
    ContourParameters wide = contour(7, 0);
    // setValue comes after contour(), so it has the last word on the fields it covers. Changing
    // paramC to 99 afterwards leaves the compared value as it was.
    wide.setValue(0x12345678);
    ContourParameters same = wide;
    same.paramC = 99;
    EXPECT_EQ(wide, same) << "kind 7 compares its 32-bit value only";
}

TEST(ContentBlocks, CreationDefaults)
{
    ContentParameters timed;
    timed.setKind(216);
    EXPECT_EQ(timed.colour(1), (RGBData{0, 0, 0, 255, 128, 0x1F}));
    std::vector<quint32> fields;
    // The loop starts at 2 because field 1 is the colour checked above. The second number listed
    // is therefore field 3, whose default of 1 the merge test for kind 216 relies on.
    for (int i = 2; i < timed.fieldCount(); ++i)
        fields.push_back(timed.field(i));
    EXPECT_EQ(fields, (std::vector<quint32>{0, 1, 20, 20, 20, 40, 0}));

    ContentParameters halo;
    halo.setKind(204);
    EXPECT_EQ(halo.colour(0), RGBData::blockDefault());
    EXPECT_EQ(halo.colour(1), RGBData::blockDefault());
    EXPECT_EQ(halo.contour().scratch, 0);

    // A change of kind drops the old members.
    ContentParameters list;
    // Both a list and a gradient are set, so the change from 6 to 9 has one of each to drop. The
    // gradient goes too, although kind 9 holds a gradient itself.
    list.setKind(6);
    list.setColourList({rgb(1, 1, 1)});
    list.setGradient(twoPoints());
    list.setKind(9);
    EXPECT_TRUE(list.colourList().isEmpty());
    EXPECT_TRUE(list.gradient().isEmpty());
}

TEST(ContentBlocks, MergeOfListsGradientsContoursAndSpecialFields)
{
    // Kind 6: existing entries merge through their masks, added entries come whole,
    // and the list takes the change's length.
    ContentParameters sequence;
    sequence.setKind(6);
    sequence.setColourList({rgb(10, 20, 30), rgb(40, 50, 60)});
    ContentParameters change = partialOf(6);
    // Fields 7 and 8 have the narrower markers 2 and 3. Without these lines they would still hold
    // 0xFFFFFFFF from partialOf, which is not their unset value.
    change.setField(7, 2);
    change.setField(8, 3);
    // Entry 0 has mask 0x01, so only red is taken and (10, 20, 30) becomes (99, 20, 30). Entry 1
    // has mask 0 and leaves (40, 50, 60) alone. Entry 2 has no counterpart in the target and is
    // appended as it is.
    change.setColourList({RGBData{99, 0, 0, 0, 0, 0x01}, rgb(1, 2, 3, 0x00), rgb(7, 8, 9)});
    sequence.mergeFrom(change);
    EXPECT_EQ(sequence.colourList(),
              (QVector<RGBData>{rgb(99, 20, 30), rgb(40, 50, 60), rgb(7, 8, 9)}));
    change.setColourList({rgb(5, 5, 5)});
    sequence.mergeFrom(change);
    EXPECT_EQ(sequence.colourList(), (QVector<RGBData>{rgb(5, 5, 5)})) << "a shorter change cuts the list";
    change.setColourList({});
    sequence.mergeFrom(change);
    EXPECT_EQ(sequence.colourList().size(), 1) << "an empty change list changes nothing";

    // Gradients: an empty change leaves the gradient, a non-empty one replaces it whole.
    ContentParameters flicker;
    flicker.setKind(9);
    flicker.setGradient(twoPoints());
    // The flag is set beforehand so that its clearing can be seen. The change holds the unset
    // marker in field 8, yet the merge still resets it.
    flicker.setField(8, 1);
    ContentParameters flickerChange = partialOf(9);
    flickerChange.setField(3, 2);
    flicker.mergeFrom(flickerChange);
    EXPECT_EQ(flicker.gradient(), twoPoints());
    EXPECT_EQ(flicker.field(8), 0u) << "a merge always clears the regeneration flag";
    ColourGradient single;
    single.setPoint(5, rgb(1, 1, 1).packed());
    flickerChange.setGradient(single);
    flicker.mergeFrom(flickerChange);
    EXPECT_EQ(flicker.gradient(), single);

    // Contours: the kind is kept when not given, and only the given fields change.
    ContentParameters halo;
    halo.setKind(218);
    halo.setContour(contour(2, 30));
    ContentParameters haloChange = partialOf(218);
    haloChange.setField(6, 3);
    haloChange.setField(7, 7);
    haloChange.setField(8, 2);
    // The contour is read, edited and set back, so the markers from partialOf stay in its other
    // fields. The result is kind 2, angle 30, 5, 44 and 1: only paramC moves, from 6 to 44.
    ContourParameters given = haloChange.contour();
    given.paramC = 44;
    haloChange.setContour(given);
    halo.mergeFrom(haloChange);
    ContourParameters expected = contour(2, 30);
    expected.paramC = 44;
    EXPECT_EQ(halo.contour(), expected);
    EXPECT_EQ(halo.field(7), 0u) << "7 is the unset style";

    // Kind 216 takes a colour whole, and only a fully given one.
    ContentParameters timed;
    timed.setKind(216);
    ContentParameters timedChange = partialOf(216);
    // Mask 0x0F lacks the bit 0x10, so the colour is not fully given and none of its channels is
    // taken. Kind 6 differs: there a partial mask merges channel by channel.
    timedChange.setColour(1, RGBData{9, 9, 9, 9, 9, 0x0F});
    timed.mergeFrom(timedChange);
    EXPECT_EQ(timed.colour(1), (RGBData{0, 0, 0, 255, 128, 0x1F}));
    timedChange.setColour(1, RGBData{9, 8, 7, 6, 5, 0x1F});
    timed.mergeFrom(timedChange);
    EXPECT_EQ(timed.colour(1), (RGBData{9, 8, 7, 6, 5, 0x1F}));
    EXPECT_EQ(timed.field(3), 1u) << "an unset time pair stays";
}

TEST(ContentBlocks, ColourSampleRegeneration)
{
    // Pure red: hue a full turn, saturation and value 1. Seed 1 draws a hue step of
    // 4097 and a temperature step of 0, so entry 1 is (255, 96, 0) at temperature 128.
    QVector<RGBData> colours = {rgb(255, 0, 0)};
    // The arguments are the list, the wanted length and the seed. Entry 0 is the base and stays,
    // while the entries after it are computed, so one colour grows to three here.
    regenerateColourSample(colours, 3, 1);
    ASSERT_EQ(colours.size(), 3);
    EXPECT_EQ(colours[0], rgb(255, 0, 0));
    EXPECT_EQ(colours[1], (RGBData{255, 96, 0, 255, 128, 0x1F}));

    QVector<RGBData> empty;
    regenerateColourSample(empty, 5, 1);
    EXPECT_TRUE(empty.isEmpty()) << "an empty sample stays empty";
    // Both lists start from the same base and length, so the seed is the only thing that could
    // make them differ.
    QVector<RGBData> zeroSeed = {rgb(255, 0, 0)}, oneSeed = zeroSeed;
    regenerateColourSample(zeroSeed, 4, 0);
    regenerateColourSample(oneSeed, 4, 1);
    EXPECT_EQ(zeroSeed, oneSeed) << "seed 0 acts as 1";

    // A change that sets only the seed regenerates every colour after the first.
    ContentParameters sample;
    sample.setKind(2);
    // Field 3 is the number of colours and field 5 the seed. The list holds only the base colour
    // at this point; the merge below is what fills it up to four.
    sample.setField(3, 4);
    sample.setField(5, 1);
    sample.setColourList({rgb(0, 128, 255)});
    ContentParameters seedOnly = partialOf(2);
    // Field 9 has the narrower marker 2. Field 3 stays unset in the change, so the length of 4
    // comes from the target while the seed 9 comes from the change.
    seedOnly.setField(9, 2);
    seedOnly.setField(5, 9);
    sample.mergeFrom(seedOnly);
    QVector<RGBData> expected = {rgb(0, 128, 255)};
    regenerateColourSample(expected, 4, 9);
    EXPECT_EQ(sample.colourList(), expected);
    EXPECT_EQ(sample.colourList().size(), 4);
    // Repeats the calculation with the target's former seed, 1, to prove that the merge took the
    // new seed before it regenerated.
    QVector<RGBData> otherSeed = {rgb(0, 128, 255)};
    regenerateColourSample(otherSeed, 4, 1);
    EXPECT_NE(sample.colourList(), otherSeed);

    // Only the base colour of a change merges into a sample that has colours.
    ContentParameters baseOnly = partialOf(2);
    baseOnly.setField(9, 2);
    // Mask 0x04 takes only blue, so (0, 128, 255) becomes (0, 128, 0). The second entry is
    // ignored, and the later colours are computed again from the new base with the kept length 4
    // and seed 9.
    baseOnly.setColourList({RGBData{0, 0, 0, 0, 0, 0x04}, rgb(1, 1, 1)});
    sample.mergeFrom(baseOnly);
    EXPECT_EQ(sample.colourList()[0], rgb(0, 128, 0));
    QVector<RGBData> fromNewBase = {rgb(0, 128, 0)};
    regenerateColourSample(fromNewBase, 4, 9);
    EXPECT_EQ(sample.colourList(), fromNewBase);
}

TEST(ContentBlocks, NamedValues)
{
    ContentParameters named;
    named.setKind(14);
    named.setNamedValues({{"Gain", 5}, {"Mode", 2}});
    TimelineEl content;
    // The block brings its own kind along, so the element needs no setKind call. Calling setKind
    // with another kind afterwards would drop the named values.
    content.parameters = named;
    EXPECT_EQ(roundTrip(content), content);

    ContentParameters reordered;
    reordered.setKind(14);
    reordered.setNamedValues({{"Mode", 2}, {"Gain", 5}});
    EXPECT_NE(reordered, named) << "entries compare in order";

    // A change sets the value of a known name and appends a new one.
    ContentParameters change;
    change.setKind(14);
    // Gain is absent from the change and keeps 5, Mode goes from 2 to 9 in its old place, and
    // Speed lands at the end. Position matters because entries compare in order.
    change.setNamedValues({{"Mode", 9}, {"Speed", 1}});
    named.mergeFrom(change);
    EXPECT_EQ(named.namedValues(), (ContentParameters::NamedValues{{"Gain", 5}, {"Mode", 9}, {"Speed", 1}}));
    // A change without entries empties the list.
    change.setNamedValues({});
    named.mergeFrom(change);
    EXPECT_TRUE(named.namedValues().empty());
}

TEST(ContentBlocks, CustomPresetOverrides)
{
    CustomPresetMap map;
    CustomPresetValue flag;
    flag.parameterId = 1;
    flag.kind = CustomPresetValue::BoolValue;
    flag.boolValue = true;
    CustomPresetValue ramp;
    ramp.parameterId = 2;
    ramp.kind = CustomPresetValue::GradientValue;
    ramp.gradient = twoPoints();
    CustomPresetValue reals;
    // Only the middle real and the extra byte are set; parameterId stays at its default. The round
    // trip thus covers a bool, a gradient and a triple in one map.
    reals.kind = CustomPresetValue::RealTripleValue;
    reals.reals[1] = 2.5;
    reals.realByte = 3;
    map.values = {{"A", flag}, {"B", ramp}, {"C", reals}};
    TimelineEl content;
    content.setKind(206);
    content.parameters.setField(0, 40);
    content.parameters.setPresetMap(map);
    EXPECT_EQ(roundTrip(content), content);

    // The preset id takes part in equality but not in the change test.
    TimelineEl otherPreset = content;
    otherPreset.parameters.setField(0, 41);
    EXPECT_NE(otherPreset, content);
    // renderedFieldsDiffer is narrower than operator!=: the two blocks are unequal because of ids
    // 40 and 41, but this test reports no difference. A changed map value is reported.
    EXPECT_FALSE(otherPreset.parameters.renderedFieldsDiffer(content.parameters));
    TimelineEl otherMap = content;
    CustomPresetMap changed = map;
    changed.values["A"].boolValue = false;
    otherMap.parameters.setPresetMap(changed);
    EXPECT_TRUE(otherMap.parameters.renderedFieldsDiffer(content.parameters));

    // A value without data is unequal even to itself.
    CustomPresetMap empty;
    empty.values["X"] = CustomPresetValue();
    EXPECT_NE(empty, empty);

    // The merge keeps exactly the change's keys; an unset value keeps the old one.
    ContentParameters change = partialOf(206);
    CustomPresetMap onlyA;
    CustomPresetValue unsetA = flag;
    // The value false is present, but isSet is left as it was in flag, so the merge keeps the old
    // true. B and C vanish because the change lacks their keys.
    unsetA.boolValue = false;
    onlyA.values["A"] = unsetA;
    change.setPresetMap(onlyA);
    ContentParameters target = content.parameters;
    target.mergeFrom(change);
    ASSERT_EQ(target.presetMap().values.size(), 1u);
    EXPECT_TRUE(target.presetMap().values.at("A").boolValue);
    // With isSet true the same false is now taken. The preset id stays 40 throughout, since field
    // 0 of the change holds the unset marker.
    onlyA.values["A"].isSet = true;
    change.setPresetMap(onlyA);
    target.mergeFrom(change);
    EXPECT_FALSE(target.presetMap().values.at("A").boolValue);
    EXPECT_EQ(target.field(0), 40u);
}

TEST(ContentBlocks, DynamicTextContent)
{
    TimelineEl content;
    content.setKind(208);
    EXPECT_EQ(content.parameters.field(6), 0xFFFFFFFFu) << "no font";
    EXPECT_EQ(content.parameters.field(15), 4u);
    DynamicText hello;
    hello.text = "Hello";
    hello.parts = {{1, "x"}, {2, "y"}};
    content.parameters.setDynamicText(hello);
    content.parameters.setField(6, 12);
    EXPECT_EQ(roundTrip(content), content);

    struct Case
    {
        DynamicText change;
        QString expected;
    };
    DynamicText unset;
    unset.text = "Other";
    unset.parts = {{0, ""}};
    DynamicText other;
    other.text = "Other";
    // An empty change keeps the old text, and so does one whose text comes with the lone part in
    // unset, even though it says "Other". Without that part the text is taken.
    const Case cases[] = {{DynamicText(), "Hello"}, {unset, "Hello"}, {other, "Other"}};
    for (const Case &c : cases) {
        ContentParameters target = content.parameters;
        ContentParameters change = partialOf(208);
        // The font needs a marker of its own, because 0xFFFFFFFF already means "no font" in this
        // field. The value left by partialOf would not read as unset here.
        change.setField(6, 0xFFFFFFF8);
        change.setField(7, 5);
        change.setField(9, 3);
        change.setField(14, 3);
        change.setField(8, 2);
        change.setField(10, 2);
        change.setField(11, 2);
        change.setField(12, 2);
        change.setField(13, 0x7FFFFFFF);
        change.setDynamicText(c.change);
        target.mergeFrom(change);
        EXPECT_EQ(target.dynamicText().text, c.expected);
        EXPECT_EQ(target.field(6), 12u) << "the unset font stays";
        EXPECT_EQ(target.field(15), 4u);
    }
}

TEST(ContentBlocks, RenderedFieldsOfTheNewKinds)
{
    for (qint32 kind : {207, 215, 216, 217, 219}) {
        ContentParameters a, b;
        a.setKind(kind);
        b.setKind(kind);
        EXPECT_FALSE(a.renderedFieldsDiffer(b)) << kind;
        // Both members are set for each kind, whichever it holds: 207 has only a gradient and 219
        // only a list in the table of the first test. One loop can then cover all five.
        b.setGradient(twoPoints());
        b.setColourList({rgb(1, 1, 1)});
        EXPECT_TRUE(a.renderedFieldsDiffer(b)) << kind;
    }
    for (qint32 kind : {201, 202, 204, 209, 214, 218}) {
        ContentParameters a, b;
        a.setKind(kind);
        b.setKind(kind);
        // Some of these kinds do hold what is changed, such as the gradient of 214 or both members
        // of 202. Equality sees such a change, but renderedFieldsDiffer must not.
        b.setGradient(twoPoints());
        b.setContour(contour(1, 1));
        EXPECT_FALSE(a.renderedFieldsDiffer(b)) << kind;
    }
}

TEST(ContentBlocks, OldContourOfKindFourClampsItsThirdParameter)
{
    struct Case
    {
        quint16 version;
        quint32 paramC;
    };
    // The same contour with paramC 12 is read at two stream versions: at 83 it comes back as 8, at
    // 84 unchanged as 12.
    for (const Case &c : {Case{83, 8}, Case{84, 12}}) {
        ContourParameters four = contour(4, 0);
        four.paramC = 12;
        EXPECT_EQ(ModelFixture::readAtVersion(four, c.version).paramC, c.paramC) << c.version;
    }
}

namespace {

ParticleSystem particlesWithSprite(quint8 firstPixel)
{
    ParticleSystem p;
    p.sprite = Image(2, 2, 24);
    // Bytes count up from firstPixel, so byte 3 is 4 when firstPixel is 1. The cast wraps past
    // 255, which the small start values used here stay clear of.
    for (int i = 0; i < p.sprite.byteCount(0); ++i)
        p.sprite.bits(0)[i] = quint8(firstPixel + i);
    p.countB = 77;
    p.floatsB[7] = 2.5f;
    p.colourC = rgb(9, 8, 7);
    p.enabled = true;
    return p;
}

} // namespace

TEST(ContentBlocks, ParticleSystemContent)
{
    TimelineEl content;
    content.setKind(210);
    // Creation defaults are checked through this reference before setParticleSystem is called on
    // the same block; the checks must stay ahead of that call.
    const ParticleSystem &fresh = content.parameters.particleSystem();
    EXPECT_EQ(fresh.countA, 2000u);
    EXPECT_EQ(fresh.countC, 20u);
    EXPECT_EQ(fresh.colourA, (RGBData{0, 0, 0, 0, 128, 0x1F}));
    EXPECT_EQ(fresh.colourB, RGBData());
    EXPECT_TRUE(fresh.sprite.isNull());
    EXPECT_EQ(roundTrip(content), content);

    content.parameters.setParticleSystem(particlesWithSprite(1));
    const TimelineEl read = roundTrip(content);
    EXPECT_EQ(read, content);
    EXPECT_EQ(read.parameters.particleSystem().sprite.bits(0)[3], 4);

    // Copies share the sprite; equal pixels in another sprite still compare equal.
    const ContentParameters copy = content.parameters;
    EXPECT_TRUE(copy.particleSystem().sprite.sharesWith(content.parameters.particleSystem().sprite));
    ContentParameters otherPixels;
    otherPixels.setKind(210);
    otherPixels.setParticleSystem(particlesWithSprite(1));
    EXPECT_EQ(otherPixels, content.parameters);
    otherPixels.setParticleSystem(particlesWithSprite(2));
    EXPECT_NE(otherPixels, content.parameters);
    EXPECT_TRUE(otherPixels.renderedFieldsDiffer(content.parameters));
    EXPECT_FALSE(copy.renderedFieldsDiffer(content.parameters));

    struct Case
    {
        ParticleSystem change;
        quint8 expectedFirstPixel;
    };
    // A null sprite in the change keeps the old pixels, equal pixels leave the result at 1, and a
    // different sprite replaces the old one. The target is copied anew from content in each round,
    // so every case starts from 1.
    const Case cases[] = {{ParticleSystem(), 1}, {particlesWithSprite(1), 1}, {particlesWithSprite(5), 5}};
    for (const Case &c : cases) {
        ContentParameters target = content.parameters;
        ContentParameters change = partialOf(210);
        change.setParticleSystem(c.change);
        target.mergeFrom(change);
        EXPECT_EQ(target.particleSystem().sprite.bits(0)[0], c.expectedFirstPixel);
    }
}

TEST(ContentBlocks, OldParticleSystemStreams)
{
    ParticleSystem p = particlesWithSprite(3);
    p.colourA.mask = 1;
    p.colourB.mask = 0x18;
    struct Case
    {
        quint16 version;
        bool enabled;
        quint8 maskA, maskB;
    };
    // At 89 neither the enabled flag nor the masks come back as set; at 90 the flag does. At both,
    // the masks read as 31 and 0 instead of 1 and 0x18, and at 103 they survive. The pixels are
    // right at each version.
    const Case cases[] = {{89, false, 31, 0}, {90, true, 31, 0}, {103, true, 1, 0x18}};
    for (const Case &c : cases) {
        const ParticleSystem read = ModelFixture::readAtVersion(p, c.version);
        EXPECT_EQ(read.enabled, c.enabled) << c.version;
        EXPECT_EQ(read.colourA.mask, c.maskA) << c.version;
        EXPECT_EQ(read.colourB.mask, c.maskB) << c.version;
        EXPECT_EQ(read.sprite.bits(0)[0], 3) << c.version;
    }
}
