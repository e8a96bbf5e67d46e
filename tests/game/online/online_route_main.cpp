// One machine of an online game through the real program loop: the game's
// descriptor on SDL's offscreen driver with recording graphics and silent
// audio, the main menu entered once loading ends, Play Online and a session
// row chosen with SDL key events, then arrows, C and (in the vehicle mode, or
// with --brawl 1) Space held in turn while the session runs, so that the players take heroes
// and the story goes on, the peers' predictions miss and frames are loaded
// and run again. The session plays the
// stage that --level names. The process speaks to its lobby service and
// persona as the environment says (STEAM_STANDIN_*); the runner
// (online_proof.sh) starts several and reads what each prints:
//
//   state N                      the session's lobby state changed to N
//   confirmed BASE FRAME SUM     the checksum of the confirmed session frame
//                                FRAME (every tenth) of the session started at
//                                game frame BASE (BASE.N: the session started
//                                there again after the Nth rewind back to it)
//   running BASE                 the session runs, started at game frame BASE
//   restarted BASE               the session started again at game frame BASE
//   stopped FRAME                the session stopped at game frame FRAME
//   loads N                      rollback loads so far (at 1, 10, 100, ...)
//   whole state loaded           a whole state from the host was loaded
//   playing MODE ARG             the running session's game mode became MODE
//                                with argument ARG (17 brawler, 18 vehicle:
//                                the level)
//   heroes N                     N player slots have taken a hero
//   diverged BASE FRAME          --diverge: rng_state changed at that frame
//   shown KEY                    the online menu shows the error text KEY
//   paused                       --overlays: the pause menu opened by Escape
//   opened NAME, moved NAME,     --overlays: the pause menu's overlay NAME
//   closed NAME                  (options, move_list, online) opened by the
//                                arrows and Enter, its row moved by Down (the
//                                online list has none), closed by Escape
//   resumed                      --overlays: Resume chosen, the menu closed
//   rewinding BASE FRAME         the time device's rewind began to play back
//                                at that confirmed frame of the session
//
//     online_route quick [--diverge FRAME]     Play Online, Quick Match
//     online_route debug [--start MEMBERS]     the debug rollback row; as the
//                                              lobby's owner, B starts the game
//                                              once MEMBERS are in
//     ... [--level canyon|haldrum|city|story]  the stage (the canyon when not given)
//     ... [--brawl 1]                          Space in brawler stages too: heroes join
//     ... [--assets FOLDER]                    FOLDER's files in front of the
//                                              archive's (a stage made for a test)
//     ... [--overlays 1]                       once a hero of this machine has
//                                              joined, the pause menu's overlays
//                                              in turn, by keys, then Resume
//
// With ORRIN_ROUTE_DUMP set to a folder, every tenth session frame's saved
// state (as saved last) is written there as PERSONA-BASE-FRAME, so that the
// states of machines whose checksums differ can be compared byte for byte.
//
// It ends itself, code 0, a second after an error is shown; code 1 when its
// tick limit passes first.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../route_program.h"
#include "audio/audio.h"
#include "gfx/gfx.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx_recording_backend.h"
#include "level/level_ids.h"
#include "menus/fullscreen_video.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "mixer/mixer.h"
#include "online/netplay_session.h"
#include "platform/platform.h"
#include "players/players.h"
#include "rollnet/rollnet.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "video/video.h"

