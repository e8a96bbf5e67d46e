// The system calls the Win32 pad devices (platform/pad_device.h) make:
// XInput's state and vibration and DirectInput's creation, the system's own
// unless a test gives doubles of them.
#pragma once

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <xinput.h>

struct pad_win32_api_t {
  DWORD(WINAPI* xinput_get_state)(DWORD slot, XINPUT_STATE* state);
  DWORD(WINAPI* xinput_set_state)(DWORD slot, XINPUT_VIBRATION* vibration);
  HRESULT(WINAPI* dinput_create)(HINSTANCE instance, DWORD version, REFIID interface_id, void** out, IUnknown* outer);
};

// Test seam: the pad devices call `api` from here on (null: the system's),
// and every device and listing is forgotten, so pad_device_init starts afresh.
void pad_device_use_api(const pad_win32_api_t* api);
