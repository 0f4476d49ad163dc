/*
 * Keeps the effect block's parameters, name and equaliser in one record guarded by g_csSend, and
 * moves them between three places: device blocks (SetFromBlock), the shared current image
 * (WriteToImage and the per-row writers) and archives (Serialize, with SaveArchiveState and
 * RestoreArchiveState to undo a load). Setters raise a dirty flag only for the row that holds
 * their value, and only while online. Each Send method first writes its row into the image and
 * then builds a frame naming that row. The curve is placed by LayoutCurve and refreshed by
 * RecalcCurve after the equaliser changes.
 */
#include "model/Effect_Data.h"

#include <cstring>

#include "model/DataDefine.h"
#include "model/FrameBuilders.h"

namespace {
// Gives row n of the effect block in g_CurrentImage. The Send methods fill that row before
// BuildParamFrame names it, so the image holds the new bytes when the frame is built.
uint8_t* EffectRow(int row) { return g_CurrentImage.effect.Row(row); }
}

CEffect_Data::CEffect_Data() : m_curveColor(g_clrEffectCurve)
{
    m_EQ.BuildEffectEQ(2, 8, 20000);
}

// Each value setter flags only the row its value is written to. The name sets the name flag;
// balance, delay, levels A and B and value A set the first row; time, level C, value B, levels D
// and E and delay B set the second. Because the flag takes g_bOnline, an edit made offline never
// marks anything to send.
void CEffect_Data::SetName(const QString& name) { ModelLock l(g_csSend); m_strName = name; m_bNameDirty = g_bOnline; }
void CEffect_Data::SetBalance(int v) { ModelLock l(g_csSend); m_nBalance = v; m_bFirstRowDirty = g_bOnline; }
void CEffect_Data::SetDelay(int v) { ModelLock l(g_csSend); m_nDelay = v; m_bFirstRowDirty = g_bOnline; }
void CEffect_Data::SetLevelA(int v) { ModelLock l(g_csSend); m_nLevelA = v; m_bFirstRowDirty = g_bOnline; }
void CEffect_Data::SetLevelB(int v) { ModelLock l(g_csSend); m_nLevelB = v; m_bFirstRowDirty = g_bOnline; }
void CEffect_Data::SetValueA(int v) { ModelLock l(g_csSend); m_nValueA = v; m_bFirstRowDirty = g_bOnline; }
void CEffect_Data::SetTime(int v) { ModelLock l(g_csSend); m_nTime = v; m_bSecondRowDirty = g_bOnline; }
void CEffect_Data::SetLevelC(int v) { ModelLock l(g_csSend); m_nLevelC = v; m_bSecondRowDirty = g_bOnline; }
void CEffect_Data::SetValueB(int v) { ModelLock l(g_csSend); m_nValueB = v; m_bSecondRowDirty = g_bOnline; }
void CEffect_Data::SetLevelD(int v) { ModelLock l(g_csSend); m_nLevelD = v; m_bSecondRowDirty = g_bOnline; }
void CEffect_Data::SetLevelE(int v) { ModelLock l(g_csSend); m_nLevelE = v; m_bSecondRowDirty = g_bOnline; }
void CEffect_Data::SetDelayB(int v) { ModelLock l(g_csSend); m_nDelayB = v; m_bSecondRowDirty = g_bOnline; }

// These bookkeeping setters leave every dirty flag alone, since none of their values goes into a
// device row. SetIndex keeps only the low byte of index.
void CEffect_Data::SetNameItem(int item) { ModelLock l(g_csSend); m_nNameItem = item; }
void CEffect_Data::SetFirstRowItem(int item) { ModelLock l(g_csSend); m_nFirstRowItem = item; }
void CEffect_Data::SetSecondRowItem(int item) { ModelLock l(g_csSend); m_nSecondRowItem = item; }
void CEffect_Data::SetIndex(int index) { ModelLock l(g_csSend); m_nIndex = uint8_t(index); }
void CEffect_Data::SetColor(ColorRef color) { ModelLock l(g_csSend); m_color = color; }
void CEffect_Data::SetCurveColor(ArgbColor color) { ModelLock l(g_csSend); m_curveColor = color; }
void CEffect_Data::SetVisible(int visible) { ModelLock l(g_csSend); m_bVisible = visible; }
void CEffect_Data::SetNameDirty(int flag) { ModelLock l(g_csSend); m_bNameDirty = flag; }
void CEffect_Data::SetFirstRowDirty(int flag) { ModelLock l(g_csSend); m_bFirstRowDirty = flag; }
void CEffect_Data::SetSecondRowDirty(int flag) { ModelLock l(g_csSend); m_bSecondRowDirty = flag; }

