// Stand-ins for the heroes' voice lines and super attacks: no voice line is
// queued and no super sequence runs, so nothing a player could see happens here.
#include "heroes/heroes.h"

#include "heroes/hero.h"
#include "state/game_state.h"

i32 s_hero_voice_cooldown;

void hero_voice_update() {}
void hero_voices_reset() {}

#include "heroes/hero.h"

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void super_attack_serialize(state_stream_t* s) { (void)s; }
void voice_lines_serialize(state_stream_t* s) { (void)s; }

// The start only marks the super as started, so that a full meter's taunt starts it once.
void super_attack_start(hero_t* h) {
  (void)h;
  s_game.super_starting = 1;
}
void super_sequence_step(hero_t* h, bool reached) { (void)h, (void)reached; }
