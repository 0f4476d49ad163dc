/*
 * Drives the password dialog through scripted modal runs in its two modes: login, checked against
 * g_strDevicePassword or a MasterCode read from settings, and set, which collects a new password
 * or a delete request. Each test queues a step on a testing_gui::ModalScript and then calls
 * DoModal. The step runs while the dialog is shown, types or clicks like a user, and its return
 * value closes the dialog only if the dialog's own buttons or keys have not already closed it.
 * SetUp gives every test its own settings file and known globals, and MakeLogin switches a dialog
 * to login mode with its device commands recorded in m_sent.
 */
#include "presets/PWDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/FontStatic.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Button.h"
#include "presets/PassWordEdit.h"
#include "support/GuiTestHooks.h"

using platform::IDCANCEL;
using platform::IDOK;
using platform::SettingsStore;

namespace {

class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        ASSERT_TRUE(m_dir.isValid());
        // Each test writes to its own settings.ini inside m_dir, so a MasterCode stored by one
        // test cannot reach another. The assertion above stops the test before a path inside an
        // invalid directory is used.
        SettingsStore::SetFileForTesting(m_dir.filePath("settings.ini"));
        g_bChinese = 0;
        g_bLoggedIn = 0;
        g_bFactoryResetRequest = 0;
        // A mixed-case six-character password. Against it, "Ab12cD" fails on letter case alone and
        // "Ab12c" fails on length before any comparison.
        g_strDevicePassword = "Ab12cd";
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the store's test file is reset while
        // m_dir still exists.
        SettingsStore::SetFileForTesting({});
        g_strDevicePassword.clear();
    }

    // A login dialog that records what it asks the device to do.
    void MakeLogin(CPWDlg& dlg)
    {
        // Login mode. The tests that skip MakeLogin get set mode, which checks nothing against the
        // device password.
        dlg.m_bLogin = 1;
        // Keeps every (item, value) the dialog sends. A plain login sends nothing, and only the
        // master code sends one factory-reset pair.
        dlg.m_sendCommand = [this](int item, int value) { m_sent.emplace_back(item, value); };
    }
    // keyClicks sends real key events, so the edit's own character filter and length limit apply.
    // With enter false the text stays in the edit for a later Click on OK.
    static void Type(CPWDlg& dlg, const char* text, bool enter = true)
    {
        QTest::keyClicks(dlg.Edit(), text);
        if (enter)
            QTest::keyClick(dlg.Edit(), Qt::Key_Return);
    }
    static platform::Button* ButtonOf(CPWDlg& dlg, int id) { return dlg.GetDlgItemAs<platform::Button>(id); }
    // A real mouse click, so the button's handler runs just as it does for a user.
    static void Click(CPWDlg& dlg, int id) { QTest::mouseClick(ButtonOf(dlg, id), Qt::LeftButton); }

    QTemporaryDir m_dir;
    // Google Test builds a new fixture for each test, so this starts empty every time. The loop in
    // the master-code test still clears it between iterations.
    std::vector<std::pair<int, int>> m_sent;
};

