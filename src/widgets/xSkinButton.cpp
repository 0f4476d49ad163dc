/*
 * An owner-drawn skinned button whose face is chosen per state in DrawItem from pixmaps that
 * SetSkin loads. An optional mask becomes a region that both clips painting and shapes the window.
 * PreSubclassWindow sets m_nKind from the button style: 2 for auto check boxes, group boxes and
 * owner-draw buttons, 4 for auto radio buttons and 0 otherwise. Mouse and Space handlers update
 * m_bHovered, m_bTracking and m_bChecked, which DrawItem reads. A held left button on a repeat
 * button runs a timer that posts WM_SKINBUTTON_REPEAT to the parent until release.
 */
#include "widgets/xSkinButton.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"
#include "resources/ArtPainter.h"

using namespace platform;

namespace {
const QColor kHighlight(255, 255, 255); // COLOR_3DHILIGHT
const QColor kShadow(160, 160, 160);    // COLOR_3DSHADOW
const QColor kDarkShadow(105, 105, 105);
const QColor kGrayText(109, 109, 109);  // COLOR_GRAYTEXT
} // namespace

CxSkinButton::CxSkinButton(QWidget* parent) : Button(parent), m_font(MakeFont("Arial", 18, 500))
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CxSkinButton::SetSkin(UINT normal, UINT down, UINT over, UINT disabled, UINT focus, UINT mask, int16_t drawMode,
                           int16_t border, int16_t focusInset)
{
    // Each skin is loaded with the widget's size at the time of the call.
    auto load = [this](UINT id) { return id ? resources::BitmapArt(int(id), size()) : QPixmap(); };
    m_normal = load(normal);
    m_down = load(down);
    m_over = load(over);
    m_disabled = disabled ? load(disabled) : m_normal;
    m_focus = load(focus);
    m_mask = load(mask);
    // E.g. -3 becomes 0, 5 becomes 2, and 1 stays 1.
    m_nDrawMode = drawMode < 0 ? 0 : (drawMode > 1 ? 2 : drawMode);
    m_nBorder = border;
    m_nFocusInset = focusInset < 0 ? 0 : focusInset;
    if (!m_mask.isNull()) {
        // One region serves both as the paint clip in DrawBitmap and as the window mask.
        m_region = RegionFromBitmap(m_mask.toImage());
        if (m_nDrawMode == 0)
            SetWindowSize(m_mask.width(), m_mask.height());
        setMask(m_region);
    } else {
        m_region = QRegion();
        clearMask();
    }
    InvalidateParentArea();
    update();
}

CxSkinButton::COLORREF CxSkinButton::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_crText;
    m_crText = color;
    update();
    return previous;
}

void CxSkinButton::SetToolTipText(const QString& text) { setToolTip(text); }

void CxSkinButton::SetToolTipColors(COLORREF text, COLORREF back)
{
    // Colours are dropped when no tooltip text is set yet, so SetToolTipText must come first.
    if (toolTip().isEmpty())
        return; // no tooltip yet
    m_tipText = ToQColor(text);
    m_tipBack = ToQColor(back);
}

void CxSkinButton::SetRepeat(int value)
{
    // Once called, repeat stays on; the value travels as the repeat message's lParam.
    m_bRepeat = true;
    m_nRepeatValue = value;
}

