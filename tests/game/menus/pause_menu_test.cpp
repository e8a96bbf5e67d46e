// The pause menu over a brawler stage: its items and their texts, the wait
// before it takes input, the cursor over the enabled items, resume, quit to
// the main menu, and the tree it draws.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "actors/actor.h"
#include "actors/entity.h"
#include "draw/draw.h"
#include "harness.h"
#include "input/input.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud_state.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "net/net.h"
#include "netplay_test_session.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"

namespace {

// Tests the menu at two levels. Most tests skip the keyboard: they write the owner's pressed
// flags, call pause_menu_update directly and read the result from s_pause_menu, s_game and
// s_players. The last fixture sends real keys through whole ticks instead and walks from one menu
// to the next. Opening starts a wait, counted in settle_ticks, during which input is dropped, so a
// test that steers has to let it pass first. The online tests hang a session of their own on
// s_netplay and set it back to null before they end.
struct edges_t {
  u8 down, up, accept, back;
};

class PauseMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    // Replaces the mode that startup ended in, so each test begins on a running brawler stage.
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    ASSERT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
    // Starts from an empty player table and fills slots 0 and 2. With slot 1 left free, the second
    // player's slot number differs from his place in the order.
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
    join(2, 0);
  }

  // Fills in the player record only and spawns no hero; a test that needs one calls hero_spawn
  // itself. Each call raises the count, so a slot must be joined once.
  void join(i32 slot, i32 device) {
    s_players[slot].joined = 1;
    s_players[slot].device = device;
    s_players[slot].lives = 2;
    ++s_player_count;
  }

  // One menu update with `owner`'s pressed flags set to `e`.
  void step(edges_t e) {
    // Taken before the update, because an update that closes the menu sets the owner back to -1,
    // and the flags below must be cleared on the same player. A menu without an owner is steered
    // through slot 0.
    player_t& p = s_players[s_pause_menu.owner < 0 ? 0 : s_pause_menu.owner];
    p.pressed[PLAYER_ACTION_DOWN] = e.down;
    p.pressed[PLAYER_ACTION_UP] = e.up;
    p.accept_pressed = e.accept;
    p.back_pressed = e.back;
    pause_menu_update();
    // No tick runs here to refresh the flags, so one left set would act again in the next update.
    p.pressed[PLAYER_ACTION_DOWN] = p.pressed[PLAYER_ACTION_UP] = 0;
    p.accept_pressed = p.back_pressed = 0;
  }

  // Opens for `owner` and lets the menu settle until it takes input. Online
  // the owner's request is recorded as the pause step records it.
  void open_settled(i32 owner) {
    pause_menu_open(owner);
    // One bit for each slot: owner 2 sets 0b100. An owner of -1 has no bit and must not reach the
    // shift.
    if (s_netplay && owner >= 0) s_pause_menu.online_requests |= (u8)(1u << owner);
    while (s_pause_menu.settle_ticks < (i32)PAUSE_SETTLE_TICKS) step({});
  }
};

TEST_F(PauseMenu, ItemFourQuitsForTheFirstPlayerAndLeavesForTheOthers) {
  pause_menu_open(0);
  EXPECT_STREQ(s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text, locale_get("str_quit"));
  EXPECT_FALSE(s_pause_menu.items[PAUSE_ITEM_ONLINE].enabled) << "offline there is no online item";
  EXPECT_TRUE(s_pause_menu.items[PAUSE_ITEM_RESUME].enabled);
  pause_menu_close();
  // A menu opened without an owner gets the same text as the first player's.
  pause_menu_open(-1);
  EXPECT_STREQ(s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text, locale_get("str_quit"));
  pause_menu_close();
  pause_menu_open(2);
  EXPECT_STREQ(s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text, locale_get("str_leave"));
  // Offline, opening the menu sets the game's own paused flag; online that flag stays 0.
  EXPECT_EQ(s_game.paused, 1);
}

