// The skeleton boss: what its three phases share (set-up, animations, the
// attack table, the stagger rule, voice lines, the phase hand-over, the final
// defeat), its first phase, which walks up, thrusts and slashes, jumps to the
// far side of the screen and three times splits into clones, and its second,
// which assembles from its bones, keeps away, breathes fire and spends four
// health thresholds on hover lasers and bone barrages.
#include "bosses/boss_ossvek.h"

#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/bosses.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/grell_common.h"
#include "fx/fx.h"
#include "fx/fx_bones.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "particles/particles.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const char k_name[] = "ossvek";
const f32 k_stagger_threshold = 6.0f;
const u32 k_dark_tint = 0xFF404040u;
const u32 k_grey = 0xFF808080u;
const i32 k_split_frames = 120;
const f32 k_clone_floor_inset = 12.0f;  // a hero keeps 10 pixels inside the floor's edge; a copy a little more

// ---- set-up -----------------------------------------------------------------------------

const grell_anim_name_t k_phase1_anims[] = {
    {ENEMY_IDLE, "ossvek_idle"},         {ENEMY_WALK, "ossvek_walk"},        {ENEMY_JUMP, "ossvek_jump"},
    {ENEMY_FALL, "ossvek_fall"},         {ENEMY_LAND, "ossvek_land"},        {ENEMY_ATTACK_1, "ossvek_thrust"},
    {ENEMY_ATTACK_2, "ossvek_slash"},    {ENEMY_HIT_LOW, "ossvek_hit_low"},  {ENEMY_HIT_HIGH, "ossvek_hit_high"},
    {ENEMY_HIT_BACK, "ossvek_hit_high"}, {ENEMY_TELEGRAPH, "ossvek_twirl"},  {ENEMY_STUNNED, "ossvek_stunned_arms"},
    {ENEMY_DEATH, "ossvek_hit_high"},    {ENEMY_TAUNT, "ossvek_twirl"},      {ENEMY_SUMMON, "ossvek_twirl"},
};
// The second body has no hands, and its ENEMY_SUMMON and ENEMY_ATTACK_2 entries serve the
// health-threshold specials: the cone pose for the hover laser, the twirl for the bone barrage.
// ENEMY_ATTACK_1 is the fire breath.
const grell_anim_name_t k_phase2_anims[] = {
    {ENEMY_IDLE, "ossvek_idle_no_hands"},     {ENEMY_WALK, "ossvek_walk_no_hands"},
    {ENEMY_JUMP, "ossvek_jump_no_hands"},     {ENEMY_FALL, "ossvek_fall_no_hands"},
    {ENEMY_LAND, "ossvek_land_no_hands"},     {ENEMY_ATTACK_1, "ossvek_attack_no_hands"},
    {ENEMY_ATTACK_2, "ossvek_twirl_no_hands"}, {ENEMY_TELEGRAPH, "ossvek_twirl_no_hands"},
    {ENEMY_RECOVER, "ossvek_recover"},        {ENEMY_HIT_LOW, "ossvek_hit_low_no_hands"},
    {ENEMY_HIT_HIGH, "ossvek_hit_high_no_hands"}, {ENEMY_HIT_BACK, "ossvek_hit_high_no_hands"},
    {ENEMY_STUNNED, "ossvek_stunned"},        {ENEMY_SUMMON, "ossvek_cone_no_hands"},
};
// The floating head has only two animations, so states that differ in behaviour share a picture
// here. Code that needs to tell them apart must read the state, not the animation.
const grell_anim_name_t k_phase3_anims[] = {
    {ENEMY_IDLE, "ossvek_idle_no_body"},         {ENEMY_WALK, "ossvek_idle_no_body"},
    {ENEMY_RECOVER, "ossvek_idle_no_body"},      {ENEMY_ATTACK_1, "ossvek_attack_no_body"},
    {ENEMY_ATTACK_2, "ossvek_attack_no_body"},   {ENEMY_QUICKCOMBO, "ossvek_attack_no_body"},
    {ENEMY_COMBO_4, "ossvek_attack_no_body"},    {ENEMY_COMBO_5, "ossvek_attack_no_body"},
    {ENEMY_KNOCKDOWN, "ossvek_attack_no_body"},  {ENEMY_DEATH, "ossvek_attack_no_body"},
};

// ---- heroes -----------------------------------------------------------------------------


// A hero that may be attacked now: not protected, not down, not jumping and
// not hit within `since` ticks.
bool open_to_attack(const hero_t* h, i32 since) {
  // The hit test is strict: with `since` at 30, a hero hit 30 ticks ago is still spared and one
  // hit 31 ticks ago may be attacked.
  return h->hold_timer <= 0 && !boss_hero_down(h) && h->state != HERO_STATE_JUMP && h->frames_since_hit > since;
}


// ---- phase 1 ----------------------------------------------------------------------------

struct clone_place_t {
  // A place is an angle and a distance from the boss, with the depth part halved when it is used:
  // {30, 125} lies about 108 to the right and 31 deeper.
  f32 degrees, radius;
};
const clone_place_t k_split_0[] = {{-30, 125}, {30, 125}, {150, 125}, {210, 125}};
const clone_place_t k_split_1[] = {{270, 125}, {342, 125}, {54, 125}, {126, 125}, {198, 125}};
// The mixed radii make a zigzag row instead of a ring: x offsets of about -169, -113, -56, 56, 113
// and 169, with depth offsets alternating between -31, 21 and -10 on each side.
const clone_place_t k_split_2[] = {{200, 180}, {160, 120}, {200, 60}, {340, 60}, {20, 120}, {340, 180}};
struct clone_split_t {
  const clone_place_t* places;
  u32 count;
};
// Indexed by the number of splits already done. Each count is written by hand and bounds the loop
// over its places, so it must match the length of its array.
const clone_split_t k_splits[3] = {{k_split_0, 4}, {k_split_1, 5}, {k_split_2, 6}};

f32 mid_depth(f32 x) {
  f32 lo, hi;
  walkable_depth_range_at(x, &lo, &hi);
  return (lo + hi) * 0.5f;
}

