#pragma once
// One equaliser band or crossover filter of a channel: the value the user
// edits, the frequency actually sent to the device, the row's dirty flag, the
// 241-point response in dB and the pixel geometry the equaliser graph draws
// and drags. Plain data: callers that share a filter between threads hold
// g_csSend around every call.
#include <cstdint>

#include <QString>

#include "model/DataDefine.h"

class QDataStream;

// A rectangle in graph pixels with exclusive right and bottom edges.
struct FilterRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const FilterRect&) const = default;
};

struct FilterPoint {
    int x = 0;
    int y = 0;
    bool operator==(const FilterPoint&) const = default;
};

// A fader kept in step with a filter: crossovers move it by frequency, bands
// by gain code. The fader control implements this; the model owns none.
class LinkedSlider {
public:
    virtual ~LinkedSlider() = default;
    virtual void SetFreq(int hz) = 0;
    virtual void SetPos(int pos) = 0;
};

class CFilter {
public:
    enum Type { PEQ = 0, LowShelf = 1, HighShelf = 2, HPF = 3, LPF = 4 };
    enum XoverType { LinkRil = 0, Bessel = 1, ButterW = 2 };
    static constexpr int kSlopeOff = 8;
    static constexpr int kPolygonPoints = kFreqPoints + 2;
    // The plotting area starts this far from the graph window's corner.
    static constexpr int kGraphLeft = 40;
    static constexpr int kGraphTop = 10;

    CFilter();
    virtual ~CFilter() = default;

    // Setters. "From the user" edits copy g_bOnline into the dirty flag.
    void SetFreq(int freq, bool fromUser);
    void SetSendFreq(int freq) { m_nSendFreq = freq; }
    void StepSendFreq(int flag);
    // How many rows the send scheduler still sends for this filter: one per
    // step of a ramp toward the target, one for any other edit, 0 when clean.
    int RowsLeftToSend() const;
    void SetGainCode(int code);
    void SetBwCode(int code);
    void SetBwCodeFromDrag(int code) { SetBwCode(code); }
    void SetSlope(int code, bool fromUser);
    void SetXoverType(int type, bool fromUser);
    void SetFilterType(int type);
    void SetEqType(int eqType);
    void SetEqTypeCode(int code);
    void SetLowShelf(int slope);
    void SetHighShelf(int slope);
    void SetBandOff(int off);
    void Bypass(int on);
    void ResetBand(int freq);
    void SetGeqMode(int flag);
    void SetCurveEdit(int on) { m_bCurveEdit = on; }
    void SetSlopeSet(int set) { m_nSlopeSet = set; }
    void SetIndex(int index) { m_nIndex = index; }
    void SetLinkedSlider(LinkedSlider* slider) { m_pSlider = slider; }
    void SetDragKind(int kind) { m_nDragKind = kind; }
    void SetSpare(int value) { m_nSpare = value; }
    void SetGain(double dB);
    void SetBandwidth(double octaves);
    void SetDirty(int dirty) { m_bDirty = dirty; }
    void CopyFrom(const CFilter& other);
    void SetGraphRect(const FilterRect& rect);

    // Getters.
    int GetType() const { return m_nType; }
    int GetFreq() const { return m_nFreq; }
    int GetFreqValue() const { return m_nFreq; }
    int GetSendFreq() const { return m_nSendFreq; }
    int GetGainCode() const;
    int GetBwCode() const;
    int GetSlope() const { return m_nSlope; }
    int GetXoverType() const { return m_nXoverType; }
    int GetIndex() const { return m_nIndex; }
    int GetGeqMode() const { return m_bGeqMode; }
    int IsDirty() const { return m_bDirty; }
    int IsOff() const { return m_bBypass ? m_bBypass : m_bFlat; }
    int IsFlat() const { return m_bFlat; }
    int IsBypassed() const { return m_bBypass; }
    int GetEqTypeCode() const;
    uint8_t GetSlopeByte() const { return uint8_t(m_nSlope); }
    uint8_t GetTypeByte() const { return uint8_t(m_nType); }
    uint8_t GetIndexByte() const { return uint8_t(m_nIndex); }
    uint8_t GetXoverTypeByte() const { return uint8_t(m_nXoverType); }
    double GetGain() const { return m_dGain; }
    double GetBandwidth() const { return m_dBandwidth; }
    int GetCurveEdit() const { return m_bCurveEdit; }
    int GetDragKind() const { return m_nDragKind; }
    int GetSpare() const { return m_nSpare; }
    int GetSlopeSet() const { return m_nSlopeSet; }
    LinkedSlider* GetLinkedSlider() const { return m_pSlider; }
    int GetGraphWidth() const { return m_nWidth; }
    int GetGraphHeight() const { return m_nHeight; }
    const double* GetResponse() const { return m_dResponse; }

