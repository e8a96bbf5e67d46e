// The driving game's state, its reset and the drawing and sound helpers that
// every step of the game shares.
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"

// Program-start values: a 60-second clock, stage 1, a narrow road easing out
// to 20 columns; every debris slot opaque and fading. The reset changes some.
drive_state_t s_drive = [] {
  drive_state_t s{};
  // Counted in ticks, 60 to the second. arcade_drive_init replaces it with 2700, which is 45
  // seconds.
  s.time_left = 3600;
  s.stage = 1;
  s.distance = 1;
  s.scenery_set = 2;
  s.road_width = 6.0f;
  s.road_width_target = 20.0f;
  // arcade_drive_init sets neither this nor road_width, so both carry over from one visit to the
  // next.
  s.width_change_at = 300;
  return s;
}();
drive_player_t s_drive_player = {0, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0, 1};
drive_bomb_t s_drive_bomb;
drive_road_tile_t s_drive_road_tiles[DRIVE_ROAD_TILES];
drive_scenery_t s_drive_scenery[DRIVE_SCENERY];
drive_deco_t s_drive_decos[DRIVE_DECOS];
drive_car_t s_drive_cars[DRIVE_CARS];
drive_crater_t s_drive_craters[DRIVE_CRATERS];
drive_debris_t s_drive_debris[DRIVE_DEBRIS];
const char* const drive_banner_texts[DRIVE_BANNER_TEXTS] = {"TIME EXTEND!", "BONUS! +5 SECONDS", "BONUS! +2 SECONDS",
                                                             "BONUS! +2 SECONDS", "BONUS! +2 SECONDS"};

namespace {

// Every debris slot starts opaque and fading, once, before main.
const bool s_debris_defaults = [] {
  for (drive_debris_t& d : s_drive_debris) d.opacity = 255, d.fade = 1;
  return true;
}();

// One set of text parameters and one buffer serve the whole game. Callers set the parameters,
// write at most DRIVE_TEXT_BYTES including the terminator, then call drive_text; the settings stay
// until changed or until drive_text_reset.
draw_text_params_t s_text;
char s_text_buffer[DRIVE_TEXT_BYTES];

drive_sound_observer_fn s_sound_observer;

// Has to be tested before a sound is looked up or its index checked, because drive_sound_at reads
// wave_count through this pointer.
bool wave_bank_loaded() { return s_wave_banks[DRIVE_WAVE_BANK] != nullptr; }

}  // namespace

i32 drive_sprite_find(const char* name) { return (i32)sprite_bank_find(DRIVE_SPRITE_BANK, name); }

void drive_sprite(i32 index, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y, u32 colour) {
  draw_bank_sprite_centered(DRIVE_QUEUE, DRIVE_SPRITE_BANK, index, DRIVE_MATERIAL, depth, x, y, angle, scale_x, scale_y,
                            0, 0, colour);
}

void drive_rect(i32 x0, i32 y0, i32 x1, i32 y1, u16 depth, u32 colour) {
  render_list_t* list = render_queue_get(DRIVE_QUEUE);
  // With no queue, or no room for the command below, the rectangle is dropped silently and the
  // game carries on.
  if (!list) return;
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, DRIVE_MATERIAL, 0, 0));
  if (c) *c = {x0, y0, x1, y1, 0.0f, colour};
}

void drive_line(f32 x0, f32 y0, f32 x1, f32 y1, u32 thickness, u16 depth, u32 colour) {
  render_list_t* list = render_queue_get(DRIVE_QUEUE);
  if (!list) return;
  auto* c = (render_line_cmd_t*)render_list_push(list, render2d_exec_line, render_cmd_size<render_line_cmd_t>(),
                                                 render_key_make(depth, DRIVE_MATERIAL, 0, 0));
  if (c) *c = {x0, y0, x1, y1, (i32)thickness, 0.0f, colour};
}

u32 drive_sound_at(i32 index, f32 volume, f32 speed, u8 loop) {
  // The order matters: the bank is tested before its wave_count is read, and negative indexes go
  // before the unsigned comparison. A return of 0 means nothing was played.
  if (!wave_bank_loaded() || index < 0 || (u32)index >= s_wave_banks[DRIVE_WAVE_BANK]->wave_count) return 0;
  // The observer hears only requests that passed the checks, just before they are played. It may
  // be null.
  if (s_sound_observer) s_sound_observer(index, volume, speed, loop);
  return audio_bank_play(DRIVE_WAVE_BANK, index, volume, 0.0f, speed, loop);
}

