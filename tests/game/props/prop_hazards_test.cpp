// Boulders, the wand's lightning and the effect props: the boulder's debris
// drawn from the first 80 random numbers of its landing, the lightning's fall
// and its loops, the demolition's blinks and sink, the charge ball's removal,
// the warp-out prop halfway out and the music box's choice of anchors.
#include <math.h>

#include <vector>

#include "anim/anim.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Steps hazard and effect props tick by tick with props_update and compares positions, colours,
// pool counts and random draws with values worked out beforehand. Debris, bursts and area emitters
// live in global pools, so set-up empties those and stills the camera quake, which would otherwise
// set off extra effects. Where chance decides, a test copies s_game.rng_state before the update
// and replays the draws on the copy, which checks their order as well as their values. Props may
// free themselves during an update, so those tests keep a handle and look it up afterwards.
class Hazards : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
    s_camera.quake = camera_pair_t{0.0f, 0.0f};
    fx_pools_reset();
  }
  void TearDown() override {
    // The lightning test sets the quake in the global camera, which outlives the test.
    s_camera.quake = camera_pair_t{0.0f, 0.0f};
    PropWorld::TearDown();
  }
  // Moves the caller's state on by one draw, so calls must come in the order the game draws.
  static f32 fraction(u32* state) { return (f32)(rng_next(state) & GAME_RNG_MASK) / 32767.0f; }
};

TEST_F(Hazards, ALandingBoulderDrawsItsDebrisFromTheFirstEightyRandomNumbers) {
  // Ten pixels from the boulder and at the same depth, within reach of its landing strike.
  hero_t* hero = keyboard_hero_at(230.0f);
  prop_t* b = spawn_prop("boulder", 240.0f, 0.0f, 200.0f);  // at height 0: it breaks on its first update
  // The update frees the boulder, so its fate is read through the handle and not through b.
  const entity_handle_t h = actor_entity(&b->actor);
  u32 state = s_game.rng_state;
  hero->actor.hit_in.active = 0;
  props_update();
  EXPECT_EQ(entity_from_handle(h), nullptr);
  EXPECT_EQ(hero->actor.hit_in.active, 1) << "the landing strikes around it";
  EXPECT_EQ(hero->actor.hit_in.damage, 10.0f);

  std::vector<fx_debris_t*> pieces;
  // The pool was emptied in set-up, so walking it gives the pieces in the order they were made,
  // which is the order of their draws.
  s_debris_pool.walk([&](fx_debris_t* d) { pieces.push_back(d); });
  ASSERT_EQ(pieces.size(), 10u);
  for (fx_debris_t* d : pieces) {
    // Declarators in one statement are initialised left to right, so the draws keep their order;
    // as arguments of one call they would have none. Five here and three below make 8 a piece, 80
    // for ten pieces.
    const f32 f1 = fraction(&state), f2 = fraction(&state), f3 = fraction(&state), f4 = fraction(&state),
              f5 = fraction(&state);
    const u32 r6 = rng_next(&state) & GAME_RNG_MASK, r7 = rng_next(&state) & GAME_RNG_MASK,
              r8 = rng_next(&state) & GAME_RNG_MASK;
    EXPECT_EQ(d->actor.pos.x, 240.0f + 10.0f * f4 - 5.0f);
    EXPECT_EQ(d->actor.pos.y, 20.0f * f5);
    EXPECT_EQ(d->actor.vel.x, 8.0f * f1 - 4.0f);
    EXPECT_EQ(d->actor.vel.y, 2.0f * f2 + 2.0f);
    EXPECT_EQ(d->actor.vel.z, 0.4f * f3 - 0.2f);
    // From 60 to 179 ticks.
    EXPECT_EQ(d->lifetime, (i32)(r6 % 120 + 60));
    EXPECT_EQ(d->actor.facing, r7 & 1);
    char name[32];
    snprintf(name, sizeof name, "prop_boulder_debris_%u", r8 % 5);
    EXPECT_EQ((i32)d->actor.anim, anim_find(name));
  }
}

