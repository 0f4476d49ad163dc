// Loads through the main window from a used program whose device holds
// stored presets saved under the data lock: an all-presets file of the old
// tag, and a six-output backup loaded onto an eight-output device where
// either side's stored presets were stored locked. After each load a recall
// of the stored preset raises no box and the records hold the device's values.
#include <QLineEdit>

#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "model/DeviceConstants.h"
#include "platform/ByteOrder.h"
#include "presets/DataLockDlg.h"
#include "widgets/XPButton.h"

namespace {

constexpr int kDownloadAllMs = 30000;
constexpr const char* kPassword = "pw1234";

class LoadThenLockedPresetsTest : public e2e::MainWindowFixture {
protected:
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    void ToggleLock()
    {
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            auto* dlg = dynamic_cast<CDataLockDlg*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return platform::IDCANCEL;
            QTest::keyClicks(dlg->Edit(), kPassword);
            QTest::keyClick(dlg->Edit(), Qt::Key_Return);
            return platform::IDCANCEL;
        });
        view->OnDataLockButton();
        ASSERT_EQ(script.Shown(), 1);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    QString SaveAll()
    {
        AnswerFileDialogs(dir.filePath("backup"));
        PresetMenu(ID_SAVE_ALL_FILE);
        const QString path = dir.filePath("backup." + g_strAllExt);
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs));
        EXPECT_TRUE(PumpUntilIdle());
        return path;
    }
    void Disconnect()
    {
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
    void ZeroStored(int slot) { core.SetImageBytes(slot, 0, std::vector<uint8_t>(dev::kImageSize, 0)); }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : boxes.Shown())
            texts += " \"" + box.text.toStdString() + "\"";
        return texts;
    }
    void Recall(int slot)
    {
        core.ClearLog();
        RecallDevicePreset(slot, [&] {
            return boxes.Count() > 0
                || (core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = slot, .row = 0})
                        >= size_t(g_nOutChannels)
                    && g_bBusy == 0);
        });
        ASSERT_TRUE(PumpUntilIdle());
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
    PutDeviceGain(0, 0, 333);
    Connect();
    const QString path = SaveAll();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();

    // Later the user stores preset 2 under the lock, at another level.
    Disconnect();
    PutDeviceGain(0, 0, 444);
    Connect();
    ToggleLock();
    ASSERT_EQ(g_bDataLocked, 1);
    StoreDevicePreset(2, "Locked two");
    ASSERT_EQ(core.ImageBytes(2, kOutBlockOffset + kOutLockMarkerByte, 1)[0], kLockMarker);
    ToggleLock();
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
    PutDeviceGain(0, 0, 333);
    Connect();
    const QString path = SaveAll();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();

    // The locked device, as a second processor holds it.
    Disconnect();
    PutDeviceGain(0, 0, 444);
    Connect();
    ToggleLock();
    const std::vector<uint8_t> locked = core.ImageBytes(0, 0, dev::kImageSize);
    ToggleLock();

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
        ToggleLock();
    StoreDevicePreset(1, "File one");
    if (fileStoredLocked)
        ToggleLock();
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
        ToggleLock();
    StoreDevicePreset(1, "Device one");
    if (!fileStoredLocked)
        ToggleLock();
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
