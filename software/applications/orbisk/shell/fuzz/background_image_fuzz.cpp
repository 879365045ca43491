// One image file as the canvas wizard meets it: the bytes written under each
// of the three names the file dialog offers, then read as the image page
// reads a chosen file (the edit buffer and the editing scene) and as a
// background layer of the plan.

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/widgets/plan/background_layer_geometry.h"

#include "tarnix_widgets/background_layers.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "background_image_fuzz";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (const char *name : {"image.png", "image.jpg", "image.bmp"}) {
        const QString path = folder.filePath(QLatin1String(name));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                std::abort();
        }
        BackgroundElementPropertyModel buffer(nullptr);
        EditBackgroundElementScene scene(&buffer);
        buffer.setImagePath(path);
        buffer.setValue(BackgroundElementPropertyModel::ClipLeft, 3);
        buffer.setValue(BackgroundElementPropertyModel::ClipWidth, 7);
        const BackgroundElement element = buffer.toElement();
        ImageLayer layer;
        layer.setFitMode(ImageLayer::FitStretch);
        layer.setImage(path, element.clipRect.toRect());
        layer.setGeometry(backgroundLayerGeometry(element.position, layer.imageSize(), element.scale));
    }
    return 0;
}
