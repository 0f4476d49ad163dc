#pragma once
// A system-drawn radio button or check box for skinned dialogs: standard look
// and behaviour, its label in a chosen colour over a transparent background.
#include "platform/gui/Button.h"

class CButtonRadio : public platform::Button {
    Q_OBJECT
public:
    explicit CButtonRadio(QWidget* parent = nullptr);
    // Takes effect at the next paint.
    void SetTextColor(platform::COLORREF color) { m_textColor = color; }
    platform::COLORREF GetTextColor() const { return m_textColor; }
};
