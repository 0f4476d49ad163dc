#pragma once
// The equaliser response graph: a logarithmic grid from 20 Hz to 20 kHz over
// +-12 dB, the shown channel's summed curve, a numbered marker per band, the
// highlighted band's area, bandwidth handles and label, grey curves of other
// outputs chosen for comparison, an "All Bypass" banner and the link icon.
// The user drags band markers (frequency and gain), bandwidth handles and the
// crossover markers; the owner page hears of it every 200 ms.
//
// The graph holds no values: it points into the data root and draws the
// geometry the records keep (markers, polygons, curve points). Every redraw
// renders the plot into an off-screen image; paintEvent only copies images.
#include <QImage>
#include <QPixmap>
#include <vector>

#include "model/Filter.h"
#include "platform/gui/Static.h"

class CKTV_Data;
class CKTVEQ;
class CKTV_OutData;
class CMusic_InData;
class CMIC_InData;
class CEffect_Data;
class QPainter;

class CFStatic : public platform::Static {
    Q_OBJECT
public:
    enum Mode { kOverview = 0, kEffect = 1, kMic = 2, kMusic = 3, kOutput = 4 };
    static constexpr int kHpfIndex = 31; // band indexes the owner uses for the crossovers
    static constexpr int kLpfIndex = 32;
    static constexpr int kOutputCode = 3 << 8; // channel code of output 0; output i is kOutputCode + i
    static constexpr platform::UINT kNotifyTimer = 3;
    static constexpr platform::UINT kNotifyMs = 200;

    explicit CFStatic(QWidget* parent = nullptr, int id = 0);
    ~CFStatic() override;

    void SetOwner(platform::MessageTarget* owner) { m_pOwner = owner; }
    int SetLinkBitmap(int id, int secondId);
    // Keeps the record and lays out the music (type 3) or output (type 4)
    // curves for this plot.
    void Attach(CKTV_Data* data, int type);
    void InitLayout();
    void ShowMusicInput(int i);
    void ShowOutput(int i);
    void ShowMic(int i);
    void ShowEffect();
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // Highlights band `band` (-1 none, 31 high-pass, 32 low-pass) and draws the plot.
    void Redraw(int band);
    virtual void EnableGraph(int enable);
    void ResetSelection(int enable);
    void StopGraphTimer() { KillTimer(kNotifyTimer); }

    // Read by tests and the screenshot tool.
    QRect PlotRect() const;
    int GridX(int i) const { return (i >= 0 && i < 27) ? m_nGridX[i] : 0; }
    CFilter* GetHotBand() const { return m_pHotBand; }
    int GetHotIndex() const { return m_nHotIndex; }
    int GetSelected() const { return m_nSelected; }
    int GetChannelCode() const { return m_nChannelCode; }
    // The whole window as the user sees it.
    QImage RenderImage();

    // Set at left-button-up; the owner clears it when it handles the notice.
    int m_bClickEnded = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnTimer(platform::UINT id) override;

private:
    struct ChannelView;
    ChannelView ShownChannel() const;
    void RenderPlot();
    void RenderAxisLabels();
    void DrawGrid(QPainter& p, bool inset, double rows) const;
    void DrawChannelPlot(QPainter& p);
    void DrawOverview(QPainter& p);
    void DrawOutputCurve(QPainter& p, const CKTV_OutData& out, const QColor& color, double width) const;
    void DrawOverlays(QPainter& p);
    void DrawFlaggedOutputs(QPainter& p);
    void DrawBypassBanner(QPainter& p);
    void DrawMarkers(QPainter& p, const ChannelView& view);
    bool HasLinkPartners() const;
    void UpdateCursor();

    void BeginDragAt(FilterPoint pt);
    void HitTestAndDrag(FilterPoint pt);
    // The hover-and-drag step of a hot crossover; true when the pointer left
    // it without a drag and it is no longer hot.
    bool TrackXover(FilterPoint pt);
    void EndDrag();
    // A drag of the hot band (marker or bandwidth handle) is in progress.
    bool DragInProgress() const;
    // Ends a drag whose button-up never reached the graph (a message box, a
    // grab or another window took it); the band stays where the drag put it.
    void EndLostDrag();
    // Forgets the hot band, clearing its hover and drag flags so that a later
    // hover cannot continue a drag that ended while the band was not hot.
    void DropHotBand();
    // A drag step changed the hot band: the next tick tells the owner.
    void NoteBandChanged();
    // Fixes the band and channel the next notice names (see .cpp).
    void LatchNotice();
    void PostNotice();
    // Runs one drag operation of the hot band under the model lock.
    template <typename Fn>
    int EditHotBand(Fn fn);

    platform::MessageTarget* m_pOwner = nullptr;
    CKTV_Data* m_pData = nullptr;
    CEffect_Data* m_pEffect = nullptr;
    CMIC_InData* m_pMic = nullptr;
    CMusic_InData* m_pMusic = nullptr;
    CKTV_OutData* m_pOut = nullptr;
    CKTVEQ* m_pEQ = nullptr;
    CFilter* m_pHotBand = nullptr;
    int m_nGridX[27] = {};
    QRect m_rcClient;
    FilterRect m_rcPlot;
    int m_bLaidOut = 0;
    int m_bHot = 0;
    int m_bChanged = 0;
    int m_bNotifyPending = 0;
    int m_nHotIndex = 0;
    int m_nNoticeIndex = 0; // band and channel code of the pending notice
    int m_nNoticeCode = 0;
    int m_nSelected = -1;
    int m_nMode = kOverview;
    int m_nKind = 0;
    int m_nChannelCode = 0;
    int m_nChannel = 0;
    int m_bShowLink = 0;
    int m_bPlotStale = 0;
    QPixmap m_bmpLink;

    QImage m_imgLabels; // the window with its axis labels, plot area black
    QImage m_imgPlot;   // the plot as last rendered
    QImage m_imgOverlay; // the other outputs' curves, and what they were drawn from
    std::vector<float> m_overlayKey;
    QImage m_imgBanner; // "All Bypass" on transparent, for the language below
    int m_nBannerLanguage = -1;
    int m_nPlotLanguage = -1; // the language the plot image was drawn in
};
