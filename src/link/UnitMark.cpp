/*
 * Keeps a record of the unit's contents, one byte vector per field bit, filled from read replies
 * (TakeReply) and from frames the link sends (TakeWrite). ChangesBy turns a sent frame into the
 * field changes it implies, Apply puts one into the record, and Agrees with FieldAgrees compares
 * the record to a fresh read-back while letting changes still in flight explain a difference.
 * Requests lists the reads that fetch a set of fields. A field counts only while its bit is in
 * m_known; m_mutex guards m_known, m_reading and m_bytes, and Take, Apply and FieldAgrees expect
 * it already held.
 */
#include "link/UnitMark.h"

#include <algorithm>
#include <bit>

#include "model/Globals.h"
#include "model/LegalRanges.h"
#include "model/SendData.h"

namespace {

// A name is read back as its first 15 bytes; it is written with a NUL after them.
constexpr size_t kNameCompared = kImageNameSize - 1;
// Item 2's bytes that the unit's panel changes: the source and the second source.
constexpr size_t kInputSourceByte = 0;
constexpr size_t kInputSecondSourceByte = 4;

bool IsBlockType(int type) { return type == kBlockMusic || type == kBlockOut; }

} // namespace

// Only the source is locked; the new object keeps its own fresh mutex rather than a copy.
CUnitMark::CUnitMark(const CUnitMark& other)
{
    std::lock_guard lock(other.m_mutex);
    m_known = other.m_known;
    m_reading = other.m_reading;
    m_bytes = other.m_bytes;
}

CUnitMark& CUnitMark::operator=(const CUnitMark& other)
{
    // Returns early on self-assignment, as scoped_lock would otherwise lock the same mutex twice.
    if (this == &other)
        return *this;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_known = other.m_known;
    m_reading = other.m_reading;
    m_bytes = other.m_bytes;
    return *this;
}

void CUnitMark::Clear()
{
    std::lock_guard lock(m_mutex);
    m_known = 0;
    m_reading = false;
    for (auto& bytes : m_bytes)
        bytes.clear();
}

void CUnitMark::BeginRead()
{
    std::lock_guard lock(m_mutex);
    m_reading = true;
}

void CUnitMark::EndRead()
{
    std::lock_guard lock(m_mutex);
    m_reading = false;
}

bool CUnitMark::Reading() const
{
    std::lock_guard lock(m_mutex);
    return m_reading;
}

// Takes a single-bit field; the index is the bit's position, so 0b1000 gives 3.
int CUnitMark::IndexOf(uint32_t field) { return std::countr_zero(field); }

uint32_t CUnitMark::SystemField(int item, int slot)
{
    if (item == SYS_ITEM_NAME)
        return slot >= 0 && slot <= kPresetSlots ? kNameFirst << slot : 0;
    if (slot != 0)
        return 0;
    switch (item) {
    case SYS_ITEM_IDENTITY: return kIdentity;
    case SYS_ITEM_OUTPUT_MAP: return kMap;
    case SYS_ITEM_PASSWORD: return kPassword;
    case SYS_ITEM_INPUT: return kInput;
    case SYS_ITEM_LEVEL: return kLevel;
    case SYS_ITEM_CUR_PRESET: return kCurPreset;
    default: return 0;
    }
}

uint32_t CUnitMark::BlockField(int type, int channel)
{
    if (type == kBlockMusic && channel >= 0 && channel < kMusicInputs)
        return kMusicFirst << channel;
    if (type == kBlockOut && channel >= 0 && channel < kMaxOutputs)
        return kOutFirst << channel;
    return 0;
}

// Relies on the bit order: output bits sit above music bits, music above name bits, and names
// above the single items. So kMusicFirst << 2 is below kOutFirst and gets the music block size.
size_t CUnitMark::LengthOf(uint32_t field)
{
    if (field >= kOutFirst)
        return kOutBlockSize;
    if (field >= kMusicFirst)
        return kMusicBlockSize;
    if (field >= kNameFirst)
        return kNameCompared;
    switch (field) {
    case kIdentity: return kIdentitySize;
    case kCurPreset: return 1;
    default: return kDevicePasswordField; // the map, the password, items 2 and 5: 8 bytes each
    }
}

