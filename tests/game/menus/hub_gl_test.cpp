// The hub's pictures on OpenGL: a prompt floating above a cabinet, the
// gallery with two memories found, and the cabinets' quit prompt over the
// frozen hub.
#include <gtest/gtest.h>

#include <string.h>

#include "actors/entity.h"
#include "arcade/arcade.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "menus/gallery.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

enum : i32 { HUB_LEVEL = 23 };

::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  // In channel order, red first. A failure prints the colour as one hex number with blue in front,
  // so 40, 220, 120 would read 78dc28.
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)want[i];
    // Each channel may be off by 3 either way. The result carries the message for EXPECT_TRUE and
    // also serves as a plain bool in the counting lambdas.
    if (d < -3 || d > 3) return ::testing::AssertionFailure() << std::hex << "colour " << (c & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

bool white(u32 c) { return red(c) > 220 && green(c) > 220 && blue(c) > 220; }

class HubGl : public ::testing::Test {
 protected:
  // The slot is filled after players_reset, which would otherwise undo it, and before enter_hub,
  // which spawns the hero for that slot.
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    players_reset();
    player_t& p = s_players[0];
    p.joined = 1;
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.health = 100.0f;
    s_game.player_input_active = 1;
    enter_hub();
  }
  // The hub stage entered afresh (its cabinets lit or dark by the found parts) with the hero of slot 0.
  void enter_hub() {
    // The prompt test calls this a second time after changing the found parts, because the
    // cabinets take their look as the stage starts. Each call replaces `hero`, so a pointer kept
    // from the earlier entry must not be used.
    game_set_mode(GAME_MODE_BRAWLER, HUB_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    hero = hero_spawn(0, 240.0f, 0.0f, 262.0f, 0, 1);
    ASSERT_NE(hero, nullptr);
    s_players[0].input_active = 1;
  }
  // The walk does not stop at a match, so the last prop with exactly this text wins. Null means
  // there is none, which the caller has to check.
  const prop_t* prop_with(const char* text) {
    const prop_t* found = nullptr;
    s_prop_pool.walk([&](prop_t* pr) {
      if (strcmp(pr->hub_text, text) == 0) found = pr;
    });
    return found;
  }
  hero_t* hero = nullptr;
};

TEST_F(HubGl, APromptFloatsAboveTheCabinetTheHeroStandsAt) {
  s_game.found_arcade_parts = 1;
  enter_hub();
  const prop_t* cabinet = prop_with("arcade_1");
  ASSERT_NE(cabinet, nullptr);
  const f32 x = cabinet->actor.pos.x, z = cabinet->actor.pos.z;  // the camera shows world (240, 135) at the centre
  harness_ticks(1);
  // Taken while the hero still stands at his spawn point, so the same box can later be shown to
  // hold no white without him near.
  harness_picture_t alone = harness_draw_picture();
  hero->actor.pos = {x + 30.0f, 0.0f, z + 20.0f};  // beside it, not in front of the prompt
  harness_ticks(1);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "hub_cabinet_prompt");
  ASSERT_EQ(p.width, 960);
  EXPECT_TRUE(near(p.at_game(x, z - 40), 40, 220, 120)) << "the lit cabinet's screen";
  // Bottom-aligned 70 above the prop: the line hangs from there, as the text commands align a last line.
  const i32 top = (i32)z - 70, bottom = (i32)z - 70 + 16;
  EXPECT_GT(harness_picture_count(p, (i32)x - 50, top, (i32)x + 50, bottom, white), 20) << "the prompt's text";
  EXPECT_GT(harness_picture_count(p, (i32)x - 50, top, (i32)x + 50, bottom, [](u32 c) { return rgb(c) == 0; }), 20)
      << "its black outline";
  EXPECT_EQ(harness_picture_count(alone, (i32)x - 50, top, (i32)x + 50, bottom, white), 0) << "nobody there: no prompt";
}

