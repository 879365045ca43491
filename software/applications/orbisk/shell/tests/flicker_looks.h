#pragma once

// The flickers' colour ramps and the colours a flicker shows: four voices of
// one waveform, each at its own speed, amplitude and phase, summed into a
// position along twenty colours sampled from the ramp.

#include "frame_array_looks.h"
#include "pattern_presets_fixture.h"

#include <QUuid>

#include <array>
#include <vector>

namespace editing_while_simulated {
namespace flicker_looks {

using frame_looks::Ramp;
using frame_looks::rampColour;

const QUuid FlickerPreset("{FF80A0AE-95CF-4920-BA40-D9EA7A645948}");
const QUuid BrimstonePreset("{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}");
const QUuid NebulaPreset("{6D5F2211-C02F-4D17-AE87-92627046F10E}");

const Ramp FlickerRamp{{0x2666, Red}, {0x8000, {255, 191, 30}}, {0xD999, {255, 234, 0}}};
const Ramp BrimstoneRamp{{0x22D0, Unlit}, {0x65E2, {60, 5, 0}}, {0xA9B9, Red}, {0xEFDE, {255, 125, 0}}};
inline Ramp nebulaRamp(const Rgb &c)
{
    return {{20119, c}, {22085, Unlit}, {36503, {(c[0] + 1) >> 1, (c[1] + 1) >> 1, (c[2] + 1) >> 1}}, {45416, Unlit}};
}

// The twenty colours a flicker steps through, sampled evenly along its
// ramp. Every ramp here reaches full red, green or blue, so the samples
// need no scaling up and the dimmer stands at full.
inline std::vector<Rgb> flickerSteps(const Ramp &ramp)
{
    std::vector<Rgb> steps;
    for (int j = 0; j < 20; ++j)
        steps.push_back(rampColour(ramp, int(double(j) / 19 * 65535)));
    return steps;
}

// A flicker style: its flicker time and the three style values the
// voices take their amplitudes from.
struct FlickerStyle
{
    qint64 flickerTime;
    std::array<int, 3> values;
};

// What a flicker shows: every pixel's random value drawn from the seed in
// the fixtures' order (one for all when in step), its voices turning over
// a cycle of half the flicker time, in hundredths.
struct Flicker
{
    std::vector<Rgb> steps;
    quint16 seed;
    bool inStep;
    FlickerStyle style;

    std::vector<quint32> draws(size_t count) const
    {
        MinStd random(seed);
        std::vector<quint32> out;
        quint32 r = quint32(random.intIn(0, 65536)) & 0xFFFF;
        for (size_t i = 0; i < count; ++i) {
            out.push_back(r);
            if (!inStep)
                r = quint32(random.intIn(0, 65536)) & 0xFFFF;
        }
        return out;
    }

    Rgb at(const CurveTable &voice, quint32 r, qint64 c) const
    {
        const qint64 f = cyclePhase(c, style.flickerTime >> 1, 0);
        const std::array<qint64, 4> amplitudes{style.flickerTime & 0xFF, style.values[0] & 0xFF,
                                               style.values[1] & 0xFF, style.values[2] & 0xFF};
        // The random value's bits, as the element packs them, give each
        // voice its phase.
        const qint64 n = r & 0xF, third = (r >> 8) & 0xFF;
        const std::array<qint64, 4> phases{r & 0xFF, ((((r >> 7) & 0x1F) << 3) | ((r >> 4) & 7)) & 0xFF, third,
                                           ((third >> 4) | (n << 4)) & 0xFF};
        qint64 s = 0;
        for (size_t k = 0; k < 4; ++k) {
            const qint64 at = (f * (qint64(1) << k) + phases[k] * (qint64(1) << (8 + k))) % 0x10000;
            s += (amplitudes[k] * sample(voice, at) + 0x8000) >> 16;
        }
        const qint64 level = std::min<qint64>(255, (s * 255 * 257 + 0x8000) >> 16);
        const qint64 position = level * 0x10000 / 255;
        const qint64 stepWidth = ((0x10000 / qint64(steps.size() - 1)) & 0xFFFF) + 1;
        const qint64 i = ((position << 16) / stepWidth) >> 16;
        const qint64 into = ((position - stepWidth * i) << 16) / stepWidth;
        return mix(steps[size_t(std::min<qint64>(i + 1, qint64(steps.size()) - 1))], steps[size_t(i)], into);
    }
};

} // namespace flicker_looks
} // namespace editing_while_simulated
