// Pad mappings: joystick and controller readings to the common pad state.
#include "input/pad_mappings.h"

// ---- joystick mappings ------------------------------------------------------------

// Which joystick button feeds each of the pad's first twelve buttons (A, B, X,
// Y, shoulders, trigger bits, back, start, thumbs); -1 for a button the
// mapping takes from elsewhere or never sets.
typedef i8 pad_button_sources_t[12];

// Scales without clamping: 4096 gives 1.0 and -2048 gives -0.5, and a reading beyond the range
// would go past 1.
static f32 pad_axis(i32 value) { return (f32)value / (f32)PAD_JOYSTICK_AXIS_RANGE; }

// Returns a mask rather than a bit number, so callers can OR the result in whether the button is
// held or not.
static u32 pad_bit(i32 bit, bool on) { return on ? 1u << bit : 0u; }

// Clears the pad, then sets its buttons from the table and the d-pad from the first hat.
static void pad_map_buttons(input_pad_state_t* pad, const pad_joystick_state_t* joystick,
                            const pad_button_sources_t sources) {
  *pad = input_pad_state_t{};
  // The table index doubles as the pad's button number, so the order of each table has to follow
  // the INPUT_BUTTON_* numbering of the first twelve buttons.
  for (i32 bit = 0; bit < 12; ++bit) {
    // Skipping -1 also keeps the read from landing in front of the buttons array.
    if (sources[bit] >= 0) pad->buttons |= pad_bit(bit, joystick->buttons[sources[bit]] != 0);
  }
  // The other hats of the reading are ignored. The d-pad bits lie outside the table, so they are
  // ORed in separately.
  pad->buttons |= pad_pov_to_dpad(joystick->pov[0]);
}

// Both y axes keep the sign the joystick reports, unlike pad_state_from_controller, which flips
// them.
static void pad_set_axes(input_pad_state_t* pad, i32 lx, i32 ly, i32 rx, i32 ry) {
  pad->axes[INPUT_AXIS_LEFT_X] = pad_axis(lx);
  pad->axes[INPUT_AXIS_LEFT_Y] = pad_axis(ly);
  pad->axes[INPUT_AXIS_RIGHT_X] = pad_axis(rx);
  pad->axes[INPUT_AXIS_RIGHT_Y] = pad_axis(ry);
}

// Takes the right stick from lrx and lry and the triggers from lz and lrz. The trigger entries of
// the table are -1 because those two bits come from the axes below.
bool dinput_map_generic(input_pad_state_t* pad, const pad_joystick_state_t* joystick) {
  static const pad_button_sources_t SOURCES = {0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9};
  pad_map_buttons(pad, joystick, SOURCES);
  // Compared with zero on the raw integer, so a reading of 1 out of 4096 already counts as
  // pressed.
  pad->buttons |= pad_bit(INPUT_BUTTON_LEFT_TRIGGER, joystick->lz != 0);
  pad->buttons |= pad_bit(INPUT_BUTTON_RIGHT_TRIGGER, joystick->lrz != 0);
  pad_set_axes(pad, joystick->lx, joystick->ly, joystick->lrx, joystick->lry);
  pad->triggers[INPUT_TRIGGER_LEFT] = pad_axis(joystick->lz);
  pad->triggers[INPUT_TRIGGER_RIGHT] = pad_axis(joystick->lrz);
  return true;
}

// Here lz and lrz carry the right stick, so they cannot serve as triggers as they do in the
// generic mapping.
bool dinput_map_vendor_2dc8(input_pad_state_t* pad, const pad_joystick_state_t* joystick) {
  static const pad_button_sources_t SOURCES = {1, 0, 4, 3, 6, 7, 8, 9, 10, 11, 13, 14};
  pad_map_buttons(pad, joystick, SOURCES);
  pad_set_axes(pad, joystick->lx, joystick->ly, joystick->lz, joystick->lrz);
  // Buttons 8 and 9 also feed the trigger bits through the table, so value and bit agree: pressed
  // gives 1.0 with the bit set, released gives 0.0 without it.
  pad->triggers[INPUT_TRIGGER_LEFT] = joystick->buttons[8] ? 1.0f : 0.0f;
  pad->triggers[INPUT_TRIGGER_RIGHT] = joystick->buttons[9] ? 1.0f : 0.0f;
  return true;
}

