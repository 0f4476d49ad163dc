// A file holds what the page shows. Output 1's high-pass typed from 20 to
// 2000 Hz goes to the device one octave per row (40, 80, ... 1280, 2000).
// A preset file, an all-presets file and an output-map file saved while that
// ramp is under way hold 2000 Hz, and every other byte as the same file held
// it just before the edit: after the link failed part-way (offline) and on a
// device that answers slowly (online), on an eight-output unit and on a
// six-output unit the program met after the other. Online, the ramp the
// device gets is the same whatever was saved meanwhile; a block sent whole
// carries the typed frequency and ends the ramp.
#include <QFile>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "controls/NumEdit.h"
#include "link/LinkTiming.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

struct Unit {
    const char* name;
    int outputs;
    Roles map;
    int gains; // output o's current level is gains + o
    uint16_t volume;
};
const Unit kUnitA{"A", 8, {0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17}, 200, 52};
const Unit kUnitB{"B", 6, {0x03, 0x01, 0x09, 0x07, 0x16, 0x17, 0x00, 0x00}, 400, 41};

struct Case {
    const char* name;
    const Unit* unit;
    const Unit* earlier; // the unit the program was connected to before, if any
    bool linkFails;      // the device goes silent as the ramp starts; else it answers slowly
};

constexpr uint16_t kFrom = 20, kTo = 2000;
// Where output 1's high-pass frequency lies in an image.
constexpr size_t kHighPass = kOutBlockOffset + size_t(kOutRowXover) * kRowSize;
const devsim::FrameFilter kXoverRows{.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover};

// `file` with the 16-bit value at `at` changed from `from` to `to`.
QByteArray Changed(QByteArray file, size_t at, uint16_t from, uint16_t to)
{
    EXPECT_LE(at + 2, size_t(file.size()));
    if (at + 2 > size_t(file.size()))
        return file;
    EXPECT_EQ(platform::ReadLE16(reinterpret_cast<const uint8_t*>(file.constData()) + at), from)
        << "the file before the edit";
    file[qsizetype(at)] = char(to & 0xFF);
    file[qsizetype(at + 1)] = char(to >> 8);
    return file;
}

// Where the first differences of two files lie.
std::string FileDifferences(const QByteArray& actual, const QByteArray& expected)
{
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.size()) + " not " + std::to_string(expected.size());
    std::string out;
    int shown = 0;
    for (qsizetype i = 0; i < actual.size() && shown < 6; ++i)
        if (actual[i] != expected[i]) {
            out += " [byte " + std::to_string(i) + ": " + HexByte(uint8_t(actual[i])) + " not "
                + HexByte(uint8_t(expected[i])) + "]";
            ++shown;
        }
    return out;
}

class FilesHoldWhatThePageShowsTest : public MainWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    void Use(const Unit& unit)
    {
        PrepareDevice(unit.outputs, unit.map, unit.map, unit.gains, unit.volume);
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nOutChannels, unit.outputs);
    }
    COutputDlg& Page() { return *view->OutputPage(); }
    CFilter& HighPass() { return *app->Document()->m_data.GetOutData(0)->GetHPF(); }
    // Clicks into a crossover field of output 1, types `text` and presses Enter.
    void Type(CNumEdit& field, const char* text)
    {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        ASSERT_TRUE(field.hasFocus());
        ASSERT_EQ(field.selectedText(), field.text());
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
        testing_gui::ProcessEvents();
    }
    QString SaveMap(const QString& base)
    {
        AnswerFileDialogs(dir.filePath(base));
        Page().SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_SAVE), 0);
        testing_gui::ProcessEvents();
        const QString path = dir.filePath(base + ".chac");
        return QFile::exists(path) ? path : QString();
    }
    struct Files {
        QByteArray preset, map, all;
    };
    // Saves a preset file, a map file and, online, an all-presets file.
    bool SaveFiles(bool online, Files& files)
    {
        const QString preset = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "Preset");
        const QString map = SaveMap("Speakers");
        const QString all = online ? SaveFileThroughMenu(ID_SAVE_ALL_FILE, "All") : QString();
        files = {ReadFile(preset), ReadFile(map), online ? ReadFile(all) : QByteArray()};
        return !files.preset.isEmpty() && !files.map.isEmpty() && (!online || !files.all.isEmpty());
    }
    uint16_t DeviceHighPass() const { return platform::ReadLE16(core.ImageBytes(0, kHighPass, 2).data()); }
    // The high-pass frequencies of the crossover rows of output 1 the device got.
    std::vector<int> RampSent() const
    {
        std::vector<int> sent;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (kXoverRows.Matches(f) && f.payload.size() >= 2)
                sent.push_back(platform::ReadLE16(f.payload.data()));
        return sent;
    }
};

