// The duels' afterimages, outlines and floating eyes, the eye monster's small
// eyes and slime, and the vexora's tail in the sandbox: what each draws frame
// by frame, when each ends, a scene of all of them through the replay check
// and a save and load, and damaged records that the behaviours hold in range.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  TRAIL = 28,
  OUTLINE = 29,
  FLOATER = 30,
  GATHERING_EYE = 31,
  TAIL = 98,
  BEAD = 99,
  EYE_FORM = 102,
  EYE_BLAST = 103,
  EYE_GUNK = 104,
};

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
u32 channel(u32 c, i32 k) { return c >> (8 * k) & 255; }

const char* const k_small_eye = "bosses/blinkor/boss_blinkor_04";

class BossAfterimages : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    kx_boss_sprite_bank = ss_sprite_bank;
  }
  static std::vector<sandbox_draw_t> last(const char* name) {
    return sandbox_sprite_draws(name, sandbox_tick() - 1, 0, 0, -1, ss_sprite_bank);
  }
  // The material of the one small eye drawn in the last tick; -1 when there is not one.
  static i32 material_of_eye() {
    const std::vector<sandbox_draw_t> d = last(k_small_eye);
    return d.size() == 1 ? d[0].material : -1;
  }
  static i32 sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }
  // A stand-in boss record in ss_boss_slot, in `state`.
  static i32 place_boss(i32 state, f32 x, f32 y, f32 z) {
    const i32 b = sandbox_add({.type = 182, .x = x, .y = y, .z = z});  // an object that keeps still
    s_mobj[b].state = state;
    ss_boss_slot = b;
    return b;
  }
};

TEST_F(BossAfterimages, EachTrailKeepsTheBossImageOfItsMomentAndFadesInThirtyFrames) {
  const f32 y = s_mcam[0].y - 1500;
  kx_boss_sprite = sprite(k_small_eye);
  const i32 first = mobj_spawn(TRAIL, 1, 0, y, -200, 0, 0, 0, 0);
  sandbox_run(1);
  kx_boss_sprite = sprite("bosses/blinkor/bq_outline");  // the boss's next pose
  const i32 second = mobj_spawn(TRAIL, 0, 40, y, -200, 0, 0, 0, 0);
  std::vector<u32> fade;
  for (i32 k = 0; k < 40 && live(first, TRAIL); ++k) {
    sandbox_run(1);
    const std::vector<sandbox_draw_t> eye = last(k_small_eye);
    if (!eye.empty()) fade.push_back(eye[0].colour);
  }
  ASSERT_FALSE(live(first, TRAIL));
  ASSERT_EQ(fade.size(), 29u) << "30 frames in all, the first before the loop";
  EXPECT_EQ(fade[0], rgba(4 * 29 + 55, 29, 29, 255));
  EXPECT_EQ(fade.back(), rgba(59, 1, 1, 255)) << "down to dark red";
  EXPECT_TRUE(live(second, TRAIL)) << "left a frame later";
  EXPECT_EQ(s_mobj[second].misc7, sprite("bosses/blinkor/bq_outline")) << "the later trail shows the later pose";

  // The later pose in its own trail, in front of the scenery at its depth, 4.5 times its scale.
  sandbox_run(1);
  const std::vector<sandbox_draw_t> later = last("bosses/blinkor/bq_outline");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].material, 12);
  const mcam_projection_t at = sandbox_project(40, y, -200);
  EXPECT_EQ(later[0].depth, mcam_depth_key((f32)at.depth + 400));
  EXPECT_NEAR(later[0].scale_x, 4.5f * at.scale, 1e-4f);
}

TEST_F(BossAfterimages, TrailsAndOutlinesVanishAtOnceWhenTheBossStrikesAndBehindTheCamera) {
  const i32 boss = place_boss(5, 0, s_mcam[0].y - 3000, 0);
  const f32 y = s_mcam[0].y - 1500;
  const i32 trail = mobj_spawn(TRAIL, 0, 0, y, -200, 0, 0, 0, 0);
  const i32 outline = mobj_spawn(OUTLINE, 0, 0, y, -200, 0, 0, 0, 0);
  const i32 behind = mobj_spawn(TRAIL, 0, 0, s_mcam[0].y + 41, -200, 0, 0, 0, 0);
  sandbox_run(1);
  EXPECT_TRUE(live(trail, TRAIL));
  EXPECT_TRUE(live(outline, OUTLINE));
  EXPECT_FALSE(live(behind, TRAIL)) << "more than 40 behind camera 0";
  s_mobj[boss].state = 10;
  sandbox_run(1);
  EXPECT_FALSE(live(trail, TRAIL));
  EXPECT_FALSE(live(outline, OUTLINE));
}

