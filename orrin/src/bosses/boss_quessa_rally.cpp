// The final boss's shields and rally: shield bubble 1 and the super shield,
// the hits they swallow, the energy-ball shots, the returned balls that she
// deflects or that strike her, her body push and zaps during the rally, the
// push of the warp bolt and the slam that ends a stun.
#include <math.h>

#include "actors/entity.h"
#include "actors/actors.h"
#include "anim/anim.h"
#include "bosses/boss_quessa.h"
#include "draw/draw_calls.h"
#include "fx/fx_bursts.h"
#include "fx/fx_shields.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 k_ball_behavior = 21;
const u32 k_heroes = 1;       // attack target bit of the heroes
const u32 k_both = 3;         // heroes and enemies
// Compared for equality to recognise a ball that a hero has sent back; k_both still contains the
// heroes' bit and does not match.
const u32 k_enemies_only = 2;

// The three colours go to the shield's panels, flicker and lines in that order.
struct shield_look_t {
  u32 fill, second, edge;
};
// Shield bubble 1 blends from these (not its spawn colours), the super shield from its own.
const shield_look_t k_shield_base = {0x4080ff00u, 0x40ffffffu, 0x8000ff00u};
const shield_look_t k_super_base = {0x40ff0080u, 0x80808080u, 0x80ffffffu};
const shield_look_t k_flash = {0xff0000ffu, 0xff0000ffu, 0xffffffffu};

// At f 1 the shield has the full flash colours, and it nears its base as f falls. Callers lower f
// by 0.05 a frame, so a flash fades over about 20 frames.
void flash(fx_shield_t* s, const shield_look_t& base, f32 f) {
  s->panel_color = math_color_lerp(base.fill, k_flash.fill, f);
  s->flicker_color = math_color_lerp(base.second, k_flash.second, f);
  s->line_color = math_color_lerp(base.edge, k_flash.edge, f);
}

f32 clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

bool voice_playing(const enemy_t* e) { return e->voice && sound_is_playing(e->voice); }

prop_t* ball_of(prop_t* p) { return p->actor.alive && p->behavior == (i32)k_ball_behavior ? p : nullptr; }

// The tip of her wand in the world: x, height and depth; false without a "wand" anchor.
bool wand_tip(const enemy_t* e, vec3* out) {
  // The packed anchor holds x in its low 32 bits and y in its high 32 bits. Values below 1 count
  // as no anchor, and the result in out is usable only when the function returns true.
  const actor_t* a = &e->actor;
  const u64 packed = anim_find_anchor((i32)a->anim, a->tick, "wand");
  const i32 ax = (i32)(u32)packed, ay = (i32)(u32)(packed >> 32);
  return ax >= 1 && ay >= 1 && grell_anchor_world(e, "wand", out);
}

// A hero's incoming attack from her.
void strike_hero(hero_t* h, const enemy_t* e, f32 damage, i32 side, u8 knockdown, vec3 knockback) {
  attack_info_t& r = h->actor.hit_in;
  // Clearing the whole record first drops leftovers of an earlier attack. A caller that wants
  // hit_fx or options must set them after this call, not before.
  r = {};
  r.source = actor_entity(&e->actor);
  r.damage = damage;
  r.active = 1;
  r.knockdown = knockdown;
  r.knockback = knockback;
  r.direction = side;
}

}  // namespace

// ---- markers ---------------------------------------------------------------------------

