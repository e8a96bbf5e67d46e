// Boss state the shell resets.
#pragma once

// Zeroes the final boss's state blocks.
void final_boss_state_clear();
