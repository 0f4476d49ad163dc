/*
 * Builds and edits the simulated processor's stored state. FillImage writes one factory parameter
 * image from fixed band tables and row patterns. Defaults and FactoryReset apply that image to
 * every slot and reset the system items, and the setters keep derived bytes in step with their
 * sources. SyncStatusSource must run after m_sysInput changes, because the status report holds
 * copies of its source bytes rather than reading them when asked. BlockSpan maps a block type and
 * channel to a byte range within an image.
 */
#include "DeviceState.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace devsim {

namespace {

// Band frequencies for rows 0..30 of an output block, in row order; music blocks reuse entries
// 15..30 for their own rows 15..30, so music row 20 gets kOutBandFreq[20] = 2000.
constexpr uint16_t kOutBandFreq[31] = {31,   65,   125,  250,  500,  1000, 2000, 4000,  8000,  16000, 200,
                                       250,  315,  400,  500,  630,  800,  1000, 1250,  1600,  2000,  2500,
                                       3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
constexpr uint16_t kMusicBandFreq[15] = {20, 32, 53, 87, 143, 235, 386, 632, 1035, 1696, 2778, 4551, 7455, 12210,
                                         20000};
// One value per output, written into byte 7 of row 31 of each output block and copied whole into
// the output map; the six-output table leaves outputs 6 and 7 at 0.
constexpr uint8_t kRoles8[8] = {3, 9, 4, 10, 15, 18, 22, 23};
constexpr uint8_t kRoles6[8] = {3, 9, 4, 10, 22, 23, 0, 0};

// Band row: frequency, gain code 600 (0 dB), bandwidth 52, slope 0, type 0.
void WriteBand(uint8_t* row, uint16_t freq)
{
    platform::WriteLE16(row, freq);
    platform::WriteLE16(row + 2, 600);
    platform::WriteLE16(row + 4, 52);
    row[6] = 0;
    row[7] = 0;
}

// Copies the listed bytes to the start of row `row`. A list shorter than kRowBytes leaves the rest
// of the row as it was, which after the fill in FillImage is zero.
void SetRow(uint8_t* block, int row, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), block + row * kRowBytes);
}

void FillImage(Image& img, const uint8_t* roles, const char* name)
{
    img.fill(0);
    // At most kNameBytes - 1 = 15 characters are copied, so byte 15 keeps the 0 from the fill and
    // the name stays terminated; an empty name copies nothing.
    std::copy_n(name, std::min<size_t>(std::char_traits<char>::length(name), kNameBytes - 1), img.begin());
    for (int o = 0; o < kOutBlocks; ++o) {
        // Output o starts at kOutOffset + o * kOutBytes, so output 3 starts at 2024 + 3 * 296 =
        // 2912. Rows 0..30 hold bands and rows 31..36 hold fixed settings.
        uint8_t* b = img.data() + kOutOffset + o * kOutBytes;
        for (int r = 0; r < 31; ++r)
            WriteBand(b + r * kRowBytes, kOutBandFreq[r]);
        SetRow(b, 31, {0x01, 0x00, 0x58, 0x02, 0x00, 0x00, 0x00, roles[o]});
        SetRow(b, 32, {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01});
        SetRow(b, 33, {0x64, 0, 0, 0, 0, 0, 0, 0});
        SetRow(b, 34, {0xA4, 0x01, 0x38, 0x00, 0xF4, 0x01, 0x00, 0x00});
        SetRow(b, 35, {0xA4, 0x01, 0x38, 0x00, 0xF4, 0x01, 0x00, 0x00});
        // Byte 0 of output 0's name row is the lock marker: a space means unlocked.
        SetRow(b, 36, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00});
    }
    for (int m = 0; m < kMusicInputs; ++m) {
        uint8_t* b = img.data() + kMusicOffset + m * kMusicBytes;
        for (int r = 0; r < 31; ++r)
            WriteBand(b + r * kRowBytes, r < 15 ? kMusicBandFreq[r] : kOutBandFreq[r]);
        SetRow(b, 31, {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x58, 0x02});
        SetRow(b, 32, {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01});
        SetRow(b, 33, {40, 0, 0, 0, 0, 0, 0, 0});
        SetRow(b, 34, {0xF4, 0x01, 0, 0, 0, 0, 0, 0});
        SetRow(b, 35, {'M', 'u', 's', 'i', 'c', ' ', uint8_t('1' + m), 0});
    }
    // Microphone and effect blocks are never read by the program; give their
    // bands sane frequencies rather than zeros.
    for (int r = 0; r < 9; ++r)
        WriteBand(img.data() + kMicOffset + r * kRowBytes, kMusicBandFreq[r]);
    SetRow(img.data() + kMicOffset, 10, {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01});
    // Effect bands 0..2 get 100, 1000 and 10000; bands 3..14 take the music table from entry 3
    // onward.
    for (int r = 0; r < 15; ++r)
        WriteBand(img.data() + kEffectOffset + r * kRowBytes, r < 3 ? uint16_t(r == 0 ? 100 : r == 1 ? 1000 : 10000)
                                                                    : kMusicBandFreq[r]);
    SetRow(img.data() + kEffectOffset, 15, {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01});
}

} // namespace

