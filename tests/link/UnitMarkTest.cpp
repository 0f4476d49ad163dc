// What the link knows of its unit and how a unit read back after a reconnect
// is judged against it: each row of a block and each system item holds the
// bytes the link last read or wrote, or those the frame in flight at the
// drop leaves (a link sends one frame at a time: the frames queued behind it
// never left, so they give nothing); the panel's source is left out; a
// recall in flight leaves its block open and nothing else; a factory reset
// in flight gives no bytes of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "devsim/Frame.h"
#include "link/UnitMark.h"
#include "model/SendData.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<CSendData> Frame(uint8_t command, uint8_t type, uint8_t channel, uint8_t row, uint8_t slot, Bytes payload)
{
    devsim::Frame f;
    f.command = command;
    f.type = type;
    f.channel = channel;
    f.row = row;
    f.slot = slot;
    f.payload = std::move(payload);
    Bytes bytes = f.Encode();
    auto d = std::make_unique<CSendData>();
    d->SetLen(int(bytes.size()));
    d->SetData(std::move(bytes));
    return d;
}

std::unique_ptr<CSendData> RowWrite(int output, int row, uint8_t value)
{
    return Frame(0xA1, kBlockOut, uint8_t(output), uint8_t(row), 0, Bytes(8, value));
}

// What `frame`, in flight when the link dropped, may have changed on the unit.
std::vector<CUnitMark::Change> InFlight(const std::unique_ptr<CSendData>& frame) { return CUnitMark::ChangesBy(*frame); }

// A unit as the link read it: output 0's block, item 2 and the name of preset 3.
struct Unit {
    Bytes out0 = Bytes(kOutBlockSize, 0x11);
    Bytes input = {1, 0, 3, 0, 255, 0, 0, 2};
    Bytes name3 = Bytes(15, 'a');

    CUnitMark Read() const
    {
        CUnitMark mark;
        mark.TakeReply(kBlockOut, 0, 0x77, 0, out0.data(), out0.size());
        mark.TakeReply(kBlockSystem, SYS_ITEM_INPUT, 0, 0, input.data(), input.size());
        mark.TakeReply(kBlockSystem, SYS_ITEM_NAME, 0, 3, name3.data(), name3.size());
        return mark;
    }
};

struct Case {
    const char* what;
    std::function<void(Unit&)> unitNow;       // what the unit holds when read back
    std::vector<CUnitMark::Change> inFlight;  // what the frame in flight at the drop may change
    bool same;
};

TEST(UnitMarkTest, AUnitReadBackIsTheSameUnitOnlyWhereEveryRowHoldsKnownBytesOrThoseOfTheFrameInFlight)
{
    const Case cases[] = {
        {"the same bytes", [](Unit&) {}, {}, true},
        {"one row of a block differs", [](Unit& u) { u.out0[31 * 8 + 2] = 0x90; }, {}, false},
        {"a stored name differs", [](Unit& u) { u.name3[0] = 'b'; }, {}, false},
        {"the row the write in flight leaves", [](Unit& u) { std::fill_n(u.out0.begin() + 31 * 8, 8, 0x22); },
         InFlight(RowWrite(0, 31, 0x22)), true},
        {"the old row with its write in flight", [](Unit&) {},
         InFlight(RowWrite(0, 31, 0x22)), true},
        {"another row than the one in flight", [](Unit& u) { std::fill_n(u.out0.begin() + 30 * 8, 8, 0x22); },
         InFlight(RowWrite(0, 31, 0x22)), false},
        {"the panel's source and second source", [](Unit& u) { u.input[0] = 4; u.input[4] = 2; }, {}, true},
        {"item 2's layout", [](Unit& u) { u.input[1] = 2; }, {}, false},
        {"any block with its recall in flight", [](Unit& u) { u.out0.assign(kOutBlockSize, 0x33); },
         InFlight(Frame(0xA2, kBlockOut, 0, 0, 2, Bytes(8, 0))), true},
        {"another field than the recall in flight", [](Unit& u) { u.name3[0] = 'b'; },
         InFlight(Frame(0xA2, kBlockOut, 0, 0, 2, Bytes(8, 0))), false},
        {"a block whose recall is only queued", [](Unit& u) { u.out0.assign(kOutBlockSize, 0x33); },
         InFlight(Frame(0xA2, kBlockMusic, 0, 0, 2, Bytes(8, 0))), false},
        {"a reset unit with the reset in flight", [](Unit& u) { u.name3.assign(15, ' '); },
         InFlight(Frame(0xA1, kBlockSystem, SYS_ITEM_FACTORY_RESET, 0, 0, Bytes(8, 0))), false},
    };
    const CUnitMark mark = Unit().Read();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit now;
        c.unitNow(now);
        EXPECT_EQ(mark.Agrees(now.Read(), c.inFlight), c.same);
    }
}

