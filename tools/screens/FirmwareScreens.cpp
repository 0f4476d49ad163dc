// Pictures of the firmware update dialog (idle and mid-update), the frame
// trace window and the link-choice dialog, in English and in Chinese. Called
// by the screenshot program's main:
//   bool SaveFirmwareScreens(const QString& folder);
// writes firmware_update_<lang>.png, firmware_update_hidden_<lang>.png (with
// the controls the dialog keeps hidden shown), trace_window_<lang>.png and
// link_choice_<lang>.png into the folder.
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "app/ConnectDlg.h"
#include "app/LockDataDlg.h"
#include "app/ShellLinkUi.h"
#include "app/UpgradeDlg.h"
#include "link/LinkSession.h"
#include "model/Globals.h"

namespace {

// Windows side by side, each with its caption drawn above it as the frame would.
QImage Framed(const QList<platform::Dialog*>& windows)
{
    const int captionH = 22, gap = 12;
    int width = gap, height = 0;
    for (platform::Dialog* w : windows) {
        width += w->width() + gap;
        height = std::max(height, w->height());
    }
    QImage img(width, height + captionH + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x30, 0x34, 0x3A));
    QPainter p(&img);
    int x = gap;
    for (platform::Dialog* w : windows) {
        const QRect cap(x, gap, w->width(), captionH);
        p.fillRect(cap, QColor(0x3A, 0x5F, 0x8F));
        p.setPen(Qt::white);
        p.drawText(cap.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        p.drawImage(x, gap + captionH, w->grab().toImage());
        x += w->width() + gap;
    }
    return img;
}

QImage UpdatePicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    CLinkSession session;
    g_strFirmwarePath.clear();
    CUpgradeDlg idle(session);
    idle.Create(nullptr);
    g_strFirmwarePath = QStringLiteral("/home/installer/firmware/processor_v2.01.bin");
    CUpgradeDlg busy(session);
    busy.Create(nullptr);
    busy.Progress().SetRange(0, 200);
    // Mid-update, as the link shows it through the program's own link UI.
    CShellLinkUi ui;
    ui.SetUpgradeProgress(83);
    ui.SetUpgradeStatus(chinese ? QString::fromUtf8("数据传输中 请勿中断")
                                : QStringLiteral("Programming Do not interrupt"));
    CUpgradeDlg failed(session);
    failed.Create(nullptr);
    failed.Progress().SetRange(0, 200);
    failed.Progress().SetPos(12);
    failed.Status().SetWindowText(chinese ? QString::fromUtf8("固件更新失败") : QStringLiteral("The firmware update failed"));
    QImage img = Framed({&idle, &busy, &failed});
    g_strFirmwarePath.clear();
    return img;
}

// The dialog grown to show its hidden link group box with its radios, so the
// second group box can be looked at.
QImage HiddenControlsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    CLinkSession session;
    CUpgradeDlg dlg(session);
    dlg.Create(nullptr);
    QRect all;
    for (int id : {IDC_UPGRADE_LINK_GROUP, IDC_UPGRADE_RADIO_USB, IDC_UPGRADE_RADIO_WIFI, IDC_UPGRADE_RADIO_COM}) {
        QWidget* child = dlg.GetDlgItem(id);
        child->show();
        all |= child->geometry();
    }
    dlg.resize(std::max(dlg.width(), all.right() + 8), all.bottom() + 8);
    dlg.setWindowTitle(dlg.windowTitle() + (chinese ? QString::fromUtf8(" (隐藏控件)") : QStringLiteral(" (hidden controls)")));
    return Framed({&dlg});
}

QImage TracePicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    CLockDataDlg trace;
    trace.Create(nullptr);
    trace.AppendWriteLog("6D 6D 6D EE A2 01 00 09 CC 00 00 00 08 00 ...", 0, 1);
    trace.AppendReadLog("6D 6D 6D EE 53 01 00 09 CC 00 00 00 01 00 00 ...", 0, 1);
    trace.AppendWriteLog("6D 6D 6D EE A2 01 00 09 04 00 00 00 08 00 ...", 0, 1);
    trace.AppendReadLog("6D 6D 6D EE 53 01 00 09 04 00 00 00 0B 00 ...", 0, 1);
    return Framed({&trace});
}

QImage LinkChoicePicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    const int saved = g_nConnectType;
    g_nConnectType = 2;
    CConnectDlg dlg;
    dlg.Create(nullptr);
    g_nConnectType = saved;
    return Framed({&dlg});
}

} // namespace

bool SaveFirmwareScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? "cn" : "en";
        ok &= UpdatePicture(chinese).save(dir.filePath("firmware_update_" + lang + ".png"));
        ok &= HiddenControlsPicture(chinese).save(dir.filePath("firmware_update_hidden_" + lang + ".png"));
        ok &= TracePicture(chinese).save(dir.filePath("trace_window_" + lang + ".png"));
        ok &= LinkChoicePicture(chinese).save(dir.filePath("link_choice_" + lang + ".png"));
    }
    g_bChinese = 0;
    return ok;
}
