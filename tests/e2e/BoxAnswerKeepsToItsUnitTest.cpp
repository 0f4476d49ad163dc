// A box's answer acts only on the unit it was asked about. A box runs a
// nested event loop, so a USB cable can be pulled and a unit plugged in, the
// start-up connect can fire, and the WiFi link can drop and find a unit
// again (the same or another at the module's address) while it shows. Each box whose answer resets or clears data is
// answered after one of those: the disconnect notice (whose answer resets the
// outputs), "File Data Error!" at a connect and after a refused recall (Yes
// clears), and the data-lock dialog's reset. Afterwards the test checks which
// unit is open, both units' bytes, the HID path and its lock, what the window
// shows, and that the open unit's own removal is still taken as its own.
// Cables are pulled with the removal reported first: on a real bus a read
// can fail first, and the pull is then a failed link, whose box keeps the
// path for a reopen and resets nothing.
#include "TwoUnitsFixture.h"

#include "app/MessageBox.h"
#include "presets/PWDlg.h"

namespace e2e {
namespace {

constexpr int kResetGain = 600;

enum class Box { DisconnectNotice, FileDataErrorAtConnect, FileDataErrorAfterRecall, LockDialogReset };
enum class During {
    Nothing,
    CablePulled,
    SameUnitBack,
    OtherUnit,
    StartUpConnect, // unit A's cable pulled, B found by the start-up connect
    // The WiFi module is lost while the box shows and the box is answered
    // before the program notices (the module went silent), in the link's
    // pause before it connects again, or after it has reached the unit that
    // answers now: unit A itself or unit B at the module's address.
    WifiLostSameUnit,
    WifiLostOtherUnit,
    WifiPauseSameUnit,
    WifiPauseOtherUnit,
    WifiBackSameUnit,
    WifiBackOtherUnit,
};
enum class Unit { None, A, B };

struct Case {
    Box box;
    During during;
};

const char* Name(Box b)
{
    switch (b) {
    case Box::DisconnectNotice: return "DisconnectNotice";
    case Box::FileDataErrorAtConnect: return "FileDataErrorAtConnect";
    case Box::FileDataErrorAfterRecall: return "FileDataErrorAfterRecall";
    case Box::LockDialogReset: return "LockDialogReset";
    }
    return "";
}

const char* Name(During d)
{
    switch (d) {
    case During::Nothing: return "Nothing";
    case During::CablePulled: return "CablePulled";
    case During::SameUnitBack: return "SameUnitBack";
    case During::OtherUnit: return "OtherUnit";
    case During::StartUpConnect: return "StartUpConnect";
    case During::WifiLostSameUnit: return "WifiLostSameUnit";
    case During::WifiLostOtherUnit: return "WifiLostOtherUnit";
    case During::WifiPauseSameUnit: return "WifiPauseSameUnit";
    case During::WifiPauseOtherUnit: return "WifiPauseOtherUnit";
    case During::WifiBackSameUnit: return "WifiBackSameUnit";
    case During::WifiBackOtherUnit: return "WifiBackOtherUnit";
    }
    return "";
}

bool OverWifi(During d) { return d >= During::WifiLostSameUnit; }
bool OtherUnitOverWifi(During d)
{
    return d == During::WifiLostOtherUnit || d == During::WifiPauseOtherUnit || d == During::WifiBackOtherUnit;
}

void PrintTo(const Case& c, std::ostream* os) { *os << Name(c.box) << "While" << Name(c.during); }

bool IsFileDataError(const MessageBoxLook& look) { return look.text.startsWith("File Data Error!"); }
bool IsNotice(const MessageBoxLook& look) { return look.text == "Connection failure!"; }

class BoxAnswerKeepsToItsUnitTest : public TwoUnitsFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        if (GetParam().during == During::WifiPauseSameUnit || GetParam().during == During::WifiPauseOtherUnit) {
            // A reconnect pause long enough to answer the box in, set while
            // no thread of the program reads the timing.
            devlink::LinkTiming t = devlink::Timing();
            t.reconnectSleepMs = uint32_t(testtime::Limit(1500));
            devlink::SetTiming(t);
        }
        TwoUnitsFixture::SetUp();
        SetMessageBoxAnswerSource([this](const MessageBoxLook& look) { return Answer(look); });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerSource({});
        TwoUnitsFixture::TearDown();
    }

