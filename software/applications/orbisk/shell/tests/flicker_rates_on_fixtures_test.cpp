// How fast each style of the flickers runs on the wall's fixtures: a flicker
// turns its voices over a cycle of half its style's flicker time, so every
// pixel shows at a time of the timeline what it showed one cycle earlier,
// and not what it showed half a cycle earlier. Looked at with the cursor
// held while the style is picked on the page, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid FlickerPreset("{FF80A0AE-95CF-4920-BA40-D9EA7A645948}");
const QUuid BrimstonePreset("{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}");
const QUuid NebulaPreset("{6D5F2211-C02F-4D17-AE87-92627046F10E}");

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
    }

    std::vector<Seen> seenAtCursor(const std::string &step, qint64 ms)
    {
        std::vector<Seen> all;
        atCursor(step, ms, [&] {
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
    void expectCycle(const std::string &step, qint64 cycle)
    {
        SCOPED_TRACE(step + ", a cycle of " + std::to_string(cycle) + " ms");
        bool halfDiffers = false;
        std::string sameAtHalf;
        for (qint64 ms : {1230, 7710, 25010}) {
            const std::vector<Seen> first = seenAtCursor(step, ms);
            const std::vector<Seen> again = seenAtCursor(step, ms + cycle);
            EXPECT_EQ(differences(first, again, 2), "") << "one cycle on from " << ms << " ms";
            const std::vector<Seen> half = seenAtCursor(step, ms + cycle / 2);
            halfDiffers = halfDiffers || !differences(first, half, 8).empty();
            sameAtHalf += std::to_string(ms) + " ms: " + text(first[0].playedHue) + " ";
        }
        EXPECT_TRUE(halfDiffers) << "the wall repeats after half a cycle: " << sameAtHalf;
    }
};

// Each template's three styles, picked on the page one after the other
// while the cursor is held: each style's cycle from its flicker time.
TEST_F(FlickerRatesOnFixtures, EachStyleTurnsAtItsRate)
{
    using namespace PresetTemplates;
    const struct
    {
        const char *what;
        QUuid preset;
        std::vector<PageEdit> edits;
        std::vector<qint64> cycles;
    } cases[] = {
        {"flicker",
         FlickerPreset,
         {{"lava", pick(Style, "Lava")}, {"brimstone", afterAPause(pick(Style, "Brimstone"))}},
         {cycleMs(30000), cycleMs(100000), cycleMs(300000)}},
        {"brimstone",
         BrimstonePreset,
         {{"lava", pick(Style, "Lava")}, {"flames", afterAPause(pick(Style, "Flames"))}},
         {cycleMs(600000), cycleMs(240000), cycleMs(45000)}},
        {"nebula",
         NebulaPreset,
         {{"nebula", pick(Style, "Nebula")}, {"cosmos", afterAPause(pick(Style, "Cosmos"))}},
         {cycleMs(1200000), cycleMs(360000), cycleMs(240000)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editedOnThePage(
            c.preset, c.edits, [&](const std::string &step, size_t state) { expectCycle(step, c.cycles[state]); },
            QStringLiteral("flicker_rate_") + QString::fromLatin1(c.what));
    }
}

} // namespace editing_while_simulated
