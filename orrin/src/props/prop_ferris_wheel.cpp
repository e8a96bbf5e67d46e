// The ferris wheel (behaviour 8): a turning wheel of sixteen gondolas on the
// amusement-park stage, with two henchmen riding opposite gondolas who, once a
// level event lets them, wind up and lob bombs towards the camera. The wheel
// is a singleton whose state outlives its prop and the stage; it is streamed
// as a block of its own.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "fx/fx_sprites.h"
#include "level/camera.h"
#include "props/prop_hazards.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/record_streams.h"

namespace {

// Before a wheel first sets itself up it names no animation, nor do its riders.
ferris_wheel_t ferris_wheel_blank() {
  ferris_wheel_t w = {};
  w.front_anim = w.back_anim = w.poles_anim = -1;
  for (anim_player_t& r : w.riders) r.anim = -1, r.actor_words[0] = r.actor_words[1] = 0xFFFFFFFF;
  return w;
}

}  // namespace

ferris_wheel_t s_ferris_wheel = ferris_wheel_blank();

namespace {

enum : u32 {
  GONDOLAS = 16,
  WIND_UP_TICKS = 15,  // the throw animation starts this many ticks before the throw
  THROW_SPREAD = 60,
  THROW_DELAY_ON = 120,
};

const f32 DEG = 3.14159265f / 180.0f;
const f32 GONDOLA_STEP = 22.5f;  // degrees between gondolas
const f32 SPOKE_RADIUS = 252.0f;
const f32 GONDOLA_RADIUS = 268.0f;
const f32 POLES_DROP = 227.0f;
const f32 TURN_PER_TICK = 0.25f;
const f32 AIM_HALF_WIDTH = 200.0f;  // bombs land within this of the camera's x
const f32 RIDER_ORIGIN_X = 64.0f, RIDER_ORIGIN_Y = 90.0f;
const u32 RIDER_GONDOLA[FERRIS_WHEEL_RIDERS] = {0, 8};
const char* const RIDER_ANIMS[FERRIS_WHEEL_RIDERS][2] = {{"wobbet_idle", "wobbet_throw"}, {"pogg_idle", "pogg_throw"}};


void rider_play(anim_player_t* r, i32 anim, u32 mode) {
  r->anim = anim;
  const i64 length = anim_get_length(anim);
  r->length = length > 0 ? (u32)length : 0;
  r->time = 0;
  r->play_mode = mode;
}

void init_wheel(ferris_wheel_t* w) {
  w->front_anim = anim_find("prop_ferriswheel_front");
  w->back_anim = anim_find("prop_ferriswheel_back");
  w->poles_anim = anim_find("prop_ferriswheel_poles");
  w->throw_delay = 0;
  w->angle = 0.0f;
  for (u32 i = 0; i < FERRIS_WHEEL_RIDERS; ++i) {
    anim_player_t* r = &w->riders[i];
    *r = anim_player_t{};
    r->actor_words[RIDER_WORD_IDLE] = (u32)anim_find(RIDER_ANIMS[i][0]);
    r->actor_words[RIDER_WORD_THROW] = (u32)anim_find(RIDER_ANIMS[i][1]);
    rider_play(r, (i32)r->actor_words[RIDER_WORD_IDLE], RIDER_IDLE);
    w->throw_timer[i] = (u32)(game_rand() % THROW_SPREAD);
  }
  w->initialised = 1;
}

// The first sprite of `anim` at (x, y) with the animation's origin.
void draw_part(const prop_t* p, i32 anim, f32 x, f32 y, i32 depth) {
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  const actor_t* a = &p->actor;
  draw_sprite(a->queue, anim_get_sprite(anim, 0), (u16)a->material, (u16)depth, x, y, (f32)ox, (f32)oy, 0.0f, 1.0f,
              1.0f, 0, 0, 0xFFFFFFFF);
}

i32 wheel_depth(const actor_t* a) {
  const i32 depth = a->depth_override ? a->depth_override : prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  return (i32)((u32)depth + (u32)a->depth_bias);
}

void throw_bomb(ferris_wheel_t* w, u32 rider, f32 rider_x, f32 rider_y) {
  w->throw_timer[rider] = (u32)(game_rand() % THROW_SPREAD) + w->throw_delay;
  const f32 cx = s_camera.pos.x;
  const f32 x = rider_x < cx - AIM_HALF_WIDTH ? cx - AIM_HALF_WIDTH : rider_x > cx + AIM_HALF_WIDTH ? cx + AIM_HALF_WIDTH
                                                                                                     : rider_x;
  const f32 target_z = 210.0f + 50.0f * game_randf();
  const f32 start_height = target_z - (rider_y > 0.0f ? rider_y : 0.0f);
  prop_bomb_lob(x, start_height, target_z);
  sound_play_by_name("sfx_wheel_throw_bomb", nullptr);
}

void rider_update(const prop_t* p, ferris_wheel_t* w, u32 i, f32 px, f32 py, i32 depth, bool frozen) {
  anim_player_t* r = &w->riders[i];
  const f32 a = (GONDOLA_STEP * (f32)RIDER_GONDOLA[i] + w->angle) * DEG;
  const f32 x = px + SPOKE_RADIUS * cosf(a), y = py + SPOKE_RADIUS * sinf(a);
  if (!frozen) {
    ++r->time;
    if (r->time >= r->length) {
      r->time = 0;
      if (r->play_mode == RIDER_THROWING) rider_play(r, (i32)r->actor_words[RIDER_WORD_IDLE], RIDER_IDLE);
    }
  }
  draw_sprite(p->actor.queue, anim_get_sprite(r->anim, r->time), (u16)p->actor.material, (u16)(depth - 2), x, y,
              RIDER_ORIGIN_X, RIDER_ORIGIN_Y, 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
  if (frozen || !w->throwing_enabled) return;
  if (w->throw_timer[i] == WIND_UP_TICKS) rider_play(r, (i32)r->actor_words[RIDER_WORD_THROW], RIDER_THROWING);
  if (w->throw_timer[i] > 0) {
    --w->throw_timer[i];
  } else {
    throw_bomb(w, i, x, y);
  }
}

bool anim_word_ok(u32 word) { return (i32)word == -1 || state_anim_id_ok((i32)word); }

}  // namespace

void prop_ferris_wheel_update(prop_t* p) {
  ferris_wheel_t* w = &s_ferris_wheel;
  actor_t* a = &p->actor;
  const f32 px = a->pos.x, py = a->pos.z - a->pos.y;
  if (!w->initialised) init_wheel(w);
  const i32 depth = wheel_depth(a);
  for (u32 i = 0; i < GONDOLAS; ++i) {
    const f32 t = (GONDOLA_STEP * (f32)i + w->angle) * DEG;
    draw_part(p, w->back_anim, px + SPOKE_RADIUS * cosf(t), py + SPOKE_RADIUS * sinf(t), depth - 1);
    draw_part(p, w->front_anim, px + GONDOLA_RADIUS * cosf(t), py + GONDOLA_RADIUS * sinf(t), depth - 3);
  }
  draw_part(p, w->poles_anim, px, py + POLES_DROP, depth - 4);
  const bool frozen = props_motion_frozen();
  if (!frozen) w->angle += TURN_PER_TICK;
  a->angle = w->angle;
  prop_draw(p);
  for (u32 i = 0; i < FERRIS_WHEEL_RIDERS; ++i) rider_update(p, w, i, px, py, depth, frozen);
}

void ferris_wheel_throwing_set(u8 on) {
  s_ferris_wheel.throwing_enabled = on ? 1 : 0;
  if (on) s_ferris_wheel.throw_delay = THROW_DELAY_ON;
}

// The three animations, the delay and the angle, the two timers, the two
// flags and the two riders, in that order.
void ferris_wheel_serialize(state_stream_t* s) {
  ferris_wheel_t w = s_ferris_wheel;
  state_sync(s, &w.front_anim, 4);
  state_sync(s, &w.back_anim, 4);
  state_sync(s, &w.poles_anim, 4);
  state_sync(s, &w.throw_delay, 4);
  state_sync(s, &w.angle, 4);
  state_sync(s, w.throw_timer, sizeof w.throw_timer);
  state_sync(s, &w.initialised, 1);
  state_sync(s, &w.throwing_enabled, 1);
  for (anim_player_t& r : w.riders) state_sync_anim_player(s, &r);
  if (!state_reading(s)) return;
  bool ok = anim_word_ok((u32)w.front_anim) && anim_word_ok((u32)w.back_anim) && anim_word_ok((u32)w.poles_anim) &&
            w.initialised <= 1 && w.throwing_enabled <= 1 && isfinite(w.angle);
  for (const anim_player_t& r : w.riders) {
    ok = ok && (r.play_mode == RIDER_IDLE || r.play_mode == RIDER_THROWING) && anim_word_ok(r.actor_words[0]) &&
         anim_word_ok(r.actor_words[1]);
  }
  if (!state_check(s, ok) || !state_committing(s)) return;
  s_ferris_wheel = w;
}
