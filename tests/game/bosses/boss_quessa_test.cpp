// The final boss on a one-screen arena (camera at x 240) with two devices:
// her set-up and callbacks through the stream, the wait for both devices,
// the warp spot, the stun's ends, shields, returned balls, the devices'
// recording and rewind, and her two state blocks in the stream (their
// length, save-load-save and the reader's refusals).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "../replay_check.h"
#include "../../support/temp_dir.h"
#include "bosses/boss_quessa.h"
#include "cutscene/cutscene.h"
#include "fx/fx_debris.h"
#include "fx/fx_shields.h"
#include "fx/fx_warp_portal.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "netplay_test_session.h"
#include "online/netplay.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/stage_flow.h"
#include "state/game_serialize.h"
#include "state/state_stream.h"

void quessa_device_block_sync(state_stream_t* s, quessa_device_block_t* b);

namespace {

typedef std::vector<u8> bytes_t;

class Quessa : public FootSoldierWorld {
 protected:
  // The brawler world with its pools emptied and the camera at the arena's middle.
  static void enter_arena() {
    game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    actor_pools_clear();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_level.waves_enabled = 1;
  }

  // A device: a prop of a type with health, given the device behaviour (20).
  static prop_t* device(f32 x) {
    prop_t* p = (prop_t*)entity_from_handle(prop_spawn(2, 1, "crate_00", vec3{x, 0.0f, 200.0f}, 0));
    p->behavior = 20;
    return p;
  }

  static enemy_t* boss() { return spawn(BOSS_QUESSA, 240, 180, ENEMY_FLY); }

  // The arena: both devices (block 0 right of the camera, block 1 left) and the boss, bound.
  struct arena_t {
    prop_t* right;
    prop_t* left;
    enemy_t* boss;
  };
  static arena_t arena() {
    arena_t a = {device(420.0f), device(60.0f), boss()};
    step();
    return a;
  }

  static void wreck(prop_t* p) {
    p->health = 0.0f;
    p->actor.alive = 0;
  }

  template <typename F>
  static bool step_until(F done, u32 limit) {
    for (u32 n = 0; n < limit; n++) {
      if (done()) return true;
      step();
    }
    return done();
  }

