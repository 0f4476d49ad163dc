// An output-map file loaded on the output page is a load like any other:
// the roles it gives go out as the device's map and as every current block's
// role byte, and a role the file gives two outputs stays with the first, as
// at a connect or an all-presets load. The program (map, role menus, records,
// image, both pages) and the device then name the same roles.
//
// Everything the load sends goes out while the master switch is held off:
// the map and each output's whole block, carrying the crossover the file
// gives (a tweeter's at 1000 Hz or above in every frame). Nothing follows the
// switch's restore, so no crossover ramps in afterwards and the setting keeps
// its name.
#include <QFile>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "model/DeviceConstants.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

// A used device's map, the one a map file was saved with.
constexpr Roles kMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};
constexpr Roles kSixMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x00, 0x00};
// Output 3's crossover in a file that makes it the front-left tweeter:
// high-pass 2000 Hz, low-pass 20 kHz, both Bessel at 12 dB/Oct.
constexpr uint8_t kTweeterXover[kRowSize] = {0xd0, 0x07, 0x01, 0x01, 0x20, 0x4e, 0x01, 0x01};
// A woofer's crossover (high-pass 40 Hz switched off, low-pass 300 Hz) and
// what a tweeter plays of it: 1000 Hz at 12 dB/Oct, the low-pass open.
constexpr uint8_t kWooferXover[kRowSize] = {0x28, 0x00, 0x01, 0x08, 0x2c, 0x01, 0x01, 0x01};
constexpr uint8_t kGuardedXover[kRowSize] = {0xe8, 0x03, 0x01, 0x01, 0x20, 0x4e, 0x01, 0x01};
constexpr int kOutput3 = 2;
constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);

struct Case {
    const char* name;
    int outputs;
    Roles device;   // the device's map and roles before
    Roles file;     // the map the file holds
    Roles expected; // what each output plays after the load
    // Output 3's crossover row in the file and on the device after; nullptr
    // where the file keeps the device's.
    const uint8_t* fileXover = nullptr;
    const uint8_t* deviceXover = nullptr;
};

