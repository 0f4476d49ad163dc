/*
 * Implements a vertical fader drawn from artwork: a channel picture, a thumb with normal and
 * active faces, and an overlay drawn in place of a hidden thumb. Positions run from 0 at the top
 * to m_nMax at the bottom. PixelOf and PositionOf map between a position and the thumb-centre
 * pixel within the span left by the margins and the thumb height. SetPos, GetPos, SetFreq and
 * GetFreq store values reversed, so larger values sit higher. Mouse, key and wheel input all move
 * through the clamping MoveTo. The parent gets WM_SLIDER_MOVING from a timer during a press and on
 * focus, and WM_SLIDER_MOVED when input ends.
 */
#include "controls/BitmapSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "controls/MemDC.h"
#include "controls/NumEdit.h"
#include "model/DataDefine.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"

using namespace platform;

namespace {

// A picture of the artwork table; the fallback sizes rows the table leaves open.
std::optional<QImage> LoadArt(int id, QSize fallback)
{
    // An absent artwork id gives nullopt, and every caller treats that as a failed load.
    if (!resources::HasArt(resources::ArtType::Bitmap, id))
        return std::nullopt;
    // The conversion to ARGB32 lets PrepareFace compare raw QRgb values pixel by pixel.
    return resources::BitmapArt(id, fallback).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A face ready to draw. A transparent face loses every pixel of its
// transparent colour (the colour given, or that of pixel (x, y)); an opaque
// one is flattened onto black as a plain bitmap would be.
QPixmap PrepareFace(const QImage& image, bool transparent, uint32_t color, int x, int y)
{
    if (!transparent) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::black);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        return QPixmap::fromImage(flat);
    }
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    QRgb key;
    if (color == CBitmapSlider::kColorFromPixel) {
        // The sample point is clamped into the image: (-5, 3) on a 10x10 picture reads (0, 3). A
        // null image gives key 0.
        const int px = std::clamp(x, 0, std::max(0, keyed.width() - 1));
        const int py = std::clamp(y, 0, std::max(0, keyed.height() - 1));
        key = keyed.isNull() ? 0 : keyed.pixel(px, py);
    } else {
        // The key is built with qRgb, so its alpha is 255. Only fully opaque pixels of exactly
        // that colour are cleared.
        key = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    }
    for (int row = 0; row < keyed.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int col = 0; col < keyed.width(); ++col) {
            // Writing 0 leaves a fully transparent pixel in place of the key colour.
            if (line[col] == key)
                line[col] = 0;
        }
    }
    return QPixmap::fromImage(keyed);
}

} // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent, int id) : Static(parent, id, SS_LEFT | WS_VISIBLE)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

CBitmapSlider::~CBitmapSlider()
{
    KillTimer(kMoveTimer);
    ReleaseCapture();
}

bool CBitmapSlider::SetChannelBitmaps(int channelId, int activeId, bool transparent, uint32_t color, int x, int y)
{
    // Id 0 clears both channel faces and counts as success.
    if (channelId == 0) {
        m_channel = QPixmap();
        m_channelActive = QPixmap();
        m_bChannelLoaded = 0;
        m_bChannelActive = 0;
        return true;
    }
    // The widget's current size is the fallback for the channel, and the channel's size is the
    // fallback for its active face.
    const std::optional<QImage> channel = LoadArt(channelId, size());
    if (!channel)
        return false;
    std::optional<QImage> active;
    if (activeId != 0) {
        active = LoadArt(activeId, channel->size());
        // When the channel loads but its active face does not, both faces are dropped and the
        // fader is left with no channel. When the channel itself is missing, the previous faces
        // stay.
        if (!active) {
            m_channel = QPixmap();
            m_channelActive = QPixmap();
            m_bChannelLoaded = 0;
            m_bChannelActive = 0;
            return false;
        }
        Q_ASSERT(active->size() == channel->size());
    }
    m_channel = PrepareFace(*channel, transparent, color, x, y);
    m_channelActive = active ? PrepareFace(*active, transparent, color, x, y) : QPixmap();
    m_bChannelActive = active ? 1 : 0;
    // The widget takes the channel picture's size, and m_nWidth and m_nHeight then drive PixelOf
    // and painting.
    m_nWidth = channel->width();
    m_nHeight = channel->height();
    SetWindowSize(m_nWidth, m_nHeight);
    m_bChannelTransparent = transparent ? 1 : 0;
    m_bChannelLoaded = 1;
    InvalidateParentArea();
    return true;
}