void boss_robo_quessa_draw_marker(i32 anim, f32 x, f32 screen_y, i32 depth) {
  const i64 length = anim >= 0 ? anim_get_length(anim) : 0;
  if (length <= 0) return;  // an empty animation has no frame to show
  // The frame comes from the game's counter, so markers of one animation move in step: with length
  // 8, game frame 19 shows tick 3.
  const sprite_t* sprite = anim_get_sprite(anim, (i64)(s_game.frame % (u64)length));
  if (!sprite) return;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  // Depth is clamped before the cast; a value of -1 would otherwise wrap to 65535.
  const u16 d = depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : (u16)depth;
  draw_sprite(2, sprite, 1, d, x, screen_y, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
}

// Swings between 3 and 6 and repeats every 30 frames, since the absolute value folds the 60-frame
// sine: frame 0 gives 3, frame 15 gives 6, frame 30 gives 3.
f32 boss_robo_quessa_marker_bob() { return 3.0f * fabsf(sinf(2.0f * 3.14159265f * (f32)s_game.frame / 60.0f)) + 3.0f; }

// ---- streams --------------------------------------------------------------------------

void boss_robo_quessa_stream(const quessa_stream_t& st) {
  static const u32 k_sets[3][2] = {{0xff9f6bfbu, 0xff3422beu}, {0xff9ffb6bu, 0xff34be22u}, {0xffb25ba7u, 0xff7c3070u}};
  // Sets 0 and 1 are taken as asked, and any other number falls to the third.
  const u32* colours = k_sets[st.colour_set <= 1 ? st.colour_set : 2];
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = (i32)st.start.x;
  d.start_y = (i32)st.start.y;
  d.target_x = (i32)st.target.x;
  d.target_y = (i32)st.target.y;
  d.glow_colour_1 = colours[0];
  d.glow_colour_2 = colours[1];
  d.texture = nullptr;
  d.segment_count = st.count;
  // The angle of start minus target is turned by 180 to point from start to target. A target
  // straight below on screen gives -90 + 180 = 90.
  d.heading = atan2f(st.start.y - st.target.y, st.start.x - st.target.x) * 57.2957795f + 180.0f;
  // The stream's speed sets the length of a segment, its speed_spread the width and its spread the
  // jaggedness.
  d.segment_length = st.speed;
  d.width = st.speed_spread;
  d.jaggedness = st.spread;
  d.thin_range = 0.1f;
  d.start_taper = 2;
  d.end_taper = 2;
  d.branch_interval = 0;
  fx_burst_spawn(2, 1, st.depth, &d);
}

void boss_robo_quessa_spark_stream(i32 depth, vec2 start, vec2 target, u32 colour_set) {
  // Drawn into locals so that the order of the random numbers is fixed whatever the order of their
  // use below, where they give ranges of 5 to 30, 5 to 20 and 1 to 3.
  const i32 r1 = game_rand(), r2 = game_rand(), r3 = game_rand();
  boss_robo_quessa_stream(quessa_stream_t{start, target, colour_set, (u32)(5 + r2 % 26), (f32)(5 + r1 % 16),
                                          (f32)(1 + r3 % 3), 0.75f, depth});
}

void boss_robo_quessa_wand_stream(enemy_t* e, vec3 target, u32 colour_set) {
  vec3 tip;
  // Leaving here also skips the three random draws, so a frame without the anchor uses up none of
  // the game's sequence.
  if (!wand_tip(e, &tip)) return;
  boss_robo_quessa_spark_stream((i32)(30000.0f - target.z - 1.0f), vec2{tip.x, tip.z - tip.y},
                                vec2{target.x, target.z - target.y}, colour_set);
}

// ---- shields ---------------------------------------------------------------------------

void boss_robo_quessa_shields_spawn() {
  fx_shield_t s = {};
  s.panel_color = 0x4000ff00u;
  s.flicker_color = 0xffffffffu;
  s.line_color = 0x8000ff00u;
  s.height = 20.0f;
  s.bottom_radius = 50.0f;
  s.top_radius = 40.0f;
  s.segments = 6;
  s.rings = 2;
  s_quessa.shield = fx_shield_spawn(&s);
  // The same descriptor is reused: the super shield changes the colours and the bottom radius and
  // inherits height, top radius, segments and rings.
  s.panel_color = 0x40ff0080u;
  s.flicker_color = 0x80808080u;
  s.line_color = 0x80ffffffu;
  s.bottom_radius = 60.0f;
  s_quessa.super_shield = fx_shield_spawn(&s);
}

// Blends between two shapes. At t 0 the shield is 80 high with top radius 40 and 2 rings; at t 1
// it is 150 high, closed to a point, with 15 rings. At 0.5 it has 115, 20 and 8.
void boss_robo_quessa_shield_scale(f32 t) {
  fx_shield_t* s = s_shield_pool.lookup(s_quessa.super_shield);
  if (!s) return;
  s->height = 80.0f * (1.0f - t) + 150.0f * t;
  s->top_radius = 40.0f * (1.0f - t);
  s->rings = (i32)(2.0f * (1.0f - t) + 15.0f * t);
}

// Raises the super shield by 0.025 a call, 40 calls from nothing to full.
// boss_robo_quessa_shields_update takes off the same amount, so running both in one frame would
// hold the shield level.
void boss_robo_quessa_freeze_step(enemy_t* e) {
  fx_shield_t* s = s_shield_pool.lookup(s_quessa.super_shield);
  if (s_quessa.super_flash > 0.0f) {
    if (s) flash(s, k_super_base, s_quessa.super_flash);
    s_quessa.super_flash = clamp01(s_quessa.super_flash - 0.05f);
  }
  // The super_up flag limits the sound and the placing to once per raising. The bubble stays where
  // she stood at that moment.
  if (!s_quessa.super_up) {
    sound_play_at_actor("sfx_quessa_super_shield_up", &e->actor, nullptr);
    s_quessa.super_up = 1;
    if (s) {
      s->visible = 1;
      s->x = e->actor.pos.x;
      s->y = e->actor.pos.y;
      s->z = e->actor.pos.z;
    }
  }
  if (s_quessa.super_factor < 1.0f) {
    s_quessa.super_factor = fminf(1.0f, s_quessa.super_factor + 0.025f);
    boss_robo_quessa_shield_scale(s_quessa.super_factor);
  }
}

void boss_robo_quessa_shields_update(enemy_t* e) {
  const actor_t* a = &e->actor;
  fx_shield_t* super = s_shield_pool.lookup(s_quessa.super_shield);
  if (s_quessa.super_factor > 0.0f && super) {
    s_quessa.super_factor = clamp01(s_quessa.super_factor - 0.025f);
    boss_robo_quessa_shield_scale(s_quessa.super_factor);
    // The exact comparison works because clamp01 turns a last step below zero into exactly 0.
    if (s_quessa.super_factor == 0.0f) {
      sound_play_at_actor("sfx_quessa_super_shield_down", a, nullptr);
      super->visible = 0;
      // Lets the next boss_robo_quessa_freeze_step play its sound and place the bubble again.
      s_quessa.super_up = 0;
    }
  }
  fx_shield_t* s = s_shield_pool.lookup(s_quessa.shield);
  if (!s) return;
  if (e->phase == QUESSA_RALLY) {
    s->rings = 2;
    s->top_radius = 40.0f;
    s->x = a->pos.x;
    s->y = a->pos.y;
    s->z = a->pos.z;
    s->visible = 1;
    // The height closes a tenth of the gap to its goal each frame: 12 / 0.1 = 120 with the shield
    // up, 2 / 0.1 = 20 with it down. From 20, the first raised frame gives 30.
    s->height = s->height * 0.9f + (quessa_shield_up(e) ? 12.0f : 2.0f);
    if (s_quessa.shield_flash > 0.0f) {
      flash(s, k_shield_base, s_quessa.shield_flash);
      s_quessa.shield_flash = clamp01(s_quessa.shield_flash - 0.05f);
    }
  } else if (e->phase == QUESSA_STUNNED || e->phase == QUESSA_DEFEATED) {
    // The low height makes the bubble grow afresh when the rally resumes. In phases not named here
    // the shield is left as it stands.
    s->height = 20.0f;
    s->visible = 0;
  }
}

// Tells the caller to drop a hit and starts the flash of the shield that took it; the colours are
// changed later by the step functions. In the rally, bubble 1 stays visible even when lowered, so
// quessa_shield_up must be tested as well.
bool boss_robo_quessa_hit_discarded(enemy_t* e) {
  const fx_shield_t* super = s_shield_pool.lookup(s_quessa.super_shield);
  if (super && super->visible) {
    s_quessa.super_flash = 1.0f;
    return true;
  }
  const fx_shield_t* s = s_shield_pool.lookup(s_quessa.shield);
  if (s && s->visible && quessa_shield_up(e)) {
    s_quessa.shield_flash = 1.0f;
    return true;
  }
  return false;
}

// ---- the rally ---------------------------------------------------------------------------

u32 boss_robo_quessa_ball_hints() {
  u32 n = 0;
  s_prop_pool.walk([&](prop_t* p) {
    if (!ball_of(p)) return;
    // Counted before the hint test, so the returned number stays right after the hints have ended.
    n++;
    if (!s_quessa.ball_hint) return;
    if (p->actor.attack.target_kinds == k_enemies_only) {
      s_quessa.ball_hint = 0;  // the first returned ball ends the hints for the rest of the fight
      return;
    }
    const actor_t* b = &p->actor;
    boss_robo_quessa_draw_marker((i32)s_quessa.hit_indicator_anim, b->pos.x,
                                 b->pos.z - b->pos.y - boss_robo_quessa_marker_bob(), b->depth - 1);
  });
  return n;
}

u32 boss_robo_quessa_shot_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const i32 tag = anim_find_tag((i32)a->anim, "shoot");
  vec3 tip;
  // A tick can last longer than one frame. Requiring 0 special frames and setting 60 keeps the
  // same tick from firing a second ball.
  if (tag >= 0 && a->tick == (u32)tag && boss_special_frames(e) == 0 && wand_tip(e, &tip)) {
    boss_special_frames(e) = 60;
    if (!voice_playing(e)) e->voice = sound_play_at_actor("vo_attack_quessa", a, nullptr);
    // The ball starts at the wand's x and height but at her own depth.
    const vec3 at = {tip.x, tip.y, a->pos.z};
    prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "robo_tennis_ball", at, 0));
    if (p) {
      p->actor.attack.target_kinds = k_both;
      p->actor.attack.source = actor_entity(a);
      p->health = 10.0f;
      p->destroy_on_landing = 1;
      p->special_kind = 9;
      if (boss_phases_done(e) >= 3) {
        const vec3 target = boss_robo_quessa_random_hero_pos();
        const f32 gx = target.x - at.x, gz = target.z - at.z;
        p->physics_object = 1;
        p->behavior_data.ball.returns_needed = 1;
        p->weight = 0.2f;
        // Farther heroes get a faster ball: 120 to the right gives 1 + 120 / 240 = 1.5, and a
        // depth gap of 45 gives 0.5. The signs follow the gaps.
        p->actor.vel = vec3{(1.0f + fabsf(gx) / 240.0f) * (gx < 0.0f ? -1.0f : 1.0f), 8.0f,
                            fabsf(gz) / 90.0f * (gz < 0.0f ? -1.0f : 1.0f)};
      } else {
        const f32 speed = s_quessa.ball_hint ? 2.0f : 3.0f;
        p->actor.vel.x = a->facing ? -speed : speed;
        const f32 lo = boss_phases_done(e) <= 1 ? 1.0f : 2.0f;
        const f32 t = clamp01((f32)boss_tally(e) / 2.0f);
        // The returns needed grow with the impacts she has taken: tallies 0, 1 and 2 give 1, 2 and
        // 3 with at most one phase done, and 2, 3 and 4 in the next.
        p->behavior_data.ball.returns_needed = (i32)(lo + t * 2.0f);
      }
    }
    sound_play_at_actor("sfx_quessa_ball_shoot", a, nullptr);
  }
  if (a->tick >= a->anim_length) enemy_set_state(e, ENEMY_IDLE);
  return 1;
}

