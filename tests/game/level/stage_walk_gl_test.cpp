// What a player sees while playing, through the real composition on OpenGL:
// a hero walked across each shipped brawler stage with the arrow key held
// (the world scrolls with the camera, the hero stays on the screen, the HUD
// stays put), the continue prompt after the last life is lost in a fight, the
// rollercoaster's first frames and the arcade quit prompt's text. Only the
// frames whose pixels are compared are drawn; the play between them runs
// without drawing.
#include <gtest/gtest.h>

#include <math.h>

#include "actors/entity.h"
#include "arcade/arcade.h"
#include "coaster/coaster.h"
#include "harness.h"
#include "../heroes/hero_fixture.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

hero_t* hero0() { return s_hero_pool.lookup(s_players[0].hero); }

// Where a world point shows on the screen, as the game projects it.
struct screen_point_t {
  i32 x, y;
};
screen_point_t projected(const vec3& p) {
  const u64 v = camera_project_point(&p);
  return {(i32)(u32)v, (i32)(u32)(v >> 32)};
}
bool on_screen(screen_point_t p) { return p.x >= 0 && p.x < 480 && p.y >= 0 && p.y < 270; }

bool hero_red(u32 c) { return red(c) > 200 && green(c) < 60 && blue(c) < 60; }
bool white(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

// Game pixels of [x0, x1) x [y0, y1) that differ between two pictures.
i32 differing(const harness_picture_t& a, const harness_picture_t& b, i32 x0, i32 y0, i32 x1, i32 y1) {
  i32 n = 0;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) n += rgb(a.at_game(x + 0.5f, y + 0.5f)) != rgb(b.at_game(x + 0.5f, y + 0.5f));
  return n;
}

class PlayPictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness_start_pictures()); }
  void TearDown() override {
    for (u32 key : {INPUT_KEY_RIGHT, INPUT_KEY_SPACE, INPUT_KEY_ENTER, INPUT_KEY_ESCAPE}) harness_key(key, false);
    popup_close();
    s_arcade_state.quit_prompt = 0;
    EXPECT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    EXPECT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    players_reset();
    actor_pools_clear();
  }

  // Slot 0 plays on the keyboard as the red hero; the stage starts through the mode switch.
  static void enter(i32 level, i32 lives) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // a stage is entered from the menus
    harness_ticks(1);
    players_reset();
    join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
    s_players[0].lives = lives;
    s_game.player_input_active = 1;
    s_game.rng_state = GAME_RNG_SEED;  // the same fight whatever ran before
    game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    read_through_cutscenes();
    ASSERT_TRUE(harness_ticks_until([] { return hero0() != nullptr; }));
  }

  // Taps jump through a cutscene's lines, as a player reads them, until it ends.
  static void read_through_cutscenes() {
    for (u32 t = 0; t < 3000 && s_game.cutscene_active; ++t) {
      harness_key(INPUT_KEY_SPACE, t % 30 < 2);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_SPACE, false);
    ASSERT_FALSE(s_game.cutscene_active);
  }
};

struct stage_walk_t {
  const char* level;
  u32 walk_ticks;  // right held this long, or until the camera reached `camera_x`
  f32 camera_x;    // 0: a one-screen stage, whose camera stays
  bool hub;        // the HUD slides out while nobody is choosing a colour
};

// The canyon scrolls (stopped short of its encounter); the others are one screen wide.
// The hub comes before a stage: its HUD's slide must not follow the players out of it.
const stage_walk_t k_stages[] = {
    {"BRAWLER_LEVEL_CANYON", 600, 560.0f, false},
    {"BRAWLER_LEVEL_TUTORIAL", 60, 0.0f, false},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_1", 120, 0.0f, true},
    {"BRAWLER_LEVEL_SUBWAY", 100, 0.0f, false},
    {"BRAWLER_LEVEL_ELEVATOR", 100, 0.0f, false},
    {"BRAWLER_LEVEL_ELEVATOR_ROOFTOP", 100, 0.0f, false},
    {"BRAWLER_LEVEL_QUESSA_FINAL", 120, 0.0f, false},
};

// Pixels of the HUD's frame that differ: its top and left edges (the health
// bar and the portrait inside it change with a blow).
i32 hud_frame_differing(const harness_picture_t& a, const harness_picture_t& b) {
  return differing(a, b, 12, 7, 84, 10) + differing(a, b, 12, 10, 15, 37);
}
i32 hud_frame_pixels(const harness_picture_t& p) {
  return harness_picture_count(p, 12, 7, 84, 9, [](u32 c) { return red(c) > 200 && blue(c) < 80; });
}

