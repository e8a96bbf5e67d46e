// WebM videos over generated files (make_test_videos.sh): the container
// index, the player's pictures and sample blocks at their presentation times
// with seek, end and loop, the front end's backend choice, texture uploads,
// pause and draw command on the recording graphics backend, sound reaching
// the mixer on the null output, and files that are cut short, damaged or not
// WebM at all.
//
// The player's clock moves only with webm_update, so the tests step it in
// ticks; before each tick they wait until the decoding thread has caught up
// with what was demultiplexed, which makes every hand-out deterministic.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "asset_writers/file_out.h"
#include "audio/audio.h"
#include "audio/audio_stream.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "platform/platform.h"
#include "render2d/render_list.h"
#include "temp_dir.h"
#include "video/video.h"
#include "video/video_workers.h"
#include "video/webm_player.h"
#include "video/webm_segment.h"
#include "video_test_colours.h"
#include "wait_until.h"
#include "webm_settle.h"

namespace {

// ---- the generated files ----------------------------------------------------------------

std::vector<u8> host_bytes(const std::string& path) {
  std::string text = host_file_text(path);
  return std::vector<u8>(text.begin(), text.end());
}

std::string video_path(const char* name) { return std::string(ORRIN_VIDEO_TEST_DIR) + "/" + name; }

// A platform sleep that parks every other thread (the decoding thread) while asked to.
std::thread::id s_test_thread;
std::atomic<bool> s_hold_decoder{false};
std::atomic<bool> s_decoder_held{false};
void holding_sleep(u32 milliseconds) {
  while (s_hold_decoder.load() && std::this_thread::get_id() != s_test_thread) {
    s_decoder_held = true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- what the player hands out ----------------------------------------------------------

struct seen_picture_t {
  f64 time;
  u32 width, height;
  webm_plane_t y, cb, cr;  // data pointers not kept
  yuv_t centre;
  yuv_t corner;  // the bottom right sample of each plane
};

struct capture_t {
  std::vector<seen_picture_t> pictures;
  std::vector<webm_samples_t> blocks;  // sample pointers not kept
  u64 frames = 0;
  u32 updates_with_pictures = 0;
};

void on_picture(webm_t*, webm_frame_t* f, void* user) {
  auto* c = (capture_t*)user;
  seen_picture_t p = {f->time, f->width, f->height, f->y, f->cb, f->cr, {}, {}};
  u32 x = f->width / 2, y = f->height / 2;
  p.centre = {f->y.data[y * f->y.stride + x], f->cb.data[(y / 2) * f->cb.stride + x / 2],
              f->cr.data[(y / 2) * f->cr.stride + x / 2]};
  const u32 right = f->width - 1;
  p.corner = {f->y.data[(f->y.height - 1) * f->y.stride + right],
              f->cb.data[(f->cb.height - 1) * f->cb.stride + right / 2],
              f->cr.data[(f->cr.height - 1) * f->cr.stride + right / 2]};
  c->pictures.push_back(p);
}

void on_samples(webm_t*, webm_samples_t* block, void* user) {
  auto* c = (capture_t*)user;
  c->blocks.push_back(*block);
  c->frames += block->count;
}

class WebmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(ORRIN_VIDEO_TEST_DIR, nullptr), "videos", "/", FS_MOUNT_READ), 0);
    ASSERT_EQ(fs_mount(fs_mount_directory(temp_.root.c_str(), nullptr), "made", "/made/", FS_MOUNT_READ), 0);
  }
  void TearDown() override {
    s_hold_decoder = false;
    if (player) webm_destroy(player);
    platform_set_time_source(nullptr, nullptr);
    fs_shutdown();
  }

  void open(const char* name, u8 loop = 0) {
    webm_desc_t desc = {name, on_picture, on_samples, &seen};
    player = webm_video_create(&desc);
    ASSERT_NE(player, nullptr) << name;
    player->loop = loop;
  }

  // One tick of the owner once the decoder has caught up.
  void tick(f64 dt = 1.0 / 60) {
    webm_settle(player);
    size_t before = seen.pictures.size();
    webm_update(player, dt);
    if (seen.pictures.size() > before) seen.updates_with_pictures++;
  }

  // Ticks until the clock reaches `time` (at most `limit` ticks).
  void play_to(f64 time, i32 limit = 2000) {
    for (i32 i = 0; i < limit && player->clock < time - 1e-9 && !player->finished; ++i) tick();
  }

  // Writes `bytes` as "made/<name>" and returns its engine path.
  std::string make(const std::string& name, const std::vector<u8>& bytes) {
    EXPECT_TRUE(file_out_write(temp_.path(name).c_str(), bytes));
    return "made/" + name;
  }

  temp_dir_t temp_;
  webm_t* player = nullptr;
  capture_t seen;
};

