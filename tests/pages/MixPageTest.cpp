// The mix page and its strips, offscreen: levels and switches reach the
// output records, level changes reach the view as values.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QTest>

#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/input/MixInPutCom.h"
#include "pages/PageTestHost.h"
#include "platform/UserMessages.h"
#include "resources/ArtTable.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_pages::PageTestHost;

namespace {

class MixPageTest : public ::testing::Test {
protected:
    // Rebuilds the whole page for a given output count. The old page goes before its window, and
    // the model is reset for the count. The page is laid out in a 1280 x 414 window, which is made
    // the active window so key events reach it.
    void Build(int outputs)
    {
        testing_gui::EnsureApp();
        page.reset(); // the window would otherwise delete the page a second time
        window.reset();
        testing_pages::ResetPageModel(outputs);
        data = std::make_unique<CKTV_Data>();
        window = std::make_unique<QWidget>();
        window->resize(1280, 414);
        page = std::make_unique<CMixInPutCom>();
        page->SetView(&host);
        page->SetDataRoot(data.get());
        page->InitPage(window.get());
        page->MoveWindow(0, 0, 1280, 414);
        page->ShowWindow(SW_SHOW);
        window->show();
        QApplication::setActiveWindow(window.get());
        Events();
    }
    void SetUp() override { Build(8); }
    void TearDown() override
    {
        page.reset();
        window.reset();
        g_bOnline = 0;
        g_bChinese = 0;
        g_nOutChannels = 8;
    }

    void Events() { testing_gui::ProcessEvents(); }
    CKTV_OutData* Out(int i) { return data->GetOutData(i); }
    // Selecting all first makes the typed text replace the old value. Moving the focus to the page
    // afterwards makes the edit commit, and events are processed so its effects land before the
    // checks.
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        page->setFocus();
        Events();
    }
    // Clicks 5 pixels in from the top-left corner, so the press lands inside even a small button.
    void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); Events(); }

    CLinkSession link;
    PageTestHost host{link};
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CMixInPutCom> page;
};

TEST_F(MixPageTest, StripsStandWhereTheOutputCountPutsThem)
{
    // With eight outputs the strips sit 132 pixels apart from x = 162, so strip 7 is at 1086; with
    // six they are 174 apart from x = 182.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(page->Strip(i)->pos(), QPoint(i * 132 + 162, 25)) << i;
    Build(6);
    const int xs[6] = {182, 356, 530, 704, 878, 1052};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(page->Strip(i)->pos(), QPoint(xs[i], 25)) << i;
    EXPECT_FALSE(page->Strip(6)->isVisibleTo(page.get()));
    // The device turns out to have eight outputs after all.
    g_nOutChannels = 8;
    // LayoutStrips alone, without a rebuild, must show the hidden strips and move every strip back
    // to the eight-output spacing.
    page->LayoutStrips();
    EXPECT_TRUE(page->Strip(7)->isVisibleTo(page.get()));
    EXPECT_EQ(page->Strip(7)->pos(), QPoint(7 * 132 + 162, 25));
    EXPECT_EQ(page->Strip(0)->pos(), QPoint(162, 25));
}

TEST_F(MixPageTest, LevelChangeStoresItAndForwardsTheValuesToTheView)
{
    CRouteMixCom& strip = *page->Strip(0);
    const int switchBefore = strip.Switch(2).GetCheck();
    // A strip numbers its edit and fader rows from 1, while the record numbers its mix levels from
    // 0, so row 2 stores into mix level 1.
    Type(strip.Edit(2), QStringLiteral("0"));
    EXPECT_EQ(Out(0)->GetMixLevel(1), 0);
    EXPECT_EQ(Out(0)->GetMixDirty(), 1);
    EXPECT_EQ(strip.Fader(2).GetPos(), 0);
    EXPECT_EQ(strip.Switch(2).GetCheck(), switchBefore); // the page's switch does not follow
    Events();
    // One forward for the committed edit. It packs the output and the strip row into wParam and
    // carries the level in lParam.
    ASSERT_EQ(host.rx.Count(WM_MIX_TOGGLE_FWD), 1);
    const Message fwd = host.rx.Messages(WM_MIX_TOGGLE_FWD)[0];
    EXPECT_EQ(MixToggleOutput(fwd.wParam), 0);
    EXPECT_EQ(MixToggleRow(fwd.wParam), 2);
    EXPECT_EQ(fwd.lParam, 0);

    // A fader of another strip: its own output and row travel, not the last ones.
    Out(5)->SetMixLevel(3, 50);
    page->RefreshStrips();
    CRouteMixCom& other = *page->Strip(5);
    other.Fader(4).setFocus();
    // One step down from level 50 changes the record through the fader path. The last forward must
    // name output 5 and row 4 and carry the fader's new position.
    QTest::keyClick(&other.Fader(4), Qt::Key_Down);
    Events();
    ASSERT_GE(host.rx.Count(WM_MIX_TOGGLE_FWD), 2); // the fader reports moving and moved
    const Message second = host.rx.Messages(WM_MIX_TOGGLE_FWD).back();
    EXPECT_EQ(MixToggleOutput(second.wParam), 5);
    EXPECT_EQ(MixToggleRow(second.wParam), 4);
    EXPECT_EQ(second.lParam, LPARAM(other.Fader(4).GetPos()));
    EXPECT_EQ(Out(5)->GetMixLevel(3), other.Fader(4).GetPos());
}

