// Encounters and waves: the start rule that locks the camera on an
// encounter the heroes reach, the phase fuses, the phases spawned as each
// is cleared, the end that lets the camera go, and the queries around them.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "hud/hud_state.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/navigation.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_log.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

const i32 TIME_DEVICE_CRYSTAL_CARRY = 3;
const i32 TIME_GRELL_TYPE = 12;
const i32 FINAL_BOSS_TYPE = 26;
const i32 PROP_BEHAVIOUR_TIME_CRYSTAL = 23;

// The rewind flags as the time device keeps them: a checkpoint is held and
// no rewind has started since; a rewind plays back; the level is replayed.
bool checkpoint_held() { return s_snapshots_on != 0; }
bool rewind_running() { return s_rewinding != 0; }
bool rewound() { return s_rewind_used != 0; }

// Counts at least 1, so an entry asking for one player still spawns when no player is registered.
i32 player_count() {
  const i32 n = (i32)players_get_count();
  return n > 1 ? n : 1;
}

bool carries_crystal(const wave_phase_t& ph) {
  for (i32 k = 0; k < ph.enemy_count && k < (i32)PHASE_ENEMIES; ++k) {
    if (ph.enemies[k].carrying == TIME_DEVICE_CRYSTAL_CARRY) return true;
  }
  return false;
}

// Types 0 to 12 count; a negative type, left by a name no type has, does not. It reads the phase's
// list and not what was spawned, so the sound also plays for entries the spawn filters left out.
bool holds_grells(const wave_phase_t& ph) {
  for (i32 k = 0; k < ph.enemy_count && k < (i32)PHASE_ENEMIES; ++k) {
    if (ph.enemies[k].enemy_type >= 0 && ph.enemies[k].enemy_type <= 12) return true;
  }
  return false;
}

void appear_sound(const wave_phase_t& ph) {
  if (holds_grells(ph)) sound_play_by_name("sfx_grells_vox_appear", nullptr);
}

bool time_crystal_alive() {
  bool found = false;
  s_prop_pool.walk([&](prop_t* p) { found = found || p->behavior == PROP_BEHAVIOUR_TIME_CRYSTAL; });
  return found;
}

// A checkpoint before a phase whose enemies carry the time-device crystal
// (phase 0 only, or every phase at difficulty 2 and 3 when `all_phases`).
// The snapshot is taken at the end of this tick, so the phase's start waits
// for the next one: a rewind to it then replays the spawn.
bool checkpoint_before(const encounter_t& e, i32 phase, bool all_phases) {
  // The call after a save lands here: it uses up the flag and lets the phase start. This comes
  // before the checkpoint test, which would also return false but leave the flag set for some
  // later phase to trip over.
  if (s_level.phase_held) {
    s_level.phase_held = 0;
    return false;
  }
  if (rewound() || checkpoint_held() || rewind_running()) return false;
  bool crystal = false;
  const i32 last = all_phases ? e.phase_count - 1 : phase;
  // With `all_phases`, phase 0 and three phases in the encounter, this looks through 0, 1 and 2;
  // without it, through `phase` alone.
  for (i32 p = phase; p <= last && p < (i32)ENCOUNTER_PHASES; ++p) crystal = crystal || carries_crystal(e.phases[p]);
  if (!crystal) return false;
  checkpoint_save();
  s_rewind_used = 0;
  s_level.phase_held = 1;
  return true;
}

// An encounter becomes active only when its first fuse has run out, so this runs again on each
// tick of that wait and has to bear being repeated. end_encounter undoes the lock and the opacity.
void lock_camera(const encounter_t& e) {
  camera_lock(e.trigger[0], e.trigger[1]);
  nav_grid_build();
  s_foreground.opacity = 128;
}

// `triggered` stays set, which keeps waves_update from starting the same encounter again. The go
// sign is set only while the camera still has room to move right.
void end_encounter(encounter_t* e, f32 camera_x) {
  e->active = 0;
  s_foreground.opacity = 255;
  camera_unlock();
  rewind_flags_clear();
  if (camera_x < s_camera.max.x) s_hud.go_ticks = 180;
}

