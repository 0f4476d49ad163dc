#pragma once
// The device-password edit: typed characters are limited to letters and
// digits (and Backspace); anything else typed is dropped. Text pasted through
// the context menu is not filtered; the dialog checks the length on OK.
#include <QLineEdit>

class CPassWordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPassWordEdit(QWidget* parent = nullptr);

    // Whether a typed character may reach the edit.
    static bool IsAcceptedChar(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
