// The helpers every actor kind shares: drawing, the frame advance, frame
// points, holding, afterimages, searches and the calming of all actors.
#include "actors/actor.h"

#include <math.h>
#include <string.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_portals.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "players/players.h"
#include "props/props.h"
#include "render/draw_routines.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

namespace {

// Records the sprite passes of actors from their current animation frame, and supplies the shared
// steps around that: advancing the animation, placing a held actor and searching for nearby ones.
// Animation lookups go through anim_record, which turns a missing animation into null, so origins
// fall back to 0 and frame lookups to -1. actor_draw works out the sort depth and stores it in the
// actor; the shadow and the afterimage read that stored depth, so they belong after the draw.
// game_draw_heroes keeps this order for heroes and enemies alike.
enum : u32 {
  MATERIAL_NORMAL = 1,
  MATERIAL_AFTERIMAGE = 10,
  MATERIAL_FLASH = 12,
  MATERIAL_ATLAS_FX = 14,
  SHADOW_DEPTH_FLOOR = 59600,
  SHADOW_COLOUR = 0x80000000,
  AFTERIMAGE_LIFE = 16,
};

// The kind's state handler, run by the frame advance for its extra frames.
typedef void (*actor_state_fn)(actor_t* a);
void hero_state_step(actor_t* a) { hero_update_state((hero_t*)a); }
void enemy_state_step(actor_t* a) { enemy_update_state((enemy_t*)a); }
// Props get null, so their extra frames run no handler in actor_advance_frame.
actor_state_fn state_handler(u32 kind) {
  switch (kind) {
    case ENTITY_HERO: return hero_state_step;
    case ENTITY_ENEMY: return enemy_state_step;
    default: return nullptr;
  }
}

// The sign is tested before the cast to unsigned: an actor's anim of -1, stored as u32, comes back
// as i32 -1 and yields null here.
const anim_t* anim_record(i32 anim) {
  anim_library_t* lib = anims_library();
  if (!lib || anim < 0 || (u32)anim >= lib->anim_count) return nullptr;
  return &lib->anims[anim];
}

i32 anim_origin_x(i32 anim) {
  const anim_t* a = anim_record(anim);
  return a ? a->origin_x : 0;
}
i32 anim_origin_y(i32 anim) {
  const anim_t* a = anim_record(anim);
  return a ? a->origin_y : 0;
}

// The index of the frame showing at tick t, -1 at or past the end.
i32 anim_frame_index(i32 anim, i64 t) {
  const anim_t* a = anim_record(anim);
  if (!a || t < 0) return -1;
  // Ticks run at 60 a second and are converted to the animation's own rate. At 30 fps tick 9 gives
  // 4; with frame durations 3 and 4 the running ends are 3 and 7, so frame 1 is showing.
  i64 own = a->fps == ANIM_NATIVE_FPS ? t : (i64)((f64)t * a->fps / 60.0);
  i64 start = 0;
  // The length ends the animation even when the frame durations add up to more, and a length of 0
  // shows no frame.
  for (u16 f = 0; f < a->frame_count && own < a->length; ++f) {
    start += a->frames[f].duration;
    if (start > own) return f;
  }
  return -1;
}

u16 depth_u16(i32 depth) { return (u16)(depth < 0 ? 0 : depth > 65535 ? 65535 : depth); }

// A draw depth from a float: whole, and held far inside the i32 range, so
// that the steps added to it cannot overflow wherever a state or a level put
// the actor (the drawn depth is held to 0-65535 in the end).
i32 depth_whole(f32 v) {
  const i32 d = prop_whole(v), limit = 1 << 24;
  return d < -limit ? -limit : d > limit ? limit : d;
}

// Looks up the prop the actor stands on. A handle that no longer resolves is cleared in the actor,
// so even drawing can change surface_prop.
prop_t* surface_prop_of(actor_t* a) {
  if (!a->surface_prop) return nullptr;
  prop_t* p = s_prop_pool.lookup(a->surface_prop);
  if (!p) a->surface_prop = 0;
  return p;
}

// The depth extent of a prop's collider (largest minus smallest corner depth).
i32 collider_depth_extent(const prop_t* p) {
  i32 corners[4][3];
  prop_collider_quad(p, corners);
  i32 lo = corners[0][2], hi = corners[0][2];
  for (auto& c : corners) lo = c[2] < lo ? c[2] : lo, hi = c[2] > hi ? c[2] : hi;
  return hi - lo;
}

// Blinking: shown on ticks where whole(count / 4) is odd.
bool blink_shows(const actor_t* a) {
  // The blink timer goes before invulnerability, and an untouchable actor does not blink for the
  // latter. Counts 4 to 7 show and 8 to 11 hide; the last counts, 3 to 1, hide, and at 0 the actor
  // is simply shown.
  i32 t = 0;
  if (a->blink_timer > 0) {
    t = a->blink_timer;
  } else if (!a->untouchable && a->invuln_timer > 0) {
    t = a->invuln_timer;
  } else {
    return true;
  }
  return ((i32)((f32)t * 0.25f) & 1) != 0;
}

// The placement shared by the body, flash, overlay and effect passes, so that they lie exactly on
// each other.
struct sprite_pass_t {
  u32 queue;
  f32 x, y, pivot_x, pivot_y;
};

void draw_pass(const actor_t* a, const sprite_pass_t& p, const sprite_t* sprite, u16 material, i32 depth,
               u32 colour) {
  // The interlaced call takes no angle and no vertical flip, so an actor with interlace set is
  // drawn without either.
  if (a->interlace > 0) {
    draw_sprite_interlaced(p.queue, sprite, material, depth_u16(depth), p.x, p.y, p.pivot_x, p.pivot_y, a->interlace,
                           a->scale, a->scale, a->facing, colour);
  } else {
    draw_sprite(p.queue, sprite, material, depth_u16(depth), p.x, p.y, p.pivot_x, p.pivot_y, a->angle, a->scale,
                a->scale, a->facing, a->flip_y, colour);
  }
}

// Material 14 samples the sprite's own atlas rectangle: a clone for this draw carries it.
u16 atlas_fx_material(const sprite_t* s) {
  // Without a renderer, a sprite or a free clone the shared material is returned, so the draw
  // still happens.
  render2d_t* r = s_draw.renderer;
  if (!r || !s) return MATERIAL_ATLAS_FX;
  i32 clone = material_clone(r, MATERIAL_ATLAS_FX);
  if (clone < 0) return MATERIAL_ATLAS_FX;
  material_t* m = material_get(r, (u32)clone);
  f32 aw = (f32)s->atlas_width, ah = (f32)s->atlas_height;
  // Guards the divisions below. A sprite at x 64, 32 wide, in an atlas 256 wide spans u 0.25 to
  // 0.375.
  if (aw > 0 && ah > 0) {
    material_set_vec2(m, "u_min_uv", (f32)s->x / aw, (f32)s->y / ah);
    material_set_vec2(m, "u_max_uv", (f32)(s->x + s->width) / aw, (f32)(s->y + s->height) / ah);
  }
  material_set_vec2(m, "u_atlas_size", aw, ah);
  return (u16)clone;
}

// Distance over the floor only: height plays no part, so an actor high above another can still be
// its nearest.
f32 ground_distance(const actor_t* a, const actor_t* b) {
  f32 dx = a->pos.x - b->pos.x, dz = a->pos.z - b->pos.z;
  return sqrtf(dx * dx + dz * dz);
}

}  // namespace

