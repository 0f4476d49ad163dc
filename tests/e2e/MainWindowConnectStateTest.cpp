// What the window shows around a connection, through the real window against
// the simulator: what only a live link shows goes when the link closes, the
// current output and the overlay toggles stay inside the device's output
// count, a linked output chosen on its strip is the group the next Link click
// joins, and a preset file's title is the setting's name on the screen and on
// the device.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "controls/SLamp.h"
#include "model/SpeakerRoles.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"

namespace {

class MainWindowConnectStateTest : public e2e::MainWindowFixture {
protected:
    void Click(QWidget& w)
    {
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        testing_gui::ProcessEvents();
    }
    void SingleClickLink(int output)
    {
        COutRoute_Dlg& strip = *view->Strip(output);
        QTest::mouseClick(&strip.m_btnLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        timers.Fire(strip.m_btnLink, CBitButton::IDT_CLICK_KIND);
        testing_gui::ProcessEvents();
    }
    // The device's current setting takes `name`.
    void PutDeviceName(const char* name)
    {
        std::vector<uint8_t> bytes(kImageNameSize, 0);
        for (size_t i = 0; name[i] && i + 1 < kImageNameSize; ++i)
            bytes[i] = uint8_t(name[i]);
        core.SetImageBytes(0, kImageNameOffset, bytes);
    }
    std::string DeviceName() const
    {
        const std::vector<uint8_t> bytes = core.ImageBytes(0, kImageNameOffset, kImageNameSize);
        return std::string(reinterpret_cast<const char*>(bytes.data()));
    }
    QString ShownName() const { return view->PresetNameButton()->GetWindowText(); }
    bool AnyLampLit() const
    {
        for (int o = 0; o < g_nOutChannels; ++o)
            for (int s = 0; s < 12; ++s)
                if (view->LevelPage()->Lamp(o).IsLit(s))
                    return true;
        return false;
    }
};

// However the link closes (the connect button, the module dropping the
// connection, the USB device unplugged), the level lamps go dark and the
// setting's name leaves the top row.
TEST_F(MainWindowConnectStateTest, ClosingTheLinkDarkensTheLampsAndClearsTheName)
{
    PutDeviceName("Stage");
    for (int o = 0; o < 8; ++o)
        core.SetLamp(o, 0x05);
    const struct {
        const char* name;
        bool usb;
        std::function<void()> close;
    } cases[] = {
        {"connect button", false, [&] { Click(*view->ConnectButton()); }},
        {"module drops every connection", false, [&] { core.AddFault({devsim::FailureMode::DropConnection, -1}); }},
        {"USB device unplugged", true, [&] { bus->Detach("fake-hid-1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.usb)
            ConnectUsb();
        else
            Connect();
        ASSERT_EQ(ShownName(), "Stage");
        Click(view->OutputPage()->m_btnLevelPage);
        ASSERT_TRUE(view->LevelPage()->isVisible());
        ASSERT_TRUE(PumpUntil([&] { return view->LevelPage()->Lamp(7).IsLit(4); }));

        c.close();
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        testing_gui::ProcessEvents();
        EXPECT_FALSE(AnyLampLit());
        EXPECT_EQ(ShownName(), "");
        EXPECT_FALSE(view->PresetNameButton()->GetCheck());
        // Back to the output page and a device that answers, for the next round.
        core.ClearFaults();
        view->ShowPage(1, true);
        bus->Detach("fake-hid-1");
        testing_gui::ProcessEvents();
    }
}

// Output 7 was current when a six-output device connects: output 1 becomes
// current, its strip is highlighted and a page edit reaches output 1.
TEST_F(MainWindowConnectStateTest, SixOutputDeviceMakesOutputOneCurrentWhenOutputSevenWas)
{
    Click(view->Strip(6)->m_btnSelect);
    ASSERT_EQ(g_nCurOutput, 6);
    core.SetOutputCount(6);
    Connect();
    ASSERT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(g_nCurOutput, 0);
    EXPECT_TRUE(view->Strip(0)->IsSelected());
    ASSERT_TRUE(OutputWritesSettled());

    ClearDeviceLog();
    const int polarity = app->Document()->m_data.GetOutData(0)->GetPolarity();
    Click(view->OutputPage()->m_btnPolarity);
    EXPECT_EQ(app->Document()->m_data.GetOutData(0)->GetPolarity(), polarity ? 0 : 1);
    EXPECT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, kBlockOut, 0, kOutRowBasic); }));
}

// The overlay toggles beside the output graph stand for the device's
// outputs: a six-output device hides those of outputs 7 and 8, and the next
// eight-output device shows them again.
TEST_F(MainWindowConnectStateTest, OverlayTogglesOfOutputsSevenAndEightFollowTheOutputCount)
{
    CChangnal_Line& toggles = view->OutputPage()->m_curveLine;
    for (int outputs : {6, 8, 6}) {
        SCOPED_TRACE(std::to_string(outputs) + " outputs");
        core.SetOutputCount(outputs);
        Connect();
        ASSERT_EQ(g_nOutChannels, outputs);
        ASSERT_TRUE(view->OutputPage()->isVisible());
        for (int i = 0; i < kMaxOutputs; ++i)
            EXPECT_EQ(toggles.ButtonOf(i).isVisible(), i < outputs) << "toggle of output " << i + 1;
        Click(*view->ConnectButton());
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
}

// The device holds outputs 2 and 5 linked. Choosing output 2 on its strip and
// then output 1, a single click on output 7's Link joins output 2's group.
TEST_F(MainWindowConnectStateTest, ChoosingALinkedOutputMakesItTheGroupTheNextLinkJoins)
{
    for (int o : {1, 4})
        core.SetImageBytes(0, kOutBlockOffset + kOutBlockSize * size_t(o) + kOutLinkGroupByte, {1});
    Connect();
    ASSERT_EQ(g_nLinkGroup[1], 1);
    ASSERT_EQ(g_nLinkGroup[4], 1);
    ASSERT_TRUE(view->Strip(1)->IsLinkChecked());

    Click(view->Strip(1)->m_btnSelect);
    Click(view->Strip(0)->m_btnSelect);
    ASSERT_EQ(g_nCurOutput, 0);
    SingleClickLink(6);
    EXPECT_EQ(g_nLinkGroup[6], 1);
    EXPECT_TRUE(view->Strip(6)->IsLinkChecked());
}

// A single-preset file loaded under another title than the name it holds:
// the name shown is the title and the device gets the same name, so both
// still agree after a reconnect. A title of 13 bytes or more is cut to the
// 12 the top row shows, on the device too.
TEST_F(MainWindowConnectStateTest, LoadedPresetFileTitleIsTheNameOnScreenAndOnTheDevice)
{
    PutDeviceName("Inner");
    Connect();
    const QString saved = dir.filePath("Inner.qzds");
    AnswerFileDialogs(saved);
    PresetMenu(ID_SAVE_PRESET_FILE);
    ASSERT_TRUE(QFileInfo::exists(saved));
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Stage", "Stage"},
        {"LivingRoomLeft", "LivingRoomLe"},
        {"Bar 2 upstairs", "Bar 2 upstai"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString loaded = dir.filePath(QString::fromLatin1(c.title) + ".qzds");
        ASSERT_TRUE(QFile::copy(saved, loaded));
        AnswerFileDialogs(loaded);
        PresetMenu(ID_LOAD_PRESET_FILE);
        ASSERT_TRUE(PumpUntilIdle());
        // The scheduler takes the name's flag under the model lock, and the
        // frame reaches the device after that: wait for the device's bytes.
        ASSERT_TRUE(PumpUntil([&] {
            if (DeviceName() != c.name)
                return false;
            std::lock_guard lock(g_csSend);
            return g_bSendName == 0;
        }));
        EXPECT_EQ(ShownName(), c.name);
        EXPECT_EQ(DeviceName(), c.name);

        Click(*view->ConnectButton());
        ASSERT_FALSE(view->IsConnected());
        Connect();
        EXPECT_EQ(DeviceName(), c.name);
        EXPECT_EQ(ShownName(), c.name);
    }
}

} // namespace
