// The hub's props through the running game on the hub stage: what each
// interaction text reads as, the prompt each command floats above its prop
// and what its accept does, the online filter, texts that do nothing, the
// found notice hiding the prompts, the cooldown after a use, the cabinets
// with and without their part, the cooldown in the saved state and a replay.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "actors/entity.h"
#include "arcade/arcade.h"
#include "core/hash.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "menus/gallery.h"
#include "menus/hub_interact.h"
#include "netplay_test_session.h"
#include "online/netplay.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render_list.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "text/rich_text.h"

namespace {

enum : i32 { HUB_LEVEL = 23 };

// A prompt recorded into the world queue this tick: its text and where it stands.
struct prompt_t {
  // A copy of the recorded characters, so a prompt stays readable after later ticks refill the
  // queue.
  std::string text;
  f32 x, y;
};

// Reads what the last tick recorded, so a test must run a drawing tick, or call hub_interact
// itself, before asking. A missing list gives an empty result.
std::vector<prompt_t> world_prompts() {
  std::vector<prompt_t> found;
  const render_list_t* list = render_queue_get(2);
  for (u32 i = 0; list && i < list->count; ++i) {
    // The key's top 16 bits hold the value counted down from 0xFFFF, so only keys with 65535 -
    // 29730 = 35805 there are taken. Other drawing in the same queue is passed over.
    if (0xFFFF - (u32)(list->keys[i] >> 48) != 29730) continue;
    const u8* at = list->data + render_key_offset(list->keys[i]);
    // Each record starts with its execute function and the command follows it. The function has to
    // be checked first, because it alone tells which command type the cast may use.
    if (*(const render_cmd_fn*)at != text_draw_execute) continue;
    const auto* c = (const text_draw_cmd_t*)(at + sizeof(render_cmd_fn));
    found.push_back({std::string(c->text, c->length), c->position.x, c->position.y});
  }
  return found;
}

class HubInteract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    enter(HUB_LEVEL);
  }
  // The hub stage `level` with the keyboard player's hero at (240, 262).
  void enter(i32 level) {
    // Also called by the third hub's test on top of SetUp's entry. It replaces `hero`, so earlier
    // hero and prop pointers must not be carried across.
    game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    // Stops at once when the level is not a hub, where the prompt checks would mean nothing.
    ASSERT_TRUE(s_level.level_hub);
    player_t& p = s_players[0];
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.joined = 1;
    hero = hero_spawn(0, 240.0f, 0.0f, 262.0f, 0, 1);
    ASSERT_NE(hero, nullptr);
    p.input_active = 1;
    harness_ticks(1, true);
  }
  // Hands out a writable prop, because several tests rewrite its text to change what it does. Null
  // when no prop has the text, and the last one when several do.
  prop_t* prop_with(const char* text) {
    prop_t* found = nullptr;
    s_prop_pool.walk([&](prop_t* p) {
      if (strcmp(p->hub_text, text) == 0) found = p;
    });
    return found;
  }
  // The hero 20 in front of the prop, then one tick whose drawing is left in the queues.
  prop_t* stand_at(const char* text) {
    // EXPECT with an early return stands in for ASSERT, which gtest allows only in functions
    // returning void. Callers that use the result check it for null.
    prop_t* p = prop_with(text);
    EXPECT_NE(p, nullptr) << text;
    if (!p) return nullptr;
    hero->actor.pos = {p->actor.pos.x, 0.0f, p->actor.pos.z + 20.0f};
    // The call makes two runs at the prop, and a running cooldown drops by 2. Tests that count
    // runs have to include them.
    harness_ticks(1, true);
    harness_ticks(1);
    return p;
  }
  void walk_away() { hero->actor.pos = {240.0f, 0.0f, 262.0f}; }
  // One tick with the key down. The release is set without a tick of its own, so what the caller
  // checks next is the state right after the press, such as a cooldown still at its full value.
  static void accept() {
    harness_key(INPUT_KEY_ENTER, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_ENTER, false);
  }
  hero_t* hero = nullptr;
};

