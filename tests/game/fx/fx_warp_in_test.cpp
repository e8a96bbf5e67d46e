// The hero warp-in: its timeline, the delay, the colours, the crackles'
// rebuild on even frames, a hero that vanishes, a broken duration; and a
// harness run in which the warped hero is playable at tick 60.
#include <string.h>

#include "fx_fixture.h"

namespace {

// Spawns warp-ins, normally on player 1's hero, and steps them by hand with update(), which
// returns how many draw commands the step recorded. Tests that watch the crackles write
// s_game.frame before each step, since the rebuild follows that counter and not the effect's own
// time. A copy of s_game.rng_state taken beforehand shows whether a step drew random numbers. The
// hero's fields, the player's input_active and the pool's count tell how far the warp has come.
// The last test lets harness_ticks do the stepping instead.
class FxWarpIn : public FxWorld {
 protected:
  hero_t* hero_ = nullptr;
  // Returns slot 0, which is the new warp-in only if the pool was empty before the call. The hero
  // is blue whatever colour is passed: the colour goes to the effect alone.
  fx_warp_in_t* spawn(i32 colour, i32 delay = 0, i32 duration = 60) {
    hero_ = fx_place_hero(1, HERO_BLUE, 200, 180);
    fx_warp_in_desc_t d = {};
    d.entity = actor_entity(&hero_->actor);
    d.colour = (u32)colour;
    d.delay = delay;
    d.duration = duration;
    fx_warp_in_spawn(30000 - 180 + 1, &d);
    return s_warp_in_pool.count ? &s_warp_in_pool.items[0] : nullptr;
  }
  // Whether the landing sprite of the slot's colour is among the sprite effects.
  static bool landing_shown() {
    for (u32 i = 0; i < s_sprite_fx_pool.used; ++i) {
      // The name is fixed to blue, so the answer is only of use for warps spawned with HERO_BLUE.
      if (s_sprite_fx_pool.items[i].anim.anim == anim_find("fx_warp_landing_blue")) return true;
    }
    return false;
  }
};

TEST_F(FxWarpIn, TheTimelineOfSixtyFrames) {
  fx_warp_in_t* w = spawn(HERO_BLUE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->anim.anim, anim_find("fx_warp_blue"));
  EXPECT_EQ(w->depth, 30000 - 180 + 1);
  i32 first_crackles = -1, last_crackles = -1, most_at = -1;
  u32 most = 0;
  for (i32 t = 0; t < 60; ++t) {
    s_game.frame = (u32)t;
    // The checks below run after the step, so at t the effect has had t + 1 updates; t = 30 is the
    // 31st.
    u32 commands = update();
    if (t < 30) {
      EXPECT_EQ(hero_->actor.alive, 0) << t;
      EXPECT_GE(commands, 1u) << "the beam, at " << t;
    }
    if (t == 30) {
      EXPECT_EQ(hero_->actor.alive, 1);
      EXPECT_EQ(hero_->state, HERO_STATE_ENTRANCE);
      EXPECT_TRUE(landing_shown());
      // Compared as one number with alpha in the top byte: an alpha of 0xFE passes only over full
      // white.
      EXPECT_GE(hero_->actor.flash_colour, 0xFEFFFFFFu) << "white until ten frames after (the colour step moves one)";
    }
    if (t == 58) {
      EXPECT_LT(hero_->actor.flash_colour >> 24, 0x20u) << "faded out by the end";
    }
    if (w->crackle_count > 0) {
      if (first_crackles < 0) first_crackles = t;
      last_crackles = t;
    }
    // The strict comparison keeps the first t with the highest count. Frame 39 is odd and only
    // repeats the crackles of 38, so 38 stays.
    if (w->crackle_count > most) most = w->crackle_count, most_at = t;
    // The check ends at t = 58, because the update at t = 59 is the sixtieth and hands the input
    // back.
    if (t < 59) {
      EXPECT_EQ(player_get(1)->input_active, 0) << t;
    }
  }
  EXPECT_EQ(most_at, 38) << "the last even frame before the peak at 39";
  EXPECT_EQ(most, 19u);
  EXPECT_GE(first_crackles, 18);
  EXPECT_LE(last_crackles, 59);
  EXPECT_EQ(player_get(1)->input_active, 1) << "playable at 60";
  EXPECT_EQ(hero_->actor.colour, 0xFFFFFFFFu);
  EXPECT_EQ(s_warp_in_pool.count, 0u);
}

TEST_F(FxWarpIn, ADelayOfTwentyKeepsItSilentAndInvisible) {
  fx_warp_in_t* w = spawn(HERO_BLUE, 20);
  // Taken after the spawn, so that only draws made during the delay would show.
  u32 state = s_game.rng_state;
  for (i32 f = 0; f < 20; ++f) {
    s_game.frame = (u32)f * 2;  // even frames would rebuild crackles
    EXPECT_EQ(update(), 0u) << f;
  }
  EXPECT_EQ(w->time, 0);
  EXPECT_EQ(w->delay, 0);
  EXPECT_EQ(s_game.rng_state, state);
  // The twenty updates only ran the delay down to 0; the 21st is the first to draw and to move the
  // time.
  EXPECT_GE(update(), 1u);
  EXPECT_EQ(w->time, 1);
}

TEST_F(FxWarpIn, AColourAboveFiveIsRed) {
  fx_warp_in_t* w = spawn(7);
  EXPECT_EQ(w->anim.anim, anim_find("fx_warp_red"));
  EXPECT_EQ(w->anim.play_mode, 0u) << "the beam loops";
}

TEST_F(FxWarpIn, CracklesAreRebuiltOnEvenFramesOnly) {
  fx_warp_in_t* w = spawn(HERO_BLUE);
  for (i32 t = 0; t < 36; ++t) {
    s_game.frame = (u32)t;
    update();
  }
  ASSERT_GT(w->crackle_count, 0u);
  fx_warp_crackle_t before[FX_WARP_CRACKLES];
  memcpy(before, w->crackles, sizeof before);
  u32 state = s_game.rng_state;
  // Frame 36 is left out on purpose of the count: this update starts at time 36 but frame 37, and
  // the next at time 37 but frame 38. A rebuild tied to the effect's time would fail both checks.
  s_game.frame = 37;
  update();
  EXPECT_EQ(memcmp(before, w->crackles, sizeof before), 0) << "an odd frame draws the old ones again";
  EXPECT_EQ(s_game.rng_state, state);
  s_game.frame = 38;
  update();
  EXPECT_NE(memcmp(before, w->crackles, sizeof before), 0);
  EXPECT_NE(s_game.rng_state, state);
  for (u32 i = 0; i < w->crackle_count; ++i) {
    EXPECT_GE(w->crackles[i].segment_count, 1);
    EXPECT_LE(w->crackles[i].segment_count, 6);
  }
}

TEST_F(FxWarpIn, ACrackleLeavingTheBoxAtOnceHasOneSegment) {
  fx_warp_in_t w = {};
  // The box is half a unit wide and high, so the first segment already leaves it; the last value,
  // 2, comes back as the crackle's width.
  fx_crackle_box_t box = {0, 10, 10.5f, 20, 20.5f, 2};  // smaller than the shortest segment
  fx_warp_crackle_fill(&w, &box, 3);
  EXPECT_EQ(w.crackles[3].segment_count, 1);
  EXPECT_EQ(w.crackles[3].width, 2.0f);
}

TEST_F(FxWarpIn, AHeroThatVanishesTakesItsWarpWithIt) {
  spawn(HERO_BLUE);
  for (i32 t = 0; t < 10; ++t) update();
  // Ten updates are well short of the landing at 30, so the hero goes while still hidden and the
  // player never gets the input.
  s_hero_pool.free(hero_);
  u32 state = s_game.rng_state;
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_warp_in_pool.count, 0u);
  EXPECT_EQ(s_game.rng_state, state);
  EXPECT_EQ(player_get(1)->input_active, 0);
}

