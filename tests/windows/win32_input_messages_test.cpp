// The Win32 layer's input messages in the platform's records: keys by their
// make codes as the engine's scancodes, key messages carrying them, and typed
// UTF-16 as whole code points.
#include <gtest/gtest.h>

#include "input/input.h"
#include "input/scancodes.h"
#include "platform/platform_msg.h"
#include "platform_win32/win32_input_messages.h"

namespace {

// The keys that share a character or a place: each make code (with or
// without E0) reaches its own scancode.
TEST(Win32InputMessages, MakeCodesReachTheKeysScancodes) {
  struct {
    u32 make_code;
    bool extended;
    u32 scancode;
  } cases[] = {
      {0x1E, false, INPUT_SC_A},         {0x2C, false, INPUT_SC_Z},        {0x0B, false, INPUT_SC_0},
      {0x1C, false, INPUT_SC_RETURN},    {0x1C, true, INPUT_SC_KP_ENTER},  {0x48, false, INPUT_SC_KP_8},
      {0x48, true, INPUT_SC_UP},         {0x50, true, INPUT_SC_DOWN},      {0x4B, true, INPUT_SC_LEFT},
      {0x4D, true, INPUT_SC_RIGHT},      {0x52, false, INPUT_SC_KP_0},     {0x52, true, INPUT_SC_INSERT},
      {0x1D, false, INPUT_SC_LCTRL},     {0x1D, true, INPUT_SC_RCTRL},     {0x38, false, INPUT_SC_LALT},
      {0x38, true, INPUT_SC_RALT},       {0x2A, false, INPUT_SC_LSHIFT},   {0x36, false, INPUT_SC_RSHIFT},
      {0x35, false, INPUT_SC_SLASH},     {0x35, true, INPUT_SC_KP_DIVIDE}, {0x39, false, INPUT_SC_SPACE},
      {0x01, false, INPUT_SC_ESCAPE},    {0x58, false, INPUT_SC_F12},      {0x0E, false, INPUT_SC_BACKSPACE},
      {0x51, true, INPUT_SC_PAGEDOWN},   {0x1A, false, INPUT_SC_LEFTBRACKET},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_key_usage(c.make_code, c.extended), c.scancode)
        << "make code " << std::hex << c.make_code << (c.extended ? " (E0)" : "");
  }
  EXPECT_EQ(platform_key_usage(0x54, false), 0u);  // no key
  EXPECT_EQ(platform_key_usage(300, false), 0u);
}

TEST(Win32InputMessages, KeyMessagesCarryScancodesAndCharactersWholeCodePoints) {
  MSG key = {nullptr, WM_KEYDOWN, 'A', (LPARAM)(1 | 0x1E << 16), 0, {0, 0}};
  MSG out;
  ASSERT_TRUE(platform_translate_message(&key, &out));
  EXPECT_EQ(out.message, (UINT)PLATFORM_WM_KEYDOWN);
  EXPECT_EQ(out.wParam, (WPARAM)INPUT_SC_A);
  key.lParam = (LPARAM)(1 | 0x48 << 16 | 1 << 24);  // E0 48: Up, not the keypad's 8
  ASSERT_TRUE(platform_translate_message(&key, &out));
  EXPECT_EQ(out.wParam, (WPARAM)INPUT_SC_UP);

  MSG text = {nullptr, WM_CHAR, 0xE9, 0, 0, {0, 0}};  // é
  ASSERT_TRUE(platform_translate_message(&text, &out));
  EXPECT_EQ(out.message, (UINT)PLATFORM_WM_CHAR);
  EXPECT_EQ(out.wParam, (WPARAM)0xE9);
  // U+1F600 as its surrogate pair: nothing for the first half, the code point for the second.
  text.wParam = 0xD83D;
  EXPECT_FALSE(platform_translate_message(&text, &out));
  text.wParam = 0xDE00;
  ASSERT_TRUE(platform_translate_message(&text, &out));
  EXPECT_EQ(out.wParam, (WPARAM)0x1F600);
  // A low half without its high half is no character.
  EXPECT_FALSE(platform_translate_message(&text, &out));

  MSG other = {nullptr, WM_SIZE, 0, (LPARAM)(640 | 480 << 16), 0, {0, 0}};
  ASSERT_TRUE(platform_translate_message(&other, &out));
  EXPECT_EQ(out.lParam, other.lParam);
}

}  // namespace
