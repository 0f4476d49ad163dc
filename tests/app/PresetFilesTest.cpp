/*
 * Pins the document's file formats byte for byte and checks that each load either takes a file
 * whole or changes nothing. A single-preset file is a length-prefixed tag, then one image. An
 * all-presets file is a tag, six stored images, the current image and 23 system bytes. An output
 * map is a tag, eight roles and one eight-byte crossover record per output, and a mode file is a
 * tag, an index and one table row. SetUp resets the globals, builds a fresh document and keeps the
 * image its records write as m_records; expected files are assembled from it with AppendTag,
 * PutLockRecord and Scrambled and compared with what Save writes and Load leaves.
 */
#include "app/HMX270Doc.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "model/SendDataQueue.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "model/PresetImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kMask = dev::kDataLockMask;
constexpr size_t kImage = dev::kImageSize;
// Output blocks of 296 bytes start at 2024, so row 36 (byte 288) of output 0 is 2024 + 288 = 2312.
// Eight blocks end at 2024 + 8 * 296 = 4392, the image size the file sizes below imply.
constexpr size_t kMarker = 2312;   // row 36 of output 0, byte 0
constexpr size_t kPassword = 2314; // row 36 of output 0, bytes 2..7
constexpr size_t kOutStart = 2024; // first byte of output block 0

Bytes ImageBytes(const PresetImage& image)
{
    // Copies exactly one image so that two images compare with ==.
    return Bytes(image.Bytes(), image.Bytes() + kImage);
}

// A tag as the files store it: one length byte, then the characters.
void AppendTag(Bytes& out, const std::string& tag)
{
    // Short form only: the length must fit in one byte. A 15-character tag gives a 16-byte prefix,
    // which is why single-preset offsets below read 16 + image offset.
    out.push_back(uint8_t(tag.size()));
    out.insert(out.end(), tag.begin(), tag.end());
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// XOR with the lock mask over [from, end) of an image, the marker excepted.
Bytes Scrambled(Bytes image, size_t from)
{
    // from is 0 for a single-preset file and kOutStart for the all-presets file's current image.
    // XOR is its own inverse, so the same call also turns a scrambled image back.
    for (size_t i = from; i < kImage; ++i)
        if (i != kMarker)
            image[i] ^= kMask;
    return image;
}

void PutLockRecord(Bytes& image, const char* password)
{
    // The lock record is '!' at the marker, byte 2313 left as it was, then six password bytes at
    // 2314..2319. "ab12" becomes a, b, 1, 2, 0, 0, and a longer password keeps its first six
    // characters.
    image[kMarker] = '!';
    char field[6] = {}; // NUL-padded when shorter than six
    std::memcpy(field, password, std::min<size_t>(std::strlen(password), 6));
    std::memcpy(image.data() + kPassword, field, 6);
}

bool OutputNameRowsBlank(const PresetImage& image)
{
    // Reads the first eight bytes of row 36 in each of the eight output blocks (2312 + 296k). An
    // old file must leave every one a space, including output 0's, where the lock marker lives.
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 8; ++b)
            if (image.Bytes()[kMarker + 296 * k + b] != ' ')
                return false;
    return true;
}

// Each test gets a fresh temporary directory, removed with the fixture.
class PresetFilesTest : public ::testing::Test {
protected:
    // Also called inside FilesTheProgramWritesFromAnyStateLoadAgain to start each pass afresh, so
    // every global a test changes is reset here.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_nOutChannels = 8;
        InitData();
        g_bDataLocked = 0;
        g_bClearLockMark = 0;
        g_strLockPassword.clear();
        g_bOldAllFile = 0;
        g_bOldPresetFile = 0;
        g_bChinese = 0;
        g_nCurInput = 0;
        g_strPresetExt = "qzds";
        g_strAllExt = "qzda";
        m_doc = std::make_unique<CHMX270Doc>();
        // The image as the records write it: the base of every expected file.
        m_doc->m_data.WriteAllToImage();
        m_records = ImageBytes(g_CurrentImage);
    }

    QString Path(const char* name) const { return m_dir.filePath(name); }
    Bytes ReadFile(const QString& path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        return Bytes(data.begin(), data.end());
    }
    void WriteFile(const QString& path, const Bytes& bytes) const
    {
        // Opening WriteOnly truncates, so a shorter file fully replaces the one last written at
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // A single-preset file holding `image` (scrambled by the caller when locked).
    Bytes PresetFile(const std::string& tag, const Bytes& image) const
    {
        Bytes out;
        AppendTag(out, tag);
        Append(out, image);
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHMX270Doc> m_doc;
    Bytes m_records;
};

TEST_F(PresetFilesTest, SinglePresetFileIsTagThenPlainImageWithBlankMarker)
{
    const QString path = Path("a.qzds");
    // The file is 4408 bytes: one length byte holding 15, the 15 tag characters, then the
    // 4392-byte image. Unlocked, the only change from the records' image is a space at the marker.
    ASSERT_TRUE(m_doc->SavePresetFile(path));

    Bytes image = m_records;
    image[kMarker] = ' '; // unlocked: the marker byte is a space
    const Bytes expected = PresetFile("TRV350_File_3.0", image);
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 4408u);
    EXPECT_EQ(file[0], 15);
    EXPECT_TRUE(file == expected);
}

TEST_F(PresetFilesTest, LockedSinglePresetFileScramblesEveryByteButTheMarker)
{
    // Locked, every image byte but the marker is XORed, so file[16 + 2312] still reads '!'. The
    // in-memory image keeps the lock record in plain bytes. Loading into a zeroed image with the
    // lock cleared brings back both the image and the password.
    g_bDataLocked = 1;
    g_strLockPassword = "ab12";
    const QString path = Path("locked.qzds");
    ASSERT_TRUE(m_doc->SavePresetFile(path));

    Bytes image = m_records;
    PutLockRecord(image, "ab12"); // "!", byte 2313 kept, "ab12" NUL-padded to six
    const Bytes expected = PresetFile("TRV350_File_3.0", Scrambled(image, 0));
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 4408u);
    EXPECT_EQ(file[16 + kMarker], '!');
    EXPECT_TRUE(file == expected);
    // The image in memory carries the lock record but is never scrambled.
    EXPECT_TRUE(ImageBytes(g_CurrentImage) == image);

    // Reading it back unlocks the bytes and takes the password from the file.
    std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
    g_bDataLocked = 0;
    g_strLockPassword.clear();
    ASSERT_TRUE(m_doc->LoadPresetFile(path));
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "ab12");
    EXPECT_TRUE(ImageBytes(g_CurrentImage) == image);
}