void boss_robo_quessa_ball_deflect(enemy_t* e) {
  actor_t* a = &e->actor;
  s_prop_pool.walk([&](prop_t* p) {
    // Balls that still target heroes are passed over. A deflected ball gets k_both again, so it
    // cannot be handled twice until it has been returned once more.
    if (!ball_of(p) || fabsf(p->actor.pos.x - a->pos.x) > 50.0f || (p->actor.attack.target_kinds & k_heroes)) return;
    s_quessa.shield_flash = 1.0f;
    prop_ball_data_t& ball = p->behavior_data.ball;
    if (ball.returns_made < ball.returns_needed) {
      // Sends the ball back a quarter faster: a speed of 2 becomes 2.5 the other way.
      p->actor.vel.x *= -1.25f;
      p->actor.attack.target_kinds = k_both;
      // At the sprite limit only the picture is left out; the deflection and its sound go on.
      if (fx_sprite_count() < 2000) {
        fx_sprite_spawn_once("fx_parry_blue", vec3{p->actor.pos.x, p->actor.pos.y + 10.0f, p->actor.pos.z}, 2, 1,
                             27500, 1.0f);
      }
      sound_play_at_actor("sfx_quessa_ball_deflect", a, nullptr);
      return;
    }
    p->break_now = 1;
    boss_tally(e)++;
    // Lowered before the hit is filed below, because boss_robo_quessa_hit_discarded would swallow
    // it while the shield is up.
    quessa_shield_up(e) = 0;
    sound_play_at_actor("sfx_quessa_ball_impact", a, nullptr);
    sound_play_at_actor("sfx_quessa_shield_down", a, nullptr);
    const bool clamped = e->health <= 3.0f;
    attack_info_t& r = a->hit_in;
    r = {};
    r.source = actor_entity(&p->actor);
    // The ball never takes her last point: at health 10 it deals 3, at 2.5 it deals 1.5 and leaves
    // 1.
    r.damage = clamped ? e->health - 1.0f : 3.0f;
    r.target_kinds = k_enemies_only;
    r.hit_fx = 12;
    r.active = 1;
    r.options[ATTACK_OPTION_UNBLOCKABLE] = 1;
    // The stun needs the third impact, or an earlier one whose damage had to be cut.
    if (boss_tally(e) < 3 && !clamped) return;
    e->phase = QUESSA_STUNNED;
    quessa_phase_frames(e) = 0;
    enemy_set_state(e, ENEMY_STUNNED);
    if (!voice_playing(e)) {
      sound_override_t o;
      sound_override_init(&o);
      o.probability = 1.0f;
      e->voice = sound_play_at_actor("vo_hurt_quessa", a, &o);
    }
    if (boss_phases_done(e) >= 3) enemies_knock_down_in_view();
  });
}

