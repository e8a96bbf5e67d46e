// The end of the vehicle frame: the bolt's frames and the "GO" prompt's
// blink, sound and last frame, the speed lines and their random numbers, the
// intermission's fly-over and portraits (cancelled levels, the hold frames,
// the camera's restore, the title cut at a character boundary, a full
// material table, hostile values), and the city's turn signs, tunnel search
// and boss timer; the end phases replaying in the running game.
#include <math.h>
#include <string.h>

#include "asset_writers/locale_writer.h"
#include "draw/draw.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "projectile_fixture.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "text/rich_text.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"

namespace {

// Checks the phases that close a vehicle frame by setting their state globals, calling one update
// and reading back the globals and the sprites, texts and objects it produced. Queued sprites add
// up from call to call, so a test clears the world queue before it counts what a single frame
// drew. Most tests step a phase by hand, one call standing for one frame; the last runs whole game
// ticks through the replay check. The globals are shared by all phases, above all ss_freeze, which
// starts an intermission and also holds back the "GO" prompt.
class FrameEnd : public Projectiles {
 protected:
  // A fly-over leaves the cutscene flag raised and titles waiting in queue 6, so both are cleared
  // here before the game reset and the base fixture's own teardown.
  void TearDown() override {
    s_game.cutscene_active = 0;
    render_list_clear(render_queue_get(6));
    harness_reset_game();
    Projectiles::TearDown();
  }
  static i32 count_sprite(const char* name) {
    const i32 s = bank_sprite(name);
    i32 n = 0;
    // A negative index means the bank has no such sprite, and the count is then 0. Tests that must
    // tell "not drawn" from "not in the bank" assert the index first.
    for (u32 c = 0; c < world_count(); ++c) n += s >= 0 && shows(queued(world_queue(), c), s);
    return n;
  }
  static i32 objects_of(i32 type) {
    i32 n = 0;
    // A record whose state is 0 is not counted, whatever type it still holds.
    for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
    return n;
  }
};

TEST_F(FrameEnd, TheBoltAloneShows93FramesThenTheStateEnds) {
  ss_go_prompt_state = 3;
  ss_bolt_scale = 0.005f;
  i32 frames = 0;
  // The limit of 200 turns a bolt that never ends into a failed count instead of an endless loop.
  // The body's checks run after the update, so the call that sets the state to 0 must still have
  // queued its bolt.
  while (ss_go_prompt_state == 3 && frames < 200) {
    world_clear();
    ss_go_prompt_update();
    ++frames;
    ASSERT_EQ(count_sprite("inter/bolt"), 1) << frames;
    ASSERT_EQ(count_sprite("HUD/go"), 0) << frames;
    ASSERT_EQ(ss_go_prompt_timer, 0);
  }
  EXPECT_EQ(frames, 93);
  EXPECT_EQ(ss_go_prompt_state, 0);
  world_clear();
  ss_go_prompt_update();
  EXPECT_EQ(world_count(), 0u);
}

TEST_F(FrameEnd, TheBoltThenPromptStartsGoOnThe63rdGrowthAndBlinksTo111) {
  ss_go_prompt_state = 1;
  ss_bolt_scale = 0.005f;
  i32 first_timer_frame = -1, state2_frame = -1, last_frame = -1;
  i32 sounds_beats = 0;
  for (i32 f = 1; f <= 300 && ss_go_prompt_state != 0; ++f) {
    world_clear();
    ss_go_prompt_update();
    if (first_timer_frame < 0 && ss_go_prompt_timer == 1) first_timer_frame = f;
    if (state2_frame < 0 && ss_go_prompt_state == 2) state2_frame = f;
    // The blink is a cycle of nine steps of three frames. Steps 2 to 4 show one copy, steps 5 to 7
    // two, and steps 0, 1 and 8 none: timer 6 gives step 2 and one copy, 15 gives step 5 and two,
    // 24 gives step 8 and none.
    const i32 t = ss_go_prompt_timer, p = (t / 3) % 9;
    const i32 expected = (p >= 2 && p <= 7) + (p >= 5 && p <= 7);
    ASSERT_EQ(count_sprite("HUD/go"), t > 0 ? expected : 0) << "frame " << f << " timer " << t;
    // Counts the timer values on which a copy first appears, not sounds actually played. Up to 111
    // they are 6, 15, 33, 42, 60, 69, 87 and 96, which makes the eight expected below and shows
    // that the timer passed through each of them once.
    sounds_beats += t % 27 == 6 || t % 27 == 15;
    last_frame = t;
  }
  EXPECT_EQ(first_timer_frame, 63);
  EXPECT_EQ(state2_frame, 93);
  EXPECT_EQ(last_frame, 111) << "the frame on which the timer reaches 111 is the last, and is drawn";
  EXPECT_EQ(sounds_beats, 8);
}

TEST_F(FrameEnd, APromptStartedDuringAnIntermissionWaitsUndrawn) {
  ss_go_prompt_state = 1;
  ss_bolt_scale = 0.005f;
  ss_freeze = 2;
  for (i32 k = 0; k < 10; ++k) ss_go_prompt_update();
  EXPECT_EQ(world_count(), 0u);
  // The scale has not moved, so the bolt's growth starts from its beginning once the freeze is
  // lifted, and no part of it is lost behind the intermission.
  EXPECT_EQ(ss_bolt_scale, 0.005f);
  ss_freeze = 0;
  ss_go_prompt_update();
  EXPECT_EQ(count_sprite("inter/bolt"), 1);
}

TEST_F(FrameEnd, SpeedLinesByPlayerTypeLevelAndCameraTravel) {
  const struct {
    const char* what;
    i32 type, level, fist;
    f32 travel;
    // Two different ways of showing nothing: a skipped call takes no random numbers and leaves the
    // remembered camera position alone, while the fist case does both as usual and only queues no
    // lines.
    bool skipped, drawn;
  } cases[] = {{"at rest", 1, 1, 0, 0, false, true},
               {"fast", 1, 1, 0, 30, false, true},
               {"backward", 1, 1, 0, -30, false, true},
               {"type 4", 4, 1, 0, 30, true, false},
               {"the main menu's level", 1, 35, 0, 30, true, false},
               {"a fist in state 1", 7, 19, 1, 30, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world_clear();
    ss_player_type = c.type;
    ss_level_index = c.level;
    lstate[0] = c.fist;
    s_mcam[0].y = -1000;
    // Travel is the remembered y minus the present one. The track runs towards negative y, so 30
    // here means the camera went forward from -970 to -1000.
    ss_speed_line_prev_y = -1000 + c.travel;
    const i32 n = draws([] { ss_speed_lines_draw(); });
    const i32 lines = count_sprite("speed_line");
    if (c.skipped) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(ss_speed_line_prev_y, -1000 + c.travel) << "left unchanged";
      continue;
    }
    EXPECT_TRUE(n == 7 || n == 10) << n << ": the count, then three a line, drawn or not";
    EXPECT_EQ(ss_speed_line_prev_y, -1000.0f);
    // One number picks the count and three go to each line, so 7 numbers mean two lines and 10
    // mean three.
    EXPECT_EQ(lines, c.drawn ? (n - 1) / 3 : 0);
    // Where the lines start from the centre: 60 to 140 when fast.
    for (u32 k = 0; k < world_count(); ++k) {
      const sprite_cmd_t* s = queued(world_queue(), k);
      if (!shows(s, bank_sprite("speed_line"))) continue;
      // Dividing by 0.8 undoes the vertical flattening of the ring the lines start on, so one
      // radius can be compared in all directions around the centre (240, 135).
      const f32 dx = s->position.x - 240, dy = (s->position.y - 135) / 0.8f;
      const f32 r = sqrtf(dx * dx + dy * dy);
      if (c.travel == 30) {
        EXPECT_TRUE(r >= 59 && r <= 141) << r;
      } else if (c.travel == 0) {
        EXPECT_TRUE(r >= 339 && r <= 421) << r;
      } else {
        // In this stretched measure a screen corner lies about 293 from the centre (240 across,
        // 135 / 0.8 = 168.75 down), so a start beyond 340 is outside every edge.
        EXPECT_GT(r, 340) << "off the screen";
      }
    }
  }
  lstate[0] = 0;
  ss_powered = 1;
  ss_player_type = 1;
  ss_speed_lines_draw();
  // The camera is still at -1000. Remembering -996 makes the next frame measure 4 units more
  // travel than the camera really makes.
  EXPECT_EQ(ss_speed_line_prev_y, -996.0f) << "4 units more while powered";
}

TEST_F(FrameEnd, AFlyOverIsCancelledOnItsFirstFrameOnLevels18_19And28) {
  // Level 3 is the counterexample and comes last, as its fly-over goes on running with the
  // cutscene flag up.
  for (i32 level : {18, 19, 28, 3}) {
    SCOPED_TRACE(level);
    world_clear();
    s_game.cutscene_active = 0;
    ss_level_index = level;
    ss_freeze = 1;
    ss_freeze_timer = 30;
    ss_intermission_slide = 100;
    ss_intermission_update();
    const bool cancelled = level != 3;
    EXPECT_EQ(ss_freeze, cancelled ? 0 : 1);
    EXPECT_EQ(s_game.cutscene_active, cancelled ? 0 : 1);
    EXPECT_EQ(count_sprite("blank") > 0, !cancelled) << "the panels";
    EXPECT_EQ(ss_intermission_model_frame, 110);
  }
}

TEST_F(FrameEnd, AButtonInTheHoldFramesDoesNotEndTheFlyOverWhichRestoresCameraZeroAtItsEnd) {
  ss_level_index = 3;
  s_players[0].joined = 1;
  s_mcam[7] = s_mcam[0];
  // Camera 7 holds the view to be restored. Its odd values in separate fields make a partial copy
  // show up in the comparison below.
  s_mcam[7].x = 12, s_mcam[7].hbend = 5, s_mcam[7].offset_pitch = 3;
  ss_freeze = 1;
  ss_freeze_timer = 3;
  ss_intermission_slide = 100;
  for (i32 k = 0; k < 3; ++k) {
    // The press is given on every hold frame and is still set for the fourth call, after the loop.
    // That call is the first to start with the timer at 0, so it is the one that obeys it.
    s_players[0].pressed[PLAYER_ACTION_X] = 1;
    ss_intermission_update();
    ASSERT_EQ(ss_freeze, 1) << k;
  }
  EXPECT_EQ(ss_freeze_timer, 0);
  EXPECT_EQ(s_mcam[0].pitch, -118.0f) << "the fly-over's view";
  ss_intermission_update();
  EXPECT_EQ(ss_freeze, 0) << "the press ends it once the hold is over";
  EXPECT_EQ(s_game.cutscene_active, 0);
  EXPECT_EQ(memcmp(&s_mcam[0], &s_mcam[7], sizeof(mcam_t)), 0) << "the whole record copied";
  EXPECT_EQ(s_mcam[1].x, 0.0f) << "not on into camera 1";
  s_players[0].pressed[PLAYER_ACTION_X] = 0;
}

TEST_F(FrameEnd, APortraitRunsToItsEndAndLeavesTheCamerasAlone) {
  for (i32 freeze : {2, 3, 4}) {
    SCOPED_TRACE(freeze);
    s_mcam[0].pitch = -50;
    ss_freeze = freeze;
    // With no hold time and no button pressed, the portrait has to finish by its own movement.
    ss_freeze_timer = 0;
    ss_intermission_slide = 100;
    i32 frames = 0, portraits = 0, plates = 0;
    static const char* const k_names[3] = {"inter/blinkor_01", "inter/brannoc_01", "inter/serrakar_01"};
    // Freeze 2, 3 and 4 choose the three villains in this order. Each plate directly follows its
    // portrait in the bank, which is why portrait + 1 finds it below.
    const i32 portrait = bank_sprite(k_names[freeze - 2]);
    ASSERT_GE(portrait, 0);
    while (ss_freeze != 0 && frames < 2000) {
      world_clear();
      ss_intermission_update();
      for (u32 c = 0; c < world_count(); ++c) {
        portraits += shows(queued(world_queue(), c), portrait);
        plates += shows(queued(world_queue(), c), portrait + 1);
      }
      ++frames;
    }
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(portraits, 2 * frames) << "the portrait and its shadow every frame";
    EXPECT_EQ(plates, frames);
    EXPECT_EQ(s_mcam[0].pitch, -50.0f);
    EXPECT_EQ(s_game.cutscene_active, 0);
  }
}

TEST_F(FrameEnd, AHostileFreezeDrawsNoPortraitButRunsTheRest) {
  ss_freeze = 9;
  ss_intermission_slide = 100;
  ss_intermission_update();
  EXPECT_EQ(s_game.cutscene_active, 1);
  EXPECT_EQ(count_sprite("blank"), 5) << "the panels";
  for (const char* name : {"inter/blinkor_01", "inter/brannoc_01", "inter/serrakar_01"}) {
    EXPECT_EQ(count_sprite(name), 0) << name;
  }
  // Nothing is expected of these values except that the update returns: NaN and huge floats reach
  // the positions, and the frame number is the largest an i32 can hold.
  for (f32 slide : {NAN, 1e30f, -1e30f}) {
    ss_intermission_slide = slide;
    ss_intermission_timer = slide;
    ss_intermission_model_frame = 0x7FFFFFFF;
    ss_freeze = 1;
    ss_intermission_update();
  }
  ss_freeze = 0;
}

TEST_F(FrameEnd, TheFlyOverModelIsDrawnOnlyForACachedIndexAndItsFrameRunsOn) {
  ss_level_index = 3;
  ss_freeze = 1;
  ss_freeze_timer = 1000;
  ss_intermission_slide = 100;
  // An index beyond the cache and the -1 further down test both ends of the range check. Neither
  // may draw nodes or advance the frame.
  ss_intermission_model = s_gltf_model_count + 3;  // past the cache
  ss_intermission_model_frame = 200;
  ss_intermission_update();
  EXPECT_EQ(ss_intermission_model_frame, 200) << "no model, no frame step";
  ss_intermission_model = -1;
  world_clear();
  ss_intermission_update();
  EXPECT_EQ(ss_intermission_model_frame, 200);
  const u32 without_model = world_count();
  const i32 m = gltf_model_load("bikes_intro_beach", "backgrounds");
  ASSERT_GE(m, 0);
  ss_intermission_model = m;
  world_clear();
  ss_intermission_update();
  EXPECT_GT(world_count(), without_model) << "the model's nodes";
  const struct {
    // 389 steps to 390 and drops by 389 to 1. The largest i32 also drops by 389 only once, a net
    // change of -388, so it is not brought into range in one call. A negative frame is lifted
    // instead: -5 + 1 + 390 = 386.
    i32 from, to;
  } steps[] = {{200, 201}, {389, 1}, {-5, 386}, {0x7FFFFFFF, 0x7FFFFFFF - 388}};
  for (const auto& s : steps) {
    ss_intermission_model_frame = s.from;
    ss_intermission_update();
    EXPECT_EQ(ss_intermission_model_frame, s.to) << s.from;
  }
  ss_freeze = 0;
  ss_intermission_update();
  EXPECT_EQ(ss_intermission_model_frame, 110) << "held at 110 whenever no fly-over runs";
}

// The title of the story position in queue 6: cut to 99 bytes before a
// character that would not fit, material 2 once the material table is full.
TEST_F(FrameEnd, TheTitleIsTheStoryPositionsCutAtACharacterBoundary) {
  render_list_t* titles = render_queue_get(6);
  ASSERT_NE(titles, nullptr);
  // The test moves the story position to choose its title, so the old one is kept and put back at
  // the end.
  const i32 kept_progress = s_game.progress;
  s_game.progress = 0;  // the shipped story's first entry
  const char* key = level_display_key(s_game.progress);
  ASSERT_NE(key, nullptr);
  ASSERT_STREQ(key, "str_level_selvaine");
  const std::string title = locale_get(key);
  ss_freeze = 2;
  // The hold of 100 frames outlasts the handful of updates below, so each of them draws the title
  // of the same running intermission.
  ss_freeze_timer = 100;
  ss_intermission_slide = 100;
  render_list_clear(titles);
  ss_intermission_update();
  ASSERT_EQ(titles->count, 10u) << "the title, eight outline copies and the shadow";
  const auto* first = queued<text_draw_cmd_t>(titles, 0);
  EXPECT_EQ(std::string(first->text), title);
  EXPECT_NE(queued_material(titles, 0), 2u) << "a copy of the dip material";
  EXPECT_EQ(queued_depth(titles, 0), 490u);
  for (u32 k = 1; k < 10; ++k) EXPECT_EQ(queued_material(titles, k), 2u);

  // All 4096 material slots taken: the title falls back to material 2.
  render2d_t* r = s_draw.renderer;
  // Cloning until it fails uses up every slot, however many were taken before.
  while (material_clone(r, 1) >= 0) {
  }
  render_list_clear(titles);
  ss_intermission_update();
  ASSERT_EQ(titles->count, 10u);
  EXPECT_EQ(queued_material(titles, 0), 2u);
  r->materials.clone_count = 0;  // as the end of a drawn frame frees the copies

  // A title of 301 bytes, "a" and 100 three-byte characters, is cut to the
  // 97 bytes of its first 33 characters, never inside one.
  std::string long_title = "a";
  for (i32 i = 0; i < 100; ++i) long_title += "\xE9\x9F\xB3";
  std::vector<u8> file;
  std::string error;
  ASSERT_TRUE(locale_writer_write({{"en-us", {{key, long_title}}}}, &file, &error)) << error;
  // The locale state is replaced only for one update and put back before the checks that follow.
  // The state then points into the local vector's bytes, which would dangle if it outlived this
  // test.
  const locale_state_t kept_locale = *s_locale;
  s_locale->data = file.data();
  s_locale->size = (i32)file.size();
  // The language index is looked up again because the kept one belongs to the shipped file.
  s_locale->language = locale_find_language("en-us", 0);
  render_list_clear(titles);
  ss_intermission_update();
  *s_locale = kept_locale;
  ASSERT_EQ(titles->count, 10u);
  // "a" and 32 three-byte characters take 1 + 96 = 97 bytes. One more would end at 100, past the
  // limit of 99.
  EXPECT_EQ(std::string(queued<text_draw_cmd_t>(titles, 0)->text), long_title.substr(0, 97));

  // No level at the position: no title.
  s_game.progress = -1;
  render_list_clear(titles);
  ss_intermission_update();
  EXPECT_EQ(titles->count, 0u);
  s_game.progress = kept_progress;
  ss_freeze = 0;
}

TEST_F(FrameEnd, TurnSignsComeEvery400UnitsOfTravelWhileTheRoadBendsHard) {
  const struct {
    i32 level;
    f32 hbend;
    i32 signs;
  } cases[] = {{1, 61, 4}, {3, -61, 4}, {4, 70, 4}, {1, 60, 0}, {5, 80, 0}};  // at 420, 820, 1220, 1620
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.hbend);
    mobj_clear_all();
    ss_level_index = c.level;
    s_mcam[0].y = 0;
    s_mcam[0].hbend = c.hbend;
    // The remembered position must match the camera, or the first step would measure the gap
    // between them as travel.
    ss_city_last_cam_y = 0;
    ss_city_scroll = 0;
    for (i32 k = 0; k < 100; ++k) {
      s_mcam[0].y -= 20;  // 2000 units in all
      ss_city_background_update();
    }
    EXPECT_EQ(objects_of(168), c.signs);
  }
  // A jump of more than 800 in one frame is not travel.
  mobj_clear_all();
  ss_level_index = 1;
  ss_city_scroll = 0;
  ss_city_last_cam_y = s_mcam[0].y;
  s_mcam[0].y -= 5000;
  ss_city_background_update();
  EXPECT_EQ(ss_city_scroll, 0.0f);
  EXPECT_EQ(objects_of(168), 0);
}

