// The whole window as one view of the records, against the simulated
// processor over loopback TCP: whatever control edits an output's level, on
// state, polarity, delay or mix, the master, the delay unit or a delay link,
// and whatever a link group or a recalled preset brings, every control that
// shows that value shows the same afterwards, and the device holds it.
// Also: every page reachable by visible controls is reachable again from
// every other, and locked data puts the cover page over whatever was up.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MainWindowFixture.h"
#include "controls/DisplayTypes.h"
#include "model/Filter.h"
#include "model/KTVEQ.h"
#include "model/SpeakerRoles.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/RoleSlotTable.h"
#include "presets/LockedPageDlg.h"
#include "presets/ProgramDlg.h"
#include "resources/ResourceIds.h"
#include "widgets/grid/ComboGridCtrl.h"

using namespace platform;

namespace {

enum class Page { Output, Level, Mix };

const char* PageName(Page p) { return p == Page::Output ? "output" : p == Page::Level ? "level" : "mix"; }

// A speaker group of g_RoleGroups and its delay-link switches (6800 + first
// .. first + count - 1 on both pages; a front group shows one of its four).
struct DelayLinkGroup {
    int flag;
    int map;
    int first;
    int count;
};
constexpr DelayLinkGroup kDelayLinkGroups[] = {
    {RoleGroupIndex::kFrontLeftValid, RoleGroupIndex::kFrontLeftMap, 0, 4},
    {RoleGroupIndex::kFrontRightValid, RoleGroupIndex::kFrontRightMap, 4, 4},
    {RoleGroupIndex::kRearLeftValid, RoleGroupIndex::kRearLeftMap, 8, 1},
    {RoleGroupIndex::kRearRightValid, RoleGroupIndex::kRearRightMap, 9, 1},
    {RoleGroupIndex::kCentreValid, RoleGroupIndex::kCentreMap, 10, 1},
    {RoleGroupIndex::kSubValid, RoleGroupIndex::kSubMap, 11, 1},
};

// Drives the window to pages with visible controls only and reads what it shows.
class WindowDriver {
public:
    WindowDriver(CHMX270View& view, CKTV_Data& data) : m_view(view), m_data(data) {}

    void Events() { testing_gui::ProcessEvents(); }
    void Click(QWidget& w)
    {
        ASSERT_TRUE(w.isVisible()) << w.objectName().toStdString() << " is not visible to click";
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        Events();
    }
    void Type(CNumEdit& edit, const QString& text)
    {
        ASSERT_TRUE(edit.isVisible());
        QApplication::setActiveWindow(m_view.window());
        edit.setFocus(Qt::MouseFocusReason);
        Events();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        edit.parentWidget()->setFocus(Qt::OtherFocusReason); // commits on focus loss
        Events();
    }
    void Key(QWidget& w, Qt::Key key)
    {
        QApplication::setActiveWindow(m_view.window());
        w.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&w, key);
        Events();
    }

    // The one page of the page area on show (exactly one must be).
    std::optional<Page> Shown() const
    {
        int count = 0;
        std::optional<Page> page;
        if (m_view.OutputPage()->isVisible())
            ++count, page = Page::Output;
        if (m_view.LevelPage()->isVisible())
            ++count, page = Page::Level;
        if (m_view.MixPage()->isVisible())
            ++count, page = Page::Mix;
        if (m_view.LockPage()->isVisible() || m_view.InputPage()->isVisible())
            ++count;
        return count == 1 ? page : std::nullopt;
    }
    // Reaches `to` by the controls a user sees: the output page's Level/Delay
    // button and the delay panel's mixer switch. False when it cannot.
    bool GoTo(Page to)
    {
        for (int step = 0; step < 4; ++step) {
            const std::optional<Page> now = Shown();
            if (!now)
                return false;
            if (*now == to)
                return true;
            if (to == Page::Level && *now == Page::Output)
                Click(m_view.OutputPage()->m_btnLevelPage);
            else
                Click(m_view.DelayPanel()->m_btnMixer);
        }
        return Shown() == to;
    }

    CKTV_OutData& Out(int i) { return *m_data.GetOutData(i); }
    COutRoute_Dlg& Strip(int i) { return *m_view.Strip(i); }
    CLevel_Delay_Dlg& Level() { return *m_view.LevelPage(); }
    COutputDlg& OutPage() { return *m_view.OutputPage(); }
    CRouteMixCom& Mix(int i) { return *m_view.MixPage()->Strip(i); }
    CGainDlg& Panel() { return *m_view.GainPanel(); }
    CDelayDlg& Units() { return *m_view.DelayPanel(); }

