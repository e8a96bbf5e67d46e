// A cutscene's share of a rollback: reading the stream section of a state that
// names another cutscene than the running one loads that cutscene's file
// again, inside the re-simulation. Measured for a 64 KiB and a 1 MiB file
// read from a packed archive mounted over the game's own assets.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asset_writers/zip_writer.h"
#include "cutscene/cutscene.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

// A cutscene of dialog steps about `bytes` long.
std::string cutscene_text(size_t bytes) {
  std::string text = "{\"steps\": [";
  const std::string step =
      "{\"dialog\": {\"focused\": 1, \"left\": \"portrait_pellam\", \"right\": \"portrait_orsen\", "
      "\"text\": \"str_cs_tutorial_1\"}, \"delay\": 30, \"music\": \"mus_combat_training\"}";
  while (text.size() + step.size() + 3 < bytes) text += (text.size() > 11 ? ", " : "") + step;
  return text + "]}";
}

// The game started, with an archive of the two benchmark cutscenes mounted
// first so that their names resolve to it.
void start() {
  static bool started = [] {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-cutscene-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    const std::string small = cutscene_text(64 * 1024), large = cutscene_text(1024 * 1024);
    const zip_member_t members[] = {{"cutscenes/cs_bench_64k.json", small.data(), small.size()},
                                    {"cutscenes/cs_bench_1m.json", large.data(), large.size()}};
    std::vector<u8> bytes;
    zip_writer_write(members, 2, FS_ARCHIVE_KEY, &bytes);
    std::ofstream(pattern + "/bench.pie", std::ios::binary).write((const char*)bytes.data(), (i64)bytes.size());
    fs_device_t* folder = fs_mount_directory(pattern.c_str(), nullptr);
    fs_device_t* archive = folder ? fs_mount_archive(folder, "bench.pie", FS_ARCHIVE_KEY, nullptr) : nullptr;
    return archive && fs_mount(archive, "bench", "/", FS_MOUNT_READ | FS_MOUNT_FIRST) == 0;
  }();
  if (!started) abort();
}

void read_with_changed_name(benchmark::State& state, const char* name) {
  start();
  cutscene_start(name, nullptr);
  std::vector<u8> section(4096);
  state_stream_t w = state_stream_writer(section.data(), (i32)section.size());
  cutscene_serialize(&w);
  section.resize((size_t)w.position);
  const u32 loads = s_cutscene.loads;
  for (auto _ : state) {
    strcpy(s_cutscene.name, "cs_other");  // the running cutscene is another one
    state_stream_t r = state_stream_reader(section.data(), (i32)section.size());
    cutscene_serialize(&r);
    if (r.overflow) {
      state.SkipWithError("the section was refused");
      break;
    }
  }
  state.counters["reloads"] = (double)(s_cutscene.loads - loads);
  state.counters["steps"] = (double)s_cutscene.step_count;
}

void BM_CutsceneStreamReload64KiB(benchmark::State& state) { read_with_changed_name(state, "cs_bench_64k"); }
BENCHMARK(BM_CutsceneStreamReload64KiB)->Unit(benchmark::kMillisecond);

// A file of 1 MiB cannot fit the 1 MiB document (its nodes take more room than its text): refused, it runs empty.
void BM_CutsceneStreamReload1MiB(benchmark::State& state) { read_with_changed_name(state, "cs_bench_1m"); }
BENCHMARK(BM_CutsceneStreamReload1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
