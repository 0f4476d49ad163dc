// The output strips against the simulated processor over loopback TCP:
// linking two outputs, a level of 0, and edits made while not in step with
// the device.
#include <QApplication>
#include <QTest>

#include "SessionFixture.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/gui/Dialog.h"
#include "support/FakePageHost.h"
#include "support/GuiTestHooks.h"

namespace {

// The view as the strips reach it, with the output page's mute of a link
// group around a copy: every member's basic row goes out at once with the
// output switched off, then with its saved state.
class SessionHost : public testing_gui::FakePageHost {
public:
    // The host only holds references to the link and the data model, so both must outlive it;
    // TearDown drops the host before the fixture's session and data.
    SessionHost(CLinkSession& link, CKTV_Data& data) : FakePageHost(link), m_data(data) {}
    void MuteLinkedGroup(int k, int mute) override
    {
        // The fake host records the call first. Only an online link and a linked output, with a
        // nonzero group number, go on to touch the model and the device.
        FakePageHost::MuteLinkedGroup(k, mute);
        if (!g_bOnline || g_nLinkGroup[k] == 0)
            return;
        // Every output sharing k's group number is covered, k included.
        for (int i = 0; i < g_nOutChannels; ++i) {
            if (g_nLinkGroup[i] != g_nLinkGroup[k])
                continue;
            CKTV_OutData* rec = m_data.GetOutData(i);
            // A mute saves each member's on state before switching it off. The unmute writes that
            // saved value back rather than forcing the output on.
            if (mute) {
                m_saved[i] = rec->GetOn();
                rec->SetOn(0);
            } else {
                rec->SetOn(m_saved[i]);
            }
            // The basic row's dirty mark is cleared, and the row is queued directly with
            // WriteBasic(1) in the same pass.
            rec->SetBasicDirty(0);
            Link().Command().AddCommand(rec->WriteBasic(1));
        }
    }

private:
    CKTV_Data& m_data;
    // Every saved state starts as on, so an unmute with no mute before it turns the group's
    // outputs on.
    int m_saved[kMaxOutputs] = {1, 1, 1, 1, 1, 1, 1, 1};
};

class StripLinkTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        // A Qt application must exist before the fixture and the strips create widgets.
        testing_gui::EnsureApp();
        SessionFixture::SetUp();
        // The current-output, link-selection and link-group globals are reset so that one test's
        // selection does not carry into the next.
        g_nCurOutput = 0;
        g_nLinkSelOutput = -1;
        g_bLinkGroupStarted = 0;
        host = std::make_unique<SessionHost>(*session, *data);
    }
    void TearDown() override
    {
        // The host keeps raw pointers to the strips, and the dialog owns those strips. Both go
        // before the fixture tears down the session and data they refer to.
        host.reset();
        parent.reset();
        SessionFixture::TearDown();
    }

    void BuildStrips()
    {
        // Each strip is a child of this dialog, which owns it. Strip i sits at x = 205 + 134·i, so
        // output 3 is at 607.
        parent = std::make_unique<platform::Dialog>(nullptr);
        parent->resize(1284, 260);
        for (int i = 0; i < g_nOutChannels; ++i) {
            auto* s = new COutRoute_Dlg(parent.get());
            s->m_nChannel = i;
            s->m_pOutData = data->GetOutData(i);
            s->SetHost(host.get());
            s->Create(parent.get());
            s->MoveWindow(205 + 134 * i, 5, 129, 240);
            // Level and on state are copied from the model, so each strip starts out matching the
            // records.
            s->SetLevel(data->GetOutData(i)->GetGain());
            s->SetOnState(data->GetOutData(i)->GetOn());
            // Strip(i) and the host's group mute reach the strips through this list, indexed by
            // output.
            host->strips.push_back(s);
        }
        parent->show();
        // The window is activated so that focus changes and key clicks reach the strips' edits.
        QApplication::setActiveWindow(parent.get());
        testing_gui::ProcessEvents();
    }
    COutRoute_Dlg& Strip(int i) { return *host->strips[i]; }
    void SingleClickLink(int i)
    {
        QTest::mouseClick(&Strip(i).m_btnLink, Qt::LeftButton);
        // The button's click-kind timer is fired by hand through ManualTimers, so the click is
        // settled without waiting real time.
        timers.Fire(Strip(i).m_btnLink, CBitButton::IDT_CLICK_KIND);
        testing_gui::ProcessEvents();
    }
    void TypeLevel(int i, const QString& text)
    {
        CNumEdit& edit = Strip(i).m_editLevel;
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        // Focus is then taken away from the edit, as a user leaving the field would, and the
        // events are processed so the typed level takes effect.
        parent->setFocus();
        testing_gui::ProcessEvents();
    }
    // Output frames (type 4) the device received, in arrival order.
    std::vector<devsim::Frame> OutputFrames() const
    {
        std::vector<devsim::Frame> out;
        for (const devsim::Frame& f : Traffic(core))
            if (f.type == kBlockOut)
                out.push_back(f);
        return out;
    }
    static devsim::FrameFilter RowFilter(int channel, int row)
    {
        devsim::FrameFilter f;
        // This matches a write (0xA1) of one row of one output block. The tests wait on it before
        // reading the device image.
        f.command = 0xA1;
        f.type = kBlockOut;
        f.channel = channel;
        f.row = row;
        return f;
    }
    void ConnectAndSettle()
    {
        ConnectTcp();
        BuildStrips();
        // The log is cleared after connecting and building the strips. The frames the tests
        // inspect are then only those their own actions caused.
        ClearDeviceLog();
    }

    testing_gui::ManualTimers timers;
    std::unique_ptr<SessionHost> host;
    std::unique_ptr<platform::Dialog> parent;
};

