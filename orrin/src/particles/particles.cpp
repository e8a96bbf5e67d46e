// The particle system's pools, the table of loaded effects, spawning and the
// three-pass tick. The work of one emitter and one particle within a tick is
// in particle_motion.cpp; the records' defaults and the building of an
// instance from a loaded file in particle_data.cpp.
#include "particles/particles.h"

#include <float.h>
#include <string.h>

#include "data/xbd.h"
#include "fs/fs.h"
#include "game_common/particle_effect_format.h"
#include "game_common/sparse_array.h"
#include "shell/game_log.h"

struct particle_effect_file_t {
  const u8* payload;  // checked at load
  u32 size;
};

struct particles_ctx_t {
  // Created once by particles_init and never resized.
  sparse_array<particle_t> particles;
  sparse_array<particle_man_t> mans;
  sparse_array<particle_emitter_t> emitters;

  particle_effect_file_t effects[PARTICLE_MAX_EFFECTS];  // in load order
  i32 effect_count;

  u32 scratch[PARTICLE_CAPACITY];  // handles of the records a pass frees after its walk
};

static particles_ctx_t s_particles_storage;
static particles_ctx_t* s_particles = &s_particles_storage;

// ---- loading -----------------------------------------------------------------------

static void particles_unload() {
  for (i32 i = 0; i < s_particles->effect_count; ++i) xbd_free((void*)s_particles->effects[i].payload);
  s_particles->effect_count = 0;
}

// Loads "particles/<name>" when it passes the effect check; one log line when it does not.
static void particles_load_file(const char* name) {
  char path[260];
  if (snprintf(path, sizeof path, "particles/%s", name) >= (i32)sizeof path) return;
  u32 size = 0;
  void* payload = xbd_load(path, XBD_TAG_PARTICLE_EFFECT, nullptr, &size);
  if (!payload) {
    LOG_WARN(g_log_game, "Particle effect %s refused: unreadable, or not a particle effect with a matching hash", path);
    return;
  }
  char reason[96];
  if (!particle_effect_check(payload, size, reason, sizeof reason)) {
    LOG_WARN(g_log_game, "Particle effect %s refused: %s", path, reason);
    xbd_free(payload);
    return;
  }
  s_particles->effects[s_particles->effect_count++] = {(const u8*)payload, size};
}

void particles_init() {
  particles_unload();
  if (!s_particles->particles.items) {
    s_particles->particles.create(PARTICLE_CAPACITY);
    s_particles->mans.create(PARTICLE_MAN_CAPACITY);
    s_particles->emitters.create(PARTICLE_EMITTER_CAPACITY);
  }
  particles_reset();
  particle_editor_init();

  u32 listing = fs_list_dir("particles");
  if (!listing) return;
  i32 count = fs_list_count(listing);
  for (i32 i = 0; i < count && s_particles->effect_count < (i32)PARTICLE_MAX_EFFECTS; ++i) {
    const char* name = fs_list_name(listing, i);
    if (fs_list_is_dir(listing, i) || !strstr(name, ".xbd")) continue;
    particles_load_file(name);
  }
  fs_list_free(listing);
}

i32 particle_effects_loaded() { return s_particles->effect_count; }

const u8* particle_effect_payload(i32 effect_index) {
  if (effect_index < 0 || effect_index >= s_particles->effect_count) return nullptr;
  return s_particles->effects[effect_index].payload;
}

const char* particle_effect_name(i32 effect_index) {
  const u8* payload = particle_effect_payload(effect_index);
  return payload ? particle_read_text(payload + PFX_HEAD_EFFECT_NAME) : nullptr;
}

// ---- pools -------------------------------------------------------------------------

// Empties a pool while its generation counter runs on, so that no handle
// issued before the reset comes to name a newer record.
template <typename T>
static void particles_clear_pool(sparse_array<T>* pool) {
  u32 generation = pool->generation;
  pool->clear();
  pool->generation = generation;
}

void particles_reset() {
  particles_clear_pool(&s_particles->particles);
  particles_clear_pool(&s_particles->mans);
  particles_clear_pool(&s_particles->emitters);
}

void particles_clear() { particles_clear_pool(&s_particles->particles); }
void particle_emitters_reset() { particles_clear_pool(&s_particles->emitters); }

void particle_emitters_burst_all() {
  s_particles->emitters.walk([](particle_emitter_t* e) { e->burst = 1; });
}

u32 particle_man_alloc() { return s_particles->mans.try_alloc(); }

u32 particle_emitter_alloc(u32 owner) {
  u32 handle = s_particles->emitters.try_alloc();
  particle_emitter_t* e = s_particles->emitters.lookup(handle);
  if (!e) return 0;
  particle_emitter_clear(e);
  particle_emitter_defaults(e);
  e->owner = owner;
  e->editor_owned = owner == 0;
  return handle;
}

void particle_emitter_free(u32 handle) { s_particles->emitters.free(particle_emitter_get(handle)); }

particle_t* particle_try_alloc() { return s_particles->particles.lookup(s_particles->particles.try_alloc()); }
particle_t* particle_alloc() { return s_particles->particles.lookup(s_particles->particles.alloc()); }

particle_man_t* get_particle_manager(u32 handle) { return s_particles->mans.lookup(handle); }
particle_emitter_t* particle_emitter_get(u32 handle) { return s_particles->emitters.lookup(handle); }
particle_t* particle_get(u32 handle) { return s_particles->particles.lookup(handle); }
u32 particles_live_count() { return s_particles->particles.count; }
u32 particle_mans_live_count() { return s_particles->mans.count; }
u32 particle_emitters_live_count() { return s_particles->emitters.count; }

