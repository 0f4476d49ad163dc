#pragma once
// Fixture step the data-root tests share: a blank current image, eight
// outputs, offline and unlocked, and the start-up tables built again.
#include <cstring>

#include "model/Globals.h"
#include "model/InitData.h"

namespace testing_model {

inline void ResetModelGlobals()
{
    std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
    g_nOutChannels = 8;
    g_bOnline = 0;
    g_bDataLocked = 0;
    InitData();
}

} // namespace testing_model
