// The sea witch: her set-up and callbacks, the phase schedule (rains and
// volleys), the hair's reach, hold and throw, the wet stage and the mist,
// the save block and a fight on her stage from the summon to the results.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "../heroes/hero_fixture.h"
#include "replay_check.h"
#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "bosses/bosses.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "fx/fx_ground.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "render2d/batch.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

// Counts live props only: the walk runs up to the pool's used mark and skips free slots, so a prop
// that has expired since the last call lowers the number. Tests that want the total spawned must
// count before the first ones go.
u32 count_props(const char* type) {
  const i32 t = prop_type_find(type);
  u32 n = 0;
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    n += s_prop_pool.live(p) && p->type_index == t;
  }
  return n;
}

// Her wet and mist levels are globals that outlive a test, so each test starts dry and with the
// mist full. The hair strands are globals too but are not reset here; a test that needs a certain
// grip, sweep or tip writes it itself.
class Murla : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
    s_murla_wet_level = 0;
    s_murla_mist_level = 255;
  }

  // A hero of player slot 0, joined.
  static hero_t* player_hero(f32 x, f32 z) {
    // The strands go by player slot, so placing a hero is not enough: the slot has to be joined
    // and has to hold this hero's handle before strand 0 will move for it.
    hero_t* h = place_hero(HERO_RED, x, z);
    join_slot(h->slot, PLAYER_DEVICE_NONE, HERO_RED);
    s_players[h->slot].hero = h->actor.handle;
    return h;
  }

  // Asks before each step and once more after the last, so a condition that already holds costs no
  // step and one met on the final step still counts. Props are updated after each step, which is
  // what lets fireballs, waves and breath play out in these tests.
  template <typename F>
  static bool step_until(F done, u32 limit) {
    for (u32 n = 0; n < limit; n++) {
      if (done()) return true;
      step();
      props_update();
    }
    return done();
  }
};

TEST_F(Murla, SetsUpAsABossWithHerCallbacksInTheRegistry) {
  enemy_t* e = spawn(BOSS_MURLA, 300, 200);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(e->heavy, 1);
  EXPECT_EQ(e->not_grabbable, 1);
  EXPECT_EQ(boss_flinches(e), 1);
  EXPECT_EQ(boss_bar(e), 0);
  EXPECT_EQ(e->max_health, 90.0f);
  EXPECT_EQ(boss_special_frames(e), 600);
  EXPECT_EQ(boss_murla_find(), e);
  struct want_t {
    state_callback_t fn;
    u32 index;
  };
  const want_t wants[] = {
      {(state_callback_t)e->on_think, 52},     {(state_callback_t)e->on_anim_frame, 53},
      {(state_callback_t)e->on_defeat, 54},    {(state_callback_t)e->on_vo_attack, 55},
      {(state_callback_t)e->on_vo_laugh, 56},  {(state_callback_t)e->on_vo_winning, 57},
      {boss_murla_defeat_cutscene, 68},
  };
  // Each callback is pinned to a fixed index, so an entry put in ahead of hers in the registry
  // shifts them and fails here.
  for (const want_t& w : wants) EXPECT_EQ(callback_index_of(w.fn), w.index);
  for (const murla_hair_strand_t& s : s_murla_hair) {
    for (const auto& hair : s.periods) {
      for (f32 p : hair) {
        EXPECT_GE(p, 1.0f);
        EXPECT_LE(p, 5.0f);
      }
    }
  }
}

