#include "widgets/SpinBtn.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/gui/Painting.h"
#include "resources/ArtPainter.h"

using namespace platform;

CSpinBtn::CSpinBtn(QWidget* parent) : Button(parent, 0, BS_PUSHBUTTON | BS_TOP | WS_VISIBLE)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    SetStyle((GetStyle() & ~BS_TYPEMASK) | BS_OWNERDRAW);
}

void CSpinBtn::SetBitmaps(UINT face, UINT leftLit, UINT middle, UINT rightLit)
{
    m_nBitmaps[0] = face;
    m_nBitmaps[1] = leftLit;
    m_nBitmaps[2] = middle;
    m_nBitmaps[3] = rightLit;
    if (face) {
        const QPixmap pm = resources::BitmapArt(int(face), size());
        SetWindowSize(pm.width(), pm.height());
    }
    ComputeRegions();
}

void CSpinBtn::ComputeRegions()
{
    const QRect r = rect();
    const int L = r.left(), R = r.left() + r.width();
    const double s = (R - L) / 5.5;
    const int a = int(L + s);
    const int b = int(R - s);
    m_rcRegions[0] = QRect(L, r.top(), a - L, r.height());
    m_rcRegions[1] = QRect(a, r.top(), b - a, r.height());
    m_rcRegions[2] = QRect(b, r.top(), R - b, r.height());
}

QRect CSpinBtn::RegionRect(int region) const
{
    switch (region) {
    case kLeft: return m_rcRegions[0];
    case kMiddle: return m_rcRegions[1];
    case kRight: return m_rcRegions[2];
    default: return QRect();
    }
}

void CSpinBtn::SetActive(bool active)
{
    m_bActive = active;
    m_nRegion = active ? kMiddle : kNone;
    update();
}

void CSpinBtn::Step()
{
    if (!m_bActive || !m_step)
        return;
    if (m_nRegion == kLeft)
        m_step(-1);
    else if (m_nRegion == kRight)
        m_step(+1);
}

CSpinBtn::UINT CSpinBtn::CurrentBitmapId() const
{
    if (!isEnabled())
        return m_nDisabledBitmap;
    switch (m_nRegion) {
    case kNone: return m_nBitmaps[0];
    case kLeft: return m_nBitmaps[1];
    case kMiddle: return m_nBitmaps[2];
    case kRight: return m_nBitmaps[3];
    default: return 0;
    }
}

void CSpinBtn::DrawItem(QPainter& painter)
{
    const UINT id = CurrentBitmapId();
    if (id)
        painter.drawPixmap(rect(), resources::BitmapArt(int(id), size()));
    else
        painter.fillRect(rect(), QColor(240, 240, 240));
    const QString text = GetWindowText();
    const bool disabled = !isEnabled();
    if (text.isEmpty() && !disabled)
        return;
    painter.setFont(font());
    painter.setPen(ToQColor(disabled ? m_crDisabledText : m_crText));
    DrawText(painter, rect(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CSpinBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Button::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bFocused = true;
    m_bHeld = true;
    Button::mousePressEvent(event);
    // The edit takes the focus back and, being read-only, activates the arrows.
    if (QWidget* edit = parentWidget()) {
        QPointer<QWidget> guard(edit);
        QTimer::singleShot(0, edit, [guard] {
            if (guard) {
                QMouseEvent e(QEvent::MouseButtonPress, QPointF(0, 0), guard->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(guard, &e);
            }
        });
    }
}

void CSpinBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Step();
}

void CSpinBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bHeld = false;
        KillTimer(IDT_SPIN_REPEAT);
    }
    Button::mouseReleaseEvent(event);
}

void CSpinBtn::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (m_bActive) {
        int region = m_nRegion;
        if (m_rcRegions[1].contains(pt))
            region = kMiddle;
        else if (m_rcRegions[0].contains(pt))
            region = kLeft;
        else if (m_rcRegions[2].contains(pt))
            region = kRight;
        if (region != m_nRegion) {
            m_nRegion = region;
            update();
        }
        // Holding the button and resting the mouse starts the repeat; a
        // move with the button held counts as resting here.
        if (m_bHeld && !HasTimer(IDT_SPIN_REPEAT))
            SetTimer(IDT_SPIN_REPEAT, m_nRepeatPeriod);
    } else {
        m_nRegion = kNone;
        update();
    }
    Button::mouseMoveEvent(event);
}

void CSpinBtn::leaveEvent(QEvent* event)
{
    m_bHeld = false;
    KillTimer(IDT_SPIN_REPEAT);
    m_nRegion = m_bActive ? kMiddle : kNone;
    update();
    Button::leaveEvent(event);
}

void CSpinBtn::focusOutEvent(QFocusEvent* event)
{
    m_bFocused = false;
    m_nRegion = kNone;
    update();
    Button::focusOutEvent(event);
}

void CSpinBtn::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Right) && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    Button::keyPressEvent(event);
}

void CSpinBtn::wheelEvent(QWheelEvent* event)
{
    // The wheel steps nothing; the accumulator only mirrors the deltas.
    if (!m_bFocused) {
        event->ignore();
        return;
    }
    m_nWheel = 0;
    event->accept();
}

void CSpinBtn::OnTimer(UINT id)
{
    if (id == IDT_SPIN_REPEAT)
        Step();
}
