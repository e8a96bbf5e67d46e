// The cabinets' start from the hub and its end: who plays which game, the
// hub frozen underneath while it runs, and the playing slot handed back.
#include "actors/actor.h"
#include "actors/entity.h"
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "arcade/karate_game.h"
#include "arcade/space_game.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "players/players.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/state_sections.h"

arcade_state_t s_arcade_state;

namespace {

// The karate game has no set-up of its own besides its level reset.
void karate_setup() {
  arcade_seed_from_time();
  arcade_karate_t& k = s_karate;
  k.state = KARATE_TITLE, k.tick = 0;
  k.high_score = arcade_get_high_score(ARCADE_GAME_KARATE);
  k.broken = 0;
  arcade_karate_reset_level(true);
}

}  // namespace

void arcade_start(u32 game, hero_t* hero) {
  if (!hero || hero->slot < 0 || hero->slot >= (i32)PLAYER_COUNT) {
    LOG_WARN(g_log_game, "arcade game %u not started: the hero has no player slot", game);
    return;
  }
  player_t* player = &s_players[hero->slot];
  player->input_active = 0;  // the hero no longer answers its player
  actors_reset_to_idle();
  hud_set_visible(0);
  players_set_join_allowed(0);
  music_stop();

  s_arcade_state.active = 1;
  s_arcade_state.quit_prompt = 0;
  s_arcade_state.running = 0;
  s_arcade_state.game = game;
  s_arcade_state.context = player;
  s_arcade_state.hero = hero;
  s_arcade_state.slot = hero->slot;
  switch (game) {
    case ARCADE_GAME_DRIVE: arcade_drive_init(); break;
    case ARCADE_GAME_KARATE: karate_setup(); break;
    case ARCADE_GAME_SPACE: arcade_space_init(); break;
    default: break;  // no game: the arcade mode runs no frame, and pause and the prompt lead back
  }
  game_set_mode(GAME_MODE_ARCADE, 0, TRANSITION_PIXELATE, 60);
}

void arcade_enter() {
  s_arcade_state.running = 1;
  // The slot's flag also gates the refresh of its inputs, which the game reads;
  // its hero is not run in this mode.
  if (s_arcade_state.active && s_arcade_state.slot >= 0) s_players[s_arcade_state.slot].input_active = 1;
}

void arcade_end() {
  s_arcade_state.active = 0;
  s_arcade_state.running = 0;
  s_arcade_state.quit_prompt = 0;
  s_arcade_state.context = nullptr;
  s_arcade_state.hero = nullptr;
}

void arcade_player_back_in_play() {
  const i32 slot = s_arcade_state.slot;
  if (slot >= 0 && slot < (i32)PLAYER_COUNT) s_players[slot].input_active = 1;
  s_arcade_state.slot = -1;
}

// The cabinets' place in the whole-state stream, after the hub they run over:
// who plays which game and the quit prompt. The records the block points at
// come back from the playing slot. The cabinet games' own play, which runs on
// their own random numbers, is not part of the game state.
void arcade_serialize(state_stream_t* s) {
  arcade_state_t a = s_arcade_state;
  state_sync(s, &a.active, 1);
  state_sync(s, &a.quit_prompt, 1);
  state_sync(s, &a.running, 1);
  state_sync(s, &a.quit_closed, 1);
  state_sync(s, &a.game, 4);
  state_sync(s, &a.slot, 4);
  state_sync(s, &a.quit_frames, 4);
  state_sync(s, &a.quit_selection, 4);
  if (!state_reading(s)) return;
  if (!state_check(s, a.active <= 1 && a.quit_prompt <= 1 && a.running <= 1 && a.quit_closed <= 1 && a.slot >= -1 &&
                          a.slot < (i32)PLAYER_COUNT && a.quit_frames >= 0 && a.quit_selection >= 0 &&
                          a.quit_selection <= 1 && (!a.active || a.slot >= 0))) {
    return;
  }
  if (!state_committing(s) || s->overflow) return;
  a.context = a.active ? &s_players[a.slot] : nullptr;
  a.hero = a.active ? s_hero_pool.lookup(s_players[a.slot].hero) : nullptr;
  s_arcade_state = a;
}
