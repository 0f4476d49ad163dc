// Update files and the update frames cut from them: which files are refused
// before anything is queued, the frame sequences and their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QTemporaryDir>

#include "link/FirmwareImage.h"
#include "link/KTVCommand.h"
#include "link/LinkGlobals.h"
#include "model/DeviceConstants.h"
#include "model/Globals.h"
#include "support/FirmwareFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One queued frame as the tests see it: its command code, its queue index and every byte from
// header to trailer.
struct Sent {
    int code;
    int index;
    Bytes bytes;
    // Strips the 14-byte header and the last two bytes, the XOR checksum and the 0xAA trailer
    // checked in the header test; a 64-byte HEXData frame leaves 48 payload bytes.
    Bytes Payload() const { return Bytes(bytes.begin() + 14, bytes.end() - 2); }
};

// Every frame the packetisers queue, as if each were answered at once.
std::vector<Sent> Drain(CFirmwareImage& fw)
{
    // Each NextUpgradePacket call queues the next frames into this command; the inner loop empties
    // the queue before the next call, as an immediate answer would, and draining stops when
    // NextUpgradePacket returns false.
    CKTVCommand command;
    std::vector<Sent> out;
    while (fw.NextUpgradePacket(command)) {
        while (CSendData* head = command.GetHeadCommand()) {
            out.push_back({head->GetCmd(), head->GetIndex(),
                           Bytes(head->GetData(), head->GetData() + head->GetLen())});
            command.RemoveHead();
        }
    }
    return out;
}

std::vector<int> Codes(const std::vector<Sent>& frames)
{
    std::vector<int> codes;
    for (const Sent& s : frames)
        codes.push_back(s.code);
    return codes;
}

// Starts from the firmware checksum seed and XORs every byte from `from` to the end; with `from` 4
// the start record is skipped, and an empty range leaves just the seed.
uint8_t Xor(const Bytes& image, size_t from)
{
    uint8_t x = dev::kFirmwareChecksumStart;
    for (size_t i = from; i < image.size(); ++i)
        x ^= image[i];
    return x;
}

// Every case must come back as kBadFile with both images empty and neither loaded flag set, so a
// refused file queues nothing.
TEST(FirmwareImage, RefusesFilesWithoutAnUpdate)
{
    const Bytes dsp = fwtest::DspFile();
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"foreign", fwtest::Pattern(5000, 9)},
        {"DSP part cut short", Bytes(dsp.begin(), dsp.begin() + 0x30000)},
        {"MCU image without its start record", fwtest::McuFile(3)},
        {"DSP and MCU, MCU image too short", fwtest::DspFile(2)},
        {"MCU tag at the start of a long file", fwtest::McuFile(0x40004)},
        {"large foreign file", fwtest::Pattern(0x50000, 3)},
    };
    for (const Case& c : cases) {
        CFirmwareImage fw;
        EXPECT_EQ(fw.LoadBytes(c.file), CFirmwareImage::kBadFile) << c.what;
        EXPECT_TRUE(fw.DspImage().empty() && fw.McuImage().empty()) << c.what;
        EXPECT_EQ(g_bDspImageLoaded + g_bMcuImageLoaded, 0) << c.what;
    }
    CFirmwareImage fw;
    // A path that cannot be opened is told apart from a bad file by its own result.
    EXPECT_EQ(fw.Load(QStringLiteral("/nonexistent/update.bin")), CFirmwareImage::kCannotOpen);
}

