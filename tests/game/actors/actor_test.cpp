// The shared actor helpers: the frame advance with hit-stop and speed, the
// blink rule, frame points, holding at the grab anchor and the searches.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "actor_fixture.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "render2d/render_list.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

namespace {

using ActorHelpers = ActorWorld;

// One tick of a hero as the per-tick updates run it: the state handler, then the frame advance.
void hero_tick(hero_t* h) {
  // The handler has to run first: it shows the current frame, and the advance then settles which
  // tick comes next.
  hero_update_state(h);
  actor_advance_frame(&h->actor);
}

TEST_F(ActorHelpers, HitStopHoldsTheFrameForItsTicks) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  hero_set_state(h, HERO_STATE_WALK, true);
  h->actor.hit_stop = 3;
  // The first three calls use up the hit-stop. The fourth shows tick 0, the frame the state starts
  // on, and after it the animation runs on as usual.
  const u32 ticks[] = {0, 0, 0, 0, 1, 2};
  for (u32 expected : ticks) {
    hero_tick(h);
    EXPECT_EQ(h->actor.tick, expected);
  }
  EXPECT_EQ(h->actor.hit_stop, 0u);
}

TEST_F(ActorHelpers, AnimationSpeedRunsTheHandlerForExtraFramesOnly) {
  struct row_t {
    f32 speed;
    u8 freeze;
    u32 tick_after_four;
  };
  // Four calls at normal speed show ticks 0 to 3. At speed 2 each call runs one more frame, eight
  // in all, so the last is 7. A speed below 1 doesn't slow the animation, and the super freeze
  // suppresses the extra frames.
  const row_t rows[] = {{1.0f, 0, 3}, {2.0f, 0, 7}, {0.5f, 0, 3}, {2.0f, 1, 3}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.speed);
    actor_pools_clear();
    hero_t* h = place_hero(HERO_RED, 100, 200);
    hero_set_state(h, HERO_STATE_WALK, true);
    h->actor.anim_speed = row.speed;
    s_game.super_freeze = row.freeze;
    for (i32 i = 0; i < 4; ++i) hero_tick(h);
    EXPECT_EQ(h->actor.tick, row.tick_after_four);
    EXPECT_EQ(h->actor.next_tick, h->actor.tick + 1);
  }
  // `s_game` is shared by the tests, so the freeze must not stay set for the next one.
  s_game.super_freeze = 0;
}

TEST_F(ActorHelpers, BlinkingHidesFourTicksOfEightAndSparesTheUntouchable) {
  struct row_t {
    const char* name;
    i32 blink, invuln;
    u8 untouchable;
    bool drawn;
  };
  // A quarter of the timer, rounded down, decides: even hides, odd draws, so each phase lasts four
  // ticks. A timer of 0 doesn't blink although 0 is even. Being untouchable stops the blinking of
  // the invulnerability timer, but not that of `blink_timer`.
  const row_t rows[] = {
      {"no timers", 0, 0, 0, true},
      {"blink 10: whole(2.5) is even", 10, 0, 0, false},
      {"blink 12: whole(3) is odd", 12, 0, 0, true},
      {"blink 10 although untouchable", 10, 0, 1, false},
      {"invulnerable 10", 0, 10, 0, false},
      {"invulnerable 10 but untouchable", 0, 10, 1, true},
  };
  render_list_t* world = render_queue_get(2);
  ASSERT_NE(world, nullptr);
  hero_t* h = place_hero(HERO_RED, 100, 200);
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    h->actor.blink_timer = row.blink;
    h->actor.invuln_timer = row.invuln;
    h->actor.untouchable = row.untouchable;
    u32 before = world->count;
    actor_draw(&h->actor);
    EXPECT_EQ(world->count > before, row.drawn);
    // 30000 less the actor's floor depth of 200 gives 29800.
    EXPECT_EQ(h->actor.depth, 30000 - 200);
  }
}

// The sprite passes of one draw as (render depth, material) pairs, in recording order.
std::vector<std::pair<u32, u32>> passes_of(actor_t* a) {
  render_list_t* world = render_queue_get(2);
  // The list still holds earlier draws, so reading starts at its present end.
  u32 before = world->count;
  actor_draw(a);
  actor_draw_shadow(a);
  std::vector<std::pair<u32, u32>> out;
  for (u32 i = before; i < world->count; ++i) {
    u64 key = world->keys[i];
    // The key's top 16 bits hold the depth inverted: 35735 there stands for 65535 - 35735 = 29800.
    out.push_back({0xFFFF - (u32)(key >> 48), render_key_material(key)});
  }
  return out;
}

