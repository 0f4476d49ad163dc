/*
 * Chooses a bitmap id from the check, hover, pressed, highlight and disabled state and paints it
 * with optional text. The text takes per-state fonts and colours, and a separate disabled style.
 * For the owner-drawn kind (m_nKind 0) the button resizes itself to the current face whenever that
 * state changes. Hover changes and check changes are passed on to up to two partner buttons. The
 * button with id kClickKindButtonId tells a single left click from a double click by arming a 200
 * ms timer. It then posts a right press, a double click or, once the timer fires, a single press
 * to its parent.
 */
#include "widgets/BitButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/UserMessages.h"
#include "platform/gui/DisabledLook.h"
#include "platform/gui/Painting.h"
#include "resources/ArtPainter.h"

using namespace platform;

namespace {
// The system face colour shown where a state has no bitmap.
const QColor kFaceColor(240, 240, 240);
} // namespace

CBitButton::CBitButton(QWidget* parent) : Button(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CBitButton::SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT checkedNormal, UINT checkedHover,
                            UINT checkedPressed)
{
    m_nBitmaps[0] = normal;
    m_nBitmaps[1] = hover;
    m_nBitmaps[2] = pressed;
    // A checked id of 0 falls back to the matching unchecked id, so a button with no checked art
    // looks the same in both check states.
    m_nCheckedBitmaps[0] = checkedNormal ? checkedNormal : normal;
    m_nCheckedBitmaps[1] = checkedHover ? checkedHover : hover;
    m_nCheckedBitmaps[2] = checkedPressed ? checkedPressed : pressed;
    SyncSizeToFace();
    update();
}

void CBitButton::SetCheckedBitmap(UINT id)
{
    // Only the three checked state slots are replaced; the checked highlight face in slot 3 keeps
    // its id.
    m_nCheckedBitmaps[0] = m_nCheckedBitmaps[1] = m_nCheckedBitmaps[2] = id;
    SyncSizeToFace();
    update();
}

void CBitButton::SetDisabledBitmaps(UINT unchecked, UINT checked)
{
    m_nDisabledUnchecked = unchecked;
    m_nDisabledChecked = checked;
    SyncSizeToFace();
    update();
}

void CBitButton::SetHighlightBitmaps(UINT unchecked, UINT checked)
{
    // Only the ids are stored; the size and look follow on the next call that syncs the size or
    // repaints.
    m_nBitmaps[3] = unchecked;
    m_nCheckedBitmaps[3] = checked;
}

void CBitButton::SetTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF checkedNormal,
                               COLORREF checkedHover, COLORREF checkedPressed)
{
    m_crText[0] = normal;
    m_crText[1] = hover;
    m_crText[2] = pressed;
    m_crCheckedText[0] = checkedNormal;
    m_crCheckedText[1] = checkedHover;
    m_crCheckedText[2] = checkedPressed;
}

void CBitButton::SetFonts(const QFont* normal, const QFont* hover, const QFont* pressed, const QFont* checkedNormal,
                          const QFont* checkedHover, const QFont* checkedPressed)
{
    m_pFonts[0] = normal;
    m_pFonts[1] = hover;
    m_pFonts[2] = pressed;
    // A null checked font falls back to the unchecked pointer. If that is null too, DrawItem uses
    // the button's own font.
    m_pCheckedFonts[0] = checkedNormal ? checkedNormal : normal;
    m_pCheckedFonts[1] = checkedHover ? checkedHover : hover;
    m_pCheckedFonts[2] = checkedPressed ? checkedPressed : pressed;
}

void CBitButton::SetHighlight(bool highlight)
{
    // Returns early when nothing changes, so repeated calls cause no resize or repaint.
    if (highlight == m_bHighlighted)
        return;
    m_bHighlighted = highlight;
    SyncSizeToFace();
    update();
}

void CBitButton::SetCheck(int checked)
{
    m_bChecked = checked != 0;
    // Passes the new check state to the partners along with a hover flag equal to it.
    SetPartnersHover(m_bChecked);
    SyncSizeToFace();
    update();
}

