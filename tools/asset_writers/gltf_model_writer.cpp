// glTF 2.0 text (read by tinygltf) to the packed model and its buffer file.
#include "asset_writers/gltf_model_writer.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <tiny_gltf.h>

#include "asset_writers/xbd_writer.h"
#include "core/hash.h"

namespace {

// Record sizes in bytes, matching the payload layout in the header. Element i lies at its array's
// start plus i times the size, and each field patched below must stay inside its record: a node's
// last reference sits at 68 and takes 8 bytes, which ends at 76.
enum : u32 {
  ACCESSOR_SIZE = 32,
  ANIMATION_SIZE = 24,
  BUFFER_SIZE = 8,
  VIEW_SIZE = 16,
  MESH_SIZE = 16,
  MATERIAL_SIZE = 12,
  NODE_SIZE = 76,
  SCENE_SIZE = 16,
  PRIMITIVE_SIZE = 20,
  CHANNEL_SIZE = 12,
  SAMPLER_SIZE = 12,
};

// Builds the payload by appending bytes and patching fields written earlier. Positions are byte
// offsets, not pointers, because an append may move the vector's storage. A record must be
// reserved before its fields are patched, and fields never patched stay zero.
struct builder_t {
  xbd_payload_t p;

  u32 here() const { return (u32)p.bytes.size(); }
  // `n` zeroed records of `size` bytes; the first one's position.
  u32 records(u32 n, u32 size) {
    // Text appended earlier can end at any byte, so the position is taken only after the padding.
    xbd_payload_align(&p, 4);
    const u32 at = here();
    p.bytes.resize(p.bytes.size() + (u64)n * size, 0);
    return at;
  }
  void put_i32(u32 at, i32 v) { xbd_payload_patch_u32(&p, at, (u32)v); }
  // A reference field at `field` to `count` elements starting at `target`.
  void ref(u32 field, u32 target, u32 count) {
    // An empty array leaves offset and count zero, so the count has to be looked at before the
    // offset is followed.
    if (count == 0) return;
    xbd_payload_patch_self(&p, field, target);
    put_i32(field + 4, (i32)count);
  }
  void string(u32 field, const std::string& text) {
    // The extra byte is the closing NUL, so even empty text takes one byte and gets a real
    // position.
    const u32 at = xbd_payload_bytes(&p, text.c_str(), (u32)text.size() + 1);
    xbd_payload_patch_self(&p, field, at);
  }
  void floats(u32 field, const std::vector<double>& values) {
    // A missing list, such as the rotation of a node that gives none, keeps its reference at zero.
    if (values.empty()) return;
    xbd_payload_align(&p, 4);
    const u32 at = here();
    for (double v : values) {
      const f32 f = (f32)v;
      xbd_payload_bytes(&p, &f, 4);
    }
    ref(field, at, (u32)values.size());
  }
  void i32s(u32 field, const std::vector<int>& values) {
    if (values.empty()) return;
    xbd_payload_align(&p, 4);
    const u32 at = here();
    for (int v : values) xbd_payload_u32(&p, (u32)v);
    ref(field, at, (u32)values.size());
  }
};

i32 packed_type(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 0;
    case TINYGLTF_TYPE_VEC2: return 1;
    case TINYGLTF_TYPE_VEC3: return 2;
    case TINYGLTF_TYPE_VEC4: return 3;
    default: return 4;
  }
}

i32 packed_path(const std::string& path) {
  if (path == "translation") return 0;
  if (path == "rotation") return 1;
  if (path == "scale") return 2;
  return 3;
}

i32 packed_interpolation(const std::string& interpolation) {
  if (interpolation == "STEP") return 1;
  if (interpolation == "CUBICSPLINE") return 2;
  // An unknown name is packed as LINEAR, not refused.
  return 0;
}

// The result is false in every case, so a caller can set the reason and leave in one return
// statement.
bool fail(std::string* error, const std::string& name, const std::string& why) {
  *error = name + ": " + why;
  return false;
}

