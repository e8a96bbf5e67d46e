// The HUD's section of the whole-state stream: its sprites as asset
// references, the frames' meters and counters, the go arrow's countdown and
// animation tick, the hub slide, the boss bar, the found notice, the story's
// game time with the speed run's flag and splits (what the stage-time overlay
// shows) and the mash prompt. A section from another machine is checked
// before any of it is taken.
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "hud/mash_prompt.h"
#include "state/game_state.h"
#include "state/state_sections.h"

namespace {

void sync_sprites(state_stream_t* s, sprite_t** sprites, i32 count) {
  for (i32 i = 0; i < count; ++i) state_sync_asset_ref(s, &sprites[i]);
}

bool notice_valid(const hud_found_notice_t& n) {
  static const i32 k_items[3] = {HUD_NOTICE_MEMORIES, HUD_NOTICE_ARCADE_PARTS, HUD_NOTICE_PERSONS};
  return n.state <= HUD_NOTICE_SLIDING_OUT && n.kind <= 2 && n.index >= 0 && n.index < k_items[n.kind];
}

}  // namespace

void hud_globals_serialize(state_stream_t* s) {
  hud_state_t h = s_hud;
  u8 shown = s_hud_view.shown;
  sync_sprites(s, h.portrait_sprites, PLAYER_COLOUR_COUNT);
  sync_sprites(s, h.health_sprites, PLAYER_COLOUR_COUNT);
  state_sync_asset_ref(s, &h.special_sprite);
  state_sync_asset_ref(s, &h.special_full_sprite);
  state_sync_asset_ref(s, &h.special_glow_sprite);
  state_sync_asset_ref(s, &h.join_sprite);
  state_sync_asset_ref(s, &h.combo_label_sprite);
  sync_sprites(s, h.combo_digit_sprites, 10);
  sync_sprites(s, h.score_digit_sprites, 10);
  sync_sprites(s, h.lives_sprites, 2);
  state_sync(s, h.shown_health, sizeof h.shown_health);
  state_sync(s, h.shown_super, sizeof h.shown_super);
  state_sync(s, &h.y, 4);
  state_sync(s, h.slot_mark, sizeof h.slot_mark);
  state_sync(s, h.activation_frame, sizeof h.activation_frame);
  state_sync(s, h.select_ticks, sizeof h.select_ticks);
  state_sync(s, &h.hud_frame_count, 4);
  state_sync(s, &h.go_ticks, 4);
  state_sync(s, &h.go_anim_tick, 4);
  state_sync(s, &shown, 1);
  state_sync(s, &h.slide_state, 4);
  state_sync(s, &h.slide_ticks, 4);
  state_sync(s, &h.hub_mode, 1);
  state_sync(s, h.lives_flash, sizeof h.lives_flash);
  state_sync(s, &h.shown_ticks, 4);

  hud_boss_bar_t& b = h.boss;
  sprite_t** bar_sprites[9] = {&b.bar,     &b.cap_left,      &b.cap_right,       &b.inv_bar,    &b.inv_cap_left,
                               &b.inv_cap_right, &b.name, &b.plate_frame, &b.plate_frame_cap};
  for (sprite_t** sprite : bar_sprites) state_sync_asset_ref(s, sprite);
  state_sync(s, &b.y, 4);
  state_sync(s, &b.boss_id, 4);
  state_sync(s, &b.flash, 4);

  hud_found_notice_t& n = h.notice;
  state_sync_asset_ref(s, &n.slider);
  state_sync(s, &n.start, 8);
  state_sync(s, &n.icon_anim, 4);
  state_sync(s, &n.state, 4);
  state_sync(s, &n.ticks, 4);
  state_sync(s, &n.kind, 4);
  state_sync(s, &n.index, 4);
  state_sync(s, &n.active, 1);
  u32 game_time = s_game_time;
  hud_speed_run_t run = s_hud_speed_run;
  state_sync(s, &game_time, 4);
  state_sync(s, run.splits, sizeof run.splits);
  state_sync(s, &run.active, 1);
  mash_prompt_t mash = s_mash;
  mash_prompt_serialize(s, &mash);
  if (!state_reading(s)) return;
  // The frame count divides the screen width and bounds every slot walk;
  // the notice's kind and index pick its texts out of tables. An icon that
  // names no animation draws nothing, as the animation calls check it.
  bool ok = h.hud_frame_count >= HUD_FRAMES_FEW && h.hud_frame_count <= HUD_FRAMES_MANY;
  ok = ok && h.slide_state >= HUD_SLIDE_SHOWN && h.slide_state <= HUD_SLIDE_IN;
  // The go arrow's tick names a tick of its animation (0 while it has none).
  ok = ok && h.go_anim_tick < (h.go_anim_length > 0 ? h.go_anim_length : 1);
  for (i32 frame : h.activation_frame) ok = ok && frame >= 0 && frame <= 7;
  ok = ok && notice_valid(n);
  // Times are frame counts that the overlay, the results and the save take as signed.
  ok = ok && game_time <= (u32)INT32_MAX && run.active <= 1;
  for (u32 split : run.splits) ok = ok && split <= (u32)INT32_MAX;
  if (state_check(s, ok) && state_committing(s)) {
    s_hud = h;
    s_game_time = game_time;
    s_hud_speed_run = run;
    s_hud_view.shown = shown;
    mash_prompt_carry_voice(&mash);
    s_mash = mash;
  }
}
