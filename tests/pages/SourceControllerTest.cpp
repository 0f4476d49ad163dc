// The shared input-source controller: globals first, then the pages; the
// second-source rule; stale and corrupt device reports; a second source
// changed on the device's panel; a reported second source reaches the input
// item only as a code it knows.
#include <gtest/gtest.h>

#include <vector>

#include "pages/input/SourceController.h"
#include "pages/PageTestHost.h"

namespace {

struct Listener : CSourceListener {
    std::vector<SourceChange> seen;
    std::vector<int> curInputSeen; // g_nCurInput when told
    void OnSourceChanged(const SourceChange& c) override
    {
        seen.push_back(c);
        curInputSeen.push_back(g_nCurInput);
    }
};

class SourceControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_pages::ResetPageModel(8);
        InitSourceMatrix(g_SourceMatrix);
        controller.AddListener(&a);
        controller.AddListener(&b);
    }
    void TearDown() override
    {
        controller.RemoveListener(&a);
        controller.RemoveListener(&b);
        g_bOnline = 0;
    }
    CSourceController& controller = CSourceController::Instance();
    Listener a, b;
};

TEST_F(SourceControllerTest, BothPagesHearOfAChoiceAfterTheGlobalsHoldIt)
{
    g_nCurInput = 1;
    controller.SelectByUser(4, nullptr);
    for (const Listener* l : {&a, &b}) {
        ASSERT_EQ(l->seen.size(), 1u);
        EXPECT_EQ(l->curInputSeen[0], 4);
        EXPECT_EQ(l->seen[0].oldSource, 1);
        EXPECT_EQ(l->seen[0].newSource, 4);
    }
    EXPECT_EQ(int(g_SysInput.source), 4);
}

TEST_F(SourceControllerTest, SecondSourceFollowsTheAvailabilityOfTheLayout)
{
    // Every (layout, main, second) whose second source the new main source
    // does not allow loses it; the others keep it.
    for (int layout = 0; layout < 3; ++layout) {
        for (int main = 0; main < 6; ++main) {
            for (int second = 0; second < 6; ++second) {
                SCOPED_TRACE(testing::Message() << layout << "/" << main << "/" << second);
                g_nAuxLayout = layout;
                g_nCurInput = main == 0 ? 1 : 0;
                g_SourceMatrix.nCurSecond = second;
                g_SysInput.secondSource = uint8_t(second);
                const SourceChange c = controller.SelectByUser(main, nullptr);
                const int rowExists = (layout == 0 && main <= 5) || (layout == 1 && main <= 4) || (layout == 2 && main <= 3);
                if (!rowExists)
                    continue; // the availability row stays as it was
                const bool kept = IsSecondSourceAllowed(g_SourceMatrix, layout, main, second) != 0;
                EXPECT_EQ(c.secondDropped, !kept);
                EXPECT_EQ(int(g_SysInput.secondSource), kept ? second : 255);
            }
        }
    }
}

TEST_F(SourceControllerTest, DeviceReportsThatAreStaleCorruptOrCurrentChangeNothing)
{
    g_nCurInput = 1;
    const uint32_t stamp = g_nSourceChangeSeq;
    controller.SelectByUser(2, nullptr);
    g_SysLevel.modeFlag = 1;
    struct Case {
        uint32_t stamp;
        int source;
        int second;
        bool applied;
        int modeFlag; // the source-mode flag after the report
    };
    const Case cases[] = {
        {stamp, 0, 255, false, 1},     // arrived before the user's choice
        {stamp, 2, 3, false, 1},
        {stamp + 1, 7, 255, false, 1}, // no such source
        {stamp + 1, -1, 255, false, 1},
        {stamp + 1, 2, 255, false, 1}, // already current
        {stamp + 1, 2, 9, false, 1},   // none, as the program holds it
        {stamp + 1, 2, 3, true, 1},    // the panel's second source; the mode stays
        {stamp + 1, 2, 3, false, 1},
        {stamp + 1, 5, 3, true, 0},    // another source ends the mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << "/" << c.second);
        a.seen.clear();
        EXPECT_EQ(controller.OnDeviceSource(c.stamp, c.source, c.second), c.applied);
        EXPECT_EQ(a.seen.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(int(g_SysLevel.modeFlag), c.modeFlag);
    }
    EXPECT_EQ(g_nCurInput, 5);
    EXPECT_EQ(int(g_SysInput.source), 5);
    EXPECT_EQ(int(g_SysInput.secondSource), 3);
    EXPECT_EQ(g_SourceMatrix.nCurSecond, 3);
}

TEST_F(SourceControllerTest, AReportedSecondSourceTheItemDoesNotKnowIsNone)
{
    struct Case {
        int reported;
        int item;   // g_SysInput's second source
        int matrix; // g_SourceMatrix.nCurSecond
    };
    const Case cases[] = {
        {0, 0, 0}, {5, 5, 5}, {6, 255, kSecondSourceNone}, {7, 255, kSecondSourceNone},
        {254, 255, kSecondSourceNone}, {255, 255, kSecondSourceNone},
    };
    g_nCurInput = 0;
    int source = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        source = source == 1 ? 2 : 1; // every report changes the source
        ASSERT_TRUE(controller.OnDeviceSource(g_nSourceChangeSeq, source, c.reported));
        EXPECT_EQ(int(g_SysInput.secondSource), c.item);
        EXPECT_EQ(g_SourceMatrix.nCurSecond, c.matrix);
    }
}

} // namespace
