// The language switch through the settings popup reaches every window of the
// main view (pages, strips, panels, menus, the dialogs it opens), keeps what
// they show, and a second switch gives back the first language exactly.
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <map>
#include <string>

#include "MainWindowFixture.h"
#include "app/SaveData_Dlg.h"
#include "controls/FStatic.h"
#include "controls/NumEdit.h"
#include "controls/Show_Link.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "presets/DataLockDlg.h"
#include "presets/LockedPageDlg.h"

namespace {

// Adds one user step to the shared fixture, the language switch. Each test starts in English,
// since the fixture's start-up sets g_bChinese to 0.
class MainWindowLanguageTest : public e2e::MainWindowFixture {
protected:
    // The settings popup's language entry.
    void SwitchLanguage()
    {
        // The popup runner answers ID_LANGUAGE for the settings popup that the next click opens.
        // It stays in place until another ChooseFromPopup replaces it or TearDown clears it.
        ChooseFromPopup(ID_LANGUAGE);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        // Handles the queued events so the relabelled windows have repainted before the caller
        // grabs or reads them.
        testing_gui::ProcessEvents();
    }
};

// What each window of the view looks like now, painted off the screen.
std::map<std::string, QImage> Pictures(CHMX270View& view)
{
    std::map<std::string, QImage> pictures;
    // A null window is left out of the map. Both compared maps come from this function, so the
    // same windows are missing from each.
    auto take = [&](const std::string& name, QWidget* w) {
        if (w)
            pictures[name] = w->grab().toImage();
    };
    take("output page", view.OutputPage());
    take("input page", view.InputPage());
    take("input graph", &view.InputPage()->Graph()); // its bypass banner is a text
    take("level page", view.LevelPage());
    take("mix page", view.MixPage());
    take("cover page", view.LockPage());
    take("master panel", view.GainPanel());
    take("delay panel", view.DelayPanel());
    // One picture per strip the program knows. Here that is the fixture's kMaxOutputs, because no
    // device has told it otherwise.
    for (int i = 0; i < g_nOutChannels; ++i)
        take("strip " + std::to_string(i + 1), view.Strip(i));
    take("view", &view);
    // Faces both languages show under one id, and the labels of the strip's
    // skin beside its mix switches.
    COutRoute_Dlg* strip = view.Strip(0);
    take("strip output name", &strip->m_btnSelect);
    take("strip on/off", &strip->m_btnOn);
    for (int k = 0; k < 4; ++k)
        take("strip mix switch " + std::to_string(k + 1), &strip->m_btnMix[k]);
    // The labels sit outside the mix switches, so only a region of the strip itself can catch
    // them.
    const QRect first = strip->m_btnMix[0].geometry(), last = strip->m_btnMix[3].geometry();
    // The region starts one pixel right of the first switch and is 40 wide. With first.top 10 and
    // last.bottom 70 it starts at y 8 with height 65, covering rows 8 to 72: two rows above the
    // first switch and two below the last.
    pictures["strip mix labels"] =
        strip->grab(QRect(first.right() + 1, first.top() - 2, 40, last.bottom() - first.top() + 5)).toImage();
    take("master mute", &view.GainPanel()->m_btnMute);
    take("level page on/off", &view.LevelPage()->OnOffButton(0));
    return pictures;
}

// The values a user set, as the windows show them.
struct Shown {
    QString level3, delay2, hpfType, masterEdit;
    // The -1 defaults are not valid selections, so a field the reader failed to fill makes the
    // comparison fail.
    int fader3 = 0, master = 0, hpfSel = -1, selected4 = 0, curOutput = -1, unit = -1;
    // The defaulted comparison covers every field, so one EXPECT_EQ checks all the values a user
    // set.
    bool operator==(const Shown&) const = default;
};
Shown WhatIsShown(CHMX270View& view)
{
    Shown s;
    s.level3 = view.Strip(2)->m_editLevel.text();
    s.fader3 = view.Strip(2)->LevelPos();
    s.delay2 = view.Strip(1)->m_editDelay.text();
    s.master = view.GainPanel()->GetVolume();
    // The index and the text are kept apart: the index must survive a switch while the text is
    // expected to change.
    s.hpfSel = view.OutputPage()->m_cbHpfType.GetCurSel();
    s.hpfType = view.OutputPage()->m_cbHpfType.ShownText();
    s.selected4 = view.Strip(3)->IsSelected();
    s.curOutput = g_nCurOutput;
    s.unit = g_nDelayUnit;
    return s;
}

// Texts of the dialogs the view opens: the exit prompt and the data lock.
QStringList DialogTexts(CHMX270View& view)
{
    QStringList texts;
    testing_gui::ModalScript script;
    auto item = [](platform::Dialog& d, int id) {
        auto* w = dynamic_cast<platform::Wnd*>(d.GetDlgItem(id));
        return w ? w->GetWindowText() : QStringLiteral("<none>");
    };
    // Steps run in the order the dialogs appear. The close click shows the exit prompt first, then
    // OnDataLockButton shows the lock dialog.
    script.Then([&](platform::Dialog& d) {
        // Each step reads its dialog's texts and returns IDCANCEL, so neither dialog takes effect
        // before the test goes on.
        texts << d.windowTitle() << item(d, IDC_SAVE_DATA_TEXT) << item(d, platform::IDOK);
        return platform::IDCANCEL;
    });
    script.Then([&](platform::Dialog& d) {
        texts << d.windowTitle() << item(d, IDC_DATA_LOCK_LABEL) << item(d, IDC_DATA_LOCK_SECOND);
        return platform::IDCANCEL;
    });
    QTest::mouseClick(view.GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    view.OnDataLockButton();
    return texts;
}

TEST_F(MainWindowLanguageTest, SwitchReachesEveryWindowKeepsTheValuesAndSwitchingBackRestores)
{
    // Values the user set: a level, a delay, the master volume, the current
    // output, a crossover type, the delay unit.
    CKTV_Data& data = app->Document()->m_data;
    // The values are written straight into the model and the globals. RefreshAllControls then
    // makes every window show them.
    data.GetOutData(2)->SetGain(345);
    data.GetOutData(1)->SetDelay(96);
    g_SysLevel.wMasterVolume = 40;
    view->RefreshAllControls();
    // The fourth output becomes current; WhatIsShown reads both g_nCurOutput and Strip(3)'s
    // selection.
    view->SendMessage(WM_SELECT_OUTPUT, 3, 0);
    view->OutputPage()->m_cbHpfType.SetCurSel(2);
    // The click on the cm button changes the delay unit away from 0, as the ASSERT_NE below
    // checks.
    QTest::mouseClick(&view->DelayPanel()->m_btnCm, Qt::LeftButton);
    testing_gui::ProcessEvents();
    const Shown english = WhatIsShown(*view);
    ASSERT_EQ(english.curOutput, 3);
    // The strip's fader position equals the record's gain, 345.
    ASSERT_EQ(english.fader3, 345);
    ASSERT_EQ(english.hpfType, "Butter_W");
    ASSERT_NE(english.unit, 0);

    const auto englishPictures = Pictures(*view);
    const QStringList englishMode = MenuTexts(view->ModeMenu());
    const QStringList englishSystem = MenuTexts(view->SystemMenu());
    const QStringList englishDialogs = DialogTexts(*view);
    EXPECT_EQ(englishDialogs, QStringList({"Prompting", "Whether to save the current Presets file?", "YES", "Prompted",
                                           "Enter password(6-digit):", "Cancel"}));
    EXPECT_EQ(view->LinkText()->GetWindowText(), "Not connected devices");

    SwitchLanguage();
    ASSERT_EQ(g_bChinese, 1);
    const auto chinesePictures = Pictures(*view);
    // Every window, including each single button and the mix-label region, must repaint with
    // different pixels in Chinese.
    for (const auto& [name, picture] : englishPictures)
        EXPECT_NE(chinesePictures.at(name), picture) << name << " still shows English";
    EXPECT_EQ(MenuTexts(view->ModeMenu()),
              QStringList({QString::fromUtf8("加载 机器预置场景(&E)"), QString::fromUtf8("另存为 机器预置场景(&I)"),
                           QString::fromUtf8("删除 机器预置场景(&D)"), QString::fromUtf8("加载 电脑上场景文件(&O)"),
                           QString::fromUtf8("另存为 电脑上场景文件(&S)"), QString::fromUtf8("加载 整机场景"),
                           QString::fromUtf8("保存 整机场景")}));
    EXPECT_EQ(MenuTexts(view->SystemMenu()),
              QStringList({"English", QString::fromUtf8("密码设置"), QString::fromUtf8("固件更新"),
                           QString::fromUtf8("帮助(&F)"), QString::fromUtf8("关于(&A)...")}));
    EXPECT_EQ(DialogTexts(*view),
              QStringList({QString::fromUtf8("提示"), QString::fromUtf8("是否保存当前场景文件?"), QString::fromUtf8("是"),
                           QString::fromUtf8("提示"), QString::fromUtf8("请输入6位数密码:"), QString::fromUtf8("取消")}));
    EXPECT_EQ(view->LinkText()->GetWindowText(), QString::fromUtf8("未连接设备"));
    Shown chinese = WhatIsShown(*view);
    EXPECT_EQ(chinese.hpfType, QString::fromUtf8("巴特沃斯"));
    // The crossover type's text is the only shown value that should change. Copying the English
    // text in lets one comparison check everything else.
    chinese.hpfType = english.hpfType;
    EXPECT_EQ(chinese, english);

    SwitchLanguage();
    ASSERT_EQ(g_bChinese, 0);
    const auto backPictures = Pictures(*view);
    // After the second switch, each window must match its first English picture pixel for pixel.
    for (const auto& [name, picture] : englishPictures)
        EXPECT_EQ(backPictures.at(name), picture) << name << " differs after switching back";
    EXPECT_EQ(MenuTexts(view->ModeMenu()), englishMode);
    EXPECT_EQ(MenuTexts(view->SystemMenu()), englishSystem);
    EXPECT_EQ(DialogTexts(*view), englishDialogs);
    EXPECT_EQ(WhatIsShown(*view), english);
}

TEST_F(MainWindowLanguageTest, HelpBoxAndAboutPictureSpeakTheWindowsLanguage)
{
    Connect();
    // Neither help file may exist. Otherwise the help entry would open the file instead of showing
    // the box checked below.
    ASSERT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(g_szHelpEn)));
    ASSERT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(g_szHelpCn)));
    // Indexed by the value of g_bChinese in which each picture was taken.
    QImage about[2];
    for (int chinese : {0, 1}) {
        SCOPED_TRACE(chinese);
        // The first pass runs in English, the fixture's start-up language, so only the second pass
        // switches.
        if (g_bChinese != chinese)
            SwitchLanguage();
        ASSERT_EQ(g_bChinese, chinese);
        // No help file beside the program: the box says so under its own caption.
        boxes.Clear();
        ChooseFromPopup(ID_HELP_FILE);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
        // The box is counted after boxes.Clear(), so exactly one box must come from the help
        // entry.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, chinese ? QString::fromUtf8("帮助") : QStringLiteral("Help"));
        EXPECT_EQ(boxes.Last().text, chinese ? QString::fromUtf8("没有发现帮助文件!") : QStringLiteral("Not find help file!"));
        EXPECT_EQ(boxes.Last().cancelLabel, chinese ? QString::fromUtf8("退出") : QStringLiteral("Quit"));

        // The about box's picture of the connected eight-output device.
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            // The picture is grabbed while the dialog is still open; returning IDCANCEL then
            // closes it.
            about[chinese] = d.GetDlgItem(IDC_VERSION_PICTURE)->grab().toImage();
            return platform::IDCANCEL;
        });
        ChooseFromPopup(ID_ABOUT);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
        ASSERT_EQ(script.Shown(), 1);
    }
    ASSERT_FALSE(about[0].isNull());
    // The English picture must exist, and the Chinese one must differ from it.
    EXPECT_NE(about[1], about[0]) << "the Chinese about box shows the English picture";
}

TEST_F(MainWindowLanguageTest, EnglishLanguageEntryReadsChineseCharactersOnlyUnderTheSimplifiedChineseLocale)
{
    // g_lcidSystem is a program global that the cases overwrite, so it is saved first and restored
    // at the end.
    const int saved = g_lcidSystem;
    const struct {
        int lcid;
        const char* entry;
    } cases[] = {{0x804, "中文"}, {0x404, "Chinese"}, {0x1004, "Chinese"}, {0x409, "Chinese"}};
    for (const auto& c : cases) {
        g_lcidSystem = c.lcid;
        SwitchLanguage();
        ASSERT_EQ(g_bChinese, 1);
        // In Chinese the first entry of the system menu reads "English" whatever the locale.
        EXPECT_EQ(MenuTexts(view->SystemMenu()).front(), "English") << std::hex << c.lcid;
        SwitchLanguage();
        ASSERT_EQ(g_bChinese, 0);
        // In English the first entry names Chinese, spelled as the case's locale selects.
        EXPECT_EQ(MenuTexts(view->SystemMenu()).front(), QString::fromUtf8(c.entry)) << std::hex << c.lcid;
    }
    g_lcidSystem = saved;
}

} // namespace
