/*
 * Declares seven two-colour presets with one macro, since their classes differ only in name and
 * base. Two small bases fix the PresetTemplate argument and supply the preview, while each
 * generated class declares its own defaults, reading, writing and randomising.
 */
#pragma once

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

// One preview serves every two-colour wave template.
class TwoColourWaveTemplate : public PresetTemplate<204>
{
public:
    using PresetTemplate<204>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// One preview serves both single-burst templates.
class SingleBurstTemplate : public PresetTemplate<218>
{
public:
    using PresetTemplate<218>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

// PRESET_TEMPLATE_BUILT_IN must declare displayName and tags, as both are defined per class but
// not listed here. Base constructors are inherited, so a generated class adds none. The expansion
// ends in a semicolon, which is why the uses below carry none.
#define PRESET_TEMPLATE_TWO_COLOUR(Class, Base)                                                              \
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

// The base has to fit the record the class reads: presets on TwoColourWaveTemplate use
// HaloParameters, those on SingleBurstTemplate use SingleHaloParameters. A new entry also needs
// its name, tags and four method bodies defined.
PRESET_TEMPLATE_TWO_COLOUR(HaloPresetTemplate, TwoColourWaveTemplate)
PRESET_TEMPLATE_TWO_COLOUR(RadarPresetTemplate, TwoColourWaveTemplate)
PRESET_TEMPLATE_TWO_COLOUR(RadioactiveDecayPresetTemplate, TwoColourWaveTemplate)
PRESET_TEMPLATE_TWO_COLOUR(WipePresetTemplate, TwoColourWaveTemplate)
PRESET_TEMPLATE_TWO_COLOUR(YinYangPresetTemplate, TwoColourWaveTemplate)
PRESET_TEMPLATE_TWO_COLOUR(SingleHaloPresetTemplate, SingleBurstTemplate)
PRESET_TEMPLATE_TWO_COLOUR(SingleWipePresetTemplate, SingleBurstTemplate)

#undef PRESET_TEMPLATE_TWO_COLOUR

} // namespace PresetTemplates
