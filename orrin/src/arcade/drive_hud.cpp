// The driving game's HUD and its numbers: the per-tick counters, the night
// overlay, the clock, the score, the car meter, the banner and the stage bar;
// and the two clock steps with the time extend.
#include <cstdio>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/wavebank.h"
#include "draw/draw_calls.h"
#include "math/math_routines.h"

namespace {

enum : u32 {
  OPAQUE_BLACK = 0xff000000,
  WHITE = 0xffffffff,
  YELLOW = 0xff00ffff,
  GREEN = 0xff00ff00,
  SKY_BLUE = 0xffffb300,
};

// Clock values are ticks, shown divided by 60, so STAGE_TIME adds 45 seconds. The stage length is
// counted in road speed summed per tick: at a steady 7 a stage takes 2572 ticks and gains time,
// while at 6 it takes 3000 and loses some.
enum : i32 {
  STAGE_LENGTH = 18000,
  STAGE_TIME = 2700,
  NIGHT_STEP_TICKS = 150,
  NIGHT_STEP = 25,
  NIGHT_DARKEST = 208,
};

void hud_sprite(i32 index, f32 x, f32 y, u16 depth, u32 colour) {
  draw_bank_sprite_rq3(DRIVE_SPRITE_BANK, index, depth, x, y, 0.0f, 1.0f, 1.0f, 0, 0, colour);
}

// Every third stage darkens by 25 each 150 ticks, and the other stages undo it at the same pace.
// The level is not capped here, only when drawn: 250 shows as 208 and needs two steps down, to 225
// and 200, before the view gets lighter.
void night_step() {
  drive_state_t& s = s_drive;
  if (s.stage % 3 == 0) {
    s.night_ticks += 1;
    if (s.night_ticks % NIGHT_STEP_TICKS == 0) s.night_level += NIGHT_STEP;
  } else if (s.night_level > 0) {
    s.night_ticks += 1;
    if (s.night_ticks % NIGHT_STEP_TICKS == 0) s.night_level -= NIGHT_STEP;
  }
}

// A number twice, a black shadow 2 px under its colour.
void hud_number(i32 value, f32 x, u8 halign, u32 colour) {
  snprintf(drive_text_buffer(), DRIVE_TEXT_BYTES, "%i", value);
  draw_text_params_t* t = drive_text_params();
  t->font = 16;
  t->halign = halign;
  t->valign = 2;
  t->position = {x, 27.0f};
  t->colour = OPAQUE_BLACK;
  drive_text(0);
  t->position = {x, 25.0f};
  t->colour = colour;
  drive_text(0);
}

void blip(f32 volume) {
  // The callers lower the clock first, so this sounds once a second from 600 down to 0.
  if (s_drive.time_left < 601 && s_drive.time_left % 60 == 0) drive_sound("timerBlip", volume, 1.0f);
}

// Zeroing phase_ticks makes the game-over phase begin at its first ticks, and the clamp keeps the
// clock from showing a negative time.
void run_out_test() {
  drive_state_t& s = s_drive;
  if (s.time_left > 0) return;
  s.time_left = 0;
  s.phase_ticks = 0;
  s.phase = DRIVE_PHASE_GAME_OVER;
}

void time_extend() {
  drive_state_t& s = s_drive;
  if (s.stage_distance < STAGE_LENGTH) return;
  s.stage += 1;
  s.time_left += STAGE_TIME;
  // Any distance beyond the stage's end is dropped, so the next bar starts empty.
  s.stage_distance = 0;
  s.banner_text = 0;
  s.banner_ticks = 120;
  drive_sound("extend", 0.5f, 1.0f);
  // The draw comes before the bank test, so the random sequence stays the same whether or not the
  // sounds are loaded.
  i32 r = arcade_rand() % 3;
  i32 speech = s_wave_banks[DRIVE_WAVE_BANK] ? audio_bank_find(DRIVE_WAVE_BANK, "speech_good_001") : -1;
  // The offset of 0 to 2 relies on the praise waves lying next to each other in the bank, starting
  // at the one looked up.
  if (speech >= 0) drive_sound_at(speech + r, 1.25f, 1.0f, 0);
}

}  // namespace

