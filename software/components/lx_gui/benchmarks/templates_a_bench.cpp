// apply then a 64 x 64 preview, per template and for all of this group
// together (what the library does for each entry at start-up), against the
// reference of the same run: filling a 64 x 64 image pixel by pixel with
// setPixelColor. Divide a template's time by the reference's for its ratio.

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/templates_patterns.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace {

using namespace PresetTemplates;

// Times the start-up work of fifteen pattern, sequence and step templates. A template row makes
// sure a GUI application exists, builds one stub library, and on each pass of the timing loop
// makes the template, applies its defaults to a fresh block and renders the preview from that
// block. The fifteen types are listed twice, as calls in the combined row and as registrations at
// the end, and nothing but hand editing keeps the two lists equal. This size serves both the
// previews and the reference image.
const QSize templatesBenchSize(64, 64);

// QPixmap needs a QGuiApplication, and a filtered run may begin with whichever row is selected, so
// all the benchmark functions call this first. The first call creates the application and later
// ones return at once.
void templatesBenchGui()
{
    if (QCoreApplication::instance())
        return;
    // The platform plugin is chosen while the application is constructed, so the variable has to
    // be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps referring to argc and argv for as long as the application lives, which is why they
    // are static and not locals.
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

// What the library keeps of a preview: the icon's pixmap at the icon size.
template <typename T> void templatesBenchOnce(Library &library)
{
    T preset(library);
    ContentParameters content;
    preset.apply(content);
    const QPixmap pixmap = preset.preview(content, templatesBenchSize).pixmap(templatesBenchSize);
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

template <typename T> void TemplatesABench(benchmark::State &state)
{
    templatesBenchGui();
    TemplatesBenchLibrary library;
    // The benchmark timer starts with the loop, so the application and the library stay out of the
    // figure, while making and destroying the template count.
    for (auto _ : state)
        templatesBenchOnce<T>(library);
}

void TemplatesAAllTogether(benchmark::State &state)
{
    templatesBenchGui();
    TemplatesBenchLibrary library;
    for (auto _ : state) {
        templatesBenchOnce<AcidSymmetryPresetTemplate>(library);
        templatesBenchOnce<AmorphousPresetTemplate>(library);
        templatesBenchOnce<ColdWaterPresetTemplate>(library);
        templatesBenchOnce<AuroraPresetTemplate>(library);
        templatesBenchOnce<BarcodePresetTemplate>(library);
        templatesBenchOnce<BrimstonePresetTemplate>(library);
        templatesBenchOnce<ChasePresetTemplate>(library);
        templatesBenchOnce<ColourSamplePresetTemplate>(library);
        templatesBenchOnce<ColourSequenceChasePresetTemplate>(library);
        templatesBenchOnce<ColourSequencePresetTemplate>(library);
        templatesBenchOnce<ColourSequenceHaloPresetTemplate>(library);
        templatesBenchOnce<ColourSequenceWipePresetTemplate>(library);
        templatesBenchOnce<DreamingCityPresetTemplate>(library);
        templatesBenchOnce<RevolutionPresetTemplate>(library);
        templatesBenchOnce<ShowTheWayPresetTemplate>(library);
    }
}

void TemplatesASetPixelColorReference(benchmark::State &state)
{
    templatesBenchGui();
    for (auto _ : state) {
        QImage image(templatesBenchSize, QImage::Format_RGB32);
        // 64 x 64 gives 4096 setPixelColor calls. The largest channel value is 63 * 4 = 252; a
        // 65th column would ask for 256, which is outside QColor's range of 0 to 255.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 4, y * 4, 128));
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(TemplatesASetPixelColorReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(TemplatesAAllTogether)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, AcidSymmetryPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, AmorphousPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColdWaterPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, AuroraPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, BarcodePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, BrimstonePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ChasePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColourSamplePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColourSequenceChasePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColourSequencePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColourSequenceHaloPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ColourSequenceWipePresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, DreamingCityPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, RevolutionPresetTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TemplatesABench, ShowTheWayPresetTemplate)->Unit(benchmark::kMicrosecond);
