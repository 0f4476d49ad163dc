/*
 * Implements a progress bar shared between a worker thread and the user-interface thread. Range
 * and position are atomics; SetPos clamps and stores the position, then posts PBM_SETPOS to the
 * bar's own window, and OnMessage turns that message into update() so painting stays on the UI
 * thread. paintEvent draws an optional frame. When the position lies outside (lower, upper] it
 * draws only the background; otherwise it draws colour bands from the start to the end colour into
 * a buffer over the repainted area, then the optional percentage.
 */
#include "controls/GradientProgressCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "controls/DisplayTypes.h"
#include "platform/gui/MyMemDC.h"
#include "platform/gui/Painting.h"

using namespace platform;

namespace {

// Right-aligns to three characters like a "%3" field: "5" becomes "  5", and longer strings are
// unchanged.
QString PadLeft3(const QString& s) { return s.size() >= 3 ? s : QString(3 - s.size(), QLatin1Char(' ')) + s; }

} // namespace

CGradientProgressCtrl::CGradientProgressCtrl(QWidget* parent, int id)
    : Wnd(parent, id),
      m_clrStart(RGB(255, 0, 0)),
      m_clrEnd(RGB(0, 0, 255)),
      m_clrBkGround(FromQColor(QPalette().color(QPalette::Button)))
{
}

void CGradientProgressCtrl::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    // A new range also resets the position to the lower bound.
    m_nPos = lower;
    update();
}

void CGradientProgressCtrl::SetPos(int position)
{
    // Only the upper bound is clamped; a position at or below lower is stored, and the paint then
    // shows only the background.
    const int upper = m_nUpper.load();
    if (position > upper)
        position = upper;
    m_nPos = position;
    PostMessage(PBM_SETPOS, WPARAM(position), 0);
}

// Adds the step to the current position, passing through SetPos so the result is clamped.
void CGradientProgressCtrl::StepIt() { SetPos(m_nPos.load() + m_nStep); }

LRESULT CGradientProgressCtrl::OnMessage(const Message& message)
{
    if (message.msg == PBM_SETPOS) {
        update();
        return 0;
    }
    return Wnd::OnMessage(message);
}

QString CGradientProgressCtrl::PercentText() const
{
    const int lower = m_nLower, upper = m_nUpper, pos = m_nPos;
    const double span = upper - lower;
    // The percentage is worked out from the loaded copies. With lower 0, upper 200 and position
    // 50, the text is "25.00 %"; at 200 it is "100 %". An empty span gives 0.
    const double percent = span != 0 ? (pos - lower) * 100.0 / span : 0.0;
    return PadLeft3(displaytypes::FormatFixed(percent, pos == upper ? 0 : 2)) + QStringLiteral(" %");
}

void CGradientProgressCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect client = rect();
    if (GetStyle() & WS_BORDER) {
        // A bordered bar draws its frame and fills the client area inside it.
        painter.setPen(QColor(100, 100, 100));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
        // With a border, the client area shrinks by 2 in each direction and the painter shifts by
        // (1,1), so drawing lands inside the frame.
        client = QRect(0, 0, std::max(0, width() - 2), std::max(0, height() - 2));
        painter.translate(1, 1);
        painter.setClipRect(client);
    }
    const int lower = m_nLower, upper = m_nUpper, pos = m_nPos;
    const QColor bk = ToQColor(m_clrBkGround);
    // Upper 0 is excluded here, which also keeps the division below from dividing by zero. The
    // fill is grown by 2 on each side; with a border, the clip keeps it inside the frame.
    if (pos <= lower || pos > upper || upper == 0) {
        painter.fillRect(client.adjusted(-2, -2, 2, 2), bk);
        return;
    }
    // The gradient is drawn off screen over the part to repaint, then copied.
    const QPoint origin = painter.transform().map(QPoint(0, 0));
    // The paint event's rectangle, in widget coordinates, is moved into the painter's shifted
    // coordinates and limited to the client area before it is buffered.
    CMyMemDC mem(painter, event->rect().translated(-origin).intersected(client));
    QPainter& dc = mem.Painter();
    const bool vertical = (GetStyle() & PBS_VERTICAL) != 0;
    const int extent = vertical ? client.bottom() + 1 : client.right() + 1;
    // Filled length is pos / upper of the extent: upper 100, position 25 and extent 200 give 50
    // pixels.
    const int filled = int(double(pos) / upper * extent);

    // One band per colour step from the start to the end colour.
    int dR = GetRValue(m_clrEnd) - GetRValue(m_clrStart);
    int dG = GetGValue(m_clrEnd) - GetGValue(m_clrStart);
    int dB = GetBValue(m_clrEnd) - GetBValue(m_clrStart);
    // When both colours are equal, the deltas become the colour's own components, so the ramp
    // climbs from that colour and the & 0xFF below wraps values above 255.
    if (m_clrStart == m_clrEnd) {
        dR = GetRValue(m_clrStart);
        dG = GetGValue(m_clrStart);
        dB = GetBValue(m_clrStart);
    }
    // Red to blue gives dR = -255 and dB = 255, so there are 255 steps; an extent of 510 then
    // gives 2-pixel bands. Black to black has no delta, so 255 is used.
    int steps = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    if (steps == 0)
        steps = 255;
    const float width = float(extent) / float(steps);
    const float rInc = float(dR) / steps, gInc = float(dG) / steps, bInc = float(dB) / steps;
    const int r0 = GetRValue(m_clrStart), g0 = GetGValue(m_clrStart), b0 = GetBValue(m_clrStart);

    auto band = [&](int from, int to) {
        return vertical ? QRect(QPoint(client.left(), from), QPoint(client.right() + 1, to - 1))
                        : QRect(QPoint(from, client.top()), QPoint(to - 1, client.bottom() + 1));
    };
    // Whole bands are drawn, so the fill can pass filled by up to one band. With width 2 and
    // filled 51, the band 50..52 is drawn, and then 52..extent gets the background.
    for (int i = 0; i <= steps; ++i) {
        const int from = int(i * width);
        const int to = int((i + 1) * width);
        const QColor c(int(r0 + i * rInc) & 0xFF, int(g0 + i * gInc) & 0xFF, int(b0 + i * bInc) & 0xFF);
        // When bands are narrower than a pixel, several steps share one pixel, and empty bands are
        // skipped.
        if (to > from)
            dc.fillRect(band(from, to), c);
        if (to > filled) {
            if (extent > to)
                dc.fillRect(band(to, extent), bk);
            break;
        }
        if (to >= extent)
            break;
    }

    if (m_bShowPercent) {
        dc.setPen(ToQColor(m_clrText));
        // The percentage is drawn centred over the gradient in the same buffer.
        DrawText(dc, client, PercentText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