TEST_F(Murla, HerCallbacksTravelThroughTheStream) {
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  actor_pools_clear();
  enemy_t* e = spawn(BOSS_MURLA, 300, 200);
  const enemy_t before = *e;
  const bytes_t bytes = harness_state_bytes();
  // The pointers are cleared after the save, so the comparisons below can only pass if the load
  // put them back. The test goes on using the same pointer e, which needs the load to restore her
  // in the same pool slot.
  e->on_vo_attack = e->on_vo_laugh = e->on_vo_winning = nullptr;
  e->on_defeat = e->on_think = e->on_anim_frame = nullptr;
  ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size()));
  EXPECT_EQ(e->on_vo_attack, before.on_vo_attack);
  EXPECT_EQ(e->on_vo_laugh, before.on_vo_laugh);
  EXPECT_EQ(e->on_vo_winning, before.on_vo_winning);
  EXPECT_EQ(e->on_defeat, before.on_defeat);
  EXPECT_EQ(e->on_think, before.on_think);
  EXPECT_EQ(e->on_anim_frame, before.on_anim_frame);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Murla, EachThresholdStartsOnePhaseAndEachPhaseEnds) {
  place_hero(HERO_RED, 120, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 210);
  struct row_t {
    i32 phase, repeats;
  };
  // A drop straight to 10 % starts one phase at a time.
  const row_t rows[4] = {{BOSS_MURLA_FIREBALL_RAIN, 20},
                         {BOSS_MURLA_WATER_WAVES, 5},
                         {BOSS_MURLA_FIREBALL_RAIN, 40},
                         {BOSS_MURLA_WATER_WAVES, 10}};
  u64 first_loop = 0;
  e->health = e->max_health * 0.1f;  // a drop straight to 10 % starts one phase at a time
  for (i32 n = 0; n < 4; n++) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(step_until([&] { return boss_phases_done(e) == n + 1; }, 200)) << e->state << " " << e->phase;
    EXPECT_EQ(boss_phases_done(e), n + 1) << "one phase at a time";
    EXPECT_EQ(e->phase, rows[n].phase);
    EXPECT_EQ(boss_repeat_count(e), rows[n].repeats);
    EXPECT_EQ(boss_invulnerable(e), 1);
    // Taken when the phase begins, not when the cast state is reached, so the span measured below
    // includes the ticks she needs to get into her cast.
    const u32 start = s_game.frame;
    ASSERT_TRUE(step_until([&] { return e->state == ENEMY_SUMMON; }, 200));
    if (rows[n].phase == BOSS_MURLA_FIREBALL_RAIN) {
      // One fireball on every 30th tick (20th from the third phase on), from the phase's start
      // (a tick whose state change runs her think twice may drop two).
      const u32 period = n >= 2 ? 20 : 30;
      ASSERT_TRUE(step_until([&] { return boss_repeat_count(e) == 0; }, period * (u32)rows[n].repeats + 10));
      // For the first rain this expects 20 x 30 = 600 ticks, give or take 75; for the third phase
      // 40 x 20 = 800, give or take 50.
      EXPECT_NEAR((f32)(s_game.frame - start), (f32)(period * (u32)rows[n].repeats), 2.5f * (f32)period);
      EXPECT_EQ(boss_hold_loop(e), 0) << "the cast runs out";
    } else {
      EXPECT_NE(s_murla_water_voice, 0u);
      EXPECT_TRUE(sound_is_playing(s_murla_water_voice));
      // The handle kept from row 1 is tested in row 3, the next wave phase. As the line above
      // requires the current voice to be playing, the two checks together also prove that the new
      // loop has a handle of its own.
      if (n == 3) { EXPECT_FALSE(sound_is_playing(first_loop)) << "a new wave phase stops the old loop"; }
      if (n == 1) first_loop = s_murla_water_voice;
      ASSERT_TRUE(step_until([&] { return count_props("murla_water_wave") >= 8; }, 70));
      // Waves come in volleys of eight. The wait stops at the first tick with at least 8, so
      // volleys of five, say, would stop it at 10 and fail here.
      EXPECT_EQ(count_props("murla_water_wave") % 8, 0u);
    }
    // The fireballs land and the waves roll through: the phase ends in a teleport.
    ASSERT_TRUE(step_until([&] { return e->phase == BOSS_MURLA_FIGHTING; }, 1500)) << boss_repeat_count(e);
    // With her health still below the next threshold the next phase follows at once.
  }
}

