// The portals the hen monster opens and the gobbler monster charges through,
// and the portal mask that hides the part of an actor still inside its
// portal.
//
// A portal is an ordinary "clukka_portal" prop (behaviour 15: it opens, loops,
// and on `behavior_state` 1 closes and removes itself). The block below lists
// the portals opened since the last close-all; it is game state, streamed with
// the brawler world. Every handle in it is resolved before use: a portal that
// went by other means (a level end) leaves a stale handle that names nothing.
//
//     u32 p = boss_portal_open(at, facing);     // 0: none opened
//     boss_mask_portal(e) = p;                  // the boss is clipped there
//     ...
//     boss_portal_close(p);                     // closes it, frees its slot
#pragma once

#include "actors/actor.h"

struct enemy_t;
struct prop_t;

enum : u32 {
  BOSS_PORTAL_SLOTS = 4,
  BOSS_PORTAL_MATERIAL = 23,  // "clukka_portal"
  BOSS_PORTALS_STREAM_BYTES = 45,
};

struct boss_portals_t {
  entity_handle_t portals[BOSS_PORTAL_SLOTS];  // 0 marks a free slot
  i32 portal_count;  // every opening attempt adds 1, a single close takes 1, close-all sets 0
  u32 exit_portal;   // pool handle of the portal the charging gobbler leaves by; 0 none
  u32 entry_portal;  // pool handle of the portal the charging gobbler runs into; 0 none
  u8 in_transit;     // the charging gobbler is between its entry and its exit portal
};

extern boss_portals_t s_boss_portals;

void boss_portals_clear();

// Opens a portal at `at` (x, height, depth) facing left when `facing` is 1 and
// gives its pool handle: 0 when four are counted open or no slot is free.
u32 boss_portal_open(vec3 at, u8 facing);
// The hen's strike portal: the count set to 1, the portal in slot 0.
u32 boss_portal_open_first(vec3 at, u8 facing);

// Closes the portal `handle` names when it is in the block and still there; nothing otherwise.
void boss_portal_close(u32 handle);
// Closes every portal of the block still there; the count becomes 0.
void boss_portals_close_all();

// The live portal prop of a pool handle, or null.
prop_t* boss_portal_prop(u32 handle);

// The mask's uniforms for a portal at the camera's drawn position: x on
// screen, side (1.0 facing left) and edge width.
void boss_portal_mask_uniforms(const prop_t* portal, f32* mask_x, f32* mask_dir, f32* threshold);

// Keeps an enemy clipped at its portal this tick, the portal one depth step
// behind it. A portal that has gone drops the mask (material 1).
void boss_portal_mask_update(enemy_t* e);

// A boss that leaves its portal for good: no mask, the default sprite material.
void boss_portal_mask_drop(enemy_t* e);

// The material an enemy is drawn with: for a mask renewed since the last
// draw a fresh copy of the portal material holding the portal's place on
// screen; otherwise (no mask, or the world update held) its own material.
// The copy's slot lives one frame, so it never enters the saved state.
u32 boss_portal_draw_material(const enemy_t* e);
