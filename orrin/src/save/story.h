// The story flow: a new game, starting a story position, the next level, the
// hub, resuming a save slot, the combat-training answer, the end of the
// credits, the continue from the last checkpoint, and the ending's music.
//
// A story position is an entry of the level table's story list; a name that
// starts "BRAWL" plays in game mode 17, one that starts "SUPER" in mode 18.
// Positions before "BRAWLER_LEVEL_CANYON" are never saved as progress, and a
// stage-start level is reached through the level-select map. Main thread only,
// inside the game tick.
#pragma once

#include "core/types.h"

// After a slot is loaded: the play mode and level to resume.
void story_set_resume_target();

// Starts the level at story position `position` through a transition of
// `style` (3 instant, negative a random one when the play mode changes).
void story_start_level(i32 position, i32 style);

// Saves the next position as the slot's progress (from the canyon level on)
// and starts it.
void story_load_next_level(i32 style);

// A level that the running mode went on to by itself (a boss carrying its
// fight into the next level): when the story's next position names level
// `id` of play mode `mode`, that position is saved as the slot's progress and
// the story stands there, as story_load_next_level would leave it, with no
// mode change and no map; the stage goals are read for it. False, and nothing
// changed, for any other level.
bool story_follow_level(u32 mode, i32 id);

void story_new_game();
void story_go_to_hub();

// The combat-training prompt's answer; the end of the credits roll.
void combat_training_answer(u8 yes);
void credits_finished();

// A continue was accepted: every joined player comes back and the story
// resumes at the last checkpoint.
void story_continue_from_checkpoint();

// The ending's music: the bus faded out over whole seconds, or set to its base
// volume and "mus_cutscene_ending" started.
void music_fade_out(i32 seconds);
void music_play_ending();
