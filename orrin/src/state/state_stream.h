// The state stream: one walk over a block of game state serves writing it
// into a byte buffer, checking a buffer and reading it back.
//
//     state_stream_t s = state_stream_writer(buffer, capacity);
//     game_state_serialize(&s);             // s.position is the state's length
//     state_stream_t r = state_stream_reader(buffer, s.position);
//     if (!game_state_load(&r)) ...          // refused: the game is as it was
//
// Every serializer hands its fields, in one fixed order, to state_sync, which
// copies bytes into the stream when writing and out of it when reading. A
// stream is outside input (it may come from another machine or a damaged
// store), so a load runs the walk twice: a check pass that reads every value
// into scratch records and locals and refuses the first count, length,
// handle, link or table index that does not fit, and only when the whole
// stream passed and ended exactly at its length, the real read. Serializers
// keep to one rule for that: in the check mode they write no live variable,
// they read into a scratch copy and commit it only when the mode is
// STATE_READ. A refusal or an overflow sets `overflow`; from then on every
// copy is skipped.
//
// Callback pointers are streamed as their index in the callback registry,
// sprite pointers as the hash of their name, entity pointers as entity
// handles. Groups copied in one state_sync are runs of fields without padding,
// so no uninitialised byte reaches a stream.
#pragma once

#include <stddef.h>
#include <string.h>

#include "core/types.h"

struct sprite_t;

enum state_stream_mode_t : u8 {
  STATE_WRITE = 0,
  STATE_READ = 1,
  STATE_CHECK = 2,  // reads like STATE_READ into scratch; the live state stays untouched
};

struct state_stream_t {
  u8 mode;      // state_stream_mode_t
  u8 overflow;  // a copy did not fit or a value was refused; every later copy is skipped
  u8* data;
  i32 position;  // bytes used; after a write the state's length
  i32 capacity;
};

static inline state_stream_t state_stream_writer(void* data, i32 capacity) {
  return state_stream_t{STATE_WRITE, 0, (u8*)data, 0, capacity};
}
static inline state_stream_t state_stream_reader(const void* data, i32 length) {
  return state_stream_t{STATE_READ, 0, (u8*)data, 0, length};
}

static inline bool state_reading(const state_stream_t* s) { return s->mode != STATE_WRITE; }
static inline bool state_committing(const state_stream_t* s) { return s->mode == STATE_READ; }

// Copies n bytes between *value and the stream (nothing once overflowed; an
// item that does not fit sets `overflow` and copies nothing). Inline: a
// whole state is some thousands of these.
// Long runs go to the library's copy, which beats the string instructions
// compilers pick for a long copy of known size.
void state_copy_long(void* to, const void* from, i32 n);
static inline void state_sync(state_stream_t* s, void* value, i32 n) {
  if (s->overflow) return;
  if (n < 0 || s->position > s->capacity - n) {
    s->overflow = 1;
    return;
  }
  u8* bytes = s->data + s->position;
  void* to = s->mode == STATE_WRITE ? (void*)bytes : value;
  const void* from = s->mode == STATE_WRITE ? (const void*)value : (const void*)bytes;
  if (n > 64) {
    state_copy_long(to, from, n);
  } else {
    memcpy(to, from, (size_t)n);
  }
  s->position += n;
}

// As state_sync for bytes no check reads: the check pass steps over them.
static inline void state_sync_plain(state_stream_t* s, void* value, i32 n) {
  if (s->mode != STATE_CHECK) {
    state_sync(s, value, n);
  } else if (!s->overflow) {
    if (n < 0 || s->position > s->capacity - n) {
      s->overflow = 1;
    } else {
      s->position += n;
    }
  }
}

// The bytes from `first` up to the end of `last` of one record, in one copy.
// The run must hold no padding: STATE_RUN_BYTES states the sum of its fields.
#define STATE_RUN_SIZE(T, first, last) (offsetof(T, last) + sizeof(((T*)0)->last) - offsetof(T, first))
#define STATE_SYNC_RUN(s, rec, T, first, last) state_sync((s), &(rec)->first, (i32)STATE_RUN_SIZE(T, first, last))
#define STATE_SYNC_PLAIN_RUN(s, rec, T, first, last) \
  state_sync_plain((s), &(rec)->first, (i32)STATE_RUN_SIZE(T, first, last))
