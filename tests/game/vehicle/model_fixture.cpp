/*
 * Collects nodes and animation channels in plain vectors, then turns them into one self-contained
 * glTF document. The builder calls only append; gltf() does the work, walking nodes first and
 * channels second while a local writer_t gathers the binary data and the accessor and view JSON
 * side by side. The buffer is encoded last, once both walks have added their floats. convert()
 * builds that text afresh on each call, so edits made between calls show up in the next result.
 */
#include "model_fixture.h"

#include <stdio.h>
#include <string.h>

#include "asset_writers/gltf_model_writer.h"

namespace {

std::string number(f32 v) {
  char text[32];
  // Nine significant digits are enough for a 32-bit float to read back exactly: 0.1f prints as
  // 0.100000001.
  snprintf(text, sizeof text, "%.9g", (double)v);
  return text;
}

std::string floats(const std::vector<f32>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += ',';
    s += number(v[i]);
  }
  return s + "]";
}

// Each accessor() call adds one view and one accessor, so accessor i reads view i and
// accessor_count serves as the index of both.
struct writer_t {
  std::vector<u8> data;
  std::string accessors, views;
  i32 accessor_count = 0;

  // Floats into a view of their own; the accessor's index.
  i32 accessor(const std::vector<f32>& flat, i32 count, const char* type, const std::string& bounds = "") {
    while (data.size() % 4) data.push_back(0);
    const size_t start = data.size();
    data.resize(start + flat.size() * 4);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!flat.empty()) memcpy(data.data() + start, flat.data(), flat.size() * 4);
    if (!views.empty()) views += ",";
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(start) +
             ",\"byteLength\":" + std::to_string(flat.size() * 4) + "}";
    if (!accessors.empty()) accessors += ",";
    accessors += "{\"bufferView\":" + std::to_string(accessor_count) + ",\"componentType\":5126,\"count\":" +
                 std::to_string(count) + ",\"type\":\"" + type + "\"" + bounds + "}";
    return accessor_count++;
  }
};

}  // namespace

i32 model_fixture_t::node(const std::string& name, std::vector<f32> lo, std::vector<f32> hi,
                          const std::string& material) {
  model_fixture_node_t n;
  n.name = name;
  // Both vectors need at least three elements; their sizes are not checked.
  for (i32 k = 0; k < 3; ++k) n.lo[k] = lo[(size_t)k], n.hi[k] = hi[(size_t)k];
  n.material = material;
  nodes.push_back(n);
  // The index is also the glTF node index, as gltf() writes nodes in array order. Erasing or
  // reordering nodes would break the indices held by channels and scene.
  return (i32)nodes.size() - 1;
}

i32 model_fixture_t::marker(const std::string& name) {
  model_fixture_node_t n;
  n.name = name;
  // With mesh off, gltf() ignores the bounds and the material.
  n.mesh = false;
  nodes.push_back(n);
  return (i32)nodes.size() - 1;
}

void model_fixture_t::animate(i32 node, const std::string& path, std::vector<std::vector<f32>> values,
                              const std::string& interpolation) {
  channels.push_back({node, path, std::move(values), interpolation});
}

std::string model_fixture_base64(const std::vector<u8>& bytes) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits, then cuts them into four 6-bit digits. Missing bytes
    // count as zero and their digits become '=': the single byte 0x4D gives "TQ==".
    u32 v = (u32)bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= (u32)bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += k[v >> 18 & 63];
    out += k[v >> 12 & 63];
    out += i + 1 < bytes.size() ? k[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? k[v & 63] : '=';
  }
  return out;
}

std::string model_fixture_t::gltf() const {
  writer_t w;
  std::vector<std::string> material_names;
  std::string node_text, mesh_text;
  i32 mesh_count = 0;
  for (const model_fixture_node_t& n : nodes) {
    // Strings go into the JSON unescaped, so names, materials and extras must hold no quotes or
    // backslashes.
    std::string t = "{\"name\":\"" + n.name + "\"";
    if (n.mesh) {
      const std::vector<f32> lo(n.lo, n.lo + 3), hi(n.hi, n.hi + 3);
      std::vector<f32> corners = lo;
      corners.insert(corners.end(), hi.begin(), hi.end());
      // The mesh is just two vertices, the low and high corners, which is enough to span the box:
      // six floats, count 2.
      const i32 position = w.accessor(corners, 2, "VEC3", ",\"min\":" + floats(lo) + ",\"max\":" + floats(hi));
      std::string prim = "{\"attributes\":{\"POSITION\":" + std::to_string(position) + "}";
      if (!n.material.empty()) {
        // Materials are numbered by first use and shared by name: nodes using "a", "b", "a" get 0,
        // 1, 0.
        size_t m = 0;
        while (m < material_names.size() && material_names[m] != n.material) ++m;
        if (m == material_names.size()) material_names.push_back(n.material);
        prim += ",\"material\":" + std::to_string(m);
      }
      if (!mesh_text.empty()) mesh_text += ",";
      mesh_text += "{\"primitives\":[" + prim + "}]}";
      // Meshes are numbered apart from nodes, since markers have none: in box, marker, box, nodes
      // 0 and 2 get meshes 0 and 1.
      t += ",\"mesh\":" + std::to_string(mesh_count++);
    }
    if (!n.translation.empty()) t += ",\"translation\":" + floats(n.translation);
    if (!n.rotation.empty()) t += ",\"rotation\":" + floats(n.rotation);
    if (!n.scale.empty()) t += ",\"scale\":" + floats(n.scale);
    if (!n.extras.empty()) {
      t += ",\"extras\":{";
      for (size_t e = 0; e < n.extras.size(); ++e) {
        if (e) t += ',';
        t += "\"" + n.extras[e].first + "\":\"" + n.extras[e].second + "\"";
      }
      t += "}";
    }
    if (!node_text.empty()) node_text += ",";
    node_text += t + "}";
  }
  std::string channel_text, sampler_text;
  for (size_t c = 0; c < channels.size(); ++c) {
    const model_fixture_channel_t& ch = channels[c];
    std::vector<f32> times, flat;
    for (size_t f = 0; f < ch.values.size(); ++f) {
      // Keys are spaced at 60 a second, so frame 30 falls at 0.5 s.
      times.push_back((f32)f / 60.0f);
      flat.insert(flat.end(), ch.values[f].begin(), ch.values[f].end());
    }
    const i32 frames = (i32)ch.values.size();
    const i32 in = w.accessor(times, frames, "SCALAR",
                              ",\"min\":[0],\"max\":[" + number(frames ? times.back() : 0) + "]");
    // The count is in frames, so each key must hold four floats for a rotation and three for other
    // paths.
    const i32 out = w.accessor(flat, frames, ch.path == "rotation" ? "VEC4" : "VEC3");
    if (c) channel_text += ",", sampler_text += ",";
    sampler_text += "{\"input\":" + std::to_string(in) + ",\"output\":" + std::to_string(out) +
                    ",\"interpolation\":\"" + ch.interpolation + "\"}";
    // Every channel has its own sampler, written in the same pass, so both share the index c.
    channel_text += "{\"sampler\":" + std::to_string(c) + ",\"target\":{\"node\":" + std::to_string(ch.node) +
                    ",\"path\":\"" + ch.path + "\"}}";
  }
  std::vector<i32> list = scene;
  if (list.empty()) {
    for (size_t i = 0; i < nodes.size(); ++i) list.push_back((i32)i);
  }
  std::string scene_text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) scene_text += ',';
    scene_text += std::to_string(list[i]);
  }
  std::string material_text;
  for (size_t m = 0; m < material_names.size(); ++m) {
    if (m) material_text += ',';
    material_text += "{\"name\":\"" + material_names[m] + "\"}";
  }
  std::string text = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + scene_text +
                     "]}],\"nodes\":[" + node_text + "]";
  // glTF does not allow an empty meshes or materials array, so the property is left out instead.
  if (!mesh_text.empty()) text += ",\"meshes\":[" + mesh_text + "]";
  if (!material_text.empty()) text += ",\"materials\":[" + material_text + "]";
  text += ",\"accessors\":[" + w.accessors + "],\"bufferViews\":[" + w.views + "]";
  text += ",\"buffers\":[{\"byteLength\":" + std::to_string(w.data.size()) +
          ",\"uri\":\"data:application/octet-stream;base64," + model_fixture_base64(w.data) + "\"}]";
  if (!channels.empty()) text += ",\"animations\":[{\"channels\":[" + channel_text + "],\"samplers\":[" + sampler_text + "]}]";
  return text + "}";
}

bool model_fixture_t::convert(const std::string& name, std::vector<u8>* xbd, std::vector<u8>* bin) const {
  std::string error;
  if (gltf_model_convert(gltf(), name, ".", xbd, bin, &error)) return true;
  fprintf(stderr, "%s\n", error.c_str());
  return false;
}
