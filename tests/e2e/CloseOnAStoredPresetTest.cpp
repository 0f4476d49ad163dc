// Every close ends by itself when the unit plays a stored preset, through the
// real window against the simulator on a used unit. The first edit on a
// stored preset renames the setting "Custom": the scheduler repeats the name
// write until the view has taken its notice, so a close that held the notice
// back waited for ever while the ramp stayed on its first step. Each way out
// sends the typed value, the rename's few writes and every step of a ramp in
// order, shows no box, and a closed link shows no preset name. The same
// closes on a unit whose setting is not a stored preset guard the rest.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/DataDefine.h"
#include "model/ModelNotifier.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "platform/gui/Dialog.h"
#include "support/ModalEntryPoints.h"

namespace e2e {
namespace {

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Output 1 plays from 80 Hz to 8 kHz.
const std::vector<uint8_t> kXoverBytes{0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01};
constexpr int kStored = 1;
constexpr int kLevelMinus10 = 500; // an output level code is dB x 10 + 600

using Close = MainWindowFixture::Close;
enum class Edit { LevelTyped, LowPassEntered };

struct Row {
    const char* name;
    Close close;
    Edit edit;
    bool stored; // the unit plays stored preset 1, else a setting of its own
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"WindowManagerLevelTyped", Close::WindowManager, Edit::LevelTyped, true},
    {"WindowManagerLowPassEntered", Close::WindowManager, Edit::LowPassEntered, true},
    {"CloseButtonLevelTyped", Close::CloseButton, Edit::LevelTyped, true},
    {"ConnectButtonLevelTyped", Close::ConnectButton, Edit::LevelTyped, true},
    {"ConnectButtonLowPassEntered", Close::ConnectButton, Edit::LowPassEntered, true},
    {"SignalLowPassEntered", Close::Signal, Edit::LowPassEntered, true},
    {"SignalLevelTyped", Close::Signal, Edit::LevelTyped, true},
    {"DisplayLossLowPassEntered", Close::DisplayLoss, Edit::LowPassEntered, true},
    {"DisplayLossLevelTyped", Close::DisplayLoss, Edit::LevelTyped, true},
    {"GuardWindowManagerOnItsOwnSetting", Close::WindowManager, Edit::LowPassEntered, false},
    {"GuardConnectButtonOnItsOwnSetting", Close::ConnectButton, Edit::LevelTyped, false},
};

class CloseOnAStoredPresetTest : public MainWindowFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A used unit: eight outputs at levels 200..207 (stored preset k at
        // 200 + 10k..), its own map and master volume, output 1's crossover
        // set in the setting and in stored preset 1, named "Rock".
        PrepareDevice(8, kMap, kMap, 200, 52);
        for (int slot : {0, kStored})
            core.SetImageBytes(slot, OutAt(0) + kXover, kXoverBytes);
        core.SetImageBytes(kStored, devsim::kNameOffset, NameBytes("Rock"));
        if (GetParam().stored)
            core.Modify([](devsim::DeviceState& s) {
                s.m_images[0] = s.m_images[kStored];
                s.m_curPreset = kStored;
            });
        const devsim::Image before = core.Snapshot().m_images[0];
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        // What an earlier link edited renames nothing of this unit.
        ASSERT_EQ(int(g_byCurPreset), GetParam().stored ? kStored : 0);
        ASSERT_EQ(Differences(core.Snapshot().m_images[0], before), "");
        ClearDeviceLog();
    }
    static std::vector<uint8_t> NameBytes(const char* name)
    {
        std::vector<uint8_t> bytes(devsim::kNameBytes, 0);
        CStringToFixed(reinterpret_cast<char*>(bytes.data()), int(bytes.size()), QString::fromLatin1(name));
        return bytes;
    }
    // Makes the edit of the row and returns the unit's whole state once the
    // edit and the rename have reached it.
    devsim::DeviceState Edit()
    {
        devsim::DeviceState expected = core.Snapshot();
        const std::vector<uint8_t> name = NameBytes("Custom");
        std::copy(name.begin(), name.end(), expected.m_images[0].begin() + devsim::kNameOffset);
        CNumEdit* field = nullptr;
        const char* typed = nullptr;
        if (GetParam().edit == Edit::LevelTyped) {
            const std::vector<uint8_t> block = ProgramBlock(1, kLevelMinus10);
            std::copy(block.begin(), block.end(), expected.m_images[0].begin() + OutAt(1));
            field = &view->Strip(1)->m_editLevel;
            typed = "-10";
        } else {
            platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + kLowPass, 400);
            field = &view->OutputPage()->m_editLpf;
            typed = "400";
        }
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
        testing_gui::ProcessEvents();
        EXPECT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, typed);
        if (GetParam().edit == Edit::LowPassEntered)
            QTest::keyClick(field, Qt::Key_Return);
        return expected;
    }
    // The low-pass values of output 1's crossover writes, in the order the unit got them.
    std::vector<int> LowPassWrites() const
    {
        std::vector<int> values;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (kXoverWrite.Matches(f) && f.payload.size() >= kLowPass + 2)
                values.push_back(platform::ReadLE16(f.payload.data() + kLowPass));
        return values;
    }
};