TEST_F(Hazards, WandLightningFromHeight141LandsAfterElevenTicksAndAttachesEachLoopOnce) {
  prop_t* w = spawn_prop("quessa_wand", 200.0f, 141.0f, 200.0f);
  // A step is 15 pixels at 70 degrees: 14.095 down and 5.13 across. Ten steps fall 140.95 of the
  // 141 and carry it to about x 251.3; the eleventh would end below the floor and is held at 0.
  for (int t = 0; t < 10; ++t) props_update();
  EXPECT_GT(w->actor.pos.y, 0.0f) << "ten steps leave it above the floor";
  EXPECT_NEAR(w->actor.pos.x, 200.0f + 10.0f * 15.0f * cosf(70.0f * 3.14159265f / 180.0f), 0.01f);
  props_update();
  EXPECT_EQ(w->actor.pos.y, 0.0f);
  EXPECT_EQ(w->emitter_count, 1);
  EXPECT_EQ(w->emitters[0].sound_id, sound_id("sfx_electrical_loop"));
  EXPECT_EQ(w->emitters[0].range, 0.0f);
  const u32 bursts = s_burst_pool.count;
  props_update();
  EXPECT_GE(s_burst_pool.count, bursts + 2) << "two bolts a tick on the floor";
  EXPECT_EQ(s_area_emitter_pool.count, 0u) << "no quake, no screen-wide effects";
  EXPECT_NE(w->actor.angle, 0.0f) << "it wobbles";

  // The second quake starts after the first has ended, so a loop attached once per quake would
  // make three emitters instead of two.
  for (int quake = 0; quake < 2; ++quake) {
    s_camera.quake = camera_pair_t{3.0f, 3.0f};
    for (int t = 0; t < 20; ++t) props_update();
    s_camera.quake = camera_pair_t{0.0f, 0.0f};
    props_update();
  }
  EXPECT_EQ(w->emitter_count, 2) << "the explosion loop once, however many quakes";
  EXPECT_EQ(w->emitters[1].sound_id, sound_id("sfx_quessa_wand_explosion_loop"));
  EXPECT_EQ(w->behavior_data.lightning.quake_sound_on, 1);
  EXPECT_GE(s_area_emitter_pool.count, 2u);
}

TEST_F(Hazards, TheDemolitionBlinksTwelveTimesThenSinksThirtySevenPixelsWithoutItsCollider) {
  prop_t* d = spawn_prop("demolish_structure", 240.0f, 0.0f, 200.0f);
  props_update();
  EXPECT_EQ(d->special_kind, PROP_SPECIAL_DEMOLISH);
  level_event_run(&d->actor, "demolish", nullptr);
  EXPECT_EQ(d->behavior_state, 1u);
  u32 blinks = 0;
  bool lit = false;
  for (int t = 0; t < 120; ++t) {
    props_update();
    const bool now = colour_alpha(d->actor.flash_colour) == 255;
    // Counts the change from unlit to lit, so a blink lasting several ticks counts once.
    blinks += now && !lit;
    lit = now;
  }
  EXPECT_EQ(blinks, 12u);
  EXPECT_EQ(colour_alpha(d->actor.flash_colour), 0u);
  EXPECT_EQ(d->has_collider, 0);
  EXPECT_EQ(d->actor.depth_override, 59990);
  // Counted after the blinking, so explosions from that phase can't satisfy the check on the sink.
  const u32 explosions = fx_sprite_count();
  for (int t = 0; t < 320; ++t) props_update();
  EXPECT_EQ(d->actor.pos.y, -37.0f);
  EXPECT_GT(fx_sprite_count() + 0u, explosions) << "explosions stream out while it sinks";
  EXPECT_EQ(d->behavior_data.demolish.debris_countdown, 0u);
}

