// The command queue and the reply parser: collecting frames from arbitrary
// chunks, checking them, and applying replies to the images and the queue.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/UserMessages.h"
#include "devsim/Frame.h"
#include "link/KTVCommand.h"
#include "link/LinkGlobals.h"
#include "link/LinkUi.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "support/RecordingReceiver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a 24-byte frame with every byte set to the tag, so a test can tell queued frames apart by
// reading byte 0.
std::unique_ptr<CSendData> MakeFrame(int tag = 0)
{
    auto f = std::make_unique<CSendData>();
    f->SetData(Bytes(24, uint8_t(tag)));
    f->SetLen(24);
    return f;
}

// Encodes the reply with the simulator's own frame encoder, so the parser sees the same framing
// the simulated device sends; slot and row default to 0.
Bytes Reply(uint8_t cmd, uint8_t type, uint8_t channel, Bytes payload = {}, uint8_t slot = 0, uint8_t row = 0)
{
    devsim::Frame f;
    f.command = cmd;
    f.type = type;
    f.channel = channel;
    f.slot = slot;
    f.row = row;
    f.payload = std::move(payload);
    return f.Encode();
}

// An acknowledgement with an empty payload is 16 bytes long, since the 16-byte status payload
// below gives a 32-byte reply; the tests use it to complete whatever frame is at the head.
Bytes Ack() { return Reply(REPLY_ACK, 4, 2, {}, 0, 31); }

// Joins the parts in order into one chunk, so several replies or junk plus a reply reach the
// parser in a single call.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class KTVCommandTest : public ::testing::Test {
protected:
    // The parser reads and writes process-wide globals, so each test starts with no handshake
    // pending, no firmware request, eight output channels and zeroed preset images.
    void SetUp() override
    {
        cmd.SetNotifyWnd(&rx);
        g_bHandshakePending = 0;
        g_bFirmwareRequired = 0;
        g_nOutChannels = 8;
        g_CurrentImage = PresetImage{};
        for (auto& p : g_PresetImages)
            p = PresetImage{};
    }
    // As the tests below use it, true means a reply ended the current exchange; a retry alone or a
    // rejected frame gives false.
    bool Feed(const Bytes& b) { return cmd.OnBytes(b.data(), int(b.size())); }

    RecordingReceiver rx;
    CKTVCommand cmd;
};

TEST_F(KTVCommandTest, QueueKeepsOrderAndRemovesOnlyWhatExists)
{
    cmd.RemoveHead(); // empty: nothing happens
    EXPECT_EQ(cmd.GetHeadCommand(), nullptr);
    EXPECT_EQ(cmd.GetHeadCode(), 0);
    cmd.AddCommand(MakeFrame(1));
    auto second = MakeFrame(2);
    second->SetCmd(HEXData);
    cmd.AddCommand(std::move(second));
    EXPECT_EQ(cmd.GetQueueCount(), 2);
    EXPECT_EQ(cmd.GetHeadCommand()->GetData()[0], 1);
    // NextPacket moves the head's read position off 0, so the rewind below has something to undo.
    cmd.GetHeadCommand()->NextPacket();
    cmd.RewindHead();
    EXPECT_EQ(cmd.GetHeadCommand()->GetReadPos(), 0);
    // The retry count starts at 0 and each mark adds one.
    cmd.MarkHeadRetry();
    EXPECT_EQ(cmd.GetHeadCommand()->GetRetry(), 1);
    cmd.RemoveHead();
    // Removing the first frame leaves the second as head, which shows first-in, first-out order.
    EXPECT_EQ(cmd.GetHeadCode(), HEXData);
    cmd.ClearQueue();
    EXPECT_EQ(cmd.GetQueueCount(), 0);
}

TEST_F(KTVCommandTest, ClearQueueLeavesTheCollectorUnsynchronised)
{
    Bytes ack = Ack();
    cmd.AddCommand(MakeFrame());
    EXPECT_FALSE(Feed(Bytes(ack.begin(), ack.begin() + 8)));
    cmd.ClearQueue();
    cmd.AddCommand(MakeFrame());
    // These bytes start partway through the header, with no sync run, so they can only be taken if
    // the first 8 bytes are still held; the clear dropped them, and the new frame stays queued.
    EXPECT_FALSE(Feed(Bytes(ack.begin() + 8, ack.end())));
    EXPECT_EQ(cmd.GetQueueCount(), 1);
}

