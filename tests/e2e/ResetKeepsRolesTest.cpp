// The outputs' reset to defaults keeps what each output plays: after
// "File Data Error!" answered Yes (for the device's current setting, or for a
// recalled stored preset that was never stored), the data-lock dialog's reset
// and a USB unplug with the work going on offline, every default block
// carries the role the device's map gives its output. Whatever the user does
// next (a preset file saved and loaded back, a six-output file, a preset
// stored and recalled, Save All and Load All, a fresh program's connect), the
// device's map, each current block's role byte, the program's map, role
// menus and records, and both pages name the roles the device had before the
// reset, and the device holds what the step defines, byte for byte. A
// default block is an output reset wherever the program writes it (the
// tweeter guard included), and a map code outside the role table is no role.
#include <QFile>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"

namespace {

using namespace e2e;
using platform::IDYES;

// A used eight-output device: subwoofers on outputs 1 and 2 (not the roles a
// fresh program starts with), and the six-output device the program knew before.
constexpr Roles kMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};
constexpr Roles kSixMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0, 0};
constexpr uint8_t kSource = 2;
constexpr uint16_t kVolume = 44;

enum class Reset { FileDataErrorYes, RefusedRecallYes, LockDialogReset, UsbUnplug };
enum class Next { PresetFileRoundTrip, SixOutputFile, StoreAndRecall, SaveAllLoadAll, FreshConnect };

struct Case {
    Reset reset;
    Next next;
};

const char* Name(Reset r)
{
    switch (r) {
    case Reset::FileDataErrorYes: return "FileDataErrorYes";
    case Reset::RefusedRecallYes: return "RefusedRecallYes";
    case Reset::LockDialogReset: return "LockDialogReset";
    case Reset::UsbUnplug: return "UsbUnplug";
    }
    return "";
}

const char* Name(Next n)
{
    switch (n) {
    case Next::PresetFileRoundTrip: return "PresetFileRoundTrip";
    case Next::SixOutputFile: return "SixOutputFile";
    case Next::StoreAndRecall: return "StoreAndRecall";
    case Next::SaveAllLoadAll: return "SaveAllLoadAll";
    case Next::FreshConnect: return "FreshConnect";
    }
    return "";
}

void PrintTo(const Case& c, std::ostream* os) { *os << Name(c.reset) << "Then" << Name(c.next); }

