// Pictures of the HUD on OpenGL, compared by pixels: the four frame states
// side by side, a pair of boss bars, a found notice holding, the speed run's
// stage-time overlay, and a hint text on the keyboard and on each pad set.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <stdio.h>
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "render2d/render_list.h"
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "hud/action_glyphs.h"
#include "input/input.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "players/players.h"
#include "save/collectables.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "state/game_state.h"

namespace {

// The hero colours as the pictures show them (red in the low byte).
const u32 RED_FRAME = 0x2C3BEA, BLUE_FRAME = 0xEA595C, GREY = 0xFF808080;

bool near(u32 c, u32 want, u32 tolerance = 24) {
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)channel(want, i);
    if (d > (i32)tolerance || d < -(i32)tolerance) return false;
  }
  return true;
}

i32 count_near(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 want) {
  return harness_picture_count(p, x0, y0, x1, y1, [want](u32 c) { return near(c, want); });
}

i32 count_white(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1) {
  return harness_picture_count(p, x0, y0, x1, y1,
                               [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; });
}

class HudGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    // The tutorial stage: the brawler picture that the HUD's queue draws into.
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
    players_reset();
    actor_pools_clear();
    s_game.num_unlocked_vigilors = 5;
    hud_reset();
    s_hud_view.shown = 1;
    s_hud.shown_ticks = 1;
    s_game.join_allowed = 1;
  }

  // One HUD tick on a frame counter of `frame`, then the picture.
  harness_picture_t tick_at(u32 frame, const char* name) {
    s_game.frame = frame;  // counted up at the end of the tick
    s_game.join_allowed = 1;
    harness_ticks(1);
    draw_rect_outline(1, 1, 100, 0, 0, 480, 270, 1, GREY);  // behind the HUD
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
};

void play(i32 slot, i32 device, u32 colour) {
  player_t* p = &s_players[slot];
  p->device = device;
  p->colour = colour;
  p->joined = 1;
  p->lives = 2;
  p->health = 100.0f;
  ++s_player_count;
}

// Slot 0 plays, slot 1 chooses a colour, slot 2 is out and slot 3, the first
// free one, blinks the join prompt; slot 4 stays empty.
TEST_F(HudGl, TheFourFrameStates) {
  play(0, 0, 0);
  s_players[0].health = 55.0f;
  s_players[0].super = 100.0f;
  s_players[0].score_total = 1234;
  s_hud.shown_health[0] = 55.0f;
  s_hud.shown_super[0] = 100.0f;
  s_hud.activation_frame[0] = 7;
  s_players[0].hud_x = 12, s_players[0].hud_y = 7;  // where the previous tick drew the frame
  ASSERT_EQ(player_join(1), 1);
  s_players[1].colour = 1;
  play(2, 2, 2);
  s_players[2].out = 1;
  harness_picture_t p = tick_at(120, "hud_frame_states");
  ASSERT_EQ(p.width, 960);

  // Frames are 96 apart, each 72 wide from 12 in: slot s spans [96 s + 12, 96 s + 84).
  EXPECT_GT(count_near(p, 12, 7, 84, 9, RED_FRAME), 100) << "slot 0's portrait frame, red";
  // Five segments of 3 x 6, 4 apart, from x 34.
  const i32 segments = harness_picture_count(p, 34, 15, 74, 21, [](u32 c) { return red(c) > 240 && green(c) < 120; });
  EXPECT_EQ(segments, 5 * 3 * 6) << "55 health shows five segments";
  // The super meter cropped to half its 60 pixels at (17, 28).
  EXPECT_GT(count_white(p, 17, 28, 47, 32), 100) << "the filled half";
  EXPECT_EQ(count_white(p, 48, 28, 77, 32), 0) << "the empty half";
  // The score "1234" last digit at x 72, from the frame position of the previous tick.
  EXPECT_GT(count_white(p, 40, 4 - 3, 80, 4 + 6), 0) << "score digits above the frame";

  // Slot 1's selection: the first activation frame (the left seventh of its border) and the arrows.
  EXPECT_GT(count_near(p, 108, 7, 118, 9, BLUE_FRAME), 10) << "the selection frame in blue";
  EXPECT_GT(count_white(p, 108 + 61, 12, 108 + 69, 22), 10) << "the right arrow";
  EXPECT_GT(count_white(p, 108 + 3 - 8, 12, 108 + 3, 22), 10) << "the left arrow, flipped";

  // Slot 2's game-over plate: dark red with a white cross.
  EXPECT_GT(count_near(p, 204, 7, 276, 9, 0x2828C8), 100) << "the plate's border";
  EXPECT_GT(count_white(p, 230, 14, 250, 30), 20) << "its cross";

  // Slot 3, the first free slot: the join plate 60 wide at 96 * 3 + 48 - 30 - 10 and its button glyph.
  const i32 jx = 96 * 3 + 48 - 30 - 10;
  EXPECT_GT(count_white(p, jx, 17, jx + 60, 18), 50) << "the join plate's top edge";
  EXPECT_GT(count_white(p, jx + 50, 10, jx + 64, 27), 10) << "the button glyph";
  // Slot 4 is empty but not the first free one: nothing at all.
  EXPECT_EQ(count_white(p, 96 * 4, 0, 480, 40), 0);

  // A second later the prompt blinks off.
  harness_picture_t off = tick_at(180, "hud_frame_states_blink");
  EXPECT_EQ(count_white(off, jx, 17, jx + 60, 18), 0);
}

