// Data throughput: the archive keystream beside memcpy of the same bytes,
// opening and reading members of a 1,000-member archive through the file
// system, and the JSON reader and writer.
//
//     build/release/benchmarks/data_bench --benchmark_filter=Archive
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "asset_writers/zip_writer.h"
#include "data/json.h"
#include "fs/archive_device.h"
#include "fs/archive_scramble.h"
#include "fs/dir_device.h"
#include "fs/fs.h"

namespace {

// ==== Archive: descrambling against copying, member reads =====================

void BM_ArchiveDescramble(benchmark::State& state) {
  std::vector<u8> data((size_t)state.range(0), 0x5A);
  i64 offset = state.range(1);  // 3: a ragged start and end
  for (auto _ : state) {
    archive_descramble(data.data(), FS_ARCHIVE_KEY, offset, data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveDescramble)->Args({4096, 0})->Args({1 << 20, 0})->Args({1 << 20, 3});

void BM_ArchiveMemcpy(benchmark::State& state) {
  std::vector<u8> from((size_t)state.range(0), 0x5A);
  std::vector<u8> to(from.size());
  for (auto _ : state) {
    memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveMemcpy)->Arg(4096)->Arg(1 << 20);

enum { BENCH_MEMBERS = 1000, BENCH_MEMBER_SIZE = 2048 };

// A scrambled archive of 1,000 members in a temporary folder, with the file
// system up and the folder's directory device ready; removed at the end.
struct bench_archive_t {
  std::string folder;
  std::vector<std::string> names;
  fs_device_t* parent = nullptr;

  bench_archive_t() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : std::string();
    std::vector<u8> data(BENCH_MEMBER_SIZE);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (u8)(i * 31);
    std::vector<zip_member_t> members;
    for (int i = 0; i < BENCH_MEMBERS; ++i) names.push_back("sprites/bank" + std::to_string(i % 10) + "/frame" +
                                                            std::to_string(i) + ".png");
    for (const std::string& name : names) members.push_back({name.c_str(), data.data(), data.size()});
    std::vector<u8> bytes;
    zip_writer_write(members.data(), (u32)members.size(), FS_ARCHIVE_KEY, &bytes);
    std::ofstream(folder + "/assets.pie", std::ios::binary).write((const char*)bytes.data(), (i64)bytes.size());
    fs_init();
    parent = fs_mount_directory(folder.c_str(), nullptr);
  }

  ~bench_archive_t() {
    if (parent) parent->ops->destroy(parent);
    fs_shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// Creating the device: reading and sorting the 1,000-member directory.
void BM_ArchiveMount1000(benchmark::State& state) {
  bench_archive_t bench;
  for (auto _ : state) {
    fs_device_t* archive = fs_mount_archive(bench.parent, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    if (!archive) {
      state.SkipWithError("the archive was refused");
      break;
    }
    archive->ops->destroy(archive);
  }
}
BENCHMARK(BM_ArchiveMount1000)->Unit(benchmark::kMillisecond);

// Opening each of the 1,000 members by name through the file system and reading it whole.
void BM_ArchiveOpenRead1000(benchmark::State& state) {
  bench_archive_t bench;
  fs_device_t* archive = fs_mount_archive(bench.parent, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  if (!archive || fs_mount(archive, "assets", "/", FS_MOUNT_READ) != 0) {
    state.SkipWithError("the archive was refused");
    return;
  }
  std::vector<u8> buffer(BENCH_MEMBER_SIZE);
  for (auto _ : state) {
    for (const std::string& name : bench.names) {
      u32 h = fs_open(name.c_str(), FS_READ);
      if (!h || fs_read(h, buffer.data(), buffer.size()) != buffer.size()) state.SkipWithError("a member was lost");
      fs_close(h);
    }
  }
  state.SetBytesProcessed((i64)state.iterations() * BENCH_MEMBERS * BENCH_MEMBER_SIZE);
  archive->ops->destroy(archive);
}
BENCHMARK(BM_ArchiveOpenRead1000)->Unit(benchmark::kMillisecond);

// ==== JSON: our reader and writer beside RapidJSON on the same text ============

enum : u32 {
  BENCH_JSON_BLOCK_SIZE = 32 * 1024 * 1024,  // the text copy, its tokens and the nodes
};

// Adds settings-like section `index` (nested objects, floats, bools, strings
// with escapes, short arrays) with values from a fixed sequence.
void bench_json_section(json_ref_t root, u32 index) {
  u32 seed = index * 2654435761u + 1;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto value = [&next] { return (f32)(next() % 200001) / 1000.0f - 100.0f; };
  std::string name = "section_" + std::to_string(index);
  json_ref_t section = {root.doc, json_doc_object_add_object(root.doc, root.node, name.c_str())};
  json_ref_set_float(section, "volume", value());
  json_ref_set_bool(section, "enabled", next() & 1);
  json_ref_set_string(section, "title", ("Profile \"" + std::to_string(next() % 1000) + "\"\tslot").c_str());
  json_ref_t window = {root.doc, json_doc_object_add_object(root.doc, section.node, "window")};
  json_ref_set_float(window, "x", (f32)(next() % 4096));
  json_ref_set_float(window, "y", (f32)(next() % 2160));
  json_ref_set_float(window, "scale", value());
  json_ref_t bindings = json_ref_add_array(section, "bindings");
  for (int i = 0; i < 8; ++i) json_doc_array_push_float(root.doc, bindings.node, (f32)(next() % 512));
  json_ref_t actions = json_ref_add_array(section, "actions");
  for (int i = 0; i < 2; ++i) {
    json_ref_t action = {root.doc, json_doc_array_add_object(root.doc, actions.node)};
    json_ref_set_string(action, "name", ("action_" + std::to_string(next() % 100)).c_str());
    json_ref_set_float(action, "dead_zone", value() / 100.0f);
  }
}

// A settings-like document of at least `size` bytes of text (groups of 64
// sections, so no object is wider than a settings file's), its text, and
// RapidJSON's reading of that text; the same every run.
struct bench_json_t {
  json_ref_t doc = json_ref_create(BENCH_JSON_BLOCK_SIZE);
  std::string text;
  rapidjson::Document rapid;

  explicit bench_json_t(u32 size = 1 << 20) {
    std::vector<char> buffer(4 * (size_t)size + 4096);
    const u32 check = size < (64 << 10) ? 1 : 64;  // sections between size checks
    json_ref_t group = {};
    for (u32 i = 0;; ++i) {
      if (i % check == 0) {
        i32 n = json_doc_write(doc.doc, buffer.data(), (i32)buffer.size());
        if (n >= (i32)size) {
          text.assign(buffer.data(), (size_t)n - 1);
          break;
        }
      }
      if (i % 64 == 0) {
        group = {doc.doc, json_doc_object_add_object(doc.doc, 0, ("group_" + std::to_string(i / 64)).c_str())};
      }
      bench_json_section(group, i);
    }
    rapid.Parse(text.c_str(), text.size());
  }
  ~bench_json_t() { json_ref_destroy(&doc); }
};

// Our reader, into a document on a block of range(1) bytes, and RapidJSON's
// DOM parse on the same text of range(0) bytes, in turn in every iteration.
// The manual time is ours; "rapidjson_us" is RapidJSON's time per parse and
// "ratio" ours over it (below 1: faster).
void BM_JsonParse(benchmark::State& state) {
  bench_json_t bench((u32)state.range(0));
  json_ref_t target = json_ref_create((u32)state.range(1));
  f64 ours_seconds = 0, rapid_seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    json_ref_clear(&target);
    i32 refused = json_doc_parse(target.doc, bench.text.c_str(), (i32)bench.text.size());
    auto t1 = std::chrono::steady_clock::now();
    {
      rapidjson::Document document;
      document.Parse(bench.text.c_str(), bench.text.size());
      if (document.HasParseError()) refused = 1;
      benchmark::DoNotOptimize(document.MemberCount());
    }
    auto t2 = std::chrono::steady_clock::now();
    if (refused != 0) {
      state.SkipWithError("the text was refused");
      break;
    }
    f64 a = std::chrono::duration<f64>(t1 - t0).count();
    ours_seconds += a;
    rapid_seconds += std::chrono::duration<f64>(t2 - t1).count();
    state.SetIterationTime(a);
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bench.text.size());
  state.counters["bytes"] = (double)bench.text.size();
  state.counters["nodes"] = (double)target.doc->count;
  state.counters["rapidjson_us"] = rapid_seconds * 1e6 / (f64)state.iterations();
  state.counters["ratio"] = rapid_seconds > 0 ? ours_seconds / rapid_seconds : 0;
  json_ref_destroy(&target);
}
// The game's blocks: the default document's 32 KiB, 256 KiB and 16 MiB.
BENCHMARK(BM_JsonParse)
    ->Args({4 << 10, 32 << 10})
    ->Args({4 << 10, 256 << 10})
    ->Args({4 << 10, 16 << 20})
    ->Args({1 << 20, 16 << 20})
    ->ArgNames({"bytes", "block"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_JsonWrite(benchmark::State& state) {
  bench_json_t bench;
  std::vector<char> buffer(2 * bench.text.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(json_doc_write(bench.doc.doc, buffer.data(), (i32)buffer.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bench.text.size());
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

// RapidJSON writes compact text (no layout), from the same document read from the same text.
void BM_RapidJsonWrite(benchmark::State& state) {
  bench_json_t bench;
  for (auto _ : state) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    bench.rapid.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bench.text.size());
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
