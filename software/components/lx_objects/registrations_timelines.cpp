#include "lx_objects/registrations.h"

#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/cue_macro.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/dali_macro.h"
#include "lx_objects/programming/dimmer_curve.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/programming/timeline.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;
using LxObjects::classFactory;
using LxObjects::valueFactory;

void *makeCueMacro()
{
    auto *macro = new CueMacro;
    macro->clear();
    return macro;
}

// Timelines, cuelists, curves, crossfade paths, effect tables and colour gradients.
const Registration timelinesTable[] = {
    {102, "TimelineProperties", valueFactory<TimelineProperties>()},
    {110, "Timeline", classFactory<Timeline>()},
    {174, "Cue", valueFactory<Cue>()},
    {175, "TimelineOptions", valueFactory<TimelineOptions>()},
    {176, "Cuelist", classFactory<Cuelist>()},
    {185, "ColourGradient", valueFactory<ColourGradient>()},
    {194, "ContourParameters", valueFactory<ContourParameters>()},
    {196, "TimelineFragment", &Registry::factoryFor<TimelineFragment, sortvector_el>},
    {208, "CrossfadePath", classFactory<CrossfadePath>()},
    {209, "FxTable", classFactory<FxTable>()},
    {210, "DimmerCurve", classFactory<DimmerCurve>()},
    {273, "ParticleSystem", valueFactory<ParticleSystem>()},
    {274, "CueMacro", &makeCueMacro},
    {403, "DaliMacro", valueFactory<DaliMacro>()},
};

} // namespace

int LxObjects::Registrations::timelines()
{
    return int(sizeof(timelinesTable) / sizeof(timelinesTable[0]));
}
