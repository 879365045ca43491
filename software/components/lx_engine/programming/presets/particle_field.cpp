/*
 * Simulates a looping particle effect so that any moment of the loop can be computed directly,
 * without playing up to it. The configure functions fill a ParticleSettings; the ParticleField
 * constructor then draws seven random numbers per emission slot, once. setTime() picks the window
 * of slots alive at that moment and integrates those particles from birth into m_particles.
 * sampleAt() and colourAt() only read that result, so the time must be set before sampling; the
 * constructor itself ends with setTime(0). An invalid field has no particles and samples as its
 * background.
 */
#include "lx_engine/programming/presets/particle_field.h"

#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/presets/min_std_random.h"

#include <QFile>
#include <QMap>
#include <QMutex>

#include <algorithm>
#include <cmath>

// Stays at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void particleInitResources() { Q_INIT_RESOURCE(lx_engine_textures); }

QByteArray TextureCache::contents(const QString &path)
{
    static QMutex lock;
    static QMap<QString, QByteArray> cache;
    // Held over lookup, reading and insertion, so two threads asking for the same path cannot both
    // read the file or change the map at once.
    QMutexLocker locker(&lock);
    // Runs once, under the lock, and must come before the first open of a resource path below.
    static const bool initialised = (particleInitResources(), true);
    (void)initialised;
    const auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return it.value();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = file.readAll();
    cache.insert(path, data);
    return data;
}

std::shared_ptr<const QImage> particleOrbTexture()
{
    constexpr int SIDE = 100;
    constexpr int BYTES = SIDE * SIDE * 4;
    const QByteArray packed = TextureCache::contents(QStringLiteral(":/opencl/textures/particle_orb.dat"));
    if (packed.isEmpty())
        return nullptr;
    // qUncompress wants the expanded length in front of the zlib stream.
    QByteArray framed(4, '\0');
    // Most significant byte first, as qUncompress expects: 100 * 100 * 4 = 40000 is 0x9C40, giving
    // 00 00 9C 40.
    framed[0] = char((BYTES >> 24) & 0xFF);
    framed[1] = char((BYTES >> 16) & 0xFF);
    framed[2] = char((BYTES >> 8) & 0xFF);
    framed[3] = char(BYTES & 0xFF);
    framed += packed;
    // The stored length is only a hint to qUncompress, so the real size is checked before 40000
    // bytes are copied out of the result.
    const QByteArray raw = qUncompress(framed);
    if (raw.size() != BYTES)
        return nullptr;
    QImage image(SIDE, SIDE, QImage::Format_ARGB32);
    for (int y = 0; y < SIDE; ++y)
        memcpy(image.scanLine(y), raw.constData() + y * SIDE * 4, SIDE * 4);
    return std::make_shared<const QImage>(std::move(image));
}

namespace {

// Scales sizes by the longer side, with 1000 pixels as 1: 1920 x 1080 gives 1.92, and 40 x 20
// would give 0.04 but is held at 0.05.
float particleScale(int width, int height) { return std::max(float(std::max(width, height)) / 1000.0f, 0.05f); }

// Replaces the alpha of the colour by fully clear or fully opaque, and sets mask bit 0x08 along
// with it.
RGBData particleBackground(RGBData c, bool transparent)
{
    c.alpha = transparent ? 0 : 255;
    c.mask |= 0x08;
    return c;
}

} // namespace

void configureOutbreakParticles(int width, int height, quint32 seed, quint32 loop, quint32 count, quint32 lifetime,
                                float k, float maxAlpha, bool transparent, const RGBData &background,
                                const RGBData &first, const RGBData &second, ParticleSettings &s)
{
    const float e = particleScale(width, height);
    s.cycleTime = std::max<quint32>(loop, 1);
    // A life longer than the loop is cut to it. A loop of 0 gives a life of 0 and therefore no
    // slots, although cycleTime is kept at 1 or more.
    s.lifetime = std::min(lifetime, loop);
    // Keeps the low 16 bits, so 70000 becomes 4464 rather than 65535.
    s.count = count & 0xFFFF;
    s.seed = seed;
    s.background = particleBackground(background, transparent);
    s.referenceSize = 100;
    s.originX = s.originY = 0;
    s.spreadX = s.spreadY = 200;
    s.speed = s.speedSpread = 50 * k;
    s.angle = 0;
    s.angleSpread = 360;
    s.gravityX = s.gravityY = 0;
    s.drag = 0;
    s.radialAccel = -10 * k;
    // A spread is applied as (r - 0.5) * spread around its base value. With r from 0 to 1 this
    // runs from 0 to -20 * k, so the radial pull never points outwards for a positive k; the
    // tangential one runs from 10 * k to 30 * k.
    s.radialSpread = -20 * k;
    s.tangentialAccel = s.tangentialSpread = 20 * k;
    // Sizes are fractions of the texture width: with the 100-pixel orb and e = 1 a particle is 20
    // pixels wide, varied between 16 and 24.
    s.startSize = s.endSize = 0.2f * e;
    s.sizeSpread = 0.08f * e;
    s.startColour = first;
    s.endColour = second;
    s.additive = false;
    s.alphaCurve = 6;
    s.fadeFraction = 0.4f;
    s.minAlpha = 0;
    s.maxAlpha = maxAlpha;
    s.texture = particleOrbTexture();
}