// Getters take the same lock as SetFromBlock and the archive loads, so a reader never sees a
// record half replaced by either.
QString CEffect_Data::GetName() const { ModelLock l(g_csSend); return m_strName; }
int CEffect_Data::GetBalance() const { ModelLock l(g_csSend); return m_nBalance; }
int CEffect_Data::GetDelay() const { ModelLock l(g_csSend); return m_nDelay; }
int CEffect_Data::GetLevelA() const { ModelLock l(g_csSend); return m_nLevelA; }
int CEffect_Data::GetLevelB() const { ModelLock l(g_csSend); return m_nLevelB; }
int CEffect_Data::GetValueA() const { ModelLock l(g_csSend); return m_nValueA; }
int CEffect_Data::GetTime() const { ModelLock l(g_csSend); return m_nTime; }
int CEffect_Data::GetLevelC() const { ModelLock l(g_csSend); return m_nLevelC; }
int CEffect_Data::GetValueB() const { ModelLock l(g_csSend); return m_nValueB; }
int CEffect_Data::GetLevelD() const { ModelLock l(g_csSend); return m_nLevelD; }
int CEffect_Data::GetLevelE() const { ModelLock l(g_csSend); return m_nLevelE; }
int CEffect_Data::GetDelayB() const { ModelLock l(g_csSend); return m_nDelayB; }
int CEffect_Data::GetNameItem() const { ModelLock l(g_csSend); return m_nNameItem; }
int CEffect_Data::GetFirstRowItem() const { ModelLock l(g_csSend); return m_nFirstRowItem; }
int CEffect_Data::GetSecondRowItem() const { ModelLock l(g_csSend); return m_nSecondRowItem; }
int CEffect_Data::GetNameDirty() const { ModelLock l(g_csSend); return m_bNameDirty; }
int CEffect_Data::GetFirstRowDirty() const { ModelLock l(g_csSend); return m_bFirstRowDirty; }
int CEffect_Data::GetSecondRowDirty() const { ModelLock l(g_csSend); return m_bSecondRowDirty; }
int CEffect_Data::GetIndex() const { ModelLock l(g_csSend); return m_nIndex; }
ColorRef CEffect_Data::GetColor() const { ModelLock l(g_csSend); return m_color; }
void CEffect_Data::GetCurveColor(ArgbColor& color) const { ModelLock l(g_csSend); color = m_curveColor; }
int CEffect_Data::GetVisible() const { ModelLock l(g_csSend); return m_bVisible; }

// The lock covers only the lookup. The caller uses the returned filter afterwards without the
// lock.
CFilter* CEffect_Data::GetFilter(int i) { ModelLock l(g_csSend); return m_EQ.GetAt(i); }
CFilter* CEffect_Data::GetHPF() { ModelLock l(g_csSend); return m_EQ.GetHPF(); }
CFilter* CEffect_Data::GetLPF() { ModelLock l(g_csSend); return m_EQ.GetLPF(); }

// The same flag goes to all three row flags and to the equaliser's StepAllSendFreq.
void CEffect_Data::SetAllDirty(int flag)
{
    ModelLock l(g_csSend);
    m_bNameDirty = m_bFirstRowDirty = m_bSecondRowDirty = flag;
    m_EQ.StepAllSendFreq(flag);
}

void CEffect_Data::SetEqBypass(int flag)
{
    ModelLock l(g_csSend);
    m_EQ.BypassFilters(flag, m_EQ.GetSize());
}

