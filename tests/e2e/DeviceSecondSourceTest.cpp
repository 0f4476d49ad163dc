// The program's second source is the device's. A connect takes item 2's
// second source into the source matrix with the availability row of the
// device's source, and a current status report whose second source differs
// (a choice on the device's own panel) is taken; so the next write of item
// 2, a source chosen on either page or the way mode, neither sends a pair
// the matrix forbids nor brings back a second source the device left. A
// source the program itself resets takes the second-source rule as a user's
// choice does.
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "devsim/DeviceLayout.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/Level_Delay_Dlg.h"

namespace {

using namespace e2e;

using Item = std::array<uint8_t, devsim::kSysItemBytes>;

// The device's own system values besides the source: mixer threshold 40,
// attenuation 20, release 5 s; master volume 45, group delay 10, noise 30.
constexpr Item Input(uint8_t source, uint8_t second, uint8_t wayMode = 0)
{
    return {source, 0, 3, wayMode, second, 40, 20, 5};
}
constexpr Item kLevel{45, 0, 10, 30, 0, 0, 1, 0};

// The face of the input page's second-source button: 3120 + the source, 6 none.
constexpr unsigned kSecondSourceFace = 3120;

std::string HexOf(const Item& item) { return Hex(item.data(), item.size()); }

class DeviceSecondSourceTest : public MainWindowFixture {
protected:
    // The simulator becomes a used device with item 2 `input` and its own item 5.
    void PrepareDevice(const Item& input)
    {
        core.Modify([&](devsim::DeviceState& s) {
            s.m_sysInput = input;
            s.m_sysLevel = kLevel;
            s.SyncStatusSource();
        });
    }
    Item DeviceInput() const { return core.Snapshot().m_sysInput; }
    Item DeviceLevel() const { return core.Snapshot().m_sysLevel; }
    static Item ProgramInput()
    {
        std::lock_guard lock(g_csSend);
        Item item{};
        std::memcpy(item.data(), &g_SysInput, item.size());
        return item;
    }
    // The second source the input page's button shows, 6 for none.
    int ShownSecondSource() const
    {
        return int(view->InputPage()->Button(CInPutDlg::IDC_SECOND_SOURCE).CurrentBitmapId()) - int(kSecondSourceFace);
    }
    // Whether the matrix offers the second sources of `source`'s row under AUX layout 0.
    static bool OffersTheRowOf(int source)
    {
        return std::equal(std::begin(g_SourceMatrix.nAvailable), std::end(g_SourceMatrix.nAvailable),
                          g_SourceMatrix.nLayout0[source]);
    }
    // A used device (its own levels, stored presets and map) with item 2 `input`.
    void PrepareUsedDevice(const Item& input, int gains)
    {
        MainWindowFixture::PrepareDevice(8, kUsedMap, kUsedMap, gains, kLevel[0]);
        PrepareDevice(input);
    }
    // The device's item 2 is `item`: the program plays its source with the
    // row of that source and a second source the row offers, and shows it.
    void ExpectTheProgramPlays(const Item& item, const char* when)
    {
        EXPECT_EQ(HexOf(DeviceInput()), HexOf(item)) << when << ": item 2";
        const int source = item[devsim::kInputSource];
        EXPECT_EQ(g_nCurInput, source) << when;
        EXPECT_TRUE(IsSecondSourceAllowed(g_SourceMatrix, item[1], source, SecondSourceOfItem(item[4]))) << when;
        ExpectTheDevicesSecondSource(SecondSourceOfItem(item[4]), when);
        EXPECT_TRUE(OffersTheRowOf(source)) << when << ": the matrix offers another source's second sources";
    }
    static constexpr Roles kUsedMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};

    // What the program holds and shows against what the device holds: item 2
    // whole, the matrix's second source `second` and the input page's button.
    void ExpectTheDevicesSecondSource(int second, const char* when)
    {
        EXPECT_EQ(HexOf(ProgramInput()), HexOf(DeviceInput())) << when << ": the program's item 2";
        EXPECT_EQ(g_SourceMatrix.nCurSecond, second) << when << ": the matrix";
        EXPECT_EQ(ShownSecondSource(), second) << when << ": the input page";
    }
};

