#pragma once
// The grid's edit-box cell editor: opens over the cell with its text, and
// when the edit ends (focus lost, Enter, Tab, Escape, or a navigation key
// when editing began by typing) reports the final text and the ending key to
// the grid in one LVN_ENDLABELEDIT notification, then deletes itself.
#include <QLineEdit>
#include <QRect>

#include "platform/gui/WinDefs.h"

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    // pParent is the grid; nFirstChar is the key that started the edit
    // (VK_LBUTTON for the mouse).
    CInPlaceEdit(QWidget* pParent, const QRect& rect, platform::DWORD dwStyle, int nID, int nRow, int nColumn,
                 const QString& sInitText, int nFirstChar);
    ~CInPlaceEdit() override;

    void EndEdit();
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    int GetLastKey() const { return m_nLastChar; }

    static constexpr int kMaxChars = 8;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void EndWithKey(int key);
    void OnChar(QKeyEvent* e);

    int m_nRow;
    int m_nColumn;
    QString m_sInitText;
    int m_nLastChar = 0;
    bool m_bExitOnArrows;
    QRect m_Rect;
    bool m_bEnded = false;
};
