// Wave banks on real files: a bank built by the packer's command plays its
// sounds by name; the name table's probing; damaged banks are refused whole,
// with every block and sound id given back; the packer's sound commands.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/riff_writer.h"
#include "asset_writers/wav_writer.h"
#include "asset_writers/wavebank_writer.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "core/thread.h"
#include "data/riff.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace {

// Counts the blocks the loader takes and gives back.
struct counting_allocator_t {
  // The allocator handed to the loader. Its user pointer is the enclosing struct, which is how the
  // two callbacks find their counters.
  allocator_t base;
  // Running total of blocks taken. Frees don't lower it, so a test can also see blocks that were
  // given back before a call returned.
  i32 allocations = 0;
  i32 live = 0;
};

void* counting_alloc(void* user, i32 size, i32 alignment) {
  counting_allocator_t* c = (counting_allocator_t*)user;
  ++c->allocations;
  ++c->live;
  // The count belongs to this wrapper and the memory comes from the default allocator, so the free
  // callback has to return blocks there as well.
  return g_default_allocator.alloc(nullptr, size, alignment);
}

void counting_free(void* user, void* block) {
  --((counting_allocator_t*)user)->live;
  g_default_allocator.free(nullptr, block);
}

i32 run_packer(std::vector<std::string> args) {
  // The first entry stands for the program name, as in a real argument vector. The other entries
  // point into args, which is held by value and left unchanged until the command returns.
  std::vector<const char*> argv = {"packer"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  FILE* sink = tmpfile();
  i32 code = packer_run((i32)argv.size(), argv.data(), sink, sink);
  fclose(sink);
  return code;
}

class WavebankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user pointer refers to the fixture's own counter, so a bank loaded with this allocator
    // must be freed while the fixture still exists.
    counter.base = {&counter, counting_alloc, counting_free};
    audio_init(mixer::output_null());
    ASSERT_TRUE(fs_init());
    device = fs_mount_directory(dir.root.c_str(), nullptr);
    // The temporary directory becomes the root of the file system, so a file written through
    // dir.path("bank.wbk") is the one the loader opens as "bank.wbk".
    ASSERT_EQ(fs_mount(device, "root", "/", FS_MOUNT_READ), 0);
  }

  void TearDown() override {
    // Banks go first because freeing one unloads its sounds, which needs the audio system still
    // running. Every slot is passed, including empty ones, so wavebank_free must accept null.
    for (wavebank_t*& bank : s_wave_banks) {
      wavebank_free(bank);
      // The slots are global and outlive the fixture. A pointer left here would be freed again by
      // the next test's teardown.
      bank = nullptr;
    }
    device->ops->destroy(device);
    fs_shutdown();
    audio_shutdown();
  }

  void write(const std::string& name, const std::vector<u8>& bytes) {
    // Names may contain folders, such as "src/donk.wav", so the parent directories are made before
    // the file is written.
    std::filesystem::create_directories(std::filesystem::path(dir.path(name)).parent_path());
    ASSERT_TRUE(file_out_write(dir.path(name).c_str(), bytes));
  }

  // Writes the bank of `image` as "bank.wbk" and loads it with the counting allocator.
  wavebank_t* load_image(const wavebank_image_t& image) {
    std::vector<u8> bytes;
    // A fatal ASSERT can't be used in a function that returns a value, so failures here are
    // recorded and the helper carries on.
    EXPECT_TRUE(wavebank_image_write(image, &bytes));
    write("bank.wbk", bytes);
    return wavebank_load("bank.wbk", &counter.base);
  }

  // The level of the left channel in the middle of a mixed block.
  f32 level_of(u32 voice) {
    // Frames are interleaved left then right: 512 frames take 1024 floats, and the left sample of
    // frame 256 sits at index 512. The mix holds every playing voice, so the result is one sound's
    // level only when no other voice is running.
    std::vector<float> out(2 * 512);
    s_audio->engine->mix(out.data(), 512);
    // Stopping the voice keeps it from adding to the next level measured.
    audio_voice_stop(voice);
    return out[2 * 256];
  }

  temp_dir_t dir;
  fs_device_t* device = nullptr;
  counting_allocator_t counter;
};

