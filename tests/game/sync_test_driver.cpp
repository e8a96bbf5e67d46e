/*
 * Connects the game in the harness to a rollnet sync-test session through a table of callbacks,
 * and steps both one frame at a time. A run is entered, started, stepped and left in that order;
 * the session holds the run's address as its user pointer, so the run must stay in place until it
 * is left. For each new frame the scripted choices go into the session, come back as synced
 * inputs, and advance_frame puts those on the pads and ticks the game. Failed loads, refused
 * frames and differing states end up as text in the run's mismatches.
 */
#include "sync_test_driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/hash.h"
#include "harness.h"
#include "hud/hud.h"
#include "input/input.h"
#include "rollnet/rollnet.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"

namespace {

// The driver's header before the state: the frame count of the save and the entry of the frame it follows.
struct header_t {
  i32 frame;
  sync_input_entry_t applied;
};
// The header is copied as raw bytes: with six slots of 4 bytes each after the 4-byte frame, it
// takes 28.
const i32 HEADER_BYTES = (i32)sizeof(header_t);

sync_run_t* run_of(void* user) { return (sync_run_t*)user; }

// Maps -127 to 127 evenly onto -1.0 to 1.0, so 64 gives about 0.504.
f32 stick_value(i8 v) { return (f32)v / 127.0f; }

// The entry's pads as the harness holds them from the next tick on, and as they were on the tick before.
void pads_hold(const sync_run_t* run, const sync_input_entry_t& entry) {
  for (i32 i = 0; i < run->players; ++i) {
    const sync_slot_input_t& in = entry.slots[i];
    harness_pad(run->pads[i], in.buttons, stick_value(in.stick_x), stick_value(in.stick_y));
  }
}

// Needed after a load: a button held in frames 9 and 10 would otherwise look newly pressed when
// frame 10 runs again.
void pads_previous(const sync_run_t* run, const sync_input_entry_t& entry) {
  for (i32 i = 0; i < run->players; ++i) {
    const sync_slot_input_t& in = entry.slots[i];
    harness_pad_previous(run->pads[i], in.buttons, stick_value(in.stick_x), stick_value(in.stick_y));
  }
}

// ---- the session's callbacks -----------------------------------------------------------

void send_nothing(const u8*, i32, u64, void*) {}

void read_local_input(i32, u8* out, i32 size, void* user) {
  // Cleared first, so that bytes beyond the entry are zero when the session's size is the larger
  // one.
  memset(out, 0, (size_t)size);
  memcpy(out, &run_of(user)->chosen, (size_t)size < sizeof(sync_input_entry_t) ? (size_t)size : sizeof(sync_input_entry_t));
}

bool begin_game(const char*, void*) { return true; }

bool save_game_state(u8** buffer, i32* length, i32* checksum, i32 frame, void* user) {
  // Shared by all saves and reused, so it only holds the state until it is copied into a buffer of
  // its own below.
  static std::vector<u8> scratch(STATE_STREAM_LIMIT);
  sync_run_t* run = run_of(user);
  run->saved_frame = frame;
  const i32 state_length = game_state_write(scratch.data(), (i32)scratch.size());
  if (state_length < 0) {
    *buffer = nullptr;
    *length = 0;
    *checksum = 0;
    return false;
  }
  // The session keeps this buffer and hands it back through free_buffer, so it has to come from
  // malloc. The checksum below covers the state alone, without the header.
  u8* out = (u8*)malloc((size_t)(HEADER_BYTES + state_length));
  const header_t header = {frame, run->applied};
  memcpy(out, &header, (size_t)HEADER_BYTES);
  memcpy(out + HEADER_BYTES, scratch.data(), (size_t)state_length);
  *buffer = out;
  *length = HEADER_BYTES + state_length;
  *checksum = (i32)hash_bytes(0, scratch.data(), (u32)state_length);
  return true;
}

bool load_game_state(const u8* buffer, i32 length, void* user) {
  sync_run_t* run = run_of(user);
  // The length test comes before the subtraction, so game_state_load never gets a negative length.
  if (!buffer || length < HEADER_BYTES || !game_state_load(buffer + HEADER_BYTES, length - HEADER_BYTES)) {
    run->mismatches.push_back("the state saved before frame " + std::to_string(run->saved_frame) +
                              " did not load");
    return false;
  }
  // Copied out rather than read in place, since a byte buffer promises no alignment for header_t.
  header_t header;
  memcpy(&header, buffer, (size_t)HEADER_BYTES);
  run->loaded_frame = header.frame;
  run->applied = header.applied;
  pads_previous(run, run->applied);
  return true;
}

bool log_game_state(const char* filename, const u8* buffer, i32 length, void*) {
  FILE* f = fopen(filename, "wb");
  if (!f) return false;
  // An empty or null state still leaves an empty file and counts as logged.
  if (buffer && length > 0) fwrite(buffer, 1, (size_t)length, f);
  fclose(f);
  return true;
}

void free_buffer(void* buffer, void*) { free(buffer); }

// One frame of the game with the entry's inputs on the pads.
void advance_frame(const u8* inputs, i32 length, i32, bool in_rollback, void* user) {
  sync_run_t* run = run_of(user);
  sync_input_entry_t entry = {};
  memcpy(&entry, inputs, (size_t)length < sizeof entry ? (size_t)length : sizeof entry);
  pads_hold(run, entry);
  harness_ticks(1);
  // Set after the tick, so that the next save stores the entry that led to the state it holds.
  run->applied = entry;
  if (in_rollback) ++run->checked;
}

void on_event(const rollnet_event_t*, void*) {}

// The header is the frame and the inputs, which a re-run takes from the first run: only the states can differ.
std::string difference_after_headers(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length) {
  if (!saved || !replayed || saved_length < HEADER_BYTES || replayed_length < HEADER_BYTES) return "a state is missing";
  return harness_state_difference(saved + HEADER_BYTES, saved_length - HEADER_BYTES, replayed + HEADER_BYTES,
                                  replayed_length - HEADER_BYTES);
}

void on_sync_error(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length, void* user) {
  sync_run_t* run = run_of(user);
  run->mismatches.push_back("frame " + std::to_string(run->saved_frame) + " of a re-run from frame " +
                            std::to_string(run->loaded_frame) + ": " +
                            difference_after_headers(saved, saved_length, replayed, replayed_length));
}

}  // namespace

