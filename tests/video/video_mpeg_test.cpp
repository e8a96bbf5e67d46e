// The MPEG-1 video over generated files (make_test_videos.sh): pictures read
// back from the texture uploads the render thread received, at the
// presentation times the platform clock reaches; pause, seek, end and loop;
// the order and the limit of the command queue; sound reaching the mixer on
// the null output; inert videos for files that do not play.
//
// The platform clock is the test's (video_test_clock.h): `advance` moves it
// and waits until a decode step has used it; `drain` waits until the decoding
// thread has carried out every queued command.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_stream.h"
#include "core/hash.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "video/video.h"
#include "video/video_mpeg.h"
#include "video_test_clock.h"
#include "video_test_colours.h"

namespace {

class VideoMpegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_clock_install();
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(ORRIN_VIDEO_TEST_DIR, nullptr), "videos", "/", FS_MOUNT_READ), 0);
    gfx_recording_configure(GFX_REC_KEEP_ALL, 320, 180);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    audio_init(mixer::output_null());
  }

  void TearDown() override {
    open_gate();
    if (video) video->ops.destroy(video);
    audio_shutdown();
    gfx_shutdown();
    fs_shutdown();
    platform_set_time_source(nullptr, nullptr);
  }

  video_mpeg_t* mpeg() { return (video_mpeg_t*)video; }

  void create(const char* name, u8 autostart = 1, u8 loop = 0) {
    video_desc_t desc = {name, loop, autostart, 1.0f};
    video = video_mpeg_create(&desc);
    ASSERT_NE(video, nullptr);
  }

  void advance(f64 seconds) { test_clock_advance(video, seconds); }
  void play_to(f64 time) { test_clock_play_to(video, time); }

  // Waits for the first picture: from then on the thread is decoding, and
  // every move of the clock counts.
  void start() {
    ASSERT_TRUE(update_until([](f32 t) { return t < 0.01f; }));
    advance(0.001);  // clear of the pictures' exact times
  }

  void close_gate() { test_gate_close(); }
  void open_gate() { test_gate_open(); }

  // Waits until the thread has carried out every queued command: parked at
  // the gate (in its sleep, never inside a command) while the queue is empty.
  // A command queued just before the thread went to sleep is still waiting
  // then: the gate opens and the thread is parked again.
  void drain() {
    ASSERT_TRUE(wait_until([&] {
      close_gate();
      bool empty = queued() == 0;
      open_gate();
      return empty;
    }));
  }

  u32 queued() {
    std::lock_guard<std::mutex> lock(mpeg()->lock);
    return mpeg()->command_count;
  }

  // Takes the newest picture and hands the frame to the render thread.
  void update() {
    video->ops.update(video, 1.0f / 60);
    gfx_submit_frame();
    gfx_wait_idle();
  }

  // The centre byte of the newest upload each current texture received.
  yuv_t uploaded_colour() {
    i32 found[3] = {-1, -1, -1};
    u32 count = gfx_recording_count(GFX_SLOT_UPDATE_TEXTURE);
    for (u32 i = 0; i < count; ++i) {
      const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_UPDATE_TEXTURE, i);
      const u8* data = gfx_recording_data(op);
      for (u32 p = 0; p < 3; ++p)
        if (op->handle == mpeg()->textures[p] && data) found[p] = data[op->data_size / 2];
    }
    return {found[VIDEO_MPEG_Y], found[VIDEO_MPEG_CB], found[VIDEO_MPEG_CR]};
  }

  void expect_colour(f64 time) { expect_near_colour(uploaded_colour(), colour_at(time), "at " + std::to_string(time)); }

  // Updates until the shown picture's time satisfies `condition`.
  bool update_until(const std::function<bool(f32)>& condition) {
    return wait_until([&] {
      update();
      return mpeg()->textures[0] != GFX_NONE && condition(video->time);
    });
  }

  video_t* video = nullptr;
};

// ---- pictures ---------------------------------------------------------------------------

TEST_F(VideoMpegTest, ShowsTheKnownColourOfEachPictureAtItsPresentationTime) {
  create("colours_mpeg1_silent.mpg");
  EXPECT_EQ(video->width, 64u);
  EXPECT_EQ(video->height, 36u);
  EXPECT_NEAR(video->duration, 2.0f, 0.05f);
  start();
  for (f64 at : {0.1, 0.45, 0.5, 0.6, 0.98, 1.1, 1.6, 1.9}) {
    play_to(at + 0.001);
    update();
    f64 due = floor((at + 0.001) * 30) / 30;  // the last picture at or before the clock
    EXPECT_NEAR(video->time, due, 0.002) << "at " << at;
    expect_colour(video->time);
  }
  // Y at the picture's size, both chroma planes at half of it.
  const u64 sizes[3] = {36ull << 32 | 64, 18ull << 32 | 32, 18ull << 32 | 32};
  for (u32 p = 0; p < 3; ++p) EXPECT_EQ(gfx_texture_size(mpeg()->textures[p]), sizes[p]);
  EXPECT_EQ(read_u8(&video->done), 0);
}