    // The one switch of a delay-link group shown on the level page or on the
    // output page, nullptr when none is.
    CBtnPng* ShownSwitch(const DelayLinkGroup& g, bool levelPage)
    {
        for (int k = g.first; k < g.first + g.count; ++k) {
            CBtnPng& sw = levelPage ? Level().LinkSwitch(k) : OutPage().m_btnLink[k];
            if (sw.isVisible())
                return &sw;
        }
        return nullptr;
    }
    // The other front-left output than output 1 (index 0), or -1.
    static int FrontLeftPartner()
    {
        for (int m = 0; m < kMaxOutputs; ++m)
            if (const int ch = g_RoleGroups.G[RoleGroupIndex::kFrontLeftMap + m]; ch > 0 && ch < g_nOutChannels)
                return ch;
        return -1;
    }

    // The level page's delay edit standing for output i, or -1.
    int LevelDelayOf(int i)
    {
        for (int j = 0; j < CLevel_Delay_Dlg::kDelayEdits; ++j)
            if (Level().AssignedOutputOfDelay(j) == i)
                return j;
        return -1;
    }

    // Every control that shows a value shows what the records and system values hold.
    void ExpectEveryViewShowsTheRecords()
    {
        const int n = g_nOutChannels;
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("output " + std::to_string(i + 1));
            CKTV_OutData& r = Out(i);
            COutRoute_Dlg& s = Strip(i);
            EXPECT_EQ(s.LevelPos(), r.GetGain());
            EXPECT_EQ(s.m_spinLevel.GetPos(), r.GetGain());
            EXPECT_EQ(Level().OutputFader(i).GetPos(), r.GetGain());
            EXPECT_EQ(Level().OutputEdit(i).text(), s.m_editLevel.text());
            EXPECT_EQ(s.m_bOnShown, r.GetOn() ? 1 : 0);
            EXPECT_EQ(Level().OnOffButton(i).GetCheck(), r.GetOn() ? 1 : 0);
            EXPECT_EQ(s.m_nPolarityShown, r.GetPolarity() ? 1 : 0);
            EXPECT_EQ(Level().PolarityButton(i).GetCheck(), r.GetPolarity() ? 1 : 0);
            if (i == g_nCurOutput) {
                EXPECT_EQ(OutPage().m_btnPolarity.GetCheck(), r.GetPolarity() ? 1 : 0);
            }
            EXPECT_EQ(s.m_spinDelay.GetPos(), r.GetDelay());
            if (CNumSpin* spin = OutPage().m_pDelaySpinOf[i]) {
                EXPECT_EQ(spin->GetPos(), r.GetDelay());
            }
            if (const int j = LevelDelayOf(i); j >= 0) {
                EXPECT_EQ(Level().DelaySpin(j).GetPos(), r.GetDelay());
            }
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ(s.m_bMixOn[k - 1], r.GetMixLevel(k - 1) != 0 ? 1 : 0) << "mix " << k;
                EXPECT_EQ(Mix(i).Fader(k).GetPos(), r.GetMixLevel(k - 1)) << "mix " << k;
                EXPECT_EQ(Mix(i).Switch(k).GetCheck(), (r.GetSourceBits() >> (k - 1)) & 1) << "mix " << k;
            }
            const bool current = i == g_nCurOutput
                                 || (g_nLinkGroup[i] != 0 && g_nLinkGroup[i] == g_nLinkGroup[g_nCurOutput]);
            EXPECT_EQ(s.IsSelected(), current ? 1 : 0);
            if (CBtnPng* slot = OutPage().m_pSlotOf[i]) {
                EXPECT_EQ(slot->GetCheck(), current ? 1 : 0);
            }
        }
        EXPECT_EQ(Panel().GetVolume(), g_wMasterVolume);
        EXPECT_EQ(Panel().m_btnMute.GetCheck(), g_byMasterOn ? 0 : 1);
        EXPECT_EQ(Level().MasterFader().GetPos(), g_wMasterVolume);
        EXPECT_EQ(Level().MasterSwitch().GetCheck(), g_byMasterOn ? 1 : 0);
        const int type = OutPage().DelayTypeOf(g_nDelayUnit);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(Strip(i).m_editDelay.GetType(), type) << "strip " << i + 1;
        EXPECT_EQ(Level().DelayEdit(0).GetType(), type);
        EXPECT_EQ(OutPage().m_editDelay[0].GetType(), type);
        EXPECT_EQ(Units().m_bMs, g_nDelayUnit == 0 ? 1 : 0);
        EXPECT_EQ(Units().m_bInch, g_nDelayUnit == 1 ? 1 : 0);
        EXPECT_EQ(Units().m_bCm, g_nDelayUnit == 2 ? 1 : 0);
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(Level().UnitButton(u).GetCheck(), u == g_nDelayUnit ? 1 : 0);

        const bool outShown = OutPage().isVisible();
        const bool levelShown = Level().isVisible();
        if (outShown) {
            CKTV_OutData& cur = Out(g_nCurOutput);
            for (int b = 0; b < COutputDlg::kShownBands; ++b) {
                const CFilter* f = cur.GetFilter(b);
                const int shown = f->IsOff() ? 200 : std::clamp(f->GetGainCode(), +COutputDlg::kGainMin,
                                                                 +COutputDlg::kGainMax);
                EXPECT_EQ(OutPage().m_spinGain[b].GetPos(), shown) << "output page band " << b + 1;
            }
        }
        if (levelShown) {
            EXPECT_EQ(Level().LinkSymbol().isVisible(), g_bLinkOn != 0);
        }
        // One role per output: both pages lay the outputs out by the role map
        // (a position two outputs share belongs to the later one).
        for (int i = 0; i < n; ++i) {
            const int role = OutputRole(i);
            const int edit = CLevel_Delay_Dlg::SlotOfRole(role).edit;
            bool sharedLater = false;
            for (int k = i + 1; k < n; ++k)
                sharedLater |= CLevel_Delay_Dlg::SlotOfRole(OutputRole(k)).edit == edit;
            if (role == 0 || sharedLater)
                continue;
            SCOPED_TRACE("role of output " + std::to_string(i + 1));
            EXPECT_EQ(OutPage().m_pSlotOf[i], &OutPage().m_btnSlot[RoleSlot(role).slot]);
            if (levelShown) {
                EXPECT_EQ(Level().AssignedRoleButton(i),
                          &Level().RoleButton(CLevel_Delay_Dlg::SlotOfRole(role).button));
            }
        }
        // The page on show shows each group's delay link as g_RoleGroups holds it.
        for (const DelayLinkGroup& g : kDelayLinkGroups) {
            const int flag = g_RoleGroups.G[g.flag];
            SCOPED_TRACE("delay-link switch " + std::to_string(6800 + g.first));
            for (bool level : {false, true}) {
                if (!(level ? levelShown : outShown))
                    continue;
                CBtnPng* sw = ShownSwitch(g, level);
                EXPECT_EQ(sw != nullptr, flag >= 0) << (level ? "level page" : "output page");
                if (sw) {
                    EXPECT_EQ(sw->GetCheck(), flag == 1 ? 1 : 0) << (level ? "level page" : "output page");
                }
            }
            for (int m = 0; m < kMaxOutputs; ++m) {
                const int ch = g_RoleGroups.G[g.map + m];
                if (ch < 0 || ch >= n)
                    continue;
                if (CNumEdit* e = OutPage().m_pDelayEditOf[ch]; e && outShown) {
                    EXPECT_EQ(e->isReadOnly(), flag == 1) << "output page, output " << ch + 1;
                }
                if (const int j = LevelDelayOf(ch); j >= 0 && levelShown) {
                    EXPECT_EQ(Level().DelayEdit(j).isReadOnly(), flag == 1) << "level page, output " << ch + 1;
                }
            }
        }
    }

