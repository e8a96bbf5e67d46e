// Decode speed of the WebM player for VP8 and VP9 at 480x270 and 1920x1080,
// beside Debian's ffmpeg decoding the same file to null output.
//
// One iteration plays the whole file (120 pictures) as fast as it decodes:
// the clock moves one picture on, then the player is updated without moving
// it until the picture due has been handed out. The counters give pictures per
// second and `vs_ffmpeg`, this player's time for the file over ffmpeg's
// (the "rtime" its -benchmark option reports, which leaves out its start-up);
// above 1 is slower than ffmpeg. Both decode with FFmpeg's VP8 and VP9
// decoders on as many frame threads as the machine has cores.
//
// The files are made on first use by tests/video/make_test_videos.sh into the
// build tree (a few seconds of encoding).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "video/webm_player.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Makes the files and mounts their folder, once.
bool bench_files_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    std::string command = std::string("bash '") + ORRIN_VIDEO_SCRIPT + "' '" + ORRIN_VIDEO_BENCH_DIR + "' bench";
    if (std::system(command.c_str()) != 0) return;
    ready = fs_init() &&
            fs_mount(fs_mount_directory(ORRIN_VIDEO_BENCH_DIR, nullptr), "videos", "/", FS_MOUNT_READ) == 0;
  });
  return ready;
}

// ffmpeg's own measure of decoding the file to null output: the best of three runs, in seconds.
f64 ffmpeg_seconds(const char* file) {
  std::string command = std::string("ffmpeg -hide_banner -nostdin -benchmark -i '") + ORRIN_VIDEO_BENCH_DIR + "/" +
                        file + "' -f null - 2>&1";
  f64 best = 0;
  for (int run = 0; run < 3; ++run) {
    FILE* out = popen(command.c_str(), "r");
    if (!out) return 0;
    char line[512];
    f64 seconds = 0;
    while (fgets(line, sizeof line, out)) {
      const char* at = strstr(line, "rtime=");
      if (at) seconds = atof(at + 6);
    }
    if (pclose(out) != 0) return 0;
    if (seconds > 0 && (best == 0 || seconds < best)) best = seconds;
  }
  return best;
}

void count_picture(webm_t*, webm_frame_t*, void* user) { ++*(u32*)user; }

// Plays the whole file; the pictures handed out, or -1 when one never came.
// While a picture is due (or the player buffers) it is updated without
// moving the clock, so every picture is decoded and handed out.
i64 play_all(webm_t* player, u32* pictures) {
  while (!player->finished) {
    u32 before = *pictures;
    webm_update(player, player->buffering ? 0.0 : 1.0 / 30);
    auto give_up = clock_type::now() + std::chrono::seconds(5);
    while (*pictures == before && !player->finished &&
           (player->buffering || player->clock > player->last_picture_time)) {
      if (clock_type::now() > give_up) return -1;
      std::this_thread::yield();
      webm_update(player, 0.0);
    }
  }
  return *pictures;
}

void bm_webm_decode(benchmark::State& state, const char* file) {
  if (!bench_files_ready()) {
    state.SkipWithError("the benchmark videos could not be made");
    return;
  }
  f64 reference = ffmpeg_seconds(file);
  u64 pictures = 0;
  f64 seconds = 0;
  for (auto _ : state) {
    u32 count = 0;
    webm_desc_t desc = {file, count_picture, nullptr, &count};
    auto start = clock_type::now();
    webm_t* player = webm_video_create(&desc);
    if (!player) {
      state.SkipWithError("the player refused the file");
      return;
    }
    i64 played = play_all(player, &count);
    webm_destroy(player);
    seconds += std::chrono::duration<f64>(clock_type::now() - start).count();
    if (played < 0) {
      state.SkipWithError("a picture never came");
      return;
    }
    pictures += (u64)played;
  }
  state.counters["pictures_per_second"] = benchmark::Counter((f64)pictures, benchmark::Counter::kIsRate);
  if (reference > 0 && state.iterations() > 0)
    state.counters["vs_ffmpeg"] = seconds / (f64)state.iterations() / reference;
  state.counters["ffmpeg_ms"] = reference * 1000;
}

BENCHMARK_CAPTURE(bm_webm_decode, vp8_480x270, "bench_vp8_480x270.webm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_webm_decode, vp9_480x270, "bench_vp9_480x270.webm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_webm_decode, vp8_1920x1080, "bench_vp8_1920x1080.webm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_webm_decode, vp9_1920x1080, "bench_vp9_1920x1080.webm")->Unit(benchmark::kMillisecond);

}  // namespace
