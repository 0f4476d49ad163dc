/*
 * Holds one music input's settings (name, gain, on, polarity, EQ mode, delay, noise gate, level
 * row and equaliser) and moves them between its fields, the device image g_CurrentImage and
 * archives. Loading goes through SetFromBlock, which reads the band rows and then each fixed row.
 * The writers put the same rows back into the block and, when asked, return a frame naming that
 * row. Setters record whether a send is due by copying g_bOnline into that row's dirty flag. Most
 * methods take g_csSend, and several call others that take it again, so the lock must accept
 * nesting by the same thread.
 */
#include "model/Music_InData.h"

#include <cstring>

#include "model/DataDefine.h"
#include "model/FrameBuilders.h"
#include "platform/ByteOrder.h"

using platform::ReadLE16;
using platform::WriteLE16;

// Each setter stores the value and sets its row's dirty flag to g_bOnline. An edit made offline
// therefore leaves the flag at 0 and queues nothing.
void CMusic_InData::SetName(const QString& name) { ModelLock l(g_csSend); m_strName = name; m_bNameDirty = g_bOnline; }
void CMusic_InData::SetGain(int code) { ModelLock l(g_csSend); m_nGain = code; m_bBasicDirty = g_bOnline; }
void CMusic_InData::SetOn(int on) { ModelLock l(g_csSend); m_nOn = on; m_bBasicDirty = g_bOnline; }
void CMusic_InData::SetPolarity(int polarity) { ModelLock l(g_csSend); m_nPolarity = polarity; m_bBasicDirty = g_bOnline; }
void CMusic_InData::SetDelay(int code) { ModelLock l(g_csSend); m_nDelay = code; m_bBasicDirty = g_bOnline; }
void CMusic_InData::SetNoiseGate(int code) { ModelLock l(g_csSend); m_nNoiseGate = code; m_bGateDirty = g_bOnline; }
void CMusic_InData::SetLevel(int code) { ModelLock l(g_csSend); m_nLevel = code; m_bLevelDirty = g_bOnline; }
void CMusic_InData::SetLevelByte2(int value) { ModelLock l(g_csSend); m_nLevelByte2 = value; m_bLevelDirty = g_bOnline; }
void CMusic_InData::SetLevelByte3(int value) { ModelLock l(g_csSend); m_nLevelByte3 = value; m_bLevelDirty = g_bOnline; }

// The mode is pushed into the bands before the row is marked dirty. A sender reading the flag then
// finds the bands already matching.
void CMusic_InData::SetEqMode(int mode)
{
    ModelLock l(g_csSend);
    m_nEqMode = mode;
    PushEqMode();
    m_bBasicDirty = g_bOnline;
}

// Every band in m_EQ gets the input's mode. ReadBasic calls this as well, so loaded bands follow
// the loaded mode.
void CMusic_InData::PushEqMode()
{
    for (int i = 0; i < m_EQ.GetBandCount(); ++i)
        m_EQ.GetAt(i)->SetGeqMode(m_nEqMode);
}

// These setters change only bookkeeping and leave every dirty flag alone.
void CMusic_InData::SetNameItem(int row) { ModelLock l(g_csSend); m_nNameItem = row; }
void CMusic_InData::SetIndex(int index) { ModelLock l(g_csSend); m_nIndex = index; }
void CMusic_InData::SetColor(ColorRef color) { ModelLock l(g_csSend); m_color = color; }
void CMusic_InData::SetCurveColor(ArgbColor color) { ModelLock l(g_csSend); m_curveColor = color; }
void CMusic_InData::SetVisible(int visible) { ModelLock l(g_csSend); m_bVisible = visible; }
void CMusic_InData::SetBasicDirty(int flag) { ModelLock l(g_csSend); m_bBasicDirty = flag; }
void CMusic_InData::SetNameDirty(int flag) { ModelLock l(g_csSend); m_bNameDirty = flag; }
void CMusic_InData::SetGateDirty(int flag) { ModelLock l(g_csSend); m_bGateDirty = flag; }
void CMusic_InData::SetLevelDirty(int flag) { ModelLock l(g_csSend); m_bLevelDirty = flag; }

