// Pictures of the grid control in English and in Chinese. Called by the
// screenshot program's main:
//   bool SaveGridScreens(const QString& folder);
// writes grid_presets_<lang>.png (the presets list with a selected row),
// grid_editing_<lang>.png (a larger grid scrolled, with an open cell editor)
// and grid_list_<lang>.png (an option column with its list editor).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>

#include "model/Globals.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Fonts.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "widgets/grid/InPlaceEdit.h"

using namespace platform;

namespace {

// QApplication::processEvents() runs first so that pending layout and paint work from the
// preceding calls is done before grab() renders the widget and its children into the image.
QImage Snap(QWidget& w)
{
    QApplication::processEvents();
    return w.grab().toImage();
}

// What the mouse and the keyboard would do, without the test library.
void Click(CGridCtrl& grid, int row, int col, UINT flags = 0)
{
    // Click takes the cell's rectangle from the grid and sends a button-down and a button-up at
    // its centre. The same flags go to both, so MK_SHIFT gives a shift-click.
    QRect r;
    grid.GetCellRect(row, col, &r);
    grid.OnLButtonDown(flags, r.center());
    grid.OnLButtonUp(flags, r.center());
}

// DoubleClick sends the sequence press, release, double-click, release, all at the cell's centre.
void DoubleClick(CGridCtrl& grid, int row, int col)
{
    QRect r;
    grid.GetCellRect(row, col, &r);
    Click(grid, row, col);
    grid.OnLButtonDblClk(0, r.center());
    grid.OnLButtonUp(0, r.center());
}

// Type sends one KeyPress per character, with key code 0 and the character as its text, and no
// release events. Each press goes to the widget that has focus at that moment, so once a cell
// editor opens, the later characters reach the editor. If nothing has focus, the press goes to w.
void Type(QWidget& w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &w, &press);
    }
}

// Activate shows the window and makes it the active window, then processes events. This comes
// before any click, so that focus changes and cell rectangles apply to a shown window.
void Activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

QImage PresetListPicture(bool chinese)
{
    // The language flag is set before anything is built. SaveGridScreens puts it back to 0 after
    // the last picture.
    g_bChinese = chinese ? 1 : 0;
    Dialog page(nullptr);
    page.resize(420, 200);
    page.SetBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    CComboGridCtrl grid;
    grid.Create(QRect(20, 20, 380, 160), &page, 2724);
    // The grid has 7 rows, one of them a fixed header, and 2 columns, one of them a fixed
    // numbering column.
    grid.SetRowCount(7);
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(2);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(1, 262);
    grid.SetRowResize(false);
    grid.SetSingleRowSelection(true);
    grid.SetEditable(false);
    // All 14 cells get the same format: centred, on one line, with an ellipsis where the text does
    // not fit.
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 2; ++col) {
            GRID_ITEM item;
            item.row = row;
            item.col = col;
            item.mask = GVIF_TEXT | GVIF_FORMAT;
            item.nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
            grid.SetItem(&item);
        }
    }
    grid.SetFont(MakeFont("Arial", 16));
    grid.SetItemText(0, 0, chinese ? QStringLiteral("序号") : QStringLiteral("No."));
    grid.SetItemText(0, 1, chinese ? QStringLiteral("名称") : QStringLiteral("Name"));
    // The six names fill rows 1 to 6 through names[row - 1]. Row 4 gets the empty name, and row 5
    // gets a name too long for the 262-pixel column, so it ends in an ellipsis.
    const char* names[] = {"Club night", "Lounge", "Karaoke 2", "", "A name long enough to be cut off at the end", "Bar"};
    for (int row = 1; row < 7; ++row) {
        grid.SetItemText(row, 0, QString::number(row));
        grid.SetItemText(row, 1, names[row - 1]);
    }
    grid.SetGridLineColour(RGB(51, 153, 255));
    Activate(page);
    // With single-row selection, clicking row 3 selects that whole row.
    Click(grid, 3, 1);
    return Snap(page);
}

QImage EditingPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    Dialog page(nullptr);
    page.resize(420, 240);
    page.SetBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    // The loops below fill 40 rows and 8 columns, with row 0 and column 0 holding the headings.
    CGridCtrl grid(40, 8, 1, 1);
    grid.Create(QRect(10, 10, 400, 220), &page, 100);
    for (int col = 0; col < 8; ++col)
        grid.SetItemText(0, col, col == 0 ? QString() : (chinese ? QStringLiteral("列 %1") : QStringLiteral("Col %1")).arg(col));
    for (int row = 1; row < 40; ++row) {
        grid.SetItemText(row, 0, QString::number(row));
        for (int col = 1; col < 8; ++col)
            grid.SetItemText(row, col, QString("%1.%2").arg(row).arg(col));
    }
    Activate(page);
    // The two scroll steps come before the clicks, so Click takes its cell rectangles from the
    // scrolled view.
    grid.OnVScroll(SB_LINEDOWN);
    grid.OnVScroll(SB_LINEDOWN);
    Click(grid, 5, 2);
    // The shift-click extends the selection from cell (5,2) to cell (7,3).
    Click(grid, 7, 3, MK_SHIFT);
    // The focus cell moves to (4,1) and the grid takes keyboard focus. Typing "new" then opens the
    // cell editor that the picture shows.
    grid.SetFocusCell(CCellRef(4, 1));
    grid.setFocus();
    Type(grid, "new");
    return Snap(page);
}

QImage ListPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    Dialog page(nullptr);
    page.resize(360, 200);
    page.SetBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    CComboGridCtrl grid;
    grid.Create(QRect(10, 10, 340, 180), &page, 100);
    grid.SetRowCount(5);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(1, 120);
    grid.SetColumnWidth(2, 120);
    const QStringList roles = chinese ? QStringList{"前左", "前右", "中置", "低音"} : QStringList{"Front L", "Front R", "Centre", "Sub"};
    // Column 2 gets four options. SetItemOption gives rows 1 to 4 the option indexes 0 to 3, so
    // each role appears once.
    grid.SetColumnOptions(2, roles);
    grid.SetItemText(0, 1, chinese ? QStringLiteral("输出") : QStringLiteral("Output"));
    grid.SetItemText(0, 2, chinese ? QStringLiteral("位置") : QStringLiteral("Position"));
    for (int row = 1; row < 5; ++row) {
        grid.SetItemText(row, 0, QString::number(row));
        grid.SetItemText(row, 1, (chinese ? QStringLiteral("输出 %1") : QStringLiteral("Out %1")).arg(row));
        grid.SetItemOption(row, 2, row - 1);
    }
    Activate(page);
    // Double-clicking cell (2,2) opens the option column's list editor.
    DoubleClick(grid, 2, 2);
    return Snap(page);
}

} // namespace

// Each language writes three files. Because of ok &=, a failed save does not stop the remaining
// pictures, but it makes the result false.
bool SaveGridScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? "cn" : "en";
        ok &= PresetListPicture(chinese).save(dir.filePath("grid_presets_" + lang + ".png"));
        ok &= EditingPicture(chinese).save(dir.filePath("grid_editing_" + lang + ".png"));
        ok &= ListPicture(chinese).save(dir.filePath("grid_list_" + lang + ".png"));
    }
    g_bChinese = 0;
    return ok;
}
