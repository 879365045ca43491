#pragma once

#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/presets/min_std_random.h"
#include "lx_engine/programming/spatial_pattern.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

class Lkel;
class LookBuilder;
class TimelineFragment;
struct FixtureModelElement;

// The compact presets: a set-up once per timeline element that fills the
// kind record (false: nothing to build), then one emission per target that
// writes its look elements. Group kinds are placed by position i of n,
// matrix kinds by pixel column and row.

// Kinds 11 (single colour) and 8 (white).
class SolidColourPreset
{
public:
    // The element code of effects 0 to 5; -1 for any other.
    static int effectCode(quint32 effect);

    bool setup(const TimelineFragment &element);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder) const;

    qint32 period() const { return m_period; }

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    int m_code = 0;
    quint32 m_effect = 0;
    quint32 m_offsetStyle = 0;
    bool m_spreadSense = false;
    quint32 m_cyan = 0, m_magenta = 0, m_yellow = 0, m_temperature = 0;
    quint32 m_level1 = 0, m_level2 = 0;
};

// Kind 4.
class StrobePreset
{
public:
    bool setup(const TimelineFragment &element);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder) const;

    qint32 period() const { return m_period; }
    qint32 width() const { return m_width; }

private:
    quint32 m_contentMode = 0;
    quint32 m_cyan = 0, m_magenta = 0, m_yellow = 0, m_intensity = 0, m_temperature = 0;
    bool m_strobeMode = false;
    qint32 m_period = 0;
    qint32 m_width = 0;
};

// Kind 6: a colour sequence chased over the positions.
class ColourSequenceChasePreset
{
public:
    bool setup(const TimelineFragment &element, LookBuilder &builder);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder) const;

    qint32 period() const { return m_period; }
    qint32 hold() const { return m_hold; }
    int stepTime() const { return m_stepTime; }
    int sequenceIndex() const { return m_sequence; }

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    qint32 m_hold = 0;
    int m_stepTime = 0;
    int m_sequence = -1;
    bool m_spreadSense = false;
    quint32 m_spreadMode = 0;
    bool m_alternate = false;
};

// Kind 209: a colour sequence laid over a spatial pattern.
class AcidSymmetryPreset
{
public:
    bool setup(const TimelineFragment &element, int width, int height, LookBuilder &builder);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;

    qint32 period() const { return m_period; }
    qint32 startPhase() const { return m_startPhase; }

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    qint32 m_startPhase = 0;
    qint32 m_hold = 0;
    int m_sequence = -1;
    bool m_direction = false;
    bool m_alternate = false;
    SpatialPattern m_pattern;
};

// Kind 2: the colour channels step through full-brightness samples while
// the intensity holds the first sample's brightness.
class ColourSamplePreset
{
public:
    bool setup(const TimelineFragment &element, LookBuilder &builder);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder) const;

    quint32 brightness() const { return m_brightness; }

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    qint32 m_hold = 0;
    int m_sequence = -1;
    bool m_spreadSense = false;
    quint32 m_offsetStyle = 0;
    quint32 m_brightness = 0;
};

// Kind 202: a steady gradient along a spatial pattern.
class GradientPatternPreset
{
public:
    bool setup(const TimelineFragment &element, int width, int height);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;

private:
    quint32 m_contentMode = 0;
    SpatialPattern m_pattern;
    ColourGradient m_gradient;
};

// Kind 3: the controllers turn the hue, spread over the positions.
class RainbowChasePreset
{
public:
    bool setup(const TimelineFragment &element);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder) const;

    bool alternate() const { return m_alternate; }

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    quint32 m_hue = 0, m_saturation = 0, m_value = 0, m_temperature = 0;
    bool m_spreadSense = false;
    quint32 m_offsetStyle = 0;
    quint32 m_spreadScale = 65536;
    bool m_alternate = false;
};

// Kind 201: the hue turned over a spatial pattern.
class RainbowHaloPreset
{
public:
    bool setup(const TimelineFragment &element, int width, int height);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;

private:
    quint32 m_contentMode = 0;
    qint32 m_period = 1;
    quint32 m_hue = 0, m_saturation = 0, m_value = 0, m_temperature = 0;
    bool m_direction = false;
    SpatialPattern m_pattern;
};

