/*
 * Draws a bitmap-faced button that behaves as a combo box. A left click opens a drop-list window
 * placed below it, or above it when there is no room. A row chosen there arrives as
 * WM_COMBO_ITEM_CHOSEN: it sets the caption and is posted on to the parent with the notify id.
 * CreateDropList must run first; until it does, list calls return -1, LB_ERR or nothing. The face,
 * text colour and font follow the hover, highlight and disabled states. While the button has
 * focus, the wheel steps the selection one row per full notch.
 */
#include "widgets/ComBoxBtn.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "platform/UserMessages.h"
#include "platform/gui/DisabledLook.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"
#include "resources/ArtPainter.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

using namespace platform;

namespace {
// The system face colour shown where a state has no bitmap.
const QColor kFaceColor(240, 240, 240);
const QString kNullText = QStringLiteral("NULL");
} // namespace

CComBoxBtn::CComBoxBtn(QWidget* parent)
    : Button(parent), m_ownFont(MakeFont("Arial", kFontHeight, 400)), m_ownHoverFont(MakeFont("Arial", kFontHeight, 400))
{
    // Mouse tracking lets mouseMoveEvent see hover without a button held down.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

CComBoxBtn::~CComBoxBtn()
{
    // The list window is a child object of the button; delete it first so
    // it never reports to a half-destroyed owner.
    delete m_pDropList;
}

void CComBoxBtn::SetBitmaps(UINT normal, UINT hover)
{
    m_nNormalBitmap = normal;
    m_nHoverBitmap = hover;
    // The button takes the size of the normal bitmap. A zero id keeps the current size, and the
    // face is then filled with the plain face colour.
    if (normal) {
        const QPixmap face = resources::BitmapArt(int(normal), size());
        SetWindowSize(face.width(), face.height());
    }
    update();
}

void CComBoxBtn::SetTextLayout(const TextLayout& layout)
{
    m_layout = layout;
    update();
}

bool CComBoxBtn::CreateDropList(QWidget* parent, UINT notifyId)
{
    Q_UNUSED(parent);
    m_rcButton = rect();
    // The list starts as wide as the button is now; later resizes update m_rcButton but not this
    // width.
    m_nListWidth = m_rcButton.width();
    // A second call reuses the existing window and only resets its font and notify id.
    if (!m_pDropList) {
        m_pDropList = new CDropListWnd();
        // If Create fails, the button is left with no list, so every list call falls back to its
        // empty result.
        if (!m_pDropList->Create(this)) {
            delete m_pDropList;
            m_pDropList = nullptr;
            return false;
        }
    }
    m_pDropList->GetListBox()->SetListFont(&m_ownFont, kFontHeight);
    m_nNotifyId = notifyId;
    return true;
}

CDropListBox* CComBoxBtn::GetListBox() const { return m_pDropList ? m_pDropList->GetListBox() : nullptr; }

int CComBoxBtn::AddString(const QString& text)
{
    CDropListBox* list = GetListBox();
    return list ? list->AddString(text) : -1;
}

int CComBoxBtn::InsertString(int index, const QString& text)
{
    CDropListBox* list = GetListBox();
    return list ? list->InsertString(index, text) : -1;
}

void CComBoxBtn::ResetContent()
{
    if (CDropListBox* list = GetListBox())
        list->ResetContent();
}

void CComBoxBtn::SetCurSel(int row)
{
    CDropListBox* list = GetListBox();
    if (!list)
        return;
    list->SetCurSel(row);
    // Only a button disabled itself shows "NULL": one disabled through its
    // window (the view during a transfer) keeps the row's text.
    SetWindowText(IsDisabledItself(this) ? kNullText : list->GetText(row));
    repaint();
}

int CComBoxBtn::GetCurSel() const
{
    CDropListBox* list = GetListBox();
    return list ? list->GetCurSel() : CDropListBox::LB_ERR;
}

void CComBoxBtn::EnableCombo(bool enable)
{
    // When the NULL display is on, re-enabling puts the selected row's text back as the caption
    // before the window is enabled.
    if (m_bShowNull && enable) {
        if (CDropListBox* list = GetListBox())
            SetWindowText(list->GetText(list->GetCurSel()));
    }
    EnableWindow(enable);
}

void CComBoxBtn::SetHighlight(bool highlight)
{
    if (highlight == m_bHighlighted)
        return;
    m_bHighlighted = highlight;
    update();
}

void CComBoxBtn::SetFonts(const QFont* normal, const QFont* hover)
{
    m_pNormalFont = normal;
    m_pHoverFont = hover;
    update();
}

bool CComBoxBtn::ShowsDisabledFace() const { return IsDisabledItself(this) && m_nDisabledBitmap != 0; }

CComBoxBtn::UINT CComBoxBtn::CurrentBitmapId() const
{
    if (ShowsDisabledFace())
        return m_nDisabledBitmap;
    // Any other disabled state shows the normal face, dimmed.
    if (!isEnabled())
        return m_nNormalBitmap;
    return m_bHovered ? m_nHoverBitmap : m_nNormalBitmap;
}

QString CComBoxBtn::ShownText() const
{
    const QString caption = GetWindowText();
    // An empty caption stays empty even when the button would otherwise show NULL.
    if (caption.isEmpty())
        return caption;
    return IsDisabledItself(this) && m_bShowNull ? kNullText : caption;
}

QRect CComBoxBtn::ListRect() const { return m_rcList; }

void CComBoxBtn::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    const DWORD type = style & BS_TYPEMASK;
    // Types with both low bits set are painted by PaintSystemButton, and auto-radio buttons are
    // not painted here at all. Every other type is switched to owner-draw and painted through
    // DrawItem.
    if ((type & 3) == 3)
        m_nKind = 2;
    else if (type == BS_AUTORADIOBUTTON)
        m_nKind = 4;
    else {
        m_nKind = 0;
        SetStyle((style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    }
    m_rcButton = rect();
}

void CComBoxBtn::SyncSizeToFace()
{
    // Only faces with a bitmap count. Whenever the art's size differs from the window, the window
    // is resized, so changing faces can change the button's size.
    const UINT id = CurrentBitmapId();
    if (id == 0)
        return;
    const QPixmap face = resources::BitmapArt(int(id), size());
    if (face.size() != size())
        SetWindowSize(face.width(), face.height());
}

void CComBoxBtn::paintEvent(QPaintEvent* event)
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

void CComBoxBtn::DrawItem(QPainter& painter)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool disabled = IsDisabledItself(this);
    const QFont* font = &NormalFont();
    COLORREF color = m_crNormalText;
    // Dimming applies to any disabled state unless the dedicated disabled bitmap is shown. For
    // example, a button disabled through its window draws the normal face at kDimmedOpacity.
    if (!isEnabled() && !ShowsDisabledFace())
        painter.setOpacity(kDimmedOpacity);
    // Colour precedence: disabled itself first, then disabled through the window (normal colours),
    // then hover (which also switches the font), then highlight.
    if (disabled)
        color = m_crDisabledText;
    else if (!isEnabled()) {
        // Disabled through its window: the normal colours.
    } else if (m_bHovered) {
        color = m_crHoverText;
        font = &HoverFont();
    } else if (m_bHighlighted)
        color = m_crHighlightText;

    const UINT id = CurrentBitmapId();
    if (id != 0) {
        SyncSizeToFace();
        painter.drawPixmap(rect(), resources::BitmapArt(int(id), size()));
    } else {
        painter.fillRect(rect(), kFaceColor);
    }
    const QString text = ShownText();
    if (text.isEmpty())
        return;
    painter.setFont(*font);
    painter.setPen(ToQColor(color));
    QRect r = rect();
    // A button disabled itself draws its text across the full width, without the layout margins.
    if (!disabled) {
        r.setLeft(r.left() + m_layout.leftMargin);
        r.setRight(r.right() - m_layout.rightMargin);
    }
    DrawText(painter, r, text, m_layout.format | DT_SINGLELINE | DT_VCENTER);
}

void CComBoxBtn::ShowDropList()
{
    CDropListBox* list = GetListBox();
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the work area is taken as practically unbounded, so the list opens
    // below.
    const QRect work = scr ? scr->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    int height = m_nMaxListHeight;
    // The list height is capped at m_nMaxListHeight and shrinks to fit fewer rows. For example, 5
    // rows of 20 pixels with a 200 cap give 100.
    if (list && list->GetCount() > 0 && list->GetCount() * list->GetItemHeight() < m_nMaxListHeight)
        height = list->GetCount() * list->GetItemHeight();
    // Right and bottom edges are exclusive here: the list overlaps the
    // button's last pixel row and is height + 1 pixels tall.
    const int buttonBottom = button.y() + button.height();
    int top = buttonBottom - 1;
    int bottom = buttonBottom + height;
    // When the list would pass the bottom of the work area it opens above instead, ending at the
    // button's top. For example, a button at y 700 with a list of 100 and a work bottom of 768
    // gives 820, which is too low, so the list spans 600 to 700.
    if (bottom > work.y() + work.height()) {
        bottom = button.y();
        top = bottom - height;
    }
    m_rcList = QRect(button.x(), top, m_nListWidth, bottom - top);
    m_pDropList->MoveToScreenRect(m_rcList, false);
    m_pDropList->show();
    m_bListOpened = true; // from now on the window's own shown state counts
}

LRESULT CComBoxBtn::OnMessage(const Message& message)
{
    if (message.msg != WM_COMBO_ITEM_CHOSEN)
        return Button::OnMessage(message);
    const int row = int(message.wParam);
    CDropListBox* list = GetListBox();
    if (list)
        SetWindowText(list->GetText(row));
    // Marks the button hovered so the repaint shows the hover face with the new caption.
    m_bHovered = true;
    repaint();
    // The parent learns of the choice through a posted message carrying the notify id and the row.
    // It runs after this handler returns, and the list then records the row as its last selection.
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(WM_COMBO_ITEM_CHOSEN, m_nNotifyId, row);
    if (list)
        list->SetLastSel(row);
    return 1;
}

void CComBoxBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Button::mousePressEvent(event);
        return;
    }
    m_bHovered = false;
    // The button takes the focus before the list opens: the list box holds
    // the focus while the list is open and closes the list when it loses it.
    // In an active window (a window manager gave it the focus) the button's
    // focus taken after the list had opened would close it at once.
    const bool wasShown = m_pDropList && m_pDropList->IsShown();
    Button::mousePressEvent(event);
    if (m_pDropList) {
        // A click while the list is shown closes it, unless the point lies inside the list's
        // screen rectangle. A click while it is hidden opens it.
        if (wasShown) {
            if (!m_pDropList->GetScreenRect().contains(event->globalPosition().toPoint()))
                m_pDropList->hide();
        } else {
            ShowDropList();
        }
    }
    update();
}

