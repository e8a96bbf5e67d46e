// Stand-ins for the props' type table and queries: no prop type is loaded and
// no prop is spawned yet, so nothing a player could see happens here.
#include "props/props.h"

#include <string.h>

const prop_type_t* prop_type_of(const prop_t* p) {
  (void)p;
  static const prop_type_t k_no_type = {};
  return &k_no_type;
}

void prop_collider_quad(const prop_t* p, i32 out[4][3]) {
  (void)p;
  memset(out, 0, sizeof(i32) * 12);
}

prop_t* prop_find_training_driver() { return nullptr; }

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void elevator_serialize(state_stream_t* s) { (void)s; }
void stage_props_serialize(state_stream_t* s) { (void)s; }
void subway_serialize(state_stream_t* s) { (void)s; }
