// How fast each style of the flickers runs on the wall's fixtures: a flicker
// turns its voices over a cycle of half its style's flicker time, so every
// pixel shows at a time of the timeline what it showed one cycle earlier,
// and not what it showed half a cycle earlier; and at each time the colour
// its voices give it there. Looked at with the cursor held while the style
// is picked on the page, undone and redone.

#include "flicker_looks.h"

namespace editing_while_simulated {

namespace {

using namespace flicker_looks;

// A style's cycle in milliseconds of the timeline, from its flicker time:
// half of it, counted in hundredths.
constexpr qint64 cycleMs(qint64 flickerTime)
{
    return (flickerTime >> 1) * 10;
}

} // namespace

class FlickerRatesOnFixtures : public PatternPresetsOnArrays
{
protected:
    void SetUp() override
    {
        PatternPresetsOnArrays::SetUp();
        // Past the longest style's cycle from the latest look.
        sceneLengthMs = qint32(cycleMs(1200000) + 60000);
        const auto table = Archive::getObject<FxTable>(17, db);
        ASSERT_TRUE(table) << "the flicker's waveform";
        voice = table->table();
        places = orderPlaces();
    }

    // Every pixel at its full dimmer in the colour the flicker gives it.
    LitLook flickering(const Flicker &flicker) const
    {
        const std::vector<quint32> draws = flicker.draws(pixels.size());
        return [flicker, draws, places = places, voice = voice](int x, int y, int, int, qint64 c) {
            return Lit{flicker.at(voice, draws[size_t(places[size_t(x + 4 * y)])], c), 1.0};
        };
    }

    std::vector<Seen> seenAtCursor(const std::string &step, qint64 ms, const LitLook &look)
    {
        std::vector<Seen> all;
        atCursor(step, ms, [&] {
            expectLit(step + " at " + std::to_string(ms) + " ms", look, ms / 10);
            for (size_t p = 0; p < pixels.size(); ++p)
                all.push_back(seen(p));
        });
        return all;
    }
    // What differs between two looks at the wall, pixel by pixel, beyond
    // the given step of a colour byte; empty when none does.
    static std::string differences(const std::vector<Seen> &a, const std::vector<Seen> &b, int by)
    {
        std::string off;
        for (size_t p = 0; p < a.size() && p < b.size(); ++p) {
            const std::string at = "pixel " + std::to_string(p);
            if (std::abs(a[p].played - b[p].played) > 0.02 || std::abs(a[p].sent - b[p].sent) > 0.02)
                off += at + " dimmer ";
            if (!near(a[p].playedHue, b[p].playedHue, by))
                off += at + " plays " + text(a[p].playedHue) + " then " + text(b[p].playedHue) + " ";
            if (!near(a[p].sentHue, b[p].sentHue, by))
                off += at + " sends " + text(a[p].sentHue) + " then " + text(b[p].sentHue) + " ";
            if (!near(a[p].drawn, b[p].drawn, by + 2))
                off += at + " drawn " + text(a[p].drawn) + " then " + text(b[p].drawn) + " ";
        }
        return off;
    }

    // At a few times of the timeline: the wall again as it was one cycle
    // later, and somewhere else half a cycle later.
    void expectCycle(const std::string &step, const Flicker &flicker)
    {
        const qint64 cycle = cycleMs(flicker.style.flickerTime);
        const LitLook look = flickering(flicker);
        SCOPED_TRACE(step + ", a cycle of " + std::to_string(cycle) + " ms");
        bool halfDiffers = false;
        std::string sameAtHalf;
        for (qint64 ms : {1230, 7710, 25010}) {
            const std::vector<Seen> first = seenAtCursor(step, ms, look);
            const std::vector<Seen> again = seenAtCursor(step, ms + cycle, look);
            EXPECT_EQ(differences(first, again, 2), "") << "one cycle on from " << ms << " ms";
            const std::vector<Seen> half = seenAtCursor(step, ms + cycle / 2, look);
            halfDiffers = halfDiffers || !differences(first, half, 8).empty();
            sameAtHalf += std::to_string(ms) + " ms: " + text(first[0].playedHue) + " ";
        }
        EXPECT_TRUE(halfDiffers) << "the wall repeats after half a cycle: " << sameAtHalf;
    }

    CurveTable voice;
    std::vector<qint64> places;
};

// Each template's three styles, picked on the page one after the other
// while the cursor is held: each style's cycle from its flicker time, and
// each pixel the colour its voices give it.
TEST_F(FlickerRatesOnFixtures, EachStyleTurnsAtItsRate)
{
    const std::vector<Rgb> flames = flickerSteps(FlickerRamp), brimstone = flickerSteps(BrimstoneRamp),
                           nebula = flickerSteps(nebulaRamp({170, 0, 255}));
    const FlickerStyle flickerFlames{30000, {128, 106, 51}}, flickerLava{100000, {55, 119, 77}},
        flickerBrimstone{300000, {128, 106, 51}};
    const FlickerStyle brimstoneBrimstone{600000, {128, 106, 51}}, brimstoneLava{240000, {55, 119, 77}},
        brimstoneFlames{45000, {112, 89, 65}};
    const FlickerStyle nebulaNebula{360000, {130, 50, 190}}, nebulaCosmos{240000, {130, 0, 89}},
        nebulaSolarSystem{1200000, {100, 134, 198}};
    const struct
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        std::vector<Flicker> states;
    } cases[] = {
        {"flicker",
         FlickerPreset,
         {{"lava", pick(PresetTemplates::Style, "Lava")},
          {"brimstone", afterAPause(pick(PresetTemplates::Style, "Brimstone"))}},
         {{flames, 42911, true, flickerFlames}, {flames, 42911, true, flickerLava}, {flames, 42911, true, flickerBrimstone}}},
        {"brimstone",
         BrimstonePreset,
         {{"lava", pick(PresetTemplates::Style, "Lava")},
          {"flames", afterAPause(pick(PresetTemplates::Style, "Flames"))}},
         {{brimstone, 23527, false, brimstoneBrimstone},
          {brimstone, 23527, false, brimstoneLava},
          {brimstone, 23527, false, brimstoneFlames}}},
        {"nebula",
         NebulaPreset,
         {{"nebula", pick(PresetTemplates::Style, "Nebula")},
          {"cosmos", afterAPause(pick(PresetTemplates::Style, "Cosmos"))}},
         {{nebula, 61851, false, nebulaSolarSystem}, {nebula, 61851, false, nebulaNebula}, {nebula, 61851, false, nebulaCosmos}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editedOnThePage(
            c.preset, c.edits, [&](const std::string &step, size_t state) { expectCycle(step, c.states[state]); },
            QStringLiteral("flicker_rate_") + QString::fromLatin1(c.what));
    }
}

} // namespace editing_while_simulated
