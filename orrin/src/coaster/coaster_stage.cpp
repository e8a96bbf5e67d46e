// The coaster stage's block: its set-up on the track prop's first tick, its
// release, the phase record that joins the level's two visits, and the
// per-tick stage step that the props update runs after every prop.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "cutscene/cutscene.h"
#include "draw/draw_lookup.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_table.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

coaster_t s_coaster;
u8 s_coaster_active;

namespace {

const f32 START_DISTANCE = -480.0f;
const u32 TUNNEL_SWITCH_TICKS = 60;
const u32 INTRO_CUTSCENE_AT = 90, INTRO_TICKS = 120;
const u32 LEVEL_COMPLETE_TICKS = 180, BEATEN_TICKS = 90, BEATEN_TICK = 3;
const f32 BEATEN_HEALTH = 10.0f;
const f32 SILENT_DB = -1000.0f;

sound_override_t silent() {
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = o.volume_min_db = o.volume_max_db = SILENT_DB;
  return o;
}

u64 start_silent_loop(const char* name) {
  const sound_event_t* e = sound_find(name);
  if (!e) return 0;
  const sound_override_t o = silent();
  return sound_play(e, &o);
}

void look_up_sprites() {
  static const char* const track[6] = {
      "props/rollercoaster/track_0",      "props/rollercoaster/track_rear_0", "props/rollercoaster/track_1",
      "props/rollercoaster/track_2",      "props/rollercoaster/track_rear_1", "props/rollercoaster/track_rear_2"};
  static const char* const crosshairs[COASTER_RIDERS] = {
      "props/rollercoaster/crosshair_red",  "props/rollercoaster/crosshair_blue",
      "props/rollercoaster/crosshair_black", "props/rollercoaster/crosshair_pink",
      "props/rollercoaster/crosshair_yellow", "props/rollercoaster/crosshair_green"};
  for (u32 i = 0; i < 6; ++i) s_coaster.track_sprites[i] = sprite_find_by_name(track[i]);
  for (u32 i = 0; i < COASTER_RIDERS; ++i) s_coaster.crosshair_sprites[i] = sprite_find_by_name(crosshairs[i]);
  const sprite_t* piece = s_coaster.track_sprites[0];
  s_coaster.piece_w = (f32)piece->source_width;
  s_coaster.piece_h = (f32)piece->source_height;
}

// The eye at 10 health or less is beaten: it shows its fourth tick, the
// lasers stop and the fight moves on to its end.
void eye_beat() {
  enemy_t& eye = s_coaster.eye;
  eye.state = COASTER_EYE_BEATEN;
  eye.state_frames = 0;
  eye.actor.tick = BEATEN_TICK;
  eye.actor.sprite = anim_get_sprite((i32)eye.actor.anim, BEATEN_TICK);
  for (coaster_rider_t& r : s_coaster.riders) r.laser_ticks = 0;
  if (s_coaster.laser_voice) sound_stop(s_coaster.laser_voice);
  s_coaster.laser_voice = 0;
  s_coaster.phase.phase = COASTER_PHASE_EYE_BEATEN;
  s_coaster.phase.phase_timer = 0;
}

// Phases 2 to 5: the fight, the beaten eye waiting for its last eyeballs and
// the cutscene, the mash prompt, the finisher. True when the tick's count of
// the phase timer is done (or skipped) here.
bool eye_phases(bool frozen) {
  coaster_phase_t& ph = s_coaster.phase;
  switch (ph.phase) {
    case COASTER_PHASE_EYE:
      if (!s_coaster.eye.actor.alive) coaster_eye_reveal_start();
      coaster_eye_update();
      if (s_coaster.eye.health <= BEATEN_HEALTH) eye_beat();
      return false;
    case COASTER_PHASE_EYE_BEATEN:
      coaster_eye_update();
      if (ph.phase_timer < BEATEN_TICKS) return false;
      if (frozen) return true;
      if (s_coaster.eyeballs.count > 0) {
        ++ph.phase_timer;
        return true;
      }
      cutscene_start("cs_ep3_coaster_2", nullptr);
      ph.phase = COASTER_PHASE_MASH;
      ph.phase_timer = 1;
      return true;
    case COASTER_PHASE_MASH:
      coaster_eye_update();
      if (frozen) {
        for (coaster_eye_hit_t& hit : s_coaster.eye_hits) hit = {0, 0};
        return true;
      }
      coaster_eye_finisher_update();
      if (!s_coaster.finisher_armed) {
        ++ph.phase_timer;
        return true;
      }
      ph.phase = COASTER_PHASE_FINISHER;
      ph.phase_timer = 1;
      return true;
    case COASTER_PHASE_FINISHER:
      coaster_eye_finisher_update();
      if (s_coaster.finisher_armed) coaster_eye_update();
      return false;
    default:
      return false;
  }
}

// The ride into the vehicle mode is the story's next position when the story
// stands at this stage and lists the ride after it: the story moves onto the
// ride as the switch starts it, so the second visit's end goes on past the
// ride instead of into it again.
void story_onto_the_ride() {
  const i32 here = level_story_position(&s_level_table, "BRAWLER_LEVEL_ROLLERCOASTER");
  const char* next = here >= 0 ? level_story_name(&s_level_table, (u32)here + 1) : nullptr;
  if (here < 0 || s_game.progress != here || !next || strcmp(next, "SUPER_SCALER_LEVEL_COASTER") != 0) return;
  s_game.progress = here + 1;
  if (s_game.progress_max < s_game.progress) s_game.progress_max = s_game.progress;
}

}  // namespace

