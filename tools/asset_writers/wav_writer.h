// A WAV writer: 16-bit PCM samples into a RIFF "WAVE" file, and a sine tone
// for placeholder sounds and test fixtures.
//
//     std::vector<i16> samples = wav_writer_tone(440.0f, 48000, 250);
//     std::vector<u8> file;
//     wav_writer_write(samples.data(), (u32)samples.size(), 1, 48000, &file);
//
// Only the canonical 44-byte head ("fmt " with format 1, then "data") is written.
#pragma once

#include <vector>

#include "core/types.h"

// Replaces *out with the file of `frames` interleaved frames of `channels` samples each.
void wav_writer_write(const i16* samples, u32 frames, u32 channels, u32 sample_rate, std::vector<u8>* out);

// `milliseconds` of a mono sine at `frequency` Hz and half of full scale,
// faded in and out over 5 ms so that it starts and ends without a click.
std::vector<i16> wav_writer_tone(f32 frequency, u32 sample_rate, u32 milliseconds);

// A mono file of `frames` samples that all hold `value` (a level the tests can check).
std::vector<u8> wav_writer_constant(i16 value, u32 frames, u32 sample_rate);
