/*
 * Tests the frame type that cuts a byte buffer into 65-byte HID output reports, and the queue that
 * holds frames for the transfer thread. MakeFrame fills a frame with counting bytes so each report
 * can be checked against the frame's own data. Reports drains a frame the way the transfer thread
 * does, copying g_HidOutReport after every NextPacket that returns true. The tests cover slicing,
 * rewinding, lengths beyond the buffer, last-flag answers that depend on g_nConnectType, and
 * arrival order while another thread adds under g_csSend.
 */
#include "model/SendData.h"
#include "model/SendDataQueue.h"

#include <cstring>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "model/Globals.h"

namespace {

// Byte i holds uint8_t(firstByte + i), which wraps: for 312 bytes from 1, bytes 0..254 are 1..255,
// byte 255 is 0 and byte 311 is 56. The length is set to the buffer size; a test can override it
// afterwards.
std::unique_ptr<CSendData> MakeFrame(int n, int firstByte = 1)
{
    auto frame = std::make_unique<CSendData>();
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[size_t(i)] = uint8_t(firstByte + i);
    frame->SetData(std::move(bytes));
    frame->SetLen(n);
    return frame;
}

// Reports as the transfer thread writes them: NextPacket until it says no.
std::vector<std::vector<uint8_t>> Reports(CSendData& frame)
{
    std::vector<std::vector<uint8_t>> reports;
    // The loop ends only when NextPacket returns false, so a frame that never stops reporting
    // would hang here.
    while (frame.NextPacket())
        reports.emplace_back(g_HidOutReport, g_HidOutReport + sizeof g_HidOutReport);
    return reports;
}

struct SliceCase {
    int frameLen;
    int reports;
    int lastReportBytes;
};

class SendDataSliceTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SendDataSliceTest, FrameIsCutIntoReportsOf64Bytes)
{
    // Byte 0 of each report must be 0. Bytes 1..64 carry the next n frame bytes, where n is 64
    // except in the last report, and every byte past n must be zero.
    const SliceCase c = GetParam();
    auto frame = MakeFrame(c.frameLen);
    const auto reports = Reports(*frame);
    ASSERT_EQ(int(reports.size()), c.reports);
    int pos = 0;
    for (size_t r = 0; r < reports.size(); ++r) {
        const auto& report = reports[r];
        ASSERT_EQ(report.size(), 65u);
        EXPECT_EQ(report[0], 0) << "report id";
        // For 312 bytes, four reports carry 64 bytes each (256 in all), and the fifth carries the
        // remaining 56 bytes followed by 8 zeros.
        const int n = (r + 1 == reports.size()) ? c.lastReportBytes : 64;
        for (int i = 0; i < 64; ++i) {
            const uint8_t expected = i < n ? frame->GetData()[pos + i] : 0;
            ASSERT_EQ(report[size_t(i + 1)], expected) << "report " << r << " byte " << i + 1;
        }
        pos += n;
    }
    // After draining, the read position must equal the frame length.
    EXPECT_EQ(frame->GetReadPos(), c.frameLen);
}

// 64 bytes give exactly one report with no empty second one, while 65 bytes spill one byte into a
// second report.
INSTANTIATE_TEST_SUITE_P(Sizes, SendDataSliceTest,
    ::testing::Values(SliceCase{24, 1, 24},    // one-row write
                      SliceCase{312, 5, 56},   // output block: fifth report 56 bytes and 8 zeros
                      SliceCase{64, 1, 64},    // firmware frame fills one report
                      SliceCase{65, 2, 1},
                      SliceCase{17, 1, 17}));  // item-52 write

TEST(SendDataTest, WrittenFrameIsNotWrittenAgainUntilRewound)
{
    auto frame = MakeFrame(24, 0x40);
    ASSERT_TRUE(frame->NextPacket());
    // The report is filled with 0xEE so that any write by the refused NextPacket would show.
    std::memset(g_HidOutReport, 0xEE, sizeof g_HidOutReport);
    EXPECT_FALSE(frame->NextPacket());
    for (uint8_t b : g_HidOutReport)
        ASSERT_EQ(b, 0xEE) << "report must stay untouched";

    // Rewind resets the read position, so the same frame yields its first report again. Byte 1 is
    // 0x40, and byte 25, past the 24 data bytes, is 0.
    frame->Rewind();
    ASSERT_TRUE(frame->NextPacket());
    EXPECT_EQ(g_HidOutReport[1], 0x40);
    EXPECT_EQ(g_HidOutReport[25], 0);
}