namespace {

constexpr u32 k_tick_limit = 60 * 60 * 4;  // past the runner's own limit
constexpr i32 k_debug_row = 2;             // the online menu's hidden debug rollback row
constexpr u32 k_rng_change = 0x5BD1E995u;

struct route_t {
  bool debug = false;
  i32 diverge_at = 0;     // game frame at which rng_state changes; 0 never
  i32 start_members = 0;  // the owner presses B once this many members are in; 0 never
  const char* start_level = "BRAWLER_LEVEL_CANYON";  // null: the session's own start
  bool brawl = false;     // --brawl 1: Space in a brawler stage too, so that heroes join and fight
  bool overlays = false;  // --overlays 1: the pause menu's overlays opened and closed by keys
  const char* assets = nullptr;  // --assets: a folder whose files take the place of the archive's
};

// The stages a session can play (--level): the canyon, the story's first
// brawler stage and the city's first bike stage started at once, or "story",
// the session's own start (the Halvex hero select, where the players choose
// heroes and a difficulty, and from there the story: Selvaine, the
// level-select map and its first stage).
struct route_level_t {
  const char* option;
  const char* name;  // the level id name the host starts; null for the session's own start
};
const route_level_t k_levels[] = {
    {"canyon", "BRAWLER_LEVEL_CANYON"},
    {"haldrum", "BRAWLER_LEVEL_HALDRUM_INTRO"},
    {"city", "SUPER_SCALER_LEVEL_CITY"},
    {"story", nullptr},
};

struct driver_t {
  route_tick_fn game_tick;
  u32 ticks;
  bool gave_up, menu_entered, chose_online, chose_row, pressed_start;
  SDL_Scancode held;
  u32 release_tick, next_key_tick;
  u32 lobby_state;
  i32 base;
  i32 rewinds;     // restarts at `base` after a rewind took the game frame back to it
  u32 max_frame;   // the highest game frame run since the session at `base` began
  char key[24];    // the session's name in what is printed: BASE, or BASE.REWINDS after a rewind
  bool base_seen, was_stopped, whole_loaded;
  i32 next_group;
  u64 loads;
  bool (*game_load)(const u8*, i32, void*);
  bool diverged, divergence_over;
  i32 diverged_frame;
  u32 shown_tick;
  u32 play_rng;
  u32 played_mode;
  i32 played_arg;
  u32 played_tick;  // the tick the running session's game mode or argument last changed
  i32 heroes;
  i32 overlay_phase, overlay_row;  // where --overlays is
  u32 overlay_tick;                // the tick its phase began
  i32 overlay_probe;               // the row's moved value when it opened
  bool rewinding;                  // the time device's playback runs
};

route_t s_route;
driver_t s_driver;

void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

// One key at a time: pressed now, released three ticks on; the next no sooner than six.
bool press(SDL_Scancode key) {
  driver_t& d = s_driver;
  if (d.held != SDL_SCANCODE_UNKNOWN || d.ticks < d.next_key_tick) return false;
  route_push_key(key, true);
  d.held = key;
  d.release_tick = d.ticks + 3;
  d.next_key_tick = d.ticks + 6;
  return true;
}

void keys_step() {
  driver_t& d = s_driver;
  if (d.held != SDL_SCANCODE_UNKNOWN && d.ticks >= d.release_tick) {
    route_push_key(d.held, false);
    d.held = SDL_SCANCODE_UNKNOWN;
  }
}

void menus_step() {
  driver_t& d = s_driver;
  if (!d.chose_online && s_game.mode == GAME_MODE_MAIN_MENU && s_main_menu.state == MAIN_MENU_IDLE) {
    if (s_main_menu.cursor != MAIN_MENU_ONLINE) {
      press(SDL_SCANCODE_DOWN);
    } else if (press(SDL_SCANCODE_RETURN)) {
      d.chose_online = true;
    }
  }
  online_menu_state_t& m = s_online_menu;
  if (!d.chose_row && s_game.mode == GAME_MODE_ONLINE_MENU && m.active && m.phase == 0 && m.open_frames > 10) {
    const i32 row = s_route.debug ? k_debug_row : 0;
    if (s_route.debug) m.items[k_debug_row].visible = 1;  // the row a developer build shows
    if (m.selected < row) {
      press(SDL_SCANCODE_DOWN);
    } else if (press(SDL_SCANCODE_RETURN)) {
      d.chose_row = true;
    }
  }
}

// --overlays 1: the pause menu's overlays, each opened from the menu with the
// arrows and Enter, its rows moved with Down and closed with Escape, all
// with keys, as a player at this machine does; then Resume. The probe is the
// value Down moves (none for the online list, which has no rows).
struct overlay_row_t {
  i32 item;
  const char* name;
  bool (*open)();
  i32 (*probe)();
};
const overlay_row_t k_overlays[] = {
    {PAUSE_ITEM_OPTIONS, "options", [] { return s_options_menu.open != 0; }, [] { return s_options_menu.selected; }},
    {PAUSE_ITEM_MOVE_LIST, "move_list", [] { return s_move_list.is_open != 0; }, [] { return s_move_list.scroll; }},
    {PAUSE_ITEM_ONLINE, "online", [] { return s_online_player_list.open != 0; }, nullptr},
};
enum : i32 {
  OVERLAY_WAIT_HERO, OVERLAY_PAUSING, OVERLAY_CHOOSING, OVERLAY_OPENING, OVERLAY_MOVING, OVERLAY_CLOSING,
  OVERLAY_RESUMING, OVERLAY_DONE,
};

// A local slot has taken a hero, so that Escape pauses.
bool local_hero_joined(netplay_session_t* session) {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].joined && netplay_local_device(session, slot) != PLAYER_DEVICE_NONE) return true;
  }
  return false;
}

