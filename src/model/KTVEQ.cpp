/*
 * Builds a channel's filter list (bands first, then the high-pass, then the low-pass), sums the
 * filters' responses into the graph curves, and converts filters to and from the image's 8-byte
 * band and crossover rows. The crossovers are found only by position: the high-pass is second to
 * last and the low-pass last, so every band index is below GetSize() - 2. A builder fills the list
 * once. SetRect then fixes the graph's x positions before any CalcCurve call sets the y values.
 * The row methods move settings between the list and the image.
 */
#include "model/KTVEQ.h"

#include <algorithm>

#include "model/InitData.h"
#include "platform/ByteOrder.h"

namespace {

template <size_t N>
int TableFreq(const int (&table)[N], int i)
{
    // An index past the table gives 1000 Hz. For example, BuildEffectEQ with lastBand 4 gives
    // bands 3 and 4 1000 Hz, because the effect table has 3 entries.
    return (i >= 0 && size_t(i) < N) ? table[i] : 1000;
}

} // namespace

CFilter* CKTVEQ::GetAt(int i)
{
    return (i >= 0 && i < GetSize()) ? m_filters[size_t(i)].get() : nullptr;
}

const CFilter* CKTVEQ::GetAt(int i) const
{
    return (i >= 0 && i < GetSize()) ? m_filters[size_t(i)].get() : nullptr;
}

CFilter* CKTVEQ::GetHPF()
{
    // With fewer than two filters there is no crossover pair. A list of two or more always counts
    // its last two filters as the crossovers.
    return GetSize() >= 2 ? GetAt(GetSize() - 2) : nullptr;
}

CFilter* CKTVEQ::GetLPF()
{
    return GetSize() >= 2 ? GetAt(GetSize() - 1) : nullptr;
}

const CFilter* CKTVEQ::GetHPF() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 2) : nullptr;
}

const CFilter* CKTVEQ::GetLPF() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 1) : nullptr;
}

// Returns the filter, which the list owns, so builders can reshape it. The pointer stays valid
// because the vector holds unique_ptrs.
CFilter* CKTVEQ::AppendBand(int index, int freq)
{
    auto filter = std::make_unique<CFilter>();
    filter->SetFreq(freq, true);
    filter->SetIndex(index);
    m_filters.push_back(std::move(filter));
    return m_filters.back().get();
}

// Returns the new crossover so that a builder can set its drag kind on the same line.
CFilter* CKTVEQ::AppendXover(int type, int xoverType, int slope, int slopeSet, int freq, bool fromUser,
                             int crossoverIndex)
{
    auto filter = std::make_unique<CFilter>();
    filter->SetFilterType(type);
    filter->SetCurveEdit(0);
    filter->SetXoverType(xoverType, false);
    filter->SetSlope(slope, false);
    filter->SetFreq(freq, fromUser);
    filter->SetIndex(crossoverIndex);
    filter->SetSlopeSet(slopeSet);
    m_filters.push_back(std::move(filter));
    return m_filters.back().get();
}

// Band 0 becomes a low shelf and band lastBand a high shelf, both with slope 0. When lastBand is
// 0, the i == 0 test wins and the single band is a low shelf. The crossovers are Butterworth with
// slope set 1, and the high-pass starts at 20 Hz.
void CKTVEQ::BuildMicEQ(int lastBand, int crossoverIndex, int lpfFreq)
{
    for (int i = 0; i <= lastBand; ++i) {
        CFilter* band = AppendBand(i, TableFreq(g_nInBandFreq, i));
        if (i == 0 || i == lastBand) {
            band->SetSlope(0, false);
            band->SetFilterType(i == 0 ? CFilter::LowShelf : CFilter::HighShelf);
        }
    }
    AppendXover(CFilter::HPF, CFilter::ButterW, 0, 1, 20, true, crossoverIndex);
    AppendXover(CFilter::LPF, CFilter::ButterW, 0, 1, lpfFreq, true, crossoverIndex);
}

// For example, band 14 takes g_nInBandFreq[14] and band 15 takes g_nOutBandFreq[15]. The output
// table is indexed by the band's own index, not from 0.
void CKTVEQ::BuildMusicEQ(int lastBand, int crossoverIndex, int lpfFreq)
{
    // The first 15 bands use the input band frequencies, the rest the output ones.
    for (int i = 0; i <= lastBand; ++i)
        AppendBand(i, i < 15 ? TableFreq(g_nInBandFreq, i) : TableFreq(g_nOutBandFreq, i));
    AppendXover(CFilter::HPF, CFilter::ButterW, 0, 1, 20, true, crossoverIndex);
    AppendXover(CFilter::LPF, CFilter::ButterW, 0, 1, lpfFreq, true, crossoverIndex);
}

