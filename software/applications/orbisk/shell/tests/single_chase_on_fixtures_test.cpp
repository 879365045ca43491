// One burst of colour running along the wall's fixtures in their order:
// each pixel's colour and brightness at a time of the timeline is worked
// out here from the burst's width, the loop, the direction and the two
// colours, and compared with the engine, the wire and the plan, also as
// the preset is edited on the page, undone and redone.

#include "pattern_presets_fixture.h"

namespace editing_while_simulated {

namespace {

const QUuid SingleChasePreset("{FCA139B7-307B-45C6-874B-B4C56E3F0F5F}");

// The burst's colour rising out of the colour between bursts and back
// along a hump, reaching each fixture in turn; the track is a hundred
// units and the burst's width long, so that the burst rests a while
// after the last fixture.
struct Burst
{
    Rgb first = White, second = Blue;
    int loopMs = 10000, width = 100;
    bool reverse = false;

    Lit at(const CurveTable &hump, qint64 place, qint64 count, qint64 c) const
    {
        const qint64 P = loopMs / 10;
        const qint64 T = std::max<qint64>(1, qint64(double(width * P) / double(100 + width)));
        const qint64 p = reverse ? count - place - 1 : place;
        const qint64 o = qint64(double(P * p) / (double(100 + width) * double(count) / 100));
        const Stored kept = stored(P, P - (o + P) % P, T);
        const qint64 w = (kept.width << 16) / kept.period;
        const qint64 f = cyclePhase(c, kept.period, kept.phase);
        const qint64 s = sample(hump, w >= 0x10000 ? f : f < w ? (f << 16) / w : 0x10000);
        const Lit a = litOf(first), b = litOf(second);
        // Between bursts of a dark second colour only the brightness moves.
        const Rgb from = b.level > 0 ? b.hue : a.hue;
        return {mix(a.hue, from, s), b.level + (a.level - b.level) * double(s) / 65536};
    }
};

} // namespace

class SingleChaseOnFixtures : public RowPresetsOnFixtures
{
protected:
    void SetUp() override
    {
        RowPresetsOnFixtures::SetUp();
        hump = halfSine();
    }

    LitLook look(const Burst &burst) const
    {
        return along(
            [burst, shape = hump](qint64 place, qint64 n, qint64 c) { return burst.at(shape, place, n, c); });
    }

    CurveTable hump;
};

// Played from the start and held at a few moments: the defaults and the
// settings a person changes first.
TEST_F(SingleChaseOnFixtures, BurstRunsAlongTheFixtures)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey loopTime{PresetTemplates::LoopTime, 0}, density{PresetTemplates::Density, 0},
        direction{PresetTemplates::Direction, 0};
    Burst narrow, back, quick, slow;
    narrow.width = 30;
    back.reverse = true;
    quick.loopMs = 3000;
    // Long enough that the element keeps its times in tens.
    slow.loopMs = 120000;
    slow.width = 30;
    const struct
    {
        const char *what;
        Values values;
        Burst burst;
    } cases[] = {
        {"single chase", {}, Burst()},
        {"single chase narrow", {{density, 0.3}}, narrow},
        {"single chase backwards", {{direction, 1}}, back},
        {"single chase quickly", {{loopTime, 3000}}, quick},
        {"single chase slowly", {{loopTime, 120000}, {density, 0.3}}, slow},
    };
    for (const auto &c : cases)
        playedAndHeld(c.what, SingleChasePreset, c.values, look(c.burst));
}

// Edited on the page while the cursor is held on the timeline: each edit
// plays at once, undo brings each earlier state back, redo the last.
TEST_F(SingleChaseOnFixtures, EditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    const Burst made;
    Burst quick = made;
    quick.loopMs = 4000;
    Burst narrow = quick;
    narrow.width = 40;
    Burst red = narrow;
    red.first = Red;
    Burst overDark = red;
    overDark.second = Unlit;
    Burst back = overDark;
    back.reverse = true;
    const std::vector<Burst> states{made, quick, narrow, red, overDark, back};
    editedOnThePage(
        SingleChasePreset,
        {{"loop 4 s", typeTime(LoopTime, "4s")},
         {"density 0.4", typeNumber(Density, "0.4")},
         {"burst red", paint(1, Red)},
         {"over black", paint(0, Unlit)},
         {"backwards", pick(Direction, "Backwards")}},
        [&](const std::string &step, size_t state) {
            for (qint64 ms : {0, 730, 1450, 6120})
                expectLitAtCursor(step, ms, look(states[state]));
        },
        QStringLiteral("single_chase"));
}

} // namespace editing_while_simulated
