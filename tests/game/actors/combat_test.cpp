// Hit boxes and their resolution on the placeholder hero animations: the
// striking frame of combo_1 holds a "hit" region at (20, 18, 42 x 10) and
// every frame a "body" region at (10, 8, 12 x 52), origin (16, 60).
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "actor_fixture.h"
#include "players/players.h"
#include "state/game_state.h"

namespace {

using CombatBoxes = ActorWorld;

TEST_F(CombatBoxes, RegionsBecomeScreenRectanglesMirroredWhenFacingLeft) {
  hero_t* right = place_striking_hero(HERO_RED, 100, 200);
  hero_t* left = place_striking_hero(HERO_BLUE, 300, 150);
  left->actor.facing = 1;
  left->actor.pos.y = 10;
  combat_collect_boxes();
  ASSERT_EQ(s_body_boxes.count, 2u);
  ASSERT_EQ(s_hit_boxes.count, 2u);
  const hitbox_t& hit = s_hit_boxes.boxes[0];
  EXPECT_EQ(hit.entity, actor_entity(&right->actor));
  EXPECT_EQ(hit.x, 104);
  EXPECT_EQ(hit.y, 158);
  EXPECT_EQ(hit.w, 42);
  EXPECT_EQ(hit.h, 10);
  EXPECT_EQ(hit.box_depth, 200.0f);
  EXPECT_EQ(hit.box_radius, 8.0f);
  // Mirrored about the origin column: 16 - ((20 + 21) - 16) - 21 = -30.
  EXPECT_EQ(s_hit_boxes.boxes[1].x, 300 - 16 - 30);
  EXPECT_EQ(s_hit_boxes.boxes[1].y, 150 - 60 - 10 + 18);
  EXPECT_EQ(s_body_boxes.boxes[1].x, 300 - 16 + 10);  // the body is symmetric about the origin
}

TEST_F(CombatBoxes, PairsMeetOnlyWhenStrictlyOverlappingWithinTheDepthReach) {
  struct row_t {
    const char* name;
    f32 target_x;
    f32 depth_apart;
    u32 target_kinds;
    bool struck;
  };
  // The hit box spans x 104-146; an enemy at x has its body at x - 6 to x + 6.
  const row_t rows[] = {
      {"overlapping", 115, 0, 6, true},
      {"one pixel in", 151, 0, 6, true},
      {"edges touching", 152, 0, 6, false},
      {"depths 7.9 apart", 115, 7.9f, 6, true},
      {"depths 8 apart", 115, 8, 6, false},
      {"depths 8 apart behind", 115, -8, 6, false},
      {"enemies masked out", 115, 0, 4, false},
      {"enemies only", 115, 0, 2, true},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    actor_pools_clear();
    hero_t* h = place_striking_hero(HERO_RED, 100, 200);
    h->actor.attack.target_kinds = row.target_kinds;
    actor_t* e = place_actor(ENTITY_ENEMY, "green_idle", row.target_x, 0, 200 + row.depth_apart);
    strike();
    EXPECT_EQ(e->hit_in.active, row.struck ? 1 : 0);
    EXPECT_EQ(h->actor.attack.hit_count, row.struck ? 1u : 0u);
  }
}

TEST_F(CombatBoxes, AnAttackForEnemiesNeverStrikesAHeroOrAProp) {
  actor_t* striker = place_actor(ENTITY_ENEMY, "red_combo_1", 100, 0, 200, 5);
  striker->attack.active = 1;
  striker->attack.target_kinds = ENTITY_ENEMY;
  hero_t* h = place_hero(HERO_BLUE, 115, 200);
  actor_t* prop = place_actor(ENTITY_PROP, "green_idle", 112, 0, 200);
  actor_t* enemy = place_actor(ENTITY_ENEMY, "green_idle", 110, 0, 200);
  strike();
  EXPECT_EQ(h->actor.hit_in.active, 0);
  EXPECT_EQ(prop->hit_in.active, 0);
  EXPECT_EQ(enemy->hit_in.active, 1);
  EXPECT_EQ(striker->related, actor_entity(enemy));  // an enemy remembers whom it struck
}

TEST_F(CombatBoxes, AHitWritesTheStrikersRecordWithWhereTheBoxesMet) {
  hero_t* h = place_striking_hero(HERO_RED, 100, 200);
  h->actor.attack.target_kinds |= ENTITY_HERO;  // a hero's own blows never reach heroes
  hero_t* struck = place_hero(HERO_BLUE, 115, 200);
  strike();
  const attack_info_t& in = struck->actor.hit_in;
  ASSERT_EQ(in.active, 1);
  EXPECT_EQ(in.source, actor_entity(&h->actor));
  EXPECT_EQ(in.damage, 2.0f);
  EXPECT_EQ(in.hit_stop, 12u);
  EXPECT_EQ(in.direction, 1);
  // The body spans x 109-121, y 148-200; the hit box x 104-146, y 158-168.
  EXPECT_EQ(in.overlap[0], 109);
  EXPECT_EQ(in.overlap[1], 158);
  EXPECT_EQ(in.overlap[2], 12);
  EXPECT_EQ(in.overlap[3], 10);
  EXPECT_EQ(in.contact.x, 115.0f);
  EXPECT_EQ(in.contact.y, 37.0f);  // the depth less the middle row
  EXPECT_EQ(in.contact.z, 200.0f);
  EXPECT_EQ(in.low_hit, 1u);  // the meeting's middle row 163 lies below the body's top quarter (148-161)
  EXPECT_EQ(in.hit_count, 0u) << "the record is copied before the target joins the list";
  EXPECT_EQ(h->actor.attack.hits[0], actor_entity(&struck->actor));
}

TEST_F(CombatBoxes, AnAttackStrikesATargetOnceUntilItsNextSetUp) {
  hero_t* h = place_striking_hero(HERO_RED, 100, 200);
  actor_t* e = place_actor(ENTITY_ENEMY, "green_idle", 115, 0, 200);
  strike();
  ASSERT_EQ(e->hit_in.active, 1);
  e->hit_in.active = 0;
  strike();
  EXPECT_EQ(e->hit_in.active, 0);
  EXPECT_EQ(h->actor.attack.hit_count, 1u);
  hero_set_state(h, HERO_STATE_COMBO_2, false);
  actor_set_tick(&h->actor, 5);
  strike();
  EXPECT_EQ(e->hit_in.active, 1);
}

TEST_F(CombatBoxes, TheLastStrikerInTableOrderWins) {
  hero_t* first = place_striking_hero(HERO_RED, 100, 200);
  hero_t* second = place_striking_hero(HERO_BLUE, 102, 200);
  actor_t* e = place_actor(ENTITY_ENEMY, "green_idle", 115, 0, 200);
  strike();
  EXPECT_EQ(e->hit_in.source, actor_entity(&second->actor));
  EXPECT_EQ(first->actor.attack.hit_count, 1u);
  EXPECT_EQ(second->actor.attack.hit_count, 1u);
}

TEST_F(CombatBoxes, BodiesAnywhereInAFullListAreStruckAndOneWhoseRecordIsGoneIsPassedOver) {
  // The striker's body first, then props and enemies far off, with enemies in
  // range in the list's second group of 64 and in its last slot; one of them
  // is too deep, and one's record is freed between gathering the boxes and
  // striking.
  hero_t* h = place_striking_hero(HERO_RED, 100, 200);
  const auto far_off = [](u32 kind, u32 n) {
    for (u32 i = 0; i < n; ++i) place_actor(kind, "green_idle", 1000, 0, 200);
  };
  far_off(ENTITY_PROP, 99);
  actor_t* second_word = place_actor(ENTITY_ENEMY, "green_idle", 115, 0, 200);
  actor_t* too_deep = place_actor(ENTITY_ENEMY, "green_idle", 115, 0, 208);
  actor_t* gone = place_actor(ENTITY_ENEMY, "green_idle", 120, 0, 200);
  far_off(ENTITY_PROP, PROP_POOL_CAPACITY - 99);
  far_off(ENTITY_ENEMY, WORLD_ENTITIES_CAPACITY - 1 - s_world_entities.count);
  actor_t* last = place_actor(ENTITY_ENEMY, "green_idle", 125, 0, 200);
  ASSERT_EQ(s_world_entities.count, (u32)WORLD_ENTITIES_CAPACITY);
  combat_collect_boxes();
  ASSERT_EQ(s_body_boxes.count, (u32)WORLD_ENTITIES_CAPACITY);
  ASSERT_EQ(s_body_boxes.boxes[100].entity, actor_entity(second_word));
  ASSERT_EQ(s_body_boxes.boxes[WORLD_ENTITIES_CAPACITY - 1].entity, actor_entity(last));
  handle_list_remove(&s_world_entities, actor_entity(gone));
  s_enemy_pool.free((enemy_t*)gone);
  combat_resolve_hits();
  EXPECT_EQ(second_word->hit_in.active, 1);
  EXPECT_EQ(too_deep->hit_in.active, 0);
  EXPECT_EQ(last->hit_in.active, 1);
  ASSERT_EQ(h->actor.attack.hit_count, 2u);
  EXPECT_EQ(h->actor.attack.hits[0], actor_entity(second_word));
  EXPECT_EQ(h->actor.attack.hits[1], actor_entity(last));
}

TEST_F(CombatBoxes, AFrameWithoutABodyCannotBeStruck) {
  place_striking_hero(HERO_RED, 100, 200);
  actor_t* e = place_actor(ENTITY_ENEMY, "no_such_animation", 115, 0, 200);
  strike();
  EXPECT_EQ(s_body_boxes.count, 1u);  // the striker's own
  EXPECT_EQ(e->hit_in.active, 0);
}

TEST_F(CombatBoxes, AFullWorldListKeepsEveryBodyAndAFullHitTableDropsWithOneLine) {
  // The world list full: 190 props with a body each; 64 enemies and 2 heroes
  // in the finisher's frame, a body and four hit regions each: 256 bodies and
  // 264 hit boxes.
  const u32 props = WORLD_ENTITIES_CAPACITY - ENEMY_POOL_CAPACITY - 2;
  for (u32 i = 0; i < props; ++i) place_actor(ENTITY_PROP, "green_idle", 1000, 0, 200);
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; ++i) place_actor(ENTITY_ENEMY, "red_combo_5", 0, 0, 0, 5);
  place_striking_hero(HERO_RED, 100, 200, HERO_STATE_COMBO_5);
  place_striking_hero(HERO_RED, 100, 200, HERO_STATE_COMBO_5);
  ASSERT_EQ(s_world_entities.count, (u32)WORLD_ENTITIES_CAPACITY);
  testing::internal::CaptureStderr();
  combat_collect_boxes();
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(s_body_boxes.count, (u32)WORLD_ENTITIES_CAPACITY);
  for (u32 i = 0; i < WORLD_ENTITIES_CAPACITY; ++i) EXPECT_EQ(s_body_boxes.boxes[i].entity, s_world_entities.handles[i]);
  EXPECT_EQ(s_hit_boxes.count, (u32)HIT_BOXES_CAPACITY);
  EXPECT_EQ(log.find("body boxes full"), std::string::npos) << log;
  size_t hit = log.find("hit boxes full");
  ASSERT_NE(hit, std::string::npos) << log;
  EXPECT_EQ(log.find("hit boxes full", hit + 1), std::string::npos);
}

