// The sea witch's hair attack: six strands, one per player slot, that sway,
// sweep across the screen and back and reach for their own player's hero;
// a hero in reach is seized, lifted to 50 pixels, electrocuted and after 150
// ticks thrown. Also the save block of her strands and stage globals.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "bosses/bosses.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "online/rollback_sound.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_stream.h"

murla_hair_strand_t s_murla_hair[MURLA_STRANDS];
u64 s_murla_shock_voice;

// Until the witch first seeds them every period is 1 second, a value a saved state may hold.
static const bool s_periods_set = [] {
  for (murla_hair_strand_t& s : s_murla_hair) {
    for (auto& hair : s.periods) {
      for (f32& period : hair) period = 1.0f;
    }
  }
  return true;
}();

static_assert(sizeof(murla_hair_strand_t) == MURLA_STRAND_BYTES, "a strand streams as 268 bytes without padding");

namespace {

const f32 k_pi = 3.14159265f;
const f32 k_reach = 75.0f;
const f32 k_grab = 50.0f;
const f32 k_lift = 50.0f;
const u32 k_hold_ticks = 150;
const u32 k_throw_ticks = 30;
const u32 k_sweep_ticks = 90;
const u32 k_hair_even = 0xFFCB5000u;
const u32 k_hair_odd = 0xFFB03200u;
const u32 k_white = 0xFFFFFFFFu;
const u16 k_material_solid_colour = 12;
const i32 k_segments = 15;

// Whether some strand held a hero in this tick (reset by the shock-loop check).
bool s_hold_ran;

f32 wave(f32 t, f32 period) { return sinf(2.0f * k_pi * t / period); }

// The "hair" anchor of the witch's frame as a world point; without one the
// anchor rule's point for (0, 0).
vec3 hair_root(const enemy_t* w) {
  const actor_t* a = &w->actor;
  const u64 packed = anim_find_anchor((i32)a->anim, a->tick, "hair");
  i32 ax = (i32)(u32)packed, ay = (i32)(u32)(packed >> 32);
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  if (a->facing) ax = ox - (ax - ox);
  vec3 out;
  out.x = (f32)(i32)(a->pos.x - (f32)ox + (f32)ax);
  out.y = a->pos.z - (f32)(i32)(a->pos.z - a->pos.y - (f32)oy + (f32)ay);
  out.z = a->pos.z;
  return out;
}

// The slot's hero when the slot is present (joined, not out); *present says whether it is.
hero_t* slot_hero(i32 slot, bool* present) {
  player_t* p = player_get(slot);
  *present = p && p->joined && !player_is_out(slot);
  if (!*present) return nullptr;
  hero_t* h = s_hero_pool.lookup(p->hero);
  return h && h->actor.alive ? h : nullptr;
}

hero_t* held(const murla_hair_strand_t& s) {
  if (!s.held_hero) return nullptr;
  hero_t* h = s_hero_pool.lookup(s.held_hero);
  return h && h->actor.alive ? h : nullptr;
}

vec2 screen(const vec3& p) { return vec2{p.x, p.z - p.y}; }

// A sprite over hero H: H's queue, render depth one in front, at H's whole-pixel
// screen point, pivot the origin of H's animation, mirrored as H faces.
void draw_over(const hero_t* h, const char* name, u16 material) {
  const actor_t* a = &h->actor;
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  const i32 depth = a->depth - 1;
  draw_sprite(a->queue, sprite_find_by_name(name), material, (u16)(depth < 0 ? 0 : depth), floorf(a->pos.x),
              floorf(a->pos.z - a->pos.y), (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, a->facing, 0, k_white);
}

vec3 ease3(f32 p, const vec3& from, const vec3& to, i32 easing) {
  return vec3{math_ease(p, 0.0f, 1.0f, from.x, to.x, easing), math_ease(p, 0.0f, 1.0f, from.y, to.y, easing),
              math_ease(p, 0.0f, 1.0f, from.z, to.z, easing)};
}

vec2 bezier(const vec2 q[4], f32 u) {
  const f32 v = 1.0f - u;
  const f32 b0 = v * v * v, b1 = 3.0f * v * v * u, b2 = 3.0f * v * u * u, b3 = u * u * u;
  return vec2{b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x,
              b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y};
}

// The throw lands: the witch's outgoing record strikes H for 5 with a knockdown.
void throw_lands(enemy_t* w, hero_t* h, const murla_hair_strand_t& s) {
  attack_info_t* k = &w->actor.attack;
  memset(k, 0, sizeof *k);
  k->target_kinds = ENTITY_HERO;
  k->damage = 5.0f;
  k->hit_stop = 0;
  k->hit_fx = 11;
  k->particles = 50;
  k->contact = vec3{h->actor.pos.x, h->actor.pos.y + 10.0f, h->actor.pos.z};
  k->knockdown = 1;
  k->knockback = vec3{8.0f, 7.0f, 0.0f};
  k->active = 1;
  k->direction = s.throw_from.x > s.throw_to.x ? -1 : 1;
  k->source = enemy_entity(w);
  h->actor.hit_in = *k;
  sound_play_at_actor("sfx_boss_murla_hair_throw", &w->actor, nullptr);
}

// The holding cases of one strand; false when the hero was let go in this tick.
bool hold_step(enemy_t* w, murla_hair_strand_t& s, hero_t* h, f32 t) {
  actor_t* W = &w->actor;
  actor_t* H = &h->actor;
  s_hold_ran = true;
  if (s.throwing) {
    const f32 p = (f32)s.hold_ticks / (f32)k_throw_ticks;
    H->pos = ease3(p, s.throw_from, s.throw_to, MATH_EASE_BACK_IN);  // swings back before it goes
    if (p >= 1.0f) {
      s.held_hero = 0;
      s.throwing = 0;
      throw_lands(w, h, s);
      return false;
    }
  } else {
    if (H->pos.y < k_lift) {
      H->pos.y = H->pos.y * 0.85f + 7.5f;
      H->pos.x = H->pos.x * 0.85f + (W->pos.x > H->pos.x ? W->pos.x - 100.0f : W->pos.x + 100.0f) * 0.15f;
      if (fabsf(H->pos.y - k_lift) <= 1.0f) {
        H->pos.y = k_lift;
        if (s_murla_shock_voice == 0) s_murla_shock_voice = sound_play_by_name("sfx_player_electricute_loop", nullptr);
      }
    } else {
      s.shock_phase = fmodf(s.shock_phase + 1.0f / 15.0f, 1.0f);
      if (s_game.frame % 4 == 0) fx_charge_sparks_spawn(H);
      if ((i32)(s_game.frame / 6) & 1) {
        H->flash_colour &= 0x00FFFFFFu;
      } else {
        H->flash_colour = 0xFF000000u;
        draw_over(h, "fx/bosses/murla/electrocuted_skeleton", 1);
      }
    }
    H->pos.x += 0.25f * sinf(k_pi * t);
    H->pos.z += 0.2f * sinf(2.0f * k_pi * (t + 0.4f) / 1.6f);
    if (s.hold_ticks >= k_hold_ticks) {
      s.throwing = 1;
      s.hold_ticks = 0;
      s.shock_phase = 0.0f;
      s.throw_from = H->pos;
      s.throw_to = vec3{H->pos.x > camera_x() ? H->pos.x - 100.0f : H->pos.x + 100.0f, H->pos.y + 15.0f, H->pos.z};
      if (s_murla_shock_voice) sound_stop(s_murla_shock_voice);
      s_murla_shock_voice = 0;
    }
  }
  draw_over(h, "fx/bosses/murla/hair_overlay",
            s.shock_phase > 0.5f ? k_material_solid_colour : (u16)boss_murla_hero_draw_layer(h));
  s.reach_target = H->pos;
  s.hold_ticks++;
  return true;
}

// Ten hairs along the strand, each 15 segments drawn twice, the copy 3 pixels lower right.
void draw_strand(const enemy_t* w, const murla_hair_strand_t& s, f32 t) {
  const f32 spread = 20.0f - 18.0f * s.grip;
  const i32 white_point = (i32)(s.shock_phase * (f32)k_segments);
  for (u32 j = 0; j < MURLA_HAIRS; j++) {
    const f32* q = s.periods[j];
    const vec3 c0 = {s.p0.x + 2.0f * wave(t, q[0]), s.p0.y + 2.0f * wave(t, q[1]), s.p0.z};
    const vec3 c1 = {s.p1.x + 10.0f * wave(t, q[2]), s.p1.y + 5.0f * wave(t, q[3]), s.p1.z};
    const vec3 c2 = {s.p2.x + 20.0f * wave(t, q[0]), s.p2.y + 5.0f * wave(t, q[1]), s.p2.z};
    const vec3 c3 = {s.p3.x + spread * wave(t, q[2]), s.p3.y + spread / 4.0f * wave(t, q[3]), s.p3.z};
    const vec2 pts[4] = {screen(c0), screen(c1), screen(c2), screen(c3)};
    const u32 colour = j % 2 == 0 ? k_hair_even : k_hair_odd;
    vec2 from = bezier(pts, 0.0f);
    for (i32 k = 1; k <= k_segments; k++) {
      const f32 u = (f32)k / (f32)k_segments;
      const vec2 to = k < k_segments ? bezier(pts, u) : pts[3];
      const f32 depth = u <= 0.25f ? (f32)(w->actor.depth + 1) : 30000.0f - (s.p0.z + (s.p3.z - s.p0.z) * u);
      const u16 d = (u16)(depth < 0.0f ? 0.0f : depth > 65535.0f ? 65535.0f : depth);
      const u32 c = k == white_point ? k_white : colour;
      draw_line(2, 0, d, from.x, from.y, to.x, to.y, 1.0f, c);
      draw_line(2, 0, d, from.x + 3.0f, from.y + 3.0f, to.x + 3.0f, to.y + 3.0f, 1.0f, c);
      from = to;
    }
  }
}

}  // namespace

void boss_murla_hair_seed() {
  for (murla_hair_strand_t& s : s_murla_hair) {
    s.shock_phase = 0.0f;
    s.grip = 0.0f;
    s.reach_target = vec3{0.0f, 0.0f, 0.0f};
    s.held_hero = 0;
    for (auto& hair : s.periods) {
      for (f32& period : hair) period = 1.0f + 4.0f * game_randf();
    }
  }
  s_murla_shock_voice = 0;
}

void boss_murla_hair_update(enemy_t* witch) {
  actor_t* W = &witch->actor;
  const f32 t = (f32)s_game.frame / 60.0f;

  // Who each strand may reach, measured from the tips before any strand moves.
  hero_t* target[MURLA_STRANDS];
  bool present[MURLA_STRANDS];
  for (u32 i = 0; i < MURLA_STRANDS; i++) {
    murla_hair_strand_t& s = s_murla_hair[i];
    hero_t* h = slot_hero((i32)i, &present[i]);
    target[i] = nullptr;
    if (!h || h->actor.untouchable || !(h->actor.pos.y < k_lift)) continue;
    const f32 dx = h->actor.pos.x - s.p3.x, dz = 2.0f * (h->actor.pos.z - s.p3.z);
    const f32 d = sqrtf(dx * dx + dz * dz);
    if (d <= k_reach) target[i] = h;
    if (d < k_grab) s.grip = 1.0f;
  }

  for (u32 i = 0; i < MURLA_STRANDS; i++) {
    if (!present[i]) continue;  // neither moved nor drawn
    murla_hair_strand_t& s = s_murla_hair[i];
    const f32 c = (f32)s.sweep_ticks;
    f32 ext = c <= 10.0f ? 7.5f * c : c <= 45.0f ? 75.0f : 75.0f * (1.0f - fminf(c, 90.0f) / 90.0f);
    ext = fmaxf(ext, s.grip * 75.0f);
    if (s.held_hero) ext = 75.0f;
    const vec3 root = hair_root(witch);
    s.p0 = vec3{root.x, root.y, W->pos.z};
    s.p1 = vec3{root.x, root.y + ext, W->pos.z};
    const f32 ti = 5.0f + 0.5f * (f32)i;
    f32 sx = W->pos.x + 50.0f * wave(t, ti);
    const f32 sh = W->pos.y + 10.0f + 10.0f * sinf(2.0f * k_pi * (t / (ti / 2.0f) + 0.25f));

    hero_t* h = held(s);
    if (s.held_hero && !h) s.held_hero = s.throwing = 0;  // released silently
    if (!h || !hold_step(witch, s, h, t)) {
      if (!target[i]) {
        s.held_hero = 0;
        s.hold_ticks = 0;
        s.grip = fmaxf(s.grip - 0.05f, 0.0f);
      } else {
        hero_t* th = target[i];
        s.shock_phase = 0.0f;
        s.grip = fminf(s.grip + 0.05f, 1.0f);
        s.reach_target = th->actor.pos;
        if (s.grip >= 1.0f && !th->actor.untouchable && s.held_hero == 0 && !h) {
          s.held_hero = th->actor.handle;
          s.hold_ticks = 0;
          s.throwing = 0;
          th->actor.related = enemy_entity(witch);
          hero_set_state(th, HERO_STATE_STUN, false);
        }
      }
    }

    // The sweep across the screen and back, ended only once nobody is gripped or held.
    if (s.sweep_ticks >= k_sweep_ticks) {
      bool busy = false;
      for (u32 k = 0; k < MURLA_STRANDS; k++) {
        const murla_hair_strand_t& o = s_murla_hair[k];
        busy = busy || (present[k] && (o.grip > 0.0f || o.held_hero));
      }
      if (!busy) {
        s.sweep_ticks = 0;
        witch->phase = BOSS_MURLA_FIGHTING;
        boss_special_frames(witch) = 600;
        enemy_set_state(witch, ENEMY_IDLE);
        return;
      }
    } else {
      if (s.sweep_ticks == 0) sound_play_at_actor("sfx_boss_murla_hair_launch", W, nullptr);
      const f32 edge = W->pos.x > camera_x() ? W->pos.x - 360.0f : W->pos.x + 360.0f;
      sx = c < 45.0f ? math_ease_clamped(c, 0.0f, 45.0f, sx, edge, MATH_EASE_QUAD_OUT)
                     : math_ease_clamped(c, 45.0f, 90.0f, edge, sx, MATH_EASE_QUAD_IN);
      s.sweep_ticks++;
    }

    const f32 g = s.held_hero ? 1.0f : s.grip;
    const vec3 tip = {math_ease(g, 0.0f, 1.0f, sx, s.reach_target.x, MATH_EASE_EXPO_IN),
                      math_ease(g, 0.0f, 1.0f, sh, s.reach_target.y, MATH_EASE_EXPO_IN),
                      math_ease(g, 0.0f, 1.0f, W->pos.z, s.reach_target.z, MATH_EASE_EXPO_IN)};
    s.p2 = vec3{W->pos.x + (tip.x - W->pos.x) / 2.0f + 10.0f * wave(t, 1.9f),
                W->pos.y + (tip.y - W->pos.y + 35.0f) / 2.0f + 5.0f + 15.0f * wave(t, 3.1f),
                W->pos.z + (tip.z - W->pos.z) / 2.0f};
    s.p3 = vec3{tip.x + 2.0f * wave(t, 1.9f), tip.y + 35.0f + 2.0f * sinf(k_pi * t), tip.z};
    s.p0.x += 2.0f * sinf(k_pi * t);
    s.p0.y += 2.0f * wave(t, 1.7f);
    s.p1.x += 5.0f * wave(t, 1.5f);
    s.p1.y += 15.0f * wave(t, 1.6f);
    draw_strand(witch, s, t);
  }
}

void boss_murla_shock_loop_check() {
  (void)s_periods_set;
  if (!s_hold_ran && s_murla_shock_voice) {
    sound_stop(s_murla_shock_voice);
    s_murla_shock_voice = 0;
  }
  s_hold_ran = false;
}

// ---- the save block ---------------------------------------------------------------------

namespace {

bool strand_ok(const murla_hair_strand_t& s) {
  for (const auto& hair : s.periods) {
    for (f32 p : hair) {
      if (!(p >= 1.0f && p <= 5.0f)) return false;  // each divides, and NaN fails too
    }
  }
  const vec3* points[7] = {&s.throw_from, &s.throw_to, &s.reach_target, &s.p0, &s.p1, &s.p2, &s.p3};
  for (const vec3* v : points) {
    if (!isfinite(v->x) || !isfinite(v->y) || !isfinite(v->z)) return false;
  }
  return isfinite(s.shock_phase) && isfinite(s.grip);
}

}  // namespace

// Each loop streams as whether it plays (1) or not (0), then its handle as a
// kept voice (online its virtual voice, the same everywhere; the mixer's as
// 0). A read takes the state's virtual voice, or keeps the loop that plays
// now, or starts it, where the state says one plays, and stops it where the
// state says none does.
void boss_murla_serialize(state_stream_t* s) {
  murla_hair_strand_t strands[MURLA_STRANDS];
  i16 wet = s_murla_wet_level, mist = s_murla_mist_level;
  u64 shock = s_murla_shock_voice != 0, water = s_murla_water_voice != 0;
  if (!state_reading(s)) memcpy(strands, s_murla_hair, sizeof strands);
  for (murla_hair_strand_t& strand : strands) {
    state_sync(s, &strand, (i32)sizeof strand);
    if (state_reading(s) && !state_check(s, strand_ok(strand))) return;
  }
  state_sync(s, &wet, 2);
  state_sync(s, &mist, 2);
  state_sync(s, &shock, 8);
  state_sync(s, &water, 8);
  u64 shock_voice = s_murla_shock_voice, water_voice = s_murla_water_voice;
  rollback_kept_voice_sync(s, &shock_voice);
  rollback_kept_voice_sync(s, &water_voice);
  if (!state_reading(s)) return;
  if (!state_check(s, wet >= 0 && wet <= 255 && mist >= 0 && mist <= 255 && shock <= 1 && water <= 1)) return;
  if (!state_committing(s) || s->overflow) return;
  memcpy(s_murla_hair, strands, sizeof strands);
  s_murla_wet_level = wet;
  s_murla_mist_level = mist;
  s_murla_shock_voice = sound_kept_loop_after_load(s_murla_shock_voice, rollback_kept_voice(shock_voice), shock != 0,
                                                   sound_find("sfx_player_electricute_loop"), nullptr);
  const u64 water_carried = rollback_kept_voice(water_voice);
  const bool water_started = water && !water_carried && !sound_is_playing(s_murla_water_voice);
  s_murla_water_voice = sound_kept_loop_after_load(s_murla_water_voice, water_carried, water != 0,
                                                   sound_find("sfx_boss_murla_water_loop"), nullptr);
  if (water_started) voice_fade_volume(s_murla_water_voice, 0.5f, 1.0f);
}
