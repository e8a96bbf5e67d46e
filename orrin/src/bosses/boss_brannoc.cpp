// The villain general: set-up, his AI step (fighting, leaping, hovering while
// his soldiers fight, leaving), the think that staggers him and summons his
// soldiers, the slam's frame callback, the fireball and the attack set-up.
#include "bosses/boss_brannoc.h"

#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "cutscene/cutscene.h"
#include "enemies/grell_common.h"
#include "fx/fx_bursts.h"
#include "fx/fx_debris.h"
#include "fx/fx_particles.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "particles/particles.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// The boss runs as a set of phases spread over several callbacks. While fighting,
// boss_brannoc_update steers him by pressing buttons through the shared grell helpers; low health
// starts a slam with a summon queued behind it, the think then drops in the soldiers, and he
// hovers until one living enemy is counted before he fights again. boss_brannoc_attack_setup
// applies the side effects of his current state, such as invulnerability, tint and the summoning
// phase. His progress lives in the enemy record, so the order of writes to it matters wherever a
// step ends early.
const char k_name[] = "brannoc";
const f32 k_stagger_threshold = 8.0f;
const u32 k_white = 0xFFFFFFFFu;
const u32 k_summon_tint = 0xFF404040u;
const i32 k_leap_period = 300;
const i32 k_soldiers = 6;

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "brannoc_idle"},           {ENEMY_WALK, "brannoc_walk"},
    {ENEMY_JUMP, "brannoc_jump"},           {ENEMY_FALL, "brannoc_fall"},
    {ENEMY_LAND, "brannoc_land"},           {ENEMY_ATTACK_1, "brannoc_attack_punch"},
    {ENEMY_ATTACK_2, "brannoc_attack_swing"}, {ENEMY_QUICKCOMBO, "brannoc_attack_aoe"},
    {ENEMY_AOE_ATTACK, "brannoc_attack_aoe"}, {ENEMY_COMBO_4, "brannoc_attack_fireball"},
    {ENEMY_KNOCKDOWN, "brannoc_knockdown"}, {ENEMY_RECOVER, "brannoc_getup"},
    {ENEMY_HIT_LOW, "brannoc_hit_low"},     {ENEMY_HIT_HIGH, "brannoc_hit_high"},
    {ENEMY_HIT_BACK, "brannoc_hit_back"},   {ENEMY_TELEGRAPH, "brannoc_readying"},
    {ENEMY_CHARGE, "brannoc_attack_flying"}, {ENEMY_STUNNED, "brannoc_stunned"},
    {ENEMY_TAUNT, "brannoc_taunt"},         {ENEMY_FLY, "brannoc_hover"},
    {ENEMY_SUMMON, "brannoc_summon"},
};

bool hero_jumping(const hero_t* h) { return h->state == HERO_STATE_JUMP; }


void face_camera(enemy_t* e) { e->actor.facing = e->actor.pos.x > camera_x(); }

void cap_hits(enemy_t* e) {
  if (e->hits_taken > 9) e->hits_taken = 9;
  if (boss_damage_window(e) > 6.0f) boss_damage_window(e) = 6.0f;
}

// ---- the AI step ------------------------------------------------------------------------

