// A strip's paste acts only on the unit it was asked about. Ctrl+C on strip 1
// and Ctrl+V on strip 3 raise "Whether copy CH1 data to CH3"; while it shows,
// the unit changes, and the box is answered Yes. The paste runs after the
// box, and so after a connect the box held back: it goes to the unit it was
// asked on when that unit is still the link's (the WiFi module dropped and
// unit A answered again), and is refused with the link's text when another
// link has started (unit B at the module's address, a unit plugged in, unit A
// plugged back as a new link). The unit open afterwards holds every byte it
// held, and the window shows it.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TwoUnitsFixture.h"

#include "app/MessageBox.h"

namespace e2e {
namespace {

enum class During {
    WifiSameUnit,        // unit A over WiFi; its module drops and A answers again
    WifiOtherUnit,       // unit A over WiFi; its module drops and B answers
    UsbSameUnitBack,     // unit A over USB; its cable pulled and plugged back
    UsbOtherUnit,        // unit A over USB; its cable pulled and B plugged in
    UsbArrivalWithNoLink // no link open (A's closed); B plugged in
};

const char* Name(During d)
{
    switch (d) {
    case During::WifiSameUnit: return "WifiSameUnit";
    case During::WifiOtherUnit: return "WifiOtherUnit";
    case During::UsbSameUnitBack: return "UsbSameUnitBack";
    case During::UsbOtherUnit: return "UsbOtherUnit";
    case During::UsbArrivalWithNoLink: return "UsbArrivalWithNoLink";
    }
    return "";
}

bool OverWifi(During d) { return d == During::WifiSameUnit || d == During::WifiOtherUnit; }
bool IsPastePrompt(const MessageBoxLook& look) { return look.text == "Whether copy CH1 data to CH3"; }
bool IsNotice(const MessageBoxLook& look) { return look.text == "Connection failure!"; }

class PasteKeepsToItsUnitTest : public TwoUnitsFixture, public ::testing::WithParamInterface<During> {
protected:
    void SetUp() override
    {
        TwoUnitsFixture::SetUp();
        SetMessageBoxAnswerSource([this](const MessageBoxLook& look) { return Answer(look); });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerSource({});
        TwoUnitsFixture::TearDown();
    }

    // The prompt is answered Yes once the case's event has happened while it
    // shows; every other box closes as it would by itself.
    int Answer(const MessageBoxLook& look)
    {
        shown.push_back(look);
        if (!IsPastePrompt(look))
            return look.autoCloseAnswer;
        if (m_during)
            std::exchange(m_during, {})();
        return platform::IDYES;
    }
    // Ctrl+C on strip 1, Ctrl+V on strip 3; `during` runs while the prompt shows.
    void PasteOneOntoThree(std::function<void()> during = {})
    {
        m_during = std::move(during);
        QTest::keyClick(view->Strip(0), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view->Strip(2), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return Count(IsPastePrompt) == 1; })) << Texts();
    }
    void ConnectA()
    {
        if (OverWifi(GetParam())) {
            ConnectAOverWifi();
        } else {
            bus->Attach(core, kPath);
            ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
        }
        ASSERT_TRUE(ConnectSettled());
    }
    // Unit A's cable is pulled (its notice shows and closes) and `unit`, when
    // given, plugged in at the same place; its arrival waits for the prompt.
    void PullAAndPlugIn(devsim::DeviceCore* unit)
    {
        aAtDrop = core.Snapshot();
        bus->DetachReportedFirst(kPath);
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); })) << "the pulled cable closed the link";
        if (!unit)
            return;
        bus->Attach(*unit, kPath);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected while the prompt showed";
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

    std::vector<MessageBoxLook> shown;

private:
    std::function<void()> m_during;
};

