// The whole-state stream through the running game: round trips at the exact
// length and one byte short, save-load-save in every mode, the brawler world
// only where it is held, replays to one hash, damaged streams refused with
// the game unchanged, and the callback registry's indices.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "level/level_ids.h"
#include "actors/actor_fixture.h"
#include "core/hash.h"
#include "credits/credits.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "replay_check.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/record_streams.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "vehicle/gltf_model.h"

namespace {

typedef std::vector<u8> bytes_t;


// The offset of the first run of these words in the stream, or -1.
i32 find_words(const bytes_t& b, std::initializer_list<u32> words) {
  const size_t n = words.size() * 4;
  std::vector<u8> pattern(n);
  memcpy(pattern.data(), std::data(words), n);
  for (size_t i = 0; i + n <= b.size(); ++i) {
    if (memcmp(b.data() + i, pattern.data(), n) == 0) return (i32)i;
  }
  return -1;
}

void put_word(bytes_t* b, i32 offset, u32 value) { memcpy(b->data() + offset, &value, 4); }

class StateStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  static void cut_to(u32 mode, i32 arg = 0) {
    game_set_mode(mode, arg, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // The tutorial stage holding two heroes, three enemy slots with the middle
  // one freed (a free chain of one), a struck hit list and a prop.
  static void enter_populated_stage() {
    cut_to(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON);
    actor_pools_clear();
    place_hero(HERO_RED, 100.0f, 150.0f);
    hero_t* blue = place_hero(HERO_BLUE, 140.0f, 160.0f);
    hero_set_state(blue, HERO_STATE_COMBO_1, true);
    actor_t* e0 = place_actor(ENTITY_ENEMY, "grell_idle", 200.0f, 0.0f, 150.0f);
    actor_t* e1 = place_actor(ENTITY_ENEMY, "grell_idle", 220.0f, 0.0f, 150.0f);
    actor_t* e2 = place_actor(ENTITY_ENEMY, "grell_idle", 240.0f, 0.0f, 150.0f, 3);
    e2->attack.hits[0] = actor_entity(e0);
    e2->attack.hits[1] = actor_entity(&blue->actor);
    e2->attack.hit_count = 2;
    handle_list_remove(&s_world_entities, actor_entity(e1));
    s_enemy_pool.free((enemy_t*)e1);
    place_actor(ENTITY_PROP, "grell_idle", 300.0f, 0.0f, 140.0f);
    harness_ticks(3);
  }
};

TEST_F(StateStream, ARoundTripAtTheExactLengthAndOneByteShort) {
  enter_populated_stage();
  const bytes_t saved = harness_state_bytes();
  ASSERT_GT(saved.size(), 0u);
  EXPECT_TRUE(harness_state_load(saved));
  EXPECT_EQ(harness_state_bytes(), saved);

  // One byte short: refused, and nothing changed.
  s_game.frame += 5;
  const bytes_t before = harness_state_bytes();
  EXPECT_FALSE(game_state_load(saved.data(), (i32)saved.size() - 1));
  EXPECT_EQ(harness_state_bytes(), before);
  // A longer buffer than the state is refused too: a stream ends at its length.
  bytes_t longer = saved;
  longer.push_back(0);
  EXPECT_FALSE(harness_state_load(longer));

  // A reading stream one byte short overflows at the item that does not fit
  // and stays at its start.
  state_stream_t r = state_stream_reader(saved.data(), (i32)saved.size() - 1);
  game_state_serialize(&r);
  EXPECT_TRUE(r.overflow);
  u32 words[3] = {1, 2, 3};
  u8 buffer[12];
  state_stream_t w = state_stream_writer(buffer, 11);
  state_sync(&w, &words[0], 4);
  state_sync(&w, &words[1], 4);
  state_sync(&w, &words[2], 4);
  state_sync(&w, &words[0], 0);
  EXPECT_TRUE(w.overflow);
  EXPECT_EQ(w.position, 8);
}

// The record keeps the place and the animation side by side, but a stream
// carries an actor's fields where stored states and peers have them: the
// animation after the 64 state animations, the place after the flip.
TEST_F(StateStream, AnActorsFieldsLieAtTheirPlacesInTheStream) {
  actor_t a = {};
  a.kind = ENTITY_PROP;
  for (u32 i = 0; i < ACTOR_STATE_ANIMS; ++i) a.state_anims[i] = 0x5A000000u + i;
  a.anim = 0xA0000001u;
  a.anim_length = 0xA0000002u;
  a.flip_y = 0x7F;
  a.pos = vec3{1.5f, 2.5f, 3.5f};
  a.vel = vec3{-4.5f, 0.0f, 0.0f};
  u8 buffer[2048] = {};
  state_stream_t w = state_stream_writer(buffer, (i32)sizeof buffer);
  state_sync_entity(&w, &a);
  ASSERT_FALSE(w.overflow);
  const auto word = [&](i32 at) {
    u32 v;
    memcpy(&v, buffer + at, 4);
    return v;
  };
  const auto real = [&](i32 at) {
    f32 v;
    memcpy(&v, buffer + at, 4);
    return v;
  };
  // kind to no_ground_probe: 81 bytes; the state animations: 256.
  EXPECT_EQ(word(81), 0x5A000000u);
  EXPECT_EQ(word(81 + 252), 0x5A000000u + ACTOR_STATE_ANIMS - 1);
  EXPECT_EQ(word(337), 0xA0000001u);
  EXPECT_EQ(word(341), 0xA0000002u);
  // Then up to outline_colour, the two sprite names and the offset up to the flip.
  EXPECT_EQ(buffer[444], 0x7F);
  EXPECT_EQ(real(445), 1.5f);
  EXPECT_EQ(real(449), 2.5f);
  EXPECT_EQ(real(453), 3.5f);
  EXPECT_EQ(real(457), -4.5f);
}

TEST_F(StateStream, SaveLoadSaveGivesTheSameBytesInEveryMode) {
  const u32 modes[] = {GAME_MODE_LOGOS,      GAME_MODE_TITLE,    GAME_MODE_MAIN_MENU,
                       GAME_MODE_COMBAT_TRAINING_PROMPT, GAME_MODE_OPTIONS,  GAME_MODE_BRAWLER,
                       GAME_MODE_VEHICLE,    GAME_MODE_ARCADE,   GAME_MODE_GAME_OVER,
                       GAME_MODE_CREDITS,    GAME_MODE_HERO_UNLOCK, GAME_MODE_GALLERY};
  size_t menu_length = 0;
  for (u32 mode : modes) {
    if (mode == GAME_MODE_BRAWLER) {
      enter_populated_stage();
    } else {
      cut_to(mode, mode == GAME_MODE_VEHICLE ? 12 : 0);
      harness_ticks(5);
    }
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << mode;
    EXPECT_EQ(harness_state_bytes(), first) << mode;
    if (mode == GAME_MODE_LOGOS) menu_length = first.size();
    // Outside the brawler and vehicle modes only the shared blocks are streamed; the gallery
    // and the cabinets open over the hub stage, whose world they stream, and the game-over
    // screen and the credits run a vehicle level behind them, which they stream.
    if (mode == GAME_MODE_BRAWLER || mode == GAME_MODE_GALLERY || mode == GAME_MODE_ARCADE ||
        mode == GAME_MODE_VEHICLE || mode == GAME_MODE_GAME_OVER || mode == GAME_MODE_CREDITS) {
      EXPECT_GT(first.size(), menu_length) << mode;
    } else {
      EXPECT_EQ(first.size(), menu_length) << mode;
    }
  }
}

TEST_F(StateStream, ATransitionAwayFromTheStageStreamsItsWorldOnlyWithAPicture) {
  const struct {
    u32 style;
    bool world;
  } rows[] = {{TRANSITION_FADE, false}, {TRANSITION_PIXELATE, false}, {TRANSITION_WAVY, true},
              {TRANSITION_CROSS_FADE, true}};
  cut_to(GAME_MODE_TITLE);
  const size_t menu_length = harness_state_bytes().size();
  for (const auto& row : rows) {
    enter_populated_stage();
    game_set_mode(GAME_MODE_TITLE, 0, row.style, 40);
    for (i32 i = 0; i < 200 && !(s_game.mode == GAME_MODE_TITLE && s_game.transition_active); ++i) harness_ticks(1);
    ASSERT_TRUE(s_game.transition_active) << row.style;
    ASSERT_EQ(s_game.transition_from_mode, GAME_MODE_BRAWLER);
    const bytes_t during = harness_state_bytes();
    if (row.world) {
      EXPECT_GT(during.size(), menu_length) << row.style;
    } else {
      EXPECT_EQ(during.size(), menu_length) << row.style;
    }
    ASSERT_TRUE(harness_state_load(during));
    EXPECT_EQ(harness_state_bytes(), during) << row.style;
    for (i32 i = 0; i < 200 && s_game.transition_active; ++i) harness_ticks(1);
  }
}

TEST_F(StateStream, ReplayedTicksGiveOneHashAndALoadHalfwayChangesNothing) {
  enter_populated_stage();
  replay_check(300, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_RIGHT, (t / 40) % 2 == 0);
      harness_ticks(1);
    }
  });
  harness_key(INPUT_KEY_RIGHT, false);
}

