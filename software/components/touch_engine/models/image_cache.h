#pragma once

#include <QByteArray>
#include <QImage>
#include <QUuid>

#include <map>
#include <mutex>

namespace Touch {

// The project's pictures, decoded once per load. The QML engine may ask for
// them on its image loading thread while a load or unload runs here, hence
// the lock.
class ImageCache
{
public:
    // A picture whose header claims more pixels than this (256 MB at four
    // bytes a pixel) is kept as a null image undecoded: a few bytes of header
    // can otherwise ask for gigabytes, and no theme is served more than
    // 2048 x 2048 of it.
    static constexpr qint64 MAX_PIXELS = qint64(8192) * 8192;

    // Bytes that decode to nothing are kept as a null image.
    void insert(const QUuid &id, const QByteArray &encoded);
    void clear();
    // A copy; a null image for an id the project has none of.
    QImage image(const QUuid &id) const;
    size_t size() const;

private:
    mutable std::mutex m_lock;
    std::map<QUuid, QImage> m_images;
};

} // namespace Touch
