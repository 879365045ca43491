/*
 * Runs one table of nineteen built-in templates through the same four tests, so a new template
 * gets its coverage by gaining a row. Each test creates the template against an empty library and
 * applies it to a ContentParameters block before reading or changing that block. The first two
 * tests check identity and stable bytes. The last two call randomise and check that it touches
 * only the listed properties and that its draws cover their full set of steps. The helpers turn a
 * template's own descriptor list into keys, range checks and expected step counts, so the tests
 * follow the descriptors instead of repeating them.
 */
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_two_colour.h"

#include "templates_common_support.h"

#include <QBuffer>
#include <QDir>
#include <QPixmap>

#include <functional>
#include <map>
#include <set>

using namespace PresetTemplates;

namespace {

using TemplatesBKind = TemplatesTest::TemplateKind;

// Each row pairs a template type with its display name, UUID, engine type and tags. The table is
// built on the first call and returned by reference, so the tests share one copy. The tags are
// compared as a whole list, which makes their order in a row matter.
const std::vector<TemplatesBKind> &templatesBKinds()
{
    static const std::vector<TemplatesBKind> kinds{
        TemplatesTest::templateKind<ColourStormPresetTemplate>(
            "Colour Storm", "{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}", 207, {"Abstract"}),
        TemplatesTest::templateKind<MagmaFlowPresetTemplate>(
            "Magma Flow", "{DF214CC0-B3C1-427C-9D63-4FC53901F346}", 207, {"Fire", "Nature", "Organic"}),
        TemplatesTest::templateKind<NeoPresetTemplate>("Neo", "{1CCC954E-986B-4BA5-BB16-DC42FB63EBAC}", 207,
                                                       {"Abstract", "Vertical"}),
        TemplatesTest::templateKind<PlasmaWebPresetTemplate>(
            "Plasma Web", "{D151AE10-BF09-4E8B-B0D7-88AA9DD5D6A6}", 207, {"Abstract", "Organic"}),
        TemplatesTest::templateKind<CurtainsInTheBreezePresetTemplate>(
            "Curtains In The Breeze", "{53E082E4-4066-4627-99BF-2F436BBB14B9}", 219, {"Vertical"}),
        TemplatesTest::templateKind<FluctuationPresetTemplate>(
            "Fluctuation", "{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}", 219, {"Uniform"}),
        TemplatesTest::templateKind<HaloPresetTemplate>("Halo", "{7CA088C7-CAC6-452B-A45F-022357373392}", 204,
                                                        {"Abstract", "Basic", "Halo", "Tunable White"}),
        TemplatesTest::templateKind<RadarPresetTemplate>(
            "Radar", "{803A0192-B801-4DFF-A794-46DD855F7498}", 204,
            {"Abstract", "Geometric", "Rotating", "Tunable White"}),
        TemplatesTest::templateKind<RadioactiveDecayPresetTemplate>(
            "Radioactive Decay", "{151BC41E-B889-4048-A93B-57C54B3487A6}", 204,
            {"Abstract", "Noisy", "Organic", "Tunable White"}),
        TemplatesTest::templateKind<WipePresetTemplate>(
            "Wipe", "{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}", 204,
            {"Abstract", "Basic", "Linear", "Rotatable", "Tunable White", "Wipe"}),
        TemplatesTest::templateKind<YinYangPresetTemplate>(
            "Yin Yang", "{70D2C628-9921-4369-8790-CDCC3AF6D8C1}", 204,
            {"Abstract", "Geometric", "Rotating", "Tunable White"}),
        TemplatesTest::templateKind<SingleHaloPresetTemplate>("Single Halo",
                                                              "{7A4E6C12-FE00-4853-9626-0E77EDE72F26}", 218,
                                                              {"Abstract", "Basic", "Halo", "Tunable White"}),
        TemplatesTest::templateKind<SingleWipePresetTemplate>(
            "Single Wipe", "{84AA7D3B-4D20-4B7F-8754-56684EC96801}", 218,
            {"Basic", "Linear", "Rotatable", "Tunable White", "Wipe"}),
        TemplatesTest::templateKind<RainbowPresetTemplate>(
            "Rainbow", "{CD5E471E-C1CA-433C-9210-35E7A716057C}", 3, {"Basic", "Uniform"}),
        TemplatesTest::templateKind<RainbowChasePresetTemplate>(
            "Rainbow Chase", "{CE4A927F-172A-41AF-90A6-7FFA9E69B422}", 3, {"Basic"}),
        TemplatesTest::templateKind<RainbowHaloPresetTemplate>(
            "Rainbow Halo", "{2A556493-0F2C-4BD7-85B2-C989339615C3}", 201, {"Basic", "Halo"}),
        TemplatesTest::templateKind<RainbowWipePresetTemplate>(
            "Rainbow Wipe", "{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}", 201, {"Basic", "Rotatable", "Wipe"}),
        TemplatesTest::templateKind<GradientPresetTemplate>(
            "Gradient", "{C4C9B8DC-1B4F-4726-AED7-257D023AA268}", 202,
            {"Basic", "Rotatable", "Static", "Tunable White"}),
        TemplatesTest::templateKind<VignettePresetTemplate>(
            "Vignette", "{DC43AA24-2833-4FE7-B095-45ECA209A8D9}", 202, {"Static", "Tunable White"}),
    };
    return kinds;
}

// Every key a template's editors use: the colours up to its colour count.
std::vector<PropertyKey> templatesBKeys(const AbstractPresetTemplate &t, const ContentParameters &content)
{
    // The result depends on the block as well as the template, because the number of colour keys
    // comes from the colour count held in the block. Call it before anything changes that count,
    // or the keys describe the new state.
    std::vector<PropertyKey> keys;
    for (const Property &p : t.properties()) {
        const PropertyId id = propertyIdOf(p);
        if (id != Colour) {
            keys.push_back({id, 0});
            continue;
        }
        // Colour Storm starts with six colours and so gives the keys {Colour, 0} to {Colour, 5}.
        // Radioactive Decay has no readable colour count, so the fallback of 1 gives just {Colour,
        // 0}.
        const QVariant count = t.value(content, {ColourCount, 0});
        const int n = count.isValid() ? count.toInt() : 1;
        for (int i = 0; i < n; ++i)
            keys.push_back({Colour, quint16(i)});
    }
    return keys;
}

// A descriptor's value as a number, for the range checks.
bool templatesBInRange(const Property &p, const QVariant &v)
{
    // The check is picked by the descriptor's type, since each type carries its own limits. A
    // descriptor type without a branch of its own passes as soon as the value is valid, so a new
    // numeric type needs a branch here to have its range checked.
    return std::visit(
        [&](const auto &d) -> bool {
            using D = std::decay_t<decltype(d)>;
            // The limits are in milliseconds and both ends count as inside the range.
            if constexpr (std::is_same_v<D, TimeProperty>)
                return v.toLongLong() >= d.minimumMs && v.toLongLong() <= d.maximumMs;
            else if constexpr (std::is_same_v<D, FloatingPointProperty>)
                // Values kept as 16.16 fractions read back a little below their draw.
                return v.toDouble() >= d.minimum - 1.0 / 65536 && v.toDouble() <= d.maximum + 1e-9;
            else if constexpr (std::is_same_v<D, UnsignedIntegerProperty>)
                // A stored angle of 0 reads as 360.
                return v.toLongLong() >= d.minimum && v.toLongLong() <= d.maximum + (d.wrapping ? 1 : 0);
            else if constexpr (std::is_same_v<D, DiscreteProperty>)
                return std::any_of(d.options.begin(), d.options.end(),
                                   [&](const DiscreteOption &o) { return o.value == v.toInt(); });
            else
                return v.isValid();
        },
        p);
}

// How many whole-second loop times a template draws from.
size_t templatesBLoopSteps(const char *className)
{
    // The keys are std::string so that the lookup compares the text of the class name and not its
    // pointer. The counts include both ends: Colour Storm runs from 30 to 120 seconds, which is
    // 120 - 30 + 1 = 91 steps. A template that is not listed gets 120, as with Halo, whose times
    // run from 1 to 120 seconds.
    static const std::map<std::string, size_t> steps{
        {"ColourStormPresetTemplate", 91}, {"FluctuationPresetTemplate", 105},
        {"YinYangPresetTemplate", 17},     {"SingleHaloPresetTemplate", 30},
        {"SingleWipePresetTemplate", 30},  {"RainbowChasePresetTemplate", 60}};
    const auto it = steps.find(className);
    return it == steps.end() ? 120 : it->second;
}

} // namespace

