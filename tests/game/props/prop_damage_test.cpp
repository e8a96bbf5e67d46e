// Damageable props: hits that cost one health each, the damaged looks, the
// break with its drops, the hits that are ignored, the smash, the attacker's
// feedback and a hero's score, and the drops of secrets already found.
#include "anim/anim.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "players/players.h"
#include "prop_fixture.h"
#include "save/collectables.h"
#include "state/game_state.h"

namespace {

// Calls prop_damage_update directly on freshly spawned props instead of running game ticks, so
// each expectation sees the result of exactly one damage step. SetUp supplies the attacker, a hero
// at x 150. hit() writes the hit record by hand and runs the step, after which a test can read the
// prop, the attacker and the stats of player 0. props_of() finds what a break has dropped.
class PropDamage : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    hero_ = keyboard_hero_at(150.0f);
    ASSERT_NE(hero_, nullptr);
    // The found masks decide whether a dropped secret is a ghost, so bits left by an earlier test
    // would change the results.
    s_game.found_collectables = s_game.found_arcade_parts = s_game.found_lost_npcs = 0;
  }

  // A hit from the hero as the hit resolution leaves it, then the prop's damage step.
  void hit(prop_t* p, vec3 knockback = {3, 2, 0}, bool smash = false) {
    // Clearing the whole record first keeps fields of the previous hit out of this one. The damage
    // field stays zero, so the one health lost per hit does not come from it.
    attack_info_t& in = p->actor.hit_in;
    in = attack_info_t{};
    in.source = actor_entity(&hero_->actor);
    in.knockback = knockback;
    in.contact = p->actor.pos;
    in.hit_fx = 2;
    in.hit_stop = 6;
    in.direction = 1;
    in.active = 1;
    in.options[1] = smash;
    prop_damage_update(p);
  }

  // The live props of type `name`.
  static std::vector<prop_t*> props_of(const char* name) {
    // The props are collected before they are returned, so a caller can destroy them without
    // changing the pool in the middle of a walk.
    std::vector<prop_t*> out;
    const i32 type = prop_type_find(name);
    s_prop_pool.walk([&](prop_t* p) {
      if (p->type_index == type) out.push_back(p);
    });
    return out;
  }

  hero_t* hero_ = nullptr;
};

TEST_F(PropDamage, TheCrateTakesThreeHitsThroughItsDamagedLooksAndScoresItsBreak) {
  prop_t* crate = spawn_prop("crate_00", 200, 0, 200);
  ASSERT_EQ(crate->health, 3.0f);
  // Two looks serve three hits: the third one breaks the crate, so there is no look to compare for
  // it.
  const i32 looks[] = {anim_find("prop_crate_00_damaged_1"), anim_find("prop_crate_00_damaged_2")};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    hit(crate);
    EXPECT_EQ(crate->health, (f32)(3 - n));
    EXPECT_EQ(crate->actor.flash_timer, 4u);
    EXPECT_EQ(crate->damage_state, (u32)n);
    // The tick is back at 0 after each hit, so every damaged look plays from its start.
    EXPECT_EQ(crate->actor.tick, 0u);
    if (n < 3) { EXPECT_EQ((i32)crate->actor.anim, looks[n - 1]); }
    // The step uses the hit up; a record left active would still be there for the next update.
    EXPECT_EQ(crate->actor.hit_in.active, 0);
    // The 6 is the hit_stop that hit() put in the record, handed on to the attacker.
    EXPECT_EQ(hero_->actor.pending_hit_stop, 6u);
    EXPECT_EQ(hero_->actor.related, actor_entity(&crate->actor));
    // The score after the three hits reads 0, 0, 100: damage alone earns nothing.
    EXPECT_EQ(s_players[0].stats_stage.score, n == 3 ? 100u : 0u);
  }
  EXPECT_EQ(s_players[0].stats_stage.props_broken, 1u);
  EXPECT_EQ(s_players[0].stats_level.props_broken, 1u);
  EXPECT_EQ(hero_->actor.attack.landed, 3u);
}

