// Stand-ins for the cutscene player: no cutscene plays yet, so nothing a
// player could see happens here.
#include "cutscene/cutscene.h"

void cutscene_start(const char* name, cutscene_done_fn on_done) { (void)name, (void)on_done; }
void cutscene_update() {}
void cutscene_load_sprites() {}
void cutscene_stop_running() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void cutscene_serialize(state_stream_t* s) { (void)s; }