TEST_F(BossAfterimages, AnOutlineIsTheStagesSilhouetteTintedBetweenWhiteAndItsColourFlyingBackPastTheViewer) {
  struct stage_t {
    i32 level;
    const char* sprite;
    u32 r, g, b;
  };
  const stage_t stages[] = {
      {29, "bosses/brannoc/b_outline", 255, 220, 13},
      {31, "bosses/serrakar/s_outline", 0, 230, 64},
      {20, "bosses/blinkor/bq_outline", 198, 115, 255},
  };
  for (const stage_t& st : stages) {
    ss_level_index = st.level;
    std::vector<u32> tints;
    for (i32 k = 0; k < 6; ++k) {
      const i32 o = mobj_spawn(OUTLINE, 1, 0, s_mcam[0].y - 800, -200, 0, 0, 0, 0);
      sandbox_run(1);
      const std::vector<sandbox_draw_t> d = last(st.sprite);
      ASSERT_EQ(d.size(), 1u) << st.sprite;
      EXPECT_EQ(d[0].material, 1);
      const u32 c = d[0].colour;
      tints.push_back(c);
      // One blend weight for every channel, from white toward the tint: read
      // from the channel that runs furthest, it gives the others to a unit.
      const u32 tint[3] = {st.r, st.g, st.b};
      i32 widest = 0;
      for (i32 k2 = 1; k2 < 3; ++k2) {
        if (tint[k2] < tint[widest]) widest = k2;
      }
      const f32 w = (255.0f - (f32)channel(c, widest)) / (255.0f - (f32)tint[widest]);
      EXPECT_GE(w, 0);
      EXPECT_LE(w, 1);
      for (i32 k2 = 0; k2 < 3; ++k2) {
        EXPECT_NEAR((f32)channel(c, k2), 255 - w * (255.0f - (f32)tint[k2]), 1.5f) << st.sprite << " " << k2;
      }
      EXPECT_EQ(channel(c, 3), 255u);
      mobj_clear(o);
    }
    EXPECT_NE(tints[0], tints[1]) << "the tint varies from one outline to the next";
  }

  // The flight: 6 units in its first frame, half a unit faster each frame up
  // to 21; far ahead it lives its 100 frames.
  ss_level_index = 20;
  const f32 start = s_mcam[0].y - 4000;
  const i32 o = mobj_spawn(OUTLINE, 0, 0, start, -200, 0, 0, 0, 0);
  sandbox_run(1);
  EXPECT_FLOAT_EQ(s_mobj[o].y, start + 6);
  sandbox_run(1);
  EXPECT_FLOAT_EQ(s_mobj[o].y, start + 6 + 6.5f);
  i32 frames = 2;
  while (live(o, OUTLINE) && frames < 120) {
    sandbox_run(1);
    ++frames;
    if (live(o, OUTLINE)) {
      EXPECT_LE(s_mobj[o].vy, 16) << "at most 21 units a frame";
    }
  }
  EXPECT_EQ(frames, 100);

  // Just behind the viewer (the objects see the camera where the last frame
  // left it): not drawn, and gone once 40 beyond.
  const i32 near = mobj_spawn(OUTLINE, 0, 0, s_mcam[mcam_active_index()].y + 10, -200, 0, 0, 0, 0);
  sandbox_run(1);
  EXPECT_TRUE(live(near, OUTLINE));
  EXPECT_TRUE(last("bosses/blinkor/bq_outline").empty()) << "behind the viewer it is not drawn";
  for (i32 k = 0; k < 10 && live(near, OUTLINE); ++k) sandbox_run(1);
  EXPECT_FALSE(live(near, OUTLINE));
}