void overlay_phase(i32 phase) {
  s_driver.overlay_phase = phase;
  s_driver.overlay_tick = s_driver.ticks;
}

// Cursor onto `item`, then Enter; true once Enter went down.
bool choose_item(i32 item) {
  const pause_menu_state_t& m = s_pause_menu;
  if (m.settle_ticks < (i32)PAUSE_SETTLE_TICKS) return false;
  if (m.cursor != item) {
    press(m.cursor < item ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
    return false;
  }
  return press(SDL_SCANCODE_RETURN);
}

// True while the overlays take the keys.
bool overlays_step(netplay_session_t* session) {
  driver_t& d = s_driver;
  if (!s_route.overlays || d.overlay_phase == OVERLAY_DONE) return false;
  const overlay_row_t& row = k_overlays[d.overlay_row];
  const u32 since = d.ticks - d.overlay_tick;
  switch (d.overlay_phase) {
    case OVERLAY_WAIT_HERO:
      if (s_game.mode != GAME_MODE_BRAWLER || session->lobby_state != NETPLAY_LOBBY_RUNNING ||
          !local_hero_joined(session) || d.held != SDL_SCANCODE_UNKNOWN) {
        return false;
      }
      if (press(SDL_SCANCODE_ESCAPE)) overlay_phase(OVERLAY_PAUSING);
      return true;
    case OVERLAY_PAUSING:
      if (s_pause_menu.open) {
        line("paused");
        overlay_phase(OVERLAY_CHOOSING);
      } else if (since > 60) {
        overlay_phase(OVERLAY_WAIT_HERO);  // the press came on a frame that took no pause
      }
      return true;
    case OVERLAY_CHOOSING:
      if (choose_item(row.item)) overlay_phase(OVERLAY_OPENING);
      return true;
    case OVERLAY_OPENING:
      if (row.open()) {
        line("opened %s", row.name);
        d.overlay_probe = row.probe ? row.probe() : 0;
        overlay_phase(row.probe ? OVERLAY_MOVING : OVERLAY_CLOSING);
      }
      return true;
    case OVERLAY_MOVING:
      if (row.probe() != d.overlay_probe) {
        line("moved %s", row.name);
        overlay_phase(OVERLAY_CLOSING);
      } else if (since >= 20 && since % 20 == 0) {
        press(SDL_SCANCODE_DOWN);
      }
      return true;
    case OVERLAY_CLOSING:
      if (!row.open()) {
        line("closed %s", row.name);
        const bool last = d.overlay_row + 1 == (i32)(sizeof k_overlays / sizeof k_overlays[0]);
        d.overlay_row += last ? 0 : 1;
        overlay_phase(last ? OVERLAY_RESUMING : OVERLAY_CHOOSING);
      } else if (since >= 20 && since % 20 == 0) {
        press(SDL_SCANCODE_ESCAPE);
      }
      return true;
    case OVERLAY_RESUMING:
      if (!s_pause_menu.open) {
        line("resumed");
        overlay_phase(OVERLAY_DONE);
        return false;
      }
      choose_item(PAUSE_ITEM_RESUME);
      return true;
    default: return false;
  }
}

// The running stage: a new held key every half second, in a seeded order.
// In the vehicle mode Space (the accept) is among them: it takes a hero and a
// difficulty in the hero select, so that the story goes on; with --brawl 1
// also in a brawler stage, where it takes the colour the HUD's selection
// shows, so that a hero joins and fights (without it a stage started at once
// keeps its players in the colour selection). On the level-select map the players wait five seconds, for the
// path to the next stage to be drawn and the cursor to move onto it, and then
// only press Space.
void play_step(netplay_session_t* session) {
  driver_t& d = s_driver;
  if (session->lobby_state != NETPLAY_LOBBY_RUNNING) return;
  if (s_game.mode != GAME_MODE_BRAWLER && s_game.mode != GAME_MODE_VEHICLE) return;
  if (d.ticks % 30 != 0 || d.held != SDL_SCANCODE_UNKNOWN) return;
  static const SDL_Scancode k_keys[] = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_C,
                                        SDL_SCANCODE_UP,    SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE};
  const bool on_map = s_game.mode == GAME_MODE_VEHICLE && s_game.mode_arg == LEVEL_VEHICLE_LEVEL_SELECT;
  if (on_map && d.ticks < d.played_tick + 300) return;
  d.play_rng = d.play_rng * 1664525u + 1013904223u;
  const u32 keys = s_game.mode == GAME_MODE_VEHICLE || s_route.brawl ? 6 : 5;
  const SDL_Scancode key = on_map ? SDL_SCANCODE_SPACE : k_keys[(d.play_rng >> 16) % keys];
  route_push_key(key, true);
  d.held = key;
  d.release_tick = d.ticks + 10 + (d.play_rng >> 8) % 15;
  d.next_key_tick = d.release_tick;
}

