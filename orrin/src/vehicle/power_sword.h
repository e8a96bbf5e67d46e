// The colossar's power sword in the first-person fights: the hand holding a
// glowing blade, the arm behind it, sparks off the blade and the trail of
// its last two frames, all in screen space; a punch request swings it
// through a short run of aim points.
#pragma once

// One frame of the sword while the fight's objects have it out (the cockpit
// view runs it between its left and right fist). Draws sixteen game random
// numbers a frame besides those its sparks' bolts draw (as many with the
// burst pool full), two more while the boss trembles.
void ss_power_sword_update();
