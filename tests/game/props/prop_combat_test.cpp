// The props in hit resolution: pickups handed to heroes after their guard
// time, the collider that stands for a prop's body, the gate on a prop's hit
// boxes, a prop's blow sparing its thrower and hurting the prop itself.
#include <gtest/gtest.h>

#include "../actors/actor_fixture.h"
#include "prop_fixture.h"
#include "players/players.h"

namespace {

using PropCombat = PropWorld;

// Puts props and heroes through one round of hit resolution and checks who is struck, healed or
// hurt. Boxes must be collected first, because resolving works on the lists that collecting fills
// from the actors' current state. Tests set up positions and flags by hand, call this or the two
// steps separately when they want to count boxes, and then read hit_in. No props_update runs in
// between, so ages and positions stay as they were set.
void strike() {
  combat_collect_boxes();
  combat_resolve_hits();
}

TEST_F(PropCombat, APickupIsCollectedByAHeroOnlyOnceItIsFortyFiveTicksOld) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  player_set_health(h->slot, 50);
  prop_t* pickup = spawn_prop("pickup_health_1", 100, 0, 200);
  // A made-up leftover value, there to show that collecting the pickup resets the effect to 0.
  pickup->actor.hit_in.hit_fx = 3;
  // One tick short of the guard time, 44 of 45, the pickup overlaps the hero and still does
  // nothing.
  pickup->frames_alive = PICKUP_DELAY_TICKS - 1;
  strike();
  EXPECT_EQ(pickup->collected, 0);
  EXPECT_EQ(player_get_health(h->slot), 50.0f);
  pickup->frames_alive = PICKUP_DELAY_TICKS;
  strike();
  EXPECT_EQ(pickup->collected, 1);
  EXPECT_EQ(pickup->actor.hit_in.hit_fx, 0u);
  // The pickup heals 25, from 50 to 75.
  EXPECT_EQ(player_get_health(h->slot), 75.0f);
  EXPECT_EQ(h->heal_blink, 16);
  EXPECT_EQ(h->actor.hit_in.active, 0) << "a pickup strikes no one";
}

TEST_F(PropCombat, APropHitBoxCountsOnlyWhenItDealsDamageOrBuffs) {
  prop_t* pickup = spawn_prop("pickup_health_1", 100, 0, 200);  // a "hit" and a "body" region
  const struct {
    u8 damage, buffs;
    u32 hit_boxes;
  } rows[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
  // Each row collects again without clearing anything, so the steady body count of 1 also shows
  // that collecting starts its lists afresh. The body box does not depend on either flag.
  for (const auto& row : rows) {
    pickup->deals_damage = row.damage;
    pickup->deals_buffs = row.buffs;
    combat_collect_boxes();
    EXPECT_EQ(s_hit_boxes.count, row.hit_boxes) << (int)row.damage << (int)row.buffs;
    EXPECT_EQ(s_body_boxes.count, 1u);
  }
}

TEST_F(PropCombat, TheColliderStandsForABodylessPropCutAtTheStrikersDepth) {
  // No animation: no regions, origin (0, 0). The collider spans x 100-140 and depths 250-262, 50 high.
  add_prop_type("wall", R"({"takes_damage": true, "health": 5, "has_collider": true, "height": 50,
      "surface": {"p1": {"x": 0, "y": 0}, "p2": {"x": 40, "y": 0}, "p3": {"x": 40, "y": 12},
      "p4": {"x": 0, "y": 12}}})");
  const struct {
    f32 depth;
    bool struck;
  } rows[] = {{256, true}, {251, true}, {250, false}, {262, false}, {240, false}};
  // Both ends of the depth span are exclusive: 251 and 256 strike, while 250 and 262 lie exactly
  // on the edges and miss.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.depth);
    // Leaves only this row's wall and hero, which gives the two body boxes expected below, with
    // the wall's at index 0.
    actor_pools_clear();
    prop_t* wall = spawn_prop("wall", 100, 0, 200);
    hero_t* h = place_striking_hero(HERO_RED, 100, row.depth);
    h->actor.attack.target_kinds = ENTITY_PROP;
    combat_collect_boxes();
    ASSERT_EQ(s_body_boxes.count, 2u);
    EXPECT_EQ(s_body_boxes.boxes[0].whole_body, 1);
    combat_resolve_hits();
    EXPECT_EQ(wall->actor.hit_in.active, row.struck ? 1 : 0);
  }
  actor_pools_clear();
  // The same kind of collider, but without takes_damage.
  add_prop_type("sturdy", R"({"has_collider": true, "height": 50, "surface": {"p3": {"x": 40, "y": 12}}})");
  spawn_prop("sturdy", 100, 0, 200);
  combat_collect_boxes();
  EXPECT_EQ(s_body_boxes.count, 0u) << "a collider that takes no damage is no body";
}

TEST_F(PropCombat, AThrownPropSparesItsThrowerAndIsHurtByItsOwnBlow) {
  // Borrows the pickup's animation because it has both a hit and a body region, so the rock can
  // strike and be struck.
  add_prop_type("rock", R"({"animation": "prop_pickup_health_1", "takes_damage": true, "health": 3,
      "damage_and_buffs": {"deals_damage": true, "affects_types": 1, "amount_health": 6}})");
  const struct {
    const char* name;
    bool thrower;
    u32 state;
    bool hero_struck, rock_hurt;
  } rows[] = {
      {"its thrower", true, HERO_STATE_IDLE, false, false},
      {"another hero", false, HERO_STATE_IDLE, true, true},
      {"a hero in a backflip", false, HERO_STATE_BACKFLIP, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    actor_pools_clear();
    hero_t* h = place_hero(HERO_BLUE, 100, 200);
    hero_set_state(h, row.state, true);
    // Has to follow the state change, which may set the flag itself; the blow must be able to
    // reach the hero in all three rows.
    h->actor.untouchable = 0;
    prop_t* rock = spawn_prop("rock", 100, 40, 200);
    // The source of the attack is how a prop knows its thrower; in the other rows the hero is a
    // stranger to the rock.
    if (row.thrower) rock->actor.attack.source = actor_entity(&h->actor);
    strike();
    EXPECT_EQ(h->actor.hit_in.active, row.hero_struck ? 1 : 0);
    if (row.hero_struck) {
      EXPECT_EQ(h->actor.hit_in.damage, 6.0f);
      EXPECT_EQ(h->actor.hit_in.invuln_ticks, 60u);
      EXPECT_EQ(h->actor.hit_in.source, actor_entity(&rock->actor));
    }
    EXPECT_EQ(rock->actor.hit_in.active, row.rock_hurt ? 1 : 0);
    if (row.rock_hurt) {
      // The rock takes a fixed 1 from its own blow, not the 6 it deals; a hero in a backflip is
      // struck but costs it nothing.
      EXPECT_EQ(rock->actor.hit_in.damage, 1.0f);
    }
  }
}

}  // namespace
