// The game's achievement unlocks, queued on the application's achievement service.
#pragma once

// Queues the unlock of the achievement `name`; nothing without the service,
// for an unknown name or one already unlocked.
void achievement_add_command(const char* name);