void boss_robo_quessa_zap_heroes(enemy_t* e, bool zap) {
  const actor_t* a = &e->actor;
  s_hero_pool.walk([&](hero_t* h) {
    if (!h->actor.alive) return;
    const f32 gx = h->actor.pos.x - a->pos.x, gz = h->actor.pos.z - a->pos.z;
    // Depth counts double, so her reach is an ellipse on the floor: gaps of 30 across and 20 deep
    // give a distance of 50.
    const f32 d = sqrtf(gx * gx + 4.0f * gz * gz);
    // Inside 60 the hero is moved out to the edge: 30 across becomes 60. A hero 80 or more above
    // her is let past, and d above 0 prevents a division by zero when both stand on one spot.
    if (d < 60.0f && a->pos.y + 80.0f > h->actor.pos.y && d > 0.0f) {
      h->actor.pos.x += gx / d * (60.0f - d);
      h->actor.pos.z += gz / d * (60.0f - d);
    }
    if (!zap || e->state_frames % 2 != 0 || d >= 240.0f) return;
    vec3 tip;
    if (wand_tip(e, &tip)) {
      const f32 t = fminf(fmaxf((d - 150.0f) / 90.0f, 0.0f), 1.0f);
      // The stream weakens with distance: 15 up to a distance of 150, 10 at 195 and close to 5
      // near 240.
      const f32 v = 5.0f + 10.0f * (150.0f * (1.0f - t)) / 150.0f;
      const vec2 to = {h->actor.pos.x, h->actor.pos.z - h->actor.pos.y - 20.0f};
      boss_robo_quessa_stream(quessa_stream_t{vec2{tip.x, tip.z - tip.y}, to, 0, (u32)v, v,
                                              (f32)(1 + game_rand() % 2), 0.75f,
                                              (i32)(30000.0f - h->actor.pos.z - 1.0f)});
    }
    // Streams are drawn out to 240, but the hit reaches only 150. It does not depend on the wand's
    // anchor, and heroes who are down are spared.
    if (d > 150.0f || boss_hero_down(h)) return;
    strike_hero(h, e, 10.0f, camera_x() > a->pos.x ? 1 : -1, 1, vec3{5.0f, 9.0f, 0.0f});
    // These must follow strike_hero, which clears the record.
    h->actor.hit_in.hit_fx = 12;
    h->actor.hit_in.options[ATTACK_OPTION_UNBLOCKABLE] = 1;
  });
}

