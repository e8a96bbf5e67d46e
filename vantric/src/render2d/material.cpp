// Render states and materials: registration, lookup, uniforms, clones and
// the lazy creation of blend and depth-stencil states.
#include "render2d/material.h"

#include <stdio.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "gfx/gfx.h"
#include "render2d/render2d.h"

namespace {

// The caller owns the copy, which must go back to the same default allocator, as
// material_tables_release does. Null when the allocation fails.
char* copy_name(const char* name) {
  size_t n = strlen(name) + 1;
  char* copy = (char*)allocator_alloc(&g_default_allocator, (i32)n, 1);
  if (copy) memcpy(copy, name, n);
  return copy;
}

// Compares hashes alone, so two names with equal hashes count as one name. Lookups and duplicate
// checks both rest on this.
i32 find_hash(const u32* hashes, u32 count, u32 hash) {
  for (u32 i = 0; i < count; ++i) {
    if (hashes[i] == hash) return (i32)i;
  }
  return -1;
}

}  // namespace

// ---- render states ----------------------------------------------------------------------

render_state_t render_state_make(u32 blend_enable, u32 src, u32 dst) {
  render_state_t s = {};
  s.blend_enable = blend_enable;
  s.colour_src = s.alpha_src = src;
  s.colour_dst = s.alpha_dst = dst;
  s.colour_op = s.alpha_op = GFX_BLEND_OP_ADD;
  s.depth_func = GFX_CMP_LESS_EQUAL;
  s.stencil_read_mask = s.stencil_write_mask = 0xFF;
  s.front_func = s.back_func = GFX_CMP_ALWAYS;
  s.alpha_write = s.colour_write = 1;
  s.fill_mode = 1;
  s.cull_mode = GFX_CULL_BACK;
  return s;
}

i32 render_state_add(render2d_t* r, const char* name, const render_state_t* state) {
  render_state_table_t* t = &r->states;
  u32 hash = hash_name(name);
  if (t->count >= RENDER_STATE_CAPACITY || find_hash(t->name_hashes, t->count, hash) >= 0) return -1;
  t->name_hashes[t->count] = hash;
  render_state_t* s = &t->states[t->count];
  *s = *state;
  // The caller's struct may carry handles of its own. Dropping them here keeps
  // render_states_refresh from destroying objects this entry did not create.
  s->blend_dirty = s->depth_dirty = 1;
  s->blend_state = s->depth_state = GFX_NONE;
  return (i32)t->count++;
}

i32 render_state_find(const render2d_t* r, const char* name) {
  return find_hash(r->states.name_hashes, r->states.count, hash_name(name));
}

u32 render_state_blend_desc(const render_state_t* s) {
  // Any non-zero switch becomes its flag, so the fields need not be exactly 1.
  u32 flags = (s->blend_enable ? (u32)GFX_BLEND_ENABLE : 0u) | (s->alpha_write ? (u32)GFX_BLEND_WRITE_ALPHA : 0u) |
              (s->colour_write ? (u32)GFX_BLEND_WRITE_RGB : 0u);
  return gfx_blend_desc(flags, s->colour_src, s->colour_dst, s->colour_op, s->alpha_src, s->alpha_dst, s->alpha_op);
}

u64 render_state_depth_desc(const render_state_t* s) {
  u32 flags = (s->depth_test ? (u32)GFX_DEPTH_TEST : 0u) | (s->stencil_enable ? (u32)GFX_DEPTH_STENCIL_TEST : 0u) |
              (s->depth_write ? (u32)GFX_DEPTH_WRITE : 0u);
  return gfx_depth_desc(flags, s->depth_func, {s->front_fail, s->front_depth_fail, s->front_pass, s->front_func},
                        {s->back_fail, s->back_depth_fail, s->back_pass, s->back_func}, s->stencil_read_mask,
                        s->stencil_write_mask, s->stencil_ref);
}