bool sync_run_enter(sync_run_t* run, i32 level, i32 players, u64 seed) {
  return sync_run_enter_mode(run, GAME_MODE_BRAWLER, level, players, seed);
}

bool sync_run_enter_mode(sync_run_t* run, u32 mode, i32 level, i32 players, u64 seed) {
  *run = sync_run_t{};
  // A refused count leaves players at 0 from the reset above, so leaving such a run touches no
  // pads.
  if (players < 1 || players > (i32)PLAYER_COUNT) return false;
  // Whatever an earlier run left (a results screen, a transition), the run starts from the main menu.
  if (!harness_ticks_until([] { return !s_game.transition_active; })) return false;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  if (!harness_ticks_until([] { return !s_game.transition_active; })) return false;
  run->level = level;
  run->players = players;
  players_reset();
  for (i32 i = 0; i < players; ++i) {
    const i32 pad = harness_pad_plug();
    if (pad < 0) return false;
    run->pads[i] = pad;
    // A pad gets its port once it has shown activity.
    harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0.0f, 0.0f);
    // One tick with Back held and one with it released, so the button is not still down when the
    // level starts.
    harness_ticks(1);
    harness_pad(pad, 0, 0.0f, 0.0f);
    harness_ticks(1);
    const i32 slot = player_join(s_input->pads[pad].activity_slot);
    // Pads, scripted players and the entry's slots are all indexed by the same number, so a player
    // who lands in another slot would get someone else's inputs.
    if (slot != i) return false;
    player_set_joined(slot, 1);
    player_set_color(slot, i);
    // Each slot gets a seed of its own: 17 with six players gives 17 to 22.
    scripted_player_init(&run->slots[i], slot, pad, seed + (u64)i);
    scripted_vehicle_init(&run->drivers[i], slot);
  }
  s_game.player_input_active = 1;
  // Set after the joining ticks, so that random numbers drawn during them do not shift those of
  // the level.
  s_game.rng_state = GAME_RNG_SEED;
  game_set_mode(mode, level, TRANSITION_INSTANT, 0);
  if (mode == GAME_MODE_VEHICLE) {
    const bool started = harness_ticks_until([] { return !s_game.transition_active && ss_gameplay_active(); });
    return started && s_game.mode == GAME_MODE_VEHICLE;
  }
  const bool started = harness_ticks_until([] { return !s_game.transition_active && s_players[0].hero != 0; });
  // The wait shows only that a hero exists; mode and level are compared to make sure it is the
  // stage asked for.
  return started && s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == level;
}

