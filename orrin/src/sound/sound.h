// The game's sound layer: sound events from the sound table, played by name
// on the game's eight mix buses, with per-call overrides; the bookkeeping the
// game relies on (tracked loops, unique plays per frame, the join-voice queue);
// and the wrappers that choose events by enemy type, hero colour or an actor's
// place on screen.
//
//     sound_ids_load();                                  // once, from game init
//     sound_play_by_name("sfx_ui_transition", nullptr);
//     sound_override_t o;
//     sound_override_init(&o);
//     o.volume_db = -6.0f;                               // every other field keeps the event's value
//     u64 voice = sound_play(sound_find("sfx_player_punch_swish"), &o);
//     voice_set_volume(voice, 0.5f);                     // music.h: the voice controls
//
// Random choices (variant, volume and speed spread, probability) come from one
// hash of the frame counter, never from the game's random numbers, so a play
// never changes the simulation. Voice handles are u64: 0 nothing, a real one
// the mixer's u32 voice, bit 63 set a virtual voice of the online session.
// Main thread only; the mixer mixes on its own thread.
#pragma once

#include "core/log.h"
#include "core/types.h"
#include "game_common/sparse_array.h"
#include "mixer/mixer.h"
#include "sound/sound_table.h"

struct actor_t;
struct enemy_t;

enum : u32 {
  SOUND_LOOP_CAPACITY = 32,
  SOUND_FRAME_ID_CAPACITY = 256,
  SOUND_JOIN_QUEUE_CAPACITY = 32,
  SOUND_MAX_ACTIVE_VOICES = 32,
  SOUND_MUSIC_BUS = 1,
  SOUND_SPARED_BUS = 6,  // kept, like the music, by sound_stop_all_sfx
  SOUND_OVERRIDE_KEEP = 0xFFFFFFFFu,
  SOUND_OVERRIDE_KEEP_FLAG = 0xFF,
};

// A voice handle with this bit set is a virtual voice of the online session.
static const u64 SOUND_VIRTUAL_VOICE = 1ull << 63;

// Replaces an event's fields for one play. A field keeps the event's value
// when it holds its keep value: u32 fields 0x7FFFFFFF or more, the variant
// below 0, floats FLT_MAX or more or NaN, flags 0x80 or more; other flag
// values set the flag to value != 0. sound_override_init fills keep values.
struct sound_override_t {
  u32 bus, bank, filter;
  i32 variant;
  f32 volume_db, volume_min_db, volume_max_db;
  f32 pitch, pitch_min, pitch_max;
  f32 pan;
  u8 loop, protect, unique, while_rewinding, during_rollback;
  f32 probability;
  i32 pad;  // the pad's index in the input system's connected-pad list; -1 none
};

// A mix bus and the voice under which it plays (0 until the table starts it).
struct sound_bus_t {
  mixer::bus bus;
  u32 voice;
};

// A tracked looping sound.
struct sound_loop_t {
  const sound_event_t* event;
  u64 voice;
  f32 volume;  // remembered while muted
  u32 handle_word;  // generation << 16 | slot while live
};

// The waves unique events started this frame.
struct sound_frame_ids_t {
  u32 ids[SOUND_FRAME_ID_CAPACITY];
  u32 count;
  u32 refused_frame;  // the frame whose full list was last logged, + 1
};

struct sound_join_voice_t {
  const sound_event_t* event;  // null for a colour without a join voice
  u32 colour;
};

struct sound_join_queue_t {
  sound_join_voice_t entries[SOUND_JOIN_QUEUE_CAPACITY];
  u32 count;
};

extern const log_channel_t g_log_sound;  // "sound": the table's refusals and the layer's limits

extern sound_table_t s_sound_ids;  // null payload: no table, silence
extern sound_bus_t s_sound_buses[SOUND_BUS_COUNT];
extern f32 s_music_base_volume;  // bus 1's linear volume from the table
extern sparse_array<sound_loop_t> s_sound_loops;  // the tracked loops
extern sound_frame_ids_t s_sound_frame_ids;
extern sound_join_queue_t s_join_voice_queue;

