/*
 * Holds one output channel's settings together with its equaliser: name, on state, polarity, gain,
 * delay, role and crossover, compressor, limiter, mix and input levels. It moves them between the
 * model, the shared image g_CurrentImage, outgoing frames and the archive. Setters take g_csSend
 * and store the value; some groups also copy it to outputs in the same link group, and each sets
 * that group's dirty flag from g_bOnline. The Write* and Send* methods fill this channel's rows in
 * the image before building a frame, while SetFromBlock and ReadBasic read rows back into the
 * fields. Serialize, SaveArchiveState and RestoreArchiveState share ApplyArchiveFields, so a load
 * that fails leaves the scalar fields untouched.
 */
#include "model/KTV_OutData.h"

#include <algorithm>
#include <cstring>

#include "model/FrameBuilders.h"
#include "model/InitData.h"
#include "model/SpeakerRoles.h"
#include "platform/ByteOrder.h"

using platform::ReadLE16;
using platform::WriteLE16;

namespace {

// Number of outputs scanned for links. A negative g_nOutChannels scans none and an oversized one
// stops at kMaxOutputs, which keeps g_pLinkedOut and g_nLinkGroup reads in range.
int PresentOutputs() { return std::clamp(g_nOutChannels, 0, kMaxOutputs); }

// With bessel true, the listed roles answer true and every other role false; passing false inverts
// each answer. SetDefaultXover asks with true, so role 4 gets Bessel and role 6 gets LinkRil.
bool IsXoverRole(int role, bool bessel)
{
    // Driver roles get Bessel crossovers; full-range roles, subwoofers and
    // role 0 get Linkwitz-Riley.
    switch (role) {
    case 1: case 2: case 3: case 4: case 5:
    case 7: case 8: case 9: case 10: case 11:
    case 13: case 14: case 16: case 17: case 19: case 20:
        return bessel;
    default:
        return !bessel;
    }
}

// Gives drag kind 11 for roles IsTweeterRole accepts and 12 for all others; applied by
// SetRoleNoXover, SetRoleAndXover and SetDefaultXover.
int HpfDragKindForRole(int role) { return IsTweeterRole(role) ? 11 : 12; }

} // namespace

CKTV_OutData::CKTV_OutData() = default;

// ---- equaliser access ------------------------------------------------------

CFilter* CKTV_OutData::GetFilter(int i)
{
    ModelLock lock(g_csSend);
    // Indices outside the EQ's current size give nullptr instead of reaching m_EQ.GetAt.
    if (i < 0 || i >= m_EQ.GetSize())
        return nullptr;
    return m_EQ.GetAt(i);
}

CFilter* CKTV_OutData::GetHPF()
{
    ModelLock lock(g_csSend);
    // Crossover filters count as present only when the EQ holds at least two entries. GetHPF and
    // GetLPF use the same test, so they are null together and callers may check either.
    return m_EQ.GetSize() >= 2 ? m_EQ.GetHPF() : nullptr;
}

CFilter* CKTV_OutData::GetLPF()
{
    ModelLock lock(g_csSend);
    return m_EQ.GetSize() >= 2 ? m_EQ.GetLPF() : nullptr;
}

int CKTV_OutData::GetHPFIndexByte()
{
    CFilter* hpf = GetHPF();
    // Returns 0 when the EQ has no crossover.
    return hpf ? hpf->GetIndexByte() : 0;
}

void CKTV_OutData::BuildEQ(int lastBand, int xoverIndex, int hpfDragKind, int hpfFreq, int lpfFreq)
{
    ModelLock lock(g_csSend);
    m_EQ.BuildOutputEQ(lastBand, xoverIndex, hpfDragKind, hpfFreq, lpfFreq);
}

void CKTV_OutData::PushEqMode()
{
    // Pushes m_nEqMode into band filters 0 to kBands-1. GetFilter skips indices the EQ lacks, so a
    // shorter EQ receives the mode only on the bands it has.
    for (int i = 0; i < kBands; ++i)
        if (CFilter* f = GetFilter(i))
            f->SetGeqMode(m_nEqMode);
}

// ---- link copies -----------------------------------------------------------

template <typename Fn>
void CKTV_OutData::ForEachLinked(Fn fn)
{
    // An index outside the link table, or group 0, means this output is unlinked and nothing is
    // copied.
    if (m_nIndex < 0 || m_nIndex >= kMaxOutputs)
        return;
    const int group = g_nLinkGroup[m_nIndex];
    if (group == 0)
        return;
    // Every other output in the same nonzero group receives the change. Empty slots and this
    // object, matched by index or by pointer, are skipped. The Propagate lambdas write fields
    // directly and never call Propagate again, so copies do not bounce back.
    for (int i = 0; i < PresentOutputs(); ++i) {
        CKTV_OutData* other = g_pLinkedOut[i];
        if (i == m_nIndex || g_nLinkGroup[i] != group || !other || other == this)
            continue;
        fn(*other);
    }
}

void CKTV_OutData::PropagateBasic()
{
    // Copies gain, mute (re-derived from the low 16 bits of gain) and EQ mode. Delay, polarity and
    // on state stay per output. The EQ mode is pushed into the other output's filters only when it
    // actually differs.
    ForEachLinked([this](CKTV_OutData& other) {
        other.m_nGain = m_nGain;
        other.m_bMute = (m_nGain & 0xFFFF) == 0;
        if (other.m_nEqMode != m_nEqMode) {
            other.m_nEqMode = m_nEqMode;
            other.PushEqMode();
        }
        other.m_bBasicDirty = g_bOnline;
    });
}