// Runs from render2d_begin_frame, before the list executor copies the handles into draw keys.
// Blend and depth have separate flags, so a change to one keeps the other's object.
void render_states_refresh(render2d_t* r) {
  for (u32 i = 0; i < r->states.count; ++i) {
    render_state_t* s = &r->states.states[i];
    if (s->blend_dirty) {
      if (s->blend_state != GFX_NONE) gfx_destroy_blend_state(s->blend_state);
      s->blend_state = gfx_create_blend_state(render_state_blend_desc(s));
      s->blend_dirty = 0;
    }
    if (s->depth_dirty) {
      if (s->depth_state != GFX_NONE) gfx_destroy_depth_state(s->depth_state);
      s->depth_state = gfx_create_depth_state(render_state_depth_desc(s));
      s->depth_dirty = 0;
    }
  }
}

// ---- materials --------------------------------------------------------------------------

material_t* material_create(render2d_t* r, const char* name, material_desc_t desc) {
  if (!name || !desc.shader || !desc.render_state) return nullptr;
  i32 shader = shader_find(&r->shaders, desc.shader);
  if (shader < 0) {
    char path[261];
    // snprintf returns the full length even when it cuts the text, so a result of 261 or more
    // means a truncated path. The fixed parts take 15 characters, which leaves 245 for the
    // shader's name.
    if (snprintf(path, sizeof path, "shaders/%s.shader", desc.shader) >= (i32)sizeof path) return nullptr;
    shader_load(&r->shaders, desc.shader, path);
    // Looking the shader up again, not the load's result, decides whether loading worked.
    shader = shader_find(&r->shaders, desc.shader);
    if (shader < 0) return nullptr;
  }
  i32 state = render_state_find(r, desc.render_state);
  if (state < 0) return nullptr;
  material_table_t* t = &r->materials;
  u32 hash = hash_name(name);
  // Permanent materials grow up from slot 0 and clones down from slot 4095, so the sum of both
  // counts keeps them from meeting: 4,000 materials leave room for 96 clones.
  if (t->count + t->clone_count >= MATERIAL_CAPACITY || find_hash(t->name_hashes, t->count, hash) >= 0) {
    return nullptr;
  }
  // Copied before the slot is taken, so that a failed allocation leaves the material table
  // unchanged.
  char* copy = copy_name(name);
  if (!copy) return nullptr;
  u32 slot = t->count++;
  t->name_hashes[slot] = hash;
  t->names[slot] = copy;
  material_t* m = &t->materials[slot];
  // A clone of an earlier frame may have used this slot. A leftover clone flag would send the
  // uniforms to the frame's constants instead of a buffer of the material's own.
  memset(m, 0, sizeof *m);
  m->index = slot;
  m->constant_buffer = GFX_NONE;
  m->dirty = 1;
  m->renderer = r;
  // The result is not needed: material_find searches the material table's own hashes, so a full
  // name table does not stop the creation.
  material_name_intern(r, name);
  m->shader = (u16)shader;
  m->render_state = (u16)state;
  return m;
}

// Finds permanent materials only; clones have no name and are reached by the slot material_clone
// returned.
material_t* material_find(render2d_t* r, const char* name) {
  i32 i = find_hash(r->materials.name_hashes, r->materials.count, hash_name(name));
  return i < 0 ? nullptr : &r->materials.materials[i];
}

material_t* material_get(render2d_t* r, u32 index) { return &r->materials.materials[index]; }

