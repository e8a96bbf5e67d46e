// The staged start-up loading: ten idle ticks, one sprite file and one font
// per tick, fonts alone from the eleventh step, the screen builders with the
// last font; and the frame counter, which stays still until loading ends.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "harness.h"
#include "anim/anim.h"
#include "anim_library_bytes.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/texture_file.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "shell/game_tick.h"
#include "state/game_state.h"
#include "temp_dir.h"
#include "text/font.h"

namespace {

u32 path_hash(const char* path) { return hash_bytes(0, path, (u32)strlen(path)); }

TEST(StartupLoading, TheGameFrameWaitsForTheLoadingTicks) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(game_startup_loading()) << "needs a fresh start-up: run it in a process of its own, as ctest does";
  render2d_t* r = s_draw.renderer;
  harness_ticks(10);
  EXPECT_EQ(s_startup_wait, 10);
  EXPECT_EQ(s_startup_step, 0);
  EXPECT_EQ(r->sprite_banks[0], nullptr);
  harness_ticks(17);
  EXPECT_EQ(s_startup_step, -1);
  EXPECT_EQ(s_game.frame, 0u);  // no game frame ran during the 27 loading ticks
  harness_ticks(1);
  EXPECT_EQ(s_game.frame, 1u);

  // The files were read ahead on worker threads: each bank holds what loading
  // its file on this thread gives, every font slot is filled, the CRT
  // pictures are in their textures, and the animation library is the one a
  // read on this thread gives.
  const char* const sprite_files[] = {
      "sprites/global.sprite",        "sprites/menus.sprite",         "sprites/particle.sprite",
      "sprites/rawdata.sprite",       "sprites/brawler.sprite",       "sprites/colossar.sprite",
      "sprites/arcade_drive.sprite",  "sprites/arcade_karate.sprite", "sprites/arcade_space.sprite",
      "sprites/wrap.sprite",
  };
  for (u32 slot = 0; slot < 10; ++slot) {
    SCOPED_TRACE(sprite_files[slot]);
    const sprite_bank_t* read_ahead = r->sprite_banks[slot];
    ASSERT_NE(read_ahead, nullptr);
    sprite_file_desc_t desc = {sprite_files[slot], nullptr, (u8)(slot == 3), 0};
    sprite_bank_t* here = sprite_file_load(&desc);
    ASSERT_NE(here, nullptr);
    ASSERT_EQ(read_ahead->sprite_count, here->sprite_count);
    ASSERT_EQ(read_ahead->image_count, here->image_count);
    for (i32 i = 0; i < here->sprite_count; ++i) {
      ASSERT_EQ(memcmp(&read_ahead->sprites[i], &here->sprites[i], offsetof(sprite_t, texture)), 0) << i;
      ASSERT_EQ(read_ahead->names[i], here->names[i]);
      ASSERT_EQ(read_ahead->sprites[i].pixels == nullptr, here->sprites[i].pixels == nullptr);
    }
    sprite_file_free(here);
  }
  for (u32 slot = 0; slot < 17; ++slot) {
    ASSERT_NE(r->fonts[slot], nullptr) << slot;
    EXPECT_GT(r->fonts[slot]->page_count, 0) << slot;
  }
  const u16 crt_textures[CRT_PICTURES] = {s_crt_params.noise_texture, s_crt_params.bezel_texture,
                                          s_crt_params.border_texture};
  for (u32 row = 0; row < CRT_PICTURES; ++row) {
    texture_pixels_t here;
    ASSERT_TRUE(texture_decode(k_crt_pictures[row], &here)) << k_crt_pictures[row];
    EXPECT_EQ(gfx_texture_size(crt_textures[row]), (u64)here.height << 32 | here.width) << k_crt_pictures[row];
    texture_pixels_drop(&here);
  }
  const std::vector<u8> read_ahead = anim_library_bytes(anims_library());
  ASSERT_NE(anims_library(), nullptr);
  EXPECT_GT(anims_library()->anim_count, 0u);
  EXPECT_NE(anims_library()->frames[0].sprite, nullptr);
  ASSERT_NE(anims_init(), nullptr);
  EXPECT_EQ(anim_library_bytes(anims_library()), read_ahead);
}

