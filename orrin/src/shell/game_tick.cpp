/*
 * Runs the game's tick: start-up loading alone while it lasts, then the online session, the
 * frame's updates and the composition of the picture. game_frame steps the transition first, then
 * input and cutscenes, then the update the mode table holds for s_game.mode, and after it the
 * menus, sounds and clocks. The steps talk through s_game, whose paused, transition_active and
 * cutscene_freeze flags decide what moves and which pictures are shown. In the brawler each frame
 * also feeds the rewind and plays it back. An ended online session leaves its end code behind
 * until no transition runs, and only then does the game switch to the menus.
 */
#include "shell/game_tick.h"

#include <string.h>

#include "actors/actors.h"
#include "arcade/arcade.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero_voices.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "net/net.h"
#include "online/netplay.h"
#include "online/netplay_session.h"
#include "particles/particles.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render/draw_routines.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/app.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/rumble.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

const u32 WHITE = 0xFFFFFFFF;
const u32 COMPOSE_QUEUE = 9;  // drawn into render target 6, the composed game picture

// ---- the mode table -----------------------------------------------------------------

void mode_main_menu() {
  main_menu_update();
  save_slots_update();
  camera_shake_update();
  super_scaler_tick();
}

void mode_online_menu() {
  online_menu_update();
  camera_shake_update();
  super_scaler_tick();
}

// Declared ahead for mode_brawler; the definition stands with the rest of the time device.
void time_device_step();

// The time device comes last, so its snapshot holds the finished frame and a restored step is not
// moved on by the updates. While the game is paused the world update returns by itself, and the
// other steps still run.
void mode_brawler() {
  hud_update();
  camera_update();
  brawler_world_update();
  pause_update();
  continue_screen_update();
  time_device_step();
}

void mode_vehicle() {
  hud_update();
  camera_shake_update();
  super_scaler_tick();
  pause_update();
  continue_screen_update();
  // In vehicle mode snapshots are recorded on this level alone, and this update plays none of them
  // back.
  if (super_scaler_current_level() == SUPER_SCALER_LEVEL_CITY_EASY) rewind_push_snapshot(REWIND_SNAPSHOT_LIMIT, true);
}

// On a stage that is not a hub no cabinet game runs: only the pause handling.
void mode_arcade() {
  if (s_level.level_hub && s_arcade_state.active) {
    // While the quit question is open the cabinet game is not stepped, so it stands still until
    // the answer.
    if (s_arcade_state.quit_prompt) {
      arcade_rage_quit_update();
    } else if (s_arcade_state.running) {
      arcade_game_frame(s_arcade_state.game, 3, s_game.dt, s_arcade_state.context);
    }
  }
  pause_update();
  // Cleared after pause_update, so a mark set earlier in the frame lasts through the pause
  // handling and is gone in the next frame.
  s_arcade_state.quit_closed = 0;
}

void mode_menu_background(void (*screen)()) {
  screen();
  camera_shake_update();
  super_scaler_tick();
}

void mode_game_over() { mode_menu_background(game_over_update); }
// The lambda captures nothing, as s_game is global, and so converts to the plain function pointer
// the helper takes.
void mode_credits() { mode_menu_background([] { credits_update(s_game.dt); }); }

typedef void (*mode_update_fn)();

struct mode_row_t {
  u32 mode;
  mode_update_fn update;
};

// Modes without a row run no update of their own.
const mode_row_t k_mode_updates[] = {
    {GAME_MODE_TITLE, title_screen_update},
    {GAME_MODE_MAIN_MENU, mode_main_menu},
    {GAME_MODE_ONLINE_MENU, mode_online_menu},
    {GAME_MODE_BONUS, bonus_menu_update},
    {GAME_MODE_SPEED_RUN_MENU, speed_run_menu_update},
    {GAME_MODE_GALLERY, gallery_update},
    {GAME_MODE_BRAWLER, mode_brawler},
    {GAME_MODE_VEHICLE, mode_vehicle},
    {GAME_MODE_ARCADE, mode_arcade},
    {GAME_MODE_GAME_OVER, mode_game_over},
    {GAME_MODE_CREDITS, mode_credits},
    {GAME_MODE_HERO_UNLOCK, hero_unlock_update},
};

