// Heroes into the world and out of it: the starting heroes of a level by its
// spawn type, joiners, heroes jumping in from the left, computer-driven
// heroes for the unplayed colours, the warp-in return after a pit or a lost
// life, and the removal of a slot's hero when its lives are gone. Also the
// easing that parts a hero and its victim after a hit, a knock of every
// hero, and the choice of a random hero.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "fx/fx_warp_in.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

// The level block's spawn_type and the phase given to heroes_spawn_for_level are both compared
// with the SPAWN_ values, so renumbering them changes which levels spawn what.
enum : u32 {
  WARP_IN_TICKS = 60,
  WARP_IN_SLOT_DELAY = 10,
  SPAWN_START = 0,
  SPAWN_WARP = 1,
  SPAWN_WALK = 2,
  SPAWN_ALL = 3,
  SPAWN_ALL_WARP = 4,
  LEVEL_ROLLERCOASTER = 7,
  LEVEL_ELEVATOR_ROOFTOP = 12,
};

// A fresh hero record for `slot` on the world list, its slot pointing at it.
hero_t* alloc_hero(i32 slot) {
  entity_handle_t handle = entity_alloc(ENTITY_HERO);
  world_entities_append(handle);
  hero_t* h = (hero_t*)entity_from_handle(handle);
  h->slot = slot;
  h->civilian = 0;
  hero_reset_record(h);
  // The slot is written on both sides of the reset, so it stands whatever the reset does to the
  // record.
  h->slot = slot;
  player_t* p = &s_players[slot];
  p->buffered_move = 0;
  // The player keeps the upper 32 bits of the handle, the id that s_hero_pool.lookup takes;
  // wants_hero reads 0 here as having no hero.
  p->hero = (u32)(handle >> 32);
  return h;
}

// The HUD's panels: 6 with six heroes unlocked, else 5.
i32 hud_panels() { return s_game.num_unlocked_vigilors >= 6 ? 6 : 5; }

// The columns split a strip 480 wide, centred on the camera. With 5 panels each is 96 wide, so
// slot 0 stands at the camera x - 192 and slot 2 at the camera x itself.
f32 hud_column(i32 slot) {
  i32 w = 480 / hud_panels();
  return floorf(camera_x() - 240.0f + (f32)(w / 2) + (f32)(slot * w));
}

f32 depth_middle(f32 x) {
  f32 lo = 0.0f, hi = 0.0f;
  ground_height_at(x, &lo, &hi);
  return lo + (hi - lo) * 0.5f;
}

// The props' ground under the hero, its position kept.
void probe_ground(hero_t* h) {
  actor_t* a = &h->actor;
  vec3 at = a->pos;
  hero_collide_props(h);
  a->pos = at;
  // Only the height is taken from the probe. The callers then read a ground of 0 as the cue to
  // test for holes.
  a->pos.y = a->landing_height;
  a->ground = prop_whole(a->landing_height);
}

void warp_in(hero_t* h, u32 delay) {
  fx_warp_in_desc_t w;
  memset(&w, 0, sizeof w);
  w.entity = actor_entity(&h->actor);
  w.colour = hero_player(h)->colour;
  w.delay = (i32)delay;
  w.duration = (i32)WARP_IN_TICKS;
  // The depth is one more than a sprite at the hero's own z would get: z 250 gives 29751 against
  // 29750.
  fx_warp_in_spawn(prop_whole(30000.0f - h->actor.pos.z + 1.0f), &w);
}

// A missing block and a disabled one both give null. Joining and the warp spawn read
// level_player_block directly, so they use a disabled block too.
const level_player_block_t* players_block() {
  const level_player_block_t* b = level_player_block();
  return b && b->enabled ? b : nullptr;
}

vec3 start_of(const level_player_block_t* b, i32 slot) {
  return vec3{b->start[slot][0], b->start[slot][1], b->start[slot][2]};
}

// The `out` flag, set when the last life is lost, keeps the spawn loops from handing that player a
// new hero.
bool wants_hero(const player_t* p) { return p->joined && p->hero == 0 && !p->out; }

// A loaded state may leave a slot unlinked from the hero it still has: a
// count of heroes against players then lets more heroes in than the pool
// holds, so each spawn of a loop asks for room first.
bool hero_pool_has_room() { return s_hero_pool.count < HERO_POOL_CAPACITY; }