// Loading runs again over the slots the first loading filled: each step frees
// what its slot holds and loads anew; a file that fails leaves its slot empty
// and the next step still loads. What start-up looked up in the old banks (the
// menus' sprites) would point into freed ones afterwards, so it runs alone.
TEST(StartupLoadingAlone, StepsLoadTheirFilesIntoTheirSlots) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  render2d_t* r = s_draw.renderer;

  // A damaged "sprites/menus.sprite" in a folder mounted in front of the archive.
  static temp_dir_t overlay;
  static bool mounted = false;
  std::string damaged = overlay.path("sprites/menus.sprite");
  mkdir(overlay.path("sprites").c_str(), 0755);
  FILE* f = fopen(damaged.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("RIFF-not-a-sprite-file", f);
  fclose(f);
  if (!mounted) {
    ASSERT_EQ(fs_mount(fs_mount_directory(overlay.root.c_str(), nullptr), "broken", "/", FS_MOUNT_FIRST | FS_MOUNT_READ),
              0);
    mounted = true;
  }

  s_startup_wait = 0;
  s_startup_step = 0;
  sprite_bank_t* global_before = r->sprite_banks[0];
  for (i32 i = 0; i < 10; ++i) game_startup_stream();
  EXPECT_EQ(s_startup_step, 0);
  EXPECT_EQ(r->sprite_banks[0], global_before);  // ten calls load nothing

  game_startup_stream();  // step 0: "sprites/global.sprite" and "fonts/pressStart2P-normal-8.fnt"
  EXPECT_EQ(s_startup_step, 1);
  EXPECT_NE(r->sprite_banks[0], nullptr);
  EXPECT_NE(r->fonts[0], nullptr);
  EXPECT_EQ(r->font_hashes[0], path_hash("fonts/pressStart2P-normal-8.fnt"));

  game_startup_stream();  // step 1: the damaged sprite file, then its font
  EXPECT_EQ(r->sprite_banks[1], nullptr);
  EXPECT_NE(r->fonts[1], nullptr);
  remove(damaged.c_str());  // later loads read the archive's file again

  game_startup_stream();  // step 2 loads on
  EXPECT_NE(r->sprite_banks[2], nullptr);
  while (s_startup_step < 10) game_startup_stream();
  font_t* slot_13 = r->fonts[13];
  sprite_bank_t* bank_9 = r->sprite_banks[9];
  game_startup_stream();  // step 10: only "fonts/futile-14-32.fnt", into slot 13
  EXPECT_EQ(s_startup_step, 11);
  EXPECT_NE(r->fonts[13], nullptr);
  EXPECT_EQ(r->font_hashes[13], path_hash("fonts/futile-14-32.fnt"));
  EXPECT_EQ(r->sprite_banks[9], bank_9);
  (void)slot_13;

  while (s_startup_step >= 0 && s_startup_step < 16) game_startup_stream();
  EXPECT_EQ(s_startup_step, 16);
  game_startup_stream();  // step 16: "fonts/ninja-16-16.fnt" and the builders
  EXPECT_EQ(s_startup_step, -1);
  EXPECT_EQ(r->font_hashes[16], path_hash("fonts/ninja-16-16.fnt"));
  EXPECT_GE(anim_find("hero_walk"), 0);  // the animation library was built anew
  game_startup_stream();                 // a further call returns at once
  EXPECT_EQ(s_startup_step, -1);

  // Put the menus bank back for the tests that follow.
  s_startup_wait = 10;
  s_startup_step = 1;
  game_startup_stream();
  s_startup_step = -1;
  EXPECT_NE(r->sprite_banks[1], nullptr);
}

}  // namespace
