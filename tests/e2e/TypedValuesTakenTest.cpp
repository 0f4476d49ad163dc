// A typed value the field shows as taken reaches the device, through the real
// window on a used device: Tab takes what was typed as Enter does, wherever
// the page's walk leaves the focus; a click on the connect button that closes
// the link, or on the close button that ends the program, first takes a
// typed value and sends it (a ramp of the crossover included); the master level field beside the fader selects its text on
// a click, so typing replaces the value; a text with no number in it is
// refused and sends nothing; and after Enter or Tab in a field that keeps the
// focus, typing replaces its text.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/input/GainDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
constexpr size_t kBasic = size_t(kOutRowBasic) * kRowSize;
constexpr size_t kMix = size_t(kOutRowMix) * kRowSize;

// A field, what is typed into it and where the device holds the value.
struct Field {
    const char* name;
    std::function<CNumEdit&()> field;
    const char* typed;
    QString shown;                 // the field's text once the value is taken
    std::function<int()> record;   // what the program holds
    int recorded;
    std::function<void(devsim::DeviceState&)> held; // the device's bytes once sent
};

class TypedValuesTakenTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseUnit();
    }
    // Unit A as used: eight outputs at levels 200..207, its own map, stored
    // presets and master volume; output 1 plays from 80 Hz to 8 kHz.
    void UseUnit()
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.SetImageBytes(0, OutAt(0) + kXover, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nCurOutput, 0);
        ASSERT_EQ(Out(0).GetLPF()->GetFreq(), 8000);
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    CNumEdit& Master() { return view->GainPanel()->m_editMaster; }
    // Output 1's level of mix input 2 on the mix page.
    CNumEdit& MixLevel() { return view->MixPage()->Strip(0)->Edit(2); }
    // Brings up the mix page (or the output page) by the delay panel's switch.
    void ShowMixPage(bool mix)
    {
        CBitButton& mixer = view->DelayPanel()->m_btnMixer;
        if ((mixer.GetCheck() != 0) != mix)
            Click(mixer, QPoint(5, 5));
        ASSERT_EQ(view->MixPage()->isVisible(), mix);
        ASSERT_EQ(OutPage().isVisible(), !mix);
    }
    // Gives the focus to the view, off every field.
    void LeaveFields()
    {
        view->setFocus();
        testing_gui::ProcessEvents();
        ASSERT_FALSE(qobject_cast<CNumEdit*>(QApplication::focusWidget()));
    }
    // The writes the device has received since its log was last cleared.
    size_t Writes() const
    {
        size_t writes = 0;
        for (const devsim::Frame& f : core.ReceivedFrames())
            writes += f.command == 0xA1 ? 1 : 0;
        return writes;
    }
    void Click(QWidget& w, QPoint at)
    {
        ASSERT_TRUE(w.isVisible());
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, at);
        testing_gui::ProcessEvents();
    }
    // Clicks into the field, which selects its whole text.
    void ClickInto(CNumEdit& field)
    {
        Click(field, field.rect().center());
        ASSERT_TRUE(field.hasFocus());
        ASSERT_EQ(field.selectedText(), field.text()) << "the click selects the whole text";
    }
    std::vector<Field> Fields()
    {
        return {
            {"output low-pass, where the walk keeps the focus", [this]() -> CNumEdit& { return OutPage().m_editLpf; },
             "400", "400Hz", [this] { return Out(0).GetLPF()->GetFreq(); }, 400,
             [](devsim::DeviceState& s) { platform::WriteLE16(s.m_images[0].data() + OutAt(0) + kXover + 4, 400); }},
            {"master level beside the fader", [this]() -> CNumEdit& { return Master(); }, "-6", "-6dB",
             [] { return int(g_wMasterVolume); }, 54,
             [](devsim::DeviceState& s) { platform::WriteLE16(s.m_sysLevel.data(), 54); }},
            {"output 2's level on its strip", [this]() -> CNumEdit& { return view->Strip(1)->m_editLevel; }, "-10",
             "-10.0dB", [this] { return Out(1).GetGain(); }, 500,
             [](devsim::DeviceState& s) { platform::WriteLE16(s.m_images[0].data() + OutAt(1) + kBasic + 2, 500); }},
        };
    }
    // The device's whole state as it is now, with `field`'s value sent.
    devsim::DeviceState Expected(const Field& field)
    {
        devsim::DeviceState expected = core.Snapshot();
        field.held(expected);
        return expected;
    }
    // Clicks into `f`'s field and types its value, then Tab when `tabbed`.
    // Returns the device's whole state once the value has been sent.
    devsim::DeviceState TypeInto(const Field& f, bool tabbed)
    {
        CNumEdit& field = f.field();
        ClickInto(field);
        ClearDeviceLog();
        const devsim::DeviceState expected = Expected(f);
        QTest::keyClicks(&field, f.typed);
        if (tabbed)
            QTest::keyClick(&field, Qt::Key_Tab);
        return expected;
    }
};

