// A hero played through the real game: the brawler mode entered on the
// fixture stage, moved by held keys and pad buttons, and a replay of
// recorded inputs giving the same hash twice.
#include <vector>

#include "level/level_ids.h"
#include "core/hash.h"
#include "hero_fixture.h"
#include "input/input.h"
#include "shell/game_mode.h"

namespace {

// The heroes and the six slots, field by field (never raw records with pointers).
u32 heroes_and_slots_hash() {
  std::vector<u32> words;
  auto f = [&](f32 v) {
    u32 w;
    memcpy(&w, &v, 4);
    words.push_back(w);
  };
  auto u = [&](u32 v) { words.push_back(v); };
  s_hero_pool.walk([&](hero_t* h) {
    const actor_t* a = &h->actor;
    f(a->pos.x), f(a->pos.y), f(a->pos.z), f(a->vel.x), f(a->vel.y), f(a->vel.z);
    f(h->move_vel_x), f(h->move_vel_y), f(h->move_vel_z), f(h->target_vel_x), f(h->target_vel_z);
    u((u32)h->state), u((u32)h->state_frames), u(a->tick), u(a->next_tick), u(a->facing), u(a->ground);
    u((u32)h->jump_count), u(h->combo), u((u32)h->combo_timer), u(a->hit_stop), u((u32)h->backflips);
    u((u32)h->backflip_cooldown), u((u32)h->taunt_cooldown), u(a->alive), f(h->shake), f(a->draw_offset.x);
  });
  for (const player_t& p : s_players) {
    f(p.health), f(p.super), u((u32)p.lives), u(p.buffered_move), u(p.double_tap), u(p.input_active);
    for (u8 b : p.held) u(b);
    for (u8 b : p.pressed) u(b);
    u(p.stats_stage.jumps), u(p.stats_stage.hits_taken), u(p.joined), u(p.out);
  }
  u(s_game.rng_state);
  return hash_bytes(0, words.data(), (u32)(words.size() * 4));
}

// Enters the brawler mode on the tutorial level with slot 0 on the keyboard.
hero_t* enter_stage() {
  players_reset();
  fixture_stage();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  s_game.player_input_active = 1;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
    harness_ticks(1);
  }
  s_game.rng_state = 12345;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  return s_hero_pool.lookup(s_players[0].hero);
}

void key(u32 k, bool down) { harness_key(k, down); }

// 600 ticks of a fixed script: walks, a run by double tap, jumps, a double jump, attacks, backflips.
void play_script() {
  struct event_t {
    u32 tick, key;
    bool down;
  };
  const u32 C = INPUT_KEY_A + ('c' - 'a'), X = INPUT_KEY_A + ('x' - 'a');
  const event_t events[] = {
      {10, INPUT_KEY_RIGHT, true},  {40, INPUT_KEY_RIGHT, false}, {50, INPUT_KEY_DOWN, true},
      {70, INPUT_KEY_DOWN, false},  {80, INPUT_KEY_RIGHT, true},  {82, INPUT_KEY_RIGHT, false},
      {84, INPUT_KEY_RIGHT, true},  {130, INPUT_KEY_SPACE, true}, {140, INPUT_KEY_SPACE, false},
      {150, INPUT_KEY_SPACE, true}, {152, INPUT_KEY_SPACE, false}, {160, INPUT_KEY_RIGHT, false},
      {220, C, true},               {222, C, false},              {226, C, true},
      {228, C, false},              {260, X, true},               {262, X, false},
      {300, INPUT_KEY_LEFT, true},  {360, INPUT_KEY_LEFT, false}, {380, INPUT_KEY_SPACE, true},
      {390, INPUT_KEY_SPACE, false}, {395, C, true},              {397, C, false},
      {450, INPUT_KEY_UP, true},    {455, C, true},               {457, C, false},
      {458, INPUT_KEY_UP, false},   {520, X, true},               {522, X, false},
  };
  size_t next = 0;
  for (u32 t = 0; t < 600; ++t) {
    while (next < sizeof events / sizeof events[0] && events[next].tick == t) {
      key(events[next].key, events[next].down);
      ++next;
    }
    harness_ticks(1);
  }
}

class HeroGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(HeroGame, TheKeyboardWalksRunsJumpsAndAttacks) {
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->actor.alive, 1);
  f32 x = h->actor.pos.x;
  key(INPUT_KEY_RIGHT, true);
  harness_ticks(20);
  EXPECT_EQ(h->state, HERO_STATE_WALK);
  EXPECT_GT(h->actor.pos.x, x + 20.0f);
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(30);
  key(INPUT_KEY_RIGHT, true);
  harness_ticks(2);
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(2);
  key(INPUT_KEY_RIGHT, true);
  harness_ticks(2);
  EXPECT_EQ(h->state, HERO_STATE_RUN) << "right tapped twice";
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(40);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);

  key(INPUT_KEY_SPACE, true);
  harness_ticks(2);
  EXPECT_EQ(h->state, HERO_STATE_JUMP);
  key(INPUT_KEY_SPACE, false);
  harness_ticks(1);
  key(INPUT_KEY_SPACE, true);
  harness_ticks(1);
  key(INPUT_KEY_SPACE, false);
  EXPECT_EQ(h->jump_count, 2) << "the double jump";
  for (i32 i = 0; i < 200 && h->state != HERO_STATE_IDLE; ++i) harness_ticks(1);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
  EXPECT_EQ(s_players[0].stats_stage.jumps, 2u);

  const u32 C = INPUT_KEY_A + ('c' - 'a'), X = INPUT_KEY_A + ('x' - 'a');
  key(C, true);
  harness_ticks(1);
  key(C, false);
  harness_ticks(1);
  EXPECT_EQ(h->state, HERO_STATE_COMBO_1);
  harness_ticks(60);
  key(X, true);
  harness_ticks(1);
  key(X, false);
  harness_ticks(1);
  EXPECT_EQ(h->state, HERO_STATE_BACKFLIP);
}

// Held right in the canyon: the walk smooths up to the walk speed of 1.5 a
// tick within about twenty ticks and holds it, so 164 ticks walk all but the
// few pixels the smoothing takes at the start.
TEST_F(HeroGame, HeldRightWalksAtTheWalkSpeed) {
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->walk_speed, 1.5f);
  f32 start = h->actor.pos.x;
  key(INPUT_KEY_RIGHT, true);
  f32 last = start, step = 0.0f;
  for (i32 t = 0; t < 164; ++t) {
    harness_ticks(1);
    step = h->actor.pos.x - last;
    last = h->actor.pos.x;
    if (t == 0) { EXPECT_NEAR(step, 0.45f, 0.0001f) << "three tenths of the walk speed on the first tick"; }
    if (t >= 20) { ASSERT_NEAR(step, 1.5f, 0.002f) << "tick " << t; }
    ASSERT_EQ(h->state, HERO_STATE_WALK) << "tick " << t;
  }
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(1);
  EXPECT_NEAR(last - start, 164 * 1.5f - 3.5f, 0.05f) << "1.5 a tick less the smoothing's 3.5 pixels";
}

// Key events that fall between two ticks, as when a slow frame holds a whole
// tap: the tap still reaches the game.
TEST_F(HeroGame, TapsShorterThanATickReachTheHero) {
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  harness_ticks(5);
  ASSERT_EQ(h->state, HERO_STATE_IDLE);

  key(INPUT_KEY_SPACE, true);
  key(INPUT_KEY_SPACE, false);
  harness_ticks(1);
  EXPECT_TRUE(s_players[0].pressed[PLAYER_ACTION_A]);
  harness_ticks(1);
  EXPECT_EQ(h->state, HERO_STATE_JUMP) << "a jump from a tap between two ticks";
  for (i32 i = 0; i < 200 && h->state != HERO_STATE_IDLE; ++i) harness_ticks(1);
  ASSERT_EQ(h->state, HERO_STATE_IDLE);

  // A double tap whose first tap and whose release and second press each fall
  // between two ticks.
  key(INPUT_KEY_RIGHT, true);
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(1);
  key(INPUT_KEY_RIGHT, true);
  harness_ticks(1);
  key(INPUT_KEY_RIGHT, false);
  key(INPUT_KEY_RIGHT, true);
  harness_ticks(2);
  EXPECT_EQ(h->state, HERO_STATE_RUN) << "right tapped twice";
  key(INPUT_KEY_RIGHT, false);
  harness_ticks(40);
}

TEST_F(HeroGame, APadMovesTheSecondSlotsHero) {
  players_reset();
  fixture_stage();
  i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  join_slot(1, pad, HERO_BLUE);
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  hero_t* h = s_hero_pool.lookup(s_players[1].hero);
  ASSERT_NE(h, nullptr);
  f32 x = h->actor.pos.x;
  harness_pad(pad, 1u << INPUT_BUTTON_DPAD_RIGHT, 0.0f, 0.0f);
  harness_ticks(20);
  EXPECT_GT(h->actor.pos.x, x + 20.0f);
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0.0f, 0.0f);
  harness_ticks(2);
  EXPECT_EQ(h->state, HERO_STATE_JUMP);
}

TEST_F(HeroGame, ReplayingTheSameInputsGivesTheSameHash) {
  enter_stage();
  play_script();
  u32 first = heroes_and_slots_hash();
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(h, nullptr);
  EXPECT_GT(s_players[0].stats_stage.jumps, 1u) << "the script plays";

  enter_stage();
  play_script();
  EXPECT_EQ(heroes_and_slots_hash(), first);
}

}  // namespace