// ---- the container index ----------------------------------------------------------------

TEST(WebmSegment, IndexesTracksClustersCuesAndEveryBlock) {
  std::vector<u8> file = host_bytes(video_path("colours_vp8_vorbis.webm"));
  ASSERT_FALSE(file.empty());
  webm_memory_source_t source(file.data(), file.size());
  webm_segment_t segment;
  ASSERT_EQ(webm_segment_load(&source, &segment), WEBM_SEGMENT_OK);

  ASSERT_EQ(segment.tracks.size(), 2u);
  const webm_track_info_t* video = nullptr;
  const webm_track_info_t* sound = nullptr;
  for (const auto& t : segment.tracks) (t.type == WEBM_TRACK_VIDEO ? video : sound) = &t;
  ASSERT_TRUE(video && sound);
  EXPECT_EQ(video->codec_id, "V_VP8");
  EXPECT_EQ(video->width, 64u);
  EXPECT_EQ(video->height, 36u);
  EXPECT_EQ(sound->codec_id, "A_VORBIS");
  EXPECT_EQ(sound->sampling_frequency, 48000.0);
  EXPECT_EQ(sound->channels, 2u);
  EXPECT_EQ(webm_segment_track(&segment, video->number), video);
  EXPECT_EQ(webm_segment_track(&segment, 99), nullptr);
  EXPECT_NEAR(segment.duration * (f64)segment.timecode_scale / 1e9, 2.0, 0.05);

  // 60 pictures in time order; every frame lies inside the file.
  u32 pictures = 0;
  i64 last = -1;
  for (const auto& cluster : segment.clusters) {
    EXPECT_EQ(webm_segment_cluster_at(&segment, cluster.position), &cluster - segment.clusters.data());
    for (u32 i = 0; i < cluster.block_count; ++i) {
      const webm_block_info_t& b = segment.blocks[cluster.first_block + i];
      EXPECT_EQ(b.frame_count, 1);
      EXPECT_LE(b.frame_position + b.frame_size, file.size());
      if (b.track == video->number) {
        EXPECT_GT(b.time_ns, last);
        last = b.time_ns;
        pictures++;
      }
    }
  }
  EXPECT_EQ(pictures, 60u);
  // A cue point at least at every colour change (keyframes every half second).
  ASSERT_GE(segment.cues.size(), 4u);
  for (u32 i = 0; i < 4; ++i) EXPECT_NEAR((f64)segment.cues[i].time, 500.0 * i, 5.0);
}

TEST(WebmSegment, KeepsTheWholeBlocksOfACutFileAndRefusesWhatIsNotWebm) {
  std::vector<u8> file = host_bytes(video_path("colours_vp8.webm"));
  ASSERT_FALSE(file.empty());
  webm_segment_t whole, cut;
  webm_memory_source_t whole_source(file.data(), file.size());
  ASSERT_EQ(webm_segment_load(&whole_source, &whole), WEBM_SEGMENT_OK);

  webm_memory_source_t cut_source(file.data(), file.size() / 2);
  EXPECT_EQ(webm_segment_load(&cut_source, &cut), WEBM_SEGMENT_TRUNCATED);
  EXPECT_EQ(cut.tracks.size(), 1u);
  EXPECT_GT(cut.blocks.size(), 0u);
  EXPECT_LT(cut.blocks.size(), whole.blocks.size());
  for (const auto& b : cut.blocks) EXPECT_LE(b.frame_position + b.frame_size, file.size() / 2);

  const u8 junk[] = "this is certainly not a matroska file, just some text";
  webm_memory_source_t junk_source(junk, sizeof junk);
  webm_segment_t none;
  EXPECT_LT(webm_segment_load(&junk_source, &none), 0);
  EXPECT_TRUE(none.tracks.empty());
  webm_memory_source_t empty_source(junk, 0);
  EXPECT_EQ(webm_segment_load(&empty_source, &none), WEBM_SEGMENT_NO_HEADER);
}

