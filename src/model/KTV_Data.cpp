/*
 * Implements the device model: loading records from parameter images, writing them back, finding
 * edits that still wait to be sent, dropping those the unit did not take, reading output link
 * groups, and archiving. Methods that touch records or the shared send globals hold g_csSend
 * through ModelLock. Output loops stop at PresentOutputs, which is g_nOutChannels clamped to the
 * output list's size. The constructor's InitLinks points g_pLinkedOut at this object's outputs,
 * and the destructor clears those pointers again.
 */
#include "model/KTV_Data.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "model/LegalRanges.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"

// All zero until ExportCrossovers fills the entries of the present outputs.
XoverRecord g_XoverRecords[kMaxOutputs]{};

namespace {
// Atomic, so the application can install the function and InitLinks can read it without g_csSend.
// exchange returns the function installed before, so the caller can put it back.
std::atomic<ClearLinkEditsFn> s_clearLinkEdits{nullptr};
}

ClearLinkEditsFn SetClearLinkEditsFn(ClearLinkEditsFn fn) { return s_clearLinkEdits.exchange(fn); }

CKTV_Data::CKTV_Data()
{
    // Reads the link groups from g_CurrentImage's output blocks, so the image must hold its start
    // values by now.
    InitLinks();
}

CKTV_Data::~CKTV_Data()
{
    // Other outputs must not reach records that are gone.
    ModelLock lock(g_csSend);
    // Only entries pointing at this object's outputs are nulled. Entries pointing elsewhere stay.
    for (CKTV_OutData*& linked : g_pLinkedOut)
        for (int i = 0; i < m_OutRoute.GetSize(); ++i)
            if (linked == m_OutRoute.GetAt(i))
                linked = nullptr;
}

QString CKTV_Data::GetName() const
{
    ModelLock lock(g_csSend);
    return m_strName;
}

int CKTV_Data::PresentOutputs() const
{
    // For example, g_nOutChannels 10 with 8 output records gives 8, and a negative count gives 0.
    return std::clamp(g_nOutChannels, 0, m_OutRoute.GetSize());
}

void CKTV_Data::SetFromImage(const PresetImage& image, int slot)
{
    ModelLock lock(g_csSend);
    if (slot == 0 || slot == 6)
        m_Effect.SetFromBlock(image.effect);
    // There is only one microphone block, and it always goes to entry 0.
    m_MicRoute.SetFromBlock(image.mic, 0);
    for (int i = 0; i < kMusicInputs; ++i)
        m_MusicRoute.SetFromBlock(image.music[i], i);
    for (int i = 0; i < PresentOutputs(); ++i)
        m_OutRoute.SetFromBlock(image.out[i], i);
}

void CKTV_Data::SetFromFileImage(const PresetImage& image)
{
    ModelLock lock(g_csSend);
    m_Effect.SetFromBlock(image.effect);
    m_MicRoute.SetFromBlock(image.mic, 0);
    for (int i = 0; i < kMusicInputs; ++i)
        if (legal::MusicBlockHeld(image.music[i]))
            m_MusicRoute.SetFromBlock(image.music[i], i);
    for (int i = 0; i < PresentOutputs(); ++i)
        if (legal::OutBlockHeld(image.out[i]))
            m_OutRoute.SetFromBlock(image.out[i], i);
}

void CKTV_Data::WriteAllToImage()
{
    ModelLock lock(g_csSend);
    m_Effect.WriteToImage();
    // Skips the microphone when its list is empty. The music loop uses every entry of its list.
    if (CMIC_InData* mic = GetMicData(0))
        mic->WriteToImage();
    for (int i = 0; i < m_MusicRoute.GetSize(); ++i)
        GetMusicData(i)->WriteToImage();
    for (int i = 0; i < PresentOutputs(); ++i)
        GetOutData(i)->WriteToImage();
}

void CKTV_Data::TakeTargetsAsSent(uint8_t outputs)
{
    ModelLock lock(g_csSend);
    for (int i = 0; i < m_MusicRoute.GetSize(); ++i)
        GetMusicData(i)->TakeTargetsAsSent();
    for (int i = 0; i < PresentOutputs(); ++i)
        if (outputs & (1u << i))
            GetOutData(i)->TakeTargetsAsSent();
}

void CKTV_Data::SetAllDirty(int flag)
{
    ModelLock lock(g_csSend);
    // Every record's dirty marks are cleared to 0 whatever flag is. flag reaches only
    // g_bSendSysLevel.
    m_Effect.SetAllDirty(0);
    m_MicRoute.SetAllDirty(0);
    m_MusicRoute.SetAllDirty(0);
    m_OutRoute.SetAllDirty(0);
    g_bSendSysLevel = flag;
    g_bSendSysInput = 0;
}

namespace {

bool MusicRowsWaiting(CMusic_InData& music)
{
    if (music.GetBasicDirty() || music.GetGateDirty())
        return true;
    // Only the bands are checked; music crossovers do not count here.
    for (int j = 0; j < music.GetBandCount(); ++j)
        if (CFilter* band = music.GetFilter(j); band && band->IsDirty())
            return true;
    return false;
}

bool OutputRowsWaiting(CKTV_OutData& out)
{
    if (out.GetNameDirty() || out.GetBasicDirty() || out.GetCompDirty() || out.GetLimitDirty()
        || out.GetWholeDirty() || out.GetMixDirty())
        return true;
    // The bands, then the high- and low-pass, whose ramps keep them dirty.
    for (int j = 0; j <= out.GetLPFIndex(); ++j)
        if (CFilter* f = out.GetFilter(j); f && f->IsDirty())
            return true;
    return false;
}

} // namespace

