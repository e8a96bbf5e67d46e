// The cutscene player as the shell calls it.
#pragma once

typedef void (*cutscene_done_fn)();

// Loads "cutscenes/<name>.json" and starts it; `on_done` runs at its end (may be null).
void cutscene_start(const char* name, cutscene_done_fn on_done);
void cutscene_update();
void cutscene_load_sprites();

// Clears the player's two running flags.
void cutscene_stop_running();