TEST(TemplatesBIdentity, NamesUuidsEngineTypesAndTags)
{
    // A fixed count makes the test fail when a row is dropped by mistake. Change it together with
    // the table.
    ASSERT_EQ(templatesBKinds().size(), 19u);
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesBKind &k : templatesBKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        EXPECT_EQ(t->uuid(), QUuid(QString::fromLatin1(k.uuid)));
        EXPECT_EQ(k.name(), QString::fromLatin1(k.displayName));
        EXPECT_EQ(k.tagList(), k.tags);
        // The lookup goes by class name, and the assertion below ends the test before a missing
        // entry could be dereferenced.
        const BuiltInTemplate *entry = findBuiltInTemplate(k.className);
        ASSERT_NE(entry, nullptr);
        // The addresses are compared, not the contents: the template has to hand out the
        // registry's own list, and an equal copy would fail.
        EXPECT_EQ(&t->properties(), &entry->parameters) << "the model's descriptor list";

        ContentParameters content;
        // No row has engine type 2, so the block starts with a kind that apply must replace.
        // Otherwise a template that left the kind alone could pass.
        content.setKind(2);
        EXPECT_TRUE(t->apply(content));
        EXPECT_EQ(content.kind(), k.engineType);
        EXPECT_EQ(content.templateIndex(), 0xFFFF) << "no index in an empty library";
    }
}

