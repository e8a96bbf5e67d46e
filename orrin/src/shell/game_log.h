// The game's log channel: start-up, the settings road and the game's refusals.
#pragma once

#include "core/log.h"

extern const log_channel_t g_log_game;  // "game", from INFO up
