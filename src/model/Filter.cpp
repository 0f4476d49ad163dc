/*
 * Models one equaliser band or crossover filter: its type, frequency, gain, bandwidth, slope and
 * crossover type, the frequency last sent to the device, and a dirty flag that most setters raise
 * only while online. Every change recomputes m_dResponse, the dB response at the kFreqPoints grid
 * frequencies. It does this by building up to four second-order sections and evaluating them
 * together in SectionChain, then refreshing the polygon and marker rectangles used for drawing and
 * dragging. Online frequency moves reach the device an octave at a time through StepSendFreq.
 * DeferResponse folds several setters into one recomputation.
 */
#include "model/Filter.h"

#include <QDataStream>
#include <algorithm>
#include <cmath>

#include "model/Globals.h"

namespace {

// The response models the device's filters at 96 kHz with the device's own
// constants, so the drawn curves match what it plays.
constexpr double kTwoPi = 6.2831852;
constexpr double kSampleRate = 96000;
// A frequency times kDesignAngle gives the design angle w0 in radians per sample. kHalfLn2 turns a
// bandwidth in octaves into the argument of sinh in the peaking design.
constexpr double kDesignAngle = 0.00006544985;   // per Hz
constexpr double kHalfLn2 = 0.34657359;
constexpr double kZeroSubstitute = 1e-10;
// A low shelf is held at or below this frequency, and a high shelf at or above it.
constexpr int kShelfBoundary = 2000;

// Holds one biquad's coefficients before they are divided by a0.
struct Section {
    double b0, b1, b2, a0, a1, a2;
};

// Replaces a zero leading denominator coefficient so that normalising never divides by zero.
double NonZero(double a0)
{
    return a0 == 0.0 ? kZeroSubstitute : a0;
}

// cos and sin of the grid angles, computed once: every section of every
// filter is evaluated at the same 241 angles.
struct GridAngles {
    double c[kFreqPoints];
    double s[kFreqPoints];
    // Built once, on the first call to Grid(). A function-local static is initialised only once
    // even when several threads call it.
    GridAngles()
    {
        for (int i = 0; i < kFreqPoints; ++i) {
            const double w = kTwoPi * g_dFreqTable[i] / kSampleRate;
            c[i] = std::cos(w);
            s[i] = std::sin(w);
        }
    }
};

const GridAngles& Grid()
{
    static const GridAngles grid;
    return grid;
}

// Up to four second-order sections evaluated together: each section's
// coefficients are normalised once, the squared magnitudes of all sections
// are multiplied per point, and one logarithm gives the sum of their dB.
class SectionChain {
public:
    // Holds at most four sections. No Calc method adds more than four, because each adds at most
    // one per pass of a four-pass loop.
    void Add(const Section& s)
    {
        const double a0 = NonZero(s.a0);
        m_c[m_n++] = {s.b0 / a0, s.b1 / a0, s.b2 / a0, s.a1 / a0, s.a2 / a0};
    }

