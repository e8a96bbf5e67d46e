/*
 * Defines two log channels that write to stderr from INFO up.
 */
#include "shell/game_log.h"

const log_channel_t g_log_game = {"game", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};
const log_channel_t g_log_netplay = {"netplay", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};