TEST_F(Murla, TheStrandsReachSeizeLiftAndThrowTheirOwnPlayersHero) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  e->phase = BOSS_MURLA_HAIR;
  enemy_set_state(e, ENEMY_SUMMON);
  // The tip 60 in front and 10 deeper: 63.2 reaches; at 40 the grip closes at once.
  murla_hair_strand_t& s = s_murla_hair[0];
  struct reach_t {
    f32 dx, dz, height;
    bool reached, gripped;
  };
  // The 63.2 above is the root of 60² + 20², the depth gap of 10 counting double. The cases put
  // the limit of the reach between 63.2 and 80 and that of the instant grip between 40 and 63.2.
  // The third has the tip right under the hero, so its height of 60 alone keeps it out of reach.
  const reach_t cases[] = {{60, 10, 0, true, false}, {40, 0, 0, true, true}, {0, 0, 60, false, false},
                           {80, 0, 0, false, false}};
  for (const reach_t& c : cases) {
    // Grip and held hero carry over from one update to the next, so each case clears them;
    // otherwise the closed grip of the second case would hide the misses after it.
    s.grip = 0.0f;
    s.held_hero = 0;
    s.p3 = vec3{h->actor.pos.x - c.dx, 0.0f, h->actor.pos.z - c.dz};
    h->actor.pos.y = c.height;
    boss_murla_hair_update(e);
    EXPECT_EQ(s.grip > 0.0f, c.reached) << c.dx << " " << c.dz << " " << c.height;
    EXPECT_EQ(s.grip >= 1.0f, c.gripped) << c.dx;
    h->actor.pos.y = 0.0f;
  }
  // Only strand 0 moves with one player.
  EXPECT_EQ(s_murla_hair[1].sweep_ticks, 0u);
  EXPECT_GT(s.sweep_ticks, 0u);

  // With the grip already closed and the tip on the hero, a single update seizes it.
  s.grip = 1.0f;
  s.p3 = vec3{h->actor.pos.x, 0.0f, h->actor.pos.z};
  boss_murla_hair_update(e);
  ASSERT_EQ(s.held_hero, h->actor.handle);
  EXPECT_EQ(h->state, HERO_STATE_STUN);
  for (i32 n = 0; n < 40; n++) boss_murla_hair_update(e);
  EXPECT_FLOAT_EQ(h->actor.pos.y, 50.0f);
  EXPECT_NE(s_murla_shock_voice, 0u);
  // With the 40 updates above this makes 150 since the one that seized the hero, and the throw has
  // still not begun; the next update begins it.
  for (i32 n = 0; n < 110; n++) boss_murla_hair_update(e);
  EXPECT_EQ(s.throwing, 0u) << "150 ticks of holding";
  boss_murla_hair_update(e);
  EXPECT_EQ(s.throwing, 1u);
  EXPECT_EQ(s_murla_shock_voice, 0u) << "the throw stops the electrocution loop";
  // The loop stops as soon as the strand lets go, which has to happen within 31 updates. The hit
  // is still pending afterwards because only the hair is updated here, and no hero step takes it
  // up.
  for (i32 n = 0; n < 31 && s.held_hero; n++) boss_murla_hair_update(e);
  EXPECT_EQ(s.held_hero, 0u);
  EXPECT_EQ(h->actor.hit_in.active, 1);
  EXPECT_EQ(h->actor.hit_in.damage, 5.0f);
  EXPECT_EQ(h->actor.hit_in.knockdown, 1);
}

TEST_F(Murla, WithNobodyInReachTheSweepEndsTheAttackAfter90TicksAndOnlyPresentStrandsDraw) {
  player_hero(100, 260);
  enemy_t* e = spawn(BOSS_MURLA, 400, 160);
  e->phase = BOSS_MURLA_HAIR;
  enemy_set_state(e, ENEMY_SUMMON);
  // A sweep count left by an earlier test would shift the 90 ticks measured here and could make an
  // absent slot's strand look as if it had moved.
  for (murla_hair_strand_t& s : s_murla_hair) s.sweep_ticks = 0;
  render_list_t* world = render_queue_get(2);
  ASSERT_NE(world, nullptr);
  render_list_clear(world);
  boss_murla_hair_update(e);
  EXPECT_EQ(world->count, 300u) << "one strand: ten hairs of fifteen doubled segments";
  // Starts at 1 for the update above, so the value is the number of updates made: 90 of sweeping,
  // then the 91st ends the attack.
  u32 ticks = 1;
  for (; ticks < 200 && e->phase == BOSS_MURLA_HAIR; ticks++) {
    // Nothing draws or empties the list between these direct updates, so without this it would
    // grow by a strand's commands every time.
    render_list_clear(world);
    boss_murla_hair_update(e);
  }
  EXPECT_EQ(ticks, 91u);
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
  EXPECT_EQ(boss_special_frames(e), 600);
  EXPECT_EQ(s_murla_hair[3].sweep_ticks, 0u) << "an absent slot's strand does not move";
}

