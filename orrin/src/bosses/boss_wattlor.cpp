// The gobbler monster: set-up, its think (stagger, escape jump, charges),
// its AI step (fighting with bombs and charges, the duo's laser walk), the
// frame callbacks (slide, readying, the spinning laser, the slam, the bomb
// throw), the laser beam and its impact, the attack set-up and the defeat.
#include "bosses/boss_wattlor.h"

#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_duo.h"
#include "bosses/boss_portals.h"
#include "draw/draw_calls.h"
#include "enemies/grell_common.h"
#include "fx/fx_ground.h"
#include "fx/fx_particles.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const char k_name[] = "wattlor";
const f32 k_stagger_threshold = 6.0f;
const f32 k_far_stand = 220.0f;
// Half the width of the strip it keeps to around the camera: with the camera at 500 it runs from
// 308 to 692.
const f32 k_band = 192.0f;
const f32 k_deg = 3.14159265f / 180.0f;
const u32 k_flash_red = 0xFF0000FFu;
// The top byte is 0, so no tint shows; other steps reach the same by masking that byte away.
const u32 k_no_flash = 0x00FFFFFFu;

// Two states share the throw animation, so its tags serve both.
const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "wattlor_idle"},           {ENEMY_WALK, "wattlor_walk"},
    {ENEMY_SLIDE, "wattlor_slide"},         {ENEMY_JUMP, "wattlor_jump"},
    {ENEMY_FALL, "wattlor_fall"},           {ENEMY_LAND, "wattlor_land"},
    {ENEMY_ATTACK_1, "wattlor_attack"},     {ENEMY_ATTACK_2, "wattlor_throw"},
    {ENEMY_THROW, "wattlor_throw"},         {ENEMY_QUICKCOMBO, "wattlor_spin"},
    {ENEMY_KNOCKDOWN, "wattlor_knockdown"}, {ENEMY_RECOVER, "wattlor_getup"},
    {ENEMY_HIT_LOW, "wattlor_hit_low"},     {ENEMY_HIT_HIGH, "wattlor_hit_high"},
    {ENEMY_HIT_BACK, "wattlor_hit_back"},   {ENEMY_TELEGRAPH, "wattlor_telegraph"},
    {ENEMY_CHARGE, "wattlor_charge"},       {ENEMY_STUNNED, "wattlor_stun"},
    {ENEMY_FLY, "wattlor_fly"},
};

// The spinning laser is state 10.
const u32 k_spin = ENEMY_QUICKCOMBO;

bool hero_jumping(const hero_t* h) { return h->state == HERO_STATE_JUMP; }
bool pressed(const enemy_t* e, u32 i) { return e->controls.pressed[i] != 0; }

// Red by turns every four ticks: the readying and the hover before the slam.
void blink_red(enemy_t* e) { e->actor.flash_colour = (i32)((f32)s_game.frame * 0.25f) % 2 ? k_flash_red : k_no_flash; }

// The charge is only queued here. boss_wattlor_on_anim_frame sets the idle state when the readying
// animation ends, and the queued charge follows from there. The queued velocity is zero because
// boss_wattlor_on_think moves the charge itself.
void ready_charge(enemy_t* e) {
  enemy_set_state(e, ENEMY_TELEGRAPH);
  e->queued_state = ENEMY_CHARGE;
  e->queued_velocity = vec3{0, 0, 0};
  e->has_queued_state = 1;
}

// A nonzero back turns the dust round, as the skid at the end of a charge needs.
void running_dust(enemy_t* e, u8 back) {
  fx_motion_running_spawn(&e->actor.pos, back ? (u8)!e->actor.facing : e->actor.facing);
}