void sync_run_start(sync_run_t* run, i32 check_distance) {
  run->check_distance = check_distance;
  rollnet_init();
  rollnet_callbacks_t cb = {};
  cb.user = run;
  cb.send = send_nothing;
  cb.read_local_input = read_local_input;
  cb.begin_game = begin_game;
  cb.save_game_state = save_game_state;
  cb.load_game_state = load_game_state;
  cb.log_game_state = log_game_state;
  cb.free_buffer = free_buffer;
  cb.advance_frame = advance_frame;
  cb.on_event = on_event;
  cb.on_sync_error = on_sync_error;
  rollnet_synctest_params_t params = {};
  params.game_name = "orrin";
  // One session player carries all slots, so the input size below is that of the whole entry, 24
  // bytes for six slots.
  params.num_players = 1;
  params.input_size = (i32)sizeof(sync_input_entry_t);
  params.check_distance = check_distance;
  rollnet_start_synctest(params, cb);
  rollnet_ctx->session->DoPoll(0);
}

void sync_run_frames(sync_run_t* run, u32 n) {
  rollnet_ctx_t* ctx = rollnet_ctx;
  for (u32 f = 0; f < n; ++f) {
    for (i32 i = 0; i < run->players; ++i) {
      u32 held = 0;
      // Looked up every frame, so the choice of script follows a mode change during the run.
      if (s_game.mode == GAME_MODE_VEHICLE) {
        held = scripted_vehicle_think(&run->drivers[i]);
      } else {
        scripted_player_think(&run->slots[i]);
        held = run->slots[i].held;
      }
      // The scripts steer with buttons alone; the sticks stay centred.
      run->chosen.slots[i] = sync_slot_input_t{(u16)held, 0, 0};
    }
    ctx->callbacks.read_local_input(0, ctx->local_input, ctx->input_size, ctx->callbacks.user);
    RollnetResult result = ctx->session->AddLocalInput(ctx->players[0].handle, ctx->local_input, ctx->input_size);
    i32 disconnect_flags = 0;
    // The game is given what SyncInput writes to ctx->inputs, not the chosen entry directly, so
    // first runs and re-runs both take their inputs from the session.
    if (result == ROLLNET_OK) result = ctx->session->SyncInput(ctx->inputs, ctx->inputs_size, &disconnect_flags);
    if (result != ROLLNET_OK) {
      // The frame number counts from zero: after 100 completed frames the refused one is frame
      // 100. The remaining frames are not run.
      run->mismatches.push_back("the session refused frame " + std::to_string(run->frames) + ": " +
                                rollnet_error_name(result));
      return;
    }
    // Passes false for in_rollback, so first runs do not add to the checked count.
    ctx->callbacks.advance_frame(ctx->inputs, ctx->inputs_size, disconnect_flags, false, ctx->callbacks.user);
    ctx->session->IncrementFrame();
    ctx->session->DoPoll(0);
    rollnet_inbox_clear();
    ++run->frames;
  }
}

void sync_run_leave(sync_run_t* run) {
  // The test allows leaving a run that was entered but never started.
  if (rollnet_ctx) rollnet_shutdown();
  for (i32 i = 0; i < run->players; ++i) {
    scripted_player_release(&run->slots[i]);
    harness_pad_unplug(run->pads[i]);
    run->pads[i] = -1;
  }
}
