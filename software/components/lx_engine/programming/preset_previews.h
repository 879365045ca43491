#pragma once

#include "lx_objects/programming/content_values.h"
#include "lx_objects/programming/timeline_el.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QVector>

class QPainter;
class FrameArrayRenderer;

// Icons of the effect presets, painted with QtGui only so that build
// workers can draw them into images.
QColor previewColour(const RGBData &colour);
QLinearGradient rainbowGradient(const RGBData &colour, bool reverse);
void colourStripes(const QVector<RGBData> &colours, int style, QPainter &painter, int width, int height);
void twoColourPatternPreview(const RGBData &first, const RGBData &second, const ContourParameters &pattern,
                             int curve, QPainter &painter, int width, int height);
QImage rendererPreview(int width, int height, const FrameArrayRenderer &renderer, double phase = 0.0);
