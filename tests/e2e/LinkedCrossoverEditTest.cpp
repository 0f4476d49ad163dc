// A crossover frequency typed for one output of a link group reaches each
// other output as that output's own edit would take it. A tweeter joins a
// woofer's group with crossovers of its own (the guard's high-pass of
// 1000 Hz, the low-pass opened to 20 kHz), so the copied frequency must keep
// each output's high-pass at or below its low-pass, and the tweeter's
// high-pass at 1000 Hz or above; otherwise the woofer's low-pass (300 Hz)
// would give the tweeter a crossover that passes nothing, and the tweeter's
// high-pass would do the same to the woofer.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

// Output 1 front-left woofer, output 2 front-left tweeter.
constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Output 1's crossover: high-pass 40 Hz switched off, low-pass 300 Hz.
// Output 2's: high-pass 2000 Hz, low-pass 20 kHz.
constexpr uint8_t kWooferXover[kRowSize] = {0x28, 0x00, 0x00, 0x08, 0x2c, 0x01, 0x00, 0x01};
constexpr uint8_t kTweeterXover[kRowSize] = {0xd0, 0x07, 0x00, 0x01, 0x20, 0x4e, 0x00, 0x01};
constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;

class LinkedCrossoverEditTest : public MainWindowFixture {
protected:
    // A used device, connected; output 2 then joins output 1's link group,
    // taking its settings with the tweeter's guard (high-pass 1000 Hz).
    void ConnectAndLinkWooferAndTweeter()
    {
        PrepareDevice(8, kMap, kMap, 150, 52);
        core.SetImageBytes(0, OutAt(0) + kXover, {std::begin(kWooferXover), std::end(kWooferXover)});
        core.SetImageBytes(0, OutAt(1) + kXover, {std::begin(kTweeterXover), std::end(kTweeterXover)});
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        for (int o : {0, 1}) {
            COutRoute_Dlg& strip = *view->Strip(o);
            QTest::mouseClick(&strip.m_btnLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            timers.Fire(strip.m_btnLink, CBitButton::IDT_CLICK_KIND);
            testing_gui::ProcessEvents();
        }
        ASSERT_NE(g_nLinkGroup[0], 0);
        ASSERT_EQ(g_nLinkGroup[1], g_nLinkGroup[0]);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(Hex(DeviceXover(1).data(), 2), "e8 3") << "the tweeter joined with the guard's high-pass";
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
    std::vector<uint8_t> DeviceXover(int o) const { return core.ImageBytes(0, OutAt(o) + kXover, kRowSize); }
};

TEST_F(LinkedCrossoverEditTest, EachLinkedOutputTakesTheFrequencyAsItsOwnEditWould)
{
    ConnectAndLinkWooferAndTweeter();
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