// A used device's second source at the connect, then the user's choice of
// another source on the level page or the input page. The device's source is
// the one the program shows before the connect (a fresh program's S/PDIF, or
// the previous device's), so no status report brings it in by the way.
struct ConnectCase {
    const char* name;
    std::optional<Item> previous; // the device the program was connected to before,
                                  // where the user chose second source 2
    Item device;
    bool levelPage;               // else the input page
    int chosen;
    Item expected;                // the device's item 2 after the choice
};
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class SecondSourceAtConnectTest : public DeviceSecondSourceTest, public testing::WithParamInterface<ConnectCase> {};

TEST_P(SecondSourceAtConnectTest, TheConnectTakesItAndTheChoiceSendsWhatTheMatrixAllows)
{
    const ConnectCase& c = GetParam();
    if (c.previous) {
        PrepareDevice(*c.previous);
        Connect();
        view->InputPage()->SetSecondSource(2);
        ASSERT_TRUE(PumpUntil([&] { return DeviceInput()[devsim::kInputSecondSource] == 2; }));
        ASSERT_TRUE(OutputWritesSettled());
        Disconnect();
    }
    PrepareDevice(c.device);
    Connect();
    ASSERT_TRUE(OutputWritesSettled());
    const int second = SecondSourceOfItem(c.device[4]);
    ASSERT_EQ(g_nCurInput, c.device[0]);
    ExpectTheDevicesSecondSource(second, "after the connect");
    EXPECT_TRUE(OffersTheRowOf(c.device[0])) << "the matrix offers another source's second sources";

    if (c.levelPage) {
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_LEVEL), Qt::LeftButton);
        testing_gui::ProcessEvents();
        ASSERT_TRUE(view->LevelPage()->isVisible());
        QTest::mouseClick(&view->LevelPage()->SourceButton(c.chosen), Qt::LeftButton);
    } else {
        QTest::mouseClick(&view->InputPage()->Button(CInPutDlg::IDC_SOURCE + c.chosen), Qt::LeftButton);
    }
    ASSERT_TRUE(PumpUntil([&] { return DeviceInput()[devsim::kInputSource] == c.chosen; }));
    ASSERT_TRUE(OutputWritesSettled());

    EXPECT_EQ(HexOf(DeviceInput()), HexOf(c.expected)) << "item 2";
    EXPECT_EQ(HexOf(DeviceLevel()), HexOf(kLevel)) << "item 5";
    EXPECT_TRUE(IsSecondSourceAllowed(g_SourceMatrix, 0, c.chosen, SecondSourceOfItem(c.expected[4])));
    ExpectTheDevicesSecondSource(SecondSourceOfItem(c.expected[4]), "after the choice");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondSourceAtConnectTest,
    testing::Values(
        // Source 2 may not accompany itself: it goes out with none.
        ConnectCase{"LevelPage", std::nullopt, Input(0, 2), true, 2, Input(2, 255)},
        ConnectCase{"InputPage", std::nullopt, Input(0, 2), false, 2, Input(2, 255)},
        // S/PDIF allows second source 2, which this device does not have.
        ConnectCase{"PreviousDeviceHadOne", Input(4, 255), Input(4, 255), true, 0, Input(0, 255)},
        // Source 4 allows second source 3, which the device has.
        ConnectCase{"KeptByTheChoice", std::nullopt, Input(0, 3), false, 4, Input(4, 3)}),
    [](const testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

// A used device whose source or AUX layout lies outside the table:
// "File Data Error!" Yes puts the start value back, and that change of the
// source is the program's own, so the second source takes the rule of the
// new source's row before item 2 goes out, as on a user's choice: the
// device's second source stays where the row offers it and becomes none
// where it does not. The next choice sends a pair the matrix allows too.
struct ResetSourceCase {
    const char* name;
    Item device;
    Item afterYes;
};
void PrintTo(const ResetSourceCase& c, std::ostream* os) { *os << c.name; }

class SecondSourceOfAResetSourceTest : public DeviceSecondSourceTest,
                                       public testing::WithParamInterface<ResetSourceCase> {};

TEST_P(SecondSourceOfAResetSourceTest, FollowsTheRowOfTheNewSource)
{
    const ResetSourceCase& c = GetParam();
    PrepareUsedDevice(c.device, 250);
    const devsim::DeviceState before = core.Snapshot();
    boxes.Answer(platform::IDYES);
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1 && DeviceInput() == c.afterYes; }))
        << "item 2 " << HexOf(DeviceInput()) << " not " << HexOf(c.afterYes);
    ASSERT_TRUE(OutputWritesSettled());
    // The reset's upload holds the window until its progress window goes.
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
    EXPECT_EQ(HexOf(DeviceLevel()), HexOf(kLevel)) << "item 5";
    EXPECT_EQ(Hex(core.Snapshot().m_outputMap.data(), kMaxOutputs), Hex(before.m_outputMap.data(), kMaxOutputs));
    ExpectTheProgramPlays(c.afterYes, "after Yes");
    const int source = c.afterYes[devsim::kInputSource];

    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_LEVEL), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_TRUE(view->LevelPage()->isVisible());
    for (int i = 0; i < CLevel_Delay_Dlg::kInputs; ++i)
        EXPECT_EQ(view->LevelPage()->SourceButton(i).GetCheck() != 0, i == source) << "the level page's source " << i;
    QTest::mouseClick(&view->LevelPage()->SourceButton(2), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return DeviceInput()[devsim::kInputSource] == 2; }));
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(HexOf(DeviceInput()), HexOf(Input(2, 255))) << "item 2";
    ExpectTheDevicesSecondSource(kSecondSourceNone, "after the choice");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondSourceOfAResetSourceTest,
    testing::Values(
        // Source 9 becomes 1, whose row offers second source 2 ...
        ResetSourceCase{"RowOffersIt", Input(9, 2), Input(1, 2)},
        // ... but not source 1 itself.
        ResetSourceCase{"RowForbidsIt", Input(9, 1), Input(1, 255)},
        // AUX layout 7 becomes 0, where source 4's row does not offer second source 1.
        ResetSourceCase{"AuxLayoutReset", Item{4, 7, 3, 0, 1, 40, 20, 5}, Input(4, 255)}),
    [](const testing::TestParamInfo<ResetSourceCase>& info) { return std::string(info.param.name); });