// Draws tick (game frame counter modulo its length) of animation `name` at
// screen point (x, y); nothing for a missing or empty animation.
void draw_looping_effect(const char* name, f32 x, f32 y, i32 depth, f32 scale) {
  const i32 anim = anim_find(name);
  const i64 length = anim_get_length(anim);
  if (anim < 0 || length <= 0) return;
  // The modulo is reached only with a length above 0, so there is no division by zero.
  const sprite_t* sprite = anim_get_sprite(anim, (u32)(s_game.frame % (u64)length));
  if (!sprite) return;
  const u16 d = depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : (u16)depth;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  draw_sprite(2, sprite, 1, d, x, y, (f32)ox, (f32)oy, 0.0f, scale, scale, 0, 0,
              0xFFFFFFFF);
}

// The beam's end `length` pixels along angle `a` from screen point `o`, its depth halved on screen.
vec2 along(vec2 o, f32 a, f32 length) { return vec2{o.x + cosf(a * k_deg) * length, o.y + sinf(a * k_deg) * length * 0.5f}; }

// Cuts a beam at the stage's back wall (depth 100) when it points there; whether it did.
bool back_wall(vec2 o, f32 a, f32 h, vec2* end) {
  // The wall's screen y for a beam at height h: at height 40 the wall at depth 100 is met at 60.
  const f32 wall = 100.0f - h;
  // An end below that line has not reached the wall. Screen y grows downwards, so angles between
  // 180 and 360 point up towards it, and the two arcs lie within that half.
  if (end->y > wall || !((a > 180.0f && a < 240.0f) || (a > 290.0f && a < 360.0f))) return false;
  const f32 cx = camera_x();
  *end = math_line_intersection(o, *end, vec2{cx - 240.0f, wall}, vec2{cx + 240.0f, wall});
  return true;
}

// ---- the AI step ------------------------------------------------------------------------

bool bomb_throw_due(enemy_t* e) {
  // Starts the throw as well as testing for it. It needs the idle state, firm ground and a run-out
  // special counter.
  actor_t* a = &e->actor;
  if (boss_special_frames(e) != 0 || e->state != ENEMY_IDLE || !boss_grounded(e)) return false;
  const bool right = a->pos.x > camera_x();
  // The landing spot is 200 towards the middle of the view. Standing at 700 with the camera at 500
  // it aims at 500, and a hero between 410 and 590 is in reach.
  const f32 bx = right ? a->pos.x - 200.0f : a->pos.x + 200.0f;
  for (u32 i = 0; i < s_world_entities.count && i < WORLD_ENTITIES_CAPACITY; i++) {
    const actor_t* o = entity_from_handle(s_world_entities.handles[i]);
    if (!o || o->kind != ENTITY_HERO || !o->alive) continue;
    // The hero must stand at exactly the same height, and the doubled depth gap leaves 45 either
    // way.
    if (fabsf(bx - o->pos.x) < 90.0f && o->pos.y == a->pos.y && 2.0f * fabsf(o->pos.z - a->pos.z) < 90.0f) {
      boss_special_frames(e) = 180;
      a->facing = right;
      enemy_set_state(e, ENEMY_THROW);
      return true;
    }
  }
  return false;
}

