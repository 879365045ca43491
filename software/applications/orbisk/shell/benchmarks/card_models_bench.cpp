// What painting one viewport of 30 list rows as cards costs (a fresh card
// per row and paint), against the stock item delegate painting the same rows;
// and what 200 nodes found on the network cost the discovered-device table
// behind the checkable device list, against appending 200 rows to a standard
// item model behind a sorting proxy. "x_ref" is the time over the
// reference's of the same run.

#include "bench_environment.h"

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/discovered_device_models.h"

#include "lumek_style/lumek_style.h"

#include "hardware/controller_network/node_controller.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Holds two separate comparisons that share their constants and the way they form x_ref. The first
// calls two delegates directly to paint the same rows into an image, with no window shown. The
// second announces nodes through the controller's signal to a fresh pair of models in each
// iteration. In both, the reference is run some times beforehand and once more after each timed
// run, and its smallest time divides the mean of the measured side.
constexpr int CardBenchRows = 30;
constexpr int CardBenchNodes = 200;
char g_cardBenchName[] = "orbisk_shell_bench";
char *g_cardBenchArgv[] = {g_cardBenchName, nullptr};

double cardBenchSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One viewport: every row painted once by the delegate.
double cardBenchPaintViewport(QAbstractItemDelegate &delegate, QListView &view, QStandardItemModel &model,
                              QImage &image)
{
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // Takes palette, font and direction from the viewport, as a view does for its own delegate;
    // the two delegates thus start from the same option.
    option.initFrom(view.viewport());
    option.widget = &view;
    option.state |= QStyle::State_Enabled;
    option.decorationSize = QSize(24, 24);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    // The painter and the option are set up before the clock starts, so the time is that of the
    // paint calls and the small changes between them.
    const auto start = std::chrono::steady_clock::now();
    for (int row = 0; row < CardBenchRows; ++row) {
        // Rows are 70 high: row 29 covers 2030 to 2099, the end of the 2100 high image that the
        // caller makes.
        option.rect = QRect(0, row * 70, image.width(), 70);
        // One selected and one hovered row are part of each viewport. The option is reused from
        // row to row, so the flags have to be cleared again as well as set, which setFlag does
        // when the comparison is false.
        option.state.setFlag(QStyle::State_Selected, row == 3);
        option.state.setFlag(QStyle::State_MouseOver, row == 5);
        delegate.paint(&painter, option, model.index(row, 0));
    }
    return cardBenchSecondsSince(start);
}

void BM_CardViewportPaint(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_cardBenchArgv);
    auto *style = new LumekStyle;
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(style);
    QStandardItemModel model;
    QPixmap picture(24, 24);
    picture.fill(Qt::darkCyan);
    for (int row = 0; row < CardBenchRows; ++row) {
        auto *item = new QStandardItem(QIcon(picture), QStringLiteral("Fixture %1").arg(row + 1));
        model.appendRow(item);
    }
    // Never shown. It serves as the widget and the source of the palette in the style option,
    // while the delegates paint into the image.
    QListView view;
    view.setModel(&model);
    LumekItemDelegate cards;
    cards.cardTemplate().flags = CardStyle::ShowIcon | CardStyle::ShowSubtitle | CardStyle::ShowAccent;
    cards.cardTemplate().accentColour = QColor(200, 120, 0);
    QStyledItemDelegate stock;
    QImage image(320, CardBenchRows * 70, QImage::Format_ARGB32_Premultiplied);

    double reference = 1e9;
    for (int i = 0; i < 20; ++i)
        reference = std::min(reference, cardBenchPaintViewport(stock, view, model, image));
    double total = 0;
    for (auto _ : state) {
        const double seconds = cardBenchPaintViewport(cards, view, model, image);
        state.SetIterationTime(seconds);
        total += seconds;
        // A reference run beside each measured one lets both meet the same load. Taking the
        // minimum means that a disturbed run cannot raise the reference.
        reference = std::min(reference, cardBenchPaintViewport(stock, view, model, image));
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
}
BENCHMARK(BM_CardViewportPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Appends rows as wide as the device table to a model whose sorting proxy is attached beforehand,
// so the proxy hears of each row within the clock. Making the items and their texts is timed too:
// row 7, column 2 reads "Node 7 (2)".
double cardBenchReferenceAppend()
{
    QStandardItemModel model;
    QSortFilterProxyModel sorted;
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    sorted.setSourceModel(&model);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < CardBenchNodes; ++i) {
        QList<QStandardItem *> row;
        for (int column = 0; column < DiscoveredDevicesModel::ColumnCount; ++column)
            row << new QStandardItem(QStringLiteral("Node %1 (%2)").arg(i).arg(column));
        model.appendRow(row);
    }
    return cardBenchSecondsSince(start);
}

void BM_DiscoveredDevicesFound(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_cardBenchArgv);
    // The nodes as the cloud service reports them; the model only hears them
    // afterwards, as the timed announcements.
    NodeController controller;
    std::vector<NodeKey> keys;
    for (int i = 0; i < CardBenchNodes; ++i) {
        // Even nodes get 112 and odd ones 7, the two types that the checkable list is set to
        // below. The serial is padded to four digits, so node 7 is S0007 and no two keys are
        // equal.
        const NodeKey key{quint8(i % 2 ? 7 : 112), QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))};
        CloudNodeInfo cloud;
        cloud.siteId = QStringLiteral("site");
        cloud.deviceId = QStringLiteral("device-%1").arg(i);
        cloud.deviceName = QStringLiteral("Node %1").arg(i);
        cloud.cloudStatus = 3;
        controller.addCloudNode(key, 0, SoftwareVersion(1, 0, 1), 512, cloud);
        keys.push_back(key);
    }
    // Larger than any real run, so the first measurement replaces it.
    double reference = 1e9;
    for (int i = 0; i < 5; ++i)
        reference = std::min(reference, cardBenchReferenceAppend());
    double total = 0;
    for (auto _ : state) {
        // New models for each iteration, as nodes announced to the old ones would already be in
        // their rows. Building them is not timed.
        DiscoveredDevicesModel model(&controller, [](const QString &) { return QStringLiteral("Site"); });
        CheckableDeviceModel checkable(&model, &controller);
        checkable.setDeviceTypes({7, 112});
        const auto start = std::chrono::steady_clock::now();
        for (const NodeKey &key : keys)
            emit controller.nodeFound(key);
        const double seconds = cardBenchSecondsSince(start);
        // Read with no event loop run since the signals, so the rows must have arrived during the
        // emits themselves. A list that filters out or doubles a node fails here instead of giving
        // a misleading time.
        if (checkable.rowCount() != CardBenchNodes)
            state.SkipWithError("the list kept the wrong rows");
        state.SetIterationTime(seconds);
        total += seconds;
        reference = std::min(reference, cardBenchReferenceAppend());
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
}
BENCHMARK(BM_DiscoveredDevicesFound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