// ---- pictures at their times ------------------------------------------------------------

class WebmCodecTest : public WebmTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebmCodecTest, HandsOutEachPictureOnceInOrderWithItsKnownColour) {
  open(GetParam());
  EXPECT_EQ(player->video_ok, 1);
  EXPECT_EQ(player->sound_ok, 0);
  EXPECT_EQ(player->width, 64u);
  EXPECT_EQ(player->height, 36u);
  EXPECT_EQ(player->duration, 2.0);  // whole seconds

  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    play_to(at);
    ASSERT_FALSE(seen.pictures.empty());
    const seen_picture_t& p = seen.pictures.back();
    // The newest picture is the first at or after the clock.
    EXPECT_GE(p.time, player->clock - 1e-9) << "at " << at;
    EXPECT_LT(p.time, player->clock + 1.0 / 30 + 1e-6) << "at " << at;
    expect_near_colour(p.centre, colour_at(at), "at " + std::to_string(at));
  }
  const seen_picture_t& p = seen.pictures.back();
  EXPECT_EQ(p.width, 64u);
  EXPECT_EQ(p.height, 36u);
  EXPECT_EQ(p.y.width, 64u);
  EXPECT_GE(p.y.stride, 64u);
  EXPECT_EQ(p.y.height, 36u);
  EXPECT_EQ(p.cb.width, 32u);
  EXPECT_EQ(p.cr.height, 18u);
  for (size_t i = 1; i < seen.pictures.size(); ++i) {
    EXPECT_NEAR(seen.pictures[i].time - seen.pictures[i - 1].time, 1.0 / 30, 1e-3);
  }
}

TEST_P(WebmCodecTest, EndsAfterTheLastPictureAndStopsTheClock) {
  open(GetParam());
  play_to(5.0);
  ASSERT_EQ(player->finished, 1);
  EXPECT_EQ(seen.pictures.size(), 60u);
  EXPECT_NEAR(seen.pictures.back().time, 59.0 / 30, 1e-3);
  f64 stopped = player->clock;
  EXPECT_GE(stopped, 59.0 / 30 - 1.0 / 60);
  EXPECT_LT(stopped, 2.1);
  tick();
  EXPECT_EQ(player->clock, stopped);
  EXPECT_EQ(seen.pictures.size(), 60u);
}

TEST_P(WebmCodecTest, LoopsBackToTheStartWithoutFinishing) {
  open(GetParam(), 1);
  play_to(1.9);
  f64 highest = 0;
  bool wrapped = false;
  for (i32 i = 0; i < 120 && !wrapped; ++i) {
    highest = player->clock > highest ? player->clock : highest;
    tick();
    wrapped = player->clock < highest - 1.0;
    EXPECT_EQ(player->finished, 0);
  }
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(player->buffering, 1);
  play_to(0.25);
  expect_near_colour(seen.pictures.back().centre, colour_at(0.0), "after the loop");
  EXPECT_LT(seen.pictures.back().time, 0.3);
}

TEST_P(WebmCodecTest, SeeksToTheCuePointAtOrBeforeTheTime) {
  open(GetParam());
  play_to(0.3);
  ASSERT_TRUE(webm_seek(player, 1.2));
  EXPECT_EQ(player->clock, 1.0);  // the keyframe that starts the blue half second
  EXPECT_EQ(player->buffering, 1);
  size_t before = seen.pictures.size();
  play_to(1.1);
  ASSERT_GT(seen.pictures.size(), before);
  EXPECT_NEAR(seen.pictures[before].time, 1.0, 1e-6);  // nothing decoded before the seek
  expect_near_colour(seen.pictures.back().centre, colour_at(1.1), "after the seek");

  // 0 and below restart at the first cluster.
  for (f64 to : {0.0, -3.0}) {
    EXPECT_TRUE(webm_seek(player, to));
    EXPECT_EQ(player->clock, 0.0);
  }
  // Without cue points a seek is refused and changes nothing.
  play_to(0.5);
  f64 clock = player->clock;
  player->segment.cues.clear();
  EXPECT_FALSE(webm_seek(player, 1.5));
  EXPECT_EQ(player->clock, clock);
  EXPECT_EQ(player->buffering, 0);
}

