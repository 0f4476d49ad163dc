/*
 * Checks the password dialog and the locked cover page: the dialog's texts for each mode and
 * language, its length rule, refusal of entries GBK cannot encode, when its second button asks for
 * a reset, and which picture the cover page paints and when it draws it. The fixture sets the
 * three globals g_bChinese, g_bDataLocked and g_bLockDlgFromView to 0 before and after each test,
 * so the cases stay independent. Each dialog is driven by a ModalScript step that runs inside
 * DoModal, and boxes raised by the model go through ShowMessageBox during each test.
 */
#include "presets/DataLockDlg.h"
#include "presets/LockedPageDlg.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/gui/Button.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"
#include "widgets/TransparentStatic.h"

using platform::IDCANCEL;
using platform::IDOK;

namespace {

class DataLockDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        SetModelMessageBox(&ShowMessageBox);
        g_bChinese = 0;
        g_bDataLocked = 0;
        g_bLockDlgFromView = 0;
    }
    void TearDown() override
    {
        // The model box hook set in SetUp is cleared here so it does not stay set after the test.
        SetModelMessageBox(nullptr);
        g_bChinese = 0;
        g_bDataLocked = 0;
        g_bLockDlgFromView = 0;
    }
    static QString ButtonText(CDataLockDlg& dlg, int id) { return dlg.GetDlgItemAs<platform::Wnd>(id)->GetWindowText(); }
    static void Click(CDataLockDlg& dlg, int id)
    {
        QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(id), Qt::LeftButton);
    }
};

TEST_F(DataLockDialogTest, TextsFollowModeAndLanguage)
{
    struct Case {
        int chinese, mode;
        const char *caption, *ok, *second, *label;
    } cases[] = {
        {0, CDataLockDlg::kLock, "Prompted", "OK", "Cancel", "Enter password(6-digit):"},
        {0, CDataLockDlg::kUnlock, "Prompted", "Unlock", "reset", "Enter password(6-digit):"},
        {1, CDataLockDlg::kLock, "提示", "确定", "取消", "请输入6位数密码:"},
        {1, CDataLockDlg::kUnlock, "提示", "确定", "清除数据", "请输入6位数密码:"},
    };
    for (const Case& c : cases) {
        g_bChinese = c.chinese;
        testing_gui::ModalScript script;
        // Every language and mode case ends by returning IDCANCEL after checking that the edit
        // hides what is typed and takes at most 6 characters.
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CDataLockDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(ButtonText(dlg, IDOK), QString::fromUtf8(c.ok));
            EXPECT_EQ(ButtonText(dlg, IDC_DATA_LOCK_SECOND), QString::fromUtf8(c.second));
            EXPECT_EQ(dlg.Label()->GetWindowText(), QString::fromUtf8(c.label));
            EXPECT_EQ(dlg.Edit()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(dlg.Edit()->maxLength(), 6);
            return IDCANCEL;
        });
        CDataLockDlg dlg;
        dlg.m_nMode = c.mode;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(DataLockDialogTest, OnlySixCharactersEndTheDialog)
{
    testing_gui::MessageBoxAnswers boxes;
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CDataLockDlg&>(d);
        QTest::keyClicks(dlg.Edit(), "12345");
        // Five characters are refused: one box appears, the edit is emptied and the dialog stays
        // open.
        Click(dlg, IDOK);
        EXPECT_TRUE(dlg.Edit()->text().isEmpty()); // refused and emptied, still open
        QTest::keyClicks(dlg.Edit(), "a b!c?");   // any characters, spaces included
        // Six characters of any kind end the dialog with IDOK at this click, so the step's
        // IDCANCEL is never used.
        Click(dlg, IDOK);
        return IDCANCEL;
    });
    CDataLockDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPassword, "a b!c?");
    // Only the refusal raised a box; the accepted entry raised none.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "the password length is incorrect! Please enter a 6-digit password!");
    EXPECT_EQ(boxes.Last().caption, "Prompting");
}