TEST_P(FilesHoldWhatThePageShowsTest, AFileSavedDuringTheRampHoldsTheTypedFrequency)
{
    const Case& c = GetParam();
    // A slow device answers within the link's limits, only late.
    const uint32_t late = uint32_t(testtime::Limit(1000));
    if (!c.linkFails) {
        devlink::LinkTiming slow = linktest::TestTiming();
        slow.netRecvTimeoutMs = slow.netReplyLimitMs = 4 * late;
        devlink::SetTiming(slow);
    }
    if (c.earlier) {
        Use(*c.earlier);
        Disconnect();
    }
    Use(*c.unit);
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_TRUE(Page().isVisible());
    ASSERT_EQ(g_nCurOutput, 0);
    ASSERT_EQ(HighPass().GetFreq(), kFrom);

    // The files as they are before the edit, every stored preset downloaded.
    // A save names the setting after its file, so the files of reference are
    // the second of two rounds under the names the saves below use.
    const bool online = !c.linkFails;
    Files before;
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(SaveFiles(online, before));
    ASSERT_TRUE(OutputWritesSettled());
    ClearDeviceLog();

    if (c.linkFails) // the ramp's first row is the last the device hears
        core.AddFault({devsim::FailureMode::Silence, -1, kXoverRows});
    else // the ramp's first row is answered late: everything below runs during it
        core.AddFault({devsim::FailureMode::ReplyDelay, 1, kXoverRows, late});
    Type(Page().m_editHpf, "2000");
    EXPECT_EQ(Page().m_editHpf.text(), "2000Hz");
    if (c.linkFails) {
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() > 0; }, 30000));
        EXPECT_EQ(boxes.Last().text, "Connection failure!");
        EXPECT_EQ(DeviceHighPass(), 40) << "the link failed after the ramp's first step";
        EXPECT_EQ(Page().m_editHpf.text(), "2000Hz") << "the page shows the typed frequency offline";
    }

    Files after;
    ASSERT_TRUE(SaveFiles(online, after));
    EXPECT_EQ(FileDifferences(after.preset, Changed(before.preset, kPresetFileTag + kHighPass, kFrom, kTo)), "")
        << "preset file";
    const size_t records = size_t(after.map.size()) - size_t(c.unit->outputs) * CHMX270Doc::kMapRecordSize;
    EXPECT_EQ(FileDifferences(after.map, Changed(before.map, records, kFrom, kTo)), "") << "map file";
    if (online) {
        const size_t current = kAllFileTag + size_t(kPresetSlots) * dev::kImageSize;
        EXPECT_EQ(FileDifferences(after.all, Changed(before.all, current + kHighPass, kFrom, kTo)), "")
            << "all-presets file";

        // The saves changed nothing of the ramp: one row per octave, then the
        // target twice, the last as the filter turns clean.
        EXPECT_TRUE(PumpUntil([&] { return DeviceHighPass() == kTo; }));
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(RampSent(), std::vector<int>({40, 80, 160, 320, 640, 1280, 2000, 2000}));
        EXPECT_EQ(HighPass().GetSendFreq(), kTo);
        EXPECT_FALSE(HighPass().IsDirty());
    }
}

// A block sent whole while the ramp is under way (the output page's Reset EQ
// sends output 1's block) carries what the page shows and ends the ramp
// there: the device never goes back to a lower step, and it holds the block
// the program shows, every other byte as it was.
TEST_F(FilesHoldWhatThePageShowsTest, ABlockSentWholeDuringTheRampCarriesTheTypedFrequencyAndEndsTheRamp)
{
    const uint32_t late = uint32_t(testtime::Limit(1000));
    devlink::LinkTiming slow = linktest::TestTiming();
    slow.netRecvTimeoutMs = slow.netReplyLimitMs = 4 * late;
    devlink::SetTiming(slow);
    Use(kUnitA);
    QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(HighPass().GetFreq(), kFrom);
    ClearDeviceLog();
    devsim::DeviceState expected = core.Snapshot();

    core.AddFault({devsim::FailureMode::ReplyDelay, 1, kXoverRows, late});
    Type(Page().m_editHpf, "2000");
    // The ramp's first row is on its way and answered late: the block follows it.
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kXoverRows) == 1; }));
    boxes.Answer(platform::IDYES);
    QTest::mouseClick(&Page().m_btnResetEq, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames({.command = 0xA1, .type = kBlockOut, .channel = 0}) > 1; }));
    ASSERT_TRUE(OutputWritesSettled());

    // Output 1's high-pass as each frame to it carried it: the ramp's first
    // row, then the block.
    std::vector<int> carried;
    for (const devsim::Frame& f : core.ReceivedFrames()) {
        if (f.command != 0xA1 || f.type != kBlockOut || f.channel != 0)
            continue;
        if (f.payload.size() >= kOutBlockSize)
            carried.push_back(platform::ReadLE16(f.payload.data() + size_t(kOutRowXover) * kRowSize));
        else if (f.row == kOutRowXover)
            carried.push_back(platform::ReadLE16(f.payload.data()));
    }
    EXPECT_EQ(carried, std::vector<int>({40, 2000}));
    EXPECT_EQ(HighPass().GetSendFreq(), kTo);
    EXPECT_FALSE(HighPass().IsDirty());
    EXPECT_EQ(Page().m_editHpf.text(), "2000Hz");
    {
        std::lock_guard lock(g_csSend);
        std::copy(g_CurrentImage.out[0].bytes, g_CurrentImage.out[0].bytes + kOutBlockSize,
                  expected.m_images[0].begin() + std::ptrdiff_t(OutAt(0)));
    }
    EXPECT_EQ(DeviceHighPass(), kTo);
    ExpectDeviceHolds(core.Snapshot(), expected, "the device");
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, FilesHoldWhatThePageShowsTest,
    ::testing::Values(Case{"OfflineAfterTheLinkFailed", &kUnitA, nullptr, true},
                      Case{"OnASlowDevice", &kUnitA, nullptr, false},
                      Case{"OfflineAfterTheLinkFailedOnASixOutputUnitMetAfterTheOther", &kUnitB, &kUnitA, true},
                      Case{"OnASlowSixOutputUnitMetAfterTheOther", &kUnitB, &kUnitA, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