TEST(SendDataTest, LengthBeyondTheBufferNeverReadsPastIt)
{
    auto frame = MakeFrame(10);
    // The length claims 100 bytes over a 10-byte buffer. Only one report comes out: the value 10
    // sits at report byte 10, and byte 11 is zero padding.
    frame->SetLen(100);
    const auto reports = Reports(*frame);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][10], 10);
    EXPECT_EQ(reports[0][11], 0);

    // A default frame has no data: it yields no packet and GetData is null.
    CSendData empty;
    EXPECT_FALSE(empty.NextPacket());
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(SendDataTest, ConstructionDefaultsAndLastFlags)
{
    CSendData frame;
    EXPECT_EQ(frame.GetLen(), 0);
    EXPECT_EQ(frame.GetTry(), 0);
    EXPECT_EQ(frame.GetIndex(), 0);
    EXPECT_EQ(frame.GetCmd(), 0);
    EXPECT_EQ(frame.GetLongOp(), 0);
    EXPECT_EQ(frame.GetRetry(), 0);

    // g_nConnectType is global, so it is saved here and restored at the end.
    const int saved = g_nConnectType;
    auto f = MakeFrame(24);
    f->SetLastA(1);
    f->SetLastB(1);
    g_nConnectType = 1; // with a link open the flags are the answer
    EXPECT_EQ(f->IsLastA(), 1);
    EXPECT_EQ(f->IsLastB(), 1);
    g_nConnectType = 0; // without one, only once the frame is fully written
    EXPECT_EQ(f->IsLastA(), 0);
    // Until Reports has drained the frame, IsPending is 1 and IsLastA still answers 0.
    EXPECT_EQ(f->IsPending(), 1);
    Reports(*f);
    EXPECT_EQ(f->IsLastA(), 1);
    EXPECT_EQ(f->IsLastB(), 1);
    EXPECT_EQ(f->IsPending(), 0);
    g_nConnectType = saved;
}

TEST(SendDataQueueTest, FramesLeaveInArrivalOrder)
{
    CSendDataQueue queue;
    EXPECT_EQ(queue.Head(), nullptr);
    // On an empty queue, Head is null and RemoveHead returns false. Adding nullptr leaves the
    // count at 0.
    EXPECT_FALSE(queue.RemoveHead()); // empty: nothing changes
    queue.Add(nullptr);
    EXPECT_EQ(queue.Count(), 0);

    for (int i = 1; i <= 3; ++i)
        queue.Add(MakeFrame(24, i * 16));
    ASSERT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.Head()->GetData()[0], 16);
    EXPECT_TRUE(queue.RemoveHead());
    EXPECT_EQ(queue.Head()->GetData()[0], 32);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Head(), nullptr);
}

// The UI thread appends whole batches under g_csSend while the transfer thread
// appends and removes single frames: no frame is lost or split from its batch.
TEST(SendDataQueueTest, BatchesStayWholeWhileAnotherThreadRemoves)
{
    CSendDataQueue queue;
    constexpr int kBatches = 200;
    constexpr int kBatchSize = 5;
    // The producer holds g_csSend for each whole batch of five frames indexed 0..4. This thread
    // spins on Head without the lock, removes frames, and checks that indexes keep cycling 0..4.
    std::thread ui([&] {
        for (int b = 0; b < kBatches; ++b) {
            std::lock_guard lock(g_csSend);
            for (int i = 0; i < kBatchSize; ++i) {
                auto f = MakeFrame(8);
                f->SetIndex(i);
                queue.Add(std::move(f));
            }
        }
    });
    int removed = 0;
    int expectedIndex = 0;
    bool inOrder = true;
    while (removed < kBatches * kBatchSize) {
        if (CSendData* head = queue.Head()) {
            inOrder = inOrder && head->GetIndex() == expectedIndex;
            expectedIndex = (expectedIndex + 1) % kBatchSize;
            ASSERT_TRUE(queue.RemoveHead());
            ++removed;
        }
    }
    // The join comes after all 1000 frames are removed, so the final count must be zero.
    ui.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.Count(), 0);
}

} // namespace
