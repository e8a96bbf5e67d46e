// The placeholder animations of the big-fist, blade, clown and mega grells:
// one JSON animation file per name their animation tables look up, over the
// poses of the brawler sprite bank ("hero_<colour>_stand", "_strike", "_air",
// "_down"; green for the smaller grells, black for the megas).
//
//     std::string error;
//     grell_anims_write("generated/anims", &error);
//
// Every frame carries a "body" region; striking frames and the knockdowns'
// flight a "hit" region. The knockdowns carry "rising", "falling" and
// "landing" tags, the clown's grab "holding" and its spawn flip "rising", its
// carry throw "throw"; the mega's leap "rising", "apex" and "falling", its
// pummel "damage", its throw "throw" and its death "floor_layer". Grabbing
// and carrying animations hold a "grab" anchor; each mega grab animation has
// a "_front" overlay of the same frames in the lying pose, drawn over the hero.
#pragma once

#include <string>

// Writes the files into `folder`/enemies (created as needed); false with a reason in *error.
bool grell_anims_write(const char* folder, std::string* error);
