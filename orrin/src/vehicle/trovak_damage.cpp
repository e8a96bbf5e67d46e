// Damage, lives and respawn of the vehicles.
#include "vehicle/trovak_damage.h"

#include "hud/hud.h"
#include "players/players.h"
#include "shell/game_log.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  SS_LEVEL_SERRAKAR_BOSS = 21,
  DESTROY_RUMBLE_PRESET = 6,
  IMPACT_FRAMES = 7,
  PINK = 3,
};

// Indexed by the vehicle's type, so the order must stay that of the colour numbers; the same holds
// for the table below.
const char* const HURT_VOICES[VEHICLE_COLORS] = {"vo_hurt_red",  "vo_hurt_blue",   "vo_hurt_black",
                                                 "vo_hurt_pink", "vo_hurt_yellow", "vo_hurt_green"};
const char* const TEAM_FAIL_VOICES[VEHICLE_COLORS] = {"vo_team_fail_red",  "vo_team_fail_blue",
                                                      "vo_team_fail_black", "vo_team_fail_pink",
                                                      "vo_team_fail_yellow", "vo_team_fail_green"};

// A slot from an object may be -1 (no vehicle found): it touches nothing.
bool slot_ok(i32 slot, const char* what) {
  if (slot >= 0 && slot < TROVAK_SLOTS) return true;
  // One static is shared by all callers, so a frame logs one warning at most, whichever operation
  // was refused first.
  static u32 s_logged_frame = 0xFFFFFFFFu;
  if (s_logged_frame != s_game.frame) {
    s_logged_frame = s_game.frame;
    LOG_WARN(g_log_game, "%s: vehicle slot %d ignored", what, slot);
  }
  return false;
}

i32 clamp_slot(i32 slot) { return slot < 0 ? 0 : (slot > 5 ? 5 : slot); }

void spawn_explosion(const trovak_t& t) {
  mobj_spawn(MOBJ_TYPE_TROVAK_EXPLODE, 0, t.x, t.y, t.z, t.vx, t.vy, t.vz, 0);
}

void spawn_dust_ring(const trovak_t& t, bool second) {
  if (second) {
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, t.x, t.y, t.z, 6, 0.94f, 0.05f, 0);
  } else {
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, t.x, t.y, t.z, 8, 0.97f, 0.1f, 0);
  }
}

// The voice on the player's pad; the override keeps every other value of the event.
void play_voice(const char* name, i32 slot, bool always) {
  sound_override_t o;
  sound_override_init(&o);
  o.pad = player_get_pad_index(slot);
  if (always) o.probability = 1;
  const sound_event_t* event = sound_find(name);
  if (event) sound_play(event, &o);
}

}  // namespace

// Every player type has the hit counted and the damage taken; the rest is for battle machines. No
// life is lost here: the per-frame update finds the empty health and calls trovak_destroy.
void trovak_hurt(i32 slot, f32 damage) {
  if (!slot_ok(slot, "trovak_hurt")) return;
  trovak_t& t = s_trovak[slot];
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (t.y > cam_y - 150 || t.z > 0) return;
  player_count_hit_taken(slot);
  player_take_damage(slot, damage);
  if (ss_player_type != SS_PLAYER_TROVAK) return;
  const i32 h = (i32)player_get_health(slot);
  // Grace is withheld at zero health because trovak_destroy refuses a vehicle whose inv is set.
  if (h > 0) t.inv = TROVAK_HURT_GRACE;
  // An unknown type falls back to the first voice, which keeps the table index in range.
  const i32 colour = t.type >= 0 && t.type < VEHICLE_COLORS ? t.type : 0;
  if (h != 0) {
    play_voice(HURT_VOICES[colour], slot, false);
    mobj_spawn(MOBJ_TYPE_TROVAK_DAMAGE_FX, slot, 0, 0, 0, 0, 0, 0, 0);
  } else {
    play_voice(TEAM_FAIL_VOICES[colour], slot, true);
    spawn_explosion(t);
  }
}

// The out test uses the lives from before the loss, so going from 1 to 0 keeps the player in and
// the next loss puts them out: 3 lives last for four losses. The death counters rise on each call.
void trovak_lose_life(i32 slot) {
  if (!slot_ok(slot, "trovak_lose_life")) return;
  player_t& p = s_players[slot];
  const i32 lives = p.lives;
  ++p.stats_stage.deaths;
  ++p.stats_level.deaths;
  ++p.deaths_total;
  hud_lives_flash_start(slot, PLAYER_LIVES_FLASH_TICKS);
  const i32 left = lives - 1;
  p.lives = left < 0 ? 0 : (left > (i32)PLAYER_LIVES_MAX ? (i32)PLAYER_LIVES_MAX : left);
  if (lives <= 0 && !p.out) {
    s_trovak[slot].active = 0;
    p.out = 1;
  }
}

void trovak_destroy(i32 slot) {
  if (!slot_ok(slot, "trovak_destroy")) return;
  trovak_t& t = s_trovak[slot];
  if (t.inv != 0 || t.respawn > 0 || ss_player_is_out(clamp_slot(slot))) return;
  spawn_explosion(t);
  // A vehicle already below the ground gets the explosion but pays no life here; pit_return
  // charges for a fall.
  if (t.z > 0) return;
  t.respawn = TROVAK_RESPAWN_FRAMES;
  trovak_lose_life(slot);
  const i32 device = player_get_device(slot);
  if (s_rumble_setting != 0 && device >= 0) rumble_queue_preset(device, DESTROY_RUMBLE_PRESET);
  // Set after the explosion, which is spawned at the vehicle's position. The positive z makes the
  // z tests elsewhere treat the vehicle as down.
  t.z = TROVAK_PARKED_Z;
}

void trovak_spawn_hit(i32 slot, f32 a, f32 b, f32 c) {
  if (!slot_ok(slot, "trovak_spawn_hit")) return;
  const trovak_t& t = s_trovak[slot];
  if (t.hit_stun != 0 || t.inv != 0) return;
  mobj_spawn(MOBJ_TYPE_TROVAK_HIT, 0, a, 0, 0, b, c, 0, (f32)slot);
}

void trovak_obstacle_impact(i32 slot) {
  if (!slot_ok(slot, "trovak_obstacle_impact")) return;
  trovak_t& t = s_trovak[slot];
  t.comp = IMPACT_FRAMES;
  if (t.type != PINK) {
    if (ss_level_index == SS_LEVEL_SERRAKAR_BOSS && t.y < ss_y_stop + 300) {
      // Drawn into named values because C++ leaves the evaluation order of arguments open, and a
      // swap would change which value gets which number. An r2 of 0.5 centres the column on the
      // vehicle.
      const f32 r1 = game_randf();
      const f32 r2 = game_randf();
      bullet_fire(BULLET_COLUMN_TINTED, 0, t.x - 40 + 80 * r2, t.y + 28, 0, 0, 32, 12 + 30 * r1, 1, -1);
      return;
    }
    spawn_dust_ring(t, false);
    spawn_dust_ring(t, true);
    return;
  }
  // The pink vehicle's impact grows with its fall speed mj: 12 gives n = 4, no ring and comp 4; 20
  // gives 6, one ring and comp 6; 30 gives 10, both rings and comp 7. Clearing mj afterwards ends
  // the fall.
  const i32 n = (i32)(t.mj / 3);
  if (n >= 5) spawn_dust_ring(t, false);
  if (n >= 9) spawn_dust_ring(t, true);
  t.comp = n < IMPACT_FRAMES ? n : IMPACT_FRAMES;
  t.mj = 0;
}