TEST(ActorFxSprite, TheEffectSpriteIsTheFramesNameWithFxAfterIt) {
  // The longest name that fits an animation's name array. With "_fx" after it the text no longer
  // fits that capacity, so the hash can't rely on a buffer of the same size.
  const std::string longest(ANIM_NAME_CAPACITY - 1, 'k');
  for (const std::string& name : {std::string(), std::string("a"), std::string("heroes/red/idle_03"), longest}) {
    SCOPED_TRACE(name.size());
    // The zeroed array supplies the terminator, since the copy takes the name's letters alone.
    char frame[ANIM_NAME_CAPACITY] = {};
    memcpy(frame, name.data(), name.size());
    EXPECT_EQ(actor_fx_sprite_hash(frame), sprite_file_name_hash((name + "_fx").c_str()));
  }
}

TEST_F(ActorHelpers, FlashOutlineAndShadowAreRecordedAroundTheMainPass) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  using passes = std::vector<std::pair<u32, u32>>;
  // The main pass lies at 30000 - 200 = 29800 and the shadow at twice that, 59600.
  EXPECT_EQ(passes_of(&h->actor), (passes{{29800, 1}, {59600, 1}}));
  h->actor.flash_colour = 0x80FFFFFF;
  h->actor.outline_colour = 0xFF00FFFF;
  // The flash adds one pass at the main pass's depth, and the outline adds three at a depth one
  // greater.
  EXPECT_EQ(passes_of(&h->actor), (passes{{29800, 1}, {29800, 12}, {29801, 12}, {29801, 12}, {29801, 12}, {59600, 1}}));
  h->actor.shadow = 0;
  h->actor.outline_colour = 0x00FFFFFF;  // no opacity, no outline
  EXPECT_EQ(passes_of(&h->actor), (passes{{29800, 1}, {29800, 12}}));
  h->actor.alive = 0;
  EXPECT_TRUE(passes_of(&h->actor).empty());
}

TEST_F(ActorHelpers, RenderDepthFollowsOnTopOverrideAndBias) {
  hero_t* h = place_hero(HERO_RED, 100, 200.5f);
  actor_t* a = &h->actor;
  actor_draw(a);
  // 30000 - 200.5 is 29799.5, and the fraction is dropped.
  EXPECT_EQ(a->depth, 29799);
  // Drawing clears a reference that finds no prop and falls back to the ordinary depth.
  a->surface_prop = 0x10005;  // a prop that no longer resolves
  a->ground = 10;
  actor_draw(a);
  EXPECT_EQ(a->depth, 29799);
  EXPECT_EQ(a->surface_prop, 0u);
  // The settings pile up from here on. On top, 60001 takes the place of the depth taken from the
  // floor position; the override of 500 then beats that, and the bias of -3 is added in both
  // cases.
  a->on_top = 1;
  a->depth_bias = -3;
  actor_draw(a);
  EXPECT_EQ(a->depth, 60001 - 3);
  a->depth_override = 500;
  actor_draw(a);
  EXPECT_EQ(a->depth, 497);
}

TEST_F(ActorHelpers, FramePointsMirrorAboutTheOriginColumn) {
  hero_t* h = place_hero(HERO_RED, 100.7f, 200);
  h->actor.pos.y = 12;
  h->actor.facing = 1;
  // Column 16 and row 60 are the frame's origin, so this point falls on the actor's position
  // whichever way it faces.
  vec3 at_origin = actor_screen_position(&h->actor, 16, 60);
  EXPECT_EQ(at_origin.x, 100.0f);  // whole pixels
  EXPECT_EQ(at_origin.y, 12.0f);
  EXPECT_EQ(at_origin.z, 200.0f);
  // Column 21 is 5 to the right of the origin and lands 5 to the left when mirrored: 100 - 5.
  EXPECT_EQ(actor_screen_position(&h->actor, 21, 60).x, 95.0f);
  h->actor.facing = 0;
  vec3 fist = actor_screen_position(&h->actor, 30, 22);
  // Facing right, column 30 is 30 - 16 = 14 ahead. Row 22 is 60 - 22 = 38 above the origin, added
  // to the actor's height of 12.
  EXPECT_EQ(fist.x, 114.0f);
  EXPECT_EQ(fist.y, 12.0f + 38.0f);
}

