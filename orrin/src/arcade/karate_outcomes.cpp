// The karate game's outcomes: the weak chop, the broken material with its
// level bonus, worn out, the game over and the completion screen. They read
// no input and advance on the state's tick alone.
#include <stdio.h>

#include "arcade/arcade.h"
#include "arcade/karate_game.h"
#include "math/math_routines.h"

// Plays out what follows a chop, one state step per call. karate_outcome_step picks the step from
// s_karate.state, and the step uses k.tick as its clock: tick 1 does the one-time sounds and
// sprite changes, later ticks draw, and the last sets the next state. Weak and worn out lead to
// the game over, broken leads to the next level's intro or the completion screen, and both end
// screens return to the title. Zeroing tick along with the state lets the next step see its own
// tick 1.
static void karate_draw_man(f32 period, f32 drop) {
  const arcade_karate_t& k = s_karate;
  karate_draw(k.man_sprite, 0, 4, 130 + karate_osc(-k.man_shake, k.man_shake, period), 20 + drop, 0xFFFFFFFF);
}

static void karate_draw_hand(f32 period) {
  const arcade_karate_t& k = s_karate;
  if (k.intro_active) return;
  karate_draw(karate_sprite("manHand"), 0, 0, 130 + karate_osc(-k.man_shake, k.man_shake, period), 20, 0xFFFFFFFF);
}

// Holds the failed picture for 120 ticks, then sinks the man by 1 a tick. From a drop of 0, 291
// ticks bring him from y 20 to 311, below the 270 high screen, and the game over follows.
static void karate_weak_step() {
  arcade_karate_t& k = s_karate;
  if (k.tick == 1) {
    k.man_sprite = karate_sprite("man_05");
    k.man_shake = 0;
    karate_play("smash_bad", 1.5f, 1);
  }
  karate_draw_man(2.0f, k.man_drop);
  karate_draw(karate_sprite("failed"), 0, 4, 100, 100, 0xFFFFFFFF);
  if (k.tick <= 120) {
    karate_draw_hand(2.0f);
  } else {
    k.man_sprite = karate_sprite("man_06");
    k.man_drop += 1;
    k.man_shake = 10;
    if (k.man_drop > 290) k.state = KARATE_GAME_OVER, k.tick = 0;
  }
}

static void karate_broken_step() {
  arcade_karate_t& k = s_karate;
  if (k.tick == 1) {
    k.man_sprite = karate_sprite("man_05");
    k.man_shake = 2;
    karate_play("smash_good", 1.5f, 1);
  }
  // Fades the lines out: tick 1 gives 253, tick 127 gives 1 and tick 128 gives -1, which is held
  // at 0. Unclamped, -1 would shift into a full alpha byte.
  i32 opacity = 255 - 2 * k.tick;
  opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
  const f32 grow = 1 + karate_osc(0, 1, 0.05f);
  karate_draw_centered(karate_sprite("actionLines"), 0, 0, 240 + karate_osc(-2, 2, 0.01f),
                       135 + karate_osc(-2, 2, 0.1f), 0, grow, 1 + karate_osc(0, 1, 0.05f),
                       (u32)opacity << 24 | 0x000000FF);
  karate_draw_man(0.05f, 0);
  if (k.tick == 120) karate_play("win_arpeggio", 1, 1);
  // The equality pays the bonus once. Level 3 adds 3000 to score, and score_shown follows through
  // the scene's count-up.
  if (k.tick == 180) k.score += k.level * 1000;
  if (k.tick >= 181) {
    // At an interval of 3 the count-up adds 100 every third tick, so 3000 points take about 90
    // ticks.
    k.count_interval = 3;
    char text[32];
    snprintf(text, sizeof text, "%s%d", "LEVEL BONUS\n", k.level * 1000);
    karate_text(KARATE_FONT_LARGE, 240, 180, 1, 0, 0xFF000000, text);
    karate_text(KARATE_FONT_LARGE, 240, 179, 1, 0, karate_osc(0, 50, 0.5f) < 25 ? 0xFF0000FF : 0xFFFFFFFF, text);
  }
  if (k.tick >= 121 && k.tick <= 359) {
    k.man_shake = 0;
    k.man_sprite = karate_sprite("man_00");
    karate_draw(karate_sprite("success"), 0, 4, 100, 130, 0xFFFFFFFF);
    karate_draw(karate_sprite("success_wt"), 0, 3, 100, 130, (u32)karate_osc(0, 255, 0.25f) << 24 | 0x00FFFFFF);
  } else if (k.tick <= 120) {
    karate_draw_hand(0.05f);
  }
  // Waits for the count-up as well as the clock. Level 7's bonus takes 70 steps of 3 ticks from
  // tick 181, to about 390, so leaving at 360 would cut it short.
  if (k.tick >= 360 && k.score_shown >= k.score) {
    if (k.level >= KARATE_LEVELS) {
      k.state = KARATE_COMPLETE, k.tick = 0;
    } else {
      arcade_karate_reset_level(false);
      k.intro_active = 1;
      k.state = KARATE_CHOP;
    }
  }
}

