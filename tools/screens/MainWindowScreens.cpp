// Pictures of the whole main window connected to a simulated processor on
// 127.0.0.1, in English and in Chinese: eight and six outputs, locked data,
// the mix and level pages, and a link group of two strips.
// Called by the screenshot program's main:
//   bool SaveMainWindowScreens(const QString& folder);
// writes main_window_<state>_<lang>.png into the folder. Every wait is
// bounded: a download that does not finish, or a dialog that opens where
// none should, fails the run with a message instead of hanging it.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/ReachabilityProbe.h"
#include "model/FilterEdit.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "platform/gui/Dialog.h"
#include "widgets/BitButton.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListWnd.h"

// Dialogs side by side, each with its caption drawn above it as the window
// frame would show it (ControlsScreens.cpp).
QImage DialogSheet(const QList<platform::Dialog*>& dialogs);

namespace {

using platform::WM_COMMAND;
using platform::WPARAM;

// Reachability for the WiFi poll: only the simulator's loopback port counts,
// so nothing here ever pings or connects elsewhere.
class LoopbackProbe final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t, uint32_t, const platform::ManualResetEvent&) override
    {
        in_addr a{};
        return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
    }
};

struct Scene {
    const char* name;
    int outputs;
    bool locked;
    int page;      // 0 input, 1 output, 2 level
    bool mix;      // the delay panel's mixer switch
    bool linked;   // outputs 2 and 3 in one link group, output 3 selected
    bool about;    // also the About box as it opens on this device
    bool muted = false;  // output 3 at level 0 and output 1's bands all off, then the language switched to this one
    bool closed = false; // the link closed by the connect button at the end
    int edits = 0; // 1: edits on the level page; 2: the same, then back to the output page
};

const Scene kScenes[] = {
    {"connected8", 8, false, 1, false, false, true},
    {"connected6", 6, false, 1, false, false, true},
    {"locked", 8, true, 1, false, false, false},
    {"mix", 8, false, 1, true, false, false},
    {"level", 8, false, 2, false, false, false},
    {"linked", 8, false, 1, false, true, false},
    {"muted", 8, false, 1, false, false, false, true},
    {"closed", 8, false, 2, false, false, false, false, true},
    {"edited_level", 8, false, 1, false, false, false, false, false, 1},
    {"edited_output", 8, false, 1, false, false, false, false, false, 2},
    {"edited_output6", 6, false, 1, false, false, false, false, false, 2},
};

// Moments other than the settled window after the download.
enum class Moment {
    Settled,
    Transfer,   // the download under way: the progress window over the disabled view
    DropList,   // the high-pass slope list opened by a click
};
struct MomentScene {
    Scene scene;
    Moment moment;
};
const MomentScene kMomentScenes[] = {
    {{"transfer", 8, false, 1, false, false, false}, Moment::Transfer},
    {{"droplist", 8, false, 1, false, false, false}, Moment::DropList},
};

constexpr int kDownloadTimeoutMs = 15000;
constexpr int kLinkGroup = 1;

