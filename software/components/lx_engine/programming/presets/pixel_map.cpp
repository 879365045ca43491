/*
 * Flattens the matrix's cell index into a list with one entry per cell, keeping the index's order,
 * because callers use an entry's place in the list as its pixel number.
 */
#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/pixel_matrix.h"

std::vector<PixelMapEntry> pixelMapOf(const PixelMatrix &matrix)
{
    std::vector<PixelMapEntry> pixels;
    const auto &cells = matrix.index().insideCells();
    pixels.reserve(cells.size());
    for (const auto &cell : cells) {
        PixelMapEntry pixel;
        pixel.column = cell.first.first;
        pixel.row = cell.first.second;
        pixel.elementIds.reserve(cell.second.size());
        for (const auto &entry : cell.second)
            pixel.elementIds.push_back(entry.second);
        pixels.push_back(std::move(pixel));
    }
    return pixels;
}
