// The headquarters backdrop and the palace's titles: the backdrop's layers
// and their scroll, the camera following the real main menu's cursor, the
// enter command's cue and the flight that asks once for the mentor's stage,
// the road from the save slots' new game through the flight, and the titles
// that fade once the camera stops and load the next story level once, in the
// vehicle mode only (never behind the game-over screen).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "players/players.h"
#include "save/settings.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

// WAITING is a value of a record's state; the other names are values of its type.
enum : i32 { ENTER_COMMAND = 17, TITLES = 231, HALDRUM = 237, BRAINLESS = 355, LATCH = 119, WAITING = 3000 };
enum : i32 { FILLER = 238 };  // any type: the pool is filled, no tick runs it

// The alpha goes in the top byte over a zero colour: black(4) is 0x04000000.
constexpr u32 black(u32 a) { return a << 24; }

// Returns the lowest slot that matches. A record counts only while its state is above 0, so -1
// means that none of this type is in use.
i32 find_type(i32 type) {
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == type) return i;
  }
  return -1;
}

// The sandbox without vehicles: no vehicle for the camera to follow, so it
// stands where the objects put it.
class HeadquartersBackdrop : public SandboxTest {
 protected:
  // The base class sets up first, then the scene without vehicles is entered. A test that needs
  // another camera position enters a scene of its own again.
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(sandbox_enter(still()));
  }
  static sandbox_scene_t still() {
    sandbox_scene_t scene;
    scene.vehicles = 0;
    return scene;
  }
  // The draws are recorded under the tick that made them and the counter has already moved on, so
  // the latest frame is sandbox_tick() - 1. At least one sandbox_run must come before this.
  static std::vector<sandbox_draw_t> last(const char* name) {
    return sandbox_sprite_draws(name, sandbox_tick() - 1, 0, 0, -1, ss_sprite_bank);
  }
  // Collects the latest frame's black rectangles that reach the corner (480, 270). The mask drops
  // the alpha, so a shade that is still fully transparent counts too; the fade test needs this for
  // its first frame, where the colour is 0.
  static std::vector<sandbox_draw_t> black_screens() {
    std::vector<sandbox_draw_t> out;
    for (const sandbox_draw_t& d : sandbox_record().draws) {
      if (d.tick == sandbox_tick() - 1 && d.kind == SANDBOX_DRAW_RECT && (d.colour & 0x00FFFFFFu) == 0 &&
          d.x2 == 480 && d.y2 == 270) {
        out.push_back(d);
      }
    }
    return out;
  }
};

// One layer: its anchor, the offset below it, its scroll for clock t and its depth below the far key.
struct layer_case_t {
  const char* name;
  f32 anchor_y, anchor_z, below;
  f32 (*scroll)(f32 t);  // nullptr: drawn once at 240
  i32 depth;             // below the far key F; negative: the fixed key 100
};

const layer_case_t k_layers[] = {
    {"backgrounds/command_bkg_01", -20000, -2992, 30, [](f32 t) { return fmodf(t / 5 + 783, 640); }, 1},
    {"backgrounds/command_bkg_03", -20000, -2992, 0, nullptr, 2},
    {"backgrounds/command_bkg_sky_bottom", 700, -992, 0, [](f32 t) { return fmodf(t, 640); }, 3},
    {"backgrounds/command_bkg_sky_mid", 300, -2242, 0, [](f32 t) { return fmodf(2 * t + 200, 640); }, 4},
    {"backgrounds/command_bkg_sky_top", 2800, -2992, 0, [](f32 t) { return fmodf(3 * t + 400, 640); }, -1},
};

TEST_F(HeadquartersBackdrop, BothBackdropsTileTheirLayersAtTheirOwnScroll) {
  // What the clock gains per frame, the one number that differs between the two backdrops here:
  // after 5 frames it stands at 0.5 for the first and 1.25 for the second.
  const struct {
    i32 type;
    f32 step;
  } k_backdrops[] = {{HALDRUM, 0.1f}, {BRAINLESS, 0.25f}};
  for (const auto& b : k_backdrops) {
    sandbox_scene_t scene = still();
    scene.camera_y = 7000;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 slot = sandbox_add({.type = b.type});
    sandbox_run(5);
    const f32 t = s_mobj[slot].fmisc3;
    EXPECT_NEAR(t, 5 * b.step, 1e-4f) << b.type;
    // The depth keys count down from this one, which depends on the draw distance: the first layer
    // expects far - 1 and the fourth far - 4, while the last keeps 100 whatever the distance.
    const i32 far = (i32)(16384 - 0.2f * ss_draw_distance);
    for (const layer_case_t& c : k_layers) {
      const std::vector<sandbox_draw_t> d = last(c.name);
      ASSERT_EQ(d.size(), c.scroll ? 2u : 1u) << b.type << " " << c.name;
      const f32 x = 240 + (c.scroll ? c.scroll(t) : 0);
      const f32 y = sandbox_project(0, c.anchor_y, c.anchor_z).sy + c.below;
      EXPECT_NEAR(d[0].x, x, 0.01f) << c.name;
      EXPECT_NEAR(d[0].y, y, 0.01f) << c.name;
      if (c.scroll) {
        EXPECT_NEAR(d[1].x, x - 640, 0.01f) << c.name << ": its copy to the left";
      }
      EXPECT_EQ(d[0].depth, c.depth < 0 ? 100 : far - c.depth) << c.name;
    }
    if (b.type == BRAINLESS) {
      EXPECT_EQ(s_mobj[slot].state, 1) << "the brainless copy never leaves its first state";
      EXPECT_EQ(s_mcam[0].x, 0) << "nor moves the camera";
    }
  }
}

