// The master code at the login through the main window: the device restores
// its factory settings, and the program reads it again, so that the window
// and the next load start from what the device then holds: the factory's
// levels, roles (the map, the role menus), source, second source and master
// volume. The device was locked by this program and had its own levels, roles
// and system items (its own roles on outputs 7 and 8, and the user's source
// with a second source); after the reset a locked six-output preset
// file is loaded onto it, once with roles the factory map keeps and once
// taking the factory roles of outputs 7 and 8. The device must end with the
// file's blocks on outputs 1-6, its factory blocks on outputs 7 and 8, all
// eight in the file's lock state, and its factory values everywhere else; a
// fresh program then connects without a box.
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "devsim/DeviceLayout.h"
#include "devsim/DeviceState.h"
#include "model/DeviceConstants.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "platform/ByteOrder.h"
#include "presets/LockedPageDlg.h"
#include "presets/PWDlg.h"
#include "presets/PassWordEdit.h"
#include "widgets/XPButton.h"

namespace {

using namespace e2e;

constexpr size_t kBasicRow = size_t(kOutRowBasic) * kRowSize;
constexpr size_t kGainByte = kBasicRow + 2;
constexpr size_t kRoleByte = kBasicRow + 7;
constexpr size_t kFactoryGain = 600;
const QString kRestoring = QStringLiteral("Restoring factory settings, please wait\u00B7\u00B7\u00B7");

// The device before its reset plays its own roles on outputs 7 and 8.
constexpr Roles kUsedRoles{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x05, 0x0b};
// The preset file's roles: those the factory map gives outputs 1-6, or the
// factory roles of outputs 7 and 8 on outputs 5 and 6.
constexpr Roles kFileKeeps{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0, 0};
constexpr Roles kFileTakes{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};

class MasterCodeResetTest : public e2e::MainWindowFixture, public testing::WithParamInterface<bool> {
protected:
    // A used device: its own level on every output, its own roles.
    void PrepareDevice(int outputs, const Roles& roles, int gainBase)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        for (int o = 0; o < kMaxOutputs; ++o) {
            std::vector<uint8_t> block = core.ImageBytes(0, OutAt(o), kOutBlockSize);
            platform::WriteLE16(block.data() + kGainByte, uint16_t(gainBase + o));
            block[kRoleByte] = roles[size_t(o)];
            core.SetImageBytes(0, OutAt(o), block);
        }
        core.Modify([&](devsim::DeviceState& s) { std::copy(roles.begin(), roles.end(), s.m_outputMap.begin()); });
    }
    bool BoxShown(const QString& text) const
    {
        for (const auto& box : boxes.Shown())
            if (box.text == text)
                return true;
        return false;
    }
    // Frames requesting the current setting's output blocks after the device
    // got the factory reset.
    size_t OutputReadsAfterReset() const
    {
        size_t reads = 0;
        bool reset = false;
        for (const devsim::Frame& f : core.ReceivedFrames()) {
            reset |= f.command == dev::kCmdWrite && f.type == kBlockSystem && f.channel == SYS_ITEM_FACTORY_RESET;
            reads += reset && f.command == dev::kCmdRequest && f.type == kBlockOut && f.slot == 0;
        }
        return reads;
    }
    // What the program holds and the window shows of the outputs, their
    // roles, the lock, the source and the master volume, against the factory
    // device.
    std::string WindowFaults(const devsim::DeviceState& factory)
    {
        std::ostringstream faults;
        if (g_bDataLocked)
            faults << " the program counts the data as locked;";
        if (view->LockPage()->isVisible())
            faults << " the lock cover page shows;";
        if (view->DataLockButton()->GetCheck())
            faults << " the lock button is checked;";
        const devsim::DeviceState now = core.Snapshot();
        for (int o = 0; o < kMaxOutputs; ++o) {
            const int want = factory.m_outputMap[size_t(o)];
            const auto check = [&](const char* where, int got) {
                if (got != want)
                    faults << " output " << o + 1 << ' ' << where << " 0x" << std::hex << got << " not 0x" << want
                           << std::dec << ';';
            };
            check("device map", now.m_outputMap[size_t(o)]);
            if (o >= g_nOutChannels)
                continue;
            if (view->StripLevel(o) != int(kFactoryGain))
                faults << " output " << o + 1 << " shows level " << view->StripLevel(o) << ";";
            check("record role", app->Document()->m_data.GetOutData(o)->GetRole());
            check("program map", g_byOutputMap[o]);
            check("role menu", OutputRole(o));
        }
        // The role menus offer every role no output plays, and none that one plays.
        for (int r = 1; r < kRoleCount; ++r) {
            const auto end = factory.m_outputMap.begin() + g_nOutChannels;
            const bool played = std::find(factory.m_outputMap.begin(), end, r) != end;
            if ((g_byRoleState[r] == kRoleTaken) != played)
                faults << " the role menus take 0x" << std::hex << r << std::dec << (played ? " as free;" : " as played;");
        }
        // The source and the master volume are the factory's items 2 and 5.
        const int source = factory.m_sysInput[devsim::kInputSource];
        const int second = SecondSourceOfItem(factory.m_sysInput[devsim::kInputSecondSource]);
        const int volume = platform::ReadLE16(factory.m_sysLevel.data());
        if (g_nCurInput != source || g_SysInput.source != source)
            faults << " the source is " << g_nCurInput << " (item " << int(g_SysInput.source) << ") not " << source << ';';
        if (g_SourceMatrix.nCurSecond != second)
            faults << " the matrix's second source is " << g_SourceMatrix.nCurSecond << " not " << second << ';';
        const int layout = factory.m_sysInput[offsetof(SysInputBlock, auxLayout)];
        for (int i = 0; i <= kSecondSourceNone; ++i) {
            if (g_SourceMatrix.nAvailable[i] != IsSecondSourceAllowed(g_SourceMatrix, layout, source, i))
                faults << " the matrix " << (g_SourceMatrix.nAvailable[i] ? "offers" : "refuses") << " second source " << i << ';';
        }
        if (g_SysInput.secondSource != factory.m_sysInput[devsim::kInputSecondSource])
            faults << " item 2's second source is " << int(g_SysInput.secondSource) << ';';
        if (g_SysLevel.wMasterVolume != volume || view->GainPanel()->GetVolume() != volume)
            faults << " the master volume is " << g_SysLevel.wMasterVolume << " (shown " << view->GainPanel()->GetVolume()
                   << ") not " << volume << ';';
        return faults.str();
    }
};

