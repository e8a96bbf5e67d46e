// The developer's window over the game (F1 shows and hides it): the frame,
// the mode, the start-up loading and the mouse.
#pragma once

struct app_record_t;

void debug_window_record(app_record_t* app);

// Whether the developer's window navigates with the gamepad (kept in the settings).
bool debug_window_gamepad_navigation();