QString CMusic_InData::GetName() const { ModelLock l(g_csSend); return m_strName; }
// While muted this reports 0. The gain code itself stays in m_nGain.
int CMusic_InData::GetGain() const { ModelLock l(g_csSend); return m_bMute ? 0 : m_nGain; }
int CMusic_InData::GetOn() const { ModelLock l(g_csSend); return m_nOn; }
int CMusic_InData::GetPolarity() const { ModelLock l(g_csSend); return m_nPolarity; }
int CMusic_InData::GetEqMode() const { ModelLock l(g_csSend); return m_nEqMode; }
int CMusic_InData::GetDelay() const { ModelLock l(g_csSend); return m_nDelay; }
int CMusic_InData::GetNoiseGate() const { ModelLock l(g_csSend); return m_nNoiseGate; }
int CMusic_InData::GetLevel() const { ModelLock l(g_csSend); return m_nLevel; }
int CMusic_InData::GetLevelByte2() const { ModelLock l(g_csSend); return m_nLevelByte2; }
int CMusic_InData::GetLevelByte3() const { ModelLock l(g_csSend); return m_nLevelByte3; }
int CMusic_InData::GetIndex() const { ModelLock l(g_csSend); return m_nIndex; }
ColorRef CMusic_InData::GetColor() const { ModelLock l(g_csSend); return m_color; }
void CMusic_InData::GetCurveColor(ArgbColor& color) const { ModelLock l(g_csSend); color = m_curveColor; }
int CMusic_InData::GetVisible() const { ModelLock l(g_csSend); return m_bVisible; }
int CMusic_InData::GetNameItem() const { ModelLock l(g_csSend); return m_nNameItem; }
int CMusic_InData::GetCurveOffset() const { ModelLock l(g_csSend); return m_nCurveOffset; }
int CMusic_InData::GetBasicDirty() const { ModelLock l(g_csSend); return m_bBasicDirty; }
int CMusic_InData::GetNameDirty() const { ModelLock l(g_csSend); return m_bNameDirty; }
int CMusic_InData::GetGateDirty() const { ModelLock l(g_csSend); return m_bGateDirty; }
int CMusic_InData::GetLevelDirty() const { ModelLock l(g_csSend); return m_bLevelDirty; }

CFilter* CMusic_InData::GetFilter(int i) { ModelLock l(g_csSend); return m_EQ.GetAt(i); }
CFilter* CMusic_InData::GetHPF() { ModelLock l(g_csSend); return m_EQ.GetHPF(); }
CFilter* CMusic_InData::GetLPF() { ModelLock l(g_csSend); return m_EQ.GetLPF(); }

void CMusic_InData::BuildEQ(int lastBand, int xoverRow, int /*lpfFreq*/)
{
    // The music inputs always open the low-pass at 20 kHz.
    ModelLock l(g_csSend);
    m_EQ.BuildMusicEQ(lastBand, xoverRow, 20000);
}

// All four row flags take the same value, and the equaliser is stepped with it too.
void CMusic_InData::SetAllDirty(int flag)
{
    ModelLock l(g_csSend);
    m_bBasicDirty = m_bNameDirty = m_bGateDirty = m_bLevelDirty = flag;
    m_EQ.StepAllSendFreq(flag);
}

void CMusic_InData::SetEqBypass(int flag)
{
    ModelLock l(g_csSend);
    // The bypass flag reaches every band the equaliser holds.
    m_EQ.BypassFilters(flag, m_EQ.GetBandCount());
}

int CMusic_InData::CalcAllBypass()
{
    ModelLock l(g_csSend);
    // The result is cached in m_bAllBypass as well as returned.
    m_bAllBypass = m_EQ.AllFiltersOff(m_EQ.GetBandCount());
    return m_bAllBypass;
}

