// Stand-ins for the heroes' voice lines: no voice line is queued, so nothing a
// player could see happens here.
#include "heroes/heroes.h"

#include "heroes/hero.h"
#include "state/game_state.h"

i32 s_hero_voice_cooldown;

void hero_voice_update() {}
void hero_voices_reset() {}

#include "heroes/hero.h"

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void voice_lines_serialize(state_stream_t* s) { (void)s; }

