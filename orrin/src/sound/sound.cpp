// The game's sound layer: the table and its buses, playing events, the
// wrappers, the tracked loops and the per-frame steps.
#include "sound/sound.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "core/hash.h"
#include "core/thread.h"
#include "data/xbd.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "online/netplay.h"
#include "players/players.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/rewind.h"

// Loads the sound table with its wave banks and buses, and turns named events into mixer voices. A
// play request finds its event, merges an optional override into a copy, passes the rollback,
// rewind and chance tests, picks a wave and starts it on a bus; the helpers for players, actors,
// colours and enemies end in that same path. Looping events are also recorded in s_sound_loops so
// that they can be muted or stopped together. sound_ids_load has to succeed before anything is
// heard, and sound_frame_begin has to run each frame so that unique sounds can start again.
const log_channel_t g_log_sound = {"sound", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};

sound_table_t s_sound_ids;
sound_bus_t s_sound_buses[SOUND_BUS_COUNT];
// Stays 1 until a table with a music bus is loaded.
f32 s_music_base_volume = 1.0f;
sparse_array<sound_loop_t> s_sound_loops;
sound_frame_ids_t s_sound_frame_ids;
sound_join_queue_t s_join_voice_queue;

// The filters of filter values 1 to 4, shared by every event that names them.
static mixer::biquad_resonant_filter s_filter_lowpass;
static mixer::echo_filter s_filter_echo;
static mixer::lofi_filter s_filter_lofi;
static mixer::flanger_filter s_filter_flanger;

// Values count from 1; 0 and anything above SOUND_FILTER_COUNT give null.
mixer::filter* sound_filter(u32 value) {
  mixer::filter* const filters[SOUND_FILTER_COUNT] = {&s_filter_lowpass, &s_filter_echo, &s_filter_lofi,
                                                      &s_filter_flanger};
  return value >= 1 && value <= SOUND_FILTER_COUNT ? filters[value - 1] : nullptr;
}

static const char* const k_colour_words[PLAYER_COUNT] = {"red", "blue", "black", "pink", "yellow", "green"};
static const char k_debug_beep[] = "sfx_debug_sine_beep";

// ---- loading ------------------------------------------------------------------------

static void sound_loops_reset() {
  // The pool is created once; a later load just clears it.
  if (!s_sound_loops.items) s_sound_loops.create(SOUND_LOOP_CAPACITY);
  s_sound_loops.clear();
}

// One bank's job, shared by pointer with its thread. It must stay in place until the thread is
// joined, which is why the records sit in an array that outlives the joining loop.
struct sound_bank_read_t {
  thread_t thread;
  const char* path;
  wavebank_decoded_t* decoded;
};

// Runs on the bank's own thread and writes nothing but its own record, so no lock is needed; the
// loading thread reads `decoded` after the join.
static void sound_bank_read(void* arg) {
  sound_bank_read_t* read = (sound_bank_read_t*)arg;
  read->decoded = wavebank_decode(read->path, nullptr);
}

// The banks are read and inflated on a thread each, then their sounds are
// loaded here in bank order, so that the sound ids do not hang on which
// thread ends first. A bank whose thread could not start is read here.
static void sound_banks_load() {
  // The count is not clipped to the WAVEBANK_SLOTS records below, so the table must have passed
  // sound_table_check first.
  const u32 count = sound_table_bank_count(&s_sound_ids);
  sound_bank_read_t reads[WAVEBANK_SLOTS] = {};
  for (u32 i = 0; i < count; ++i) {
    reads[i].path = sound_table_bank_path(&s_sound_ids, i);
    thread_start(&reads[i].thread, sound_bank_read, &reads[i], THREAD_STACK_SIZE);
  }
  for (u32 i = 0; i < count; ++i) {
    // A second load replaces the banks of the first slot by slot.
    if (s_wave_banks[i]) wavebank_free(s_wave_banks[i]);
    const char* path = reads[i].path;
    if (reads[i].thread.joinable) {
      thread_join(&reads[i].thread);
      s_wave_banks[i] = wavebank_finish(reads[i].decoded);
    } else {
      s_wave_banks[i] = wavebank_load(path, nullptr);
    }
    // The slot stays null, which sound_play tests before it uses a bank.
    if (!s_wave_banks[i]) LOG_WARN(g_log_sound, "The wave bank [%s] did not load; its events stay silent", path);
  }
}

