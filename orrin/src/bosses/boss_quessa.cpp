// The final boss: set-up, the phase machine (wait, warp bolt, warp, rally,
// stun, repair), her AI step, think and frame hook, the attack set-up, her
// voice lines, the stun with its malfunction loop, the shields and the ball
// rally's shots and returns.
#include "bosses/boss_quessa.h"

#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "cutscene/cutscene.h"
#include "fx/fx_debris.h"
#include "fx/fx_particles.h"
#include "fx/fx_shields.h"
#include "fx/fx_sprites.h"
#include "fx/fx_warp_portal.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/walkable.h"
#include "props/props.h"
#include "render2d/material.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/game_state.h"

// Runs the fight as a cycle of phases in e->phase, kept apart from the animation state in
// e->state. The update step holds virtual buttons, the think step turns them into flight and runs
// the shields and the stun, and the frame hook times the attacks and phase changes by animation.
// boss_phases_done counts warp bolts and decides how a stun ends: the first two lead to a repair
// and a new wait, later ones back to the rally. A new phase is set before enemy_set_state, because
// the attack set-up reads it.
quessa_state_t s_quessa = {0, 0xFFFFFFFFu, 0.0f, 0, 0, 0.0f, 0.0f, 0};  // no fight: no indicator

namespace {

const char k_name[] = "quessa";

// Both teleport states reuse the idle animation, since the warp itself is shown by the interlace
// effect in the frame hook.
const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "robo_quessa_idle"},         {ENEMY_WALK, "robo_quessa_fly"},
    {ENEMY_ATTACK_1, "robo_quessa_shoot"},    {ENEMY_ATTACK_2, "robo_quessa_fly_shoot"},
    {ENEMY_KNOCKDOWN, "robo_quessa_knockdown"}, {ENEMY_RECOVER, "robo_quessa_recover"},
    {ENEMY_HIT_LOW, "robo_quessa_hit_low"},   {ENEMY_HIT_HIGH, "robo_quessa_hit_high"},
    {ENEMY_HIT_BACK, "robo_quessa_hit_back"}, {ENEMY_TELEPORT_IN, "robo_quessa_idle"},
    {ENEMY_TELEPORT_OUT, "robo_quessa_idle"}, {ENEMY_STUNNED, "robo_quessa_stunned"},
    {ENEMY_TAUNT, "robo_quessa_taunt"},       {ENEMY_FLY, "robo_quessa_fly"},
    {ENEMY_SUMMON, "robo_quessa_fly_summon"},
};

// The crystal pairs of the two repairs (x, height, depth): A serves block 0, B block 1.
const vec3 k_crystals[2][2] = {
    {{405.0f, 144.0f, 175.0f}, {73.0f, 144.0f, 175.0f}},
    {{455.0f, 144.0f, 195.0f}, {25.0f, 144.0f, 195.0f}},
};

bool held(const enemy_t* e, u32 action) { return e->controls.held[action] != 0; }
void hold(enemy_t* e, u32 action) { e->controls.held[action] = 1; }
void press_attack(enemy_t* e) { e->controls.pressed[PLAYER_ACTION_X] = 1; }

// The count restarts with the phase because stun_step uses it to time the stun.
void set_phase(enemy_t* e, i32 phase) {
  e->phase = phase;
  quessa_phase_frames(e) = 0;
}

bool voice_playing(const enemy_t* e) { return e->voice && sound_is_playing(e->voice); }

// A line at her with a play probability of 1.
u64 line(enemy_t* e, const char* name) {
  sound_override_t o;
  sound_override_init(&o);
  o.probability = 1.0f;
  return sound_play_at_actor(name, &e->actor, &o);
}

void play_at(enemy_t* e, const char* name) { sound_play_at_actor(name, &e->actor, nullptr); }

bool anim_ended(const actor_t* a) { return a->tick >= a->anim_length; }

// The animation's frame wraps: the state holds on it instead of ending.
void wrap_frame(actor_t* a) {
  a->tick = a->anim_length ? a->tick % a->anim_length : 0;
  a->next_tick = a->tick;
}

// A device counts as destroyed when its prop resolves and is broken.
bool device_destroyed(u32 block) {
  // A handle that no longer resolves counts as not destroyed, so once wait_step has passed both
  // tests it can use both lookups without a null test.
  prop_t* p = s_prop_pool.lookup(s_quessa_devices[block].device);
  return p && !p->actor.alive;
}

