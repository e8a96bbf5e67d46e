// Shader files: the loader and the uniform-table accessors.
#include "render2d/shader_file.h"

#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "data/riff.h"
#include "fs/fs.h"
#include "gfx/gfx.h"

enum { SHADER_RIFF_ENTRIES = 32, SHADER_VTXL_MAX_ELEMENTS = 8 };

static u32 shader_read_u32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

// The code chunk of the running backend.
static u32 shader_code_fourcc(u32 backend_id) {
  switch (backend_id) {
    case GFX_BACKEND_DX12:
    case GFX_BACKEND_DX11: return riff_fourcc("dx11");
    case 3: return riff_fourcc("gnm ");
    case 4: return riff_fourcc("agc ");
    case 5: return riff_fourcc("gl43");
    case GFX_BACKEND_OPENGL: return riff_fourcc("gl  ");
    default: return 0;
  }
}

// A uniform table must hold its declared hashes and records, and every offset
// must leave room for at least one 4-byte value in a material's block.
static bool shader_uniforms_valid(const u8* unif, u32 size) {
  if (size < 8) return false;
  u64 n = shader_read_u32(unif);
  if (8 + n * (4 + SHADER_UNIFORM_RECORD_SIZE) > size) return false;
  const u8* records = unif + 8 + n * 4;
  for (u64 i = 0; i < n; ++i) {
    i32 offset = (i32)shader_read_u32(records + i * SHADER_UNIFORM_RECORD_SIZE + SHADER_UNIFORM_OFFSET_AT);
    if (offset < 0 || offset > SHADER_UNIFORM_BLOCK_SIZE - 4) return false;
  }
  return true;
}

// The layout description from a "vtxl" chunk: false when the element count
// exceeds 8 or the chunk, or an element names an unknown semantic or type or
// has no components.
static bool shader_build_layout(const u8* vtxl, u32 size, gfx_vertex_layout_desc_t* desc) {
  if (size < 4) return false;
  u32 count = shader_read_u32(vtxl);
  if (count > SHADER_VTXL_MAX_ELEMENTS || 4 + (u64)count * SHADER_VTXL_ELEMENT_SIZE > size) return false;
  memset(desc, 0, sizeof *desc);
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    const u8* e = vtxl + 4 + i * SHADER_VTXL_ELEMENT_SIZE;
    u32 semantic = shader_read_u32(e), type = shader_read_u32(e + 4), components = shader_read_u32(e + 8);
    if (semantic >= GFX_SEMANTIC_COUNT || type > GFX_COMPONENT_UNORM8 || components < 1 || components > 4) return false;
    gfx_vertex_element_t* out = &desc->elements[i];
    out->semantic = (u8)semantic;
    out->type = (u8)type;
    out->count = (u8)components;
    out->offset = (u8)offset;
    offset += gfx_vertex_element_size(out);
  }
  desc->count = (u16)count;
  desc->stride = (u16)offset;
  desc->hash = hash_bytes(0, desc->elements, count * 4);
  return true;
}

// The chosen variant of one program: the second when its size is positive,
// else the first; it must be non-empty and lie inside the chunk.
static bool shader_pick_variant(const u8* header, u32 first, u32 chunk_size, u32* offset, u32* size) {
  const u8* second = header + (first + 1) * 8;
  const u8* pair = (i32)shader_read_u32(second + 4) > 0 ? second : header + first * 8;
  *offset = shader_read_u32(pair);
  *size = shader_read_u32(pair + 4);
  return (i32)*size > 0 && (u64)*offset + *size <= chunk_size;
}

// One program's bytes. A GLSL text (its zero included) is followed by the
// shader file's path and a zero, so a compile error can name the file.
static gfx_blob_t* shader_read_program(u32 file, u32 at, u32 size, const char* glsl_path) {
  u32 path_size = glsl_path ? (u32)strlen(glsl_path) + 1 : 0;
  if (path_size > UINT32_MAX - size) return nullptr;
  gfx_blob_t* blob = gfx_blob_alloc(size + path_size);
  u8* data = (u8*)blob->data;
  if (fs_read_at(file, at, data, size) != (i64)size) return nullptr;
  if (path_size && size > 0 && data[size - 1] == '\0') {
    memcpy(data + size, glsl_path, path_size);
  } else {
    blob->size = size;  // not a terminated text: handed on as it stands
  }
  return blob;
}

