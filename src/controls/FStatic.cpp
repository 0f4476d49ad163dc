/*
 * A graph widget that draws one equaliser channel's response over a logarithmic frequency grid and
 * lets the mouse move its band markers and bandwidth handles. Attach and InitLayout fix the plot
 * rectangle and grid. The Show calls pick the channel and mode, and Redraw renders the plot into
 * an image that paintEvent lays over the cached axis labels. Mouse moves hit-test and drag through
 * the hot band (m_pHotBand, its hover and drag flags, m_bHot). Each change is latched into a
 * notice that the timer posts to the owner as WM_EQ_POINT_DRAGGED.
 */
#include "controls/FStatic.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/SpeakerRoles.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "resources/ArtPainter.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kAxisText(149, 157, 161);
const QColor kGridGrey(138, 138, 138);
const QColor kFrameGreen(0, 180, 0);
const QColor kFrameWhite(255, 255, 255);
const QColor kBandArea(68, 86, 98);
const QColor kMarkerText(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBannerGlow(94, 104, 116, 32);
const QColor kBannerFill(155, 155, 155);

QColor ToQColor(const ArgbColor& c) { return QColor(c.r, c.g, c.b, c.a); }

// The low byte is red, the next green, the third blue: 0x0000FF gives pure red and 0xFF0000 pure
// blue.
QColor ToQColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The size comes from Width and Height, so a FilterRect's right and bottom are one past its last
// pixel, as Inside below also assumes.
QRect ToQRect(const FilterRect& r) { return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height())); }

// Half-open test: a point on the right or bottom edge is outside.
bool Inside(const FilterRect& r, FilterPoint pt)
{
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// A null band counts as no crossover.
bool IsXover(const CFilter* f) { return f && (f->GetType() == CFilter::HPF || f->GetType() == CFilter::LPF); }

// Only variants 1 and 2 draw the output plot and run the hover hit tests.
bool VariantDraws() { return g_nVariant == 1 || g_nVariant == 2; }

// The 27 grid frequencies: 20..100 by 10, 200..1000 by 100, 2000..10000 by 1000.
int GridFreq(int i)
{
    // Examples: i = 0 gives 20, i = 8 gives 100, i = 9 gives 200, i = 17 gives 1000, i = 18 gives
    // 2000 and i = 26 gives 10000.
    if (i <= 8)
        return 10 * i + 20;
    if (i <= 17)
        return 100 * i - 700;
    return 1000 * i - 16000;
}

QFont AxisFont() { return platform::MakeFont(QStringLiteral("Arial"), -12); }
QFont MarkerFont() { return platform::MakeFont(QStringLiteral("Arial"), -12, 700); }

} // namespace

// What the current mode shows: the band list, the curve points and how the
// channel is drawn.
struct CFStatic::ChannelView {
    CKTVEQ* eq = nullptr;
    // Bezier control points for the mic, effect and music modes, read three at a time by
    // DrawChannelPlot.
    const CurvePointF* curveF = nullptr; // modes 1 to 3
    // The output channel, whose curve is drawn as a trimmed polyline instead of the bezier.
    const CKTV_OutData* out = nullptr;   // mode 4
    QColor curve;
    // Pages keep red handles and text; the mic and effect views take the channel's own colour and
    // white text.
    QColor handles = kRed;
    QColor text = kRed;
    bool bezier = true;
    bool banner = true;
    int allOff = 0;
};

// Mouse tracking delivers moves without a button held, which the hover hit tests need. Click focus
// lets focusOutEvent notice a drag lost to another window. The paint event covers every pixel, so
// the widget is marked opaque.
CFStatic::CFStatic(QWidget* parent, int id) : platform::Static(parent, id, platform::SS_LEFT | platform::WS_VISIBLE)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CFStatic::~CFStatic()
{
    m_pOwner = nullptr;
}

int CFStatic::SetLinkBitmap(int id, int)
{
    // The second argument is ignored and 1 is always returned.
    m_bmpLink = resources::BitmapArt(id);
    return 1;
}

void CFStatic::Attach(CKTV_Data* data, int type)
{
    m_pData = data;
    m_pEffect = data ? data->GetEffectData() : nullptr;
    // The layout must run before the curve layout calls below, since they receive m_rcPlot.
    InitLayout();
    if (!data)
        return;
    // Only the music and output types lay out curves; any other type stops after the layout.
    if (type == kMusic)
        data->LayoutMusicCurves(m_rcPlot);
    else if (type == kOutput)
        data->LayoutOutputCurves(m_rcPlot);
}

void CFStatic::InitLayout()
{
    m_rcClient = rect();
    // QRect's right and bottom are inclusive, hence the +1 that turns them into the exclusive
    // edges of FilterRect. A 400 by 200 client gives a plot from (40, 10) to (390, 180), 350 by
    // 170 pixels.
    m_rcPlot = {m_rcClient.left() + 40, m_rcClient.top() + 10, m_rcClient.right() + 1 - 10,
                m_rcClient.bottom() + 1 - 20};
    // Grid x positions are the log steps of the 27 grid frequencies across the plot width, shifted
    // by the 40-pixel left margin.
    for (int i = 0; i < 27; ++i)
        m_nGridX[i] = FreqToLogStep(GridFreq(i), m_rcPlot.Width()) + 40;
    m_bLaidOut = 1;
    RenderAxisLabels();
    // The notice timer starts here, so OnTimer only runs once a layout has happened.
    SetTimer(kNotifyTimer, kNotifyMs);
}

