#pragma once

#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/spatial_pattern.h"

#include <QImage>
#include <QtGlobal>

class LookBuilder;
class TimelineEl;
class TimelineFragment;
struct FixtureModelElement;

// What the two-colour chases and halos share: a period, a phase, the shape
// code and the spans from the second colour to the first.
struct TwoColourWave
{
    quint32 contentMode = 0;
    quint32 period = 1;
    quint32 phase = 0;
    quint32 width = 0;
    int shapeCode = 0;
    bool alternate = false;
    bool curve = false;
    ColourSpans spans{};

    // Writes channel 0 and the colour channels the fixture element takes,
    // with word 2 and the scaled values already set.
    void addChannels(Lkel &element, const FixtureModelElement &model, int duration, LookBuilder &builder) const;
    quint8 elementType() const;
};

// Content kind 7: two colours chasing over the positions of a group row.
class ColourOnColourChase
{
public:
    bool setup(const TimelineFragment &element);
    void emitTarget(int position, int positionCount, quint16 targetId, const FixtureModelElement &model, int row,
                    int duration, int fadeTime, int delay, LookBuilder &builder) const;
    const TwoColourWave &wave() const { return m_wave; }

private:
    TwoColourWave m_wave;
    bool m_inStep = false;
    bool m_directionFlag = false;
};

// Content kind 204: the same wave laid over a matrix by a spatial pattern.
class ColourOnColourHalo
{
public:
    bool setup(const TimelineFragment &element, unsigned width, unsigned height);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;
    const TwoColourWave &wave() const { return m_wave; }

private:
    TwoColourWave m_wave;
    bool m_directionFlag = false;
    SpatialPattern m_pattern;
};

// Content kind 12: one block of the first colour travelling along a group row.
class BurstChase
{
public:
    // positionCount: the positions of the target list, used when the block
    // gives no group count of its own.
    bool setup(const TimelineFragment &element, quint32 positionCount);
    void emitTarget(int position, int positionCount, quint16 targetId, const FixtureModelElement &model, int row,
                    int duration, int fadeTime, int delay, LookBuilder &builder) const;
    const TwoColourWave &wave() const { return m_wave; }
    double units() const { return m_units; }
    double gap() const { return m_gap; }

private:
    TwoColourWave m_wave;
    quint32 m_burstWidth = 0;
    double m_units = 100.0;
    double m_gap = 1.0;
    bool m_reverse = false;
};

// Content kind 218: the burst travelling across a matrix along a pattern.
class BurstHalo
{
public:
    bool setup(const TimelineFragment &element, unsigned width, unsigned height);
    void emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                   int fadeTime, int delay, LookBuilder &builder) const;
    const TwoColourWave &wave() const { return m_wave; }

private:
    TwoColourWave m_wave;
    quint32 m_burstWidth = 0;
    double m_units = 100.0;
    double m_gap = 1.0;
    bool m_reverse = false;
    SpatialPattern m_pattern;
};

// The icon of a chase or halo (content kinds 7, 12, 204 and 218); a null
// image for any other kind.
QImage chasePresetPreview(const TimelineEl &content, int width, int height);