TEST_F(HeadquartersBackdrop, AnEnterCommandPlacedFirstCuesTheFlightWhichAsksOnceForTheMentorsStage) {
  sandbox_add({.type = ENTER_COMMAND});  // the lower slot: it looks before the backdrop has come to wait
  const i32 hq = sandbox_add({.type = HALDRUM});
  sandbox_run(1);

  EXPECT_EQ(s_mobj[hq].state, WAITING);
  EXPECT_EQ(s_mcam[mcam_active_index()].x, 14900);
  EXPECT_EQ(s_mcam[mcam_active_index()].y, 7000);
  sandbox_run(1);
  ASSERT_EQ(s_mobj[hq].state, 3) << "cued on the next frame";
  // The start of the flight's curve, read once the cue has come and before the first step, since
  // each later position is worked out from it.
  const f32 tx = s_mobj[hq].tx, ty = s_mobj[hq].ty, tz = s_mobj[hq].tz;
  EXPECT_EQ(ty, 7000);
  // The flight follows its curve; the switch is asked for on the first frame within 2780 of Y 2400.
  i32 asked_at = -1, frames = 0;
  for (; frames < 200 && super_scaler_current_level() != 5; ++frames) {
    // The frame places the camera with the parameter it finds and only then advances it, so u has
    // to be read before the run. At 0.007 a frame it takes 143 steps to reach 1, where it is held.
    const f32 u = s_mobj[hq].tr;
    const bool was_asked = s_mobj[hq].misc3 != 0;
    sandbox_run(1);
    // Once level 5 is current the flight is over, and the checks below no longer apply to this
    // slot.
    if (super_scaler_current_level() == 5) break;
    const mcam_t& cam = s_mcam[mcam_active_index()];
    // A quadratic curve through a start, a control and an end point. Y starts at 7000 with its
    // control at 15000 and its end at 2400, so it first rises: at u = 0.5 it is 1750 + 7500 + 600
    // = 9850.
    EXPECT_NEAR(cam.x, (1 - u) * (1 - u) * tx + 2 * (1 - u) * u * -180 + u * u * -180, 0.05f) << frames;
    EXPECT_NEAR(cam.y, (1 - u) * (1 - u) * ty + 2 * (1 - u) * u * (ty + 8000) + u * u * 2400, 0.05f) << frames;
    EXPECT_NEAR(cam.z, (1 - u) * (1 - u) * tz + 2 * (1 - u) * u * -1930 + u * u * -2180, 0.05f) << frames;
    EXPECT_NEAR(s_mobj[hq].tr, fminf(u + 0.007f, 1), 1e-5f);
    // The frame on which the flag goes up. At u = 0.875 Y is about 5228, still 2828 from 2400; at
    // u = 0.882 it is about 5087, which is 2687 away and inside the limit.
    if (!was_asked && s_mobj[hq].misc3 != 0) {
      asked_at = frames;
      EXPECT_LT(fabsf(cam.y - 2400), 2780);
      EXPECT_TRUE(s_game.transition_active);
      EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
      EXPECT_EQ(s_game.transition_to_arg, 5);
      EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_FADE);
      EXPECT_EQ(s_game.transition_frames, 60);
    } else if (!was_asked) {
      EXPECT_GE(fabsf(cam.y - 2400), 2780) << frames;
    }
    if (asked_at >= 0 && frames - asked_at < 16) {
      // The asking frame itself already counts: 16 on it, 240 on the fifteenth frame, and 255 on
      // the sixteenth, where 256 is capped.
      EXPECT_EQ(s_mobj[hq].misc6, std::min(16 * (frames - asked_at + 1), 255)) << "sixteen a frame";
    }
  }
  ASSERT_GT(asked_at, 0);
  EXPECT_EQ(super_scaler_current_level(), 5) << "the transition's half-way frame starts the mentor's stage";
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_VEHICLE);
}

