// Stand-ins for the heroes: none is spawned yet, so nothing a player could see happens here.
#include "heroes/heroes.h"

i32 s_hero_voice_cooldown;

void heroes_spawn_joined() {}
void heroes_update() {}
void heroes_post_update() {}
void hero_voice_update() {}
void hero_voices_reset() {}
i32 heroes_live_count() { return 0; }
void hero_spawn(i32 slot, f32 x, f32 height, f32 depth, u8 civilian, u8 skip_walkable_clamp) {
  (void)slot, (void)x, (void)height, (void)depth, (void)civilian, (void)skip_walkable_clamp;
}
void heroes_spawn_for_level(i32 phase) { (void)phase; }
i32* hero_combo_counter(u32 hero) {
  (void)hero;
  return nullptr;
}

// Until the hero's state handlers land, a handler run only moves the
// animation to the tick the frame advance chose; hits and the combo counter
// do nothing.
#include "heroes/hero.h"

void hero_state_update(hero_t* h) { h->actor.tick = h->actor.next_tick; }
void hero_apply_hit(hero_t* h) { (void)h; }
void hero_draw_combo_counter(hero_t* h) { (void)h; }

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void super_attack_serialize(state_stream_t* s) { (void)s; }
void voice_lines_serialize(state_stream_t* s) { (void)s; }
