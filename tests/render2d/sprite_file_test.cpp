// Sprite files on real files: the writer's atlases load back with their
// rectangles, textures and pixels; lookups by name within a bank and over the
// renderer's slots; damaged files are refused whole, with every block and
// texture given back.
#include <gtest/gtest.h>
#include <lz4.h>
#include <stddef.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/riff_writer.h"
#include "asset_writers/sprite_writer.h"
#include "core/hash.h"
#include "core/thread.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_recording_backend.h"
#include "packer/packer.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "temp_dir.h"

namespace {

// Counts the blocks the loader takes and gives back.
struct counting_allocator_t {
  allocator_t base;
  i32 live = 0;
};

// The count is a plain integer without locking. Decoding on another thread can still use it,
// because decode_on_a_thread joins that thread before the test reads the count.
void* counting_alloc(void* user, i32 size, i32 alignment) {
  ++((counting_allocator_t*)user)->live;
  return g_default_allocator.alloc(nullptr, size, alignment);
}

void counting_free(void* user, void* block) {
  --((counting_allocator_t*)user)->live;
  g_default_allocator.free(nullptr, block);
}

// An image whose every pixel tells its source and position: {tag, x, y, 255}.
struct test_image_t {
  std::string name;
  u32 width, height;
  std::vector<u8> rgba;
};

// Pixel (5, 7) of "hero" is {1, 5, 7, 255}, so a wrong source, a shifted rectangle or swapped axes
// all show up as different bytes. Coordinates are stored in one byte, which suits images of up to
// 256 pixels a side.
test_image_t make_image(const char* name, u8 tag, u32 width, u32 height) {
  test_image_t image = {name, width, height, std::vector<u8>((u64)width * height * 4)};
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      u8* p = &image.rgba[((u64)y * width + x) * 4];
      p[0] = tag, p[1] = (u8)x, p[2] = (u8)y, p[3] = 255;
    }
  }
  return image;
}

// Three images that need two 32 x 32 atlases.
std::vector<test_image_t> three_images() {
  // "hero" and "wall" cannot share a 32 x 32 atlas: side by side they need 24 + 20 = 44 columns,
  // and stacked 20 + 24 = 44 rows. "coin" fits beside either.
  return {make_image("hero", 1, 24, 20), make_image("coin", 2, 8, 8), make_image("wall", 3, 20, 24)};
}

// The sources borrow the names and pixels, so `images` must outlive them and must not be resized
// meanwhile. The loop takes references because a copy's c_str() would dangle after its turn.
std::vector<sprite_source_t> sources_of(const std::vector<test_image_t>& images) {
  std::vector<sprite_source_t> sources;
  for (const test_image_t& i : images) sources.push_back({i.name.c_str(), i.width, i.height, i.rgba.data()});
  return sources;
}

// The source images die when this returns. The result can still be used because it carries names
// as hashes and atlases as compressed blocks of its own.
sprite_file_image_t three_sprite_image() {
  std::vector<test_image_t> images = three_images();
  std::vector<sprite_source_t> sources = sources_of(images);
  sprite_file_image_t image;
  EXPECT_TRUE(sprite_file_image_build(sources.data(), (u32)sources.size(), 32, &image, nullptr));
  return image;
}

