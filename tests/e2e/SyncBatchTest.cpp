// Batches against the simulated processor: recall, store and delete of a
// stored preset, the upload of everything, the download of all presets, a
// batch while disconnected, and a link that fails half-way through a batch.
#include "SessionFixture.h"

#include "model/SpeakerRoles.h"

namespace {

using SyncBatchTest = e2e::SessionFixture;

// This is the byte of the system level item that holds the master on flag. Batches send it as 0
// first and 1 last.
constexpr size_t kMasterOnByte = 6;

// Channel and slot stay -1 when the caller does not pin them.
devsim::FrameFilter Filter(int command, int type, int channel = -1, int slot = -1)
{
    devsim::FrameFilter f;
    f.command = command;
    f.type = type;
    f.channel = channel;
    f.slot = slot;
    return f;
}

// A recognisable block: every byte derived from a seed.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    // Byte k is seed + 7k, kept to 8 bits. For example, seed 3 gives 3, 10, 17, and so on.
    // Different seeds make blocks tell apart.
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = uint8_t(seed + k * 7);
    return v;
}

class ConnectedBatchTest : public SyncBatchTest {
protected:
    void SetUp() override
    {
        SyncBatchTest::SetUp();
        // The device's master is on before connecting, so a batch's off/on bracket shows as a
        // change in the level item.
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        ConnectTcp();
        ClearDeviceLog();
        rx.Clear();
    }
};

TEST_F(ConnectedBatchTest, RecallOfAStoredPresetLoadsItInsideTheMasterHold)
{
    // Stored preset 3 with its own output 0 gain and music block 2.
    CKTV_OutData* out = data->GetOutData(0);
    // The stored gain is picked to differ from the current one: 460 if the current gain is already
    // 450, otherwise 450.
    const int gain = out->GetGain() == 450 ? 460 : 450;
    {
        // A scratch record builds output 0's block with the new gain through g_CurrentImage, and
        // that block is copied into slot 3 on the device. The real record then rewrites the
        // current image, so only the device slot holds the new gain.
        CKTV_OutData scratch;
        scratch.SetIndex(0);
        scratch.SetFromBlock(g_CurrentImage.out[0]);
        scratch.SetGain(gain);
        scratch.WriteToImage();
        core.SetImageBytes(3, kOutBlockOffset, Bytes(g_CurrentImage.out[0].bytes, kOutBlockSize));
        data->GetOutData(0)->WriteToImage(); // the current image as the records have it
    }
    const std::vector<uint8_t> music2 = Pattern(kMusicBlockSize, 3);
    core.SetImageBytes(3, kMusicBlockOffset + 2 * kMusicBlockSize, music2);

    session->DownloadPreset(3);
    EXPECT_TRUE(ui.ProgressShown());
    ASSERT_TRUE(PumpUntilMessage(WM_PRESET_DATA_READY));
    EXPECT_EQ(rx.Messages(WM_PRESET_DATA_READY)[0].wParam, 3u);
    ASSERT_TRUE(PumpUntilSent());

    const std::vector<devsim::Frame> traffic = Traffic(core);
    // That makes 17 frames: master off, 6 music blocks, 8 outputs, the name, and master back on.
    ASSERT_EQ(traffic.size(), 1u + 6 + 8 + 1 + 1);
    EXPECT_EQ(traffic.front().channel, SYS_ITEM_LEVEL);
    EXPECT_EQ(traffic.front().payload[kMasterOnByte], 0); // master off first
    // Frames 1 to 14 are the music and output requests, each naming slot 3 with row 0.
    for (size_t k = 1; k <= 14; ++k) {
        EXPECT_EQ(traffic[k].command, 0xA2);
        EXPECT_EQ(traffic[k].slot, 3);
        EXPECT_EQ(traffic[k].row, 0); // a recall, not a read
    }
    EXPECT_EQ(traffic[15].channel, SYS_ITEM_NAME);
    EXPECT_EQ(traffic.back().channel, SYS_ITEM_LEVEL);
    EXPECT_EQ(traffic.back().payload[kMasterOnByte], 1); // and back on

    EXPECT_EQ(out->GetGain(), gain);
    EXPECT_EQ(Bytes(g_CurrentImage.music[2].bytes, kMusicBlockSize), music2);
    EXPECT_EQ(core.Snapshot().m_curPreset, 3);
    EXPECT_EQ(g_bOnline, 1);
    EXPECT_EQ(g_bBusy, 0);
    // The whole recall reports progress once.
    EXPECT_EQ(rx.Count(WM_BATCH_PROGRESS), 1);
}

