// Stage devices: the time-device crystal's health by difficulty and players
// and in the replay after a rewind, its charge that waits while an enemy
// carries it, its spark loop, its explosion and the rewind it ends in on a
// real stage, the stage's music held while it winds back; the robo pillar's break, its spark points and the level where
// it cannot break; the hologram projector's look.
#include <math.h>

#include "anim/anim.h"
#include "audio/audio.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "hazard_stage.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "mixer/mixer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// Runs single devices through props_update without a stage around them. Difficulty, player count,
// time scale and the rewind flag are globals that the crystal reads or changes, so SetUp puts the
// rewind and freeze flags in a known state and TearDown restores the rest for the tests that
// follow.
class Devices : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_camera.actor_bounds.x = 220.0f;
    s_game.super_active = s_game.super_freeze = 0;
    s_rewind_used = 0;
    fx_pools_reset();
  }
  void TearDown() override {
    s_rewind_used = 0;
    s_game.difficulty = 1;
    s_player_count = 1;
    s_game.time_scale = 1.0f;
    PropWorld::TearDown();
  }
  // Only fills the record; the damage takes effect in the next props_update. Unlike ordinary
  // props, which lose one health per hit, the pillar weighs the damage value against its health.
  static void hit(prop_t* p, f32 damage) {
    attack_info_t& in = p->actor.hit_in;
    in = attack_info_t{};
    in.active = 1;
    in.damage = damage;
    in.knockback = vec3{1, 1, 0};
  }
};

TEST_F(Devices, TheCrystalsHealthFollowsDifficultyPlayersAndTheReplay) {
  struct row_t {
    i32 difficulty;
    u32 players;
    u8 replaying;
    f32 health, max;
  };
  // The third row works out as 20 x 2 x 0.7 = 28. In the last row difficulty 3 has no effect,
  // because a replay takes 7 of 14 from the saved values.
  const row_t rows[] = {
      {2, 3, 0, 63.0f, 63.0f},  // 20 x 1.5 x 3 x 0.7
      {0, 1, 0, 14.0f, 14.0f},  // 20 x 0.7 alone
      {1, 2, 0, 28.0f, 28.0f},
      {3, 1, 1, 7.0f, 14.0f},  // the replay keeps what the exploded crystal had
  };
  for (const row_t& r : rows) {
    s_game.difficulty = r.difficulty;
    s_player_count = r.players;
    s_rewind_used = r.replaying;
    // Set again for each row, because a crystal outside a replay writes its own health into the
    // saved value, as the last check of the loop confirms.
    s_crystal_health_saved = 7;
    s_crystal_health_max_saved = 14;
    prop_t* c = spawn_prop("time_device_crystal", 240.0f, 0.0f, 200.0f);
    props_update();
    EXPECT_EQ(c->health, r.health) << r.difficulty << " " << r.players;
    EXPECT_EQ(c->behavior_data.crystal.health_max, r.max);
    EXPECT_EQ(c->special_kind, PROP_SPECIAL_TIME_CRYSTAL);
    if (!r.replaying) { EXPECT_EQ(s_crystal_health_saved, (i32)r.health); }
    // Removed so that the next row's update runs with one crystal.
    entity_destroy(actor_entity(&c->actor));
  }
}

TEST_F(Devices, ACarriedCrystalWaitsAndADroppedOneExplodesSixHundredTicksLater) {
  hero_t* hero = keyboard_hero_at(200.0f);
  prop_t* c = spawn_prop("time_device_crystal", 240.0f, 0.0f, 200.0f);
  // The crystal is removed during this test, so its handle is what tells whether it still exists;
  // the pointer must not be read after that.
  const entity_handle_t crystal = actor_entity(&c->actor);
  enemy_spawn_t s = {};
  s.position = vec3{260.0f, 0.0f, 200.0f};
  s.encounter = -1;
  enemy_t* carrier = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  ASSERT_NE(carrier, nullptr);
  carrier->carried = crystal;
  // 700 ticks is longer than the 600 of a full charge, so a charge that kept running while carried
  // would have exploded by now.
  for (int t = 0; t < 700; ++t) props_update();
  EXPECT_EQ(c->behavior_state, 0u);
  EXPECT_LT(c->behavior_state_frames, 2u) << "the charge restarts while it is carried";

  carrier->carried = 0;
  const u32 loop_id = sound_id("sfx_time_device_spark_loop");
  u32 t = 0, loop_at = 0;
  // Switched on by hand, so that finding it 0 after the blast shows that the explosion turned it
  // off.
  s_snapshots_on = 1;
  while (c->behavior_state == 0 && t < 700) {
    props_update();
    ++t;
    // Keeps the first tick at which the spark loop is the crystal's one emitter; later ticks leave
    // loop_at alone.
    if (!loop_at && c->emitter_count == 1 && c->emitters[0].sound_id == loop_id) loop_at = t;
  }
  EXPECT_EQ(loop_at, 420u) << "the spark loop joins at 420 ticks";
  EXPECT_EQ(t, 600u) << "it explodes 600 ticks after the drop";
  EXPECT_EQ(c->emitter_count, 0) << "its sounds stop with the blast";
  EXPECT_EQ(c->actor.untouchable, 1);
  EXPECT_EQ(s_snapshots_on, 0);
  // Only props_update runs here, so the blast's hit on the hero is still waiting in hit_in and can
  // be read.
  EXPECT_EQ(hero->actor.hit_in.active, 1);
  EXPECT_EQ(hero->actor.hit_in.knockdown, 1);

  u32 after = 0;
  while (entity_from_handle(crystal) && after < 100) {
    props_update();
    ++after;
    // The game runs slowed down on each tick the crystal still exists; the normal scale of 1
    // returns with its removal.
    if (entity_from_handle(crystal)) { EXPECT_LT(s_game.time_scale, 1.0f); }
  }
  EXPECT_EQ(after, 40u) << "removed 40 ticks after the blast";
  EXPECT_EQ(s_game.time_scale, 1.0f);
  EXPECT_EQ(s_rewinding, 1) << "the rewind has started";
  // The crystal's end raised the flag, and nothing in this test plays the rewind out, so it is
  // cleared by hand.
  s_rewinding = 0;
}