QRect CFStatic::PlotRect() const
{
    return ToQRect(m_rcPlot);
}

void CFStatic::ShowMusicInput(int i)
{
    m_pMusic = m_pData ? m_pData->GetMusicData(i) : nullptr;
    m_pEQ = m_pMusic ? &m_pMusic->GetEQ() : nullptr;
    // m_nKind is 2 for music, 3 for outputs, 1 for mics and 0 for the effect.
    m_nKind = 2;
    DropHotBand();
    m_nMode = kMusic;
    m_nChannelCode = i;
    Redraw(-1);
}

void CFStatic::ShowOutput(int i)
{
    m_pOut = m_pData ? m_pData->GetOutData(i) : nullptr;
    m_pEQ = m_pOut ? &m_pOut->GetEQ() : nullptr;
    DropHotBand();
    m_nMode = kOutput;
    m_nKind = 3;
    // Output notices carry kOutputCode plus the index. m_nChannel is what HasLinkPartners looks
    // up.
    m_nChannelCode = kOutputCode + i;
    m_nChannel = i;
    // While the lock mark is being cleared, rendering waits for the next paint through
    // m_bPlotStale.
    if (!g_bClearLockMark)
        Redraw(-1);
    else
        m_bPlotStale = 1; // drawn by the next paint
}

void CFStatic::ShowMic(int i)
{
    m_pMic = m_pData ? m_pData->GetMicData(i) : nullptr;
    m_pEQ = m_pMic ? &m_pMic->GetEQ() : nullptr;
    m_nKind = 1;
    DropHotBand();
    m_nMode = kMic;
    // Mic codes put 1 in the second byte: mic 2 gives 258.
    m_nChannelCode = (1 << 8) + i;
    Redraw(-1);
}

void CFStatic::ShowEffect()
{
    m_pEQ = m_pEffect ? &m_pEffect->GetEQ() : nullptr;
    m_nKind = 0;
    DropHotBand();
    m_nMode = kEffect;
    m_nChannelCode = 0;
    Redraw(-1);
}

void CFStatic::SetMode(int mode)
{
    m_nMode = mode;
    if (!g_bClearLockMark)
        Redraw(-1);
    else
        m_bPlotStale = 1;
}

void CFStatic::EnableGraph(int enable)
{
    update();
    // The update comes first so the repaint reflects the new enabled state.
    EnableWindow(enable != 0);
}

void CFStatic::ResetSelection(int enable)
{
    DropHotBand();
    EnableGraph(enable);
    // Dropping the hot band clears hover and drag flags. Passing m_nSelected keeps the page's
    // selection, and repaint shows it at once instead of waiting for the event loop.
    Redraw(m_nSelected);
    repaint();
}

void CFStatic::Redraw(int band)
{
    // A negative band means no page selection, so the band under the pointer decides the
    // highlight.
    m_nSelected = band;
    RenderPlot();
    update();
}

// ---- drawing ---------------------------------------------------------------

void CFStatic::RenderAxisLabels()
{
    // The labels image covers the whole client area on black, so paintEvent needs no other
    // background.
    m_imgLabels = QImage(m_rcClient.size(), QImage::Format_RGB32);
    m_imgLabels.fill(kBlack);
    QPainter p(&m_imgLabels);
    p.setFont(AxisFont());
    p.setPen(kAxisText);
    const QFontMetrics fm(p.font());
    // Texts are placed by their top-left corner.
    auto text = [&](int x, int y, const char* s) { p.drawText(x, y + fm.ascent(), QString::fromLatin1(s)); };
    const int h = m_rcPlot.Height(), w = m_rcPlot.Width();
    const char* levels[] = {"+9", "+6", "+3", "0dB", "-3", "-6", "-9"};
    // The level labels divide the height into eighths: with a plot 170 high, h / 8 is 21, so "+9"
    // sits at y 24 and "-9" at y 150.
    text(6, 5, "+12");
    for (int i = 0; i < 7; ++i)
        text(6, (i + 1) * (h / 8) + 3, levels[i]);
    text(6, h, "-12");
    const struct {
        int freq;
        int d;
        const char* label;
    } freqs[] = {{30, 8, "30"},     {40, 8, "40"},     {50, 8, "50"},      {70, 8, "70"},   {100, 10, "100"},
                 {200, 10, "200"},  {300, 10, "300"},  {500, 10, "500"},   {700, 10, "700"}, {1000, 8, "1K"},
                 {2000, 8, "2K"},   {3000, 8, "3K"},   {4000, 8, "4K"},    {5000, 8, "5K"},  {7000, 8, "7K"},
                 {10000, 10, "10K"}, {20000, 15, "20K"}};
    text(30, m_rcPlot.bottom, "20");
    // The last label ends inside the graph whatever the font's width.
    const int rightEdge = m_imgLabels.width() - 1;
    for (const auto& f : freqs) {
        const int x = 40 + FreqToLogStep(f.freq, w) - f.d;
        // The label's left edge is clamped so its width fits before the image's right edge.
        text(std::min(x, rightEdge - fm.horizontalAdvance(QString::fromLatin1(f.label))), m_rcPlot.bottom, f.label);
    }
}

