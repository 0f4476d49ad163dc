#include "widgets/SpinBtn.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "platform/gui/DisabledLook.h"
#include "platform/gui/Painting.h"
#include "resources/ArtPainter.h"

using namespace platform;

CSpinBtn::CSpinBtn(QWidget* parent) : Button(parent, 0, BS_PUSHBUTTON | BS_TOP | WS_VISIBLE)
{
    setMouseTracking(true);
    // The press handler takes the focus itself, so it still sees whether the
    // arrows were shown before the press (the field loses them with the focus).
    setFocusPolicy(Qt::NoFocus);
    // Always the arrow: the edit's text cursor must not show through.
    setCursor(Qt::ArrowCursor);
    PreSubclassWindow();
}

void CSpinBtn::PreSubclassWindow()
{
    // As for the bitmap buttons: plain push buttons become owner-drawn, check
    // boxes, group boxes and radio buttons stay with the system.
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if ((type & 3) != 3 && type != BS_AUTORADIOBUTTON)
        SetStyle((GetStyle() & ~BS_TYPEMASK) | BS_OWNERDRAW);
}

void CSpinBtn::SetBitmaps(UINT face, UINT leftLit, UINT middle, UINT rightLit)
{
    m_nBitmaps[0] = face;
    m_nBitmaps[1] = leftLit;
    m_nBitmaps[2] = middle;
    m_nBitmaps[3] = rightLit;
    // The faces are drawn for the field the overlay covers, so both arrows
    // show whole inside it and nothing of the field shows around them; an
    // overlay over no field takes the faces' own size.
    if (face) {
        const QPixmap pm = resources::BitmapArtFor(int(face), parentWidget() ? parentWidget()->size() : QSize());
        SetWindowSize(pm.width(), pm.height());
    }
    ComputeRegions();
}

