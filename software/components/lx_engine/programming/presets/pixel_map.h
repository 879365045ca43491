#pragma once

#include <QtGlobal>

#include <vector>

class PixelMatrix;

// One pixel of a matrix in pixel order (rows from the top, then columns):
// its position and the fixture elements patched to it.
struct PixelMapEntry
{
    int column = 0;
    int row = 0;
    std::vector<quint32> elementIds;
};

std::vector<PixelMapEntry> pixelMapOf(const PixelMatrix &matrix);