CFStatic::ChannelView CFStatic::ShownChannel() const
{
    // Overview and any other mode leave everything but eq at its default, so no curve is drawn
    // from this view.
    ChannelView v;
    v.eq = m_pEQ;
    ArgbColor colour{};
    switch (m_nMode) {
    case kOutput:
        v.out = m_pOut;
        v.curve = ToQColor(g_clrCurve);
        v.bezier = false;
        break;
    case kMusic:
        // A music page without data gets no curve points and so no curve.
        v.curveF = m_pMusic ? m_pMusic->GetCurvePointsF() : nullptr;
        v.curve = ToQColor(g_clrCurve);
        break;
    case kMic:
        if (m_pMic) {
            v.curveF = m_pMic->GetCurvePointsF();
            m_pMic->GetCurveColor(colour);
            v.handles = ToQColor(m_pMic->GetColor());
        }
        // Without a mic the zero-initialised colour is used.
        v.curve = ToQColor(colour);
        v.text = kMarkerText;
        v.banner = false;
        break;
    case kEffect:
        if (m_pEffect) {
            v.curveF = m_pEffect->GetCurvePointsF();
            m_pEffect->GetCurveColor(colour);
            v.handles = ToQColor(m_pEffect->GetColor());
        }
        v.curve = ToQColor(colour);
        v.text = kMarkerText;
        v.banner = false;
        break;
    default:
        break;
    }
    return v;
}

void CFStatic::RenderPlot()
{
    // Clearing the stale flag and recording the language first keeps paintEvent from calling here
    // again on every paint.
    m_bPlotStale = 0;
    m_nPlotLanguage = g_bChinese ? 1 : 0;
    if (!m_bLaidOut || m_rcPlot.Width() <= 0 || m_rcPlot.Height() <= 0)
        return;
    // The image is reused while the plot size holds and recreated only when it changes.
    if (m_imgPlot.size() != QSize(m_rcPlot.Width(), m_rcPlot.Height()))
        m_imgPlot = QImage(m_rcPlot.Width(), m_rcPlot.Height(), QImage::Format_RGB32);
    m_imgPlot.fill(kBlack);
    QPainter p(&m_imgPlot);
    // Band geometry (markers, polygons, handles) is in window coordinates, so the painter is
    // shifted by the plot's corner.
    p.translate(-m_rcPlot.left, -m_rcPlot.top); // draw in the window's coordinates
    m_bShowLink = 0;
    // The overview draws the frame, grid and flagged outputs; without data the plot stays black.
    if (m_nMode == kOverview || !m_pData) {
        if (m_pData)
            DrawOverview(p);
        return;
    }
    // Other variants leave the output plot black.
    if (m_nMode == kOutput && !VariantDraws())
        return;
    DrawChannelPlot(p);
    // The link bitmap shows only on an output page whose channel shares a link group with another.
    m_bShowLink = m_nMode == kOutput && HasLinkPartners();
}

void CFStatic::DrawGrid(QPainter& p, bool inset, double rows) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kGridGrey, 1));
    const FilterRect& r = m_rcPlot;
    // When inset, lines stop one pixel short of the frame on each side.
    const int in = inset ? 1 : 0;
    // Index 0, the 20 Hz line, coincides with the left frame and is skipped.
    for (int i = 1; i < 27; ++i)
        p.drawLine(m_nGridX[i], r.top + in, m_nGridX[i], r.bottom - 1 - in);
    for (int i = 1; i <= 8; ++i) {
        // Eight horizontal lines at Height / rows spacing. With rows 12 they rule only the upper
        // eight twelfths; with rows 8 and height 170 they fall at top + 21, 42, 63 and so on.
        const int y = r.top + int(r.Height() / rows * i);
        p.drawLine(r.left + in, y, r.right - 1 - in, y);
    }
}

void CFStatic::DrawOverview(QPainter& p)
{
    p.setPen(QPen(kFrameWhite, 1));
    p.drawRect(ToQRect(m_rcPlot).adjusted(0, 0, -1, -1));
    DrawGrid(p, false, 12.0);
    DrawFlaggedOutputs(p);
}

