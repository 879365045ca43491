/*
 * Declares the two flicker templates through one macro, since both override the same five hooks
 * and differ only in their bodies. Neither has data members, so what they show and edit lives
 * wholly in the block passed to each hook.
 */
#pragma once

// Type-9 templates whose targets flicker through a gradient: fixed fire
// colours, and a user colour fading through black.

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

// The identity macro opens a public section, which also makes the inherited constructors public;
// the hooks then go under protected. A template that needs its own members, such as a colour
// memory, does not fit this macro and needs a class written out.
#define PRESET_TEMPLATE_FLICKER(Class)                                                                       \
    class Class : public PresetTemplate<9>                                                                   \
    {                                                                                                        \
        PRESET_TEMPLATE_BUILT_IN(Class)                                                                      \
        using PresetTemplate<9>::PresetTemplate;                                                             \
                                                                                                             \
    protected:                                                                                               \
        void writeDefaults(ContentParameters &block) override;                                               \
        QVariant doValue(const ContentParameters &block, PropertyKey key) const override;                    \
        void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;          \
        void doRandomise(ContentParameters &block) override;                                                 \
        QIcon doPreview(const ContentParameters &block, QSize size) const override;                          \
    };

PRESET_TEMPLATE_FLICKER(FlickerPresetTemplate)
PRESET_TEMPLATE_FLICKER(NebulaPresetTemplate)

#undef PRESET_TEMPLATE_FLICKER

} // namespace PresetTemplates
