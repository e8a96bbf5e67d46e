// The vehicle objects' sandbox: mode 18 entered through the game's own
// game_set_mode on a scene of the test's (a level, a player type, the camera,
// 1 to 6 vehicles and objects placed by colossar_3D_mobj_add's keys, without
// the level script's objects unless the scene keeps them), run tick by tick
// through the harness with scripted per-frame events, and a recorder of what
// each tick did behind the real services: the records spawned and cleared,
// the random numbers drawn, the cutscenes started, the sounds kept in the
// shot voice, the flow calls (a results screen opened, a story level started)
// and the draws, read back from the render queues the tick filled (sprites by
// name and screen point, texts, filled rectangles and lines).
//
//     sandbox_scene_t scene;
//     scene.vehicles = 2;
//     ASSERT_TRUE(sandbox_enter(scene));
//     i32 tally = sandbox_add({.type = 174, .health = 90});
//     sandbox_at(10, [] { sandbox_shot(0, 0, -500, -60); });
//     sandbox_run(120);
//     EXPECT_EQ(sandbox_record().results_opened, 1);
//     const mcam_projection_t at = sandbox_project(m.x, m.y, m.z);
//     EXPECT_EQ(sandbox_sprite_draws("props/bonus_01", sandbox_tick() - 1, at.sx, at.sy, 0.5f).size(), 1u);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "harness.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/mcam.h"

struct sandbox_scene_t {
  i32 level = 20;        // the vehicle level the mode starts
  i32 player_type = 1;   // the battle machines
  i32 vehicles = 1;      // joined players 0..n-1, each with its vehicle
  f32 camera_y = 0;      // camera 0's track position; the vehicles sit 300 ahead of it
  i32 difficulty = 1;
  i32 story_position = 0;  // where the story stands: a level change starts the position after it
  f32 draw_distance = 0;   // 0 keeps the level's
  bool script_objects = false;  // keep what the level script placed
};

// colossar_3D_mobj_add's keys.
struct sandbox_object_t {
  i32 type = 0, health = 0;
  f32 x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0, r = 0, vr = 0, tr = 0, tx = 0, ty = 0, tz = 0;
};

// One record's appearance or end during a tick.
struct sandbox_change_t {
  u32 tick;  // sandbox tick, from 0
  i32 slot, type;
};

enum sandbox_draw_kind_t : u8 { SANDBOX_DRAW_SPRITE, SANDBOX_DRAW_TEXT, SANDBOX_DRAW_RECT, SANDBOX_DRAW_LINE };

// One command a tick recorded into one of the render queues 0..15.
struct sandbox_draw_t {
  u32 tick;
  u32 queue;
  sandbox_draw_kind_t kind;
  u16 depth, material;
  f32 x, y;    // a sprite's pivot, a text's anchor, a rectangle's centre, a line's first end
  f32 x2, y2;  // a rectangle's width and height, a line's second end
  f32 scale_x, scale_y, angle;  // a sprite's (angle in radians as stored) or a text's
  u32 colour;
  std::string text;  // a text's characters
  u16 texture;       // a sprite's atlas texture and rectangle in it
  i32 atlas_x, atlas_y, atlas_w, atlas_h;
};

struct sandbox_record_t {
  std::vector<sandbox_change_t> spawns, clears;
  u32 random_draws = 0;             // game random numbers drawn over the ticks run, rewind ticks left out
  std::vector<std::string> cutscenes;  // started, in order
  i32 results_opened = 0;           // the results screen opened
  i32 levels_started = 0;           // story levels started (the story position moved on)
  u32 shot_voice_changes = 0;       // plays into the shot voice
  std::vector<sandbox_draw_t> draws;  // in queue order, then push order
};

// Enters the scene; false when the mode or level did not start.
bool sandbox_enter(const sandbox_scene_t& scene);
// Places an object as the level script's colossar_3D_mobj_add does; its slot, -1 when full.
i32 sandbox_add(const sandbox_object_t& o);
// Runs `event` before the tick numbered `tick` (counted from the scene's entry).
void sandbox_at(u32 tick, std::function<void()> event);
// Runs n ticks through the harness with the events due and the recorder.
// After each tick the mixer's voice handles kept in the shot entry and the
// explosion entry are forgotten (0): a replay cannot make the mixer hand out
// the same handles again.
void sandbox_run(u32 n);
u32 sandbox_tick();
// Runs ticks from..to-1 of the scene's script (the replay check's runs, which
// start again from a loaded state).
void sandbox_play(u32 from, u32 to);
const sandbox_record_t& sandbox_record();
// Game random steps from generator state `from` to `to` (counted on a copy).
u32 sandbox_random_steps(u32 from, u32 to);
// The changes of one type among the spawns or clears.
i32 sandbox_count(const std::vector<sandbox_change_t>& changes, i32 type);

// A player shot of filter `filter` (0 plain, 23 lock-on missile aimed at
// object `target`) by player 0 resting at a world point, for the next hit
// test there to find.
void sandbox_shot(i32 filter, f32 x, f32 y, f32 z, i32 target = -1);
// Taps the accept key every 20 ticks until the results screen has closed
// (at most `limit` ticks); false when it did not close.
bool sandbox_close_results(u32 limit);
// n walks of the object loop alone through camera 0, the frame number
// advancing: the vehicles, the cameras and the recorder stand still.
void sandbox_walk(u32 n);
// The number of live records of `type`.
i32 sandbox_live(i32 type);

// The draws of sprite `name` (of `bank`, or of the first loaded bank that
// holds the name) in tick `tick` (any tick for -1) whose pivot lies within
// `within` pixels of (x, y) (anywhere when `within` is negative).
std::vector<sandbox_draw_t> sandbox_sprite_draws(const char* name, i64 tick = -1, f32 x = 0, f32 y = 0,
                                                 f32 within = -1, i32 bank = -1);
// The draws of text `text` in tick `tick` (any for -1).
std::vector<sandbox_draw_t> sandbox_text_draws(const char* text, i64 tick = -1);
// The draws of `kind` in tick `tick` (any for -1) and colour `colour`.
std::vector<sandbox_draw_t> sandbox_shape_draws(sandbox_draw_kind_t kind, i64 tick, u32 colour);
// A run without a window has no screen for the developer windows, which
// then show nothing: while on, each tick's interface frame lays them out on a
// 1280 x 720 screen, the first window it begins 640 x 400.
void sandbox_developer_screen(bool on);
// The lines of text a developer window titled `title` showed in the last
// tick, top first, read back from the glyphs of its draw list with the spaces
// left out (its title bar's line first); empty when it was not shown.
std::vector<std::string> sandbox_window_lines(const char* title);

// World point (x, y, z) through the active camera as it stood when the last
// tick's objects drew (the frame moves the camera after the objects).
mcam_projection_t sandbox_project(f32 x, f32 y, f32 z);

// The usual fixture of a sandbox suite: the game started on the recording
// backend and the default scene entered.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // Whether `slot` holds a live record of `type`.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].state > 0 && s_mobj[slot].type == type; }
  // The lowest slot holding a live record of `type` (records sink into lower free slots as they run); -1 none.
  static i32 find(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (live(i, type)) return i;
    }
    return -1;
  }
};