class ResetKeepsRolesTest : public MainWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    bool Usb() const { return GetParam().reset == Reset::UsbUnplug; }

    // The program first knew a six-output device and kept a preset file of
    // it; then the eight-output device, with its own levels, stored presets,
    // source and volume.
    void StartUsed()
    {
        PrepareDevice(6, kSixMap, kSixMap, 100, kVolume);
        core.SetInputSource(kSource, legal::kSecondSourceNone);
        Connect();
        m_sixFile = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "six");
        ASSERT_FALSE(m_sixFile.isEmpty());
        Disconnect();
        PrepareDevice(8, kMap, kMap, 200, kVolume);
        core.SetInputSource(kSource, legal::kSecondSourceNone);
        boxes.Clear();
    }
    // Connects over USB in the unplug's case, plugging the device in unless
    // it still is, else over WiFi.
    void ConnectAsTheCaseDoes(bool plugIn = true)
    {
        if (Usb() && plugIn)
            ConnectUsb();
        else if (Usb())
            OpenUsb();
        else
            Connect();
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    }
    void ExpectRoles(const std::string& when)
    {
        EXPECT_EQ(DeviceRoleFaults(kMap), "") << when;
        EXPECT_EQ(ProgramRoleFaults(kMap), "") << when;
    }
    // The device holds `expected`: the current setting from byte `from` on
    // (names aside), every stored preset, items 2 and 5 and the map.
    void ExpectDevice(const devsim::DeviceState& expected, size_t from, const std::string& when) const
    {
        ExpectDeviceHolds(core.Snapshot(), expected, when, from);
    }
    // `before` with the current setting's output blocks the device holds now:
    // a reset's defaults, whose roles ExpectRoles checks.
    devsim::DeviceState WithOutputsOfNow(devsim::DeviceState before) const
    {
        const Image now = core.Snapshot().m_images[0];
        std::memcpy(before.m_images[0].data() + OutAt(0), now.data() + OutAt(0), OutAt(kMaxOutputs) - OutAt(0));
        return before;
    }
    void Settle()
    {
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    void Load(int command, const QString& path)
    {
        LoadThroughMenu(command, path, ReadFile(path));
        Settle();
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    }
    // The one "File Data Error!" was shown and answered.
    void ExpectOneFileDataError()
    {
        EXPECT_EQ(boxes.Count(), 1);
        if (boxes.Count() > 0) {
            EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
        }
    }

    // --- the resets; each leaves the device connected and its default
    // blocks written to it.
    void ResetByFileDataError()
    {
        // A link group outside the table in output 4 of the current setting.
        core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
        const devsim::DeviceState before = core.Snapshot();
        boxes.Answer(IDYES);
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() >= 1 && g_bOnline == 1; }));
        Settle();
        ExpectOneFileDataError();
        ExpectRoles("after Yes");
        ExpectDevice(WithOutputsOfNow(before), kImageNameSize, "after Yes");
    }
    void ResetByRefusedRecall()
    {
        ConnectAsTheCaseDoes();
        // Stored preset 4 was never stored on this device: its blocks are zero.
        core.SetImageBytes(4, kMusicBlockOffset, std::vector<uint8_t>(OutAt(kMaxOutputs) - kMusicBlockOffset, 0));
        const devsim::DeviceState before = core.Snapshot();
        Roles mapWhenAsked{};
        boxes.Answer(IDYES);
        boxes.OnShown([&] {
            // Whatever the recall queued before asking has reached the device.
            EXPECT_TRUE(PumpUntil([&] { return view->Command().GetQueueCount() == 0; }));
            const devsim::DeviceState s = core.Snapshot();
            std::copy_n(s.m_outputMap.begin(), kMaxOutputs, mapWhenAsked.begin());
        });
        RecallDevicePreset(4, [&] { return boxes.Count() >= 1 && g_bBusy == 0 && g_bOnline == 1; });
        boxes.OnShown({});
        Settle();
        ExpectOneFileDataError();
        EXPECT_EQ(Hex(mapWhenAsked.data(), kMaxOutputs), Hex(kMap.data(), kMaxOutputs)) << "the map while the box asked";
        ExpectRoles("after Yes");
        // The music inputs are the defaults now; the rest is as it was.
        devsim::DeviceState expected = before;
        expected.m_images[0] = core.Snapshot().m_images[0];
        ExpectDevice(expected, 0, "after Yes");
    }
    void ResetByLockDialog()
    {
        // The setting was locked; a program that does not know the password
        // connects and chooses the lock dialog's reset.
        ConnectAsTheCaseDoes();
        ToggleDataLock("123456");
        StartProgram();
        ConnectAsTheCaseDoes();
        ASSERT_EQ(g_bDataLocked, 1);
        ExpectRoles("while locked");
        const devsim::DeviceState before = core.Snapshot();
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_DATA_LOCK_SECOND), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: the click ended the dialog
        });
        view->OnDataLockButton();
        ASSERT_EQ(script.Shown(), 1);
        Settle();
        EXPECT_EQ(g_bDataLocked, 0);
        EXPECT_NE(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ExpectRoles("after the reset");
        ExpectDevice(WithOutputsOfNow(before), kImageNameSize, "after the reset");
    }
    void ResetByUnplug()
    {
        ConnectAsTheCaseDoes();
        const devsim::DeviceState before = core.Snapshot();
        // The removal reaches the program first: a pull seen first as a
        // failed read is a link failure, which resets nothing.
        bus->DetachReportedFirst("fake-hid-1");
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() >= 1; }));
        testing_gui::ProcessEvents();
        EXPECT_EQ(ProgramRoleFaults(kMap), "") << "offline after the unplug";
        // The work goes on offline and is kept in a file...
        const QString offline = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "offline");
        ASSERT_FALSE(offline.isEmpty());
        EXPECT_EQ(BlockRolesOf(CurrentOf(ReadFile(offline), false), kMaxOutputs), kMap) << "the file saved offline";
        // ...which reaches the device once it is back.
        boxes.Clear();
        ConnectUsb();
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        Load(ID_LOAD_PRESET_FILE, offline);
        ExpectRoles("after the file saved offline was loaded");
        ExpectDevice(WithOutputsOfNow(before), kImageNameSize, "after the offline work reached the device");
    }

    // --- what the user does next.
    void SaveAndLoadBack()
    {
        const devsim::DeviceState before = core.Snapshot();
        const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "after-reset");
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(BlockRolesOf(CurrentOf(ReadFile(path), false), kMaxOutputs), kMap) << "the saved file's blocks";
        Load(ID_LOAD_PRESET_FILE, path);
        ExpectRoles("after the file was loaded back");
        ExpectDevice(before, kImageNameSize, "after the file was loaded back");
    }
    void LoadSixOutputFile()
    {
        devsim::DeviceState expected = core.Snapshot();
        const Image file = CurrentOf(ReadFile(m_sixFile), false);
        ASSERT_EQ(BlockRolesOf(file, 6), kSixMap);
        // The file's music inputs and outputs 1-6; the device's own 7 and 8.
        std::memcpy(expected.m_images[0].data() + kMusicBlockOffset, file.data() + kMusicBlockOffset,
                    OutAt(6) - kMusicBlockOffset);
        Load(ID_LOAD_PRESET_FILE, m_sixFile);
        ExpectRoles("after the six-output file");
        ExpectDevice(expected, kImageNameSize, "after the six-output file");
    }
    void StoreAndRecall()
    {
        devsim::DeviceState expected = core.Snapshot();
        StoreDevicePreset(2, "Kept");
        // Stored preset 2 holds the current setting under its new name.
        std::memcpy(expected.m_images[2].data(), core.Snapshot().m_images[2].data(), kImageNameSize);
        std::memcpy(expected.m_images[2].data() + kMusicBlockOffset, expected.m_images[0].data() + kMusicBlockOffset,
                    OutAt(kMaxOutputs) - kMusicBlockOffset);
        ExpectDevice(expected, kImageNameSize, "after the store");
        EXPECT_EQ(BlockRolesOf(core.Snapshot().m_images[2], kMaxOutputs), kMap) << "the stored preset's blocks";

        ClearDeviceLog();
        RecallDevicePreset(2, [&] {
            return core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0}) >= size_t(kMaxOutputs)
                && g_bOnline == 1 && g_bBusy == 0;
        });
        Settle();
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ExpectRoles("after the recall");
        std::memcpy(expected.m_images[0].data() + kMusicBlockOffset, expected.m_images[2].data() + kMusicBlockOffset,
                    OutAt(kMaxOutputs) - kMusicBlockOffset);
        ExpectDevice(expected, kImageNameSize, "after the recall");
    }
    void SaveAllAndLoadAll()
    {
        const devsim::DeviceState before = core.Snapshot();
        const QString path = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
        ASSERT_FALSE(path.isEmpty());
        const QByteArray backup = ReadFile(path);
        EXPECT_EQ(MapOf(backup), kMap) << "the backup's map";
        EXPECT_EQ(BlockRolesOf(CurrentOf(backup, true), kMaxOutputs), kMap) << "the backup's current blocks";
        Load(ID_LOAD_ALL_FILE, path);
        ExpectRoles("after Load All");
        // The stored presets the backup holds are named as it names them; one
        // it left empty (never stored on the device) sends nothing.
        devsim::DeviceState expected = before;
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            const Image stored = StoredOf(backup, slot);
            if (std::any_of(stored.begin() + OutAt(0), stored.begin() + OutAt(kMaxOutputs), [](uint8_t b) { return b; }))
                std::memcpy(expected.m_images[size_t(slot)].data(), stored.data(), kImageNameSize);
        }
        ExpectDevice(expected, kImageNameSize, "after Load All");
    }
    void ConnectFresh()
    {
        const devsim::DeviceState before = core.Snapshot();
        StartProgram();
        boxes.Clear();
        ConnectAsTheCaseDoes(false);
        ExpectRoles("after a fresh program's connect");
        // (The connect writes the current setting's name back as it read it.)
        ExpectDevice(before, kImageNameSize, "after a fresh program's connect");
    }

    QString m_sixFile;
};

