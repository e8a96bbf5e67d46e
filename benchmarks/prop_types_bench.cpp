// Reading the prop type table from 300 type files of about 2 KiB each in a
// packed archive, as start-up does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asset_writers/zip_writer.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "props/props.h"

namespace {

// A type file using most keys, its lists and texts filled out to about 2 KiB.
std::string type_text(int i) {
  std::string list = "[";
  for (int k = 0; k < 16; ++k) {
    // The comma goes before every entry but the first, so the text stays valid JSON: for i = 7 it
    // begins ["debris_piece_7_0", "debris_piece_7_1" and ends with debris_piece_7_15. The same
    // list then fills three keys of the file.
    list += (k ? ", \"" : "\"") + std::string("debris_piece_") + std::to_string(i) + "_" + std::to_string(k) + "\"";
  }
  list += "]";
  return "{\n\t\"animation\": \"prop_type_" + std::to_string(i) + "\",\n\t\"takes_damage\": true,\n\t\"health\": 5,\n"
         "\t\"has_collider\": true,\n\t\"pathfinding_obstruction\": true,\n\t\"captures_shadows\": true,\n"
         "\t\"shadow_sprite\": \"props/prop_shadow\",\n\t\"points\": 250,\n\t\"spawn_damage_debris\": true,\n"
         "\t\"damaged_states\": " + list + ",\n\t\"damage_debris\": " + list + ",\n\t\"death_debris\": " + list + ",\n"
         "\t\"death_script\": \"camera_shake 4 20\",\n\t\"death_sound\": \"sfx_crate_break\",\n\t\"height\": 28,\n"
         "\t\"surface\": {\"p1\": {\"x\": 0, \"y\": 0}, \"p2\": {\"x\": 40, \"y\": 0}, \"p3\": {\"x\": 40, \"y\": 12},"
         " \"p4\": {\"x\": 0, \"y\": 12}},\n"
         "\t\"constant_motion\": {\"velocity\": {\"x\": 1, \"y\": 0, \"z\": 0}, \"wave\": {\"frequency\": 0,"
         " \"amount\": 0, \"duration\": 0}, \"hover\": {\"min\": 0, \"max\": 4, \"speed\": 2}},\n"
         "\t\"ambient_sound\": {\"sound_id\": \"sfx_machine_hum\", \"range\": 120},\n"
         "\t\"damage_and_buffs\": {\"deals_damage\": true, \"affects_types\": 3, \"amount_health\": 8,"
         " \"knockback\": true, \"fx\": 2, \"camera_shake\": {\"x\": 2, \"y\": 1}, \"aoe_range\": 60}\n}\n";
}

// Writes the archive into a temporary folder, mounts it for as long as the object lives, then
// unmounts and deletes it. A null archive after construction means a mount failed, so test it
// before loading.
struct bench_archive_t {
  std::string folder;
  fs_device_t* parent = nullptr;
  fs_device_t* archive = nullptr;
  size_t bytes = 0;

  bench_archive_t() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real folder name
    // afterwards.
    folder = mkdtemp(pattern.data()) ? pattern : std::string();
    std::vector<std::string> names, texts;
    for (int i = 0; i < 300; ++i) {
      names.push_back("props/type_" + std::to_string(i) + ".json");
      texts.push_back(type_text(i));
      bytes += texts.back().size();
    }
    // Members hold bare pointers into names and texts, so they are made only once both vectors
    // have stopped growing; a reallocation could move the characters of short strings.
    std::vector<zip_member_t> members;
    for (int i = 0; i < 300; ++i) members.push_back({names[i].c_str(), (const u8*)texts[i].data(), texts[i].size()});
    std::vector<u8> archive_bytes;
    zip_writer_write(members.data(), (u32)members.size(), FS_ARCHIVE_KEY, &archive_bytes);
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written before the mount below opens it.
    std::ofstream(folder + "/assets.pie", std::ios::binary)
        .write((const char*)archive_bytes.data(), (i64)archive_bytes.size());
    fs_init();
    parent = fs_mount_directory(folder.c_str(), nullptr);
    archive = parent ? fs_mount_archive(parent, "assets.pie", FS_ARCHIVE_KEY, nullptr) : nullptr;
    if (archive && fs_mount(archive, "assets", "/", FS_MOUNT_READ) != 0) archive = nullptr;
  }

  ~bench_archive_t() {
    // The archive was opened through the parent device and so goes first; the folder is deleted
    // last, once nothing is mounted from it.
    if (archive) archive->ops->destroy(archive);
    if (parent) parent->ops->destroy(parent);
    fs_shutdown();
    // With an error code, remove_all reports a file system failure there instead of throwing out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_PropTypesLoad300(benchmark::State& state) {
  // Built outside the loop, so packing and mounting are not timed.
  bench_archive_t bench;
  if (!bench.archive) {
    state.SkipWithError("the archive was refused");
    return;
  }
  for (auto _ : state) {
    prop_types_load();
    // Checked after every load: rows added to those of the load before would give 600 on the
    // second pass.
    if (s_prop_types.count != 300) {
      state.SkipWithError("not every type loaded");
      break;
    }
  }
  // Mean size of the JSON texts before packing, not of their archive entries.
  state.counters["bytes_per_file"] = (f64)bench.bytes / 300.0;
}
BENCHMARK(BM_PropTypesLoad300)->Unit(benchmark::kMillisecond);

}  // namespace
