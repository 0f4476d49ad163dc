// The program's dialogs, message boxes and progress window as the X server
// and the window manager (if any) see them, opened from the real window: a
// fixed size, a close box at most (no minimise or maximise asked for, and no
// maximise allowed), and a title bar wide enough for the whole title.
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

#include "RealDisplayFixture.h"
#include "XWindows.h"
#include "app/HMX270View.h"
#include "app/MessageBox.h"
#include "app/SaveData_Dlg.h"
#include "app/UpgradeDlg.h"
#include "app/VersionDlg.h"
#include "model/DeviceConstants.h"
#include "model/PresetImage.h"
#include "pages/input/Adv_Seting.h"
#include "pages/output/OutputDlg.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Static.h"
#include "presets/DataLockDlg.h"
#include "presets/PWDlg.h"
#include "presets/PassWordEdit.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "report/DataViewDlg.h"
#include "widgets/grid/ComboGridCtrl.h"

namespace {

using xcbtest::PumpFor;
using xcbtest::PumpUntil;
using xcbtest::Atom;
using xcbtest::Property;
using xcbtest::WindowManagerRuns;

// What openbox's default theme needs to show a title whole: the text in its
// title font (sans, bold, 8 points at the X server's resolution) and about
// 120 pixels for the window icon, three buttons and the label's padding
// (measured on Xvfb).
int OpenboxTitleWidth(const QWidget& window)
{
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(8 * window.screen()->physicalDotsPerInchX() / 72));
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 120;
}

// What a dialog window showed, taken while it was open.
struct Look {
    QString title;
    Qt::WindowFlags flags;
    int width = 0;
    int openboxTitleWidth = 0;
    std::vector<uint32_t> normalHints, motifHints, allowedActions;
};

Look LookAt(QWidget& window)
{
    Look look;
    const auto id = xcb_window_t(window.winId());
    if (WindowManagerRuns())
        PumpUntil([&] { return !Property(id, "_NET_WM_ALLOWED_ACTIONS").empty(); }, 3000);
    look.title = window.windowTitle();
    look.flags = window.windowFlags();
    look.width = window.width();
    look.openboxTitleWidth = OpenboxTitleWidth(window);
    look.normalHints = Property(id, "WM_NORMAL_HINTS");
    look.motifHints = Property(id, "_MOTIF_WM_HINTS");
    look.allowedActions = Property(id, "_NET_WM_ALLOWED_ACTIONS");
    return look;
}

void ExpectFixedWithCloseOnlyAndWholeTitle(const Look& look, QSize size)
{
    SCOPED_TRACE(look.title.toStdString());
    // A dialog, whose buttons are those its flags ask for: none to minimise or maximise.
    EXPECT_EQ(look.flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(look.flags & Qt::WindowMinimizeButtonHint) << "asks for a minimise button";
    EXPECT_FALSE(look.flags & Qt::WindowMaximizeButtonHint) << "asks for a maximise button";
    // WM_NORMAL_HINTS: flags, x, y, w, h, min w, min h, max w, max h, ...
    constexpr uint32_t kMinSize = 1u << 4, kMaxSize = 1u << 5;
    ASSERT_GE(look.normalHints.size(), 9u);
    EXPECT_EQ(look.normalHints[0] & (kMinSize | kMaxSize), kMinSize | kMaxSize);
    EXPECT_EQ(QSize(int(look.normalHints[5]), int(look.normalHints[6])), size) << "minimum size";
    EXPECT_EQ(QSize(int(look.normalHints[7]), int(look.normalHints[8])), size) << "maximum size";
    // _MOTIF_WM_HINTS: flags, functions, decorations, ... Without the
    // functions flag the window manager offers every function.
    constexpr uint32_t kFunctions = 1, kDecorations = 2, kAll = 1;
    constexpr uint32_t kFunctionMinimise = 0x8, kFunctionMaximise = 0x10;
    constexpr uint32_t kDecorationMinimise = 0x20, kDecorationMaximise = 0x40;
    ASSERT_GE(look.motifHints.size(), 3u);
    EXPECT_TRUE(look.motifHints[0] & kFunctions) << "leaves its functions to the window manager";
    if (look.motifHints[0] & kFunctions) {
        EXPECT_EQ(look.motifHints[1] & (kAll | kFunctionMinimise), 0u) << "asks for minimising";
        EXPECT_EQ(look.motifHints[1] & (kAll | kFunctionMaximise), 0u) << "asks for maximising";
    }
    if (look.motifHints[0] & kDecorations) {
        EXPECT_EQ(look.motifHints[2] & (kAll | kDecorationMinimise), 0u) << "asks for a minimise button";
        EXPECT_EQ(look.motifHints[2] & (kAll | kDecorationMaximise), 0u) << "asks for a maximise button";
    }
    if (WindowManagerRuns()) {
        ASSERT_FALSE(look.allowedActions.empty()) << "the window manager did not manage it";
        for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
            EXPECT_EQ(std::count(look.allowedActions.begin(), look.allowedActions.end(), Atom(action)), 0) << action;
        }
    }
    EXPECT_GE(look.width, look.openboxTitleWidth) << "the title bar cuts the title";
}

