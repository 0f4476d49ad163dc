/*
 * Drives the remap, all-link and channel-pair dialogs modally through scripted steps, and checks
 * the code DoModal returns, the result fields each dialog stores, and its texts in English and
 * Chinese. Each ModalScript step runs on the open dialog. A step that returns -1 leaves the dialog
 * to close through its own action, while a returned code such as IDCANCEL ends it with that code.
 * The language global is set back to English around every test, because the dialogs take their
 * texts from it.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "model/Globals.h"
#include "pages/output/All_Link_Dlg.h"
#include "pages/output/CH_Link_Dlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "platform/gui/Button.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_gui::ModalScript;

namespace {

// Returns an empty string when the dialog has no control with that id, so a missing control fails
// the comparison instead of crashing.
QString Text(Dialog& dlg, int id)
{
    auto* w = dlg.GetDlgItemAs<Wnd>(id);
    return w ? w->GetWindowText() : QString();
}

class LinkDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bChinese = 0;
    }
    void TearDown() override { g_bChinese = 0; }
};

TEST_F(LinkDialogsTest, RemapResultFollowsTheWayItCloses)
{
    struct Case {
        const char* name;
        std::function<void(Dialog&)> act;
        int code, result;
    };
    // Enter and the OK button both close with IDOK and leave the result kEmpty. Default also
    // closes with IDOK but stores kDefaults. Escape and the close box give IDCANCEL with
    // kCancelled.
    const Case cases[] = {
        {"Enter", [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK, CReMap_Dlg::kEmpty},
        {"Escape", [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL, CReMap_Dlg::kCancelled},
        {"close box", [](Dialog& d) { d.close(); }, IDCANCEL, CReMap_Dlg::kCancelled},
        {"Default", [](Dialog& d) { d.GetDlgItemAs<Button>(IDC_REMAP_DEFAULT)->Click(); }, IDOK, CReMap_Dlg::kDefaults},
        {"Emptied", [](Dialog& d) { d.GetDlgItemAs<Button>(IDOK)->Click(); }, IDOK, CReMap_Dlg::kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script for each case, so each dialog runs only its own case's step.
        ModalScript script;
        script.Then([&](Dialog& d) {
            c.act(d);
            return -1;
        });
        CReMap_Dlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.code);
        EXPECT_EQ(dlg.m_nResult, c.result);
    }
}

TEST_F(LinkDialogsTest, AllLinkDefaultsToLeftIntoRightAndStoresTheChoice)
{
    {
        ModalScript script;
        script.Then([](Dialog& d) {
            d.GetDlgItemAs<Button>(IDOK)->Click();
            return -1;
        });
        CAll_Link_Dlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Closing at once with OK keeps the default direction 0, the first choice.
        EXPECT_EQ(dlg.m_nDirection, 0);
        EXPECT_EQ(dlg.windowTitle(), "Prompting");
        EXPECT_EQ(Text(dlg, IDOK), "OK");
        EXPECT_EQ(Text(dlg, IDC_ALL_LINK_PROMPT), "Need to synchronize the data transfer, \nplease select sync mode");
    }
    ModalScript script;
    script.Then([](Dialog& d) {
        QTest::mouseClick(d.GetDlgItem(IDC_ALL_LINK_SECOND), Qt::LeftButton);
        // Returning IDCANCEL instead of pressing OK shows that the direction is stored when the
        // second choice is clicked, not only on OK.
        return IDCANCEL;
    });
    CAll_Link_Dlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nDirection, 1); // stored at the click
    EXPECT_EQ(dlg.m_radFirst.GetCheck(), 0);
}

TEST_F(LinkDialogsTest, ChineseReplacesEveryText)
{
    g_bChinese = 1;
    ModalScript script;
    // One answer for each dialog, in the order they open: the all-link dialog first, then the
    // remap dialog.
    script.ThenAnswer(IDCANCEL).ThenAnswer(IDCANCEL);
    CAll_Link_Dlg link;
    link.DoModal();
    EXPECT_EQ(link.windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(Text(link, IDC_ALL_LINK_PROMPT), QStringLiteral("联调前需要同步左右通道的数据,\n请选择同步方式"));
    EXPECT_EQ(Text(link, IDC_ALL_LINK_FIRST), QStringLiteral("从左复制到右"));
    EXPECT_EQ(Text(link, IDC_ALL_LINK_SECOND), QStringLiteral("从右复制到左"));
    EXPECT_EQ(Text(link, IDOK), QStringLiteral("确定"));
    EXPECT_EQ(Text(link, IDCANCEL), QStringLiteral("取消"));
    CReMap_Dlg remap;
    remap.DoModal();
    EXPECT_EQ(remap.windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(Text(remap, IDC_REMAP_TEXT), QStringLiteral("输出配置清空或恢复默认"));
    EXPECT_EQ(Text(remap, IDOK), QStringLiteral("清空"));
    EXPECT_EQ(Text(remap, IDC_REMAP_DEFAULT), QStringLiteral("默认"));
    EXPECT_EQ(Text(remap, IDCANCEL), QStringLiteral("取消"));
}

TEST_F(LinkDialogsTest, ChannelPairDialogNamesThePairAndReturnsTheChoice)
{
    struct Case {
        int pair;
        const char* first;
        const char* caption;
    };
    // The pair index picks the channels: pair p names CH(2p+1) and CH(2p+2), so pair 0 gives CH1
    // and CH2 and pair 2 gives CH5 and CH6.
    for (const Case& c : {Case{0, "CH1 be applied?", "Linking of CH1 and CH2 channel"},
                          Case{2, "CH5 be applied? ", "Linking of CH5 and CH6 channel"}}) {
        ModalScript script;
        script.Then([](Dialog& d) {
            QTest::mouseClick(d.GetDlgItem(IDC_CH_LINK_SECOND), Qt::LeftButton);
            // Choosing the second option and then OK must store choice 1 and return IDOK.
            d.GetDlgItemAs<Button>(IDOK)->Click();
            return -1;
        });
        CCH_Link_Dlg dlg;
        dlg.m_nPair = c.pair;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nChoice, 1);
        EXPECT_EQ(Text(dlg, IDC_CH_LINK_FIRST), c.first);
        EXPECT_EQ(dlg.windowTitle(), c.caption);
    }
}

} // namespace
