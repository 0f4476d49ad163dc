// The frame trace window and the link-choice dialog, which nothing in the
// program opens: built, shown by hand, clicked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "app/ConnectDlg.h"
#include "app/LockDataDlg.h"
#include "link/EnumSerialPorts.h"
#include "model/Globals.h"
#include "platform/gui/Button.h"
#include "support/GuiTestHooks.h"

namespace {

using namespace testing_gui;

// Drives the trace window by hand. The two global edit pointers must be the same widgets that
// GetDlgItem returns for the two edit ids, so code writing through the globals lands in this
// window.
TEST(LockDataDlg, ShowsFramesBothWaysAndClears)
{
    EnsureApp();
    CLockDataDlg trace;
    ASSERT_TRUE(trace.Create(nullptr));
    EXPECT_FALSE(trace.isVisible()); // created hidden
    EXPECT_EQ(trace.windowTitle(), "Lock");
    EXPECT_EQ(g_pLockDataEditA, trace.GetDlgItem(IDC_LOCKDATA_EDIT_A));
    EXPECT_EQ(g_pLockDataEditB, trace.GetDlgItem(IDC_LOCKDATA_EDIT_B));

    // Written entries are joined with a newline and have no trailing one, whether given as char
    // text or as a QString, and the two numbers do not appear. A read entry gains a bracketed
    // suffix and its own newline, so only its start and end are checked.
    trace.AppendWriteLog("6D 6D 6D EE A2", 0, 1);
    trace.AppendWriteLog(QStringLiteral("6D 6D 6D EE A1"), 0, 0);
    trace.AppendReadLog("6D 6D 6D EE 53", 1, 1);
    EXPECT_EQ(trace.WrittenEdit()->toPlainText(), "6D 6D 6D EE A2\n6D 6D 6D EE A1");
    const QString read = trace.ReadEdit()->toPlainText();
    EXPECT_TRUE(read.startsWith("6D 6D 6D EE 53 (")) << read.toStdString();
    EXPECT_TRUE(read.endsWith(")\n")) << read.toStdString();

    // ShowCleared empties the written pane and shows the window. The Clear button then empties the
    // read pane, including text added after the show.
    trace.ShowCleared();
    EXPECT_TRUE(trace.isVisible());
    EXPECT_TRUE(trace.WrittenEdit()->toPlainText().isEmpty());
    trace.AppendReadLog("again", 0, 1);
    QTest::mouseClick(trace.GetDlgItem(IDC_LOCKDATA_CLEAR), Qt::LeftButton);
    EXPECT_TRUE(trace.ReadEdit()->toPlainText().isEmpty());
}

// Each test saves the link type in force and puts it back, and it returns the language flag to
// English, since both are globals other tests read.
class ConnectDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        saved = g_nConnectType;
    }
    void TearDown() override
    {
        g_nConnectType = saved;
        g_bChinese = 0;
    }
    int saved = 0;
};

TEST_F(ConnectDlgTest, StartsOnTheCurrentLinkAndReturnsTheChosenOne)
{
    // Each case gives the type in force, the radio the dialog opens on (0 USB, 1 WIFI, 2 COM), the
    // radio clicked, and the type and unchanged flag after OK. For example, type 2 opens on WIFI
    // and a click on USB gives type 1 with the flag 0; type 3 opens on COM and OK keeps 3 with the
    // flag 1.
    struct Case {
        int current;
        int shownIndex;
        int click;      // radio clicked, 0 none
        int chosenType; // g_nConnectType after OK
        int unchanged;
    } cases[] = {
        {0, 0, 0, 1, 0}, // no link in force: USB, never no radio at all
        {1, 0, 0, 1, 1},
        {2, 1, IDC_CONNECT_USB, 1, 0},
        {3, 2, 0, 3, 1},
        {1, 0, IDC_CONNECT_WIFI, 2, 0},
        {1, 0, IDC_CONNECT_COM, 3, 0},
    };
    for (const Case& c : cases) {
        // One number names the case in failures: type 2 with no click reads 20000.
        SCOPED_TRACE(c.current * 10000 + c.click);
        g_nConnectType = c.current;
        CConnectDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        dlg.show();
        EXPECT_EQ(dlg.RadioIndex(), c.shownIndex);
        const int radios[] = {IDC_CONNECT_USB, IDC_CONNECT_WIFI, IDC_CONNECT_COM};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dlg.GetDlgItemAs<platform::Button>(radios[k])->GetCheck(), k == c.shownIndex ? 1 : 0);
        // The port list is usable only while the COM radio is checked, and it follows a click at
        // once.
        EXPECT_EQ(dlg.PortList()->isEnabled(), c.shownIndex == 2);
        if (c.click) {
            QTest::mouseClick(dlg.GetDlgItem(c.click), Qt::LeftButton);
            EXPECT_EQ(dlg.PortList()->isEnabled(), c.click == IDC_CONNECT_COM);
        }
        QTest::mouseClick(dlg.GetDlgItem(platform::IDOK), Qt::LeftButton);
        EXPECT_EQ(g_nConnectType, c.chosenType);
        EXPECT_EQ(g_bLinkTypeUnchanged, c.unchanged);
        EXPECT_GE(dlg.RadioIndex(), 0);
    }
}

TEST_F(ConnectDlgTest, PortListHoldsThePortsOrNull)
{
    std::vector<PortInfo> ports;
    EnumSerialPorts(ports, false);
    // Built in both languages. With no serial port, the list holds one NULL entry and that is the
    // chosen port; otherwise the first port found is chosen.
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        CConnectDlg dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        if (ports.empty()) {
            ASSERT_EQ(dlg.PortList()->count(), 1);
            EXPECT_EQ(dlg.PortList()->itemText(0), "NULL");
            EXPECT_EQ(dlg.GetComPort(), "NULL");
        } else {
            EXPECT_EQ(dlg.GetComPort(), ports.front().strPortName);
        }
        EXPECT_EQ(dlg.windowTitle(), chinese ? QString::fromUtf8("联机") : QStringLiteral("Link"));
        EXPECT_EQ(dlg.GetDlgItemAs<platform::Wnd>(IDC_CONNECT_WIFI)->GetWindowText(),
                  chinese ? QString::fromUtf8("使用WIFI无线连接到设备") : QStringLiteral("Use the WIFI connect to the device"));
        EXPECT_EQ(dlg.GetDlgItemAs<platform::Wnd>(platform::IDOK)->GetWindowText(),
                  chinese ? QString::fromUtf8("联机") : QStringLiteral("Link"));
    }
}

} // namespace
