/*
 * Shows one bitmap face, chosen from its checked, hover, pressed, disabled and alternate flags.
 * Mouse handlers and setters change the flags. CurrentBitmapId maps the flags to a face id, Draw
 * resizes the button to that face and repaints synchronously, and DrawItem paints the last face
 * that had an id. While the left button is held, a timer can post repeat messages to the parent.
 */
#include "widgets/XPButton.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"

using namespace platform;

CXPButton::CXPButton(QWidget* parent) : Button(parent, 0, BS_OWNERDRAW | WS_VISIBLE)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CXPButton::SetBitmaps(UINT checkedNormal, UINT checkedHover, UINT checkedPressed, UINT normal, UINT hover,
                           UINT pressed)
{
    m_nChecked[0] = checkedNormal;
    m_nChecked[1] = checkedHover;
    m_nChecked[2] = checkedPressed;
    m_nUnchecked[0] = normal;
    m_nUnchecked[1] = hover;
    m_nUnchecked[2] = pressed;
    Draw();
}

void CXPButton::SetCheck(int checked)
{
    m_bChecked = checked != 0;
    Draw();
}

void CXPButton::SetDisabled(bool mode)
{
    m_bDisabledMode = mode;
    Draw();
    EnableWindow(!mode);
}

void CXPButton::SetAlternate(bool mode)
{
    // An unchanged mode returns early and skips the repaint.
    if (mode == m_bAlternate)
        return;
    m_bAlternate = mode;
    Draw();
}

void CXPButton::SetHandCursor(bool on)
{
    m_bHandCursor = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

UINT CXPButton::CurrentBitmapId() const
{
    // This index reads the two-entry disabled array, which is stored checked first.
    const int c = m_bChecked ? 0 : 1;
    if (m_bDisabledMode)
        return m_nDisabled[c];
    if (m_bAlternate)
        return m_nAlternate[m_bChecked ? 1 : 0];
    const UINT* faces = m_bChecked ? m_nChecked : m_nUnchecked;
    if (!m_bHovered)
        return faces[0];
    if (!m_bPressed)
        return faces[1];
    // The pressed face is used only while hovered and only when both the hover and pressed faces
    // are set. Otherwise 0 leaves the current face on screen.
    return (faces[1] && faces[2]) ? faces[2] : 0;
}

void CXPButton::Draw()
{
    const UINT id = CurrentBitmapId();
    if (id != 0) {
        m_nShownFace = id;
        const QPixmap face = resources::BitmapArt(int(id), size());
        // The button takes the bitmap's size. A zero id keeps both the size and the shown face.
        SetWindowSize(face.width(), face.height());
    }
    // Setters show the new face before they return.
    if (isVisible())
        repaint();
}

void CXPButton::DrawItem(QPainter& painter)
{
    // A state without a face keeps the picture already on the screen.
    if (const UINT id = CurrentBitmapId())
        m_nShownFace = id;
    if (m_nShownFace == 0)
        return;
    painter.drawPixmap(rect(), resources::BitmapArt(int(m_nShownFace), size()));
}

void CXPButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // Only the first move after entering sets hover, beeps when both sound flags are on and
    // notifies. leaveEvent clears the flag for the next entry.
    if (!m_bHovered && rect().contains(pt)) {
        m_bHovered = true;
        update();
        if (m_bHoverSound && m_bSoundFlag)
            QApplication::beep();
        m_moveNotifier.OnMove(*this, event, pt);
    }
    Button::mouseMoveEvent(event);
}

void CXPButton::leaveEvent(QEvent* event)
{
    m_bHovered = false;
    update();
    Button::leaveEvent(event);
}

void CXPButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        if (m_bRepeat) {
            m_nRepeatCount = 0;
            // The repeat count restarts on each press, and the timer ticks every 80 ms until
            // release.
            SetTimer(IDT_XPBUTTON_REPEAT, 80);
        }
    }
    Button::mousePressEvent(event);
}

void CXPButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = false;
        if (m_bRepeat) {
            KillTimer(IDT_XPBUTTON_REPEAT);
            m_nRepeatCount = 0;
        }
    }
    Button::mouseReleaseEvent(event);
}

void CXPButton::OnTimer(UINT id)
{
    if (id != IDT_XPBUTTON_REPEAT)
        return;
    ++m_nRepeatCount;
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(WM_XPBUTTON_REPEAT, WPARAM(GetDlgCtrlID()), LPARAM(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF));
}
