#pragma once

// Templates simulated over a pixel matrix: particles, expanding rings drawn
// from a gradient, and tiles that step through colour groups.

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

#define PRESET_TEMPLATE_PARTICLES_OPERATIONS                                                                 \
protected:                                                                                                   \
    void writeDefaults(ContentParameters &block) override;                                                   \
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;                        \
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;              \
    void doRandomise(ContentParameters &block) override;

class EscapeVelocityPresetTemplate : public PresetTemplate<203>
{
    PRESET_TEMPLATE_BUILT_IN(EscapeVelocityPresetTemplate)
    using PresetTemplate<203>::PresetTemplate;
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class OutbreakPresetTemplate : public PresetTemplate<211>
{
    PRESET_TEMPLATE_BUILT_IN(OutbreakPresetTemplate)
    using PresetTemplate<211>::PresetTemplate;
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// One preview serves the three ring templates.
class RingTemplate : public PresetTemplate<217>
{
public:
    using PresetTemplate<217>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class RaindropsPresetTemplate : public RingTemplate
{
    PRESET_TEMPLATE_BUILT_IN(RaindropsPresetTemplate)
    using RingTemplate::RingTemplate;
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
};

class SteamCloudPresetTemplate : public RingTemplate
{
    PRESET_TEMPLATE_BUILT_IN(SteamCloudPresetTemplate)
    using RingTemplate::RingTemplate;
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
};

class SunshotPresetTemplate : public RingTemplate
{
    PRESET_TEMPLATE_BUILT_IN(SunshotPresetTemplate)
    using RingTemplate::RingTemplate;
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
};

// Keeps the fade fraction so that a new loop time keeps the fade's share.
class BenthorelPresetTemplate : public PresetTemplate<214>
{
    PRESET_TEMPLATE_BUILT_IN(BenthorelPresetTemplate)
    using PresetTemplate<214>::PresetTemplate;
    double fadeFraction() const { return m_fraction; }
    PRESET_TEMPLATE_PARTICLES_OPERATIONS
    bool doLoad(const ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;

private:
    double m_fraction = 0.0;
};

#undef PRESET_TEMPLATE_PARTICLES_OPERATIONS

// The colour between a and b at x, as Outbreak's second colour draws it.
RGBData blendColours(const RGBData &a, const RGBData &b, double x);

} // namespace PresetTemplates