// A vehicle level, and the game-over screen and the credits (asked for from a
// stage as the game asks for them), which run a vehicle level behind them: a
// state saved there plays on to the same hash when a machine that stands at
// the main menu, with another vehicle level and other models loaded, loads
// it (as a machine joining late does).
TEST_F(StateStream, AStateWithAVehicleLevelLoadsIntoAnotherLevelAndPlaysOnAlike) {
  const struct {
    u32 mode;
    i32 arg;
  } rows[] = {{GAME_MODE_VEHICLE, 1}, {GAME_MODE_GAME_OVER, 0}, {GAME_MODE_CREDITS, 0}};
  for (const auto& row : rows) {
    cut_to(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON);
    game_set_mode(row.mode, row.arg, TRANSITION_FADE, 60);
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    ASSERT_EQ(s_game.mode, row.mode);
    harness_ticks(60);
    const std::vector<u8> saved = harness_state_bytes();
    std::vector<std::string> models;
    for (i32 i = 0; i < s_gltf_model_count; ++i) models.push_back(s_gltf_models[i].name);
    harness_ticks(300);
    const u32 played = harness_state_hash();

    cut_to(GAME_MODE_MAIN_MENU);
    harness_ticks(30);
    ASSERT_TRUE(harness_state_load(saved)) << row.mode;
    std::vector<std::string> loaded;
    for (i32 i = 0; i < s_gltf_model_count; ++i) loaded.push_back(s_gltf_models[i].name);
    EXPECT_EQ(loaded, models) << row.mode << ": every model index names the model it named";
    harness_ticks(300);
    EXPECT_EQ(harness_state_hash(), played) << row.mode;
  }
}

