#pragma once
// The grid's item descriptor, its notification records and the codes it
// shares with its owner and its cell editors.
#include <cstdint>

#include <QFont>
#include <QString>

#include "platform/gui/Notify.h"
#include "platform/gui/WinDefs.h"

// "Use the grid's colour for this kind of cell".
constexpr platform::COLORREF CLR_DEFAULT = 0xFF000000;

// Cell state bits.
constexpr unsigned GVIS_FOCUSED = 0x01;
constexpr unsigned GVIS_SELECTED = 0x02;
constexpr unsigned GVIS_DROPHILITED = 0x04;
constexpr unsigned GVIS_READONLY = 0x08;
constexpr unsigned GVIS_MODIFIED = 0x20;

// Which fields of a GRID_ITEM are meant.
constexpr unsigned GVIF_TEXT = 0x01;
constexpr unsigned GVIF_IMAGE = 0x02;
constexpr unsigned GVIF_PARAM = 0x04;
constexpr unsigned GVIF_STATE = 0x08;
constexpr unsigned GVIF_BKCLR = 0x10;
constexpr unsigned GVIF_FGCLR = 0x20;
constexpr unsigned GVIF_FORMAT = 0x40;
constexpr unsigned GVIF_FONT = 0x80;

// Grid lines setting.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Notification codes of WM_NOTIFY from the grid (and -106 from its editors).
constexpr int NM_DBLCLK = -3;
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_DELETEITEM = -103;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_BEGINDRAG = -109;

// The control id of an in-place editor.
constexpr int IDC_INPLACE_EDIT = 8;

// Drop effects.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;

struct GRID_ITEM {
    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned nState = 0;
    unsigned nFormat = 0;
    QString strText;
    int iImage = -1;
    platform::COLORREF crBkClr = CLR_DEFAULT;
    platform::COLORREF crFgClr = CLR_DEFAULT;
    intptr_t lParam = 0;
    QFont lfFont;
};

struct GRID_NOTIFY {
    platform::NMHDR hdr;
    int iRow = 0;
    int iColumn = 0;
};

struct GRID_DISPINFO {
    platform::NMHDR hdr;
    GRID_ITEM item;
};
