// Pads: the mapping tables on their own, then SDL virtual devices read through
// input_update, rumble, and devices arriving and leaving.
#include <SDL.h>
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "input/input_devices.h"
#include "input/pad_mappings.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

namespace {

// Checks how joystick and controller state becomes pad buttons, axes and triggers, first by
// calling the mapping functions on hand-made states, then with SDL virtual devices read through
// the real input path. The PadDevices fixture attaches a device, has the input layer scan for it,
// sets its controls and calls tick, after which the tests read the shared s_input. Attaching alone
// gives a device no pad: a device-change message or platform_pump_messages has to follow. Pad
// slots and player order are separate, so tests look a device up by its instance id.
constexpr u32 bit(i32 b) { return 1u << b; }

// ---- mapping tables -----------------------------------------------------------------

TEST(PadMappings, PovAnglesToDpad) {
  const u32 U = bit(INPUT_BUTTON_DPAD_UP), D = bit(INPUT_BUTTON_DPAD_DOWN), L = bit(INPUT_BUTTON_DPAD_LEFT),
            R = bit(INPUT_BUTTON_DPAD_RIGHT);
  // Angles are hundredths of a degree, clockwise from up. The four exact right angles give one
  // direction and everything between them gives two, so 1 is already up and right while 9000 is
  // right alone. The last two rows are out of the range of angles and give nothing.
  const struct {
    u32 pov;
    u32 dpad;
  } cases[] = {
      {0, U},          {1, U | R},      {4500, U | R},   {8999, U | R},   {9000, R},      {9001, R | D},
      {13500, R | D},  {17999, R | D},  {18000, D},      {18001, D | L},  {22500, D | L}, {26999, D | L},
      {27000, L},      {27001, L | U},  {31500, L | U},  {35999, L | U},  {PAD_POV_CENTRED, 0},
      {0x80000000u, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pad_pov_to_dpad(c.pov), c.dpad) << c.pov;
}

// One row per mapping function: what each joystick button does alone, and what one fixed pose of
// the axes gives.
struct mapping_case_t {
  const char* name;
  input_pad_mapping_fn map;
  u32 by_button[16];  // pad bits set by joystick button n alone
  // With lx 1024, ly -2048, lz 3072, lrx -4096, lry 4096, lrz 2048 and no button:
  f32 axes[4];
  f32 triggers[2];
  // Pad bits that the axis pose sets by itself, through triggers read as buttons.
  u32 axis_buttons;
};

const u32 A = bit(INPUT_BUTTON_A), B = bit(INPUT_BUTTON_B), X = bit(INPUT_BUTTON_X), Y = bit(INPUT_BUTTON_Y),
          LB = bit(INPUT_BUTTON_LEFT_SHOULDER), RB = bit(INPUT_BUTTON_RIGHT_SHOULDER),
          LT = bit(INPUT_BUTTON_LEFT_TRIGGER), RT = bit(INPUT_BUTTON_RIGHT_TRIGGER), BACK = bit(INPUT_BUTTON_BACK),
          START = bit(INPUT_BUTTON_START), LS = bit(INPUT_BUTTON_LEFT_THUMB), RS = bit(INPUT_BUTTON_RIGHT_THUMB);

// Full scale is 4096, so the pose reads 0.25, -0.5, 0.75, -1, 1 and 0.5 in order. Generic takes
// the right stick from lrx and lry and its triggers from lz and lrz; the next three take that
// stick from lz and lrz. 054c:09cc spreads -1 to 1 over 0 to 1, giving triggers 0 and 1, whereas
// 2dc8:2100 passes -1 and 1 through. The last mapping ignores the axes.
const mapping_case_t MAPPING_CASES[] = {
    {"generic", dinput_map_generic,
     {A, B, X, Y, LB, RB, BACK, START, LS, RS, 0, 0, 0, 0, 0, 0},
     {0.25f, -0.5f, -1.0f, 1.0f}, {0.75f, 0.5f}, LT | RT},
    {"vendor 2dc8", dinput_map_vendor_2dc8,
     {B, A, 0, Y, X, 0, LB, RB, LT, RT, BACK, START, 0, LS, RS, 0},
     {0.25f, -0.5f, 0.75f, 0.5f}, {0.0f, 0.0f}, 0},
    {"054c:09cc", dinput_map_054c_09cc,
     {X, A, B, Y, LB, RB, LT, RT, 0, START, LS, RS, 0, BACK, 0, 0},
     {0.25f, -0.5f, 0.75f, 0.5f}, {0.0f, 1.0f}, 0},
    {"2dc8:2100", dinput_map_2dc8_2100,
     {A, B, 0, X, Y, 0, LB, RB, BACK, 0, 0, START, 0, LS, RS, 0},
     {0.25f, -0.5f, 0.75f, 0.5f}, {-1.0f, 1.0f}, RT},
    {"0314:0324", dinput_map_0314_0324,
     {X, Y, LB, A, RB, 0, B, 0, 0, START, 0, 0, 0, BACK, 0, 0},
     {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0},
};

// A zeroed POV would mean "up", so each hat has to be centred explicitly or every case would gain
// a d-pad bit.
pad_joystick_state_t idle_joystick() {
  pad_joystick_state_t js = {};
  for (u32& pov : js.pov) pov = PAD_POV_CENTRED;
  return js;
}

TEST(PadMappings, EachMappingsButtonsAxesAndTriggers) {
  for (const mapping_case_t& c : MAPPING_CASES) {
    SCOPED_TRACE(c.name);
    // The same pad is passed in for each button without being cleared, so a mapping that left old
    // bits in place would fail on the next one.
    input_pad_state_t pad;
    for (i32 n = 0; n < 16; ++n) {
      pad_joystick_state_t js = idle_joystick();
      js.buttons[n] = 0x80;
      ASSERT_TRUE(c.map(&pad, &js));
      u32 expected = c.by_button[n];
      // On this mapping buttons 8 and 9 also drive the analogue triggers, left and right in that
      // order, and must give a full 1.0.
      if (c.map == dinput_map_vendor_2dc8 && (n == 8 || n == 9)) {
        EXPECT_EQ(pad.triggers[n - 8], 1.0f) << "button " << n << " is a whole trigger";
      }
      EXPECT_EQ(pad.buttons, expected) << "button " << n;
    }
    pad_joystick_state_t js = idle_joystick();
    js.lx = 1024;
    js.ly = -2048;
    js.lz = 3072;
    js.lrx = -4096;
    js.lry = 4096;
    js.lrz = 2048;
    js.pov[0] = 13500;
    js.buttons[127] = 0x80;  // no mapping reads this far
    // Starts from all bits set to prove that the mapping replaces the button word and does not add
    // to it.
    pad.buttons = 0xFFFFFFFFu;
    ASSERT_TRUE(c.map(&pad, &js));
    for (i32 a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(pad.axes[a], c.axes[a]) << "axis " << a;
    for (i32 t = 0; t < 2; ++t) EXPECT_FLOAT_EQ(pad.triggers[t], c.triggers[t]) << "trigger " << t;
    EXPECT_EQ(pad.buttons, c.axis_buttons | bit(INPUT_BUTTON_DPAD_RIGHT) | bit(INPUT_BUTTON_DPAD_DOWN));
  }
}

// An exact product wins over the vendor rule: 2DC8:2100 has its own mapping although its vendor
// matches. The vendor rule tests bits and not equality, so FFFF passes, while 2DC0 fails because
// it lacks the bit 0x08. Products with no entry give null.
TEST(PadMappings, ProductsChooseTheirMapping) {
  const struct {
    u16 vendor, product;
    input_pad_mapping_fn map;
  } cases[] = {
      {0x2DC8, 0x2100, dinput_map_2dc8_2100}, {0x054C, 0x09CC, dinput_map_054c_09cc},
      {0x0314, 0x0324, dinput_map_0314_0324}, {0x2DC8, 0x3106, dinput_map_vendor_2dc8},
      {0xFFFF, 0x0001, dinput_map_vendor_2dc8},  // every bit of 2DC8 is set
      {0x2DC0, 0x2100, nullptr},              {0x054C, 0x05C4, nullptr},
      {0x045E, 0x028E, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(pad_mapping_find(c.vendor, c.product), c.map) << c.vendor << ":" << c.product;
}

TEST(PadMappings, ControllerStateToPad) {
  // The positions are written as plain numbers, so this table also fixes the bit layout itself and
  // would catch a renumbering of the INPUT_BUTTON constants.
  const struct {
    u16 flag;
    i32 bit;
  } buttons[] = {
      {PAD_CONTROLLER_A, 0},          {PAD_CONTROLLER_B, 1},          {PAD_CONTROLLER_X, 2},
      {PAD_CONTROLLER_Y, 3},          {PAD_CONTROLLER_LEFT_SHOULDER, 4}, {PAD_CONTROLLER_RIGHT_SHOULDER, 5},
      {PAD_CONTROLLER_BACK, 8},       {PAD_CONTROLLER_START, 9},      {PAD_CONTROLLER_LEFT_THUMB, 10},
      {PAD_CONTROLLER_RIGHT_THUMB, 11}, {PAD_CONTROLLER_DPAD_UP, 12},  {PAD_CONTROLLER_DPAD_DOWN, 13},
      {PAD_CONTROLLER_DPAD_LEFT, 14}, {PAD_CONTROLLER_DPAD_RIGHT, 15},
  };
  const pad_controller_layout_t* standard = pad_controller_layout_find(0x045E, 0x028E);
  input_pad_state_t pad;
  for (const auto& b : buttons) {
    pad_controller_state_t state = {};
    state.buttons = b.flag;
    pad_state_from_controller(&pad, &state, standard);
    EXPECT_EQ(pad.buttons, bit(b.bit)) << b.flag;
  }
  // Stick values are divided by 32768 and y changes sign, because the controller counts up as
  // positive and the pad counts down as positive. Full up is therefore -32767/32768, just short of
  // -1, and full down is exactly 1. A right trigger of 1 out of 255 already sets its button bit in
  // this layout.
  pad_controller_state_t state = {};
  state.thumb_lx = -32768;
  state.thumb_ly = 32767;  // up
  state.thumb_rx = 16384;
  state.thumb_ry = -32768;  // down
  state.left_trigger = 255;
  state.right_trigger = 1;
  state.has_touchpad = 1;
  state.buttons = PAD_CONTROLLER_TOUCHPAD;  // not a control of the standard layout
  pad_state_from_controller(&pad, &state, standard);
  EXPECT_EQ(pad.buttons, LT | RT);
  EXPECT_FLOAT_EQ(pad.axes[0], -1.0f);
  EXPECT_FLOAT_EQ(pad.axes[1], -32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(pad.axes[2], 0.5f);
  EXPECT_FLOAT_EQ(pad.axes[3], 1.0f);
  EXPECT_FLOAT_EQ(pad.triggers[0], 1.0f);
  EXPECT_FLOAT_EQ(pad.triggers[1], 1.0f / 255.0f);
}

TEST(PadMappings, ProductsKeepTheirControlsOnAController) {
  const u16 SOUTH = PAD_CONTROLLER_A, EAST = PAD_CONTROLLER_B, WEST = PAD_CONTROLLER_X, NORTH = PAD_CONTROLLER_Y;
  // The rows differ in how a product reads the same controls. On 054c:09cc the touchpad press is
  // back and share does nothing, unless the controller has no touchpad. On 2dc8:2100 the face
  // buttons follow their labels, so east is A and south is B, and a trigger bit needs half travel:
  // 127 does not set it and 128 does. Other 2dc8 products turn the triggers into 0 or 1. 0314:0324
  // drops the sticks, the triggers and the left thumb button.
  const struct {
    const char* name;
    u16 vendor, product;
    u16 buttons;
    u8 has_touchpad;
    u8 left_trigger, right_trigger;
    i16 thumb_lx;
    u32 expected;
    f32 triggers[2];
    f32 left_x;
  } cases[] = {
      {"standard", 0x045E, 0x028E, SOUTH | NORTH | PAD_CONTROLLER_BACK, 0, 1, 0, 16384, A | Y | BACK | LT,
       {1.0f / 255.0f, 0.0f}, 0.5f},
      {"054c:09cc touchpad", 0x054C, 0x09CC, PAD_CONTROLLER_TOUCHPAD | WEST, 1, 0, 255, 0, BACK | X | RT,
       {0.0f, 1.0f}, 0.0f},
      {"054c:09cc share", 0x054C, 0x09CC, PAD_CONTROLLER_BACK, 1, 0, 0, 0, 0, {0.0f, 0.0f}, 0.0f},
      {"054c:09cc without a touchpad", 0x054C, 0x09CC, PAD_CONTROLLER_BACK, 0, 0, 0, 0, BACK, {0.0f, 0.0f}, 0.0f},
      {"2dc8:2100 labels", 0x2DC8, 0x2100, EAST | NORTH, 0, 127, 128, 0, A | X | RT, {127.0f / 255.0f, 128.0f / 255.0f},
       0.0f},
      {"2dc8:2100 labels", 0x2DC8, 0x2100, SOUTH | WEST, 0, 0, 0, 0, B | Y, {0.0f, 0.0f}, 0.0f},
      {"vendor 2dc8", 0x2DC8, 0x9000, SOUTH | EAST, 0, 127, 200, -32768, A | B | RT, {0.0f, 1.0f}, -1.0f},
      {"0314:0324", 0x0314, 0x0324,
       WEST | PAD_CONTROLLER_LEFT_SHOULDER | PAD_CONTROLLER_LEFT_THUMB | PAD_CONTROLLER_START, 0, 255, 255, 32767,
       X | LB | START, {0.0f, 0.0f}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pad_controller_state_t state = {};
    state.buttons = c.buttons;
    state.has_touchpad = c.has_touchpad;
    state.left_trigger = c.left_trigger;
    state.right_trigger = c.right_trigger;
    state.thumb_lx = c.thumb_lx;
    input_pad_state_t pad;
    // The layout is looked up from the ids as in real use, so a wrong lookup fails here as well as
    // a wrong conversion.
    pad_state_from_controller(&pad, &state, pad_controller_layout_find(c.vendor, c.product));
    EXPECT_EQ(pad.buttons, c.expected);
    EXPECT_FLOAT_EQ(pad.triggers[0], c.triggers[0]);
    EXPECT_FLOAT_EQ(pad.triggers[1], c.triggers[1]);
    EXPECT_FLOAT_EQ(pad.axes[0], c.left_x);
  }
}

// ---- SDL virtual devices --------------------------------------------------------------

struct rumble_record_t {
  i32 calls;
  u16 low, high;
};

int SDLCALL record_rumble(void* user, Uint16 low, Uint16 high) {
  rumble_record_t* record = (rumble_record_t*)user;
  ++record->calls;
  record->low = low;
  record->high = high;
  return 0;
}

class PadDevices : public testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual devices matter here
    input_init();
  }
  void TearDown() override {
    std::vector<i32> ids;
    // Takes the list away first, because detach erases from attached_ and would otherwise
    // invalidate the loop over it.
    ids.swap(attached_);
    for (i32 id : ids) detach(id);
    // A scan after the detaching gives the pads back, so the next test starts with free slots.
    input_scan_devices();
    platform_remove_message_hook(input_message_hook);
    // Drops the device events that attaching and detaching left in SDL's queue; the next test's
    // message pump would otherwise act on them.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Attaches a virtual device with 6 axes, 16 buttons and a hat; its instance id.
  i32 attach(SDL_JoystickType type, u16 vendor, u16 product, rumble_record_t* rumble = nullptr) {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = (Uint16)type;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = "test pad";
    desc.userdata = rumble;
    // Without a record the device has no rumble function at all, so record_rumble is not called
    // with a null user pointer.
    desc.Rumble = rumble ? record_rumble : nullptr;
    i32 index = SDL_JoystickAttachVirtualEx(&desc);
    // This function returns a value, and gtest's fatal ASSERT macros work only in functions
    // returning void.
    EXPECT_GE(index, 0) << SDL_GetError();
    // The device index shifts as devices come and go, so the instance id is what gets stored and
    // returned.
    i32 id = SDL_JoystickGetDeviceInstanceID(index);
    attached_.push_back(id);
    return id;
  }

  // SDL detaches by current index, so the id is looked up afresh each time. An id that is already
  // gone is simply dropped from the list.
  void detach(i32 id) {
    for (i32 i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    std::erase(attached_, id);
  }

  // What the platform sends when SDL reports a device added or removed.
  static void device_change(u64 code = PLATFORM_DBT_DEVICEARRIVAL) {
    platform_msg_t msg = {};
    msg.message = PLATFORM_WM_DEVICECHANGE;
    msg.wparam = code;
    input_message_hook(PLATFORM_HOOK_MESSAGE, &msg, nullptr);
  }

  static i32 pad_of(i32 id) {
    for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
      // The kind is checked first, so whatever id an empty slot holds cannot count as a match.
      if (s_input->devices[pad].kind != INPUT_DEVICE_NONE && s_input->devices[pad].instance_id == id) return pad;
    }
    return -1;
  }

  static void tick() {
    // Values set on a virtual device become visible to readers at SDL's next joystick update, so
    // this has to come before input_update.
    SDL_JoystickUpdate();
    input_update(1.0f / 60.0f);
  }

  std::vector<i32> attached_;
};

TEST_F(PadDevices, EachPathReadsItsDevice) {
  // The first row goes through SDL's controller interface, the others through the raw joystick
  // mappings. Half a trigger shows the difference between the latter: 16384 reads 0.5 on both,
  // which sets the left trigger bit on the generic mapping but leaves the right one clear on
  // 2dc8:2100. Pressing A brings the menu accept bit along, and deflected sticks add their
  // direction bits.
  const struct {
    const char* name;
    SDL_JoystickType type;
    u16 vendor, product;
    u32 kind;
    std::vector<i32> buttons;
    std::vector<std::pair<i32, Sint16>> axes;
    Uint8 hat;
    u32 expected;
    f32 pad_axes[4];
    f32 triggers[2];
  } cases[] = {
      {"controller", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E, INPUT_DEVICE_CONTROLLER,
       {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
       {{SDL_CONTROLLER_AXIS_LEFTX, 16384}, {SDL_CONTROLLER_AXIS_LEFTY, -32768},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767}},
       SDL_HAT_CENTERED,
       A | START | bit(INPUT_BUTTON_DPAD_RIGHT) | LT | bit(INPUT_BUTTON_LSTICK_RIGHT) | bit(INPUT_BUTTON_LSTICK_UP) |
           bit(INPUT_BUTTON_MENU_ACCEPT),
       {0.5f, -32767.0f / 32768.0f, 0.0f, 0.0f}, {1.0f, 0.0f}},
      {"2dc8:2100 unknown to SDL", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2DC8, 0x2100, INPUT_DEVICE_JOYSTICK,
       {0, 11, 13},
       {{2, -32768}, {3, 32767}, {4, 16384}, {5, 0}},
       SDL_HAT_RIGHTDOWN,
       A | START | LS | LT | bit(INPUT_BUTTON_DPAD_DOWN) | bit(INPUT_BUTTON_DPAD_RIGHT) |
           bit(INPUT_BUTTON_RSTICK_LEFT) | bit(INPUT_BUTTON_MENU_ACCEPT),
       {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 0.5f}},
      {"generic", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x5678, INPUT_DEVICE_JOYSTICK,
       {0, 7, 9},
       {{1, 8192}, {2, 16384}, {3, -16384}},
       SDL_HAT_LEFT,
       A | START | RS | LT | bit(INPUT_BUTTON_DPAD_LEFT) | bit(INPUT_BUTTON_LSTICK_DOWN) |
           bit(INPUT_BUTTON_RSTICK_LEFT) | bit(INPUT_BUTTON_MENU_ACCEPT),
       {0.0f, 0.25f, -0.5f, 0.0f}, {0.5f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    i32 id = attach(c.type, c.vendor, c.product);
    device_change();
    i32 pad = pad_of(id);
    ASSERT_GE(pad, 0);
    EXPECT_EQ(s_input->devices[pad].kind, c.kind);
    SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
    // SDL finds a joystick by instance id only while it is open, so a non-null result shows that
    // the scan opened the device.
    ASSERT_NE(js, nullptr);
    for (i32 b : c.buttons) SDL_JoystickSetVirtualButton(js, b, 1);
    for (const auto& [axis, value] : c.axes) SDL_JoystickSetVirtualAxis(js, axis, value);
    SDL_JoystickSetVirtualHat(js, 0, c.hat);
    tick();
    const input_pad_state_t& state = s_input->pads[pad].current;
    EXPECT_EQ(state.buttons, c.expected);
    for (i32 a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(state.axes[a], c.pad_axes[a]) << "axis " << a;
    for (i32 t = 0; t < 2; ++t) EXPECT_FLOAT_EQ(state.triggers[t], c.triggers[t]) << "trigger " << t;
    EXPECT_NE(s_input->pads[pad].activity_slot, -1);

    // Released, the pad reads idle and remembers the tick before.
    for (i32 b : c.buttons) SDL_JoystickSetVirtualButton(js, b, 0);
    tick();
    EXPECT_EQ(s_input->pads[pad].previous.buttons, c.expected);
    // Buttons were released but axes and hat still hold their values. The mask keeps the low
    // twelve bits, which leaves out the d-pad at 12 to 15, and drops the two trigger bits, since
    // these can rightly stay set.
    EXPECT_EQ(s_input->pads[pad].current.buttons & 0xFFFu & ~(LT | RT), 0u);
    detach(id);
    // Frees the pad so that the next case starts with no device held.
    device_change(PLATFORM_DBT_DEVICEREMOVECOMPLETE);
  }
}

// Real pads as SDL numbers them on Linux: a virtual joystick with the
// device's counts of axes and buttons, made a game controller by SDL's own
// mapping string for that device (from the database SDL was built with) or,
// for a pad the database lacks, by a sibling's string given its ids.
TEST_F(PadDevices, KnownPadsReadThroughSdlsMappingsOfTheirLinuxLayouts) {
  const u32 RSD = bit(INPUT_BUTTON_RSTICK_DOWN), RSL = bit(INPUT_BUTTON_RSTICK_LEFT),
            ACCEPT = bit(INPUT_BUTTON_MENU_ACCEPT), MENU_BACK = bit(INPUT_BUTTON_MENU_BACK);
  const struct {
    const char* name;
    const char* database_guid;  // the Linux device whose mapping SDL holds
    const char* extra;          // appended to SDL's mapping
    u16 vendor, product;
    i32 axes, buttons;
    // A virtual axis starts at 0, which is half travel on a full-range trigger. These axes are
    // moved to -32768 before the first reading.
    std::vector<i32> rest_at_minimum;  // trigger axes, at rest fully negative
    std::vector<i32> pressed;
    std::vector<std::pair<i32, Sint16>> moved;
    u32 expected;
    f32 pad_axes[4];
    f32 triggers[2];
  } cases[] = {
      // The older driver numbers the buttons square, cross, circle, triangle, ...,
      // share 8, options 9, touchpad 13; SDL's mapping leaves the touchpad out, so
      // share stays back.
      {"054c:09cc older layout", "030000004c050000cc09000011010000", "", 0x054C, 0x09CC, 6, 14, {3, 4},
       {1, 8, 13}, {{3, 32767}, {5, 16384}}, A | BACK | LT | RSD | ACCEPT, {0.0f, 0.0f, 0.0f, 0.5f}, {1.0f, 0.0f}},
      // Where SDL reads the touchpad press, it is back and share is nothing.
      {"054c:09cc touchpad", "030000004c050000cc09000011010000", ",touchpad:b13", 0x054C, 0x09CC, 6, 14, {3, 4},
       {2, 8, 13}, {{4, 32767}}, B | BACK | RT | MENU_BACK, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}},
      // The newer driver: cross, circle, triangle, square; triggers on axes 2 and
      // 5, the right stick on 3 and 4.
      {"054c:09cc newer layout", "030000004c050000cc09000011810000", "", 0x054C, 0x09CC, 6, 13, {2, 5},
       {0, 2}, {{2, 32767}, {3, -32768}}, A | Y | LT | RSL | ACCEPT, {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 0.0f}},
      // Buttons by label A 0, B 1, X 3, Y 4 (east, south, north, west); the right
      // stick's y on axis 3 and the triggers on 4 and 5.
      {"2dc8:9000 (FC30 Pro)", "03000000c82d00000090000011010000", "", 0x2DC8, 0x9000, 6, 15, {4, 5},
       {1, 3}, {{3, 16384}, {4, 32767}, {5, 0}}, A | Y | LT | RSD | ACCEPT, {0.0f, 0.0f, 0.0f, 0.5f}, {1.0f, 0.0f}},
      // SDL's database lacks this pad: the vendor's Pro 2 string with its ids.
      // Buttons by label as above; the trigger bits need half travel.
      {"2dc8:2100", "03000000c82d00000660000011010000", "", 0x2DC8, 0x2100, 6, 15, {4, 5},
       {1, 3}, {{4, 0}, {5, 32767}}, B | X | LT | MENU_BACK, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 127.0f / 255.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char* database = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(c.database_guid));
    ASSERT_NE(database, nullptr) << "SDL's database holds " << c.database_guid;
    // The string belongs to the caller once SDL returns it, so it is copied and then released with
    // SDL_free.
    std::string mapping = database;
    SDL_free(database);

    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // a game controller only through the mapping
    desc.naxes = (Uint16)c.axes;
    desc.nbuttons = (Uint16)c.buttons;
    desc.nhats = 1;
    desc.vendor_id = c.vendor;
    desc.product_id = c.product;
    desc.name = c.name;
    i32 index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    i32 id = SDL_JoystickGetDeviceInstanceID(index);
    attached_.push_back(id);
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof(guid));
    // A mapping string starts with the device's GUID, up to the first comma. That part is replaced
    // by the virtual device's own GUID, and the rest keeps the button and axis numbers of the real
    // pad.
    mapping = guid + mapping.substr(mapping.find(',')) + c.extra;
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();

    // The scan has to come after the mapping is added. SDL regards this device as a game
    // controller only through the mapping, and the input layer picks the kind when it takes the
    // device.
    device_change();
    i32 pad = pad_of(id);
    ASSERT_GE(pad, 0);
    EXPECT_EQ(s_input->devices[pad].kind, INPUT_DEVICE_CONTROLLER);
    SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
    for (i32 axis : c.rest_at_minimum) SDL_JoystickSetVirtualAxis(js, axis, -32768);
    tick();
    // Catches a trigger axis that the mapping puts elsewhere, since one not at its rest position
    // would show up as a pressed trigger.
    EXPECT_EQ(s_input->pads[pad].current.buttons, 0u) << "at rest";
    for (i32 b : c.pressed) SDL_JoystickSetVirtualButton(js, b, 1);
    for (const auto& [axis, value] : c.moved) SDL_JoystickSetVirtualAxis(js, axis, value);
    tick();
    const input_pad_state_t& state = s_input->pads[pad].current;
    EXPECT_EQ(state.buttons, c.expected);
    for (i32 a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(state.axes[a], c.pad_axes[a]) << "axis " << a;
    for (i32 t = 0; t < 2; ++t) EXPECT_FLOAT_EQ(state.triggers[t], c.triggers[t]) << "trigger " << t;
    detach(id);
    device_change(PLATFORM_DBT_DEVICEREMOVECOMPLETE);
  }
}

TEST_F(PadDevices, StickThresholdsAndStickAsDpad) {
  i32 id = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E);
  device_change();
  i32 pad = pad_of(id);
  ASSERT_GE(pad, 0);
  SDL_Joystick* js = SDL_JoystickFromInstanceID(id);

  const u32 LSU = bit(INPUT_BUTTON_LSTICK_UP), LSR = bit(INPUT_BUTTON_LSTICK_RIGHT),
            RSL = bit(INPUT_BUTTON_RSTICK_LEFT), RSD = bit(INPUT_BUTTON_RSTICK_DOWN),
            DU = bit(INPUT_BUTTON_DPAD_UP), DD = bit(INPUT_BUTTON_DPAD_DOWN), DR = bit(INPUT_BUTTON_DPAD_RIGHT);
  // The values are fractions of 32768: -9830 is about -0.3 and -8192 is exactly -0.25, which
  // counts as reaching the threshold. With stick_as_dpad on, a direction that passes the threshold
  // sets the d-pad bit too, so raising the threshold to 0.5 removes both.
  const struct {
    Sint16 lx, ly, rx, ry;  // SDL values: y grows downwards
    bool dpad_button_down;
    u8 stick_as_dpad;
    f32 threshold;
    u32 expected;
  } cases[] = {
      {0, -9830, 0, 0, false, 0, 0.25f, LSU},  // (0, -0.3)
      {0, -6554, 0, 0, false, 0, 0.25f, 0},    // (0, -0.2)
      {0, -8192, 0, 0, false, 0, 0.25f, LSU},  // exactly the threshold
      {0, -9830, 0, 0, false, 1, 0.25f, LSU | DU},
      {8192, 0, 0, 0, false, 1, 0.25f, LSR | DR},
      {0, -9830, 0, 0, true, 1, 0.25f, LSU | DU | DD},  // adds to the d-pad, never clears it
      {0, -9830, 0, 0, false, 1, 0.5f, 0},
      {0, 0, -32768, 32767, false, 1, 0.25f, RSL | RSD},  // the right stick never feeds the d-pad
  };
  for (const auto& c : cases) {
    // Labels a failure with the row's index, as these cases have no names.
    SCOPED_TRACE(&c - cases);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, c.lx);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, c.ly);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_RIGHTX, c.rx);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_RIGHTY, c.ry);
    // Each case writes both sticks, the button and both settings, so nothing carries over from the
    // row before.
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_DOWN, c.dpad_button_down);
    s_input->stick_as_dpad = c.stick_as_dpad;
    s_input->axis_threshold = c.threshold;
    tick();
    // Keeps bits 12 to 23, where the d-pad and the stick directions lie, and so ignores the rest
    // of the button word.
    EXPECT_EQ(s_input->pads[pad].current.buttons & 0x00FFF000u, c.expected);
  }
}

TEST_F(PadDevices, RumbleReachesControllersOnly) {
  rumble_record_t controller = {}, joystick = {};
  i32 controller_id = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E, &controller);
  i32 joystick_id = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x5678, &joystick);
  device_change();
  i32 pad = pad_of(controller_id);
  ASSERT_GE(pad, 0);
  // The tests below call through this pointer, so it must be the real function before the results
  // mean anything.
  ASSERT_EQ(s_input->rumble, &input_set_rumble);

  // Each motor value is scaled by 65535 and cut to a whole number: 0.5 gives 32767.5 and so 32767,
  // and 0.75 gives 49151. The first motor is the low frequency and the second the high. A value
  // that is not a number counts as off.
  const struct {
    f32 motors[2];
    u16 low, high;
  } cases[] = {
      {{0.5f, 1.0f}, 32767, 65535},
      {{0.25f, 0.0f}, 16383, 0},
      {{2.0f, -1.0f}, 65535, 0},  // held to the motors' range
      {{NAN, 0.75f}, 0, 49151},
  };
  for (const auto& c : cases) {
    s_input->rumble(pad, c.motors);
    EXPECT_EQ(controller.low, c.low) << c.motors[0];
    EXPECT_EQ(controller.high, c.high) << c.motors[1];
  }
  // One call per case; the checks after it compare with this count to show that nothing more
  // arrived.
  EXPECT_EQ(controller.calls, 4);

  const f32 on[2] = {1.0f, 1.0f};
  // This device does offer a rumble function, so a count of zero shows that the input layer itself
  // leaves raw joysticks out. The next two calls use the pad numbers just outside the range on
  // either side.
  s_input->rumble(pad_of(joystick_id), on);
  s_input->rumble(-1, on);
  s_input->rumble(INPUT_PAD_COUNT, on);
  EXPECT_EQ(joystick.calls, 0);
  EXPECT_EQ(controller.calls, 4);
}

TEST_F(PadDevices, PadsArriveAndLeave) {
  i32 first = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E);
  i32 second = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x5678);
  i32 third = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x2DC8, 0x2100);
  platform_pump_messages();  // SDL's device events become device-change messages
  ASSERT_EQ(s_input->allocated_count, 3);
  i32 p0 = pad_of(first), p1 = pad_of(second), p2 = pad_of(third);
  // allocated lists pad numbers in player order, which here is the order of attaching.
  EXPECT_EQ(s_input->allocated[0], p0);
  EXPECT_EQ(s_input->allocated[1], p1);
  EXPECT_EQ(s_input->allocated[2], p2);
  device_change(PLATFORM_DBT_DEVNODES_CHANGED);
  EXPECT_EQ(s_input->allocated_count, 3) << "a device is held once";

  // A device gone before the scan reads as an idle pad.
  SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(second), 0, 1);
  tick();
  // The argument 1 is a player's place in line and not a pad number; the second device holds that
  // place.
  EXPECT_TRUE(input_player_button(1, INPUT_BUTTON_A));
  // No scan follows yet, so the pad keeps its place and in_use stays set while its buttons read as
  // released.
  detach(second);
  tick();
  EXPECT_EQ(s_input->pads[p1].current.buttons, 0u);
  EXPECT_EQ(s_input->pads[p1].in_use, 1u);

  // The scan frees it; the player behind moves up.
  platform_pump_messages();
  EXPECT_EQ(s_input->allocated_count, 2);
  // Players close up but pads stay put: the third device keeps pad p2 and becomes player 1.
  EXPECT_EQ(s_input->allocated[1], p2);
  EXPECT_EQ(s_input->pads[p1].in_use, 0u);
  EXPECT_EQ(s_input->devices[p1].kind, INPUT_DEVICE_NONE);

  // Only device-change codes scan; a new device takes the freed pad, last in line.
  i32 fourth = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x045E, 0x028E);
  // This code is not among those that lead to a scan, so the new device goes unnoticed until the
  // pump delivers its real arrival.
  device_change(0x0018);
  EXPECT_EQ(pad_of(fourth), -1);
  platform_pump_messages();
  EXPECT_EQ(pad_of(fourth), p1);
  EXPECT_EQ(s_input->allocated[2], p1);

  // Up to eight pads; a ninth device waits for a free one.
  std::vector<i32> more;
  // Three devices are held at this point, so five of these six fill the remaining pads and more[5]
  // is left without one.
  for (i32 i = 0; i < 6; ++i) more.push_back(attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, (u16)(0x100 + i)));
  device_change();
  EXPECT_EQ(s_input->allocated_count, INPUT_PAD_COUNT);
  EXPECT_EQ(pad_of(more[5]), -1);
  detach(first);
  platform_pump_messages();
  // The pump both frees the first device's pad and hands it to the waiting one. The newcomer gets
  // pad p0 but the last player place, behind those who were already there.
  EXPECT_EQ(pad_of(more[5]), p0);
  EXPECT_EQ(s_input->allocated[INPUT_PAD_COUNT - 1], p0);
}

}  // namespace
