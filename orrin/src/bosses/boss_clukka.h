// The hen monster (enemy type 21): it walks up to its hero and pecks, jumps
// and flies to the other half of the screen when its hero stands beyond the
// band, and every 1200 ticks (the first after 600) steps into a portal to
// strike three times out of portals that open beside random heroes. Fought
// alone it cannot be beaten: at a fifth of its health it escapes through a
// portal and the stage is complete.
#pragma once

#include "enemies/enemies.h"
#include "enemies/grell_common.h"

enum : u32 { BOSS_CLUKKA = 21 };

// Its phases (the record's `phase`).
enum : i32 {
  BOSS_CLUKKA_FIGHTING = 0,
  BOSS_CLUKKA_REPOSITIONING = 1,
  BOSS_CLUKKA_PORTAL_ATTACK = 2,
  BOSS_CLUKKA_DUO_WIND = 3,
  BOSS_CLUKKA_DUO_CHARGE = 4,
  BOSS_CLUKKA_ESCAPING = 5,
  BOSS_CLUKKA_DOWN = 6,  // defeated while the gobbler still fights
};

// The type set-up beside the common boss settings: callbacks, the portal
// block cleared, the first portal attack 600 ticks off, animations.
void boss_clukka_init(enemy_t* e);
void boss_clukka_set_anims(enemy_t* e);
void boss_clukka_update(enemy_t* e);
void boss_clukka_attack_setup(enemy_t* e);

// The callbacks the record holds (callback-registry entries).
u32 boss_clukka_on_think(enemy_t* e);
u32 boss_clukka_on_anim_frame(enemy_t* e);
u32 boss_clukka_on_defeat(enemy_t* e);
void boss_clukka_vo_attack(enemy_t* e);
void boss_clukka_vo_laugh(enemy_t* e);
void boss_clukka_vo_winning(enemy_t* e);
// The completion callback of the escape's results screen.
void boss_clukka_escape_cutscene();

// The outgoing attack of state `s`, which the gobbler shares.
grell_attack_row_t boss_clukka_attack_row(u32 s);

// Ticks until the next portal attack (a self-counting cooldown).
i32& boss_clukka_portal_cooldown(enemy_t* e);