// The civilian figure prop of each hero colour on a hub level.
const char* const k_civilian_figures[HERO_COLOUR_COUNT] = {"npc_kellan", "npc_orsen", "npc_emrick",
                                                           "npc_wrenna", "npc_lysa",  "npc_doran"};

bool hub_level() {
  const level_player_block_t* b = level_player_block();
  return b && b->hub;
}

// The clears of a hero leaving play for a warp-in return.
void clear_for_return(hero_t* h) {
  player_t* p = hero_player(h);
  p->buffered_move = 0;
  p->double_tap = 0;
  memset(p->held, 0, sizeof p->held);
  memset(p->pressed, 0, sizeof p->pressed);
  p->pause_pressed = p->accept_pressed = p->back_pressed = 0;
  p->input_active = 0;
  p->super = 0.0f;
  actor_t* a = &h->actor;
  h->fall_frames = 0;
  a->on_top = 0;
  a->ground = 0;
  a->blink_timer = 0;
  // While this is 0, heroes_hit_all passes the hero over.
  a->alive = 0;
  a->facing = 0;
  h->power_timer = 0;
  a->anim_speed = 1.0f;
  // The mask clears the top byte and keeps the low 24 bits: 0xFF102030 becomes 0x00102030.
  a->outline_colour &= 0x00FFFFFFu;
}

// The return point: a respawn point near the camera, else the slot's HUD column.
// `check_moved`: the holes are tested when the clamp moved the hero, too.
void place_for_return(hero_t* h, bool check_moved) {
  actor_t* a = &h->actor;
  vec3 q = hero_pick_respawn_point(a->pos);
  // hero_pick_respawn_point answers with a zero vector when it finds nothing, so x and z must both
  // be positive for the point to count.
  if (q.x > 0.0f && q.z > 0.0f) {
    a->pos = q;
  } else {
    f32 x0 = hud_column(hero_slot(h));
    a->pos = vec3{x0, 0.0f, depth_middle(x0)};
    // The clamp may shift the hero, so it runs before the probe; the ground is then measured where
    // the hero really stands.
    hero_keep_in_bounds(h);
    probe_ground(h);
    if ((check_moved && a->pos.x != x0) || a->ground == 0) actor_check_holes(a, 1, 1);
  }
  warp_in(h, 0);
}

}  // namespace

i32 heroes_live_count() { return (i32)s_hero_pool.count; }

// The pointer leads into the hero's pool record, so it must not be kept past the hero's removal.
// It is null when the id finds no hero.
i32* hero_combo_counter(u32 hero) {
  hero_t* h = s_hero_pool.lookup(hero);
  return h ? (i32*)&h->combo : nullptr;
}

hero_t* hero_spawn(i32 slot, f32 x, f32 height, f32 depth, u8 civilian, u8 skip_walkable_clamp) {
  // The slot is range-checked here but not in hero_spawn_moving or hero_spawn_warp, whose callers
  // must pass one below PLAYER_COUNT.
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return nullptr;
  hero_t* h = alloc_hero(slot);
  player_t* p = &s_players[slot];
  p->input_active = 1;
  player_input_reset(p);
  p->input_active = 1;
  actor_t* a = &h->actor;
  a->type = p->colour;
  a->alive = 1;
  a->pos = vec3{x, height, depth};
  h->skip_walkable_clamp = skip_walkable_clamp;
  h->civilian = civilian;
  if (s_game.brawler_level == LEVEL_ELEVATOR_ROOFTOP) a->no_ground_probe = 1;
  if (civilian) {
    hero_set_civilian_anims(h, (i32)a->type);
  } else {
    hero_set_anims(h, (i32)a->type);
  }
  hero_set_state(h, HERO_STATE_IDLE, true);
  return h;
}

// `vx` is a signed multiple of the walk speed, while `vy` is the upward speed itself. The hero
// enters in mid-jump and keeps the walkable clamp off.
void hero_spawn_moving(i32 slot, vec3 pos, f32 vx, f32 vy) {
  hero_t* h = alloc_hero(slot);
  player_t* p = &s_players[slot];
  p->input_active = 1;
  actor_t* a = &h->actor;
  a->pos = pos;
  a->type = p->colour;
  a->alive = 1;
  a->no_control = 1;
  h->skip_walkable_clamp = 1;
  hero_set_anims(h, (i32)a->type);
  // The held direction follows the sign of `vx`, as if the player were pressing that way; a `vx`
  // of 0 clears both.
  p->held[PLAYER_ACTION_RIGHT] = vx > 0.0f;
  p->held[PLAYER_ACTION_LEFT] = vx < 0.0f;
  ++h->jump_count;
  a->vel.y = vy;
  a->vel.x = hero_scaled(h, h->walk_speed) * vx;
  ++p->stats_stage.jumps;
  ++p->stats_level.jumps;
  hero_set_state(h, HERO_STATE_JUMP, true);
}

