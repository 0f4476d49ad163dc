/*
 * Draws the limiter transfer graph of one output into an off-screen face, and lets the user drag
 * its knee to set the threshold. InitLayout fixes the plot rectangle. SetMode derives the
 * pixels-per-unit scales. SelectChannel and Refresh read the output record. UpdateGeometry turns
 * the threshold into knee, curve end and handle, then calls Render, which redraws the face that
 * paintEvent only copies. The mouse handlers keep a hover flag and a drag flag, and DragThreshold
 * writes a new threshold to the record and to the spin fields. The scales stay 0 until
 * SetMode(kModeLimiter) runs, which InitLayout repeats once the plot has its size.
 */
#include "controls/COM_EXT_LIMStatic.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/MemDC.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/gui/Fonts.h"

using namespace platform;

namespace {

const QColor kLabelColor(200, 200, 200);
const QColor kFrameColor(0, 180, 0);
const QColor kGridColor(21, 100, 21);
const QColor kDashColor(195, 195, 195);
const QColor kHandleColor(255, 255, 0);

} // namespace

CCOM_EXT_LIMStatic::CCOM_EXT_LIMStatic(QWidget* parent, int id)
    : Static(parent, id, SS_LEFT | WS_VISIBLE), m_font(MakeFont(QStringLiteral("Arial"), 14, 400))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CCOM_EXT_LIMStatic::InitLayout()
{
    m_rcClient = GetClientRect();
    // Margins: 20 px on the left and 15 at the bottom for the labels, 5 at the top and 10 on the
    // right; a 300x200 client gives a plot from x 20 to 290 and y 5 to 185.
    m_nPlotLeft = m_rcClient.left() + 20;
    m_nPlotTop = m_rcClient.top() + 5;
    m_nPlotRight = m_rcClient.left() + m_rcClient.width() - 10;
    m_nPlotBottom = m_rcClient.top() + m_rcClient.height() - 15;
    m_ptDashStart = QPointF(m_nPlotLeft, m_nPlotBottom - 2);
    // Running SetMode again recomputes the scales for the new plot size; other modes keep whatever
    // scales they had.
    if (m_nMode == kModeLimiter)
        SetMode(m_nMode);
}

void CCOM_EXT_LIMStatic::SetMode(int mode)
{
    m_nMode = mode;
    if (mode == kModeLimiter) {
        // Pixels per threshold unit: a plot 180 px high over 420 units gives about 0.4286 px per
        // unit.
        m_dYScale = double(m_nPlotBottom - m_nPlotTop) / kUnits;
        m_dXScale = double(m_nPlotRight - m_nPlotLeft) / kUnits;
    }
    // The geometry uses the scales just set, so it must come after them.
    UpdateGeometry();
    RedrawNow();
}

void CCOM_EXT_LIMStatic::SetThresholdControls(CNumSpin* spin, CNumEdit* edit)
{
    m_pSpin1 = spin;
    m_pEdit1 = edit;
}

void CCOM_EXT_LIMStatic::SetThresholdControls2(CNumSpin* spin, CNumEdit* edit)
{
    m_pSpin2 = spin;
    m_pEdit2 = edit;
}

void CCOM_EXT_LIMStatic::SelectChannel(int i)
{
    m_nChannel = i;
    // With no data root, or no output for i, m_pOut stays null: nothing is read, the handle is
    // empty and no curve is drawn.
    m_pOut = m_pData ? m_pData->GetOutData(i) : nullptr;
    ReadOutput();
    m_ptCurveStart = QPointF(m_nPlotLeft, m_nPlotBottom - 2);
    // An index outside the outputs keeps the previous curve colour.
    if (i >= 0 && i < kMaxOutputs) {
        const ArgbColor& c = g_clrOutCurve[i];
        m_clrCurve = QColor(c.r, c.g, c.b, c.a);
    }
    UpdateGeometry();
    RedrawNow();
}

void CCOM_EXT_LIMStatic::Refresh()
{
    const int before = m_nLimitThreshold;
    ReadOutput();
    // The face is redrawn only when the threshold changed or no face exists yet; new compressor
    // values alone do not repaint.
    if (m_nLimitThreshold == before && !m_face.isNull())
        return;
    UpdateGeometry();
    RedrawNow();
}

