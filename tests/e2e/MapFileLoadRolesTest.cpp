// An output-map file loaded on the output page is a load like any other:
// the roles it gives go out as the device's map and as every current block's
// role byte, and a role the file gives two outputs stays with the first, as
// at a connect or an all-presets load. The program (map, role menus, records,
// image, both pages) and the device then name the same roles.
#include <QFile>

#include <string>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "pages/output/OutputDlg.h"

namespace {

using namespace e2e;

// A used device's map, the one a map file was saved with.
constexpr Roles kMap{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};

struct Case {
    const char* name;
    Roles file;     // the map the file holds
    Roles expected; // what each output plays after the load
};

const Case kCases[] = {
    // The fronts' woofers and mid-tweeters swap outputs.
    {"OtherRoles", {0x16, 0x17, 0x04, 0x0a, 0x03, 0x09, 0x0f, 0x12}, {0x16, 0x17, 0x04, 0x0a, 0x03, 0x09, 0x0f, 0x12}},
    // Outputs 3 and 5 both front-left woofers: output 5 plays nothing.
    {"ARoleGivenTwice", {0x16, 0x17, 0x03, 0x09, 0x03, 0x0a, 0x0f, 0x12}, {0x16, 0x17, 0x03, 0x09, 0x00, 0x0a, 0x0f, 0x12}},
};

class MapFileLoadRolesTest : public MainWindowFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(MapFileLoadRolesTest, TheDeviceAndTheProgramPlayTheLoadedRoles)
{
    PrepareDevice(8, kMap, kMap, 120, 40);
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    COutputDlg& page = *view->OutputPage();
    const QString path = dir.filePath("Speakers.chac");
    AnswerFileDialogs(dir.filePath("Speakers"));
    page.SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_SAVE), 0);
    ASSERT_TRUE(QFile::exists(path));
    QByteArray bytes = ReadFile(path);
    const qsizetype mapAt = bytes.size() - qsizetype(kMaxOutputs + kMaxOutputs * CHMX270Doc::kMapRecordSize);
    for (int o = 0; o < kMaxOutputs; ++o)
        bytes[mapAt + o] = char(GetParam().file[size_t(o)]);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    // The file's crossovers are the device's: the load changes the roles only.
    devsim::DeviceState expected = core.Snapshot();
    for (int o = 0; o < kMaxOutputs; ++o) {
        expected.m_images[0][OutAt(o) + kOutRoleByte] = GetParam().expected[size_t(o)];
        expected.m_outputMap[size_t(o)] = GetParam().expected[size_t(o)];
    }

    AnswerFileDialogs(path);
    page.SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_LOAD), 0);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), expected, "the device", kImageNameSize, kImageNameSize);
    EXPECT_EQ(DeviceRoleFaults(GetParam().expected), "");
    EXPECT_EQ(ProgramRoleFaults(GetParam().expected), "");

    // A fresh program's connect finds the same roles and raises nothing.
    StartProgram();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(DeviceRoleFaults(GetParam().expected), "") << "after the next connect";
    EXPECT_EQ(ProgramRoleFaults(GetParam().expected), "") << "after the next connect";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapFileLoadRolesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
