// Stand-ins for the arcade games: none is playable yet, so nothing a player could see happens here.
#include "arcade/arcade.h"

arcade_state_t s_arcade_state;

void arcade_rage_quit_init() {}
void arcade_rage_quit_update() {}
void arcade_game_frame(u32 game, u32 queue, f32 dt, void* context) { (void)game, (void)queue, (void)dt, (void)context; }
void arcade_end() {}
void arcade_player_back_in_play() {}
void arcade_loop_sound_stop() {}
i32 arcade_get_high_score(u32 game) { return (void)game, 0; }
void arcade_submit_score(u32 game, i32 score) { (void)game, (void)score; }