TEST_F(ConnectedBatchTest, StoreWritesTheCurrentSettingIntoTheSlot)
{
    g_CurrentImage.music[4] = {};
    std::memcpy(g_CurrentImage.music[4].bytes, Pattern(kMusicBlockSize, 9).data(), kMusicBlockSize);
    const char name[] = "Party";
    // The name for slot 2 comes from g_PresetImages[1]; stored images are indexed by slot minus
    // one.
    std::memset(g_PresetImages[1].name, 0, kImageNameSize);
    std::memcpy(g_PresetImages[1].name, name, sizeof name - 1);

    // UploadPreset(2, 0) stores the current setting into slot 2, and lParam 1 on the progress
    // message marks it as an upload.
    session->UploadPreset(2, 0);
    ASSERT_TRUE(PumpUntilMessage(WM_BATCH_PROGRESS));
    EXPECT_EQ(rx.Messages(WM_BATCH_PROGRESS)[0].lParam, 1); // an upload
    ASSERT_TRUE(PumpUntilSent());

    EXPECT_EQ(core.ImageBytes(2, kMusicBlockOffset, 6 * kMusicBlockSize),
              Bytes(g_CurrentImage.music, 6 * kMusicBlockSize));
    EXPECT_EQ(core.ImageBytes(2, kOutBlockOffset, 8 * kOutBlockSize), Bytes(g_CurrentImage.out, 8 * kOutBlockSize));
    EXPECT_EQ(core.ImageBytes(2, 0, 5), Bytes(name, 5));
    EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 1);
    // The level item is written exactly twice, so the master ends where it started (on).
    EXPECT_EQ(core.CountFrames(Filter(0xA1, 9, SYS_ITEM_LEVEL)), 2u);
    EXPECT_EQ(g_byCurPreset, 2);
    EXPECT_EQ(ui.BatchRange(), 14); // name 0, music 1..6, outputs 7..14
    EXPECT_EQ(g_bBusy, 0);
}

TEST_F(ConnectedBatchTest, DeleteOfTheCurrentPresetSendsItsNameAndNoCurrentPreset)
{
    // The device has preset 4 current, with a nonzero first name byte, so clearing it is visible.
    core.Modify([](devsim::DeviceState& s) {
        s.m_curPreset = 4;
        s.m_images[4][0] = 'X';
    });
    std::memset(g_PresetImages[3].name, 0, kImageNameSize); // the dialog has emptied it
    session->DeleteCurrentPreset(4);
    ASSERT_TRUE(PumpUntilSent());
    EXPECT_EQ(core.ImageBytes(4, 0, kImageNameSize), std::vector<uint8_t>(kImageNameSize, 0));
    EXPECT_EQ(core.Snapshot().m_curPreset, 0);
    EXPECT_EQ(g_byCurPreset, 0);
}

