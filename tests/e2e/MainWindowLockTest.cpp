// The data lock through the main window: what the device receives while the
// setting is locked (scrambled output blocks, the lock record in output 0's
// name row), that the image in memory stays plain, and plain uploads again
// once the right password unlocks.
#include <QLineEdit>

#include <cstring>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "presets/DataLockDlg.h"
#include "presets/LockedPageDlg.h"
#include "resources/ArtPainter.h"
#include "widgets/BitButton.h"

namespace {

using MainWindowLockTest = e2e::MainWindowFixture;

constexpr size_t kNameRow = kOutBlockSize - 8; // row 36 of an output block

std::vector<uint8_t> OutBlock(int output)
{
    const uint8_t* b = g_CurrentImage.out[output].bytes;
    return {b, b + kOutBlockSize};
}

// The last whole output blocks of the current setting the device received.
std::vector<std::vector<uint8_t>> UploadedBlocks(const devsim::DeviceCore& core)
{
    std::vector<std::vector<uint8_t>> blocks(8);
    for (const devsim::Frame& f : core.ReceivedFrames())
        if (f.command == 0xA1 && f.type == 4 && f.slot == 0 && f.channel < 8 && f.payload.size() == kOutBlockSize)
            blocks[f.channel] = f.payload;
    return blocks;
}

// Each output block went out scrambled; output 0's name row carries "!",
// one scrambled image byte and the scrambled password.
void ExpectLockedUpload(const devsim::DeviceCore& core, const char* password)
{
    const auto blocks = UploadedBlocks(core);
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        ASSERT_EQ(blocks[o].size(), kOutBlockSize);
        std::vector<uint8_t> expected = OutBlock(o);
        for (uint8_t& b : expected)
            b ^= dev::kDataLockMask;
        if (o == 0) {
            expected[kNameRow] = '!';
            for (int i = 0; i < 6; ++i)
                expected[kNameRow + 2 + i] = uint8_t(password[i]) ^ dev::kDataLockMask;
        }
        EXPECT_EQ(blocks[o], expected);
    }
}

// Every output block went out as the image holds it, output 0 with a blank marker.
void ExpectPlainUpload(const devsim::DeviceCore& core)
{
    const auto blocks = UploadedBlocks(core);
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        std::vector<uint8_t> expected = OutBlock(o);
        if (o == 0)
            expected[kNameRow] = ' ';
        EXPECT_EQ(blocks[o], expected);
    }
}

