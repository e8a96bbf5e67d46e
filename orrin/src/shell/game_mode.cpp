// Mode entry and mode exit: what every screen sets up when it is entered and
// what the screen before it leaves behind.
#include "actors/actors.h"
#include "arcade/arcade.h"
#include "bosses/bosses.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "gfx/gfx.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "particles/particles.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "save/goals.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/gltf_model.h"
#include "vehicle/vehicle.h"

namespace {

const u32 OPAQUE_BLACK = 0xFF000000;
const i32 ONLINE_SETUP_LEVEL = 5;  // an online session sets mode 18 up with this level at once

// The view stores the target's framebuffer, not the target's number, so each mode entry has to
// point its views again. Without a renderer the call does nothing.
void view_target(i32 view, u32 target) {
  if (render2d_t* r = s_draw.renderer) r->views[view].desc.framebuffer = render_target_framebuffer(target);
}

// The centre (240, 135) is half of the 480 by 270 picture, so the view shows the picture whole.
// Stage entry calls this because the camera moves the full-screen view.
void view_full_screen_camera(i32 view) { view_set_camera(view, 240.0f, 135.0f, 480.0f, 270.0f, 1.0f, 0.0f); }

// The cutscene player's running flags and the cutscene flag of the state.
void cutscene_flags_clear() {
  // Both go together: a cutscene_active left set would hold the stage timer, which
  // stage_clocks_step advances only while it is 0.
  cutscene_stop_running();
  s_game.cutscene_active = 0;
}

// What every menu-like screen empties: effects, the world list, the
// rollercoaster block and the cutscene flags.
void world_leftovers_clear() {
  fx_pools_reset();
  world_entities_clear();
  coaster_state_clear();
  cutscene_flags_clear();
}

// The modes that are side trips from a brawler stage. The stage stays loaded behind them:
// game_leave_mode frees nothing on the way in, and enter_brawler loads nothing on the way back.
bool is_hub_side(u32 mode) { return mode == GAME_MODE_ARCADE || mode == GAME_MODE_GALLERY; }

void hud_shown(u8 shown) { s_hud_view.shown = shown; }

// Has to run after common_entry, which clears the slide and puts its offset at 7; called earlier,
// the slide would be undone.
void hud_slide_in() {
  s_hud_view.shown = 1;
  s_hud_view.sliding = 1;
  s_hud_view.slide_timer = 0;
}

// The stage timer restarts when the story position's level asks for it.
void stage_timer_rule() {
  // The sign is tested before the cast to u32. A position outside the story, or a story level
  // without a record, leaves the timer running on.
  if (s_game.progress < 0 || (u32)s_game.progress >= level_story_count(&s_level_table)) return;
  const char* name = level_story_name(&s_level_table, (u32)s_game.progress);
  const level_record_t* record = name ? level_record_find(&s_level_table, name) : nullptr;
  if (record && record->resets_stage_time) s_game.stage_time = 0;
}

// The part every mode shares, run before the mode's own set-up. It overwrites s_game.mode, so
// game_enter_mode has to read the old mode first.
void common_entry(u32 mode, i32 arg) {
  hero_voices_reset();
  particles_reset();
  s_game.super_hero = 0;
  s_game.super_freeze = 0;
  s_game.super_starting = 0;
  s_game.super_active = 0;
  s_hud_view.notice_active = 0;

  s_game.mode = mode;
  s_game.mode_arg = arg;

  // Needs the mode stored above: the release reads s_game.mode to choose which world the cutscene
  // view goes back to.
  world_picture_release();
  s_game.cutscene_freeze = 0;
  s_hud_view.sliding = 0;
  s_hud_view.slide_timer = 0;
  s_hud_view.slide_offset = 7.0f;
}

// Closes what the old mode's screen holds open. It runs before the new set-up, so a menu entered
// from itself is closed first and then opened again, not the other way round.
void leave_old_mode_behind(u32 old, u32 mode, i32 arg) {
  if (old == GAME_MODE_OPTIONS) options_menu_close();
  if (old == GAME_MODE_SPEED_RUN_MENU) s_speed_run_menu.active = 0;
  if (old == GAME_MODE_CREDITS) music_bus_volume_reset();
  if (old == GAME_MODE_ONLINE_MENU) online_menu_close();
  if (old == GAME_MODE_BRAWLER || old == GAME_MODE_VEHICLE) {
    // Joins still pending when a stage ends are dropped, also from one stage to the next. The
    // exception is an online session going to vehicle level 5, its set-up level, where the pending
    // joins are still wanted.
    bool online_setup = s_netplay && mode == GAME_MODE_VEHICLE && arg == ONLINE_SETUP_LEVEL;
    if (!online_setup) player_cancel_pending_joins();
  }
}

void enter_attract() {
  rewind_flags_clear();
  // Set here because game_leave_mode has no case for this mode and would leave the shown picture
  // at the old mode's target.
  s_game.prev_scene_target = SCENE_TARGET_MENUS;
  s_game.join_allowed = 0;
  music_stop();
  sound_loops_stop_all();
  fx_pools_reset();
  world_entities_clear();
  coaster_state_clear();
  cutscene_flags_clear();
  logo_player_play_attract("video/trailer.webm");
}

void enter_title() {
  rewind_flags_clear();
  s_game.scene_target = SCENE_TARGET_MENUS;
  s_game.join_allowed = 0;
  music_stop();
  title_screen_enter();
  hud_reset();
  world_leftovers_clear();
}

// The common tail of the screens with a vehicle-mode level behind them.
void menu_background(u32 picture_target, i32 level) {
  // The level behind the screen is drawn through the full-screen view, so that view must point at
  // the target the screen is composed from. The modes using this tick the level each frame in
  // their update in game_tick.cpp.
  view_target(GAME_VIEW_FULL_SCREEN, picture_target);
  hud_shown(0);
  trovak_enable_from_players();
  super_scaler_start_level(level);
}

void enter_main_menu(u32 old) {
  main_menu_enter();
  sound_loops_stop_all();
  rewind_flags_clear();
  // No save slot is chosen in the main menu. Together with the time scale, the speed run and the
  // completed flag below, this takes back what the last game set, so the next one does not inherit
  // it.
  s_game.save_slot = -1;
  s_game.scene_target = SCENE_TARGET_MENUS;
  s_game.join_allowed = 0;
  glyph_refresh_hold();
  if (old == GAME_MODE_BRAWLER || old == GAME_MODE_VEHICLE) level_music_unload();
  music_play("mus_main_title");
  hud_reset();
  world_leftovers_clear();
  players_reset_stage_stats();
  s_game.time_scale = 1.0f;
  s_game.slowmo_accum = 0.0f;
  speed_run_clear();
  s_game.level_completed = 0;
  online_notice_close();
  popup_close();
  menu_background(SCENE_TARGET_MENUS, SUPER_SCALER_LEVEL_MAIN_MENU);
}

void enter_online_menu(i32 arg) {
  // The background level goes into the vehicle target, not the menus' own, because
  // compose_requests lays the menu picture (target 3) over it in this mode.
  s_game.scene_target = SCENE_TARGET_VEHICLE;
  s_game.join_allowed = 0;
  online_notice_close();
  // The argument is 0 after an accepted invitation, and the session's end code when
  // leave_the_ended_session sends the game here.
  online_menu_enter(arg);
  final_boss_state_clear();
  menu_background(SCENE_TARGET_VEHICLE, SUPER_SCALER_LEVEL_ONLINE_MENU);
}

void enter_combat_training_prompt() {
  s_game.scene_target = SCENE_TARGET_MENUS;
  music_stop();
  fx_pools_reset();
  world_entities_clear();
  // Slot 0 answers, so its input is read while the question is open (the
  // transition here cleared it); the popup clears join_allowed and hands it
  // back when it closes.
  s_players[0].input_active = 1;
  popup_params_t prompt = {combat_training_answer, locale_get("str_prompt_combat_training"), nullptr, 5, 0,
                           POPUP_KIND_COMBAT_TRAINING, 1, 1, 0};
  popup_open(&prompt);
}

void enter_options() {
  s_game.scene_target = SCENE_TARGET_MENUS;
  fx_pools_reset();
  world_entities_clear();
  cutscene_flags_clear();
  options_menu_open(true, -1);
}

void enter_brawler(u32 old, i32 arg) {
  // A return from a cabinet finds the stage still loaded, so this road only ends the cabinet game,
  // brings its player back and restarts the music. The argument is not used: the music is that of
  // level 23 whatever was asked for.
  if (old == GAME_MODE_ARCADE) {
    hud_slide_in();
    arcade_end();
    s_game.join_allowed = 1;
    arcade_player_back_in_play();
    music_stop();
    level_music_play(GAME_MODE_BRAWLER, 23);
    arcade_loop_sound_stop();
    return;
  }
  // The gallery also left the stage standing; nothing is loaded or spawned again, and no new
  // checkpoint is taken.
  if (old == GAME_MODE_GALLERY) {
    hud_slide_in();
    gallery_exit();
    return;
  }
  // From here on the stage is entered afresh. The old stage's pools are not emptied here but by
  // game_leave_mode, when the mode changes away from the brawler.
  rewind_flags_clear();
  s_game.resume_mode = GAME_MODE_BRAWLER;
  s_game.scene_target = SCENE_TARGET_BRAWLER;
  s_game.brawler_level = arg;
  sound_loops_stop_all();
  level_music_play(GAME_MODE_BRAWLER, arg);
  view_target(GAME_VIEW_OVERLAY, SCENE_TARGET_BRAWLER);
  view_target(GAME_VIEW_CUTSCENE, SCENE_TARGET_BRAWLER);
  view_target(GAME_VIEW_FULL_SCREEN, SCENE_TARGET_BRAWLER);
  view_full_screen_camera(GAME_VIEW_FULL_SCREEN);
  // Joining stays shut during the set-up. game_leave_mode opens it again, which under a mask style
  // is only at the end of the transition.
  s_game.join_allowed = 0;
  hud_shown(1);
  // A refused level file leaves an empty level: no heroes, no checkpoint,
  // and the main menu once the transition has ended.
  const bool loaded = brawler_level_load(arg) == LEVEL_LOAD_OK;
  // The steps from here to the spawn markers run after a refused load too, so shake, grid, camera
  // and goals do not stay as the previous stage left them.
  camera_shake_clear();
  nav_grid_build();
  camera_reset_to_level_start();
  stage_timer_rule();
  stage_goals_refresh();
  // The spawn marker: a slot's hero has been spawned and reads its input.
  for (player_t& p : s_players) p.input_active = 0;
  if (!loaded) return;
  level_place_heroes();
  heroes_spawn_for_level(0);
  heroes_spawn_for_level(2);
  // Taken after the spawning, so the stored state already has the heroes in it. A rewind that runs
  // out of steps ends by loading this checkpoint.
  checkpoint_save();
  s_rewind_used = 0;
}

bool vehicle_level_shows_hud(i32 level) {
  // The levels listed here hide the HUD whoever plays. On the others it takes one joined player:
  // level 5 with two joined gives false, level 7 with one joined gives true, and level 7 with
  // nobody joined gives false.
  static const i32 k_no_hud[] = {5, 11, 34, 35, 36, 37, 42};
  for (i32 l : k_no_hud) {
    if (l == level) return false;
  }
  for (const player_t& p : s_players) {
    if (p.joined) return true;
  }
  return false;
}

void enter_vehicle(i32 arg) {
  s_game.resume_mode = GAME_MODE_VEHICLE;
  s_game.scene_target = SCENE_TARGET_VEHICLE;
  s_game.vehicle_level = arg;
  sound_loops_stop_all();
  level_music_play(GAME_MODE_VEHICLE, arg);
  view_target(GAME_VIEW_OVERLAY, SCENE_TARGET_VEHICLE);
  view_target(GAME_VIEW_CUTSCENE, SCENE_TARGET_VEHICLE);
  view_target(GAME_VIEW_FULL_SCREEN, SCENE_TARGET_VEHICLE);
  view_full_screen_camera(GAME_VIEW_FULL_SCREEN);
  s_game.join_allowed = 0;
  hud_shown(vehicle_level_shows_hud(arg) ? 1 : 0);
  fx_pools_reset();
  stage_timer_rule();
  stage_goals_refresh();
  // A negative level starts nothing, but the rest of the entry, the checkpoint included, still
  // runs.
  if (arg >= 0) super_scaler_start_level(arg);
  checkpoint_save();
  s_rewind_used = 0;
}

void enter_game_over() {
  rewind_flags_clear();
  s_game.scene_target = SCENE_TARGET_MENUS;
  s_game.join_allowed = 0;
  hud_reset();
  world_leftovers_clear();
  // A slow motion that was running when the stage ended must not carry over into this screen.
  s_game.slowmo_accum = 0.0f;
  s_game.time_scale = 1.0f;
  s_game_over_screen = end_screen_state_t{1, 0};
  // Slot 0 answers, so its input is read while the screen is up (the fade here cleared it).
  s_players[0].input_active = 1;
  game_over_refresh_texts();
  music_play("stg_game_over");
  menu_background(SCENE_TARGET_MENUS, SUPER_SCALER_LEVEL_STORY_START);
}

void enter_credits() {
  rewind_flags_clear();
  s_game.scene_target = SCENE_TARGET_MENUS;
  s_game.join_allowed = 0;
  music_play("mus_boss_colossar");
  hud_reset();
  world_leftovers_clear();
  s_game.slowmo_accum = 0.0f;
  s_game.time_scale = 1.0f;
  // credits_finished is handed to the roll as its callback. The music bus volume is put back by
  // leave_old_mode_behind, whichever mode follows.
  credits_roll_start(credits_finished);
  menu_background(SCENE_TARGET_MENUS, SUPER_SCALER_LEVEL_ENDING);
}

void enter_hero_unlock() {
  s_hero_unlock_screen.active = 1;
  sound_play_by_name("sfx_ui_green_unlock", nullptr);
  music_play("stg_green_vigilor_unlock");
  // game_leave_mode has no case for this mode, so the entry opens the player input itself;
  // player_input_step reads no slot while this flag is 0. The scene targets are left alone, so the
  // picture stays that of the mode before.
  s_game.player_input_active = 1;
  s_players[0].input_active = 1;  // slot 0 answers, as on the game-over screen
  s_hero_unlock_screen.frames = 0;
}

}  // namespace