static void sound_buses_start() {
  mixer::engine* engine = s_audio->engine;
  const u32 count = sound_table_bus_count(&s_sound_ids);
  for (u32 i = 0; i < count; ++i) {
    const sound_bus_def_t* def = sound_table_bus(&s_sound_ids, i);
    sound_bus_t& bus = s_sound_buses[def->index];
    // Decibels to a linear factor: -20 dB gives 0.1, -6 dB about 0.5.
    const f32 level = powf(10.0f, def->volume_db / 20.0f);
    bus.bus.set_volume(level);
    if (def->index == (i32)SOUND_MUSIC_BUS) s_music_base_volume = level;
    // The parent's voice is read at this moment, so the table has to list a parent before the
    // buses that play into it.
    const u32 into = def->has_parent ? s_sound_buses[def->parent].voice : 0;
    bus.voice = engine->play(bus.bus, -1.0f, 0.0f, false, into);
  }
}

void sound_ids_load() {
  s_filter_lowpass.set_params(mixer::biquad_resonant_filter::LOWPASS, 44100.0f, 1000.0f, 2.0f);
  s_filter_echo.set_params(0.3f, 0.7f, 0.0f);
  s_filter_lofi.set_params(4000.0f, 3.0f);
  s_filter_flanger.set_params(0.005f, 10.0f);
  music_reset();
  sound_loops_reset();
  // The table is emptied before anything can fail, so after an early return lookups work on an
  // empty table rather than on the previous one.
  s_sound_ids = sound_table_t{};
  if (!s_audio) {
    LOG_ERROR(g_log_sound, "No audio module: the game plays no sound");
    return;
  }
  s_audio->engine->set_max_active_voice_count(SOUND_MAX_ACTIVE_VOICES);

  static const char k_path[] = "properties/sound_ids.xbd";
  u32 size = 0;
  void* payload = xbd_load(k_path, XBD_TAG_SOUND_IDS, nullptr, &size);
  if (!payload) {
    LOG_ERROR(g_log_sound, "Cannot load the sound table [%s]: missing, short or damaged; the game plays no sound", k_path);
    return;
  }
  // Checked as a local copy first, so a refused table does not become visible through s_sound_ids.
  sound_table_t table = {(const u8*)payload, size};
  sound_table_fault_t fault = nullptr;
  if (!sound_table_check(&table, WAVEBANK_SLOTS, &fault)) {
    LOG_ERROR(g_log_sound, "The sound table [%s] is refused: %s; the game plays no sound", k_path, fault);
    xbd_free(payload);
    return;
  }
  // Both steps below read s_sound_ids, so it is set before them. The payload stays allocated from
  // here on, as events are pointers into it.
  s_sound_ids = table;
  sound_banks_load();
  sound_buses_start();
  const u32 banks = sound_table_bank_count(&table);
  u32 loaded = 0;
  for (u32 i = 0; i < banks; ++i) loaded += s_wave_banks[i] != nullptr;
  LOG_INFO(g_log_sound, "start-up: %s loaded: wave banks %u of %u, buses %u", k_path, loaded, banks,
           sound_table_bus_count(&table));
}

// ---- lookup -------------------------------------------------------------------------

const sound_event_t* sound_find(const char* name) { return sound_table_find_event(&s_sound_ids, name); }

// 0 means there is no such event, so a caller can tell a misspelt name from a real id.
u32 sound_id(const char* name) { return sound_find(name) ? hash_name(name) : 0; }

const sound_event_t* sound_find_id(u32 id) {
  return (const sound_event_t*)sound_table_find_hash(&s_sound_ids, SOUND_TABLE_EVENTS_AT, id);
}

