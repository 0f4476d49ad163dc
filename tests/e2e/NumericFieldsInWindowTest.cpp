// Numeric fields of the real window against the simulated processor, driven
// by clicks and keys as a user does: the delay arrows of the output and level
// pages, the band frequencies of the output page, the strips' delay field and
// Enter in the crossover and input-page fields.
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Filter.h"
#include "model/KTVEQ.h"
#include "model/Music_InData.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "resources/ArtPainter.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/SpinBtn.h"

namespace {

using namespace e2e;

// Points of a 59 x 16 arrow overlay: left arrow, middle, right arrow.
const QPoint kMiddle(30, 8), kRight(54, 8);
// The subwoofers, outputs 7 and 8 (roles 22 and 23 of the device's map), and
// the switch that links their delays on either page.
constexpr int kSubL = 6, kSubR = 7, kSubLinkSwitch = 11;

class NumericFieldsInWindowTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    CLevel_Delay_Dlg& Level() { return *view->LevelPage(); }
    void Click(QWidget& w, QPoint at = QPoint(5, 5))
    {
        ASSERT_TRUE(w.isVisible());
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, at);
        testing_gui::ProcessEvents();
    }
    // Clicks into a field, checks that the click selected its whole text,
    // types over it and ends the entry with Enter.
    void ClickTypeEnter(CNumEdit& edit, const QString& text)
    {
        Click(edit, edit.rect().center());
        EXPECT_TRUE(edit.hasFocus());
        EXPECT_EQ(edit.selectedText(), edit.text()) << "the click selects the whole text";
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
        testing_gui::ProcessEvents();
    }
    void Press(CSpinBtn& arrows, QPoint at)
    {
        testing_gui::MoveMouse(&arrows, at);
        QTest::mousePress(&arrows, Qt::LeftButton, {}, at);
        testing_gui::ProcessEvents(); // the field takes the focus back from its arrows
    }
    void Release(CSpinBtn& arrows, QPoint at)
    {
        QTest::mouseRelease(&arrows, Qt::LeftButton, {}, at);
        testing_gui::ProcessEvents();
    }
    // A user's double click as the display reports it to the window: press
    // and release, then, 100 ms after the first, a second press, which Qt
    // tells the widget as a double click, and its release. The program runs
    // between them as it does while the hand moves.
    void DisplayDoubleClick(QWidget& w, QPoint at)
    {
        QWidget* frame = app->MainFrame();
        QWindow* window = frame->windowHandle();
        const QPointF local(w.mapTo(frame, at)), global(w.mapToGlobal(at));
        // Later than any event QTest sent, and far enough from its next ones
        // that none pairs with these.
        int t = QTest::lastMouseTimestamp + 1000;
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button, int after) {
            t += after;
            qt_handleMouseEvent(window, local, global, buttons, button, type, Qt::NoModifier, t);
            testing_gui::ProcessEvents();
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 0);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 20);
        send(QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton, 50);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 50);
        send(QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton, 50);
        QTest::lastMouseTimestamp = t + 1000;
    }
    // The delay the device holds for output i.
    int DeviceDelay(int i)
    {
        const auto basic = core.ImageBytes(0, kOutBlockOffset + size_t(i) * kOutBlockSize + kOutRowBasic * kRowSize, 6);
        return basic[4] | (basic[5] << 8);
    }
    bool DeviceHoldsTheDelays(std::initializer_list<int> outputs)
    {
        return PumpUntil([&] {
            for (int i : outputs)
                if (DeviceDelay(i) != Out(i).GetDelay())
                    return false;
            return true;
        });
    }
    // Output i's delay field on the level page.
    CNumEdit* LevelDelayEdit(int i)
    {
        for (int j = 0; j < CLevel_Delay_Dlg::kDelayEdits; ++j)
            if (Level().AssignedOutputOfDelay(j) == i)
                return &Level().DelayEdit(j);
        return nullptr;
    }

    // The two pages with delay arrows, each opened on the first subwoofer's
    // delay field with the subwoofers' delays linked.
    struct DelayPage {
        const char* page;
        std::function<CNumEdit*()> open;
    };
    std::vector<DelayPage> DelayPages()
    {
        return {
            {"output",
             [this] {
                 Click(OutPage().m_btnLink[kSubLinkSwitch]);
                 return OutPage().m_pDelayEditOf[kSubL];
             }},
            {"level",
             [this] {
                 Click(OutPage().m_btnLevelPage);
                 EXPECT_TRUE(Level().isVisible());
                 EXPECT_EQ(Level().LinkSwitch(kSubLinkSwitch).GetCheck(), 1) << "the link made on the output page";
                 return LevelDelayEdit(kSubL);
             }},
        };
    }
};