TEST(FirmwareImage, McuOnlyFileGivesStartRecordDataAndChecksum)
{
    // Data parts of 1, 48 (exactly one frame, no padding) and 49 bytes, and
    // a start record with no data at all.
    for (size_t data : {size_t(0), size_t(1), size_t(48), size_t(49), size_t(200)}) {
        // The MCU part is a 4-byte start record followed by `data` bytes.
        const Bytes file = fwtest::McuFile(4 + data);
        CFirmwareImage fw;
        ASSERT_EQ(fw.LoadBytes(file), CFirmwareImage::kLoaded);
        EXPECT_EQ(g_nFwPacketCount, int(file.size() / 48) + 6);
        const Bytes image = fwtest::McuImageOf(file);
        const auto frames = Drain(fw);
        // Data frames hold 48 bytes each, rounded up with at least one: 0 bytes give 1 frame, 48
        // give 1, 49 give 2 and 200 give 5.
        const size_t dataFrames = std::max<size_t>(1, (data + 47) / 48);
        std::vector<int> expected{FW_BOOT_ENTRY, HEXApply, HEXStart};
        expected.insert(expected.end(), dataFrames, HEXData);
        expected.push_back(HEXEnd);
        ASSERT_EQ(Codes(frames), expected) << data;

        // The HEXStart frame carries exactly the 4-byte start record.
        EXPECT_EQ(frames[2].Payload(), Bytes(image.begin(), image.begin() + 4));
        Bytes sent;
        for (size_t i = 3; i < 3 + dataFrames; ++i)
            for (uint8_t b : frames[i].Payload())
                sent.push_back(b);
        Bytes padded(image.begin() + 4, image.end());
        // The last data frame is filled with 0xFF; 49 data bytes give 96 sent bytes, 47 of them
        // padding.
        padded.resize(dataFrames * 48, 0xFF);
        EXPECT_EQ(sent, padded) << data;
        EXPECT_EQ(frames.back().Payload(), Bytes{Xor(image, 4)});
        // Numbered in queue order; the end frame repeats the index before it.
        EXPECT_EQ(frames[0].index, 0);
        EXPECT_EQ(frames[1].index, 1);
        EXPECT_EQ(frames[2].index, 2);
        EXPECT_EQ(frames.back().index, frames[frames.size() - 2].index);
    }
}

TEST(FirmwareImage, DspFileSendsWholeImageInAddressedChunks)
{
    const Bytes file = fwtest::DspFile();
    ASSERT_EQ(file.size(), size_t(0x40004)); // the DSP + MCU layout by length
    CFirmwareImage fw;
    ASSERT_EQ(fw.LoadBytes(file), CFirmwareImage::kLoaded);
    EXPECT_EQ(g_bDspImageLoaded, 1);
    EXPECT_EQ(g_bMcuImageLoaded, 0);
    // The first term is (0x40004 - 5 - 0x3FFFF) / 48 = 0, so the count is 5957 + 6 = 5963.
    EXPECT_EQ(g_nFwPacketCount, (0x40004 - 5 - 0x3FFFF) / 48 + 5957 + 6);
    const auto frames = Drain(fw);
    // One boot entry, HEXApply and the DSP info request, 5958 DSP data frames and one end frame:
    // 5962 frames.
    ASSERT_EQ(frames.size(), size_t(1 + 2 + 5958 + 1));
    EXPECT_EQ(frames[1].code, HEXApply);
    EXPECT_EQ(frames[2].code, IAP_DSP_REQUEST_INFO);
    Bytes flash(fwtest::kDspImage, 0);
    for (size_t i = 3; i < 3 + 5958; ++i) {
        ASSERT_EQ(frames[i].code, FW_DSP_DATA);
        const Bytes p = frames[i].Payload();
        ASSERT_EQ(p.size(), 48u);
        // The first four payload bytes are a little-endian flash address; each chunk then carries
        // 44 image bytes, so chunk k starts at k * 44.
        const size_t address = p[0] | p[1] << 8 | p[2] << 16 | size_t(p[3]) << 24;
        ASSERT_EQ(address, (i - 3) * 44);
        // The last chunk starts at 5957 * 44 = 262108 and must carry 35 bytes, so the DSP image
        // holds 262143 bytes and the other 9 are zeros.
        const size_t n = std::min<size_t>(44, flash.size() - address);
        std::copy_n(p.begin() + 4, n, flash.begin() + long(address));
        if (i == 3 + 5957) {
            EXPECT_EQ(n, 35u);
            EXPECT_EQ(Bytes(p.begin() + 4 + 35, p.end()), Bytes(9, 0)); // zero padded
        }
    }
    EXPECT_EQ(flash, fwtest::DspImageOf(file));
    // A DSP-only update ends with the checksum's start value.
    EXPECT_EQ(frames.back().code, HEXEnd);
    EXPECT_EQ(frames.back().Payload(), Bytes{dev::kFirmwareChecksumStart});
}