void fight_step(enemy_t* e) {
  actor_t* a = &e->actor;
  // In the air, or while waves are off, nothing is decided beyond the jump over an obstacle.
  if (!boss_grounded(e) || !waves_enabled()) return boss_jump_when_blocked(e);
  const u32 s = e->state;
  // Being stunned or hit triggers the escape once its counter has run out. The range test relies
  // on the hit states lying next to each other from ENEMY_HIT_LOW to ENEMY_HIT_BACK.
  if (boss_wattlor_escape_cooldown(e) == 0 && (s == ENEMY_STUNNED || (s >= ENEMY_HIT_LOW && s <= ENEMY_HIT_BACK))) {
    e->phase = BOSS_WATTLOR_ESCAPING;
    boss_armour_frames(e) = 180;
    boss_stun_frames(e) = 0;
    boss_damage_window(e) = 0.0f;
    boss_flinches(e) = 0;
    boss_wattlor_escape_cooldown(e) = 1200;
    // Protection lasts through the leap; slam_fall_frame takes it away when the drop begins.
    boss_invulnerable(e) = 1;
    // The leap itself is made by boss_wattlor_on_think, which reads this press in the escaping
    // phase.
    grell_press(e, PLAYER_ACTION_A);
    return;
  }
  if (boss_duo_join(e)) return;
  hero_t* h = boss_live_hero(a->related);
  // With no usable target it picks the nearest hero and leaves the approach to a later step.
  if (!h || boss_hero_down(h) || boss_hero_out(h)) {
    hero_t* nearest = hero_find_nearest(a);
    a->related = nearest ? actor_entity(&nearest->actor) : 0;
    if (nearest) e->target_side = a->pos.x > nearest->actor.pos.x;
    return boss_jump_when_blocked(e);
  }
  const vec3 hp = h->actor.pos;
  e->target_side = a->pos.x > hp.x;
  // The answer is not needed: the throw state set there is what forbids the charge below.
  bomb_throw_due(e);
  const f32 near = e->target_side ? hp.x + e->attack_distance : hp.x - e->attack_distance;
  const f32 far = e->target_side ? hp.x + k_far_stand : hp.x - k_far_stand;
  // It takes whichever stand is closer. With the hero at 500 and itself at 560, the near stand is
  // 580 and the far one 720, so the gaps of 20 and 160 choose the near one.
  const bool far_chosen = fabsf(far - a->pos.x) < fabsf(near - a->pos.x);
  const f32 point = far_chosen ? far : near;
  const f32 c = floorf(camera_x());
  const bool off_band = point < c - k_band || point > c + k_band;
  bool release = false;
  // A stand outside the strip cannot be walked to, so it charges across the view instead if its
  // state and the counter permit.
  if (off_band) {
    const bool allowed = e->state != ENEMY_ATTACK_1 && e->state != ENEMY_THROW && boss_wattlor_charge_cooldown(e) == 0;
    if (allowed) {
      a->facing = point > c + k_band;
      ready_charge(e);
      e->phase = BOSS_WATTLOR_CHARGING;
      boss_wattlor_charge_cooldown(e) = 360;
      return;
    }
    // Marks a near stand that is out of reach; the sideways walk is then cancelled below.
    release = !far_chosen;
  }
  if (!hero_jumping(h)) {
    const f32 dz = hp.z - a->pos.z;
    if (fabsf(dz) >= a->depth_radius) grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
    const f32 tx = fminf(fmaxf(point, c - k_band), c + k_band);
    // The 15 of slack keeps it from stepping to and fro around its goal.
    if (fabsf(tx - a->pos.x) > 15.0f) grell_hold(e, tx > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  }
  // Placed after the holds above so that it overrides them; the movement in depth is kept.
  if (release) e->controls.held[PLAYER_ACTION_LEFT] = e->controls.held[PLAYER_ACTION_RIGHT] = 0;
  // While armoured it may strike a hero hit a single frame ago; without armour more than 20 frames
  // must have passed.
  const i32 since = boss_armour_frames(e) < 1 ? 20 : 0;
  const bool open = !grell_moving(e) && !far_chosen && boss_recover_frames(e) <= 0 && h->hold_timer <= 0 &&
                    !boss_hero_down(h) && h->frames_since_hit > since && !hero_jumping(h);
  if (open) grell_press(e, PLAYER_ACTION_X);
  boss_jump_when_blocked(e);
}

// ---- the frame callbacks ----------------------------------------------------------------

void slide_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const f32 c = e->charge_speed;
  // The skid slows evenly over the animation: from 5, halfway through, 2.5 is left.
  const f32 v = math_remap_clamped((f32)a->tick, 0.0f, (f32)a->anim_length, c, 0.0f);
  a->vel.x = a->facing ? -v : v;
  if (!boss_anim_ended(e)) return;
  enemy_set_state(e, ENEMY_IDLE);
  e->phase = BOSS_WATTLOR_FIGHTING;
  // Ends the protection that the readying state gave in boss_wattlor_attack_setup, which lasted
  // through the charge.
  boss_invulnerable(e) = 0;
}