TEST_F(PresetFilesTest, SinglePresetTagsDecideAgeAndLock)
{
    // The first two tags are read as current, so a scrambled image is unscrambled and the lock and
    // output names are kept. The other two are old: their image is plain, the lock is dropped and
    // every output name row is blanked.
    Bytes image = m_records;
    // The 8-byte literal fills output 3's name row with six letters and two NULs.
    std::memcpy(image.data() + kMarker + 296 * 3, "Woofer\0", 8); // a named output 3
    Bytes locked = image;
    PutLockRecord(locked, "123456");

    struct Case {
        const char* tag;
        bool scrambled;
        int wantLocked;
        int wantOld;
    } cases[] = {
        {"TRV350_File_3.0", true, 1, 0},
        {"HMX270_File_1.0", true, 1, 0},  // read as current
        {"TRV350_File_2.0", false, 0, 1}, // old: no lock, every output name blank
        {"TRV350_File_1.0", false, 0, 1},
    };
    // Every case writes to the same path, so each write replaces the previous case's file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString path = Path("t.qzds");
        WriteFile(path, PresetFile(c.tag, c.scrambled ? Scrambled(locked, 0) : locked));
        // Each flag starts opposite to what the case expects, so the checks prove the load wrote
        // it.
        g_bDataLocked = 1 - c.wantLocked;
        g_bOldPresetFile = 1 - c.wantOld;
        ASSERT_TRUE(m_doc->LoadPresetFile(path));
        EXPECT_EQ(g_bDataLocked, c.wantLocked);
        EXPECT_EQ(g_bOldPresetFile, c.wantOld);
        if (c.wantOld) {
            EXPECT_TRUE(OutputNameRowsBlank(g_CurrentImage));
        } else {
            EXPECT_EQ(g_CurrentImage.Bytes()[kMarker], '!');
            EXPECT_EQ(0, std::memcmp(g_CurrentImage.Bytes() + kMarker + 296 * 3, "Woofer", 6));
        }
    }
}

TEST_F(PresetFilesTest, TagInTheLongLengthFormIsAccepted)
{
    Bytes image = m_records;
    image[kMarker] = ' ';
    const std::string tag = "TRV350_File_3.0";
    // The long length form is a 0xFF byte, then the length as 16-bit little-endian, here 15 as
    // 0x0F 0x00.
    Bytes file = {0xFF, uint8_t(tag.size()), 0x00}; // 0xFF, then a 16-bit length
    file.insert(file.end(), tag.begin(), tag.end());
    Append(file, image);
    WriteFile(Path("long.qzds"), file);
    EXPECT_TRUE(m_doc->LoadPresetFile(Path("long.qzds")));
}

// Stored images 1..6, each the current image with its own name, reserved
// bytes and output levels, and distinct system values; every value legal.
void FillAllPresetState()
{
    for (int s = 0; s < 6; ++s) {
        g_PresetImages[s] = g_CurrentImage;
        uint8_t* b = g_PresetImages[s].Bytes();
        // snprintf writes at most 16 bytes including its NUL, so the name stays in bytes 0..15.
        // Bytes 16..31 get i * 7 + s; for example, stored image 1 (s = 0) holds 112 at byte 16.
        std::snprintf(reinterpret_cast<char*>(b), 16, "Stored %d", s + 1);
        for (size_t i = 16; i < 32; ++i)
            b[i] = uint8_t(i * 7 + s);
        for (int o = 0; o < 8; ++o)
            g_PresetImages[s].out[o].Row(kOutRowBasic)[2] = uint8_t(10 * s + o); // level, low byte
    }
    // These feed SystemValues: the first level value 0x4B is the master volume 75, and the map
    // gives the eight roles written last.
    g_SysInput = {3, 1, 3, 1, 4, 11, 12, 13};
    g_SysLevel = {0x4B, 21, 22, 1, 23, 1, 1};
    const uint8_t map[8] = {3, 9, 4, 10, 15, 18, 22, 23};
    std::memcpy(g_byOutputMap, map, 8);
}

// The 23 bytes of system values, in file order.
Bytes SystemValues()
{
    // One byte per value except the master volume, which takes two, so the count is
    // 1+1+2+1+1+1+1+1+3+3+8 = 23.
    return {
        3,          // 1 input source
        21,         // 2 level byte 2
        0x4B, 0x00, // 3 master volume 75, 16-bit little-endian
        1,          // 4 AUX layout
        22,         // 5 level byte 3
        3,          // 6 input source again
        1,          // 7 way mode
        4,          // 8 second source
        11, 12, 13, // 9-11 input bytes 5..7
        1, 23, 1,   // 12-14 mode flag, spare, master on
        3, 9, 4, 10, 15, 18, 22, 23, // 15-22 speaker roles of outputs 0..7
    };
}

// The size is 30786 = 19 (length byte 18 and the 18 tag characters) + 7 * 4392 + 23. The current
// image starts at 19 + 6 * 4392 = 26371. When locked, only its bytes from 2024 on, the output
// blocks, are XORed, and the stored images stay plain either way.
TEST_F(PresetFilesTest, AllPresetsFileHoldsSixStoredImagesCurrentImageAndSystemValues)
{
    FillAllPresetState();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        g_bDataLocked = locked;
        g_strLockPassword = "Zz9";
        const QString path = Path("all.qzda");
        ASSERT_TRUE(m_doc->SaveAllFile(path));

        // Built independently of the save: stored images copied plain, then the current image in
        // the form the lock state calls for.
        Bytes expected;
        AppendTag(expected, "TRV350_ALLFile_3.0");
        for (int s = 0; s < 6; ++s)
            Append(expected, ImageBytes(g_PresetImages[s])); // stored images always plain
        Bytes current = m_records;
        if (locked) {
            PutLockRecord(current, "Zz9");
            current = Scrambled(current, kOutStart); // only the output blocks
        } else {
            current[kMarker] = ' ';
        }
        Append(expected, current);
        Append(expected, SystemValues());

        const Bytes file = ReadFile(path);
        ASSERT_EQ(file.size(), 30786u);
        EXPECT_EQ(file[0], 18);
        EXPECT_EQ(file[26371 + kMarker], locked ? '!' : ' ');
        EXPECT_TRUE(file == expected);
    }
}

TEST_F(PresetFilesTest, AllPresetsFileLoadsImagesSystemValuesAndLock)
{
    // Loads a locked file after wiping every value it carries. pageLayout and passwordSwitch,
    // which the file lacks, keep the values set just before the load.
    FillAllPresetState();
    g_bDataLocked = 1;
    g_strLockPassword = "pw1234";
    ASSERT_TRUE(m_doc->SaveAllFile(Path("all.qzda")));
    Bytes stored0 = ImageBytes(g_PresetImages[0]);
    Bytes current = ImageBytes(g_CurrentImage);
    // The file carries the input source twice (the first and seventh system
    // bytes); make the copies differ so the load shows which one it takes.
    Bytes file = ReadFile(Path("all.qzda"));
    // Counting from the end, file.size() - 23 is the first system byte and file.size() - 17 is the
    // seventh.
    ASSERT_EQ(file[file.size() - 23], 3);
    ASSERT_EQ(file[file.size() - 17], 3);
    file[file.size() - 23] = 5;
    WriteFile(Path("all.qzda"), file);

    // Change everything the file carries, then load it back.
    std::memset(g_PresetImages, 0, sizeof g_PresetImages);
    std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
    g_SysInput = {0, 0, 3, 0, 0, 0, 0, 0};
    g_SysLevel = {0, 0, 0, 0, 0, 0, 0x77};
    std::memset(g_byOutputMap, 0, 8);
    g_bDataLocked = 0;
    g_strLockPassword.clear();

    // The locked current image is unscrambled on load, so it equals the plain copy taken before
    // the wipe, lock record included.
    ASSERT_TRUE(m_doc->LoadAllFile(Path("all.qzda")));
    EXPECT_TRUE(ImageBytes(g_PresetImages[0]) == stored0);
    EXPECT_TRUE(ImageBytes(g_CurrentImage) == current);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(g_strLockPassword, "pw1234"); // taken from the file, as for a single preset
    EXPECT_EQ(g_bOldAllFile, 0);
    EXPECT_EQ(g_SysInput.source, 3); // the second copy wins
    EXPECT_EQ(g_SysInput.pageLayout, 3); // not in the file
    EXPECT_EQ(g_SysInput.secondSource, 4);
    EXPECT_EQ(g_SysLevel.wMasterVolume, 75);
    EXPECT_EQ(g_SysLevel.passwordSwitch, 0x77); // not in the file
    const uint8_t roles[8] = {3, 9, 4, 10, 15, 18, 22, 23}; // an eight-output device keeps all eight
    EXPECT_EQ(0, std::memcmp(g_byOutputMap, roles, 8));

    // A six-output device has no outputs 6 and 7: they get no role.
    g_nOutChannels = 6;
    std::memset(g_byOutputMap, 0, 8);
    ASSERT_TRUE(m_doc->LoadAllFile(Path("all.qzda")));
    const uint8_t sixRoles[8] = {3, 9, 4, 10, 15, 18, 0, 0};
    EXPECT_EQ(0, std::memcmp(g_byOutputMap, sixRoles, 8));
}