// A player drops in on the tutorial stage with Enter, steps to the next
// colour and confirms it: the frame shows the selection, then the portrait.
TEST_F(HudGl, AKeyboardPlayerDropsInAndChoosesBlue) {
  auto press = [](u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  };
  press(INPUT_KEY_ENTER);
  ASSERT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(s_players[0].joined, 0);
  press(INPUT_KEY_RIGHT);
  EXPECT_EQ(s_players[0].colour, 1u);
  harness_picture_t choosing = tick_at(1, "hud_drop_in_choosing");
  EXPECT_GT(count_near(choosing, 12, 7, 20, 9, BLUE_FRAME), 10) << "the selection frame in blue";
  EXPECT_GT(count_white(choosing, 12 + 61, 12, 12 + 69, 22), 10) << "the arrow";
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_players[0].joined, 1);
  harness_ticks(30);  // the activation frames
  harness_picture_t playing = tick_at(3, "hud_drop_in_playing");
  // The hero's warp-in shakes the views a few pixels.
  EXPECT_GT(count_near(playing, 4, 0, 92, 16, BLUE_FRAME), 100) << "the blue portrait frame";
}

// The score's digits right to left from x + 60, 7 apart: "0" alone, and at most 999999.
TEST_F(HudGl, ScoreDigits) {
  play(0, 0, 0);
  s_hud.activation_frame[0] = 7;
  s_players[0].hud_x = 12, s_players[0].hud_y = 7;
  auto digits_shown = [&](u32 score, const char* name) {
    s_players[0].score_total = score;
    harness_picture_t p = tick_at(0, name);
    i32 n = 0;
    for (i32 k = 0; k < 8; ++k) n += count_white(p, 72 - 7 * k, 8, 78 - 7 * k, 12) > 0;  // below the lives
    return n;
  };
  EXPECT_EQ(digits_shown(0, "hud_score_0"), 1);
  EXPECT_EQ(digits_shown(1000000, "hud_score_999999"), 6);
}

// Losing a life flashes "1 LIFE LEFT": the text stays clear of the score above
// the frame and of the frame itself.
TEST_F(HudGl, TheLivesLeftFlashKeepsClearOfTheScoreAndTheFrame) {
  play(0, 0, 0);
  s_players[0].score_total = 123456;
  s_hud.activation_frame[0] = 7;
  s_hud.shown_health[0] = 100.0f;
  harness_ticks(1);  // the frame position the score and the text are placed from
  player_set_lives(0, 1);
  ASSERT_GT(s_hud.lives_flash[0], 150);
  harness_ticks(40);  // past the blinking start
  harness_picture_t p = tick_at(0, "hud_one_life_left");
  auto text = [](u32 c) { return near(c, 0x8BE0F8, 40); };
  const i32 x = s_players[0].hud_x, y = s_players[0].hud_y;
  const i32 shown = harness_picture_count(p, 0, 0, 200, 90, text);
  EXPECT_GT(shown, 40) << "the text shows";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 200, y + 31, text), 0) << "nothing of it over the score or the frame";
  EXPECT_GT(count_white(p, x + 18, y - 3, x + 66, y + 4), 20) << "the score digits, whole";
}

