// Boss state the shell resets.
#pragma once

// Zeroes the final boss's state blocks.
void final_boss_state_clear();

// Clears the boss-fight state block with the four shared values before it.
void boss_fight_state_clear();

// Calls the sea-witch boss into its summoned state when she is alive; nothing otherwise.
void boss_murla_summon();