bool CBitmapSlider::SetThumbBitmaps(int thumbId, int activeId, bool transparent, uint32_t color, int x, int y)
{
    // Asking again for the loaded thumb id returns at once, so new transparency arguments are
    // ignored. Clearing sets m_nThumbId to -1 so the next non-zero id always loads.
    if (thumbId != 0 && thumbId == m_nThumbId)
        return true;
    if (thumbId == 0) {
        m_thumb = QPixmap();
        m_thumbActive = QPixmap();
        m_bThumbLoaded = 0;
        m_bThumbActive = 0;
        m_nThumbId = -1;
        return true;
    }
    const std::optional<QImage> thumb = LoadArt(thumbId, QSize());
    if (!thumb)
        return false;
    std::optional<QImage> active;
    if (activeId != 0) {
        active = LoadArt(activeId, thumb->size());
        if (!active) {
            m_thumb = QPixmap();
            m_thumbActive = QPixmap();
            m_bThumbLoaded = 0;
            m_bThumbActive = 0;
            m_nThumbId = -1;
            return false;
        }
        Q_ASSERT(active->size() == thumb->size());
    }
    m_thumb = PrepareFace(*thumb, transparent, color, x, y);
    m_thumbActive = active ? PrepareFace(*active, transparent, color, x, y) : QPixmap();
    m_bThumbActive = active ? 1 : 0;
    m_nThumbWidth = thumb->width();
    m_nThumbHeight = thumb->height();
    // Without a channel, the geometry comes from the widget itself, so PixelOf and the size
    // assertion still have a height.
    if (!m_bChannelLoaded) {
        m_nWidth = width();
        m_nHeight = height();
    }
    Q_ASSERT(m_nThumbWidth <= m_nWidth && m_nThumbHeight <= m_nHeight);
    m_bThumbTransparent = transparent ? 1 : 0;
    m_bThumbLoaded = 1;
    m_nThumbId = thumbId;
    InvalidateParentArea();
    return true;
}

bool CBitmapSlider::SetThumbOverlayBitmap(int id)
{
    // The overlay falls back to the current thumb size, so it is drawn exactly where the thumb
    // would be.
    const std::optional<QImage> overlay = LoadArt(id, QSize(m_nThumbWidth, m_nThumbHeight));
    if (!overlay)
        return false;
    // Every thumb face has the same shape, so each keeps its own mask; the
    // overlay's transparent colour is its top-left pixel.
    m_overlay = PrepareFace(*overlay, true, kColorFromPixel, 0, 0);
    update();
    return true;
}

// The minimum argument is ignored and the range always starts at 0: SetRange(10, 100) gives
// 0..100.
void CBitmapSlider::SetRange(int, int maximum, bool redraw)
{
    m_nMin = 0;
    m_nMax = maximum;
    if (redraw)
        RedrawNow();
}

void CBitmapSlider::SetMargins(int left, int top, int right, int bottom)
{
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
}

// A value the fader cannot show (a code loaded from a file, say) puts the
// thumb at the nearer end instead of outside the channel.
void CBitmapSlider::SetPos(int value)
{
    // With m_nMax 100, value 30 becomes position 70. In kModeEqGain it becomes 150, which MoveTo
    // clamps to 100, the bottom.
    const int position = m_nMode == kModeEqGain ? m_nMax - value + 80 : m_nMax - value;
    MoveTo(position);
}