    // response[i] := sum over the sections of 20 log10 |H(e^jw_i)|.
    void Evaluate(double* response) const
    {
        // 20 log10 sqrt(x) = 10 / ln 10 * ln x; ln is much cheaper than log10.
        constexpr double kDbPerNeper = 4.342944819032518;
        const GridAngles& grid = Grid();
        for (int i = 0; i < kFreqPoints; ++i) {
            const double c = grid.c[i], sn = grid.s[i];
            double num = 1.0, den = 1.0;
            for (int j = 0; j < m_n; ++j) {
                const Normalised& k = m_c[j];
                // Numerator and denominator are each multiplied by e^{jw}, which cancels in the
                // ratio. b0 e^{jw} + b1 + b2 e^{-jw} has real part (b0 + b2) cos w + b1 and
                // imaginary part (b0 − b2) sin w. The denominator has the same form with a0 = 1
                // after normalising.
                const double nr = k.b0 * c + k.b1 + k.b2 * c, ni = k.b0 * sn - k.b2 * sn;
                const double dr = c + k.a1 + k.a2 * c, di = sn - k.a2 * sn;
                num *= nr * nr + ni * ni;
                den *= dr * dr + di * di;
            }
            response[i] = kDbPerNeper * std::log(num / den);
        }
    }

private:
    struct Normalised {
        double b0, b1, b2, a1, a2;
    };
    Normalised m_c[4];
    int m_n = 0;
};

// d = 1 / (2Q) of the four sections per slope row (codes 0 and 1 share row 0)
// and crossover type; 0 makes a section the identity.
constexpr double kXoverD[7][3][4] = {
    {{1.0, 0, 0, 0}, {0.70422535, 0, 0, 0}, {0.70422535, 0, 0, 0}},
    {{1.0, 0.70422535211, 0, 0}, {0.756, 0.72463768, 0, 0}, {1.0, 0.5, 0, 0}},
    {{0.70422535211, 0.70422535211, 0, 0}, {0.96153846, 0.61728395, 0, 0}, {0.92592593, 0.38167939, 0, 0}},
    {{1.0, 0.62, 0.62, 0}, {0.6656, 0.8928571428, 0.54347826, 0}, {1.0, 0.8064616129, 0.3086417953, 0}},
    {{1.0, 0.5, 0.5, 0}, {0.980392156, 0.819672131, 0.490196, 0}, {0.96153846, 0.70422535211, 0.2590673575, 0}},
    {{1.0, 0.453134315, 0.92592592593, 0.453134315},
     {0.5937, 0.943396226415, 0.757575757576, 0.4424778761},
     {1.0, 0.90909090909, 0.625, 0.2222222222}},
    {{0.92592592593, 0.373134315, 0.92592592593, 0.373134315},
     {0.98039216, 0.89285714, 0.70422535, 0.40650406},
     {0.98039216, 0.83333333, 0.55555556, 0.1953125}},
};

// Corner divisor of the Bessel high-pass per slope code 0..7.
constexpr double kBesselHpfDivisor[8] = {1.2683112435, 1.2683112435, 1.2854981442, 1.5006420029,
                                         1.3854981442, 1.5554981442, 1.5554981442, 1.679120141};

// Bessel low-pass factors q s^2 + p s + 1 per slope row, and its corner divisor.
struct BesselLpfRow {
    double p[4];
    double q[4];
    double divisor;
};
constexpr BesselLpfRow kBesselLpf[7] = {
    {{1.0, 0, 0, 0}, {0.3333333333, 0, 0, 0}, 1.3616541287},
    {{0.5693712514, 0.430628846, 0, 0}, {0.154812441, 0, 0, 0}, 1.75567236868},
    {{0.369, 0.6278294896, 0, 0}, {0.087858766, 0.109408, 0, 0}, 2.1139176749},
    {{0.6656, 1.1402, 0.6216, 0}, {0, 0.4128, 0.3245, 0}, 1.0},
    {{1.2217, 0.9686, 0.5131, 0}, {0.3887, 0.3505, 0.2756, 0}, 1.0},
    {{0.5937, 1.0944, 0.8304, 0.4332}, {0, 0.3395, 0.3011, 0.2381}, 1.0},
    {{0.117235677, 0.226516664, 0.3067559, 0.3494916166},
     {0.02064747, 0.0259273886, 0.0294683265, 0.031272257}, 3.17961723751},
};

// Slope code n means 6(n + 1) dB/Oct. Codes 0 and 1 share row 0, so code 3 (24 dB/Oct) uses row 2.
int SlopeRow(int slope)
{
    return slope <= 1 ? 0 : slope - 1;
}

// Even codes are odd filter orders: code 0 is 6 dB/Oct (first order) and code 2 is 18 dB/Oct
// (third order). These designs start with one first-order section.
bool IsOddOrder(int slope)
{
    return slope % 2 == 0;
}

// Slope and crossover-type codes come from device rows and files; codes the
// tables do not have draw flat rather than index past them.
// Band gain codes: code x 0.1 - 20 dB, so 0..400 spans -20..+20 dB.
constexpr int kMinGainCode = 0;
// 400 × 0.1 − 20 = +20 dB. Serialize clamps loaded gains to this span.
constexpr int kMaxGainCode = 400;

// Types 0 to 2 are the three columns of kXoverD.
bool XoverCodesKnown(int slope, int xoverType)
{
    return slope >= 0 && slope < CFilter::kSlopeOff && xoverType >= 0 && xoverType <= 2;
}

// g_bChinese is checked on every call, so labels follow a language switch without being rebuilt.
QString Pick(const char* en, const char* cn)
{
    return g_bChinese ? QString::fromUtf8(cn) : QString::fromUtf8(en);
}

// The ramp's next step from `sent` toward `target`: double or halve while
// the target is an octave or more away, else the target itself. A sent
// frequency of 0 (a row that held 0) ramps from 20 Hz.
int NextRampStep(int sent, int target)
{
    // Example: sent 100, target 1000 steps through 200, 400, 800 and then 1000. Sent 1000, target
    // 150 steps through 500, 250 and then 150, since 150 / 250 = 0.6.
    if (sent == 0)
        sent = 20;
    if (target / sent >= 2)
        return sent * 2;
    if (double(target) / sent <= 0.5)
        return sent / 2;
    return target;
}

} // namespace

// The response is flat until the first CalcResponse.
CFilter::CFilter()
{
    std::fill(std::begin(m_dResponse), std::end(m_dResponse), 0.0);
}

// A frequency of 0 or below is shown and computed as 20 Hz.
int CFilter::ShownFreq() const
{
    return m_nFreq > 0 ? m_nFreq : 20;
}

// Band filters (curve edit) and crossover filters place their markers by different rules.
void CFilter::Relayout()
{
    if (m_bCurveEdit)
        LayoutBandMarker();
    else
        LayoutXoverMarker();
}

// A user change made online moves m_nFreq at once, but m_nSendFreq follows only if the new value
// lies within an octave of it; otherwise the old sent value waits for StepSendFreq to ramp it.
// Example: sent 1000, new 1500 is sent directly, while new 3000 leaves 1000. A value from the
// device or a file (fromUser false) sets both frequencies.
void CFilter::SetFreq(int freq, bool fromUser)
{
    if (m_bCurveEdit) {
        if (fromUser) {
            m_nFreq = freq;
            if (!g_bOnline)
                m_nSendFreq = freq;
            if (m_nSendFreq == 0)
                m_nSendFreq = 20;
            if ((m_nFreq >= m_nSendFreq && m_nFreq / m_nSendFreq < 2)
                || (m_nFreq < m_nSendFreq && double(m_nFreq) / m_nSendFreq >= 0.5))
                m_nSendFreq = m_nFreq;
        } else {
            m_nFreq = m_nSendFreq = freq;
        }
        LayoutBandMarker();
    } else {
        // In the crossover branch, only an upward move within an octave moves the sent value at
        // once. Offline, the sent value is set last, so it always ends equal to the new frequency.
        if (fromUser) {
            m_nFreq = freq;
            if (m_pSlider)
                m_pSlider->SetFreq(freq);
            if (m_nSendFreq == 0)
                m_nSendFreq = 20;
            if (m_nFreq >= m_nSendFreq && m_nFreq / m_nSendFreq < 2)
                m_nSendFreq = m_nFreq;
            if (!g_bOnline)
                m_nSendFreq = m_nFreq;
        } else {
            m_nFreq = m_nSendFreq = freq;
        }
        LayoutXoverMarker();
    }
    // Every change recomputes the response, but only a user change marks the filter dirty, and
    // only while online.
    CalcResponse();
    if (fromUser)
        m_bDirty = g_bOnline;
}