// Both effect crossovers get drag kind 8, while the mic and music crossovers keep whatever drag
// kind CFilter starts with.
void CKTVEQ::BuildEffectEQ(int lastBand, int crossoverIndex, int lpfFreq)
{
    for (int i = 0; i <= lastBand; ++i)
        AppendBand(i, TableFreq(g_nEffectBandFreq, i));
    AppendXover(CFilter::HPF, CFilter::ButterW, 0, 1, 20, true, crossoverIndex)->SetDragKind(8);
    AppendXover(CFilter::LPF, CFilter::ButterW, 0, 1, lpfFreq, true, crossoverIndex)->SetDragKind(8);
}

// Output crossovers are Linkwitz-Riley with slope set 0, and their frequencies are set with
// fromUser false, unlike the input builders. The caller picks the high-pass drag kind; the
// low-pass always gets 12.
void CKTVEQ::BuildOutputEQ(int lastBand, int crossoverIndex, int hpfDragKind, int hpfFreq, int lpfFreq)
{
    for (int i = 0; i <= lastBand; ++i)
        AppendBand(i, TableFreq(g_nOutBandFreq, i));
    AppendXover(CFilter::HPF, CFilter::LinkRil, 0, 0, hpfFreq, false, crossoverIndex)->SetDragKind(hpfDragKind);
    AppendXover(CFilter::LPF, CFilter::LinkRil, 0, 0, lpfFreq, false, crossoverIndex)->SetDragKind(12);
}

// Each curve point's x is its table frequency on the log scale, shifted by the graph's left edge.
// Its y is reset to mid-height, which is a flat line until a CalcCurve call runs.
void CKTVEQ::SetRect(const FilterRect& rect)
{
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptCurve[i] = {FreqToLogStep(g_dFreqTable[i], m_nWidth) + CFilter::kGraphLeft, m_nHeight / 2};
    for (auto& filter : m_filters)
        filter->SetGraphRect(rect);
}

namespace {

// sum[i] += each response's point i, in the order given, several points at a
// time so the additions of neighbouring points overlap.
void AddResponses(double* sum, const double* const* responses, int n)
{
    // Eight running sums stay in acc while every response is added to them, and then they are
    // written back once.
    constexpr int kBlock = 8;
    int i = 0;
    for (; i + kBlock <= kFreqPoints; i += kBlock) {
        double acc[kBlock];
        for (int k = 0; k < kBlock; ++k)
            acc[k] = sum[i + k];
        for (int f = 0; f < n; ++f)
            for (int k = 0; k < kBlock; ++k)
                acc[k] += responses[f][i + k];
        for (int k = 0; k < kBlock; ++k)
            sum[i + k] = acc[k];
    }
    // Covers the points left over when kFreqPoints is not a multiple of 8. With n == 0, both loops
    // leave sum as it was.
    for (; i < kFreqPoints; ++i)
        for (int f = 0; f < n; ++f)
            sum[i] += responses[f][i];
}

} // namespace

void CKTVEQ::SumResponses(double* sum) const
{
    // Flat filters add nothing; the others are added in list order.
    std::fill(sum, sum + kFreqPoints, 0.0);
    // At most 40 response pointers are gathered per pass, so the stack array stays bounded. Longer
    // lists take several passes, each adding onto sum.
    constexpr int kChunk = 40;
    const double* responses[kChunk];
    size_t next = 0;
    while (next < m_filters.size()) {
        int n = 0;
        // next moves past flat filters without using a slot. A final chunk of only flat filters
        // gives n == 0 and adds nothing.
        for (; next < m_filters.size() && n < kChunk; ++next)
            if (!m_filters[next]->IsResponseZero())
                responses[n++] = m_filters[next]->GetResponse();
        AddResponses(sum, responses, n);
    }
}

void CKTVEQ::CalcCurve()
{
    double sum[kFreqPoints];
    SumResponses(sum);
    for (int i = 0; i < kFreqPoints; ++i) {
        m_ptCurve[i].y = GainToStep(sum[i], m_nHeight) + CFilter::kGraphTop;
        m_ptCurveF[i].y = GainToStepF(sum[i], m_nHeight) + CFilter::kGraphTop;
    }
}

