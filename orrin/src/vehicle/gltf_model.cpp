// The model cache: loading and resolving packed models, node poses, node
// hiding, placement of objects on nodes and the marked nodes' objects.
#include "vehicle/gltf_model.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/str.h"
#include "data/xbd.h"
#include "draw/draw_lookup.h"
#include "fs/fs.h"
#include "shell/game_log.h"
#include "state/state_stream.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

// Loads packed models into a fixed cache and draws them as flat sprites, one for each drawable
// scene node. gltf_model_load reads the payload and its buffer file, then resolve_model checks the
// references and turns them into node, channel and sprite tables. Drawing and node placement start
// from a node's static pose and overlay the frame's channel values from the buffer file. Callers
// hold a model by its cache index, so entries leave only from the end. Hiding a node rewrites the
// shared payload, which affects every object using that model.
gltf_model_t s_gltf_models[GLTF_MODEL_CAPACITY];
// Entries below this count are taken, including models whose load failed; those have usable false.
i32 s_gltf_model_count;

// What the load found for one node of the node array.
struct gltf_node_info_t {
  i32 name_pos;      // payload position of the name text, -1 none
  i32 prim_pos;      // payload position of the mesh's primitive records, -1 none
  // Stays 0 for a node without a mesh, so loops over its primitives do nothing.
  i32 prim_count;
  i32 material_pos;  // payload position of the first primitive's material index, -1 none
  // drawable asks more than has_box: width and height must be non-zero and both pivot fractions
  // finite.
  u8 has_box, drawable, has_translation;
  u8 spare;
  f32 extent[3];          // max - min of the first primitive's position box
  f32 width, px, height, py;  // the drawn box and its pivot fractions
  f32 t[3];               // static translation (0 without)
  f32 angle;              // static sprite angle, degrees
  f32 s[3];               // static scale (1 without)
  i32 props_pos;          // payload position of the node's property table (44 bytes in)
  // The node's run inside the model's channels array, which holds the channels of all nodes back
  // to back.
  u32 channel_first, channel_count;
};

// The kind also fixes the value's size: four floats for a rotation, three for the other two.
enum : u8 { GLTF_CHANNEL_TRANSLATION = 0, GLTF_CHANNEL_SCALE = 1, GLTF_CHANNEL_ROTATION = 2 };

// An applied channel: where frame 0's value lies in the buffer file.
struct gltf_channel_info_t {
  // Later frames follow without gaps, so frame f lies f times the value's size further on.
  i64 value_pos;
  u8 kind;
};

