// The button-mash prompt: its durations by difficulty, the success rule, an
// early finish, a count of one, the press sound's rising pitch, the sectors
// and order numbers of one and of two players, its stream and the refusals
// of a damaged one.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <set>
#include <vector>

#include "audio/audio.h"
#include "core/hash.h"
#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "hud/mash_prompt.h"
#include "players/players.h"
#include "level/level_ids.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "draw/draw.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "text/rich_text.h"

namespace {

using bytes_t = std::vector<u8>;

struct callback_log_t {
  i32 calls, finals, last_completed, final_completed;
};
callback_log_t s_log;

void on_mash(i32 completed, u8 final) {
  ++s_log.calls;
  s_log.last_completed = completed;
  if (final) ++s_log.finals, s_log.final_completed = completed;
}

class MashPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_log = {};
    join(2);
  }
  static void join(i32 n) {
    for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) s_players[slot].joined = slot < n;
  }
  // Updates until the prompt mashes (or `limit` updates have run); the updates run.
  static u32 until_state(u32 state, u32 limit = 400) {
    u32 n = 0;
    while (s_mash.mash_count > 0 && s_mash.mash_state != state && n < limit) hud_mash_update(3), ++n;
    return n;
  }
  static void press_all(i32 slot, i32 times) {
    for (i32 k = 0; k < times; ++k) hud_mash_press(slot);
  }
};

bytes_t hud_section() {
  bytes_t b(2048);
  state_stream_t s = state_stream_writer(b.data(), (i32)b.size());
  hud_globals_serialize(&s);
  b.resize((size_t)s.position);
  return b;
}

bool load_hud(const bytes_t& b) {
  state_stream_t check = state_stream_reader(b.data(), (i32)b.size());
  check.mode = STATE_CHECK;
  hud_globals_serialize(&check);
  if (check.overflow || check.position != (i32)b.size()) return false;
  state_stream_t read = state_stream_reader(b.data(), (i32)b.size());
  hud_globals_serialize(&read);
  return !read.overflow;
}

TEST_F(MashPrompt, TheMashingTimeFollowsTheDifficulty) {
  const struct {
    i32 difficulty;
    u32 ticks;
  } rows[] = {{0, 300}, {1, 200}, {2, 140}, {3, 140}, {7, 300}};
  for (const auto& row : rows) {
    s_game.difficulty = row.difficulty;
    hud_mash_start(20, vec2{240, 200}, nullptr);
    EXPECT_EQ(s_mash.mash_duration, row.ticks) << row.difficulty;
    until_state(MASH_MASHING);
    ASSERT_EQ(s_mash.mash_state, (u32)MASH_MASHING);
    // The update that entered the state counted its first tick; the one that ends it draws nothing.
    EXPECT_EQ(until_state(MASH_RESULT), row.ticks) << row.difficulty;
    hud_mash_start(0, vec2{}, nullptr);
  }
}

TEST_F(MashPrompt, OnEasyOneFinishedPlayerIsEnoughOtherwiseAll) {
  const struct {
    i32 difficulty, finished;
    bool success;
  } rows[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 2, true}, {2, 1, false}, {3, 2, true}};
  for (const auto& row : rows) {
    s_game.difficulty = row.difficulty;
    hud_mash_start(20, vec2{240, 200}, on_mash);
    until_state(MASH_MASHING);
    for (i32 slot = 0; slot < row.finished; ++slot) press_all(slot, 20);
    press_all(row.finished, 19);  // one short; slot 2 is not joined
    EXPECT_EQ(hud_mash_completed(), row.finished);
    EXPECT_EQ(hud_mash_succeeded(), row.success) << row.difficulty << " " << row.finished;
    hud_mash_start(0, vec2{}, nullptr);
  }
}

