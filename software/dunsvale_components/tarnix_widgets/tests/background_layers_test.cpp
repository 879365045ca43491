/*
 * Tests the image layer and the compositor that stacks layers. The image tests write real files
 * into a temporary directory, load them through setImage and check pixels, reported sizes, bounds
 * and the number of invalidated signals. The compositor tests use a layer of one plain colour to
 * check stack order, signal forwarding, clipping and skipping, and then compare a stack of three
 * image layers with a stored picture. The helpers at the top build the pictures, the PNG chunks
 * and the colour comparison.
 */
#include "tarnix_widgets/background_layers.h"

#include "tarnix_core/util/crc32.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Rectangles reported by invalidated, in order.
std::vector<QRectF> layerTestRects(const QSignalSpy &spy)
{
    std::vector<QRectF> rects;
    for (const QList<QVariant> &args : spy)
        rects.push_back(args.at(0).toRectF());
    return rects;
}

// An image of four coloured quadrants, so a clip shows which part was read.
QImage layerTestQuadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return image;
}

// Builds one PNG chunk: a four-byte length, a four-byte type, the data and a four-byte checksum.
// The type must point to at least four characters, as exactly four are copied.
QByteArray layerTestPngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    char length[4];
    // The length counts the data alone, without type or checksum, and PNG stores its numbers with
    // the high byte first.
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
    chunk.append(length, 4);
    QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    // The checksum covers type and data but not the length. CRC-32 as PNG uses it starts from all
    // ones and is inverted at the end, hence the two 0xFFFFFFFF values.
    const uint32_t crc = Tarnix::crc32(1, body.constData(), static_cast<size_t>(body.size()), 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    char crcBytes[4];
    qToBigEndian<quint32>(crc, crcBytes);
    chunk.append(crcBytes, 4);
    return chunk;
}

// A well-formed PNG header that declares a size far beyond any real plan.
QByteArray layerTestHugePng()
{
    // Width sits at byte 0, height at byte 4. The three bytes left at zero choose the standard
    // compression and filter methods and no interlacing, so the header is valid and only the size
    // is unusual: 200000 x 150000 is 30 thousand million pixels, about 90 GB at three bytes each.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(200000, ihdr.data());
    qToBigEndian<quint32>(150000, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // truecolour
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + layerTestPngChunk("IHDR", ihdr) + layerTestPngChunk("IDAT", QByteArray(64, '\0')) +
           layerTestPngChunk("IEND", QByteArray());
}

bool layerTestWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure. The file is flushed and closed when it goes out of scope,
    // so the caller can read the path straight away.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A layer that paints one colour over its whole geometry and counts its paints.
class ColourLayer : public CompositableLayer
{
public:
    QColor colour = Qt::black;
    int paints = 0;
    void paint(QPainter *painter) override
    {
        ++paints;
        // Deliberately far larger than the geometry the tests set: a pixel outside a layer's
        // geometry keeps its colour only if the compositor clips the painter.
        painter->fillRect(QRectF(-10000, -10000, 20000, 20000), colour);
    }
};

// Compares red, green and blue separately, each within the tolerance; alpha is ignored.
bool layerTestNear(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Loads the same 64 x 48 picture as saved by Qt and as converted by ffmpeg to PNG and JPEG, whole
// and clipped. The quadrant edges lie at x = 32 and y = 24, so the first pixel tells where reading
// began.
TEST(ImageLayerTest, ReadsFilesFromQImageAndFfmpeg)
{
    // QPixmap needs a running GUI application, so this call comes before any layer is made.
    WidgetTestSupport::application();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("quadrants.png"));
    ASSERT_TRUE(layerTestQuadrants(64, 48).save(written));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg comes from install-deps.sh";
    for (const char *extension : {"png", "jpg"}) {
        QProcess process;
        process.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                               written, dir.filePath(QStringLiteral("converted.%1").arg(QLatin1String(extension)))});
        // False both when ffmpeg could not be started and when it takes longer than 30 seconds;
        // the exit code means something only after this.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    struct Case
    {
        const char *file;
        QRect clip;
        QSize size;
        QRgb topLeft;
    };
    // The clip at (40, 30) lies wholly in the yellow quadrant. The one at (24, 0) starts in red
    // and runs past x = 32 into green. The one at (56, 40) would end at (76, 60), beyond the
    // image, and still reports its full 20 x 20.
    const Case cases[] = {
        {"quadrants.png", QRect(), QSize(64, 48), qRgb(255, 0, 0)},
        {"converted.png", QRect(), QSize(64, 48), qRgb(255, 0, 0)},
        {"converted.jpg", QRect(), QSize(64, 48), qRgb(255, 0, 0)},
        {"converted.png", QRect(40, 30, 10, 10), QSize(10, 10), qRgb(255, 255, 0)},  // inside
        {"converted.jpg", QRect(24, 0, 20, 10), QSize(20, 10), qRgb(255, 0, 0)},     // across a quadrant edge
        {"converted.png", QRect(56, 40, 20, 20), QSize(20, 20), qRgb(255, 255, 0)},  // across the image edge
    };
    for (const Case &c : cases) {
        ImageLayer layer;
        layer.setImage(dir.filePath(QString::fromLatin1(c.file)), c.clip);
        EXPECT_EQ(layer.imageSize(), c.size) << c.file;
        ASSERT_FALSE(layer.pixmap().isNull()) << c.file;
        // The wide tolerance of 40 per channel allows for JPEG loss; the quadrant colours differ
        // by 255 in at least one channel, so they cannot be confused.
        EXPECT_TRUE(layerTestNear(layer.pixmap().toImage().pixel(0, 0), c.topLeft, 40)) << c.file;
    }
    // A clip outside the image, or of negative size, reads nothing.
    for (const QRect &clip : {QRect(100, 100, 10, 10), QRect(10, 10, -5, -5)}) {
        ImageLayer layer;
        layer.setImage(written, clip);
        EXPECT_TRUE(layer.pixmap().isNull());
        EXPECT_TRUE(layer.imageSize().isEmpty());
    }
}