// A video that ended hands its decoder and its decoding thread on: the next
// video opens no decoder and starts no thread, and plays from its own first
// picture to its end, at its own size, as a fresh decoder would.
TEST_P(WebmCodecTest, ANextVideoTakesTheDecoderAndThreadOfOneThatEnded) {
  open(GetParam());
  play_to(5.0);
  ASSERT_EQ(player->finished, 1);  // its decoder was drained to the end of the stream
  webm_destroy(player);
  player = nullptr;
  const u32 decoders = webm_vdec_opened(), threads = video_workers_started();

  const bool vp8 = std::string(GetParam()).find("vp8") != std::string::npos;
  for (const char* next : {GetParam(), vp8 ? "narrow_vp8.webm" : GetParam()}) {
    seen = capture_t{};
    open(next);
    play_to(0.25);
    ASSERT_FALSE(seen.pictures.empty()) << next;
    EXPECT_EQ(seen.pictures.back().width, player->width) << next;
    expect_near_colour(seen.pictures.back().centre, colour_at(0.25), next);
    play_to(5.0);
    EXPECT_EQ(player->finished, 1) << next;
    EXPECT_EQ(seen.pictures.size(), std::string(next) == "narrow_vp8.webm" ? 30u : 60u) << next;
    EXPECT_EQ(webm_vdec_opened(), decoders) << next;
    EXPECT_EQ(video_workers_started(), threads) << next;
    webm_destroy(player);
    player = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, WebmCodecTest, ::testing::Values("colours_vp8.webm", "colours_vp9.webm"));

TEST_F(WebmTest, OneLongUpdateHandsOutEveryDuePictureInOrder) {
  open("colours_vp8.webm");
  play_to(0.5);
  size_t before = seen.pictures.size();
  tick(0.1);  // three pictures fall due
  ASSERT_EQ(seen.pictures.size(), before + 3);
  for (size_t i = before; i < seen.pictures.size(); ++i) EXPECT_GT(seen.pictures[i].time, seen.pictures[i - 1].time);
}

// Pictures far narrower than a decoder's block of pixels.
TEST_F(WebmTest, NarrowPicturesArriveWhole) {
  open("narrow_vp8.webm");
  const u32 width = player->width, height = player->height;
  EXPECT_LE(width, 17u);
  play_to(0.25);
  ASSERT_FALSE(seen.pictures.empty());
  const seen_picture_t& p = seen.pictures.back();
  EXPECT_EQ(p.width, width);
  EXPECT_EQ(p.height, height);
  EXPECT_EQ(p.y.width, width);
  EXPECT_EQ(p.y.height, height);
  EXPECT_EQ(p.cb.height, height / 2);
  expect_near_colour(p.centre, colour_at(0.25), "narrow");
  play_to(5.0);
  EXPECT_EQ(player->finished, 1);
  EXPECT_EQ(seen.pictures.size(), 30u);
}

// A picture of odd width and height keeps its last chroma row and column:
// (size + 1) / 2 of each, the last one holding the picture's colour too.
TEST_F(WebmTest, OddSizedPicturesKeepTheirLastChromaRowAndColumn) {
  for (const char* name : {"odd_vp8.webm", "odd_vp9.webm"}) {
    SCOPED_TRACE(name);
    if (player) webm_destroy(player);
    seen.pictures.clear();
    open(name);
    ASSERT_EQ(player->width, 17u);
    ASSERT_EQ(player->height, 9u);
    play_to(0.25);
    ASSERT_FALSE(seen.pictures.empty());
    const seen_picture_t& p = seen.pictures.back();
    EXPECT_EQ(p.y.height, 9u);
    for (const webm_plane_t& plane : {p.cb, p.cr}) {
      EXPECT_EQ(plane.height, 5u);
      EXPECT_GE(plane.width, 9u);
    }
    expect_near_colour(p.corner, colour_at(0.25), "the bottom right corner");
  }
}

void append_planes(webm_t*, webm_frame_t* f, void* user) {
  std::string* out = (std::string*)user;
  for (const webm_plane_t* plane : {&f->y, &f->cb, &f->cr}) {
    for (u32 r = 0; r < plane->height; ++r) out->append((const char*)plane->data + (size_t)r * plane->stride, plane->width);
  }
}

// Every picture handed out is, byte for byte, ffmpeg's own decode of the file.
TEST_F(WebmTest, PicturesAreFfmpegsOwnDecodeByteForByte) {
  for (const char* name : {"colours_vp8.webm", "colours_vp9.webm", "odd_vp8.webm", "odd_vp9.webm", "narrow_vp8.webm"}) {
    SCOPED_TRACE(name);
    std::string raw = temp_.path(std::string(name) + ".yuv");
    std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + video_path(name) +
                          "' -f rawvideo -pix_fmt yuv420p -fps_mode passthrough '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string expected = host_file_text(raw);
    ASSERT_FALSE(expected.empty());

    if (player) webm_destroy(player);
    std::string decoded;
    webm_desc_t desc = {name, append_planes, nullptr, &decoded};
    player = webm_video_create(&desc);
    ASSERT_NE(player, nullptr);
    play_to(5.0);
    EXPECT_EQ(player->finished, 1);
    EXPECT_EQ(decoded.size(), expected.size());
    EXPECT_TRUE(decoded == expected);
  }
}

// A decoder that falls behind holds the clock for at most half a second of
// updates; then the video runs on with what is decoded.
TEST_F(WebmTest, BufferingWaitsAtMostHalfASecondForAStalledDecoder) {
  s_test_thread = std::this_thread::get_id();
  s_hold_decoder = true;
  s_decoder_held = false;
  platform_set_time_source(nullptr, holding_sleep);
  open("colours_vp8.webm");
  ASSERT_TRUE(wait_until([] { return s_decoder_held.load(); }));  // idle, before any packet
  for (i32 i = 0; i < 3; ++i) {
    webm_update(player, 0.2);  // waits 0.2, 0.4, 0.6 s
    EXPECT_EQ(player->clock, 0.0) << i;
    EXPECT_EQ(player->buffering, 1) << i;
  }
  webm_update(player, 0.2);
  EXPECT_EQ(player->buffering, 0);
  EXPECT_EQ(player->clock, 0.2);
  EXPECT_TRUE(seen.pictures.empty());  // starved: nothing to hand out
  s_hold_decoder = false;
  tick();
  EXPECT_FALSE(seen.pictures.empty());
}

// ---- sound ------------------------------------------------------------------------------

TEST_F(WebmTest, HandsOutVorbisBlocksAheadOfTheClockByTheSoundLead) {
  open("colours_vp9_vorbis.webm");
  ASSERT_EQ(player->sound_ok, 1);
  EXPECT_EQ(player->channels, 2u);
  EXPECT_EQ(player->sampling_frequency, 48000.0);
  player->sound_lead = 0.25;
  play_to(0.5);
  ASSERT_FALSE(seen.blocks.empty());
  // Blocks are handed out while their predecessor's time is before clock + lead.
  EXPECT_GE(seen.blocks.back().time, 0.5 + 0.25 - 1e-9);
  for (size_t i = 1; i < seen.blocks.size(); ++i) EXPECT_GE(seen.blocks[i].time, seen.blocks[i - 1].time);
  for (const auto& b : seen.blocks) EXPECT_EQ(b.channels, 2u);
  play_to(5.0);
  EXPECT_EQ(player->finished, 1);
  EXPECT_NEAR((f64)seen.frames, 2.0 * 48000, 2048);  // the whole tone, give or take a block
  EXPECT_EQ(seen.pictures.size(), 60u);
}

// ---- damaged files ----------------------------------------------------------------------

TEST_F(WebmTest, FilesThatAreNotWebmGiveNoPlayer) {
  const u8 junk[] = "not a video";
  for (const std::string& name :
       {std::string("missing.webm"), make("junk.webm", {junk, junk + sizeof junk}), make("empty.webm", {})}) {
    webm_desc_t desc = {name.c_str(), on_picture, on_samples, &seen};
    EXPECT_EQ(webm_video_create(&desc), nullptr) << name;
  }
}

TEST_F(WebmTest, ACutFilePlaysWhatIsWholeThenEnds) {
  std::vector<u8> file = host_bytes(video_path("colours_vp8.webm"));
  file.resize(file.size() * 2 / 3);
  std::string name = make("cut.webm", file);
  open(name.c_str());
  play_to(5.0);
  EXPECT_EQ(player->finished, 1);
  EXPECT_GT(seen.pictures.size(), 0u);
  EXPECT_LT(seen.pictures.size(), 60u);
}

TEST_F(WebmTest, DamagedFramesEndTheVideoWithoutStoppingTheProgram) {
  std::vector<u8> file = host_bytes(video_path("colours_vp8.webm"));
  webm_memory_source_t source(file.data(), file.size());
  webm_segment_t segment;
  ASSERT_EQ(webm_segment_load(&source, &segment), WEBM_SEGMENT_OK);
  // Every picture after the first keyframe becomes noise.
  for (size_t i = 1; i < segment.blocks.size(); ++i) {
    const webm_block_info_t& b = segment.blocks[i];
    memset(file.data() + b.frame_position, 0xA5, b.frame_size);
  }
  std::string name = make("damaged.webm", file);
  open(name.c_str());
  play_to(5.0);
  EXPECT_EQ(player->finished, 1);
  EXPECT_LT(player->clock, 2.2);
}

TEST_F(WebmTest, AFrameLargerThanItsPacketEndsTheVideo) {
  open("colours_vp8.webm");
  player->segment.blocks[3].frame_size = WEBM_VIDEO_PACKET_BYTES + 1;  // as if the file said so
  play_to(5.0);
  EXPECT_EQ(player->finished, 1);
  EXPECT_LT(player->clock, 0.5);
  EXPECT_LE(seen.pictures.size(), 3u);
}

// ---- the front end ----------------------------------------------------------------------

class VideoWebmTest : public WebmTest {
 protected:
  void SetUp() override {
    WebmTest::SetUp();
    gfx_recording_configure(GFX_REC_KEEP_ALL, 320, 180);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    audio_init(mixer::output_null());
    list = render_list_create(64, 4096, nullptr);
  }
  void TearDown() override {
    if (video) video->ops.destroy(video);
    render_list_destroy(list);
    audio_shutdown();
    gfx_shutdown();
    WebmTest::TearDown();
  }

  void create(const char* name, u8 autostart = 1, u8 loop = 0, f32 volume = 1.0f) {
    video_desc_t desc = {name, loop, autostart, volume};
    video = video_create(&desc);
    ASSERT_NE(video, nullptr) << name;
  }
  video_webm_t* webm() { return (video_webm_t*)video; }

  // One tick: the video's update, then the frame goes to the render thread.
  void update(f32 dt = 1.0f / 60) {
    webm_settle(webm()->player);
    video->ops.update(video, dt);
    gfx_submit_frame();
    gfx_wait_idle();
  }
  void play_to(f64 time) {
    for (i32 i = 0; i < 2000 && video->time < time - 1e-6 && !video->done; ++i) update();
  }

  // The centre byte of the newest upload of each texture, and how many uploads each had.
  yuv_t uploaded_colour(u32* uploads = nullptr) {
    i32 found[3] = {-1, -1, -1};
    for (u32 i = 0; i < gfx_recording_count(GFX_SLOT_UPDATE_TEXTURE); ++i) {
      const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_UPDATE_TEXTURE, i);
      const u8* data = gfx_recording_data(op);
      u64 size = gfx_texture_size(op->handle);
      u32 w = (u32)size, h = (u32)(size >> 32);
      for (u32 p = 0; p < 3; ++p) {
        if (op->handle != webm()->textures[p] || !data) continue;
        u32 cx = (p == 0 ? video->width : video->width / 2) / 2;
        found[p] = data[(h / 2) * w + cx];
        if (uploads) uploads[p]++;
      }
    }
    return {found[0], found[1], found[2]};
  }

  video_draw_params_t params(i32 material = 6) {
    video_draw_params_t p = {};
    p.list = list;
    p.depth = 7;
    p.material = material;
    p.alpha = 1.0f;
    p.corners[0] = {0, 0, 0, 0, 0, 0xFFFFFFFF};
    p.corners[1] = {480, 0, 0, 1, 0, 0xFFFFFFFF};
    p.corners[2] = {0, 270, 0, 0, 1, 0xFFFFFFFF};
    p.corners[3] = {480, 270, 0, 1, 1, 0xFFFFFFFF};
    return p;
  }

  video_t* video = nullptr;
  render_list_t* list = nullptr;
};

