// The connect button's close where edits already sent did not reach the unit:
// a row the unit refused on every try, a ramp whose step it refused, a row
// the module's drop cut before or after the unit took it, a ramp whose later
// step the drop cut, a row the unit refused once and then took on its next
// try, whose answer a drop cut. The user is told once, and every field and
// record shows what the link last read or had acknowledged, never a frame
// whose answer never came: the records written out give that whole current
// setting, and the strips, the level page, the mix page and the output page
// show its values, on an eight- and a six-output unit, plain or locked; each
// output keeps the role its map gives it. Nothing is left to send.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "platform/ByteOrder.h"
#include "support/GuiTestHooks.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Blocks that still carry the roles of outputs 1 and 2 before their swap in the map.
constexpr Roles kSwappedBlockRoles{0x01, 0x03, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
constexpr size_t kLevel = size_t(kOutRowBasic) * kRowSize + 2;
constexpr size_t kMix = size_t(kOutRowMix) * kRowSize;
constexpr size_t kSettingRows = size_t(kOutRowName) * kRowSize; // the name row is no record's

class CloseShowsWhatTheUnitHoldsTest : public MainWindowFixture {
protected:
    // A pause long enough that a module gone stays gone through the close's
    // wait; set before the program starts, as the link's thread reads it.
    CloseShowsWhatTheUnitHoldsTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.reconnectSleepMs = uint32_t(testtime::Limit(1000));
        devlink::SetTiming(t);
    }

    // A used unit with `outputs` outputs at levels 200.., its own map, its
    // blocks carrying `blockRoles`, stored presets and master volume, mix
    // levels of its own; output 1 plays from 80 Hz to 8 kHz. Locked on request.
    void UseUnit(int outputs, bool locked, const Roles& blockRoles, uint8_t curPreset = 0)
    {
        PrepareDevice(outputs, kMap, blockRoles, 200, 52);
        core.Modify([&](devsim::DeviceState& s) { s.m_curPreset = curPreset; });
        core.SetImageBytes(0, OutAt(0) + kXover, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
        for (int o = 0; o < outputs; ++o)
            core.SetImageBytes(0, OutAt(o) + kMix, {uint8_t(90 + o), 0, uint8_t(30 + o), 0, 0, 0});
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nOutChannels, outputs);
        ASSERT_EQ(g_nCurOutput, 0);
        if (locked) {
            ToggleDataLock("s3 ret");
            ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
        }
        ClearDeviceLog();
    }

    // Chooses `role` for output `output` on the output page, as a role menu
    // reports a choice to it.
    void ChooseRole(int output, int role)
    {
        view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(output), platform::LPARAM(role));
        testing_gui::ProcessEvents();
    }

    // The unit's current setting as its owner sees it: locked outputs
    // unscrambled (their name rows are left out of every comparison).
    static Image Plain(const devsim::DeviceState& s)
    {
        Image image = s.m_images[0];
        if (image[OutAt(0) + kOutLockMarkerByte] == kLockMarker)
            for (int o = 0; o < s.m_outputs; ++o)
                for (size_t k = 0; k < kSettingRows; ++k)
                    image[OutAt(o) + k] ^= dev::kDataLockMask;
        return image;
    }

    // Where the records, written out as a file would take them, differ from
    // the unit's music inputs and output settings, each output playing the
    // role the map gives it; empty when they agree.
    std::string RecordsAgainst(const devsim::DeviceState& unit)
    {
        Image held = Plain(unit);
        for (int o = 0; o < unit.m_outputs; ++o)
            held[OutAt(o) + kOutRoleByte] = kMap[size_t(o)];
        std::lock_guard lock(g_csSend);
        const PresetImage kept = g_CurrentImage;
        app->Document()->m_data.WriteAllToImage();
        const PresetImage records = g_CurrentImage;
        g_CurrentImage = kept;
        std::ostringstream f;
        const auto compare = [&](const char* what, int i, const uint8_t* mine, size_t at, size_t n) {
            for (size_t k = 0; k < n; ++k)
                if (mine[k] != held[at + k]) {
                    f << what << ' ' << i + 1 << " byte " << k << ": records " << int(mine[k]) << ", unit "
                      << int(held[at + k]) << "\n";
                    return;
                }
        };
        for (int i = 0; i < kMusicInputs; ++i)
            compare("music input", i, records.music[i].bytes, kMusicBlockOffset + size_t(i) * kMusicBlockSize,
                    kMusicBlockSize);
        for (int o = 0; o < unit.m_outputs; ++o)
            compare("output", o, records.out[o].bytes, OutAt(o), kSettingRows);
        return f.str();
    }

    // Where a control disagrees with the unit: each strip's level, the level
    // page's fader and text, the mix page's faders, the output page's
    // crossover of output 1; empty when they agree.
    std::string FieldsAgainst(const devsim::DeviceState& unit)
    {
        const Image held = Plain(unit);
        std::ostringstream f;
        for (int o = 0; o < unit.m_outputs; ++o) {
            const int level = platform::ReadLE16(held.data() + OutAt(o) + kLevel);
            COutRoute_Dlg& strip = *view->Strip(o);
            if (strip.LevelPos() != level || view->LevelPage()->OutputFader(o).GetPos() != level
                || view->LevelPage()->OutputEdit(o).text() != strip.m_editLevel.text())
                f << "output " << o + 1 << ": unit " << level << ", strip " << strip.LevelPos() << " "
                  << strip.m_editLevel.text().toStdString() << ", level page "
                  << view->LevelPage()->OutputFader(o).GetPos() << " "
                  << view->LevelPage()->OutputEdit(o).text().toStdString() << "\n";
            for (int k = 1; k <= 4; ++k)
                if (const int mix = held[OutAt(o) + kMix + size_t(k - 1)];
                    view->MixPage()->Strip(o)->Fader(k).GetPos() != mix)
                    f << "output " << o + 1 << " mix " << k << ": unit " << mix << ", mix page "
                      << view->MixPage()->Strip(o)->Fader(k).GetPos() << "\n";
        }
        const auto hz = [&](size_t at) {
            return QStringLiteral("%1Hz").arg(platform::ReadLE16(held.data() + OutAt(0) + kXover + at));
        };
        if (view->OutputPage()->m_editHpf.text() != hz(0) || view->OutputPage()->m_editLpf.text() != hz(4))
            f << "output 1's crossover: unit " << hz(0).toStdString() << "-" << hz(4).toStdString()
              << ", output page " << view->OutputPage()->m_editHpf.text().toStdString() << "-"
              << view->OutputPage()->m_editLpf.text().toStdString() << "\n";
        return f.str();
    }
};

