// Prop drawing on recorded commands: the blink, the depth rules, the hit
// flash, the depth strips of a sliced prop, the darkened world and the shadows.
#include <gtest/gtest.h>

#include "prop_fixture.h"
#include "render2d/sprite_file.h"

namespace {

using PropDraw = PropWorld;

// A timer of 0 means no blinking. Otherwise the prop shows while timer / 4 is odd: 12 / 4 = 3 and
// 4 / 4 = 1 are drawn, 8 / 4 = 2 and 3 / 4 = 0 are not.
TEST_F(PropDraw, ABlinkingPropShowsInRunsOfFourTicks) {
  prop_t* p = spawn_prop("tires", 100, 0, 200);
  const struct {
    i32 blink;
    bool drawn;
  } rows[] = {{0, true}, {8, false}, {12, true}, {3, false}, {4, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.blink);
    p->actor.blink_timer = row.blink;
    EXPECT_EQ(!recorded([&] { prop_draw(p); }).empty(), row.drawn);
  }
  p->actor.blink_timer = 0;
  // With the blink off, the empty recording can only come from the prop no longer being alive.
  p->actor.alive = 0;
  EXPECT_TRUE(recorded([&] { prop_draw(p); }).empty());
}

TEST_F(PropDraw, DepthFollowsTheSurfaceStoodOnTheHoleAndTheFixedDepth) {
  prop_t* plain = spawn_prop("tires", 100, 0, 210);
  prop_t* sliced = spawn_prop("crate_00", 200, 0, 210);
  prop_t* p = spawn_prop("tires", 100, 10, 200);
  actor_t* a = &p->actor;
  // The ground equals the prop's height of 10, so it counts as standing on something above the
  // floor, and the surface prop is then used for the depth.
  a->ground = 10;
  a->surface_prop = plain->actor.handle;
  prop_draw(p);
  // Taken from the surface's z and not its own: 30000 - 210 - 2 = 29788. On the sliced crate below
  // it is 4 less than 30000 - 210, giving 29786.
  EXPECT_EQ(a->depth, 29788);
  a->surface_prop = sliced->actor.handle;
  prop_draw(p);
  EXPECT_EQ(a->depth, 29786);
  EXPECT_EQ(a->surface_prop, sliced->actor.handle);
  a->ground = 0;  // on the floor the surface is not consulted
  prop_draw(p);
  EXPECT_EQ(a->depth, 29800);
  a->ground = 10;
  // The handle stays in surface_prop but no longer leads to a prop, so drawing returns to the
  // prop's own depth, 30000 - 200, and clears the link.
  entity_destroy(actor_entity(&sliced->actor));
  prop_draw(p);
  EXPECT_EQ(a->depth, 29800) << "a surface that no longer resolves";
  EXPECT_EQ(a->surface_prop, 0u);
  // 30000 - 30005 is negative and cannot serve as a depth, so this surface is dropped just like a
  // destroyed one.
  sliced = spawn_prop("crate_00", 200, 0, 30005);  // behind depth 0
  a->surface_prop = sliced->actor.handle;
  prop_draw(p);
  EXPECT_EQ(a->depth, 29800);
  EXPECT_EQ(a->surface_prop, 0u);

  a->on_top = 1;
  prop_draw(p);
  EXPECT_EQ(a->depth, 60001);
  // on_top is still set, which shows that the override wins over it; the bias is then added: 60015
  // - 5 = 60010.
  a->depth_override = 60015;
  a->depth_bias = -5;
  std::vector<recorded_t> r = recorded([&] { prop_draw(p); });
  EXPECT_EQ(a->depth, 60010);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].depth, 60010u);
}

TEST_F(PropDraw, TheHitFlashIsRecordedOnlyWithOpacity) {
  prop_t* p = spawn_prop("tires", 100, 0, 200);
  p->actor.colour = 0xFF00FF00;
  // The flash colour is white with zero alpha, so no second command is recorded, even though its
  // colour bytes are set.
  p->actor.flash_colour = 0x00FFFFFF;
  std::vector<recorded_t> r = recorded([&] { prop_draw(p); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].depth, 29800u);
  EXPECT_EQ(r[0].material, 1u);
  EXPECT_EQ(r[0].cmd->colour, 0xFF00FF00u);
  p->actor.flash_colour = 0xFFFFFFFF;
  r = recorded([&] { prop_draw(p); });
  ASSERT_EQ(r.size(), 2u);
  // The flash is a second copy of the sprite, one depth step below the body and on the overlay
  // layer; the body keeps its own colour.
  EXPECT_EQ(r[1].depth, 29799u);
  EXPECT_EQ(r[1].material, (u32)PROP_OVERLAY_LAYER);
  EXPECT_EQ(r[1].cmd->colour, 0xFFFFFFFFu);
  EXPECT_EQ(r[1].cmd->position.x, r[0].cmd->position.x);
}