private:
    CHMX270View& m_view;
    CKTV_Data& m_data;
};

struct Setup {
    bool chinese;
    int outputs;
    bool linked;
};

std::string SetupName(const ::testing::TestParamInfo<Setup>& info)
{
    return std::string(info.param.chinese ? "Chinese" : "English") + std::to_string(info.param.outputs)
           + (info.param.linked ? "Linked" : "");
}

class MainWindowOneTruthTest : public e2e::MainWindowFixture, public ::testing::WithParamInterface<Setup> {
protected:
    void SetUp() override
    {
        core.SetOutputCount(GetParam().outputs);
        g_nOutChannels = kMaxOutputs; // as every program starts, whatever the last device had
        MainWindowFixture::SetUp();
        QApplication::setActiveWindow(app->MainFrame());
        Connect();
        ASSERT_EQ(g_nOutChannels, GetParam().outputs);
        if (GetParam().chinese)
            view->OnMenuCommand(ID_LANGUAGE);
        ASSERT_EQ(g_bChinese, GetParam().chinese ? 1 : 0);
        w.emplace(*view, app->Document()->m_data);
        if (GetParam().linked) {
            // Outputs 1 and 2 differ, then single clicks on their Link buttons join them.
            w->Type(w->Strip(1).m_editLevel, "-15");
            for (int i : {0, 1}) {
                QTest::mouseClick(&w->Strip(i).m_btnLink, Qt::LeftButton);
                timers.Fire(w->Strip(i).m_btnLink, CBitButton::IDT_CLICK_KIND);
                testing_gui::ProcessEvents();
            }
            ASSERT_NE(g_nLinkGroup[0], 0);
            ASSERT_EQ(g_nLinkGroup[0], g_nLinkGroup[1]);
        }
        ASSERT_TRUE(OutputWritesSettled());
    }