void CKTV_OutData::PropagateComp()
{
    // The compressor link also carries the source bits, so all four 16-bit fields of the
    // compressor row stay identical across the group.
    ForEachLinked([this](CKTV_OutData& other) {
        other.m_nCompThreshold = m_nCompThreshold;
        other.m_nCompAttack = m_nCompAttack;
        other.m_nCompRelease = m_nCompRelease;
        other.m_nSourceBits = m_nSourceBits;
        other.m_bCompDirty = g_bOnline;
    });
}

void CKTV_OutData::PropagateLimit()
{
    // Limiter threshold, attack and release go to linked outputs; the other outputs' limit rows
    // are flagged only while online.
    ForEachLinked([this](CKTV_OutData& other) {
        other.m_nLimitThreshold = m_nLimitThreshold;
        other.m_nLimitAttack = m_nLimitAttack;
        other.m_nLimitRelease = m_nLimitRelease;
        other.m_bLimitDirty = g_bOnline;
    });
}

void CKTV_OutData::PropagateLegacy()
{
    // Links the left and right input levels with their off flags, and level 6 with its flag.
    // Levels 3 and 4 and balance stay per output.
    ForEachLinked([this](CKTV_OutData& other) {
        other.m_nInL = m_nInL;
        other.m_bInLOff = m_bInLOff;
        other.m_nInR = m_nInR;
        other.m_bInROff = m_bInROff;
        other.m_nLevel6 = m_nLevel6;
        other.m_bLevel6Off = m_bLevel6Off;
        other.m_bLevelDirty = g_bOnline;
    });
}

// ---- setters ---------------------------------------------------------------

void CKTV_OutData::SetName(const QString& name)
{
    ModelLock lock(g_csSend);
    m_strName = name;
    // Dirty flags take g_bOnline rather than 1, so edits made while offline are stored but not
    // queued for sending.
    m_bNameDirty = g_bOnline;
}

