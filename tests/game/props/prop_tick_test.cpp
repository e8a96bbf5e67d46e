// The props' tick in the running game: the far rule, the exit of props in
// constant motion, the death check and the removal with linked props, the
// frozen timer, the small behaviours, the pickups' band, and motion (falling,
// landing, bouncing, spinning and hovering).
#include <math.h>

#include "level/level_ids.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "prop_fixture.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_serialize.h"
#include "state/game_state.h"

namespace {

// Sets up props by hand, runs the game's own update functions on them and reads the resulting
// fields back. Whole-tick cases go through props_update, while motion cases call
// prop_physics_update or prop_hover_rotate_update directly so that nothing else touches the prop.
// The fixture shares the globals s_game and s_camera with the game, so it puts the camera at a
// fixed place and clears the freezes around a test. A type made up for a case must be added with
// add_prop_type before spawn_prop names it. Removal is judged by entity handles taken before the
// tick, and the save case compares against a copy of the prop.
class PropTick : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
  }
  // Tests set these globals and may stop early at a failed ASSERT, so they are cleared here rather
  // than at the end of a test body.
  void TearDown() override {
    s_game.super_active = s_game.super_freeze = 0;
    s_camera.locked = 0;
    PropWorld::TearDown();
  }
  // A prop pointer still points into its pool slot after the removal, so only the handle can tell
  // that the entity is gone.
  static bool gone(entity_handle_t h) { return entity_from_handle(h) == nullptr; }
  // Looks for the raw handle in the world list. This differs from gone(): a handle may stop
  // resolving while a stale entry for it is still listed.
  static bool listed(entity_handle_t h) {
    for (u32 i = 0; i < s_world_entities.count; ++i) {
      if (s_world_entities.handles[i] == h) return true;
    }
    return false;
  }
};

// The type's own velocity is zero, so a case decides the direction by writing actor.vel after the
// spawn.
const char k_mover[] =
    R"({"animation": "prop_tires", "has_constant_motion": true, "constant_motion": {"velocity": {"x": 0, "y": 0, "z": 0},
  "physics_object": false}})";

TEST_F(PropTick, AFarCrateStandsStillUndrawnButCountsItsTicks) {
  // The two crates differ in z so that their draw depths, 30000 - z, cannot overlap: 29850 to
  // 29862 for z 150 against 29800 to 29812 for z 200.
  prop_t* far = spawn_prop("crate_00", s_camera.pos.x + 1000.0f, 0, 150);
  prop_t* near = spawn_prop("crate_00", s_camera.pos.x, 0, 200);
  auto cmds = recorded([] {
    for (int i = 0; i < 5; ++i) props_update();
  });
  EXPECT_EQ(far->frames_alive, 5u);
  EXPECT_EQ(far->actor.tick, 0u) << "not animated";
  EXPECT_EQ(near->actor.tick, 5u);
  // The near crate's strips lie at 29800 and the next 12 depths; the far one would start at 29850.
  ASSERT_FALSE(cmds.empty());
  for (const recorded_t& r : cmds) EXPECT_FALSE(r.depth >= 29850 && r.depth <= 29862) << r.depth;
}