TEST_F(NumericFieldsInWindowTest, OutputPageDelayArrowsShowTheValueAndStepTheLinkedPair)
{
    Click(OutPage().m_btnLink[kSubLinkSwitch]);
    ASSERT_EQ(OutPage().m_btnLink[kSubLinkSwitch].GetCheck(), 1);
    CNumEdit* edit = OutPage().m_pDelayEditOf[kSubL];
    CNumEdit* partner = OutPage().m_pDelayEditOf[kSubR];
    ASSERT_TRUE(edit && partner);
    ASSERT_TRUE(edit->isReadOnly());
    CSpinBtn& arrows = edit->SpinButton();
    ASSERT_TRUE(arrows.isVisible());

    // The resting face with the field's value on it, not an empty grey box.
    EXPECT_EQ(arrows.CurrentBitmapId(), 800u);
    EXPECT_EQ(arrows.GetWindowText(), edit->text());
    EXPECT_EQ(arrows.RegionRect(CSpinBtn::kRight), QRect(48, 0, 11, 16));
    const QImage shown = testing_gui::Shown(&arrows);
    const QImage face = resources::BitmapArt(800, arrows.size()).toImage().convertToFormat(shown.format());
    EXPECT_EQ(shown.pixel(0, 0), face.pixel(0, 0)) << "the face is drawn";
    EXPECT_NE(shown, face) << "the value is written on it";

    const int left = Out(kSubL).GetDelay(), right = Out(kSubR).GetDelay();
    Press(arrows, kMiddle);
    Release(arrows, kMiddle);
    ASSERT_TRUE(arrows.IsActive());
    Press(arrows, kRight);
    for (int tick = 0; tick < 3; ++tick)
        ASSERT_TRUE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT)) << "holding the right arrow repeats";
    Release(arrows, kRight);
    testing_gui::ProcessEvents();
    EXPECT_EQ(Out(kSubL).GetDelay(), left + 3);
    EXPECT_EQ(Out(kSubR).GetDelay(), right + 3) << "the linked partner steps with it";
    EXPECT_EQ(arrows.GetWindowText(), edit->text());
    EXPECT_EQ(partner->SpinButton().GetWindowText(), partner->text());
    EXPECT_EQ(partner->SpinButton().CurrentBitmapId(), 800u);
    EXPECT_TRUE(DeviceHoldsTheDelays({kSubL, kSubR}));
}

// A held click on arrows not yet shown shows them and steps nothing, on the
// level page as on the output page; the next held press steps the pair.
TEST_F(NumericFieldsInWindowTest, AHeldClickOnInactiveDelayArrowsOnlyShowsThem)
{
    for (const DelayPage& c : DelayPages()) {
        SCOPED_TRACE(std::string(c.page) + " page");
        CNumEdit* edit = c.open();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isReadOnly());
        CSpinBtn& arrows = edit->SpinButton();
        ASSERT_FALSE(arrows.IsActive());
        ClearDeviceLog();
        const int left = Out(kSubL).GetDelay(), right = Out(kSubR).GetDelay();
        const QPoint rightArrow = arrows.RegionRect(CSpinBtn::kRight).center();

        Press(arrows, rightArrow);
        EXPECT_TRUE(arrows.IsActive()) << "the click shows the arrows";
        EXPECT_FALSE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT)) << "held, it repeats nothing";
        testing_gui::MoveMouse(&arrows, rightArrow + QPoint(1, 0), Qt::LeftButton); // the hand moves a little
        EXPECT_FALSE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT));
        Release(arrows, rightArrow);
        EXPECT_EQ(Out(kSubL).GetDelay(), left);
        EXPECT_EQ(Out(kSubR).GetDelay(), right);
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_FALSE(DeviceGot(0xA1, 4, kSubL, kOutRowBasic));
        EXPECT_FALSE(DeviceGot(0xA1, 4, kSubR, kOutRowBasic));

        Press(arrows, rightArrow);
        ASSERT_TRUE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT));
        Release(arrows, rightArrow);
        testing_gui::ProcessEvents();
        EXPECT_EQ(Out(kSubL).GetDelay(), left + 1);
        EXPECT_EQ(Out(kSubR).GetDelay(), right + 1);
        EXPECT_TRUE(DeviceHoldsTheDelays({kSubL, kSubR}));
    }
}

