// Stand-ins for the arcade games: none is playable yet, so nothing a player could see happens here.
#include "arcade/arcade.h"

arcade_state_t s_arcade_state;

void arcade_rage_quit_init() {}
void arcade_rage_quit_update() {}
void arcade_end() {}
void arcade_player_back_in_play() {}

// The cabinets' high-score store is not built yet: no score is kept, so every
// game starts from a high score of 0.
i32 arcade_get_high_score(u32 game) { return (void)game, 0; }
void arcade_submit_score(u32 game, i32 score) { (void)game, (void)score; }
