// The battle machines' pass on the recording backend: what each colour draws
// running, leaning, idle, jumping and in impact, the respawn countdown's
// digits, the chevron, the grace blink and rainbow, the dodge trail, the
// falling speed, the pit return and the stop line, the dust's random draws,
// and hostile records that stay within their tables.
#include <math.h>

#include <vector>

#include "hud/hud.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak_pass.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle_draw_fixture.h"

namespace {

// The values double as row indices into k_names and are written to both a machine's type and its
// player's colour, so the table rows must keep this order.
enum : i32 { RED = 0, BLUE = 1, BLACK = 2, PINK = 3, YELLOW = 4, GREEN = 5 };

// The first frame of each colour's animations, as the art names them.
struct names_t {
  // up is the frame that rising counts back from and down the frame that falling counts on from. A
  // null marks a pose the colour lacks; the tests branch on PINK before they would use one.
  const char *run, *lean5, *lean10, *idle, *up, *down, *impact;
};
// Blue names its first run frame as its idle frame too, so its idle pose is the run loop at a
// slower pace.
const names_t k_names[VEHICLE_COLORS] = {
    {"trovaks/RedTrovak/RedTrovak_Run/redt_run001", "trovaks/RedTrovak/RedTrovak_Run_5/zidu_run_5_0310",
     "trovaks/RedTrovak/RedTrovak_Run_10/zidu_run_10_0220", "trovaks/RedTrovak/RedTrovak_idle/zidu_idle_0340",
     "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0286", "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0287",
     "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0293"},
    {"trovaks/BlueTrovak/Run/BlueTrovak_run_0001", "trovaks/BlueTrovak/Run_5/BlueTrovak_run_5_0090",
     "trovaks/BlueTrovak/Run_10/BlueTrovak_run_10_0110", "trovaks/BlueTrovak/Run/BlueTrovak_run_0001",
     "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0150", "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0151",
     "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0166"},
    {"trovaks/BlackTrovak/BlackTrovak_run/black_trovak_run_0001",
     "trovaks/BlackTrovak/BlackTrovak_run_5/black_trovak_5_0001",
     "trovaks/BlackTrovak/BlackTrovak_run_10/black_trovak_run_10_0001",
     "trovaks/BlackTrovak/BlackTrovak_idle/black_trovak_idle_0001",
     "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0013",
     "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0014",
     "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0017"},
    {"trovaks/PinkTrovak/Run/PinkTrovak_run_0001", "trovaks/PinkTrovak/Run_5/PinkTrovak_run_5_0280",
     "trovaks/PinkTrovak/Run_10/PinkTrovak_run_10_0330", nullptr, "trovaks/PinkTrovak/Jump/PinkTrovak_jump_0130",
     "trovaks/PinkTrovak/Jump/PinkTrovak_jump_0131", nullptr},
    {"trovaks/YellowTrovak/YellowTrovak_run/YellowTrovak_run_0001",
     "trovaks/YellowTrovak/YellowTrovak_run_5/YellowTrovak_run_5_0025",
     "trovaks/YellowTrovak/YellowTrovak_run_10/YellowTrovak_run_10_0050",
     "trovaks/YellowTrovak/YellowTrovak_idle/YellowTrovak_idle_0120",
     "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0096",
     "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0097",
     "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0102"},
    {"trovaks/GreenTrovak/Skarn_Run/Skarn_Run_0001", "trovaks/GreenTrovak/Skarn_RunLean05/Skarn_RunLean05_0001",
     "trovaks/GreenTrovak/Skarn_RunLean10/Skarn_RunLean10_0001", "trovaks/GreenTrovak/Skarn_idle/skarn_idle_0001",
     "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0008",
     "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0009",
     "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0015"},
};

// Null becomes -1 rather than a frame index. Don't add a frame offset to that result: -1 + 5 would
// pass for the real sprite 4.
i32 first(const char* name) { return name ? bank_sprite(name) : -1; }

// The sprite of bank `bank` a recorded command shows (its atlas place, size and page); -1 none.
i32 sprite_of(const render_list_t* list, u32 i, i32 bank, bool tex2 = false) {
  // A two-texture command wraps the ordinary sprite command, so both kinds are compared through
  // one pointer. The flag must match what was queued at i, as nothing here checks it.
  const sprite_cmd_t* c = tex2 ? &queued<sprite_tex2_cmd_t>(list, i)->sprite : queued(list, i);
  const u32 texture = render_key_texture(list->keys[i]);
  // The loop has no count of its own and ends when sprite_lookup returns null. The first match
  // wins, so sprites sharing one atlas rectangle all report the lowest index.
  for (i32 k = 0;; ++k) {
    const sprite_t* s = sprite_lookup(bank, k);
    if (!s) return -1;
    if (s->texture == texture && c->atlas_position.x == (f32)s->x && c->atlas_position.y == (f32)s->y &&
        c->rect_size.x == (f32)s->width && c->rect_size.y == (f32)s->height) {
      return k;
    }
  }
}

// cmd points at the queued command, not at a copy, so read it before the next pass(), which begins
// by clearing the world queue.
struct drawn_t {
  i32 sprite;
  u32 material, colour;
  const sprite_cmd_t* cmd;
};

// Lists the world queue in index order. Only material 36 is read as a two-texture command. A
// sprite from a bank other than ss_sprite_bank comes out as -1, which is why the countdown test
// searches bank 0 itself.
std::vector<drawn_t> drawn() {
  std::vector<drawn_t> out;
  const render_list_t* list = world_queue();
  for (u32 i = 0; i < list->count; ++i) {
    const u32 m = queued_material(list, i);
    const bool tex2 = m == 36;
    const sprite_cmd_t* c = tex2 ? &queued<sprite_tex2_cmd_t>(list, i)->sprite : queued(list, i);
    out.push_back({sprite_of(list, i, ss_sprite_bank, tex2), m, c->colour, c});
  }
  return out;
}

// The machine itself: the white sprite in the fog or the blink material (the
// fog's opacity is in its alpha).
drawn_t body() {
  // Colour has to be tested as well as material, because the dodge trail also uses material 12 but
  // in red. The first match is returned.
  for (const drawn_t& d : drawn()) {
    if ((d.material == 13 || d.material == 12) && rgb(d.colour) == 0xFFFFFFu) return d;
  }
  // -2 means that no machine was drawn, as distinct from the -1 of a sprite not found in the bank.
  // cmd is null here, so check it before following it.
  return {-2, 0, 0, nullptr};
}

i32 count_material(u32 material) {
  i32 n = 0;
  for (const drawn_t& d : drawn()) n += d.material == material;
  return n;
}

// Fixture for a single machine: place() sets up one slot, the test adjusts it, pass() runs one
// frame, and drawn() or body() read the result from the world queue.
class TrovakPass : public VehicleDraw {
 protected:
  void SetUp() override {
    VehicleDraw::SetUp();
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      s_players[i].joined = 1;
      s_players[i].health = 100;
      s_players[i].lives = 2;
      s_players[i].out = 0;
    }
    // An even frame, so effects that fire on every second tick, such as the dust, do fire unless a
    // test moves the clock.
    s_game.frame = 1000;
  }
  void TearDown() override {
    players_reset();
    VehicleDraw::TearDown();
  }
  // Machine i of `colour` 300 ahead of the camera on the ground, nothing else active.
  static trovak_t& place(i32 i, i32 colour) {
    // Every slot is cleared, so a reference from an earlier place() sees its machine reset.
    // Health, lives, the stop line and the respawn point are not touched; a test that changes them
    // between cases must set them again.
    for (trovak_t& t : s_trovak) t = trovak_t{};
    // The pass takes the machine's type from the player's colour, so setting t.type alone would
    // not last.
    s_players[i].colour = (u32)colour;
    trovak_t& t = s_trovak[i];
    t.active = 1;
    t.type = colour;
    // Ahead is towards negative y. With prev_y equal to y the machine has covered no ground yet.
    t.y = t.prev_y = -300;
    ss_trovak_anim[i] = 100;  // far from its y: not idle
    // The tilt is kept outside trovak_t, so clearing the record does not reset it.
    ss_trovak_tilt_v[i] = 0;
    return t;
  }
  // Runs exactly one update, so state read afterwards is already one step on: moved, slowed and
  // counted down. The frame counter is left to the caller.
  static void pass(i32 i, i32 grounded = 1) {
    world_clear();
    trovak_update_and_draw(i, grounded);
  }
};