// Applying twice gives the same bytes; the bytes read back are the same;
// a key outside the list reads invalid and changes nothing.
TEST(TemplatesBBlocks, ApplyStreamsAndUnknownKeys)
{
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesBKind &k : templatesBKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        ContentParameters content;
        ASSERT_TRUE(t->apply(content));
        // These bytes are the reference for the rest of the loop body: the second apply, the copy
        // read back and the unknown keys are all measured against them.
        const QByteArray once = TemplatesTest::streamedBytes(content);
        ASSERT_TRUE(t->apply(content));
        EXPECT_EQ(TemplatesTest::streamedBytes(content), once);
        const ContentParameters copy = TemplatesTest::streamedCopy(content);
        EXPECT_EQ(TemplatesTest::streamedBytes(copy), once);
        // Equality is checked next to the bytes because it also covers the comparison operator of
        // the block itself.
        EXPECT_TRUE(copy == content);

        // PropertyIdCount stands for an id past the end of the enumeration, while the other three
        // are real ids outside these templates' lists.
        for (PropertyId id :
             {PropertyId(Width), PropertyId(Height), PropertyId(Scale), PropertyId(PropertyIdCount)}) {
            EXPECT_FALSE(t->value(content, {id, 0}).isValid()) << id;
            t->setValue(content, {id, 0}, 5);
        }
        // One comparison after the loop is enough, since a write through any of the four keys
        // would still show in the bytes.
        EXPECT_EQ(TemplatesTest::streamedBytes(content), once);

        // Every value the editors read after apply lies in its descriptor's range.
        for (const Property &p : t->properties()) {
            // Colours are addressed by index and have no numeric limits to check, so they are left
            // out here.
            if (propertyIdOf(p) == Colour)
                continue;
            EXPECT_TRUE(templatesBInRange(p, t->value(content, {propertyIdOf(p), 0}))) << propertyIdOf(p);
        }
    }
}

