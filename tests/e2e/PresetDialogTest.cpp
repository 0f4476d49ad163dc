// The machine presets dialog against the simulated processor: the device's
// names listed, a recall, a store under a new name, deletes of another and of
// the current preset, the dialog offline, and a link lost during a recall.
#include "SessionFixture.h"

#include <QMenu>
#include <QTest>

#include "platform/gui/Button.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"
#include "support/RecordingPresetOwner.h"
#include "widgets/ChEnEdit.h"

namespace {

// The master switch's byte in the system level item; SetUp turns it on so the recall test can see
// it held at 0 on the recall's first frame and back at 1 on its last.
constexpr size_t kMasterOnByte = 6;
// One device name per preset slot: SetUp indexes this by n - 1 for n from 1 to kPresetSlots, so
// the list needs at least kPresetSlots entries.
const char* const kDeviceNames[] = {"Home", "Party", "Cinema", "Night", "Studio", "Car"};

// Builds a frame filter. The store step passes -1 for the channel to count frames addressed to a
// slot, whichever channel they carry.
devsim::FrameFilter Filter(int command, int type, int channel = -1, int slot = -1)
{
    devsim::FrameFilter f;
    f.command = command;
    f.type = type;
    f.channel = channel;
    f.slot = slot;
    return f;
}

// The text's bytes without the terminating NUL, so Text("Party") is five bytes and matches
// ImageBytes(0, 0, 5) exactly.
std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

// A name as its field holds it: the text, then NUL bytes up to n.
std::vector<uint8_t> Padded(const char* s, size_t n)
{
    std::vector<uint8_t> v = Text(s);
    // Pads with NUL, or truncates when s is longer: Padded("Lounge 7", 9) is the eight text bytes
    // and one 0.
    v.resize(n, 0);
    return v;
}

// Predictable filler that differs from any real setting: byte k is seed + 5k, wrapping at 256, so
// seed 11 gives 11, 16, 21 and so on.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = uint8_t(seed + k * 5);
    return v;
}

class PresetDialogTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        e2e::SessionFixture::SetUp();
        // The master must start on, or the recall's hold-off and restore frames would both show 0.
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        for (int n = 1; n <= kPresetSlots; ++n) {
            std::vector<uint8_t> field(kImageNameSize, 0);
            const std::vector<uint8_t> name = Text(kDeviceNames[n - 1]);
            std::copy(name.begin(), name.end(), field.begin());
            // Each slot n gets its name in bytes 0 to kImageNameSize of its image, NUL-padded,
            // which is what the dialog lists in row n.
            core.SetImageBytes(n, 0, field);
        }
        owner.m_session = session.get();
        // The grid's popup returns menuAnswer instead of showing a menu, so Menu picks a command
        // by setting menuAnswer before the right-click.
        CGridCtrl::SetPopupMenuRunnerForTesting([this](QMenu&, const QPoint&) { return menuAnswer; });
    }
    void TearDown() override
    {
        CGridCtrl::SetPopupMenuRunnerForTesting({});
        e2e::SessionFixture::TearDown();
    }

    // Queues body for the next modal dialog, then opens it. Body runs inside DoModal's loop, and
    // returning IDCANCEL closes the dialog. The script must be queued first, because DoModal does
    // not return until the dialog closes.
    void Run(int mode, const std::function<void(CProgramDlg&)>& body)
    {
        script.Then([&](platform::Dialog& d) {
            body(static_cast<CProgramDlg&>(d));
            return platform::IDCANCEL;
        });
        CProgramDlg dlg;
        dlg.m_pView = &owner;
        dlg.m_nMode = mode;
        dlg.DoModal();
    }
    // Right-clicks column 1 of the row; the hooked popup hands back command as the chosen item.
    void Menu(CProgramDlg& dlg, int row, int command)
    {
        menuAnswer = command;
        QRect cell;
        ASSERT_TRUE(dlg.Grid()->GetCellRect(row, 1, &cell));
        QTest::mouseClick(dlg.Grid(), Qt::RightButton, {}, cell.center());
        testing_gui::ProcessEvents();
    }
    // Queues the answer for the name dialog that the next save-as opens. It must be called before
    // that Menu, and selectAll makes the typed name replace the old one.
    void NameDialogTypes(const QString& name)
    {
        script.Then([name](platform::Dialog& d) {
            auto& dlg = static_cast<CSaveDlg&>(d);
            dlg.Edit()->selectAll();
            QTest::keyClicks(dlg.Edit(), name);
            QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL;
        });
    }
    // The whole name field, trailing NULs included.
    std::vector<uint8_t> CurrentName() const { return Bytes(g_CurrentImage.name, kImageNameSize); }

    testing_gui::ModalScript script;
    testing_gui::MessageBoxAnswers boxes;
    testing_gui::RecordingPresetOwner owner;
    int menuAnswer = 0;
};