const Case kCases[] = {
    // The fronts' woofers and mid-tweeters swap outputs.
    {"OtherRoles", 8, kMap, {0x16, 0x17, 0x04, 0x0a, 0x03, 0x09, 0x0f, 0x12}, {0x16, 0x17, 0x04, 0x0a, 0x03, 0x09, 0x0f, 0x12}},
    // Outputs 3 and 5 both front-left woofers: output 5 plays nothing.
    {"ARoleGivenTwice", 8, kMap, {0x16, 0x17, 0x03, 0x09, 0x03, 0x0a, 0x0f, 0x12}, {0x16, 0x17, 0x03, 0x09, 0x00, 0x0a, 0x0f, 0x12}},
    // Output 3, a woofer from 20 Hz, becomes the front-left tweeter from 2000
    // Hz, output 5 the woofer.
    {"AWooferMadeATweeter", 8, kMap, {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x0f, 0x12},
     {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x0f, 0x12}, kTweeterXover, kTweeterXover},
    // ... with a woofer's crossover in the file: the tweeter's guard applies.
    {"AWooferMadeATweeterWithAWoofersCrossover", 8, kMap, {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x0f, 0x12},
     {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x0f, 0x12}, kWooferXover, kGuardedXover},
    {"AWooferMadeATweeterOnSixOutputs", 6, kSixMap, {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x00, 0x00},
     {0x16, 0x17, 0x01, 0x09, 0x03, 0x0a, 0x00, 0x00}, kTweeterXover, kTweeterXover},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool IsItemWrite(const devsim::Frame& f, int item)
{
    return f.command == dev::kCmdWrite && f.type == kBlockSystem && f.channel == item;
}

// A write as "item 5", "output 3 row 33" or "output 3 block".
std::string DescribeWrite(const devsim::Frame& f)
{
    std::ostringstream d;
    if (f.type == kBlockSystem)
        d << "item " << int(f.channel);
    else if (f.type == kBlockOut)
        d << "output " << f.channel + 1 << (f.payload.size() == kRowSize ? " row " + std::to_string(f.row) : " block");
    else
        d << "type " << int(f.type) << " channel " << int(f.channel) << " row " << int(f.row);
    return d.str();
}

// The writes a load sends: the switch off, the map, each output's block
// between its switch off and on, the switch as it was.
std::vector<std::string> LoadWrites(int outputs)
{
    std::vector<std::string> w{"item " + std::to_string(SYS_ITEM_LEVEL), "item " + std::to_string(SYS_ITEM_OUTPUT_MAP)};
    for (int o = 0; o < outputs; ++o) {
        const std::string out = "output " + std::to_string(o + 1);
        w.insert(w.end(), {out + " row " + std::to_string(kOutRowBasic), out + " block", out + " row " + std::to_string(kOutRowBasic)});
    }
    w.push_back("item " + std::to_string(SYS_ITEM_LEVEL));
    return w;
}

// The high-pass a frame sends to an output's crossover row, or -1.
int SentHighPass(const devsim::Frame& f)
{
    if (f.command != dev::kCmdWrite || f.type != kBlockOut)
        return -1;
    if (f.payload.size() == kRowSize)
        return f.row == kOutRowXover ? platform::ReadLE16(f.payload.data()) : -1;
    return f.payload.size() >= kXover + 2 ? platform::ReadLE16(f.payload.data() + kXover) : -1;
}

class MapFileLoadRolesTest : public MainWindowFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(MapFileLoadRolesTest, TheDeviceAndTheProgramPlayTheLoadedRoles)
{
    const Case& c = GetParam();
    PrepareDevice(c.outputs, c.device, c.device, 120, 40);
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    // Output 3 is the one the output page shows.
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
    QTest::mouseClick(view->Strip(kOutput3)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurOutput, kOutput3);

    COutputDlg& page = *view->OutputPage();
    const QString path = dir.filePath("Speakers.chac");
    AnswerFileDialogs(dir.filePath("Speakers"));
    page.SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_SAVE), 0);
    ASSERT_TRUE(QFile::exists(path));
    QByteArray bytes = ReadFile(path);
    const qsizetype mapAt = bytes.size() - qsizetype(kMaxOutputs + size_t(c.outputs) * CHMX270Doc::kMapRecordSize);
    for (int o = 0; o < kMaxOutputs; ++o)
        bytes[mapAt + o] = char(c.file[size_t(o)]);
    if (c.fileXover) {
        // The file keeps each side's slope before its type.
        char* record = bytes.data() + mapAt + kMaxOutputs + kOutput3 * CHMX270Doc::kMapRecordSize;
        std::memcpy(record, c.fileXover, kRowSize);
        std::swap(record[2], record[3]);
        std::swap(record[6], record[7]);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    // The load changes the roles and the crossover the file changed, nothing more.
    const devsim::DeviceState before = core.Snapshot();
    devsim::DeviceState expected = before;
    for (int o = 0; o < kMaxOutputs; ++o) {
        if (o < c.outputs)
            expected.m_images[0][OutAt(o) + kOutRoleByte] = c.expected[size_t(o)];
        expected.m_outputMap[size_t(o)] = c.expected[size_t(o)];
    }
    if (c.deviceXover)
        std::memcpy(expected.m_images[0].data() + OutAt(kOutput3) + kXover, c.deviceXover, kRowSize);

    ClearDeviceLog();
    AnswerFileDialogs(path);
    page.SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_LOAD), 0);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    // What the device received: the load inside the hold and nothing after,
    // no tweeter's high-pass below 1000 Hz in any frame.
    std::vector<std::string> writes;
    std::vector<uint8_t> masters;
    for (const devsim::Frame& fr : core.ReceivedFrames()) {
        if (fr.command != dev::kCmdWrite)
            continue;
        writes.push_back(DescribeWrite(fr));
        if (IsItemWrite(fr, SYS_ITEM_LEVEL) && fr.payload.size() > kMasterOnByte)
            masters.push_back(fr.payload[kMasterOnByte]);
        const int hpf = SentHighPass(fr);
        if (hpf >= 0 && fr.channel < c.outputs && IsTweeterRole(c.expected[fr.channel])) {
            EXPECT_GE(hpf, kTweeterLowestHpf) << "output " << fr.channel + 1 << " (a tweeter) sent " << DescribeWrite(fr);
        }
    }
    EXPECT_EQ(writes, LoadWrites(c.outputs));
    EXPECT_EQ(masters, (std::vector<uint8_t>{0, before.m_sysLevel[kMasterOnByte]})) << "the master switch off, then as it was";
    ExpectDeviceHolds(core.Snapshot(), expected, "the device", 0, 0);
    EXPECT_EQ(DeviceRoleFaults(c.expected), "");
    EXPECT_EQ(ProgramRoleFaults(c.expected), "");

    // The page shows the crossover output 3 plays.
    const uint8_t* row = expected.m_images[0].data() + OutAt(kOutput3) + kXover;
    EXPECT_EQ(page.m_editHpf.text().toStdString(), std::to_string(platform::ReadLE16(row)) + "Hz");
    EXPECT_EQ(page.m_editLpf.text().toStdString(), std::to_string(platform::ReadLE16(row + 4)) + "Hz");

    // A fresh program's connect finds the same roles and raises nothing.
    StartProgram();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(DeviceRoleFaults(c.expected), "") << "after the next connect";
    EXPECT_EQ(ProgramRoleFaults(c.expected), "") << "after the next connect";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapFileLoadRolesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