TEST_F(VideoMpegTest, AStalledThreadAdvancesOneStepOfAThirtiethOfASecond) {
  create("colours_mpeg1_silent.mpg");
  start();
  play_to(0.501);
  update();
  ASSERT_NEAR(video->time, 0.5, 0.002);
  advance(0.2);
  update();
  EXPECT_NEAR(video->time, 0.5 + 1.0 / 30, 0.002);
}

// ---- pause, seek, end, loop -------------------------------------------------------------

TEST_F(VideoMpegTest, CreatedPausedShowsNothingUntilPlayingIsAsked) {
  create("colours_mpeg1_silent.mpg", 0);
  EXPECT_EQ(read_u8(&video->paused), 1);
  s_now = 1.0;
  drain();  // the thread has been round its loop and found nothing to do
  update();
  EXPECT_EQ(mpeg()->textures[0], GFX_NONE);
  EXPECT_EQ(read_u8(&video->done), 0);

  video->ops.set_paused(video, 0);
  drain();
  EXPECT_EQ(read_u8(&video->paused), 0);
  start();  // from the first picture: paused time does not count
  expect_colour(0.0);
}

TEST_F(VideoMpegTest, PausingHoldsThePictureAndTheClock) {
  create("colours_mpeg1_silent.mpg");
  start();
  play_to(0.601);
  video->ops.set_paused(video, 1);
  drain();
  ASSERT_EQ(read_u8(&video->paused), 1);
  update();
  f32 held = video->time;
  s_now = s_now.load() + 1.0;  // a second passes while paused
  drain();
  update();
  EXPECT_EQ(video->time, held);

  // The unpause reads the clock: carried out before the clock moves on.
  video->ops.set_paused(video, 0);
  drain();
  ASSERT_EQ(read_u8(&video->paused), 0);
  advance(1.0 / 30);
  update();
  EXPECT_NEAR(video->time, held + 1.0 / 30, 0.002);
}

TEST_F(VideoMpegTest, SeekLandsOnTheLastPictureAtOrBeforeTheTime) {
  create("colours_mpeg1_silent.mpg");
  start();
  play_to(1.7);
  for (f32 to : {0.2f, 1.25f, 0.74f, 0.0f}) {
    video->ops.seek(video, to);
    drain();  // the seek reads the clock: carried out before the clock moves on
    ASSERT_TRUE(update_until([&](f32 t) { return t <= to + 0.001f && t > to - 1.0f / 30; })) << to;
    expect_colour(video->time);
    advance(1.0 / 30);  // and plays on from there
    ASSERT_TRUE(update_until([&](f32 t) { return t > to; })) << to;
  }
}

TEST_F(VideoMpegTest, EndSetsDoneUntilASeek) {
  create("colours_mpeg1_silent.mpg");
  start();
  play_to(2.5);
  ASSERT_TRUE(wait_until([&] {
    update();
    return read_u8(&video->done) == 1;
  }));
  EXPECT_NEAR(video->time, 59.0 / 30, 0.002);  // the last picture was handed out before done
  update();
  EXPECT_NEAR(video->time, 59.0 / 30, 0.002);  // and stays
  expect_colour(video->time);
  s_now = s_now.load() + 1.0;
  drain();
  EXPECT_EQ(read_u8(&video->done), 1);

  video->ops.seek(video, 0.6f);
  ASSERT_TRUE(wait_until([&] { return read_u8(&video->done) == 0; }));
  ASSERT_TRUE(update_until([](f32 t) { return fabsf(t - 0.6f) < 0.04f; }));
  expect_colour(video->time);
}

TEST_F(VideoMpegTest, LoopStartsOverAndNeverEnds) {
  create("colours_mpeg1_silent.mpg", 1, 1);
  start();
  play_to(2.4);
  EXPECT_EQ(read_u8(&video->done), 0);
  update();
  EXPECT_LT(video->time, 0.5f);  // about 0.4 s into the second round
  expect_colour(video->time);

  // Loop switched off: the second round ends.
  video->ops.set_loop(video, 0);
  ASSERT_TRUE(wait_until([&] { return read_u8(&video->loop) == 0; }));
  play_to(4.6);
  EXPECT_TRUE(wait_until([&] {
    update();
    return read_u8(&video->done) == 1;
  }));
}