// Three sounds of levels 0.25, 0.5 and -0.25.
std::vector<std::vector<u8>> three_files() {
  // Levels are 16-bit samples over 32768: 8192 gives 0.25, 16384 gives 0.5 and -8192 gives -0.25.
  // Each length exceeds the 512 frames that level_of mixes, so a voice doesn't run out before it
  // is measured.
  return {wav_writer_constant(8192, 4800, AUDIO_SAMPLE_RATE), wav_writer_constant(16384, 9600, AUDIO_SAMPLE_RATE),
          wav_writer_constant(-8192, 2400, AUDIO_SAMPLE_RATE)};
}

// Takes at most three files, one for each name in the list.
wavebank_image_t three_sound_image(const std::vector<std::vector<u8>>& files) {
  const char* names[] = {"engineBuzz", "donk", "truckHorn"};
  std::vector<wavebank_sound_t> sounds;
  // Each entry holds bare pointers to the name and the file bytes, so the files must stay alive
  // while the image is built.
  for (u32 i = 0; i < files.size(); ++i) sounds.push_back({names[i], files[i].data(), (u32)files[i].size()});
  wavebank_image_t image;
  EXPECT_TRUE(wavebank_image_build(sounds.data(), (u32)sounds.size(), 0, &image, nullptr));
  return image;
}

// ---- built by the packer ------------------------------------------------------------

TEST_F(WavebankTest, BankBuiltByThePackerPlaysItsSoundsByName) {
  std::vector<std::vector<u8>> files = three_files();
  write("src/engineBuzz.wav", files[0]);
  write("src/donk.wav", files[1]);
  // 440 is the frequency in hertz and 250 the length in milliseconds, which is why the loaded
  // sound is later expected to last 0.25 seconds.
  ASSERT_EQ(run_packer({"tone", dir.path("src/truckHorn.wav"), "440", "250"}), PACKER_EXIT_OK);
  ASSERT_EQ(run_packer({"wavebank", dir.path("bank.wbk"), dir.path("src/engineBuzz.wav"), dir.path("src/donk.wav"),
                        dir.path("src/truckHorn.wav")}),
            PACKER_EXIT_OK);

  wavebank_t* bank = wavebank_load("bank.wbk", &counter.base);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(counter.allocations, 2);  // the bank and the scratch block
  // Two blocks were taken and one remains: the scratch block was returned before the load
  // finished.
  EXPECT_EQ(counter.live, 1);
  EXPECT_EQ(bank->wave_count, 3u);
  EXPECT_EQ(bank->table_capacity, 8u);
  // The audio_bank calls take a slot number, not a pointer, so a loaded bank can't be reached
  // through them until it is stored here.
  s_wave_banks[10] = bank;

  // The result is the sound's position in the bank, which follows the order of the files on the
  // command line. Names are the file names without folder or extension.
  EXPECT_EQ(audio_bank_find(10, "engineBuzz"), 0);
  EXPECT_EQ(audio_bank_find(10, "donk"), 1);
  EXPECT_EQ(audio_bank_find(10, "truckHorn"), 2);
  EXPECT_NEAR(s_audio->sounds[bank->sound_ids[2]].length, 0.25f, 1e-6f);
  // Lookup is case-sensitive, so "truckhorn" does not match "truckHorn". An empty name is simply
  // not found.
  for (const char* absent : {"truckhorn", "", "speech_fail_001"}) EXPECT_EQ(audio_bank_find(10, absent), -1);
  EXPECT_EQ(audio_bank_find(10, nullptr), -1);
  EXPECT_EQ(audio_bank_find(11, "donk"), -1);  // no bank under that number
  EXPECT_EQ(audio_bank_find(WAVEBANK_SLOTS, "donk"), -1);

  EXPECT_EQ(level_of(audio_bank_play(10, audio_bank_find(10, "engineBuzz"), 1.0f, -1.0f, 1.0f, 0)), 0.25f);
  EXPECT_EQ(level_of(audio_bank_play(10, audio_bank_find(10, "donk"), 0.5f, -1.0f, 1.0f, 0)), 0.25f);
  // The packer's tone: a sine at half of full scale.
  u32 voice = audio_bank_play(10, 2, 1.0f, -1.0f, 1.0f, 1);
  std::vector<float> out(2 * 4800);
  s_audio->engine->mix(out.data(), 4800);
  f32 peak = 0;
  // Even indices are the left channel. A single sample of a sine could lie anywhere in its swing,
  // so the highest one over 2400 frames is compared instead.
  for (u32 i = 2400; i < 4800; ++i) peak = std::max(peak, out[2 * i]);
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  // The voice has to be running still, or finding it done after the bank is freed would prove
  // nothing.
  EXPECT_FALSE(audio_voice_is_done(voice));

  // -1 is what a failed lookup returns and 3 is one past the last sound. Both give voice 0,
  // meaning nothing was started, so a lookup result can be passed on unchecked.
  for (i32 outside : {-1, 3}) EXPECT_EQ(audio_bank_play(10, outside, 1.0f, 0.0f, 1.0f, 0), 0u);
  EXPECT_EQ(audio_bank_play(11, 0, 1.0f, 0.0f, 1.0f, 0), 0u);

  // Freeing the bank unloads its sounds and stops their voices.
  wavebank_free(bank);
  // The slot is cleared because teardown frees whatever it still finds there.
  s_wave_banks[10] = nullptr;
  EXPECT_EQ(counter.live, 0);
  EXPECT_EQ(s_audio->sound_pool.count, 0);
  EXPECT_TRUE(audio_voice_is_done(voice));
}