TEST_F(MainWindowLockTest, LockedUploadsAreScrambledAndTheRightPasswordMakesThemPlainAgain)
{
    Connect();
    app->Document()->m_data.GetOutData(3)->SetGain(321);
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 4, 3, kOutRowBasic); }));
    const std::vector<uint8_t> plainImage(g_CurrentImage.out[0].bytes, g_CurrentImage.out[0].bytes + 8 * kOutBlockSize);

    // Lock: the whole setting goes out locked at once.
    testing_gui::ModalScript script;
    script.Then(TypeLockPassword("s3 ret"));
    ClearDeviceLog();
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    ASSERT_TRUE(PumpUntilIdle());
    ExpectLockedUpload(core, "s3 ret");
    EXPECT_EQ(std::vector<uint8_t>(g_CurrentImage.out[0].bytes, g_CurrentImage.out[0].bytes + 8 * kOutBlockSize),
              plainImage);
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(view->DataLockButton()->GetCheck(), 1);

    // A preset file saved and loaded while locked uploads locked too.
    const QString path = dir.filePath("Locked");
    AnswerFileDialogs(path);
    PresetMenu(ID_SAVE_PRESET_FILE);
    AnswerFileDialogs(path + ".qzds");
    ClearDeviceLog();
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(g_bDataLocked, 1);
    ExpectLockedUpload(core, "s3 ret");
    EXPECT_EQ(app->Document()->m_data.GetOutData(3)->GetGain(), 321);

    // A wrong password changes nothing and sends nothing.
    script.Then(TypeLockPassword("wrong!"));
    ClearDeviceLog();
    view->OnDataLockButton();
    testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Last().text, "Password and enter the password to encrypt the file does not match!");
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(UploadedBlocks(core)[0].size(), 0u);

    // The right one sends the setting plain with a blank marker.
    script.Then(TypeLockPassword("s3 ret"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 0);
    ASSERT_TRUE(PumpUntilIdle());
    ExpectPlainUpload(core);
    EXPECT_FALSE(view->LockPage()->isVisible());
    EXPECT_EQ(view->DataLockButton()->GetCheck(), 0);

    // Later uploads stay plain, and the old password is in neither the image nor a file.
    AnswerFileDialogs(dir.filePath("Plain"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    {
        QFile saved(dir.filePath("Plain.qzds"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        EXPECT_FALSE(bytes.contains("s3 ret"));
        QByteArray masked("s3 ret");
        for (char& ch : masked)
            ch = char(uint8_t(ch) ^ dev::kDataLockMask);
        EXPECT_FALSE(bytes.contains(masked));
    }
    AnswerFileDialogs(dir.filePath("Plain.qzds"));
    ClearDeviceLog();
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(g_bDataLocked, 0);
    ExpectPlainUpload(core);
    EXPECT_EQ(app->Document()->m_data.GetOutData(3)->GetGain(), 321);
    // The device ends up holding the setting as the image has it, its lock cleared.
    std::vector<uint8_t> cleared(g_CurrentImage.out[0].bytes, g_CurrentImage.out[0].bytes + 8 * kOutBlockSize);
    cleared[kNameRow] = ' ';
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize), cleared);
}

// The cover hides the whole page area, not only its picture: beside and below
// the picture the window shows the cover's dark panel, not the page frame.
TEST_F(MainWindowLockTest, CoverPageCoversTheWholePageArea)
{
    Connect();
    testing_gui::ModalScript script;
    script.Then(TypeLockPassword("123456"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    ASSERT_TRUE(PumpUntilIdle());
    CLockedPageDlg* page = view->LockPage();
    ASSERT_TRUE(page->isVisible());
    for (int chinese : {0, 1}) {
        SCOPED_TRACE(chinese);
        if (g_bChinese != chinese)
            view->ToggleLanguage(true);
        testing_gui::ProcessEvents();
        const QSize picture =
            resources::BitmapArt(chinese ? CLockedPageDlg::kPictureCn : CLockedPageDlg::kPictureEn).size();
        ASSERT_TRUE(page->width() > picture.width() && page->height() > picture.height());
        const QImage seen = view->grab(QRect(page->mapTo(view, QPoint(0, 0)), page->size())).toImage();
        int light = 0;
        for (int y = 0; y < seen.height(); y += 3)
            for (int x = 0; x < seen.width(); x += 3)
                if ((x >= picture.width() || y >= picture.height()) && qGray(seen.pixel(x, y)) > 100)
                    ++light;
        EXPECT_EQ(light, 0);
    }
}

// Output names live in each block's name row, which a locked upload scrambles
// with the rest of the block: a locked setting read back from the device,
// sent again and kept in a file must carry the same names.
TEST_F(MainWindowLockTest, OutputNamesSurviveALockedDownloadUploadAndFile)
{
    Connect();
    auto putName = [](int output, const char* name) {
        uint8_t* row = g_CurrentImage.out[output].bytes + kNameRow;
        std::memset(row, ' ', 8);
        std::memcpy(row, name, std::strlen(name));
    };
    for (int o = 1; o < 8; ++o)
        putName(o, ("Out " + std::to_string(o)).c_str());
    putName(0, "Sub");
    testing_gui::ModalScript script;
    script.Then(TypeLockPassword("n4mes!"));
    view->OnDataLockButton();
    ASSERT_EQ(g_bDataLocked, 1);
    ASSERT_TRUE(PumpUntilIdle());
    ExpectLockedUpload(core, "n4mes!");
    const std::vector<uint8_t> named = OutBlock(1);
    const std::vector<uint8_t> deviceHolds = core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize);

    // A fresh start reads the locked setting back: the names are plain again.
    StartProgram();
    Connect();
    ASSERT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "n4mes!");
    for (int o = 1; o < 8; ++o)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_CurrentImage.out[o].bytes + kNameRow), 5),
                  "Out " + std::to_string(o))
            << o;
    EXPECT_EQ(OutBlock(1), named);

    // Kept in a file and loaded back, the setting goes to the device as it came.
    AnswerFileDialogs(dir.filePath("Named"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    AnswerFileDialogs(dir.filePath("Named.qzds"));
    ClearDeviceLog();
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_EQ(g_bDataLocked, 1);
    ExpectLockedUpload(core, "n4mes!");
    EXPECT_EQ(OutBlock(1), named);
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize), deviceHolds);
}

} // namespace
