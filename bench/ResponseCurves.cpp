// Cost of the equaliser curves: what one band edit costs when every drawn
// curve (8 outputs, 6 music inputs) is summed again, a recomputation of
// every filter's response from scratch, one band or crossover edit up to its
// channel's updated curve, and loading every record from a downloaded image.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTVEQ.h"
#include "model/KTV_Data.h"

namespace {

constexpr FilterRect kGraph{0, 0, 903, 290};

struct Channels {
    std::vector<std::unique_ptr<CKTVEQ>> eqs;

    Channels()
    {
        g_bOnline = 0;
        for (int out = 0; out < 8; ++out) {
            auto eq = std::make_unique<CKTVEQ>();
            eq->BuildOutputEQ(30, 32, 8, 20, 20000);
            // Realistic settings: every band boosted or cut, 24 dB/Oct crossovers.
            for (int b = 0; b < 31; ++b) {
                eq->GetAt(b)->SetGainCode(200 + ((b * 7 + out) % 21 - 10) * 5);
                eq->GetAt(b)->SetBwCode(20 + (b * 13) % 200);
            }
            eq->SetXoverFromRecord({uint16_t(40 + out * 10), 0, 3, uint16_t(8000 + out * 500), 2, 3});
            eqs.push_back(std::move(eq));
        }
        for (int in = 0; in < 6; ++in) {
            auto eq = std::make_unique<CKTVEQ>();
            eq->BuildMusicEQ(30, 32, 20000);
            for (int b = 0; b < 31; ++b)
                eq->GetAt(b)->SetGainCode(200 + ((b * 5 + in) % 17 - 8) * 5);
            eqs.push_back(std::move(eq));
        }
        for (auto& eq : eqs) {
            eq->SetRect(kGraph);
            eq->CalcCurve();
        }
    }
};

void BM_OneBandEditAllCurves(benchmark::State& state)
{
    Channels channels;
    CFilter* band = channels.eqs[3]->GetAt(12);
    int code = 200;
    for (auto _ : state) {
        code = code == 260 ? 140 : 260;
        band->SetGainCode(code);
        for (auto& eq : channels.eqs)
            eq->CalcCurve();
        benchmark::DoNotOptimize(channels.eqs[3]->m_ptCurve[0]);
    }
}
BENCHMARK(BM_OneBandEditAllCurves)->Unit(benchmark::kMicrosecond);

void BM_FullRecomputation(benchmark::State& state)
{
    Channels channels;
    for (auto _ : state) {
        for (auto& eq : channels.eqs) {
            for (int i = 0; i < eq->GetSize(); ++i)
                eq->GetAt(i)->CalcResponse();
            eq->CalcCurve();
        }
        benchmark::DoNotOptimize(channels.eqs[0]->m_ptCurve[0]);
    }
}
BENCHMARK(BM_FullRecomputation)->Unit(benchmark::kMicrosecond);

// One filter's 241-point response by kind: the work of one drag step.
void BM_SingleFilterResponse(benchmark::State& state)
{
    CFilter f;
    f.SetGraphRect(kGraph);
    switch (state.range(0)) {
    case 0:
        f.SetGainCode(260);
        state.SetLabel("PEQ");
        break;
    case 1:
        f.SetGainCode(260);
        f.SetEqTypeCode(2);
        state.SetLabel("shelf 12 dB/Oct");
        break;
    default:
        f.SetFilterType(CFilter::HPF);
        f.SetCurveEdit(0);
        f.SetSlope(7, false);
        state.SetLabel("HPF 48 dB/Oct");
        break;
    }
    for (auto _ : state) {
        f.CalcResponse();
        benchmark::DoNotOptimize(f.GetResponse()[0]);
    }
}
BENCHMARK(BM_SingleFilterResponse)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A whole device with every output band boosted or cut and 48 dB/Oct
// crossovers, laid out on the output page's graph.
struct Device {
    std::unique_ptr<CKTV_Data> data;

    explicit Device(bool activeBands = true)
    {
        g_bOnline = 0;
        g_nOutChannels = 8;
        InitData();
        data = std::make_unique<CKTV_Data>();
        if (activeBands) {
            for (int out = 0; out < 8; ++out) {
                CKTV_OutData* o = data->GetOutData(out);
                for (int b = 0; b < CKTV_OutData::kBands; ++b) {
                    FilterEdit band = o->EditFilter(b);
                    band->SetGainCode(200 + ((b * 7 + out) % 21 - 10) * 5);
                    band->SetBwCode(20 + (b * 13) % 200);
                }
                o->SetXoverFromRecord({uint16_t(40 + out * 10), 0, 7, uint16_t(8000 + out * 500), 2, 7});
            }
            for (int in = 0; in < kMusicInputs; ++in)
                for (int b = 0; b < 31; ++b)
                    data->GetMusicData(in)->EditFilter(b)->SetGainCode(200 + ((b * 5 + in) % 17 - 8) * 5);
        }
        data->LayoutCurves(kGraph);
    }
};

// A band drag step or typed value: the band's response and its channel's curve.
void BM_BandEditChannelCurve(benchmark::State& state)
{
    Device device;
    CKTV_OutData* out = device.data->GetOutData(3);
    int code = 200;
    for (auto _ : state) {
        code = code == 260 ? 140 : 260;
        out->EditFilter(4)->SetGainCode(code);
        out->RecalcCurve();
        benchmark::DoNotOptimize(out->GetCurveY()[0]);
    }
}
BENCHMARK(BM_BandEditChannelCurve)->Unit(benchmark::kMicrosecond);

// A crossover drag step at 48 dB/Oct: the filter's response and its channel's curve.
void BM_XoverEditChannelCurve(benchmark::State& state)
{
    Device device;
    CKTV_OutData* out = device.data->GetOutData(3);
    int freq = 100;
    for (auto _ : state) {
        freq = freq == 100 ? 120 : 100;
        out->EditFilter(out->GetHPFIndex())->SetFreq(freq, true);
        out->RecalcCurve();
        benchmark::DoNotOptimize(out->GetCurveY()[0]);
    }
}
BENCHMARK(BM_XoverEditChannelCurve)->Unit(benchmark::kMicrosecond);

// Loading every record from a downloaded image: 0 all bands flat, 1 every band active.
void BM_LoadFromImage(benchmark::State& state)
{
    Device device(state.range(0) != 0);
    device.data->WriteAllToImage();
    const PresetImage image = g_CurrentImage;
    state.SetLabel(state.range(0) ? "active bands" : "flat bands");
    for (auto _ : state) {
        device.data->SetFromImage(image, 0);
        benchmark::DoNotOptimize(device.data->GetOutData(0));
    }
}
BENCHMARK(BM_LoadFromImage)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
