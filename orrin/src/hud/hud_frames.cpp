// The HUD state block and its reset on every mode entry.
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "state/game_state.h"

hud_state_t s_hud = {0, 0, {}, {}, {-1, -1, -1, -1, -1, -1}, {}, {}, {}, 7.0f, HUD_FRAMES_FEW, 0, 0, 1};

void hud_slot_clear(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  s_hud.slot_mark[slot] = -1;
  s_hud.select_ticks[slot] = 0;
  s_hud.lives_flash[slot] = 0;
  s_hud.activation_frame[slot] = 0;
  s_hud.shown_health[slot] = 0.0f;
  s_hud.shown_super[slot] = 0.0f;
}

void hud_reset() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) hud_slot_clear(slot);
  i32 heroes = s_game.num_unlocked_vigilors;
  s_hud.hud_frame_count = heroes < HUD_FRAMES_FEW ? HUD_FRAMES_FEW : heroes > HUD_FRAMES_MANY ? HUD_FRAMES_MANY : heroes;
  s_hud.y = 7.0f;
  s_hud.go_anim_tick = 0;
  s_hud.slide_state = 0;
  s_hud.slide_ticks = 0;
}