class DialogFrameTest : public xcbtest::RealDisplayFixture {
protected:
    // Runs `open` (which returns once the dialogs it opened are closed) and,
    // once `target` gives a visible window, looks at it and closes every
    // modal window (`answer` answers the one looked at instead, when given);
    // `lead` may act on windows on the way.
    void OpenAndLook(const std::function<void()>& open, const std::function<QWidget*()>& target,
                     const std::function<void()>& lead = {}, const std::function<void(QWidget&)>& answer = {})
    {
        Look look;
        QSize size;
        xcbtest::WhenReady watch(
            [&] {
                if (lead)
                    lead();
                QWidget* w = target();
                return w && w->isVisible();
            },
            [&] {
                PumpFor(300); // mapped and framed by the window manager, if any
                QWidget* w = target();
                if (!w) {
                    ADD_FAILURE() << "the window closed before it was looked at";
                    return;
                }
                look = LookAt(*w);
                size = w->size();
                if (answer) {
                    answer(*w);
                    return;
                }
                for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
                    QApplication::activeModalWidget()->close();
                    PumpFor(100);
                }
            });
        open();
        EXPECT_TRUE(PumpUntil([&] { return watch.Done() && !QApplication::activeModalWidget(); }, 8000))
            << "the window did not show";
        if (watch.Done())
            ExpectFixedWithCloseOnlyAndWholeTitle(look, size);
    }

    template <class T>
    static QWidget* Modal()
    {
        return dynamic_cast<T*>(QApplication::activeModalWidget());
    }
    // The open message box whose text starts with `text`.
    static QWidget* BoxSaying(const QString& text)
    {
        auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box)
            return nullptr;
        auto* field = box->GetDlgItemAs<platform::Static>(CMessageBoxDlg::IDC_TEXT);
        return field && field->GetWindowText().startsWith(text) ? box : nullptr;
    }

    void Menu(int id)
    {
        view->OnMenuCommand(id);
    }
};