TEST_F(PresetFilesTest, OldAllPresetsTagsBlankEveryOutputNameAndUnlock)
{
    // Old all-presets tags drop the lock even when the current image carries a marker. They blank
    // the output name rows of all seven images and set g_bOldAllFile.
    for (const char* tag : {"HMX270_ALLFile_1.0", "TRV350_ALLFile_1.0", "TRV350_ALLFile_2.0"}) {
        SCOPED_TRACE(tag);
        FillAllPresetState();
        Bytes file;
        AppendTag(file, tag);
        for (int s = 0; s < 6; ++s)
            Append(file, ImageBytes(g_PresetImages[s]));
        Bytes current = m_records;
        PutLockRecord(current, "abcdef"); // a marker an old file does not really carry
        Append(file, current);
        Append(file, SystemValues());
        WriteFile(Path("old.qzda"), file);

        // Both flags start opposite to what the load must set.
        g_bDataLocked = 1;
        g_bOldAllFile = 0;
        ASSERT_TRUE(m_doc->LoadAllFile(Path("old.qzda")));
        EXPECT_EQ(g_bOldAllFile, 1);
        EXPECT_EQ(g_bDataLocked, 0);
        for (int s = 0; s < 6; ++s)
            EXPECT_TRUE(OutputNameRowsBlank(g_PresetImages[s])) << s;
        EXPECT_TRUE(OutputNameRowsBlank(g_CurrentImage));
    }
}

TEST_F(PresetFilesTest, AllPresetsLoadMovesASourceTheLayoutLacksToTheEditedInput)
{
    // pageLayout is not in the file, so it is set after the save and the file's source is checked
    // against it; a source the layout lacks becomes g_nCurInput. For example, layout 1 keeps
    // source 2 but turns 0 into 5, layout 2 keeps 0 but turns 2 into 5, and layout 3 keeps both.
    struct Case {
        uint8_t layout, source, want;
    } cases[] = {
        {0, 0, 5}, {0, 2, 5}, {0, 1, 1},
        {1, 0, 5}, {1, 2, 2},
        {2, 2, 5}, {2, 0, 0},
        {3, 0, 0}, {3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " source " << int(c.source));
        FillAllPresetState();
        g_SysInput.source = c.source;
        ASSERT_TRUE(m_doc->SaveAllFile(Path("src.qzda")));
        g_SysInput.pageLayout = c.layout;
        g_nCurInput = 5;
        ASSERT_TRUE(m_doc->LoadAllFile(Path("src.qzda")));
        EXPECT_EQ(g_SysInput.source, c.want);
    }
}

TEST_F(PresetFilesTest, OutputMapFileHoldsRolesAndCrossoversWithTypeAndSlopeExchanged)
{
    // The size is 83 = 1 + 10 tag characters + 8 roles + 8 records of 8 bytes. With six outputs,
    // all eight roles are still written but only six records follow, 67 bytes.
    const uint8_t map[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const int outputs : {8, 6}) {
        SCOPED_TRACE(outputs);
        g_nOutChannels = outputs;
        std::memcpy(g_byOutputMap, map, 8);
        m_doc->m_data.ExportCrossovers();
        // The crossover records exported from the outputs, kept both to build the expected file
        // and to compare after loading.
        XoverRecord records[8];
        std::memcpy(records, g_XoverRecords, sizeof records);

        const QString path = Path("m.chac");
        ASSERT_TRUE(m_doc->SaveMapFile(path));
        Bytes expected;
        AppendTag(expected, "TRV350_Map");
        expected.insert(expected.end(), map, map + 8);
        // The file swaps each filter's type and slope: a record's bytes 2 and 3, and 6 and 7, are
        // stored in the other order.
        for (int i = 0; i < outputs; ++i) {
            const auto* r = reinterpret_cast<const uint8_t*>(&records[i]);
            // HPF frequency, slope, type; LPF frequency, slope, type.
            Append(expected, {r[0], r[1], r[3], r[2], r[4], r[5], r[7], r[6]});
        }
        const Bytes file = ReadFile(path);
        EXPECT_EQ(file.size(), outputs == 8 ? 83u : 67u);
        EXPECT_TRUE(file == expected);
        // The program reads its own map back as written.
        std::memset(g_XoverRecords, 0, sizeof records);
        ASSERT_TRUE(m_doc->LoadMapFile(path));
        EXPECT_EQ(0, std::memcmp(g_XoverRecords, records, sizeof(XoverRecord) * size_t(outputs)));
    }
}