// The first active encounter advances when she is its only live enemy.
void wave_check() {
  if (wave_count_alive(encounter_find_active()) == 1) wave_advance_phase();
}

// ---- the AI step -------------------------------------------------------------------------

void wait_step(enemy_t* e) {
  if (!device_destroyed(0) || !device_destroyed(1)) return;
  const prop_t* d0 = s_prop_pool.lookup(s_quessa_devices[0].device);
  const prop_t* d1 = s_prop_pool.lookup(s_quessa_devices[1].device);
  // The device with the larger frames_alive is the target; a tie goes to block 0.
  const u32 aimed = d1->frames_alive > d0->frames_alive ? 1 : 0;
  boss_aim(e) = (aimed ? d1 : d0)->actor.pos;
  e->actor.facing = aimed == 1;
  set_phase(e, QUESSA_WARP_BOLT);
  // The think step reads this press in ENEMY_FLY and enters ENEMY_ATTACK_2, the state in which
  // warp_bolt_frame runs.
  press_attack(e);
  // The count goes up later, in warp_bolt_frame, so 2 here means the third bolt is about to start.
  // Time then runs at a fifth of its speed for 120 frames.
  if (boss_phases_done(e) >= 2) {
    boss_robo_quessa_gate_explode();
    s_game.slowmo_frames = 120;
    s_game.time_scale = 0.2f;
  }
}

void rally_step(enemy_t* e) {
  actor_t* a = &e->actor;
  if (boss_phases_done(e) < 3) {
    a->facing = camera_x() <= a->pos.x;
  } else {
    vec3& aim = boss_aim(e);
    // The exact comparisons hold because aim.x is set to the literals 0 and 480, here and in
    // glitch_in_frame. Both aims lie beyond the turning points: at x = 79 on the way to 0 the aim
    // becomes 480, and she turns before reaching the edge.
    if (aim.x == 0.0f && a->pos.x < 80.0f) aim.x = 480.0f;
    else if (aim.x == 480.0f && a->pos.x > 400.0f) aim.x = 0.0f;
    if (aim.x > a->pos.x) hold(e, PLAYER_ACTION_RIGHT);
    if (a->pos.x > aim.x) hold(e, PLAYER_ACTION_LEFT);
  }
  if (boss_robo_quessa_ball_hints() == 0) {
    // The flag makes the shield drop and its sound happen once, while the attack press repeats for
    // as long as no ball hints are left.
    if (quessa_shield_up(e)) {
      quessa_shield_up(e) = 0;
      play_at(e, "sfx_quessa_shield_down");
    }
    press_attack(e);
  }
}

void flight_step(enemy_t* e) {
  actor_t* a = &e->actor;
  const vec3 aim = boss_aim(e);
  const f32 dx = a->pos.x - aim.x, dz = a->pos.z - aim.z;
  // She climbs a unit a tick while more than 100 from the aim and sinks once closer, between 0 and
  // 60. Height is left out of the distance: dx = 60 and dz = 90 give about 108, so she still
  // climbs.
  a->pos.y += sqrtf(dx * dx + dz * dz) > 100.0f ? 1.0f : -1.0f;
  if (a->pos.y < 0.0f) a->pos.y = 0.0f;
  if (a->pos.y > 60.0f) a->pos.y = 60.0f;
  // Within 3 units on an axis no button is held, so she does not jitter about the aim. Having no
  // direction held is what counts as arrival below.
  if (fabsf(dx) > 3.0f) hold(e, aim.x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  if (fabsf(dz) > 3.0f) hold(e, a->pos.z > aim.z ? PLAYER_ACTION_UP : PLAYER_ACTION_DOWN);
  const bool any = held(e, PLAYER_ACTION_RIGHT) || held(e, PLAYER_ACTION_LEFT) || held(e, PLAYER_ACTION_UP) ||
                   held(e, PLAYER_ACTION_DOWN);
  if (any) return;
  play_at(e, "sfx_quessa_crystal_zap");
  enemy_set_state(e, ENEMY_SUMMON);
  a->pos.y = 0.0f;
  quessa_floats(e) = 1;
  if (!voice_playing(e)) e->voice = line(e, "vo_winning_quessa");
}

// ---- the think ---------------------------------------------------------------------------

// Keeps one sound emitter playing the malfunction loop that follows her.
void malfunction_loop(enemy_t* e) {
  prop_t* held_prop = (prop_t*)entity_from_handle(boss_attached(e));
  if (held_prop && held_prop->actor.kind == ENTITY_PROP) {
    for (i32 i = 0; i < held_prop->emitter_count && i < (i32)PROP_EMITTERS_CAPACITY; i++) {
      if (held_prop->emitters[i].voice && sound_is_playing(held_prop->emitters[i].voice)) return;
    }
  }
  // One emitter lives at a time: a loop that is missing or ended would
  // otherwise leave a new prop behind every tick.
  entity_destroy(boss_attached(e));
  boss_attached(e) = 0;
  actor_t* a = &e->actor;
  const entity_handle_t h = prop_try_spawn(2, 1, "sound_emitter", a->pos, 0);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p) return;
  if (prop_emitter_append(p, sound_id("sfx_quessa_malfunction_loop"), 0.0f, 1, 0)) {
    prop_sound_emitter_t* loop = &p->emitters[p->emitter_count - 1];
    loop->playing = 1;
    loop->name_hash = sound_id("sfx_quessa_malfunction_loop");
    // The emitter has no range, so its voice is started here: without one the loop would be
    // silent and the emitter replaced every tick.
    loop->voice = sound_play(sound_find_id(loop->sound_id), nullptr);
  }
  p->actor.related = actor_entity(a);
  // The handle is kept even when the append failed, so the next call destroys that silent prop
  // before it tries again.
  boss_attached(e) = h;
}

