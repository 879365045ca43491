// The canvas wizard's background layers: rebuilding the layers of 50 large
// images after one change of their stacking order, against decoding the 50
// files once (the layers keep their pictures, so the rebuild should cost
// about nothing); and one arrange-scene drag of 100 moves over 20 selected
// images, against 100 plain position changes of the same layers. "x_ref" is
// the time over the reference's of the same run.

#include "bench_environment.h"

#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_model.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/widgets/plan/background_layer_geometry.h"

#include "tarnix_widgets/background_layers.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

char g_backgroundName[] = "orbisk_shell_bench";
char *g_backgroundArgv[] = {g_backgroundName, nullptr};

// The elements in memory, as the new project's model keeps them; edits only
// counted or reordered.
class MemoryBackgrounds : public BackgroundElementModel
{
public:
    explicit MemoryBackgrounds(BackgroundElementPropertyModel *buffer) : BackgroundElementModel(buffer) {}

    int count() const override { return int(ids.size()); }
    int elementIdAt(int index) const override { return ids[size_t(index)]; }
    const BackgroundElement *element(int id) const override { return &elements[size_t(id)]; }
    void loadLayer(ImageLayer &layer, int id) override
    {
        layer.setImage(elements[size_t(id)].name, elements[size_t(id)].clipRect.toRect());
        placeLayer(layer, elements[size_t(id)]);
    }
    void createElement(const BackgroundElement &element) override
    {
        ids.push_back(int(elements.size()));
        elements.push_back(element);
    }
    void deleteElements(const IdSet &) override {}
    void replaceElement(int, const BackgroundElement &) override {}
    void clearElements() override {}
    bool offsetElements(const IdSet &, const QPointF &) override
    {
        ++offsets;
        return true;
    }
    void raiseElements(const IdSet &) override {}
    void lowerElements(const IdSet &) override {}
    void bringElementsToTop(const IdSet &set) override
    {
        std::stable_partition(ids.begin(), ids.end(), [&](int id) { return !set.test(size_t(id)); });
    }
    void sendElementsToBottom(const IdSet &) override {}

    std::vector<int> ids;
    std::vector<BackgroundElement> elements;
    int offsets = 0;
};

// 1 megapixel each: 50 decoded pictures of 20 megapixels would take 4 GB
// of a machine shared by a team.
constexpr int imageCount = 50;
const QSize imageSize(1250, 800);

struct ImageFolder
{
    ImageFolder()
    {
        for (int i = 0; i < imageCount; ++i) {
            QImage image(imageSize, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
            const QString path = folder.filePath(QStringLiteral("image_%1.png").arg(i));
            image.save(path, "PNG");
            paths << path;
        }
    }
    QTemporaryDir folder;
    QStringList paths;
};

double secondsOf(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BackgroundLayersAfterZOrder(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_backgroundArgv);
    const ImageFolder images;
    BackgroundElementPropertyModel buffer(nullptr);
    MemoryBackgrounds model(&buffer);
    for (int i = 0; i < imageCount; ++i) {
        BackgroundElement element;
        element.name = images.paths[i];
        element.position = QPointF(i * 100, i * 50);
        model.createElement(element);
    }
    model.rebuildLayers();
    double reference = 0;
    double measured = 0;
    int runs = 0;
    for (auto _ : state) {
        reference += secondsOf([&] {
            for (const QString &path : images.paths)
                benchmark::DoNotOptimize(QImageReader(path).read());
        });
        measured += secondsOf([&] {
            BackgroundElementModel::IdSet one = BackgroundElementModel::emptyIds();
            one.set(size_t(model.elementIdAt(runs % imageCount)));
            model.bringElementsToTop(one);
            model.rebuildLayers();
        });
        ++runs;
    }
    state.counters["x_ref"] = measured / reference;
}
BENCHMARK(BM_BackgroundLayersAfterZOrder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArrangeSceneDrag(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_backgroundArgv);
    BackgroundElementPropertyModel buffer(nullptr);
    MemoryBackgrounds model(&buffer);
    model.setCanvasSize(QSize(80000, 60000));
    QTemporaryDir folder;
    QImage tile(QSize(100, 100), QImage::Format_RGB32);
    tile.fill(Qt::gray);
    const QString tilePath = folder.filePath(QStringLiteral("tile.png"));
    tile.save(tilePath, "PNG");
    for (int i = 0; i < 20; ++i) {
        BackgroundElement element;
        element.name = tilePath;
        element.scale = 10;
        element.position = QPointF(1000 + i * 500, 1000 + i * 300);
        model.createElement(element);
    }
    model.rebuildLayers();
    BackgroundElementModel::IdSet all = BackgroundElementModel::emptyIds();
    for (int i = 0; i < 20; ++i)
        all.set(size_t(i));
    model.selectElements(all, BackgroundElementModel::Set | BackgroundElementModel::ClearAll);
    ArrangeBackgroundElementScene *scene = model.arrangeScene();
    const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButtonDownScreenPos(Qt::LeftButton, QPoint(1500, 1500));
        event.setButtonDownScenePos(Qt::LeftButton, QPointF(1500, 1500));
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(scene, &event);
    };
    double reference = 0;
    double measured = 0;
    for (auto _ : state) {
        const int before = model.offsets;
        measured += secondsOf([&] {
            mouse(QEvent::GraphicsSceneMousePress, {1500, 1500}, Qt::LeftButton);
            for (int step = 1; step <= 100; ++step)
                mouse(QEvent::GraphicsSceneMouseMove, QPointF(1500 + step * 20, 1500 + step * 10), Qt::LeftButton);
            mouse(QEvent::GraphicsSceneMouseRelease, {3500, 2500}, Qt::NoButton);
        });
        if (model.offsets != before + 1)
            state.SkipWithError("one drag must push exactly one offset");
        reference += secondsOf([&] {
            for (int step = 1; step <= 100; ++step) {
                for (int i = 0; i < 20; ++i)
                    model.layer(i).setPosition(QPointF(1000 + i * 500 + step * 20, 1000 + i * 300 + step * 10));
            }
        });
        model.resetLayerPositions();
    }
    state.counters["x_ref"] = measured / reference;
}
BENCHMARK(BM_ArrangeSceneDrag)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