TEST_F(Devices, AMissingMaximumShowsTheFullHealthLook) {
  prop_t* c = spawn_prop("time_device_crystal", 240.0f, 0.0f, 200.0f);
  props_update();
  // Zeroed after the first update, since that update is where the maximum is filled in.
  c->behavior_data.crystal.health_max = 0.0f;  // as a saved state may carry it
  c->health = 5.0f;
  auto cmds = recorded([] { props_update(); });
  u32 body = 0, glow = 0;
  for (const recorded_t& r : cmds) {
    // A division of the health by a zero maximum would show up here as an infinite or NaN
    // position.
    EXPECT_TRUE(isfinite(r.cmd->position.x) && isfinite(r.cmd->position.y));
    // The body's depth is 30000 minus its z of 200; the glow sits 15 further on.
    body += r.depth == 29800;
    glow += r.depth == 29815;
  }
  EXPECT_EQ(body, 1u) << "the body, drawn without a division by the maximum";
  EXPECT_EQ(glow, 1u);
}

TEST_F(Devices, APillarBreaksFromAHitAsStrongAsItsHealthExceptOnTheQueensLevel) {
  struct row_t {
    const char* level;
    f32 damage;
    bool breaks;
  };
  // The pillar has 10 health: 9 damage leaves it standing and 10 breaks it, so equal is enough. On
  // the third row's level even 50 does not.
  const row_t rows[] = {
      {"BRAWLER_LEVEL_CANYON", 9.0f, false},
      {"BRAWLER_LEVEL_CANYON", 10.0f, true},
      {"BRAWLER_LEVEL_QUESSA", 50.0f, false},
  };
  const i32 saved_level = s_game.brawler_level;
  for (const row_t& r : rows) {
    s_game.brawler_level = level_id_from_name(r.level);
    // Emptied for each row, so the spark emitters found below come from this pillar.
    fx_pools_reset();
    prop_t* p = spawn_prop("robo_pillar", 300.0f, 0.0f, 200.0f);
    props_update();
    EXPECT_EQ(p->special_kind, PROP_SPECIAL_ROBO_PILLAR);
    EXPECT_EQ(p->behavior_data.pillar.health_max, 10.0f);
    hit(p, r.damage);
    props_update();
    EXPECT_EQ(p->actor.alive == 0, r.breaks) << r.level << " " << r.damage;
    if (r.breaks) {
      EXPECT_EQ(p->behavior_state, 4u);
      EXPECT_EQ(p->emitter_count, 1);
      EXPECT_EQ(p->emitters[0].sound_id, sound_id("sfx_prop_device_spark_loop"));
      std::vector<f32> xs;
      s_spark_emitter_pool.walk([&](fx_spark_emitter_t* e) { xs.push_back(e->pos.x); });
      // Measured from the pillar's x of 300, the spark points lie 100 and 137 to the right.
      EXPECT_EQ(xs, (std::vector<f32>{400.0f, 437.0f})) << "the pillar stands right of the camera";
    } else {
      EXPECT_EQ(p->behavior_state, 0u);
    }
    if (r.level[15] == 'Q') {
      for (int i = 0; i < 5; ++i) {
        hit(p, 50.0f);
        props_update();
      }
      EXPECT_EQ(p->health, 10.0f) << "it cannot break on the queen's level";
      EXPECT_EQ(p->actor.alive, 1);
    }
    entity_destroy(actor_entity(&p->actor));
  }
  s_game.brawler_level = saved_level;
}