#define STATE_RUN_BYTES(T, first, last, bytes) \
  static_assert(STATE_RUN_SIZE(T, first, last) == (bytes), #T ": the run " #first " to " #last " holds padding")

// Refuses the stream when `ok` is false (reading only; a writer emits what it
// holds). Returns `ok` and false once the stream has overflowed.
bool state_check(state_stream_t* s, bool ok);

// A fixed-array count word: written as `count`; a read of another value refuses the stream.
void state_sync_count(state_stream_t* s, u32 count);

// A string field of `capacity` bytes: u32 length including the terminating
// zero, then the bytes. A read refuses a length of 0, one above the field or
// bytes that do not end in their zero.
void state_sync_string(state_stream_t* s, char* field, u32 capacity);

// ---- the callback registry --------------------------------------------------------

typedef void (*state_callback_t)();

enum : u32 {
  STATE_CALLBACK_GRELL_FOOTBALL_ANIM_FRAME = 3,
  STATE_CALLBACK_GRELL_FOOTBALL_THINK = 4,
  STATE_CALLBACK_THRENNIK_THINK = 8,
  STATE_CALLBACK_THRENNIK_ANIM_FRAME = 9,

  STATE_CALLBACK_BRANNOC_ANIM_END = 10,
  STATE_CALLBACK_BRANNOC_THINK = 11,
  STATE_CALLBACK_BRANNOC_ANIM_FRAME = 12,
  STATE_CALLBACK_BRANNOC_DEFEAT = 13,
  STATE_CALLBACK_BRANNOC_FIRE_FIREBALL = 14,
  STATE_CALLBACK_BRANNOC_VO_ATTACK = 15,
  STATE_CALLBACK_BRANNOC_VO_LAUGH = 16,
  STATE_CALLBACK_BRANNOC_VO_WINNING = 17,
  STATE_CALLBACK_BRANNOC_DEFEAT_CUTSCENE = 64,
  STATE_CALLBACK_OSSVEK_DEFEAT_PHASE = 18,
  STATE_CALLBACK_OSSVEK_DEFEAT = 19,
  STATE_CALLBACK_OSSVEK_ANIM_END = 20,
  STATE_CALLBACK_OSSVEK_THINK = 21,
  STATE_CALLBACK_OSSVEK_ANIM_FRAME = 22,
  STATE_CALLBACK_OSSVEK_VO_ATTACK = 23,
  STATE_CALLBACK_OSSVEK_VO_LAUGH = 24,
  STATE_CALLBACK_OSSVEK_VO_WINNING = 25,
  STATE_CALLBACK_BLINKOR_THINK = 32,
  STATE_CALLBACK_MURLA_THINK = 52,
  STATE_CALLBACK_MURLA_ANIM_FRAME = 53,
  STATE_CALLBACK_MURLA_DEFEAT = 54,
  STATE_CALLBACK_MURLA_VO_ATTACK = 55,
  STATE_CALLBACK_MURLA_VO_LAUGH = 56,
  STATE_CALLBACK_MURLA_VO_WINNING = 57,
  STATE_CALLBACK_MURLA_DEFEAT_CUTSCENE = 68,
  STATE_CALLBACK_OSSVEK_DEFEAT_CUTSCENE = 61,

  STATE_CALLBACK_GRELL_MEGA_DEFEAT = 5,
  STATE_CALLBACK_GRELL_MEGA_ANIM_FRAME = 6,
  STATE_CALLBACK_GRELL_MEGA_THINK = 7,
  STATE_CALLBACK_COMBAT_TRAINING_ANSWER = 77,
  STATE_CALLBACK_TRAINING_DANGER_ZONE_START = 58,
  STATE_CALLBACK_TRAINING_SPAWN_HOLOGRAMS = 59,
  STATE_CALLBACK_TRAINING_FILL_SUPER_METERS = 60,
  STATE_CALLBACK_TIME_GRELL_THINK = 79,
  STATE_CALLBACK_GRELL_BOMBER_ANIM_FRAME = 80,  // the patrollers' own, beyond the table's 79
  STATE_CALLBACK_GRELL_AXE_ANIM_FRAME = 81,
  STATE_CALLBACK_CONTINUE_ANSWER = 78,
  STATE_CALLBACK_SUPER_PINK_SPLASH = 74,
  STATE_CALLBACK_SAVE_SLOT_ERASE_CONFIRMED = 75,
  STATE_CALLBACK_SPEEDRUN_ERASE = 76,
  STATE_CALLBACK_CLUKKA_THINK = 26,
  STATE_CALLBACK_CLUKKA_ANIM_FRAME = 27,
  STATE_CALLBACK_CLUKKA_DEFEAT = 28,
  STATE_CALLBACK_CLUKKA_VO_ATTACK = 29,
  STATE_CALLBACK_CLUKKA_VO_LAUGH = 30,
  STATE_CALLBACK_CLUKKA_VO_WINNING = 31,
  STATE_CALLBACK_CLUKKA_ESCAPE_CUTSCENE = 62,
  STATE_CALLBACK_WATTLOR_THINK = 46,
  STATE_CALLBACK_WATTLOR_ANIM_FRAME = 47,
  STATE_CALLBACK_WATTLOR_DEFEAT = 48,
  STATE_CALLBACK_WATTLOR_VO_ATTACK = 49,
  STATE_CALLBACK_WATTLOR_VO_LAUGH = 50,
  STATE_CALLBACK_WATTLOR_VO_WINNING = 51,
  STATE_CALLBACK_DUO_DEFEAT_CUTSCENE = 63,
  STATE_CALLBACK_DUO_DEFEAT_CUTSCENE_AGAIN = 67,  // the same function: a read of 67 gives it, a write stores 63
  STATE_CALLBACK_GREEN_ANIM_FRAME = 33,
  STATE_CALLBACK_GREEN_THINK = 34,
  STATE_CALLBACK_GREEN_ANIM_END = 35,
  STATE_CALLBACK_GREEN_DEFEAT = 36,
  STATE_CALLBACK_GREEN_VO_ATTACK = 37,
  STATE_CALLBACK_GREEN_VO_LAUGH = 38,
  STATE_CALLBACK_GREEN_VO_WINNING = 39,
  STATE_CALLBACK_GREEN_DEFEAT_CUTSCENE = 65,
  STATE_CALLBACK_QUESSA_ANIM_FRAME = 40,
  STATE_CALLBACK_QUESSA_THINK = 41,
  STATE_CALLBACK_QUESSA_DEFEAT = 42,
  STATE_CALLBACK_QUESSA_VO_ATTACK = 43,
  STATE_CALLBACK_QUESSA_VO_LAUGH = 44,
  STATE_CALLBACK_QUESSA_VO_WINNING = 45,
  STATE_CALLBACK_QUESSA_PORTAL_CUTSCENE = 66,
  STATE_CALLBACK_COASTER_EYE_MASH_DONE = 72,
  STATE_CALLBACK_COASTER_LEVEL_COMPLETE = 69,
  STATE_CALLBACK_SS_TALLY_CONTINUE = 70,
  STATE_CALLBACK_SS_MASH_ATTACK_RESULT = 73,
  STATE_CALLBACK_CREDITS_FINISHED = 71,
  STATE_CALLBACK_COUNT = 82,
};

// What an entry's function takes and gives. The fields that hold callbacks
// are of one of these types, and a stream may put into a field only an entry
// of the field's type.
enum callback_kind_t : u8 {
  CALLBACK_KIND_NONE = 0,     // entry 0 and the entries not built yet
  CALLBACK_KIND_PLAIN,        // void (): cutscenes and a results screen's end
  CALLBACK_KIND_ENEMY,        // void (enemy_t*): summons, shots and voice lines
  CALLBACK_KIND_ENEMY_QUERY,  // u32 (enemy_t*): thinking, animation frames and ends, defeats
  CALLBACK_KIND_ANSWER,       // void (u8 yes): a popup's answer
  CALLBACK_KIND_CIRCLE_DONE,  // void (fx_circle_particle_t*): a circle particle's end
  CALLBACK_KIND_MASH_DONE,    // void (i32 completed, u8 final): a button mash's end
};

// Entry 0 is the null callback; entries whose function is not built yet are
// null. Each entry's kind stands beside it.
extern state_callback_t s_callback_registry[STATE_CALLBACK_COUNT];
extern callback_kind_t s_callback_kinds[STATE_CALLBACK_COUNT];

// Puts the callbacks that exist into their registry entries (once, at start-up).
void callback_registry_init();

// The first registry index holding `fn`, 0 for null or a function outside it.
u32 callback_index_of(state_callback_t fn);
// The entry at `index`; the null callback for an index below 0 or past the registry.
state_callback_t callback_from_index(i32 index);

// A callback pointer of the type `kind` names as its u32 registry index. A
// read refuses an entry of another kind; an index outside the registry or
// naming an entry not built reads as null.
void callback_ptr_serialize(state_stream_t* s, state_callback_t* fn, callback_kind_t kind);

// ---- sprite references ------------------------------------------------------------

// A sprite pointer as the hash of its name (0 for null or a sprite in no
// bank); reading resolves a non-zero hash through the renderer's banks, an
// unknown one as null.
void state_sync_asset_ref(state_stream_t* s, sprite_t** sprite);