// Stands for a game field that the stream leaves out: it follows the play, and
// the play at the halfway tick depends on it (a random number is drawn unless
// it holds the tick before).
u32 s_outside_seen;

void run_with_a_field_left_out(u32 from, u32 to) {
  for (u32 t = from; t < to; ++t) {
    if (t == 150 && s_outside_seen + 1 != t) game_rand();
    harness_key(INPUT_KEY_RIGHT, (t / 40) % 2 == 0);
    s_outside_seen = t;
    harness_ticks(1);
  }
}

TEST_F(StateStream, TheReplayCheckCatchesAFieldTheStreamLeavesOut) {
  enter_populated_stage();
  s_outside_seen = 0;
  EXPECT_NONFATAL_FAILURE(replay_check(300, run_with_a_field_left_out), "harness_state_hash()");
  harness_key(INPUT_KEY_RIGHT, false);
}

TEST_F(StateStream, DamagedStreamsAreRefusedAndChangeNothing) {
  enter_populated_stage();
  const bytes_t good = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));

  // The enemy pool's header: capacity 64, three slots used, two live; the
  // free chain of slot 1 is the pool stream's last word.
  const i32 enemies = find_words(good, {ENEMY_POOL_CAPACITY, 3, 2});
  ASSERT_GT(enemies, 0);
  const i32 first_handle = enemies + 20;
  const i32 heroes = find_words(good, {HERO_POOL_CAPACITY, 2, 2});
  ASSERT_GT(heroes, enemies);
  const i32 chain_word = heroes - 4;
  // The blocks between the players and the world: the HUD, the camera, the cutscene, the effects, the popup,
  // the credits and the results as they stand.
  auto section_length = [](void (*serialize)(state_stream_t*)) {
    static u8 scratch[4096];
    state_stream_t w = state_stream_writer(scratch, sizeof scratch);
    serialize(&w);
    return w.position;
  };
  const i32 camera_bytes = 115;
  const i32 world_list = (i32)GAME_BLOCK_BYTES + 6 * (i32)PLAYER_SLOT_BYTES + 4 + (i32)HUD_STREAM_BYTES + 10 +
                         camera_bytes + section_length(cutscene_serialize) + section_length(fx_serialize) +
                         section_length(popup_serialize) + section_length(credits_serialize) +
                         section_length(results_serialize);
  // An enemy record with empty hit lists, and where the second one's outgoing list starts.
  // An enemy's own fields after the entity base: eight callbacks, the voice, its
  // runs (actions, controls twice, the queued state, handles, speeds and counters, flags), the pad word.
  const i32 enemy_fields = 8 * 4 + 8 + 37 + (i32)ENEMY_ACTIONS * 37 + 6 + 44 + 2 * 92 + 16 + 1 + 36 + 164 + 20 + 4;
  const i32 enemy_record = 81 + 300 + 8 + 97 + 2 * (8 + 112) + enemy_fields;
  const i32 second_handle = first_handle + 4 + enemy_record;
  const i32 hits = second_handle + 4 + 81 + 300 + 8 + 97 + 8 + 112;
  u32 words[2];
  memcpy(words, good.data() + second_handle, 4);
  ASSERT_EQ(words[0] & 0xFFFF, 2u);
  memcpy(words, good.data() + hits, 8);
  ASSERT_EQ(words[0], 2u);
  ASSERT_EQ(words[1], 2u);
  u32 first_word = 0;
  memcpy(&first_word, good.data() + first_handle, 4);
  const i32 level_contents_count = 8 + 16 + 8 + 2 + 3 + 8 + 12 + 12;
  const i32 game_mode = level_contents_count + 4 + 600 + 16 * 4;
  const i32 slot0_colour = (i32)GAME_BLOCK_BYTES + 4 + 4 + 136 + 8 + (i32)INPUT_BLOCK_BYTES;

  const struct {
    const char* what;
    i32 offset;
    u32 value;
  } rows[] = {
      {"a game mode beyond the modes", game_mode, 99},
      {"a level-contents count other than 50", level_contents_count, 49},
      {"a hero colour beyond the six", slot0_colour, 6},
      {"a world list above 256", world_list, 257},
      {"an unknown entity kind", world_list + 4, 8},
      {"a pool capacity other than its own", enemies, 65},
      {"a high-water mark above capacity", enemies + 4, 65},
      {"a live count above the mark", enemies + 8, 4},
      {"generation 0", enemies + 12, 0},
      {"a free head on a live slot", enemies + 16, 0},
      {"a handle word of 65535 or less", first_handle, 0xFFFF},
      {"a slot at the high-water mark", first_handle, (1u << 16) | 3},
      {"a slot named twice", second_handle, first_word},
      {"hero state groups that differ", heroes + 20 + 4 + 726 + 80, HERO_STATE_RUN},
      {"a cyclic free chain", chain_word, 1},
      {"a free chain ending elsewhere than 65535", chain_word, 2},
      {"a hit list above 32", hits, 33},
      {"hit-list counts that differ", hits + 4, 1},
  };
  for (const auto& row : rows) {
    bytes_t damaged = good;
    put_word(&damaged, row.offset, row.value);
    s_game.frame += 1;
    const bytes_t before = harness_state_bytes();
    EXPECT_FALSE(harness_state_load(damaged)) << row.what;
    EXPECT_EQ(harness_state_bytes(), before) << row.what;
  }
  // Every truncation of the stream is refused.
  for (size_t cut = 0; cut < good.size(); cut += good.size() / 97 + 1) {
    EXPECT_FALSE(game_state_load(good.data(), (i32)cut)) << cut;
  }
  EXPECT_TRUE(harness_state_load(good));
}

