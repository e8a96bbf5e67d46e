/*
 * Passes named unlocks to the service in s_app, dropping null names.
 */
#include "state/achievements.h"

#include "achievement/achievement.h"
#include "shell/app.h"

void achievement_add_command(const char* name) {
  if (s_app.achievement_service && name) achievement_service_add_command(s_app.achievement_service, name);
}
