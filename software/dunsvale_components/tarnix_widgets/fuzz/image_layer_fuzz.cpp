// An image file as a user drops it under a plan: any bytes, under any name,
// read by an image layer whole and through a clip. The layer never holds a
// picture larger than its bound, its picture is the size it reports, a clip
// never shows more than it asks for, and drawing it touches nothing outside
// the painter.

#include "tarnix_widgets/background_layers.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "image_layer_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

namespace {

QString scratchFile(const char *suffix)
{
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return dir->filePath(QStringLiteral("dropped.") + QLatin1String(suffix));
}

void check(bool ok)
{
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the file's name and the clip; the rest is the file.
    const uint8_t choice = data[0];
    static const char *const suffixes[] = {"png", "jpg", "gif", "bmp"};
    const QString path = scratchFile(suffixes[choice & 3]);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    const QRect clips[] = {QRect(), QRect(2, 3, 5, 4), QRect(-4, -4, 8, 8), QRect(0, 0, 3, 0)};
    const QRect clip = clips[(choice >> 2) & 3];

    ImageLayer layer;
    layer.setFitMode(ImageLayer::FitStretch);
    layer.setImage(path, clip);
    const QSize shown = layer.imageSize();
    check(shown.width() <= ImageLayer::MaximumImageSide && shown.height() <= ImageLayer::MaximumImageSide);
    if (!layer.pixmap().isNull()) {
        check(layer.pixmap().size() == shown);
        if (!clip.isNull())
            check(shown.width() <= clip.width() && shown.height() <= clip.height());
    }
    layer.setGeometry(QRectF(QPointF(10, 10), QSizeF(shown) * 2.5));
    const QRectF bounds = layer.boundingRect();
    check(std::isfinite(bounds.x()) && std::isfinite(bounds.width()));

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    LayerCompositor compositor;
    const auto stacked = compositor.addLayer<ImageLayer>();
    stacked->setFitMode(ImageLayer::FitInside);
    stacked->setImage(path, clip);
    stacked->setGeometry(QRectF(4, 4, 40, 30));
    compositor.paint(&painter, QRectF(0, 0, 64, 64));
    layer.paint(&painter);
    return 0;
}