// Called first in each tick past the title. The counters it raises decide right afterwards whether
// rows are laid and how far the phase has come.
void drive_hud_block() {
  drive_state_t& s = s_drive;
  const drive_player_t& p = s_drive_player;
  s.phase_ticks += 1;
  s.distance += s.speed;
  s.road_row_dist += s.speed;
  s.scenery_row_dist += s.speed;
  s_drive_player.in_control = 1;
  night_step();

  hud_sprite(s.sprite_car_meter, 374.0f, 38.0f, 0, WHITE);
  for (i32 i = 0; i < s.car_meter; ++i) {
    // A full meter of ten blinks, because its pips are skipped while the oscillation stands at 50
    // or more.
    if (s.car_meter == 10 && !(math_oscillate_now(0.0f, 100.0f, 0.25f, 0.0f) < 50.0f)) continue;
    hud_sprite(s.sprite_car_pip, (f32)(374 + 8 * i), 38.0f, 0, WHITE);
  }

  f32 level = (f32)s.night_level;
  // The level is limited to 0 to 208 before it is shifted into the alpha byte, where a larger
  // value would wrap.
  u32 a = (u32)(i32)(level < 0.0f ? 0.0f : level > (f32)NIGHT_DARKEST ? (f32)NIGHT_DARKEST : level);
  hud_sprite(s.sprite_headlight, p.x - 84.0f, -10.0f, 1, 0x00ffffffu + (a << 24));
  // The darkness leaves a gap 160 px wide for the headlight picture: with the car at 240 it runs
  // from 156 to 316. The strip from 210 down is shaded across the full width.
  i32 left = (i32)(p.x - 84.0f), right = (i32)(p.x + 76.0f);
  drive_rect(0, 0, left, 210, 1, a << 24);
  drive_rect(right, 0, right + 480, 210, 1, a << 24);
  drive_rect(0, 210, 480, 270, 1, a << 24);

  hud_number(s.time_left / 60, 25.0f, 0, YELLOW);
  hud_sprite(s.sprite_time_tag, 25.0f, 30.0f, 0, WHITE);
  hud_number(s.score_shown, 455.0f, 2, GREEN);
  hud_sprite(s.sprite_score_tag, 428.0f, 30.0f, 0, WHITE);

  if (s.banner_ticks > 0) {
    s.banner_ticks -= 1;
    i32 b = (i32)math_oscillate_now(0.0f, 50.0f, 0.25f, 0.0f);
    drive_rect(0, 40, 478, 53, 0, GREEN);
    // The text table has five entries; an index from anywhere else shows the first.
    i32 which = s.banner_text >= 0 && s.banner_text < (i32)DRIVE_BANNER_TEXTS ? s.banner_text : 0;
    snprintf(drive_text_buffer(), DRIVE_TEXT_BYTES, "%s", drive_banner_texts[which]);
    // The green bar stays for all 120 ticks; only its text blinks.
    if (b < 25) {
      draw_text_params_t* t = drive_text_params();
      t->font = 15;
      t->halign = 0;
      t->valign = 2;
      t->scale = {1.0f, 1.0f};
      t->position = {175.0f, 49.0f};
      t->colour = OPAQUE_BLACK;
      drive_text(0);
    }
  }

  s.stage_distance += s.speed;
  s.score += (f32)s.speed / 10.0f;
  i32 n = (i32)s.score;
  i32 base = (n / 10) * 10;
  // The score is shown to the nearest ten with a tie going down, so 125 shows 120 and 126 shows
  // 130.
  s.score_shown = (n - base) > (base + 10 - n) ? base + 10 : base;

  // 18000 / 180 = 100, so a finished stage fills the frame from 200 to 300 exactly.
  drive_rect(200, 15, 200 + s.stage_distance / 180, 25, 0, SKY_BLUE);
  drive_line(200.0f, 15.0f, 300.0f, 15.0f, 2, 0, OPAQUE_BLACK);
  drive_line(200.0f, 25.0f, 300.0f, 25.0f, 2, 0, OPAQUE_BLACK);
  drive_line(200.0f, 15.0f, 200.0f, 25.0f, 2, 0, OPAQUE_BLACK);
  drive_line(300.0f, 15.0f, 300.0f, 25.0f, 2, 0, OPAQUE_BLACK);
  hud_sprite(s.sprite_distance_tag, 200.0f, 30.0f, 0, WHITE);
}

void drive_clock_driving() {
  if (!s_drive.started) return;
  s_drive.time_left -= 1;
  blip(2.0f);
  // A stage completed in the tick the clock runs out extends the race: the
  // extension is counted before the run-out test.
  time_extend();
  run_out_test();
}

// The clock goes on through a crash, with a quieter blip. No extension is tested here, as the road
// stands still.
void drive_clock_crashed() {
  s_drive.time_left -= 1;
  blip(0.75f);
  run_out_test();
}