TEST_F(ActorHelpers, AHeldActorHangsAtTheHoldersGrabAnchor) {
  hero_t* holder = place_hero(HERO_RED, 100, 200);
  hero_set_state(holder, HERO_STATE_GRAB, true);  // "grab" at (26, 30)
  actor_t* held = place_actor(ENTITY_ENEMY, "blue_held", 0, 0, 200);  // its own "grab" at (26, 30)
  actor_hold_position(&holder->actor, held, 1);
  EXPECT_EQ(held->pos.x, 120.0f);  // the hold x 100 - 16 + 26, less the origin 16, plus the own anchor 26
  // Both anchors are 30 above their actor's origin, so the two heights cancel out.
  EXPECT_EQ(held->pos.y, 0.0f);
  // Has no grab point of its own in this frame, so its origin goes straight to the holder's
  // anchor.
  actor_t* plain = place_actor(ENTITY_ENEMY, "blue_idle", 0, 0, 200);
  holder->actor.facing = 1;
  actor_hold_position(&holder->actor, plain, 1);
  EXPECT_EQ(plain->pos.x, 100.0f - 16 + 6);  // mirrored anchor x: 32 - 26
  EXPECT_EQ(plain->pos.y, 30.0f);            // origin y 60 less the anchor's 30
}

TEST_F(ActorHelpers, TheNearestHeroIsNeverTheCallerNorUntouchable) {
  hero_t* me = place_hero(HERO_RED, 100, 200);
  EXPECT_EQ(hero_find_nearest(&me->actor), nullptr);
  hero_t* far = place_hero(HERO_BLUE, 200, 200);
  hero_t* near = place_hero(HERO_PINK, 130, 200);
  // Both are 30 away from the caller, and the one listed first wins the tie.
  hero_t* twin = place_hero(HERO_GREEN, 70, 200);  // as near, listed later
  EXPECT_EQ(hero_find_nearest(&me->actor), near);
  near->actor.untouchable = 1;
  twin->actor.untouchable = 1;
  EXPECT_EQ(hero_find_nearest(&me->actor), far);
  far->actor.untouchable = 1;
  EXPECT_EQ(hero_find_nearest(&me->actor), nullptr);
}

TEST_F(ActorHelpers, TheNearestGroundedEntityStandsOnTheSameGroundWithinReach) {
  hero_t* me = place_hero(HERO_RED, 100, 200);
  // Each of the decoys is nearer than `good` but fails one condition: the first is 10 above the
  // ground, the second 9 away in depth, and the prop is of another kind. A difference of 3 in
  // depth is accepted.
  actor_t* jumping = place_actor(ENTITY_ENEMY, "green_idle", 105, 10, 200);
  actor_t* other_row = place_actor(ENTITY_ENEMY, "green_idle", 106, 0, 209);
  actor_t* good = place_actor(ENTITY_ENEMY, "green_idle", 120, 0, 203);
  place_actor(ENTITY_PROP, "green_idle", 101, 0, 200);
  (void)jumping, (void)other_row;
  EXPECT_EQ(actor_find_nearest_grounded(&me->actor, ENTITY_ENEMY, 100), good);
  // `good` is 20 across and 3 in depth from the caller, which a reach of 20 doesn't cover.
  EXPECT_EQ(actor_find_nearest_grounded(&me->actor, ENTITY_ENEMY, 20), nullptr);
  // The caller has to be grounded as well; moving upwards is enough to find nothing.
  me->actor.vel.y = 1;
  EXPECT_EQ(actor_find_nearest_grounded(&me->actor, ENTITY_ENEMY, 100), nullptr);
}

TEST_F(ActorHelpers, CalmingStandsMovingHeroesIdleAndLeavesAttacksToFinish) {
  hero_t* walker = place_hero(HERO_RED, 100, 200);
  hero_t* puncher = place_hero(HERO_BLUE, 100, 200);
  hero_set_state(walker, HERO_STATE_RUN, true);
  walker->actor.vel = vec3{3, 0, 1};
  // A hero's walking speed is kept apart from the actor's velocity, and both must be cleared or
  // the idle hero would still have a speed set.
  walker->move_vel_x = 3;
  hero_set_state(puncher, HERO_STATE_COMBO_2, true);
  actors_reset_to_idle();
  EXPECT_EQ(walker->state, HERO_STATE_IDLE);
  EXPECT_EQ(walker->actor.vel.x, 0.0f);
  EXPECT_EQ(walker->move_vel_x, 0.0f);
  EXPECT_EQ(puncher->state, HERO_STATE_COMBO_2);
}

}  // namespace