namespace {

enum : i32 {
  // Byte sizes of the payload's packed records. read_ref uses them both to step through a table
  // and to check that it fits, so a wrong size breaks both.
  HEAD_SIZE = 84,
  ACCESSOR_SIZE = 32,
  ANIMATION_SIZE = 24,
  BUFFER_VIEW_SIZE = 16,
  MESH_SIZE = 16,
  MATERIAL_SIZE = 12,
  NODE_SIZE = 76,
  SCENE_SIZE = 16,
  CHANNEL_SIZE = 12,
  SAMPLER_SIZE = 12,
  PRIMITIVE_SIZE = 20,
  SPRITE_NAME_SIZE = 256,
};

// ---- bounded reads of the payload -------------------------------------------

struct payload_t {
  const u8* bytes;
  u32 size;
};

// Copies the bytes rather than casting the pointer, so the position needs no alignment; a failed
// read leaves the output untouched.
bool read_i32(const payload_t& p, i64 pos, i32* out) {
  const void* at = xbd_at(p.bytes, p.size, pos, 4);
  if (!at) return false;
  memcpy(out, at, 4);
  return true;
}

bool read_f32s(const payload_t& p, i64 pos, f32* out, i32 n) {
  const void* at = xbd_at(p.bytes, p.size, pos, (u64)n * 4);
  if (!at) return false;
  memcpy(out, at, (size_t)n * 4);
  return true;
}

// A reference {offset, count} at `field`: the position of its first element
// and its count; false when the count is negative or the elements leave the payload.
bool read_ref(const payload_t& p, i64 field, i32 element_size, i32* pos, i32* count) {
  i32 offset, n;
  // The count is tested for a negative value here because it is cast to unsigned below.
  if (!read_i32(p, field, &offset) || !read_i32(p, field + 4, &n) || n < 0) return false;
  *count = n;
  *pos = -1;
  // An empty reference is valid whatever its offset says; its position stays -1 and must not be
  // read.
  if (n == 0) return true;
  // Offsets count from the field that holds them, not from the payload's start: a field at 100
  // with offset 40 points to 140.
  const i64 at = field + offset;
  if (!xbd_at(p.bytes, p.size, at, (u64)n * (u64)element_size)) return false;
  *pos = (i32)at;
  return true;
}

// A reference to `want` floats, absent or holding at least that many.
bool read_float_ref(const payload_t& p, i64 field, i32 want, f32* out, bool* present) {
  i32 pos, count;
  if (!read_ref(p, field, 4, &pos, &count)) return false;
  *present = count > 0;
  // An absent value leaves the output as it was, so the caller supplies the default.
  if (!*present) return true;
  return count >= want && read_f32s(p, pos, out, want);
}

// A string field: the position of its NUL-terminated text inside the payload.
bool read_string(const payload_t& p, i64 field, i32* text_pos) {
  i32 offset;
  if (!read_i32(p, field, &offset)) return false;
  const i64 at = field + offset;
  // The search for the NUL below ends at the payload's last byte, so a text that passes can later
  // be used as an ordinary C string.
  if (at < 0 || at >= (i64)p.size) return false;
  if (!memchr(p.bytes + at, 0, (size_t)(p.size - at))) return false;
  *text_pos = (i32)at;
  return true;
}

// An element index read from `pos`, checked against `count`.
bool read_index(const payload_t& p, i64 pos, i32 count, i32* out) {
  // The output may already hold the bad index when this returns false, so callers must drop it.
  return read_i32(p, pos, out) && *out >= 0 && *out < count;
}

// Model and buffer names are put behind "gltf/" to form a path, so a name must stay a single
// component. Any ".." is refused, even inside a name such as "a..b".
bool plain_name(const char* name) {
  if (!name[0] || strstr(name, "..")) return false;
  return !strchr(name, '/') && !strchr(name, '\\');
}

// ---- resolving a model at load ---------------------------------------------

struct tables_t {
  // Each pair is the position of a table's first record and its record count; the position is -1
  // when the count is 0.
  i32 accessors, accessor_count;
  i32 animations, animation_count;
  i32 buffers, buffer_count;
  i32 views, view_count;
  i32 meshes, mesh_count;
  i32 materials, material_count;
  i32 nodes, node_count;
  i32 scenes, scene_count;
};

// Fails as a whole when one table leaves the payload. The four bytes at 72, between the node and
// scene references, are the scene index that resolve_model reads.
bool read_tables(const payload_t& p, tables_t* t) {
  if (p.size < HEAD_SIZE) return false;
  return read_ref(p, 16, ACCESSOR_SIZE, &t->accessors, &t->accessor_count) &&
         read_ref(p, 24, ANIMATION_SIZE, &t->animations, &t->animation_count) &&
         read_ref(p, 32, 4, &t->buffers, &t->buffer_count) &&
         read_ref(p, 40, BUFFER_VIEW_SIZE, &t->views, &t->view_count) &&
         read_ref(p, 48, MESH_SIZE, &t->meshes, &t->mesh_count) &&
         read_ref(p, 56, MATERIAL_SIZE, &t->materials, &t->material_count) &&
         read_ref(p, 64, NODE_SIZE, &t->nodes, &t->node_count) && read_ref(p, 76, SCENE_SIZE, &t->scenes, &t->scene_count);
}

f32 quat_angle(const f32 q[4]) {
  // ss_quat_to_euler_deg writes nothing for a zero quaternion, so the zeroes here become the
  // result in that case.
  f32 out[3] = {0, 0, 0};
  ss_quat_to_euler_deg(q, out);
  return -out[0];
}

// A node's record: name, mesh, box and static pose.
bool resolve_node(const payload_t& p, const tables_t& t, i32 n, gltf_node_info_t* info) {
  const i64 at = (i64)t.nodes + (i64)n * NODE_SIZE;
  *info = gltf_node_info_t{};
  // The defaults describe a node that draws nothing, so the early returns below can leave the
  // record as it is.
  info->name_pos = info->prim_pos = info->material_pos = -1;
  info->s[0] = info->s[1] = info->s[2] = 1.0f;
  info->props_pos = (i32)(at + 44);
  if (!read_string(p, at, &info->name_pos)) return false;
  bool present;
  f32 q[4];
  if (!read_float_ref(p, at + 12, 3, info->s, &present)) return false;
  if (!present) info->s[0] = info->s[1] = info->s[2] = 1.0f;
  if (!read_float_ref(p, at + 20, 4, q, &present)) return false;
  if (present) info->angle = quat_angle(q);
  if (!read_float_ref(p, at + 28, 3, info->t, &present)) return false;
  info->has_translation = present;
  if (!present) info->t[0] = info->t[1] = info->t[2] = 0;

  i32 mesh;
  if (!read_i32(p, at + 8, &mesh)) return false;
  // This and the other early true returns accept the node: its name, pose and properties stay
  // usable though it has no box.
  if (mesh < 0) return true;  // no mesh: nothing to draw or box
  if (mesh >= t.mesh_count) return false;
  if (!read_ref(p, (i64)t.meshes + (i64)mesh * MESH_SIZE + 8, PRIMITIVE_SIZE, &info->prim_pos, &info->prim_count)) {
    return false;
  }
  if (info->prim_count == 0) return true;
  // The material index lies 16 bytes into a primitive record. Only the first primitive supplies
  // the node's sprite and box.
  info->material_pos = info->prim_pos + 16;
  i32 material, accessor;
  // A negative material passes because it means that nothing is drawn; gltf_model_draw skips such
  // a node.
  if (!read_i32(p, info->material_pos, &material) || material >= t.material_count) return false;
  if (!read_i32(p, info->prim_pos, &accessor) || accessor >= t.accessor_count) return false;
  if (accessor < 0) return true;  // no positions: no box
  const i64 acc = (i64)t.accessors + (i64)accessor * ACCESSOR_SIZE;
  f32 lo[3], hi[3];
  bool has_lo, has_hi;
  if (!read_float_ref(p, acc + 16, 3, lo, &has_lo) || !read_float_ref(p, acc + 24, 3, hi, &has_hi)) return false;
  if (!has_lo || !has_hi) return true;
  info->has_box = 1;
  for (i32 k = 0; k < 3; ++k) info->extent[k] = hi[k] - lo[k];
  // For example, lo (-5, 0, -10) and hi (5, 0, 10) are flat: width 10, height 20 taken from z, and
  // both pivot fractions 0.5. With y from 0 to 8 the height would be 8 and py 1.
  const bool flat = lo[1] == 0 && hi[1] == 0;  // no y extent: the height comes from z
  info->width = info->extent[0];
  info->height = flat ? info->extent[2] : info->extent[1];
  // A box of no width or height gives no pivot fraction and is not drawn.
  if (info->width == 0 || info->height == 0) return true;
  info->px = fabsf(lo[0] / info->width);
  info->py = fabsf((flat ? hi[2] : hi[1]) / info->height);
  // A NaN in the box passes the zero test above, so the fractions are tested as well.
  info->drawable = isfinite(info->px) && isfinite(info->py);
  return true;
}

// A zeroed table of `count` records, null when it would not fit one allocation.
void* table_alloc(u64 count, u64 size) {
  // Dividing the limit instead of multiplying the count avoids overflow and keeps the product
  // within the i32 that the allocator call takes.
  if (count > (u64)0x7FFFFFF0 / size) return nullptr;
  return allocator_alloc_zeroed(nullptr, (i32)(count * size), 8);
}

// The applied channels of every animation, grouped by target node in
// animation and channel order, and the frame count over all samplers.
bool resolve_animations(const payload_t& p, const tables_t& t, gltf_model_t* m) {
  // Pass 0 counts the channels per node, then the table is allocated and divided into runs, and
  // pass 1 fills it. Both passes must skip exactly the same channels, or the second would write
  // outside the runs.
  u32 total = 0;
  for (i32 pass = 0; pass < 2; ++pass) {
    for (i32 a = 0; a < t.animation_count; ++a) {
      const i64 at = (i64)t.animations + (i64)a * ANIMATION_SIZE;
      i32 channels, channel_count, samplers, sampler_count;
      if (!read_ref(p, at + 8, CHANNEL_SIZE, &channels, &channel_count)) return false;
      if (!read_ref(p, at + 16, SAMPLER_SIZE, &samplers, &sampler_count)) return false;
      if (pass == 0) {
        for (i32 s = 0; s < sampler_count; ++s) {
          const i64 sp = (i64)samplers + (i64)s * SAMPLER_SIZE;
          i32 input, output;
          if (!read_index(p, sp, t.accessor_count, &input) || !read_index(p, sp + 4, t.accessor_count, &output)) {
            return false;
          }
          i32 frames;
          if (!read_i32(p, (i64)t.accessors + (i64)input * ACCESSOR_SIZE + 8, &frames)) return false;
          // The longest sampler sets the model's length. Samplers whose channels are skipped below
          // count too.
          if ((u32)frames > m->nframes) m->nframes = (u32)frames;
        }
      }
      for (i32 c = 0; c < channel_count; ++c) {
        const i64 cp = (i64)channels + (i64)c * CHANNEL_SIZE;
        i32 sampler, node, path;
        if (!read_index(p, cp, sampler_count, &sampler) || !read_index(p, cp + 4, t.node_count, &node) ||
            !read_i32(p, cp + 8, &path)) {
          return false;
        }
        const i64 sp = (i64)samplers + (i64)sampler * SAMPLER_SIZE;
        i32 output, interpolation, type, view, view_offset;
        if (!read_index(p, sp + 4, t.accessor_count, &output) || !read_i32(p, sp + 8, &interpolation)) return false;
        // A skipped channel isn't an error: the node simply keeps its static value for that part
        // of the pose.
        if (interpolation != 0) continue;
        const i64 acc = (i64)t.accessors + (i64)output * ACCESSOR_SIZE;
        if (!read_i32(p, acc + 12, &type) || !read_index(p, acc, t.view_count, &view)) return false;
        // The offset isn't compared with the buffer file here; channel_value checks each read
        // against the file's size.
        if (!read_i32(p, (i64)t.views + (i64)view * BUFFER_VIEW_SIZE + 8, &view_offset)) return false;
        u8 kind;
        // Only these three pairs of type and path are applied. Any other is passed over without
        // failing the model.
        if (type == 2 && path == 0) {
          kind = GLTF_CHANNEL_TRANSLATION;
        } else if (type == 2 && path == 2) {
          kind = GLTF_CHANNEL_SCALE;
        } else if (type == 3 && path == 1) {
          kind = GLTF_CHANNEL_ROTATION;
        } else {
          continue;
        }
        if (pass == 0) {
          ++m->nodes[node].channel_count;
          ++total;
        } else {
          gltf_node_info_t& info = m->nodes[node];
          // channel_count restarted at 0 after pass 0 and serves as the write cursor, so it ends
          // at the node's count again.
          m->channels[info.channel_first + info.channel_count++] = {(i64)view_offset, kind};
        }
      }
    }
    if (pass == 0) {
      if (total > 0) {
        m->channels = (gltf_channel_info_t*)table_alloc(total, sizeof(gltf_channel_info_t));
        if (!m->channels) return false;
      }
      // Running sums give each node its start: counts 2, 0 and 3 give starts 0, 2 and 2, with 5
      // records in all.
      u32 first = 0;
      for (i32 n = 0; n < t.node_count; ++n) {
        m->nodes[n].channel_first = first;
        first += m->nodes[n].channel_count;
        m->nodes[n].channel_count = 0;
      }
    }
  }
  return true;
}

// The payload and buffer file aren't released here. The pointers are cleared because a failed
// model goes through this twice: once in gltf_model_load and again when cache_truncate drops its
// entry.
void release_tables(gltf_model_t* m) {
  allocator_free(nullptr, m->nodes);
  allocator_free(nullptr, m->channels);
  allocator_free(nullptr, m->material_sprites);
  m->nodes = nullptr;
  m->channels = nullptr;
  m->material_sprites = nullptr;
}

// The first of banks 0..15 whose name table holds `name` with a sprite index inside the bank.
gltf_sprite_ref_t find_sprite(const char* name) {
  // The lowest bank wins. A name whose index has no sprite in its bank doesn't end the search, and
  // a name found nowhere gives -1, which makes gltf_model_draw skip the node.
  for (i32 bank = 0; bank < 16; ++bank) {
    const u32 index = sprite_bank_find(bank, name);
    if (index == SPRITE_INDEX_NONE) continue;
    if (sprite_lookup(bank, (i32)index)) return {bank, (i32)index};
  }
  return {-1, -1};
}

// Checks the whole structure and builds the entry's tables; false leaves the
// entry unusable (tables released).
bool resolve_model(gltf_model_t* m) {
  // On failure the tables built so far stay in the entry until gltf_model_load releases them. A
  // payload that did not load arrives as null and fails here too.
  const payload_t p = {(const u8*)m->data, m->data_size};
  tables_t t;
  if (!m->data || !read_tables(p, &t)) return false;
  // Node tables are sized by counts the payload bounds (76 bytes a node).
  if (t.node_count > 0) {
    m->nodes = (gltf_node_info_t*)table_alloc((u64)t.node_count, sizeof(gltf_node_info_t));
    if (!m->nodes) return false;
  }
  for (i32 n = 0; n < t.node_count; ++n) {
    if (!resolve_node(p, t, n, &m->nodes[n])) return false;
  }
  i32 scene;
  if (!read_index(p, 72, t.scene_count, &scene)) return false;
  if (!read_ref(p, (i64)t.scenes + (i64)scene * SCENE_SIZE + 8, 4, &m->scene_pos, &m->scene_count)) return false;
  // Checking each scene entry now lets gltf_model_draw index the node table without a check of its
  // own.
  for (i32 k = 0; k < m->scene_count; ++k) {
    i32 n;
    if (!read_index(p, (i64)m->scene_pos + (i64)k * 4, t.node_count, &n)) return false;
  }
  if (t.material_count > 0) {
    m->material_sprites = (gltf_sprite_ref_t*)table_alloc((u64)t.material_count, sizeof(gltf_sprite_ref_t));
    if (!m->material_sprites) return false;
  }
  for (i32 i = 0; i < t.material_count; ++i) {
    i32 name;
    if (!read_string(p, (i64)t.materials + (i64)i * MATERIAL_SIZE + 4, &name)) return false;
    char sprite[SPRITE_NAME_SIZE];
    // The sprite is named by label and material: label "boss" and material "arm" give "boss/arm".
    // A longer result is cut at 255 characters.
    snprintf(sprite, sizeof sprite, "%s/%s", m->label, (const char*)p.bytes + name);
    m->material_sprites[i] = find_sprite(sprite);
  }
  if (!resolve_animations(p, t, m)) return false;
  // The counts are published last, once everything has passed.
  m->node_count = t.node_count;
  m->material_count = t.material_count;
  return true;
}

// The buffer file the payload's first buffer names, whole, or null.
u8* read_buffer_file(const gltf_model_t* m, u64* size) {
  // Reads the tables itself because gltf_model_load calls it before resolve_model. A null result
  // doesn't make the model unusable; its nodes then keep their static poses.
  const payload_t p = {(const u8*)m->data, m->data_size};
  tables_t t;
  i32 name;
  *size = 0;
  if (!read_tables(p, &t) || t.buffer_count == 0 || !read_string(p, t.buffers, &name)) return nullptr;
  const char* file = (const char*)p.bytes + name;
  if (!plain_name(file)) return nullptr;
  char path[SPRITE_NAME_SIZE + 8];
  // A path that would be cut is refused, since the shortened one could name a different file.
  if (snprintf(path, sizeof path, "gltf/%s", file) >= (i32)sizeof path) return nullptr;
  const u32 handle = fs_open(path, FS_READ);
  if (!handle) return nullptr;
  u8* bytes = nullptr;
  const i64 length = fs_size(handle);
  // An empty file counts as missing, and the upper bound keeps the length within the i32 passed to
  // the allocator.
  if (length > 0 && length < 0x7FFFFFF0) {
    bytes = (u8*)allocator_alloc(nullptr, (i32)length, 8);
    // A short read is dropped whole, so a kept buffer always has its full length.
    if (bytes && fs_read(handle, bytes, (u64)length) != (u64)length) {
      allocator_free(nullptr, bytes);
      bytes = nullptr;
    }
  }
  fs_close(handle);
  if (bytes) *size = (u64)length;
  return bytes;
}

}  // namespace

