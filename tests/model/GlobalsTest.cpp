/*
 * Checks the process-wide globals and helpers: start values, language-dependent texts, the
 * second-source matrix for each AUX layout, the state-reset helpers, the elapsed-time text,
 * passwords backed by settings, route-preset selection and the free link-group lookup. Tests that
 * change a global restore it, and the settings test points the store at a temporary file.
 */
#include "model/Globals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/LinkGroupTable.h"
#include "platform/SettingsStore.h"

namespace {

using platform::SettingsStore;

TEST(GlobalsTest, StartValuesOfTheConnectionSettings)
{
    EXPECT_EQ(g_nUsbVid, 0x0483);
    EXPECT_EQ(g_nUsbPid, 0x5750);
    EXPECT_EQ(g_nUsbVer, 0x0200);
    EXPECT_EQ(g_nTcpPort, 8899);
    EXPECT_EQ(g_strWifiIP, "10.10.100.254");
    EXPECT_EQ(g_nDevAddr, 1);
    EXPECT_EQ(g_nOutChannels, 8);
    EXPECT_EQ(g_nLinkSelOutput, -1);
    EXPECT_EQ(g_nLinkSelGroup, -1);
    EXPECT_EQ(g_strPresetFilter, "Data File (*.chas)|*.chas||");
    EXPECT_EQ(g_strFirmwareExt, "bin");
}

TEST(GlobalsTest, TextsFollowTheLanguage)
{
    // Tr returns its second argument when g_bChinese is nonzero and its first otherwise; the flag
    // is restored at the end.
    const int saved = g_bChinese;
    g_bChinese = 0;
    EXPECT_EQ(Tr(g_strCaptionPromptEn, g_strCaptionPromptCn), "Prompting");
    g_bChinese = 1;
    EXPECT_EQ(Tr(g_strCaptionPromptEn, g_strCaptionPromptCn), QString::fromUtf8("提示"));
    // The Chinese USB failure text spans two lines.
    EXPECT_EQ(Tr(g_strUsbFailEn, g_strUsbFailCn).count('\n'), 1);
    g_bChinese = saved;
}

// Second sources per AUX layout: a main source never accompanies itself, and
// indexes outside the tables are refused rather than read.
TEST(GlobalsTest, SourceMatrixAllowsTheListedSecondSources)
{
    SourceMatrix m{};
    InitSourceMatrix(m);
    // Index 6 is the "none" second source, and it starts selected.
    EXPECT_EQ(m.nCurSecond, 6);
    const int layout1Main2[7] = {1, 1, 0, 0, 1, 0, 1};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(IsSecondSourceAllowed(m, 1, 2, s), layout1Main2[s]) << "second " << s;
    // Layouts 0, 1 and 2 have 6, 5 and 4 main-source rows.
    const int rows[3] = {6, 5, 4};
    for (int layout = 0; layout < 3; ++layout)
        for (int main = 0; main < rows[layout]; ++main) {
            EXPECT_EQ(IsSecondSourceAllowed(m, layout, main, main), 0);
            EXPECT_EQ(IsSecondSourceAllowed(m, layout, main, 6), 1); // "none" is always allowed
        }
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(m.nAvailable[s], IsSecondSourceAllowed(m, 0, 0, s));
    // Main 4 is past layout 2's four rows, layout 3 does not exist, and second 7 is past the seven
    // entries, so each is refused.
    EXPECT_EQ(IsSecondSourceAllowed(m, 2, 4, 0), 0);
    EXPECT_EQ(IsSecondSourceAllowed(m, 3, 0, 1), 0);
    EXPECT_EQ(IsSecondSourceAllowed(m, 0, 0, 7), 0);
}

TEST(GlobalsTest, ResetStateHelpersClearEverything)
{
    // Source 3 with four flags set; the reset gives source -1 and all eight flags 0.
    CopyState state{3, {1, 1, 0, 1, 0, 0, 0, 1}};
    ResetCopyState(state);
    EXPECT_EQ(state.nSource, -1);
    for (int f : state.nFlag)
        EXPECT_EQ(f, 0);

    g_NetLinkState[0] = 1;
    g_UsbLinkState[2] = 1;
    ClearLinkState();
    EXPECT_EQ(g_NetLinkState[0], 0);
    EXPECT_EQ(g_UsbLinkState[2], 0);

    g_byRxFlags[1] = 1;
    g_byRxFlags[13] = 1;
    ClearRxFlags();
    EXPECT_EQ(g_byRxFlags[1], 0);
    EXPECT_EQ(g_byRxFlags[13], 0);
}

TEST(GlobalsTest, FormatElapsedShowsSeconds)
{
    const int64_t saved = g_perfFreq;
    // Ticks divided by g_perfFreq: 1500 / 1000 = 1.5 s, printed with six decimals after a fixed
    // prefix and followed by a space.
    g_perfFreq = 1000;
    EXPECT_EQ(FormatElapsed(1500), QString::fromUtf8("延时(秒)=1.500000 "));
    g_perfFreq = 0; // before start-up sets the frequency: no division by zero
    EXPECT_EQ(FormatElapsed(7), QString::fromUtf8("延时(秒)=0.000000 "));
    g_perfFreq = saved;
}

// The two built-in passwords live in settings: the no-file stand-in defaults
// to "000000", and no master code is accepted until one is configured.
TEST(GlobalsTest, PasswordsComeFromSettings)
{
    QTemporaryDir dir;
    // The store is pointed at a file in a temporary directory that does not yet exist, so the
    // defaults apply. An empty path at the end resets it.
    SettingsStore::SetFileForTesting(dir.filePath("settings.ini"));
    EXPECT_EQ(NoFilePassword(), "000000");
    EXPECT_FALSE(IsMasterCode(""));
    EXPECT_FALSE(IsMasterCode("ab1234"));

    SettingsStore::SetString("Security", "NoFilePassword", "135790");
    SettingsStore::SetString("Security", "MasterCode", "ab1234");
    EXPECT_EQ(NoFilePassword(), "135790");
    // The stored code matches regardless of letter case. A shorter string and the empty string do
    // not match.
    for (const char* typed : {"ab1234", "Ab1234", "aB1234", "AB1234"})
        EXPECT_TRUE(IsMasterCode(typed)) << typed;
    EXPECT_FALSE(IsMasterCode("ab123"));
    EXPECT_FALSE(IsMasterCode(""));
    SettingsStore::SetFileForTesting({});
}

} // namespace

