// The driving game's frame: the background and the screen wipe, the phase
// machine from the title through the race to game over, and the title and
// game-over screens.
#include <cstdio>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "draw/draw_calls.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/music.h"

namespace {

// Red sits in the lowest byte, then green, then blue, with alpha on top, which is why RED reads
// 0xff0000ff.
enum : u32 {
  OPAQUE_BLACK = 0xff000000,
  WHITE = 0xffffffff,
  SHADOW = 0x64000000,
  TITLE_BACKDROP = 0xff4f0300,
  GREEN = 0xff00ff00,
  RED = 0xff0000ff,
};

const char* const k_copyright = "(C) 1985 KESTRELSOFT AMUSEMENTS";

drive_input_t read_input(const player_t* slot) {
  // The zeroed record stands for no buttons down, so the phases need no null test of their own.
  drive_input_t in{};
  if (!slot) return in;
  in.right_held = slot->held[PLAYER_ACTION_RIGHT];
  in.left_held = slot->held[PLAYER_ACTION_LEFT];
  in.up_held = slot->held[PLAYER_ACTION_UP];
  in.jump_held = slot->held[PLAYER_ACTION_A];
  in.jump_pressed = slot->pressed[PLAYER_ACTION_A];
  in.attack_pressed = slot->pressed[PLAYER_ACTION_X];
  return in;
}

// The phase is only noted here. The current one goes on running until screen_wipe switches it at
// step 16.
void wipe_start(i32 next_phase) {
  s_drive.wipe_active = 1;
  s_drive.next_phase = next_phase;
  s_drive.wipe_step = 0;
}

// A black bar closes over the view from the left, the phase switches while it
// covers the view, and the bar opens it again toward the right.
void screen_wipe(i32 t) {
  drive_state_t& s = s_drive;
  // t is the phase's own tick count, so the wipe advances one step every four ticks and relies on
  // the running phase to keep counting.
  if (t % 4 == 0) s.wipe_step += 1;
  // At step 16 the bar is 16 * 30 = 480 px wide, the full view, which hides the phase change. Step
  // 17 leaves 30 px open at the left, and at step 32 the bar starts at 480, out of view.
  if (s.wipe_step <= 16) drive_rect(0, 0, s.wipe_step * 30, 270, 0, OPAQUE_BLACK);
  if (s.wipe_step == 16) {
    s.phase = s.next_phase;
  } else if (s.wipe_step >= 17 && s.wipe_step <= 32) {
    i32 x = (s.wipe_step - 16) * 30;
    drive_rect(x, 0, x + 480, 270, 0, OPAQUE_BLACK);
  }
  if (s.wipe_step >= 32) s.wipe_active = 0;
}

// The texts of the title and of the game over: centred, snapped, unscaled.
void text_style(i32 font, f32 x, f32 y, u8 valign, u32 colour) {
  draw_text_params_t* t = drive_text_params();
  t->font = (u32)font;
  t->position = {x, y};
  t->halign = 1;
  t->valign = valign;
  t->snap = 1;
  t->scale = {1.0f, 1.0f};
  t->colour = colour;
}

void title(const drive_input_t& in) {
  drive_state_t& s = s_drive;
  s.phase_ticks += 1;
  // After a game over the wipe hands over at tick 64 and the line above makes it 65, so the speech
  // starts as the title appears.
  if (s.phase_ticks == 65 && s.speed < 10) drive_sound("speech_title", 1.0f, 1.0f);
  drive_sprite(drive_sprite_find("driveLogo"), 2, 250.0f, 120.0f, 0.0f, 1.0f, 1.0f, WHITE);
  s.title_blink = (i32)math_oscillate_now(0.0f, 100.0f, 0.5f, 0.0f);

  char* buffer = drive_text_buffer();
  snprintf(buffer, DRIVE_TEXT_BYTES, "%s", k_copyright);
  text_style(15, 240.0f, 255.0f, 0, WHITE);
  drive_text(3);
  if (s.title_blink > 50) {
    snprintf(buffer, DRIVE_TEXT_BYTES, "%s", "PRESS START!");
    drive_text_params()->position = {240.0f, 190.0f};
    drive_text(3);
  }
  drive_rect(0, 0, 480, 270, 4, TITLE_BACKDROP);
  snprintf(buffer, DRIVE_TEXT_BYTES, "%s%d", "HI SCORE\n", s.high_score);
  drive_text_params()->position = {240.0f, 20.0f};
  drive_text_params()->colour = GREEN;
  drive_text(3);

  // The wipe test keeps further presses from restarting the game while the screen is already
  // closing.
  if (s.phase_ticks > 10 && in.jump_pressed && !s.wipe_active) {
    drive_sound("driveStart", 1.0f, 1.0f);
    s.distance = 2;
    s.speed = 10;
    arcade_drive_init();
    wipe_start(DRIVE_PHASE_DRIVING);
  }
}

void race_start_test() {
  // The race waits until road tile slot 0 has scrolled below the 270 px view. Until then started
  // is 0, which holds back the clock and drive_player_step.
  if (s_drive_road_tiles[0].y <= 270) return;
  s_drive.started = 1;
  s_drive.speed = 2;
  drive_engine_start();
  music_play("mus_arcade_drive");
}

void game_over() {
  drive_state_t& s = s_drive;
  const drive_player_t& p = s_drive_player;
  drive_sprite(p.sprite, 2, p.x - 3.0f, p.y + 2.0f, p.angle, 1.0f, 1.0f, SHADOW);
  drive_sprite(p.sprite, 2, p.x, p.y, p.angle, 1.0f, 1.0f, WHITE);
  // The run-out sets phase_ticks to 0 and the frame returns early below 2, so game over first runs
  // at tick 2 and stops the road, engine and music there.
  if (s.phase_ticks <= 2) {
    s_drive_player.in_control = 0;
    s.speed = 0;
    arcade_drive_stop_engine();
    music_stop();
  }
  if (s.phase_ticks > 1) {
    char* buffer = drive_text_buffer();
    snprintf(buffer, DRIVE_TEXT_BYTES, "%s", "GAME OVER");
    text_style(16, 240.0f, 150.0f, 2, OPAQUE_BLACK);
    drive_text(0);
    drive_text_params()->position = {240.0f, 148.0f};
    drive_text_params()->colour = RED;
    drive_text(0);
    // The comparison must accept equality: the high score is raised to this score below, and a
    // strict test would hide the message from the next tick on. The repeated submits return early
    // once the score is stored.
    if (s.score_shown >= s.high_score) {
      snprintf(buffer, DRIVE_TEXT_BYTES, "%s%d", "NEW HI SCORE!\n", s.score_shown);
      drive_text_params()->font = 15;
      drive_text_params()->position = {240.0f, 180.0f};
      s.high_score = s.score_shown;
      arcade_submit_score(ARCADE_GAME_DRIVE, s.score_shown);
      drive_text_params()->colour = OPAQUE_BLACK;
      drive_text(0);
      // The three channels swing between 100 and 255 at different rates, which makes the text
      // shift through colours. It lies 1 px above the black copy, which serves as its shadow.
      u32 blue = (u32)(i32)math_oscillate_now(100.0f, 255.0f, 1.0f, 2.0f) & 0xff;
      u32 green = (u32)(i32)math_oscillate_now(100.0f, 255.0f, 0.25f, 1.0f) & 0xff;
      u32 red = (u32)(i32)math_oscillate_now(100.0f, 255.0f, 0.5f, 0.0f) & 0xff;
      drive_text_params()->position = {240.0f, 179.0f};
      drive_text_params()->colour = 0xff000000u | blue << 16 | green << 8 | red;
      drive_text(0);
    }
  }
  if (s.phase_ticks > 241) {
    // Restarting the count keeps this test from firing again and resetting the wipe, which needs
    // 64 more ticks to reach its phase switch.
    s.phase_ticks = 1;
    wipe_start(DRIVE_PHASE_TITLE);
  }
}

}  // namespace

