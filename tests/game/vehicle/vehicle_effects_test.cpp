// The vehicle mode's shared effects on the recording backend: the beam
// segments and how they join, the mega ring's pieces and its random steps,
// and the boss bar's guards.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "coaster/coaster.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "replay_check.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/frame_phases.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

class VehicleEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    for (u32 q : {3u, 4u}) render_list_clear(render_queue_get(q));
  }
  void TearDown() override {
    for (u32 q : {3u, 4u}) render_list_clear(render_queue_get(q));
  }
};

u32 opacity(u32 colour) { return colour >> 24; }

TEST_F(VehicleEffects, TheModesBankHoldsTheBlankSpriteAndTheHitMarkersFrames) {
  const i32 bank = ss_sprite_bank;
  ASSERT_EQ(bank, 5);
  const u32 blank = sprite_bank_find(bank, "blank");
  ASSERT_NE(blank, SPRITE_INDEX_NONE);
  EXPECT_EQ(sprite_get_size(bank, (i32)blank).x, 128);
  EXPECT_EQ(sprite_get_size(bank, (i32)blank).y, 128) << "the panels' edges take it so";
  const u32 first = sprite_bank_find(bank, "HUD/hit_indicator_01");
  ASSERT_NE(first, SPRITE_INDEX_NONE);
  const char* frames[] = {"HUD/hit_indicator_02", "HUD/hit_indicator_03", "HUD/hit_indicator_04"};
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(sprite_bank_find(bank, frames[i]), first + 1 + i) << "consecutive indices";
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(sprite_get_size(bank, (i32)(first + i)).x, 25);
    EXPECT_EQ(sprite_get_size(bank, (i32)(first + i)).y, 28);
  }
}

TEST_F(VehicleEffects, BeamSegmentsWidenAcrossTheirLineAndJoinOn) {
  const render_list_t* q = render_queue_get(4);
  vertex2d_t a[4] = {}, b[4] = {};
  for (vertex2d_t& v : a) v.z = 7;  // z, u and v stay as the caller left them
  const f32 across[2] = {0.5f, 1.0f}, along[2] = {1.0f, 0.25f};
  ss_draw_beam_segment({0, 0}, {10, 0}, 300, 2.0f, 1, a, b, across, along, 0xC8332211u);
  ASSERT_EQ(q->count, 2u);
  const auto* qa = list_payload<render_quad_cmd_t>(q, 0);
  const auto* qb = list_payload<render_quad_cmd_t>(q, 1);
  EXPECT_EQ(list_executor(q, 0), render2d_exec_quad);
  EXPECT_EQ(render_key_material(q->keys[0]), 1u);
  EXPECT_EQ(q->keys[0] >> 48, 0xFFFFu - 300) << "the given depth";
  // Quad A on the minus-normal side (the normal of a rightward segment points down the screen).
  const f32 ax[4] = {0, 0, 10, 10}, ay[4] = {-2, 0, 0, -2}, by[4] = {0, 2, 2, 0};
  const u32 a_opacity[4] = {100, 200, 50, 25}, b_opacity[4] = {200, 100, 25, 50};
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(qa->vertices[i].x, ax[i]) << i;
    EXPECT_EQ(qa->vertices[i].y, ay[i]) << i;
    EXPECT_EQ(qb->vertices[i].x, ax[i]) << i;
    EXPECT_EQ(qb->vertices[i].y, by[i]) << i;
    EXPECT_EQ(opacity(qa->vertices[i].colour), a_opacity[i]) << i;
    EXPECT_EQ(opacity(qb->vertices[i].colour), b_opacity[i]) << i;
    EXPECT_EQ(qa->vertices[i].colour & 0xFFFFFF, 0x332211u);
    EXPECT_EQ(qa->vertices[i].z, 7.0f);
  }

  // The next segment, turning down the screen, starts where the last one ended.
  ss_draw_beam_segment({10, 0}, {10, 10}, 300, 2.0f, 0, a, b, across, along, 0xC8332211u);
  const auto* ja = list_payload<render_quad_cmd_t>(q, 2);
  const auto* jb = list_payload<render_quad_cmd_t>(q, 3);
  EXPECT_EQ(ja->vertices[0].x, 10);
  EXPECT_EQ(ja->vertices[0].y, -2);
  EXPECT_EQ(ja->vertices[1].y, 0);
  EXPECT_EQ(ja->vertices[3].x, 12) << "its normal points left";
  EXPECT_EQ(ja->vertices[3].y, 10);
  EXPECT_EQ(jb->vertices[0].y, 0);
  EXPECT_EQ(jb->vertices[1].y, 2);
  EXPECT_EQ(jb->vertices[2].x, 8);

  // No length: no width and nothing undefined; depths held to the queue's keys.
  ss_draw_beam_segment({5, 5}, {5, 5}, -40, 2.0f, 1, a, b, across, along, 0xFFFFFFFFu);
  ss_draw_beam_segment({5, 5}, {6, 5}, 70000, 2.0f, 1, a, b, across, along, 0xFFFFFFFFu);
  ASSERT_EQ(q->count, 8u);
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 4)->vertices[i].x, 5.0f);
    EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 5)->vertices[i].y, 5.0f);
  }
  EXPECT_EQ(q->keys[4] >> 48, 0xFFFFu);
  EXPECT_EQ(q->keys[6] >> 48, 0u);
}