TEST_F(ConnectedBatchTest, UploadOfEverythingFillsAllSlotsAndRestoresTheMaster)
{
    for (int s = 0; s < kPresetSlots; ++s) {
        const std::vector<uint8_t> p = Pattern(sizeof(PresetImage), uint8_t(40 + s));
        std::memcpy(g_PresetImages[s].Bytes(), p.data(), p.size());
        // A zero at byte 15 ends each name, so only the first 15 bytes are compared per slot.
        g_PresetImages[s].name[15] = 0;
    }
    // The output map is set so the test can check that UploadAll carries it to the device.
    g_byOutputMap[2] = 5;
    session->UploadAll();
    ASSERT_TRUE(PumpUntilMessage(WM_BATCH_PROGRESS));
    ASSERT_TRUE(PumpUntilSent());

    for (int s = 1; s <= kPresetSlots; ++s) {
        SCOPED_TRACE(s);
        const PresetImage& img = g_PresetImages[s - 1];
        EXPECT_EQ(core.ImageBytes(s, kMusicBlockOffset, 6 * kMusicBlockSize), Bytes(img.music, 6 * kMusicBlockSize));
        EXPECT_EQ(core.ImageBytes(s, kOutBlockOffset, 8 * kOutBlockSize), Bytes(img.out, 8 * kOutBlockSize));
        EXPECT_EQ(core.ImageBytes(s, 0, 15), Bytes(img.name, 15));
    }
    EXPECT_EQ(core.Snapshot().m_outputMap[2], 5);
    // The level item goes out twice: master off first, restored last.
    const std::vector<devsim::Frame> traffic = Traffic(core);
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front().channel, SYS_ITEM_LEVEL);
    EXPECT_EQ(traffic.front().payload[kMasterOnByte], 0);
    EXPECT_EQ(traffic.back().channel, SYS_ITEM_LEVEL);
    EXPECT_EQ(traffic.back().payload[kMasterOnByte], 1);
    EXPECT_EQ(core.CountFrames(Filter(0xA1, 9, SYS_ITEM_LEVEL)), 2u);
}

TEST_F(ConnectedBatchTest, DownloadOfAllPresetsFillsTheStoredImages)
{
    // Each slot's output 7 block gets a pattern seeded with the slot number.
    for (int s = 1; s <= kPresetSlots; ++s)
        core.SetImageBytes(s, kOutBlockOffset + 7 * kOutBlockSize, Pattern(kOutBlockSize, uint8_t(s)));
    ASSERT_TRUE(session->DownloadAllPresets());
    ASSERT_TRUE(PumpUntilMessage(WM_ALL_PRESETS_READY));
    // A download of all presets reports once with WM_ALL_PRESETS_READY, not once per preset.
    EXPECT_EQ(rx.Count(WM_PRESET_DATA_READY), 0);
    for (int s = 1; s <= kPresetSlots; ++s)
        EXPECT_EQ(Bytes(g_PresetImages[s - 1].out[7].bytes, kOutBlockSize), Pattern(kOutBlockSize, uint8_t(s)));
    EXPECT_EQ(core.Snapshot().m_curPreset, 0); // read, not recalled
    EXPECT_EQ(g_bBusy, 0);

    // Cancelling the file choice reads nothing.
    ClearDeviceLog();
    // With no file chosen, DownloadAllPresets returns false and no output block is read from any
    // slot.
    session->allPresetsFileChosen = false;
    EXPECT_FALSE(session->DownloadAllPresets());
    ASSERT_TRUE(PumpUntilSent());
    EXPECT_EQ(core.CountFrames(Filter(0xA2, 4)), 0u);
}