// Tab takes what was typed, as Enter does, whether the walk keeps the focus
// in the field (the low-pass, the master level) or moves it on (a strip): the
// device gets it while the focus is where the walk left it, and the focus
// loss that follows sends nothing more.
TEST_F(TypedValuesTakenTest, TabTakesTheTypedValueWhereverTheWalkLeavesTheFocus)
{
    for (const Field& f : Fields()) {
        SCOPED_TRACE(f.name);
        CNumEdit& field = f.field();
        ClickInto(field);
        ClearDeviceLog();
        const devsim::DeviceState expected = Expected(f);
        QTest::keyClicks(&field, f.typed);
        QTest::keyClick(&field, Qt::Key_Tab);
        QWidget* walkedTo = QApplication::focusWidget();
        EXPECT_TRUE(PumpUntil([&] { return f.record() == f.recorded; })) << "the value is taken";
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(QApplication::focusWidget(), walkedTo);
        EXPECT_EQ(field.text(), f.shown);
        ExpectDeviceHolds(core.Snapshot(), expected, "the device");

        const size_t sent = core.ReceivedFrames().size();
        view->setFocus();
        ASSERT_TRUE(OutputWritesSettled());
        size_t writes = 0;
        const std::vector<devsim::Frame> frames = core.ReceivedFrames();
        for (size_t i = sent; i < frames.size(); ++i)
            writes += frames[i].command == 0xA1 ? 1 : 0;
        EXPECT_EQ(writes, 0u) << "the focus loss sends nothing more";
        EXPECT_EQ(f.record(), f.recorded);
    }
}

// The connect button closes the link only once a value typed into the field
// that has the focus is taken and has reached the device: typed alone, or
// tabbed in the low-pass just before, while its crossover still ramps one
// octave per row down to the value.
TEST_F(TypedValuesTakenTest, ClosingTheLinkFirstSendsTheTypedValue)
{
    bool connected = true;
    for (const bool tabbed : {false, true}) {
        for (const Field& f : Fields()) {
            SCOPED_TRACE(std::string(f.name) + (tabbed ? ", tabbed" : ", typed"));
            if (!connected)
                UseUnit();
            CNumEdit& field = f.field();
            const devsim::DeviceState expected = TypeInto(f, tabbed);
            QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
            connected = false;
            testing_gui::ProcessEvents();
            EXPECT_EQ(field.text(), f.shown);
            EXPECT_EQ(f.record(), f.recorded);
            ExpectDeviceHolds(core.Snapshot(), expected, "the device");
        }
    }
}

// The close button's exit, answered No, takes a value typed into the field
// that has the focus and sends it, with every other edit, before the link
// closes: typed alone, or tabbed in the low-pass just before, while its
// crossover still ramps down to the value.
TEST_F(TypedValuesTakenTest, ClosingTheProgramFirstSendsTheTypedValue)
{
    bool running = true;
    for (const bool tabbed : {false, true}) {
        for (const Field& f : Fields()) {
            SCOPED_TRACE(std::string(f.name) + (tabbed ? ", tabbed" : ", typed"));
            if (!running) {
                StartProgram();
                UseUnit();
            }
            const devsim::DeviceState expected = TypeInto(f, tabbed);
            testing_gui::ModalScript script;
            script.Then([](platform::Dialog& d) {
                testing_gui::ProcessEvents(); // the prompt's loop runs before a click can come
                QTest::mouseClick(d.GetDlgItem(IDC_SAVE_DATA_NO), Qt::LeftButton);
                return platform::IDOK;
            });
            QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
            ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
            running = false;
            EXPECT_EQ(script.Shown(), 1);
            EXPECT_EQ(f.record(), f.recorded);
            ExpectDeviceHolds(core.Snapshot(), expected, "the device");
        }
    }
}