TEST_F(TrovakPass, EachColourRunsLeansAndJumpsOnItsOwnFrames) {
  for (i32 colour = 0; colour < VEHICLE_COLORS; ++colour) {
    SCOPED_TRACE(colour);
    const names_t& n = k_names[colour];
    const i32 frames = colour == PINK ? 30 : colour == BLUE ? 6 : 16;
    // The run advances every second frame: 1000 / 2 = 500, which gives frame 20 of pink's 30, 2 of
    // blue's 6 and 4 of the others' 16.
    const i32 run_frame = (i32)((1000 / 2) % (u32)frames);
    const f32 divisor = colour == YELLOW || colour == BLACK ? 90.0f : 60.0f;
    place(0, colour);
    pass(0);
    EXPECT_EQ(body().sprite, first(n.run) + run_frame);
    // The lean thresholds: 6/7 and 24/7 of the divisor's sixtieth (1/70 and 4/70 of a lean).
    const struct {
      // With a divisor of 60 the limits are 60 / 70 = 0.857 and 240 / 70 = 3.429; with 90 they are
      // 1.286 and 5.143. The factors 0.99 and 1.01 put a tilt just on either side.
      f32 tilt;
      const char* loop;
    } leans[] = {{divisor / 70 * 0.99f, n.run}, {divisor / 70 * 1.01f, n.lean5}, {divisor * 3 / 70, n.lean5},
                 {divisor * 4 / 70 * 1.01f, n.lean10}, {-divisor * 4 / 70 * 1.01f, n.lean10}};
    for (const auto& l : leans) {
      SCOPED_TRACE(l.tilt);
      place(0, colour);
      ss_trovak_tilt_v[0] = l.tilt;
      pass(0);
      const drawn_t b = body();
      // All three loops use the same run_frame, so a change of lean keeps the stride. The sprite
      // must follow the tilt before its decay: 1.01 of the limit times 0.89 would fall back to the
      // upright run.
      EXPECT_EQ(b.sprite, first(l.loop) + run_frame);
      ASSERT_NE(b.cmd, nullptr);
      const bool leaning_right = l.tilt > 0 && l.loop != n.run;
      // Pink and blue art is mirrored against the rest, so their flip is the opposite: upright
      // they are flipped, and a right lean clears it. A right tilt below the first limit counts as
      // upright.
      const bool faces_left = colour == PINK || colour == BLUE;
      EXPECT_EQ(b.cmd->flip_x, (u8)(faces_left ? !leaning_right : leaning_right));
      EXPECT_FLOAT_EQ(ss_trovak_tilt_v[0], (f32)((f64)l.tilt * 0.89));
    }
    // Rising and falling: Up counted backwards to Up - 6, Down forwards to Down + 4.
    const f32 up = colour == YELLOW ? 4.9f : 3.9f;
    const f32 down = colour == YELLOW ? 8.5f : colour == GREEN ? 6.5f : 7.5f;
    const struct {
      // The step is the speed over the colour's unit, cut to a whole number and capped. For red,
      // -9.75 / 3.9 = -2.5 gives -2, and -200 stops at -6; falling, 24 / 7.5 = 3.2 gives 3, and
      // 300 stops at 4. A speed of 0 already counts as falling.
      f32 mj;
      const char* from;
      i32 step;
    } jumps[] = {{-0.5f, n.up, 0}, {-up * 2.5f, n.up, -2}, {-200, n.up, -6}, {0, n.down, 0}, {down * 3.2f, n.down, 3},
                 {300, n.down, 4}};
    for (const auto& j : jumps) {
      SCOPED_TRACE(j.mj);
      trovak_t& t = place(0, colour);
      t.z = t.prev_z = -100;
      t.mj = j.mj;
      if (colour == PINK) t.prev_z = t.z - j.mj;  // the flyer measures its climb instead
      pass(0);
      EXPECT_EQ(body().sprite, first(j.from) + j.step);
    }
  }
}