// How many lines of `log` hold `text`.
static u32 log_lines_with(const std::string& log, const std::string& text) {
  // Counts occurrences, which equals lines as long as the text appears once per line. Searching
  // for "\n" therefore gives the total number of lines.
  u32 n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

class SpriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The allocator's user pointer is the counter itself; counting_alloc and counting_free cast it
    // back to reach `live`.
    counter.base = {&counter, counting_alloc, counting_free};
    gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(dir.root.c_str(), nullptr), "root", "/", FS_MOUNT_READ), 0);
  }

  void TearDown() override {
    fs_shutdown();
    if (s_gfx) gfx_shutdown();
  }

  // Each call overwrites the same bank.sprite, so a test can load many variants in turn. The 7 is
  // the sampler, an arbitrary value that the tests look for again in the recorded texture
  // commands.
  sprite_bank_t* load_bytes(const std::vector<u8>& bytes, u8 keep_pixels = 0) {
    EXPECT_TRUE(file_out_write(dir.path("bank.sprite").c_str(), bytes));
    sprite_file_desc_t desc = {"bank.sprite", &counter.base, keep_pixels, 7};
    return sprite_file_load(&desc);
  }

  // Goes through the file writer, so a test can alter the image in memory first and still get a
  // file whose chunks are properly framed.
  sprite_bank_t* load_image(const sprite_file_image_t& image, u8 keep_pixels = 0) {
    std::vector<u8> bytes;
    EXPECT_TRUE(sprite_file_image_write(image, &bytes));
    return load_bytes(bytes, keep_pixels);
  }

  // Runs the frame so the backend has seen every texture command so far.
  static void flush() {
    gfx_submit_frame();
    gfx_wait_idle();
  }

  temp_dir_t dir;
  counting_allocator_t counter;
};

// ---- round trip ---------------------------------------------------------------------

TEST_F(SpriteFileTest, WrittenAtlasesLoadBackWithRectanglesTexturesAndPixels) {
  // Built a second time on purpose: make_image is deterministic, so these pixels equal the ones
  // packed inside three_sprite_image and serve as the expected values.
  std::vector<test_image_t> images = three_images();
  sprite_file_image_t image = three_sprite_image();
  ASSERT_EQ(image.atlases.size(), 2u);
  // Keeping the pixels is needed here, since the loop below compares them through the bank.
  sprite_bank_t* bank = load_image(image, 1);
  ASSERT_NE(bank, nullptr);
  ASSERT_EQ(bank->image_count, 2);
  ASSERT_EQ(bank->sprite_count, 3);
  EXPECT_EQ(bank->name_capacity, 8);

  for (i32 i = 0; i < 3; ++i) {
    const sprite_t& s = bank->sprites[i];
    const test_image_t& source = images[(u32)i];
    // In the file a sprite's `texture` is an atlas index; after loading, the same field holds a
    // graphics handle. The index is therefore taken from the image and not from the loaded sprite.
    const sprite_image_t& atlas = bank->images[image.sprites[(u32)i].texture];
    SCOPED_TRACE(source.name);
    EXPECT_EQ(sprite_file_find(bank, source.name.c_str()), i);
    EXPECT_EQ(bank->names[i], hash_bytes(0, source.name.c_str(), (u32)source.name.size()));
    EXPECT_EQ(s.texture, atlas.texture);  // the handle, whatever the file's index
    EXPECT_EQ(s.width, (i32)source.width);
    EXPECT_EQ(s.source_height, (i32)source.height);
    EXPECT_EQ(s.atlas_width, 32);
    EXPECT_EQ(s.atlas_height, 32);
    // A sprite has no pixel copy of its own but points at its top-left corner inside the atlas, so
    // rows are 32 * 4 = 128 bytes apart whatever the sprite's width.
    ASSERT_EQ(s.pixels, atlas.pixels + ((u64)s.y * 32 + s.x) * 4);
    for (u32 row = 0; row < source.height; ++row) {
      // Compared row by row because the strides differ: a row of "hero" is 24 * 4 = 96 bytes in
      // the source but 128 in the atlas.
      EXPECT_EQ(memcmp(s.pixels + row * 32 * 4, &source.rgba[row * source.width * 4], source.width * 4), 0);
    }
  }

  flush();
  ASSERT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 3u);  // the white texture and the two atlases
  // Starts at 1 to pass over the white texture, so operation n belongs to atlas n - 1.
  for (u32 n = 1; n < 3; ++n) {
    const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, n);
    EXPECT_EQ(op->handle, bank->images[n - 1].texture);
    EXPECT_EQ(op->handle2, 7);  // the desc's sampler
    EXPECT_EQ(op->arg[3], (u32)GFX_TEXTURE_IMMUTABLE);
  }

  EXPECT_EQ(sprite_file_free(bank), 0);
  // The destroy commands reach the recording when a frame runs, so the count is read after this.
  // It is 2 because the white texture is still alive.
  flush();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_DESTROY_TEXTURE), 2u);
  EXPECT_EQ(counter.live, 0);
}

