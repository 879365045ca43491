// Mirroring 2000 selected rows into a list view through the selection bridge,
// against building the same QItemSelection directly; and painting four
// stretched image layers into a 1920 x 1080 image, against drawPixmap of the
// same four pixmaps.

#include "tarnix_core/selection/selection_model_bridge.h"
#include "tarnix_widgets/background_layers.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int BenchRows = 4000;
// The change sets and handlesType() must agree on this id.
constexpr Archive::ArrayId BenchArray = 3;

// Creates the application on first use and returns the same one afterwards; argc and argv are
// static because QApplication keeps referring to them.
QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "tarnix_widgets_bench";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Row r shows object r, so the lookup is the model's own index().
class BenchBridge : public SelectionModelBridge
{
public:
    using SelectionModelBridge::SelectionModelBridge;

protected:
    // Apart from handlesType() and indexForId(), the overrides do nothing or answer a constant, so
    // work on the manager's side adds next to nothing to the timing.
    void selectId(const QModelIndex &, SelectionManager::SelectionFlags) override {}
    bool handlesType(Archive::ArrayId arrayId) const override { return arrayId == BenchArray; }
    QModelIndex indexForId(Archive::ArrayId, Archive::ObjectId objectId) const override
    {
        // Relies on the rows being appended in object order and never sorted.
        return model()->index(static_cast<int>(objectId), 0);
    }
    void clearBits() override {}
    bool addIndex(const QModelIndex &) override { return true; }
    void commitBits(SelectionManager::SelectionFlags &) override {}
    void clearManagerSelection() override {}
    bool isSelectedInManager(const QModelIndex &) const override { return false; }
};

struct BenchListFixture
{
    BenchListFixture()
    {
        benchApplication();
        for (int row = 0; row < BenchRows; ++row)
            model.appendRow(new QStandardItem(QString::number(row)));
        view.setModel(&model);
        // Must follow setModel(), which gives the view a new selection model of its own.
        view.setSelectionModel(&bridge);
        // even gets rows 0 to 3998 and odd 1 to 3999, 2000 bits each. No two set bits are
        // neighbours, so every run is a single row and none can be merged into a longer range.
        for (uint32_t i = 0; i < 2000; ++i) {
            even.set(i * 2);
            odd.set(i * 2 + 1);
        }
    }
    // Members are built in declaration order and before the constructor body, so this one must
    // stay ahead of the view, which needs the application.
    QApplication &app = benchApplication();
    QStandardItemModel model;
    BenchBridge bridge{&model};
    QListView view;
    bitvector even{BenchRows};
    bitvector odd{BenchRows};
};

void BM_BridgeMirrorsSelection(benchmark::State &state)
{
    BenchListFixture f;
    const IdChangeSet evenSet({{BenchArray, f.even}});
    const IdChangeSet oddSet({{BenchArray, f.odd}});
    bool flip = false;
    for (auto _ : state) {
        // The two sets swap places each round, so a call never repeats the one before it.
        f.bridge.onSelectionChanged(flip ? evenSet : oddSet, flip ? oddSet : evenSet);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_BridgeMirrorsSelection)->Unit(benchmark::kMicrosecond);

void BM_BridgeReferenceDirectSelection(benchmark::State &state)
{
    BenchListFixture f;
    auto build = [&](const bitvector &bits) {
        QItemSelection selection;
        // Both ends of a run are inclusive, as are the corners of a QItemSelectionRange; with
        // these bits first equals last.
        bits.forEachRun([&](uint64_t first, uint64_t last) {
            selection.append(QItemSelectionRange(f.model.index(static_cast<int>(first), 0),
                                                 f.model.index(static_cast<int>(last), 0)));
        });
        return selection;
    };
    bool flip = false;
    for (auto _ : state) {
        // The qualified calls go straight to Qt's own select(). From the second round on, this one
        // clears the 2000 rows selected by the round before, and the next selects the other 2000.
        // Building both selections is part of the measured time.
        f.bridge.QItemSelectionModel::select(build(flip ? f.even : f.odd), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        f.bridge.QItemSelectionModel::select(build(flip ? f.odd : f.even), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_BridgeReferenceDirectSelection)->Unit(benchmark::kMicrosecond);

// Four image layers and, for the reference, the pixmaps and rectangles read back from them, so
// both benchmarks draw the same content.
struct BenchLayerFixture
{
    BenchLayerFixture()
    {
        // Pixmaps need a running application, so it is created before the first image is set.
        benchApplication();
        for (int i = 0; i < 4; ++i) {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 200, 200));
            const QString path = dir.filePath(QStringLiteral("layer%1.png").arg(i));
            // A layer takes its image by path, so each one is first written to the temporary
            // directory, which is deleted with the fixture.
            image.save(path);
            auto layer = compositor.addLayer();
            layer->setFitMode(ImageLayer::FitStretch);
            layer->setImage(path);
            // Each layer is inset by 100 px at the sides and 50 px at top and bottom from the one
            // before, and so stays centred: layer 3 is 1320 x 780 at (300, 150).
            layer->setGeometry(QRectF(i * 100, i * 50, 1920 - i * 200, 1080 - i * 100));
            // The bottom layer is opaque and the other three are blended. The reference benchmark
            // repeats these opacities, so the two must change together.
            layer->setOpacity(i == 0 ? 1.0 : 0.5);
            pixmaps.push_back(layer->pixmap());
            rects.push_back(layer->geometry().toRect());
        }
    }
    QTemporaryDir dir;
    LayerCompositor compositor;
    std::vector<QPixmap> pixmaps;
    std::vector<QRect> rects;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};

void BM_CompositorPaint(benchmark::State &state)
{
    BenchLayerFixture f;
    for (auto _ : state) {
        // The painter is made anew each round and ends with it, so its setup counts in both
        // compositor benchmarks.
        QPainter painter(&f.target);
        f.compositor.paint(&painter, QRectF(0, 0, 1920, 1080));
    }
}
BENCHMARK(BM_CompositorPaint)->Unit(benchmark::kMillisecond);

void BM_CompositorReferenceDrawPixmap(benchmark::State &state)
{
    BenchLayerFixture f;
    for (auto _ : state) {
        QPainter painter(&f.target);
        for (size_t i = 0; i < f.pixmaps.size(); ++i) {
            painter.setOpacity(i == 0 ? 1.0 : 0.5);
            // Scales the 800 x 600 pixmap to the layer's rectangle during the draw.
            painter.drawPixmap(f.rects[i], f.pixmaps[i]);
        }
    }
}
BENCHMARK(BM_CompositorReferenceDrawPixmap)->Unit(benchmark::kMillisecond);

} // namespace