// A file that exists but cannot be used gives a null pixmap and a size of exactly 0 x 0, while a
// file that does not exist gives an invalid size. Callers can therefore tell the two apart.
TEST(ImageLayerTest, BadFilesGiveAnEmptyLayer)
{
    WidgetTestSupport::application();
    QTemporaryDir dir;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        layerTestQuadrants(64, 48).save(&buffer, "PNG");
    }
    const std::pair<const char *, QByteArray> files[] = {
        {"truncated.png", png.left(png.size() / 3)},
        {"text.png", QByteArray("this is not an image\n")},
        {"empty.png", QByteArray()},
        {"huge.png", layerTestHugePng()},
    };
    for (const auto &file : files) {
        const QString path = dir.filePath(QString::fromLatin1(file.first));
        ASSERT_TRUE(layerTestWrite(path, file.second) || file.second.isEmpty());
        ImageLayer layer;
        layer.setGeometry(QRectF(0, 0, 100, 100));
        QSignalSpy invalidated(&layer, &CompositableLayer::invalidated);
        layer.setImage(path);
        // One report even though nothing was loaded: the layer has a geometry and its content was
        // set anew.
        EXPECT_EQ(invalidated.count(), 1) << file.first;
        EXPECT_TRUE(layer.pixmap().isNull()) << file.first;
        EXPECT_EQ(layer.imageSize(), QSize(0, 0)) << file.first;
        // Painting an empty layer must leave the target as it was, so the white fill has to
        // survive in the middle of the geometry.
        QImage target(100, 100, QImage::Format_ARGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        layer.paint(&painter);
        EXPECT_EQ(target.pixel(50, 50), qRgb(255, 255, 255)) << file.first;
    }
    // The bound on a side: a real image one pixel past it is refused, one at it is read.
    for (const int side : {ImageLayer::MaximumImageSide, ImageLayer::MaximumImageSide + 1}) {
        const QString path = dir.filePath(QStringLiteral("long%1.png").arg(side));
        // One pixel high, so the side limit is reached with very little memory.
        QImage strip(side, 1, QImage::Format_RGB32);
        strip.fill(Qt::red);
        ASSERT_TRUE(strip.save(path));
        ImageLayer layer;
        layer.setImage(path);
        EXPECT_EQ(layer.pixmap().isNull(), side > ImageLayer::MaximumImageSide) << side;
    }
    ImageLayer missing;
    missing.setGeometry(QRectF(10, 10, 100, 100));
    missing.setImage(dir.filePath(QStringLiteral("missing.png")));
    // QSize(0, 0) would count as valid, so this holds only for a size with a negative side.
    EXPECT_FALSE(missing.imageSize().isValid());
    EXPECT_TRUE(missing.boundingRect().isEmpty());
}