// A trimmed image keeps only its pixels with alpha: the stored rectangle, its
// place in the image (origin) and the image's size come back from the file.
TEST_F(SpriteFileTest, TrimmedImagesStoreTheirInkAndWhereItSat) {
  test_image_t margin = make_image("margin", 4, 12, 10);
  for (u32 y = 0; y < 10; ++y) {
    for (u32 x = 0; x < 12; ++x) {
      // Clears alpha outside columns 3 to 8 and rows 2 to 6, which leaves a 6 x 5 rectangle at (3,
      // 2). The colour bytes stay set, so alpha alone must decide what is trimmed.
      if (x < 3 || x >= 9 || y < 2 || y >= 7) margin.rgba[((u64)y * 12 + x) * 4 + 3] = 0;
    }
  }
  test_image_t empty = make_image("empty", 5, 4, 4);
  for (u32 i = 0; i < 16; ++i) empty.rgba[i * 4 + 3] = 0;
  // The copies are made after the alpha edits, and the sources below point into this vector, so
  // editing `margin` or `empty` later would have no effect.
  std::vector<test_image_t> images = {margin, empty};
  std::vector<sprite_source_t> sources = sources_of(images);
  // Trimming is chosen per source; sources_of leaves it off.
  for (sprite_source_t& source : sources) source.trim = true;
  sprite_file_image_t image;
  ASSERT_TRUE(sprite_file_image_build(sources.data(), 2, 32, &image, nullptr));
  sprite_bank_t* bank = load_image(image, 1);
  ASSERT_NE(bank, nullptr);

  const sprite_t& s = bank->sprites[0];
  EXPECT_EQ(s.origin_x, 3);
  EXPECT_EQ(s.origin_y, 2);
  EXPECT_EQ(s.width, 6);
  EXPECT_EQ(s.height, 5);
  EXPECT_EQ(s.source_width, 12);
  EXPECT_EQ(s.source_height, 10);
  EXPECT_EQ(s.pixels[0], 4);  // the image's tag ...
  EXPECT_EQ(s.pixels[1], 3);  // ... and the position the first stored pixel had in it
  EXPECT_EQ(s.pixels[2], 2);

  const sprite_t& whole = bank->sprites[1];  // nothing with alpha: kept whole
  EXPECT_EQ(whole.origin_x, 0);
  EXPECT_EQ(whole.width, 4);
  EXPECT_EQ(whole.height, 4);
  EXPECT_EQ(sprite_file_free(bank), 0);
}

TEST_F(SpriteFileTest, PixelsAreHandedToTheRenderThreadUnlessKept) {
  sprite_bank_t* bank = load_image(three_sprite_image(), 0);
  ASSERT_NE(bank, nullptr);
  // Without keep_pixels the bank gives its pixel memory away with the texture command, so its
  // pointers must be null and not left aimed at memory another thread will free.
  for (i32 i = 0; i < bank->sprite_count; ++i) EXPECT_EQ(bank->sprites[i].pixels, nullptr);
  EXPECT_EQ(bank->images[0].pixels, nullptr);
  flush();  // the render thread frees the pixels; the sanitizer checks that nothing stays behind
  const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 1);
  ASSERT_NE(op, nullptr);
  const u8* data = gfx_recording_data(op);
  ASSERT_NE(data, nullptr);
  // The upload carries the whole atlas, 32 * 32 * 4 = 4096 bytes, and not just the parts that
  // sprites cover.
  EXPECT_EQ(op->data_size, 32u * 32 * 4);
  sprite_file_free(bank);
}