// A copy stands where heroes can line up with it: its place's depth is held inside the floor at its x by
// the spacing that keeps a hero off the floor's edge. A copy beyond the edge could never be struck, and
// the next split waits for every copy to break, so the fight could not be won.
f32 clone_depth_on_floor(f32 x, f32 z) {
  f32 lo, hi;
  walkable_depth_range_at(x, &lo, &hi);
  // At a depth of 24 or less the two inset limits would meet or cross and leave no range to clamp
  // to. The negated test also catches a range that is not a number. On a floor from 150 to 250, a
  // depth of 140 becomes 162 and 245 becomes 238.
  if (!(hi - lo > 2.0f * k_clone_floor_inset)) return z;  // no floor there (or too narrow to hold it to)
  return fminf(fmaxf(z, lo + k_clone_floor_inset), hi - k_clone_floor_inset);
}

// Called by split_step once the boss stands at the screen centre and no earlier copy is left.
void spawn_clones(enemy_t* boss) {
  i32 split = boss_special_count(boss);
  if (split < 0 || split >= 3) return;  // a split number from a stream is checked before it indexes
  // Counted here, when the copies really appear, and not when the threshold is passed. ai_phase1
  // reads the same number to choose the next threshold.
  boss_special_count(boss) = split + 1;
  screen_tint_set(k_dark_tint);
  sound_play_at_actor("sfx_boss_ossvek_clones_appear", &boss->actor, nullptr);
  boss->state_frames = 0;
  // A countdown above 0 also tells split_step that the boss has finished walking to the centre, so
  // the split is not started again.
  boss_countdown(boss) = k_split_frames;
  const clone_split_t& s = k_splits[split];
  for (u32 i = 0; i < s.count; i++) {
    f32 r = s.places[i].degrees * 3.14159265f / 180.0f;
    // The offset in depth is halved, which flattens each ring into an ellipse on the floor.
    vec3 place = {boss->actor.pos.x + s.places[i].radius * cosf(r), 0.0f,
                  boss->actor.pos.z + 0.5f * s.places[i].radius * sinf(r)};
    place.z = clone_depth_on_floor(place.x, place.z);
    enemy_spawn_t req = {};
    // Every copy starts inside the boss; split_step then slides it out to its place, kept in
    // boss_dest.
    req.position = boss->actor.pos;
    req.type = BOSS_OSSVEK_PHASE_1;
    req.spawn_state = ENEMY_SUMMON;
    req.encounter = -1;
    enemy_t* c = (enemy_t*)entity_from_handle(enemy_try_spawn(&req));
    // A copy that could not be spawned is skipped, and the split goes on with fewer.
    if (!c) continue;
    c->is_boss = 1;
    // `is_boss` together with `fragile` is what marks a copy. boss_ossvek_find_main passes over
    // such records and boss_ossvek_clones_alive looks for them.
    c->fragile = 1;
    boss_hold_loop(c) = 1;
    boss_countdown(c) = k_split_frames;
    boss_invulnerable(c) = 1;
    c->phase = 5;
    memcpy(c->actor.state_anims, boss->actor.state_anims, sizeof c->actor.state_anims);
    c->actor.facing = boss->actor.facing;
    boss_dest(c) = place;
  }
}

// Swaps the real skeleton's place with clone number r mod the clone count.
void shuffle_clones(enemy_t* boss, u32 r) {
  u32 count = 0;
  s_enemy_pool.walk([&](enemy_t* o) { count += o->is_boss && o->fragile; });
  if (count == 0) return;
  // The pick is an index in pool order, so the second walk must apply the same filter as the
  // count. With 5 copies, r = 13 picks index 3, the fourth copy found.
  u32 pick = r % count, n = 0;
  enemy_t* chosen = nullptr;
  s_enemy_pool.walk([&](enemy_t* o) {
    if (!(o->is_boss && o->fragile)) return;
    if (n++ == pick) chosen = o;
  });
  if (!chosen) return;
  vec3 at = boss->actor.pos;
  // Only x and z are exchanged; each keeps its own height.
  boss->actor.pos.x = chosen->actor.pos.x;
  boss->actor.pos.z = chosen->actor.pos.z;
  chosen->actor.pos.x = at.x;
  chosen->actor.pos.z = at.z;
}

// Runs for the boss and for each copy when its own countdown ends. The caller moves to phase 6
// first, then goes on only if no copy is still in another phase, so the skeletons become
// vulnerable together and no place is swapped while a copy is still sliding.
void end_split_countdown(enemy_t* e) {
  screen_tint_set(0xFFFFFFFFu);
  boss_hold_loop(e) = 0;
  e->phase = 6;
  bool all_done = true;
  s_enemy_pool.walk([&](enemy_t* o) { all_done = all_done && !(o->is_boss && o->fragile && o->phase != 6); });
  if (!all_done) return;
  s_enemy_pool.walk([](enemy_t* o) {
    if (o->is_boss) boss_invulnerable(o) = 0;
  });
  u32 r = game_rand();
  // One time in ten the boss stays where it split, so the middle place is not always wrong. This
  // return also leaves the eye-twinkle timer as it was.
  if (r % 10 == 0) return;
  enemy_t* boss = boss_ossvek_find_main();
  if (!boss) return;
  shuffle_clones(boss, game_rand());
  // Delays the next eye twinkle, the sign that gives the real skeleton away, by 120 to about 240
  // ticks after the swap.
  boss_special_frames(boss) = 120 + (i32)(120.0f * game_randf());
}

// Drives ENEMY_SUMMON in phase 5 for boss and copies alike. The boss first walks to the centre and
// spawns the copies, then everyone counts down 120 ticks while the copies slide apart.
u32 split_step(enemy_t* e) {
  if (e->phase != 5) return 1;
  actor_t* a = &e->actor;
  if (s_game.frame % 20 == 0) fx_motion_spawn(3, a->pos);
  enemy_t* boss = boss_ossvek_find_main();
  if (e->fragile) {
    if (boss) {
      // The place is worked out afresh from the boss's position each tick: at tick 60 a copy is
      // halfway out, and from tick 120 on it stays at its destination. Without a boss it stands
      // still, but its countdown still runs.
      f32 t = fminf((f32)e->state_frames / 120.0f, 1.0f);
      a->pos.x = boss->actor.pos.x + (boss_dest(e).x - boss->actor.pos.x) * t;
      a->pos.z = boss->actor.pos.z + (boss_dest(e).z - boss->actor.pos.z) * t;
    }
  } else if (boss_countdown(e) == 0) {
    f32 tx = camera_x(), tz = mid_depth(tx);
    auto approach = [](f32& v, f32 target) {
      // The last step snaps to the target, so the exact comparison below can come true; a distance
      // of 5 goes 5, 3, 1, 0. Without the snap the boss could step back and forth around the
      // centre for ever.
      if (fabsf(target - v) <= 2.0f) v = target;
      else v += target > v ? 2.0f : -2.0f;
    };
    approach(a->pos.x, tx);
    approach(a->pos.z, tz);
    // If copies of the previous split are still about, the boss waits at the centre until the last
    // one has gone.
    if (a->pos.x == tx && a->pos.z == tz && !boss_ossvek_clones_alive()) spawn_clones(e);
    return 1;
  }
  // The test for a positive value makes the end run on the step from 1 to 0 and not again on later
  // ticks at 0.
  if (boss_countdown(e) > 0 && --boss_countdown(e) == 0) end_split_countdown(e);
  return 1;
}