TEST_P(ResetKeepsRolesTest, RolesOfTheMapSurviveTheResetAndWhatFollows)
{
    StartUsed();
    if (HasFatalFailure())
        return;
    switch (GetParam().reset) {
    case Reset::FileDataErrorYes: ResetByFileDataError(); break;
    case Reset::RefusedRecallYes: ResetByRefusedRecall(); break;
    case Reset::LockDialogReset: ResetByLockDialog(); break;
    case Reset::UsbUnplug: ResetByUnplug(); break;
    }
    if (HasFatalFailure())
        return;
    boxes.Clear();
    switch (GetParam().next) {
    case Next::PresetFileRoundTrip: SaveAndLoadBack(); break;
    case Next::SixOutputFile: LoadSixOutputFile(); break;
    case Next::StoreAndRecall: StoreAndRecall(); break;
    case Next::SaveAllLoadAll: SaveAllAndLoadAll(); break;
    case Next::FreshConnect: ConnectFresh(); break;
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Reset r : {Reset::FileDataErrorYes, Reset::RefusedRecallYes, Reset::LockDialogReset, Reset::UsbUnplug})
        for (Next n : {Next::PresetFileRoundTrip, Next::SixOutputFile, Next::StoreAndRecall, Next::SaveAllLoadAll,
                       Next::FreshConnect})
            cases.push_back({r, n});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetKeepsRolesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.reset)) + "Then" + Name(info.param.next);
                         });

