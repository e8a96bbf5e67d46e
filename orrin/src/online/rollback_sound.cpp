// The rollback-safe sound layer: while the online session advances a frame,
// sounds play on virtual voices whose bookkeeping travels in the saved
// states, and every operation on them is recorded in that frame's command
// slot; a frame's commands reach the mixer once, when it is confirmed, and
// only then does a virtual voice get the mixer voice that plays it.
#include <float.h>
#include <math.h>
#include <string.h>

#include "audio/audio.h"
#include "audio/wavebank.h"
#include "core/hash.h"
#include "online/netplay_session.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_stream.h"

// Turns sound calls made inside a simulated frame into recorded commands plus a record in these
// two tables. A handle given to the game is SOUND_VIRTUAL_VOICE with the record's index in the low
// bits. Play, set and stop append to the slot of the current frame and update the record at once,
// so the simulation can read it back before anything is audible. rollback_sounds_execute later
// starts the real sound and stores its mixer handle in the record, where following commands find
// it. rollback_sounds_flush frees records past their expiry.
rollback_voice_t s_rollback_voices[ROLLBACK_VOICES];
u64 s_rollback_voice_bits[ROLLBACK_VOICE_WORDS];

namespace {

constexpr f32 k_tick = 1.0f / 60.0f;
// A record outlives its sound's end or stop by this many frames, half a second, because
// rollback_sounds_execute ignores commands whose record is no longer allocated.
constexpr i32 k_expiry_frames = 30;

bool allocated(u32 index) { return s_rollback_voice_bits[index / 64] >> (index % 64) & 1; }

// False without an audio system too, which is what lets rollback_sounds_execute use s_audio
// directly once a voice counts as live.
bool mixer_valid(u32 voice) { return voice && s_audio && s_audio->engine->is_valid_voice_handle(voice); }

void mixer_stop(u32 voice) {
  if (s_audio) s_audio->engine->stop(voice);
}

// The mask works because the table size is a power of two; it also strips the virtual mark and
// keeps the index inside the table.
u32 index_of(u64 voice) { return (u32)(voice & (ROLLBACK_VOICES - 1)); }

// Needs a session: callers check netplay_resimulating or s_netplay first. Frames
// NETPLAY_SAVE_SLOTS apart share a slot.
netplay_sound_frame_t* current_slot() { return &s_netplay->sound_frames[s_game.frame % NETPLAY_SAVE_SLOTS]; }

netplay_sound_cmd_t* append(netplay_sound_frame_t* slot) {
  const u32 i = slot->count;
  const u32 next = (u32)(u8)(slot->count + 1);
  // The count stops at 95, so a full slot still gives callers a writable entry and they need no
  // check of their own.
  slot->count = (u8)(next >= NETPLAY_SOUND_COMMANDS ? NETPLAY_SOUND_COMMANDS - 1 : next);
  netplay_sound_cmd_t* c = &slot->commands[i < NETPLAY_SOUND_COMMANDS ? i : NETPLAY_SOUND_COMMANDS - 1];
  *c = netplay_sound_cmd_t{};
  return c;
}

// The first free record in the table's own order (1-63, 0, then each later
// word from its top bit); 255 is taken over when every record is in use.
u32 allocate_voice() {
  for (u32 w = 0; w < (u32)ROLLBACK_VOICE_WORDS; ++w) {
    const u64 word = s_rollback_voice_bits[w];
    if (word == ~0ull) continue;
    // Record 0 is treated as taken in the first word, so it is handed out last there. With records
    // 0 to 2 in use the lowest clear bit is 3; an empty second word gives 127 first, then 64, 65
    // and so on. The order must not vary, as the index is part of the handle the simulation keeps.
    const u64 m = w == 0 ? word | 1ull : word;
    u32 bit;
    if (m == 0) {
      bit = 63;
    } else if (m == ~0ull) {
      bit = 0;
    } else {
      bit = (u32)__builtin_ctzll(~m);
    }
    s_rollback_voice_bits[w] |= 1ull << bit;
    const u32 index = w * 64 + bit;
    rollback_voice_t& r = s_rollback_voices[index];
    // The mixer handle is this machine's own and not in the saved states, so it is carried over
    // the reset; otherwise a sound still tied to this record could no longer be stopped through
    // it.
    const u32 voice = r.voice;
    r = rollback_voice_t{};
    r.voice = voice;
    return index;
  }
  return ROLLBACK_VOICES - 1;
}

// FLT_MAX and above mean that the event's own value is kept; written as a negated test, it treats
// NaN the same way.
bool keep_f(f32 v) { return !(v < FLT_MAX); }

// The length in seconds of the event's variant `variant` in the event's own bank; 0 when missing.
f32 variant_length(const sound_event_t* event, i32 variant) {
  if (event->bank >= WAVEBANK_SLOTS || !s_wave_banks[event->bank] || !s_audio) return 0.0f;
  const wavebank_t* bank = s_wave_banks[event->bank];
  const i32 wave = wavebank_find(bank, sound_table_variant_name(&s_sound_ids, event, variant));
  if (wave < 0 || (u32)wave >= bank->wave_count) return 0.0f;
  const u16 id = bank->sound_ids[wave];
  return id < AUDIO_MAX_SOUNDS ? s_audio->sounds[id].length : 0.0f;
}

// An override flag of 0x80 or more keeps the event's.
bool flag_set(u8 override_flag, u8 event_flag) { return override_flag >= 0x80 ? event_flag != 0 : override_flag != 0; }

}  // namespace

