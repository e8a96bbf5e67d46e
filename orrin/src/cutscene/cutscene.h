// The cutscene player: a cutscene is a JSON file "cutscenes/<name>.json" whose
// "steps" the player runs one after another, freezing the game unless the
// first step is passive, and whose end calls the starter's callback.
//
//     cutscene_start("cs_tutorial_intro", nullptr);   // a level, a prop, a boss
//     cutscene_update();                              // each frame, before the mode
#pragma once

#include "core/types.h"
#include "data/json.h"
#include "state/state_stream.h"

struct sprite_t;

typedef void (*cutscene_done_fn)();

enum : i32 {
  CUTSCENE_NAME_CAPACITY = 32,
  CUTSCENE_BG_ANIMS = 8,
  CUTSCENE_WALKERS = 6,
  CUTSCENE_DOC_BYTES = 1048576,
};

// A portrait or background frame: where it is, where it moves, what it shows.
struct cutscene_sprite_t {
  f32 pos[2];
  f32 target[2];
  sprite_t* sprite;
  u32 color, target_color;
  i32 anim;  // -1: none
  i32 anim_length;
  i32 anim_tick;
  i32 effect;
  u8 flip;
  u8 visible;
};

struct cutscene_tween_t {
  f32 x, y;
  u32 color;
  i32 delay, duration, ease;
  u8 used;
};

struct cutscene_bg_anim_t {
  cutscene_sprite_t sprite;
  cutscene_tween_t tweens[2];  // start, end
};

struct cutscene_walker_t {
  i32 waypoint;
  u8 arrived;
};

struct cutscene_state_t {
  char name[CUTSCENE_NAME_CAPACITY];
  json_ref_t doc;
  f32 right_shown[2], right_hidden[2];
  f32 cam_start[2], cam_start_zoom, cam_end[2], cam_end_zoom;
  i32 cam_duration, cam_elapsed, cam_ease;
  u8 cam_active;
  cutscene_sprite_t portraits[2];
  cutscene_bg_anim_t bg_anims[CUTSCENE_BG_ANIMS];
  cutscene_walker_t walkers[CUTSCENE_WALKERS];
  cutscene_done_fn on_done;
  sprite_t* nine_slice[9];
  i32 pip_anim, pip_tick;
  sprite_t *bubble_top, *bubble_mid, *bubble_bottom, *bubble_triangle;
  i32 bg_anim_count, episode_phase, step, step_count;
  u32 step_timer;
  i32 dialog_focus;
  u32 delay, speaker_hash;
  i32 spawn_order[CUTSCENE_WALKERS];
  u32 dim_color, fade_color, fade_target;
  u8 passive, episode_title, action_sequences_enabled, walk_to_spawn, walk_started, follow_waypoints,
      text_complete, morph_wait, spawn_wait, freeze_game, active, skipped;
  // The camera's cutscene offsets that the move drives (x, y and zoom).
  f32 cam_offset[2], cam_zoom_offset;
  u32 loads;  // files read, for tests of the stream's reload
};

extern cutscene_state_t s_cutscene;

// True for a name that may become a file name: not empty, no '/', '\\' or "..".
// A longer name than the record holds is cut to its first 31 bytes.
bool cutscene_name_is_plain(const char* name);

// Loads "cutscenes/<name>.json" and starts it; `on_done` runs at its end (may
// be null). A file that cannot be read runs as an empty cutscene, which ends
// on the next update.
void cutscene_start(const char* name, cutscene_done_fn on_done);
void cutscene_update();
void cutscene_run_step(i32 index);
void cutscene_advance();
void cutscene_load_sprites();

// Reads the running cutscene's file again (a restored state named another).
void cutscene_reload();

// Clears the player's two running flags.
void cutscene_stop_running();
