// The track-line controllers in the sandbox: the colour box fading the
// overlay colour, the fog and the tint in and back out as the leader passes
// its lines, and a load across it restoring the overlay material; the shadow
// setters; the voice manager's cheers; the stop condition with and without a
// group; the cutscene trigger on the mines' level only; damaged records; and
// a scene of them replayed.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "draw/draw.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "render2d/material.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// The tests place controller records with sandbox_add, set the vehicles' y by hand, step whole
// frames with sandbox_walk, then read back the record's working fields and the globals it drives,
// such as ss_level_color, ss_shadow_color and ss_y_stop. The track runs toward negative y, so a
// line is passed once the leader's y drops below it. A record reacts to a new leader position on
// the next frame walked, so the vehicles are moved before each walk. The last two tests leave the
// vehicles where the scene puts them and run them instead.
enum : i32 {
  SET_BACKGROUND_VALUES = 332,
  SET_SHADOW = 333,
  COLOUR_BOX = 339,
  STOP_CONDITION = 371,
  VOX = 374,
  CUTSCENE_LOADER = 377,
  GROUP_REPORTER = 324,
};

class TrackLineControllers : public SandboxTest {
 protected:
  // Every slot gets the same y, so whichever vehicle is taken as the leader, the leader stands
  // there.
  static void leader_at(f32 y) {
    for (i32 v = 0; v < TROVAK_SLOTS; ++v) s_trovak[v].y = y;
  }
  // Masks off the top byte, so a comparison covers just the three colour bytes.
  static u32 rgb_of(u32 c) { return c & 0xFFFFFF; }
  // Copies the whole uniform block as raw bytes, so that the contents can be compared across
  // frames and a load. A material that is not found gives an empty vector; the caller rules that
  // out first, because two empty vectors would compare equal.
  static std::vector<u8> overlay_uniforms() {
    const material_t* m = material_find(s_draw.renderer, "color_overlay");
    return m ? std::vector<u8>(m->uniforms, m->uniforms + sizeof m->uniforms) : std::vector<u8>{};
  }
};

TEST_F(TrackLineControllers, TheColourBoxFadesInBetweenItsLinesAndBackOutAfterThem) {
  ss_level_color = 0xFF102030u, ss_fog_scale = 1;
  leader_at(-1000);
  // y and vy are the start and end lines, x is the fog scale to fade to, vx the fade added per
  // frame, and tx, ty and tz the colour from the lowest byte up.
  const i32 box =
      sandbox_add({.type = COLOUR_BOX, .x = 0.5f, .y = -1100, .vx = 0.25f, .vy = -2000, .tx = 250, .ty = 20, .tz = 10});
  sandbox_walk(2);
  EXPECT_EQ(s_mobj[box].fmisc2, 0) << "not yet past its start line";
  EXPECT_EQ(rgb_of(ss_level_color), 0x102030u);
  leader_at(-1500);
  sandbox_walk(2);
  EXPECT_EQ(s_mobj[box].fmisc2, 0.5f);
  // Two frames at 0.25 give a fade of 0.5, which the smoothstep leaves at 0.5. The lowest byte
  // goes from 0x30 (48) toward 250: 48 + 202 * 0.5 = 149. The fog goes from 1 half way to 0.5,
  // which is 0.75.
  EXPECT_EQ(ss_level_color & 255, 0x30u + (u32)((250.0f - 0x30) * 0.5f)) << "half way by the smoothstep";
  EXPECT_EQ(ss_fog_scale, 0.75f);
  // Four more frames at 0.25 would bring the fade to 1.5, so this walk reaches the cap.
  sandbox_walk(4);
  EXPECT_EQ(s_mobj[box].fmisc2, 1) << "at most 1";
  EXPECT_EQ(rgb_of(ss_level_color), 250u | 20u << 8 | 10u << 16);
  leader_at(-2100);
  // Four frames take the fade from 1 to exactly 0 with the record still in place; its removal
  // comes one frame later.
  sandbox_walk(4);
  ASSERT_TRUE(live(box, COLOUR_BOX)) << "faded to 0, not below";
  EXPECT_EQ(s_mobj[box].fmisc2, 0);
  sandbox_walk(1);
  EXPECT_FALSE(live(box, COLOUR_BOX));
  EXPECT_EQ(ss_level_color, 0xFF102030u) << "the colour and fog it found are put back";
  EXPECT_EQ(ss_fog_scale, 1);
}