// Camera 0 at the origin looking down the track, as a level starts it.
void level_camera() {
  s_mcam[0] = mcam_t{};
  s_mcam[0].pitch = -135;
  ss_draw_distance = 4000;
}

// The vertices of every quad queue 4 holds, in push order.
std::vector<vertex2d_t> queued_vertices() {
  const render_list_t* q = render_queue_get(4);
  std::vector<vertex2d_t> out;
  for (u32 i = 0; i < q->count; ++i) {
    const auto* c = list_payload<render_quad_cmd_t>(q, i);
    out.insert(out.end(), c->vertices, c->vertices + 4);
  }
  return out;
}

// Where each step of a bolt of length d ends, from the first of the five numbers each step draws.
std::vector<f32> step_ends(i32 seed, f32 segment, f32 d) {
  std::vector<f32> ends;
  u32 s = (u32)seed;
  for (f32 t = 0; t < d;) {
    const f32 u1 = ss_lcg_random01(&s);
    for (i32 i = 0; i < 4; ++i) ss_lcg_random01(&s);
    t += (u1 + 0.5f) * segment;
    ends.push_back(t);
  }
  return ends;
}

const ss_point3_t k_bolt_a = {-60, -600, 0}, k_bolt_b = {60, -400, 0};

TEST_F(VehicleEffects, OneSeedDrawsOneBoltWhateverElseHappened) {
  level_camera();
  s_game.rng_state = 99;
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  const std::vector<vertex2d_t> first = queued_vertices();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(s_game.rng_state, 99u) << "the shape never draws the game's random numbers";
  render_list_clear(render_queue_get(4));
  s_game.frame += 17;
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 8, 0.5f, 1.0f, 0xFFFFFFFFu);
  EXPECT_NE(queued_vertices().size() == first.size() &&
                memcmp(queued_vertices().data(), first.data(), first.size() * sizeof(vertex2d_t)) == 0,
            true)
      << "another seed, another bolt";
  render_list_clear(render_queue_get(4));
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  const std::vector<vertex2d_t> again = queued_vertices();
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(memcmp(again.data(), first.data(), first.size() * sizeof(vertex2d_t)), 0);

  // Core then glow for each step, each as two quads, the core a key in front of the glow.
  const render_list_t* q = render_queue_get(4);
  const f32 d = sqrtf(120 * 120 + 200 * 200);
  ASSERT_EQ(q->count, 4 * step_ends(7, 20, d).size());
  EXPECT_EQ(q->keys[0] >> 48, (q->keys[2] >> 48) + 1);
  EXPECT_EQ(opacity(list_payload<render_quad_cmd_t>(q, 2)->vertices[0].colour), 0u) << "the glow's edge is clear";
  EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 2)->vertices[1].colour & 0xFFFFFF, 0xFF3232u) << "blue";
}

// The opacity of the core's centre at the start (vertex 1 of quad A) and at the end (vertex 2) of each drawn step.
struct step_opacity_t {
  u32 start, end;
  f32 start_x, end_x;
};
std::vector<step_opacity_t> core_opacities() {
  const render_list_t* q = render_queue_get(4);
  std::vector<step_opacity_t> out;
  for (u32 i = 0; i < q->count; i += 4) {
    const auto* a = list_payload<render_quad_cmd_t>(q, i);
    out.push_back({opacity(a->vertices[1].colour), opacity(a->vertices[2].colour), a->vertices[1].x, a->vertices[2].x});
  }
  return out;
}

