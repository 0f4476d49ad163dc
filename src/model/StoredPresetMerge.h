#pragma once
// Stored presets as the device keeps them, and what a file load writes into
// one. A stored preset holds its output blocks as they were sent: a setting
// stored while the data was locked keeps them scrambled with the lock mask,
// and output 0's lock marker says so. Every output of one preset is in the
// same lock state, or its recall would mix scrambled and plain outputs.
#include <cstdint>

#include "model/PresetImage.h"

// Whether a stored preset's output blocks are held scrambled: output 0's
// marker byte is the lock marker.
bool StoredOutputsLocked(const PresetImage& image);

// Turns an output block between its plain and its scrambled bytes; output
// 0's marker byte stays as it is, as frames and files carry it.
void FlipOutputLock(OutBlock& block, int output);

// A copy of `image` whose held output blocks are plain, for checking values
// and reading roles; a block that holds nothing stays as it is.
PresetImage PlainOutputsCopy(const PresetImage& image);

// Makes a stored preset that a file held whole for a device with `outputs`
// outputs. `preset` holds the file's blocks (its held outputs are the bits of
// `fileOutputs`); `device` is that stored preset as the device holds it. Each
// output the device has and the file lacked keeps the device's block, or gets
// its reset block (ResetOutputBlock, for the role `mapRoles` gives that
// output) where the device held nothing; it loses a role that an output the
// file held takes (a reset block is made for the role left), and is put into
// the preset's lock state. Returns a bit per such output
// whose block now differs from the device's: those must be sent.
uint8_t CompleteStoredPreset(PresetImage& preset, uint8_t fileOutputs, const PresetImage& device, int outputs,
                             const uint8_t* mapRoles);