TEST_F(WavebankTest, PackerRefusesMissingEmptyAndSameNamedFiles) {
  write("a/x.wav", wav_writer_constant(1, 10, AUDIO_SAMPLE_RATE));
  // Folder and extension are dropped from sound names, so this file and a/x.wav would both be
  // called "x".
  write("b/x.ogg", wav_writer_constant(2, 10, AUDIO_SAMPLE_RATE));
  write("empty.wav", {});
  std::string out = dir.path("out.wbk");
  EXPECT_EQ(run_packer({"wavebank", out, dir.path("a/x.wav"), dir.path("missing.wav")}), PACKER_EXIT_FAILED);
  EXPECT_EQ(run_packer({"wavebank", out, dir.path("empty.wav")}), PACKER_EXIT_FAILED);
  EXPECT_EQ(run_packer({"wavebank", out, dir.path("a/x.wav"), dir.path("b/x.ogg")}), PACKER_EXIT_FAILED);
  // None of the three failed runs may leave an output, neither the finished bank nor the partial
  // file beside it.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out + ".partial"));

  // Arguments that can't be used give the usage code, while well-formed commands that fail on
  // their files give the failed code.
  EXPECT_EQ(run_packer({"wavebank", out}), PACKER_EXIT_USAGE);
  for (const char* hertz : {"0", "24000", "x"}) {
    EXPECT_EQ(run_packer({"tone", dir.path("t.wav"), hertz, "100"}), PACKER_EXIT_USAGE) << hertz;
  }
  EXPECT_EQ(run_packer({"tone", dir.path("t.wav"), "440", "0"}), PACKER_EXIT_USAGE);
}

// ---- the name table ------------------------------------------------------------

TEST_F(WavebankTest, FullTableLookupStopsAfterOneTurn) {
  std::vector<std::vector<u8>> files = three_files();
  files.push_back(wav_writer_constant(100, 100, AUDIO_SAMPLE_RATE));
  std::vector<wavebank_sound_t> sounds;
  const char* names[] = {"a", "b", "c", "d"};
  for (u32 i = 0; i < 4; ++i) sounds.push_back({names[i], files[i].data(), (u32)files[i].size()});
  wavebank_image_t image;
  // With four sounds in four slots there is no empty slot to end a probe. Looking up "e" must
  // therefore stop once it has gone round the table, or it would never return.
  ASSERT_TRUE(wavebank_image_build(sounds.data(), 4, 4, &image, nullptr));  // every slot taken
  wavebank_t* bank = load_image(image);
  ASSERT_NE(bank, nullptr);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(wavebank_find(bank, names[i]), i);
  EXPECT_EQ(wavebank_find(bank, "e"), -1);
  EXPECT_EQ(wavebank_find(nullptr, "a"), -1);
  wavebank_free(bank);
}

