// The colossar's power sword in the first-person fights: drawn in screen
// space between the left and the right fist while the sword phase runs.
#pragma once

// One frame of the sword: its swing, easing, sway and drawing. The cockpit
// view calls it after the left fist while ss_sword_phase is above 0 in the
// first-person player types.
void ss_power_sword_update();
