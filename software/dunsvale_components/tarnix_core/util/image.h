#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A pixel buffer with planes. Copies share one body (no copy-on-write); the
// last copy frees it and the buffers it owns.
class Image
{
public:
    struct Plane
    {
        std::vector<uint8_t> data;
        uint8_t *external = nullptr;
        int32_t bytesPerLine = 0;
    };

    struct Internals
    {
        int32_t format = 0;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<Plane> planes;
    };

    Image();
    Image(int32_t width, int32_t height, int32_t format);
    Image(uint8_t *data, int32_t width, int32_t height, int32_t format);
    Image(const std::vector<uint8_t *> &planes, int32_t width, int32_t height,
          const std::vector<int32_t> &bytesPerLine, int32_t format);

    void allocate(int32_t width, int32_t height, int32_t format);
    void wrap(uint8_t *data, int32_t width, int32_t height, int32_t bytesPerLine, int32_t format);
    void wrapPlanes(const std::vector<uint8_t *> &planes, int32_t width, int32_t height,
                    const std::vector<int32_t> &bytesPerLine, int32_t format);

    uint8_t *bits(int plane = 0) const;
    int32_t byteCount(int plane = 0) const;
    int32_t bytesPerLine(int plane = 0) const;
    bool isNull() const;

    int32_t format() const { return m_d->format; }
    int32_t width() const { return m_d->width; }
    int32_t height() const { return m_d->height; }
    int planeCount() const { return int(m_d->planes.size()); }
    // True when both handles share one body.
    bool sharesWith(const Image &other) const { return m_d == other.m_d; }

    // 0 for formats whose bits per pixel the image does not know.
    static int bitsPerPixel(int32_t format);
    static int32_t defaultBytesPerLine(int32_t width, int32_t format);

private:
    std::shared_ptr<Internals> m_d;
};