enemy_action_t action_of(const wave_action_t& w) {
  enemy_action_t a = {};
  a.target = vec3{w.position[0], w.position[1], w.position[2]};
  a.jump_velocity = vec3{w.velocity[0], w.velocity[1], w.velocity[2]};
  a.frames = (u32)w.frame_counter;
  a.wait_frames = (u32)w.duration;
  a.kind = (u32)w.action;
  a.started = w.started;
  return a;
}

// The request of an entry; its state and velocity are the caller's.
enemy_spawn_t request_of(const wave_enemy_t& w, i32 encounter) {
  enemy_spawn_t s = {};
  s.position = vec3{w.position[0], w.position[1], w.position[2]};
  // Copies each action slot, whatever action_count says. Fields not set here stay zero from the
  // initialiser until the caller fills them.
  for (u32 j = 0; j < WAVE_ACTIONS; ++j) s.actions[j] = action_of(w.actions[j]);
  s.action_count = w.action_count;
  s.action_index = w.action_index;
  s.type = (u32)w.enemy_type;
  s.encounter = encounter;
  s.carrying = (u32)w.carrying;
  s.facing = w.hflip;
  return s;
}

// The entry state and velocity of a spawn method.
void entry_by_method(const wave_enemy_t& w, enemy_spawn_t* s) {
  const vec3 v = {w.velocity[0], w.velocity[1], w.velocity[2]};
  // The entry's own velocity is the starting value; the dive, the final boss and the idle default
  // replace it below, and the other methods keep it.
  s->velocity = v;
  switch (w.spawn_method) {
    case WAVE_SPAWN_WARP: s->spawn_state = ENEMY_SPAWN_WARP; break;
    case WAVE_SPAWN_JUMP:
    case WAVE_SPAWN_JUMP_IN: s->spawn_state = ENEMY_JUMP; break;
    case WAVE_SPAWN_RUNNING_KICK: s->spawn_state = ENEMY_RUNNING_KICK; break;
    case WAVE_SPAWN_DIVE: {
      s->spawn_state = ENEMY_DIVE_ATTACK;
      // A higher start dives faster: height 125 is halfway from 100 to 150 and gives 14, so about
      // 8.1 sideways and 8.1 down, a 45 degree path. Heights outside the range get 12 or 16, and
      // hflip turns the dive to the left.
      const f32 speed = math_remap_clamped(w.position[1], 100.0f, 150.0f, 12.0f, 16.0f);
      s->velocity = vec3{w.hflip ? -0.577f * speed : 0.577f * speed, -0.577f * speed, 0.0f};
      break;
    }
    case WAVE_SPAWN_FLIP: s->spawn_state = ENEMY_SPAWN_FLIP; break;
    case WAVE_SPAWN_CHARGE: s->spawn_state = ENEMY_CHARGE; break;
    default:
      if (w.enemy_type == 11) {
        s->spawn_state = ENEMY_RUN;
      } else if (w.enemy_type == 16 || w.enemy_type == 17) {
        s->spawn_state = ENEMY_RECOVER;
      } else if (w.enemy_type == FINAL_BOSS_TYPE) {
        s->spawn_state = ENEMY_FLY;  // she keeps the flight her set-up began: her fight waits in it
        s->velocity = vec3{0.0f, 0.0f, 0.0f};
      } else {
        s->spawn_state = ENEMY_IDLE;
        s->velocity = vec3{0.0f, 0.0f, 0.0f};
      }
      break;
  }
}

// Spawns an entry unless the enemy pool is full (logged once per frame).
void spawn_entry(const enemy_spawn_t& s) {
  static u32 s_logged_frame = 0xFFFFFFFFu;
  if (s_enemy_pool.full()) {
    if (s_logged_frame != s_game.frame) LOG_WARN(g_log_game, "the enemy pool is full; a wave's enemy is left out");
    s_logged_frame = s_game.frame;
    return;
  }
  enemy_spawn(&s);
}

}  // namespace

