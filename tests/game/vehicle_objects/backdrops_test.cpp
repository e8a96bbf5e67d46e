// Backgrounds, scenery, mist and the sea in the sandbox: the disc ring's
// count and its guards, the crossfade of picture and colours, the light
// shaft's dark pause, the texture strip's end, the ember's band, the bend
// sign on level 1 and shot down; the mist's picture sequence, its fade with
// distance and its end on the desert arch; the sea's strips, their colours
// and waves; damaged records; and a scene of them replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "draw/draw.h"
#include "harness.h"
#include "object_sandbox.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

// These are the numbers an object carries in its type field. Slots are used again after an object
// ends, so the tests check type and state together, not the slot alone.
enum : i32 {
  OCEAN = 96,
  DEBRIS_SIGN = 125,
  RING = 135,
  BEACH = 139,
  CROSSFADE = 144,
  BACKGROUND = 157,
  TURN_SIGN = 168,
  EMBERS = 177,
  KX_FOG = 178,
  KX_FOG_COLORED = 179,
  WATER_WAVE = 341,
  TEXTURE_RECT = 345,
  TEXTURE_RECT_EXT = 346,
  HALVEX_FOG = 349,
  LIGHT_SHAFT = 354,
  BACKGROUND_2 = 362,
};

// Most tests here step the object loop by itself through walk_drawn and read the commands in
// render queue 4. Tests with shots, scheduled events or replays go through the sandbox's own run
// instead.
class Backdrops : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Set after the base fixture's start. Expected values depend on it: mist at 2000 ahead is half
    // way, so it fades to half its opacity.
    ss_draw_distance = 4000;
  }
  // Counts by type over the whole table, for objects that others create and whose slot the test
  // can't know, such as the sea's waves.
  static i32 live_of(i32 type) {
    i32 n = 0;
    for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type;
    return n;
  }
  // One walk of the object loop alone; the commands it put into the world queue.
  static u32 walk_drawn() {
    render_list_t* queue = render_queue_get(4);
    // Emptied first, so that the returned count belongs to this walk alone.
    render_list_clear(queue);
    mobj_update_all(0);
    // The object loop doesn't advance the frame, so it is done here, after the update: once a walk
    // returns, the frame it played is s_game.frame - 1.
    s_game.frame += 1;
    return queue->count;
  }
  static void walk(i32 n) {
    for (i32 k = 0; k < n; ++k) walk_drawn();
  }
  // Forward is towards smaller y, so camera_y() - 1000 is ahead of the camera and camera_y() + 10
  // just behind it.
  static f32 camera_y() { return s_mcam[mcam_active_index()].y; }
  // Gives the k-th command of the last walk, or null past the end. The pointer leads into the
  // queue's own data and goes stale with the next walk, which clears the queue.
  static const sprite_cmd_t* command(u32 k) {
    render_list_t* queue = render_queue_get(4);
    if (k >= queue->count) return nullptr;
    // The sort key holds the command's offset in the data; the sprite's fields begin after the
    // function pointer stored in front of them.
    return (const sprite_cmd_t*)(queue->data + render_key_offset(queue->keys[k]) + sizeof(render_cmd_fn));
  }
};

// One disc is drawn at each angle 0, step, 2 x step and so on below 2 pi. A step of 0.5 reaches
// 6.0 at the thirteenth disc, 6.27 still fits a second one and 7 leaves just the first. Zero,
// negative and NaN steps would not end such a loop and draw none, and 1000 caps a tiny step.
TEST_F(Backdrops, ARingDrawsOneDiscPerStepOfAFullTurn) {
  struct case_t {
    f32 step;
    u32 discs;
  } cases[] = {{0.5f, 13}, {7, 1}, {0, 0}, {-0.5f, 0}, {NAN, 0}, {1e-6f, 1000}, {6.27f, 2}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.step);
    const i32 ring = sandbox_add({.type = RING,
                                  .y = camera_y() - 1000,
                                  .vx = 40,
                                  .vy = 40,
                                  .vz = c.step,
                                  .r = 200,
                                  .tx = 200,
                                  .ty = 100,
                                  .tz = 50});
    EXPECT_EQ(walk_drawn(), c.discs);
    // A ring doesn't remove itself, so without this its discs would add to the next case's count.
    mobj_clear(ring);
  }
  const i32 behind = sandbox_add({.type = RING, .y = camera_y() + 10, .vx = 40, .vy = 40, .vz = 0.5f, .r = 200});
  EXPECT_EQ(walk_drawn(), 0u) << "only while ahead of the camera";
  EXPECT_TRUE(live(behind, RING)) << "never removed";
}