// A double click on shown delay arrows steps once, on the level page as on
// the output page, though its first press passed the focus to the arrows and
// back to the field; the linked partner steps with it.
TEST_F(NumericFieldsInWindowTest, ADoubleClickOnShownDelayArrowsStepsOnce)
{
    for (const DelayPage& c : DelayPages()) {
        SCOPED_TRACE(std::string(c.page) + " page");
        CNumEdit* edit = c.open();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isReadOnly());
        CSpinBtn& arrows = edit->SpinButton();
        const QPoint middle = arrows.RegionRect(CSpinBtn::kMiddle).center();
        Press(arrows, middle);
        Release(arrows, middle);
        ASSERT_TRUE(arrows.IsActive());
        ASSERT_TRUE(OutputWritesSettled());
        const int left = Out(kSubL).GetDelay(), right = Out(kSubR).GetDelay();
        const QString before = edit->text();

        testing_gui::EventCount doubles(&arrows, QEvent::MouseButtonDblClick);
        DisplayDoubleClick(arrows, arrows.RegionRect(CSpinBtn::kRight).center());
        EXPECT_EQ(doubles.count, 1) << "Qt saw a double click";
        EXPECT_TRUE(arrows.IsActive());
        EXPECT_FALSE(timers.Fire(arrows, CSpinBtn::IDT_SPIN_REPEAT)) << "a double click is no hold";
        EXPECT_EQ(Out(kSubL).GetDelay(), left + 1);
        EXPECT_EQ(Out(kSubR).GetDelay(), right + 1);
        EXPECT_EQ(arrows.GetSpin()->GetPos(), left + 1);
        EXPECT_NE(edit->text(), before);
        EXPECT_EQ(arrows.GetWindowText(), edit->text());
        EXPECT_TRUE(DeviceHoldsTheDelays({kSubL, kSubR}));
        EXPECT_EQ(DeviceDelay(kSubL), left + 1);
    }
}

TEST_F(NumericFieldsInWindowTest, BandFrequencyArrowKeysStepAlongTheFrequencyTable)
{
    constexpr int kBand = 2;
    CNumEdit& freq = OutPage().m_editFreq[kBand];
    CFilter* band = Out(g_nCurOutput).GetFilter(kBand);
    ClickTypeEnter(freq, "65");
    ASSERT_EQ(band->GetFreq(), 65);

    Click(freq, freq.rect().center());
    // Up from 65 Hz goes to the table point after the one nearest 66 Hz
    // (66.2), 68.2, then on along the table, shown in whole hertz.
    for (const char* next : {"68", "70", "72", "74"}) {
        QTest::keyClick(&freq, Qt::Key_Up);
        testing_gui::ProcessEvents();
        EXPECT_EQ(freq.text(), next);
    }
    EXPECT_EQ(band->GetFreq(), 74);
    const size_t row = kOutBlockOffset + size_t(g_nCurOutput) * kOutBlockSize + size_t(kBand) * kRowSize;
    EXPECT_TRUE(PumpUntil([&] { return EqBand::FromRow(core.ImageBytes(0, row, kRowSize).data()).wFreq == 74; }))
        << "the device got the band's frequency";
}

// Output 2's strip: a click selects the delay, typing replaces it, Enter
// stores and sends it, in milliseconds and in inches alike.
TEST_F(NumericFieldsInWindowTest, StripDelayClickedIsTypedOverAndSent)
{
    constexpr int kOutput = 1;
    CNumEdit& delay = view->Strip(kOutput)->m_editDelay;
    ClickTypeEnter(delay, "2.5");
    EXPECT_EQ(delay.text(), "2.500");
    EXPECT_EQ(Out(kOutput).GetDelay(), 120); // 2.5 ms in 1/48 ms
    EXPECT_TRUE(DeviceHoldsTheDelays({kOutput}));

    Click(view->DelayPanel()->m_btnInch);
    ASSERT_EQ(g_nDelayUnit, 1);
    ClickTypeEnter(delay, "5");
    EXPECT_EQ(delay.text(), "5");
    const int fiveInches = Out(kOutput).GetDelay();
    ClickTypeEnter(delay, "3");
    EXPECT_EQ(delay.text(), "3");
    EXPECT_GT(Out(kOutput).GetDelay(), 0);
    EXPECT_LT(Out(kOutput).GetDelay(), fiveInches);
    EXPECT_TRUE(DeviceHoldsTheDelays({kOutput}));
}