// The angle drives the animation, not the other way round. It grows without being wrapped, and the
// shown tick is worked out from it.
void spin_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const u32 length = a->anim_length;
  if (length == 0) return;  // a spin of no ticks draws and strikes nothing
  f32& beam = boss_wattlor_beam_angle(e);
  // With 64 ticks and an angle of 450, 80 ticks wrap to tick 16.
  const i32 frame = (i32)((f32)length * beam / 360.0f) % (i32)length;
  // A negative remainder is lifted into range, and both ticks are set so that the picture stays
  // tied to the angle.
  a->tick = a->next_tick = (u32)(frame < 0 ? frame + (i32)length : frame);
  const f32 top = boss_phases_done(e) >= 3 ? 9.0f : 5.0f;
  // The turn speeds up over 120 frames from 1 degree a frame to the top: with a top of 5, frame 60
  // turns by 3.
  beam += math_remap_clamped((f32)e->state_frames, 0.0f, 120.0f, 1.0f, top);
  vec3 l;
  if (!grell_anchor_world(e, "laser", &l)) return;
  const i32 s = a->tick >= 30 && a->tick <= 41 ? 1 : -1;  // the glow is behind the head in these frames
  const f32 grow = math_ease_clamped((f32)e->state_frames, 0.0f, 60.0f, 0.0f, 1.0f, 2);
  draw_looping_effect("fx_wattlor_laser_charging", floorf(l.x), floorf(l.z - l.y),
                      (i32)(30000.0f - a->pos.z) + 2 * s, grow);
  // For the first 60 frames only the growing glow is shown, so heroes have warning before the beam
  // can hit.
  if (e->state_frames < 61) return;
  // Taken from the shown tick, so the beam moves in the picture's steps: tick 16 of 64 gives 90 -
  // 22.5 = 67.5.
  const f32 angle = (f32)a->tick * 360.0f / (f32)length - 22.5f;
  boss_wattlor_laser_beam(e, vec3{l.x, l.y, a->pos.z}, angle, (i32)(30000.0f - a->pos.z + (f32)s));
}

// Hovers for 30 frames, then drops. Zeroing the velocity each frame holds it in the air against
// any fall already under way.
void slam_fall_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state_frames < 30) {
    blink_red(e);
    a->vel = vec3{0, 0, 0};
  } else if (e->state_frames == 30) {
    boss_invulnerable(e) = 0;
    a->flash_colour &= 0x00FFFFFFu;
    // Set once, at frame 30; the landing test waits for a later frame so that the drop has begun.
    a->vel.y = -10.0f;
  }
  const u32 length = a->anim_length;
  if (length == 0) a->tick = 0;
  else if (a->tick > length - 1) a->tick = length - 1;
  if (a->pos.y <= (f32)a->ground && e->state_frames > 30) {
    enemy_set_state(e, ENEMY_LAND);
    e->phase = BOSS_WATTLOR_FIGHTING;
    a->vel = vec3{0, 0, 0};
    boss_invulnerable(e) = 0;
  }
}

void land_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  // Hit stop can hold tick 1 for several frames; waiting for it to be 0 keeps the impact from
  // repeating during the hold.
  if (a->tick != 1 || a->hit_stop != 0) return;
  if (fx_sprite_count() < 2000) fx_sprite_spawn_once("fx_motion_landing_large", a->pos, a->queue, 1, 59500, 1.0f);
  // Uses the attack record that boss_wattlor_attack_setup filled, so that must have run for the
  // landing state first.
  combat_hit_area(a->pos, &a->attack, 100.0f, 1);
  fx_depth_sprite_spawn(a->queue, &a->pos, "impact_ground", 600, 60, a->facing);
  sound_play_at_actor("sfx_boss_clukka_land", a, nullptr);
}