TEST_F(VideoWebmTest, ChoosesTheBackendByTheExactExtension) {
  std::vector<u8> file = host_bytes(video_path("colours_vp8.webm"));
  for (const char* name : {"two.dots.webm", "upper.MPG", "short.web", "webm", "clip.txt"}) {
    make(name, file);
  }
  for (const char* name : {"made/upper.MPG", "made/short.web", "made/webm", "made/clip.txt", "missing.webm"}) {
    video_desc_t desc = {name, 0, 1, 1.0f};
    EXPECT_EQ(video_create(&desc), nullptr) << name;
  }
  video_desc_t null_name = {nullptr, 0, 1, 1.0f};
  EXPECT_EQ(video_create(&null_name), nullptr);
  EXPECT_EQ(video_create(nullptr), nullptr);
  create("made/two.dots.webm");
  EXPECT_EQ(video->ops.update, video_webm_update);
}

TEST_F(VideoWebmTest, UploadsTheNewestPictureIntoThreePlaneTextures) {
  create("colours_vp9.webm");
  EXPECT_EQ(video->width, 64u);
  EXPECT_EQ(video->height, 36u);
  EXPECT_EQ(video->duration, 2.0f);
  EXPECT_EQ(video->channels, 0u);
  EXPECT_EQ(video->sound_stream, VIDEO_NO_STREAM);
  for (u16 t : webm()->textures) EXPECT_EQ(t, GFX_NONE);

  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    play_to(at);
    EXPECT_NEAR(video->time, at, 1.0 / 60 + 1e-6);
    expect_near_colour(uploaded_colour(), colour_at(at), "at " + std::to_string(at));
  }
  // R8 textures at the planes' sizes: Y as wide as the decoder's rows, chroma half of it.
  u64 y = gfx_texture_size(webm()->textures[0]), cb = gfx_texture_size(webm()->textures[1]);
  EXPECT_GE((u32)y, 64u);
  EXPECT_EQ(y >> 32, 36u);
  EXPECT_EQ((u32)cb, (u32)y / 2);
  EXPECT_EQ(cb >> 32, 18u);

  // Three pictures fall due in one update: each plane is uploaded once, with the newest.
  gfx_recording_clear();
  update(0.1f);
  u32 uploads[3] = {};
  uploaded_colour(uploads);
  for (u32 n : uploads) EXPECT_EQ(n, 1u);

  play_to(5.0);
  EXPECT_EQ(video->done, 1);
}