  static u32 live_props_of(const char* type) {
    const i32 index = prop_type_find(type);
    u32 n = 0;
    s_prop_pool.walk([&](prop_t* p) { n += p->actor.alive && p->type_index == index; });
    return n;
  }
};

TEST_F(Quessa, SetsUpFlyingInPhaseZeroWithHerCallbacksInTheRegistry) {
  enter_arena();
  enemy_t* e = boss();
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(e->state, (u32)ENEMY_FLY);
  EXPECT_EQ(e->phase, QUESSA_WAIT);
  EXPECT_EQ(quessa_floats(e), 1);
  EXPECT_EQ(boss_bar(e), 0);
  EXPECT_EQ(s_quessa.ball_hint, 1);
  EXPECT_EQ(s_background.layer_count, 2);
  for (const quessa_device_block_t& b : s_quessa_devices) EXPECT_EQ(b.hint_shown, 1);
  struct want_t {
    state_callback_t fn;
    u32 index;
  };
  const want_t wants[] = {
      {(state_callback_t)e->on_anim_frame, 40}, {(state_callback_t)e->on_think, 41},
      {(state_callback_t)e->on_defeat, 42},     {(state_callback_t)e->on_vo_attack, 43},
      {(state_callback_t)e->on_vo_laugh, 44},   {(state_callback_t)e->on_vo_winning, 45},
      {boss_robo_quessa_portal_cutscene, 66},
  };
  for (const want_t& w : wants) EXPECT_EQ(callback_index_of(w.fn), w.index);
  const bytes_t bytes = harness_state_bytes();
  e->on_anim_frame = e->on_think = e->on_defeat = nullptr;
  e->on_vo_attack = e->on_vo_laugh = e->on_vo_winning = nullptr;
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(e->on_think, boss_robo_quessa_on_think);
  EXPECT_EQ(e->on_anim_frame, boss_robo_quessa_on_anim_frame);
  EXPECT_EQ(e->on_defeat, boss_robo_quessa_on_defeat);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// The arena's level file: her encounter spawns her, and she binds its two pillars as her devices.
TEST_F(Quessa, TheArenaLevelSpawnsHerAndSheBindsItsTwoPillars) {
  const i32 level = level_id_from_name("BRAWLER_LEVEL_QUESSA_FINAL");
  ASSERT_GE(level, 0);
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
  const auto bound = [] {
    bool queen = false;
    s_enemy_pool.walk([&](enemy_t* e) { queen = queen || (e->actor.alive && e->actor.type == BOSS_QUESSA); });
    return queen && s_quessa_devices[0].device != 0 && s_quessa_devices[1].device != 0;
  };
  for (u32 n = 0; n < 600 && !bound(); ++n) harness_ticks(1);
  EXPECT_TRUE(bound());
  EXPECT_EQ(live_props_of("robo_pillar"), 2u);
}

TEST_F(Quessa, SixPlayersAtNightmareGive750Health) {
  s_player_count = 6;
  s_game.difficulty = 3;
  enter_arena();
  s_player_count = 6;
  s_game.difficulty = 3;
  enemy_t* e = boss();
  EXPECT_EQ(e->max_health, 750.0f);
  EXPECT_EQ(e->health, 750.0f);
}

TEST_F(Quessa, WithoutDevicesSheWaitsForever) {
  enter_arena();
  enemy_t* e = boss();
  steps(400);
  EXPECT_EQ(e->phase, QUESSA_WAIT);
  EXPECT_EQ(e->state, (u32)ENEMY_FLY);
}

TEST_F(Quessa, BothDevicesWreckedSendTheWarpBoltAtTheYoungerOne) {
  enter_arena();
  arena_t a = arena();
  EXPECT_EQ(s_quessa_devices[0].device, a.right->actor.handle);
  EXPECT_EQ(s_quessa_devices[1].device, a.left->actor.handle);
  wreck(a.right);
  steps(10);
  EXPECT_EQ(a.boss->phase, QUESSA_WAIT);
  a.left->frames_alive = a.right->frames_alive + 5;
  wreck(a.left);
  ASSERT_TRUE(step_until([&] { return a.boss->phase != QUESSA_WAIT; }, 5));
  EXPECT_EQ(a.boss->phase, QUESSA_WARP_BOLT);
  EXPECT_EQ(a.boss->state, (u32)ENEMY_ATTACK_2);
  // The bolt holds the "shoot" frame for 120 ticks, then the animation ends into the warp.
  u32 ticks = 0;
  while (a.boss->phase == QUESSA_WARP_BOLT && ticks < 400) {
    step();
    ticks++;
  }
  EXPECT_GE(ticks, 120u);
  EXPECT_LT(ticks, 200u);
  EXPECT_EQ(boss_phases_done(a.boss), 1);
  EXPECT_EQ(a.boss->phase, QUESSA_WARP);
  EXPECT_EQ(a.boss->state, (u32)ENEMY_TELEPORT_OUT);
  EXPECT_EQ(boss_aim(a.boss).x, 60.0f);
  EXPECT_EQ(a.boss->actor.facing, 1);
}

// The warp spot is chosen by the camera: the aimed device at or right of it sends her to x 420, facing left.
TEST_F(Quessa, SheWarpsOutToTheSideOfTheAimedDeviceAndOpensTheRally) {
  struct row_t {
    f32 aim_x, spot_x;
    u8 facing_left;
  };
  for (const row_t& r : {row_t{420.0f, 420.0f, 1}, row_t{240.0f, 420.0f, 1}, row_t{60.0f, 60.0f, 0}}) {
    SCOPED_TRACE(r.aim_x);
    enter_arena();
    enemy_t* e = boss();
    hand_controls(e);
    e->phase = QUESSA_WARP;
    boss_aim(e) = vec3{r.aim_x, 0.0f, 200.0f};
    enemy_set_state(e, ENEMY_TELEPORT_OUT);
    ASSERT_TRUE(step_until([&] { return e->state == ENEMY_TELEPORT_IN; }, 40));
    EXPECT_EQ(e->actor.pos.x, r.spot_x);
    EXPECT_EQ(e->actor.pos.z, 235.0f);
    EXPECT_EQ(e->actor.facing, r.facing_left);
    ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_RALLY; }, 40));
    EXPECT_EQ(e->state, (u32)ENEMY_ATTACK_1);
    EXPECT_EQ(quessa_untargetable(e), 0);
    EXPECT_EQ(boss_bar(e), 1);
    EXPECT_EQ(boss_invulnerable(e), 1);
  }
}

