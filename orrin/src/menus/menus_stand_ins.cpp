// Stand-ins for the front-end screens, overlays and their builders: no screen
// exists yet, so none of them draws or changes anything a player could see,
// except that the logo step shows the engine's demonstration scene until the
// logo and title screens exist.
#include "menus/demo_scene.h"
#include "menus/menus.h"
#include "state/game_state.h"

void* s_glyph_tracker;

void title_screen_update() {}
void main_menu_update() {}
void save_slots_update() {}
void online_menu_update() {}
void bonus_menu_update() {}
void speed_run_menu_update() {}
void gallery_update() {}
void game_over_update() {}
void credits_update(f32 dt) { (void)dt; }
void hero_unlock_update() {}
void logo_videos_update(f64 dt) {
  (void)dt;
  demo_scene_record(s_game.frame);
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
void speed_run_menu_clear_confirm() {}
void speed_run_menu_reset() {}
void online_menu_close() {}
void online_menu_reset(i32 error, i32 frame_delay, i32 max_prediction) { (void)error, (void)frame_delay, (void)max_prediction; }
void title_state_reset(u32 portrait, bool title) { (void)portrait, (void)title; }
void glyph_refresh_hold() {}
void popup_open(const char* text, popup_result_fn on_result, i32 choices) { (void)text, (void)on_result, (void)choices; }
void popup_close() {}
void pause_menu_close() {}
void pause_menu_hide_keep_paused() {}
void logo_player_play_attract(const char* path) { (void)path; }
void game_over_reset() {}
void credits_start(credits_done_fn on_done) { (void)on_done; }
void hero_unlock_show() {}
void gallery_exit() {}
