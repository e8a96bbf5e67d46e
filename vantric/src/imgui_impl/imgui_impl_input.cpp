// The debug UI's per-tick input: display size, time step, text, mouse,
// keyboard and gamepad from the input state, then a new Dear ImGui frame.
//
// Dear ImGui here reads keys from io.KeysDown, indexed by the engine's key
// codes (io.KeyMap names the ones it knows), and gamepad navigation from
// io.NavInputs.
#include <imgui.h>
#include <imgui_internal.h>

#include "core/str.h"
#include "imgui_impl/imgui_impl.h"
#include "input/input.h"
#include "platform/platform.h"

// ---- maps ----------------------------------------------------------------------

// Dear ImGui's named keys and the engine key codes behind them.
static const struct {
  ImGuiKey key;
  u8 code;
} k_imgui_impl_key_map[] = {
    {ImGuiKey_Tab, INPUT_KEY_TAB},          {ImGuiKey_LeftArrow, INPUT_KEY_LEFT},
    {ImGuiKey_RightArrow, INPUT_KEY_RIGHT}, {ImGuiKey_UpArrow, INPUT_KEY_UP},
    {ImGuiKey_DownArrow, INPUT_KEY_DOWN},   {ImGuiKey_PageUp, INPUT_KEY_PAGE_UP},
    {ImGuiKey_PageDown, INPUT_KEY_PAGE_DOWN}, {ImGuiKey_Home, INPUT_KEY_HOME},
    {ImGuiKey_End, INPUT_KEY_END},          {ImGuiKey_Insert, INPUT_KEY_INSERT},
    {ImGuiKey_Delete, INPUT_KEY_DELETE},    {ImGuiKey_Backspace, INPUT_KEY_BACKSPACE},
    {ImGuiKey_Space, INPUT_KEY_SPACE},      {ImGuiKey_Enter, INPUT_KEY_ENTER},
    {ImGuiKey_Escape, INPUT_KEY_ESCAPE},    {ImGuiKey_KeyPadEnter, INPUT_KEY_KP_ENTER},
    {ImGuiKey_A, INPUT_KEY_A + 0},          {ImGuiKey_C, INPUT_KEY_A + 2},
    {ImGuiKey_V, INPUT_KEY_A + 21},         {ImGuiKey_X, INPUT_KEY_A + 23},
    {ImGuiKey_Y, INPUT_KEY_A + 24},         {ImGuiKey_Z, INPUT_KEY_A + 25},
};

// Navigation inputs from pad button bits (INPUT_BUTTON_*). The shoulder
// buttons both change focus and slow or speed up tweaks.
static const struct {
  ImGuiNavInput input;
  u8 bit;
} k_imgui_impl_pad_map[] = {
    {ImGuiNavInput_Activate, INPUT_BUTTON_A},           {ImGuiNavInput_Cancel, INPUT_BUTTON_B},
    {ImGuiNavInput_Input, INPUT_BUTTON_Y},              {ImGuiNavInput_Menu, INPUT_BUTTON_X},
    {ImGuiNavInput_DpadLeft, INPUT_BUTTON_DPAD_LEFT},   {ImGuiNavInput_DpadRight, INPUT_BUTTON_DPAD_RIGHT},
    {ImGuiNavInput_DpadUp, INPUT_BUTTON_DPAD_UP},       {ImGuiNavInput_DpadDown, INPUT_BUTTON_DPAD_DOWN},
    {ImGuiNavInput_FocusPrev, INPUT_BUTTON_LEFT_SHOULDER}, {ImGuiNavInput_FocusNext, INPUT_BUTTON_RIGHT_SHOULDER},
    {ImGuiNavInput_TweakSlow, INPUT_BUTTON_LEFT_SHOULDER}, {ImGuiNavInput_TweakFast, INPUT_BUTTON_RIGHT_SHOULDER},
};

// Sticks count only past half their travel.
static constexpr f32 k_imgui_impl_stick_dead_zone = 0.5f;

// ---- feeding -------------------------------------------------------------------

// The display size Dear ImGui lays out on: the override when it is set and
// fits the client area in at least one direction, else the client size.
static void imgui_impl_display_size(const imgui_impl_t* im, u32 client_w, u32 client_h, u32* w, u32* h) {
  const bool set = im->display_width != 0 && im->display_height != 0;
  if (set && (im->display_width <= client_w || im->display_height <= client_h)) {
    *w = im->display_width, *h = im->display_height;
  } else {
    *w = client_w, *h = client_h;
  }
}

