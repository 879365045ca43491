/*
 * Declares six preset templates as thin subclasses of PresetTemplate<N>, each with a different
 * number and its own version of the same five operations. A macro gives each class those
 * overrides: filling a ContentParameters block, reading and writing one property by key,
 * randomising, and drawing a preview. The block comes in as an argument each time, so the classes
 * declare no data of their own, except the strobe, which also overrides doLoad.
 */
#pragma once

// Templates that act on the targets of a group row: waveforms, one burst,
// steady colours, flashes and a per-target shimmer.

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

// Leaves the class in protected access, so a public member has to stand before the macro, as
// onFraction() does.
#define PRESET_TEMPLATE_UNIFORM_OPERATIONS                                                                   \
protected:                                                                                                   \
    void writeDefaults(ContentParameters &block) override;                                                   \
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;                        \
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;              \
    void doRandomise(ContentParameters &block) override;                                                     \
    QIcon doPreview(const ContentParameters &block, QSize size) const override;

class OscillatePresetTemplate : public PresetTemplate<7>
{
    PRESET_TEMPLATE_BUILT_IN(OscillatePresetTemplate)
    using PresetTemplate<7>::PresetTemplate;
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
};

class SingleChasePresetTemplate : public PresetTemplate<12>
{
    PRESET_TEMPLATE_BUILT_IN(SingleChasePresetTemplate)
    using PresetTemplate<12>::PresetTemplate;
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
};

class SingleColourPresetTemplate : public PresetTemplate<11>
{
    PRESET_TEMPLATE_BUILT_IN(SingleColourPresetTemplate)
    using PresetTemplate<11>::PresetTemplate;
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
};

class WhitePresetTemplate : public PresetTemplate<8>
{
    PRESET_TEMPLATE_BUILT_IN(WhitePresetTemplate)
    using PresetTemplate<8>::PresetTemplate;
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
};

// Keeps the on fraction so that a new rate keeps the flash's share.
class StrobePresetTemplate : public PresetTemplate<4>
{
    PRESET_TEMPLATE_BUILT_IN(StrobePresetTemplate)
    using PresetTemplate<4>::PresetTemplate;
    double onFraction() const { return m_onFraction; }
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
    bool doLoad(const ContentParameters &block) override;

private:
    // Lives in the template and not in the block; doValue and doPreview are const, so they can
    // read it but not update it.
    double m_onFraction = 0.0;
};

class ShimmerPresetTemplate : public PresetTemplate<5>
{
    PRESET_TEMPLATE_BUILT_IN(ShimmerPresetTemplate)
    using PresetTemplate<5>::PresetTemplate;
    PRESET_TEMPLATE_UNIFORM_OPERATIONS
};

#undef PRESET_TEMPLATE_UNIFORM_OPERATIONS

} // namespace PresetTemplates