// The mode comes in by value: an update that switches s_game.mode does not set off the new mode's
// update in the same frame.
void mode_update(u32 mode) {
  for (const mode_row_t& row : k_mode_updates) {
    if (row.mode == mode) row.update();
  }
}

// ---- the time device ------------------------------------------------------------------

void rewind_end_from_checkpoint() {
  // The zero length marks the checkpoint as used up. time_device_step tests it online to tell a
  // checkpoint it can still load from an empty one.
  checkpoint_load();
  s_checkpoint.length = 0;
}

// The online rewind's playback is over on this machine.
void online_playback_over() {
  s_netplay->resync_flags &= ~NETPLAY_RESYNC_REWINDING;
  s_netplay->rewind_done = 1;
  // The host's own rewind flag is cleared only on the host; another machine leaves it standing
  // here.
  if (netplay_is_host()) s_netplay->resync_flags &= ~NETPLAY_RESYNC_HOST_REWINDING;
}

// Each brawler frame: a snapshot, then one step of a running rewind.
void time_device_step() {
  rewind_push_snapshot(REWIND_SNAPSHOT_LIMIT, false);
  // Starts false each frame, so the rewind look on the screen goes off by itself in the first
  // frame that sets nothing.
  bool look = false;
  if (s_rewinding && !s_game.paused) {
    if (!s_netplay) {
      // One step back per frame. When none can be restored the rewind is over, and the game goes
      // on from the checkpoint.
      look = rewind_restore(1);
      if (!look) {
        // Copied before s_rewinding is zeroed on the next line; the other way round it would
        // always record 0.
        s_rewind_used = s_rewinding;
        s_rewinding = 0;
        rewind_end_from_checkpoint();
        if (s_game.mode == GAME_MODE_BRAWLER) {
          sound_play_by_name("sfx_time_device_end", nullptr);
          netplay_remove_departed_players();
        }
        // The old checkpoint was emptied just above, so a new one is stored from the state the
        // game goes on from.
        checkpoint_save();
      }
    } else if (s_netplay->resync_flags & NETPLAY_RESYNC_REWINDING) {
      // Three outcomes: a step is restored and the playback goes on; the steps have run out and
      // the checkpoint is loaded; or there is no checkpoint and the state is marked as stored. The
      // last two end the playback on this machine, and the rewind look stays on for that frame.
      if (s_checkpoint.length > 0 && rewind_restore(1)) {
        look = true;
      } else {
        if (s_checkpoint.length > 0) {
          rewind_end_from_checkpoint();
        } else {
          s_netplay->resync_flags |= NETPLAY_RESYNC_STATE_STORED;
        }
        online_playback_over();
        look = true;
      }
    }
  } else if (s_netplay && (s_netplay->resync_flags & NETPLAY_RESYNC_REWINDING) && !s_rewinding) {
    // The confirmed inputs undid the rewind on this machine: its playback ends
    // at once, as with an empty checkpoint, so that the host's end still comes.
    s_netplay->resync_flags |= NETPLAY_RESYNC_STATE_STORED;
    online_playback_over();
  }
  crt_rewind_look_set(look);
}

// ---- the frame's steps --------------------------------------------------------------

void player_slot_input(i32 slot) {
  player_t* p = &s_players[slot];
  player_input_update(p);
  // Two of these buttons pressed in the same frame count as one press.
  if (p->pressed[PLAYER_ACTION_A] || p->pressed[PLAYER_ACTION_B] || p->pressed[PLAYER_ACTION_X] ||
      p->pressed[PLAYER_ACTION_Y]) {
    hud_mash_press(slot);
  }
}