// The values fit red x (0.75 + 0.25 sin a) with a red of 200, and red is the lowest byte of the
// colour. A step of a quarter turn puts one disc at each extreme, in drawing order from a = 0.
TEST_F(Backdrops, TheRingsFarSideIsTheBrightest) {
  sandbox_add({.type = RING,
               .y = camera_y() - 1000,
               .vx = 40,
               .vy = 40,
               .vz = 1.5707963f,
               .r = 200,
               .tx = 200,
               .ty = 100,
               .tz = 50});
  ASSERT_EQ(walk_drawn(), 4u);
  // a = 0, pi/2, pi, 3pi/2: the far side (sin a = 1) full, the near side half, the sides three quarters.
  const u32 reds[] = {150, 200, 150, 100};
  for (u32 k = 0; k < 4; ++k) {
    ASSERT_NE(command(k), nullptr);
    EXPECT_NEAR((f64)(command(k)->colour & 255), reds[k], 1.0) << k;
  }
}

// Three objects cover three ways to use a crossfade: health -1 fades colours alone, a picture
// number swaps the background as well, and a line still ahead of the leader holds everything back.
// The walks don't move the leader, so y against its position decides this from the start.
TEST_F(Backdrops, ACrossfadeFadesTheColoursAndThePicture) {
  ss_level_color = 0xFF000000u, ss_shadow_color = 0xFF000000u;
  ss_background_sprite = 3;
  const f32 leader = trovak_leader_pos().y;
  const i32 colours = sandbox_add({.type = CROSSFADE, .health = -1, .y = leader + 10, .vx = 100, .tx = 200});
  EXPECT_EQ(walk_drawn(), 0u) << "without a picture it draws nothing";
  EXPECT_EQ(s_mobj[colours].r, 254) << "a length of 0 is 255 frames";
  EXPECT_EQ(ss_background_sprite, 3);
  // With the first walk this makes 128 of 255 frames: a target red of 200 stands at about 100 and
  // the shadow's target of 100 at about 50.
  walk(127);
  EXPECT_NEAR((f64)(ss_level_color & 255), 100, 1) << "half way";
  EXPECT_NEAR((f64)(ss_shadow_color & 255), 50, 1);
  walk(200);
  EXPECT_TRUE(live(colours, CROSSFADE)) << "a whole-number length stops at 0 and stays";
  EXPECT_EQ(ss_level_color, 0xFF0000C8u);

  const i32 picture = sandbox_add({.type = CROSSFADE, .health = 5, .y = leader + 10, .r = 10.5f});
  EXPECT_EQ(walk_drawn(), 1u) << "the old picture over the new";
  // The new picture becomes the background on the first frame, and the object keeps the old one in
  // misc3 to draw it fading on top.
  EXPECT_EQ(ss_background_sprite, 5);
  EXPECT_EQ(s_mobj[picture].misc3, 3);
  // The length counts down by 1 a frame: 10.5 has become -0.5 after eleven walks. A whole number
  // meets 0 exactly and so doesn't end.
  walk(10);
  EXPECT_FALSE(live(picture, CROSSFADE)) << "a length with a fraction falls below 0 and ends";

  const i32 waiting = sandbox_add({.type = CROSSFADE, .health = 9, .y = leader - 1000});
  walk(5);
  EXPECT_EQ(s_mobj[waiting].state, 1) << "until the leader reaches its line";
}

TEST_F(Backdrops, ALightShaftPausesDarkAtTheBottomOfItsWave) {
  const i32 shaft = sandbox_add({.type = LIGHT_SHAFT, .y = camera_y() - 800, .vx = 1, .vy = 1, .r = 1});
  walk(1);
  // Sets the phase to pi, the bottom of the wave, after the first walk has done its set-up, and
  // clears the pause so that the next walk has to start one.
  s_mobj[shaft].fmisc3 = 3.14159f, s_mobj[shaft].fmisc2 = 0, s_mobj[shaft].misc8 = 0;
  EXPECT_EQ(walk_drawn(), 0u) << "dark at the bottom";
  const i32 pause = s_mobj[shaft].misc8;
  EXPECT_GE(pause, 9);
  EXPECT_LE(pause, 38);
  // Starts at 1 because the walk above was already dark; the limit of 1000 ends the loop if the
  // light never returns.
  i32 dark = 1;
  while (dark < 1000 && walk_drawn() == 0) ++dark;
  EXPECT_GT(dark, pause) << "the pause, and more while the phase is still near the bottom";
  EXPECT_LT(dark, 1000);
}