// Caches the equaliser's all-off result in m_bAllBypass, which is the value the archive stores.
int CEffect_Data::CalcAllBypass()
{
    ModelLock l(g_csSend);
    m_bAllBypass = m_EQ.AllFiltersOff(m_EQ.GetSize());
    return m_bAllBypass;
}

int CEffect_Data::StepXover()
{
    ModelLock l(g_csSend);
    return m_EQ.StepXover();
}

// The offsets 128..134 and 136..143 line up with the in-row positions used by WriteFirstRow (0, 1,
// 2, 3, 6) and WriteSecondRow (0 to 4, 7). A block read here and written back by WriteToImage
// therefore keeps each parameter in its own byte. The bytes in between are neither read nor
// written.
void CEffect_Data::SetFromBlock(const EffectBlock& block)
{
    ModelLock l(g_csSend);
    m_strName = FixedToCString(reinterpret_cast<const char*>(block.Row(kRowName)), kRowSize);
    const uint8_t* p = block.bytes;
    m_nBalance = p[128];
    m_nDelay = p[129];
    m_nLevelA = p[130];
    m_nLevelB = p[131];
    m_nValueA = p[134];
    m_nTime = p[136];
    m_nLevelC = p[137];
    m_nValueB = p[138];
    m_nLevelD = p[139];
    m_nLevelE = p[140];
    m_nDelayB = p[143];
    // ReadXover takes g_csSend again while this call already holds it, and so does WriteToImage
    // under SendWholeChannel, so the lock is re-entered on the same thread.
    ReadXover(block.Row(kRowXover));
    m_EQ.SetBandsFromRows(block.Row(0), kBands);
}

void CEffect_Data::ReadXover(const uint8_t* row)
{
    ModelLock l(g_csSend);
    m_EQ.ReadXoverRow(row);
}

// Takes no lock, like the other row writers, because every caller already holds g_csSend. Returns
// false when the name does not fit its field.
bool CEffect_Data::WriteNameRow(uint8_t* row) const
{
    return WriteNameField(row, m_strName);
}

// Bytes 4, 5 and 7 of the row are not touched, so whatever the image held there survives. Each
// value is cut to its low byte: 300 becomes 44.
void CEffect_Data::WriteFirstRow(uint8_t* row) const
{
    row[0] = uint8_t(m_nBalance);
    row[1] = uint8_t(m_nDelay);
    row[2] = uint8_t(m_nLevelA);
    row[3] = uint8_t(m_nLevelB);
    row[6] = uint8_t(m_nValueA);
}

// Bytes 5 and 6 of the row are not touched.
void CEffect_Data::WriteSecondRow(uint8_t* row) const
{
    row[0] = uint8_t(m_nTime);
    row[1] = uint8_t(m_nLevelC);
    row[2] = uint8_t(m_nValueB);
    row[3] = uint8_t(m_nLevelD);
    row[4] = uint8_t(m_nLevelE);
    row[7] = uint8_t(m_nDelayB);
}

// Band rows are image rows 0 to 2, one per band. The crossover row gets the target frequencies
// here, whereas WriteXover writes the frequencies that have actually been sent so far.
void CEffect_Data::WriteToImage()
{
    ModelLock l(g_csSend);
    WriteNameRow(EffectRow(kRowName));
    WriteFirstRow(EffectRow(kRowFirst));
    WriteSecondRow(EffectRow(kRowSecond));
    m_EQ.WriteBandRows(EffectRow(0), kBands);
    m_EQ.WriteXoverRow(EffectRow(kRowXover), RowFreq::Target);
}

// When the name does not fit, nothing is queued and the caller gets nullptr.
std::unique_ptr<CSendData> CEffect_Data::SendName()
{
    ModelLock l(g_csSend);
    if (!WriteNameRow(EffectRow(kRowName)))
        return nullptr;
    return BuildParamFrame(kBlockEffect, m_nIndex, kRowName);
}

