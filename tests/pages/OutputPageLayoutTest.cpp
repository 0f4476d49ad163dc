// The output page fits the main window's page area: in every state a user
// meets (PEQ or GEQ, 8 or 6 outputs, offline, connected or locked, English
// or Chinese) no visible control reaches outside 1280 x 413, no two visible
// controls a user works with overlap, and the values shown fit their edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include "controls/FStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "devsim/FakeHidBackend.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/OutputPageHost.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/RoleSlotTable.h"
#include "platform/gui/Static.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"

namespace {

// Link state of a case. Offline clears the host's everConnected flag, Locked sets g_bDataLocked,
// and Connected keeps everConnected at 1 and the data unlocked.
enum class Link { Offline, Connected, Locked };

// One parameter case: geq and chinese are 0/1 flags, and outputs is 8 or 6 as AllStates builds
// them.
struct PageState {
    int geq;
    int outputs;
    Link link;
    int chinese;
};

// Builds the gtest case suffix from the state, e.g. {1, 6, Locked, 1} gives "GEQ_6out_locked_cn";
// the pieces use only letters, digits and underscores, and each of the 24 states gets a different
// name.
std::string Name(const PageState& s)
{
    std::string n = s.geq ? "GEQ" : "PEQ";
    n += "_" + std::to_string(s.outputs) + "out_";
    n += s.link == Link::Offline ? "offline" : s.link == Link::Connected ? "connected" : "locked";
    return n + (s.chinese ? "_cn" : "_en");
}

// Three role sets that between them lay out all 24 slots.
const int kRoleSets[3][8] = {
    {kRoleFLTweeter, 2, kRoleFLWoofer, 4, 5, 6, kRoleCTweeter, 20},
    {kRoleFRTweeter, 8, kRoleFRWoofer, 10, 11, 12, 21, kRoleLSub},
    {13, 14, 15, 16, 17, 18, kRoleRSub, kRoleSub},
};

// SetUp creates the globals, the model, the session, the host and then the page, and TearDown
// destroys them in the reverse order, so the page is gone before the host and data it was given.
class OutputPageLayoutTest : public ::testing::TestWithParam<PageState> {
protected:
    void SetUp() override
    {
        // A QApplication must exist before any widget is built.
        testing_gui::EnsureApp();
        const PageState& s = GetParam();
        // The case's globals are written after InitData, so they are the values the page reads,
        // whatever InitData leaves.
        InitData();
        g_bChinese = s.chinese;
        g_bOnline = 0;
        g_bMapLocked = 0;
        g_bLinkOn = 0;
        g_nOutChannels = s.outputs;
        g_nCurOutput = 0;
        g_nDelayUnit = 0;
        // Only the Locked state locks the data; the first test then expects fader 9 to be hidden
        // in exactly these cases.
        g_bDataLocked = s.link == Link::Locked ? 1 : 0;
        data = std::make_unique<CKTV_Data>();
        session = std::make_unique<linktest::TestSession>(std::make_shared<devsim::FakeHidBackend>(),
                                                          std::make_shared<linktest::TcpConnectProbe>());
        session->SetDataRoot(data.get());
        host = std::make_unique<testing_pages::OutputPageHost>(*session);
        // Offline cases report that the host was never connected; Connected and Locked cases
        // report that it was.
        host->everConnected = s.link == Link::Offline ? 0 : 1;
        // The widest values the edits show; shelves on both end bands so their
        // slope lists show, and the mode of the state.
        for (int o = 0; o < s.outputs; ++o) {
            CKTV_OutData& out = *data->GetOutData(o);
            for (int b = 0; b < 10; ++b) {
                FilterEdit band = out.EditFilter(b);
                // Bands 0 to 8 get 16000 to 16008 and band 9 gets 20000, so every frequency edit
                // shows five digits; bandwidth codes run 0, 29, 58 up to 261.
                band->SetFreq(b == 9 ? 20000 : 16000 + b, false);
                band->SetGainCode(80);
                band->SetBwCode(b * 29);
            }
            out.EditFilter(0)->SetFilterType(CFilter::LowShelf);
            out.EditFilter(9)->SetFilterType(CFilter::HighShelf);
            out.SetEqMode(s.geq);
            out.SetDelay(384);
        }
        // The page is sized to its own constants, while the checks use a fixed 1280 x 413 area, so
        // a page size larger than that area shows up as failures.
        page = std::make_unique<COutputDlg>(host.get());
        page->Create(nullptr);
        page->AttachGraph(data.get());
        page->m_pData = data.get();
        page->resize(COutputDlg::kPageWidth, COutputDlg::kPageHeight);
        page->show();
        // Pending show and layout events must run before any geometry is read.
        testing_gui::ProcessEvents();
    }
    void TearDown() override
    {
        // The page goes first because it holds pointers to the host and the data.
        page.reset();
        host.reset();
        session.reset();
        data.reset();
        // Globals that other suites read are put back; g_nOutChannels returns to 8.
        g_bDataLocked = 0;
        g_bChinese = 0;
        g_nOutChannels = 8;
    }
    // All eight outputs are cleared first, so no role from the previous set stays on an output
    // past g_nOutChannels. Then only roles[0] to roles[outputs-1] are assigned, so with 6 outputs
    // the last two entries of each row go unused.
    void LayOutRoles(const int* roles)
    {
        for (int o = 0; o < 8; ++o)
            SetOutputRole(o, 0);
        for (int o = 0; o < g_nOutChannels; ++o)
            SetOutputRole(o, roles[o]);
        // Delay links on every group, so their switches show where allowed.
        page->RelayoutRoleMap();
        // The relayout places the slots for the new roles first, and the refresh then fills the
        // controls from the current channel.
        page->RefreshFromChannel();
        testing_gui::ProcessEvents();
    }
    // Labels (CFontStatic, platform::Static) and disabled widgets are left out of the overlap
    // check, so text may sit under or beside a control. Any other widget counts only while it is
    // enabled.
    static bool Interactive(QWidget* w)
    {
        if (qobject_cast<CFontStatic*>(w) || dynamic_cast<platform::Static*>(w))
            return false;
        return w->isEnabled();
    }
    // Only direct children of the page are gathered, and top-level windows are skipped.
    // isVisibleTo(page) drops controls the page has hidden, independent of whether the page itself
    // is on screen.
    std::vector<QWidget*> VisibleChildren() const
    {
        std::vector<QWidget*> shown;
        for (QObject* o : page->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(page.get()))
                shown.push_back(w);
        return shown;
    }
    // Gives the class, the control id and the geometry, e.g. "CNumEdit id 1234 at (10, 20) 59 x
    // 16", to name the widget in a failure message.
    static QString Describe(QWidget* w)
    {
        const QRect r = w->geometry();
        return QStringLiteral("%1 id %2 at (%3, %4) %5 x %6")
            .arg(QString::fromLatin1(w->metaObject()->className()))
            .arg(platform::ControlId(w))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }
    // Runs three checks for the current role set: every visible control lies inside the area, no
    // pair of interactive controls intersects, and every edit's text fits. Each pair is tested
    // once, because j starts after i.
    void ExpectFitsWithoutOverlap(int set)
    {
        const QRect area(0, 0, 1280, 413);
        const std::vector<QWidget*> shown = VisibleChildren();
        // A page that shows almost nothing would pass the loops below without checking anything,
        // so more than 40 visible children are required.
        ASSERT_GT(shown.size(), 40u);
        for (QWidget* w : shown)
            EXPECT_TRUE(area.contains(w->geometry())) << "role set " << set << ": " << Describe(w).toStdString();
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                if (!Interactive(shown[i]) || !Interactive(shown[j]))
                    continue;
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << "role set " << set << ": " << Describe(shown[i]).toStdString() << " overlaps "
                    << Describe(shown[j]).toStdString();
            }
        // Values stay readable: each visible edit's text fits inside it.
        for (QWidget* w : shown)
            if (auto* edit = qobject_cast<CNumEdit*>(w)) {
                // Two pixels inside the contents rectangle are kept free, so text that touches the
                // edge counts as too wide.
                const int room = edit->contentsRect().width() - 2;
                EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()), room)
                    << Describe(w).toStdString() << " shows " << edit->text().toStdString();
            }
    }

    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<linktest::TestSession> session;
    std::unique_ptr<testing_pages::OutputPageHost> host;
    std::unique_ptr<COutputDlg> page;
};