TEST_F(TrovakPass, ImpactFramesRunOverThirteenOrFourteenFramesAndPinkKeepsDroppingDust) {
  for (i32 colour : {RED, BLUE, BLACK, YELLOW, GREEN}) {
    for (u32 start : {1000u, 1001u}) {
      SCOPED_TRACE(colour);
      SCOPED_TRACE(start);
      trovak_t& t = place(0, colour);
      t.comp = 7;
      s_game.frame = start;
      std::vector<i32> shown;
      // The bound of 20 turns a count that never ends into a wrong size below instead of an
      // endless loop.
      for (i32 k = 0; k < 20 && t.comp > 0; ++k, ++s_game.frame) {
        pass(0);
        shown.push_back(body().sprite - first(k_names[colour].impact));
      }
      // comp drops on even frames. From 1000 the seven drops fall on 1000, 1002 and so on to 1012,
      // 13 passes; from 1001 they run from 1002 to 1014, 14 passes.
      ASSERT_EQ(shown.size(), start % 2 ? 14u : 13u);
      EXPECT_EQ(shown.front(), 0);
      EXPECT_EQ(shown.back(), 6);
      EXPECT_EQ(mobj_find_type(263), -1) << "the countdown runs first: no ring";
    }
  }
  trovak_t& t = place(0, PINK);
  t.comp = 7;
  i32 rings = 0;
  for (i32 k = 0; k < 10; ++k, ++s_game.frame) {
    // Clearing first means that a ring found after the pass was made by that pass. Ten frames in a
    // row hold five even ones whatever the starting frame.
    mobj_clear_all();
    pass(0);
    rings += mobj_find_type(263) >= 0;
    EXPECT_EQ(t.comp, 7);
    EXPECT_EQ(body().sprite, first(k_names[PINK].run) + (i32)((s_game.frame / 2) % 30));
  }
  EXPECT_EQ(rings, 5) << "every second tick";
  // Pink's count does not run down with time; a negative y_offset ends it at once.
  t.y_offset = -1;
  pass(0);
  EXPECT_EQ(t.comp, 0);
}