// The accessor's elements as tightly packed floats.
bool accessor_floats(const tinygltf::Model& model, const tinygltf::Accessor& a, std::vector<u8>* out) {
  // gltf_model_convert lets only VEC3 and VEC4 through to here, so whatever is not VEC4 has three
  // floats.
  const u32 width = a.type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
  if (a.bufferView < 0 || a.bufferView >= (int)model.bufferViews.size()) return false;
  const tinygltf::BufferView& view = model.bufferViews[(size_t)a.bufferView];
  if (view.buffer < 0 || view.buffer >= (int)model.buffers.size()) return false;
  const std::vector<unsigned char>& data = model.buffers[(size_t)view.buffer].data;
  // The stride can be larger than the element: VEC3 values 16 bytes apart are read at 0, 16 and 32
  // but land in the output at 0, 12 and 24.
  const int stride = a.ByteStride(view);
  if (stride <= 0) return false;
  for (size_t i = 0; i < a.count; ++i) {
    const size_t at = view.byteOffset + a.byteOffset + i * (size_t)stride;
    // The bounds are tested element by element, so a false return can leave earlier elements in
    // *out.
    if (at + width * 4 > data.size()) return false;
    out->insert(out->end(), data.begin() + (std::ptrdiff_t)at, data.begin() + (std::ptrdiff_t)(at + width * 4));
  }
  return true;
}

// The model's folder as tinygltf's file callbacks see it: every buffer and
// image file must resolve (links and ".." followed) to a file inside it, so
// that a model cannot pack a file from elsewhere on the machine.
struct model_folder_t {
  std::string root;     // the folder's real path, ending in '/'
  std::string refused;  // the first path that led out of it
};

bool inside_model_folder(const std::string& path, model_folder_t* folder) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;  // missing: tinygltf says so
  // The slash that ends root keeps sibling folders out: "/a/gltf/" is no prefix of
  // "/a/gltf_old/x.bin". An empty root would be a prefix of everything, hence the separate test.
  const bool inside = !folder->root.empty() && strncmp(real, folder->root.c_str(), folder->root.size()) == 0;
  free(real);
  if (!inside && folder->refused.empty()) folder->refused = path;
  return inside;
}

// realpath fails for a path that does not exist, so the folder test answers the existence question
// too.
bool model_file_exists(const std::string& path, void* user) {
  return inside_model_folder(path, (model_folder_t*)user);
}

// Repeats the folder test, so that reading does not depend on an earlier call of
// model_file_exists.
bool model_read_file(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  return inside_model_folder(path, (model_folder_t*)user) && tinygltf::ReadWholeFile(out, err, path, nullptr);
}

}  // namespace

