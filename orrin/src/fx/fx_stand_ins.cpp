// Stand-ins for the world-effect pools: no effect exists yet, so nothing a
// player could see happens here.
#include "fx/fx.h"

void fx_pools_init() {}
void fx_pools_reset() { fx_warp_ins_clear(); }
void fx_update_all() {}

// No effect pool exists yet: effects asked for by the actors are not made.
void fx_motion_spawn(i32 index, vec3 pos) { (void)index, (void)pos; }
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_t* desc) {
  (void)queue, (void)material, (void)depth, (void)desc;
}
u32 fx_sprite_count() { return 0; }
void fx_sprite_spawn_once(const char* name, vec3 pos, u32 queue, u32 material, u32 depth, f32 scale) {
  (void)name, (void)pos, (void)queue, (void)material, (void)depth, (void)scale;
}
void fx_sparkle_start(u64 target, u32 duration, u32 interval) { (void)target, (void)duration, (void)interval; }

// Stand-ins: the running dust, the ice debris and the particle bursts are not
// drawn. The warp-in draws nothing either but does its one job, landing the
// hero on time, so that warped and respawned heroes come into play.
#include "heroes/hero.h"
#include "actors/entity.h"
#include "players/players.h"

namespace {
struct warp_in_t {
  fx_warp_in_t request;
  u32 age;
  u8 live;
};
warp_in_t s_warp_ins[HERO_POOL_CAPACITY];
}  // namespace

// A hero has one warp-in at a time: a new one replaces the one still running.
void fx_warp_in_spawn(const fx_warp_in_t* request) {
  warp_in_t* slot = nullptr;
  for (warp_in_t& w : s_warp_ins) {
    if (w.live && w.request.hero == request->hero) slot = &w;
  }
  for (warp_in_t& w : s_warp_ins) {
    if (!slot && !w.live) slot = &w;
  }
  if (slot) *slot = warp_in_t{*request, 0, 1};
}

void fx_warp_ins_update() {
  for (warp_in_t& w : s_warp_ins) {
    if (!w.live) continue;
    hero_t* h = (hero_t*)entity_from_handle(w.request.hero);
    if (!h) {
      w.live = 0;
      continue;
    }
    u32 t = w.age++;
    if (t < w.request.delay) continue;
    t -= w.request.delay;
    if (t == w.request.duration / 2) {
      h->actor.alive = 1;
      hero_set_state(h, HERO_STATE_ENTRANCE, true);
    }
    if (t >= w.request.duration) {
      if (h->slot >= 0 && h->slot < (i32)PLAYER_COUNT) s_players[h->slot].input_active = 1;
      h->actor.colour = 0xFFFFFFFF;
      w.live = 0;
    }
  }
}

void fx_motion_running_spawn(vec3 pos, u8 flip) { (void)pos, (void)flip; }
void fx_ice_debris_spawn(vec3 pos) { (void)pos; }
void fx_particles_emit(u32 queue, vec3 pos, vec3 velocity, u32 count, f32 speed, u32 lifetime) {
  (void)queue, (void)pos, (void)velocity, (void)count, (void)speed, (void)lifetime;
}

void fx_warp_ins_clear() {
  for (warp_in_t& w : s_warp_ins) w.live = 0;
}
