// The virtual voice table of the rollback-safe sound layer: static storage
// for the whole run, streamed in every saved state's header.
#include "online/rollback_sound.h"

rollback_voice_t s_rollback_voices[ROLLBACK_VOICES];
u64 s_rollback_voice_bits[ROLLBACK_VOICE_WORDS];