// For strips vy is not a speed but the y of the second end. The first strip runs from 10 behind to
// 500 ahead and must stay; the second lies between 10 and 20 behind and must go.
TEST_F(Backdrops, ATextureStripEndsOnceBothEndsAreBehindTheCamera) {
  const f32 y = camera_y();
  const i32 a =
      sandbox_add({.type = TEXTURE_RECT, .health = 0, .x = -100, .y = y + 10, .vx = 100, .vy = y - 500, .r = 4});
  const i32 b = sandbox_add({.type = TEXTURE_RECT_EXT, .x = -100, .y = y + 10, .vx = 100, .vy = y + 20, .r = 4});
  walk(1);
  EXPECT_TRUE(live(a, TEXTURE_RECT));
  EXPECT_FALSE(live(b, TEXTURE_RECT_EXT));
}

TEST_F(Backdrops, AnEmberDriftsWithinItsBandAndLeavesIt) {
  sandbox_add({.type = EMBERS, .y = camera_y() - 1000, .z = -100});
  // Read before the first walk, since the ember draws its random values there. The number of draws
  // matters as much as the values: one more or less shifts every later random number and breaks
  // replays.
  const u32 rng = s_game.rng_state;
  walk(1);
  EXPECT_EQ(sandbox_random_steps(rng, s_game.rng_state), 5u) << "four used at set-up and one drawn and not used";
  const mobj_t* e = nullptr;
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == EMBERS) e = &m;
  }
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->vx >= 0.005f && e->vx <= 0.03f) << e->vx;
  EXPECT_TRUE(e->vy >= 1 && e->vy <= 6) << e->vy;
  EXPECT_TRUE(e->tx >= 8 && e->tx <= 17) << e->tx;
  EXPECT_TRUE(e->r >= 0.25f && e->r <= 1) << e->r;
  EXPECT_GE(e->misc5, 0) << "the ember's first picture";
  const i32 outside = sandbox_add({.type = EMBERS, .y = camera_y() - 100});
  walk(1);
  EXPECT_FALSE(live(outside, EMBERS)) << "less than 200 ahead of the camera";
}

TEST_F(Backdrops, TheBendSignOnLevelOneAndShotDown) {
  ss_level_index = 1;
  const f32 y = camera_y() - 1000;
  // 1950 is 5 x 390. The cut goes towards zero, so one more 1950 is taken off to land ahead of y:
  // -2500 gives -1950 and then -3900. The sign stands 1000 to 2950 ahead of the camera, within the
  // draw distance.
  const f32 fifth = truncf(y / 1950) * 1950 - 1950;  // a whole part of y / 390 that is a multiple of 5
  const i32 once = sandbox_add({.type = TURN_SIGN, .y = fifth});
  EXPECT_EQ(walk_drawn(), 1u) << "drawn on its first frame";
  EXPECT_FALSE(live(once, TURN_SIGN)) << "then removed";

  ss_level_index = 20;
  s_mcam[ss_active_cam_index].hbend = -30;
  const i32 sign = sandbox_add({.type = TURN_SIGN, .y = camera_y() - 300});
  walk(1);
  EXPECT_EQ(s_mobj[sign].x, -580) << "on the left of a left bend";
  EXPECT_EQ(s_mobj[sign].misc3, 1);
  sandbox_shot(0, -580, camera_y() - 330, -40);
  // A whole sandbox frame, because the object loop alone would not play the shot.
  sandbox_run(1);
  EXPECT_FALSE(live(sign, TURN_SIGN)) << "shot down";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, DEBRIS_SIGN), 5);
}

