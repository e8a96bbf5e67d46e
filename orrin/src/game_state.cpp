/*
 * Holds the one shared game state, zero until something writes it.
 */
#include "game_state.h"

game_state_t s_game;