void swoosh(enemy_t* e) {
  actor_t* a = &e->actor;
  i32 tick = anim_find_tag((i32)a->anim, "swoosh");
  // The projectile leaves on the one tick that carries the tag; an animation without the tag
  // throws nothing.
  if (tick < 0 || (u32)tick != a->tick) return;
  entity_handle_t h = prop_try_spawn(a->queue, a->material, "ossvek_swoosh", a->pos, a->facing);
  sound_play_at_actor("sfx_boss_ossvek_swipe_prj", a, nullptr);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p) return;
  // An unset direction is taken from the facing, where a nonzero facing means left (-1). The
  // prop's motion and spin are then multiplied by it, so the prop type's own values describe a
  // throw to the right.
  if (a->attack.direction == 0) a->attack.direction = a->facing ? -1 : 1;
  f32 side = (f32)a->attack.direction;
  p->motion_velocity.x *= side;
  p->rotation_speed *= side;
  p->actor.attack.knockback = vec3{3.0f, 5.0f, 0.0f};
  p->actor.attack.source = enemy_entity(e);  // its hits count as the boss's
}

u32 think_phase1(enemy_t* e) {
  if (e->state == ENEMY_ATTACK_2) {
    swoosh(e);
    return 0;
  }
  if (e->state == ENEMY_SUMMON) return split_step(e);
  if (e->phase != 6) return 0;
  if (boss_ossvek_clones_alive()) {
    // While any copy exists, only a dying copy needs work here: it fades out through its death
    // animation.
    if (!e->fragile || e->state != ENEMY_DEATH) return 0;
    actor_t* a = &e->actor;
    a->material = 9;  // the render layer of a fading clone
    // The opacity falls from 255 to 64: at tick 10 of 20 it is 255 - 95 = 160. The arithmetic is
    // unsigned and would wrap below zero well past the end of the animation, so the next line pins
    // it to 64 from there on.
    u32 alpha = a->anim_length > 0 ? 255u - 191u * e->state_frames / a->anim_length : 64u;
    if (e->state_frames >= a->anim_length) alpha = 64u;
    a->colour = (a->colour & 0x00FFFFFFu) | (alpha << 24);
    return 1;
  }
  // The last copy has gone, so the boss returns to ordinary fighting, where the next threshold can
  // be checked.
  e->phase = 0;
  return 1;
}

// Steers by holding and pressing player actions. With `walk` (phase 0) it closes in and attacks
// only on a tick without movement; without it (phase 6) it stands still and strikes a hero who is
// already lined up, near enough and not in a combo.
void approach_and_attack(enemy_t* e, hero_t* h, bool walk, i32 since) {
  actor_t* a = &e->actor;
  f32 side = a->pos.x > h->actor.pos.x ? 1.0f : -1.0f;
  f32 goal_x = h->actor.pos.x + side * e->attack_distance;
  f32 dz = h->actor.pos.z - a->pos.z;
  if (walk) {
    bool moved = false;
    if (fabsf(dz) >= a->depth_radius) {
      grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
      moved = true;
    }
    // The goal lies one attack distance from the hero on the boss's own side, and the slack is
    // wide. With an attack distance of 60 it walks in when more than 110 away, backs off when
    // nearer than 10 and otherwise stands.
    if (fabsf(goal_x - a->pos.x) > e->attack_distance - 10.0f) {
      grell_hold(e, goal_x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
      moved = true;
    }
    if (moved) return;
  } else if (fabsf(dz) >= a->depth_radius || fabsf(goal_x - a->pos.x) >= 55.0f ||
             (h->state >= HERO_STATE_COMBO_1 && h->state <= HERO_STATE_COMBO_4)) {
    return;
  }
  if (boss_recover_frames(e) > 0) return;
  // While walking, a boss with armour may also attack a jumping or recently hit hero; the hero
  // must still be unprotected and not down.
  if (open_to_attack(h, since) || (walk && boss_armour_frames(e) > 0 && h->hold_timer <= 0 && !boss_hero_down(h)))
    grell_press(e, PLAYER_ACTION_X);
}

// The phase decides what runs: 0 is ordinary fighting, 3 the jump, 5 the split and 6 the time
// after it while copies remain. An unfinished action sequence or the growing-in comes first and
// skips all of them.
void ai_phase1(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) return;
  if (e->phase == 3) {
    if (e->state == ENEMY_FALL && e->state_frames == 1) {
      if (hero_t* h = boss_nearest_hero(e)) {
        f32 cx = camera_x();
        // Moves the falling boss to the side of the screen opposite the nearest hero and turns it
        // to face inward. With the centre at 400 and the hero at 300, it comes down at 592 facing
        // left.
        bool right_of = cx > h->actor.pos.x;
        a->pos.x = right_of ? cx + 192.0f : cx - 192.0f;
        a->facing = right_of;
        a->pos.z = h->actor.pos.z;
      }
    } else if (e->state == ENEMY_LAND && !e->has_queued_state) {
      // The landing leads straight into the slash, whose swoosh flies across the screen. The test
      // for an already queued state keeps this from replacing one.
      e->queued_state = ENEMY_ATTACK_2;
      e->queued_velocity = vec3{0, 0, 0};
      e->has_queued_state = 1;
      e->phase = 0;
      sound_play_at_actor("sfx_boss_ossvek_land", a, nullptr);
    } else if (e->state != ENEMY_JUMP && e->state != ENEMY_FALL && e->state != ENEMY_LAND) {
      // The jump was broken off by some other state; without this reset the boss would stay in
      // phase 3 and never pick a new action.
      e->phase = 0;
    }
  }
  bool ready = boss_grounded(e) && waves_enabled();
  if (e->phase == 6 && ready) {
    hero_t* h = boss_nearest_hero(e);
    if (h) {
      a->related = actor_entity(&h->actor);
      // The real skeleton gives itself away by taking more than 10 damage: it goes back to walking
      // and attacking, even while copies are left.
      if (!e->fragile && boss_damage_window(e) > 10.0f) {
        boss_damage_window(e) = 0.0f;
        enemy_set_state(e, ENEMY_IDLE);
        e->phase = 0;
        return;
      }
      approach_and_attack(e, h, false, 40);
    }
  } else if (e->phase == 0 && ready) {
    hero_t* h = boss_live_hero(a->related);
    // The previous target is kept while it can still be fought; only when it is missing, down or
    // out is the nearest hero chosen.
    if (!h || boss_hero_down(h) || boss_hero_out(h)) h = boss_nearest_hero(e);
    if (!h) return;
    a->related = actor_entity(&h->actor);
    static const f32 k_thresholds[3] = {0.75f, 0.5f, 0.25f};
    i32 split = boss_special_count(e);
    // Only the threshold of the next split is compared. With 200 health the marks are 150, 100 and
    // 50, and a blow that takes the boss from 200 to 40 still leads to all three splits, one after
    // another.
    if (!e->fragile && split >= 0 && split < 3 && e->health < k_thresholds[split] * e->max_health) {
      sound_play_at_actor("sfx_boss_ossvek_twirl_seq", a, nullptr);
      // Drops a waiting state, such as the slash queued by a landing, so that it does not follow
      // in place of the split.
      e->has_queued_state = 0;
      enemy_set_state(e, ENEMY_SUMMON);
      e->phase = 5;
      // Makes boss_ossvek_on_anim_end loop the twirl instead of returning to idle, since the walk
      // and the countdown outlast one animation. end_split_countdown clears it.
      boss_hold_loop(e) = 1;
      boss_invulnerable(e) = 1;
      if (e->hits_taken > 9) e->hits_taken = 9;
      boss_damage_window(e) = 0.0f;
      return;
    }
    if ((e->state == ENEMY_IDLE || e->state == ENEMY_WALK) && boss_action_frames(e) == 0) {
      // The next jump comes after 300 to 419 ticks.
      boss_action_frames(e) = 300 + (i32)(game_rand() % 120);
      enemy_set_state(e, ENEMY_JUMP);
      a->vel.y = 20.0f;
      e->phase = 3;
      sound_play_at_actor("sfx_boss_ossvek_jump", a, nullptr);
      return;
    }
    approach_and_attack(e, h, true, 30);
  }
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);
}