TEST_F(WavebankTest, WavesWithoutAChunkHoldNoSound) {
  std::vector<std::vector<u8>> files = three_files();
  wavebank_image_t image = three_sound_image(files);
  image.chunks.pop_back();  // the table still names "truckHorn" at position 2
  wavebank_t* bank = load_image(image);
  ASSERT_NE(bank, nullptr);
  // The header still counts three waves, so the third keeps its position but carries the marker
  // for no sound.
  EXPECT_EQ(bank->sound_ids[2], (u16)WAVEBANK_NO_SOUND);
  s_wave_banks[0] = bank;
  // Finding a name and having a sound are separate: the lookup succeeds, playing position 2
  // returns voice 0, and the sound at position 1 still plays.
  EXPECT_EQ(audio_bank_find(0, "truckHorn"), 2);
  EXPECT_EQ(audio_bank_play(0, 2, 1.0f, 0.0f, 1.0f, 0), 0u);
  EXPECT_NE(audio_bank_play(0, 1, 1.0f, 0.0f, 1.0f, 0), 0u);
}

// ---- damaged banks ------------------------------------------------------------------

// Replaces the four bytes at `at` with `code`.
void put_code(std::vector<u8>* bytes, u32 at, const char* code) { memcpy(bytes->data() + at, code, 4); }

TEST_F(WavebankTest, DamagedBanksAreRefusedWhole) {
  std::vector<std::vector<u8>> files = three_files();
  const wavebank_image_t good = three_sound_image(files);
  // Byte positions in the written file: the form at 8, "wavs" at 12, the LIST
  // header behind the table, its type 8 bytes into it.
  const u32 wavs_end = 20 + 16 + 8 * 8 + 8 * 3;
  // wavs_end comes to 124: 12 bytes of RIFF header and 8 of chunk header, 16 of bank header, 64
  // for eight table slots and 24 for three 8-byte records. The image step edits the bank before it
  // is written, the bytes step patches the finished file, and a null step is skipped.
  struct damage_t {
    const char* what;
    void (*image)(wavebank_image_t*);
    void (*bytes)(std::vector<u8>*);
  } cases[] = {
      {"another form", nullptr, [](std::vector<u8>* b) { put_code(b, 8, "WAVE"); }},
      {"no wavs chunk", nullptr, [](std::vector<u8>* b) { put_code(b, 12, "wavz"); }},
      {"no WAVS list", nullptr, [](std::vector<u8>* b) { put_code(b, wavs_end + 8, "WAVZ"); }},
      {"WAVS as a data chunk", nullptr, [](std::vector<u8>* b) { put_code(b, wavs_end, "WAVS"); }},
      {"table of another size", [](wavebank_image_t* i) { i->header.table_capacity = 16; }, nullptr},
      {"table of capacity 0",
       [](wavebank_image_t* i) {
         // The table arrays are emptied along with the capacity, so the chunk's size agrees with
         // its header and the zero capacity is what must be refused.
         i->header.table_capacity = 0;
         i->name_hashes.clear();
         i->positions.clear();
       },
       nullptr},
      {"more chunks than waves",
       [](wavebank_image_t* i) {
         i->header.wave_count = 2;
         // Two records of 8 bytes match the lowered count, which leaves the third chunk as the
         // surplus.
         i->records.resize(16);
       },
       nullptr},
      {"chunk above the largest size", [](wavebank_image_t* i) { i->header.max_compressed -= 1; }, nullptr},
      {"stream cut short", [](wavebank_image_t* i) { i->chunks[1].resize(i->chunks[1].size() - 9); }, nullptr},
      {"stream damaged", [](wavebank_image_t* i) { i->chunks[1].back() ^= 0x5A; }, nullptr},
      {"sound above the largest inflated size", [](wavebank_image_t* i) { i->header.max_inflated -= 1; }, nullptr},
  };
  for (const damage_t& d : cases) {
    // A fresh copy for each case keeps one damage from carrying into the next.
    wavebank_image_t image = good;
    if (d.image) d.image(&image);
    std::vector<u8> bytes;
    ASSERT_TRUE(wavebank_image_write(image, &bytes));
    if (d.bytes) d.bytes(&bytes);
    write("bank.wbk", bytes);
    EXPECT_EQ(wavebank_load("bank.wbk", &counter.base), nullptr) << d.what;
    // A refused load must return its blocks itself, since the caller gets no bank to free.
    EXPECT_EQ(counter.live, 0) << d.what;
    EXPECT_EQ(s_audio->sound_pool.count, 0) << d.what;  // sounds loaded before the damage are unloaded
  }
  EXPECT_EQ(wavebank_load("missing.wbk", nullptr), nullptr);
  EXPECT_EQ(wavebank_load(nullptr, nullptr), nullptr);

  // A "WBNK" form with no children.
  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("WBNK"));
  riff_writer_end(&w);
  write("bank.wbk", w.bytes);
  EXPECT_EQ(wavebank_load("bank.wbk", nullptr), nullptr);

  // The undamaged image loads.
  wavebank_t* bank = load_image(good);
  // Without this check, a loader that refused every file would pass all the cases above.
  EXPECT_NE(bank, nullptr);
  wavebank_free(bank);
}

