/*
 * Picks the one row to send on each turn of the device link. Under g_csSend, GetNextCommand asks
 * BuildNextCommand for a frame in a fixed priority: waiting system items first, then renaming the
 * current settings "Custom", then the dirty row groups of each music input and each present
 * output, and otherwise a status poll. Every channel row raises g_bEditedSinceLoad, which drives
 * the rename on later turns. RampRowsLeft and FinishRampsAtTargets count and finish the filter
 * ramps that band rows step through.
 */
#include "model/SendScheduler.h"

#include <algorithm>
#include <vector>

#include "model/DataDefine.h"
#include "model/FrameBuilders.h"
#include "model/KTV_Data.h"
#include "model/ModelNotifier.h"

int g_bSendSysLevel = 0;
int g_bSendSysInput = 0;
int g_bSendName = 0;
int g_bSendPassword = 0;
int g_bEditedSinceLoad = 0;

namespace {

// Test a flag and clear it in one step (the caller holds g_csSend).
bool Take(int& flag)
{
    if (!flag)
        return false;
    flag = 0;
    return true;
}

void WriteCustomName()
{
    // Writes the custom name into the image's fixed name field of kImageNameSize bytes before the
    // name row is built.
    CStringToFixed(reinterpret_cast<char*>(g_CurrentImage.name), int(kImageNameSize), g_strCustomName);
}

std::unique_ptr<CSendData> CustomNameFrame()
{
    NotifyPresetModified();
    return BuildSysFrame(SYS_ITEM_NAME, 0);
}

} // namespace

std::unique_ptr<CSendData> CKTV_Data::GetNextCommand()
{
    ModelLock lock(g_csSend);
    // m_nTurns counts every call, while m_nFreshTurns counts calls that give no frame or a frame
    // that differs from the previous one.
    ++m_nTurns;
    std::unique_ptr<CSendData> frame = BuildNextCommand();
    if (!frame) {
        ++m_nFreshTurns;
        return frame;
    }
    // The frame's writable bytes are compared with the last frame built, and an identical frame
    // gets SetRepeat(1) instead of counting as fresh. m_lastFrame changes only when a frame
    // exists, so an empty turn keeps the comparison.
    const uint8_t* bytes = frame->GetData();
    std::vector<uint8_t> built(bytes, bytes + frame->WritableLen());
    if (built == m_lastFrame)
        frame->SetRepeat(1);
    else
        ++m_nFreshTurns;
    m_lastFrame = std::move(built);
    return frame;
}

// Returns at most one frame per call, and each dirty branch clears only its own flag. Earlier
// groups are served before later ones until their flags are down, so all of input 0's rows go
// before input 1's. The caller holds g_csSend.
std::unique_ptr<CSendData> CKTV_Data::BuildNextCommand()
{

    if (Take(g_bSendSysLevel))
        return BuildSysFrame(SYS_ITEM_LEVEL, 0);
    if (Take(g_bSendSysInput))
        return BuildSysFrame(SYS_ITEM_INPUT, 0);
    if (Take(g_bSendName)) {
        g_byCurPreset = 0;
        return BuildSysFrame(SYS_ITEM_NAME, 0);
    }
    if (Take(g_bSendPassword))
        return BuildSysFrame(SYS_ITEM_PASSWORD, 0);

    // Once a channel row has gone out, the current settings are no longer the
    // loaded preset: they become "Custom" and the device is told so.
    if (g_bEditedSinceLoad) {
        // Three cases send the name row: the image name differs from g_strCustomName (the image is
        // rewritten first), a preset other than 0 is still current, or g_strSentName lags
        // g_strCustomName (it is updated first). RenamePending tests the same conditions.
        m_strName = FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize));
        if (m_strName != g_strCustomName) {
            WriteCustomName();
            return CustomNameFrame();
        }
        if (g_byCurPreset != 0)
            return CustomNameFrame();
        if (g_strSentName != g_strCustomName) {
            g_strSentName = g_strCustomName;
            WriteCustomName();
            return CustomNameFrame();
        }
    }

    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = GetMusicData(i);
        if (!music)
            continue;
        if (music->GetBasicDirty()) {
            music->SetBasicDirty(0);
            g_bEditedSinceLoad = 1;
            return music->WriteBasic(1);
        }
        if (music->GetGateDirty()) {
            music->SetGateDirty(0);
            g_bEditedSinceLoad = 1;
            return music->WriteNoiseGate(1);
        }
        for (int j = 0; j < music->GetBandCount(); ++j) {
            CFilter* band = music->GetFilter(j);
            if (band && band->IsDirty()) {
                // The band's dirty flag is not cleared here. StepSendFreq(0) is called and the row
                // is built from the band's index, so the band is offered again on later turns
                // while IsDirty holds.
                band->StepSendFreq(0);
                g_bEditedSinceLoad = 1;
                return music->SendBand(j, band->GetIndex());
            }
        }
    }

    // Per present output the order is name, basic, crossover, compressor, limiter, whole block,
    // mix, then the first dirty band.
    for (int i = 0; i < PresentOutputs(); ++i) {
        CKTV_OutData* out = GetOutData(i);
        if (!out)
            continue;
        if (out->GetNameDirty()) {
            out->SetNameDirty(0);
            g_bEditedSinceLoad = 1;
            return out->SendName();
        }
        if (out->GetBasicDirty()) {
            out->SetBasicDirty(0);
            g_bEditedSinceLoad = 1;
            return out->WriteBasic(1);
        }
        // Nothing is cleared in this branch; StepXover alone decides whether a crossover row is
        // due.
        if (out->StepXover()) {
            g_bEditedSinceLoad = 1;
            return out->WriteXover(1);
        }
        if (out->GetCompDirty()) {
            g_bEditedSinceLoad = 1;
            out->SetCompDirty(0);
            return out->WriteComp(1);
        }
        if (out->GetLimitDirty()) {
            g_bEditedSinceLoad = 1;
            out->SetLimitDirty(0);
            return out->WriteLimit(1);
        }
        if (out->GetWholeDirty()) {
            g_bEditedSinceLoad = 1;
            out->SetWholeDirty(0);
            return out->SendWholeIfNamed(g_strLockPassword);
        }
        if (out->GetMixDirty()) {
            g_bEditedSinceLoad = 1;
            out->SetMixDirty(0);
            return out->WriteMix(1);
        }
        for (int j = 0; j < CKTV_OutData::kBands; ++j) {
            CFilter* band = out->GetFilter(j);
            if (band && band->IsDirty()) {
                band->StepSendFreq(0);
                g_bEditedSinceLoad = 1;
                return out->SendBand(j, band->GetIndex());
            }
        }
    }

    // With nothing pending, the status poll is built and the turn is counted as idle.
    ++m_nIdleTurns;
    return BuildParamFrame(kBlockStatusPoll, 0, 0);
}