void game_enter_mode(u32 mode, i32 arg) {
  // Read first, because common_entry replaces s_game.mode and everything below depends on where
  // the game came from.
  u32 old = s_game.mode;
  common_entry(mode, arg);
  leave_old_mode_behind(old, mode, arg);
  LOG_INFO(g_log_game, "mode %u entered (argument %d) from mode %u", mode, arg, old);
  // Whatever leaves the cabinets (the hub, the online menu) silences their looping sound.
  if (old == GAME_MODE_ARCADE && mode != GAME_MODE_ARCADE) arcade_loop_sound_stop();
  // The hub's return undoes the start itself; any other way out ends the game
  // the same way, so no slot stays without its hero.
  if (old == GAME_MODE_ARCADE && mode != GAME_MODE_ARCADE && mode != GAME_MODE_BRAWLER) {
    arcade_end();
    arcade_player_back_in_play();
  }

  switch (mode) {
    case GAME_MODE_ATTRACT: enter_attract(); break;
    case GAME_MODE_TITLE: enter_title(); break;
    case GAME_MODE_MAIN_MENU: enter_main_menu(old); break;
    case GAME_MODE_ONLINE_MENU: enter_online_menu(arg); break;
    case GAME_MODE_COMBAT_TRAINING_PROMPT: enter_combat_training_prompt(); break;
    case GAME_MODE_OPTIONS: enter_options(); break;
    case GAME_MODE_SPEED_RUN_MENU:
      s_speed_run_menu.frames = s_speed_run_menu.cursor = 0;
      s_speed_run_menu.active = 1;
      break;
    case GAME_MODE_BRAWLER: enter_brawler(old, arg); break;
    case GAME_MODE_VEHICLE: enter_vehicle(arg); break;
    case GAME_MODE_ARCADE: arcade_enter(); break;
    case GAME_MODE_GAME_OVER: enter_game_over(); break;
    case GAME_MODE_CREDITS: enter_credits(); break;
    case GAME_MODE_HERO_UNLOCK: enter_hero_unlock(); break;
    default: break;  // the logos, the bonus menu, the gallery and unknown modes: the common part only
  }
}