void configureEscapeVelocityParticles(int width, int height, quint32 seed, quint32 count, quint32 v, float maxAlpha,
                                      const RGBData &colour, bool transparent, const RGBData &background,
                                      ParticleSettings &s)
{
    const float e = particleScale(width, height);
    s.referenceSize = 100;
    // At constant speed v a particle covers about 141 units in its life, roughly the distance from
    // the centre to a corner of the +-100 grid; v = 200 gives 705 ms. Equal cycle and life make
    // the slot count equal the particle count. A speed of 0 gives a life of 0, hence no slots,
    // instead of a division by zero.
    s.cycleTime = s.lifetime = v == 0 ? 0 : 141u * 1000u / v;
    s.count = count;
    s.seed = seed;
    s.background = particleBackground(background, transparent);
    s.originX = s.originY = s.spreadX = s.spreadY = 0;
    s.speed = float(v);
    s.speedSpread = 0;
    s.angle = 0;
    s.angleSpread = 360;
    s.gravityX = s.gravityY = 0;
    s.drag = s.radialAccel = s.radialSpread = s.tangentialAccel = s.tangentialSpread = 0;
    s.startSize = 0.2f * e;
    s.endSize = 0.8f * e;
    s.sizeSpread = 0;
    s.startColour = s.endColour = colour;
    s.additive = false;
    s.alphaCurve = 5;
    s.fadeFraction = 0.2f;
    s.minAlpha = 0;
    s.maxAlpha = maxAlpha;
    s.texture = particleOrbTexture();
}

// Particles are born at a rate of count per lifetime, so a whole cycle needs count * cycleTime /
// lifetime slots: 20 particles of 1000 ms in a 2000 ms cycle need 40. A life of 0 means no slots.
quint64 ParticleField::slotCount(const ParticleSettings &s)
{
    return s.lifetime == 0 ? 0 : quint64(s.count) * s.cycleTime / s.lifetime;
}

// Live particles times the 33 ms steps of a full life, the worst case for one setTime(): 20
// particles of 2000 ms cost 20 * 60 = 1200 steps.
quint64 ParticleField::stepCount(const ParticleSettings &s)
{
    return std::min<quint64>(s.count, slotCount(s)) * (s.lifetime / 33);
}

ParticleField::ParticleField(int width, int height, const ParticleSettings &settings)
    : m_settings(settings), m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_halfWidth(float(m_width) * 0.5f), m_halfHeight(float(m_height) * 0.5f)
{
    if (m_settings.texture && !m_settings.texture->isNull()) {
        // texel() reads scan lines as QRgb values, which holds only for 32-bit formats, so other
        // formats are converted here once.
        if (m_settings.texture->format() != QImage::Format_ARGB32)
            m_settings.texture = std::make_shared<const QImage>(m_settings.texture->convertToFormat(QImage::Format_ARGB32));
        m_textureWidth = m_settings.texture->width();
    } else {
        m_settings.texture.reset();
    }
    // Checked before anything is allocated. On refusal the vectors stay empty, and setTime() and
    // sampleAt() test m_valid before using them.
    const quint64 wanted = slotCount(m_settings);
    if (wanted > MAX_SLOTS || stepCount(m_settings) > MAX_STEPS) {
        m_valid = false;
        return;
    }
    m_slots = quint32(wanted);
    // With a cycle shorter than the life there are fewer slots than particles asked for; the
    // window is cut so that no slot appears in it twice.
    m_count = std::min(m_settings.count, m_slots);
    // Only the low 16 bits of the seed count, and 0 stands for 1, so seeds 0, 1 and 65536 give the
    // same field.
    MinStdRandom random((m_settings.seed & 0xFFFF) == 0 ? 1u : (m_settings.seed & 0xFFFF));
    // Seven numbers per slot, used by update() by position: speed, angle, radial and tangential
    // acceleration, birth x, birth y, size. Changing the order of draws or of use changes the look
    // of every stored seed.
    m_random.resize(size_t(m_slots) * 7);
    for (float &r : m_random)
        r = random.floatIn(0, 1);
    m_window.resize(size_t(m_count) * 7);
    m_particles.resize(m_count);
    setTime(0);
}