// Makes the eye of the real skeleton twinkle while it idles among its copies. The timer in
// boss_special_frames has two uses: above 0 it is a wait, and from 0 downward its negative is the
// twinkle frame to draw, so 0, -1, -2 show frames 0, 1, 2.
u32 frame_phase1(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->fragile || e->phase != 6 || e->state != ENEMY_IDLE || boss_special_frames(e) > 0) return 0;
  i32 twinkle = anim_find("ossvek_eye_twinkle");
  i32 frame = -boss_special_frames(e);
  i32 start = anim_get_frame_start(twinkle, frame);
  vec3 eye;
  if (twinkle >= 0 && start >= 0 && grell_anchor_world(e, "eye", &eye)) {
    const sprite_t* sprite = anim_get_sprite(twinkle, start);
    if (sprite) {
      draw_sprite_simple(a->queue, sprite, (u16)a->material, (u16)(a->depth - 1), eye.x, eye.z - eye.y, 0.0f, 1.0f,
                         1.0f, a->facing, 0xFFFFFFFFu);
    }
    // No further frame means the twinkle is over, and a new wait of 120 to about 240 ticks begins.
    if (anim_get_frame_start(twinkle, frame + 1) < 0) boss_special_frames(e) = 120 + (i32)(120.0f * game_randf());
  }
  boss_special_frames(e)--;
  return 0;
}

// ---- phase 2 ----------------------------------------------------------------------------

// A "sound_emitter" prop at `at` playing the loop `sound`, kept as the boss's attached prop.
void attach_loop(enemy_t* e, vec3 at, const char* sound) {
  // The old emitter goes first, so that the boss holds only one loop at a time and the handle of a
  // running one is not overwritten.
  boss_drop_attached(e);
  boss_attached(e) = boss_loop_emitter(e, at, sound, 1000.0f);
}

// The puff of bone dust the skeleton leaves where it assembles or jumps to, 40 above `at`.
void poof(vec3 at, i32 depth) {
  particle_options_t o;
  particle_options_set_defaults(&o);
  o.x = at.x;
  o.y = at.y + 40.0f;
  o.z = at.z;
  o.depth = depth;
  spawn_particle_effect("ossvek_poof", &o);
}

void throw_bone(enemy_t* e, f32 degrees, f32 speed) {
  actor_t* a = &e->actor;
  vec3 at = {a->pos.x, a->pos.y + 20.0f, a->pos.z};
  prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(a->queue, a->material, "ossvek_bone_projectile", at, 0));
  if (a->attack.direction == 0) a->attack.direction = 1;
  if (!p) return;
  f32 r = degrees * 3.14159265f / 180.0f;
  p->has_constant_motion = 1;
  p->physics_object = 0;
  // Depth speed is halved, so a ring of bones spreads as a flat ellipse. At 45 degrees and speed 3
  // a bone moves about 2.12 in x and 1.06 in z per tick.
  p->motion_velocity = vec3{speed * cosf(r), 0.0f, 0.5f * speed * sinf(r)};
  p->rotation_speed = 0.0f;
  p->destroy_on_world_collision = 1;
  p->actor.attack.knockback = vec3{3.0f, 0.0f, 0.0f};
  p->actor.attack.source = enemy_entity(e);
  prop_afterimage_t& t = p->afterimage;  // a fading trail every 2 ticks
  t.start_colour = 0xFFE81880u;
  t.end_colour = 0x80B80850u;
  t.scale = 1.0f;
  t.layer = 10;
  t.lifetime = 16;
  t.interval = 2;
  t.hero_tint = -1;
  t.fade = 1;
  t.enabled = 1;
}