TEST_F(HubGl, TheGalleryWithTwoMemoriesFound) {
  // The grid is five wide, so item 6 is in the second row and second column, right below item 1.
  // That is why their probes share an x and lie 52 apart in y.
  s_game.found_collectables = 1u << 0 | 1u << 6;
  gallery_open(0);
  // The instant cut reaches the gallery within the two ticks, with no fade left over to tint the
  // colours checked below.
  game_set_mode(GAME_MODE_GALLERY, 0, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "gallery_two_found");
  ASSERT_EQ(s_game.mode, GAME_MODE_GALLERY);
  // The halves in these coordinates keep each probe inside a game pixel instead of on the border
  // between two.
  EXPECT_TRUE(near(p.at_game(100.5f, 10.5f), 0, 0, 0)) << "the bar over the top";
  EXPECT_TRUE(near(p.at_game(12.5f, 20.5f), 255, 200, 0)) << "item 0 highlighted, raised 6";
  EXPECT_TRUE(near(p.at_game(69.5f, 80.5f), 230, 230, 240)) << "item 6 found, raised 4";
  EXPECT_TRUE(near(p.at_game(69.5f, 28.5f), 90, 80, 100)) << "item 1 lost";
  EXPECT_TRUE(near(p.at_game(69.5f, 76.5f + 6.0f + 46.0f), 0, 0, 0)) << "item 6's shadow below its frame";
  EXPECT_FALSE(near(p.at_game(96.5f, 103.5f), 0, 0, 0)) << "item 6's picture in its colours";
  EXPECT_TRUE(near(p.at_game(96.5f, 51.5f), 0, 0, 0)) << "item 1's picture a black silhouette";
  EXPECT_TRUE(near(p.at_game(303.5f, 45.5f), 0, 0, 0)) << "the panel's black edge";
  // One unit to the right of the probe before it, which pins the border between the black edge and
  // the white frame at x = 304.
  EXPECT_TRUE(near(p.at_game(304.5f, 45.5f), 255, 255, 255)) << "its white frame";
  EXPECT_TRUE(near(p.at_game(308.5f, 45.5f), 0x61, 0x17, 0xA6)) << "the title band";
  EXPECT_TRUE(near(p.at_game(468.5f, 235.5f), 0x33, 0x11, 0x53)) << "the description box";
  EXPECT_GT(harness_picture_count(p, 16, 263, 200, 270, [](u32 c) { return red(c) > 200 && green(c) > 150 && blue(c) < 60; }), 10)
      << "the count line's gold numbers";
}

TEST_F(HubGl, TheQuitPromptOverTheFrozenHub) {
  arcade_start(99, hero);  // no game: only the prompt draws over the hub's picture
  // Waits for the transition to end as well as for the mode, since a fade still running would
  // darken the picture that the dimmed one is compared with.
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  harness_ticks(1);
  harness_picture_t before = harness_draw_picture();
  // The prompt's state is written directly, without keys, so the picture does not depend on input.
  // Selection 1 is QUIT, which is why KEEP PLAYING must be grey.
  s_arcade_state.quit_prompt = 1;
  s_arcade_state.quit_frames = 0;
  s_arcade_state.quit_selection = 1;
  harness_ticks(1);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "arcade_quit_prompt");
  const i32 panel = harness_picture_count(p, 200, 100, 280, 170, [](u32 c) { return near(c, 53, 14, 44); });
  EXPECT_GT(panel, 1000) << "the dark panel in the middle";
  EXPECT_GT(harness_picture_count(p, 120, 80, 360, 190, [](u32 c) { return near(c, 189, 37, 69); }), 100) << "its red border";
  EXPECT_GT(harness_picture_count(p, 200, 100, 280, 170, [](u32 c) { return near(c, 255, 234, 56); }), 5)
      << "the highlighted QUIT";
  EXPECT_GT(harness_picture_count(p, 200, 100, 280, 170, [](u32 c) { return near(c, 128, 128, 128); }), 5)
      << "KEEP PLAYING in grey";
  const u32 lit = before.at_game(20.5f, 20.5f), dimmed = p.at_game(20.5f, 20.5f);
  // The + 1 turns "less than" into "at most", so a pixel that is already black passes, as it
  // cannot get darker.
  EXPECT_LT(red(dimmed) + green(dimmed) + blue(dimmed), red(lit) + green(lit) + blue(lit) + 1) << "the hub dimmed";
}

}  // namespace
