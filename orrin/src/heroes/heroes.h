// The heroes as the brawler world step calls them.
#pragma once

#include "core/types.h"

void heroes_spawn_joined();  // heroes for newly joined players
void heroes_update();
void heroes_post_update();
void hero_voice_update();

// The cooldown shared by every hero's voice lines, in frames.
extern i32 s_hero_voice_cooldown;