TEST_F(PresetDialogTest, RecallStoreAndDeleteReachTheDevice)
{
    // Stored preset 2 differs from the setting in output 0's gain and music block 2.
    const int gain = data->GetOutData(0)->GetGain() == 450 ? 460 : 450;
    {
        CKTV_OutData scratch;
        scratch.SetIndex(0);
        scratch.SetFromBlock(g_CurrentImage.out[0]);
        scratch.SetGain(gain);
        // WriteToImage writes into g_CurrentImage, which the next line reads from. Saving a copy
        // first lets the current setting be restored, so only slot 2 differs.
        PresetImage copy = g_CurrentImage;
        scratch.WriteToImage();
        core.SetImageBytes(2, kOutBlockOffset, Bytes(g_CurrentImage.out[0].bytes, kOutBlockSize));
        g_CurrentImage = copy;
    }
    const std::vector<uint8_t> music2 = Pattern(kMusicBlockSize, 11);
    core.SetImageBytes(2, kMusicBlockOffset + 2 * kMusicBlockSize, music2);
    ConnectTcp();
    ClearDeviceLog();
    rx.Clear();

    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        for (int n = 1; n <= kPresetSlots; ++n)
            EXPECT_EQ(dlg.Grid()->GetItemText(n, 1), kDeviceNames[n - 1]);

        // Recall preset 2 with a double click.
        QRect cell;
        ASSERT_TRUE(dlg.Grid()->GetCellRect(2, 1, &cell));
        QTest::mouseDClick(dlg.Grid(), Qt::LeftButton, {}, cell.center());
        testing_gui::ProcessEvents();
        // The download's end queues the master switch back on: its last frame.
        ASSERT_TRUE(PumpUntilOnline());
        ASSERT_TRUE(PumpUntilSent());
        const std::vector<devsim::Frame> recall = Traffic(core);
        // Seventeen frames: the level item with the master off, fourteen 0xA2 frames for slot 2,
        // the name, and the level item with the master back on.
        ASSERT_EQ(recall.size(), 1u + 14 + 1 + 1);
        EXPECT_EQ(recall.front().channel, SYS_ITEM_LEVEL);
        EXPECT_EQ(recall.front().payload[kMasterOnByte], 0); // held off during the batch
        for (size_t k = 1; k <= 14; ++k) {
            EXPECT_EQ(recall[k].command, 0xA2);
            EXPECT_EQ(recall[k].slot, 2);
        }
        EXPECT_EQ(recall[15].channel, SYS_ITEM_NAME);
        EXPECT_EQ(recall.back().payload[kMasterOnByte], 1);
        EXPECT_EQ(data->GetOutData(0)->GetGain(), gain);
        EXPECT_EQ(Bytes(g_CurrentImage.music[2].bytes, kMusicBlockSize), music2);
        EXPECT_EQ(CurrentName(), core.ImageBytes(2, 0, kImageNameSize));
        EXPECT_EQ(g_byCurPreset, 2);
        EXPECT_EQ(core.Snapshot().m_curPreset, 2);
        // Image 0 holds the current name, now preset 2's.
        EXPECT_EQ(core.ImageBytes(0, 0, 5), Text("Party"));

        // Store into preset 3: a name taken by another preset is refused
        // first, with nothing sent; then a new name goes through.
        ClearDeviceLog();
        // "Home" is preset 1's name, so the store must be refused.
        NameDialogTypes("Home");
        Menu(dlg, 3, ID_PRESET_SAVE_AS);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Have been the same machine preset name!");
        ASSERT_TRUE(PumpUntilSent());
        EXPECT_TRUE(Traffic(core).empty());

        NameDialogTypes("Lounge 7");
        Menu(dlg, 3, ID_PRESET_SAVE_AS);
        EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), "Lounge 7");
        ASSERT_TRUE(PumpUntilMessage(WM_BATCH_PROGRESS));
        ASSERT_TRUE(PumpUntilSent()); // with the scheduler's turn after the batch
        // Six music blocks and eight output blocks go to slot 3.
        EXPECT_EQ(core.CountFrames(Filter(0xA1, kBlockMusic, -1, 3)), 6u);
        EXPECT_EQ(core.CountFrames(Filter(0xA1, kBlockOut, -1, 3)), 8u);
        EXPECT_EQ(core.ImageBytes(3, kOutBlockOffset, 8 * kOutBlockSize), Bytes(g_CurrentImage.out, 8 * kOutBlockSize));
        // Nine bytes, so the NUL after the name is checked too.
        EXPECT_EQ(core.ImageBytes(3, 0, 9), Padded("Lounge 7", 9));
        EXPECT_EQ(core.ImageBytes(0, 0, 8), Text("Lounge 7"));
        EXPECT_EQ(core.Snapshot().m_curPreset, 3);
        EXPECT_EQ(g_byCurPreset, 3);

        // Delete preset 4: only its blank name goes out.
        ClearDeviceLog();
        boxes.Answer(platform::IDYES).Answer(platform::IDYES);
        Menu(dlg, 4, ID_PRESET_DELETE);
        ASSERT_TRUE(PumpUntilSent());
        const std::vector<devsim::Frame> del = Traffic(core);
        ASSERT_EQ(del.size(), 1u);
        EXPECT_EQ(del[0].channel, SYS_ITEM_NAME);
        EXPECT_EQ(del[0].slot, 4);
        EXPECT_EQ(core.ImageBytes(4, 0, kImageNameSize), std::vector<uint8_t>(kImageNameSize, 0));
        // Deleting a preset that is not the current one leaves the current preset at 3.
        EXPECT_EQ(core.Snapshot().m_curPreset, 3);

        // Delete the current preset 3: its name and "no current preset".
        Menu(dlg, 3, ID_PRESET_DELETE);
        ASSERT_TRUE(PumpUntilSent());
        EXPECT_EQ(core.ImageBytes(3, 0, kImageNameSize), std::vector<uint8_t>(kImageNameSize, 0));
        EXPECT_EQ(core.Snapshot().m_curPreset, 0);
        EXPECT_EQ(g_byCurPreset, 0);
        EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), "");
    });
    EXPECT_EQ(boxes.Shown()[1].text, "Are you delete No.4 preset?");
    EXPECT_EQ(boxes.Shown()[2].text, "Are you delete No.3 preset?");
}