void leave_step(enemy_t* e) {
  // Idle presses the jump, the fall turns into flight and starts the encounter's next phase, and
  // the flight climbs 2 a tick until he is destroyed above 270. The fall branch sets the flying
  // state first, so he still leaves when there is no phase to start.
  actor_t* a = &e->actor;
  boss_bar(e) = 0;
  boss_invulnerable(e) = 1;
  if (e->state == ENEMY_IDLE) {
    grell_press(e, PLAYER_ACTION_A);
  } else if (e->state == ENEMY_FALL) {
    enemy_set_state(e, ENEMY_FLY);
    i32 enc = encounter_find_active();
    if (enc < 0 || enc >= (i32)ENCOUNTER_CAPACITY) return;  // without an encounter nothing is advanced
    encounter_t* c = &s_encounters[enc];
    const i32 next = c->current_phase + 1;
    if (next <= 0 || next >= c->phase_count || next >= (i32)ENCOUNTER_PHASES) return;
    c->current_phase = next;
    wave_spawn_phase(enc, next);
    const wave_phase_t& ph = c->phases[next];
    bool soldiers = false;
    for (i32 i = 0; i < ph.enemy_count && i < (i32)PHASE_ENEMIES; i++) {
      const i32 t = ph.enemies[i].enemy_type;
      soldiers = soldiers || (t >= 0 && t <= 12);
    }
    if (soldiers) sound_play_by_name("sfx_grells_vox_appear", nullptr);
  } else if (e->state == ENEMY_FLY) {
    a->pos.y += 2.0f;
    if (a->pos.y > 270.0f) enemy_destroy(e);  // nothing touches the record after this
  }
}

void shed_feathers(enemy_t* e) {
  actor_t* a = &e->actor;
  for (i32 n = 0;; n++) {
    const anim_anchor_t* anchor = anim_get_anchor((i32)a->anim, a->tick, n);
    if (!anchor) break;
    // One number is drawn for each anchor of the frame before its name is checked, so anchors with
    // other names also advance the game's random sequence; a feather anchor sheds one time in 20.
    u32 r = game_rand();
    if (r % 20 != 0 || strcmp(anchor->name, "feather") != 0) continue;
    vec3 at;
    if (!grell_anchor_world(e, "feather", &at)) continue;
    particle_options_t o;
    particle_options_set_defaults(&o);
    o.x = at.x;
    o.y = at.y + game_randf_range(-3.0f, 3.0f);
    o.z = at.z;
    o.depth = a->depth + 1;
    spawn_particle_effect("brannoc_feather", &o);
  }
}