// The stun ends at three quarters of her health in cycle 1, at half in cycle
// 2, or after 300 ticks (480 in cycle 3); then she taunts into the repair or the rally.
TEST_F(Quessa, TheStunEndsByHealthOrTime) {
  struct row_t {
    i32 cycle;
    f32 health_part;  // of her maximum
    i32 frames;       // of the stun already spent
    bool ends;
    i32 next_phase;
  };
  const row_t rows[] = {
      {1, 0.75f, 0, true, QUESSA_REPAIR},   {1, 0.76f, 0, false, QUESSA_STUNNED},
      {1, 0.9f, 301, true, QUESSA_REPAIR},  {1, 0.9f, 299, false, QUESSA_STUNNED},
      {2, 0.49f, 0, true, QUESSA_REPAIR},   {2, 0.6f, 0, false, QUESSA_STUNNED},
      {3, 0.1f, 300, false, QUESSA_STUNNED}, {3, 0.1f, 481, true, QUESSA_RALLY},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(testing::Message() << r.cycle << " " << r.health_part << " " << r.frames);
    enter_arena();
    s_player_count = 6;
    s_game.difficulty = 3;
    enemy_t* e = boss();
    hand_controls(e);
    boss_phases_done(e) = r.cycle;
    e->phase = QUESSA_STUNNED;
    enemy_set_state(e, ENEMY_STUNNED);
    e->health = r.health_part * e->max_health;
    quessa_phase_frames(e) = r.frames;
    step();
    EXPECT_EQ(e->phase, r.next_phase);
    EXPECT_EQ(e->state == ENEMY_TAUNT, r.ends);
    if (r.ends && r.cycle < 3) { EXPECT_EQ(quessa_untargetable(e), 1); }
  }
}

TEST_F(Quessa, TheStunKeepsOneMalfunctionEmitterWhenItsSoundIsMissing) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  boss_phases_done(e) = 1;
  e->phase = QUESSA_STUNNED;
  enemy_set_state(e, ENEMY_STUNNED);
  for (u32 i = 0; i < 50; i++) {
    step();
    ASSERT_LE(live_props_of("sound_emitter"), 1u) << i;
  }
  EXPECT_EQ(live_props_of("sound_emitter"), 1u);
  EXPECT_NE(entity_from_handle(boss_attached(e)), nullptr);
}

TEST_F(Quessa, HerShieldSwallowsHitsDuringTheRallyAndTheStunOpensHer) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  hero_t* h = place_hero(HERO_RED, 200, 180);
  e->phase = QUESSA_RALLY;
  enemy_set_state(e, ENEMY_IDLE);
  EXPECT_EQ(quessa_shield_up(e), 1);
  step();
  ASSERT_EQ(s_shield_pool.lookup(s_quessa.shield)->visible, 1);
  const f32 before = e->health;
  hit(e, &h->actor, 150.0f);
  EXPECT_EQ(e->health, before);
  EXPECT_EQ(s_quessa.shield_flash, 1.0f);
  e->phase = QUESSA_STUNNED;
  quessa_shield_up(e) = 0;
  enemy_set_state(e, ENEMY_STUNNED);
  step();
  EXPECT_EQ(s_shield_pool.lookup(s_quessa.shield)->visible, 0);
  EXPECT_EQ(boss_invulnerable(e), 0);
  hit(e, &h->actor, 10.0f);
  EXPECT_EQ(e->health, before - 10.0f);
}

TEST_F(Quessa, TheSuperShieldRisesInAFreezeButNotDuringTheStun) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  s_game.super_active = 1;
  step();
  EXPECT_EQ(s_quessa.super_up, 1);
  EXPECT_EQ(s_shield_pool.lookup(s_quessa.super_shield)->visible, 1);
  EXPECT_FLOAT_EQ(s_quessa.super_factor, 0.025f);
  s_game.super_active = 0;
  ASSERT_TRUE(step_until([] { return s_quessa.super_up == 0; }, 60));
  EXPECT_EQ(s_shield_pool.lookup(s_quessa.super_shield)->visible, 0);

  e->phase = QUESSA_STUNNED;
  enemy_set_state(e, ENEMY_STUNNED);
  s_game.super_active = 1;
  steps(5);
  EXPECT_EQ(s_quessa.super_up, 0);
}