// The device's current setting, built through the program's own records so
// the bytes are what a device would hold: distinct levels, delays, names, mix
// rows and equaliser curves per output.
void PutDeviceSetting(devsim::DeviceCore& core, const Scene& scene)
{
    InitData();
    g_nOutChannels = scene.outputs;
    CKTV_Data data;
    static const char* const names[8] = {"Tweet L", "Mid L", "Woof L", "Tweet R", "Mid R", "Woof R", "Sub L", "Sub R"};
    static const int gains[8] = {560, 520, 470, 470, 505, 455, 430, 415};
    // The role map, kept by the device both in its map and in each output's
    // basic row.
    static const uint8_t roles8[8] = {kRoleFLTweeter, 2, kRoleFLWoofer, kRoleFRTweeter, 8, kRoleFRWoofer, kRoleLSub, kRoleRSub};
    static const uint8_t roles6[8] = {kRoleFLTweeter, kRoleFLWoofer, kRoleFRTweeter, kRoleFRWoofer, kRoleCTweeter, kRoleSub, 0, 0};
    const uint8_t* roles = scene.outputs == 6 ? roles6 : roles8;
    for (int o = 0; o < scene.outputs; ++o) {
        CKTV_OutData& out = *data.GetOutData(o);
        out.SetName(QString::fromLatin1(names[o]));
        out.SetGain(gains[o]);
        out.SetDelay(18 * o + 6);
        out.SetRoleNoXover(roles[o]);
        for (int b = 0; b < 10; ++b) {
            FilterEdit band = out.EditFilter(b);
            band->SetGainCode(200 + ((b * 7 + o * 5) % 13 - 6) * 9);
            band->SetBwCode(60 + (b * 37 + o * 11) % 120);
        }
        for (int k = 0; k < 6; ++k)
            out.SetMixLevel(k, (o + k) % 3 == 0 ? 0 : 40 + 15 * ((o + k) % 4));
    }
    data.GetOutData(2)->SetPolarity(1);
    if (scene.muted)
        data.GetOutData(2)->SetGain(0);
    data.GetOutData(scene.outputs - 1)->SetOn(0);
    data.WriteAllToImage();
    // The image writer leaves the name and mix rows alone; the whole-channel
    // writer puts them in as well (its frame is not needed).
    for (int o = 0; o < scene.outputs; ++o)
        data.GetOutData(o)->SendWholeChannel(0);
    const char current[] = "Studio A";
    std::memset(g_CurrentImage.name, 0, kImageNameSize);
    std::memcpy(g_CurrentImage.name, current, sizeof current - 1);
    if (scene.linked) {
        g_CurrentImage.out[2].bytes[kOutLinkGroupByte] = kLinkGroup;
        g_CurrentImage.out[3].bytes[kOutLinkGroupByte] = kLinkGroup;
    }
    const uint8_t* image = g_CurrentImage.Bytes();
    core.SetImageBytes(0, 0, std::vector<uint8_t>(image, image + dev::kImageSize));

    if (scene.locked) {
        // What the device holds after a lock: the output blocks as the
        // program sends them while locked, scrambled, with the lock record.
        g_bDataLocked = 1;
        g_strLockPassword = QByteArrayLiteral("246810");
        for (int o = 0; o < kMaxOutputs; ++o) {
            const std::unique_ptr<CSendData> frame = BuildBlockFrame(0, kBlockOut, o, 1, 0);
            const uint8_t* payload = frame->GetData() + dev::kFrameHeaderSize;
            core.SetImageBytes(0, kOutBlockOffset + size_t(o) * kOutBlockSize,
                               std::vector<uint8_t>(payload, payload + kOutBlockSize));
        }
        g_bDataLocked = 0;
        g_strLockPassword.clear();
    }
    for (int s = 1; s <= kPresetSlots; ++s) {
        const std::string n = "Preset " + std::to_string(s);
        std::vector<uint8_t> field(kImageNameSize, 0);
        std::memcpy(field.data(), n.data(), n.size());
        core.SetImageBytes(s, 0, field);
    }
    core.Modify([&](devsim::DeviceState& s) {
        std::memcpy(s.m_outputMap.data(), roles, s.m_outputMap.size());
        s.m_sysLevel[0] = 52; // master volume
        s.m_sysLevel[1] = 0;
    });
    for (int o = 0; o < scene.outputs; ++o)
        core.SetLamp(o, uint8_t(40 + 23 * o));
    InitData();
    g_bEditedSinceLoad = 0; // the writers above are no user's edit
}

