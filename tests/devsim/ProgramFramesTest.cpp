// The simulator against frames built by the program's own builders: every
// frame of the connection and preset paths gets the reply the program waits
// for, and blocks land where the program means them to.
#include <gtest/gtest.h>

#include "DevsimTestUtil.h"
#include "model/FrameBuilders.h"
#include "model/InitData.h"
#include "model/PresetImage.h"

using namespace devsim;
using namespace devsim::test;

namespace {

// Feeds one builder-made frame to the core through a new decoder, so no bytes are left over from
// earlier frames, and returns the single reply. A null frame, or any number of plans other than
// one, gives a default Frame, so the caller's field checks fail instead of crashing.
Frame AnswerTo(DeviceCore& core, const std::unique_ptr<CSendData>& frame)
{
    if (!frame)
        return Frame{};
    FrameDecoder d;
    auto plans = core.Receive(d, frame->GetData(), size_t(frame->GetLen()));
    if (plans.size() != 1)
        return Frame{};
    return OnlyReply(plans[0]);
}

} // namespace

TEST(ProgramFrames, ConnectionRequestsGetTheirReplies)
{
    InitData();
    DeviceCore core;
    // Each case is an item and a slot put into the request, with the payload length its reply must
    // carry: item 4 on slot 0, for example, must come back with 11 bytes, and the reply must
    // repeat the same channel and slot.
    struct Case {
        int item;
        int slot;
        size_t replyBytes;
    } cases[] = {{0xCC, 0, 1}, {4, 0, 11}, {0, 3, 15}, {0, 0, 15}, {52, 0, 1},
                 {2, 0, 8},    {5, 0, 8},  {6, 0, 8},  {32, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Frame r = AnswerTo(core, BuildSysRequestFrame(c.item, c.slot));
        EXPECT_EQ(r.command, dev::kReplyData);
        EXPECT_EQ(r.channel, c.item);
        EXPECT_EQ(r.slot, c.slot);
        EXPECT_EQ(r.payload.size(), c.replyBytes);
    }
    // The status poll is answered on channel 3 with a 16-byte payload.
    Frame status = AnswerTo(core, BuildParamFrame(kBlockStatusPoll, 0, 0));
    EXPECT_EQ(status.channel, 3);
    EXPECT_EQ(status.payload.size(), 16u);
    // Each of the eight output blocks asked from slot 0 must come back whole, 296 bytes, with row
    // 0x77.
    for (int o = 0; o < 8; ++o) {
        Frame r = AnswerTo(core, BuildRequestFrame(0, kBlockOut, o, 0));
        EXPECT_EQ(r.payload.size(), 296u);
        EXPECT_EQ(r.row, 0x77);
    }
}

TEST(ProgramFrames, StoredPresetBlocksAndRecallLandInTheRightImage)
{
    InitData();
    DeviceCore core;
    // Fills output index 2 with a pattern of i * 3, cut to 8 bits, so byte 100 holds 44 (300 mod
    // 256). The lock marker byte is then set to clear, so the stored block carries no lock.
    for (size_t i = 0; i < kOutBlockSize; ++i)
        g_CurrentImage.out[2].bytes[i] = uint8_t(i * 3);
    g_CurrentImage.out[2].bytes[kOutLockMarkerByte] = kLockMarkerClear;
    // Storing the block into slot 4 is acknowledged. It must land at output 2's offset in image 4
    // only; image 0, the current setting, still differs.
    EXPECT_EQ(AnswerTo(core, BuildBlockFrame(4, kBlockOut, 2, 1)).command, dev::kReplyAck);
    const std::vector<uint8_t> sent(g_CurrentImage.out[2].bytes, g_CurrentImage.out[2].bytes + kOutBlockSize);
    EXPECT_EQ(core.ImageBytes(4, kOutOffset + 2 * kOutBytes, kOutBytes), sent);
    EXPECT_NE(core.ImageBytes(0, kOutOffset + 2 * kOutBytes, kOutBytes), sent);

    // Asking slot 4 for the block recalls it: the reply keeps slot 4 with row 0 and the stored
    // bytes, copies them into image 0, and makes 4 the current preset.
    Frame recall = AnswerTo(core, BuildRequestFrame(4, kBlockOut, 2, 1));
    EXPECT_EQ(recall.slot, 4);
    EXPECT_EQ(recall.row, 0);
    EXPECT_EQ(recall.payload, sent);
    EXPECT_EQ(core.ImageBytes(0, kOutOffset + 2 * kOutBytes, kOutBytes), sent);
    EXPECT_EQ(core.Snapshot().m_curPreset, 4);
}
