// Stand-ins for the level music that the story's level flow plays: no level
// names its music yet, so nothing a player could hear happens here.
#include "sound/music.h"

void level_music_play(u32 mode, i32 level) { (void)mode, (void)level; }
void level_music_unload() {}

// The music has no voice of its own to pause yet: a rewind leaves it playing.
void music_voice_pause() {}
void music_voice_resume() {}