TEST_F(Devices, ThePillarsMeterDrainsFromTickFourAndCyclesWhenFull) {
  prop_t* p = spawn_prop("robo_pillar", 300.0f, 0.0f, 200.0f);
  props_update();
  const i32 meter = (i32)p->behavior_data.pillar.meter_anim;
  ASSERT_EQ(meter, anim_find("prop_robo_pillar_meter"));
  // The meter's tick as drawn: its command (depth 29821) matched against each tick's sprite.
  auto drawn_tick = [&]() -> i32 {
    auto cmds = recorded([] { props_update(); });
    for (const recorded_t& c : cmds) {
      if (c.depth != 29821) continue;
      for (i32 t = 0; t < 14; ++t) {
        auto want = recorded([&] { draw_sprite_simple(2, anim_get_sprite(meter, t), 1, 100, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF); });
        if (want.size() == 1 && want[0].cmd->atlas_position.x == c.cmd->atlas_position.x &&
            want[0].cmd->atlas_position.y == c.cmd->atlas_position.y) {
          return t;
        }
      }
    }
    return -1;
  };
  struct row_t {
    f32 health;
    i32 tick;
  };
  // The less health is left, the later the tick: nearly full shows 4, half shows 8 and nearly
  // empty 12.
  const row_t rows[] = {{9.9f, 4}, {5.0f, 8}, {0.5f, 12}};
  for (const row_t& r : rows) {
    p->health = r.health;
    EXPECT_EQ(drawn_tick(), r.tick) << r.health;
  }
  p->health = 10.0f;
  // At full health the tick comes from the frame counter instead of the health: 7 / 5 is 1, and 1
  // mod 4 is 1.
  s_game.frame = 7;  // full: (frame / 5) mod 4
  EXPECT_EQ(drawn_tick(), 1);
}

// Starts the whole game through the harness, because a rewind needs real ticks, snapshots and a
// checkpoint, which props_update alone does not provide.
class CrystalStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

// Returns the first time crystal in the pool, or null. The tests look it up again after a rewind
// step, since loading a snapshot replaces the entities and an older pointer may no longer be
// theirs.
prop_t* find_crystal() {
  prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (p->behavior == PROP_BEHAVIOUR_TIME_CRYSTAL && !found) found = p;
  });
  return found;
}

TEST_F(CrystalStage, TheExplosionEndsInARewindAndTheReplaysCrystalKeepsItsDamage) {
  enter_hazard_stage();
  harness_ticks(150);  // the warp-in
  ASSERT_EQ(s_snapshots_on, 1) << "the stage's checkpoint is held";
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "time_device_crystal", vec3{s_camera.pos.x, 0.0f, 220.0f}, 0);
  harness_ticks(2);
  prop_t* c = find_crystal();
  ASSERT_NE(c, nullptr);
  const f32 max = c->behavior_data.crystal.health_max;
  ASSERT_EQ(max, 20.0f);
  // Half of the maximum, so that the health carried into the replay can be told from a fresh
  // crystal's 20.
  c->health = 10.0f;  // damaged to half

  // The lookup may return null, so it is tested before the state is read.
  ASSERT_TRUE(harness_ticks_until([] { return find_crystal() && find_crystal()->behavior_state == 1; }));
  // Noted as the explosion begins; the snapshots forced during it are counted from this id.
  const i32 last_id = s_rewind_ring.last_id;
  ASSERT_TRUE(harness_ticks_until([] { return s_rewinding != 0; }));
  // The rewind's first step has already brought back the last snapshot, taken while it exploded.
  ASSERT_NE(find_crystal(), nullptr);
  EXPECT_EQ(find_crystal()->behavior_state, 1u);
  EXPECT_GE(s_rewind_ring.last_id, last_id + 4) << "the forced snapshots, taken at the ends of the ticks";
  ASSERT_TRUE(harness_ticks_until([] { return s_rewinding == 0; }));
  EXPECT_EQ(s_rewind_used, 1);
  EXPECT_EQ(s_crystal_health_saved, 10);

  // The second crystal is spawned with s_rewind_used at 1, so it starts from the saved 10 and not
  // from a health worked out anew.
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "time_device_crystal", vec3{s_camera.pos.x, 0.0f, 220.0f}, 0);
  harness_ticks(2);
  c = find_crystal();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->health, 10.0f) << "the damage done before the rewind stays";
  EXPECT_EQ(c->behavior_data.crystal.health_max, 20.0f);
}

TEST_F(CrystalStage, TheMusicHoldsWhileTheStageWindsBackAndPlaysOnAfter) {
  enter_hazard_stage();
  harness_ticks(150);  // the warp-in
  music_play("mus_combat_training");  // the placeholder canyon has no music of its own
  ASSERT_TRUE(music_is_playing());
  // The voice is kept so that a pause can be told from a stop and a new start: the handle must
  // stay the same while its pause flag goes on and off.
  const u32 voice = s_music.voice;
  ASSERT_FALSE(s_audio->engine->get_pause(voice));
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "time_device_crystal", vec3{s_camera.pos.x, 0.0f, 220.0f}, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_rewinding != 0; }));
  EXPECT_EQ(s_music.voice, voice);
  EXPECT_TRUE(s_audio->engine->get_pause(voice)) << "the rewind holds the music";
  ASSERT_TRUE(harness_ticks_until([] { return s_rewinding == 0; }));
  EXPECT_EQ(s_music.voice, voice) << "the same music, not started again";
  EXPECT_FALSE(s_audio->engine->get_pause(voice)) << "the checkpoint that ends the rewind plays it on";
  // Left at 1, the flag would make crystals in later tests start with this one's saved health.
  s_rewind_used = 0;
  music_stop();
}

}  // namespace