std::unique_ptr<CSendData> CEffect_Data::SendFirstRow()
{
    ModelLock l(g_csSend);
    WriteFirstRow(EffectRow(kRowFirst));
    return BuildParamFrame(kBlockEffect, m_nIndex, kRowFirst);
}

std::unique_ptr<CSendData> CEffect_Data::SendSecondRow()
{
    ModelLock l(g_csSend);
    WriteSecondRow(EffectRow(kRowSecond));
    return BuildParamFrame(kBlockEffect, m_nIndex, kRowSecond);
}

// Always refreshes the image's crossover row with the sent frequencies. A send of 0 updates only
// the image and builds no frame.
std::unique_ptr<CSendData> CEffect_Data::WriteXover(int send)
{
    ModelLock l(g_csSend);
    m_EQ.WriteXoverRow(EffectRow(kRowXover), RowFreq::Sent);
    return send ? BuildParamFrame(kBlockEffect, m_nIndex, kRowXover) : nullptr;
}

// A band outside the range gives nullptr before anything is written. Otherwise the band's record,
// taken at its sent frequency, goes into image row band, and item is the row number the frame
// carries.
std::unique_ptr<CSendData> CEffect_Data::SendBand(int band, int item)
{
    ModelLock l(g_csSend);
    if (band < 0 || band >= kBands || band >= m_EQ.GetBandCount())
        return nullptr;
    m_EQ.GetBandRecord(band, RowFreq::Sent).ToRow(EffectRow(band));
    return BuildParamFrame(kBlockEffect, m_nIndex, item);
}

// Rewrites every row of the block first, so the block frame carries the record as it is now.
std::unique_ptr<CSendData> CEffect_Data::SendWholeChannel(int slot)
{
    ModelLock l(g_csSend);
    WriteToImage();
    return BuildBlockFrame(slot, kBlockEffect, m_nIndex, 1, 1);
}

// The point arrays are placed for the new size before the equaliser gets its rectangle and the
// curve is recomputed. RecalcCurve then fills points that already belong to this rectangle.
void CEffect_Data::LayoutCurve(const FilterRect& rect)
{
    ModelLock l(g_csSend);
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    LayoutCurvePoints(m_ptCurve, m_ptCurveF, m_nWidth, m_nHeight);
    m_EQ.SetRect(rect);
    RecalcCurve();
}

// Recomputes the equaliser's curve and copies only its y values into the point arrays; the x
// positions stay as LayoutCurve set them.
void CEffect_Data::RecalcCurve()
{
    ModelLock l(g_csSend);
    m_EQ.CalcCurve();
    CopyCurveY(m_EQ, m_ptCurve, m_ptCurveF);
}

// Codes 0 to 99 read as right, 100 as off and 101 to 195 as left. Balance 20 gives "R_80%" and 150
// gives "L_50%"; any other value gives an empty string.
QString CEffect_Data::GetBalanceText() const
{
    ModelLock l(g_csSend);
    if (m_nBalance >= 0 && m_nBalance <= 99)
        return QString::asprintf("R_%d%%", 100 - m_nBalance);
    if (m_nBalance == 100)
        return QStringLiteral("OFF");
    if (m_nBalance >= 101 && m_nBalance <= 195)
        return QString::asprintf("L_%d%%", m_nBalance - 100);
    return QString();
}

// Delay counts in 2 ms steps, so the default 84 shows as "168ms".
QString CEffect_Data::GetDelayText() const { ModelLock l(g_csSend); return QString::asprintf("%dms", 2 * m_nDelay); }
QString CEffect_Data::GetLevelAText() const { ModelLock l(g_csSend); return QString::asprintf("%d%%", m_nLevelA); }
QString CEffect_Data::GetLevelBText() const { ModelLock l(g_csSend); return QString::asprintf("%d%%", m_nLevelB); }
QString CEffect_Data::GetLevelCText() const { ModelLock l(g_csSend); return QString::asprintf("%d%%", m_nLevelC); }
QString CEffect_Data::GetLevelDText() const { ModelLock l(g_csSend); return QString::asprintf("%d%%", m_nLevelD); }
QString CEffect_Data::GetLevelEText() const { ModelLock l(g_csSend); return QString::asprintf("%d%%", m_nLevelE); }
QString CEffect_Data::GetValueAText() const { ModelLock l(g_csSend); return QString::asprintf("%d", m_nValueA); }
QString CEffect_Data::GetValueBText() const { ModelLock l(g_csSend); return QString::asprintf("%d", m_nValueB); }
// Time counts in 0.1 s steps, so the default 18 shows as "1.8s".
QString CEffect_Data::GetTimeText() const { ModelLock l(g_csSend); return QString::asprintf("%0.1fs", m_nTime * 0.1); }
// Unlike the first delay, delay B shows 1 ms per step.
QString CEffect_Data::GetDelayBText() const { ModelLock l(g_csSend); return QString::asprintf("%dms", m_nDelayB); }