    // The device's level row and mix row of output i.
    std::vector<uint8_t> DeviceBasic(int i) const
    {
        return core.ImageBytes(0, kOutBlockOffset + i * kOutBlockSize + kOutRowBasic * kRowSize, 6);
    }
    std::vector<uint8_t> DeviceMix(int i) const
    {
        return core.ImageBytes(0, kOutBlockOffset + i * kOutBlockSize + kOutRowMix * kRowSize, 4);
    }
    bool DeviceHoldsTheRecords()
    {
        for (int i = 0; i < g_nOutChannels; ++i) {
            CKTV_OutData& r = w->Out(i);
            const auto basic = DeviceBasic(i);
            const auto mix = DeviceMix(i);
            if (basic[0] != r.GetOn() || basic[1] != r.GetPolarity() || (basic[2] | (basic[3] << 8)) != r.GetGain()
                || (basic[4] | (basic[5] << 8)) != r.GetDelay())
                return false;
            for (int k = 0; k < 4; ++k)
                if (mix[size_t(k)] != r.GetMixLevel(k))
                    return false;
        }
        return true;
    }
    void SingleClickLink(int output)
    {
        COutRoute_Dlg& strip = w->Strip(output);
        ASSERT_TRUE(strip.m_btnLink.isVisible());
        QTest::mouseClick(&strip.m_btnLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        timers.Fire(strip.m_btnLink, CBitButton::IDT_CLICK_KIND);
        testing_gui::ProcessEvents();
    }

    // Once everything is sent, the device holds what the records hold, for
    // every output's level row and mix row.
    void ExpectDeviceHoldsTheRecords()
    {
        ASSERT_TRUE(OutputWritesSettled());
        PumpUntil([&] { return DeviceHoldsTheRecords(); }); // the differences, if any, show below
        for (int i = 0; i < g_nOutChannels; ++i) {
            SCOPED_TRACE("device, output " + std::to_string(i + 1));
            CKTV_OutData& r = w->Out(i);
            const auto basic = DeviceBasic(i);
            EXPECT_EQ(basic[0], r.GetOn());
            EXPECT_EQ(basic[1], r.GetPolarity());
            EXPECT_EQ(basic[2] | (basic[3] << 8), r.GetGain());
            EXPECT_EQ(basic[4] | (basic[5] << 8), r.GetDelay());
            const auto mix = DeviceMix(i);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(mix[size_t(k)], r.GetMixLevel(k)) << "mix " << k + 1;
        }
    }

    std::optional<WindowDriver> w;
};

struct Edit {
    const char* name;
    Page page;
    std::function<void(WindowDriver&)> act;
    // What the edit must have changed, read from the model.
    std::function<bool(WindowDriver&)> done;
};

// Output 1 (index 0) is the output edited; with two outputs linked, output 2
// follows it in its records and so on screen.
TEST_P(MainWindowOneTruthTest, EveryEditShowsOnEveryControlAndReachesTheDevice)
{
    const int n = g_nOutChannels;
    const bool linked = GetParam().linked;
    const int pol = w->Out(0).GetPolarity();
    const int on = w->Out(0).GetOn();
    const int mix2 = w->Out(0).GetMixLevel(1);
    const int bits = w->Out(0).GetSourceBits();
    const int master = g_wMasterVolume;
    int partnerDelay = -1;
    int recalledRole = -1;
    const std::vector<Edit> edits = {
        {"strip level edit", Page::Output, [](WindowDriver& d) { d.Type(d.Strip(0).m_editLevel, "-25"); },
         [](WindowDriver& d) { return d.Out(0).GetGain() == 350; }},
        {"strip fader key", Page::Output, [](WindowDriver& d) { d.Key(d.Strip(0).m_sliderLevel, Qt::Key_Down); },
         [](WindowDriver& d) { return d.Out(0).GetGain() != 350; }},
        {"level page level edit", Page::Level,
         [](WindowDriver& d) { d.Type(d.Level().OutputEdit(0), "-12.5"); },
         [](WindowDriver& d) { return d.Out(0).GetGain() == 475; }},
        {"level page on", Page::Level, [](WindowDriver& d) { d.Click(d.Level().OnOffButton(0)); },
         [on](WindowDriver& d) { return d.Out(0).GetOn() != on; }},
        {"strip on", Page::Level, [](WindowDriver& d) { d.Click(d.Strip(0).m_btnOn); },
         [on](WindowDriver& d) { return d.Out(0).GetOn() == on; }},
        {"level page polarity", Page::Level, [](WindowDriver& d) { d.Click(d.Level().PolarityButton(0)); },
         [pol](WindowDriver& d) { return d.Out(0).GetPolarity() != pol; }},
        {"strip polarity", Page::Output, [](WindowDriver& d) { d.Click(d.Strip(0).m_btnPolarity); },
         [pol](WindowDriver& d) { return d.Out(0).GetPolarity() == pol; }},
        {"output page polarity", Page::Output, [](WindowDriver& d) { d.Click(d.OutPage().m_btnPolarity); },
         [pol](WindowDriver& d) { return d.Out(g_nCurOutput).GetPolarity() != pol; }},
        {"strip delay", Page::Output, [](WindowDriver& d) { d.Type(d.Strip(0).m_editDelay, "2"); },
         [](WindowDriver& d) { return d.Out(0).GetDelay() == 96; }},
        {"output page delay", Page::Output,
         [](WindowDriver& d) {
             ASSERT_NE(d.OutPage().m_pDelayEditOf[0], nullptr);
             d.Type(*d.OutPage().m_pDelayEditOf[0], "1");
         },
         [](WindowDriver& d) { return d.Out(0).GetDelay() == 48; }},
        {"strip delay step", Page::Output, [](WindowDriver& d) { d.Key(d.Strip(0).m_editDelay, Qt::Key_Up); },
         [](WindowDriver&) { return true; }},
        {"level page delay", Page::Level,
         [](WindowDriver& d) {
             ASSERT_GE(d.LevelDelayOf(0), 0);
             d.Type(d.Level().DelayEdit(d.LevelDelayOf(0)), "3");
         },
         [](WindowDriver& d) { return d.Out(0).GetDelay() == 144; }},
        {"strip paste", Page::Output,
         [this, n](WindowDriver& d) {
             // Ctrl+C on output 1's strip, Ctrl+V on another unlinked output's strip, Yes to the prompt.
             boxes.Answer(IDYES);
             QTest::keyClick(&d.Strip(0).m_editLevel, Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(&d.Strip(n - 3).m_editLevel, Qt::Key_V, Qt::ControlModifier);
             d.Events();
         },
         [n](WindowDriver& d) {
             return d.Out(n - 3).GetGain() == d.Out(0).GetGain() && d.Out(n - 3).GetDelay() == d.Out(0).GetDelay();
         }},
        {"pair edit", Page::Output,
         [](WindowDriver& d) {
             d.Click(d.Panel().m_btnMode);
             d.Type(d.Panel().m_editPair, "-30");
         },
         [n](WindowDriver& d) { return d.Out(n - 1).GetGain() == 300 && d.Out(n - 2).GetGain() == 300; }},
        {"strip level after the pair", Page::Output,
         [n](WindowDriver& d) {
             d.Type(d.Strip(n - 1).m_editLevel, "-40");
             EXPECT_EQ(d.Panel().m_sliderPair.GetPos(), 200);
             d.Click(d.Panel().m_btnMode);
         },
         [n](WindowDriver& d) { return d.Out(n - 1).GetGain() == 200; }},
        {"strip mix switch", Page::Mix, [](WindowDriver& d) { d.Click(d.Strip(0).m_btnMix[1]); },
         [mix2](WindowDriver& d) { return (d.Out(0).GetMixLevel(1) != 0) != (mix2 != 0); }},
        {"mix page level", Page::Mix, [](WindowDriver& d) { d.Type(d.Mix(0).Edit(3), "0"); },
         [](WindowDriver& d) { return d.Out(0).GetMixLevel(2) == 0; }},
        {"mix page switch", Page::Mix, [](WindowDriver& d) { d.Click(d.Mix(0).Switch(1)); },
         [bits](WindowDriver& d) { return (d.Out(0).GetSourceBits() & 1) != (bits & 1); }},
        {"level page master key", Page::Level, [](WindowDriver& d) { d.Key(d.Level().MasterFader(), Qt::Key_Up); },
         [master](WindowDriver&) { return g_wMasterVolume != master; }},
        {"master panel edit", Page::Level, [](WindowDriver& d) { d.Type(d.Panel().m_editMaster, "-10"); },
         [](WindowDriver&) { return g_wMasterVolume == 50; }},
        {"level page master switch", Page::Level, [](WindowDriver& d) { d.Click(d.Level().MasterSwitch()); },
         [](WindowDriver&) { return g_byMasterOn == 0; }},
        {"master panel mute", Page::Output, [](WindowDriver& d) { d.Click(d.Panel().m_btnMute); },
         [](WindowDriver&) { return g_byMasterOn == 1; }},
        {"role slot click", Page::Output,
         [n](WindowDriver& d) {
             ASSERT_NE(d.OutPage().m_pSlotOf[n - 2], nullptr);
             d.Click(*d.OutPage().m_pSlotOf[n - 2]);
         },
         [n](WindowDriver&) { return g_nCurOutput == n - 2; }},
        {"strip select", Page::Output, [](WindowDriver& d) { d.Click(d.Strip(0).m_btnSelect); },
         [](WindowDriver&) { return g_nCurOutput == 0; }},
        {"level page unit", Page::Level, [](WindowDriver& d) { d.Click(d.Level().UnitButton(2)); },
         [](WindowDriver&) { return g_nDelayUnit == 2; }},
        {"delay panel unit", Page::Level, [](WindowDriver& d) { d.Click(d.Units().m_btnInch); },
         [](WindowDriver&) { return g_nDelayUnit == 1; }},
        {"strip delay in inches", Page::Output, [](WindowDriver& d) { d.Key(d.Strip(0).m_editDelay, Qt::Key_Up); },
         [](WindowDriver&) { return true; }},
        {"delay panel back to ms", Page::Mix, [](WindowDriver& d) { d.Click(d.Units().m_btnMs); },
         [](WindowDriver&) { return g_nDelayUnit == 0; }},
        {"level page delay link", Page::Level,
         [](WindowDriver& d) {
             CBtnPng* sw = d.ShownSwitch(kDelayLinkGroups[0], true);
             ASSERT_NE(sw, nullptr);
             d.Click(*sw);
         },
         [](WindowDriver&) { return g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid] == 1; }},
        {"output page delay step under that link", Page::Output,
         [&partnerDelay](WindowDriver& d) {
             ASSERT_GE(WindowDriver::FrontLeftPartner(), 0);
             partnerDelay = d.Out(WindowDriver::FrontLeftPartner()).GetDelay();
             ASSERT_NE(d.OutPage().m_pDelayEditOf[0], nullptr);
             d.Key(*d.OutPage().m_pDelayEditOf[0], Qt::Key_Up);
         },
         [&partnerDelay](WindowDriver& d) {
             return d.Out(WindowDriver::FrontLeftPartner()).GetDelay() != partnerDelay;
         }},
        {"output page delay link off", Page::Output,
         [](WindowDriver& d) {
             CBtnPng* sw = d.ShownSwitch(kDelayLinkGroups[0], false);
             ASSERT_NE(sw, nullptr);
             d.Click(*sw);
         },
         [](WindowDriver&) { return g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid] == 0; }},
        {"strip links made on the level page", Page::Level,
         [this](WindowDriver& d) {
             // Output 3 chosen and linked first, then output 5 joins it.
             d.Click(d.Strip(2).m_btnSelect);
             SingleClickLink(2);
             SingleClickLink(4);
         },
         [](WindowDriver&) { return g_nLinkGroup[4] != 0 && g_nLinkGroup[4] == g_nLinkGroup[2]; }},
        {"rejoin into the current output", Page::Output,
         [this](WindowDriver& d) {
             // Output 5 leaves, output 3's band 3 is cut, output 5 is chosen
             // and rejoins: it takes the cut, and one step goes on from there.
             SingleClickLink(4);
             ASSERT_EQ(g_nLinkGroup[4], 0);
             ASSERT_EQ(g_nCurOutput, 2);
             d.Type(d.OutPage().m_editGain[2], "-4");
             ASSERT_EQ(d.Out(2).GetFilter(2)->GetGainCode(), 160);
             d.Click(d.Strip(4).m_btnSelect);
             SingleClickLink(4);
             ASSERT_EQ(g_nLinkGroup[4], g_nLinkGroup[2]);
             ASSERT_EQ(d.Out(4).GetFilter(2)->GetGainCode(), 160);
             d.Key(d.OutPage().m_editGain[2], Qt::Key_Up);
         },
         [this](WindowDriver& d) {
             const size_t row = kOutBlockOffset + 4 * kOutBlockSize + 2 * kRowSize;
             return d.Out(4).GetFilter(2)->GetGainCode() == 161 && d.Out(2).GetFilter(2)->GetGainCode() == 161
                    && EqBand::FromRow(core.ImageBytes(0, row, kRowSize).data()).wGain == 161 + 400;
         }},
        {"recall with other roles", Page::Level,
         [this, &recalledRole](WindowDriver&) {
             // The device's preset 2 is the current setting stored with
             // outputs 1 and 2's roles swapped: the recall plays them, and
             // the map follows.
             const size_t roleByte = kOutRowBasic * kRowSize + 7;
             std::vector<uint8_t> image = core.ImageBytes(0, 0, kOutBlockOffset + kMaxOutputs * kOutBlockSize);
             recalledRole = OutputRole(1);
             image[kOutBlockOffset + roleByte] = uint8_t(OutputRole(1));
             image[kOutBlockOffset + kOutBlockSize + roleByte] = uint8_t(OutputRole(0));
             core.SetImageBytes(2, 0, image);
             RecallDevicePreset(2, [] { return g_byCurPreset == 2 && g_bBusy == 0; });
         },
         [this, &recalledRole](WindowDriver& d) {
             return g_byCurPreset == 2 && d.Out(0).GetRole() == recalledRole && OutputRole(0) == recalledRole
                 && core.Snapshot().m_outputMap[0] == recalledRole;
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.name) + " on the " + PageName(e.page) + " page");
        ASSERT_TRUE(w->GoTo(e.page));
        e.act(*w);
        ASSERT_TRUE(PumpUntil([&] { return e.done(*w); }, 2000)) << "the edit did not happen";
        testing_gui::ProcessEvents();
        if (linked) {
            EXPECT_EQ(w->Out(1).GetGain(), w->Out(0).GetGain());
            EXPECT_EQ(w->Out(1).GetSourceBits(), w->Out(0).GetSourceBits());
        }
        w->ExpectEveryViewShowsTheRecords();
        ExpectDeviceHoldsTheRecords();
    }
}