TEST_F(Hazards, AChargeBallLeavesOnlyWhenItIsOutOfViewAheadOfItself) {
  f32 left, right;
  // The edges come from the camera, so the rows below stay 10 pixels outside whatever the width of
  // the view.
  camera_view_x_range(&left, &right);
  struct row_t {
    f32 x, vx;
    bool removed;
  };
  const row_t rows[] = {
      {left - 10.0f, -2.0f, true},  // moving left and already past the left edge: gone before it is drawn
      {left - 10.0f, 2.0f, false},  // coming in
      {right + 10.0f, 2.0f, true},
      {right + 10.0f, 0.0f, false},  // still: never removed by the screen test
      {240.0f, -2.0f, false},
  };
  for (const row_t& r : rows) {
    prop_t* b = spawn_prop("charge_ball", r.x, 40.0f, 200.0f);
    b->actor.vel = vec3{r.vx, 0.0f, 0.0f};
    const entity_handle_t h = actor_entity(&b->actor);
    auto cmds = recorded([] { props_update(); });
    // A removed ball's record is free again, so b is touched only in the branch where the ball
    // stayed.
    EXPECT_EQ(entity_from_handle(h) == nullptr, r.removed) << r.x << " " << r.vx;
    if (r.removed) {
      // A world prop is recorded at 30000 minus its z, so this ball would appear at 29800.
      for (const recorded_t& c : cmds) EXPECT_NE(c.depth, (u32)(30000 - 200)) << "not drawn";
    } else {
      EXPECT_EQ(b->actor.angle, r.vx < 0.0f ? 180.0f : 360.0f) << "pointing along its flight";
      // A ball left over would be recorded at the same depth as the next row's and spoil its "not
      // drawn" check.
      entity_destroy(h);
    }
  }
}

TEST_F(Hazards, TheWarpOutPropIsHalfGoneAtNinetyTicksAndLeavesAt180) {
  prop_t* w = spawn_prop("warp_out_prop", 240.0f, 30.0f, 200.0f);
  const entity_handle_t h = actor_entity(&w->actor);
  props_update();
  level_event_run_text("quessa_enters_portal");
  EXPECT_EQ(w->behavior_state, 1u);
  EXPECT_EQ(w->behavior_state_frames, 0u);
  // The event sets the frame count to 0 and the first update after it works with f = 0, so 90
  // updates reach f = 89 and the next one sees 90. The 89 after that end at 179.
  for (int t = 0; t < 90; ++t) props_update();
  props_update();  // f = 90
  EXPECT_EQ(w->actor.scale, 0.75f);
  // Three quarters of 255 is 191.25, cut to 191.
  EXPECT_EQ(colour_alpha(w->actor.colour), 191u);
  EXPECT_EQ(w->actor.interlace, 5.0f);
  EXPECT_EQ(w->actor.material, 9u);
  for (int t = 0; t < 89; ++t) props_update();
  EXPECT_NE(entity_from_handle(h), nullptr);
  props_update();  // f = 180
  EXPECT_EQ(entity_from_handle(h), nullptr);
}

TEST_F(Hazards, TheMusicBoxChoosesItsAnchorsByItsRandomNumber) {
  prop_t* m = spawn_prop("music_box", 240.0f, 0.0f, 200.0f);
  u32 rounds = 0, left = 0, right = 0, both = 0;
  for (int t = 0; t < 30 * 80; ++t) {
    // A round falls on frame 0 and every 30th after it, so 2400 ticks hold 80.
    const bool round = m->frames_alive % 30 == 0;
    const u32 before = s_game.rng_state;
    u32 state = before;
    // 0 plays the left anchor alone, 1 the right alone, 2 and 3 both.
    const u32 k = rng_next(&state) & 3;
    props_update();
    // The random numbers drawn this tick: the choice, then one per note.
    u32 steps = 0;
    // Steps a copy until it meets the live state, which gives the number of draws. The limit of 8
    // ends the search if the two don't meet.
    for (state = before; state != s_game.rng_state && steps < 8; ++steps) rng_next(&state);
    if (!round) {
      EXPECT_EQ(steps, 0u);
      continue;
    }
    ++rounds;
    left += k != 1;
    right += k != 0;
    both += k >= 2;
    // One draw for the choice and one per note: 2 for k = 0 or 1, 3 for k = 2 or 3.
    EXPECT_EQ(steps, 1u + (k != 1) + (k != 0)) << "k " << k;
  }
  EXPECT_EQ(rounds, 80u);
  // Even odds give about 60 rounds for each side and 40 for both, so these limits leave wide room
  // for chance.
  EXPECT_GT(left, 40u) << "three rounds in four send a note from the left";
  EXPECT_GT(right, 40u);
  EXPECT_GT(both, 20u);
}

}  // namespace