// The self-copy test comes before the lock. Only the name, gain, level row, on, polarity, delay
// and equaliser are copied. EQ mode, noise gate, mute, index, colours and dirty flags stay as they
// were.
void CMusic_InData::CopyFrom(const CMusic_InData& other)
{
    if (&other == this)
        return;
    ModelLock l(g_csSend);
    m_strName = other.m_strName;
    m_nGain = other.m_nGain;
    m_nLevel = other.m_nLevel;
    m_nLevelByte2 = other.m_nLevelByte2;
    m_nLevelByte3 = other.m_nLevelByte3;
    m_nOn = other.m_nOn;
    m_nPolarity = other.m_nPolarity;
    m_nDelay = other.m_nDelay;
    m_EQ.CopyFrom(other.m_EQ);
}

int CMusic_InData::StepXover()
{
    ModelLock l(g_csSend);
    return m_EQ.StepXover();
}

// ---- loading ---------------------------------------------------------------

void CMusic_InData::SetFromBlock(const MusicBlock& block)
{
    ModelLock l(g_csSend);
    // Rows 0 to kRowBasic-1 are band rows, so band i starts at byte i*kRowSize, and the fixed rows
    // follow them. The name row is read as a fixed kRowSize-byte field that need not end in a
    // terminator.
    m_EQ.SetBandsFromRows(block.Row(0), kRowBasic);
    m_strName = FixedToCStringN(reinterpret_cast<const char*>(block.Row(kRowName)), kRowSize);
    ReadBasic(block.Row(kRowBasic));
    ReadXover(block.Row(kRowXover));
    ReadNoiseGate(block.Row(kRowGate));
    ReadLevel(block.Row(kRowLevel));
}

// Row layout: byte 1 is polarity, byte 2 is EQ mode, byte 3 is on, bytes 4-5 are delay and bytes
// 6-7 are gain. Delay and gain are signed little-endian 16-bit values. Byte 0 is not read, and
// mute and the dirty flags are left untouched.
void CMusic_InData::ReadBasic(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_nOn = row[3];
    m_nPolarity = row[1];
    m_nGain = int16_t(ReadLE16(row + 6));
    m_nDelay = int16_t(ReadLE16(row + 4));
    m_nEqMode = row[2];
    PushEqMode();
}

void CMusic_InData::ReadXover(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_EQ.ReadXoverRow(row);
}

void CMusic_InData::ReadNoiseGate(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_nNoiseGate = row[0];
}

// Bytes 0-1 hold the level as a signed little-endian 16-bit value, followed by two single bytes.
void CMusic_InData::ReadLevel(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_nLevel = int16_t(ReadLE16(row));
    m_nLevelByte2 = row[2];
    m_nLevelByte3 = row[3];
}

// ---- writers ---------------------------------------------------------------

uint8_t* CMusic_InData::Block() { return BlockPtr(g_CurrentImage, kBlockMusic, m_nIndex); }

// The frame only names the block, index and row. The row's bytes must already be in the image.
std::unique_ptr<CSendData> CMusic_InData::Frame(int row) const
{
    return BuildParamFrame(kBlockMusic, m_nIndex, row);
}

// This mirrors ReadBasic and leaves byte 0 as it is. A muted input writes gain 0. The casts keep
// the low 16 bits: a delay of -1 becomes 0xFFFF, which ReadBasic's int16_t cast reads back as -1.
void CMusic_InData::WriteBasicRow(uint8_t* row) const
{
    row[1] = uint8_t(m_nPolarity);
    row[2] = uint8_t(m_nEqMode);
    row[3] = uint8_t(m_nOn);
    WriteLE16(row + 4, uint16_t(m_nDelay));
    WriteLE16(row + 6, m_bMute ? 0 : uint16_t(m_nGain));
}

void CMusic_InData::WriteLevelRow(uint8_t* row) const
{
    WriteLE16(row, uint16_t(m_nLevel));
    row[2] = uint8_t(m_nLevelByte2);
    row[3] = uint8_t(m_nLevelByte3);
}

// This returns WriteNameField's result. SendName sends nothing on false, while WriteToImage
// ignores it.
bool CMusic_InData::WriteNameRow(uint8_t* row) const
{
    return WriteNameField(row, m_strName);
}

// The image row is updated whatever the flag. Only a nonzero send returns a frame.
std::unique_ptr<CSendData> CMusic_InData::WriteBasic(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    WriteBasicRow(block + kRowBasic * kRowSize);
    return send ? Frame(kRowBasic) : nullptr;
}