TEST_P(MasterCodeResetTest, TheProgramReadsTheResetDeviceAndALockedFileLoadsOntoIt)
{
    const bool fileTakesRoles = GetParam();
    platform::SettingsStore::SetString("Security", "MasterCode", "Qz4711");
    const devsim::DeviceState factory = devsim::DeviceState::Defaults(8);

    // The locked six-output preset file, saved by this program.
    PrepareDevice(6, fileTakesRoles ? kFileTakes : kFileKeeps, 300);
    Connect();
    ASSERT_EQ(g_nOutChannels, 6);
    ToggleDataLock("f1le p");
    AnswerFileDialogs(dir.filePath("locked six"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    const QString path = dir.filePath("locked six." + g_strPresetExt);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path); }));
    const QByteArray bytes = ReadFile(path);
    Image file{};
    ASSERT_EQ(size_t(bytes.size()), 1 + size_t(uint8_t(bytes[0])) + file.size());
    std::memcpy(file.data(), bytes.constData() + 1 + uint8_t(bytes[0]), file.size());
    ASSERT_EQ(file[OutAt(0) + kOutLockMarkerByte], kLockMarker);
    Disconnect();

    // The eight-output device, locked by this program, with a password.
    PrepareDevice(8, kUsedRoles, 380);
    core.Modify([](devsim::DeviceState& s) {
        s.m_sysInput[devsim::kInputSource] = 3;
        s.m_sysLevel[0] = 45;
        s.SyncStatusSource();
    });
    Connect();
    ASSERT_EQ(g_nOutChannels, 8);
    ToggleDataLock("dev pw");
    ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
    // The user's own source with a second source, so the reset has them to undo.
    view->InputPage()->OnSourceButton(2);
    view->InputPage()->SetSecondSource(0);
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_sysInput[devsim::kInputSecondSource] == 0; }));
    Disconnect();
    core.SetPassword("Ab12cd", true);

    // The master code at the login: the device restores its factory settings.
    {
        testing_gui::ModalScript script;
        script.Then(TypePassword<CPWDlg>("Qz4711"));
        boxes.Clear();
        Connect();
        EXPECT_EQ(script.Shown(), 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(dev::kCmdWrite, kBlockSystem, SYS_ITEM_FACTORY_RESET); }));
    EXPECT_TRUE(BoxShown(kRestoring)) << BoxTexts();
    // The program reads the device again.
    EXPECT_TRUE(PumpUntil([&] { return OutputReadsAfterReset() >= 8; }))
        << "no output block was read after the factory reset";
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(WindowFaults(factory), "") << "after the factory reset";
    Roles factoryMap{};
    std::copy_n(factory.m_outputMap.begin(), kMaxOutputs, factoryMap.begin());

    // The locked preset file onto the reset device.
    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    // The file's outputs and music inputs as the file holds them; outputs 7
    // and 8 as the factory left them (without the roles the file takes), in
    // the file's lock state; everything else as the factory left it.
    Image current = factory.m_images[0];
    std::memcpy(current.data() + kMusicBlockOffset, file.data() + kMusicBlockOffset, kMusicBlockSize * kMusicInputs);
    for (size_t i = kMusicBlockOffset; i < kMusicBlockOffset + kMusicBlockSize * kMusicInputs; ++i)
        current[i] ^= dev::kDataLockMask; // a preset file scrambles its music inputs too
    std::memcpy(current.data() + OutAt(0), file.data() + OutAt(0), kOutBlockSize * 6);
    for (int o = 6; o < 8; ++o) {
        std::vector<uint8_t> plain(current.data() + OutAt(o), current.data() + OutAt(o) + kOutBlockSize);
        if (fileTakesRoles)
            plain[kRoleByte] = 0;
        const std::vector<uint8_t> sent = Scrambled(plain.data());
        std::memcpy(current.data() + OutAt(o), sent.data(), kOutBlockSize);
    }
    Roles map = factoryMap;
    if (fileTakesRoles)
        map[6] = map[7] = 0;
    auto expectFactoryDevice = [&](const char* when) {
        SCOPED_TRACE(when);
        const devsim::DeviceState now = core.Snapshot();
        EXPECT_EQ(Differences(now.m_images[0], current, kImageNameSize), "") << "current setting";
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            EXPECT_EQ(Differences(now.m_images[size_t(slot)], factory.m_images[size_t(slot)]), "")
                << "stored preset " << slot;
        EXPECT_EQ(Hex(now.m_sysInput.data(), devsim::kSysItemBytes), Hex(factory.m_sysInput.data(), devsim::kSysItemBytes)) << "item 2";
        EXPECT_EQ(Hex(now.m_sysLevel.data(), devsim::kSysItemBytes), Hex(factory.m_sysLevel.data(), devsim::kSysItemBytes)) << "item 5";
        // Where the file gives outputs 5 and 6 other roles, the map's entries
        // for them are not judged here: only the reset is.
        for (int o = 0; o < kMaxOutputs; ++o) {
            if (!fileTakesRoles || (o != 4 && o != 5)) {
                EXPECT_EQ(int(now.m_outputMap[size_t(o)]), int(map[size_t(o)])) << "map, output " << o + 1;
            }
        }
    };
    expectFactoryDevice("after the load");

    // A fresh program connects: no box, the data locked, outputs 7 and 8 at
    // their factory levels.
    StartProgram();
    boxes.Clear();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(view->StripLevel(6), int(kFactoryGain));
    EXPECT_EQ(view->StripLevel(7), int(kFactoryGain));
    expectFactoryDevice("after a fresh program's connect");
}

INSTANTIATE_TEST_SUITE_P(PresetFile, MasterCodeResetTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TakesTheRolesOfOutputs7And8")
                                               : std::string("KeepsTheFactoryRoles");
                         });

} // namespace
