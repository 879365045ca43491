// A project picture from outside, as a station's project data carries it,
// decoded into the cache and served to a theme. The first four bytes choose
// the size the theme asks for (two signed 16-bit sides); the rest is the file.

#include "touch_engine/models/image_cache.h"
#include "touch_engine/models/project_image_provider.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QSize requested(int16_t(data[0] | data[1] << 8), int16_t(data[2] | data[3] << 8));
    const QUuid id(QStringLiteral("5d0c3b1e-7a2f-4c69-8e14-2b9f0a6d3c71"));
    auto cache = std::make_shared<Touch::ImageCache>();
    cache->insert(id, QByteArray(reinterpret_cast<const char *>(data + 4), int(size - 4)));
    Touch::ProjectImageProvider provider(cache);
    QSize reported;
    const QImage served = provider.requestImage(id.toString(QUuid::WithoutBraces), &reported, requested);
    const int side = Touch::ProjectImageProvider::MAX_SIDE;
    if (reported.width() > side || reported.height() > side || served.width() > side || served.height() > side)
        abort();
    return 0;
}
