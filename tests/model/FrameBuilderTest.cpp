/*
 * Checks the frame builders byte by byte against frames built by hand. Each frame has a 14-byte
 * header: sync, command, byte 5, slot, block type, channel, row, link flag, a zero byte and a
 * little-endian payload length. The payload follows, then an XOR checksum and an end byte. The
 * builders read shared globals rather than taking arguments, so the fixture resets the images,
 * link groups, lock state and passwords around each test. The tests cover addressing, link flags,
 * lock scrambling, size limits, USB slicing and two threads building at once.
 */
#include "model/FrameBuilders.h"

#include <cstring>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A null frame gives an empty vector, so a failed build shows up as a size or content mismatch.
Bytes FrameBytes(const std::unique_ptr<CSendData>& f)
{
    if (!f)
        return {};
    return Bytes(f->GetData(), f->GetData() + f->GetLen());
}

// Both ends are inclusive. The frame checksum is this XOR over byte 4 up to the byte before the
// checksum; in a 24-byte frame that is bytes 4..21.
uint8_t XorOf(const Bytes& b, size_t from, size_t to)
{
    uint8_t x = 0;
    for (size_t i = from; i <= to; ++i)
        x ^= b[i];
    return x;
}

// Every frame: sync, its declared length, checksum over command..payload, end byte.
void ExpectWellFormed(const Bytes& b)
{
    // 16 bytes is a frame with an empty payload: the 14 header bytes plus the checksum and the end
    // byte.
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(b[0], 0x6D);
    EXPECT_EQ(b[1], 0x6D);
    EXPECT_EQ(b[2], 0x6D);
    EXPECT_EQ(b[3], 0xEE);
    EXPECT_EQ(b[11], 0);
    // Bytes 12-13 hold the payload length, low byte first; an 8-byte payload gives a 24-byte
    // frame.
    EXPECT_EQ(size_t(b[12] | (b[13] << 8)) + 16, b.size());
    // For a frame of n bytes, the checksum sits at n-2 and covers bytes 4..n-3.
    EXPECT_EQ(b[b.size() - 2], XorOf(b, 4, b.size() - 3));
    EXPECT_EQ(b.back(), 0xAA);
}

class FrameBuilderTest : public ::testing::Test {
protected:
    // The builders read these globals, so each test starts from the same blank state. TearDown
    // repeats the reset so that no state carries into the other suites that share the globals.
    void SetUp() override
    {
        g_CurrentImage = PresetImage{};
        for (PresetImage& p : g_PresetImages)
            p = PresetImage{};
        std::fill(std::begin(g_nLinkGroup), std::end(g_nLinkGroup), 0);
        g_nOutChannels = 8;
        g_nDevAddr = 1;
        g_bDataLocked = 0;
        g_bClearLockMark = 0;
        g_bEditedSinceLoad = 0;
        g_strLockPassword.clear();
        g_strDevicePassword.clear();
        g_byCurPreset = 0;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(FrameBuilderTest, RowWriteIsByteExact)
{
    const uint8_t row[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    // Row 31 of output 2 is addressed in the frame by channel byte 2 and row byte 0x1F.
    std::memcpy(g_CurrentImage.out[2].Row(31), row, 8);
    // Traced checksum: XOR of A1 01 00 04 02 1F 00 00 08 00 with the eight payload bytes gives
    // 0x39. The link flag is 0 because output 2 has no link group.
    const Bytes expected = {0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 0x01, 0x00, 0x04, 0x02, 0x1F, 0x00, 0x00, 0x08, 0x00,
                            0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x39, 0xAA};
    EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockOut, 2, 31)), expected);
}