void actor_anim_origin(i32 anim, i32* ox, i32* oy) {
  *ox = anim_origin_x(anim);
  *oy = anim_origin_y(anim);
}

vec3 actor_screen_position(const actor_t* a, i32 px, i32 py) {
  i32 ox = anim_origin_x((i32)a->anim), oy = anim_origin_y((i32)a->anim);
  // Mirrors the point about the origin column: with origin 40, column 50 becomes 30.
  if (a->facing) px = 2 * ox - px;
  vec3 out;
  out.x = (f32)prop_whole(a->pos.x - (f32)ox + (f32)px);
  out.z = a->pos.z;
  // The screen row is rounded, then turned back into a height, so that depth minus height is the
  // whole row again. At depth 200, height 0, origin row 60 and point row 20, the row is 160 and
  // the height 40.
  out.y = a->pos.z - (f32)prop_whole(a->pos.z - a->pos.y - (f32)oy + (f32)py);
  return out;
}

void actor_advance_frame(actor_t* a) {
  // During hit-stop neither the accumulator nor next_tick is touched, so the animation resumes
  // where it stood.
  if (a->hit_stop > 0) {
    --a->hit_stop;
    return;
  }
  a->anim_accum += a->anim_speed;
  if (a->anim_accum >= 1.0f) {
    f32 whole = floorf(a->anim_accum);
    // The fraction is kept for later frames. At speed 1.5 the first call leaves 0.5 and runs
    // nothing extra; the second reaches 2.0 and runs the handler once.
    a->anim_accum -= whole;
    actor_state_fn handler = state_handler(a->kind);
    // Counting starts at 1 because one step belongs to the ordinary frame; only steps beyond it
    // run the handler here.
    for (i32 i = 1; i < (i32)whole; ++i) {
      a->next_tick = a->tick + 1;
      // The freeze is tested on each pass, so a handler that starts one stops the remaining extra
      // steps.
      if (!s_game.super_freeze && handler) handler(a);
    }
  }
  a->next_tick = a->tick + 1;
}

