// The scaled world sprite drawn at once, its fog and fallbacks, the
// highlighted copy, the screen sprites' guard, the depth strip's pieces, the
// hit marker's frames and the vehicles' screen extents, as they land in
// render queue 4.
#include <math.h>

#include "state/game_state.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle_draw_fixture.h"

namespace {

// With the third argument 1 the sprite is drawn at once, and the false result says that nothing
// was stored for later; the table checks at the end confirm it. The depth offset of 2.7 has a
// fraction on purpose, so the key shows that the sum is cut and not rounded.
TEST_F(VehicleDraw, AnImmediateSpriteLandsWhereTheProjectionPutsIt) {
  EXPECT_FALSE(ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0.5f, 100, -135, 0, 4, 12, 16, 16, 0x11223344u,
                                     SS_EFFECT_PLAIN, 1, 0, 2.7f));
  ASSERT_EQ(world_count(), 1u);
  const sprite_cmd_t* c = queued(world_queue(), 0);
  const mcam_projection_t p = mcam_project(0, 100, -135, 0, 0.5f);
  EXPECT_TRUE(shows(c, square));
  EXPECT_FLOAT_EQ(c->position.x, p.sx);
  EXPECT_FLOAT_EQ(c->position.y, p.sy);
  EXPECT_FLOAT_EQ(c->scale.x, 16.0f / 16.0f * p.scale);
  EXPECT_FLOAT_EQ(c->pivot_offset.x, 4);  // 4 of 16 world units of a 16-pixel sprite
  EXPECT_FLOAT_EQ(c->pivot_offset.y, 12);
  EXPECT_EQ(c->flip_x, 1);
  EXPECT_EQ(c->colour, 0x11223344u) << "not the fog material: the colour's own opacity";
  EXPECT_EQ(queued_depth(world_queue(), 0), 12521u) << "12519 and the depth offset, truncated";
  EXPECT_EQ(queued_material(world_queue(), 0), (u32)SS_EFFECT_PLAIN);
  EXPECT_EQ(ss_msprite_drawn, 1);
  EXPECT_EQ(ss_msprite_last, 0) << "nothing stored";
  EXPECT_EQ(s_msprite_active[0].state, 0);
}

// The rows at fog scale 1 fit 255 x share / 0.85, truncated and held at 255: 0.425 gives 127.5, so
// 127, and 0.1 gives 30. Halving the scale lifts 127 to 213, not to double. The last row repeats
// the first with the plain material, where the colour's own 0x80 stays.
TEST_F(VehicleDraw, FogGrowsWithDistanceAndTheFogScaleBringsItNearer) {
  const struct {
    f32 ahead;  // share of the draw distance
    f32 fog_scale;
    i32 effect;
    u32 opacity;
  } rows[] = {
      {0.425f, 1, SS_EFFECT_FOG, 127}, {0.85f, 1, SS_EFFECT_FOG, 255},   {0.95f, 1, SS_EFFECT_FOG, 255},
      {0.1f, 1, SS_EFFECT_FOG, 30},    {0.425f, 0.5f, SS_EFFECT_FOG, 213}, {0.425f, 1, SS_EFFECT_PLAIN, 0x80},
  };
  for (const auto& row : rows) {
    world_clear();
    ss_fog_scale = row.fog_scale;
    ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0, 0, -4000 * row.ahead, 0, 8, 8, 16, 16, 0x80FFFFFFu,
                          row.effect, 0, 0, 0);
    ASSERT_EQ(world_count(), 1u) << row.ahead;
    EXPECT_EQ(queued(world_queue(), 0)->colour >> 24, row.opacity) << row.ahead << " " << row.fog_scale;
    // The fog material replaces the opacity byte and leaves the three colour bytes as passed.
    EXPECT_EQ(queued(world_queue(), 0)->colour & 0xFFFFFF, 0xFFFFFFu);
  }
}