TEST_F(VehicleEffects, TheIntensityFadesTheBoltInFromItsStartAndOutTowardItsEnd) {
  level_camera();
  const f32 d = sqrtf(120 * 120 + 200 * 200);
  const std::vector<f32> ends = step_ends(7, 20, d);
  ASSERT_GT(ends.back(), d) << "the last step runs past the end";

  // 0.5: the whole bolt, every along factor 1.
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  std::vector<step_opacity_t> steps = core_opacities();
  ASSERT_EQ(steps.size(), ends.size());
  for (const step_opacity_t& s : steps) {
    EXPECT_EQ(s.start, 255u);
    EXPECT_EQ(s.end, 255u);
  }
  const std::vector<step_opacity_t> whole = steps;

  // 0.9: nothing of the steps that end within the first 40 %, then fading in.
  render_list_clear(render_queue_get(4));
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, 0.9f, 1.0f, 0xFFFFFFFFu);
  steps = core_opacities();
  size_t hidden = 0;
  while (ends[hidden] <= 0.4f * d) ++hidden;
  ASSERT_GE(hidden, 2u);
  ASSERT_EQ(steps.size(), ends.size() - hidden);
  EXPECT_EQ(steps[0].start_x, whole[hidden].start_x) << "the same bolt, its start not drawn";
  EXPECT_EQ(steps[0].start, 0u);
  EXPECT_GT(steps[0].end, 0u);
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].start, steps[i - 1].end) << "joined";
    EXPECT_GT(steps[i].end, steps[i].start) << "growing toward the end";
  }
  EXPECT_LT(steps.back().end, 255u) << "never fully opaque above 5/6";

  // 1 (and more): only a faint tail where the last step runs past the end.
  for (f32 intensity : {1.0f, 3.0f}) {
    render_list_clear(render_queue_get(4));
    ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, intensity, 1.0f, 0xFFFFFFFFu);
    steps = core_opacities();
    ASSERT_EQ(steps.size(), 1u) << intensity;
    EXPECT_EQ(steps[0].start, 0u);
    EXPECT_NEAR((f32)steps[0].end, 255 * 1.4f * (ends.back() - d) / d, 1.0f);
  }
}