// The trigger bits come from buttons 6 and 7, while the analog values come from lrx and lry; the
// two are read independently.
bool dinput_map_054c_09cc(input_pad_state_t* pad, const pad_joystick_state_t* joystick) {
  static const pad_button_sources_t SOURCES = {1, 2, 0, 3, 4, 5, 6, 7, 13, 9, 10, 11};
  pad_map_buttons(pad, joystick, SOURCES);
  pad_set_axes(pad, joystick->lx, joystick->ly, joystick->lz, joystick->lrz);
  // The triggers rest at -4096 and run to 4096.
  pad->triggers[INPUT_TRIGGER_LEFT] = (f32)(joystick->lrx + PAD_JOYSTICK_AXIS_RANGE) / 8192.0f;
  // Shifting by the range before dividing by the full span of 8192 maps -4096 to 0, 0 to 0.5 and
  // 4096 to 1.
  pad->triggers[INPUT_TRIGGER_RIGHT] = (f32)(joystick->lry + PAD_JOYSTICK_AXIS_RANGE) / 8192.0f;
  return true;
}

bool dinput_map_2dc8_2100(input_pad_state_t* pad, const pad_joystick_state_t* joystick) {
  static const pad_button_sources_t SOURCES = {0, 1, 3, 4, 6, 7, -1, -1, 8, 11, 13, 14};
  pad_map_buttons(pad, joystick, SOURCES);
  pad_set_axes(pad, joystick->lx, joystick->ly, joystick->lz, joystick->lrz);
  pad->triggers[INPUT_TRIGGER_LEFT] = pad_axis(joystick->lrx);
  pad->triggers[INPUT_TRIGGER_RIGHT] = pad_axis(joystick->lry);
  // Reads the value stored just above, so the triggers have to be set first. The test is strict:
  // 2048 scales to exactly 0.5 and leaves the bit clear, 2049 sets it.
  pad->buttons |= pad_bit(INPUT_BUTTON_LEFT_TRIGGER, pad->triggers[INPUT_TRIGGER_LEFT] > 0.5f);
  pad->buttons |= pad_bit(INPUT_BUTTON_RIGHT_TRIGGER, pad->triggers[INPUT_TRIGGER_RIGHT] > 0.5f);
  return true;
}

// A pad with buttons and a hat only: no sticks, triggers or thumb buttons.
bool dinput_map_0314_0324(input_pad_state_t* pad, const pad_joystick_state_t* joystick) {
  static const pad_button_sources_t SOURCES = {3, 6, 0, 1, 2, 4, -1, -1, 13, 9, -1, -1};
  pad_map_buttons(pad, joystick, SOURCES);
  // Axes and triggers stay at the zero that pad_map_buttons wrote when it cleared the pad.
  return true;
}

// Exact vendor and product pairs, searched before the vendor-wide mapping. Otherwise 2DC8:2100
// would be caught by the vendor test and lose its own mapping.
static const struct {
  u16 vendor, product;
  input_pad_mapping_fn mapping;
} PAD_SPECIAL_PRODUCTS[] = {
    {0x2DC8, 0x2100, dinput_map_2dc8_2100},
    {0x054C, 0x09CC, dinput_map_054c_09cc},
    {0x0314, 0x0324, dinput_map_0314_0324},
};

static const u16 PAD_VENDOR_2DC8 = 0x2DC8;

input_pad_mapping_fn pad_mapping_find(u16 vendor, u16 product) {
  for (const auto& entry : PAD_SPECIAL_PRODUCTS) {
    if (entry.vendor == vendor && entry.product == product) return entry.mapping;
  }
  if ((vendor & PAD_VENDOR_2DC8) == PAD_VENDOR_2DC8) return dinput_map_vendor_2dc8;
  return nullptr;
}

u32 pad_pov_to_dpad(u32 pov) {
  i32 angle = (i32)pov;
  // The ranges overlap between the main directions and meet on them: 0 is up alone, 4500 up and
  // right, 9000 right alone, 31500 up and left.
  return pad_bit(INPUT_BUTTON_DPAD_UP, (angle >= 0 && angle <= 8999) || angle >= 27001) |
         pad_bit(INPUT_BUTTON_DPAD_RIGHT, angle >= 1 && angle <= 17999) |
         pad_bit(INPUT_BUTTON_DPAD_DOWN, angle >= 9001 && angle <= 26999) |
         pad_bit(INPUT_BUTTON_DPAD_LEFT, angle >= 18001);
}

