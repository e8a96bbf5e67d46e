// Stand-ins for the front-end screens, overlays and their builders: no screen
// exists yet, so none of them draws or changes anything a player could see,
// except that the logo step shows the engine's demonstration scene until the
// logo and title screens exist.
#include "menus/demo_scene.h"
#include "menus/menus.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

void* s_glyph_tracker;
title_menu_state_t s_title_menu_state;
online_menu_state_t s_online_menu;
speed_run_menu_state_t s_speed_run_menu;
end_screen_state_t s_game_over_screen;
end_screen_state_t s_hero_unlock_screen;

void title_screen_update() {}
void main_menu_update() {}
void save_slots_update() {}
void online_menu_update() {}
void bonus_menu_update() {}
void speed_run_menu_update() {}
void gallery_update() {}
void game_over_update() {}
void hero_unlock_update() {}
// The demonstration scene stands in for the logos, in their mode only: the
// menu screens' picture it draws is composed over a frozen world.
void logo_videos_update(f64 dt) {
  (void)dt;
  if (s_game.mode == GAME_MODE_LOGOS) demo_scene_record(s_game.frame);
}

void pause_menu_update() {}
void popup_update() {}
void options_menu_update() {}
void move_list_update() {}
void online_player_list_update() {}
void online_shutdown_notice_update() {}

bool popup_is_active() { return false; }
bool logo_video_showing() { return false; }

void title_menu_init(render_list_t* portraits) { (void)portraits; }
void yes_no_init() {}
void save_slots_init() {}
void speed_run_menu_init() {}
void online_player_list_init() {}
void end_screens_init(render_list_t* list) { (void)list; }
void move_list_init(render_list_t* list) { (void)list; }
void online_notice_init() {}
void logo_sequence_init(render_list_t* list) { (void)list; }

void action_glyphs_register() {}
void pause_menu_init() {}
void options_menu_init() {}
void gallery_init() {}
void bonus_menu_init() {}
void online_menu_init() {}
void save_slots_refresh(i32 reason) { (void)reason; }

void pause_menu_refresh_texts() {}
void bonus_menu_refresh_texts() {}
void online_menu_refresh_texts() {}
void yes_no_refresh_texts() {}
void game_over_refresh_texts() {}
void move_list_refresh_texts() {}
void options_menu_refresh_texts() {}
void speed_run_menu_refresh_texts() {}

void online_shutdown_notice_close() {}
void online_menu_show_error(i32 code) { (void)code; }

void glyph_tracker_init() {}
void input_device_changed(void* tracker) { (void)tracker; }
void glyph_tracker_reset_to_pad() {}

void options_menu_open(i32 page, i32 item) { (void)page, (void)item; }
void options_menu_close() {}
void online_menu_close() {}
void online_menu_document_create() {}
void glyph_refresh_hold() {}
void popup_open(const char* text, popup_result_fn on_result, i32 choices) { (void)text, (void)on_result, (void)choices; }
void popup_close() {}
void pause_menu_hide_keep_paused() {}
void logo_player_play_attract(const char* path) { (void)path; }
void gallery_exit() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void popup_serialize(state_stream_t* s) { (void)s; }
void options_menu_serialize(state_stream_t* s) { (void)s; }
void hub_serialize(state_stream_t* s) { (void)s; }

// No options menu, move list or online player list opens yet.
bool menu_overlays_open() { return false; }

// No popup shows yet, so it has no second line.
void popup_extra_set(const char* text, i32 counter_from) { (void)text, (void)counter_from; }