TEST_F(BossAfterimages, AFloaterSwingsAroundTheBossOnThreeSpringsAndHidesNearTheColossarButNotItsShadow) {
  boss_recoil_x = 300;
  boss_recoil_y = s_trovak[0].y - 2500;
  ss_shot_vz = 0;
  const i32 f = sandbox_add({.type = FLOATER});
  sandbox_run(1);
  EXPECT_GE(s_mobj[f].fmisc2, 0.6f);
  EXPECT_LE(s_mobj[f].fmisc2, 1.0f);
  f32 lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
  i32 eye_draws = 0, shadow_draws = 0;
  for (i32 k = 0; k < 600; ++k) {
    boss_recoil_y = s_trovak[0].y - 2500;  // the boss keeps ahead of the colossar
    sandbox_run(1);
    const mobj_t& m = s_mobj[f];
    lo_x = fminf(lo_x, m.x - boss_recoil_x), hi_x = fmaxf(hi_x, m.x - boss_recoil_x);
    lo_y = fminf(lo_y, m.y - boss_recoil_y), hi_y = fmaxf(hi_y, m.y - boss_recoil_y);
    lo_z = fminf(lo_z, m.z), hi_z = fmaxf(hi_z, m.z);
    eye_draws += (i32)last(k_small_eye).size();
    const mcam_projection_t at = sandbox_project(m.x, m.y - 1, -16);
    shadow_draws += (i32)sandbox_sprite_draws("circle", sandbox_tick() - 1, at.sx, at.sy, 0.5f, ss_sprite_bank).size();
  }
  EXPECT_TRUE(live(f, FLOATER)) << "it never ends by itself";
  EXPECT_LT(lo_x, 0);
  EXPECT_GT(hi_x, 0) << "it swings either side of the boss";
  EXPECT_GT(lo_x, -1500);
  EXPECT_LT(hi_x, 1500);
  EXPECT_GT(lo_y, -1500);
  EXPECT_LT(hi_y, 1500);
  EXPECT_LT(lo_z, -400);
  EXPECT_GT(hi_z, -400) << "and above and below 400 over it";
  EXPECT_EQ(eye_draws, 600);
  EXPECT_EQ(shadow_draws, 600);

  // The boss beside the colossar: only the shadow shows.
  boss_recoil_y = s_trovak[0].y;
  s_mobj[f].y = s_trovak[0].y;
  s_mobj[f].vy = 0;
  sandbox_run(1);
  EXPECT_TRUE(last(k_small_eye).empty());
  const mcam_projection_t at = sandbox_project(s_mobj[f].x, s_mobj[f].y - 1, -16);
  const std::vector<sandbox_draw_t> shadow =
      sandbox_sprite_draws("circle", sandbox_tick() - 1, at.sx, at.sy, 0.5f, ss_sprite_bank);
  ASSERT_EQ(shadow.size(), 1u);
  EXPECT_EQ(shadow[0].colour & 0xFFFFFFu, ss_shadow_color & 0xFFFFFFu);
  EXPECT_EQ(shadow[0].material, 13);
}