void player_input_step() {
  if (s_netplay) {
    if (!s_game.player_input_active) return;
    for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
      // Online, only slots with an online device are read, and they are marked active every frame.
      // Drop-in is not run at all during a session.
      if (s_players[slot].device < (i32)PLAYER_DEVICE_ONLINE_FIRST) continue;
      s_players[slot].input_active = 1;
      player_slot_input(slot);
    }
    return;
  }
  // Stands before the test of player_input_active, so that flag does not hold it back.
  player_drop_in_update();
  if (!s_game.player_input_active) return;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    // Device -1 is a slot without a controller.
    if (s_players[slot].device != -1) player_slot_input(slot);
  }
}

void stage_clocks_step() {
  // The game time runs on through cutscenes, transitions and the level select; the stage time
  // below stops for all three.
  if (!s_game.paused && !s_game.game_finished) ++s_game_time;
  bool level_select = s_game.mode == GAME_MODE_VEHICLE && s_game.mode_arg == SUPER_SCALER_LEVEL_LEVEL_SELECT;
  if (!s_game.level_completed && !s_game.transition_active && !s_game.paused && !s_game.cutscene_freeze &&
      !s_game.cutscene_active && !level_select) {
    ++s_game.stage_time;
  }
}

void deferred_settings_save_step() {
  // Zero means no save is waiting. With a countdown of 3, two frames only count and the third
  // writes; setting it again before then puts the write off, so several changes close together
  // cost one write.
  if (s_save_countdown <= 0) return;
  if (--s_save_countdown <= 0) {
    s_save_countdown = 0;
    settings_save();
  }
}

// An invitation accepted outside the game leaves everything for the online menu,
// once nothing is in the way.
void online_invitation_step() {
  u32 mode = s_game.mode;
  if (s_netplay || s_game.paused || s_game.transition_active || s_rewinding || popup_is_active()) return;
  if (mode == GAME_MODE_LOGOS || mode == GAME_MODE_TITLE || mode == GAME_MODE_ONLINE_MENU) return;
  // Asked last, so the request is not looked at while something is still in the way.
  if (!online_join_request_pending(net_pending_online_join())) return;

  // enter_online_menu does not clear the stage's sounds, rewind, statistics or time scale as
  // enter_main_menu does, so they are cleared here before the switch.
  sound_loops_stop_all();
  rewind_flags_clear();
  s_game.save_slot = -1;
  glyph_tracker_reset_to_pad();
  music_play("mus_main_title");
  hud_reset();
  fx_pools_reset();
  world_entities_clear();
  coaster_state_clear();
  cutscene_stop_running();
  s_game.cutscene_active = 0;
  players_reset_stage_stats();
  s_game.time_scale = 1.0f;
  s_game.slowmo_accum = 0.0f;
  speed_run_clear();
  s_game.level_completed = 0;
  // Style 1 is the pixelate transition, over 60 frames; the argument 0 tells the menu that no
  // ended session brought the game here.
  game_set_mode(GAME_MODE_ONLINE_MENU, 0, 1, 60);
}

// How the last online session ended, until the game has left it for the
// menus; 0 when nothing is left to do. A mode switch asked for while a
// transition runs (the map starting its stage, say) would be dropped, so the
// switch waits for the transition to end.
i32 s_session_end;

void leave_the_ended_session() {
  if (s_game.transition_active) return;
  // Taken and zeroed before the switch, so one ended session leads to one switch. Code 1 goes to
  // the main menu; any other code goes to the online menu as its argument, or is shown directly
  // when that menu is already open.
  const i32 end = s_session_end;
  s_session_end = 0;
  if (end == 1) {
    game_set_mode(GAME_MODE_MAIN_MENU, 0, 0, 60);
  } else if (s_game.mode == GAME_MODE_ONLINE_MENU) {
    online_menu_show_error(end);
  } else {
    game_set_mode(GAME_MODE_ONLINE_MENU, end, 0, 60);
  }
}

