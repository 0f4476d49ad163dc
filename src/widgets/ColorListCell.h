#pragma once
// One colour record of a coloured list: the cell (row, column) and its text
// and background colours.
#include "platform/gui/WinDefs.h"

class CColorListCell {
public:
    static constexpr platform::COLORREF kWindowText = platform::RGB(0, 0, 0);  // COLOR_WINDOWTEXT
    static constexpr platform::COLORREF kWindow = platform::RGB(255, 255, 255); // COLOR_WINDOW

    int m_nRow = -1;
    int m_nColumn = -1;
    platform::COLORREF m_crText = kWindowText;
    platform::COLORREF m_crBack = kWindow;
};