// A sprite that can't be projected is stored instead of drawn, and the call returns true. Callers
// that count commands must allow for this: an immediate draw may leave the queue empty.
TEST_F(VehicleDraw, OutsideTheWindowAnImmediateSpriteIsKeptForOneFrame) {
  const f32 outside[] = {-4000, -0.005f, 0, 50};  // at the draw distance, under 0.01 ahead, at and behind the camera
  for (f32 y : outside) {
    vehicle_draw_start();
    EXPECT_TRUE(world_sprite(square, 1, 0, y)) << y;
    EXPECT_EQ(world_count(), 0u) << y;
    EXPECT_EQ(s_msprite_active[0].state, 1) << y;
    EXPECT_EQ(s_msprite_active[0].lifecycle, 1) << y;
    EXPECT_EQ(ss_msprite_last, 1) << "an insertion raises the mark by one";
    // The stored entry has a lifecycle of 1, so this one pass uses it up and frees slot 0.
    msprite_draw_all(0);
    EXPECT_EQ(s_msprite_active[0].state, 0) << "gone after the next pass: " << y;
  }
  vehicle_draw_start();
  s_mcam[0].offset_y = -10;  // the window is measured from the camera point
  // The camera point is now at -10, so this sprite is 0.005 behind it and is stored. Without the
  // offset it would be almost 10 ahead and drawn. The next one, at -10.5, is half a unit ahead and
  // lands in the queue.
  EXPECT_TRUE(world_sprite(square, 1, 0, -9.995f));
  EXPECT_FALSE(world_sprite(square, 1, 0, -10.5f));
  EXPECT_EQ(world_count(), 1u);
}

// Two kinds of bad index are kept apart: a negative sprite or bank gives the visible "blank"
// sprite, while an index past what exists gives no command at all.
TEST_F(VehicleDraw, NegativeSpritesDrawBlankAndMissingOnesNothing) {
  const i32 blank = bank_sprite("blank");
  ASSERT_GE(blank, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, -1, 1, 0, 0, -135, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0, 0);
  ss_draw_scaled_sprite(-3, square, 1, 0, 0, -135, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0, 0);
  ASSERT_EQ(world_count(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_TRUE(shows(queued(world_queue(), i), blank)) << i;
    // The factor 1.0074074 is 136/135, the projection's scale at 135 units ahead.
    EXPECT_FLOAT_EQ(queued(world_queue(), i)->scale.x, 16.0f / 128 * 1.0074074f)
        << "16 world units over the 128-pixel sprite";
  }
  world_clear();
  ss_draw_scaled_sprite(ss_sprite_bank, 1000000, 1, 0, 0, -135, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0, 0);
  ss_draw_scaled_sprite(14, 0, 1, 0, 0, -135, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0, 0, -135, 0, 8, 8, 1e9f, 16, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0,
                        0);
  // A size of 0 passes the scale guard, so this is the one command the four calls leave.
  ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0, 0, -135, 0, 8, 8, 0, 0, 0xFFFFFFFFu, SS_EFFECT_PLAIN, 0, 0, 0);
  EXPECT_EQ(world_count(), 1u) << "missing sprites and huge scales draw nothing; a zero size draws a point";
  // The pivot is 8 of 0 world units here; a plain division would give infinity, which must not
  // reach the renderer.
  EXPECT_TRUE(isfinite(queued(world_queue(), 0)->pivot_offset.x));
  // Two blanks and the four calls after them: clearing the queue doesn't reset this counter, and a
  // refused sprite raises it too.
  EXPECT_EQ(ss_msprite_drawn, 6) << "every one counts as drawn";
}

// The copy takes a depth offset one less than the sprite's own, 9 against 10, and the lower key
// puts it in front. It is plain white at opacity 0x50 whatever material and colour the sprite has,
// so fog doesn't dim it.
TEST_F(VehicleDraw, TheHighlightedSpriteAddsAWhiteCopyInFront) {
  EXPECT_FALSE(ss_draw_scaled_sprite_highlighted(ss_sprite_bank, square, 1, 0, 0, -135, 0, 8, 8, 16, 16, 0xFF0000FFu,
                                                 SS_EFFECT_FOG, 0, 0, 10));
  ASSERT_EQ(world_count(), 2u);
  EXPECT_EQ(queued_depth(world_queue(), 0), 12529u);
  EXPECT_EQ(queued_depth(world_queue(), 1), 12528u);
  EXPECT_EQ(queued_material(world_queue(), 1), (u32)SS_EFFECT_PLAIN);
  EXPECT_EQ(queued(world_queue(), 1)->colour, 0x50FFFFFFu);
  // A third argument of 0 stores instead of drawing. The sprite takes slot 0 and its copy slot 1,
  // and the depth offset is kept as 9 for the later pass.
  EXPECT_TRUE(ss_draw_scaled_sprite_highlighted(ss_sprite_bank, square, 0, 0, 0, -135, 0, 8, 8, 16, 16, 0xFF0000FFu,
                                                SS_EFFECT_FOG, 0, 0, 10));
  EXPECT_EQ(s_msprite_active[1].color, 0x50FFFFFFu) << "both copies are stored";
  EXPECT_EQ(s_msprite_active[1].depthmod, 9.0f);
}