// ---- controller layouts -------------------------------------------------------------

static const pad_controller_layout_t PAD_LAYOUT_STANDARD = {
    {PAD_CONTROLLER_A, PAD_CONTROLLER_B, PAD_CONTROLLER_X, PAD_CONTROLLER_Y}, 0, PAD_TRIGGERS_ANALOG, 1};

// The touchpad press is back (the share button is not read) and the triggers
// are analog.
static const pad_controller_layout_t PAD_LAYOUT_054C_09CC = {
    {PAD_CONTROLLER_A, PAD_CONTROLLER_B, PAD_CONTROLLER_X, PAD_CONTROLLER_Y}, 1, PAD_TRIGGERS_ANALOG, 1};

// A, B, X and Y are the buttons labelled so on this pad, which sit east,
// south, north and west; the trigger bits need half travel.
static const pad_controller_layout_t PAD_LAYOUT_2DC8_2100 = {
    {PAD_CONTROLLER_B, PAD_CONTROLLER_A, PAD_CONTROLLER_Y, PAD_CONTROLLER_X}, 0, PAD_TRIGGERS_HALF, 1};

// The vendor's other pads: triggers are pressed or not.
static const pad_controller_layout_t PAD_LAYOUT_VENDOR_2DC8 = {
    {PAD_CONTROLLER_A, PAD_CONTROLLER_B, PAD_CONTROLLER_X, PAD_CONTROLLER_Y}, 0, PAD_TRIGGERS_WHOLE, 1};

// Buttons and a d-pad only.
static const pad_controller_layout_t PAD_LAYOUT_0314_0324 = {
    {PAD_CONTROLLER_A, PAD_CONTROLLER_B, PAD_CONTROLLER_X, PAD_CONTROLLER_Y}, 0, PAD_TRIGGERS_NONE, 0};

// Holds the same products as PAD_SPECIAL_PRODUCTS, since a device may be read as a controller or
// as a joystick; a product with controls of its own needs an entry in each table.
static const struct {
  u16 vendor, product;
  const pad_controller_layout_t* layout;
} PAD_SPECIAL_LAYOUTS[] = {
    {0x2DC8, 0x2100, &PAD_LAYOUT_2DC8_2100},
    {0x054C, 0x09CC, &PAD_LAYOUT_054C_09CC},
    {0x0314, 0x0324, &PAD_LAYOUT_0314_0324},
};

// Searches in the same order as pad_mapping_find, but ends in a usable layout instead of null. The
// result points to static data, so the caller does not free it.
const pad_controller_layout_t* pad_controller_layout_find(u16 vendor, u16 product) {
  for (const auto& entry : PAD_SPECIAL_LAYOUTS) {
    if (entry.vendor == vendor && entry.product == product) return entry.layout;
  }
  if ((vendor & PAD_VENDOR_2DC8) == PAD_VENDOR_2DC8) return &PAD_LAYOUT_VENDOR_2DC8;
  return &PAD_LAYOUT_STANDARD;
}

// ---- controller state -------------------------------------------------------------

static const u8 PAD_TRIGGER_HALF_TRAVEL = 128;  // of 0..255

// Expects a cleared pad, because it only ORs the bit in. A value of 100 gives 0.39 with the bit
// under ANALOG, 0.39 without it under HALF, and 0 without it under WHOLE.
static void pad_set_trigger(input_pad_state_t* pad, i32 trigger, i32 bit, u8 value, u8 kind) {
  bool half = value >= PAD_TRIGGER_HALF_TRAVEL;
  switch (kind) {
    case PAD_TRIGGERS_ANALOG:
      pad->triggers[trigger] = (f32)value / 255.0f;
      pad->buttons |= pad_bit(bit, value != 0);
      break;
    case PAD_TRIGGERS_HALF:
      pad->triggers[trigger] = (f32)value / 255.0f;
      pad->buttons |= pad_bit(bit, half);
      break;
    case PAD_TRIGGERS_WHOLE:
      pad->triggers[trigger] = half ? 1.0f : 0.0f;
      pad->buttons |= pad_bit(bit, half);
      break;
    // PAD_TRIGGERS_NONE ends here, as would an unknown kind: value and bit stay zero.
    default:
      break;
  }
}