// Works like ai_phase1 but keeps its distance. Phase 3 is the evasive jump, 7 the laser and 8 the
// barrage; the last two are run by think_phase2 and only started here.
void ai_phase2(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) {
    a->scale += 0.02f;
    return;
  }
  if (e->phase == 3) {
    if (e->state == ENEMY_FALL && e->state_frames == 1) {
      if (hero_t* h = boss_nearest_hero(e)) {
        f32 cx = camera_x();
        bool right_of = cx > h->actor.pos.x;
        f32 r = game_randf();
        // The landing spot is random between the centre and 192 pixels out, on the side away from
        // the hero: centre 400, hero at 300 and r = 0.5 give 496.
        a->pos.x = right_of ? cx + 192.0f * r : cx - 192.0f * r;
        a->facing = right_of;
        a->pos.z = h->actor.pos.z;
      }
    } else if (e->state == ENEMY_LAND && !e->has_queued_state) {
      e->phase = 0;
      // Ends the invulnerability given at take-off. No attack is queued here, unlike the first
      // phase's landing.
      boss_invulnerable(e) = 0;
      sound_play_at_actor("sfx_boss_ossvek_land", a, nullptr);
    }
  }
  // The one-pass loop lets `break` skip the fighting code and still reach the blocked-by-prop
  // check at the end.
  if (e->phase == 0 && waves_enabled()) do {
    hero_t* h = boss_live_hero(a->related);
    if (!h || boss_hero_down(h) || boss_hero_out(h)) h = boss_nearest_hero(e);
    if (!h) break;
    a->related = actor_entity(&h->actor);
    static const f32 k_thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f};
    i32 n = boss_special_count(e);
    // The specials alternate by index: 0 and 2 (80 and 40 % health) are lasers, 1 and 3 (60 and 20
    // %) barrages, the first a spiral and the second rings.
    if (n >= 0 && n < 4 && e->health < k_thresholds[n] * e->max_health) {
      e->has_queued_state = 0;
      enemy_set_state(e, ENEMY_TELEGRAPH);
      bool laser = n == 0 || n == 2;
      e->phase = laser ? 7 : 8;
      // The twirl plays first as a warning and the special waits as the queued state. think_phase2
      // starts it only when this state and the phase set above match.
      e->queued_state = laser ? ENEMY_SUMMON : ENEMY_ATTACK_2;
      e->queued_velocity = vec3{0, 0, 0};
      e->has_queued_state = 1;
      if (!laser) boss_barrage_mode(e) = n == 1 ? 0 : 1;
      boss_invulnerable(e) = 1;
      boss_special_count(e) = n + 1;
      return;
    }
    f32 cx = floorf(camera_x());
    f32 side = a->pos.x > h->actor.pos.x ? 1.0f : -1.0f;
    f32 want_x = floorf(h->actor.pos.x + side * 200.0f);
    // Wants to stand 200 pixels from the hero on its own side, but no further than 192 from the
    // screen centre. With the centre at 400, a hero at 500 and the boss to the right, 700 becomes
    // 592.
    want_x = fminf(fmaxf(want_x, cx - 192.0f), cx + 192.0f);
    f32 dz = h->actor.pos.z - a->pos.z;
    if (fabsf(dz) >= a->depth_radius) grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
    if (fabsf(want_x - a->pos.x) > 10.0f) grell_hold(e, want_x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
    if ((e->state == ENEMY_IDLE || e->state == ENEMY_WALK) && boss_action_frames(e) == 0) {
      // The timer is set before the choice is made, so a tick on which the hero is not open to
      // attack also costs a wait of 60 to 179 ticks.
      boss_action_frames(e) = 60 + (i32)(game_rand() % 120);
      if (fabsf(h->actor.pos.x - a->pos.x) < 80.0f) {
        enemy_set_state(e, ENEMY_JUMP);
        boss_invulnerable(e) = 1;
        a->vel.y = 20.0f;
        e->phase = 3;
        sound_play_at_actor("sfx_boss_ossvek_jump", a, nullptr);
        return;
      }
      bool armoured = boss_armour_frames(e) > 0;
      if (boss_recover_frames(e) <= 0 && (open_to_attack(h, 40) || (armoured && h->hold_timer <= 0 && !boss_hero_down(h))))
        enemy_set_state(e, ENEMY_ATTACK_1);
    }
  } while (false);
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);
}

// The bone barrage: the boss stands at the centre, bones turn out in a spiral or rings.
u32 barrage_step(enemy_t* e) {
  actor_t* a = &e->actor;
  u32 f = e->state_frames;
  if (!boss_hold_loop(e)) {  // the first tick: the hold is set here and cleared only at the end
    boss_hold_loop(e) = 1;
    f32 cx = camera_x();
    a->pos = vec3{cx, 0.0f, mid_depth(cx)};
    poof(a->pos, 30001 - a->depth);
    attach_loop(e, a->pos, "sfx_boss_ossvek_blast_loop");
    return 1;
  }
  if (f >= 360) {
    // Undoes all that the start set up: invulnerability, the held pose, the phase and the attached
    // loop. A new way out of the barrage has to do the same.
    boss_invulnerable(e) = 0;
    boss_hold_loop(e) = 0;
    e->phase = 0;
    boss_drop_attached(e);
    sound_play_at_actor("sfx_boss_ossvek_blast_end", a, nullptr);
    return 1;
  }
  if (f <= 30) return 1;
  u32 frame = s_game.frame;
  if (frame % 20 == 0) fx_motion_spawn(3, a->pos);
  if (boss_barrage_mode(e) == 0) {
    // One bone every 3 frames, each turned 12 degrees further: 30 bones and 90 frames make a full
    // turn. The angle follows the game frame, so the spiral does not start at a fixed angle.
    if (frame % 3 == 0) throw_bone(e, (f32)((4u * frame) % 360u), 3.0f);
  } else if (frame % 60 == 0) {
    // A ring of 36 bones, 10 degrees apart, once every 60 frames.
    for (u32 d = 0; d < 360; d += 10) throw_bone(e, (f32)d, 3.0f);
  }
  return 1;
}