u32 drive_sound(const char* name, f32 volume, f32 speed) {
  if (!wave_bank_loaded()) return 0;
  // The index is not checked here: drive_sound_at turns away one that is out of range. The sound
  // plays once, without looping.
  return drive_sound_at(audio_bank_find(DRIVE_WAVE_BANK, name), volume, speed, 0);
}

void drive_set_sound_observer(drive_sound_observer_fn observer) { s_sound_observer = observer; }

draw_text_params_t* drive_text_params() { return &s_text; }
char* drive_text_buffer() { return s_text_buffer; }

void drive_text(u16 depth) {
  // Set again on each draw, so the shared buffer is what gets drawn even if a caller changed the
  // pointer.
  s_text.text = s_text_buffer;
  draw_text(DRIVE_QUEUE, DRIVE_MATERIAL, depth, &s_text);
}

void drive_text_reset() {
  draw_text_params_init(&s_text);
  s_text_buffer[0] = 0;
  s_text.text = s_text_buffer;
}

void arcade_drive_stop_engine() { audio_voice_stop(s_drive.engine_voice); }

void arcade_drive_init() {
  drive_state_t& s = s_drive;
  arcade_seed_from_time();
  if (s_input) {
    s_input->stick_as_dpad = 1;
    s_input->axis_threshold = 0.5f;
  }
  s.high_score = arcade_get_high_score(ARCADE_GAME_DRIVE);

  drive_player_t& p = s_drive_player;
  // target_x starts equal to x, so the car does not slide sideways when play begins.
  p.x = 240.0f, p.target_x = 240.0f, p.y = 220.0f;
  p.in_control = 1, p.visible = 1;
  s.road_centre_x = 240.0f, s.road_centre_target = 240.0f;
  p.sprite = drive_sprite_find("player_car001");
  // With no wave bank the index is -1, which drive_sound_at answers with 0, so the game runs
  // silently.
  s.engine_sound = wave_bank_loaded() ? audio_bank_find(DRIVE_WAVE_BANK, "engineBuzz") : -1;

  s.sprite_bomb = drive_sprite_find("bomb");
  s.sprite_reticle = drive_sprite_find("reticle");
  s.sprite_headlight = drive_sprite_find("headlight_alpha");
  s.sprite_crater = drive_sprite_find("crater");
  s.sprite_time_tag = drive_sprite_find("timeTag");
  s.sprite_distance_tag = drive_sprite_find("distanceTag");
  s.sprite_score_tag = drive_sprite_find("scoreTag");
  s.sprite_car_meter = drive_sprite_find("carMeter");
  s.sprite_car_pip = drive_sprite_find("carPip");

  s_drive_bomb.in_flight = 0;
  s.centre_step_count = 0, s.stage = 1, s.night_level = 0, s.engine_pitch = 1.0f;
  s.car_meter = 0, s.cars_on_road = 0, s.road_index = 0, s.scenery_index = 0;
  s.scenery_set_rows = 0, s.width_change_count = 0, s.scenery_row_dist = 100, s.road_row_dist = 100;

  // Only the active flag is cleared. The opacity and fade defaults are set once, before main, and
  // a full wipe here would lose them.
  for (drive_debris_t& d : s_drive_debris) d.active = 0;
  for (drive_crater_t& c : s_drive_craters) c.active = 0;
  for (drive_deco_t& d : s_drive_decos) d.active = 0;
  for (drive_car_t& c : s_drive_cars) {
    // Drift and is_truck outlive the wipe; everything else returns to zero. y = -1000 keeps the
    // idle car out of reach of the road tiles, whose collision test looks at position and not at
    // the active flag.
    drive_car_t kept = c;
    c = drive_car_t{};
    c.y = -1000, c.drift = kept.drift, c.is_truck = kept.is_truck;
  }
  for (drive_road_tile_t& t : s_drive_road_tiles) {
    // Spin is kept across the wipe until lay_tile refills the slot. Wiped tiles are neither solid
    // nor barriers, so they push nothing before the first rows are laid.
    i32 spin = t.spin;
    t = drive_road_tile_t{};
    t.spin = spin, t.depth = 1;
  }
  for (drive_scenery_t& t : s_drive_scenery) t.x = 0, t.y = 0, t.sprite = 0, t.set = 0, t.flip_x = 0;

  s.road_width_target = 20.0f, s.bombs_in_flight = 0, s.scenery_set = 2, s.score_shown = 1, s.score = 0.0f;
  s.time_left = 2700, s.stage_distance = 0, s.phase_ticks = 0, s.started = 0;
  // A wipe left running by an earlier visit to the cabinet ends here: it would
  // otherwise carry the fresh title into the race without a start press.
  s.wipe_active = 0;
  s.phase = DRIVE_PHASE_TITLE;
}