TEST_F(TrovakPass, IdleAtTheStopLineAndBlueRunsAtHalfSpeed) {
  for (i32 colour : {RED, BLUE, GREEN, PINK}) {
    SCOPED_TRACE(colour);
    trovak_t& t = place(0, colour);
    ss_y_stop = -300;
    // The first passes let the line and the forward step settle on one y. place() left
    // ss_trovak_anim far from y, which rules out the idle pose at the start.
    pass(0);
    pass(0);
    const f32 held = t.y;
    EXPECT_LT(held, -300.0f) << "the forward step from the line";
    // 800 behind the line: -300 + 800.
    EXPECT_EQ(ss_respawn_y, 500.0f);
    pass(0);
    EXPECT_EQ(t.y, held) << "the same step every frame";
    const names_t& n = k_names[colour];
    if (colour == PINK) {
      EXPECT_EQ(body().sprite, first(n.run) + (i32)((s_game.frame / 2) % 30)) << "no idle pose";
    } else {
      // The idle pose advances every fourth frame: 1000 / 4 = 250 gives frame 6 of green's 61, 4
      // of blue's 6 and 0 of red's 10.
      const i32 frames = colour == GREEN ? 61 : colour == BLUE ? 6 : 10;
      EXPECT_EQ(body().sprite, first(n.idle) + (i32)((s_game.frame / 4) % (u32)frames));
    }
  }
  // The line is a global that place() leaves alone, so it is put back here.
  ss_y_stop = 0;
}