void hover_step(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_IDLE) grell_press(e, PLAYER_ACTION_A);
  else if (e->state == ENEMY_FALL) enemy_set_state(e, ENEMY_FLY);
  if (e->state != ENEMY_FLY) return;
  shed_feathers(e);
  // A count of one is taken to be him alone. The branch leaves before any steering, makes him
  // vulnerable and lets him drop back into the fight.
  if (wave_count_alive(encounter_find_active()) == 1) {
    boss_invulnerable(e) = 0;
    e->phase = BOSS_BRANNOC_FIGHTING;
    e->flying = 0;
    enemy_set_state(e, ENEMY_FALL);
    return;
  }
  const f32 cx = camera_x();
  if (boss_action_frames(e) == 0) {
    boss_action_frames(e) = (i32)(game_rand() % 121);
    // He keeps to his own side, 192 pixels from the camera's centre. Only the upper depth limit is
    // used: with hi 260 and a draw of 0.5 he heads for depth 230.
    f32 x = a->pos.x > cx ? cx + 192.0f : cx - 192.0f;
    f32 lo, hi;
    walkable_depth_range_at(x, &lo, &hi);
    boss_dest(e) = vec3{x, 0.0f, 200.0f + game_randf() * (hi - 200.0f)};
    face_camera(e);
  }
  const vec3 d = boss_dest(e);
  if (fabsf(d.z - a->pos.z) >= a->depth_radius) grell_hold(e, d.z > a->pos.z ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
  if (fabsf(d.x - a->pos.x) > 10.0f) grell_hold(e, d.x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
}

// Starts a summon when his health falls past the next threshold; whether it did.
bool summon_threshold(enemy_t* e) {
  static const f32 k_thresholds[2] = {0.66f, 0.33f};
  i32 done = boss_phases_done(e);
  // With 1000 health the first summon comes below 660 and the second below 330. A hit from 700
  // straight to 300 starts just the first; the second is found when he fights again. After two,
  // the index would leave the table, so the test stops here.
  if (done < 0 || done >= 2 || e->health >= k_thresholds[done] * e->max_health) return false;
  boss_phases_done(e) = done + 1;
  // Drops any older queued state, starts the slam now and queues the summon behind it.
  e->has_queued_state = 0;
  enemy_set_state(e, ENEMY_AOE_ATTACK);
  e->queued_state = ENEMY_SUMMON;
  e->queued_velocity = vec3{0, 0, 0};
  e->has_queued_state = 1;
  boss_armour_frames(e) = 180;
  boss_stun_frames(e) = 0;
  e->charge_speed *= 1.25f;
  e->walk_speed *= 1.25f;
  boss_damage_window(e) = 0.0f;
  boss_flinches(e) = 0;
  boss_repeat_count(e) = k_soldiers;
  boss_invulnerable(e) = 1;
  if (e->hits_taken > 9) e->hits_taken = 9;
  return true;
}

// Every 300 ticks a leap toward the far screen edge or a slam; whether the step stops.
bool leap_or_slam(enemy_t* e) {
  actor_t* a = &e->actor;
  // A slam may be the one that leads into a summon and must not be cut off, so a due leap waits
  // until he has left that state.
  if (boss_leap_frames(e) != 0 || e->state == ENEMY_AOE_ATTACK) return false;
  boss_leap_frames(e) = k_leap_period;
  if (game_rand() & 1) {
    // The distance is spread over 2 x 31.6, about 63 ticks, then made 1.5 times faster: 340 pixels
    // to the edge give a vel.x of about 8.1, and vel.y is about 12.6 upward.
    const f32 s = sqrtf(1000.0f), cx = camera_x();
    const f32 edge = cx > a->pos.x ? cx + 240.0f : cx - 240.0f;
    enemy_set_state(e, ENEMY_JUMP);
    a->vel.x = (edge - a->pos.x) / (2.0f * s) * 1.5f;
    a->vel.y = 0.4f * s;
    if (e->hits_taken > 9) e->hits_taken = 9;
    e->phase = BOSS_BRANNOC_LEAPING;
    if (boss_damage_window(e) > 6.0f) boss_damage_window(e) = 6.0f;
    return true;
  }
  enemy_set_state(e, ENEMY_AOE_ATTACK);
  boss_invulnerable(e) = 1;
  return false;
}

void fight_step(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = boss_live_hero(a->related);
  if (!h || boss_hero_down(h) || boss_hero_out(h)) {
    hero_t* picked = boss_nearest_hero(e);
    if (picked && picked != h) {
      a->related = actor_entity(&picked->actor);
      return;  // a new target ends the step for this tick
    }
    h = picked;
  }
  if (!h) return;
  // The summon is tried first, so on a tick when both are due the leap's random number is not
  // drawn.
  if (summon_threshold(e) || leap_or_slam(e)) return;
  const f32 side = a->pos.x > h->actor.pos.x ? 1.0f : -1.0f;
  const f32 goal_x = h->actor.pos.x + side * e->attack_distance;
  const f32 dz = h->actor.pos.z - a->pos.z;
  bool pressed = false, close = false;
  if (!hero_jumping(h)) {
    if (fabsf(dz) >= a->depth_radius) {
      grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
      pressed = true;
    }
    const f32 dx = fabsf(goal_x - a->pos.x);
    // With an attack_distance of 60, the hero at 300 and himself at 415, the goal is 360 and dx is
    // 55: over 50, so he still walks, yet under 62, so he may strike while walking.
    if (dx > e->attack_distance - 10.0f) {
      grell_hold(e, goal_x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
      pressed = true;
      close = dx < 62.0f;
    } else {
      close = true;
    }
  }
  if (pressed && !close) return;
  static const i32 k_since[3] = {40, 30, 20};
  const i32 done = boss_phases_done(e);
  const i32 since = k_since[done < 0 ? 0 : done > 2 ? 2 : done];
  // A hero just hit gets a pause of 40 frames, 30 after one summon and 20 after two; while armour
  // frames run the pause is ignored.
  const bool open = h->frames_since_hit > since || boss_armour_frames(e) > 0;
  if (boss_recover_frames(e) > 0 || h->hold_timer > 0 || boss_hero_down(h) || hero_jumping(h) || !open) return;
  grell_press(e, PLAYER_ACTION_X);
  if (close) grell_press(e, PLAYER_ACTION_Y);
}

// ---- the think --------------------------------------------------------------------------

void summon_soldier(enemy_t* e) {
  const f32 cx = camera_x();
  const f32 x = cx + game_randf_range(-192.0f, 192.0f);
  f32 lo, hi;
  walkable_depth_range_at(x, &lo, &hi);
  const f32 z = lo + game_randf() * (hi - lo);
  const vec3 at = {x, 0.0f, z};
  boss_aim(e) = at;
  // Four bursts at the spot, one every fourth frame, are done within 16 frames, before the next
  // soldier at 30 resets the count.
  boss_tally(e) = 4;
  const vec3 still = {0.0f, 0.0f, 0.0f};
  fx_particles_emit(2, &at, &still, 100, 2.0f, 30, 0);
  camera_shake_set(0.0f, 5.0f);
  players_rumble_by_strength(5.0f);
  for (u32 i = 0; i < 10; i++) {
    fx_flame_t f;
    fx_flame_desc_defaults(&f);
    f.pos = vec3{x + game_randf_range(-20.0f, 20.0f), 30.0f + game_randf_range(-20.0f, 20.0f), z};
    fx_flame_spawn(&f);
  }
  sound_play_by_name("sfx_boss_brannoc_spawn_demon", nullptr);
  enemy_spawn_t req = {};
  req.position = vec3{x, 0.0f, z - 5.0f};
  req.type = boss_brannoc_soldier_type(boss_phases_done(e), boss_repeat_count(e));
  req.spawn_state = ENEMY_IDLE;
  req.encounter = encounter_find_active();
  enemy_t* s = (enemy_t*)entity_from_handle(enemy_try_spawn(&req));
  if (s) s->actor.facing = x > cx;
  // The count drops even when the spawn failed, so failed spawns cannot keep him summoning. The
  // last one releases the held animation and starts the hover, still invulnerable.
  if (--boss_repeat_count(e) <= 0) {
    boss_repeat_count(e) = 0;
    boss_hold_loop(e) = 0;
    boss_invulnerable(e) = 1;
    e->phase = BOSS_BRANNOC_HOVERING;
  }
}

u32 summon_step(enemy_t* e) {
  // Both timers run on the game's frame, not on his state, so the wait for the first soldier
  // depends on when the summon starts; the sixth comes 150 frames after the first.
  if (s_game.frame % 4 == 0) {
    vec3 sword;
    if (grell_anchor_world(e, "sword", &sword)) boss_brannoc_flame_burst(270.0f, sword, nullptr);
    if (boss_tally(e) > 0) {
      const vec3 aim = boss_aim(e);
      boss_brannoc_flame_burst(270.0f, vec3{aim.x + game_randf_range(-10.0f, 10.0f), 0.0f, aim.z}, nullptr);
      boss_tally(e)--;
    }
  }
  if (s_game.frame % 30 == 0 && boss_repeat_count(e) > 0) summon_soldier(e);
  return 1;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

void boss_brannoc_init(enemy_t* e) {
  e->on_vo_attack = boss_brannoc_vo_attack;
  e->on_vo_laugh = boss_brannoc_vo_laugh;
  e->on_vo_winning = boss_brannoc_vo_winning;
  e->on_fire = boss_brannoc_fire_fireball;
  e->on_summon = boss_brannoc_on_anim_end;
  e->on_defeat = boss_brannoc_on_defeat;
  e->on_think = boss_brannoc_on_think;
  e->on_anim_frame = boss_brannoc_on_anim_frame;
  boss_hold_loop(e) = 0;
  boss_bar(e) = 0;
  boss_phases_done(e) = 0;
  boss_brannoc_set_anims(e);
}

void boss_brannoc_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

u32 boss_brannoc_soldier_type(i32 summon, i32 left) {
  // The first summon sends 5, 0, 0, 0, 0, 0 and the second 5, 0, 6, 0, 6, 0, as left counts down
  // from 6.
  if (left == k_soldiers) return 5;  // the big fist leads every summon
  if (summon == 2) return left % 2 ? 0u : 6u;
  return 0;
}

void boss_brannoc_update(enemy_t* e) {
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) return;
  switch (e->phase) {
    case BOSS_BRANNOC_LEAVING: leave_step(e); return;  // the record may be gone
    case BOSS_BRANNOC_HOVERING: hover_step(e); break;
    case BOSS_BRANNOC_LEAPING:
      // A landing is acted on only while waves are enabled; until then he stays in the leaping
      // phase. The state set here plays the fireball animation.
      if (boss_grounded(e) && waves_enabled()) {
        enemy_set_state(e, ENEMY_COMBO_4);
        e->phase = BOSS_BRANNOC_FIGHTING;
        face_camera(e);
      }
      break;
    case BOSS_BRANNOC_FIGHTING:
      if (waves_enabled()) fight_step(e);
      break;
    default: break;
  }
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);
}

void boss_brannoc_attack_setup(enemy_t* e) {
  const u32 s = e->state;
  if (e->phase != BOSS_BRANNOC_LEAVING && !e->defeated && !boss_bar(e) && s != ENEMY_IDLE && s != ENEMY_TAUNT)
    boss_bar(e) = 1;
  if (s == ENEMY_IDLE) {
    // Idle is where the protection set for a slam ends; the hover keeps it, or he could be hurt
    // while his soldiers fight.
    if (e->phase != BOSS_BRANNOC_HOVERING) boss_invulnerable(e) = 0;
    screen_tint_set(k_white);
  } else if (s == ENEMY_AOE_ATTACK) {
    cap_hits(e);
    screen_tint_set(k_white);
  } else if (s == ENEMY_SUMMON) {
    cap_hits(e);
    boss_hold_loop(e) = 1;
    // The phase changes when the queued summon starts, not when it is queued; it takes him out of
    // fight_step and leaves the work to the think.
    e->phase = BOSS_BRANNOC_SUMMONING;
    screen_tint_set(k_summon_tint);  // the stage darkens for the summon
  } else {
    screen_tint_set(k_white);
  }
  if (s == ENEMY_IDLE && !e->defeated && !boss_invulnerable(e) && boss_stun_frames(e) > 0) {
    enemy_set_state(e, ENEMY_STUNNED);  // a stunned boss stays stunned until its stun ends
    return;
  }
  if (s == ENEMY_STUNNED) boss_flinches(e) = 1;
  if (s == ENEMY_RECOVER) face_camera(e);
  // The skeleton's attack table; the summon takes its "any other" row.
  grell_fill_attack(e, boss_attack_row(s == ENEMY_SUMMON ? (u32)ENEMY_IDLE : s));
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_brannoc_on_think(enemy_t* e) {
  boss_stagger_step(e, k_stagger_threshold);
  if (boss_growing(e)) {
    e->actor.scale += 0.02f;
    return 1;
  }
  if (e->state != ENEMY_SUMMON) return 0;
  return summon_step(e);
}

u32 boss_brannoc_on_anim_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_AOE_ATTACK) {
    const i32 hit = anim_find_tag((i32)a->anim, "hit");
    // The hit_stop test keeps the blow from landing again while he is held on that tick; without a
    // hit tag the slam has no area hit.
    if (hit >= 0 && a->tick == (u32)hit && a->hit_stop == 0) {
      camera_shake_set(30.0f, 30.0f);
      players_rumble_by_strength(30.0f);
      combat_hit_area(a->pos, &a->attack, 100.0f, 0);
      fx_embers_spawn(&a->pos, 5.0f, 12, 25);
    }
    return 0;
  }
  if (e->defeated && e->state == ENEMY_RECOVER) {
    // One tick before the end, at 39 of 40, he passes to the stun instead of getting up to fight;
    // a length of 0 does so at once.
    if (a->anim_length == 0 || a->tick + 1 >= a->anim_length) enemy_set_state(e, ENEMY_STUNNED);  // for good
    return 1;
  }
  return 0;
}

