/*
 * Keeps one microphone input's settings and moves them between the program, the current image,
 * frames and archives. Setters lock g_csSend, store the value and copy g_bOnline into that row
 * group's dirty flag. The Write and Send methods lay rows into the mic block of g_CurrentImage
 * and, when asked, return a one-row frame numbered by the item stored for that row. Block loads
 * mark nothing dirty. An archive load applies its fields only after both the stream and the
 * equaliser load succeed.
 */
#include "model/MIC_InData.h"

#include <algorithm>
#include <cstring>

#include <QStringEncoder>

#include "model/DataDefine.h"
#include "model/FrameBuilders.h"
#include "platform/ByteOrder.h"

using platform::ReadLE16;
using platform::WriteLE16;

namespace {
// The field holds up to 8 bytes and needs no NUL; names travel as GBK.
void EncodeName(const QString& name, char (&field)[kRowSize])
{
    // GBK when the encoder is available, else Latin-1. The field is zeroed first, so a short name
    // ends in NULs, and anything past the field size is cut off.
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(name)) : name.toLatin1();
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.constData(), std::min<size_t>(size_t(bytes.size()), sizeof field));
}
} // namespace

void CMIC_InData::SetName(const QString& name)
{
    ModelLock l(g_csSend);
    EncodeName(name, m_szName);
    // Dirty only while online, so a rename made offline is stored but never sent.
    m_bNameDirty = g_bOnline;
}

