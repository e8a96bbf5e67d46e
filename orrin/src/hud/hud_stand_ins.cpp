// Stand-ins for the HUD: it draws nothing yet and no pad joins through it.
#include "hud/hud.h"

void hud_init() {}
void hud_reset() {}
void hud_update() {}
void hud_mash_press(i32 slot) { (void)slot; }
void hud_stage_time_overlay() {}
void player_drop_in_update() {}

hud_speed_run_t s_hud_speed_run;

// Stand-ins: the found notice and the lives flash show nothing yet.
void hud_found_notice_show(i32 kind, i32 index) { (void)kind, (void)index; }
void hud_lives_flash(i32 slot) { (void)slot; }
