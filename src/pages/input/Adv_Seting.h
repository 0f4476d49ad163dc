#pragma once
// The advanced settings dialog: the second input source with the mixer's
// threshold, attenuation and release, the music group delay and noise
// threshold, the WiFi module's address and port, each output's limiter
// chosen from a channel list that shows roles and link partners, the switch
// that overlays all outputs' curves, and the factory reset. The dialog
// reaches the view only through the functions the view hands it.
#include <QPixmap>
#include <QString>

#include "platform/gui/Dialog.h"
#include "model/PresetImage.h"
#include "resources/ResourceIds.h"

class CAdv_ComBox;
class CBitButton;
class CCOM_EXT_LIMStatic;
class CPageHost;
class CFontStatic;
class CKTV_Data;
class CKTV_OutData;
class CListCtrlCl;
class CNumEdit;
class CNumSpin;
class QLineEdit;
class QMenu;

class CAdv_Seting : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_ADVANCED;
    static constexpr int kRowHeight = 18;
    static constexpr platform::COLORREF kListBk = 0x808080;
    static constexpr platform::COLORREF kLinkMark = 0x0000FF;
    static constexpr int kFactoryResetItem = SYS_ITEM_WIFI_RESET; // the factory-default command

    explicit CAdv_Seting(QWidget* parent = nullptr);
    ~CAdv_Seting() override;

    // The view (device commands, pending system items, the input page and
    // the curve setting) and the data root, both set before the dialog runs.
    void SetHost(CPageHost* host) { m_pHost = host; }
    void SetData(CKTV_Data* data) { m_pData = data; }

    // Entry points of the view while the dialog is open.
    void RefreshFromGlobals();
    void UpdateInputButton();
    void EnableResetButton(bool enable);
    void ShowNetAddress();

    void SelectSecondSource(int source);
    void SelectRow(int row);
    int CurrentRow() const { return m_nRow; }

    CNumEdit* Edit(int id) const;
    CNumSpin* SpinOf(int editId) const;
    CListCtrlCl* ChannelList() const { return m_pList; }
    QLineEdit* AddressEdit() const { return m_pIp; }
    CBitButton* Button(int id) const;
    QMenu* SourceMenu() const { return m_pMenu; }
    CCOM_EXT_LIMStatic* Graph() const { return m_pGraph; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pair {
        int edit, spin;
        CNumEdit* pEdit;
        CNumSpin* pSpin;
    };
    Pair* FindPair(int id);
    void SetupPair(int editId, int min, int max, int type, double step, double offset, const QString& unit, int chars);
    void ComposePictures();
    void ApplyLanguage();
    void FillFromGlobals();
    void ShowRoleNames();
    void ClearLinkMarks(int row);
    void ShowLinkMarks(int row);
    bool IsPartner(int row, int i) const;
    void LoadLimiter();
    void EnableMixerThreshold();
    void OnListClick(int row);
    void OnSourcePopup();
    void OnAdvancedValue(int editId);
    void OnLimiter(int editId);
    void OnPortChange();
    void OnPortKillFocus();
    void OnAddressChange();
    void OnApplyNetwork();
    void OnCurveOverlay();
    void OnFactoryReset();
    void OnFocusNext(int id, int key);
    void ThresholdHighlightsOff();

    CPageHost* m_pHost = nullptr;
    CKTV_Data* m_pData = nullptr;
    CKTV_OutData* m_pOutData = nullptr;
    int m_nRow = 0;
    int m_nPort = 0;
    QString m_strLink, m_strEdit;
    QPixmap m_bmpEn, m_bmpCn;
    std::vector<Pair> m_pairs;
    CNumEdit* m_pPort = nullptr;
    QLineEdit* m_pIp = nullptr;
    CListCtrlCl* m_pList = nullptr;
    CCOM_EXT_LIMStatic* m_pGraph = nullptr;
    CAdv_ComBox* m_pCombo = nullptr;
    CFontStatic* m_pOverlayText = nullptr;
    CBitButton* m_pSource = nullptr;
    CBitButton* m_pApply = nullptr;
    CBitButton* m_pReset = nullptr;
    CBitButton* m_pOverlay = nullptr;
    CBitButton* m_pClose = nullptr;
    QMenu* m_pMenu = nullptr;
};
