#pragma once
// One music input (digital, high-level, Bluetooth/phone, AUX1..3): gain, on,
// polarity, EQ mode, delay, noise gate, level row, name and a 31-band
// equaliser with high-pass and low-pass. Setters store the value and then
// copy g_bOnline into the row's dirty flag; loading a block changes no flag.
#include <cstdint>
#include <memory>

#include <QString>

#include "model/SendData.h"
#include "model/Globals.h"
#include "model/FilterEdit.h"
#include "model/KTVEQ.h"
#include "model/RecordCommon.h"

class CMusic_InData {
public:
    static constexpr int kRowBasic = 31;
    static constexpr int kRowXover = 32;
    static constexpr int kRowGate = 33;
    static constexpr int kRowLevel = 34;
    static constexpr int kRowName = 35;
    static constexpr int kShownBands = 15; // bands the input page shows and edits

    CMusic_InData() = default;
    CMusic_InData(const CMusic_InData&) = delete;
    CMusic_InData& operator=(const CMusic_InData&) = delete;
    virtual ~CMusic_InData() = default;

    void SetName(const QString& name);
    void SetGain(int code);
    void SetOn(int on);
    void SetPolarity(int polarity);
    void SetEqMode(int mode);
    void SetDelay(int code);
    void SetNoiseGate(int code);
    void SetLevel(int code);
    void SetLevelByte2(int value);
    void SetLevelByte3(int value);

    void SetNameItem(int row);
    void SetIndex(int index);
    void SetColor(ColorRef color);
    void SetCurveColor(ArgbColor color);
    void SetVisible(int visible);
    void SetBasicDirty(int flag);
    void SetNameDirty(int flag);
    void SetGateDirty(int flag);
    void SetLevelDirty(int flag);

    QString GetName() const;
    int GetGain() const; // 0 while muted
    int GetOn() const;
    int GetPolarity() const;
    int GetEqMode() const;
    int GetDelay() const;
    int GetNoiseGate() const;
    int GetLevel() const;
    int GetLevelByte2() const;
    int GetLevelByte3() const;
    int GetIndex() const;
    ColorRef GetColor() const;
    void GetCurveColor(ArgbColor& color) const;
    int GetVisible() const;
    int GetNameItem() const;
    int GetBasicItem() const { return kRowBasic; }
    int GetLevelItem() const { return kRowLevel; }
    int GetCurveOffset() const;
    int GetBasicDirty() const;
    int GetNameDirty() const;
    int GetGateDirty() const;
    int GetLevelDirty() const;

    CKTVEQ& GetEQ() { return m_EQ; }
    int GetBandCount() const { return m_EQ.GetBandCount(); }
    CFilter* GetFilter(int i); // nullptr outside the equaliser; for reading
    // Filter i under the model lock, for edits (empty outside the equaliser).
    FilterEdit EditFilter(int i) { return FilterEdit(m_EQ, i); }
    CFilter* GetHPF();
    CFilter* GetLPF();
    void BuildEQ(int lastBand, int xoverRow, int lpfFreq);

    void SetAllDirty(int flag);
    void SetEqBypass(int flag);
    int CalcAllBypass();
    void CopyFrom(const CMusic_InData& other);
    int StepXover();

    // Archive form: name, on, polarity, gain, delay, noise gate, level word,
    // level bytes 2 and 3 (32-bit each), then the equaliser. Loading sets
    // mute when the gain is 0; a load that runs short returns false and
    // leaves the record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    // Everything a load may change, so a list can undo its elements' loads.
    struct ArchiveState {
        QString name;
        int on = 0, polarity = 0, gain = 0, mute = 0, delay = 0, noiseGate = 0;
        int level = 0, levelByte2 = 0, levelByte3 = 0;
        QByteArray eq;
    };
    ArchiveState SaveArchiveState();
    void RestoreArchiveState(const ArchiveState& state);

    void SetFromBlock(const MusicBlock& block);
    void ReadBasic(const uint8_t* row);
    void ReadXover(const uint8_t* row);
    void ReadNoiseGate(const uint8_t* row);
    void ReadLevel(const uint8_t* row);

    // Row writers into g_CurrentImage; with the flag they return the row's
    // write frame. nullptr when the index is not a music input.
    std::unique_ptr<CSendData> WriteBasic(int send);
    std::unique_ptr<CSendData> WriteXover(int send);
    std::unique_ptr<CSendData> WriteNoiseGate(int send);
    std::unique_ptr<CSendData> WriteLevel(int send);
    std::unique_ptr<CSendData> SendBand(int band, int item);
    // nullptr when the name does not fit its field (the row keeps what it held).
    std::unique_ptr<CSendData> SendName();
    void WriteToImage();
    // The current block goes out whole with the targets: a ramp still under
    // way ends there (see CKTVEQ::TakeTargetsAsSent).
    void TakeTargetsAsSent();
    std::unique_ptr<CSendData> SendWholeChannel(int slot);

    void LayoutCurve(const FilterRect& rect);
    void RecalcCurve();
    const FilterPoint* GetCurvePoints() const { return m_ptCurve; }
    const CurvePointF* GetCurvePointsF() const { return m_ptCurveF; }

    QString GetGainText() const;
    QString GetPolarityText() const;
    QString GetOnText() const;
    QString GetDelayText() const;
    QString GetLevelText() const;
    QString GetNoiseGateText() const;

private:
    void ApplyArchiveFields(const ArchiveState& state);
    uint8_t* Block();
    std::unique_ptr<CSendData> Frame(int row) const;
    void PushEqMode();
    void WriteBasicRow(uint8_t* row) const;
    void WriteLevelRow(uint8_t* row) const;
    bool WriteNameRow(uint8_t* row) const;

    FilterPoint m_ptCurve[kFreqPoints]{};
    CurvePointF m_ptCurveF[kFreqPoints]{};
    int m_nCurveOffset = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    CKTVEQ m_EQ;
    QString m_strName;
    int m_nNameItem = kRowName;
    int m_nOn = 1;
    int m_nPolarity = 0;
    int m_nGain = 600;
    int m_nEqMode = 1;
    int m_bMute = 0;
    int m_nDelay = 0;
    int m_nNoiseGate = 40;
    int m_nLevel = 500;
    int m_nLevelByte2 = 0;
    int m_nLevelByte3 = 0;
    int m_bBasicDirty = 0;
    int m_bNameDirty = 0;
    int m_bGateDirty = 0;
    int m_bLevelDirty = 0;
    int m_nIndex = 0;
    ColorRef m_color = 0;
    ArgbColor m_curveColor{255, 0, 0, 0};
    int m_bAllBypass = 0;
    int m_bVisible = 1;
};
