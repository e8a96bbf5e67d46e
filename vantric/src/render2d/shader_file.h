// Shader files: one named shader's vertex layout, uniform table and programs,
// read from a "RIFF"/"SHDR" file into the renderer's shader table.
//
//     shader_t* s = shader_load(&renderer->shaders, "sprite", "shaders/sprite.shader");
//     i32 index = shader_find(&renderer->shaders, "sprite");
//     i32 offset = shader_uniform_offset(s, hash_name("tint"));  // into a material's 256-byte block
//
// The loader creates the vertex shader, pixel shader, program and vertex layout
// through the graphics front end and hands the program text to the backend as
// it stands ("gl  " chunk on OpenGL, "dx11" on Direct3D; a GLSL text gets the
// file's path behind its zero, for a compile error to name). Every count, offset
// and size in the file is checked against its chunk before use, so a bad file
// is refused (null) instead of read past; nothing is logged. The table only
// grows: there is no unloading, and a name is loaded at most once.
#pragma once

#include "core/types.h"

enum {
  SHADER_TABLE_CAPACITY = 64,
  SHADER_HEAD_SIZE = 32,           // bytes of "head" read (none interpreted)
  SHADER_VTXL_MAX_SIZE = 388,      // largest "vtxl" chunk
  SHADER_VTXL_ELEMENT_SIZE = 12,   // semantic, component type, component count (u32 each)
  SHADER_CODE_HEADER_SIZE = 32,    // four {offset, size} pairs at the start of a code chunk
  SHADER_UNIFORM_RECORD_SIZE = 48,
  SHADER_UNIFORM_OFFSET_AT = 40,   // i32 byte offset inside a uniform record
  SHADER_UNIFORM_BLOCK_SIZE = 256, // a material's uniform block; every uniform offset lies inside it
};

// Variants in a code chunk's header, in file order.
enum : u32 {
  SHADER_CODE_VERTEX = 0,    // vertex program, first variant
  SHADER_CODE_VERTEX_2 = 1,  // vertex program, second variant (used when its size is positive)
  SHADER_CODE_PIXEL = 2,
  SHADER_CODE_PIXEL_2 = 3,
};

// One loaded shader. `uniforms` holds the whole "unif" chunk (owned here, null
// when the file has none): u32 count n, u32 constant-block size, n u32 name
// hashes, then n 48-byte records; use the accessors below to read it.
struct shader_t {
  u16 program;
  u16 vertex_shader;
  u16 pixel_shader;
  u16 vertex_layout;
  i32 topology;  // GFX_TOPOLOGY_TRIANGLES for every loaded shader
  u8* uniforms;
};

// The renderer's shader table: records found by the hash of the shader's name.
struct shader_table_t {
  i32 count;
  u32 name_hashes[SHADER_TABLE_CAPACITY];
  shader_t shaders[SHADER_TABLE_CAPACITY];
};

// Reads `path` and enters it under `name`: the new record, or null for a null
// table or path, a name already loaded, a full table, or a file that is
// missing, not a shader file or fails any check.
shader_t* shader_load(shader_table_t* table, const char* name, const char* path);

// The index of `name` in the table, or -1.
i32 shader_find(const shader_table_t* table, const char* name);

// Frees the uniform tables of every record and empties the table (the gfx
// handles are left to the front end's shutdown).
void shader_table_clear(shader_table_t* table);

// ---- the uniform table (checked at load, so these trust it) -------------------------------

u32 shader_uniform_count(const shader_t* shader);
// Bytes of the constant block the uniforms fill; 0 without a uniform table.
u32 shader_uniform_block_size(const shader_t* shader);
// Byte offset (0 to 252) of the uniform whose name hash is `name_hash` inside a
// material's 256-byte block, or -1 when the shader has no such uniform.
i32 shader_uniform_offset(const shader_t* shader, u32 name_hash);
