#pragma once
// One output's strip in the row below the pages: select button, level fader
// and edit, on/off and polarity buttons, delay edit, four mix switches and
// the link button that builds link groups. Edits go into the output's record
// (whose setters mark the rows to send) and are reported to the view by
// posted messages so it can mirror them on the other pages.

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/LegalRanges.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "resources/ResourceIds.h"
#include "widgets/BitButton.h"

class CKTV_OutData;
class CPageHost;
class QMenu;

class COutRoute_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_OUT_ROUTE;
    static constexpr int kMixSwitches = 6;
    static constexpr int kLevelMax = legal::kOutLevelMax;
    static constexpr int kDelayMax = legal::kDelayMax;
    static constexpr platform::COLORREF kCurrentFrame = 0x27C80D; // RGB(13, 200, 39)

    explicit COutRoute_Dlg(QWidget* parent = nullptr);
    ~COutRoute_Dlg() override;

    // Set by the view before the strip is used: its services and notify window.
    void SetHost(CPageHost* host);

    // Operations the view (and the master panel) call; none sends anything.
    void SetSelected(int selected);
    void SetLevel(int code);
    void SetOnState(int on);
    void SetPolarityState(int polarity);
    void SetDelayValue(int code);
    // 0 milliseconds, 1 inches, 2 centimetres; other values change nothing.
    void SetDelayUnit(int unit);
    void SetMixOn(int k, int on); // switch k = 1..6
    void SetMixOn1(int on) { SetMixOn(1, on); }
    void SetMixOn2(int on) { SetMixOn(2, on); }
    void SetMixOn3(int on) { SetMixOn(3, on); }
    void SetMixOn4(int on) { SetMixOn(4, on); }
    void SetMixOn5(int on) { SetMixOn(5, on); }
    void SetMixOn6(int on) { SetMixOn(6, on); }
    virtual void EnableStrip(int enable);
    // Re-applies the link button's faces of the current language.
    void UpdateLinkFaces();
    int LevelPos() const { return m_sliderLevel.GetPos(); }
    int IsSelected() const { return m_btnSelect.GetCheck(); }
    int IsLinkChecked() const { return m_btnLink.GetCheck(); }

    int m_nChannel = 0;
    CKTV_OutData* m_pOutData = nullptr;
    platform::MessageTarget* m_pNotifyWnd = nullptr;

    CNumSpin m_spinDelay;
    CNumEdit m_editDelay;
    CBitmapSlider m_sliderLevel;
    CNumEdit m_editLevel;
    CNumSpin m_spinLevel;
    CBitButton m_btnSelect;
    CBitButton m_btnPolarity;
    CBitButton m_btnRole;
    CBitButton m_btnOn;
    CBitButton m_btnLink;
    CBitButton m_btnMix[kMixSwitches];
    int m_bMixOn[kMixSwitches] = {};
    int m_nPolarity = 0;
    int m_bOn = 0;
    int m_nLevel = 0;
    int m_bOnShown = 0;
    int m_nPolarityShown = 0;
    int m_nLinkBmpCn[10] = {};
    int m_nLinkBmpEn[10] = {};
    int m_nClickKind = 0;
    uint8_t m_byRoleMenuState[36] = {};
    int m_bRoleMenuOpen = 0;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the copy or role menu at a screen position and returns the
    // chosen command (0 for none); tests answer it without a popup.
    virtual int RunCopyMenu(QMenu& menu, const QPoint& globalPos);

private:
    void OnLevelEdit();
    void OnFaderMoved(int controlId, bool released);
    void ApplyPartnerRule(int level);
    void OnOnOff();
    void OnPolarity();
    void OnDelay(int id);
    void OnMixSwitch(int k);
    void OnLinkClick(int kind);
    // Link-group building blocks; false when no slot is free.
    bool StartGroup(bool byDoubleClick);
    void JoinGroupOf(int k);
    // Takes this output out of its slot (the right-click and double-click
    // leave); returns the slot it left.
    int LeaveSlot();
    // A leave by click: selection marks, an emptied slot, and the remembered
    // slot when the output may rejoin.
    void LeaveAndRelease(bool remember);
    void WriteLinkByte();
    void OnCopy();
    void OnPaste(bool fromMenu);
    void ShowCopyMenu(const QPoint& globalPos);
    // The hidden role button: the role menu with this output's own role free.
    void OnRoleButton();

    CPageHost* m_pHost = nullptr;
    resources::ArtFace m_bmpBackCn;
    resources::ArtFace m_bmpBackEn;
};
