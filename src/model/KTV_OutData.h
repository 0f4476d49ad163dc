#pragma once
// One output channel as the program holds it: equaliser (31 bands, high-pass
// and low-pass), on/off, polarity, gain, delay, EQ mode, speaker role,
// limiter, compressor with its source bits, six mix levels, name, the drawn
// curve and one dirty flag per row group of its output block.
//
// Setters store the value and then copy g_bOnline into the row's dirty flag,
// so edits made offline are never sent. Gain, EQ mode, compressor and limiter
// edits are copied to the other outputs of the same nonzero link group.
#include <cstdint>
#include <memory>

#include <QString>

#include "model/SendData.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/PresetImage.h"
#include "model/RecordCommon.h"

class CKTV_OutData {
public:
    static constexpr int kBands = 31;
    static constexpr int kShownBands = 10; // bands the output pages show, bypass and test

    CKTV_OutData();
    CKTV_OutData(const CKTV_OutData&) = delete;
    CKTV_OutData& operator=(const CKTV_OutData&) = delete;
    virtual ~CKTV_OutData() = default;

    // Setters with a dirty flag (see the class comment).
    void SetName(const QString& name);
    void SetGain(int code);
    void SetMute(int flag);
    void SetDelay(int code);
    void SetOn(int on);
    void SetPolarity(int polarity);
    void SetEqMode(int mode);
    void SetRole(int role);
    void SetRoleNoXover(int role);
    // The role and a crossover loaded with it (a tweeter's guarded): sent as
    // it stands, no ramp, nothing marked dirty.
    void SetRoleAndXover(int role, const XoverRecord& xover);
    void SetRoleAndSend(int role);
    void SetDefaultXover(int role);
    void SetCompThreshold(int code);
    void SetCompAttack(int code);
    void SetCompRelease(int code);
    void SetCompRatio(int code);
    void SetSourceBits(int bits);
    void SetLimitThreshold(int code);
    void SetLimitAttack(int code);
    void SetLimitRelease(int code);
    void SetMixLevel1(int level) { SetMixLevel(0, level); }
    void SetMixLevel2(int level) { SetMixLevel(1, level); }
    void SetMixLevel3(int level) { SetMixLevel(2, level); }
    void SetMixLevel4(int level) { SetMixLevel(3, level); }
    void SetMixLevel5(int level) { SetMixLevel(4, level); }
    void SetMixLevel6(int level) { SetMixLevel(5, level); }
    // Mix level n (0..5); other n are ignored.
    void SetMixLevel(int n, int level);
    void SetEqBypass(int on);
    void SetIndex(int index);
    void SetColor(ColorRef color);
    void SetCurveColor(ArgbColor color);

    // Legacy levels: kept and copied between linked outputs, never sent.
    void SetInLOff(int flag);
    void SetInROff(int flag);
    void SetInLevelL(int level);
    void SetInLevelR(int level);
    void SetLevel3(int level);
    void SetLevel4(int level);
    void SetLevel6(int level);
    void SetBalance(int balance);
    void SetSwitchBits(int bits);

    void SetNameDirty(int flag);
    void SetBasicDirty(int flag);
    void SetLimitDirty(int flag);
    void SetCompDirty(int flag);
    void SetMixDirty(int flag);
    void SetWholeDirty(int flag);
    void SetLevelDirty(int flag);
    // Row flags (not name, not whole channel) := flag; each filter steps its sent frequency.
    void SetAllDirty(int flag);

    // Without dirty flag or link copy.
    void SetLimiter(int threshold, int attack, int release);
    void SetCompRow(const uint8_t row[kRowSize]);

    void BuildEQ(int lastBand, int xoverIndex, int hpfDragKind, int hpfFreq, int lpfFreq);