TEST_F(SpriteFileTest, WriterRefusesBadSources) {
  test_image_t big = make_image("big", 1, 40, 8);
  test_image_t ok = make_image("ok", 1, 4, 4);
  struct row_t {
    const char* what;
    std::vector<sprite_source_t> sources;
    // Index of the source the writer should blame. For a repeated name that is the second one, 1,
    // because the first was still fine on its own.
    u32 bad;
  } rows[] = {
      {"no name", {{"", 4, 4, ok.rgba.data()}}, 0},
      {"same name", {{"ok", 4, 4, ok.rgba.data()}, {"ok", 4, 4, ok.rgba.data()}}, 1},
      {"no pixels", {{"ok", 4, 4, ok.rgba.data()}, {"none", 4, 4, nullptr}}, 1},
      {"larger than an atlas", {{"big", 40, 8, big.rgba.data()}}, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<u8> out;
    // 99 is no index of a source here, so a writer that refuses without reporting which source was
    // bad fails the comparison.
    u32 bad = 99;
    EXPECT_FALSE(sprite_writer_write(row.sources.data(), (u32)row.sources.size(), 32, &out, &bad));
    EXPECT_EQ(bad, row.bad);
  }
}

// ---- lookups ------------------------------------------------------------------------

TEST_F(SpriteFileTest, LookupsByNameWithinABankAndOverTheSlots) {
  sprite_bank_t* bank = load_image(three_sprite_image());
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(sprite_file_find(bank, "absent"), -1);
  EXPECT_EQ(sprite_file_find(bank, ""), -1);
  EXPECT_EQ(sprite_file_find(bank, nullptr), -1);
  EXPECT_EQ(sprite_file_find(nullptr, "hero"), -1);

  std::unique_ptr<render2d_t> r = std::make_unique<render2d_t>();
  // Slot 5 is filled and slot 4 is left empty, so the calls below cover both a present bank and an
  // absent one.
  r->sprite_banks[5] = bank;
  EXPECT_EQ(sprite_get(r.get(), 5, 2), &bank->sprites[2]);
  // 3 equals the sprite count, the first index past the end.
  EXPECT_EQ(sprite_get(r.get(), 5, 3), nullptr);
  EXPECT_EQ(sprite_get(r.get(), 5, -1), nullptr);
  EXPECT_EQ(sprite_get(r.get(), 4, 0), nullptr);
  EXPECT_EQ(sprite_find_by_hash(r.get(), hash_bytes(0, "coin", 4)), &bank->sprites[1]);
  EXPECT_EQ(sprite_find_by_hash(r.get(), hash_bytes(0, "absent", 6)), nullptr);
  sprite_file_free(bank);
}

// A stored hash of 0 marks a free slot, which normally ends the search for an unknown name. With
// every slot taken there is no such stop, so the lookup must give up after visiting each slot
// once, or "absent" would loop for ever.
TEST_F(SpriteFileTest, FullTableLookupStopsAfterOneTurn) {
  sprite_file_image_t image = three_sprite_image();
  // Four slots, all occupied: the three names and a fourth hash no name has.
  image.capacity = 4;
  image.name_hashes.clear();
  image.sprite_indices.clear();
  for (const char* name : {"hero", "coin", "wall"}) image.name_hashes.push_back(hash_bytes(0, name, (u32)strlen(name)));
  image.name_hashes.push_back(12345);
  // The fourth slot names sprite 0, a valid index, so the loader's own check of the slots lets the
  // file through and the lookup is what gets tested.
  image.sprite_indices = {0, 1, 2, 0};
  sprite_bank_t* bank = load_image(image);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(sprite_file_find(bank, "wall"), 2);
  EXPECT_EQ(sprite_file_find(bank, "absent"), -1);
  sprite_file_free(bank);
}

// ---- damaged files ------------------------------------------------------------------

TEST_F(SpriteFileTest, DamagedFilesAreRefusedWhole) {
  // The damage is done before the file is written, so the chunks are framed correctly and the
  // contradiction lies in their contents. For example, "coin" is 8 wide, so x = 30 makes it end at
  // 38 in a 32-wide image.
  struct row_t {
    const char* what;
    void (*damage)(sprite_file_image_t* image);
  } rows[] = {
      {"more images than the count", [](sprite_file_image_t* i) { i->image_count = 1; }},
      {"fewer images than the count", [](sprite_file_image_t* i) { i->image_count = 3; }},
      {"image index past the images", [](sprite_file_image_t* i) { i->sprites[2].texture = 2; }},
      {"name slot naming no sprite",
       [](sprite_file_image_t* i) {
         for (u32 s = 0; s < i->capacity; ++s) {
           // Free slots are left alone, as their index has no meaning. The three sprites are 0 to
           // 2, so 3 is the first index that names none.
           if (i->name_hashes[s]) i->sprite_indices[s] = 3;
         }
       }},
      {"capacity not a power of two",
       [](sprite_file_image_t* i) {
         i->capacity = 6;
         // Both arrays shrink with the capacity, so the sizes still agree and 6 itself is the
         // problem.
         i->name_hashes.resize(6);
         i->sprite_indices.resize(6);
       }},
      {"rectangle outside its image", [](sprite_file_image_t* i) { i->sprites[1].x = 30; }},
      {"damaged LZ4 block", [](sprite_file_image_t* i) { i->atlases[1].block.resize(i->atlases[1].block.size() / 2); }},
      {"block short of the image",
       [](sprite_file_image_t* i) {
         // One pixel too few: 4092 bytes where the image needs 4096. The block is valid LZ4, so a
         // loader that checks just for decoding errors would accept it and leave the last pixel
         // unset.
         std::vector<u8> pixels(32 * 32 * 4 - 4, 0);
         std::vector<u8>& block = i->atlases[1].block;
         // LZ4 needs room for the worst case while compressing; the second resize cuts the block
         // down to the bytes actually written.
         block.resize((u64)LZ4_compressBound((int)pixels.size()));
         block.resize((u64)LZ4_compress_default((const char*)pixels.data(), (char*)block.data(), (int)pixels.size(),
                                                (int)block.size()));
       }},
      {"image without size", [](sprite_file_image_t* i) { i->atlases[0].width = 0; }},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    sprite_file_image_t image = three_sprite_image();
    row.damage(&image);
    EXPECT_EQ(load_image(image, 1), nullptr);
    // Several rows spoil the second atlas, so blocks already taken for the first one have to be
    // given back as well.
    EXPECT_EQ(counter.live, 0);
  }
  // Every texture made for a refused file is destroyed again.
  flush();
  // The one texture without a matching destroy is the white texture, which belongs to the context
  // and not to a file.
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE) - 1, gfx_recording_count(GFX_SLOT_DESTROY_TEXTURE));
}

