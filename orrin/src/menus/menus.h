// The front-end screens, the overlays and their start-up builders, as the
// shell calls them.
#pragma once

#include "core/types.h"

struct render_list_t;
struct ui_ctx_t;

// Mode updates: each updates its screen and records its drawing for one frame.
void title_screen_update();
void main_menu_update();
void save_slots_update();
void online_menu_update();
void bonus_menu_update();
void speed_run_menu_update();
void gallery_update();
void game_over_update();
void hero_unlock_update();
void logo_videos_update(f64 dt);

// Overlays: each does nothing while it is closed.
void pause_menu_update();
void popup_update();
void options_menu_update();
void move_list_update();
void online_player_list_update();
void online_shutdown_notice_update();

// True while a modal popup counts as active.
bool popup_is_active();

// True when the game is paused here (locally, or by a local player's pause
// request in an online session).
bool game_is_paused();

// True while the logo-video screen shows a video.
bool logo_video_showing();

// Start-up state: the title and main menu with the portraits' UI context
// (drawing into `portraits`), the yes/no prompt, the save slots, the speed-run
// menu, the online player list, the game-over and hero-unlock screens, the move
// list, the online shut-down notice and the logo sequence (its first video).
void title_menu_init(render_list_t* portraits);
void yes_no_init();
void save_slots_init();
void speed_run_menu_init();
void online_player_list_init();
void end_screens_init(render_list_t* list);
void move_list_init(render_list_t* list);
void online_notice_init();
void logo_sequence_init(render_list_t* list);

// Builders run once at the end of start-up loading.
void action_glyphs_register();
void pause_menu_init();
void options_menu_init();
void gallery_init();
void bonus_menu_init();
void online_menu_init();
void save_slots_refresh(i32 reason);

// Localized texts, refreshed after a language change.
void pause_menu_refresh_texts();
void bonus_menu_refresh_texts();
void online_menu_refresh_texts();
void yes_no_refresh_texts();
void game_over_refresh_texts();
void move_list_refresh_texts();
void options_menu_refresh_texts();
void speed_run_menu_refresh_texts();

// The online shut-down notice closes (its document freed); the online menu shows error `code`.
void online_shutdown_notice_close();
void online_menu_show_error(i32 code);

// The control-glyph device tracker: set up at start-up, told of every input
// tick (the input module's callback), and reset to "a pad was used last".
void glyph_tracker_init();
void input_device_changed(void* tracker);
void glyph_tracker_reset_to_pad();
extern void* s_glyph_tracker;

// What the mode changes open, close and reset.
// A popup's answer: true for the affirmative choice.
typedef void (*popup_result_fn)(u8 yes);
// Opens the options menu for `player` (-1 every device), or closes it.
void options_menu_open(bool open, i32 player);
void options_menu_close();
void online_menu_close();
// Creates the online menu's UI document (480 x 270, drawn into render queue 5).
void online_menu_document_create();
void glyph_refresh_hold();
void popup_close();
void pause_menu_close();
void pause_menu_hide_keep_paused();  // online: hidden without resuming
// Opens the video at `path` in the logo player as the attract video (skippable, queue 0 at depth 500).
void logo_player_play_attract(const char* path);
void gallery_exit();

// The screens' state records that mode entry sets; each screen's own code
// reads and extends them.
enum : i32 { ONLINE_MENU_ROWS = 6, ONLINE_MENU_VALUES = 10 };

// One row of the online menu: an action (count 1) or a list of values.
struct online_menu_item_t {
  char label[256];
  const char* values[ONLINE_MENU_VALUES];
  i32 count;
  i32 value;
  u8 visible;
};

// The online menu of mode 7: its rows (quick match, invite, two debug rows
// and the two session settings, the last four hidden) and its phase: 0 the
// rows, 1 a session starting, 2 leaving the lobby, 3 an error.
struct online_menu_state_t {
  u8 active;
  i32 phase;
  i32 error;  // the session result shown in phase 3
  i32 selected, row;
  i32 player;  // -1: every device
  i32 open_frames, phase_frames;
  i32 accept_device;  // the device of the last accept: a pad's port or -2 the keyboard
  i32 visible_count;
  online_menu_item_t items[ONLINE_MENU_ROWS];
  ui_ctx_t* ui;
};

// The online shutdown notice: shown from a quit until the session has ended.
struct online_notice_state_t {
  u8 open;
  i32 frames;
  ui_ctx_t* ui;
};

// The online player list: the persona names of the machines holding slots 0 and 1.
enum : i32 { ONLINE_PLAYER_NAMES = 6 };
struct online_player_list_t {
  u8 open;
  i32 player;  // the slot that opened it
  i32 open_frames;
  i32 count;
  char names[ONLINE_PLAYER_NAMES][256];
  ui_ctx_t* ui;
};

extern online_notice_state_t s_online_notice;
extern online_player_list_t s_online_player_list;

void online_shutdown_notice_open();
void online_player_list_open(i32 player);
void online_player_list_close();

// Entering mode 7 with argument `arg` (not 0: the error to show).
void online_menu_enter(i32 arg);
// The locale key of the status text for `phase` (and `error` in phase 3), null for none.
const char* online_menu_status_key(i32 phase, i32 error);

// The speed-run menu of mode 13: set up at start-up; entering the mode sets
// frames and cursor to 0 and the active flag, leaving it clears the flag.
struct speed_run_menu_state_t {
  u8 active;
  i32 cursor;  // 0 start, 1 erase
  i32 player;  // -1 any device
  i32 frames;  // since entry
  u32 popup_queue;
  const char* title;
  const char* start_text;
  const char* erase_text;
  ui_ctx_t* ui;
};

// The game-over and the hero-unlock screens: shown from their mode's entry
// until accept is taken, and their updates since that entry.
struct end_screen_state_t {
  u8 active;
  i32 frames;
};

extern online_menu_state_t s_online_menu;
extern speed_run_menu_state_t s_speed_run_menu;
extern end_screen_state_t s_game_over_screen;
extern end_screen_state_t s_hero_unlock_screen;

// The save-slot menu over the main menu: whether it is open, and its opening.
bool save_slots_is_open();
void save_slots_open();

// What the main menu resets before it switches to the bonus modes: the
// cursor on combat training, speed run locked while fewer than six heroes are unlocked.
void bonus_menu_reset();

// True while the options menu, the move list or the online player list is open.
bool menu_overlays_open();
