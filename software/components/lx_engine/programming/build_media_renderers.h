#pragma once

#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/pixel_map.h"

#include "tarnix_core/util/image.h"

#include <QString>

#include <atomic>
#include <vector>

class TimelineFragment;

// Content kind 200: a video or still clip sampled at the pixels of the
// element's pixel matrix into a new master frame file.
class MediaClipRenderer
{
public:
    MediaClipRenderer(const QString &folder, quint32 dbId = 0,
                      FrameArrayRegistry &registry = FrameArrayRegistry::instance())
        : m_folder(folder), m_dbId(dbId), m_writer(registry)
    {}

    // -1 failure (a clip that cannot be opened included), 0 nothing to
    // render, 1 a new master file.
    int render(const TimelineFragment &element, const std::atomic<bool> *cancel);
    // Frames written so far.
    quint32 onFrame(const Image &image);

    // trunc(rate × (last − start) / 1000), at least 1.
    static quint32 frameCountFor(double frameRate, qint64 startMs, qint64 lastMs);

private:
    QString m_folder;
    quint32 m_dbId;
    FrameArrayWriter m_writer;
    std::vector<PixelMapEntry> m_pixels;
    quint32 m_frames = 0;
    quint32 m_written = 0;
    bool m_reflectHorizontally = false;
    bool m_reflectVertically = false;
    quint8 m_threshold = 0;
};

// Content kind 203: a burst of particles from the centre of the matrix.
class EscapeVelocityRenderer
{
public:
    static constexpr int FRAMES = 300;

    EscapeVelocityRenderer(const QString &folder, quint32 dbId = 0,
                           FrameArrayRegistry &registry = FrameArrayRegistry::instance())
        : m_folder(folder), m_dbId(dbId), m_registry(registry)
    {}

    int render(const TimelineFragment &element, const std::atomic<bool> *cancel);

private:
    QString m_folder;
    quint32 m_dbId;
    FrameArrayRegistry &m_registry;
};