void throw_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  vec3 grab;
  const bool hand = grell_anchor_world(e, "grab", &grab);
  prop_t* bomb = (prop_t*)entity_from_handle(e->carried);
  // A stale handle is dropped so that a later throw can take a new bomb.
  if (e->carried && !bomb) e->carried = 0;  // gone by other means
  if (hand) {
    const i32 bomb_tick = anim_find_tag((i32)a->anim, "bomb"), throw_tick = anim_find_tag((i32)a->anim, "throw");
    // The test for no bomb keeps a tick that lasts several frames from spawning a second one.
    if (bomb_tick >= 0 && a->tick == (u32)bomb_tick && !bomb) {
      e->carried = prop_try_spawn(2, 1, "cranberry_bomb", grab, 0);
      bomb = (prop_t*)entity_from_handle(e->carried);
      if (!bomb) e->carried = 0;
    }
    // Carried along in the hand, and moved before the release below so that it leaves from the
    // hand's current place.
    if (bomb) bomb->actor.pos = grab;
    if (bomb && throw_tick >= 0 && a->tick == (u32)throw_tick) {
      bomb->actor.vel = vec3{a->facing ? -5.0f : 5.0f, 10.0f, 0.0f};
      bomb->thrown = 1;
      // From here the bomb flies by itself: with the handle cleared, this function no longer moves
      // it.
      e->carried = 0;
    }
  }
  if (boss_anim_ended(e)) enemy_set_state(e, ENEMY_IDLE);
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

f32& boss_wattlor_beam_angle(enemy_t* e) { return e->boss_float; }
// This counter and the next are other names for shared boss slots. Code that uses boss_leap_frames
// or boss_action_frames on this boss changes its cooldowns too.
i32& boss_wattlor_charge_cooldown(enemy_t* e) { return boss_leap_frames(e); }
i32& boss_wattlor_escape_cooldown(enemy_t* e) { return boss_action_frames(e); }

// The trail grows over 120 frames and then stays: frame 0 gives 1 beam at 1 degree, frame 60 gives
// 5 (5.5 cut down) at 3 degrees, frame 120 gives 10 at 5.
void boss_wattlor_trail(u32 state_frames, i32* beams, f32* spacing) {
  const f32 t = (f32)(state_frames > 120 ? 120 : state_frames);
  const i32 n = (i32)(1.0f + t * 9.0f / 120.0f);
  *beams = n < 1 ? 1 : n > 10 ? 10 : n;
  const f32 sp = 1.0f + t * 4.0f / 120.0f;
  *spacing = sp < 1.0f ? 1.0f : sp > 5.0f ? 5.0f : sp;
}

void boss_wattlor_init(enemy_t* e) {
  e->on_vo_attack = boss_wattlor_vo_attack;
  e->on_vo_laugh = boss_wattlor_vo_laugh;
  e->on_vo_winning = boss_wattlor_vo_winning;
  e->on_defeat = boss_wattlor_on_defeat;
  e->on_think = boss_wattlor_on_think;
  e->on_anim_frame = boss_wattlor_on_anim_frame;
  e->on_summon = nullptr;
  e->on_fire = nullptr;
  boss_flinches(e) = 1;
  boss_hold_loop(e) = 0;
  boss_bar(e) = 1;
  boss_phases_done(e) = 0;
  boss_tally(e) = 0;
  e->walk_speed = 2.0f;
  e->fly_speed = 4.0f;
  e->charge_speed = 5.0f;
  e->jump_speed = 10.0f;
  e->attack_distance = 80.0f;
  e->throw_range = k_far_stand;
  boss_wattlor_beam_angle(e) = 0.0f;
  boss_wattlor_set_anims(e);
}

void boss_wattlor_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

void boss_wattlor_update(enemy_t* e) {
  actor_t* a = &e->actor;
  // A scripted sequence takes the whole step until its last action is done, so the phases below
  // cannot interfere with it.
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) return;
  switch (e->phase) {
    case BOSS_WATTLOR_PORTAL_CHARGE:
      // Waits for the idle state, so a readying or charge already running is not started over.
      if (e->state == ENEMY_IDLE) {
        a->facing = a->pos.x > camera_x();  // it faces the middle
        ready_charge(e);
      }
      return boss_jump_when_blocked(e);
    case BOSS_WATTLOR_LASER: boss_duo_laser_step(e); return;
    case BOSS_WATTLOR_FIGHTING: fight_step(e); return;
    default: boss_jump_when_blocked(e); return;
  }
}