// The poll's payload is zeros even right after a frame with a password in it.
TEST_F(FrameBuilderTest, StatusPollIsByteExactAndCarriesNoEarlierPayload)
{
    // The password frame is built first so that the poll below can be checked for leftover payload
    // bytes.
    g_strDevicePassword = "123456";
    ASSERT_NE(BuildSysFrame(SYS_ITEM_PASSWORD, 0), nullptr);
    // The poll frame has command 0xA2, type 9, channel 3 and eight zero bytes; its checksum is
    // A2^01^09^03^08 = 0xA1.
    const Bytes expected = {0x6D, 0x6D, 0x6D, 0xEE, 0xA2, 0x01, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x08, 0x00,
                            0, 0, 0, 0, 0, 0, 0, 0, 0xA1, 0xAA};
    EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockStatusPoll, 0, 0)), expected);
}

TEST_F(FrameBuilderTest, CurrentPresetItemIsSeventeenBytes)
{
    g_byCurPreset = 3;
    // The payload is the single byte g_byCurPreset, so the frame is 1 + 16 = 17 bytes. Byte 8
    // carries 0x34 for this item, and the checksum is A1^01^09^34^01^03 = 0x9F.
    const Bytes expected = {0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 0x01, 0x00, 0x09, 0x34, 0x00, 0x00, 0x00, 0x01, 0x00,
                            0x03, 0x9F, 0xAA};
    EXPECT_EQ(FrameBytes(BuildSysFrame(SYS_ITEM_CUR_PRESET, 0)), expected);
}

TEST_F(FrameBuilderTest, LinkedBandWriteIsByteExact)
{
    // Outputs 3 and 5 share the nonzero group 2, so output 3's band row goes out with the link
    // flag in byte 10 set.
    g_nLinkGroup[3] = 2;
    g_nLinkGroup[5] = 2;
    const uint8_t band[8] = {0x64, 0x00, 0x2C, 0x01, 0x34, 0x00, 0x01, 0x00};
    std::memcpy(g_CurrentImage.out[3].Row(4), band, 8);
    Bytes expected = {0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 0x01, 0x00, 0x04, 0x03, 0x04, 0x01, 0x00, 0x08, 0x00,
                      0x64, 0x00, 0x2C, 0x01, 0x34, 0x00, 0x01, 0x00};
    // The checksum is computed here rather than written out, over byte 4 up to the last payload
    // byte.
    expected.push_back(XorOf(expected, 4, expected.size() - 1));
    expected.push_back(0xAA);
    EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockOut, 3, 4)), expected);
}

TEST_F(FrameBuilderTest, LinkFlagFollowsRowAndGroup)
{
    // Only outputs 3 and 5 form a pair. Output 4 stays in group 0, which counts as no group.
    g_nLinkGroup[3] = 2;
    g_nLinkGroup[5] = 2;
    g_nLinkGroup[1] = 4; // alone in its group
    for (int row = 0; row < kOutRows; ++row) {
        // The tested rule: rows 0 to 33 of a linked output carry the flag, except row 31. Row 31
        // and rows 34..36 go out unflagged.
        const int expected = (row <= 33 && row != 31) ? 1 : 0;
        EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockOut, 3, row))[10], expected) << "row " << row;
        EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockOut, 1, row))[10], 0) << "row " << row;
        EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockOut, 4, row))[10], 0) << "row " << row;
    }
    // Whole-block frames of a linked output carry the flag, both from the current image and from
    // stored slot 2.
    EXPECT_EQ(FrameBytes(BuildBlockFrame(0, kBlockOut, 3, 1))[10], 1);
    EXPECT_EQ(FrameBytes(BuildBlockFrame(2, kBlockOut, 3, 0))[10], 1); // every slot
    EXPECT_EQ(FrameBytes(BuildBlockFrame(0, kBlockOut, 1, 1))[10], 0);
    // Music-input rows never carry the flag.
    EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockMusic, 3, 0))[10], 0);
    // The partner sits above the device's output count: no longer a link.
    g_nOutChannels = 5;
    // With five outputs, partner 5 falls outside 0..4, so output 3 no longer counts as linked.
    // Channels 8 and -1 are out of range as well.
    EXPECT_EQ(IsChannelLinked(3), 0);
    EXPECT_EQ(IsChannelLinked(8), 0);
    EXPECT_EQ(IsChannelLinked(-1), 0);
}