// After the fit check for all three role sets, the visible controls must show the mode the case
// names: band 2's frequency edit only in PEQ, the GEQ legend only in GEQ, and fader 9 everywhere
// except under the lock.
TEST_P(OutputPageLayoutTest, EveryVisibleControlFitsThePageAreaWithoutOverlap)
{
    for (int set = 0; set < 3; ++set) {
        LayOutRoles(kRoleSets[set]);
        ExpectFitsWithoutOverlap(set);
    }
    // The state really is what the case names.
    const PageState& s = GetParam();
    EXPECT_EQ(page->m_editFreq[2].isVisibleTo(page.get()), s.geq == 0);
    EXPECT_EQ(page->m_btnGeqLegend.isVisibleTo(page.get()), s.geq == 1);
    EXPECT_EQ(page->m_fader[9].isVisibleTo(page.get()), s.link != Link::Locked);
}

// The role names of the output map, English and Chinese.
const char* const kRoleNames[25][2] = {{"", ""},
    {"FL-Tweeter", "前置左高频"}, {"FL-Midrange", "前置左中频"}, {"FL-Woofer", "前置左低频"}, {"FL-M&T", "前置左中高频"},
    {"FL-M&WF", "前置左中低频"}, {"FL-Full", "前置左全频"}, {"FR-Tweeter", "前置右高频"}, {"FR-Midrange", "前置右中频"},
    {"FR-Woofer", "前置右低频"}, {"FR-M&T", "前置右中高频"}, {"FR-M&WF", "前置右中低频"}, {"FR-Full", "前置右全频"},
    {"RL-Tweeter", "后置左高频"}, {"RL-Woofer", "后置左低频"}, {"RL-Full", "后置左全频"}, {"RR-Tweeter", "后置右高频"},
    {"RR-Woofer", "后置右低频"}, {"RR-Full", "后置右全频"}, {"C-Tweeter", "中置高频"}, {"C-Woofer", "中置低频"},
    {"C-Full", "中置全频"}, {"L-Subwoofer", "左超低频"}, {"R-Subwoofer", "右超低频"}, {"Subwoofer", "超低频"}};