void arcade_drive_frame(u32 queue, f32 dt, const player_t* slot) {
  (void)queue, (void)dt;
  drive_state_t& s = s_drive;
  drive_input_t in = read_input(slot);

  drive_rect(0, 0, 480, 270, 100, OPAQUE_BLACK);
  // The wipe runs before the phase tests below, so a phase it switches to is already the one run
  // in this tick.
  if (s.wipe_active) screen_wipe(s.phase_ticks);
  drive_text_reset();

  if (s.phase > DRIVE_PHASE_TITLE) {
    drive_hud_block();
    // The distance past the limit is dropped. At speed 7 it reads 7, 14, 21, so a scenery row is
    // laid every third tick.
    if (s.scenery_row_dist > 20) {
      s.scenery_row_dist = 0;
      arcade_drive_spawn_scenery();
    }
    if (s.speed > 0 && s.road_row_dist > 5) {
      s.road_row_dist = 0;
      arcade_drive_spawn_road();
    }
    // drive_hud_block has just raised the count, so the first tick after a reset to 0 shows the
    // HUD but neither moves nor draws the course.
    if (s.phase_ticks < 2) return;
    arcade_drive_update_road_tiles();
    arcade_drive_update_course();
    // Craters go before the cars and the switch. If the player hits one, drive_car_pass no longer
    // sees the driving phase and skips its knocks, and the switch goes straight to the crash.
    drive_crater_step();
    drive_debris_step();
    drive_car_pass();
    drive_scenery_loops();
  }

  switch (s.phase) {
    case DRIVE_PHASE_RESET:
      arcade_drive_init();
      s.phase = DRIVE_PHASE_TITLE;
      break;
    case DRIVE_PHASE_TITLE: title(in); break;
    case DRIVE_PHASE_DRIVING:
      if (s.started) {
        drive_clock_driving();
      } else {
        race_start_test();
      }
      drive_player_step(&in);
      drive_bomb_step();
      drive_end_of_tick();
      break;
    case DRIVE_PHASE_CRASHED:
      drive_clock_crashed();
      drive_crash_sequence();
      break;
    case DRIVE_PHASE_GAME_OVER: game_over(); break;
    default: break;
  }
}
