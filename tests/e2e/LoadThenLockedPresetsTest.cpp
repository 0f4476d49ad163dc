// Loads through the main window from a used program whose device holds
// stored presets saved under the data lock: an all-presets file of the old
// tag, and a six-output backup loaded onto an eight-output device where
// either side's stored presets were stored locked. After each load a recall
// of the stored preset raises no box and the records hold the device's values.
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "model/DeviceConstants.h"
#include "platform/ByteOrder.h"
#include "pages/output/OutputDlg.h"
#include "widgets/XPButton.h"

namespace {

constexpr int kDownloadAllMs = 30000;
constexpr const char* kPassword = "pw1234";

class LoadThenLockedPresetsTest : public e2e::MainWindowFixture {
protected:
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    QString SaveAll()
    {
        AnswerFileDialogs(dir.filePath("backup"));
        PresetMenu(ID_SAVE_ALL_FILE);
        const QString path = dir.filePath("backup." + g_strAllExt);
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs));
        EXPECT_TRUE(PumpUntilIdle());
        return path;
    }
    void ZeroStored(int slot) { core.SetImageBytes(slot, 0, std::vector<uint8_t>(dev::kImageSize, 0)); }
    void Recall(int slot)
    {
        ClearDeviceLog();
        RecallDevicePreset(slot, [&] {
            return boxes.Count() > 0
                || (core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = slot, .row = 0})
                        >= size_t(g_nOutChannels)
                    && g_bBusy == 0);
        });
        ASSERT_TRUE(PumpUntilIdle());
    }
    // A backup saved with output 1 at 333; then output 1 moves to 444 on the
    // device and the program locks the data. Returns the backup's path.
    QString SaveBackupThenLock()
    {
        PutDeviceGain(0, 0, 333);
        Connect();
        const QString path = SaveAll();
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        Disconnect();
        PutDeviceGain(0, 0, 444);
        Connect();
        ToggleDataLock(kPassword);
        EXPECT_EQ(g_bDataLocked, 1);
        return path;
    }
    // The same backup with the tag an earlier version wrote.
    static QByteArray WithOldTag(QByteArray bytes)
    {
        const QByteArray old(CHMX270Doc::kTagAllFileOld2);
        EXPECT_EQ(int(uint8_t(bytes[0])), old.size());
        bytes.replace(1, old.size(), old);
        return bytes;
    }
};

// A backup of the old tag restores a device whose stored preset 2 was stored
// under the data lock (the backup held nothing there). Recalling preset 2
// must unscramble it as any locked download: lock on, output 1 at its level.
TEST_F(LoadThenLockedPresetsTest, OldTagBackupThenRecallOfAPresetStoredLocked)
{
    core.FactoryReset();
    ZeroStored(2);
    // Later the user stores preset 2 under the lock, at another level.
    const QString path = SaveBackupThenLock();
    StoreDevicePreset(2, "Locked two");
    ASSERT_EQ(core.ImageBytes(2, kOutBlockOffset + kOutLockMarkerByte, 1)[0], kLockMarker);
    ToggleDataLock(kPassword);
    ASSERT_EQ(g_bDataLocked, 0);

    LoadThroughMenu(ID_LOAD_ALL_FILE, dir.filePath("old." + g_strAllExt), WithOldTag(ReadFile(path)));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << "the load showed" << BoxTexts();
    ASSERT_EQ(Record(0)->GetGain(), 333);

    Recall(2);
    EXPECT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(Record(0)->GetGain(), 444);
}

// A backup of the old tag loaded on one device; then another device, locked,
// is connected. Its first download is that device's own lock state.
TEST_F(LoadThenLockedPresetsTest, OldTagBackupThenConnectToALockedDevice)
{
    core.FactoryReset();
    // The locked device, as a second processor holds it.
    const QString path = SaveBackupThenLock();
    const std::vector<uint8_t> locked = core.ImageBytes(0, 0, dev::kImageSize);
    ToggleDataLock(kPassword);

    LoadThroughMenu(ID_LOAD_ALL_FILE, dir.filePath("old." + g_strAllExt), WithOldTag(ReadFile(path)));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << "the load showed" << BoxTexts();
    Disconnect();

    core.SetImageBytes(0, 0, locked);
    boxes.Clear();
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline == 1 || boxes.Count() > 0; }));
    EXPECT_EQ(boxes.Count(), 0) << "the connect showed" << BoxTexts();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(Record(0)->GetGain(), 444);
}

