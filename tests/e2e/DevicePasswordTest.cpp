// The device password end to end: the real password dialog, answered with
// keys and clicks offscreen, in front of the link session and the simulated
// processor. Login at connect, and the settings command's set, modify and
// delete, whose success shows only once the device has stored the password.
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "SessionFixture.h"
#include "controls/FontStatic.h"
#include "devsim/DeviceLayout.h"
#include "model/PresetImage.h"
#include "model/SendScheduler.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Button.h"
#include "presets/PWDlg.h"
#include "presets/PassWordEdit.h"
#include "presets/PasswordPrompt.h"
#include "support/GuiTestHooks.h"

namespace {

using platform::IDCANCEL;
using platform::IDOK;

const QString kSetOk = QStringLiteral("Set password successfully!");
const QString kNoLink = QStringLiteral("No connection can be opened");
const QString kLoginOk = QStringLiteral("Login success!");
const QString kRestoring = QStringLiteral("Restoring factory settings, please wait\u00B7\u00B7\u00B7");

// The device's password field as it would hold a password typed by the user.
std::array<uint8_t, 8> Field(const std::string& password)
{
    std::array<uint8_t, 8> f{};
    for (size_t i = 0; i < password.size() && i < f.size(); ++i)
        f[i] = uint8_t(password[i]);
    return f;
}

devsim::FrameFilter PasswordWrites()
{
    devsim::FrameFilter f;
    f.command = 0xA1;
    f.type = kBlockSystem;
    f.channel = SYS_ITEM_PASSWORD;
    return f;
}

class DevicePasswordTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        platform::SettingsStore::SetFileForTesting(
            QString::fromStdString(linktest::MakeTempDir() + "/settings.ini"));
        SessionFixture::SetUp();
        g_bSendPassword = 0;
        view = std::make_unique<QWidget>();
        CPasswordPrompt::Install(*session, view.get());
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        view.reset();
        g_bSendPassword = 0;
        platform::SettingsStore::SetFileForTesting({});
    }

    static platform::Button* ButtonOf(platform::Dialog& d, int id) { return d.GetDlgItemAs<platform::Button>(id); }
    static CPWDlg& Pw(platform::Dialog& d) { return static_cast<CPWDlg&>(d); }
    // Types into the password edit and presses Enter there.
    static void Enter(platform::Dialog& d, const char* text)
    {
        QTest::keyClicks(Pw(d).Edit(), text);
        QTest::keyClick(Pw(d).Edit(), Qt::Key_Return);
    }
    // A settings run that types a new password and presses OK (or Modify).
    static testing_gui::ModalScript::Step Types(const char* text, const char* okLabel)
    {
        return [text, okLabel](platform::Dialog& d) {
            EXPECT_EQ(d.windowTitle(), "Set Password");
            EXPECT_EQ(ButtonOf(d, IDOK)->GetWindowText(), okLabel);
            QTest::keyClicks(Pw(d).Edit(), text);
            QTest::mouseClick(ButtonOf(d, IDOK), Qt::LeftButton);
            return IDCANCEL; // not reached: OK ended the dialog
        };
    }
    static testing_gui::ModalScript::Step ClicksSecond(const char* label)
    {
        return [label](platform::Dialog& d) {
            EXPECT_EQ(ButtonOf(d, CPWDlg::IDC_DELETE)->GetWindowText(), label);
            QTest::mouseClick(ButtonOf(d, CPWDlg::IDC_DELETE), Qt::LeftButton);
            return IDOK; // not reached
        };
    }

    bool Shown(const QString& text) const
    {
        for (const QString& m : ui.Messages())
            if (m == text)
                return true;
        return false;
    }
    int ShownCount(const QString& text) const
    {
        int n = 0;
        for (const QString& m : ui.Messages())
            n += m == text;
        return n;
    }
    std::array<uint8_t, 8> DevicePassword() const { return core.Snapshot().m_password; }
    uint8_t DeviceSwitch() const { return core.Snapshot().m_sysLevel[devsim::kLevelPasswordSwitch]; }

    void ExpectNeverConfirmed(devsim::FailureMode mode, bool deviceKeepsIt);

    std::unique_ptr<QWidget> view; // the password dialog's owner
};

// ------------------------------------------------------------------ login