// The table's two name tables are the only ones there are: any other gives none.
const void* xbd_packed_find(const xbd_name_table_t* names, const char* name) {
  // `names` is compared by address, so it has to point at one of the two tables inside the loaded
  // payload.
  if (!s_sound_ids.payload) return nullptr;
  for (u32 at : {(u32)SOUND_TABLE_EVENTS_AT, (u32)SOUND_TABLE_MUSIC_AT}) {
    if ((const u8*)names == s_sound_ids.payload + at) return sound_table_find(&s_sound_ids, at, name);
  }
  return nullptr;
}

// Fills each field with a value that sound_merge reads as "keep the event's own", so a caller sets
// just what it wants to change. An override that is merely zeroed would instead force bus 0,
// variant 0, 0 dB and cleared flags.
void sound_override_init(sound_override_t* o) {
  o->bus = o->bank = o->filter = SOUND_OVERRIDE_KEEP;
  o->variant = -1;
  o->volume_db = o->volume_min_db = o->volume_max_db = FLT_MAX;
  o->pitch = o->pitch_min = o->pitch_max = o->pan = FLT_MAX;
  o->loop = o->protect = o->unique = o->while_rewinding = o->during_rollback = SOUND_OVERRIDE_KEEP_FLAG;
  o->probability = FLT_MAX;
  o->pad = -1;
}

// ---- playing --------------------------------------------------------------------------

static u32 sound_keep_u32(u32 event, u32 o) { return o >= 0x7FFFFFFFu ? event : o; }
static f32 sound_keep_f32(f32 event, f32 o) { return o < FLT_MAX ? o : event; }  // NaN keeps too
// 0x80 and above keeps the event's flag; lower values are reduced to 0 or 1.
static u8 sound_keep_flag(u8 event, u8 o) { return o >= 0x80 ? event : (u8)(o != 0); }

// The event's fields with the override's applied. The override's pad is not
// read: no pad offers a sound output of its own.
static sound_event_t sound_merge(const sound_event_t* event, const sound_override_t* o) {
  sound_event_t e;
  memcpy(&e, event, sizeof e);
  if (!o) return e;
  e.bus = sound_keep_u32(e.bus, o->bus);
  e.bank = sound_keep_u32(e.bank, o->bank);
  e.filter = sound_keep_u32(e.filter, o->filter);
  // A negative variant keeps the event's choice, so an override can fix a variant but cannot make
  // a fixed one random.
  if (o->variant >= 0) e.variant = o->variant;
  e.volume_db = sound_keep_f32(e.volume_db, o->volume_db);
  e.volume_min_db = sound_keep_f32(e.volume_min_db, o->volume_min_db);
  e.volume_max_db = sound_keep_f32(e.volume_max_db, o->volume_max_db);
  e.pitch = sound_keep_f32(e.pitch, o->pitch);
  e.pitch_min = sound_keep_f32(e.pitch_min, o->pitch_min);
  e.pitch_max = sound_keep_f32(e.pitch_max, o->pitch_max);
  e.pan = sound_keep_f32(e.pan, o->pan);
  e.loop = sound_keep_flag(e.loop, o->loop);
  e.protect = sound_keep_flag(e.protect, o->protect);
  e.unique = sound_keep_flag(e.unique, o->unique);
  e.while_rewinding = sound_keep_flag(e.while_rewinding, o->while_rewinding);
  e.during_rollback = sound_keep_flag(e.during_rollback, o->during_rollback);
  e.probability = sound_keep_f32(e.probability, o->probability);
  return e;
}

// Records a unique event's wave for this frame; false when it already started.
static bool sound_frame_ids_take(u32 id) {
  sound_frame_ids_t& f = s_sound_frame_ids;
  for (u32 i = 0; i < f.count; ++i) {
    if (f.ids[i] == id) return false;
  }
  if (f.count < SOUND_FRAME_ID_CAPACITY) {
    f.ids[f.count++] = id;
  } else if (f.refused_frame != s_game.frame + 1) {
    f.refused_frame = s_game.frame + 1;
    LOG_WARN(g_log_sound, "More than %u unique sounds in frame %u: the rest play unrecorded", SOUND_FRAME_ID_CAPACITY,
             s_game.frame);
  }
  return true;
}