// rng_state changed once the game reaches the frame; a later rollback that
// loads a state from before the change undoes it, so it is made again there.
void diverge(netplay_session_t* session) {
  driver_t& d = s_driver;
  s_game.rng_state ^= k_rng_change;
  d.diverged = true;
  d.diverged_frame = (i32)s_game.frame;
  line("diverged %d %d", session->sound_frame_base, (i32)s_game.frame - session->sound_frame_base);
}

bool counting_load(const u8* buffer, i32 length, void* user) {
  driver_t& d = s_driver;
  const bool ok = d.game_load(buffer, length, user);
  ++d.loads;
  u64 p = 1;
  while (p * 10 <= d.loads) p *= 10;
  if (d.loads == p) line("loads %llu", (unsigned long long)d.loads);
  netplay_session_t* session = s_netplay;
  if (session && d.diverged && !d.divergence_over && (i32)s_game.frame <= d.diverged_frame) diverge(session);
  return ok;
}

bool (*s_game_save)(u8**, i32*, i32*, i32, void*);

// With ORRIN_ROUTE_DUMP set, every tenth frame's state as saved last lands in
// that folder as PERSONA-BASE-FRAME, for a look at where machines differ.
bool dumping_save(u8** buffer, i32* length, i32* checksum, i32 frame, void* user) {
  const bool ok = s_game_save(buffer, length, checksum, frame, user);
  const char* folder = getenv("ORRIN_ROUTE_DUMP");
  const char* persona = getenv("STEAM_STANDIN_PERSONA");
  if (ok && folder && persona && s_netplay && frame % 10 == 0) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s-%d-%d", folder, persona, s_netplay->sound_frame_base, frame);
    if (FILE* f = fopen(path, "wb")) {
      fwrite(*buffer, 1, (size_t)*length, f);
      fclose(f);
    }
  }
  return ok;
}

// Every start of the rollback library copies the game's callbacks afresh.
void hook_loads() {
  driver_t& d = s_driver;
  if (!rollnet_ctx || rollnet_ctx->callbacks.load_game_state == counting_load) return;
  if (!rollnet_ctx->callbacks.load_game_state) return;
  d.game_load = rollnet_ctx->callbacks.load_game_state;
  rollnet_ctx->callbacks.load_game_state = counting_load;
  s_game_save = rollnet_ctx->callbacks.save_game_state;
  rollnet_ctx->callbacks.save_game_state = dumping_save;
}