TEST_F(FrameBuilderTest, LockedOutputZeroBlockCarriesTheLockRecord)
{
    // The pattern (byte i = 7i+3, mod 256) lets each scrambled byte be checked against its own
    // source byte.
    for (size_t i = 0; i < kOutBlockSize; ++i)
        g_CurrentImage.out[0].bytes[i] = uint8_t(i * 7 + 3);
    g_bDataLocked = 1;
    g_strLockPassword = "ab12";
    // For the current image's output 0 while locked, the block goes out XORed with 0x5A, with the
    // lock record laid over bytes 288..295.
    const Bytes b = FrameBytes(BuildBlockFrame(0, kBlockOut, 0, 1));
    ASSERT_EQ(b.size(), 312u);
    ExpectWellFormed(b);
    const uint8_t* p = b.data() + 14;
    EXPECT_EQ(p[288], 0x21); // the marker stays in clear
    // The password field is six bytes at 290..295, padded with zeros, and each byte is XORed with
    // 0x5A.
    const char password[6] = {'a', 'b', '1', '2', 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[290 + i], uint8_t(password[i] ^ 0x5A)) << "password byte " << i;
    // Every other byte, including byte 289 between the marker and the password, is the image byte
    // XORed with 0x5A.
    for (size_t i = 0; i < kOutBlockSize; ++i) {
        if (i == 288 || i >= 290)
            continue;
        ASSERT_EQ(p[i], uint8_t(g_CurrentImage.out[0].bytes[i] ^ 0x5A)) << "byte " << i; // 289 included
    }
    // The image itself is never scrambled.
    EXPECT_EQ(g_CurrentImage.out[0].bytes[0], 3);

    // A one-row frame of the name row is scrambled in full, no lock record.
    const Bytes row = FrameBytes(BuildParamFrame(kBlockOut, 0, 36));
    // Row 36 holds bytes 288..295, the same bytes the lock record replaces in the block frame.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row[size_t(14 + i)], uint8_t(g_CurrentImage.out[0].bytes[288 + i] ^ 0x5A));

    // Other outputs: every byte scrambled; other block types never.
    const Bytes out1 = FrameBytes(BuildBlockFrame(0, kBlockOut, 1, 1));
    // Byte 288 of output 1 is scrambled like any other byte; only output 0 carries the lock
    // record.
    EXPECT_EQ(out1[14 + 288], uint8_t(g_CurrentImage.out[1].bytes[288] ^ 0x5A));
    g_CurrentImage.music[0].bytes[0] = 0x42;
    // Music bytes go out unchanged even while locked.
    EXPECT_EQ(FrameBytes(BuildParamFrame(kBlockMusic, 0, 0))[14], 0x42);
}

TEST_F(FrameBuilderTest, RefusedLockPasswordIsNotSent)
{
    // The lock password field holds six characters. With seven, the output 0 block returns null.
    g_bDataLocked = 1;
    g_strLockPassword = "1234567"; // does not fit the 6-character field
    EXPECT_EQ(BuildBlockFrame(0, kBlockOut, 0, 1), nullptr);
    EXPECT_NE(BuildBlockFrame(0, kBlockOut, 1, 1), nullptr); // other outputs carry no password
    // The device password payload is eight bytes: seven characters plus a zero byte fit, eight
    // characters do not.
    g_strDevicePassword = "12345678";
    EXPECT_EQ(BuildSysFrame(SYS_ITEM_PASSWORD, 0), nullptr);
    g_strDevicePassword = "1234567";
    const Bytes b = FrameBytes(BuildSysFrame(SYS_ITEM_PASSWORD, 0));
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(std::memcmp(b.data() + 14, "1234567\0", 8), 0);
}