// The hero stands (or walks) and does not blink: the whole of it is drawn.
bool hero_standing_in_view() {
  const hero_t* h = hero0();
  return h && h->actor.blink_timer <= 0 && h->actor.invuln_timer <= 0 &&
         (h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK);
}

// The hero's torso in the picture where the game projects its feet.
i32 hero_pixels(const harness_picture_t& p) {
  const screen_point_t s = projected(hero0()->actor.pos);
  return harness_picture_count(p, s.x - 12, s.y - 70, s.x + 12, s.y, hero_red);
}

TEST_F(PlayPictures, AHeldWalkScrollsEachStageUnderAStillHud) {
  for (const stage_walk_t& stage : k_stages) {
    SCOPED_TRACE(stage.level);
    const i32 level = level_id_from_name(stage.level);
    ASSERT_GE(level, 0);
    enter(level, 2);
    ASSERT_TRUE(harness_ticks_until(hero_standing_in_view));
    // The HUD's frame has played in and its health bar has filled (on the hub it has slid out).
    ASSERT_TRUE(harness_ticks_until([] { return s_hud.shown_health[0] >= s_players[0].health; }));
    if (stage.hub) { ASSERT_TRUE(harness_ticks_until([] { return s_hud.slide_state == HUD_SLIDE_HIDDEN; })); }
    harness_ticks(30);
    f32 cx, cy, rotation;
    camera_view(&cx, &cy, &rotation);
    const f32 view_a = cx, hero_a = hero0()->actor.pos.x;
    const harness_picture_t a = harness_draw_picture();
    const i32 hero_in_a = hero_pixels(a);

    harness_key(INPUT_KEY_RIGHT, true);
    for (u32 t = 0; t < stage.walk_ticks && !(stage.camera_x > 0.0f && s_camera.pos.x >= stage.camera_x); ++t) {
      harness_ticks(1);
      ASSERT_TRUE(on_screen(projected(hero0()->actor.pos))) << "tick " << t << " of the walk";
    }
    harness_key(INPUT_KEY_RIGHT, false);
    harness_ticks(60);  // the view glides onto the camera
    ASSERT_TRUE(harness_ticks_until(hero_standing_in_view)) << "a blow's blinking or knock-down is over";
    camera_view(&cx, &cy, &rotation);
    const i32 scrolled = (i32)(cx - view_a);
    const harness_picture_t b = harness_draw_picture();
    const i32 hero_in_b = hero_pixels(b);
    if (stage.camera_x > 0.0f) {
      harness_picture_dump(a, "canyon_start");
      harness_picture_dump(b, "canyon_scrolled");
    }

    EXPECT_NE(hero0()->actor.pos.x, hero_a) << "the hero walked (or was knocked about)";
    EXPECT_GT(hero_in_a, 40) << "the hero where the camera puts it, before";
    EXPECT_GT(hero_in_b, 40) << "and after the walk";
    EXPECT_GT(differing(a, b, 0, 40, 480, 270), 400) << "the world changed on the screen";
    if (stage.hub) {
      EXPECT_EQ(hud_frame_pixels(b), 0) << "the hub's HUD stays out";
    } else {
      EXPECT_GT(hud_frame_pixels(b), 50) << "the HUD's frame shows";
    }
    EXPECT_EQ(hud_frame_differing(a, b), 0) << "the HUD stayed in its place";

    if (stage.camera_x > 0.0f) {
      ASSERT_GE(scrolled, 200) << "the camera followed the hero";
      // The wall of the main layer, between the far layer above and the actors
      // below, has moved left by what the camera moved right.
      i32 same = 0, total = 0;
      for (i32 y = 62; y < 108; y += 2)
        for (i32 x = 0; x + scrolled < 480; x += 2, ++total)
          same += rgb(b.at_game(x + 0.5f, y + 0.5f)) == rgb(a.at_game(x + scrolled + 0.5f, y + 0.5f));
      EXPECT_GT(same, total * 95 / 100) << same << " of " << total;
    } else {
      EXPECT_EQ(scrolled, 0) << "a one-screen stage holds its camera";
    }
  }
}