TEST_F(KTVCommandTest, SyncNeedsExactlyThree6DBeforeEE)
{
    Bytes ack = Ack(); // 6D 6D 6D EE ...
    // The acknowledgement with its three 6D bytes cut off, starting at EE, so each case supplies
    // its own run of 6D.
    Bytes body(ack.begin() + 3, ack.end());
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        bool taken;
    } cases[] = {
        {"split 6D 6D | 6D EE", {{0x6D, 0x6D}, Cat({{0x6D}, body})}, true},
        {"garbage before", {Cat({{0x00, 0x6D, 0x12, 0xEE}, ack})}, true},
        {"four 6D", {Cat({{0x6D, 0x6D, 0x6D, 0x6D}, body})}, false},
        {"two 6D", {Cat({{0x6D, 0x6D}, body})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing also resets the collector, so bytes left by a rejected case cannot complete the
        // next one.
        cmd.ClearQueue();
        cmd.AddCommand(MakeFrame());
        bool taken = false;
        // Only the last chunk's result counts, because the reply can be complete only after its
        // final piece.
        for (const Bytes& chunk : c.chunks)
            taken = Feed(chunk);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(cmd.GetQueueCount(), c.taken ? 0 : 1);
    }
}

TEST_F(KTVCommandTest, TwoRepliesInOneChunkAnswerTwoFrames)
{
    cmd.AddCommand(MakeFrame(1));
    cmd.AddCommand(MakeFrame(2));
    // One call takes one reply: the first answers frame 1, and the second stays in the collector.
    EXPECT_TRUE(Feed(Cat({Ack(), Ack()})));
    EXPECT_EQ(cmd.GetQueueCount(), 1);
    EXPECT_TRUE(cmd.HasPendingBytes());
    // A call with no new bytes parses what is kept, which answers frame 2.
    EXPECT_TRUE(cmd.OnBytes(nullptr, 0)); // the second reply, kept for the next parse
    EXPECT_EQ(cmd.GetQueueCount(), 0);
}

TEST_F(KTVCommandTest, ReplyInA64ByteReportWithZeroPaddingCompletes)
{
    cmd.AddCommand(MakeFrame());
    // The reply is copied in from byte 1, with byte 0 and bytes 33 to 64 left zero, so the parser
    // must stop at the frame's end and ignore the padding.
    uint8_t report[65] = {};
    Bytes status = Reply(REPLY_DATA, 9, 3, Bytes(16, 7));
    ASSERT_EQ(status.size(), 32u);
    std::memcpy(report + 1, status.data(), status.size());
    EXPECT_TRUE(cmd.OnHidData(report, 65));
    // The 16-byte status payload is copied into g_nDevStatus, so its last index, 15, holds the
    // fill value 7.
    EXPECT_EQ(g_nDevStatus[15], 7);
    EXPECT_EQ(rx.Count(WM_DEVICE_STATUS), 1);
}

// The last two header bytes, E8 03, give a length of 0x03E8, which is 1000. The parser refuses it
// and searches on through the junk for the next sync run.
TEST_F(KTVCommandTest, OversizedLengthIsRefusedAndTheNextFrameFound)
{
    // A header declaring 1000 payload bytes, then 500 bytes of junk, then a real ack.
    Bytes bad = {0x6D, 0x6D, 0x6D, 0xEE, 0x53, 1, 0, 4, 0, 0x77, 0, 0, 0xE8, 0x03};
    Bytes junk(500, 0x11);
    cmd.AddCommand(MakeFrame());
    EXPECT_TRUE(Feed(Cat({bad, junk, Ack()})));
    EXPECT_EQ(cmd.GetQueueCount(), 0);
    // The last reply taken is the acknowledgement, so nothing from the refused header was handled
    // as a reply.
    EXPECT_EQ(cmd.LastReplyCommand(), REPLY_ACK);
}

TEST_F(KTVCommandTest, BadChecksumOrEndByteIsDropped)
{
    // Indices 14 and 15 are the two bytes after the 14-byte header of an empty reply: the checksum
    // and the end byte.
    for (size_t flip : {size_t(14), size_t(15)}) {
        cmd.ClearQueue();
        cmd.AddCommand(MakeFrame());
        Bytes ack = Ack();
        ack[flip] ^= 0xFF;
        EXPECT_FALSE(Feed(ack));
        EXPECT_EQ(cmd.GetQueueCount(), 1);
        // A clean acknowledgement right after the damaged one is taken, so the collector was back
        // in search mode and was not waiting on leftover bytes.
        EXPECT_TRUE(Feed(Ack())); // the collector is ready for the next frame
    }
}

TEST_F(KTVCommandTest, RetryThenRealReplyInOneSegment)
{
    auto frame = MakeFrame();
    frame->SetIndex(3);
    frame->SetLastB(1);
    frame->NextPacket();
    cmd.AddCommand(std::move(frame));
    // Restored to 0 at the end, because the connection type is global and later tests expect 0.
    g_nConnectType = 1;
    // The retry alone keeps the frame, rewound and marked, and reads on.
    EXPECT_FALSE(Feed(Reply(REPLY_RETRY, 4, 2)));
    ASSERT_EQ(cmd.GetQueueCount(), 1);
    EXPECT_EQ(cmd.GetHeadCommand()->GetReadPos(), 0);
    EXPECT_EQ(cmd.GetHeadCommand()->GetRetry(), 1);
    EXPECT_EQ(rx.Count(WM_BATCH_PROGRESS), 0); // never on a retry

    // The retry in this chunk is handled first, and the acknowledgement after it ends the exchange
    // in the same call. Only that acknowledgement posts batch progress, with lParam 1.
    EXPECT_TRUE(Feed(Cat({Reply(REPLY_RETRY, 4, 2), Ack()})));
    EXPECT_EQ(cmd.GetQueueCount(), 0);
    ASSERT_EQ(rx.Count(WM_BATCH_PROGRESS), 1);
    EXPECT_EQ(rx.Messages(WM_BATCH_PROGRESS)[0].lParam, 1);
    g_nConnectType = 0;
}

TEST_F(KTVCommandTest, LongOperationReportsItsResult)
{
    for (uint8_t reply : {uint8_t(REPLY_ACK), uint8_t(REPLY_RETRY)}) {
        rx.Clear();
        cmd.ClearQueue();
        auto frame = MakeFrame();
        frame->SetLongOp(1);
        cmd.AddCommand(std::move(frame));
        cmd.AddCommand(MakeFrame());
        // Either reply ends the exchange and removes the long operation only.
        EXPECT_TRUE(Feed(Reply(reply, 9, SYS_ITEM_WIFI_RESET)));
        EXPECT_EQ(cmd.GetQueueCount(), 1);
        EXPECT_EQ(cmd.GetHeadCommand()->GetRetry(), 0);
        ASSERT_EQ(rx.Count(WM_WIFI_RESET_RESULT), 1);
        EXPECT_EQ(rx.Messages(WM_WIFI_RESET_RESULT)[0].lParam, reply == REPLY_ACK ? 1 : 0);
    }
}

TEST_F(KTVCommandTest, BlockRepliesLandInTheirImage)
{
    // Output 7 of the current setting (the last of the read) reports data ready.
    cmd.AddCommand(MakeFrame());
    // Type 4 is an output block of 296 bytes. With slot 0 and row 0x77 it goes to the current
    // image, and the ready message carries slot 0.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 4, 7, Bytes(296, 0x44), 0, 0x77)));
    EXPECT_EQ(g_CurrentImage.out[7].bytes[295], 0x44);
    ASSERT_EQ(rx.Count(WM_PRESET_DATA_READY), 1);
    EXPECT_EQ(rx.Messages(WM_PRESET_DATA_READY)[0].wParam, 0u);
    // A whole stored preset block goes to that preset; preset 6's last one
    // reports all presets ready.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 3, 5, Bytes(288, 0x33), 2, 0x77)));
    EXPECT_EQ(g_PresetImages[1].music[5].bytes[0], 0x33);
    EXPECT_EQ(g_CurrentImage.music[5].bytes[0], 0);
    // Output 7 of slot 6 with row 0x77 is the last block of the last preset, so the all-presets
    // message follows.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 4, 7, Bytes(296, 0x66), 6, 0x77)));
    EXPECT_EQ(rx.Count(WM_ALL_PRESETS_READY), 1);
    // A recall (row 0, slot s) lands in the current setting.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 4, 7, Bytes(296, 0x55), 3, 0)));
    EXPECT_EQ(g_CurrentImage.out[7].bytes[0], 0x55);
    EXPECT_EQ(rx.Messages(WM_PRESET_DATA_READY).back().wParam, 3u);
}

TEST_F(KTVCommandTest, RepliesThatDoNotFitAreIgnoredButEndTheExchange)
{
    struct Case {
        const char* name;
        uint8_t type, channel, slot, row;
        size_t len;
        uint8_t fill = 0x5F;
    } cases[] = {
        {"music block too short", 3, 0, 0, 0x77, 100},
        {"music channel 6", 3, 6, 0, 0x77, 288},
        {"output block too long", 4, 0, 0, 0x77, 290},
        {"output channel 8", 4, 8, 0, 0x77, 296},
        {"stored preset 7", 4, 0, 7, 0x77, 296},
        {"name of slot 7", 9, SYS_ITEM_NAME, 7, 0, 15},
        {"short name", 9, SYS_ITEM_NAME, 0, 0, 4},
        {"input 7 bytes", 9, SYS_ITEM_INPUT, 0, 0, 7},
        {"level 9 bytes", 9, SYS_ITEM_LEVEL, 0, 0, 9},
        {"map 4 bytes", 9, SYS_ITEM_OUTPUT_MAP, 0, 0, 4},
        {"identity 5 bytes", 9, SYS_ITEM_IDENTITY, 0, 0, 5},
        {"password 3 bytes", 9, SYS_ITEM_PASSWORD, 0, 0, 3},
        {"status 40 bytes", 9, SYS_ITEM_STATUS, 0, 0, 40},
        {"mode table 100 bytes", 9, SYS_ITEM_MODE_TABLE, 0, 0, 100},
        // A preset number the range check would take: only the length refuses it.
        {"current preset 2 bytes", 9, SYS_ITEM_CUR_PRESET, 0, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rx.Clear();
        cmd.ClearQueue();
        cmd.AddCommand(MakeFrame());
        // Set to a known value, so any write by the current-preset case would show.
        g_byCurPreset = 1;
        // Snapshots of every block the parser could write, compared byte for byte after the reply.
        const PresetImage before = g_CurrentImage;
        PresetImage stored[kPresetSlots];
        std::memcpy(stored, g_PresetImages, sizeof stored);
        const SysLevelBlock level = g_SysLevel;
        const SysInputBlock input = g_SysInput;
        EXPECT_TRUE(Feed(Reply(REPLY_DATA, c.type, c.channel, Bytes(c.len, c.fill), c.slot, c.row)));
        EXPECT_EQ(cmd.GetQueueCount(), 0);
        EXPECT_EQ(std::memcmp(&before, &g_CurrentImage, sizeof before), 0);
        EXPECT_EQ(std::memcmp(stored, g_PresetImages, sizeof stored), 0);
        EXPECT_EQ(std::memcmp(&level, &g_SysLevel, sizeof level), 0);
        EXPECT_EQ(std::memcmp(&input, &g_SysInput, sizeof input), 0);
        EXPECT_EQ(g_byCurPreset, 1);
        EXPECT_TRUE(rx.Messages().empty());
    }
    // A current preset above 6 changes neither the number nor the name.
    g_byCurPreset = 2;
    cmd.AddCommand(MakeFrame());
    // A one-byte payload passes the length check, so only the range check refuses 9.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_CUR_PRESET, {9})));
    EXPECT_EQ(g_byCurPreset, 2);
}

TEST_F(KTVCommandTest, SystemRepliesFillTheGlobals)
{
    // One frame for each of the six replies below, so every reply removes one and the queue ends
    // empty.
    for (int i = 0; i < 6; ++i)
        cmd.AddCommand(MakeFrame());
    const Bytes name = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'};
    // Slot 4 goes to preset image index 3, one less than the slot, as block replies do.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_NAME, name, 4)));
    // 15 bytes are sent, but only 13 characters are kept, with bytes 13 and 14 zero, which bounds
    // the stored name.
    EXPECT_STREQ(reinterpret_cast<const char*>(g_PresetImages[3].name), "ABCDEFGHIJKLM");
    EXPECT_EQ(g_PresetImages[3].name[14], 0);

    // Choosing preset 4 also copies that preset's stored name into the current image.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_CUR_PRESET, {4})));
    EXPECT_EQ(g_byCurPreset, 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_CurrentImage.name), "ABCDEFGHIJKLM");

    const Bytes map = {3, 9, 4, 10, 15, 18, 22, 23};
    // The eight map bytes are posted unchanged as the message data.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_OUTPUT_MAP, map)));
    ASSERT_EQ(rx.Count(WM_OUTPUT_MAP_READY), 1);
    EXPECT_EQ(rx.Messages(WM_OUTPUT_MAP_READY)[0].data, map);

    // The leading space is dropped and reading stops at the zero byte, so the bytes after it never
    // reach the stored password.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_PASSWORD, {' ', '1', '2', '3', 0, 'x', 'y', 'z'})));
    EXPECT_EQ(g_strDevicePassword, QString("123"));
    EXPECT_EQ(rx.Count(WM_DEVICE_PASSWORD), 1);

    const std::string id = "MPQZ-DV2.00";
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_IDENTITY, Bytes(id.begin(), id.end()))));
    EXPECT_STREQ(g_szDevIdentity, "MPQZ-DV2.00");
    EXPECT_EQ(rx.Count(WM_DEVICE_IDENTITY), 1);

    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_LEVEL, {44, 0, 0, 0, 0, 0, 1, 1})));
    EXPECT_EQ(g_SysLevel.wMasterVolume, 44);
    EXPECT_EQ(g_SysLevel.passwordSwitch, 1);
    EXPECT_EQ(cmd.GetQueueCount(), 0);
}