void boss_wattlor_attack_setup(enemy_t* e) {
  actor_t* a = &e->actor;
  // Cleared on every change, so a state that sets no attack, including the early return below,
  // keeps nothing of the last one.
  memset(&a->attack, 0, sizeof a->attack);
  const u32 s = e->state;
  if (s == ENEMY_RECOVER) a->facing = a->pos.x > camera_x();  // it gets up facing the middle
  if (!e->defeated && !boss_invulnerable(e) && s == ENEMY_IDLE && boss_stun_frames(e) > 0) {
    enemy_set_state(e, ENEMY_STUNNED);  // a stunned gobbler stays stunned until its stun ends
    return;
  }
  if (s == ENEMY_STUNNED) {
    boss_flinches(e) = 1;
  } else if (s == ENEMY_LAND) {
    // Landing takes a quarter off the damage counted towards a stagger: 4 becomes 3.
    boss_damage_window(e) *= 0.75f;
    boss_stun_frames(e) = 0;
  } else if (s == ENEMY_TELEGRAPH) {
    boss_invulnerable(e) = 1;
    sound_play_at_actor("sfx_boss_wattlor_vox_rev", a, nullptr);
  } else if (s == ENEMY_CHARGE) {
    // Removes the tint that the blinking may have left on when the readying ended.
    a->flash_colour &= 0x00FFFFFFu;
    sound_play_at_actor("sfx_boss_wattlor_vox_run", a, nullptr);
    sound_play_at_actor("sfx_boss_wattlor_run", a, nullptr);
  } else if (s >= ENEMY_HIT_LOW && s <= ENEMY_HIT_BACK) {
    // A hit during the throw tosses the carried bomb upwards.
    if (prop_t* bomb = (prop_t*)entity_from_handle(e->carried)) bomb->actor.vel = vec3{0.0f, 4.0f, 0.0f};
  }
  boss_portal_mask_update(e);
  grell_fill_attack(e, boss_clukka_attack_row(s));
  // Comes after grell_fill_attack so that the row's values do not replace it.
  if (s == k_spin || s == ENEMY_CHARGE) a->attack.invuln_ticks = 60;  // a hero knocked down ignores hits for 60 ticks
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_wattlor_on_think(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->defeated) {
    boss_portal_mask_update(e);
    if (boss_growing(e)) {
      a->scale += 0.02f;
      return 1;
    }
    if (!boss_floats(e)) return 0;
    // The drift is chosen once, on entering the flight, and points towards the middle of the view.
    // Choosing it each frame would make the boss waver around the camera.
    if (e->state != ENEMY_FLY) {
      enemy_set_state(e, ENEMY_FLY);
      boss_aim(e).x = a->pos.x > camera_x() ? -1.0f : 1.0f;
    }
    a->pos.y += 1.0f;
    a->pos.x += boss_aim(e).x;
    return 1;
  }
  enemy_link_partner(e, 21);
  // While invulnerable it gathers no stagger, so neither the leap nor the charge is broken by one.
  if (!boss_invulnerable(e)) boss_stagger_step(e, k_stagger_threshold);
  boss_portal_mask_update(e);
  if (e->phase == BOSS_WATTLOR_ESCAPING) {
    // Answers the press made by fight_step. A held direction adds half the walking speed sideways
    // to the leap.
    if (pressed(e, PLAYER_ACTION_A)) {
      a->vel.y = e->jump_speed;
      if (e->controls.held[PLAYER_ACTION_RIGHT]) a->vel.x = e->walk_speed * 0.5f;
      if (e->controls.held[PLAYER_ACTION_LEFT]) a->vel.x = -e->walk_speed * 0.5f;
      enemy_set_state(e, ENEMY_JUMP);
      sound_play_at_actor("sfx_boss_wattlor_vox_laugh", a, nullptr);
    }
    // Back in the idle state the escape is over, even if the slam did not end it.
    if (e->state == ENEMY_IDLE) e->phase = BOSS_WATTLOR_FIGHTING;
    return 0;
  }
  if (e->state == ENEMY_TELEGRAPH) {
    boss_portal_mask_drop(e);
    blink_red(e);
    return 0;
  }
  if (e->state != ENEMY_CHARGE) return 0;
  if (e->phase == BOSS_WATTLOR_PORTAL_CHARGE) {
    boss_duo_charge_think(e);
    return 1;
  }
  if (e->phase != BOSS_WATTLOR_CHARGING) return 0;
  if (pressed(e, PLAYER_ACTION_A)) {
    enemy_set_state(e, ENEMY_IDLE);
    return 1;
  }
  // Speeds up over 20 frames from walking to charging speed: 2 at the start, 3.5 at frame 10, 5
  // from frame 20.
  const f32 speed = math_remap_clamped((f32)e->state_frames, 0.0f, 20.0f, e->walk_speed, e->charge_speed);
  a->pos.x += a->facing ? -speed : speed;
  const f32 c = floorf(camera_x());
  const f32 ahead = a->facing ? a->pos.x - (c - k_band) : (c + k_band) - a->pos.x;
  // Braking starts 150 short of the strip's edge to leave room for the skid. With the camera at
  // 500 and charging left, that is once x falls below 458.
  if (ahead < 150.0f) {
    enemy_set_state(e, ENEMY_SLIDE);
    running_dust(e, 1);
    sound_play_at_actor("sfx_boss_wattlor_skid", a, nullptr);
    return 1;
  }
  if (s_game.frame % 12 == 0) running_dust(e, 0);
  return 1;
}