TEST_F(PauseMenu, InputWaitsUntilTheMenuHasSettled) {
  pause_menu_open(0);
  // Down is pressed in every update of the wait. With a wait of 11, updates 0 to 10 drop it and
  // the twelfth is the first to move the cursor.
  for (i32 i = 0; i < (i32)PAUSE_SETTLE_TICKS; ++i) {
    step({1, 0, 0, 0});
    ASSERT_EQ(s_pause_menu.cursor, 0) << "update " << i;
  }
  step({1, 0, 0, 0});
  EXPECT_EQ(s_pause_menu.cursor, 1);
  pause_menu_close();
  pause_menu_open(0);
  // The cursor would move here if settle_ticks had kept its count from the first opening.
  step({1, 0, 0, 0});
  EXPECT_EQ(s_pause_menu.cursor, 0) << "a close starts the wait again";
}

TEST_F(PauseMenu, TheCursorSkipsTheDisabledItemAndStopsAtTheEnds) {
  open_settled(2);
  step({0, 1, 0, 0});
  EXPECT_EQ(s_pause_menu.cursor, 0) << "no wrap-around at the top";
  // Item 3, the online one, is disabled offline, so the cursor goes from 2 to 4. The fourth press
  // finds nothing below and stays.
  const i32 downs[] = {1, 2, 4, 4};
  for (i32 expected : downs) {
    step({1, 0, 0, 0});
    EXPECT_EQ(s_pause_menu.cursor, expected);
  }
  // cursor_slot counts the enabled items alone: items 0, 1, 2 and 4 take slots 0 to 3.
  EXPECT_EQ(s_pause_menu.cursor_slot, 3);
  step({0, 1, 0, 0});
  EXPECT_EQ(s_pause_menu.cursor, 2) << "up from leave skips the online item";
  EXPECT_EQ(s_pause_menu.cursor_slot, 2);
  step({0, 0, 0, 1});
  EXPECT_EQ(s_pause_menu.open, 1) << "cancel alone does nothing";
  step({0, 0, 1, 1});
  EXPECT_EQ(s_pause_menu.open, 1) << "accept with cancel does nothing";
}

TEST_F(PauseMenu, ResumeClosesAndOnlyTheOwnerSteers) {
  open_settled(2);
  // Written by hand because step() sets the flags of the owner, who is player 2 here.
  s_players[0].pressed[PLAYER_ACTION_DOWN] = 1;
  pause_menu_update();
  s_players[0].pressed[PLAYER_ACTION_DOWN] = 0;
  EXPECT_EQ(s_pause_menu.cursor, 0) << "another player's input does not steer";
  // The cursor is still on item 0, so this accept resumes the game.
  step({0, 0, 1, 0});
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_EQ(s_game.paused, 0);
  EXPECT_EQ(s_pause_menu.owner, -1);
}

TEST_F(PauseMenu, QuitSwitchesToTheMainMenu) {
  open_settled(0);
  // Three presses are enough offline: the cursor goes 1, 2, 4.
  for (i32 i = 0; i < 3; ++i) step({1, 0, 0, 0});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  step({0, 0, 1, 0});
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_MAIN_MENU) << "the star transition enters the new mode at once";
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_STAR);
  EXPECT_EQ(s_game.transition_frames, 60);
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  EXPECT_EQ(s_pause_menu.open, 0) << "the mode change closes the menu";
  EXPECT_EQ(s_game.paused, 0);
}

