// The simulated processor without a transport: its frame codec, its answers
// to every request and write, presets, password and fault knobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "DevsimTestUtil.h"
#include "platform/ByteOrder.h"

using namespace devsim;
using namespace devsim::test;

namespace {

// Builds a byte vector from an inline list of int values.
std::vector<uint8_t> Hex(std::initializer_list<int> bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Deterministic filler with byte i equal to seed + 7i, wrapping modulo 256. For example
// `Pattern(3, 1)` is 1, 8, 15, so different seeds give blocks that can be told apart.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

} // namespace

// Frames worked out by hand from the frame layout (address 1).
TEST(DeviceCoreCodec, AnswersMatchHandWorkedFrames)
{
    DeviceCore core;
    // The request is checked against hand-written bytes both as encoded and as answered, byte for
    // byte.
    Frame handshake = Request(9, 0xCC);
    EXPECT_EQ(handshake.Encode(), Hex({0x6D, 0x6D, 0x6D, 0xEE, 0xA2, 0x01, 0x00, 0x09, 0xCC, 0x00, 0x00, 0x00, 0x08,
                                       0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x6E, 0xAA}));
    auto reply = core.Handle(handshake);
    ASSERT_EQ(reply.frames.size(), 1u);
    EXPECT_EQ(reply.frames[0], Hex({0x6D, 0x6D, 0x6D, 0xEE, 0x53, 0x01, 0x00, 0x09, 0xCC, 0x00, 0x00, 0x00, 0x01,
                                    0x00, 0x00, 0x96, 0xAA}));
    EXPECT_EQ(core.Handle(Request(9, 4)).frames[0],
              Hex({0x6D, 0x6D, 0x6D, 0xEE, 0x53, 0x01, 0x00, 0x09, 0x04, 0x00, 0x00, 0x00, 0x0B, 0x00, 'M', 'P', 'Q',
                   'Z', '-', 'D', 'V', '2', '.', '0', '0', 0x61, 0xAA}));
    // A one-row write to row 31 is acknowledged with the row (0x1F) echoed and no payload.
    EXPECT_EQ(core.Handle(Write(4, 2, std::vector<uint8_t>(8, 0), 0, 31)).frames[0],
              Hex({0x6D, 0x6D, 0x6D, 0xEE, 0x51, 0x01, 0x00, 0x04, 0x02, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x49, 0xAA}));
    Frame hexApply = Write(9, 0x36, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(core.Handle(hexApply).frames[0],
              Hex({0x6D, 0x6D, 0x6D, 0xEE, 0x51, 0x01, 0x00, 0x09, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0xAA}));
}

TEST(DeviceCoreCodec, DecoderJoinsFramesSplitAnywhere)
{
    // The stream starts with junk the decoder must skip without reporting any error event.
    std::vector<uint8_t> stream = {0x00, 0x6D, 0x13}; // garbage, and a stray sync byte
    auto a = Request(9, 3).Encode();
    auto b = Write(4, 1, Pattern(296, 3)).Encode();
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), {0x6D, 0x6D, 0x6D, 0x6D}); // four sync bytes before the start byte
    // The three leading bytes of `b` are dropped. The four sync bytes inserted before it supply
    // them, so the decoder must resynchronise on the last three of them.
    stream.insert(stream.end(), b.begin() + 3, b.end());

    // Every chunk size, from one byte to the whole stream, must give the same two frames and leave
    // nothing buffered.
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64), stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameDecoder d;
        std::vector<Frame> frames;
        for (size_t i = 0; i < stream.size(); i += chunk)
            for (auto& ev : d.Feed(stream.data() + i, std::min(chunk, stream.size() - i))) {
                ASSERT_EQ(ev.kind, DecodeEvent::Kind::Frame);
                frames.push_back(ev.frame);
            }
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], Request(9, 3));
        EXPECT_EQ(frames[1], Write(4, 1, Pattern(296, 3)));
        EXPECT_EQ(d.Buffered(), 0u);
    }
}