// Carries the allocator to the thread and the result back. It lives on the starter's stack, so the
// thread must end before that function returns.
struct bank_read_t {
  allocator_t* allocator;
  wavebank_decoded_t* decoded;
};

void bank_read_run(void* arg) {
  bank_read_t* read = (bank_read_t*)arg;
  read->decoded = wavebank_decode("bank.wbk", read->allocator);
}

wavebank_decoded_t* decode_on_a_thread(allocator_t* allocator) {
  bank_read_t read = {allocator, nullptr};
  thread_t thread;
  EXPECT_EQ(thread_start(&thread, bank_read_run, &read, THREAD_STACK_SIZE), 0);
  // The join comes before the result is read. It also matters to the allocation counters, which
  // are plain integers the thread changes without a lock.
  thread_join(&thread);
  return read.decoded;
}

// A bank read and inflated on another thread loads no sound until it is
// finished; finished, it plays as a bank loaded in one call. A damaged bank
// or a record given up leaves no block and no sound.
TEST_F(WavebankTest, DecodedOnAnotherThreadThenFinishedPlaysAsOneLoad) {
  std::vector<std::vector<u8>> files = three_files();
  wavebank_image_t image = three_sound_image(files);
  std::vector<u8> bytes;
  ASSERT_TRUE(wavebank_image_write(image, &bytes));
  write("bank.wbk", bytes);

  wavebank_decoded_t* decoded = decode_on_a_thread(&counter.base);
  ASSERT_NE(decoded, nullptr);
  // Decoding only reads and inflates; the sounds enter the pool in wavebank_finish, called here on
  // the test's own thread.
  EXPECT_EQ(s_audio->sound_pool.count, 0);
  wavebank_t* bank = wavebank_finish(decoded);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(counter.live, 1);  // the bank
  ASSERT_EQ(bank->wave_count, 3u);
  EXPECT_EQ(s_audio->sound_pool.count, 3);
  s_wave_banks[3] = bank;
  EXPECT_EQ(level_of(audio_bank_play(3, audio_bank_find(3, "truckHorn"), 1.0f, -1.0f, 1.0f, 0)), -0.25f);
  wavebank_free(bank);
  s_wave_banks[3] = nullptr;

  // A decoded bank that is never finished has to be released with wavebank_decoded_free, which
  // returns all its blocks.
  wavebank_decoded_free(decode_on_a_thread(&counter.base));
  EXPECT_EQ(counter.live, 0);
  image.chunks[1].back() ^= 0x5A;
  ASSERT_TRUE(wavebank_image_write(image, &bytes));
  write("bank.wbk", bytes);
  // Finishing the result of a damaged bank gives null and leaves nothing to free, so the caller
  // needs no check between the two steps.
  EXPECT_EQ(wavebank_finish(decode_on_a_thread(&counter.base)), nullptr);
  EXPECT_EQ(wavebank_finish(nullptr), nullptr);
  EXPECT_EQ(counter.live, 0);
  EXPECT_EQ(s_audio->sound_pool.count, 0);
}

}  // namespace
