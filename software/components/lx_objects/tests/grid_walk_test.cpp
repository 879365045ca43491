/*
 * Compares the cell sequence of small grids with lists written by hand, and checks how the gaps at
 * both ends of a walk follow a change of size or order. One helper fills the fields directly and
 * another drains the cursor into a vector. The last test looks at fields only, without walking.
 */
#include "lx_objects/util/grid_walk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using WalkCells = std::vector<std::pair<uint32_t, uint32_t>>;

WalkCells walk(const GridWalk& grid)
{
    WalkCells cells;
    GridWalk::Cursor c = grid.begin();
    // The cursor starts ahead of the first cell, so next() has to succeed before column() and
    // row() are read.
    while (grid.next(c))
        cells.emplace_back(c.column(), c.row());
    return cells;
}

GridWalk grid(uint32_t columns, uint32_t rows, uint8_t corner, uint32_t order, uint32_t skip = 0, uint32_t count = ~0u)
{
    GridWalk g;
    g.columns = columns;
    g.rows = rows;
    g.startCorner = corner;
    g.order = order;
    g.skip = skip;
    // Without a count the walk covers what skip leaves; skip must not exceed columns * rows, or
    // the unsigned difference wraps.
    g.count = count == ~0u ? columns * rows - skip : count;
    return g;
}

TEST(GridWalk, SequencesForCornersAndOrders)
{
    struct Case
    {
        GridWalk grid;
        WalkCells expected;
    };
    // In the order value, bit 0 runs the lines down columns instead of along rows, and bit 1
    // starts each line from the same side instead of turning back.
    const Case cases[] = {
        {grid(3, 2, 0, 0), {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {grid(3, 2, 0, 2), {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {grid(3, 2, 3, 1), {{2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {grid(3, 2, 0, 0, 1, 4), {{1, 0}, {2, 0}, {2, 1}, {1, 1}}},
        {grid(3, 2, 1, 0), {{2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {grid(3, 2, 2, 2), {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}},
        {grid(3, 2, 0, 3), {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {grid(3, 2, 1, 1), {{2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}}},
        {grid(3, 2, 2, 1), {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}}},
        {grid(0, 0, 0, 0), {}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walk(cases[i].grid), cases[i].expected);
    }
}

TEST(GridWalk, SetSizeAndOrderKeepTheGapsConsistent)
{
    GridWalk g = grid(4, 3, 0, 0, 2, 8); // end gap 2
    // Gaps of 2 and 2 would still leave one of the 5 cells, yet both are expected to go.
    g.setSize(5, 1);
    EXPECT_EQ(g.skip, 0u);
    EXPECT_EQ(g.count, 5u);

    g = grid(4, 3, 0, 0, 2, 8);
    g.setSize(6, 4); // line length 6: both gaps stay
    EXPECT_EQ(g.skip, 2u);
    EXPECT_EQ(g.count, 20u);
    EXPECT_EQ(g.endGap(), 2u);

    g = grid(6, 4, 0, 0, 5, 14); // end gap 5
    g.setSize(3, 4);             // line length 3: both gaps drop to 2
    EXPECT_EQ(g.skip, 2u);
    EXPECT_EQ(g.endGap(), 2u);
    EXPECT_EQ(g.count, 8u);

    g = grid(4, 2, 0, 0, 3, 5);
    // Lines are now 2 cells long, so skip drops from 3 to 1; switching back does not restore it.
    g.setOrder(1);
    EXPECT_EQ(g.order, 1u);
    EXPECT_EQ(g.skip, 1u);
    g.setOrder(0);
    EXPECT_EQ(g.skip, 1u);
}

} // namespace
