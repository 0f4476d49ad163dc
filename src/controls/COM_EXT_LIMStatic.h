#pragma once
// The transfer curve of one output's limiter: output level against input
// level from -30 to +12 dB on both axes, a 1:1 line up to the threshold and a
// flat line from there on, with a square handle at the knee. Dragging the
// handle up or down sets the threshold in the output record and in the two
// spin-and-edit pairs that show it (dBu and volts peak-to-peak). A graph given
// no such fields only shows the threshold: its handle does not move.
//
// Positions are in threshold units: 420 units span the 42 dB, ten per dB,
// the scale of the limiter threshold code (dBu = code x 0.1 - 30).
#include <cstdint>

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QPointer>

#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "platform/gui/Static.h"

class CKTV_Data;
class CKTV_OutData;
class CNumEdit;
class CNumSpin;

class CCOM_EXT_LIMStatic : public platform::Static {
    Q_OBJECT
public:
    static constexpr int kModeLimiter = 3;
    static constexpr int kUnits = legal::kThresholdMax;

    explicit CCOM_EXT_LIMStatic(QWidget* parent = nullptr, int id = 0);

    // Client and plot rectangles; call once the graph has its size.
    void InitLayout();
    // 3 draws the limiter curve; any other mode draws nothing and ignores the mouse.
    void SetMode(int mode);
    void SetThresholdControls(CNumSpin* spin, CNumEdit* edit);
    void SetThresholdControls2(CNumSpin* spin, CNumEdit* edit);
    void SetData(CKTV_Data* data) { m_pData = data; }
    // Shows output i of the data root in its colour.
    void SelectChannel(int i);
    // Reads the shown output's limiter and compressor values again.
    void Refresh();

    int GetMode() const { return m_nMode; }
    int GetThreshold() const { return m_nLimitThreshold; }
    // Plot rectangle edges as the layout gives them (right and bottom exclusive).
    int PlotLeft() const { return m_nPlotLeft; }
    int PlotTop() const { return m_nPlotTop; }
    int PlotRight() const { return m_nPlotRight; }
    int PlotBottom() const { return m_nPlotBottom; }
    QRect HandleRect() const { return m_rcHandle; }
    QPointF Knee() const { return m_ptKnee; }
    bool IsOverHandle() const { return m_bOverHandle != 0; }
    bool IsDragging() const { return m_bDragging != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ReadOutput();
    // Knee, curve end and handle from the current threshold.
    void UpdateGeometry();
    // Draws the graph into the face the paint handler shows.
    void Render();
    void RedrawNow();
    void DragThreshold(int y);
    void SetOverHandle(int over);

    CKTV_Data* m_pData = nullptr;
    CKTV_OutData* m_pOut = nullptr;
    uint8_t m_compRow[kRowSize] = {};
    int m_nLimitThreshold = 0;
    int m_nLimitAttack = 0;
    int m_nLimitRelease = 0;
    QPointF m_ptCurveStart;
    QPointF m_ptKnee;
    QPointF m_ptCurveEnd;
    QPointF m_ptDashStart;
    QRect m_rcClient;
    int m_nPlotLeft = 0, m_nPlotTop = 0, m_nPlotRight = 0, m_nPlotBottom = 0;
    double m_dYScale = 0.0;
    double m_dXScale = 0.0;
    QRect m_rcHandle;
    int m_nMode = 0;
    int m_nChannel = -1;
    QFont m_font;
    int m_bOverHandle = 0;
    int m_bDragging = 0;
    QPointer<CNumSpin> m_pSpin1;
    QPointer<CNumEdit> m_pEdit1;
    QPointer<CNumSpin> m_pSpin2;
    QPointer<CNumEdit> m_pEdit2;
    QColor m_clrCurve;
    QPixmap m_face;
};