TEST(DeviceCoreCodec, RefusedFramesAreReportedAndTheNextFrameStillDecodes)
{
    auto good = Request(9, 5).Encode();
    auto badXor = Request(9, 2).Encode();
    // Flipping the byte before the last yields a checksum error.
    badXor[badXor.size() - 2] ^= 0x01;
    auto badEnd = Request(9, 2).Encode();
    badEnd.back() = 0xAB;
    auto oversized = Request(9, 2).Encode();
    // The 16-bit little-endian length at offset 12 is set to 297, one more than the largest
    // 296-byte blocks used here, and is refused as Oversized.
    platform::WriteLE16(&oversized[12], 297);

    struct Case {
        const char* name;
        std::vector<uint8_t> bad;
        DecodeEvent::Kind kind;
    } cases[] = {{"bad XOR", badXor, DecodeEvent::Kind::BadChecksum},
                 {"bad end", badEnd, DecodeEvent::Kind::BadEnd},
                 {"length 297", oversized, DecodeEvent::Kind::Oversized}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = c.bad;
        stream.insert(stream.end(), good.begin(), good.end());
        // Each broken frame gives exactly one error event, and the good frame after it still
        // decodes.
        auto ev = DecodeAll(stream);
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_EQ(ev[0].kind, c.kind);
        EXPECT_EQ(ev[1].kind, DecodeEvent::Kind::Frame);
        EXPECT_EQ(ev[1].frame, Request(9, 5));
    }
}

TEST(DeviceCoreCodec, BufferStaysBoundedOnEndlessGarbageAndHugeLengths)
{
    FrameDecoder d;
    // Endless sync bytes must not grow the buffer. At most three are kept, enough for a frame
    // start.
    std::vector<uint8_t> junk(10000, 0x6D);
    d.Feed(junk);
    EXPECT_LE(d.Buffered(), 3u);
    // A header claiming 65,535 bytes is refused at once, not waited for.
    std::vector<uint8_t> huge = {0x6D, 0x6D, 0x6D, 0xEE, 0xA1, 1, 0, 4, 0, 0, 0, 0, 0xFF, 0xFF};
    auto ev = d.Feed(huge);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, DecodeEvent::Kind::Oversized);
    EXPECT_LE(d.Buffered(), dev::kMaxPayload + dev::kFrameOverhead);
}

// Each request is answered with a data reply that echoes type, item and slot. Item 77 gets an
// empty payload, not a refusal.
TEST(DeviceCoreRequests, SystemItemsAnswerWithTheirSizesAndEchoTheHeader)
{
    DeviceCore core;
    struct Case {
        uint8_t item;
        uint8_t slot;
        std::vector<uint8_t> payload;
    } cases[] = {
        {0xCC, 0, {0}},
        {4, 0, Hex({'M', 'P', 'Q', 'Z', '-', 'D', 'V', '2', '.', '0', '0'})},
        {0, 0, Hex({'P', 'r', 'e', 's', 'e', 't', ' ', '1', 0, 0, 0, 0, 0, 0, 0})},
        {0, 4, std::vector<uint8_t>(15, ' ')},
        {52, 0, {0}},
        {2, 0, Hex({1, 0, 3, 0, 255, 0, 0, 2})},
        {5, 0, Hex({60, 0, 0, 0, 0, 0, 1, 0})},
        {6, 0, Hex({3, 9, 4, 10, 15, 18, 22, 23})},
        {32, 0, std::vector<uint8_t>(8, ' ')},
        {3, 0, Hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255})},
        {64, 0, std::vector<uint8_t>(66, 0)},
        {77, 0, {}}, // not an item the device knows: an empty data reply
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.item));
        Frame reply = OnlyReply(core.Handle(Request(9, c.item, c.slot)));
        EXPECT_EQ(reply.command, dev::kReplyData);
        EXPECT_EQ(reply.type, 9);
        EXPECT_EQ(reply.channel, c.item);
        EXPECT_EQ(reply.slot, c.slot);
        EXPECT_EQ(reply.payload, c.payload);
    }
}