void CKTV_OutData::SetGain(int code)
{
    ModelLock lock(g_csSend);
    m_nGain = code;
    // Only the low 16 bits decide mute, so code 0x10000 mutes just as 0 does. The code itself is
    // kept in m_nGain.
    m_bMute = (code & 0xFFFF) == 0;
    PropagateBasic();
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetMute(int flag)
{
    ModelLock lock(g_csSend);
    // Unlike SetGain, this mute is not copied to linked outputs. A later SetGain recomputes mute
    // from the gain code.
    m_bMute = flag;
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetDelay(int code)
{
    ModelLock lock(g_csSend);
    m_nDelay = code;
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetOn(int on)
{
    ModelLock lock(g_csSend);
    m_nOn = uint8_t(on);
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetPolarity(int polarity)
{
    ModelLock lock(g_csSend);
    m_nPolarity = uint8_t(polarity);
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetEqMode(int mode)
{
    ModelLock lock(g_csSend);
    m_nEqMode = uint8_t(mode);
    // The new mode reaches this output's band filters first, then the linked outputs, which push
    // it into their own filters only if theirs differed.
    PushEqMode();
    PropagateBasic();
    m_bBasicDirty = g_bOnline;
}

void CKTV_OutData::SetRole(int role)
{
    ModelLock lock(g_csSend);
    m_nRole = uint8_t(role);
    // SetDefaultXover takes g_csSend again while it is held here, and it resets both crossover
    // ends to the defaults for the new role.
    SetDefaultXover(role);
}

void CKTV_OutData::SetRoleNoXover(int role)
{
    ModelLock lock(g_csSend);
    m_nRole = uint8_t(role);
    // Keeps the current crossover frequencies, types and slopes; only the HPF drag kind follows
    // the new role.
    if (CFilter* hpf = GetHPF())
        hpf->SetDragKind(HpfDragKindForRole(role));
}

void CKTV_OutData::SetRoleAndXover(int role, const XoverRecord& xover)
{
    ModelLock lock(g_csSend);
    m_nRole = uint8_t(role);
    CFilter* hpf = GetHPF();
    // The role is already stored when the EQ has no crossover; only the crossover part is skipped.
    if (!hpf || !GetLPF())
        return;
    // Taken as loaded: the whole block that carries it goes out as it stands,
    // so nothing is left to ramp or send afterwards.
    XoverRecord given = xover;
    // The tweeter guard works on a local copy, so the caller's record is never altered.
    if (IsTweeterRole(role))
        GuardTweeterXover(given);
    m_EQ.SetXoverFromRecord(given);
    hpf->SetDragKind(HpfDragKindForRole(role));
}

void CKTV_OutData::SetRoleAndSend(int role)
{
    ModelLock lock(g_csSend);
    m_nRole = uint8_t(role);
    // Marks the basic row dirty even while offline, unlike the setters that use g_bOnline, and
    // copies nothing to linked outputs.
    m_bBasicDirty = 1;
}

void CKTV_OutData::SetDefaultXover(int role)
{
    ModelLock lock(g_csSend);
    CFilter* hpf = GetHPF();
    CFilter* lpf = GetLPF();
    if (!hpf || !lpf)
        return;
    // The role class picks one filter type for both ends. The HPF is then set to 20 Hz and the LPF
    // to 20000 Hz, each with slope 1.
    const int type = IsXoverRole(role, true) ? CFilter::Bessel : CFilter::LinkRil;
    hpf->SetFreq(20, true);
    hpf->SetXoverType(type, true);
    hpf->SetSlope(1, true);
    lpf->SetFreq(20000, true);
    lpf->SetXoverType(type, true);
    lpf->SetSlope(1, true);
    hpf->SetDragKind(HpfDragKindForRole(role));
}

void CKTV_OutData::SetCompThreshold(int code)
{
    ModelLock lock(g_csSend);
    // The threshold setter and all three limiter setters return early on an unchanged value,
    // skipping propagation and the dirty flag. Compressor attack, release and source bits always
    // propagate and flag.
    if (code == m_nCompThreshold)
        return;
    m_nCompThreshold = code;
    PropagateComp();
    m_bCompDirty = g_bOnline;
}

void CKTV_OutData::SetCompAttack(int code)
{
    ModelLock lock(g_csSend);
    m_nCompAttack = code;
    PropagateComp();
    m_bCompDirty = g_bOnline;
}

void CKTV_OutData::SetCompRelease(int code)
{
    ModelLock lock(g_csSend);
    m_nCompRelease = code;
    PropagateComp();
    m_bCompDirty = g_bOnline;
}

void CKTV_OutData::SetCompRatio(int /*code*/)
{
    // The compressor row has no ratio field: the row is only sent again.
    ModelLock lock(g_csSend);
    // Linked outputs are refreshed with the current compressor fields, and the row is flagged for
    // resending.
    PropagateComp();
    m_bCompDirty = g_bOnline;
}

void CKTV_OutData::SetSourceBits(int bits)
{
    ModelLock lock(g_csSend);
    // Only the low 16 bits are kept, so 0x12345 becomes 0x2345; the compressor row stores this
    // value as one 16-bit field.
    m_nSourceBits = bits & 0xFFFF;
    PropagateComp();
    m_bCompDirty = g_bOnline;
}

void CKTV_OutData::SetLimitThreshold(int code)
{
    ModelLock lock(g_csSend);
    if (code == m_nLimitThreshold)
        return;
    m_nLimitThreshold = code;
    PropagateLimit();
    m_bLimitDirty = g_bOnline;
}

void CKTV_OutData::SetLimitAttack(int code)
{
    ModelLock lock(g_csSend);
    if (code == m_nLimitAttack)
        return;
    m_nLimitAttack = code;
    PropagateLimit();
    m_bLimitDirty = g_bOnline;
}

void CKTV_OutData::SetLimitRelease(int code)
{
    ModelLock lock(g_csSend);
    if (code == m_nLimitRelease)
        return;
    m_nLimitRelease = code;
    PropagateLimit();
    m_bLimitDirty = g_bOnline;
}

void CKTV_OutData::SetMixLevel(int n, int level)
{
    ModelLock lock(g_csSend);
    // Valid mix slots are 0 to 5. The level is cut to a byte before the comparison, so 256 counts
    // as equal to a stored 0 and no dirty flag is raised.
    if (n < 0 || n >= 6 || m_byMix[n] == uint8_t(level))
        return;
    m_byMix[n] = uint8_t(level);
    m_bMixDirty = g_bOnline;
}

void CKTV_OutData::SetEqBypass(int on)
{
    ModelLock lock(g_csSend);
    m_EQ.BypassFilters(on, GetBandCount());
}

void CKTV_OutData::SetIndex(int index)
{
    ModelLock lock(g_csSend);
    m_nIndex = uint8_t(index);
    // Even positions 0, 2 and 4 switch the left input on at level 1, and odd positions 1, 3 and 5
    // do the same for the right input. Any other index changes neither, and this setter never
    // raises a dirty flag.
    if (index == 0 || index == 2 || index == 4) {
        m_bInLOff = 0;
        m_nInL = 1;
    } else if (index == 1 || index == 3 || index == 5) {
        m_bInROff = 0;
        m_nInR = 1;
    }
}

void CKTV_OutData::SetColor(ColorRef color)
{
    ModelLock lock(g_csSend);
    m_color = color;
}

void CKTV_OutData::SetCurveColor(ArgbColor color)
{
    ModelLock lock(g_csSend);
    m_curveColor = color;
}

void CKTV_OutData::SetInLOff(int flag)
{
    ModelLock lock(g_csSend);
    m_bInLOff = flag;
    // The level becomes the inverse of the flag: switching off gives level 0, and switching on
    // restarts at level 1, dropping any earlier level. Nothing is copied to linked outputs.
    m_nInL = !flag;
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetInROff(int flag)
{
    ModelLock lock(g_csSend);
    m_bInROff = flag;
    m_nInR = !flag;
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetInLevelL(int level)
{
    ModelLock lock(g_csSend);
    m_nInL = uint8_t(level);
    // Setting a level leaves the off flag as it is. GetInLText still shows 0% while m_bInLOff is
    // set.
    PropagateLegacy();
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetInLevelR(int level)
{
    ModelLock lock(g_csSend);
    m_nInR = uint8_t(level);
    PropagateLegacy();
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetLevel3(int level)
{
    ModelLock lock(g_csSend);
    m_nLevel3 = uint8_t(level);
    // Levels 3 and 4 derive their off flag from the level and are not linked. Level 6 keeps its
    // flag as it is and propagates.
    m_bLevel3Off = m_nLevel3 == 0;
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetLevel4(int level)
{
    ModelLock lock(g_csSend);
    m_nLevel4 = uint8_t(level);
    m_bLevel4Off = m_nLevel4 == 0;
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetLevel6(int level)
{
    ModelLock lock(g_csSend);
    m_nLevel6 = uint8_t(level);
    PropagateLegacy();
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetBalance(int balance)
{
    ModelLock lock(g_csSend);
    m_nBalance = uint8_t(balance);
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetSwitchBits(int bits)
{
    ModelLock lock(g_csSend);
    m_nSwitchBits = uint8_t(bits);
    m_bLevelDirty = g_bOnline;
}

void CKTV_OutData::SetNameDirty(int flag) { ModelLock lock(g_csSend); m_bNameDirty = flag; }
void CKTV_OutData::SetBasicDirty(int flag) { ModelLock lock(g_csSend); m_bBasicDirty = flag; }
void CKTV_OutData::SetLimitDirty(int flag) { ModelLock lock(g_csSend); m_bLimitDirty = flag; }
void CKTV_OutData::SetCompDirty(int flag) { ModelLock lock(g_csSend); m_bCompDirty = flag; }
void CKTV_OutData::SetMixDirty(int flag) { ModelLock lock(g_csSend); m_bMixDirty = flag; }
void CKTV_OutData::SetWholeDirty(int flag) { ModelLock lock(g_csSend); m_bWholeDirty = flag; }
void CKTV_OutData::SetLevelDirty(int flag) { ModelLock lock(g_csSend); m_bLevelDirty = flag; }

void CKTV_OutData::SetAllDirty(int flag)
{
    ModelLock lock(g_csSend);
    // Covers the level, basic, limit, compressor and mix rows plus the EQ's send steps. The name
    // and whole-channel flags are left as they are.
    m_bLevelDirty = m_bBasicDirty = m_bLimitDirty = m_bCompDirty = m_bMixDirty = flag;
    m_EQ.StepAllSendFreq(flag);
}

void CKTV_OutData::SetLimiter(int threshold, int attack, int release)
{
    // Loader path: stores the three values without propagating or marking anything dirty.
    ModelLock lock(g_csSend);
    m_nLimitThreshold = threshold;
    m_nLimitAttack = attack;
    m_nLimitRelease = release;
}

void CKTV_OutData::SetCompRow(const uint8_t row[kRowSize])
{
    ModelLock lock(g_csSend);
    // Reads little-endian 16-bit fields at offsets 0, 2, 4 and 6: threshold, attack, release and
    // source bits. WriteCompRow writes the same layout.
    m_nCompThreshold = ReadLE16(row);
    m_nCompAttack = ReadLE16(row + 2);
    m_nCompRelease = ReadLE16(row + 4);
    m_nSourceBits = ReadLE16(row + 6);
}

// ---- getters ---------------------------------------------------------------

int CKTV_OutData::GetIndex() const { ModelLock lock(g_csSend); return m_nIndex; }
QString CKTV_OutData::GetName() const { ModelLock lock(g_csSend); return m_strName; }
// A muted output reports 0 while the gain code is kept, so SetMute(0) brings the stored gain back.
int CKTV_OutData::GetGain() const { ModelLock lock(g_csSend); return m_bMute ? 0 : m_nGain; }
int CKTV_OutData::GetMute() const { ModelLock lock(g_csSend); return m_bMute; }
int CKTV_OutData::GetDelay() const { ModelLock lock(g_csSend); return m_nDelay; }
int CKTV_OutData::GetOn() const { ModelLock lock(g_csSend); return m_nOn; }
int CKTV_OutData::GetPolarity() const { ModelLock lock(g_csSend); return m_nPolarity; }
int CKTV_OutData::GetRole() const { ModelLock lock(g_csSend); return m_nRole; }
int CKTV_OutData::GetEqMode() const { ModelLock lock(g_csSend); return m_nEqMode; }
int CKTV_OutData::GetCompThreshold() const { ModelLock lock(g_csSend); return m_nCompThreshold; }
int CKTV_OutData::GetCompAttack() const { ModelLock lock(g_csSend); return m_nCompAttack; }
int CKTV_OutData::GetCompRelease() const { ModelLock lock(g_csSend); return m_nCompRelease; }
int CKTV_OutData::GetSourceBits() const { ModelLock lock(g_csSend); return m_nSourceBits; }
int CKTV_OutData::GetLimitThreshold() const { ModelLock lock(g_csSend); return m_nLimitThreshold; }
int CKTV_OutData::GetLimitAttack() const { ModelLock lock(g_csSend); return m_nLimitAttack; }
int CKTV_OutData::GetLimitRelease() const { ModelLock lock(g_csSend); return m_nLimitRelease; }

void CKTV_OutData::GetLimiter(int& threshold, int& attack, int& release) const
{
    ModelLock lock(g_csSend);
    threshold = m_nLimitThreshold;
    attack = m_nLimitAttack;
    release = m_nLimitRelease;
}

void CKTV_OutData::GetCompRow(uint8_t row[kRowSize]) const
{
    ModelLock lock(g_csSend);
    WriteCompRow(row);
}

int CKTV_OutData::GetMixLevel(int n) const
{
    ModelLock lock(g_csSend);
    // Slots outside 0 to 5 read as 0.
    return (n >= 0 && n < 6) ? m_byMix[n] : 0;
}

ColorRef CKTV_OutData::GetColor() const { ModelLock lock(g_csSend); return m_color; }
ArgbColor CKTV_OutData::GetCurveColor() const { ModelLock lock(g_csSend); return m_curveColor; }
int CKTV_OutData::GetInLevelL() const { ModelLock lock(g_csSend); return m_nInL; }
int CKTV_OutData::GetInLevelR() const { ModelLock lock(g_csSend); return m_nInR; }
int CKTV_OutData::GetInLOff() const { ModelLock lock(g_csSend); return m_bInLOff; }
int CKTV_OutData::GetInROff() const { ModelLock lock(g_csSend); return m_bInROff; }
int CKTV_OutData::GetLevel6() const { ModelLock lock(g_csSend); return m_nLevel6; }
int CKTV_OutData::GetNameDirty() const { ModelLock lock(g_csSend); return m_bNameDirty; }
int CKTV_OutData::GetBasicDirty() const { ModelLock lock(g_csSend); return m_bBasicDirty; }
int CKTV_OutData::GetLimitDirty() const { ModelLock lock(g_csSend); return m_bLimitDirty; }
int CKTV_OutData::GetCompDirty() const { ModelLock lock(g_csSend); return m_bCompDirty; }
int CKTV_OutData::GetMixDirty() const { ModelLock lock(g_csSend); return m_bMixDirty; }
int CKTV_OutData::GetWholeDirty() const { ModelLock lock(g_csSend); return m_bWholeDirty; }
int CKTV_OutData::GetLevelDirty() const { ModelLock lock(g_csSend); return m_bLevelDirty; }

int CKTV_OutData::CalcAllBypass()
{
    ModelLock lock(g_csSend);
    // The result is cached in m_bAllBypass, which Serialize stores.
    m_bAllBypass = m_EQ.AllFiltersOff(GetBandCount());
    return m_bAllBypass;
}

// ---- loading ---------------------------------------------------------------

void CKTV_OutData::SetFromBlock(const OutBlock& block)
{
    ModelLock lock(g_csSend);
    // Follows the block layout: band rows from row 0, then the basic, crossover, compressor,
    // limiter and mix rows. Nothing is propagated or marked dirty, and the nested calls take
    // g_csSend again.
    m_EQ.SetBandsFromRows(block.Row(0), kBands);
    ReadBasic(block.Row(kOutRowBasic));
    SetXoverFromRecord(XoverRecord::FromRow(block.Row(kOutRowXover)));
    SetCompRow(block.Row(kOutRowCompressor));
    const uint8_t* limiter = block.Row(kOutRowLimiter);
    // The limiter row holds three little-endian 16-bit values at offsets 0, 2 and 4: threshold,
    // attack and release.
    SetLimiter(ReadLE16(limiter), ReadLE16(limiter + 2), ReadLE16(limiter + 4));
    ReadMix(block.Row(kOutRowMix));
}

void CKTV_OutData::ReadBasic(const uint8_t row[kRowSize])
{
    ModelLock lock(g_csSend);
    // Basic row layout: byte 0 on, byte 1 polarity, bytes 2-3 gain, bytes 4-5 delay, byte 6 EQ
    // mode, byte 7 role.
    m_nOn = row[0];
    m_nPolarity = row[1];
    m_nGain = ReadLE16(row + 2);
    m_nDelay = ReadLE16(row + 4);
    m_bMute = m_nGain == 0;
    m_nEqMode = row[6];
    // The loaded EQ mode is pushed into the band filters at once, before the role is read.
    PushEqMode();
    m_nRole = row[7];
}

void CKTV_OutData::SetXoverFromRecord(const XoverRecord& xover)
{
    ModelLock lock(g_csSend);
    m_EQ.SetXoverFromRecord(xover);
}

void CKTV_OutData::ReadMix(const uint8_t row[kRowSize])
{
    ModelLock lock(g_csSend);
    // Only the first six bytes of the mix row are taken into the model.
    std::copy(row, row + 6, m_byMix);
}

// ---- row writers -----------------------------------------------------------

uint8_t* CKTV_OutData::ImageRow(int row)
{
    // Gives this output's row in the shared image, or nullptr when the image has none. Callers
    // hold g_csSend.
    return RowPtr(g_CurrentImage, kBlockOut, m_nIndex, row);
}

std::unique_ptr<CSendData> CKTV_OutData::Frame(int row) const
{
    return BuildParamFrame(kBlockOut, m_nIndex, row);
}

void CKTV_OutData::WriteBasicRow(uint8_t* row) const
{
    row[0] = uint8_t(m_nOn);
    row[1] = uint8_t(m_nPolarity);
    // A muted output writes gain 0 while m_nGain is kept, so ReadBasic of this row loads the
    // output as muted.
    WriteLE16(row + 2, m_bMute ? 0 : uint16_t(m_nGain));
    WriteLE16(row + 4, uint16_t(m_nDelay));
    row[6] = uint8_t(m_nEqMode);
    row[7] = uint8_t(m_nRole);
}

void CKTV_OutData::WriteXoverRow(uint8_t* row, RowFreq freq)
{
    // Without both crossover filters the row keeps its previous bytes.
    if (GetHPF() && GetLPF())
        m_EQ.GetXoverRecord(freq).ToRow(row);
}

void CKTV_OutData::WriteCompRow(uint8_t* row) const
{
    WriteLE16(row, uint16_t(m_nCompThreshold));
    WriteLE16(row + 2, uint16_t(m_nCompAttack));
    WriteLE16(row + 4, uint16_t(m_nCompRelease));
    WriteLE16(row + 6, uint16_t(m_nSourceBits));
}

void CKTV_OutData::WriteLimitRow(uint8_t* row) const
{
    WriteLE16(row, uint16_t(m_nLimitThreshold));
    WriteLE16(row + 2, uint16_t(m_nLimitAttack));
    WriteLE16(row + 4, uint16_t(m_nLimitRelease));
}

std::unique_ptr<CSendData> CKTV_OutData::WriteBasic(int send)
{
    ModelLock lock(g_csSend);
    // Shared pattern of the Write* methods: the image row is always refreshed, but a frame is
    // built only when send is nonzero. A missing image row gives nullptr and writes nothing.
    uint8_t* row = ImageRow(kOutRowBasic);
    if (!row)
        return nullptr;
    WriteBasicRow(row);
    return send ? Frame(kOutRowBasic) : nullptr;
}

std::unique_ptr<CSendData> CKTV_OutData::WriteXover(int send)
{
    ModelLock lock(g_csSend);
    uint8_t* row = ImageRow(kOutRowXover);
    if (!row)
        return nullptr;
    WriteXoverRow(row, RowFreq::Sent);
    return send ? Frame(kOutRowXover) : nullptr;
}

std::unique_ptr<CSendData> CKTV_OutData::WriteXoverTarget()
{
    ModelLock lock(g_csSend);
    // Copies each crossover's target frequency into its send frequency and steps it with 0.
    // WriteXover(1) writes RowFreq::Sent, so the frame carries the targets directly. Both filters
    // exist or neither, so the early return leaves both untouched.
    for (CFilter* f : {GetHPF(), GetLPF()}) {
        if (!f)
            return nullptr;
        f->SetSendFreq(f->GetFreq());
        f->StepSendFreq(0);
    }
    return WriteXover(1);
}

void CKTV_OutData::GetXoverRecord(XoverRecord& xover)
{
    ModelLock lock(g_csSend);
    // Without crossovers the caller's record stays as it was.
    if (GetHPF() && GetLPF())
        xover = m_EQ.GetXoverRecord(RowFreq::Target);
}

std::unique_ptr<CSendData> CKTV_OutData::WriteComp(int send)
{
    ModelLock lock(g_csSend);
    uint8_t* row = ImageRow(kOutRowCompressor);
    if (!row)
        return nullptr;
    WriteCompRow(row);
    return send ? Frame(kOutRowCompressor) : nullptr;
}

std::unique_ptr<CSendData> CKTV_OutData::WriteLimit(int send)
{
    ModelLock lock(g_csSend);
    uint8_t* row = ImageRow(kOutRowLimiter);
    if (!row)
        return nullptr;
    WriteLimitRow(row);
    return send ? Frame(kOutRowLimiter) : nullptr;
}

std::unique_ptr<CSendData> CKTV_OutData::WriteMix(int send)
{
    ModelLock lock(g_csSend);
    uint8_t* row = ImageRow(kOutRowMix);
    if (!row)
        return nullptr;
    std::copy(m_byMix, m_byMix + 6, row);
    return send ? Frame(kOutRowMix) : nullptr;
}

std::unique_ptr<CSendData> CKTV_OutData::SendBand(int band, int row)
{
    ModelLock lock(g_csSend);
    uint8_t* dest = ImageRow(band);
    // Bands below GetSize() - 2 are accepted, so an EQ of 10 entries allows bands 0 to 7. The band
    // record goes into image row band, and the frame is built for row.
    if (band < 0 || band >= kBands || band >= m_EQ.GetSize() - 2 || !dest)
        return nullptr;
    m_EQ.GetBandRecord(band, RowFreq::Sent).ToRow(dest);
    return Frame(row);
}

std::unique_ptr<CSendData> CKTV_OutData::SendName()
{
    ModelLock lock(g_csSend);
    // Nothing is written to the image before the frame is built.
    return Frame(kOutRowName);
}

std::unique_ptr<CSendData> CKTV_OutData::SendWholeChannel(int slot)
{
    ModelLock lock(g_csSend);
    uint8_t* block = BlockPtr(g_CurrentImage, kBlockOut, m_nIndex);
    // A name too long for its field is never sent half-written (nor blanked).
    if (!block || !FitsFixedField(m_strName, int(kChannelNameSize)))
        return nullptr;
    // Fills every row of the block with current values before the whole block is framed, the
    // crossover at its target frequencies.
    m_EQ.WriteBandRows(block, kBands);
    WriteNameField(block + kOutRowName * kRowSize, m_strName);
    WriteBasicRow(block + kOutRowBasic * kRowSize);
    WriteXoverRow(block + kOutRowXover * kRowSize, RowFreq::Target);
    WriteCompRow(block + kOutRowCompressor * kRowSize);
    WriteLimitRow(block + kOutRowLimiter * kRowSize);
    std::copy(m_byMix, m_byMix + 6, block + kOutRowMix * kRowSize);
    auto frame = BuildBlockFrame(slot, kBlockOut, m_nIndex, 1, 1);
    // Only a frame built for slot 0 marks the EQ targets as sent; other slots leave the EQ send
    // state as it was.
    if (frame && slot == 0)
        m_EQ.TakeTargetsAsSent();
    return frame;
}

std::unique_ptr<CSendData> CKTV_OutData::SendWholeIfNamed(const QByteArray& password)
{
    // An empty argument gives no frame; any other value sends the whole channel through slot 0.
    if (password.isEmpty())
        return nullptr;
    return SendWholeChannel(0);
}

void CKTV_OutData::WriteToImage()
{
    ModelLock lock(g_csSend);
    uint8_t* block = BlockPtr(g_CurrentImage, kBlockOut, m_nIndex);
    if (!block)
        return;
    // Same block fill as SendWholeChannel, but without the name field, without a frame and without
    // any change to the EQ send state.
    m_EQ.WriteBandRows(block, kBands);
    WriteBasicRow(block + kOutRowBasic * kRowSize);
    WriteXoverRow(block + kOutRowXover * kRowSize, RowFreq::Target);
    // The mix levels as the mix write puts them (bytes 6-7 stay).
    std::copy(m_byMix, m_byMix + 6, block + kOutRowMix * kRowSize);
    WriteCompRow(block + kOutRowCompressor * kRowSize);
    WriteLimitRow(block + kOutRowLimiter * kRowSize);
}

void CKTV_OutData::TakeTargetsAsSent()
{
    ModelLock lock(g_csSend);
    m_EQ.TakeTargetsAsSent();
}

int CKTV_OutData::StepXover()
{
    ModelLock lock(g_csSend);
    return m_EQ.StepXover();
}

// ---- copies ----------------------------------------------------------------

void CKTV_OutData::CopyDspFrom(const CKTV_OutData& other)
{
    // Copying from itself returns before the lock is taken.
    if (&other == this)
        return;
    ModelLock lock(g_csSend);
    m_EQ.CopyFrom(other.m_EQ);
    m_nGain = other.m_nGain;
    // Mute is re-derived from the copied gain rather than copied. Source bits, delay, name, role,
    // mix and input levels stay this output's own.
    m_bMute = m_nGain == 0;
    m_nEqMode = other.m_nEqMode;
    PushEqMode();
    m_nCompThreshold = other.m_nCompThreshold;
    m_nCompAttack = other.m_nCompAttack;
    m_nCompRelease = other.m_nCompRelease;
    m_nLimitThreshold = other.m_nLimitThreshold;
    m_nLimitAttack = other.m_nLimitAttack;
    m_nLimitRelease = other.m_nLimitRelease;
    // Nothing is propagated or flagged dirty; only the curve is recalculated for the new EQ.
    RecalcCurve();
}

void CKTV_OutData::CopyFrom(const CKTV_OutData& other)
{
    if (&other == this)
        return;
    ModelLock lock(g_csSend);
    // Copies name, basic, limiter and input-level fields and the EQ. EQ mode, compressor, mix,
    // levels 3 and 4, index, colours and dirty flags are not copied, and the curve is not
    // recalculated.
    m_strName = other.m_strName;
    m_nOn = other.m_nOn;
    m_nPolarity = other.m_nPolarity;
    m_nGain = other.m_nGain;
    m_bMute = other.m_bMute;
    m_nDelay = other.m_nDelay;
    m_nRole = other.m_nRole;
    m_nLimitThreshold = other.m_nLimitThreshold;
    m_nLimitAttack = other.m_nLimitAttack;
    m_nLimitRelease = other.m_nLimitRelease;
    m_nInL = other.m_nInL;
    m_bInLOff = other.m_bInLOff;
    m_nInR = other.m_nInR;
    m_bInROff = other.m_bInROff;
    m_nLevel6 = other.m_nLevel6;
    m_bLevel6Off = other.m_bLevel6Off;
    m_nBalance = other.m_nBalance;
    m_EQ.CopyFrom(other.m_EQ);
}

// ---- curve -----------------------------------------------------------------

void CKTV_OutData::LayoutCurve(const FilterRect& rect)
{
    ModelLock lock(g_csSend);
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    for (int i = 0; i < kFreqPoints; ++i) {
        // Each frequency-table point is placed on a log scale across the width and offset by
        // CFilter::kGraphLeft. Integer and float positions are both kept, and y starts at
        // mid-height.
        m_ptCurve[i].x = FreqToLogStep(g_dFreqTable[i], m_nWidth) + CFilter::kGraphLeft;
        m_ptCurve[i].y = m_nHeight / 2;
        m_fCurveX[i] = FreqToLogStepF(g_dFreqTable[i], m_nWidth) + float(CFilter::kGraphLeft);
    }
    m_EQ.SetRect(rect);
    // The EQ receives the same rect before RecalcCurve uses it.
    RecalcCurve();
}

void CKTV_OutData::RecalcCurve()
{
    ModelLock lock(g_csSend);
    // Uses the m_nHeight that LayoutCurve set. Only y values are refreshed below; the x positions
    // stay as LayoutCurve placed them.
    m_nZeroLine = GainToStep(0.0, m_nHeight) + CFilter::kGraphTop;
    m_EQ.CalcCurveReal();
    const CurvePointF* curve = m_EQ.GetCurveF();
    for (int i = 0; i < kFreqPoints; ++i)
        m_fCurveY[i] = curve[i].y;
}

// ---- texts -----------------------------------------------------------------

QString CKTV_OutData::GetGainText() const
{
    ModelLock lock(g_csSend);
    // The gain code counts tenths of a dB above -60 dB: code 600 shows 0.0dB and 450 shows
    // -15.0dB. A muted output always shows -60.0dB.
    if (m_bMute)
        return QStringLiteral("-60.0dB");
    return QString::asprintf("%0.1fdB", m_nGain * 0.1 - 60);
}

QString CKTV_OutData::GetPolarityText() const
{
    ModelLock lock(g_csSend);
    return PolarityText(m_nPolarity);
}

QString CKTV_OutData::GetOnText() const
{
    ModelLock lock(g_csSend);
    return OnOffText(m_nOn);
}

QString CKTV_OutData::GetDelayText() const
{
    ModelLock lock(g_csSend);
    return DelayCodeText(m_nDelay);
}

QString CKTV_OutData::GetThresholdText() const
{
    ModelLock lock(g_csSend);
    // Tenths of a dB above -30 dBu: code 300 shows 0.0dBu and code 0 shows -30.0dBu.
    return QString::asprintf("%0.1fdBu", m_nLimitThreshold * 0.1 - 30);
}

QString CKTV_OutData::GetAttackText() const
{
    ModelLock lock(g_csSend);
    // Codes above 6 show whole milliseconds, so 10 shows 4ms. Codes up to 6 show tenths, so 0
    // shows 0.3ms and 6 shows 0.9ms.
    if (m_nLimitAttack > 6)
        return QString::asprintf("%dms", m_nLimitAttack - 6);
    return QString::asprintf("%0.1fms", (m_nLimitAttack + 3) * 0.1);
}

QString CKTV_OutData::GetReleaseText() const
{
    static const char* const kTexts[] = {"Atk * 2", "Atk * 4", "Atk * 6", "Atk * 8", "Atk * 16", "Atk * 32"};
    ModelLock lock(g_csSend);
    // Codes 0 to 5 index the table, so 3 shows Atk * 8; any other code gives an empty string.
    if (m_nLimitRelease < 0 || m_nLimitRelease > 5)
        return QString();
    return QString::fromLatin1(kTexts[m_nLimitRelease]);
}

QString CKTV_OutData::GetInLText() const
{
    ModelLock lock(g_csSend);
    // An input switched off shows 0% whatever its stored level.
    return m_bInLOff ? QStringLiteral("0%") : QString::asprintf("%d%%", m_nInL);
}

QString CKTV_OutData::GetInRText() const
{
    ModelLock lock(g_csSend);
    return m_bInROff ? QStringLiteral("0%") : QString::asprintf("%d%%", m_nInR);
}

QString CKTV_OutData::GetLevel6Text() const
{
    ModelLock lock(g_csSend);
    return m_bLevel6Off ? QStringLiteral("0%") : QString::asprintf("%d%%", m_nLevel6);
}

// ---- archive ---------------------------------------------------------------

bool CKTV_OutData::Serialize(QDataStream& ar, bool storing)
{
    ModelLock lock(g_csSend);
    ArchiveByteOrder order(ar);
    if (storing) {
        // The field order here must match the read below exactly, including attack before
        // threshold. Compressor, EQ mode, mix, levels 3 and 4, colours and index are not archived.
        ar << m_strName << quint8(m_nOn) << quint8(m_nPolarity) << quint16(m_nGain) << quint16(m_nDelay)
           << quint8(m_nRole) << quint8(m_nInL) << quint8(m_nInR) << quint8(m_nLevel6) << quint8(m_nBalance)
           << quint16(m_nLimitAttack) << quint16(m_nLimitThreshold) << quint16(m_nLimitRelease)
           << qint32(m_bAllBypass);
        // The stream status is checked first, so a stream already in error never gets the EQ part
        // written.
        return ar.status() == QDataStream::Ok && m_EQ.Serialize(ar, true);
    }
    QString name;
    quint8 on, polarity, role, inL, inR, level6, balance;
    quint16 gain, delay, attack, threshold, release;
    qint32 allBypass;
    // Values land in locals first, and the member fields change only after both the stream and the
    // EQ load report success.
    ar >> name >> on >> polarity >> gain >> delay >> role >> inL >> inR >> level6 >> balance >> attack >> threshold
        >> release >> allBypass;
    if (ar.status() != QDataStream::Ok || !LoadEqKeepingOld(m_EQ, ar))
        return false;
    ArchiveState state;
    state.name = name;
    state.on = on;
    state.polarity = polarity;
    state.gain = gain;
    // Mute and the three off flags are not archived; they are derived on load, so inL 0 gives
    // inLOff true and gain 0 gives mute.
    state.mute = gain == 0;
    state.delay = delay;
    state.role = role;
    state.inL = inL;
    state.inR = inR;
    state.level6 = level6;
    state.balance = balance;
    state.limitAttack = attack;
    state.limitThreshold = threshold;
    state.limitRelease = release;
    state.allBypass = allBypass;
    state.inLOff = inL == 0;
    state.inROff = inR == 0;
    state.level6Off = level6 == 0;
    ApplyArchiveFields(state);
    return true;
}

CKTV_OutData::ArchiveState CKTV_OutData::SaveArchiveState()
{
    ModelLock lock(g_csSend);
    ArchiveState state;
    state.name = m_strName;
    state.on = m_nOn;
    state.polarity = m_nPolarity;
    state.gain = m_nGain;
    state.mute = m_bMute;
    state.delay = m_nDelay;
    state.role = m_nRole;
    state.inL = m_nInL;
    state.inR = m_nInR;
    state.level6 = m_nLevel6;
    state.balance = m_nBalance;
    state.limitAttack = m_nLimitAttack;
    state.limitThreshold = m_nLimitThreshold;
    state.limitRelease = m_nLimitRelease;
    state.allBypass = m_bAllBypass;
    state.inLOff = m_bInLOff;
    state.inROff = m_bInROff;
    state.level6Off = m_bLevel6Off;
    // The EQ snapshot is taken together with the fields, so RestoreArchiveState returns both to
    // this moment.
    state.eq = SaveEqArchive(m_EQ);
    return state;
}

void CKTV_OutData::RestoreArchiveState(const ArchiveState& state)
{
    ModelLock lock(g_csSend);
    ApplyArchiveFields(state);
    RestoreEqArchive(m_EQ, state.eq);
}

// Takes no lock of its own; Serialize and RestoreArchiveState hold g_csSend around the call.
void CKTV_OutData::ApplyArchiveFields(const ArchiveState& state)
{
    m_strName = state.name;
    m_nOn = state.on;
    m_nPolarity = state.polarity;
    m_nGain = state.gain;
    m_bMute = state.mute;
    m_nDelay = state.delay;
    m_nRole = state.role;
    m_nInL = state.inL;
    m_nInR = state.inR;
    m_nLevel6 = state.level6;
    m_nBalance = state.balance;
    m_nLimitAttack = state.limitAttack;
    m_nLimitThreshold = state.limitThreshold;
    m_nLimitRelease = state.limitRelease;
    m_bAllBypass = state.allBypass;
    m_bInLOff = state.inLOff;
    m_bInROff = state.inROff;
    m_bLevel6Off = state.level6Off;
}