// A six-output backup whose stored preset 1 was stored under the lock, loaded
// on an eight-output device whose stored preset 1 is plain; and the reverse.
// The recall raises no box, outputs 1..6 hold the backup's levels and outputs
// 7 and 8 keep the device's.
class StoredLockAcrossCounts : public LoadThenLockedPresetsTest, public testing::WithParamInterface<bool> {};

TEST_P(StoredLockAcrossCounts, BackupOnSixOutputsRecallsOnEight)
{
    const bool fileStoredLocked = GetParam();
    core.FactoryReset();
    core.SetOutputCount(6);
    PutDeviceGain(0, 0, 311);
    Connect();
    ASSERT_EQ(g_nOutChannels, 6);
    if (fileStoredLocked)
        ToggleDataLock(kPassword);
    StoreDevicePreset(1, "File one");
    if (fileStoredLocked)
        ToggleDataLock(kPassword);
    const QString path = SaveAll();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    Disconnect();

    core.FactoryReset();
    core.SetOutputCount(8);
    PutDeviceGain(0, 0, 500);
    PutDeviceGain(0, 6, 477);
    PutDeviceGain(0, 7, 488);
    Connect();
    ASSERT_EQ(g_nOutChannels, 8);
    if (!fileStoredLocked)
        ToggleDataLock(kPassword);
    StoreDevicePreset(1, "Device one");
    if (!fileStoredLocked)
        ToggleDataLock(kPassword);
    ASSERT_EQ(g_bDataLocked, 0);
    ASSERT_EQ(core.ImageBytes(1, kOutBlockOffset + kOutLockMarkerByte, 1)[0] == kLockMarker, !fileStoredLocked);

    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(PumpUntil([&] { return g_bBusy == 0 && view->Command().GetQueueCount() == 0; }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << "the load showed" << BoxTexts();

    Recall(1);
    EXPECT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
    EXPECT_EQ(g_bDataLocked, fileStoredLocked ? 1 : 0);
    EXPECT_EQ(Record(0)->GetGain(), 311);
    EXPECT_EQ(Record(6)->GetGain(), 477);
    EXPECT_EQ(Record(7)->GetGain(), 488);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredLockAcrossCounts, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FileStoredLocked" : "DeviceStoredLocked");
                         });

} // namespace

