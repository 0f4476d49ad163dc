// How the window looks while a transfer holds its controls disabled: every
// skinned control keeps a face (no empty light boxes), and the selectors
// keep showing their entries once the transfer is over.
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "pages/output/OutputDlg.h"
#include "support/EmptyBoxes.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"

namespace {

using TransferLookTest = e2e::MainWindowFixture;

TEST_F(TransferLookTest, DisabledWindowShowsNoEmptyBoxesAndSelectorsKeepTheirEntries)
{
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    // The download is in; the progress window waits for its timer, and the
    // view's controls stay disabled until then.
    ASSERT_TRUE(PumpUntil([] { return g_bOnline == 1 && g_bBusy == 0; }));
    testing_gui::ProcessEvents();
    ASSERT_TRUE(g_pDisplayDlg->isVisible());
    ASSERT_FALSE(view->isEnabled());
    QWidget* window = app->MainFrame();
    const QStringList empty = testing_gui::EmptyBoxes(window->grab().toImage(), window);
    EXPECT_TRUE(empty.isEmpty()) << qPrintable(empty.join("; "));

    ASSERT_TRUE(PumpUntilIdle());
    COutputDlg& page = *view->OutputPage();
    for (CComBoxBtn* list : {&page.m_cbHpfSlope, &page.m_cbLpfSlope}) {
        ASSERT_TRUE(list->isEnabled());
        EXPECT_EQ(list->GetWindowText(), list->GetListBox()->GetText(list->GetCurSel()))
            << "a selection set during the transfer shows its entry";
    }
}

// While the transfer holds the view disabled, each speaker-role slot and
// delay-link switch shows the face it rests with (dimmed), not a checked one.
TEST_F(TransferLookTest, RoundButtonsKeepTheirRestingFacesWhileTheViewIsDisabled)
{
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([] { return g_bOnline == 1 && g_bBusy == 0; }));
    testing_gui::ProcessEvents();
    ASSERT_FALSE(view->isEnabled());
    COutputDlg& page = *view->OutputPage();
    std::vector<std::pair<CBtnPng*, platform::UINT>> during;
    auto note = [&](CBtnPng& b) {
        if (b.isVisible())
            during.emplace_back(&b, b.CurrentImageId());
    };
    for (CBtnPng& b : page.m_btnSlot)
        note(b);
    for (CBtnPng& b : page.m_btnLink)
        note(b);
    ASSERT_GE(during.size(), 10u); // eight role slots and the visible link switches
    int unchecked = 0;
    for (const auto& [b, face] : during)
        unchecked += b->GetCheck() == 0;
    ASSERT_GT(unchecked, 0);

    ASSERT_TRUE(PumpUntilIdle());
    for (const auto& [b, face] : during)
        EXPECT_EQ(face, b->CurrentImageId()) << "control " << platform::ControlId(b);
}

} // namespace
