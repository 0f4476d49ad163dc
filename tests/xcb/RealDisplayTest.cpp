// The main window on a real X server, driven through it: a drop list opened
// by a click stays open and its rows reach the device, a drag on the graph,
// a fader drag, a typed low-pass taken by Enter or Tab where the keyboard
// walk keeps the focus, or by the click that closes the link, the master
// level typed over after a click, the text selected after Enter or Tab where
// the walk keeps the focus, a message box centred on the window and
// answered by keys, the language switch from the settings menu, no empty
// boxes while a transfer runs, and a click that ends a double click taking
// the focus.
#include <QMenu>
#include <QStyleHints>

#include "RealDisplayFixture.h"
#include "e2e/DeviceImages.h"
#include "app/MessageBox.h"
#include "model/DataDefine.h"
#include "model/FilterEdit.h"
#include "model/PresetImage.h"
#include "platform/ByteOrder.h"
#include "pages/input/GainDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "support/EmptyBoxes.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

namespace {

using RealDisplayTest = xcbtest::RealDisplayFixture;
using xcbtest::PumpFor;
using xcbtest::PumpUntil;
using xcbtest::XClick;

TEST_F(RealDisplayTest, DropListOpenedByAClickStaysOpenAndARowChangesTheSlope)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    ASSERT_TRUE(page->isVisible());
    CComBoxBtn& slope = page->m_cbHpfSlope;
    CDropListWnd& list = *slope.GetDropList();
    ASSERT_TRUE(slope.isEnabled());

    ASSERT_TRUE(XClick(&slope));
    PumpFor(400); // the press, its release and whatever the window manager does
    ASSERT_TRUE(list.isVisible()) << "the list closed by itself";

    const size_t before = Frames(kBlockOut, 0, kOutRowXover);
    CDropListBox& box = *list.GetListBox();
    ASSERT_TRUE(XClick(&box, box.GetItemRect(3).center()));
    EXPECT_TRUE(PumpUntil([&] { return Frames(kBlockOut, 0, kOutRowXover) > before; })) << "the device got no crossover row";
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(slope.GetWindowText(), "24dB/Oct");
    EXPECT_EQ(Out(0).GetHPF()->GetSlope(), 3);

    // Escape, and a click outside, close the list and change nothing.
    ASSERT_TRUE(XClick(&slope));
    PumpFor(300);
    ASSERT_TRUE(list.isVisible());
    ASSERT_TRUE(xcbtest::XKey("Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !list.isVisible(); }, 2000)) << "Escape";
    ASSERT_TRUE(XClick(&slope));
    PumpFor(300);
    ASSERT_TRUE(list.isVisible());
    ASSERT_TRUE(XClick(page, QPoint(page->width() - 20, page->height() - 10)));
    EXPECT_TRUE(PumpUntil([&] { return !list.isVisible(); }, 2000)) << "a click outside";
    PumpFor(200);
    EXPECT_EQ(slope.GetWindowText(), "24dB/Oct");
    EXPECT_EQ(Out(0).GetHPF()->GetSlope(), 3);
}

TEST_F(RealDisplayTest, DragOnTheGraphMovesABandAndSendsIt)
{
    Connect();
    CFStatic& graph = view->OutputPage()->m_graph;
    const FilterRect& r = Out(0).GetFilter(4)->m_rcMarker;
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QRect plot = graph.PlotRect();
    const QPoint to(plot.left() + FreqToLogStep(1000, plot.width()), plot.top() + GainToStep(6, plot.height()));
    const size_t before = core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0});
    ASSERT_TRUE(xcbtest::XDrag(&graph, from, to));
    EXPECT_TRUE(PumpUntil([&] {
        return core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = 0}) > before
            && view->Command().GetQueueCount() == 0;
    }));
    const CFilter& band = *Out(0).GetFilter(4);
    EXPECT_NEAR(band.GetFreq(), 1000, 150);
    EXPECT_NEAR(band.GetGainCode(), 260, 8);
}