// ---- the cache -----------------------------------------------------------------

void gltf_model_cache_reset() {
  // Forgets the entries without releasing what they own, which is why vehicle_models_free
  // truncates the cache first.
  memset(s_gltf_models, 0, sizeof s_gltf_models);
  s_gltf_model_count = 0;
}

namespace {

// Releases the entries from `first` on and leaves the cache that long.
void cache_truncate(i32 first) {
  // Entries below `first` keep their index and contents; a `first` at or beyond the count changes
  // nothing.
  for (i32 i = first; i < s_gltf_model_count; ++i) {
    gltf_model_t& m = s_gltf_models[i];
    xbd_free(m.data);
    allocator_free(nullptr, m.buffer);
    release_tables(&m);
    m = gltf_model_t{};
  }
  if (first < s_gltf_model_count) s_gltf_model_count = first;
}

}  // namespace

void vehicle_models_free() {
  cache_truncate(0);
  gltf_model_cache_reset();
}

// The -1 of a refused load gives null here. The pointer leads into the cache array, so its
// contents are cleared when the entry is truncated.
gltf_model_t* gltf_model_get(i32 index) {
  return index >= 0 && index < s_gltf_model_count ? &s_gltf_models[index] : nullptr;
}

// Returns the model's index, or -1 when the name is refused or the cache is full. A file that
// can't be used still takes an index, so callers can't tell from the result whether the model
// draws.
i32 gltf_model_load(const char* name, const char* label) {
  if (!name || !label) return -1;
  const u32 hash = hash_bytes(0, name, (u32)strlen(name));
  for (i32 i = 0; i < s_gltf_model_count; ++i) {
    // A second load of a name returns the first entry: its label stays, and a failed model isn't
    // tried again.
    if (s_gltf_models[i].name_hash == hash) return i;
  }
  if (!plain_name(name) || strlen(name) >= GLTF_MODEL_NAME_SIZE) {
    LOG_ERROR(g_log_game, "model \"%.*s\" refused: not a plain file name of up to %u bytes", 200, name,
              GLTF_MODEL_NAME_SIZE - 1);
    return -1;
  }
  if (s_gltf_model_count >= (i32)GLTF_MODEL_CAPACITY) {
    LOG_ERROR(g_log_game, "model \"%s\" refused: the cache holds %u models", name, GLTF_MODEL_CAPACITY);
    return -1;
  }
  const i32 index = s_gltf_model_count++;
  gltf_model_t& m = s_gltf_models[index];
  m = gltf_model_t{};
  m.name_hash = hash;
  str_copy(m.name, name, sizeof m.name);
  str_copy(m.label, label, sizeof m.label);
  char path[SPRITE_NAME_SIZE + 16];
  snprintf(path, sizeof path, "gltf/%s.xbd", name);
  m.data = xbd_load(path, GLTF_MODEL_TAG, nullptr, &m.data_size);
  // The buffer is optional, but finding its name needs the payload, so it follows the payload's
  // load.
  if (m.data) m.buffer = read_buffer_file(&m, &m.buffer_size);
  m.usable = resolve_model(&m);
  if (!m.usable) {
    release_tables(&m);
    m.nframes = 0;
    // resolve_model may have set the scene count or frame count before it failed, so they are
    // cleared with the rest.
    m.node_count = m.scene_count = m.material_count = 0;
    LOG_ERROR(g_log_game, "model \"%s\" (%s) cannot be used", name, path);
  }
  return index;
}

