// Links that open while a box shows, onto units in a used state: a unit
// whose data an earlier program locked, found by the start-up connect once
// the box is answered; a six-output unit found by the WiFi link's own
// reconnect after the window showed eight outputs, then a preset file saved
// and loaded again; a unit found the same way whose stored presets are
// partly filled, then recalls of a filled and of an empty stored preset;
// and a map file loaded before the WiFi link drops and comes back with no
// box showing. Unit A is a used eight-output device, unit B a used six-output one (see
// TwoUnitsFixture).
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "TwoUnitsFixture.h"
#include "app/HMX270Doc.h"
#include "pages/output/OutputDlg.h"
#include "presets/LockedPageDlg.h"

namespace e2e {
namespace {

class RelinkUsedStatesTest : public TwoUnitsFixture {
protected:
    // Unit A is open over WiFi; unit B answers at the module's address while
    // the presets dialog shows, and is read once the dialog is answered.
    void RelinkToBInsideABox()
    {
        ConnectAOverWifi();
        ASSERT_TRUE(ConnectSettled());
        ASSERT_EQ(g_nOutChannels, 8);
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog&) {
            DropWifi(&other);
            EXPECT_TRUE(view->IsRelinkHeld()) << "the link was not held inside the box";
            return platform::IDCANCEL;
        });
        PresetMenu(ID_MODE_EXPORT);
        ASSERT_EQ(script.Shown(), 1);
        ASSERT_TRUE(SettledOn(other)) << BoxTexts();
        ASSERT_EQ(g_nConnectType, 2);
    }
    int VisibleStrips() const
    {
        int n = 0;
        for (int o = 0; o < kMaxOutputs; ++o)
            n += view->Strip(o)->isVisible() ? 1 : 0;
        return n;
    }
};

// ------------------------------- a locked unit found by the start-up connect

enum class Box { QuitPromptCancel, FileDialog };

class LockedUnitAtStartUpTest : public RelinkUsedStatesTest, public ::testing::WithParamInterface<Box> {};

TEST_P(LockedUnitAtStartUpTest, TheLockIsReadAsAtAnyConnect)
{
    // An earlier program locked unit A's data.
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    Connect();
    ToggleDataLock("s3 ret");
    ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", 1);
    ASSERT_EQ(g_bDataLocked, 0);
    const devsim::DeviceState before = core.Snapshot();
    PlugInUnseen(core);
    boxes.Clear();

    if (GetParam() == Box::QuitPromptCancel) {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            FireStartUpConnect();
            EXPECT_FALSE(view->IsConnected()) << "the start-up connect did not wait for the prompt";
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDCANCEL), Qt::LeftButton);
            return platform::IDCANCEL;
        });
        EXPECT_FALSE(view->OnCloseButton());
        ASSERT_EQ(script.Shown(), 1);
    } else {
        // A preset file's save dialog, answered with nothing chosen.
        CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
            FireStartUpConnect();
            EXPECT_FALSE(view->IsConnected()) << "the start-up connect did not wait for the file dialog";
            return QString();
        });
        PresetMenu(ID_SAVE_PRESET_FILE);
        CHMX270View::SetFileChooserForTesting({});
    }
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected() && g_bOnline == 1; })) << BoxTexts();
    ASSERT_TRUE(ConnectSettled(core)) << BoxTexts();
    ASSERT_TRUE(PumpUntilIdle());
    ExpectOpenOverUsb(core);
    EXPECT_EQ(g_bDataLocked, 1) << "the unit's lock was not read";
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_EQ(view->DataLockButton()->GetCheck(), 1);
    ExpectDeviceHolds(core.Snapshot(), before, "unit A");
}

INSTANTIATE_TEST_SUITE_P(Boxes, LockedUnitAtStartUpTest, ::testing::Values(Box::QuitPromptCancel, Box::FileDialog),
                         [](const ::testing::TestParamInfo<Box>& info) {
                             return std::string(info.param == Box::QuitPromptCancel ? "QuitPromptCancel" : "FileDialog");
                         });