TEST_F(PresetFilesTest, OutputMapLoadReadsConfiguredRecordsAndClearsTheRolesOfAbsentOutputs)
{
    // An eight-record map on six outputs loads: six records are read and swapped back, roles 7 and
    // 8 become 0, and the seventh record keeps its fill.
    Bytes file;
    AppendTag(file, "HMX270_Map");
    const uint8_t roles[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    file.insert(file.end(), roles, roles + 8);
    for (int i = 0; i < 8; ++i) // HPF 100 + i Hz slope 2 type 1; LPF 5000 Hz slope 3 type 2
        Append(file, {uint8_t(100 + i), 0, 2, 1, 0x88, 0x13, 3, 2});
    WriteFile(Path("eight.chac"), file);

    g_nOutChannels = 6;
    // The 0xEE fill shows which records the load leaves alone.
    std::memset(g_XoverRecords, 0xEE, sizeof(XoverRecord) * 8);
    ASSERT_TRUE(m_doc->LoadMapFile(Path("eight.chac")));
    const uint8_t wantRoles[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    EXPECT_EQ(0, std::memcmp(g_byOutputMap, wantRoles, 8));
    const auto* r = reinterpret_cast<const uint8_t*>(g_XoverRecords);
    for (int i = 0; i < 6; ++i) {
        const uint8_t want[8] = {uint8_t(100 + i), 0, 1, 2, 0x88, 0x13, 2, 3}; // back in record order
        EXPECT_EQ(0, std::memcmp(r + 8 * i, want, 8)) << i;
    }
    EXPECT_EQ(r[8 * 6], 0xEE); // records beyond the configured outputs are untouched

    // An eight-output device keeps the roles of all eight.
    g_nOutChannels = 8;
    ASSERT_TRUE(m_doc->LoadMapFile(Path("eight.chac")));
    EXPECT_EQ(0, std::memcmp(g_byOutputMap, roles, 8));

    // A six-output map on eight outputs: outputs 7 and 8 keep their roles
    // and the crossovers their records hold.
    file.resize(1 + 10 + 8 + 6 * 8);
    WriteFile(Path("six.chac"), file);
    g_nOutChannels = 8;
    std::memset(g_byOutputMap, 9, 8);
    // held is output 8's own crossover. Its high-pass of at least 20 keeps it apart from the
    // zeroed records, so the last check shows a record the file lacks is rebuilt from the output's
    // data.
    XoverRecord held{};
    m_doc->m_data.GetOutData(7)->GetXoverRecord(held);
    ASSERT_GE(held.wHpfFreq, 20);
    std::memset(g_XoverRecords, 0, sizeof(XoverRecord) * 8);
    ASSERT_TRUE(m_doc->LoadMapFile(Path("six.chac")));
    const uint8_t keptRoles[8] = {1, 2, 3, 4, 5, 6, 9, 9};
    EXPECT_EQ(0, std::memcmp(g_byOutputMap, keptRoles, 8));
    // Output 6's high-pass low byte comes from the file: 100 + 5 = 105.
    EXPECT_EQ(r[8 * 5], 105);
    EXPECT_EQ(0, std::memcmp(&g_XoverRecords[7], &held, sizeof held));
}

TEST_F(PresetFilesTest, MalformedFilesAreRefusedAndChangeNothing)
{
    // Each malformed file must make its load return false and leave images, lock, password, system
    // input and roles as they were; FillAllPresetState sets role 8 to 23, which the loop checks.
    Bytes image = m_records;
    image[kMarker] = ' ';
    const Bytes good = PresetFile("TRV350_File_3.0", image);
    Bytes allGood;
    AppendTag(allGood, "TRV350_ALLFile_3.0");
    // Zero-filled to the full 30786 bytes; only its copy one byte short is loaded.
    allGood.resize(30786, 0);

    Bytes truncated(good.begin(), good.end() - 1);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes foreign = PresetFile("TRV350_Map_3.0", image);
    Bytes oversized = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}; // a 65,536-character tag
    Bytes wide = {0xFF, 0xFE, 0xFF, 15};                         // a wide-character string
    // The length byte promises 200 characters but only three follow.
    Bytes tagPastEnd = {200, 'T', 'R', 'V'};
    Bytes allTruncated(allGood.begin(), allGood.end() - 1);
    // Tag length 10 and then three role bytes, short of the eight roles a map needs.
    Bytes mapShort = {10, 'T', 'R', 'V', '3', '5', '0', '_', 'M', 'a', 'p', 1, 2, 3};

    struct Case {
        const char* what;
        CHMX270Doc::FileKind kind;
        Bytes bytes;
    } cases[] = {
        {"empty", CHMX270Doc::FileKind::Preset, {}},
        {"truncated", CHMX270Doc::FileKind::Preset, truncated},
        {"trailing byte", CHMX270Doc::FileKind::Preset, trailing},
        {"foreign tag", CHMX270Doc::FileKind::Preset, foreign},
        {"oversized tag", CHMX270Doc::FileKind::Preset, oversized},
        {"wide tag", CHMX270Doc::FileKind::Preset, wide},
        {"tag past end", CHMX270Doc::FileKind::Preset, tagPastEnd},
        {"single preset as all", CHMX270Doc::FileKind::All, good},
        {"all truncated", CHMX270Doc::FileKind::All, allTruncated},
        {"map short", CHMX270Doc::FileKind::Map, mapShort},
        {"preset as map", CHMX270Doc::FileKind::Map, good},
    };

    FillAllPresetState();
    g_bDataLocked = 1;
    g_strLockPassword = "keep01";
    const Bytes current = ImageBytes(g_CurrentImage);
    const Bytes stored = ImageBytes(g_PresetImages[2]);
    const SysInputBlock input = g_SysInput;
    // The same path is rewritten for each case, so no earlier good file can be loaded in its
    // place.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("bad.file");
        WriteFile(path, c.bytes);
        bool loaded = true;
        switch (c.kind) {
        case CHMX270Doc::FileKind::Preset:
            loaded = m_doc->LoadPresetFile(path);
            break;
        case CHMX270Doc::FileKind::All:
            loaded = m_doc->LoadAllFile(path);
            break;
        case CHMX270Doc::FileKind::Map:
            loaded = m_doc->LoadMapFile(path);
            break;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(ImageBytes(g_CurrentImage) == current);
        EXPECT_TRUE(ImageBytes(g_PresetImages[2]) == stored);
        EXPECT_EQ(g_bDataLocked, 1);
        EXPECT_EQ(g_strLockPassword, "keep01");
        EXPECT_EQ(0, std::memcmp(&g_SysInput, &input, sizeof input));
        EXPECT_EQ(g_byOutputMap[7], 23);
    }
    // The records were not reloaded either: writing them gives the same image.
    m_doc->m_data.WriteAllToImage();
    EXPECT_TRUE(ImageBytes(g_CurrentImage) == current);

    EXPECT_FALSE(m_doc->LoadPresetFile(Path("missing.qzds")));
}

// Gives the effect block of an image values no start-up effect record holds.
void PutOwnEffectValues(uint8_t* image)
{
    // Rows are eight bytes. Row 1's bytes 2-3 hold 0x028A little-endian, 650; rows 16 and 17 take
    // single bytes, and row 18 takes the name.
    uint8_t* fx = image + kEffectBlockOffset;
    fx[1 * 8 + 2] = 0x8A; // band 2 gain row 650
    fx[1 * 8 + 3] = 0x02;
    fx[16 * 8 + 0] = 33;  // balance
    fx[16 * 8 + 2] = 61;  // level A
    fx[17 * 8 + 0] = 7;   // time
    fx[17 * 8 + 7] = 12;  // delay B
    std::memcpy(fx + 18 * 8, "Hall\0\0\0\0", 8);
}

// A file load takes the effect record from the file, so saving again writes
// the file's every block back, whatever the effect record held before.
TEST_F(PresetFilesTest, LoadThenSaveKeepsTheFilesEffectBlock)
{
    Bytes image = m_records;
    image[kMarker] = ' ';
    PutOwnEffectValues(image.data());
    ASSERT_FALSE(image == m_records);
    const Bytes preset = PresetFile("TRV350_File_3.0", image);
    WriteFile(Path("fx.qzds"), preset);
    ASSERT_TRUE(m_doc->LoadPresetFile(Path("fx.qzds")));
    // The effect record now holds the file's values: balance 33 and the name from row 18.
    EXPECT_EQ(m_doc->m_data.GetEffectData()->GetBalance(), 33);
    EXPECT_EQ(m_doc->m_data.GetEffectData()->GetName(), "Hall");
    ASSERT_TRUE(m_doc->SavePresetFile(Path("again.qzds")));
    EXPECT_TRUE(ReadFile(Path("again.qzds")) == preset);

    // The all-presets file alike: a fresh program's effect record meets a file
    // whose current image has its own effect block.
    m_doc = std::make_unique<CHMX270Doc>();
    FillAllPresetState();
    ASSERT_TRUE(m_doc->SaveAllFile(Path("all.qzda")));
    Bytes all = ReadFile(Path("all.qzda"));
    // The all-presets file's current image starts after the 19-byte tag prefix and the six stored
    // images.
    PutOwnEffectValues(all.data() + 19 + 6 * kImage);
    WriteFile(Path("fx.qzda"), all);
    ASSERT_TRUE(m_doc->LoadAllFile(Path("fx.qzda")));
    ASSERT_TRUE(m_doc->SaveAllFile(Path("again.qzda")));
    EXPECT_TRUE(ReadFile(Path("again.qzda")) == all);
}

// A file that keeps its tag and size but holds a value outside its record's
// legal range (a damaged body) is refused whole; values at the limits load.
TEST_F(PresetFilesTest, FileWithAValueOutsideItsLegalRangeIsRefusedWhole)
{
    using K = CHMX270Doc::FileKind;
    // Rows are eight bytes. In an output block, rows 0-30 are bands, 31 holds basic values, 32 the
    // crossover, 33 mix levels, 34 the compressor and 35 the limiter. Music inputs take 288 bytes
    // each from image byte 296. In the all-presets file, stored images start at 19, the current
    // image at 19 + 6 * kImage and the system bytes at 19 + 7 * kImage.
    constexpr size_t kOut = kOutStart, kOutBlock = 296, kBasic = 31 * 8, kXover = 32 * 8, kMix = 33 * 8;
    constexpr size_t kComp = 34 * 8, kLimit = 35 * 8, kMusic = 296; // music input 1's block; row 33 is its gate
    constexpr size_t kStored = 19, kCurrent = 19 + 6 * kImage, kSys = 19 + 7 * kImage;
    FillAllPresetState();
    Bytes image = m_records;
    image[kMarker] = ' ';
    const Bytes preset = PresetFile("TRV350_File_3.0", image);
    // The all-presets base is saved after FillAllPresetState, so its stored images carry names and
    // levels.
    ASSERT_TRUE(m_doc->SaveAllFile(Path("good.qzda")));
    const Bytes all = ReadFile(Path("good.qzda"));
    ASSERT_EQ(all.size(), 30786u);

    // Bytes put at a file offset (preset files: 16 + image offset).
    struct Patch {
        const char* what;
        K kind;
        size_t offset;
        Bytes bytes;
    };
    // Multi-byte values are little-endian: {0x21, 0x4E} is 20001, one past 20000. Gain rows run
    // 400..800, so 0x0321 (801) and 0x018F (399) are refused.
    const Patch refused[] = {
        {"output band frequency 0", K::Preset, 16 + kOut + 3 * kOutBlock + 5 * 8, {0, 0}},
        {"output band frequency 20001", K::Preset, 16 + kOut, {0x21, 0x4E}},
        {"output band 10 gain above +20 dB", K::Preset, 16 + kOut + 7 * kOutBlock + 9 * 8 + 2, {0x21, 0x03}},
        {"output band gain below -20 dB", K::Preset, 16 + kOut + kOutBlock + 2 * 8 + 2, {0x8F, 0x01}},
        {"music bandwidth 296", K::Preset, 16 + 296 + 2 * 288 + 10 * 8 + 4, {0x28, 0x01}},
        {"output high-pass 0", K::Preset, 16 + kOut + 4 * kOutBlock + 32 * 8, {0, 0}},
        {"output delay 385", K::Preset, 16 + kOut + 5 * kOutBlock + kBasic + 4, {0x81, 0x01}},
        {"output level 601", K::Preset, 16 + kOut + 6 * kOutBlock + kBasic + 2, {0x59, 0x02}},
        {"output role 25", K::Preset, 16 + kOut + 2 * kOutBlock + kBasic + 7, {25}},
        {"master volume 17101", K::All, kSys + 2, {0xCD, 0x42}},
        {"master volume 76", K::All, kSys + 2, {76, 0}},
        {"input source 0x8D", K::All, kSys + 6, {0x8D}},
        {"first copy of the input source 7", K::All, kSys, {7}},
        {"AUX layout 3", K::All, kSys + 4, {3}},
        {"way mode 2", K::All, kSys + 7, {2}},
        {"role 129 of output 8", K::All, kSys + 15 + 7, {129}},
        {"current image delay 385", K::All, kCurrent + kOut + kBasic + 4, {0x81, 0x01}},
        // One value outside each further field that has a range.
        {"output band slope 9", K::Preset, 16 + kOut + kOutBlock + 4 * 8 + 6, {9}},
        {"output band type 3", K::Preset, 16 + kOut + 2 * 8 + 7, {3}},
        {"output on 2", K::Preset, 16 + kOut + kBasic, {2}},
        {"output polarity 2", K::Preset, 16 + kOut + 3 * kOutBlock + kBasic + 1, {2}},
        {"output EQ mode 2", K::Preset, 16 + kOut + kBasic + 6, {2}},
        {"output high-pass type 3", K::Preset, 16 + kOut + kXover + 2, {3}},
        {"output high-pass slope 9", K::Preset, 16 + kOut + kXover + 3, {9}},
        {"output low-pass type 3", K::Preset, 16 + kOut + kOutBlock + kXover + 6, {3}},
        {"output low-pass slope 9", K::Preset, 16 + kOut + kOutBlock + kXover + 7, {9}},
        {"output mix level 1 101", K::Preset, 16 + kOut + kMix, {101}},
        {"output mix level 4 101", K::Preset, 16 + kOut + 5 * kOutBlock + kMix + 3, {101}},
        {"compressor threshold 421", K::Preset, 16 + kOut + kComp, {0xA5, 0x01}},
        {"compressor attack 207", K::Preset, 16 + kOut + kComp + 2, {207, 0}},
        {"compressor release 5001", K::Preset, 16 + kOut + kComp + 4, {0x89, 0x13}},
        {"limiter threshold 421", K::Preset, 16 + kOut + kLimit, {0xA5, 0x01}},
        {"limiter attack 207", K::Preset, 16 + kOut + kLimit + 2, {207, 0}},
        {"limiter release 5001", K::Preset, 16 + kOut + kLimit + 4, {0x89, 0x13}},
        {"link group 11", K::Preset, 16 + kOut + 4 * kOutBlock + 287, {11}},
        {"music band slope 9", K::Preset, 16 + kMusic + 3 * 8 + 6, {9}},
        {"music band type 3", K::Preset, 16 + kMusic + 288 + 7 * 8 + 7, {3}},
        {"music polarity 2", K::Preset, 16 + kMusic + kBasic + 1, {2}},
        {"music EQ mode 2", K::Preset, 16 + kMusic + kBasic + 2, {2}},
        {"music on 2", K::Preset, 16 + kMusic + 2 * 288 + kBasic + 3, {2}},
        {"music gain 601", K::Preset, 16 + kMusic + kBasic + 6, {0x59, 0x02}},
        {"music gain -1", K::Preset, 16 + kMusic + 4 * 288 + kBasic + 6, {0xFF, 0xFF}},
        {"music noise gate 101", K::Preset, 16 + kMusic + kMix, {101}},
        {"mixer threshold 121", K::All, kSys + 9, {121}},
        {"mixer attenuation 121", K::All, kSys + 10, {121}},
        {"mixer release 1", K::All, kSys + 11, {1}},
        {"mixer release 31", K::All, kSys + 11, {31}},
        {"music group delay 101", K::All, kSys + 1, {101}},
        {"noise threshold 101", K::All, kSys + 5, {101}},
        {"current image link group 11", K::All, kCurrent + kOut + 287, {11}},
    };
    // Each accepted patch sits at a limit or in a byte the load does not range-check, and it must
    // load.
    const Patch accepted[] = {
        {"band frequency 20", K::Preset, 16 + kOut, {20, 0}},
        {"band frequency 20000", K::Preset, 16 + kOut + 8, {0x20, 0x4E}},
        {"band gain row 400", K::Preset, 16 + kOut + 2, {0x90, 0x01}},
        {"band gain row 800", K::Preset, 16 + kOut + 8 + 2, {0x20, 0x03}},
        {"bandwidth 295", K::Preset, 16 + kOut + 4, {0x27, 0x01}},
        {"level 600, delay 384, role 24", K::Preset, 16 + kOut + kBasic + 2, {0x58, 0x02, 0x80, 0x01, 0, 24}},
        {"master volume 75, source 6", K::All, kSys, {6, 21, 75, 0}},
        {"second copy of the source 6", K::All, kSys + 6, {6}},
        {"second source none", K::All, kSys + 8, {255}},
        {"role 24", K::All, kSys + 15, {24}},
        {"band slope 8, high shelf", K::Preset, 16 + kOut + 6, {8, 2}},
        {"on and polarity 1", K::Preset, 16 + kOut + kBasic, {1, 1}},
        {"EQ mode 1", K::Preset, 16 + kOut + kBasic + 6, {1}},
        {"crossover types 2, slopes 8", K::Preset, 16 + kOut + kXover + 2, {2, 8}},
        {"low-pass type 2, slope 0", K::Preset, 16 + kOut + kXover + 6, {2, 0}},
        {"mix levels 0 and 100", K::Preset, 16 + kOut + kMix, {100, 0, 100, 0, 0, 100}},
        {"compressor 420/206/5000, sources 1-4", K::Preset, 16 + kOut + kComp, {0xA4, 1, 206, 0, 0x88, 0x13, 15, 0}},
        {"compressor 0/0/0", K::Preset, 16 + kOut + kComp, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"limiter 420/206/5000, link group 10", K::Preset, 16 + kOut + kLimit, {0xA4, 1, 206, 0, 0x88, 0x13, 0, 10}},
        {"limiter 0/0/0", K::Preset, 16 + kOut + kLimit, {0, 0, 0, 0, 0, 0}},
        {"music on, polarity, GEQ, gain 600", K::Preset, 16 + kMusic + kBasic + 1, {1, 1, 1, 0, 0, 0x58, 2}},
        {"music gain 0", K::Preset, 16 + kMusic + kBasic + 6, {0, 0}},
        {"music noise gate 100", K::Preset, 16 + kMusic + kMix, {100}},
        {"mixer 120/120/30", K::All, kSys + 9, {120, 120, 30}},
        {"mixer release 2", K::All, kSys + 11, {2}},
        {"group delay and noise threshold 100", K::All, kSys + 1, {100, 75, 0, 0, 100}},
        {"mode flag and master on 1", K::All, kSys + 12, {1, 0, 1}},
        // Bytes no record writes and values without a bounded range.
        {"spare bytes", K::Preset, 16 + kOut + kMix + 6, {0xFF, 0xFF}},
        {"limiter byte 6", K::Preset, 16 + kOut + kLimit + 6, {0xFF}},
        {"music basic byte 0", K::Preset, 16 + kMusic + kBasic, {0xFF}},
        {"music level row", K::Preset, 16 + kMusic + 34 * 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"system spare byte", K::All, kSys + 13, {0xFF}},
        // Words kept whole, switches read as zero or nonzero, rows no page shows.
        {"mix on/off word 0xFFFF", K::Preset, 16 + kOut + kComp + 6, {0xFF, 0xFF}},
        {"mode flag 2", K::All, kSys + 12, {2}},
        {"mix levels 5 and 6 at 101 and 255", K::Preset, 16 + kOut + 5 * kOutBlock + kMix + 4, {101, 255}},
        {"second source 6", K::All, kSys + 8, {6}},
        {"second source 254", K::All, kSys + 8, {254}},
        {"master on 255", K::All, kSys + 14, {255}},
        {"output band 11 gain above +20 dB", K::Preset, 16 + kOut + 7 * kOutBlock + 10 * 8 + 2, {0x21, 0x03}},
        {"output band 31 frequency 0", K::Preset, 16 + kOut + 3 * kOutBlock + 30 * 8, {0, 0}},
        {"music band 16 bandwidth 296", K::Preset, 16 + kMusic + 2 * 288 + 15 * 8 + 4, {0x28, 0x01}},
        {"music band 31 frequency 0", K::Preset, 16 + kMusic + 30 * 8, {0, 0}},
        {"music high-pass 0", K::Preset, 16 + kMusic + 5 * 288 + kXover, {0, 0}},
        {"music crossover row zero", K::Preset, 16 + kMusic + kXover, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"music crossover types 3, slopes 9", K::Preset, 16 + kMusic + 288 + kXover + 2, {3, 9, 0, 0, 3, 9}},
    };
    auto patched = [&](const Patch& p) {
        // Copies the whole good file of the patch's kind and overwrites bytes from the given
        // offset.
        Bytes bytes = p.kind == K::Preset ? preset : all;
        std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + std::ptrdiff_t(p.offset));
        return bytes;
    };
    auto load = [&](K kind, const Bytes& bytes) {
        const QString path = Path(kind == K::Preset ? "x.qzds" : "x.qzda");
        WriteFile(path, bytes);
        return kind == K::Preset ? m_doc->LoadPresetFile(path) : m_doc->LoadAllFile(path);
    };

    // What a load must leave alone: a state unlike either file.
    m_doc->m_data.GetOutData(2)->SetGain(111);
    m_doc->m_data.WriteAllToImage();
    g_SysLevel.wMasterVolume = 10;
    g_SysInput.source = 1;
    g_byOutputMap[0] = 9;
    g_PresetImages[3].name[0] = 'Z';
    const Bytes current = ImageBytes(g_CurrentImage);
    const Bytes stored = ImageBytes(g_PresetImages[3]);
    const SysInputBlock input = g_SysInput;
    const SysLevelBlock level = g_SysLevel;
    uint8_t map[8];
    std::memcpy(map, g_byOutputMap, 8);

    // A fixed seed makes the random bodies the same on every run. Tags and sizes stay intact, so
    // only range checks can refuse them.
    std::mt19937 random(27);
    Bytes noisyPreset = preset, noisyAll = all;
    for (size_t i = 16; i < noisyPreset.size(); ++i)
        noisyPreset[i] = uint8_t(random());
    for (size_t i = 19; i < noisyAll.size(); ++i)
        noisyAll[i] = uint8_t(random());
    std::vector<std::pair<std::string, std::pair<K, Bytes>>> damaged = {
        {"random single-preset body", {K::Preset, noisyPreset}},
        {"random all-presets body", {K::All, noisyAll}},
    };
    for (const Patch& p : refused)
        damaged.push_back({p.what, {p.kind, patched(p)}});
    // Each damaged file must be refused and leave the saved state untouched, including output 2's
    // gain of 111 in the records.
    for (const auto& [what, file] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(load(file.first, file.second));
        EXPECT_TRUE(ImageBytes(g_CurrentImage) == current);
        EXPECT_TRUE(ImageBytes(g_PresetImages[3]) == stored);
        EXPECT_EQ(0, std::memcmp(&g_SysInput, &input, sizeof input));
        EXPECT_EQ(0, std::memcmp(&g_SysLevel, &level, sizeof level));
        EXPECT_EQ(0, std::memcmp(g_byOutputMap, map, 8));
        EXPECT_EQ(m_doc->m_data.GetOutData(2)->GetGain(), 111);
    }

    // Each accepted patch is loaded against whatever state the loads before it left; only success
    // is checked.
    for (const Patch& p : accepted) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(load(p.kind, patched(p)));
    }

    // A six-output device loads no role of outputs 7 and 8, so theirs are not
    // checked: the role becomes 0. A block the file holds is checked whatever
    // the device: only damage puts an illegal value there.
    auto named = [&](const std::string& what) {
        // named dereferences the match, so each label passed to it must appear in refused.
        return *std::find_if(std::begin(refused), std::end(refused), [&](const Patch& p) { return what == p.what; });
    };
    // With six outputs, output 8's band is still checked, but its role is not loaded, so 129
    // passes and role 8 becomes 0.
    g_nOutChannels = 6;
    EXPECT_FALSE(load(K::Preset, patched(named("output band 10 gain above +20 dB")))); // output 8's band
    EXPECT_TRUE(load(K::All, patched(named("role 129 of output 8"))));
    EXPECT_EQ(g_byOutputMap[7], 0);

    // A stored preset with an illegal value is left out of an all-presets
    // load, which restores the rest: the program keeps its copy of it.
    g_nOutChannels = 8;
    g_PresetImages[3].name[0] = 'Y';
    const Bytes kept = ImageBytes(g_PresetImages[3]);
    // Stored preset 4 starts at 19 + 3 * kImage, and its band 1 frequency of 0 is below the 20
    // lower limit.
    EXPECT_TRUE(load(K::All, patched({"stored preset 4 band frequency 0", K::All, kStored + 3 * kImage + kOut, {0, 0}})));
    EXPECT_TRUE(ImageBytes(g_PresetImages[3]) == kept);
    EXPECT_EQ(m_doc->LeftOutStoredPresets(), 1u << 3);
    EXPECT_TRUE(load(K::All, patched({"stored preset 2 limiter attack 207", K::All, kStored + kImage + kOut + kLimit + 2, {207, 0}})));
    EXPECT_EQ(m_doc->LeftOutStoredPresets(), 1u << 1);
}