TEST_F(SpriteFileTest, FilesOfTheWrongShapeAreRefused) {
  std::vector<u8> good;
  ASSERT_TRUE(sprite_file_image_write(three_sprite_image(), &good));

  std::vector<u8> wrong_form = good;
  // In a RIFF file bytes 0 to 3 are the tag, 4 to 7 the size and 8 to 11 the form type, which is
  // what gets replaced.
  memcpy(&wrong_form[8], "WBNK", 4);
  std::vector<u8> wrong_count = good;  // the sprite count no longer matches the chunk's size
  // The first chunk's data begins at 20, after the 12-byte RIFF header and an 8-byte chunk header;
  // + 8 is its third 32-bit word. Stored low byte first, the count goes from 3 to 4.
  wrong_count[20 + 8] += 1;
  std::vector<u8> short_fmt;
  {
    riff_writer_t w;
    riff_writer_begin_riff(&w, riff_fourcc("SPRT"));
    u32 head[3 + 2] = {1, 1, 0, 0, 0};
    riff_writer_chunk(&w, riff_fourcc("sprs"), head, sizeof head);
    riff_writer_begin_list(&w, riff_fourcc("IMGS"));
    riff_writer_begin_riff(&w, riff_fourcc("IMG "));
    u8 fmt[40] = {};
    riff_writer_chunk(&w, riff_fourcc("fmt "), fmt, sizeof fmt);
    riff_writer_chunk(&w, riff_fourcc("data"), fmt, sizeof fmt);
    // Three levels are open at this point, the file, the list and the image, so it takes three
    // ends before `bytes` is a finished file.
    ASSERT_TRUE(riff_writer_end(&w) && riff_writer_end(&w) && riff_writer_end(&w));
    short_fmt = w.bytes;
  }
  std::vector<u8> truncated(good.begin(), good.begin() + (i64)good.size() / 2);

  const std::vector<u8>* files[] = {&wrong_form, &wrong_count, &short_fmt, &truncated};
  for (const std::vector<u8>* file : files) {
    EXPECT_EQ(load_bytes(*file), nullptr);
    EXPECT_EQ(counter.live, 0);
  }
  sprite_file_desc_t missing = {"missing.sprite", nullptr, 0, 0};
  EXPECT_EQ(sprite_file_load(&missing), nullptr);
  EXPECT_EQ(sprite_file_load(nullptr), nullptr);
}