// The first function passes its pivot of 3 on unchanged; the second has no pivot argument and uses
// half of the 16-pixel sprite.
TEST_F(VehicleDraw, ScreenSpritesRefuseHugeScalesAndForwardTheRest) {
  ss_draw_screen_sprite_ex(3, ss_sprite_bank, square, 1, 50, 10, 20, 3, 4, 90, 2, 2, 0, 1, 0xFFFFFFFFu);
  ss_draw_screen_sprite(4, ss_sprite_bank, square, 1, 50, 10, 20, 0, 1, 1, 0, 0, 0xFFFFFFFFu);
  ASSERT_EQ(render_queue_get(3)->count, 1u);
  EXPECT_FLOAT_EQ(queued(render_queue_get(3), 0)->pivot_offset.x, 3);
  ASSERT_EQ(world_count(), 1u);
  EXPECT_FLOAT_EQ(queued(world_queue(), 0)->pivot_offset.x, 8) << "about the centre";
  render_list_clear(render_queue_get(3));
  // NaN stands beside the two large values because it fails every ordered comparison: a guard
  // written as "too large or too small" would let it through.
  for (f32 bad : {500000.0f, -500000.0f, NAN}) {
    ss_draw_screen_sprite_ex(4, ss_sprite_bank, square, 1, 50, 10, 20, 3, 4, 0, bad, 1, 0, 0, 0xFFFFFFFFu);
    ss_draw_screen_sprite(4, ss_sprite_bank, square, 1, 50, 10, 20, 0, 1, bad, 0, 0, 0xFFFFFFFFu);
  }
  EXPECT_EQ(world_count(), 1u);
}