// An output map's roles and crossovers (frequencies, types, slopes) are checked alike.
TEST_F(PresetFilesTest, OutputMapWithAnIllegalRoleOrFrequencyIsRefused)
{
    // Roles start at 11 (after the length byte and 10 tag characters) and records at 19, eight
    // bytes each.
    Bytes file;
    AppendTag(file, "TRV350_Map");
    const uint8_t roles[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    file.insert(file.end(), roles, roles + 8);
    for (int i = 0; i < 8; ++i)
        Append(file, {uint8_t(100 + i), 0, 2, 1, 0x88, 0x13, 3, 2});
    Bytes badRole = file, badFreq = file, badType = file, badSlope = file;
    badRole[11 + 7] = 129;
    badFreq[19 + 5 * 8 + 4] = 0x21; // LPF of output 6: 20001 Hz
    badFreq[19 + 5 * 8 + 5] = 0x4E;
    badType[19 + 2 * 8 + 3] = 3;    // HPF type of output 3 (the file holds slope, then type)
    badSlope[19 + 7 * 8 + 6] = 200; // LPF slope of output 8
    // Each refused load must leave the roles of 9 and the 0xEE records as they are; the unpatched
    // file then loads.
    std::memset(g_byOutputMap, 9, 8);
    std::memset(g_XoverRecords, 0xEE, sizeof(XoverRecord) * 8);
    for (const Bytes& bad : {badRole, badFreq, badType, badSlope}) {
        WriteFile(Path("bad.chac"), bad);
        EXPECT_FALSE(m_doc->LoadMapFile(Path("bad.chac")));
        EXPECT_EQ(g_byOutputMap[0], 9);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(g_XoverRecords)[0], 0xEE);
    }
    WriteFile(Path("good.chac"), file);
    EXPECT_TRUE(m_doc->LoadMapFile(Path("good.chac")));
}