TEST_F(VideoWebmTest, APausedVideoKeepsItsTimeAndPicture) {
  create("colours_vp8.webm", 0);
  EXPECT_EQ(video->paused, 1);
  for (i32 i = 0; i < 10; ++i) update();
  EXPECT_EQ(video->time, 0.0f);
  EXPECT_EQ(webm()->textures[0], GFX_NONE);

  video->ops.set_paused(video, 0);
  play_to(0.8);
  f32 held = video->time;
  u32 uploads_before = gfx_recording_count(GFX_SLOT_UPDATE_TEXTURE);
  video->ops.set_paused(video, 1);
  for (i32 i = 0; i < 10; ++i) update();
  EXPECT_EQ(video->time, held);
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_UPDATE_TEXTURE), uploads_before);

  // While paused, done is not refreshed even once the player has finished.
  video->ops.set_paused(video, 0);
  play_to(5.0);
  ASSERT_EQ(video->done, 1);
  video->ops.seek(video, 0);
  video->ops.set_paused(video, 1);
  update();
  EXPECT_EQ(video->done, 1);
}

TEST_F(VideoWebmTest, LoopsAndSeeksThroughTheOperations) {
  create("colours_vp8.webm", 1, 1);
  video->ops.seek(video, 1.7f);
  EXPECT_EQ(video->time, 1.5f);
  play_to(1.75);
  expect_near_colour(uploaded_colour(), colour_at(1.75), "after the seek");
  f32 before = video->time;
  for (i32 i = 0; i < 40 && video->time >= before - 1.0f; ++i) update();
  EXPECT_LT(video->time, 0.5f);
  EXPECT_EQ(video->done, 0);

  video->ops.set_loop(video, 0);
  EXPECT_EQ(webm()->player->loop, 0);
  play_to(5.0);
  EXPECT_EQ(video->done, 1);
}