// The hover laser: the boss hangs above the centre and its eye's beam sweeps
// the screen from the left edge to the right over ticks 30 to 120.
u32 laser_step(enemy_t* e) {
  actor_t* a = &e->actor;
  u32 f = e->state_frames;
  f32 cx = camera_x();
  if (!boss_hold_loop(e)) {  // the first tick: the hold is set here and cleared only at the end
    boss_hold_loop(e) = 1;
    vec3 was = a->pos;
    a->pos = vec3{cx, 125.0f, 225.0f};
    e->flying = 1;  // it hangs there: no gravity while the beam sweeps
    particle_options_t o;
    particle_options_set_defaults(&o);
    o.x = a->pos.x;
    o.y = a->pos.y;
    o.z = a->pos.z;
    o.depth = 29776;
    spawn_particle_effect("ossvek_hover_mist", &o);
    hero_t* h = boss_live_hero(a->related);
    // The target's position is stored once, and the sweep uses only its depth. The beam stays on
    // that line, so a hero can step out of it.
    boss_aim(e) = h ? h->actor.pos : vec3{cx - 240.0f, 0.0f, 225.0f};
    poof(a->pos, a->depth);
    attach_loop(e, was, "sfx_boss_ossvek_laser_loop");
    sound_play_at_actor("sfx_boss_ossvek_laser_blast", a, nullptr);
  }
  if (f >= 120) {
    particle_destroy_hover_mist();
    e->flying = 0;
    boss_hold_loop(e) = 0;
    // Leaves the hover by falling. Flight is switched off before this and the velocity cleared
    // after it, so the drop starts from rest.
    enemy_set_state(e, ENEMY_FALL);
    e->phase = 0;
    boss_invulnerable(e) = 0;
    sound_play_at_actor("sfx_boss_ossvek_laser_blast", a, nullptr);
    boss_drop_attached(e);
    a->vel = vec3{0, 0, 0};
    return 1;
  }
  a->vel = vec3{0, 0, 0};
  const f32 aim_z = boss_aim(e).z;
  vec3 eye;
  if (grell_anchor_world(e, "eye", &eye)) {  // a frame without its eye shows no beam
    f32 ex = eye.x, ey = eye.z - eye.y;
    f32 end_x, end_y;
    // For the first 30 ticks the beam only grows from the eye toward the left edge, up to 75
    // pixels (37.5 at tick 15), and hits nothing. The length test avoids dividing by zero.
    if (f < 30) {
      f32 dx = (cx - 240.0f) - ex, dy = aim_z - ey;
      f32 len = sqrtf(dx * dx + dy * dy);
      f32 reach = 75.0f * (f32)f / 30.0f;
      end_x = len > 0.0f ? ex + dx / len * reach : ex;
      end_y = len > 0.0f ? ey + dy / len * reach : ey;
    } else {
      // The sweep takes 90 ticks, slow at both ends, and passes the screen centre at tick 75. Hits
      // are tested around the beam's end on the floor, not along its length.
      end_x = math_ease_clamped((f32)f, 30.0f, 120.0f, cx - 240.0f, cx + 240.0f, MATH_EASE_QUAD_IN_OUT);
      end_y = aim_z;
      vec3 end = {end_x, 0.0f, aim_z};
      vec3 up = {0.0f, 0.0f, 0.0f};
      fx_particles_emit(2, &end, &up, 10, 5.0f, 50, 0);
      combat_hit_area(end, &a->attack, 30.0f, 0);
    }
    draw_capsule(2, 3, 0, ex, ey, end_x, end_y, 1.0f, 0xFF0000C8u, 0.0f, 0.0f, 0);
  }
  return 1;
}

u32 think_phase2(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_RECOVER) {
    if (!e->type_flag) {  // the first tick of the assembly: the bones fly in once
      e->type_flag = 1;
      fx_bone_burst_spawn(a, 0.0f, 1);
    }
    // The body fades in over the gathering bones from tick 60 to the end of the animation.
    if (const sprite_t* body = sprite_find_by_name("bosses/ossvek/idle_2_02")) {
      // With a length of 100, tick 80 gives 255 * 20 / 40 = 127. The division is reached only when
      // f is above 60 and below the length, so its divisor cannot be zero.
      const u32 len = a->anim_length, f = e->state_frames;
      u32 alpha = 255;  // from the end on, also for an animation of 60 ticks or fewer
      if (f < len && f <= 60) alpha = 0;
      else if (f < len) alpha = (u32)(255.0f * (f32)(f - 60) / (f32)(len - 60));
      draw_sprite_centered(a->queue, body, 10, 30001, a->pos.x, a->pos.z - a->pos.y, 0.0f, 1.0f, 1.0f, a->facing, 0,
                           (alpha << 24) | 0x00FFFFFFu);
    }
    return 1;
  }
  if (e->state == ENEMY_ATTACK_1 && e->state_frames == 0) {
    // The breath is aimed once, at its first tick; its fireballs keep going to that spot even if
    // the hero moves away.
    if (hero_t* h = boss_live_hero(a->related)) boss_aim(e) = h->actor.pos;
    return 1;
  }
  if (e->phase == 8 && e->state == ENEMY_ATTACK_2) return barrage_step(e);
  if (e->phase == 7 && e->state == ENEMY_SUMMON) return laser_step(e);
  return 0;
}

// One fireball of the breath from the "fire" anchor toward the aim point.
void breath_fireball(enemy_t* e, vec3 from) {
  actor_t* a = &e->actor;
  from.z = a->pos.z;
  prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(a->queue, a->material, "ossvek_fireball", from, a->facing));
  if (a->attack.direction == 0) a->attack.direction = 1;
  const vec3 aim = boss_aim(e);
  // Drawn before the check for a failed spawn, so the game's random sequence advances by the same
  // amount either way.
  f32 spread = game_randf_range(-5.0f, 5.0f) * 3.14159265f / 180.0f;
  if (!p) return;
  // Aims 25 above the stored position. From (200, 25) at a target standing at (100, 0) the angle
  // is 180 degrees before the spread, which gives a level flight of 5 to the left.
  f32 up = atan2f((aim.y + 25.0f) - from.y, aim.x - from.x) + spread;
  f32 across = atan2f(aim.z - from.z, aim.x - from.x);
  p->has_constant_motion = 1;
  p->motion_velocity = vec3{5.0f * cosf(up), 5.0f * sinf(up), 5.0f * sinf(across)};
  p->rotation_speed *= (f32)a->attack.direction;
  p->actor.attack.knockback = vec3{3.0f, 0.0f, 0.0f};
  p->actor.attack.source = enemy_entity(e);
}