TEST_F(CloseShowsWhatTheUnitHoldsTest, EditsThatDidNotReachTheUnitShowTheUnitsValuesAgain)
{
    enum class Cut {
        Refused,         // a retry reply on every try
        Drop,            // the unit takes the frame and the module drops before the answer
        DropUntaken,     // the module drops with the frame, which the unit never took
        LaterStepUntaken, // a ramp's first step answered, a later one cut as DropUntaken
        RefusedThenDrop, // a retry reply, then the next try taken and cut as Drop
    };
    struct Case {
        const char* name;
        int outputs;
        bool locked;
        Roles blockRoles;
        Cut cut;
        devsim::FrameFilter frame;
        std::function<void()> edit;
        std::function<void(const Image&)> unitHolds; // what the unit holds after the close
    };
    const auto typeLevel = [this] { TypeAndEnter(view->Strip(1)->m_editLevel, "-10"); };
    const auto typeLowPass = [this] { TypeAndEnter(view->OutputPage()->m_editLpf, "400"); };
    const auto level = [](const Image& held) { return platform::ReadLE16(held.data() + OutAt(1) + kLevel); };
    const auto lowPass = [](const Image& held) { return platform::ReadLE16(held.data() + OutAt(0) + kXover + 4); };
    const auto levelKept = [&](const Image& held) { EXPECT_EQ(level(held), 201); };
    const auto levelTaken = [&](const Image& held) { EXPECT_NE(level(held), 201) << "the unit did not take the row"; };
    const auto lowPassKept = [&](const Image& held) { EXPECT_EQ(lowPass(held), 8000); };
    const auto lowPassOnAStep = [&](const Image& held) {
        EXPECT_NE(lowPass(held), 8000);
        EXPECT_NE(lowPass(held), 400);
    };
    const Case cases[] = {
        {"output 2's level refused on every try", 8, false, kMap, Cut::Refused, kStripLevelWrite, typeLevel, levelKept},
        {"output 2's level refused by a locked unit", 8, true, kMap, Cut::Refused, kStripLevelWrite, typeLevel, levelKept},
        {"output 2's level refused by a six-output unit", 6, false, kMap, Cut::Refused, kStripLevelWrite, typeLevel,
         levelKept},
        // The roles stay the map's: a block's old role is no value to take back.
        {"output 2's level refused by a unit whose blocks disagree with its map", 8, false, kSwappedBlockRoles,
         Cut::Refused, kStripLevelWrite, typeLevel, levelKept},
        {"output 1's low-pass ramp, its first step refused", 8, false, kMap, Cut::Refused, kXoverWrite, typeLowPass,
         lowPassKept},
        {"output 1's low-pass ramp refused by a locked six-output unit", 6, true, kMap, Cut::Refused, kXoverWrite,
         typeLowPass, lowPassKept},
        // The module goes with the row on its way and stays away: the unit
        // never got it, and the strip shows -39.9 dB as the unit does.
        {"output 2's level cut by a drop before the unit took it", 8, false, kMap, Cut::DropUntaken, kStripLevelWrite,
         typeLevel, levelKept},
        {"output 2's level cut by a drop before a locked six-output unit took it", 6, true, kMap, Cut::DropUntaken,
         kStripLevelWrite, typeLevel, levelKept},
        // The ramp's first step was answered: the window shows that step.
        {"output 1's low-pass ramp, a later step cut by a drop before the unit took it", 8, false, kMap,
         Cut::LaterStepUntaken, kXoverWrite, typeLowPass, lowPassOnAStep},
        // The unit took the frame in flight, but its answer never came: the
        // window shows what the link last read, and the next connect reads
        // what the unit took.
        {"output 2's level cut by a drop after the unit took it", 8, false, kMap, Cut::Drop, kStripLevelWrite, typeLevel,
         levelTaken},
        // A retry reply refused the first try only: the next try, after the
        // link's reconnect, was taken, and its answer never came.
        {"output 2's level refused once, its next try cut by a drop", 8, false, kMap, Cut::RefusedThenDrop,
         kStripLevelWrite, typeLevel, levelTaken},
    };
    const uint16_t port = server.Port();
    bool moduleAway = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            core.ClearFaults();
            if (moduleAway) {
                ASSERT_TRUE(server.Start("127.0.0.1", port));
            }
            moduleAway = false;
            StartProgram();
        }
        UseUnit(c.outputs, c.locked, c.blockRoles);
        if (HasFatalFailure())
            return;
        const devsim::DeviceState before = core.Snapshot();
        ASSERT_EQ(RecordsAgainst(before), "");
        ASSERT_EQ(FieldsAgainst(before), "");

        const auto cutUntaken = [&] {
            core.AddFault({devsim::FailureMode::RetryAlways, 1, c.frame});
            core.AddFault({devsim::FailureMode::DropConnection, 1, c.frame});
        };
        switch (c.cut) {
        case Cut::Refused: core.AddFault({devsim::FailureMode::RetryAlways, -1, c.frame}); break;
        case Cut::Drop: core.AddFault({devsim::FailureMode::DropConnection, 1, c.frame}); break;
        case Cut::DropUntaken: cutUntaken(); break;
        case Cut::LaterStepUntaken:
            // Each step answered late, so the next one waits while the cut
            // is set, but within the link's receive limit, so it is answered.
            core.AddFault({devsim::FailureMode::ReplyDelay, -1, c.frame, devlink::Timing().netRecvTimeoutMs / 2});
            break;
        case Cut::RefusedThenDrop: core.AddFault({devsim::FailureMode::RetryAlways, 1, c.frame}); break;
        }
        c.edit();
        ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, kBlockOut, c.frame.channel, c.frame.row); }));
        if (c.cut == Cut::LaterStepUntaken) {
            ASSERT_TRUE(PumpUntil([&] { return lowPass(Plain(core.Snapshot())) != 8000; }));
            cutUntaken();
        }
        if (c.cut == Cut::RefusedThenDrop) {
            // The refused try's answer never comes: the link reconnects to
            // the same unit and sends the row again, and the drop cuts it.
            core.AddFault({devsim::FailureMode::DropConnection, 1, c.frame});
            ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(c.frame) >= 2; }));
        }
        if (c.cut != Cut::Refused) {
            ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
            server.Stop();
            moduleAway = true;
        }
        Disconnect();

        ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
        EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
        boxes.Clear();
        const devsim::DeviceState unit = core.Snapshot();
        c.unitHolds(Plain(unit));
        // What the link last read or had acknowledged: the unit's bytes,
        // but where it took a frame whose answer never came.
        const bool tookUnanswered = c.cut == Cut::Drop || c.cut == Cut::RefusedThenDrop;
        const devsim::DeviceState& acknowledged = tookUnanswered ? before : unit;
        EXPECT_EQ(RecordsAgainst(acknowledged), "") << "the records hold what the unit never acknowledged";
        EXPECT_EQ(FieldsAgainst(acknowledged), "") << "the window shows what the unit never acknowledged";
        EXPECT_FALSE(app->Document()->m_data.HasEditsToSend());
        EXPECT_EQ(app->Document()->m_data.GetOutData(0)->GetLPF()->GetFreq(), lowPass(Plain(acknowledged)))
            << "the ramp's target is not what the unit acknowledged";
        EXPECT_EQ(std::memcmp(&g_SysLevel, unit.m_sysLevel.data(), sizeof g_SysLevel), 0) << "item 5";
        EXPECT_EQ(std::memcmp(&g_SysInput, unit.m_sysInput.data(), sizeof g_SysInput), 0) << "item 2";
    }
}