// A refused or missing file is skipped with one line naming it.
TEST_F(SpriteFileTest, ASkippedFileLogsOneLineNamingIt) {
  std::vector<u8> good;
  ASSERT_TRUE(sprite_file_image_write(three_sprite_image(), &good));
  // Capturing starts after the good file is built, so the line count at the end covers the two
  // refused loads alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_bytes(std::vector<u8>(good.begin(), good.begin() + (i64)good.size() / 2)), nullptr);
  sprite_file_desc_t missing = {"missing.sprite", nullptr, 0, 0};
  EXPECT_EQ(sprite_file_load(&missing), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_lines_with(log, "sprite file [bank.sprite] is damaged"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "sprite file [missing.sprite] cannot be opened"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "\n"), 2u) << log;
}

// ---- decoded on another thread -------------------------------------------------------

struct decode_job_t {
  sprite_file_desc_t desc;
  sprite_file_decoded_t* decoded;
};

void decode_job_run(void* arg) {
  decode_job_t* job = (decode_job_t*)arg;
  job->decoded = sprite_file_decode(&job->desc);
}

sprite_file_decoded_t* decode_on_a_thread(const sprite_file_desc_t& desc) {
  // The job lives on this stack. That works because the join comes before the return: the thread
  // has finished with it, and its write to `decoded` is visible here.
  decode_job_t job = {desc, nullptr};
  thread_t thread;
  EXPECT_EQ(thread_start(&thread, decode_job_run, &job, THREAD_STACK_SIZE), 0);
  thread_join(&thread);
  return job.decoded;
}

