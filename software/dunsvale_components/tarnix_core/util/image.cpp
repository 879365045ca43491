#include "tarnix_core/util/image.h"

#include <new>

Image::Image() : m_d(std::make_shared<Internals>()) {}

Image::Image(int32_t width, int32_t height, int32_t format) : Image()
{
    allocate(width, height, format);
}

Image::Image(uint8_t *data, int32_t width, int32_t height, int32_t format) : Image()
{
    wrap(data, width, height, 0, format);
}

Image::Image(const std::vector<uint8_t *> &planes, int32_t width, int32_t height,
             const std::vector<int32_t> &bytesPerLine, int32_t format)
    : Image()
{
    wrapPlanes(planes, width, height, bytesPerLine, format);
}

int Image::bitsPerPixel(int32_t format)
{
    switch (format) {
    case 4:
    case 5:
        return 32;
    case 24:
        return 8;
    default:
        return 0;
    }
}

int32_t Image::defaultBytesPerLine(int32_t width, int32_t format)
{
    const int64_t bits = int64_t(bitsPerPixel(format)) * width;
    return int32_t(((bits + 31) >> 3) & ~int64_t(3));
}

void Image::allocate(int32_t width, int32_t height, int32_t format)
{
    const int bpp = bitsPerPixel(format);
    if (width <= 0 || height <= 0 || bpp == 0)
        return;
    if (height > 0x0FFFFFFF || 0x7FFFFFFF / bpp < width)
        return;
    const int32_t stride = defaultBytesPerLine(width, format);
    if (stride <= 0 || 0x7FFFFFFF / stride < height)
        return;
    try {
        m_d->planes.resize(1);
        Plane &plane = m_d->planes[0];
        plane.external = nullptr;
        plane.data.assign(size_t(stride) * size_t(height), 0);
        plane.bytesPerLine = stride;
    } catch (const std::bad_alloc &) {
        m_d->planes.clear();
        return;
    }
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

void Image::wrap(uint8_t *data, int32_t width, int32_t height, int32_t bytesPerLine, int32_t format)
{
    const int bpp = bitsPerPixel(format);
    if (bpp == 0)
        return;
    if (bytesPerLine <= 0)
        bytesPerLine = defaultBytesPerLine(width, format);
    if (width <= 0 || height <= 0 || data == nullptr || height > 0x0FFFFFFF || 0x7FFFFFFF / bpp < width
        || bytesPerLine <= 0 || bytesPerLine < ((int64_t(bpp) * width + 7) >> 3)
        || 0x7FFFFFFF / bytesPerLine < height)
        return;
    try {
        m_d->planes.resize(1);
    } catch (const std::bad_alloc &) {
        m_d->planes.clear();
        return;
    }
    Plane &plane = m_d->planes[0];
    plane.data.clear();
    plane.bytesPerLine = bytesPerLine;
    plane.external = data;
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

void Image::wrapPlanes(const std::vector<uint8_t *> &planes, int32_t width, int32_t height,
                       const std::vector<int32_t> &bytesPerLine, int32_t format)
{
    if (format < 25 || format > 27 || planes.size() != bytesPerLine.size())
        return;
    try {
        m_d->planes.resize(planes.size());
    } catch (const std::bad_alloc &) {
        m_d->planes.clear();
        return;
    }
    for (size_t i = 0; i < planes.size(); ++i) {
        m_d->planes[i].data.clear();
        m_d->planes[i].external = planes[i];
        m_d->planes[i].bytesPerLine = bytesPerLine[i];
    }
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

uint8_t *Image::bits(int plane) const
{
    if (plane < 0 || size_t(plane) >= m_d->planes.size())
        return nullptr;
    Plane &p = m_d->planes[size_t(plane)];
    return p.external ? p.external : p.data.data();
}

int32_t Image::bytesPerLine(int plane) const
{
    if (plane < 0 || size_t(plane) >= m_d->planes.size())
        return 0;
    return m_d->planes[size_t(plane)].bytesPerLine;
}

int32_t Image::byteCount(int plane) const
{
    if (bitsPerPixel(m_d->format) == 0 || m_d->planes.empty() || m_d->width == 0 || m_d->height == 0)
        return 0;
    if (plane < 0 || size_t(plane) >= m_d->planes.size())
        return 0;
    return m_d->height * m_d->planes[size_t(plane)].bytesPerLine;
}

bool Image::isNull() const
{
    return m_d->planes.empty() || m_d->width == 0 || m_d->height == 0 || m_d->format == 0;
}