TEST_P(CloseOnAStoredPresetTest, EndsByItselfWithTheTypedValueTheRenameAndTheWholeRamp)
{
    const Row& row = GetParam();
    const devsim::DeviceState expected = Edit();

    EXPECT_TRUE(EndsByItself([&] { CloseBy(row.close); }, 6000)) << "the close did not end by itself";
    EXPECT_FALSE(view->IsCommThreadAlive());
    if (row.close == Close::ConnectButton) {
        EXPECT_FALSE(view->IsConnected());
        // What the link posted while the close held it runs now.
        for (int i = 0; i < 5; ++i)
            testing_gui::ProcessEvents();
        EXPECT_EQ(view->PresetNameButton()->GetWindowText().toStdString(), "") << "a closed link shows a name";
    } else if (row.close != Close::DisplayLoss) {
        EXPECT_FALSE(app->MainFrame()->isVisible());
    }
    const devsim::DeviceState now = core.Snapshot();
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_password, expected.m_password);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    const size_t renames = core.CountFrames(kNameWrite);
    EXPECT_GE(renames, 1u);
    EXPECT_LE(renames, kRenameWritesAtMost) << "the name write was repeated";
    if (row.edit == Edit::LowPassEntered) {
        // Every step, in order, as in ordinary use: the ramp halves while
        // the target is an octave or more away, and the target goes once
        // more as the filter comes clean.
        EXPECT_EQ(LowPassWrites(), (std::vector<int>{4000, 2000, 1000, 500, 400, 400}));
    }
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseOnAStoredPresetTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class StoredPresetUnitTest : public CloseOnAStoredPresetTest {};

// A rename whose notice never reaches the view repeats its name write for
// ever and holds the rows behind it: the repeats are no progress, so the
// window manager's close ends after the link's reply limit and tells the
// user once that the last changes did not go.
TEST_P(StoredPresetUnitTest, ANameWriteRepeatedForEverDoesNotKeepTheCloseWaiting)
{
    struct Swallow : ModelNotifier {
        void PresetModified() override {}
    } swallow;
    ModelNotifier* previous = SetModelNotifier(&swallow);
    Edit();
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kNameWrite) > 2; }));
    const bool endedByItself = EndsByItself([&] { app->MainFrame()->close(); }, 20000);
    SetModelNotifier(previous);

    EXPECT_TRUE(endedByItself) << "the close did not end by itself";
    EXPECT_FALSE(app->MainFrame()->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
}

// The display goes with a paste asked by Ctrl+V and not yet handled: the exit
// hook hands over nothing but typed values, so no question opens on the dead
// display and nothing is pasted.
TEST_P(StoredPresetUnitTest, TheDisplaysLossOpensNoBoxForAPasteAsked)
{
    const auto clickSurface = [](COutRoute_Dlg& strip) {
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, strip.height() - 3));
        testing_gui::ProcessEvents();
    };
    clickSurface(*view->Strip(0));
    QTest::keyClick(app->MainFrame()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    testing_gui::ProcessEvents();
    clickSurface(*view->Strip(2));
    ASSERT_EQ(QApplication::focusWidget(), view->Strip(2));
    ASSERT_TRUE(LinkQuiet());
    const devsim::DeviceState expected = core.Snapshot();

    // Straight to the strip, so that nothing runs the posted paste before the display goes.
    QTest::keyClick(view->Strip(2), Qt::Key_V, Qt::ControlModifier);
    CHMX270App::StopLinksAtExit();

    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_FALSE(view->IsCommThreadAlive());
    ExpectDeviceHolds(core.Snapshot(), expected, "the unit", 0, 0);
}

INSTANTIATE_TEST_SUITE_P(OnItsStoredPreset, StoredPresetUnitTest,
                         ::testing::Values(Row{"StoredPreset", Close::WindowManager, Edit::LowPassEntered, true}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