TEST_F(PropDraw, InterlacedAndWavyPropsFlashAsTheySay) {
  prop_t* p = spawn_prop("tires", 100, 0, 200);
  p->actor.flash_colour = 0xFFFFFFFF;
  p->actor.interlace = 2;
  std::vector<recorded_t> r = recorded([&] { prop_draw(p); });
  ASSERT_FALSE(r.empty());
  ASSERT_EQ(r.size() % 2, 0u) << "the overlay repeats the interlaced rows";
  // The first half of the commands is the body and the second half the flash, both at depth 29800.
  // The interlaced overlay does not take the step to 29799 that a plain one does.
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].depth, 29800u);
    EXPECT_EQ(r[i].material, i < r.size() / 2 ? 1u : (u32)PROP_OVERLAY_LAYER);
  }
  p->actor.interlace = 0;
  p->wave = vec3{2, 3, 1};
  p->has_constant_motion = 1;
  r = recorded([&] { prop_draw(p); });
  ASSERT_GT(r.size(), 2u) << "the wave draws rows";
  // The wave splits the body into rows, but the flash follows as one last command at its usual
  // depth.
  EXPECT_EQ(r.back().material, (u32)PROP_OVERLAY_LAYER);
  EXPECT_EQ(r.back().depth, 29799u);
  EXPECT_EQ(r[r.size() - 2].material, 1u);
  p->has_constant_motion = 0;  // a wave without constant motion is a plain draw
  EXPECT_EQ(recorded([&] { prop_draw(p); }).size(), 2u);
}

TEST_F(PropDraw, ASlicedPropIsCutIntoStripsAtIncreasingDepths) {
  // The crate's front region starts 12 rows below its back region: 13 strips.
  prop_t* crate = spawn_prop("crate_00", 100, 0, 200);
  std::vector<recorded_t> r = recorded([&] { prop_draw(crate); });
  // Twelve rows between the regions give thirteen strips, because both ends count.
  ASSERT_EQ(r.size(), 13u);
  for (u32 i = 0; i < 13; ++i) {
    EXPECT_EQ(r[i].depth, 29800 + i);
    EXPECT_EQ(r[i].material, 1u);
  }
  EXPECT_EQ(r[0].cmd->rect_size.x, 40.0f);
  EXPECT_EQ(r[0].cmd->rect_size.y, 28.0f);
  // The image is 40 wide, so a strip moved 5 to the right has 35 columns left; reading the full
  // width would run past the image.
  EXPECT_EQ(r[5].cmd->rect_size.x, 35.0f) << "a strip shifted 5 right keeps to the image";
  EXPECT_EQ(r[5].cmd->rect_size.y, 28.0f);
  EXPECT_EQ(r[12].cmd->rect_size.y, 40.0f) << "the last strip is the whole image";
  crate->actor.flash_colour = 0xFFFFFFFF;
  r = recorded([&] { prop_draw(crate); });
  ASSERT_EQ(r.size(), 26u);
  // Each strip is followed directly by its own flash, one depth lower, so the flash of strip i has
  // the same depth as the body of strip i - 1.
  for (u32 i = 0; i < 13; ++i) {
    EXPECT_EQ(r[2 * i].depth, 29800 + i);
    EXPECT_EQ(r[2 * i + 1].depth, 29799 + i);
    EXPECT_EQ(r[2 * i + 1].material, (u32)PROP_OVERLAY_LAYER);
  }
}

TEST_F(PropDraw, SlicingByTheColliderUsesTheSurfaceBand) {
  // p4.z - p1.z = 8 - 2: seven strips, the band from the surface's last point.
  add_prop_type("slab", R"({"animation": "prop_tires", "has_collider": true, "slice_using_surface_collider": true,
      "height": 6, "surface": {"p1": {"x": 2, "y": 2}, "p2": {"x": 30, "y": 2}, "p3": {"x": 30, "y": 8},
      "p4": {"x": 2, "y": 8}}})");
  prop_t* slab = spawn_prop("slab", 100, 0, 200);
  ASSERT_EQ(slab->sliced, 1);
  std::vector<recorded_t> r = recorded([&] { prop_draw(slab); });
  ASSERT_EQ(r.size(), 7u);
  // The band is as wide as the surface, from x 2 to x 30.
  EXPECT_EQ(r[0].cmd->rect_size.x, 28.0f);
  EXPECT_EQ(r[0].cmd->rect_size.y, 6.0f);
  EXPECT_EQ(r[6].depth, 29806u);
  // The difference in z becomes -1, and -1 + 1 leaves no strips, so nothing is drawn.
  slab->surface[3].z = slab->surface[0].z - 1;  // a band of no rows
  EXPECT_TRUE(recorded([&] { prop_draw(slab); }).empty());
}