void session_before(netplay_session_t* session) {
  driver_t& d = s_driver;
  if (session->lobby_state <= NETPLAY_LOBBY_WAITING && s_route.start_level) {
    session->start_mode = (u16)level_mode_of_name(s_route.start_level);
    session->start_sub_mode = (u16)level_id_from_name(s_route.start_level);
  }
  if (s_route.start_members > 0 && !d.pressed_start && session->lobby_state == NETPLAY_LOBBY_WAITING &&
      netplay_is_host() && session->member_count >= s_route.start_members && press(SDL_SCANCODE_B)) {
    d.pressed_start = true;
  }
  if (s_route.diverge_at > 0 && !d.diverged && session->lobby_state == NETPLAY_LOBBY_RUNNING && !session->stopped &&
      session->resync_flags == 0 && (i32)s_game.frame >= s_route.diverge_at) {
    diverge(session);
  }
  if (!overlays_step(session)) play_step(session);
}

void session_after(netplay_session_t* session) {
  driver_t& d = s_driver;
  hook_loads();
  if (session->lobby_state != d.lobby_state) {
    d.lobby_state = session->lobby_state;
    line("state %u", d.lobby_state);
  }
  if ((session->state_flags & NETPLAY_STATE_LOADED) && !d.whole_loaded) line("whole state loaded");
  d.whole_loaded = (session->state_flags & NETPLAY_STATE_LOADED) != 0;

  const bool rewinding = (session->resync_flags & NETPLAY_RESYNC_REWINDING) != 0;
  if (rewinding && !d.rewinding) line("rewinding %s %d", d.key, session->confirmed_frame);
  d.rewinding = rewinding;
  const bool stopped = session->stopped || session->resync_flags != 0;
  if (stopped && !d.was_stopped && d.lobby_state == NETPLAY_LOBBY_RUNNING) line("stopped %u", s_game.frame);
  d.was_stopped = stopped;
  if (d.lobby_state != NETPLAY_LOBBY_RUNNING || stopped) return;
  if (s_game.mode != d.played_mode || s_game.mode_arg != d.played_arg) {
    d.played_mode = s_game.mode;
    d.played_arg = s_game.mode_arg;
    d.played_tick = d.ticks;
    line("playing %u %d", d.played_mode, d.played_arg);
  }
  i32 heroes = 0;
  for (const player_t& p : s_players) heroes += p.joined != 0;
  if (heroes != d.heroes) {
    d.heroes = heroes;
    line("heroes %d", heroes);
  }

  // A rewind to the stage's start restarts the session at the frame it began at.
  const bool rewound = d.base_seen && session->sound_frame_base == d.base && s_game.frame + 60 < d.max_frame &&
                       session->confirmed_frame + 60 < (i32)d.max_frame;
  if (!d.base_seen || session->sound_frame_base != d.base || rewound) {
    d.rewinds = rewound ? d.rewinds + 1 : 0;
    d.max_frame = 0;
    if (d.rewinds == 0) {
      snprintf(d.key, sizeof d.key, "%d", session->sound_frame_base);
    } else {
      snprintf(d.key, sizeof d.key, "%d.%d", session->sound_frame_base, d.rewinds);
    }
    line("%s %s", d.base_seen ? "restarted" : "running", d.key);
    if (d.diverged) d.divergence_over = true;
    d.base_seen = true;
    d.base = session->sound_frame_base;
    d.next_group = 0;
  }
  if (s_game.frame > d.max_frame) d.max_frame = s_game.frame;
  for (i32 g = d.next_group; g * 10 <= session->confirmed_frame; ++g) {
    const i32 h = g % NETPLAY_CHECKSUM_GROUPS;
    if (session->own_checksum_tags[h] == (u32)g + 1) {
      line("confirmed %s %d %08x", d.key, g * 10, session->own_checksums[h]);
    }
    d.next_group = g + 1;
  }
}