TEST_F(PropTick, ConstantMotionLeavesTheViewOnlyPastThreeHundredSixty) {
  add_prop_type("test_mover", k_mover);
  // Distance and direction both count. At 361 moving outward the prop goes, at exactly 360 it
  // stays, and at -400 with vx 1 it is on its way back and stays. In the row with -400 and -361, x
  // is returning but z is leaving, and one leaving axis is enough.
  struct {
    f32 dx, dz, vx, vz;
    bool removed;
  } cases[] = {
      {361, 0, 1, 0, true},      {360, 0, 1, 0, false}, {-361, 0, -1, 0, true}, {-400, 0, 1, 0, false},
      {-400, -361, 1, -1, true}, {0, 361, 0, 1, true},  {0, 361, 0, -1, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
    prop_t* p = spawn_prop("test_mover", s_camera.pos.x + c.dx, 0, s_camera.pos.y + c.dz);
    p->behavior = 99;  // no behaviour moves it: the rule sees the place as set
    p->actor.vel = vec3{c.vx, 0, c.vz};
    entity_handle_t h = actor_entity(&p->actor);
    props_update();
    EXPECT_EQ(gone(h), c.removed);
    // Survivors are removed by hand so that they do not tick along in the later cases.
    if (!gone(h)) entity_destroy(h);
  }
}

TEST_F(PropTick, DeathByHealthAndTheLinkedPropGoTogether) {
  prop_t* owner = spawn_prop("crate_00", 200, 0, 200);
  prop_t* linked = spawn_prop("crate_00", 260, 0, 200);
  // A health of -1 stands for a prop without health. It is below zero and must still survive, so
  // the death check cannot be a plain comparison with 0.
  prop_t* nohealth = spawn_prop("tires", 300, 0, 200);
  ASSERT_EQ(nohealth->health, -1.0f);
  const entity_handle_t ho = actor_entity(&owner->actor), hl = actor_entity(&linked->actor);
  // The link stores the pool's handle word, not the entity handle that gone() and listed() take.
  owner->linked_prop = linked->handle_word;
  owner->health = 0.0f;
  linked->health = 0.0f;  // its own entry comes second and no longer resolves
  props_update();
  EXPECT_TRUE(gone(ho));
  EXPECT_TRUE(gone(hl));
  EXPECT_FALSE(listed(ho));
  EXPECT_FALSE(listed(hl));
  EXPECT_EQ(s_prop_pool.count, 1u) << "the prop without health never dies by it";
  // A second tick shows that the double removal left nothing behind that would take the remaining
  // prop with it.
  props_update();
  EXPECT_EQ(s_prop_pool.count, 1u);
}

TEST_F(PropTick, TheTimerFreezeStopsThePropCounters) {
  prop_t* p = spawn_prop("crate_00", 200, 0, 200);
  props_update();
  // One free tick, two frozen ones and one more free tick must count as 2, so the frozen ticks are
  // neither counted nor caught up later.
  s_game.super_active = 1;
  props_update();
  props_update();
  EXPECT_EQ(p->frames_alive, 1u);
  EXPECT_EQ(p->behavior_state_frames, 1u);
  s_game.super_active = 0;
  props_update();
  EXPECT_EQ(p->frames_alive, 2u);
}

TEST_F(PropTick, TheCollectablesDisplayShowsTheFoundCountUpToItsLastTick) {
  add_prop_type("test_display", R"({"animation": "bird_walk_left", "special_behavior": 27})");
  prop_t* p = spawn_prop("test_display", 200, 0, 200);
  const u32 last = p->actor.anim_length - 1;
  ASSERT_GT(last, 4u);
  // The tick shown is the number of set bits among the low 20. 0x7F has seven, so tick 7; 0xFFFFF
  // has twenty and is held at the last tick; 0xFFF00000 | 0x3 has fourteen set bits but shows 2,
  // because the upper twelve are ignored.
  struct {
    u32 mask, tick;
  } cases[] = {{0, 0}, {0x7F, 7}, {0xFFFFF, last}, {0xFFF00000u | 0x3, 2}};
  for (auto& c : cases) {
    s_game.found_collectables = c.mask;
    props_update();
    EXPECT_EQ(p->actor.tick, c.tick) << std::hex << c.mask;
  }
  p->actor.anim_length = 0;  // as a saved state may carry it
  // Two bits are still set from the last case and the tick stands at 2, so reading 0 afterwards
  // proves that the update wrote it.
  props_update();
  EXPECT_EQ(p->actor.tick, 0u);
  s_game.found_collectables = 0;
}

TEST_F(PropTick, ALoopingPropWithoutTicksHoldsTickZeroAndGoesWhenClosed) {
  // The animation name matches nothing, which gives a prop with no ticks to loop over.
  add_prop_type("test_loop", R"({"animation": "no_such_animation", "special_behavior": 15})");
  prop_t* p = spawn_prop("test_loop", 200, 0, 200);
  const entity_handle_t h = actor_entity(&p->actor);
  props_update();
  EXPECT_EQ(p->actor.tick, 0u);
  p->behavior_state = 1;
  props_update();
  EXPECT_TRUE(gone(h));
}

TEST_F(PropTick, AFollowerTakesItsEntitysPlaceAndGoesWithIt) {
  prop_t* crate = spawn_prop("crate_00", 321, 4, 222);
  prop_t* f = spawn_prop("sound_emitter", 0, 0, 0);
  const entity_handle_t hf = actor_entity(&f->actor);
  f->actor.related = actor_entity(&crate->actor);
  prop_emitter_append(f, 1, 0.0f, 0, 0);
  props_update();
  EXPECT_EQ(f->actor.pos.x, 321.0f);
  EXPECT_EQ(f->actor.pos.z, 222.0f);
  // The follower keeps only a handle to the crate. Once that no longer resolves, the next tick
  // removes the follower too.
  entity_destroy(actor_entity(&crate->actor));
  props_update();
  EXPECT_TRUE(gone(hf));
}

TEST_F(PropTick, APickupKnockedOutOfTheLockedBandComesBack) {
  s_camera.locked = 1;
  const f32 edge = floorf(s_camera.pos.x) + s_camera.actor_bounds.x;
  // 230 lies past the edge but within reach of the pull, so the pickup is set exactly on the edge;
  // 241 is already out of reach.
  prop_t* in = spawn_prop("pickup_health_1", s_camera.pos.x + 230.0f, 0, 220);
  prop_t* beyond = spawn_prop("pickup_health_1", s_camera.pos.x + 241.0f, 0, 220);
  props_update();
  EXPECT_EQ(in->actor.pos.x, edge);
  EXPECT_EQ(beyond->actor.pos.x, s_camera.pos.x + 241.0f) << "outside the band it is left alone";
}

// An integer division by the zero interval would end the process, so getting through the tick is
// the whole check.
TEST_F(PropTick, AnAfterimageWithoutAnIntervalSpawnsNothingAndDividesByNothing) {
  prop_t* p = spawn_prop("crate_00", 200, 0, 200);
  p->afterimage.enabled = 1;
  p->afterimage.interval = 0;
  props_update();
  SUCCEED();
}

// ---- motion ----

TEST_F(PropTick, ARestingCrateStaysAndAThrownOneLandsWithItsHit) {
  prop_t* rest = spawn_prop("crate_00", 100, 0, 200);
  // A sideways velocity alone does not move a crate that lies on the ground and is not thrown.
  rest->actor.vel.x = 3.0f;
  prop_physics_update(rest);
  EXPECT_EQ(rest->actor.pos.x, 100.0f);

  prop_t* thrown = spawn_prop("crate_00", 200, 0, 200);
  thrown->weight = 0.5f;
  thrown->thrown = 1;
  thrown->actor.vel = vec3{2.0f, 3.0f, 0.0f};
  f32 top = 0.0f;
  int ticks = 0;
  // The throw starts at height 0, so the first pass is let in by the tick count; the limit of 40
  // ends the loop if the crate never lands.
  while (ticks < 40 && (thrown->actor.pos.y > 0.0f || ticks == 0)) {
    prop_physics_update(thrown);
    // The position moves before the weight slows the rise, so the first step is the full 3. In the
    // other order the peak would be 7.5 instead of 10.5.
    top = fmaxf(top, thrown->actor.pos.y);
    ++ticks;
  }
  EXPECT_EQ(top, 10.5f) << "3 + 2.5 + 2 + 1.5 + 1 + 0.5: the rise slows by 0.5 a tick";
  EXPECT_EQ(thrown->actor.pos.y, 0.0f);
  EXPECT_EQ(thrown->actor.vel.x, 0.5f) << "quartered on landing";
  EXPECT_EQ(thrown->actor.hit_in.active, 1);
  EXPECT_EQ(thrown->actor.hit_in.damage, 1.0f);
  EXPECT_EQ(thrown->actor.hit_in.knockback.x, 0.25f);
}

TEST_F(PropTick, OnlyALandingFasterThanTenRaisesTheLargeDust) {
  for (f32 speed : {-12.0f, -10.0f}) {
    prop_t* p = spawn_prop("crate_00", 200, 5, 200);
    // Without weight the crate meets the ground at exactly the speed set, and from height 5 both
    // speeds land within one tick. At exactly 10 there is no dust.
    p->weight = 0.0f;
    p->actor.vel.y = speed;
    const u32 before = fx_sprite_count();
    prop_physics_update(p);
    EXPECT_EQ(fx_sprite_count() - before, speed == -12.0f ? 1u : 0u) << speed;
  }
}

TEST_F(PropTick, ConstantMotionKeepsItsVelocityAndBouncesAtItsSpeed) {
  // Equal bounds leave a single possible bounce speed, so the check can ask for exactly 4.
  add_prop_type("test_bouncer",
                R"({"animation": "prop_tires", "weight": 0.5, "has_constant_motion": true, "constant_motion": {
    "velocity": {"x": 2, "y": 0, "z": 0}, "physics_object": false, "bounce": {"min": 4, "max": 4}}})");
  prop_t* p = spawn_prop("test_bouncer", 200, 0, 200);
  for (int i = 0; i < 30; ++i) {
    const f32 before = p->actor.pos.x;
    // Read before the update, because the bounce belongs to the tick that begins on the ground.
    const bool on_ground = p->actor.pos.y <= 0.0f;
    // A knockback is planted before each update; x must still advance by exactly 2, so constant
    // motion ignores it.
    p->actor.hit_in.knockback = vec3{9, 9, 9};
    prop_physics_update(p);
    EXPECT_EQ(p->actor.pos.x - before, 2.0f);
    if (on_ground) {
      EXPECT_EQ(p->actor.vel.y, 4.0f) << "bounced at tick " << i;
    }
  }
}

