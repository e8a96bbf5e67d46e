// The rollercoaster's own section of the whole-state stream, written and
// checked on its own, for the coaster tests.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "coaster/coaster.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

// The section as the stream writes it now.
inline std::vector<u8> section() {
  static u8 buffer[1 << 17];
  state_stream_t s = state_stream_writer(buffer, (i32)sizeof buffer);
  coaster_state_serialize(&s);
  EXPECT_FALSE(s.overflow);
  return std::vector<u8>(buffer, buffer + s.position);
}

// Whether the reader's check pass takes `bytes` whole.
inline bool section_reads(std::vector<u8> bytes) {
  state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
  s.mode = STATE_CHECK;
  coaster_state_serialize(&s);
  return !s.overflow && s.position == (i32)bytes.size();
}

// A live field damaged before the section is written: `size` bytes of
// `value` over `field`.
struct coaster_field_damage_t {
  void* field;
  u32 size;
  u32 value;
  const char* what;
};

// Writes the section with each damage in turn (the field restored after) and
// expects the reader's check pass to refuse every one.
template <size_t N>
void expect_damages_refused(const coaster_field_damage_t (&damages)[N]) {
  for (const coaster_field_damage_t& d : damages) {
    u32 kept = 0;
    memcpy(&kept, d.field, d.size);
    memcpy(d.field, &d.value, d.size);
    const std::vector<u8> bad = section();
    memcpy(d.field, &kept, d.size);
    EXPECT_FALSE(section_reads(bad)) << d.what;
  }
}
