// Pad devices over SDL's joystick and game-controller API.
#include "platform/pad_device.h"

#include <SDL.h>
#include <string.h>

#include "core/log.h"

struct pad_device_t {
  SDL_Joystick* joystick;
  SDL_GameController* controller;  // null for a device opened as a plain joystick
  bool has_touchpad;               // the controller's mapping reads a touchpad press
};

static pad_device_t s_pad_devices[PAD_DEVICE_CAPACITY];

bool pad_device_init() {
  // Pads keep working while another window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Face buttons by position on every pad (A south, B east); the pad layouts
  // decide what a label means. SDL reads this when it loads its mappings.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    LOG_ERROR(g_log_input, "joystick subsystem unavailable: %s", SDL_GetError());
    return false;
  }
  return true;
}

i32 pad_device_count() {
  i32 count = SDL_NumJoysticks();
  return count > 0 ? count : 0;
}

bool pad_device_describe(i32 index, pad_device_info_t* out) {
  *out = pad_device_info_t{};
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  if (id < 0) return false;
  out->instance_id = id;
  out->vendor = SDL_JoystickGetDeviceVendor(index);
  out->product = SDL_JoystickGetDeviceProduct(index);
  out->is_game_controller = SDL_IsGameController(index) ? 1 : 0;
  return true;
}

pad_device_t* pad_device_open(i32 instance_id, bool as_controller) {
  pad_device_t* device = nullptr;
  for (pad_device_t& d : s_pad_devices) {
    if (!d.joystick) {
      device = &d;
      break;
    }
  }
  if (!device) return nullptr;

  i32 index = -1;
  for (i32 i = 0; i < pad_device_count() && index < 0; ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == instance_id) index = i;
  }
  if (index < 0) return nullptr;

  if (as_controller) {
    device->controller = SDL_GameControllerOpen(index);
    device->joystick = device->controller ? SDL_GameControllerGetJoystick(device->controller) : nullptr;
    device->has_touchpad = device->controller && SDL_GameControllerGetBindForButton(
                                                     device->controller, SDL_CONTROLLER_BUTTON_TOUCHPAD)
                                                         .bindType != SDL_CONTROLLER_BINDTYPE_NONE;
  } else {
    device->joystick = SDL_JoystickOpen(index);
  }
  if (!device->joystick) {
    LOG_WARN(g_log_input, "pad %d not opened: %s", instance_id, SDL_GetError());
    if (device->controller) SDL_GameControllerClose(device->controller);
    *device = pad_device_t{};
    return nullptr;
  }
  return device;
}

void pad_device_close(pad_device_t* device) {
  if (!device) return;
  if (device->controller) {
    SDL_GameControllerClose(device->controller);
  } else if (device->joystick) {
    SDL_JoystickClose(device->joystick);
  }
  *device = pad_device_t{};
}

bool pad_device_attached(const pad_device_t* device) {
  return device && device->joystick && SDL_JoystickGetAttached(device->joystick);
}

// SDL's -32768..32767 onto -4096..4096, with 0 staying 0.
static i32 pad_device_scale_axis(Sint16 value) { return ((i32)value + 32768) * 8192 / 65535 - 4096; }

// SDL hat bits (up 1, right 2, down 4, left 8) to an angle in hundredths of a
// degree; impossible combinations read as centred.
static u32 pad_device_hat_angle(Uint8 hat) {
  static const u32 ANGLES[16] = {
      PAD_POV_CENTRED, 0,     9000,  4500,  18000, PAD_POV_CENTRED, 13500, PAD_POV_CENTRED,
      27000, 31500, PAD_POV_CENTRED, PAD_POV_CENTRED, 22500, PAD_POV_CENTRED, PAD_POV_CENTRED, PAD_POV_CENTRED,
  };
  return ANGLES[hat & 15];
}

bool pad_device_read_joystick(const pad_device_t* device, pad_joystick_state_t* out) {
  memset(out, 0, sizeof(*out));
  for (u32& pov : out->pov) pov = PAD_POV_CENTRED;
  if (!pad_device_attached(device)) return false;
  SDL_Joystick* joystick = device->joystick;

  i32* axes[] = {&out->lx, &out->ly, &out->lz, &out->lrx, &out->lry, &out->lrz};
  i32 axis_count = SDL_JoystickNumAxes(joystick);
  for (i32 i = 0; i < 6 && i < axis_count; ++i) *axes[i] = pad_device_scale_axis(SDL_JoystickGetAxis(joystick, i));

  i32 hat_count = SDL_JoystickNumHats(joystick);
  for (i32 i = 0; i < PAD_JOYSTICK_POV_COUNT && i < hat_count; ++i) {
    out->pov[i] = pad_device_hat_angle(SDL_JoystickGetHat(joystick, i));
  }

  i32 button_count = SDL_JoystickNumButtons(joystick);
  for (i32 i = 0; i < PAD_JOYSTICK_BUTTON_COUNT && i < button_count; ++i) {
    out->buttons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
  }
  return true;
}

// SDL's y axes grow downwards; the controller state's grow upwards.
static i16 pad_device_flip_axis(Sint16 value) { return value == -32768 ? (i16)32767 : (i16)-value; }

static u8 pad_device_trigger(Sint16 value) { return value > 0 ? (u8)((i32)value * 255 / 32767) : 0; }

bool pad_device_read_controller(const pad_device_t* device, pad_controller_state_t* out) {
  static const struct {
    SDL_GameControllerButton button;
    u16 flag;
  } BUTTONS[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_CONTROLLER_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_CONTROLLER_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_CONTROLLER_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_CONTROLLER_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_START, PAD_CONTROLLER_START},
      {SDL_CONTROLLER_BUTTON_BACK, PAD_CONTROLLER_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_CONTROLLER_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_CONTROLLER_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_CONTROLLER_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_CONTROLLER_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_A, PAD_CONTROLLER_A},
      {SDL_CONTROLLER_BUTTON_B, PAD_CONTROLLER_B},
      {SDL_CONTROLLER_BUTTON_X, PAD_CONTROLLER_X},
      {SDL_CONTROLLER_BUTTON_Y, PAD_CONTROLLER_Y},
      {SDL_CONTROLLER_BUTTON_TOUCHPAD, PAD_CONTROLLER_TOUCHPAD},
  };
  *out = pad_controller_state_t{};
  if (!pad_device_attached(device) || !device->controller) return false;
  SDL_GameController* controller = device->controller;
  for (const auto& b : BUTTONS) {
    if (SDL_GameControllerGetButton(controller, b.button)) out->buttons |= b.flag;
  }
  out->thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  out->thumb_ly = pad_device_flip_axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  out->thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
  out->thumb_ry = pad_device_flip_axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
  out->left_trigger = pad_device_trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  out->right_trigger = pad_device_trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  out->has_touchpad = device->has_touchpad ? 1 : 0;
  return true;
}

bool pad_device_rumble(pad_device_t* device, u16 low, u16 high) {
  if (!device || !device->controller) return false;
  // A duration of 0 keeps the motors running until the next request.
  return SDL_GameControllerRumble(device->controller, low, high, 0) == 0;
}