TEST(HubCommands, TextsAreReadWithinBoundsAndOnlyKnownWordsCount) {
  const std::string long_word(70, 'a');
  // 62 spaces and four letters make 66 characters. The cut at 63 leaves only the "e" of the word,
  // which is no known command, so the text is refused.
  const std::string exit_past_the_cut = std::string(62, ' ') + "exit";
  struct row_t {
    std::string text;
    hub_command_kind_t kind;
    const char* cutscene;
    // Sets apart texts that mean nothing from texts that are wrong: an empty word gives no command
    // and no refusal, an unknown one gives no command and a reason.
    bool refused;
  } rows[] = {
      {"exit", HUB_COMMAND_EXIT, "", false},
      {"exit()", HUB_COMMAND_EXIT, "", false},
      {"trophy_case", HUB_COMMAND_TROPHY_CASE, "", false},
      {"arcade_1", HUB_COMMAND_ARCADE_1, "", false},
      {"arcade_2", HUB_COMMAND_ARCADE_2, "", false},
      {"arcade_4", HUB_COMMAND_ARCADE_4, "", false},
      {"arcade_3", HUB_COMMAND_NONE, "", true},
      {"cutscene(cs_hub_talk)", HUB_COMMAND_CUTSCENE, "cs_hub_talk", false},
      {"cutscene( cs-Talk_2 )", HUB_COMMAND_CUTSCENE, "cs-Talk_2", false},
      {"cutscene", HUB_COMMAND_NONE, "", true},
      {"cutscene()", HUB_COMMAND_NONE, "", true},
      {"cutscene(a, b)", HUB_COMMAND_NONE, "", true},
      {"cutscene(../saves/x)", HUB_COMMAND_NONE, "", true},
      {"cutscene(a/b)", HUB_COMMAND_NONE, "", true},
      {"cutscene(a\\b)", HUB_COMMAND_NONE, "", true},
      {"cutscene(..)", HUB_COMMAND_NONE, "", true},
      {"Exit", HUB_COMMAND_NONE, "", true},
      {"dance", HUB_COMMAND_NONE, "", true},
      {"", HUB_COMMAND_NONE, "", false},
      {"(exit)", HUB_COMMAND_NONE, "", false},  // an empty word
      {long_word, HUB_COMMAND_NONE, "", true},
      {exit_past_the_cut, HUB_COMMAND_NONE, "", true},  // only 63 characters are read
  };
  for (const row_t& r : rows) {
    const hub_command_t c = hub_command_parse(r.text.c_str());
    EXPECT_EQ(c.kind, r.kind) << r.text;
    EXPECT_STREQ(c.cutscene, r.cutscene) << r.text;
    EXPECT_EQ(c.refusal != nullptr, r.refused) << r.text;
  }
  // A 63-character cutscene name is the longest that fits the text's first 63 characters.
  const std::string name(53, 'n');
  // The 9 characters of "cutscene(", the 53 of the name and the closing bracket make exactly 63,
  // so nothing is cut off.
  EXPECT_EQ(hub_command_parse(("cutscene(" + name + ")").c_str()).kind, HUB_COMMAND_CUTSCENE);
}

TEST(HubCommands, ATextThatDoesNothingIsLoggedOnce) {
  testing::internal::CaptureStderr();
  // The second argument is the name the log is searched for. Only this refused text may put its
  // name there: the next one is a valid command, and the last is empty, which is not a refusal.
  hub_interaction_check("cutscene(../x)", "npc_velmo", "levels/level_velmo_bar_hub_1.json");
  hub_interaction_check("trophy_case", "trophy_case", "levels/level_velmo_bar_hub_1.json");
  hub_interaction_check("", "crate_00", "levels/level_velmo_bar_hub_1.json");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("npc_velmo"), std::string::npos) << log;
  EXPECT_EQ(log.find("trophy_case"), std::string::npos) << log;
  EXPECT_EQ(log.find("crate_00"), std::string::npos) << log;
}