TEST_F(FrameBuilderTest, ClearedLockMarkGoesOutAsASpace)
{
    g_CurrentImage.out[0].bytes[288] = 0x21;
    g_bClearLockMark = 1;
    // With g_bClearLockMark set, output 0's marker goes out as 0x20 while the image keeps 0x21.
    // Output 1 sends its own zero byte.
    EXPECT_EQ(FrameBytes(BuildBlockFrame(0, kBlockOut, 0, 1))[14 + 288], 0x20);
    EXPECT_EQ(FrameBytes(BuildBlockFrame(0, kBlockOut, 1, 1))[14 + 288], 0);
    EXPECT_EQ(g_CurrentImage.out[0].bytes[288], 0x21);
}

TEST_F(FrameBuilderTest, StoredPresetBlockIsCopiedUnchanged)
{
    for (size_t i = 0; i < kOutBlockSize; ++i)
        g_PresetImages[2].out[1].bytes[i] = uint8_t(i);
    g_bDataLocked = 1;
    g_strLockPassword = "abc";
    // Slot 3 reads g_PresetImages[2]. A stored block is copied unchanged even while locked, and
    // building it leaves the edited flag clear.
    const Bytes b = FrameBytes(BuildBlockFrame(3, kBlockOut, 1, 0));
    ASSERT_EQ(b.size(), 312u);
    EXPECT_EQ(b[6], 3);
    EXPECT_EQ(std::memcmp(b.data() + 14, g_PresetImages[2].out[1].bytes, kOutBlockSize), 0);
    EXPECT_EQ(g_bEditedSinceLoad, 0);

    // Building the current mic or effect block leaves g_bEditedSinceLoad at 0; building a current
    // music block sets it to 1.
    BuildBlockFrame(0, kBlockMic, 0, 1);
    BuildBlockFrame(0, kBlockEffect, 0, 1);
    EXPECT_EQ(g_bEditedSinceLoad, 0);
    BuildBlockFrame(0, kBlockMusic, 2, 1);
    EXPECT_EQ(g_bEditedSinceLoad, 1);
}

// One row of the address table: a builder call, the expected frame length, and the expected bytes
// 4 and 6 to 9.
struct SizeCase {
    const char* what;
    std::unique_ptr<CSendData> (*build)();
    size_t length;
    uint8_t command, slot, type, channel, row;
};

TEST_F(FrameBuilderTest, EveryFrameHasItsSizeAndAddress)
{
    // Each length minus 16 is the payload length; for example, the output block is 312 - 16 = 296
    // and the mode table is 82 - 16 = 66. Write frames use command 0xA1 and requests use 0xA2. In
    // system frames (type 9), byte 8 carries the item. The row byte is 0x77 for both output
    // requests and 0 for the music request.
    const SizeCase cases[] = {
        {"mic block", [] { return BuildBlockFrame(0, kBlockMic, 0, 1); }, 128, 0xA1, 0, 1, 0, 0},
        {"effect block", [] { return BuildBlockFrame(0, kBlockEffect, 0, 1); }, 112, 0xA1, 0, 2, 0, 0},
        {"music block", [] { return BuildBlockFrame(0, kBlockMusic, 5, 1); }, 304, 0xA1, 0, 3, 5, 0},
        {"output block", [] { return BuildBlockFrame(6, kBlockOut, 7, 0); }, 312, 0xA1, 6, 4, 7, 0},
        {"request all", [] { return BuildRequestFrame(4, kBlockOut, 2, 0); }, 24, 0xA2, 4, 4, 2, 0x77},
        {"request recall", [] { return BuildRequestFrame(4, kBlockMusic, 2, 1); }, 24, 0xA2, 4, 3, 2, 0},
        {"request current", [] { return BuildRequestFrame(0, kBlockOut, 0, 1); }, 24, 0xA2, 0, 4, 0, 0x77},
        {"sys request", [] { return BuildSysRequestFrame(SYS_ITEM_HANDSHAKE, 0, 9); }, 24, 0xA2, 0, 9, 0xCC, 0},
        {"name", [] { return BuildSysFrame(SYS_ITEM_NAME, 2); }, 32, 0xA1, 2, 9, 0, 0},
        {"input", [] { return BuildSysFrame(SYS_ITEM_INPUT, 0); }, 24, 0xA1, 0, 9, 2, 0},
        {"level", [] { return BuildSysFrame(SYS_ITEM_LEVEL, 0); }, 24, 0xA1, 0, 9, 5, 0},
        {"map", [] { return BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0); }, 24, 0xA1, 0, 9, 6, 0},
        {"mode table", [] { return BuildSysFrame(SYS_ITEM_MODE_TABLE, 0); }, 82, 0xA1, 0, 9, 64, 0},
        {"wifi reset", [] { return BuildSysFrame(SYS_ITEM_WIFI_RESET, 0); }, 24, 0xA1, 0, 9, 65, 0},
        {"factory reset", [] { return BuildSysFrame(SYS_ITEM_FACTORY_RESET, 0); }, 24, 0xA1, 0, 9, 96, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes b = FrameBytes(c.build());
        ASSERT_EQ(b.size(), c.length);
        ExpectWellFormed(b);
        EXPECT_EQ(b[4], c.command);
        // Byte 5 is 1 in every frame, the value SetUp gives g_nDevAddr.
        EXPECT_EQ(b[5], 1);
        EXPECT_EQ(b[6], c.slot);
        EXPECT_EQ(b[7], c.type);
        EXPECT_EQ(b[8], c.channel);
        EXPECT_EQ(b[9], c.row);
    }
}

