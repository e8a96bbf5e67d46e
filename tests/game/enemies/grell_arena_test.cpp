// The big-fist, blade, clown and mega grells in the running game's brawler
// stage: each saved in the middle of its behaviour and loaded back to the
// same bytes, and a mixed arena replayed to one hash.
#include <gtest/gtest.h>

#include <vector>

#include "level/level_ids.h"
#include "enemy_fixture.h"
#include "replay_check.h"
#include "shell/game_mode.h"

namespace {

typedef std::vector<u8> bytes_t;


class GrellArena : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    actor_pools_clear();
  }

  static enemy_t* spawn(u32 type, f32 x, f32 z, u32 riding = 0) {
    enemy_spawn_t s = {};
    s.position = vec3{x, 0, z};
    s.type = type;
    s.encounter = -1;
    s.riding_ball = riding;
    return (enemy_t*)entity_from_handle(enemy_spawn(&s));
  }

  // Two heroes and one grell of each of the seven types around them.
  static void fill_arena() {
    for (hero_t* h : {place_hero(HERO_RED, 200, 170), place_hero(HERO_BLUE, 300, 200, true)}) {
      h->frames_since_hit = 1000;
    }
    spawn(5, 120, 160);
    spawn(6, 380, 190);
    spawn(7, 90, 200, 1);
    spawn(7, 150, 210);
    spawn(8, 420, 170);
    spawn(9, 60, 180);
    spawn(10, 360, 150);
  }
};

TEST_F(GrellArena, EachTypeSavedInTheMiddleOfItsBehaviourLoadsBackToTheSameBytes) {
  hero_t* h = place_hero(HERO_RED, 220, 200);
  hero_t* other = place_hero(HERO_BLUE, 120, 180);
  enemy_t* fist = spawn(5, 260, 200);
  fist->actor.facing = 1;
  enemy_set_state(fist, ENEMY_BLOCK_IDLE);
  fist->block_meter = 0.25f;
  fist->cooldown[ENEMY_COOLDOWN_BLOCK] = 30;
  enemy_t* blade = spawn(6, 300, 160);
  enemy_set_state(blade, ENEMY_TELEGRAPH);
  blade->queued_state = ENEMY_CHARGE;
  blade->has_queued_state = 1;
  blade->type_flag = 1;
  enemy_t* clown = spawn(7, 100, 220, 1);
  enemy_t* mega = spawn(8, 200, 200);
  mega->actor.related = actor_entity(&h->actor);
  enemy_set_state(mega, ENEMY_GRAB_HOLD);
  mega->carried = actor_entity(&h->actor);
  mega->block_meter = 3.5f;
  enemy_t* leaper = spawn(9, 40, 180);
  leaper->actor.related = actor_entity(&other->actor);
  enemy_set_state(leaper, ENEMY_GRAB_MOVE);
  leaper->phase = 1;
  leaper->actor.pos.y = 30.0f;
  leaper->actor.vel = vec3{8, 2, 0};
  harness_ticks(2);
  ASSERT_TRUE(enemy_resolves(mega) && enemy_resolves(clown));
  ASSERT_EQ(mega->state, ENEMY_GRAB_HOLD);
  ASSERT_NE(clown->riding, 0u);

  const bytes_t first = harness_state_bytes();
  mega->on_anim_frame = nullptr;  // disturbed, then loaded back
  mega->actor.overlay_anim = -1;
  ASSERT_TRUE(harness_state_load(first));
  EXPECT_EQ(harness_state_bytes(), first);
  EXPECT_EQ(mega->on_anim_frame, grell_mega_on_anim_frame);
  EXPECT_EQ(mega->on_think, grell_mega_on_think);
  EXPECT_EQ(mega->on_defeat, grell_mega_on_defeat);
  EXPECT_EQ(mega->actor.overlay_anim, anim_find("grell_mega_grab_hold_front"));
}

TEST_F(GrellArena, TheSameArenaRunsToOneHashAndALoadHalfwayChangesNothing) {
  s_game.rng_state = GAME_RNG_SEED;
  fill_arena();
  // The heroes stand still: the grells reach them and knock them down.
  bool knocked = false;
  replay_check(400, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; t++) {
      harness_ticks(1);
      s_hero_pool.walk([&](hero_t* h) { knocked = knocked || h->state == HERO_STATE_KNOCKDOWN; });
    }
  });
  EXPECT_TRUE(knocked);
}

}  // namespace
