#pragma once

#include <cstdint>

// Order in which the cells of a columns x rows array are numbered.
class GridWalk
{
public:
    enum Order : uint32_t {
        ROWS_SNAKE = 0,
        COLUMNS_SNAKE = 1,
        ROWS = 2,
        COLUMNS = 3,
    };

    struct Cursor
    {
        int32_t position = -1;
        int32_t end = 0;
        uint32_t lineLength = 0;
        uint32_t lineCount = 0;
        bool flipAlong = false;
        bool flipAcross = false;
        bool transposed = false;
        bool snake = false;
        uint32_t x = 0; // position within the line
        uint32_t y = 0; // line number

        // The cell in grid terms.
        uint32_t column() const { return transposed ? y : x; }
        uint32_t row() const { return transposed ? x : y; }
    };

    void setSize(uint32_t columns, uint32_t rows);
    void setOrder(uint32_t order);
    Cursor begin() const;
    bool next(Cursor& cursor) const;

    uint32_t lineLength() const;
    uint32_t endGap() const { return columns * rows - count - skip; }

    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t skip = 0;
    uint32_t count = 0;
    uint8_t startCorner = 0;
    uint32_t order = ROWS_SNAKE;

private:
    bool isTransposed() const { return order == COLUMNS_SNAKE || order == COLUMNS; }
};