// This is the inverse of SetPos: with m_nMax 100 and m_nPos 70 it returns 30 outside kModeEqGain.
int CBitmapSlider::GetPos() const { return m_nMode == kModeEqGain ? m_nMax - m_nPos + 80 : m_nMax - m_nPos; }

void CBitmapSlider::SetFreq(double hz)
{
    switch (m_nMode) {
    // The frequency modes store the table index reversed, and kModeUpperFreq shifts it by 192. In
    // any other mode the call leaves the position unchanged.
    case kModeFreq: MoveTo(m_nMax - FreqToIndex(hz)); break;
    case kModeUpperFreq: MoveTo(m_nMax - FreqToIndex(hz) + 192); break;
    default: MoveTo(m_nPos); break;
    }
}

double CBitmapSlider::GetFreq() const
{
    int index = m_nPos;
    if (m_nMode == kModeFreq)
        index = m_nMax - m_nPos;
    else if (m_nMode == kModeUpperFreq)
        index = m_nMax - m_nPos + 192;
    // The index is clamped, so a position beyond the table reads its first or last entry.
    return g_dFreqTable[std::clamp(index, 0, kFreqPoints - 1)];
}

void CBitmapSlider::SetActive(int active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    RedrawNow();
}

void CBitmapSlider::Enable(int enable)
{
    // Normalising to 0 or 1 lets any non-zero argument compare equal to an enabled state.
    enable = enable ? 1 : 0;
    if (enable == m_bEnabled)
        return;
    m_bEnabled = enable;
    // Disabling ends a drag, so later moves cannot carry the thumb.
    if (!enable) {
        m_bDragging = 0;
        ReleaseCapture();
    }
    RedrawNow();
}

void CBitmapSlider::SetBuddyEdit(CNumEdit* edit) { m_pBuddyEdit = edit; }

int CBitmapSlider::SetPageSize(int size)
{
    const int old = m_nPage;
    m_nPage = size;
    return old;
}

int CBitmapSlider::PixelOf(int position) const
{
    // With a height of 200, margins of 10 and 10 and a thumb 20 high, the span is 160 and the top
    // is 20. With m_nMax 100, position 50 then maps to pixel 100.
    const int height = (m_bChannelLoaded || m_bThumbLoaded) ? m_nHeight : this->height();
    const int span = height - m_nMarginTop - m_nMarginBottom - m_nThumbHeight;
    const int range = m_nMax - m_nMin;
    const int top = m_nMarginTop + m_nThumbHeight / 2;
    // An empty range or no room for travel puts every position at the top centre.
    if (range <= 0 || span <= 0)
        return top;
    return top + int(double(span) * (position - m_nMin) / range);
}

int CBitmapSlider::PositionOf(int pixel) const
{
    const int height = (m_bChannelLoaded || m_bThumbLoaded) ? m_nHeight : this->height();
    const int span = height - m_nMarginTop - m_nMarginBottom - m_nThumbHeight;
    const int range = m_nMax - m_nMin;
    if (range <= 0 || span <= 0)
        return m_nMin;
    // This is the inverse of PixelOf with the same numbers: pixel 100 gives (100-10-10)/160*100 =
    // 50. Fractions are truncated toward zero.
    return int(m_nMin + double(pixel - m_nMarginTop - m_nThumbHeight / 2) / span * range);
}

// std::max keeps clamp's bounds ordered even when m_nMax is below 0.
int CBitmapSlider::ClampPos(int position) const { return std::clamp(position, m_nMin, std::max(m_nMin, m_nMax)); }

void CBitmapSlider::MoveTo(int position)
{
    position = ClampPos(position);
    if (position == m_nPos)
        return;
    m_nPos = position;
    RedrawNow();
}