TEST(DeviceCoreRequests, DefaultImageLooksUnlockedWithDistinctRolesAndNoZeroFrequencies)
{
    for (int outputs : {6, 8}) {
        SCOPED_TRACE(outputs);
        // Built with 6 or 8 outputs, the identity follows the count.
        DeviceCore core(outputs);
        DeviceState s = core.Snapshot();
        EXPECT_EQ(s.m_identity, outputs == 6 ? "MDQZ-MV2.00" : "MPQZ-DV2.00");
        EXPECT_EQ(s.m_images[0][kLockMarkerOffset], 0x20);
        std::vector<uint8_t> roles;
        // Non-zero role bytes must be unique, and there must be exactly one per output.
        for (uint8_t r : s.m_outputMap)
            if (r != 0) {
                EXPECT_EQ(std::count(roles.begin(), roles.end(), r), 0);
                roles.push_back(r);
            }
        EXPECT_EQ(roles.size(), size_t(outputs));
        // An output block is 296 bytes, 37 rows of 8. The last byte of row 31 holds the block's
        // role, and the first 16-bit value of rows 0 to 30 must be non-zero.
        for (int o = 0; o < kOutBlocks; ++o) {
            const uint8_t* b = s.m_images[0].data() + kOutOffset + o * kOutBytes;
            EXPECT_EQ(b[31 * 8 + 7], s.m_outputMap[o]);
            for (int r = 0; r < 31; ++r)
                EXPECT_NE(platform::ReadLE16(b + r * 8), 0);
        }
        for (int m = 0; m < kMusicInputs; ++m)
            for (int r = 0; r < 31; ++r)
                EXPECT_NE(platform::ReadLE16(s.m_images[0].data() + kMusicOffset + m * kMusicBytes + r * 8), 0);
    }
}

TEST(DeviceCoreWrites, WrittenDataReadsBack)
{
    DeviceCore core;
    auto row = Pattern(8, 1);
    auto music = Pattern(288, 2);
    auto out = Pattern(296, 3);
    auto name = Hex({'S', 't', 'a', 'g', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    EXPECT_EQ(OnlyReply(core.Handle(Write(4, 7, out))).command, dev::kReplyAck);
    EXPECT_EQ(OnlyReply(core.Handle(Write(3, 5, music))).command, dev::kReplyAck);
    // A single-row write to row 36 of output 2 lands at `kOutOffset` + 2 × `kOutBytes` + 36 × 8,
    // and the ack echoes row 36.
    Frame ack = OnlyReply(core.Handle(Write(4, 2, row, 0, 36)));
    EXPECT_EQ(ack.command, dev::kReplyAck);
    EXPECT_EQ(ack.row, 36);
    EXPECT_TRUE(ack.payload.empty());
    EXPECT_EQ(OnlyReply(core.Handle(Write(9, 0, name))).command, dev::kReplyAck);
    EXPECT_EQ(OnlyReply(core.Handle(Write(9, 6, Hex({1, 2, 3, 4, 5, 6, 7, 8})))).command, dev::kReplyAck);
    EXPECT_EQ(OnlyReply(core.Handle(Write(9, 64, Pattern(66, 9)))).command, dev::kReplyAck);
    EXPECT_EQ(OnlyReply(core.Handle(Write(9, 52, {4}))).command, dev::kReplyAck);

    // Row 0x77 reads a block without making it current.
    EXPECT_EQ(OnlyReply(core.Handle(Request(4, 7, 0, 0x77))).payload, out);
    EXPECT_EQ(OnlyReply(core.Handle(Request(3, 5, 0, 0x77))).payload, music);
    EXPECT_EQ(core.ImageBytes(0, kOutOffset + 2 * kOutBytes + 36 * 8, 8), row);
    // A name is written as 16 bytes but reads back as its first 15.
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 0))).payload, std::vector<uint8_t>(name.begin(), name.begin() + 15));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 6))).payload, Hex({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 64))).payload, Pattern(66, 9));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 52))).payload, Hex({4}));
    // Effect blocks travel as their first 96 bytes.
    EXPECT_EQ(OnlyReply(core.Handle(Write(2, 0, Pattern(96, 4)))).command, dev::kReplyAck);
    EXPECT_EQ(core.ImageBytes(0, kEffectOffset, 96), Pattern(96, 4));
}