// A left click in the middle of a control, as the mouse gives it.
void Click(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// The main window with the windows that lie over it (the progress window, an
// open drop list) drawn where they are, each in a thin frame.
QImage WithWindowsOver(QWidget* main, const QList<QWidget*>& over)
{
    QImage img = main->grab().toImage();
    QPainter p(&img);
    for (QWidget* w : over) {
        if (!w || !w->isVisible())
            continue;
        const QPoint at = w->geometry().topLeft() - main->geometry().topLeft();
        p.drawImage(at, w->grab().toImage());
        p.setPen(QColor(90, 90, 90));
        p.drawRect(QRect(at, w->size()).adjusted(-1, -1, 0, 0));
    }
    return img;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Edits made on the level page, opened by the output page's Level/Delay
// button: output 2's level to -25 dB, output 3 off, output 1 inverted with a
// 2 ms delay, the master switched off and the delay unit centimetres. With
// `back` the delay panel's switch then brings the output page up again
// (through the mix page), where the strips and the page show the same.
void EditOnTheLevelPage(CHMX270View& view, bool back)
{
    Click(&view.OutputPage()->m_btnLevelPage);
    CLevel_Delay_Dlg& level = *view.LevelPage();
    level.OutputFader(1).SetPos(350);
    level.PostMessage(WM_SLIDER_MOVING, platform::WPARAM(CLevel_Delay_Dlg::OutputFaderId(1)), 350);
    QApplication::processEvents();
    Click(&level.OnOffButton(2));
    Click(&level.PolarityButton(0));
    for (int j = 0; j < CLevel_Delay_Dlg::kDelayEdits; ++j)
        if (level.AssignedOutputOfDelay(j) == 0) {
            level.DelaySpin(j).SetPos(96);
            level.SendMessage(platform::WM_COMMAND, platform::WPARAM(CLevel_Delay_Dlg::DelaySpinId(j)), 0);
        }
    Click(&level.MasterSwitch());
    Click(&level.UnitButton(2));
    if (back) {
        Click(&view.DelayPanel()->m_btnMixer);
        Click(&view.DelayPanel()->m_btnMixer);
    }
    QApplication::processEvents();
}

size_t StatusPolls(const devsim::DeviceCore& core)
{
    devsim::FrameFilter poll;
    poll.type = kBlockSystem;
    poll.channel = SYS_ITEM_STATUS;
    return core.CountFrames(poll);
}

// Renders one scene (and the About box when the scene asks for it); an
// empty image and a message on stderr on failure.
QImage ScenePicture(const Scene& scene, bool chinese, QImage& about, Moment moment = Moment::Settled)
{
    const QString what = QStringLiteral("%1 (%2)").arg(scene.name, chinese ? "cn" : "en");
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "screens: main window %s: %s\n", qPrintable(what), why);
        return QImage();
    };
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail("no temporary folder for the settings");

    devsim::DeviceCore core(scene.outputs);
    PutDeviceSetting(core, scene);
    // Late replies keep the download's progress window up long enough to look at.
    if (moment == Moment::Transfer)
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 15});
    devsim::TcpServer server(core);
    if (!server.Start("127.0.0.1", 0))
        return fail("the simulator could not listen on 127.0.0.1");

    // Settings of this run only, with the WiFi module on the simulator.
    platform::SettingsStore::SetFileForTesting(dir.filePath("settings.ini"));
    platform::SettingsStore::SetString("Link", "WifiAddress", "127.0.0.1");
    platform::SettingsStore::SetInt("Link", "WifiPort", server.Port());
    // No dialog or message box belongs in these pictures: one that opens is
    // answered at once and fails the run, so a modal loop can never hold it.
    QStringList unexpected;
    platform::SetModalRunnerForTesting([&unexpected](platform::Dialog& d) {
        unexpected << d.windowTitle();
        return platform::IDCANCEL;
    });
    SetMessageBoxAnswerSource([&unexpected](const MessageBoxLook& look) {
        unexpected << look.text;
        return look.autoCloseAnswer;
    });
    CHMX270View::SetPopupRunnerForTesting([](QMenu&, QPoint) { return 0; });
    auto cleanUp = [&] {
        CHMX270View::SetPopupRunnerForTesting({});
        SetMessageBoxAnswerSource({});
        platform::SetModalRunnerForTesting({});
        platform::SettingsStore::SetFileForTesting({});
        // The next scene starts with no link, as a fresh program would.
        ClearLinkState();
        g_nConnectType = 0;
        g_bLinkOpen = 0;
        g_bOnline = 0;
        g_bChinese = 0;
        g_bDataLocked = 0;
    };

    QImage img;
    {
        CHMX270App app;
        if (!app.InitInstance({"screens"}, std::make_shared<devsim::FakeHidBackend>(), std::make_shared<LoopbackProbe>(),
                              false)) {
            cleanUp();
            return fail("the application did not start");
        }
        CHMX270View* view = app.View();
        view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
        // A muted scene starts in the other language and switches after the download.
        g_bChinese = chinese != scene.muted ? 1 : 0;
        view->ToggleLanguage(false);
        app.MainFrame()->show();
        QApplication::processEvents();

        devsim::FrameFilter nameWrite;
        nameWrite.command = dev::kCmdWrite;
        nameWrite.type = kBlockSystem;
        nameWrite.channel = SYS_ITEM_NAME;
        view->NetSocket().SetReachable(1);
        const bool connected = view->ConnectNet();
        QImage during;
        if (connected && moment == Moment::Transfer) {
            if (PumpUntil([&] { return g_pDisplayDlg && g_pDisplayDlg->isVisible() && !view->isEnabled(); },
                          kDownloadTimeoutMs)) {
                PumpUntil([] { return false; }, 400);
                during = WithWindowsOver(app.MainFrame(), {g_pDisplayDlg});
            }
            core.ClearFaults();
        }
        // Done when the download is in, the progress window has gone and the
        // view has written the current name back after the output map.
        const bool downloaded = connected && PumpUntil(
            [&] {
                return g_bOnline == 1 && g_pDisplayDlg && !g_pDisplayDlg->isVisible() && view->isEnabled()
                    && core.CountFrames(nameWrite) >= 1;
            },
            kDownloadTimeoutMs);
        if (downloaded) {
            if (scene.page == 2)
                Click(view->GetDlgItem(IDC_PAGE_LEVEL));
            if (scene.mix)
                Click(&view->DelayPanel()->m_btnMixer);
            if (scene.linked)
                Click(&view->Strip(3)->m_btnSelect);
            if (scene.edits)
                EditOnTheLevelPage(*view, scene.edits == 2);
            // A few status reports, so the level lamps show what the device says.
            const size_t polls = StatusPolls(core);
            PumpUntil([&] { return StatusPolls(core) >= polls + 3; }, 3000);
            if (scene.muted) {
                // The all-bypass button asks first; this one question is answered Yes.
                SetMessageBoxAnswerSource([](const MessageBoxLook&) { return platform::IDYES; });
                Click(&view->OutputPage()->m_btnAllBypass);
                SetMessageBoxAnswerSource([&unexpected](const MessageBoxLook& look) {
                    unexpected << look.text;
                    return look.autoCloseAnswer;
                });
                view->ToggleLanguage(true);
            }
            if (scene.closed) {
                Click(view->ConnectButton());
                PumpUntil([&] { return !view->IsConnected(); }, 3000);
            }
            if (moment == Moment::DropList) {
                CComBoxBtn& slope = view->OutputPage()->m_cbHpfSlope;
                Click(&slope);
                img = WithWindowsOver(app.MainFrame(), {slope.GetDropList()});
            } else if (moment == Moment::Transfer) {
                img = during;
            } else {
                img = app.MainFrame()->grab().toImage();
            }
            if (scene.about) {
                platform::SetModalRunnerForTesting([&about](platform::Dialog& d) {
                    about = DialogSheet({&d});
                    return platform::IDOK;
                });
                view->OnAbout();
                platform::SetModalRunnerForTesting([&unexpected](platform::Dialog& d) {
                    unexpected << d.windowTitle();
                    return platform::IDCANCEL;
                });
            }
        }
        app.ExitInstance();
        server.Stop();
        cleanUp();
        if (!connected)
            return fail("could not connect to the simulator");
        if (!downloaded)
            return fail("the download did not finish in time");
        if (img.isNull())
            return fail("the moment to show did not come");
    }
    if (!unexpected.isEmpty())
        return fail(qPrintable("a dialog or message opened: " + unexpected.join(", ")));
    return img;
}

} // namespace

bool SaveMainWindowScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (const Scene& scene : kScenes)
        for (bool chinese : {false, true}) {
            const QString lang = chinese ? "cn" : "en";
            QImage about;
            const QImage img = ScenePicture(scene, chinese, about);
            ok &= !img.isNull() && img.save(dir.filePath(QStringLiteral("main_window_%1_%2.png").arg(scene.name, lang)));
            if (scene.about)
                ok &= !about.isNull() && about.save(dir.filePath(QStringLiteral("about_%1_%2.png").arg(scene.name, lang)));
        }
    for (const MomentScene& m : kMomentScenes)
        for (bool chinese : {false, true}) {
            QImage about;
            const QImage img = ScenePicture(m.scene, chinese, about, m.moment);
            ok &= !img.isNull()
                && img.save(dir.filePath(QStringLiteral("main_window_%1_%2.png").arg(m.scene.name, chinese ? "cn" : "en")));
        }
    return ok;
}