// Every field a record writes, put at one end of its range through the
// record's setters (and the link byte and system items as their pages do).
void SetEveryFieldToItsEnd(CKTV_Data& data, bool high)
{
    // setFilter sets one filter to the chosen end. EQ bands take frequency, gain, bandwidth, type
    // and slope; crossover filters take frequency, type and slope. The frequency is 20 or 20000.
    auto setFilter = [&](FilterEdit f, int freq, bool band) {
        f->SetFreq(freq, true);
        if (band) {
            f->SetGainCode(high ? 400 : 0);
            f->SetBwCode(high ? 295 : 0);
            f->SetEqType(high ? 2 : 1);
            f->SetSlope(high ? 1 : 0, true);
        } else {
            f->SetXoverType(high ? 2 : 0, true);
            f->SetSlope(high ? 8 : 0, true);
        }
    };
    const int freq = high ? 20000 : 20;
    for (int o = 0; o < kMaxOutputs; ++o) {
        CKTV_OutData* out = data.GetOutData(o);
        out->SetRole(high ? 24 : 0);
        out->SetOn(high ? 1 : 0);
        out->SetPolarity(high ? 1 : 0);
        out->SetGain(high ? 600 : 0);
        out->SetDelay(high ? 384 : 0);
        out->SetEqMode(high ? 1 : 0);
        for (int b = 0; b < 31; ++b)
            setFilter(out->EditFilter(b), freq, true);
        setFilter(FilterEdit(out->GetHPF()), freq, false);
        setFilter(FilterEdit(out->GetLPF()), freq, false);
        for (int m = 0; m < 6; ++m)
            out->SetMixLevel(m, high ? 100 : 0);
        out->SetCompThreshold(high ? 420 : 0);
        out->SetCompAttack(high ? 206 : 0);
        out->SetCompRelease(high ? 5000 : 0);
        out->SetSourceBits(high ? 0x0F : 0);
        out->SetLimitThreshold(high ? 420 : 0);
        out->SetLimitAttack(high ? 206 : 0);
        out->SetLimitRelease(high ? 5000 : 0);
        // The link group byte goes straight into the image rather than through a setter.
        g_CurrentImage.out[o].bytes[kOutLinkGroupByte] = uint8_t(high ? 10 : 0);
    }
    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = data.GetMusicData(i);
        music->SetOn(high ? 1 : 0);
        music->SetPolarity(high ? 1 : 0);
        music->SetEqMode(high ? 1 : 0);
        music->SetGain(high ? 600 : 0);
        music->SetNoiseGate(high ? 100 : 0);
        for (int b = 0; b < music->GetBandCount(); ++b)
            setFilter(music->EditFilter(b), freq, true);
        setFilter(FilterEdit(music->GetHPF()), freq, false);
        setFilter(FilterEdit(music->GetLPF()), freq, false);
    }
    g_SysInput = high ? SysInputBlock{6, 2, 3, 1, 255, 120, 120, 30} : SysInputBlock{0, 0, 0, 0, 5, 0, 0, 2};
    g_SysLevel = high ? SysLevelBlock{75, 100, 100, 1, 0, 1, 0} : SysLevelBlock{0, 0, 0, 0, 0, 0, 0};
    const uint8_t role = high ? 24 : 0;
    std::memset(g_byOutputMap, role, 8);
}