TEST_F(HeadquartersBackdrop, TheTitlesFadeOnceTheCameraStopsAndLoadTheNextLevelOnceForTwo) {
  // Two titles at the same place run through the fade in step, so both come to the level start on
  // the same frame and only one may carry it out.
  for (i32 k = 0; k < 2; ++k) sandbox_add({.type = TITLES, .x = 0, .y = -1200, .z = -500});
  for (i32 k = 0; k < 64; ++k) {
    sandbox_run(1);
    const std::vector<sandbox_draw_t> shades = black_screens();
    ASSERT_EQ(shades.size(), 2u) << k;
    // The shade is drawn before its alpha grows by 4: frame 0 draws 0 and frame 63 draws 252. The
    // value after the last frame would be 256 and is held at 255.
    EXPECT_EQ(shades[0].colour, black((u32)(4 * k))) << k;
    ASSERT_EQ(last("text/intro_00").size(), 2u);
    ASSERT_EQ(last("text/intro_01").size(), 2u);
  }
  EXPECT_EQ(s_mobj[find_type(TITLES)].misc6, 255) << "full black after 64 frames";
  sandbox_run(8);
  EXPECT_EQ(sandbox_record().levels_started, 0);
  sandbox_run(1);
  EXPECT_EQ(sandbox_record().levels_started, 1) << "nine frames after full black";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, LATCH), 1) << "the second titles found the latch";
  EXPECT_EQ(s_game.progress, 1);
}

TEST_F(HeadquartersBackdrop, TheTitlesStayWhileTheCameraMovesAndTheSecondFadesInNearTheCamera) {
  const i32 titles = sandbox_add({.type = TITLES, .x = 0, .y = -1200, .z = -500});
  for (u32 k = 0; k < 150; ++k) {
    // Each callback belongs to one tick, so the camera moves on every frame of the run, 150 times
    // 8 = 1200 in all, and never gives the fade a still frame to begin on. Both cameras move, so
    // it does not matter which is active.
    sandbox_at(k, [] {
      for (mcam_t& c : s_mcam) c.y -= 8;
    });
  }
  sandbox_run(150);
  EXPECT_TRUE(black_screens().empty());
  EXPECT_EQ(s_mobj[titles].misc6, 0);
  EXPECT_EQ(s_mobj[titles].misc7, 255) << "the first picture at full opacity";
  EXPECT_EQ(s_mobj[titles].misc5, 255) << "the second faded in while the first was near";
  const std::vector<sandbox_draw_t> second = last("text/intro_01");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].colour >> 24, 255u);
  EXPECT_EQ(sandbox_record().levels_started, 0);
}