void CComBoxBtn::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bHovered) {
        m_bHovered = true;
        update();
    }
    const QPoint pt = event->position().toPoint();
    // Hover notices go out only when move notification is on, and at most once per distinct point.
    if (m_bMoveNotify && (!m_bHasLastPoint || pt != m_ptLast)) {
        m_bHasLastPoint = true;
        m_ptLast = pt;
        Wnd* parent = GetParentWnd();
        // The list window counts as visible from its creation until it is
        // first hidden, as the system's window does.
        const bool listVisible = m_pDropList && (m_pDropList->IsShown() || !m_bListOpened);
        if (listVisible) {
            CDropListBox* list = GetListBox();
            // While the list is visible, moving over the button hands the focus to the list box
            // and tells the parent with -1 as wParam. Nothing is sent once the list box already
            // has the focus.
            if (list && !list->hasFocus()) {
                if (parent)
                    parent->SendMessage(WM_CONTROL_HOVER, WPARAM(-1), GetDlgCtrlID());
                list->setFocus(Qt::OtherFocusReason);
            }
        } else if (!hasFocus() && parent) {
            parent->SendMessage(WM_CONTROL_HOVER, MouseKeyFlags(event), GetDlgCtrlID());
        }
    }
    Button::mouseMoveEvent(event);
}