TEST_F(BossAfterimages, AGatheringEyeArrivesByItsStepAndFlashesWithABossFlyingIn) {
  struct case_t {
    f32 step;
    i32 frames;  // frames drawn after the first
  };
  ss_boss_slot = -1;  // no boss: the eyes never flash
  for (const case_t c : {case_t{0.013f, 77}, case_t{0.005f, 200}}) {
    const f32 ey = s_mcam[0].y - 2000;
    const i32 e = sandbox_add({.type = GATHERING_EYE, .x = 100, .y = ey, .z = -300});
    sandbox_run(1);
    s_mobj[e].r = c.step;
    s_mobj[e].fmisc2 = 1 - c.step;
    // From a point ahead of the camera rather than its drawn one, which may lie behind it: every frame draws.
    s_mobj[e].tx = 100;
    s_mobj[e].ty = ey - 2000;
    s_mobj[e].tz = -300;
    i32 frames = 0;
    sandbox_draw_t end{};
    while (live(e, GATHERING_EYE) && frames < 300) {
      sandbox_run(1);
      ++frames;
      const std::vector<sandbox_draw_t> d = last(k_small_eye);
      ASSERT_EQ(d.size(), 1u);
      end = d[0];
    }
    EXPECT_NEAR(frames, c.frames, 1) << c.step;
    const mcam_projection_t at = sandbox_project(100, ey, -300);
    EXPECT_NEAR(end.x, at.sx, 2.5f) << "the last picture stands at the eye's own point";
    EXPECT_NEAR(end.y, at.sy, 2.5f);
    EXPECT_FALSE(live(e, GATHERING_EYE));
  }

  // Where it comes from lies 2000 to 5000 away in the plane of its point.
  const i32 e = sandbox_add({.type = GATHERING_EYE, .x = 100, .y = s_mcam[0].y - 2000, .z = -300});
  sandbox_run(1);
  const f32 d = hypotf(s_mobj[e].tx - 100, s_mobj[e].ty - s_mobj[e].y);
  EXPECT_GE(d, 1999);
  EXPECT_LE(d, 5001);
  s_mobj[e].fmisc2 = 0.01f;  // all but arrived, in view, and staying there
  s_mobj[e].r = 1e-6f;
  sandbox_run(1);

  // The flash: a boss flying in (state 2) with data7 - 1200 below 400.
  const i32 material_before = material_of_eye();
  EXPECT_EQ(material_before, 13);
  const i32 boss = place_boss(2, 0, s_mcam[0].y - 4000, 0);
  s_mobj[boss].misc5 = 1500;
  sandbox_run(1);
  EXPECT_EQ(material_of_eye(), 12);
  s_mobj[boss].misc5 = 1700;  // flashing on alternate spells of three frames
  std::vector<i32> seen;
  for (i32 k = 0; k < 6; ++k) {
    sandbox_run(1);
    seen.push_back(material_of_eye());
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), 12), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 13), seen.end());
  s_mobj[boss].misc5 = INT32_MIN;  // a damaged timer: no overflow, it reads as far below
  sandbox_run(1);
  EXPECT_EQ(material_of_eye(), 12);
}

TEST_F(BossAfterimages, TheMonstersSmallEyesFlyInAndWaitOrFlyOutAndTheSlimeLastsTwentyEightFrames) {
  const f32 by = s_mcam[0].y - 3000;
  place_boss(5, 200, by, -400);
  const i32 in = mobj_spawn(EYE_FORM, 0, 0, 0, 0, 0, 0, 0, 0);
  const i32 out = mobj_spawn(EYE_BLAST, 0, 0, 0, 0, 0, 0, 0, 0);
  sandbox_run(1);
  const mobj_t& f = s_mobj[in];
  EXPECT_GE(f.tx, 0);
  EXPECT_LE(f.tx, 400);
  EXPECT_EQ(f.ty, by);
  EXPECT_LE(f.tz, -400);
  EXPECT_GE(f.tz, -1200);
  EXPECT_GE(f.vr, 0.01f);
  EXPECT_LE(f.vr, 0.02f);
  EXPECT_TRUE(f.fmisc2 == 1 || (f.fmisc2 >= 0.5f && f.fmisc2 <= 1));

  // Both fly for at most 100 frames; the one flying in then waits at the monster.
  const f32 tx = f.tx, ty = f.ty, tz = f.tz;
  for (i32 k = 0; k < 101; ++k) sandbox_run(1);
  EXPECT_FALSE(live(out, EYE_BLAST));
  ASSERT_TRUE(live(in, EYE_FORM));
  EXPECT_EQ(f.r, 1);
  const mcam_projection_t at = sandbox_project(tx, ty, tz);
  EXPECT_EQ(sandbox_sprite_draws(k_small_eye, sandbox_tick() - 1, at.sx, at.sy, 0.5f, ss_sprite_bank).size(), 1u);
  s_mcam[1].x = 700;  // the view shows the whole monster
  sandbox_run(1);
  EXPECT_FALSE(live(in, EYE_FORM));
  s_mcam[1].x = 0;

  // The slime: pictures 1 to 10 three frames each, turned by its own angle, 28 frames.
  const i32 g = mobj_spawn(EYE_GUNK, 0, 0, s_mcam[0].y - 1000, -100, 0, 0, 0, 0);
  std::vector<i32> pictures;
  for (i32 k = 0; k < 40 && (k == 0 || live(g, EYE_GUNK)); ++k) {
    sandbox_run(1);
    for (i32 p = 0; p < 10; ++p) {
      char name[64];
      snprintf(name, sizeof name, p == 0 ? "vfx/small_slime_explosion1" : "vfx/small_slime_explosion1_f%d", p + 1);
      if (!last(name).empty()) pictures.push_back(p);
    }
  }
  ASSERT_EQ(pictures.size(), 28u);
  for (i32 k = 0; k < 28; ++k) EXPECT_EQ(pictures[(size_t)k], k / 3) << k;
}

