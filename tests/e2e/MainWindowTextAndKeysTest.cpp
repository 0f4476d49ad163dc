// Texts and keys of the real window: what a language switch re-renders at
// once (muted level boxes, the graph's bypass banner, the copy prompt's
// title), where Tab and Enter on the view put the focus, and which right
// clicks on a strip open its Copy/Paste menu.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "MainWindowFixture.h"
#include "controls/BitmapSlider.h"
#include "controls/FStatic.h"
#include "controls/NumEdit.h"
#include "pages/input/GainDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"

namespace {

const QString kOffCn = QString::fromUtf8("关闭");

class MainWindowTextAndKeysTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QApplication::setActiveWindow(app->MainFrame());
        testing_gui::ProcessEvents();
    }
    void SwitchLanguage()
    {
        ChooseFromPopup(ID_LANGUAGE);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
    }
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus(Qt::MouseFocusReason);
        testing_gui::ProcessEvents();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        edit.parentWidget()->setFocus(Qt::OtherFocusReason); // commits on focus loss
        testing_gui::ProcessEvents();
    }
    // What the screen shows of `w` now: the window's painted surface, not a
    // fresh rendering of the widget.
    QImage OnScreen(QWidget& w)
    {
        PumpUntil([] { return false; }, 100); // the window repaints on its next update request
        const QPixmap window = QGuiApplication::primaryScreen()->grabWindow(app->MainFrame()->winId());
        const QRect r(w.mapTo(app->MainFrame(), QPoint(0, 0)), w.size());
        return window.copy(r).toImage();
    }
};

// Muted levels on a strip, the master and the output pair read "OFF" in
// English and "关闭" in Chinese, switching with the language at once.
TEST_F(MainWindowTextAndKeysTest, MutedLevelBoxesFollowTheLanguage)
{
    const int last = g_nOutChannels - 1;
    Type(view->Strip(2)->m_editLevel, "-60");
    Type(view->Strip(last)->m_editLevel, "-60");
    Type(view->Strip(last - 1)->m_editLevel, "-60");
    Type(view->GainPanel()->m_editMaster, "-60");
    ASSERT_EQ(app->Document()->m_data.GetOutData(2)->GetGain(), 0);
    auto shown = [&] {
        return QStringList{view->Strip(2)->m_editLevel.text(), view->Strip(last)->m_editLevel.text(),
                           view->GainPanel()->m_editPair.text(), view->GainPanel()->m_editMaster.text()};
    };
    ASSERT_EQ(shown(), QStringList({"OFF", "OFF", "OFF", "OFF"}));

    SwitchLanguage();
    EXPECT_EQ(shown(), QStringList({kOffCn, kOffCn, kOffCn, kOffCn}));
    SwitchLanguage();
    EXPECT_EQ(shown(), QStringList({"OFF", "OFF", "OFF", "OFF"}));
}

// With every band of the output off the graph shows its bypass banner; the
// screen shows it in the new language as soon as the language switches.
TEST_F(MainWindowTextAndKeysTest, BypassBannerOnScreenFollowsTheLanguage)
{
    QTest::mouseClick(&view->OutputPage()->m_btnAllBypass, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    testing_gui::ProcessEvents();
    ASSERT_TRUE(app->Document()->m_data.GetOutData(g_nCurOutput)->CalcAllBypass());
    CFStatic& graph = view->OutputPage()->m_graph;
    const QImage english = OnScreen(graph);
    ASSERT_EQ(english, graph.RenderImage()) << "the screen shows the graph as drawn";

    SwitchLanguage();
    const QImage chinese = OnScreen(graph);
    EXPECT_NE(chinese, english);
    EXPECT_EQ(chinese, graph.RenderImage());
    SwitchLanguage();
    const QImage back = OnScreen(graph);
    EXPECT_NE(back, chinese);
    EXPECT_EQ(back, graph.RenderImage());
}

// The copy prompt of a strip's paste is titled in the window's language.
TEST_F(MainWindowTextAndKeysTest, PastePromptTitleFollowsTheLanguage)
{
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        if (chinese)
            SwitchLanguage();
        boxes.Clear();
        QTest::keyClick(view->Strip(0), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view->Strip(3), Qt::Key_V, Qt::ControlModifier);
        testing_gui::ProcessEvents();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, chinese ? QString::fromUtf8("提示") : QStringLiteral("Prompting"));
        EXPECT_EQ(boxes.Last().text, chinese ? QString::fromUtf8("是否拷贝CH1的数据到CH4") : "Whether copy CH1 data to CH4");
    }
}

// Tab or Enter on the view, with the output page up and no edit focused,
// puts the focus on the page's first visible delay edit; on the level page
// they leave the focus where it is.
TEST_F(MainWindowTextAndKeysTest, TabAndEnterOnTheViewFocusTheFirstDelayEdit)
{
    COutputDlg& page = *view->OutputPage();
    QWidget* first = nullptr;
    for (CNumEdit& e : page.m_editDelay)
        if (!first && e.isVisibleTo(&page))
            first = &e;
    ASSERT_NE(first, nullptr);
    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
    } cases[] = {
        {"Tab on the view", view, Qt::Key_Tab},
        {"Enter on the view", view, Qt::Key_Return},
        {"Tab on the connect button", view->ConnectButton(), Qt::Key_Tab},
        {"Enter on the connect button", view->ConnectButton(), Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus(Qt::OtherFocusReason);
        testing_gui::ProcessEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        testing_gui::ProcessEvents();
        EXPECT_EQ(QApplication::focusWidget(), first);
    }

    QTest::mouseClick(&page.m_btnLevelPage, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurPage, 2);
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_Tab);
    testing_gui::ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// Counts the popup menus shown and closes each at once.
class MenuWatcher : public QObject {
public:
    MenuWatcher() { qApp->installEventFilter(this); }
    ~MenuWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                ++shown;
                QTimer::singleShot(0, menu, &QMenu::close);
            }
        return false;
    }
};

// A right click on a strip's buttons or fader opens no menu; one on the
// strip's own surface opens its Copy/Paste menu.
TEST_F(MainWindowTextAndKeysTest, OnlyARightClickOnTheStripItselfOpensItsMenu)
{
    COutRoute_Dlg& strip = *view->Strip(1);
    const struct {
        const char* name;
        QWidget* target;
    } onChildren[] = {
        {"Link", &strip.m_btnLink},         {"select", &strip.m_btnSelect}, {"on/off", &strip.m_btnOn},
        {"polarity", &strip.m_btnPolarity}, {"mix 1", &strip.m_btnMix[0]},  {"fader", &strip.m_sliderLevel},
    };
    for (const auto& c : onChildren) {
        SCOPED_TRACE(c.name);
        MenuWatcher menus;
        QTest::mouseClick(c.target, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        testing_gui::ProcessEvents();
        EXPECT_EQ(menus.shown, 0);
    }
    const QPoint bare(2, strip.height() - 3);
    ASSERT_EQ(strip.childAt(bare), nullptr);
    MenuWatcher menus;
    QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, bare);
    testing_gui::ProcessEvents();
    EXPECT_EQ(menus.shown, 1);
}

} // namespace