TEST(DeviceCoreWrites, InputSourceWriteShowsInTheNextStatusAtOnce)
{
    DeviceCore core;
    // The source written here shows in status bytes 14 and 15 of the very next request.
    core.Handle(Write(9, 2, Hex({4, 0, 3, 0, 2, 0, 0, 2})));
    auto status = OnlyReply(core.Handle(Request(9, 3))).payload;
    ASSERT_EQ(status.size(), 16u);
    EXPECT_EQ(status[14], 4);
    EXPECT_EQ(status[15], 2);
    // A change made on the device itself, and the level lamps.
    core.SetInputSource(5, 255);
    // Lamp i appears at status byte 6 + i: lamp 7 at byte 13 here, lamp 0 at byte 6 in the reset
    // test.
    core.SetLamp(7, 0x49);
    status = OnlyReply(core.Handle(Request(9, 3))).payload;
    EXPECT_EQ(status[14], 5);
    EXPECT_EQ(status[15], 255);
    EXPECT_EQ(status[13], 0x49);
    EXPECT_EQ(core.Snapshot().m_sysInput[0], 5);
}

TEST(DeviceCoreWrites, MalformedWritesAreRefusedAndChangeNothing)
{
    DeviceCore core;
    const DeviceState before = core.Snapshot();
    // Each of these is refused with a retry reply that echoes its item, and none of them changes
    // the image, levels or current preset.
    const Frame bad[] = {
        Write(4, 8, Pattern(296, 1)),          // no output 8
        Write(3, 6, Pattern(288, 1)),          // no music input 6
        Write(4, 0, Pattern(295, 1)),          // short block
        Write(4, 0, Pattern(8, 1), 0, 37),     // no row 37
        Write(4, 0, Pattern(296, 1), 7),       // no slot 7
        Write(9, 5, Pattern(7, 1)),            // short item
        Write(9, 52, {7}),                     // no preset 7
        Write(9, 0, Pattern(15, 1)),           // a name is 16 bytes
        Write(9, 99, Pattern(8, 1)),           // unknown item
        Write(5, 0, Pattern(8, 1)),            // unknown block type
    };
    for (const auto& f : bad) {
        // `Describe` labels the failing frame in the test output.
        SCOPED_TRACE(f.Describe());
        Frame r = OnlyReply(core.Handle(f));
        EXPECT_EQ(r.command, dev::kReplyRetry);
        EXPECT_EQ(r.channel, f.channel);
    }
    const DeviceState after = core.Snapshot();
    EXPECT_EQ(after.m_images, before.m_images);
    EXPECT_EQ(after.m_sysLevel, before.m_sysLevel);
    EXPECT_EQ(after.m_curPreset, before.m_curPreset);
}

TEST(DeviceCoreWrites, FramesForAnotherAddressGetNoReply)
{
    DeviceCore core;
    Frame f = Write(9, 5, Pattern(8, 1));
    // A frame for address 2 is counted as received but is neither answered nor stored, so level 0
    // keeps its default of 60.
    f.address = 2;
    EXPECT_TRUE(core.Handle(f).frames.empty());
    EXPECT_EQ(core.Snapshot().m_sysLevel[0], 60);
    EXPECT_EQ(core.FramesReceived(), 1u);
}