TEST_F(DialogFrameTest, DialogsAreFixedOfferOnlyACloseAndShowTheirWholeTitleInBothLanguages)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> target;
        std::function<void()> lead;
    };
    // Save As in the presets dialog: a slot, then the action button, opens the name dialog.
    bool slotChosen = false;
    auto chooseSlot = [&] {
        auto* presets = dynamic_cast<CProgramDlg*>(QApplication::activeModalWidget());
        if (!presets || slotChosen || !presets->isVisible())
            return;
        slotChosen = true;
        PumpFor(300);
        QRect cell;
        ASSERT_TRUE(presets->Grid()->GetCellRect(1, 1, &cell));
        ASSERT_TRUE(xcbtest::XClick(presets->Grid(), cell.center()));
        PumpFor(200);
        ASSERT_TRUE(xcbtest::XClick(presets->GetDlgItem(CProgramDlg::IDC_ACTION)));
    };
    const std::vector<Case> cases = {
        {"presets", [&] { Menu(ID_MODE_IMPORT); }, &Modal<CProgramDlg>, {}},
        {"preset name", [&] { slotChosen = false; Menu(ID_MODE_IMPORT); }, &Modal<CSaveDlg>, chooseSlot},
        {"device password", [&] { Menu(ID_DEVICE_PASSWORD); }, &Modal<CPWDlg>, {}},
        {"firmware update", [&] { Menu(ID_FIRMWARE_UPDATE); }, &Modal<CUpgradeDlg>, {}},
        {"about", [&] { Menu(ID_ABOUT); }, &Modal<CVersionDlg>, {}},
        {"advanced", [&] { Menu(ID_ADVANCED); }, &Modal<CAdv_Seting>, {}},
        {"data lock", [&] { view->LockOrUnlockData(true); }, &Modal<CDataLockDlg>, {}},
        {"report", [&] { view->OnReportButton(); }, &Modal<CDataViewDlg>, {}},
        {"exit prompt", [&] { EXPECT_FALSE(view->OnCloseButton()); }, &Modal<CSaveData_Dlg>, {}},
        {"message box", [&] { xcbtest::XClick(&view->OutputPage()->m_btnEqMode); }, &Modal<CMessageBoxDlg>, {}},
    };
    for (int chinese : {0, 1}) {
        if (g_bChinese != chinese) {
            Menu(ID_LANGUAGE);
            view->DisconnectNet();
            ASSERT_TRUE(PumpUntil([] { return g_bOnline == 0; }));
        }
        ASSERT_EQ(g_bChinese, chinese);
        {
            // The progress window of the download (late replies keep it up a while).
            SCOPED_TRACE(chinese ? "progress (Chinese)" : "progress (English)");
            core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 15});
            OpenAndLook([&] { ASSERT_TRUE(StartConnecting()); }, [] {
                return g_pDisplayDlg && g_pDisplayDlg->isVisible() ? static_cast<QWidget*>(g_pDisplayDlg) : nullptr;
            });
            core.ClearFaults();
            ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000)) << "the download did not finish";
            PumpFor(100);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : " (English)"));
            OpenAndLook(c.open, c.target, c.lead);
            PumpFor(100);
        }
    }
}

// The boxes the device's state brings up: the master code's "Restoring
// factory settings" at the login, and "File Data Error!" for a value outside
// its legal range in the download (answered Yes).
TEST_F(DialogFrameTest, BoxesOfTheFactoryResetAndTheDataErrorOfferOnlyAClose)
{
    platform::SettingsStore::SetString("Security", "MasterCode", "Qz4711");
    core.SetPassword("Ab12cd", true);
    auto typeMasterCode = [] {
        auto* login = dynamic_cast<CPWDlg*>(QApplication::activeModalWidget());
        if (!login || !login->isVisible() || login->Edit()->text() == "Qz4711")
            return;
        login->Edit()->setText(QStringLiteral("Qz4711"));
        QTest::keyClick(login->Edit(), Qt::Key_Return);
    };
    {
        SCOPED_TRACE("restoring factory settings");
        OpenAndLook([&] { ASSERT_TRUE(StartConnecting()); },
                    [] { return BoxSaying(QStringLiteral("Restoring factory settings")); }, typeMasterCode);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000)) << "the device was not read after its reset";
        view->DisconnectNet();
        ASSERT_TRUE(PumpUntil([] { return g_bOnline == 0; }));
    }
    {
        SCOPED_TRACE("file data error");
        // Mix level 101 on output 2 of the current setting.
        core.SetImageBytes(0, kOutBlockOffset + kOutBlockSize + size_t(kOutRowMix) * kRowSize + 2, {101});
        OpenAndLook([&] { ASSERT_TRUE(StartConnecting()); },
                    [] { return BoxSaying(CHMX270View::FileDataErrorText()); }, {},
                    [](QWidget& box) { ASSERT_TRUE(xcbtest::XClick(static_cast<CMessageBoxDlg&>(box).GetDlgItem(platform::IDOK))); });
        EXPECT_TRUE(PumpUntil([&] { return Idle(); }, 20000)) << "Yes did not leave the program working";
    }
}

} // namespace