// A default block on a tweeter output is an output reset wherever the program
// writes it: in the current setting ("File Data Error!" Yes) and in a stored
// preset (a six-output backup loaded onto an eight-output device whose
// stored preset 3 was never stored). Outputs 7 and 8 play the front tweeters,
// so their reset blocks carry the guard's crossover, the reset's mix and
// their roles; the device plays them so once the block is in its current
// setting, and the output page shows it.
constexpr Roles kTweeterMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x01, 0x07};
constexpr int kNeverStored = 3;

// A window test that settles and then compares the device's whole bytes.
class DeviceBytesTest : public MainWindowFixture {
protected:
    void Settle()
    {
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    // The device holds `expected`: every image (names aside), items 2 and 5
    // and the map.
    void ExpectDevice(const devsim::DeviceState& expected, const std::string& when) const
    {
        ExpectDeviceHolds(core.Snapshot(), expected, when, kImageNameSize, kImageNameSize);
    }
};

enum class DefaultIn { CurrentSetting, StoredPreset };

class TweeterResetBlockTest : public DeviceBytesTest, public ::testing::WithParamInterface<DefaultIn> {
protected:
    // What each output plays in the program: its map, role table, record
    // and image block. (This map puts a tweeter beside a mid-tweeter on each
    // front side, which the role menus keep apart: their menu states are
    // not judged here.)
    void ExpectProgramRoles()
    {
        std::lock_guard lock(g_csSend);
        for (int o = 0; o < kMaxOutputs; ++o) {
            const int want = kTweeterMap[size_t(o)];
            EXPECT_EQ(g_byOutputMap[o], want) << "output " << o + 1 << ": program map";
            EXPECT_EQ(OutputRole(o), want) << "output " << o + 1 << ": role table";
            EXPECT_EQ(app->Document()->m_data.GetOutData(o)->GetRole(), want) << "output " << o + 1 << ": record";
            EXPECT_EQ(g_CurrentImage.out[o].bytes[kOutRoleByte], want) << "output " << o + 1 << ": image block";
        }
    }
    // Outputs 7 and 8 chosen on their strips: the output page shows the
    // guard's crossover, as the records hold it.
    void ExpectTweetersOnTheOutputPage()
    {
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
        testing_gui::ProcessEvents();
        COutputDlg& page = *view->OutputPage();
        ASSERT_TRUE(page.isVisible());
        for (int o : {6, 7}) {
            QTest::mouseClick(view->Strip(o)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
            testing_gui::ProcessEvents();
            ASSERT_EQ(g_nCurOutput, o);
            EXPECT_EQ(page.m_editHpf.text().toStdString(), "1000Hz") << "output " << o + 1;
            EXPECT_EQ(page.m_editLpf.text().toStdString(), "20000Hz") << "output " << o + 1;
            EXPECT_EQ(app->Document()->m_data.GetOutData(o)->GetHPF()->GetFreq(), 1000) << "output " << o + 1;
        }
    }
};

TEST_P(TweeterResetBlockTest, TheDefaultBlockOfATweeterIsGuarded)
{
    // The program knew a six-output device and kept a backup of it.
    PrepareDevice(6, kSixMap, kSixMap, 100, kVolume);
    Connect();
    const QString backup = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "six");
    ASSERT_FALSE(backup.isEmpty());
    Disconnect();
    // A used eight-output device with its own levels, whose stored preset 3
    // was never stored.
    PrepareDevice(8, kTweeterMap, kTweeterMap, 200, kVolume);
    core.SetImageBytes(kNeverStored, 0, std::vector<uint8_t>(dev::kImageSize, 0));
    boxes.Clear();

