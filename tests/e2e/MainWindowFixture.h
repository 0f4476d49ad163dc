#pragma once
// The whole program as it starts: the application, the main window and its
// view, against the simulated processor over loopback TCP (and, for USB, the
// in-process fake HID bus). Tests drive it as a user would: clicks on the top
// row's buttons, popup choices, scripted file choosers and message-box answers.
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "app/UpgradeDlg.h"
#include "controls/NumEdit.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/RoleSlotTable.h"
#include "platform/ByteOrder.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "presets/DataLockDlg.h"
#include "presets/PWDlg.h"
#include "presets/PassWordEdit.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "platform/gui/Button.h"
#include "widgets/ChEnEdit.h"
#include <QLineEdit>
#include "resources/ResourceIds.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"
#include "support/PollMark.h"
#include "support/ProgramState.h"
#include "support/TestTime.h"
#include "widgets/BitButton.h"
#include "widgets/EnTabCtrl.h"

namespace e2e {

class MainWindowFixture : public ::testing::Test {
public:
    // The ways a user or the system ends the link or the program.
    enum class Close { WindowManager, CloseButton, ConnectButton, Signal, DisplayLoss };

protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.Start("127.0.0.1", 0));
        // The WiFi module is the simulator from the first moment on.
        testing_program::PointProgramAtSimulator(dir, server.Port());
        bus = std::make_shared<devsim::FakeHidBackend>();
        StartProgram();
    }
    void TearDown() override
    {
        CHMX270View::SetPopupRunnerForTesting({});
        CHMX270View::SetFileChooserForTesting({});
        app->ExitInstance();
        server.Stop();
        testing_program::ReleaseProgramPlaces();
        testing_program::ResetProgramGlobals();
    }

    // Starts the program afresh: a new application, window and model, as at start-up.
    void StartProgram()
    {
        if (app)
            app->ExitInstance();
        // A fresh program knows eight outputs until a device says otherwise;
        // its records are built for that many.
        g_nOutChannels = kMaxOutputs;
        // The images are zero in a new process until start-up fills them.
        g_CurrentImage = {};
        std::fill(std::begin(g_PresetImages), std::end(g_PresetImages), PresetImage{});
        app = std::make_unique<CHMX270App>();
        testing_program::ResetProgramGlobals();
        ASSERT_TRUE(app->InitInstance({"dspcontrol"}, bus, std::make_shared<linktest::TcpConnectProbe>(), false));
        g_bChinese = 0;
        view = app->View();
        view->ToggleLanguage(false);
        app->MainFrame()->show();
        testing_gui::ProcessEvents();
    }

    // Handles the window's events until done() holds; the limit is a plain
    // build's and grows with slower builds (testtime::Factor).
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 8000)
    {
        return testtime::PumpUntil(done, timeoutMs);
    }
    // The progress window hides itself on its timer once a batch is done.
    bool PumpUntilIdle()
    {
        return PumpUntil([&] {
            timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
            return g_bBusy == 0 && !g_pDisplayDlg->isVisible() && view->isEnabled();
        });
    }
    // Connects over WiFi and returns once the device has received every frame
    // the connect sends (see ConnectSettled).
    void Connect()
    {
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
        ASSERT_TRUE(ConnectSettled());
    }
    // Plugs the simulator in as a USB device and opens it; no WiFi module then.
    void ConnectUsb(const std::string& path = "fake-hid-1")
    {
        view->NetSocket().SetTarget("127.0.0.1", 1);
        bus->Attach(core, path);
        OpenUsb(path);
    }
    // Opens the USB device that is plugged in at `path`; no WiFi module then.
    void OpenUsb(const std::string& path = "fake-hid-1")
    {
        view->NetSocket().SetTarget("127.0.0.1", 1);
        const devsim::DeviceCore* device = bus->DeviceAt(path);
        ASSERT_NE(device, nullptr) << "nothing is plugged in at " << path;
        ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(path)));
        ASSERT_TRUE(ConnectSettled(*device));
    }
    // A connect has ended once the download is in, the progress window is
    // gone and `device` has received every frame the connect queued: the
    // download's end is not the link's, since the current name (item 0),
    // queued when the map arrives, leaves after the last block.
    bool ConnectSettled() { return ConnectSettled(core); }
    bool ConnectSettled(const devsim::DeviceCore& device)
    {
        return PumpUntil([] { return g_bOnline == 1; }) && PumpUntilIdle() && LinkQuiet(device);
    }
    // Everything queued or edited so far has reached `device`, or the link
    // has closed and sends nothing more (see SentToDevice).
    bool LinkQuiet() { return LinkQuiet(core); }
    bool LinkQuiet(const devsim::DeviceCore& device) { return SentToDevice(device, true); }
    // Clears `device`'s log of received frames once the link is quiet, so
    // that nothing queued before (the end of a connect, an edit) is counted
    // as sent after.
    void ClearDeviceLog() { ClearDeviceLog(core); }
    void ClearDeviceLog(devsim::DeviceCore& device)
    {
        EXPECT_TRUE(LinkQuiet(device)) << "the link did not settle before the device's log was cleared";
        device.ClearLog();
    }
    // Closes the link by the connect button.
    void Disconnect()
    {
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
    void CloseBy(Close close)
    {
        switch (close) {
        case Close::WindowManager:
            app->MainFrame()->close();
            break;
        case Close::CloseButton:
            CloseByTheCloseButton();
            break;
        case Close::ConnectButton:
            QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
            break;
        case Close::Signal:
            app->CloseForSignal();
            break;
        case Close::DisplayLoss:
            CHMX270App::StopLinksAtExit();
            break;
        }
    }
    // Runs `close`; where it has not ended by itself within `limitMs` a
    // signal ends it, so the test reports it instead of hanging. True when
    // it ended by itself.
    bool EndsByItself(const std::function<void()>& close, int limitMs)
    {
        bool endedBySignal = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            endedBySignal = true;
            app->CloseForSignal();
        });
        watchdog.start(testtime::Limit(limitMs));
        close();
        watchdog.stop();
        return !endedBySignal;
    }
    // The close button, answered "No" to the prompt to save: the program ends.
    void CloseByTheCloseButton()
    {
        testing_gui::ModalScript quitPrompt;
        quitPrompt.Then([](platform::Dialog& d) {
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_SAVE_DATA_NO), Qt::LeftButton);
            return platform::IDCANCEL;
        });
        QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
        EXPECT_EQ(quitPrompt.Shown(), 1);
        EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    }
    // A device used with its own settings: the map `map`, the current
    // setting's blocks carrying `blockRoles`, each stored preset its own
    // levels and the map's roles; `gains` tells the devices apart.
    void PrepareDevice(int outputs, const Roles& map, const Roles& blockRoles, int gains, uint16_t volume)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(map.begin(), map.end(), s.m_outputMap.begin());
            platform::WriteLE16(s.m_sysLevel.data(), volume);
        });
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            for (int o = 0; o < kMaxOutputs; ++o)
                core.SetImageBytes(slot, OutAt(o), ProgramBlock(o, gains + 10 * slot + o, slot ? map[size_t(o)] : blockRoles[size_t(o)]));
    }
    // Chooses `command` from the next popup the view shows.
    static void ChooseFromPopup(int command)
    {
        CHMX270View::SetPopupRunnerForTesting([command](QMenu& menu, QPoint) {
            for (QAction* a : menu.actions())
                if (a->data().toInt() == command)
                    return a->isEnabled() ? command : 0;
            return 0;
        });
    }
    // Types `text` into `field` as a user does (a click, all selected, the
    // keys) and takes it with Enter.
    static void TypeAndEnter(CNumEdit& field, const char* text)
    {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
        testing_gui::ProcessEvents();
    }
    // Types `text` into `field` as a user does (a click, all selected, the
    // keys) and leaves it there without Enter.
    static void TypeWithoutEnter(CNumEdit& field, const char* text)
    {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        field.selectAll();
        QTest::keyClicks(&field, text);
    }
    // Opens the settings popup's "Firmware Update"; `step` runs in the open
    // dialog and ends it. Leaving the dialog clears the update's state.
    void RunUpdateDialog(const std::function<void(CUpgradeDlg&)>& step)
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            auto* dlg = dynamic_cast<CUpgradeDlg*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (dlg)
                step(*dlg);
            return platform::IDCANCEL;
        });
        ChooseFromPopup(ID_FIRMWARE_UPDATE);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        CHMX270View::SetPopupRunnerForTesting({});
        EXPECT_EQ(script.Shown(), 1);
        EXPECT_FALSE(CUpgradeDlg::IsOpen());
        EXPECT_EQ(g_bUpgradeMode.load(), 0);
    }
    // Clicks the preset button and chooses `command` from its popup.
    void PresetMenu(int command)
    {
        ChooseFromPopup(command);
        QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
    }
    // Double-clicks the row of stored preset `slot` in the machine-preset dialog.
    static void DoubleClickPresetRow(platform::Dialog& d, int slot)
    {
        auto& dlg = dynamic_cast<CProgramDlg&>(d);
        QRect cell;
        EXPECT_TRUE(dlg.Grid()->GetCellRect(slot, 1, &cell));
        QTest::mouseDClick(dlg.Grid(), Qt::LeftButton, {}, cell.center());
    }
    // Recalls the device's preset `slot` by a double click in the machine-preset
    // dialog, which stays open until `done` holds.
    void RecallDevicePreset(int slot, const std::function<bool()>& done)
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            DoubleClickPresetRow(d, slot);
            EXPECT_TRUE(PumpUntil(done));
            return platform::IDCANCEL;
        });
        PresetMenu(ID_MODE_EXPORT);
        EXPECT_EQ(script.Shown(), 1);
    }
    // Stores the current setting as the device's preset `slot`, named `name`,
    // through the machine-preset dialog and its name dialog.
    void StoreDevicePreset(int slot, const QString& name)
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            DoubleClickPresetRow(d, slot);
            const QByteArray bytes = name.toLatin1();
            EXPECT_TRUE(PumpUntil([&] {
                return core.ImageBytes(slot, 0, size_t(bytes.size())) == std::vector<uint8_t>(bytes.begin(), bytes.end())
                    && core.CountFrames({.command = 0xA1, .type = kBlockOut, .slot = slot}) > 0 && g_bBusy == 0;
            }));
            return platform::IDCANCEL;
        });
        script.Then(NameThePreset(name));
        PresetMenu(ID_MODE_IMPORT);
        EXPECT_EQ(script.Shown(), 2);
        EXPECT_TRUE(PumpUntilIdle());
    }
    // A step of the machine-preset dialog's name dialog: `first` runs, then
    // `name` is typed and OK pressed.
    static testing_gui::ModalScript::Step NameThePreset(const QString& name, std::function<void()> first = {})
    {
        return [name, first](platform::Dialog& d) {
            if (first)
                first();
            auto& dlg = dynamic_cast<CSaveDlg&>(d);
            dlg.Edit()->selectAll();
            QTest::keyClicks(dlg.Edit(), name);
            QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: OK ended the dialog
        };
    }
    // A step of a password dialog `Dlg` (data lock, device login): types
    // `password` into its edit and presses Enter.
    template <class Dlg>
    static testing_gui::ModalScript::Step TypePassword(const char* password)
    {
        return [password](platform::Dialog& d) {
            auto* dlg = dynamic_cast<Dlg*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return platform::IDCANCEL;
            QTest::keyClicks(dlg->Edit(), password);
            QTest::keyClick(dlg->Edit(), Qt::Key_Return);
            return platform::IDCANCEL; // unless Enter ended the dialog
        };
    }
    static testing_gui::ModalScript::Step TypeLockPassword(const char* password)
    {
        return TypePassword<CDataLockDlg>(password);
    }
    // The program's own data-lock command (lock or unlock, by the button's
    // state), answered with `password`.
    void ToggleDataLock(const char* password)
    {
        testing_gui::ModalScript script;
        script.Then(TypeLockPassword(password));
        view->OnDataLockButton();
        ASSERT_EQ(script.Shown(), 1);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    // The settings popup's device password: `password` typed into its dialog
    // and OK pressed. `whileOpen`, when given, runs first, once the dialog shows.
    void SetPasswordThroughSettings(const char* password, const std::function<void()>& whileOpen = {})
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            if (whileOpen)
                whileOpen();
            QTest::keyClicks(static_cast<CPWDlg&>(d).Edit(), password);
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: OK ended the dialog
        });
        ChooseFromPopup(ID_DEVICE_PASSWORD);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        ASSERT_EQ(script.Shown(), 1);
    }
    // Saves through the preset menu's `command` (a preset file, or Save All
    // Presets, which first downloads the stored presets) as `base` in the
    // test folder. The file's path, or empty when it did not appear.
    QString SaveFileThroughMenu(int command, const QString& base)
    {
        AnswerFileDialogs(dir.filePath(base));
        PresetMenu(command);
        const QString path = dir.filePath(base + '.' + (command == ID_SAVE_ALL_FILE ? g_strAllExt : g_strPresetExt));
        if (!PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, 30000) || !PumpUntilIdle())
            return QString();
        return path;
    }
    // The file dialogs answer `path` from now on.
    static void AnswerFileDialogs(const QString& path)
    {
        CHMX270View::SetFileChooserForTesting([path](bool, const QString&, const QString&) { return path; });
    }
    // Writes `bytes` as the file at `path` and loads it through the preset
    // menu's `command`, with no message box shown before.
    void LoadThroughMenu(int command, const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(command);
    }
    // The entries of the preset popup that can be chosen now.
    QStringList EnabledPresetMenuEntries()
    {
        QStringList enabled;
        CHMX270View::SetPopupRunnerForTesting([&](QMenu& menu, QPoint) {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && a->isEnabled())
                    enabled << a->text();
            return 0;
        });
        QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
        CHMX270View::SetPopupRunnerForTesting({});
        return enabled;
    }
    static QStringList MenuTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }
    bool DeviceGot(int command, int type, int channel, int row = -1) const
    {
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == command && f.type == type && f.channel == channel && (row < 0 || f.row == row))
                return true;
        return false;
    }
    // An output block as the program writes it, at `gain`, and with `role`
    // when one is given; the record and the image keep their own values.
    // Built under the model's lock: the link's scheduler, when one runs,
    // never sees the borrowed gain.
    std::vector<uint8_t> ProgramBlock(int output, int gain, int role = -1)
    {
        std::lock_guard lock(g_csSend);
        CKTV_OutData* out = app->Document()->m_data.GetOutData(output);
        const int before = out->GetGain();
        out->SetGain(gain);
        out->WriteToImage();
        const uint8_t* written = g_CurrentImage.out[output].bytes;
        std::vector<uint8_t> block(written, written + kOutBlockSize);
        out->SetGain(before);
        out->WriteToImage();
        out->SetAllDirty(0);
        if (role >= 0)
            block[kOutRoleByte] = uint8_t(role);
        return block;
    }
    // Gives the device's preset `slot` (0 the current setting) its own gain on
    // `output`, written by a record so the block holds what the device would.
    void PutDeviceGain(int slot, int output, int gain)
    {
        core.SetImageBytes(slot, kOutBlockOffset + kOutBlockSize * size_t(output), ProgramBlock(output, gain));
    }
    // Waits until an edit of `output`'s level made while connected has reached
    // the device, with the rename of the setting to "Custom" that follows it.
    bool EditReachedTheDevice(int output)
    {
        return PumpUntil([&] {
            std::lock_guard lock(g_csSend);
            return DeviceGot(0xA1, 4, output, kOutRowBasic) && g_bSendName == 0
                && FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)) == "Custom"
                && view->PresetNameButton()->GetWindowText() == "Custom" // the view has shown it too
                && view->Command().GetQueueCount() == 0 && ImageGain(output) == RecordGain(output);
        });
    }
    // Pumps until every edit made so far has reached the device over a link
    // that stays open.
    bool OutputWritesSettled() { return SentToDevice(core, false); }
    // Pumps until everything queued or edited so far has reached `device`
    // (see PollMark), or, when `orClosed`, the link has closed; a second round
    // takes what the messages handled meanwhile (a refresh after an edit)
    // left to send.
    bool SentToDevice(const devsim::DeviceCore& device, bool orClosed)
    {
        for (int round = 0; round < 2; ++round) {
            testing_gui::ProcessEvents();
            const linktest::PollMark mark(device);
            if (!PumpUntil([&] { return mark.Passed() || (orClosed && !view->IsConnected()); }))
                return false;
        }
        return true;
    }
    // The gain the current image holds for `output` (written when the device's reply is read).
    static int ImageGain(int output)
    {
        const uint8_t* row = g_CurrentImage.out[output].bytes + size_t(kOutRowBasic) * kRowSize;
        return row[2] | (row[3] << 8);
    }
    int RecordGain(int output) const { return app->Document()->m_data.GetOutData(output)->GetGain(); }
    // Where the program disagrees with `expected` about what each output
    // plays: its map, role menus and records, each block of its image, the
    // output page's role map and the level page.
    std::string ProgramRoleFaults(const Roles& expected)
    {
        std::ostringstream f;
        COutputDlg& page = *view->OutputPage();
        CLevel_Delay_Dlg& level = *view->LevelPage();
        std::lock_guard lock(g_csSend);
        for (int o = 0; o < g_nOutChannels; ++o) {
            const int want = expected[size_t(o)];
            const auto check = [&](const char* where, int got) {
                if (got != want)
                    f << " output " << o + 1 << ' ' << where << ' ' << HexByte(got) << " not " << HexByte(want) << ';';
            };
            check("program map", g_byOutputMap[o]);
            check("role menu", OutputRole(o));
            check("record", app->Document()->m_data.GetOutData(o)->GetRole());
            check("image block", g_CurrentImage.out[o].bytes[kOutRoleByte]);
            if (page.m_pSlotOf[o] != (want ? &page.m_btnSlot[RoleSlot(want).slot] : nullptr))
                f << " output " << o + 1 << " is not at " << HexByte(want) << " on the output page;";
            if (level.AssignedRoleButton(o) != (want ? &level.RoleButton(CLevel_Delay_Dlg::SlotOfRole(want).button) : nullptr))
                f << " output " << o + 1 << " is not at " << HexByte(want) << " on the level page;";
        }
        // The role menus offer every role no output plays, and none that one plays.
        for (int r = 1; r < kRoleCount; ++r) {
            const bool played = std::find(expected.begin(), expected.begin() + g_nOutChannels, r) != expected.begin() + g_nOutChannels;
            if ((g_byRoleState[r] == kRoleTaken) != played)
                f << " the role menus take " << HexByte(r) << (played ? " as free;" : " as played;");
        }
        return f.str();
    }
    // The same for the device: its map, and each current block's role byte
    // (unscrambled when output 1's marker says the setting is locked).
    std::string DeviceRoleFaults(const Roles& expected) const
    {
        std::ostringstream f;
        const devsim::DeviceState s = core.Snapshot();
        const bool locked = s.m_images[0][OutAt(0) + kOutLockMarkerByte] == kLockMarker;
        for (int o = 0; o < kMaxOutputs; ++o) {
            const int want = o < s.m_outputs ? expected[size_t(o)] : 0;
            if (s.m_outputMap[size_t(o)] != want)
                f << " output " << o + 1 << " map " << HexByte(s.m_outputMap[size_t(o)]) << " not " << HexByte(want) << ';';
            const int block = s.m_images[0][OutAt(o) + kOutRoleByte] ^ (locked ? dev::kDataLockMask : 0);
            if (o < s.m_outputs && block != want)
                f << " output " << o + 1 << " block " << HexByte(block) << " not " << HexByte(want) << ';';
        }
        return f.str();
    }
    // Saves the current setting as a preset file and rewrites its blocks'
    // roles to `roles` (on the outputs the file holds).
    QString PresetFileWithRoles(const QString& base, const Roles& roles, int outputs = kMaxOutputs)
    {
        const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, base);
        EXPECT_FALSE(path.isEmpty());
        QByteArray bytes = ReadFile(path);
        for (int o = 0; o < outputs; ++o)
            bytes[qsizetype(kPresetFileTag + OutAt(o) + kOutRoleByte)] = char(roles[size_t(o)]);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : boxes.Shown())
            texts += " \"" + box.text.toStdString() + "\"";
        return texts;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    testing_gui::ManualTimers timers;
    testing_gui::MessageBoxAnswers boxes;
    linktest::ScopedTiming timing{linktest::TestTiming()};
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    std::shared_ptr<devsim::FakeHidBackend> bus;
    std::unique_ptr<CHMX270App> app;
    CHMX270View* view = nullptr;
};

} // namespace e2e