std::unique_ptr<CSendData> CMusic_InData::WriteXover(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // This single-row write carries the frequencies already sent. WriteToImage writes the targets
    // instead.
    m_EQ.WriteXoverRow(block + kRowXover * kRowSize, RowFreq::Sent);
    return send ? Frame(kRowXover) : nullptr;
}

std::unique_ptr<CSendData> CMusic_InData::WriteNoiseGate(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // Only byte 0 of the gate row is written.
    block[kRowGate * kRowSize] = uint8_t(m_nNoiseGate);
    return send ? Frame(kRowGate) : nullptr;
}

std::unique_ptr<CSendData> CMusic_InData::WriteLevel(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    WriteLevelRow(block + kRowLevel * kRowSize);
    return send ? Frame(kRowLevel) : nullptr;
}

// The band must exist in the equaliser and lie below kRowBasic, so the write stays inside the band
// rows. item is the row the frame names. Unlike the row writers, a frame always comes back.
std::unique_ptr<CSendData> CMusic_InData::SendBand(int band, int item)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block || band < 0 || band >= m_EQ.GetBandCount() || band >= kRowBasic)
        return nullptr;
    m_EQ.GetBandRecord(band, RowFreq::Sent).ToRow(block + band * kRowSize);
    return Frame(item);
}

std::unique_ptr<CSendData> CMusic_InData::SendName()
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    if (!WriteNameRow(block + kRowName * kRowSize))
        return nullptr;
    return Frame(kRowName);
}

// Every row is rewritten: bands, name, basic, crossover with target frequencies, level and gate. A
// failed name write does not stop the others.
void CMusic_InData::WriteToImage()
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return;
    m_EQ.WriteBandRows(block, kRowBasic);
    WriteNameRow(block + kRowName * kRowSize);
    WriteBasicRow(block + kRowBasic * kRowSize);
    m_EQ.WriteXoverRow(block + kRowXover * kRowSize, RowFreq::Target);
    WriteLevelRow(block + kRowLevel * kRowSize);
    block[kRowGate * kRowSize] = uint8_t(m_nNoiseGate);
}

void CMusic_InData::TakeTargetsAsSent()
{
    ModelLock l(g_csSend);
    m_EQ.TakeTargetsAsSent();
}

// Block is checked before writing so that a missing block produces no frame. WriteToImage takes
// the lock again. Only slot 0 with a built frame takes the targets as sent.
std::unique_ptr<CSendData> CMusic_InData::SendWholeChannel(int slot)
{
    ModelLock l(g_csSend);
    if (!Block())
        return nullptr;
    WriteToImage();
    auto frame = BuildBlockFrame(slot, kBlockMusic, m_nIndex, 1, 1);
    if (frame && slot == 0)
        m_EQ.TakeTargetsAsSent();
    return frame;
}

// ---- curve and texts -------------------------------------------------------

void CMusic_InData::LayoutCurve(const FilterRect& rect)
{
    // The size is stored before the points are laid out and the equaliser gets the rect, because
    // RecalcCurve depends on both.
    ModelLock l(g_csSend);
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    LayoutCurvePoints(m_ptCurve, m_ptCurveF, m_nWidth, m_nHeight);
    m_EQ.SetRect(rect);
    RecalcCurve();
}

void CMusic_InData::RecalcCurve()
{
    ModelLock l(g_csSend);
    // The offset is the y of 0 dB shifted by the graph's top margin.
    m_nCurveOffset = GainToStep(0.0, m_nHeight) + CFilter::kGraphTop;
    m_EQ.CalcCurve();
    CopyCurveY(m_EQ, m_ptCurve, m_ptCurveF);
    // The float x values follow the width here too, so a recalculation
    // before the first layout still places them.
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptCurveF[i].x = FreqToLogStepF(g_dFreqTable[i], m_nWidth) + float(CFilter::kGraphLeft);
}

// Gain codes are tenths of a dB above -60: code 600 gives "0.0dB" and code 0 gives "-60.0dB".
// GetGain takes the lock again and returns 0 while muted, so a muted input shows "-60.0dB".
QString CMusic_InData::GetGainText() const
{
    ModelLock l(g_csSend);
    return QString::asprintf("%0.1fdB", GetGain() * 0.1 - 60);
}