std::vector<CUnitMark::Change> CUnitMark::ChangesBy(const CSendData& frame)
{
    const uint8_t* f = frame.GetData();
    const int len = frame.GetLen();
    // A frame shorter than its header implies no change.
    if (!f || len < int(dev::kFrameHeaderSize))
        return {};
    // The payload length is little-endian in bytes 12 and 13: 0x10 then 0x01 gives 272.
    const int command = f[4], slot = f[6], type = f[7], channel = f[8], row = f[9];
    const size_t n = size_t(f[12] | (f[13] << 8));
    // A payload that would run past the frame implies nothing.
    if (dev::kFrameHeaderSize + n > size_t(len))
        return {};
    const uint8_t* p = f + dev::kFrameHeaderSize;
    const std::vector<uint8_t> payload(p, p + n);

    if (command == dev::kCmdRequest) {
        // A recall: the stored preset's block becomes the current one, and
        // the unit plays that preset.
        const uint32_t field = BlockField(type, channel);
        if (!field || row != 0 || slot < 1 || slot > kPresetSlots)
            return {};
        // Both changes carry no bytes, so Apply drops the current block; the second records slot
        // as the current preset.
        return {Change{field, 0, {}, true, false}, Change{kCurPreset, 0, {uint8_t(slot)}, false, false}};
    }
    if (command != dev::kCmdWrite)
        return {};
    if (IsBlockType(type)) {
        const uint32_t field = BlockField(type, channel);
        // Only slot 0, the current block, is recorded.
        if (!field || slot != 0)
            return {}; // a stored preset's block: not what the window shows
        const size_t length = LengthOf(field);
        // A one-row write lands at row times kRowSize; a write of the whole block must start at
        // row 0.
        if (n == size_t(kRowSize) && size_t(row) < length / kRowSize)
            return {Change{field, size_t(row) * kRowSize, payload, false, false}};
        if (row == 0 && n == length)
            return {Change{field, 0, payload, false, false}};
        return {};
    }
    if (type != kBlockSystem)
        return {};
    if (channel == SYS_ITEM_FACTORY_RESET) {
        std::vector<Change> changes;
        // A factory reset forgets every bit from kMap up to the last bit in kAllFields.
        for (uint32_t field = kMap; field & kAllFields; field <<= 1)
            changes.push_back(Change{field, 0, {}, false, true});
        return changes;
    }
    const uint32_t field = SystemField(channel, slot);
    // The unit stores a write of its item's own size only.
    if (!field || field == kIdentity)
        return {};
    // A name is written at kImageNameSize bytes but kept at its compared length, so the payload is
    // cut to LengthOf.
    const size_t written = field >= kNameFirst ? kImageNameSize : LengthOf(field);
    if (n != written)
        return {};
    return {Change{field, 0, std::vector<uint8_t>(p, p + LengthOf(field)), false, false}};
}

void CUnitMark::Take(uint32_t field, const uint8_t* payload, size_t length)
{
    // A reply of another length is kept whole: it then differs from any
    // reply of the expected length.
    const size_t kept = std::min(length, LengthOf(field));
    m_bytes[size_t(IndexOf(field))].assign(payload, payload + kept);
    // The field counts as known even when the reply was shorter than expected.
    m_known |= field;
}

void CUnitMark::TakeReply(int type, int channel, int row, int slot, const uint8_t* payload, size_t length)
{
    // A null payload with length 0 still records an empty, known field.
    if (!payload && length)
        return;
    std::lock_guard lock(m_mutex);
    if (type == kBlockSystem) {
        if (const uint32_t field = SystemField(channel, slot))
            Take(field, payload, length);
        return;
    }
    const uint32_t field = BlockField(type, channel);
    // A block reply read with kRowRequestStored for a nonzero slot is ignored.
    if (!field || (row == dev::kRowRequestStored && slot != 0))
        return; // a stored preset read as it is
    Take(field, payload, length);
    // A row-0 reply naming slot 1 to kPresetSlots also records it as the current preset: slot 3
    // stores byte 3.
    if (row == 0 && slot >= 1 && slot <= kPresetSlots) {
        const uint8_t preset = uint8_t(slot);
        Take(kCurPreset, &preset, 1);
    }
}

void CUnitMark::Apply(const Change& change)
{
    std::vector<uint8_t>& mine = m_bytes[size_t(IndexOf(change.field))];
    if (change.unknown || change.forgotten) {
        m_known &= ~change.field;
        mine.clear();
        return;
    }
    const size_t length = LengthOf(change.field);
    // A whole write replaces the bytes and makes the field known; bytes past its length are
    // ignored.
    if (change.offset == 0 && change.bytes.size() >= length) {
        mine.assign(change.bytes.begin(), change.bytes.begin() + long(length));
        m_known |= change.field;
        return;
    }
    // A row lands in a block the link holds whole; in one it never read the
    // block stays unknown.
    if ((m_known & change.field) && mine.size() == length && change.offset + change.bytes.size() <= length)
        std::copy(change.bytes.begin(), change.bytes.end(), mine.begin() + long(change.offset));
}

void CUnitMark::TakeWrite(const CSendData& frame)
{
    const uint8_t* f = frame.GetData();
    // Only write frames are taken here, though ChangesBy also builds changes for a recall.
    if (!f || frame.GetLen() < int(dev::kFrameHeaderSize) || f[4] != dev::kCmdWrite)
        return;
    // ChangesBy reads only the frame, so it runs before the lock is taken.
    const std::vector<Change> changes = ChangesBy(frame);
    std::lock_guard lock(m_mutex);
    for (const Change& change : changes)
        Apply(change);
}

