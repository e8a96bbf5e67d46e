// The stage props' place in the whole-state stream: one block per stage
// machine whose state lives outside the prop pool, in a fixed order. Each
// block checks what it reads and commits only on the real read.
#include "props/prop_hazards.h"
#include "props/props.h"
#include "state/state_sections.h"

void stage_props_serialize(state_stream_t* s) {
  ferris_wheel_serialize(s);
  serrakar_targets_serialize(s);
}