// Randomising keeps every field it does not name: setting the named
// properties back gives the bytes of before.
TEST(TemplatesBRandomise, ChangesOnlyTheNamedProperties)
{
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesBKind &k : templatesBKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        // Several runs are made because a single draw can land on the old value and hide a field
        // that is wrongly changed.
        for (int run = 0; run < 8; ++run) {
            ContentParameters content;
            ASSERT_TRUE(t->apply(content));
            const QByteArray before = TemplatesTest::streamedBytes(content);
            std::vector<std::pair<PropertyKey, QVariant>> values;
            // The values are copied out before randomise runs, with the keys taken from the
            // block's original colour count. Reading them later would record the drawn values
            // instead.
            for (const PropertyKey &key : templatesBKeys(*t, content))
                values.emplace_back(key, t->value(content, key));
            t->randomise(content);
            // The count first, so that the colours it brings back can be set.
            for (const auto &[key, value] : values)
                if (key.id == ColourCount)
                    t->setValue(content, key, value);
            for (const auto &[key, value] : values)
                if (key.id != ColourCount)
                    t->setValue(content, key, value);
            // With all listed properties back at their old values, a remaining difference in the
            // bytes comes from a field that randomise changed without the property list naming it.
            EXPECT_EQ(TemplatesTest::streamedBytes(content), before) << "run " << run;
        }
    }
}

// Over many runs every drawn value stays in range and each option or step
// of the discrete draws appears.
TEST(TemplatesBRandomise, DrawsStayInRangeAndCoverTheirSteps)
{
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesBKind &k : templatesBKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        ContentParameters content;
        // The block is applied once and then randomised again and again, so each draw starts from
        // the result of the one before and limits have to hold over the whole chain.
        ASSERT_TRUE(t->apply(content));
        std::map<PropertyId, std::set<qint64>> seen;
        // The number of runs has to be large against the longest list of steps. With 120 loop
        // times, 2000 even draws hit each one about 17 times, which makes a missed step very
        // unlikely.
        for (int run = 0; run < 2000; ++run) {
            t->randomise(content);
            for (const Property &p : t->properties()) {
                const PropertyId id = propertyIdOf(p);
                if (id == Colour)
                    continue;
                const QVariant v = t->value(content, {id, 0});
                ASSERT_TRUE(templatesBInRange(p, v)) << id << " " << v.toString().toStdString();
                // Rounding to thousandths merges readings that differ only by storage error. A
                // draw of 0.35 kept as a 16.16 fraction can read as 0.34999, and both give 350, so
                // they count as one step.
                seen[id].insert(qint64(std::llround(v.toDouble() * 1000)));
            }
        }
        for (const Property &p : t->properties()) {
            const PropertyId id = propertyIdOf(p);
            size_t expected = 19; // the strength, speed and density draws
            // The discrete check comes first, so a descriptor with options is measured by its
            // option count whatever its id. The eight angles are 45 to 360, as a stored 0 reads as
            // 360.
            if (const auto *d = std::get_if<DiscreteProperty>(&p))
                expected = d->options.size();
            else if (id == Angle || id == ColourCount)
                expected = 8; // multiples of 45; 3 to 10
            else if (id == LoopTime)
                expected = templatesBLoopSteps(k.className);
            else if (id == Colour)
                continue;
            // Here only a lower bound is used, because with about a hundred possible widths the
            // test does not insist on seeing them all. The other draws need exact equality, so a
            // missing step and an extra value both fail. An id that was never recorded gives an
            // empty set and fails too.
            if (id == Density && std::string(k.className) != "RadioactiveDecayPresetTemplate")
                EXPECT_GE(seen[id].size(), 90u) << "about a hundred widths";
            else
                EXPECT_EQ(seen[id].size(), expected) << id;
        }
    }
}
