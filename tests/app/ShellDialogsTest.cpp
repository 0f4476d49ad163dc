/*
 * Drives the small shell dialogs and helpers through Qt. Modal dialogs run under
 * testing_gui::ModalScript, whose callbacks registered with Then take the shown dialogs in order;
 * each checks a dialog and then either clicks a control or returns a result to end it with. The
 * fixture resets the language flag, the device-age flag, the output count and the device identity
 * buffer, because the dialogs build their texts and pictures from those globals. Covered are the
 * version dialog's tags and pictures, the save prompt's answers, the notice and about boxes, the
 * link label's hover and click behaviour, and the app's command-line and locale helpers.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

#include "app/AboutDlg.h"
#include "app/HMX270App.h"
#include "app/HyLink.h"
#include "app/SaveData_Dlg.h"
#include "app/VersionDlg.h"
#include "app/WarnDlg.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "platform/gui/Button.h"
#include "support/GuiTestHooks.h"
#include "widgets/TransparentStatic.h"

using platform::IDCANCEL;
using platform::IDOK;

namespace {

class ShellDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bChinese = 0;
        g_bOldDevice = 0;
        g_nOutChannels = 8;
        std::memset(g_szDevIdentity, 0, sizeof g_szDevIdentity);
    }
    void TearDown() override
    {
        g_bChinese = 0;
        g_nOutChannels = 8;
        std::memset(g_szDevIdentity, 0, sizeof g_szDevIdentity);
    }
    // The template keyword is needed because dlg's type is a template parameter, which makes
    // GetDlgItemAs a dependent member template.
    template <class D> static QString Text(D& dlg, int id) { return dlg.template GetDlgItemAs<platform::Wnd>(id)->GetWindowText(); }
    template <class D> static void Click(D& dlg, int id)
    {
        // A real mouse click through QTest, so the button's own click handling runs as it would
        // for a user.
        QTest::mouseClick(dlg.template GetDlgItemAs<platform::Button>(id), Qt::LeftButton);
    }
};

TEST_F(ShellDialogsTest, VersionDialogBeforeAnyConnection)
{
    // Set here so the test can see that the dialog clears it.
    g_bUpgradeMode = 1;
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CVersionDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), "About");
        EXPECT_EQ(dlg.PictureId(), CVersionDlg::kPictureNoDevice);
        // With no device identity the device line is just its label.
        EXPECT_EQ(dlg.Line(IDC_VERSION_DEVICE)->GetWindowText(), "Device version ");
        EXPECT_EQ(dlg.Line(IDC_VERSION_SOFTWARE)->GetWindowText(), "Software version PPQZ-DV2.02");
        EXPECT_EQ(Text(dlg, IDC_VERSION_QUIT), "Quit");
        // isVisibleTo checks the Help control against the dialog itself, so the result does not
        // depend on whether the dialog is on screen.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_VERSION_HELP)->isVisibleTo(&dlg));
        // The background is the dialogs' shared colour, seen in a corner no control covers.
        EXPECT_EQ(dlg.grab().toImage().pixelColor(2, 2), QColor(227, 228, 238));
        Click(dlg, IDC_VERSION_QUIT);
        return IDCANCEL;
    });
    CVersionDlg dlg;
    // IDOK rather than the script's IDCANCEL, because the Quit click already ended the dialog with
    // its own result.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_bUpgradeMode, 0);
}

TEST_F(ShellDialogsTest, VersionDialogTagsAndPictures)
{
    struct Case {
        int six, old, ever, outputs, chinese;
        const char *software;
        int picture;
    } cases[] = {
        {0, 0, 1, 8, 0, "Software version PPQZ-DV2.02", CVersionDlg::kPictureEight},
        {0, 1, 1, 8, 0, "Software version PPQZ-DV1.03", CVersionDlg::kPictureEight},
        {1, 0, 1, 6, 0, "Software version PDQZ-MV2.02", CVersionDlg::kPictureSix},
        {1, 1, 1, 6, 1, "软件版本 PDQZ-MV1.03", CVersionDlg::kPictureSix},
    };
    std::memcpy(g_szDevIdentity, "DSP-8OUT-V2", 11);
    for (const Case& c : cases) {
        g_bOldDevice = c.old;
        g_nOutChannels = c.outputs;
        g_bChinese = c.chinese;
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CVersionDlg&>(d);
            EXPECT_EQ(dlg.Line(IDC_VERSION_SOFTWARE)->GetWindowText(), QString::fromUtf8(c.software));
            EXPECT_EQ(dlg.Line(IDC_VERSION_DEVICE)->GetWindowText(),
                      (c.chinese ? QString::fromUtf8("设备版本 ") : QString("Device version ")) + "DSP-8OUT-V2");
            EXPECT_EQ(dlg.PictureId(), c.picture);
            return IDOK;
        });
        CVersionDlg dlg;
        // These members are set after construction and before DoModal, so the dialog reads them
        // when it opens.
        dlg.m_bSixOutputs = c.six;
        dlg.m_bEverConnected = c.ever;
        dlg.DoModal();
    }
}

TEST_F(ShellDialogsTest, ExitPromptAnswers)
{
    struct Case {
        int chinese;
        std::function<void(CSaveData_Dlg&)> act;
        int answer;
    } cases[] = {
        {0, [](CSaveData_Dlg& d) { Click(d, IDOK); }, platform::IDYES},
        {0, [](CSaveData_Dlg& d) { Click(d, IDC_SAVE_DATA_NO); }, platform::IDNO},
        {1, [](CSaveData_Dlg& d) { Click(d, IDCANCEL); }, IDCANCEL},
        {0, [](CSaveData_Dlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {0, [](CSaveData_Dlg& d) { d.close(); }, IDCANCEL}, // the close box stays in the program
        {0, [](CSaveData_Dlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, platform::IDYES},
    };
    for (const Case& c : cases) {
        g_bChinese = c.chinese;
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CSaveData_Dlg&>(d);
            EXPECT_EQ(dlg.m_nAnswer, 1);
            // Only the Chinese case checks the OK caption; the English cases check the No caption,
            // so both languages' texts are covered.
            if (c.chinese) {
                EXPECT_EQ(Text(dlg, IDOK), QString::fromUtf8("是"));
                EXPECT_EQ(Text(dlg, IDC_SAVE_DATA_TEXT), QString::fromUtf8("是否保存当前场景文件?"));
            } else {
                EXPECT_EQ(Text(dlg, IDC_SAVE_DATA_NO), "NO");
                EXPECT_EQ(Text(dlg, IDC_SAVE_DATA_TEXT), "Whether to save the current Presets file?");
            }
            c.act(dlg);
            return IDOK; // not reached when the action ended the dialog
        });
        CSaveData_Dlg dlg;
        dlg.DoModal();
        EXPECT_EQ(dlg.m_nAnswer, c.answer);
    }
}

TEST_F(ShellDialogsTest, NoticeAndAboutTexts)
{
    // One script serves two dialogs: the first callback takes the warning box and the second the
    // about box, in the order they are opened.
    g_bChinese = 1;
    testing_gui::ModalScript script;
    script.Then([](platform::Dialog& d) {
        auto& dlg = static_cast<CWarnDlg&>(d);
        // The notice text is shown exactly as given, even in Chinese mode; only the button caption
        // is translated.
        EXPECT_EQ(dlg.Text()->GetWindowText(), "Check the cables");
        EXPECT_EQ(Text(dlg, IDOK), QString::fromUtf8("退出"));
        return IDOK;
    });
    script.Then([](platform::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("帮助"));
        EXPECT_EQ(Text(static_cast<CAboutDlg&>(d), IDC_ABOUT_VERSION), "LN-300 Version 1.0");
        return IDOK;
    });
    CWarnDlg warn;
    warn.m_strText = "Check the cables";
    EXPECT_EQ(warn.DoModal(), IDOK);
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
}

TEST_F(ShellDialogsTest, LinkLabelTurnsRedUnderTheMouseAndOpensItsText)
{
    QString opened;
    CHyLink::SetOpenerForTesting([&](const QString& t) { opened = t; });
    QWidget parent;
    CHyLink link(&parent, 1895);
    link.setGeometry(0, 0, 160, 20);
    link.SetWindowText("www.example.com");
    // The parent must be shown for the mouse move to reach the label as a hover.
    parent.show();
    QTest::mouseMove(&link, QPoint(10, 10));
    EXPECT_TRUE(link.IsHovering());
    const QImage hovered = link.grab().toImage();
    bool red = false;
    // Scans for any strongly red pixel; the loose thresholds allow for antialiased text edges.
    for (int x = 0; x < hovered.width() && !red; ++x)
        for (int y = 0; y < hovered.height() && !red; ++y)
            red = QColor(hovered.pixel(x, y)).red() > 200 && QColor(hovered.pixel(x, y)).green() < 80;
    EXPECT_TRUE(red);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(opened, "www.example.com");
    // A click also clears the hover state.
    EXPECT_FALSE(link.IsHovering());
    CHyLink::SetOpenerForTesting({});
}

TEST_F(ShellDialogsTest, RegistrationSwitchCountsOnlyAsTheLastWord)
{
    struct Case {
        QStringList args;
        bool ends;
    } cases[] = {
        {{"dspcontrol", "-RegServer"}, true},
        {{"dspcontrol", "/unregserver"}, true},
        {{"dspcontrol", "-REGSERVER", "more"}, false},
        {{"dspcontrol", "RegServer"}, false},
        {{"dspcontrol"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHMX270App::IsRegistrationSwitch(c.args), c.ends) << c.args.join(' ').toStdString();
    // Only zh_CN selects Chinese; zh_TW does not.
    EXPECT_EQ(CHMX270App::ChineseFromLocale("zh_CN"), 1);
    EXPECT_EQ(CHMX270App::ChineseFromLocale("zh_TW"), 0);
    EXPECT_EQ(CHMX270App::ChineseFromLocale("en_US"), 0);
}

} // namespace
