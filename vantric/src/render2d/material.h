// Render states and materials: what a render command's key names.
//
// A render state is blend and depth-stencil set-up plus rasterizer switches;
// a material is a shader, a render state and a 256-byte block of uniform
// values. Both live in fixed tables of the renderer (render2d.h), are found by
// name and become graphics objects lazily: states when a frame begins
// (render_states_refresh), constant buffers when the list executor first
// meets a changed material.
//
//     render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
//     render_state_add(r, "alpha", &alpha);
//     material_t* m = material_create(r, "sprite_alpha", {"sprite", "alpha"});
//     material_set_float(m, "time", 1.5f);
//     i32 clone = material_clone(r, m->index);  // valid for this frame's commands only
//
// Creation failures return null (or -1) without a message. Interning a name
// into a full name table, and cloning past the 4096 material slots, fail with
// a logged error. Nothing is ever removed.
#pragma once

#include "core/types.h"

struct render2d_t;

enum : u32 {
  RENDER_STATE_CAPACITY = 32,
  MATERIAL_CAPACITY = 4096,
  MATERIAL_UNIFORM_SIZE = 256,
  MATERIAL_NAME_SLOTS = 512,
};

struct render_state_t {
  u32 blend_enable;
  u32 colour_src, colour_dst, colour_op;  // GFX_BLEND_* factors, GFX_BLEND_OP_*
  u32 alpha_src, alpha_dst, alpha_op;
  u32 depth_test;
  u32 depth_func;  // GFX_CMP_*
  u32 stencil_enable;
  u32 stencil_read_mask, stencil_write_mask, stencil_ref;  // low 8 bits used
  u32 front_fail, front_depth_fail, front_pass, front_func;
  u32 back_fail, back_depth_fail, back_pass, back_func;
  u8 alpha_write;
  u8 colour_write;
  u8 depth_write;
  u8 blend_dirty;
  u8 depth_dirty;
  u16 blend_state;  // GFX_NONE until created
  u16 depth_state;
  i32 front_face;  // draw-key bit 4
  i32 fill_mode;   // bit 1
  i32 cull_mode;   // bits 2-3
  i32 scissor;     // bit 0
};

struct material_t {
  u32 index;  // slot in the material table
  u16 shader;        // index in the shader table
  u16 render_state;  // index in the render-state table
  u16 constant_buffer;  // GFX_NONE until the executor creates it
  i32 constant_offset;  // in 256-byte units
  u8 uniforms[MATERIAL_UNIFORM_SIZE];
  u8 dirty;
  u8 clone;  // a per-frame copy
  render2d_t* renderer;
};

struct material_desc_t {
  const char* shader;
  const char* render_state;
};

// The permanent materials, the frame's clones (from slot 4095 down) and the name table.
struct material_table_t {
  u32 count;
  u32 clone_count;
  u32 name_hashes[MATERIAL_CAPACITY];
  char* names[MATERIAL_CAPACITY];  // owned copies, default allocator
  material_t materials[MATERIAL_CAPACITY];
};

struct material_name_table_t {
  u32 slot_hashes[MATERIAL_NAME_SLOTS];  // 0 or 0xFFFFFFFF: free
  u32 slot_entries[MATERIAL_NAME_SLOTS];
  u32 use_counts[MATERIAL_NAME_SLOTS];
  char* names[MATERIAL_NAME_SLOTS];  // owned copies, default allocator
  u32 entry_count;
};

struct render_state_table_t {
  u32 count;
  u32 name_hashes[RENDER_STATE_CAPACITY];
  render_state_t states[RENDER_STATE_CAPACITY];
};

// A state with the game's defaults: colour and alpha operations add, depth
// and stencil off, depth function less-equal, stencil keep/always, colour and
// alpha written, depth not, fill solid, cull back faces, no scissor; the
// colour and alpha factors both src / dst.
render_state_t render_state_make(u32 blend_enable, u32 src, u32 dst);

// Copies `state` under `name` (both dirty flags set, no handles) when the
// table has room and the name is new; returns its index, or -1.
i32 render_state_add(render2d_t* r, const char* name, const render_state_t* state);
i32 render_state_find(const render2d_t* r, const char* name);

// (Re)creates the blend and depth-stencil states whose flags are dirty.
void render_states_refresh(render2d_t* r);

// The blend description (u32) and depth-stencil description (u64) of a state.
u32 render_state_blend_desc(const render_state_t* s);
u64 render_state_depth_desc(const render_state_t* s);

// A new permanent material, loading "shaders/<shader>.shader" when the shader
// is not in the table yet; null on any failure.
material_t* material_create(render2d_t* r, const char* name, material_desc_t desc);
material_t* material_find(render2d_t* r, const char* name);
material_t* material_get(render2d_t* r, u32 index);  // no check

// A per-frame copy of material `index`: its slot, or -1 (logged) when the
// permanent materials and clones fill all 4096 slots. It lasts until the
// frame is submitted or the lists are reset, whichever comes first.
i32 material_clone(render2d_t* r, u32 index);

// Writes `size` bytes at the uniform's offset and marks the material dirty;
// nothing when the shader has no such uniform or the bytes would leave the
// 256-byte block.
void material_set_uniform(material_t* m, const char* name, const void* bytes, u32 size);
// The same with the name's hash_name given, for code that sets a uniform of
// many clones a frame.
void material_set_uniform_hash(material_t* m, u32 name_hash, const void* bytes, u32 size);
void material_set_float(material_t* m, const char* name, f32 value);
void material_set_vec2(material_t* m, const char* name, f32 x, f32 y);
void material_set_vec3(material_t* m, const char* name, f32 x, f32 y, f32 z);

// The name's hash, counted in the name table; 0 (logged) when the name is new
// and all 512 slots are taken.
u32 material_name_intern(render2d_t* r, const char* name);

// Frees the owned name copies (the renderer's shutdown).
void material_tables_release(render2d_t* r);
