// The animation library on real files: an "anims" tree in a temporary folder
// is read through the file system with one sprite bank in the renderer's
// slots, and a table of query cases by time checks frames, tags, anchors,
// regions and the conversion of rates. Files that are no animation are
// refused by the counting walk and the library alike, a library read on
// another thread and finished here is the one read in one call, and the
// placeholder animation resolves its sprites in the packed start-up bank.
#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "anim/anim.h"
#include "anim_library_bytes.h"
#include "asset_writers/file_out.h"
#include "asset_writers/sprite_writer.h"
#include "core/thread.h"
#include "draw/draw.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "packer/packer.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "temp_dir.h"

namespace {

// Frame durations 4, 5, 6, 7 (starts 0, 4, 9, 15) at the native rate; the
// third frame names a sprite no bank holds.
const char* const k_walk = R"({
  "meta": {"name": "Walk cycle", "fps": 60, "total_frames": 22, "end_action": 2, "origin": {"x": 3, "y": -4}},
  "sprites": [
    {"sprite": "run_0", "duration": 4,
     "tags": [{"name": "step", "start": 0, "end": 0}],
     "anchors": [{"name": "hand", "start": 0, "end": 3, "pixel": {"x": 5, "y": -6}},
                 {"name": "foot", "start": 1, "end": 1, "pixel": {"x": 1, "y": 2}}],
     "regions": [{"name": "box", "start": 0, "end": 3, "region": {"x": 1, "y": 2, "w": 3, "h": 4}}]},
    {"sprite": "run_1", "duration": 5,
     "tags": [{"name": "step", "start": 0, "end": 0}],
     "regions": [{"name": "box", "start": 0, "end": 4, "region": {"x": 10, "y": 20, "w": 30, "h": 40}},
                 {"name": "hit", "start": 2, "end": 3, "region": {"x": 7, "y": 8, "w": 9, "h": 10}}]},
    {"sprite": "no_such_sprite", "duration": 6},
    {"sprite": "run_2", "duration": 7,
     "tags": [{"name": "hit", "start": 2, "end": 4}],
     "anchors": [{"name": "hand", "start": 2, "end": 4, "pixel": {"x": -7, "y": 9}}]}
  ]
})";

// 30 own ticks per second, length 10 (20 at 60 per second), frames that run
// on to 24 own ticks; "sprites" given as an object.
const char* const k_slow = R"({
  "meta": {"fps": 30, "total_frames": 10},
  "sprites": {
    "a": {"sprite": "run_0", "duration": 2},
    "b": {"sprite": "run_1", "duration": 2, "tags": [{"name": "mid", "start": 0, "end": 1}]},
    "c": {"sprite": "run_2", "duration": 20}
  }
})";

const char* const k_zero_length = R"({
  "meta": {"fps": 60, "total_frames": 0},
  "sprites": [{"sprite": "run_0", "duration": 5, "tags": [{"name": "x", "start": 0, "end": 4}]}]
})";

// A length far beyond its one frame: searches stop where the frames end.
const char* const k_overlong = R"({
  "meta": {"fps": 60, "total_frames": 2000000000},
  "sprites": [{"sprite": "run_0", "duration": 5, "tags": [{"name": "x", "start": 3, "end": 9}]}]
})";

// Seventeen tags on one frame and a display name of 70 characters.
std::string crowded_text() {
  std::string tags;
  for (int i = 0; i < 17; ++i) {
    tags += std::string(i ? "," : "") + "{\"name\": \"t" + std::to_string(i) + "\", \"end\": 9}";
  }
  return "{\"meta\": {\"fps\": 60, \"total_frames\": 10, \"name\": \"" + std::string(70, 'n') +
         "\"}, \"sprites\": [{\"duration\": 10, \"tags\": [" + tags + "]}]}";
}

sprite_source_t source(const char* name) {
  static u8 pixels[8 * 8 * 4] = {};
  return {name, 8, 8, pixels};
}

