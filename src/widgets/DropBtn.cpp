/*
 * Paints a framed button with its caption and a down arrow, and owns a CDropListWnd that
 * Initialize creates; before a successful Initialize, AddString returns -1 and presses open
 * nothing. A left press opens the list under the button or hides it. The list window sends the
 * chosen row back here as WM_COMBO_ITEM_CHOSEN, and OnMessage turns it into the caption, the
 * list's last selection and a post to the parent. Enter and leave set the hover flag that picks
 * the back colour.
 */
#include "widgets/DropBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QPainterPath>

#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

using namespace platform;

CDropBtn::CDropBtn(QWidget* parent) : Button(parent, 0, BS_OWNERDRAW | WS_VISIBLE), m_font(MakeFont("Arial", 15, 400))
{
    setMouseTracking(true);
}

CDropBtn::~CDropBtn() { delete m_pDropList; }

bool CDropBtn::Initialize(const QString& caption, Wnd* owner, UINT notifyId, COLORREF normalBack, COLORREF hoverBack,
                          COLORREF textColor, const QFont* font)
{
    Q_UNUSED(owner);
    SetWindowText(caption);
    m_nNotifyId = notifyId;
    // A default normal back keeps both built-in colours and ignores hoverBack; otherwise a default
    // hoverBack reuses normalBack, so passing one colour gives a button that does not change on
    // hover.
    if (normalBack != kDefaultColor) {
        m_normalBack = ToQColor(normalBack);
        m_hoverBack = ToQColor(hoverBack == kDefaultColor ? normalBack : hoverBack);
    }
    m_text = ToQColor(textColor);
    if (font)
        m_font = *font;
    // A repeated call keeps the existing list and the row height it was first given.
    if (!m_pDropList) {
        m_pDropList = new CDropListWnd();
        if (!m_pDropList->Create(this)) {
            delete m_pDropList;
            m_pDropList = nullptr;
            return false;
        }
        m_pDropList->GetListBox()->SetListFont(&m_font, QFontMetrics(m_font).height());
    }
    return true;
}

CDropListBox* CDropBtn::GetListBox() const { return m_pDropList ? m_pDropList->GetListBox() : nullptr; }

int CDropBtn::AddString(const QString& text)
{
    CDropListBox* list = GetListBox();
    return list ? list->AddString(text) : -1;
}

void CDropBtn::ResetContent()
{
    if (CDropListBox* list = GetListBox())
        list->ResetContent();
}

void CDropBtn::DrawItem(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(m_bHovered ? m_hoverBack : m_normalBack);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setFont(m_font);
    painter.setPen(m_text);
    // The arrow is as wide as an 'M'. The caption stops arrow+4 pixels from the right, and the
    // triangle spans the arrow width with its top edge a quarter arrow above the middle. With
    // arrow 12 on a 100x20 button, the top edge runs from x 85 to 97 at y 7 and the tip is at (91,
    // 13).
    const int arrow = QFontMetrics(m_font).horizontalAdvance(QLatin1Char('M'));
    DrawText(painter, rect().adjusted(5, 0, -arrow - 4, 0), GetWindowText(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    const qreal x = width() - arrow - 3, cy = height() / 2.0;
    QPainterPath tri;
    tri.moveTo(x, cy - arrow / 4.0);
    tri.lineTo(x + arrow, cy - arrow / 4.0);
    tri.lineTo(x + arrow / 2.0, cy + arrow / 4.0);
    tri.closeSubpath();
    painter.fillPath(tri, m_text);
}

LRESULT CDropBtn::OnMessage(const Message& message)
{
    if (message.msg != WM_COMBO_ITEM_CHOSEN)
        return Button::OnMessage(message);
    const int row = int(message.wParam);
    CDropListBox* list = GetListBox();
    // wParam carries the row the list window sent. Recording it as the last selection lets a later
    // abandoned choice fall back to it.
    if (m_bCaptionFollows && list)
        SetWindowText(list->GetText(row));
    if (list)
        list->SetLastSel(row);
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(WM_COMBO_ITEM_CHOSEN, m_nNotifyId, row);
    return 1;
}

void CDropBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pDropList) {
        if (m_pDropList->IsShown()) {
            m_pDropList->hide();
        } else {
            CDropListBox* list = GetListBox();
            // The height is rows times row height, capped at 100, and 100 for an empty list: 4
            // rows of 16 give 64, 10 rows give 100. The list's top sits on the button's bottom
            // pixel row.
            int h = kMaxListHeight;
            if (list->GetCount() > 0 && list->GetCount() * list->GetItemHeight() < h)
                h = list->GetCount() * list->GetItemHeight();
            const QPoint corner = mapToGlobal(QPoint(0, height() - 1));
            m_pDropList->MoveToScreenRect(QRect(corner, QSize(width(), h + 1)), false);
            m_pDropList->show();
        }
    }
    Button::mousePressEvent(event);
}

void CDropBtn::enterEvent(QEnterEvent* event)
{
    m_bHovered = true;
    update();
    Button::enterEvent(event);
}

void CDropBtn::leaveEvent(QEvent* event)
{
    m_bHovered = false;
    update();
    Button::leaveEvent(event);
}

void CDropBtn::focusInEvent(QFocusEvent* event)
{
    Button::focusInEvent(event);
    // With the list open, the focus is handed back to its list box, so keys keep driving the list.
    if (m_pDropList && m_pDropList->IsShown())
        m_pDropList->GetListBox()->setFocus(Qt::OtherFocusReason);
}