// Eleven steps are seen, one every 20 frames. Starting at frame 1 keeps frame 0, itself a multiple
// of 20, from advancing the picture during set-up.
TEST_F(Backdrops, AMistBanksPicturesRunOutAndBack) {
  s_game.frame = 1;
  const i32 bank = sandbox_add({.type = KX_FOG, .y = camera_y() - 1000, .r = 1});
  walk(1);
  s_mobj[bank].misc7 = 0;
  std::vector<i32> seen;
  for (i32 k = 0; k < 220; ++k) {
    walk(1);
    // Samples just after a multiple of 20 was played. The loop plays frames 2 to 221, so it
    // samples 20, 40 and so on to 220.
    if ((s_game.frame - 1) % 20 == 0) seen.push_back(s_mobj[bank].misc6);
  }
  EXPECT_EQ(seen, (std::vector<i32>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 0})) << "steps 10 and 0 both show the first";
}

TEST_F(Backdrops, MistOpacityAndEnds) {
  const f32 y = camera_y();
  const i32 coloured = sandbox_add({.type = KX_FOG_COLORED, .y = y - 2000, .r = 1});
  s_mobj[coloured].color = 0xC8FFFFFFu;  // its creator's opacity 200
  const i32 sheet = sandbox_add({.type = HALVEX_FOG, .health = 0, .y = y - 1000, .r = 1});
  const i32 grey = sandbox_add({.type = HALVEX_FOG, .health = 255, .y = y, .r = 1});
  walk(1);
  // The creator's opacity of 200 is scaled by the distance left: 200 x (1 - 2000 / 4000) = 100.
  EXPECT_EQ(s_mobj[coloured].color >> 24, 100u) << "half the draw distance away";
  EXPECT_EQ(s_mobj[sheet].color, 0u) << "health 0: fully transparent";
  EXPECT_EQ(s_mobj[grey].color, 0xFFFFFFFFu) << "at the camera it is fully opaque";

  for (const i32 level : {14, 20}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_level_index = level;
    sandbox_add({.type = KX_FOG, .y = camera_y() - 500, .r = 1});
    walk(1);
    // Moves both cameras, whichever is active, from 500 before the mist to 100 past it. Being
    // passed ends the mist on level 14 but not on level 20.
    s_mcam[0].y -= 600, s_mcam[1].y -= 600;
    walk(1);
    EXPECT_EQ(live_of(KX_FOG), level == 14 ? 0 : 1);
  }
}

TEST_F(Backdrops, TheSeaDrawsItsStripsAndSendsWaves) {
  s_game.frame = 1;
  // Raised from the fixture's 4000 so that the strips out to 5000 ahead are in range and can be
  // counted.
  ss_draw_distance = 6000;
  const i32 sea = sandbox_add({.type = OCEAN});
  const auto stored = [] {
    i32 n = 0;
    for (i32 k = 0; k < MSPRITE_CAPACITY; ++k) n += s_msprite_active[k].state == 1;
    return n;
  };
  const i32 stored_before = stored();
  const u32 drawn = walk_drawn();
  // Strips that can't be projected go into the sprite table and not the queue, so both are added
  // up: 5300 / 24 is about 220.8. The table is compared with its count before the walk, as it may
  // hold other sprites.
  const u32 strips = drawn + (u32)(stored() - stored_before);  // those at and behind the camera are kept
  EXPECT_GE(strips, 220u);
  EXPECT_LE(strips, 222u) << "one per 24 units from 5000 ahead to 300 behind";
  // The far strips swell high: |2h| + 55 past 255 keeps its low 8 bits.
  bool wrapped = false;
  // Without the wrap the byte could not be below 55, so one such strip proves it: a swell term of
  // 210 gives 265, which is kept as 9.
  for (u32 k = 0; k < drawn; ++k) wrapped |= (command(k)->colour & 255) < 55;
  EXPECT_TRUE(wrapped);
  // Jumps straight to a multiple of 40; the twelve walks after it play frames 41 to 52 and reach
  // no other.
  s_game.frame = 40;
  walk(1);
  EXPECT_EQ(live_of(WATER_WAVE), 1) << "a wave every 40 frames";
  walk(12);
  EXPECT_GE(s_mobj[sea].misc1, 0);
  EXPECT_LT(s_mobj[sea].misc1, 9000);
  EXPECT_LE(s_mobj[sea].fmisc1, 26.0f);
}