TEST(GlobalsTest, SelectRoutePresetKeepsOrDropsTheSecondSource)
{
    SourceMatrix m{};
    InitSourceMatrix(m);
    struct Case {
        int main, layout, second, kept;
    } cases[] = {
        {0, 0, kSecondSourceNone, -1}, // "none" stays when the row allows it
        {0, 0, 3, -1},
        {5, 1, 3, 0},                  // no row for main 5 under layout 1: the array stays
        {9, 0, 2, -1},
    };
    for (const Case& c : cases) {
        InitSourceMatrix(m);
        // 7 marks entries that SelectRoutePreset did not rewrite; it rewrites nAvailable only when
        // the layout has a row for that main source.
        std::fill(std::begin(m.nAvailable), std::end(m.nAvailable), 7);
        m.nCurSecond = c.second;
        const int result = SelectRoutePreset(m, c.main, c.layout);
        // Example: layout 1 has no row for main 5, so the array stays at 7, second 3 counts as
        // available, and the call returns 1 and keeps nCurSecond at 3.
        const bool hasRow = (c.layout == 0 && c.main < 6) || (c.layout == 1 && c.main < 5) || (c.layout == 2 && c.main < 4);
        for (int s = 0; s < 7; ++s)
            EXPECT_EQ(m.nAvailable[s], hasRow ? IsSecondSourceAllowed(m, c.layout, c.main, s) : 7);
        const bool available = m.nAvailable[c.second] != 0;
        // The call returns 1 and keeps the current second while it is still available; otherwise
        // it returns 0 and sets nCurSecond back to "none".
        EXPECT_EQ(result, available ? 1 : 0);
        EXPECT_EQ(m.nCurSecond, available ? c.second : kSecondSourceNone);
    }
}

TEST(GlobalsTest, LinkGroupSlotsRefuseWhenFull)
{
    CLinkGroupTable t;
    // As tested: 0 when the table is fresh, 2 with slots 0 and 1 taken, and -1 once every slot is
    // taken.
    EXPECT_EQ(t.FindFreeLinkGroup(), 0);
    t.m_nGroupInUse[0] = t.m_nGroupInUse[1] = 1;
    EXPECT_EQ(t.FindFreeLinkGroup(), 2);
    for (int& used : t.m_nGroupInUse)
        used = 1;
    EXPECT_EQ(t.FindFreeLinkGroup(), -1);
}