TEST_F(MashPrompt, AnEarlyFinishGivesTheFinalCallbackSixtyTicksLater) {
  s_game.difficulty = 1;
  hud_mash_start(20, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  hud_mash_update(3);
  press_all(0, 25);  // presses past the count are ignored
  press_all(1, 20);
  EXPECT_EQ(s_mash.mash_presses[0], 20);
  hud_mash_update(3);  // both finish: the result starts at once
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  EXPECT_EQ(s_mash.mash_ticks, 0u);
  EXPECT_EQ(s_mash.mash_done_order[0], 1);
  EXPECT_EQ(s_mash.mash_done_order[1], 2);
  u32 ticks = 0;
  while (s_log.finals == 0 && ticks < 100) hud_mash_update(3), ++ticks;
  EXPECT_EQ(ticks, 61u);
  EXPECT_EQ(s_log.final_completed, 2);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_OUTRO);
  until_state(99);
  EXPECT_EQ(s_mash.mash_count, 0);
  EXPECT_EQ(s_mash.mash_callback, nullptr);
}

TEST_F(MashPrompt, ACountOfOneFinishesWithOnePress) {
  join(1);
  hud_mash_start(1, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  hud_mash_update(3);
  hud_mash_press(0);
  hud_mash_press(0);
  EXPECT_EQ(s_mash.mash_presses[0], 1);
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  EXPECT_TRUE(hud_mash_succeeded());
}

TEST_F(MashPrompt, NoPlayersEndsThePromptAndAStreamedDurationOfZeroEndsTheMashing) {
  hud_mash_start(20, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  s_mash.mash_duration = 0;
  s_mash.mash_ticks = 5;
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  join(0);
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_count, 0);
}

TEST_F(MashPrompt, ThePromptTravelsWithTheHudAndDamagedRecordsAreRefused) {
  hud_mash_start(20, vec2{240, 200}, nullptr);
  until_state(MASH_MASHING);
  press_all(1, 7);
  const bytes_t good = hud_section();
  ASSERT_EQ(good.size(), (size_t)HUD_STREAM_BYTES);
  const mash_prompt_t kept = s_mash;
  s_mash = mash_prompt_t{};
  ASSERT_TRUE(load_hud(good));
  EXPECT_EQ(hud_section(), good);
  EXPECT_EQ(0, memcmp(&s_mash.mash_presses, &kept.mash_presses, sizeof kept.mash_presses));

  // The record is the section's last 136 bytes: centre, sprites, voice, shake, state, ticks, duration, the three
  // counted arrays, the count, the reserved word and the callback.
  const size_t at = good.size() - 136, state = at + 28, presses = at + 40;
  const struct {
    const char* what;
    size_t offset;
    u32 value;
  } rows[] = {
      {"a state above 4", state, 5},
      {"a presses count word of 5", presses, 5},
      {"a done-order count word of 7", presses + 28, 7},
      {"presses above the count", presses + 4 + 4, 21},
      {"negative presses", presses + 4, 0xFFFFFFFF},
  };
  for (const auto& row : rows) {
    bytes_t bad = good;
    memcpy(bad.data() + row.offset, &row.value, 4);
    EXPECT_FALSE(load_hud(bad)) << row.what;
    EXPECT_EQ(hud_section(), good) << row.what;
  }
}

// Two players mash through a prompt on the fighting stage, the first finishing
// before the second: the same presses give one state hash, also after a load
// in the middle of the mashing; the load starts the lightning loop again
// after the run's end stopped it, and a load without a completed slot stops it.
TEST_F(MashPrompt, AReplayWithALoadWhileMashingGivesOneHash) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(s_game.cutscene_freeze, 0);
  join(2);
  const bytes_t start = harness_state_bytes();
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      if (t == 0) hud_mash_start(20, vec2{240, 200}, on_mash);
      if (t % 2 == 0) hud_mash_press(0);
      if (t % 3 == 0) hud_mash_press(1);
      harness_ticks(1);
    }
  };
  run(0, 250);
  const u32 first = harness_state_hash();
  EXPECT_EQ(s_mash.mash_count, 0) << "the prompt has ended";
  EXPECT_EQ(s_log.final_completed, 2);

  ASSERT_TRUE(harness_state_load(start));
  run(0, 120);
  ASSERT_EQ(s_mash.mash_state, (u32)MASH_MASHING);
  ASSERT_EQ(s_mash.mash_done_order[0], 1);
  ASSERT_LT(s_mash.mash_presses[1], 20);
  EXPECT_TRUE(sound_is_playing(s_mash.mash_loop_voice));
  const bytes_t middle = harness_state_bytes();
  run(120, 250);
  EXPECT_EQ(harness_state_hash(), first);

  ASSERT_TRUE(harness_state_load(middle));
  EXPECT_TRUE(sound_is_playing(s_mash.mash_loop_voice)) << "the loaded state's loop plays again";
  EXPECT_EQ(harness_state_bytes(), middle);
  run(120, 250);
  EXPECT_EQ(harness_state_hash(), first);

  ASSERT_TRUE(harness_state_load(start));
  run(0, 120);
  const u64 loop = s_mash.mash_loop_voice;
  ASSERT_TRUE(harness_state_load(start));
  EXPECT_FALSE(sound_is_playing(loop)) << "a load without the prompt stops its loop";
}