i32 encounter_phase(i32 index) {
  if (index < 0 || (u32)index >= s_level.encounter_count || index >= (i32)ENCOUNTER_CAPACITY) return -1;
  return s_encounters[index].current_phase;
}

// waves_update starts an encounter only when this gives -1, so one at most is active and the first
// match is enough.
i32 encounter_find_active() {
  for (u32 e = 0; e < s_level.encounter_count && e < ENCOUNTER_CAPACITY; ++e) {
    if (s_encounters[e].active) return (i32)e;
  }
  return -1;
}

// Enemies placed by waves_place_waiting carry their encounter's number too, so one listed under a
// later phase already holds back the clearing of the phases before it.
i32 wave_count_alive(i32 encounter) {
  i32 n = 0;
  s_enemy_pool.walk([&](enemy_t* e) { n += e->encounter == encounter && e->health > 0.0f ? 1 : 0; });
  return n;
}

// The search starts from 0, which is also the answer when no hero is alive.
f32 heroes_max_x() {
  f32 x = 0.0f;
  s_hero_pool.walk([&](hero_t* h) {
    if (h->actor.alive && h->actor.pos.x > x) x = h->actor.pos.x;
  });
  return x;
}

// Places the waiting entries of all encounters and phases in one go, before any is triggered.
// wave_spawn_phase skips the same entries, so they do not appear twice.
void waves_place_waiting() {
  for (u32 e = 0; e < s_level.encounter_count && e < ENCOUNTER_CAPACITY; ++e) {
    const encounter_t& enc = s_encounters[e];
    for (i32 p = 0; p < enc.phase_count && p < (i32)ENCOUNTER_PHASES; ++p) {
      const wave_phase_t& ph = enc.phases[p];
      for (i32 k = 0; k < ph.enemy_count && k < (i32)PHASE_ENEMIES; ++k) {
        const wave_enemy_t& w = ph.enemies[k];
        if (w.spawn_method != WAVE_SPAWN_WAITING || w.enemy_type < 0 || player_count() < w.minimum_players) continue;
        enemy_spawn_t s = request_of(w, (i32)e);
        // A waiting enemy takes its state from the entry itself and not from entry_by_method; the
        // activation state and velocity stay zero for behaviours other than 1 and 2.
        s.spawn_state = (u32)w.spawn_state;
        if (w.activation_behaviour == 1 || w.activation_behaviour == 2) {
          s.activation_state = w.activation_behaviour == 1 ? ENEMY_JUMP : ENEMY_SPAWN_FLIP;
          s.entry_velocity = vec3{w.activation_velocity[0], w.activation_velocity[1], w.activation_velocity[2]};
        }
        spawn_entry(s);
      }
    }
  }
}

void wave_spawn_phase(i32 encounter, i32 phase) {
  if (encounter < 0 || encounter >= (i32)ENCOUNTER_CAPACITY || phase < 0 || phase >= (i32)ENCOUNTER_PHASES) return;
  const wave_phase_t& ph = s_encounters[encounter].phases[phase];
  // The phase's script runs before its enemies are spawned, and also when every entry is then
  // filtered out.
  if (ph.script[0]) level_event_run_text(ph.script);
  for (i32 k = 0; k < ph.enemy_count && k < (i32)PHASE_ENEMIES; ++k) {
    const wave_enemy_t& w = ph.enemies[k];
    if (w.spawn_method == WAVE_SPAWN_WAITING || player_count() < w.minimum_players) continue;
    // The level differs after a rewind: `rewind_only` entries come in only then, while entries of
    // TIME_GRELL_TYPE come in only when no rewind was used.
    if ((w.rewind_only && !rewound()) || (w.enemy_type == TIME_GRELL_TYPE && rewound())) continue;
    if (w.enemy_type < 0) continue;  // a name no type has
    enemy_spawn_t s = request_of(w, encounter);
    entry_by_method(w, &s);
    s.riding_ball = (u32)w.riding_ball;
    // WAVE_SPAWN_JUMP and WAVE_SPAWN_JUMP_IN share the ENEMY_JUMP state; this flag is what tells
    // them apart.
    s.spawn_on_top = w.spawn_method == WAVE_SPAWN_JUMP_IN;
    spawn_entry(s);
  }
}

