// Sprite bank load time: a file of 256 sprites in 512 x 512 atlases, loaded
// from a real file and freed again, on the recording graphics backend so
// that only the loader (reading, LZ4, the bank block) is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/sprite_writer.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/sprite_file.h"

namespace {

// Writes the bank into a fresh temporary folder and answers the folder.
std::string write_bank(u32 sprites, u32 size) {
  char folder[] = "/tmp/sprite-bench-XXXXXX";
  if (!mkdtemp(folder)) abort();
  std::vector<std::vector<u8>> pixels(sprites, std::vector<u8>((u64)size * size * 4));
  std::vector<std::string> names(sprites);
  std::vector<sprite_source_t> sources;
  for (u32 i = 0; i < sprites; ++i) {
    for (u64 b = 0; b < pixels[i].size(); ++b) pixels[i][b] = (u8)((b / 4 + i) % 7 * 37);  // compressible, not flat
    names[i] = "sprite" + std::to_string(i);
    sources.push_back({names[i].c_str(), size, size, pixels[i].data()});
  }
  std::vector<u8> file;
  if (!sprite_writer_write(sources.data(), sprites, 512, &file, nullptr)) abort();
  if (!file_out_write((std::string(folder) + "/bank.sprite").c_str(), file)) abort();
  return folder;
}

void BM_SpriteBankLoad(benchmark::State& state) {
  std::string folder = write_bank(256, (u32)state.range(0));
  gfx_recording_configure(0, 64, 64);
  gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  if (!fs_init()) abort();
  fs_mount(fs_mount_directory(folder.c_str(), nullptr), "root", "/", FS_MOUNT_READ);
  sprite_file_desc_t desc = {"bank.sprite", nullptr, 0, 0};
  for (auto _ : state) {
    sprite_bank_t* bank = sprite_file_load(&desc);
    if (!bank) abort();
    benchmark::DoNotOptimize(bank->sprites);
    sprite_file_free(bank);
    gfx_submit_frame();
  }
  fs_shutdown();
  gfx_shutdown();
  unlink((folder + "/bank.sprite").c_str());
  rmdir(folder.c_str());
}
BENCHMARK(BM_SpriteBankLoad)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
