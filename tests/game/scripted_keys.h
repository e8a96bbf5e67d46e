// The keyboard keys of the pad buttons the scripted player holds: the keys
// the keyboard's hero plays with (jump on space, dodge on x, attack on c,
// super on z, the arrows), so that a run through a real program's keyboard
// presses what the harness's pad run presses.
#pragma once

#include "core/types.h"
#include "input/input.h"

struct scripted_key_t {
  u32 button;  // 1 << INPUT_BUTTON_*
  u32 key;     // INPUT_KEY_*
};

inline constexpr scripted_key_t k_scripted_keys[] = {
    {1u << INPUT_BUTTON_A, INPUT_KEY_SPACE},
    {1u << INPUT_BUTTON_B, INPUT_KEY_A + ('x' - 'a')},
    {1u << INPUT_BUTTON_X, INPUT_KEY_A + ('c' - 'a')},
    {1u << INPUT_BUTTON_Y, INPUT_KEY_A + ('z' - 'a')},
    {1u << INPUT_BUTTON_LEFT_SHOULDER, INPUT_KEY_BACKSPACE},
    {1u << INPUT_BUTTON_RIGHT_SHOULDER, INPUT_KEY_PAGE_DOWN},
    {1u << INPUT_BUTTON_BACK, INPUT_KEY_TAB},
    {1u << INPUT_BUTTON_START, INPUT_KEY_ESCAPE},
    {1u << INPUT_BUTTON_DPAD_UP, INPUT_KEY_UP},
    {1u << INPUT_BUTTON_DPAD_DOWN, INPUT_KEY_DOWN},
    {1u << INPUT_BUTTON_DPAD_LEFT, INPUT_KEY_LEFT},
    {1u << INPUT_BUTTON_DPAD_RIGHT, INPUT_KEY_RIGHT},
};