// Every file the program writes loads again, offline and on either output
// count: from the start-up records, with the outputs reset to their default
// block, locked, and with every field at either end of its range.
TEST_F(PresetFilesTest, FilesTheProgramWritesFromAnyStateLoadAgain)
{
    const struct {
        const char* what;
        std::function<void(CKTV_Data&)> make;
    } states[] = {
        {"start-up", [](CKTV_Data&) {}},
        {"outputs reset to defaults",
         [](CKTV_Data& data) {
             ResetOutputBlocksToDefaults();
             data.SetFromImage(g_CurrentImage, -1);
         }},
        {"locked",
         [](CKTV_Data&) {
             g_bDataLocked = 1;
             g_strLockPassword = "Lk1";
         }},
        {"every field at its lowest", [](CKTV_Data& data) { SetEveryFieldToItsEnd(data, false); }},
        {"every field at its highest", [](CKTV_Data& data) { SetEveryFieldToItsEnd(data, true); }},
    };
    for (const auto& state : states) {
        for (const int savedWith : {8, 6}) {
            SCOPED_TRACE(std::string(state.what) + ", saved with " + std::to_string(savedWith) + " outputs");
            // SetUp resets the globals and rebuilds the document, so each pass starts from the
            // start-up records.
            SetUp();
            // All-zero stored images must also save and load.
            for (PresetImage& stored : g_PresetImages) // never downloaded
                std::memset(stored.Bytes(), 0, kImage);
            g_nOutChannels = savedWith;
            state.make(m_doc->m_data);
            ASSERT_TRUE(m_doc->SavePresetFile(Path("p.qzds")));
            ASSERT_TRUE(m_doc->SaveAllFile(Path("a.qzda")));
            ASSERT_TRUE(m_doc->SaveMapFile(Path("m.chac")));
            // Stored presets downloaded from the device hold what it played.
            for (PresetImage& stored : g_PresetImages)
                stored = g_CurrentImage;
            ASSERT_TRUE(m_doc->SaveAllFile(Path("d.qzda")));
            for (const int loadedWith : {8, 6}) {
                SCOPED_TRACE(loadedWith);
                // Each file is loaded with both output counts, so values written with more outputs
                // must still pass the checks with fewer.
                g_nOutChannels = loadedWith;
                EXPECT_TRUE(m_doc->LoadPresetFile(Path("p.qzds")));
                EXPECT_TRUE(m_doc->LoadAllFile(Path("a.qzda")));
                EXPECT_TRUE(m_doc->LoadAllFile(Path("d.qzda")));
                // A map holds one record per output of the device that saved it.
                if (loadedWith <= savedWith) {
                    EXPECT_TRUE(m_doc->LoadMapFile(Path("m.chac")));
                }
            }
        }
    }
}

