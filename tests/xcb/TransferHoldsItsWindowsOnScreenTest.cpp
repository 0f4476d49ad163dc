// On a real display, with and without a window manager: the windows a
// transfer disables stay open while it runs. The greyed presets dialog keeps
// through its recall and its store whatever closes it is sent (its close button, a close
// request, Alt+F4), and so does the main window through a preset-file load
// (a close request, Alt+F4), which closes it once the load is done; the unit
// ends with the bytes the uninterrupted transfer leaves. Unit A is a used eight-output device with its own map and
// stored presets.
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "RealDisplayFixture.h"
#include "XWindows.h"
#include "e2e/DeviceImages.h"
#include "model/InitData.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/ByteOrder.h"
#include "platform/UserMessages.h"
#include "platform/gui/Button.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "widgets/ChEnEdit.h"

namespace {

using xcbtest::PumpUntil;
using xcbtest::ShownNormally;
using xcbtest::WindowManagerRuns;

constexpr uint8_t kMapA[kMaxOutputs] = {0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};

// The window manager's close button of a window (openbox's default theme
// puts it at the right end of the title bar); none without a window manager.
std::optional<QPoint> CloseButtonOf(xcb_window_t window)
{
    const QRect client = xcbtest::RootGeometry(window);
    const std::vector<uint32_t> extents = xcbtest::Property(window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4 || extents[2] == 0)
        return std::nullopt;
    return QPoint(client.right() + int(extents[1]) - int(extents[2]) / 2, client.top() - int(extents[2]) / 2);
}

// Sends `window` a close request and, under a window manager, Alt+F4, which
// closes the window that has the keyboard: `window` once it is activated.
void RequestCloseAndAltF4(xcb_window_t window)
{
    xcbtest::RequestClose(window);
    if (!WindowManagerRuns())
        return;
    xcbtest::XDo({"windowactivate", QString::number(window)});
    PumpUntil([&] { return xcbtest::ActiveWindow() == window; }, 2000);
    xcbtest::XKey("alt+F4");
}

class TransferHoldsItsWindowsOnScreenTest : public xcbtest::RealDisplayFixture {
protected:
    void SetUp() override
    {
        RealDisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A used unit: its own map, levels 200..207 now and 200 + 10 x slot
        // + output in each stored preset, its own volume.
        core.Modify([](devsim::DeviceState& s) {
            std::copy(std::begin(kMapA), std::end(kMapA), s.m_outputMap.begin());
            platform::WriteLE16(s.m_sysLevel.data(), 44);
            for (int slot = 0; slot <= kPresetSlots; ++slot)
                for (int o = 0; o < kMaxOutputs; ++o) {
                    uint8_t* block = s.m_images[size_t(slot)].data() + e2e::OutAt(o);
                    std::copy_n(g_DefaultBands.bytes, kOutBlockSize, block);
                    block[kOutRoleByte] = kMapA[o];
                    platform::WriteLE16(block + size_t(kOutRowBasic) * kRowSize + 2, uint16_t(200 + 10 * slot + o));
                }
        });
        Connect();
    }
    void TearDown() override
    {
        CHMX270View::SetFileChooserForTesting({});
        RealDisplayFixture::TearDown();
    }
    // The unit holds `state` again and the program has connected to it afresh.
    void ConnectAgain(const devsim::DeviceState& state)
    {
        view->OnConnect(); // the connect button closes the open link
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        core.ClearFaults();
        core.Modify([&](devsim::DeviceState& s) { s = state; });
        core.ClearLog();
        Connect();
    }
    bool TransferShows() const { return g_bBusy && g_pDisplayDlg->isVisible(); }