// Streams only names and labels, in index order; the models themselves are loaded again from their
// files. The order matters because objects refer to a model by its index.
void gltf_model_cache_serialize(state_stream_t* s) {
  struct entry_t {
    char name[GLTF_MODEL_NAME_SIZE];
    char label[GLTF_MODEL_LABEL_SIZE];
  };
  static entry_t read[GLTF_MODEL_CAPACITY];
  u32 hashes[GLTF_MODEL_CAPACITY];
  i32 count = s_gltf_model_count;
  state_sync(s, &count, 4);
  if (!state_check(s, count >= 0 && count <= (i32)GLTF_MODEL_CAPACITY)) return;
  for (i32 i = 0; i < count && !s->overflow; ++i) {
    // A write streams the cache's own entries; a read fills the list it compares and loads from.
    char* name = state_reading(s) ? read[i].name : s_gltf_models[i].name;
    char* label = state_reading(s) ? read[i].label : s_gltf_models[i].label;
    state_sync_string(s, name, GLTF_MODEL_NAME_SIZE);
    state_sync_string(s, label, GLTF_MODEL_LABEL_SIZE);
    if (!state_reading(s)) continue;
    const entry_t& e = read[i];
    // The cache holds a name once: a second one would not get an index of its own.
    hashes[i] = hash_bytes(0, e.name, (u32)strlen(e.name));
    // Names are compared by hash because gltf_model_load also finds them that way: two names with
    // one hash would share an index and shift those after them.
    bool repeated = false;
    for (i32 j = 0; j < i; ++j) repeated = repeated || hashes[j] == hashes[i];
    state_check(s, plain_name(e.name) && !repeated);
  }
  // Until the stream commits, a read only fills and checks the list and leaves the cache alone.
  if (!state_committing(s) || s->overflow) return;
  // The common start is kept. With A, B, C cached and A, B, D read, two entries stay, C is
  // released and D is loaded at index 2. Labels aren't compared, so a kept entry keeps its own.
  i32 kept = 0;
  while (kept < count && kept < s_gltf_model_count && strcmp(s_gltf_models[kept].name, read[kept].name) == 0) ++kept;
  cache_truncate(kept);
  for (i32 i = kept; i < count; ++i) gltf_model_load(read[i].name, read[i].label);
}

