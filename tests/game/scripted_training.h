// The scripted player's policy for the combat training: it reads the lesson's
// move from the prompt on the screen, looks at its hero, the holograms and the
// danger zone's sweep, and presses that move (double jumps, dashes, a dodge
// timed against the sweep, blows, dash kicks and rising attacks at the
// hologram on its side of the room, down smashes, the super) until the lesson
// moves on; through the lessons' cutscenes it presses jump to read on.
#pragma once

#include "core/types.h"

struct hero_t;
struct scripted_player_t;

struct scripted_training_t {
  i32 step;      // the lesson last seen
  u32 ticks;     // ticks into the current manoeuvre
  u32 attempts;  // manoeuvres begun in this lesson
  u32 reading;   // ticks into a cutscene's line
  u32 dodges;    // dodges begun
};

// While the combat training runs: this tick's pad buttons into *buttons, and
// true; false on any other stage (the player's other policies then play).
bool scripted_training_think(scripted_player_t* p, const hero_t* h, u32* buttons);