// Maps the time to a position in slots: the whole part is the first live slot, the fraction is
// m_phase. With 40 slots and a 2000 ms cycle, t = 1025 gives 20.5: with 20 live particles, slots
// 20 to 39 are alive at phase 0.5. Times beyond the cycle wrap.
void ParticleField::setTime(quint32 t)
{
    if (!m_valid)
        return;
    const quint32 cycle = m_settings.cycleTime;
    // In 64 bits: the 32-bit product wraps for large slot counts.
    const float d = cycle == 0 ? 0.0f : float(quint64(m_slots) * (t % cycle)) / float(cycle);
    const float first = std::floor(d);
    m_phase = d - first;
    // Avoids a modulo by zero below; the phase is already set.
    if (m_slots == 0)
        return;
    // Float rounding can lift the position to the slot count itself; the modulo below wraps that
    // to slot 0, as it does a window running past the end.
    const quint64 start = quint64(first);
    for (quint32 i = 0; i < m_count; ++i) {
        const size_t slot = size_t((start + i) % m_slots);
        std::copy_n(&m_random[slot * 7], 7, &m_window[size_t(i) * 7]);
        update(int(i), &m_window[size_t(i) * 7]);
    }
}

// Here q is the faded share of the life, m and M the limits. Curves 1 to 3 fade linearly at the
// end, at the start and at both; 4 to 6 do the same with a squared ramp; 7 pulses; other values
// stay at M. Curve 6 with q = 0.4, m = 0 and M = 0.8 gives 0.5 * 0.5 * 0.8 = 0.2 at a = 0.2. For
// ages from 0 to 1, a q of 0 never selects a ramp, so its division has no effect.
float ParticleField::alphaFactor(quint16 curve, float a, float q, float m, float M)
{
    const float range = M - m;
    switch (curve) {
    case 1:
        return a > 1 - q ? (1 - a) / q * range + m : M;
    case 2:
        return a < q ? a / q * range + m : M;
    case 3:
        if (a < q)
            return a / q * range + m;
        return a > 1 - q ? (1 - a) / q * range + m : M;
    case 4: {
        const float f = (1 - a) / q;
        return a > 1 - q ? f * f * range + m : M;
    }
    case 5: {
        const float f = a / q;
        return a < q ? f * f * range + m : M;
    }
    case 6: {
        if (a < q) {
            const float f = a / q;
            return f * f * range + m;
        }
        const float f = (1 - a) / q;
        return a > 1 - q ? f * f * range + m : M;
    }
    case 7: {
        // q is the length of one pulse, counted in 1/65536 of the life. It starts at m and peaks
        // halfway: q = 0.25 gives J = 16384, and a = 0.125 gives k = 8192, where the cosine is -1
        // and the result M.
        const quint32 J = quint32(std::trunc(q * 65536.0f));
        // A fade fraction below 1/65536 leaves no cycle to take.
        if (J == 0)
            return M;
        const quint32 k = quint32(std::trunc(a * 65536.0f)) % J;
        return (0.5f - std::cos(2 * 3.1415927f * float(k) / float(J)) * 0.5f) * range + m;
    }
    default:
        return M;
    }
}