void pad_state_from_controller(input_pad_state_t* pad, const pad_controller_state_t* controller,
                               const pad_controller_layout_t* layout) {
  // Buttons that mean the same under every layout. Face buttons, back, triggers and thumbs depend
  // on the layout and are handled separately below.
  static const struct {
    u16 flag;
    i32 bit;
  } BUTTONS[] = {
      {PAD_CONTROLLER_LEFT_SHOULDER, INPUT_BUTTON_LEFT_SHOULDER},
      {PAD_CONTROLLER_RIGHT_SHOULDER, INPUT_BUTTON_RIGHT_SHOULDER},
      {PAD_CONTROLLER_START, INPUT_BUTTON_START},
      {PAD_CONTROLLER_DPAD_UP, INPUT_BUTTON_DPAD_UP},
      {PAD_CONTROLLER_DPAD_DOWN, INPUT_BUTTON_DPAD_DOWN},
      {PAD_CONTROLLER_DPAD_LEFT, INPUT_BUTTON_DPAD_LEFT},
      {PAD_CONTROLLER_DPAD_RIGHT, INPUT_BUTTON_DPAD_RIGHT},
  };
  // Same order as layout->face, which the loop below pairs with it by index.
  static const i32 FACE_BITS[4] = {INPUT_BUTTON_A, INPUT_BUTTON_B, INPUT_BUTTON_X, INPUT_BUTTON_Y};
  const u16 held = controller->buttons;
  *pad = input_pad_state_t{};
  // The layout names the source and FACE_BITS the target: with PAD_LAYOUT_2DC8_2100, holding
  // PAD_CONTROLLER_B sets the pad's A.
  for (i32 i = 0; i < 4; ++i) pad->buttons |= pad_bit(FACE_BITS[i], (held & layout->face[i]) != 0);
  for (const auto& button : BUTTONS) pad->buttons |= pad_bit(button.bit, (held & button.flag) != 0);
  // A device that reads no touchpad press keeps its back button as back.
  u16 back = layout->back_from_touchpad && controller->has_touchpad ? PAD_CONTROLLER_TOUCHPAD : PAD_CONTROLLER_BACK;
  pad->buttons |= pad_bit(INPUT_BUTTON_BACK, (held & back) != 0);
  pad_set_trigger(pad, INPUT_TRIGGER_LEFT, INPUT_BUTTON_LEFT_TRIGGER, controller->left_trigger, layout->triggers);
  pad_set_trigger(pad, INPUT_TRIGGER_RIGHT, INPUT_BUTTON_RIGHT_TRIGGER, controller->right_trigger, layout->triggers);
  // Comes after the buttons and triggers, which a pad without sticks may still have; the axes and
  // thumb bits stay zero from the clear.
  if (!layout->sticks) return;
  pad->buttons |= pad_bit(INPUT_BUTTON_LEFT_THUMB, (held & PAD_CONTROLLER_LEFT_THUMB) != 0);
  pad->buttons |= pad_bit(INPUT_BUTTON_RIGHT_THUMB, (held & PAD_CONTROLLER_RIGHT_THUMB) != 0);
  // Dividing by 32768 keeps the result within -1..1: -32768 gives exactly -1 and 32767 falls just
  // short of 1.
  pad->axes[INPUT_AXIS_LEFT_X] = (f32)controller->thumb_lx / 32768.0f;
  // The thumb's y is positive up and the pad's is positive down, hence the sign. The negation
  // works on the float, so -32768 becomes 1.0 without overflowing 16 bits.
  pad->axes[INPUT_AXIS_LEFT_Y] = -(f32)controller->thumb_ly / 32768.0f;
  pad->axes[INPUT_AXIS_RIGHT_X] = (f32)controller->thumb_rx / 32768.0f;
  pad->axes[INPUT_AXIS_RIGHT_Y] = -(f32)controller->thumb_ry / 32768.0f;
}
