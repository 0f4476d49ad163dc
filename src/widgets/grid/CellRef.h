#pragma once
// One cell of a grid by row and column; (-1, -1) names no cell.

class CCellRef {
public:
    CCellRef(int row = -1, int col = -1) : row(row), col(col) {}
    bool operator==(const CCellRef& other) const { return row == other.row && col == other.col; }
    bool operator!=(const CCellRef& other) const { return !(*this == other); }
    bool IsValid() const { return row >= 0 && col >= 0; }
    void Set(int r, int c) { row = r; col = c; }

    int row;
    int col;
};