// Checks how a 200 x 100 image is placed in a 100 x 100 geometry at (10, 20), and that changes are
// reported only when the covered area or the content changes.
TEST(ImageLayerTest, FitModesAndInvalidation)
{
    WidgetTestSupport::application();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(layerTestQuadrants(200, 100).save(path));
    ImageLayer layer;
    QSignalSpy invalidated(&layer, &CompositableLayer::invalidated);
    layer.setGeometry(QRectF(10, 20, 100, 100));
    layer.setImage(path);
    struct Case
    {
        int mode;
        QRectF bounds;
    };
    // Inside scales by 0.5 to 100 x 50 and centres it, so y is 20 + 25 = 45. Cover keeps the scale
    // at 1, as the height already fits, and centres the width, so x is 10 - 50 = -40; its bounds
    // are not cut to the geometry. An unknown mode such as 7 covers nothing.
    const Case cases[] = {
        {ImageLayer::FitNone, QRectF(10, 20, 100, 100)}, // natural 200 x 100, cut to the geometry
        {ImageLayer::FitInside, QRectF(10, 45, 100, 50)},
        {ImageLayer::FitCover, QRectF(-40, 20, 200, 100)},
        {ImageLayer::FitStretch, QRectF(10, 20, 100, 100)},
        {7, QRectF()},
    };
    for (const Case &c : cases) {
        layer.setFitMode(c.mode);
        EXPECT_EQ(layer.boundingRect(), c.bounds) << c.mode;
    }
    // Stretch and none cover the same area here, so no report.
    layer.setFitMode(ImageLayer::FitStretch);
    invalidated.clear();
    layer.setFitMode(ImageLayer::FitNone);
    EXPECT_EQ(invalidated.count(), 0);
    layer.setFitMode(ImageLayer::FitCover);
    ASSERT_EQ(invalidated.count(), 1);
    // The report is the union of old and new area; here the new area contains the old one.
    EXPECT_EQ(layerTestRects(invalidated)[0], QRectF(-40, 20, 200, 100));

    invalidated.clear();
    // Setting the same path and clip, the same geometry and the same position again must be
    // silent, otherwise every repeated assignment would cause a repaint.
    layer.setImage(path);
    layer.setGeometry(QRectF(10, 20, 100, 100));
    layer.setPosition(QPointF(10, 20));
    EXPECT_EQ(invalidated.count(), 0);
    layer.setPosition(QPointF(60, 20));
    ASSERT_EQ(invalidated.count(), 1);
    // Moving by 50 shifts the covered area from -40..160 to 10..210, and both have to be
    // repainted: -40..210 is 250 wide.
    EXPECT_EQ(layerTestRects(invalidated)[0], QRectF(-40, 20, 250, 100));
    // Same path, other clip: read again.
    layer.setImage(path, QRect(0, 0, 50, 50));
    EXPECT_EQ(layer.imageSize(), QSize(50, 50));
    EXPECT_EQ(invalidated.count(), 2);
}