// ---- archive ---------------------------------------------------------------

bool CEffect_Data::Serialize(QDataStream& ar, bool storing)
{
    ModelLock l(g_csSend);
    ArchiveByteOrder order(ar);
    if (storing) {
        // The order of these ints must match the eleven reads below, v[0] to v[10].
        ar << m_strName << qint32(m_nBalance) << qint32(m_nDelay) << qint32(m_nLevelA) << qint32(m_nLevelB)
           << qint32(m_nValueA) << qint32(m_nTime) << qint32(m_nLevelC) << qint32(m_nValueB) << qint32(m_nLevelD)
           << qint32(m_nDelayB) << qint32(m_bAllBypass);
        return ar.status() == QDataStream::Ok && m_EQ.Serialize(ar, true);
    }
    // Everything is read into temporaries before any field changes. ApplyArchiveFields runs only
    // after both the stream check and the equaliser load pass.
    ArchiveState state;
    qint32 v[11];
    ar >> state.name;
    for (qint32& value : v)
        ar >> value;
    if (ar.status() != QDataStream::Ok || !LoadEqKeepingOld(m_EQ, ar))
        return false;
    state.balance = v[0];
    state.delay = v[1];
    state.levelA = v[2];
    state.levelB = v[3];
    state.valueA = v[4];
    state.time = v[5];
    state.levelC = v[6];
    state.valueB = v[7];
    state.levelD = v[8];
    state.delayB = v[9];
    state.allBypass = v[10];
    ApplyArchiveFields(state);
    return true;
}

// Captures every field a load can change, with the equaliser kept as its serialised bytes.
// RestoreArchiveState can then put the record back after a load is undone.
CEffect_Data::ArchiveState CEffect_Data::SaveArchiveState()
{
    ModelLock l(g_csSend);
    ArchiveState state;
    state.name = m_strName;
    state.balance = m_nBalance;
    state.delay = m_nDelay;
    state.levelA = m_nLevelA;
    state.levelB = m_nLevelB;
    state.valueA = m_nValueA;
    state.time = m_nTime;
    state.levelC = m_nLevelC;
    state.valueB = m_nValueB;
    state.levelD = m_nLevelD;
    state.delayB = m_nDelayB;
    state.allBypass = m_bAllBypass;
    state.eq = SaveEqArchive(m_EQ);
    return state;
}

// The scalar fields are applied before the equaliser is restored from its bytes.
void CEffect_Data::RestoreArchiveState(const ArchiveState& state)
{
    ModelLock l(g_csSend);
    ApplyArchiveFields(state);
    RestoreEqArchive(m_EQ, state.eq);
}

// Takes no lock of its own because both callers already hold g_csSend. Level E is not part of the
// state and keeps its current value.
void CEffect_Data::ApplyArchiveFields(const ArchiveState& state)
{
    m_strName = state.name;
    m_nBalance = state.balance;
    m_nDelay = state.delay;
    m_nLevelA = state.levelA;
    m_nLevelB = state.levelB;
    m_nValueA = state.valueA;
    m_nTime = state.time;
    m_nLevelC = state.levelC;
    m_nValueB = state.valueB;
    m_nLevelD = state.levelD;
    m_nDelayB = state.delayB;
    m_bAllBypass = state.allBypass;
}