// The reply parser writes the images under g_csSend; a file load must not
// write them while another thread holds it.
TEST_F(PresetFilesTest, LoadWaitsForTheModelLockBeforeTouchingTheImages)
{
    Bytes image = m_records;
    image[kMarker] = ' ';
    image[0] = 'Q'; // the loaded image's name differs from the one in memory
    WriteFile(Path("wait.qzds"), PresetFile("TRV350_File_3.0", image));
    ASSERT_NE(g_CurrentImage.Bytes()[0], 'Q');

    std::atomic<bool> loaded{false};
    // g_csSend is held before the loader starts. For about 200 ms (20 polls of 10 ms), the image's
    // first byte must not turn to 'Q'.
    std::unique_lock held(g_csSend);
    std::thread loader([&] { loaded = m_doc->LoadPresetFile(Path("wait.qzds")); });
    // The file is read outside the lock; the image must stay as it was while we hold it.
    bool touched = false;
    for (int i = 0; i < 20 && !touched; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        touched = g_CurrentImage.Bytes()[0] == 'Q';
    }
    EXPECT_FALSE(touched);
    // Releasing lets the load finish, and the join makes sure it has before the checks.
    held.unlock();
    loader.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(g_CurrentImage.Bytes()[0], 'Q');
}

TEST_F(PresetFilesTest, ErrorTextsFollowTheLanguage)
{
    using K = CHMX270Doc::FileKind;
    // FileErrorText picks its text by kind, by direction (false for reading, true for saving) and
    // by g_bChinese.
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::Preset, false), "Read presets file  error!");
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::Preset, true), "Save presets file error!");
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::All, false), "Read all presets file error!");
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::Map, true), "Save output map error!");
    g_bChinese = 1;
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::Preset, false), QString::fromUtf8("读场景文件错误!"));
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::All, true), QString::fromUtf8("保存整机场景文件错误!"));
    EXPECT_EQ(CHMX270Doc::FileErrorText(K::Map, false), QString::fromUtf8("读输出配置错误!"));
    g_bChinese = 0;
}

TEST_F(PresetFilesTest, FailedWriteLeavesTheOldFileIntact)
{
    // A 1000-byte size limit is below the 4408-byte file. SIGXFSZ is ignored so the write fails
    // with an error instead of ending the process, and both settings are restored before the
    // checks. The old three bytes must survive, so the save must not cut the target short before
    // its write succeeds.
    const QString path = Path("keep.qzds");
    const Bytes old = {'O', 'L', 'D'};
    WriteFile(path, old);

    // A file-size limit below the file's size makes the write fail even for root.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = m_doc->SavePresetFile(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(ReadFile(path) == old);
    // A path whose folder does not exist also fails.
    EXPECT_FALSE(m_doc->SavePresetFile(Path("no/such/folder/x.qzds")));
    // With room to write, the same save replaces it whole.
    ASSERT_TRUE(m_doc->SavePresetFile(path));
    EXPECT_EQ(ReadFile(path).size(), 4408u);
}

TEST_F(PresetFilesTest, SaveNamesGetTheCurrentExtension)
{
    using K = CHMX270Doc::FileKind;
    // SaveName keeps a chosen name that already ends in the kind's extension and appends it
    // otherwise, ".txt" included. Presets use g_strPresetExt, all-presets files g_strAllExt, and
    // maps always .chac, whatever the globals hold.
    struct Case {
        K kind;
        const char* ext;
        const char* chosen;
        const char* written;
    } cases[] = {
        {K::Preset, "qzds", "/d/Setting.qzds", "/d/Setting.qzds"},
        {K::Preset, "qzds", "/d/Setting.txt", "/d/Setting.txt.qzds"},
        {K::Preset, "qzms", "/d/Setting", "/d/Setting.qzms"},
        {K::All, "qzda", "/d/All", "/d/All.qzda"},
        {K::All, "qzda", "/d/All.qzda", "/d/All.qzda"},
        {K::All, "qzda", "/d/All.txt", "/d/All.txt.qzda"},
        {K::Map, "", "/d/Map", "/d/Map.chac"},
        {K::Map, "", "/d/Map.chac", "/d/Map.chac"},
        {K::Map, "", "/d/Map.txt", "/d/Map.txt.chac"},
    };
    for (const Case& c : cases) {
        g_strPresetExt = g_strAllExt = c.ext;
        EXPECT_EQ(CHMX270Doc::SaveName(c.kind, c.chosen), c.written) << c.chosen;
    }
}

TEST_F(PresetFilesTest, ModeFileCarriesIndexAndOneRow)
{
    // Saving writes the 13-character tag, the index and the table row it names: with 16-byte rows,
    // index 2 is table bytes 32..47. Loading sets only that row, so byte 16 stays 0. The index
    // byte sits at offset 14, where 9 names no row and is refused.
    for (size_t i = 0; i < kModeTableSize; ++i)
        g_byModeTable[i] = uint8_t(i);
    g_byModeIndex = 2;
    CFileArchive out = CFileArchive::ForStoring();
    ASSERT_TRUE(m_doc->SerializeModeFile(out));
    Bytes expected;
    AppendTag(expected, "Mode_460_File");
    expected.push_back(2);
    for (int i = 32; i < 48; ++i)
        expected.push_back(uint8_t(i));
    EXPECT_TRUE(out.Bytes() == expected);

    // Zeroing the table first shows which bytes the load writes.
    std::memset(g_byModeTable, 0, kModeTableSize);
    g_byModeIndex = 0;
    CFileArchive in = CFileArchive::ForLoading(expected);
    ASSERT_TRUE(m_doc->SerializeModeFile(in));
    EXPECT_EQ(g_byModeIndex, 2);
    EXPECT_EQ(g_byModeTable[32], 32);
    EXPECT_EQ(g_byModeTable[16], 0);

    expected[14] = 9; // no row 9 in the table
    CFileArchive bad = CFileArchive::ForLoading(expected);
    EXPECT_FALSE(m_doc->SerializeModeFile(bad));
}

} // namespace
