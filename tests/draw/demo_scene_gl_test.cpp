// The program's start-up drawing path end to end: the packed asset archive the
// build makes, the renderer set-up, the draw module's queues, targets and
// views, the start-up stream of banks, fonts and animations, and one frame of
// the demonstration scene composed onto the back buffer and read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "anim/anim.h"
#include "asset_writers/font_writer.h"
#include "demo_scene.h"
#include "draw/draw.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "game_render.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "render2d/render2d.h"
#include "renderer_setup.h"

namespace {

const i32 W = 1280, H = 720;  // the window; the game's 480 x 270 screen is scaled by 8/3

struct picture_t {
  std::vector<u32> pixels = std::vector<u32>((size_t)W * H);
  // The pixel under the game-screen point (x, y).
  u32 at_game(f32 x, f32 y) const { return pixels[(size_t)(y * H / 270) * W + (size_t)(x * W / 480)]; }
};

u32 channel(u32 c, u32 i) { return c >> (8 * i) & 255; }

TEST(DemoSceneGl, TheProgramsSceneIsComposedOntoTheWindow) {
  ASSERT_TRUE(gl_test_window());
  ASSERT_TRUE(fs_init());
  fs_device_t* folder = fs_mount_directory(ORRIN_BUILT_ASSETS_DIR, nullptr);
  ASSERT_NE(folder, nullptr);
  fs_device_t* archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);

  gfx_init(GFX_BACKEND_OPENGL);
  render2d_t* r = renderer_setup();
  ASSERT_NE(material_find(r, "video"), nullptr);
  draw_init(r);
  game_render_init(r);
  i32 frames = 0;
  while (!game_startup_stream(r)) ++frames;
  EXPECT_EQ(frames, 10 + 17 + 1);  // one asset a frame: the banks, the fonts, then the animations
  for (u32 slot = 0; slot < 10; ++slot) EXPECT_NE(r->sprite_banks[slot], nullptr) << "bank " << slot;
  for (u32 slot = 0; slot < 17; ++slot) EXPECT_NE(r->fonts[slot], nullptr) << "font " << slot;
  EXPECT_GE(anim_find("hero_walk"), 0);

  render2d_reset_lists(r);
  demo_scene_record(120);
  game_views_setup(r);
  gfx_clear_framebuffer(0, 7, 0xFF000000, 1.0f, 0);
  render2d_submit(r);
  picture_t p;
  gl_backend_read_at_end_frame(0, 0, 0, W, H, (u8*)p.pixels.data());
  gfx_submit_frame();
  gfx_wait_idle();
  if (const char* dump = getenv("ORRIN_TEST_PICTURES")) {
    font_writer_page_png((std::string(dump) + "/demo_scene.png").c_str(), W, H, p.pixels);
  }

  // The backdrop fills the screen dimmed; the title's white text, the filled
  // pentagon and the ring's top edge stand on it in their colours.
  u32 backdrop = p.at_game(240, 260);
  EXPECT_GT(channel(backdrop, 0) + channel(backdrop, 1) + channel(backdrop, 2), 0u);
  EXPECT_LT(channel(backdrop, 0), 0x60u + 1);
  i32 white = 0;
  for (f32 x = 160; x < 320; x += 0.5f) {
    for (f32 y = 100; y < 125; y += 0.5f) white += (p.at_game(x, y) & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(white, 50);
  EXPECT_EQ(p.at_game(380, 72) & 0xFFFFFF, 0x3040E0u);  // the pentagon's centre
  EXPECT_EQ(p.at_game(300, 42) & 0xFFFFFF, 0x20A0FFu);  // the middle of the ring's top edge

  game_render_release(r);
  for (u32 i = 0; i < r->list_count; ++i) render_list_destroy(r->lists[i]);  // the queues live as long as the game
  gfx_shutdown();
  render2d_destroy(r);
  archive->ops->destroy(archive);
  folder->ops->destroy(folder);
  fs_shutdown();
}

}  // namespace