// Updates only the integer curve; the float curve keeps its last y values.
void CKTVEQ::CalcCurveInt()
{
    double sum[kFreqPoints];
    SumResponses(sum);
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptCurve[i].y = GainToStep(sum[i], m_nHeight) + CFilter::kGraphTop;
}

// Updates only the float curve; the integer curve keeps its last y values.
void CKTVEQ::CalcCurveReal()
{
    double sum[kFreqPoints];
    SumResponses(sum);
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptCurveF[i].y = GainToStepF(sum[i], m_nHeight) + CFilter::kGraphTop;
}

// GetAt covers the whole list, so a crossover index plots that crossover alone. An index outside
// the list leaves both curves unchanged.
void CKTVEQ::CalcBandCurve(int i)
{
    const CFilter* filter = GetAt(i);
    if (!filter)
        return;
    const double* r = filter->GetResponse();
    for (int k = 0; k < kFreqPoints; ++k) {
        m_ptCurve[k].y = GainToStep(r[k], m_nHeight) + CFilter::kGraphTop;
        m_ptCurveF[k].y = GainToStepF(r[k], m_nHeight) + CFilter::kGraphTop;
    }
}

void CKTVEQ::CopyFrom(const CKTVEQ& other)
{
    // Bands are matched by index up to the shorter band count. For example, a 31-band list copying
    // from a 24-band one copies bands 0..23, and bands 24..30 keep their settings.
    const int bands = std::min(GetBandCount(), other.GetBandCount());
    for (int i = 0; i < bands; ++i)
        m_filters[size_t(i)]->CopyFrom(*other.m_filters[size_t(i)]);
    // A non-null high-pass means the list has two or more filters, so the low-pass exists too, on
    // both sides.
    if (GetHPF() && other.GetHPF()) {
        GetHPF()->CopyFrom(*other.GetHPF());
        GetLPF()->CopyFrom(*other.GetLPF());
    }
}

namespace {

int RowFreqOf(const CFilter& filter, RowFreq freq)
{
    return freq == RowFreq::Sent ? filter.GetSendFreq() : filter.GetFreq();
}

} // namespace

EqBand CKTVEQ::GetBandRecord(int i, RowFreq freq) const
{
    EqBand band{};
    const CFilter* filter = GetAt(i);
    if (!filter)
        return band;
    band.wFreq = uint16_t(RowFreqOf(*filter, freq));
    // An off band always writes 600, the 0 dB code, whatever gain it holds. Otherwise the code is
    // shifted by 400: gain code 200 gives 600.
    band.wGain = uint16_t(filter->IsOff() ? 600 : filter->GetGainCode() + 400);
    band.wBandwidth = uint16_t(filter->GetBwCode());
    band.bySlope = filter->GetSlopeByte();
    band.byType = filter->GetTypeByte();
    return band;
}

void CKTVEQ::SetBandFromRecord(const EqBand& band, int i)
{
    // Only bands take band rows: a row must not turn a crossover into a band.
    CFilter* filter = i < GetBandCount() ? GetAt(i) : nullptr;
    if (!filter)
        return;
    CFilter::DeferResponse once(*filter);
    // Reverses GetBandRecord's shift: a row gain of 600 gives code 200.
    filter->SetGainCode(int(band.wGain) - 400);
    filter->SetBwCode(band.wBandwidth);
    filter->SetSlope(band.bySlope, true);
    filter->SetFilterType(band.byType);
    filter->SetFreq(band.wFreq, false);
    // The frequency is set after type and slope, and StepSendFreq(0) follows it. Together these
    // leave the band clean with its sent frequency equal to the target.
    filter->StepSendFreq(0);
}

XoverRecord CKTVEQ::GetXoverRecord(RowFreq freq) const
{
    XoverRecord xover{};
    const CFilter* hpf = GetHPF();
    const CFilter* lpf = GetLPF();
    if (!hpf || !lpf)
        return xover;
    xover.wHpfFreq = uint16_t(RowFreqOf(*hpf, freq));
    xover.byHpfType = hpf->GetXoverTypeByte();
    xover.byHpfSlope = hpf->GetSlopeByte();
    xover.wLpfFreq = uint16_t(RowFreqOf(*lpf, freq));
    xover.byLpfType = lpf->GetXoverTypeByte();
    xover.byLpfSlope = lpf->GetSlopeByte();
    return xover;
}

