// The vehicle mode's 3D models: packed scenes ("gltf/<name>.xbd" beside the
// buffer file it names) whose nodes are drawn one scaled sprite each, placed,
// turned about the track axis and sized by their mesh's box, posed per frame
// by their animations. Marked nodes become objects when a level places the
// model: "c_"/"C_" collision boxes, "mk_" emitters and door markers.
//
//     i32 m = gltf_model_load("bunker", "backgrounds");  // cache index, -1 none
//     gltf_model_draw_culled(1, m, frame, 13, pos, scale, size, 0xFFFFFFFFu);
//
// Up to 100 models stay cached by name hash while the game stays in the
// vehicle mode. Objects hold cache indices, so the streamed state carries the
// cache's names in order and a load rebuilds the cache to match. A model file is
// outside data: its head hash proves integrity, not structure, so the load
// resolves every reference, string, count and index against the payload
// size and keeps a per-node table (box, static pose, channels) of what it
// found. A model that fails keeps its entry, marked unusable, so that later
// models keep their indices on every machine; it is never drawn, parsed or
// used for placement. Animation values are read only inside the buffer file.
#pragma once

#include "core/types.h"

enum : u32 {
  GLTF_MODEL_CAPACITY = 100,
  GLTF_MODEL_NAME_SIZE = 64,  // a model's name with its terminating zero
  GLTF_MODEL_LABEL_SIZE = 128,
  GLTF_MODEL_TAG = 0xE4F97FF0u,
};

struct gltf_node_info_t;
struct gltf_channel_info_t;

// The sprite a material names ("<label>/<material>" in the first of banks
// 0..15 that holds it), found at load; sprite -1 when none does.
struct gltf_sprite_ref_t {
  i32 bank, sprite;
};

// One cache entry.
struct gltf_model_t {
  char name[GLTF_MODEL_NAME_SIZE];    // the file "gltf/<name>.xbd"
  char label[GLTF_MODEL_LABEL_SIZE];  // folder of every node sprite name
  void* data;                         // payload from xbd_load; owned
  u8* buffer;                         // the whole buffer file, or null; owned
  u32 name_hash;                      // hash_bytes(0, name): the cache key
  u32 nframes;                        // frames 0..nframes - 1 can be drawn
  // What the load resolved; all zero for an unusable model.
  u32 data_size;
  u64 buffer_size;
  u8 usable;
  i32 node_count;
  i32 scene_pos;  // payload position of the default scene's node list
  i32 scene_count;
  i32 material_count;
  gltf_node_info_t* nodes;        // node_count records
  gltf_channel_info_t* channels;  // the nodes' applied channels, node by node
  gltf_sprite_ref_t* material_sprites;  // one per material
};

extern gltf_model_t s_gltf_models[GLTF_MODEL_CAPACITY];
extern i32 s_gltf_model_count;

// Every entry zero and the count 0, owning nothing (game start).
void gltf_model_cache_reset();
// Releases every entry's payload, buffer and tables and empties the cache
// (the game leaving the vehicle mode for another mode).
void vehicle_models_free();

// The cache index of model `name`, loading it when it is not cached yet (the
// label given then is kept); -1 for a missing text, a name that is not a
// plain file name or is longer than 63 bytes, or a full cache (logged).
i32 gltf_model_load(const char* name, const char* label);

struct state_stream_t;
// The cache's count, then each entry's name and label in index order. A read
// refuses a count above the capacity and a name that is not a plain file
// name; a committed one keeps the entries that match from the first on, lets
// the rest go and loads what the stream names after them, so that every index
// names the model it named where the state was written.
void gltf_model_cache_serialize(state_stream_t* s);

// The entry of a cache index, null outside 0..count-1.
gltf_model_t* gltf_model_get(i32 index);

// The largest input element count over every sampler of every animation; 0
// without animations (or for an unusable model).
u32 gltf_model_max_frame(const gltf_model_t* entry);

struct gltf_vec3_t {
  f32 x, y, z;
};

// Draws every node of the default scene in its pose at `frame`; `mode`,
// `effect` and `colour` go to the scaled-sprite draw. False (nothing drawn)
// for a missing or unusable entry or frame >= nframes.
bool gltf_model_draw(i32 mode, const gltf_model_t* entry, u32 frame, i32 effect, gltf_vec3_t position,
                     gltf_vec3_t scale, const f32 size[2], u32 colour);
// The form the objects and the frame call: with `mode` not 0 only near the
// active camera along the track. Always 0.
i32 gltf_model_draw_culled(i32 mode, i32 model, u32 frame, i32 effect, gltf_vec3_t position, gltf_vec3_t scale,
                           const f32 size[2], u32 colour);

// Shows or hides node `node` (node array index) for every object drawing the model.
void gltf_model_node_show(i32 model, i32 node, bool show);

// The material index of node `node`'s first primitive as it stands now
// (negative while hidden); GLTF_NO_MATERIAL for a node without one or out of range.
enum : i32 { GLTF_NO_MATERIAL = (i32)0x80000000 };
i32 gltf_model_node_material(i32 model, i32 node);

// Places the object in `slot` on node `node` (node array index, with the
// channels that target it) as it stands at `frame`; false when nothing was done.
bool gltf_model_node_to_mobj(i32 slot, const gltf_model_t* entry, i32 node, u32 frame, gltf_vec3_t position,
                             gltf_vec3_t scale);

// Spawns the collision boxes and emitters of model `model`'s marked nodes for
// the gltf_node object in `placed`, then pairs door markers with boxes.
void gltf_node_properties_parse(i32 placed, i32 model);

// The value text of node property `name`, or null.
const char* gltf_node_property(const gltf_model_t* entry, i32 node, const char* name);

// Four quaternion components (stored order x, y, z, w) to three angles in
// degrees; `out` unchanged for a zero quaternion.
void ss_quat_to_euler_deg(const f32 q[4], f32 out[3]);

// A property's integer: optional "-", then decimal digits up to the first
// other character, held to the i32 range; 0 without a leading digit.
i32 gltf_property_int(const char* text);
