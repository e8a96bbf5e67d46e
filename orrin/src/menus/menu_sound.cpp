/*
 * Looks up a sound by name and plays it with during_rollback set.
 */
#include "menus/menu_sound.h"

#include "sound/sound.h"

void menu_sound_play(const char* name) {
  sound_override_t o;
  sound_override_init(&o);
  o.during_rollback = 1;
  sound_play(sound_find(name), &o);
}