bool netplay_resimulating() { return s_netplay && s_netplay->advancing; }

u64 rollback_sound_play(const sound_event_t* event, const sound_override_t* o) {
  if (!event) return 0;
  if (!netplay_resimulating()) return sound_play(event, o);
  sound_override_t w;
  if (o) {
    w = *o;
  } else {
    sound_override_init(&w);
  }
  // The variant sound_play would pick for this frame, so that the frame sounds
  // alike online and offline; an event without variants plays nothing.
  if (event->variant_count <= 0) return 0;
  if (w.variant < 0) {
    // Depends on the frame number alone, so a replay of the frame picks the same variant again.
    w.variant = event->variant >= 0 ? event->variant : (i32)(hash_u32(s_game.frame, 0) % (u32)event->variant_count);
  }
  if (w.variant >= event->variant_count) return 0;

  netplay_sound_frame_t* slot = current_slot();
  // An earlier play in this frame with the same bank and variant lends its voice, and no second
  // command is recorded.
  if (flag_set(w.unique, event->unique)) {
    for (u32 i = 0; i < slot->count && i < (u32)NETPLAY_SOUND_COMMANDS; ++i) {
      const netplay_sound_cmd_t& c = slot->commands[i];
      if (c.kind == 1 && c.event && c.event->bank == event->bank && c.play.variant == w.variant) {
        return SOUND_VIRTUAL_VOICE | c.voice;
      }
    }
  }
  netplay_sound_cmd_t* c = append(slot);
  c->kind = 1;
  c->event = event;
  c->play = w;
  const u32 index = allocate_voice();
  c->voice = index;
  rollback_voice_t& r = s_rollback_voices[index];
  r.active = 1;
  if (flag_set(w.loop, event->loop)) {
    // A looping sound has no natural end, so its record stays allocated until a stop gives it an
    // expiry.
    r.end_frame = r.expire_frame = -1;
  } else {
    // Rounded up to whole frames: 0.51 s is 30.6 frames, so 31. Started at frame 1000 it ends at
    // 1031 and expires at 1061. A missing wave has length 0 and ends in its starting frame.
    const f32 frames = ceilf(variant_length(event, w.variant) / k_tick);
    r.end_frame = (i32)s_game.frame + (i32)frames;
    r.expire_frame = r.end_frame + k_expiry_frames;
  }
  // Decibels to a linear factor: -6 dB gives about 0.5, and 0 dB gives 1.
  r.volume = powf(10.0f, (keep_f(w.volume_db) ? event->volume_db : w.volume_db) / 20.0f);
  r.speed = keep_f(w.pitch) ? event->pitch : w.pitch;
  r.pan = keep_f(w.pan) ? event->pan : w.pan;
  return SOUND_VIRTUAL_VOICE | index;
}

// 0 until the play has been executed, since no mixer voice exists before that.
u32 netplay_virtual_voice_real(u64 voice) { return s_rollback_voices[index_of(voice)].voice; }

void netplay_virtual_voice_set(u64 voice, u32 kind, f32 value) {
  const u32 index = index_of(voice);
  if (netplay_resimulating()) {
    netplay_sound_cmd_t* c = append(current_slot());
    c->kind = (u8)kind;
    c->voice = index;
    c->value = value;
  }
  // The record changes at once, ahead of the mixer, so a volume read later in the same frame
  // returns the new value.
  rollback_voice_t& r = s_rollback_voices[index];
  if (kind == NETPLAY_SOUND_VOLUME) r.volume = value;
  if (kind == NETPLAY_SOUND_SPEED) r.speed = value;
  if (kind == NETPLAY_SOUND_PAN) r.pan = value;
}

f32 netplay_virtual_voice_volume(u64 voice) { return s_rollback_voices[index_of(voice)].volume; }

