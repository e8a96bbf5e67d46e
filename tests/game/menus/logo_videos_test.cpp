// The logo videos at start-up: the sequence, the hold-to-skip ring, the
// invite, the attract trailer and the intro's 50-second mark.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string.h>

#include <string>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "input/input.h"
#include "menus/fullscreen_video.h"
#include "menus/menus.h"
#include "net/net.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "temp_dir.h"
#include "video/video.h"

namespace {

const char* const k_logo_files[] = {"video/corvane.webm", "video/vesmor_logo.webm", "video/lumetric.webm",
                                    "video/quessa_intro.webm"};

// A folder mounted in front of the archive, so that a test replaces shipped files.
struct overlay_t {
  temp_dir_t dir;
  overlay_t() {
    mkdir(dir.path("video").c_str(), 0755);
    fs_mount(fs_mount_directory(dir.root.c_str(), nullptr), "overlay", "/", FS_MOUNT_FIRST | FS_MOUNT_READ);
  }
  void put(const char* name, const char* bytes) {
    FILE* f = fopen(dir.path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(bytes, f);
    fclose(f);
  }
};

// The file system keeps a mount for the whole process and refuses a second
// one of the same name, so the tests of this program share one overlay.
overlay_t& shared_overlay() {
  static overlay_t overlay;
  return overlay;
}

class LogoVideos : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_play_logos(true);
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_EQ(s_game.mode, (u32)GAME_MODE_LOGOS);
  }
  const fullscreen_video_t& player() { return s_fullscreen_video; }
  // Ticks until the player's frame counter reaches `frame` in the current video.
  void to_frame(u32 frame) {
    while (player().frame_counter < frame && player().state == 1) harness_ticks(1);
  }
  // The first logo starts over at its end, so only a skip moves the sequence on.
  void loop_first_logo() {
    ASSERT_NE(player().video, nullptr);
    player().video->ops.set_loop(player().video, 1);
  }
  void hold(u32 key, u32 frames) {
    harness_key(key, true);
    harness_ticks(frames);
    harness_key(key, false);
  }
};

TEST_F(LogoVideos, TheShippedLogosPlayOutIntoTheTitle) {
  EXPECT_EQ(player().sequence_index, 0u);
  ASSERT_NE(player().video, nullptr);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_TITLE; }));
  EXPECT_EQ(player().sequence_active, 0);
  EXPECT_EQ(player().state, 0u);
  EXPECT_EQ(player().video, nullptr);
  EXPECT_GT(s_game.frame, 4u * 60u) << "four videos of 1.5 to 3 seconds played";
}

TEST_F(LogoVideos, DamagedFilesReachTheTitleOnTheFourthFrame) {
  overlay_t& overlay = shared_overlay();
  for (const char* name : k_logo_files) overlay.put(name, "not a video");
  // Restart the sequence over the damaged files, as the game's init starts it.
  logo_sequence_init(nullptr);
  const u32 first = s_game.frame;
  for (u32 frame = 1; frame <= 3; ++frame) {
    harness_ticks(1);
    EXPECT_EQ(s_game.mode, (u32)GAME_MODE_LOGOS) << frame;
    EXPECT_EQ(player().sequence_index, frame) << "each damaged video ends on its first frame";
  }
  harness_ticks(1);
  EXPECT_EQ(s_game.frame - first, 4u);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_TITLE);
  EXPECT_EQ(player().sequence_active, 0);
  for (const char* name : k_logo_files) remove(overlay.dir.path(name).c_str());
}

TEST_F(LogoVideos, AcceptHeldFromTheStartNeverSkips) {
  loop_first_logo();
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(SKIP_RING_DELAY + SKIP_RING_FRAMES + 10);
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_EQ(player().sequence_index, 0u) << "no fresh press was seen after frame 30";
  EXPECT_EQ(player().hold_counter, 0u);
}

TEST_F(LogoVideos, NoRingBeforeTheThirtyFirstFrame) {
  to_frame(10);
  hold(INPUT_KEY_SPACE, 15);  // a fresh press, released before frame 30
  EXPECT_EQ(player().armed, 0u);
  EXPECT_EQ(player().hold_counter, 0u);
}