// A file decoded on a thread of its own and finished on the graphics thread
// gives the bank, textures and log lines that loading it in one call gives;
// the decoding makes no graphics command, and a record given up gives every
// block back.
TEST_F(SpriteFileTest, DecodingOnAnotherThreadThenFinishingMatchesOneLoad) {
  std::vector<u8> good;
  ASSERT_TRUE(sprite_file_image_write(three_sprite_image(), &good));
  ASSERT_TRUE(file_out_write(dir.path("good.sprite").c_str(), good));
  ASSERT_TRUE(file_out_write(dir.path("damaged.sprite").c_str(),
                             std::vector<u8>(good.begin(), good.begin() + (i64)good.size() / 2)));
  // Lets the white texture reach the recording first, so the baseline below includes it and later
  // differences count sprite textures only.
  flush();
  const u32 commands_before = gfx_recording_count(GFX_SLOT_CREATE_TEXTURE);

  const sprite_file_desc_t whole = {"good.sprite", &counter.base, 1, 7};
  sprite_file_decoded_t* decoded = decode_on_a_thread(whole);
  ASSERT_NE(decoded, nullptr);
  flush();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), commands_before);
  // Finishing uses up the decoded record: it is not freed separately afterwards, and the live
  // count still returns to zero below.
  sprite_bank_t* split = sprite_file_finish(decoded, &whole);
  sprite_bank_t* one = sprite_file_load(&whole);
  ASSERT_NE(split, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(split->sprite_count, one->sprite_count);
  ASSERT_EQ(split->image_count, one->image_count);
  // Eight bytes per hash, over the full capacity, so free slots are compared too and both tables
  // must have the same arrangement.
  EXPECT_EQ(memcmp(split->name_hashes, one->name_hashes, 8u * (u32)one->name_capacity), 0);
  for (i32 i = 0; i < one->sprite_count; ++i) {
    const sprite_t& a = split->sprites[i];
    const sprite_t& b = one->sprites[i];
    // Stops just before `texture`, because the two banks own different textures and their handles
    // cannot be equal.
    EXPECT_EQ(memcmp(&a, &b, offsetof(sprite_t, texture)), 0);
    // Compares each handle's distance from its bank's first texture, which shows that both sprites
    // refer to the same atlas number.
    EXPECT_EQ(a.texture - split->images[0].texture, b.texture - one->images[0].texture);
    ASSERT_NE(a.pixels, nullptr);
    EXPECT_EQ(memcmp(a.pixels, b.pixels, (u64)a.width * 4), 0);
  }
  flush();
  // Two banks with two atlases each make four more textures.
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), commands_before + 4);
  // Operations are numbered from 0, so the old count is the index of the first texture made after
  // it.
  const gfx_rec_op_t* made = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, commands_before);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->handle2, 7);  // the desc's sampler
  sprite_file_free(split);
  sprite_file_free(one);

  sprite_file_free(nullptr);
  // A record that is decoded but not wanted is released here without being finished; the zero
  // count below covers this path too.
  sprite_file_decoded_free(decode_on_a_thread(whole));
  EXPECT_EQ(counter.live, 0);

  testing::internal::CaptureStderr();
  const sprite_file_desc_t damaged = {"damaged.sprite", &counter.base, 0, 7};
  const sprite_file_desc_t missing = {"missing.sprite", &counter.base, 0, 7};
  EXPECT_EQ(sprite_file_finish(decode_on_a_thread(damaged), &damaged), nullptr);
  EXPECT_EQ(sprite_file_finish(decode_on_a_thread(missing), &missing), nullptr);
  // A null record is reported as a damaged file under the description's path. That is why the
  // damaged line is expected twice below, once for the real damaged file and once for this call.
  EXPECT_EQ(sprite_file_finish(nullptr, &damaged), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_lines_with(log, "sprite file [damaged.sprite] is damaged"), 2u) << log;
  EXPECT_EQ(log_lines_with(log, "sprite file [missing.sprite] cannot be opened"), 1u) << log;
  EXPECT_EQ(counter.live, 0);
  flush();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), commands_before + 4);  // refusals make no texture
}

// ---- the placeholder banks ----------------------------------------------------------