TEST_F(PropDamage, DamagedStatesSetTheHitsAPropTakes) {
  // The type asks for 0 health but lists two damaged states, and the prop spawns with 3: one hit
  // for each state and one more to break it.
  add_prop_type("test_staged", R"({"animation": "prop_crate_00", "takes_damage": true, "health": 0,
    "damaged_states": ["prop_crate_00_damaged_1", "prop_crate_00_damaged_2"]})");
  prop_t* p = spawn_prop("test_staged", 200, 0, 200);
  EXPECT_EQ(p->health, 3.0f);
  hit(p);
  EXPECT_EQ((i32)p->actor.anim, anim_find("prop_crate_00_damaged_1"));
  hit(p);
  EXPECT_EQ((i32)p->actor.anim, anim_find("prop_crate_00_damaged_2"));
  hit(p);
  EXPECT_EQ(p->health, 0.0f);
}

TEST_F(PropDamage, APropThatTakesNoDamageStillShakesAndFeedsBackButNeverScores) {
  prop_t* tires = spawn_prop("tires", 200, 0, 200);
  // The prop is given points so that a score wrongly paid for this hit would show up as 500
  // instead of 0.
  tires->points = 500;
  hit(tires);
  EXPECT_EQ(tires->health, -1.0f);
  EXPECT_EQ(tires->actor.flash_timer, 0u);
  EXPECT_LT(tires->tremble, 5.0f) << "set to 5, then decayed by the same step";
  EXPECT_GT(tires->tremble, 4.0f);
  EXPECT_EQ(hero_->actor.pending, 1);
  EXPECT_EQ(s_players[0].stats_stage.score, 0u);
}

TEST_F(PropDamage, HitsOnAnAirborneThrownOrInvulnerablePropAreIgnored) {
  prop_t* bottle = spawn_prop("crate_00", 200, 20, 200);
  // The crate is both 20 above the floor and marked as thrown, so this case covers the two
  // conditions together, not each alone.
  bottle->thrown = 1;
  hit(bottle);
  EXPECT_EQ(bottle->health, 3.0f);
  prop_t* shielded = spawn_prop("crate_00", 260, 0, 200);
  shielded->actor.untouchable = 1;
  hit(shielded);
  EXPECT_EQ(shielded->health, 3.0f);
  // An ignored hit gives the attacker no feedback either; a hit that counts sets pending to 1, as
  // the tires show.
  EXPECT_EQ(hero_->actor.pending, 0);
}

TEST_F(PropDamage, ASmashOrABreakRequestDestroysAtOnce) {
  prop_t* smashed = spawn_prop("crate_00", 200, 0, 200);
  // One smash takes the crate from 3 health to 0, past both damaged looks.
  hit(smashed, {3, 2, 0}, true);
  EXPECT_EQ(smashed->health, 0.0f);
  prop_t* broken = spawn_prop("crate_00", 260, 0, 200);
  // The request needs no hit: hit_in is left as spawned and the update alone breaks the crate.
  broken->break_now = 1;
  prop_damage_update(broken);
  EXPECT_EQ(broken->health, 0.0f);
}

TEST_F(PropDamage, DropsFlyOutOfTheBreakAndAZeroKnockbackPicksASide) {
  prop_t* crate = spawn_prop("crate_00", 200, 0, 200);
  crate->drop_food = 3;
  crate->drop_coins = 2;
  crate->drops_zestra = 1;
  // With 1 health left, the single hit below is the one that breaks the crate and releases the
  // drops.
  crate->health = 1.0f;
  hit(crate, {0, 0, 0});
  // Food can be one of six pickup types, so they are counted together: three pieces in total,
  // whatever the mix.
  std::vector<prop_t*> food;
  for (int n = 1; n <= 6; ++n) {
    char name[32];
    snprintf(name, sizeof name, "pickup_health_%d", n);
    for (prop_t* p : props_of(name)) food.push_back(p);
  }
  ASSERT_EQ(food.size(), 3u);
  // The first piece gives the side and the others are compared by sign, so their speeds may
  // differ.
  const f32 side = food[0]->actor.vel.x;
  EXPECT_NE(side, 0.0f) << "a random side, the same for every piece";
  for (prop_t* p : food) {
    EXPECT_EQ(p->actor.vel.x > 0.0f, side > 0.0f);
    EXPECT_GE(p->actor.vel.y, 1.0f);
    EXPECT_LE(p->actor.vel.y, 2.5f);
  }
  std::vector<prop_t*> coins = props_of("pickup_glintcoin");
  ASSERT_EQ(coins.size(), 2u);
  for (prop_t* c : coins) {
    // A coin may start partway through its animation, but its tick must stay below the length to
    // name a valid frame.
    EXPECT_LT(c->actor.tick, c->actor.anim_length);
    EXPECT_EQ(c->actor.vel.y, 0.0f);
  }
  std::vector<prop_t*> zestra = props_of("pickup_zestra");
  ASSERT_EQ(zestra.size(), 1u);
  EXPECT_EQ(zestra[0]->afterimage.enabled, 1);
  EXPECT_EQ(zestra[0]->afterimage.interval, 4u);
  EXPECT_GE(zestra[0]->actor.vel.y, 3.0f);
}