u32 actor_fx_sprite_hash(const char* sprite_name) {
  // Built in place, not formatted: every actor asks every frame. A name holds
  // at most ANIM_NAME_CAPACITY - 1 bytes, so nothing is cut.
  char name[ANIM_NAME_CAPACITY + 4];
  const u32 length = (u32)strnlen(sprite_name, ANIM_NAME_CAPACITY - 1);
  memcpy(name, sprite_name, length);
  // No terminator is written: the hash is given the length. The longest result is
  // ANIM_NAME_CAPACITY + 2 bytes, which fits the buffer.
  memcpy(name + length, "_fx", 3);
  return hash_bytes(0, name, length + 3);
}

// Settles the sort depth first, then records the body, flash, outline, overlay and effect passes.
// A dead actor leaves its stored depth as it was.
void actor_draw(actor_t* a) {
  if (!a->alive) return;
  i32 depth = depth_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  if (prop_t* p = surface_prop_of(a)) {
    // An actor raised on a prop must sort in front of it, though its own depth may lie behind the
    // prop's.
    if (a->ground > 0) {
      const prop_type_t* type = prop_type_of(p);
      i32 r = depth_whole((f32)ACTOR_DEPTH_BASE - p->actor.pos.z);
      if (type->slice_using_surface_collider) {
        depth = depth_whole((f32)ACTOR_DEPTH_BASE - a->pos.z - 2);
      } else if (type->captures_shadows) {
        // Measures how far the actor stands in front of the collider's back edge, at least 1. With
        // the prop at depth 200, an extent of 40 and the actor at 180, this is 20: the actor draws
        // at 29780, before the prop's 29800, where its own depth would give 29820.
        f32 ahead = a->pos.z - (p->actor.pos.z - (f32)collider_depth_extent(p));
        depth = depth_whole((f32)r - (ahead > 1.0f ? ahead : 1.0f));
      } else {
        depth = r - 1;
      }
    }
  }
  if (a->on_top || a->spawn_on_top) depth = ACTOR_DEPTH_ON_TOP;
  // An override replaces even the on-top depth, and 0 means none. The bias is added to whichever
  // value won.
  if (a->depth_override) depth = a->depth_override;
  depth += a->depth_bias;
  a->depth = depth;
  // Comes after the depth is stored, so the shadow of an actor hidden by blinking still sorts
  // correctly.
  if (!blink_shows(a) || !a->sprite) return;

  i32 anim = (i32)a->anim;
  sprite_pass_t pass = {a->queue, (f32)prop_whole(a->pos.x + a->draw_offset.x),
                        (f32)prop_whole(a->pos.z) - (f32)prop_whole(a->pos.y + a->draw_offset.y),
                        (f32)anim_origin_x(anim), (f32)anim_origin_y(anim)};
  u16 material = a->material == MATERIAL_ATLAS_FX ? atlas_fx_material(a->sprite) : (u16)a->material;
  draw_pass(a, pass, a->sprite, material, depth, a->colour);
  if (colour_alpha(a->flash_colour)) draw_pass(a, pass, a->sprite, MATERIAL_FLASH, depth, a->flash_colour);

  if (colour_alpha(a->outline_colour)) {
    // Three flat copies shifted one pixel right, left and up. Their depth is one larger, so they
    // are drawn before the body and only their rim shows.
    const f32 shifts[3][2] = {{1, 0}, {-1, 0}, {0, -1}};
    for (const auto& s : shifts) {
      f32 x = pass.x + s[0], y = pass.y + s[1];
      if (a->outline_wave) {
        draw_sprite_wave(a->queue, a->sprite, MATERIAL_FLASH, depth_u16(depth + 1), x, y, pass.pivot_x, pass.pivot_y,
                         a->scale, a->scale, 2.0f, 2.0f, 2.0f, a->facing, a->outline_colour);
      } else {
        draw_sprite(a->queue, a->sprite, MATERIAL_FLASH, depth_u16(depth + 1), x, y, pass.pivot_x, pass.pivot_y,
                    a->angle, a->scale, a->scale, a->facing, a->flip_y, a->outline_colour);
      }
    }
  }

  i32 frame = anim_frame_index(anim, a->tick);
  // The overlay follows the body's frame index, not its own timing. It is left out when it has
  // fewer frames or the body's animation is past its end.
  if (a->overlay_anim != -1 && frame >= 0) {
    const anim_t* overlay = anim_record(a->overlay_anim);
    if (overlay && frame < overlay->frame_count && overlay->frames[frame].sprite) {
      const sprite_t* s = overlay->frames[frame].sprite;
      draw_pass(a, pass, s, material, depth - 2, a->colour);
      if (colour_alpha(a->flash_colour)) draw_pass(a, pass, s, MATERIAL_FLASH, depth - 2, a->flash_colour);
    }
  }

  if (frame >= 0) {
    // A frame index of 0 or more proves that the record exists, so it is not tested for null
    // again.
    const u32 hash = actor_fx_sprite_hash(anim_record(anim)->frames[frame].sprite_name);
    if (const sprite_t* fx = sprite_find_by_name_hash(hash)) draw_pass(a, pass, fx, (u16)a->material, depth, a->colour);
  }
}

