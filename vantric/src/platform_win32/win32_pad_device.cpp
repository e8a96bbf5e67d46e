// Pad devices over XInput 1.4 and DirectInput 8. The four XInput user slots
// are game controllers (read into the controller state, with rumble); every
// other game device DirectInput lists is a joystick, read raw. DirectInput
// also lists the XInput pads: those, whose device path holds "IG_" (in any
// letter case), are left to XInput. The only code that talks to XInput and DirectInput.
#include "platform_win32/win32_pad_device.h"

#include <string.h>

#include "core/log.h"
#include "platform/pad_device.h"
#include "platform/platform.h"

namespace {

enum : i32 {
  PAD_XINPUT_SLOTS = 4,     // instance ids 0-3 are the XInput slots
  PAD_DINPUT_FIRST_ID = 16,  // DirectInput devices count from here
  PAD_DINPUT_CAPACITY = 16,  // devices listed at once
};

// What XInput reports for every slot: the vendor and product of the wired
// Xbox 360 controller, whose layout the mappings give.
constexpr u16 k_xinput_vendor = 0x045E, k_xinput_product = 0x028E;

struct dinput_entry_t {
  GUID instance;
  i32 instance_id;
  u16 vendor, product;
};

}  // namespace

struct pad_device_t {
  i32 instance_id;  // -1: the record is free
  IDirectInputDevice8W* dinput;  // null for an XInput slot
};

static const pad_win32_api_t k_system_api = {XInputGetState, XInputSetState, DirectInput8Create};

static struct {
  const pad_win32_api_t* api = &k_system_api;
  bool started;
  IDirectInput8W* dinput;
  pad_device_t devices[PAD_DEVICE_CAPACITY];
  dinput_entry_t listed[PAD_DINPUT_CAPACITY];  // the attached DirectInput joysticks of the last listing
  i32 listed_count;
  dinput_entry_t known[PAD_DINPUT_CAPACITY];  // every device seen, so a device keeps its id
  i32 known_count;
  i32 next_id;
  u8 xinput_attached[PAD_XINPUT_SLOTS];
} s_pads;

// Whether the DirectInput device is an XInput pad (its interface path names it).
static bool pad_is_xinput(IDirectInput8W* dinput, const GUID& instance) {
  IDirectInputDevice8W* device = nullptr;
  if (FAILED(dinput->CreateDevice(instance, &device, nullptr))) return false;
  DIPROPGUIDANDPATH path = {};
  path.diph.dwSize = sizeof path;
  path.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  path.diph.dwHow = DIPH_DEVICE;
  bool xinput = false;
  if (SUCCEEDED(device->GetProperty(DIPROP_GUIDANDPATH, &path.diph))) {
    // Paths come in either letter case: "IG_" is looked for in an upper-case copy.
    path.wszPath[MAX_PATH - 1] = L'\0';
    CharUpperW(path.wszPath);
    xinput = wcsstr(path.wszPath, L"IG_") != nullptr;
  }
  device->Release();
  return xinput;
}

static BOOL CALLBACK pad_list_device(const DIDEVICEINSTANCEW* instance, void*) {
  if (s_pads.listed_count >= PAD_DINPUT_CAPACITY) return DIENUM_STOP;
  if (pad_is_xinput(s_pads.dinput, instance->guidInstance)) return DIENUM_CONTINUE;
  dinput_entry_t* known = nullptr;
  for (i32 i = 0; i < s_pads.known_count; ++i) {
    if (IsEqualGUID(s_pads.known[i].instance, instance->guidInstance)) known = &s_pads.known[i];
  }
  if (!known) {
    if (s_pads.known_count >= PAD_DINPUT_CAPACITY) return DIENUM_CONTINUE;
    known = &s_pads.known[s_pads.known_count++];
    // The product GUID holds the USB product id in its first word's high half and the vendor in its low half.
    *known = {instance->guidInstance, s_pads.next_id++, (u16)(instance->guidProduct.Data1 & 0xFFFF),
              (u16)(instance->guidProduct.Data1 >> 16)};
  }
  s_pads.listed[s_pads.listed_count++] = *known;
  return DIENUM_CONTINUE;
}

