// Locked settings downloaded from the device through the main window: only
// output 0's marker makes a download locked, only the device's own outputs
// are unscrambled, the password is kept byte for byte, and an old
// all-presets file affects only the download that follows its load (or none
// once the program has locked the data itself).
#include <QLineEdit>

#include <cstring>
#include <vector>

#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "presets/DataLockDlg.h"
#include "presets/LockedPageDlg.h"

namespace {

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

class LockedDownloadTest : public e2e::MainWindowFixture {
protected:
    static constexpr size_t kNameRow = kOutBlockSize - 8;

    // Locks the device's current setting as the program would have sent it:
    // blocks of its `outputs` scrambled, output 0's name row with the marker
    // and the scrambled password; output 3's gain is `gain`.
    void PutLockedSetting(int outputs, int gain, const QByteArray& password)
    {
        std::vector<uint8_t> blocks = core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize);
        uint8_t* basic3 = blocks.data() + 3 * kOutBlockSize + size_t(kOutRowBasic) * kRowSize;
        basic3[2] = uint8_t(gain);
        basic3[3] = uint8_t(gain >> 8);
        for (int o = 0; o < outputs; ++o)
            for (size_t k = 0; k < kNameRow; ++k)
                blocks[o * kOutBlockSize + k] ^= dev::kDataLockMask;
        blocks[kNameRow] = '!';
        for (int i = 0; i < 6; ++i)
            blocks[kNameRow + 2 + i] = uint8_t(i < password.size() ? password[i] : 0) ^ dev::kDataLockMask;
        core.SetImageBytes(0, kOutBlockOffset, blocks);
    }
    void Reconnect()
    {
        QTest::mouseClick(view->GetDlgItem(IDC_CONNECT), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        g_bOnline = 0;
        Connect();
    }
    static testing_gui::ModalScript::Step TypeAndEnter(const QString& text)
    {
        return [text](platform::Dialog& d) {
            auto* dlg = dynamic_cast<CDataLockDlg*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return platform::IDCANCEL;
            dlg->Edit()->insert(text); // as an input method commits it; QTest types Latin-1 only
            QTest::keyClick(dlg->Edit(), Qt::Key_Return);
            return platform::IDCANCEL; // unless Enter ended the dialog
        };
    }
    // Loads, through the preset menu while connected, an all-presets file
    // with an old tag holding the current setting.
    void LoadOldAllPresetsFile()
    {
        // Saved from the device as Save All Presets does, then given an old tag.
        AnswerFileDialogs(dir.filePath("current"));
        PresetMenu(ID_SAVE_ALL_FILE);
        const QString current = dir.filePath("current.qzda");
        ASSERT_TRUE(PumpUntil([&] { return QFile::exists(current) && g_bBusy == 0; }, kDownloadAllMs));
        ASSERT_TRUE(PumpUntilIdle());
        QByteArray bytes = ReadFile(current);
        const int tag = int(bytes.indexOf(CHMX270Doc::kTagAllFile));
        ASSERT_GE(tag, 0);
        bytes.replace(tag, int(std::strlen(CHMX270Doc::kTagAllFileOld2)), CHMX270Doc::kTagAllFileOld2);
        const QString old = dir.filePath("old.qzda");
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        AnswerFileDialogs(old);
        PresetMenu(ID_LOAD_ALL_FILE);
        ASSERT_EQ(g_bOldAllFile, 1);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    // Output 0's block as the device last received it.
    std::vector<uint8_t> SentBlock0() const
    {
        std::vector<uint8_t> last;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == 0xA1 && f.type == 4 && f.slot == 0 && f.channel == 0 && f.payload.size() == kOutBlockSize)
                last = f.payload;
        return last;
    }
    std::vector<uint8_t> ImageBlock(int output) const
    {
        const uint8_t* b = g_CurrentImage.out[output].bytes;
        return {b, b + kOutBlockSize};
    }
};

TEST_F(LockedDownloadTest, SixOutputDeviceUnscramblesOnlyItsOwnBlocks)
{
    core.SetOutputCount(6);
    PutLockedSetting(6, 321, "pass12");
    const std::vector<uint8_t> block6 = ImageBlock(6), block7 = ImageBlock(7);
    Connect();
    ASSERT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(RecordGain(3), 321);
    EXPECT_EQ(ImageBlock(6), block6);
    EXPECT_EQ(ImageBlock(7), block7);
    EXPECT_TRUE(view->LockPage()->isVisible());
}

TEST_F(LockedDownloadTest, OldAllPresetsFileCountsForTheNextDownloadOnly)
{
    Connect();
    ASSERT_NO_FATAL_FAILURE(LoadOldAllPresetsFile());

    // The next download takes the file's place; the one after reads the lock again.
    Reconnect();
    PutLockedSetting(8, 321, "pass12");
    Reconnect();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "pass12");
    EXPECT_EQ(RecordGain(3), 321);
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(boxes.Count(), 0); // no "File Data Error!"
}