// Kind 9: per-target random flicker values over a sequence sampled from the
// gradient; the controllers pick its steps at random.
class FlickerPreset
{
public:
    static constexpr int STEPS = 20;

    bool setup(const TimelineFragment &element, LookBuilder &builder);
    // Not const: each target after the first takes the next random value.
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder);

    quint32 intensityMaximum() const { return m_maximum; }
    quint32 currentRandom() const { return m_random; }
    int sequenceIndex() const { return m_sequence; }

private:
    quint32 m_contentMode = 0;
    qint32 m_halfTime = 0;
    quint32 m_random = 0;
    bool m_sameForAll = false;
    quint32 m_timeBits = 0;
    quint32 m_settings[3] = {0, 0, 0};
    quint32 m_maximum = 1;
    int m_sequence = -1;
    std::unique_ptr<MinStdRandom> m_generator;
};

// Kind 5: two-colour effects with a random period, phase and width each.
class ShimmerPreset
{
public:
    // The seed from the first target id, the number of positions and the
    // element's number in its timeline.
    static quint32 seedFor(quint32 firstTargetId, quint32 positions, quint32 elementNumber);

    bool setup(const TimelineFragment &element, quint32 firstTargetId, quint32 positions, quint32 elementNumber);
    void emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                    int fadeTime, int delay, LookBuilder &builder);

private:
    quint32 m_contentMode = 0;
    quint32 m_basePeriod = 0;
    quint32 m_density = 1024;
    ColourSpans m_spans{};
    std::unique_ptr<MinStdRandom> m_generator;
};

// The tiles of kind 214, their random split values and colour groups.
class BenthorelTiling
{
public:
    BenthorelTiling(const BenthorelParameters &block, int width, int height, int durationMs, bool normalise);

    // A block whose tile size, groups or steps are 0 cannot be tiled.
    static bool usable(const BenthorelParameters &block);

    int cellAt(int x, int y) const;
    void registerSequences(LookBuilder &builder);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int cellCount() const { return int(m_values.size()); }
    quint32 value(int cell) const { return m_values[size_t(cell)]; }
    int groups() const { return m_groups; }
    int steps() const { return m_steps; }
    qint32 period() const { return m_period; }
    qint32 hold() const { return m_hold; }
    const RGBData &colour(int group, int step) const { return m_colours[size_t(group * m_steps + step)]; }
    quint32 intensity(int group, int step) const { return m_intensities[size_t(group * m_steps + step)]; }
    int sequenceIndex(int group) const { return m_sequences[size_t(group)]; }

private:
    int m_tileWidth, m_tileHeight, m_levels;
    int m_groups, m_steps;
    int m_columns = 0, m_rows = 0;
    qint32 m_period = 1, m_hold = 4095;
    std::vector<quint32> m_values;
    std::vector<RGBData> m_colours;
    std::vector<quint32> m_intensities;
    std::vector<int> m_sequences;
};

// Kind 214.
class TiledBlocksPreset
{
public:
    bool setup(const TimelineFragment &element, int width, int height, LookBuilder &builder);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;

    const BenthorelTiling *tiling() const { return m_tiling.get(); }

private:
    quint32 m_contentMode = 0;
    std::unique_ptr<BenthorelTiling> m_tiling;
};

// Icons of the compact presets at the given size.
namespace CompactPreviews {
QImage solidColour(const SolidColourParameters &block, QSize size);
QImage white(const SolidColourParameters &block, QSize size);
QImage strobe(const StrobeParameters &block, QSize size);
QImage colourSequence(const ColourSequenceParameters &block, QSize size);
QImage colourSample(const ColourSampleParameters &block, QSize size);
QImage acidSymmetry(const AcidSymmetryParameters &block, QSize size);
QImage gradient(const GradientPresetParameters &block, QSize size);
QImage rainbowChase(const RainbowParameters &block, QSize size);
QImage rainbowHalo(const RainbowHaloParameters &block, QSize size);
QImage flicker(const FlickerParameters &block, QSize size);
QImage shimmer(const ShimmerParameters &block, QSize size);
QImage tiledBlocks(const BenthorelParameters &block, QSize size);
} // namespace CompactPreviews