// Online the fourth item lists the players; a second player's leave goes
// out as this machine's command word; the first player's quit shows the
// notice while the session leaves. Neither resumes the game here.
// Online the first local player of each machine quits, whatever his slot,
// and every other player leaves.
TEST_F(PauseMenu, OnlineTheFirstLocalPlayerOfAMachineQuitsAndTheOthersLeave) {
  test_netplay_session_t online;
  netplay_session_t* session = online.session;
  s_netplay = session;
  session->peer_count = 1;
  // Peer 0 carries this machine's own id, which makes its local map the one the menu goes by.
  session->peers[0].identity = s_net->own_id;
  session->peers[0].colour_bits = 0x12;  // this machine plays blue and yellow
  // The low bits of an entry hold a slot: entry 0 is slot 1 and entry 1 is slot 4, the same two
  // bits that are set in 0x12.
  session->peers[0].local_map[0] = {(u8)(NETPLAY_MAP_USED | 1), (i8)PLAYER_DEVICE_KEYBOARD};
  session->peers[0].local_map[1] = {(u8)(NETPLAY_MAP_USED | 4), 0};
  struct row_t {
    i32 owner;
    const char* text;
  };
  // Slot 0, who would quit offline, is not in this machine's map and leaves. Slot 1 is entry 0 and
  // quits, and so does a menu without an owner.
  for (const row_t& r : {row_t{1, "str_quit"}, row_t{4, "str_leave"}, row_t{0, "str_leave"}, row_t{-1, "str_quit"}}) {
    pause_menu_open(r.owner);
    EXPECT_STREQ(s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text, locale_get(r.text)) << r.owner;
    pause_menu_close();
  }
  // A mode change takes the menu and this machine's request away.
  pause_menu_open(4);
  // Online the pause is a request bit for the slot and not s_game.paused, so game_is_paused needs
  // this bit to be set.
  s_pause_menu.online_requests |= 1u << 4;
  ASSERT_TRUE(game_is_paused());
  // Called directly, so the cleaning up is checked without a new mode being started.
  game_leave_mode(GAME_MODE_MAIN_MENU, GAME_MODE_BRAWLER);
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_FALSE(game_is_paused());
  // The session belongs to the local `online`, so the global pointer is cleared before that object
  // goes away.
  s_netplay = nullptr;
}

TEST_F(PauseMenu, OnlineTheItemsListThePlayersLeaveByCommandAndQuitLeavesTheLobby) {
  test_netplay_session_t online;
  netplay_session_t* session = online.session;
  s_netplay = session;
  const net_id_t own = s_net->own_id;
  // Gives this machine a fixed id for the test; the real one is put back at the end. It has to be
  // set before peer 0 copies it.
  s_net->own_id = net_id_make(NET_ID_OFFLINE, 77);
  session->peer_count = 1;
  session->peers[0].identity = s_net->own_id;
  session->peers[0].colour_bits = 0x5;
  // Entry 0 is slot 0 and entry 1 is slot 2, which are the players that SetUp joined and the bits
  // set in 0x5.
  session->peers[0].local_map[0] = {(u8)(NETPLAY_MAP_USED | 0), (i8)PLAYER_DEVICE_KEYBOARD};
  session->peers[0].local_map[1] = {(u8)(NETPLAY_MAP_USED | 2), 0};
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  session->frames_advanced = 1;  // a later frame of the tick: the owner's action flags steer

  open_settled(0);
  EXPECT_TRUE(game_is_paused());
  EXPECT_EQ(s_game.paused, 0) << "online the game runs on under the menu";
  EXPECT_TRUE(s_pause_menu.items[PAUSE_ITEM_ONLINE].enabled);
  // Online item 3 is enabled, so three presses stop on it and not on the leave item as they do
  // offline.
  for (i32 i = 0; i < 3; ++i) step({1, 0, 0, 0});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_ONLINE);
  step({0, 0, 1, 0});
  EXPECT_EQ(s_online_player_list.open, 1);
  EXPECT_EQ(s_online_player_list.player, 0);
  // Both local players of the single peer are listed.
  EXPECT_EQ(s_online_player_list.count, 2);
  online_player_list_close();

  // Closing the list does not start the wait again; the next press is read at once.
  step({1, 0, 0, 0});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  step({0, 0, 1, 0});
  EXPECT_EQ(s_online_notice.open, 1) << "the first player quits";
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_SHUTDOWN);
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_FALSE(game_is_paused()) << "hidden, and the request gone with it";
  online_notice_close();
  EXPECT_EQ(s_online_notice.open, 0);
  pause_menu_close();

  open_settled(2);
  // One press more than offline, because the online item is now a stop on the way: 1, 2, 3, 4.
  for (i32 i = 0; i < 4; ++i) step({1, 0, 0, 0});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  step({0, 0, 1, 0});
  // The word counts entries of the local map and not slots, so slot 2 adds 1 and not 2.
  EXPECT_EQ(session->pending_command, NETPLAY_COMMAND_LEAVE_FIRST + 1) << "slot 2 is local entry 1";
  // The leave goes out as a command, so the record of player 2 must still be untouched here.
  EXPECT_EQ(s_players[2].device, 0) << "the advance removes the player, on every machine alike";
  pause_menu_close();
  s_net->own_id = own;
  s_netplay = nullptr;
}