TEST_F(VehicleEffects, ABoltWithoutLengthOrStepDrawsNothingAndALongOneStops) {
  level_camera();
  const render_list_t* q = render_queue_get(4);
  for (f32 segment : {0.0f, -5.0f, NAN}) ss_draw_lightning(&k_bolt_a, &k_bolt_b, segment, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  ss_draw_lightning(&k_bolt_a, &k_bolt_a, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  EXPECT_EQ(q->count, 0u);

  // Behind the camera (past 100 units behind it) or through a camera that is no number: nothing.
  const ss_point3_t behind_a = {-60, 150, 0}, behind_b = {60, 400, 0};
  ss_draw_lightning(&behind_a, &behind_b, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  EXPECT_EQ(q->count, 0u);
  s_mcam[0].y = NAN;
  ss_draw_lightning(&k_bolt_a, &k_bolt_b, 20, 7, 0.5f, 1.0f, 0xFFFFFFFFu);
  EXPECT_EQ(q->count, 0u);
  level_camera();

  // A million units in steps of about one: 1024 steps, and one line a frame says so.
  const ss_point3_t far_a = {-500000, -600, 0}, far_b = {500000, -600, 0};
  testing::internal::CaptureStderr();
  ss_draw_lightning(&far_a, &far_b, 1, 7, 0.5f, 0.0f, 0xFFFFFFFFu);
  ss_draw_lightning(&far_a, &far_b, 1, 7, 0.5f, 0.0f, 0xFFFFFFFFu);
  ++s_game.frame;
  ss_draw_lightning(&far_a, &far_b, 1, 7, 0.5f, 0.0f, 0xFFFFFFFFu);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(q->count, 3u * 4 * SS_LIGHTNING_MAX_SEGMENTS);
  size_t lines = 0;
  for (size_t at = log.find("stops after 1024"); at != std::string::npos; at = log.find("stops after 1024", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
}

// The sprite commands queue 3 holds from `first` on.
std::vector<const sprite_cmd_t*> sprite_commands(u32 first) {
  const render_list_t* q = render_queue_get(3);
  std::vector<const sprite_cmd_t*> out;
  for (u32 i = first; i < q->count; ++i) out.push_back(list_payload<sprite_cmd_t>(q, i));
  return out;
}

TEST_F(VehicleEffects, TheMegaRingDrawsItsPiecesAndTakesItsStepsWithOrWithoutSprites) {
  ASSERT_NE(sprite_find_by_name("props/rollercoaster/mega_ring"), nullptr);
  ASSERT_NE(coaster_mega_shot_sprite(1), nullptr);
  const ss_point2_t start = {100, 200}, end = {300, 100};

  struct row_t {
    u32 frame;
    i32 colour;
    u32 draws, steps;
  } rows[] = {
      {10, 1, 2 + 74 * 2, 3 + 74 * 4},  // piece 35 is the bright one
      {75, 1, 75 * 2, 75 * 4},          // 4F rem 75 is 0: no piece counts down to it
      {10, 9, 0, 3 + 74 * 4},           // no sprites for an unknown colour, the same steps
      {10, -1, 0, 3 + 74 * 4},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.frame << " " << row.colour);
    s_game.frame = row.frame;
    s_game.rng_state = 777;
    u32 copy = s_game.rng_state;
    for (u32 i = 0; i < row.steps; ++i) rng_next(&copy);
    const u32 first = render_queue_get(3)->count;
    ss_draw_mega_ring(end, &start, row.colour, 2);
    EXPECT_EQ(s_game.rng_state, copy);
    const std::vector<const sprite_cmd_t*> draws = sprite_commands(first);
    ASSERT_EQ(draws.size(), row.draws);
    for (u32 i = first; i < render_queue_get(3)->count; ++i) {
      const u64 key = render_queue_get(3)->keys[i];
      ASSERT_EQ(render_key_material(key), 3u) << "additive";
      ASSERT_EQ(key >> 48, 0xFFFFu - 900);
    }
    if (row.draws == 0) continue;
    if (row.frame == 10) {
      // Pieces 0 to 34 draw two dim shots each, then the bright piece its ring and one shot.
      const f32 k = 35.0f * 0.75f / 74.0f + 0.15f;
      const sprite_cmd_t* ring = draws[70];
      EXPECT_EQ(ring->colour, (ss_hero_colors[1] & 0xFFFFFFu) | 128u << 24);
      EXPECT_FLOAT_EQ(ring->scale.x, 0.8f * k);
      EXPECT_EQ(ring->angle, 0.0f);
      EXPECT_EQ(draws[71]->colour, 0x58585858u);
      EXPECT_FLOAT_EQ(draws[71]->scale.x, 0.8f * k * 2.6f);
      EXPECT_EQ(draws[72]->colour, 0x30303030u);
    }
    // The first piece sits within a few pixels of the start, the pieces run toward the end.
    EXPECT_NEAR(draws[0]->position.x, start.x, 2.0f);
    EXPECT_NEAR(draws[0]->position.y, start.y, 2.0f);
    EXPECT_NEAR(draws.back()->position.x, start.x + 74 * (end.x - start.x) / 75, 12.0f);
    EXPECT_NEAR(draws.back()->position.y, start.y + 74 * (end.y + 20 - start.y) / 75, 12.0f);
  }
}

TEST_F(VehicleEffects, TheBossBarSitsWhereAskedAndShowsNothingForAnEmptyMaximum) {
  hud_reset();
  const render_list_t* q = render_queue_get(HUD_QUEUE);
  auto draws = [&](f32 max, f32 current) {
    const u32 before = q->count;
    ss_boss_health_bar(max, 10, current, 200, 14, 0);
    return q->count - before;
  };
  EXPECT_EQ(draws(40, 20), 6u) << "the plate, its frame and a bar with its caps";
  EXPECT_EQ(s_hud.boss.y, 200.0f);
  EXPECT_EQ(draws(0, 20), 3u) << "a maximum of 0 shows an empty bar, not a full one";
  EXPECT_EQ(draws(-5, 20), 3u);
  EXPECT_EQ(draws(NAN, 20), 3u);

  // An intermission's frame (a portrait showing) and the results screen hide it.
  s_hud.boss.y = 240;
  ss_freeze = 2;
  ss_freeze_timer = 10;
  ss_intermission_update();
  EXPECT_EQ(draws(40, 20), 0u);
  ss_freeze = 0;
  s_game.cutscene_active = 0;
  s_results.state = RESULTS_OPENING;
  EXPECT_EQ(draws(40, 20), 0u);
  s_results.state = RESULTS_OFF;
  EXPECT_EQ(s_hud.boss.y, 240.0f) << "neither moves the bar";
}

// A running vehicle level whose camera test code moves 8 units a tick, with a
// bolt and the mega ring drawn each tick: the ring's pieces draw the game's
// random numbers, the bolt none; it replays to one hash and saves, loads and
// saves the same bytes.
TEST(VehicleEffectsReplay, BoltsAndTheRingEachTickReplayToOneHash) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  vehicle_state_init();
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  level_camera();
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      s_mcam[0].y -= 8;
      const ss_point3_t a = {-60, s_mcam[0].y - 600, 0}, b = {60, s_mcam[0].y - 400, -40};
      ss_draw_lightning(&a, &b, 20, (i32)s_game.frame, 0.5f, 1.0f, 0xFFFFFFFFu);
      const ss_point2_t start = {120, 200};
      ss_draw_mega_ring({360, 80}, &start, (i32)(s_game.frame / 60 % 6), (i32)s_game.frame);
      harness_ticks(1, true);
    }
  };
  replay_check(600, run);
  auto save_load_save = [](const char* when) {
    const std::vector<u8> first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << when;
    EXPECT_EQ(harness_state_bytes(), first) << when;
  };
  save_load_save("at 0");
  run(0, 300);
  save_load_save("at 300");
  run(300, 600);
  save_load_save("at 600");
  vehicle_state_init();
}

}  // namespace
