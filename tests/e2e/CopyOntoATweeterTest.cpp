// Whatever copies one output's settings onto another writes the target's
// block as the program writes every block of a tweeter: a paste from the
// strips' copy menu and a strip joining another's link group alike give
// output 2 (front-left tweeter) output 1's (front-left woofer) settings with
// its own role and a high-pass of at least 1000 Hz that is on, and the device
// holds that block, byte for byte, once the copy has gone out.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"

namespace {

using namespace e2e;
using platform::IDYES;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
constexpr uint16_t kVolume = 52;
// Output 1's crossover: high-pass 40 Hz switched off (slope code 8), low-pass
// 300 Hz. Output 2's: high-pass 2000 Hz, low-pass 20 kHz.
constexpr uint8_t kWooferXover[kRowSize] = {0x28, 0x00, 0x00, 0x08, 0x2c, 0x01, 0x00, 0x01};
constexpr uint8_t kTweeterXover[kRowSize] = {0xd0, 0x07, 0x00, 0x01, 0x20, 0x4e, 0x00, 0x01};
// The woofer's crossover on the tweeter: 1000 Hz at 12 dB/Oct, the low-pass
// (below the new high-pass) open to 20 kHz.
constexpr uint8_t kGuardedXover[kRowSize] = {0xe8, 0x03, 0x00, 0x01, 0x20, 0x4e, 0x00, 0x01};

enum class Copy { PasteFromTheStrip, JoinTheLinkGroup };

class CopyOntoATweeterTest : public MainWindowFixture, public ::testing::WithParamInterface<Copy> {
protected:
    // A used device: its own levels, stored presets and map, output 1's
    // crossover a woofer's, output 2's a tweeter's.
    void ConnectUsedDevice()
    {
        PrepareDevice(8, kMap, kMap, 150, kVolume);
        core.SetImageBytes(0, OutAt(0) + kXover, {std::begin(kWooferXover), std::end(kWooferXover)});
        core.SetImageBytes(0, OutAt(1) + kXover, {std::begin(kTweeterXover), std::end(kTweeterXover)});
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    }
    // Single clicks on the Link buttons of outputs 1 and 2: output 2 joins
    // output 1's group.
    void JoinOutputsOneAndTwo()
    {
        for (int o : {0, 1}) {
            COutRoute_Dlg& strip = *view->Strip(o);
            QTest::mouseClick(&strip.m_btnLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            timers.Fire(strip.m_btnLink, CBitButton::IDT_CLICK_KIND);
            testing_gui::ProcessEvents();
        }
        ASSERT_NE(g_nLinkGroup[0], 0);
        ASSERT_EQ(g_nLinkGroup[1], g_nLinkGroup[0]);
    }
    void ChooseOutput(int o)
    {
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
        QTest::mouseClick(view->Strip(o)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
        testing_gui::ProcessEvents();
        ASSERT_EQ(g_nCurOutput, o);
    }
    // The device's current crossover row of output `o`.
    std::vector<uint8_t> DeviceXover(int o) const { return core.ImageBytes(0, OutAt(o) + kXover, kRowSize); }

    static constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
};

TEST_P(CopyOntoATweeterTest, TheTweeterKeepsItsRoleAndItsGuard)
{
    ConnectUsedDevice();
    devsim::DeviceState expected = core.Snapshot();

    if (GetParam() == Copy::PasteFromTheStrip) {
        view->Strip(0)->PostMessage(WM_CHANNEL_COPY, 0, 0);
        testing_gui::ProcessEvents();
        boxes.Answer(IDYES);
        view->Strip(1)->PostMessage(WM_CHANNEL_PASTE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    } else {
        JoinOutputsOneAndTwo();
    }
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());

    // Output 2 holds output 1's block with its own role and the guard's
    // crossover; every output carries the link group it is in.
    uint8_t* image = expected.m_images[0].data();
    std::memcpy(image + OutAt(1), image + OutAt(0), kOutBlockSize);
    image[OutAt(1) + kOutRoleByte] = kMap[1];
    std::memcpy(image + OutAt(1) + kXover, kGuardedXover, kRowSize);
    for (int o = 0; o < kMaxOutputs; ++o)
        image[OutAt(o) + kOutLinkGroupByte] = uint8_t(g_nLinkGroup[o]);
    std::copy(kMap.begin(), kMap.end(), expected.m_outputMap.begin());
    ExpectDeviceHolds(core.Snapshot(), expected, "the device", kImageNameSize, kImageNameSize);
    EXPECT_EQ(ProgramRoleFaults(kMap), "");

    // Chosen on its strip, output 2 shows the crossover it plays.
    ChooseOutput(1);
    EXPECT_EQ(view->OutputPage()->m_editHpf.text().toStdString(), "1000Hz");
    EXPECT_EQ(view->OutputPage()->m_editLpf.text().toStdString(), "20000Hz");
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyOntoATweeterTest,
                         ::testing::Values(Copy::PasteFromTheStrip, Copy::JoinTheLinkGroup),
                         [](const ::testing::TestParamInfo<Copy>& info) {
                             return std::string(info.param == Copy::PasteFromTheStrip ? "PasteFromTheStrip"
                                                                                      : "JoinTheLinkGroup");
                         });

} // namespace

namespace {

// A high-pass typed for the woofer reaches the tweeter linked to it as the
// tweeter's own edit would: at least 1000 Hz.
TEST_F(CopyOntoATweeterTest, AHighPassTypedForALinkedWooferKeepsTheTweetersGuard)
{
    ConnectUsedDevice();
    JoinOutputsOneAndTwo();
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ChooseOutput(0);
    COutputDlg& page = *view->OutputPage();
    struct Step {
        const char* typed;
        std::vector<uint8_t> woofer, tweeter; // the devices' high-pass bytes
    };
    const Step steps[] = {
        {"50", {0x32, 0x00}, {0xe8, 0x03}},
        {"200", {0xc8, 0x00}, {0xe8, 0x03}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        QApplication::setActiveWindow(view->window());
        page.m_editHpf.setFocus(Qt::MouseFocusReason);
        testing_gui::ProcessEvents();
        page.m_editHpf.selectAll();
        QTest::keyClicks(&page.m_editHpf, step.typed);
        page.setFocus(Qt::OtherFocusReason); // the entry ends on focus loss
        testing_gui::ProcessEvents();
        ASSERT_TRUE(OutputWritesSettled());
        const std::vector<uint8_t> woofer = DeviceXover(0), tweeter = DeviceXover(1);
        EXPECT_EQ(Hex(woofer.data(), 2), Hex(step.woofer.data(), 2)) << "output 1";
        EXPECT_EQ(Hex(tweeter.data(), 2), Hex(step.tweeter.data(), 2)) << "output 2";
        EXPECT_EQ(page.m_editHpf.text().toStdString(), std::to_string(woofer[0] | (woofer[1] << 8)) + "Hz");
    }
    // Output 2 shows what it plays.
    ChooseOutput(1);
    EXPECT_EQ(page.m_editHpf.text().toStdString(), "1000Hz");
}

} // namespace
