// A transfer holds the windows it disabled open: a window manager's close of
// the presets dialog during its recall or its store, or of the main window
// during a preset-file load, is refused until the transfer ends (the main
// window's is then carried out), and the unit ends with the bytes the
// uninterrupted transfer leaves. The program's own close
// (a signal, the quit prompt) still ends it at once (ShutdownDuringUploadTest).
// Unit A is a used eight-output device with its own map and stored presets.
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"

namespace e2e {
namespace {

constexpr Roles kMapA{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};
// Slow enough that the test sees the transfer under way, however slow the build.
const uint32_t kReplyDelayMs = uint32_t(testtime::Limit(100));

// What a window manager's close button or Alt+F4 delivers: a close the
// window system hands to the window, not one the program asked for.
// Whether the window took it.
bool WindowManagerCloses(QWidget& window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
    return close.isAccepted();
}

class TransferHoldsItsWindowsTest : public MainWindowFixture {
protected:
    // Answer limits well above the device's slowed replies, as slow as the build.
    static devlink::LinkTiming Slower()
    {
        devlink::LinkTiming t = linktest::TestTiming(4);
        for (uint32_t devlink::LinkTiming::*limit :
             {&devlink::LinkTiming::netRecvTimeoutMs, &devlink::LinkTiming::netReplyLimitMs})
            t.*limit = uint32_t(testtime::Limit(int(devlink::LinkTiming{}.*limit)));
        return t;
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        PrepareDevice(8, kMapA, kMapA, 200, 44);
        Connect();
    }
    // The unit holds `state` again and a fresh program has connected to it.
    void ConnectAfresh(const devsim::DeviceState& state)
    {
        app->ExitInstance();
        core.ClearFaults();
        core.Modify([&](devsim::DeviceState& s) { s = state; });
        core.ClearLog();
        StartProgram();
        Connect();
    }
    size_t OutputBlockWrites() const { return core.CountFrames({.command = 0xA1, .type = kBlockOut}); }

    // Opens the presets dialog through `menu`, double-clicks preset `slot`'s
    // row and, with `named`, names the preset "Stage" in the name dialog that
    // opens. Once the transfer is under way and its `transfer` frames reach
    // the unit, the window manager closes the greyed dialog; the dialog's
    // Quit ends it once the transfer has ended. `what` and `dialog` name the
    // transfer and the dialog in the failures.
    void CloseWhileItRuns(int menu, int slot, bool named, const devsim::FrameFilter& transfer, const char* what,
                          const char* dialog)
    {
        enum Stage { Opening, Naming, Running, Ending, Ended };
        QPointer<CProgramDlg> presets;
        Stage stage = Opening;
        bool accepted = false, goneWhileBusy = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (stage == Opening) {
                presets = dynamic_cast<CProgramDlg*>(modal);
                if (presets && presets->isVisible()) {
                    stage = named ? Naming : Running;
                    DoubleClickPresetRow(*presets, slot);
                }
            } else if (stage == Naming) {
                if (auto* name = dynamic_cast<CSaveDlg*>(modal); name && name->isVisible()) {
                    name->Edit()->selectAll();
                    QTest::keyClicks(name->Edit(), QStringLiteral("Stage"));
                    QTest::mouseClick(name->GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
                    stage = Running;
                }
            } else if (stage == Running) {
                if (g_bBusy && g_pDisplayDlg->isVisible() && !presets->isEnabled() && core.CountFrames(transfer) > 0) {
                    stage = Ending;
                    accepted = WindowManagerCloses(*presets);
                }
            } else if (stage == Ending) {
                if (g_bBusy && (!presets || !presets->isVisible()))
                    goneWhileBusy = true;
                // The progress window hides on its timer once the work is done.
                timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
                if (!g_bBusy && !g_pDisplayDlg->isVisible()) {
                    stage = Ended;
                    if (presets && presets->isVisible())
                        QTest::mouseClick(presets->GetDlgItemAs<platform::Button>(platform::IDCANCEL), Qt::LeftButton);
                }
            }
        });
        tick.start(10);
        // However it goes, the dialog ends in the end, so the test ends.
        QTimer::singleShot(testtime::Limit(40000), &tick, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        PresetMenu(menu);
        ASSERT_GE(stage, Ending) << "no " << what << " ran";
        EXPECT_FALSE(accepted) << "the greyed " << dialog << " took the close";
        ASSERT_TRUE(PumpUntil([&] { return stage == Ended; }, 20000)) << "the " << what << " did not end";
        tick.stop();
        EXPECT_FALSE(goneWhileBusy) << "the " << dialog << " closed while its " << what << " ran";
    }