TEST_F(Murla, TheElectrocutionLoopNeverOutlivesTheHold) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  e->phase = BOSS_MURLA_HAIR;
  enemy_set_state(e, ENEMY_SUMMON);
  murla_hair_strand_t& s = s_murla_hair[0];
  s.grip = 1.0f;
  s.p3 = vec3{h->actor.pos.x, 0.0f, h->actor.pos.z};
  // Goes through her whole think rather than the hair update alone, since the loop must also be
  // stopped on a tick when she no longer casts the hair. 45 ticks are enough to seize and lift the
  // hero and start the sound.
  for (i32 n = 0; n < 45; n++) boss_murla_on_think(e);
  // The global is set to 0 when the loop stops, so the handle is copied to ask the sound system
  // about that very voice later.
  const u64 loop = s_murla_shock_voice;
  ASSERT_NE(loop, 0u);
  EXPECT_TRUE(sound_is_playing(loop));
  // The test changes the state alone and leaves the phase at the hair attack, so the phase by
  // itself must not keep the loop alive.
  enemy_set_state(e, ENEMY_HIT_HIGH);  // a hit cuts the cast short
  boss_murla_on_think(e);
  EXPECT_EQ(s_murla_shock_voice, 0u);
  EXPECT_FALSE(sound_is_playing(loop));
}

TEST_F(Murla, TheWetStageWaterTheHeroesAndTheMistFollowsThePhases) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  s_murla_wet_level = 130;  // one tick of drying leaves 128
  boss_murla_wet_stage_update(e);
  EXPECT_EQ(s_murla_wet_level, 128);
  EXPECT_NE(h->actor.material, 1u);
  // Dry: the heroes get their own material back.
  s_murla_wet_level = 2;
  boss_murla_wet_stage_update(e);
  EXPECT_EQ(s_murla_wet_level, 0);
  EXPECT_EQ(h->actor.material, 1u);

  // The mist rises 2 a tick from 0 and not while the stage is soaked.
  s_murla_mist_level = 0;
  e->phase = BOSS_MURLA_FIGHTING;
  for (i32 n = 0; n < 127; n++) boss_murla_on_think(e);
  EXPECT_EQ(s_murla_mist_level, 254);
  // The 128th tick would make 256; the level stops at 255.
  boss_murla_on_think(e);
  EXPECT_EQ(s_murla_mist_level, 255);
  s_murla_mist_level = 10;
  s_murla_wet_level = 255;
  e->phase = BOSS_MURLA_WATER_WAVES;
  enemy_set_state(e, ENEMY_SUMMON);
  boss_murla_on_think(e);
  // While she casts her waves the stage does not dry, so the wet level stays at 255, and at that
  // level the mist sinks by 2: from 10 to 8.
  EXPECT_EQ(s_murla_mist_level, 8);
  // Both phase and state go back, because a witch still casting her waves would keep the stage
  // soaked and the mist sinking.
  e->phase = BOSS_MURLA_FIGHTING;
  enemy_set_state(e, ENEMY_IDLE);
  s_murla_wet_level = 255;
  const i16 before = s_murla_mist_level;
  // Drying by 2 leaves 253 after the wet-stage step: the mist may rise again.
  boss_murla_on_think(e);
  EXPECT_EQ(s_murla_mist_level, before + 2);
}

