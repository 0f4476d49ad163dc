// A close that waits behind a strip paste's mute hold, through the real
// window against the simulator, from a used unit playing its stored preset
// "Rock": the unit answers the pasted block with a retry reply, then takes
// it. The answer after the retry reply is the block's answer: the unit holds
// the paste and the rename to "Custom", plays again, no box shows, and the
// window that stays shows the pasted level. A unit that answers the retry
// reply with silence has refused the block: it keeps its own, the user is
// told once and the window shows the unit's level again.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "RoleHoldFixture.h"
#include "pages/output/OutRoute_Dlg.h"
#include "support/ProgramState.h"

namespace e2e {
namespace {

using Close = MainWindowFixture::Close;

// How the unit answers the pasted block after its retry reply.
enum class Then {
    Ack,       // the acknowledgement at once
    AckMerged, // the acknowledgement in the same piece as the retry reply
    AckLater,  // the acknowledgement after a pause within the link's receive limit
    Silence,   // nothing: the block is refused
};

struct Row {
    const char* name;
    Close close;
    Then then;
    bool usb = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"ConnectButton", Close::ConnectButton, Then::Ack},
    {"CloseButton", Close::CloseButton, Then::Ack},
    {"WindowManager", Close::WindowManager, Then::Ack},
    {"ConnectButtonInOnePiece", Close::ConnectButton, Then::AckMerged},
    {"WindowManagerAckLater", Close::WindowManager, Then::AckLater},
    {"UsbConnectButton", Close::ConnectButton, Then::Ack, true},
    {"UsbWindowManager", Close::WindowManager, Then::Ack, true},
    {"UsbConnectButtonAckLater", Close::ConnectButton, Then::AckLater, true},
    {"RefusedConnectButton", Close::ConnectButton, Then::Silence},
    {"UsbRefusedWindowManager", Close::WindowManager, Then::Silence, true},
};

constexpr int kSource = 0; // output 1, pasted onto output 3
const devsim::FrameFilter kPastedBlock{.command = 0xA1, .type = kBlockOut, .channel = kOutput, .slot = 0};

class RetryThenTakenCloseTest : public RoleHoldFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        ConnectUsedUnit(GetParam().usb);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(g_SysLevel.byMasterOn, 1);
        ClearDeviceLog();
    }
    // A left click on the strip's own surface, beside its controls.
    static void ClickSurface(COutRoute_Dlg& strip)
    {
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, strip.height() - 3));
        testing_gui::ProcessEvents();
    }
    // The answers of the row to the pasted block, late enough that the close
    // begins while the block waits for them.
    void AnswerThePasteAsTheRowSays()
    {
        const devlink::LinkTiming& t = devlink::Timing();
        const uint32_t receive = GetParam().usb ? t.usbReportTimeoutMs : t.netRecvTimeoutMs;
        core.AddFault({devsim::FailureMode::ReplyDelay, 1, kPastedBlock, receive / 2});
        switch (GetParam().then) {
        case Then::Ack: core.AddFault({devsim::FailureMode::RetryOnce, 1, kPastedBlock}); break;
        case Then::AckMerged: core.AddFault({devsim::FailureMode::MergedReplies, 1, kPastedBlock}); break;
        case Then::AckLater:
            core.AddFault({devsim::FailureMode::RetryOnce, 1, kPastedBlock});
            // Each answer in one piece, the acknowledgement a while after the retry.
            core.AddFault({devsim::FailureMode::SplitReply, 1, kPastedBlock, receive / 5, 1024});
            break;
        case Then::Silence: core.AddFault({devsim::FailureMode::RetryAlways, -1, kPastedBlock}); break;
        }
    }
    // Output 1 is copied from its strip and pasted onto output 3's with the
    // keys, the prompt answered Yes, and the block has reached the unit.
    void PasteOutputOneOntoThree()
    {
        ClickSurface(*view->Strip(kSource));
        ASSERT_EQ(QApplication::focusWidget(), view->Strip(kSource));
        QTest::keyClick(app->MainFrame()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        testing_gui::ProcessEvents();
        ClickSurface(*view->Strip(kOutput));
        ASSERT_EQ(QApplication::focusWidget(), view->Strip(kOutput));
        boxes.Answer(platform::IDYES);
        QTest::keyClick(app->MainFrame()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kPastedBlock) > 0; })) << BoxTexts();
        ASSERT_EQ(boxes.Count(), 1) << BoxTexts(); // the paste's prompt
        boxes.Clear();
    }
    // The pasted block as the unit received it.
    std::vector<uint8_t> PastedBlock() const
    {
        std::vector<uint8_t> block;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (kPastedBlock.Matches(f) && f.payload.size() == kOutBlockSize)
                block = f.payload;
        return block;
    }
    static int BlockGain(const uint8_t* block)
    {
        const uint8_t* row = block + size_t(kOutRowBasic) * kRowSize;
        return row[2] | (row[3] << 8);
    }
};