// How many lines of `log` hold `text`.
static u32 log_lines_with(const std::string& log, const std::string& text) {
  u32 n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx_recording_configure(0, 64, 64);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(dir.root.c_str(), nullptr), "root", "/", FS_MOUNT_READ), 0);
    s_draw.renderer = renderer.get();
  }

  void TearDown() override {
    anims_free();
    for (sprite_bank_t*& bank : renderer->sprite_banks) {
      sprite_file_free(bank);
      bank = nullptr;
    }
    s_draw.renderer = nullptr;
    fs_shutdown();
    gfx_shutdown();
  }

  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir.path(path)).parent_path());
    ASSERT_TRUE(file_out_write(dir.path(path).c_str(), text.data(), text.size()));
  }

  // Bank slot 3 (others stay empty) holds run_0, run_1 and run_2, then `extra` if given.
  void load_bank(const char* extra = nullptr) {
    sprite_source_t sources[] = {source("run_0"), source("run_1"), source("run_2"), source(extra ? extra : "")};
    std::vector<u8> bytes;
    ASSERT_TRUE(sprite_writer_write(sources, extra ? 4 : 3, 32, &bytes, nullptr));
    ASSERT_TRUE(file_out_write(dir.path("run.sprite").c_str(), bytes));
    sprite_file_desc_t desc = {"run.sprite", nullptr, 0, 0};
    renderer->sprite_banks[3] = sprite_file_load(&desc);
    ASSERT_NE(renderer->sprite_banks[3], nullptr);
  }

  const sprite_t* sprite(const char* name) {
    if (!name) return nullptr;
    i32 index = sprite_file_find(renderer->sprite_banks[3], name);
    return index < 0 ? nullptr : &renderer->sprite_banks[3]->sprites[index];
  }

  temp_dir_t dir;
  std::unique_ptr<render2d_t> renderer = std::make_unique<render2d_t>();
};

// ---- queries by time ---------------------------------------------------------------

struct anim_case_t {
  const char* anim;
  i64 t;
  const char* sprite;  // null: no sprite
  u16 tags, anchors, regions;  // active counts
  const char* tag0;    // name of the first active tag, null for none
  std::array<i32, 2> anchor0;  // the first active anchor, {0, 0} for none
  std::array<i32, 4> region0;  // the first active region, zeros for none
};

