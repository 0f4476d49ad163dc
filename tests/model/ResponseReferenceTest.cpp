// The response computation is tuned for speed (one logarithm per point,
// coefficients normalised once, flat filters skipped in sums, one computation
// per loaded row). These tests hold it to the straightforward formulas: each
// second-order section's 20 log10 |H| evaluated on its own and summed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"

namespace {

// Every filter in these tests gets this rectangle, and the curve test turns dB into steps with its
// Height().
constexpr FilterRect kGraph{0, 0, 903, 290};
// The fast path and the per-section reference may differ only by rounding, so each point must
// agree to within 1e-9 dB.
constexpr double kTolerance = 1e-9; // dB

namespace reference {

constexpr double kTwoPi = 6.2831852;
constexpr double kDesignAngle = 0.00006544985;
constexpr double kHalfLn2 = 0.34657359;

// Raw biquad coefficients as the design formulas give them, before AddSection divides all of them
// by a0.
struct Section {
    double b0, b1, b2, a0, a1, a2;
};

// Swaps a zero leading denominator coefficient for 1e-10, so the division by a0 in AddSection and
// the first-order sections below never divide by zero.
double NonZero(double a0) { return a0 == 0.0 ? 1e-10 : a0; }

// Evaluates one section at every table frequency and adds its dB to r, so calling it once per
// section sums the sections' dB (the dB of their product); r must hold kFreqPoints entries.
void AddSection(std::vector<double>& r, const Section& s)
{
    for (int i = 0; i < kFreqPoints; ++i) {
        const double w = kTwoPi * g_dFreqTable[i] / 96000;
        const double c = std::cos(w), sn = std::sin(w);
        const double a0 = NonZero(s.a0);
        const double b0 = s.b0 / a0, b1 = s.b1 / a0, b2 = s.b2 / a0, a1 = s.a1 / a0, a2 = s.a2 / a0;
        // Numerator and denominator are both multiplied by e^{jw}, so b0 + b1 e^{-jw} + b2
        // e^{-2jw} becomes b0 e^{jw} + b1 + b2 e^{-jw}, with real part (b0 + b2)c + b1 and
        // imaginary part (b0 - b2)sn; the magnitude ratio is unchanged.
        const double nr = b0 * c + b1 + b2 * c, ni = b0 * sn - b2 * sn;
        const double dr = c + a1 + a2 * c, di = sn - a2 * sn;
        // The square root of the squared-magnitude ratio is |H|, so a section whose numerator
        // equals its denominator adds exactly 0 dB.
        r[size_t(i)] += 20 * std::log10(std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di)));
    }
}

// Indexed [row][crossover type][section]; a zero entry skips that section, and on even slope codes
// entry 0 feeds the first-order section.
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
// Indexed by the slope code itself (0 to 7), not by row, and divides the HPF corner only for the
// Bessel type.
constexpr double kBesselHpfDivisor[8] = {1.2683112435, 1.2683112435, 1.2854981442, 1.5006420029,
                                         1.3854981442, 1.5554981442, 1.5554981442, 1.679120141};
// kBesselP and kBesselQ give p and q for up to four low-pass sections per row; a zero p skips the
// section whatever q holds.
constexpr double kBesselP[7][4] = {{1.0, 0, 0, 0},
                                   {0.5693712514, 0.430628846, 0, 0},
                                   {0.369, 0.6278294896, 0, 0},
                                   {0.6656, 1.1402, 0.6216, 0},
                                   {1.2217, 0.9686, 0.5131, 0},
                                   {0.5937, 1.0944, 0.8304, 0.4332},
                                   {0.117235677, 0.226516664, 0.3067559, 0.3494916166}};
constexpr double kBesselQ[7][4] = {{0.3333333333, 0, 0, 0},
                                   {0.154812441, 0, 0, 0},
                                   {0.087858766, 0.109408, 0, 0},
                                   {0, 0.4128, 0.3245, 0},
                                   {0.3887, 0.3505, 0.2756, 0},
                                   {0, 0.3395, 0.3011, 0.2381},
                                   {0.02064747, 0.0259273886, 0.0294683265, 0.031272257}};