namespace {

int DeviceGainAt(const devsim::DeviceCore& core, int slot, int output)
{
    const std::vector<uint8_t> row =
        core.ImageBytes(slot, kOutBlockOffset + size_t(output) * kOutBlockSize + size_t(kOutRowBasic) * kRowSize, kRowSize);
    return row[2] | (row[3] << 8);
}

// A six-output backup loaded on an eight-output device reads the device's
// stored presets first. The link goes while that read runs: over TCP the
// link comes back and the load must finish whole; over USB the device is
// unplugged, and after it comes back nothing half-loaded may be on it.
class SixOnEight : public LoadThenLockedPresetsTest {
protected:
    QString SixOutputBackup()
    {
        core.FactoryReset();
        core.SetOutputCount(6);
        PutDeviceGain(0, 0, 311);
        Connect();
        StoreDevicePreset(1, "File one");
        const QString path = SaveAll();
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        Disconnect();
        return path;
    }
    void EightOutputDevice(bool usb)
    {
        core.FactoryReset();
        core.SetOutputCount(8);
        PutDeviceGain(0, 0, 500);
        PutDeviceGain(0, 6, 477);
        PutDeviceGain(0, 7, 488);
        if (usb)
            ConnectUsb();
        else
            Connect();
        StoreDevicePreset(1, "Device one");
    }
};

class LinkLostDuringStoredRead : public SixOnEight, public testing::WithParamInterface<bool> {};

TEST_P(LinkLostDuringStoredRead, LoadFinishesOrLeavesTheDeviceAsItWas)
{
    const bool usb = GetParam();
    const QString path = SixOutputBackup();
    ASSERT_FALSE(path.isEmpty());
    EightOutputDevice(usb);
    ASSERT_EQ(g_nOutChannels, 8);
    const std::vector<uint8_t> currentBefore = core.ImageBytes(0, 0, dev::kImageSize);

    ClearDeviceLog();
    core.AddFault({devsim::FailureMode::DropConnection, 1,
                   devsim::FrameFilter{.command = 0xA2, .type = kBlockOut, .slot = 3}});
    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    if (!usb) {
        // The module comes back; the load goes on.
        ASSERT_TRUE(PumpUntil([&] {
            timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
            return DeviceGainAt(core, 0, 0) == 311 && g_bBusy == 0 && view->Command().GetQueueCount() == 0;
        }, kDownloadAllMs))
            << "the load did not reach the device after the link came back; device output 1 level "
            << DeviceGainAt(core, 0, 0) << ", busy " << g_bBusy << ", queued " << view->Command().GetQueueCount()
            << ", connected " << view->IsConnected();
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(DeviceGainAt(core, 1, 0), 311);
        EXPECT_EQ(DeviceGainAt(core, 1, 6), 477);
        EXPECT_EQ(DeviceGainAt(core, 1, 7), 488);
        return;
    }
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    ASSERT_TRUE(PumpUntilIdle());
    // Nothing of the load reached the current setting.
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockOut, .slot = 0}), 0u);
    EXPECT_EQ(core.ImageBytes(0, 0, dev::kImageSize), currentBefore);
    boxes.Clear();
    bus->Detach("fake-hid-1");
    bus->Attach(core, "fake-hid-1");
    // An idle program connects on arrival by itself.
    if (!PumpUntil([&] { return view->IsConnected(); }, 2000)) {
        ASSERT_TRUE(view->ConnectUsb(QStringLiteral("fake-hid-1")));
    }
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline == 1 || boxes.Count() > 0; }));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    // One truth: the records show what the device holds.
    EXPECT_EQ(Record(0)->GetGain(), DeviceGainAt(core, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLostDuringStoredRead, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Usb" : "Tcp"); });


// The window closes while the stored presets are read for the load: the
// program ends at once and nothing of the load reaches the device.
TEST_F(SixOnEight, CloseDuringTheStoredReadSendsNoHalfLoad)
{
    const QString path = SixOutputBackup();
    EightOutputDevice(false);
    const std::vector<uint8_t> currentBefore = core.ImageBytes(0, 0, dev::kImageSize);
    ClearDeviceLog();
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA2, .type = kBlockOut, .slot = 4}, 300});
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = 4}) > 0; }));
    app->MainFrame()->close();
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockOut}), 0u);
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockMusic}), 0u);
    EXPECT_EQ(core.ImageBytes(0, 0, dev::kImageSize), currentBefore);
}

// Save All right after a load that read the stored presets: the backup holds
// what the device now holds, stored outputs 7 and 8 included.
TEST_F(SixOnEight, SaveAllRightAfterTheLoadHoldsTheDevice)
{
    const QString path = SixOutputBackup();
    EightOutputDevice(false);
    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntil([&] {
        timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
        return DeviceGainAt(core, 1, 0) == 311 && g_bBusy == 0 && view->Command().GetQueueCount() == 0;
    }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();

    AnswerFileDialogs(dir.filePath("again"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString again = dir.filePath("again." + g_strAllExt);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(again) && g_bBusy == 0; }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    const QByteArray bytes = ReadFile(again);
    const size_t tag = 1 + size_t(uint8_t(bytes[0]));
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const std::vector<uint8_t> device = core.ImageBytes(slot, kOutBlockOffset, kOutBlockSize * kMaxOutputs);
        const auto* file = reinterpret_cast<const uint8_t*>(bytes.constData()) + tag + size_t(slot - 1) * dev::kImageSize
            + kOutBlockOffset;
        EXPECT_EQ(std::vector<uint8_t>(file, file + kOutBlockSize * kMaxOutputs), device) << "stored preset " << slot;
    }
    // And it loads back without a word.
    boxes.Clear();
    AnswerFileDialogs(again);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
}

} // namespace