TEST_F(FrameBuilderTest, SystemPayloadsComeFromTheirGlobals)
{
    // The name is a full 16 bytes with no terminator. The name frame for slot 2 reads
    // g_PresetImages[1] and sends 15 characters followed by a forced zero.
    std::memcpy(g_PresetImages[1].name, "Preset-Two-Full!", 16); // 16 bytes, no NUL
    Bytes b = FrameBytes(BuildSysFrame(SYS_ITEM_NAME, 2));
    EXPECT_EQ(std::memcmp(b.data() + 14, "Preset-Two-Full", 15), 0);
    EXPECT_EQ(b[14 + 15], 0); // always NUL-terminated

    g_SysLevel = kSysLevelStart;
    b = FrameBytes(BuildSysFrame(SYS_ITEM_LEVEL, 0));
    // The level payload is the 8 bytes of g_SysLevel as stored.
    EXPECT_EQ(Bytes(b.begin() + 14, b.begin() + 22), (Bytes{60, 0, 0, 0, 0, 0, 1, 0}));

    // Filling the table with 1..66 makes the first and last payload bytes (index 0 and 65)
    // distinct.
    for (size_t i = 0; i < kModeTableSize; ++i)
        g_byModeTable[i] = uint8_t(i + 1);
    b = FrameBytes(BuildSysFrame(SYS_ITEM_MODE_TABLE, 0));
    EXPECT_EQ(b[14], 1);
    EXPECT_EQ(b[14 + 65], 66);
}

TEST_F(FrameBuilderTest, AddressesOutsideTheImageBuildNothing)
{
    // Tested ranges: outputs 0..7, rows 0..36, music channels 0..5, and stored slots 1..6 when the
    // last argument is 0. System and type-0 blocks have no param frame, mic blocks have no request
    // frame, and both sys item 7 and name slot 7 build nothing.
    EXPECT_EQ(BuildParamFrame(kBlockOut, 8, 0), nullptr);
    EXPECT_EQ(BuildParamFrame(kBlockOut, 0, 37), nullptr);
    EXPECT_EQ(BuildParamFrame(kBlockMusic, 6, 0), nullptr);
    EXPECT_EQ(BuildParamFrame(kBlockSystem, 0, 0), nullptr);
    EXPECT_EQ(BuildParamFrame(0, 0, 0), nullptr);
    EXPECT_EQ(BuildBlockFrame(0, kBlockOut, 0, 0), nullptr); // slot 0 is not a stored image
    EXPECT_EQ(BuildBlockFrame(7, kBlockOut, 0, 0), nullptr);
    EXPECT_EQ(BuildBlockFrame(0, kBlockOut, 9, 1), nullptr);
    EXPECT_EQ(BuildRequestFrame(0, kBlockMic, 0, 0), nullptr);
    EXPECT_EQ(BuildRequestFrame(8, kBlockOut, 0, 0), nullptr);
    EXPECT_EQ(BuildSysFrame(7, 0), nullptr);
    EXPECT_EQ(BuildSysFrame(SYS_ITEM_NAME, 7), nullptr);
}