TEST_F(KTVCommandTest, ShortStatusReportStillReachesTheView)
{
    // The view reads the lamps from any report and the input source only
    // from a 16-byte one, so a shorter report is stored and posted with its length.
    cmd.AddCommand(MakeFrame());
    // A 14-byte report, two short of full, with a marker in its last byte to show it was stored.
    Bytes status(14, 0);
    status[13] = 0x45;
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_STATUS, status)));
    EXPECT_EQ(g_nDevStatus[13], 0x45);
    ASSERT_EQ(rx.Count(WM_DEVICE_STATUS), 1);
    // lParam carries the report length, so the view can tell a short report from a 16-byte one.
    EXPECT_EQ(rx.Messages(WM_DEVICE_STATUS)[0].lParam, 14);
}

// Records the last progress position and status text, against an upper bound of 100, so the
// firmware test can check each step's effect on the view.
class RecordingUpgradeUi final : public devlink::LinkUi {
public:
    int UpgradeProgressPos() override { return pos; }
    int UpgradeProgressUpper() override { return 100; }
    void SetUpgradeProgress(int p) override { pos = p; }
    void SetUpgradeStatus(const QString& text) override { status = text; }
    int pos = 0;
    QString status;
};

TEST_F(KTVCommandTest, FirmwareStepsAdvanceOnlyWhenAnswered)
{
    RecordingUpgradeUi ui;
    devlink::SetUi(&ui);
    g_bUpgradeDone = 0;
    g_bCommAbort = 0;
    g_bChinese = 0;
    // Queues a frame with the given step code and index 1, which stands in for one step of the
    // update.
    auto step = [&](int code) {
        auto f = MakeFrame();
        f->SetCmd(code);
        f->SetIndex(1);
        cmd.AddCommand(std::move(f));
    };
    step(HEXApply);
    EXPECT_TRUE(Feed(Reply(REPLY_ACK, 9, HEXApply)));
    EXPECT_EQ(ui.status, "Firmware update begins Do not interrupt");
    // The acknowledged start step moves progress from 0 to 1.
    EXPECT_EQ(ui.pos, 1);

    // Data frames never reach the upper bound before the end.
    ui.pos = 99;
    step(HEXData);
    EXPECT_TRUE(Feed(Reply(REPLY_ACK, 9, HEXData)));
    EXPECT_EQ(ui.status, "Programming Do not interrupt");
    // With the bound at 100, an acknowledged data step leaves progress at 99.
    EXPECT_EQ(ui.pos, 99);

    // A retry of the last step is no completion; its acknowledgement is.
    step(HEXEnd);
    // A retry of the end step does not end the exchange, and the update stays unfinished.
    EXPECT_FALSE(Feed(Reply(REPLY_RETRY, 9, HEXEnd)));
    EXPECT_EQ(g_bUpgradeDone, 0);
    EXPECT_EQ(rx.Count(WM_FIRMWARE_DONE), 0);
    EXPECT_TRUE(Feed(Reply(REPLY_ACK, 9, HEXEnd)));
    EXPECT_EQ(g_bUpgradeDone, 1);
    EXPECT_EQ(ui.status, "Update successfully");
    EXPECT_EQ(ui.pos, 100);
    ASSERT_EQ(rx.Count(WM_FIRMWARE_DONE), 1);
    // The done message carries 57 in lParam.
    EXPECT_EQ(rx.Messages(WM_FIRMWARE_DONE)[0].lParam, 57);
    // The UI and the done flag are global, so both are reset for the tests that follow.
    devlink::SetUi(nullptr);
    g_bUpgradeDone = 0;
}