TEST_F(PropDraw, ADarkenedWorldTintsEveryPropButTheMarkers) {
  ASSERT_EQ(s_prop_types.bomb_marker, prop_type_find("bomb_marker")) << "the shipped marker, resolved by the loader";
  ASSERT_GE(s_prop_types.bomb_marker, 0);
  prop_t* crate = spawn_prop("tires", 100, 0, 200);
  prop_t* bomb = spawn_prop("bomb_marker", 100, 0, 200);
  // Both start with the same green, so any difference in the recorded colours comes from the tint.
  crate->actor.colour = bomb->actor.colour = 0xFF00FF00;
  screen_tint_set(0xFF404040);
  // The background tint replaces the prop's own colour instead of being mixed with it.
  EXPECT_EQ(recorded([&] { prop_draw(crate); })[0].cmd->colour, level_background_tint());
  EXPECT_EQ(recorded([&] { prop_draw(bomb); })[0].cmd->colour, 0xFF00FF00u);
  screen_tint_set(0xFF40FFFF);  // full green: not darkened
  EXPECT_EQ(recorded([&] { prop_draw(crate); })[0].cmd->colour, 0xFF00FF00u);
}

TEST_F(PropDraw, TheShadowSpriteShrinksWithHeightAndTheDynamicShadowFollowsTheSurface) {
  prop_t* crate = spawn_prop("crate_00", 100, 0, 200);
  std::vector<recorded_t> r = recorded([&] { prop_draw_shadow(crate); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].depth, (u32)PROP_DEPTH_SHADOW);
  EXPECT_EQ(r[0].cmd->colour, (u32)PROP_SHADOW_COLOUR);
  EXPECT_EQ(r[0].cmd->scale.x, 1.0f);
  crate->actor.pos.y = 60;
  crate->actor.ground = 10;
  r = recorded([&] { prop_draw_shadow(crate); });
  // The height that counts is measured from the ground below the prop: 60 - 10 = 50.
  EXPECT_EQ(r[0].cmd->scale.x, 0.75f) << "50 above the ground";
  crate->actor.pos.y = 500;
  // At 490 above the ground the shadow has stopped shrinking: half size is its smallest.
  EXPECT_EQ(recorded([&] { prop_draw_shadow(crate); })[0].cmd->scale.y, 0.5f);
  // The type names an animation and nothing else, so it has no shadow to draw.
  add_prop_type("bare", R"({"animation": "prop_tires"})");
  EXPECT_TRUE(recorded([&] { prop_draw_shadow(spawn_prop("bare", 0, 0, 100)); }).empty());

  prop_t* p = spawn_prop("tires", 100, 75, 200);
  p->casts_dynamic_shadow = 1;
  r = recorded([&] { prop_draw_shadow(p); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].depth, (u32)PROP_DEPTH_SHADOW);
  EXPECT_EQ(r[0].material, 1u);
  EXPECT_EQ(r[0].cmd->scale.x, 0.75f);
  // The dynamic shadow is the prop's own shape pressed flat, to a quarter of its width scale. It
  // shrinks more slowly than the shadow sprite: 0.75 is reached at height 75 here, against 50
  // above.
  EXPECT_EQ(r[0].cmd->scale.y, 0.75f * 0.25f);
  prop_t* under = spawn_prop("crate_00", 100, 0, 210);
  p->actor.on_prop = 1;
  p->actor.ground = 28;
  p->actor.surface_prop = under->actor.handle;
  // This gives 29787, one more than the 29786 at which a prop standing on the same crate is drawn,
  // so the two never share a depth.
  EXPECT_EQ(recorded([&] { prop_draw_shadow(p); })[0].depth, 30000u - 210 - 2 - 1) << "a sliced surface";
  p->actor.surface_prop = 0;
  EXPECT_EQ(recorded([&] { prop_draw_shadow(p); })[0].depth, 65534u) << "-2 as a 16-bit depth";
}

}  // namespace