bool CBitButton::ShowWindow(int nCmdShow)
{
    // A hidden button drops its partner links, so it no longer drives their hover; showing it
    // again does not restore them.
    if (nCmdShow == SW_HIDE)
        m_pPartners[0] = m_pPartners[1] = nullptr;
    return Button::ShowWindow(nCmdShow);
}

void CBitButton::SetHover(bool hover)
{
    m_bHovered = hover;
    SyncSizeToFace();
    update();
}

void CBitButton::SetPartnersHover(bool hover)
{
    SetHoverOnPartners(m_pPartners, m_bChecked, hover);
}

UINT CBitButton::DisabledFaceId() const { return m_bChecked ? m_nDisabledChecked : m_nDisabledUnchecked; }

bool CBitButton::ShowsDisabledFace() const { return IsDisabledItself(this) && DisabledFaceId() != 0; }

UINT CBitButton::CurrentBitmapId() const
{
    // Worked order: a disabled face wins first. Next, any other disabled state takes the resting
    // or highlight face and ignores hover. Then hover picks pressed or hover. For example,
    // checked, enabled, hovered and pressed gives m_nCheckedBitmaps[2].
    if (ShowsDisabledFace())
        return DisabledFaceId();
    const UINT* faces = m_bChecked ? m_nCheckedBitmaps : m_nBitmaps;
    // Disabled without a face of its own: the resting face, drawn dimmed.
    if (!isEnabled())
        return m_bHighlighted ? faces[3] : faces[0];
    if (m_bHovered)
        return m_bPressed ? faces[2] : faces[1];
    return m_bHighlighted ? faces[3] : faces[0];
}

void CBitButton::SyncSizeToFace()
{
    // The button always takes the size of its current face, keeping its
    // top-left corner.
    if (m_nKind != 0)
        return;
    const UINT id = CurrentBitmapId();
    if (id == 0)
        return;
    const QPixmap face = resources::BitmapArt(int(id), size());
    SetWindowSize(face.width(), face.height());
}