// The far end's distance as a share of the 4000 draw distance sets the detail: -1500 is 0.375 and
// keeps a quarter of the segments, -2500 is 0.625 and keeps a sixteenth. The piece count isn't
// simply one less than the segments: 64 gives 63 and 10 gives 9, but 40 gives 40.
TEST_F(VehicleDraw, TheDepthStripDrawsFewerPiecesFarAway) {
  const struct {
    i32 segments;
    f32 far_y;
    u32 pieces;
  } rows[] = {
      {40, -2500, 2},  // past half the distance: 40 x 0.25 x 0.25 = 2.5 segments of 0.4
      {40, -900, 40},  // within a quarter: all forty
      {64, -900, 63},  {10, -900, 9}, {1, -900, 0}, {0, -900, 0}, {-5, -900, 0},
      {40, -1500, 9},  // past a quarter: ten segments, nine pieces
  };
  for (const auto& row : rows) {
    world_clear();
    ss_draw_depth_strip(square, 1, row.segments, -100, -100, 0, 100, row.far_y, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(world_count(), row.pieces) << row.segments << " segments to " << row.far_y;
  }
  world_clear();
  ss_draw_depth_strip(square, 1, 2, 0, 200, 0, 0, 100, 0, 0xFFFFFFFFu, 0);
  ss_draw_depth_strip(square, 1, 40, 0, -100, 0, 0, -4100, 0, 0xFFFFFFFFu, 0);
  EXPECT_EQ(world_count(), 0u) << "wholly behind the camera, or reaching past the draw distance";
}

// Four segments from -200 to -600 are 100 units long, so the second piece, index 1, spans -300 to
// -400. The corners expected below are that piece's projected ends.
TEST_F(VehicleDraw, TheDepthStripWarpsTheSpriteOntoProjectedCorners) {
  ss_draw_depth_strip(square, 3, 4, -100, -200, 0, 100, -600, 0, 0xFF00FF00u, -5);
  ASSERT_EQ(world_count(), 3u) << "four segments, three pieces";
  const render_quad_cmd_t* q = queued<render_quad_cmd_t>(world_queue(), 1);
  const mcam_projection_t p4 = mcam_project(0, 100, -400, 0, 0), p1 = mcam_project(0, -100, -300, 0, 0);
  const mcam_projection_t p3 = mcam_project(0, -100, -400, 0, 0);
  EXPECT_FLOAT_EQ(q->vertices[0].x, p4.sx);
  EXPECT_FLOAT_EQ(q->vertices[0].y, p4.sy);
  EXPECT_FLOAT_EQ(q->vertices[2].x, p1.sx);
  EXPECT_EQ(q->vertices[0].colour, 0xFF00FF00u);
  // The piece sorts by its far edge, at -400, with the strip's offset of -5 added before the cut
  // to a whole number.
  EXPECT_EQ(queued_depth(world_queue(), 1), (u32)(p3.depth - 5));
  EXPECT_EQ(queued_material(world_queue(), 1), 3u);
}

// The four pictures run up and back, 0 1 2 3 2 1, at four frames a step. The bases are multiples
// of 24, so the cycle must depend on the frame counter alone and start afresh at each.
TEST_F(VehicleDraw, TheHitMarkerCyclesItsFramesEveryTwentyFourFrames) {
  const i32 first = bank_sprite("HUD/hit_indicator_01");
  ASSERT_GE(first, 0);
  // The counter is global state, so it is put back once the loop is done.
  const u32 kept = s_game.frame;
  const i32 offsets[24] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1};
  for (u32 base : {0u, 24u, 480u}) {
    for (u32 f = 0; f < 24; ++f) {
      world_clear();
      s_game.frame = base + f;
      ss_draw_hit_indicator(0, -135, 0, 3);
      ASSERT_EQ(world_count(), 1u);
      EXPECT_TRUE(shows(queued(world_queue(), 0), first + offsets[f])) << "frame " << base + f;
    }
  }
  s_game.frame = kept;
  // This is the marker left from the loop's last turn, since the queue is cleared just before a
  // draw and not after.
  const sprite_cmd_t* c = queued(world_queue(), 0);
  EXPECT_FLOAT_EQ(c->position.x, 240);
  EXPECT_FLOAT_EQ(c->position.y, 135);
  EXPECT_EQ(c->colour, 0xFFFFFFFFu);
  EXPECT_EQ(queued_depth(world_queue(), 0), 12522u);
  EXPECT_EQ(queued_material(world_queue(), 0), 1u);
}

// The vehicles are copies of the first that differ in position and in one reason to be skipped.
// Those to be skipped stand far outside, at 2000 and -3000, so counting one by mistake would move
// an extent visibly.
TEST_F(VehicleDraw, TheExtentsSpanTheGroundedVehiclesAhead) {
  s_mcam[0].x = 0;
  s_trovak[0] = trovak_t{};
  s_trovak[0].active = 1, s_trovak[0].x = -200, s_trovak[0].y = -400;
  s_trovak[1] = s_trovak[0];
  s_trovak[1].x = 300;
  s_trovak[2] = s_trovak[0];
  s_trovak[2].x = 2000, s_trovak[2].z = 5;  // down: not counted
  s_trovak[3] = s_trovak[0];
  s_trovak[3].x = -3000, s_trovak[3].active = 0;
  trovak_update_extents();
  EXPECT_FLOAT_EQ(ss_trovak_extent_left, mcam_project(0, -200, -400, -1, 0).sx);
  EXPECT_FLOAT_EQ(ss_trovak_extent_right, mcam_project(0, 300, -400, -1, 0).sx);
  // With this one gone, the vehicle left lies to the left of the camera, so nothing widens the
  // right side.
  s_trovak[1].y = 10;  // behind the camera
  trovak_update_extents();
  EXPECT_FLOAT_EQ(ss_trovak_extent_right, 240) << "the camera's own x at the leader's depth";
}

}  // namespace
