// Stand-ins for the HUD: it draws nothing yet.
#include "hud/hud.h"

hud_view_t s_hud_view;

void hud_mash_press(i32 slot) { (void)slot; }
void hud_stage_time_overlay() {}
void hud_slot_meters_reset() {}
void hud_meters_snap() {}

// No found notice is drawn yet.
void hud_found_notice_arcade_part(u32 part) { (void)part; }

hud_speed_run_t s_hud_speed_run;

// Stand-in: the found notice shows nothing yet.
void hud_found_notice_show(i32 kind, i32 index) { (void)kind, (void)index; }
