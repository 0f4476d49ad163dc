// Two units alike in their identity, map, password and stored presets'
// names (two set up from one backup, then tuned apart) are told apart after
// the WiFi link's own reconnect by what the window shows of them: unit B
// answering where A was, differing only in its levels, its master volume or
// one row of a music input, is a new link, gets nothing meant for A (the
// rest of a cut load or recall, the clearing of a "File Data Error!" Yes, a
// preset file chosen while it took the address) and is shown as it holds.
// Unit A found again stays the same link after work that changes what the
// window shows (a Load All that renames stored presets, a recall that sends
// a map), with an edit or a crossover ramp cut by the drop, and with its
// panel's source changed while the link was down.
#include <QFile>

#include <cstddef>
#include <cstring>
#include <sstream>

#include "UnitLikeAFixture.h"

#include "pages/input/InPutDlg.h"

namespace e2e {
namespace {

constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);
constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
// Music input 4's gate, a row the input page shows.
constexpr size_t kMusicGate = kMusicBlockOffset + 3 * kMusicBlockSize + 33 * size_t(kRowSize);

bool IsLinkFailure(const MessageBoxLook& look) { return look.text == "Connection failure!"; }

class UnitsAlikeTest : public UnitLikeAFixture {
protected:
    void TearDown() override
    {
        boxes.OnShown({});
        UnitLikeAFixture::TearDown();
    }
    // The program holds `unit`'s master volume.
    static void ExpectVolumeOf(const devsim::DeviceCore& unit)
    {
        EXPECT_EQ(std::memcmp(&g_SysLevel, unit.Snapshot().m_sysLevel.data(), 2), 0)
            << "the program holds the master volume of another unit";
    }
    void ExpectWindowFree()
    {
        EXPECT_TRUE(view->isEnabled()) << "the window stayed disabled";
        EXPECT_FALSE(g_pDisplayDlg->isVisible()) << "the progress window stayed up";
    }
    bool BoxShown(const QString& text) const
    {
        for (const auto& look : boxes.Shown())
            if (look.text == text)
                return true;
        return false;
    }
    // A work for A has gone to its end, or its link has reached another unit.
    bool Ended() const { return g_bBusy == 0 && (view->IsRelinkHeld() || view->Command().GetQueueCount() == 0); }
};

// ------------------------------------------------ another unit alike in names

enum class Own { Levels, Volume, MusicInput };
enum class When { Idle, PresetFileLoadCut, RecallCut, FileDataErrorYes, PresetFileChosen };

struct OtherCase {
    When when;
    Own own;
};

void PrintTo(const OtherCase& c, std::ostream* os)
{
    static const char* const kWhen[] = {"Idle", "PresetFileLoadCut", "RecallCut", "FileDataErrorYes", "PresetFileChosen"};
    static const char* const kOwn[] = {"Levels", "Volume", "MusicInput"};
    *os << kWhen[int(c.when)] << "Own" << kOwn[int(c.own)];
}

class AnotherUnitAlikeInNamesTest : public UnitsAlikeTest, public ::testing::WithParamInterface<OtherCase> {
protected:
    // Unit B: a copy of A that differs only in what the case gives it.
    void MakeB()
    {
        const devsim::DeviceState a = core.Snapshot();
        MakeBLikeA([&](devsim::DeviceState& s) {
            switch (GetParam().own) {
            case Own::Levels: s.m_sysLevel = a.m_sysLevel; break;
            case Own::Volume:
                std::copy(a.m_images[0].begin() + long(OutAt(0)), a.m_images[0].begin() + long(OutAt(kMaxOutputs)),
                          s.m_images[0].begin() + long(OutAt(0)));
                break;
            case Own::MusicInput:
                s = a;
                ++s.m_images[0][kMusicGate];
                break;
            }
        });
    }
    // The WiFi module drops at `cut` and unit B answers from then on.
    void CutAndBAnswers(const devsim::FrameFilter& cut)
    {
        AnswerInsteadOfA(other);
        ASSERT_FALSE(HasFatalFailure());
        core.AddFault({devsim::FailureMode::DropConnection, 1, cut});
        m_cut = cut;
    }
    bool CutAndEnded() const { return core.CountFrames(m_cut) > 0 && Ended(); }