// A click on the master level beside the fader selects its text, as a click
// on a strip's level does: the panel hears of the click through a posted
// message and shows the level again, which leaves the selection as it is. -6
// typed then replaces the level and Enter sends it, on the first click and
// on a click after Enter took a value.
TEST_F(TypedValuesTakenTest, AClickOnTheMasterLevelSelectsItsText)
{
    CNumEdit& master = Master();
    const struct {
        const char* when;
        const char* typed;
        int volume; // dB + 60
    } clicks[] = {{"the first click", "-6", 54}, {"a click after Enter took a value", "-12", 48}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.when);
        ASSERT_FALSE(master.hasFocus());
        ClickInto(master);
        ClearDeviceLog();
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_sysLevel.data(), uint16_t(c.volume));
        QTest::keyClicks(&master, c.typed);
        EXPECT_EQ(master.text(), c.typed);
        QTest::keyClick(&master, Qt::Key_Return);
        EXPECT_FALSE(master.hasFocus()) << "Enter gives the focus to the panel";
        EXPECT_TRUE(PumpUntil([&] { return g_wMasterVolume == c.volume; }));
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(master.text(), QString(c.typed) + "dB");
        EXPECT_EQ(view->GainPanel()->GetVolume(), c.volume) << "the fader follows";
        ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    }
}

// A field emptied or holding no number, left by Enter, by Tab, by giving the
// focus elsewhere or by Enter after a click in it (which the page hears of
// and reads the field), shows its value again and sends nothing: the level of a strip,
// the master beside the fader, a band frequency, the low-pass and a mix level
// keep their values, in the program and on the device, byte for byte.
TEST_F(TypedValuesTakenTest, ATextWithNoNumberShowsTheValueAgainAndSendsNothing)
{
    const struct {
        const char* name;
        std::function<CNumEdit&()> field;
        bool mixPage;
        std::function<int()> record;
    } fields[] = {
        {"output 2's level on its strip", [this]() -> CNumEdit& { return view->Strip(1)->m_editLevel; }, false,
         [this] { return Out(1).GetGain(); }},
        {"master level beside the fader", [this]() -> CNumEdit& { return Master(); }, false,
         [] { return int(g_wMasterVolume); }},
        {"output band 1's frequency", [this]() -> CNumEdit& { return OutPage().m_editFreq[0]; }, false,
         [this] { return Out(0).GetFilter(0)->GetFreq(); }},
        {"output low-pass", [this]() -> CNumEdit& { return OutPage().m_editLpf; }, false,
         [this] { return Out(0).GetLPF()->GetFreq(); }},
        {"mix level", [this]() -> CNumEdit& { return MixLevel(); }, true, [this] { return Out(0).GetMixLevel(1); }},
    };
    const char* const texts[] = {"", "dB", "-", " ."};
    const struct {
        const char* name;
        Qt::Key key; // none: the focus goes elsewhere
        bool clickFirst; // a click in the field, which the page hears of, before the key
    } ends[] = {{"Enter", Qt::Key_Return, false},
                {"Tab", Qt::Key_Tab, false},
                {"the focus elsewhere", Qt::Key_unknown, false},
                {"a click in the field, then Enter", Qt::Key_Return, true}};
    for (const auto& f : fields) {
        ShowMixPage(f.mixPage);
        CNumEdit& field = f.field();
        const QString shown = field.text();
        const int recorded = f.record();
        for (const char* text : texts) {
            for (const auto& end : ends) {
                SCOPED_TRACE(std::string(f.name) + ", \"" + text + "\", " + end.name);
                LeaveFields();
                ClickInto(field);
                ClearDeviceLog();
                const devsim::DeviceState before = core.Snapshot();
                if (*text)
                    QTest::keyClicks(&field, text);
                else
                    QTest::keyClick(&field, Qt::Key_Backspace);
                ASSERT_EQ(field.text(), QString::fromLatin1(text));
                if (end.clickFirst) {
                    Click(field, field.rect().center());
                    ASSERT_TRUE(field.hasFocus());
                }
                if (end.key != Qt::Key_unknown)
                    QTest::keyClick(&field, end.key);
                else
                    LeaveFields();
                ASSERT_TRUE(OutputWritesSettled());
                EXPECT_EQ(field.text(), shown);
                EXPECT_EQ(f.record(), recorded);
                EXPECT_EQ(Writes(), 0u) << "nothing is sent";
                ExpectDeviceHolds(core.Snapshot(), before, "the device", 0);
            }
        }
    }
}