QRegion CxSkinButton::RegionFromBitmap(const QImage& source, QRgb transparent)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QRegion region;
    // Alpha is masked off on both sides, so only RGB decides transparency.
    const QRgb key = transparent & 0xFFFFFF;
    for (int y = image.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        // Each row is cut into runs of non-key pixels, each added as a one-pixel-high rectangle.
        // E.g. a row of white, red, red, white, red with a white key adds x 1..2 and x 4.
        while (x < image.width()) {
            while (x < image.width() && (line[x] & 0xFFFFFF) == key)
                ++x;
            const int start = x;
            while (x < image.width() && (line[x] & 0xFFFFFF) != key)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void CxSkinButton::PreSubclassWindow()
{
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_GROUPBOX || type == BS_OWNERDRAW)
        m_nKind = 2;
    else if (type == BS_AUTORADIOBUTTON)
        m_nKind = 4;
    else
        m_nKind = 0;
    // Every kind is drawn here, check boxes and radio buttons too.
    SetStyle(GetStyle() | BS_OWNERDRAW);
}

void CxSkinButton::SetCheck(int checked)
{
    // A push button (kind 0) never becomes checked, whatever the argument.
    const bool on = checked != 0 && m_nKind != 0;
    m_bChecked = on;
    if (on && m_nKind == 4) {
        // Clear the other buttons of the group: the run of siblings between
        // WS_GROUP marks.
        if (QWidget* parent = parentWidget()) {
            const auto siblings = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            auto styleOf = [](const QWidget* w) {
                const auto* wnd = dynamic_cast<const Wnd*>(w);
                // Wnd siblings report their own style, and other widgets go through ControlStyle.
                return wnd ? wnd->GetStyle() : ControlStyle(w);
            };
            const int self = int(siblings.indexOf(this));
            int start = 0;
            // The group starts at the nearest sibling at or before this one that has WS_GROUP, or
            // at the first child if there is none.
            for (int i = self; i >= 0; --i) {
                if (styleOf(siblings[i]) & WS_GROUP) {
                    start = i;
                    break;
                }
            }
            for (int i = start; i < siblings.size(); ++i) {
                // E.g. siblings A (WS_GROUP), B, this, D (WS_GROUP): A and B are unchecked, and D
                // ends the scan.
                if (i > start && (styleOf(siblings[i]) & WS_GROUP))
                    break;
                if (siblings[i] == this)
                    continue;
                // Only Wnd siblings receive WM_RADIO_UNCHECK, which OnMessage handles for skin
                // buttons.
                if (auto* wnd = dynamic_cast<Wnd*>(siblings[i]))
                    wnd->PostMessage(WM_RADIO_UNCHECK, 0, 0);
            }
        }
    }
    update();
}

LRESULT CxSkinButton::OnMessage(const Message& message)
{
    if (message.msg == WM_RADIO_UNCHECK) {
        // Repaints only when the state actually changes.
        if (m_bChecked) {
            m_bChecked = false;
            update();
        }
        return 0;
    }
    return Button::OnMessage(message);
}

void CxSkinButton::DrawBitmap(QPainter& painter, const QPixmap& skin, const QRect& rect) const
{
    if (skin.isNull())
        return;
    painter.save();
    if (!m_region.isEmpty())
        painter.setClipRegion(m_region); // white mask pixels keep the background
    // Mode 2 tiles, mode 1 stretches to rect, and mode 0 draws at natural size from the top-left
    // corner.
    if (m_nDrawMode == 2)
        painter.drawTiledPixmap(rect, skin);
    else if (m_nDrawMode == 1)
        painter.drawPixmap(rect, skin);
    else
        painter.drawPixmap(rect.topLeft(), skin);
    painter.restore();
}

void CxSkinButton::DrawEdge(QPainter& painter, bool sunken) const
{
    // Shrinking by one pixel puts the right and bottom lines on the last pixel row and column.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // A two-pixel bevel whose light and dark colours swap when sunken.
    const QColor outerLight = sunken ? kShadow : kHighlight, outerDark = sunken ? kHighlight : kDarkShadow;
    painter.setPen(outerLight);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(outerDark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const QRect in = r.adjusted(1, 1, -1, -1);
    painter.setPen(sunken ? kDarkShadow : QColor(227, 227, 227));
    painter.drawLine(in.topLeft(), in.topRight());
    painter.drawLine(in.topLeft(), in.bottomLeft());
    painter.setPen(sunken ? QColor(227, 227, 227) : kShadow);
    painter.drawLine(in.bottomLeft(), in.bottomRight());
    painter.drawLine(in.topRight(), in.bottomRight());
}

void CxSkinButton::DrawItem(QPainter& painter)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    const QString text = GetWindowText();
    // E.g. a focus inset of 3 gives 5 px text margins on each side.
    QRect textRect = rect().adjusted(m_nFocusInset + 2, 0, -(m_nFocusInset + 2), 0);
    const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (!isEnabled()) {
        if (!m_disabled.isNull())
            DrawBitmap(painter, m_disabled, rect());
        else
            painter.fillRect(rect(), ToQColor(kFaceColor));
        if (m_nBorder)
            DrawEdge(painter, false);
        // Disabled text is embossed: highlight text below and to the right, gray text on top, all
        // shifted one pixel further when checked.
        QRect shifted = m_bChecked ? textRect.translated(1, 1) : textRect;
        painter.setPen(kHighlight);
        DrawText(painter, shifted, text, fmt);
        painter.setPen(kGrayText);
        DrawText(painter, shifted.translated(-1, -1), text, fmt);
        return;
    }
    // Pushed or checked buttons use the down face, with the text shifted (1,1) to look pressed.
    if (IsPushed() || m_bChecked) {
        if (!m_down.isNull())
            DrawBitmap(painter, m_down, rect());
        else
            painter.fillRect(rect(), ToQColor(kFaceColor));
        textRect.translate(1, 1);
        if (m_nBorder)
            DrawEdge(painter, true);
    } else {
        // Face priority: no normal skin gives plain face colour, then the hover skin, then the
        // focus skin, then the normal skin.
        if (m_normal.isNull())
            painter.fillRect(rect(), ToQColor(kFaceColor));
        else if (m_bHovered && !m_over.isNull())
            DrawBitmap(painter, m_over, rect());
        else if (hasFocus() && !m_focus.isNull())
            DrawBitmap(painter, m_focus, rect());
        else
            DrawBitmap(painter, m_normal, rect());
        if (m_nBorder)
            DrawEdge(painter, false);
    }
    if (hasFocus() && m_nFocusInset > 0) {
        QPen dots(QColor(0, 0, 0), 1, Qt::DotLine);
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(m_nFocusInset, m_nFocusInset, -m_nFocusInset - 1, -m_nFocusInset - 1));
    }
    // The hot colour is used while hovered or while a press is being tracked.
    painter.setPen(ToQColor(m_bHovered || m_bTracking ? m_crHotText : m_crText));
    DrawText(painter, textRect, text, fmt);
}

