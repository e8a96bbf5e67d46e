// The placeholder hero animations: one JSON animation file per name that a
// hero or its civilian form looks up, written from one table over the poses
// of the brawler sprite bank ("hero_<colour>_stand", "_strike", "_air",
// "_down").
//
//     std::string error;
//     hero_anims_write("generated/anims", &error);
//
// Per colour word it writes the state animations ("red_idle" ...
// "red_taunt"), the four hit flashes ("red_combo_fx_1" ...) and the civilian
// "teen_red_idle", "_walk", "_pivot" and "_morph"; besides those
// "red_super", "block_super_attack" and "_neutral", a one-frame grey pose
// whose name lists before every other animation. Every frame carries a "body"
// region; striking frames a "hit" region (the finisher combo_5 four) and, where a charged blow can come
// from, a "charged" anchor; held and holding poses a "grab" anchor; the idle poses a
// "speech" anchor above the head. Beside
// them, in enemies/, the patroller grells' animations of the five prefixes
// with their carry animations, the time grell's "grell_patroller_green_" set,
// the football grell's "football_run", the bird warrior's nineteen
// "thrennik_" animations, and "fx_frozen_ice".
#pragma once

#include <string>

// Writes the files into `folder` (created as needed); false with a reason in *error.
bool hero_anims_write(const char* folder, std::string* error);

// How many files hero_anims_write writes.
int hero_anims_file_count();