TEST_F(PasswordDialogTest, LoginWithTheDevicePasswordLogsIn)
{
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Login");
        EXPECT_EQ(dlg.Label()->GetWindowText(), "Please enter your password");
        EXPECT_EQ(ButtonOf(dlg, IDOK)->GetWindowText(), "Login");
        EXPECT_EQ(ButtonOf(dlg, CPWDlg::IDC_DELETE)->GetWindowText(), "Quit");
        // The entry must be masked in login mode.
        EXPECT_EQ(dlg.Edit()->echoMode(), QLineEdit::Password);
        Type(dlg, "Ab12cd");
        return IDCANCEL; // not reached: Enter ended the dialog
    });
    CPWDlg dlg;
    MakeLogin(dlg);
    // Enter on the right password closes the dialog with IDOK, sets g_bLoggedIn and requests no
    // factory reset.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(g_bFactoryResetRequest, 0);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(PasswordDialogTest, WrongPasswordOrLengthKeepsTheDialogOpenWithARedMessage)
{
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"Ab12cD", "Password error!"}, // letter case matters
        {"123456", "Password error!"},
        {"Ab12c", "Please enter 6-digit password!"},
        {"", "Please enter 6-digit password!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CPWDlg&>(d);
            // Enter runs the check. A wrong six-character entry gives "Password error!", while a
            // shorter or empty one gives the length message without any comparison.
            Type(dlg, c.typed);
            EXPECT_EQ(dlg.Label()->GetWindowText(), c.message);
            EXPECT_EQ(dlg.Label()->GetTextColor(), CPWDlg::kErrorColor);
            // A refused entry is cleared, so the next attempt starts from an empty edit.
            EXPECT_TRUE(dlg.Edit()->text().isEmpty());
            EXPECT_EQ(g_bLoggedIn, 0);
            // Every OK tests the entry afresh: the right password still passes.
            Type(dlg, "Ab12cd", false);
            Click(dlg, IDOK);
            return IDCANCEL;
        });
        CPWDlg dlg;
        MakeLogin(dlg);
        // IDOK shows that the earlier refusal left the dialog usable and the right password still
        // logs in.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(g_bLoggedIn, 1);
        g_bLoggedIn = 0;
    }
}

TEST_F(PasswordDialogTest, QuitOrEscapeEndsTheLoginWithoutLoggingIn)
{
    // Escape and the Quit button must behave the same, even with the correct password already
    // typed.
    for (const bool escape : {false, true}) {
        testing_gui::ModalScript script;
        script.Then([escape](platform::Dialog& d) {
            auto& dlg = static_cast<CPWDlg&>(d);
            Type(dlg, "Ab12cd", false);
            if (escape)
                QTest::keyClick(dlg.Edit(), Qt::Key_Escape);
            else
                Click(dlg, CPWDlg::IDC_DELETE);
            return IDOK; // not reached
        });
        CPWDlg dlg;
        MakeLogin(dlg);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << escape;
        EXPECT_EQ(g_bLoggedIn, 0);
        // In login mode the IDC_DELETE button reads "Quit" and never sets a delete request.
        EXPECT_EQ(dlg.m_bDeleteRequest, 0);
    }
}

// No MasterCode is stored here, so "xy1234" is simply a wrong password. The dialog stays open and
// only the script's IDCANCEL closes it.
TEST_F(PasswordDialogTest, MasterCodeIsRefusedWhileTheSettingIsEmpty)
{
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        Type(dlg, "xy1234");
        EXPECT_EQ(dlg.Label()->GetWindowText(), "Password error!");
        return IDCANCEL;
    });
    CPWDlg dlg;
    MakeLogin(dlg);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_bFactoryResetRequest, 0);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(PasswordDialogTest, ConfiguredMasterCodeInAnyLetterCaseAsksForAFactoryReset)
{
    // Stored as "Xy1234", and the loop types it in four letter-case variants, all of which must
    // match.
    SettingsStore::SetString("Security", "MasterCode", "Xy1234");
    for (const char* typed : {"xy1234", "Xy1234", "xY1234", "XY1234"}) {
        SCOPED_TRACE(typed);
        m_sent.clear();
        // Per-iteration reset, because SetUp runs only once for the loop.
        g_bLoggedIn = g_bFactoryResetRequest = 0;
        testing_gui::ModalScript script;
        script.Then([typed](platform::Dialog& d) {
            Type(static_cast<CPWDlg&>(d), typed);
            return IDCANCEL;
        });
        CPWDlg dlg;
        MakeLogin(dlg);
        // The master code counts as a login and also sets g_bFactoryResetRequest.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(g_bLoggedIn, 1);
        EXPECT_EQ(g_bFactoryResetRequest, 1);
        // Exactly one command, SYS_ITEM_FACTORY_RESET with value 0, is sent per accepted master
        // code.
        ASSERT_EQ(m_sent.size(), 1u);
        EXPECT_EQ(m_sent[0], std::make_pair(SYS_ITEM_FACTORY_RESET, 0));
    }
}