TEST_F(CombatBoxes, AFullHitListCountsEveryFurtherTargetAsStruck) {
  hero_t* h = place_striking_hero(HERO_RED, 100, 200);
  actor_t* e = place_actor(ENTITY_ENEMY, "green_idle", 115, 0, 200);
  for (u32 i = 0; i < ATTACK_HITS_CAPACITY - 1; ++i) h->actor.attack.hits[h->actor.attack.hit_count++] = 1000 + i;
  strike();
  EXPECT_EQ(e->hit_in.active, 1) << "the 32nd entry still goes in";
  EXPECT_EQ(h->actor.attack.hit_count, (u32)ATTACK_HITS_CAPACITY);
  actor_t* late = place_actor(ENTITY_ENEMY, "green_idle", 112, 0, 200);
  strike();
  EXPECT_EQ(late->hit_in.active, 0);
  EXPECT_EQ(h->actor.attack.hit_count, (u32)ATTACK_HITS_CAPACITY);
}

TEST_F(CombatBoxes, GroundOnlyAreaAttacksMissWhatIsOffTheFloor) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  actor_t* grounded = place_actor(ENTITY_ENEMY, "green_idle", 120, 0, 205);
  actor_t* raised = place_actor(ENTITY_ENEMY, "green_idle", 80, 1, 200);
  actor_t* far_in_depth = place_actor(ENTITY_ENEMY, "green_idle", 100, 0, 230);  // 2 x 30 > 50
  actor_t* untouchable = place_actor(ENTITY_ENEMY, "green_idle", 100, 0, 200);
  untouchable->untouchable = 1;
  actor_hit_area(&h->actor, 50, 1);
  EXPECT_EQ(grounded->hit_in.source, actor_entity(&h->actor));
  EXPECT_EQ(grounded->hit_in.direction, 1);
  EXPECT_EQ(grounded->hit_in.contact.y, 26.0f);  // half the body region's 52
  EXPECT_EQ(raised->hit_in.source, 0u);
  EXPECT_EQ(far_in_depth->hit_in.source, 0u);
  EXPECT_EQ(untouchable->hit_in.source, 0u);
  ASSERT_EQ(h->actor.attack.hit_count, 1u);

  actor_hit_area(&h->actor, 50, 0);  // without the flag the raised one is struck, the first not again
  EXPECT_EQ(raised->hit_in.direction, -1);
  EXPECT_EQ(h->actor.attack.hit_count, 2u);

  attack_info_t blast = {};
  blast.target_kinds = ENTITY_ENEMY | ENTITY_HERO;
  blast.damage = 9;
  combat_hit_area(vec3{100, 0, 200}, &blast, 50, 1);
  EXPECT_EQ(h->actor.hit_in.damage, 9.0f);  // a given record reaches the hero at its centre too
  EXPECT_EQ(grounded->hit_in.damage, 9.0f);
  EXPECT_EQ(raised->hit_in.damage, 2.0f);
}

