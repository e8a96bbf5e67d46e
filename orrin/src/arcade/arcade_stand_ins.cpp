// Stand-ins for the arcade games: none is playable yet, so nothing a player could see happens here.
#include "arcade/arcade.h"

arcade_state_t s_arcade_state;

void arcade_rage_quit_init() {}
void arcade_rage_quit_update() {}