    linktest::ScopedTiming slower{Slower()};
};

TEST_F(TransferHoldsItsWindowsTest, ThePresetsDialogStaysOpenThroughItsRecall)
{
    const devsim::DeviceState before = core.Snapshot();
    // What the recall of stored preset 2 leaves when nothing interrupts it.
    RecallDevicePreset(2, [] { return g_byCurPreset == 2 && g_bBusy == 0 && g_bOnline == 1; });
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState reference = core.Snapshot();
    const std::vector<int> referenceLevels = testing_program::StripLevels(*view);
    ASSERT_EQ(referenceLevels[0], 220);
    ConnectAfresh(before);

    // The same recall from a slow unit, with the window manager's close of
    // the greyed dialog while it runs; the dialog's Quit once it has ended.
    const devsim::FrameFilter recall{.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0};
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, recall, kReplyDelayMs});
    CloseWhileItRuns(ID_MODE_EXPORT, 2, false, recall, "recall", "presets dialog");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(LinkQuiet());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
    EXPECT_EQ(testing_program::StripLevels(*view), referenceLevels);
}

TEST_F(TransferHoldsItsWindowsTest, TheSaveAsDialogStaysOpenThroughItsStore)
{
    const devsim::DeviceState before = core.Snapshot();
    // What storing the setting as preset 3 leaves when nothing interrupts it.
    StoreDevicePreset(3, "Stage");
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState reference = core.Snapshot();
    ASSERT_EQ(core.ImageBytes(3, 0, 5), std::vector<uint8_t>({'S', 't', 'a', 'g', 'e'}));
    ConnectAfresh(before);

    // The same store to a unit whose output blocks answer late, with the
    // window manager's close of the greyed dialog while it runs; the
    // dialog's Quit once it has ended.
    const devsim::FrameFilter store{.command = 0xA1, .type = kBlockOut, .slot = 3};
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, store, kReplyDelayMs});
    CloseWhileItRuns(ID_MODE_IMPORT, 3, true, store, "store", "Save As dialog");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(LinkQuiet());
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
}

TEST_F(TransferHoldsItsWindowsTest, TheMainWindowStaysOpenThroughAPresetFileLoad)
{
    // A file of the unit's setting; the unit then plays other levels.
    const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "Song");
    ASSERT_FALSE(path.isEmpty());
    for (int o = 0; o < g_nOutChannels; ++o)
        PutDeviceGain(0, o, 300 + o);
    const devsim::DeviceState before = core.Snapshot();
    ConnectAfresh(before);
    // What the load leaves when nothing interrupts it.
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    const devsim::DeviceState reference = core.Snapshot();
    const std::vector<int> referenceLevels = testing_program::StripLevels(*view);
    ASSERT_EQ(referenceLevels[7], 207);
    ConnectAfresh(before);

    // The same load to a slow unit, with the window manager's close of the
    // main window half-way.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut}, kReplyDelayMs});
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntil([&] { return OutputBlockWrites() > 0 && g_pDisplayDlg->isVisible(); }));
    ASSERT_LT(OutputBlockWrites(), size_t(g_nOutChannels)); // still uploading
    EXPECT_FALSE(WindowManagerCloses(*app->MainFrame())) << "the main window took the close";
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_TRUE(view->IsCommThreadAlive());

    // The close asked for is carried out once the load is done (the
    // progress window gone), and the unit holds the whole load.
    ASSERT_TRUE(PumpUntil([&] {
        timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
        return !app->MainFrame()->isVisible();
    }));
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
}

} // namespace
} // namespace e2e
