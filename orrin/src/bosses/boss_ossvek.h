// The skeleton boss, fought in three phases that are three enemy types: 15
// with its full body, 16 without hands, 17 the floating head. The types share
// one set of callbacks that dispatch by type; phases 1 and 2 end by breaking
// into bones and leaving the stage to the next phase, phase 3 ends the fight.
#pragma once

#include "enemies/enemies.h"

enum : u32 {
  BOSS_OSSVEK_PHASE_1 = 15,
  BOSS_OSSVEK_PHASE_2 = 16,
  BOSS_OSSVEK_PHASE_3 = 17,
};

// The type set-up of types 15 to 17 beside the common boss settings.
void boss_ossvek_init(enemy_t* e);
void boss_ossvek_set_anims(enemy_t* e);
void boss_ossvek_update(enemy_t* e);
// Also the eye monster's attack record.
void boss_ossvek_attack_setup(enemy_t* e);
// The stagger rule with the skeleton's threshold; nothing for the head.
void boss_ossvek_stun_check(enemy_t* e);

// The callbacks the record holds (callback-registry entries).
u32 boss_ossvek_on_think(enemy_t* e);
u32 boss_ossvek_on_anim_frame(enemy_t* e);
void boss_ossvek_on_anim_end(enemy_t* e);
u32 boss_ossvek_on_defeat_phase(enemy_t* e);
u32 boss_ossvek_on_defeat(enemy_t* e);
void boss_ossvek_vo_attack(enemy_t* e);
void boss_ossvek_vo_laugh(enemy_t* e);
void boss_ossvek_vo_winning(enemy_t* e);
// The completion callback of the fight's results screen.
void boss_ossvek_defeat_cutscene();

// The floating head's AI step, think and animation-frame callback.
void boss_ossvek_ai_phase3(enemy_t* e);
u32 boss_ossvek_think_phase3(enemy_t* e);
u32 boss_ossvek_frame_phase3(enemy_t* e);

// The first live hero the eye laser from `from` toward `to` meets (5-pixel
// steps in the floor plane, at most 480 pixels, a hero within 5 pixels and
// below the beam's height); null none.
struct hero_t;
hero_t* boss_ossvek_laser_trace(vec3 from, vec3 to);

// The warning-prompt sound of the head's wave has played (streamed with the world).
extern u8 s_ossvek_warning_played;

// The skeleton in its warp cone below a warp portal that takes the game to
// `level`: the skeleton at `spawn` in render queue `queue`, the portal at
// `warp` (x, height, depth) drawn at `depth`; the ferris wheel stops throwing
// and every bomb breaks.
void boss_ossvek_warp_in_at(u32 queue, vec3 spawn, vec3 warp, i32 depth, i32 level);

// The real skeleton (a boss that is not fragile), null none; whether clones live.
enemy_t* boss_ossvek_find_main();
bool boss_ossvek_clones_alive();
