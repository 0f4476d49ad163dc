// The input page inside the real main window: it shows the current music
// input's bands from start-up on, after a download, and whenever the level
// page or the device changes the source through the shared source controller.
#include <QTest>
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "model/Music_InData.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/Level_Delay_Dlg.h"

namespace {

class InputPageInWindowTest : public e2e::MainWindowFixture {
protected:
    CMusic_InData& Music(int i) { return *app->Document()->m_data.GetMusicData(i); }
    // Gives music input `input` its own gain code on band 0 and its own
    // frequency on band 1, in the record or, with `device`, on the device only.
    void MarkInput(int input, int gain, int freq, bool device)
    {
        CMusic_InData& m = Music(input);
        const int oldGain = m.GetFilter(0)->GetGainCode();
        const int oldFreq = m.GetFilter(1)->GetFreq();
        m.EditFilter(0)->SetGainCode(gain);
        m.EditFilter(1)->SetFreq(freq, false);
        if (!device)
            return;
        m.WriteToImage();
        const uint8_t* block = g_CurrentImage.music[input].bytes;
        core.SetImageBytes(0, kMusicBlockOffset + kMusicBlockSize * size_t(input),
                           std::vector<uint8_t>(block, block + kMusicBlockSize));
        m.EditFilter(0)->SetGainCode(oldGain);
        m.EditFilter(1)->SetFreq(oldFreq, false);
        m.WriteToImage();
    }
    // What the page shows for bands 0 and 1, and which source button is marked.
    struct Shown {
        int gain = -1, freq = -1, checked = -1;
        bool operator==(const Shown&) const = default;
    };
    Shown WhatThePageShows()
    {
        CInPutDlg* page = view->InputPage();
        Shown s;
        s.gain = page->GainSpin(0).GetPos();
        s.freq = page->FreqEdit(1).text().toInt();
        for (int i = 0; i < 6; ++i)
            if (page->Button(CInPutDlg::IDC_SOURCE + i).GetCheck())
                s.checked = s.checked < 0 ? i : 99; // 99: more than one marked
        return s;
    }
};

TEST_F(InputPageInWindowTest, ShowsTheCurrentInputFromStartUpAndAfterADownload)
{
    const int cur = g_nCurInput;
    ASSERT_GE(cur, 0);
    ASSERT_LT(cur, 6);
    EXPECT_EQ(WhatThePageShows(), (Shown{Music(cur).GetFilter(0)->GetGainCode(), Music(cur).GetFilter(1)->GetFreq(), cur}));

    // The device holds other bands for the current input: the download shows them.
    MarkInput(cur, 300, 3150, true);
    core.SetInputSource(uint8_t(cur), 255);
    Connect();
    ASSERT_EQ(g_nCurInput, cur);
    EXPECT_EQ(Music(cur).GetFilter(0)->GetGainCode(), 300);
    EXPECT_EQ(WhatThePageShows(), (Shown{300, 3150, cur}));
}

TEST_F(InputPageInWindowTest, FollowsTheSourceTheLevelPageOrTheDeviceChooses)
{
    Connect();
    MarkInput(2, 250, 1250, false);
    MarkInput(3, 150, 800, false);

    // The level page's Bluetooth button: the shared controller tells the input page.
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_LEVEL), Qt::LeftButton);
    testing_gui::ProcessEvents();
    CLevel_Delay_Dlg* level = view->LevelPage();
    ASSERT_TRUE(level->isVisible());
    ClearDeviceLog();
    QTest::mouseClick(&level->SourceButton(2), Qt::LeftButton);
    ASSERT_EQ(g_nCurInput, 2);
    EXPECT_EQ(WhatThePageShows(), (Shown{250, 1250, 2}));
    // The choice has reached the device before the device changes it again.
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 9, 2) && view->Command().GetQueueCount() == 0; }));

    // The device switches to AUX1 by itself.
    core.SetInputSource(3, 255);
    ASSERT_TRUE(PumpUntil([] { return g_nCurInput == 3; }));
    EXPECT_EQ(WhatThePageShows(), (Shown{150, 800, 3}));
}

} // namespace
