#include "presets/PassWordEdit.h"

#include <QKeyEvent>

CPassWordEdit::CPassWordEdit(QWidget* parent) : QLineEdit(parent)
{
    // Passwords echo as dots and never show after entry.
    setEchoMode(QLineEdit::Password);
    setAlignment(Qt::AlignCenter);
}

bool CPassWordEdit::IsAcceptedChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void CPassWordEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter and Escape belong to the dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Ctrl with a character key types a control character (Ctrl+V is 0x16),
    // which is dropped like any other: no paste, cut or undo by keyboard
    // shortcut. Some platforms report the plain letter as the key's text, so
    // the modifier decides, not the text. AltGr (Ctrl+Alt) still types.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= 0x20 && key <= 0x7E) {
        event->accept();
        return;
    }
    // Keys that type nothing (arrows, Home, End, Delete) move and delete as usual;
    // anything that would type a character, control characters included, must
    // be a letter or a digit.
    const QString text = event->text();
    const bool typesNothing = text.isEmpty() || key == Qt::Key_Delete;
    if (typesNothing || (text.size() == 1 && IsAcceptedChar(text[0]))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept(); // dropped
}
