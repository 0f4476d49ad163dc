#pragma once
// The grid's drop-down list cell editor for a column with an option list:
// it offers the options, shows the cell's text, and reports the final text
// and the ending key to the grid in one LVN_ENDLABELEDIT notification, then
// deletes itself.
#include <QComboBox>
#include <QRect>
#include <QStringList>

#include "platform/gui/WinDefs.h"

class CInPlaceListEdit;

// Combo box styles (the low two bits).
constexpr platform::DWORD CBS_SIMPLE = 0x1;
constexpr platform::DWORD CBS_DROPDOWN = 0x2;
constexpr platform::DWORD CBS_DROPDOWNLIST = 0x3;

class CInPlaceList : public QComboBox {
    Q_OBJECT
public:
    CInPlaceList(QWidget* pParent, QRect rect, platform::DWORD dwStyle, int nID, int nRow, int nColumn,
                 const QStringList& Items, const QString& sInitText, int nFirstChar);
    ~CInPlaceList() override;

    void EndEdit();
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    int GetLastKey() const { return m_nLastChar; }
    int DropDownHeightLines() const { return m_nNumLines; }
    CInPlaceListEdit* GetEditPart() const { return m_pEdit; }

    // The edit part's ending keys arrive here.
    void OnKeyDown(int key, Qt::KeyboardModifiers mods);
    void OnKeyUp(int key);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class CInPlaceListEdit;
    void EndWithKey(int key);

    CInPlaceListEdit* m_pEdit = nullptr;
    int m_nNumLines = 4;
    QString m_sInitText;
    int m_nRow;
    int m_nColumn;
    int m_nLastChar = 0;
    bool m_bExitOnArrows = false;
    platform::DWORD m_dwStyle;
    bool m_bEnded = false;
};