    // Getters.
    int GetIndex() const;
    QString GetName() const;
    int GetGain() const; // 0 while muted
    int GetMute() const;
    int GetDelay() const;
    int GetOn() const;
    int GetPolarity() const;
    int GetRole() const;
    int GetEqMode() const;
    int GetCompThreshold() const;
    int GetCompAttack() const;
    int GetCompRelease() const;
    int GetCompRatio() const { return 0; } // the device has no ratio field
    int GetSourceBits() const;
    int GetLimitThreshold() const;
    int GetLimitAttack() const;
    int GetLimitRelease() const;
    void GetLimiter(int& threshold, int& attack, int& release) const;
    void GetCompRow(uint8_t row[kRowSize]) const;
    int GetMixLevel(int n) const;
    int GetMixLevel1() const { return GetMixLevel(0); }
    int GetMixLevel2() const { return GetMixLevel(1); }
    int GetMixLevel3() const { return GetMixLevel(2); }
    int GetMixLevel4() const { return GetMixLevel(3); }
    int GetMixLevel5() const { return GetMixLevel(4); }
    int GetMixLevel6() const { return GetMixLevel(5); }
    ColorRef GetColor() const;
    ArgbColor GetCurveColor() const;
    int GetInLevelL() const;
    int GetInLevelR() const;
    int GetInLOff() const;
    int GetInROff() const;
    int GetLevel6() const;

    int GetNameDirty() const;
    int GetBasicDirty() const;
    int GetLimitDirty() const;
    int GetCompDirty() const;
    int GetMixDirty() const;
    int GetWholeDirty() const;
    int GetLevelDirty() const;

    CKTVEQ& GetEQ() { return m_EQ; }
    const CKTVEQ& GetEQ() const { return m_EQ; }
    // Filter i (bands, then HPF, then LPF); nullptr outside the equaliser.
    // For reading; edits go through EditFilter, which holds the model lock.
    CFilter* GetFilter(int i);
    FilterEdit EditFilter(int i) { return FilterEdit(m_EQ, i); }
    CFilter* GetHPF();
    CFilter* GetLPF();
    int GetHPFIndex() const { return kBands; }
    int GetLPFIndex() const { return kBands + 1; }
    int GetHPFIndexByte();
    int GetBandCount() const { return kShownBands; }
    int CalcAllBypass();

    // Loading from an output block: no dirty flag changes, every filter ends clean.
    void SetFromBlock(const OutBlock& block);
    void ReadBasic(const uint8_t row[kRowSize]);
    void SetXoverFromRecord(const XoverRecord& xover);
    void ReadMix(const uint8_t row[kRowSize]);

    // Row writers: write the row into g_CurrentImage; with the flag, return
    // the one-row write frame of it. nullptr when the record's index is not
    // an output.
    std::unique_ptr<CSendData> WriteBasic(int send);
    std::unique_ptr<CSendData> WriteXover(int send);
    std::unique_ptr<CSendData> WriteXoverTarget();
    void GetXoverRecord(XoverRecord& xover);
    std::unique_ptr<CSendData> WriteComp(int send);
    std::unique_ptr<CSendData> WriteLimit(int send);
    std::unique_ptr<CSendData> WriteMix(int send);
    std::unique_ptr<CSendData> SendBand(int band, int row);
    std::unique_ptr<CSendData> SendName();
    // The whole block; nullptr (nothing written) when the name does not fit its field.
    std::unique_ptr<CSendData> SendWholeChannel(int slot);
    std::unique_ptr<CSendData> SendWholeIfNamed(const QByteArray& password);
    // Rows 0..35 without frames (mix row 33 bytes 0..5 only); name row 36
    // stays. Filters write their targets.
    void WriteToImage();
    // The current block goes out whole with the targets: a ramp still under
    // way ends there (see CKTVEQ::TakeTargetsAsSent).
    void TakeTargetsAsSent();
    // Steps a dirty crossover one octave; true when either was dirty.
    int StepXover();

    void CopyDspFrom(const CKTV_OutData& other);
    void CopyFrom(const CKTV_OutData& other);