INSTANTIATE_TEST_SUITE_P(Window, MainWindowOneTruthTest,
                         ::testing::Values(Setup{false, 8, false}, Setup{true, 8, false}, Setup{false, 6, false},
                                           Setup{true, 6, false}, Setup{false, 8, true}, Setup{true, 6, true}),
                         SetupName);

using MainWindowNavigationTest = e2e::MainWindowFixture;

// From each page a visible control reaches, each other such page is reached
// again by visible controls; locked data puts the cover page alone on top
// whatever page was up, and unlocking brings a page back.
TEST_F(MainWindowNavigationTest, EveryPageIsReachableAgainAndTheCoverPageWinsUnderALock)
{
    QApplication::setActiveWindow(app->MainFrame());
    Connect();
    WindowDriver d(*view, app->Document()->m_data);
    const Page pages[] = {Page::Output, Page::Level, Page::Mix};
    for (Page from : pages)
        for (Page to : pages) {
            SCOPED_TRACE(std::string(PageName(from)) + " -> " + PageName(to));
            ASSERT_TRUE(d.GoTo(from));
            ASSERT_TRUE(d.GoTo(to));
            EXPECT_EQ(d.Shown(), to);
        }
    for (Page from : pages) {
        SCOPED_TRACE(std::string("locked on the ") + PageName(from) + " page");
        ASSERT_TRUE(d.GoTo(from));
        g_bDataLocked = 1; // as a locked file load leaves it
        view->PostMessage(WM_LOCK_STATE_CHANGED, 0, 0);
        testing_gui::ProcessEvents();
        EXPECT_TRUE(view->LockPage()->isVisible());
        EXPECT_FALSE(view->LevelPage()->isVisible());
        EXPECT_FALSE(view->OutputPage()->isVisible());
        EXPECT_FALSE(view->MixPage()->isVisible());
        EXPECT_FALSE(view->DelayPanel()->m_btnMixer.GetCheck() == 0 && view->OutputPage()->m_btnLevelPage.isVisible());
        // The delay panel's switch still shows nothing but the cover page.
        d.Click(view->DelayPanel()->m_btnMixer);
        EXPECT_TRUE(view->LockPage()->isVisible());
        EXPECT_FALSE(view->MixPage()->isVisible() || view->OutputPage()->isVisible() || view->LevelPage()->isVisible());
        g_bDataLocked = 0;
        view->PostMessage(WM_LOCK_STATE_CHANGED, 0, 0);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->LockPage()->isVisible());
        EXPECT_TRUE(d.Shown().has_value());
    }
}

