/*
 * Turns a list of template classes into factories that can be called without knowing the concrete
 * type. A caller makes one FuzzLibrary, walks makers() and passes the library to each factory,
 * which returns a newly made template owned by the caller. The templates are constructed with a
 * reference to that library, so it should be kept alive for as long as they are.
 */
#pragma once

// Every built-in template, for the block fuzz target and its seed writer.

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/templates_flicker.h"
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_particles.h"
#include "lx_gui/presets/templates_patterns.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"
#include "lx_gui/presets/templates_two_colour.h"
#include "lx_gui/presets/templates_uniform.h"

#include <functional>
#include <memory>
#include <vector>

namespace TemplatesFuzz {

// Has no default template to offer: the uuid it returns is null.
class FuzzLibrary : public PresetTemplates::Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

using Maker = std::function<std::unique_ptr<PresetTemplates::AbstractPresetTemplate>(PresetTemplates::Library &)>;

// Wraps the constructor of T in a common signature. The unique_ptr to T becomes one to the base
// class on return, so T must derive from AbstractPresetTemplate.
template <typename T> Maker maker()
{
    return [](PresetTemplates::Library &library) { return std::make_unique<T>(library); };
}

// Being inline, the function has one static list for the whole program, however many sources
// include it. The list is filled on the first call.
inline const std::vector<Maker> &makers()
{
    using namespace PresetTemplates;
    // Callers keep this order when they build their entries. A new template needs its line here
    // and its header above, or the users of this list pass it by.
    static const std::vector<Maker> list{
        maker<AcidSymmetryPresetTemplate>(),        maker<AmorphousPresetTemplate>(),
        maker<ColdWaterPresetTemplate>(),           maker<AuroraPresetTemplate>(),
        maker<BarcodePresetTemplate>(),             maker<BrimstonePresetTemplate>(),
        maker<ChasePresetTemplate>(),               maker<ColourSamplePresetTemplate>(),
        maker<ColourSequenceChasePresetTemplate>(), maker<ColourSequencePresetTemplate>(),
        maker<ColourSequenceHaloPresetTemplate>(),  maker<ColourSequenceWipePresetTemplate>(),
        maker<DreamingCityPresetTemplate>(),        maker<RevolutionPresetTemplate>(),
        maker<ShowTheWayPresetTemplate>(),          maker<ColourStormPresetTemplate>(),
        maker<MagmaFlowPresetTemplate>(),           maker<NeoPresetTemplate>(),
        maker<PlasmaWebPresetTemplate>(),           maker<CurtainsInTheBreezePresetTemplate>(),
        maker<FluctuationPresetTemplate>(),         maker<HaloPresetTemplate>(),
        maker<RadarPresetTemplate>(),               maker<RadioactiveDecayPresetTemplate>(),
        maker<WipePresetTemplate>(),                maker<YinYangPresetTemplate>(),
        maker<SingleHaloPresetTemplate>(),          maker<SingleWipePresetTemplate>(),
        maker<RainbowPresetTemplate>(),             maker<RainbowChasePresetTemplate>(),
        maker<RainbowHaloPresetTemplate>(),         maker<RainbowWipePresetTemplate>(),
        maker<GradientPresetTemplate>(),            maker<VignettePresetTemplate>(),
        maker<OscillatePresetTemplate>(),           maker<SingleChasePresetTemplate>(),
        maker<SingleColourPresetTemplate>(),        maker<WhitePresetTemplate>(),
        maker<StrobePresetTemplate>(),              maker<ShimmerPresetTemplate>(),
        maker<FlickerPresetTemplate>(),             maker<NebulaPresetTemplate>(),
        maker<EscapeVelocityPresetTemplate>(),      maker<OutbreakPresetTemplate>(),
        maker<RaindropsPresetTemplate>(),           maker<SteamCloudPresetTemplate>(),
        maker<SunshotPresetTemplate>(),             maker<BenthorelPresetTemplate>(),
    };
    return list;
}

} // namespace TemplatesFuzz