// A loop beyond the 32 tracked ones plays untracked.
static void sound_loop_track(const sound_event_t* event, u32 voice) {
  // With the pool full the lookup gives null and the voice plays on without a record.
  sound_loop_t* r = s_sound_loops.lookup(s_sound_loops.try_alloc());
  if (!r) return;
  // The pointer is kept, not a copy, so the event has to outlive the loop.
  r->event = event;
  r->voice = voice;
  // Gives sound_loops_mute a volume to restore even if the loop has not been muted before.
  r->volume = s_audio->engine->get_volume(voice);
}

// Returns the voice, or 0 when nothing was started. The tests run from cheap to costly, and the
// unique check comes late so that an event dropped by chance or lacking a wave does not use up its
// place in the frame.
u64 sound_play(const sound_event_t* event, const sound_override_t* o) {
  if (!event) return 0;
  const sound_event_t e = sound_merge(event, o);
  // The session gets the original event and override, not the merged copy.
  if (netplay_resimulating() && !e.during_rollback) return rollback_sound_play(event, o);
  if (s_rewinding && !e.while_rewinding) return 0;

  // One draw from the frame number serves chance, pitch, level and variant, so a re-simulated
  // frame repeats its choices. Events played in the same frame share the draw, so their random
  // values move together.
  const u32 r = hash_u32(s_game.frame, 0);
  const f32 u = (f32)r * 0x1p-32f;
  // A probability of 0 or less skips the test. With 0.25 the event plays when u is at most 0.25.
  if (e.probability > 0.0f && u > e.probability) return 0;
  // The range is an offset on the base pitch: pitch 1, range -0.1 to 0.1 and u 0.75 give 0.75 *
  // 0.2 + 0.9 = 1.05.
  const f32 speed = u * (e.pitch_max - e.pitch_min) + (e.pitch_min + e.pitch);
  // Interpolated in decibels and then made linear: base -6, range -2 to 2 and u 0.5 give 2 - 8 =
  // -6 dB, a volume of about 0.5.
  const f32 level_db = u * (e.volume_max_db - e.volume_min_db) + (e.volume_min_db + e.volume_db);
  const f32 volume = powf(10.0f, level_db / 20.0f);

  // A random variant of no variants, or a variant past the list, plays nothing.
  if (e.variant_count <= 0) return 0;
  // A negative variant asks for a random one: r = 7 with 3 variants picks 7 % 3 = 1.
  const i32 variant = e.variant < 0 ? (i32)(r % (u32)e.variant_count) : e.variant;
  if (e.bus >= SOUND_BUS_COUNT || e.bank >= WAVEBANK_SLOTS || !s_wave_banks[e.bank]) return 0;
  const wavebank_t* bank = s_wave_banks[e.bank];
  // The name comes from the table's own event, since e is a copy outside the table. It is looked
  // up in the merged bank, so an override that changes the bank needs one with the same wave name.
  const i32 wave = wavebank_find(bank, sound_table_variant_name(&s_sound_ids, event, variant));
  if (wave < 0 || (u32)wave >= bank->wave_count) return 0;
  const u16 id = bank->sound_ids[wave];
  if (e.unique && !sound_frame_ids_take(id)) return 0;

  mixer::wav_stream* source = audio_sound_source(id);
  if (!source) return 0;
  // Filter 0 leaves the source's slot as it is; a value above the known ones clears it.
  if (e.filter >= 1 && e.filter <= SOUND_FILTER_COUNT) {
    source->set_filter(0, sound_filter(e.filter));
  } else if (e.filter > SOUND_FILTER_COUNT) {
    source->set_filter(0, nullptr);
  }
  // Started paused, so that looping, speed and protection are set before the first sample is
  // heard; set_pause below lets it go.
  const u32 voice = s_sound_buses[e.bus].bus.play(*source, volume, e.pan, true);
  if (!voice) return 0;
  mixer::engine* engine = s_audio->engine;
  if (e.loop) engine->set_looping(voice, true);
  if (speed != 1.0f) engine->set_relative_play_speed(voice, speed);
  if (e.protect) engine->set_protect_voice(voice, true);
  engine->set_pause(voice, false);
  // Tracking follows the event's own loop flag, not the merged one: a loop switched on by an
  // override is not tracked, and its caller has to stop it.
  if (event->loop) sound_loop_track(event, voice);
  return voice;
}