TEST_F(SyncBatchTest, BatchWhileDisconnectedSaysSoAndQueuesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        bool message;
    };
    // Each case names a batch, runs it while disconnected, and says whether it should tell the
    // user "Connection failure!". The file upload and upload-all cases say nothing.
    const std::vector<Case> cases = {
        {"recall", [&] { session->DownloadPreset(3); }, true},
        {"current", [&] { session->DownloadPreset(0); }, true},
        {"store", [&] { session->UploadPreset(2, 0); }, true},
        {"all presets", [&] { session->DownloadAllPresets(); }, true},
        {"file upload", [&] { session->UploadPreset(0, 0); }, false},
        {"upload all", [&] { session->UploadAll(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = ui.Messages().size();
        c.run();
        // In every case nothing is queued and the busy flag stays clear.
        EXPECT_EQ(session->Command().GetQueueCount(), 0);
        if (c.message) {
            ASSERT_EQ(ui.Messages().size(), before + 1);
            EXPECT_EQ(ui.Messages().back(), "Connection failure!");
        } else {
            EXPECT_EQ(ui.Messages().size(), before);
        }
        EXPECT_EQ(g_bBusy, 0);
    }
}

TEST_F(SyncBatchTest, UnpluggedDuringARecallLeavesTheModelAsItWasAndSaysSo)
{
    core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
    ConnectUsb(core);
    // Slot 3 holds patterns distinct from the current image, so any partial load would show in the
    // memcmp below.
    core.SetImageBytes(3, kOutBlockOffset, Pattern(8 * kOutBlockSize, 77));
    core.SetImageBytes(3, kMusicBlockOffset, Pattern(6 * kMusicBlockSize, 5));
    const PresetImage imageBefore = g_CurrentImage;
    const int gainBefore = data->GetOutData(0)->GetGain();
    const uint8_t presetBefore = g_byCurPreset;
    ASSERT_NE(presetBefore, 3);
    rx.Clear();

    // The fault drops the link on the read of output 3 from slot 3. DownloadPreset(3) reaches that
    // read partway through.
    core.AddFault({devsim::FailureMode::DropConnection, 1, Filter(0xA2, 4, 3, 3)});
    session->DownloadPreset(3);
    ASSERT_TRUE(PumpUntil([&] { return rx.Count(WM_LINK_FAILED) == 1 && !session->IsConnected(); }));
    ASSERT_TRUE(PumpUntilHandled());

    EXPECT_EQ(rx.Count(WM_PRESET_DATA_READY), 0);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back(), "Connection failure!");
    // No block of the interrupted recall reaches g_CurrentImage or the records.
    EXPECT_EQ(std::memcmp(&g_CurrentImage, &imageBefore, sizeof imageBefore), 0);
    EXPECT_EQ(data->GetOutData(0)->GetGain(), gainBefore);
    EXPECT_EQ(g_byCurPreset, presetBefore); // the recall did not happen here
    EXPECT_EQ(g_bOnline, 0);
    EXPECT_EQ(g_bBusy, 0);
    EXPECT_FALSE(ui.ProgressShown());
    // After the failure the connect type is back to 0 and the queue is empty.
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_EQ(session->Command().GetQueueCount(), 0);
}

TEST_F(SyncBatchTest, RecallLostBehindAnAllPresetsDownloadStillLeavesTheSettingAsItWas)
{
    ConnectUsb(core);
    for (int s = 1; s <= kPresetSlots; ++s)
        core.SetImageBytes(s, kOutBlockOffset, Pattern(8 * kOutBlockSize, uint8_t(20 + s)));
    const PresetImage imageBefore = g_CurrentImage;
    rx.Clear();

    // The recall's request for output 3 (row 0) ends the link; the read of
    // the stored presets (row 0x77) before it completes.
    devsim::FrameFilter recallOut3 = Filter(0xA2, 4, 3, 3);
    // Row 0 pins the fault to the recall. The all-presets read (row 0x77) of the same output and
    // slot passes.
    recallOut3.row = 0;
    core.AddFault({devsim::FailureMode::DropConnection, 1, recallOut3});
    ASSERT_TRUE(session->DownloadAllPresets());
    // The recall is queued behind the all-presets download that is already running.
    session->DownloadPreset(3);
    ASSERT_TRUE(PumpUntil([&] { return rx.Count(WM_LINK_FAILED) == 1 && !session->IsConnected(); }));
    ASSERT_TRUE(PumpUntilHandled());

    EXPECT_EQ(rx.Count(WM_ALL_PRESETS_READY), 1);
    EXPECT_EQ(std::memcmp(&g_CurrentImage, &imageBefore, sizeof imageBefore), 0);
    // What completed stays: the stored presets as read.
    EXPECT_EQ(Bytes(g_PresetImages[5].out, 8 * kOutBlockSize), Pattern(8 * kOutBlockSize, 26));
}

TEST_F(ConnectedBatchTest, OneOutputChannelGoesOutMutedThenRestored)
{
    session->SendOutputChannel(5);
    ASSERT_TRUE(PumpUntilSent());
    std::vector<devsim::Frame> traffic;
    for (const devsim::Frame& f : Traffic(core))
        if (f.type == 4) // not the setting's rename to "Custom"
            traffic.push_back(f);
    // Three frames are expected: the basic row switched off, the whole block, then the basic row
    // with the record's own on state.
    ASSERT_EQ(traffic.size(), 3u);
    EXPECT_EQ(traffic[0].row, kOutRowBasic);
    EXPECT_EQ(traffic[1].payload.size(), kOutBlockSize);
    EXPECT_EQ(traffic[2].row, kOutRowBasic);
    EXPECT_NE(traffic[0].payload, traffic[2].payload); // off, then the record's own state
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + 5 * kOutBlockSize, kOutBlockSize),
              Bytes(g_CurrentImage.out[5].bytes, kOutBlockSize));
    EXPECT_EQ(data->GetOutData(5)->GetBasicDirty(), 0);
}