TEST_F(TrovakPass, AFallingMachineSlowsWithDepthAndStopsAt2000) {
  const struct {
    // The factor is 1 - z / 2000, so y goes from -300 to -308, -304 and -300. A z of 5000 is
    // pulled back to 2000.
    f32 z, z_after;
    f32 factor;
  } cases[] = {{0, 0, 1}, {1000, 1000, 0.5f}, {2000, 2000, 0}, {5000, 2000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    trovak_t& t = place(0, PINK);  // the even run: 8 a frame at full speed
    t.z = c.z;
    t.vx = 5;
    pass(0, 0);
    EXPECT_EQ(t.z, c.z_after);
    EXPECT_EQ(t.y, -300 - 8 * c.factor);
    // Every case passes grounded as 0, yet the one at z = 0 still moves by vx; being below the
    // ground is what stops the sideways motion.
    EXPECT_EQ(t.x, c.z > 0 ? 0.0f : 5.0f) << "only a grounded machine integrates its velocity";
  }
}

TEST_F(TrovakPass, TheRespawnCountdownShowsWholeSecondsCentredInTheFrame) {
  const i32 digits = (i32)sprite_bank_find(0, "hud/hitcombo_00");
  ASSERT_GE(digits, 0);
  const struct {
    // Seconds are rounded up, so 241 shows 5, 240 shows 4 and the last tick still shows 1. A lone
    // digit sits at 1; longer numbers start at -5 and step by 15, as 6001 does with 101 at -5, 10
    // and 25.
    i32 respawn;
    std::vector<std::pair<i32, f32>> shown;  // digit, x relative to the frame
  } cases[] = {{300, {{5, 1}}}, {241, {{5, 1}}}, {240, {{4, 1}}}, {61, {{2, 1}}},
               {60, {{1, 1}}},  {1, {{1, 1}}},   {661, {{1, -5}, {2, 10}}}, {6001, {{1, -5}, {0, 10}, {1, 25}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.respawn);
    place(2, RED).respawn = c.respawn;
    pass(2);
    EXPECT_EQ(s_trovak[2].respawn, c.respawn - 1);
    const vec2 p = hud_player_frame_position(2);
    std::vector<std::pair<i32, f32>> got;
    const render_list_t* list = world_queue();
    for (u32 i = 0; i < list->count; ++i) {
      const i32 s = sprite_of(list, i, 0);
      // Keeps only the ten digit sprites in material 1. Queue order is kept, so the pairs must
      // come out from the leading digit on.
      if (s < digits || s > digits + 9 || queued_material(list, i) != 1) continue;
      EXPECT_EQ(queued(list, i)->position.y, p.y + 42);
      got.push_back({s - digits, queued(list, i)->position.x - p.x});
    }
    EXPECT_EQ(got, c.shown);
  }
  place(2, RED).respawn = 100;
  s_players[2].out = 1;
  pass(2);
  EXPECT_EQ(s_trovak[2].respawn, 0) << "an out player waits for nothing";
  EXPECT_EQ(s_trovak[2].z, 2000.0f) << "parked at 10000, then held at the pit's floor";
}

TEST_F(TrovakPass, TheChevronMarksAMachineNotWellAheadWithinTheScreen) {
  const i32 chevron = bank_sprite("chevron_2");
  ASSERT_GE(chevron, 0);
  const struct {
    // At 300 ahead there is no marker; at 149 ahead, or 50 behind, there is. Far off to a side, x
    // is held to 50 or 430, the same margin at both edges of a 480-wide screen. Level 32 shows
    // none.
    f32 x, y;
    i32 level;
    bool shown;
    f32 sx;
  } cases[] = {{0, -300, 20, false, 0},  {0, -149, 20, true, 240}, {0, 50, 20, true, 240},
               {-99999, 50, 20, true, 50}, {99999, 50, 20, true, 430}, {0, 50, 32, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    SCOPED_TRACE(c.y);
    trovak_t& t = place(1, BLUE);
    t.x = c.x, t.y = c.y;
    ss_level_index = c.level;
    pass(1);
    i32 n = 0;
    for (const drawn_t& d : drawn()) {
      if (d.sprite != chevron) continue;
      ++n;
      EXPECT_EQ(d.colour, ss_hero_colors[BLUE]);
      EXPECT_FLOAT_EQ(d.cmd->position.x, c.sx);
      EXPECT_EQ(d.cmd->position.y, 250.0f);
    }
    EXPECT_EQ(n, c.shown ? 1 : 0);
  }
  ss_level_index = 20;
}

TEST_F(TrovakPass, GraceBlinksWhiteWearsTheRainbowAndDropsTheSeeThroughCopy) {
  trovak_t& t = place(0, RED);
  t.inv = 240;
  for (u32 frame = 1000; frame < 1008; ++frame) {
    SCOPED_TRACE(frame);
    s_game.frame = frame;
    pass(0);
    // Frames 1000 to 1003 give 250, even and white; 1004 to 1007 give 251, the fog material with
    // the see-through copy.
    const bool white = (frame / 4) % 2 == 0;
    EXPECT_EQ(body().material, white ? 12u : 13u);
    EXPECT_EQ(count_material(36), 1) << "the rainbow over it";
    i32 copies = 0;
    for (const drawn_t& d : drawn()) copies += d.material == 1 && d.colour == 0x50FFFFFFu;
    EXPECT_EQ(copies, white ? 0 : 1);
  }
  // One tick of grace per pass: 240 - 8.
  EXPECT_EQ(t.inv, 232);
  // The overlay lies over the machine: same place, angle and scale on screen.
  s_game.frame = 1004;
  pass(0);
  const drawn_t b = body();
  const render_list_t* list = world_queue();
  for (u32 i = 0; i < list->count; ++i) {
    if (queued_material(list, i) != 36) continue;
    const sprite_tex2_cmd_t* r = queued<sprite_tex2_cmd_t>(list, i);
    EXPECT_EQ(r->texture1, sprite_find_by_name("noatlas_rainbow")->texture);
    EXPECT_NEAR(r->sprite.position.x, b.cmd->position.x, 0.01);
    EXPECT_NEAR(r->sprite.position.y, b.cmd->position.y, 0.01);
    // The rainbow's quad need not match the machine's in size, so the widths on screen are
    // compared, not the scales.
    EXPECT_NEAR(r->sprite.scale.x * r->sprite.quad_size.x, b.cmd->scale.x * b.cmd->quad_size.x, 0.01);
    EXPECT_LT(queued_depth(list, i), 0xFFFFu);
  }
  // Behind the camera, or so near it that no draw takes the scale: no rainbow.
  // (The pink flyer: 3 pulled ahead and 8 run, both exact.)
  for (f32 y : {50.0f, 10.9999f}) {
    place(0, PINK).inv = 100;
    s_trovak[0].y = y;
    pass(0);
    EXPECT_LT(s_trovak[0].y, y - 10.9f);
    EXPECT_EQ(count_material(36), 0) << y;
  }
  // Reads what the loop's last case left behind, confirming that it ended almost exactly at 0.
  EXPECT_NEAR(s_trovak[0].y, 0.0f, 0.001f);
}

TEST_F(TrovakPass, ADodgeLeavesAFadingRedTrailCappedAt48) {
  const struct {
    // One sprite per half unit of the slowed speed, rounded up: 19 gives 38, 3.8 gives 7.6 and so
    // 8, 0.19 gives 1. From 95 the 190 is cut to 48.
    f32 vx;
    i32 sprites;
  } cases[] = {{20, 38}, {-4, 8}, {0.2f, 1}, {100, 48}, {1000, 48}};  // slowed once to 19, -3.8, 0.19, ...
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vx);
    trovak_t& t = place(0, BLACK);
    t.trail = 1;
    t.vx = c.vx;
    pass(0);
    std::vector<u32> reds;
    for (const drawn_t& d : drawn()) {
      // The white machine shares material 12 while it blinks, so white is left out of the trail.
      if (d.material == 12 && rgb(d.colour) != 0xFFFFFFu) reds.push_back(rgb(d.colour));
    }
    ASSERT_EQ((i32)reds.size(), c.sprites);
    EXPECT_EQ(reds[0], 0x0505FFu);
    if (reds.size() > 1) {
      // Red is the low byte here: 0xFF, then 0xFC.
      EXPECT_EQ(reds[1], 0x0505FCu) << "3 darker a half step";
    }
  }
  place(0, BLACK).trail = 0.1f;
  s_trovak[0].vx = 12;
  pass(0);
  // With no grace set the machine does not blink either, so any draw in material 12 would belong
  // to the trail.
  EXPECT_EQ(count_material(12), 0) << "a spent trail";
}

TEST_F(TrovakPass, APitReturnNeedsTheStopLineWithin20AndTakesALifeForAPit) {
  const struct {
    f32 y;
    i32 grounded;
    u8 pit;
    bool back;
  } cases[] = {{10, 1, 0, true}, {-19, 1, 1, true}, {30, 1, 1, false}, {10, 0, 0, false}};
  ss_respawn_x = 50, ss_respawn_y = 0, ss_respawn_z = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    for (i32 i : {0, 3, 5}) {
      trovak_t& t = place(i, RED);
      t.y = c.y;
      t.z = 300;
      t.pit = c.pit;
      t.vy = 4;
      // A return refills health and may take a life, and place() restores neither, so both are set
      // again for each slot.
      s_players[i].lives = 2;
      s_players[i].health = 40;
      pass(i, c.grounded);
      EXPECT_EQ(t.inv, c.back ? 240 : 0);
      if (!c.back) continue;
      // Each slot returns to its own place beside the respawn x of 50: slot 0 at 50, slot 3 at
      // -150, slot 5 at -250.
      const f32 side[] = {0, -100, 100, -200, 200, -300};
      EXPECT_EQ(t.x, 50 + side[i]);
      EXPECT_LT(t.y, 800.0f) << "at 800 behind the respawn point, then one forward step";
      EXPECT_GT(t.y, 780.0f);
      EXPECT_EQ(t.z, 0.0f);
      EXPECT_EQ(t.vy, 0.0f);
      EXPECT_EQ(t.pit, 0);
      EXPECT_EQ(s_players[i].health, 100.0f);
      // Only a machine whose pit flag was set pays a life, going from 2 to 1. The flag itself is
      // cleared by the return, so the case's value is used.
      EXPECT_EQ(s_players[i].lives, c.pit ? 1 : 2);
    }
  }
}