TEST_F(PresetDialogTest, OfflineTheDialogQueuesNothing)
{
    // Row 2 lists image 1; the six bytes include the NUL.
    std::memcpy(g_PresetImages[1].name, "Party", 6);
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        Menu(dlg, 2, ID_PRESET_LOAD); // silently ignored
        EXPECT_TRUE(ui.Messages().empty());
        EXPECT_FALSE(ui.ProgressShown());

        boxes.Answer(platform::IDYES);
        Menu(dlg, 2, ID_PRESET_DELETE); // asks, then nothing
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(dlg.Grid()->GetItemText(2, 1), "Party");

        NameDialogTypes("Away");
        Menu(dlg, 2, ID_PRESET_SAVE_AS); // kept here; the missing link is reported
        EXPECT_EQ(dlg.Grid()->GetItemText(2, 1), "Away");
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages().back(), "Connection failure!");
    });
    // Offline, every action must leave the command queue empty, while the save-as still changes
    // the local names below.
    EXPECT_EQ(session->Command().GetQueueCount(), 0);
    EXPECT_EQ(Bytes(g_PresetImages[1].name, 5), Padded("Away", 5));
    EXPECT_EQ(Bytes(g_CurrentImage.name, 5), Padded("Away", 5));
    // The local save does not make slot 2 the current preset.
    EXPECT_EQ(g_byCurPreset, 0);
}

TEST_F(PresetDialogTest, ALinkLostDuringARecallLeavesTheSettingAsItWasAndSaysSo)
{
    ConnectUsb(core);
    // Distinct patterns in slot 3, so a partly applied recall would show in the image comparison.
    core.SetImageBytes(3, kOutBlockOffset, Pattern(8 * kOutBlockSize, 77));
    core.SetImageBytes(3, kMusicBlockOffset, Pattern(6 * kMusicBlockSize, 5));
    const PresetImage imageBefore = g_CurrentImage;
    const int gainBefore = data->GetOutData(0)->GetGain();
    const uint8_t presetBefore = g_byCurPreset;
    // If preset 3 were already current, an unchanged g_byCurPreset would prove nothing.
    ASSERT_NE(presetBefore, 3);
    rx.Clear();

    // The device drops the link at a 0xA2 frame for output 3 of slot 3, partway through the
    // recall.
    core.AddFault({devsim::FailureMode::DropConnection, 1, Filter(0xA2, kBlockOut, 3, 3)});
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        // The first click selects row 3; the action button then starts the download.
        QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, [&] {
            QRect cell;
            dlg.Grid()->GetCellRect(3, 1, &cell);
            return cell.center();
        }());
        QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(CProgramDlg::IDC_ACTION), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return rx.Count(WM_LINK_FAILED) == 1 && !session->IsConnected(); }));
        ASSERT_TRUE(PumpUntilHandled());
        // The grid still lists slot 3's name "Cinema".
        EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), "Cinema");
    });
    EXPECT_EQ(owner.calls.front(), (testing_gui::RecordingPresetOwner::Call{"download", 3, 1}));
    EXPECT_EQ(rx.Count(WM_PRESET_DATA_READY), 0);
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back(), "Connection failure!");
    // Compared byte for byte, so the name must also be untouched.
    EXPECT_EQ(std::memcmp(&g_CurrentImage, &imageBefore, sizeof imageBefore), 0); // the name too
    EXPECT_EQ(data->GetOutData(0)->GetGain(), gainBefore);
    EXPECT_EQ(g_byCurPreset, presetBefore);
    EXPECT_EQ(g_bOnline, 0);
}

} // namespace
