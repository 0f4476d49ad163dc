/*
 * Builds the About dialog from its template. DoDataExchange binds four text lines and a link
 * control, once each. OnInitDialog sets the captions, copies the device identity under the send
 * lock, and fills the device and software lines. It then picks the device picture from the
 * connection state and the output count. Quit closes the dialog with IDOK, and Help is swallowed.
 */
#include "app/VersionDlg.h"

#include <QBrush>

#include "app/HyLink.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "model/DataDefine.h"
#include "model/PresetImage.h"
#include "model/SendDataQueue.h"
#include "platform/gui/Static.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "widgets/TransparentStatic.h"

using namespace platform;

namespace {
// The order here matches the indices of m_pLines, so Line and DoDataExchange share one mapping
// from control id to pointer.
constexpr int kLineIds[4] = {IDC_VERSION_BLANK, IDC_VERSION_DEVICE, IDC_VERSION_SOFTWARE, IDC_VERSION_NOTICE};
}

CVersionDlg::CVersionDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    if (g_brDialogBk)
        SetBackgroundColor(g_brDialogBk->color());
}

// Returns nullptr for an id outside kLineIds. OnInitDialog dereferences the result for the device
// and software ids, so it relies on DoDataExchange having bound them first.
CTransparentStatic* CVersionDlg::Line(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kLineIds[i] == id)
            return m_pLines[i];
    return nullptr;
}

void CVersionDlg::DoDataExchange()
{
    for (int i = 0; i < 4; ++i) {
        // The null checks make a repeated data exchange create and bind each control only the
        // first time.
        if (!m_pLines[i]) {
            m_pLines[i] = new CTransparentStatic(this);
            BindControl(kLineIds[i], *m_pLines[i]);
        }
    }
    if (!m_pLink) {
        m_pLink = new CHyLink(this);
        BindControl(IDC_VERSION_LINK, *m_pLink);
    }
}

QString CVersionDlg::SoftwareTag(bool sixOutputs, bool oldDevice)
{
    if (sixOutputs)
        return oldDevice ? QStringLiteral("PDQZ-MV1.03") : QStringLiteral("PDQZ-MV2.02");
    return oldDevice ? QStringLiteral("PPQZ-DV1.03") : QStringLiteral("PPQZ-DV2.02");
}

bool CVersionDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    g_bUpgradeMode = 0;
    const QString caption = Tr("About", "关于");
    setWindowTitle(caption);
    SetWindowText(caption);
    if (auto* quit = GetDlgItemAs<Wnd>(IDC_VERSION_QUIT))
        quit->SetWindowText(Tr("Quit", "退出"));
    if (auto* help = GetDlgItemAs<Wnd>(IDC_VERSION_HELP))
        help->SetWindowText(Tr("Help", "帮助"));

    QString identity;
    {
        // Only the converted copy is used after the scope ends, so g_szDevIdentity is read only
        // while g_csSend is held. The conversion is bounded by the buffer's declared size.
        std::lock_guard lock(g_csSend);
        identity = FixedToCString(g_szDevIdentity, int(sizeof g_szDevIdentity));
    }
    Line(IDC_VERSION_DEVICE)->SetWindowText(Tr("Device version ", "设备版本 ") + identity);
    Line(IDC_VERSION_SOFTWARE)
        ->SetWindowText(Tr("Software version ", "软件版本 ") + SoftwareTag(m_bSixOutputs, g_bOldDevice));

    // A view that never connected gets the no-device picture. Otherwise exactly 8 output channels
    // gives the eight picture, and any other count (6, 4, 0) gives the six picture.
    m_nPicture = !m_bEverConnected ? kPictureNoDevice : g_nOutChannels == 8 ? kPictureEight : kPictureSix;
    if (auto* picture = GetDlgItemAs<Static>(IDC_VERSION_PICTURE))
        picture->SetBitmap(resources::BitmapArt(m_nPicture));
    return true;
}

bool CVersionDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_VERSION_QUIT && code == BN_CLICKED) {
        EndDialog(IDOK);
        return true;
    }
    // Help is consumed here and does nothing, so it never reaches the base handler.
    if (id == IDC_VERSION_HELP)
        return true;
    return Dialog::OnCommand(id, code, control);
}