u32 stun_step(enemy_t* e) {
  // At exactly 1 health the stun neither times out nor moves on to another phase.
  if (e->health == 1.0f) return 1;
  malfunction_loop(e);
  const i32 cycle = boss_phases_done(e);
  // Damage can end the first two stuns early: with max_health 400, the first at 300 and the second
  // at 200. Later stuns end by time alone, after 480 frames instead of 300.
  const bool cut = (cycle == 1 && e->health <= 0.75f * e->max_health) ||
                   (cycle == 2 && e->health <= 0.5f * e->max_health);
  const bool timed = quessa_phase_frames(e) > (cycle >= 3 ? 480 : 300);
  if (!cut && !timed) return 0;
  entity_destroy(boss_attached(e));
  boss_attached(e) = 0;
  e->voice = line(e, "vo_losing_quessa");
  // From the third cycle on there is no repair and no new warp: the tally is cleared and the rally
  // resumes where she stands.
  if (cycle >= 3) {
    boss_tally(e) = 0;
    s_quessa.shield_flash = 0.0f;
    set_phase(e, QUESSA_RALLY);
    wave_check();
  } else {
    set_phase(e, QUESSA_REPAIR);
    quessa_untargetable(e) = 1;
    e->actor.vel = vec3{0, 0, 0};
  }
  // The phase is already set here. When she next enters ENEMY_IDLE, the attack set-up raises the
  // shield for a rally or sends her flying to the crystals for a repair.
  enemy_set_state(e, ENEMY_TAUNT);
  return 0;
}

// Her low-gravity debris after the gate has blown.
void low_gravity_debris(enemy_t* e) {
  if (s_game.gravity != 0.2f || e->defeated) return;
  if (s_game.frame % 30 == 0) {
    const f32 cx = camera_x();
    const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf();
    f32 lo, hi;
    walkable_depth_range_at(cx, &lo, &hi);
    const vec3 at = {cx + r1 * 480.0f - 240.0f, r2 * 200.0f, lo + r3 * (hi - lo)};
    fx_area_emitter_spawn(2, &at, 3, 60, 20.0f, 100.0f, 0, 0);
  }
  if (s_game.frame % 10 == 0) fx_lair_wall_debris_spawn(1, 1);
}

// ---- the frame hook ----------------------------------------------------------------------

void warp_bolt_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const i32 s = anim_find_tag((i32)a->anim, "shoot");
  if (s >= 0) {
    // The burst and the push belong to the single tick before the tag. From the tag on the tick is
    // held until state_frames reaches 120, with the stream fed every second frame; then the
    // animation runs out and ends the phase.
    if ((i32)a->tick == s - 1) {
      fx_area_emitter_spawn(2, &boss_aim(e), 20, 120, 20.0f, 100.0f, 0, 0);
      boss_robo_quessa_push_heroes(boss_aim(e), 125.0f, a->facing ? 1 : -1);
      play_at(e, "sfx_quessa_warp_bolt");
    }
    if ((i32)a->tick >= s && e->state_frames < 120) {
      a->tick = a->next_tick = (u32)s;
      if (e->state_frames % 2 == 0) boss_robo_quessa_wand_stream(e, boss_aim(e), 0);
    }
  }
  if (!anim_ended(a)) return;
  // The count is raised before the warp because glitch_in_frame, rally_step and stun_step read it
  // as the number of the current cycle, starting at 1.
  boss_phases_done(e)++;
  boss_tally(e) = 0;
  set_phase(e, QUESSA_WARP);
  enemy_set_state(e, ENEMY_TELEPORT_OUT);
  if (!voice_playing(e)) e->voice = line(e, "vo_generic_quessa");
}

