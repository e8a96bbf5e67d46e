// The vehicle mode's driver: the per-tick entry the shell calls (the frame,
// the intro videos and the rewind playback), the gameplay check, the
// callbacks the mode hands to the results screen and the mash prompt, the
// level-select reset and the mode's two name tables.
#include <math.h>
#include <stddef.h>

#include "level/level_ids.h"
#include "menus/fullscreen_video.h"
#include "save/story.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "video/video.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  INTRO_VIDEO_DEPTH = 10,
  INTRO_VIDEO_MAX_TICKS = 36000,  // the longest wait on an intro video: ten minutes
  REWIND_STEP_BACK = 4,     // ring entries each rewind tick goes back
  REWIND_LOOP_TICK = 40,    // the loop sound takes over from the start sound
  REWIND_REFRESH_EVERY = 5, // rewind ticks between scenery refreshes
  LEVEL_SELECT_FIRST_NODE = 2,
  MOBJ_TYPE_BOSS_BLINKOR_COCKPIT = 22,
  MOBJ_TYPE_LOAD_NEXT_LEVEL = 120,
  MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL = 119,
  MOBJ_TYPE_TALLY_SCREEN = 174,
  SS_LEVEL_DESERT_ARCH = 14,
};

const char* const k_intro_videos[] = {"video/trovak_intro.webm", "video/colossar_intro.webm",
                                      "video/colossar_sword.webm"};

const char* const k_player_type_names[] = {"Vigilor",  "Trovak",       "ColosSar", "Cockpit",         "FirstPerson",
                                           "Voltrike", "No_Character", "FirstPersonV2", "pscale_last_type"};

// The wait on an intro video lasts the video's length in ticks, counted in
// the mode's state: the player decodes on threads of its own and is not in a
// saved state, so a game that loads a state in the middle of the video (a
// replay, a rollback) must resume on the same tick as the game that saved it.
// A video that cannot be made ends the wait on the next tick.
void intro_video_start() {
  ss_video_started = 1;
  ss_video_ticks_left = 0;
  if (ss_intro_video_kind < 0 || ss_intro_video_kind > 2) return;
  fullscreen_video_start(k_intro_videos[ss_intro_video_kind]);
  s_fullscreen_video.depth = INTRO_VIDEO_DEPTH;
  s_fullscreen_video.on_done = ss_intro_video_done;
  const video_t* v = s_fullscreen_video.video;
  const f32 ticks = v ? ceilf(v->duration * 60) : 0;
  ss_video_ticks_left = ticks > 0 ? (ticks < (f32)INTRO_VIDEO_MAX_TICKS ? (i32)ticks : (i32)INTRO_VIDEO_MAX_TICKS) : 0;
}

// One tick of the wait on a started intro video; its last tick resumes the game.
void intro_video_wait() {
  if (ss_video_ticks_left > 0) {
    --ss_video_ticks_left;
  } else {
    ss_video_pending = 0;
  }
}

// The tick after the last rewind frame: the end sound, the music back and the usual screen look.
void rewind_end() {
  if (ss_rewind_tick <= 0 || ss_rewind_loop_voice == 0) return;
  sound_stop(ss_rewind_loop_voice);
  ss_loop_voices[4] = 0;
  ss_rewind_loop_voice = 0;
  ss_loop_voices[3] = sound_play(sound_find("sfx_kx_rewind_end"), nullptr);
  if (music_is_playing()) music_voice_resume();
  crt_rewind_look(false);
  ss_rewind_tick = 0;
}

// One tick of the playback: the state from four entries back, the scenery
// refreshed every fifth tick (the camera jumps).
void rewind_play(i32 n) {
  if (s_game.mode != GAME_MODE_MAIN_MENU) {
    ss_rewind_frames = n - 1;
    rewind_restore(REWIND_STEP_BACK);
    if (ss_rewind_tick % REWIND_REFRESH_EVERY == 0) ss_rewind_refresh_scenery();
    ++ss_rewind_tick;
    if (ss_rewind_tick == 1) {
      crt_rewind_look(true);
      ss_loop_voices[3] = sound_play(sound_find("sfx_kx_rewind_start"), nullptr);
      if (music_is_playing()) music_voice_pause();
    } else if (ss_rewind_tick == REWIND_LOOP_TICK && ss_rewind_loop_voice == 0) {
      ss_rewind_loop_voice = sound_play(sound_find("sfx_kx_rewind_loop"), nullptr);
      ss_loop_voices[4] = ss_rewind_loop_voice;
    }
  }
  if (ss_rewind_frames == 0) ss_rewind_done = 1;
}