// ------------------------- a six-output unit found by the relink, then a file

TEST_F(RelinkUsedStatesTest, SixOutputUnitFoundByTheRelinkKeepsItsBytesThroughAPresetFileSavedAndLoaded)
{
    const devsim::DeviceState bBefore = other.Snapshot();
    RelinkToBInsideABox();
    EXPECT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(VisibleStrips(), 6);
    ExpectWindowShows(other);

    const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "B");
    ASSERT_FALSE(path.isEmpty()) << BoxTexts();
    EXPECT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(VisibleStrips(), 6);
    const QByteArray bytes = ReadFile(path);

    int outputsSeen = 6;
    boxes.OnShown([&] { outputsSeen = std::max(outputsSeen, g_nOutChannels); });
    LoadThroughMenu(ID_LOAD_PRESET_FILE, path, bytes);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    boxes.OnShown({});
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(outputsSeen, 6);
    EXPECT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(VisibleStrips(), 6);
    ExpectWindowShows(other);
    // The load leaves B's setting in the file's lock state, marked clear.
    devsim::DeviceState expected = bBefore;
    expected.m_images[0][OutAt(0) + kOutLockMarkerByte] = kLockMarkerClear;
    ExpectDeviceHolds(other.Snapshot(), expected, "unit B");
    ExpectDeviceHolds(core.Snapshot(), aAtDrop, "unit A");
}

// ------------------- partly filled stored presets on the unit found, recalled

// A recall on unit B found by the relink does what the same recall does on
// B connected plainly over USB: the same boxes, bytes and levels.
struct RecallCase {
    const char* name;
    int slot;
};

class RelinkRecallTest : public RelinkUsedStatesTest, public ::testing::WithParamInterface<RecallCase> {
protected:
    static constexpr int kEmptySlot = 4;
    void SetUp() override
    {
        RelinkUsedStatesTest::SetUp();
        // Unit B never stored preset 4: its blocks are zero.
        other.SetImageBytes(kEmptySlot, kMusicBlockOffset,
                            std::vector<uint8_t>(OutAt(kMaxOutputs) - kMusicBlockOffset, 0));
        other.SetImageBytes(kEmptySlot, 0, std::vector<uint8_t>(kImageNameSize, 0));
    }
    void Recall(devsim::DeviceCore& unit, int slot)
    {
        boxes.Answer(platform::IDYES);
        unit.ClearLog();
        // The recall has begun once the unit got its first request for the
        // stored preset: a status poll alone says nothing (the double click
        // is handled only once the dialog's loop runs again).
        RecallDevicePreset(slot, [&] {
            return unit.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = slot}) > 0 && g_bBusy == 0
                && view->Command().GetQueueCount() == 0;
        });
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    }
};

TEST_P(RelinkRecallTest, ARecallOnTheUnitFoundDoesWhatItDoesOnAUnitConnectedPlainly)
{
    const RecallCase& c = GetParam();
    const devsim::DeviceState bBefore = other.Snapshot();

    // The same recall on B connected plainly over USB.
    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", 1);
    bus->Attach(other, kPath);
    ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    boxes.Clear();
    Recall(other, c.slot);
    const devsim::DeviceState reference = other.Snapshot();
    const QStringList referenceBoxes = [&] {
        QStringList l;
        for (int i = 0; i < boxes.Count(); ++i)
            l << boxes.Shown()[size_t(i)].text;
        return l;
    }();
    std::vector<int> referenceLevels;
    for (int o = 0; o < 6; ++o)
        referenceLevels.push_back(view->Strip(o)->LevelPos());

    // B as it was, found by the relink in a fresh program.
    Disconnect();
    bus->Detach(kPath);
    other.Modify([&](devsim::DeviceState& s) { s = bBefore; });
    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", 1);
    boxes.Clear();
    RelinkToBInsideABox();
    boxes.Clear();
    Recall(other, c.slot);
    QStringList shown;
    for (int i = 0; i < boxes.Count(); ++i)
        shown << boxes.Shown()[size_t(i)].text;
    EXPECT_EQ(shown.join(" | ").toStdString(), referenceBoxes.join(" | ").toStdString());
    ExpectDeviceHolds(other.Snapshot(), reference, "unit B", 0, 0);
    EXPECT_EQ(g_nOutChannels, 6);
    for (int o = 0; o < 6; ++o)
        EXPECT_EQ(view->Strip(o)->LevelPos(), referenceLevels[size_t(o)]) << "strip " << o + 1;
    ExpectDeviceHolds(core.Snapshot(), aAtDrop, "unit A");
}