int CBitmapSlider::TargetPixel(int y) const
{
    const int height = (m_bChannelLoaded || m_bThumbLoaded) ? m_nHeight : this->height();
    // Subtracting the grab offset keeps an off-centre grab at the same distance from the pointer.
    // The result stays between the centres of the highest and lowest thumb positions.
    const int lo = m_nMarginTop + m_nThumbHeight / 2;
    const int hi = height - m_nMarginBottom - m_nThumbHeight / 2;
    return std::clamp(y - m_nGrabOffset, lo, std::max(lo, hi));
}

void CBitmapSlider::Post(uint32_t msg)
{
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(msg, WPARAM(GetDlgCtrlID()), LPARAM(m_nPos));
}

// While the button is down Qt sends every mouse event to the pressed widget;
// the capture flag says whether the fader still follows them.
void CBitmapSlider::Capture() { m_bCaptured = 1; }

void CBitmapSlider::ReleaseCapture() { m_bCaptured = 0; }

void CBitmapSlider::RedrawNow()
{
    if (isVisible())
        repaint();
    else
        update();
}

LRESULT CBitmapSlider::OnMessage(const Message& message)
{
    if (message.msg == WM_SLIDER_ACTIVATE) {
        setFocus(Qt::OtherFocusReason);
        m_bActive = 1;
        RedrawNow();
        return 0;
    }
    return Static::OnMessage(message);
}

void CBitmapSlider::OnTimer(UINT id)
{
    if (id != kMoveTimer)
        return;
    // At most one WM_SLIDER_MOVING goes out per tick, and only if the thumb moved since the last
    // one.
    if (m_bMoved) {
        Post(WM_SLIDER_MOVING);
        m_bMoved = 0;
    }
}

QRect CBitmapSlider::ThumbRect() const
{
    return QRect(m_nMarginLeft, PixelOf(m_nPos) - m_nThumbHeight / 2, m_nThumbWidth, m_nThumbHeight);
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A transparent or missing channel keeps what the page shows beneath.
    CMemDC mem(painter, rect(), m_bChannelTransparent || !m_bChannelLoaded, palette().color(QPalette::Window));
    QPainter& dc = mem.Painter();
    const int p = PixelOf(m_nPos);
    if (m_bChannelLoaded) {
        if (m_bChannelActive && m_bEnabled) {
            // The active channel face is drawn above the thumb centre and the normal face below
            // it, with the split clamped into the picture.
            const int split = std::clamp(p, 0, m_nHeight);
            dc.drawPixmap(QRect(0, 0, m_nWidth, split), m_channelActive, QRect(0, 0, m_nWidth, split));
            dc.drawPixmap(QRect(0, split, m_nWidth, m_nHeight - split), m_channel, QRect(0, split, m_nWidth, m_nHeight - split));
        } else {
            dc.drawPixmap(0, 0, m_channel);
        }
    }
    const int thumbTop = p - m_nThumbHeight / 2;
    // A disabled fader, or one with no thumb art, shows the overlay instead of the thumb when an
    // overlay is set.
    if (m_bThumbLoaded && m_bEnabled) {
        // The active face while dragged or while the fader or its edit has
        // the focus; a fader without one keeps its normal face.
        const bool active = m_bThumbActive && (m_bDragging || m_bActive);
        dc.drawPixmap(m_nMarginLeft, thumbTop, active ? m_thumbActive : m_thumb);
    } else if (!m_overlay.isNull()) {
        dc.drawPixmap(m_nMarginLeft, thumbTop, m_overlay);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Static::mousePressEvent(event);
        return;
    }
    if (!m_bEnabled)
        return;
    Capture();
    setFocus(Qt::MouseFocusReason);
    m_bDragging = 1;
    const int y = event->position().toPoint().y();
    const int p = PixelOf(m_nPos);
    // With a thumb 20 high centred at 100, a press at 105 gives offset 5 and a target of 100, so
    // nothing steps. A press at 150 gives offset 0 and steps one position down, and the cleared
    // drag flag means that press does not drag.
    m_nGrabOffset = std::abs(y - p) <= m_nThumbHeight / 2 ? y - p : 0;
    const int target = TargetPixel(y);
    if (target != p) {
        // A press beside the thumb moves it one step toward the pointer.
        MoveTo(PositionOf(target) < m_nPos ? m_nPos - 1 : m_nPos + 1);
        m_bDragging = 0;
        m_bMoved = 1;
    }
    // The timer runs for every press, and EndPress stops it.
    SetTimer(kMoveTimer, kMoveTimerMs);
    RedrawNow();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // The thumb follows only while the left button is down: after a lost
    // button-up this move is a plain hover.
    if (m_bCaptured && !(event->buttons() & Qt::LeftButton))
        EndPress();
    if (m_bDragging && m_bEnabled && m_bCaptured) {
        const int target = TargetPixel(pt.y());
        // The position changes only when the pointer's target pixel differs from the thumb's
        // current pixel.
        if (target != PixelOf(m_nPos)) {
            MoveTo(PositionOf(target));
            m_bMoved = 1;
        }
        return;
    }
    // Hover reports go out only when the point changed, and are sent synchronously.
    if (m_bHoverNotify && pt != m_ptLastHover) {
        m_ptLastHover = pt;
        if (Wnd* parent = GetParentWnd())
            parent->SendMessage(WM_CONTROL_HOVER, MouseKeyFlags(event), LPARAM(GetDlgCtrlID()));
    }
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bEnabled) {
        Static::mouseReleaseEvent(event);
        return;
    }
    EndPress();
}