// Fields the update loops or indexes by, written with a hostile value from the
// live records (a write copies what it finds): each such state is refused and
// changes nothing, and the same fields at their edges load.
TEST_F(StateStream, HostileLoopAndIndexFieldsAreRefusedAndChangeNothing) {
  enter_populated_stage();
  const bytes_t good = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  auto first_enemy = [] {
    enemy_t* found = nullptr;
    s_enemy_pool.walk([&](enemy_t* e) { found = found ? found : e; });
    return found;
  };
  auto first_hero = [] {
    hero_t* found = nullptr;
    s_hero_pool.walk([&](hero_t* h) { found = found ? found : h; });
    return found;
  };
  const f32 nan = NAN, inf = INFINITY;
  struct row_t {
    const char* what;
    bool loads;
    std::function<void()> damage;
  };
  const row_t rows[] = {
      {"a transition frame of -1", false, [] { s_game.transition_frame = -1; }},
      {"a transition frame past its length", false,
       [] { s_game.transition_frames = 30, s_game.transition_frame = 31; }},
      {"a transition of 601 frames", false, [] { s_game.transition_frames = 601; }},
      {"a transition of -1 frames", false, [] { s_game.transition_frames = -1, s_game.transition_frame = -1; }},
      {"a transition of 600 frames at its end", true,
       [] { s_game.transition_frames = s_game.transition_frame = 600; }},
      {"an animation step of NaN", false, [&] { first_hero()->actor.anim_speed = nan; }},
      {"an animation step of -1", false, [&] { first_hero()->actor.anim_speed = -1.0f; }},
      {"an animation step of 1e30", false, [&] { first_enemy()->actor.anim_speed = 1e30f; }},
      {"an animation carry of infinity", false, [&] { first_hero()->actor.anim_accum = inf; }},
      {"an animation step of 8", true, [&] { first_enemy()->actor.anim_speed = 8.0f; }},
      {"an enemy state of 61", false, [&] { first_enemy()->state = ENEMY_STATE_COUNT; }},
      {"an enemy state of -2", false, [&] { first_enemy()->state = 0xFFFFFFFEu; }},
      {"an enemy in no state", true, [&] { first_enemy()->state = ENEMY_STATE_NONE; }},
      {"a queued state of 61", false, [&] { first_enemy()->queued_state = ENEMY_STATE_COUNT; }},
      {"a queued-state flag of 2", false, [&] { first_enemy()->has_queued_state = 2; }},
      {"five actions", false, [&] { first_enemy()->action_count = ENEMY_ACTIONS + 1; }},
      {"an action index past the count", false,
       [&] { first_enemy()->action_count = 2, first_enemy()->action_index = 3; }},
      {"every action done", true, [&] { first_enemy()->action_count = first_enemy()->action_index = 4; }},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.damage();
    const bytes_t damaged = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    s_game.frame += 1;
    const bytes_t before = harness_state_bytes();
    EXPECT_EQ(harness_state_load(damaged), row.loads);
    EXPECT_EQ(harness_state_bytes(), row.loads ? damaged : before);
    ASSERT_TRUE(harness_state_load(good));
  }
}