static void karate_worn_out_step() {
  arcade_karate_t& k = s_karate;
  if (k.tick == 1) {
    karate_play("wornOut", 1, 1);
    k.man_shake = 0;
  }
  karate_draw_man(0.05f, 0);
  karate_draw(karate_sprite("wornOut"), 0, 4, 100, 100, 0xFFFFFFFF);
  if (k.tick > 120) k.state = KARATE_GAME_OVER, k.tick = 0;
}

static u32 karate_rainbow() {
  // The channels run at different periods, so the hue keeps changing. Staying within 100 to 255
  // keeps the text bright and each value inside its own byte; red is the lowest byte.
  const u32 r = (u32)karate_osc(100, 255, 0.5f);
  const u32 g = (u32)math_oscillate_now(100, 255, 0.25f, 1);
  const u32 b = (u32)math_oscillate_now(100, 255, 1.0f, 2);
  return 0xFF000000u | b << 16 | g << 8 | r;
}

// A shown score at or above the best is the new best, kept on every such tick.
static void karate_high_score_step() {
  arcade_karate_t& k = s_karate;
  // A score of 0 is no record even when the best is 0. An equal score passes, so the message stays
  // up after the line below has stored it.
  if (k.score_shown <= 0 || k.score_shown < k.high_score) return;
  char text[40];
  snprintf(text, sizeof text, "%s%d", "NEW HI SCORE!\n\n", k.score_shown);
  k.high_score = k.score_shown;
  arcade_submit_score(ARCADE_GAME_KARATE, k.score_shown);
  karate_text(KARATE_FONT_SMALL, 240, 190, 1, 0, karate_rainbow(), text);
  karate_text(KARATE_FONT_SMALL, 240, 189, 1, 0, karate_rainbow(), text);
}

// The black cover, the screen's text, the best score, and the title after `last` ticks.
static void karate_end_screen(const char* sound, f32 volume, f32 text_y, const char* text, i32 last) {
  arcade_karate_t& k = s_karate;
  if (k.tick == 1) karate_play(sound, volume, 1);
  karate_rect(0, 0, 480, 270, 0, 1, 0xFF000000);
  karate_text(KARATE_FONT_SMALL, 240, text_y, 1, 0, 0xFFFFFFFF, text);
  karate_high_score_step();
  if (k.tick > last) k.state = KARATE_TITLE, k.tick = 0;
}

// The state is read once per call, so a change made by a step takes effect on the next call.
// States not listed here are left alone.
void karate_outcome_step() {
  switch (s_karate.state) {
    case KARATE_WEAK: karate_weak_step(); break;
    case KARATE_BROKEN: karate_broken_step(); break;
    case KARATE_WORN_OUT: karate_worn_out_step(); break;
    case KARATE_GAME_OVER: karate_end_screen("lose", 0.75f, 135, "GAME OVER", 160); break;
    case KARATE_COMPLETE:
      karate_end_screen("karate_complete", 1.5f, 100,
                        "CONGRATULATIONS.\nYOU HAVE DESTROYED EVERYTHING.\n\nYOU HAVE THE STRONGEST\n"
                        "KARATE CHOP IN YOUR NEIGHBORHOOD.",
                        700);
      break;
    default: break;
  }
}
