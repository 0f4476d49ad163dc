// A unit swapped for another while the program has no link: the connect
// button closes the link to unit A, A's cable is pulled, and unit B is
// plugged in, where the system gives it a path of its own. B's arrival opens
// B, which keeps its bytes, and the window shows it. Unit A is a used
// eight-output device, unit B a used six-output one (see TwoUnitsFixture).
#include "TwoUnitsFixture.h"

namespace e2e {
namespace {

const std::string kPathB = "fake-hid-2";

using UnitSwappedWhileClosedTest = TwoUnitsFixture;

TEST_F(UnitSwappedWhileClosedTest, TheArrivalOfAnotherUnitAtAPathOfItsOwnOpensIt)
{
    bus->Attach(core, kPath);
    ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    ASSERT_TRUE(ConnectSettled());
    view->OnConnectButton();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && g_nConnectType == 0; }));
    ASSERT_TRUE(PumpUntilIdle());
    const devsim::DeviceState aAtClose = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    ASSERT_TRUE(bus->DetachReportedFirst(kPath));
    testing_gui::ProcessEvents(); // the removal's notice
    boxes.Clear();

    bus->Attach(other, kPathB);
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); })) << "unit B's arrival opened nothing";
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    EXPECT_EQ(devlink::HidPath().toStdString(), kPathB);
    EXPECT_FALSE(view->IsDevicePathFree(QString::fromStdString(kPathB)));
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectWindowShows(other);
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aAtClose, "unit A");
}

} // namespace
} // namespace e2e