TEST(DeviceCorePresets, StoreReadRecallAndDelete)
{
    DeviceCore core;
    auto stored = Pattern(296, 5);
    auto current = core.ImageBytes(0, kOutOffset + kOutBytes, kOutBytes);
    auto storedName = Hex({'L', 'i', 'v', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // Store: the block lands in preset 3 only.
    core.Handle(Write(9, 0, storedName, 3));
    EXPECT_EQ(OnlyReply(core.Handle(Write(4, 1, stored, 3))).command, dev::kReplyAck);
    EXPECT_EQ(core.ImageBytes(0, kOutOffset + kOutBytes, kOutBytes), current);

    // Read without recall: row 0x77 and slot 3, nothing changes.
    Frame read = OnlyReply(core.Handle(Request(4, 1, 3, 0x77)));
    EXPECT_EQ(read.payload, stored);
    EXPECT_EQ(read.slot, 3);
    EXPECT_EQ(read.row, 0x77);
    EXPECT_EQ(core.ImageBytes(0, kOutOffset + kOutBytes, kOutBytes), current);
    EXPECT_EQ(core.Snapshot().m_curPreset, 0);

    // Recall: row 0 and slot 3 make the block current and preset 3 the playing one.
    for (int twice = 0; twice < 2; ++twice) {
        Frame recall = OnlyReply(core.Handle(Request(4, 1, 3, 0)));
        EXPECT_EQ(recall.payload, stored);
        EXPECT_EQ(recall.slot, 3);
        EXPECT_EQ(recall.row, 0);
        EXPECT_EQ(core.ImageBytes(0, kOutOffset + kOutBytes, kOutBytes), stored);
        EXPECT_EQ(core.Snapshot().m_curPreset, 3);
    }
    EXPECT_EQ(core.DuplicateFrames(), 1u);

    // Delete: a name of 16 NULs; the preset's data stays.
    core.Handle(Write(9, 0, std::vector<uint8_t>(16, 0), 3));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 0, 3))).payload, std::vector<uint8_t>(15, 0));
    EXPECT_EQ(OnlyReply(core.Handle(Request(4, 1, 3, 0x77))).payload, stored);
}

TEST(DeviceCorePassword, ProtectedDeviceHandsOutPasswordAndSwitch)
{
    DeviceCore core;
    // Item 32 gives the password padded with NULs, and byte 7 of item 5 holds the protection
    // switch.
    core.SetPassword("123456", true);
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 32))).payload, Hex({'1', '2', '3', '4', '5', '6', 0, 0}));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 5))).payload[7], 1);

    // The program sets a new one, then deletes it (a space and NULs), then turns the switch off.
    core.Handle(Write(9, 32, Hex({'a', 'b', 'c', 0, 0, 0, 0, 0})));
    EXPECT_EQ(core.Snapshot().m_password, (std::array<uint8_t, 8>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
    core.Handle(Write(9, 32, Hex({0x20, 0, 0, 0, 0, 0, 0, 0})));
    core.Handle(Write(9, 5, Hex({60, 0, 0, 0, 0, 0, 1, 0})));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 32))).payload, Hex({0x20, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 5))).payload[7], 0);
}

