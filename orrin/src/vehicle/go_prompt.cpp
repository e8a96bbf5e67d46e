// The first two screen phases at the end of a vehicle frame: the bolt
// transition with the blinking "GO" prompt and its sound, and the speed lines
// around the screen centre. Both draw into render queue 4 in screen space
// (480 x 270, centre (240, 135)).
#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "render2d/draw_values.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mcam.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  QUEUE = 4,
  MATERIAL = 1,
  PROMPT_DEPTH = 10,
  SPEED_LINE_DEPTH = 40,
  PROMPT_LAST_FRAME = 110,
  PROMPT_CYCLE = 27,
  LEVEL_MAIN_MENU = 35,
};

const u32 PURPLE = color_rgba(140, 20, 252, 255);
const f32 BOLT_FULL = 32;

i32 bank_sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }

// The purple frame around a square window of side 2 x half - 4, and the bolt in it.
void bolt_draw() {
  const f32 half = 128 * ss_bolt_scale;
  const f32 top = 135 - half + 2, bottom = 135 + half - 2;
  draw_rect_outline(QUEUE, MATERIAL, PROMPT_DEPTH, 0, 0, 480, top, 1, PURPLE);
  draw_rect_outline(QUEUE, MATERIAL, PROMPT_DEPTH, 0, bottom, 480, 270 - bottom + 2, 1, PURPLE);
  draw_rect_outline(QUEUE, MATERIAL, PROMPT_DEPTH, 0, top, 240 - half + 2, bottom, 1, PURPLE);
  draw_rect_outline(QUEUE, MATERIAL, PROMPT_DEPTH, 240 + half - 2, top, 480, bottom, 1, PURPLE);
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, bank_sprite("inter/bolt"), MATERIAL, PROMPT_DEPTH, 240, 135, 128,
                           128, 0, ss_bolt_scale, ss_bolt_scale, 0, 0, PURPLE);
}

// "GO" blinking in a 27-frame cycle: a first copy for 18 frames from the
// cycle's 6th, a second beside it for the last 9, the sound as each appears.
void prompt_run() {
  ss_go_prompt_timer = (i32)((u32)ss_go_prompt_timer + 1u);  // a loaded timer at its limit wraps
  const i32 timer = ss_go_prompt_timer;
  if (timer > PROMPT_LAST_FRAME) ss_go_prompt_state = 0;
  const i32 p = (timer / 3) % 9;
  const f32 s = (f32)(0.35 + 0.02 * cos(0.25 * (f64)s_game.frame));
  const f32 y = ss_go_prompt_flag ? 118.0f : 90.0f;
  const i32 go = bank_sprite("HUD/go");
  if (p >= 2 && p <= 7) {
    ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, go, MATERIAL, PROMPT_DEPTH, 240, y, 288, 128, 0, s, s, 0, 0,
                             0xFFFFFFFFu);
  }
  if (p >= 5 && p <= 7) {
    ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, go, MATERIAL, PROMPT_DEPTH, 240, y, -32, 128, 0, s, s, 0, 0,
                             0xFFFFFFFFu);
  }
  const i32 beat = timer % PROMPT_CYCLE;
  if (beat == 6 || beat == 15) sound_play_by_name("ui_go_prompt", nullptr);
}

}  // namespace

void ss_go_prompt_update() {
  if (ss_go_prompt_state <= 0 || ss_freeze != 0) return;
  const i32 state = ss_go_prompt_state;
  if (state == 1 || state == 3) {
    bolt_draw();
    if (ss_bolt_scale < BOLT_FULL) {
      ss_bolt_scale = (f32)((f64)ss_bolt_scale * 1.1);
      if (state == 1 && ss_bolt_scale > 2) {
        prompt_run();
      } else {
        ss_go_prompt_timer = 0;
      }
      return;
    }
    if (state == 3) {
      ss_go_prompt_state = 0;
      ss_go_prompt_timer = 0;
      return;
    }
    ss_go_prompt_state = 2;
    prompt_run();
    return;
  }
  if (state == 2) {
    prompt_run();
    return;
  }
  ss_go_prompt_timer = 0;
}

void ss_speed_lines_draw() {
  if (ss_player_type == SS_PLAYER_FIRST_PERSON || ss_level_index == LEVEL_MAIN_MENU) return;
  const bool visible = !(ss_player_type == SS_PLAYER_FIRST_PERSON_V2 && (lstate[0] == 1 || lstate[1] == 1));
  const i32 c = mcam_active_index();
  const f32 length = fminf(280, (ss_speed_line_prev_y - s_mcam[c].y) * 12);
  const i32 n = 2 + game_rand() % 2;
  const f32 base = 340 - length;
  const i32 line = visible ? bank_sprite("speed_line") : -1;
  for (i32 k = 0; k < n; ++k) {
    const f32 a = (f32)((f64)game_randf() * 6.28);
    const f32 r = game_randf() * 80 + base;
    const f32 w = game_randf() + 1;
    if (!visible) continue;
    const f32 x = (f32)(240 + (f64)r * cos((f64)a));
    const f32 y = (f32)(135 + 0.8 * (f64)r * sin((f64)a));
    ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, line, MATERIAL, SPEED_LINE_DEPTH, x, y, 1, 16, a * 57.2958f, w, 1,
                             0, 0, color_rgba(255, 255, 255, 128));
  }
  ss_speed_line_prev_y = s_mcam[mcam_active_index()].y + (ss_powered ? 4.0f : 0.0f);
}