DeviceState DeviceState::Defaults(int outputs, const std::string& identity)
{
    DeviceState s;
    // Any count other than 6 becomes 8. The identity is stored directly rather than through
    // SetIdentity, so the count is not derived from it.
    s.m_outputs = outputs == 6 ? 6 : 8;
    s.m_identity = identity;
    s.FactoryReset();
    return s;
}

void DeviceState::FactoryReset()
{
    const uint8_t* roles = m_outputs == 6 ? kRoles6 : kRoles8;
    FillImage(m_images[0], roles, "Preset 1");
    for (int s = 1; s < kSlots; ++s) {
        FillImage(m_images[s], roles, "");
        // A never-named stored preset: 15 spaces and a NUL.
        std::fill_n(m_images[s].begin(), kNameBytes - 1, uint8_t(' '));
    }
    m_sysInput = {1, 0, 3, 0, 255, 0, 0, 2};
    m_sysLevel = {60, 0, 0, 0, 0, 0, 1, 0};
    std::copy_n(roles, kSysItemBytes, m_outputMap.begin());
    // The mode table and the level lamps are not settings a factory reset
    // restores: the table keeps what was written, the lamps show the signal.
    m_curPreset = 0;
    SetPassword("", false);
    // Runs after m_sysInput is set, so status bytes 14 and 15 pick up its factory bytes 0 and 4,
    // which are 1 and 255.
    SyncStatusSource();
}

void DeviceState::SetIdentity(const std::string& identity)
{
    // The model name comes before the version ("MDQZ-MV" + "2.00"); a stranger
    // keeps the current count.
    constexpr size_t kModelChars = 7;
    m_identity = identity;
    // Only the first 7 characters are compared. An identity that matches neither model, including
    // one shorter than 7 characters, leaves m_outputs unchanged.
    if (identity.compare(0, kModelChars, kIdentity6, kModelChars) == 0)
        m_outputs = 6;
    else if (identity.compare(0, kModelChars, kIdentity8, kModelChars) == 0)
        m_outputs = 8;
}

void DeviceState::SetPassword(const std::string& password, bool protect)
{
    if (password.empty()) {
        m_password.fill(' ');
    } else {
        // A non-empty password is cut to 6 characters and padded with NULs, so "abcdefgh" is
        // stored as "abcdef" followed by two zero bytes.
        m_password.fill(0);
        std::copy_n(password.begin(), std::min<size_t>(password.size(), 6), m_password.begin());
    }
    m_sysLevel[kLevelPasswordSwitch] = protect ? 1 : 0;
}

void DeviceState::SyncStatusSource()
{
    m_status[kStatusSourceByte] = m_sysInput[kInputSource];
    m_status[kStatusSecondSourceByte] = m_sysInput[kInputSecondSource];
}

bool DeviceState::BlockSpan(uint8_t type, uint8_t channel, size_t& offset, size_t& size)
{
    switch (type) {
    case kTypeMic:
        offset = kMicOffset;
        size = kMicBytes;
        return true;
    case kTypeEffect:
        offset = kEffectOffset;
        size = kEffectBytes;
        return true;
    case kTypeMusic:
        if (channel >= kMusicInputs)
            return false;
        // For example, music channel 2 spans 296 + 2 * 288 = 872 up to 1160.
        offset = kMusicOffset + channel * kMusicBytes;
        size = kMusicBytes;
        return true;
    case kTypeOut:
        if (channel >= kOutBlocks)
            return false;
        offset = kOutOffset + channel * kOutBytes;
        size = kOutBytes;
        return true;
    default:
        return false;
    }
}

} // namespace devsim