// The static filter objects of filter values 1 to 4 (index value - 1).
mixer::filter* sound_filter(u32 value);

// Loads the table, its wave banks and its buses, and readies the loops and
// the music. A missing or damaged table is refused whole with one error line.
void sound_ids_load();

// The event or music entry of `name`; null for a null or empty name, no table
// or an absent name.
const sound_event_t* sound_find(const char* name);

// A sound event as records keep it: the hash of its name, the same on every
// machine (0 when the table has no such event); and the event back from it
// (null for 0 or an id the table does not hold).
u32 sound_id(const char* name);
const sound_event_t* sound_find_id(u32 id);
const void* xbd_packed_find(const xbd_name_table_t* names, const char* name);

void sound_override_init(sound_override_t* o);

// Plays `event` (null gives 0) with `o` (may be null): the voice, or 0 when
// nothing plays.
u64 sound_play(const sound_event_t* event, const sound_override_t* o);
u64 sound_play_by_name(const char* name, const sound_override_t* o);
u64 sound_play_on_player(const char* name, i32 slot, sound_override_t* o);
// The pan of world x on screen: -0.7 at the camera's left edge, +0.7 at its right.
f32 sound_screen_pan(f32 x);
u64 sound_play_at_actor(const char* name, const actor_t* actor, sound_override_t* o);
u64 sound_play_ex(const char* name, f32 volume_db, f32 pan, f32 pitch, sound_override_t* o);
u64 sound_play_colour_variant(u32 colour, const char* base, sound_override_t* o);
void sound_play_select_colour(u32 colour);
void sound_play_join_voice(u32 colour);

// The first slot 0 to 5 that plays `colour`, has a device and has joined; -1 none.
i32 player_slot_of_colour(u32 colour);

// Sounds chosen by the enemy's type.
void sound_play_impact(const enemy_t* enemy);
void sound_play_enemy_death(const enemy_t* enemy);
void sound_play_swish(const enemy_t* enemy);

// Tracked loops: stop every one; mute (1) or restore (0); forget ended ones.
void sound_loops_stop_all();
void sound_loops_mute(u8 mute);
void sound_loops_update();

// Stops every voice on the buses other than 1 and 6.
void sound_stop_all_sfx();

// Fades bus 0 to `level_db` over `seconds`; the first argument is not read.
void sound_fade_bus0(i32 unused, f32 level_db, f32 seconds);

f32 sound_linear_to_db(f32 x);

// Per-frame steps: the first thing of the game frame; after the mode's update.
void sound_frame_begin();
void sound_join_voices_flush();

// Stops a voice, real or virtual; whether it still plays.
void sound_stop(u64 voice);

// The time device's rewind sound (its voice handle, 0 for none) and the music voice paused for a rewind.
u64 rewind_sound_start(const char* name);
void rewind_sound_stop(u64 voice);
void music_voice_pause();
void music_voice_resume();
bool sound_is_playing(u64 voice);

// The override level (dB) of a loop that starts silent and gets its level from its owner's next update.
const f32 SOUND_SILENT_DB = -1000.0f;

// A looping sound as a state just loaded has it (states hold whether a loop
// plays, never its voice): where the state says it plays, the voice that
// plays here now is kept, or `event` starts afresh when none does; where
// it says silent, the voice is stopped. The voice to hold from now on (0 when
// silent or when the event does not start); a fresh voice starts with the
// override `o` (may be null).
u64 sound_loop_after_load(u64 live, bool playing, const sound_event_t* event, const sound_override_t* o);

// As sound_loop_after_load for a loop whose voice the state also carries as a
// kept voice (rollback_kept_voice_sync): a virtual voice of the online session
// that the state holds (`carried`) is taken as it is, its record restored with
// the state, and a mixer voice playing here stops; without one, a virtual
// voice held here counts as none, since the loaded state no longer knows it.
u64 sound_kept_loop_after_load(u64 live, u64 carried, bool playing, const sound_event_t* event,
                               const sound_override_t* o);
