#pragma once
// The microphone input: level, on, polarity, EQ mode, delay, volume, noise
// gate, level row, an 8-byte name and a 9-band equaliser with high-pass and
// low-pass. Only its image side is live: it loads from every image and is
// written back into g_CurrentImage; the scheduler never sends its rows.
#include <cstdint>
#include <memory>

#include <QString>

#include "model/SendData.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/RecordCommon.h"

class CMIC_InData {
public:
    static constexpr int kRowBasic = 9;
    static constexpr int kRowXover = 10;
    static constexpr int kRowGate = 11;
    static constexpr int kRowLevel = 12;
    static constexpr int kRowName = 13;
    static constexpr int kBands = 9;

    CMIC_InData() = default;
    CMIC_InData(const CMIC_InData&) = delete;
    CMIC_InData& operator=(const CMIC_InData&) = delete;
    virtual ~CMIC_InData() = default;

    void SetName(const QString& name); // first 8 bytes
    void SetLevel(int level);
    void SetVolume(int volume);
    void SetMute(int flag);
    void SetDelay(int code);
    void SetOn(int on);
    void SetPolarity(int polarity);
    void SetEqMode(int mode);
    void SetNoiseGate(int code);
    void SetLevelWord(int code);
    void SetLevelByte2(int value);
    void SetLevelByte3(int value);

    void SetNameItem(int row);
    void SetBasicItem(int row);
    void SetGateItem(int row);
    void SetLevelItem(int row);
    void SetIndex(int index);
    void SetColor(ColorRef color);
    void SetCurveColor(ArgbColor color);
    void SetVisible(int visible);
    void SetBasicDirty(int flag);
    void SetNameDirty(int flag);
    void SetGateDirty(int flag);
    void SetLevelDirty(int flag);

    QString GetName() const;
    const char* GetNameBuffer() const { return m_szName; }
    int GetLevel() const;
    int GetVolume() const; // 0 while muted
    int GetMute() const;
    int GetDelay() const;
    int GetOn() const;
    int GetPolarity() const;
    int GetEqMode() const;
    int GetNoiseGate() const;
    int GetLevelWord() const;
    int GetLevelByte2() const;
    int GetLevelByte3() const;
    int GetIndex() const;
    ColorRef GetColor() const;
    void GetCurveColor(ArgbColor& color) const;
    int GetVisible() const;
    int GetCurveOffset() const;
    int GetNameItem() const;
    int GetBasicItem() const;
    int GetGateItem() const;
    int GetLevelItem() const;
    int GetBasicDirty() const;
    int GetNameDirty() const;
    int GetGateDirty() const;
    int GetLevelDirty() const;

    CKTVEQ& GetEQ() { return m_EQ; }
    int GetBandCount() const { return m_EQ.GetSize(); } // crossovers included
    CFilter* GetFilter(int i);
    CFilter* GetHPF();
    CFilter* GetLPF();
    void BuildEQ(int lastBand, int xoverRow, int lpfFreq);

    void SetAllDirty(int flag);
    void SetEqBypass(int flag);
    int CalcAllBypass();
    void CopyFrom(const CMIC_InData& other);
    int StepXover();

    void SetFromBlock(const MicBlock& block);
    // Row readers with the loader's reads; the crossover reader applies its
    // values as loaded rather than as edits. Nothing calls them.
    void ReadBasic(const uint8_t* row);
    void ReadXover(const uint8_t* row);
    void ReadNoiseGate(const uint8_t* row);
    void ReadLevel(const uint8_t* row);

    // Archive form: name (at most 8 characters), level, on, polarity, EQ
    // mode, volume, delay, noise gate (32-bit each), level word (16-bit),
    // level bytes 2 and 3, all-bypass (32-bit each), then the equaliser.
    // Loading sets mute when the volume is 0; a load that runs short
    // returns false and leaves the record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    // Everything a load may change, so a list can undo its elements' loads.
    struct ArchiveState {
        char name[kRowSize]{};
        int level = 0, on = 0, polarity = 0, eqMode = 0, volume = 0, mute = 0, delay = 0, noiseGate = 0;
        int levelWord = 0, levelByte2 = 0, levelByte3 = 0, allBypass = 0;
        QByteArray eq;
    };
    ArchiveState SaveArchiveState();
    void RestoreArchiveState(const ArchiveState& state);

    // Row writers into g_CurrentImage; with the flag they return the row's
    // write frame. Nothing is written and nullptr comes back when the index
    // is not the microphone's.
    std::unique_ptr<CSendData> WriteBasic(int send);
    std::unique_ptr<CSendData> WriteXover(int send);
    std::unique_ptr<CSendData> WriteNoiseGate(int send);
    std::unique_ptr<CSendData> WriteLevel(int send);
    std::unique_ptr<CSendData> SendBand(int band, int item);
    std::unique_ptr<CSendData> SendName(int send);
    void WriteToImage();
    std::unique_ptr<CSendData> SendWholeChannel(int slot);

    void LayoutCurve(const FilterRect& rect);
    void RecalcCurve();
    const FilterPoint* GetCurvePoints() const { return m_ptCurve; }
    const CurvePointF* GetCurvePointsF() const { return m_ptCurveF; }

    QString GetLevelText() const;
    QString GetVolumeText() const;
    QString GetPolarityText() const;
    QString GetOnText() const;
    QString GetDelayText() const;
    QString GetLevelWordText() const;
    QString GetNoiseGateText() const;

private:
    void ApplyArchiveFields(const ArchiveState& state);
    uint8_t* Block();
    std::unique_ptr<CSendData> Frame(int row) const;
    void WriteBasicRow(uint8_t* row) const;
    void WriteLevelRow(uint8_t* row) const;

    FilterPoint m_ptCurve[kFreqPoints]{};
    CurvePointF m_ptCurveF[kFreqPoints]{};
    int m_nCurveOffset = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    CKTVEQ m_EQ;
    char m_szName[kRowSize]{};
    int m_nNameItem = kRowName;
    int m_nLevel = 0;
    int m_nOn = 1;
    int m_nEqMode = 1;
    int m_nPolarity = 0;
    int m_nDelay = 0;
    int m_nVolume = 400;
    int m_bMute = 0;
    int m_nBasicItem = kRowBasic;
    int m_nNoiseGate = 40;
    int m_nGateItem = kRowGate;
    int16_t m_nLevelWord = 500;
    int m_nLevelByte2 = 0;
    int m_nLevelByte3 = 0;
    int m_nLevelItem = kRowLevel;
    int m_nIndex = 0;
    ColorRef m_color = 0;
    ArgbColor m_curveColor{255, 0, 0, 0};
    int m_bVisible = 1;
    int m_bBasicDirty = 0;
    int m_bNameDirty = 0;
    int m_bGateDirty = 0;
    int m_bLevelDirty = 0;
    int m_bAllBypass = 0;
};