QString CMusic_InData::GetPolarityText() const
{
    ModelLock l(g_csSend);
    return PolarityText(m_nPolarity);
}

QString CMusic_InData::GetOnText() const
{
    ModelLock l(g_csSend);
    return OnOffText(m_nOn);
}

QString CMusic_InData::GetDelayText() const
{
    ModelLock l(g_csSend);
    return DelayCodeText(m_nDelay);
}

// Level codes are tenths above -30: code 300 gives "0.0" and code 0 gives "-30.0".
QString CMusic_InData::GetLevelText() const
{
    ModelLock l(g_csSend);
    return QString::asprintf("%0.1f", m_nLevel * 0.1 - 30);
}

QString CMusic_InData::GetNoiseGateText() const
{
    ModelLock l(g_csSend);
    return NoiseGateText(m_nNoiseGate);
}

// ---- archive ---------------------------------------------------------------

bool CMusic_InData::Serialize(QDataStream& ar, bool storing)
{
    // ArchiveByteOrder wraps the stream for this whole call. The EQ mode is not part of the
    // archive.
    ModelLock l(g_csSend);
    ArchiveByteOrder order(ar);
    if (storing) {
        ar << m_strName << qint32(m_nOn) << qint32(m_nPolarity) << qint32(m_nGain) << qint32(m_nDelay)
           << qint32(m_nNoiseGate) << qint32(m_nLevel) << qint32(m_nLevelByte2) << qint32(m_nLevelByte3);
        // Storing fails if the stream reports an error or the equaliser's own serialization fails.
        return ar.status() == QDataStream::Ok && m_EQ.Serialize(ar, true);
    }
    // Every scalar is read into locals first. Nothing is applied until both the stream and the
    // equaliser load succeed, so a short read leaves the scalar fields unchanged.
    ArchiveState state;
    qint32 on, polarity, gain, delay, gate, level, byte2, byte3;
    ar >> state.name >> on >> polarity >> gain >> delay >> gate >> level >> byte2 >> byte3;
    if (ar.status() != QDataStream::Ok || !LoadEqKeepingOld(m_EQ, ar))
        return false;
    state.on = on;
    state.polarity = polarity;
    state.gain = gain;
    // An archived gain of 0 loads as muted.
    state.mute = gain == 0;
    state.delay = delay;
    state.noiseGate = gate;
    state.level = level;
    state.levelByte2 = byte2;
    state.levelByte3 = byte3;
    ApplyArchiveFields(state);
    return true;
}

// The capture includes mute and the equaliser's archived bytes, so RestoreArchiveState can undo a
// load.
CMusic_InData::ArchiveState CMusic_InData::SaveArchiveState()
{
    ModelLock l(g_csSend);
    ArchiveState state;
    state.name = m_strName;
    state.on = m_nOn;
    state.polarity = m_nPolarity;
    state.gain = m_nGain;
    state.mute = m_bMute;
    state.delay = m_nDelay;
    state.noiseGate = m_nNoiseGate;
    state.level = m_nLevel;
    state.levelByte2 = m_nLevelByte2;
    state.levelByte3 = m_nLevelByte3;
    state.eq = SaveEqArchive(m_EQ);
    return state;
}

void CMusic_InData::RestoreArchiveState(const ArchiveState& state)
{
    ModelLock l(g_csSend);
    ApplyArchiveFields(state);
    RestoreEqArchive(m_EQ, state.eq);
}

// Callers hold g_csSend. Dirty flags and EQ mode are left alone.
void CMusic_InData::ApplyArchiveFields(const ArchiveState& state)
{
    m_strName = state.name;
    m_nOn = state.on;
    m_nPolarity = state.polarity;
    m_nGain = state.gain;
    m_bMute = state.mute;
    m_nDelay = state.delay;
    m_nNoiseGate = state.noiseGate;
    m_nLevel = state.level;
    m_nLevelByte2 = state.levelByte2;
    m_nLevelByte3 = state.levelByte3;
}