void menu_after() {
  driver_t& d = s_driver;
  const online_menu_state_t& m = s_online_menu;
  if (d.shown_tick == 0 && s_game.mode == GAME_MODE_ONLINE_MENU && m.active && m.phase == 3) {
    const char* key = online_menu_status_key(3, m.error);
    line("shown %s", key ? key : "(none)");
    d.shown_tick = d.ticks;
  }
  if (d.shown_tick != 0 && d.ticks >= d.shown_tick + 60) s_platform.quit = 1;
}

i32 scripted_tick(app_desc_t* app, f32 dt) {
  driver_t& d = s_driver;
  ++d.ticks;
  if (d.ticks == 1 && s_route.assets) {
    fs_device_t* folder = fs_mount_directory(s_route.assets, nullptr);
    if (!folder || fs_mount(folder, "route_assets", "/", FS_MOUNT_READ | FS_MOUNT_FIRST) != 0) {
      fprintf(stderr, "online route: cannot mount %s\n", s_route.assets);
      s_platform.quit = 1;
    }
  }
  keys_step();
  if (!game_startup_loading() && !d.menu_entered) {
    d.menu_entered = true;
    // The logo videos end here: the sequence would otherwise go on behind the
    // menus and take the game to the title when its intro ends.
    fullscreen_video_t* video = &s_fullscreen_video;
    if (video->video) video->video->ops.destroy(video->video);
    *video = fullscreen_video_t{};
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  }
  if (d.menu_entered) menus_step();
  if (s_netplay) session_before(s_netplay);
  const i32 result = d.game_tick(app, dt);
  if (s_netplay) session_after(s_netplay);
  menu_after();
  if (d.ticks >= k_tick_limit) {
    d.gave_up = true;
    s_platform.quit = 1;
  }
  return result;
}

void start_recording(u32 request) {
  (void)request;
  gfx_recording_configure(0, 1280, 720);
  gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
}

void start_silent_audio() { audio_init(mixer::output_null()); }

bool parse(int argc, char** argv) {
  if (argc < 2) return false;
  if (strcmp(argv[1], "debug") == 0) {
    s_route.debug = true;
  } else if (strcmp(argv[1], "quick") != 0) {
    return false;
  }
  for (int i = 2; i + 1 < argc; i += 2) {
    const int value = atoi(argv[i + 1]);
    if (strcmp(argv[i], "--diverge") == 0) {
      s_route.diverge_at = value;
    } else if (strcmp(argv[i], "--start") == 0) {
      s_route.start_members = value;
    } else if (strcmp(argv[i], "--brawl") == 0) {
      s_route.brawl = value != 0;
    } else if (strcmp(argv[i], "--assets") == 0) {
      s_route.assets = argv[i + 1];
    } else if (strcmp(argv[i], "--overlays") == 0) {
      s_route.overlays = value != 0;
    } else if (strcmp(argv[i], "--level") == 0) {
      const route_level_t* level = nullptr;
      for (const route_level_t& l : k_levels) {
        if (strcmp(argv[i + 1], l.option) == 0) level = &l;
      }
      if (!level) return false;
      s_route.start_level = level->name;
    } else {
      return false;
    }
  }
  return (argc % 2) == 0;
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_driver.game_tick);
}

int main(int argc, char** argv) {
  if (!parse(argc, argv)) {
    fprintf(stderr,
            "usage: online_route quick [--diverge FRAME] | debug [--start MEMBERS] [--level LEVEL] [--brawl 1]"
            " [--assets FOLDER] [--overlays 1]\n");
    return 2;
  }
  s_driver.held = SDL_SCANCODE_UNKNOWN;
  const char* persona = getenv("STEAM_STANDIN_PERSONA");
  s_driver.play_rng = persona ? (u32)strlen(persona) * 2654435761u + (u32)persona[0] : 1u;
  s_app_start_ops = app_start_ops_t{start_recording, start_silent_audio};
  char* program_argv[] = {argv[0], nullptr};
  const int code = platform_main(1, program_argv);
  line("loads total %llu", (unsigned long long)s_driver.loads);
  if (code != 0 || s_driver.gave_up) {
    fprintf(stderr, "online route: code %d, gave up %d after %u ticks\n", code, s_driver.gave_up, s_driver.ticks);
    return 1;
  }
  return 0;
}