TEST_F(MixPageTest, SwitchSetsItsBitAndKeepsTheOthers)
{
    // Switch k controls source bit k - 1. Switch 1 is bit 0 and switch 3 is bit 2, so clicking
    // switch 3 on 0x0091 gives 0x0095, and clicking switch 1 then clears bit 0 to give 0x0094.
    Out(1)->SetSourceBits(0x0091); // bits 0, 4 and 7
    Out(1)->SetCompDirty(0);
    page->RefreshStrips();
    CRouteMixCom& strip = *page->Strip(1);
    EXPECT_TRUE(strip.Switch(1).GetCheck());
    EXPECT_FALSE(strip.Switch(3).GetCheck());
    Click(strip.Switch(3));
    EXPECT_EQ(Out(1)->GetSourceBits(), 0x0095);
    EXPECT_EQ(Out(1)->GetCompDirty(), 1);
    EXPECT_TRUE(strip.Switch(3).GetCheck());
    Click(strip.Switch(1));
    EXPECT_EQ(Out(1)->GetSourceBits(), 0x0094);
    // Switch clicks change the record and its comp dirty flag but forward nothing to the view.
    EXPECT_EQ(host.rx.Count(WM_MIX_TOGGLE_FWD), 0);
}

TEST_F(MixPageTest, TwoOfflineSwitchesBothSurvive)
{
    g_bOnline = 0;
    Out(2)->SetSourceBits(0);
    page->RefreshStrips();
    CRouteMixCom& strip = *page->Strip(2);
    Click(strip.Switch(1));
    Click(strip.Switch(2));
    // Switches 1 and 2 set bits 0 and 1, so the second click must not overwrite the first one's
    // bit.
    EXPECT_EQ(Out(2)->GetSourceBits(), 0x3);
    EXPECT_EQ(Out(2)->GetCompDirty(), 0); // nothing is sent while offline
    // Refreshing from the record must leave both switches checked, so both bits are held in the
    // record and not only in the faces.
    page->RefreshStrips();
    EXPECT_TRUE(strip.Switch(1).GetCheck());
    EXPECT_TRUE(strip.Switch(2).GetCheck());
}

TEST_F(MixPageTest, RefreshShowsTheRecordsAndLanguageSwapsTheFaces)
{
    Out(3)->SetMixLevel(0, 25);
    Out(3)->SetMixLevel(3, 70);
    page->RefreshStrips();
    CRouteMixCom& strip = *page->Strip(3);
    EXPECT_EQ(strip.Fader(1).GetPos(), 25);
    EXPECT_EQ(strip.Edit(4).text(), QStringLiteral("70"));
    EXPECT_EQ(strip.Level(4), 70);
    // True when the switch's bitmap id falls in the four ids starting at first, for example 828 to
    // 831.
    auto inSet = [&](unsigned first) {
        const unsigned id = strip.Switch(1).CurrentBitmapId();
        return id >= first && id <= first + 3;
    };
    EXPECT_TRUE(inSet(828)); // the Chinese set until the view applies the language
    page->UpdateLanguage();
    EXPECT_TRUE(inSet(833));
    g_bChinese = 1;
    page->UpdateLanguage();
    EXPECT_TRUE(inSet(828));
}

TEST_F(MixPageTest, EachSwitchReadsTheStateItIsInInBothLanguages)
{
    CRouteMixCom& strip = *page->Strip(2);
    auto label = [&] {
        // Reads the switch's state as its art label, or an empty string if the bitmap id has no
        // entry.
        const auto* art = resources::FindArt(resources::ArtType::Bitmap, int(strip.Switch(3).CurrentBitmapId()));
        return art ? QString::fromUtf8(art->Label()) : QString();
    };
    struct Case { int chinese; const char* on; const char* off; };
    for (const Case& c : {Case{0, "ON", "OFF"}, Case{1, "开", "关"}}) {
        g_bChinese = c.chinese;
        page->UpdateLanguage();
        Out(2)->SetSourceBits(0);
        page->RefreshStrips();
        EXPECT_EQ(label(), QString::fromUtf8(c.off)) << c.chinese;
        Click(strip.Switch(3));
        // Switch 3 owns bit 2, whose value is 4.
        ASSERT_EQ(Out(2)->GetSourceBits() & 4, 4);
        EXPECT_EQ(label(), QString::fromUtf8(c.on)) << c.chinese;
        Click(strip.Switch(3));
        EXPECT_EQ(label(), QString::fromUtf8(c.off)) << c.chinese;
    }
}

TEST_F(MixPageTest, CopyAndPasteKeysChangeNothing)
{
    CRouteMixCom& strip = *page->Strip(0);
    Out(0)->SetMixDirty(0);
    const int bits = Out(0)->GetSourceBits();
    strip.setFocus();
    // Ctrl+C, Ctrl+V, Enter and Escape on a strip must leave the source bits, the mix dirty flag
    // and the view untouched, and Escape must not hide the page.
    QTest::keyClick(&strip, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&strip, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&strip, Qt::Key_Return);
    QTest::keyClick(&strip, Qt::Key_Escape);
    Events();
    EXPECT_EQ(Out(0)->GetSourceBits(), bits);
    EXPECT_EQ(Out(0)->GetMixDirty(), 0);
    EXPECT_EQ(host.rx.Count(WM_MIX_TOGGLE_FWD), 0);
    EXPECT_TRUE(page->isVisible());
}

} // namespace
