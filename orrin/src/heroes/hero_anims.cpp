// The per-state animation tables of a hero and of its civilian form, found by
// names built from the hero's colour.
#include <stdio.h>

#include "anim/anim.h"
#include "heroes/hero.h"

namespace {

// The suffix of each state's animation; null where the name is not "<colour>_<suffix>".
const char* const k_state_suffixes[HERO_STATE_COUNT] = {
    "idle",          "walk",          "run",         "slide",        "pivot",       "jump",        "fall",
    "land",          "combo_1",       "combo_1_moving", "combo_2",   "combo_3",     "combo_4",     "combo_5",
    "rising_attack", "dive_attack",   "down_attack", "down_landing", "backflip",    "frozen",      "knockdown",
    "recover",       "hit_low",       "hit_high",    "hit_back",     "held",        "stun",        "grab",
    "grab_punch",    "grab_kick",     "throw",       "runningkick",  nullptr,       "entrance",    "jump",
    "taunt",         nullptr,
};

// The order follows the HERO_* colour numbers, because hero_colour_word indexes the table
// directly.
const char* const k_colour_words[HERO_COLOUR_COUNT] = {"red", "blue", "black", "pink", "yellow", "green"};

// The format must take exactly two strings, the colour first. With "teen_%s_%s", "red" and "walk"
// the lookup is for "teen_red_walk". snprintf cuts the name at ANIM_NAME_CAPACITY, so a longer one
// is looked up in its shortened form.
i32 find(const char* format, const char* colour, const char* suffix) {
  char name[ANIM_NAME_CAPACITY];
  snprintf(name, sizeof name, format, colour, suffix);
  return anim_find(name);
}

}  // namespace

const char* hero_colour_word(i32 colour) {
  return colour >= 0 && colour < HERO_COLOUR_COUNT ? k_colour_words[colour] : nullptr;
}

void hero_set_anims(hero_t* h, i32 colour) {
  const char* word = hero_colour_word(colour);
  if (!word) return;
  u32* anims = h->actor.state_anims;
  for (i32 state = 0; state < HERO_STATE_COUNT; ++state) {
    // A null suffix leaves the entry as it was. The super attack is filled just below, and the
    // morph entry is written only by hero_set_civilian_anims.
    if (k_state_suffixes[state]) anims[state] = (u32)find("%s_%s", word, k_state_suffixes[state]);
  }
  anims[HERO_STATE_SUPER_ATTACK] = (u32)anim_find(colour == HERO_RED ? "red_super" : "block_super_attack");
  h->combo_fx_anim[0] = find("%s_%s", word, "combo_fx_1");
  h->combo_fx_anim[1] = find("%s_%s", word, "combo_fx_2");
  h->divekick_fx_anim[0] = find("%s_%s", word, "combo_fx_divekick_1");
  h->divekick_fx_anim[1] = find("%s_%s", word, "combo_fx_divekick_2");
}

// Four entries are replaced and the rest of the table stays. A later hero_set_anims puts the
// hero's idle, walk and pivot back but leaves the morph entry alone.
void hero_set_civilian_anims(hero_t* h, i32 colour) {
  const char* word = hero_colour_word(colour);
  if (!word) return;
  u32* anims = h->actor.state_anims;
  anims[HERO_STATE_IDLE] = (u32)find("teen_%s_%s", word, "idle");
  anims[HERO_STATE_WALK] = (u32)find("teen_%s_%s", word, "walk");
  anims[HERO_STATE_PIVOT] = (u32)find("teen_%s_%s", word, "pivot");
  anims[HERO_STATE_MORPH] = (u32)find("teen_%s_%s", word, "morph");
}