bool CKTV_Data::RenamePending() const
{
    ModelLock lock(g_csSend);
    return g_bEditedSinceLoad
        && (g_byCurPreset != 0 || g_strSentName != g_strCustomName
            || FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)) != g_strCustomName);
}

namespace {

// A filter whose ramp has not reached its target.
bool Ramps(const CFilter* f) { return f && f->IsDirty() && f->GetSendFreq() != f->GetFreq(); }

} // namespace

// Sums the rows still needed by every ramping band of the music inputs and the present outputs.
// Example: a high-pass with 3 rows left and a low-pass with 5 add 5, not 8.
int CKTV_Data::RampRowsLeft() const
{
    ModelLock lock(g_csSend);
    int rows = 0;
    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = GetMusicData(i);
        for (int j = 0; music && j < music->GetBandCount(); ++j)
            if (CFilter* band = music->GetFilter(j); Ramps(band))
                rows += band->RowsLeftToSend();
    }
    for (int i = 0; i < PresentOutputs(); ++i) {
        CKTV_OutData* out = GetOutData(i);
        if (!out)
            continue;
        for (int j = 0; j < CKTV_OutData::kBands; ++j)
            if (CFilter* band = out->GetFilter(j); Ramps(band))
                rows += band->RowsLeftToSend();
        // One crossover row steps the high-pass and the low-pass together.
        CFilter* hpf = out->GetHPF();
        CFilter* lpf = out->GetLPF();
        if (Ramps(hpf) || Ramps(lpf))
            rows += std::max(hpf ? hpf->RowsLeftToSend() : 0, lpf ? lpf->RowsLeftToSend() : 0);
    }
    return rows;
}

// Ends every ramp at once. Each ramping band gets its target as send frequency, loses its dirty
// flag and yields one band row. Each output with a ramping high-pass or low-pass yields one
// WriteXoverTarget row. Empty frames are dropped.
std::vector<std::unique_ptr<CSendData>> CKTV_Data::FinishRampsAtTargets()
{
    ModelLock lock(g_csSend);
    std::vector<std::unique_ptr<CSendData>> frames;
    auto add = [&](std::unique_ptr<CSendData> frame) {
        if (frame)
            frames.push_back(std::move(frame));
    };
    // A band's row carries its target at once; the filter is then clean.
    auto atTarget = [](CFilter& band) {
        band.SetSendFreq(band.GetFreq());
        band.SetDirty(0);
    };
    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = GetMusicData(i);
        for (int j = 0; music && j < music->GetBandCount(); ++j)
            if (CFilter* band = music->GetFilter(j); Ramps(band)) {
                // atTarget runs before SendBand, so the row is built from the target frequency.
                atTarget(*band);
                add(music->SendBand(j, band->GetIndex()));
            }
    }
    for (int i = 0; i < PresentOutputs(); ++i) {
        CKTV_OutData* out = GetOutData(i);
        if (!out)
            continue;
        for (int j = 0; j < CKTV_OutData::kBands; ++j)
            if (CFilter* band = out->GetFilter(j); Ramps(band)) {
                atTarget(*band);
                add(out->SendBand(j, band->GetIndex()));
            }
        if (Ramps(out->GetHPF()) || Ramps(out->GetLPF()))
            add(out->WriteXoverTarget());
    }
    // Channel rows: the setting is no longer the loaded preset.
    if (!frames.empty())
        g_bEditedSinceLoad = 1;
    return frames;
}