// Lists what is attached now: the connected XInput slots and the DirectInput joysticks.
static void pad_refresh() {
  for (i32 slot = 0; slot < PAD_XINPUT_SLOTS; ++slot) {
    XINPUT_STATE state;
    s_pads.xinput_attached[slot] = s_pads.api->xinput_get_state((DWORD)slot, &state) == ERROR_SUCCESS ? 1 : 0;
  }
  s_pads.listed_count = 0;
  if (s_pads.dinput) {
    s_pads.dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, pad_list_device, nullptr, DIEDFL_ATTACHEDONLY);
  }
}

void pad_device_use_api(const pad_win32_api_t* api) {
  if (s_pads.started) {
    for (pad_device_t& d : s_pads.devices) pad_device_close(&d);
    if (s_pads.dinput) s_pads.dinput->Release();
  }
  const pad_win32_api_t* chosen = api ? api : &k_system_api;
  s_pads = {};
  s_pads.api = chosen;
}

bool pad_device_init() {
  if (s_pads.started) return true;
  for (pad_device_t& d : s_pads.devices) d = {-1, nullptr};
  s_pads.next_id = PAD_DINPUT_FIRST_ID;
  if (FAILED(s_pads.api->dinput_create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                (void**)&s_pads.dinput, nullptr))) {
    s_pads.dinput = nullptr;
    LOG_WARN(g_log_input, "DirectInput 8 did not start: only XInput pads are read");
  }
  s_pads.started = true;
  return true;
}

i32 pad_device_count() {
  if (!s_pads.started) return 0;
  pad_refresh();
  i32 count = s_pads.listed_count;
  for (u8 attached : s_pads.xinput_attached) count += attached;
  return count;
}

bool pad_device_describe(i32 index, pad_device_info_t* out) {
  if (!s_pads.started || index < 0) return false;
  for (i32 slot = 0; slot < PAD_XINPUT_SLOTS; ++slot) {
    if (!s_pads.xinput_attached[slot]) continue;
    if (index-- == 0) {
      *out = {slot, k_xinput_vendor, k_xinput_product, 1};
      return true;
    }
  }
  if (index >= s_pads.listed_count) return false;
  const dinput_entry_t& entry = s_pads.listed[index];
  *out = {entry.instance_id, entry.vendor, entry.product, 0};
  return true;
}

static const dinput_entry_t* pad_known(i32 instance_id) {
  for (i32 i = 0; i < s_pads.known_count; ++i) {
    if (s_pads.known[i].instance_id == instance_id) return &s_pads.known[i];
  }
  return nullptr;
}

// Axes over -4096..4096, as the joystick state reads them.
static void pad_set_ranges(IDirectInputDevice8W* device) {
  static const DWORD k_axes[] = {DIJOFS_X, DIJOFS_Y, DIJOFS_Z, DIJOFS_RX, DIJOFS_RY, DIJOFS_RZ};
  for (DWORD axis : k_axes) {
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -4096;
    range.lMax = 4096;
    device->SetProperty(DIPROP_RANGE, &range.diph);
  }
}

pad_device_t* pad_device_open(i32 instance_id, bool as_controller) {
  if (!s_pads.started) return nullptr;
  pad_device_t* device = nullptr;
  for (pad_device_t& d : s_pads.devices) {
    if (d.instance_id < 0) {
      device = &d;
      break;
    }
  }
  if (!device) return nullptr;
  if (instance_id >= 0 && instance_id < PAD_XINPUT_SLOTS) {
    if (!as_controller) return nullptr;
    *device = {instance_id, nullptr};
    return device;
  }
  const dinput_entry_t* entry = pad_known(instance_id);
  if (as_controller || !entry || !s_pads.dinput) return nullptr;
  IDirectInputDevice8W* dinput = nullptr;
  if (FAILED(s_pads.dinput->CreateDevice(entry->instance, &dinput, nullptr))) return nullptr;
  // Read in the background, whether or not the window has focus; shared with other programs.
  if (FAILED(dinput->SetDataFormat(&c_dfDIJoystick2)) ||
      FAILED(dinput->SetCooperativeLevel((HWND)s_platform.window, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE))) {
    LOG_WARN(g_log_input, "pad %d not opened", instance_id);
    dinput->Release();
    return nullptr;
  }
  pad_set_ranges(dinput);
  dinput->Acquire();
  *device = {instance_id, dinput};
  return device;
}