// This is the number of frames, not the last one: drawing accepts frames from 0 to one below it.
// Null and unusable entries give 0.
u32 gltf_model_max_frame(const gltf_model_t* entry) { return entry && entry->usable ? entry->nframes : 0; }

// ---- poses -------------------------------------------------------------------

namespace {

// The value of an applied channel at `frame`, when it lies inside the buffer file.
bool channel_value(const gltf_model_t* m, const gltf_channel_info_t& c, u32 frame, f32* out) {
  // A rotation at position 100 takes 16 bytes a frame, so frame 3 is read from 148 to 163. On
  // failure the output is untouched, and callers rely on that to keep the static value.
  const i32 n = c.kind == GLTF_CHANNEL_ROTATION ? 4 : 3;
  if (!m->buffer || c.value_pos < 0) return false;
  const u64 at = (u64)c.value_pos + (u64)frame * (u64)(n * 4);
  if (at + (u64)n * 4 > m->buffer_size) return false;
  memcpy(out, m->buffer + at, (size_t)n * 4);
  return true;
}

// Has no bounds check, so it may only be given positions that were verified at load.
i32 payload_i32(const gltf_model_t* m, i32 pos) {
  i32 v;
  memcpy(&v, (const u8*)m->data + pos, 4);
  return v;
}

}  // namespace