void CFStatic::DrawChannelPlot(QPainter& p)
{
    // The steps below are painted in order, each over the one before.
    const ChannelView view = ShownChannel();
    const bool pageMode = m_nMode == kOutput || m_nMode == kMusic;
    const QRect plot = ToQRect(m_rcPlot);

    // 1. Frame.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pageMode ? kGridGrey : kFrameGreen, 1));
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // 2. The highlighted band: the page's selection, else the band under the pointer.
    if (m_nSelected >= 0) {
        CFilter* selected = view.eq ? view.eq->GetAt(m_nSelected) : nullptr;
        // Switching to a different band clears the hover and drag flags left on the old one.
        if (selected != m_pHotBand)
            DropHotBand();
        m_pHotBand = selected;
        m_nHotIndex = m_nSelected;
    } else {
        // Any negative selection is normalised to -1.
        m_nSelected = -1;
    }
    CFilter* hot = m_pHotBand;

    // 3. Its area.
    if (hot) {
        p.setPen(QPen(kBandArea, 1));
        p.setBrush(kBandArea);
        QPoint poly[CFilter::kPolygonPoints];
        for (int i = 0; i < CFilter::kPolygonPoints; ++i)
            poly[i] = QPoint(hot->m_ptPolygon[i].x, hot->m_ptPolygon[i].y);
        // The band's area may extend past the plot and is clipped to it.
        p.setClipRect(plot);
        p.drawPolygon(poly, CFilter::kPolygonPoints);
        p.setClipping(false);
    }

    // 4, 5. Grid.
    DrawGrid(p, m_nMode == kOutput, m_nMode == kOutput || m_nMode == kMusic ? 8.0 : 12.0);
    // In the other modes the flagged output curves go behind this channel's curve; output pages
    // show other outputs through DrawOverlays.
    if (m_nMode != kOutput)
        DrawFlaggedOutputs(p);

    // 6. Curves.
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    int allOff = 0;
    if (m_nMode == kOutput && m_pOut) {
        DrawOverlays(p);
        // Each curve is recalculated before its points are read, so the plot reflects the latest
        // band edits.
        m_pOut->RecalcCurve();
        DrawOutputCurve(p, *m_pOut, view.curve, 1.0);
        // Only output and music pages compute the bypass state; mic and effect have no banner.
        allOff = m_pOut->CalcAllBypass();
    } else if (view.curveF) {
        if (m_nMode == kMusic && m_pMusic) {
            m_pMusic->RecalcCurve();
            allOff = m_pMusic->CalcAllBypass();
        } else if (m_nMode == kMic && m_pMic) {
            m_pMic->RecalcCurve();
        } else if (m_nMode == kEffect && m_pEffect) {
            m_pEffect->RecalcCurve();
        }
        // The points form a chain of cubic segments: point 0 starts it, then each triple is two
        // control points and an end point. Seven points, for example, give segments at k = 0 and
        // 3.
        QPainterPath path(QPointF(view.curveF[0].x, view.curveF[0].y));
        for (int k = 0; k + 3 < kFreqPoints; k += 3)
            path.cubicTo(QPointF(view.curveF[k + 1].x, view.curveF[k + 1].y),
                         QPointF(view.curveF[k + 2].x, view.curveF[k + 2].y),
                         QPointF(view.curveF[k + 3].x, view.curveF[k + 3].y));
        p.setPen(QPen(view.curve, 1.0));
        p.drawPath(path);
    }
    if (view.banner && allOff)
        DrawBypassBanner(p);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipping(false);

    // 7. Marker numbers.
    DrawMarkers(p, view);

    // 8. Bandwidth handles of a peaking band (GEQ bands have none on the pages).
    if (hot && hot->GetType() == CFilter::PEQ && (!pageMode || !hot->GetGeqMode())) {
        p.setPen(QPen(view.handles, 1));
        p.setBrush(kBandArea);
        p.drawRect(ToQRect(hot->m_rcLeftHandle).adjusted(0, 0, -1, -1));
        p.drawRect(ToQRect(hot->m_rcRightHandle).adjusted(0, 0, -1, -1));
    }

    // 9. Label.
    if (hot) {
        p.setFont(MarkerFont());
        p.setPen(view.text);
        p.drawText(ToQRect(hot->m_rcLabel), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   hot->GetPointLabel());
    }
}

// The points of a curve with its parts far above or below the plot cut off.
// Steep crossovers send the curve thousands of pixels outside, which costs
// the stroker dearly. A segment between two points beyond the same band edge
// is invisible, so each such run is replaced by the points where its first
// and last segments cross that edge: what the plot shows stays the same.
static int TrimCurve(const float* xs, const float* ys, double top, double bottom, QPointF* out)
{
    // -1 above the top margin, 1 below the bottom margin, 0 within.
    auto side = [&](int i) { return ys[i] < top ? -1 : (ys[i] > bottom ? 1 : 0); };
    auto cross = [&](int a, int b, double edge) {
        // Linear interpolation along segment a-b to the y of edge.
        const double t = (edge - ys[a]) / (double(ys[b]) - ys[a]);
        return QPointF(xs[a] + t * (double(xs[b]) - xs[a]), edge);
    };
    int n = 0;
    // Example with top 0: ys 50, -500, -3000, -400, 60. Point 0 is kept; the run 1..3 above
    // becomes its crossings with y 0 at t = 50 / 550 and t = 400 / 460 of the outer segments;
    // point 4 is kept. Each run yields two points, so out needs room for 2 * kFreqPoints.
    for (int i = 0; i < kFreqPoints;) {
        const int s = side(i);
        if (s == 0) {
            out[n++] = QPointF(xs[i], ys[i]);
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < kFreqPoints && side(j + 1) == s)
            ++j;
        const double edge = s < 0 ? top : bottom;
        // A run at the start or the end has no outer segment to cut, so the end point is moved
        // onto the edge at its own x.
        out[n++] = i > 0 ? cross(i - 1, i, edge) : QPointF(xs[i], edge);
        out[n++] = j + 1 < kFreqPoints ? cross(j, j + 1, edge) : QPointF(xs[j], edge);
        i = j + 1;
    }
    return n;
}

void CFStatic::DrawOutputCurve(QPainter& p, const CKTV_OutData& out, const QColor& color, double width) const
{
    QPointF pts[2 * kFreqPoints];
    // The cut lies width + 3 pixels beyond the plot, so the pen's thickness never shows the cut
    // ends.
    const double margin = width + 3;
    const int n = TrimCurve(out.GetCurveX(), out.GetCurveY(), m_rcPlot.top - margin, m_rcPlot.bottom + margin, pts);
    p.setPen(QPen(color, width));
    if (width <= 1.0) {
        p.drawPolyline(pts, n);
        return;
    }
    // A wide pen strokes a polyline as one outline with joins, several times
    // slower than separate segments, whose square caps close the joints.
    QLineF lines[2 * kFreqPoints];
    for (int i = 1; i < n; ++i)
        lines[i - 1] = QLineF(pts[i - 1], pts[i]);
    p.drawLines(lines, n - 1);
}