void pad_device_close(pad_device_t* device) {
  if (!device || device->instance_id < 0) return;
  if (device->dinput) {
    device->dinput->Unacquire();
    device->dinput->Release();
  } else {
    XINPUT_VIBRATION still = {0, 0};
    s_pads.api->xinput_set_state((DWORD)device->instance_id, &still);
  }
  *device = {-1, nullptr};
}

bool pad_device_attached(const pad_device_t* device) {
  if (!device || device->instance_id < 0) return false;
  if (!device->dinput) {
    XINPUT_STATE state;
    return s_pads.api->xinput_get_state((DWORD)device->instance_id, &state) == ERROR_SUCCESS;
  }
  return SUCCEEDED(device->dinput->Poll()) || SUCCEEDED(device->dinput->Acquire());
}

bool pad_device_read_joystick(const pad_device_t* device, pad_joystick_state_t* out) {
  memset(out, 0, sizeof(*out));
  for (u32& pov : out->pov) pov = PAD_POV_CENTRED;
  if (!device || device->instance_id < 0 || !device->dinput) return false;
  IDirectInputDevice8W* dinput = device->dinput;
  DIJOYSTATE2 state;
  if (FAILED(dinput->Poll())) dinput->Acquire();
  if (FAILED(dinput->GetDeviceState(sizeof state, &state))) return false;
  out->lx = state.lX, out->ly = state.lY, out->lz = state.lZ;
  out->lrx = state.lRx, out->lry = state.lRy, out->lrz = state.lRz;
  for (i32 i = 0; i < PAD_JOYSTICK_POV_COUNT; ++i) {
    // A centred hat reads 0xFFFF in its low word, whatever its high word holds.
    out->pov[i] = (state.rgdwPOV[i] & 0xFFFF) == 0xFFFF ? PAD_POV_CENTRED : state.rgdwPOV[i];
  }
  for (i32 i = 0; i < PAD_JOYSTICK_BUTTON_COUNT; ++i) out->buttons[i] = state.rgbButtons[i] & 0x80;
  return true;
}

bool pad_device_read_controller(const pad_device_t* device, pad_controller_state_t* out) {
  *out = pad_controller_state_t{};
  if (!device || device->instance_id < 0 || device->dinput) return false;
  XINPUT_STATE state;
  if (s_pads.api->xinput_get_state((DWORD)device->instance_id, &state) != ERROR_SUCCESS) return false;
  // The controller state's button word and axes are XInput's own.
  const XINPUT_GAMEPAD& pad = state.Gamepad;
  out->buttons = pad.wButtons & (u16)~PAD_CONTROLLER_TOUCHPAD;
  out->left_trigger = pad.bLeftTrigger;
  out->right_trigger = pad.bRightTrigger;
  out->thumb_lx = pad.sThumbLX, out->thumb_ly = pad.sThumbLY;
  out->thumb_rx = pad.sThumbRX, out->thumb_ry = pad.sThumbRY;
  out->has_touchpad = 0;
  return true;
}

bool pad_device_rumble(pad_device_t* device, u16 low, u16 high) {
  if (!device || device->instance_id < 0 || device->dinput) return false;
  XINPUT_VIBRATION vibration = {low, high};
  return s_pads.api->xinput_set_state((DWORD)device->instance_id, &vibration) == ERROR_SUCCESS;
}
