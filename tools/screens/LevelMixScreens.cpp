// Pictures of the level and delay page and of the mix page with data loaded,
// for eight and for six outputs, in English and in Chinese, and of the main
// window with the level page current. Called by the screenshot program's main:
//   bool SaveLevelMixScreens(const QString& folder);
// writes level_delay_<8|6>_<en|cn>.png, mix_<8|6>_<en|cn>.png and
// main_window_level_<en|cn>.png.
#include <memory>

#include <QDir>
#include <QImage>

#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "link/LinkSession.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LinkGroupTable.h"
#include "model/Music_InData.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/input/MixInPutCom.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "platform/UserMessages.h"

namespace {

class ScreenHost : public CPageHost {
public:
    platform::MessageTarget* HostWindow() override { return nullptr; }
    CLinkSession& Link() override { return m_link; }
    CLinkGroupTable& Groups() override { return m_groups; }

private:
    CLinkSession m_link;
    CLinkGroupTable m_groups{};
};

// A plausible setting: a two-way front, centre, rear and subwoofer.
std::unique_ptr<CKTV_Data> LoadedData(int outputs)
{
    g_nOutChannels = outputs;
    g_bOnline = 0;
    InitData();
    auto data = std::make_unique<CKTV_Data>();
    const int roles8[8] = {1, 3, 7, 9, 21, 15, 18, 24};
    const int roles6[6] = {1, 3, 7, 9, 22, 23};
    for (int i = 0; i < outputs; ++i) {
        const int role = outputs == 6 ? roles6[i] : roles8[i];
        SetOutputRole(i, role);
        CKTV_OutData* out = data->GetOutData(i);
        out->SetRoleNoXover(role);
        out->SetGain(600 - 25 * i);
        out->SetDelay(24 * i);
        out->SetOn(i != 3);
        out->SetPolarity(i == 1);
        for (int k = 0; k < 4; ++k)
            out->SetMixLevel(k, (k * 30 + i * 11) % 101);
        out->SetSourceBits(0x5 ^ i);
        g_nDevStatus[6 + i] = (i * 2) % 10 | (i == 2 ? 0x10 : 0);
    }
    for (int i = outputs; i < kMaxOutputs; ++i)
        SetOutputRole(i, 0); // no such output on this device
    for (int m = 0; m < 6; ++m)
        data->GetMusicData(m)->SetGain(600 - 40 * m);
    g_nLinkGroup[0] = g_nLinkGroup[2] = 1;
    g_bLinkOn = 1;
    ClassifyChannelRoles();
    g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid] = 1; // one group shown linked
    g_wMasterVolume = 52;
    g_byMasterOn = 1;
    g_nCurInput = 2;
    g_SysInput.source = 2;
    g_nDelayUnit = 0;
    return data;
}

QImage LevelPicture(int outputs, bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    auto data = LoadedData(outputs);
    ScreenHost host;
    QWidget window;
    window.resize(1280, 413); // the main window's page frame
    CLevel_Delay_Dlg page;
    page.SetView(&host);
    page.SetDataRoot(data.get());
    page.Create(&window);
    page.MoveWindow(0, 0, 1280, 413);
    page.ShowWindow(platform::SW_SHOW);
    page.UpdateLanguage();
    page.RefreshFromRecords(); // as the view does after a data load
    page.UpdateLevelMeters();
    QImage img = page.grab().toImage();
    g_bChinese = 0;
    return img;
}

QImage MixPicture(int outputs, bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    auto data = LoadedData(outputs);
    ScreenHost host;
    QWidget window;
    window.resize(1280, 414);
    CMixInPutCom page;
    page.SetView(&host);
    page.SetDataRoot(data.get());
    page.InitPage(&window);
    page.MoveWindow(0, 0, 1280, 414);
    page.UpdateLanguage();
    page.ShowWindow(platform::SW_SHOW);
    QImage img = page.grab().toImage();
    g_bChinese = 0;
    return img;
}

// The main window as it starts, offline, after the output page's Level/Delay
// button: the level page on the page frame.
QImage MainWindowLevelPicture(bool chinese)
{
    CHMX270App app;
    app.InitInstance({"screens"}, nullptr, nullptr, false);
    g_bChinese = chinese ? 1 : 0;
    CHMX270View* view = app.View();
    view->ToggleLanguage(false);
    view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
    view->SendMessage(WM_SHOW_LEVEL_PAGE, 0, 0);
    QImage img = app.MainFrame()->grab().toImage();
    app.ExitInstance();
    g_bChinese = 0;
    return img;
}

} // namespace

bool SaveLevelMixScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (int outputs : {8, 6}) {
        for (bool chinese : {false, true}) {
            const QString tail = QStringLiteral("_%1_%2.png").arg(outputs).arg(chinese ? "cn" : "en");
            ok &= LevelPicture(outputs, chinese).save(dir.filePath("level_delay" + tail));
            ok &= MixPicture(outputs, chinese).save(dir.filePath("mix" + tail));
        }
    }
    g_nOutChannels = 8;
    for (bool chinese : {false, true})
        ok &= MainWindowLevelPicture(chinese).save(
            dir.filePath(QStringLiteral("main_window_level_%1.png").arg(chinese ? "cn" : "en")));
    return ok;
}