u64 sound_play_by_name(const char* name, const sound_override_t* o) {
  return name ? sound_play(sound_find(name), o) : 0;
}

// Plays through the online session during a re-simulation, else at once.
static u64 sound_play_routed(const char* name, const sound_override_t* o) {
  const sound_event_t* event = sound_find(name);
  if (netplay_resimulating()) return event ? rollback_sound_play(event, o) : 0;
  return sound_play(event, o);
}

u64 sound_play_on_player(const char* name, i32 slot, sound_override_t* o) {
  if (!name) return 0;
  sound_override_t fresh;
  if (!o) {
    sound_override_init(&fresh);
    o = &fresh;
  }
  // Written into the caller's override when one is given, so a reused override carries this pad
  // along.
  o->pad = player_get_pad_index(slot);
  return sound_play_routed(name, o);
}

u64 sound_play_ex(const char* name, f32 volume_db, f32 pan, f32 pitch, sound_override_t* o) {
  if (!name) return 0;
  sound_override_t fresh;
  if (!o) {
    sound_override_init(&fresh);
    o = &fresh;
  }
  // These replace whatever the caller's override held; passing FLT_MAX for one keeps the event's
  // own value.
  o->volume_db = volume_db;
  o->pan = pan;
  o->pitch = pitch;
  return sound_play_routed(name, o);
}

f32 sound_screen_pan(f32 x) {
  f32 left, right;
  camera_visible_x_range(&left, &right);
  if (!(right - left != 0.0f)) return 0.0f;  // an empty view pans to the middle
  // The left edge gives -0.7 and the right edge 0.7: with a view from 100 to 500, x = 400 gives
  // 300 * 1.4 / 400 - 0.7 = 0.35. Positions outside the view are not clamped and go past those
  // ends.
  return (x - left) * 1.4f / (right - left) - 0.7f;
}

u64 sound_play_at_actor(const char* name, const actor_t* actor, sound_override_t* o) {
  if (!name || !actor) return 0;
  const f32 pan = sound_screen_pan(actor->pos.x);
  // The cast to hero_t holds just for actors of kind ENTITY_HERO, so the kind is tested first.
  const i32 pad = actor->kind == ENTITY_HERO ? player_get_pad_index(((const hero_t*)actor)->slot) : -1;
  sound_override_t fresh;
  if (!o) {
    sound_override_init(&fresh);
    fresh.pan = pan;
    fresh.pad = pad;
    return sound_play_routed(name, &fresh);
  }
  // A given override keeps a pad it already names, and outside a re-simulation its own pan as
  // well; the actor's position sets the pan when no override is passed or the frame is
  // re-simulated.
  if (o->pad == -1) o->pad = pad;
  if (netplay_resimulating()) o->pan = pan;
  return sound_play_routed(name, o);
}

// "<base>_<colour word>" for colours 0 to 5, else the debug beep.
static const char* sound_colour_name(char (&buffer)[128], const char* base, u32 colour) {
  if (colour >= PLAYER_COUNT) return k_debug_beep;
  snprintf(buffer, sizeof buffer, "%s_%s", base, k_colour_words[colour]);
  return buffer;
}

static i32 sound_pad_of_colour(u32 colour) {
  const i32 slot = player_slot_of_colour(colour);
  return slot >= 0 ? player_get_pad_index(slot) : -1;
}

i32 player_slot_of_colour(u32 colour) {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    // The first joined slot with a device wins if two share a colour.
    if (p.colour == colour && p.device != -1 && p.joined) return slot;
  }
  return -1;
}

// Goes straight to sound_play, so an event marked during_rollback is heard at once even while
// re-simulating. The pad found here goes into a given override when that one names none.
u64 sound_play_colour_variant(u32 colour, const char* base, sound_override_t* o) {
  char buffer[128];
  const char* name = sound_colour_name(buffer, base ? base : "", colour);
  const i32 pad = sound_pad_of_colour(colour);
  sound_override_t fresh;
  if (!o) {
    sound_override_init(&fresh);
    fresh.pad = pad;
    o = &fresh;
  } else if (o->pad == -1) {
    o->pad = pad;
  }
  return sound_play(sound_find(name), o);
}