    devsim::FrameFilter m_cut;
};

TEST_P(AnotherUnitAlikeInNamesTest, IsANewLinkThatGetsNothingMeantForA)
{
    const When when = GetParam().when;
    if (when == When::FileDataErrorYes) {
        // A link group outside the table in A's output 4: A's connect asks.
        core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
    }
    MakeB();
    const devsim::DeviceState bBefore = other.Snapshot();
    if (when == When::FileDataErrorYes) {
        // The module drops while the box shows and B answers; then Yes.
        boxes.Answer(platform::IDYES);
        boxes.OnShown([&] {
            if (boxes.Last().text == CHMX270View::FileDataErrorText() && !view->IsRelinkHeld())
                DropWifi(&other);
        });
        ConnectAOverWifi();
    } else {
        ConnectAOverWifi();
        ASSERT_TRUE(ConnectSettled());
    }
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t link = view->LinkSerial();
    QString file;
    if (when == When::PresetFileLoadCut || when == When::PresetFileChosen) {
        file = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "stage-a");
        ASSERT_FALSE(file.isEmpty()) << BoxTexts();
    }
    if (when != When::FileDataErrorYes) {
        boxes.Clear();
        ClearDeviceLog(core);
    }

    switch (when) {
    case When::Idle: DropWifi(&other); break;
    case When::PresetFileLoadCut:
        CutAndBAnswers({.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 0});
        LoadThroughMenu(ID_LOAD_PRESET_FILE, file, ReadFile(file));
        break;
    case When::RecallCut:
        CutAndBAnswers({.command = 0xA2, .type = kBlockOut, .channel = 3, .slot = 2});
        RecallDevicePreset(2, [&] { return CutAndEnded(); });
        break;
    case When::FileDataErrorYes:
        ASSERT_TRUE(PumpUntil([&] { return BoxShown(CHMX270View::FileDataErrorText()); })) << BoxTexts();
        break;
    case When::PresetFileChosen:
        CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
            DropWifi(&other);
            return file;
        });
        PresetMenu(ID_LOAD_PRESET_FILE);
        break;
    }
    ASSERT_FALSE(HasFatalFailure()) << "unit B was taken for unit A";
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    EXPECT_NE(view->LinkSerial(), link) << "unit B was taken for unit A";
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockOut}), 0u) << "unit B got blocks meant for A";
    EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockMusic}), 0u) << "unit B got blocks meant for A";
    switch (when) {
    case When::Idle:
    case When::FileDataErrorYes:
    case When::PresetFileChosen: ExpectKept(core.Snapshot(), aAtDrop, "unit A"); break;
    case When::PresetFileLoadCut:
    case When::RecallCut:
        EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 0) << "unit A plays a half-loaded setting";
        break;
    }
    // Work cut short or refused is told; a unit found while idle is no news.
    const int failures = int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(), IsLinkFailure));
    if (when == When::Idle) {
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    } else if (when != When::FileDataErrorYes) {
        EXPECT_TRUE(failures >= 1 || BoxShown("No connection can be opened")) << BoxTexts();
    }
    ExpectWindowShows(other);
    ExpectVolumeOf(other);
    ExpectWindowFree();
}