TEST_F(StateStream, AStringStreamsItsLengthAndBytesAndARefusedOneChangesNothing) {
  char name[8] = "grell";
  u8 buffer[16];
  state_stream_t w = state_stream_writer(buffer, sizeof buffer);
  state_sync_string(&w, name, sizeof name);
  ASSERT_EQ(w.position, 4 + 6);
  u32 length = 0;
  memcpy(&length, buffer, 4);
  EXPECT_EQ(length, 6u);

  const struct {
    const char* what;
    u32 length;
    u8 last;
    bool ok;
  } rows[] = {{"the written string", 6, 0, true},     {"length 0", 0, 0, false},
              {"longer than the field", 9, 0, false}, {"no terminating zero", 6, 'x', false},
              {"beyond the stream", 12, 0, false}};
  for (const auto& row : rows) {
    u8 bytes[16];
    memcpy(bytes, buffer, sizeof bytes);
    memcpy(bytes, &row.length, 4);
    if (row.length >= 1 && row.length <= 12) bytes[4 + row.length - 1] = row.last;
    char field[8] = "before";
    state_stream_t r = state_stream_reader(bytes, 4 + 6);
    state_sync_string(&r, field, sizeof field);
    EXPECT_EQ(!r.overflow, row.ok) << row.what;
    EXPECT_STREQ(field, row.ok ? "grell" : "before") << row.what;
  }
}

