/*
 * Puts a combo box over a grid cell, filled with the column's options and showing the cell's text.
 * EndEdit closes it: it sends the grid one LVN_ENDLABELEDIT WM_NOTIFY with the final text and
 * m_nLastChar, then hides and schedules deletion. Navigation-key presses end the edit at once
 * through EndWithKey. Tab, Enter and Escape are swallowed on press and act on release in OnKeyUp.
 * For editable styles, CInPlaceListEdit forwards these keys to OnKeyDown and OnKeyUp. Focus
 * leaving the combo and its children also ends the edit, and m_bEnded lets EndEdit notify at most
 * once.
 */
#include "widgets/grid/InPlaceList.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include "platform/gui/Wnd.h"
#include "widgets/grid/GridDefs.h"
#include "widgets/grid/InPlaceListEdit.h"

using namespace platform;

namespace {

constexpr int VK_LBUTTON = 0x01;

// True for Page Up, Page Down and the arrow keys, taking VK_LEFT through VK_DOWN as one contiguous
// range.
bool IsNavigationKey(int vk) { return vk == int(VK_PRIOR) || vk == int(VK_NEXT) || (vk >= int(VK_LEFT) && vk <= int(VK_DOWN)); }

} // namespace

CInPlaceList::CInPlaceList(QWidget* pParent, QRect rect, DWORD dwStyle, int nID, int nRow, int nColumn,
                           const QStringList& Items, const QString& sInitText, int nFirstChar)
    : QComboBox(pParent), m_sInitText(sInitText), m_nRow(nRow), m_nColumn(nColumn), m_dwStyle(dwStyle)
{
    SetControlId(this, nID);
    setProperty("gridRow", nRow);
    setProperty("gridCol", nColumn);
    setAttribute(Qt::WA_DeleteOnClose);
    // The low two bits pick the style, and only CBS_DROPDOWNLIST gives a non-editable list, so
    // CBS_SIMPLE and CBS_DROPDOWN both get an editable line edit.
    const bool dropList = (dwStyle & 3) == CBS_DROPDOWNLIST;
    setEditable(!dropList);
    if (!dropList) {
        // m_pEdit stays null for a drop list, and the rest of the class uses that null to tell the
        // two styles apart.
        m_pEdit = new CInPlaceListEdit(this);
        setLineEdit(m_pEdit);
    }
    setMaxVisibleItems(m_nNumLines);
    addItems(Items);

    // Wide enough for the widest option, the list's scroll bar and a space each side.
    if (pParent)
        setFont(pParent->font());
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& item : Items)
        widest = std::max(widest, fm.horizontalAdvance(item));
    // E.g. a widest option of 80 px, a scroll bar extent of 16 and a 4 px space give 80 + 16 + 8 =
    // 104, so a 60 px cell is widened to 104 while a wider cell keeps its width.
    const int listWidth = widest + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          2 * fm.horizontalAdvance(QLatin1Char(' '));
    if (rect.width() < listWidth)
        rect.setWidth(listWidth);
    setGeometry(rect);
    setFixedHeight(rect.height());
    // The popup list gets the same minimum width, so options are not cut off there.
    view()->setMinimumWidth(listWidth);

    // The match is exact and case-sensitive: "abc" against the option "ABC" gives -1 and no
    // current item. An editable combo then shows the text anyway, and a drop list shows it only as
    // placeholder text.
    const int index = findText(sInitText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0) {
        if (m_pEdit)
            setEditText(sInitText);
        else
            setPlaceholderText(sInitText);
    }
    show();
    setFocus(Qt::OtherFocusReason);
    // A drop list has no text to place a caret in, so the starting key is not applied to it.
    if (!m_pEdit)
        return;
    // A mouse start or Enter keeps the text and puts the caret at its end; Backspace does the same
    // and then deletes the last character.
    if (nFirstChar == VK_LBUTTON || nFirstChar == int(VK_RETURN)) {
        m_pEdit->deselect();
        m_pEdit->setCursorPosition(int(m_pEdit->text().size()));
    } else if (nFirstChar == int(VK_BACK)) {
        m_pEdit->deselect();
        m_pEdit->setCursorPosition(int(m_pEdit->text().size()));
        m_pEdit->backspace();
    } else if (nFirstChar >= int(VK_PRIOR) && nFirstChar <= int(VK_DOWN)) {
        // Page keys and arrows select the whole text without changing it.
        m_pEdit->selectAll();
    } else {
        // Tab and space included: the character replaces the text. Other
        // control characters (Escape, DEL) are not text.
        m_pEdit->selectAll();
        // E.g. 'a' (0x61) replaces the selected text with "a", while Escape (0x1B) only leaves the
        // text selected.
        if ((nFirstChar >= 0x20 && nFirstChar < 0x7F) || nFirstChar == int(VK_TAB))
            m_pEdit->insert(QString(QChar(nFirstChar)));
    }
}

