// The frame's level control, before any vehicle moves: the restart of the
// level the developer window selected, the restart after the players have
// lost (the whole level when everyone is out, else from the respawn point;
// in a boss fight only vehicle 0 comes back), and the team's shared grace.
#pragma once

#include "core/types.h"

void ss_level_control();