TEST_F(ConnectedBatchTest, PasteOntoATweeterKeepsItsRoleAndRaisesTheHighPass)
{
    CKTV_OutData* src = data->GetOutData(0);
    CKTV_OutData* dst = data->GetOutData(1);
    // The source becomes a woofer with a 500 Hz high-pass, switched off by slope 8, and an 800 Hz
    // low-pass.
    src->SetRole(kRoleFLWoofer);
    XoverRecord low{};
    src->GetXoverRecord(low);
    low.wHpfFreq = 500;
    low.byHpfSlope = 8; // off
    low.wLpfFreq = 800;
    src->SetXoverFromRecord(low);
    // The source gain is moved by one from its current value, so the copy is visible on the
    // destination.
    src->SetGain(src->GetGain() == 444 ? 445 : 444);
    dst->SetRole(kRoleFRTweeter);

    session->CopyOutputChannel(0, 1);
    ASSERT_TRUE(PumpUntilSent()); // with the rows the edits above left dirty

    XoverRecord got{};
    dst->GetXoverRecord(got);
    EXPECT_EQ(dst->GetRole(), kRoleFRTweeter);
    // The destination keeps its tweeter role. Its crossover is reset to a 1000 Hz high-pass, slope
    // 1, and a 20000 Hz low-pass, rather than the woofer's values.
    EXPECT_EQ(got.wHpfFreq, 1000);
    EXPECT_EQ(got.wLpfFreq, 20000);
    EXPECT_EQ(got.byHpfSlope, 1);
    EXPECT_EQ(dst->GetGain(), src->GetGain());
    // The device's block of output 1 says the same.
    const std::vector<uint8_t> basic = core.ImageBytes(0, kOutBlockOffset + kOutBlockSize + kOutRowBasic * 8, 8);
    const std::vector<uint8_t> xoverRow = core.ImageBytes(0, kOutBlockOffset + kOutBlockSize + kOutRowXover * 8, 8);
    // Byte 7 of the basic row holds the speaker role.
    EXPECT_EQ(basic[7], kRoleFRTweeter);
    const XoverRecord sent = XoverRecord::FromRow(xoverRow.data());
    EXPECT_EQ(sent.wHpfFreq, 1000);
    EXPECT_EQ(sent.wLpfFreq, 20000);
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + kOutBlockSize, kOutBlockSize),
              Bytes(g_CurrentImage.out[1].bytes, kOutBlockSize));
}

} // namespace