TEST_F(PauseMenu, TheMenuDrawsItsEnabledItemsWithTheSelectionBox) {
  open_settled(0);
  // The tree is built by an update, so one has to run before its elements are counted.
  step({1, 0, 0, 0});
  const ui_ctx_t* ui = s_pause_menu.ui;
  ASSERT_NE(ui, nullptr);
  i32 boxes = 0, items = 0;
  for (u32 i = 0; i < ui->count; ++i) {
    boxes += strcmp(ui->elements[i].name, "selection_box") == 0 ? 1 : 0;
  }
  for (const pause_item_t& item : s_pause_menu.items) items += item.enabled;
  EXPECT_EQ(boxes, 1);
  // Four of the five items, as the online one is off.
  EXPECT_EQ(items, 4);
  EXPECT_GT(ui->count, 8u);

  pause_menu_close();
  // The tree stays in place after the close, so an update that built anything would change this
  // count.
  const u32 drawn = ui->count;
  pause_menu_update();
  EXPECT_EQ(ui->count, drawn) << "a closed menu builds nothing";
}

// A game that ticks without drawing a frame (a slow frame's catch-up, a rollback's replayed frames, or a
// long stretch of them) keeps only the tick's own material copies: paused for longer than the material
// table has room for copies, the menu still has its header's.
TEST_F(PauseMenu, PausedForLongWithoutAFrameDrawnTheHeaderKeepsItsMaterialCopy) {
  pause_menu_open(0);
  const render2d_t* r = s_draw.renderer;
  ASSERT_NE(r, nullptr);
  harness_ticks(2);
  // The number of copies a tick ends with. It has to stay the same however many ticks follow
  // without a frame.
  const u32 one_tick = r->materials.clone_count;
  EXPECT_GE(one_tick, 1u) << "the header's copy";
  // If each tick left even one copy behind, this many would need more room than the table's
  // MATERIAL_CAPACITY entries.
  harness_ticks(MATERIAL_CAPACITY + 100);
  EXPECT_EQ(s_pause_menu.open, 1);
  EXPECT_EQ(r->materials.clone_count, one_tick);
  EXPECT_GE(s_pause_menu.header_material, 0);
  pause_menu_close();
}

}  // namespace

