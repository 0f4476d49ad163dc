#pragma once
// Generated update files for the firmware tests: a DSP part, an MCU part or
// both, filled with a position-dependent pattern so that any lost, repeated
// or shifted chunk shows. Header-only.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fwtest {

constexpr size_t kDspImage = 0x3FFFF;

inline uint8_t PatternByte(size_t i, uint8_t seed)
{
    return uint8_t((i * 7 + (i >> 8) * 13 + seed) & 0xFF);
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = PatternByte(i, seed);
    return v;
}

// "WMCU" and an MCU image of mcuBytes (start record included).
inline std::vector<uint8_t> McuFile(size_t mcuBytes, uint8_t seed = 1)
{
    std::vector<uint8_t> f{'W', 'M', 'C', 'U'};
    const auto image = Pattern(mcuBytes, seed);
    f.insert(f.end(), image.begin(), image.end());
    return f;
}

// "WDSP", the DSP image, one spare byte, and "WMCU" with an MCU image when
// mcuBytes is nonzero.
inline std::vector<uint8_t> DspFile(size_t mcuBytes = 0, uint8_t seed = 2)
{
    std::vector<uint8_t> f{'W', 'D', 'S', 'P'};
    const auto dsp = Pattern(kDspImage, seed);
    f.insert(f.end(), dsp.begin(), dsp.end());
    f.push_back(0);
    if (mcuBytes) {
        const auto mcu = McuFile(mcuBytes, uint8_t(seed + 1));
        f.insert(f.end(), mcu.begin(), mcu.end());
    }
    return f;
}

// The MCU image a file holds (after its tag).
inline std::vector<uint8_t> McuImageOf(const std::vector<uint8_t>& file)
{
    const size_t from = file.size() >= 0x40004 ? 0x40008 : 4;
    return std::vector<uint8_t>(file.begin() + long(from), file.end());
}

inline std::vector<uint8_t> DspImageOf(const std::vector<uint8_t>& file)
{
    return std::vector<uint8_t>(file.begin() + 4, file.begin() + 4 + long(kDspImage));
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace fwtest