// The last life lost to the canyon's grells through play; the continue
// prompt's count shows, then its question over the stage; Enter answers yes.
TEST_F(PlayPictures, TheLastLifeLostOpensTheContinuePrompt) {
  s_game.difficulty = 1;
  s_game.game_finished = 0;
  s_game.save_slot = 0;
  s_game.continues = 10;
  enter(LEVEL_BRAWLER_CANYON, 0);
  harness_key(INPUT_KEY_RIGHT, true);  // into the encounter, then stand there
  harness_ticks(400);
  harness_key(INPUT_KEY_RIGHT, false);
  ASSERT_TRUE(harness_ticks_until([] {
    harness_ticks(20);
    return popup_is_active();
  }));
  EXPECT_EQ(s_players[0].out, 1);
  EXPECT_EQ(s_game.continues, 9) << "the continue is spent when the prompt opens";
  ASSERT_EQ(s_popup.kind, (u32)POPUP_KIND_CONTINUE);

  harness_ticks(20);
  const harness_picture_t count = harness_draw_picture();
  harness_picture_dump(count, "continue_count");
  // "Continues Remaining: 10" on the framed panel at the centre.
  EXPECT_GT(harness_picture_count(count, 140, 120, 340, 150, white), 150) << "the count's text";

  harness_ticks(POPUP_COUNT_END);
  ASSERT_EQ(s_popup.count_first, 0);
  const harness_picture_t question = harness_draw_picture();
  harness_picture_dump(question, "continue_popup");
  // The question on the purple fill, the two choices under it, "Yes" selected in orange.
  const u32 fill = question.at_game(170.5f, 95.5f);
  EXPECT_GT(blue(fill), red(fill) + 20) << std::hex << "the panel's fill " << fill;
  EXPECT_GT(harness_picture_count(question, 190, 95, 290, 115, white), 40) << "\"Continue?\"";
  EXPECT_GT(harness_picture_count(question, 250, 122, 300, 145,
                                  [](u32 c) { return red(c) > 200 && green(c) > 150 && blue(c) < 80; }),
            40)
      << "\"Yes\", selected";
  EXPECT_GT(harness_picture_count(question, 180, 122, 230, 145,
                                  [](u32 c) { return red(c) > 150 && red(c) < 220 && green(c) > 150; }),
            30)
      << "\"No\"";
  // Every line keeps inside the panel's white frame: found from the empty
  // row under the question, nothing white lies just outside it.
  i32 left = 240, right = 240, bottom = 112;
  while (left > 100 && !white(question.at_game((f32)left + 0.5f, 112.5f))) --left;
  while (right < 380 && !white(question.at_game((f32)right + 0.5f, 112.5f))) ++right;
  while (bottom < 240 && !white(question.at_game((f32)left + 2.5f, (f32)bottom + 0.5f))) ++bottom;
  while (left > 100 && white(question.at_game((f32)left - 0.5f, 112.5f))) --left;  // the frame's outer edges
  while (right < 380 && white(question.at_game((f32)right + 1.5f, 112.5f))) ++right;
  while (bottom < 240 && white(question.at_game((f32)left + 2.5f, (f32)bottom + 1.5f))) ++bottom;
  ASSERT_TRUE(left > 100 && right < 380 && bottom < 240) << left << " " << right << " " << bottom;
  EXPECT_EQ(harness_picture_count(question, left - 14, 80, left, bottom + 1, white), 0) << "left of the frame";
  EXPECT_EQ(harness_picture_count(question, right + 1, 80, right + 15, bottom + 1, white), 0) << "right of the frame";
  EXPECT_EQ(harness_picture_count(question, left, bottom + 1, right + 1, bottom + 12, white), 0) << "below the frame";

  const u32 wall = question.at_game(30.5f, 80.5f);
  EXPECT_TRUE(red(wall) > 20 && blue(wall) > red(wall)) << std::hex << "the stage's wall, dimmed " << wall;

  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  harness_ticks(1);
  EXPECT_FALSE(popup_is_active()) << "Enter answers";
  EXPECT_TRUE(s_game.transition_active) << "yes: back to the last checkpoint";
}

