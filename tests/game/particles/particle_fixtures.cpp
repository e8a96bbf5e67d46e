/*
 * Turns JSON text in a test into effects the running game can spawn, by packing it, storing it in
 * a mounted folder and loading everything again. The folder is made on first use and shared by
 * later callers, so files stay from one test to the next. A newly written effect can be spawned
 * only after reload_effects.
 */
#include "particle_fixtures.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>

#include "asset_writers/particle_effect_writer.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "fx/fx_random.h"
#include "harness.h"
#include "temp_dir.h"

static temp_dir_t* s_folder;  // removed when the test program ends

bool particle_test_start() {
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
  particles_reset();
  // A fixed seed makes each test draw the same random sequence.
  fx_rand_seed(1);
  return true;
}

std::string fixture_folder() {
  // Later calls stop here, so the folder is mounted only once.
  if (s_folder) return s_folder->root;
  static temp_dir_t folder;
  s_folder = &folder;
  fs_device_t* device = fs_mount_directory(folder.root.c_str(), nullptr);
  EXPECT_TRUE(device);
  EXPECT_EQ(fs_mount(device, "particle_fixtures", "particles", FS_MOUNT_READ), 0);
  return folder.root;
}

std::vector<u8> pack_effect(const std::string& json) {
  std::vector<u8> file;
  std::string error;
  EXPECT_TRUE(particle_effect_from_text(json, &file, &error)) << error;
  return file;
}

void write_file(const char* file, const std::vector<u8>& bytes) {
  std::ofstream out(fixture_folder() + "/" + file, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

void write_effect(const char* file, const std::string& json) { write_file(file, pack_effect(json)); }

std::string one_emitter(const char* name, const std::string& members) {
  std::string m = R"("speed": 0, "editor_direction_spread": 0, "sprite_name": "particle_square")";
  // The fragment follows the defaults, so a "speed" in it stands second in the object and must win
  // over the first.
  if (!members.empty()) m += ", " + members;
  return std::string(R"({"effect_name": ")") + name + R"(", "num_emitters": 1, "emitters": [{)" + m + "}]}";
}

void reload_effects() {
  fixture_folder();
  particles_init();
}

u32 spawn_at(const char* name, f32 x, f32 y, particle_options_t* options) {
  particle_options_t o;
  if (options) {
    o = *options;
  } else {
    particle_options_set_defaults(&o);
    o.render_queue = 3;
  }
  // Set last, so the position arguments replace those in the caller's options, which stay
  // unchanged.
  o.x = x;
  o.y = y;
  return spawn_particle_effect(name, &o);
}

std::vector<particle_t*> live_particles() {
  static u32 handles[PARTICLE_CAPACITY];
  u32 n = particles_list(handles, PARTICLE_CAPACITY);
  std::vector<particle_t*> out;
  for (u32 i = 0; i < n; ++i) out.push_back(particle_get(handles[i]));
  return out;
}
