// Output-map files and copies on a used device. A map saved and loaded again
// leaves the device as it was, locked by the program or not, on eight
// outputs and six, and a fresh program's connect finds the same roles. A
// tweeter a map file creates plays its file crossover under the tweeter's
// rule (a high-pass of at least 1000 Hz that is on). A paste onto a tweeter
// of an output whose low-pass lies below its high-pass opens the low-pass.
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};
constexpr Roles kSixMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x00, 0x00};
constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
constexpr int kOutput3 = 2;

class UsedStatesAttackTest : public MainWindowFixture {
protected:
    void ShowOutput(int o)
    {
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
        QTest::mouseClick(view->Strip(o)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
        testing_gui::ProcessEvents();
        ASSERT_EQ(g_nCurOutput, o);
    }
    void MapCommand(int id, const QString& path)
    {
        AnswerFileDialogs(path);
        view->OutputPage()->SendMessage(platform::WM_COMMAND, platform::WPARAM(id), 0);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
};

// ------------------------------------------- a map saved and loaded again

struct RoundTrip {
    const char* name;
    int outputs;
    bool locked; // the program locked the device's data before the save
};

class MapRoundTripTest : public UsedStatesAttackTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(MapRoundTripTest, TheDeviceKeepsEveryByteAndTheNextConnectAgrees)
{
    const RoundTrip& c = GetParam();
    const Roles& map = c.outputs == 8 ? kMap : kSixMap;
    PrepareDevice(c.outputs, map, map, 130, 41);
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    if (c.locked) {
        ToggleDataLock("s3 ret");
        ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
    }
    ShowOutput(kOutput3);
    const QString path = dir.filePath("Speakers.chac");
    MapCommand(COutputDlg::IDC_MAP_SAVE, dir.filePath("Speakers"));
    ASSERT_TRUE(QFile::exists(path));

    const devsim::DeviceState before = core.Snapshot();
    boxes.Clear();
    MapCommand(COutputDlg::IDC_MAP_LOAD, path);
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), before, "the device", 0, 0);
    EXPECT_EQ(DeviceRoleFaults(map), "");
    EXPECT_EQ(ProgramRoleFaults(map), "");

    StartProgram();
    Connect();
    EXPECT_EQ(DeviceRoleFaults(map), "") << "after the next connect";
    EXPECT_EQ(ProgramRoleFaults(map), "") << "after the next connect";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapRoundTripTest,
                         ::testing::Values(RoundTrip{"EightOutputs", 8, false}, RoundTrip{"SixOutputs", 6, false},
                                           RoundTrip{"EightOutputsLocked", 8, true},
                                           RoundTrip{"SixOutputsLocked", 6, true}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// ------------------------------------------- a tweeter made by a map file

struct TweeterCase {
    const char* name;
    int outputs;
    uint8_t file[kRowSize];   // output 3's crossover in the file
    uint8_t device[kRowSize]; // what the device holds after the load
};

const TweeterCase kTweeterCases[] = {
    // 2000 Hz switched off: switched on at 12 dB/Oct.
    {"HighPassOff", 8, {0xd0, 0x07, 0x01, 0x08, 0x20, 0x4e, 0x01, 0x01}, {0xd0, 0x07, 0x01, 0x01, 0x20, 0x4e, 0x01, 0x01}},
    // 500 Hz to 800 Hz: 1000 Hz, the low-pass open.
    {"BelowAThousand", 8, {0xf4, 0x01, 0x01, 0x01, 0x20, 0x03, 0x01, 0x01}, {0xe8, 0x03, 0x01, 0x01, 0x20, 0x4e, 0x01, 0x01}},
    // 500 Hz to 1500 Hz: 1000 Hz, the low-pass kept.
    {"BelowAThousandOnSixOutputs", 6, {0xf4, 0x01, 0x01, 0x08, 0xdc, 0x05, 0x01, 0x01}, {0xe8, 0x03, 0x01, 0x01, 0xdc, 0x05, 0x01, 0x01}},
};

class MapTweeterTest : public UsedStatesAttackTest, public ::testing::WithParamInterface<TweeterCase> {};

TEST_P(MapTweeterTest, TheTweeterPlaysTheFileCrossoverUnderItsRule)
{
    const TweeterCase& c = GetParam();
    const Roles& map = c.outputs == 8 ? kMap : kSixMap;
    PrepareDevice(c.outputs, map, map, 130, 41);
    Connect();
    ShowOutput(kOutput3);
    const QString path = dir.filePath("Speakers.chac");
    MapCommand(COutputDlg::IDC_MAP_SAVE, dir.filePath("Speakers"));
    QByteArray bytes = ReadFile(path);
    const qsizetype mapAt = bytes.size() - qsizetype(kMaxOutputs + size_t(c.outputs) * CHMX270Doc::kMapRecordSize);
    // Output 3 becomes the front-left tweeter, output 5 the woofer.
    Roles file = map;
    file[2] = 0x01;
    file[4] = 0x03;
    for (int o = 0; o < kMaxOutputs; ++o)
        bytes[mapAt + o] = char(file[size_t(o)]);
    char* record = bytes.data() + mapAt + kMaxOutputs + kOutput3 * CHMX270Doc::kMapRecordSize;
    std::memcpy(record, c.file, kRowSize);
    std::swap(record[2], record[3]); // the file keeps each side's slope before its type
    std::swap(record[6], record[7]);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    devsim::DeviceState expected = core.Snapshot();
    for (int o = 0; o < c.outputs; ++o)
        expected.m_images[0][OutAt(o) + kOutRoleByte] = file[size_t(o)];
    std::copy(file.begin(), file.end(), expected.m_outputMap.begin());
    std::memcpy(expected.m_images[0].data() + OutAt(kOutput3) + kXover, c.device, kRowSize);

    boxes.Clear();
    MapCommand(COutputDlg::IDC_MAP_LOAD, path);
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), expected, "the device", 0, 0);
    EXPECT_EQ(ProgramRoleFaults(file), "");
    const int hpf = platform::ReadLE16(c.device);
    EXPECT_EQ(view->OutputPage()->m_editHpf.text().toStdString(), std::to_string(hpf) + "Hz");