    // Every box is answered as the user of this test would: Yes to "File
    // Data Error!", OK to a notice. The box under test first lets the case's
    // event happen while it shows.
    int Answer(const MessageBoxLook& look)
    {
        shown.push_back(look);
        const bool underTest = GetParam().box == Box::DisconnectNotice ? IsNotice(look) : IsFileDataError(look);
        if (underTest && m_armed) {
            m_armed = false;
            Happen();
        }
        return IsFileDataError(look) ? platform::IDYES : look.autoCloseAnswer;
    }
    // What happens while the box under test shows.
    void Happen()
    {
        switch (GetParam().during) {
        case During::Nothing: return;
        case During::CablePulled: Pull(); return;
        case During::SameUnitBack:
            Pull();
            PlugIn(core);
            return;
        case During::OtherUnit:
            Pull();
            PlugIn(other);
            return;
        case During::StartUpConnect:
            Pull();
            PlugInUnseen(other);
            m_plugged = true;
            FireStartUpConnect();
            EXPECT_FALSE(view->IsConnected()) << "the start-up connect ran while the box showed";
            return;
        case During::WifiLostSameUnit:
        case During::WifiLostOtherUnit: LoseWifi(OtherUnitOverWifi(GetParam().during) ? &other : nullptr); return;
        case During::WifiPauseSameUnit:
        case During::WifiPauseOtherUnit:
            DropWifiUntilPause(OtherUnitOverWifi(GetParam().during) ? &other : nullptr);
            return;
        case During::WifiBackSameUnit:
            DropWifi();
            atPull = aAtDrop;
            return;
        case During::WifiBackOtherUnit:
            DropWifi(&other);
            atPull = aAtDrop;
            return;
        }
    }
    bool OverWifi() const { return e2e::OverWifi(GetParam().during); }
    // Unit A's module goes silent; the program finds out only when its
    // exchange runs out of time, after the box has been answered. B, when
    // given, answers at the module's address from then on.
    void LoseWifi(devsim::DeviceCore* unit)
    {
        if (unit)
            AnswerInsteadOfA(*unit);
        // Unit A itself answers again after one frame it leaves unanswered.
        core.AddFault({devsim::FailureMode::Silence, unit ? -1 : 1});
    }
    // Unit A's module drops the link; the box is answered while the link
    // pauses before it connects again (the pause is lengthened in SetUp).
    void DropWifiUntilPause(devsim::DeviceCore* unit)
    {
        if (unit)
            AnswerInsteadOfA(*unit);
        server.DropClient();
        EXPECT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); })) << "the link did not pause";
    }
    void Pull()
    {
        if (!m_plugged)
            return; // the disconnect notice: the cable is out already
        // What the unit holds once it is out: the link may write to it until then.
        bus->DetachReportedFirst(kPath);
        atPull = core.Snapshot();
        m_plugged = false;
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); })) << "the pulled cable closed the link";
    }
    // The unit connects once the box is answered.
    void PlugIn(devsim::DeviceCore& unit)
    {
        bus->Attach(unit, kPath);
        m_plugged = true;
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected while the box showed";
    }

    void PlugInA()
    {
        if (OverWifi()) {
            ConnectAOverWifi();
            return;
        }
        bus->Attach(core, kPath);
        m_plugged = true;
        ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    }
    bool SettledOnline() { return PumpUntil([&] { return g_bOnline == 1; }) && PumpUntilIdle(); }

    // --- the boxes
    void RaiseDisconnectNotice()
    {
        PlugInA();
        ASSERT_TRUE(SettledOnline());
        m_armed = true;
        bus->DetachReportedFirst(kPath);
        atPull = core.Snapshot();
        m_plugged = false;
        ASSERT_TRUE(PumpUntil([&] { return Count(IsNotice) >= 1 && !m_armed; }));
    }
    void RaiseFileDataErrorAtConnect()
    {
        // A link group outside the table in output 4 of the current setting.
        core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
        m_armed = true;
        PlugInA();
        ASSERT_TRUE(PumpUntil([&] { return Count(IsFileDataError) >= 1 && !m_armed; }));
    }
    void RaiseFileDataErrorAfterRecall()
    {
        PlugInA();
        ASSERT_TRUE(SettledOnline());
        // Stored preset 4 was never stored on this unit: its blocks are zero.
        core.SetImageBytes(4, kMusicBlockOffset, std::vector<uint8_t>(OutAt(kMaxOutputs) - kMusicBlockOffset, 0));
        m_armed = true;
        RecallDevicePreset(4, [&] { return Count(IsFileDataError) >= 1 && !m_armed && g_bBusy == 0; });
    }
    void RaiseLockDialogReset()
    {
        // The setting was locked; a program that does not know the password
        // connects and chooses the lock dialog's reset.
        PlugInA();
        ASSERT_TRUE(SettledOnline());
        ToggleDataLock("123456");
        StartProgram();
        if (OverWifi()) {
            ConnectAOverWifi();
        } else {
            view->NetSocket().SetTarget("127.0.0.1", 1);
            ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
        }
        ASSERT_TRUE(SettledOnline());
        ASSERT_EQ(g_bDataLocked, 1);
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            Happen();
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_DATA_LOCK_SECOND), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: the click ended the dialog
        });
        view->OnDataLockButton();
        ASSERT_EQ(script.Shown(), 1);
    }

    // --- what the test expects
    Unit OpenAfter() const
    {
        switch (GetParam().during) {
        case During::Nothing: return GetParam().box == Box::DisconnectNotice ? Unit::None : Unit::A;
        case During::CablePulled: return Unit::None;
        case During::SameUnitBack:
        case During::WifiLostSameUnit:
        case During::WifiPauseSameUnit:
        case During::WifiBackSameUnit: return Unit::A;
        case During::OtherUnit:
        case During::StartUpConnect:
        case During::WifiLostOtherUnit:
        case During::WifiPauseOtherUnit:
        case During::WifiBackOtherUnit: return Unit::B;
        }
        return Unit::None;
    }
    bool FileDataErrorBox() const
    {
        return GetParam().box == Box::FileDataErrorAtConnect || GetParam().box == Box::FileDataErrorAfterRecall;
    }
    int Count(bool (*kind)(const MessageBoxLook&)) const
    {
        return int(std::count_if(shown.begin(), shown.end(), kind));
    }
    std::string Texts() const
    {
        std::string texts;
        for (const auto& box : shown)
            texts += " \"" + box.text.toStdString() + "\"";
        return texts;
    }
    static void ExpectReset(const devsim::DeviceState& now, const std::string& who)
    {
        for (int o = 0; o < now.m_outputs; ++o)
            EXPECT_EQ(DeviceGain(now, o), kResetGain) << who << ": output " << o + 1 << " was not reset";
    }

    std::vector<MessageBoxLook> shown;
    devsim::DeviceState atPull;
    // Unit A once its last connection had ended.
    devsim::DeviceState m_aGone;

