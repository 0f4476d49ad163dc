// The level page and the mix page against the simulated processor over
// loopback TCP: what the user does on them reaches the device as frames.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QApplication>
#include <QTest>

#include "e2e/SessionFixture.h"
#include "model/KTV_OutData.h"
#include "pages/PageTestHost.h"
#include "pages/input/MixInPutCom.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "support/GuiTestHooks.h"

using namespace platform;

namespace {

class LevelMixPagesTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        testing_gui::EnsureApp();
        g_nSourceChangeSeq = 0;
        hostPtr = std::make_unique<testing_pages::PageTestHost>(*session);
        ConnectTcp();
        for (int i = 0; i < 8; ++i)
            data->GetOutData(i)->SetRoleNoXover(i < 4 ? 1 + 6 * (i % 2) + 2 * (i / 2) : 24 - (i - 4));
        window.resize(1280, 700);
        level = std::make_unique<CLevel_Delay_Dlg>();
        level->SetView(hostPtr.get());
        level->SetDataRoot(data.get());
        level->Create(&window);
        level->MoveWindow(0, 0, 1280, 413);
        mix = std::make_unique<CMixInPutCom>();
        mix->SetView(hostPtr.get());
        mix->SetDataRoot(data.get());
        mix->InitPage(&window);
        mix->ShowWindow(SW_HIDE);
        window.show();
        level->ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(&window);
        Events();
    }
    void TearDown() override
    {
        level.reset();
        mix.reset();
        SessionFixture::TearDown();
        hostPtr.reset();
    }

    void Events() { testing_gui::ProcessEvents(); }
    void Click(QWidget& w)
    {
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        Events();
    }
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        edit.parentWidget()->setFocus();
        Events();
    }
    // Plays the view's part: link messages to the session, status reports
    // to the source controller and the lamps.
    bool PumpAsView(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return rx.Pump(
            [this](const Message& m) {
                session->OnLinkMessage(m);
                if (m.msg == WM_DEVICE_STATUS) {
                    level->UpdateLevelMeters();
                    if (m.lParam == 16) {
                        // The transfer thread writes the next report under the lock.
                        int source = 0, second = 0;
                        {
                            std::lock_guard lock(g_csSend);
                            source = g_nDevStatus[14];
                            second = g_nDevStatus[15];
                        }
                        CSourceController::Instance().OnDeviceSource(uint32_t(m.wParam), source, second);
                    }
                }
                Events();
            },
            done, timeoutMs);
    }
    std::optional<devsim::Frame> Last(const devsim::FrameFilter& filter) const { return core.LastFrame(filter); }
    // Makes an edit outside the pages and waits until its frame has reached the device.
    bool Settled(const devsim::FrameFilter& filter, const std::function<void()>& edit)
    {
        const size_t before = core.CountFrames(filter);
        edit();
        return WaitFrames(filter, before + 1) && SentAsView();
    }
    bool WaitFrames(const devsim::FrameFilter& filter, size_t n)
    {
        return PumpAsView([&] { return core.CountFrames(filter) >= n; });
    }
    // Everything queued or edited so far has reached the device (see
    // PollMark), the messages handed to the pages on the way; those already
    // posted go first, since handling them can queue more.
    bool SentAsView()
    {
        if (!PumpAsView([&] { return rx.AllHandled(); }))
            return false;
        const linktest::PollMark mark(core);
        return PumpAsView([&] { return mark.Passed(); });
    }

    std::unique_ptr<testing_pages::PageTestHost> hostPtr;
    testing_gui::AppFirst appFirst;
    QWidget window;
    std::unique_ptr<CLevel_Delay_Dlg> level;
    std::unique_ptr<CMixInPutCom> mix;
};

const devsim::FrameFilter kItemLevel{.command = -1, .type = 9, .channel = SYS_ITEM_LEVEL};
const devsim::FrameFilter kItemInput{.command = -1, .type = 9, .channel = SYS_ITEM_INPUT};

TEST_F(LevelMixPagesTest, MasterFaderSendsTheVolumeWithTheOnByte)
{
    const size_t before = core.CountFrames(kItemLevel);
    level->MasterFader().setFocus();
    QTest::keyClick(&level->MasterFader(), Qt::Key_Up);
    Events();
    const int volume = level->MasterFader().GetPos();
    ASSERT_TRUE(WaitFrames(kItemLevel, before + 1));
    const auto frame = Last(kItemLevel);
    ASSERT_TRUE(frame && frame->payload.size() >= 8);
    EXPECT_EQ(frame->payload[0] | (frame->payload[1] << 8), volume);
    EXPECT_EQ(frame->payload[6], 1);
}

TEST_F(LevelMixPagesTest, BluetoothSendsTheSourceAndADeviceReportMovesTheButtonsSilently)
{
    const size_t before = core.CountFrames(kItemInput);
    Click(level->SourceButton(2));
    ASSERT_TRUE(WaitFrames(kItemInput, before + 1));
    EXPECT_EQ(Last(kItemInput)->payload[0], 2);
    ASSERT_TRUE(SentAsView());

    // The device switches to AUX1 by itself.
    const size_t sent = core.CountFrames(kItemInput);
    core.SetInputSource(3, 255);
    ASSERT_TRUE(PumpAsView([] { return g_nCurInput == 3; }));
    EXPECT_TRUE(level->SourceButton(3).GetCheck());
    EXPECT_FALSE(level->SourceButton(2).GetCheck());
    ASSERT_TRUE(SentAsView());
    EXPECT_EQ(core.CountFrames(kItemInput), sent);
}