// Returned balls (their target mask without the heroes) near her: deflected
// until they carry enough returns, then they strike, and the third stuns her.
TEST_F(Quessa, ReturnedBallsAreDeflectedUntilTheyCarryEnoughReturns) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  e->phase = QUESSA_RALLY;
  enemy_set_state(e, ENEMY_IDLE);
  auto ball = [&](i32 needed, i32 made, u32 mask) {
    prop_t* p = (prop_t*)entity_from_handle(prop_spawn(2, 1, "ball", e->actor.pos, 0));
    p->behavior = 21;
    p->behavior_data.ball.returns_needed = needed;
    p->behavior_data.ball.returns_made = made;
    p->actor.attack.target_kinds = mask;
    p->actor.vel.x = -2.0f;
    return p;
  };
  prop_t* untouched = ball(1, 0, 3);
  boss_robo_quessa_ball_deflect(e);
  EXPECT_EQ(untouched->actor.vel.x, -2.0f);
  EXPECT_EQ(boss_tally(e), 0);
  entity_destroy(actor_entity(&untouched->actor));

  prop_t* early = ball(2, 1, 2);
  boss_robo_quessa_ball_deflect(e);
  EXPECT_EQ(early->actor.vel.x, 2.5f);
  EXPECT_EQ(early->actor.attack.target_kinds, 3u);
  EXPECT_EQ(boss_tally(e), 0);
  entity_destroy(actor_entity(&early->actor));

  for (i32 n = 1; n <= 3; n++) {
    prop_t* p = ball(n, n, 2);
    boss_robo_quessa_ball_deflect(e);
    EXPECT_EQ(p->break_now, 1);
    EXPECT_EQ(boss_tally(e), n);
    EXPECT_EQ(e->actor.hit_in.damage, 3.0f);
    EXPECT_EQ(e->phase, n < 3 ? QUESSA_RALLY : QUESSA_STUNNED);
    entity_destroy(actor_entity(&p->actor));
  }
}

TEST_F(Quessa, ABallAtHealthTwoAndAHalfDealsOneAndAHalfAndStuns) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  e->phase = QUESSA_RALLY;
  e->health = 2.5f;
  prop_t* p = (prop_t*)entity_from_handle(prop_spawn(2, 1, "ball", e->actor.pos, 0));
  p->behavior = 21;
  p->behavior_data.ball.returns_needed = 3;
  p->behavior_data.ball.returns_made = 3;
  p->actor.attack.target_kinds = 2;
  boss_robo_quessa_ball_deflect(e);
  EXPECT_EQ(e->actor.hit_in.damage, 1.5f);
  EXPECT_EQ(e->phase, QUESSA_STUNNED);
  EXPECT_EQ(e->state, (u32)ENEMY_STUNNED);
}

// A device broken by one hit before its hint went still explodes: the first
// tick clears the hint, the next starts the 180-tick recording of its shards.
TEST_F(Quessa, ABrokenDeviceExplodesAndRecordsItsShardsFor180Ticks) {
  enter_arena();
  arena_t a = arena();
  hand_controls(a.boss);
  wreck(a.right);
  step();
  EXPECT_EQ(s_quessa_devices[0].hint_shown, 0);
  EXPECT_EQ(s_quessa_devices[0].recording, 0);
  step();
  const quessa_device_block_t& b = s_quessa_devices[0];
  EXPECT_EQ(b.recording, 1);
  EXPECT_EQ(b.sample_count, 1);
  u32 shards = 0;
  for (const shard_track_t& t : b.shards) shards += s_debris_pool.lookup(t.shard) != nullptr;
  EXPECT_EQ(shards, 20u);
  steps(178);
  EXPECT_EQ(b.sample_count, 179);
  EXPECT_EQ(b.finished, 0);
  step();
  EXPECT_EQ(b.sample_count, 180);
  EXPECT_EQ(b.finished, 1);
  step();
  EXPECT_EQ(b.sample_count, 180);
}

// The repair's rewind starts at summon tick 151 and runs 179 ticks (samples
// 179 down to 1), then tick 330 frees the shards and revives nothing more.
TEST_F(Quessa, TheRepairRewindsTheShardsAndRevivesTheDevices) {
  enter_arena();
  arena_t a = arena();
  hand_controls(a.boss);
  wreck(a.right);
  wreck(a.left);
  steps(185);
  ASSERT_EQ(s_quessa_devices[0].finished, 1);
  ASSERT_EQ(s_quessa_devices[1].finished, 1);
  const shard_track_t& t = s_quessa_devices[0].shards[0];
  const shard_sample_t first = t.samples[0];
  boss_phases_done(a.boss) = 1;
  a.boss->phase = QUESSA_REPAIR;
  enemy_set_state(a.boss, ENEMY_SUMMON);
  a.boss->state_frames = 150;
  step();  // tick 150: the pour has not begun
  EXPECT_EQ(s_quessa_devices[0].sample_count, 180);
  step();  // tick 151
  EXPECT_EQ(s_quessa_devices[0].sample_count, 179);
  EXPECT_EQ(a.right->actor.alive, 0);
  step();  // tick 152: the first pour revives the devices
  EXPECT_EQ(a.right->actor.alive, 1);
  EXPECT_EQ(a.right->behavior_state, 2u);
  ASSERT_TRUE(step_until([&] { return a.boss->state_frames == 330; }, 200));
  EXPECT_EQ(s_quessa_devices[0].sample_count, 1);
  const fx_debris_t* d = s_debris_pool.lookup(t.shard);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->actor.pos.x, t.samples[1].x);
  (void)first;
  step();  // tick 330
  EXPECT_EQ(s_debris_pool.lookup(t.shard), nullptr);
  for (const quessa_device_block_t& b : s_quessa_devices) {
    EXPECT_EQ(b.recording, 0);
    EXPECT_EQ(b.hint_shown, 1);
    EXPECT_EQ(b.sample_count, 0);
  }
  EXPECT_EQ(a.right->behavior_state, 0u);
  EXPECT_EQ(a.right->sliced, 1);
  ASSERT_TRUE(step_until([&] { return a.boss->phase == QUESSA_WAIT; }, 60));  // the summon plays to its end
  EXPECT_EQ(a.boss->state, (u32)ENEMY_FLY);
}

