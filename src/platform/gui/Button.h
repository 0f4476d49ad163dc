#pragma once
// A push button, check box, radio button or group box as its style type
// says: press and release with the mouse or the space bar, BN_CLICKED to the
// parent window (and clicked()) on a completed click, auto check boxes and
// auto radio buttons check themselves. Owner-drawn types paint through
// DrawItem; the others with the widget style.
#include "platform/gui/Wnd.h"

namespace platform {

class Button : public Wnd {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr, int id = 0, DWORD style = BS_PUSHBUTTON | WS_VISIBLE);

    DWORD ButtonType() const { return GetStyle() & BS_TYPEMASK; }
    virtual void SetCheck(int state);
    virtual int GetCheck() const { return m_checkState; }
    // The system's pushed look: the left button is down and the mouse is over it.
    bool IsPushed() const { return m_pushed && m_mouseInside; }
    void SetTextColor(COLORREF color);
    // Makes the button in code: style, text, rectangle in the parent, id; runs
    // PreSubclassWindow as binding to a template control does.
    void Create(const QString& text, DWORD style, const QRect& rect, QWidget* parent, int id);
    // Clicks as the user would (used by keyboard activation and tests).
    void Click();

signals:
    void clicked();

protected:
    // Painting of owner-drawn buttons (type BS_OWNERDRAW).
    virtual void DrawItem(QPainter& painter) {}
    // The system look for the other types.
    void PaintSystemButton(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnTextChanged() override { update(); }

    bool m_pushed = false;       // left button down on the button, not yet up
    bool m_mouseInside = false;  // while pushed: the mouse is over the button
    int m_checkState = 0;
    bool m_hasTextColor = false;
    COLORREF m_textColor = 0;

private:
    void AfterClick();
};

} // namespace platform