void heroes_jump_in() {
  if (heroes_live_count() >= (i32)s_player_count) return;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (!wants_hero(&s_players[slot])) continue;
    if (!hero_pool_has_room()) break;
    // The draws go into variables first, which fixes their order; C++ leaves the evaluation order
    // of call arguments unspecified.
    f32 r1 = (f32)game_rand(), r2 = (f32)game_rand(), r3 = (f32)game_rand();
    // The start lies 100 to the left of the 480-wide strip about the camera. A draw of 0 gives
    // depth 240 and one of 32767 gives 280.
    vec3 pos = {camera_x() - 340.0f, 0.0f, 240.0f + 40.0f * r1 / 32767.0f};
    hero_spawn_moving(slot, pos, 5.0f + 2.0f * r2 / 32767.0f, 18.0f + 2.0f * r3 / 32767.0f);
  }
}

void hero_spawn_warp(i32 slot, u8 use_start) {
  hero_t* h = alloc_hero(slot);
  actor_t* a = &h->actor;
  const level_player_block_t* b = level_player_block();
  if (use_start && b) {
    // The start point supplies only x and depth. The height of 270 is where the ground probe
    // begins, and probe_ground then replaces it.
    a->pos = vec3{b->start[slot][0], 270.0f, b->start[slot][2]};
  } else {
    f32 x = hud_column(slot);
    a->pos = vec3{x, 270.0f, depth_middle(x)};
  }
  hero_keep_in_bounds(h);
  probe_ground(h);
  if (a->ground == 0) actor_check_holes(a, 1, 1);
  a->type = s_players[slot].colour;
  hero_set_anims(h, (i32)a->type);
  // On a start-point spawn the slots arrive one after another: slot 0 at once, slot 3 after a
  // delay of 30.
  warp_in(h, use_start ? (u32)slot * WARP_IN_SLOT_DELAY : 0);
}

void heroes_spawn_for_level(i32 phase) {
  const level_player_block_t* b = players_block();
  if (!b) return;
  // A type beyond the known ones falls back to SPAWN_WARP before it is compared with the phase.
  u32 type = b->spawn_type <= SPAWN_ALL_WARP ? b->spawn_type : SPAWN_WARP;
  if (type != (u32)phase) return;
  u8 civilian = b->civilians;
  vec3 walk = {b->walk_spawn[0], b->walk_spawn[1], b->walk_spawn[2]};
  if ((i32)s_player_count > heroes_live_count()) {
    for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
      if (!wants_hero(&s_players[slot])) continue;
      if (!hero_pool_has_room()) break;
      if (type == SPAWN_START || type == SPAWN_ALL) {
        vec3 s = start_of(b, slot);
        hero_spawn(slot, s.x, s.y, s.z, civilian, 0);
      } else if (type == SPAWN_WALK) {
        hero_spawn(slot, walk.x, walk.y, walk.z, civilian, 1);
      } else {
        hero_spawn_warp(slot, 1);
      }
    }
  }
  if (type != SPAWN_WALK && type != SPAWN_ALL && type != SPAWN_ALL_WARP) return;
  i32 slots[PLAYER_COUNT];
  i32 unlocked = s_game.num_unlocked_vigilors;
  // The live count is read after the players' loop, so heroes just spawned are included: with 5
  // unlocked and 2 live, 3 slots are asked for.
  i32 taken = players_take_computer_slots(unlocked - heroes_live_count(), unlocked, slots);
  for (i32 i = 0; i < taken && hero_pool_has_room(); ++i) {
    if (type == SPAWN_ALL_WARP) {
      hero_spawn_warp(slots[i], 1);
    } else {
      vec3 s = type == SPAWN_WALK ? walk : start_of(b, slots[i]);
      // Computer-driven heroes skip the walkable clamp even at start points, where the players'
      // heroes keep it.
      hero_spawn(slots[i], s.x, s.y, s.z, civilian, 1);
    }
  }
}

