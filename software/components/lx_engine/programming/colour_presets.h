#pragma once

#include "lx_engine/programming/colour_spans.h"

#include "lx_objects/programming/colour_gradient.h"

class LookBuilder;
class TimelineFragment;
struct FixtureModelElement;

// Content kind 1: a gradient laid across the groups of targets.
class GradientSpreadPreset
{
public:
    bool setup(const TimelineFragment &element);
    void emitTarget(int groupIndex, int groupCount, quint16 targetId, const FixtureModelElement &model, int row,
              int duration, int fadeTime, int delay, LookBuilder &builder) const;

private:
    quint32 m_contentMode = 0;
    ColourGradient m_gradient;
};

// Content kind 13: a fade from a first to a second colour.
class ColourFadePreset
{
public:
    bool setup(const TimelineFragment &element);
    void emitTarget(int groupIndex, int groupCount, quint16 targetId, const FixtureModelElement &model, int row,
              int duration, int fadeTime, int delay, LookBuilder &builder) const;

    const ColourSpans &spans() const { return m_spans; }

private:
    quint32 m_contentMode = 0;
    ColourSpans m_spans{};
};