const anim_case_t k_cases[] = {
    // frame 0 of walk: markers by their frame-local ranges
    {"walk", 0, "run_0", 1, 1, 1, "step", {5, -6}, {1, 2, 3, 4}},
    {"walk", 1, "run_0", 0, 2, 1, nullptr, {5, -6}, {1, 2, 3, 4}},
    {"walk", 3, "run_0", 0, 1, 1, nullptr, {5, -6}, {1, 2, 3, 4}},
    // frame 1 starts at 4: its own markers only
    {"walk", 4, "run_1", 1, 0, 1, "step", {0, 0}, {10, 20, 30, 40}},
    {"walk", 6, "run_1", 0, 0, 2, nullptr, {0, 0}, {10, 20, 30, 40}},
    {"walk", 8, "run_1", 0, 0, 1, nullptr, {0, 0}, {10, 20, 30, 40}},
    // a frame whose sprite no bank holds
    {"walk", 9, nullptr, 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    // frame 3 starts at 15: its tag and anchor run from local 2 to 4 inclusive
    {"walk", 16, "run_2", 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    {"walk", 17, "run_2", 1, 1, 0, "hit", {-7, 9}, {0, 0, 0, 0}},
    {"walk", 19, "run_2", 1, 1, 0, "hit", {-7, 9}, {0, 0, 0, 0}},
    {"walk", 20, "run_2", 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    {"walk", 21, "run_2", 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    // at the length: nothing
    {"walk", 22, nullptr, 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    // at 30 fps caller tick t shows own tick t / 2
    {"slow", 3, "run_0", 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    {"slow", 7, "run_1", 1, 0, 0, "mid", {0, 0}, {0, 0, 0, 0}},
    {"slow", 19, "run_2", 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    // own tick 10 is the length, although the frames run on
    {"slow", 20, nullptr, 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    {"zero_length", 0, nullptr, 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
    // no such animation
    {"absent", 0, nullptr, 0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}},
};

TEST_F(AnimTest, QueriesByTime) {
  load_bank();
  write("anims/walk.json", k_walk);
  write("anims/slow.json", k_slow);
  write("anims/zero_length.json", k_zero_length);
  ASSERT_NE(anims_init(), nullptr);

  for (const anim_case_t& c : k_cases) {
    SCOPED_TRACE(std::string(c.anim) + " at " + std::to_string(c.t));
    i32 anim = anim_find(c.anim);
    EXPECT_EQ(anim_get_sprite(anim, c.t), sprite(c.sprite));
    EXPECT_EQ(anim_count_markers(anim, c.t, ANIM_MARKER_TAG), c.tags);
    EXPECT_EQ(anim_count_markers(anim, c.t, ANIM_MARKER_ANCHOR), c.anchors);
    EXPECT_EQ(anim_count_regions(anim, c.t), c.regions);
    EXPECT_EQ(anim_count_markers(anim, c.t, 3), 0);

    const anim_tag_t* tag = anim_get_tag(anim, c.t, 0);
    EXPECT_STREQ(tag ? tag->name : nullptr, c.tag0);
    EXPECT_EQ(anim_get_tag(anim, c.t, c.tags), nullptr);

    u64 anchor = anim_get_anchor_pos(anim, c.t, 0);
    EXPECT_EQ((i32)(u32)anchor, c.anchor0[0]);
    EXPECT_EQ((i32)(u32)(anchor >> 32), c.anchor0[1]);
    EXPECT_EQ(anim_get_anchor(anim, c.t, c.anchors), nullptr);

    i32 region[4] = {-1, -1, -1, -1};
    anim_find_region(region, anim, c.t, 0);
    EXPECT_EQ((std::array<i32, 4>{region[0], region[1], region[2], region[3]}), c.region0);
    EXPECT_EQ(anim_get_region(anim, c.t, c.regions), nullptr);
  }

  // The n-th active marker counts only the active ones, in stored order.
  i32 walk = anim_find("walk");
  EXPECT_EQ(anim_get_anchor_pos(walk, 1, 1), (u64)1 | (u64)2 << 32);
  EXPECT_STREQ(anim_get_region(walk, 6, 1)->name, "hit");
  i32 region[4];
  EXPECT_EQ(anim_find_region(region, walk, 6, 1)[3], 10);
}

TEST_F(AnimTest, LengthsFrameStartsAndSearches) {
  load_bank();
  write("anims/walk.json", k_walk);
  write("anims/slow.json", k_slow);
  write("anims/zero_length.json", k_zero_length);
  write("anims/overlong.json", k_overlong);
  ASSERT_NE(anims_init(), nullptr);
  i32 walk = anim_find("walk"), slow = anim_find("slow"), zero = anim_find("zero_length");
  i32 overlong = anim_find("overlong");
  ASSERT_GE(walk, 0);
  ASSERT_GE(slow, 0);
  ASSERT_GE(zero, 0);
  ASSERT_GE(overlong, 0);

  const anim_t& w = anims_library()->anims[walk];
  EXPECT_STREQ(w.name, "walk");
  EXPECT_STREQ(w.display_name, "Walk cycle");
  EXPECT_EQ(w.origin_x, 3);
  EXPECT_EQ(w.origin_y, -4);
  EXPECT_EQ(w.end_action, 2);
  EXPECT_EQ(w.fps, 60);
  EXPECT_EQ(w.frame_count, 4);
  EXPECT_STREQ(w.frames[2].sprite_name, "no_such_sprite");

  struct length_case_t {
    i32 anim;
    i64 length;
  } lengths[] = {{walk, 22}, {slow, 20}, {zero, 0}, {-1, 0}, {99, 0}};
  for (const length_case_t& c : lengths) EXPECT_EQ(anim_get_length(c.anim), c.length) << c.anim;

  struct start_case_t {
    i32 n;
    i32 start;
  } starts[] = {{-2, 0}, {0, 0}, {1, 4}, {2, 9}, {3, 15}, {4, -1}};
  for (const start_case_t& c : starts) EXPECT_EQ(anim_get_frame_start(walk, c.n), c.start) << c.n;
  EXPECT_EQ(anim_get_frame_start(slow, 2), 4);  // own ticks, not converted

  struct tag_case_t {
    i32 anim;
    const char* name;
    i32 first;
  } tags[] = {{walk, "step", 0}, {walk, "hit", 17}, {walk, "box", -1}, {walk, "none", -1},
              {slow, "mid", 4}, {zero, "x", -1}, {overlong, "x", 3}, {overlong, "y", -1}};
  for (const tag_case_t& c : tags) EXPECT_EQ(anim_find_tag(c.anim, c.name), c.first) << c.name;

  EXPECT_EQ(anim_find_anchor(walk, 1, "foot"), (u64)1 | (u64)2 << 32);
  EXPECT_EQ(anim_find_anchor(walk, 1, "hand"), (u64)5 | (u64)(u32)-6 << 32);
  EXPECT_EQ(anim_find_anchor(walk, 0, "foot"), 0u);  // not active yet
  EXPECT_EQ(anim_find_anchor(walk, 1, "Foot"), 0u);  // names compare exactly
}

// ---- loading -----------------------------------------------------------------------

TEST_F(AnimTest, FilesThatAreNoAnimationAreRefusedInBothWalks) {
  write("anims/good.json", k_zero_length);
  write("anims/no_fps.json", R"({"sprites": [{"sprite": "run_0", "duration": 5}]})");
  write("anims/fps_zero.json", R"({"meta": {"fps": 0, "total_frames": 5}, "sprites": [{"duration": 5}]})");
  write("anims/no_frames.json", R"({"meta": {"fps": 60, "total_frames": 5}, "sprites": []})");
  write("anims/no_sprites.json", R"({"meta": {"fps": 60}, "frames": [{"duration": 5}]})");
  write("anims/broken.json", R"({"meta": {"fps": 60}, "sprites": [)");
  write("anims/notes.txt", k_zero_length);
  write("anims/deeper/more.json", k_slow);

  u32 anims = 0, frames = 0;
  anims_scan_dir("anims", &anims, &frames);
  EXPECT_EQ(anims, 2u);
  EXPECT_EQ(frames, 4u);

  anim_library_t* library = anims_init();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->anim_count, 2u);
  EXPECT_EQ(library->frame_count, 4u);
  EXPECT_EQ(library->table_capacity, 4u);
  EXPECT_GE(anim_find("good"), 0);
  EXPECT_GE(anim_find("more"), 0);
  for (const char* refused : {"no_fps", "fps_zero", "no_frames", "no_sprites", "broken", "notes", ""}) {
    EXPECT_EQ(anim_find(refused), -1) << refused;
  }
}

// Each file passed over is named once.
TEST_F(AnimTest, AFilePassedOverLogsOneLineNamingIt) {
  write("anims/good.json", k_zero_length);
  write("anims/broken.json", R"({"meta": {"fps": 60}, "sprites": [)");
  write("anims/no_fps.json", R"({"sprites": [{"sprite": "run_0", "duration": 5}]})");
  testing::internal::CaptureStderr();
  ASSERT_NE(anims_init(), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_lines_with(log, "animation [anims/broken.json] cannot be read or is no JSON"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "animation [anims/no_fps.json] has no frames or no frame rate"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "\n"), 2u) << log;
  EXPECT_GE(anim_find("good"), 0);
}

TEST_F(AnimTest, TheLaterOfTwoNamesakesInListingOrderWins) {
  write("anims/one/dup.json", R"({"meta": {"fps": 60, "name": "from one"}, "sprites": [{"duration": 1}]})");
  write("anims/two/dup.json", R"({"meta": {"fps": 60, "name": "from two"}, "sprites": [{"duration": 1}]})");
  u32 listing = fs_list_dir("anims");
  ASSERT_EQ(fs_list_count(listing), 2);
  std::string later = std::string("from ") + fs_list_name(listing, 1);
  fs_list_free(listing);

  anim_library_t* library = anims_init();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->anim_count, 2u);  // both load
  i32 found = anim_find("dup");
  ASSERT_EQ(found, 1);
  EXPECT_EQ(library->anims[found].display_name, later);
}

TEST_F(AnimTest, LongNamesAndCrowdedFramesAreCut) {
  write("anims/crowded.json", crowded_text());
  ASSERT_NE(anims_init(), nullptr);
  const anim_t& a = anims_library()->anims[anim_find("crowded")];
  EXPECT_EQ(strlen(a.display_name), ANIM_NAME_CAPACITY - 1);
  EXPECT_EQ(a.frames[0].tag_count, ANIM_MAX_MARKERS);
  EXPECT_STREQ(a.frames[0].tags[15].name, "t15");
  EXPECT_EQ(anim_count_markers(anim_find("crowded"), 9, ANIM_MARKER_TAG), ANIM_MAX_MARKERS);
  EXPECT_EQ(anim_find_tag(anim_find("crowded"), "t16"), -1);
}

TEST_F(AnimTest, RebuildingReplacesTheLibraryAndAMissingFolderGivesAnEmptyOne) {
  anim_library_t* empty = anims_init();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->anim_count, 0u);
  EXPECT_EQ(anim_find("walk"), -1);

  write("anims/walk.json", k_walk);
  ASSERT_NE(anims_init(), nullptr);
  EXPECT_EQ(anim_find("walk"), 0);
  anims_free();
  EXPECT_EQ(anims_library(), nullptr);
  EXPECT_EQ(anim_find("walk"), -1);
  EXPECT_EQ(anim_get_sprite(0, 0), nullptr);
}

// ---- reading on another thread ----------------------------------------------------

void read_job_run(void* arg) { *(anims_decoded_t**)arg = anims_decode(); }

anims_decoded_t* read_on_a_thread() {
  anims_decoded_t* decoded = nullptr;
  thread_t thread;
  EXPECT_EQ(thread_start(&thread, read_job_run, &decoded, THREAD_STACK_SIZE), 0);
  thread_join(&thread);
  return decoded;
}

std::string without_times(const std::string& log) {
  return std::regex_replace(log, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] "), "");
}

// Read on a thread of its own and finished here, the library holds what one
// anims_init gives, byte for byte, and the finish logs its lines; the reading
// logs nothing, keeps no library and looks no sprite up. A frame's sprite is
// found by its whole name, though the name it keeps is cut.
TEST_F(AnimTest, ReadingOnAnotherThreadThenFinishingMatchesOneLoad) {
  const std::string long_name(70, 's');
  load_bank(long_name.c_str());

  write("anims/walk.json", k_walk);
  write("anims/slow.json", k_slow);
  write("anims/crowded.json", crowded_text());
  write("anims/broken.json", R"({"meta": {"fps": 60}, "sprites": [)");
  write("anims/no_fps.json", R"({"sprites": [{"sprite": "run_0", "duration": 5}]})");
  write("anims/deeper/long.json", R"({"meta": {"fps": 60, "total_frames": 2}, "sprites": [{"sprite": ")" +
                                      long_name + R"(", "duration": 1}, {"sprite": ")" + long_name.substr(0, 63) +
                                      R"(", "duration": 1}]})");

  testing::internal::CaptureStderr();
  ASSERT_NE(anims_init(), nullptr);
  const std::string one_log = testing::internal::GetCapturedStderr();
  const std::vector<u8> one = anim_library_bytes(anims_library());
  EXPECT_EQ(anims_library()->anim_count, 4u);
  EXPECT_EQ(log_lines_with(one_log, "\n"), 2u) << one_log;

  testing::internal::CaptureStderr();
  anims_decoded_t* decoded = read_on_a_thread();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(decoded, nullptr);
  EXPECT_NE(anims_library(), nullptr);  // the one read before stays until the finish

  testing::internal::CaptureStderr();
  anim_library_t* split = anims_finish(decoded);
  const std::string split_log = testing::internal::GetCapturedStderr();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(anims_library(), split);
  EXPECT_EQ(anim_library_bytes(split), one);
  EXPECT_EQ(without_times(split_log), without_times(one_log));

  i32 long_anim = anim_find("long");
  ASSERT_GE(long_anim, 0);
  EXPECT_EQ(strlen(split->anims[long_anim].frames[0].sprite_name), ANIM_NAME_CAPACITY - 1);
  EXPECT_EQ(anim_get_sprite(long_anim, 0), sprite(long_name.c_str()));
  EXPECT_NE(anim_get_sprite(long_anim, 0), nullptr);
  EXPECT_EQ(anim_get_sprite(long_anim, 1), nullptr);  // the cut name is no sprite of the bank
  EXPECT_EQ(anim_get_sprite(anim_find("walk"), 4), sprite("run_1"));

  // A record given up, and none at all, leave no library.
  anims_decoded_free(read_on_a_thread());
  anims_decoded_free(nullptr);
  EXPECT_EQ(anims_library(), split);
  EXPECT_EQ(anims_finish(nullptr), nullptr);
  EXPECT_EQ(anims_library(), nullptr);
}

// ---- the placeholder asset ---------------------------------------------------------

TEST(AnimPlaceholder, ThePackedWalkShowsTheGlobalBanksFrames) {
  temp_dir_t dir;
  std::filesystem::create_directories(dir.path("src"));
  std::filesystem::copy(ORRIN_ASSETS_DIR "/sprites", dir.path("src/sprites"), std::filesystem::copy_options::recursive);
  std::filesystem::copy(ORRIN_ASSETS_DIR "/anims", dir.path("src/anims"), std::filesystem::copy_options::recursive);
  FILE* quiet = tmpfile();
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, quiet), 0);
  fclose(quiet);

  gfx_recording_configure(0, 64, 64);
  gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  ASSERT_TRUE(fs_init());
  fs_device_t* folder = fs_mount_directory(dir.root.c_str(), nullptr);
  fs_device_t* archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
  auto renderer = std::make_unique<render2d_t>();
  sprite_file_desc_t desc = {"sprites/global.sprite", nullptr, 0, 0};
  sprite_bank_t* bank = renderer->sprite_banks[0] = sprite_file_load(&desc);
  ASSERT_NE(bank, nullptr);
  s_draw.renderer = renderer.get();

  ASSERT_NE(anims_init(), nullptr);
  i32 walk = anim_find("hero_walk");
  ASSERT_GE(walk, 0);
  const anim_t& a = anims_library()->anims[walk];
  ASSERT_EQ(a.frame_count, 4);
  for (u16 f = 0; f < a.frame_count; ++f) {
    i32 index = sprite_file_find(bank, a.frames[f].sprite_name);
    ASSERT_GE(index, 0) << a.frames[f].sprite_name;
    EXPECT_EQ(anim_get_sprite(walk, 2 * anim_get_frame_start(walk, f)), &bank->sprites[index]);
  }
  EXPECT_GE(anim_find_tag(walk, "step"), 0);
  EXPECT_NE(anim_find_anchor(walk, 0, "hand"), 0u);
  EXPECT_GT(anim_count_regions(walk, 0), 0);

  anims_free();
  s_draw.renderer = nullptr;
  sprite_file_free(bank);
  archive->ops->destroy(archive);
  folder->ops->destroy(folder);
  fs_shutdown();
  gfx_shutdown();
}

}  // namespace