void CKTVEQ::SetXoverFromRecord(const XoverRecord& xover)
{
    CFilter* hpf = GetHPF();
    CFilter* lpf = GetLPF();
    if (!hpf || !lpf)
        return;
    // Both filters go through the same sequence of setters. Their frequencies come in as unsigned
    // 16-bit values.
    const struct {
        CFilter* filter;
        int freq, type, slope;
    } sides[] = {{hpf, xover.wHpfFreq, xover.byHpfType, xover.byHpfSlope},
                 {lpf, xover.wLpfFreq, xover.byLpfType, xover.byLpfSlope}};
    for (const auto& side : sides) {
        CFilter::DeferResponse once(*side.filter);
        side.filter->SetFreq(side.freq, false);
        side.filter->SetXoverType(side.type, false);
        side.filter->SetSlope(side.slope, false);
        side.filter->StepSendFreq(0);
    }
}

void CKTVEQ::StepAllSendFreq(int flag)
{
    for (auto& filter : m_filters)
        filter->StepSendFreq(flag);
}

void CKTVEQ::BypassFilters(int flag, int count)
{
    for (int i = 0; i < count; ++i)
        if (CFilter* f = GetAt(i))
            f->Bypass(flag);
}

int CKTVEQ::AllFiltersOff(int count) const
{
    // A count of 0 gives 1. Any missing filter makes the result 0.
    int all = 1;
    for (int i = 0; i < count; ++i) {
        const CFilter* f = GetAt(i);
        all = all && f && f->IsOff();
    }
    return all;
}

int CKTVEQ::StepXover()
{
    int any = 0;
    // Both filters are checked with no early exit, so a dirty low-pass is stepped even when the
    // high-pass was dirty too.
    for (CFilter* f : {GetHPF(), GetLPF()}) {
        if (f && f->IsDirty()) {
            f->StepSendFreq(0);
            any = 1;
        }
    }
    return any;
}

void CKTVEQ::ReadXoverRow(const uint8_t* row)
{
    // The high-pass reads bytes 0..3 and the low-pass bytes 4..7 (frequency as little-endian
    // 16-bit, then type, then slope), which matches XoverRecord. The offset advances even for a
    // missing filter, so the low-pass always reads from byte 4.
    int offset = 0;
    for (CFilter* f : {GetHPF(), GetLPF()}) {
        if (f) {
            CFilter::DeferResponse once(*f);
            f->SetFreq(int16_t(platform::ReadLE16(row + offset)), false);
            f->SetXoverType(row[offset + 2], false);
            f->SetSlope(row[offset + 3], false);
            f->StepSendFreq(0);
        }
        offset += 4;
    }
}

void CKTVEQ::SetBandsFromRows(const uint8_t* rows, int maxBands)
{
    // Row i starts at i * kRowSize. Rows past the band count are not read.
    for (int i = 0; i < maxBands && i < GetBandCount(); ++i)
        SetBandFromRecord(EqBand::FromRow(rows + i * kRowSize), i);
}

void CKTVEQ::WriteBandRows(uint8_t* rows, int maxBands) const
{
    // Always writes target frequencies. Rows past the band count are left untouched.
    for (int i = 0; i < maxBands && i < GetBandCount(); ++i)
        GetBandRecord(i, RowFreq::Target).ToRow(rows + i * kRowSize);
}

void CKTVEQ::WriteXoverRow(uint8_t* row, RowFreq freq) const
{
    if (GetHPF() && GetLPF())
        GetXoverRecord(freq).ToRow(row);
}

void CKTVEQ::TakeTargetsAsSent()
{
    for (auto& filter : m_filters) {
        // A filter already at its target is skipped, so its dirty state stays as it was.
        if (filter->GetSendFreq() == filter->GetFreq())
            continue;
        filter->SetSendFreq(filter->GetFreq());
        filter->SetDirty(0);
    }
}

// No count is stored, so a load only lines up when this list has the same filters as the saved
// one. The first failing filter stops the loop, and the filters before it have already been read
// or written.
bool CKTVEQ::Serialize(QDataStream& ar, bool storing)
{
    for (auto& filter : m_filters) {
        if (!filter->Serialize(ar, storing))
            return false;
    }
    return true;
}