// Shown delay arrows lie whole inside their field on both pages: the field
// shows the overlay's whole face, at rest, with both arrows and with either
// lit, frame included, and nothing of the field around or under it; a double
// click on the outermost pixel column of an arrow steps that field and its
// linked partner once and sends both.
TEST_F(NumericFieldsInWindowTest, DelayArrowsShowWholeInTheirFieldAndStepToItsEdges)
{
    const QRgb frame = resources::ArtColors::Frame().rgb();
    Click(view->DelayPanel()->m_btnMs); // a step is one delay code
    ASSERT_EQ(g_nDelayUnit, 0);
    for (const DelayPage& c : DelayPages()) {
        SCOPED_TRACE(std::string(c.page) + " page");
        CNumEdit* edit = c.open();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isReadOnly());
        CSpinBtn& arrows = edit->SpinButton();
        ASSERT_TRUE(arrows.isVisible());
        EXPECT_EQ(arrows.geometry(), edit->rect()) << "the arrows cover their field exactly";
        const auto fieldShowsTheWholeFace = [&] {
            const QImage field = testing_gui::Shown(edit);
            return field == testing_gui::Shown(&arrows) && field.pixel(0, field.height() / 2) == frame
                && field.pixel(field.width() - 1, field.height() / 2) == frame
                && field.pixel(field.width() / 2, field.height() - 1) == frame;
        };
        EXPECT_TRUE(fieldShowsTheWholeFace()) << "at rest";
        const QPoint middle = arrows.RegionRect(CSpinBtn::kMiddle).center();
        Press(arrows, middle);
        Release(arrows, middle);
        ASSERT_TRUE(arrows.IsActive());
        EXPECT_TRUE(fieldShowsTheWholeFace()) << "both arrows shown";

        const int y = edit->height() / 2;
        const struct {
            const char* arrow;
            QPoint at;
            int region;
            int step;
        } edges[] = {{"right", QPoint(edit->width() - 1, y), CSpinBtn::kRight, +1}, {"left", QPoint(0, y), CSpinBtn::kLeft, -1}};
        for (const auto& e : edges) {
            SCOPED_TRACE(std::string(e.arrow) + " arrow's outer edge");
            testing_gui::MoveMouse(&arrows, e.at);
            EXPECT_EQ(arrows.GetRegion(), e.region);
            EXPECT_TRUE(fieldShowsTheWholeFace()) << "the arrow lit";
            ASSERT_TRUE(OutputWritesSettled());
            const int left = Out(kSubL).GetDelay(), right = Out(kSubR).GetDelay();
            DisplayDoubleClick(*edit, e.at);
            EXPECT_EQ(Out(kSubL).GetDelay(), left + e.step);
            EXPECT_EQ(Out(kSubR).GetDelay(), right + e.step) << "the linked partner steps with it";
            EXPECT_EQ(arrows.GetWindowText(), edit->text());
            EXPECT_TRUE(DeviceHoldsTheDelays({kSubL, kSubR}));
        }
    }
}