    if (GetParam() == DefaultIn::CurrentSetting) {
        // A link group outside the table in output 4 of the current setting.
        core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
        devsim::DeviceState expected = core.Snapshot();
        boxes.Answer(IDYES);
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() >= 1 && g_bOnline == 1; }));
        Settle();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
        for (int o = 0; o < kMaxOutputs; ++o) {
            const std::vector<uint8_t> reset = ResetBlock(o, kTweeterMap[size_t(o)]);
            std::memcpy(expected.m_images[0].data() + OutAt(o), reset.data(), kOutBlockSize);
        }
        ExpectDevice(expected, "after Yes");
    } else {
        StartProgram();
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        const QByteArray file = ReadFile(backup);
        devsim::DeviceState expected = core.Snapshot();
        LoadThroughMenu(ID_LOAD_ALL_FILE, backup, file);
        Settle();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        // The backup's music inputs and outputs 1-6 everywhere; outputs 7 and
        // 8 keep the device's blocks, but in the preset it never stored, where
        // they get their reset blocks. The backup's items and its map's roles
        // for outputs 1-6 are the device's own.
        for (int slot = 0; slot <= kPresetSlots; ++slot) {
            const Image from = slot == 0 ? CurrentOf(file, true) : StoredOf(file, slot);
            std::memcpy(expected.m_images[size_t(slot)].data() + kMusicBlockOffset, from.data() + kMusicBlockOffset,
                        OutAt(6) - kMusicBlockOffset);
        }
        for (int o : {6, 7}) {
            const std::vector<uint8_t> reset = ResetBlock(o, kTweeterMap[size_t(o)]);
            std::memcpy(expected.m_images[kNeverStored].data() + OutAt(o), reset.data(), kOutBlockSize);
        }
        ExpectDevice(expected, "after Load All");

        // Recalled, stored preset 3 plays its blocks as stored.
        core.ClearLog();
        RecallDevicePreset(kNeverStored, [&] {
            return core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = kNeverStored, .row = 0})
                    >= size_t(kMaxOutputs)
                && g_bOnline == 1 && g_bBusy == 0;
        });
        Settle();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        std::memcpy(expected.m_images[0].data() + kMusicBlockOffset,
                    expected.m_images[kNeverStored].data() + kMusicBlockOffset, OutAt(kMaxOutputs) - kMusicBlockOffset);
        ExpectDevice(expected, "after the recall of preset 3");
    }
    EXPECT_EQ(DeviceRoleFaults(kTweeterMap), "");
    ExpectProgramRoles();
    ExpectTweetersOnTheOutputPage();
}

INSTANTIATE_TEST_SUITE_P(Where, TweeterResetBlockTest,
                         ::testing::Values(DefaultIn::CurrentSetting, DefaultIn::StoredPreset),
                         [](const ::testing::TestParamInfo<DefaultIn>& info) {
                             return std::string(info.param == DefaultIn::CurrentSetting ? "CurrentSetting"
                                                                                        : "StoredPreset");
                         });