// Hides a node by moving its material indices below zero: 3 becomes -997, and showing it again
// restores 3. The sign test makes a repeated hide harmless. The change persists in the payload
// until it is undone or the model is released.
void gltf_model_node_show(i32 model, i32 node, bool show) {
  gltf_model_t* m = gltf_model_get(model);
  if (!m || !m->usable || node < 0 || node >= m->node_count) return;
  const gltf_node_info_t& info = m->nodes[node];
  for (i32 k = 0; k < info.prim_count; ++k) {
    u8* field = (u8*)m->data + info.prim_pos + k * PRIMITIVE_SIZE + 16;
    i32 material;
    memcpy(&material, field, 4);
    if (material >= 0 && !show) material -= 1000;
    else if (material < 0 && show) material += 1000;
    memcpy(field, &material, 4);
  }
}

// A hidden node returns its shifted, negative index. GLTF_NO_MATERIAL stands for a bad model or
// node, or a node without primitives.
i32 gltf_model_node_material(i32 model, i32 node) {
  const gltf_model_t* m = gltf_model_get(model);
  if (!m || !m->usable || node < 0 || node >= m->node_count || m->nodes[node].material_pos < 0) return GLTF_NO_MATERIAL;
  return payload_i32(m, m->nodes[node].material_pos);
}

bool gltf_model_draw(i32 mode, const gltf_model_t* entry, u32 frame, i32 effect, gltf_vec3_t position,
                     gltf_vec3_t scale, const f32 size[2], u32 colour) {
  // False means that the entry or frame can't be used. Nodes skipped below don't change the
  // result, so true doesn't promise that anything was drawn.
  if (!entry || !entry->usable || frame >= entry->nframes) return false;
  for (i32 k = 0; k < entry->scene_count; ++k) {
    const gltf_node_info_t& info = entry->nodes[payload_i32(entry, entry->scene_pos + k * 4)];
    if (info.material_pos < 0 || !info.drawable) continue;
    // The index is read from the payload on each draw, so gltf_model_node_show takes effect at
    // once.
    const i32 material = payload_i32(entry, info.material_pos);
    if (material < 0 || material >= entry->material_count) continue;
    const gltf_sprite_ref_t sprite = entry->material_sprites[material];
    if (sprite.sprite < 0) continue;
    f32 t[3] = {info.t[0], info.t[1], info.t[2]};
    f32 angle = info.angle, fx = info.s[0], fy = info.s[2];
    // Channels apply in animation order, so when two drive the same part of the pose, the later
    // one wins.
    for (u32 c = 0; c < info.channel_count; ++c) {
      const gltf_channel_info_t& ch = entry->channels[info.channel_first + c];
      f32 v[4];
      if (!channel_value(entry, ch, frame, v)) continue;
      if (ch.kind == GLTF_CHANNEL_TRANSLATION) {
        t[0] = v[0], t[1] = v[1], t[2] = v[2];
      } else if (ch.kind == GLTF_CHANNEL_SCALE) {
        fx = v[0], fy = v[1];
      } else {
        angle = quat_angle(v);
      }
    }
    const f32 w = info.width * fx * size[0];
    const f32 h = info.height * fy * size[1];
    // The model's z runs along world y, and its y is subtracted from world z. With translation (2,
    // 3, 4), scale 10 and position (100, 200, 50), the sprite lands at (120, 240, 20). The pivot
    // fractions become lengths by multiplying with the drawn size.
    ss_draw_scaled_sprite(sprite.bank, sprite.sprite, mode, angle * 0.017453292f, position.x + t[0] * scale.x,
                          position.y + t[2] * scale.y, position.z - t[1] * scale.z, info.px * w, info.py * h, w, h,
                          colour, effect, 0, 0, 0);
  }
  return true;
}

i32 gltf_model_draw_culled(i32 mode, i32 model, u32 frame, i32 effect, gltf_vec3_t position, gltf_vec3_t scale,
                           const f32 size[2], u32 colour) {
  // The result is 0 whether or not the model is drawn.
  if (s_gltf_model_count == 0) return 0;
  if (mode != 0) {
    const f32 cam_y = s_mcam[mcam_active_index()].y;
    // With the camera at 5000 and a draw distance of 3000, positions between 1600 and 6000 are
    // drawn. Mode 0 skips this test. The negated form also rejects a NaN position.
    if (!(position.y > cam_y - ss_draw_distance - 400 && position.y < cam_y + 1000)) return 0;
  }
  gltf_model_draw(mode, gltf_model_get(model), frame, effect, position, scale, size, colour);
  return 0;
}