// The picture requests of a frame into the composition queue. `transition_back`
// and `transition_front` are the depths of the two pictures of a transition.
void compose_requests(u16 transition_back, u16 transition_front, bool menu_over_transition) {
  u32 prev = s_game.prev_scene_target;
  if (s_game.transition_active) {
    // Larger depths lie further back: with 60000 and 900 the old picture is behind, the new one in
    // front of it, and the menu at 880 above both. A transition begun from a pause keeps the
    // static look on the old picture.
    u16 material = s_game.transition_was_paused ? MATERIAL_STATIC_480 : MATERIAL_SPRITE_NONE;
    draw_render_target(COMPOSE_QUEUE, material, transition_back, prev, WHITE);
    draw_fullscreen_target(transition_front, s_game.scene_target, WHITE);
    if (menu_over_transition && s_game.mode == GAME_MODE_ONLINE_MENU) {
      draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 880, 3, WHITE);
    }
  } else if (game_is_paused()) {
    // The world and the cutscene overlay get the static look; the menu picture in front is drawn
    // without it.
    draw_render_target(COMPOSE_QUEUE, MATERIAL_STATIC_480, 900, prev, WHITE);
    draw_render_target(COMPOSE_QUEUE, MATERIAL_STATIC_480, 890, 8, WHITE);
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 880, 3, WHITE);
  } else if (s_game.cutscene_freeze) {
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_NONE, 900, prev, WHITE);
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 890, 8, WHITE);
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 880, 3, WHITE);
  } else if (s_game.mode == GAME_MODE_ONLINE_MENU) {
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_NONE, 900, prev, WHITE);
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 880, 3, WHITE);
  } else {
    draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_NONE, 900, prev, WHITE);
    // The continue prompt's question is drawn with the menu screens, whose
    // picture then goes over the stage's.
    if (s_popup.kind == POPUP_KIND_CONTINUE && prev != SCENE_TARGET_MENUS) {
      draw_render_target(COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 880, SCENE_TARGET_MENUS, WHITE);
    }
  }
}

// Alt with the main Enter key switches between windowed and borderless full screen.
void fullscreen_toggle_step() {
  if (!s_input) return;
  // Needs the key up in the previous frame, so holding Enter switches once and not every frame.
  bool enter_down = s_input->keys[INPUT_KEY_ENTER] && !s_input->previous_keys[INPUT_KEY_ENTER];
  bool alt_held = s_input->keys[INPUT_KEY_LEFT_ALT] || s_input->keys[INPUT_KEY_RIGHT_ALT];
  if (!enter_down || !alt_held) return;
  // Decided from the window's actual mode, not from s_fullscreen, which is only brought in line
  // afterwards.
  bool fullscreen = s_platform.window_mode != PLATFORM_FULLSCREEN;
  platform_set_fullscreen(fullscreen ? PLATFORM_FULLSCREEN : PLATFORM_WINDOWED);
  s_fullscreen = fullscreen;
  platform_show_cursor(fullscreen ? 0 : 1);
}

}  // namespace