// Layers are listed from bottom to top and new ones go on top. moveLayer puts the first layer
// directly below the second, or on top when the second is null or not in the stack.
TEST(LayerCompositorTest, StackOperations)
{
    WidgetTestSupport::application();
    LayerCompositor compositor;
    QSignalSpy invalidated(&compositor, &LayerCompositor::invalidated);
    auto a = compositor.addLayer<ColourLayer>();
    auto b = compositor.addLayer<ColourLayer>();
    auto c = compositor.addLayer<ColourLayer>();
    // Layers without a geometry cover nothing, so adding them reports nothing; the three reports
    // below come from setGeometry, forwarded by the compositor.
    EXPECT_EQ(invalidated.count(), 0);
    a->setGeometry(QRectF(0, 0, 10, 10));
    b->setGeometry(QRectF(20, 0, 10, 10));
    c->setGeometry(QRectF(0, 20, 10, 10));
    EXPECT_EQ(invalidated.count(), 3);
    EXPECT_EQ(compositor.boundingRect(), QRectF(0, 0, 30, 30));
    using Stack = std::vector<std::shared_ptr<CompositableLayer>>;
    EXPECT_EQ(compositor.layers(), (Stack{a, b, c}));

    invalidated.clear();
    compositor.moveLayer(c, nullptr); // already on top
    EXPECT_EQ(compositor.layers(), (Stack{a, b, c}));
    // A move is reported even if the order stays the same.
    EXPECT_EQ(invalidated.count(), 1);
    compositor.moveLayer(a, b); // b directly above a
    EXPECT_EQ(compositor.layers(), (Stack{a, b, c}));
    compositor.moveLayer(c, a); // below a
    EXPECT_EQ(compositor.layers(), (Stack{c, a, b}));
    compositor.moveLayer(c, nullptr);
    EXPECT_EQ(compositor.layers(), (Stack{a, b, c}));
    // Moving or removing a layer that is not in the stack changes nothing and reports nothing.
    auto stranger = std::make_shared<ColourLayer>();
    invalidated.clear();
    compositor.moveLayer(stranger, a);
    compositor.removeLayer(stranger);
    EXPECT_EQ(invalidated.count(), 0);
    compositor.moveLayer(a, stranger); // other not in the stack: to the top
    EXPECT_EQ(compositor.layers(), (Stack{b, c, a}));

    invalidated.clear();
    compositor.removeLayer(b);
    ASSERT_EQ(invalidated.count(), 1);
    EXPECT_EQ(layerTestRects(invalidated)[0], QRectF(20, 0, 10, 10));
    // The local pointer keeps b alive after its removal, so a connection left behind would show up
    // here as a second report.
    b->setGeometry(QRectF(50, 50, 5, 5)); // no longer forwarded
    EXPECT_EQ(invalidated.count(), 1);

    invalidated.clear();
    compositor.clear();
    ASSERT_EQ(invalidated.count(), 1);
    // The union of the two layers left, a at the top and c from y = 20 to 30.
    EXPECT_EQ(layerTestRects(invalidated)[0], QRectF(0, 0, 10, 30));
    a->setGeometry(QRectF(1, 1, 1, 1));
    EXPECT_EQ(invalidated.count(), 1);
    EXPECT_TRUE(compositor.boundingRect().isNull());
    compositor.clear();
    // Clearing an empty stack still reports, with a null rectangle.
    EXPECT_TRUE(layerTestRects(invalidated)[1].isNull());
}