// Each command's prompt: its text and its height above the prop.
TEST_F(HubInteract, EachCommandShowsItsPromptAtItsHeight) {
  struct row_t {
    const char* text;
    const char* prompt;
    f32 height;
  } rows[] = {
      {"exit", "{kb_space} Start episode", 75},
      {"trophy_case", "{kb_space} View mementos", 40},
      {"arcade_1", "{kb_space} Insert quarter", 70},
      {"arcade_2", "{kb_space} Insert quarter", 70},
      {"arcade_4", "{kb_space} Insert quarter", 70},
      {"cutscene(cs_hub_talk)", "{kb_space} Talk", 70},
  };
  for (const row_t& r : rows) {
    const prop_t* p = stand_at(r.text);
    ASSERT_NE(p, nullptr);
    const std::vector<prompt_t> prompts = world_prompts();
    // Exactly one, so a prompt left over from the previous row's prop would fail here too.
    ASSERT_EQ(prompts.size(), 1u) << r.text;
    EXPECT_EQ(prompts[0].text, r.prompt) << r.text;
    EXPECT_EQ(prompts[0].x, floorf(p->actor.pos.x)) << r.text;
    // A prop on the floor at z = 180 with a height of 70 has its prompt at y = 180 - (0 + 70) =
    // 110. Both coordinates are rounded down to whole units.
    EXPECT_EQ(prompts[0].y, floorf(p->actor.pos.z - (p->actor.pos.y + r.height))) << r.text;
  }
  // The same exit prop reads differently once the game is finished. The hero stays there for the
  // two checks that follow.
  s_game.game_finished = 1;
  stand_at("exit");
  ASSERT_EQ(world_prompts().size(), 1u);
  EXPECT_EQ(world_prompts()[0].text, "{kb_space} Replay levels");
  s_players[0].device = 0;  // a pad's player sees the pad's accept glyph
  // The glyph is chosen when the prompt is recorded, so the changed device shows only after
  // another tick.
  harness_ticks(1);
  EXPECT_EQ(world_prompts().back().text, "{menu_accept} Replay levels");
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;

  walk_away();
  harness_ticks(1);
  EXPECT_TRUE(world_prompts().empty()) << "nobody at a prop: no prompt";
}

// In an online session only the exit and the talks react.
TEST_F(HubInteract, OnlineOnlyTheExitAndTheTalksShowTheirPrompt) {
  test_netplay_session_t online;
  struct { const char* text; bool shown; } rows[] = {{"exit", true}, {"cutscene(cs_hub_talk)", true},
                                                     {"trophy_case", false}, {"arcade_1", false},
                                                     {"arcade_2", false}, {"arcade_4", false}};
  for (const auto& r : rows) {
    prop_t* p = prop_with(r.text);
    ASSERT_NE(p, nullptr);
    // hub_interact is called directly and no tick runs between the rows, so the queue is emptied
    // by hand. Otherwise a prompt from an earlier row would be counted again.
    render_list_clear(render_queue_get(2));
    // The session is set for this one call only and taken away before the checks, so no tick runs
    // with it in place.
    s_netplay = online.session;
    hub_interact(p, hero);
    s_netplay = nullptr;
    EXPECT_EQ(world_prompts().size(), r.shown ? 1u : 0u) << r.text;
  }
}

TEST_F(HubInteract, TheExitLeadsToTheLevelSelect) {
  stand_at("exit");
  accept();
  // Read right after the press, so the count is still whole. It starts to run down with the next
  // run at a prop.
  EXPECT_EQ(s_hub_interact_cooldown, HUB_INTERACT_COOLDOWN);
  EXPECT_EQ(s_hud_view.shown, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
  EXPECT_EQ(s_game.transition_to_arg, 11);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_FADE);
  EXPECT_EQ(s_game.transition_frames, 30);
}

TEST_F(HubInteract, TalkingStartsTheConversation) {
  stand_at("cutscene(cs_hub_talk)");
  accept();
  EXPECT_TRUE(s_cutscene.active);
  EXPECT_STREQ(s_cutscene.name, "cs_hub_talk");
}

TEST_F(HubInteract, CabinetsWithoutTheirPartPlayTheirCutscene) {
  s_game.found_arcade_parts = 0;
  const char* texts[3] = {"arcade_1", "arcade_2", "arcade_4"};
  for (i32 i = 0; i < 3; ++i) {
    stand_at(texts[i]);
    // The hero is made to move and walk first, so that finding him idle afterwards proves the
    // cutscene stopped him.
    hero->actor.vel = {1.5f, 0.0f, 0.0f};
    hero_set_state(hero, HERO_STATE_WALK, true);
    accept();
    EXPECT_TRUE(s_cutscene.active) << i;
    // The number is the cabinet's place in the list, not the one in its text: arcade_4 is third
    // and plays cs_velmo_barcade_2.
    EXPECT_EQ(std::string(s_cutscene.name), "cs_velmo_barcade_" + std::to_string(i));
    EXPECT_FALSE(s_game.transition_active) << "no game without the part";
    // The cutscene brings the actors to rest as it starts (the first cabinet once more after it).
    EXPECT_EQ(hero->state, HERO_STATE_IDLE) << i;
    cutscene_stop_running();
    s_game.cutscene_freeze = 0;
    // Without this the next cabinet's accept would fall into the cooldown and start nothing.
    s_hub_interact_cooldown = 0;
  }
}

