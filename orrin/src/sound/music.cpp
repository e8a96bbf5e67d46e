// Music on bus 1 and the voice controls.
#include "sound/music.h"

#include <math.h>

#include "audio/audio.h"
#include "core/hash.h"
#include "online/netplay.h"
#include "sound/sound.h"

// Plays one piece of music at a time as a mixer queue on the music bus, and changes volume, pan
// and speed of single voices. music_play loads a piece's segments and queues them; music_refill
// has to be called regularly after that, because a repeating piece goes on only while its last
// segment is queued again. s_music carries the queue, its voice and the loaded segment ids from
// music_play to music_stop, which releases them. The voice functions take 64-bit handles that may
// be virtual, and go through netplay for those.
music_state_t s_music;

static mixer::bus& music_bus() { return s_sound_buses[SOUND_MUSIC_BUS].bus; }

// Only overwrites the fields. It neither deletes the queue nor unloads the segments, so it must
// not run while music is loaded; music_stop is the call that releases them.
void music_reset() {
  s_music.queue = nullptr;
  s_music.name_hash = 0;
  s_music.voice = 0;
  s_music.segment_count = 0;
  s_music.repeat_segment = nullptr;
}

void music_play(const char* name) {
  const u32 h = hash_name(name ? name : "");
  // Asking again for the current piece lets it play on instead of restarting it.
  if (h == s_music.name_hash) return;
  // The old piece goes before the new one is looked up, so a name without an entry ends in
  // silence.
  if (s_music.queue) music_stop();
  const music_entry_t* entry = sound_table_find_music(&s_sound_ids, name);
  if (!entry || entry->segment_count <= 0 || !s_audio) return;

  i32 count = entry->segment_count;
  if (count > (i32)MUSIC_SEGMENT_CAPACITY) {
    LOG_WARN(g_log_sound, "The music \"%s\" has %d segments: it plays the first two", name, count);
    count = MUSIC_SEGMENT_CAPACITY;
  }
  // Decibels to linear gain: 0 dB gives 1.0, -20 dB gives 0.1.
  const f32 level = powf(10.0f, entry->volume_db / 20.0f);
  s_music.repeat_segment = nullptr;
  s_music.queue = new mixer::queue();
  if (!s_music.queue) return;
  s_music.segment_count = 0;
  for (i32 i = 0; i < count; ++i) {
    const char* path = sound_table_segment_path(&s_sound_ids, entry, i);
    const u16 id = path ? audio_load_sound(path) : (u16)AUDIO_NONE;
    if (id == AUDIO_NONE) continue;
    // Ids are packed without gaps when a segment fails to load, and stored before the source is
    // checked, so music_stop unloads exactly what was loaded.
    s_music.segment_ids[s_music.segment_count++] = id;
    mixer::wav_stream* source = audio_sound_source(id);
    if (!source) continue;
    if (i == 0) {
      // The queue plays every segment at the first one's rate and converts their channels itself.
      s_music.queue->set_params_from_audio_source(*source);
      // Started paused, so that the speed is set and the segments are queued before anything is
      // heard; the end of the function releases the pause.
      s_music.voice = music_bus().play(*s_music.queue, level, entry->pan, true);
      s_audio->engine->set_relative_play_speed(s_music.voice, entry->speed);
    } else if (source->base_samplerate != s_music.queue->base_samplerate) {
      LOG_WARN(g_log_sound, "The music \"%s\": segment %d has another sample rate than the first; it plays at the first's",
               name, i);
    }
    s_music.queue->play(*source);
    // Only the last segment repeats: with two segments the first plays once as an intro and the
    // second loops.
    if (i == count - 1 && entry->repeat) s_music.repeat_segment = source;
  }
  s_music.name_hash = h;
  s_audio->engine->set_pause(s_music.voice, false);
}

void music_stop() {
  if (s_music.queue) {
    // The queue goes before its segments are unloaded, since its voices read from their sources.
    delete s_music.queue;  // stops the voices that play it
    for (i32 i = 0; i < s_music.segment_count; ++i) audio_unload_sound(s_music.segment_ids[i]);
    s_music.segment_count = 0;
  }
  s_music.queue = nullptr;
  s_music.name_hash = 0;
  s_music.repeat_segment = nullptr;
}

// Tells whether a piece is loaded, not whether it is heard: it stays true while the voice is
// paused and after a piece without repeat has run out.
bool music_is_playing() { return s_music.queue != nullptr; }

void level_music_unload() { music_stop(); }

// A rewind holds the music where it stands; the checkpoint that ends it plays it on.
static void music_voice_set_paused(bool paused) {
  // music_stop leaves the old voice number in place, so the queue is what shows that the number is
  // current.
  if (s_music.queue && s_music.voice && s_audio) s_audio->engine->set_pause(s_music.voice, paused);
}

void music_voice_pause() { music_voice_set_paused(true); }
void music_voice_resume() { music_voice_set_paused(false); }

void music_refill() {
  if (!s_music.queue || !s_music.repeat_segment) return;
  mixer::engine* engine = s_audio->engine;
  engine->lock_audio_mutex();
  // With one entry left nothing waits behind the segment being played, so another copy is added;
  // the count is then two and later calls add nothing until one is used up.
  if (s_music.queue->get_queue_count() <= 1) s_music.queue->play(*s_music.repeat_segment);
  engine->unlock_audio_mutex();
}