using MainWindowRoleMapTest = e2e::MainWindowFixture;

// A delay link switched on, then a preset file loaded: the link is off in
// the model, so no switch shows it on and every delay edit takes typing again.
TEST_F(MainWindowRoleMapTest, DelayLinksShowOffAgainAfterAFileLoad)
{
    QApplication::setActiveWindow(app->MainFrame());
    Connect();
    WindowDriver d(*view, app->Document()->m_data);
    COutputDlg& page = *view->OutputPage();
    // Outputs 7 and 8 are the left and right subwoofers: one linkable group.
    CBtnPng& subLink = page.m_btnLink[11];
    ASSERT_TRUE(subLink.isVisible());
    d.Click(subLink);
    ASSERT_EQ(subLink.GetCheck(), 1);
    ASSERT_NE(page.m_pDelayEditOf[6], nullptr);
    ASSERT_TRUE(page.m_pDelayEditOf[6]->isReadOnly());

    AnswerFileDialogs(dir.filePath("one"));
    ASSERT_TRUE(view->SavePresetFile());
    AnswerFileDialogs(dir.filePath("one.qzds"));
    ASSERT_TRUE(view->LoadPresetFile());
    testing_gui::ProcessEvents();
    ASSERT_NE(g_RoleGroups.G[RoleGroupIndex::kSubValid], 1);
    EXPECT_EQ(subLink.GetCheck(), 0);
    for (int ch : {6, 7}) {
        ASSERT_NE(page.m_pDelayEditOf[ch], nullptr);
        EXPECT_FALSE(page.m_pDelayEditOf[ch]->isReadOnly()) << "output " << ch + 1;
    }
    ASSERT_TRUE(PumpUntilIdle()); // the upload of the loaded setting
    ASSERT_TRUE(d.GoTo(Page::Level));
    EXPECT_EQ(d.Level().LinkSwitch(11).GetCheck(), 0);
}