TEST_F(PasswordDialogTest, EditTakesOnlyLettersAndDigitsUpToSix)
{
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        // Only letters and digits get through. From "a-b c!1_" the characters '-', ' ', '!' and
        // '_' are dropped, which leaves "abc1".
        Type(dlg, "a-b c!1_", false);
        EXPECT_EQ(dlg.Edit()->text(), "abc1");
        // Backspace is not filtered, so editing keys still work.
        QTest::keyClick(dlg.Edit(), Qt::Key_Backspace);
        EXPECT_EQ(dlg.Edit()->text(), "abc");
        // With "abc" already present only three more fit, so "Z9xyz" adds "Z9x" and stops at six
        // characters.
        Type(dlg, "Z9xyz", false);
        EXPECT_EQ(dlg.Edit()->text(), "abcZ9x"); // limited to six characters
        return IDCANCEL;
    });
    CPWDlg dlg;
    MakeLogin(dlg);
    dlg.DoModal();
    // The static check the edit uses. It accepts an ASCII letter and rejects a CJK character and a
    // carriage return.
    EXPECT_TRUE(CPassWordEdit::IsAcceptedChar('q'));
    EXPECT_FALSE(CPassWordEdit::IsAcceptedChar(QChar(0x4E2D)));
    EXPECT_FALSE(CPassWordEdit::IsAcceptedChar('\r'));
}

// Ctrl+V types a control character, which the edit drops; the context
// menu's paste is not filtered, and OK then checks what arrived.
TEST_F(PasswordDialogTest, KeyboardPasteIsDroppedButMenuPasteReachesTheCheck)
{
    // Puts the correct password on the clipboard, so a keyboard paste that got through would log
    // in.
    QApplication::clipboard()->setText("Ab12cd");
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        // Ctrl+V arrives as a control character that the filter drops, so nothing is pasted.
        QTest::keyClick(dlg.Edit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(dlg.Edit()->text().isEmpty());
        QApplication::clipboard()->setText("Ab12cdEF"); // longer than the edit takes
        // paste() bypasses the key filter, but the eight-character clipboard text is still cut to
        // six characters.
        dlg.Edit()->paste(); // what the context menu's Paste runs
        EXPECT_EQ(dlg.Edit()->text(), "Ab12cd");
        QTest::keyClick(dlg.Edit(), Qt::Key_Return);
        return IDCANCEL; // not reached: the pasted password logs in
    });
    CPWDlg dlg;
    MakeLogin(dlg);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_bLoggedIn, 1);
}

// A new password goes to the device as single bytes and comes back with the
// blanks at its ends trimmed: a pasted one that would not survive that trip
// is refused like a wrong length, instead of locking the user out.
TEST_F(PasswordDialogTest, SetModeRefusesPastedPasswordsTheDeviceCannotGiveBack)
{
    // In set mode a paste may bring punctuation, blanks or non-ASCII characters. Only values the
    // device returns unchanged are accepted.
    struct Case {
        QString pasted;
        bool accepted;
    } cases[] = {
        {"ab!@12", true},  // punctuation survives
        {"ab 123", true},  // so does an inner blank
        {" ab123", false}, // read back as "ab123"
        {"ab123 ", false},
        {QString::fromUtf8("ab中123"), false}, // two bytes in the device's field
        {QString::fromUtf8("abcdé1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        // Each case pastes its own clipboard text into a fresh dialog.
        QApplication::clipboard()->setText(c.pasted);
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CPWDlg&>(d);
            dlg.Edit()->paste();
            // The paste itself keeps every character, so refusal happens only on OK.
            EXPECT_EQ(dlg.Edit()->text(), c.pasted);
            Click(dlg, IDOK);
            if (!c.accepted) {
                EXPECT_EQ(dlg.Label()->GetWindowText(), "Please enter 6-digit password!");
                EXPECT_TRUE(dlg.Edit()->text().isEmpty());
            }
            return IDCANCEL; // reached only when refused
        });
        CPWDlg dlg;
        // Without MakeLogin this is set mode. An accepted password closes the dialog with IDOK,
        // and a refused one leaves it open until the script's IDCANCEL.
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            // An accepted password is stored as pasted, with no trimming.
            EXPECT_EQ(dlg.m_strPassword, c.pasted);
        }
    }
}