TEST(DeviceCorePassword, FactoryResetClearsPasswordAndPresetsButKeepsIdentity)
{
    DeviceCore core(6);
    core.SetPassword("654321", true);
    core.Handle(Write(4, 0, Pattern(296, 1), 2));
    core.Handle(Write(9, 52, {2}));
    // Writing eight zeros to item 96 is the factory reset. It is acknowledged, clears the password
    // to spaces, zeroes level byte 7, selects preset 0 and restores preset 2's defaults, while
    // identity and output count stay.
    EXPECT_EQ(OnlyReply(core.Handle(Write(9, 96, std::vector<uint8_t>(8, 0)))).command, dev::kReplyAck);
    DeviceState s = core.Snapshot();
    EXPECT_EQ(s.m_password, (std::array<uint8_t, 8>{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(s.m_sysLevel[7], 0);
    EXPECT_EQ(s.m_curPreset, 0);
    EXPECT_EQ(s.m_images[2], DeviceState::Defaults(6).m_images[2]);
    EXPECT_EQ(s.m_identity, "MDQZ-MV2.00");
    EXPECT_EQ(s.m_outputs, 6);
}

// A factory reset restores settings only: the quick-select mode table keeps
// what was written and the level lamps keep showing the signal.
TEST(DeviceCorePassword, FactoryResetKeepsModeTableAndLamps)
{
    DeviceCore core;
    core.Handle(Write(9, 64, Pattern(66, 9)));
    core.SetLamp(0, 0x47);
    core.Handle(Write(9, 2, Hex({4, 0, 3, 0, 2, 0, 0, 2})));
    core.Handle(Write(9, 96, std::vector<uint8_t>(8, 0)));
    EXPECT_EQ(OnlyReply(core.Handle(Request(9, 64))).payload, Pattern(66, 9));
    auto status = OnlyReply(core.Handle(Request(9, 3))).payload;
    ASSERT_EQ(status.size(), 16u);
    EXPECT_EQ(status[6], 0x47);
    // After the reset, byte 14 reads 1, not the 4 written before.
    EXPECT_EQ(status[14], 1) << "the source follows the restored SysInput";
    EXPECT_EQ(status[15], 255);
}

// The output count follows the model name in the identity, whatever its
// version; a factory reset then lays out that many roles.
TEST(DeviceCorePassword, OutputCountFollowsTheIdentity)
{
    struct Case {
        int start;
        const char* identity;
        int outputs;
    } cases[] = {
        {8, "MDQZ-MV2.00", 6}, {8, "MDQZ-MV1.00", 6}, {6, "MPQZ-DV1.00", 8},
        {6, "MPQZ-DV2.0Z", 8}, {6, "XXXX-DV2.00", 6}, {8, "MDQZ", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        DeviceCore core(c.start);
        core.SetIdentity(c.identity);
        // The reset then lays out the default roles for the resulting count.
        core.Handle(Write(9, 96, std::vector<uint8_t>(8, 0)));
        DeviceState s = core.Snapshot();
        EXPECT_EQ(s.m_identity, c.identity);
        EXPECT_EQ(s.m_outputs, c.outputs);
        EXPECT_EQ(s.m_outputMap, DeviceState::Defaults(c.outputs).m_outputMap);
    }
}

TEST(DeviceCoreCounters, CountsByCommandAndWaitsForFramesFromAnotherThread)
{
    DeviceCore core;
    // The core is fed from a second thread while the main thread blocks in `WaitForFrames`, which
    // waits up to 5000 ms for a count or for frames matching a filter.
    std::thread sender([&] {
        for (int i = 0; i < 5; ++i)
            core.Handle(Request(9, 3));
        core.Handle(Write(9, 5, Pattern(8, 1)));
    });
    EXPECT_TRUE(core.WaitForFrames(6, 5000));
    EXPECT_TRUE(core.WaitForFrames({.command = dev::kCmdWrite, .type = 9, .channel = 5}, 1, 5000));
    sender.join();
    EXPECT_EQ(core.CountByCommand(dev::kCmdRequest), 5u);
    EXPECT_EQ(core.CountByCommand(dev::kCmdWrite), 1u);
    EXPECT_EQ(core.CountFrames({.type = 9, .channel = 3}), 5u);
    // Five identical requests count as four duplicates, each one after the first.
    EXPECT_EQ(core.DuplicateFrames(), 4u);
    // Only six frames arrived, so waiting for seven fails after the 20 ms timeout.
    EXPECT_FALSE(core.WaitForFrames(7, 20));
    core.ClearLog();
    EXPECT_EQ(core.FramesReceived(), 0u);
    EXPECT_TRUE(core.Log().empty());
}

TEST(DeviceCoreCounters, TraceHasOneLinePerFrameAndReply)
{
    DeviceCore core;
    std::vector<std::string> lines;
    // `SetTrace` takes one line per received frame ("<-") and per reply ("->"). A silenced frame
    // notes its fault and that no reply was sent.
    core.SetTrace([&](const std::string& l) { lines.push_back(l); });
    core.Handle(Request(9, 0xCC));
    core.AddFault({FailureMode::Silence, 1});
    core.Handle(Request(9, 3));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "<- A2 9/204 s0 r0 N=8");
    EXPECT_EQ(lines[1], "-> 53 9/204 s0 r0 N=1");
    EXPECT_EQ(lines[2], "<- A2 9/3 s0 r0 N=8  [silence]  (no reply)");
}

// Every fault knob, as the core plans it; the adapters' tests show each on the wire.
TEST(DeviceCoreFaults, EachKnobShapesTheReply)
{
    auto decodeKinds = [](const std::vector<uint8_t>& bytes) {
        std::vector<DecodeEvent::Kind> kinds;
        for (auto& ev : DecodeAll(bytes))
            kinds.push_back(ev.kind);
        return kinds;
    };
    using K = DecodeEvent::Kind;
    {
        DeviceCore core;
        // A count of 2 silences two frames and the third is answered again. A silenced write is
        // still stored.
        core.AddFault({FailureMode::Silence, 2});
        EXPECT_TRUE(core.Handle(Request(9, 3)).frames.empty());
        EXPECT_TRUE(core.Handle(Write(9, 5, Pattern(8, 1))).frames.empty());
        EXPECT_EQ(core.Snapshot().m_sysLevel[0], Pattern(8, 1)[0]) << "a silent device still stores";
        EXPECT_EQ(core.Handle(Request(9, 3)).frames.size(), 1u);
    }
    {
        DeviceCore core;
        // A reply delay of 250 ms is carried in the plan's `delayMs`.
        core.AddFault({FailureMode::ReplyDelay, -1, {}, 250});
        EXPECT_EQ(core.Handle(Request(9, 3)).delayMs, 250u);
    }
    {
        DeviceCore core;
        // `RetryOnce` puts a retry reply before the real one, for one frame only.
        core.AddFault({FailureMode::RetryOnce, 1});
        auto plan = core.Handle(Request(9, 5));
        ASSERT_EQ(plan.frames.size(), 2u);
        EXPECT_EQ(OnlyReply({{plan.frames[0]}}).command, dev::kReplyRetry);
        EXPECT_EQ(OnlyReply({{plan.frames[0]}}).channel, 5);
        EXPECT_EQ(OnlyReply({{plan.frames[1]}}).payload.size(), 8u);
        EXPECT_EQ(core.Handle(Request(9, 5)).frames.size(), 1u);
    }
    {
        DeviceCore core;
        core.AddFault({FailureMode::RetryAlways});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(OnlyReply(core.Handle(Write(9, 5, Pattern(8, 1)))).command, dev::kReplyRetry);
        // Level 0 keeps its default of 60 because every write was refused.
        EXPECT_EQ(core.Snapshot().m_sysLevel[0], 60) << "a refused write stores nothing";
    }
    {
        DeviceCore core;
        core.AddFault({FailureMode::BadChecksum, 1});
        EXPECT_EQ(decodeKinds(core.Handle(Request(9, 4)).frames[0]), std::vector<K>{K::BadChecksum});
    }
    {
        DeviceCore core;
        core.AddFault({FailureMode::EmptyPayload, 1});
        Frame r = OnlyReply(core.Handle(Request(9, 4)));
        EXPECT_EQ(r.command, dev::kReplyData);
        EXPECT_TRUE(r.payload.empty());
    }
    {
        DeviceCore core;
        core.AddFault({FailureMode::WrongCommand, 1});
        EXPECT_EQ(OnlyReply(core.Handle(Request(9, 4))).command, kBadReplyCommand);
    }
    {
        DeviceCore core;
        core.AddFault({FailureMode::OversizedLength, 1});
        auto bytes = core.Handle(Request(4, 0, 0, 0x77)).frames[0];
        EXPECT_EQ(platform::ReadLE16(&bytes[12]), 1000);
        EXPECT_EQ(decodeKinds(bytes), std::vector<K>{K::Oversized});
    }
    {
        DeviceCore core;
        // The 27-byte reply (11 payload bytes plus 16 of framing) is cut into pieces of 4: six
        // full and one of 3, sent 30 ms apart.
        core.AddFault({FailureMode::SplitReply, 1, {}, 30, 4});
        auto plan = core.Handle(Request(9, 4));
        EXPECT_EQ(plan.pieceGapMs, 30u);
        auto pieces = plan.Pieces();
        EXPECT_EQ(pieces.size(), 7u); // 27 bytes in pieces of 4
        std::vector<uint8_t> joined;
        for (auto& p : pieces)
            joined.insert(joined.end(), p.begin(), p.end());
        EXPECT_EQ(joined, plan.frames[0]);
    }
    {
        DeviceCore core;
        // The retry and the data reply travel in a single piece that decodes as two frames.
        core.AddFault({FailureMode::MergedReplies, 1});
        auto pieces = core.Handle(Request(9, 4)).Pieces();
        ASSERT_EQ(pieces.size(), 1u);
        auto ev = DecodeAll(pieces[0]);
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_EQ(ev[0].frame.command, dev::kReplyRetry);
        EXPECT_EQ(ev[1].frame.payload.size(), 11u);
    }
    {
        // Stray bytes before the reply, none of which starts a frame.
        DeviceCore core;
        core.AddFault({FailureMode::GarbagePrefix, 1});
        auto bytes = core.Handle(Request(9, 4)).frames.at(0);
        auto clean = core.Handle(Request(9, 4)).frames.at(0);
        // The clean reply must end the prefixed bytes. The first sync sequence starts exactly
        // where it begins, so no stray byte starts a frame.
        ASSERT_GT(bytes.size(), clean.size());
        EXPECT_NE(bytes[0], 0x6D);
        EXPECT_TRUE(std::equal(clean.begin(), clean.end(), bytes.end() - clean.size()));
        const uint8_t sync[] = {0x6D, 0x6D, 0x6D, 0xEE};
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin(sync), std::end(sync)) - bytes.begin(),
                  std::ptrdiff_t(bytes.size() - clean.size()));
        auto ev = DecodeAll(bytes);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].frame.payload.size(), 11u);
        // `DescribeBytes` names the reply and counts the 8 stray bytes before it.
        EXPECT_EQ(DescribeBytes(bytes), "53 9/4 s0 r0 N=11 after 8 stray bytes");
    }
    {
        DeviceCore core;
        // `DropConnection` gives a plan with `drop` set and no frames.
        core.AddFault({FailureMode::DropConnection, 1});
        auto plan = core.Handle(Request(9, 3));
        EXPECT_TRUE(plan.drop);
        EXPECT_TRUE(plan.frames.empty());
    }
}