void glitch_out_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  wrap_frame(a);
  const f32 t = (f32)e->state_frames / 30.0f;
  // The effect builds slowly and then sharply: 0 at frame 0, about 5.4 at 15 and 40 at 30. fmaxf
  // keeps the root from taking a negative number should t pass 1.
  a->interlace = 40.0f * (1.0f - sqrtf(fmaxf(0.0f, 1.0f - t * t)));
  if (e->state_frames < 30) return;
  quessa_floats(e) = 0;
  // She reappears on the same side of the camera as the device she aimed at, facing inward.
  const bool right = camera_x() <= boss_aim(e).x;
  a->pos = vec3{right ? 420.0f : 60.0f, 0.0f, 235.0f};
  a->facing = right;
  enemy_set_state(e, ENEMY_TELEPORT_IN);
  play_at(e, "sfx_quessa_warp");
}

void glitch_in_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  wrap_frame(a);
  // t runs from -1 to 0, which mirrors glitch_out_frame: the effect starts at 40, where the other
  // left it, and falls to 0.
  const f32 t = (f32)e->state_frames / 30.0f - 1.0f;
  a->interlace = 40.0f * (1.0f - sqrtf(fmaxf(0.0f, 1.0f - t * t)));
  if (e->state_frames < 30) return;
  s_quessa.shield_flash = 0.0f;
  quessa_untargetable(e) = 0;
  set_phase(e, QUESSA_RALLY);
  enemy_set_state(e, ENEMY_ATTACK_1);
  if (boss_phases_done(e) >= 3) {
    e->walk_speed = 1.0f;
    // The last rally starts by pacing to the far side: from 420 the aim is 0, from 60 it is 480,
    // the two values rally_step compares with.
    boss_aim(e) = a->pos.x > 240.0f ? vec3{0, 0, 0} : vec3{480.0f, 0, 0};
  }
}

// The repair: the wand charges the crystals, the crystals pour into the
// devices and the shards fly back, then the crystals shatter.
void repair_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const u32 t = e->state_frames;
  const vec3* pair = k_crystals[boss_phases_done(e) == 1 ? 0 : 1];
  if (t < 31) return;
  prop_t* device0 = boss_robo_quessa_device(0);
  if (t <= 150) {
    wrap_frame(a);
    if (t % 2 == 0) {
      boss_robo_quessa_wand_stream(e, pair[0], 1);
      boss_robo_quessa_wand_stream(e, pair[1], 1);
    }
  } else if (t <= 329) {
    wrap_frame(a);
    for (u32 b = 0; b < QUESSA_DEVICES; b++) boss_robo_quessa_shards_rewind(b);
    if (t % 2 == 0) {
      // u is the share of the pour that is done: t = 240 gives 0.5. Pours fall on even t, so the
      // last is at 328 with about 0.99.
      const f32 u = (f32)(t - 150) / 180.0f;
      for (u32 b = 0; b < QUESSA_DEVICES; b++) boss_robo_quessa_crystal_pour(b, pair[b], u);
    }
  } else if (t == 330 || (device0 && device0->behavior_state != 0)) {
    // Runs at 330 and again on later frames while device 0 still reports a nonzero behavior_state.
    boss_robo_quessa_repair_finish(boss_phases_done(e), pair);
  }
  // Wrapping the frame up to 329 keeps the animation from ending early. Afterwards she waits again
  // until both devices are destroyed.
  if (t >= 330 && anim_ended(a)) {
    set_phase(e, QUESSA_WAIT);
    enemy_set_state(e, ENEMY_FLY);
  }
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