void CFStatic::DrawOverlays(QPainter& p)
{
    // The other outputs rarely change while one is dragged: their curves are
    // drawn into a layer that is kept until one of them changes.
    std::vector<float> key;
    std::vector<CKTV_OutData*> shown;
    for (int i = 0; i < std::min(g_nOutChannels, kMaxOutputs); ++i) {
        CKTV_OutData* other = m_pData->GetOutData(i);
        // The shown output and those without the overlay flag are skipped.
        if (!other || other == m_pOut || !g_bCurveOverlay[i])
            continue;
        other->RecalcCurve();
        shown.push_back(other);
        key.push_back(float(i));
        key.insert(key.end(), other->GetCurveY(), other->GetCurveY() + kFreqPoints);
    }
    if (shown.empty())
        return;
    const QSize size(m_rcPlot.Width(), m_rcPlot.Height());
    // The layer is rebuilt only when the plot size or any key entry changes, and otherwise drawn
    // as kept.
    if (m_imgOverlay.size() != size || key != m_overlayKey) {
        m_overlayKey = std::move(key);
        m_imgOverlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_imgOverlay.fill(Qt::transparent);
        QPainter layer(&m_imgOverlay);
        layer.setRenderHint(QPainter::Antialiasing, true);
        layer.translate(-m_rcPlot.left, -m_rcPlot.top);
        for (CKTV_OutData* other : shown)
            DrawOutputCurve(layer, *other, ToQColor(g_clrOverlayCurve), 2.0);
    }
    p.drawImage(m_rcPlot.left, m_rcPlot.top, m_imgOverlay);
}

void CFStatic::DrawFlaggedOutputs(QPainter& p)
{
    // The caller's antialiasing state is restored at the end, since DrawGrid and the frame expect
    // it off.
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < std::min(g_nOutChannels, kMaxOutputs); ++i) {
        CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr;
        if (!out || !g_bShowOutputCurve[i])
            continue;
        out->RecalcCurve();
        // Each flagged output is drawn in its own curve colour with a 1-pixel pen.
        DrawOutputCurve(p, *out, ToQColor(out->GetCurveColor()), 1.0);
    }
    p.setRenderHint(QPainter::Antialiasing, aa);
}

void CFStatic::DrawBypassBanner(QPainter& p)
{
    // The banner depends only on the plot size and the language: render it once.
    const int language = g_bChinese ? 1 : 0;
    // The banner is rebuilt only on a language change or when none exists yet.
    if (m_imgBanner.isNull() || m_nBannerLanguage != language) {
        m_nBannerLanguage = language;
        m_imgBanner = QImage(m_rcPlot.Width(), m_rcPlot.Height(), QImage::Format_ARGB32_Premultiplied);
        m_imgBanner.fill(Qt::transparent);
        QPainter b(&m_imgBanner);
        b.setRenderHint(QPainter::Antialiasing, true);
        QFont font(platform::ResolveFontFamily(g_bChinese ? QStringLiteral("宋体") : QStringLiteral("Arial")));
        font.setPixelSize(48);
        const QString text = g_bChinese ? QStringLiteral("直通") : QStringLiteral("All Bypass");
        const QFontMetricsF fm(font);
        // Centred on x = plot width / 2 with its top at y = plot height / 3,
        // in the window's coordinates like the curves; this image starts at
        // the plot's corner.
        const double x = m_rcPlot.Width() / 2 - m_rcPlot.left - fm.horizontalAdvance(text) / 2;
        const double y = m_rcPlot.Height() / 3 - m_rcPlot.top + fm.ascent();
        QPainterPath path;
        path.addText(QPointF(x, y), font, text);
        // Seven strokes of a translucent colour, widths 1 to 7, overlap more near the glyph
        // outline, so the glow is densest at the letters and fades outward; the fill then covers
        // the inside.
        for (int w = 1; w <= 7; ++w) {
            QPen pen(kBannerGlow, w);
            pen.setJoinStyle(Qt::RoundJoin);
            b.strokePath(path, pen);
        }
        b.fillPath(path, kBannerFill);
    }
    p.drawImage(m_rcPlot.left, m_rcPlot.top, m_imgBanner);
}

