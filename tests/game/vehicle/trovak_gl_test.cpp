// The battle machines on OpenGL over a grey backdrop: the six colours side
// by side running, leaning hard, rising and stumbling; a dodge trail and the
// rainbow of grace; the respawn countdown's digits in a HUD frame; and the
// developer window over the running mode.
#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "harness.h"
#include "hud/hud.h"
#include "players/players.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = 0xFF808080u;
const f32 k_ahead = 900;
const i32 k_below_crosshairs = 40;  // each machine's crosshair rides at the top of its column

bool is_backdrop(u32 c) { return rgb(c) == (k_backdrop & 0xFFFFFF); }

// Each colour's flat tint as the art draws it, seen through a little fog.
bool tinted(i32 colour, u32 c) {
  const u32 r = red(c), g = green(c), b = blue(c);
  switch (colour) {
    case 0: return r > 150 && g < 90 && b < 90;                // red (the shadow is orange)
    case 1: return b > 150 && r < 110 && g < 150;              // blue
    case 2: return r < 90 && g < 90 && b < 100 && r + 20 > b;  // black
    case 3: return r > 180 && b > 130 && g < 150;              // pink
    case 4: return r > 180 && g > 160 && b < 110;              // yellow
    default: return g > 150 && r < 120 && b < 120;             // green
  }
}

class TrovakGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    saved = s_game;
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_game.mode = GAME_MODE_VEHICLE;
    s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
    rainbow_speed(0);  // the rainbow scrolls by the clock: held still for the pictures
  }
  static void rainbow_speed(f32 speed) {
    if (material_t* m = material_find(s_draw.renderer, "rainbow")) material_set_float(m, "u_speed", speed);
  }
  void TearDown() override {
    rainbow_speed(200);
    s_game.mode = saved.mode;
    s_game.scene_target = saved.scene_target;
    s_game.prev_scene_target = saved.prev_scene_target;
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  // The camera 160 above the ground; machine i of colour i at the screen's
  // i-th sixth, 900 ahead, posed by `pose`.
  static void place_six(void (*pose)(trovak_t& t)) {
    s_mcam[0] = mcam_t{};
    s_mcam[0].pitch = -135;
    s_mcam[0].z = -160;
    ss_draw_distance = 16000;
    ss_fog_scale = 1;
    ss_player_type = 1;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      s_players[i].joined = 1;
      s_players[i].health = 100;
      s_players[i].colour = (u32)i;
      trovak_t& t = s_trovak[i];
      t = trovak_t{};
      t.active = 1;
      t.type = i;
      t.x = column_x(i);
      t.y = t.prev_y = -k_ahead;
      ss_trovak_anim[i] = 100;
      ss_trovak_tilt_v[i] = 0;
      if (pose) pose(t);
    }
  }
  static f32 column_x(i32 i) { return (f32)(i - 2.5f) * 533; }
  // One frame: the backdrop, then every machine's pass at the fixture's frame.
  static harness_picture_t picture(const char* name, void (*pose)(trovak_t& t), u32 frame) {
    harness_ticks(1);
    place_six(pose);
    s_game.frame = frame;
    render_list_clear(render_queue_get(4));
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) trovak_update_and_draw(i, 1);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  // The machine's column on screen.
  static void column(i32 i, i32* x0, i32* x1) {
    const f32 sx = mcam_project(0, column_x(i), -k_ahead, 0, 0).sx;
    *x0 = (i32)sx - 36, *x1 = (i32)sx + 36;
  }
  // The top row of colour i's tint in its column, 270 when none.
  static i32 top_row(const harness_picture_t& p, i32 i) {
    i32 x0, x1;
    column(i, &x0, &x1);
    for (i32 y = k_below_crosshairs; y < 270; ++y) {
      if (harness_picture_count(p, x0, y, x1, y + 1, [i](u32 c) { return tinted(i, c); }) > 0) return y;
    }
    return 270;
  }
  game_state_t saved;
};