particle_man_t* particle_man_find(const char* name) {
  particle_man_t* found = nullptr;
  if (name) {
    s_particles->mans.walk([&](particle_man_t* m) {
      if (!found && strcmp(m->name, name) == 0) found = m;
    });
  }
  return found;
}

u32 particles_list(u32* handles, u32 capacity) {
  u32 count = 0;
  s_particles->particles.walk([&](particle_t* p) {
    if (count < capacity) handles[count++] = p->handle_word;
  });
  return count;
}

void destroy_particle_man(particle_man_t* man) {
  if (!man) return;
  for (u32 k = 0; k < PARTICLE_MAN_EMITTERS; ++k) s_particles->emitters.free(particle_emitter_get(man->emitters[k]));
  s_particles->mans.free(man);
}

void particle_destroy_hover_mist() {
  // Collected first, then destroyed, so the walk never sees a slot change.
  u32 found[PARTICLE_MAN_CAPACITY];
  u32 count = 0;
  s_particles->mans.walk([&](particle_man_t* m) {
    if (strcmp(m->name, "ossvek_hover_mist") == 0) found[count++] = m->handle_word;
  });
  for (u32 i = 0; i < count; ++i) destroy_particle_man(get_particle_manager(found[i]));
}

// ---- spawning ----------------------------------------------------------------------

u32 spawn_particle_effect(const char* name, particle_options_t* options) {
  u32 handle = particle_man_alloc();
  particle_man_t* man = get_particle_manager(handle);
  if (!man) return 0;
  particle_copy_text(man->name, name);
  man->options = *options;
  for (i32 i = 0; i < s_particles->effect_count; ++i) {
    if (name && strcmp(particle_effect_name(i), name) == 0) {
      particle_effect_build(i, handle);
      break;
    }
  }
  return handle;
}

bool particle_man_push_options(particle_man_t* man) {
  if (man->num_emitters < 1) return true;
  const particle_options_t& o = man->options;
  bool any = false;
  for (u32 k = 0; k < PARTICLE_MAN_EMITTERS; ++k) {
    particle_emitter_t* e = s_particles->emitters.lookup(man->emitters[k]);
    if (!e) continue;
    any = true;
    e->x = o.x;
    e->y = o.y;
    e->z = o.z;
    if (o.override_color_1) e->color_1 = o.color_1;
    if (o.override_color_2) e->color_2 = o.color_2;
    if (o.override_color_3) e->color_3 = o.color_3;
    e->inherit_vx = o.inherit_vx;
    e->inherit_vy = o.inherit_vy;
    e->inherit_vz = o.inherit_vz;
    if (o.direction > -FLT_MAX) e->direction = o.direction;
    if (o.direction_z > -FLT_MAX) e->direction_z = o.direction_z;
    if (o.angle > -FLT_MAX) e->angle = o.angle;
    if (o.grav_xy_amount > -FLT_MAX) e->grav_xy_amount = o.grav_xy_amount;
    if (o.bounces == 0 || o.bounces == 1) e->bounces = (u8)o.bounces;
    if (o.draw_3d == 0 || o.draw_3d == 1) e->draw_3d = (u8)o.draw_3d;
    if (o.blend_mode >= 0) e->blend_mode = o.blend_mode;
    e->show = o.show;
    e->render_queue = o.render_queue;
    e->depth = o.depth;
    e->update_callback = o.update_callback;
    e->bake_anim_life = o.bake_anim_life;
    if (o.bake_anim) particle_copy_text(e->bake_anim, o.bake_anim);
    if (o.scale_x1 > -FLT_MAX) e->scale_x1 = o.scale_x1;
    if (o.scale_x2 > -FLT_MAX) e->scale_x2 = o.scale_x2;
    if (o.scale_y1 > -FLT_MAX) e->scale_y1 = o.scale_y1;
    if (o.scale_y2 > -FLT_MAX) e->scale_y2 = o.scale_y2;
  }
  return !any;
}

// ---- the tick ----------------------------------------------------------------------

// Walks the pool in slot order, lists every record whose update says it is
// done, then frees the listed ones in list order.
template <typename T, typename F>
static void particles_pass(sparse_array<T>* pool, F update) {
  u32 listed = 0;
  pool->walk([&](T* r) {
    if (update(r)) s_particles->scratch[listed++] = r->handle_word;
  });
  for (u32 i = 0; i < listed; ++i) pool->free(pool->lookup(s_particles->scratch[i]));
}

// The particles' pass: particles_pass, and while one particle updates, the
// lines of the record a few slots ahead are asked for. The update reads every
// line of its record, and when the rest of the frame has pushed the pool out
// of the caches, each record would otherwise stall on memory in turn. As in
// the pool's own walk, the used count is read again at every slot.
static void particles_pass_particles() {
  enum : u32 { k_ahead = 8 };
  sparse_array<particle_t>* pool = &s_particles->particles;
  u32 listed = 0;
  for (u32 i = 0; i < pool->used; ++i) {
    if (i + k_ahead < pool->capacity) {
      const char* ahead = (const char*)&pool->items[i + k_ahead];
      for (u32 at = 0; at < sizeof(particle_t); at += 64) __builtin_prefetch(ahead + at);
      __builtin_prefetch(ahead + sizeof(particle_t) - 1);
    }
    particle_t* p = &pool->items[i];
    if (!sparse_array<particle_t>::live(p)) continue;
    const bool died = particle_update(p);
    ++p->age;
    if (died) s_particles->scratch[listed++] = p->handle_word;
  }
  for (u32 i = 0; i < listed; ++i) pool->free(pool->lookup(s_particles->scratch[i]));
}

void particles_update() {
  particles_pass(&s_particles->mans, [](particle_man_t* m) { return particle_man_push_options(m); });
  particles_pass(&s_particles->emitters, [](particle_emitter_t* e) { return particle_emitter_update(e); });
  particles_pass_particles();
}