// Five players flashing their lives in every language the game ships, each
// frame's text wrapped to its share of the screen: on the last life it
// names its count, 0, as it names 2 after a loss from three (the two
// pictures differ in every frame's text), and every text stays inside the
// screen, the rightmost frame's too.
TEST_F(HudGl, TheLivesFlashNamesItsCountInsideTheScreenInEveryLanguage) {
  const u8* english = s_locale->language;
  auto text = [](u32 c) { return near(c, 0x8BE0F8, 40); };
  for (const char* language : {"en-us", "ja-jp", "zh-tw"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(locale_find_language(language, 0)) << "the game's strings hold the language";
    locale_set_language(language);
    std::vector<harness_picture_t> flashes;
    for (i32 lives : {0, 2}) {
      players_reset();
      for (i32 slot = 0; slot < 5; ++slot) {
        play(slot, slot, (u32)slot);
        s_players[slot].lives = lives + 1;
        s_hud.activation_frame[slot] = 7;
      }
      harness_ticks(1);  // the frames' positions the texts are placed from
      for (i32 slot = 0; slot < 5; ++slot) player_set_lives(slot, lives);
      harness_ticks(40);  // past the blinking start
      flashes.push_back(tick_at(0, (std::string("hud_lives_") + std::to_string(lives) + "_" + language).c_str()));
      const harness_picture_t& p = flashes.back();
      EXPECT_GT(harness_picture_count(p, 0, 30, 480, 90, text), 5 * 40) << lives << " lives: the texts show";
      EXPECT_EQ(harness_picture_count(p, 0, 30, 1, 90, text), 0) << lives << " lives: nothing cut at the left edge";
      EXPECT_EQ(harness_picture_count(p, 479, 30, 480, 90, text), 0) << lives << " lives: nor at the right";
    }
    for (i32 slot = 0; slot < 5; ++slot) {
      const i32 x = s_players[slot].hud_x;
      i32 differing = 0;
      for (i32 y = 30; y < 90; ++y) {
        for (i32 px = x - 12; px < x + 84; ++px) {
          const f32 gx = (f32)px + 0.5f, gy = (f32)y + 0.5f;
          differing += text(flashes[0].at_game(gx, gy)) != text(flashes[1].at_game(gx, gy));
        }
      }
      EXPECT_GT(differing, 4) << "slot " << slot << ": 0 and 2 lives read apart";
    }
  }
  s_locale->language = english;
  locale_set_language("en-us");
}

// A full super meter pulses from the hero colour to white and shows the super
// button's hint of the slot's device.
TEST_F(HudGl, AFullSuperMeterPulsesAndHintsItsButton) {
  play(0, PLAYER_DEVICE_KEYBOARD, 0);
  s_players[0].super = 200.0f;
  s_hud.activation_frame[0] = 7;
  s_hud.shown_health[0] = 100.0f;
  // t = frame / 12 turns: at frame 9 the sine is -1 (the hero colour), at frame 3 it is 1 (white).
  harness_picture_t low = tick_at(9, "hud_super_hero_colour");
  const u32 bar_low = low.at_game(30.5f, 29.5f);
  EXPECT_TRUE(near(bar_low, RED_FRAME, 40)) << std::hex << bar_low;
  harness_picture_t high = tick_at(3, "hud_super_white");
  EXPECT_GT(count_white(high, 20, 28, 60, 32), 100);
  // The hint "{kb_z}" centred on (14, 29), drawn on ticks where frame / 30 is even.
  EXPECT_GT(count_white(high, 2, 20, 28, 38), 10);
}

// Two flagged bosses at once: boss 22's bar 8 pixels below its place, the other's 8 above.
TEST_F(HudGl, ABossBarPair) {
  for (i32 i = 0; i < 2; ++i) {
    enemy_t* e = s_enemy_pool.lookup(s_enemy_pool.alloc());
    ASSERT_NE(e, nullptr);
    e->actor.alive = 1;
    e->boss_flag = 1;
  }
  draw_rect_outline(1, 1, 100, 0, 0, 480, 270, 1, GREY);
  hud_boss_bar_draw(22, 0.5f, 0);
  hud_boss_bar_draw(14, 1.7f, 1);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "hud_boss_bar_pair");
  // The plates are 60 wide: x0 = floor(240 - 185 / 2) = 147, the bar from 207 over 125 pixels.
  const u32 bar_red = 0x2828DC, bar_grey = 0xA09696;
  EXPECT_GT(count_near(p, 207, 248, 267, 254, bar_red), 300) << "boss 22 at half health, 8 lower";
  EXPECT_EQ(count_near(p, 275, 248, 330, 254, bar_red), 0) << "the empty half";
  EXPECT_GT(count_near(p, 207, 232, 332, 238, bar_grey), 600) << "the other, full and grey, 8 higher";
  EXPECT_EQ(count_near(p, 337, 232, 400, 238, bar_grey), 0) << "a fraction above 1 fills no more than the frame";
  EXPECT_GT(count_white(p, 147, 238, 207, 250), 40) << "boss 22's name plate 10 above its bar";
}