void CBitButton::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    // Bits 0x100 to 0x300 hold the horizontal alignment, with both bits meaning centre and none
    // meaning the default centre.
    switch (style & 0xF00) {
    case BS_LEFT: m_nAlign = DT_LEFT; break;
    case BS_RIGHT: m_nAlign = DT_RIGHT; break;
    case BS_CENTER:
    case 0: m_nAlign = DT_CENTER; break;
    default: break; // vertical alignment bits present: keep
    }
    const DWORD type = style & BS_TYPEMASK;
    // A type with both low bits set is painted as a system button (kind 2), an auto radio button
    // paints nothing (kind 4), and every other type becomes owner-drawn (kind 0).
    if ((type & 3) == 3)
        m_nKind = 2;
    else if (type == BS_AUTORADIOBUTTON)
        m_nKind = 4;
    else {
        m_nKind = 0;
        SetStyle((style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    }
    SyncSizeToFace();
}

void CBitButton::paintEvent(QPaintEvent* event)
{
    if (m_nKind == 4)
        return;
    if (m_nKind == 2) {
        QPainter painter(this);
        PaintSystemButton(painter);
        return;
    }
    Button::paintEvent(event);
}

void CBitButton::DrawItem(QPainter& painter)
{
    // The disabled text belongs to a button disabled itself; one disabled
    // through its window keeps its normal text.
    const bool disabled = IsDisabledItself(this);
    // The pressed slot needs hover as well, so dragging off the button while pressed shows the
    // normal text style.
    int slot = 0; // normal, hover, pressed
    if (m_bHovered && isEnabled())
        slot = m_bPressed ? 2 : 1;
    // Dimmed only when no dedicated disabled face is drawn; a disabled face is shown at full
    // opacity.
    if (!isEnabled() && !ShowsDisabledFace())
        painter.setOpacity(kDimmedOpacity);
    const UINT id = CurrentBitmapId();
    if (id != 0)
        painter.drawPixmap(rect(), resources::BitmapArt(int(id), size()));
    else
        painter.fillRect(rect(), kFaceColor);

    const QString text = GetWindowText();
    QRect r = rect();
    if (!disabled) {
        // An enabled button with no caption stops after the face.
        if (text.isEmpty())
            return;
        const QFont* f = m_bChecked ? m_pCheckedFonts[slot] : m_pFonts[slot];
        painter.setFont(f ? *f : font());
        painter.setPen(ToQColor(m_bChecked ? m_crCheckedText[slot] : m_crText[slot]));
        if (m_bTopOffsetMode) {
            r.setTop(r.top() + m_nTopOffset);
            DrawText(painter, r, text, m_nAlign | DT_VCENTER | DT_CENTER);
        } else {
            if (m_bRightInset)
                r.setRight(r.right() - 19);
            DrawText(painter, r, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return;
    }
    // The disabled-itself path takes its own font, colour, offsets and format flags, and draws
    // even an empty caption.
    painter.setFont(m_pDisabledFont ? *m_pDisabledFont : font());
    painter.setPen(ToQColor(m_crDisabledText));
    if (m_bRightInset) {
        r.setRight(r.right() - 19);
        DrawText(painter, r, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        r.setLeft(r.left() + m_nTextOffsetX);
        r.setTop(r.top() + m_nTextOffsetY);
        DrawText(painter, r, text, m_nDisabledFormat | DT_SINGLELINE | DT_VCENTER);
    }
}

void CBitButton::PressCommon(QMouseEvent* event)
{
    m_bPressed = true;
    SyncSizeToFace();
    update();
    Button::mousePressEvent(event);
}

void CBitButton::mousePressEvent(QMouseEvent* event)
{
    // A right press is reported at once. A left press only arms the timer, so OnTimer reports it
    // as a single click unless a double click cancels it first.
    if (GetDlgCtrlID() == kClickKindButtonId) {
        Wnd* parent = GetParentWnd();
        if (event->button() == Qt::RightButton) {
            if (parent)
                parent->PostMessage(WM_BUTTON_CLICK_KIND, WM_RBUTTONDOWN, 0);
        } else if (event->button() == Qt::LeftButton) {
            SetTimer(IDT_CLICK_KIND, 200);
            m_pClickKindTarget = parent;
        }
    }
    if (event->button() == Qt::LeftButton)
        PressCommon(event);
    else
        Button::mousePressEvent(event);
}

void CBitButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The second press of a right double click is no new press: the
        // first one already reported it.
        Button::mousePressEvent(event);
        return;
    }
    if (GetDlgCtrlID() == kClickKindButtonId) {
        if (Wnd* parent = GetParentWnd())
            parent->PostMessage(WM_BUTTON_CLICK_KIND, WM_LBUTTONDBLCLK, 0);
        // Killing the timer stops the pending single-click report, so a double click is posted
        // once, as a double click only.
        KillTimer(IDT_CLICK_KIND);
    }
    PressCommon(event);
}

void CBitButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button sets the pressed mark, so only its release clears it.
        m_bPressed = false;
        SyncSizeToFace();
    }
    Button::mouseReleaseEvent(event);
}

void CBitButton::OnTimer(UINT id)
{
    if (id != IDT_CLICK_KIND)
        return;
    // The cast skips the post if the remembered parent is not a Wnd. The timer is killed in either
    // case, so it fires at most once per press.
    if (auto* target = dynamic_cast<Wnd*>(m_pClickKindTarget))
        target->PostMessage(WM_BUTTON_CLICK_KIND, WM_LBUTTONDOWN, 0);
    KillTimer(IDT_CLICK_KIND);
}

void CBitButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // While the button holds the mouse, the hover mark follows the pointer
    // so the pressed face shows only over the button.
    const bool inside = rect().contains(pt);
    // Hover changes only when the pointer crosses the edge, so moves inside or outside cause no
    // repeated resize or repaint.
    if (inside && !m_bHovered) {
        m_bHovered = true;
        SetPartnersHover(true);
        SyncSizeToFace();
        update();
    } else if (!inside && m_bHovered) {
        m_bHovered = false;
        SyncSizeToFace();
        update();
        SetPartnersHover(false);
    }
    // Every move reaches the notifier, whether or not the hover state changed.
    m_moveNotifier.OnMove(*this, event, pt);
    Button::mouseMoveEvent(event);
}

void CBitButton::leaveEvent(QEvent* event)
{
    // Cleared even if already false, so partners are always told the hover has ended.
    m_bHovered = false;
    SyncSizeToFace();
    update();
    SetPartnersHover(false);
    Button::leaveEvent(event);
}
