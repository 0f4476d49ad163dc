// The window on a connected, idle link: the device's status report arrives
// about a hundred times a second, and only what a report changes is drawn
// again (the output page's source picture, the level page's lamps).
#include "MainWindowFixture.h"
#include "controls/SLamp.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "resources/ArtPainter.h"
#include "support/PaintCounter.h"

namespace {

class StatusRepaintTest : public e2e::MainWindowFixture {
protected:
    // The link's own receive limits: the test counts replies, not time-outs,
    // and must not lose the link on a loaded machine.
    StatusRepaintTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        const devlink::LinkTiming real;
        t.netRecvTimeoutMs = real.netRecvTimeoutMs;
        t.netReplyLimitMs = real.netReplyLimitMs;
        devlink::SetTiming(t);
    }
    // Pumps the window until `n` more status polls have been answered.
    bool PumpStatusReplies(size_t n)
    {
        const size_t target = core.CountFrames(kPolls) + n;
        return PumpUntil([&] { return core.CountFrames(kPolls) >= target; });
    }
    QWidget* SourceButton() const { return view->OutputPage()->GetDlgItem(COutputDlg::IDC_SOURCE); }

    const devsim::FrameFilter kPolls{.type = 9, .channel = SYS_ITEM_STATUS};
};

TEST_F(StatusRepaintTest, OutputPageSourcePictureIsDrawnOnlyWhenTheSourceChanges)
{
    Connect();
    ASSERT_TRUE(view->OutputPage()->isVisible());
    QWidget* source = SourceButton();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(PumpStatusReplies(5));
    testing_gui::PaintCounter paints(source);
    ASSERT_TRUE(PumpStatusReplies(30));
    EXPECT_EQ(paints.count, 0);

    // The device switches to AUX1 by itself: the picture follows at once.
    core.SetInputSource(3, 255);
    ASSERT_TRUE(PumpUntil([&] { return paints.count > 0; }));
    const QImage shown = source->grab().toImage();
    const QImage aux1 = resources::BitmapArt(452 + 3).toImage().convertToFormat(shown.format());
    EXPECT_EQ(shown.copy(QRect(QPoint(0, 0), aux1.size())), aux1);
    EXPECT_EQ(g_nCurInput, 3);
    paints.count = 0;
    ASSERT_TRUE(PumpStatusReplies(30));
    EXPECT_EQ(paints.count, 0);
}

TEST_F(StatusRepaintTest, LevelPageRedrawsOnlyTheLampThatChanged)
{
    Connect();
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_LEVEL), Qt::LeftButton);
    CLevel_Delay_Dlg* level = view->LevelPage();
    ASSERT_TRUE(level->isVisible());
    ASSERT_TRUE(PumpStatusReplies(5));
    std::vector<std::unique_ptr<testing_gui::PaintCounter>> paints;
    for (int o = 0; o < g_nOutChannels; ++o)
        paints.push_back(std::make_unique<testing_gui::PaintCounter>(&level->Lamp(o)));
    ASSERT_TRUE(PumpStatusReplies(30));
    core.SetLamp(2, 0x05);
    ASSERT_TRUE(PumpUntil([&] { return level->Lamp(2).IsLit(4); }));
    ASSERT_TRUE(PumpStatusReplies(30));
    for (int o = 0; o < g_nOutChannels; ++o)
        EXPECT_EQ(paints[size_t(o)]->count, o == 2 ? 1 : 0) << o;
}

} // namespace
