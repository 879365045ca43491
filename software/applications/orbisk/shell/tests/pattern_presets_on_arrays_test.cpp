// Two-colour waves, a single burst and a stepped colour list laid over the
// pixels of a space by a spatial pattern, played by the running program:
// each pixel's colour at a held moment is worked out here from the preset's
// settings, the pattern's value at the pixel and the effect clock, and
// compared with the engine's levels, the wire and the plan.

#include "pattern_presets_fixture.h"

#include <QFile>
#include <QUuid>

#include <cmath>
#include <set>

namespace editing_while_simulated {

namespace {

// The ids pick the preset that is placed in the scene. Four of them are listed again in playAll's
// steppedPresets, which decides which of the two tests plays a case.
const QUuid HaloPreset("{7CA088C7-CAC6-452B-A45F-022357373392}");
const QUuid SingleHaloPreset("{7A4E6C12-FE00-4853-9626-0E77EDE72F26}");
const QUuid ColourSequenceHaloPreset("{93F0C0C3-82A7-4CC7-BD4D-B1F65EDBFCAA}");
const QUuid WipePreset("{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}");
const QUuid SingleWipePreset("{84AA7D3B-4D20-4B7F-8754-56684EC96801}");
const QUuid ColourSequenceWipePreset("{ED5EBD15-5250-4612-BAC4-F475AFF286CD}");
const QUuid RevolutionPreset("{FFB543D3-975B-483B-AE7C-18AE07BF20D9}");
const QUuid DreamingCityPreset("{EA7D0A02-BDD8-4CE5-AD1B-1BD32EF72848}");
const QUuid YinYangPreset("{70D2C628-9921-4369-8790-CDCC3AF6D8C1}");
const QUuid OutbreakPreset("{AC7FAD51-130E-41D8-9656-671885BB4AF3}");

// The orb the particles are drawn with: 100 × 100 ARGB pixels, packed.
QImage orbTexture()
{
    // A resource that can't be opened or unpacked gives a null image, not a failure here. The
    // tests that draw orbs therefore assert a size of 100 × 100 before they work out any frame.
    QFile file(QStringLiteral(":/opencl/textures/particle_orb.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const int bytes = 100 * 100 * 4;
    // qUncompress expects the unpacked length as four big-endian bytes ahead of the zlib data, so
    // they are put in front of the file's contents. For 40000 bytes they are 00 00 9C 40.
    QByteArray framed(4, '\0');
    for (int i = 0; i < 4; ++i)
        framed[i] = char((bytes >> (24 - 8 * i)) & 0xFF);
    const QByteArray raw = qUncompress(framed + file.readAll());
    // qUncompress returns an empty array when it fails, so this one comparison catches damaged
    // data as well as a wrong length. The copy below reads exactly this many bytes.
    if (raw.size() != bytes)
        return {};
    QImage image(100, 100, QImage::Format_ARGB32);
    // A row is 100 pixels of 4 bytes, hence the 400. Format_ARGB32 keeps a pixel as one 32-bit
    // number in the machine's byte order, so the bytes are copied as they are, without swapping
    // channels.
    for (int y = 0; y < 100; ++y)
        memcpy(image.scanLine(y), raw.constData() + y * 400, 400);
    return image;
}

// Two colours and a wave between them, its phase spread over the pattern.
struct Wave
{
    Rgb first = White, second = Blue;
    int loopMs = 5000, widthPercent = 100;
    bool backwards = false;
    Pattern pattern;

    // How far pixel (x, y) is from the second colour towards the first at
    // clock c, 0 to 0x10000.
    qint64 level(const CurveTable &shape, int x, int y, int w, int h, qint64 c) const
    {
        // Time is counted in steps of 10 ms, the unit of the clock c, so a loop of 5000 ms has P =
        // 500. The phase arithmetic is in whole steps and drops fractions.
        const qint64 P = loopMs / 10, Q = P;
        const qint64 k = qint64(unsigned(pattern.at(x, y, w, h) * double(P)));
        // The pattern's value becomes a shift within the loop. With P = 500 and a value of 0.25, k
        // is 125: forwards u is 500 - 125 = 375, backwards it is 125. Forwards u runs from 1 to P,
        // backwards from 0 to P - 1.
        const qint64 u = backwards ? (Q + k) % P : P - (Q + k) % P;
        // A wave narrower than the cycle runs in its first part and rests
        // at its end for the rest.
        const qint64 W = P * widthPercent / 100, ramp = W > 0 ? (W << 16) / P : 0x10000;
        const qint64 p = cyclePhase(c, P, u);
        // Inside the ramp the phase is stretched to the full length of the curve: with a ramp of
        // 0x4000, phase 0x2000 reads the curve at 0x8000. From the ramp's end on, the curve is
        // held at its last point.
        const qint64 curve = ramp >= 0x10000 ? p : p < ramp ? (p << 16) / ramp : 0x10000;
        return sample(shape, curve);
    }
    Look look(const CurveTable &shape) const
    {
        // The settings and the curve are captured by copy because the function outlives the object
        // it came from: playAll calls look on temporaries such as Wave().
        return [*this, shape](int x, int y, int w, int h, qint64 c) {
            return mix(first, second, level(shape, x, y, w, h, c));
        };
    }
    // Towards black only the brightness moves: the first colour, dimmed.
    LitLook litLook(const CurveTable &shape) const
    {
        return [*this, shape](int x, int y, int w, int h, qint64 c) {
            return Lit{first, double(level(shape, x, y, w, h, c)) / 0x10000};
        };
    }
};

// One burst of the first colour passing over the second once a loop.
struct Burst
{
    Rgb first = White, second = Blue;
    int loopMs = 5000, width = 200, gap = 100;
    Pattern pattern;

    Look look(const CurveTable &shape) const
    {
        return [*this, shape](int x, int y, int w, int h, qint64 c) {
            const qint64 P = loopMs / 10, Q = P;
            const double m = 100, g = std::max(1.0, gap / 100.0);
            // The burst takes its width's share of width plus gap. With the defaults that is 200
            // of 300, so T is 333 of the 500 steps, rounded down, and at least one step.
            const qint64 T = std::max<qint64>(1, qint64(std::trunc(double(width * P) / (m * g + width))));
            Pattern fitted = pattern;
            // The fit is switched on in a copy and for radial patterns only; the linear wipes read
            // their pattern without it.
            fitted.radialFit = pattern.kind == Pattern::Radial;
            const double q = fitted.at(x, y, w, h);
            // The pattern's value is spread over the part of the loop the burst leaves free. With
            // the defaults a value of 1 gives 500 / 3, cut to 166, and 166 + 333 = 499 still lies
            // within the loop of 500.
            const qint64 o = qint64(unsigned(q / ((m * g + width) / m) * double(P)));
            const qint64 u = (o + Q) % P;
            const qint64 ramp = (T << 16) / P, p = cyclePhase(c, P, P - u);
            const qint64 curve = ramp >= 0x10000 ? p : p < ramp ? (p << 16) / ramp : 0x10000;
            return mix(first, second, sample(shape, curve));
        };
    }
};

// Orbs drifting out of an emitter that covers the grid, each slot of the
// loop with its own seeded draws, integrated from its birth.
struct Orbs
{
    struct Slot
    {
        // The draws, in the order at() reads them: speed, direction, pull along the line to the
        // birth point, push across that line, x and y of the birth point, and size.
        float r[7];
    };
    // Settings the frame writer derives from the preset's defaults.
    int width = 4, height = 2;
    // Cycle and lifetime are in milliseconds, and count is how many orbs are alive at once. The
    // tests change cycle and lifetime together, which keeps the number of slots equal to count.
    quint32 cycle = 2000, lifetime = 2000, count = 100;
    quint16 seed = 56750;
    float k = 2.2f, maxAlpha = 1.0f;
    Rgb background = Unlit, start = Red, end{255, 128, 0};
    QImage texture;

    std::vector<Slot> table() const
    {
        // The slots are the births in one loop: 100 × 2000 / 2000 = 100 by default. A lifetime of
        // zero gives an empty table; n in at() is then 0 and its modulo by S is never reached.
        const quint32 emission = lifetime ? count * cycle / lifetime : 0;
        // The generator multiplies modulo 2^31 - 1 and would stay at zero for good if started
        // there, so a zero seed becomes 1. The product needs 64 bits before the modulo.
        quint32 s = seed ? seed : 1;
        const auto floatIn = [&] {
            float r;
            do {
                s = quint32(quint64(s) * 48271 % 2147483647);
                // The factor is 2^-31. For the largest states the conversion to float rounds up to
                // exactly 1, and such a draw is thrown away so that results stay below 1.
                r = float(s - 1) * 4.656612873077393e-10f;
            } while (r >= 1.0f);
            return r;
        };
        std::vector<Slot> t(emission);
        // One generator runs through the slots in turn, seven draws to each, so the order matters:
        // one draw more or less would shift every later slot. A table of 300 slots begins with the
        // same 100 as the default one.
        for (Slot &slot : t)
            for (float &r : slot.r)
                r = floatIn();
        return t;
    }

    // What each pixel shows t milliseconds into the field: red, green and
    // blue already weighted by the alpha.
    std::vector<Rgb> at(quint32 t) const
    {
        const std::vector<Slot> emission = table();
        const quint32 S = quint32(emission.size()), n = std::min(count, S);
        // The larger side of the grid sets the scale of the orbs, but not below 0.05. A 4 × 2 grid
        // would give 0.004 and so uses 0.05, which makes startSize 0.01.
        const float e = std::max(float(std::max(width, height)) / 1000.0f, 0.05f);
        // A draw r gives (r - 0.5) × spread + base. With k = 2.2 the speed lies between 55 and
        // 165, the radial part between 0 and -44, which pulls back towards the birth point, and
        // the tangential part between 22 and 66.
        const float speed = 50 * k, speedSpread = 50 * k, radial = -10 * k, radialSpread = -20 * k,
                    tangential = 20 * k, tangentialSpread = 20 * k;
        const float startSize = 0.2f * e, endSize = 0.2f * e, sizeSpread = 0.08f * e;
        const float halfWidth = float(width) * 0.5f, halfHeight = float(height) * 0.5f;
        // The whole part of d is the slot where the window of living orbs starts, the rest is the
        // progress to the next birth. With 100 slots and t = 2033, 33 ms into the loop, d is 1.65:
        // first is 1 and phase 0.65.
        const float d = float(S * (t % cycle)) / float(cycle);
        const quint32 first = quint32(std::floor(d));
        const float phase = d - float(first);
        struct Orb
        {
            double x, y;
            float size, alpha, age;
        };
        std::vector<Orb> orbs;
        for (quint32 i = 0; i < n; ++i) {
            const float *r = emission[(first + i) % S].r;
            // The age runs from 0 at birth to 1 at the end of life, and i = 0 is the oldest orb.
            // With n = 100 and phase 0.65 the ages go from 0.9965 for i = 0 down to 0.0065 for i =
            // 99.
            const float a = 1 - ((1 - phase) / float(n) + float(i) / float(n));
            const float theta = ((r[1] - 0.5f) * 360.0f + 0) * 3.1415927f / 180;
            const float v = (r[0] - 0.5f) * speedSpread + speed;
            double vx = double(std::cos(theta) * v), vy = double(std::sin(theta) * v);
            const float ar = (r[2] - 0.5f) * radialSpread + radial, at = (r[3] - 0.5f) * tangentialSpread + tangential;
            // The time lived is cut to whole milliseconds before it becomes seconds, as the number
            // of integration steps below depends on it.
            const float L = float(quint32(float(lifetime) * a)) / 1000.0f;
            double px = 0, py = 0;
            const double h = double(0.033f);
            // The path is followed in fixed steps of 0.033 s, not solved exactly, so the step
            // count is part of the result. An orb that has lived 0.1 s takes three steps; one that
            // has lived no longer than a single step is still at its birth point.
            if (L > 0.033f) {
                float elapsed = 0.033f;
                do {
                    double ax = 0, ay = 0;
                    // At the birth point there is no direction to pull along and the length is
                    // zero, so the first step runs on the starting velocity alone.
                    if (px != 0 || py != 0) {
                        const float len = float(std::sqrt(px * px + py * py));
                        ax = ar * px / len + at * (-py / len);
                        ay = ar * py / len + at * (px / len);
                    }
                    // Velocity is updated before position, so a step already moves with its new
                    // speed. Swapping the two would give a different path.
                    vx += ax * h;
                    vy += ay * h;
                    px += vx * h;
                    py += vy * h;
                    elapsed += 0.033f;
                } while (L > elapsed);
            }
            // The birth point lies between -100 and 100 on both axes, and the drift is added in
            // the same units. The scaling below maps that square onto the grid: on 4 columns -100
            // becomes 0 and 100 becomes 4, so a drift of 100 is two columns but only one of the 2
            // rows.
            double x = (r[4] - 0.5) * 200 + px, y = (r[5] - 0.5) * 200 + py;
            x = double(halfWidth / 100.0f) * x + halfWidth;
            y = double(halfHeight / 100.0f) * y + halfHeight;
            const float s0 = std::max(0.0f, (r[6] - 0.5f) * sizeSpread + startSize);
            const float s1 = std::max(0.0f, (r[6] - 0.5f) * sizeSpread + endSize);
            // Sizes are in pixels of the grid and never below 1, so small orbs don't vanish
            // between pixels. With the defaults the size stays between 1 and 1.2, which rounds to
            // a side of one pixel.
            const float size = std::max(1.0f, float(texture.width()) * ((s1 - s0) * a + s0));
            // Orbs fade in over the first 0.4 of their life and out over the last 0.4, both as a
            // square: age 0.2 gives a quarter of maxAlpha, age 0.9 gives 0.0625 of it. Between
            // them the alpha is full.
            float alpha = maxAlpha;
            const float q = 0.4f;
            if (a < q)
                alpha = (a / q) * (a / q) * maxAlpha;
            else if (a > 1 - q)
                alpha = ((1 - a) / q) * ((1 - a) / q) * maxAlpha;
            orbs.push_back({x, y, size, alpha, a});
        }
        std::vector<Rgb> shown;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float out[4] = {float(background[0]), float(background[1]), float(background[2]), 255};
                // The list holds the oldest orb first, so going through it backwards draws the
                // youngest first and leaves the oldest on top. The order shows wherever orbs
                // overlap.
                for (auto orb = orbs.rbegin(); orb != orbs.rend(); ++orb) {
                    const int side = int(std::lround(orb->size));
                    const long u = std::lround(double(x) - orb->x + orb->size / 2.0);
                    const long w = std::lround(double(y) - orb->y + orb->size / 2.0);
                    if (u < 0 || w < 0 || u >= side || w >= side)
                        continue;
                    // The sample is taken from the middle of the patch of texture a pixel covers:
                    // at a side of 1 that is texel 50, at a side of 2 texels 25 and 75.
                    const QRgb texel = texture.pixel(int(u) * texture.width() / side + texture.width() / side / 2,
                                                     int(w) * texture.height() / side + texture.height() / side / 2);
                    if (qAlpha(texel) == 0)
                        continue;
                    // The change is cut to a whole number before it is added to the start colour:
                    // a channel going from 0 to 128 stands at 64 at half the orb's life.
                    const float tint[3] = {float(start[0] + int(float(end[0] - start[0]) * orb->age)),
                                           float(start[1] + int(float(end[1] - start[1]) * orb->age)),
                                           float(start[2] + int(float(end[2] - start[2]) * orb->age))};
                    // The orb is laid over what is there, with values cut to whole numbers and
                    // capped at 255 after each orb. Rounding once at the end would give other
                    // colours where several orbs overlap.
                    const float ta = float(std::min(255, int(float(qAlpha(texel)) * orb->alpha)));
                    const float keep = (255 - ta) / 255;
                    const float alpha = float(std::min(255, int(out[3] * keep + ta)));
                    for (int c = 0; c < 3; ++c)
                        out[c] = alpha > 0 ? float(std::min(255, int((out[c] * out[3] * keep + tint[c] * ta) / alpha))) : 0;
                    // The alpha is stored only after the three channels, which still need the
                    // previous one.
                    out[3] = alpha;
                }
                const int a = int(out[3]);
                shown.push_back({int(out[0]) * a / 255, int(out[1]) * a / 255, int(out[2]) * a / 255});
            }
        return shown;
    }
};

// The frames the orbs are rendered into, 30 a second over the loop, the
// first one lifetime in.
std::vector<std::vector<Rgb>> orbFrames(const Orbs &orbs)
{
    std::vector<std::vector<Rgb>> frames;
    // Times are whole milliseconds, so frame 1 is at 2000 + 33. As at() takes t modulo the cycle,
    // the added lifetime drops out when both are equal, and frame 1 shows the loop 33 ms in.
    for (int i = 0; i < frameCount(int(orbs.cycle)); ++i)
        frames.push_back(orbs.at(orbs.lifetime + quint32(1000 * i / 30)));
    return frames;
}
Look orbLook(const Orbs &orbs)
{
    // The frames are worked out once and shared by the copies of the look. The clock is turned
    // into milliseconds within the loop to choose a frame, whose pixels lie row by row: on a grid
    // 4 wide, pixel (1, 1) is entry 5. The grid asked about must have the width the orbs were made
    // with.
    const auto frames = std::make_shared<const std::vector<std::vector<Rgb>>>(orbFrames(orbs));
    const int loopMs = int(orbs.cycle);
    return [frames, loopMs](int x, int y, int w, int, qint64 c) {
        return (*frames)[size_t(frameAt(c * 10 % loopMs, loopMs))][size_t(x + w * y)];
    };
}

} // namespace


// Each preset with its defaults and with the properties a person changes
// first, played from its start and held at a few moments: the two-colour
// waves and bursts, or the stepped colour lists.
class PlayedPatternPresets : public PatternPresetsOnArrays
{
protected:
    void playAll(bool stepped)
    {
        using PresetTemplates::PropertyKey;
        const PropertyKey loopTime{PresetTemplates::LoopTime, 0}, fadeFraction{PresetTemplates::FadeFraction, 0},
            direction{PresetTemplates::Direction, 0}, count{PresetTemplates::ColourCount, 0};
        const auto colour = [](quint16 index) { return PropertyKey{PresetTemplates::Colour, index}; };
        const auto rgb = [](const Rgb &c) { return PresetTemplates::fromColour(PresetTemplates::makeColour(c[0], c[1], c[2])); };
        const CurveTable shape = halfSine();

        // In the preset, colour 1 is the wave's first colour and colour 0 its second, so the case
        // for this look sets colour 1 to red and colour 0 to green.
        Wave slowRed;
        slowRed.loopMs = 9000;
        slowRed.first = Red;
        slowRed.second = Green;
        Burst quickBurst;
        quickBurst.loopMs = 3000;
        Steps held;
        held.fadeMs = 0;
        Steps threeInwards;
        threeInwards.colours.pop_back();
        threeInwards.inwards = true;
        // The fade keeps its share of the step: all of it.
        threeInwards.fadeMs = 5000 / 3;
        // Wipes run along a straight ramp across the wall: by column, or by row
        // when turned a quarter.
        Pattern across;
        across.kind = Pattern::Linear;
        // Repeat counts are fixed point with 0x10000 for one repeat: 6553 is about a tenth, 0x4000
        // a quarter, and the preset's 2 becomes 0x20000.
        across.repeatCount = 6553;
        Wave wipe;
        wipe.loopMs = 4000;
        wipe.widthPercent = 25;
        wipe.pattern = across;
        Wave downWipe = wipe, wideWipe = wipe;
        // The pattern turns the opposite way to the preset's angle, so it gets 360 minus the
        // setting: 90 becomes 270, and 45 becomes 315.
        downWipe.pattern.angle = 270;
        wideWipe.widthPercent = 100;
        Burst singleWipe;
        singleWipe.loopMs = 4000;
        singleWipe.pattern = across;
        singleWipe.pattern.repeatCount = 0x10000;
        Burst diagonalSingleWipe = singleWipe;
        diagonalSingleWipe.pattern.angle = 315;
        Steps sequenceWipe;
        sequenceWipe.loopMs = 8000;
        sequenceWipe.fadeMs = 0;
        sequenceWipe.pattern = across;
        sequenceWipe.pattern.repeatCount = 0x4000;
        Steps turnedSequenceWipe = sequenceWipe;
        turnedSequenceWipe.pattern.angle = 315;
        const PropertyKey angle{PresetTemplates::Angle, 0}, width{PresetTemplates::Density, 0};
        // Around the centre, and in boxes from it.
        Pattern around;
        around.kind = Pattern::Angular;
        around.repeatCount = 0x10000;
        Steps revolution;
        revolution.colours = {{177, 255, 74}, {175, 87, 255}};
        revolution.loopMs = 10000;
        revolution.fadeMs = 0;
        revolution.pattern = around;
        Steps twiceAround = revolution, anticlockwise = revolution, fadingRevolution = revolution;
        twiceAround.pattern.repeatCount = 0x20000;
        anticlockwise.inwards = true;
        // The fade fraction is a share of one step, not of the loop: two colours over 10000 ms
        // give steps of 5000 ms, and half of that is 2500.
        fadingRevolution.fadeMs = 2500;
        Steps dreamingCity;
        dreamingCity.colours = {{93, 179, 255}, {181, 255, 222}, {228, 216, 255}};
        dreamingCity.loopMs = 10000;
        dreamingCity.fadeMs = 3333;
        dreamingCity.pattern.kind = Pattern::Box;
        dreamingCity.pattern.repeatCount = 0x10000;
        const PropertyKey repeats{PresetTemplates::RepeatCount, 0}, rotation{PresetTemplates::RotationDirection, 0};
    // White and black halves swirling around the centre.
    Wave yinYang;
    yinYang.second = Unlit;
    yinYang.loopMs = 4000;
    yinYang.pattern = around;
    yinYang.pattern.angle = 45;
    yinYang.pattern.twist = 135;
    yinYang.pattern.repeatMode = 2;
    Wave anticlockwiseYinYang = yinYang;
    anticlockwiseYinYang.backwards = true;
    const CurveTable halves = square();
        // A case fills in either look or lit, and the loop below goes by whether lit is set. The
        // yin yang cases leave look empty, so without lit they would have nothing to be compared
        // with.
        const struct
        {
            const char *what;
            QUuid preset;
            Values values;
            Look look;
            // Set for a wave towards black, which is looked at by brightness.
            LitLook lit = nullptr;
        } cases[] = {
            {"halo", HaloPreset, {}, Wave().look(shape)},
            {"slow red halo over green", HaloPreset, {{loopTime, 9000}, {colour(1), rgb(Red)}, {colour(0), rgb(Green)}},
             slowRed.look(shape)},
            {"single halo", SingleHaloPreset, {}, Burst().look(shape)},
            {"quick single halo", SingleHaloPreset, {{loopTime, 3000}}, quickBurst.look(shape)},
            {"colour sequence halo", ColourSequenceHaloPreset, {}, Steps().look()},
            {"colour sequence halo without fades", ColourSequenceHaloPreset, {{fadeFraction, 0.0}}, held.look()},
            {"three colours inwards", ColourSequenceHaloPreset, {{count, 3u}, {direction, 0}}, threeInwards.look()},
            {"wipe", WipePreset, {}, wipe.look(shape)},
            {"wipe turned down", WipePreset, {{angle, 90u}}, downWipe.look(shape)},
            {"wipe at full density", WipePreset, {{width, 1.0}}, wideWipe.look(shape)},
            {"single wipe", SingleWipePreset, {}, singleWipe.look(shape)},
            {"single wipe at 45 degrees", SingleWipePreset, {{angle, 45u}}, diagonalSingleWipe.look(shape)},
            {"colour sequence wipe", ColourSequenceWipePreset, {}, sequenceWipe.look()},
            {"colour sequence wipe at 45 degrees", ColourSequenceWipePreset, {{angle, 45u}}, turnedSequenceWipe.look()},
            {"revolution", RevolutionPreset, {}, revolution.look()},
            {"revolution twice around", RevolutionPreset, {{repeats, 2u}}, twiceAround.look()},
            {"revolution anticlockwise", RevolutionPreset, {{rotation, 1}}, anticlockwise.look()},
            {"revolution fading", RevolutionPreset, {{fadeFraction, 0.5}}, fadingRevolution.look()},
            {"dreaming city", DreamingCityPreset, {}, dreamingCity.look()},
        {"yin yang", YinYangPreset, {}, {}, yinYang.litLook(halves)},
        {"yin yang anticlockwise", YinYangPreset, {{rotation, 1}}, {}, anticlockwiseYinYang.litLook(halves)},
        };
        // A new stepped preset must be added here, or its cases are played by the waves and bursts
        // test instead.
        const std::set<QUuid> steppedPresets{ColourSequenceHaloPreset, ColourSequenceWipePreset, RevolutionPreset,
                                             DreamingCityPreset};
        for (const auto &c : cases) {
            if (steppedPresets.count(c.preset) != (stepped ? 1u : 0u))
                continue;
            SCOPED_TRACE(c.what);
            // The expected looks count on the effect clock of a freshly started scene, so each
            // case places its own preset, starts it and stops it again before the next.
            addPresetScene(c.preset, c.values);
            start();
            if (c.lit)
                expectLitMoments(c.what, c.lit);
            else
                expectMoments(c.what, c.look);
            wallShot(QStringLiteral("pattern_presets_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
            stop();
        }
    }
};

// Adds nothing to its base; it gives the stepped lists a test suite name of their own.
class SteppedPatternPresets : public PlayedPatternPresets
{
};

TEST_F(PlayedPatternPresets, WavesAndBurstsShowEachPixelsPlaceInTheCycle) { playAll(false); }

TEST_F(SteppedPatternPresets, ListsShowEachPixelsPlaceInTheCycle) { playAll(true); }

// Each preset edited on the properties page while it plays, the cursor
// held at a few times: each edit plays at once, undo plays each earlier
// step again and redo the last.
TEST_F(PatternPresetsOnArrays, EditedOnThePageWhilePlaying)
{
    using namespace PresetTemplates;
    const CurveTable shape = halfSine();
    Orbs orbs;
    orbs.texture = orbTexture();
    ASSERT_EQ(orbs.texture.size(), QSize(100, 100));
    // The edits of a case add up in the scene, so each expected look is copied from the one before
    // and changes one thing more: quick keeps the missing fades of held, and inwards keeps the
    // eight second loop.
    Steps faded, held, quick, inwards;
    held.fadeMs = 0;
    quick = held;
    quick.loopMs = 8000;
    inwards = quick;
    inwards.inwards = true;
    Wave halo, quickHalo, redHalo;
    quickHalo.loopMs = 2000;
    redHalo = quickHalo;
    redHalo.first = Red;
    Burst burst, slowBurst;
    slowBurst.loopMs = 7000;
    Orbs dense = orbs, denseSlow = orbs;
    dense.count = 300;
    // A density of 0.3 stands for 300 orbs, and a new loop time changes the orbs' lifetime along
    // with the cycle.
    denseSlow.count = 300;
    denseSlow.cycle = denseSlow.lifetime = 3000;
    struct Edit
    {
        const char *what;
        std::function<void()> act;
        Look look;
    };
    const struct
    {
        const char *what;
        QUuid preset;
        Look look;
        std::vector<Edit> edits;
    } cases[] = {
        {"colour sequence halo", ColourSequenceHaloPreset, faded.look(),
         {{"no fades", typeNumber(FadeFraction, "0"), held.look()},
          {"eight second loop", typeTime(LoopTime, "8s"), quick.look()},
          {"inwards", pick(Direction, "In"), inwards.look()}}},
        {"halo", HaloPreset, halo.look(shape),
         {{"two second loop", typeTime(LoopTime, "2s"), quickHalo.look(shape)},
          {"red", paint(1, Red), redHalo.look(shape)}}},
        {"single halo", SingleHaloPreset, burst.look(shape),
         {{"seven second loop", typeTime(LoopTime, "7s"), slowBurst.look(shape)}}},
        {"outbreak", OutbreakPreset, orbLook(orbs),
         {{"denser", typeNumber(Density, "0.3"), orbLook(dense)},
          {"three second loop", typeTime(LoopTime, "3s"), orbLook(denseSlow)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addPresetScene(c.preset, {});
        // A fatal failure inside a helper only leaves that helper, so the wrapper is needed to end
        // the test here too.
        ASSERT_NO_FATAL_FAILURE(openEditor());
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        const auto expectEverywhere = [&](const std::string &step, const Look &look) {
            // The later times pass the end of the shorter loops: with a two second loop, 4120 ms
            // is 120 ms into the third round, so the wrap is compared as well.
            for (qint64 ms : {1230, 2770, 4120})
                expectAtCursor(std::string(c.what) + ", " + step, ms, look);
        };
        expectEverywhere("as made", c.look);
        if (c.preset == ColourSequenceHaloPreset) {
            // A page opened while the element is already selected, as when
            // the properties panel is shown again, offers the preset's
            // properties too.
            SceneEditorPropertiesWidget late(engine());
            const auto &editors = late.presetEditor()->propertyPanel()->editors();
            EXPECT_EQ(editors.size(), page->presetEditor()->propertyPanel()->editors().size());
            ASSERT_EQ(editors.count(FadeFraction), 1u);
            const auto *shown = editors.at(FadeFraction)->widget()->findChild<QDoubleSpinBox *>();
            ASSERT_TRUE(shown);
            EXPECT_DOUBLE_EQ(shown->value(), 1.0);
        }
        for (const Edit &edit : c.edits) {
            ASSERT_NO_FATAL_FAILURE(edit.act());
            // Lets work the edit has queued in the event loop run before the levels are compared.
            QCoreApplication::processEvents();
            expectEverywhere(edit.what, edit.look);
        }
        const QString name = QString::fromLatin1(c.what).replace(' ', '_');
        wallShot(QStringLiteral("pattern_presets_%1_edited.png").arg(name));
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                          QStringLiteral("/pattern_presets_%1_page.png").arg(name));
        // The index is unsigned, so it is tested before it is lowered and the loop still ends
        // after 0. Undoing edit i must bring back the look of edit i - 1, or the look as made for
        // the first one.
        for (size_t i = c.edits.size(); i-- > 0;) {
            undo();
            expectEverywhere(std::string(c.edits[i].what) + " undone", i == 0 ? c.look : c.edits[i - 1].look);
        }
        for (size_t i = 0; i < c.edits.size(); ++i)
            redo();
        expectEverywhere("redone", c.edits.back().look);
        closeEditor();
    }
}

// Orbs drifting over the wall: every pixel shows the frame of the loop the
// clock is at, also with more orbs, a longer loop and other colours.
class OrbsOnArrays : public PatternPresetsOnArrays
{
};

TEST_F(OrbsOnArrays, OrbsDriftOverTheWall)
{
    using PresetTemplates::PropertyKey;
    const PropertyKey loopTime{PresetTemplates::LoopTime, 0}, density{PresetTemplates::Density, 0};
    const auto colour = [](quint16 index) { return PropertyKey{PresetTemplates::Colour, index}; };
    const auto rgb = [](const Rgb &c) { return PresetTemplates::fromColour(PresetTemplates::makeColour(c[0], c[1], c[2])); };
    Orbs orbs;
    orbs.texture = orbTexture();
    ASSERT_EQ(orbs.texture.size(), QSize(100, 100));
    Orbs dense = orbs, slow = orbs, coloured = orbs;
    dense.count = 300;
    // Cycle and lifetime go up together: with the cycle alone at 3000 the table would hold 150
    // slots instead of 100, and other orbs would be drawn.
    slow.cycle = slow.lifetime = 3000;
    // The preset's colours 0, 1 and 2 are the background, the colour at birth and the colour at
    // the end of life.
    coloured.background = {0, 0, 80};
    coloured.start = Green;
    coloured.end = White;
    const struct
    {
        const char *what;
        Values values;
        Orbs orbs;
    } cases[] = {
        {"outbreak", {}, orbs},
        {"dense outbreak", {{density, 0.3}}, dense},
        {"slow outbreak", {{loopTime, 3000}}, slow},
        {"outbreak in other colours", {{colour(0), rgb(coloured.background)}, {colour(1), rgb(Green)}, {colour(2), rgb(White)}},
         coloured},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<Rgb>> frames = orbFrames(c.orbs);
        // Enough orbs over the wall that the frames tell the moments apart.
        int lit = 0;
        for (const auto &frame : frames)
            lit += int(std::count_if(frame.begin(), frame.end(), [](const Rgb &p) { return !near(p, Unlit, 8); }));
        // Asks for more than one lit pixel per frame on average. With a wall that is nearly dark
        // throughout, many frames would look alike and a wrong one could pass.
        EXPECT_GT(lit, int(frames.size())) << "lit pixels over the loop";
        addPresetScene(OutbreakPreset, c.values);
        start();
        for (int moment = 0; moment < 3; ++moment) {
            expectHeldFrame(std::string(c.what) + ", moment " + std::to_string(moment + 1), int(c.orbs.cycle),
                            frames, 70);
        }
        wallShot(QStringLiteral("pattern_presets_%1.png").arg(QString::fromLatin1(c.what).replace(' ', '_')));
        stop();
    }
}

} // namespace editing_while_simulated
