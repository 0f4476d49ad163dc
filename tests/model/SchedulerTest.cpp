/*
 * Drives the send scheduler of CKTV_Data, whose GetNextCommand returns one frame per call: the
 * next pending row in a fixed order, or the status poll when nothing is pending. Frames are
 * compared by the address AddressOf reads from bytes 7 to 9, and request frames all fall under
 * block -1. The fixture resets the model globals, names the preset "Custom", clears every dirty
 * flag and send request, swaps in a counting notifier and goes online, so each test sees only the
 * edits it makes. Drain gathers addresses up to the first poll, which marks the end of pending
 * work.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "model/SendDataQueue.h"
#include "model/DataDefine.h"
#include "model/FreshModel.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/ModelNotifier.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/MessageTarget.h"

namespace {

class RecordingNotifier : public ModelNotifier {
public:
    // Counts each PresetModified call so tests can tell when the view was told the preset changed.
    void PresetModified() override { ++count; }
    std::atomic<int> count{0};
};

// Block type, channel (or item) and row of a frame.
using Address = std::tuple<int, int, int>;

// Byte 4 of 0xA2 marks a request, so a request never matches a write row even when bytes 8 and 9
// agree.
Address AddressOf(const CSendData& f)
{
    const uint8_t* d = f.GetData();
    if (d[4] == 0xA2)
        return {-1, d[8], d[9]}; // a request: only the status poll comes from here
    return {d[7], d[8], d[9]};
}
// The status poll: a request whose bytes 8 and 9 are 3 and 0, as NothingPendingGivesTheStatusPoll
// checks.
const Address kPoll{-1, 3, 0};

// Little-endian 16-bit value at byte 14 + offset, e.g. bytes 0x40 and 0x06 give 1600.
int PayloadFreq(const CSendData& f, int offset = 0)
{
    const uint8_t* d = f.GetData() + 14 + offset;
    return d[0] | d[1] << 8;
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_model::ResetModelGlobals();
        SetCurrentName("Custom");
        data = std::make_unique<CKTV_Data>();
        // Clearing every dirty flag means the first call already returns the poll.
        data->SetAllDirty(0);
        g_bSendName = g_bSendPassword = g_bEditedSinceLoad = 0;
        g_byCurPreset = 0;
        // The sent name equals the custom name, so no rename is pending at start.
        g_strSentName = g_strCustomName;
        previous = SetModelNotifier(&notifier);
        g_bOnline = 1;
    }
    void TearDown() override
    {
        SetModelNotifier(previous);
        g_bOnline = 0;
        data.reset();
    }
    static void SetCurrentName(const char* name)
    {
        std::memset(g_CurrentImage.name, 0, sizeof g_CurrentImage.name);
        // The name is zeroed first and copied without its terminator, leaving the rest of the
        // field zero.
        std::memcpy(g_CurrentImage.name, name, std::strlen(name));
    }
    std::vector<Address> Drain(int max = 100)
    {
        std::vector<Address> sent;
        // Null frames are skipped but still use up one of the max calls, so a stuck scheduler
        // cannot loop forever.
        for (int i = 0; i < max; ++i) {
            auto f = data->GetNextCommand();
            if (!f)
                continue;
            if (AddressOf(*f) == kPoll)
                break;
            sent.push_back(AddressOf(*f));
        }
        return sent;
    }

    std::unique_ptr<CKTV_Data> data;
    RecordingNotifier notifier;
    ModelNotifier* previous = nullptr;
};

TEST_F(SchedulerTest, NothingPendingGivesTheStatusPoll)
{
    // Three polls in a row show a poll clears nothing: 24 bytes each, with an all-zero payload.
    for (int i = 0; i < 3; ++i) {
        auto f = data->GetNextCommand();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->GetLen(), 24);
        const uint8_t* d = f->GetData();
        EXPECT_EQ(d[4], 0xA2);
        EXPECT_EQ(d[6], 0);
        EXPECT_EQ(d[7], 9);
        EXPECT_EQ(d[8], 3);
        EXPECT_EQ(d[10], 0);
        for (int b = 14; b < 22; ++b)
            EXPECT_EQ(d[b], 0);
    }
}

TEST_F(SchedulerTest, PendingRowsGoOutOneFrameEachInTheFixedOrder)
{
    CKTV_OutData* out1 = data->GetOutData(1);
    out1->GetFilter(3)->SetGainCode(250);
    out1->SetMixLevel2(50);
    out1->SetLimitThreshold(200);
    out1->SetCompThreshold(200);
    out1->GetHPF()->SetFreq(30, true);
    out1->SetGain(500);
    out1->SetName("Left");
    data->GetOutData(0)->SetLimitRelease(2);
    data->GetMusicData(2)->SetNoiseGate(10);
    data->GetMusicData(2)->SetGain(300);
    data->GetMusicData(0)->GetFilter(5)->SetGainCode(300);
    g_bSendPassword = 1;
    g_bSendName = 1;
    g_bSendSysInput = 1;
    g_bSendSysLevel = 1;

    // System rows (block 9) go first, then music rows (block 3), then output rows (block 4) by
    // output; output 0's limit release comes before any of output 1's rows.
    const std::vector<Address> expected = {
        {9, 5, 0},  {9, 2, 0},  {9, 0, 0},  {9, 32, 0}, {3, 0, 5},  {3, 2, 31}, {3, 2, 33}, {4, 0, 35},
        {4, 1, 36}, {4, 1, 31}, {4, 1, 32}, {4, 1, 34}, {4, 1, 35}, {4, 1, 33}, {4, 1, 3},
    };
    EXPECT_EQ(Drain(), expected);
    EXPECT_EQ(g_bEditedSinceLoad, 1);
    EXPECT_EQ(notifier.count, 0); // the name was "Custom" already
}

TEST_F(SchedulerTest, BandFrequencyRampsOneOctavePerWrite)
{
    CFilter* band = data->GetOutData(2)->GetFilter(4);
    band->SetFreq(100, false);
    // From 100 to 1600 the frequency doubles per write, 200, 400, 800, 1600, and the target goes
    // once more; 1000 to 1500 is within one octave, so it is a single write.
    band->SetFreq(1600, true);
    std::vector<int> sent;
    for (auto f = data->GetNextCommand(); AddressOf(*f) != kPoll; f = data->GetNextCommand()) {
        EXPECT_EQ(AddressOf(*f), Address(4, 2, 4));
        sent.push_back(PayloadFreq(*f));
    }
    EXPECT_EQ(sent, (std::vector<int>{200, 400, 800, 1600, 1600}));

    band->SetFreq(1000, false);
    band->SetFreq(1500, true);
    sent.clear();
    for (auto f = data->GetNextCommand(); AddressOf(*f) != kPoll; f = data->GetNextCommand())
        sent.push_back(PayloadFreq(*f));
    EXPECT_EQ(sent, (std::vector<int>{1500}));
}

TEST_F(SchedulerTest, HigherPriorityRowsGoFirstWhileABandRamps)
{
    CFilter* band = data->GetOutData(0)->GetFilter(0);
    band->SetFreq(100, false);
    band->SetFreq(800, true);
    // A system level raised between ramp steps goes out before the next step at 400.
    ASSERT_EQ(PayloadFreq(*data->GetNextCommand()), 200);
    g_bSendSysLevel = 1;
    EXPECT_EQ(AddressOf(*data->GetNextCommand()), Address(9, 5, 0));
    EXPECT_EQ(PayloadFreq(*data->GetNextCommand()), 400);
}

// A close that cannot wait for the ramps' steps counts the rows they still
// take (a crossover row steps both of its filters) and ends each at once:
// one row per ramp, carrying the target, and nothing left to step. An edit
// that is no ramp is neither counted nor sent there.
TEST_F(SchedulerTest, RampsCountTheirRowsLeftAndEndAtTheirTargetsAtOnce)
{
    CFilter* music = data->GetMusicData(1)->GetFilter(3);
    music->SetFreq(100, false);
    music->SetFreq(25, true); // 50, 25
    CFilter* band = data->GetOutData(2)->GetFilter(4);
    band->SetFreq(100, false);
    band->SetFreq(1600, true); // 200, 400, 800, 1600
    CKTV_OutData* out0 = data->GetOutData(0);
    out0->GetHPF()->SetFreq(20, false);
    out0->GetHPF()->SetFreq(2000, true); // 40 .. 1280, 2000: 7 rows
    out0->GetLPF()->SetFreq(20000, false);
    out0->GetLPF()->SetFreq(400, true); // 10000 .. 625, 400: 6 rows, in the same rows
    data->GetOutData(1)->SetGain(500);
    // The music ramp takes 2 rows and the band 4; HPF (7) and LPF (6) share the crossover rows, so
    // they add 7, and the gain edit adds none.
    EXPECT_EQ(data->RampRowsLeft(), 2 + 4 + 7);

    // One frame per ramp, in music, crossover, band order; the crossover frame carries HPF at
    // payload offset 0 and LPF at offset 4.
    const std::vector<std::unique_ptr<CSendData>> frames = data->FinishRampsAtTargets();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(AddressOf(*frames[0]), Address(3, 1, 3));
    EXPECT_EQ(PayloadFreq(*frames[0]), 25);
    EXPECT_EQ(AddressOf(*frames[1]), Address(4, 0, 32));
    EXPECT_EQ(PayloadFreq(*frames[1]), 2000);
    EXPECT_EQ(PayloadFreq(*frames[1], 4), 400);
    EXPECT_EQ(AddressOf(*frames[2]), Address(4, 2, 4));
    EXPECT_EQ(PayloadFreq(*frames[2]), 1600);
    EXPECT_EQ(g_bEditedSinceLoad, 1);
    EXPECT_EQ(data->RampRowsLeft(), 0);
    // Only the output 1 gain row is left for the normal order.
    EXPECT_EQ(Drain(), (std::vector<Address>{{4, 1, 31}}));
}

TEST_F(SchedulerTest, FirstEditAfterALoadRenamesThePresetCustom)
{
    SetCurrentName("Rock");
    g_byCurPreset = 3;
    g_strSentName.clear();

    data->GetMusicData(1)->GetFilter(7)->SetGainCode(260);
    // The rename is pending only after the first edited row has gone out.
    EXPECT_FALSE(data->RenamePending());
    EXPECT_EQ(AddressOf(*data->GetNextCommand()), Address(3, 1, 7));
    EXPECT_EQ(notifier.count, 0);
    EXPECT_TRUE(data->RenamePending()) << "a close must wait for the rename";

    auto name = data->GetNextCommand();
    EXPECT_EQ(AddressOf(*name), Address(9, 0, 0));
    EXPECT_FALSE(name->IsRepeat());
    ASSERT_EQ(name->GetLen(), 32);
    EXPECT_EQ(0, std::memcmp(name->GetData() + 14, "Custom\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), 16), "Custom");
    EXPECT_EQ(notifier.count, 1);

    // While the device still reports preset 3 the name goes out on every
    // call: the same bytes, marked as a repeat that changes nothing.
    const uint64_t fresh = data->FreshSchedulerTurns();
    // The repeat still notifies the view but must not raise the fresh-turn count.
    auto again = data->GetNextCommand();
    EXPECT_EQ(AddressOf(*again), Address(9, 0, 0));
    EXPECT_TRUE(again->IsRepeat());
    EXPECT_EQ(data->FreshSchedulerTurns(), fresh) << "a repeat counted as a turn that changes the unit";
    EXPECT_EQ(notifier.count, 2);

    // The view answers by scheduling the name, which clears the preset number.
    g_bSendName = 1;
    EXPECT_EQ(AddressOf(*data->GetNextCommand()), Address(9, 0, 0));
    EXPECT_EQ(g_byCurPreset, 0);
    EXPECT_EQ(AddressOf(*data->GetNextCommand()), Address(9, 0, 0));
    EXPECT_EQ(g_strSentName, "Custom");
    EXPECT_EQ(notifier.count, 3);
    EXPECT_FALSE(data->RenamePending());
    EXPECT_EQ(AddressOf(*data->GetNextCommand()), kPoll);
    EXPECT_EQ(data->GetName(), "Custom");
}

TEST_F(SchedulerTest, WithoutANotifierTheMessageIsPostedToTheView)
{
    // With no notifier, the same event is posted as a message to g_pMsgWnd; the pointer is
    // restored before checking what was posted.
    SetModelNotifier(nullptr);
    struct Target : platform::MessageTarget {
        bool PostMessage(const platform::Message& m) override
        {
            posted.push_back(m.msg);
            return true;
        }
        platform::LRESULT SendMessage(uint32_t, platform::WPARAM, platform::LPARAM) override { return 0; }
        std::vector<uint32_t> posted;
    } view;
    platform::MessageTarget* saved = g_pMsgWnd;
    g_pMsgWnd = &view;
    SetCurrentName("Jazz");
    g_bEditedSinceLoad = 1;
    data->GetNextCommand();
    g_pMsgWnd = saved;
    EXPECT_EQ(view.posted, std::vector<uint32_t>{0x4A2});
}

TEST_F(SchedulerTest, OfflineEditsAreNeverSent)
{
    // Edits made while offline change the records but send nothing, even after going online and
    // clearing dirt, and the gain keeps its new value.
    g_bOnline = 0;
    data->GetOutData(0)->SetGain(100);
    data->GetOutData(0)->GetFilter(2)->SetGainCode(100);
    data->GetOutData(0)->GetLPF()->SetFreq(2000, true);
    data->GetMusicData(0)->SetDelay(10);
    g_bOnline = 1;
    data->SetAllDirty(0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(data->GetOutData(0)->GetGain(), 100);
}

TEST_F(SchedulerTest, OutputsTheDeviceDoesNotHaveAreNotExamined)
{
    // Dirty rows of outputs 6 and 7 wait while the device has 6 outputs and go out once the count
    // is back to 8.
    g_nOutChannels = 6;
    data->GetOutData(6)->SetBasicDirty(1);
    data->GetOutData(7)->GetFilter(0)->SetDirty(1);
    EXPECT_TRUE(Drain().empty());
    g_nOutChannels = 8;
    EXPECT_EQ(Drain(), (std::vector<Address>{{4, 6, 31}, {4, 7, 0}}));
}

TEST_F(SchedulerTest, LinkedOutputsSendTheSameChange)
{
    // Outputs 0 and 3 share link group 2; InitLinks reads it from the image, so output 0's edits
    // are sent for output 3 too, with equal gain bytes 16 and 17.
    g_CurrentImage.out[0].bytes[kOutLinkGroupByte] = 2;
    g_CurrentImage.out[3].bytes[kOutLinkGroupByte] = 2;
    data->InitLinks();
    data->GetOutData(0)->SetGain(420);
    data->GetOutData(0)->SetCompRelease(77);
    std::vector<Address> sent;
    std::vector<int> gains;
    for (auto f = data->GetNextCommand(); AddressOf(*f) != kPoll; f = data->GetNextCommand()) {
        sent.push_back(AddressOf(*f));
        if (std::get<2>(sent.back()) == 31)
            gains.push_back(f->GetData()[16] | f->GetData()[17] << 8);
    }
    EXPECT_EQ(sent, (std::vector<Address>{{4, 0, 31}, {4, 0, 34}, {4, 3, 31}, {4, 3, 34}}));
    EXPECT_EQ(gains, (std::vector<int>{420, 420}));
}

TEST_F(SchedulerTest, ConcurrentEditsAreNeitherRacedNorLost)
{
    std::atomic<bool> editing{true};
    std::atomic<int> frames{0};
    std::thread scheduler([&] {
        // Only polls asked for after the editor finished prove that nothing
        // is left: a poll taken while edits were still coming proves nothing.
        int polls = 0;
        while (polls < 2) {
            // finished is read before the call, so a poll counts only if it was requested after
            // the editor stopped.
            const bool finished = !editing;
            auto f = data->GetNextCommand();
            ++frames;
            polls = (finished && f && AddressOf(*f) == kPoll) ? polls + 1 : 0;
        }
    });
    // 3000 rounds of edits across all 8 outputs and 6 music channels while the scheduler thread
    // keeps taking frames.
    for (int n = 0; n < 3000; ++n) {
        const int o = n % 8;
        CKTV_OutData* out = data->GetOutData(o);
        out->SetGain(1 + (n * 7) % 600);
        out->SetMixLevel(n % 6, n % 101);
        out->SetLimitThreshold(n % 500);
        // Band and crossover edits take the model lock through their guard only.
        if (FilterEdit band = out->EditFilter(n % 31)) {
            band->SetFreq(20 + (n * 131) % 19980, true);
            band->SetGainCode(n % 401);
        }
        if (FilterEdit band = data->GetMusicData(n % 6)->EditFilter(n % 31))
            band->SetGainCode((n * 3) % 401);
        if (FilterEdit xover = out->EditFilter(n % 2 ? out->GetHPFIndex() : out->GetLPFIndex()))
            xover->SetFreq(n % 2 ? 20 + (n * 37) % 2000 : 2000 + (n * 53) % 18000, true);
        data->GetMusicData(n % 6)->SetDelay(n % 384);
    }
    editing = false;
    scheduler.join();
    EXPECT_GT(frames, 100);

    // Every row the image holds is what the records hold now: writing them
    // again changes nothing.
    const PresetImage sent = g_CurrentImage;
    for (int o = 0; o < 8; ++o) {
        CKTV_OutData* out = data->GetOutData(o);
        EXPECT_EQ(out->GetBasicDirty() | out->GetMixDirty() | out->GetLimitDirty(), 0);
        out->WriteBasic(0);
        out->WriteMix(0);
        out->WriteLimit(0);
        out->WriteXover(0);
        for (int b = 0; b < 31; ++b)
            out->SendBand(b, b);
    }
    for (int m = 0; m < 6; ++m) {
        data->GetMusicData(m)->WriteBasic(0);
        for (int b = 0; b < 31; ++b)
            data->GetMusicData(m)->SendBand(b, b);
    }
    EXPECT_EQ(0, std::memcmp(&sent, &g_CurrentImage, sizeof sent));
}

} // namespace
