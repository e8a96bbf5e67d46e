// The front end's pictures on OpenGL: a logo frame with the skip ring, the
// title, the main menu, the popup's question and count, the bonus menu with
// its locked item highlighted, game over, and the hero unlock at frame 70.
#include <gtest/gtest.h>

#include "fx/fx_random.h"
#include "harness.h"
#include "input/input.h"
#include "menus/bonus_menu.h"
#include "menus/fullscreen_video.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "platform/platform.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "video/video.h"

namespace {

// Compares the first three channels only, so the top byte never matters, and the tolerance is
// inclusive: with 8, a difference of 8 passes and 9 fails. The wanted literals carry red in the
// lowest byte, so 0x2222E1 is a red and 0x03C1FF a gold.
bool near_colour(u32 c, u32 rgb_want, u32 tolerance) {
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)channel(rgb_want, i);
    if (d > (i32)tolerance || d < -(i32)tolerance) return false;
  }
  return true;
}

i32 count_near(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 rgb_want, u32 tolerance = 8) {
  return harness_picture_count(p, x0, y0, x1, y1, [&](u32 c) { return near_colour(c, rgb_want, tolerance); });
}

class FrontEndGl : public ::testing::Test {
 protected:
  // The seed and the logo switch go in before the start, so the first tick already runs with both.
  // A failed start ends SetUp with a fatal failure, and the test body is then skipped.
  void SetUp() override {
    fx_rand_seed(1);
    harness_play_logos(true);
    ASSERT_TRUE(harness_start_pictures());
  }
  // The tick makes the new mode current before the caller goes on. Tests that set a menu's fields
  // by hand do so after this call, so that entering the mode cannot overwrite them.
  static void cut_to(u32 mode) {
    game_set_mode(mode, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // Releases the skip key and destroys the video through its own ops before the struct is cleared,
  // since clearing first would lose the pointer. A second call finds a null video and skips the
  // destroy.
  static void end_logos() {
    harness_key(INPUT_KEY_ESCAPE, false);
    if (s_fullscreen_video.video) s_fullscreen_video.video->ops.destroy(s_fullscreen_video.video);
    s_fullscreen_video = fullscreen_video_t{};
  }
};

TEST_F(FrontEndGl, ALogoFrameWithTheRingHalfFull) {
  ASSERT_TRUE(harness_ticks_until([] { return s_fullscreen_video.frame_counter > SKIP_RING_DELAY; }));
  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(30);
  // The counter goes up by one for each held tick, from the first one on, so 30 ticks give exactly
  // 30, the half ring the picture needs.
  ASSERT_EQ(s_fullscreen_video.hold_counter, 30u);
  harness_picture_t p = harness_draw_picture();
  // The dump comes before the colour checks, so the picture is there to look at when one of them
  // fails.
  harness_picture_dump(p, "front_end_logo_ring");
  harness_key(INPUT_KEY_ESCAPE, false);
  // The first logo's blue over the whole screen, the gold ring's left half near (430, 220).
  EXPECT_GT(count_near(p, 20, 20, 200, 200, 0x933A1F, 24), 30000);
  // Half a turn clockwise from the top: the right half of the ring is gold, the left half not yet.
  EXPECT_GT(count_near(p, 431, 208, 444, 232, 0x03C1FF, 24), 20) << "the gold sweep";
  // The same 13 by 24 box as above, mirrored about x = 430. Up to 3 stray pixels are allowed where
  // the sweep's edge meets the middle.
  EXPECT_LT(count_near(p, 416, 208, 429, 232, 0x03C1FF, 24), 4);
}

TEST_F(FrontEndGl, TheTitleAtFullBloom) {
  end_logos();
  cut_to(GAME_MODE_TITLE);
  harness_ticks(80);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "front_end_title");
  EXPECT_GT(count_near(p, 180, 60, 300, 180, 0x03C1FF, 30), 500) << "the gold circle";
  EXPECT_GT(count_near(p, 150, 230, 330, 252, 0xFFFFFF, 10), 50) << "the prompt";
  EXPECT_GT(count_near(p, 0, 0, 60, 60, 0x000000, 4), 3000) << "over black";
}

TEST_F(FrontEndGl, TheMainMenuWithThePortraitIn) {
  end_logos();
  cut_to(GAME_MODE_MAIN_MENU);
  s_main_menu.portrait = 4;  // red
  harness_ticks(200);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "front_end_main_menu");
  // The highlight may be gold or white at this tick, so both are counted. No pixel counts twice:
  // the gold's blue channel reaches at most 3 + 40 = 43, the white's starts at 245.
  EXPECT_GT(count_near(p, 300, 110, 460, 142, 0x03C1FF, 40) + count_near(p, 300, 110, 460, 142, 0xFFFFFF, 10), 100)
      << "the highlighted story item";
  // This box overlaps the story item's rows, but its highlight stays out: light grey accepts 190
  // to 210 per channel, and white starts at 245.
  EXPECT_GT(count_near(p, 300, 120, 460, 222, 0xC8C8C8, 10), 300) << "the other items in light grey";
  EXPECT_GT(count_near(p, 20, 160, 110, 260, 0x2222E1, 30), 2000) << "the red portrait at the bottom left";
  EXPECT_GT(count_near(p, 0, 0, 480, 30, 0x531133, 10), 2000) << "the purple band at the top";
  EXPECT_GT(count_near(p, 115, 125, 300, 175, 0x762F4C, 40), 500) << "level 35's headquarters behind the menu";
}

