#pragma once

#include "lx_objects/programming/timeline_el.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// What a particle effect simulates; particle quantities are in reference
// units (the grid spans +-referenceSize from its centre), times in ms.
struct ParticleSettings
{
    quint32 cycleTime = 2000;
    quint32 lifetime = 2000;
    quint32 count = 20;
    quint32 seed = 0;
    float referenceSize = 100.0f;
    std::shared_ptr<const QImage> texture;
    RGBData background{0, 0, 0, 0, 128, 0x1F};
    double originX = 0, originY = 0, spreadX = 0, spreadY = 0;
    float speed = 100.0f, speedSpread = 0;
    float angle = 0, angleSpread = 360.0f;
    double gravityX = 0, gravityY = 0;
    float drag = 0;
    float radialAccel = 0, radialSpread = 0;
    float tangentialAccel = 0, tangentialSpread = 0;
    float startSize = 0.15f, endSize = 0.75f, sizeSpread = 0;
    RGBData startColour, endColour;
    bool additive = false;
    quint16 alphaCurve = 4;
    float fadeFraction = 0.2f;
    float minAlpha = 0, maxAlpha = 0.75f;
};

// Raw resource files by path, shared by all threads; a file that cannot be
// read yields empty contents and is not remembered.
class TextureCache
{
public:
    static QByteArray contents(const QString &path);
};

// The orb texture of the particle presets: 100 x 100 ARGB, or null when the
// resource is missing or damaged.
std::shared_ptr<const QImage> particleOrbTexture();

void configureOutbreakParticles(int width, int height, quint32 seed, quint32 loop, quint32 count, quint32 lifetime,
                                float speedFactor, float maxAlpha, bool transparent, const RGBData &background,
                                const RGBData &first, const RGBData &second, ParticleSettings &settings);
void configureEscapeVelocityParticles(int width, int height, quint32 seed, quint32 count, quint32 speed,
                                      float maxAlpha, const RGBData &colour, bool transparent,
                                      const RGBData &background, ParticleSettings &settings);

// A deterministic particle simulation at any moment of its loop: emission
// slots with seeded random properties, each live particle integrated from
// its birth.
class ParticleField
{
public:
    // Slots beyond this are refused: each holds seven floats.
    static constexpr quint64 MAX_SLOTS = quint64(1) << 22;

    // The emission slots of the settings, in 64 bits.
    static quint64 slotCount(const ParticleSettings &settings);

    // Each time set integrates every live particle from its birth, one step
    // per 33 ms of life: settings asking for more steps than this are
    // refused, so a stored block cannot stall a preview or a build.
    static constexpr quint64 MAX_STEPS = quint64(1) << 27;
    static quint64 stepCount(const ParticleSettings &settings);

    ParticleField(int width, int height, const ParticleSettings &settings);

    // False when the settings ask for more slots than MAX_SLOTS or more
    // steps than MAX_STEPS.
    bool valid() const { return m_valid; }
    quint32 slotTotal() const { return m_slots; }
    quint32 liveCount() const { return m_count; }
    float phase() const { return m_phase; }

    void setTime(quint32 ms);
    RGBData sampleAt(int x, int y) const;
    RGBData colourAt(int x, int y) const;

    struct Particle
    {
        double x = 0, y = 0;
        float size = 1;
        float alpha = 0;
        float age = 0;
        quint16 cells = 0;
    };
    const std::vector<Particle> &particles() const { return m_particles; }

    // The alpha factor of a curve at age fraction a.
    static float alphaFactor(quint16 curve, float a, float fade, float minAlpha, float maxAlpha);

private:
    void update(int i, const float *r);
    RGBData texel(const Particle &p, int x, int y) const;

    ParticleSettings m_settings;
    bool m_valid = true;
    int m_width, m_height;
    float m_halfWidth, m_halfHeight;
    int m_textureWidth = 0;
    quint32 m_slots = 0;
    quint32 m_count = 0;
    std::vector<float> m_random;
    std::vector<float> m_window;
    float m_phase = 0;
    std::vector<Particle> m_particles;
};