TEST_F(DevicePasswordTest, RightPasswordAtTheLoginDialogLogsIn)
{
    core.SetPassword("Ab12cd", true);
    testing_gui::ModalScript script;
    script.Then([this](platform::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Login");
        EXPECT_EQ(d.parentWidget(), view.get()); // over the view
        Enter(d, "ab12cd"); // letter case matters: refused, the dialog stays
        EXPECT_EQ(Pw(d).Label()->GetWindowText(), "Password error!");
        Enter(d, "Ab12cd");
        return IDCANCEL;
    });
    ConnectTcp();
    ASSERT_TRUE(PumpUntil([&] { return Shown(kLoginOk); }));
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(ui.Codes().back(), 2000);
    EXPECT_EQ(session->closeRequests, 0);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(core.CountFrames({0xA1, kBlockSystem, SYS_ITEM_FACTORY_RESET}), 0u);
}

TEST_F(DevicePasswordTest, MasterCodeAtTheLoginResetsTheDevice)
{
    platform::SettingsStore::SetString("Security", "MasterCode", "Qz4711");
    core.SetPassword("Ab12cd", true);
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        Enter(d, "qZ4711"); // any letter case of the configured code
        return IDCANCEL;
    });
    ConnectTcp();
    ASSERT_TRUE(PumpUntil([&] { return Shown(kRestoring); }));
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(g_bFactoryResetRequest, 0); // cleared once announced
    EXPECT_FALSE(Shown(kLoginOk));
    ASSERT_TRUE(core.WaitForFrames({0xA1, kBlockSystem, SYS_ITEM_FACTORY_RESET}, 1, testtime::Limit(3000)));
    // The device went back to its defaults: no password, no login asked.
    ASSERT_TRUE(PumpUntil([&] { return DeviceSwitch() == 0; }));
    EXPECT_EQ(DevicePassword(), Field("        "));
}

TEST_F(DevicePasswordTest, WithoutAConfiguredMasterCodeNoCodeResetsTheDevice)
{
    core.SetPassword("Ab12cd", true);
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        Enter(d, "Qz4711");
        EXPECT_EQ(Pw(d).Label()->GetWindowText(), "Password error!");
        QTest::mouseClick(ButtonOf(d, CPWDlg::IDC_DELETE), Qt::LeftButton); // "Quit"
        return IDOK;
    });
    session->NetSocket().SetReachable(1);
    ASSERT_TRUE(session->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return session->closeRequests == 1; }));
    EXPECT_EQ(g_bLoggedIn, 0);
    EXPECT_EQ(core.CountFrames({0xA1, kBlockSystem, SYS_ITEM_FACTORY_RESET}), 0u);
}

// --------------------------------------------------------------- settings

TEST_F(DevicePasswordTest, SetIsConfirmedOnlyAfterTheDeviceStoredThePassword)
{
    ConnectTcp();
    // The device takes its time over the password (within the link's limits):
    // the text must wait for it.
    core.AddFault({devsim::FailureMode::ReplyDelay, 1, PasswordWrites(), 30});
    testing_gui::ModalScript script;
    script.Then(Types("654321", "OK"));
    session->OnDevicePasswordSetting();
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_EQ(g_strDevicePassword, "654321");
    EXPECT_EQ(g_bLoggedIn, 0);
    EXPECT_EQ(g_byPasswordOn, 1);
    EXPECT_FALSE(Shown(kSetOk));

    ASSERT_TRUE(PumpUntil([&] { return Shown(kSetOk); }));
    EXPECT_EQ(rx.Count(WM_PASSWORD_STORED), 1);
    EXPECT_EQ(ui.Codes().back(), 2000);
    // Shown after the device acknowledged: it holds the password and the switch.
    EXPECT_EQ(DevicePassword(), Field("654321"));
    EXPECT_EQ(DeviceSwitch(), 1);
    EXPECT_TRUE(PumpUntilSent());
    EXPECT_EQ(ShownCount(kSetOk), 1);
}

