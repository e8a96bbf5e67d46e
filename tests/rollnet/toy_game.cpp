/*
 * Plays a tiny deterministic game whose state is hashed from its past inputs, so that frames
 * repeated wrongly after a rollback show in the checksum. One core of advance, save, load and free
 * works on a toy_game_t and counts its calls. Two sets of callbacks wrap it: one for a bare Sync,
 * which finds the toy through file statics, and one for the glue, which uses the user pointer.
 * toy_tick drives one frame of a glue session.
 */
#include "toy_game.h"

#include <stdio.h>
#include <string.h>

#include "core/hash.h"

// Lives outside toy_state_t, so loading a save does not turn it back: a frame run again adds a
// different number, and its checksum changes.
i32 g_toy_hidden;

void toy_init(toy_game_t* toy, i32 players, i32 input_size) {
  *toy = toy_game_t();
  toy->players = players;
  toy->input_size = input_size;
  for (i32 p = 0; p < TOY_MAX_PLAYERS; p++) {
    for (i32 k = 0; k < TOY_VALUES; k++) toy->state.values[p][k] = p * 100 + k;
  }
}

void toy_advance(toy_game_t* toy, const u8* inputs, i32 length) {
  // After a load, the first advance compares the restored frame with the Sync's count.
  if (toy->check_next_frame) {
    toy->check_next_frame = false;
    if (toy->sync && toy->state.frame != toy->sync->GetFrameCount()) toy->bad_loads++;
  }
  toy->advances++;
  for (i32 p = 0; p < toy->players; p++) {
    i32 offset = p * toy->input_size;
    // A player whose input would run past length is hashed with no bytes: at 28 bytes each and a
    // length of 40, player 1 would end at 56 and gets size 0.
    i32 size = offset + toy->input_size <= length ? toy->input_size : 0;
    for (i32 k = 0; k < TOY_VALUES; k++) {
      // The old value goes into the seed, so a wrong input carries on into later frames.
      u32 seed = (u32)toy->state.values[p][k] * 31u + (u32)k;
      toy->state.values[p][k] = (i32)hash_bytes(seed, inputs + offset, (u32)size);
    }
  }
  if (toy->reads_hidden_global && toy->state.frame >= TOY_HIDDEN_FROM_FRAME) {
    toy->state.values[0][0] += g_toy_hidden++;
  }
  toy->state.frame++;
}

i32 toy_checksum(const toy_state_t* state) { return (i32)hash_bytes(0, state, sizeof *state); }

// Depends on frame, slot and byte index alone, so a run can be repeated: frame 2, slot 1, byte 3
// hashes 262 + 17 + 3 = 282.
void toy_local_input(const toy_game_t* toy, i32 slot, u8* out, i32 size) {
  for (i32 j = 0; j < size; j++) out[j] = (u8)hash_u32((u32)(toy->state.frame * 131 + slot * 17 + j), 7);
}

// ---- saving and loading -------------------------------------------------------------------

static bool toy_save(toy_game_t* toy, u8** buffer, i32* length, i32* checksum, i32 frame) {
  // The saves form a ring: frame TOY_SAVE_SLOTS overwrites frame 0. The buffer handed out points
  // into the toy, which must stay in place while it is in use.
  toy_state_t* slot = &toy->saves[(u32)frame % TOY_SAVE_SLOTS];
  *slot = toy->state;
  *buffer = (u8*)slot;
  *length = (i32)sizeof *slot;
  *checksum = toy_checksum(slot);
  toy->saves_made++;
  return true;
}

static bool toy_load(toy_game_t* toy, const u8* buffer, i32 length) {
  toy->loads++;
  const toy_state_t* first = toy->saves;
  // Accepts only a pointer into the toy's own save slots and an exact length; otherwise the state
  // stays as it was.
  if (length != (i32)sizeof(toy_state_t) || (const toy_state_t*)buffer < first ||
      (const toy_state_t*)buffer >= first + TOY_SAVE_SLOTS) {
    toy->bad_loads++;
    return false;
  }
  memcpy(&toy->state, buffer, sizeof toy->state);
  toy->check_next_frame = true;
  return true;
}

// Releases nothing, since the buffers are slots inside the toy; it only records the pointer.
static void toy_free(toy_game_t* toy, void* buffer) {
  toy->frees++;
  toy->freed.push_back(buffer);
}

// ---- the library's callbacks, for a Sync alone --------------------------------------------

static toy_game_t* s_toy;
// The library's callbacks take no user pointer, so one toy and Sync work at a time: those of the
// latest toy_sync_callbacks call.
static Sync* s_toy_sync;

static bool toy_cb_begin_game(const char*) { return true; }
static bool toy_cb_save(u8** buffer, i32* length, i32* checksum, i32 frame) {
  return toy_save(s_toy, buffer, length, checksum, frame);
}
static bool toy_cb_load(const u8* buffer, i32 length) { return toy_load(s_toy, buffer, length); }
static bool toy_cb_log_state(const char*, const u8*, i32) { return true; }
static void toy_cb_free(void* buffer) { toy_free(s_toy, buffer); }
static bool toy_cb_on_event(RollnetEvent*) { return true; }

