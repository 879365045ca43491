/*
 * Declares templates for turning hues and for steady two-colour gradients, in three families that
 * each bind one PresetTemplate number and one preview. The concrete classes add the four hooks
 * that write defaults, read a property, write a property and randomise, all working on the block
 * passed in. A short-lived macro declares the classes that need nothing more, while Vignette is
 * written out because it carries a position table.
 */
#pragma once

#include "lx_gui/presets/template_common.h"

#include <array>

namespace PresetTemplates {

// One preview serves both hue-turning group templates.
class RainbowGroupTemplate : public PresetTemplate<3>
{
public:
    using PresetTemplate<3>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// One preview serves both hue-turning matrix templates.
class RainbowPatternTemplate : public PresetTemplate<201>
{
public:
    using PresetTemplate<201>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// One preview serves both steady gradient templates.
class SteadyGradientTemplate : public PresetTemplate<202>
{
public:
    using PresetTemplate<202>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// The class body starts private, and the hooks are protected, so outside code reaches them through
// the base class. The expansion already ends in a semicolon, so uses need none. A class with extra
// members cannot be made this way and has to be spelled out.
#define PRESET_TEMPLATE_RAINBOW(Class, Base)                                                                 \
    class Class : public Base                                                                                \
    {                                                                                                        \
        PRESET_TEMPLATE_BUILT_IN(Class)                                                                      \
        using Base::Base;                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        void writeDefaults(ContentParameters &block) override;                                               \
        QVariant doValue(const ContentParameters &block, PropertyKey key) const override;                    \
        void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;          \
        void doRandomise(ContentParameters &block) override;                                                 \
    };

// The second argument decides the preview and the PresetTemplate number, not just the base: Chase
// gets 3, Halo gets 201 and Gradient gets 202.
PRESET_TEMPLATE_RAINBOW(RainbowPresetTemplate, RainbowGroupTemplate)
PRESET_TEMPLATE_RAINBOW(RainbowChasePresetTemplate, RainbowGroupTemplate)
PRESET_TEMPLATE_RAINBOW(RainbowHaloPresetTemplate, RainbowPatternTemplate)
PRESET_TEMPLATE_RAINBOW(RainbowWipePresetTemplate, RainbowPatternTemplate)
// Colour index 0 is the point at 0xFFFF, any other the point at 0.
PRESET_TEMPLATE_RAINBOW(GradientPresetTemplate, SteadyGradientTemplate)
#undef PRESET_TEMPLATE_RAINBOW

class VignettePresetTemplate : public SteadyGradientTemplate
{
    PRESET_TEMPLATE_BUILT_IN(VignettePresetTemplate)
    using SteadyGradientTemplate::SteadyGradientTemplate;

protected:
    // Places the starting colours through m_positions, the same table that reads and writes use,
    // so the meaning of a colour index is settled in one spot.
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    // Works by calling doSetValue for each property, so it follows any change made to that method.
    void doRandomise(ContentParameters &block) override;

private:
    // Colour index 0 is the point at the first position, any other the second.
    const std::array<quint16, 2> m_positions{{0, 0xFFFF}};
};

} // namespace PresetTemplates