// A memory's notice holding: the panel at its shown position, the title and
// name right-aligned in it and the memory's icon at its right.
TEST_F(HudGl, AFoundNoticeHolding) {
  hud_found_notice_show(FOUND_NOTICE_COLLECTABLE, 3);
  for (i32 t = 0; t < 60; ++t) hud_update();
  ASSERT_EQ(s_hud.notice.state, (u32)HUD_NOTICE_HOLDING);
  harness_picture_t p = tick_at(60, "hud_found_notice");
  const i32 x = (i32)s_hud.notice.pos.x;
  EXPECT_LT(x, 0) << "mostly off the left edge";
  EXPECT_GT(count_near(p, 0, 65, x + 278, 66, 0xFFC800), 100) << "the panel's top edge";
  EXPECT_GT(harness_picture_count(p, 0, 70, x + 268, 90, [](u32 c) { return near(c, 0x00C8FF, 40); }), 10)
      << "the title in its colour";
  EXPECT_GT(count_near(p, x + 280 - 51 - 8, 65 + 57 - 16, x + 280 - 51 + 8, 65 + 57, 0xFFC828), 40) << "the icon";
}

// The speed run's overlay in the tutorial stage: the panel at the top right.
TEST_F(HudGl, TheStageTimeOverlay) {
  s_game.mode = GAME_MODE_BRAWLER;
  s_hud_speed_run.active = 1;
  s_game_time = 3 * 3600 + 5 * 60;
  hud_stage_time_overlay();
  draw_rect_outline(1, 1, 100, 0, 0, 480, 270, 1, GREY);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "hud_stage_time_overlay");
  s_hud_speed_run.active = 0;
  // Panel 85 wide from x 395, from y 10: one row (31.25 high) with the time in 0xFF00C8FF.
  EXPECT_GT(harness_picture_count(p, 395, 10, 480, 42, [](u32 c) { return near(c, 0x00C8FF, 40); }), 10)
      << "the run's time";
  EXPECT_EQ(harness_picture_count(p, 0, 10, 380, 42, [](u32 c) { return near(c, 0x00C8FF, 40); }), 0);
}

// "{game_jump}" in the hint font on the keyboard and on the three pad sets:
// four different glyphs.
TEST_F(HudGl, AHintOnTheKeyboardAndEachPadSet) {
  std::vector<std::vector<u32>> glyphs;
  const i32 sets[] = {-1, GLYPH_SET_XBOX, GLYPH_SET_PLAYSTATION, GLYPH_SET_SWITCH};
  for (i32 set : sets) {
    s_glyph_state.keyboard = set < 0;
    if (set >= 0) action_glyphs_set_pad_set(set);
    action_glyphs_register();
    draw_rect_outline(1, 1, 100, 0, 0, 480, 270, 1, GREY);
    hud_text({HUD_FONT_HINTS, {200, 100}, {1, 1}, {0, 0}, 0, 0, 0, 0}, "{game_jump}", 0xFFFFFFFFu, 100);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, std::string("hud_hint_") + std::to_string(set + 1));
    std::vector<u32> glyph;
    for (i32 y = 95; y < 120; ++y) {
      for (i32 x = 198; x < 216; ++x) glyph.push_back(red(p.at_game((f32)x + 0.5f, (f32)y + 0.5f)) > 128);
    }
    EXPECT_GT(count_white(p, 198, 95, 216, 120), 20) << set;
    for (const auto& other : glyphs) EXPECT_NE(glyph, other) << set;
    glyphs.push_back(glyph);
  }
  action_glyphs_set_pad_set(GLYPH_SET_XBOX);
}

}  // namespace