void boss_robo_quessa_push_heroes(vec3 centre, f32 radius, i32 side) {
  enemy_t* e = boss_find(BOSS_QUESSA);
  s_hero_pool.walk([&](hero_t* h) {
    // Leaving out heroes already in the high-hit state keeps repeated calls from knocking them
    // again.
    if (!h->actor.alive || h->state == HERO_STATE_HIT_HIGH) return;
    // A square on the floor, not a circle, and height plays no part: at radius 150 a hero 140 off
    // on both axes is caught.
    if (fabsf(h->actor.pos.x - centre.x) > radius || fabsf(h->actor.pos.z - centre.z) > radius) return;
    attack_info_t& r = h->actor.hit_in;
    r = {};
    r.source = e ? actor_entity(&e->actor) : 0;
    r.active = 1;
    r.knockdown = 1;
    r.knockback = vec3{5.0f, 9.0f, 0.0f};
    r.direction = side;
  });
}

void boss_robo_quessa_slam(enemy_t* e) {
  actor_t* a = &e->actor;
  // The push and the sound happen regardless; only the burst depends on the anchor and the sprite
  // limit.
  boss_robo_quessa_push_heroes(a->pos, 150.0f, camera_x() > a->pos.x ? 1 : -1);
  vec3 at;
  if (grell_anchor_world(e, "slam", &at) && fx_sprite_count() < 2000) {
    const i32 depth = (i32)(30000.0f - a->pos.z - 1.0f);
    fx_sprite_spawn_once("robo_circle_burst", at, 2, 1, (u32)depth, 1.0f);
    fx_sprite_spawn_once("robo_circle_burst", at, 2, 1, (u32)depth, -1.0f);
  }
  sound_play_at_actor("sfx_quessa_slam_impact", a, nullptr);
}

vec3 boss_robo_quessa_random_hero_pos() {
  const u32 count = players_get_count();
  if (count == 0 || players_count_active() == 0) return vec3{0, 0, 0};
  // The first draw covers as many slots as there are players; redraws cover every slot, so players
  // in later slots can still be reached.
  i32 i = game_rand() % (i32)count;
  // The draw is bounded: after as many tries as there are slots twice over it gives up.
  for (u32 tries = 0; tries < 2 * PLAYER_COUNT; tries++) {
    const player_t& p = s_players[i];
    if (p.joined && !player_is_out(i) && p.hero) {
      const hero_t* h = s_hero_pool.lookup(p.hero);
      // A chosen player whose hero is dead or gone yields the origin instead of another draw.
      // Callers cannot tell this from a hero standing at the origin.
      return h && h->actor.alive ? h->actor.pos : vec3{0, 0, 0};
    }
    i = game_rand() % (i32)PLAYER_COUNT;
  }
  return vec3{0, 0, 0};
}