TEST_F(VideoWebmTest, DrawsOneCommandOverThePictureOnlyOnceOneExists) {
  create("narrow_vp8.webm");
  video_draw_params_t p = params();
  video->ops.draw(video, &p);
  EXPECT_EQ(list->count, 0u);  // no picture yet
  play_to(0.1);
  video_draw_params_t negative = params(-1);
  video->ops.draw(video, &negative);
  video->ops.draw(video, nullptr);
  EXPECT_EQ(list->count, 0u);

  video->ops.draw(video, &p);
  ASSERT_EQ(list->count, 1u);
  u64 key = list->keys[0];
  EXPECT_EQ(key >> 48, 0xFFFFu - 7);
  EXPECT_EQ(render_key_material(key), 6u);
  EXPECT_EQ(render_key_texture(key), webm()->textures[0]);
  const u8* at = list->data + render_key_offset(key);
  render_cmd_fn executor;
  memcpy(&executor, at, sizeof executor);
  EXPECT_EQ(executor, video_draw_exec);
  const video_cmd_t* cmd = (const video_cmd_t*)(at + RENDER_CMD_HEADER);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(cmd->textures[i], webm()->textures[i]);
  u64 size = gfx_texture_size(webm()->textures[0]);
  f32 su = (f32)video->width / (f32)(u32)size, sv = (f32)video->height / (f32)(u32)(size >> 32);
  EXPECT_EQ(su, 1.0f);  // the textures are the picture's size
  EXPECT_EQ(sv, 1.0f);
  EXPECT_EQ(cmd->corners[0].u, 0.0f);
  EXPECT_EQ(cmd->corners[1].u, su);
  EXPECT_EQ(cmd->corners[3].v, sv);
  EXPECT_EQ(cmd->corners[3].x, 480.0f);
  EXPECT_EQ(list->data_used, render_cmd_size<video_cmd_t>());
}