void game_tick(f32 dt) {
  if (game_startup_loading()) {
    game_startup_stream();
    return;
  }
  if (s_netplay) {
    // The session is stepped by a fixed sixtieth of a second, not by dt. A result of 0 means it
    // goes on; outside the online menu the tick then ends here, without the frame, composition and
    // counter below.
    i32 end = netplay_update(s_netplay, 1.0f / 60.0f);
    if (end == 0) {
      if (s_game.mode != GAME_MODE_ONLINE_MENU) return;
    } else {
      // What this machine had unlocked is merged into the state the session leaves, and only ever
      // adds: parts and flag are ORed, and the hero count takes the larger value, so 6 here
      // against 4 gives 6, and 3 against 4 stays 4.
      s_game.found_arcade_parts |= s_local_unlocks.arcade_parts;
      s_game.headache_unlocked |= s_local_unlocks.headache_unlocked;
      if (s_local_unlocks.heroes_unlocked > s_game.num_unlocked_vigilors) {
        s_game.num_unlocked_vigilors = s_local_unlocks.heroes_unlocked;
      }
      netplay_session_destroy(s_netplay);
      s_netplay = nullptr;
      online_shutdown_notice_close();
      s_session_end = end;
    }
  }
  if (s_session_end != 0) leave_the_ended_session();
  // The developer profiler object shows these update times; they never reach the simulation's state.
  const f64 frame_start = platform_wall_seconds();
  game_frame(dt);
  // Drops the oldest time and moves the others down one place, which frees the last place for this
  // frame's milliseconds. The ranges overlap, hence memmove.
  memmove(s_frame_time_history, s_frame_time_history + 1, sizeof s_frame_time_history - sizeof(f32));
  s_frame_time_history[GAME_FRAME_TIME_SAMPLES - 1] = (f32)((platform_wall_seconds() - frame_start) * 1000.0);
  compose_requests(60000, 900, true);
  ++s_game.frame;
  fullscreen_toggle_step();
}

// Composes the picture without running a frame. The transition's pictures lie at depths 20 and 10
// here, and the online menu is not drawn over them.
void game_frame_compose() { compose_requests(20, 10, false); }

void game_frame(f32 dt) {
  // First, so that after a mode swap the rest of the frame already runs in the new mode; input
  // follows before the updates that use it.
  transition_update();
  sound_frame_begin();
  rumble_update();
  player_input_step();
  cutscene_update();
  results_update();
  particle_editor_draw();
  particles_update();
  logo_videos_update((f64)dt);

  mode_update(s_game.mode);

  fx_update_all();
  pause_menu_update();
  popup_update();
  options_menu_update();
  move_list_update();
  online_player_list_update();
  online_shutdown_notice_update();
  if (s_game.mode == GAME_MODE_BRAWLER) hero_voice_update();
  hero_voices_cooldown_step();
  sound_join_voices_flush();
  music_refill();
  sound_loops_update();
  // After the mode and menu updates, so a pause opened in this frame already stops the clocks.
  stage_clocks_step();
  deferred_settings_save_step();
  game_time_scale_step();
  hud_stage_time_overlay();
  // Last, because it may clear the world and the players' statistics, which the steps above still
  // use.
  online_invitation_step();
}

void brawler_world_update() {
  // Stands before the pause test, so a refused level is dealt with even while the world stands
  // still.
  level_refusal_step();
  if (s_game.paused || s_game.cutscene_freeze) return;
  // Paired with rewind_world_update_end; the early return stands before it, so the two calls
  // always match.
  rewind_world_update_begin();
  level_draw_backgrounds();
  prop_spawners_update();
  if (s_level.cutscene_pending) {
    // Cleared before the start, so a level's cutscene starts once. An empty name only drops the
    // mark.
    s_level.cutscene_pending = 0;
    if (s_level.cutscene[0]) cutscene_start(s_level.cutscene, nullptr);
  }
  props_update();
  waves_update();
  level_triggers_update();
  level_ambient_sounds_update();
  prop_sounds_update();
  // Before heroes_update, so a player who has just joined already takes part in this frame.
  heroes_spawn_joined();
  heroes_update();
  enemies_update();
  game_draw_heroes();
  // Both sides have moved by now, so hits are judged on this frame's boxes for heroes and enemies
  // alike. Collecting, resolving and applying build on each other and have to keep this order; the
  // post updates then see the results.
  combat_collect_boxes();
  combat_resolve_hits();
  actors_apply_hits();
  heroes_post_update();
  enemies_post_update();
  rewind_world_update_end();
}
