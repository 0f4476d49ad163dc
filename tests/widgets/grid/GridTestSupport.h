#pragma once
// A window that owns a grid in tests: it records the grid's notifications
// (code, row, column) and the commands the grid posts to it.
#include <vector>

#include <QApplication>
#include <QTest>

#include "platform/gui/Wnd.h"
#include "widgets/grid/GridCtrl.h"
#include "support/GuiTestHooks.h"

struct GridNote {
    int code;
    int row;
    int col;
    bool operator==(const GridNote& o) const { return code == o.code && row == o.row && col == o.col; }
};

class GridOwner : public platform::Wnd {
public:
    GridOwner() { resize(420, 260); }
    std::vector<GridNote> notes;
    std::vector<int> commands;         // WM_COMMAND ids
    std::vector<int> clickedIds;       // BN_CLICKED from controls
    std::vector<QString> textsAtNote;  // the cell's text when each note arrived
    CGridCtrl* grid = nullptr;

    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const GridNote& n : notes)
            out.push_back(n.code);
        return out;
    }
    void Clear()
    {
        notes.clear();
        commands.clear();
        clickedIds.clear();
        textsAtNote.clear();
    }

protected:
    platform::LRESULT OnMessage(const platform::Message& m) override
    {
        if (m.msg == platform::WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const GRID_NOTIFY*>(m.lParam);
            notes.push_back({nm->hdr.code, nm->iRow, nm->iColumn});
            textsAtNote.push_back(grid ? grid->GetItemText(nm->iRow, nm->iColumn) : QString());
            return 0;
        }
        if (m.msg == platform::WM_COMMAND) {
            if (platform::HiWord(m.wParam) == platform::BN_CLICKED && m.lParam != 0)
                clickedIds.push_back(platform::LoWord(m.wParam));
            else
                commands.push_back(platform::LoWord(m.wParam));
            return 0;
        }
        return Wnd::OnMessage(m);
    }
};

// Shows the owner as the active window so that focus changes are reported.
inline void Activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    testing_gui::ProcessEvents();
}

// The presets list: 7 rows (1 fixed), 2 columns (1 fixed), names in column 1,
// single-row selection, editing off.
inline void SetUpPresetList(CGridCtrl& grid)
{
    grid.SetRowCount(7);
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(2);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(1, 262);
    grid.SetRowResize(false);
    grid.SetSingleRowSelection(true);
    grid.SetEditable(false);
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 2; ++col) {
            GRID_ITEM item;
            item.row = row;
            item.col = col;
            item.mask = GVIF_TEXT | GVIF_FORMAT;
            item.nFormat = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS;
            grid.SetItem(&item);
        }
    }
    grid.SetItemText(0, 0, "No.");
    grid.SetItemText(0, 1, "Name");
    for (int row = 1; row < 7; ++row) {
        grid.SetItemText(row, 0, QString::number(row));
        grid.SetItemText(row, 1, QString("Preset %1").arg(row));
    }
    grid.SetSelectedRange(1, 0, 1, 1);
    grid.SetGridLineColour(platform::RGB(51, 153, 255));
}

// The centre of a cell in the grid's client coordinates.
inline QPoint CellCentre(const CGridCtrl& grid, int row, int col)
{
    QRect r;
    grid.GetCellRect(row, col, &r);
    return r.center();
}

// A real double click: press, release, double click, release.
inline void DoubleClick(QWidget* w, const QPoint& at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    testing_gui::ProcessEvents();
}