INSTANTIATE_TEST_SUITE_P(Slots, RelinkRecallTest,
                         ::testing::Values(RecallCase{"Filled", 2}, RecallCase{"NeverStored", 4}),
                         [](const ::testing::TestParamInfo<RecallCase>& info) { return std::string(info.param.name); });

// ------------------------- a map file loaded, then the WiFi link drops

// Unit A loads a map file that makes output 3 a tweeter and output 5 the
// woofer; the module drops the link and A answers again with no box showing,
// so the reconnect sends the setting again. A then holds what the load left,
// and a fresh program's connect finds it consistent and asks nothing.
TEST_F(RelinkUsedStatesTest, AMapLoadSurvivesTheReconnectAndAFreshConnectAsksNothing)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
    QTest::mouseClick(view->Strip(2)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurOutput, 2);
    auto mapCommand = [&](int id, const QString& path) {
        AnswerFileDialogs(path);
        view->OutputPage()->SendMessage(platform::WM_COMMAND, platform::WPARAM(id), 0);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    };
    const QString path = dir.filePath("Speakers.chac");
    mapCommand(COutputDlg::IDC_MAP_SAVE, dir.filePath("Speakers"));
    QByteArray bytes = ReadFile(path);
    ASSERT_FALSE(bytes.isEmpty());
    const qsizetype mapAt = bytes.size() - qsizetype(kMaxOutputs + size_t(8) * CHMX270Doc::kMapRecordSize);
    Roles file = kMapA;
    file[2] = 0x01;
    file[4] = 0x03;
    for (int o = 0; o < kMaxOutputs; ++o)
        bytes[mapAt + o] = char(file[size_t(o)]);
    // Output 3's crossover in the file: 500 Hz to 800 Hz (each side's slope before its type).
    const uint8_t xover[kRowSize] = {0xf4, 0x01, 0x01, 0x01, 0x20, 0x03, 0x01, 0x01};
    char* record = bytes.data() + mapAt + kMaxOutputs + 2 * CHMX270Doc::kMapRecordSize;
    std::memcpy(record, xover, kRowSize);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    boxes.Clear();
    mapCommand(COutputDlg::IDC_MAP_LOAD, path);
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    ASSERT_EQ(DeviceRoleFaults(file), "");
    const devsim::DeviceState afterLoad = core.Snapshot();
    const std::vector<uint8_t> tweeter = core.ImageBytes(0, OutAt(2) + size_t(kOutRowXover) * kRowSize, kRowSize);
    EXPECT_EQ(Hex(tweeter.data(), kRowSize), "e8 3 1 1 20 4e 1 1") << "the tweeter's guard";

    DropWifi();
    ASSERT_FALSE(view->IsRelinkHeld());
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), afterLoad, "unit A after the reconnect");
    EXPECT_EQ(DeviceRoleFaults(file), "") << "after the reconnect";
    EXPECT_EQ(ProgramRoleFaults(file), "") << "after the reconnect";
    ExpectWindowShows(core);

    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(DeviceRoleFaults(file), "") << "after a fresh connect";
    EXPECT_EQ(ProgramRoleFaults(file), "") << "after a fresh connect";
    ExpectDeviceHolds(core.Snapshot(), afterLoad, "unit A after a fresh connect");
}

} // namespace
} // namespace e2e