// Rebuilds one particle from its seven numbers alone, with no state carried over from the previous
// time; this is what lets setTime() jump anywhere.
void ParticleField::update(int i, const float *r)
{
    const ParticleSettings &s = m_settings;
    Particle &p = m_particles[size_t(i)];
    const float n = float(m_count);
    // Index 0 is the oldest particle and the last index the youngest. With 20 particles at phase
    // 0.5 the ages run from 0.975 down to 0.025.
    const float a = 1 - ((1 - m_phase) / n + float(i) / n);
    p.age = a;
    p.cells = 0;
    const float theta = ((r[1] - 0.5f) * s.angleSpread + s.angle) * 3.1415927f / 180;
    const float v = (r[0] - 0.5f) * s.speedSpread + s.speed;
    double vx = double(std::cos(theta) * v), vy = double(std::sin(theta) * v);
    const float ar = (r[2] - 0.5f) * s.radialSpread + s.radialAccel;
    const float at = (r[3] - 0.5f) * s.tangentialSpread + s.tangentialAccel;
    // Seconds lived, cut to whole milliseconds. The path moves in whole 33 ms steps: 0.1 s takes
    // three, and a particle no older than 0.033 s is still at its birthplace.
    const float L = std::trunc(float(s.lifetime) * a) / 1000.0f;
    const double h = double(0.033f);
    // Displacement from the birthplace, not from the grid centre: the origin is added after the
    // loop, so radial and tangential acceleration act around the point of birth.
    double px = 0, py = 0;
    if (L > 0.033f) {
        float t = 0.033f;
        do {
            const float speed = float(std::sqrt(vx * vx + vy * vy));
            double dx = 0, dy = 0;
            // Drag grows with the square of the speed and points against it; a particle at rest
            // has no direction to divide by.
            if (speed != 0) {
                dx = -(vx / speed) * double(speed) * double(speed) * double(s.drag);
                dy = -(vy / speed) * double(speed) * double(speed) * double(s.drag);
            }
            double rx = 0, ry = 0, qx = 0, qy = 0;
            // With no displacement there is no radial direction, so both accelerations stay 0
            // instead of dividing by 0.
            if (px != 0 || py != 0) {
                const float radius = float(std::sqrt(px * px + py * py));
                rx = double(ar) * px / double(radius);
                ry = double(ar) * py / double(radius);
                qx = double(at) * (-py / double(radius));
                qy = double(at) * (px / double(radius));
            }
            // The velocity is advanced first and the position then uses the new velocity; swapping
            // the two would shift every path.
            vx += (dx + s.gravityX + rx + qx) * h;
            vy += (dy + s.gravityY + ry + qy) * h;
            px += vx * h;
            py += vy * h;
            t += 0.033f;
        } while (L > t);
    }
    double x = (double(r[4]) - 0.5) * s.spreadX + s.originX + px;
    double y = (double(r[5]) - 0.5) * s.spreadY + s.originY + py;
    // Maps -referenceSize to 0 and +referenceSize to the full width; each axis has its own scale,
    // so the grid stretches with a non-square canvas.
    p.x = double(m_halfWidth / s.referenceSize) * x + double(m_halfWidth);
    p.y = double(m_halfHeight / s.referenceSize) * y + double(m_halfHeight);
    const float s0 = std::max(0.0f, (r[6] - 0.5f) * s.sizeSpread + s.startSize);
    const float s1 = std::max(0.0f, (r[6] - 0.5f) * s.sizeSpread + s.endSize);
    // At least one pixel wide, which also keeps the divisor in texel() above 0.
    p.size = std::max(1.0f, float(m_textureWidth) * ((s1 - s0) * a + s0));
    p.alpha = alphaFactor(s.alphaCurve, a, s.fadeFraction, s.minAlpha, s.maxAlpha);

    // Cells are a quarter of the canvas on each axis, so the canvas has 4 x 4 of them, one bit
    // each.
    const double cellWidth = double(m_halfWidth) / 2, cellHeight = double(m_halfHeight) / 2;
    // A particle thrown to no finite place (a stored speed that is not a
    // number) covers no cell.
    if (cellWidth <= 0 || cellHeight <= 0 || !std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const auto cell = [](double v, double extent) {
        return qint64(std::floor(std::clamp(v / extent, -1e9, 1e9)));
    };
    const double half = double(p.size) / 2;
    const qint64 c0 = cell(p.x - half, cellWidth), c1 = cell(p.x + half, cellWidth);
    const qint64 r0 = cell(p.y - half, cellHeight), r1 = cell(p.y + half, cellHeight);
    // The bit depends on the column modulo 32 and the row modulo 8 only.
    for (qint64 row = r0; row <= std::min(r1, r0 + 7); ++row)
        for (qint64 column = c0; column <= std::min(c1, c0 + 31); ++column) {
            // Row 1, column 2 is bit 6. The double modulo keeps negative cells in 0 to 31. Cells
            // off the canvas can share a bit with one on it (row 0, column 4 is also bit 4); that
            // costs an extra test in sampleAt() but no wrong pixel, as texel() checks the exact
            // extent.
            const qint64 bit = ((4 * row + column) % 32 + 32) % 32;
            p.cells = quint16(p.cells | (bit < 16 ? (1u << bit) : 0u));
        }
}

// Picks the nearest texel, or a clear colour outside the particle's square. A 20-pixel particle on
// a 100-pixel texture reads texel 2 at qx = 0 and texel 97 at qx = 19.
RGBData ParticleField::texel(const Particle &p, int x, int y) const
{
    const RGBData none{0, 0, 0, 0, 128, 0x1F};
    if (!m_settings.texture)
        return none;
    const double side = std::round(double(p.size));
    const double qx = std::round(double(x) - p.x + double(p.size) / 2);
    const double qy = std::round(double(y) - p.y + double(p.size) / 2);
    if (!(qx >= 0 && qy >= 0 && qx < side && qy < side))
        return none;
    const QImage &texture = *m_settings.texture;
    const int tx = std::min(int((qx + 0.5) * texture.width() / side), texture.width() - 1);
    const int ty = std::min(int((qy + 0.5) * texture.height() / side), texture.height() - 1);
    const QRgb rgb = reinterpret_cast<const QRgb *>(texture.constScanLine(ty))[tx];
    return RGBData{quint8(qRed(rgb)), quint8(qGreen(rgb)), quint8(qBlue(rgb)), quint8(qAlpha(rgb)), 128, 0x1F};
}

RGBData ParticleField::sampleAt(int x, int y) const
{
    RGBData out = m_settings.background;
    if (!m_valid || m_halfWidth <= 0 || m_halfHeight <= 0)
        return out;
    // Must use the same cell size and bit formula as update(), or particles would vanish from
    // parts of the canvas.
    const qint64 column = qint64(std::floor(double(x) * 2 / double(m_halfWidth)));
    const qint64 row = qint64(std::floor(double(y) * 2 / double(m_halfHeight)));
    const qint64 index = ((column + 4 * row) % 32 + 32) % 32;
    if (index >= 16)
        return out;
    const quint16 bit = quint16(1u << index);
    const RGBData &first = m_settings.startColour, &second = m_settings.endColour;
    const bool firstSet = first.mask >= 0x1F, secondSet = second.mask >= 0x1F;
    // Runs from the youngest to the oldest, so the oldest particle is composited last.
    for (auto it = m_particles.rbegin(); it != m_particles.rend(); ++it) {
        if (!(it->cells & bit))
            continue;
        RGBData t = texel(*it, x, y);
        if (t.alpha == 0)
            continue;
        // The tint replaces the texel's red, green and blue but keeps its alpha. If just one of
        // the two colours is set, the texel's own colour serves as the other end.
        if (firstSet || secondSet) {
            const RGBData a = firstSet ? first : t, b = secondSet ? second : t;
            const float f = it->age;
            RGBData c = a;
            if (!(a == b || f <= 0)) {
                if (f >= 1) {
                    c = b;
                } else {
                    // Computed as signed integers because the difference may be negative: 200 to
                    // 100 at f = 0.25 gives 200 - 25 = 175.
                    c.red = quint8(int(a.red) + int(float(int(b.red) - int(a.red)) * f));
                    c.green = quint8(int(a.green) + int(float(int(b.green) - int(a.green)) * f));
                    c.blue = quint8(int(a.blue) + int(float(int(b.blue) - int(a.blue)) * f));
                }
            }
            t.red = c.red;
            t.green = c.green;
            t.blue = c.blue;
        }
        t.mask |= 0x07;
        // An alpha factor that is not a number leaves the texel transparent.
        const float alpha = std::trunc(float(t.alpha) * it->alpha);
        t.alpha = quint8(alpha > 0 ? std::min(alpha, 255.0f) : 0.0f);
        t.mask |= 0x08;
        out = compositeColour(t, out, m_settings.additive);
    }
    return out;
}

// Scales the colour by its alpha, as if laid over black, and leaves the alpha itself unchanged:
// red 200 at alpha 128 becomes 100.
RGBData ParticleField::colourAt(int x, int y) const
{
    RGBData c = sampleAt(x, y);
    c.red = quint8(c.red * c.alpha / 255);
    c.green = quint8(c.green * c.alpha / 255);
    c.blue = quint8(c.blue * c.alpha / 255);
    c.mask |= 0x07;
    return c;
}
