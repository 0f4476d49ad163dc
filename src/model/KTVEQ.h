#pragma once
// The equaliser of one channel: its filters in a fixed order (bands first,
// then the high-pass, then the low-pass) and the channel's summed response
// curve in graph coordinates. Also the two 8-byte rows every block of the
// parameter image uses for equalisers: EqBand (one band) and XoverRecord (the
// pair of crossover filters). Plain data: callers hold g_csSend.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/Filter.h"
#include "model/PresetImage.h"

// One band row (little-endian, as the image holds it).
struct EqBand {
    uint16_t wFreq;      // Hz: the target or the sent frequency (RowFreq)
    uint16_t wGain;      // gain code + 400: 400..800, 600 = 0.0 dB (also while off)
    uint16_t wBandwidth; // bandwidth code 0..295
    uint8_t bySlope;     // slope code (shelf slope for shelves)
    uint8_t byType;      // 0 PEQ, 1 low shelf, 2 high shelf

    static EqBand FromRow(const uint8_t* row)
    {
        EqBand band;
        std::memcpy(&band, row, sizeof band);
        return band;
    }
    void ToRow(uint8_t* row) const { std::memcpy(row, this, sizeof *this); }
};

// The crossover row; also the per-channel record of the output-map file.
struct XoverRecord {
    uint16_t wHpfFreq;
    uint8_t byHpfType;   // 0 Link_Ril, 1 Bessel, 2 Butter_W
    uint8_t byHpfSlope;  // 0..7 = 6..48 dB/Oct, 8 = off
    uint16_t wLpfFreq;
    uint8_t byLpfType;
    uint8_t byLpfSlope;

    static XoverRecord FromRow(const uint8_t* row)
    {
        XoverRecord xover;
        std::memcpy(&xover, row, sizeof xover);
        return xover;
    }
    void ToRow(uint8_t* row) const { std::memcpy(row, this, sizeof *this); }
};

static_assert(sizeof(EqBand) == kRowSize && sizeof(XoverRecord) == kRowSize);

// The frequency a row carries. A row the send scheduler sends while a filter
// ramps carries the step the ramp has reached (Sent); everything else (the
// image saved to files, the output map, blocks sent whole) carries what the
// page shows (Target), never a step of a ramp the link has not finished.
enum class RowFreq { Target, Sent };

struct CurvePointF {
    float x = 0;
    float y = 0;
};

class CKTVEQ {
public:
    CKTVEQ() = default;
    CKTVEQ(const CKTVEQ&) = delete;
    CKTVEQ& operator=(const CKTVEQ&) = delete;
    virtual ~CKTVEQ() = default;

    // Builders: bands 0..lastBand, then the high-pass and the low-pass, each
    // carrying crossoverIndex. Called once on an empty list.
    void BuildMicEQ(int lastBand, int crossoverIndex, int lpfFreq);
    void BuildMusicEQ(int lastBand, int crossoverIndex, int lpfFreq);
    void BuildEffectEQ(int lastBand, int crossoverIndex, int lpfFreq);
    void BuildOutputEQ(int lastBand, int crossoverIndex, int hpfDragKind, int hpfFreq, int lpfFreq);

    int GetSize() const { return int(m_filters.size()); }
    int GetBandCount() const { return m_filters.size() >= 2 ? GetSize() - 2 : 0; }
    // Filter i, or nullptr when the list has no such filter.
    CFilter* GetAt(int i);
    const CFilter* GetAt(int i) const;
    CFilter* GetHPF();
    CFilter* GetLPF();
    const CFilter* GetHPF() const;
    const CFilter* GetLPF() const;

    // Size of the plotting area; lays out every filter for it.
    void SetRect(const FilterRect& rect);
    // Sum of all filters' responses into both curves' y values.
    void CalcCurve();
    void CalcCurveInt();
    void CalcCurveReal();
    // The curve of one filter alone (the graph's selected band).
    void CalcBandCurve(int i);

    // Copies filter settings from another equaliser: the bands both have, and
    // the high-pass and low-pass.
    void CopyFrom(const CKTVEQ& other);

    // The row of filter i. An index outside the list gives a zero row.
    EqBand GetBandRecord(int i, RowFreq freq) const;
    // Applies a row read from the device or a file to band i; the band ends
    // clean with target and sent frequency equal. Indexes that are not bands
    // (the crossovers included) are ignored.
    void SetBandFromRecord(const EqBand& band, int i);

    // The crossover row from the high-pass and low-pass, and the reverse,
    // which leaves both filters clean.
    XoverRecord GetXoverRecord(RowFreq freq) const;
    void SetXoverFromRecord(const XoverRecord& xover);

    // Equaliser-wide steps the channel records share. `count` is how many
    // filters from the start take part (the band count, or GetSize() to
    // include the crossovers).
    // StepSendFreq(flag) on every filter, crossovers included.
    void StepAllSendFreq(int flag);
    // Bypass(flag) on filters 0..count-1 that exist.
    void BypassFilters(int flag, int count);
    // 1 when filters 0..count-1 are all off; a filter the list lacks counts as on.
    int AllFiltersOff(int count) const;
    // Steps the high-pass and then the low-pass when dirty; nonzero when
    // either was dirty before its step.
    int StepXover();
    // Applies a crossover row as loaded (frequencies as signed 16-bit), each
    // filter ending clean.
    void ReadXoverRow(const uint8_t* row);
    // Band rows 0..n-1 of a block (n: the smaller of maxBands and the band
    // count), from the rows and into them (target frequencies).
    void SetBandsFromRows(const uint8_t* rows, int maxBands);
    void WriteBandRows(uint8_t* rows, int maxBands) const;
    // The crossover row into row; left as it is when there are no crossovers.
    void WriteXoverRow(uint8_t* row, RowFreq freq) const;
    // A block sent whole carries the targets: every filter whose ramp has
    // not reached its target takes it as sent, and is clean.
    void TakeTargetsAsSent();

    void DeleteAll() { m_filters.clear(); }

    // Each filter's archive form in list order, no count.
    bool Serialize(QDataStream& ar, bool storing);

    int GetGraphHeight() const { return m_nHeight; }
    int GetGraphWidth() const { return m_nWidth; }
    int GetSpare() const { return m_nSpare; }
    const FilterPoint* GetCurve() const { return m_ptCurve; }
    const CurvePointF* GetCurveF() const { return m_ptCurveF; }

    FilterPoint m_ptCurve[kFreqPoints];
    CurvePointF m_ptCurveF[kFreqPoints];

private:
    CFilter* AppendBand(int index, int freq);
    CFilter* AppendXover(int type, int xoverType, int slope, int slopeSet, int freq, bool fromUser,
                         int crossoverIndex);
    void SumResponses(double* sum) const;

    std::vector<std::unique_ptr<CFilter>> m_filters;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nSpare = 0;
};