TEST_F(RealDisplayTest, FaderDragChangesTheLevelAndSendsIt)
{
    Connect();
    COutRoute_Dlg& strip = *view->Strip(1);
    CBitmapSlider& fader = strip.m_sliderLevel;
    const int start = fader.GetRawPos();
    const QPoint thumb(fader.width() / 2, fader.PixelOf(start));
    const size_t before = Frames(kBlockOut, 1, kOutRowBasic);
    ASSERT_TRUE(xcbtest::XDrag(&fader, thumb, thumb + QPoint(0, 40)));
    EXPECT_TRUE(PumpUntil([&] { return Frames(kBlockOut, 1, kOutRowBasic) > before; })) << "the device got no level";
    EXPECT_NE(strip.LevelPos(), start);
    EXPECT_EQ(Out(1).GetGain(), strip.LevelPos());
}

// Typed into the low-pass, where Enter and Tab keep the focus, the value
// is taken by the first Enter and reaches the device while the field still
// has the focus.
TEST_F(RealDisplayTest, EnterTakesATypedLowPassWhereTheFocusStays)
{
    Connect();
    CNumEdit& lpf = view->OutputPage()->m_editLpf;
    ASSERT_NE(Out(0).GetLPF()->GetFreq(), 5000);
    ASSERT_GT(5000, Out(0).GetHPF()->GetFreq());
    ASSERT_TRUE(XClick(&lpf));
    ASSERT_TRUE(PumpUntil([&] { return lpf.hasFocus(); }, 2000));
    ASSERT_TRUE(xcbtest::XDo({"type", "5000"}));
    for (const char* key : {"Return", "Return", "Tab"})
        ASSERT_TRUE(xcbtest::XKey(key));
    const size_t at = kOutBlockOffset + size_t(kOutRowXover) * kRowSize + 4;
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> held = core.ImageBytes(0, at, 2);
        return (held[0] | held[1] << 8) == 5000;
    })) << "the device did not get the typed low-pass";
    EXPECT_TRUE(LinkQuiet());
    EXPECT_TRUE(lpf.hasFocus());
    EXPECT_EQ(lpf.text(), "5000Hz");
    EXPECT_EQ(Out(0).GetLPF()->GetFreq(), 5000);
}

// Tab takes a value typed into the low-pass, as Enter does, though the walk
// keeps the focus there; a value typed and left in the field is taken and
// sent by a click on the connect button before the link closes. The device
// holds each value and nothing else changes.
TEST_F(RealDisplayTest, TabOrAClickOnTheConnectButtonTakesATypedLowPass)
{
    Connect();
    CNumEdit& lpf = view->OutputPage()->m_editLpf;
    const size_t at = kOutBlockOffset + size_t(kOutRowXover) * kRowSize + 4;
    ASSERT_GT(4000, Out(0).GetHPF()->GetFreq());
    const struct {
        const char* typed;
        int hz;
        const char* key; // none: the connect button is clicked
    } cases[] = {{"5000", 5000, "Tab"}, {"4000", 4000, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? "Tab" : "the connect button");
        ASSERT_TRUE(XClick(&lpf));
        ASSERT_TRUE(PumpUntil([&] { return lpf.hasFocus() && lpf.selectedText() == lpf.text(); }, 2000));
        ASSERT_TRUE(LinkQuiet());
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + at, uint16_t(c.hz));
        ASSERT_TRUE(xcbtest::XDo({"type", c.typed}));
        if (c.key) {
            ASSERT_TRUE(xcbtest::XKey(c.key));
            EXPECT_TRUE(PumpUntil([&] { return Out(0).GetLPF()->GetFreq() == c.hz; })) << "Tab took the value";
            EXPECT_TRUE(LinkQuiet());
            EXPECT_TRUE(lpf.hasFocus()) << "the walk keeps the focus in the low-pass";
        } else {
            ASSERT_TRUE(XClick(view->ConnectButton()));
            ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        }
        EXPECT_EQ(lpf.text(), QString::number(c.hz) + "Hz");
        EXPECT_EQ(Out(0).GetLPF()->GetFreq(), c.hz);
        e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    }
}

