/*
 * Looks up a picture by its id text and returns it scaled to the size asked for, within a fixed
 * limit.
 */
#include "touch_engine/models/project_image_provider.h"

#include <algorithm>

namespace Touch {

namespace {

QSize bounded(const QSize &size)
{
    return QSize(std::min(size.width(), ProjectImageProvider::MAX_SIDE),
                 std::min(size.height(), ProjectImageProvider::MAX_SIDE));
}

} // namespace

ProjectImageProvider::ProjectImageProvider(std::shared_ptr<ImageCache> cache)
    : QQuickImageProvider(QQuickImageProvider::Image), m_cache(std::move(cache))
{}

QImage ProjectImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // A malformed id parses as the null UUID, which names no picture.
    const QImage image = m_cache ? m_cache->image(QUuid::fromString(id)) : QImage();
    const QSize reported = bounded(image.size());
    if (size)
        *size = reported;
    // A request with a zero or negative side counts as empty and falls back to the picture's own
    // bounded size.
    const QSize target = requestedSize.isEmpty() ? reported : bounded(requestedSize);
    if (image.isNull())
        return image;
    // The ratio survives the clipping of each side: 4096 x 1024 gives a box of 2048 x 1024 and a
    // picture of 2048 x 512.
    return image.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
}

} // namespace Touch