void sound_play_select_colour(u32 colour) {
  // Unknown colours stay silent here, where sound_colour_name would answer with the debug beep.
  if (colour >= PLAYER_COUNT) return;
  char buffer[128];
  sound_play_by_name(sound_colour_name(buffer, "sfx_ui_select", colour), nullptr);
}

void sound_play_join_voice(u32 colour) {
  sound_join_queue_t& q = s_join_voice_queue;
  if (q.count >= SOUND_JOIN_QUEUE_CAPACITY) return;
  char buffer[128];
  // The event is looked up now, because the name lives in a local buffer. A missing event is
  // stored as null, which sound_play ignores. Requests beyond the queue's capacity are dropped.
  q.entries[q.count++] = {sound_find(sound_colour_name(buffer, "vo_join", colour)), colour};
}

void sound_join_voices_flush() {
  sound_join_queue_t& q = s_join_voice_queue;
  // Also keeps the modulo below from dividing by zero.
  if (q.count == 0) return;
  // One of the queued voices, picked from the frame counter: the same on every
  // machine and every re-simulated frame, and the game's random numbers stay untouched.
  const sound_join_voice_t& pick = q.entries[hash_u32(s_game.frame, 0) % q.count];
  sound_override_t o;
  sound_override_init(&o);
  if (pick.colour < PLAYER_COUNT) o.pad = sound_pad_of_colour(pick.colour);
  sound_play(pick.event, &o);
  // The voices not picked are dropped with the one that played, so several joins before a flush
  // give one voice.
  q.count = 0;
}

// ---- sounds by enemy type ---------------------------------------------------------------

enum : u32 { SOUND_ENEMY_TYPES = 27 };

// The sounds of one enemy type, in a table indexed by actor.type. A null name means that step is
// skipped.
struct sound_enemy_row_t {
  const char* impact;         // played with the attacker's pad
  const char* impact_then;    // played after it, without override
  u8 impact_plain;            // the impact plays without override
  const char* death;
  const char* swish;
};

static const char k_grell_a[] = "sfx_grell_impact_A";
static const char k_hard[] = "sfx_combat_impact_punch_hard";
static const char k_punch[] = "sfx_combat_impact_punch";
static const char k_swish[] = "sfx_player_punch_swish";
static const char k_mega[] = "sfx_grell_mega_swipe";
static const char k_generic[] = "vo_grell_generic_death";
static const char k_big[] = "vo_grell_big_death";

// Types 8 to 10, 14 to 22 and 26 look up the empty name for their death: nothing plays.
static const sound_enemy_row_t k_sound_enemies[SOUND_ENEMY_TYPES] = {
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 0
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 1
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 2
    {k_grell_a, nullptr, 0, k_generic, nullptr},                          // 3
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 4
    {k_hard, nullptr, 0, k_big, nullptr},                                 // 5
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 6
    {k_grell_a, nullptr, 0, "vo_grell_clown_death", k_swish},             // 7
    {k_hard, nullptr, 0, "", k_mega},                                     // 8
    {k_hard, nullptr, 0, "", k_mega},                                     // 9
    {k_hard, nullptr, 0, "", k_mega},                                     // 10
    {"sfx_combat_impact_block", nullptr, 0, k_big, k_swish},              // 11
    {k_grell_a, nullptr, 0, k_generic, k_swish},                          // 12
    {k_punch, nullptr, 0, "sfx_thrennik_vox_death", k_swish},             // 13
    {k_punch, nullptr, 0, "", k_swish},                                   // 14
    {k_hard, "sfx_boss_ossvek_impact_rattle", 0, "", nullptr},            // 15
    {k_hard, "sfx_boss_ossvek_impact_rattle", 0, "", k_swish},            // 16
    {k_hard, "sfx_combat_sweetener_bone", 0, "", k_swish},                // 17
    {k_punch, nullptr, 0, "", k_swish},                                   // 18
    {k_hard, nullptr, 1, "", nullptr},                                    // 19
    {k_punch, nullptr, 0, "", k_swish},                                   // 20
    {k_hard, "sfx_boss_clukka_impact", 0, "", k_swish},                   // 21
    {k_hard, "sfx_boss_clukka_impact", 0, "", nullptr},                   // 22
    {},                                                                   // 23
    {},                                                                   // 24
    {},                                                                   // 25
    {k_hard, "sfx_quessa_hit_impact", 0, "", k_swish},                    // 26
};

