#pragma once
// A text or picture label laid out by its static style (SS_...): alignment,
// one centred line, word wrap, ellipsis. It paints no background, so the
// window under it shows through.
#include <QPixmap>

#include "platform/gui/Wnd.h"

namespace platform {

class Static : public Wnd {
    Q_OBJECT
public:
    explicit Static(QWidget* parent = nullptr, int id = 0, DWORD style = SS_LEFT | WS_VISIBLE);

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    void SetBitmap(const QPixmap& pixmap);
    // The DrawText flags of a static style.
    static UINT TextFlagsForStyle(DWORD style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    COLORREF m_textColor = 0;
    QPixmap m_pixmap;
};

} // namespace platform
