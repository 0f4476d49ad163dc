/*
 * Tests each music input and each output block of the image in turn and sets bit i (music) or bit
 * k (output) for each one that holds settings.
 */
#include "model/HeldBlocks.h"

#include "model/LegalRanges.h"

HeldBlocks HeldBlocksOf(const PresetImage& image)
{
    HeldBlocks held;
    for (int i = 0; i < kMusicInputs; ++i)
        if (legal::MusicBlockHeld(image.music[i]))
            held.music |= uint8_t(1u << i);
    for (int k = 0; k < kMaxOutputs; ++k)
        if (legal::OutBlockHeld(image.out[k]))
            held.out |= uint8_t(1u << k);
    return held;
}