// Null for no enemy and for a type past the table, which the callers treat as having no sounds.
static const sound_enemy_row_t* sound_enemy_row(const enemy_t* enemy) {
  return enemy && enemy->actor.type < SOUND_ENEMY_TYPES ? &k_sound_enemies[enemy->actor.type] : nullptr;
}

void sound_play_impact(const enemy_t* enemy) {
  const sound_enemy_row_t* row = sound_enemy_row(enemy);
  if (!row || !row->impact) return;
  sound_override_t o;
  sound_override_init(&o);
  // The pad of the hero that dealt the hit, when its handle still names a hero.
  const actor_t* attacker = entity_from_handle(enemy->actor.hit_in.source);
  // A handle that no longer resolves, or names something other than a hero, leaves the override's
  // pad at -1.
  if (attacker && attacker->kind == ENTITY_HERO) {
    o.pad = player_get_pad_index(((const hero_t*)attacker)->slot);
  }
  sound_play_by_name(row->impact, row->impact_plain ? nullptr : &o);
  if (row->impact_then) sound_play_by_name(row->impact_then, nullptr);
}

// The impact comes first and does not depend on the row having a death sound.
void sound_play_enemy_death(const enemy_t* enemy) {
  sound_play_impact(enemy);
  const sound_enemy_row_t* row = sound_enemy_row(enemy);
  if (row && row->death) sound_play_by_name(row->death, nullptr);
}

void sound_play_swish(const enemy_t* enemy) {
  const sound_enemy_row_t* row = sound_enemy_row(enemy);
  if (row && row->swish) sound_play_by_name(row->swish, nullptr);
}

// ---- loops ------------------------------------------------------------------------------

// The live records, in slot order, that `drop` picks: stopped (when
// `stop`) and then freed, each freed slot the new head of the free list.
template <typename F>
static void sound_loops_free_where(bool stop, F&& drop) {
  // Records are collected first and freed after the walk, so the pool does not change while it is
  // being walked. The array has the pool's full capacity, so no picked record is left out.
  sound_loop_t* dropped[SOUND_LOOP_CAPACITY];
  u32 n = 0;
  s_sound_loops.walk([&](sound_loop_t* r) {
    if (n < SOUND_LOOP_CAPACITY && drop(r)) dropped[n++] = r;
  });
  if (stop) {
    // Stopping comes before freeing because the voice is read from the record.
    for (u32 i = 0; i < n; ++i) sound_stop(dropped[i]->voice);
  }
  for (u32 i = 0; i < n; ++i) s_sound_loops.free(dropped[i]);
}

void sound_loops_stop_all() {
  sound_loops_free_where(true, [](const sound_loop_t*) { return true; });
}

// Muting saves each loop's present volume, and a value other than 1 restores it. Mute and restore
// have to alternate: a second mute in a row would save the 0 set by the first.
void sound_loops_mute(u8 mute) {
  s_sound_loops.walk([mute](sound_loop_t* r) {
    if (mute == 1) {
      r->volume = voice_get_volume(r->voice);
      voice_set_volume(r->voice, 0.0f);
    } else {
      voice_set_volume(r->voice, r->volume);
    }
  });
}

// Gives back the records of voices that have ended by themselves or were stopped elsewhere, so
// that new loops find room. There is nothing left to stop, hence the false.
void sound_loops_update() {
  sound_loops_free_where(false, [](const sound_loop_t* r) { return !sound_is_playing(r->voice); });
}

// ---- voices, buses and per-frame steps ---------------------------------------------------

