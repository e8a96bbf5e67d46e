// Homing missiles and their target markers.
#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "sound/sound.h"
#include "state/game_state.h"

// Flies missiles from spawn to explosion and runs the markers that drop them in salvos. A marker
// fills a missile record, spawns it and keeps only the handle, looking it up again each tick
// because the missile may have ended meanwhile. It ends a missile by setting its detonate flag,
// which the missile's own update acts on. That update draws first and then, unless the game is
// paused, tests for an ending and moves.
sparse_array<fx_missile_t> s_missile_pool;
sparse_array<fx_missile_target_t> s_target_marker_pool;

namespace {

const f32 k_deg = 0.017453292f;

// A play-once sprite effect of animation index `anim` in the world queue; none when 2000 are live.
void burst(i32 anim, vec3 at, i32 depth, f32 scale) {
  sprite_fx_t* s = fx_sprite_try_alloc();
  if (!s) return;
  fx_sprite_fill(s, 2, "", &at, depth);
  s->anim.anim = anim;
  s->anim.length = anim < 0 ? 0 : (u32)anim_get_length(anim);
  s->desc.scale = scale;
}

// The blast of a falling missile at its nose: heroes, enemies and props in 70 pixels.
void blast(vec3 at) {
  attack_info_t attack;
  // Zeroed first so that fields not set below hold 0 and not stack contents.
  memset(&attack, 0, sizeof attack);
  attack.damage = 5.0f;
  attack.knockback = {3.0f, 8.0f, 0.0f};
  attack.target_kinds = ENTITY_HERO | ENTITY_ENEMY | ENTITY_PROP;
  attack.direction = game_rand() % 2 ? -1 : 1;
  attack.active = 1;
  attack.invuln_ticks = 60;
  attack.knockdown = 1;
  combat_hit_area(at, &attack, 70.0f, 0);
}

// One tick of a missile; whether it has ended.
bool fly(fx_missile_t* m, i32 anim) {
  sprite_desc_t& d = m->sprite;
  const i64 length = anim_get_length(anim);
  // The length test also guards the modulo against zero, and a negative age shows the first frame.
  d.sprite = length > 0 ? anim_get_sprite(anim, m->age < 0 ? 0 : m->age % length) : nullptr;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  const f32 sx = (f32)fx_trunc(m->x);
  if (d.sprite) {
    draw_sprite(2, d.sprite, (u16)d.material, (u16)d.depth, sx, (f32)fx_trunc(m->z - m->y), (f32)ox, (f32)oy, d.angle,
                d.scale, d.scale, d.flip_x, d.flip_y, d.colour);
  }
  // The shadow is the sprite turned 270 degrees, squeezed to a fifth on one axis and drawn in
  // half-transparent black at a floor depth. Rising missiles have none.
  if (!m->rising) {
    if (d.actor_sprite) {
      draw_sprite(2, d.actor_sprite, 1, 59600, sx, (f32)fx_trunc(m->z) - m->target_y, (f32)ox, (f32)oy, 270.0f, 0.2f,
                  1.0f, d.flip_x, d.flip_y, 0x80000000);
    } else {
      draw_sprite(2, d.sprite, 1, 59600, sx, (f32)fx_trunc(m->z), (f32)ox, (f32)oy, 270.0f, 0.2f, 1.0f, d.flip_x,
                  d.flip_y, 0x80000000);
    }
    if (m->falling && !m->fly_sound_played && m->y < 200.0f) {
      sound_play(sound_find("sfx_boss_qr_missile_fly"), nullptr);
      m->fly_sound_played = 1;
    }
  }
  // Everything below changes the missile or draws random numbers, so a pause must leave here,
  // after the drawing.
  if (s_game.paused) return false;

  const f32 a = d.angle * k_deg;
  // The tip is 25 pixels ahead along the angle. Angles turn downwards on screen while y is height,
  // hence the negated sine: at 90 degrees and height 100 the nose is at 75.
  const vec3 nose = {m->x + cosf(a) * 25.0f, m->y + sinf(-a) * 25.0f, m->z};
  const bool landed = !m->rising && m->target_y >= nose.y;
  // Tested before the landing, so a missile that is both flagged and landed explodes without area
  // damage.
  if (m->detonate) {
    burst(anim_find("fx_explosion_1"), vec3{m->x, m->y, m->z}, d.depth, 1.0f);
    sound_play(sound_find("sfx_explosion_super_green"), nullptr);
    return true;
  }
  if (landed) {
    if (m->falling) blast(nose);
    burst(anim_find("fx_explosion_ground"), nose, d.depth, 1.0f);
    sound_play(sound_find("sfx_boss_qr_missile_explode"), nullptr);
    return true;
  }
  if (m->rising && m->y > m->target_y) return true;

  const f32 back = a + 180.0f * k_deg;
  // Smoke appears 15 pixels behind the centre, jittered by up to 2 pixels across and 4 in height,
  // at one depth step further back than the missile.
  const f32 px = m->x + cosf(back) * 15.0f + (game_randf() * 4.0f - 2.0f);
  const f32 py = m->y - sinf(back) * 15.0f + (game_randf() * 8.0f - 4.0f);
  burst(m->trail_anim, vec3{px, py, m->z}, d.depth + 1, m->rising ? m->scale : 1.0f);
  m->phase += m->wobble_rate;
  // The angle swings about a heading fixed at spawn; a heading of 90 with a wobble of 20 stays
  // within 70 to 110. The target is not aimed at again.
  d.angle = sinf(m->phase) * m->wobble + m->heading;
  const f32 turn = d.angle * k_deg;
  m->x += cosf(turn) * m->speed;
  m->y -= sinf(turn) * m->speed;
  // Keeps the sway from carrying a descending missile more than 50 pixels sideways from its
  // target.
  if (!m->rising) m->x = fminf(fmaxf(m->x, m->target_x - 50.0f), m->target_x + 50.0f);
  ++m->age;
  return false;
}

}  // namespace