    // A fresh program's connect reads the same roles and raises nothing.
    StartProgram();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(DeviceRoleFaults(file), "") << "after the next connect";
    ExpectDeviceHolds(core.Snapshot(), expected, "the device after the next connect", kImageNameSize, 0);
}

INSTANTIATE_TEST_SUITE_P(Tweeters, MapTweeterTest, ::testing::ValuesIn(kTweeterCases),
                         [](const ::testing::TestParamInfo<TweeterCase>& info) { return std::string(info.param.name); });

// ------------------------------------------- a paste onto a tweeter

// Output 1 (a woofer) crosses from 2000 Hz to 1500 Hz; pasted onto output 2
// (the front-left tweeter) the high-pass stands and the low-pass opens.
TEST_F(UsedStatesAttackTest, APasteWhoseLowPassLiesBelowItsHighPassOpensTheTweetersLowPass)
{
    constexpr Roles map{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
    constexpr uint8_t source[kRowSize] = {0xd0, 0x07, 0x00, 0x01, 0xdc, 0x05, 0x00, 0x01};
    constexpr uint8_t pasted[kRowSize] = {0xd0, 0x07, 0x00, 0x01, 0x20, 0x4e, 0x00, 0x01};
    PrepareDevice(8, map, map, 150, 52);
    core.SetImageBytes(0, OutAt(0) + kXover, {std::begin(source), std::end(source)});
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    devsim::DeviceState expected = core.Snapshot();

    view->Strip(0)->PostMessage(WM_CHANNEL_COPY, 0, 0);
    testing_gui::ProcessEvents();
    boxes.Answer(platform::IDYES);
    view->Strip(1)->PostMessage(WM_CHANNEL_PASTE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());

    uint8_t* image = expected.m_images[0].data();
    std::memcpy(image + OutAt(1), image + OutAt(0), kOutBlockSize);
    image[OutAt(1) + kOutRoleByte] = map[1];
    std::memcpy(image + OutAt(1) + kXover, pasted, kRowSize);
    for (int o = 0; o < kMaxOutputs; ++o)
        image[OutAt(o) + kOutLinkGroupByte] = uint8_t(g_nLinkGroup[o]);
    std::copy(map.begin(), map.end(), expected.m_outputMap.begin());
    ExpectDeviceHolds(core.Snapshot(), expected, "the device", kImageNameSize, kImageNameSize);
}

} // namespace