// Indexed by row; the Bessel low-pass corner is freq divided by this entry.
constexpr double kBesselLpfDivisor[7] = {1.3616541287, 1.75567236868, 2.1139176749, 1.0, 1.0, 1.0, 3.17961723751};

// Builds the expected dB response of one filter from its getters alone, one AddSection per active
// section; a type not handled by the switch leaves all points at 0 dB.
std::vector<double> Response(const CFilter& f)
{
    std::vector<double> r(kFreqPoints, 0.0);
    const double freq = f.GetFreq();
    const double gain = f.GetGain();
    const int slope = f.GetSlope();
    // Slope codes 0 and 1 share row 0 and code s >= 2 uses row s - 1, e.g. slope 7 gives row 6,
    // the last of the seven rows.
    const int row = slope <= 1 ? 0 : slope - 1;
    // True for slope codes 0, 2, 4 and 6; on these the j == 0 crossover section is first order.
    const bool odd = slope % 2 == 0;
    switch (f.GetType()) {
    case CFilter::PEQ: {
        // The peaking centre is snapped to a table frequency through FreqToIndex, while the
        // shelves and crossovers use freq as given.
        const double f0 = g_dFreqTable[FreqToIndex(freq)];
        // a = 10^(gain/40), so gain 0 gives a = 1 and the numerator equals the denominator: 0 dB
        // everywhere.
        const double a = std::pow(10.0, gain / 40), w0 = f0 * kDesignAngle;
        const double alpha = std::sin(w0) * std::sinh(kHalfLn2 * f.GetBandwidth() * w0 / std::sin(w0));
        const double c0 = std::cos(w0);
        AddSection(r, {1 + alpha * a, -2 * c0, 1 - alpha * a, 1 + alpha / a, -2 * c0, 1 - alpha / a});
        break;
    }
    case CFilter::LowShelf:
    case CFilter::HighShelf: {
        const bool low = f.GetType() == CFilter::LowShelf;
        // Slope code 0 uses shelf slope 0.5 and any other code 1.3; k scales the design angle per
        // side and slope.
        const double s = slope == 0 ? 0.5 : 1.3;
        const double k = low ? (slope == 0 ? 2.0 : 1.2727272727) : (slope == 0 ? 0.4545454546 : 0.76923076923);
        const double w0 = freq * kDesignAngle * k, a = std::pow(10.0, gain / 40);
        // With a = 1 the root reduces to sqrt(2/s), e.g. sqrt(4) = 2 for s = 0.5.
        const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / s - 1) + 2);
        const double beta = 2 * std::sqrt(a) * alpha, c0 = std::cos(w0);
        // The two coefficient sets differ only in the signs of their c0 terms.
        if (low)
            AddSection(r, {a * ((a + 1) - (a - 1) * c0 + beta), 2 * a * ((a - 1) - (a + 1) * c0),
                           a * ((a + 1) - (a - 1) * c0 - beta), (a + 1) + (a - 1) * c0 + beta,
                           -2 * ((a - 1) + (a + 1) * c0), (a + 1) + (a - 1) * c0 - beta});
        else
            AddSection(r, {a * ((a + 1) + (a - 1) * c0 + beta), -2 * a * ((a - 1) + (a + 1) * c0),
                           a * ((a + 1) + (a - 1) * c0 - beta), (a + 1) - (a - 1) * c0 + beta,
                           2 * ((a - 1) - (a + 1) * c0), (a + 1) - (a - 1) * c0 - beta});
        break;
    }
    case CFilter::HPF: {
        const double* d = kXoverD[row][f.GetXoverType()];
        // Only the Bessel type shifts the corner; LinkRil and ButterW use freq directly.
        const double fc = f.GetXoverType() == CFilter::Bessel ? freq / kBesselHpfDivisor[slope] : freq;
        const double w0 = fc * kDesignAngle, c0 = std::cos(w0), s0 = std::sin(w0), t = std::tan(w0 / 2);
        // Up to four sections are tried; a zero d[j] adds nothing, except at j == 0 on even
        // slopes, where the first-order section is always added.
        for (int j = 0; j < 4; ++j) {
            if (j == 0 && odd)
                AddSection(r, {1, -1, 0, NonZero(d[0] * t + 1), d[0] * t - 1, 0});
            else if (d[j] != 0.0)
                AddSection(r, {(1 + c0) / 2, -(1 + c0), (1 + c0) / 2, NonZero(1 + s0 * d[j]), -2 * c0, 1 - s0 * d[j]});
        }
        break;
    }
    case CFilter::LPF: {
        if (f.GetXoverType() == CFilter::Bessel) {
            // Bessel low-pass uses its own P/Q rows with k = tan(w0/2) and has no first-order
            // branch.
            const double w0 = freq / kBesselLpfDivisor[row] * kDesignAngle, k = std::tan(w0 / 2), k2 = k * k;
            for (int j = 0; j < 4; ++j) {
                const double p = kBesselP[row][j], q = kBesselQ[row][j];
                if (p != 0.0)
                    AddSection(r, {k2, 2 * k2, k2, p * k + k2 + q, 2 * k2 - 2 * q, k2 - p * k + q});
            }
            // This break leaves the switch, so Bessel never reaches the kXoverD path below.
            break;
        }
        const double* d = kXoverD[row][f.GetXoverType()];
        const double w0 = freq * kDesignAngle, c0 = std::cos(w0), s0 = std::sin(w0), t = std::tan(w0 / 2);
        for (int j = 0; j < 4; ++j) {
            if (j == 0 && odd)
                AddSection(r, {t, t, 0, NonZero(t + d[0]), t - d[0], 0});
            else if (d[j] != 0.0)
                AddSection(r, {(1 - c0) / 2, 1 - c0, (1 - c0) / 2, NonZero(1 + s0 * d[j]), -2 * c0, 1 - s0 * d[j]});
        }
        break;
    }
    }
    return r;
}

} // namespace reference

