// The delay arrows of the output page on a real X server, with real timers
// and the focus passing between the arrows and their field as it does for a
// user: a held click on arrows not yet shown only shows them; a held press
// on the shown arrows steps the field and its linked partner and sends both.
#include "RealDisplayFixture.h"
#include "model/PresetImage.h"
#include "pages/output/OutputDlg.h"
#include "widgets/SpinBtn.h"

namespace {

using DelayArrowsTest = xcbtest::RealDisplayFixture;
using xcbtest::At;
using xcbtest::PumpUntil;
using xcbtest::XClick;

// Subwoofers: outputs 7 and 8 of the device's map and their delay-link switch.
constexpr int kSubL = 6, kSubR = 7, kSubLinkSwitch = 11;

// Presses at `local`, holds the button `seconds` without moving, releases;
// the program runs on meanwhile, as it does while a user holds the button.
bool XHold(QWidget* w, QPoint local, const char* seconds)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            At(w->mapToGlobal(local)) + QStringList{"mousedown", "1", "sleep", seconds, "mouseup", "1"});
    if (!p.waitForStarted(5000))
        return false;
    PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(DelayArrowsTest, HeldClickShowsTheArrowsAndAHeldArrowStepsTheLinkedPair)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    ASSERT_TRUE(XClick(&page->m_btnLink[kSubLinkSwitch]));
    ASSERT_TRUE(PumpUntil([&] { return page->m_btnLink[kSubLinkSwitch].GetCheck() == 1; }));
    CNumEdit* edit = page->m_pDelayEditOf[kSubL];
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return edit->isReadOnly() && edit->SpinButton().isVisible(); }));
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

} // namespace