// The ride's first frames: the track across the view, the three carts on it
// and the rider in the first, under a sky that covers the view.
TEST_F(PlayPictures, TheCoastersFirstFramesShowTheTrackTheCartsAndTheRider) {
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].colour = 1;  // blue
  s_players[0].health = 100.0f;
  s_player_count = 1;
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
  // The carts roll in from the left, the first (with the rider) last.
  ASSERT_TRUE(harness_ticks_until([] {
    prop_t* first = coaster_cart(0);
    return first && projected(first->actor.pos).x > 40;
  }));
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_first_frame");

  auto cart_red = [](u32 c) { return red(c) > 170 && green(c) < 60 && blue(c) < 60; };
  for (i32 i = 0; i < 3; ++i) {
    const screen_point_t s = projected(coaster_cart(i)->actor.pos);
    EXPECT_GT(harness_picture_count(p, s.x - 24, s.y - 20, s.x + 24, s.y, cart_red), 200) << "cart " << i;
  }
  const screen_point_t first = projected(coaster_cart(0)->actor.pos);
  EXPECT_GT(harness_picture_count(p, first.x - 24, first.y - 40, first.x + 24, first.y,
                                  [](u32 c) { return blue(c) > 200 && red(c) < 120 && green(c) < 120; }),
            60)
      << "the blue rider in the first cart";
  // The rails: steel across the whole width, at the carts' wheels.
  i32 rail_columns = 0;
  for (i32 x = 0; x < 480; x += 4) {
    bool steel = false;
    for (i32 y = first.y - 6; y < first.y + 12 && !steel; ++y) {
      const u32 c = p.at_game(x + 0.5f, y + 0.5f);
      steel = red(c) > 150 && red(c) < 215 && blue(c) > red(c) && green(c) > 150;
    }
    rail_columns += steel;
  }
  EXPECT_GT(rail_columns, 100) << "the track runs across the view";
  // Above the track only sky: no black, nothing smeared from earlier frames.
  const i32 sky_bottom = first.y - 70;
  const i32 sky = harness_picture_count(p, 0, 40, 480, sky_bottom,
                                        [](u32 c) { return blue(c) > 200 && blue(c) > red(c) + 40; });
  EXPECT_GT(sky, 480 * (sky_bottom - 40) * 95 / 100) << "the sky";
}

// The arcade quit prompt opened with Escape over the karate game: its title
// and both choices are lettering, not solid bars.
TEST_F(PlayPictures, TheArcadeQuitPromptsTextIsReadable) {
  const i32 hub = 23;
  game_set_mode(GAME_MODE_BRAWLER, hub, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].joined = 1;
  s_player_count = 1;
  hero_t* hero = hero_spawn(0, 200.0f, 0.0f, 240.0f, 0, 1);
  ASSERT_NE(hero, nullptr);
  s_players[0].input_active = 1;
  arcade_start(ARCADE_GAME_KARATE, hero);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  harness_ticks(30);
  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ESCAPE, false);
  harness_ticks(3);
  ASSERT_TRUE(s_arcade_state.quit_prompt);
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "quit_prompt");

  // Each text's box, found by its colour on the panel: lettering covers part
  // of it and leaves gaps between the letters, a bar covers it all.
  struct text_t {
    const char* name;
    bool (*ink)(u32);
  };
  const text_t texts[] = {
      {"RAGE QUIT?", [](u32 c) { return white(c); }},
      {"KEEP PLAYING", [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) < 100; }},
      {"QUIT", [](u32 c) { return red(c) > 100 && red(c) < 160 && green(c) > 100 && green(c) < 160; }},
  };
  for (const text_t& t : texts) {
    i32 x0 = 480, y0 = 270, x1 = -1, y1 = -1, ink = 0;
    for (i32 y = 95; y < 175; ++y)  // inside the panel
      for (i32 x = 180; x < 300; ++x) {
        if (!t.ink(p.at_game(x + 0.5f, y + 0.5f))) continue;
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1, y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
        ++ink;
      }
    ASSERT_GT(ink, 0) << t.name;
    const i32 area = (x1 - x0 + 1) * (y1 - y0 + 1);
    EXPECT_GE(x1 - x0 + 1, (i32)strlen(t.name) * 5) << t.name << " is as wide as its letters";
    EXPECT_LT(ink, area * 65 / 100) << t.name << ": " << ink << " of " << area;
    EXPECT_GT(ink, area * 15 / 100) << t.name;
    i32 gaps = 0;  // columns of the box without ink: the spaces between letters
    for (i32 x = x0; x <= x1; ++x) {
      bool any = false;
      for (i32 y = y0; y <= y1 && !any; ++y) any = t.ink(p.at_game(x + 0.5f, y + 0.5f));
      gaps += !any;
    }
    EXPECT_GE(gaps, (i32)strlen(t.name) - 2) << t.name;
  }
}

}  // namespace