TEST_F(Murla, TheSaveBlockRoundTripsAndRefusesBadValues) {
  spawn(BOSS_MURLA, 300, 220);
  s_murla_wet_level = 77;
  s_murla_mist_level = 12;
  // These two are not handles of playing sounds. They only have to be other than 0, and the block
  // stores each as 1, as checked further down.
  s_murla_shock_voice = 5;
  s_murla_water_voice = 9;
  s_murla_hair[3].grip = 0.5f;
  // The 16 spare bytes let a block that has grown a little be written whole, so the size check
  // below reports it instead of the stream running out.
  u8 buffer[MURLA_SAVE_BLOCK_BYTES + 16];
  state_stream_t w = state_stream_writer(buffer, sizeof buffer);
  boss_murla_serialize(&w);
  ASSERT_EQ(w.position, (i32)MURLA_SAVE_BLOCK_BYTES);
  // Copied out because the same buffer takes the second write, which is then compared with this
  // one.
  const bytes_t first(buffer, buffer + w.position);
  s_murla_wet_level = 0;
  s_murla_hair[3].grip = 0.0f;
  state_stream_t r = state_stream_reader(first.data(), (i32)first.size());
  boss_murla_serialize(&r);
  ASSERT_FALSE(r.overflow);
  EXPECT_EQ(s_murla_wet_level, 77);
  EXPECT_EQ(s_murla_hair[3].grip, 0.5f);
  state_stream_t w2 = state_stream_writer(buffer, sizeof buffer);
  boss_murla_serialize(&w2);
  EXPECT_EQ(bytes_t(buffer, buffer + w2.position), first);

  struct bad_t {
    i32 offset;
    f32 value;
  };
  // The first two values break the period range of 1 to 5 from either side. The other two put a
  // number that is not finite further into a strand, the last one in the second strand, 268 bytes
  // being the length of one.
  const bad_t bads[] = {{0, 0.5f}, {4, 5.5f}, {160, NAN}, {268 + 248, INFINITY}};
  for (const bad_t& b : bads) {
    // Each case spoils a fresh copy in one place, so a refusal can only come from that value.
    bytes_t bytes = first;
    memcpy(&bytes[(size_t)b.offset], &b.value, 4);
    state_stream_t c = state_stream_reader(bytes.data(), (i32)bytes.size());
    boss_murla_serialize(&c);
    EXPECT_TRUE(c.overflow) << b.offset;
  }
  // The nearest values outside 0 to 255, tried in each of the two 16-bit levels that follow the
  // strands.
  for (i16 level : {(i16)-1, (i16)256}) {
    for (i32 at : {1608, 1610}) {
      bytes_t bytes = first;
      memcpy(&bytes[(size_t)at], &level, 2);
      state_stream_t c = state_stream_reader(bytes.data(), (i32)bytes.size());
      boss_murla_serialize(&c);
      EXPECT_TRUE(c.overflow) << at << " " << level;
    }
  }
  EXPECT_EQ(s_murla_wet_level, 77) << "a refused read changes nothing";

  // The loops stream as whether they play: a read keeps the live one, or stops it when the state has none.
  u64 shock = 0, water = 0;
  memcpy(&shock, &first[1612], 8);
  memcpy(&water, &first[1620], 8);
  EXPECT_EQ(shock, 1u);
  EXPECT_EQ(water, 1u);
  s_murla_water_voice = sound_play_by_name("sfx_boss_murla_water_loop", nullptr);
  const u64 live = s_murla_water_voice;
  ASSERT_TRUE(sound_is_playing(live));
  // Only the water loop's flag is cleared. The full block must leave the live handle as it is and
  // not replace it with the stored 1; this one must stop the sound and zero the handle.
  bytes_t silent = first;
  memset(&silent[1620], 0, 8);
  state_stream_t q = state_stream_reader(first.data(), (i32)first.size());
  boss_murla_serialize(&q);
  EXPECT_EQ(s_murla_water_voice, live);
  state_stream_t z = state_stream_reader(silent.data(), (i32)silent.size());
  boss_murla_serialize(&z);
  EXPECT_EQ(s_murla_water_voice, 0u);
  EXPECT_FALSE(sound_is_playing(live));
}

TEST_F(Murla, TheBreathFreezesThroughItsPropAndASlashIsNotStaggered) {
  hero_t* h = place_hero(HERO_RED, 150, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  e->actor.facing = 1;
  enemy_set_state(e, ENEMY_ATTACK_2);
  // No tick has run since the state was set, so entering the state is itself what sets the
  // cooldown, the freeze and the targets.
  EXPECT_EQ(boss_cooldown_frames(e), 240);
  EXPECT_EQ(e->actor.attack.freeze, 1);
  EXPECT_EQ(e->actor.attack.target_kinds, (u32)ENTITY_HERO);
  ASSERT_TRUE(step_until([&] { return count_props("fx_murla_breath") > 0; }, 20));
  (void)h;
  enemy_set_state(e, ENEMY_ATTACK_1);
  // The think sees 13 hits taken in the middle of her slash; the count alone must not knock her
  // out of it.
  e->hits_taken = 13;
  boss_murla_on_think(e);
  EXPECT_EQ(e->state, (u32)ENEMY_ATTACK_1);
}

TEST_F(Murla, AtWetLevel128TheBackgroundIsHalfOpaqueAndTheWaterHalfStrong) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  e->phase = BOSS_MURLA_WATER_WAVES;
  enemy_set_state(e, ENEMY_SUMMON);  // casting her waves: the stage does not dry
  s_murla_wet_level = 128;
  render_list_t* world = render_queue_get(2);
  ASSERT_NE(world, nullptr);
  render_list_clear(world);
  boss_murla_wet_stage_update(e);
  u32 rows = 0;
  for (u32 i = 0; i < world->count; ++i) {
    const u64 key = world->keys[i];
    // The top 16 bits of a key hold 0xFFFF minus the layer, so layer 59700 is stored as 5835. The
    // subtraction turns it back, and commands on other layers are passed over.
    if (0xFFFF - (u32)(key >> 48) != 59700) continue;
    const auto* cmd = (const render_quad_tex3_cmd_t*)(world->data + render_key_offset(key) + RENDER_CMD_HEADER);
    // The wet level is the alpha byte over white: 128 is 0x80.
    EXPECT_EQ(cmd->vertices[0].colour, 0x80FFFFFFu);
    ++rows;
  }
  EXPECT_EQ(rows, 270u) << "the wet background, row by row";
  ASSERT_EQ(h->actor.material, 29u) << "the water material";
  const u32 drawn = boss_murla_hero_draw_layer(h);
  ASSERT_NE(drawn, 29u) << "this tick's copy of it";
  const material_t* m = material_get(s_app.renderer, drawn);
  f32 y, a;
  memcpy(&y, m->uniforms, 4);
  memcpy(&a, m->uniforms + 4, 4);
  EXPECT_FLOAT_EQ(y, 212.0f);
  EXPECT_NEAR(a, 0.502f, 0.001f);
}