// ASSERT_NEAR stops at the first point that differs, and the message names the case and the point
// index.
void ExpectMatchesReference(const CFilter& f, const std::string& what)
{
    const std::vector<double> want = reference::Response(f);
    for (int i = 0; i < kFreqPoints; ++i)
        ASSERT_NEAR(f.GetResponse()[i], want[size_t(i)], kTolerance) << what << " at point " << i;
}

class ResponseReferenceTest : public ::testing::Test {
protected:
    // g_bOnline is cleared before every test, so each filter below is built and edited with it at
    // 0.
    void SetUp() override { g_bOnline = 0; }
};

TEST_F(ResponseReferenceTest, BandsMatchTheSectionFormulas)
{
    // Peaking bands and both shelves over the frequency, gain and bandwidth ranges.
    for (int type : {0, 1, 3}) {            // EQ type code: PEQ, low shelf, high shelf (6 dB/Oct)
        for (int slope : {0, 1}) {
            for (int freq : {20, 101, 1000, 1010, 7333, 20000}) {
                for (int gain : {0, 55, 140, 260, 320, 400}) {
                    for (int bw : {0, 115, 295}) {
                        CFilter f;
                        f.SetGraphRect(kGraph);
                        // Type 0 stays code 0 whatever the slope; types 1 and 3 add the slope,
                        // giving codes 1, 2, 3 and 4.
                        f.SetEqTypeCode(type == 0 ? 0 : type + slope);
                        f.SetFreq(freq, false);
                        f.SetBwCode(bw);
                        f.SetGainCode(gain);
                        ExpectMatchesReference(f, "type " + std::to_string(type) + " slope " + std::to_string(slope)
                                                      + " " + std::to_string(freq) + " Hz gain " + std::to_string(gain)
                                                      + " bw " + std::to_string(bw));
                    }
                }
            }
        }
    }
}

TEST_F(ResponseReferenceTest, CrossoversMatchTheSectionFormulas)
{
    for (int type : {CFilter::HPF, CFilter::LPF}) {
        for (int xover : {CFilter::LinkRil, CFilter::Bessel, CFilter::ButterW}) {
            // All eight slopes are covered, so every kXoverD row and every kBesselHpfDivisor entry
            // is reached.
            for (int slope = 0; slope < 8; ++slope) {
                for (int freq : {21, 63, 1000, 8000, 19999}) {
                    CFilter f;
                    f.SetFilterType(type);
                    // SetCurveEdit(0) comes before the rectangle, type and slope setters, and the
                    // manual HPF below uses the same order.
                    f.SetCurveEdit(0);
                    f.SetGraphRect(kGraph);
                    f.SetXoverType(xover, false);
                    f.SetSlope(slope, false);
                    f.SetFreq(freq, false);
                    ExpectMatchesReference(f, "type " + std::to_string(type) + " xover " + std::to_string(xover)
                                                  + " slope " + std::to_string(slope) + " " + std::to_string(freq)
                                                  + " Hz");
                }
            }
        }
    }
}