void boss_brannoc_on_anim_end(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state != ENEMY_SUMMON) return;
  if (boss_hold_loop(e)) {
    const i32 tag = anim_find_tag((i32)a->anim, "summon");  // he holds the raised sword
    // While the hold is on, passing the tag rewinds to 0, so the raise repeats until
    // summon_soldier releases it after the last soldier; then the animation runs out to idle.
    if (tag >= 0 && a->tick > (u32)tag) a->tick = a->next_tick = 0;
    return;
  }
  if (a->tick >= a->anim_length) enemy_set_state(e, ENEMY_IDLE);
}

u32 boss_brannoc_on_defeat(enemy_t* e) {
  actor_t* a = &e->actor;
  boss_defeat_start(e, k_name);
  boss_flinches(e) = 1;
  e->heavy = 0;  // he is knocked down by this hit
  a->hit_in.knockdown = 1;
  // The defeating hit itself is rewritten, so whichever blow ended the fight throws him with the
  // same 5 and 8; only its depth part is kept.
  a->hit_in.knockback = vec3{5.0f, 8.0f, a->hit_in.knockback.z};
  e->phase = BOSS_BRANNOC_DEFEATED;
  boss_defeat_finish("boss_brannoc", boss_brannoc_defeat_cutscene);
  return 0;
}