TEST_F(BossAfterimages, AStretchedTailIsAStraightChainFromTheBossToTheRobotInBandsOfThree) {
  boss_recoil_x = -200;
  boss_recoil_y = s_mcam[0].y - 2500;
  ss_shot_vz = -100;
  s_mcam[0].offset_x = 35;
  const i32 t = sandbox_add({.type = TAIL});
  sandbox_run(1);
  EXPECT_EQ(s_mcam[0].offset_x, 0);
  EXPECT_EQ(s_mobj[t].tx, 480);
  EXPECT_EQ(s_mobj[t].ty, 270);
  std::vector<sandbox_draw_t> beads;
  for (const sandbox_draw_t& c : last("circle")) {
    if (channel(c.colour, 0) == 255 && channel(c.colour, 2) == 55) beads.push_back(c);  // yellow or red
  }
  ASSERT_EQ(beads.size(), 101u);
  const std::vector<sandbox_draw_t> dots = sandbox_shape_draws(SANDBOX_DRAW_LINE, sandbox_tick() - 1, rgba(0, 0, 0, 255));
  ASSERT_EQ(dots.size(), 101u);
  EXPECT_NEAR(dots[0].x, 100, 0.01f);
  EXPECT_NEAR(dots[0].y, 100, 0.01f);
  EXPECT_NEAR(dots[0].x2, 101, 0.01f);
  // The plane's shape runs straight from the root toward the corner.
  const f32 a = atan2f(170, 380);
  for (const sandbox_draw_t& d : dots) {
    const f32 along = (d.x - 100) * cosf(a) + (d.y - 100) * sinf(a);
    const f32 across = -(d.x - 100) * sinf(a) + (d.y - 100) * cosf(a);
    EXPECT_NEAR(across, 0, 1.0f);
    EXPECT_LE(along, 170.5f);
  }
  for (i32 n = 0; n < 101; ++n) {
    const u32 c = beads[(size_t)n].colour;
    const bool yellow = (n / 3) % 2 == 0;
    EXPECT_EQ(channel(c, 1), yellow ? 255u : 55u) << n;
  }
  // The root at the anchor (10 in front of the boss, 640 above it), 100 across.
  const mcam_projection_t root = sandbox_project(-200, boss_recoil_y - 130, -740);
  EXPECT_NEAR(beads[0].x, root.sx, 2.5f);
  EXPECT_NEAR(beads[0].y, root.sy, 2.5f);
  const vec2 circle = sprite_get_size(ss_sprite_bank, (i32)sprite_bank_find(ss_sprite_bank, "circle"));
  EXPECT_NEAR(beads[0].scale_x * circle.x, 100 * root.scale, 0.5f);
  EXPECT_TRUE(live(t, TAIL));
}

TEST_F(BossAfterimages, ASlackTailBowsOutSidewaysAndABeadStandsWhereItWasPlaced) {
  boss_recoil_x = 0;
  boss_recoil_y = s_mcam[0].y - 2500;
  const i32 t = sandbox_add({.type = TAIL});
  sandbox_run(1);
  s_mobj[t].vx = 400;  // 94 from the target: 76 of slack
  s_mobj[t].vy = 220;
  sandbox_run(1);
  const std::vector<sandbox_draw_t> dots = sandbox_shape_draws(SANDBOX_DRAW_LINE, sandbox_tick() - 1, rgba(0, 0, 0, 255));
  ASSERT_EQ(dots.size(), 101u);
  // The middle dot lies well off the chord from the root to the tip.
  const f32 ax = dots[0].x, ay = dots[0].y, bx = dots[100].x, by = dots[100].y;
  const f32 len = hypotf(bx - ax, by - ay);
  const f32 off = fabsf((bx - ax) * (dots[50].y - ay) - (by - ay) * (dots[50].x - ax)) / len;
  EXPECT_GT(off, 10);

  const i32 b = sandbox_add({.type = BEAD, .x = 50, .y = s_mcam[0].y - 1200, .z = -100});
  sandbox_run(3);
  EXPECT_TRUE(live(b, BEAD));
  EXPECT_EQ(s_mobj[b].x, 50);
  const std::vector<sandbox_draw_t> white = sandbox_shape_draws(SANDBOX_DRAW_SPRITE, sandbox_tick() - 1,
                                                                rgba(255, 255, 255, 255));
  EXPECT_FALSE(white.empty());
}