bool gltf_model_convert(const std::string& text, const std::string& name, const std::string& base_dir,
                        std::vector<u8>* xbd, std::vector<u8>* bin, std::string* error) {
  // *bin fills while the animations are still being checked, so after a false return it may hold
  // part of the data and must not be used.
  xbd->clear();
  bin->clear();
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  model_folder_t folder;
  // If the folder cannot be resolved, root stays empty and every external file is refused.
  if (char* real = realpath(base_dir.c_str(), nullptr)) {
    folder.root = std::string(real) + "/";
    free(real);
  }
  // The loader keeps a pointer to the local folder, which therefore has to live until loading is
  // done.
  loader.SetFsCallbacks({model_file_exists, tinygltf::ExpandFilePath, model_read_file, nullptr, &folder});
  std::string err, warn;
  const bool loaded = loader.LoadASCIIFromString(&model, &err, &warn, text.c_str(), (unsigned)text.size(), base_dir);
  // Tested before the load result, so that the reason names the path and not the loader's own
  // error that follows from it.
  if (!folder.refused.empty()) return fail(error, name, folder.refused + " lies outside the model's folder");
  if (!loaded) {
    std::string line = err.substr(0, err.find('\n'));
    return fail(error, name, "not a glTF 2.0 text: " + line);
  }
  for (size_t i = 0; i < model.accessors.size(); ++i) {
    const tinygltf::Accessor& a = model.accessors[i];
    // Holds for every accessor in the text, whether an animation uses it or not, so integer index
    // accessors are refused as well.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
      return fail(error, name, "accessor " + std::to_string(i) + " is not float");
    }
    if (a.sparse.isSparse) return fail(error, name, "accessor " + std::to_string(i) + " is sparse");
  }

  builder_t b;
  // The root record has to be first: the offsets 16 to 76 patched below count from the payload's
  // start. The scene reference at 76 fills its last 8 bytes.
  b.records(1, 84);
  // The arrays are reserved before any text or value list is appended, so each stays contiguous
  // and its start is known when the references are patched.
  const u32 accessors = b.records((u32)model.accessors.size(), ACCESSOR_SIZE);
  const u32 animations = b.records((u32)model.animations.size(), ANIMATION_SIZE);
  const u32 buffers = b.records(1, BUFFER_SIZE);
  const u32 meshes = b.records((u32)model.meshes.size(), MESH_SIZE);
  const u32 materials = b.records((u32)model.materials.size(), MATERIAL_SIZE);
  const u32 nodes = b.records((u32)model.nodes.size(), NODE_SIZE);
  const u32 scenes = b.records((u32)model.scenes.size(), SCENE_SIZE);
  b.ref(16, accessors, (u32)model.accessors.size());
  b.ref(24, animations, (u32)model.animations.size());
  b.ref(32, buffers, 1);
  b.ref(48, meshes, (u32)model.meshes.size());
  b.ref(56, materials, (u32)model.materials.size());
  b.ref(64, nodes, (u32)model.nodes.size());
  // tinygltf gives -1 when the text names no default scene; scene 0 is used then.
  b.put_i32(72, model.defaultScene < 0 ? 0 : model.defaultScene);
  b.ref(76, scenes, (u32)model.scenes.size());

  // Every animation output gets a view of its own over its packed values.
  std::map<int, u32> output_views;
  // Indexed by view number. Two outputs of 10 keys, VEC3 then VEC4, start at 0 and 120 and leave
  // *bin at 280 bytes.
  std::vector<u32> view_offsets;
  for (size_t n = 0; n < model.animations.size(); ++n) {
    const tinygltf::Animation& anim = model.animations[n];
    for (size_t s = 0; s < anim.samplers.size(); ++s) {
      const tinygltf::AnimationSampler& sampler = anim.samplers[s];
      const std::string where = "animation " + std::to_string(n) + " sampler " + std::to_string(s);
      if (sampler.input < 0 || sampler.input >= (int)model.accessors.size() || sampler.output < 0 ||
          sampler.output >= (int)model.accessors.size()) {
        return fail(error, name, where + " names no accessor");
      }
      const tinygltf::Accessor& in = model.accessors[(size_t)sampler.input];
      const tinygltf::Accessor& out = model.accessors[(size_t)sampler.output];
      if (out.type != TINYGLTF_TYPE_VEC3 && out.type != TINYGLTF_TYPE_VEC4) {
        return fail(error, name, where + ": its output is neither three nor four floats");
      }
      if (in.count != out.count) return fail(error, name, where + ": input and output counts differ");
      // Samplers with the same output share one view. The checks above come first because each
      // sampler may pair that output with a different input.
      if (output_views.count(sampler.output)) continue;
      output_views[sampler.output] = (u32)view_offsets.size();
      view_offsets.push_back((u32)bin->size());
      if (!accessor_floats(model, out, bin)) return fail(error, name, where + ": its output lies outside its buffer");
    }
  }
  // The number of views is known only after the loop, so their records lie behind the other
  // arrays.
  const u32 views = b.records((u32)view_offsets.size(), VIEW_SIZE);
  b.ref(40, views, (u32)view_offsets.size());
  for (size_t v = 0; v < view_offsets.size(); ++v) b.put_i32(views + (u32)v * VIEW_SIZE + 8, (i32)view_offsets[v]);
  b.string(buffers, name + ".bin");
  b.put_i32(buffers + 4, (i32)bin->size());

  for (size_t i = 0; i < model.accessors.size(); ++i) {
    const tinygltf::Accessor& a = model.accessors[i];
    const u32 at = accessors + (u32)i * ACCESSOR_SIZE;
    auto view = output_views.find((int)i);
    // An accessor that is no sampler's output, such as key times, gets -1 and passes on only its
    // count, type and bounds.
    b.put_i32(at, view == output_views.end() ? -1 : (i32)view->second);
    b.put_i32(at + 8, (i32)a.count);
    b.put_i32(at + 12, packed_type(a.type));
    b.floats(at + 16, a.minValues);
    b.floats(at + 24, a.maxValues);
  }
  for (size_t n = 0; n < model.animations.size(); ++n) {
    const tinygltf::Animation& anim = model.animations[n];
    const u32 at = animations + (u32)n * ANIMATION_SIZE;
    // Both lists are reserved per animation, and the sampler index in a channel counts within its
    // own animation.
    const u32 channels = b.records((u32)anim.channels.size(), CHANNEL_SIZE);
    b.ref(at + 8, channels, (u32)anim.channels.size());
    for (size_t c = 0; c < anim.channels.size(); ++c) {
      const u32 cp = channels + (u32)c * CHANNEL_SIZE;
      b.put_i32(cp, anim.channels[c].sampler);
      b.put_i32(cp + 4, anim.channels[c].target_node);
      b.put_i32(cp + 8, packed_path(anim.channels[c].target_path));
    }
    const u32 samplers = b.records((u32)anim.samplers.size(), SAMPLER_SIZE);
    b.ref(at + 16, samplers, (u32)anim.samplers.size());
    for (size_t s = 0; s < anim.samplers.size(); ++s) {
      const u32 sp = samplers + (u32)s * SAMPLER_SIZE;
      b.put_i32(sp, anim.samplers[s].input);
      b.put_i32(sp + 4, anim.samplers[s].output);
      b.put_i32(sp + 8, packed_interpolation(anim.samplers[s].interpolation));
    }
  }
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const std::vector<tinygltf::Primitive>& prims = model.meshes[m].primitives;
    const u32 records = b.records((u32)prims.size(), PRIMITIVE_SIZE);
    b.ref(meshes + (u32)m * MESH_SIZE + 8, records, (u32)prims.size());
    for (size_t k = 0; k < prims.size(); ++k) {
      auto position = prims[k].attributes.find("POSITION");
      // A primitive without positions is packed with -1; the words between this field and the
      // material stay zero.
      b.put_i32(records + (u32)k * PRIMITIVE_SIZE, position == prims[k].attributes.end() ? -1 : position->second);
      b.put_i32(records + (u32)k * PRIMITIVE_SIZE + 16, prims[k].material);
    }
  }
  for (size_t m = 0; m < model.materials.size(); ++m) b.string(materials + (u32)m * MATERIAL_SIZE + 4, model.materials[m].name);
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    const tinygltf::Node& node = model.nodes[n];
    const u32 at = nodes + (u32)n * NODE_SIZE;
    const std::string where = "node " + std::to_string(n) + " (" + node.name + ")";
    // The packed node has fields for separate scale, rotation and translation only, so a matrix
    // has no place in it.
    if (!node.matrix.empty()) return fail(error, name, where + " is given by a matrix");
    b.string(at, node.name);
    b.put_i32(at + 8, node.mesh);
    b.floats(at + 12, node.scale);
    b.floats(at + 20, node.rotation);
    b.floats(at + 28, node.translation);
    // Leaving early keeps all references of the property table zero.
    if (!node.extras.IsObject()) continue;
    const std::vector<std::string> keys = node.extras.Keys();
    if (keys.empty()) continue;
    // Finds the smallest power of two that is at least twice the number of keys: 3 keys give 8
    // slots. Half the slots or more stay empty, so the probe below always ends, and capacity - 1
    // serves as a bit mask.
    u32 capacity = 1;
    while (capacity < keys.size() * 2) capacity <<= 1;
    std::vector<u32> hashes(capacity, 0);
    std::vector<i32> entries(capacity, -1);
    for (size_t k = 0; k < keys.size(); ++k) {
      if (!node.extras.Get(keys[k]).IsString()) {
        return fail(error, name, where + ": extras member \"" + keys[k] + "\" is not a string");
      }
      const u32 hash = hash_bytes(0, keys[k].c_str(), (u32)keys[k].size());
      // Zero marks an empty slot, so a key with this hash would look like a gap.
      if (hash == 0) return fail(error, name, where + ": extras member \"" + keys[k] + "\" hashes to 0");
      // With 8 slots, a hash ending in hex D starts at slot 5; if slots 5 to 7 hold other hashes,
      // the probe wraps round to slot 0.
      u32 slot = hash & (capacity - 1);
      while (hashes[slot] != 0) {
        // The table stores hashes and no names, so two names with one hash could not be told
        // apart.
        if (hashes[slot] == hash) return fail(error, name, where + ": two extras members share one hash");
        slot = (slot + 1) & (capacity - 1);
      }
      hashes[slot] = hash;
      // The entry is the key's index in the value array below; empty slots keep -1.
      entries[slot] = (i32)k;
    }
    xbd_payload_align(&b.p, 4);
    const u32 slots = b.here();
    for (u32 h : hashes) xbd_payload_u32(&b.p, h);
    b.ref(at + 44, slots, capacity);
    const u32 entry_at = b.here();
    for (i32 e : entries) xbd_payload_u32(&b.p, (u32)e);
    b.ref(at + 52, entry_at, capacity);
    // Value k must belong to keys[k], because the entries refer to that order.
    const u32 values = b.records((u32)keys.size(), 8);
    b.ref(at + 68, values, (u32)keys.size());
    for (size_t k = 0; k < keys.size(); ++k) b.string(values + (u32)k * 8, node.extras.Get(keys[k]).Get<std::string>());
  }
  for (size_t s = 0; s < model.scenes.size(); ++s) b.i32s(scenes + (u32)s * SCENE_SIZE + 8, model.scenes[s].nodes);
  if (!xbd_writer_write(XBD_TAG_VEHICLE_STAGE_MODEL, b.p.bytes.data(), b.p.bytes.size(), xbd)) {
    return fail(error, name, "too large for a packed model");
  }
  return true;
}

namespace {

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// "gltf/" and ".gltf" take 10 characters together, so a longer path has a name between them.
// "gltf/bunker.gltf" passes; "gltf/a/b.gltf" fails on its second slash.
bool gltf_model_is_source(const std::string& path) {
  return path.rfind("gltf/", 0) == 0 && ends_with(path, ".gltf") && path.size() > 10 &&
         path.find('/', 5) == std::string::npos;
}

// Cuts five characters without checking that they are ".gltf", so the path should have passed
// gltf_model_is_source: "gltf/bunker.gltf" becomes "gltf/bunker.xbd".
std::string gltf_model_packed_path(const std::string& source_path) {
  return source_path.substr(0, source_path.size() - 5) + ".xbd";
}

// gltf_model_convert stores its name argument plus ".bin" in the payload, so that name must match
// the file name made here.
std::string gltf_model_buffer_path(const std::string& source_path) {
  return source_path.substr(0, source_path.size() - 5) + ".bin";
}
