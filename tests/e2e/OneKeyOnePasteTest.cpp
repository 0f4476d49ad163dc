// One Ctrl+V on an output strip asks once and pastes once, through the real
// window against the simulator on a used unit. The keys come in through the
// main window as a user's do and go to whatever holds the focus: the strip
// itself, the select button that chose it or its level field, from where a
// key no control takes goes up to the strip. "Whether copy CH1 data to CH3"
// shows once, its Yes writes output 3's block once, and the device holds
// output 1's settings in output 3 with output 3's own role.
#include <QApplication>
#include <QTest>

#include <cstring>
#include <string>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
const char* const kPrompt = "Whether copy CH1 data to CH3";

enum class Focus { Strip, SelectButton, LevelField };

const char* Name(Focus f)
{
    switch (f) {
    case Focus::Strip: return "Strip";
    case Focus::SelectButton: return "SelectButton";
    case Focus::LevelField: return "LevelField";
    }
    return "";
}

class OneKeyOnePasteTest : public MainWindowFixture, public ::testing::WithParamInterface<Focus> {
protected:
    // One key with Ctrl through the main window, to the widget with the focus.
    void CtrlKey(Qt::Key key)
    {
        QTest::keyClick(app->MainFrame()->windowHandle(), key, Qt::ControlModifier);
        testing_gui::ProcessEvents();
    }
    // A left click on the strip's own surface, beside its controls.
    static void ClickSurface(COutRoute_Dlg& strip)
    {
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, strip.height() - 3));
        testing_gui::ProcessEvents();
    }
    // Output `o`'s block writes (whole blocks, not rows) the device received.
    size_t BlockWrites(int o) const
    {
        size_t n = 0;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == 0xA1 && f.slot == 0 && f.type == kBlockOut && f.channel == o && f.payload.size() > kRowSize)
                ++n;
        return n;
    }
};

TEST_P(OneKeyOnePasteTest, OneCtrlVAsksOnceAndWritesTheBlockOnce)
{
    // A used unit: its own levels 200..207, map, stored presets and volume.
    PrepareDevice(8, kMap, kMap, 200, 52);
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    QApplication::setActiveWindow(app->MainFrame());
    devsim::DeviceState expected = core.Snapshot();
    uint8_t* image = expected.m_images[0].data();
    std::memcpy(image + OutAt(2), image + OutAt(0), kOutBlockSize);
    image[OutAt(2) + kOutRoleByte] = kMap[2];

    // Copy CH1 from its strip; select CH3 by its button.
    COutRoute_Dlg& three = *view->Strip(2);
    ClickSurface(*view->Strip(0));
    ASSERT_EQ(QApplication::focusWidget(), view->Strip(0));
    CtrlKey(Qt::Key_C);
    QTest::mouseClick(three.GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurOutput, 2);
    ASSERT_TRUE(OutputWritesSettled());
    ClearDeviceLog();

    QWidget* focus = &three;
    switch (GetParam()) {
    case Focus::Strip: ClickSurface(three); break;
    case Focus::SelectButton: focus = three.GetDlgItem(IDC_STRIP_SELECT); break; // where its click left it
    case Focus::LevelField: focus = &three.m_editLevel; break;
    }
    focus->setFocus(Qt::MouseFocusReason);
    testing_gui::ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), focus);

    // Every paste prompt is answered Yes.
    boxes.OnShown([&] {
        if (boxes.Shown().back().text == kPrompt)
            boxes.Answer(platform::IDYES);
    });
    CtrlKey(Qt::Key_V);
    ASSERT_TRUE(PumpUntil([&] { return BlockWrites(2) > 0; })) << BoxTexts();
    ASSERT_TRUE(OutputWritesSettled());
    boxes.OnShown({});

    EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kPrompt);
    EXPECT_EQ(BlockWrites(2), 1u);
    ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    EXPECT_EQ(testing_program::StripLevels(*view)[2], testing_program::StripLevels(*view)[0]);
}

INSTANTIATE_TEST_SUITE_P(WhereTheFocusIs, OneKeyOnePasteTest,
                         ::testing::Values(Focus::Strip, Focus::SelectButton, Focus::LevelField),
                         [](const ::testing::TestParamInfo<Focus>& info) { return std::string(Name(info.param)); });

} // namespace