void game_leave_mode(u32 mode, u32 previous) {
  LOG_INFO(g_log_game, "mode %u left for mode %u", previous, mode);
  // The transition picture is cleared to an empty mask.
  draw_rect_outline(TRANSITION_MASK_QUEUE, MATERIAL_SPRITE_ALPHA, 100, 0, 0, 480, 270, 1, OPAQUE_BLACK);
  // Online the game state never pauses: the menu goes, and this machine's request with it.
  if (!s_netplay) {
    pause_menu_close();
  } else {
    pause_menu_hide_keep_paused();
  }

  if (previous == GAME_MODE_BRAWLER) {
    // The new mode was entered before the old one is left, so from stage to stage the pools
    // already hold the new level. Clearing them below would empty the stage just loaded, hence the
    // early return.
    if (mode == GAME_MODE_BRAWLER) {
      s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
      s_game.join_allowed = 1;
      s_game.player_input_active = 1;
      return;
    }
    // The stage stays in memory and its picture stays the shown one; only the input is opened.
    // enter_brawler relies on this when the player comes back.
    if (is_hub_side(mode)) {
      s_game.player_input_active = 1;
      return;
    }
    // Reached only when the brawler is left for good, for instance for a vehicle level or the main
    // menu. Then nothing of the stage is needed any more.
    props_clear_all();
    hero_enemy_pools_clear();
    world_entities_clear();
    coaster_stage_free();
  } else if (previous == GAME_MODE_VEHICLE) {
    // As with the brawler: the models in memory may already be those of the level just entered, so
    // they are not freed.
    if (mode == GAME_MODE_VEHICLE) {
      s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
      s_game.join_allowed = 1;
      s_game.player_input_active = 1;
      return;
    }
    vehicle_models_free();
  }

  // Until now prev_scene_target named the old mode's picture, which a running transition draws at
  // the back. Once no transition runs, compose_requests shows this target, so it has to move to
  // the new mode's here.
  switch (mode) {
    case GAME_MODE_MAIN_MENU:
      s_game.prev_scene_target = SCENE_TARGET_MENUS;
      s_game.join_allowed = 0;
      s_game.player_input_active = 1;
      players_reset();
      break;
    case GAME_MODE_BRAWLER:
      s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
      s_game.join_allowed = 1;
      s_game.player_input_active = 1;
      break;
    case GAME_MODE_VEHICLE:
      s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
      s_game.join_allowed = 1;
      s_game.player_input_active = 1;
      break;
    case GAME_MODE_COMBAT_TRAINING_PROMPT:
      // join_allowed is not set in this case: the open popup holds its value and hands it back on
      // closing.
      s_game.prev_scene_target = SCENE_TARGET_MENUS;
      s_game.player_input_active = 1;
      break;
    case GAME_MODE_GALLERY:
    // Coming from the brawler, these two modes have already returned above; this case serves
    // entries from elsewhere.
    case GAME_MODE_ARCADE: s_game.player_input_active = 1; break;
    case GAME_MODE_GAME_OVER:
    case GAME_MODE_CREDITS:
      s_game.prev_scene_target = SCENE_TARGET_MENUS;
      s_game.join_allowed = 0;
      s_game.player_input_active = 1;
      break;
    case GAME_MODE_ONLINE_MENU:
      // The same target enter_online_menu draws its background into.
      s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
      s_game.join_allowed = 0;
      s_game.player_input_active = 1;
      break;
    default: break;
  }
}