TEST_F(FrameBuilderTest, ChecksumCanBeZeroAndEndByteIsAlwaysThere)
{
    // Bytes 4 and 5 are equal, so the XOR over 4..13 is zero. The 0x55 placeholders let the test
    // see FinishFrame overwrite both the checksum and the end byte.
    uint8_t frame[16] = {0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55};
    EXPECT_EQ(FinishFrame(frame, sizeof frame), 0x00);
    EXPECT_EQ(frame[14], 0x00);
    EXPECT_EQ(frame[15], 0xAA);
}

// A built output block goes out over USB as five reports, the last with 56 bytes.
TEST_F(FrameBuilderTest, OutputBlockSlicesIntoFiveReports)
{
    // 312 bytes split into four reports carrying 256 bytes between them plus a fifth carrying 56.
    auto frame = BuildBlockFrame(0, kBlockOut, 0, 1);
    const Bytes b = FrameBytes(frame);
    int reports = 0;
    while (frame->NextPacket()) {
        ++reports;
        // Byte 0 of every report stays 0, and frame data starts at byte 1.
        EXPECT_EQ(g_HidOutReport[0], 0);
    }
    ASSERT_EQ(reports, 5);
    // The last report holds frame bytes 256..311 at positions 1..56, so the end byte lands at 56
    // and byte 57 is zero.
    EXPECT_EQ(g_HidOutReport[56], 0xAA);
    EXPECT_EQ(g_HidOutReport[57], 0);
    EXPECT_EQ(Bytes(g_HidOutReport + 1, g_HidOutReport + 57), Bytes(b.begin() + 256, b.end()));
}

// The user-interface thread and the transfer thread build at the same time:
// neither disturbs the other's frame.
TEST_F(FrameBuilderTest, BuildersAreReentrant)
{
    // Each thread has its own pattern: music channel 1 row 0 is C0..C7 and the current preset is
    // 5. Payload bytes from the other thread's frame would therefore fail the check.
    for (int i = 0; i < 8; ++i)
        g_CurrentImage.music[1].bytes[i] = uint8_t(0xC0 + i);
    g_byCurPreset = 5;
    auto worker = [](int kind, bool* ok) {
        // Each thread writes only its own flag and stops at its first bad frame.
        for (int n = 0; n < 2000 && *ok; ++n) {
            const Bytes b = FrameBytes(kind == 0 ? BuildParamFrame(kBlockMusic, 1, 0)
                                                 : BuildSysFrame(SYS_ITEM_CUR_PRESET, 0));
            // Music frame: 24 bytes with the checksum at 22 over bytes 4..21. Preset frame: 17
            // bytes with the checksum at 15 over bytes 4..14.
            if (kind == 0)
                *ok = b.size() == 24 && b[14] == 0xC0 && b[21] == 0xC7 && b[22] == XorOf(b, 4, 21);
            else
                *ok = b.size() == 17 && b[14] == 5 && b[15] == XorOf(b, 4, 14);
        }
    };
    bool ok0 = true, ok1 = true;
    std::thread t0(worker, 0, &ok0);
    std::thread t1(worker, 1, &ok1);
    t0.join();
    t1.join();
    EXPECT_TRUE(ok0);
    EXPECT_TRUE(ok1);
}

} // namespace
