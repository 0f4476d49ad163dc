#pragma once
// The About dialog of the settings menu: a picture of the device, the
// device's identity and the software version.
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CTransparentStatic;
class CHyLink;

class CVersionDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_VERSION;
    static constexpr int kPictureNoDevice = 916;
    static constexpr int kPictureEight = 275;
    static constexpr int kPictureSix = 903;

    explicit CVersionDlg(QWidget* parent = nullptr);

    // Read from the view before the dialog runs.
    int m_bSixOutputs = 0;
    int m_bEverConnected = 0;

    // The version tag for a device kind.
    static QString SoftwareTag(bool sixOutputs, bool oldDevice);
    int PictureId() const { return m_nPicture; }
    CTransparentStatic* Line(int id) const;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    CTransparentStatic* m_pLines[4] = {};
    CHyLink* m_pLink = nullptr;
    int m_nPicture = 0;
};