TEST_F(LockedDownloadTest, OwnLockAfterAnOldAllPresetsFileIsReadBackLocked)
{
    Connect();
    ASSERT_NO_FATAL_FAILURE(LoadOldAllPresetsFile());
    const int gain = RecordGain(3);

    testing_gui::ModalScript script;
    script.Then(TypeAndEnter("pass12"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    const std::vector<uint8_t> sent = SentBlock0();
    ASSERT_EQ(sent.size(), kOutBlockSize);
    ASSERT_EQ(sent[kNameRow], '!');

    // The device now holds the program's own lock: a download reads it.
    Reconnect();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "pass12");
    EXPECT_EQ(RecordGain(3), gain);
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(boxes.Count(), 0); // no "File Data Error!"
}

TEST_F(LockedDownloadTest, LockedPresetFileLoadedAfterAnOldAllPresetsFileIsReadBackLocked)
{
    Connect();
    testing_gui::ModalScript script;
    script.Then(TypeAndEnter("pass12"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    // The preset menu offers no file save while locked: the file is written as that save would.
    ASSERT_TRUE(app->Document()->SavePresetFile(dir.filePath("locked.qzds")));
    script.Then(TypeAndEnter("pass12"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 0);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_NO_FATAL_FAILURE(LoadOldAllPresetsFile());

    // The locked file's upload writes its lock: the next download reads it.
    AnswerFileDialogs(dir.filePath("locked.qzds"));
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_EQ(g_bDataLocked, 1);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(SentBlock0()[kNameRow], '!');
    Reconnect();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "pass12");
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(boxes.Count(), 0); // no "File Data Error!"
}

TEST_F(LockedDownloadTest, PasswordGbkCannotEncodeIsRefusedAtLockAndAtUnlock)
{
    const QString refused = "the password length is incorrect! Please enter a 6-digit password!";
    Connect();
    testing_gui::ModalScript script;
    script.Then(TypeAndEnter(QString::fromUtf8("ŁŁŁŁŁŁ")));
    view->OnDataLockButton();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, refused);
    EXPECT_EQ(g_bDataLocked, 0);

    // Data locked with "??????" (as that entry used to be sent) stays locked
    // for another password that would have turned into the same bytes.
    script.Then(TypeAndEnter("??????"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    script.Then(TypeAndEnter(QString::fromUtf8("ØØØØØØ")));
    view->OnDataLockButton();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, refused);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_TRUE(view->LockPage()->isVisible());

    script.Then(TypeAndEnter("??????"));
    view->OnDataLockButton();
    EXPECT_EQ(g_bDataLocked, 0);
    EXPECT_FALSE(view->LockPage()->isVisible());
}

TEST_F(LockedDownloadTest, PasswordWithBlanksAtItsEndsIsKeptAndUnlocks)
{
    PutLockedSetting(8, 321, " ab12 ");
    Connect();
    ASSERT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, QByteArray(" ab12 "));

    testing_gui::ModalScript script;
    script.Then(TypeAndEnter(" ab12 "));
    view->OnDataLockButton();
    EXPECT_EQ(g_bDataLocked, 0);
    EXPECT_FALSE(view->LockPage()->isVisible());
}

TEST_F(LockedDownloadTest, PasswordIsMeasuredAndSentAsBytes)
{
    Connect();
    testing_gui::ModalScript script;
    // Six characters but eight bytes: refused like any wrong length.
    script.Then(TypeAndEnter(QStringLiteral("密码1234")));
    view->OnDataLockButton();
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "the password length is incorrect! Please enter a 6-digit password!");
    EXPECT_EQ(g_bDataLocked, 0);

    // Four characters in six bytes: the lock record carries them.
    const QByteArray gbk("\xc3\xdc\xc2\xeb" "12"); // 密码12 in GBK
    script.Then(TypeAndEnter(QStringLiteral("密码12")));
    ClearDeviceLog();
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, gbk);
    ASSERT_TRUE(PumpUntilIdle());
    const std::vector<uint8_t> sent = SentBlock0();
    ASSERT_EQ(sent.size(), kOutBlockSize);
    EXPECT_EQ(sent[kNameRow], '!');
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sent[kNameRow + 2 + i], uint8_t(gbk[i]) ^ dev::kDataLockMask) << i;

    // A saved file keeps it, and loading the file gives it back.
    AnswerFileDialogs(dir.filePath("Locked"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    g_strLockPassword.clear();
    AnswerFileDialogs(dir.filePath("Locked.qzds"));
    PresetMenu(ID_LOAD_PRESET_FILE);
    testing_gui::ProcessEvents();
    EXPECT_EQ(g_strLockPassword, gbk);
}

} // namespace
