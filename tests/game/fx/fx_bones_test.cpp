// Bone projectiles: a burst's random numbers drawn for every position, the
// pieces taken from the body region, the landing sound and the swarm's end,
// and the gathering pieces that settle into the body.
#include <stdlib.h>

#include "audio/audio.h"
#include "draw/draw_lookup.h"
#include "bosses/bosses.h"
#include "level/camera.h"
#include "mixer/mixer.h"

#include "fx_fixture.h"

// Global state shared with the boss code, so it outlives a test: the swarm test clears it before
// its burst and expects it to be 1 only once the bone pool is empty.
extern u8 s_ossvek_swarm_gone;

namespace {

// An actor standing at (240, 0, 150) showing animation `anim` (the crate's frame has a 40 x 40 "body").
actor_t* boss_at(const char* anim) {
  // A hero serves as the actor; the returned pointer points into it, so it is valid only as long
  // as that hero is.
  hero_t* h = fx_place_hero(0, HERO_RED, 240, 150);
  h->actor.anim = (u32)anim_find(anim);
  h->actor.tick = 0;
  h->actor.queue = 2;
  h->actor.depth = 29850;
  return &h->actor;
}

// Filling 22 of the pool's 25 slots leaves room for three pieces, which separates draws made per
// position from draws made per piece.
TEST_F(FxWorld, ABurstDrawsForAllTwentyFivePositionsWhateverFits) {
  actor_t* a = boss_at("prop_crate_00_damaged_1");
  struct row_t {
    u32 mode;
    u32 per_position;
  } rows[] = {{0, 2}, {1, 3}};
  for (const row_t& r : rows) {
    fx_pools_reset();
    for (u32 i = 0; i < 22; ++i) s_bone_pool.try_alloc();
    // Worked out before the burst, while the generator is still at its start. Every position draws
    // whether or not a piece fits, and each of the three that fit draws five more: 25 x 2 + 15 =
    // 65 in mode 0, 25 x 3 + 15 = 90 in mode 1.
    const u32 expected = draws_after(s_game.rng_state, 25 * r.per_position + 3 * 5);
    fx_bone_burst_spawn(a, 1.0f, r.mode);
    EXPECT_EQ(s_game.rng_state, expected) << r.mode;
    ASSERT_EQ(s_bone_pool.count, 25u);
    for (u32 i = 22; i < 25; ++i) {
      const fx_bone_t& b = s_bone_pool.items[i];
      EXPECT_EQ(b.index, (i32)(i - 22));
      EXPECT_EQ(b.leader, s_bone_pool.items[22].handle_word) << "the burst's first piece leads";
      EXPECT_EQ(b.mode, r.mode);
      EXPECT_NE(b.sprite.sprite, nullptr);
    }
  }
  // Mode 0 starts inside the body: 40 x 40 above the crate's origin.
  fx_pools_reset();
  fx_bone_burst_spawn(a, -1.0f, 0);
  for (u32 i = 0; i < 25; ++i) {
    const fx_bone_t& b = s_bone_pool.items[i];
    EXPECT_GE(b.position.x, 220.0f);
    EXPECT_LE(b.position.x, 260.0f);
    EXPECT_GE(b.position.y, 0.0f);
    EXPECT_LE(b.position.y, 40.0f);
    EXPECT_LE(b.velocity.x, -1.0f) << "flying the way of the hit";
  }
  // Piece index against sprite: the first nine names run 01 to 09 and index 9 starts over at 01,
  // while the last piece, 24, takes a projectile sprite instead of continuing that cycle.
  const char* names[][2] = {{"0", "bosses/ossvek/particle_bone_01"},
                            {"8", "bosses/ossvek/particle_bone_09"},
                            {"9", "bosses/ossvek/particle_bone_01"},
                            {"24", "bosses/ossvek/projectile_bone_02"}};
  for (const auto& n : names) {
    EXPECT_EQ(s_bone_pool.items[atoi(n[0])].sprite.sprite, sprite_find_by_name(n[1])) << n[0];
  }
  // Without a body region every piece starts at the origin-adjusted point.
  fx_pools_reset();
  a->anim = (u32)anim_find("fx_pickup");
  fx_bone_burst_spawn(a, 1.0f, 0);
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  EXPECT_EQ(s_bone_pool.items[7].position.x, 240.0f - (f32)ox);
  EXPECT_EQ(s_bone_pool.items[7].position.y, (f32)oy);
}

// The whole life of a beaten swarm: sounds as they happen, the flag only at the very end.
TEST_F(FxWorld, TheSwarmLandsFloatsAwayAndTellsTheBossOnlyWhenTheLeaderIsAlone) {
  s_camera.pos.x = 240, s_camera.pos.y = 135;
  s_ossvek_swarm_gone = 0;
  actor_t* a = boss_at("prop_crate_00_damaged_1");
  fx_bone_burst_spawn(a, 1.0f, 0);
  mixer::engine* engine = s_audio->engine;
  std::vector<i32> sound_frames;
  i32 frame = 0, all_landed_at = -1;
  for (; frame < 3000 && s_bone_pool.count; ++frame) {
    s_game.frame = (u32)frame;
    const u32 voices = engine->get_voice_count();
    const u32 live = s_bone_pool.count;
    update();
    // A started sound shows as a rise in the voice count across one update, so two starts in the
    // same update would be recorded once.
    if (engine->get_voice_count() > voices) sound_frames.push_back(frame);
    bool landed = true;
    // Freed slots below the used mark count as landed, so only live pieces still in the air hold
    // the result back.
    for (u32 i = 0; i < s_bone_pool.used; ++i) landed &= !s_bone_pool.live(&s_bone_pool.items[i]) || s_bone_pool.items[i].landed;
    if (landed && all_landed_at < 0) all_landed_at = frame;
    if (s_bone_pool.count) { EXPECT_EQ(s_ossvek_swarm_gone, 0) << frame; }
    // The update that empties the pool must have begun with a single piece.
    if (!s_bone_pool.count) { EXPECT_EQ(live, 1u) << "the leader goes alone"; }
  }
  ASSERT_EQ(s_bone_pool.count, 0u);
  EXPECT_EQ(s_ossvek_swarm_gone, 1);
  ASSERT_EQ(sound_frames.size(), 2u) << "the float start, then the float exit";
  EXPECT_EQ(sound_frames[0], all_landed_at) << "at the last landing";
  EXPECT_GT(s_afterimage_pool.generation, 100u) << "trails every fourth frame";
}

TEST_F(FxWorld, AGatheringPieceKeepsTheSwarmFromFloating) {
  s_camera.pos.x = 240, s_camera.pos.y = 135;
  actor_t* a = boss_at("prop_crate_00_damaged_1");
  // With 24 slots taken, the mode 1 burst can place just one piece, in slot 24.
  for (u32 i = 0; i < 24; ++i) s_bone_pool.try_alloc();
  fx_bone_burst_spawn(a, 0.0f, 1);
  ASSERT_EQ(s_bone_pool.count, 25u);
  // Copied by value, because its home is compared after the piece itself has been freed.
  const fx_bone_t gatherer = s_bone_pool.items[24];
  // Makes room for the second burst, which fills these 24 slots around the gathering piece.
  for (u32 i = 0; i < 24; ++i) s_bone_pool.free(&s_bone_pool.items[i]);
  fx_bone_burst_spawn(a, 1.0f, 0);
  ASSERT_EQ(s_bone_pool.count, 25u);
  mixer::engine* engine = s_audio->engine;
  u32 started = 0;
  for (i32 frame = 0; frame < 180; ++frame) {
    const u32 voices = engine->get_voice_count();
    update();
    started += engine->get_voice_count() > voices;
  }
  EXPECT_EQ(started, 0u) << "no float start while a piece still gathers";
  const fx_bone_t* settled = nullptr;
  for (u32 i = 0; i < s_bone_pool.used; ++i) {
    if (s_bone_pool.items[i].mode == 1 && s_bone_pool.live(&s_bone_pool.items[i])) settled = &s_bone_pool.items[i];
  }
  EXPECT_EQ(settled, nullptr) << "the gathering piece lives exactly 180 updates";
  // Reads the freed slot, which still holds the piece's last position since nothing has been
  // allocated there again.
  EXPECT_NEAR(s_bone_pool.items[24].position.x, gatherer.home.x, 0.1f) << "ended at home";
}

}  // namespace
