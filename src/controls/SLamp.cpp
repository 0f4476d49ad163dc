/*
 * A status byte becomes m_lit and is compared with m_shown. Only a difference redraws the segments
 * into the pixmap m_face, which paintEvent copies to the screen. InitLayout must run once the bar
 * has its size, or segments are zero-wide.
 */
#include "controls/SLamp.h"

#include <QPainter>

using namespace platform;

namespace {

const QColor kUnlit(102, 102, 102);
const QColor kGap(127, 127, 127);
const QColor kLevelLit(0, 200, 51);
const QColor kWarningLit[3] = {QColor(255, 204, 74), QColor(255, 127, 39), QColor(237, 0, 0)};

} // namespace

CSLamp::CSLamp(QWidget* parent, int id) : Static(parent, id, SS_LEFT | WS_VISIBLE)
{
    m_lit.fill(1);
    m_shown.fill(1);
}

void CSLamp::InitLayout()
{
    m_rcClient = GetClientRect();
    // Thirteenths, for twelve segments with one-pixel gaps. Example: 130 px gives 10-px segments
    // on an 11-px pitch, spanning 131, so the last loses a pixel.
    m_nSegWidth = m_rcClient.width() / 13;
    m_nSegHeight = m_rcClient.bottom() + 1;
    Draw();
}

void CSLamp::SetState(int flags)
{
    // Bit 0x10 lights segment 11, 0x20 segment 10, 0x40 segment 9.
    m_lit[11] = (flags & 0x10) ? 1 : 0;
    m_lit[10] = (flags & 0x20) ? 1 : 0;
    m_lit[9] = (flags & 0x40) ? 1 : 0;
    const int n = flags & 0x0F;
    // Example: 0x03 lights segments 0..2; 0x0C leaves the level segments as they were.
    if (n <= kLevelSegments) {
        for (int i = 0; i < kLevelSegments; ++i)
            m_lit[size_t(i)] = i < n ? 1 : 0;
    }
    for (size_t i = 0; i < m_lit.size(); ++i) {
        if (m_lit[i] != m_shown[i]) {
            m_shown[i] = m_lit[i];
            m_bRepaint = 1;
        }
    }
    if (m_bRepaint) {
        Draw();
        m_bRepaint = 0;
    }
}

void CSLamp::Clear()
{
    m_lit.fill(0);
    m_shown.fill(0);
    m_bRepaint = 1;
    Draw();
}

QColor CSLamp::SegmentColor(int segment) const
{
    if (!IsLit(segment))
        return kUnlit;
    // Segment 9 takes the first warning colour, 11 the last.
    return segment < kLevelSegments ? kLevelLit : kWarningLit[segment - kLevelSegments];
}

// Grey ground, then each segment one pixel below the top edge, segments
// one pixel apart; the last may be cut by the right edge.
void CSLamp::Draw()
{
    QPixmap face(size().expandedTo(QSize(1, 1)));
    face.fill(kGap);
    QPainter p(&face);
    QRect seg(m_rcClient.left(), m_rcClient.top(), m_nSegWidth, m_nSegHeight);
    for (int i = 0; i < kSegments; ++i) {
        p.fillRect(seg.adjusted(0, 1, 0, 0), SegmentColor(i));
        seg.translate(m_nSegWidth + 1, 0);
    }
    p.end();
    m_face = face;
    // When visible it is drawn at once; otherwise an update is scheduled.
    if (isVisible())
        repaint();
    else
        update();
}

void CSLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_face.isNull())
        p.fillRect(rect(), kGap);
    else
        p.drawPixmap(0, 0, m_face);
}