void actor_draw_shadow(actor_t* a) {
  if (!a->alive || !a->shadow || !a->sprite) return;
  f32 base = a->on_prop ? (f32)a->ground : 0.0f;
  // The shadow shrinks with height, down to half size at 150 pixels above its base. At 75 pixels
  // and scale 1 it is 0.75 wide and, flattened to a quarter, 0.1875 high.
  f32 rise = (a->pos.y - base) / 150.0f;
  rise = rise < 0 ? 0 : rise > 1 ? 1 : rise;
  f32 s = a->scale * (1.0f - 0.5f * rise);
  i32 g = (a->on_prop || a->no_ground_probe) ? a->ground : 0;
  // The floor value puts shadows behind ordinary actors: one at 29800 gets 59600. An actor on top
  // at 60001 gets 60002, still behind it.
  i32 depth = a->depth + 1 > (i32)SHADOW_DEPTH_FLOOR ? a->depth + 1 : (i32)SHADOW_DEPTH_FLOOR;
  if (a->on_prop) {
    // A shadow cast on a prop cannot use the floor value, which would sort it behind that prop.
    if (prop_t* p = surface_prop_of(a)) {
      depth = prop_type_of(p)->slice_using_surface_collider ? depth_whole((f32)ACTOR_DEPTH_BASE - a->pos.z)
                                                            : depth_whole((f32)ACTOR_DEPTH_BASE - p->actor.pos.z) - 1;
    }
  }
  i32 anim = (i32)a->anim;
  draw_sprite(a->queue, a->sprite, MATERIAL_NORMAL, depth_u16(depth), (f32)prop_whole(a->pos.x + a->draw_offset.x),
              (f32)prop_whole(a->pos.z) - (f32)g, (f32)anim_origin_x(anim), (f32)anim_origin_y(anim), 0.0f, s, s * 0.25f,
              a->facing, 0, SHADOW_COLOUR);
}

// The image is placed one depth step behind the actor, at scale 1 whatever the actor's own scale.
void actor_spawn_afterimage(actor_t* a, u32 start, u32 end) {
  fx_afterimage_desc_t d = {};
  d.start_colour = start;
  d.end_colour = end;
  d.sprite = a->sprite;
  d.origin_x = anim_origin_x((i32)a->anim);
  d.origin_y = anim_origin_y((i32)a->anim);
  d.pos = vec3{a->pos.x + a->draw_offset.x, a->pos.y + a->draw_offset.y, a->pos.z + a->draw_offset.z};
  d.facing = a->facing;
  d.scale = 1.0f;
  d.life = AFTERIMAGE_LIFE;
  d.hero_colour = -1;
  fx_afterimage_spawn(a->queue, MATERIAL_AFTERIMAGE, (u32)(a->depth + 1), &d);
}