void boss_robo_quessa_init(enemy_t* e) {
  actor_t* a = &e->actor;
  e->on_think = boss_robo_quessa_on_think;
  e->on_anim_frame = boss_robo_quessa_on_anim_frame;
  e->on_defeat = boss_robo_quessa_on_defeat;
  e->on_vo_attack = boss_robo_quessa_vo_attack;
  e->on_vo_laugh = boss_robo_quessa_vo_laugh;
  e->on_vo_winning = boss_robo_quessa_vo_winning;
  a->type = BOSS_QUESSA;
  e->never_targetable = 1;
  e->heavy = 1;
  e->not_grabbable = 1;
  e->is_boss = 1;
  e->flying = 1;  // she never falls: her height is her own
  quessa_floats(e) = 1;
  boss_flinches(e) = 1;
  boss_hold_loop(e) = 0;
  boss_bar(e) = 0;
  boss_phases_done(e) = 0;
  boss_tally(e) = 0;
  e->voice = 0;
  e->has_queued_state = 0;
  e->walk_speed = 2.0f;
  e->charge_speed = 5.0f;
  e->jump_speed = 10.0f;
  e->attack_distance = 50.0f;
  e->lunge = 0.0f;
  e->max_health = e->health = enemy_max_health_for_type(BOSS_QUESSA);
  // The phase has to be in place before enemy_set_state below, whose set-up reads it: the wait
  // leaves her invulnerable and without a bar.
  set_phase(e, QUESSA_WAIT);
  boss_robo_quessa_state_reset();
  boss_robo_quessa_warp_setup();
  boss_robo_quessa_set_anims(e);
  enemy_set_state(e, ENEMY_FLY);
  s_background.layer_count = 2;
}

void boss_robo_quessa_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

void boss_robo_quessa_warp_setup() {
  // Without a renderer the mask is skipped, but the portal is still started.
  if (material_t* mask = s_app.renderer ? material_find(s_app.renderer, "circle_mask") : nullptr) {
    material_set_vec2(mask, "u_center", 240.0f, 43.0f);
    material_set_float(mask, "u_radius", 80.0f);
    material_set_float(mask, "u_invert", 0.0f);
  }
  const fx_warp_portal_desc_t d = {2, 1, 2, 21, 29900, vec3{camera_x(), 80.0f, 123.0f}, -1};
  fx_warp_portal_start(&d);
}

// ---- the AI step ----------------------------------------------------------------------

void boss_robo_quessa_update(enemy_t* e) {
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  actor_t* a = &e->actor;
  // The bolt, the warp and the stun have no case here, because the think step and the frame hook
  // carry them forward.
  switch (e->phase) {
    case QUESSA_WAIT: wait_step(e); break;
    case QUESSA_RALLY: rally_step(e); break;
    case QUESSA_REPAIR:
      if (e->state == ENEMY_FLY) flight_step(e);
      break;
    default: break;
  }
  if (e->phase != QUESSA_REPAIR && boss_growing(e)) {
    a->scale += 0.02f;
    a->pos.y -= 0.75f;
    a->depth_override = 0;
  }
}

