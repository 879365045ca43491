/*
 * Decodes pictures and serves copies of them by id, with one mutex guarding every access to the
 * map.
 */
#include "touch_engine/models/image_cache.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdlib>

namespace Touch {

namespace {

QImage decode(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    // Some readers report a bottom-up picture's height negative, and decode
    // it all the same.
    const QSize declared = reader.size();
    // Computed in 64 bits, since 65536 x 65536 would overflow an int. Exactly 8192 x 8192 still
    // passes; 8193 x 8192 does not.
    if (std::abs(qint64(declared.width())) * std::abs(qint64(declared.height())) > ImageCache::MAX_PIXELS) {
        qDebug("Touch::ImageCache: picture of %d x %d pixels not decoded", declared.width(), declared.height());
        return QImage();
    }
    return reader.read();
}

} // namespace

void ImageCache::insert(const QUuid &id, const QByteArray &encoded)
{
    // Decoded before the lock is taken, so that image() does not wait for it.
    const QImage decoded = decode(encoded);
    const std::lock_guard<std::mutex> hold(m_lock);
    m_images[id] = decoded;
}

void ImageCache::clear()
{
    // Declared outside the locked block, so the pictures are freed only after the lock is
    // released.
    std::map<QUuid, QImage> gone;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        gone.swap(m_images);
    }
}

QImage ImageCache::image(const QUuid &id) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_images.find(id);
    return found == m_images.end() ? QImage() : found->second;
}

size_t ImageCache::size() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_images.size();
}

} // namespace Touch