TEST_F(PropTick, SnappedRotationShowsWholeEighthsOfATurn) {
  add_prop_type("test_spinner",
                R"({"animation": "prop_tires", "has_constant_motion": true, "constant_motion": {"rotation": 10}})");
  prop_t* p = spawn_prop("test_spinner", 200, 0, 200);
  // The rotation grows by 10 a call and the nearest multiple of 45 is shown: 20 still shows 0, 30
  // shows 45, 60 shows 45 and 70 shows 90.
  const f32 shown[] = {0, 0, 45, 45, 45, 45, 90};
  for (f32 angle : shown) {
    prop_hover_rotate_update(p);
    EXPECT_EQ(p->actor.angle, angle) << p->rotation;
  }
  // Negative angles must round to the nearest step too; cutting -30 / 45 toward zero would show 0.
  p->rotation = -40.0f;
  prop_hover_rotate_update(p);
  EXPECT_EQ(p->actor.angle, -45.0f) << "-30 shows -45";
}

TEST_F(PropTick, AHoverRisesAndFallsBetweenItsBoundsOverItsPeriod) {
  add_prop_type("test_hover", R"({"animation": "prop_tires", "has_constant_motion": true, "constant_motion": {
    "hover": {"min": 2, "max": 6, "speed": 2}}})");
  prop_t* p = spawn_prop("test_hover", 200, 0, 200);
  ASSERT_EQ(p->hover_period, 2);
  struct {
    u32 t;
    f32 y;
  } cases[] = {{0, 4.0f}, {30, 6.0f}, {60, 4.0f}, {90, 2.0f}, {120, 4.0f}};
  for (auto& c : cases) {
    p->frames_alive = c.t;
    prop_hover_rotate_update(p);
    EXPECT_NEAR(p->actor.draw_offset.y, c.y, 1e-4) << c.t;
  }
}