TEST(DeviceCoreFaults, FilterLimitsAFaultToMatchingFrames)
{
    DeviceCore core;
    // Only frames of type 9, item 3 are silenced. Other frames pass untouched and do not use up
    // the count of 2, so the third matching request is answered.
    Fault f{FailureMode::Silence, 2};
    f.filter.type = 9;
    f.filter.channel = 3;
    core.AddFault(f);
    EXPECT_EQ(core.Handle(Request(9, 5)).frames.size(), 1u);
    EXPECT_TRUE(core.Handle(Request(9, 3)).frames.empty());
    EXPECT_EQ(core.Handle(Write(9, 5, Pattern(8, 1))).frames.size(), 1u);
    EXPECT_TRUE(core.Handle(Request(9, 3)).frames.empty());
    EXPECT_EQ(core.Handle(Request(9, 3)).frames.size(), 1u);
}

TEST(DeviceCoreFaults, BadFramesAreSilentUnlessAskedToRetry)
{
    DeviceCore core;
    FrameDecoder d;
    auto bad = Request(9, 5).Encode();
    bad[bad.size() - 2] ^= 0x10;
    // A corrupted frame is answered with nothing by default.
    EXPECT_TRUE(core.Receive(d, bad.data(), bad.size()).empty());
    core.SetRetryOnBadFrame(true);
    // With retry on, the same bytes get one retry reply echoing item 5.
    auto plans = core.Receive(d, bad.data(), bad.size());
    ASSERT_EQ(plans.size(), 1u);
    Frame r = OnlyReply(plans[0]);
    EXPECT_EQ(r.command, dev::kReplyRetry);
    EXPECT_EQ(r.channel, 5);
    // Both bad frames are counted as bad. Neither counts as received.
    EXPECT_EQ(core.BadFrames(), 2u);
    EXPECT_EQ(core.FramesReceived(), 0u);
}