// The breath holds its pose at the "attack" tag for up to 120 ticks, a fireball every fifth of the first 50.
u32 breath_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  i32 tag = anim_find_tag((i32)a->anim, "attack");
  if (tag < 0) return 0;  // without the tag the breath is a plain swing
  // The animation is held at the tag afterwards, so its tick alone would match again and again;
  // comparing the state's own clock too makes the sound play once.
  if (a->tick == (u32)tag && e->state_frames == (u32)tag) sound_play_at_actor("sfx_boss_ossvek_breath_blast", a, nullptr);
  if (a->tick < (u32)tag || e->state_frames >= 120) return 0;
  // Sets both the current and the next tick, which freezes the pose. After 120 state ticks the
  // early return above lets the animation run on.
  a->tick = a->next_tick = (u32)tag;
  vec3 fire;
  // The count runs on state ticks that start before the tag: with the tag at tick 12, fireballs
  // leave at 15, 20 and so on to 45, seven in all.
  if (e->state_frames < 50 && e->state_frames % 5 == 0 && grell_anchor_world(e, "fire", &fire)) {
    breath_fireball(e, fire);
  }
  return 1;
}

u32 frame_phase2(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_ATTACK_1) return breath_frame(e);
  if (e->state == ENEMY_RECOVER) {
    // The assembly ends on the last tick of its animation, or at once if it has no length, so the
    // boss cannot be stuck in it.
    if (a->anim_length == 0 || a->tick + 1 >= a->anim_length) {
      poof(a->pos, a->depth);
      enemy_set_state(e, ENEMY_IDLE);
      boss_bar(e) = 1;
    }
    return 1;
  }
  if (e->state == ENEMY_ATTACK_2 && e->phase == 8 && a->tick >= a->anim_length) {
    i32 loop = anim_find_tag((i32)a->anim, "loop");
    // The barrage outlasts its animation, so the pose jumps back to the "loop" tag as long as
    // barrage_step holds it.
    if (boss_hold_loop(e) && loop >= 0) a->tick = a->next_tick = (u32)loop;
    else if (!boss_hold_loop(e)) enemy_set_state(e, ENEMY_IDLE);
  }
  return 0;
}

}  // namespace

// ---- shared ---------------------------------------------------------------------------

void boss_ossvek_init(enemy_t* e) {
  u32 type = e->actor.type;
  e->on_think = boss_ossvek_on_think;
  e->on_anim_frame = boss_ossvek_on_anim_frame;
  e->on_summon = boss_ossvek_on_anim_end;
  e->on_fire = nullptr;
  e->on_vo_attack = boss_ossvek_vo_attack;
  e->on_vo_laugh = boss_ossvek_vo_laugh;
  e->on_vo_winning = boss_ossvek_vo_winning;
  // The first two bodies break apart and hand over to the next phase; only the head's defeat runs
  // the boss's final ending.
  e->on_defeat = type == BOSS_OSSVEK_PHASE_3 ? boss_ossvek_on_defeat : boss_ossvek_on_defeat_phase;
  if (type == BOSS_OSSVEK_PHASE_3) e->flying = 1;  // the head floats
  boss_ossvek_set_anims(e);
}

void boss_ossvek_set_anims(enemy_t* e) {
  switch (e->actor.type) {
    case BOSS_OSSVEK_PHASE_1: grell_set_anims(e, k_phase1_anims, sizeof k_phase1_anims / sizeof *k_phase1_anims); break;
    case BOSS_OSSVEK_PHASE_2: grell_set_anims(e, k_phase2_anims, sizeof k_phase2_anims / sizeof *k_phase2_anims); break;
    case BOSS_OSSVEK_PHASE_3: grell_set_anims(e, k_phase3_anims, sizeof k_phase3_anims / sizeof *k_phase3_anims); break;
    default: break;
  }
}

void boss_ossvek_update(enemy_t* e) {
  if (e->phase == 4) return;  // held in the warp cone
  if (e->actor.type == BOSS_OSSVEK_PHASE_1) ai_phase1(e);
  else if (e->actor.type == BOSS_OSSVEK_PHASE_2) ai_phase2(e);
  else if (e->actor.type == BOSS_OSSVEK_PHASE_3) boss_ossvek_ai_phase3(e);
}

// The head is left out: it never gathers stagger.
void boss_ossvek_stun_check(enemy_t* e) {
  if (e->actor.type != BOSS_OSSVEK_PHASE_3) boss_stagger_step(e, k_stagger_threshold);
}

void boss_ossvek_attack_setup(enemy_t* e) {
  u32 s = e->state;
  // Turns the boss's bar on at its first real action. Phases 5 and 6 are left out because the
  // copies live in them, as does the boss during a split.
  if (s != ENEMY_SUMMON && e->phase != 5 && e->phase != 6 && !e->defeated && !boss_bar(e) && s != ENEMY_IDLE &&
      s != ENEMY_TAUNT) {
    boss_bar(e) = 1;
  }
  if (s == ENEMY_IDLE && !e->defeated && !boss_invulnerable(e) && boss_stun_frames(e) > 0) {
    enemy_set_state(e, ENEMY_STUNNED);  // a stunned boss stays stunned until its stun ends
    return;
  }
  if (s == ENEMY_KNOCKDOWN) boss_drop_attached(e);
  if (s == ENEMY_STUNNED) boss_flinches(e) = 1;
  grell_fill_attack(e, boss_attack_row(s));
}

// The stagger step runs first and the record is checked again after it, so that no phase code
// works on an enemy that no longer resolves.
u32 boss_ossvek_on_think(enemy_t* e) {
  boss_ossvek_stun_check(e);
  if (!enemy_resolves(e)) return 1;
  switch (e->actor.type) {
    case BOSS_OSSVEK_PHASE_1: return think_phase1(e);
    case BOSS_OSSVEK_PHASE_2: return think_phase2(e);
    case BOSS_OSSVEK_PHASE_3: return boss_ossvek_think_phase3(e);
    default: return 0;
  }
}

