/*
 * Pins the byte layout of a preset image: reserved bytes at 16, the effect block at 32, mic at
 * 184, six 288-byte music blocks from 296, and eight 296-byte output blocks from 2024, 4392 bytes
 * in all with 8-byte rows. It also checks the slot-to-image mapping and the byte order of the
 * 8-byte system blocks.
 */
#include "model/PresetImage.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

struct RowCase {
    int blockType;
    int channel;
    int row;
    long imageOffset; // -1: no such row
};

class ImageRowTest : public ::testing::TestWithParam<RowCase> {};

// RowPtr returns the row's address inside the image, or null; the offset is measured from
// image.Bytes().
TEST_P(ImageRowTest, RowAddressesMatchTheImageLayout)
{
    const RowCase c = GetParam();
    PresetImage image{};
    const uint8_t* row = RowPtr(image, c.blockType, c.channel, c.row);
    if (c.imageOffset < 0) {
        EXPECT_EQ(row, nullptr);
    } else {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row - image.Bytes(), c.imageOffset);
    }
}

// Example: output 2 row 31 is 2024 + 2 * 296 + 31 * 8 = 2864. Music 5 row 35 is at 296 + 5 * 288 +
// 280 = 2016, and that row ends at 2024, where the outputs begin.
INSTANTIATE_TEST_SUITE_P(Layout, ImageRowTest,
    ::testing::Values(
        RowCase{kBlockEffect, 0, 0, 32},
        RowCase{kBlockEffect, 5, 18, 32 + 144},     // the channel byte does not address the effect block
        RowCase{kBlockMic, 0, 13, 184 + 104},
        RowCase{kBlockMusic, 0, 0, 296},
        RowCase{kBlockMusic, 5, 35, 296 + 288 * 5 + 280},
        RowCase{kBlockOut, 0, 36, 2312},            // output 0's name row, the lock record
        RowCase{kBlockOut, 2, 31, 2024 + 296 * 2 + 248},
        RowCase{kBlockOut, 7, 36, 4384},            // last row ends at the image's last byte
        RowCase{kBlockOut, 8, 0, -1},               // indexes from data outside the image
        RowCase{kBlockOut, -1, 0, -1},
        RowCase{kBlockOut, 0, 37, -1},
        RowCase{kBlockMusic, 6, 0, -1},
        RowCase{kBlockMusic, 0, 36, -1},
        RowCase{kBlockMic, 0, 14, -1},
        RowCase{kBlockEffect, 0, 19, -1},
        RowCase{kBlockSystem, 0, 0, -1},
        RowCase{5, 0, 0, -1}));

TEST(ImageTest, BlocksTileTheImageExactly)
{
    PresetImage image{};
    EXPECT_EQ(sizeof(image), 4392u);
    // Output 7 row 36 starts at 2024 + 7 * 296 + 288 = 4384, and its 8 bytes end the image.
    EXPECT_EQ(image.out[7].Row(36) + 8, image.Bytes() + 4392);
    // The link-group byte is the last byte of row 35, and the lock marker is the first byte of row
    // 36.
    EXPECT_EQ(image.out[0].bytes + kOutLinkGroupByte, image.Bytes() + 2024 + 287);
    EXPECT_EQ(image.out[0].bytes + kOutLockMarkerByte, image.Bytes() + 2312);
    EXPECT_EQ(image.reserved, image.Bytes() + 16);
    EXPECT_EQ(BlockOffset(kBlockOut, 7) + long(BlockSize(kBlockOut)), 4392);
    EXPECT_EQ(image.out[0].Row(37), nullptr);
}

TEST(ImageTest, SlotsNameTheCurrentAndTheStoredImages)
{
    // Slot 0 is the current image and slots 1..6 are stored images 0..5; any other slot gives
    // null.
    EXPECT_EQ(ImageForSlot(0), &g_CurrentImage);
    EXPECT_EQ(ImageForSlot(1), &g_PresetImages[0]);
    EXPECT_EQ(ImageForSlot(6), &g_PresetImages[5]);
    EXPECT_EQ(ImageForSlot(7), nullptr);
    EXPECT_EQ(ImageForSlot(-1), nullptr);
}

TEST(ImageTest, SystemBlocksHaveTheDeviceByteLayout)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &kSysInputStart, 8);
    const uint8_t input[8] = {1, 0, 3, 0, 255, 0, 0, 2};
    EXPECT_EQ(std::memcmp(bytes, input, 8), 0);

    std::memcpy(bytes, &kSysLevelStart, 8);
    const uint8_t level[8] = {60, 0, 0, 0, 0, 0, 1, 0}; // master volume 60 LE, master on at byte 6
    EXPECT_EQ(std::memcmp(bytes, level, 8), 0);

    SysLevelBlock l{};
    // Multi-byte fields are little-endian: 0x1234 is stored as 34 12.
    l.wMasterVolume = 0x1234;
    std::memcpy(bytes, &l, 8);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);

    // The master volume and the two switches by their own names are item 5's bytes.
    const SysLevelBlock saved = g_SysLevel;
    g_SysLevel = {};
    // These named globals are bytes of g_SysLevel: the master volume at bytes 0-1, g_byMasterOn at
    // byte 6 and g_byPasswordOn at byte 7. g_SysLevel is restored afterwards.
    g_wMasterVolume = 0x0102;
    g_byMasterOn = 1;
    g_byPasswordOn = 3;
    std::memcpy(bytes, &g_SysLevel, 8);
    const uint8_t master[8] = {0x02, 0x01, 0, 0, 0, 0, 1, 3};
    EXPECT_EQ(std::memcmp(bytes, master, 8), 0);
    g_SysLevel = saved;
}

} // namespace
