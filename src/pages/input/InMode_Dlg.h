#pragma once
// The picture of the processor's input connectors with a button on each: a
// click chooses that connector's input source on the input page. Which
// connectors show follows the AUX layout and the page layout.
#include <QImage>
#include <QPixmap>

#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "widgets/BtnPng.h"

class CInPutDlg;

class CInMode_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 653;
    static constexpr int kPicture = 654;
    enum ConnectorId {
        IDC_CONN_HIGH = 2704,
        IDC_CONN_DIGITAL = 2705,
        IDC_CONN_AUX1 = 2706,
        IDC_CONN_AUX2 = 2707,
        IDC_CONN_AUX3 = 2708,
        IDC_CONN_4CH = 2710,
        IDC_CONN_4CH_AUX2 = 2711,
        IDC_CONN_HIDDEN5 = 2712,
        IDC_CONN_6CH = 2713,
        IDC_CONN_HIDDEN4 = 2714,
        IDC_CONN_BLUETOOTH = 2715,
    };
    static constexpr int kConnectors = 11;

    explicit CInMode_Dlg(QWidget* parent = nullptr);

    void SetParentPage(CInPutDlg* page) { m_pParentPage = page; }
    CInPutDlg* ParentPage() const { return m_pParentPage; }

    void ShowLayout();
    void CheckCurrentSource();
    void ShowBluetoothConnector(int nCmdShow);
    void ShowDigitalConnector(int nCmdShow);
    // Keeps the page's pixels under the panel (the panel draws over them).
    void CaptureBackground(const QPixmap& pagePicture);
    void ResetButtons();

    CBtnPng* Connector(int id);
    // The source a connector chooses, or -1 for an id that is no connector.
    static int SourceOf(int id);
    // The connector that shows `source` under `layout`, or 0 for none.
    static int ConnectorFor(int source, int layout);
    QImage RenderImage();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadButtonImages();
    void OnConnector(int id);

    CInPutDlg* m_pParentPage = nullptr;
    CBtnPng m_btn[kConnectors];
    QPixmap m_background;
    resources::ArtFace m_picture;
    int m_nPicHeight = 0;
    int m_nPicWidth = 0;
};