TEST_F(KTVCommandTest, HandshakeTakesOnlyItsOwnReply)
{
    g_bHandshakePending = 1;
    cmd.AddCommand(MakeFrame());
    // While a handshake is pending, other replies are consumed without removing the frame or
    // posting anything.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_STATUS, Bytes(16, 1))));
    EXPECT_EQ(cmd.GetQueueCount(), 1);
    EXPECT_EQ(rx.Count(WM_DEVICE_STATUS), 0);
    // Only the handshake reply removes the frame and clears the pending flag.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, SYS_ITEM_HANDSHAKE, {0})));
    EXPECT_EQ(cmd.GetQueueCount(), 0);
    EXPECT_EQ(g_bHandshakePending, 0);
}

TEST_F(KTVCommandTest, EmptyDataReplyAsksForFirmwareAndKeepsTheQueue)
{
    cmd.AddCommand(MakeFrame());
    // A data reply with no payload sets the firmware request and posts it, but does not answer the
    // queued frame.
    EXPECT_TRUE(Feed(Reply(REPLY_DATA, 9, 3)));
    EXPECT_EQ(cmd.GetQueueCount(), 1);
    EXPECT_EQ(g_bFirmwareRequired, 1);
    EXPECT_EQ(rx.Count(WM_FIRMWARE_REQUIRED), 1);
}