TEST_F(TrovakGl, SixColoursRunLeanRiseAndStumbleInTheirOwnColumns) {
  const u32 frame = 1004;  // (frame / 4) odd: no blink
  harness_picture_t run = picture("trovak_six_running", nullptr, frame);
  ASSERT_EQ(run.width, 960);
  harness_picture_t lean = picture("trovak_six_leaning", [](trovak_t& t) { ss_trovak_tilt_v[t.type] = 20; }, frame);
  harness_picture_t jump = picture("trovak_six_rising", [](trovak_t& t) { t.z = t.prev_z = -200, t.mj = -30; }, frame);
  harness_picture_t impact = picture("trovak_six_stumbling", [](trovak_t& t) { t.comp = 4; }, frame);
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    SCOPED_TRACE(i);
    i32 x0, x1;
    column(i, &x0, &x1);
    auto mine = [i](u32 c) { return tinted(i, c); };
    for (const harness_picture_t* p : {&run, &lean, &jump, &impact}) {
      const i32 y0 = k_below_crosshairs;
      EXPECT_GT(harness_picture_count(*p, x0, y0, x1, 270, mine), 60);
      // No other colour's tint in this column.
      for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
        if (k != i) {
          EXPECT_LT(harness_picture_count(*p, x0, y0, x1, 270, [k](u32 c) { return tinted(k, c); }), 8) << k;
        }
      }
    }
    EXPECT_LT(top_row(jump, i), top_row(run, i) - 15) << "200 up";
    // The lean tips the body and the stumble spreads its legs: other pixels than the run's.
    i32 lean_changed = 0, impact_changed = 0;
    for (i32 y = 0; y < 270; ++y) {
      for (i32 x = x0; x < x1; ++x) {
        const u32 a = run.at_game((f32)x + 0.5f, (f32)y + 0.5f);
        lean_changed += rgb(lean.at_game((f32)x + 0.5f, (f32)y + 0.5f)) != rgb(a);
        impact_changed += rgb(impact.at_game((f32)x + 0.5f, (f32)y + 0.5f)) != rgb(a);
      }
    }
    EXPECT_GT(lean_changed, 20);
    if (i == 3) {
      EXPECT_EQ(impact_changed, 0) << "pink has no stumble: it runs on";
    } else {
      EXPECT_GT(impact_changed, 20);
    }
  }
}

TEST_F(TrovakGl, ADodgeTrailAndTheRainbowOfGrace) {
  const u32 frame = 1004;
  harness_picture_t plain = picture("trovak_six_plain", nullptr, frame);
  // Blue (column 1) dodging right leaves red afterimages to its left; green (column 5) in grace.
  harness_picture_t p = picture("trovak_trail_and_rainbow",
                                [](trovak_t& t) {
                                  if (t.type == 1) t.trail = 1, t.vx = 150;
                                  if (t.type == 5) t.inv = 100;
                                },
                                frame);
  const mcam_projection_t dodger = mcam_project(0, column_x(1), -k_ahead, 0, 0);
  auto trail_red = [](u32 c) { return red(c) > 120 && green(c) < 40 && blue(c) < 40; };
  EXPECT_GT(harness_picture_count(p, (i32)dodger.sx - 40, 0, (i32)dodger.sx - 5, 270, trail_red), 40)
      << "the afterimages behind the dodge";
  EXPECT_EQ(harness_picture_count(plain, (i32)dodger.sx - 40, 0, (i32)dodger.sx - 5, 270, trail_red), 0);
  i32 x0, x1;
  column(5, &x0, &x1);
  i32 changed = 0;
  for (i32 y = 0; y < 270; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      const u32 a = plain.at_game((f32)x + 0.5f, (f32)y + 0.5f), b = p.at_game((f32)x + 0.5f, (f32)y + 0.5f);
      changed += tinted(5, a) && !tinted(5, b) && !is_backdrop(b);
    }
  }
  EXPECT_GT(changed, 100) << "the rainbow blended over the green machine";
}

TEST_F(TrovakGl, TheRespawnDigitsStandCentredInTheHudFrame) {
  const struct {
    i32 respawn;
    std::vector<f32> digits;  // x of each digit's centre relative to the frame
  } cases[] = {{120, {1}}, {901, {-5, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.respawn);
    harness_ticks(1);
    place_six(nullptr);
    s_trovak[3].respawn = c.respawn;
    s_trovak[3].z = 10000;
    render_list_clear(render_queue_get(4));
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
    trovak_update_and_draw(3, 1);
    harness_picture_t q = harness_draw_picture();
    harness_picture_dump(q, c.respawn < 600 ? "trovak_respawn_digit" : "trovak_respawn_digits");
    const vec2 f = hud_player_frame_position(3);
    const i32 y = (i32)(f.y + 42);
    auto ink = [](u32 c) { return !is_backdrop(c); };
    for (f32 dx : c.digits) {
      EXPECT_GT(harness_picture_count(q, (i32)(f.x + dx) - 3, y - 4, (i32)(f.x + dx) + 3, y + 4, ink), 6) << dx;
    }
    EXPECT_EQ(harness_picture_count(q, (i32)f.x + 30, y - 4, (i32)f.x + 60, y + 4, ink), 0) << "nothing right of them";
  }
}

}  // namespace