void fx_missile_desc_defaults(fx_missile_t* m) {
  memset(m, 0, sizeof *m);
  m->sprite.colour = 0xFFFFFFFF;
  m->sprite.scale = 1.0f;
  m->sprite.queue = 2;
  m->sprite.material = 1;
  m->sprite.depth = 30000;
  m->sprite.actor_sprite = sprite_find_by_name("props/punching_bag_shadow");
  m->trail_anim = anim_find("fx_smoke_puff");
  // Must be set explicitly, because the zero left by memset would count as a real depth.
  m->depth_override = -1;
  m->speed = 2.0f;
  m->scale = 1.0f;
  m->phase = game_randf() * 6.2831855f;
  m->wobble = 20.0f;
  m->wobble_rate = 0.05f;
}

u32 fx_missile_spawn(const fx_missile_t* m) {
  fx_missile_t* slot = s_missile_pool.lookup(s_missile_pool.try_alloc());
  if (!slot) return 0;
  // The copy overwrites the whole slot, including its handle word, so the slot's own is saved and
  // put back; otherwise lookups by the returned handle would break.
  const u32 handle = slot->handle_word;
  *slot = *m;
  slot->handle_word = handle;
  slot->sprite.depth = slot->depth_override == -1 ? fx_trunc(30000.0f - slot->z) : slot->depth_override;
  slot->sprite.scale = slot->scale;
  // Measured on screen, where the row is z - y. The arctangent points from target to missile and
  // the half turn reverses it: directly above the target it gives -90 + 180 = 90, straight down.
  slot->heading = atan2f((slot->z - slot->y) - (slot->target_z - slot->target_y), slot->x - slot->target_x) *
                      57.295776f +
                  180.0f;
  slot->sprite.angle = slot->heading;
  return handle;
}

void fx_missiles_update() {
  const i32 anim = anim_find("serrakar_missile");
  fx_pool_update(&s_missile_pool, [anim](fx_missile_t* m) { return fly(m, anim); });
}

void fx_missile_targets_update() {
  fx_pool_update(&s_target_marker_pool, [](fx_missile_target_t* t) {
    // Launches fall on ages 0, 10 and so on to 70 for a fresh marker. The bounds on launched also
    // protect the handle array's index.
    if (t->launched >= 0 && t->launched < (i32)FX_MARKER_MISSILES && t->age % 10 == 0) {
      fx_missile_t m;
      fx_missile_desc_defaults(&m);
      m.x = t->x + (game_randf() * 120.0f - 60.0f);
      m.y = 1000.0f;
      m.z = t->z;
      m.target_x = t->x, m.target_y = t->y, m.target_z = t->z;
      m.speed = 8.0f + 2.0f * game_randf();
      m.wobble = 5.0f + 5.0f * game_randf();
      m.wobble_rate = 0.03f + 0.07f * game_randf();
      m.falling = 1;
      // A launch counts even when the pool is full and the handle is 0, so the marker still runs
      // out of launches.
      t->missiles[t->launched++] = fx_missile_spawn(&m);
    }
    ++t->age;
    const i32 launched = t->launched < 0 ? 0 : t->launched > (i32)FX_MARKER_MISSILES ? (i32)FX_MARKER_MISSILES : t->launched;
    bool in_air = false;
    for (i32 i = 0; i < launched; ++i) {
      fx_missile_t* m = s_missile_pool.lookup(t->missiles[i]);
      if (!m) continue;
      if (m->y >= (f32)t->floor) {
        in_air = true;
      } else {
        // Only a flag: the explosion comes from the missile's next update, and this missile no
        // longer keeps the marker showing.
        m->detonate = 1;
      }
    }
    if (in_air) {
      // Blinks in steps of four frames: shown on frames 0 to 3, hidden on 4 to 7.
      if (fx_trunc((f32)s_game.frame * 0.25f) % 2 == 0) {
        draw_sprite_centered(2, sprite_find_by_name("fx/bosses/missile_target"), 1, 59500, (f32)fx_trunc(t->x),
                             (f32)fx_trunc(t->z - t->y), 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
      }
      return false;
    }
    // With nothing in the air the marker still waits for its remaining launches before it ends.
    return launched >= (i32)FX_MARKER_MISSILES;
  });
}