TEST_F(Quessa, ADeviceBlockStreamsAs57691Bytes) {
  std::vector<u8> buffer(70000);
  state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
  quessa_device_block_sync(&s, &s_quessa_devices[0]);
  EXPECT_EQ(s.position, (i32)QUESSA_DEVICE_STREAM_BYTES);
  EXPECT_EQ(sizeof(quessa_device_block_t), (size_t)QUESSA_DEVICE_STREAM_BYTES + 1);
}

TEST_F(Quessa, SaveLoadSaveGivesTheSameBytesThroughTheRecordingAndTheRepair) {
  enter_arena();
  arena_t a = arena();
  place_hero(HERO_RED, 150, 200);
  wreck(a.right);
  u32 at = 0;
  for (u32 until : {1u, 60u, 200u}) {
    steps(until - at);
    at = until;
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << until;
    EXPECT_EQ(harness_state_bytes(), first) << until;
  }
  boss_phases_done(a.boss) = 1;
  a.boss->phase = QUESSA_REPAIR;
  enemy_set_state(a.boss, ENEMY_SUMMON);
  a.boss->state_frames = 200;
  steps(3);
  const bytes_t mid = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(mid));
  EXPECT_EQ(harness_state_bytes(), mid);
}

// The reader refuses a block whose sample count does not index the
// recording, or counts it full while it is still recording, and her block's
// animation id and floats out of range; the live state stays as it was.
TEST_F(Quessa, TheReaderRefusesBadCountsIdsAndFloats) {
  enter_arena();
  boss();
  struct row_t {
    const char* what;
    i32 sample_count;
    u8 recording, finished;
    u32 anim;
    f32 flash;
    bool taken;
  };
  const row_t rows[] = {
      {"empty", 0, 0, 0, 0xFFFFFFFFu, 0.0f, true},
      {"full", 180, 1, 1, 0xFFFFFFFFu, 0.5f, true},
      {"mid-rewind", 90, 1, 1, 0xFFFFFFFFu, 0.0f, true},
      {"negative", -1, 1, 0, 0xFFFFFFFFu, 0.0f, false},
      {"past the end", 181, 1, 1, 0xFFFFFFFFu, 0.0f, false},
      {"full but recording", 180, 1, 0, 0xFFFFFFFFu, 0.0f, false},
      {"huge", 0x7FFFFFFF, 0, 0, 0xFFFFFFFFu, 0.0f, false},
      {"bad animation", 0, 0, 0, 0x00FFFFF0u, 0.0f, false},
      {"nan flash", 0, 0, 0, 0xFFFFFFFFu, NAN, false},
      {"infinite flash", 0, 0, 0, 0xFFFFFFFFu, INFINITY, false},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    s_quessa_devices[1].sample_count = 7;
    const bytes_t good = harness_state_bytes();
    s_quessa_devices[1].sample_count = r.sample_count;
    s_quessa_devices[1].recording = r.recording;
    s_quessa_devices[1].finished = r.finished;
    s_quessa.hit_indicator_anim = r.anim;
    s_quessa.shield_flash = r.flash;
    const bytes_t bad = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_EQ(harness_state_load(bad), r.taken);
    if (!r.taken) {
      EXPECT_EQ(s_quessa_devices[1].sample_count, 7);
    }
    ASSERT_TRUE(harness_state_load(good));
  }
}