i32 material_clone(render2d_t* r, u32 index) {
  material_table_t* t = &r->materials;
  if (t->count + t->clone_count >= MATERIAL_CAPACITY) {
    LOG_ERROR(g_log_render2d, "material table full: %u materials and %u clones", t->count, t->clone_count);
    return -1;
  }
  const material_t* source = &t->materials[index];
  // The first clone of a round gets slot 4095, the second 4094. Resetting clone_count to 0 hands
  // the same slots out again.
  u32 j = MATERIAL_CAPACITY - ++t->clone_count;
  material_t* m = &t->materials[j];
  // Every field is written, the uniforms straight from the source: the
  // circle masks clone a material for each of a frame's thousand particles,
  // and zeroing the record first would write each of its lines twice.
  m->index = j;
  m->shader = source->shader;
  m->render_state = source->render_state;
  // The source's buffer is not shared: upload_material gives the clone its own block of the
  // frame's constants, and dirty is set below even if the source was already uploaded.
  m->constant_buffer = GFX_NONE;
  m->constant_offset = 0;
  memcpy(m->uniforms, source->uniforms, sizeof m->uniforms);
  m->dirty = 1;
  m->clone = 1;
  m->renderer = r;
  return (i32)j;
}

void material_set_uniform_hash(material_t* m, u32 name_hash, const void* bytes, u32 size) {
  const shader_t* shader = &m->renderer->shaders.shaders[m->shader];
  i32 offset = shader_uniform_offset(shader, name_hash);
  // Compares with the room left after the offset: at offset 240, 16 bytes fit and 17 are refused.
  if (offset < 0 || size > MATERIAL_UNIFORM_SIZE - (u32)offset) return;
  memcpy(m->uniforms + offset, bytes, size);
  // The upload waits until the executor meets the material, so commands sharing one material all
  // see the last value set before the lists run. Values that differ per command need a clone each.
  m->dirty = 1;
}

void material_set_uniform(material_t* m, const char* name, const void* bytes, u32 size) {
  material_set_uniform_hash(m, hash_name(name), bytes, size);
}

void material_set_float(material_t* m, const char* name, f32 value) { material_set_uniform(m, name, &value, 4); }

void material_set_vec2(material_t* m, const char* name, f32 x, f32 y) {
  const f32 v[2] = {x, y};
  material_set_uniform(m, name, v, sizeof v);
}

void material_set_vec3(material_t* m, const char* name, f32 x, f32 y, f32 z) {
  const f32 v[3] = {x, y, z};
  material_set_uniform(m, name, v, sizeof v);
}

u32 material_name_intern(render2d_t* r, const char* name) {
  material_name_table_t* t = &r->material_names;
  u32 h = hash_name(name);
  // One probe round over all slots: a full table ends the walk.
  u32 free_slot = MATERIAL_NAME_SLOTS;
  for (u32 step = 0; step < MATERIAL_NAME_SLOTS; ++step) {
    // The mask needs a power-of-two slot count. A hash of 1023 starts at slot 511 and goes on at
    // slot 0.
    u32 slot = (h + step) & (MATERIAL_NAME_SLOTS - 1);
    u32 held = t->slot_hashes[slot];
    // Names are never removed, so the first free slot proves that the name is not stored further
    // along.
    if (held == 0 || held == 0xFFFFFFFF) {
      free_slot = slot;
      break;
    }
    if (held == h) {
      ++t->use_counts[t->slot_entries[slot]];
      return h;
    }
  }
  if (free_slot == MATERIAL_NAME_SLOTS || t->entry_count >= MATERIAL_NAME_SLOTS) {
    LOG_ERROR(g_log_render2d, "material name table full: \"%s\" not interned", name);
    return 0;
  }
  char* copy = copy_name(name);
  if (!copy) return 0;
  // Entries are numbered without gaps, whatever slot points at them, so the release can walk names
  // from 0 to entry_count.
  u32 entry = t->entry_count++;
  t->slot_hashes[free_slot] = h;
  t->slot_entries[free_slot] = entry;
  t->names[entry] = copy;
  t->use_counts[entry] = 1;
  return h;
}

// Call once, just before the renderer is freed: the counts and pointers stay as they were.
void material_tables_release(render2d_t* r) {
  for (u32 i = 0; i < r->materials.count; ++i) allocator_free(&g_default_allocator, r->materials.names[i]);
  for (u32 i = 0; i < r->material_names.entry_count; ++i) {
    allocator_free(&g_default_allocator, r->material_names.names[i]);
  }
}