TEST_F(TrovakPass, DustPuffsDrawTheirRandomNumbersInOrder) {
  trovak_t& t = place(0, GREEN);
  t.prev_y = t.y + 30;  // ran 30 this frame: every second tick
  s_game.frame = 1000;
  s_game.rng_state = 12345;
  pass(0);
  // The same draws by hand: param, z, y, x per puff.
  s_game.rng_state = 12345;
  f32 want[2][4];
  // Each draw has its own statement because the order of calls decides which number goes where.
  // Swapping two lines changes the expected values even though the formulas stay the same.
  for (i32 k = 0; k < 2; ++k) {
    want[k][0] = 0.05f + 0.15f * game_randf();
    want[k][1] = (f32)-(game_rand() % 40);
    // t.y and t.x are read after the pass, so the puffs are expected around the place the machine
    // has moved to.
    want[k][2] = t.y - 10 + (f32)(game_rand() % 20);
    want[k][3] = (f32)(game_rand() % 20) + t.x + (k == 0 ? -30.0f : 10.0f);
  }
  i32 k = 0;
  for (const bullet_t& b : s_bullets) {
    if (b.state == 0 || b.type != BULLET_DUST) continue;
    // Stops at a third puff before it would read past the two expected rows.
    ASSERT_LT(k, 2);
    EXPECT_EQ(b.param, want[k][0]);
    EXPECT_EQ(b.z, want[k][1]);
    EXPECT_EQ(b.y, want[k][2]);
    EXPECT_EQ(b.x, want[k][3]);
    ++k;
  }
  EXPECT_EQ(k, 2);
  const u32 after = s_game.rng_state;
  s_game.frame = 1001;
  s_game.rng_state = after;
  pass(0);
  // Comparing the generator's state catches a draw even when no puff comes of it.
  EXPECT_EQ(s_game.rng_state, after) << "an odd tick draws nothing";
}