TEST_F(FxWarpIn, ADurationBelowOneCompletesAtOnce) {
  spawn(HERO_BLUE, 0, 0);
  update();
  EXPECT_EQ(s_warp_in_pool.count, 0u);
  EXPECT_EQ(player_get(1)->input_active, 1);
}

TEST_F(FxWarpIn, ABeamWithoutAHeroRisesThroughItsOwnMaskForItsDuration) {
  fx_warp_in_desc_t d = {};
  d.pos = vec3{200, 0, 220};
  d.colour = HERO_GREEN;
  d.duration = 60;
  d.beam_only = 1;
  fx_warp_in_spawn(500, &d);
  u32 state = s_game.rng_state;
  for (i32 t = 0; t < 60; ++t) {
    s_game.frame = (u32)t;
    // An assertion that stops the test, because the next two lines read command 0 and need it to
    // exist.
    ASSERT_EQ(update(), 1u) << t;
    EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 500u);
    EXPECT_GE(render_key_material(fx_world_list()->keys[0]), 43u) << "a copy of the mask material for the frame";
  }
  EXPECT_EQ(s_game.rng_state, state) << "no crackles, no draws";
  EXPECT_EQ(s_warp_in_pool.count, 0u);
}

// The game's own frames: the hero joins play after sixty ticks.
TEST_F(FxWarpIn, AWarpedHeroIsPlayableAtTickSixty) {
  u32 mode = s_game.mode;
  s_game.mode = 17;
  spawn(HERO_BLUE);
  // The 31 + 28 + 1 ticks match the hand-stepped timeline: they end at t = 30, 58 and 59.
  harness_ticks(31);
  EXPECT_EQ(hero_->actor.alive, 1) << "landed at half of the warp-in";
  EXPECT_EQ(hero_->state, HERO_STATE_ENTRANCE);
  harness_ticks(28);
  EXPECT_EQ(player_get(1)->input_active, 0);
  harness_ticks(1);
  EXPECT_EQ(player_get(1)->input_active, 1);
  EXPECT_EQ(s_warp_in_pool.count, 0u);
  s_game.mode = mode;
}

}  // namespace