// At the target, the flag is stored as given, so a caller can clear it. Otherwise the filter takes
// one ramp step and stays dirty for the next row.
void CFilter::StepSendFreq(int flag)
{
    if (m_nSendFreq == m_nFreq) {
        m_bDirty = flag;
        return;
    }
    m_nSendFreq = NextRampStep(m_nSendFreq, m_nFreq);
    m_bDirty = 1;
}

// Example: sent 100, target 1000 gives 4 rows (200, 400, 800, 1000).
int CFilter::RowsLeftToSend() const
{
    if (!m_bDirty)
        return 0;
    // One row per step; a filter dirty at its target still sends one row.
    // The count stops at 32, far beyond any ramp between 1 Hz and 32 kHz.
    int rows = 0;
    for (int sent = m_nSendFreq; sent != m_nFreq && rows < 32; ++rows)
        sent = NextRampStep(sent, m_nFreq);
    return std::max(rows, 1);
}

// Code 200 gives 0 dB, which marks the band flat. Any other code clears both flat and bypass, so
// setting a gain turns the band back on. Code 235 gives +3.5 dB.
void CFilter::SetGainCode(int code)
{
    m_dGain = code * 0.1 - 20;
    if (m_dGain != 0.0) {
        m_bFlat = 0;
        m_bBypass = 0;
    } else {
        m_bFlat = 1;
    }
    if (m_bCurveEdit)
        LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// Code 112 gives 1.17 octaves, the width ResetBand uses.
void CFilter::SetBwCode(int code)
{
    m_dBandwidth = code * 0.01 + 0.05;
    if (m_bCurveEdit)
        LayoutBwHandles();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// A slope from the device or a file still recomputes the response but leaves the dirty flag alone.
void CFilter::SetSlope(int code, bool fromUser)
{
    m_nSlope = code;
    // The device has no first-order Bessel crossover.
    if ((m_nType == HPF || m_nType == LPF) && m_nXoverType == Bessel && code == 0)
        m_nXoverType = ButterW;
    CalcResponse();
    if (fromUser)
        m_bDirty = g_bOnline;
}

void CFilter::SetXoverType(int type, bool fromUser)
{
    m_nXoverType = type;
    CalcResponse();
    if (fromUser)
        m_bDirty = g_bOnline;
}

// A low-pass starts with its sent frequency at 20000, the value CalcResponse draws flat for a
// low-pass.
void CFilter::SetFilterType(int type)
{
    m_nType = type;
    if (type == LPF)
        m_nSendFreq = 20000;
    CalcResponse();
    m_bDirty = g_bOnline;
}

// Clamps only m_nFreq; m_nSendFreq stays as it was.
void CFilter::ApplyShelfFreqRule()
{
    if (m_nType == LowShelf && m_nFreq > kShelfBoundary)
        m_nFreq = kShelfBoundary;
    else if (m_nType == HighShelf && m_nFreq < kShelfBoundary)
        m_nFreq = kShelfBoundary;
}

// A code outside PEQ..HighShelf is ignored, and nothing is marked dirty.
void CFilter::SetEqType(int eqType)
{
    if (eqType < PEQ || eqType > HighShelf)
        return;
    m_nType = eqType;
    ApplyShelfFreqRule();
    LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// Does the reverse of GetEqTypeCode. 0 is peaking; 1 and 2 are a low shelf at slopes 0 and 1; 3
// and 4 are a high shelf. Code 4 gives slope (4 − 1) % 2 = 1. A peaking code keeps the old slope.
void CFilter::SetEqTypeCode(int code)
{
    if (code < 0 || code > 4)
        return;
    if (code == 0) {
        m_nType = PEQ;
    } else {
        m_nType = code <= 2 ? LowShelf : HighShelf;
        m_nSlope = (code - 1) % 2;
    }
    ApplyShelfFreqRule();
    LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// Any nonzero slope argument becomes slope 1.
void CFilter::SetLowShelf(int slope)
{
    m_nType = LowShelf;
    m_nSlope = slope ? 1 : 0;
    ApplyShelfFreqRule();
    LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

void CFilter::SetHighShelf(int slope)
{
    m_nType = HighShelf;
    m_nSlope = slope ? 1 : 0;
    ApplyShelfFreqRule();
    LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// A bypassed band is first released from bypass; if its gain is 0 that is all, and nothing is
// marked dirty. Otherwise, a request that matches the current flat state, or any request on a 0 dB
// band, changes nothing. Only then does flat take the requested value: off = 1 on a +3 dB band
// flattens it and marks it dirty.
void CFilter::SetBandOff(int off)
{
    off = off ? 1 : 0;
    if (m_bBypass) {
        m_bBypass = 0;
        if (m_dGain == 0.0)
            return;
    } else if (off == m_bFlat || m_dGain == 0.0) {
        return;
    }
    m_bFlat = off;
    if (!off)
        m_bBypass = 0;
    Relayout();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// Bypass(1) remembers the bypass state it replaces, and Bypass(0) puts that state back, so a band
// that was already bypassed stays bypassed. A flat band skips relayout and recalculation because
// its drawing does not change. The dirty flag is never touched.
void CFilter::Bypass(int on)
{
    if (on) {
        m_bSavedBypass = m_bBypass;
        m_bBypass = on;
    } else {
        m_bBypass = m_bSavedBypass;
    }
    if (m_bFlat)
        return;
    Relayout();
    CalcResponse();
}

// Makes a flat peaking band of 1.17 octaves at freq, with no ramp pending. The dirty flag is not
// touched.
void CFilter::ResetBand(int freq)
{
    m_nType = PEQ;
    m_nSlope = 0;
    m_nFreq = m_nSendFreq = freq;
    m_dBandwidth = 1.17;
    m_dGain = 0.0;
    m_bFlat = 1;
    LayoutBwHandles();
    LayoutBandMarker();
    CalcResponse();
}

// Only the marker is redone. In GEQ mode the label shows the gain alone, and DragPoint keeps the
// frequency fixed.
void CFilter::SetGeqMode(int flag)
{
    m_bGeqMode = flag;
    LayoutBandMarker();
}

void CFilter::SetGain(double dB)
{
    m_dGain = dB;
    if (m_bCurveEdit)
        LayoutBandMarker();
    CalcResponse();
    m_bDirty = g_bOnline;
}

void CFilter::SetBandwidth(double octaves)
{
    m_dBandwidth = octaves;
    if (m_bCurveEdit)
        LayoutBwHandles();
    CalcResponse();
    m_bDirty = g_bOnline;
}

// The sent frequency is set to the other filter's target rather than its sent value, so the copy
// has no ramp left. The dirty flag and index are not copied.
void CFilter::CopyFrom(const CFilter& other)
{
    m_nType = other.m_nType;
    m_nFreq = other.m_nFreq;
    m_dGain = other.m_dGain;
    m_bFlat = other.m_bFlat;
    m_bBypass = other.m_bBypass;
    m_dBandwidth = other.m_dBandwidth;
    m_nXoverType = other.m_nXoverType;
    m_nSlope = other.m_nSlope;
    m_nSendFreq = other.m_nFreq;
    Relayout();
    CalcResponse();
}

// The first and last polygon points sit on the 0 dB line at the graph's left and right edges, so
// the filled shape closes along 0 dB. Points 1 to kFreqPoints take their x from the frequency grid
// here and their y from each CalcResponse.
void CFilter::SetGraphRect(const FilterRect& rect)
{
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    Relayout();
    const int zeroY = GainToStep(0.0, m_nHeight) + kGraphTop;
    m_ptPolygon[0] = {kGraphLeft, zeroY};
    m_ptPolygon[kPolygonPoints - 1] = {m_nWidth + kGraphLeft, zeroY};
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptPolygon[i + 1].x = FreqToLogStep(g_dFreqTable[i], m_nWidth) + kGraphLeft;
    CalcResponse();
}

// A bypassed or flat band reports code 200 (0 dB) whatever gain it keeps.
int CFilter::GetGainCode() const
{
    if (m_bBypass || m_bFlat)
        return 200;
    // Rounds to the nearest code below 0 too (a row no page shows may hold
    // one), so a row read and written back keeps its value.
    return int(std::floor((m_dGain + 20) * 100 / 10 + 0.5));
}

// The + 0.05 absorbs rounding error. For 1.17 octaves the quotient may land just below 112, and
// the sum 112.05 still truncates to 112.
int CFilter::GetBwCode() const
{
    return int(std::trunc((m_dBandwidth - 0.05) / 0.01 + 0.05));
}

int CFilter::GetEqTypeCode() const
{
    if (m_nType == LowShelf)
        return 1 + m_nSlope;
    if (m_nType == HighShelf)
        return 3 + m_nSlope;
    return 0;
}

QString CFilter::GetFreqText() const
{
    return QString::asprintf("%dHz", ShownFreq());
}

QString CFilter::GainValueText() const
{
    if (m_bBypass || m_bFlat)
        return QStringLiteral("0.0");
    return QString::asprintf("%.1f", m_dGain);
}

QString CFilter::GetGainText() const
{
    return GainValueText() + QStringLiteral("dB");
}

QString CFilter::GetBwText() const
{
    return QString::asprintf("%0.2fOct", m_dBandwidth);
}

QString CFilter::GetQText() const
{
    // The code comes from device rows: show the nearest Q the table has.
    const double q = g_dBwQTable[std::clamp(GetBwCode(), 0, kBwCodes - 1)];
    // A Q above 10 shows two decimals; smaller ones show three.
    return QString::asprintf(q > 10.0 ? "%0.2f" : "%0.3f", q);
}

QString CFilter::GetXoverTypeText() const
{
    switch (m_nXoverType) {
    case LinkRil:
        return Pick("Link_Ril", "宁克");
    case Bessel:
        return Pick("Bessel", "贝塞尔");
    case ButterW:
        return Pick("Butter_W", "巴特沃斯");
    default:
        return QString();
    }
}

QString CFilter::GetShelfSlopeText() const
{
    switch (m_nSlope) {
    case 0:
        return QStringLiteral("6dB/Oct");
    case 1:
        return QStringLiteral("12dB/Oct");
    default:
        return QString();
    }
}

// With slope set 1, only codes 1 and 2 have names, as 12 and 24 dB/Oct. Otherwise code n shows 6(n
// + 1) dB/Oct, so code 3 shows "24dB/Oct".
QString CFilter::GetXoverSlopeText() const
{
    if (m_nSlopeSet == 1) {
        if (m_nSlope == 1)
            return QStringLiteral("12dB/Oct");
        if (m_nSlope == 2)
            return QStringLiteral("24dB/Oct");
        return QString();
    }
    if (m_nSlope >= 1 && m_nSlope <= 7)
        return QString::asprintf("%ddB/Oct", 6 * (m_nSlope + 1));
    if (m_nSlope == kSlopeOff)
        return Pick("OFF", "关闭");
    return QString();
}

QString CFilter::GetEqTypeText() const
{
    switch (m_nType) {
    case PEQ:
        return Pick("PEQ", "参量均衡");
    case LowShelf:
        return Pick("Lo_Shf", "低架");
    case HighShelf:
        return Pick("Hi_Shf", "高架");
    default:
        return QString();
    }
}

// Stores the label in m_strLabel as well as returning it. A type other than the five cases clears
// it.
QString CFilter::GetPointLabel()
{
    switch (m_nType) {
    case PEQ:
        if (m_bGeqMode)
            m_strLabel = GainValueText() + QStringLiteral("dB");
        else
            m_strLabel = QString::asprintf("%dHz ", ShownFreq()) + GetQText() + QStringLiteral("Q ")
                + GainValueText() + QStringLiteral("dB");
        break;
    case LowShelf:
    case HighShelf:
        m_strLabel = QString::fromLatin1(m_nType == LowShelf ? "Lo " : "Hi ")
            + QString::asprintf("%dHz ", ShownFreq()) + GetShelfSlopeText() + QStringLiteral(" ")
            + GainValueText() + QStringLiteral("dB");
        break;
    case HPF:
    case LPF:
        m_strLabel = m_nSlope == kSlopeOff ? Pick("OFF", "关闭") : QString::asprintf("%dHz ", ShownFreq());
        break;
    default:
        m_strLabel.clear();
        break;
    }
    return m_strLabel;
}

// The 16 × 16 marker is centred on the frequency and gain, 8 pixels each way. It is then kept
// inside the graph: its top never goes above 0, and its right and bottom edges never pass the
// width and height. The label box then starts 25 pixels below the marker and is widened around it
// by type, snapping to whichever edge it would cross. Crossover types keep their old label box.
void CFilter::LayoutBandMarker()
{
    const int width = m_nWidth, height = m_nHeight;
    int x = FreqToLogStep(ShownFreq(), width) - 8;
    int y = GainToStep((m_bBypass || m_bFlat) ? 0.0 : m_dGain, height) - 8;
    x = std::max(x, -8);
    y = std::max(y, -8);
    if (y <= 0)
        y = 0;
    if (x <= 0 && m_nIndex >= 9)
        x = 0;
    int right = x + 16, bottom = y + 16;
    if (right > width) {
        right = width;
        x = width - 16;
    }
    if (bottom > height) {
        bottom = height;
        y = height - 16;
    }
    m_rcMarker = {x + kGraphLeft, y + kGraphTop, right + kGraphLeft, bottom + kGraphTop};

    const FilterRect& mk = m_rcMarker;
    FilterRect box = m_rcLabel;
    box.top = mk.top + 25;
    box.bottom = mk.bottom + 25;
    bool placed = true;
    if (m_nType == PEQ && m_bGeqMode) {
        if (mk.right + 20 > width + kGraphLeft) {
            box.right = width + kGraphLeft;
            box.left = box.right - 50;
        } else if (mk.left - 20 < kGraphLeft) {
            box.left = kGraphLeft;
            box.right = mk.Width() + 70;
        } else {
            box.left = mk.left - 25;
            box.right = mk.right + 25;
        }
    } else if (m_nType == PEQ) {
        if (mk.right + 80 > width + kGraphLeft) {
            box.right = width + kGraphLeft;
            box.left = box.right - 160;
        } else if (mk.left - 60 < kGraphLeft) {
            box.left = kGraphLeft;
            box.right = mk.Width() + 160;
        } else {
            box.left = mk.left - 80;
            box.right = mk.right + 80;
        }
    } else if (m_nType == LowShelf || m_nType == HighShelf) {
        if (mk.right + 170 > width + kGraphLeft) {
            box.right = width + kGraphLeft;
            box.left = box.right - 180;
        } else {
            box.left = mk.left;
            box.right = mk.right + 170;
        }
    } else {
        placed = false;
    }
    if (placed) {
        // When the marker comes within 15 pixels of the graph's bottom, the label moves 25 pixels
        // above it instead.
        if (mk.bottom >= height - 15) {
            box.top = mk.top - 25;
            box.bottom = mk.bottom - 25;
        }
        m_rcLabel = box;
    }
    LayoutBwHandles();
}

// The handles sit on the band edges, centre × 2^(bw/2) and centre / 2^(bw/2). Their y is offset
// +10 from the marker centre for gain ≥ 0 and −10 for a cut. Example: 1000 Hz at 2 octaves puts
// the handles at 2000 Hz and 500 Hz.
void CFilter::LayoutBwHandles()
{
    int cy = (m_rcMarker.top + m_rcMarker.bottom) / 2;
    cy += m_dGain >= 0.0 ? 10 : -10;
    const double half = std::pow(2.0, m_dBandwidth / 2);

    const double fu = std::trunc(ShownFreq() * half);
    const int xr = FreqToLogStep(fu, m_nWidth) + 50;
    m_rcRightHandle = {xr - 4, cy - 4, xr + 4, cy + 4};

    const double fl = ShownFreq() / half;
    const int xl = FreqToLogStep(fl, m_nWidth) + 30;
    m_rcLeftHandle = {xl - 4, cy - 4, xl + 4, cy + 4};
}

// A crossover marker sits at a fixed height, −7 dB for a high-pass and −10 dB otherwise. It may
// overhang the right edge by 8 pixels.
void CFilter::LayoutXoverMarker()
{
    const int width = m_nWidth;
    int x = FreqToLogStep(ShownFreq(), width) - 8;
    const int y = GainToStep(m_nType == HPF ? -7.0 : -10.0, m_nHeight);
    x = std::max(x, -8);
    int right = x + 16;
    const int bottom = y + 16;
    if (right > width + 8) {
        right = width + 8;
        x = right - 16;
    }
    m_rcMarker = {x + kGraphLeft, y + kGraphTop, right + kGraphLeft, bottom + kGraphTop};

    if (m_nType == HPF || m_nType == LPF) {
        const FilterRect& mk = m_rcMarker;
        m_rcLabel.top = mk.top - 15;
        if (mk.right + 50 > width + kGraphLeft) {
            m_rcLabel.right = width + kGraphLeft;
            m_rcLabel.left = m_rcLabel.right - 66;
        } else {
            m_rcLabel.left = mk.left;
            m_rcLabel.right = mk.right + 50;
        }
        m_rcLabel.bottom = mk.bottom + (m_nType == HPF ? 25 : 20);
    }
}

// Stores where inside the marker the press landed. Later drags then move the marker centre by the
// pointer's motion instead of jumping it under the pointer.
void CFilter::BeginDrag(FilterPoint point)
{
    m_ptDragOffset = {point.x - (m_rcMarker.left + m_rcMarker.right) / 2,
                      point.y - (m_rcMarker.top + m_rcMarker.bottom) / 2};
}

void CFilter::BeginBwDrag(int x)
{
    if (m_bDragLeftHandle)
        m_nLeftOffset = x - m_rcLeftHandle.right;
    else if (m_bDragRightHandle)
        m_nRightOffset = x - m_rcRightHandle.left;
}

int CFilter::DragPoint(FilterPoint point)
{
    if (m_nType == HPF || m_nType == LPF)
        return 0;
    int x = point.x - m_ptDragOffset.x - kGraphLeft;
    int y = point.y - m_ptDragOffset.y - kGraphTop;
    if (x <= 0)
        x = 0;
    else if (x >= m_nWidth)
        x = m_nWidth;
    if (y <= 0)
        y = 0;
    else if (y >= m_nHeight)
        y = m_nHeight;

    const int oldFreq = m_nFreq;
    const int oldCode = GetGainCode();
    int freq = m_nFreq;
    if (!m_bGeqMode)
        freq = LogStepToFreq(x, m_nWidth);
    // A drag covers only ±12 dB, although gain codes span ±20 dB.
    m_dGain = std::clamp(StepToGain(y, m_nHeight), -12.0, 12.0);
    if (m_dGain != 0.0) {
        m_bFlat = 0;
        m_bBypass = 0;
    } else {
        m_bFlat = 1;
    }

    // SetFreq applies the online ramp rules and raises the dirty flag. A drag that changes neither
    // frequency nor code skips it.
    int changed = (freq != oldFreq || GetGainCode() != oldCode) ? 1 : 0;
    if (y == 0)
        changed = 1;
    if (changed)
        SetFreq(freq, true);
    if ((m_nType == LowShelf && m_nFreq > kShelfBoundary) || (m_nType == HighShelf && m_nFreq < kShelfBoundary))
        SetFreq(kShelfBoundary, true);

    m_dGain = GetGainCode() * 0.1 - 20;
    if (m_pSlider)
        m_pSlider->SetPos(GetGainCode());
    LayoutBandMarker();
    LayoutBwHandles();
    CalcResponse();
    return changed;
}

// Each handle's distance from the centre is half the bandwidth in octaves. With the left handle at
// 500 Hz and the centre at 1000 Hz, bw = 2 × log10(2) / log10(2) = 2 octaves, which is code 195.
// Returns 1 even when no handle is held.
int CFilter::DragBandwidth(int x)
{
    if (!m_bDragLeftHandle && !m_bDragRightHandle)
        return 1;
    const double f = LogStepToFreq(x - kGraphLeft, m_nWidth);
    const double centre = ShownFreq();
    double bw = m_bDragLeftHandle ? 2 * std::log10(centre / f) / std::log10(2.0)
                                  : 2 * std::log10(f / centre) / std::log10(2.0);
    bw = std::clamp(bw, 0.05, 3.0);
    SetBwCodeFromDrag(int(std::trunc((bw - 0.05) / 0.01 + 0.05)));
    return 1;
}

// limit caps a high-pass from above and raises a low-pass from below. Drag kinds 10 and 11 clamp
// to 20..20000 Hz and 1000..20000 Hz, and kind 11 lets a high-pass reach 20000 past the limit.
// Returns 0 for a non-crossover type or an unchanged frequency.
int CFilter::DragXover(FilterPoint point, int limit)
{
    if (m_nType != HPF && m_nType != LPF)
        return 0;
    const bool ranged = m_nDragKind == 10 || m_nDragKind == 11;
    const int low = m_nDragKind == 11 ? 1000 : 20;
    const int high = 20000;

    int x = point.x - m_ptDragOffset.x - kGraphLeft;
    if (x <= 0) {
        x = 0;
        // An unranged high-pass dragged to the left edge goes to 20 Hz, which CalcResponse draws
        // flat, and its response is cleared at once.
        if (!ranged && m_nType == HPF) {
            SetFreq(20, true);
            ClearResponse();
            LayoutXoverMarker();
            return 1;
        }
    }
    if (x >= m_nWidth)
        x = m_nWidth;

    int f = LogStepToFreq(x, m_nWidth);
    if (f == m_nFreq)
        return 0;
    if (ranged)
        f = std::clamp(f, low, high);

    if (m_nType == HPF) {
        int g = f;
        if (f > limit)
            g = (m_nDragKind == 11 && f == high) ? high : limit;
        else if (m_nDragKind == 9)
            g = std::min(g, high);
        SetFreq(g, true);
        return 1;
    }

    // A low-pass below limit is raised to it. At 20000 Hz a low-pass is off, so its response is
    // cleared.
    int g = f < limit ? limit : f;
    if (m_nDragKind == 9 && f >= limit)
        g = std::clamp(g, 20, high);
    SetFreq(g, true);
    LayoutXoverMarker();
    if (g == high)
        ClearResponse();
    else
        CalcResponse();
    return 1;
}

// Nested guards only count depth, and setters called inside them just set m_bCalcPending. The
// outermost destructor runs one CalcResponse if any was requested.
CFilter::DeferResponse::DeferResponse(CFilter& filter) : m_filter(filter)
{
    ++m_filter.m_nDeferDepth;
}

CFilter::DeferResponse::~DeferResponse()
{
    if (--m_filter.m_nDeferDepth == 0 && m_filter.m_bCalcPending)
        m_filter.CalcResponse();
}

// Also drops any pending deferred calculation, so a DeferResponse that ends later does not redraw
// over the cleared curve.
void CFilter::ClearResponse()
{
    m_bCalcPending = false;
    ZeroResponse();
    UpdatePolygonY();
}

void CFilter::ZeroResponse()
{
    std::fill(std::begin(m_dResponse), std::end(m_dResponse), 0.0);
    m_bZeroResponse = true;
}

void CFilter::UpdatePolygonY()
{
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptPolygon[i + 1].y = GainToStep(m_dResponse[i], m_nHeight) + kGraphTop;
}

// A band type draws flat when bypassed or flat. A high-pass at 20 Hz, a low-pass at 20000 Hz,
// slope off and unknown codes draw flat too. Any other type keeps its last response, and only the
// polygon is refreshed.
void CFilter::CalcResponse()
{
    if (m_nDeferDepth > 0) {
        m_bCalcPending = true;
        return;
    }
    m_bCalcPending = false;
    const int freq = ShownFreq();
    switch (m_nType) {
    case PEQ:
        if (m_bBypass || m_bFlat)
            ZeroResponse();
        else
            CalcPeaking();
        break;
    case LowShelf:
    case HighShelf:
        if (m_bBypass || m_bFlat)
            ZeroResponse();
        else
            CalcShelf();
        break;
    case HPF:
        if (freq == 20 || m_nSlope == kSlopeOff || !XoverCodesKnown(m_nSlope, m_nXoverType))
            ZeroResponse();
        else
            CalcHighPass();
        break;
    case LPF:
        if (freq == 20000 || m_nSlope == kSlopeOff || !XoverCodesKnown(m_nSlope, m_nXoverType))
            ZeroResponse();
        else
            CalcLowPass();
        break;
    default:
        break;
    }
    UpdatePolygonY();
}

// The centre is taken from the frequency grid via FreqToIndex, and a = 10^(gain/40). At f0 the
// section's magnitude is a², so +6 dB gives a ≈ 1.41 and a +6 dB peak there. The bandwidth in
// octaves enters alpha through sinh.
void CFilter::CalcPeaking()
{
    const double f0 = g_dFreqTable[FreqToIndex(ShownFreq())];
    const double a = std::pow(10.0, m_dGain / 40);
    const double w0 = f0 * kDesignAngle;
    const double alpha = std::sin(w0) * std::sinh(kHalfLn2 * m_dBandwidth * w0 / std::sin(w0));
    const double c0 = std::cos(w0);
    SectionChain chain;
    chain.Add({1 + alpha * a, -2 * c0, 1 - alpha * a, 1 + alpha / a, -2 * c0, 1 - alpha / a});
    chain.Evaluate(m_dResponse);
    m_bZeroResponse = false;
}

void CFilter::CalcShelf()
{
    // Shelf slopes other than 6 and 12 dB/Oct come only from foreign data.
    if (m_dGain == 0.0 || m_nSlope < 0 || m_nSlope > 1) {
        ZeroResponse();
        return;
    }
    const bool low = m_nType == LowShelf;
    // w0 is scaled by a factor k that depends on slope and side before the shelf is designed. s
    // sets the steepness term inside alpha.
    const double s = m_nSlope == 0 ? 0.5 : 1.3;
    const double k = low ? (m_nSlope == 0 ? 2.0 : 1.2727272727) : (m_nSlope == 0 ? 0.4545454546 : 0.76923076923);
    const double w0 = ShownFreq() * kDesignAngle * k;
    const double a = std::pow(10.0, m_dGain / 40);
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / s - 1) + 2);
    const double beta = 2 * std::sqrt(a) * alpha;
    const double c0 = std::cos(w0);
    Section sec;
    if (low) {
        sec = {a * ((a + 1) - (a - 1) * c0 + beta), 2 * a * ((a - 1) - (a + 1) * c0),
               a * ((a + 1) - (a - 1) * c0 - beta), (a + 1) + (a - 1) * c0 + beta,
               -2 * ((a - 1) + (a + 1) * c0), (a + 1) + (a - 1) * c0 - beta};
    } else {
        sec = {a * ((a + 1) + (a - 1) * c0 + beta), -2 * a * ((a - 1) + (a + 1) * c0),
               a * ((a + 1) + (a - 1) * c0 - beta), (a + 1) - (a - 1) * c0 + beta,
               2 * ((a - 1) - (a + 1) * c0), (a + 1) - (a - 1) * c0 - beta};
    }
    SectionChain chain;
    chain.Add(sec);
    chain.Evaluate(m_dResponse);
    m_bZeroResponse = false;
}

// Example: an 18 dB/Oct (code 2) high-pass uses row 1. It gets a first-order section with d[0],
// then a second-order section with d[1], order 3 in all. Zero entries in d add no section. A
// Bessel design first divides the corner by its divisor for that code.
void CFilter::CalcHighPass()
{
    const double* d = kXoverD[SlopeRow(m_nSlope)][m_nXoverType];
    double f = ShownFreq();
    if (m_nXoverType == Bessel)
        f /= kBesselHpfDivisor[m_nSlope];
    const double w0 = f * kDesignAngle;
    const double c0 = std::cos(w0), s0 = std::sin(w0), t = std::tan(w0 / 2);
    SectionChain chain;
    for (int j = 0; j < 4; ++j) {
        if (j == 0 && IsOddOrder(m_nSlope)) {
            chain.Add({1, -1, 0, NonZero(d[0] * t + 1), d[0] * t - 1, 0});
        } else if (d[j] != 0.0) {
            chain.Add({(1 + c0) / 2, -(1 + c0), (1 + c0) / 2, NonZero(1 + s0 * d[j]), -2 * c0,
                       1 - s0 * d[j]});
        }
    }
    chain.Evaluate(m_dResponse);
    m_bZeroResponse = false;
}

// A Bessel low-pass uses its own p and q rows and skips entries with p = 0, designing each section
// at k = tan(w0/2). The other types use kXoverD as the high-pass does, with low-pass numerators.
void CFilter::CalcLowPass()
{
    SectionChain chain;
    const int row = SlopeRow(m_nSlope);
    if (m_nXoverType == Bessel) {
        const BesselLpfRow& b = kBesselLpf[row];
        const double w0 = ShownFreq() / b.divisor * kDesignAngle;
        const double k = std::tan(w0 / 2), k2 = k * k;
        for (int j = 0; j < 4; ++j) {
            const double p = b.p[j], q = b.q[j];
            if (p == 0.0)
                continue;
            chain.Add({k2, 2 * k2, k2, p * k + k2 + q, 2 * k2 - 2 * q, k2 - p * k + q});
        }
        chain.Evaluate(m_dResponse);
        m_bZeroResponse = false;
        return;
    }
    const double* d = kXoverD[row][m_nXoverType];
    const double w0 = ShownFreq() * kDesignAngle;
    const double c0 = std::cos(w0), s0 = std::sin(w0), t = std::tan(w0 / 2);
    for (int j = 0; j < 4; ++j) {
        if (j == 0 && IsOddOrder(m_nSlope)) {
            chain.Add({t, t, 0, NonZero(t + d[0]), t - d[0], 0});
        } else if (d[j] != 0.0) {
            chain.Add({(1 - c0) / 2, 1 - c0, (1 - c0) / 2, NonZero(1 + s0 * d[j]), -2 * c0,
                       1 - s0 * d[j]});
        }
    }
    chain.Evaluate(m_dResponse);
    m_bZeroResponse = false;
}

// Always little-endian; the caller's byte order is restored afterwards, even on failure. The ten
// values are type, frequency, sent frequency, gain (double), bypass, flat, bandwidth (double),
// crossover type, slope and index. The slope set, dirty flag and drag state are not stored.
bool CFilter::Serialize(QDataStream& ar, bool storing)
{
    const QDataStream::ByteOrder order = ar.byteOrder();
    ar.setByteOrder(QDataStream::LittleEndian);
    bool ok = true;
    if (storing) {
        ar << qint32(m_nType) << qint32(m_nFreq) << qint32(m_nSendFreq) << m_dGain << qint32(m_bBypass)
           << qint32(m_bFlat) << m_dBandwidth << qint32(m_nXoverType) << qint32(m_nSlope) << qint32(m_nIndex);
        ok = ar.status() == QDataStream::Ok;
    } else {
        qint32 type, freq, sent, bypass, flat, xover, slope, index;
        double gain, bw;
        ar >> type >> freq >> sent >> gain >> bypass >> flat >> bw >> xover >> slope >> index;
        // The doubles become int codes later: a stored value outside the code
        // range is clamped into it, one that is not a number refuses the load.
        ok = ar.status() == QDataStream::Ok && std::isfinite(gain) && std::isfinite(bw);
        // On failure nothing is assigned, and neither the layout nor the response is redone.
        if (ok) {
            gain = std::clamp(gain, kMinGainCode * 0.1 - 20, kMaxGainCode * 0.1 - 20);
            bw = std::clamp(bw, 0.05, (kBwCodes - 1) * 0.01 + 0.05);
            m_nType = type;
            m_nFreq = freq;
            m_nSendFreq = sent;
            m_dGain = gain;
            m_bBypass = bypass;
            m_bFlat = flat;
            m_dBandwidth = bw;
            m_nXoverType = xover;
            m_nSlope = slope;
            m_nIndex = index;
        }
    }
    ar.setByteOrder(order);
    if (ok) {
        Relayout();
        CalcResponse();
    }
    return ok;
}