// The ball is a prop of behaviour 21 with a body; a blow sends it back and turns it on the enemies.
prop_t* place_ball(f32 x, f32 homing) {
  prop_t* ball = (prop_t*)place_actor(ENTITY_PROP, "green_idle", x, 0, 200);
  ball->behavior = PROP_BEHAVIOUR_BALL;
  ball->weight = homing;
  ball->actor.attack.target_kinds = ENTITY_HERO;
  ball->actor.vel.x = -4;
  return ball;
}

TEST_F(CombatBoxes, AStruckBallFliesBackAndStrikesOnlyEnemiesFromThenOn) {
  hero_t* h = place_striking_hero(HERO_RED, 100, 200);
  prop_t* ball = place_ball(115, 1);
  strike();
  EXPECT_EQ(ball->actor.vel.x, 8.0f) << "no thrower: along the striker's facing";
  EXPECT_EQ(ball->actor.vel.y, 0.0f);
  EXPECT_EQ(ball->weight, 0.0f);
  EXPECT_EQ(ball->actor.attack.target_kinds, (u32)ENTITY_ENEMY);
  EXPECT_EQ(ball->actor.attack.hit_count, 1u) << "counted, no entry written";
  EXPECT_EQ(ball->behavior_data.ball.returns_made, 1);
  EXPECT_EQ(ball->actor.hit_in.active, 0) << "no record is copied";
  EXPECT_EQ(h->actor.attack.hit_count, 0u);

  hero_set_state(h, HERO_STATE_COMBO_2, true);  // a fresh attack: the ball no longer takes blows
  actor_set_tick(&h->actor, 5);
  strike();
  EXPECT_EQ(ball->behavior_data.ball.returns_made, 1);
  EXPECT_EQ(ball->actor.vel.x, 8.0f);
}