void registry_probe() {}
void registry_probe_other() {}
void registry_probe_unknown() {}

// A read puts into a field only an entry of the field's type: a stream that
// names a function of another type is refused.
TEST_F(StateStream, TheRegistryStreamsIndicesAndReadsOnlyEntriesOfTheFieldsKind) {
  state_callback_t saved[STATE_CALLBACK_COUNT];
  callback_kind_t saved_kinds[STATE_CALLBACK_COUNT];
  memcpy(saved, s_callback_registry, sizeof saved);
  memcpy(saved_kinds, s_callback_kinds, sizeof saved_kinds);
  s_callback_registry[63] = registry_probe;
  s_callback_registry[67] = registry_probe;
  s_callback_registry[STATE_CALLBACK_TIME_GRELL_THINK] = registry_probe_other;
  s_callback_kinds[63] = s_callback_kinds[67] = s_callback_kinds[STATE_CALLBACK_TIME_GRELL_THINK] = CALLBACK_KIND_PLAIN;
  s_callback_registry[5] = nullptr;
  s_callback_kinds[5] = CALLBACK_KIND_NONE;  // an entry not built

  EXPECT_EQ(callback_index_of(registry_probe), 63u);  // the twice-listed function
  EXPECT_EQ(callback_index_of(registry_probe_other), 79u);
  EXPECT_EQ(callback_index_of(nullptr), 0u);
  EXPECT_EQ(callback_index_of(registry_probe_unknown), 0u);
  const struct {
    i32 index;
    callback_kind_t kind;
    bool ok;
    state_callback_t fn;
  } rows[] = {
      {-1, CALLBACK_KIND_PLAIN, true, nullptr},
      {0, CALLBACK_KIND_ENEMY, true, nullptr},
      {5, CALLBACK_KIND_ENEMY, true, nullptr},
      {79, CALLBACK_KIND_PLAIN, true, registry_probe_other},
      {79, CALLBACK_KIND_ENEMY_QUERY, false, registry_probe},
      {STATE_CALLBACK_COUNT, CALLBACK_KIND_PLAIN, true, nullptr},
      {1 << 30, CALLBACK_KIND_ANSWER, true, nullptr},
  };
  for (const auto& row : rows) {
    u8 word[4];
    memcpy(word, &row.index, 4);
    state_callback_t fn = registry_probe;
    state_stream_t r = state_stream_reader(word, 4);
    callback_ptr_serialize(&r, &fn, row.kind);
    EXPECT_EQ(!r.overflow, row.ok) << row.index;
    EXPECT_EQ(fn, row.fn) << row.index;
  }
  memcpy(s_callback_registry, saved, sizeof saved);
  memcpy(s_callback_kinds, saved_kinds, sizeof saved_kinds);
}

}  // namespace