    // Archive form: name, on, polarity, gain, delay, role, IN L, IN R,
    // level 6, balance, limiter attack, threshold and release, all-bypass,
    // then the equaliser. Loading derives mute and the legacy off flags; a
    // load that runs short returns false and leaves the record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    // Everything a load may change, so a list can undo its elements' loads
    // when a later element runs short.
    struct ArchiveState {
        QString name;
        int on = 0, polarity = 0, gain = 0, mute = 0, delay = 0, role = 0;
        int inL = 0, inR = 0, level6 = 0, balance = 0;
        int limitAttack = 0, limitThreshold = 0, limitRelease = 0, allBypass = 0;
        int inLOff = 0, inROff = 0, level6Off = 0;
        QByteArray eq;
    };
    ArchiveState SaveArchiveState();
    void RestoreArchiveState(const ArchiveState& state);

    // Drawn curve.
    void LayoutCurve(const FilterRect& rect);
    void RecalcCurve();
    const FilterPoint* GetCurvePoints() const { return m_ptCurve; }
    const float* GetCurveX() const { return m_fCurveX; }
    const float* GetCurveY() const { return m_fCurveY; }
    int GetZeroLine() const { return m_nZeroLine; }

    // Report texts.
    QString GetGainText() const;
    QString GetPolarityText() const;
    QString GetOnText() const;
    QString GetDelayText() const;
    QString GetThresholdText() const;
    QString GetAttackText() const;
    QString GetReleaseText() const;
    QString GetInLText() const;
    QString GetInRText() const;
    QString GetLevel6Text() const;
    QString GetBlankTextA() const { return QString(); }
    QString GetBlankTextB() const { return QString(); }

private:
    void ApplyArchiveFields(const ArchiveState& state);
    uint8_t* ImageRow(int row);
    std::unique_ptr<CSendData> Frame(int row) const;
    void PushEqMode();
    void PropagateBasic();
    void PropagateComp();
    void PropagateLimit();
    void PropagateLegacy();
    template <typename Fn>
    void ForEachLinked(Fn fn);
    void WriteBasicRow(uint8_t* row) const;
    void WriteXoverRow(uint8_t* row, RowFreq freq);
    void WriteCompRow(uint8_t* row) const;
    void WriteLimitRow(uint8_t* row) const;

    FilterPoint m_ptCurve[kFreqPoints]{};
    float m_fCurveX[kFreqPoints]{};
    float m_fCurveY[kFreqPoints]{};
    int m_nZeroLine = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    QString m_strName;
    CKTVEQ m_EQ;
    int m_nPolarity = 0;
    int m_nOn = 1;
    int m_nGain = 600;
    int m_bMute = 0;
    int m_nDelay = 0;
    int m_nEqMode = 0;
    int m_nRole = 0;
    int m_nLimitThreshold = 420;
    int m_nLimitAttack = 56;
    int m_nLimitRelease = 100;
    int m_nCompThreshold = 300;
    int m_nCompAttack = 56;
    int m_nCompRelease = 100;
    int m_nSourceBits = 0;
    int m_nInL = 50;
    int m_nInR = 50;
    int m_nLevel3 = 50;
    int m_nLevel4 = 40;
    int m_nLevel6 = 80;
    int m_nBalance = 50;
    int m_nSwitchBits = 16;
    int m_bInLOff = 1;
    int m_bInROff = 1;
    int m_bLevel3Off = 0;
    int m_bLevel4Off = 0;
    int m_bLevel6Off = 0;
    uint8_t m_byMix[6] = {100, 100, 100, 100, 100, 100};
    int m_bNameDirty = 0;
    int m_bLevelDirty = 0;
    int m_bBasicDirty = 0;
    int m_bLimitDirty = 0;
    int m_bCompDirty = 0;
    int m_bMixDirty = 0;
    int m_nIndex = 0;
    ColorRef m_color = 0;
    ArgbColor m_curveColor{255, 0, 0, 0};
    int m_bAllBypass = 0;
    int m_bWholeDirty = 0;
};
