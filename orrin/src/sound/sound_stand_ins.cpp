// Stand-ins for the streamed level music's unloading and the music voice's
// pause: nothing a player could hear happens here.
#include "sound/music.h"

void level_music_unload() {}

// The music has no voice of its own to pause yet: a rewind leaves it playing.
void music_voice_pause() {}
void music_voice_resume() {}