TEST_F(PropTick, AMotionFreezeHoldsEveryProp) {
  prop_t* p = spawn_prop("crate_00", 200, 30, 200);
  p->weight = 1.0f;
  s_game.super_freeze = 1;
  prop_physics_update(p);
  EXPECT_EQ(p->actor.pos.y, 30.0f);
}

}  // namespace

namespace {

// Every field a prop's behaviour keeps survives a save and load, the voice of
// a playing emitter aside (the mixer's, not game state).
TEST_F(PropTick, EveryPropFieldSurvivesASaveAndLoad) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);  // the pool is streamed on a stage
  harness_ticks(1);
  prop_t* p = spawn_prop("waterfall", 200, 0, 200);
  // The values are mostly distinct and non-zero, so a field that is dropped or swapped by the
  // stream shows up in the comparison.
  p->afterimage = prop_afterimage_t{0x11, 0x22, {1, 2, 3}, {4, 5}, nullptr, 1.5f, 30.0f, 10, 24, 4, -1, 1, 1, 1};
  p->surface[2] = prop_point_t{7, 8, 9};
  prop_emitter_append(p, sound_id("amb_level_wind_loop"), 80.0f, 1, 0);
  p->emitters[1].name_hash = 0xABCD;
  p->emitters[1].playing = 1;
  p->amount_points = 250;
  p->arcade_part = 1;
  p->drop_food = 2;
  p->drop_npc = 3;
  p->drops_arcade_part = 1;
  snprintf(p->event_name, sizeof p->event_name, "open_truck");
  snprintf(p->event_action, sizeof p->event_action, "demolish()");
  p->event_subscribed = 1;
  snprintf(p->instance_death_script, sizeof p->instance_death_script, "elevator(start)");
  // The copy and the saved bytes must both be taken before the prop is destroyed and its slot
  // overwritten.
  const prop_t before = *p;
  const std::vector<u8> saved = harness_state_bytes();
  entity_destroy(actor_entity(&p->actor));
  // A freed slot keeps its bytes: scribble over them, so only the stream can bring them back.
  memset((u8*)p + offsetof(prop_t, afterimage), 0x5A, offsetof(prop_t, handle_word) - offsetof(prop_t, afterimage));
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  // The old handle word must find the restored prop, otherwise links between props would break on
  // loading.
  const prop_t* q = s_prop_pool.lookup(before.handle_word);
  ASSERT_NE(q, nullptr);
  // Two ranges are compared so that the pointer in the afterimage is left out. The byte lengths
  // here and below follow the layout of prop_t and must change with it.
  EXPECT_EQ(memcmp(&q->afterimage.start_colour, &before.afterimage.start_colour, 28), 0);
  EXPECT_EQ(memcmp(&q->afterimage.scale, &before.afterimage.scale, 27), 0);
  EXPECT_EQ(memcmp(q->surface, before.surface, sizeof before.surface), 0);
  ASSERT_EQ(q->emitter_count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(q->emitters[i].sound_id, before.emitters[i].sound_id);
    EXPECT_EQ(q->emitters[i].range, before.emitters[i].range);
    EXPECT_EQ(q->emitters[i].name_hash, before.emitters[i].name_hash);
    EXPECT_EQ(q->emitters[i].playing, before.emitters[i].playing);
    EXPECT_EQ(q->emitters[i].camera_based_vol, before.emitters[i].camera_based_vol);
  }
  EXPECT_EQ(memcmp(&q->amount_health, &before.amount_health, 26), 0);
  EXPECT_EQ(memcmp(&q->drop_food, &before.drop_food, 24), 0);
  EXPECT_STREQ(q->event_name, "open_truck");
  EXPECT_STREQ(q->event_action, "demolish()");
  EXPECT_EQ(q->event_subscribed, 1);
  EXPECT_STREQ(q->instance_death_script, "elevator(start)");
  // Saving again must give the same bytes, which also covers state that is not compared field by
  // field above.
  EXPECT_EQ(harness_state_bytes(), saved);
}

}  // namespace