TEST_F(StripLinkTest, LinkingOutputsTwoAndFiveMutesCopiesRestoresAndSendsTheGroup)
{
    ConnectAndSettle();
    // Output index 1 gets gain 450, and the test waits until its basic row reaches the device. The
    // later check of output 4's block can then only see 450 if output 1's settings were copied
    // across.
    data->GetOutData(1)->SetGain(450);
    Strip(1).SetLevel(450);
    ASSERT_TRUE(core.WaitForFrames(RowFilter(1, kOutRowBasic), 1, testtime::Limit(3000)));
    ClearDeviceLog();

    SingleClickLink(1);
    // Outputs 1 and 4 are linked (2 and 5 as shown). Their limiter rows carry the group number, so
    // the test waits for both.
    SingleClickLink(4);
    ASSERT_TRUE(core.WaitForFrames(RowFilter(1, kOutRowLimiter), 1, testtime::Limit(3000)));
    ASSERT_TRUE(core.WaitForFrames(RowFilter(4, kOutRowLimiter), 1, testtime::Limit(3000)));
    ASSERT_TRUE(PumpUntilSent());

    const std::vector<devsim::Frame> frames = OutputFrames();
    // This returns the index of the first frame from `from` onward that matches, or frames.size()
    // when none does. ASSERT_LT against the size therefore means "found".
    auto find = [&](size_t from, auto pred) {
        for (size_t k = from; k < frames.size(); ++k)
            if (pred(frames[k]))
                return k;
        return frames.size();
    };
    // This matches a basic-row frame for output ch whose first payload byte, the on flag, equals
    // `on`.
    auto basic = [](int ch, int on) {
        return [=](const devsim::Frame& f) {
            return f.row == kOutRowBasic && f.channel == ch && !f.payload.empty() && f.payload[0] == on;
        };
    };
    const size_t mute1 = find(0, basic(1, 0));
    const size_t mute4 = find(0, basic(4, 0));
    // The whole-block copy is the frame for channel 4 with more than 8 payload bytes; single rows
    // carry 8.
    const size_t block = find(0, [](const devsim::Frame& f) { return f.channel == 4 && f.payload.size() > 8; });
    // The restores are searched only after the block, so the earlier mute frames with the same row
    // are not taken for them.
    const size_t restore1 = find(block, basic(1, 1));
    const size_t restore4 = find(block, basic(4, 1));
    ASSERT_LT(mute1, frames.size());
    ASSERT_LT(mute4, frames.size());
    ASSERT_LT(block, frames.size());
    EXPECT_LT(std::max(mute1, mute4), block);
    EXPECT_LT(restore1, frames.size());
    EXPECT_LT(restore4, frames.size());
    // Output 5's block carries output 2's settings: its basic row has the gain.
    const std::vector<uint8_t> dev = core.ImageBytes(0, kOutBlockOffset + 4 * kOutBlockSize + kOutRowBasic * kRowSize, 8);
    EXPECT_EQ(dev[2] | dev[3] << 8, 450);
    for (int ch : {1, 4}) {
        const auto row = core.ImageBytes(0, kOutBlockOffset + ch * kOutBlockSize + kOutRowLimiter * kRowSize, 8);
        EXPECT_EQ(row[7], 1) << ch; // the group number
    }

    // Output 2's fader now moves both outputs on the device.
    ClearDeviceLog();
    // The slider is moved, and the message it would post is posted by hand, so the strip reacts as
    // it would to a drag.
    Strip(1).m_sliderLevel.SetPos(520);
    Strip(1).PostMessage(WM_SLIDER_MOVING, IDC_STRIP_FADER, 520);
    testing_gui::ProcessEvents();
    ASSERT_TRUE(core.WaitForFrames(RowFilter(1, kOutRowBasic), 1, testtime::Limit(3000)));
    ASSERT_TRUE(core.WaitForFrames(RowFilter(4, kOutRowBasic), 1, testtime::Limit(3000)));
    for (int ch : {1, 4}) {
        const auto row = core.ImageBytes(0, kOutBlockOffset + ch * kOutBlockSize + kOutRowBasic * kRowSize, 8);
        EXPECT_EQ(row[2] | row[3] << 8, 520) << ch;
    }
    EXPECT_EQ(data->GetOutData(4)->GetGain(), 520);
    // The view is told which output moved (wParam 1) and its new level (lParam 520).
    const auto told = host->view.Messages(WM_STRIP_LEVEL_CHANGED);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().wParam, 1u);
    EXPECT_EQ(told.back().lParam, 520);
}