u32 boss_wattlor_on_anim_frame(enemy_t* e) {
  if (e->defeated) {
    if (e->state != ENEMY_RECOVER) return 0;
    if (boss_anim_ended(e)) enemy_set_state(e, ENEMY_STUNNED);
    return 1;
  }
  switch (e->state) {
    case ENEMY_SLIDE: slide_frame(e); return 1;
    case ENEMY_TELEGRAPH:
      if (boss_anim_ended(e)) {
        // The mask is set before the state changes, so the queued charge already finds the entry
        // portal in place.
        if (e->phase == BOSS_WATTLOR_PORTAL_CHARGE) boss_mask_portal(e) = s_boss_portals.entry_portal;
        enemy_set_state(e, ENEMY_IDLE);  // the queued charge follows
      }
      return 1;
    case k_spin: spin_frame(e); return 1;
    case ENEMY_FALL:
      // An ordinary fall is left to the common handling; only the escape turns it into the hover
      // and slam.
      if (e->phase != BOSS_WATTLOR_ESCAPING) return 0;
      slam_fall_frame(e);
      return 1;
    case ENEMY_LAND: land_frame(e); return 0;
    case ENEMY_THROW: throw_frame(e); return 1;
    default: return 0;
  }
}

u32 boss_wattlor_on_defeat(enemy_t* e) {
  boss_duo_defeat_common(e);
  e->phase = BOSS_WATTLOR_DEFEATED;
  const enemy_t* hen = boss_partner(e);
  // The duo's ending runs from here only if the partner is missing or already beaten, so the first
  // of the two to fall does not end the fight.
  if (!hen || hen->defeated) boss_duo_finish(boss_tally(e));
  sound_play_at_actor("sfx_boss_wattlor_vox_defeat", &e->actor, nullptr);
  return 0;
}

