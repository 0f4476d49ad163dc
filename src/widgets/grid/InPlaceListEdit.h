#pragma once
// The edit part of the grid's list editor: its focus loss ends the list
// editor's edit, and the keys that end an edit go to the list editor.
#include <QLineEdit>

class CInPlaceList;

class CInPlaceListEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceListEdit(CInPlaceList* owner);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CInPlaceList* m_pOwner;
};
