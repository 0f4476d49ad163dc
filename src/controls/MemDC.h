#pragma once
// The off-screen buffer the fader and the graphs paint through: drawing goes
// into an image of the rectangle, in the target's own coordinates, and the
// image is copied onto the target by Flush or when the buffer ends. The
// buffer starts either as the target's current pixels (transparent artwork
// keeps what lies beneath) or filled with a background colour. On a printer
// it draws into the target directly.
#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

class CMemDC {
public:
    // target must be active; rect is the area to buffer in the target's
    // coordinates. With copyBackground the buffer starts see-through, so what
    // the target already shows stays under the drawing; otherwise it starts
    // filled with background.
    CMemDC(QPainter& target, const QRect& rect, bool copyBackground, const QColor& background = Qt::black)
        : m_target(target), m_rect(rect)
    {
        const QPaintDevice* device = target.device();
        const bool printing = device && device->devType() == QInternal::Printer;
        if (printing || rect.isEmpty()) {
            if (!copyBackground && !rect.isEmpty())
                target.fillRect(rect, background);
            return;
        }
        m_image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(copyBackground ? QColor(Qt::transparent) : background);
        m_painter.begin(&m_image);
        m_painter.translate(-rect.topLeft());
        m_painter.setFont(target.font());
    }
    ~CMemDC() { Flush(); }
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Copies the buffer to the target now; later drawing goes to the target.
    void Flush()
    {
        if (!m_painter.isActive())
            return;
        m_painter.end();
        m_target.drawImage(m_rect.topLeft(), m_image);
    }

    QPainter& Painter() { return m_painter.isActive() ? m_painter : m_target; }
    QPainter* operator->() { return &Painter(); }
    bool IsOffScreen() const { return m_painter.isActive(); }

private:
    QPainter& m_target;
    QRect m_rect;
    QImage m_image;
    QPainter m_painter;
};
