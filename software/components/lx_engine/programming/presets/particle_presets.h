#pragma once

#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/particle_field.h"

#include "lx_objects/programming/content_records.h"

#include <QImage>
#include <QSize>

#include <atomic>

class PixelMatrix;
class TimelineFragment;

// The Outbreak element's frames (1 written, 0 already present, -1 failed:
// no pixel-matrix target, a repeat count of 0, a field too large to build).
int renderParticleFrames(const TimelineFragment &element, const std::atomic<bool> *cancel,
                         const QString &folder = QString(), quint32 dbId = 0,
                         FrameArrayRegistry &registry = FrameArrayRegistry::instance());
int writeParticleFrames(const ParticleSettings &settings, quint32 frameArrayId, const PixelMatrix &matrix, QSize size,
                        const std::atomic<bool> *cancel, const QString &folder = QString(), quint32 dbId = 0,
                        FrameArrayRegistry &registry = FrameArrayRegistry::instance());

// The field sampled at a quarter of the icon size, scaled up smoothly.
QImage renderParticlePreview(const ParticleSettings &settings, QSize size);
QImage outbreakPreview(const OutbreakParameters &block, QSize size);
QImage escapeVelocityPreview(const EscapeVelocityParameters &block, QSize size);