// A backup whose source the device's page layout does not offer (layout 0
// offers neither source 0 nor 2): Load All plays the input the program shows
// instead. That change of the source is the program's own, so the file's
// second source takes the rule of the new source's row before item 2 goes
// out: it stays where the row offers it and becomes none where it does not.
struct LoadedSourceCase {
    const char* name;
    Item saved;   // item 2 of the device the backup was saved from
    Item device;  // item 2 of the device it is loaded on
    Item afterLoad;
};
void PrintTo(const LoadedSourceCase& c, std::ostream* os) { *os << c.name; }

class SecondSourceOfALoadedSourceTest : public DeviceSecondSourceTest,
                                        public testing::WithParamInterface<LoadedSourceCase> {};

TEST_P(SecondSourceOfALoadedSourceTest, FollowsTheRowOfTheSourceThatPlays)
{
    const LoadedSourceCase& c = GetParam();
    PrepareUsedDevice(c.saved, 250);
    Connect();
    const QString backup = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
    ASSERT_FALSE(backup.isEmpty());
    Disconnect();

    // Another used device, whose page layout does not offer the backup's source.
    PrepareUsedDevice(c.device, 400);
    core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[0] = 30; });
    Connect();
    ASSERT_EQ(g_nCurInput, c.device[devsim::kInputSource]);
    boxes.Clear();
    AnswerFileDialogs(backup);
    PresetMenu(ID_LOAD_ALL_FILE);
    // The backup's item 5 arrives with its item 2.
    ASSERT_TRUE(PumpUntil([&] { return g_bBusy == 0 && DeviceLevel() == kLevel; }, 30000))
        << "item 5 " << HexOf(DeviceLevel());
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0);
    ExpectTheProgramPlays(c.afterLoad, "after the load");
}

