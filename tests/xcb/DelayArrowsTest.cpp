// The delay arrows of the output page on a real X server, with real timers
// and the focus passing between the arrows and their field as it does for a
// user: a held click on arrows not yet shown only shows them; a held press
// on the shown arrows steps the field and its linked partner and sends both;
// a double click on them steps once, on the output page and the level page,
// where the screen shows them whole inside their field; a signal that comes
// while an arrow is held lets go of it.
#include <utility>

#include "RealDisplayFixture.h"
#include "e2e/DeviceImages.h"
#include "controls/NumSpin.h"
#include "model/PresetImage.h"
#include "platform/ByteOrder.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "widgets/SpinBtn.h"

namespace {

using DelayArrowsTest = xcbtest::RealDisplayFixture;
using xcbtest::At;
using xcbtest::PumpUntil;
using xcbtest::XClick;

// Subwoofers: outputs 7 and 8 of the device's map and their delay-link switch.
constexpr int kSubL = 6, kSubR = 7, kSubLinkSwitch = 11;

// Runs xdotool while the program runs on, as it does while a user's hand
// works the mouse: each event is handled as it comes.
bool XDoLive(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Turns the subwoofers' delay-link switch on through the server; output 7's
// delay field once it shows its arrows, null where it does not.
CNumEdit* ShowTheSubwooferArrows(COutputDlg& page)
{
    if (!XClick(&page.m_btnLink[kSubLinkSwitch])
        || !PumpUntil([&] { return page.m_btnLink[kSubLinkSwitch].GetCheck() == 1; }))
        return nullptr;
    CNumEdit* edit = page.m_pDelayEditOf[kSubL];
    if (!edit || !PumpUntil([&] { return edit->isReadOnly() && edit->SpinButton().isVisible(); }))
        return nullptr;
    return edit;
}

// Presses at `local`, holds the button `seconds` without moving, releases.
bool XHold(QWidget* w, QPoint local, const char* seconds)
{
    return XDoLive(At(w->mapToGlobal(local)) + QStringList{"mousedown", "1", "sleep", seconds, "mouseup", "1"});
}

TEST_F(DelayArrowsTest, HeldClickShowsTheArrowsAndAHeldArrowStepsTheLinkedPair)
{
    Connect();
    CNumEdit* edit = ShowTheSubwooferArrows(*view->OutputPage());
    ASSERT_NE(edit, nullptr) << "the delay-link switch did not show output 7's arrows";
    CSpinBtn& arrows = edit->SpinButton();
    const QPoint right = arrows.RegionRect(CSpinBtn::kRight).center();
    const int left0 = Out(kSubL).GetDelay(), right0 = Out(kSubR).GetDelay();
    const size_t sent = Frames(kBlockOut, kSubL, kOutRowBasic);

    ASSERT_TRUE(XHold(&arrows, right, "0.4"));
    ASSERT_TRUE(PumpUntil([&] { return arrows.IsActive() && !arrows.IsHeld(); })) << "the click shows the arrows";
    EXPECT_EQ(Out(kSubL).GetDelay(), left0);
    EXPECT_EQ(Out(kSubR).GetDelay(), right0);
    EXPECT_EQ(Frames(kBlockOut, kSubL, kOutRowBasic), sent);

    ASSERT_TRUE(XHold(&arrows, right, "0.45"));
    EXPECT_TRUE(PumpUntil([&] {
        return Out(kSubL).GetDelay() > left0 && Out(kSubR).GetDelay() - right0 == Out(kSubL).GetDelay() - left0
            && Frames(kBlockOut, kSubL, kOutRowBasic) > sent && Frames(kBlockOut, kSubR, kOutRowBasic) > 0
            && view->Command().GetQueueCount() == 0;
    })) << "holding the shown right arrow steps the pair and sends it";
    EXPECT_EQ(edit->text(), arrows.GetWindowText());
}

TEST_F(DelayArrowsTest, DoubleClickOnShownArrowsStepsOnce)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    ASSERT_TRUE(XClick(&page->m_btnLink[kSubLinkSwitch]));
    ASSERT_TRUE(PumpUntil([&] { return page->m_btnLink[kSubLinkSwitch].GetCheck() == 1; }));
    // The delay the device holds for output i.
    const auto deviceDelay = [&](int i) {
        const auto basic = core.ImageBytes(0, kOutBlockOffset + size_t(i) * kOutBlockSize + kOutRowBasic * kRowSize, 6);
        return basic[4] | (basic[5] << 8);
    };
    struct Case {
        const char* page;
        std::function<CNumEdit*()> open;
    };
    const Case cases[] = {
        {"output", [&] { return page->m_pDelayEditOf[kSubL]; }},
        {"level",
         [&]() -> CNumEdit* {
             CLevel_Delay_Dlg* level = view->LevelPage();
             EXPECT_TRUE(XClick(&page->m_btnLevelPage));
             EXPECT_TRUE(PumpUntil([&] { return level->isVisible(); }));
             for (int j = 0; j < CLevel_Delay_Dlg::kDelayEdits; ++j)
                 if (level->AssignedOutputOfDelay(j) == kSubL)
                     return &level->DelayEdit(j);
             return nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " page");
        CNumEdit* edit = c.open();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return edit->isReadOnly() && edit->SpinButton().isVisible(); }));
        CSpinBtn& arrows = edit->SpinButton();
        // A click on the middle shows the arrows.
        ASSERT_TRUE(XClick(&arrows, arrows.RegionRect(CSpinBtn::kMiddle).center()));
        ASSERT_TRUE(PumpUntil([&] { return arrows.IsActive() && !arrows.IsHeld(); }));
        const int left0 = Out(kSubL).GetDelay(), right0 = Out(kSubR).GetDelay();
        const QString shown = edit->text();