void CSpinBtn::resizeEvent(QResizeEvent* event)
{
    Button::resizeEvent(event);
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

int CSpinBtn::RegionAt(const QPoint& pt) const
{
    if (m_rcRegions[1].contains(pt))
        return kMiddle;
    if (m_rcRegions[0].contains(pt))
        return kLeft;
    if (m_rcRegions[2].contains(pt))
        return kRight;
    return kMiddle;
}

void CSpinBtn::SetActive(bool active)
{
    m_bActive = active;
    m_nRegion = kNone;
    if (active) {
        // The arrows light under a pointer already resting on them, as the
        // next mouse move would show; a button held since a press on the
        // active arrows starts repeating there. The press that showed the
        // arrows steps nothing, however long it is held.
        m_nRegion = m_bMouseInside ? RegionAt(m_ptMouse) : kMiddle;
        if (m_bHeld && m_bMouseInside && !m_bActivating)
            SetTimer(IDT_SPIN_REPEAT, m_nRepeatPeriod);
    } else {
        KillTimer(IDT_SPIN_REPEAT);
    }
    update();
}

void CSpinBtn::EndHold()
{
    m_bHeld = false;
    m_bActivating = false;
    KillTimer(IDT_SPIN_REPEAT);
}

void CSpinBtn::Step() { StepIn(m_nRegion); }

void CSpinBtn::StepIn(int region)
{
    if (!m_bActive || !m_step)
        return;
    if (region == kLeft)
        m_step(-1);
    else if (region == kRight)
        m_step(+1);
}

bool CSpinBtn::ShowsDisabledFace() const { return IsDisabledItself(this) && m_nDisabledBitmap != 0; }

CSpinBtn::UINT CSpinBtn::CurrentBitmapId() const
{
    if (ShowsDisabledFace())
        return m_nDisabledBitmap;
    // Any other disabled state shows the resting face, dimmed.
    if (!isEnabled())
        return m_nBitmaps[0];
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
    if (!isEnabled() && !ShowsDisabledFace())
        painter.setOpacity(kDimmedOpacity);
    const UINT id = CurrentBitmapId();
    if (id)
        painter.drawPixmap(rect(), resources::BitmapArtFor(int(id), size()));
    else
        painter.fillRect(rect(), QColor(240, 240, 240));
    const QString text = GetWindowText();
    const bool disabled = IsDisabledItself(this);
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
    m_ptMouse = event->position().toPoint();
    m_bMouseInside = rect().contains(m_ptMouse);
    m_bActivating = !m_bActive;
    m_bPressFoundArrows = m_bActive;
    // Taking the focus deactivates the arrows (the edit loses the focus).
    setFocus(Qt::MouseFocusReason);
    m_bFocused = true;
    m_bHeld = true;
    Button::mousePressEvent(event);
    // Then the edit hears the press: it tells its page, takes the focus back
    // and, being read-only, activates the arrows again.
    if (QWidget* edit = parentWidget()) {
        QPointer<QWidget> guard(edit);
        // Stamped with this press's time: Qt keeps the time of the last press
        // it saw to tell a double click, and a press stamped 0 would make the
        // user's next press look long after, so no double click would come.
        const ulong time = event->timestamp();
        QTimer::singleShot(0, edit, [guard, time] {
            if (guard) {
                QMouseEvent e(QEvent::MouseButtonPress, QPointF(0, 0), guard->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
                e.setTimestamp(time);
                QCoreApplication::sendEvent(guard, &e);
            }
        });
    }
}

void CSpinBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A double click is no hold, even where its second press reached the
    // overlay too: it steps once and repeats nothing.
    EndHold();
    if (m_bActive) {
        Step();
        return;
    }
    // A press on the shown arrows has just hidden them by taking the focus
    // (the second press, or the first while the program was busy), and the
    // field's taking it back is queued: step once they are shown again, by
    // the arrow the double click was made on.
    if (m_bPressFoundArrows) {
        const int region = RegionAt(event->position().toPoint());
        QTimer::singleShot(0, this, [this, region] { StepIn(region); });
    }
}

void CSpinBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Button::mouseReleaseEvent(event);
        return;
    }
    EndHold();
    // The overlay's click goes to the edit, which ignores it: the page hears
    // only the edit's own notification of the press.
    m_pushed = false;
    m_mouseInside = false;
    update();
}

void CSpinBtn::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    m_ptMouse = pt;
    m_bMouseInside = rect().contains(pt);
    if (m_bActive) {
        int region = m_nRegion;
        if (m_bMouseInside) {
            region = RegionAt(pt);
            // Holding and resting over the overlay repeats the step.
            if (m_bHeld && !m_bActivating && !HasTimer(IDT_SPIN_REPEAT))
                SetTimer(IDT_SPIN_REPEAT, m_nRepeatPeriod);
        } else {
            // Dragged off while held (the overlay keeps the mouse): as leaving.
            EndHold();
            region = kMiddle;
        }
        if (region != m_nRegion) {
            m_nRegion = region;
            update();
        }
    } else {
        m_nRegion = kNone;
        update();
    }
    Button::mouseMoveEvent(event);
}

void CSpinBtn::leaveEvent(QEvent* event)
{
    m_bMouseInside = false;
    EndHold();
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
    // Keys end here: they must not reach the edit underneath and step it.
    event->accept();
}

void CSpinBtn::keyReleaseEvent(QKeyEvent* event)
{
    Button::keyReleaseEvent(event);
    event->accept();
}

void CSpinBtn::wheelEvent(QWheelEvent* event)
{
    if (!m_bFocused) {
        event->ignore();
        return;
    }
    // The wheel steps nothing: a full notch only reaches the accumulator's
    // bound, which is reset with every message.
    m_nWheel = int16_t(std::clamp(m_nWheel + event->angleDelta().y(), -120, 120));
    m_nWheel = 0;
    event->accept();
}

void CSpinBtn::OnTimer(UINT id)
{
    if (id == IDT_SPIN_REPEAT)
        Step();
}