TEST_F(FrameEnd, TheTunnelSearchProbes100RecordsAFrameAndWrapsItsCursor) {
  const i32 slice = bank_sprite("backgrounds/city_32");
  ASSERT_GE(slice, 0);
  ss_level_index = 1;
  s_mcam[0].y = 0;
  s_mcam[0].hbend = 0;
  // 250 records, two of them tunnel slices ahead of the camera.
  const i32 square = bank_sprite("colossar_square");
  for (i32 k = 0; k < 250; ++k) world_sprite(k == 120 || k == 200 ? slice : square, 0, 0, -100.0f - (f32)k, 13, 0);
  ASSERT_EQ(ss_msprite_last, 250);
  // A tunnel this far off loses to whichever slice is found first, since a nearer one replaces it.
  ss_tunnel_y = -100000;
  ss_city_search_cursor = 0;
  ss_city_background_update();
  EXPECT_EQ(ss_city_search_cursor, 100);
  EXPECT_EQ(ss_tunnel_y, -100000.0f) << "none among records 1 to 100";
  ss_city_background_update();
  EXPECT_EQ(ss_tunnel_y, -220.0f) << "record 120";
  EXPECT_EQ(ss_tunnel_length, 200.0f);
  ss_city_background_update();
  // The point is y = 200. The slice at -220 is 420 from it and the one at -300 is 500, so the
  // later find does not replace the earlier.
  EXPECT_EQ(ss_tunnel_y, -220.0f) << "record 200 lies further from the point 200 behind the camera";
  EXPECT_EQ(ss_city_search_cursor, 50) << "wrapped at the list's end; record 0 is never probed";

  // A cursor left past a shorter list by an earlier level wraps at once.
  ss_city_search_cursor = 90000;
  ss_city_background_update();
  // The first of the 100 steps is spent on the wrap to 0, and the other 99 bring the cursor to 99.
  EXPECT_EQ(ss_city_search_cursor, 99);
  ss_city_search_cursor = -7;
  ss_city_background_update();
  EXPECT_GE(ss_city_search_cursor, 0);
  EXPECT_LT(ss_city_search_cursor, ss_msprite_last);

  // Levels 3 and 4 have no search and no boss-timer restart.
  for (i32 level : {3, 4}) {
    ss_level_index = level;
    // A timer of 0 is one that level 2 would restart, as the next loop shows, so its staying 0
    // proves the restart is not reached here.
    ss_boss_timer = 0;
    const i32 cursor = ss_city_search_cursor;
    ss_city_background_update();
    EXPECT_EQ(ss_city_search_cursor, cursor);
    EXPECT_EQ(ss_boss_timer, 0.0f);
  }
  // All three become 0 when cut to a whole number, even the negative one. 1.5 becomes 1 and is
  // left running.
  for (f32 timer : {0.5f, -0.9f, 0.0f}) {
    ss_level_index = 2;
    ss_boss_timer = timer;
    ss_city_background_update();
    EXPECT_EQ(ss_boss_timer, 5.0f) << timer << " counts as run down";
  }
  ss_boss_timer = 1.5f;
  ss_city_background_update();
  EXPECT_EQ(ss_boss_timer, 1.5f);
}

