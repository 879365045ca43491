/*
 * Walks a run of grid cells line by line, a line being a row or, in the column orders, a column.
 * begin turns the order and start corner into flips, and next advances the cursor until it returns
 * false; x and y hold a cell only after it returned true.
 */
#include "lx_objects/util/grid_walk.h"

#include <algorithm>
#include <utility>

uint32_t GridWalk::lineLength() const
{
    return isTransposed() ? rows : columns;
}

void GridWalk::setSize(uint32_t newColumns, uint32_t newRows)
{
    // Must be read before the size changes, since it is derived from the old one.
    const uint32_t oldEndGap = endGap();
    columns = newColumns;
    rows = newRows;
    const uint32_t length = lineLength();
    const uint32_t cells = columns * rows;
    if (cells <= length) {
        skip = 0;
        count = cells;
        return;
    }
    skip = std::min(skip, length - 1);
    const uint32_t gap = std::min(oldEndGap, length - 1);
    // Both gaps stay shorter than a line. Going from 4x3 with skip 1 and count 10 to 5x3 keeps one
    // cell free at each end: 15 - 1 - 1 = 13.
    count = cells - skip - gap;
}

void GridWalk::setOrder(uint32_t newOrder)
{
    order = newOrder;
    const uint32_t length = lineLength();
    // An empty line leaves nothing to skip into.
    skip = length == 0 ? 0 : std::min(skip, length - 1);
}

GridWalk::Cursor GridWalk::begin() const
{
    Cursor c;
    c.transposed = isTransposed();
    c.lineLength = c.transposed ? rows : columns;
    c.lineCount = c.transposed ? columns : rows;
    c.flipAlong = startCorner == 1 || startCorner == 3;
    c.flipAcross = startCorner == 2 || startCorner == 3;
    // The flips were set for rows; along a column, the two directions trade places.
    if (c.transposed)
        std::swap(c.flipAlong, c.flipAcross);
    c.snake = order == ROWS_SNAKE || order == COLUMNS_SNAKE;
    // One before the first cell, because next steps forward before it reads.
    c.position = int32_t(skip) - 1;
    c.end = int32_t(skip + count);
    return c;
}

bool GridWalk::next(Cursor& c) const
{
    ++c.position;
    if (c.position >= c.end || c.lineLength == 0)
        return false;
    c.x = uint32_t(c.position) % c.lineLength;
    c.y = uint32_t(c.position) / c.lineLength;
    bool flipAlong = c.flipAlong;
    // Parity comes from the line number before the flip across, so the first line walked is never
    // reversed. Three columns give x as 0, 1, 2, 2, 1, 0.
    if (c.snake && (c.y & 1u))
        flipAlong = !flipAlong;
    if (flipAlong)
        c.x = c.lineLength - c.x - 1;
    if (c.flipAcross)
        c.y = c.lineCount - c.y - 1;
    return true;
}