void heroes_spawn_joined() {
  if (s_game.transition_active || s_game.cutscene_active) return;
  if (s_game.brawler_level == LEVEL_ROLLERCOASTER) {
    coaster_assign_riders();
    return;
  }
  if ((i32)s_player_count <= heroes_live_count()) return;
  const level_player_block_t* b = level_player_block();
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (!wants_hero(&s_players[slot])) continue;
    if (!hero_pool_has_room()) break;
    if (hub_level()) {
      u32 colour = s_players[slot].colour;
      // A colour outside the table gives -1 instead of reading past its end, and the spawn then
      // falls back to the start point.
      i32 type = colour < HERO_COLOUR_COUNT ? prop_type_find(k_civilian_figures[colour]) : -1;
      prop_t* figure = type >= 0 ? prop_find_by_type(type) : nullptr;
      vec3 s = figure ? figure->actor.pos : b ? start_of(b, slot) : vec3{0.0f, 0.0f, 0.0f};
      hero_t* h = hero_spawn(slot, s.x, s.y, s.z, 1, 0);
      if (!h) continue;
      h->join_blink = 60;
      if (figure) {
        // The civilian goes on with the figure's animation where it stood, and the figure goes.
        h->actor.facing = figure->actor.facing;
        h->actor.tick = figure->actor.tick;
        // hero_update_state begins by copying next_tick into tick, so setting tick alone would
        // lose the figure's place. A figure at tick 12 hands over 13.
        h->actor.next_tick = figure->actor.tick + 1;
        figure->break_now = 1;
      }
    } else {
      hero_spawn_warp(slot, 0);
    }
  }
}

// Picks the point nearest to `p` along x among those strictly inside the camera's range; depth
// plays no part. With the camera at 1000 and a range of 200, a point at 790 is skipped and one at
// 850 counts.
vec3 hero_pick_respawn_point(vec3 p) {
  u32 n = level_respawn_count();
  f32 c = floorf(camera_x()), r = camera_hero_range();
  const f32* best = nullptr;
  i32 best_distance = 0;
  for (u32 i = 0; i < n; ++i) {
    const f32* q = level_respawn_point(i);
    if (!q || !(q[0] > c - r && q[0] < c + r)) continue;
    i32 d = prop_whole(fabsf(q[0] - p.x));
    // Distances are compared as whole numbers, and a tie keeps the earlier point.
    if (!best || d < best_distance) best = q, best_distance = d;
  }
  return best ? vec3{best[0], best[1], best[2]} : vec3{0.0f, 0.0f, 0.0f};
}

void hero_respawn_from_pit(hero_t* h) {
  clear_for_return(h);
  place_for_return(h, true);
}

void hero_lose_life(hero_t* h) {
  i32 slot = hero_slot(h);
  player_t* p = &s_players[slot];
  i32 lives = p->lives;
  ++p->stats_stage.deaths;
  ++p->stats_level.deaths;
  ++p->deaths_total;
  // The count excludes the life being played: a hero with 1 left returns with 0, and the next loss
  // removes it.
  if (lives < 1) {
    // A player already out has had its hero removed, so a second call must not free it again.
    if (p->out) return;
    p->out = 1;
    entity_handle_t handle = actor_entity(&h->actor);
    // The record leaves the world list before it is freed, and `h` must not be used after that.
    handle_list_remove(&s_world_entities, handle);
    s_hero_pool.free(h);
    return;
  }
  clear_for_return(h);
  hud_lives_flash_start(slot, PLAYER_LIVES_FLASH_TICKS);
  p->lives = lives - 1 < 0 ? 0 : lives - 1 > (i32)PLAYER_LIVES_MAX ? (i32)PLAYER_LIVES_MAX : lives - 1;
  p->health = 100.0f;
  p->super = 0.0f;
  place_for_return(h, false);
}