// The bikes in the tunnel's stretch ride dark.
TEST_F(FrameEnd, BikesInsideTheTunnelsStretchAreDrawnDark) {
  ss_player_type = SS_PLAYER_VOLTRIKE;
  s_players[0].joined = 1;
  s_players[0].health = 100;
  s_players[0].colour = 0;
  const i32 first = bank_sprite("voltrikes/red_bike_01");
  // The bike rides at -300. A tunnel at -250 with length 200 covers it, while one at -600 is still
  // 300 units ahead.
  for (const f32 tunnel : {-250.0f, -600.0f}) {
    SCOPED_TRACE(tunnel);
    ss_tunnel_y = tunnel;
    ss_tunnel_length = 200;
    s_trovak[0].y = -300;
    s_trovak[0].prev_y = -300;
    world_clear();
    bike_update_and_draw(0);
    u32 colour = 0;
    for (u32 c = 0; c < world_count(); ++c) {
      const sprite_cmd_t* s = queued(world_queue(), c);
      for (i32 k = 0; k < 21; ++k) {
        // Only the bike's 21 frames in the fog material count, so its other sprites cannot supply
        // the colour. If none is queued the colour stays 0, which matches neither expectation.
        if (shows(s, first + k) && queued_material(world_queue(), c) == SS_EFFECT_FOG) colour = s->colour;
      }
    }
    EXPECT_EQ(colour & 0xFFFFFF, tunnel == -250.0f ? 0x5A5A5Au : 0xFFFFFFu);
  }
}