TEST_F(KTVCommandTest, UnknownReplyEndsTheExchangeWithTheQueueUnchanged)
{
    cmd.AddCommand(MakeFrame());
    // 0x60 is no known reply command: the call reports an ended exchange but removes nothing.
    EXPECT_TRUE(Feed(Reply(0x60, 9, 3)));
    EXPECT_EQ(cmd.GetQueueCount(), 1);
}

TEST_F(KTVCommandTest, OnlyAnAcknowledgedPasswordWriteIsReportedAsStored)
{
    g_strDevicePassword = "123456";
    struct Case {
        const char* what;
        std::unique_ptr<CSendData> frame;
        uint8_t reply;
        int stored;
    } cases[] = {
        {"password write acknowledged", BuildSysFrame(SYS_ITEM_PASSWORD, 0), REPLY_ACK, 1},
        {"password write answered retry", BuildSysFrame(SYS_ITEM_PASSWORD, 0), REPLY_RETRY, 0},
        {"level write acknowledged", BuildSysFrame(SYS_ITEM_LEVEL, 0), REPLY_ACK, 0},
        {"password request acknowledged", BuildSysRequestFrame(SYS_ITEM_PASSWORD, 0), REPLY_ACK, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards against a builder returning null before the frame is moved into the queue.
        ASSERT_NE(c.frame, nullptr);
        cmd.ClearQueue();
        rx.Clear();
        cmd.AddCommand(std::move(c.frame));
        // The result of Feed is not checked; the queue and the message count are the only outcomes
        // tested.
        Feed(Reply(c.reply, kBlockSystem, SYS_ITEM_PASSWORD));
        EXPECT_EQ(rx.Count(WM_PASSWORD_STORED), c.stored);
        EXPECT_EQ(cmd.GetQueueCount(), c.reply == REPLY_ACK ? 0 : 1);
    }
    // The password is global, so it is cleared for later tests.
    g_strDevicePassword.clear();
}

} // namespace