    // Texts in the current language.
    QString GetFreqText() const;
    QString GetGainText() const;
    QString GetBwText() const;
    QString GetQText() const;
    QString GetXoverTypeText() const;
    QString GetShelfSlopeText() const;
    QString GetXoverSlopeText() const;
    QString GetEqTypeText() const;
    QString GetPointLabel();

    // Graph editing.
    void BeginDrag(FilterPoint point);
    void BeginBwDrag(int x);
    int DragPoint(FilterPoint point);
    int DragBandwidth(int x);
    int DragXover(FilterPoint point, int limit);

    void LayoutBandMarker();
    void LayoutBwHandles();
    void LayoutXoverMarker();

    // Response in dB at each grid frequency, and the polygon's y values.
    void CalcResponse();
    // True while every point of the response is 0 dB, so sums may skip it.
    bool IsResponseZero() const { return m_bZeroResponse; }

    // Holds back response computation while several setters apply one row
    // or edit; the response is computed once when the last guard ends. The
    // result is what computing after every setter would give.
    class DeferResponse {
    public:
        explicit DeferResponse(CFilter& filter);
        ~DeferResponse();
        DeferResponse(const DeferResponse&) = delete;
        DeferResponse& operator=(const DeferResponse&) = delete;

    private:
        CFilter& m_filter;
    };

    // Archive form: type, frequency, sent frequency, gain, bypass, flat,
    // bandwidth, crossover type, slope, index (32-bit ints, 64-bit doubles,
    // little-endian). Returns false when a load ran short; the filter then
    // keeps its previous values.
    bool Serialize(QDataStream& ar, bool storing);

    // Read by the graph.
    FilterRect m_rcMarker;
    FilterRect m_rcLeftHandle;
    FilterRect m_rcRightHandle;
    FilterRect m_rcLabel;
    FilterPoint m_ptPolygon[kPolygonPoints];
    QString m_strLabel;
    int m_bOverMarker = 0;
    int m_bOverLeftHandle = 0;
    int m_bOverRightHandle = 0;
    int m_bDragMarker = 0;
    int m_bDragLeftHandle = 0;
    int m_bDragRightHandle = 0;

private:
    void Relayout();
    void ClearResponse();
    void ZeroResponse();
    void UpdatePolygonY();
    void ApplyShelfFreqRule();
    int ShownFreq() const;
    QString GainValueText() const;
    void CalcPeaking();
    void CalcShelf();
    void CalcHighPass();
    void CalcLowPass();

    double m_dResponse[kFreqPoints];
    bool m_bZeroResponse = true;
    bool m_bCalcPending = false;
    int m_nDeferDepth = 0;
    FilterPoint m_ptDragOffset;
    int m_nLeftOffset = 0;
    int m_nRightOffset = 0;
    LinkedSlider* m_pSlider = nullptr;
    int m_nType = PEQ;
    int m_nFreq = 1000;
    int m_nSendFreq = 20;
    int m_nDragKind = 0;
    double m_dGain = 0.0;
    int m_bFlat = 1;
    int m_bBypass = 0;
    int m_bSavedBypass = 0;
    double m_dBandwidth = 1.2;
    int m_nXoverType = LinkRil;
    int m_nSlope = 0;
    int m_nIndex = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bCurveEdit = 1;
    int m_bDirty = 0;
    int m_nSpare = -1;
    int m_nSlopeSet = 0;
    int m_bGeqMode = 0;
};