TEST_F(HeadquartersBackdrop, AFlightAndTheTitlesReplayToOneHashAndSaveAgainToTheSameBytes) {
  sandbox_add({.type = HALDRUM});
  sandbox_add({.type = TITLES, .x = 0, .y = -1200, .z = -500});
  // Placed at tick 3, when the backdrop is already waiting, so the replayed frames cover both the
  // wait and a part of the flight.
  sandbox_at(3, [] { sandbox_add({.type = ENTER_COMMAND}); });
  replay_check(60, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// The real menus, with their own level scripts behind them.
class HeadquartersScreens : public ::testing::Test {
 protected:
  // The steps build on each other, and a failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    harness_reset_game();
  }
  static void cut_to(u32 mode) {
    game_set_mode(mode, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // The key is down for exactly one tick. Its release is set after that tick, so a caller must run
  // another one before pressing again, or the two presses run together.
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
  }
};

TEST_F(HeadquartersScreens, TheMainMenusCameraClosesATwelfthOfTheGapToTheCursorsHeight) {
  cut_to(GAME_MODE_MAIN_MENU);
  harness_ticks(150);  // the menu has slid in and the view settled
  const i32 hq = find_type(HALDRUM);
  ASSERT_GE(hq, 0) << "level 35's script placed the headquarters";
  EXPECT_EQ(s_mobj[hq].state, WAITING);
  const mcam_t& cam = s_mcam[mcam_active_index()];
  EXPECT_EQ(cam.x, 14900);
  EXPECT_EQ(cam.y, 7000);
  EXPECT_NEAR(cam.z, -2280, 1) << "the first item: the lowest view";
  press(INPUT_KEY_DOWN);
  harness_ticks(20);
  // Read after 20 ticks, so that the cursor has come to rest: the steps below treat the fraction
  // as constant.
  const f32 f = main_menu_cursor_fraction();
  ASSERT_GT(f, 0);
  for (i32 k = 0; k < 10; ++k) {
    const f32 before = cam.z;
    harness_ticks(1);
    // The height aimed at is f * 200 - 2280. With f = 0.5 that is -2180, and a camera at -2280
    // moves 100 / 12 = 8.33 on the first tick, then less each time as the gap shrinks.
    EXPECT_NEAR(cam.z, before + (f * 200 - 2280 - before) / 12, 0.01f) << k;
  }
  harness_ticks(200);
  EXPECT_NEAR(cam.z, f * 200 - 2280, 0.5f);
}

TEST_F(HeadquartersScreens, ANewGameFromTheSaveSlotsFliesFromTheHeadquartersIntoTheMentorsStage) {
  // Slot 0 must be empty, or Enter on it would not begin a new game.
  players_reset();
  save_slot_erase(0);
  s_main_menu.cursor = MAIN_MENU_STORY;  // the menu keeps its cursor from an earlier visit
  cut_to(GAME_MODE_MAIN_MENU);
  // Enter on the story item, then on the first (empty) slot.
  for (i32 t = 0; t < 300 && !save_slots_is_open(); t += 20) press(INPUT_KEY_ENTER), harness_ticks(19);
  ASSERT_TRUE(save_slots_is_open());
  harness_ticks(20);
  const i32 hq = find_type(HALDRUM);
  ASSERT_GE(hq, 0);
  ASSERT_EQ(s_mobj[hq].state, WAITING);
  press(INPUT_KEY_ENTER);
  harness_ticks(1);
  EXPECT_GE(find_type(ENTER_COMMAND), 0) << "the new game spawned the enter command";
  EXPECT_EQ(s_mobj[hq].state, 3) << "which cued the flight";
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_MAIN_MENU) << "the menu stays while the camera flies";
  // The mode alone is not enough: the wait also needs the transition to have ended and level 5 to
  // be current.
  ASSERT_TRUE(harness_ticks_until([] {
    return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active && super_scaler_current_level() == 5;
  })) << "the flight's switch into the mentor's stage";
  EXPECT_EQ(s_game.save_slot, 0);
}

TEST_F(HeadquartersScreens, TheEnterCommandTakesTheFirstFreeSlotAndNoneOfAFullPool) {
  cut_to(GAME_MODE_MAIN_MENU);
  mobj_clear_all();
  for (i32 i = 0; i < 3; ++i) mobj_spawn(FILLER, 0, 0, 0, 0, 0, 0, 0, 0);
  // Opens a gap below slot 2, so that taking the first free slot differs from adding behind the
  // last one used.
  mobj_clear(1);
  mobj_spawn_enter_command();
  EXPECT_EQ(s_mobj[1].type, ENTER_COMMAND);
  EXPECT_EQ(s_mobj[1].state, 1);
  EXPECT_EQ(s_mobj[1].x, 0);
  // Spawning returns a negative slot once the pool is full, which ends the loop.
  while (mobj_spawn(FILLER, 0, 0, 0, 0, 0, 0, 0, 0) >= 0) {
  }
  std::vector<u8> before(sizeof s_mobj);
  memcpy(before.data(), s_mobj, sizeof s_mobj);
  mobj_spawn_enter_command();
  EXPECT_EQ(memcmp(before.data(), s_mobj, sizeof s_mobj), 0) << "a full pool is left as it was";
  mobj_clear_all();
}

TEST_F(HeadquartersScreens, BehindTheGameOverScreenTheTitlesFadeButStartNoLevel) {
  // Set to 0 so that the check at the end can tell whether a level start moved the story on.
  s_game.progress = 0;
  cut_to(GAME_MODE_GAME_OVER);
  ASSERT_EQ(super_scaler_current_level(), 34);
  const i32 titles = find_type(TITLES);
  ASSERT_GE(titles, 0) << "level 34's script placed the titles";
  harness_ticks(100);
  EXPECT_EQ(s_mobj[titles].misc6, 0) << "no fade while the camera flies in";
  // Long enough for the camera to stop, for the 64 frames of the fade and for the nine after it
  // that start a level in the sandbox, so the checks below do not pass merely by looking too
  // early.
  harness_ticks(300);
  EXPECT_NEAR(s_mcam[mcam_active_index()].y, -980, 1) << "the camera stopped before the second picture";
  EXPECT_EQ(s_mobj[titles].misc5, 255) << "which faded in once the camera passed the first";
  EXPECT_EQ(s_mobj[titles].misc6, 255) << "faded to black";
  EXPECT_GE(s_mobj[titles].misc8, 10);
  EXPECT_EQ(find_type(LATCH), -1);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_GAME_OVER);
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_EQ(s_game.progress, 0);
  EXPECT_EQ(super_scaler_current_level(), 34);
}

}  // namespace
