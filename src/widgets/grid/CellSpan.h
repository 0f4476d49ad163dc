/*
 * Holds the bounds of a cell rectangle, with both ends counted in each direction.
 */
#pragma once
// An inclusive rectangle of grid cells.
#include "widgets/grid/CellRef.h"

class CCellSpan {
public:
    CCellSpan(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
        : minRow(minRow), minCol(minCol), maxRow(maxRow), maxCol(maxCol) {}
    bool operator==(const CCellSpan& o) const
    {
        return minRow == o.minRow && minCol == o.minCol && maxRow == o.maxRow && maxCol == o.maxCol;
    }
    CCellRef GetTopLeft() const { return CCellRef(minRow, minCol); }
    // Rows times columns, both ends counted: rows 1..2 and columns 1..3 give 2 × 3 = 6.
    int Count() const { return (maxRow - minRow + 1) * (maxCol - minCol + 1); }
    bool InRange(int row, int col) const { return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol; }

    int minRow;
    int minCol;
    int maxRow;
    int maxCol;
};