i32 coaster_grell_quota(u32 players) { return (i32)((f32)players * 40.0f / 6.0f + 10.0f); }

void coaster_stage_init() {
  // A track that cannot size its pieces refuses the level, as a refused file does.
  if (!coaster_track_sprite_usable()) {
    s_level.return_to_menu = 1;
    return;
  }
  s_level.waves_enabled = 0;
  s_coaster.camera_follows = 1;
  s_coaster.final_segment = 0;
  s_coaster.shooting_enabled = 1;
  s_coaster.end_state = 0;
  s_coaster.end_timer = 0;
  s_camera.scroll_back = 1;
  s_camera.coaster = 1;
  coaster_track_tables_init();
  look_up_sprites();

  for (coaster_rider_t& r : s_coaster.riders) {
    r.crosshair[0] = 240.0f;
    r.crosshair[1] = 135.0f;
    r.laser_ticks = r.recoil_ticks = r.shot_cooldown = 0;
  }
  s_coaster.seated_count = 0;
  for (i32& seat : s_coaster.seat_slot) seat = -1;
  // No hero walks on this stage, so a hero handle a slot still holds is a
  // leftover (a seat of an earlier visit, kept by the mode switch): the slot
  // is seated afresh.
  for (player_t& p : s_players) p.hero = 0;
  coaster_riders_load_anims();
  coaster_seat_players();

  coaster_segments_build();
  s_coaster.active[0] = COASTER_SEGMENT_START;
  s_coaster.active[1] = 0;
  s_coaster.active_count = 2;
  const prop_t* track = s_prop_pool.lookup(s_coaster.track_prop);
  s_coaster.origin[0] = track ? track->actor.pos.x : 0.0f;
  s_coaster.origin[1] = track ? track->actor.pos.z : 0.0f;
  s_coaster.next_origin[0] = s_coaster.next_origin[1] = 0.0f;
  s_coaster.base_distance = s_coaster.next_base_distance = 0.0f;
  coaster_carts_spawn(START_DISTANCE);
  // A restore runs the set-up again: the storage it holds is emptied, not made twice.
  if (s_coaster.scores.items) {
    s_coaster.scores.clear();
  } else {
    s_coaster.scores.create(COASTER_SCORE_CAPACITY);
  }
  coaster_grell_pools_reset();
  coaster_eyeballs_reset();

  coaster_phase_t& ph = s_coaster.phase;
  ph.grells_spawned = ph.grells_defeated = ph.phase_timer = 0;
  ph.grell_quota = coaster_grell_quota(s_player_count);
  if (ph.phase == COASTER_PHASE_BALLOONS) ph.phase = COASTER_PHASE_EYE;
  // An eye left on stage by an earlier ride (a game left mid-fight, a
  // continue, the frames a rollback takes back) would take the first visit's
  // bullets unseen, skip the reveal or start its waves and its path where
  // that ride left them, and a finisher left armed would skip the mash: up to
  // the fight the eye, its waves and the finisher start as a fresh game has
  // them, and the reveal puts the eye on stage.
  if (ph.phase <= COASTER_PHASE_EYE) {
    s_coaster.eye = enemy_t{};
    s_coaster.tendrils = anim_player_t{};
    s_coaster.wave_pattern = s_coaster.waves_launched = s_coaster.wave_launched = 0;
    s_coaster.wave_size = s_coaster.wave_flight = s_coaster.wave_interval = s_coaster.wave_hits = 0;
    s_coaster.motion_clock = 0;
    s_coaster.finisher_armed = 0;
    s_coaster.finisher_result = 0;
    s_coaster.finisher_spin = 0.0f;
  }
  // The eye streams as an enemy record outside the enemy pool.
  s_coaster.eye.actor.kind = ENTITY_ENEMY;
  s_coaster.eye.health = s_coaster.eye.max_health = coaster_eye_health(s_game.difficulty, s_player_count);
  for (coaster_eye_hit_t& hit : s_coaster.eye_hits) hit = {0, 0};
  s_coaster.finisher_desc = {};
  s_coaster.finisher_timer = 0;

  s_coaster.ride_voice = start_silent_loop("sfx_coaster_loop");
  s_coaster.squeak_voice = start_silent_loop("sfx_coaster_squeak_loop");
  s_coaster.laser_voice = 0;
  s_coaster.squeak_volume = 0.0f;  // silent until the carts set it
  s_coaster_active = 1;
}