// Done waits for the owner to take the last picture: an owner that stops at
// done has shown it, and a file of one picture shows that one.
TEST_F(VideoMpegTest, DoneWaitsUntilTheLastPictureIsHandedOut) {
  for (const char* name : {"one_picture_mpeg1.mpg", "colours_mpeg1_silent.mpg"}) {
    SCOPED_TRACE(name);
    if (video) video->ops.destroy(video);
    video = nullptr;
    test_clock_install();
    create(name);
    play_to(3.0);
    ASSERT_TRUE(wait_until([&] { return read_u8(&mpeg()->ended) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the thread looks again: still a picture to take
    EXPECT_EQ(read_u8(&video->done), 0);
    update();  // the owner takes it ...
    ASSERT_NE(mpeg()->textures[0], GFX_NONE);
    const f32 last = video->time;
    expect_colour(last);
    ASSERT_TRUE(wait_until([&] { return read_u8(&video->done) == 1; }));  // ... and done follows
    EXPECT_EQ(video->time, last);
  }
  EXPECT_NEAR(video->time, 59.0 / 30, 0.002);
}

TEST_F(VideoMpegTest, SetLoopLeavesPausedAsItWas) {
  create("colours_mpeg1_silent.mpg", 0);
  video->ops.set_loop(video, 1);
  ASSERT_TRUE(wait_until([&] { return read_u8(&video->loop) == 1; }));
  EXPECT_EQ(read_u8(&video->paused), 1);
}

// ---- the command queue ------------------------------------------------------------------

TEST_F(VideoMpegTest, CommandsQueuedTogetherRunInTheOrderGiven) {
  create("colours_mpeg1_silent.mpg");
  start();
  play_to(0.3);
  close_gate();
  video->ops.set_paused(video, 1);
  video->ops.seek(video, 1.6f);
  video->ops.set_paused(video, 0);  // the last word: playing
  video->ops.set_loop(video, 1);
  video->ops.set_loop(video, 0);
  open_gate();
  drain();
  ASSERT_TRUE(update_until([](f32 t) { return t > 1.5f; }));  // the seek was carried out
  EXPECT_EQ(read_u8(&video->paused), 0);
  EXPECT_EQ(read_u8(&video->loop), 0);
  expect_colour(video->time);
}

TEST_F(VideoMpegTest, AFullQueueRefusesTheCommand) {
  create("colours_mpeg1_silent.mpg", 0);
  close_gate();
  video_mpeg_cmd_t loop = {VIDEO_MPEG_CMD_LOOP, {}};
  for (u32 i = 0; i < VIDEO_MPEG_COMMANDS; ++i) {
    loop.arg.flag = (u8)(i & 1);
    ASSERT_EQ(video_mpeg_push(mpeg(), &loop), 0);
  }
  loop.arg.flag = 1;
  EXPECT_EQ(video_mpeg_push(mpeg(), &loop), -1);
  video->ops.set_paused(video, 0);  // refused too
  EXPECT_EQ(queued(), VIDEO_MPEG_COMMANDS);
  open_gate();
  drain();
  EXPECT_EQ(read_u8(&video->loop), 1);     // the 64th, not the refused one, was last
  EXPECT_EQ(read_u8(&video->paused), 1);  // the refused unpause never ran
}

TEST_F(VideoMpegTest, DestroyGetsThroughAFullQueue) {
  create("colours_mpeg1_silent.mpg", 0);
  close_gate();
  video_mpeg_cmd_t seek = {VIDEO_MPEG_CMD_SEEK, {}};
  for (u32 i = 0; i < VIDEO_MPEG_COMMANDS; ++i) ASSERT_EQ(video_mpeg_push(mpeg(), &seek), 0);
  // Opened once destroy waits for room in the queue, sleeping between tries.
  const u64 sleeps = s_main_sleeps.load();
  std::thread opener([sleeps] {
    EXPECT_TRUE(wait_until([sleeps] { return s_main_sleeps.load() > sleeps; }));
    test_gate_open();
  });
  video->ops.destroy(video);
  video = nullptr;
  opener.join();
}

// ---- sound ------------------------------------------------------------------------------

TEST_F(VideoMpegTest, SoundSamplesReachTheMixer) {
  create("colours_mpeg1.mpg");
  EXPECT_EQ(video->channels, 2u);
  EXPECT_EQ(video->sample_rate, 44100u);
  EXPECT_EQ(video->sample_format, (u32)AUDIO_FORMAT_F32);
  ASSERT_NE(video->sound_stream, VIDEO_NO_STREAM);
  audio_stream_t* stream = s_audio->streams[video->sound_stream].stream;
  EXPECT_EQ(stream->start_threshold, (u32)VIDEO_MPEG_START_FRAMES);
  EXPECT_NE(s_audio->streams[video->sound_stream].voice, 0u);

  start();
  play_to(0.2);
  // The 440 Hz tone, resampled to the mixer's 48 kHz: about 37 swings between
  // the two signs in 2,048 frames, after the encoder's near-silent start.
  std::vector<float> out(2 * 2048);
  s_audio->engine->mix(out.data(), 2048);
  s_audio->engine->mix(out.data(), 2048);
  f32 peak = 0;
  u32 swings = 0;
  i32 sign = 0;
  for (u32 i = 0; i < 2048; ++i) {
    f32 left = out[2 * i];
    peak = fmaxf(peak, fabsf(left));
    i32 now = left > 0.01f ? 1 : left < -0.01f ? -1 : sign;
    if (sign != 0 && now != sign) ++swings;
    sign = now;
  }
  EXPECT_GT(peak, 0.03f);
  EXPECT_NEAR((f64)swings, 2048.0 / 48000 * 440 * 2, 3.0);
}

TEST_F(VideoMpegTest, AFileWithoutSoundPlaysWithoutAStream) {
  create("colours_mpeg1_silent.mpg");
  EXPECT_EQ(video->sound_stream, VIDEO_NO_STREAM);
  EXPECT_EQ(video->channels, 0u);
  EXPECT_EQ(video->sample_rate, 0u);
  EXPECT_EQ(s_audio->stream_pool.count, 0);
  start();
}

// ---- drawing ----------------------------------------------------------------------------

TEST_F(VideoMpegTest, DrawsWithTheVideoMaterialAndThePlanesInShaderOrder) {
  render2d_t* renderer = render2d_init();
  render_list_t* list = render_list_create(16, 4096, nullptr);
  video_draw_params_t params = {renderer, list, 7, 0, 1.0f, {}};
  for (u32 i = 0; i < 4; ++i) params.corners[i] = {(f32)(i & 1) * 480, (f32)(i >> 1) * 270, 0, (f32)(i & 1), (f32)(i >> 1), 0xFFFFFFFFu};

  create("colours_mpeg1_silent.mpg");
  video->ops.draw(video, &params);  // before the first picture: nothing
  start();
  video->ops.draw(video, &params);  // without a material "video": nothing
  EXPECT_EQ(list->count, 0u);

  material_table_t* materials = &renderer->materials;
  u32 index = materials->count++;
  materials->name_hashes[index] = hash_name("video");
  materials->materials[index].index = index;
  params.material = -1;  // not read by this backend
  video->ops.draw(video, &params);
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(render_key_material(list->keys[0]), index);
  EXPECT_EQ(render_key_texture(list->keys[0]), mpeg()->textures[VIDEO_MPEG_Y]);
  const video_cmd_t* cmd = (const video_cmd_t*)(list->data + RENDER_CMD_HEADER);
  EXPECT_EQ(cmd->textures[0], mpeg()->textures[VIDEO_MPEG_Y]);
  EXPECT_EQ(cmd->textures[1], mpeg()->textures[VIDEO_MPEG_CB]);
  EXPECT_EQ(cmd->textures[2], mpeg()->textures[VIDEO_MPEG_CR]);
  EXPECT_EQ(cmd->corners[3].u, 1.0f);  // corners as given
  EXPECT_EQ(cmd->corners[3].x, 480.0f);

  render_list_destroy(list);
  render2d_destroy(renderer);
}

// ---- inert videos -----------------------------------------------------------------------

TEST_F(VideoMpegTest, FilesThatDoNotPlayGiveAnInertVideo) {
  EXPECT_EQ(video_mpeg_create(nullptr), nullptr);
  video_desc_t no_name = {nullptr, 0, 1, 1.0f};
  EXPECT_EQ(video_mpeg_create(&no_name), nullptr);

  // A missing file, and a WebM file, which is no program stream.
  for (const char* name : {"missing.mpg", "colours_vp8.webm"}) {
    create(name);
    EXPECT_EQ(mpeg()->worker, nullptr) << name;
    s_now = 1.0;
    update();
    EXPECT_EQ(mpeg()->textures[0], GFX_NONE) << name;
    EXPECT_EQ(read_u8(&video->done), 0) << name;
    video->ops.set_paused(video, 0);
    video->ops.destroy(video);
    video = nullptr;
  }
}

}  // namespace