bool CKTV_Data::HasEditsToSend() const
{
    ModelLock lock(g_csSend);
    if (g_bSendSysLevel || g_bSendSysInput || g_bSendName || g_bSendPassword)
        return true;
    for (int i = 0; i < kMusicInputs; ++i)
        if (CMusic_InData* music = GetMusicData(i); music && MusicRowsWaiting(*music))
            return true;
    for (int i = 0; i < PresentOutputs(); ++i)
        if (CKTV_OutData* out = GetOutData(i); out && OutputRowsWaiting(*out))
            return true;
    return false;
}

bool CKTV_Data::DropUnsentEdits(const PresetImage& unit)
{
    ModelLock lock(g_csSend);
    // A block that differs from what the program last sent holds a row the
    // unit never took (refused, or never sent).
    const auto differs = [](const auto& a, const auto& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0; };
    bool loaded = false;
    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = GetMusicData(i);
        // A block is skipped only when no row waits and the unit's block matches the image byte
        // for byte.
        if (!music || (!MusicRowsWaiting(*music) && !differs(unit.music[i], g_CurrentImage.music[i])))
            continue;
        g_CurrentImage.music[i] = unit.music[i];
        m_MusicRoute.SetFromBlock(unit.music[i], i);
        music->SetAllDirty(0);
        loaded = true;
    }
    for (int i = 0; i < PresentOutputs(); ++i) {
        CKTV_OutData* out = GetOutData(i);
        if (!out || (!OutputRowsWaiting(*out) && !differs(unit.out[i], g_CurrentImage.out[i])))
            continue;
        g_CurrentImage.out[i] = unit.out[i];
        m_OutRoute.SetFromBlock(unit.out[i], i);
        out->SetAllDirty(0);
        // Outputs also clear their name and whole-block marks, which SetAllDirty on the record
        // does not cover here.
        out->SetNameDirty(0);
        out->SetWholeDirty(0);
        loaded = true;
    }
    // Cleared even when no block was loaded again.
    g_bSendSysLevel = g_bSendSysInput = g_bSendName = g_bSendPassword = 0;
    return loaded;
}

void CKTV_Data::InitLinks()
{
    ModelLock lock(g_csSend);
    const int count = PresentOutputs();
    for (int i = 0; i < count; ++i) {
        g_nLinkGroup[i] = g_CurrentImage.out[i].bytes[kOutLinkGroupByte];
        g_pLinkedOut[i] = GetOutData(i);
    }
    // With fewer than two outputs, g_bLinkOn keeps its previous value. Otherwise it is set only
    // when two neighbouring outputs share a nonzero group: groups 0,2,2 turn it on, but 1,0,1
    // leave it off.
    if (count >= 2) {
        g_bLinkOn = 0;
        for (int i = 1; i < count; ++i)
            if (g_nLinkGroup[i] != 0 && g_nLinkGroup[i] == g_nLinkGroup[i - 1])
                g_bLinkOn = 1;
    }
    if (ClearLinkEditsFn clear = s_clearLinkEdits.load())
        clear(count);
}

void CKTV_Data::ExportCrossovers()
{
    ModelLock lock(g_csSend);
    // Entries of outputs past PresentOutputs keep their previous records.
    for (int i = 0; i < PresentOutputs(); ++i)
        GetOutData(i)->GetXoverRecord(g_XoverRecords[i]);
}

void CKTV_Data::LayoutMusicCurves(const FilterRect& rect)
{
    ModelLock lock(g_csSend);
    for (int i = 0; i < m_MusicRoute.GetSize(); ++i)
        GetMusicData(i)->LayoutCurve(rect);
}

void CKTV_Data::LayoutOutputCurves(const FilterRect& rect)
{
    ModelLock lock(g_csSend);
    for (int i = 0; i < m_OutRoute.GetSize(); ++i)
        GetOutData(i)->LayoutCurve(rect);
}

// Takes the lock twice, once per list, so another thread can run between the two layouts. The
// effect and microphone curves are not laid out.
void CKTV_Data::LayoutCurves(const FilterRect& rect)
{
    LayoutMusicCurves(rect);
    LayoutOutputCurves(rect);
}

bool CKTV_Data::Serialize(QDataStream& ar, bool storing)
{
    ModelLock lock(g_csSend);
    // && stops at the first part that fails, and the later parts are not written.
    if (storing)
        return m_Effect.Serialize(ar, true) && m_MicRoute.Serialize(ar, true) && m_MusicRoute.Serialize(ar, true)
            && m_OutRoute.Serialize(ar, true);
    const auto effect = m_Effect.SaveArchiveState();
    const auto mic = m_MicRoute.SaveArchiveStates();
    const auto music = m_MusicRoute.SaveArchiveStates();
    const auto out = m_OutRoute.SaveArchiveStates();
    // If any part fails, all four are restored, including the parts that had already loaded.
    if (m_Effect.Serialize(ar, false) && m_MicRoute.Serialize(ar, false) && m_MusicRoute.Serialize(ar, false)
        && m_OutRoute.Serialize(ar, false))
        return true;
    m_Effect.RestoreArchiveState(effect);
    m_MicRoute.RestoreArchiveStates(mic);
    m_MusicRoute.RestoreArchiveStates(music);
    m_OutRoute.RestoreArchiveStates(out);
    return false;
}