bool CxSkinButton::event(QEvent* event)
{
    // The custom colours go into QToolTip's shared palette, which is static in Qt and stays set
    // after this tooltip.
    if (event->type() == QEvent::ToolTip && m_tipText.isValid() && !toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QPalette palette = QToolTip::palette();
        palette.setColor(QPalette::ToolTipText, m_tipText);
        palette.setColor(QPalette::ToolTipBase, m_tipBack);
        QToolTip::setPalette(palette);
        QToolTip::showText(help->globalPos(), toolTip(), this);
        return true;
    }
    return Button::event(event);
}

void CxSkinButton::OnTimer(UINT id)
{
    // Other timer ids are ignored.
    if (id != IDT_SKINBUTTON_REPEAT)
        return;
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(WM_SKINBUTTON_REPEAT, WPARAM(GetDlgCtrlID()), m_nRepeatValue);
}

void CxSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press clears hover and starts tracking, so DrawItem keeps the hot text colour while
        // the button is held.
        m_bHovered = false;
        m_bTracking = true;
        if (m_bRepeat)
            SetTimer(IDT_SKINBUTTON_REPEAT, kRepeatMs);
    }
    Button::mousePressEvent(event);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as another press.
    mousePressEvent(event);
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A radio button is checked only when a tracked press is released inside the button.
        if (m_nKind == 4 && m_bTracking && rect().contains(event->position().toPoint()))
            SetCheck(1);
        m_bTracking = false;
        if (m_bRepeat)
            KillTimer(IDT_SKINBUTTON_REPEAT);
        update();
    }
    Button::mouseReleaseEvent(event);
}

void CxSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    // While held, Button tracks whether the pointer is over the button and
    // the pushed face follows it.
    if (!m_bTracking && !m_bHovered) {
        m_bHovered = true;
        update();
    }
    Button::mouseMoveEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event)
{
    m_bHovered = false;
    update();
    Button::leaveEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event)
{
    // Losing focus in mid-press drops the grab and stops tracking.
    if (m_bTracking && QWidget::mouseGrabber() == this) {
        releaseMouse();
        m_bTracking = false;
    }
    Button::focusOutEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding Space toggles a check box once; a radio button is only
    // ever set.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_nKind == 2)
            SetCheck(m_bChecked ? 0 : 1);
        else if (m_nKind == 4)
            SetCheck(1);
    }
    Button::keyPressEvent(event);
}