TEST_F(DevicePasswordTest, ModifyThenDeleteReachTheDevice)
{
    core.SetPassword("123456", true);
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        Enter(d, "123456");
        return IDCANCEL;
    });
    ConnectTcp();
    ASSERT_TRUE(PumpUntil([&] { return Shown(kLoginOk); }));

    script.Then(Types("abc789", "Modify"));
    session->OnDevicePasswordSetting();
    ASSERT_TRUE(PumpUntil([&] { return Shown(kSetOk); }));
    EXPECT_EQ(DevicePassword(), Field("abc789"));
    EXPECT_EQ(DeviceSwitch(), 1);

    const size_t before = ui.Messages().size();
    script.Then(ClicksSecond("Delete"));
    session->OnDevicePasswordSetting();
    EXPECT_EQ(g_bLoggedIn, 0);
    EXPECT_EQ(g_byPasswordOn, 0);
    ASSERT_TRUE(PumpUntil([&] { return DeviceSwitch() == 0 && DevicePassword() == Field(" "); }));
    EXPECT_TRUE(PumpUntilSent());
    EXPECT_EQ(ui.Messages().size(), before); // a delete shows nothing

    // With the password gone the dialog offers a new one, not another delete.
    script.Then([](platform::Dialog& d) {
        EXPECT_EQ(ButtonOf(d, IDOK)->GetWindowText(), "OK");
        EXPECT_EQ(ButtonOf(d, CPWDlg::IDC_DELETE)->GetWindowText(), "Quit");
        return IDCANCEL;
    });
    session->OnDevicePasswordSetting();
    EXPECT_EQ(script.Shown(), 4);
    EXPECT_TRUE(PumpUntilSent());
    EXPECT_EQ(core.CountFrames(PasswordWrites()), 2u);
}

TEST_F(DevicePasswordTest, WithoutALinkNothingIsSetOrDeleted)
{
    testing_gui::ModalScript script;
    script.Then(Types("654321", "OK"));
    session->OnDevicePasswordSetting();
    EXPECT_EQ(ui.Messages().back(), kNoLink);
    EXPECT_EQ(ui.Codes().back(), 2000);
    EXPECT_TRUE(g_strDevicePassword.isEmpty());
    EXPECT_EQ(g_bSendPassword, 0);
    EXPECT_EQ(g_byPasswordOn, 0);

    g_strDevicePassword = "123456";
    g_byPasswordOn = 1;
    script.Then(ClicksSecond("Delete"));
    session->OnDevicePasswordSetting();
    EXPECT_EQ(g_strDevicePassword, "123456");
    EXPECT_EQ(g_byPasswordOn, 1);
    EXPECT_EQ(g_bSendPassword, 0);
    EXPECT_EQ(g_bLoggedIn, 0); // offline nothing is logged in: the next unit asks for its own password
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(DevicePasswordTest, RetriedPasswordIsConfirmedOnceWhenFinallyStored)
{
    ConnectTcp();
    core.AddFault({devsim::FailureMode::RetryOnce, 1, PasswordWrites()});
    testing_gui::ModalScript script;
    script.Then(Types("654321", "OK"));
    session->OnDevicePasswordSetting();
    ASSERT_TRUE(PumpUntil([&] { return Shown(kSetOk); }));
    EXPECT_EQ(DevicePassword(), Field("654321"));
    EXPECT_TRUE(PumpUntilSent());
    EXPECT_EQ(ShownCount(kSetOk), 1);
}

// The device refuses the password frame for good, or never answers it: the
// link gives up and closes, and the success text never shows.
void DevicePasswordTest::ExpectNeverConfirmed(devsim::FailureMode mode, bool deviceKeepsIt)
{
    ConnectTcp();
    core.AddFault({mode, -1, PasswordWrites()});
    testing_gui::ModalScript script;
    script.Then(Types("654321", "OK"));
    session->OnDevicePasswordSetting();
    ASSERT_TRUE(PumpUntil([&] { return !session->IsConnected(); }, 15000));
    EXPECT_TRUE(PumpUntilHandled());
    EXPECT_FALSE(Shown(kSetOk));
    EXPECT_EQ(DeviceSwitch(), 1); // the level frame went out first
    EXPECT_EQ(DevicePassword() == Field("654321"), deviceKeepsIt);
}

TEST_F(DevicePasswordTest, PasswordRefusedByTheDeviceIsNeverConfirmed)
{
    ExpectNeverConfirmed(devsim::FailureMode::RetryAlways, false);
}

TEST_F(DevicePasswordTest, PasswordLostWithTheLinkIsNeverConfirmed)
{
    // A silent device may have stored it: without its answer nothing is claimed.
    ExpectNeverConfirmed(devsim::FailureMode::Silence, true);
}

} // namespace