void sound_stop(u64 voice) {
  if (voice & SOUND_VIRTUAL_VOICE) {
    netplay_virtual_voice_stop(voice);
  } else if (voice && s_audio) {
    s_audio->engine->stop((u32)voice);
  }
}

bool sound_is_playing(u64 voice) {
  if (voice & SOUND_VIRTUAL_VOICE) return netplay_virtual_voice_playing(voice);
  return voice && s_audio && s_audio->engine->is_valid_voice_handle((u32)voice);
}

// Brings a loop in line with a loaded state. A voice that is still sounding and still wanted is
// kept, so it goes on without a restart; otherwise the old one is stopped and a new one started if
// the state wants it. The caller stores the returned handle.
u64 sound_loop_after_load(u64 live, bool playing, const sound_event_t* event, const sound_override_t* o) {
  if (playing && sound_is_playing(live)) return live;
  if (live) sound_stop(live);
  return playing ? sound_play(event, o) : 0;
}

u64 sound_kept_loop_after_load(u64 live, u64 carried, bool playing, const sound_event_t* event,
                               const sound_override_t* o) {
  // A virtual handle carried by the state wins: it is returned as it is, and a real voice still
  // playing for the same loop is stopped so the two are not heard together.
  if (carried & SOUND_VIRTUAL_VOICE) {
    if (live && !(live & SOUND_VIRTUAL_VOICE)) sound_stop(live);
    return carried;
  }
  // A live virtual handle the state does not carry is passed on as 0, so it is neither kept nor
  // stopped here, and a wanted loop starts afresh.
  return sound_loop_after_load((live & SOUND_VIRTUAL_VOICE) ? 0 : live, playing, event, o);
}

static bool sound_is_bus_voice(u32 voice) {
  for (const sound_bus_t& b : s_sound_buses) {
    if (b.voice == voice) return true;
  }
  return false;
}

// The buses that play into a stopped bus are voices on it too: they are kept,
// or no effect on them would be heard again.
void sound_stop_all_sfx() {
  if (!s_audio) return;
  mixer::engine* engine = s_audio->engine;
  const u32 count = sound_table_bus_count(&s_sound_ids);
  for (u32 i = 0; i < count; ++i) {
    const sound_bus_def_t* def = sound_table_bus(&s_sound_ids, i);
    // The music bus and SOUND_SPARED_BUS keep their voices.
    if (def->index == (i32)SOUND_MUSIC_BUS || def->index == (i32)SOUND_SPARED_BUS) continue;
    const u32 bus = s_sound_buses[def->index].voice;
    // A bus that was not started has voice 0 and would match voices whose bus reads as 0.
    if (!bus) continue;
    // Held over the whole scan so that a slot cannot change hands between reading its voice and
    // stopping it.
    engine->lock_audio_mutex();
    for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
      const u32 voice = engine->get_voice_handle_at(slot);
      if (voice && engine->get_voice_bus(voice) == bus && !sound_is_bus_voice(voice)) engine->stop(voice);
    }
    engine->unlock_audio_mutex();
  }
}

void sound_fade_bus0(i32 unused, f32 level_db, f32 seconds) {
  (void)unused;
  // The level is in decibels, so -20 fades bus 0 to 0.1 of full volume.
  if (s_audio) s_audio->engine->fade_volume(s_sound_buses[0].voice, powf(10.0f, level_db / 20.0f), (double)seconds);
}

// The inverse of the powf(10, db / 20) used for volumes: 0.5 gives about -6 dB and 0 gives minus
// infinity.
f32 sound_linear_to_db(f32 x) { return 20.0f * log10f(x); }

// Belongs before the frame's first sound: a call in the middle of a frame would let a unique wave
// start twice.
void sound_frame_begin() {
  s_sound_frame_ids.count = 0;
  memset(s_sound_frame_ids.ids, 0, sizeof s_sound_frame_ids.ids);
}

// Passes no override, so while rewinding just an event whose own while_rewinding flag is set
// starts; others return 0, which rewind_sound_stop accepts.
u64 rewind_sound_start(const char* name) { return sound_play_by_name(name, nullptr); }

void rewind_sound_stop(u64 voice) { sound_stop(voice); }