// Moves on at once, without waiting for living enemies or the next fuse. Past the last phase it
// wraps to 1 and not 0: with three phases the order is 0, 1, 2, 1, 2, so the opening phase is not
// repeated.
void wave_advance_phase() {
  const i32 e = encounter_find_active();
  if (e < 0) return;
  encounter_t* enc = &s_encounters[e];
  if (enc->phase_count < 2) return;  // no next phase to move to, nor a phase 1 to wrap to
  enc->current_phase = enc->current_phase < enc->phase_count - 1 ? enc->current_phase + 1 : 1;
  wave_spawn_phase(e, enc->current_phase);
  if (enc->current_phase < (i32)ENCOUNTER_PHASES) appear_sound(enc->phases[enc->current_phase]);
}

// Each tick an idle encounter is tested against its trigger, and an active one waits to be
// cleared, then runs down the next fuse and spawns, or ends. As the loop goes on after an end, a
// later encounter can start in the same tick.
void waves_update() {
  if (s_game.transition_active || !s_level.waves_enabled || rewind_running()) return;
  const f32 hx = heroes_max_x();
  const camera_pair_t c = s_camera.pos;
  const u32 count = s_level.encounter_count < ENCOUNTER_CAPACITY ? s_level.encounter_count : ENCOUNTER_CAPACITY;
  for (u32 i = 0; i < count; ++i) {
    encounter_t* e = &s_encounters[i];
    if (!e->active) {
      if (encounter_find_active() >= 0 || e->triggered) continue;
      // Starts 100 short of the trigger: for one at 1000, a hero or the camera at 900 is enough.
      if (!(hx + 100.0f >= e->trigger[0]) && !(c.x + 100.0f >= e->trigger[0])) continue;
      // At difficulty 2 and up, this one checkpoint stands for a crystal in any phase. Below that
      // only phase 0 is looked at here, and later phases are asked about just before they spawn.
      const bool held = checkpoint_before(*e, 0, s_game.difficulty >= 2);
      lock_camera(*e);
      if (held) continue;
      wave_phase_t* first = &e->phases[0];
      // The fuse is counted down in the encounter record itself. A fuse of 30 takes 30 ticks, and
      // the phase spawns on the 31st.
      if (first->phase_fuse != 0) {
        --first->phase_fuse;
        continue;
      }
      // current_phase is not written here, so it must already be 0 for the phase count below to be
      // right.
      e->triggered = e->active = 1;
      wave_spawn_phase((i32)i, 0);
      s_hud.go_ticks = 0;
      appear_sound(*first);
      continue;
    }
    // Living enemies, a time crystal still among the props, or a super freeze each hold the
    // encounter where it is, fuse included.
    if (wave_count_alive((i32)i) > 0 || time_crystal_alive() || s_game.super_freeze) continue;
    if (e->current_phase >= e->phase_count - 1) {
      end_encounter(e, c.x);
      continue;
    }
    const i32 n = e->current_phase + 1;
    if (n < 0 || n >= (i32)ENCOUNTER_PHASES) continue;
    wave_phase_t* next = &e->phases[n];
    if (next->phase_fuse != 0) {
      --next->phase_fuse;
      continue;
    }
    // Asked after the fuse has run out and before current_phase moves, so the snapshot holds the
    // old phase with a spent fuse, and playing on from it spawns this phase again.
    if (s_game.difficulty <= 1 && checkpoint_before(*e, n, false)) continue;
    e->current_phase = n;
    wave_spawn_phase((i32)i, n);
    appear_sound(*next);
  }
}