TEST_F(Quessa, TheRecordingReplaysToOneHash) {
  enter_arena();
  arena_t a = arena();
  place_hero(HERO_RED, 150, 200);
  (void)a;
  replay_check(240, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      if (t == 20) {
        prop_t* right = boss_robo_quessa_device(0);
        if (right) wreck(right);
      }
      harness_ticks(1);
    }
  });
}


// The killing hit during a stun: every other live enemy takes 100 damage from
// the first live hero, the game is finished with six heroes, and the unlock
// screen is owed when five were unlocked, and in any case online.
TEST_F(Quessa, HerDefeatStrikesTheOthersDownAndUnlocksTheSixthHero) {
  struct row_t {
    i32 unlocked;
    bool online;
    u8 unlock_screen;
  };
  for (const row_t& r : {row_t{5, false, 1}, row_t{6, false, 0}, row_t{6, true, 1}, row_t{5, true, 1}}) {
    SCOPED_TRACE(testing::Message() << r.unlocked << " " << r.online);
    enter_arena();
    test_netplay_session_t online;
    s_netplay = r.online ? online.session : nullptr;
    s_game.num_unlocked_vigilors = r.unlocked;
    s_game.game_finished = 0;
    s_game.vigilor_unlock_pending = 0;
    hero_t* h = place_hero(HERO_RED, 200, 180);
    enemy_t* e = boss();
    hand_controls(e);
    enemy_t* soldier = spawn(0, 300, 200);
    hand_controls(soldier);
    e->phase = QUESSA_STUNNED;
    enemy_set_state(e, ENEMY_STUNNED);
    e->health = 5.0f;
    hit(e, &h->actor, 10.0f);
    s_netplay = nullptr;
    EXPECT_EQ(e->defeated, 1);
    EXPECT_EQ(e->phase, QUESSA_DEFEATED);
    EXPECT_EQ(e->health, 1.0f);
    EXPECT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
    EXPECT_EQ(boss_bar(e), 0);
    EXPECT_EQ(s_game.game_finished, 1);
    EXPECT_EQ(s_game.num_unlocked_vigilors, 6);
    EXPECT_EQ(s_game.vigilor_unlock_pending, r.unlock_screen);
    EXPECT_EQ(soldier->actor.hit_in.damage, 100.0f);
    EXPECT_EQ(soldier->actor.hit_in.source, actor_entity(&h->actor));
    step();
    EXPECT_EQ(soldier->health, 0.0f);
  }
}

// Stage 2 of the break-up (coming apart) lasts 334 ticks: the spread grows by 0.15 a tick to 50.
TEST_F(Quessa, TheBodyComesApartOver334TicksThenFliesApartFor300) {
  enter_arena();
  enemy_t* e = boss();
  hand_controls(e);
  e->defeated = 1;
  boss_robo_quessa_recovered(e);
  EXPECT_EQ(e->phase, QUESSA_BREAK_UP);
  e->actor.pos = vec3{240.0f, 60.0f, 240.0f};  // already in the middle: the farewell starts at once
  boss_robo_quessa_break_up(e);
  EXPECT_EQ(boss_phases_done(e), 1);
  s_game.cutscene_freeze = 0;
  boss_robo_quessa_break_up(e);
  ASSERT_EQ(boss_phases_done(e), 2);
  u32 ticks = 0;
  while (boss_phases_done(e) == 2 && ticks < 1000) {
    boss_robo_quessa_break_up(e);
    ticks++;
  }
  EXPECT_EQ(ticks, 334u);
  EXPECT_EQ(boss_phases_done(e), 3);
  EXPECT_EQ(boss_attached(e), 0u);
  quessa_phase_frames(e) = 299;
  boss_robo_quessa_break_up(e);
  EXPECT_EQ(boss_phases_done(e), 3);
  quessa_phase_frames(e) = 300;
  s_results.state_frames = RESULTS_GUARD_FRAMES;  // long after the stage began
  boss_robo_quessa_break_up(e);
  EXPECT_EQ(boss_phases_done(e), 4);
  EXPECT_NE(s_results.state, (u32)RESULTS_OFF);
  EXPECT_EQ(s_results.request.on_done, boss_robo_quessa_portal_cutscene);
}

// A ball a hero has returned `returns` times, as the hit resolver leaves it: aimed at enemies only.
prop_t* returned_ball(const enemy_t* e, i32 returns) {
  prop_t* p = (prop_t*)entity_from_handle(prop_spawn(2, 1, "ball", e->actor.pos, 0));
  p->behavior = 21;
  p->behavior_data.ball.returns_needed = returns;
  p->behavior_data.ball.returns_made = returns;
  p->actor.attack.target_kinds = 2;
  return p;
}

