// The rollercoaster's own section of the whole-state stream, written and
// checked on its own, for the coaster tests.
#pragma once

#include "../section_check.h"
#include "coaster/coaster.h"
#include "state/state_sections.h"

// The section as the stream writes it now.
inline std::vector<u8> section() { return section_bytes(coaster_state_serialize); }

// Whether the reader's check pass takes `bytes` whole.
inline bool section_reads(std::vector<u8> bytes) { return section_bytes_read(coaster_state_serialize, bytes); }

typedef section_field_damage_t coaster_field_damage_t;

// Writes the section with each damage in turn and expects every one refused.
template <size_t N>
void expect_damages_refused(const coaster_field_damage_t (&damages)[N]) {
  expect_section_damages_refused(coaster_state_serialize, damages);
}