TEST_P(RetryThenTakenCloseTest, TheAnswerAfterTheRetryIsTheBlocksAnswer)
{
    const Row& row = GetParam();
    const bool taken = row.then != Then::Silence;
    const devsim::DeviceState before = core.Snapshot();
    AnswerThePasteAsTheRowSays();
    PasteOutputOneOntoThree();

    EXPECT_TRUE(EndsByItself([&] { CloseBy(row.close); }, 8000)) << "the close did not end by itself";
    if (row.close != Close::ConnectButton) {
        EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); })) << "the window stayed open";
    }
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();

    // The unit's whole bytes: the paste and the rename where it took the
    // block, what it held where it refused it; the switch on in both.
    const std::vector<uint8_t> pasted = PastedBlock();
    ASSERT_EQ(pasted.size(), kOutBlockSize);
    EXPECT_EQ(BlockGain(pasted.data()), BlockGain(before.m_images[0].data() + OutAt(kSource)));
    devsim::DeviceState expected = before;
    if (taken) {
        std::copy(pasted.begin(), pasted.end(), expected.m_images[0].begin() + std::ptrdiff_t(OutAt(kOutput)));
        const std::vector<uint8_t> name = NameBytes("Custom");
        std::copy(name.begin(), name.end(), expected.m_images[0].begin() + devsim::kNameOffset);
    }
    const devsim::DeviceState now = core.Snapshot();
    EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_password, expected.m_password);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    EXPECT_EQ(core.CountFrames(kPastedBlock), 1u) << "the block went again";
    EXPECT_EQ(core.CountFrames(kNameWrite) > 0, taken);

    if (taken) {
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    } else {
        ExpectToldNotSentOnce();
    }
    if (row.close != Close::ConnectButton)
        return;

    // The window that stays shows what the unit holds: output 3's level on
    // its strip and in its record, and the setting's name.
    const int unitGain = BlockGain(now.m_images[0].data() + OutAt(kOutput));
    EXPECT_EQ(RecordGain(kOutput), unitGain);
    const std::vector<int> faders = testing_program::StripLevels(*view);
    const std::string shown = view->Strip(kOutput)->m_editLevel.text().toStdString();
    const std::string source = view->Strip(kSource)->m_editLevel.text().toStdString();
    if (taken) {
        EXPECT_EQ(faders[size_t(kOutput)], faders[size_t(kSource)]);
        EXPECT_EQ(shown, source);
    } else {
        EXPECT_NE(faders[size_t(kOutput)], faders[size_t(kSource)]);
        EXPECT_NE(shown, source);
    }
    std::lock_guard lock(g_csSend);
    EXPECT_EQ(FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)).toStdString(),
              taken ? "Custom" : "Rock");
    EXPECT_FALSE(app->Document()->m_data.HasEditsToSend());
}

INSTANTIATE_TEST_SUITE_P(StripPaste, RetryThenTakenCloseTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
