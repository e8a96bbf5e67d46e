// The HUD's per-tick cost in the running game on the recording backend: six
// playing frames at full meters (their charge sparks on), two boss bars, a
// sliding found notice and the speed run's stage-time overlay; and one
// registration of the action glyphs over the loaded fonts, which runs on every
// input update while a key is held and a pad is active.
#include <benchmark/benchmark.h>

#include "actors/entity.h"
#include "draw/draw.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "harness.h"
#include "hud/action_glyphs.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "save/goals.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

void busiest_hud() {
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.num_unlocked_vigilors = 6;
  players_reset();
  actor_pools_clear();
  hud_reset();
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t& p = s_players[slot];
    p.device = slot;
    p.joined = 1;
    p.colour = (u32)slot;
    p.lives = 2;
    p.health = 100.0f;
    p.super = 200.0f;
    p.score_total = 123456;
    s_hud.activation_frame[slot] = 7;
    s_hud.shown_health[slot] = 100.0f;
    s_hud.lives_flash[slot] = 100;
  }
  s_player_count = PLAYER_COUNT;
  for (i32 i = 0; i < 2; ++i) {
    enemy_t* e = s_enemy_pool.lookup(s_enemy_pool.alloc());
    e->actor.alive = 1;
    e->boss_flag = 1;
  }
  s_hud_view.shown = 1;
  s_hud.shown_ticks = 1;
  s_hud_speed_run.active = 1;
  s_game.progress_max = (i32)s_game.story_length - 1;
}

void BM_HudUpdate(benchmark::State& state) {
  start();
  busiest_hud();
  render_list_t* hud = render_queue_get(HUD_QUEUE);
  render_list_t* overlay = render_queue_get(HUD_OVERLAY_QUEUE);
  for (auto _ : state) {
    if (!s_hud.notice.active) hud_found_notice_show(0, 5);
    hud_update();
    hud_boss_bar_draw(22, 0.5f, 0);
    hud_boss_bar_draw(14, 0.8f, 0);
    hud_stage_time_overlay();
    ++s_game.frame;
    // What the frame would draw; the lists and the spark pool start empty again.
    render_list_clear(hud);
    render_list_clear(overlay);
    if (s_game.frame % 1024 == 0) fx_pools_reset();
  }
  // The placeholder story has few stages, so the overlay holds fewer than its eight rows.
  const i32 stages = level_stage_number(s_game.progress_max);
  state.counters["overlay_rows"] = stages + 1 < 8 ? stages + 1 : 8;
  s_hud_speed_run.active = 0;
  s_game.mode = GAME_MODE_LOGOS;
}
BENCHMARK(BM_HudUpdate);

void BM_ActionGlyphsRegister(benchmark::State& state) {
  start();
  for (auto _ : state) action_glyphs_register();
}
BENCHMARK(BM_ActionGlyphsRegister);

}  // namespace
