#pragma once
// One cell of the grid: text, format, state, colours, font, image, user value.
#include <cstdint>
#include <vector>

#include <QFont>
#include <QString>

#include "widgets/grid/GridDefs.h"

class CGridItem {
public:
    unsigned state = 0;
    unsigned nFormat = 0;
    QString szText;
    int iImage = -1;
    platform::COLORREF crBkClr = CLR_DEFAULT;
    platform::COLORREF crFgClr = CLR_DEFAULT;
    QFont lfFont;
    intptr_t lParam = 0;
};

// One row: a cell pointer per column, owned by the grid.
using CGridRow = std::vector<CGridItem*>;