TEST_F(TrackLineControllers, TheColourBoxEdgeCases) {
  ss_level_color = 0xFF102030u;
  leader_at(-3000);
  // The leader at -3000 is already beyond the end line at -2000, so the box goes on its first
  // frame without touching the colour.
  const i32 behind = sandbox_add({.type = COLOUR_BOX, .y = -1000, .vx = 0.5f, .vy = -2000, .tx = 255});
  sandbox_walk(1);
  EXPECT_FALSE(live(behind, COLOUR_BOX)) << "its end line already behind the leader";
  EXPECT_EQ(ss_level_color, 0xFF102030u);

  leader_at(-1500);
  const i32 still = sandbox_add({.type = COLOUR_BOX, .y = -1000, .vx = 0, .vy = -2000, .tx = 255});
  sandbox_walk(3);
  leader_at(-2500);
  sandbox_walk(200);
  EXPECT_TRUE(live(still, COLOUR_BOX)) << "a fade speed of 0 never fades and never finishes";
  EXPECT_EQ(ss_level_color, 0xFF102030u);
}

TEST_F(TrackLineControllers, ALoadAcrossAColourBoxSetsTheOverlayTintOfTheLoadedFrame) {
  ASSERT_FALSE(overlay_uniforms().empty());
  ss_level_color = 0xFF404040u;
  leader_at(-1000);
  sandbox_add({.type = COLOUR_BOX, .y = -1100, .vx = 0.05f, .vy = -5000, .tx = 255, .ty = 0, .tz = 0});
  sandbox_walk(1);
  // The state and the uniforms are taken at the same frame, after the box has run once, so both
  // describe one moment.
  const std::vector<u8> before = harness_state_bytes();
  const std::vector<u8> tint_before = overlay_uniforms();
  leader_at(-2000);
  // A full fade at 0.05 takes 20 frames, so after 30 the tint is at full strength when the load
  // comes.
  sandbox_walk(30);
  ASSERT_NE(overlay_uniforms(), tint_before) << "the box tinted the road";
  ASSERT_TRUE(harness_state_load(before));
  // No frame is walked between the load and this comparison, so the load itself has to bring the
  // uniforms back.
  EXPECT_EQ(overlay_uniforms(), tint_before) << "the tint follows the loaded level colour";
}

TEST_F(TrackLineControllers, TheShadowSetters) {
  ss_shadow_color = 0xFF000000u;
  leader_at(-500);
  // Both types write ss_shadow_color: this one in a single frame, SET_SHADOW over r seconds.
  const i32 at_once = sandbox_add({.type = SET_BACKGROUND_VALUES, .y = -1000, .tx = 10, .ty = 20, .tz = 30});
  const i32 blend = sandbox_add({.type = SET_SHADOW, .y = -1000, .r = 0, .tx = 200, .ty = 100, .tz = 50});
  sandbox_walk(5);
  EXPECT_TRUE(live(at_once, SET_BACKGROUND_VALUES));
  EXPECT_EQ(s_mobj[blend].r, 1) << "a blend time of 0 is 1 second";
  leader_at(-1200);
  sandbox_walk(1);
  EXPECT_FALSE(live(at_once, SET_BACKGROUND_VALUES));
  // Starts at 1 because the frame walked above already counts toward the blend. The limit of 200
  // ends the loop if the record never goes.
  i32 frames = 1;
  for (; frames < 200 && live(blend, SET_SHADOW); ++frames) sandbox_walk(1);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61) << "over about one second";
  // The blend ends after the setter that acts at once, so its colour is the one left.
  EXPECT_EQ(ss_shadow_color, 200u | 100u << 8 | 50u << 16 | 0xFF000000u);
}