void CCOM_EXT_LIMStatic::ReadOutput()
{
    if (!m_pOut)
        return;
    m_pOut->GetCompRow(m_compRow);
    m_pOut->GetLimiter(m_nLimitThreshold, m_nLimitAttack, m_nLimitRelease);
}

void CCOM_EXT_LIMStatic::UpdateGeometry()
{
    // The clamp keeps the knee inside the plot for any record value. With the scales 270/420 and
    // 180/420 on a 20..290 by 5..185 plot, threshold 300 puts the knee at about (212.9, 56.4).
    const int t = std::clamp(m_nLimitThreshold, 0, kUnits);
    m_ptKnee = QPointF(m_nPlotLeft + t * m_dXScale, m_nPlotBottom - t * m_dYScale);
    // Past the knee the output stays at the threshold, so the curve runs flat to the right edge at
    // the knee's height.
    m_ptCurveEnd = QPointF(m_nPlotRight, m_ptKnee.y());
    // Without an output the handle cannot be hit.
    m_rcHandle = m_pOut ? QRect(int(m_ptKnee.x() - 3), int(m_ptKnee.y() - 3), 6, 6) : QRect();
    // Each geometry change redraws the face, so paintEvent never shows a stale knee.
    Render();
}

void CCOM_EXT_LIMStatic::Render()
{
    // An empty face makes paintEvent draw nothing.
    if (m_nMode != kModeLimiter || size().isEmpty()) {
        m_face = QPixmap();
        return;
    }
    QPixmap face(size());
    face.fill(Qt::black);
    QPainter target(&face);
    CMemDC mem(target, QRect(QPoint(0, 0), size()), false, Qt::black);
    QPainter& p = mem.Painter();

    p.setFont(m_font);
    // Opaque mode fills the label boxes with black behind the glyphs.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::black);
    p.setPen(kLabelColor);
    auto text = [&](int x, int y, const char* s) {
        p.drawText(QRect(x, y, 60, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromLatin1(s));
    };
    const double ys = m_dYScale, xs = m_dXScale;
    // Units on the y axis count down from the top, where 420 units mean +12 dB: 120 units down is
    // 0 dB, 420 down is -30 dB.
    text(2, m_nPlotTop - 5, " 12");
    text(2, m_nPlotTop + int(ys * 120 - 7), "  0");
    text(2, m_nPlotTop + int(ys * 220 - 7), "-10");
    text(2, m_nPlotTop + int(ys * 320 - 7), "-20");
    text(2, m_nPlotTop + int(ys * 420 - 7), "-30");
    const int labelY = m_nPlotTop + int(ys * 420);
    // On the x axis units count from the left at -30 dB: 100 units is -20 dB and 420 is +12 dB.
    text(m_nPlotLeft + int(xs * 100) - 8, labelY, "-20");
    text(m_nPlotLeft + int(xs * 200) - 8, labelY, "-10");
    text(m_nPlotLeft + int(xs * 300) - 3, labelY, "0");
    text(m_nPlotLeft + int(xs * 420) - 7, labelY, "12");
    p.setBackgroundMode(Qt::TransparentMode);

    // Frame over the plot's edge pixels, then the grid of 0, -10 and -20 dB.
    p.setPen(QPen(kFrameColor, 1));
    p.setBrush(Qt::black);
    p.drawRect(QRect(m_nPlotLeft, m_nPlotTop, m_nPlotRight - m_nPlotLeft - 1, m_nPlotBottom - m_nPlotTop - 1));
    p.setPen(QPen(kGridColor, 1));
    for (int units : {120, 220, 320}) {
        // The offsets 5 and 20 repeat InitLayout's top and left margins.
        const int y = int(ys * units) + 5;
        p.drawLine(m_nPlotLeft, y, m_nPlotRight - 2, y);
    }
    for (int units : {100, 200, 300}) {
        const int x = int(xs * units) + 20;
        p.drawLine(x, m_nPlotBottom - 1, x, m_nPlotTop + 1);
    }

    if (m_pOut) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(QRect(QPoint(0, 0), size()));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kDashColor, 2, Qt::DashLine, Qt::FlatCap));
        p.drawLine(m_ptDashStart, m_ptKnee);
        p.setPen(QPen(m_clrCurve, 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(m_ptCurveStart, m_ptKnee);
        p.drawLine(m_ptKnee, m_ptCurveEnd);
        p.setPen(QPen(kHandleColor, 2));
        p.setBrush(kHandleColor);
        p.drawRect(QRectF(m_rcHandle));
    }
    // Flush runs before target.end(), while the painter on the face is still active.
    mem.Flush();
    target.end();
    // The member face is replaced only once the drawing is complete.
    m_face = face;
}