// The first cycle headless: both devices wrecked, the bolt, the warp, three
// returned balls, hits during the stun down to three quarters, the flight,
// the repair and the wait again; save, load and save agree in every phase.
TEST_F(Quessa, TheFirstCycleRunsHeadlessFromTheWaitBackToTheWait) {
  enter_arena();
  arena_t a = arena();
  enemy_t* e = a.boss;
  hero_t* h = place_hero(HERO_RED, 150, 200);
  auto same_bytes = [](const char* where) {
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << where;
    EXPECT_EQ(harness_state_bytes(), first) << where;
  };
  same_bytes("waiting");
  wreck(a.right);
  wreck(a.left);
  ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_WARP; }, 300));
  same_bytes("warp");
  ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_RALLY; }, 100));
  EXPECT_EQ(e->actor.pos.x, 420.0f);
  for (i32 n = 1; n <= 3; n++) {
    steps(20);
    if (n == 2) same_bytes("rally");
    prop_t* ball = returned_ball(e, n);
    step();
    EXPECT_EQ(boss_tally(e), n);
    entity_destroy(actor_entity(&ball->actor));
  }
  ASSERT_EQ(e->phase, QUESSA_STUNNED);
  same_bytes("stun");
  const f32 goal = 0.75f * e->max_health;
  for (u32 n = 0; n < 100 && e->health > goal; n++) {
    h->actor.pos.x = e->actor.pos.x - 30.0f;
    hit(e, &h->actor, 5.0f);
    step();
  }
  ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_REPAIR; }, 5));
  ASSERT_TRUE(step_until([&] { return e->state == ENEMY_SUMMON; }, 600));
  EXPECT_NEAR(e->actor.pos.x, 240.0f, 3.0f);
  ASSERT_TRUE(step_until([&] { return e->state_frames == 200; }, 250));
  same_bytes("repair mid-rewind");
  ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_WAIT; }, 200));
  EXPECT_EQ(a.right->actor.alive, 1);
  EXPECT_EQ(a.left->actor.alive, 1);
  EXPECT_EQ(boss_phases_done(e), 1);
  same_bytes("waiting again");
}

// While she waits as the only live enemy of the active encounter, it moves to
// its next phase; an encounter of one phase has none to move to and stays.
TEST_F(Quessa, SheAdvancesHerEncounterWhileSheStandsAlone) {
  for (i32 phases : {3, 1}) {
    SCOPED_TRACE(phases);
    enter_arena();
    s_level.encounter_count = 1;
    encounter_t& c = s_encounters[0];
    memset(&c, 0, sizeof c);
    c.phase_count = phases;
    c.active = 1;
    enemy_t* e = boss();
    e->encounter = 0;
    step();
    EXPECT_EQ(c.current_phase, phases > 1 ? 1 : 0);
    EXPECT_EQ(e->phase, QUESSA_WAIT);
    s_level.encounter_count = 0;
  }
}

// The third warp bolt blows up the gate: broken backdrops, the portal off, low gravity and slow motion.
TEST_F(Quessa, TheThirdWarpBoltBlowsUpThePortalGate) {
  enter_arena();
  arena_t a = arena();
  ASSERT_EQ(s_warp_block.enabled, 1);
  boss_phases_done(a.boss) = 2;
  wreck(a.right);
  wreck(a.left);
  ASSERT_TRUE(step_until([&] { return a.boss->phase == QUESSA_WARP_BOLT; }, 5));
  EXPECT_EQ(s_game.gravity, 0.2f);
  EXPECT_EQ(s_warp_block.enabled, 0);
  EXPECT_EQ(s_background.layers[1].parallax, 1.0f);
  EXPECT_EQ(s_camera.shake.x, 10.0f);
  EXPECT_EQ(s_game.slowmo_frames, 120);
  EXPECT_EQ(a.right->behavior_state, 5u);
  ASSERT_TRUE(step_until([&] { return a.boss->phase == QUESSA_RALLY; }, 400));
  EXPECT_EQ(boss_phases_done(a.boss), 3);
  EXPECT_EQ(a.boss->walk_speed, 1.0f);
  EXPECT_EQ(boss_aim(a.boss).x, 0.0f);  // at 420 she patrols towards the left end first
}