void coaster_stage_free() {
  for (u64* v : {&s_coaster.ride_voice, &s_coaster.squeak_voice, &s_coaster.laser_voice}) {
    if (*v) sound_stop(*v);
    *v = 0;
  }
  if (s_coaster.scores.items) s_coaster.scores.destroy();
  coaster_grell_pools_free();
  coaster_eyeballs_free();
  s_coaster_active = 0;
}

void coaster_loops_after_load(const coaster_voices_t& carried) {
  const sound_override_t o = silent();
  s_coaster.ride_voice =
      sound_kept_loop_after_load(s_coaster.ride_voice, carried.ride, true, sound_find("sfx_coaster_loop"), &o);
  s_coaster.squeak_voice = sound_kept_loop_after_load(s_coaster.squeak_voice, carried.squeak, true,
                                                      sound_find("sfx_coaster_squeak_loop"), &o);
  u64& laser = s_coaster.laser_voice;
  if (carried.laser & SOUND_VIRTUAL_VOICE) {
    if (laser && !(laser & SOUND_VIRTUAL_VOICE)) sound_stop(laser);
    laser = carried.laser;
  } else if (laser & SOUND_VIRTUAL_VOICE) {
    laser = 0;
  }
}

void coaster_state_clear() { s_coaster.phase = {}; }

void coaster_balloon_phase_spawn() {
  coaster_phase_t& ph = s_coaster.phase;
  const u32 alive = s_coaster.grells.count;
  if (alive >= s_player_count + 2 || (i32)ph.grells_spawned >= ph.grell_quota) return;
  const i32 r = game_rand() & 0x7FFF;
  if (r % 151 != 0 && alive != 0) return;
  const i32 r1 = game_rand(), r2 = game_rand();
  const f32 cx = 192.0f + 96.0f * (f32)r1 / 32767.0f, cy = 160.0f;
  const f32 heading = 360.0f * (f32)r2 / 32767.0f * 0.017453292f;
  // A grell without room is not counted.
  if (coaster_grell_spawn(cx + 240.0f * cosf(heading), cy + 240.0f * sinf(heading), cx, cy)) ++ph.grells_spawned;
}

void coaster_on_level_complete() { cutscene_start("cs_ep3_ossvek_0", nullptr); }

void coaster_phase_update() {
  const bool frozen = s_game.cutscene_freeze != 0;
  coaster_phase_t& ph = s_coaster.phase;
  if (ph.phase == COASTER_PHASE_INTRO) {
    if (ph.phase_timer == INTRO_CUTSCENE_AT) {
      if (!frozen) {
        cutscene_start("cs_ep3_coaster_1", nullptr);
        ++ph.phase_timer;
      }
      return;
    }
    if (ph.phase_timer > INTRO_TICKS) {
      ph.phase = COASTER_PHASE_BALLOONS;
      ph.phase_timer = 0;
    }
  }
  if (ph.phase == COASTER_PHASE_BALLOONS) {
    coaster_balloon_phase_spawn();
    coaster_grells_update();
    coaster_balloons_update();
    coaster_pies_update();
    // The quota beaten, the next segment supplied is the tunnel.
    if ((i32)ph.grells_defeated == ph.grell_quota && !s_coaster.final_segment) s_coaster.final_segment = 1;
  }
  if (eye_phases(frozen)) return;
  if (!frozen) ++ph.phase_timer;
}

void coaster_stage_step() {
  if (!s_coaster_active) return;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].hero > 0) coaster_rider_update(slot);
  }
  // The super laser's loop plays while any seated rider's laser runs.
  bool laser = false;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const u32 c = s_players[slot].colour;
    laser = laser || (s_players[slot].hero > 0 && c < COASTER_RIDERS && s_coaster.riders[c].laser_ticks > 0);
  }
  if (laser && !s_coaster.laser_voice) {
    s_coaster.laser_voice = sound_play_by_name("sfx_super_laser_loop", nullptr);
  } else if (!laser && s_coaster.laser_voice) {
    sound_stop(s_coaster.laser_voice);
    s_coaster.laser_voice = 0;
  }
  coaster_phase_update();
  coaster_eye_attacks_update();
  coaster_score_popups_update();
  coaster_backgrounds_draw();
  if (s_coaster.end_state == 1) {
    if (s_coaster.end_timer == TUNNEL_SWITCH_TICKS) {
      story_onto_the_ride();
      game_set_mode(GAME_MODE_VEHICLE, 28, 0, 60);
      s_coaster.end_state = 0;
    }
    ++s_coaster.end_timer;
  } else if (s_coaster.end_state == 2) {
    // The eye destroyed: the results, with the stage cleared and no time reversals.
    if (s_coaster.end_timer == LEVEL_COMPLETE_TICKS) {
      level_complete_request_t request;
      level_complete_request_init(&request);
      request.on_done = coaster_on_level_complete;
      request.stage_clear = 1;
      level_complete(&request);
      s_coaster.end_state = 0;
    }
    ++s_coaster.end_timer;
  }
}