TEST(SpriteBanks, ThePackerTurnsThePlaceholderListsIntoTheStartUpBanks) {
  temp_dir_t dir;
  std::filesystem::create_directories(dir.path("src"));
  // Works on a copy, because the end of the test deletes an image from it and the real assets must
  // stay untouched.
  std::filesystem::copy(ORRIN_ASSETS_DIR "/sprites", dir.path("src/sprites"), std::filesystem::copy_options::recursive);
  FILE* quiet = tmpfile();
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, quiet), 0);

  gfx_recording_configure(GFX_REC_KEEP_OPS, 64, 64);
  gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  ASSERT_TRUE(fs_init());
  fs_device_t* folder = fs_mount_directory(dir.root.c_str(), nullptr);
  // The archive is read through `folder`, which is not mounted itself. Packing and mounting are
  // given the same key.
  fs_device_t* archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
  // fs_open returns 0 when there is no such file.
  EXPECT_EQ(fs_open("sprites/global.sprites.json", FS_READ), 0u);  // the list itself stays out

  // The banks the game streams at start, with the keep-pixels flag of the raw-data bank, each
  // with a sprite of its list and that sprite's width: the placeholder disc where the bank keeps
  // it, a sprite of the cabinet game's own list where the game owns the bank.
  struct bank_row_t {
    const char* name;
    const char* probe;
    i32 width;
  };
  const bank_row_t banks[] = {
      {"global", "global_disc", 16},          {"menus", "menus_disc", 16},
      {"particle", "particle_disc", 16},      {"rawdata", "rawdata_disc", 16},
      {"brawler", "brawler_disc", 16},        {"colossar", "colossar_disc", 16},
      {"arcade_drive", "reticle", 16}, {"arcade_karate", "dojo", 480},
      {"arcade_space", "beam_001", 6},        {"wrap", "wrap_disc", 16},
  };
  for (const bank_row_t& row : banks) {
    const char* name = row.name;
    SCOPED_TRACE(name);
    std::string path = std::string("sprites/") + name + ".sprite";
    bool keep = strcmp(name, "rawdata") == 0;
    // The description borrows the characters of `path`, which lives until the end of this turn of
    // the loop. The null allocator is accepted by the loader, unlike the counting one used in the
    // fixture.
    sprite_file_desc_t desc = {path.c_str(), nullptr, (u8)keep, 0};
    sprite_bank_t* bank = sprite_file_load(&desc);
    ASSERT_NE(bank, nullptr);
    EXPECT_GE(bank->sprite_count, 3);
    i32 disc = sprite_file_find(bank, row.probe);
    ASSERT_GE(disc, 0);
    EXPECT_EQ(bank->sprites[disc].width, row.width);
    if (keep) {
      EXPECT_EQ(bank->sprites[disc].pixels[3], 0);  // the disc's corner is clear
      // Alpha of pixel (8, 8), the middle of the 16-wide disc. Rows are stepped by the atlas width
      // because the sprite points into its atlas, and the + 3 picks alpha. Reading it needs the
      // kept pixels, so just the raw-data bank is checked.
      EXPECT_EQ(bank->sprites[disc].pixels[(8 * bank->sprites[disc].atlas_width + 8) * 4 + 3], 255);
    }
    if (strcmp(name, "global") == 0) {  // the shape calls' gradient and the trimmed animation frames
      EXPECT_GE(sprite_file_find(bank, "gradient_1x256"), 0);
      i32 hero = sprite_file_find(bank, "hero_walk_0");
      ASSERT_GE(hero, 0);
      EXPECT_EQ(bank->sprites[hero].source_width, 32);
      // The frame was 32 wide before trimming. An origin above 0 and a stored width below 32 show
      // that clear columns were cut off and their place remembered.
      EXPECT_GT(bank->sprites[hero].origin_x, 0);
      EXPECT_LT(bank->sprites[hero].width, 32);
    }
    sprite_file_free(bank);
  }
  // Destroyed before `folder`, the device it reads through.
  archive->ops->destroy(archive);
  folder->ops->destroy(folder);
  fs_shutdown();
  gfx_shutdown();

  // A list naming an image that is not there packs nothing.
  std::filesystem::remove(dir.path("src/sprites/menus/disc.png"));
  EXPECT_EQ(packer_pack(dir.path("src").c_str(), dir.path("broken.pie").c_str(), FS_ARCHIVE_KEY, quiet), 1);
  // The failed run must not leave a partial archive behind, where a later step could take it for a
  // complete one.
  EXPECT_FALSE(std::filesystem::exists(dir.path("broken.pie")));
  fclose(quiet);
}

}  // namespace
