// The online session's side of this machine: starting a session with the
// game's callbacks, the local players' input bytes, whether another local pad
// may join, and the players left without a hero after a rewind.
#include <string.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "menus/menus.h"
#include "online/netplay.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

// ---- starting a session -------------------------------------------------------------

void netplay_session_start(i32 device, u32 kind) {
  // No user pointer is needed, since both callbacks ignore theirs.
  const netplay_callbacks_t callbacks = {nullptr, netplay_read_pad_input, netplay_local_join_allowed};
  // The keyboard's -2 travels as 0xFFFFFFFE in the unsigned device field and is -2 again once
  // converted back to i32.
  const netplay_start_t start = {kind, (u32)device, s_net_frame_delay, s_net_max_prediction, &callbacks};
  s_netplay = netplay_session_create(&start);
}

netplay_session_t* netplay_session_get() { return s_netplay; }

// ---- local input --------------------------------------------------------------------

static bool netplay_key_pressed(u32 key) { return s_input->keys[key] && !s_input->previous_keys[key]; }

// Leaving early keeps the bytes as the session cleared them, which is an input with nothing held
// or pressed. The flag byte is started from out[4] for the same reason, and bytes 5 to 7 are not
// touched.
void netplay_read_pad_input(netplay_session_t*, i32, i32 device, u8* out, void*) {
  if (!platform_window_in_front() || game_is_paused()) return;
  u32 word = 0;
  u8 flags = out[4];
  if (device == PLAYER_DEVICE_KEYBOARD) {
    word = input_word_from_keyboard();
    const bool alt = s_input->keys[INPUT_KEY_LEFT_ALT] || s_input->keys[INPUT_KEY_RIGHT_ALT];
    // Enter counts only without Alt, so Alt+Enter is no accept; Space counts either way.
    if (netplay_key_pressed(INPUT_KEY_SPACE) || (!alt && netplay_key_pressed(INPUT_KEY_ENTER))) flags |= NETPLAY_EDGE_ACCEPT;
    if (netplay_key_pressed(INPUT_KEY_ESCAPE)) flags |= NETPLAY_EDGE_BACK | NETPLAY_EDGE_PAUSE;
  } else {
    // A device outside the pad range becomes -1 here, so the port lookup never sees it and the
    // edge test below is skipped.
    const i32 index = device >= 0 && device < INPUT_PAD_COUNT ? input_pad_index_of_port(device) : -1;
    word = input_word_from_pad(index);
    if (index >= 0) {
      const input_pad_t* pad = &s_input->pads[s_input->allocated[index]];
      // Bits set now and clear in the previous state: 0110 now after 0010 before leaves 0100, the
      // one new press.
      const u32 went_down = pad->current.buttons & ~pad->previous.buttons;
      if (went_down >> INPUT_BUTTON_MENU_ACCEPT & 1) flags |= NETPLAY_EDGE_ACCEPT;
      if (went_down >> INPUT_BUTTON_MENU_BACK & 1) flags |= NETPLAY_EDGE_BACK;
      if (went_down >> INPUT_BUTTON_START & 1) flags |= NETPLAY_EDGE_PAUSE;
    }
  }
  memcpy(out, &word, sizeof word);
  out[4] = flags;
}

bool netplay_local_join_allowed(netplay_session_t*, void*) {
  // One true condition is enough to refuse. Snapshots count only in brawler mode. The last test
  // keeps a hero free for the newcomer: with 4 unlocked and 4 playing, 4 >= 4 refuses.
  const bool refused = (s_game.mode == GAME_MODE_BRAWLER && s_snapshots_on) || s_rewinding || s_game.transition_active ||
                       s_game.cutscene_freeze || results_active() || !platform_window_in_front() ||
                       s_hud_speed_run.active || popup_is_active() ||
                       (i32)s_player_count >= s_game.num_unlocked_vigilors;
  return !refused && s_game.join_allowed != 0;
}

// ---- players left without a hero ----------------------------------------------------

static entity_handle_t netplay_hero_entity(u32 hero) { return (u64)ENTITY_HERO | (u64)hero << 32; }

// Works in two passes: first slots whose hero is gone, then heroes whose slot is not theirs. The
// second reads the slots as the first left them.
void netplay_remove_departed_players() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t* p = &s_players[slot];
    // A player marked out keeps the slot even though the hero no longer exists.
    if (!p->joined || !p->hero || p->out || s_hero_pool.lookup(p->hero)) continue;
    // Must come before the memset, which wipes the hero handle this entity is built from.
    handle_list_remove(&s_world_entities, netplay_hero_entity(p->hero));
    // The count as the slot gives it up: never below 0, never above the six slots.
    s_player_count = s_player_count == 0 ? 0 : s_player_count - 1 > PLAYER_COUNT ? PLAYER_COUNT : s_player_count - 1;
    memset(p, 0, sizeof *p);
    // Set after the clear, which would otherwise undo both this and the flag below.
    p->device = PLAYER_DEVICE_NONE;
    p->reserved_flag = 1;
    hud_slot_clear(slot);
  }

  // Heroes that no slot owns: collected first, then each taken off the world list and freed.
  u32 orphans[HERO_POOL_CAPACITY];
  u32 orphan_count = 0;
  s_hero_pool.walk([&](hero_t* hero) {
    const i32 slot = hero->slot;
    // The range is tested before slot is used as a subscript. A hero naming slot 2 while that slot
    // holds another handle is an orphan too.
    if ((slot < 0 || slot >= (i32)PLAYER_COUNT || s_players[slot].hero != hero->actor.handle) &&
        orphan_count < HERO_POOL_CAPACITY) {
      orphans[orphan_count++] = hero->actor.handle;
    }
  });
  for (u32 i = 0; i < orphan_count; ++i) {
    // The list entry goes first, so the world list does not keep a handle to a freed hero.
    handle_list_remove(&s_world_entities, netplay_hero_entity(orphans[i]));
    s_hero_pool.free(s_hero_pool.lookup(orphans[i]));
  }
}