namespace {

// Counts elements by exact name in the tree of the latest update, so a step() has to come between
// a change to the game state and the count.
i32 named(const char* name) {
  const ui_ctx_t* ui = s_pause_menu.ui;
  i32 n = 0;
  for (u32 i = 0; i < ui->count; ++i) n += strcmp(ui->elements[i].name, name) == 0 ? 1 : 0;
  return n;
}

TEST_F(PauseMenu, TheGoalsPanelChecksOffTheMetGoalsAndLeavesOutSecretsWhenThereAreNone) {
  const i32 p = 3;
  s_game.progress = p;
  s_game.save_slot = -1;  // no slot: no goal of the slot is met
  // The secrets goal needs every bit set here to be found. 0b101 is contained in the found 0b111
  // and 0b1 in 0b1, so it is met; the extra found bit does no harm.
  s_game.level_contents[p] = {0b101, 0, 0b1};
  s_game.found_collectables = 0b111;
  s_game.found_arcade_parts = 0b1;
  pause_menu_open(0);
  // Set after the opening, because pause_menu_open takes the flag from the level record and would
  // overwrite it.
  s_pause_menu.has_goals = 1;
  // The panel is built during the wait too, so a single update is enough and nothing has to
  // settle.
  step({});
  EXPECT_EQ(named("goal_met"), 1) << "every secret found";
  EXPECT_EQ(named("goal_open"), 2) << "no lives lost and the S rank, without a slot";

  // One part missing is enough to reopen the secrets goal: the counts go from 1 met and 2 open to
  // 0 and 3.
  s_game.found_arcade_parts = 0;
  step({});
  EXPECT_EQ(named("goal_met"), 0);
  EXPECT_EQ(named("goal_open"), 3);

  // With nothing to find the secrets row is left out altogether and not shown as met, so 3 rows
  // become 2.
  s_game.level_contents[p] = {};
  step({});
  EXPECT_EQ(named("goal_met") + named("goal_open"), 2) << "a level without secrets has two rows";

  s_pause_menu.has_goals = 0;
  step({});
  EXPECT_EQ(named("goal_met") + named("goal_open"), 0) << "no panel on a stage without goals";
}

TEST_F(PauseMenu, TheGoalsFlagComesFromTheLevelRecordBeingPlayed) {
  s_game.resume_mode = GAME_MODE_BRAWLER;
  // An id that no level has, so the lookup finds no record.
  s_game.brawler_level = -12345;
  pause_menu_open(0);
  EXPECT_EQ(s_pause_menu.has_goals, 0) << "no record, no goals";
  pause_menu_close();
  s_game.brawler_level = LEVEL_BRAWLER_CANYON;
  // The record is changed in the level table itself, since each opening reads the flag from there;
  // the cast removes the const that the lookup adds.
  level_record_t* record =
      const_cast<level_record_t*>(level_record_find(&s_level_table, level_name_from_id(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON)));
  ASSERT_NE(record, nullptr);
  // Both values are tried, so neither can pass just by being what the menu held before.
  for (u8 flag : {1, 0}) {
    record->has_goals = flag;
    pause_menu_open(0);
    EXPECT_EQ(s_pause_menu.has_goals, flag);
    pause_menu_close();
  }
}

}  // namespace

namespace {

TEST_F(PauseMenu, ASecondPlayerLeavesTheStageAndTheGameResumes) {
  s_players[2].colour = 1;
  hero_t* h = hero_spawn(2, 200, 0, 150, 0, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(s_hero_pool.lookup(s_players[2].hero), h);
  // Noted now, because the leave frees the hero and `h` must not be read after it.
  const entity_handle_t handle = actor_entity(&h->actor);
  const u32 world = s_world_entities.count;
  const u32 players = s_player_count;
  // Any value other than 0 will do, so that the zero expected after the leave shows the HUD slot
  // was cleared.
  s_hud.shown_health[2] = 50;

  open_settled(2);
  ASSERT_STREQ(s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text, locale_get("str_leave"));
  for (i32 i = 0; i < 3; ++i) step({1, 0, 0, 0});
  step({0, 0, 1, 0});

  EXPECT_EQ(s_game.paused, 0) << "the others play on";
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
  // The upper 32 bits of the entity handle are the hero's handle in the pool, and looking up a
  // freed record gives null.
  EXPECT_EQ(s_hero_pool.lookup((u32)(handle >> 32)), nullptr) << "the hero's record is freed";
  EXPECT_EQ(s_world_entities.count, world - 1);
  // The count alone could hide the wrong entity being removed, so each remaining handle is
  // compared too.
  for (u32 i = 0; i < s_world_entities.count; ++i) EXPECT_NE(s_world_entities.handles[i], handle);
  EXPECT_EQ(s_players[2].joined, 0);
  EXPECT_EQ(s_players[2].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(s_player_count, players - 1);
  EXPECT_EQ(s_hud.shown_health[2], 0);
  EXPECT_EQ(s_hud.slot_mark[2], -1);
  EXPECT_EQ(s_players[0].joined, 1) << "the first player stays";
}

TEST_F(PauseMenu, APlayerLeavingAHubLeavesTheCivilianOfHisColourWhereHeStood) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_FIRST_HUB + 1, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_TRUE(s_level.level_hub);
  s_players[2].colour = 1;
  hero_t* h = hero_spawn(2, 200, 0, 150, 0, 0);
  ASSERT_NE(h, nullptr);
  h->actor.facing = 1;
  // A copy, because the hero's record is gone once the player has left.
  const vec3 stood = h->actor.pos;
  const i32 blue = prop_type_find("npc_orsen");
  ASSERT_GE(blue, 0) << "the blue hero's civilian";
  // Collects the props of that one type on each call, so the same search can run before and after
  // the leave.
  auto civilians = [blue] {
    std::vector<const prop_t*> found;
    s_prop_pool.walk([&](prop_t* p) {
      if (p->type_index == blue) found.push_back(p);
    });
    return found;
  };
  // The hub may already have such a civilian, so the test looks for one more and not for exactly
  // one.
  const size_t before = civilians().size();

  open_settled(2);
  // The cursor stops at the last item, so a press too many does no harm.
  for (i32 i = 0; i < 4; ++i) step({1, 0, 0, 0});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  step({0, 0, 1, 0});

  const std::vector<const prop_t*> after = civilians();
  ASSERT_EQ(after.size(), before + 1);
  // Relies on the walk meeting the new prop last.
  const prop_t* c = after.back();
  EXPECT_EQ(c->actor.pos.x, stood.x);
  EXPECT_EQ(c->actor.pos.y, stood.y);
  EXPECT_EQ(c->actor.pos.z, stood.z);
  EXPECT_EQ(c->actor.facing, 1);
  EXPECT_EQ(s_players[2].joined, 0);
}

}  // namespace

namespace {

// A new player's route through the pause menu of the tutorial stage, keys
// only: pause, read the move list, change the window size and full screen in
// the options, and quit to the main menu.
class PauseRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  }
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    // Longer than the pause menu's 11 updates and the options menu's OPTIONS_SETTLE_UPDATES, so
    // the next press is read even when this one opened or closed a menu.
    harness_ticks(14);  // past the menus' waits
  }
};