TEST_F(LogoVideos, SixtyHeldFramesSkipTheFirstLogoToTheIntro) {
  to_frame(SKIP_RING_DELAY + 1);
  harness_key(INPUT_KEY_SPACE, true);
  harness_ticks(SKIP_RING_FRAMES - 1);
  EXPECT_EQ(player().sequence_index, 0u);
  EXPECT_EQ(player().hold_counter, SKIP_RING_FRAMES - 1);
  harness_ticks(1);
  harness_key(INPUT_KEY_SPACE, false);
  EXPECT_EQ(player().sequence_index, (u32)LOGO_SEQUENCE_INTRO) << "the second and third logos are left out";
  EXPECT_EQ(player().state, 1u);
  EXPECT_EQ(player().frame_counter, 1u);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_LOGOS);
}

TEST_F(LogoVideos, ReleasingResetsTheRingAndAltEnterNeverFillsIt) {
  loop_first_logo();
  to_frame(SKIP_RING_DELAY + 1);
  hold(INPUT_KEY_ESCAPE, 30);
  EXPECT_EQ(player().hold_counter, 30u);
  harness_ticks(1);
  EXPECT_EQ(player().hold_counter, 0u) << "released";
  EXPECT_EQ(player().armed, 1u);

  harness_key(INPUT_KEY_LEFT_ALT, true);
  hold(INPUT_KEY_ENTER, 70);
  harness_key(INPUT_KEY_LEFT_ALT, false);
  EXPECT_EQ(player().hold_counter, 0u);
  EXPECT_EQ(player().sequence_index, 0u);
}

TEST_F(LogoVideos, ThePadsAcceptButtonSkipsToo) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  to_frame(SKIP_RING_DELAY + 1);
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(SKIP_RING_FRAMES);
  harness_pad(pad, 0, 0, 0);
  EXPECT_EQ(player().sequence_index, (u32)LOGO_SEQUENCE_INTRO);
  harness_pad_unplug(pad);
}

TEST_F(LogoVideos, AnInviteDuringALogoShowsTheTitle) {
  to_frame(5);
  net_lobby_t* request = net_pending_online_join();
  ASSERT_NE(request, nullptr);
  snprintf(request->text, sizeof request->text, "a friend's lobby");
  harness_ticks(1);
  memset(request, 0, sizeof *request);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_TITLE);
  EXPECT_EQ(player().sequence_active, 0);
  EXPECT_EQ(player().video, nullptr);
}

TEST_F(LogoVideos, TheTrailerRepeatsUntilItIsSkipped) {
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_TITLE; }));
  harness_ticks(1);  // the cut into the title ends
  game_set_mode(GAME_MODE_ATTRACT, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(player().sequence_index, (u32)LOGO_SEQUENCE_TRAILER);
  ASSERT_NE(player().video, nullptr);
  const f32 length = player().video->duration;
  harness_ticks((u32)(length * 60.0f) * 2 + 30);
  EXPECT_EQ(player().state, 1u) << "the trailer loops";
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_ATTRACT);
  hold(INPUT_KEY_ENTER, SKIP_RING_FRAMES);
  EXPECT_EQ(player().state, 0u);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_TITLE);
}

// A 51-second intro, made here by ffmpeg as two pictures a second of 16 x 16
// with a quiet tone, in place of the shipped one.
TEST_F(LogoVideos, TheIntrosFiftySecondMarkShowsTheTitleWhileItPlaysOn) {
  overlay_t& overlay = shared_overlay();
  const std::string out = overlay.dir.path("video/quessa_intro.webm");
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=blue:s=16x16:r=2:d=51 "
      "-f lavfi -i sine=frequency=200:sample_rate=8000:duration=51 -c:v libvpx -b:v 20k -c:a libvorbis -ac 1 "
      "-f webm '" + out + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  s_fullscreen_video.sequence_index = 2;  // the third logo ends into the intro
  to_frame(SKIP_RING_DELAY + 1);
  hold(INPUT_KEY_ENTER, SKIP_RING_FRAMES);
  ASSERT_EQ(player().sequence_index, (u32)LOGO_SEQUENCE_INTRO);
  ASSERT_NE(player().video, nullptr);
  ASSERT_GT(player().video->duration, 50.5f);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_TITLE; }));
  EXPECT_GE(player().video->time, 49.9f);
  EXPECT_EQ(player().visible, 0);
  EXPECT_EQ(player().state, 1u) << "the intro plays on unseen";
  EXPECT_FALSE(logo_video_showing());
  ASSERT_TRUE(harness_ticks_until([] { return s_fullscreen_video.state == 0; }));
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_TITLE) << "its end shows no second title";
  remove(out.c_str());
}

}  // namespace