// Nothing moves unless the holder's current frame has a "grab" anchor. If it has several, the last
// one counts; for the held actor it is the first.
void actor_hold_position(actor_t* holder, actor_t* held, u8 with_height) {
  i32 anim = (i32)holder->anim, ox = anim_origin_x(anim), oy = anim_origin_y(anim);
  bool found = false;
  i32 hx = 0, ay = 0;
  u16 n = anim_count_markers(anim, holder->tick, ANIM_MARKER_ANCHOR);
  for (u16 i = 0; i < n; ++i) {
    const anim_anchor_t* anchor = anim_get_anchor(anim, holder->tick, i);
    if (!anchor || strcmp(anchor->name, "grab") != 0) continue;
    i32 ax = holder->facing ? 2 * ox - anchor->x : anchor->x;
    hx = prop_whole(holder->pos.x - (f32)ox + (f32)ax);
    ay = anchor->y;
    found = true;
  }
  if (!found || !held) return;
  i32 held_anim = (i32)held->anim;
  const anim_anchor_t* own = nullptr;
  u16 m = anim_count_markers(held_anim, held->tick, ANIM_MARKER_ANCHOR);
  for (u16 i = 0; i < m && !own; ++i) {
    const anim_anchor_t* anchor = anim_get_anchor(held_anim, held->tick, i);
    if (anchor && strcmp(anchor->name, "grab") == 0) own = anchor;
  }
  f32 height = holder->pos.y + (f32)(oy - ay);
  if (own) {
    held->pos.x = (f32)hx - (f32)anim_origin_x(held_anim) + (f32)own->x;
    // Lowers the held actor so that its own anchor meets the holder's. A grab height of 60, with
    // the held origin at row 90 and its anchor at row 50, puts its feet at 20.
    height -= (f32)(anim_origin_y(held_anim) - own->y);
  } else {
    held->pos.x = (f32)hx;
  }
  if (with_height) held->pos.y = height;
}

hero_t* hero_find_nearest(const actor_t* a) {
  hero_t* best = nullptr;
  f32 best_distance = 0;
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count; ++i) {
    actor_t* e = entity_from_handle(s_world_entities.handles[i]);
    if (!e || e == a || e->kind != ENTITY_HERO || e->untouchable) continue;
    hero_t* h = (hero_t*)e;
    // The slot is held to 0-5 before it is used to ask about a player. At equal distances the hero
    // earlier in the world list wins.
    i32 slot = h->slot < 0 ? 0 : h->slot > 5 ? 5 : h->slot;
    if (player_is_out(slot)) continue;
    f32 d = ground_distance(a, e);
    if (!best || d < best_distance) best = h, best_distance = d;
  }
  return best;
}

actor_t* actor_find_nearest_grounded(const actor_t* a, i32 kind, f32 max_distance) {
  actor_t* best = nullptr;
  f32 best_distance = max_distance;
  entity_handle_t own = actor_entity(a);
  // The searching actor must itself be standing and not rising; otherwise the loop never runs and
  // the result is null.
  bool grounded = a->pos.y <= (f32)a->ground && a->vel.y <= 0;
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count && grounded; ++i) {
    entity_handle_t handle = s_world_entities.handles[i];
    actor_t* e = entity_from_handle(handle);
    if (!e || (i32)e->kind != kind || handle == own) continue;
    if (e->ground != a->ground || e->pos.y > (f32)e->ground || e->vel.y > 0) continue;
    if (fabsf(e->pos.z - a->pos.z) >= a->depth_radius) continue;
    f32 d = ground_distance(a, e);
    // The comparison is strict, so an entity exactly at max_distance is not found.
    if (d < best_distance) best = e, best_distance = d;
  }
  return best;
}

prop_t* prop_find_by_type(i32 type_index) {
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    // Freed slots stay within the used range, so each one is tested for being live.
    if (s_prop_pool.live(p) && p->type_index == type_index) return p;
  }
  return nullptr;
}

// Draws the enemies as well as the heroes, each followed by its shadow.
void game_draw_heroes() {
  s_hero_pool.walk([](hero_t* h) {
    if (!h->actor.alive) return;
    // The material is swapped for this draw only and put back, so that a boss's effect does not
    // stay on the hero.
    const u32 layer = h->actor.material;
    h->actor.material = boss_murla_hero_draw_layer(h);  // the sea witch's water: this tick's material
    actor_draw(&h->actor);
    h->actor.material = layer;
    actor_draw_shadow(&h->actor);
    hero_draw_combo_counter(h);
  });
  s_enemy_pool.walk([](enemy_t* e) {
    if (!e->actor.alive) return;
    // A portal mask lives one frame: an enemy whose copy was not renewed draws unmasked.
    const u32 layer = e->actor.material;
    e->actor.material = boss_portal_draw_material(e);
    actor_draw(&e->actor);
    e->actor.material = layer;
    actor_draw_shadow(&e->actor);
    enemy_draw_boss_bar(e);
  });
}

// Props are left alone.
void actors_reset_to_idle() {
  s_hero_pool.walk([](hero_t* h) { hero_reset(h); });
  s_enemy_pool.walk([](enemy_t* e) { enemy_calm(e); });
}

void actors_reset_for_cutscene() {
  s_hero_pool.walk([](hero_t* h) { hero_end_ground_action(h); });
  actors_reset_to_idle();
}