// A role change on the output page whose map write the unit refused on
// every try, the connect button's close waiting meanwhile: the window takes
// the map back with the rest. Every output plays the role the unit's map
// gives it in the program's map, the role menus, the records, the image's
// role bytes, the output page and the level page, and the records hold the
// unit's crossovers, not the ones the new role would have brought.
TEST_F(CloseShowsWhatTheUnitHoldsTest, ARoleChangeTheUnitRefusedShowsTheUnitsMapAgain)
{
    const devsim::FrameFilter mapWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_OUTPUT_MAP};
    const auto tweeterOnOutput3 = [this] { ChooseRole(2, kRoleCTweeter); };
    const auto mapEmptied = [this] {
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& dlg) {
            EXPECT_NE(dynamic_cast<CReMap_Dlg*>(&dlg), nullptr);
            QTest::mouseClick(dlg.GetDlgItem(platform::IDOK), Qt::LeftButton); // "Emptied"
            return platform::IDOK;
        });
        view->OutputPage()->SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_RESET), 0);
        EXPECT_EQ(script.Shown(), 1);
    };
    const struct {
        const char* name;
        int outputs;
        bool locked;
        uint8_t curPreset; // item 52
        std::function<void()> change;
        int changedOutput;
        int changedRole;
        // The reset's own crossover edits go as edits do, ahead of the map.
        bool crossoversGo;
    } cases[] = {
        {"a tweeter's role chosen for output 3", 8, false, 0, tweeterOnOutput3, 2, kRoleCTweeter, false},
        {"a tweeter's role chosen for output 3 of a locked unit", 8, true, 0, tweeterOnOutput3, 2, kRoleCTweeter,
         false},
        {"a tweeter's role chosen for output 3 of a six-output unit on a stored preset", 6, false, 2,
         tweeterOnOutput3, 2, kRoleCTweeter, false},
        {"the map emptied", 8, false, 0, mapEmptied, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            core.ClearFaults();
            StartProgram();
        }
        UseUnit(c.outputs, c.locked, kMap, c.curPreset);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(g_byCurPreset, c.curPreset);
        ASSERT_EQ(ProgramRoleFaults(kMap), "");
        const devsim::DeviceState before = core.Snapshot();

        // Each refusal comes late, so the close starts before the tries
        // end, but within the link's receive limit.
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, mapWrite, devlink::Timing().netRecvTimeoutMs / 2});
        core.AddFault({devsim::FailureMode::RetryAlways, -1, mapWrite});
        c.change();
        ASSERT_EQ(OutputRole(c.changedOutput), c.changedRole) << "the window did not take the new role";
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(mapWrite) >= 1; }));
        Disconnect();

        ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
        EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
        boxes.Clear();
        const devsim::DeviceState unit = core.Snapshot();
        // The unit's whole bytes, its map as it was: the switch the mute
        // hold turned off is not this test's.
        devsim::DeviceState expected = before;
        if (c.crossoversGo)
            for (int o = 0; o < c.outputs; ++o)
                std::copy_n(unit.m_images[0].begin() + long(OutAt(o) + kXover), kRowSize,
                            expected.m_images[0].begin() + long(OutAt(o) + kXover));
        expected.m_sysLevel[offsetof(SysLevelBlock, byMasterOn)] = unit.m_sysLevel[offsetof(SysLevelBlock, byMasterOn)];
        ExpectDeviceHolds(unit, expected, "the unit");
        EXPECT_EQ(ProgramRoleFaults(kMap), "") << "the window keeps a role the unit's map does not give";
        EXPECT_EQ(RecordsAgainst(unit), "") << "the records hold what the unit does not";
        EXPECT_EQ(FieldsAgainst(unit), "") << "the window shows what the unit does not";
        EXPECT_FALSE(app->Document()->m_data.HasEditsToSend());
    }
}

} // namespace
