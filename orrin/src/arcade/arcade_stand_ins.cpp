// Stand-ins for the arcade games: none is playable yet, so nothing a player could see happens here.
#include "arcade/arcade.h"