TEST_F(Murla, ALandingSplashesAndWalkingLeavesRipplesEveryFourTicks) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  e->phase = BOSS_MURLA_WATER_WAVES;
  enemy_set_state(e, ENEMY_SUMMON);
  s_murla_wet_level = 200;
  hero_set_state(h, HERO_STATE_LAND, true);
  h->actor.tick = 1;
  s_game.frame = 1;  // no ripple tick
  const u32 splashes = s_splash_pool.count, ripples = s_ripple_pool.count;
  boss_murla_wet_stage_update(e);
  EXPECT_EQ(s_splash_pool.count, splashes + 6) << "one splash and five scattered";
  EXPECT_EQ(s_ripple_pool.count, ripples + 1);
  hero_set_state(h, HERO_STATE_IDLE, true);
  struct cadence_t {
    f32 speed;
    u32 ripples;
  };
  // Frames 1000 to 1039 hold ten multiples of 4, 1000 to 1036, hence ten ripples for a walking
  // hero. One standing still leaves only two in the same 40 ticks.
  for (const cadence_t& c : {cadence_t{2.0f, 10}, cadence_t{0.0f, 2}}) {
    h->target_vel_x = c.speed;
    const u32 before = s_ripple_pool.count;
    for (u32 t = 0; t < 40; t++) {
      // The update is called directly and no game tick advances the frame, so the test moves it
      // on; the cadence of the ripples hangs on it.
      s_game.frame = 1000 + t;
      boss_murla_wet_stage_update(e);
    }
    EXPECT_EQ(s_ripple_pool.count - before, c.ripples) << c.speed;
  }
}

// Of the four calls only the first may count: the others pass a prop of another type, an actor
// that is not a prop, and null, and each must be ignored.
TEST_F(Murla, AWaveThatStrikesAHeroRaisesHerTally) {
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  prop_t* wave = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "murla_water_wave", vec3{100, 0, 220}, 0));
  prop_t* other = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "bomb_marker", vec3{100, 0, 220}, 0));
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(other, nullptr);
  boss_murla_wave_hit(&wave->actor);
  boss_murla_wave_hit(&other->actor);
  boss_murla_wave_hit(&e->actor);
  boss_murla_wave_hit(nullptr);
  EXPECT_EQ(boss_tally(e), 1);
}

TEST_F(Murla, OnceSheIsDefeatedAHeroFrozenForThirtyTicksThawsAtOnce) {
  hero_t* h = player_hero(100, 220);
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  hero_set_state(h, HERO_STATE_FROZEN, true);
  h->actor.anim_hold = 1;  // held in the ice until a struggle or her defeat lets it go
  // 40 steps take the hero past the thirty ticks, so it is the hold alone that keeps it frozen
  // when she is marked as defeated.
  heroes_step(40);
  ASSERT_EQ(h->state, HERO_STATE_FROZEN);
  e->defeated = 1;
  // Her callback only releases the hold; the change to the knockdown comes from the hero's own
  // next step.
  boss_murla_on_anim_frame(e);
  EXPECT_EQ(h->actor.anim_hold, 0u);
  heroes_step(1);
  EXPECT_EQ(h->state, HERO_STATE_KNOCKDOWN);
}