private:
    bool m_armed = false;
    bool m_plugged = false;
};

TEST_P(BoxAnswerKeepsToItsUnitTest, TheAnswerReachesOnlyTheUnitItWasAskedAbout)
{
    const devsim::DeviceState otherBefore = other.Snapshot();
    switch (GetParam().box) {
    case Box::DisconnectNotice: RaiseDisconnectNotice(); break;
    case Box::FileDataErrorAtConnect: RaiseFileDataErrorAtConnect(); break;
    case Box::FileDataErrorAfterRecall: RaiseFileDataErrorAfterRecall(); break;
    case Box::LockDialogReset: RaiseLockDialogReset(); break;
    }
    if (HasFatalFailure())
        return;
    const Unit open = OpenAfter();
    devsim::DeviceCore* unit = open == Unit::A ? &core : open == Unit::B ? &other : nullptr;
    // The boxes: one "File Data Error!" for the unit it was about, and one
    // more for the same unit plugged back, whose data the program judges
    // anew once it has connected. The WiFi link that finds the same unit
    // again goes on as it was: nothing is read again.
    const bool replugged = GetParam().during == During::SameUnitBack;
    const int fileErrors = FileDataErrorBox() ? (replugged ? 2 : 1) : 0;
    if (unit)
        ASSERT_TRUE(PumpUntil([&] {
            return view->IsConnected() && g_bOnline == 1 && g_bBusy == 0 && view->Command().GetQueueCount() == 0
                && Count(IsFileDataError) >= fileErrors;
        })) << Texts();
    else
        // With no unit open, wait until the removal has let the path go.
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && g_bBusy == 0 && devlink::HidPath().isEmpty(); }));
    if (OtherUnitOverWifi(GetParam().during)) {
        EXPECT_EQ(server.ConnectionsEnded(), server.Connections()) << "unit A still served";
        m_aGone = core.Snapshot();
    }
    if (unit) {
        // Whatever the answer sent has reached the unit.
        for (int round = 0; round < 2; ++round) {
            testing_gui::ProcessEvents();
            const linktest::PollMark mark(*unit);
            ASSERT_TRUE(PumpUntil([&] { return mark.Passed(); }));
        }
    }

    EXPECT_EQ(Count(IsFileDataError), fileErrors) << Texts();

    // Which unit is open, its HID path and its lock.
    const bool usbOpen = unit && !OverWifi();
    EXPECT_EQ(view->IsConnected(), unit != nullptr);
    EXPECT_EQ(g_nConnectType, unit ? (usbOpen ? 1 : 2) : 0);
    EXPECT_EQ(devlink::HidPath().toStdString(), usbOpen ? kPath : std::string());
    EXPECT_EQ(view->IsDevicePathFree(QString::fromStdString(kPath)), !usbOpen) << "the lock of the open unit's path";

    // Each unit's bytes.
    const devsim::DeviceState a = core.Snapshot();
    switch (GetParam().during) {
    case During::Nothing:
    case During::WifiLostSameUnit:
    case During::WifiPauseSameUnit:
    case During::WifiBackSameUnit:
        // The answer reached the unit it was about, the same unit found
        // again over WiFi included (the notice's reset is the program's
        // own: that unit is gone).
        if (GetParam().box == Box::DisconnectNotice)
            ExpectKept(a, atPull, "unit A");
        else
            ExpectReset(a, "unit A");
        break;
    case During::CablePulled: ExpectKept(a, atPull, "unit A, unplugged"); break;
    case During::SameUnitBack:
        // Plugged back, the unit is a new link: a reset asked about the old
        // one does not reach it; its data is read again, corrupt data is
        // asked about again, and that box's Yes clears it.
        if (FileDataErrorBox())
            ExpectReset(a, "unit A, plugged back");
        else
            ExpectKept(a, atPull, "unit A, plugged back");
        break;
    case During::OtherUnit:
    case During::StartUpConnect:
    case During::WifiBackOtherUnit: ExpectKept(a, atPull, "unit A, no longer answering"); break;
    case During::WifiLostOtherUnit:
    case During::WifiPauseOtherUnit:
        // What reached A before its module went is A's; nothing more did.
        ExpectKept(a, m_aGone, "unit A, no longer answering");
        break;
    }
    ExpectKept(other.Snapshot(), otherBefore, "unit B");

    // The window shows the open unit's data; with none, the outputs' reset.
    if (unit) {
        ExpectWindowShows(*unit);
    } else {
        for (int o = 0; o < g_nOutChannels; ++o)
            EXPECT_EQ(view->Strip(o)->LevelPos(), kResetGain) << "strip " << o + 1;
    }

    // The open unit's own removal is taken as its own: the link closes and
    // the notice shows.
    if (usbOpen) {
        const int notices = Count(IsNotice);
        bus->DetachReportedFirst(kPath);
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected() && Count(IsNotice) == notices + 1; }))
            << "the open unit's removal" << Texts();
        EXPECT_TRUE(devlink::HidPath().isEmpty());
        EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    }
}