        // The screen shows the arrows whole inside their field: frame, both
        // arrows and nothing of the field around or under them.
        const QRect field(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        const auto onScreen = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, field.x(), field.y(), field.width(), field.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage face = arrows.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(PumpUntil([&] { return onScreen() == face; })) << "the field shows the whole overlay";

        testing_gui::EventCount leaves(&arrows, QEvent::Leave);
        // On the right arrow's outermost pixel column, still that field's arrow.
        const QPoint right = edit->mapToGlobal(QPoint(edit->width() - 1, edit->height() / 2));
        ASSERT_TRUE(XDoLive(At(right) + QStringList{"click", "--repeat", "2", "--delay", "100", "1"}));
        // The hand moves off: once the program has seen that, it has seen the
        // whole double click.
        ASSERT_TRUE(xcbtest::XDo(At(right + QPoint(0, 60))));
        EXPECT_TRUE(PumpUntil([&] {
            return leaves.count > 0 && Out(kSubL).GetDelay() != left0 && deviceDelay(kSubL) == Out(kSubL).GetDelay()
                && deviceDelay(kSubR) == Out(kSubR).GetDelay() && view->Command().GetQueueCount() == 0;
        })) << "the double click sent no step";
        EXPECT_EQ(Out(kSubL).GetDelay(), left0 + 1) << "one step";
        EXPECT_EQ(Out(kSubR).GetDelay(), right0 + 1);
        EXPECT_EQ(arrows.GetSpin()->GetPos(), left0 + 1);
        EXPECT_NE(edit->text(), shown);
        EXPECT_EQ(arrows.GetWindowText(), edit->text());
    }
}

// SIGTERM while the button stays down on the shown right arrow, the unit
// answering the level rows 300 ms late: the close lets go of the arrow, which
// steps no more while the close waits, and the unit's whole bytes are those
// it held with the subwoofers at the delays shown when the signal came.
TEST_F(DelayArrowsTest, ASignalLetsGoOfAHeldArrow)
{
    Connect();
    CNumEdit* edit = ShowTheSubwooferArrows(*view->OutputPage());
    ASSERT_NE(edit, nullptr) << "the delay-link switch did not show output 7's arrows";
    CSpinBtn& arrows = edit->SpinButton();
    ASSERT_TRUE(XClick(&arrows, arrows.RegionRect(CSpinBtn::kMiddle).center()));
    ASSERT_TRUE(PumpUntil([&] { return arrows.IsActive() && !arrows.IsHeld(); }));
    ASSERT_TRUE(LinkQuiet());
    devsim::DeviceState expected = core.Snapshot();
    const int left0 = Out(kSubL).GetDelay();

    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut, .row = kOutRowBasic}, 300});
    // The hand lets go only once the test has ended, whatever happened.
    struct ButtonUp {
        ~ButtonUp() { xcbtest::XDo({"mouseup", "1"}); }
    } buttonUp;
    const QPoint right = arrows.mapToGlobal(arrows.RegionRect(CSpinBtn::kRight).center());
    ASSERT_TRUE(XDoLive(At(right) + QStringList{"mousedown", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return Out(kSubL).GetDelay() > left0; })) << "the held arrow did not step";
    const int shownL = Out(kSubL).GetDelay(), shownR = Out(kSubR).GetDelay();
    for (const auto& [output, delay] : {std::pair{kSubL, shownL}, std::pair{kSubR, shownR}})
        platform::WriteLE16(expected.m_images[0].data() + kOutBlockOffset + size_t(output) * kOutBlockSize
                                + size_t(kOutRowBasic) * kRowSize + 4,
                            uint16_t(delay));

    app->CloseForSignal();

    EXPECT_EQ(Out(kSubL).GetDelay(), shownL) << "the arrow stepped while the close waited";
    EXPECT_EQ(Out(kSubR).GetDelay(), shownR);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
}

} // namespace
