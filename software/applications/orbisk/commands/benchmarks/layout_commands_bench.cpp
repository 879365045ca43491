// Sizing a layout to its background images: the command reads each image's
// size from its header, so it costs about what QImageReader::size() of the
// same 20 large files costs (the reference of the same run).

#include "orbisk/commands/layout_commands.h"

#include "lx_gui/benchmarks/bench_project.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int LayoutBenchImages = 20;

// QTemporaryDir deletes its folder when destroyed, so it is kept next to the paths that point into
// it and must outlive their use.
struct LayoutBenchProject
{
    QTemporaryDir folder;
    QStringList files;
    Archive::ObjectId layout = Archive::INVALID_OBJECT;
};

// The object is filled in place through a second static, so the folder holder is neither copied
// nor moved, and the images are written once however often this is called.
LayoutBenchProject &layoutBenchProject()
{
    static LayoutBenchProject made;
    static const bool filled = [] {
        BenchProject::database();
        for (int i = 0; i < LayoutBenchImages; ++i) {
            // Widths run from 4000 to 4019, so no two images share a size. At 32 bits a pixel each
            // takes about 48 MB in memory, which makes decoding far dearer than reading a header.
            QImage image(4000 + i, 3000, QImage::Format_RGB32);
            image.fill(QColor(i * 10, 80, 160));
            const QString path = made.folder.filePath(QStringLiteral("background_%1.png").arg(i));
            // For PNG, quality 100 asks Qt for the least compression, which keeps the files large.
            image.save(path, "PNG", 100);
            made.files.append(path);
        }
        Archive::EditTransaction edit(0);
        const auto resources =
            Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
        const auto layout = Archive::addNewObject<Layout>(0);
        for (int i = 0; i < LayoutBenchImages; ++i) {
            const auto element = Archive::addNewObject<BackgroundElement>(0);
            element->imageId = resources->addFile(made.files[i]);
            element->name = made.files[i];
            element->position = QPointF(i * 100, i * 50);
            layout->canvas.backgroundElements.append(element->objectId());
        }
        made.layout = layout->objectId();
        edit.commit();
        return true;
    }();
    Q_UNUSED(filled);
    return made;
}

void BM_SetLayoutToBackgroundSize(benchmark::State &state)
{
    LayoutBenchProject &project = layoutBenchProject();
    const double reference = BenchProject::bestSeconds(
        [&] {
            // A new reader for each file makes every pass open the files again.
            for (const QString &file : project.files)
                benchmark::DoNotOptimize(QImageReader(file).size());
        },
        20);
    for (auto _ : state) {
        // The command is built and asked for its sizes but not pushed or redone here, so every
        // pass starts from the same layout.
        SetLayoutToBackgroundSizeCommand command(project.layout, nullptr);
        benchmark::DoNotOptimize(command.sizes().size());
    }
    const double seconds = BenchProject::bestSeconds(
        [&] {
            SetLayoutToBackgroundSizeCommand command(project.layout, nullptr);
            benchmark::DoNotOptimize(command.sizes().size());
        },
        20);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["command_us"] = seconds * 1e6;
    state.counters["ratio"] = seconds / reference;
    state.SetLabel("command / QImageReader::size() of the same 20 PNGs");
}
BENCHMARK(BM_SetLayoutToBackgroundSize)->Unit(benchmark::kMicrosecond);

} // namespace
