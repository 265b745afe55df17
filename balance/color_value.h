// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// An RGB colour as the settings store keeps it: red in the lowest byte, then green, then blue,
// and 0 in the top byte (hex 00BBGGRR).
using ColorValue = std::int32_t;

// The colours a result is shown in, read from the settings just before each calculation.
struct OutcomeColors {
    ColorValue surplus = 0;
    ColorValue deficit = 0;
    ColorValue zero = 0;
};