TEST_F(PauseRoute, MoveListOptionsAndQuit) {
  // Windowed from the start, because the window size row is hidden in full screen and the route
  // has to reach it.
  s_fullscreen = 0;
  s_window_scale = 2;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  harness_ticks(30);
  press(INPUT_KEY_ESCAPE);
  ASSERT_TRUE(s_pause_menu.open);
  ASSERT_TRUE(s_game.paused);

  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_ENTER);
  ASSERT_TRUE(s_move_list.is_open) << "the move list";
  press(INPUT_KEY_DOWN);
  EXPECT_EQ(s_move_list.scroll, 1);
  press(INPUT_KEY_ESCAPE);
  EXPECT_FALSE(s_move_list.is_open);
  EXPECT_TRUE(s_pause_menu.open) << "cancel leaves the pause menu in charge";

  // The pause cursor stayed on the move list, item 2, while that was open; one up is the options.
  press(INPUT_KEY_UP);
  press(INPUT_KEY_ENTER);
  ASSERT_TRUE(s_options_menu.open) << "the options";
  EXPECT_FALSE(s_options_menu.items[OPTIONS_CREDITS].visible);
  // The hidden credits row lies below these rows, so the window size is five presses down from the
  // music.
  for (i32 i = 0; i < 5; ++i) press(INPUT_KEY_DOWN);
  ASSERT_EQ(s_options_menu.selected, OPTIONS_WINDOW_SIZE);
  press(INPUT_KEY_RIGHT);
  EXPECT_EQ(s_window_scale, 3);
  press(INPUT_KEY_UP);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_fullscreen, 1);
  // Turning full screen on hides the window size row but leaves the cursor where it is, so a
  // second Enter turns it off again.
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_fullscreen, 0);
  press(INPUT_KEY_ESCAPE);
  EXPECT_FALSE(s_options_menu.open);
  ASSERT_TRUE(s_pause_menu.open);

  // The cursor is still on the options, item 1: it goes to 2 and then past the disabled online
  // item to 4.
  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_DOWN);
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  // Pressed for a single tick and not through press(), so the transition is read as soon as it has
  // started.
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_STAR);
  EXPECT_EQ(s_game.transition_frames, 60);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; }));
  EXPECT_FALSE(s_pause_menu.open) << "leaving the stage closed it";
}

}  // namespace