void CComBoxBtn::leaveEvent(QEvent* event)
{
    m_bHovered = false;
    update();
    Button::leaveEvent(event);
}

void CComBoxBtn::focusOutEvent(QFocusEvent* event)
{
    m_bHovered = false;
    // Losing the focus clears hover without a repaint; the next paint shows the normal face.
    Button::focusOutEvent(event);
}

void CComBoxBtn::resizeEvent(QResizeEvent* event)
{
    Button::resizeEvent(event);
    // m_rcButton follows every resize.
    m_rcButton = rect();
}

void CComBoxBtn::wheelEvent(QWheelEvent* event)
{
    CDropListBox* list = GetListBox();
    if (!hasFocus() || !list) {
        Button::wheelEvent(event);
        return;
    }
    // The delta is narrowed to 16 bits and accumulated, clamped to one notch (120) either way. A
    // step happens only at a full notch, after which the total resets. For example, two events of
    // -60 move one row down.
    m_nWheelDelta = std::clamp(m_nWheelDelta + int(int16_t(event->angleDelta().y())), -120, 120);
    const int count = list->GetCount();
    const int sel = list->GetCurSel();
    int row = -2;
    // Down moves to the next row and up to the previous one, clamped to the list's ends.
    if (m_nWheelDelta == -120)
        row = std::min(sel + 1, count - 1);
    else if (m_nWheelDelta == 120)
        row = std::max(sel - 1, 0);
    // An empty list has nothing to step to.
    if (row != -2 && count > 0) {
        // SetCurSel updates the caption, and the parent is told just as if the row had been chosen
        // from the list.
        SetCurSel(row);
        if (Wnd* parent = GetParentWnd())
            parent->PostMessage(WM_COMBO_ITEM_CHOSEN, m_nNotifyId, row);
        m_nWheelDelta = 0;
    }
    event->accept();
}