TEST_F(ResponseReferenceTest, LoadedRowEqualsTheSetterSequence)
{
    // A row applied with one computation ends exactly like the five setters
    // run one after another.
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    eq.SetRect(kGraph);
    // Fields are used as frequency, gain, bandwidth, slope and type; gain codes become wGain - 400
    // (660 gives 260, 350 gives -50), and one row has frequency 0.
    const EqBand rows[] = {{1234, 660, 80, 0, 0}, {150, 350, 30, 1, 1}, {5000, 600, 200, 0, 2}, {0, 800, 295, 1, 0}};
    for (const EqBand& row : rows) {
        // The record goes into band 4, and the manual filter replays the same values through
        // separate setters in the order below.
        eq.SetBandFromRecord(row, 4);
        CFilter manual;
        manual.SetGraphRect(kGraph);
        manual.SetGainCode(int(row.wGain) - 400);
        manual.SetBwCode(row.wBandwidth);
        manual.SetSlope(row.bySlope, true);
        manual.SetFilterType(row.byType);
        manual.SetFreq(row.wFreq, false);
        manual.StepSendFreq(0);
        const CFilter* loaded = eq.GetAt(4);
        // memcmp demands bit-identical doubles, not a tolerance, and the same holds for the
        // polygon; the loaded band must also end clean.
        EXPECT_EQ(0, std::memcmp(loaded->GetResponse(), manual.GetResponse(), sizeof(double) * kFreqPoints));
        EXPECT_EQ(0, std::memcmp(loaded->m_ptPolygon, manual.m_ptPolygon, sizeof manual.m_ptPolygon));
        EXPECT_EQ(loaded->m_rcMarker, manual.m_rcMarker);
        EXPECT_EQ(loaded->IsDirty(), 0);
    }

    // The HPF part of the record (80, 1, 7) is rebuilt by hand as frequency 80, crossover type 1
    // and slope 7.
    eq.SetXoverFromRecord({80, 1, 7, 9000, 2, 5});
    CFilter hpf;
    hpf.SetFilterType(CFilter::HPF);
    hpf.SetCurveEdit(0);
    hpf.SetGraphRect(kGraph);
    hpf.SetFreq(80, false);
    hpf.SetXoverType(1, false);
    hpf.SetSlope(7, false);
    EXPECT_EQ(0, std::memcmp(eq.GetHPF()->GetResponse(), hpf.GetResponse(), sizeof(double) * kFreqPoints));
}

TEST_F(ResponseReferenceTest, CurveIsThePlainSumOfTheResponses)
{
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    eq.SetRect(kGraph);
    // Every third band from 0 to 30 gets 200 + (b % 7 - 3) * 20, e.g. band 0 gets 140, band 3 gets
    // 200 and band 9 gets 180.
    for (int b = 0; b < 31; b += 3)
        eq.GetAt(b)->SetGainCode(200 + (b % 7 - 3) * 20);
    eq.SetXoverFromRecord({60, 0, 7, 12000, 2, 3});
    eq.CalcCurve();
    for (int i = 0; i < kFreqPoints; ++i) {
        double sum = 0.0;
        // The sum runs over every filter GetSize() reports, adding their dB responses point by
        // point.
        for (int f = 0; f < eq.GetSize(); ++f)
            sum += eq.GetAt(f)->GetResponse()[i];
        // Exact equality: the curve must be the plain sum passed through GainToStepF and
        // GainToStep and offset by kGraphTop, with no other rounding.
        EXPECT_EQ(eq.GetCurveF()[i].y, GainToStepF(sum, kGraph.Height()) + CFilter::kGraphTop) << i;
        EXPECT_EQ(eq.GetCurve()[i].y, GainToStep(sum, kGraph.Height()) + CFilter::kGraphTop) << i;
    }
}

} // namespace
