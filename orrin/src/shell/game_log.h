// The game's log channels: start-up, the settings road and the game's
// refusals; and the online session's road through the lobby and the session
// information it refused.
#pragma once

#include "core/log.h"

extern const log_channel_t g_log_game;     // "game", from INFO up
extern const log_channel_t g_log_netplay;  // "netplay", from INFO up
