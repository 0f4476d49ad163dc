// A close lets go of a delay arrow still held down, through the real window
// against the simulator on a used unit whose answers come late. The close's
// wait takes no input, so the button-up would come only after it, and the
// arrow's repeat would go on stepping meanwhile, each step a new edit for
// the close to wait for. The window manager's close and SIGTERM end by
// themselves, and the unit holds the delays the window showed when the
// close was asked.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <utility>
#include <gtest/gtest.h>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "widgets/SpinBtn.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// The subwoofers, outputs 7 and 8, and the switch that links their delays.
constexpr int kSubL = 6, kSubR = 7, kSubLinkSwitch = 11;
// Where an output's delay lies in its level row.
constexpr size_t kDelayInRow = 4;
// The subwoofers' level rows, as a delay step writes them.
const devsim::FrameFilter kLevelRowWrites{.command = 0xA1, .type = kBlockOut, .row = kOutRowBasic};

class CloseLetsGoOfAHeldArrowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseUnit();
    }
    // A used unit: eight outputs at levels 200..207, its own map, stored
    // presets and master volume, the subwoofers 1 ms and 2 ms late.
    void UseUnit()
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        SetDeviceDelay(kSubL, 48);
        SetDeviceDelay(kSubR, 96);
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(Out(kSubL).GetDelay(), 48);
        ASSERT_EQ(Out(kSubR).GetDelay(), 96);
    }
    // A new program on the same unit for the next row of a table, its faults
    // and boxes cleared. False where it could not be set up.
    bool NextRow()
    {
        core.ClearFaults();
        boxes.Clear();
        StartProgram();
        UseUnit();
        return !HasFatalFailure();
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    static size_t DelayAt(int output) { return OutAt(output) + size_t(kOutRowBasic) * kRowSize + kDelayInRow; }
    void SetDeviceDelay(int output, int delay) { core.SetImageBytes(0, DelayAt(output), {uint8_t(delay), uint8_t(delay >> 8)}); }

    // What the user's mouse does, through the main window.
    QWindow* Window() { return app->MainFrame()->windowHandle(); }
    QPoint InWindow(QWidget* w, QPoint local) { return w->mapTo(app->MainFrame(), local); }
    void Hover(QWidget* w, QPoint local) { QTest::mouseMove(Window(), InWindow(w, local)); }
    void Press(QWidget* w, QPoint local)
    {
        Hover(w, local);
        QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(w, local));
        testing_gui::ProcessEvents(); // the field takes the focus back from its arrows
    }
    void Release(QWidget* w, QPoint local)
    {
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(w, local));
        testing_gui::ProcessEvents();
    }
};

// The delay link turned on, the first subwoofer's right arrow held until it
// has stepped twice, then the close while the unit answers the level rows
// 300 ms late: the arrow repeats nothing more, the close ends by itself, and
// the unit's whole bytes are those it held with both subwoofers at the
// delays shown when the close was asked.
TEST_F(CloseLetsGoOfAHeldArrowTest, TheUnitGetsTheDelaysShownWhenTheCloseWasAsked)
{
    const struct {
        const char* name;
        Close close;
    } cases[] = {
        {"the window manager's close", Close::WindowManager},
        {"SIGTERM", Close::Signal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0] && !NextRow())
            return;
        Press(&OutPage().m_btnLink[kSubLinkSwitch], QPoint(5, 5));
        Release(&OutPage().m_btnLink[kSubLinkSwitch], QPoint(5, 5));
        ASSERT_EQ(OutPage().m_btnLink[kSubLinkSwitch].GetCheck(), 1);
        CNumEdit* edit = OutPage().m_pDelayEditOf[kSubL];
        ASSERT_NE(edit, nullptr);
        CSpinBtn& arrows = edit->SpinButton();
        ASSERT_TRUE(arrows.isVisible());
        const QPoint middle = arrows.RegionRect(CSpinBtn::kMiddle).center();
        const QPoint right = arrows.RegionRect(CSpinBtn::kRight).center();
        Press(&arrows, middle);
        Release(&arrows, middle);
        ASSERT_TRUE(arrows.IsActive());
        ClearDeviceLog();
        devsim::DeviceState expected = core.Snapshot();

        core.AddFault({devsim::FailureMode::ReplyDelay, -1, kLevelRowWrites, 300});
        Press(&arrows, right);
        for (int step = 0; step < 2; ++step)
            ASSERT_TRUE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT)) << "the held arrow does not repeat";
        testing_gui::ProcessEvents();
        const int shownL = Out(kSubL).GetDelay(), shownR = Out(kSubR).GetDelay();
        ASSERT_GT(shownL, 48);
        ASSERT_GT(shownR, 96) << "the linked partner did not step";
        for (const auto& [output, delay] : {std::pair{kSubL, shownL}, std::pair{kSubR, shownR}})
            platform::WriteLE16(expected.m_images[0].data() + DelayAt(output), uint16_t(delay));
        const std::string shownText = edit->text().toStdString();

        // The arrow's own repeat runs at its own pace while the close waits.
        int stepsDuringClose = 0;
        QTimer repeat;
        repeat.setInterval(int(timers.Period(arrows, CSpinBtn::IDT_SPIN_REPEAT)));
        QObject::connect(&repeat, &QTimer::timeout, [&] {
            if (timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT))
                ++stepsDuringClose;
        });
        repeat.start();
        const bool endedByItself = EndsByItself([&] { CloseBy(c.close); }, 8000);
        repeat.stop();
        // The hand lets go at last, after the close.
        Release(&arrows, right);

        EXPECT_TRUE(endedByItself) << "the close went on until a signal ended it";
        EXPECT_EQ(stepsDuringClose, 0) << "the arrow went on stepping through the close";
        EXPECT_FALSE(app->MainFrame()->isVisible());
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(Out(kSubL).GetDelay(), shownL);
        EXPECT_EQ(edit->text().toStdString(), shownText);
        ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    }
}

} // namespace