TEST_F(HubInteract, ANoticeComingInHidesEveryPromptAndAUseWaitsSixtyRuns) {
  stand_at("trophy_case");
  ASSERT_EQ(world_prompts().size(), 1u);
  hud_found_notice_show(0, 3);
  harness_ticks(1);
  EXPECT_TRUE(world_prompts().empty()) << "sliding in";
  harness_ticks(60);
  EXPECT_TRUE(world_prompts().empty()) << "holding";
  harness_ticks(70);
  // Makes sure the 1 + 60 + 70 ticks really ended in the slide out, so the prompt below is not
  // there merely because the notice has gone.
  ASSERT_EQ(s_hud.notice.state, (u32)HUD_NOTICE_SLIDING_OUT);
  EXPECT_EQ(world_prompts().size(), 1u) << "sliding out";

  // A use of a prop whose word does nothing still starts the cooldown.
  prop_t* dummy = prop_with("trophy_case");
  snprintf(dummy->hub_text, sizeof dummy->hub_text, "dance");
  accept();
  EXPECT_EQ(s_hub_interact_cooldown, HUB_INTERACT_COOLDOWN);
  walk_away();
  harness_ticks(30);
  EXPECT_EQ(s_hub_interact_cooldown, HUB_INTERACT_COOLDOWN) << "it runs down only while someone stands at a prop";
  snprintf(dummy->hub_text, sizeof dummy->hub_text, "trophy_case");
  stand_at("trophy_case");  // two runs
  // The cooldown starts at 60. Two runs in stand_at and these 57 leave 1.
  harness_ticks(57);
  EXPECT_EQ(s_hub_interact_cooldown, 1);
  EXPECT_TRUE(world_prompts().empty());
  harness_ticks(1);
  EXPECT_EQ(s_hub_interact_cooldown, 0);
  EXPECT_TRUE(world_prompts().empty()) << "the 60th run only counts down";
  harness_ticks(1);
  EXPECT_EQ(world_prompts().size(), 1u);
}

TEST_F(HubInteract, TextsThatDoNothingShowNoPromptAndStartNothing) {
  prop_t* p = prop_with("cutscene(cs_hub_talk)");
  ASSERT_NE(p, nullptr);
  for (const char* text : {"cutscene", "cutscene(cs_hub_talk, cs_hub_talk)", "cutscene(../cs_hub_talk)", "dance"}) {
    // The same prop gets each text in turn through the kept pointer, and stand_at then finds it
    // under its new text.
    snprintf(p->hub_text, sizeof p->hub_text, "%s", text);
    stand_at(text);
    EXPECT_TRUE(world_prompts().empty()) << text;
    accept();
    EXPECT_FALSE(s_cutscene.active) << text;
    EXPECT_FALSE(s_game.transition_active) << text;
    // accept starts the cooldown even for a word that does nothing. Left running, it would hide
    // the next row's prompt and the check would pass for the wrong reason.
    s_hub_interact_cooldown = 0;
  }
}

TEST_F(HubInteract, ACabinetWithItsPartHandsThePlayerToTheGameAndBack) {
  // Bit 1, the part that belongs to arcade_2. Without it the accept would play a cutscene, as the
  // test of the cabinets without parts shows.
  s_game.found_arcade_parts = 2;
  stand_at("arcade_2");
  accept();
  EXPECT_EQ(s_players[0].input_active, 0);
  // Counts from the tick after the one in which the key was pressed, since accept has already run
  // that one. The limit of 100 ends the loop if the mode never comes.
  u32 frames = 0;
  while (s_game.mode != GAME_MODE_ARCADE && frames < 100) harness_ticks(1), ++frames;
  EXPECT_EQ(frames, 31u) << "mode 19 is entered in the 31st frame after the call";
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  EXPECT_TRUE(s_arcade_state.running);
  EXPECT_EQ(s_arcade_state.game, (u32)ARCADE_GAME_KARATE);

  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ESCAPE, false);
  harness_ticks(2);
  ASSERT_TRUE(s_arcade_state.quit_prompt);
  // Moves the prompt's choice from its first entry to the one that quits. The tick after the
  // release keeps this press apart from the accept.
  harness_key(INPUT_KEY_DOWN, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_DOWN, false);
  harness_ticks(1);
  accept();
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_players[0].input_active, 1) << "the hero answers its player again";
  EXPECT_EQ(s_hud_view.shown, 1);
  EXPECT_EQ(s_game.join_allowed, 1);
  EXPECT_EQ(s_music.name_hash, hash_name("mus_hub_velmo_bar")) << "the hub's music";
  EXPECT_TRUE(s_level.level_hub) << "the hub stayed loaded";
}

