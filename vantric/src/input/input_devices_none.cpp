// Input devices for a build that reads none: the Windows build has no
// keyboard, mouse, pointer or pad reader, so the snapshot stays empty and
// input_message_hook ignores every message.
#include "input/input_devices.h"

#include "platform/platform.h"

// The hook still goes first into the table, where the other modules expect it.
void input_devices_init() { platform_add_message_hook(input_message_hook, nullptr); }

void input_build_key_table() {}

void input_message_hook(u32, void*, void*) {}

i32 input_staged_pointer(i32) { return -1; }

void input_scan_devices() {}

void input_poll_pads() {}