// The bolt, the warp and a rally with returned balls replay to one hash, also from a load halfway.
TEST_F(Quessa, TheBoltWarpAndRallyReplayToOneHash) {
  enter_arena();
  arena_t a = arena();
  place_hero(HERO_RED, 150, 200);
  (void)a;
  replay_check(360, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      if (t == 5) {
        for (u32 b = 0; b < QUESSA_DEVICES; b++) {
          if (prop_t* p = boss_robo_quessa_device(b)) wreck(p);
        }
      }
      enemy_t* e = boss_find(BOSS_QUESSA);
      if (e && e->phase == QUESSA_RALLY && t % 30 == 0) returned_ball(e, boss_tally(e) + 1);
      harness_ticks(1);
    }
  });
  enemy_t* e = boss_find(BOSS_QUESSA);
  ASSERT_NE(e, nullptr);
  EXPECT_GE(boss_tally(e), 1);
}

// The whole fight headless: in each cycle both devices are wrecked, three
// returned balls stun her and hits bring her down during the stun; the third
// bolt blows up the gate, and in the endless rally the last stun ends in her
// defeat, the break-up, the results and the portal cutscene, with the sixth
// hero unlocked.
TEST_F(Quessa, AScriptedFightRunsThroughThreeCyclesToThePortalCutscene) {
  enter_arena();
  s_game.num_unlocked_vigilors = 5;
  s_game.save_slot = 0;
  arena_t a = arena();
  enemy_t* e = a.boss;
  hero_t* h = place_hero(HERO_RED, 150, 200);
  auto rally_to_stun = [&]() {
    for (i32 n = 1; n <= 3; n++) {
      steps(20);
      prop_t* ball = returned_ball(e, boss_phases_done(e) >= 3 ? 1 : n + boss_phases_done(e) - 1);
      step();
      entity_destroy(actor_entity(&ball->actor));
    }
  };
  auto hits_until = [&](f32 health) {
    for (u32 n = 0; n < 200 && e->health > health && !e->defeated; n++) {
      hit(e, &h->actor, 5.0f);
      step();
    }
  };
  for (i32 cycle = 1; cycle <= 3; cycle++) {
    SCOPED_TRACE(cycle);
    for (u32 b = 0; b < QUESSA_DEVICES; b++) wreck(boss_robo_quessa_device(b));
    ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_RALLY; }, 600));
    EXPECT_EQ(boss_phases_done(e), cycle);
    rally_to_stun();
    ASSERT_EQ(e->phase, QUESSA_STUNNED);
    if (cycle == 3) break;
    hits_until((cycle == 1 ? 0.75f : 0.5f) * e->max_health);
    ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_WAIT; }, 1500));
    EXPECT_EQ(boss_robo_quessa_device(0)->actor.alive, 1);
  }
  EXPECT_EQ(s_game.gravity, 0.2f);
  hits_until(0.0f);
  ASSERT_EQ(e->defeated, 1);
  EXPECT_EQ(s_game.num_unlocked_vigilors, 6);
  EXPECT_EQ(s_game.game_finished, 1);
  ASSERT_TRUE(step_until([&] { return e->phase == QUESSA_BREAK_UP; }, 300));
  ASSERT_TRUE(step_until([&] { return boss_phases_done(e) == 1; }, 1200));
  EXPECT_STREQ(s_cutscene.name, "cs_ep5_bye_quessa");
  s_game.cutscene_freeze = 0;
  s_results.state_frames = RESULTS_GUARD_FRAMES;
  ASSERT_TRUE(step_until([&] { return boss_phases_done(e) == 4; }, 1000));
  ASSERT_NE(s_results.state, (u32)RESULTS_OFF);
  // The defeat's slow motion is over by now; the first player accepts each page of the results.
  s_game.slowmo_frames = 0;
  s_game.time_scale = 1.0f;
  s_players[0].joined = 1;
  for (u32 n = 0; n < 3000 && s_results.state != RESULTS_OFF; n++) {
    s_players[0].accept_pressed = n % 20 == 0;
    results_update();
  }
  s_players[0].accept_pressed = 0;
  EXPECT_EQ(s_results.state, (u32)RESULTS_OFF);
  EXPECT_STREQ(s_cutscene.name, "cs_ep5_portal_1");
  // The defeat wrote the save slot and stored the settings, which reach the real file on their frame.
  EXPECT_TRUE(harness_ticks_until([] {
    const std::string text = host_file_text(harness_save_folder() + "/orrin_settings.json");
    const size_t at = text.find("\"num_unlocked_vigilors\"");
    const size_t digit = at == std::string::npos ? at : text.find_first_of("0123456789", at);
    return digit != std::string::npos && text[digit] == '6';
  }));
}

}  // namespace
