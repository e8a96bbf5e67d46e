// The boss portal block: opening and closing portals, the per-tick portal
// mask, and the block's place in the whole-state stream.
#include "bosses/boss_portals.h"

#include <string.h>

#include "actors/entity.h"
#include "bosses/boss_common.h"
#include "level/camera.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/state_sections.h"

boss_portals_t s_boss_portals;

namespace {

// Whether the mask of the enemy in each pool slot was renewed since the last
// draw. Kept out of the saved state: it says only how the next draw looks.
u8 s_mask_renewed[ENEMY_POOL_CAPACITY];

u32 pool_slot(u32 handle) { return handle & 0xFFFFu; }

entity_handle_t prop_handle(u32 pool_handle) { return (u64)ENTITY_PROP | (u64)pool_handle << 32; }

u32 pool_handle_of(entity_handle_t h) { return (u32)(h >> 32); }

// The slot of the portal `handle` names while it is still there, or -1.
i32 live_slot(u32 handle) {
  if (!handle) return -1;
  for (i32 i = 0; i < (i32)BOSS_PORTAL_SLOTS; i++) {
    const entity_handle_t h = s_boss_portals.portals[i];
    if ((u32)h == ENTITY_PROP && pool_handle_of(h) == handle && boss_portal_prop(handle)) return i;
  }
  return -1;
}

void start_closing(prop_t* p) {
  p->behavior_state = 1;
  sound_play_by_name("sfx_boss_clukka_portal_close", nullptr);
}

// Opens a portal into the free slot of the block; the count has been raised already.
u32 open_into_free_slot(vec3 at, u8 facing) {
  i32 slot = -1;
  for (i32 i = 0; i < (i32)BOSS_PORTAL_SLOTS && slot < 0; i++) {
    if (s_boss_portals.portals[i] == 0) slot = i;
  }
  if (slot < 0) return 0;
  const entity_handle_t h = prop_try_spawn(2, 1, "clukka_portal", at, facing);
  if (!entity_from_handle(h)) return 0;
  s_boss_portals.portals[slot] = h;
  sound_play_by_name("sfx_boss_clukka_portal_open", nullptr);
  return pool_handle_of(h);
}

}  // namespace

void boss_portals_clear() { memset(&s_boss_portals, 0, sizeof s_boss_portals); }

u32 boss_portal_open(vec3 at, u8 facing) {
  const i32 n = s_boss_portals.portal_count;
  s_boss_portals.portal_count = n == INT32_MAX ? n : n + 1;
  if (n >= (i32)BOSS_PORTAL_SLOTS) return 0;
  return open_into_free_slot(at, facing);
}

u32 boss_portal_open_first(vec3 at, u8 facing) {
  s_boss_portals.portal_count = 1;
  entity_handle_t& first = s_boss_portals.portals[0];
  if ((u32)first == ENTITY_PROP && boss_portal_prop(pool_handle_of(first))) return 0;
  first = 0;  // a stale handle there names a portal gone by other means
  return open_into_free_slot(at, facing);
}

prop_t* boss_portal_prop(u32 handle) {
  if (!handle) return nullptr;
  actor_t* a = entity_from_handle(prop_handle(handle));
  return a && a->alive ? (prop_t*)a : nullptr;
}

void boss_portal_close(u32 handle) {
  const i32 slot = live_slot(handle);
  if (slot < 0) return;
  start_closing(boss_portal_prop(handle));
  s_boss_portals.portals[slot] = 0;
  if (s_boss_portals.portal_count != INT32_MIN) s_boss_portals.portal_count--;
}

void boss_portals_close_all() {
  for (entity_handle_t& h : s_boss_portals.portals) {
    if ((u32)h != ENTITY_PROP) continue;
    prop_t* p = boss_portal_prop(pool_handle_of(h));
    if (!p) continue;  // gone by other means: the stale handle stays
    start_closing(p);
    h = 0;
  }
  s_boss_portals.portal_count = 0;
}

void boss_portal_mask_uniforms(const prop_t* portal, f32* mask_x, f32* mask_dir, f32* threshold) {
  *mask_x = (f32)(i32)(portal->actor.pos.x - (s_camera.view_pos.x - 240.0f));
  *mask_dir = portal->actor.facing ? 1.0f : -1.0f;
  *threshold = 10.0f;
}

void boss_portal_mask_update(enemy_t* e) {
  if (!boss_mask_portal(e)) return;
  prop_t* p = boss_portal_prop(boss_mask_portal(e));
  if (!p) return boss_portal_mask_drop(e);
  p->actor.depth_bias = 1;
  s_mask_renewed[pool_slot(e->actor.handle) % ENEMY_POOL_CAPACITY] = 1;
}

void boss_portal_mask_drop(enemy_t* e) {
  boss_mask_portal(e) = 0;
  e->actor.material = 1;
}

u32 boss_portal_draw_material(const enemy_t* e) {
  const actor_t* a = &e->actor;
  u8& renewed = s_mask_renewed[pool_slot(a->handle) % ENEMY_POOL_CAPACITY];
  const bool fresh = renewed != 0;
  renewed = 0;
  const prop_t* p = boss_portal_prop(e->actor.portal);
  render2d_t* r = s_app.renderer;
  if (!fresh || !p || !r) return a->material;
  const i32 clone = material_clone(r, BOSS_PORTAL_MATERIAL);
  if (clone < 0) return a->material;
  f32 x, dir, threshold;
  boss_portal_mask_uniforms(p, &x, &dir, &threshold);
  material_t* m = material_get(r, (u32)clone);
  material_set_float(m, "u_mask_x", x);
  material_set_float(m, "u_mask_dir", dir);
  material_set_float(m, "u_threshold", threshold);
  return (u32)clone;
}

// The block streamed at its place in the brawler world (45 bytes).
void boss_gobbler_serialize(state_stream_t* s) {
  boss_portals_t b = s_boss_portals;
  for (entity_handle_t& h : b.portals) {
    u32 kind = (u32)h, handle = pool_handle_of(h);
    state_sync(s, &kind, 4);
    state_sync(s, &handle, 4);
    if (!state_check(s, kind == 0 || kind == ENTITY_PROP)) return;
    h = (u64)kind | (u64)handle << 32;
  }
  state_sync(s, &b.portal_count, 4);
  state_sync(s, &b.exit_portal, 4);
  state_sync(s, &b.entry_portal, 4);
  state_sync(s, &b.in_transit, 1);
  if (state_committing(s) && !s->overflow) s_boss_portals = b;
}