TEST_F(StripLinkTest, LevelZeroShowsOffAndSendsGainZeroThenRaisingShowsOn)
{
    ConnectAndSettle();
    // Output 5's level is typed as -60.
    TypeLevel(5, "-60");
    EXPECT_EQ(Strip(5).m_editLevel.text(), "OFF");
    ASSERT_TRUE(core.WaitForFrames(RowFilter(5, kOutRowBasic), 1, testtime::Limit(3000)));
    auto row = core.ImageBytes(0, kOutBlockOffset + 5 * kOutBlockSize + kOutRowBasic * kRowSize, 8);
    // A level of -60 goes out as gain 0. The values these tests check, -20 giving 400 and -30
    // giving 300, fit tenths of a dB above -60.
    EXPECT_EQ(row[2] | row[3] << 8, 0);

    ClearDeviceLog();
    TypeLevel(5, "-20");
    ASSERT_TRUE(core.WaitForFrames(RowFilter(5, kOutRowBasic), 1, testtime::Limit(3000)));
    row = core.ImageBytes(0, kOutBlockOffset + 5 * kOutBlockSize + kOutRowBasic * kRowSize, 8);
    // Byte 0 of the basic row is the on flag. Raising the level from OFF turns the output back on.
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[2] | row[3] << 8, 400);
    EXPECT_EQ(Strip(5).m_bOnShown, 1);
    EXPECT_EQ(Strip(5).m_editLevel.text(), "-20.0dB");
}

TEST_F(StripLinkTest, EditsMadeOfflineAreNeverSent)
{
    ConnectAndSettle();
    // With g_bOnline cleared, edits still change the model, as the 300 below shows, but nothing
    // should be queued for the device.
    g_bOnline = 0; // as while a download runs
    TypeLevel(2, "-30");
    QTest::mouseClick(&Strip(2).m_btnPolarity, Qt::LeftButton);
    QTest::mouseClick(&Strip(3).m_btnOn, Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_EQ(data->GetOutData(2)->GetGain(), 300);
    ASSERT_TRUE(PumpUntilSent());
    g_bOnline = 1;
    // Pumping again after going back online checks that the offline edits are not sent late
    // either.
    ASSERT_TRUE(PumpUntilSent());
    EXPECT_TRUE(OutputFrames().empty());
}

} // namespace