// Heroes under the beam's height and within 9 degrees of it are struck, and the beam is shortened
// to them. The beams are drawn afterwards, because only then is the end known.
void boss_wattlor_laser_beam(enemy_t* e, vec3 origin, f32 angle, i32 depth) {
  const f32 x = origin.x, h = origin.y, z = origin.z;
  const vec2 o = {x, z - h};
  vec2 end = along(o, angle, 300.0f);
  const i32 beam = (i32)angle;
  s_hero_pool.walk([&](hero_t* hero) {
    actor_t* ha = &hero->actor;
    if (!ha->alive || !(ha->pos.y < h)) return;
    const f32 bearing = atan2f(z - ha->pos.z, x - ha->pos.x) / k_deg + 180.0f;
    // Wraps the difference into -180 to 179 so that angles on both sides of 0 compare rightly:
    // bearing 358 against beam 3 gives -5, not 355.
    const i32 off = (((i32)bearing - beam) % 360 + 540) % 360 - 180;
    if (off <= -10 || off >= 10) return;
    const f32 dx = ha->pos.x - x, dz = ha->pos.z - z;
    // The last hero found in pool order sets the drawn end, and a hero in front does not shield
    // one behind.
    end = along(o, angle, sqrtf(dx * dx + dz * dz));
    boss_wattlor_laser_impact(end.x, end.y, h, (i32)(30000.0f - ha->pos.z - 1.0f));
    // An untouchable hero still stops the beam and shows the impact but takes no hit and adds
    // nothing to the tally.
    if (ha->untouchable) return;
    boss_tally(e)++;
    ha->hit_in = e->actor.attack;
  });
  if (back_wall(o, angle, h, &end)) boss_wattlor_laser_impact(end.x, end.y, h, (i32)(30000.0f - (100.0f - h)));
  const u16 d = depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : (u16)depth;
  i32 n;
  f32 spacing;
  boss_wattlor_trail(e->state_frames, &n, &spacing);
  for (i32 i = 0; i < n; i++) {
    f32 ta = angle - (f32)(i + 1) * spacing;
    // back_wall compares with angles from 180 to 360, so a trail at -10 has to become 350 first.
    if (ta < 0.0f) ta += 360.0f;
    vec2 te = along(o, ta, 300.0f);
    back_wall(o, ta, h, &te);
    // A single beam would divide by zero here, so it gets the brightest colour instead.
    const f32 f = n > 1 ? (f32)i / (f32)(n - 1) : 0.0f;
    const u32 c1 = math_color_lerp(0xFFFFFFFFu, 0x00808080u, f), c2 = math_color_lerp(0xFF8A8AFBu, 0x00808080u, f);
    // Only the half nearest the beam gets the thick line: of 5 trails, the first 2.
    if (i < n / 2) draw_line(2, 1, d, o.x, o.y, te.x, te.y, 3.0f, c2);
    draw_line(2, 1, d, o.x, o.y, te.x, te.y, 1.0f, c1);
  }
  draw_line(2, 1, d, o.x, o.y, end.x, end.y, 5.0f, 0xFF4043C1u);
  draw_line(2, 1, d, o.x, o.y, end.x, end.y, 3.0f, 0xFF8A8AFBu);
  draw_line(2, 1, d, o.x, o.y, end.x, end.y, 1.0f, 0xFFFFFFFFu);
  // The shadow runs along the floor: leaving the height out at one end and adding it back at the
  // other drops both to ground level.
  draw_line(2, 1, 59600, x, z, end.x, end.y + h, 1.0f, 0x80000000u);
}

void boss_wattlor_laser_impact(f32 x, f32 y, f32 height, i32 depth) {
  draw_looping_effect("fx_wattlor_laser_colliding", x, y, depth, 1.0f);
  for (u32 i = 0; i < 10; i++) {
    // Adding the height turns screen y back into depth: screen 60 at height 40 is depth 100.
    const vec3 at = {x, height, y + height};
    const vec3 v = {game_randf_range(-3.0f, 3.0f), 0.0f, 0.0f};
    fx_particles_emit(2, &at, &v, 5, 5.0f, 30, 2);
  }
}

void boss_wattlor_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_wattlor_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_wattlor_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }
