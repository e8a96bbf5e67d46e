// One section of the whole-state stream written and checked on its own, and
// a table of damaged live fields that its reader's check pass must refuse.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "state/state_stream.h"

typedef void (*section_serialize_t)(state_stream_t* s);

// The section as `serialize` writes it now.
inline std::vector<u8> section_bytes(section_serialize_t serialize) {
  static u8 buffer[1 << 20];
  state_stream_t s = state_stream_writer(buffer, (i32)sizeof buffer);
  serialize(&s);
  EXPECT_FALSE(s.overflow);
  return std::vector<u8>(buffer, buffer + s.position);
}

// Whether the reader's check pass takes `bytes` whole.
inline bool section_bytes_read(section_serialize_t serialize, std::vector<u8> bytes) {
  state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
  s.mode = STATE_CHECK;
  serialize(&s);
  return !s.overflow && s.position == (i32)bytes.size();
}

// A live field damaged before the section is written: `size` bytes of
// `value` over `field`.
struct section_field_damage_t {
  void* field;
  u32 size;
  u32 value;
  const char* what;
};

// Writes the section with each damage in turn (the field restored after) and
// expects the reader's check pass to refuse every one.
template <size_t N>
void expect_section_damages_refused(section_serialize_t serialize, const section_field_damage_t (&damages)[N]) {
  for (const section_field_damage_t& d : damages) {
    u32 kept = 0;
    memcpy(&kept, d.field, d.size);
    memcpy(d.field, &d.value, d.size);
    const std::vector<u8> bad = section_bytes(serialize);
    memcpy(d.field, &kept, d.size);
    EXPECT_FALSE(section_bytes_read(serialize, bad)) << d.what;
  }
}
