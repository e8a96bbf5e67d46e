// The debug UI layer: Dear ImGui windows drawn through the graphics front end
// and the OpenGL backend on Mesa's llvmpipe (SDL's offscreen driver), read back
// pixel by pixel, and mouse, keyboard and gamepad state reaching Dear ImGui
// through the input state, tick by tick.
#include <gtest/gtest.h>
#include <imgui.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx_opengl/gl_backend.h"
#include "imgui_impl/imgui_impl.h"
#include "input/input.h"
#include "platform/platform.h"
#include "gl_test_window.h"
#include "picture.h"

namespace {

const f32 TICK = 1.0f / 60;
const u32 CLEAR = 0;  // the debug UI's view clears to transparent black

u64 packed_size(u32 w, u32 h) { return (u64)h << 32 | w; }

ImU32 im_colour(u32 rgba) { return (ImU32)rgba; }  // both keep red in the low byte

// A window of one colour without decorations, padding or rounding at (x, y).
void plain_window(const char* name, f32 x, f32 y, f32 w, f32 h) {
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(w, h));
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
}

}  // namespace

class ImguiImpl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    platform_set_client_size(1280, 720);
    ASSERT_EQ(platform_client_size(), packed_size(1280, 720));
    gfx_init(GFX_BACKEND_OPENGL);
    saved_input_ = s_input;
    input_ = {};
    for (i32 i = 0; i < INPUT_PAD_COUNT; ++i) input_.allocated[i] = input_.activity[i] = -1;
    s_input = &input_;
    imgui_impl_init();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.WindowPadding = ImVec2(0, 0);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(1, 0, 0, 1);
  }

  void TearDown() override {
    imgui_impl_shutdown();
    gfx_shutdown();
    s_input = saved_input_;
  }

  // One tick: a new frame, the windows `ui` builds, the draw data recorded
  // and the frame submitted. `picture`, when given, receives the top-left
  // corner of the back buffer.
  void tick(const std::function<void()>& ui, picture_t* picture = nullptr) {
    imgui_impl_new_frame(TICK);
    ui();
    ImGui::Render();
    imgui_impl_render(ImGui::GetDrawData());
    draws_.assign(s_gfx->recording->draws, s_gfx->recording->draws + gfx_draw_count());
    scissors_.assign(s_gfx->scissors, s_gfx->scissors + GFX_SCISSOR_COUNT);
    if (picture) gl_backend_read_at_end_frame(0, 0, 0, PICTURE_SIZE, PICTURE_SIZE, (u8*)picture->pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    input_.text_length = 0;
    input_.text[0] = 0;
  }

  void type(const char* text) {
    input_.text_length = (u32)strlen(text);
    memcpy(input_.text, text, input_.text_length + 1);
  }

  input_t input_;
  input_t* saved_input_ = nullptr;
  std::vector<gfx_draw_t> draws_;
  std::vector<gfx_scissor_rect_t> scissors_;
};

TEST_F(ImguiImpl, ServesDearImGuiFromItsOwnHeapAndFontTexture) {
  const u8* block = (const u8*)s_imgui_impl;
  void* p = ImGui::MemAlloc(1000);
  EXPECT_GT((const u8*)p, block);
  EXPECT_LT((const u8*)p, block + IMGUI_IMPL_BLOCK_SIZE);
  ImGui::MemFree(p);

  u8* pixels;
  i32 w, h;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_EQ(gfx_texture_size(s_imgui_impl->font_texture), packed_size((u32)w, (u32)h));
  EXPECT_EQ((uintptr_t)ImGui::GetIO().Fonts->TexID, s_imgui_impl->font_texture);
  EXPECT_EQ(s_imgui_impl->view, IMGUI_IMPL_VIEW);
}

TEST_F(ImguiImpl, DrawsAWindowWithText) {
  s_imgui_impl->clear_flags = GFX_CLEAR_COLOR;
  picture_t p;
  for (i32 i = 0; i < 2; ++i) {  // the first frame lays the window out
    tick(
        [] {
          plain_window("w", 8, 8, 40, 32);
          ImGui::End();
          plain_window("text", 0, 48, 64, 16);
          ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
          ImGui::TextUnformatted("MM");
          ImGui::PopStyleColor();
          ImGui::End();
        },
        &p);
  }
  expect_area(p, 0, 0, 64, 48, CLEAR, {8, 8, 48, 40});
  expect_area(p, 8, 8, 48, 40, RED);
  // The text's glyphs come from the font texture: white over the window's red.
  i32 white = 0, without_red = 0;
  for (i32 y = 48; y < 64; ++y) {
    for (i32 x = 0; x < 64; ++x) {
      white += p.at(x, y) == WHITE;
      without_red += (p.at(x, y) & 0xFF) != 255;
    }
  }
  EXPECT_GT(white, 10);
  EXPECT_EQ(without_red, 0);
  ASSERT_FALSE(draws_.empty());
  const gfx_draw_t& d = draws_[0];
  EXPECT_EQ(gfx_key_get(d.key, GFX_KEY_VIEW), IMGUI_IMPL_VIEW);
  EXPECT_EQ(gfx_key_get(d.key, GFX_KEY_PROGRAM), s_imgui_impl->program);
  EXPECT_EQ(gfx_key_get(d.key, GFX_KEY_SCISSOR), 1u);
  EXPECT_EQ(gfx_binding_get(&d.bindings, GFX_BIND_TEXTURE, 0), s_imgui_impl->font_texture);
  EXPECT_EQ(gfx_binding_get(&d.bindings, GFX_BIND_CBUFFER, 0), s_imgui_impl->constant_buffer);
}

// A display of 640 x 360 on the 1280 x 720 client area: every display unit is
// two pixels.
TEST_F(ImguiImpl, ClipRectanglesBecomeScissorRectangles) {
  s_imgui_impl->clear_flags = GFX_CLEAR_COLOR;
  imgui_impl_set_display_size(packed_size(640, 360));
  picture_t p;
  tick(
      [] {
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        fg->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), im_colour(BLUE));
        fg->PushClipRect(ImVec2(4, 4), ImVec2(12, 12));
        fg->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), im_colour(GREEN));
        // Another texture ends the command; the clip rectangle stays.
        fg->AddImage((ImTextureID)0, ImVec2(0, 0), ImVec2(32, 6), ImVec2(0, 0), ImVec2(1, 1), im_colour(YELLOW));
        fg->PopClipRect();
        fg->PushClipRect(ImVec2(16, 16), ImVec2(20, 24));
        fg->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), im_colour(RED));
        fg->PopClipRect();
        fg->PushClipRect(ImVec2(-10, 28), ImVec2(2000, 2000));  // clamped to the view
        fg->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), im_colour(WHITE));
        fg->PopClipRect();
      },
      &p);
  ASSERT_EQ(draws_.size(), 5u);
  const u32 want_scissor[5] = {0, 1, 1, 2, 3};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(draws_[i].bindings.scissor, want_scissor[i]) << "draw " << i;
  EXPECT_EQ(gfx_binding_get(&draws_[2].bindings, GFX_BIND_TEXTURE, 0), 0u);
  const gfx_scissor_rect_t want_rect[3] = {{8, 8, 24, 24}, {32, 32, 40, 48}, {0, 56, 1280, 720}};
  for (u32 i = 0; i < 3; ++i) {
    const gfx_scissor_rect_t& r = scissors_[i + 1];
    EXPECT_EQ(r.left, want_rect[i].left) << i;
    EXPECT_EQ(r.top, want_rect[i].top) << i;
    EXPECT_EQ(r.right, want_rect[i].right) << i;
    EXPECT_EQ(r.bottom, want_rect[i].bottom) << i;
  }
  expect_area(p, 0, 0, 64, 56, BLUE, {8, 8, 40, 48});
  expect_area(p, 8, 8, 24, 12, YELLOW);
  expect_area(p, 8, 12, 24, 24, GREEN);
  expect_area(p, 32, 32, 40, 48, RED);
  expect_area(p, 0, 56, 64, 64, WHITE);
}

// The game ticks up to twice per drawn frame: the undrawn tick's frame is
// ended and the drawn one still renders its window.
TEST_F(ImguiImpl, TwoTicksInOneDrawnFrame) {
  for (i32 i = 0; i < 2; ++i) {
    imgui_impl_new_frame(TICK);
    ImGui::Begin("twice");
    ImGui::Text("tick %d", i);
    ImGui::End();
  }
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->TotalVtxCount, 0);
  imgui_impl_render(data);
  gfx_submit_frame();
  gfx_wait_idle();
}

TEST_F(ImguiImpl, NullDrawDataRecordsNothing) {
  const u32 written = s_gfx->recording->pre_draw.written, draws = gfx_draw_count();
  imgui_impl_render(nullptr);
  EXPECT_EQ(s_gfx->recording->pre_draw.written, written);
  EXPECT_EQ(gfx_draw_count(), draws);
}

TEST_F(ImguiImpl, FramesPastTheLimitsDropTheirRest) {
  // 300 distinct clip rectangles: the 255 scissor rectangles after index 0 take the first ones.
  testing::internal::CaptureStderr();
  tick([] {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    for (i32 i = 0; i < 300; ++i) {
      fg->PushClipRect(ImVec2((f32)i, 0), ImVec2((f32)i + 1, 1));
      fg->AddRectFilled(ImVec2(0, 0), ImVec2(400, 1), im_colour(RED));
      fg->PopClipRect();
    }
  });
  ASSERT_EQ(draws_.size(), 255u);
  EXPECT_EQ(draws_.back().bindings.scissor, 255u);
  EXPECT_EQ(scissors_[255].left, 254);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[debug_ui]"), std::string::npos) << log;
  EXPECT_NE(log.find("more clip rectangles than scissor rectangles"), std::string::npos) << log;

  // A list of more vertices than the frame holds is dropped; the window before it is drawn.
  testing::internal::CaptureStderr();
  tick([] {
    plain_window("w", 8, 8, 40, 32);
    ImGui::End();
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    for (i32 i = 0; i < 7000; ++i) fg->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), im_colour(RED));
  });
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].index_count, 6u);  // the window's background
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[debug_ui]"), std::string::npos) << log;
  EXPECT_NE(log.find("1 of 2 lists dropped"), std::string::npos) << log;
}

TEST_F(ImguiImpl, DisplaySizeOverrideScalesTheMouse) {
  platform_set_client_size(1920, 1080);
  ASSERT_EQ(platform_client_size(), packed_size(1920, 1080));
  struct {
    u32 override_w, override_h;
    f32 display_w, display_h, scale;
  } cases[] = {
      {1280, 720, 1280, 720, 2.0f / 3},
      {4000, 3000, 1920, 1080, 1},  // larger both ways: ignored
      {1280, 0, 1920, 1080, 1},     // half set: ignored
      {0, 0, 1920, 1080, 1},
  };
  input_.mouse.x = 960, input_.mouse.y = 540;
  for (const auto& c : cases) {
    imgui_impl_set_display_size(packed_size(c.override_w, c.override_h));
    imgui_impl_new_frame(TICK);
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.DisplaySize.x, c.display_w) << c.override_w;
    EXPECT_EQ(io.DisplaySize.y, c.display_h) << c.override_w;
    EXPECT_FLOAT_EQ(io.MousePos.x, 960 * c.scale) << c.override_w;
    EXPECT_FLOAT_EQ(io.MousePos.y, 540 * c.scale) << c.override_w;
    ImGui::EndFrame();
  }
  platform_set_client_size(1280, 720);
}

TEST_F(ImguiImpl, MouseButtonsWheelAndAClick) {
  // Bit 0 is the left button, bit 1 the middle one, bit 2 the right one.
  struct {
    u32 bits;
    bool left, right, middle;
  } cases[] = {{1, true, false, false}, {2, false, false, true}, {4, false, true, false}, {7, true, true, true}};
  for (const auto& c : cases) {
    input_.mouse.buttons = c.bits;
    input_.mouse.wheel = -2;
    imgui_impl_new_frame(TICK);
    EXPECT_EQ(ImGui::IsMouseDown(ImGuiMouseButton_Left), c.left) << c.bits;
    EXPECT_EQ(ImGui::IsMouseDown(ImGuiMouseButton_Right), c.right) << c.bits;
    EXPECT_EQ(ImGui::IsMouseDown(ImGuiMouseButton_Middle), c.middle) << c.bits;
    EXPECT_EQ(ImGui::GetIO().MouseWheel, -2.0f);
    ImGui::EndFrame();
  }
  input_ .mouse.buttons = 0, input_.mouse.wheel = 0;

  // A button at display (100, 100) on a half-size display: window pixels (200, 200).
  imgui_impl_set_display_size(packed_size(640, 360));
  i32 clicks = 0;
  ImVec2 centre;
  auto ui = [&] {
    plain_window("buttons", 100, 100, 80, 40);
    if (ImGui::Button("Go", ImVec2(40, 20))) ++clicks;
    centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                    (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    ImGui::End();
  };
  tick(ui);
  EXPECT_FLOAT_EQ(centre.x, 120);
  input_.mouse.x = (i32)centre.x * 2, input_.mouse.y = (i32)centre.y * 2;
  const u32 buttons[] = {0, 1, 1, 0};  // hover, press, hold, release
  const i32 want_clicks[] = {0, 0, 0, 1};
  for (u32 i = 0; i < 4; ++i) {
    input_.mouse.buttons = buttons[i];
    tick(ui);
    EXPECT_EQ(clicks, want_clicks[i]) << "tick " << i;
  }
  // The right button does not click.
  for (u32 b : {4u, 0u}) {
    input_.mouse.buttons = b;
    tick(ui);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(ImguiImpl, KeyboardEditsATextField) {
  char text[32] = "";
  bool focus = true;
  auto ui = [&] {
    plain_window("edit", 0, 0, 200, 40);
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputText("##field", text, sizeof text);
    ImGui::End();
  };
  auto press = [&](std::initializer_list<u32> keys) {
    for (u32 k : keys) input_.keys[k] = 1;
    tick(ui);
    for (u32 k : keys) input_.keys[k] = 0;
    tick(ui);
  };
  tick(ui);
  tick(ui);
  type("h\xC3\xA9llo");  // UTF-8 'é'
  tick(ui);
  EXPECT_STREQ(text, "h\xC3\xA9llo");
  press({INPUT_KEY_BACKSPACE});
  EXPECT_STREQ(text, "h\xC3\xA9ll");
  press({INPUT_KEY_HOME});
  type("<");
  tick(ui);
  EXPECT_STREQ(text, "<h\xC3\xA9ll");
  // Control (either side) with A selects everything; typing replaces it.
  press({INPUT_KEY_RIGHT_CTRL, INPUT_KEY_A});
  type("x");
  tick(ui);
  EXPECT_STREQ(text, "x");

  const struct {
    u32 key;
    bool ctrl, shift, alt;
  } modifiers[] = {{INPUT_KEY_LEFT_CTRL, true, false, false}, {INPUT_KEY_RIGHT_SHIFT, false, true, false},
                   {INPUT_KEY_LEFT_SHIFT, false, true, false}, {INPUT_KEY_RIGHT_ALT, false, false, true}};
  for (const auto& m : modifiers) {
    input_.keys[m.key] = 1;
    imgui_impl_new_frame(TICK);
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.KeyCtrl, m.ctrl) << m.key;
    EXPECT_EQ(io.KeyShift, m.shift) << m.key;
    EXPECT_EQ(io.KeyAlt, m.alt) << m.key;
    EXPECT_TRUE(io.KeysDown[m.key]);
    ImGui::EndFrame();
    input_.keys[m.key] = 0;
  }
}

TEST_F(ImguiImpl, NavigationFlagsAndGamepad) {
  imgui_impl_new_frame(TICK);
  EXPECT_FALSE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
  EXPECT_FALSE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad);
  ImGui::EndFrame();
  s_imgui_impl->keyboard_nav = 1;
  s_imgui_impl->gamepad_nav = 1;

  // The active pad: the first in the activity list, while it is in use.
  input_.activity[0] = 3;
  input_.pads[3].in_use = 1;
  input_pad_state_t& pad = input_.pads[3].current;
  struct {
    f32 x, y;
    u32 buttons;
    ImGuiNavInput input;
    f32 want;
  } cases[] = {
      {-0.4f, 0, 0, ImGuiNavInput_LStickLeft, 0},
      {-0.8f, 0, 0, ImGuiNavInput_LStickLeft, 0.8f},
      {0.8f, 0, 0, ImGuiNavInput_LStickRight, 0.8f},
      {0, -0.9f, 0, ImGuiNavInput_LStickUp, 0.9f},
      {0, 0.6f, 0, ImGuiNavInput_LStickDown, 0.6f},
      {0, 0.5f, 0, ImGuiNavInput_LStickDown, 0},
      {0, 0, 1u << INPUT_BUTTON_A, ImGuiNavInput_Activate, 1},
      {0, 0, 1u << INPUT_BUTTON_B, ImGuiNavInput_Cancel, 1},
      {0, 0, 1u << INPUT_BUTTON_X, ImGuiNavInput_Menu, 1},
      {0, 0, 1u << INPUT_BUTTON_DPAD_DOWN, ImGuiNavInput_DpadDown, 1},
      {0, 0, 1u << INPUT_BUTTON_LEFT_SHOULDER, ImGuiNavInput_FocusPrev, 1},
      {0, 0, 1u << INPUT_BUTTON_LEFT_SHOULDER, ImGuiNavInput_TweakSlow, 1},
  };
  for (const auto& c : cases) {
    pad.axes[INPUT_AXIS_LEFT_X] = c.x, pad.axes[INPUT_AXIS_LEFT_Y] = c.y, pad.buttons = c.buttons;
    imgui_impl_new_frame(TICK);
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
    EXPECT_TRUE(io.BackendFlags & ImGuiBackendFlags_HasGamepad);
    for (i32 n = 0; n < ImGuiNavInput_TweakFast + 1; ++n) {
      const bool also_set = c.buttons == 1u << INPUT_BUTTON_LEFT_SHOULDER &&
                            (n == ImGuiNavInput_FocusPrev || n == ImGuiNavInput_TweakSlow);
      const f32 want = n == c.input ? c.want : also_set ? 1.0f : 0.0f;
      EXPECT_FLOAT_EQ(io.NavInputs[n], want) << "input " << n << " for x " << c.x << " y " << c.y;
    }
    ImGui::EndFrame();
  }

  // A pad no longer in use counts as none.
  pad.buttons = 1u << INPUT_BUTTON_A;
  input_.pads[3].in_use = 0;
  imgui_impl_new_frame(TICK);
  EXPECT_EQ(ImGui::GetIO().NavInputs[ImGuiNavInput_Activate], 0.0f);
  ImGui::EndFrame();
}
