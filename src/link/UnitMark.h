#pragma once
// What tells one unit from another at the WiFi module's address (every
// module answers at the same one): the identity, the output map, the
// password and the stored presets' names, as the link last knew them from
// the unit's replies and from the writes it acknowledged. After the link's
// own reconnect the transfer thread reads them back and compares.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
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
        kNameFirst = 1u << 3, // stored preset 1; preset s is kNameFirst << (s - 1)
    };
    static constexpr uint32_t kAllFields = (kNameFirst << kPresetSlots) - 1;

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
    // A data reply to a request for system item `item` (the slot selects a
    // stored preset's name): takes the field it carries.
    void TakeReply(int item, int slot, const uint8_t* payload, size_t length);
    // A write the unit acknowledged: takes the fields it wrote.
    void TakeWrite(const CSendData& frame);
    // The fields a frame may change on the unit.
    static uint32_t FieldsWrittenBy(const CSendData& frame);
    uint32_t KnownFields() const;
    // The system requests (item, slot) that read `fields` back.
    static std::vector<std::pair<int, int>> Requests(uint32_t fields);
    // Whether `readBack` holds the same bytes as this mark in every field of
    // `fields` that both know.
    bool Agrees(const CUnitMark& readBack, uint32_t fields) const;

private:
    static uint32_t FieldOf(int item, int slot);
    std::vector<uint8_t>& Bytes(uint32_t field);
    const std::vector<uint8_t>& Bytes(uint32_t field) const;

    mutable std::mutex m_mutex;
    uint32_t m_known = 0;
    bool m_reading = false;
    // Indexed by the field's bit number.
    std::array<std::vector<uint8_t>, 3 + kPresetSlots> m_bytes;
};