// Moves the object to the node's place at `frame`, using the same axis mapping as gltf_model_draw.
// Only translation channels matter here. On false the object isn't touched.
bool gltf_model_node_to_mobj(i32 slot, const gltf_model_t* entry, i32 node, u32 frame, gltf_vec3_t position,
                             gltf_vec3_t scale) {
  if (!entry || !entry->usable || frame >= entry->nframes || node < 0 || node >= entry->node_count) return false;
  if (slot < 0 || slot >= MOBJ_CAPACITY) return false;
  const gltf_node_info_t& info = entry->nodes[node];
  f32 t[3] = {info.t[0], info.t[1], info.t[2]};
  for (u32 k = 0; k < info.channel_count; ++k) {
    const gltf_channel_info_t& c = entry->channels[info.channel_first + k];
    // The result can be ignored: when the value can't be read, t keeps the static translation or
    // that of an earlier channel.
    if (c.kind == GLTF_CHANNEL_TRANSLATION) channel_value(entry, c, frame, t);
  }
  mobj_t& o = s_mobj[slot];
  o.x = position.x + t[0] * scale.x;
  // Half of the object's own velocity is added in y and z but not in x, and y gets the same 32
  // that the boxes get in gltf_node_properties_parse.
  o.y = position.y + t[2] * scale.y + 32 + o.vy / 2;
  o.z = position.z - t[1] * scale.z + o.vz / 2;
  return true;
}

void ss_quat_to_euler_deg(const f32 q[4], f32 out[3]) {
  // q[0] is taken as the scalar part: (0.7071, 0.7071, 0, 0) gives about 90 in out[0] and 0 in the
  // others.
  f64 a = q[0], b = q[1], c = q[2], d = q[3];
  const f64 n = sqrt(a * a + b * b + c * c + d * d);
  // Nothing can be normalised here, so the caller's values in `out` stay.
  if (n == 0) return;
  a /= n, b /= n, c /= n, d /= n;
  const f64 k = 57.2957763671875;
  f64 s = 2 * (a * c - b * d);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  s = s < -1 ? -1 : s > 1 ? 1 : s;
  out[0] = (f32)(k * atan2(2 * (a * b + c * d), a * a - b * b - c * c + d * d));
  out[1] = (f32)(k * asin(s));
  out[2] = (f32)(k * atan2(2 * (a * d + b * c), a * a + b * b - c * c - d * d));
}

// ---- properties and marked nodes -------------------------------------------

const char* gltf_node_property(const gltf_model_t* entry, i32 node, const char* name) {
  if (!entry || !entry->usable || node < 0 || node >= entry->node_count || !name) return nullptr;
  const payload_t p = {(const u8*)entry->data, entry->data_size};
  // The property table starts at this position and its last reference ends with the 76-byte node
  // record.
  const i64 at = entry->nodes[node].props_pos;
  i32 slots, capacity, entries, entry_count, values, value_count;
  if (!read_ref(p, at, 4, &slots, &capacity) || !read_ref(p, at + 8, 4, &entries, &entry_count) ||
      !read_ref(p, at + 24, 8, &values, &value_count)) {
    return nullptr;
  }
  // The slot found below also indexes the entries, so there must be at least as many entries as
  // slots.
  if (value_count == 0 || capacity == 0 || entry_count < capacity) return nullptr;
  const u32 key = hash_bytes(0, name, (u32)strlen(name));
  const i32 slot = xbd_hash_find(p.bytes + slots, (u32)capacity, 4, key);
  if (slot < 0) return nullptr;
  i32 value, text;
  // The lookup takes two steps: the slot gives an entry, and the entry gives the index of the
  // value whose text is returned. That text lies inside the payload and lasts only as long as the
  // cache entry.
  if (!read_index(p, (i64)entries + (i64)slot * 4, value_count, &value)) return nullptr;
  if (!read_string(p, (i64)values + (i64)value * 8, &text)) return nullptr;
  return (const char*)p.bytes + text;
}

// Reads an optional minus and then digits up to the first other character: "12ms" gives 12, while
// an empty text or one with a leading space gives 0. The text must not be null.
i32 gltf_property_int(const char* text) {
  bool negative = false;
  if (*text == '-') negative = true, ++text;
  i64 v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    // Capping inside the loop keeps the next multiplication from overflowing, however many digits
    // follow. The cap is one above the largest i32 so that the smallest negative value can still
    // be reached.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  return v > 2147483647LL ? 2147483647 : (i32)v;
}

