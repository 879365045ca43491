// apply then a 64 x 64 preview, per template and for all of this group
// together (what the library does for each entry at start-up), against the
// reference of the same run: filling a 64 x 64 image pixel by pixel with
// setPixelColor. Divide a template's time by the reference's for its ratio.

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_two_colour.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace {

using namespace PresetTemplates;

// Times the start-up work of nineteen noise, mesh, two-colour and rainbow templates, one row for
// each and one row for the whole group. The rows share a single GUI application, created by
// whichever runs first, but each benchmark function that needs a library builds its own. Every
// pass goes through the same steps: construct the template, apply it to an empty block, render the
// preview from that block. The reference row uses neither a template nor a library, only the same
// image size, so its time can serve as the divisor for the others.
const QSize templatesBBenchSize(64, 64);

// Creates the application on the first call and does nothing on later ones. It is never deleted,
// so no application destructor runs among the static destructors at exit.
void templatesBBenchGui()
{
    if (QCoreApplication::instance())
        return;
    // Has to come before the constructor below, which reads it; with the offscreen platform no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes argc by reference and goes on using it and argv after construction, so
    // both need static storage.
    static int argc = 1;
    static char name[] = "lx_gui_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

class TemplatesBBenchLibrary : public Library
{
public:
    // A null QUuid, which names no template as the default.
    QUuid defaultTemplateUuid() const override { return {}; }
};

// What the library keeps of a preview: the icon's pixmap at the icon size.
template <typename T> void templatesBBenchOnce(Library &library)
{
    T preset(library);
    ContentParameters content;
    // The preview is drawn from this block, so apply has to fill it first.
    preset.apply(content);
    const QPixmap pixmap = preset.preview(content, templatesBBenchSize).pixmap(templatesBBenchSize);
    // The key is handed to the benchmark library so that the compiler cannot drop the pixmap work
    // as unused.
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

template <typename T> void TemplatesBBench(benchmark::State &state)
{
    templatesBBenchGui();
    TemplatesBBenchLibrary library;
    for (auto _ : state)
        templatesBBenchOnce<T>(library);
}

void TemplatesBAllTogether(benchmark::State &state)
{
    templatesBBenchGui();
    TemplatesBBenchLibrary library;
    // One iteration is all nineteen templates, so this row compares with the sum of the single
    // rows, not with their mean. A type added here also needs its own registration at the end.
    for (auto _ : state) {
        templatesBBenchOnce<ColourStormPresetTemplate>(library);
        templatesBBenchOnce<MagmaFlowPresetTemplate>(library);
        templatesBBenchOnce<NeoPresetTemplate>(library);
        templatesBBenchOnce<PlasmaWebPresetTemplate>(library);
        templatesBBenchOnce<CurtainsInTheBreezePresetTemplate>(library);
        templatesBBenchOnce<FluctuationPresetTemplate>(library);
        templatesBBenchOnce<HaloPresetTemplate>(library);
        templatesBBenchOnce<RadarPresetTemplate>(library);
        templatesBBenchOnce<RadioactiveDecayPresetTemplate>(library);
        templatesBBenchOnce<WipePresetTemplate>(library);
        templatesBBenchOnce<YinYangPresetTemplate>(library);
        templatesBBenchOnce<SingleHaloPresetTemplate>(library);
        templatesBBenchOnce<SingleWipePresetTemplate>(library);
        templatesBBenchOnce<RainbowPresetTemplate>(library);
        templatesBBenchOnce<RainbowChasePresetTemplate>(library);
        templatesBBenchOnce<RainbowHaloPresetTemplate>(library);
        templatesBBenchOnce<RainbowWipePresetTemplate>(library);
        templatesBBenchOnce<GradientPresetTemplate>(library);
        templatesBBenchOnce<VignettePresetTemplate>(library);
    }
}

void TemplatesBSetPixelColorReference(benchmark::State &state)
{
    templatesBBenchGui();
    for (auto _ : state) {
        // The image is allocated inside the loop, so the allocation is part of the reference time.
        // Its pixels start uninitialised and the two loops write all of them.
        QImage image(templatesBBenchSize, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 4, y * 4, 128));
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

// Registration happens during static initialisation and only records the function; the application
// is created later, when a row runs. The unit changes how times are printed, not how they are
// measured.
BENCHMARK(TemplatesBSetPixelColorReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(TemplatesBAllTogether)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, ColourStormPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, MagmaFlowPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, NeoPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, PlasmaWebPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, CurtainsInTheBreezePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, FluctuationPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, HaloPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RadarPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RadioactiveDecayPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, WipePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, YinYangPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, SingleHaloPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, SingleWipePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RainbowPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RainbowChasePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RainbowHaloPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, RainbowWipePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, GradientPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesBBench, VignettePresetTemplate)->Unit(benchmark::kMicrosecond);