TEST_F(DataLockDialogTest, EntryGbkCannotEncodeIsRefusedWhenLockingAndUnlocking)
{
    struct Case {
        int mode, chinese;
        const char* message;
    } cases[] = {
        {CDataLockDlg::kLock, 0, "the password length is incorrect! Please enter a 6-digit password!"},
        {CDataLockDlg::kUnlock, 1, "输入密码格式不正确!请输入6位数密码!"},
    };
    for (const Case& c : cases) {
        g_bChinese = c.chinese;
        testing_gui::MessageBoxAnswers boxes;
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            auto& dlg = static_cast<CDataLockDlg&>(d);
            // Both would go out as "??????"; an input method commits them whole.
            for (const char* entry : {"ŁŁŁŁŁŁ", "ØØØØØØ"}) {
                // insert commits all six characters at once, as an input method would, so the
                // maxLength of 6 does not cut them.
                dlg.Edit()->insert(QString::fromUtf8(entry));
                Click(dlg, IDOK);
                EXPECT_TRUE(dlg.Edit()->text().isEmpty()) << entry; // refused, still open
            }
            dlg.Edit()->insert(QString::fromUtf8("ü1234"));
            // "ü1234" is five characters yet is accepted, while "12345" was refused, because the
            // length rule counts the GBK bytes: ü takes two, making six.
            Click(dlg, IDOK);
            return IDCANCEL;
        });
        CDataLockDlg dlg;
        dlg.m_nMode = c.mode;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strPassword, QByteArray("\xa8\xb9" "1234")); // ü in GBK
        // One box per refused entry, two in all; the last one's text depends on mode and language,
        // English for locking and Chinese for unlocking.
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().text, QString::fromUtf8(c.message));
    }
}

TEST_F(DataLockDialogTest, SecondButtonRequestsResetOnlyForLockedDataFromTheView)
{
    struct Case {
        int locked, fromView, mode, expectReset;
    } cases[] = {
        {1, 1, CDataLockDlg::kUnlock, 1},
        {0, 1, CDataLockDlg::kLock, 0},
        {1, 0, CDataLockDlg::kUnlock, 0},
    };
    for (const Case& c : cases) {
        g_bDataLocked = c.locked;
        g_bLockDlgFromView = c.fromView;
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            // In all three rows the second button ends the dialog with IDCANCEL; only the row with
            // data locked, opened from the view and in unlock mode sets the reset request.
            Click(static_cast<CDataLockDlg&>(d), IDC_DATA_LOCK_SECOND);
            return IDOK; // not reached: the click ended the dialog
        });
        CDataLockDlg dlg;
        dlg.m_nMode = c.mode;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_bResetRequest, c.expectReset) << c.locked << c.fromView << c.mode;
    }
    // Escape never asks for a reset.
    g_bDataLocked = 1;
    g_bLockDlgFromView = 1;
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        // Escape in the edit ends the dialog with IDCANCEL and leaves the reset request at 0, even
        // with both flags set.
        QTest::keyClick(static_cast<CDataLockDlg&>(d).Edit(), Qt::Key_Escape);
        return IDOK;
    });
    CDataLockDlg dlg;
    dlg.m_nMode = CDataLockDlg::kUnlock;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_bResetRequest, 0);
}

TEST_F(DataLockDialogTest, CoverPageShowsThePictureOfTheLanguage)
{
    QWidget parent;
    CLockedPageDlg page;
    // The page is created once and g_bChinese changes between the grabs, so the picture is chosen
    // at paint time from the current language.
    ASSERT_TRUE(page.Create(&parent));
    page.resize(1088, 386);
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        const QImage shown = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage want = resources::BitmapArt(chinese ? CLockedPageDlg::kPictureCn : CLockedPageDlg::kPictureEn)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        // Both images are converted to RGB32 so that only the pixels are compared: the top-left
        // area the size of the picture must match it exactly.
        EXPECT_EQ(shown.copy(0, 0, want.width(), want.height()), want) << chinese;
    }
}

TEST_F(DataLockDialogTest, CoverPageDrawsItsPictureOnlyWhenPainted)
{
    // The cover is created hidden at start-up and may never be shown: it
    // holds no picture until it paints.
    resources::ClearArtCache();
    QWidget parent;
    CLockedPageDlg page;
    ASSERT_TRUE(page.Create(&parent));
    page.resize(1088, 386);
    // Create and resize draw nothing, so the cache stays empty until grab makes the page paint.
    EXPECT_EQ(resources::ArtCacheBytes(), 0);
    g_bChinese = 0;
    page.grab();
    EXPECT_GT(resources::ArtCacheBytes(), 0);
    // The cache this test filled is cleared again before the test ends.
    resources::ClearArtCache();
}

} // namespace