namespace {

// The fallback covers only a property that can't be found; one with an empty text is returned as
// it is.
const char* property_or(const gltf_model_t* m, i32 node, const char* name, const char* fallback) {
  const char* v = gltf_node_property(m, node, name);
  return v ? v : fallback;
}

bool starts_with(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// The kind of an emitter name "mk_<kind>_<rest>": the text between the first
// and second underscore.
void emitter_kind(const char* name, char* kind, u32 size) {
  // "mk_flame_left" gives "flame" and "mk_dc" gives "dc"; a name without an underscore gives an
  // empty kind. The copy is needed because the second underscore is overwritten, and the name lies
  // in the payload.
  char copy[SPRITE_NAME_SIZE];
  str_copy(copy, name, sizeof copy);
  kind[0] = 0;
  char* first = strchr(copy, '_');
  if (!first) return;
  char* start = first + 1;
  char* end = strchr(start, '_');
  if (end) *end = 0;
  str_copy(kind, start, size);
}

}  // namespace

// Spawns objects from the nodes of the model placed as object `placed`: boxes for "c_" and "C_"
// names, emitters and door markers for "mk_" names. Other nodes are passed over. Boxes and markers
// are linked only after the node loop, since either may come first in the node order.
void gltf_node_properties_parse(i32 placed, i32 model) {
  const gltf_model_t* m = gltf_model_get(model);
  if (!m || !m->usable || placed < 0 || placed >= MOBJ_CAPACITY) return;
  i32 doors[MOBJ_CAPACITY];
  i32 door_count = 0;
  for (i32 i = 0; i < m->node_count; ++i) {
    const gltf_node_info_t& info = m->nodes[i];
    const char* name = (const char*)m->data + info.name_pos;
    const bool box = starts_with(name, "c_") || starts_with(name, "C_");
    if (!box && !starts_with(name, "mk_")) continue;
    // The placed object's record is read afresh: spawns may move ss_last_mobj, not it.
    const mobj_t p = s_mobj[placed];
    f32 px = p.x, py = p.y, pz = p.z;
    if (info.has_translation) {
      px = p.x + p.tx * info.t[0];
      py = p.y + p.ty * info.t[2];
      pz = p.z - p.tz * info.t[1];
    }
    // Sizes follow the axis mapping of positions, so the y extent scales with tz and the z extent
    // with ty. Extents (4, 2, 6) at scale 10 give bw 40, bh 20 and bl 60.
    const f32 bw = info.extent[0] * info.s[0] * p.tx;
    const f32 bh = info.extent[1] * info.s[1] * p.tz;
    const f32 bl = info.extent[2] * info.s[2] * p.ty;
    if (box) {
      // The box is shifted by half its length and half its height from the node's position: by 30
      // and 10 with the sizes above, besides the fixed 32.
      const i32 slot = mobj_spawn(53, placed, px, py + 32 + bl / 2, pz + bh / 2, bw, bl, bh, 0);
      if (slot < 0) continue;
      mobj_t& o = s_mobj[slot];
      // Model and node index let the object find its node again; the pairing at the end also
      // matches on the model.
      o.misc5 = model;
      o.misc6 = i;
      o.tx = p.tx, o.ty = p.ty, o.tz = p.tz;
      // -101 marks a box that no door marker has taken yet.
      o.misc4 = -101;
      // Only a zero is replaced, so a value set earlier survives.
      if (s_mobj[placed].misc2 == 0) s_mobj[placed].misc2 = 100;
      continue;
    }
    char kind[SPRITE_NAME_SIZE];
    emitter_kind(name, kind, sizeof kind);
    if (strcmp(kind, "bullet") == 0) {
      const char* type = gltf_node_property(m, i, "bullet_type");
      // Without a type nothing is spawned, whereas a missing interval or scale falls back to 500
      // or 1.
      if (!type) continue;
      const i32 interval = gltf_property_int(property_or(m, i, "bullet_interval", "500"));
      const f32 scale = strtof(property_or(m, i, "bullet_scale", "1"), nullptr);
      i32 effect;
      if (strcmp(type, "big_explosion") == 0) {
        effect = 5;
      } else if (strcmp(type, "smoke_trail") == 0) {
        effect = 14;
      } else {
        continue;
      }
      const i32 slot = mobj_spawn(242, 1, px, py + 2, pz, bw, bh, bl, 0);
      if (slot < 0) continue;
      s_mobj[slot].misc5 = effect;
      s_mobj[slot].fmisc2 = scale;
      s_mobj[slot].misc6 = interval;
    } else if (strcmp(kind, "flame") == 0) {
      const i32 on_time = gltf_property_int(property_or(m, i, "on_time", "100"));
      const i32 off_time = gltf_property_int(property_or(m, i, "off_time", "200"));
      mobj_spawn(241, 100, px, py + 2, pz, info.s[1], (f32)on_time, (f32)off_time, info.angle);
    } else if (strcmp(kind, "dc") == 0) {
      // The payload is shared and keeps what gltf_model_node_show changed, so a door hidden
      // earlier is made visible again when the model is placed anew.
      for (i32 k = 0; k < info.prim_count; ++k) {
        const i32 field = info.prim_pos + k * PRIMITIVE_SIZE + 16;
        const i32 material = payload_i32(m, field);
        if (material < 0) {
          const i32 shown = material + 1000;
          memcpy((u8*)m->data + field, &shown, 4);
        }
      }
      const i32 health = gltf_property_int(property_or(m, i, "dc_health", "100"));
      const i32 player_damage = gltf_property_int(property_or(m, i, "dc_player_damage", "50"));
      const i32 damage_per_hit = gltf_property_int(property_or(m, i, "dc_damage_per_hit", "50"));
      const i32 slot = mobj_spawn(242, 4, px, py + 2, pz, 1, 1, 1, 0);
      if (slot < 0) continue;
      mobj_t& o = s_mobj[slot];
      o.misc6 = i;
      o.misc5 = model;
      o.misc7 = health;
      o.misc8 = player_damage;
      o.misc3 = damage_per_hit;
      // Stays at -99 when no free box is left for this marker.
      o.misc4 = -99;
      doors[door_count++] = slot;
    }
  }
  // Each door marker takes the lowest unpaired box of the same model.
  for (i32 d = 0; d < door_count; ++d) {
    for (i32 j = 0; j <= ss_last_mobj; ++j) {
      mobj_t& o = s_mobj[j];
      // A paired box holds a slot number instead of -101, so the next marker passes over it. With
      // boxes in slots 12 and 15 and markers in 13 and 16, 13 takes 12 and 16 takes 15.
      if (o.type != 53 || o.misc5 != model || o.misc4 != -101) continue;
      o.misc4 = doors[d];
      // The link runs both ways: each object's misc4 holds the other's slot.
      s_mobj[doors[d]].misc4 = j;
      break;
    }
  }
}