// For every active output, the slot RoleSlot picks for its role must be visible, and its image's
// art label must equal kRoleNames[role][chinese]. Flipping g_bChinese with no refresh must then
// give the other language's label from the same slot.
TEST_P(OutputPageLayoutTest, EachTakenSlotNamesItsRoleInTheWindowsLanguage)
{
    const PageState& s = GetParam();
    // Locked cases return early, because the slots are hidden under the lock.
    if (s.link == Link::Locked)
        return; // the slots are hidden under the lock
    for (const auto& roles : kRoleSets) {
        LayOutRoles(roles);
        for (int o = 0; o < s.outputs; ++o) {
            const int role = roles[o];
            const CBtnPng& slot = page->m_btnSlot[RoleSlot(role).slot];
            ASSERT_TRUE(slot.isVisibleTo(page.get())) << "role " << role;
            const resources::ArtEntry* face = resources::FindArt(resources::ArtType::Png, int(slot.CurrentImageId()));
            ASSERT_NE(face, nullptr) << "role " << role;
            EXPECT_STREQ(face->Label(), kRoleNames[role][s.chinese]) << "role " << role;
            // The face in the other language follows a switch at once.
            g_bChinese = !s.chinese;
            face = resources::FindArt(resources::ArtType::Png, int(slot.CurrentImageId()));
            // The language flag is restored before the assertions below, so a failed ASSERT cannot
            // leave it flipped for later code.
            g_bChinese = s.chinese;
            ASSERT_NE(face, nullptr);
            EXPECT_STREQ(face->Label(), kRoleNames[role][!s.chinese]) << "role " << role;
        }
    }
}

// Produces 2 x 2 x 3 x 2 = 24 states, ordered by geq, then outputs, then link, then language.
std::vector<PageState> AllStates()
{
    std::vector<PageState> states;
    for (int geq : {0, 1})
        for (int outputs : {8, 6})
            for (Link link : {Link::Offline, Link::Connected, Link::Locked})
                for (int chinese : {0, 1})
                    states.push_back({geq, outputs, link, chinese});
    return states;
}

INSTANTIATE_TEST_SUITE_P(States, OutputPageLayoutTest, ::testing::ValuesIn(AllStates()),
                         [](const ::testing::TestParamInfo<PageState>& info) { return Name(info.param); });

// Every role's slot and the delay edit that moves under it stay inside the
// speaker picture and clear of the other cells, whichever roles are taken.
TEST(OutputPageLayout, RoleCellsDoNotOverlapAndStayOnThePage)
{
    // Checks the geometry tables alone, without a page. Each role's 48 x 48 slot and its 59 x 16
    // delay box, placed 5 px left of and 50 px below the slot's corner, must fit the area. They
    // must also miss every cell of the roles checked before, which covers each pair of roles once.
    const QRect area(0, 0, 1280, 413);
    std::vector<QRect> cells;
    for (int role = 1; role <= 24; ++role) {
        const RoleSlotInfo& r = RoleSlot(role);
        const QRect slot(r.x, r.y, 48, 48);
        const QRect delay(r.x - 5, r.y + 50, 59, 16);
        EXPECT_TRUE(area.contains(slot) && area.contains(delay)) << role;
        for (const QRect& other : cells)
            EXPECT_FALSE(other.intersects(slot) || other.intersects(delay)) << role;
        cells.push_back(slot);
        cells.push_back(delay);
    }
    // Each 24 x 24 link switch is checked against the area and every role cell, but not against
    // the other switches.
    for (int i = 0; i < COutputDlg::kLinkSwitches; ++i) {
        const QRect link(RoleLinkSwitchPos(i), QSize(24, 24));
        EXPECT_TRUE(area.contains(link)) << i;
        for (const QRect& cell : cells)
            EXPECT_FALSE(cell.intersects(link)) << "link switch " << i;
    }
}

} // namespace