// A breath that strikes gives her its hit pause, which holds her animation on the tick that breathes:
// that tick must not breathe again, or every tick of the pause strikes the frozen hero again and
// renews the pause, and the two stand there for good.
TEST_F(Murla, AHitPauseOnTheBreathingTickBreathesOnce) {
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  enemy_set_state(e, ENEMY_ATTACK_2);
  u32 breathing_tick = 0;
  // Finds the first breathing tick by trying them in order, so the test does not depend on its
  // number. The loop ends once a breath is there, which leaves that tick in breathing_tick.
  for (u32 t = 0; t < e->actor.anim_length && count_props("fx_murla_breath") == 0; t++) {
    e->actor.tick = breathing_tick = t;
    boss_murla_on_anim_frame(e);
  }
  ASSERT_EQ(count_props("fx_murla_breath"), 1u);
  for (u32 n = 0; n < 12; n++) {  // the pause: the same tick, again and again
    e->actor.tick = breathing_tick;
    boss_murla_on_anim_frame(e);
  }
  EXPECT_EQ(count_props("fx_murla_breath"), 1u);
  e->actor.tick = breathing_tick + 1;  // the animation moves on: the breath goes on too
  boss_murla_on_anim_frame(e);
  EXPECT_EQ(count_props("fx_murla_breath"), 2u);
  // Leaving the attack and entering it again must forget the tick that breathed last; otherwise
  // the new breath would skip its first tick, which has the same number.
  enemy_set_state(e, ENEMY_IDLE);
  enemy_set_state(e, ENEMY_ATTACK_2);  // a new breath breathes from its first breathing tick
  e->actor.tick = breathing_tick;
  boss_murla_on_anim_frame(e);
  EXPECT_EQ(count_props("fx_murla_breath"), 3u);
}

TEST_F(Murla, NoBreathWithoutItsAnchor) {
  enemy_t* e = spawn(BOSS_MURLA, 300, 220);
  enemy_set_state(e, ENEMY_ATTACK_2);
  // She stays in the breath attack and only the animation is swapped, so the missing anchor is the
  // only thing that can hold the breath back.
  e->actor.anim = e->actor.state_anims[ENEMY_IDLE];  // a frame without a "breath" anchor
  for (u32 t = 0; t < 20; t++) {
    e->actor.tick = t % 30;
    boss_murla_on_anim_frame(e);
  }
  EXPECT_EQ(count_props("fx_murla_breath"), 0u);
}

// ---- the fight on her stage --------------------------------------------------------------

void tap(u32 key, u32 rest) {
  // The key is down for exactly one tick and up before the rest, so taps in a row are seen as
  // separate presses.
  harness_key(key, true);
  harness_ticks(1);
  harness_key(key, false);
  harness_ticks(rest);
}

// Like step_until, but with whole game ticks, for the tests that run on the real stage without the
// fixture. The condition is called before every tick, so it may also steer the game, as the hair
// attack below does with the hero's position.
template <typename F>
bool ticks_until(F done, u32 limit) {
  for (u32 n = 0; n < limit; n++) {
    if (done()) return true;
    harness_ticks(1);
  }
  return done();
}

// Her stage entered with one keyboard hero, until her cutscene has summoned her.
enemy_t* enter_her_stage() {
  EXPECT_TRUE(harness_start(HARNESS_RECORDING));
  EXPECT_TRUE(harness_finish_startup());
  // The start-up transition has to be over before the mode is changed to her stage.
  EXPECT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_MURLA, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  // Returns null if she does not appear within 120 ticks, so callers must check before using her.
  if (!ticks_until([] { return boss_murla_find() != nullptr; }, 120)) return nullptr;
  enemy_t* e = boss_murla_find();
  EXPECT_TRUE(ticks_until([&] { return e->state == ENEMY_SUMMON; }, 200)) << "summoned by her cutscene step";
  return e;
}

TEST(MurlaStage, AWavePhaseReplaysToOneHashAndALoadHalfwayChangesNothing) {
  enemy_t* e = enter_her_stage();
  ASSERT_NE(e, nullptr);
  // The accessor gives a reference. With the first phase marked as done, half health starts the
  // waves; left at 0, the fireball rain would come first.
  boss_phases_done(e) = 1;
  e->health = e->max_health * 0.5f;  // the second threshold: the water waves
  replay_check(400, [](u32 from, u32 to) { harness_ticks(to - from); });
  EXPECT_EQ(e->phase, BOSS_MURLA_WATER_WAVES);
  EXPECT_GT(s_murla_wet_level, 0) << "soaked";
}

