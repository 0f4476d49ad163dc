#pragma once
// The owner-drawn list inside a drop list: one row per entry, dark rows with
// a teal highlight, optional bold separator rows that divide the entries into
// groups. The highlighted row follows the mouse; a click or a key that moves
// the selection tells the parent (WM_COMMAND, LBN_SELCHANGE). Losing the
// keyboard focus hides the parent window.
#include <vector>

#include <QColor>
#include <QFont>

#include "platform/gui/Wnd.h"

class QScrollBar;

// What a row is: a normal entry or a group's separator, with its colours.
struct DropListItem {
    uint8_t bSeparator = 0;
    platform::COLORREF crText = 0xFFFFFF;
    platform::COLORREF crHighlightText = 0xFFFFFF;
};

class CDropListBox : public platform::Wnd {
    Q_OBJECT
public:
    using COLORREF = platform::COLORREF;
    static constexpr int kControlId = 1825;
    static constexpr int kDefaultItemHeight = 16;
    static constexpr int LB_ERR = -1;

    explicit CDropListBox(QWidget* parent = nullptr);

    int AddString(const QString& text);
    // A group number above the group count plus 1 is refused (-1); the group
    // count plus 1 opens a new group with this row as its separator.
    int AddGroupString(const QString& text, int group, COLORREF textColor, COLORREF highlightTextColor);
    int InsertString(int index, const QString& text);
    // A separator row goes together with the rows of its group.
    int DeleteString(int index);
    void ResetContent();
    // Only the first font given is taken; rows become fontHeight pixels tall.
    void SetListFont(const QFont* font, int fontHeight, bool redraw = true);
    void SetBkColor(COLORREF color);
    void SetHighlightColor(COLORREF color);
    void SetLastSel(int row) { m_nLastSel = row; }
    int GetLastSel() const { return m_nLastSel; }

    int GetCount() const { return int(m_rows.size()); }
    int GetCurSel() const { return m_nCurSel; }
    // Selects without notifying; -1 clears. Returns LB_ERR for a bad row.
    int SetCurSel(int row);
    QString GetText(int row) const;
    const DropListItem* GetItem(int row) const;
    // The record of the selected row (null when none is selected).
    const DropListItem* CurrentRecord() const { return GetItem(m_nCurSel); }
    int GetGroupCount() const { return m_nGroupCount; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetTopIndex() const;
    QRect GetItemRect(int row) const;
    bool HasVerticalScrollBar() const;
    // The row under a client point, or -1.
    int RowAt(QPoint pt) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Row {
        QString text;
        DropListItem item;
    };
    void NoteFirstRows();
    void UpdateScrollBar();
    void EnsureVisible(int row);
    int ListWidth() const;
    void Notify();
    void DrawRow(QPainter& painter, int row);

    int m_nGroupCount = 0;
    int m_nLastSel = 0;
    std::vector<Row> m_rows;
    const QFont* m_pItemFont = nullptr;
    QFont m_separatorFont;
    QColor m_frame{27, 34, 50};
    QColor m_background{27, 34, 50};
    QColor m_highlight{13, 133, 138};
    int m_nItemHeight = kDefaultItemHeight;
    int m_nCurSel = -1;
    bool m_bTracking = false; // a left press in the list, not yet released
    QScrollBar* m_pScroll = nullptr;
};