static void imgui_impl_feed_text(ImGuiIO& io) {
  const i32 length = (i32)s_input->text_length;
  for (i32 offset = 0; offset < length;) {
    const i32 cp = utf8_decode(s_input->text, &offset);
    if (cp != 0) io.AddInputCharacter((u32)cp);
  }
}

static void imgui_impl_feed_mouse(ImGuiIO& io, u32 client_w, u32 client_h) {
  // Without a client size the position stays in window pixels.
  const f32 sx = client_w ? io.DisplaySize.x / (f32)client_w : 1.0f;
  const f32 sy = client_h ? io.DisplaySize.y / (f32)client_h : 1.0f;
  const input_mouse_t* m = &s_input->mouse;
  io.MousePos = ImVec2((f32)m->x * sx, (f32)m->y * sy);
  io.MouseDown[0] = (m->buttons & 1) != 0;  // left
  io.MouseDown[1] = (m->buttons & 4) != 0;  // right
  io.MouseDown[2] = (m->buttons & 2) != 0;  // middle
  io.MouseWheel = (f32)m->wheel;  // notches, positive away from the user
}

static void imgui_impl_feed_keyboard(ImGuiIO& io, const imgui_impl_t* im) {
  if (im->keyboard_nav) {
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  } else {
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  }
  // Cheap enough to restate every tick, and then no other code needs the table.
  for (const auto& entry : k_imgui_impl_key_map) io.KeyMap[entry.key] = entry.code;
  const u8* keys = s_input->keys;
  for (u32 code = 0; code < INPUT_KEY_COUNT; ++code) io.KeysDown[code] = keys[code] != 0;
  io.KeyCtrl = keys[INPUT_KEY_LEFT_CTRL] || keys[INPUT_KEY_RIGHT_CTRL];
  io.KeyShift = keys[INPUT_KEY_LEFT_SHIFT] || keys[INPUT_KEY_RIGHT_SHIFT];
  io.KeyAlt = keys[INPUT_KEY_LEFT_ALT] || keys[INPUT_KEY_RIGHT_ALT];
  io.KeySuper = false;
}

// The pad that first showed activity, while it stays connected; null for none.
static const input_pad_state_t* imgui_impl_active_pad() {
  const i32 pad = s_input->activity[0];
  if (pad < 0 || pad >= INPUT_PAD_COUNT || !s_input->pads[pad].in_use) return nullptr;
  return &s_input->pads[pad].current;
}

// The part of an axis value past the dead zone on one side: `sign` -1 for
// left and up, 1 for right and down.
static f32 imgui_impl_stick(f32 value, f32 sign) {
  const f32 v = value * sign;
  return v > k_imgui_impl_stick_dead_zone ? v : 0.0f;
}

static void imgui_impl_feed_gamepad(ImGuiIO& io, const imgui_impl_t* im) {
  if (im->gamepad_nav) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  } else {
    io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  }
  const input_pad_state_t* pad = imgui_impl_active_pad();
  const input_pad_state_t none = {};
  if (!pad) pad = &none;
  for (const auto& entry : k_imgui_impl_pad_map) {
    io.NavInputs[entry.input] = (pad->buttons >> entry.bit) & 1 ? 1.0f : 0.0f;
  }
  const f32 x = pad->axes[INPUT_AXIS_LEFT_X], y = pad->axes[INPUT_AXIS_LEFT_Y];
  io.NavInputs[ImGuiNavInput_LStickLeft] = imgui_impl_stick(x, -1);
  io.NavInputs[ImGuiNavInput_LStickRight] = imgui_impl_stick(x, 1);
  io.NavInputs[ImGuiNavInput_LStickUp] = imgui_impl_stick(y, -1);
  io.NavInputs[ImGuiNavInput_LStickDown] = imgui_impl_stick(y, 1);
}

void imgui_impl_new_frame(f32 seconds) {
  imgui_impl_t* im = s_imgui_impl;
  ImGuiIO& io = ImGui::GetIO();

  const u64 client = platform_client_size();
  const u32 client_w = (u32)client, client_h = (u32)(client >> 32);
  u32 w = 0, h = 0;
  imgui_impl_display_size(im, client_w, client_h, &w, &h);
  io.DisplaySize = ImVec2((f32)w, (f32)h);
  io.DeltaTime = seconds;

  imgui_impl_feed_text(io);
  imgui_impl_feed_mouse(io, client_w, client_h);
  imgui_impl_feed_keyboard(io, im);
  imgui_impl_feed_gamepad(io, im);

  // A frame can run two ticks and draws once: the first tick's Dear ImGui
  // frame is ended unrendered, as the library requires before a new one.
  if (ImGui::GetCurrentContext()->WithinFrameScope) ImGui::EndFrame();
  ImGui::NewFrame();
}