static bool toy_cb_advance(i32) {
  u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
  i32 length = s_toy->players * s_toy->input_size;
  s_toy_sync->SynchronizeInputs(inputs, length);
  toy_advance(s_toy, inputs, length);
  // Comes last because toy_advance may compare its frame with the Sync's count, which must still
  // be that of the frame being run.
  s_toy_sync->IncrementFrame();
  return true;
}

RollnetCallbacks toy_sync_callbacks(toy_game_t* toy, Sync* sync) {
  s_toy = toy;
  s_toy_sync = sync;
  toy->sync = sync;
  RollnetCallbacks cb = {};
  cb.begin_game = toy_cb_begin_game;
  cb.save_game_state = toy_cb_save;
  cb.load_game_state = toy_cb_load;
  cb.log_game_state = toy_cb_log_state;
  cb.free_buffer = toy_cb_free;
  cb.advance_frame = toy_cb_advance;
  cb.on_event = toy_cb_on_event;
  return cb;
}

// ---- the game's callbacks, through the glue -----------------------------------------------

static toy_game_t* toy_of(void* user) { return (toy_game_t*)user; }

static void toy_game_send(const u8*, i32, u64, void*) {}

static void toy_game_read_local_input(i32 slot, u8* out, i32 size, void* user) {
  toy_local_input(toy_of(user), slot, out, size);
}

static bool toy_game_begin(const char*, void*) { return true; }

static bool toy_game_save(u8** buffer, i32* length, i32* checksum, i32 frame, void* user) {
  bool saved = toy_save(toy_of(user), buffer, length, checksum, frame);
  rollnet_log("====== FRAME FINISHED ======\nChecksum: %i\nLength: %i\n", *checksum, *length);
  return saved;
}

static bool toy_game_load(const u8* buffer, i32 length, void* user) { return toy_load(toy_of(user), buffer, length); }

// Writes the state's integers, one line each, into the named file.
static bool toy_game_log_state(const char* filename, const u8* buffer, i32 length, void* user) {
  toy_of(user)->state_logs.push_back(filename);
  FILE* file = fopen(filename, "w");
  if (!file) return false;
  // A missing buffer or one of another length is logged as an all-zero state.
  toy_state_t state = {};
  if (buffer && length == (i32)sizeof state) memcpy(&state, buffer, sizeof state);
  fprintf(file, "frame %d\n", state.frame);
  for (i32 p = 0; p < TOY_MAX_PLAYERS; p++) {
    fprintf(file, "player %d: %d %d %d\n", p, state.values[p][0], state.values[p][1], state.values[p][2]);
  }
  fclose(file);
  return true;
}

static void toy_game_free(void* buffer, void* user) { toy_free(toy_of(user), buffer); }

static void toy_game_advance(const u8* inputs, i32 length, i32, bool in_rollback, void* user) {
  toy_game_t* toy = toy_of(user);
  rollnet_log("advancing frame at gs frame %i\n", toy->state.frame);
  if (in_rollback) toy->rollback_advances++;
  toy_advance(toy, inputs, length);
}

static void toy_game_on_event(const rollnet_event_t* event, void* user) { toy_of(user)->events.push_back(*event); }

static void toy_game_on_sync_error(const u8*, i32, const u8*, i32, void* user) { toy_of(user)->sync_errors++; }

rollnet_callbacks_t toy_game_callbacks(toy_game_t* toy) {
  rollnet_callbacks_t cb = {};
  cb.user = toy;
  cb.send = toy_game_send;
  cb.read_local_input = toy_game_read_local_input;
  cb.begin_game = toy_game_begin;
  cb.save_game_state = toy_game_save;
  cb.load_game_state = toy_game_load;
  cb.log_game_state = toy_game_log_state;
  cb.free_buffer = toy_game_free;
  cb.advance_frame = toy_game_advance;
  cb.on_event = toy_game_on_event;
  cb.on_sync_error = toy_game_on_sync_error;
  return cb;
}

// Needs a context with a session. The first failure skips the remaining inputs and the advance,
// yet the poll and the inbox clear still happen.
RollnetResult toy_tick(toy_game_t* toy) {
  rollnet_ctx_t* ctx = rollnet_ctx;
  RollnetSession* session = ctx->session;
  RollnetResult result = ROLLNET_OK;
  for (i32 i = 0; i < ctx->num_players && result == ROLLNET_OK; i++) {
    if (ctx->players[i].info.type != ROLLNET_PLAYER_LOCAL) continue;
    ctx->callbacks.read_local_input(i, ctx->local_input, ctx->input_size, ctx->callbacks.user);
    result = session->AddLocalInput(ctx->players[i].handle, ctx->local_input, ctx->input_size);
  }
  if (result == ROLLNET_OK) {
    i32 disconnect_flags = 0;
    result = session->SyncInput(ctx->inputs, ctx->inputs_size, &disconnect_flags);
    if (result == ROLLNET_OK) {
      // Passes toy as the user pointer where the input callback gets callbacks.user, so both have
      // to be the same object.
      ctx->callbacks.advance_frame(ctx->inputs, ctx->inputs_size, disconnect_flags, false, toy);
      result = session->IncrementFrame();
    }
  }
  ctx->last_result = result;
  session->DoPoll(1);
  // Cleared after the poll, because messages are received in place and unread ones are lost here.
  rollnet_inbox_clear();
  return result;
}
