#include "link/UnitMark.h"

#include <bit>

#include "model/SendData.h"

namespace {

// A name is read back as its first 15 bytes; it is written with a NUL after them.
constexpr size_t kNameCompared = kImageNameSize - 1;

size_t LengthOf(uint32_t field)
{
    if (field == CUnitMark::kIdentity)
        return kIdentitySize;
    if (field == CUnitMark::kMap || field == CUnitMark::kPassword)
        return kDevicePasswordField; // both are 8 bytes
    return kNameCompared;
}

} // namespace

CUnitMark::CUnitMark(const CUnitMark& other)
{
    std::lock_guard lock(other.m_mutex);
    m_known = other.m_known;
    m_reading = other.m_reading;
    m_bytes = other.m_bytes;
}

CUnitMark& CUnitMark::operator=(const CUnitMark& other)
{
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

uint32_t CUnitMark::FieldOf(int item, int slot)
{
    switch (item) {
    case SYS_ITEM_IDENTITY: return slot == 0 ? kIdentity : 0;
    case SYS_ITEM_OUTPUT_MAP: return slot == 0 ? kMap : 0;
    case SYS_ITEM_PASSWORD: return slot == 0 ? kPassword : 0;
    case SYS_ITEM_NAME: return slot >= 1 && slot <= kPresetSlots ? kNameFirst << (slot - 1) : 0;
    default: return 0;
    }
}

std::vector<uint8_t>& CUnitMark::Bytes(uint32_t field) { return m_bytes[size_t(std::countr_zero(field))]; }

const std::vector<uint8_t>& CUnitMark::Bytes(uint32_t field) const
{
    return m_bytes[size_t(std::countr_zero(field))];
}

void CUnitMark::TakeReply(int item, int slot, const uint8_t* payload, size_t length)
{
    const uint32_t field = FieldOf(item, slot);
    if (!field || !payload)
        return;
    // A reply of another length is kept whole: it then differs from any
    // reply of the expected length.
    const size_t kept = length >= LengthOf(field) ? LengthOf(field) : length;
    std::lock_guard lock(m_mutex);
    Bytes(field).assign(payload, payload + kept);
    m_known |= field;
}

void CUnitMark::TakeWrite(const CSendData& frame)
{
    const uint8_t* f = frame.GetData();
    const int len = frame.GetLen();
    if (!f || len < int(dev::kFrameHeaderSize) || f[4] != dev::kCmdWrite || f[7] != kBlockSystem)
        return;
    if (f[8] == SYS_ITEM_FACTORY_RESET) {
        // The unit is back at its factory settings: only its identity is still known.
        std::lock_guard lock(m_mutex);
        m_known &= kIdentity;
        return;
    }
    const size_t payload = size_t(f[12] | (f[13] << 8));
    if (dev::kFrameHeaderSize + payload > size_t(len))
        return;
    TakeReply(f[8], f[6], f + dev::kFrameHeaderSize, payload);
}

uint32_t CUnitMark::FieldsWrittenBy(const CSendData& frame)
{
    const uint8_t* f = frame.GetData();
    if (!f || frame.GetLen() < int(dev::kFrameHeaderSize) || f[4] != dev::kCmdWrite || f[7] != kBlockSystem)
        return 0;
    if (f[8] == SYS_ITEM_FACTORY_RESET)
        return kAllFields & ~kIdentity;
    return FieldOf(f[8], f[6]);
}

uint32_t CUnitMark::KnownFields() const
{
    std::lock_guard lock(m_mutex);
    return m_known;
}

std::vector<std::pair<int, int>> CUnitMark::Requests(uint32_t fields)
{
    std::vector<std::pair<int, int>> requests;
    if (fields & kIdentity)
        requests.emplace_back(SYS_ITEM_IDENTITY, 0);
    if (fields & kMap)
        requests.emplace_back(SYS_ITEM_OUTPUT_MAP, 0);
    if (fields & kPassword)
        requests.emplace_back(SYS_ITEM_PASSWORD, 0);
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        if (fields & (kNameFirst << (slot - 1)))
            requests.emplace_back(SYS_ITEM_NAME, slot);
    return requests;
}

bool CUnitMark::Agrees(const CUnitMark& readBack, uint32_t fields) const
{
    std::scoped_lock lock(m_mutex, readBack.m_mutex);
    const uint32_t compared = fields & m_known & readBack.m_known;
    for (uint32_t rest = compared; rest; rest &= rest - 1) {
        const uint32_t field = rest & ~(rest - 1);
        if (Bytes(field) != readBack.Bytes(field))
            return false;
    }
    return true;
}