    // Recalls stored preset `slot` through the presets dialog; `whileBusy`,
    // when given, runs once the recall is under way. The dialog's Quit ends
    // it once the recall has ended. Whether the dialog went while the recall
    // ran.
    bool RecallThroughTheDialog(int slot, const std::function<void(CProgramDlg&)>& whileBusy)
    {
        return TransferThroughTheDialog(
            ID_MODE_EXPORT, slot,
            [slot](CProgramDlg& presets) {
                presets.m_cellLoad = CCellRef(slot, 1);
                presets.PostMessage(WM_PRESET_ROW_LOAD);
            },
            false, whileBusy, "no recall ran");
    }
    // Stores the current setting as preset `slot`, named "Stage", through the
    // Save As dialog and its name dialog; `whileBusy`, when given, runs once
    // the store is under way. The dialog's Quit ends it once the store has
    // ended. Whether the dialog went while the store ran.
    bool StoreThroughTheDialog(int slot, const std::function<void(CProgramDlg&)>& whileBusy)
    {
        return TransferThroughTheDialog(
            ID_MODE_IMPORT, slot,
            [slot](CProgramDlg& presets) {
                presets.m_cellSave = CCellRef(slot, 1);
                presets.PostMessage(WM_PRESET_ROW_SAVE);
            },
            true, whileBusy, "no store ran");
    }
    // Opens the presets dialog through `menu`, runs `begin` on it once it
    // shows and, with `named`, names the preset "Stage" in the name dialog
    // that opens; `whileBusy`, when given, runs once the transfer is under
    // way. The dialog's Quit ends it once the transfer has ended and preset
    // `slot` is current. Whether the dialog went while the transfer ran.
    bool TransferThroughTheDialog(int menu, int slot, const std::function<void(CProgramDlg&)>& begin, bool named,
                                  const std::function<void(CProgramDlg&)>& whileBusy, const char* noTransfer)
    {
        QPointer<CProgramDlg> presets;
        bool goneWhileBusy = false, quit = false;
        QObject scope; // ends the timers started here
        QTimer::singleShot(testtime::Limit(40000), &scope, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close(); // so that the test ends
        });
        xcbtest::WhenReady start(
            [&] {
                presets = dynamic_cast<CProgramDlg*>(QApplication::activeModalWidget());
                return presets && ShownNormally(xcb_window_t(presets->winId()));
            },
            [&] { begin(*presets); });
        std::optional<xcbtest::WhenReady> name;
        if (named)
            name.emplace(
                [&] {
                    auto* dialog = dynamic_cast<CSaveDlg*>(QApplication::activeModalWidget());
                    return dialog && ShownNormally(xcb_window_t(dialog->winId()));
                },
                [&] {
                    auto* dialog = dynamic_cast<CSaveDlg*>(QApplication::activeModalWidget());
                    dialog->Edit()->selectAll();
                    QTest::keyClicks(dialog->Edit(), QStringLiteral("Stage"));
                    QTest::mouseClick(dialog->GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
                });
        const auto begun = [&] { return start.Done() && (!name || name->Done()); };
        xcbtest::WhenReady busy([&] { return whileBusy && presets && TransferShows() && !presets->isEnabled(); },
                                [&] { whileBusy(*presets); });
        auto* watch = new QTimer(&scope);
        QObject::connect(watch, &QTimer::timeout, &scope, [&, watch] {
            if (!begun())
                return;
            if (g_bBusy && (!presets || !presets->isVisible() || !xcbtest::Viewable(xcb_window_t(presets->winId()))))
                goneWhileBusy = true;
            if (g_byCurPreset == slot && g_bOnline == 1 && !g_bBusy && !g_pDisplayDlg->isVisible()) {
                watch->stop();
                if (presets && presets->isVisible()) {
                    quit = true;
                    xcbtest::XClick(presets->GetDlgItem(platform::IDCANCEL));
                }
            }
        });
        watch->start(20);
        view->OnMenuCommand(menu);
        EXPECT_TRUE(begun() && (!whileBusy || busy.Done())) << noTransfer;
        EXPECT_TRUE(quit) << "the dialog was not there to quit";
        // A dialog that ended under its transfer returns while the transfer runs.
        return goneWhileBusy || g_bBusy;
    }
    // Sends the greyed presets dialog every close a user has: its close
    // button, a close request and Alt+F4. Whether the transfer still ran
    // once they were sent.
    bool SendEveryClose(CProgramDlg& presets)
    {
        const auto id = xcb_window_t(presets.winId());
        if (const std::optional<QPoint> button = CloseButtonOf(id)) {
            EXPECT_TRUE(xcbtest::XDo(xcbtest::At(*button) + QStringList{"click", "1"}));
        }
        RequestCloseAndAltF4(id);
        return TransferShows();
    }
};

TEST_F(TransferHoldsItsWindowsOnScreenTest, ThePresetsDialogStaysOpenThroughItsRecall)
{
    const devsim::DeviceState before = core.Snapshot();
    EXPECT_FALSE(RecallThroughTheDialog(2, {}));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState reference = core.Snapshot();
    const std::vector<int> referenceLevels = testing_program::StripLevels(*view);
    ASSERT_EQ(referenceLevels[0], 220);
    ConnectAgain(before);
    ASSERT_FALSE(HasFatalFailure());

    // The same recall from a slow unit; the greyed dialog is sent every close
    // a user has.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0}, 300});
    bool sent = false;
    const bool gone = RecallThroughTheDialog(2, [&](CProgramDlg& presets) { sent = SendEveryClose(presets); });
    EXPECT_TRUE(sent) << "the recall ended before the closes were sent";
    EXPECT_FALSE(gone) << "the presets dialog closed while its recall ran";
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(LinkQuiet());
    EXPECT_TRUE(ShownNormally(xcb_window_t(frame->winId())));
    e2e::ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
    EXPECT_EQ(testing_program::StripLevels(*view), referenceLevels);
}

TEST_F(TransferHoldsItsWindowsOnScreenTest, TheSaveAsDialogStaysOpenThroughItsStore)
{
    const devsim::DeviceState before = core.Snapshot();
    EXPECT_FALSE(StoreThroughTheDialog(3, {}));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState reference = core.Snapshot();
    ASSERT_EQ(core.ImageBytes(3, 0, 5), std::vector<uint8_t>({'S', 't', 'a', 'g', 'e'}));
    ConnectAgain(before);
    ASSERT_FALSE(HasFatalFailure());

    // The same store to a unit whose output blocks answer late; the greyed
    // dialog is sent every close a user has.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut, .slot = 3}, 300});
    bool sent = false;
    const bool gone = StoreThroughTheDialog(3, [&](CProgramDlg& presets) { sent = SendEveryClose(presets); });
    EXPECT_TRUE(sent) << "the store ended before the closes were sent";
    EXPECT_FALSE(gone) << "the Save As dialog closed while its store ran";
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(LinkQuiet());
    EXPECT_TRUE(ShownNormally(xcb_window_t(frame->winId())));
    e2e::ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
}

TEST_F(TransferHoldsItsWindowsOnScreenTest, TheMainWindowStaysOpenThroughAPresetFileLoad)
{
    // A file of the unit's setting; the unit then plays stored preset 3's levels.
    const QString path = dir.filePath("Song.qzds");
    CHMX270View::SetFileChooserForTesting([path](bool, const QString&, const QString&) { return path; });
    view->OnMenuCommand(ID_SAVE_PRESET_FILE);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && Idle(); }, 20000));
    devsim::DeviceState before = core.Snapshot();
    before.m_images[0] = before.m_images[3];
    ConnectAgain(before);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(testing_program::StripLevels(*view)[0], 230);
    // What the load leaves when nothing interrupts it.
    view->OnMenuCommand(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState reference = core.Snapshot();
    const std::vector<int> referenceLevels = testing_program::StripLevels(*view);
    ASSERT_EQ(referenceLevels[7], 207);
    ConnectAgain(before);
    ASSERT_FALSE(HasFatalFailure());

    // The same load to a slow unit; the main window is sent a close request
    // and Alt+F4 half-way, and closes once the load is done.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut}, 300});
    const auto main = xcb_window_t(frame->winId());
    bool gone = false, sent = false;
    QObject scope;
    const auto blockWrites = [&] { return core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut}); };
    xcbtest::WhenReady close([&] { return TransferShows() && !view->isEnabled() && blockWrites() > 0; },
                             [&] {
                                 RequestCloseAndAltF4(main);
                                 sent = TransferShows();
                             });
    auto* watch = new QTimer(&scope);
    QObject::connect(watch, &QTimer::timeout, &scope, [&] {
        if (g_bBusy && (!frame->isVisible() || !xcbtest::Viewable(main) || !view->IsCommThreadAlive()))
            gone = true;
    });
    watch->start(20);
    view->OnMenuCommand(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntil([&] { return close.Done(); }, 20000)) << "the load did not start";
    EXPECT_TRUE(sent) << "the load ended before the closes were sent";
    ASSERT_TRUE(PumpUntil([&] { return Idle() || gone; }, 20000)) << "the load did not end";
    EXPECT_FALSE(gone) << "the main window closed while the load ran";
    // The close asked for is carried out once the load is done.
    EXPECT_TRUE(PumpUntil([&] { return !frame->isVisible() && !xcbtest::Viewable(main); }, 20000))
        << "the close asked for during the load was lost";
    EXPECT_FALSE(view->IsCommThreadAlive());
    e2e::ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
    EXPECT_EQ(testing_program::StripLevels(*view), referenceLevels);
}

} // namespace
