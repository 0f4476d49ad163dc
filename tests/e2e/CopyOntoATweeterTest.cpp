// Whatever copies one output's settings onto another writes the target's
// block as the program writes every block of a tweeter: a paste from the
// strips' copy menu and a strip joining another's link group alike give
// output 2 (front-left tweeter) output 1's (front-left woofer) settings with
// its own role and a high-pass of at least 1000 Hz that is on, and the device
// holds that block, byte for byte, once the copy has gone out. A crossover
// frequency typed for one output of the group then reaches the other as that
// output's own edit would take it.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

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
    // Types `text` into `edit`; the entry ends when the edit loses focus.
    void Type(CNumEdit& edit, const char* text)
    {
        QApplication::setActiveWindow(view->window());
        edit.setFocus(Qt::MouseFocusReason);
        testing_gui::ProcessEvents();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        view->OutputPage()->setFocus(Qt::OtherFocusReason);
        testing_gui::ProcessEvents();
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
        Type(page.m_editHpf, step.typed);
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

// A crossover frequency typed for one output of a link group reaches each
// other output as that output's own edit would take it. The tweeter joined
// the woofer's group with crossovers of its own (the guard's high-pass of
// 1000 Hz, the low-pass opened to 20 kHz), so the copied frequency keeps each
// output's high-pass at or below its low-pass, and the tweeter's high-pass at
// 1000 Hz or above; otherwise the woofer's low-pass (300 Hz) would give the
// tweeter a crossover that passes nothing, and the tweeter's high-pass would
// do the same to the woofer.
TEST_F(CopyOntoATweeterTest, EachLinkedOutputTakesTheFrequencyAsItsOwnEditWould)
{
    ConnectUsedDevice();
    JoinOutputsOneAndTwo();
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(Hex(DeviceXover(1).data(), 2), "e8 3") << "the tweeter joined with the guard's high-pass";
    COutputDlg& page = *view->OutputPage();
    struct Step {
        const char* name;
        int edited;      // 0 the woofer, 1 the tweeter
        bool high;       // the high-pass, else the low-pass
        const char* typed;
        uint16_t woofer[2], tweeter[2]; // high-pass and low-pass each output plays after the entry
    };
    const Step steps[] = {
        {"the tweeter's high-pass above the woofer's low-pass", 1, true, "5000", {300, 300}, {5000, 20000}},
        {"the woofer's low-pass below the tweeter's high-pass", 0, false, "400", {300, 400}, {5000, 5000}},
        {"the woofer's high-pass below 1000 Hz", 0, true, "100", {100, 400}, {1000, 5000}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ChooseOutput(step.edited);
        devsim::DeviceState expected = core.Snapshot();
        Type(step.high ? page.m_editHpf : page.m_editLpf, step.typed);
        ASSERT_TRUE(OutputWritesSettled());
        // Only the crossover frequencies change (and the setting's name, "Custom").
        uint8_t* image = expected.m_images[0].data();
        platform::WriteLE16(image + OutAt(0) + kXover, step.woofer[0]);
        platform::WriteLE16(image + OutAt(0) + kXover + 4, step.woofer[1]);
        platform::WriteLE16(image + OutAt(1) + kXover, step.tweeter[0]);
        platform::WriteLE16(image + OutAt(1) + kXover + 4, step.tweeter[1]);
        std::copy(kMap.begin(), kMap.end(), expected.m_outputMap.begin());
        ExpectDeviceHolds(core.Snapshot(), expected, "the device", kImageNameSize, kImageNameSize);
        // Each output, chosen on its strip, shows what it plays.
        for (int o : {0, 1}) {
            ChooseOutput(o);
            const uint16_t* plays = o == 0 ? step.woofer : step.tweeter;
            EXPECT_EQ(page.m_editHpf.text().toStdString(), std::to_string(plays[0]) + "Hz") << "output " << o + 1;
            EXPECT_EQ(page.m_editLpf.text().toStdString(), std::to_string(plays[1]) + "Hz") << "output " << o + 1;
        }
    }
}

} // namespace
