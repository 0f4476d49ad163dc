#pragma once
// Small pieces the channel records share: the channel colour, the lock every
// record operation takes, and the texts of delay codes.
#include <cstdint>
#include <mutex>

#include <QString>

#include "link/SendDataQueue.h"

// A channel colour as red, green and blue (0x00BBGGRR, as the colour tables give it).
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return ColorRef(uint8_t(r)) | (ColorRef(uint8_t(g)) << 8) | (ColorRef(uint8_t(b)) << 16);
}

// Every record operation runs under the model lock (recursive, never held
// across I/O or a wait), so the transfer thread's scheduler and the UI thread's
// setters see each value together with its dirty flag.
using ModelLock = std::lock_guard<std::recursive_mutex>;

// A delay code counts samples at 48 kHz.
inline QString DelayCodeText(int code)
{
    return QString::asprintf("%0.2fms", code / 48.0);
}