// A used device whose map gives output 5 the code 0x19, one past the role
// table, while its blocks carry roles of the table: the connect takes that
// code as no role and sends the corrected map back. With data the table
// refuses (one output level above 0 dB), "File Data Error!" Yes writes no
// role into output 5's reset block. Either way a preset file saved right
// after the connect loads back, and the next connect raises no box.
constexpr Roles kBlockRoles{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};
constexpr Roles kMapOutsideTheTable{0x03, 0x09, 0x04, 0x0a, 0x19, 0x12, 0x16, 0x17};
constexpr Roles kMapTaken{0x03, 0x09, 0x04, 0x0a, 0x00, 0x12, 0x16, 0x17};

enum class DeviceData { Legal, OneLevelOutsideTheTable };

class MapCodeOutsideTheTableTest : public DeviceBytesTest, public ::testing::WithParamInterface<DeviceData> {
protected:
};

TEST_P(MapCodeOutsideTheTableTest, IsNoRoleAndTheCorrectedMapGoesBack)
{
    const bool refused = GetParam() == DeviceData::OneLevelOutsideTheTable;
    // The program knew a six-output device before.
    PrepareDevice(6, kSixMap, kSixMap, 100, kVolume);
    Connect();
    Disconnect();
    PrepareDevice(8, kBlockRoles, kBlockRoles, 300, kVolume);
    core.Modify([](devsim::DeviceState& s) { std::copy(kMapOutsideTheTable.begin(), kMapOutsideTheTable.end(), s.m_outputMap.begin()); });
    if (refused) // output 2 at level 700
        core.SetImageBytes(0, OutAt(1) + size_t(kOutRowBasic) * kRowSize + 2, {0xbc, 0x02});
    devsim::DeviceState expected = core.Snapshot();
    std::copy(kMapTaken.begin(), kMapTaken.end(), expected.m_outputMap.begin());

    boxes.Clear();
    boxes.Answer(IDYES);
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline == 1 && boxes.Count() >= (refused ? 1 : 0); }));
    Settle();
    if (refused) {
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
        for (int o = 0; o < kMaxOutputs; ++o) {
            const std::vector<uint8_t> reset = ResetBlock(o, kMapTaken[size_t(o)]);
            std::memcpy(expected.m_images[0].data() + OutAt(o), reset.data(), kOutBlockSize);
        }
    } else {
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    }
    // Legal data stays on the device as it was until a load sends it:
    // there output 5's block keeps the role 0x0f.
    ExpectDevice(expected, "after the connect");
    EXPECT_EQ(ProgramRoleFaults(kMapTaken), "") << "after the connect";

    const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "connected");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(Hex(BlockRolesOf(CurrentOf(ReadFile(path), false), kMaxOutputs).data(), kMaxOutputs),
              Hex(kMapTaken.data(), kMaxOutputs))
        << "the saved file's blocks";
    boxes.Clear();
    LoadThroughMenu(ID_LOAD_PRESET_FILE, path, ReadFile(path));
    Settle();
    EXPECT_EQ(boxes.Count(), 0) << "the load showed" << BoxTexts();
    // The file's blocks went out: output 5's without a role, output 1's
    // marker saying the setting is not locked.
    expected.m_images[0][OutAt(4) + kOutRoleByte] = 0;
    expected.m_images[0][OutAt(0) + kOutLockMarkerByte] = kLockMarkerClear;
    ExpectDevice(expected, "after the file was loaded back");
    EXPECT_EQ(DeviceRoleFaults(kMapTaken), "") << "after the file was loaded back";

    StartProgram();
    boxes.Clear();
    Connect();
    Settle();
    EXPECT_EQ(boxes.Count(), 0) << "the next connect showed" << BoxTexts();
    ExpectDevice(expected, "after the next connect");
    EXPECT_EQ(ProgramRoleFaults(kMapTaken), "") << "after the next connect";
}

INSTANTIATE_TEST_SUITE_P(Device, MapCodeOutsideTheTableTest,
                         ::testing::Values(DeviceData::Legal, DeviceData::OneLevelOutsideTheTable),
                         [](const ::testing::TestParamInfo<DeviceData>& info) {
                             return std::string(info.param == DeviceData::Legal ? "Legal" : "OneLevelOutsideTheTable");
                         });

} // namespace