void world_picture_hold() {
  view_target(GAME_VIEW_CUTSCENE, CUTSCENE_OVERLAY_TARGET);
  // The overlay is blended over the held world picture, so it has to start empty each frame;
  // otherwise the cutscene's earlier frames would pile up in it.
  if (render2d_t* r = s_draw.renderer) r->views[GAME_VIEW_CUTSCENE].desc.clear_flags = GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL;
}

void world_picture_release() {
  u16 overlay = render_target_framebuffer(CUTSCENE_OVERLAY_TARGET);
  // Cleared once by hand, as the view stops clearing it from here on. The pause picture also shows
  // this target, and a last cutscene frame left in it would appear there. A target without a
  // framebuffer is skipped.
  if (overlay != GFX_NONE) gfx_clear_framebuffer(overlay, GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL, 0, 1.0f, 0);
  // The view is about to draw into the world's own target, where a clear would wipe the world
  // already drawn.
  if (render2d_t* r = s_draw.renderer) r->views[GAME_VIEW_CUTSCENE].desc.clear_flags = 0;
  // In other modes the view keeps its target until the next stage entry, which points it again.
  if (s_game.mode == GAME_MODE_BRAWLER) view_target(GAME_VIEW_CUTSCENE, SCENE_TARGET_BRAWLER);
  if (s_game.mode == GAME_MODE_VEHICLE) view_target(GAME_VIEW_CUTSCENE, SCENE_TARGET_VEHICLE);
}
