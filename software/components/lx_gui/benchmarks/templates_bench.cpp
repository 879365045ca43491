// apply then a 64 x 64 preview, per template and for all of them together
// (what the library does for each entry at start-up), against the reference
// of the same run: filling a 64 x 64 image pixel by pixel with setPixelColor.
// Each row's "x_ref" counter is its time over the reference's. The library's
// construction (all built-ins with their icons) is set against making,
// applying and previewing the same templates directly, in "x_direct".

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_gui/presets/lumek_preset_library.h"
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

#include <benchmark/benchmark.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace PresetTemplates;
using TemplatesBenchClock = std::chrono::steady_clock;

// Measures forty-eight templates and the full library against two baselines timed in the same
// process. One table of names and function pointers drives the single rows, the combined row and
// the direct baseline, so a template added there reaches all three. Each baseline is computed on
// first use and then kept in a function-local static, and callers fetch it before starting their
// own clock so that its cost stays out of their figures. Rows are registered by a static
// initialiser, but the GUI application is created only when a row runs.
const QSize templatesBenchSize(64, 64);

// Called from the rows and from both baselines, since either baseline may be computed before
// anything else has created the application. Once one exists the call returns at once.
void templatesBenchGui()
{
    if (QCoreApplication::instance())
        return;
    // Has to be set before the application is constructed, because the platform plugin is picked
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application keeps using argc and argv after its constructor returns, so they must live
    // as long as it does.
    static int argc = 1;
    static char name[] = "lx_gui_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

class TemplatesBenchLibrary : public Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

// One unit of the reference: a fresh image and 4096 setPixelColor calls. Both the baseline and the
// reference row run this same function, so their figures can be compared.
void templatesBenchReferenceOnce()
{
    QImage image(templatesBenchSize, QImage::Format_RGB32);
    // Multiplying by 4 spreads 0 to 63 over 0 to 252, which stays within the 0 to 255 that QColor
    // accepts.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 4, y * 4, 128));
    benchmark::DoNotOptimize(image.constBits());
}

// Seconds of one reference fill: the best of a few timed batches, taken once
// per run so every ratio divides by the same figure.
double templatesBenchReferenceSeconds()
{
    // The lambda runs on the first call only. The benchmark library may call a row several times
    // while it settles on an iteration count, and the static keeps the divisor the same for all
    // those calls.
    static const double seconds = [] {
        templatesBenchGui();
        // A start value far above a real batch time, so the first batch replaces it.
        double best = 1e9;
        for (int batch = 0; batch < 7; ++batch) {
            const auto start = TemplatesBenchClock::now();
            for (int i = 0; i < 200; ++i)
                templatesBenchReferenceOnce();
            // A batch is 200 fills, so the elapsed time is divided by 200: 10 ms for a batch gives
            // 50 microseconds a fill. Taking the smallest of the seven drops batches slowed by
            // other load.
            best = std::min(best, std::chrono::duration<double>(TemplatesBenchClock::now() - start).count() / 200);
        }
        return best;
    }();
    return seconds;
}

// What the library keeps of a preview: the icon's pixmap at the icon size.
template <typename T> void templatesBenchOnce(Library &library)
{
    T preset(library);
    ContentParameters content;
    preset.apply(content);
    const QPixmap pixmap = preset.preview(content, templatesBenchSize).pixmap(templatesBenchSize);
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

using TemplatesBenchOnce = void (*)(Library &);

// Ties a row's name to the instantiation that does its work; a plain function pointer is enough
// because the instantiations share one signature.
struct TemplatesBenchEntry
{
    const char *name;
    TemplatesBenchOnce once;
};

const std::vector<TemplatesBenchEntry> &templatesBenchEntries()
{
    // Built on first use, which makes it usable from the static initialiser at the end without
    // depending on initialisation order. The names become part of the row names, so changing one
    // breaks comparison with earlier results and existing filters.
    static const std::vector<TemplatesBenchEntry> entries{
        {"AcidSymmetry", templatesBenchOnce<AcidSymmetryPresetTemplate>},
        {"Amorphous", templatesBenchOnce<AmorphousPresetTemplate>},
        {"ColdWater", templatesBenchOnce<ColdWaterPresetTemplate>},
        {"Aurora", templatesBenchOnce<AuroraPresetTemplate>},
        {"Barcode", templatesBenchOnce<BarcodePresetTemplate>},
        {"Brimstone", templatesBenchOnce<BrimstonePresetTemplate>},
        {"Chase", templatesBenchOnce<ChasePresetTemplate>},
        {"ColourSample", templatesBenchOnce<ColourSamplePresetTemplate>},
        {"ColourSequenceChase", templatesBenchOnce<ColourSequenceChasePresetTemplate>},
        {"ColourSequence", templatesBenchOnce<ColourSequencePresetTemplate>},
        {"ColourSequenceHalo", templatesBenchOnce<ColourSequenceHaloPresetTemplate>},
        {"ColourSequenceWipe", templatesBenchOnce<ColourSequenceWipePresetTemplate>},
        {"DreamingCity", templatesBenchOnce<DreamingCityPresetTemplate>},
        {"Revolution", templatesBenchOnce<RevolutionPresetTemplate>},
        {"ShowTheWay", templatesBenchOnce<ShowTheWayPresetTemplate>},
        {"ColourStorm", templatesBenchOnce<ColourStormPresetTemplate>},
        {"MagmaFlow", templatesBenchOnce<MagmaFlowPresetTemplate>},
        {"Neo", templatesBenchOnce<NeoPresetTemplate>},
        {"PlasmaWeb", templatesBenchOnce<PlasmaWebPresetTemplate>},
        {"CurtainsInTheBreeze", templatesBenchOnce<CurtainsInTheBreezePresetTemplate>},
        {"Fluctuation", templatesBenchOnce<FluctuationPresetTemplate>},
        {"Halo", templatesBenchOnce<HaloPresetTemplate>},
        {"Radar", templatesBenchOnce<RadarPresetTemplate>},
        {"RadioactiveDecay", templatesBenchOnce<RadioactiveDecayPresetTemplate>},
        {"Wipe", templatesBenchOnce<WipePresetTemplate>},
        {"YinYang", templatesBenchOnce<YinYangPresetTemplate>},
        {"SingleHalo", templatesBenchOnce<SingleHaloPresetTemplate>},
        {"SingleWipe", templatesBenchOnce<SingleWipePresetTemplate>},
        {"Rainbow", templatesBenchOnce<RainbowPresetTemplate>},
        {"RainbowChase", templatesBenchOnce<RainbowChasePresetTemplate>},
        {"RainbowHalo", templatesBenchOnce<RainbowHaloPresetTemplate>},
        {"RainbowWipe", templatesBenchOnce<RainbowWipePresetTemplate>},
        {"Gradient", templatesBenchOnce<GradientPresetTemplate>},
        {"Vignette", templatesBenchOnce<VignettePresetTemplate>},
        {"Oscillate", templatesBenchOnce<OscillatePresetTemplate>},
        {"SingleChase", templatesBenchOnce<SingleChasePresetTemplate>},
        {"SingleColour", templatesBenchOnce<SingleColourPresetTemplate>},
        {"White", templatesBenchOnce<WhitePresetTemplate>},
        {"Strobe", templatesBenchOnce<StrobePresetTemplate>},
        {"Shimmer", templatesBenchOnce<ShimmerPresetTemplate>},
        {"Flicker", templatesBenchOnce<FlickerPresetTemplate>},
        {"Nebula", templatesBenchOnce<NebulaPresetTemplate>},
        {"EscapeVelocity", templatesBenchOnce<EscapeVelocityPresetTemplate>},
        {"Outbreak", templatesBenchOnce<OutbreakPresetTemplate>},
        {"Raindrops", templatesBenchOnce<RaindropsPresetTemplate>},
        {"SteamCloud", templatesBenchOnce<SteamCloudPresetTemplate>},
        {"Sunshot", templatesBenchOnce<SunshotPresetTemplate>},
        {"Benthorel", templatesBenchOnce<BenthorelPresetTemplate>},
    };
    return entries;
}

// Runs the loop and reports the time per iteration over the reference's.
void templatesBenchMeasure(benchmark::State &state, const std::function<void()> &once)
{
    // Fetched before the clock starts; otherwise the first row to run would also be charged for
    // the 1400 calibration fills.
    const double reference = templatesBenchReferenceSeconds();
    // A separate clock around the loop, because the counter needs the elapsed time in the function
    // itself.
    const auto start = TemplatesBenchClock::now();
    for (auto _ : state)
        once();
    const double seconds = std::chrono::duration<double>(TemplatesBenchClock::now() - start).count();
    // Guards the division when no iteration was completed. As an example, 0.5 s over 1000
    // iterations is 500 microseconds each, and with a 50 microsecond reference x_ref is 10.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

// Measures the reference against itself, so x_ref should come out near 1. A value well away from
// that means the machine's speed changed between calibration and this row, and the other ratios
// are just as unsteady.
void TemplatesSetPixelColorReference(benchmark::State &state)
{
    templatesBenchMeasure(state, templatesBenchReferenceOnce);
}

void TemplatesAllTogether(benchmark::State &state)
{
    templatesBenchGui();
    TemplatesBenchLibrary library;
    // One iteration walks the whole table, so x_ref here is the ratio for all forty-eight
    // templates together and not an average per template.
    templatesBenchMeasure(state, [&library] {
        for (const TemplatesBenchEntry &entry : templatesBenchEntries())
            entry.once(library);
    });
}

// Seconds of making, applying and previewing every built-in directly: the
// best of a few rounds, once per run.
double templatesBenchDirectSeconds()
{
    // Computed once, like the reference. A single library serves all five rounds and is built
    // before the clock starts, so only work on the templates is timed.
    static const double seconds = [] {
        templatesBenchGui();
        TemplatesBenchLibrary library;
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            const auto start = TemplatesBenchClock::now();
            for (const TemplatesBenchEntry &entry : templatesBenchEntries())
                entry.once(library);
            // Not divided by the number of entries: the figure is for a whole pass, to match one
            // library construction, which is also a whole set.
            best = std::min(best, std::chrono::duration<double>(TemplatesBenchClock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

void TemplatesLibraryConstruction(benchmark::State &state)
{
    templatesBenchGui();
    // Declared before the provider so that it is destroyed after it; the folder therefore exists
    // for as long as the provider does.
    QTemporaryDir cache;
    MediaMetaDataProvider provider(cache.path());
    // Must be taken before the clock starts, since the first call runs five full passes over the
    // table.
    const double direct = templatesBenchDirectSeconds();
    const auto start = TemplatesBenchClock::now();
    for (auto _ : state) {
        // The library is constructed and destroyed in each iteration, so its destructor counts
        // too; the provider is shared by all iterations and its construction does not count.
        LumekPresetLibrary library(provider);
        benchmark::DoNotOptimize(library.entries().data());
    }
    const double seconds = std::chrono::duration<double>(TemplatesBenchClock::now() - start).count();
    // Time per construction over one direct pass: 30 ms against 20 ms gives 1.5, meaning half as
    // much again as the bare template work.
    if (state.iterations() > 0)
        state.counters["x_direct"] = seconds / double(state.iterations()) / direct;
}

// The value is never read; the initialiser is there for its side effect of registering the rows
// before main runs.
[[maybe_unused]] const bool templatesBenchRegistered = [] {
    benchmark::RegisterBenchmark("TemplatesLibraryConstruction", TemplatesLibraryConstruction)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TemplatesSetPixelColorReference", TemplatesSetPixelColorReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TemplatesAllTogether", TemplatesAllTogether)->Unit(benchmark::kMicrosecond);
    for (const TemplatesBenchEntry &entry : templatesBenchEntries()) {
        // Copied out of the entry so that the lambda, which runs long after this loop has ended,
        // holds the function pointer itself.
        const TemplatesBenchOnce once = entry.once;
        benchmark::RegisterBenchmark((std::string("Templates/") + entry.name).c_str(),
                                     [once](benchmark::State &state) {
                                         // Called when the row runs and not at registration, so
                                         // that no application is created during static
                                         // initialisation.
                                         templatesBenchGui();
                                         TemplatesBenchLibrary library;
                                         templatesBenchMeasure(state, [&library, once] { once(library); });
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