TEST_F(VideoWebmTest, SoundReachesTheMixerThroughTheStream) {
  create("colours_vp8_vorbis.webm", 1, 0, 0.5f);
  EXPECT_EQ(video->channels, 2u);
  EXPECT_EQ(video->sample_rate, 48000u);
  EXPECT_EQ(video->sample_format, 3u);
  ASSERT_NE(video->sound_stream, VIDEO_NO_STREAM);
  EXPECT_NEAR(webm()->player->sound_lead, 8192.0 / 48000, 1e-6);
  audio_stream_t* stream = s_audio->streams[video->sound_stream].stream;
  EXPECT_EQ(stream->start_threshold, 2048u);
  u32 voice = s_audio->streams[video->sound_stream].voice;
  EXPECT_NE(voice, 0u);
  EXPECT_FLOAT_EQ(s_audio->engine->get_volume(voice), 0.5f);

  play_to(0.5);
  u32 queued = (stream->ring.write.load() - stream->ring.read.load()) & stream->ring.index_mask;
  EXPECT_GE(queued, 2048u);
  std::vector<float> out(2 * 4096);
  s_audio->engine->mix(out.data(), 4096);
  f32 peak = 0;
  for (float s : out) peak = fabsf(s) > peak ? fabsf(s) : peak;
  EXPECT_GT(peak, 0.01f);  // the tone

  // A seek empties the stream's queue.
  video->ops.seek(video, 0);
  EXPECT_EQ(stream->ring.write.load(), 0u);
  EXPECT_EQ(stream->ring.read.load(), 0u);
}

TEST_F(VideoWebmTest, PlaysSilentlyWhenNoStreamIsLeft) {
  std::vector<u16> taken;
  for (u16 id; (id = audio_stream_create(AUDIO_FORMAT_F32, 48000, 2, 1024)) != AUDIO_NONE;) taken.push_back(id);
  create("colours_vp8_vorbis.webm");
  EXPECT_EQ(video->sound_stream, VIDEO_NO_STREAM);
  EXPECT_EQ(video->channels, 0u);
  play_to(0.5);
  EXPECT_NE(webm()->textures[0], GFX_NONE);
  for (u16 id : taken) audio_stream_destroy(id);
}

}  // namespace
