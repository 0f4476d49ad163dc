#pragma once
// The system page: for every output at once the limiter (level, attack,
// release) and the compressor (level, ratio, attack, release), and the noise
// gate of the first music input. Each change goes straight into the output
// record, whose setter copies it to the outputs of the same link group and
// marks the row for sending; the page then shows the partners' new values.
#include <array>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CCOM_EXT_LIMStatic;
class CFontStatic;
class CKTV_Data;
class CKTV_OutData;
class CNumEdit;
class CNumSpin;

class CCurSYSDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_SYSTEM;
    static constexpr int kOutputs = 8;
    enum Value { LimLevel, LimAttack, LimRelease, CompLevel, CompRatio, CompAttack, CompRelease, kValues };

    explicit CCurSYSDlg(QWidget* parent = nullptr);
    ~CCurSYSDlg() override;

    void SetData(CKTV_Data* data) { m_pData = data; }

    static int EditId(Value v, int output);
    static int SpinId(Value v, int output);
    // Null for outputs the device does not have.
    CNumEdit* Edit(Value v, int output) const;
    CNumSpin* Spin(Value v, int output) const;
    CNumEdit* NoiseEdit() const { return m_pNoiseEdit; }
    CCOM_EXT_LIMStatic* Graph(int output) const;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;

private:
    void SetupChannels();
    void LoadValues();
    void OnValue(Value v, int n);
    void OnNoiseGate();
    void OnInputSelect(int n);
    // Shows value v of every link partner of n again, from its record.
    void UpdatePartners(Value v, int n);
    void ShowValue(Value v, int output);
    void RefreshGraph(int output);
    CKTV_OutData* Out(int output) const;
    int Outputs() const;

    CKTV_Data* m_pData = nullptr;
    std::array<std::array<CNumEdit*, kOutputs>, kValues> m_pEdit{};
    std::array<std::array<CNumSpin*, kOutputs>, kValues> m_pSpin{};
    std::array<CCOM_EXT_LIMStatic*, kOutputs> m_pGraph{};
    CNumEdit* m_pNoiseEdit = nullptr;
    CNumSpin* m_pNoiseSpin = nullptr;
    int m_nRatio = 1; // seeds the ratio fields: the device keeps no ratio
};