void CUnitMark::TakeReportedSource(int source, int second)
{
    constexpr int kSources = 7; // the six music inputs and off
    if (source < 0 || source >= kSources)
        return;
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t>& input = m_bytes[size_t(IndexOf(kInput))];
    // Only an item already known at full length is patched.
    if (!(m_known & kInput) || input.size() != LengthOf(kInput))
        return;
    input[kInputSourceByte] = uint8_t(source);
    // A second source that SecondSourceOfItem reports as none is stored as
    // legal::kSecondSourceNone.
    input[kInputSecondSourceByte] =
        uint8_t(SecondSourceOfItem(second) == kSecondSourceNone ? legal::kSecondSourceNone : second);
}

uint32_t CUnitMark::KnownFields() const
{
    std::lock_guard lock(m_mutex);
    return m_known;
}

std::vector<uint8_t> CUnitMark::Bytes(uint32_t field) const
{
    std::lock_guard lock(m_mutex);
    // Needs exactly one bit that is known; anything else gives an empty vector.
    if (std::popcount(field) != 1 || !(m_known & field))
        return {};
    return m_bytes[size_t(IndexOf(field))];
}

std::vector<CUnitMark::Request> CUnitMark::Requests(uint32_t fields)
{
    std::vector<Request> requests;
    // Requests come out in the order of the calls below, names slot 1 upward before slot 0,
    // whatever the bits' order.
    auto add = [&](uint32_t field, int type, int channel, int slot) {
        if (fields & field)
            requests.push_back({type, channel, slot});
    };
    add(kIdentity, kBlockSystem, SYS_ITEM_IDENTITY, 0);
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        add(kNameFirst << slot, kBlockSystem, SYS_ITEM_NAME, slot);
    add(kNameFirst, kBlockSystem, SYS_ITEM_NAME, 0);
    add(kCurPreset, kBlockSystem, SYS_ITEM_CUR_PRESET, 0);
    add(kInput, kBlockSystem, SYS_ITEM_INPUT, 0);
    add(kLevel, kBlockSystem, SYS_ITEM_LEVEL, 0);
    add(kMap, kBlockSystem, SYS_ITEM_OUTPUT_MAP, 0);
    add(kPassword, kBlockSystem, SYS_ITEM_PASSWORD, 0);
    for (int i = 0; i < kMusicInputs; ++i)
        add(kMusicFirst << i, kBlockMusic, i, 0);
    for (int o = 0; o < kMaxOutputs; ++o)
        add(kOutFirst << o, kBlockOut, o, 0);
    return requests;
}

bool CUnitMark::FieldAgrees(uint32_t field, const std::vector<uint8_t>& theirs, const std::vector<Change>& inFlight) const
{
    const std::vector<uint8_t>& mine = m_bytes[size_t(IndexOf(field))];
    // A change with this flag set makes any read-back of the field agree.
    for (const Change& change : inFlight)
        if (change.field == field && change.unknown)
            return true;
    const size_t length = LengthOf(field);
    // When either side is the wrong length, they agree only if equal or if an in-flight whole
    // write starting at offset 0 matches the read-back.
    if (mine.size() != length || theirs.size() != length) {
        if (mine == theirs)
            return true;
        for (const Change& change : inFlight)
            if (change.field == field && !change.forgotten && change.offset == 0 && change.bytes == theirs)
                return true;
        return false;
    }
    // Blocks row by row: each row may have been written on its own.
    const size_t unit = field >= kMusicFirst ? size_t(kRowSize) : length;
    for (size_t at = 0; at < length; at += unit) {
        const auto same = [&](const uint8_t* bytes) {
            for (size_t k = 0; k < unit; ++k) {
                const size_t i = at + k;
                // The bytes the unit's panel changes are not compared.
                if (field == kInput && (i == kInputSourceByte || i == kInputSecondSourceByte))
                    continue;
                if (bytes[k] != theirs[i])
                    return false;
            }
            return true;
        };
        if (same(mine.data() + at))
            continue;
        // A differing row still agrees when an in-flight change covers the whole row and matches
        // the read-back: with kRowSize 16, a change at offset 32 of 16 bytes covers the row at 32.
        const bool written = std::any_of(inFlight.begin(), inFlight.end(), [&](const Change& change) {
            return change.field == field && !change.forgotten && change.offset <= at
                && at + unit <= change.offset + change.bytes.size() && same(change.bytes.data() + (at - change.offset));
        });
        if (!written)
            return false;
    }
    return true;
}

bool CUnitMark::Agrees(const CUnitMark& readBack, const std::vector<Change>& inFlight) const
{
    std::scoped_lock lock(m_mutex, readBack.m_mutex);
    // Only fields both records know are compared. rest & ~(rest - 1) takes the lowest set bit:
    // 0b0110 gives 0b0010, and rest &= rest - 1 leaves 0b0100.
    for (uint32_t rest = m_known & readBack.m_known; rest; rest &= rest - 1) {
        const uint32_t field = rest & ~(rest - 1);
        if (!FieldAgrees(field, readBack.m_bytes[size_t(IndexOf(field))], inFlight))
            return false;
    }
    return true;
}