TEST_F(HubInteract, TheCooldownIsSavedAndTheReaderRefusesWhatPlayCannotMake) {
  prop_t* p = stand_at("trophy_case");
  snprintf(p->hub_text, sizeof p->hub_text, "dance");
  accept();
  harness_ticks(5);
  // The hero still stands at the prop, so all five ticks count and 55 is left, a value that
  // neither a fresh start nor a finished cooldown would give.
  ASSERT_EQ(s_hub_interact_cooldown, HUB_INTERACT_COOLDOWN - 5);
  const std::vector<u8> first = harness_state_bytes();
  // Both values are changed after the save, so only the load can bring them back.
  s_hub_interact_cooldown = 0;
  snprintf(p->hub_text, sizeof p->hub_text, "exit");
  ASSERT_TRUE(harness_state_load(first));
  EXPECT_EQ(s_hub_interact_cooldown, HUB_INTERACT_COOLDOWN - 5);
  EXPECT_STREQ(p->hub_text, "dance") << "the prop's text is part of its record";
  // Saving again must give the same bytes, so nothing was lost or altered on the way through the
  // load.
  EXPECT_EQ(harness_state_bytes(), first);

  for (i32 value : {-1, HUB_INTERACT_COOLDOWN + 1, 0, (i32)HUB_INTERACT_COOLDOWN}) {
    // 7 is a marker that none of the four values equals. When it is still there after a refused
    // read, the reader left the old count alone.
    s_hub_interact_cooldown = 7;
    state_stream_t r = state_stream_reader(&value, 4);
    hub_serialize(&r);
    const bool made_in_play = value >= 0 && value <= HUB_INTERACT_COOLDOWN;
    // The limits themselves, 0 and 60, are accepted. One step outside, at -1 or 61, the stream is
    // marked as overflowed.
    EXPECT_EQ(r.overflow, !made_in_play) << value;
    EXPECT_EQ(s_hub_interact_cooldown, made_in_play ? value : 7) << value;
  }
}

// In the third hub a hero walks onto the arcade part and on to a cabinet while
// its found notice slides in: the count stays at 0, and a state saved there
// replays to the same hash.
TEST_F(HubInteract, InTheThirdHubANoticeComingInAtACabinetLeavesTheCountAtZero) {
  // An ASSERT inside enter leaves only that function, so this wrapper is needed to end the test as
  // well when the hub cannot be entered.
  ASSERT_NO_FATAL_FAILURE(enter(level_id_from_name("BRAWLER_LEVEL_VELMO_BAR_HUB_2")));
  // The part must not be owned yet, or finding its bit set after the walk would prove nothing.
  ASSERT_EQ(s_game.found_arcade_parts & 4u, 0u);

  // Right and up onto the part at (300, 240), then up to arcade_2 at (270, 180).
  i32 lowest = 0;
  const auto walk = [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      // The keys depend on t alone, so any stretch of the walk can be run again from a saved state
      // with the same input.
      harness_key(INPUT_KEY_RIGHT, t < 40);
      harness_key(INPUT_KEY_UP, t < 15 || (t >= 45 && t < 75));
      harness_key(INPUT_KEY_LEFT, t >= 45 && t < 60);
      harness_ticks(1);
      // `lowest` starts at 0, so only a negative count can change it. It is checked after each
      // tick, as a dip could be gone by the end of the walk.
      lowest = s_hub_interact_cooldown < lowest ? s_hub_interact_cooldown : lowest;
    }
  };
  replay_check(150, walk);
  EXPECT_NE(s_game.found_arcade_parts & 4u, 0u) << "the walk picked the part up";
  EXPECT_TRUE(s_hud.notice.active);
  EXPECT_EQ(lowest, 0);
}

// The hero walks up to the cabinets and uses one: the same inputs from the
// same state give the same state, also across a load halfway.
TEST_F(HubInteract, AWalkToACabinetReplaysToOneHash) {
  replay_check(240, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      // Up for 40 ticks, right for 20, then 40 without keys before the single tick with Enter, so
      // the hero is no longer being steered when he uses the prop.
      harness_key(INPUT_KEY_UP, t < 40);
      harness_key(INPUT_KEY_RIGHT, t >= 40 && t < 60);
      harness_key(INPUT_KEY_ENTER, t == 100);
      harness_ticks(1);
    }
  });
  // Either sign will do: a cabinet without its part leaves a cutscene running, and another use may
  // show only as a cooldown. With neither, the replay would have compared nothing but a walk.
  EXPECT_TRUE(s_cutscene.active || s_hub_interact_cooldown > 0) << "the walk reached a prop and used it";
}

}  // namespace