void CBitmapSlider::EndPress()
{
    // WM_SLIDER_MOVED is posted on every release, even after a press that moved nothing.
    ReleaseCapture();
    m_bDragging = 0;
    RedrawNow();
    Post(WM_SLIDER_MOVED);
    m_bMoved = 0;
    KillTimer(kMoveTimer);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event)
{
    if (!m_bEnabled) {
        event->ignore();
        return;
    }
    int position = m_nPos;
    switch (event->key()) {
    // Up, Left and PageUp lower the position, which raises the thumb. WM_SLIDER_MOVED follows even
    // when clamping leaves the position unchanged.
    case Qt::Key_PageUp: position -= m_nPage; break;
    case Qt::Key_PageDown: position += m_nPage; break;
    case Qt::Key_Home: position = m_nMin; break;
    case Qt::Key_End: position = m_nMax; break;
    case Qt::Key_Left:
    case Qt::Key_Up: position -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: position += 1; break;
    default: Static::keyPressEvent(event); return;
    }
    MoveTo(position);
    Post(WM_SLIDER_MOVED);
    event->accept();
}

void CBitmapSlider::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_bEnabled)
        return;
    const int delta = event->angleDelta().y();
    // Only notches of exactly ±120 step the fader. A smaller delta such as 60 moves nothing but
    // still posts WM_SLIDER_MOVED.
    if (delta == 120)
        MoveTo(m_nPos - 1);
    else if (delta == -120)
        MoveTo(m_nPos + 1);
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event)
{
    // Gaining focus highlights the buddy edit and shows the active thumb face.
    if (m_pBuddyEdit)
        m_pBuddyEdit->SetHighlight(1);
    m_bActive = 1;
    Post(WM_SLIDER_MOVING);
    RedrawNow();
    Static::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event)
{
    // A box, a popup or another window that takes over mid-drag takes the
    // mouse too: the button-up will not come here.
    if (m_bCaptured && m_bEnabled
        && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason))
        EndPress();
    // Losing focus for any reason drops the active face and the edit's highlight.
    m_bActive = 0;
    if (m_pBuddyEdit)
        m_pBuddyEdit->SetHighlight(0);
    RedrawNow();
    Static::focusOutEvent(event);
}