TEST_F(TrovakPass, HostileRecordsStayWithinTheTables) {
  // An impact count far past 7 shows the first impact frame.
  trovak_t& t = place(0, RED);
  // The impact has frames 0 to 6 for counts up to 7. Without a limit, 40 would point 33 frames
  // before the first.
  t.comp = 40;
  pass(0);
  EXPECT_EQ(body().sprite, first(k_names[RED].impact));
  EXPECT_EQ(t.comp, 39);
  // A colour outside the table draws and runs nothing of it.
  place(0, RED);
  // One past GREEN, the last row. The type follows it to 6, but the machine neither moves nor
  // draws a body.
  s_players[0].colour = 6;
  const f32 y = s_trovak[0].y;
  pass(0);
  EXPECT_EQ(s_trovak[0].type, 6);
  EXPECT_EQ(s_trovak[0].y, y);
  EXPECT_EQ(body().sprite, -2);
  // A huge lean or jump stays within the loops.
  for (f32 v : {1e30f, -1e30f, NAN}) {
    place(0, YELLOW);
    ss_trovak_tilt_v[0] = v;
    s_trovak[0].mj = v;
    s_trovak[0].z = -50;
    pass(0);
    const i32 s = body().sprite;
    // Drawing no body at all is accepted too; a drawn one must lie between the last rising frame
    // and the last falling one.
    EXPECT_TRUE(s == -2 || (s >= first(k_names[YELLOW].up) - 6 && s <= first(k_names[YELLOW].down) + 4)) << v;
  }
}

}  // namespace