TEST_P(PasteKeepsToItsUnitTest, ThePasteReachesOnlyTheUnitItWasAskedAbout)
{
    const During during = GetParam();
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();

    // Unit A with the paste done while nothing happens: what the paste
    // leaves on the unit it was asked about.
    devsim::DeviceState reference;
    std::vector<int> referenceLevels;
    if (during == During::WifiSameUnit) {
        ConnectA();
        ASSERT_FALSE(HasFatalFailure());
        PasteOneOntoThree();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SettledOn(core)) << Texts();
        reference = core.Snapshot();
        referenceLevels = testing_program::StripLevels(*view);
        ASSERT_EQ(referenceLevels[2], referenceLevels[0]) << "the paste did not reach unit A";
        ASSERT_NE(DeviceGain(reference, 2), DeviceGain(aBefore, 2));
        core.Modify([&](devsim::DeviceState& s) { s = aBefore; });
        StartProgram();
        view->NetSocket().SetTarget("127.0.0.1", 1);
        shown.clear();
    }

    // A used program: connected to unit A, and for the last row closed again
    // by the connect button with A's cable then pulled.
    ConnectA();
    ASSERT_FALSE(HasFatalFailure());
    if (during == During::UsbArrivalWithNoLink) {
        Disconnect();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PumpUntilIdle());
        aAtDrop = core.Snapshot();
        bus->DetachReportedFirst(kPath);
        testing_gui::ProcessEvents();
        ASSERT_EQ(testing_program::StripLevels(*view)[0], 200) << "the closed link's window lost unit A's levels";
    }
    const uint32_t link = view->LinkSerial();
    shown.clear();
    PasteOneOntoThree([&] {
        switch (during) {
        case During::WifiSameUnit: DropWifi(); break;
        case During::WifiOtherUnit: DropWifi(&other); break;
        case During::UsbSameUnitBack: PullAAndPlugIn(&core); break;
        case During::UsbOtherUnit: PullAAndPlugIn(&other); break;
        case During::UsbArrivalWithNoLink:
            bus->Attach(other, kPath);
            testing_gui::ProcessEvents();
            EXPECT_FALSE(view->IsConnected()) << "a unit connected while the prompt showed";
            break;
        }
    });
    ASSERT_FALSE(HasFatalFailure());

    const bool sameLink = during == During::WifiSameUnit;
    devsim::DeviceCore& open = during == During::WifiSameUnit || during == During::UsbSameUnitBack ? core : other;
    ASSERT_TRUE(SettledOn(open)) << Texts();
    EXPECT_EQ(view->LinkSerial() == link, sameLink);

    // Refused with the link's text where another link has started (after
    // the pulled cable's own notice); the same link takes the paste without
    // a word.
    const bool pulled = during == During::UsbSameUnitBack || during == During::UsbOtherUnit;
    EXPECT_EQ(Count(IsNotice), (pulled ? 1 : 0) + (sameLink ? 0 : 1)) << Texts();
    if (sameLink) {
        ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
        EXPECT_EQ(testing_program::StripLevels(*view), referenceLevels);
    } else {
        ExpectKept(core.Snapshot(), aAtDrop, "unit A");
        ExpectKept(other.Snapshot(), bBefore, "unit B");
    }
    if (during == During::WifiOtherUnit)
        EXPECT_EQ(server.ConnectionsEnded(), server.Connections()) << "unit A still served";

    // The window shows the open unit: its levels and its master volume.
    ExpectWindowShows(open);
    EXPECT_EQ(g_wMasterVolume, platform::ReadLE16(open.Snapshot().m_sysLevel.data()));
    if (!OverWifi(during))
        ExpectOpenOverUsb(open);
}

INSTANTIATE_TEST_SUITE_P(UnitChanges, PasteKeepsToItsUnitTest,
                         ::testing::Values(During::WifiSameUnit, During::WifiOtherUnit, During::UsbSameUnitBack,
                                           During::UsbOtherUnit, During::UsbArrivalWithNoLink),
                         [](const ::testing::TestParamInfo<During>& info) { return std::string(Name(info.param)); });

} // namespace
} // namespace e2e