// A link lost while a dialog asks about it: what the answer would have done
// to the unit is not done to the program's state either.
class LinkLostInsideADialogTest : public TwoUnitsFixture {
protected:
    void PullInside()
    {
        bus->DetachReportedFirst(kPath);
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); })) << "the pulled cable closed the link";
    }
};

TEST_F(LinkLostInsideADialogTest, SaveAllWhoseUnitWentWhileTheFileWasChosenReadsNothingAndFreesTheWindow)
{
    ConnectUsb(kPath);
    ASSERT_FALSE(HasFatalFailure());
    const QString path = dir.filePath("backup." + g_strAllExt);
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
        PullInside();
        return path;
    });
    PresetMenu(ID_SAVE_ALL_FILE);
    EXPECT_TRUE(PumpUntilIdle()) << "the window stayed busy with no link to read from";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(g_bBusy, 0);
    EXPECT_TRUE(boxes.Count() >= 1 && boxes.Last().text == "Connection failure!") << BoxTexts();
}

TEST_F(LinkLostInsideADialogTest, LoginWhoseUnitWentAsksTheNextUnitForItsOwnPassword)
{
    core.SetPassword("111111", true);
    other.SetPassword("222222", true);
    testing_gui::ModalScript script;
    // The cable is pulled while the login asks; the right password typed
    // afterwards logs nothing in and does not end the program.
    script.Then([&](platform::Dialog& d) {
        PullInside();
        return TypePassword<CPWDlg>("111111")(d);
    });
    view->NetSocket().SetTarget("127.0.0.1", 1);
    bus->Attach(core, kPath);
    ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && !view->IsConnected(); }));
    EXPECT_EQ(g_bLoggedIn, 0);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(app->MainFrame()->isVisible()) << "the program ended";

    // Another unit, protected by its own password, asks for it.
    script.Then(TypePassword<CPWDlg>("222222"));
    bus->Attach(other, kPath);
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected() && g_bOnline == 1 && script.Done(); }));
    EXPECT_EQ(script.Shown(), 2) << "the second unit was not asked for its password";
    EXPECT_TRUE(PumpUntil([] { return g_bLoggedIn == 1; }));
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Box b : {Box::DisconnectNotice, Box::FileDataErrorAtConnect, Box::FileDataErrorAfterRecall,
                  Box::LockDialogReset})
        for (During d : {During::Nothing, During::CablePulled, During::SameUnitBack, During::OtherUnit,
                         During::StartUpConnect, During::WifiLostSameUnit, During::WifiLostOtherUnit,
                         During::WifiPauseSameUnit, During::WifiPauseOtherUnit, During::WifiBackSameUnit,
                         During::WifiBackOtherUnit}) {
            // The notice's cable is out already; its link was a USB one.
            const bool noLinkLeft = b == Box::DisconnectNotice && (d == During::CablePulled || OverWifi(d));
            if (!noLinkLeft)
                cases.push_back({b, d});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BoxesAndEvents, BoxAnswerKeepsToItsUnitTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.box)) + "While" + Name(info.param.during);
                         });

} // namespace
} // namespace e2e
