// The pad path of the Windows build over doubles of XInput and of
// DirectInput's COM interfaces (Wine offers no virtual pad): the input module
// finds an XInput pad and a DirectInput joystick, leaves DirectInput's view of
// the XInput pad alone, reads both into its pads as a player presses them,
// rumbles the XInput pad and frees it when it goes.
#include <gtest/gtest.h>

#include <string.h>

#include "input/input.h"
#include "input/input_devices.h"
#include "platform/platform.h"
#include "platform_win32/win32_pad_device.h"

namespace {

// ---- XInput ------------------------------------------------------------------

struct {
  // Indexed by XInput slot. A false entry makes both doubles answer ERROR_DEVICE_NOT_CONNECTED, so
  // clearing one is how the test unplugs a pad.
  bool connected[4];
  XINPUT_GAMEPAD pads[4];
  // Starts at a value that is no slot, so a rumble that never arrived can't pass for one sent to
  // slot 0.
  DWORD vibrated_slot = ~0u;
  XINPUT_VIBRATION vibration;
} s_xinput;

DWORD WINAPI fake_get_state(DWORD slot, XINPUT_STATE* state) {
  // The range check comes first, so a slot past 3 never indexes the arrays.
  if (slot >= 4 || !s_xinput.connected[slot]) return ERROR_DEVICE_NOT_CONNECTED;
  *state = {};
  // The packet number stays 0 from the clear above even when the pad changes, so a caller that
  // took an equal number to mean "nothing new" would miss the presses the test makes.
  state->Gamepad = s_xinput.pads[slot];
  return ERROR_SUCCESS;
}

DWORD WINAPI fake_set_state(DWORD slot, XINPUT_VIBRATION* vibration) {
  if (slot >= 4 || !s_xinput.connected[slot]) return ERROR_DEVICE_NOT_CONNECTED;
  // Recorded only past the connection check: a refused call leaves the last accepted slot and
  // speeds in place.
  s_xinput.vibrated_slot = slot;
  s_xinput.vibration = *vibration;
  return ERROR_SUCCESS;
}

// ---- DirectInput ---------------------------------------------------------------

// Two game devices: instance 1 is the XInput pad again (its path names "IG_"),
// instance 2 a joystick of a product without a mapping of its own.
constexpr u16 k_vendor = 0x1234, k_product = 0x5678;
// Shared by every fake device, whichever instance it was made for. The test fills it before
// input_update, and GetDeviceState copies it out whole.
DIJOYSTATE2 s_joystick_state;

// Only Data1 tells the instances apart, and it is the only field CreateDevice looks at.
GUID instance_guid(u32 n) {
  GUID g = {};
  g.Data1 = n;
  return g;
}

// A heap-allocated device that counts its references and deletes itself at zero. The calls for
// setting up and polling a joystick succeed; effects, buffered data, object enumeration and the
// like answer E_NOTIMPL. The count is a plain integer, so AddRef and Release must not run on two
// threads at once.
struct fake_device_t final : IDirectInputDevice8W {
  u32 instance;
  // This first reference belongs to whoever called CreateDevice.
  ULONG refs = 1;
  explicit fake_device_t(u32 n) : instance(n) {}
  virtual ~fake_device_t() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Copied to a local because refs no longer exists once the object has deleted itself.
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override {
    // DIPROP_GUIDANDPATH is a small integer dressed up as a GUID reference, so only addresses may
    // be compared; reading through it would touch invalid memory.
    if (&property != &DIPROP_GUIDANDPATH) return E_NOTIMPL;
    DIPROPGUIDANDPATH* path = (DIPROPGUIDANDPATH*)header;
    // Instance 1's path has its marker in lower case, so a search for the upper-case form finds it
    // only if it ignores case.
    wcscpy(path->wszPath, instance == 1 ? L"\\\\?\\hid#vid_045e&pid_028e&ig_00#1" : L"\\\\?\\hid#vid_1234&pid_5678#2");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Acquire() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Unacquire() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID out) override {
    // Only the layout that SetDataFormat accepts is served; the copy below writes a full
    // DIJOYSTATE2, which would overrun a smaller buffer.
    if (size != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
    memcpy(out, &s_joystick_state, sizeof s_joystick_state);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
    return format == &c_dfDIJoystick2 ? S_OK : DIERR_INVALIDPARAM;
  }
  HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Poll() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) override { return E_NOTIMPL; }
};

// A single static object hands out the devices, so its reference counting is a constant and
// Release never deletes it.
struct fake_dinput_t : IDirectInput8W {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN) override {
    if (instance.Data1 != 1 && instance.Data1 != 2) return DIERR_DEVICENOTREG;
    *out = new fake_device_t(instance.Data1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID user,
                                        DWORD) override {
    // Any other device class enumerates as empty: success without a callback.
    if (type != DI8DEVCLASS_GAMECTRL) return S_OK;
    for (u32 n = 1; n <= 2; ++n) {
      DIDEVICEINSTANCEW device = {};
      device.dwSize = sizeof device;
      device.guidInstance = instance_guid(n);
      // The product id fills the high half and the vendor id the low half: 0x5678 and 0x1234 give
      // 0x56781234, the same ids that GetProperty puts in instance 2's path.
      device.guidProduct.Data1 = n == 1 ? 0x028E045Eu : (u32)k_product << 16 | k_vendor;
      if (callback(&device, user) == DIENUM_STOP) break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCWSTR, LPGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW, LPVOID,
                                                   DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                             LPVOID) override {
    return E_NOTIMPL;
  }
};

fake_dinput_t s_dinput;

HRESULT WINAPI fake_dinput_create(HINSTANCE, DWORD version, REFIID, void** out, IUnknown*) {
  if (version != 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
  *out = static_cast<IDirectInput8W*>(&s_dinput);
  return S_OK;
}

const pad_win32_api_t k_fake_api = {fake_get_state, fake_set_state, fake_dinput_create};

// The button is a bit index, not a mask: index 3 tests the bit worth 8.
bool pad_has(i32 pad, u32 button) { return (s_input->pads[pad].current.buttons >> button) & 1; }

TEST(Win32Pads, AnXInputPadAndADirectInputJoystickPlayRumbleAndGo) {
  s_xinput.connected[1] = true;  // the second XInput slot holds the pad
  // The doubles go in before input_init, since the pads are expected to be found as soon as it
  // returns.
  pad_device_use_api(&k_fake_api);
  platform_init();
  input_init();
  // Pad numbers don't follow XInput slots: the pad in slot 1 becomes pad 0.
  ASSERT_TRUE(s_input->pads[0].in_use) << "the XInput pad has no pad";
  ASSERT_TRUE(s_input->pads[1].in_use) << "the DirectInput joystick has no pad";
  EXPECT_FALSE(s_input->pads[2].in_use) << "DirectInput's view of the XInput pad took a pad of its own";

  // A and right on the XInput pad's stick; the joystick's first button (A in the generic mapping).
  s_xinput.pads[1].wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START;
  s_xinput.pads[1].sThumbLX = 32767;
  s_xinput.pads[1].bRightTrigger = 255;
  memset(&s_joystick_state, 0, sizeof s_joystick_state);
  // A centred hat reads 0xFFFFFFFF; the zero left by the memset would mean a hat pushed up.
  for (DWORD& pov : s_joystick_state.rgdwPOV) pov = 0xFFFFFFFF;
  // DirectInput marks a pressed button with the high bit of its byte.
  s_joystick_state.rgbButtons[0] = 0x80;
  // The fake's SetProperty stores nothing, so this value reaches the reader unscaled whatever axis
  // range was asked for.
  s_joystick_state.lY = -4096;
  input_update(1.0f / 60.0f);
  EXPECT_TRUE(pad_has(0, INPUT_BUTTON_A));
  EXPECT_TRUE(pad_has(0, INPUT_BUTTON_START));
  EXPECT_FALSE(pad_has(0, INPUT_BUTTON_B));
  EXPECT_GT(s_input->pads[0].current.axes[INPUT_AXIS_LEFT_X], 0.9f);
  EXPECT_GT(s_input->pads[0].current.triggers[INPUT_TRIGGER_RIGHT], 0.9f);
  EXPECT_TRUE(pad_has(1, INPUT_BUTTON_A));
  EXPECT_FALSE(pad_has(1, INPUT_BUTTON_B));
  // Squaring drops the sign, so the check holds for either direction of Y and asks for a
  // deflection beyond about 0.894.
  EXPECT_GT(s_input->pads[1].current.axes[INPUT_AXIS_LEFT_Y] * s_input->pads[1].current.axes[INPUT_AXIS_LEFT_Y], 0.8f);

  // Rumble reaches the XInput slot's two motors; the joystick has none.
  const f32 motors[2] = {1.0f, 0.5f};
  // Rumble is addressed by pad number, so pad 0 has to be led back to slot 1.
  input_set_rumble(0, motors);
  EXPECT_EQ(s_xinput.vibrated_slot, 1u);
  EXPECT_EQ(s_xinput.vibration.wLeftMotorSpeed, 65535);
  // Half of 65535 is 32767.5, and the expected speed is that truncated; rounding up to 32768 would
  // fail here.
  EXPECT_EQ(s_xinput.vibration.wRightMotorSpeed, 32767);

  // Unplugged: the next scan (a device-change message) frees its pad and the joystick keeps its own.
  s_xinput.connected[1] = false;
  // The joystick must stay pad 1 after pad 0 is freed, not move down into the gap.
  input_scan_devices();
  EXPECT_FALSE(s_input->pads[0].in_use);
  EXPECT_TRUE(s_input->pads[1].in_use);
  pad_device_use_api(nullptr);
}

}  // namespace