// Setting the flag makes any EndEdit on an object being destroyed return without notifying.
CInPlaceList::~CInPlaceList() { m_bEnded = true; }

// Records the key for the notification's lParam, then moves focus to the grid. That focus change
// may already end the edit through focusOutEvent with the key set, and the later EndEdit then
// returns at once.
void CInPlaceList::EndWithKey(int key)
{
    m_nLastChar = key;
    if (QWidget* grid = parentWidget())
        grid->setFocus(Qt::OtherFocusReason);
    EndEdit();
}

void CInPlaceList::OnKeyDown(int key, Qt::KeyboardModifiers mods)
{
    const int vk = int(VirtualKeyFromQt(key));
    // Arrows end the edit only when m_bExitOnArrows is set or Ctrl is held.
    if (IsNavigationKey(vk) && (m_bExitOnArrows || (mods & Qt::ControlModifier)))
        EndWithKey(vk);
}

void CInPlaceList::OnKeyUp(int key)
{
    const int vk = int(VirtualKeyFromQt(key));
    // Escape restores the starting text the same way the constructor chose it, so the grid gets
    // back the cell's original text.
    if (vk == int(VK_ESCAPE)) {
        const int index = findText(m_sInitText, Qt::MatchExactly | Qt::MatchCaseSensitive);
        setCurrentIndex(index);
        if (index < 0 && m_pEdit)
            setEditText(m_sInitText);
    }
    if (vk == int(VK_TAB) || vk == int(VK_RETURN) || vk == int(VK_ESCAPE))
        EndWithKey(vk);
}

bool CInPlaceList::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Backtab go straight to keyPressEvent, so the usual focus-chain handling never
        // sees them.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting ShortcutOverride makes Qt deliver Escape and Enter here as key events instead
        // of firing a shortcut for them.
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            e->accept();
            return true;
        }
    }
    return QComboBox::event(e);
}

void CInPlaceList::keyPressEvent(QKeyEvent* e)
{
    const int vk = int(VirtualKeyFromQt(e->key()));
    if (IsNavigationKey(vk) && (m_bExitOnArrows || (e->modifiers() & Qt::ControlModifier))) {
        EndWithKey(vk);
        return;
    }
    // Tab, Enter and Escape end the edit when released.
    if (vk == int(VK_TAB) || vk == int(VK_RETURN) || vk == int(VK_ESCAPE)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void CInPlaceList::keyReleaseEvent(QKeyEvent* e)
{
    const int vk = int(VirtualKeyFromQt(e->key()));
    if (vk == int(VK_TAB) || vk == int(VK_RETURN) || vk == int(VK_ESCAPE)) {
        OnKeyUp(e->key());
        return;
    }
    QComboBox::keyReleaseEvent(e);
}

void CInPlaceList::focusOutEvent(QFocusEvent* e)
{
    // Opening the popup list takes focus with PopupFocusReason, which must not end the edit;
    // neither does focus moving to the combo's own line edit or another child.
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    QWidget* next = QApplication::focusWidget();
    if (next == this || (next && isAncestorOf(next)))
        return;
    EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_bEnded)
        return;
    // The flag is set before anything else, so any nested or later call returns at once.
    m_bEnded = true;
    // A drop list showing a text that is not an option hands that text back.
    QString text = currentText();
    // E.g. a drop list started with "xyz", which is not an option, has no current item, so "xyz"
    // is reported back unchanged.
    if (!m_pEdit && currentIndex() < 0)
        text = m_sInitText;
    GRID_DISPINFO dispinfo;
    dispinfo.hdr.hwndFrom = this;
    dispinfo.hdr.idFrom = uintptr_t(ControlId(this));
    dispinfo.hdr.code = LVN_ENDLABELEDIT;
    dispinfo.item.mask = GVIF_TEXT | GVIF_PARAM;
    dispinfo.item.row = m_nRow;
    dispinfo.item.col = m_nColumn;
    dispinfo.item.strText = text;
    // The ending key goes in lParam; it stays 0 when focus loss ended the edit without a key.
    dispinfo.item.lParam = m_nLastChar;
    // Only a parent that is a Wnd gets the notification; the editor closes either way.
    if (auto* owner = dynamic_cast<Wnd*>(parentWidget()))
        owner->SendMessage(WM_NOTIFY, WPARAM(ControlId(this)), LPARAM(&dispinfo));
    hide();
    // Deletion is deferred because EndEdit runs inside this widget's own event handlers.
    deleteLater();
}