// Three layers must not be painted at all: one hidden, one with opacity 0 and one outside the
// exposed area. Their paint counters prove it, which the pixels alone could not.
TEST(LayerCompositorTest, PaintClipsAndSkips)
{
    WidgetTestSupport::application();
    LayerCompositor compositor;
    auto bottom = compositor.addLayer<ColourLayer>();
    bottom->colour = Qt::blue;
    bottom->setGeometry(QRectF(0, 0, 60, 60));
    auto hidden = compositor.addLayer<ColourLayer>();
    hidden->setGeometry(QRectF(0, 0, 60, 60));
    hidden->setVisible(false);
    auto clear = compositor.addLayer<ColourLayer>();
    clear->setGeometry(QRectF(0, 0, 60, 60));
    clear->setOpacity(0);
    auto far = compositor.addLayer<ColourLayer>();
    far->setGeometry(QRectF(500, 500, 10, 10));
    auto half = compositor.addLayer<ColourLayer>();
    half->colour = Qt::red;
    half->setGeometry(QRectF(20, 20, 60, 60));
    half->setOpacity(0.5);
    auto multiply = compositor.addLayer<ColourLayer>();
    multiply->colour = QColor(0, 255, 255);
    multiply->setGeometry(QRectF(70, 0, 30, 30));
    multiply->setCompositionMode(QPainter::CompositionMode_Multiply);

    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Each layer's opacity replaces the painter's instead of being multiplied with it: the bottom
    // layer is expected as pure blue, where a factor of 0.8 over white would give about (51, 51,
    // 255).
    painter.setOpacity(0.8);
    compositor.paint(&painter, QRectF(0, 0, 90, 90));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.8); // restored
    painter.end();
    EXPECT_EQ(hidden->paints, 0);
    EXPECT_EQ(clear->paints, 0);
    EXPECT_EQ(far->paints, 0);
    EXPECT_EQ(bottom->paints, 1);
    struct Point
    {
        const char *what;
        QPoint at;
        QRgb colour;
    };
    // Red at half opacity gives (128, 0, 128) over blue and (255, 128, 128) over white. The point
    // (75, 75) lies past the bottom layer's edge at 60, so it also shows that the bottom layer was
    // clipped.
    const Point points[] = {
        {"bottom", {10, 10}, qRgb(0, 0, 255)},
        {"half over bottom", {40, 40}, qRgb(128, 0, 128)},
        {"half over white", {75, 75}, qRgb(255, 128, 128)},
        {"outside the exposed area", {85, 95}, qRgb(255, 255, 255)},
        {"multiplied", {80, 10}, qRgb(0, 255, 255)},
        {"untouched", {95, 50}, qRgb(255, 255, 255)},
    };
    for (const Point &p : points)
        EXPECT_TRUE(layerTestNear(image.pixel(p.at), p.colour, 3))
            << p.what << " " << std::hex << image.pixel(p.at);
}

// The first image is stretched so that its quadrants meet at (80, 60). The 30 x 10 stripe is
// scaled by 3 to 90 x 30 and centred in its geometry, covering y = 55 to 85. The third layer shows
// only the yellow quadrant and its geometry reaches past the right and bottom edges of the
// picture.
TEST(LayerCompositorTest, ThreeImageLayersMatchTheReferencePicture)
{
    WidgetTestSupport::application();
    QTemporaryDir dir;
    const QString quadrants = dir.filePath(QStringLiteral("q.png"));
    ASSERT_TRUE(layerTestQuadrants(40, 40).save(quadrants));
    QImage stripe(30, 10, QImage::Format_RGB32);
    stripe.fill(QColor(20, 20, 20));
    const QString stripePath = dir.filePath(QStringLiteral("s.png"));
    ASSERT_TRUE(stripe.save(stripePath));

    LayerCompositor compositor;
    auto first = compositor.addLayer();
    first->setFitMode(ImageLayer::FitStretch);
    first->setImage(quadrants);
    first->setGeometry(QRectF(0, 0, 160, 120));
    auto second = compositor.addLayer();
    second->setFitMode(ImageLayer::FitInside);
    second->setImage(stripePath);
    second->setGeometry(QRectF(40, 40, 90, 60));
    second->setOpacity(0.5);
    auto third = compositor.addLayer();
    third->setImage(quadrants, QRect(20, 20, 20, 20));
    third->setGeometry(QRectF(120, 80, 60, 60));

    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    compositor.paint(&painter, QRectF(0, 0, 160, 120));
    painter.end();

    const QImage expected(QStringLiteral(TIRNEL_TEST_DATA_DIR "/three_layers.png"));
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(expected.size(), image.size());
    // Chosen to hit plain quadrants, the stripe over blue and over yellow, and the third layer.
    // The half-opaque stripe over yellow, for example, comes out near (138, 138, 10).
    const QPoint points[] = {{10, 10}, {150, 10}, {10, 110}, {100, 60}, {60, 70}, {125, 85}, {150, 110}, {85, 65}};
    for (const QPoint &p : points)
        EXPECT_TRUE(layerTestNear(image.pixel(p), expected.pixel(p), 8)) << p.x() << "," << p.y();
}
