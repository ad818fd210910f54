#pragma once
// Colours from numbers: 0xRRGGBB, opaque.

#include <cstdint>

#include "runtime/Ref.h"
#include "uikit/UIColor.h"

// colorWithHexValue: red from bits 16-23, green 8-15, blue 0-7; higher bits
// are ignored.
Ref<UIColor> colorWithHexValue(int32_t value);
