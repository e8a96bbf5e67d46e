// The Win32 form of the platform layer: what it adds to platform/platform.h
// for code that knows it runs on Windows (the OpenGL backend's context, the
// Windows tests).
//
// The window is one Win32 window of class and caption `title` with a
// 1280x720 client area; its procedure handles the few messages the loop
// cares about and forwards size, focus, device and dropped-file messages to
// the hooks. Every message the frame loop takes from the thread's queue
// reaches the hooks as a MSG (platform_msg_t has its layout): input messages
// translated into the platform's records (win32_input_messages.h), the rest
// as they are.
#pragma once

#include <windows.h>

#include "platform/platform.h"

// The window procedure of the platform's window class.
LRESULT CALLBACK platform_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The thread timer that runs frames while Windows runs its modal size/move
// loop; does nothing when a frame is already running on this thread.
void CALLBACK platform_size_move_timer(HWND window, UINT message, UINT_PTR id, DWORD time);

// The window style the record starts with: caption, system menu and minimise
// box, no sizing border and no maximise box.
enum : u32 { PLATFORM_WINDOW_STYLE = 0x00CA0000 };