void CFStatic::DrawMarkers(QPainter& p, const ChannelView& view)
{
    if (!view.eq)
        return;
    p.setFont(MarkerFont());
    const int n = view.eq->GetSize();
    auto drawMarker = [&](int i) {
        const CFilter* band = view.eq->GetAt(i);
        if (!band)
            return;
        QString text;
        // Crossovers are labelled H and L, and other bands by their 1-based index.
        if (band->GetType() == CFilter::HPF)
            text = QStringLiteral("H");
        else if (band->GetType() == CFilter::LPF)
            text = QStringLiteral("L");
        else
            text = QString::number(i + 1);
        // The page's selection decides the red marker when there is one, and the hover band
        // otherwise. Red only shows where the view's text is red, so mic and effect markers stay
        // white.
        const bool red = (m_nSelected >= 0 && i == m_nSelected) || (m_nSelected < 0 && band == m_pHotBand);
        p.setPen(view.text == kRed && red ? kRed : kMarkerText);
        Qt::Alignment align = Qt::AlignLeft;
        // A marker at the plot's right edge is left-aligned. Otherwise at or below 20 Hz it is
        // right-aligned, below 20000 Hz centred, and above that left-aligned.
        if (band->m_rcMarker.right == m_rcPlot.right)
            align = Qt::AlignLeft;
        else if (band->GetFreq() <= 20)
            align = Qt::AlignRight;
        else if (band->GetFreq() < 20000)
            align = Qt::AlignHCenter;
        // The text stays inside the plot's frame (the crossover markers may
        // reach past its edges) and has a dark rim, so it reads over the
        // curves, the grid and the bypass banner alike.
        const int flags = int(align | Qt::AlignVCenter | Qt::TextSingleLine);
        const QRect plot = ToQRect(m_rcPlot).adjusted(1, 1, -1, -1);
        QRect box = p.fontMetrics().boundingRect(ToQRect(band->m_rcMarker), flags, text);
        // The max keeps clamp's lower bound at or below its upper one when the text is wider or
        // taller than the plot.
        box.moveLeft(std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width() + 1)));
        box.moveTop(std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height() + 1)));
        const QPen pen = p.pen();
        p.setPen(kBlack);
        // Four black copies shifted one pixel each way form the dark rim before the coloured text
        // is drawn on top.
        for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            p.drawText(box.translated(d), Qt::AlignCenter | Qt::TextSingleLine, text);
        p.setPen(pen);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    if (m_nMode == kOutput) {
        // Markers go from last to first, so lower-numbered ones land on top. Output pages skip
        // indexes 10 to 30, as HitTestAndDrag does.
        for (int i = n - 1; i >= 0; --i)
            if (i < 10 || i > 30)
                drawMarker(i);
    } else if (m_nMode == kMusic) {
        // Variant 1 music pages show only the first 15 markers.
        const int last = g_nVariant == 1 ? std::min(15, n) : n;
        for (int i = last - 1; i >= 0; --i)
            drawMarker(i);
    } else {
        for (int i = n - 1; i >= 0; --i)
            drawMarker(i);
    }
}

bool CFStatic::HasLinkPartners() const
{
    // Link group 0 means unlinked. Partners are other channels in the same nonzero group.
    if (m_nChannel < 0 || m_nChannel >= kMaxOutputs || g_nLinkGroup[m_nChannel] == 0)
        return false;
    for (int i = 0; i < std::min(g_nOutChannels, kMaxOutputs); ++i)
        if (i != m_nChannel && g_nLinkGroup[i] == g_nLinkGroup[m_nChannel])
            return true;
    return false;
}

void CFStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first layout there are no labels, so the widget is painted black.
    if (m_imgLabels.isNull()) {
        p.fillRect(rect(), kBlack);
        return;
    }
    p.drawImage(0, 0, m_imgLabels);
    // A show or mode change held back while the lock mark was cleared, or a
    // language switch since the plot was drawn (the bypass banner is a text).
    if (m_bPlotStale || m_nPlotLanguage != (g_bChinese ? 1 : 0))
        RenderPlot();
    if (!m_imgPlot.isNull())
        p.drawImage(m_rcPlot.left, m_rcPlot.top, m_imgPlot);
    if (m_bShowLink && !m_bmpLink.isNull())
        p.drawPixmap(50, 15, m_bmpLink);
}

QImage CFStatic::RenderImage()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(kBlack);
    // render runs paintEvent into the image, so a stale plot is rendered first there too.
    render(&image);
    return image;
}

// ---- mouse editing ---------------------------------------------------------

template <typename Fn>
int CFStatic::EditHotBand(Fn fn)
{
    // fn runs on the band through a FilterEdit and its result is the changed flag. When the edit
    // converts to false, nothing runs and 0 is returned.
    FilterEdit edit(m_pHotBand);
    return edit ? fn(*edit) : 0;
}

void CFStatic::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Static::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    EndLostDrag(); // a new press: the last button-up went elsewhere
    // The numeric mode range from kEffect to kOutput is where bands can be dragged.
    if (m_nMode >= kEffect && m_nMode <= kOutput) {
        const FilterPoint pt{event->position().toPoint().x(), event->position().toPoint().y()};
        // The button-up ended the hover with the drag, and a hand that stays
        // still sends no move before pressing again: find what lies under
        // the press first, as a move there would.
        if (VariantDraws())
            HitTestAndDrag(pt);
        // BeginDragAt acts only if the hit test left a hot band with m_bHot set.
        BeginDragAt(pt);
    }
    // A press stops the timer from repeating the notice that the last release allowed.
    m_bClickEnded = 0;
    UpdateCursor();
}

void CFStatic::mouseMoveEvent(QMouseEvent* event)
{
    // A drag lasts only while the left button is down: after a lost button-up
    // this move is a plain hover.
    if (!(event->buttons() & Qt::LeftButton))
        EndLostDrag();
    // The same hit test serves hovering and, with a drag flag set, dragging.
    if (m_nMode >= kEffect && m_nMode <= kOutput && VariantDraws())
        HitTestAndDrag({event->position().toPoint().x(), event->position().toPoint().y()});
    UpdateCursor();
}

void CFStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bClickEnded = 1;
    // The notice is latched before EndDrag clears the flags, so it names the band just released.
    LatchNotice();
    if (m_nMode >= kEffect && m_nMode <= kOutput)
        EndDrag();
    UpdateCursor();
}

void CFStatic::wheelEvent(QWheelEvent* event)
{
    // Ignoring the wheel passes it on to the parent.
    event->ignore();
}

void CFStatic::focusOutEvent(QFocusEvent* event)
{
    // A box, a popup or another window that takes over mid-drag takes the
    // mouse too: the button-up will not come here.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        EndLostDrag();
        UpdateCursor();
    }
    Static::focusOutEvent(event);
    // The owner hears of every focus loss, whatever its reason.
    if (m_pOwner)
        m_pOwner->PostMessage(WM_EQ_GRAPH_RELEASED, 0, 0);
}

void CFStatic::OnTimer(platform::UINT id)
{
    if (id != kNotifyTimer || !m_pOwner)
        return;
    // A pending change is posted once. After a release, with nothing pending, each tick posts the
    // latched notice again until the next press clears m_bClickEnded.
    if (m_bNotifyPending) {
        m_bNotifyPending = 0;
        PostNotice();
    } else if (m_bClickEnded) {
        PostNotice();
    }
}

void CFStatic::PostNotice()
{
    if (m_pOwner)
        m_pOwner->PostMessage(WM_EQ_POINT_DRAGGED, platform::WPARAM(m_nNoticeIndex),
                              platform::LPARAM(m_nNoticeCode));
}

// A notice names the band and channel of the drag or click it reports, even
// when the page shows another channel by the time the timer ticks: the page
// then still copies the dragged band to that channel's linked partners. A
// pending notice about another band or channel goes out at once, so none is
// overwritten.
void CFStatic::LatchNotice()
{
    if (m_bNotifyPending && (m_nNoticeIndex != m_nHotIndex || m_nNoticeCode != m_nChannelCode)) {
        m_bNotifyPending = 0;
        PostNotice();
    }
    m_nNoticeIndex = m_nHotIndex;
    m_nNoticeCode = m_nChannelCode;
}

void CFStatic::NoteBandChanged()
{
    LatchNotice();
    // The timer posts the change, so a fast drag yields at most one notice per tick.
    m_bNotifyPending = 1;
}

void CFStatic::DropHotBand()
{
    if (CFilter* band = m_pHotBand) {
        // All six hover and drag flags are cleared, so the band left behind draws and hit-tests as
        // idle.
        band->m_bOverMarker = band->m_bDragMarker = 0;
        band->m_bOverLeftHandle = band->m_bDragLeftHandle = 0;
        band->m_bOverRightHandle = band->m_bDragRightHandle = 0;
    }
    m_pHotBand = nullptr;
    m_bHot = 0;
}

void CFStatic::UpdateCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_pHotBand && m_bHot) {
        // Handles and crossovers move sideways only, a GEQ band only up and down, and any other
        // band both ways.
        if (m_pHotBand->m_bOverLeftHandle || m_pHotBand->m_bOverRightHandle || IsXover(m_pHotBand))
            shape = Qt::SizeHorCursor;
        else if (m_pHotBand->GetGeqMode())
            shape = Qt::SizeVerCursor;
        else
            shape = Qt::SizeAllCursor;
    } else if (m_bHot) {
        shape = Qt::SizeAllCursor;
    }
    // The cursor is set only when its shape changes.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void CFStatic::BeginDragAt(FilterPoint pt)
{
    if (!m_bHot || !m_pHotBand)
        return;
    CFilter* band = m_pHotBand;
    // A marker hover takes priority; handles are considered only for peaking bands.
    if (band->m_bOverMarker) {
        band->m_bDragMarker = 1;
        band->BeginDrag(pt);
    } else if (band->GetType() == CFilter::PEQ) {
        if (band->m_bOverLeftHandle) {
            band->m_bDragLeftHandle = 1;
            band->BeginBwDrag(pt.x);
        } else if (band->m_bOverRightHandle) {
            band->m_bDragRightHandle = 1;
            band->BeginBwDrag(pt.x);
        }
    }
}