// Enter takes what was typed into a numeric field, on a used device, whether
// the page's walk then keeps the focus in the field (the output page's
// low-pass) or moves it on (the high-pass, an input-page band gain): the
// field shows the value, the record and the device hold it, and it went out
// once: the frames that carry it step to it and stay there, and the keys and
// the focus loss that follow send nothing more.
TEST_F(NumericFieldsInWindowTest, EnterTakesTheTypedValueWhereverTheWalkGoes)
{
    constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
    constexpr int kInput = 2, kBand = 1;
    // A used device: its own levels, stored presets and map; output 1's
    // crossover 80 Hz to 8 kHz; music input 3 playing, its band 2 at 630 Hz
    // and -3 dB.
    Disconnect();
    PrepareDevice(8, kMap, kMap, 150, 52);
    const size_t xover = OutAt(0) + size_t(kOutRowXover) * kRowSize;
    core.SetImageBytes(0, xover, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
    const size_t musicBand = kMusicBlockOffset + kInput * kMusicBlockSize + kBand * kRowSize;
    std::vector<uint8_t> band = core.ImageBytes(0, musicBand, kRowSize);
    platform::WriteLE16(band.data(), 630);
    platform::WriteLE16(band.data() + 2, 170 + 400);
    core.SetImageBytes(0, musicBand, band);
    core.SetInputSource(kInput, 255);
    Connect();
    QApplication::setActiveWindow(app->MainFrame());
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    ASSERT_EQ(g_nCurOutput, 0);
    ASSERT_EQ(g_nCurInput, kInput);
    CInPutDlg& in = *view->InputPage();
    CMusic_InData& music = *app->Document()->m_data.GetMusicData(kInput);
    ASSERT_EQ(music.GetFilter(kBand)->GetGainCode(), 170);

    struct Case {
        const char* name;
        int page; // as the view numbers its pages
        CNumEdit* field;
        const char* typed;
        std::vector<Qt::Key> keys; // after the first Enter
        CNumEdit* focusAfter;      // where the walk leaves the focus; null: elsewhere
        QString shown;
        std::function<int()> record;
        int recorded;
        size_t row, inRow;         // where the device holds the value
        uint16_t held;
        devsim::FrameFilter frames; // the frames that carry it
    };
    const Case cases[] = {
        {"output low-pass, where the walk keeps the focus", 1, &OutPage().m_editLpf, "400",
         {Qt::Key_Return, Qt::Key_Tab}, &OutPage().m_editLpf, "400Hz", [&] { return Out(0).GetLPF()->GetFreq(); },
         400, xover, 4, 400, {.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover}},
        {"output high-pass, where the walk moves on", 1, &OutPage().m_editHpf, "50", {Qt::Key_Return},
         &OutPage().m_editLpf, "50Hz", [&] { return Out(0).GetHPF()->GetFreq(); }, 50, xover, 0, 50,
         {.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover}},
        {"input band gain, where the walk moves on", 0, &in.GainEdit(kBand), "6", {Qt::Key_Tab}, nullptr, "6.0",
         [&] { return music.GetFilter(kBand)->GetGainCode(); }, 260, musicBand, 2, 260 + 400,
         {.command = 0xA1, .type = kBlockMusic, .channel = kInput, .row = kBand}},
    };
    // The values the frames of a case carried, in order.
    const auto carried = [&](const Case& c) {
        std::vector<int> values;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (c.frames.Matches(f) && f.payload.size() >= c.inRow + 2)
                values.push_back(platform::ReadLE16(f.payload.data() + c.inRow));
        return values;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No visible control shows the input page: the view's own page switch does.
        view->ShowPage(c.page, true);
        testing_gui::ProcessEvents();
        Click(*c.field, c.field->rect().center());
        ASSERT_TRUE(c.field->hasFocus());
        ClearDeviceLog();
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + c.row + c.inRow, c.held);

        QTest::keyClicks(c.field, c.typed);
        QTest::keyClick(c.field, Qt::Key_Return);
        testing_gui::ProcessEvents();
        EXPECT_TRUE(PumpUntil([&] { return platform::ReadLE16(core.ImageBytes(0, c.row + c.inRow, 2).data()) == c.held; }))
            << "the device got the typed value";
        ASSERT_TRUE(OutputWritesSettled());
        const std::vector<int> sent = carried(c);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.held);
        const auto reached = std::find(sent.begin(), sent.end(), int(c.held));
        EXPECT_TRUE(std::all_of(reached, sent.end(), [&](int v) { return v == c.held; }))
            << "once there, the value stays";

        for (Qt::Key key : c.keys) {
            QTest::keyClick(QApplication::focusWidget(), key);
            testing_gui::ProcessEvents();
        }
        if (c.focusAfter)
            EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
        else
            EXPECT_NE(QApplication::focusWidget(), c.field) << "the walk moved on";
        // The focus goes elsewhere: nothing more is taken or sent.
        view->setFocus();
        ASSERT_FALSE(c.field->hasFocus() || (c.focusAfter && c.focusAfter->hasFocus()));
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(carried(c), sent) << "nothing more went out";
        EXPECT_EQ(c.field->text(), c.shown);
        EXPECT_EQ(c.record(), c.recorded);
        ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    }
}

} // namespace