TEST_F(MashPrompt, ItDrawsIntoItsQueueAndDrawsTheSameRandomNumbersEachRun) {
  auto run = [] {
    s_game.rng_state = GAME_RNG_SEED;
    hud_mash_start(20, vec2{240, 200}, nullptr);
    until_state(MASH_MASHING);
    render_list_clear(render_queue_get(3));
    hud_mash_update(3);
    const u32 drawn = render_queue_get(3)->count;
    press_all(0, 20);
    for (u32 k = 0; k < 30; ++k) hud_mash_update(3);
    hud_mash_start(0, vec2{}, nullptr);
    return std::pair<u32, u32>{drawn, s_game.rng_state};
  };
  const auto first = run(), second = run();
  EXPECT_GT(first.first, 10u);  // the darkening, the countdown, the aim mark and two sectors
  EXPECT_EQ(first, second);
}

// The commands of queue 3 at `depth`: how many draw text, and the degrees the
// filled arc quads among them sweep round `centre`.
struct drawn_at_t {
  u32 texts;
  f32 swept;
};
drawn_at_t drawn_at(u32 depth, vec2 centre) {
  const render_list_t* list = render_queue_get(3);
  drawn_at_t out = {};
  for (u32 i = 0; i < list->count; ++i) {
    if (0xFFFF - (u32)(list->keys[i] >> 48) != depth) continue;
    const u8* at = list->data + render_key_offset(list->keys[i]);
    if (*(const render_cmd_fn*)at == text_draw_execute) {
      ++out.texts;
      continue;
    }
    if (*(const render_cmd_fn*)at != render2d_exec_quad) continue;
    const render_quad_cmd_t* q = (const render_quad_cmd_t*)(at + sizeof(render_cmd_fn));
    // Vertices 0 and 1 are the quad's outer corners, at the end and the start of its piece.
    const f32 a0 = atan2f(q->vertices[0].y - centre.y, q->vertices[0].x - centre.x);
    const f32 a1 = atan2f(q->vertices[1].y - centre.y, q->vertices[1].x - centre.x);
    f32 d = (a0 - a1) * 180.0f / 3.14159265f;
    if (d < 0) d += 360.0f;
    out.swept += d;
  }
  return out;
}

TEST_F(MashPrompt, ItsButtonGlyphsTextAndSoundsAreShipped) {
  const font_t* font = font_get(s_draw.renderer, 13);
  ASSERT_NE(font, nullptr);
  std::set<u32> glyphs;
  for (const char* name : {"arcade_button_red", "arcade_button_yellow_down", "arcade_button_red_down"}) {
    const u32 id = font_find_glyph_by_name(font, hash_name(name))->id;
    EXPECT_NE(id, 127u) << name << " is not the fallback";
    glyphs.insert(id);
  }
  EXPECT_EQ(glyphs.size(), 3u);
  EXPECT_STRNE(locale_get("str_attack_prompt"), "str_attack_prompt");
  for (const char* name : {"sfx_mash_attack_start", "sfx_ui_attack_mash", "sfx_mash_attack_success",
                           "sfx_mash_attack_fail", "sfx_ui_lightning_attack_start", "sfx_ui_lightning_attack_loop"}) {
    EXPECT_NE(sound_find(name), nullptr) << name;
  }
  EXPECT_NE(s_mash.mash_bar_sprite, nullptr);
  EXPECT_NE(s_mash.mash_frame_sprite, nullptr);
}