void CFStatic::HitTestAndDrag(FilterPoint pt)
{
    if (!m_pEQ)
        return;
    int r = 0;
    // Music pages hit-test only the first 15 bands.
    const int n = m_nMode == kMusic ? 15 : m_pEQ->GetSize();
    // A crossover left without a drag is no longer hot. The same move may
    // already be on another marker (the first move after the page highlighted
    // a crossover, a row chosen in its drop list), so the scan still runs.
    if (m_pHotBand && IsXover(m_pHotBand) && !TrackXover(pt))
        return;
    if (CFilter* band = m_pHotBand) {
        const bool inMarker = Inside(band->m_rcMarker, pt);
        // A marker drag continues when the pointer outruns the marker. The marker follows through
        // DragPoint, and m_bHot falls to 0 until the pointer is on it again.
        if (!inMarker && band->m_bDragMarker) {
            m_bChanged = EditHotBand([&](CFilter& f) { return f.DragPoint(pt); });
            if (m_bChanged)
                NoteBandChanged();
            Redraw(-1);
            m_bHot = 0;
            return;
        }
        if (inMarker) {
            band->m_bOverMarker = 1;
            band->m_bOverLeftHandle = band->m_bOverRightHandle = 0;
            if (band->m_bDragMarker) {
                m_bChanged = EditHotBand([&](CFilter& f) { return f.DragPoint(pt); });
                if (m_bChanged) {
                    NoteBandChanged();
                    Redraw(-1);
                }
            }
            m_bHot = 1;
            return;
        }
        // Bands in GEQ mode have no handles to hover.
        if (!band->GetGeqMode()) {
            // Each entry ties one handle's rectangle to its own flags and to the other handle's
            // flags, so one loop serves both sides.
            struct Handle {
                const FilterRect& rect;
                int& drag;
                int& hover;
                int& otherHover;
                int& otherDrag;
            } handles[] = {
                {band->m_rcLeftHandle, band->m_bDragLeftHandle, band->m_bOverLeftHandle, band->m_bOverRightHandle,
                 band->m_bDragRightHandle},
                {band->m_rcRightHandle, band->m_bDragRightHandle, band->m_bOverRightHandle, band->m_bOverLeftHandle,
                 band->m_bDragLeftHandle},
            };
            for (Handle& h : handles) {
                const bool inside = Inside(h.rect, pt);
                // As with the marker, leaving a handle mid-drag keeps changing the bandwidth by
                // the pointer's x.
                if (!inside && h.drag) {
                    m_bChanged = EditHotBand([&](CFilter& f) { return f.DragBandwidth(pt.x); });
                    if (m_bChanged) {
                        NoteBandChanged();
                        Redraw(-1);
                    }
                    m_bHot = 0;
                    return;
                }
                if (inside) {
                    band->m_bOverMarker = 0;
                    h.otherHover = 0;
                    h.hover = 1;
                    // Hovering one handle cancels any drag of the other.
                    h.otherDrag = 0;
                    if (h.drag) {
                        m_bChanged = EditHotBand([&](CFilter& f) { return f.DragBandwidth(pt.x); });
                        if (m_bChanged) {
                            NoteBandChanged();
                            Redraw(-1);
                        }
                    }
                    m_bHot = 1;
                    return;
                }
            }
        }
    }
    // The first marker under the pointer becomes the hot band. If none is found, m_bHot is cleared
    // and m_pHotBand stays as it was.
    for (int i = 0; i < n; ++i) {
        if (i >= 10 && i <= 30)
            continue;
        CFilter* band = m_pEQ->GetAt(i);
        if (band && Inside(band->m_rcMarker, pt)) {
            m_pHotBand = band;
            band->m_bOverMarker = 1;
            m_nHotIndex = i;
            r = 1;
            Redraw(-1);
            break;
        }
    }
    m_bHot = r;
}

bool CFStatic::TrackXover(FilterPoint pt)
{
    CFilter* band = m_pHotBand;
    const CFilter* other = band->GetType() == CFilter::HPF ? m_pEQ->GetLPF() : m_pEQ->GetHPF();
    // A crossover cannot pass its opposite one. Without an opposite, an HPF is bounded at 20000 Hz
    // and an LPF at 20 Hz: with an LPF at 8000 Hz, the HPF drag stops at 8000.
    const int limit = other ? other->GetFreq() : (band->GetType() == CFilter::HPF ? 20000 : 20);
    const bool inMarker = Inside(band->m_rcMarker, pt);
    if (band->m_bDragMarker) {
        m_bChanged = EditHotBand([&](CFilter& f) { return f.DragXover(pt, limit); });
        if (m_bChanged) {
            NoteBandChanged();
            Redraw(-1);
        }
        m_bHot = 1;
    } else if (!inMarker) {
        DropHotBand();
        Redraw(-1);
        return true;
    } else {
        // Hovered again after a drag: a press starts a new drag.
        band->m_bOverMarker = 1;
        m_bHot = 1;
    }
    return false;
}

void CFStatic::EndDrag()
{
    CFilter* band = m_pHotBand;
    if (!band)
        return;
    // Releasing over the marker clears every flag. Releasing on a handle clears only that handle's
    // flags.
    if (band->m_bOverMarker) {
        band->m_bDragMarker = band->m_bOverMarker = 0;
        band->m_bDragLeftHandle = band->m_bOverLeftHandle = 0;
        band->m_bOverRightHandle = band->m_bDragRightHandle = 0;
        m_bHot = 0;
        return;
    }
    if (band->m_bOverLeftHandle) {
        band->m_bOverLeftHandle = band->m_bDragLeftHandle = 0;
        m_bHot = 0;
    }
    if (band->m_bOverRightHandle) {
        band->m_bOverRightHandle = band->m_bDragRightHandle = 0;
        m_bHot = 0;
    }
}

bool CFStatic::DragInProgress() const
{
    const CFilter* band = m_pHotBand;
    // Any of the three drag flags on the hot band counts as a drag.
    return band && (band->m_bDragMarker || band->m_bDragLeftHandle || band->m_bDragRightHandle);
}

void CFStatic::EndLostDrag()
{
    if (!DragInProgress())
        return;
    // The hot band stays selected; only its flags and m_bHot are cleared, so the next move
    // hit-tests afresh.
    CFilter* band = m_pHotBand;
    band->m_bDragMarker = band->m_bOverMarker = 0;
    band->m_bDragLeftHandle = band->m_bOverLeftHandle = 0;
    band->m_bDragRightHandle = band->m_bOverRightHandle = 0;
    m_bHot = 0;
}