void boss_robo_quessa_attack_setup(enemy_t* e) {
  const u32 s = e->state;
  if (e->phase == QUESSA_RALLY && s == ENEMY_IDLE) {
    quessa_shield_up(e) = 1;
    play_at(e, "sfx_quessa_shield_up");
  }
  if (e->phase == QUESSA_REPAIR && s == ENEMY_IDLE) {
    quessa_untargetable(e) = 1;
    boss_aim(e) = vec3{240.0f, 30.0f, 141.0f};
    play_at(e, "sfx_quessa_float");
    enemy_set_state(e, ENEMY_FLY);  // the state change sets her up again
    // The nested state change has already run this set-up for ENEMY_FLY; going on would overwrite
    // its result with the values for ENEMY_IDLE.
    return;
  }
  if (e->phase == QUESSA_STUNNED) {
    if (s == ENEMY_IDLE) {
      enemy_set_state(e, ENEMY_STUNNED);  // she stays stunned after a hit reaction
      return;
    }
    if (s == ENEMY_HIT_LOW || s == ENEMY_HIT_HIGH || s == ENEMY_HIT_BACK) {
      if (!voice_playing(e)) e->voice = sound_play_at_actor("vo_hurt_quessa", &e->actor, nullptr);
    }
  }
  if (s == ENEMY_IDLE) quessa_floats(e) = 0;
  // Damage is let in during the stun alone. The bar test below is a range, so it relies on the
  // order of the phase values from QUESSA_WARP_BOLT to QUESSA_STUNNED.
  boss_invulnerable(e) = e->phase != QUESSA_STUNNED;
  boss_bar(e) = e->phase >= QUESSA_WARP_BOLT && e->phase <= QUESSA_STUNNED;
  // The skeleton's attack table, whose rows her table repeats.
  grell_fill_attack(e, boss_attack_row(s));
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_robo_quessa_on_think(enemy_t* e) {
  actor_t* a = &e->actor;
  boss_robo_quessa_shields_update(e);
  boss_robo_quessa_devices_update();
  // Hit reactions belong to the stun. Once she is defeated, the other phases leave the flag as it
  // was.
  if (e->phase == QUESSA_STUNNED) boss_flinches(e) = 1;
  else if (!e->defeated) boss_flinches(e) = 0;
  if (e->state == ENEMY_STUNNED) {
    boss_robo_quessa_draw_marker(anim_find("robo_stunned_fx"), a->pos.x, a->pos.z - a->pos.y, a->depth - 1);
  }
  if (quessa_floats(e)) {
    const f32 t = (f32)s_game.frame / 60.0f + 1.0f;
    // The sine is added as a speed, not an offset: over its 4-second period her height rises by
    // about 15 units in two seconds and sinks by as much in the next two.
    a->pos.y += 0.2f * sinf(2.0f * 3.14159265f * 0.25f * t);
  }
  low_gravity_debris(e);
  if (e->phase == QUESSA_WAIT) wave_check();
  u32 result = 0;
  // Flight follows the buttons the update step held. Depth moves at half speed; down wins over up,
  // and right over left.
  if (e->state == ENEMY_FLY) {
    const f32 v = e->fly_speed;
    if (held(e, PLAYER_ACTION_DOWN)) a->pos.z += v * 0.5f;
    else if (held(e, PLAYER_ACTION_UP)) a->pos.z -= v * 0.5f;
    if (held(e, PLAYER_ACTION_RIGHT)) a->pos.x += v;
    else if (held(e, PLAYER_ACTION_LEFT)) a->pos.x -= v;
    if (e->controls.pressed[PLAYER_ACTION_X]) enemy_set_state(e, ENEMY_ATTACK_2);
    return 1;
  }
  if (e->phase == QUESSA_RALLY) {
    boss_robo_quessa_ball_deflect(e);
    boss_robo_quessa_zap_heroes(e, boss_phases_done(e) < 3);
    // In the last rally, at difficulty 2 or more, the encounter can advance again once she is the
    // only one left.
    if (boss_phases_done(e) >= 3 && s_game.difficulty >= 2) wave_check();
  } else if (e->phase == QUESSA_STUNNED) {
    result = stun_step(e);
  }
  if (boss_growing(e)) {
    a->scale += 0.03f;
    a->depth_override = 60020;
    a->pos.z += 1.0f;
    return 1;
  }
  return result;
}

u32 boss_robo_quessa_on_anim_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  // Tested ahead of the phase switch because a stun can end in this taunt with either the rally or
  // the repair as the new phase.
  if (e->state == ENEMY_TAUNT) {
    const i32 k = anim_find_tag((i32)a->anim, "knockdown");
    if (k >= 0 && a->tick == (u32)k) boss_robo_quessa_slam(e);
  }
  // Most cases also ask for the phase's own state, so a taunt or a hit reaction does not run the
  // attack's timeline.
  switch (e->phase) {
    case QUESSA_WARP_BOLT:
      if (e->state != ENEMY_ATTACK_2) return 0;
      warp_bolt_frame(e);
      return 1;
    case QUESSA_WARP:
      if (e->state == ENEMY_TELEPORT_OUT) glitch_out_frame(e);
      else if (e->state == ENEMY_TELEPORT_IN) glitch_in_frame(e);
      else return 0;
      return 1;
    case QUESSA_RALLY:
      if (e->state != ENEMY_ATTACK_1) return 0;
      return boss_robo_quessa_shot_frame(e);
    case QUESSA_REPAIR:
      if (e->state != ENEMY_SUMMON) return 0;
      repair_frame(e);
      return 1;
    case QUESSA_BREAK_UP: boss_robo_quessa_break_up(e); return 0;
    case QUESSA_DEFEATED:
      if (e->state != ENEMY_RECOVER) return 0;
      if (anim_ended(a)) boss_robo_quessa_recovered(e);
      return 1;
    default: return 0;
  }
}

void boss_robo_quessa_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_robo_quessa_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_robo_quessa_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }
