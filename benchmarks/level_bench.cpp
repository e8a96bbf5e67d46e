// The level file's load with every list at its capacity (210 props, 10
// layers of 32 sprites and the rest) and as many encounters of 12 phases of
// 16 entries as the 2 MiB document takes, which runs inside a screen
// transition; and the per-tick recording of 10 background layers of 32
// sprites with 32 foreground sprites.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actors/actors.h"
#include "asset_writers/level_table_writer.h"
#include "asset_writers/zip_writer.h"
#include "actors/entity.h"
#include "data/json.h"
#include "draw/draw.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_table.h"
#include "render2d/render_list.h"
#include "shell/game_init.h"
#include "state/game_state.h"

namespace {

// The static initialiser starts the harness on the first call in the process; later calls only
// test the stored result. The benchmarks below therefore share one running game, and whatever
// globals one of them changes are still changed for the next.
void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

// Writes a JSON array by calling `item` with 0 to n - 1 and joining the results with commas:
// list(3, n) gives [0,1,2], and a count of 0 gives []. Calls nest, which is how phases end up
// inside encounters.
template <typename F>
std::string list(i32 n, F item) {
  std::string out = "[";
  for (i32 i = 0; i < n; ++i) {
    if (i) out += ",";
    out += item(i);
  }
  return out + "]";
}

std::string n(i32 v) { return std::to_string(v); }

// A file with every list at its capacity but the encounters, `encounters` of 12 phases of 16 entries.
std::string level_text(i32 encounters) {
  std::string text;
  const std::string point = R"({"x": 10, "y": 0, "z": 200})";
  auto layer = [](i32) { return "{\"sprites\": " + list(32, [](i32 j) { return std::string(j % 2 ? "\"backgrounds/tutorial_00\"" : "\"backgrounds/tutorial_far\""); }) + ", \"parallax\": 0.5}"; };
  auto entry = [](i32 k) {
    return R"j({"enemy_type": "Grell (Patroller)", "x": )j" + n(600 + k) + "}";
  };
  auto phase = [&](i32) { return R"({"enemies": )" + list(16, entry) + "}"; };
  // Triggers stand 100 apart from x = 300, so encounter 31 starts at 3400. Each encounter carries
  // 12 * 16 = 192 enemy entries, which makes this list the bulk of the text and the part worth
  // shrinking.
  auto encounter = [&](i32 e) { return R"({"trigger": {"x": )" + n(300 + 100 * e) + R"(}, "phases": )" + list(12, phase) + "}"; };
  // The 100 collision points form two runs: 0 to 49 go right along y = 150 from x = 0 to 1470,
  // then 50 to 99 come back along y = 265 from x = 3000 to 1530.
  text = "{\"background\": " + list(10, layer) +
         ", \"foreground\": {\"sprites\": " + list(32, [](i32 k) { return R"({"sprite": "backgrounds/tutorial_pillar", "position": {"x": )" + n(40 * k) + R"(, "y": 270}})"; }) +
         "}, \"world_collision\": " + list(100, [](i32 i) { return R"({"x": )" + n(i < 50 ? 30 * i : 3000 - 30 * (i - 50)) + R"(, "y": )" + n(i < 50 ? 150 : 265) + "}"; }) +
         ", \"world_holes\": " + list(16, [](i32) { return std::string(R"({"p1": {"x": 1, "y": 2}, "p2": {"x": 9, "y": 2}, "p3": {"x": 9, "y": 8}, "p4": {"x": 1, "y": 8}})"); }) +
         ", \"waypoints\": {\"enabled\": true, \"positions\": " + list(10, [&](i32) { return point; }) + "}" +
         ", \"respawns\": {\"positions\": " + list(256, [&](i32) { return point; }) + "}" +
         ", \"scripts\": " + list(50, [](i32 i) { return R"({"script": "s", "position": {"x": )" + n(100 * i) + "}}"; }) +
         ", \"ambient_sounds\": " + list(10, [](i32) { return std::string(R"({"sound_id": "sfx_ambient", "position": 100, "width": 50})"); }) +
         ", \"props\": {\"crate_00\": " + list(210, [](i32 i) { return R"({"position": {"x": )" + n(200 + 10 * i) + R"(, "y": 0, "z": 200}})"; }) + "}" +
         ", \"waves\": " + list(encounters, encounter) + "}";
  return text;
}

// The fullest such file the 2 MiB document takes: all 32 encounters when they fit.
i32 s_encounters_loaded = 0;
// Finds the text by trial loads and keeps it for later callers. Only the call that does the search
// leaves the level loaded; a later call returns the stored text without loading, so each caller
// loads it again itself.
const std::string& full_level() {
  static std::string text;
  if (!text.empty()) return text;
  // Counting down makes the first accepted text the one with the most encounters. Any result but
  // LEVEL_LOAD_OK lowers the count, whatever the reason for the refusal, and the program aborts if
  // even one encounter is refused.
  for (i32 e = 32; e > 0; --e) {
    text = level_text(e);
    if (brawler_level_load_text(text.data(), (u32)text.size(), "levels/full.json") == LEVEL_LOAD_OK) {
      s_encounters_loaded = e;
      return text;
    }
  }
  abort();
}

void BM_LoadAFileAtEveryCapacity(benchmark::State& state) {
  start();
  actor_pools_clear();
  const std::string& text = full_level();
  // One checked load before the clock starts, because the timed loop ignores the result and would
  // otherwise measure how quickly a file is refused.
  if (brawler_level_load_text(text.data(), (u32)text.size(), "levels/full.json") != LEVEL_LOAD_OK) {
    state.SkipWithError("the full file was refused");
    return;
  }
  for (auto _ : state) {
    // No unload stands between passes, so each load replaces the level left by the one before, and
    // that cost is in the figure.
    benchmark::DoNotOptimize(brawler_level_load_text(text.data(), (u32)text.size(), "levels/full.json"));
  }
  // With all 32 encounters this reads 32 * 12 * 16 = 6144; a smaller value shows that the document
  // limit was met first.
  state.counters["entries"] = (f64)(s_encounters_loaded * 12 * 16);
  state.counters["bytes"] = (f64)text.size();
}
BENCHMARK(BM_LoadAFileAtEveryCapacity)->Unit(benchmark::kMillisecond);

void BM_DrawTenLayersOf32AndTheForeground(benchmark::State& state) {
  start();
  actor_pools_clear();
  const std::string& text = full_level();
  if (brawler_level_load_text(text.data(), (u32)text.size(), "levels/full.json") != LEVEL_LOAD_OK) {
    state.SkipWithError("the full file was refused");
    return;
  }
  render_list_t* world = render_queue_get(2);
  // A fixed view, so that every pass draws the same part of the level.
  s_camera.view_pos = {700.0f, 135.0f};
  for (auto _ : state) {
    // Emptied at the start of the pass rather than the end: the list does not grow from pass to
    // pass, and the count read after the loop is that of one frame.
    render_list_clear(world);
    level_draw_backgrounds();
    benchmark::DoNotOptimize(world->count);
  }
  state.counters["commands"] = (f64)world->count;
}
BENCHMARK(BM_DrawTenLayersOf32AndTheForeground)->Unit(benchmark::kMicrosecond);

}  // namespace

// The contents catalogue's start-up spike: 50 story files of 64 KiB, each
// with 100 placed props of ten types, read through the catalogue; beside it
// the parse alone of the same texts, so that the catalogue's own work is the
// difference; and the build over the shipped story from the packed archive.
namespace {

const char* const k_catalogue_types[] = {"crate_00",        "tires",           "collectable",     "arcade_part",
                                         "pickup_health_1", "pickup_health_2", "pickup_health_3", "pickup_health_4",
                                         "pickup_health_5", "pickup_health_6"};

// Builds the 50 texts once and hands out the same vector each time, so the read, parse and archive
// benchmarks work on identical bytes and their times can be compared.
const std::vector<std::string>& catalogue_files() {
  static std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (i32 f = 0; f < 50; ++f) {
      std::string text = "{\"props\": {";
      for (i32 t = 0; t < 10; ++t) {
        text += (t ? ", \"" : "\"") + std::string(k_catalogue_types[t]) + "\": ";
        // Ten props for each of ten types make the 100. The values vary by file and index: in file
        // 15, prop 7 gets collectable type (15 + 7) % 20 = 2 and part type 7 % 3 = 1, and as an
        // odd index it overrides its spawn.
        text += list(10, [&](i32 i) {
          return "{\"position\": {\"x\": " + std::to_string(i * 40) + ", \"y\": 0, \"z\": 200}, \"collectable_type\": " +
                 std::to_string((f + i) % 20) + ", \"arcade_part_type\": " + std::to_string(i % 3) +
                 ", \"spawn\": {\"override_spawn\": " + (i % 2 ? "true" : "false") +
                 ", \"collectable\": true, \"collectable_type\": " + std::to_string(i) + "}}";
        });
      }
      text += "}, \"scripts\": [";
      // Script entries pad the text to size. The loop stops once 65,472 bytes are reached; an
      // entry is about 40 bytes, so the last one and the closing brackets still fit within 64 KiB.
      for (i32 i = 0; text.size() < 65536 - 64; ++i) {
        text += (i ? "," : "") + std::string("{\"script\": \"s\", \"position\": {\"x\": ") + std::to_string(i) + "}}";
      }
      text += "]}";
      out.push_back(text);
    }
    return out;
  }();
  return files;
}

void BM_ContentsCatalogueRead50(benchmark::State& state) {
  start();
  const std::vector<std::string>& files = catalogue_files();
  // One document serves all the files and passes, which keeps its creation out of the timing.
  json_ref_t doc = json_ref_create(LEVEL_DOC_SIZE);
  for (auto _ : state) {
    level_contents_clear();
    for (i32 i = 0; i < 50; ++i) {
      level_contents_catalogue_read(i, &doc, files[i].data(), (u32)files[i].size(), "bench");
    }
    benchmark::DoNotOptimize(s_game.level_contents[49].collectables);
  }
  json_ref_destroy(&doc);
  // The first file's length stands for all 50: they are padded to the same threshold, so they
  // differ by less than one script entry.
  state.SetBytesProcessed((i64)state.iterations() * 50 * (i64)files[0].size());
}
BENCHMARK(BM_ContentsCatalogueRead50)->Unit(benchmark::kMillisecond);

void BM_ContentsParseOnly50(benchmark::State& state) {
  start();
  const std::vector<std::string>& files = catalogue_files();
  json_ref_t doc = json_ref_create(LEVEL_DOC_SIZE);
  for (auto _ : state) {
    for (i32 i = 0; i < 50; ++i) {
      // The document is reused, so it is cleared before each text, and that clearing counts as
      // part of the parse time.
      json_ref_clear(&doc);
      benchmark::DoNotOptimize(json_doc_parse(doc.doc, files[i].data(), (i32)files[i].size()));
    }
  }
  json_ref_destroy(&doc);
  state.SetBytesProcessed((i64)state.iterations() * 50 * (i64)files[0].size());
}
BENCHMARK(BM_ContentsParseOnly50)->Unit(benchmark::kMillisecond);

// The start-up build itself over a story of 50 entries whose files are the
// same 50 texts packed in an archive mounted over the game's: each file read
// out of the archive, parsed and catalogued, as at start-up.
void BM_ContentsCatalogueBuild50FromArchive(benchmark::State& state) {
  start();
  static std::vector<std::string> names, files;
  static std::vector<u8> table;
  // The library may call this function several times while it settles the iteration count. The
  // flag keeps the setup to one run, since a second would append to `names` and `files` and mount
  // the archive again.
  static bool mounted = false;
  if (!mounted) {
    // The archive's folder, removed when the program ends.
    static const struct folder_t {
      std::filesystem::path path =
          std::filesystem::temp_directory_path() / ("orrin_catalogue_bench_" + n((i32)getpid()));
      ~folder_t() { std::filesystem::remove_all(path); }
    } folder;
    const std::filesystem::path& dir = folder.path;
    std::filesystem::create_directories(dir);
    const std::vector<std::string>& texts = catalogue_files();
    std::vector<std::string> paths;
    for (i32 i = 0; i < 50; ++i) {
      names.push_back("BRAWLER_LEVEL_BENCH_" + n(i));
      files.push_back("bench_catalogue_" + n(i));
      paths.push_back("levels/" + files[i] + ".json");
    }
    std::vector<zip_member_t> members = {{"levels/", nullptr, 0}};
    // A separate loop from the one that fills `paths`: the members hold pointers into those
    // strings, and a vector that is still growing may move them. The rows below take their
    // pointers from `names` and `files` after the filling for the same reason.
    for (i32 i = 0; i < 50; ++i) members.push_back({paths[i].c_str(), texts[i].data(), texts[i].size()});
    std::vector<u8> archive_bytes;
    if (!zip_writer_write(members.data(), (u32)members.size(), FS_ARCHIVE_KEY, &archive_bytes)) abort();
    FILE* f = fopen((dir / "bench.pie").c_str(), "wb");
    if (!f || fwrite(archive_bytes.data(), 1, archive_bytes.size(), f) != archive_bytes.size()) abort();
    // Closed before mounting, so that buffered bytes have reached the file when the archive is
    // opened.
    fclose(f);
    fs_device_t* archive = fs_mount_archive(fs_mount_directory(dir.c_str(), nullptr), "bench.pie", FS_ARCHIVE_KEY,
                                            nullptr);
    if (!archive || fs_mount(archive, "bench_catalogue", "/", FS_MOUNT_FIRST | FS_MOUNT_READ) != 0) abort();
    std::vector<level_row_t> rows;
    std::vector<const char*> story;
    for (i32 i = 0; i < 50; ++i) {
      rows.push_back(level_row_t{names[i].c_str(), "str_title", files[i].c_str(), "", "", 0, 0, 0, 0, 0, 0, 0});
      // Rows and story are filled in the same order, so story entry i leads to text i and entry
      // 49, checked below, is the last file.
      story.push_back(names[i].c_str());
    }
    std::string error;
    if (!level_table_write(rows.data(), 50, story.data(), 50, &table, &error)) abort();
    mounted = true;
  }
  const level_table_t shipped = s_level_table;
  const u32 shipped_length = s_game.story_length;
  // The global table points into `table` past its first eight bytes rather than owning a copy,
  // which is why `table` is static and must not change while this is installed.
  s_level_table = level_table_t{table.data() + 8, (u32)table.size() - 8};
  s_game.story_length = 50;
  for (auto _ : state) {
    level_contents_catalogue_build();
    benchmark::DoNotOptimize(s_game.level_contents[49].collectables);
  }
  // Checked while the bench story is still installed. A zero total for the last entry means its
  // props never arrived, and the time would be that of failed reads.
  if (level_contents_total(49) == 0) state.SkipWithError("the archive's files were not read");
  // The shipped table and length go back before returning, because the next benchmark builds its
  // catalogue from these same globals.
  s_level_table = shipped;
  s_game.story_length = shipped_length;
  state.SetBytesProcessed((i64)state.iterations() * 50 * (i64)catalogue_files()[0].size());
}
BENCHMARK(BM_ContentsCatalogueBuild50FromArchive)->Unit(benchmark::kMillisecond);

void BM_ContentsCatalogueShippedStory(benchmark::State& state) {
  start();
  for (auto _ : state) level_contents_catalogue_build();
}
BENCHMARK(BM_ContentsCatalogueShippedStory)->Unit(benchmark::kMillisecond);

}  // namespace