// The end phases in the running game on a type-0 and a type-6 level: the
// bolt at the start, the intermission of a portrait, replayed from their
// start and from a halfway load.
TEST_F(FrameEnd, TheEndPhasesReplayOnAType0AndAType6Level) {
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  for (i32 level : {0, 22}) {
    SCOPED_TRACE(level);
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    // One tick carries out the mode change. The bolt is set up after it, so that the level's start
    // does not overwrite it.
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_go_prompt_state = 1;
    ss_bolt_scale = 0.005f;
    // The callback may be started at any tick, so its input and the portrait's opening depend on t
    // alone. A count kept between calls would make the replayed half differ from the first run.
    replay_check(300, [](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        // By tick 120 the prompt, which needs 173 frames, is still running, so the replay also
        // covers it waiting behind the portrait.
        if (t == 120) {  // a portrait opens
          ss_freeze = 3;
          ss_freeze_timer = 20;
          ss_intermission_slide = 100;
        }
        // Space is down for one tick in every 50 and up for the first 60 of every 90, so presses
        // and releases fall at varying points of the phases.
        harness_key(INPUT_KEY_SPACE, t % 50 == 10);
        harness_key(INPUT_KEY_UP, t % 90 < 60);
        harness_ticks(1);
      }
    });
    // Both keys are let go so that the second level does not start with one held.
    harness_key(INPUT_KEY_SPACE, false);
    harness_key(INPUT_KEY_UP, false);
  }
}

}  // namespace
