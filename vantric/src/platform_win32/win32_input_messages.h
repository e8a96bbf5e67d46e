// The Win32 input messages as the platform's message records
// (platform/platform_msg.h): what the SDL layer makes of its events, the Win32
// layer makes of raw input, key, character, IME and pointer messages.
#pragma once

#include <windows.h>

#include "core/types.h"

// Asks for the keyboards' and mice's raw input while `window` is in front.
void platform_register_raw_input(HWND window);

// The USB HID usage of a set-1 make code (E0-prefixed when `extended`); 0 for a key without one.
u32 platform_key_usage(u32 make_code, bool extended);

// The record the hooks get for a message from the thread's queue: raw input,
// key, character and pointer messages translated, the rest as they are. False
// when the message reaches no hook (the first half of a surrogate pair, raw
// input of no key or a key without a usage). Records a translated message
// points to stay valid until the next call.
bool platform_translate_message(const MSG* in, MSG* out);

// The record the hooks get for an IME message the window procedure received:
// WM_IME_COMPOSITION with the composition whenever it changes, and one
// WM_IME_ENDCOMPOSITION once it is empty again; false for none.
bool platform_ime_message(HWND window, UINT message, LPARAM lparam, MSG* out);