TEST_F(BossAfterimages, ASceneOfAllOfThemReplaysToOneHashAndSavesAgainToTheSameBytes) {
  boss_recoil_x = 100;
  boss_recoil_y = s_mcam[0].y - 2500;
  ss_shot_vz = -50;
  place_boss(5, 100, s_mcam[0].y - 2500, -300);
  kx_boss_sprite = sprite(k_small_eye);
  for (i32 k = 0; k < 3; ++k) sandbox_add({.type = FLOATER});
  sandbox_add({.type = TAIL});
  sandbox_add({.type = BEAD, .x = 20, .y = s_mcam[0].y - 1000, .z = -50});
  for (u32 k = 0; k < 200; k += 10) {
    sandbox_at(k, [k] {
      mobj_spawn(TRAIL, (i32)(k % 2), 0, s_mcam[0].y - 1500, -200, 0, 0, 0, 0);
      mobj_spawn(OUTLINE, 1, 0, s_mcam[0].y - 900, -200, 0, 0, 0, 0);
      mobj_spawn(GATHERING_EYE, 0, (f32)k, s_mcam[0].y - 2000, -300, 0, 0, 0, 0);
      mobj_spawn(EYE_FORM, 0, 0, 0, 0, 0, 0, 0, 0);
      mobj_spawn(EYE_BLAST, 0, 0, 0, 0, 0, 0, 0, 0);
      mobj_spawn(EYE_GUNK, 0, 0, s_mcam[0].y - 1000, -100, 0, 0, 0, 0);
    });
  }
  replay_check(200, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(BossAfterimages, DamagedRecordsDrawNothingOutOfRangeAndEndOrHold) {
  const f32 y = s_mcam[0].y - 1500;
  const i32 trail = mobj_spawn(TRAIL, 0, 0, y, -200, 0, 0, 0, 0);
  const i32 gunk = mobj_spawn(EYE_GUNK, 0, 0, y, -100, 0, 0, 0, 0);
  const i32 gunk_young = mobj_spawn(EYE_GUNK, 0, 0, y, -100, 0, 0, 0, 0);
  const i32 eye = mobj_spawn(GATHERING_EYE, 0, 0, y, -100, 0, 0, 0, 0);
  const i32 blast = mobj_spawn(EYE_BLAST, 0, 0, 0, 0, 0, 0, 0, 0);
  const i32 tail = sandbox_add({.type = TAIL});
  sandbox_run(1);
  s_mobj[trail].misc6 = 99;  // no such bank
  s_mobj[trail].misc7 = INT32_MIN;
  s_mobj[trail].misc5 = INT32_MAX;
  s_mobj[gunk].misc5 = INT32_MAX;
  s_mobj[gunk_young].misc5 = INT32_MIN;
  s_mobj[eye].fmisc2 = NAN;
  s_mobj[blast].vr = NAN;
  s_mobj[tail].vx = NAN;
  sandbox_run(2);
  EXPECT_TRUE(live(trail, TRAIL)) << "a long life runs on; it still ends behind the camera";
  EXPECT_FALSE(live(gunk, EYE_GUNK));
  EXPECT_TRUE(live(gunk_young, EYE_GUNK)) << "a negative age shows the first picture and counts up";
  EXPECT_FALSE(live(eye, GATHERING_EYE));
  EXPECT_FALSE(live(blast, EYE_BLAST));
  EXPECT_TRUE(live(tail, TAIL));
  s_mobj[trail].y = s_mcam[0].y + 100;
  sandbox_run(1);
  EXPECT_FALSE(live(trail, TRAIL));
}

}  // namespace