TEST_F(PasswordDialogTest, SetModeWithoutAPasswordOffersOkAndQuit)
{
    // No password, or the single blank a delete leaves until the device reports again.
    for (const QString& none : {QString(), QStringLiteral(" ")}) {
        SCOPED_TRACE(none.toStdString());
        // Both forms count as having no password, so the buttons read "OK" and "Quit" instead of
        // "Modify" and "Delete".
        g_strDevicePassword = none;
        g_bLoggedIn = 0;
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            auto& dlg = static_cast<CPWDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), "Set Password");
            EXPECT_EQ(dlg.Label()->GetWindowText(), "Enter password(6-digit)");
            EXPECT_EQ(ButtonOf(dlg, IDOK)->GetWindowText(), "OK");
            EXPECT_EQ(ButtonOf(dlg, CPWDlg::IDC_DELETE)->GetWindowText(), "Quit");
            Type(dlg, "new123", false);
            Click(dlg, IDOK);
            return IDCANCEL;
        });
        CPWDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strPassword, "new123");
        EXPECT_EQ(g_bLoggedIn, 0); // set mode checks nothing against the device

        // A second dialog checks that Quit, when there is nothing to delete, cancels without
        // requesting a delete.
        testing_gui::ModalScript quit;
        quit.Then([](platform::Dialog& d) {
            Click(static_cast<CPWDlg&>(d), CPWDlg::IDC_DELETE);
            return IDOK;
        });
        CPWDlg second;
        EXPECT_EQ(second.DoModal(), IDCANCEL);
        EXPECT_EQ(second.m_bDeleteRequest, 0);
        EXPECT_EQ(g_bLoggedIn, 0);
    }
}

TEST_F(PasswordDialogTest, SetModeWithAPasswordOffersModifyAndDelete)
{
    // Uses SetUp's device password, so the buttons offer "Modify" and "Delete".
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        EXPECT_EQ(ButtonOf(dlg, IDOK)->GetWindowText(), "Modify");
        EXPECT_EQ(ButtonOf(dlg, CPWDlg::IDC_DELETE)->GetWindowText(), "Delete");
        Click(dlg, CPWDlg::IDC_DELETE);
        return IDOK;
    });
    CPWDlg dlg;
    // Delete closes the dialog with IDCANCEL but sets m_bDeleteRequest, and the test expects
    // g_bLoggedIn to be 1 afterwards.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_bDeleteRequest, 1);
    EXPECT_EQ(g_bLoggedIn, 1);
}

TEST_F(PasswordDialogTest, TextsFollowTheLanguage)
{
    // Every caption, label and message must switch to the Chinese texts.
    g_bChinese = 1;
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CPWDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("登陆"));
        EXPECT_EQ(ButtonOf(dlg, CPWDlg::IDC_DELETE)->GetWindowText(), QString::fromUtf8("退出"));
        // "bad" is three characters, so the length message appears. "bad123" then gets past the
        // length check and fails the comparison.
        Type(dlg, "bad");
        EXPECT_EQ(dlg.Label()->GetWindowText(), QString::fromUtf8("请输入6位数密码!"));
        Type(dlg, "bad123");
        EXPECT_EQ(dlg.Label()->GetWindowText(), QString::fromUtf8("密码错误！"));
        return IDCANCEL;
    });
    CPWDlg dlg;
    MakeLogin(dlg);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // SetUp resets this anyway. Resetting it here keeps the global clean even for code that runs
    // before the next SetUp.
    g_bChinese = 0;
}

} // namespace