u32 boss_ossvek_on_anim_frame(enemy_t* e) {
  switch (e->actor.type) {
    case BOSS_OSSVEK_PHASE_1: return frame_phase1(e);
    case BOSS_OSSVEK_PHASE_2: return frame_phase2(e);
    case BOSS_OSSVEK_PHASE_3: return boss_ossvek_frame_phase3(e);
    default: return 0;
  }
}

void boss_ossvek_on_anim_end(enemy_t* e) {
  actor_t* a = &e->actor;
  if (a->tick < a->anim_length) return;
  // Set by the split, the warp-in, the barrage and the laser, which all last longer than their
  // animation. Whoever sets it must clear it, or the boss never returns to idle. The fallback for
  // a missing tag guards a length of 0, where subtracting 1 would wrap.
  if (boss_hold_loop(e)) {
    i32 loop = anim_find_tag((i32)a->anim, "loop");
    if (loop >= 0) a->tick = a->next_tick = (u32)loop;  // without the tag the last frame holds
    else a->tick = a->next_tick = a->anim_length > 0 ? a->anim_length - 1 : 0;
    return;
  }
  enemy_set_state(e, ENEMY_IDLE);
}

// Stops the level's waves and marks the bone swarm as not yet gone. boss_ossvek_swarm_gone_set(1)
// starts the waves again, and without that call the next phase cannot come in. The burst and the
// sound read the actor, so they must come before it is destroyed.
u32 boss_ossvek_on_defeat_phase(enemy_t* e) {
  s_level.waves_enabled = 0;
  f32 side = e->actor.hit_in.direction < 0 ? -1.0f : 1.0f;
  boss_ossvek_swarm_gone_set(0);
  fx_bone_burst_spawn(&e->actor, side, 0);
  sound_play_at_actor("sfx_boss_ossvek_impact_break", &e->actor, nullptr);
  enemy_destroy(e);
  hero_voices_reset();
  return 1;
}

u32 boss_ossvek_on_defeat(enemy_t* e) {
  actor_t* a = &e->actor;
  boss_defeat_start(e, k_name);
  enemy_set_state(e, ENEMY_KNOCKDOWN);
  a->colour = k_grey;
  boss_invulnerable(e) = 1;
  boss_untargetable(e) = 0;
  e->hits_taken = 0;
  // The head is thrown the way the last blow was going; a direction of 0 counts as right.
  f32 side = a->hit_in.direction < 0 ? -1.0f : 1.0f;
  a->vel.y = 8.0f;
  a->vel.x = side * 10.0f;
  boss_defeat_finish("boss_ossvek", boss_ossvek_defeat_cutscene);
  return 0;
}

// Spawns the first body into a warning twirl, with the cone pose queued behind it, and holds it in
// phase 4, in which boss_ossvek_update does nothing. The portal is started even if the spawn
// fails, so the change of level does not depend on it.
void boss_ossvek_warp_in_at(u32 queue, vec3 spawn, vec3 warp, i32 depth, i32 level) {
  enemy_spawn_t req = {};
  req.position = spawn;
  req.type = BOSS_OSSVEK_PHASE_1;
  req.spawn_state = ENEMY_TELEGRAPH;
  req.encounter = -1;
  req.facing = 0;
  if (enemy_t* e = (enemy_t*)entity_from_handle(enemy_try_spawn(&req))) {
    // Replaces the twirl in this one record's table; the shared phase 1 table stays as it is.
    e->actor.state_anims[ENEMY_SUMMON] = (u32)anim_find("ossvek_cone");
    e->queued_state = ENEMY_SUMMON;
    e->queued_velocity = vec3{0, 0, 0};
    e->has_queued_state = 1;
    boss_hold_loop(e) = 1;
    e->phase = 4;
    e->actor.queue = queue;
  }
  fx_warp_portal_desc_t d = {};
  d.kind = 1;
  d.mode = 0;
  d.queue = queue;
  d.material = 1;
  d.depth = depth;
  d.pos = warp;
  d.next_level = level;
  fx_warp_portal_start(&d);
  ferris_wheel_throwing_set(0);
  props_pop_bombs();
}

// Only modes 0 and 2 do anything. Mode 0 places the scene relative to the camera and leads to
// level 7; mode 2 uses fixed coordinates and leads to level 8. In both the skeleton appears 50
// deeper than the portal.
void boss_ossvek_warp_in(i32 mode) {
  if (mode == 0) {
    const f32 cx = camera_x(), cz = camera_y();
    boss_ossvek_warp_in_at(2, vec3{cx, 0.0f, cz + 50.0f}, vec3{cx, 0.0f, cz}, 30001, 7);
  } else if (mode == 2) {
    boss_ossvek_warp_in_at(4, vec3{240.0f, 0.0f, 185.0f}, vec3{240.0f, 0.0f, 135.0f}, 30001, 8);
  }
}

void boss_ossvek_defeat_cutscene() {
  cutscene_start("cs_ep3_blinkor_0", nullptr);
  sound_play_by_name("sfx_boss_blinkor_explosions", nullptr);
  sound_play_by_name("vo_laugh_blinkor", nullptr);
}

void boss_ossvek_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_ossvek_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_ossvek_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }

u8 s_ossvek_swarm_gone;

// Passing 0 only clears the flag. It does not stop the waves, which boss_ossvek_on_defeat_phase
// does itself.
void boss_ossvek_swarm_gone_set(u8 gone) {
  s_ossvek_swarm_gone = gone;
  // The phase hand-over stopped the level; the swarm gone, the next phase may come in.
  if (gone) s_level.waves_enabled = 1;
}

// Returns the first boss in pool order that is not a copy, or null. The type is not looked at, so
// any other boss in play would match too.
enemy_t* boss_ossvek_find_main() {
  enemy_t* found = nullptr;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!found && e->is_boss && !e->fragile) found = e;
  });
  return found;
}

// A copy counts until its record leaves the pool, so one that is still fading out in its death
// animation delays the next split.
bool boss_ossvek_clones_alive() {
  bool any = false;
  s_enemy_pool.walk([&](enemy_t* e) { any = any || (e->is_boss && e->fragile); });
  return any;
}