bool netplay_virtual_voice_playing(u64 voice) {
  const u32 index = index_of(voice);
  if (!allocated(index)) return false;
  const rollback_voice_t& r = s_rollback_voices[index];
  if (r.end_frame < 0) return r.active == 1;
  // Answered from frame numbers, not from the mixer, so a replay gets the same answer. The end
  // frame itself still counts as playing.
  return r.active == 1 && (i64)s_game.frame <= (i64)r.end_frame;
}

void netplay_virtual_voice_stop(u64 voice) {
  const u32 index = index_of(voice);
  rollback_voice_t& r = s_rollback_voices[index];
  if (!netplay_resimulating()) {
    mixer_stop(r.voice);
    return;
  }
  netplay_sound_cmd_t* c = append(current_slot());
  c->kind = 2;
  c->voice = index;
  // Also gives a looping voice its expiry. The record is not freed here, because the stop command
  // must still find it when the frame is confirmed.
  r.expire_frame = (i32)s_game.frame + k_expiry_frames;
  r.active = 0;
}

void rollback_sounds_execute(netplay_sound_frame_t* slot) {
  for (u32 i = 0; i < slot->count && i < (u32)NETPLAY_SOUND_COMMANDS; ++i) {
    netplay_sound_cmd_t& c = slot->commands[i];
    const u32 index = c.voice & (ROLLBACK_VOICES - 1);
    rollback_voice_t& r = s_rollback_voices[index];
    // Worked out anew for each command, so a volume change recorded after a play in the same slot
    // sees the voice that play has just started.
    const bool live = allocated(index) && mixer_valid(r.voice);
    switch (c.kind) {
      case 1: {
        if (!c.event) break;
        // Uniqueness was already settled when the play was recorded.
        c.play.unique = 0;
        const u64 played = sound_play(c.event, &c.play);
        // The handle is stored only if the record is still allocated; otherwise the sound plays on
        // without being tracked.
        if (allocated(index) && !(played & SOUND_VIRTUAL_VOICE) && mixer_valid((u32)played)) r.voice = (u32)played;
        break;
      }
      case 2:
        if (live) mixer_stop(r.voice);
        break;
      case NETPLAY_SOUND_VOLUME:
        if (live) s_audio->engine->set_volume(r.voice, c.value);
        break;
      case NETPLAY_SOUND_SPEED:
        if (live) s_audio->engine->set_relative_play_speed(r.voice, c.value);
        break;
      case NETPLAY_SOUND_PAN:
        if (live) s_audio->engine->set_pan(r.voice, c.value);
        break;
      default: break;
    }
  }
}

void rollback_sounds_flush(i32 frame) {
  for (u32 index = 0; index < (u32)ROLLBACK_VOICES; ++index) {
    if (!allocated(index)) continue;
    rollback_voice_t& r = s_rollback_voices[index];
    // Negative means no expiry. A record expiring at 1061 is kept by a flush for 1061 and freed by
    // one for 1062.
    if (r.expire_frame < 0 || r.expire_frame >= frame) continue;
    if (r.voice) {
      if (mixer_valid(r.voice)) mixer_stop(r.voice);
      // Cleared here because allocate_voice carries this field over to the record's next user.
      r.voice = 0;
    }
    s_rollback_voice_bits[index / 64] &= ~(1ull << (index % 64));
  }
}

void rollback_sounds_clear_frame() {
  if (s_netplay) memset(current_slot(), 0, sizeof(netplay_sound_frame_t));
  for (u32 index = 0; index < (u32)ROLLBACK_VOICES; ++index) {
    if (!allocated(index)) continue;
    mixer_stop(s_rollback_voices[index].voice);
    // Only the link to the mixer is cut; the record stays allocated and its simulated fields are
    // untouched.
    s_rollback_voices[index].voice = 0;
  }
}

bool rollback_kept_voice_ok(u64 voice) {
  // The bound matters for values read from a state: index 255 passes, 256 is refused.
  return voice == 0 || ((voice & SOUND_VIRTUAL_VOICE) && (voice & ~SOUND_VIRTUAL_VOICE) < (u64)ROLLBACK_VOICES);
}

u64 rollback_kept_voice(u64 voice) { return (voice & SOUND_VIRTUAL_VOICE) ? voice : 0; }

void rollback_kept_voice_sync(state_stream_t* s, u64* voice) {
  // Works on a copy, so a refused or uncommitted read leaves the caller's handle as it was.
  u64 v = rollback_kept_voice(*voice);
  state_sync(s, &v, 8);
  if (!state_reading(s) || !state_check(s, rollback_kept_voice_ok(v))) return;
  if (!state_committing(s) || s->overflow) return;
  if (v != 0 || (*voice & SOUND_VIRTUAL_VOICE)) *voice = v;
}