std::vector<OtherCase> OtherCases()
{
    std::vector<OtherCase> cases;
    for (Own own : {Own::Levels, Own::Volume, Own::MusicInput})
        cases.push_back({When::Idle, own});
    for (When when : {When::PresetFileLoadCut, When::RecallCut, When::FileDataErrorYes, When::PresetFileChosen})
        cases.push_back({when, Own::Levels});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotherUnitAlikeInNamesTest, ::testing::ValuesIn(OtherCases()),
                         [](const ::testing::TestParamInfo<OtherCase>& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

// ------------------------------------------------------- unit A found again

enum class Work {
    LoadAllRenaming,
    RecallSendingAMap,
    EditCut,
    RampCut,
    PanelSourceMeanwhile,
    StoreThenDrop,
    LockedEditCut,
    SixOutputsEditCut,
    SourceCut,
    PasswordCut,
};

const char* Name(Work w)
{
    switch (w) {
    case Work::LoadAllRenaming: return "LoadAllRenaming";
    case Work::RecallSendingAMap: return "RecallSendingAMap";
    case Work::EditCut: return "EditCut";
    case Work::RampCut: return "RampCut";
    case Work::PanelSourceMeanwhile: return "PanelSourceMeanwhile";
    case Work::StoreThenDrop: return "StoreThenDrop";
    case Work::LockedEditCut: return "LockedEditCut";
    case Work::SixOutputsEditCut: return "SixOutputsEditCut";
    case Work::SourceCut: return "SourceCut";
    case Work::PasswordCut: return "PasswordCut";
    }
    return "";
}

class SameUnitFoundAgainTest : public UnitsAlikeTest, public ::testing::WithParamInterface<Work> {};

TEST_P(SameUnitFoundAgainTest, StaysTheSameLinkAndEndsItsWork)
{
    // Stored preset 2 gives outputs 5 to 8 other roles than the map: its recall sends the map.
    constexpr Roles kOtherRoles{0x16, 0x17, 0x03, 0x09, 0x0f, 0x12, 0x04, 0x0a};
    if (GetParam() == Work::SixOutputsEditCut)
        PrepareDevice(6, kMapB, kMapB, 200, 44);
    for (int o = 0; o < kMaxOutputs; ++o)
        core.SetImageBytes(2, OutAt(o), ProgramBlock(o, 300 + o, kOtherRoles[size_t(o)]));
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    if (GetParam() == Work::LockedEditCut) {
        ToggleDataLock("s3 ret");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        ASSERT_EQ(core.ImageBytes(0, OutAt(0) + kOutLockMarkerByte, 1), std::vector<uint8_t>{kLockMarker});
    }
    const uint32_t link = view->LinkSerial();
    const size_t ended = server.ConnectionsEnded();
    devsim::DeviceState expected;

    switch (GetParam()) {
    case Work::LoadAllRenaming: {
        const QString backup = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
        ASSERT_FALSE(backup.isEmpty()) << BoxTexts();
        expected = core.Snapshot();
        // The stored presets' names change on the unit; the backup renames them back.
        StoreDevicePreset(3, "Stage A");
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        LoadThroughMenu(ID_LOAD_ALL_FILE, backup, ReadFile(backup));
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        ASSERT_EQ(core.ImageBytes(3, 0, 6), TextField("Bridge", 6)) << "the load did not rename preset 3";
        expected = core.Snapshot();
        DropWifi();
        break;
    }
    case Work::RecallSendingAMap:
        RecallDevicePreset(2, [&] { return core.Snapshot().m_outputMap == kOtherRoles && Ended(); });
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        ASSERT_GT(core.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_OUTPUT_MAP}), 0u)
            << "the recall sent no map";
        expected = core.Snapshot();
        DropWifi();
        break;
    case Work::EditCut:
    case Work::LockedEditCut:
    case Work::SixOutputsEditCut: {
        // Output 2's level typed; the module drops on its write, which the unit took.
        core.AddFault({devsim::FailureMode::DropConnection, 1,
                       {.command = 0xA1, .type = kBlockOut, .channel = 1, .row = kOutRowBasic}});
        expected = core.Snapshot();
        TypeAndEnter(view->Strip(1)->m_editLevel, "-10");
        uint8_t* at = expected.m_images[0].data() + OutAt(1) + size_t(kOutRowBasic) * kRowSize + 2;
        platform::WriteLE16(at, 500);
        if (GetParam() == Work::LockedEditCut) {
            at[0] ^= dev::kDataLockMask;
            at[1] ^= dev::kDataLockMask;
        }
        break;
    }
    case Work::StoreThenDrop:
        StoreDevicePreset(3, "Stage A");
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        expected = core.Snapshot();
        DropWifi();
        break;
    case Work::SourceCut: {
        // The input page's source chosen; the module drops on item 2's write.
        const devsim::FrameFilter write{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_INPUT};
        core.AddFault({devsim::FailureMode::DropConnection, 1, write});
        expected = core.Snapshot();
        view->InputPage()->OnSourceButton(expected.m_sysInput[0] == 3 ? 2 : 3);
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(write) > 0; }));
        const std::vector<uint8_t> sent = core.LastFrame(write)->payload;
        ASSERT_EQ(sent.size(), expected.m_sysInput.size());
        std::copy(sent.begin(), sent.end(), expected.m_sysInput.begin());
        break;
    }
    case Work::PasswordCut: {
        // A new device password typed in its dialog; the module drops on its write.
        const devsim::FrameFilter write{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_PASSWORD};
        core.AddFault({devsim::FailureMode::DropConnection, 1, write});
        expected = core.Snapshot();
        SetPasswordThroughSettings("123456");
        ASSERT_FALSE(HasFatalFailure());
        const auto typed = TextField("123456", 8);
        std::copy(typed.begin(), typed.end(), expected.m_password.begin());
        expected.m_sysLevel[7] = 1; // the password switch
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0; })) << "no word on the password";
        EXPECT_EQ(BoxTexts(), " \"Set password successfully!\"");
        boxes.Clear();
        break;
    }
    case Work::RampCut: {
        // Output 1's low-pass typed 4 octaves down: the module drops on the
        // ramp's first step, which the unit took.
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
        testing_gui::ProcessEvents();
        core.AddFault({devsim::FailureMode::DropConnection, 1,
                       {.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover}});
        expected = core.Snapshot();
        const uint16_t from = platform::ReadLE16(expected.m_images[0].data() + OutAt(0) + kXover + 4);
        ASSERT_GE(from, 4000) << "no ramp from this low-pass";
        TypeAndEnter(view->OutputPage()->m_editLpf, std::to_string(from / 16).c_str());
        platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + 4, uint16_t(from / 16));
        break;
    }
    case Work::PanelSourceMeanwhile: {
        // The unit's panel changes its source while the link is down.
        server.DropClient();
        core.SetInputSource(2, 255);
        expected = core.Snapshot();
        break;
    }
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil([&] { return server.ConnectionsEnded() > ended; })) << "the module did not drop";
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    EXPECT_FALSE(view->IsRelinkHeld()) << "unit A found again was taken for another unit";
    EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    // An edit renames the setting "Custom" as well.
    const bool edit = GetParam() == Work::EditCut || GetParam() == Work::RampCut || GetParam() == Work::LockedEditCut
                   || GetParam() == Work::SixOutputsEditCut;
    ExpectDeviceHolds(core.Snapshot(), expected, "unit A", edit ? kImageNameSize : 0, 0);
    if (edit) {
        EXPECT_EQ(core.ImageBytes(0, 0, 7), TextField("Custom", 7));
    }
    ExpectWindowShows(core);
    if (GetParam() == Work::PasswordCut) {
        EXPECT_EQ(core.Snapshot().m_password, expected.m_password) << "unit A did not take its new password";
    }
    if (GetParam() == Work::PanelSourceMeanwhile) {
        EXPECT_TRUE(PumpUntil([] { return g_SysInput.source == 2; })) << "the panel's source was not shown";
    }
}

INSTANTIATE_TEST_SUITE_P(Works, SameUnitFoundAgainTest,
                         ::testing::Values(Work::LoadAllRenaming, Work::RecallSendingAMap, Work::EditCut,
                                           Work::RampCut, Work::PanelSourceMeanwhile, Work::StoreThenDrop,
                                           Work::LockedEditCut, Work::SixOutputsEditCut, Work::SourceCut,
                                           Work::PasswordCut),
                         [](const ::testing::TestParamInfo<Work>& info) { return std::string(Name(info.param)); });

} // namespace
} // namespace e2e