void CCOM_EXT_LIMStatic::RedrawNow()
{
    // A visible graph repaints at once; a hidden one only schedules an update.
    if (isVisible())
        repaint();
    else
        update();
}

void CCOM_EXT_LIMStatic::paintEvent(QPaintEvent*)
{
    if (m_nMode != kModeLimiter || m_face.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
}

void CCOM_EXT_LIMStatic::SetOverHandle(int over)
{
    if (over == m_bOverHandle)
        return;
    m_bOverHandle = over;
    setCursor(over ? Qt::SizeBDiagCursor : Qt::ArrowCursor);
}

void CCOM_EXT_LIMStatic::mousePressEvent(QMouseEvent* event)
{
    if (m_nMode != kModeLimiter || event->button() != Qt::LeftButton) {
        Static::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press starts a drag only if a move has already marked the pointer as over the handle.
    if (m_bOverHandle)
        m_bDragging = 1;
}

void CCOM_EXT_LIMStatic::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nMode != kModeLimiter) {
        Static::mouseMoveEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    // A drag lasts only while the left button is down: after a lost button-up
    // (a message box, a grab or another window took it) this move is a hover.
    if (m_bDragging && !(event->buttons() & Qt::LeftButton))
        m_bDragging = 0;
    // While dragging the handle is not tested again, so the drag goes on
    // when the pointer leaves the small square. Without threshold fields the
    // handle only shows the threshold and offers no drag.
    if (!m_bDragging)
        SetOverHandle(m_pSpin1 && m_rcHandle.contains(pt) ? 1 : 0);
    else if (m_bOverHandle)
        DragThreshold(pt.y());
}

void CCOM_EXT_LIMStatic::focusOutEvent(QFocusEvent* event)
{
    // A box, a popup or another window that takes over mid-drag takes the
    // mouse too: the button-up will not come here.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        m_bDragging = 0;
    // The base class still gets the focus change.
    Static::focusOutEvent(event);
}

void CCOM_EXT_LIMStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_nMode != kModeLimiter || event->button() != Qt::LeftButton) {
        Static::mouseReleaseEvent(event);
        return;
    }
    // The hover flag is not retested during a drag, so it is still set here.
    if (m_bOverHandle)
        m_bDragging = 0;
}

// Only the height counts: the knee moves along the diagonal.
void CCOM_EXT_LIMStatic::DragThreshold(int y)
{
    // Before SetMode(kModeLimiter) the scale is 0 and would divide by zero.
    if (m_dYScale <= 0.0)
        return;
    // With the bottom at 185 and 0.4286 px per unit, y 56 gives (185 - 56) / 0.4286 ≈ 301;
    // pointers above or below the plot pin the threshold to 420 or 0.
    const int t = std::clamp(int((m_nPlotBottom - y) / m_dYScale), 0, kUnits);
    // Without threshold fields the graph only shows the record's threshold:
    // its knee stays where the record puts it.
    if (t == m_nLimitThreshold || !m_pSpin1)
        return;
    m_nLimitThreshold = t;
    // Both spin fields take the same code, and both edits are highlighted to mark the change.
    m_pSpin1->SetPos(t);
    if (m_pSpin2)
        m_pSpin2->SetPos(t);
    if (m_pEdit1)
        m_pEdit1->SetHighlight(1);
    if (m_pEdit2)
        m_pEdit2->SetHighlight(1);
    // The record takes the new threshold before the knee is moved and repainted.
    if (m_pOut)
        m_pOut->SetLimitThreshold(t);
    UpdateGeometry();
    RedrawNow();
}