// Linear map from one range to another; either range may run downwards, hence the sorted bounds
// for clamping. For example 0.25 from 0..1 to 22000..10 gives 16502.5.
f32 remap_clamped(f32 x, f32 in_lo, f32 in_hi, f32 out_lo, f32 out_hi) {
  const f32 in_min = fminf(in_lo, in_hi), in_max = fmaxf(in_lo, in_hi);
  const f32 out_min = fminf(out_lo, out_hi), out_max = fmaxf(out_lo, out_hi);
  x = fminf(fmaxf(x, in_min), in_max);
  // An input range of zero width would divide by zero; it yields out_lo.
  if (in_hi == in_lo) return fminf(fmaxf(out_lo, out_min), out_max);
  const f32 t = (x - in_lo) * (out_hi - out_lo) / (in_hi - in_lo) + out_lo;
  return fminf(fmaxf(t, out_min), out_max);
}

void music_set_lowpass(i32 unused, f32 amount) {
  (void)unused;
  // The music's own low-pass: the events' shared filter of value 1 keeps its settings.
  const f32 a = amount > 0.0f ? fminf(amount, 1.0f) : 0.0f;
  mixer::bus& bus = music_bus();
  // Zero takes the filter off the bus altogether instead of leaving it open at the highest cutoff.
  if (a == 0.0f) {
    bus.set_filter(1, nullptr);
    return;
  }
  // The cutoff falls as the amount rises: 0.5 gives 11005 Hz, with a resonance of 0.55.
  const f32 cutoff = remap_clamped(a, 0.0f, 1.0f, 22000.0f, 10.0f);
  const f32 resonance = remap_clamped(a, 0.0f, 1.0f, 1.0f, 0.1f);
  // When the filter already sits in slot 1, its parameters are changed on the running bus voice,
  // so a gradual sweep does not replace the filter at every step.
  if (bus.filters[1] == &s_music.lowpass) {
    mixer::engine* engine = s_audio->engine;
    const u32 voice = s_sound_buses[SOUND_MUSIC_BUS].voice;
    engine->set_filter_parameter(voice, 1, mixer::biquad_resonant_filter::SAMPLERATE, 44100.0f);
    engine->set_filter_parameter(voice, 1, mixer::biquad_resonant_filter::FREQUENCY, cutoff);
    engine->set_filter_parameter(voice, 1, mixer::biquad_resonant_filter::RESONANCE, resonance);
    return;
  }
  s_music.lowpass.set_params(mixer::biquad_resonant_filter::LOWPASS, 44100.0f, cutoff, resonance);
  bus.set_filter(1, &s_music.lowpass);  // replaces the playing bus voice's filter too
}

void music_volume_apply(i32 setting) {
  if (!s_audio) return;
  // The setting counts in tenths of the base volume: 5 gives half of it, values above 10 stay at
  // the base and negative ones give silence.
  const f32 level = fminf(fmaxf((f32)setting / 10.0f * s_music_base_volume, 0.0f), s_music_base_volume);
  s_audio->engine->set_volume(s_sound_buses[SOUND_MUSIC_BUS].voice, level);
}

void music_bus_volume_reset() { music_bus_fade(s_music_base_volume, 0.0f); }

f32 music_bus_base_volume() { return s_music_base_volume; }

void music_bus_fade(f32 volume, f32 seconds) {
  if (s_audio) s_audio->engine->fade_volume(s_sound_buses[SOUND_MUSIC_BUS].voice, volume, (double)seconds);
}

// ---- voice controls ---------------------------------------------------------------

// A value change of kind `kind`: recorded for a virtual voice during a
// re-simulation, else made on the real voice (a virtual one's, once it has one).
static void voice_set(u64 voice, u32 kind, f32 value) {
  const bool is_virtual = (voice & SOUND_VIRTUAL_VOICE) != 0;
  if (is_virtual && netplay_resimulating()) {
    netplay_virtual_voice_set(voice, kind, value);
    return;
  }
  const u32 real = is_virtual ? netplay_virtual_voice_real(voice) : (u32)voice;
  // A virtual voice that has no real one yet gives 0 here, and the change is dropped.
  if (!real || !s_audio) return;
  mixer::engine* engine = s_audio->engine;
  if (kind == NETPLAY_SOUND_VOLUME) engine->set_volume(real, value);
  if (kind == NETPLAY_SOUND_SPEED) engine->set_relative_play_speed(real, value);
  if (kind == NETPLAY_SOUND_PAN) engine->set_pan(real, value);
}

void voice_set_volume(u64 voice, f32 volume) { voice_set(voice, NETPLAY_SOUND_VOLUME, volume); }

// A fade is the mixer's; a re-simulated frame records where it ends.
void voice_fade_volume(u64 voice, f32 volume, f32 seconds) {
  const bool is_virtual = (voice & SOUND_VIRTUAL_VOICE) != 0;
  if (is_virtual && netplay_resimulating()) {
    netplay_virtual_voice_set(voice, NETPLAY_SOUND_VOLUME, volume);
    return;
  }
  const u32 real = is_virtual ? netplay_virtual_voice_real(voice) : (u32)voice;
  if (real && s_audio) s_audio->engine->fade_volume(real, volume, (double)seconds);
}

void voice_set_pan(u64 voice, f32 pan) { voice_set(voice, NETPLAY_SOUND_PAN, pan); }
void voice_set_speed(u64 voice, f32 speed) { voice_set(voice, NETPLAY_SOUND_SPEED, speed); }

f32 voice_get_volume(u64 voice) {
  // A virtual voice's volume comes from netplay's record, not from the mixer, and reads 0 once the
  // voice no longer plays.
  if (voice & SOUND_VIRTUAL_VOICE) return sound_is_playing(voice) ? netplay_virtual_voice_volume(voice) : 0.0f;
  return voice && s_audio ? s_audio->engine->get_volume((u32)voice) : 0.0f;
}

void voice_stop(u64 voice) { sound_stop(voice); }
bool voice_finished(u64 voice) { return !sound_is_playing(voice); }