TEST_F(FrontEndGl, ThePopupCountsThenAsks) {
  end_logos();
  cut_to(GAME_MODE_MAIN_MENU);
  s_game.continues = 3;
  popup_params_t params = {nullptr, "Continue?", "Continues Remaining: 3", 5, -1, POPUP_KIND_CONTINUE, 1, 0, 1};
  popup_open(&params);
  harness_ticks(10);
  harness_picture_t count = harness_draw_picture();
  harness_picture_dump(count, "front_end_popup_count");
  EXPECT_GT(count_near(count, 140, 116, 340, 154, 0x531133, 8), 2000) << "the purple panel 40 high";
  // The same rows, 90 to 110, must be empty now and hold more than 300 panel pixels once the
  // question is up, which tells the two panel heights apart.
  EXPECT_EQ(count_near(count, 140, 90, 340, 110, 0x531133, 8), 0) << "nothing above it";
  harness_ticks(150);
  harness_picture_t question = harness_draw_picture();
  harness_picture_dump(question, "front_end_popup_question");
  EXPECT_GT(count_near(question, 140, 90, 340, 110, 0x531133, 8), 300) << "the taller question panel";
  EXPECT_GT(count_near(question, 240, 100, 340, 200, 0x00C8FF, 10), 20) << "the orange yes";
  popup_close();
}

TEST_F(FrontEndGl, TheBonusMenuWithTheLockedItemHighlighted) {
  end_logos();
  // Set before the reset and the cut, so that both already run with five unlocked.
  s_game.num_unlocked_vigilors = 5;
  bonus_menu_reset();
  cut_to(GAME_MODE_BONUS);
  s_bonus_menu.cursor = BONUS_SPEED_RUN;
  harness_ticks(2);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "front_end_bonus");
  EXPECT_GT(count_near(p, 100, 80, 380, 190, 0x531133, 8), 5000) << "the purple panel";
  EXPECT_GT(count_near(p, 150, 140, 330, 160, 0x006B7F, 12), 20) << "the dark yellow of the locked highlight";
  // Wide as it is, the tolerance still rejects plain black: the wanted blue is 72, so a pixel
  // needs at least 32.
  EXPECT_GT(count_near(p, 0, 0, 60, 60, 0x481030, 40), 1000) << "the bolts backdrop, dimmed";
}

TEST_F(FrontEndGl, GameOverAndTheHeroUnlockAtSeventy) {
  end_logos();
  cut_to(GAME_MODE_GAME_OVER);
  harness_ticks(5);
  harness_picture_t over = harness_draw_picture();
  harness_picture_dump(over, "front_end_game_over");
  EXPECT_GT(count_near(over, 60, 236, 420, 270, 0xFFFFFF, 10), 100) << "the prompt at the bottom";
  EXPECT_EQ(count_near(over, 0, 0, 480, 220, 0xFFFFFF, 10), 0);

  cut_to(GAME_MODE_HERO_UNLOCK);
  while (s_hero_unlock_screen.frames < 70) harness_ticks(1);
  harness_picture_t unlock = harness_draw_picture();
  harness_picture_dump(unlock, "front_end_hero_unlock");
  // The two band colours cannot both match one pixel: at tolerance 40 the first needs a blue of
  // 212 or more, the second ends at 206.
  EXPECT_GT(count_near(unlock, 0, 0, 480, 10, 0xFC148C, 40) + count_near(unlock, 0, 0, 480, 10, 0xA61761, 40), 1000)
      << "the top bands";
  // The green portrait at the bottom right, two thirds into its white flash.
  EXPECT_GT(harness_picture_count(unlock, 380, 130, 480, 270,
                                  [](u32 c) { return red(c) > 150 && green(c) > 180 && blue(c) > 150; }),
            5000);
}

}  // namespace
