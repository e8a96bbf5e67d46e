// What a cutscene step shows: the dialog box with its two portraits, the
// speech bubble over a speaking character, the title card, the episode title
// and the background animations. The player calls the drawers once a frame,
// in this order, while a cutscene runs; all but the bubble draw into the
// full-screen queue 6, the bubble into the world queue 2.
#pragma once

#include "core/types.h"
#include "data/json.h"

struct sprite_t;

// The running cutscene's step `index` (a null reference past the steps).
json_ref_t cutscene_step_at(i32 index);

// The sprite of that name in any loaded bank, or null.
sprite_t* cutscene_sprite_named(const char* name);

// A text key's text: "[ERROR]" for a null key, else its translation or the key itself.
const char* cutscene_text_lookup(const char* key);

// The "bubble" key of a step: the speaker's label into the left portrait
// record and the bubble's anchor at the speaker.
void cutscene_bubble_key(json_ref_t bubble);

// Places the bubble's anchor at the "speech" anchor of the first live prop of
// type `prop_type`, else of the first live hero of colour `colour`; a speaker
// near the screen's edge facing out of it is turned around.
void cutscene_speaker_anchor(i32 prop_type, i32 colour);

void cutscene_draw_dialog();
void cutscene_draw_bubble();
void cutscene_draw_title_card();
void cutscene_draw_episode_title();
void cutscene_draw_portraits();
void cutscene_draw_backgrounds();