// An all-presets file whose output map differs from the program's: after the
// load each output stands on its new role's slot and delay edit, on the
// output page and on the level page alike.
TEST_F(MainWindowRoleMapTest, AllPresetsFileLaysTheRoleMapOutForItsRoles)
{
    QApplication::setActiveWindow(app->MainFrame());
    Connect();
    const uint8_t fileMap[8] = {3, 9, 4, 10, 15, 18, 22, 23}; // the device's map, saved with the file
    AnswerFileDialogs(dir.filePath("All"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString path = dir.filePath("All.qzda");
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }));
    ASSERT_TRUE(PumpUntilIdle());

    // The device's map changes: outputs 1 and 2 swap their roles.
    const uint8_t swapped[8] = {9, 3, 4, 10, 15, 18, 22, 23};
    view->OnOutputMapReady(swapped, sizeof swapped);
    testing_gui::ProcessEvents();
    COutputDlg& page = *view->OutputPage();
    ASSERT_EQ(page.m_pSlotOf[0], &page.m_btnSlot[RoleSlot(9).slot]);

    AnswerFileDialogs(path);
    ASSERT_TRUE(view->LoadAllPresetsFile());
    ASSERT_TRUE(PumpUntilIdle());
    CLevel_Delay_Dlg& level = *view->LevelPage();
    for (int ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE("output " + std::to_string(ch + 1));
        // An eight-output device keeps the file's roles of all eight outputs.
        const int role = fileMap[ch];
        ASSERT_EQ(OutputRole(ch), role);
        if (role == 0) {
            EXPECT_EQ(page.m_pSlotOf[ch], nullptr);
            EXPECT_EQ(level.AssignedRoleButton(ch), nullptr);
            continue;
        }
        const RoleSlotInfo& slot = RoleSlot(role);
        EXPECT_EQ(page.m_pSlotOf[ch], &page.m_btnSlot[slot.slot]);
        EXPECT_EQ(page.m_btnSlot[slot.slot].GetTag(), ch);
        EXPECT_EQ(page.m_spinDelay[slot.delay].GetChannel(), ch);
        EXPECT_EQ(level.AssignedRoleButton(ch), &level.RoleButton(CLevel_Delay_Dlg::SlotOfRole(role).button));
    }
}

} // namespace