void hero_hit_spacing_update(hero_t* h) {
  actor_t* a = &h->actor;
  if (h->state == HERO_STATE_HELD) h->hit_spacing_frames = 0;
  if (h->hit_spacing_frames <= 0) return;
  actor_t* t = entity_from_handle(a->related);
  if (t) {
    f32 dx = t->pos.x - a->pos.x, dd = t->pos.z - a->pos.z;
    // Depth counts double: 48 apart in x and 18 in depth makes a reach of exactly 60, which still
    // keeps an enemy within its limit.
    f32 reach = sqrtf(dx * dx + (2.0f * dd) * (2.0f * dd));
    if ((t->kind == ENTITY_ENEMY && reach > 60.0f) || (t->kind == ENTITY_PROP && reach > 120.0f)) {
      h->hit_spacing_frames = 0;
      return;
    }
    f32 hx = a->pos.x, hd = a->pos.z;
    dx = hx - t->pos.x;
    dd = hd - t->pos.z;
    if (t->kind == ENTITY_PROP && ((prop_t*)t)->has_collider) {
      // A collider prop parts at its edge on the hero's side, at the middle of its depth.
      i32 q[4][3];
      prop_collider_quad((const prop_t*)t, q);
      f32 lo = (f32)q[0][2], hi = (f32)q[0][2];
      for (const i32* c : q) lo = (f32)c[2] < lo ? (f32)c[2] : lo, hi = (f32)c[2] > hi ? (f32)c[2] : hi;
      f32 m = (lo + hi) * 0.5f;
      vec2 i1 = math_line_intersection(vec2{(f32)q[0][0], (f32)q[0][2]}, vec2{(f32)q[3][0], (f32)q[3][2]},
                                       vec2{0.0f, m}, vec2{1.0f, m});
      vec2 i2 = math_line_intersection(vec2{(f32)q[1][0], (f32)q[1][2]}, vec2{(f32)q[2][0], (f32)q[2][2]},
                                       vec2{0.0f, m}, vec2{1.0f, m});
      const f32 x = (f32)prop_whole(i1.x);
      // Facing left, the hero parts from the quad's far edge, otherwise from the near one, each 5
      // inside. Edges at 100 and 180 give 175 and 105.
      f32 edge = a->facing ? (f32)prop_whole(fabsf(i1.x - i2.x)) + x - 5.0f : x + 5.0f;
      dx = hx - edge;
      dd = hd - m;
    }
    // Halving makes hx - dx the midpoint between the two, or between the hero and the prop's edge.
    dx *= 0.5f;
    dd *= 0.5f;
    f32 dir = dx > 0.0f ? 1.0f : -1.0f;
    f32 b = h->hit_spacing_blend, s = h->hit_spacing;
    // Each tick blends the hero towards a place `s` from the midpoint. With the hero at 100, an
    // enemy at 140, spacing 30 and blend 0.5, the midpoint is 120, the goals are 90 and 150, and
    // they move to 95 and 145.
    a->pos.x = (hx - dx + dir * s) * b + (1.0f - b) * hx;
    a->pos.z = (1.0f - b) * hd + b * (hd - dd);
    // Props and bosses hold their place, so only the hero gives way.
    bool fixed = t->kind == ENTITY_PROP || (t->kind == ENTITY_ENEMY && enemy_is_boss((enemy_t*)t));
    if (!fixed) {
      t->pos.x = (hx - dx - dir * s) * b + (1.0f - b) * t->pos.x;
      t->pos.z = (1.0f - b) * t->pos.z + b * (hd - dd);
    }
  }
  // The countdown also runs when the related actor no longer exists.
  --h->hit_spacing_frames;
}

void heroes_hit_all() {
  if (s_game.cutscene_active) return;
  s_hero_pool.walk([](hero_t* h) {
    if (!h->actor.alive || h->state == HERO_STATE_HIT_HIGH) return;
    attack_info_t at;
    memset(&at, 0, sizeof at);
    at.knockback = vec3{3.0f, 8.0f, 0.0f};
    at.active = 1;
    at.knockdown = 1;
    at.direction = (game_rand() & 1) ? -1 : 1;
    h->actor.hit_in = at;
  });
}

// Draws evenly by index among joined players who are not out: 3 candidates and a draw of 7 pick
// index 1. The lookup can still find no hero, so callers must expect null.
hero_t* hero_pick_random() {
  if (heroes_live_count() == 0) return nullptr;
  bool standing = false;
  for (const player_t& p : s_players) standing = standing || (p.joined && (p.health > 0.0f || p.lives > 0));
  if (!standing) return nullptr;
  i32 candidates[PLAYER_COUNT];
  i32 n = 0;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].joined && !s_players[slot].out) candidates[n++] = slot;
  }
  if (n == 0) return nullptr;
  i32 r = game_rand();
  return s_hero_pool.lookup(s_players[candidates[r % n]].hero);
}
