#pragma once
// The dialer's keypad. It has the telephone keypad's behaviour and methods,
// inherited, so a replacement installed on it overrides them here only.

#include "TPPhonePad.h"

class DialerPhonePad : public TPPhonePad {
    OBJECT_CLASS(DialerPhonePad, TPPhonePad)
};