TEST_F(CombatBoxes, TheBallsDeflectionsStopCountingAtTheListsEnd) {
  place_striking_hero(HERO_RED, 100, 200);
  prop_t* plain = place_ball(115, 0);
  plain->actor.attack.hit_count = ATTACK_HITS_CAPACITY;
  strike();
  EXPECT_EQ(plain->actor.vel.x, 5.0f) << "without homing the speed turns round, 1.25 times";
  EXPECT_EQ(plain->actor.attack.hit_count, (u32)ATTACK_HITS_CAPACITY);
  EXPECT_EQ(plain->behavior_data.ball.returns_made, 1);
}

TEST_F(CombatBoxes, AHomingBallFliesBackAtItsThrower) {
  place_striking_hero(HERO_RED, 100, 200);
  actor_t* thrower = place_actor(ENTITY_ENEMY, "blue_idle", 215, 0, 200);
  prop_t* ball = place_ball(115, 1);
  ball->actor.attack.source = actor_entity(thrower);
  strike();
  // dx = -100, dy = 25: the angle of (dx, dy) turned half round, at 8 pixels per tick.
  f64 a = atan2(25.0, -100.0) + M_PI;
  EXPECT_NEAR(ball->actor.vel.x, cos(a) * 8, 1e-5);
  EXPECT_NEAR(ball->actor.vel.y, -sin(a) * 8, 1e-5);
  EXPECT_GT(ball->actor.vel.x, 7.0f);
}

// The harness runs one world step of the game with two heroes placed.
TEST_F(CombatBoxes, TheGamesWorldStepStrikesTheHeroAndAppliesTheHit) {
  hero_t* striker = place_striking_hero(HERO_RED, 100, 200);
  striker->actor.attack.target_kinds |= ENTITY_HERO;
  hero_t* struck = place_hero(HERO_GREEN, 112, 200);
  player_set_health(struck->slot, 100.0f);
  u32 mode = s_game.mode;
  s_game.mode = 17;
  harness_ticks(1);
  s_game.mode = mode;
  EXPECT_EQ(struck->actor.hit_in.active, 0) << "the hit was applied in the same step";
  EXPECT_EQ(struck->actor.hit_in.source, actor_entity(&striker->actor));
  EXPECT_EQ(struck->actor.hit_in.hit_fx, 2u);
  EXPECT_EQ(struck->state, HERO_STATE_HIT_BACK) << "struck from behind";
  EXPECT_EQ(striker->actor.hit_in.active, 0);
}

}  // namespace