TEST_F(MashPrompt, OnePlayersSectorIsWholeAndTwoPlayersShowTheirFinishingOrder) {
  const vec2 centre = {240, 200};
  // One player: the sector's dark bed goes all the way round, and finishing ends the mashing at once.
  join(1);
  hud_mash_start(20, centre, nullptr);
  until_state(MASH_MASHING);
  hud_mash_update(3);  // the landing jolt has died away
  render_list_clear(render_queue_get(3));
  hud_mash_update(3);
  EXPECT_NEAR(drawn_at(505, centre).swept, 360.0f, 0.05f);
  press_all(0, 20);
  hud_mash_update(3);
  ASSERT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  render_list_clear(render_queue_get(3));
  hud_mash_update(3);
  EXPECT_EQ(drawn_at(490, centre).texts, 0u) << "no order number for one player";
  EXPECT_EQ(drawn_at(491, centre).texts, 0u);
  hud_mash_start(0, vec2{}, nullptr);

  // Two players: two sectors with a gap of 10 degrees after each, and the first to finish shows its 1.
  join(2);
  hud_mash_start(20, centre, nullptr);
  until_state(MASH_MASHING);
  hud_mash_update(3);
  render_list_clear(render_queue_get(3));
  hud_mash_update(3);
  EXPECT_NEAR(drawn_at(505, centre).swept, 340.0f, 0.05f);
  EXPECT_EQ(drawn_at(490, centre).texts, 2u) << "the attack prompt and the attack's glyph";
  press_all(0, 20);
  render_list_clear(render_queue_get(3));
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_MASHING);
  EXPECT_EQ(s_mash.mash_done_order[0], 1);
  EXPECT_EQ(drawn_at(490, centre).texts, 2u) << "the order number and the prompt; the glyph is gone";
  EXPECT_EQ(drawn_at(491, centre).texts, 4u) << "the number's black outline";
}

TEST_F(MashPrompt, ThePressSoundRisesInPitchWithTheSlotsProgress) {
  join(1);
  hud_mash_start(20, vec2{240, 200}, nullptr);
  until_state(MASH_MASHING);
  mixer::engine* engine = s_audio->engine;
  auto voices = [engine] {
    std::set<u32> v;
    engine->lock_audio_mutex();
    for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
      if (const u32 h = engine->get_voice_handle_at(slot)) v.insert(h);
    }
    engine->unlock_audio_mutex();
    return v;
  };
  std::vector<f32> pitches;
  for (i32 k = 0; k < 20; ++k) {
    sound_stop_all_sfx();
    const std::set<u32> before = voices();
    hud_mash_press(0);
    for (u32 h : voices()) {
      if (!before.count(h)) pitches.push_back(engine->get_relative_play_speed(h));
    }
  }
  ASSERT_EQ(pitches.size(), 20u) << "one press sound a press";
  EXPECT_NEAR(pitches.front(), 1.0f - 1.0f / 19.0f, 1e-4f);  // no press made before the first
  EXPECT_NEAR(pitches.back(), 1.0f + 18.0f / 19.0f, 1e-4f);
  for (size_t k = 1; k < pitches.size(); ++k) EXPECT_GT(pitches[k], pitches[k - 1]) << k;
  hud_mash_press(0);
  EXPECT_EQ(s_mash.mash_presses[0], 20) << "a finished slot's presses are ignored";
}

}  // namespace