void CMIC_InData::SetLevel(int level) { ModelLock l(g_csSend); m_nLevel = level; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetVolume(int volume)
{
    ModelLock l(g_csSend);
    m_nVolume = volume;
    // Volume 0 means muted, and any other volume clears mute, so a volume edit also unmutes.
    m_bMute = volume == 0;
    m_bBasicDirty = g_bOnline;
}
// Muting keeps m_nVolume: with volume 50, muting makes GetVolume and the basic row read 0, and
// unmuting brings 50 back.
void CMIC_InData::SetMute(int flag) { ModelLock l(g_csSend); m_bMute = flag; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetDelay(int code) { ModelLock l(g_csSend); m_nDelay = code; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetOn(int on) { ModelLock l(g_csSend); m_nOn = on; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetPolarity(int polarity) { ModelLock l(g_csSend); m_nPolarity = polarity; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetEqMode(int mode) { ModelLock l(g_csSend); m_nEqMode = mode; m_bBasicDirty = g_bOnline; }
void CMIC_InData::SetNoiseGate(int code) { ModelLock l(g_csSend); m_nNoiseGate = code; m_bGateDirty = g_bOnline; }
// Stored as a signed 16-bit word, so 40000 is kept as -25536.
void CMIC_InData::SetLevelWord(int code) { ModelLock l(g_csSend); m_nLevelWord = int16_t(code); m_bLevelDirty = g_bOnline; }
void CMIC_InData::SetLevelByte2(int value) { ModelLock l(g_csSend); m_nLevelByte2 = value; m_bLevelDirty = g_bOnline; }
void CMIC_InData::SetLevelByte3(int value) { ModelLock l(g_csSend); m_nLevelByte3 = value; m_bLevelDirty = g_bOnline; }

// Item setters choose the number a row's frame is built with; they mark nothing dirty.
void CMIC_InData::SetNameItem(int row) { ModelLock l(g_csSend); m_nNameItem = row; }
void CMIC_InData::SetBasicItem(int row) { ModelLock l(g_csSend); m_nBasicItem = uint8_t(row); }
void CMIC_InData::SetGateItem(int row) { ModelLock l(g_csSend); m_nGateItem = uint8_t(row); }
void CMIC_InData::SetLevelItem(int row) { ModelLock l(g_csSend); m_nLevelItem = uint8_t(row); }
void CMIC_InData::SetIndex(int index) { ModelLock l(g_csSend); m_nIndex = index; }
void CMIC_InData::SetColor(ColorRef color) { ModelLock l(g_csSend); m_color = color; }
void CMIC_InData::SetCurveColor(ArgbColor color) { ModelLock l(g_csSend); m_curveColor = color; }
void CMIC_InData::SetVisible(int visible) { ModelLock l(g_csSend); m_bVisible = visible; }
void CMIC_InData::SetBasicDirty(int flag) { ModelLock l(g_csSend); m_bBasicDirty = flag; }
void CMIC_InData::SetNameDirty(int flag) { ModelLock l(g_csSend); m_bNameDirty = flag; }
void CMIC_InData::SetGateDirty(int flag) { ModelLock l(g_csSend); m_bGateDirty = flag; }
void CMIC_InData::SetLevelDirty(int flag) { ModelLock l(g_csSend); m_bLevelDirty = flag; }

// The field may be full with no NUL, so it is read with its fixed length.
QString CMIC_InData::GetName() const { ModelLock l(g_csSend); return FixedToCStringN(m_szName, kRowSize); }
int CMIC_InData::GetLevel() const { ModelLock l(g_csSend); return m_nLevel; }
// Reads 0 while muted, whatever volume is kept.
int CMIC_InData::GetVolume() const { ModelLock l(g_csSend); return m_bMute ? 0 : m_nVolume; }
int CMIC_InData::GetMute() const { ModelLock l(g_csSend); return m_bMute; }
int CMIC_InData::GetDelay() const { ModelLock l(g_csSend); return m_nDelay; }
int CMIC_InData::GetOn() const { ModelLock l(g_csSend); return m_nOn; }
int CMIC_InData::GetPolarity() const { ModelLock l(g_csSend); return m_nPolarity; }
int CMIC_InData::GetEqMode() const { ModelLock l(g_csSend); return m_nEqMode; }
int CMIC_InData::GetNoiseGate() const { ModelLock l(g_csSend); return m_nNoiseGate; }
int CMIC_InData::GetLevelWord() const { ModelLock l(g_csSend); return m_nLevelWord; }
int CMIC_InData::GetLevelByte2() const { ModelLock l(g_csSend); return m_nLevelByte2; }
int CMIC_InData::GetLevelByte3() const { ModelLock l(g_csSend); return m_nLevelByte3; }
int CMIC_InData::GetIndex() const { ModelLock l(g_csSend); return m_nIndex; }
ColorRef CMIC_InData::GetColor() const { ModelLock l(g_csSend); return m_color; }
void CMIC_InData::GetCurveColor(ArgbColor& color) const { ModelLock l(g_csSend); color = m_curveColor; }
int CMIC_InData::GetVisible() const { ModelLock l(g_csSend); return m_bVisible; }
int CMIC_InData::GetCurveOffset() const { ModelLock l(g_csSend); return m_nCurveOffset; }
int CMIC_InData::GetNameItem() const { ModelLock l(g_csSend); return m_nNameItem; }
int CMIC_InData::GetBasicItem() const { ModelLock l(g_csSend); return m_nBasicItem; }
int CMIC_InData::GetGateItem() const { ModelLock l(g_csSend); return m_nGateItem; }
int CMIC_InData::GetLevelItem() const { ModelLock l(g_csSend); return m_nLevelItem; }
int CMIC_InData::GetBasicDirty() const { ModelLock l(g_csSend); return m_bBasicDirty; }
int CMIC_InData::GetNameDirty() const { ModelLock l(g_csSend); return m_bNameDirty; }
int CMIC_InData::GetGateDirty() const { ModelLock l(g_csSend); return m_bGateDirty; }
int CMIC_InData::GetLevelDirty() const { ModelLock l(g_csSend); return m_bLevelDirty; }

CFilter* CMIC_InData::GetFilter(int i) { ModelLock l(g_csSend); return m_EQ.GetAt(i); }
CFilter* CMIC_InData::GetHPF() { ModelLock l(g_csSend); return m_EQ.GetHPF(); }
CFilter* CMIC_InData::GetLPF() { ModelLock l(g_csSend); return m_EQ.GetLPF(); }

void CMIC_InData::BuildEQ(int lastBand, int xoverRow, int /*lpfFreq*/)
{
    ModelLock l(g_csSend);
    m_EQ.BuildMicEQ(lastBand, xoverRow, 20000);
}

void CMIC_InData::SetAllDirty(int flag)
{
    ModelLock l(g_csSend);
    // All four row groups get one value, and the equaliser then steps each filter's sent frequency
    // with the same flag.
    m_bBasicDirty = m_bNameDirty = m_bGateDirty = m_bLevelDirty = flag;
    m_EQ.StepAllSendFreq(flag);
}

void CMIC_InData::SetEqBypass(int flag)
{
    ModelLock l(g_csSend);
    m_EQ.BypassFilters(flag, m_EQ.GetSize());
}

int CMIC_InData::CalcAllBypass()
{
    ModelLock l(g_csSend);
    // Serialize stores this cached value as it was last computed here.
    m_bAllBypass = m_EQ.AllFiltersOff(m_EQ.GetSize());
    return m_bAllBypass;
}

void CMIC_InData::CopyFrom(const CMIC_InData& other)
{
    // A copy onto itself returns before the lock is taken.
    if (&other == this)
        return;
    ModelLock l(g_csSend);
    // Only name, volume, delay and the equaliser are copied. Level, on, polarity, mute, EQ mode,
    // gate, the level row and the dirty flags stay as they were.
    std::memcpy(m_szName, other.m_szName, sizeof m_szName);
    m_nVolume = other.m_nVolume;
    m_nDelay = other.m_nDelay;
    m_EQ.CopyFrom(other.m_EQ);
}

int CMIC_InData::StepXover()
{
    ModelLock l(g_csSend);
    return m_EQ.StepXover();
}

void CMIC_InData::SetFromBlock(const MicBlock& block)
{
    ModelLock l(g_csSend);
    // Band rows come first, then the name, basic, gate and level rows; nothing here marks a row
    // dirty.
    m_EQ.SetBandsFromRows(block.Row(0), kBands);
    std::memcpy(m_szName, block.Row(kRowName), kRowSize);
    ReadBasic(block.Row(kRowBasic));
    ReadNoiseGate(block.Row(kRowGate));
    ReadLevel(block.Row(kRowLevel));
    const uint8_t* xo = block.Row(kRowXover);
    CFilter* hpf = m_EQ.GetHPF();
    CFilter* lpf = m_EQ.GetLPF();
    // Without both crossover filters, the rows above are loaded but the crossover row is not.
    if (!hpf || !lpf)
        return;
    // Applied as edits, but sent and target frequency end equal, so both filters end clean.
    int offset = 0;
    // The HPF reads bytes 0-3 and the LPF bytes 4-7, each a signed frequency word, a type byte and
    // a slope byte.
    for (CFilter* f : {hpf, lpf}) {
        const int freq = int16_t(ReadLE16(xo + offset));
        f->SetFreq(freq, true);
        f->SetSendFreq(freq);
        f->SetXoverType(xo[offset + 2], true);
        f->SetSlope(xo[offset + 3], true);
        f->StepSendFreq(0);
        offset += 4;
    }
}

void CMIC_InData::ReadBasic(const uint8_t* row)
{
    ModelLock l(g_csSend);
    // Byte order is 0 level, 1 polarity, 2 EQ mode, 3 on, 4-5 delay, 6-7 volume; WriteBasicRow
    // writes the same layout.
    m_nLevel = row[0];
    m_nPolarity = row[1];
    m_nOn = row[3];
    m_nEqMode = row[2];
    m_nDelay = int16_t(ReadLE16(row + 4));
    m_nVolume = int16_t(ReadLE16(row + 6));
    // Mute is derived, so a stored volume of 0 loads as muted.
    m_bMute = m_nVolume == 0;
}

void CMIC_InData::ReadXover(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_EQ.ReadXoverRow(row);
}

void CMIC_InData::ReadNoiseGate(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_nNoiseGate = row[0];
}

void CMIC_InData::ReadLevel(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_nLevelWord = int16_t(ReadLE16(row));
    m_nLevelByte2 = row[2];
    m_nLevelByte3 = row[3];
}

// When BlockPtr gives null for m_nIndex, every writer returns nullptr without writing anything.
uint8_t* CMIC_InData::Block() { return BlockPtr(g_CurrentImage, kBlockMic, m_nIndex); }

std::unique_ptr<CSendData> CMIC_InData::Frame(int row) const
{
    // The argument is the item number the frame carries, which writers take from the stored item
    // for that row rather than the image row.
    return BuildParamFrame(kBlockMic, m_nIndex, row);
}

void CMIC_InData::WriteBasicRow(uint8_t* row) const
{
    row[0] = uint8_t(m_nLevel);
    row[1] = uint8_t(m_nPolarity);
    row[2] = uint8_t(m_nEqMode);
    row[3] = uint8_t(m_nOn);
    WriteLE16(row + 4, uint16_t(m_nDelay));
    // When muted, bytes 6-7 get 0 while m_nVolume stays for unmuting.
    WriteLE16(row + 6, m_bMute ? 0 : uint16_t(m_nVolume));
}

void CMIC_InData::WriteLevelRow(uint8_t* row) const
{
    WriteLE16(row, uint16_t(m_nLevelWord));
    row[2] = uint8_t(m_nLevelByte2);
    row[3] = uint8_t(m_nLevelByte3);
}

std::unique_ptr<CSendData> CMIC_InData::WriteBasic(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // The image row is updated whether or not a frame is wanted.
    WriteBasicRow(block + kRowBasic * kRowSize);
    return send ? Frame(m_nBasicItem) : nullptr;
}

std::unique_ptr<CSendData> CMIC_InData::WriteXover(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // Sent frequencies are used, so a crossover still stepping toward its target is written as it
    // stands; WriteToImage writes the targets instead.
    m_EQ.WriteXoverRow(block + kRowXover * kRowSize, RowFreq::Sent);
    return send ? Frame(kRowXover) : nullptr;
}

std::unique_ptr<CSendData> CMIC_InData::WriteNoiseGate(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // Only byte 0 of the gate row changes; the rest of the row is left alone.
    block[kRowGate * kRowSize] = uint8_t(m_nNoiseGate);
    return send ? Frame(m_nGateItem) : nullptr;
}

std::unique_ptr<CSendData> CMIC_InData::WriteLevel(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    WriteLevelRow(block + kRowLevel * kRowSize);
    return send ? Frame(m_nLevelItem) : nullptr;
}

std::unique_ptr<CSendData> CMIC_InData::SendBand(int band, int item)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    // The band must lie below both kBands and the equaliser's band count; unlike the other
    // writers, this one always returns a frame.
    if (!block || band < 0 || band >= kBands || band >= m_EQ.GetBandCount())
        return nullptr;
    m_EQ.GetBandRecord(band, RowFreq::Sent).ToRow(block + band * kRowSize);
    return Frame(item);
}

std::unique_ptr<CSendData> CMIC_InData::SendName(int send)
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return nullptr;
    // kRowSize bytes are copied as they are, zero-padded when the name was shorter.
    std::memcpy(block + kRowName * kRowSize, m_szName, kRowSize);
    return send ? Frame(m_nNameItem) : nullptr;
}

void CMIC_InData::WriteToImage()
{
    ModelLock l(g_csSend);
    uint8_t* block = Block();
    if (!block)
        return;
    // Every row group is written, with the crossover at its target frequencies; no frame is built
    // and no dirty flag changes.
    m_EQ.WriteBandRows(block, kBands);
    std::memcpy(block + kRowName * kRowSize, m_szName, kRowSize);
    WriteBasicRow(block + kRowBasic * kRowSize);
    m_EQ.WriteXoverRow(block + kRowXover * kRowSize, RowFreq::Target);
    WriteLevelRow(block + kRowLevel * kRowSize);
    block[kRowGate * kRowSize] = uint8_t(m_nNoiseGate);
}

std::unique_ptr<CSendData> CMIC_InData::SendWholeChannel(int slot)
{
    ModelLock l(g_csSend);
    if (!Block())
        return nullptr;
    // The whole block is rewritten into the image before the block frame for slot is built.
    WriteToImage();
    return BuildBlockFrame(slot, kBlockMic, m_nIndex, 1, 1);
}

void CMIC_InData::LayoutCurve(const FilterRect& rect)
{
    ModelLock l(g_csSend);
    // The size is kept for the zero line in RecalcCurve, and the equaliser gets the rect before
    // the curve is recomputed so it draws to the new size.
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    LayoutCurvePoints(m_ptCurve, m_ptCurveF, m_nWidth, m_nHeight);
    m_EQ.SetRect(rect);
    RecalcCurve();
}

void CMIC_InData::RecalcCurve()
{
    ModelLock l(g_csSend);
    // Zero line: the step for 0 dB at this height, shifted by the graph's top margin.
    m_nCurveOffset = GainToStep(0.0, m_nHeight) + CFilter::kGraphTop;
    m_EQ.CalcCurve();
    CopyCurveY(m_EQ, m_ptCurve, m_ptCurveF);
}

QString CMIC_InData::GetLevelText() const
{
    ModelLock l(g_csSend);
    // Level 0 reads as off; any other level shows its number with a level suffix, so 3 gives "
    // 3Level".
    if (m_nLevel == 0)
        return g_bChinese ? QStringLiteral(" 关 ") : QStringLiteral(" OFF ");
    return g_bChinese ? QString::asprintf(" %d级", m_nLevel) : QString::asprintf(" %dLevel", m_nLevel);
}

QString CMIC_InData::GetVolumeText() const
{
    ModelLock l(g_csSend);
    // Shown as volume minus 80: 80 reads 0dB, 60 reads -20dB, and muted reads -80dB.
    return QString::asprintf("%ddB", GetVolume() - 80);
}

QString CMIC_InData::GetPolarityText() const
{
    ModelLock l(g_csSend);
    return PolarityText(m_nPolarity);
}

QString CMIC_InData::GetOnText() const
{
    ModelLock l(g_csSend);
    return OnOffText(m_nOn);
}

QString CMIC_InData::GetDelayText() const
{
    ModelLock l(g_csSend);
    return DelayCodeText(m_nDelay);
}

QString CMIC_InData::GetLevelWordText() const
{
    ModelLock l(g_csSend);
    // Tenths of a dB above -30: a word of 300 reads 0.0, 0 reads -30.0, and 315 reads 1.5.
    return QString::asprintf("%0.1f", m_nLevelWord * 0.1 - 30);
}

QString CMIC_InData::GetNoiseGateText() const
{
    ModelLock l(g_csSend);
    return NoiseGateText(m_nNoiseGate);
}

// ---- archive ---------------------------------------------------------------

bool CMIC_InData::Serialize(QDataStream& ar, bool storing)
{
    ModelLock l(g_csSend);
    ArchiveByteOrder order(ar);
    if (storing) {
        // This order is the archive format: name, level, on, polarity, EQ mode, volume, delay,
        // gate, a 16-bit level word, byte 2, byte 3, all-bypass, then the equaliser. Mute is not
        // stored.
        ar << GetName() << qint32(m_nLevel) << qint32(m_nOn) << qint32(m_nPolarity) << qint32(m_nEqMode)
           << qint32(m_nVolume) << qint32(m_nDelay) << qint32(m_nNoiseGate) << qint16(m_nLevelWord)
           << qint32(m_nLevelByte2) << qint32(m_nLevelByte3) << qint32(m_bAllBypass);
        return ar.status() == QDataStream::Ok && m_EQ.Serialize(ar, true);
    }
    // Fields are read into locals, so a short stream leaves every field of the record as it was.
    QString name;
    qint32 level, on, polarity, eqMode, volume, delay, gate, byte2, byte3, allBypass;
    qint16 levelWord;
    ar >> name >> level >> on >> polarity >> eqMode >> volume >> delay >> gate >> levelWord >> byte2 >> byte3
        >> allBypass;
    if (ar.status() != QDataStream::Ok || !LoadEqKeepingOld(m_EQ, ar))
        return false;
    ArchiveState state;
    // The name is re-encoded, so a stored name longer than the field is cut to kRowSize bytes.
    EncodeName(name, state.name);
    state.level = level;
    state.on = on;
    state.polarity = polarity;
    state.eqMode = eqMode;
    state.volume = volume;
    // Mute is derived from the volume, the same way ReadBasic derives it.
    state.mute = volume == 0;
    state.delay = delay;
    state.noiseGate = gate;
    state.levelWord = levelWord;
    state.levelByte2 = byte2;
    state.levelByte3 = byte3;
    state.allBypass = allBypass;
    ApplyArchiveFields(state);
    return true;
}

CMIC_InData::ArchiveState CMIC_InData::SaveArchiveState()
{
    ModelLock l(g_csSend);
    ArchiveState state;
    // A snapshot of every field a load can change, including the equaliser in archive form, for
    // RestoreArchiveState to put back.
    std::memcpy(state.name, m_szName, sizeof state.name);
    state.level = m_nLevel;
    state.on = m_nOn;
    state.polarity = m_nPolarity;
    state.eqMode = m_nEqMode;
    state.volume = m_nVolume;
    state.mute = m_bMute;
    state.delay = m_nDelay;
    state.noiseGate = m_nNoiseGate;
    state.levelWord = m_nLevelWord;
    state.levelByte2 = m_nLevelByte2;
    state.levelByte3 = m_nLevelByte3;
    state.allBypass = m_bAllBypass;
    state.eq = SaveEqArchive(m_EQ);
    return state;
}

void CMIC_InData::RestoreArchiveState(const ArchiveState& state)
{
    ModelLock l(g_csSend);
    // Fields are applied first, then the equaliser from its saved bytes; dirty flags are not
    // touched.
    ApplyArchiveFields(state);
    RestoreEqArchive(m_EQ, state.eq);
}

void CMIC_InData::ApplyArchiveFields(const ArchiveState& state)
{
    // Takes no lock itself; both of its callers already hold g_csSend.
    std::memcpy(m_szName, state.name, sizeof m_szName);
    m_nLevel = state.level;
    m_nOn = state.on;
    m_nPolarity = state.polarity;
    m_nEqMode = state.eqMode;
    m_nVolume = state.volume;
    m_bMute = state.mute;
    m_nDelay = state.delay;
    m_nNoiseGate = state.noiseGate;
    // Narrowed to 16 bits, as ReadLevel does.
    m_nLevelWord = int16_t(state.levelWord);
    m_nLevelByte2 = state.levelByte2;
    m_nLevelByte3 = state.levelByte3;
    m_bAllBypass = state.allBypass;
}