TEST_F(PropDamage, SecretsFoundBeforeDropAsGhostsAndBadIndexesDropNothing) {
  // Bit 4 marks collectable 4 as found, which makes the first case below a ghost while collectable
  // 5 stays a normal drop.
  s_game.found_collectables = 1u << 4;
  struct {
    i32 collectable;
    bool ghost;
    bool dropped;
  } cases[] = {{4, true, true}, {5, false, true}, {-1, false, false}, {20, false, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.collectable);
    // Collectables dropped by the previous case are removed, so the count after the hit belongs to
    // this crate alone.
    for (prop_t* old : props_of("collectable")) entity_destroy(actor_entity(&old->actor));
    prop_t* crate = spawn_prop("crate_00", 200, 0, 200);
    crate->drops_collectable = 1;
    crate->drop_collectable_type = c.collectable;
    crate->health = 1.0f;
    hit(crate);
    std::vector<prop_t*> got = props_of("collectable");
    ASSERT_EQ(got.size(), c.dropped ? 1u : 0u);
    if (!c.dropped) continue;
    EXPECT_EQ(got[0]->collectable_type, c.collectable);
    EXPECT_EQ((i32)got[0]->actor.anim, anim_find(collectable_id_name(c.collectable)));
    // A ghost differs in two ways: material 17 instead of 1, and half alpha, 128 instead of 255.
    EXPECT_EQ(got[0]->actor.material, c.ghost ? 17u : 1u);
    EXPECT_EQ(colour_alpha(got[0]->actor.colour), c.ghost ? 128u : 255u);
  }
  prop_t* crate = spawn_prop("crate_00", 300, 0, 200);
  crate->drops_npc = 1;
  // 4 is the first index past a table of four, and 3 below is the first past a table of three, so
  // both test the exact limit.
  crate->drop_npc = 4;
  crate->drops_arcade_part = 1;
  crate->drop_arcade_part_type = 3;
  crate->health = 1.0f;
  // The count is taken with the crate in the pool, and it must be the same straight after the
  // break.
  const u32 before = s_prop_pool.count;
  hit(crate);
  EXPECT_EQ(s_prop_pool.count, before) << "indexes past the tables of 4 and 3 drop nothing";
  EXPECT_EQ(s_game.found_lost_npcs, 0u);
}

TEST_F(PropDamage, RandomSpawnPointsLieOnTheCollidersFrontFace) {
  prop_t* crate = spawn_prop("crate_00", 200, 0, 200);
  // The points are random, so fifty draws are checked against the limits rather than one against a
  // fixed value.
  for (int i = 0; i < 50; ++i) {
    const vec3 at = actor_random_spawn_point(&crate->actor);
    // The face is 40 wide and 28 high at the collider's front, drawn up to 12 deep and across.
    EXPECT_GE(at.x, 180.0f);
    // The face runs from 180 to 220 around the crate's x of 200; the shift of up to 12 across
    // moves the right limit to 232. The same 12 in depth gives z from 188 to 200.
    EXPECT_LE(at.x, 232.0f);
    EXPECT_GE(at.z, 188.0f);
    EXPECT_LE(at.z, 200.0f);
  }
}

TEST_F(PropDamage, AFootprintWithNoDepthStillDrawsItsNumberAndUsesNone) {
  prop_t* crate = spawn_prop("crate_00", 200, 0, 200);
  crate->surface[3].z = crate->surface[0].z - 5;  // the modulo's divisor falls below 1
  const u32 before = s_game.rng_state;
  u32 expected = before;
  // A copy of the generator is advanced three times to predict its state. The depth number has to
  // be drawn even when it goes unused, otherwise each later random number would shift with the
  // shape of the prop.
  for (int i = 0; i < 3; ++i) rng_next(&expected);  // the depth, then x and height
  const vec3 at = actor_random_spawn_point(&crate->actor);
  EXPECT_EQ(s_game.rng_state, expected);
  EXPECT_EQ(at.z, 200.0f) << "no depth drawn into";
}

}  // namespace
