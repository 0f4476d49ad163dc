#pragma once
// An off-screen buffer for flicker-free painting (the progress bar, the
// grid): drawing goes into an image the size of the paint box, which is
// copied onto the target when the buffer ends. Unlike the fader's buffer it
// neither fills nor copies the background first. On a printer it draws into
// the target directly.
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

class CMyMemDC {
public:
    // target must be active; box is the area to buffer, in the target's
    // coordinates (normally the paint clip box).
    CMyMemDC(QPainter& target, const QRect& box) : m_target(target), m_box(box)
    {
        const QPaintDevice* device = target.device();
        m_printing = device && device->devType() == QInternal::Printer;
        if (m_printing || box.isEmpty())
            return;
        m_image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.translate(-box.topLeft());
        m_painter.setRenderHints(target.renderHints());
        m_painter.setFont(target.font());
    }
    ~CMyMemDC()
    {
        if (!m_painter.isActive())
            return;
        m_painter.end();
        m_target.drawImage(m_box.topLeft(), m_image);
    }
    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;

    QPainter& Painter() { return m_painter.isActive() ? m_painter : m_target; }
    QPainter* operator->() { return &Painter(); }
    bool IsPrinting() const { return m_printing; }

private:
    QPainter& m_target;
    QRect m_box;
    bool m_printing = false;
    QImage m_image;
    QPainter m_painter;
};