TEST_F(TrackLineControllers, TheVoiceManagerCheersAFastScorerNotMoreOftenThanEvery600Frames) {
  // The rows come in pairs on either side of the threshold: 399 and 400 points for one player, 132
  // and 133 for six.
  struct case_t {
    i32 players;
    u32 gain;
    bool cheers;
  } cases[] = {{1, 399, false}, {1, 400, true}, {6, 132, false}, {6, 133, true}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.players << " players, " << c.gain << " points");
    sandbox_scene_t scene;
    scene.vehicles = c.players;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)c.players;  // the slots drop-in joining would have handed out
    const i32 vox = sandbox_add({.type = VOX});
    sandbox_walk(1);
    const i32 countdown = s_mobj[vox].misc5;
    // The wave restarts the countdown at 120 and the same frame takes one off, hence 119. This
    // fixes when the next check falls, whatever the countdown held before.
    ss_ground_offset = 1000;  // a ground wave starts: every countdown 120
    sandbox_walk(1);
    ss_ground_offset = 0;
    EXPECT_EQ(s_mobj[vox].misc5, 119) << "from " << countdown;
    player_add_points(0, c.gain);
    // The points go in after the restart, and 120 frames run out the remaining 119 and reach the
    // check. The cooldown must still read its full 600, so the length of this walk matters.
    sandbox_walk(120);
    EXPECT_EQ(s_mobj[vox].misc4 == 600, c.cheers) << "a cheer starts the cooldown";
    if (!c.cheers) continue;
    EXPECT_EQ(s_mobj[vox].tr, 1);
    player_add_points(0, 1000);
    // One frame short of the 600 of the cooldown, with a gain that is above the threshold for
    // either player count.
    sandbox_walk(599);
    EXPECT_GE(s_mobj[vox].misc4, 0) << "points in the cooldown never count";
  }
}

TEST_F(TrackLineControllers, TheVoiceManagerNeverCheersForARespawningVehicle) {
  const i32 vox = sandbox_add({.type = VOX});
  ss_ground_offset = 1000;
  sandbox_walk(1);
  ss_ground_offset = 0;
  // 1000 is well beyond the 400 frames walked, and 5000 points are far over the 400 a lone player
  // needs, so the score alone would have earned a cheer.
  s_trovak[0].respawn = 1000;
  player_add_points(0, 5000);
  sandbox_walk(400);
  EXPECT_LT(s_mobj[vox].misc4, 0) << "no cheer";
  EXPECT_EQ(s_mobj[vox].misc5, 600) << "held while respawning";
}

TEST_F(TrackLineControllers, TheStopConditionHoldsTheLineUntilItsGroupIsDone) {
  const f32 camera = s_mcam[mcam_active_index()].y;
  leader_at(camera - 300);
  const i32 reporter = sandbox_add({.type = GROUP_REPORTER});
  // x carries the reporter's slot as a float, and -1 means no group. The two lines lie 400 and 300
  // ahead of the leader, both inside the 500 at which a condition takes hold.
  const i32 grouped = sandbox_add({.type = STOP_CONDITION, .x = (f32)reporter, .y = camera - 700, .r = 3});
  const i32 alone = sandbox_add({.type = STOP_CONDITION, .x = -1, .y = camera - 600});
  sandbox_walk(1);
  EXPECT_EQ(s_mobj[grouped].state, 2) << "the leader is less than 500 short of the line";
  sandbox_walk(1);
  EXPECT_EQ(ss_y_stop, camera - 600) << "the later record sets the line last";
  sandbox_walk(10);
  EXPECT_EQ(s_mobj[grouped].state, 3);
  mobj_clear(reporter);  // the reporter gone counts as the group finished
  sandbox_walk(1);
  EXPECT_EQ(s_mobj[grouped].state, 4);
  sandbox_walk(4);
  EXPECT_FALSE(live(grouped, STOP_CONDITION)) << "three frames held, then gone";
  EXPECT_EQ(ss_y_stop, 0) << "the players may drive on";

  // The record without a group is still live while the line reads 0, so it does not write the line
  // on every frame. The test sets the line again to see that this record, unlike the grouped one,
  // leaves it alone when it goes.
  ss_y_stop = camera - 600;
  sandbox_walk(100);
  EXPECT_TRUE(live(alone, STOP_CONDITION)) << "without a group it holds the line";
  // Both cameras are moved, so the active one is past the line by 50 whichever it is.
  s_mcam[0].y = s_mcam[1].y = camera - 650;
  sandbox_walk(1);
  EXPECT_FALSE(live(alone, STOP_CONDITION)) << "until the camera passes it";
  EXPECT_EQ(ss_y_stop, camera - 600) << "its line is left set";
}

