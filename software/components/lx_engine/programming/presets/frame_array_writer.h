#pragma once

#include "lx_engine/programming/presets/frame_array_registry.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <vector>

class FrameArrayRenderer;
class PixelMatrix;
class TimelineFragment;
struct FixtureModelElement;

// Fills a new master frame file, converting colours into the channel ranges
// of the first colour-mixing fixture element of each pixel.
class FrameArrayWriter
{
public:
    struct PixelRanges
    {
        quint16 low[3] = {0, 0, 0};
        quint16 high[3] = {0, 0, 0};
        quint16 flags = 0; // bit 0 loaded; bits 1-3 channel 1-3 inverted
        bool loaded() const { return flags & 1; }
    };

    explicit FrameArrayWriter(FrameArrayRegistry &registry = FrameArrayRegistry::instance()) : m_registry(registry) {}
    ~FrameArrayWriter() { close(); }
    FrameArrayWriter(const FrameArrayWriter &) = delete;
    FrameArrayWriter &operator=(const FrameArrayWriter &) = delete;

    int open(quint32 frameArrayId, const QString &folder, const QUuid &uuid, const PixelMatrix &matrix,
             quint32 frameCount, quint32 dbId);
    void loadPixelRanges(quint32 pixel, quint32 elementId, const FixtureModelElement *model);
    void writeColour(quint32 pixel, quint32 frame, quint8 v0, quint8 v1, quint8 v2);
    void setPixel(quint32 pixel, quint32 frame, quint8 c0, quint8 c1, quint8 c2);
    // Every frame is written: closing gives the file its name.
    void commit();
    void close();

    bool isOpen() const { return m_file != nullptr; }
    const std::vector<PixelRanges> &ranges() const { return m_ranges; }
    // A 16.16 fraction into channel k's range of the pixel; its low byte is stored.
    static quint16 convert(const PixelRanges &ranges, int k, quint32 fraction);

private:
    FrameArrayRegistry &m_registry;
    std::unique_ptr<MappedFileRef> m_file;
    std::vector<PixelRanges> m_ranges;
    bool m_committed = false;
};

int renderFrameArray(const TimelineFragment &element, const QString &folder, const std::atomic<bool> *cancel,
                     const FrameArrayRenderer &renderer, quint32 dbId = 0,
                     FrameArrayRegistry &registry = FrameArrayRegistry::instance());
