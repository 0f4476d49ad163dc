/*
 * Implements a one-line cell editor that the grid opens over a cell and that reports back when
 * editing ends. The constructor places, styles and focuses the editor and applies the key that
 * started the edit. Key and focus events then go through OnChar and EndWithKey to EndEdit, which
 * sends LVN_ENDLABELEDIT with the final text and the ending key to the parent by WM_NOTIFY, then
 * schedules the editor's deletion. m_bEnded makes that report happen at most once, whichever comes
 * first: focus loss, a key or destruction.
 */
#include "widgets/grid/InPlaceEdit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QValidator>

#include "platform/gui/Wnd.h"
#include "widgets/grid/GridDefs.h"

using namespace platform;

namespace {

constexpr int VK_LBUTTON = 0x01;

bool IsNavigationKey(int vk) { return vk == int(VK_PRIOR) || vk == int(VK_NEXT) || (vk >= int(VK_LEFT) && vk <= int(VK_DOWN)); }

// Typing stops at kMaxChars characters. A longer text the cell already holds
// is shown whole (a length limit would cut it) and may only get shorter.
class LengthLimit : public QValidator {
public:
    // Tracks every text change so m_nAccepted always holds the current length, which lets an
    // over-long text shrink step by step.
    LengthLimit(QLineEdit* edit, int limit) : QValidator(edit), m_nLimit(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_nAccepted = int(text.size()); });
    }
    void Accept(const QString& text) { m_nAccepted = int(text.size()); }
    State validate(QString& input, int&) const override
    {
        // With a limit of 10 and a held text of 15 characters, a 16th character is refused (16 >
        // 10 and 16 > 15). Deleting one gives 14 and is accepted, and 14 becomes the new ceiling.
        return input.size() > m_nLimit && input.size() > m_nAccepted ? Invalid : Acceptable;
    }

private:
    int m_nLimit;
    int m_nAccepted = 0;
};

} // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* pParent, const QRect& rect, DWORD dwStyle, int nID, int nRow, int nColumn,
                           const QString& sInitText, int nFirstChar)
    : QLineEdit(pParent), m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText),
      m_bExitOnArrows(nFirstChar != VK_LBUTTON), m_Rect(rect)
{
    SetControlId(this, nID);
    setProperty("gridRow", nRow);
    setProperty("gridCol", nColumn);
    setAttribute(Qt::WA_DeleteOnClose);
    if (dwStyle & ES_RIGHT)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (dwStyle & ES_CENTER)
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrame(true);
    setGeometry(rect);
    if (pParent)
        setFont(pParent->font());
    auto* limit = new LengthLimit(this, kMaxChars);
    // Sets the baseline to the held text's length before the text is shown, so a text already
    // longer than the limit is not refused.
    limit->Accept(sInitText);
    setValidator(limit);
    setText(sInitText);
    show();
    setFocus(Qt::OtherFocusReason);

    if (nFirstChar == VK_LBUTTON || nFirstChar == int(VK_RETURN)) {
        deselect();
        setCursorPosition(int(text().size()));
    } else if (nFirstChar == int(VK_BACK)) {
        deselect();
        setCursorPosition(int(text().size()));
        backspace();
    } else if (nFirstChar == int(VK_TAB) || nFirstChar == int(VK_SPACE) || (nFirstChar >= int(VK_PRIOR) && nFirstChar <= int(VK_DOWN))) {
        selectAll();
    } else {
        // The typed character replaces the text; Escape ends the edit with
        // the text as it was, and no other control character is text.
        selectAll();
        if (nFirstChar == int(VK_ESCAPE)) {
            setText(m_sInitText);
            // An Escape as the first key ends the edit inside the constructor itself and reports
            // the unchanged text.
            EndWithKey(int(VK_ESCAPE));
        } else if (nFirstChar >= 0x20 && nFirstChar < 0x7F) {
            insert(QString(QChar(nFirstChar)));
        }
    }
}

// Marking the edit ended keeps a focus-out during destruction from sending a second report through
// EndEdit.
CInPlaceEdit::~CInPlaceEdit() { m_bEnded = true; }

void CInPlaceEdit::EndWithKey(int key)
{
    m_nLastChar = key;
    if (QWidget* grid = parentWidget())
        grid->setFocus(Qt::OtherFocusReason);
    // Without an active window no focus change is reported: end here too.
    EndEdit();
}

bool CInPlaceEdit::event(QEvent* e)
{
    // Tab ends the edit instead of moving through the dialog.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    // Accepting the override makes these keys arrive here as key presses, rather than triggering a
    // dialog's shortcuts or default button.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e)
{
    const int vk = int(VirtualKeyFromQt(e->key()));
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (IsNavigationKey(vk)) {
        // Control with an arrow or page key ends the edit even after a mouse start.
        if (m_bExitOnArrows || ctrl) {
            EndWithKey(vk);
            return;
        }
        QLineEdit::keyPressEvent(e);
        e->accept(); // the editor wants every key: none reaches the grid underneath
        return;
    }
    OnChar(e);
    e->accept();
}

void CInPlaceEdit::OnChar(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        setText(m_sInitText);
        EndWithKey(int(VK_ESCAPE));
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        EndWithKey(int(VK_TAB));
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EndWithKey(int(VK_RETURN));
        return;
    }
    // Double-byte characters cannot be typed into a cell.
    const QString typed = e->text();
    for (QChar c : typed) {
        if (c.unicode() >= 0x80)
            return;
    }
    QLineEdit::keyPressEvent(e);

    // Grow to the right to keep the text in view, within the grid.
    const QFontMetrics fm(font());
    // Adds two spaces' width plus six pixels of slack. For example, a text needing 134 pixels in a
    // 100-wide editor at x 200 of a 300-wide grid is capped at 100, so the editor is not resized.
    const int needed = fm.horizontalAdvance(text() + QStringLiteral("  ")) + 6;
    if (needed > width()) {
        int limit = needed;
        if (QWidget* grid = parentWidget())
            limit = std::min(needed, grid->width() - x());
        if (limit > width())
            resize(limit, height());
    }
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Focus lost to a popup, such as a menu, does not end the edit.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    EndEdit();
}

void CInPlaceEdit::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CInPlaceEdit::EndEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    GRID_DISPINFO dispinfo;
    dispinfo.hdr.hwndFrom = this;
    dispinfo.hdr.idFrom = uintptr_t(ControlId(this));
    dispinfo.hdr.code = LVN_ENDLABELEDIT;
    dispinfo.item.mask = GVIF_TEXT | GVIF_PARAM;
    dispinfo.item.row = m_nRow;
    dispinfo.item.col = m_nColumn;
    dispinfo.item.strText = text();
    // The owner reads lParam to learn which key ended the edit, such as Escape, Tab, Return or an
    // arrow.
    dispinfo.item.lParam = m_nLastChar;
    if (auto* owner = dynamic_cast<Wnd*>(parentWidget()))
        owner->SendMessage(WM_NOTIFY, WPARAM(ControlId(this)), LPARAM(&dispinfo));
    hide();
    // The widget is deleted later rather than at once, because this may run inside its own event
    // handlers.
    deleteLater();
}