void boss_brannoc_fire_fireball(enemy_t* e) {
  actor_t* a = &e->actor;
  prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(a->queue, a->material, "brannoc_fireball", a->pos, a->facing));
  const f32 side = a->facing ? -1.0f : 1.0f;
  if (p) {
    // The bonus is added before the sign, so it speeds the ball up in both directions: after two
    // summons it is 0.5 faster, whether he faces left or right.
    p->motion_velocity.x = (p->motion_velocity.x + 0.25f * (f32)boss_phases_done(e)) * side;
    p->actor.attack.knockback = vec3{3.0f, 5.0f, 0.0f};
    p->rotation_speed *= side;
    p->actor.attack.source = enemy_entity(e);  // its hits count as his
  }
  if (fx_sprite_count() < 2000) fx_sprite_spawn_once("fx_brannoc_fire_swing", a->pos, a->queue, a->material, 27500, 1.0f);
  sound_play_at_actor("sfx_boss_brannoc_fireball", a, nullptr);
}

void boss_brannoc_flame_burst(f32 angle, vec3 point, const vec3* second) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = (i32)point.x;
  // Depth minus height gives the screen row: a point at z 250 and y 40 starts at row 210 and is
  // drawn at depth 29790.
  d.start_y = (i32)(point.z - point.y);
  if (second) {
    d.target_x = (i32)second->x;
    d.target_y = (i32)(second->z - second->y);
  }
  d.texture = nullptr;
  d.glow_colour_1 = 0xFFFFC800u;
  d.glow_colour_2 = 0x80FF3214u;
  d.segment_count = 25;
  d.heading = angle;
  d.segment_length = 16.0f;
  d.width = 3.0f;
  d.jaggedness = 0.75f;
  d.thin_range = 0.1f;
  d.start_taper = 2;
  d.end_taper = 3;
  d.branch_interval = 5;
  d.level = 2;
  d.start_cap = d.end_cap = 0;
  fx_burst_spawn(2, 1, (i32)(30000.0f - (f32)d.start_y), &d);
}

void boss_brannoc_defeat_cutscene() { cutscene_start("cs_ep1_brannoc_1", nullptr); }

void boss_brannoc_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_brannoc_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_brannoc_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }
