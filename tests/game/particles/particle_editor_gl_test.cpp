// The particle effect editor on OpenGL (llvmpipe), with the harness's real
// window: both windows over the preview with the demo effect, the mouse
// placing the effect, and the copied snippet on the platform's clipboard.
#include <gtest/gtest.h>
#include <imgui.h>

#include "fx/fx_random.h"
#include "harness.h"
#include "input/input.h"
#include "particles/particle_editor.h"
#include "platform/platform.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Window pixels of [x0, x1) x [y0, y1) whose colour passes `keep`.
template <typename F>
i32 count(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, F keep) {
  i32 n = 0;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) n += keep(p.at(x, y)) ? 1 : 0;
  return n;
}

bool near(u32 colour, u32 r, u32 g, u32 b) {
  auto close = [](u32 a, u32 e) { return a + 4 >= e && a <= e + 4; };
  return close(red(colour), r) && close(green(colour), g) && close(blue(colour), b);
}

class ParticleEditorGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    s_crt_setting = 0;
    crt_apply_preset(0);
  }
};

TEST_F(ParticleEditorGl, BothWindowsOverThePreviewWithTheDemoEffect) {
  s_game.mode = GAME_MODE_BRAWLER;  // the editor's queue joins the picture over the stage
  s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
  particles_reset();
  fx_rand_seed(3);
  harness_key(INPUT_KEY_F1 + 9, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_F1 + 9, false);
  ASSERT_TRUE(s_particle_editor.shown);
  ASSERT_STREQ(s_particle_editor.effect_name, "demo");
  s_particle_editor.x = 40;  // left of the windows
  s_particle_editor.y = 150;
  harness_ticks(40, true);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "particle_editor_windows");
  ASSERT_GT(p.width, 0);

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ASSERT_EQ((i32)display.x, p.width);
  ASSERT_EQ((i32)display.y, p.height);
  auto window_colour = [](u32 c) { return near(c, 14, 14, 14); };
  auto title_colour = [](u32 c) { return near(c, 41, 74, 122) || near(c, 10, 10, 10); };
  // Each window at (width - 792, 32) and (width - 396, 32), 380 wide: its
  // title bar, its body's left margin, nothing of it left of or below it.
  for (i32 x0 : {p.width - 792, p.width - 396}) {
    EXPECT_GT(count(p, x0 + 300, 36, x0 + 370, 46, title_colour), 600) << x0;
    EXPECT_GT(count(p, x0 + 2, 60, x0 + 6, 240, window_colour), 650) << x0;
    EXPECT_GT(count(p, x0 + 374, 60, x0 + 378, 240, [](u32 c) { return rgb(c) != 0; }), 650) << x0;
    EXPECT_EQ(count(p, x0 - 6, 40, x0 - 2, 240, window_colour), 0) << x0;
  }
  // The PARTICLE EDITOR's height: the display's less 64.
  const i32 x1 = p.width - 396;
  EXPECT_GT(count(p, x1 + 2, p.height - 60, x1 + 6, p.height - 36, window_colour), 80);
  EXPECT_EQ(count(p, x1 + 2, p.height - 28, x1 + 6, p.height, window_colour), 0);

  // The preview left of the windows: black where the sparks are not, sparks round the emitter.
  const i32 left = p.width - 792 - 10;
  const i32 black = count(p, 0, 0, left, p.height, [](u32 c) { return rgb(c) == 0; });
  const i32 lit = count(p, 0, 0, left, p.height, [](u32 c) { return rgb(c) > 0x202020; });
  EXPECT_GT(black, left * p.height / 2);
  EXPECT_GT(lit, 200);
}

TEST_F(ParticleEditorGl, AClickOnTheGameViewMovesTheEffectAndAClickOnAWindowDoesNot) {
  harness_key(INPUT_KEY_F1 + 9, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_F1 + 9, false);
  harness_ticks(2);
  particle_editor_t* ed = &s_particle_editor;
  ASSERT_TRUE(ed->shown);
  ASSERT_GT(ed->num_emitters, 0);
  const u64 client = platform_client_size();
  const i32 width = (i32)(u32)client, height = (i32)(u32)(client >> 32);
  ASSERT_GT(width, 0);

  auto mouse = [](i32 x, i32 y, u32 buttons) {
    s_input->staging.mouse.x = x;
    s_input->staging.mouse.y = y;
    s_input->staging.mouse.buttons = buttons;
    harness_ticks(1);
  };
  mouse(width / 10, height / 2, 0);
  mouse(width / 10, height / 2, 1);
  EXPECT_EQ(ed->mouse_blocked, 0);
  EXPECT_FLOAT_EQ(ed->x, 480.0f * (f32)(width / 10) / (f32)width);
  EXPECT_FLOAT_EQ(ed->y, 270.0f * (f32)(height / 2) / (f32)height);
  mouse(width / 5, height / 4, 1);  // held: the effect follows
  EXPECT_FLOAT_EQ(ed->x, 480.0f * (f32)(width / 5) / (f32)width);
  mouse(width / 5, height / 4, 0);

  // A press on the PARTICLE EDITOR, then dragged out over the game view.
  const f32 x = ed->x, y = ed->y;
  mouse(width - 200, 100, 0);
  mouse(width - 200, 100, 1);
  EXPECT_EQ(ed->mouse_blocked, 1);
  mouse(width / 10, height / 2, 1);
  EXPECT_EQ(ed->x, x);
  EXPECT_EQ(ed->y, y);
  mouse(width / 10, height / 2, 0);
}

TEST_F(ParticleEditorGl, TheCopiedSnippetReachesThePlatformClipboard) {
  char snippet[PARTICLE_EDITOR_SNIPPET_CAPACITY];
  particle_editor_build_snippet("demo", snippet, sizeof snippet);
  // The copy button's log ends in the debug UI's clipboard function.
  ImGui::SetClipboardText(snippet);
  EXPECT_STREQ(platform_clipboard_text(), snippet);
  EXPECT_STREQ(ImGui::GetClipboardText(), snippet);
}

}  // namespace