// The lowest free slot made a fresh object of `type`, all its values 0; -1 when the pool is full.
i32 spawn_in_first_free(i32 type) {
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state != 0) continue;
    mobj_clear(i);
    s_mobj[i].state = 1;
    s_mobj[i].type = type;
    if (i > ss_last_mobj) ss_last_mobj = i;
    return i;
  }
  return -1;
}

bool boss_holds(i32 state) {
  static const i32 k_holds[] = {5, 7, 8, 24, 27, 33};
  for (i32 s : k_holds) {
    if (s == state) return true;
  }
  return false;
}

}  // namespace

i32 super_scaler_current_level() { return ss_level_started ? ss_level_index : -1; }

void super_scaler_tick() {
  if (!s_game.paused && !s_game.cutscene_freeze && !ss_video_pending) {
    super_scaler_frame();
    ss_rewind_done = 0;
  }
  if (ss_video_pending && ss_video_started) {
    intro_video_wait();
  } else if (ss_video_pending) {
    intro_video_start();
  }
  i32 n = ss_rewind_frames;
  if (!s_game.rewind_allowed) n = ss_rewind_frames = 0;
  if (n > 0) {
    rewind_play(n);
  } else {
    rewind_end();
  }
}

// The player's end: a skip held to the end of its ring ends the wait now; a
// video that played out leaves the wait to its count, which ends it on the
// same tick in every run.
void ss_intro_video_done() {
  if (s_fullscreen_video.hold_counter >= SKIP_RING_FRAMES) ss_video_ticks_left = 0;
}

bool ss_gameplay_active() {
  const bool boss_slot = ss_boss_slot >= 0 && ss_boss_slot < MOBJ_CAPACITY;
  const mobj_t* boss = boss_slot ? &s_mobj[ss_boss_slot] : nullptr;
  i32 count = 0;
  bool hold = false;
  if (!boss || boss->state < 2 || boss->type != MOBJ_TYPE_BOSS_BLINKOR_COCKPIT) {
    const f32 cam_y = s_mcam[mcam_active_index()].y;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      const trovak_t& t = s_trovak[i];
      count += t.active && !ss_player_is_out(i) && !(t.y > cam_y - 150) && !(t.z > 0);
    }
  } else {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) count += s_trovak[i].active && !ss_player_is_out(i);
    hold = s_trovak[2].dodge == 128 || ss_player_type == SS_PLAYER_COCKPIT || boss_holds(boss->state);
  }
  if (ss_freeze != 0 || s_game.cutscene_active || hold || ss_hold_a || ss_hold_b) return false;
  const u32 f = s_game.frame;
  s_mobj_census[MOBJ_TYPE_TALLY_SCREEN][(f + 2) % 3] = 0;
  if (s_mobj_census[MOBJ_TYPE_TALLY_SCREEN][f % 3] > 0) return false;
  return count > 0;
}

void ss_tally_continue() {
  if (ss_level_index == SS_LEVEL_DESERT_ARCH) {
    spawn_in_first_free(MOBJ_TYPE_LOAD_NEXT_LEVEL);
  } else {
    story_load_next_level(-1);
  }
  spawn_in_first_free(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL);
  for (i32& c : s_mobj_census[MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL]) c += 1;
}

void ss_mash_attack_result(i32 value, u8 finished) {
  if (finished) {
    ss_mash_result = value + 1;
  } else if (value > 0) {
    ss_mash_progress = value;
  }
}

void ss_level_select_reset() {
  const u32 n = level_story_count(&s_level_table);
  i32 node = LEVEL_SELECT_FIRST_NODE;
  if (n > 0) {
    for (u32 p = 0; (i32)p < s_game.progress_max && p < n; ++p) {
      const level_record_t* record = level_story_record(&s_level_table, p);
      node += record && record->is_stage_start;
    }
  }
  ss_level_select_node = node < MAP_NODE_COUNT ? node : MAP_NODE_COUNT - 1;
  ss_level_select_motion = 0;
  ss_map_paths_reset();
}

void ss_map_paths_reset() {
  ss_map_revealed = 0;
  ss_map_line_progress = 0;
}

const char* super_scaler_level_name(i32 index) {
  const char* name = index >= 0 && index <= 43 ? level_name_from_id(GAME_MODE_VEHICLE, index) : nullptr;
  return name ? name : "";
}

const char* super_scaler_player_type_name(i32 type) {
  const i32 count = (i32)(sizeof k_player_type_names / sizeof k_player_type_names[0]);
  return type >= 0 && type < count ? k_player_type_names[type] : "";
}