TEST(UnitMarkTest, AcknowledgedWritesAndRecallsChangeTheMarkAsTheUnitDoes)
{
    CUnitMark mark = Unit().Read();
    Unit now;
    // A row write lands in its block.
    mark.TakeWrite(*RowWrite(0, 5, 0x44));
    std::fill_n(now.out0.begin() + 5 * 8, 8, 0x44);
    EXPECT_TRUE(mark.Agrees(now.Read(), {}));
    // A recall's block becomes the setting's and its preset the current one.
    const Bytes recalled(kOutBlockSize, 0x55);
    mark.TakeReply(kBlockOut, 0, 0, 4, recalled.data(), recalled.size());
    now.out0 = recalled;
    CUnitMark readBack = now.Read();
    const uint8_t preset = 4;
    readBack.TakeReply(kBlockSystem, SYS_ITEM_CUR_PRESET, 0, 0, &preset, 1);
    EXPECT_TRUE(mark.Agrees(readBack, {}));
    EXPECT_TRUE(mark.KnownFields() & CUnitMark::kCurPreset);
    // A stored preset's block read as it is changes nothing.
    mark.TakeReply(kBlockOut, 0, 0x77, 2, Bytes(kOutBlockSize, 0x66).data(), kOutBlockSize);
    EXPECT_TRUE(mark.Agrees(readBack, {}));
    // A factory reset forgets all but the identity; a new link forgets everything.
    mark.TakeWrite(*Frame(0xA1, kBlockSystem, SYS_ITEM_FACTORY_RESET, 0, 0, Bytes(8, 0)));
    EXPECT_EQ(mark.KnownFields() & ~uint32_t(CUnitMark::kIdentity), 0u);
    mark.Clear();
    EXPECT_EQ(mark.KnownFields(), 0u);
    EXPECT_EQ(CUnitMark::Requests(mark.KnownFields()).size(), 0u);
}

// A status report gives the source the unit plays, its panel's choice
// included: item 2 as the link knows it takes it, as a code the item knows.
TEST(UnitMarkTest, AStatusReportGivesItem2TheSourceTheUnitPlays)
{
    const struct {
        const char* what;
        int source, second;
        Bytes input; // item 2 as the mark holds it after the report
    } cases[] = {
        {"a source and a second source", 2, 4, {2, 0, 3, 0, 4, 0, 0, 2}},
        {"off, with no second source", 6, 255, {6, 0, 3, 0, 255, 0, 0, 2}},
        {"a second source the item does not know is none", 3, 6, {3, 0, 3, 0, 255, 0, 0, 2}},
        {"a source outside the item's codes changes nothing", 7, 2, Unit().input},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUnitMark mark = Unit().Read();
        mark.TakeReportedSource(c.source, c.second);
        EXPECT_EQ(mark.Bytes(CUnitMark::kInput), c.input);
    }
    // Before the connect has read item 2 there is nothing to change.
    CUnitMark unread;
    unread.TakeReportedSource(2, 4);
    EXPECT_FALSE(unread.KnownFields() & CUnitMark::kInput);
}

TEST(UnitMarkTest, TheReadBackAsksForWhatTheMarkKnowsWithTheConnectsOwnRequests)
{
    const CUnitMark mark = Unit().Read();
    const std::vector<CUnitMark::Request> requests = CUnitMark::Requests(mark.KnownFields());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].channel, SYS_ITEM_NAME);
    EXPECT_EQ(requests[0].slot, 3);
    EXPECT_EQ(requests[1].channel, SYS_ITEM_INPUT);
    EXPECT_EQ(requests[2].type, kBlockOut);
    EXPECT_EQ(requests[2].channel, 0);
}

} // namespace