TEST_F(TrackLineControllers, TheCutsceneTriggerRemovesItselfNearTheLeader) {
  const f32 camera = s_mcam[mcam_active_index()].y;
  ss_level_index = 20;
  leader_at(camera - 300);
  const i32 far = sandbox_add({.type = CUTSCENE_LOADER, .y = camera - 1000});
  sandbox_walk(3);
  EXPECT_TRUE(live(far, CUTSCENE_LOADER)) << "700 short of the leader";
  // This leaves the leader 150 short of the trigger.
  leader_at(camera - 850);
  sandbox_walk(1);
  EXPECT_FALSE(live(far, CUTSCENE_LOADER)) << "removed on any level once the leader comes within 200";
}

TEST_F(TrackLineControllers, TheCutsceneStartsOnlyOnTheMinesLevel) {
  for (const i32 level : {17, 20}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_level_index = level;
    // 100 ahead of the leader is already within the trigger's 200. Level 17 runs first, so the
    // empty list expected on level 20 also relies on sandbox_enter starting a fresh record.
    const i32 trigger = sandbox_add({.type = CUTSCENE_LOADER, .y = trovak_leader_pos().y - 100});
    sandbox_run(2);
    EXPECT_FALSE(live(trigger, CUTSCENE_LOADER));
    if (level == 17) {
      ASSERT_EQ(sandbox_record().cutscenes.size(), 1u);
      EXPECT_EQ(sandbox_record().cutscenes[0], "cs_ep5_mines_0");
    } else {
      EXPECT_TRUE(sandbox_record().cutscenes.empty());
    }
  }
}

TEST_F(TrackLineControllers, DamagedRecordsRunWithoutAFault) {
  const f32 nan = NAN, huge = 1e30f;
  for (i32 type : {SET_BACKGROUND_VALUES, SET_SHADOW, COLOUR_BOX, STOP_CONDITION, VOX, CUTSCENE_LOADER}) {
    // Converting a NaN or a float outside the integer range to an integer is undefined in C++, and
    // STOP_CONDITION takes a slot number from x, so such values need a range check before use.
    const i32 a = sandbox_add({.type = type,
                               .health = 1 << 30,
                               .x = nan,
                               .y = nan,
                               .z = huge,
                               .vx = huge,
                               .vy = nan,
                               .r = nan,
                               .tx = huge,
                               .ty = nan,
                               .tz = -huge});
    const i32 b = sandbox_add(
        {.type = type, .health = (i32)0x80000000, .x = huge, .y = -huge, .vx = 0, .vy = huge, .r = -1e9f, .tx = -huge});
    for (i32 slot : {a, b}) {
      mobj_t& m = s_mobj[slot];
      // The integer fields get the highest value in one record and the lowest in the other, where
      // a counter stepped once too far would overflow.
      m.misc3 = m.misc4 = m.misc5 = m.misc6 = m.misc7 = m.misc8 = slot == a ? 0x7FFFFFFF : (i32)0x80000000;
      m.fmisc2 = m.fmisc3 = slot == a ? nan : -huge;
      m.state = slot == a ? 9 : 1;
    }
  }
  sandbox_run(120);
  // Getting here is the result; no values are compared.
  SUCCEED();
}

TEST_F(TrackLineControllers, AControllerSceneReplaysAndSavesToTheSameBytes) {
  const f32 y = trovak_leader_pos().y;
  sandbox_add({.type = COLOUR_BOX, .x = 0.4f, .y = y - 200, .vx = 0.02f, .vy = y - 1500, .tx = 200, .ty = 50});
  sandbox_add({.type = SET_SHADOW, .y = y - 300, .r = 2, .tx = 90, .ty = 90, .tz = 200});
  sandbox_add({.type = SET_BACKGROUND_VALUES, .y = y - 2500, .tx = 9});
  sandbox_add({.type = VOX});
  sandbox_add({.type = CUTSCENE_LOADER, .y = y - 3000});
  sandbox_add({.type = STOP_CONDITION, .x = -1, .y = y - 5000});
  replay_check(600, sandbox_play);
  EXPECT_EQ(sandbox_live(COLOUR_BOX), 0) << "the vehicles drove through the box: it faded in and out";
  // The blend aimed at 90, 90, 200. The 9 is the tx of the setter at y - 2500, so the leader got
  // that far and the later setter had the last word.
  EXPECT_EQ(ss_shadow_color, 0xFF000009u) << "and past the shadow setters";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
