// The boss health bar: a name plate and a bar stretched over 125 pixels,
// centred near the bottom of the screen, drawn on each tick a boss asks for
// it; a hit makes it flash for four draws.
#include <math.h>

#include "actors/entity.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

namespace {

// Pairs a boss number with the name plate it shows; several numbers may share one sprite.
struct name_plate_t {
  i32 boss;
  const char* sprite;
};
// A boss needs a row here to get its own plate. After a reset the name sprite is null, and
// hud_boss_bar_draw shows nothing without it.
const name_plate_t k_name_plates[] = {
    {0, "hud/bosses/name_blank"},
    {14, "hud/bosses/name_brannoc"},
    {15, "hud/bosses/name_ossvek"},
    {16, "hud/bosses/name_ossvek"},
    {17, "hud/bosses/name_ossvek"},
    {18, "hud/bosses/name_blinkor"},
    {19, "hud/bosses/name_murla"},
    {20, "hud/bosses/name_green"},
    {21, "hud/bosses/name_chuvvet"},
    {22, "hud/bosses/name_wattlor"},
    {23, "hud/bosses/name_dromble"},
    {24, "hud/bosses/name_serrakar"},
    {25, "hud/bosses/name_vexora"},
    {26, "hud/bosses/name_robo_quessa"},
    {1999, "hud/bosses/name_time_disruptor_old"},
    {2000, "hud/bosses/name_time_disruptor"},
    {2001, "hud/bosses/name_chrono_crusher"},
    {2002, "hud/bosses/name_harvester"},
};

// Two flagged bosses alive at once: boss 22's bar sits 8 pixels lower, the other's 8 higher.
f32 pair_offset(i32 boss) {
  i32 flagged = 0;
  // Each match adds 1, so dead or unflagged enemies don't count; one or three flagged bosses leave
  // the bar unshifted.
  s_enemy_pool.walk([&](enemy_t* e) { flagged += e->actor.alive && e->boss_flag; });
  return flagged != 2 ? 0.0f : boss == 22 ? 8.0f : -8.0f;
}

// A null sprite is skipped, so a failed look-up drops just that piece of the bar.
void bar_sprite(const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 scale_x = 1.0f) {
  if (sprite) draw_sprite_simple(HUD_QUEUE, sprite, material, depth, x, y, 0.0f, scale_x, 1.0f, 0, 0xFFFFFFFFu);
}

}  // namespace

// The id of -1 matches no row of the table, so the next boss drawn differs from it and loads its
// sprites.
void hud_boss_bar_reset() {
  hud_boss_bar_t& b = s_hud.boss;
  b.y = 240.0f;
  b.boss_id = -1;
  b.bar = b.cap_left = b.cap_right = nullptr;
  b.name = b.plate_frame = b.plate_frame_cap = nullptr;
}

void hud_boss_bar_load(i32 boss) {
  hud_boss_bar_t& b = s_hud.boss;
  b.bar = sprite_find_by_name("hud/bosses/healthbar");
  b.cap_left = sprite_find_by_name("hud/bosses/healthbar_cap_left");
  b.cap_right = sprite_find_by_name("hud/bosses/healthbar_cap_right");
  b.inv_bar = sprite_find_by_name("hud/bosses/healthbar_invulnerable");
  b.inv_cap_left = sprite_find_by_name("hud/bosses/healthbar_invulnerable_cap_left");
  b.inv_cap_right = sprite_find_by_name("hud/bosses/healthbar_invulnerable_cap_right");
  b.plate_frame = sprite_find_by_name("hud/bosses/healthbar_frame");
  b.plate_frame_cap = sprite_find_by_name("hud/bosses/healthbar_frame_cap");
  for (const name_plate_t& plate : k_name_plates) {
    if (plate.boss == boss) b.name = sprite_find_by_name(plate.sprite);
  }
  // A new boss starts unlit: a flash left from the previous one, or started before this load, is
  // dropped.
  b.flash = 0;
}

// Sets the count rather than adding to it, so quick hits restart the flash and don't lengthen it.
void hud_boss_bar_flash() { s_hud.boss.flash = 4; }

void hud_boss_bar_draw(i32 boss, f32 health, u8 invulnerable) {
  hud_boss_bar_t& b = s_hud.boss;
  if (boss != b.boss_id) {
    b.boss_id = boss;
    hud_boss_bar_load(boss);
  }
  const f32 d = pair_offset(boss);
  const sprite_t* bar = invulnerable ? b.inv_bar : b.bar;
  const sprite_t* left = invulnerable ? b.inv_cap_left : b.cap_left;
  const sprite_t* right = invulnerable ? b.inv_cap_right : b.cap_right;
  if (!s_game.cutscene_freeze && bar && b.name) {
    const f32 w = (f32)b.name->source_width, width = (f32)HUD_BOSS_BAR_WIDTH;
    // Centres plate and bar together on x 240: a 75-pixel plate gives x0 = 240 - 100 = 140, the
    // bar running from 215 to 340. floorf keeps odd sums on whole pixels.
    const f32 x0 = floorf(240.0f - (w + width) * 0.5f), y = b.y + d, xb = x0 + w;
    bar_sprite(b.name, HUD_MATERIAL, 505, x0, y - 10.0f);
    // The width goes in as the horizontal scale; depth 501 puts the frame behind the fill at 500.
    bar_sprite(b.plate_frame, HUD_MATERIAL, 501, xb, y, width);
    bar_sprite(b.plate_frame_cap, HUD_MATERIAL, 501, xb + width, y);
    const f32 f = health > 1.0f ? 1.0f : health > 0.0f ? health : 0.0f;  // NaN shows no bar
    // At zero health the caps go too, leaving the plate and the empty frame.
    if (f > 0.0f) {
      const u16 material = b.flash > 0 ? HUD_MATERIAL_FLASH : HUD_MATERIAL;
      bar_sprite(left, material, 500, xb - 4.0f, y);
      bar_sprite(bar, material, 500, xb, y, f * width);
      // The right cap follows the fill's end: at 0.4 health it sits 50 pixels from xb.
      bar_sprite(right, material, 500, xb + f * width, y);
    }
  }
  // Counts down after drawing, 4 to 0, and also on ticks when a cutscene hides the bar.
  b.flash = b.flash > 1 ? b.flash - 1 : 0;
}