// Item 2 with page layout 0 and the device's own advanced values.
constexpr Item LayoutZero(uint8_t source, uint8_t second) { return {source, 0, 0, 0, second, 40, 20, 5}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondSourceOfALoadedSourceTest,
    testing::Values(
        // Source 0 with second source 1 becomes source 1, which may not accompany itself.
        LoadedSourceCase{"RowForbidsIt", Input(0, 1), LayoutZero(1, 255), LayoutZero(1, 255)},
        // Source 2 with second source 0 becomes source 1, whose row offers 0.
        LoadedSourceCase{"RowOffersIt", Input(2, 0), LayoutZero(1, 255), LayoutZero(1, 0)},
        // A source the layout offers is the file's, its second source with it.
        LoadedSourceCase{"SourceKept", Input(4, 3), LayoutZero(1, 255), LayoutZero(4, 3)}),
    [](const testing::TestParamInfo<LoadedSourceCase>& info) { return std::string(info.param.name); });

// The device's panel changes the second source and keeps the source while
// the user works on the input page; then the user changes the way mode.
struct PanelCase {
    const char* name;
    uint8_t atConnect;
    uint8_t onThePanel;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class SecondSourceFromThePanelTest : public DeviceSecondSourceTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(SecondSourceFromThePanelTest, TheWayModeWriteKeepsIt)
{
    const PanelCase& c = GetParam();
    PrepareDevice(Input(1, c.atConnect));
    Connect();
    // The user works on band 2 of the input page meanwhile.
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_INPUT), Qt::LeftButton);
    CInPutDlg* page = view->InputPage();
    ASSERT_TRUE(page->isVisible());
    CNumEdit& gain = page->GainEdit(2);
    QTest::mouseClick(&gain, Qt::LeftButton, {}, gain.rect().center());
    gain.selectAll();
    QTest::keyClicks(&gain, QStringLiteral("3"));
    page->setFocus(Qt::OtherFocusReason);
    testing_gui::ProcessEvents();
    const CFontStatic* selected = page->SelectedLabel();
    ASSERT_NE(selected, nullptr);
    ASSERT_TRUE(OutputWritesSettled());

    core.SetInputSource(1, c.onThePanel);
    // Two status polls after the change: at least one report names it.
    const linktest::PollMark mark(core);
    ASSERT_TRUE(PumpUntil([&] { return mark.Passed(); }));
    const int second = SecondSourceOfItem(c.onThePanel);
    EXPECT_TRUE(PumpUntil([&] { return g_SourceMatrix.nCurSecond == second && ShownSecondSource() == second; }))
        << "the program keeps second source " << g_SourceMatrix.nCurSecond;
    EXPECT_EQ(page->SelectedLabel(), selected) << "the band the user works on is no longer selected";

    QTest::mouseClick(&page->Button(CInPutDlg::IDC_TWO_WAY), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return DeviceInput()[3] == 1; }));
    ASSERT_TRUE(OutputWritesSettled());

    EXPECT_EQ(HexOf(DeviceInput()), HexOf(Input(1, c.onThePanel, 1))) << "item 2";
    EXPECT_EQ(HexOf(DeviceLevel()), HexOf(kLevel)) << "item 5";
    EXPECT_EQ(g_nCurInput, 1);
    ExpectTheDevicesSecondSource(second, "after the way mode");
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondSourceFromThePanelTest,
                         testing::Values(PanelCase{"ChosenOnThePanel", 255, 2}, PanelCase{"TurnedOffOnThePanel", 2, 255}),
                         [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

} // namespace