TEST_F(LevelMixPagesTest, StatusByteLightsNineBarsAndOneSegment)
{
    core.SetLamp(1, 0x19);
    ASSERT_TRUE(PumpAsView([&] { return level->Lamp(1).IsLit(8); }));
    int warnings = 0;
    for (int s = CSLamp::kLevelSegments; s < CSLamp::kSegments; ++s)
        warnings += level->Lamp(1).IsLit(s);
    EXPECT_EQ(warnings, 1);
}

TEST_F(LevelMixPagesTest, AnOffOutputTurnsOnWhenItsLevelChangesAndLinkedOutputsFollow)
{
    g_nLinkGroup[2] = g_nLinkGroup[3] = 1;
    const devsim::FrameFilter basic2{.command = -1, .type = kBlockOut, .channel = 2, .row = kOutRowBasic};
    ASSERT_TRUE(Settled(basic2, [&] { data->GetOutData(2)->SetOn(0); }));
    level->RefreshFromRecords();
    const size_t before = core.CountFrames(basic2);
    Type(level->OutputEdit(2), QStringLiteral("-12"));
    ASSERT_TRUE(WaitFrames(basic2, before + 1));
    // The gain and the on state may leave as two writes of the row: wait for
    // the row that carries both.
    PumpAsView([&] {
        const auto f = Last(basic2);
        return f && f->payload[0] == 1 && (f->payload[2] | (f->payload[3] << 8)) == 480;
    });
    ASSERT_TRUE(SentAsView());
    const auto frame = Last(basic2);
    EXPECT_EQ(frame->payload[0], 1); // on
    EXPECT_EQ(frame->payload[2] | (frame->payload[3] << 8), 480);
    EXPECT_TRUE(level->OnOffButton(2).GetCheck());
    EXPECT_EQ(data->GetOutData(3)->GetGain(), 480);
    EXPECT_EQ(level->OutputFader(3).GetPos(), 480);
    EXPECT_TRUE(level->AssignedRoleButton(3)->GetCheck());
}

TEST_F(LevelMixPagesTest, MixLevelAndSwitchesReachTheDevice)
{
    level->ShowWindow(SW_HIDE);
    mix->ShowWindow(SW_SHOW);
    Events();
    CRouteMixCom& strip = *mix->Strip(0);

    // Output 1, row 2 to 0: mix row with that level, and the view hears the values.
    const devsim::FrameFilter mixRow{.command = -1, .type = kBlockOut, .channel = 0, .row = kOutRowMix};
    ASSERT_TRUE(Settled(mixRow, [&] { data->GetOutData(0)->SetMixLevel(1, 50); }));
    mix->RefreshStrips();
    size_t before = core.CountFrames(mixRow);
    Type(strip.Edit(2), QStringLiteral("0"));
    ASSERT_TRUE(WaitFrames(mixRow, before + 1));
    EXPECT_EQ(Last(mixRow)->payload[1], 0);
    Events();
    ASSERT_EQ(hostPtr->rx.Count(WM_MIX_TOGGLE_FWD), 1);
    const Message fwd = hostPtr->rx.Messages(WM_MIX_TOGGLE_FWD)[0];
    EXPECT_EQ(MixToggleOutput(fwd.wParam), 0);
    EXPECT_EQ(MixToggleRow(fwd.wParam), 2);
    EXPECT_EQ(fwd.lParam, 0);

    // Row 3 on: the compressor row carries bit 2 and keeps the others.
    const devsim::FrameFilter compRow{.command = -1, .type = kBlockOut, .channel = 0, .row = kOutRowCompressor};
    ASSERT_TRUE(Settled(compRow, [&] { data->GetOutData(0)->SetSourceBits(0x0011); }));
    mix->RefreshStrips();
    before = core.CountFrames(compRow);
    Click(strip.Switch(3));
    ASSERT_TRUE(WaitFrames(compRow, before + 1));
    const auto comp = Last(compRow);
    EXPECT_EQ(comp->payload[6] | (comp->payload[7] << 8), 0x0015);

    // Two switches made offline both survive into the next frame.
    CRouteMixCom& other = *mix->Strip(3);
    const devsim::FrameFilter comp3{.command = -1, .type = kBlockOut, .channel = 3, .row = kOutRowCompressor};
    ASSERT_TRUE(Settled(comp3, [&] { data->GetOutData(3)->SetSourceBits(0); }));
    mix->RefreshStrips();
    g_bOnline = 0;
    Click(other.Switch(1));
    Click(other.Switch(2));
    g_bOnline = 1;
    before = core.CountFrames(comp3);
    Click(other.Switch(4));
    ASSERT_TRUE(WaitFrames(comp3, before + 1));
    const auto last = Last(comp3);
    EXPECT_EQ(last->payload[6] | (last->payload[7] << 8), 0x000B);
}

} // namespace