shader_t* shader_load(shader_table_t* table, const char* name, const char* path) {
  if (!table || !path || !name) return nullptr;
  if (shader_find(table, name) >= 0 || table->count >= SHADER_TABLE_CAPACITY) return nullptr;
  u32 file = fs_open(path, FS_READ);
  if (!file) return nullptr;
  u8* unif = nullptr;
  shader_t* result = nullptr;
  riff_chunk_t chunks[SHADER_RIFF_ENTRIES];
  i32 count = riff_read_chunks(file, chunks, SHADER_RIFF_ENTRIES);
  u8 head[SHADER_HEAD_SIZE], vtxl[SHADER_VTXL_MAX_SIZE], code[SHADER_CODE_HEADER_SIZE];
  i32 form = count >= 1 ? riff_find(chunks, count, -1, riff_fourcc("SHDR")) : -1;
  if (form < 0 || chunks[form].kind != RIFF_KIND_RIFF || chunks[form].size == 0) goto done;
  {
    auto child = [&](const char* fourcc) {
      i32 i = riff_find(chunks, count, form, riff_fourcc(fourcc));
      return i >= 0 && chunks[i].kind == RIFF_KIND_CHUNK ? i : -1;
    };
    i32 h = child("head");
    if (h < 0 || chunks[h].size < SHADER_HEAD_SIZE) goto done;
    if (fs_read_at(file, chunks[h].offset, head, SHADER_HEAD_SIZE) != SHADER_HEAD_SIZE) goto done;

    i32 u = child("unif");
    if (u >= 0) {
      u32 size = chunks[u].size;
      if (size == 0 || size > INT32_MAX || !(unif = (u8*)allocator_alloc(nullptr, (i32)size, 8))) goto done;
      if (fs_read_at(file, chunks[u].offset, unif, size) != (i64)size) goto done;
      if (!shader_uniforms_valid(unif, size)) goto done;
    }

    i32 v = child("vtxl");
    if (v < 0 || chunks[v].size > SHADER_VTXL_MAX_SIZE) goto done;
    if (fs_read_at(file, chunks[v].offset, vtxl, chunks[v].size) != (i64)chunks[v].size) goto done;
    gfx_vertex_layout_desc_t layout;
    if (!shader_build_layout(vtxl, chunks[v].size, &layout)) goto done;

    u32 code_fourcc = shader_code_fourcc(gfx_backend_id());
    i32 c = code_fourcc ? riff_find(chunks, count, form, code_fourcc) : -1;
    if (c < 0 || chunks[c].kind != RIFF_KIND_CHUNK || chunks[c].size < SHADER_CODE_HEADER_SIZE) goto done;
    if (fs_read_at(file, chunks[c].offset, code, sizeof code) != (i64)sizeof code) goto done;
    u32 vs_at, vs_size, ps_at, ps_size;
    if (!shader_pick_variant(code, SHADER_CODE_VERTEX, chunks[c].size, &vs_at, &vs_size)) goto done;
    if (!shader_pick_variant(code, SHADER_CODE_PIXEL, chunks[c].size, &ps_at, &ps_size)) goto done;
    // Blobs come from the frame arena and are dropped with the frame if a read fails.
    const char* glsl_path = code_fourcc == riff_fourcc("gl  ") ? path : nullptr;
    gfx_blob_t* vs_blob = shader_read_program(file, chunks[c].offset + vs_at, vs_size, glsl_path);
    gfx_blob_t* ps_blob = vs_blob ? shader_read_program(file, chunks[c].offset + ps_at, ps_size, glsl_path) : nullptr;
    if (!ps_blob) goto done;

    shader_t* s = &table->shaders[table->count];
    table->name_hashes[table->count++] = hash_name(name);
    s->vertex_shader = gfx_create_vertex_shader(vs_blob);
    s->pixel_shader = gfx_create_pixel_shader(ps_blob);
    s->program = gfx_create_program(s->vertex_shader, s->pixel_shader);
    s->topology = GFX_TOPOLOGY_TRIANGLES;
    s->vertex_layout = gfx_create_vertex_layout(&layout, s->vertex_shader);
    s->uniforms = unif;
    unif = nullptr;
    result = s;
  }
done:
  if (unif) allocator_free(nullptr, unif);
  fs_close(file);
  return result;
}

i32 shader_find(const shader_table_t* table, const char* name) {
  if (!table || !name) return -1;
  u32 hash = hash_name(name);
  for (i32 i = 0; i < table->count; ++i) {
    if (table->name_hashes[i] == hash) return i;
  }
  return -1;
}

void shader_table_clear(shader_table_t* table) {
  for (i32 i = 0; i < table->count; ++i) {
    if (table->shaders[i].uniforms) allocator_free(nullptr, table->shaders[i].uniforms);
  }
  memset(table, 0, sizeof *table);
}

u32 shader_uniform_count(const shader_t* shader) { return shader->uniforms ? shader_read_u32(shader->uniforms) : 0; }

u32 shader_uniform_block_size(const shader_t* shader) {
  return shader->uniforms ? shader_read_u32(shader->uniforms + 4) : 0;
}

i32 shader_uniform_offset(const shader_t* shader, u32 name_hash) {
  if (!shader->uniforms) return -1;
  u32 n = shader_uniform_count(shader);
  const u8* hashes = shader->uniforms + 8;
  for (u32 i = 0; i < n; ++i) {
    if (shader_read_u32(hashes + i * 4) == name_hash) {
      return (i32)shader_read_u32(hashes + n * 4 + i * SHADER_UNIFORM_RECORD_SIZE + SHADER_UNIFORM_OFFSET_AT);
    }
  }
  return -1;
}