TEST(FirmwareImage, DspAndMcuFileHasOneHexApplyAndEndsWithMcuChecksum)
{
    const Bytes file = fwtest::DspFile(100);
    CFirmwareImage fw;
    ASSERT_EQ(fw.LoadBytes(file), CFirmwareImage::kLoaded);
    const auto frames = Drain(fw);
    const auto codes = Codes(frames);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HEXApply), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HEXEnd), 1);
    // 3 leading frames, 5958 DSP chunks, then the MCU part: HEXStart, two data frames for this
    // file and a single end frame.
    ASSERT_EQ(codes.size(), size_t(3 + 5958 + 1 + 2 + 1));
    EXPECT_EQ(codes[3 + 5958], HEXStart);
    EXPECT_EQ(frames.back().Payload(), Bytes{Xor(fwtest::McuImageOf(file), 4)});
}

TEST(FirmwareImage, FramesCarryTheUpdateHeaderAndAValidChecksum)
{
    CFirmwareImage fw;
    ASSERT_EQ(fw.LoadBytes(fwtest::McuFile(60)), CFirmwareImage::kLoaded);
    // Full frame lengths per code; the header's length byte is the size minus 16, so HEXData says
    // 48 and HEXEnd says 1.
    const std::map<int, size_t> lengths{{FW_BOOT_ENTRY, 64}, {HEXApply, 32}, {HEXStart, 20}, {HEXData, 64},
                                        {HEXEnd, 17}};
    for (const Sent& s : Drain(fw)) {
        const Bytes& b = s.bytes;
        ASSERT_EQ(b.size(), lengths.at(s.code));
        const Bytes header{0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 0x01, 0x00, 0x09, uint8_t(s.code), 0, 0, 0,
                           uint8_t(b.size() - 16), 0};
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), header);
        uint8_t x = 0;
        // The checksum covers everything from byte 4 up to the checksum itself, leaving out the
        // first four header bytes.
        for (size_t i = 4; i + 2 < b.size(); ++i)
            x ^= b[i];
        EXPECT_EQ(b[b.size() - 2], x);
        EXPECT_EQ(b.back(), 0xAA);
        if (s.code == FW_BOOT_ENTRY) {
            for (size_t i = 0; i < 48; ++i)
                ASSERT_EQ(s.Payload()[i], i % 2 ? dev::kBootEntry1 : dev::kBootEntry0);
        }
    }
}

TEST(FirmwareImage, ReloadStartsOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    fwtest::WriteFile(path.toStdString(), fwtest::McuFile(100));
    CFirmwareImage fw;
    ASSERT_EQ(fw.Load(path), CFirmwareImage::kLoaded);
    CKTVCommand command;
    // Two packets are taken so that loading again must reset a sequence already under way.
    fw.NextUpgradePacket(command);
    fw.NextUpgradePacket(command);
    ASSERT_EQ(fw.Load(path), CFirmwareImage::kLoaded);
    EXPECT_EQ(g_bFwFirstPacket, 1);
    // After the reload the full sequence comes again from the start: boot entry, HEXApply,
    // HEXStart, two data frames for 96 data bytes, and the end frame.
    EXPECT_EQ(Codes(Drain(fw)).size(), size_t(1 + 1 + 1 + 2 + 1));
    // A refused file leaves nothing of the last one behind.
    fwtest::WriteFile(path.toStdString(), {'W', 'X'});
    EXPECT_EQ(fw.Load(path), CFirmwareImage::kBadFile);
    EXPECT_TRUE(fw.McuImage().empty());
}

} // namespace
