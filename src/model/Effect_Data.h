#pragma once
// The effect block: eleven one-byte effect parameters, an 8-byte name and a
// 3-band equaliser with high-pass and low-pass. Only its image side and its
// curve are live: nothing schedules its rows for sending.
#include <cstdint>
#include <memory>

#include <QString>

#include "model/SendData.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/RecordCommon.h"

class CEffect_Data {
public:
    // Rows of the effect block in the image.
    static constexpr int kRowXover = 15;
    static constexpr int kRowFirst = 16;
    static constexpr int kRowSecond = 17;
    static constexpr int kRowName = 18;
    static constexpr int kBands = 3;

    CEffect_Data();
    CEffect_Data(const CEffect_Data&) = delete;
    CEffect_Data& operator=(const CEffect_Data&) = delete;
    virtual ~CEffect_Data() = default;

    void SetName(const QString& name);
    void SetBalance(int v);
    void SetDelay(int v);
    void SetLevelA(int v);
    void SetLevelB(int v);
    void SetValueA(int v);
    void SetTime(int v);
    void SetLevelC(int v);
    void SetValueB(int v);
    void SetLevelD(int v);
    void SetLevelE(int v);
    void SetDelayB(int v);

    void SetNameItem(int item);
    void SetFirstRowItem(int item);
    void SetSecondRowItem(int item);
    void SetIndex(int index);
    void SetColor(ColorRef color);
    void SetCurveColor(ArgbColor color);
    void SetVisible(int visible);
    void SetNameDirty(int flag);
    void SetFirstRowDirty(int flag);
    void SetSecondRowDirty(int flag);

    QString GetName() const;
    int GetBalance() const;
    int GetDelay() const;
    int GetLevelA() const;
    int GetLevelB() const;
    int GetValueA() const;
    int GetTime() const;
    int GetLevelC() const;
    int GetValueB() const;
    int GetLevelD() const;
    int GetLevelE() const;
    int GetDelayB() const;
    int GetNameItem() const;
    int GetFirstRowItem() const;
    int GetSecondRowItem() const;
    int GetNameDirty() const;
    int GetFirstRowDirty() const;
    int GetSecondRowDirty() const;
    int GetCurveOffset() const { return 0; }
    int GetIndex() const;
    ColorRef GetColor() const;
    void GetCurveColor(ArgbColor& color) const;
    int GetVisible() const;

    CKTVEQ& GetEQ() { return m_EQ; }
    int GetFilterCount() const { return m_EQ.GetSize(); }
    CFilter* GetFilter(int i);
    CFilter* GetHPF();
    CFilter* GetLPF();

    void SetAllDirty(int flag);
    void SetEqBypass(int flag);
    int CalcAllBypass();
    int StepXover();

    // Archive form: name, balance, delay, levels A and B, value A, time,
    // level C, value B, level D, delay B, all-bypass (32-bit each; level E is
    // not stored), then the equaliser. A load that runs short returns false
    // and leaves the record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    // Everything a load may change, so the data root can undo its loads.
    struct ArchiveState {
        QString name;
        int balance = 0, delay = 0, levelA = 0, levelB = 0, valueA = 0, time = 0;
        int levelC = 0, valueB = 0, levelD = 0, delayB = 0, allBypass = 0;
        QByteArray eq;
    };
    ArchiveState SaveArchiveState();
    void RestoreArchiveState(const ArchiveState& state);

    void SetFromBlock(const EffectBlock& block);
    void ReadXover(const uint8_t* row);
    void WriteToImage();

    // Senders. The one-row frame carries the image row it names, so these
    // address the rows by their image numbers (15 to 18). SendName gives
    // nullptr when the name does not fit its field.
    std::unique_ptr<CSendData> SendName();
    std::unique_ptr<CSendData> SendFirstRow();
    std::unique_ptr<CSendData> SendSecondRow();
    std::unique_ptr<CSendData> WriteXover(int send);
    std::unique_ptr<CSendData> SendBand(int band, int item);
    std::unique_ptr<CSendData> SendWholeChannel(int slot);

    void LayoutCurve(const FilterRect& rect);
    void RecalcCurve();
    const FilterPoint* GetCurvePoints() const { return m_ptCurve; }
    const CurvePointF* GetCurvePointsF() const { return m_ptCurveF; }

    QString GetBalanceText() const;
    QString GetDelayText() const;
    QString GetLevelAText() const;
    QString GetLevelBText() const;
    QString GetLevelCText() const;
    QString GetLevelDText() const;
    QString GetLevelEText() const;
    QString GetValueAText() const;
    QString GetValueBText() const;
    QString GetTimeText() const;
    QString GetDelayBText() const;

private:
    void ApplyArchiveFields(const ArchiveState& state);
    bool WriteNameRow(uint8_t* row) const;
    void WriteFirstRow(uint8_t* row) const;
    void WriteSecondRow(uint8_t* row) const;

    QString m_strName = QStringLiteral("Effect");
    int m_nNameItem = 11;
    int m_nBalance = 20;
    int m_nDelay = 84;
    int m_nLevelB = 68;
    int m_nValueA = 0;
    int m_nLevelA = 50;
    int m_nFirstRowItem = 9;
    int m_nLevelE = 50;
    int m_nTime = 18;
    int m_nLevelC = 50;
    int m_nValueB = 0;
    int m_nLevelD = 40;
    int m_nDelayB = 0;
    int m_nSecondRowItem = 10;
    CKTVEQ m_EQ;
    FilterPoint m_ptCurve[kFreqPoints]{};
    CurvePointF m_ptCurveF[kFreqPoints]{};
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nIndex = 0;
    ColorRef m_color = MakeColorRef(255, 0, 0);
    ArgbColor m_curveColor;
    int m_bAllBypass = 0;
    int m_bVisible = 1;
    int m_bNameDirty = 0;
    int m_bFirstRowDirty = 0;
    int m_bSecondRowDirty = 0;
};