TEST(MurlaStage, AFightFromTheSummonToTheResultsAndHerCutscene) {
  enemy_t* e = enter_her_stage();
  ASSERT_NE(e, nullptr);
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(count_props("mist_front") + count_props("mist_mid"), 2u);

  // The hair attack: she seizes and throws the hero.
  boss_special_frames(e) = 0;
  enemy_set_state(e, ENEMY_IDLE);
  ASSERT_TRUE(ticks_until([&] { return e->phase == BOSS_MURLA_HAIR && e->state == ENEMY_SUMMON; }, 200));
  ASSERT_TRUE(ticks_until([&] {
    h->actor.pos.x = s_murla_hair[0].p3.x;  // the hero walks into the tip
    h->actor.pos.z = s_murla_hair[0].p3.z;
    return s_murla_hair[0].held_hero != 0;
  }, 900));
  EXPECT_TRUE(ticks_until([&] { return h->actor.pos.y == 50.0f; }, 60)) << "lifted";
  bool thrown = false;
  // The lift is over within 40 ticks of the hold, so the three saves fall at about 40, 60 and 80,
  // well ahead of the throw after 150.
  for (i32 n = 0; n < 3; n++) {
    const bytes_t mid = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(mid));
    EXPECT_EQ(harness_state_bytes(), mid) << "save-load-save in a hold";
    harness_ticks(20);
  }
  ASSERT_TRUE(ticks_until([&] {
    // Remembered over the whole wait, because the strand may have finished throwing by the time
    // the phase ends.
    thrown = thrown || s_murla_hair[0].throwing;
    return e->phase != BOSS_MURLA_HAIR;
  }, 900));
  EXPECT_TRUE(thrown);
  EXPECT_EQ(s_murla_shock_voice, 0u);

  // All four phases, each ended.
  for (i32 n = 0; n < 4; n++) {
    SCOPED_TRACE(n);
    // Health goes to 79, 59, 39 and 19 % in turn, each low enough for one more phase, so they
    // start singly and not back to back.
    e->health = e->max_health * (0.79f - 0.2f * (f32)n);
    ASSERT_TRUE(ticks_until([&] { return boss_phases_done(e) == n + 1; }, 600)) << e->state << " " << e->phase;
    ASSERT_TRUE(ticks_until([&] { return e->state == ENEMY_SUMMON; }, 200));
    harness_ticks(130);
    const bytes_t mid = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(mid));
    EXPECT_EQ(harness_state_bytes(), mid) << "save-load-save in a cast";
    ASSERT_TRUE(ticks_until([&] { return e->phase == BOSS_MURLA_FIGHTING; }, 2500));
    h->actor.pos.y = 0.0f;
  }

  // The defeat, once the results screen takes requests.
  ASSERT_TRUE(ticks_until([] { return s_results.state_frames >= RESULTS_GUARD_FRAMES; }, 2000));
  // A hit counts only when she is neither invulnerable nor still arriving by teleport, so the
  // killing blow waits for both.
  ASSERT_TRUE(ticks_until([&] { return boss_invulnerable(e) == 0 && e->state != ENEMY_TELEPORT_IN; }, 300));
  e->health = 1.0f;
  attack_info_t& r = e->actor.hit_in;
  // The hit is written straight into her incoming slot, cleared first so that nothing of an
  // earlier one remains. 5 damage against 1 health makes the next tick her defeat.
  r = {};
  r.source = actor_entity(&h->actor);
  r.damage = 5.0f;
  r.knockback = vec3{2, 0, 0};
  r.active = 1;
  harness_ticks(1);
  ASSERT_EQ(e->defeated, 1);
  ASSERT_TRUE(results_active());
  harness_ticks(60 + 61);
  // Each tap takes 71 ticks with its rest, and the loop stops once the results have closed, so no
  // further Enter reaches the cutscene that follows.
  for (i32 n = 0; n < 8 && results_active(); n++) tap(INPUT_KEY_ENTER, 70);
  EXPECT_FALSE(results_active());
  EXPECT_TRUE(ticks_until([] { return strcmp(s_cutscene.name, "cs_ep4_murla_2") == 0; }, 120));
  ASSERT_TRUE(ticks_until([] { return boss_murla_find() == nullptr; }, 300)) << "she teleports away";
  EXPECT_EQ(s_murla_water_voice, 0u);
}

}  // namespace
