#pragma once

#include "touch_engine/models/image_cache.h"

#include <QQuickImageProvider>

#include <memory>

namespace Touch {

// Serves the project's pictures to themes as "image://projectImages/<uuid>".
class ProjectImageProvider : public QQuickImageProvider
{
public:
    // Neither reported nor delivered larger, whatever the project holds.
    static constexpr int MAX_SIDE = 2048;

    explicit ProjectImageProvider(std::shared_ptr<ImageCache> cache);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    std::shared_ptr<ImageCache> m_cache;
};

} // namespace Touch
