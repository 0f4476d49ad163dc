#pragma once
// What the link knows of the unit it reaches: everything the window shows of
// it (the current setting's music input and output blocks, the input and
// level items, the output map, the password, the current preset and the
// names of the setting and of the stored presets) plus its identity, as the
// link last read or wrote them. The reply parser keeps it from data replies,
// from the writes the unit acknowledged and from the source each status
// report gives, with the bytes as they travel (a locked setting's outputs
// stay scrambled). After the link's own reconnect the transfer thread reads
// the same items back and compares: every module answers at the same
// address, so a unit that differs in any of it is another unit, whatever it
// shares with the old one. Only the frame in flight at the drop may have
// changed the unit meanwhile: the link sends one frame at a time, and those
// behind it never left the program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/PresetImage.h"

class CSendData;

class CUnitMark {
public:
    // One bit per field.
    enum Field : uint32_t {
        kIdentity = 1u << 0,
        kMap = 1u << 1,
        kPassword = 1u << 2,
        kInput = 1u << 3,
        kLevel = 1u << 4,
        kCurPreset = 1u << 5,
        kNameFirst = 1u << 6,                            // slot s's name is kNameFirst << s (0: the setting)
        kMusicFirst = kNameFirst << (kPresetSlots + 1),  // music input i is kMusicFirst << i
        kOutFirst = kMusicFirst << kMusicInputs,         // output o is kOutFirst << o
    };
    static constexpr int kFieldCount = 6 + (kPresetSlots + 1) + kMusicInputs + kMaxOutputs;
    static constexpr uint32_t kAllFields = (1u << kFieldCount) - 1;

    // What a frame may change on the unit, should it have gone out with its
    // answer lost (the frame in flight when the link dropped).
    struct Change {
        uint32_t field = 0;
        size_t offset = 0;          // where `bytes` stand in the field
        std::vector<uint8_t> bytes; // what the unit holds there once the frame is taken
        // The unit's bytes cannot be known (a recall copies a stored preset
        // the link has not read): any bytes may be the same unit's.
        bool unknown = false;
        // The unit's bytes are gone and none are written (a factory reset):
        // the link forgets the field; a reset not yet answered gives no
        // bytes the unit may hold instead of the old ones.
        bool forgotten = false;
    };
    static std::vector<Change> ChangesBy(const CSendData& frame);

    // A request that reads one field back.
    struct Request {
        int type = 0;    // kBlockSystem, kBlockMusic or kBlockOut
        int channel = 0; // the system item, or the block's channel
        int slot = 0;    // the name's slot
    };

    CUnitMark() = default;
    CUnitMark(const CUnitMark& other);
    CUnitMark& operator=(const CUnitMark& other);

    // Forgets every field (a new link).
    void Clear();
    // While the link reads its unit (at a connect, or again after a factory
    // reset) the mark does not yet hold all that tells the unit apart: a
    // reconnect meanwhile cannot tell the same unit from another one.
    void BeginRead();
    void EndRead();
    bool Reading() const;
    // A data reply: `type`, `channel`, `row` and `slot` as the reply's header
    // carries them. A block of the current setting (read, or recalled from a
    // stored preset, which also makes that preset the current one) and the
    // system items above are taken.
    void TakeReply(int type, int channel, int row, int slot, const uint8_t* payload, size_t length);
    // A write the unit acknowledged: takes what it wrote, a row into its block.
    void TakeWrite(const CSendData& frame);
    // A status report: the source (0..6) and the second source the unit plays
    // now, whatever its panel chose, go into item 2 as the link knows it; a
    // second source the item does not know (6..254) is none. A source
    // outside 0..6 changes nothing, nor does a report before item 2 is read.
    void TakeReportedSource(int source, int second);
    uint32_t KnownFields() const;
    // The bytes of one field as last read or written; empty when not known.
    std::vector<uint8_t> Bytes(uint32_t field) const;
    // The requests that read `fields` back, in the connect's order.
    static std::vector<Request> Requests(uint32_t fields);
    // Whether `readBack` may be this mark's unit in every field both know:
    // each of its rows (a system item as a whole) holds this mark's bytes or
    // those one of the `inFlight` changes leaves there. `inFlight` holds
    // what the frame in flight at the drop may have changed, and nothing
    // of the frames queued behind it: a field only they would change holds
    // the old bytes on the same unit. The input source and the second source
    // are left out: the unit's panel changes them, and the status report
    // brings them to the window.
    bool Agrees(const CUnitMark& readBack, const std::vector<Change>& inFlight) const;

private:
    static int IndexOf(uint32_t field);
    static uint32_t SystemField(int item, int slot);
    static uint32_t BlockField(int type, int channel);
    static size_t LengthOf(uint32_t field);
    void Take(uint32_t field, const uint8_t* payload, size_t length);
    void Apply(const Change& change);
    bool FieldAgrees(uint32_t field, const std::vector<uint8_t>& theirs, const std::vector<Change>& inFlight) const;

    mutable std::mutex m_mutex;
    uint32_t m_known = 0;
    bool m_reading = false;
    // Indexed by the field's bit number.
    std::array<std::vector<uint8_t>, kFieldCount> m_bytes;
};
