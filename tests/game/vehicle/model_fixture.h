// Small glTF 2.0 models written as text and converted by the packer's
// converter, for the model cache's tests and the fuzz seeds.
//
//     model_fixture_t m;
//     i32 wall = m.node("wall", {-10, 0, -5}, {10, 20, 5}, "bunker_wall");
//     m.animate(wall, "translation", {{0, 0, 0}, {1, 0, 0}});
//     std::vector<u8> xbd, bin;
//     ASSERT_TRUE(m.convert("wall", &xbd, &bin));
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct model_fixture_node_t {
  std::string name;
  bool mesh = true;
  f32 lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::string material;  // "" for none (a hidden primitive)
  std::vector<f32> translation, rotation, scale;
  std::vector<std::pair<std::string, std::string>> extras;
};

struct model_fixture_channel_t {
  i32 node;
  std::string path;  // "translation", "rotation", "scale"
  std::vector<std::vector<f32>> values;  // one key a frame
  std::string interpolation = "LINEAR";
};

struct model_fixture_t {
  std::vector<model_fixture_node_t> nodes;
  std::vector<model_fixture_channel_t> channels;
  std::vector<i32> scene;  // empty: every node in array order

  i32 node(const std::string& name, std::vector<f32> lo, std::vector<f32> hi, const std::string& material = "");
  // A node without a mesh.
  i32 marker(const std::string& name);
  void animate(i32 node, const std::string& path, std::vector<std::vector<f32>> values,
               const std::string& interpolation = "LINEAR");

  // The glTF text, its buffer a base64 data URI.
  std::string gltf() const;
  // Through the converter; false (with the reason on standard error) when it refuses.
  bool convert(const std::string& name, std::vector<u8>* xbd, std::vector<u8>* bin) const;
};

// Base64 of `bytes`, as a data URI carries it.
std::string model_fixture_base64(const std::vector<u8>& bytes);