// The first record gets NaN and the largest integer, the second huge negative values and the
// smallest integer. Running to the end is the whole result: nothing is checked about what they
// draw.
TEST_F(Backdrops, DamagedRecordsRunWithoutAFault) {
  const f32 nan = NAN, huge = 1e30f;
  for (i32 type : {OCEAN, RING, BEACH, CROSSFADE, BACKGROUND, TURN_SIGN, EMBERS, KX_FOG, KX_FOG_COLORED, TEXTURE_RECT,
                   TEXTURE_RECT_EXT, HALVEX_FOG, LIGHT_SHAFT, BACKGROUND_2}) {
    const i32 a = sandbox_add({.type = type,
                               .health = 1 << 30,
                               .x = nan,
                               .y = nan,
                               .z = huge,
                               .vx = huge,
                               .vy = nan,
                               .vz = 1e-30f,
                               .r = nan,
                               .vr = huge,
                               .tx = huge,
                               .ty = nan});
    const i32 b = sandbox_add({.type = type,
                               .health = (i32)0x80000000,
                               .x = huge,
                               .y = camera_y() - 500,
                               .vy = huge,
                               .vz = -huge,
                               .r = -1e9f,
                               .vr = -huge});
    for (i32 slot : {a, b}) {
      mobj_t& m = s_mobj[slot];
      // Written straight into the slots, so the objects meet these values in their own counters
      // and timers without having set them up.
      m.misc1 = m.misc3 = m.misc5 = m.misc6 = m.misc7 = m.misc8 = slot == a ? 0x7FFFFFFF : (i32)0x80000000;
      m.fmisc1 = m.fmisc2 = m.fmisc3 = slot == a ? nan : -huge;
      m.state = slot == a ? 7 : 1;
    }
  }
  sandbox_run(120);
  SUCCEED();
}

// Distances are chosen so that things happen within the 600 frames: the leader crosses the
// crossfade's line, and the ember and the sign come up and are passed. The checks after the replay
// confirm this, or the replay would prove little.
TEST_F(Backdrops, ABackdropSceneReplaysAndSavesToTheSameBytes) {
  const f32 y = camera_y(), leader = trovak_leader_pos().y;
  sandbox_add({.type = OCEAN});
  sandbox_add({.type = BACKGROUND, .r = 1});
  sandbox_add({.type = BACKGROUND_2, .health = 2, .r = 1});
  sandbox_add({.type = BEACH, .health = 2, .y = 10});
  sandbox_add({.type = CROSSFADE, .health = 4, .y = leader - 600, .vz = 80, .r = 90, .tx = 255});
  sandbox_add({.type = RING, .y = y - 3000, .vx = 30, .vy = 30, .vz = 0.4f, .r = 300, .tx = 255});
  sandbox_add({.type = LIGHT_SHAFT, .y = y - 1500, .vx = 1, .vy = 2, .r = 1});
  sandbox_add({.type = TEXTURE_RECT_EXT, .x = -300, .y = y - 900, .vx = 300, .vy = y - 1900, .r = 5});
  for (i32 k = 0; k < 5; ++k) {
    sandbox_add({.type = KX_FOG, .x = 200.0f * (f32)k, .y = y - 1000 - 400.0f * (f32)k, .r = 1});
    sandbox_add({.type = HALVEX_FOG, .health = 160, .y = y - 1200 - 300.0f * (f32)k, .vx = 0.01f, .vy = 0.02f, .r = 1});
  }
  // Added through the schedule so that a replay adds them again at the same tick. The camera is
  // read when the event runs, not when it is set up, so the distances hold from that moment.
  sandbox_at(50, [] {
    const i32 c = sandbox_add({.type = KX_FOG_COLORED, .y = s_mcam[0].y - 1500, .r = 1});
    // A negative slot means that the object was not added, and it must not be used as an index.
    if (c >= 0) s_mobj[c].color = 0xB0FF80FFu;
    sandbox_add({.type = EMBERS, .y = s_mcam[0].y - 2000, .vz = 1});
    sandbox_add({.type = TURN_SIGN, .y = s_mcam[0].y - 3500});
  });
  replay_check(600, sandbox_play);
  EXPECT_EQ(ss_background_sprite, 4) << "the leader reached the crossfade";
  EXPECT_GT(live_of(WATER_WAVE), 0) << "the sea sent its waves";
  EXPECT_EQ(live_of(EMBERS) + live_of(TURN_SIGN), 0) << "the ember and the sign were passed";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