// A click on the master level beside the fader selects its text, so -6 typed
// replaces the level; Enter sends it.
TEST_F(RealDisplayTest, AClickOnTheMasterLevelSelectsItsText)
{
    Connect();
    CNumEdit& master = view->GainPanel()->m_editMaster;
    ASSERT_TRUE(LinkQuiet());
    devsim::DeviceState expected = core.Snapshot();
    platform::WriteLE16(expected.m_sysLevel.data(), 54); // -6 dB
    ASSERT_TRUE(XClick(&master));
    ASSERT_TRUE(PumpUntil([&] { return master.hasFocus(); }, 2000));
    ASSERT_TRUE(xcbtest::XDo({"type", "--", "-6"}));
    ASSERT_TRUE(PumpUntil([&] { return master.text() == "-6"; }, 2000)) << master.text().toStdString();
    ASSERT_TRUE(xcbtest::XKey("Return"));
    EXPECT_TRUE(PumpUntil([&] { return g_wMasterVolume == 54; }));
    EXPECT_TRUE(LinkQuiet());
    EXPECT_EQ(master.text(), "-6dB");
    e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
}

// After Enter or Tab in a field where the walk keeps the focus (the
// low-pass, the master level and a mix level on Tab), its text is selected: the
// next value typed replaces it and Enter sends that value, which the device
// then holds.
TEST_F(RealDisplayTest, AfterEnterOrTabWhereTheFocusStaysTypingReplacesTheText)
{
    Connect();
    // Where the device holds each field's value: the low-pass (16 bits), the
    // master volume (16 bits), output 1's level of mix input 2 (8 bits).
    const auto lpf = [](devsim::DeviceState& s) {
        return s.m_images[0].data() + kOutBlockOffset + size_t(kOutRowXover) * kRowSize + 4;
    };
    const auto volume = [](devsim::DeviceState& s) { return s.m_sysLevel.data(); };
    const auto mix = [](devsim::DeviceState& s) {
        return s.m_images[0].data() + kOutBlockOffset + size_t(kOutRowMix) * kRowSize + 1;
    };
    const struct {
        const char* name;
        CNumEdit* field;
        bool mixPage;
        const char* key;
        std::function<uint8_t*(devsim::DeviceState&)> at;
        bool wide;
        const char* first;
        int firstCode;
        const char* second;
        int secondCode;
        QString shown;
    } cases[] = {
        {"low-pass", &view->OutputPage()->m_editLpf, false, "Return", lpf, true, "5000", 5000, "7000", 7000, "7000Hz"},
        {"low-pass", &view->OutputPage()->m_editLpf, false, "Tab", lpf, true, "6000", 6000, "4000", 4000, "4000Hz"},
        {"master level", &view->GainPanel()->m_editMaster, false, "Tab", volume, true, "-6", 54, "-20", 40, "-20dB"},
        {"mix level", &view->MixPage()->Strip(0)->Edit(2), true, "Tab", mix, false, "40", 40, "20", 20, "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.key);
        const auto held = [&] {
            devsim::DeviceState now = core.Snapshot();
            const uint8_t* p = c.at(now);
            return c.wide ? p[0] | p[1] << 8 : p[0];
        };
        CBitButton& mixer = view->DelayPanel()->m_btnMixer;
        if ((mixer.GetCheck() != 0) != c.mixPage) {
            ASSERT_TRUE(XClick(&mixer, QPoint(5, 5)));
            ASSERT_TRUE(PumpUntil([&] { return c.field->isVisible(); }));
        }
        CNumEdit& field = *c.field;
        view->setFocus();
        ASSERT_TRUE(XClick(&field));
        ASSERT_TRUE(PumpUntil([&] { return field.hasFocus() && field.selectedText() == field.text(); }, 2000));
        ASSERT_TRUE(xcbtest::XDo({"type", "--", c.first}));
        ASSERT_TRUE(PumpUntil([&] { return field.text() == c.first; }, 2000)) << field.text().toStdString();
        ASSERT_TRUE(xcbtest::XKey(c.key));
        EXPECT_TRUE(PumpUntil([&] { return held() == c.firstCode; })) << "the first value was taken";
        ASSERT_TRUE(LinkQuiet());
        EXPECT_TRUE(field.hasFocus()) << "the walk keeps the focus here";
        EXPECT_EQ(field.selectedText(), field.text()) << "the value taken is selected";

        devsim::DeviceState expected = core.Snapshot();
        uint8_t* p = c.at(expected);
        p[0] = uint8_t(c.secondCode);
        if (c.wide)
            p[1] = uint8_t(c.secondCode >> 8);
        ASSERT_TRUE(xcbtest::XDo({"type", "--", c.second}));
        EXPECT_TRUE(PumpUntil([&] { return field.text() == c.second; }, 2000))
            << "typing replaced the text: " << field.text().toStdString();
        ASSERT_TRUE(xcbtest::XKey("Return"));
        EXPECT_TRUE(PumpUntil([&] { return held() == c.secondCode; })) << "the second value was sent";
        EXPECT_TRUE(LinkQuiet());
        EXPECT_EQ(field.text(), c.shown);
        e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    }
}

// Counts the double clicks a widget gets.
class DoubleClicks : public QObject {
public:
    explicit DoubleClicks(QWidget* w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

// A click on a field takes the focus even where it is the second press of a
// double click, which Qt hands the field as a double click alone: clicked,
// left by Escape and clicked again, the field has the focus and its text
// selected, so typing replaces it and Enter sends it; the device then holds
// that value and nothing else changes.
TEST_F(RealDisplayTest, AClickThatEndsADoubleClickTakesTheFocus)
{
    Connect();
    // Both presses count as one double click, however slow the machine.
    struct LongDoubleClick {
        int was = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        LongDoubleClick() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000); }
        ~LongDoubleClick() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(was); }
    } longDoubleClick;
    const struct {
        const char* name;
        CNumEdit* field;
        const char* typed;
        size_t at; // the 16-bit value in the device's image, or npos: the master volume
        int code;
        QString shown;
    } cases[] = {
        {"the low-pass", &view->OutputPage()->m_editLpf, "6000",
         kOutBlockOffset + size_t(kOutRowXover) * kRowSize + 4, 6000, "6000Hz"},
        {"the master level", &view->GainPanel()->m_editMaster, "-20", std::string::npos, 40, "-20dB"},
        {"output 2's level", &view->Strip(1)->m_editLevel, "-10",
         e2e::OutAt(1) + size_t(kOutRowBasic) * kRowSize + 2, 500, "-10.0dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNumEdit& field = *c.field;
        ASSERT_TRUE(field.isVisible());
        ASSERT_TRUE(LinkQuiet());
        devsim::DeviceState expected = core.Snapshot();
        const auto held = [&](devsim::DeviceState& s) {
            return c.at == std::string::npos ? s.m_sysLevel.data() : s.m_images[0].data() + c.at;
        };
        ASSERT_NE(platform::ReadLE16(held(expected)), c.code);
        platform::WriteLE16(held(expected), uint16_t(c.code));

        view->setFocus();
        DoubleClicks doubles(&field);
        ASSERT_TRUE(xcbtest::XDo(xcbtest::At(field.mapToGlobal(field.rect().center()))
                                 + QStringList{"click", "1", "key", "Escape", "click", "1"}));
        EXPECT_TRUE(PumpUntil([&] { return doubles.count == 1; }, 2000)) << "the second press came as a double click";
        ASSERT_TRUE(PumpUntil([&] { return field.hasFocus() && field.selectedText() == field.text(); }, 2000))
            << "the field has the focus and its text selected";
        ASSERT_TRUE(xcbtest::XDo({"type", "--", c.typed}));
        ASSERT_TRUE(PumpUntil([&] { return field.text() == c.typed; }, 2000)) << field.text().toStdString();
        ASSERT_TRUE(xcbtest::XKey("Return"));
        EXPECT_TRUE(PumpUntil([&] {
            devsim::DeviceState now = core.Snapshot();
            return platform::ReadLE16(held(now)) == c.code;
        })) << "the device did not get the typed value";
        EXPECT_TRUE(LinkQuiet());
        EXPECT_EQ(field.text(), c.shown);
        e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    }
}

TEST_F(RealDisplayTest, MessageBoxIsCentredOnTheWindowAndAnsweredByKeys)
{
    Connect();
    COutputDlg* page = view->OutputPage();
    const int mode = page->m_btnEqMode.GetCheck();
    // Opens the equaliser mode question and answers it with `key` once it shows.
    auto ask = [&](const QString& key) {
        QRect box, client;
        bool focused = false;
        xcbtest::WhenReady answer(
            [] {
                auto* b = qobject_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
                return b && b->isVisible();
            },
            [&] {
                PumpFor(300); // mapped and placed by the window manager, if any
                QWidget* b = QApplication::activeModalWidget();
                box = b->frameGeometry();
                client = b->geometry();
                focused = QApplication::activeWindow() == b;
                xcbtest::XKey(key);
            });
        EXPECT_TRUE(XClick(&page->m_btnEqMode));

        EXPECT_TRUE(PumpUntil([&] { return answer.Done() && !QApplication::activeModalWidget(); }, 5000)) << qPrintable(key);
        // A window manager's title bar may shift it by half its height.
        const QPoint offset = box.center() - frame->frameGeometry().center();
        const QSize decoration = box.size() - client.size();
        EXPECT_LE(std::abs(offset.x()), decoration.width() / 2 + 2) << qPrintable(key) << ": off the window's centre by " << offset.x();
        EXPECT_LE(std::abs(offset.y()), decoration.height() / 2 + 2) << qPrintable(key) << ": off the window's centre by " << offset.y();
        EXPECT_TRUE(focused) << qPrintable(key) << ": the box has the keyboard";
        PumpFor(200);
    };
    ask("Escape"); // No
    EXPECT_EQ(page->m_btnEqMode.GetCheck(), mode);
    ask("Return"); // Yes
    EXPECT_NE(page->m_btnEqMode.GetCheck(), mode);
    EXPECT_EQ(Out(0).GetEqMode(), page->m_btnEqMode.GetCheck());
}

TEST_F(RealDisplayTest, LanguageSwitchFromTheSettingsMenu)
{
    Connect();
    const QImage english = view->OutputPage()->grab().toImage();
    xcbtest::WhenReady choose(
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        [] {
            PumpFor(200);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu->actions())
                if (a->data().toInt() == ID_LANGUAGE)
                    XClick(menu, menu->actionGeometry(a).center());
        });
    ASSERT_TRUE(XClick(view->GetDlgItem(IDC_SETTINGS_BUTTON)));
    EXPECT_TRUE(PumpUntil([&] { return g_bChinese == 1; }, 5000));
    PumpFor(200);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_NE(view->OutputPage()->grab().toImage(), english);
    EXPECT_EQ(view->ModeMenu()->actions().first()->text(), QString::fromUtf8("加载 机器预置场景(&E)"));
}

TEST_F(RealDisplayTest, TransferShowsNoEmptyBoxes)
{
    // Every reply late, so the download's progress window stays a while.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 15});
    ASSERT_TRUE(StartConnecting());
    ASSERT_TRUE(PumpUntil([&] { return g_pDisplayDlg && g_pDisplayDlg->isVisible() && !view->isEnabled(); }, 8000));
    PumpFor(300);
    ASSERT_FALSE(view->isEnabled()) << "the transfer ended too soon to be looked at";
    // What the X server shows of the window, not what the window paints.
    const QImage shown = frame->screen()->grabWindow(frame->winId()).toImage();
    ASSERT_EQ(shown.size(), frame->size());
    const QRect progress(frame->mapFromGlobal(g_pDisplayDlg->frameGeometry().topLeft()), g_pDisplayDlg->frameGeometry().size());
    const QStringList empty = testing_gui::EmptyBoxes(shown, frame, progress);
    EXPECT_TRUE(empty.isEmpty()) << qPrintable(empty.join("; "));
    core.ClearFaults();
    EXPECT_TRUE(PumpUntil([&] { return Idle(); }, 20000));
}

} // namespace