// After Enter or Tab in a field that keeps the focus, its whole text is
// selected, so the next value typed replaces the one taken, as in the fields
// the walk moves to: the low-pass (whose keys the output page takes), and the
// master level and a mix level on Tab. The device holds the second value.
TEST_F(TypedValuesTakenTest, AfterEnterOrTabInAFieldThatKeepsTheFocusTypingReplacesItsText)
{
    const struct {
        const char* name;
        std::function<CNumEdit&()> field;
        bool mixPage;
        std::vector<Qt::Key> keys; // the keys after which the walk keeps the focus here
        const char* first;
        int firstRecorded;
        const char* second;
        QString shown; // the second value as the field shows it
        std::function<int()> record;
        int recorded;
        std::function<void(devsim::DeviceState&)> held;
    } fields[] = {
        {"output low-pass", [this]() -> CNumEdit& { return OutPage().m_editLpf; }, false, {Qt::Key_Return, Qt::Key_Tab},
         "5000", 5000, "7000", "7000Hz", [this] { return Out(0).GetLPF()->GetFreq(); }, 7000,
         [](devsim::DeviceState& s) { platform::WriteLE16(s.m_images[0].data() + OutAt(0) + kXover + 4, 7000); }},
        {"master level beside the fader", [this]() -> CNumEdit& { return Master(); }, false, {Qt::Key_Tab}, "-6", 54,
         "-20", "-20dB", [] { return int(g_wMasterVolume); }, 40,
         [](devsim::DeviceState& s) { platform::WriteLE16(s.m_sysLevel.data(), 40); }},
        {"mix level", [this]() -> CNumEdit& { return MixLevel(); }, true, {Qt::Key_Tab}, "40", 40,
         "20", "20", [this] { return Out(0).GetMixLevel(1); }, 20,
         [](devsim::DeviceState& s) { s.m_images[0][OutAt(0) + kMix + 1] = 20; }},
    };
    for (const auto& f : fields) {
        ShowMixPage(f.mixPage);
        CNumEdit& field = f.field();
        for (const Qt::Key key : f.keys) {
            SCOPED_TRACE(std::string(f.name) + (key == Qt::Key_Tab ? ", Tab" : ", Enter"));
            LeaveFields();
            ClickInto(field);
            QTest::keyClicks(&field, f.first);
            QTest::keyClick(&field, key);
            EXPECT_TRUE(PumpUntil([&] { return f.record() == f.firstRecorded; })) << "the first value is taken";
            ASSERT_TRUE(OutputWritesSettled());
            ASSERT_TRUE(field.hasFocus()) << "the walk keeps the focus here";
            EXPECT_EQ(field.selectedText(), field.text()) << "the value taken is selected";
            EXPECT_NE(field.text(), QString()) << "the first value was shown";

            const devsim::DeviceState before = core.Snapshot();
            devsim::DeviceState expected = before;
            f.held(expected);
            QTest::keyClicks(&field, f.second);
            EXPECT_EQ(field.text(), QString::fromLatin1(f.second)) << "typing replaced the text";
            QTest::keyClick(&field, Qt::Key_Return);
            EXPECT_TRUE(PumpUntil([&] { return f.record() == f.recorded; }));
            ASSERT_TRUE(OutputWritesSettled());
            EXPECT_EQ(field.text(), f.shown);
            ExpectDeviceHolds(core.Snapshot(), expected, "the device");
        }
    }
}

} // namespace
