// The menus' sounds: played at once on this machine, also while an online
// session re-simulates frames, never through the rollback sound ring (a menu
// is local to its machine and is never re-simulated). Main thread only.
#pragma once

// Plays the sound event `name` (nothing when the table lacks it).
void menu_sound_play(const char* name);
