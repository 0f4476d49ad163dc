// The connect button's close while the WiFi module is away and stays away:
// the edits made meanwhile cannot reach the unit, the user is told, and the
// window shows the unit's values again: an output's level, the master volume
// and the source alike, the source and second source as the unit's panel
// chose them after the connect.
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/KTV_OutData.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
constexpr uint16_t kVolume = 52;
constexpr unsigned kSecondSourceFace = 3120; // the input page's second-source button, source 0

class CloseNotSentShowsTheDeviceTest : public MainWindowFixture {};

// What the window shows of output 2's level, the master volume, the source
// (the input page's and the level page's buttons) and the second source.
struct Shown {
    QString level, master;
    int checkedSource = -1, levelPageSource = -1, secondSource = -1;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "level " << s.level.toStdString() << ", master " << s.master.toStdString() << ", source "
        << s.checkedSource << " (level page " << s.levelPageSource << "), second source " << s.secondSource;
}

TEST_F(CloseNotSentShowsTheDeviceTest, EditsMadeWhileTheModuleIsAwayShowTheUnitsValuesAgain)
{
    const auto clickSource = [this] {
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_INPUT), Qt::LeftButton);
        testing_gui::ProcessEvents();
        CBitButton& button = view->InputPage()->Button(CInPutDlg::IDC_SOURCE + 3);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
        testing_gui::ProcessEvents();
    };
    const struct {
        const char* name;
        bool locked;
        bool panelSource; // the unit's panel chooses source 2 with second source 4 after the connect
        uint8_t curPreset; // item 52
        std::function<void()> edit;
    } cases[] = {
        {"output 2's level typed", false, false, 0, [this] { TypeAndEnter(view->Strip(1)->m_editLevel, "-10"); }},
        {"output 2's level typed on a locked unit", true, false, 0,
         [this] { TypeAndEnter(view->Strip(1)->m_editLevel, "-10"); }},
        {"the master volume typed", false, false, 0, [this] { TypeAndEnter(view->GainPanel()->m_editMaster, "-10"); }},
        {"the source clicked on the input page", false, false, 0, clickSource},
        {"the source clicked after the unit's panel chose another", false, true, 0, clickSource},
        {"the source clicked after the panel chose another, on a stored preset", false, true, 3, clickSource},
    };
    devlink::LinkTiming t = linktest::TestTiming();
    t.reconnectSleepMs = uint32_t(testtime::Limit(1000));
    const uint16_t port = server.Port();
    auto shown = [&] {
        Shown s{view->Strip(1)->m_editLevel.text(), view->GainPanel()->m_editMaster.text()};
        for (int i = 0; i < 6; ++i) {
            if (view->InputPage()->Button(CInPutDlg::IDC_SOURCE + i).GetCheck())
                s.checkedSource = s.checkedSource < 0 ? i : 99; // 99: more than one marked
            if (view->LevelPage()->SourceButton(i).GetCheck())
                s.levelPageSource = s.levelPageSource < 0 ? i : 99;
        }
        s.secondSource =
            int(view->InputPage()->Button(CInPutDlg::IDC_SECOND_SOURCE).CurrentBitmapId()) - int(kSecondSourceFace);
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            core.ClearFaults();
            StartProgram();
            ASSERT_TRUE(server.Start("127.0.0.1", port));
        }
        devlink::SetTiming(t);
        PrepareDevice(8, kMap, kMap, 200, kVolume);
        core.SetInputSource(1, 255);
        core.Modify([&](devsim::DeviceState& s) { s.m_curPreset = c.curPreset; });
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_byCurPreset, c.curPreset);
        if (c.locked) {
            ToggleDataLock("s3 ret");
            ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
        }
        const int source = c.panelSource ? 2 : 1;
        if (c.panelSource) {
            // A status report brings the panel's choice to the window.
            core.SetInputSource(2, 4);
            ASSERT_TRUE(PumpUntil([&] { return shown().checkedSource == 2 && shown().secondSource == 4; }));
        }
        ClearDeviceLog();
        const devsim::DeviceState expected = core.Snapshot();
        const Shown before = shown();
        ASSERT_EQ(before.checkedSource, source);
        ASSERT_EQ(before.levelPageSource, source);

        server.Stop();
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
        c.edit();
        ASSERT_NE(shown(), before) << "the edit did not show";
        Disconnect();

        ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
        EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
        boxes.Clear();
        ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
        EXPECT_EQ(shown(), before) << "the window shows a value the unit never got";
        EXPECT_EQ(view->Strip(1)->LevelPos(), 201);
        EXPECT_EQ(app->Document()->m_data.GetOutData(1)->GetGain(), 201);
        EXPECT_EQ(std::memcmp(&g_SysLevel, expected.m_sysLevel.data(), sizeof g_SysLevel), 0) << "item 5";
        EXPECT_EQ(std::memcmp(&g_SysInput, expected.m_sysInput.data(), sizeof g_SysInput), 0) << "item 2";
        EXPECT_EQ(g_nCurInput, source);
    }
}

} // namespace
