// The HUD state block, its reset on every mode entry, its stream section and
// its per-tick update of the player frames: the hub slide, a joining slot's
// hero-colour selection and a playing slot's meters.
#include <math.h>
#include <string.h>

#include "fx/fx_sprites.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/state_sections.h"

namespace {

const hud_state_t k_hud_start = {0, 0, {}, {}, {-1, -1, -1, -1, -1, -1}, {}, {}, {}, 7.0f, HUD_FRAMES_FEW, 0, 0, 0, 0};

bool colour_taken(i32 slot, i32 colour) {
  for (i32 other = 0; other < (i32)PLAYER_COUNT; ++other) {
    const player_t& p = s_players[other];
    if (other != slot && p.joined && p.device != PLAYER_DEVICE_NONE && (i32)p.colour == colour) return true;
  }
  return false;
}

// Returns the slot to its start-up empty state; the player count drops by one.
void slot_back_out(i32 slot) {
  player_t* p = &s_players[slot];
  memset(p, 0, sizeof *p);
  p->device = PLAYER_DEVICE_NONE;
  p->reserved_flag = 1;
  hud_slot_clear(slot);
  if (s_player_count > PLAYER_COUNT) s_player_count = PLAYER_COUNT;
  if (s_player_count > 0) --s_player_count;
}

// One tick of a joining slot's colour selection; false when the player backed out.
bool colour_selection(i32 slot) {
  player_t* p = &s_players[slot];
  p->colour = (u32)hud_free_colour(slot, (i32)p->colour, 0);
  if (s_hud.select_ticks[slot] > 0) {
    bool light = true;
    if (p->pressed[PLAYER_ACTION_LEFT]) {
      p->colour = (u32)hud_free_colour(slot, (i32)p->colour, -1);
    } else if (p->pressed[PLAYER_ACTION_RIGHT]) {
      p->colour = (u32)hud_free_colour(slot, (i32)p->colour, 1);
    } else if (p->accept_pressed) {
      player_clear_presses(slot);
      player_set_joined(slot, 1);
    } else if (p->back_pressed) {
      slot_back_out(slot);
      return false;
    } else {
      light = false;
    }
    if (light) player_update_light_color(slot, (i32)p->colour);
  }
  ++s_hud.select_ticks[slot];
  return true;
}

bool any_joining() {
  for (i32 slot = 0; slot < s_hud.hud_frame_count && slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].device != PLAYER_DEVICE_NONE && !s_players[slot].joined) return true;
  }
  return false;
}

void slide_to(i32 state) {
  s_hud.slide_state = state;
  s_hud.slide_ticks = 0;
}

// One tick of the hub slide: out while nobody is choosing, in when somebody is.
void hub_slide() {
  bool joining = any_joining();
  if (!joining && s_hud.slide_state == HUD_SLIDE_SHOWN) {
    slide_to(HUD_SLIDE_OUT);
  } else if (joining && s_hud.slide_state == HUD_SLIDE_HIDDEN) {
    slide_to(HUD_SLIDE_IN);
  } else if (s_hud.slide_state == HUD_SLIDE_HIDDEN && s_hud.y > -30.0f) {
    slide_to(HUD_SLIDE_OUT);
  } else if (s_hud.slide_state == HUD_SLIDE_SHOWN && s_hud.y < 7.0f) {
    slide_to(HUD_SLIDE_IN);
  }
  f32 t = (f32)s_hud.slide_ticks;
  if (s_hud.slide_state == HUD_SLIDE_OUT) {
    s_hud.y = math_ease_clamped(t, 120.0f, 140.0f, 7.0f, -30.0f, MATH_EASE_CIRC_IN);
    if (s_hud.y <= -30.0f) slide_to(HUD_SLIDE_HIDDEN);
  } else if (s_hud.slide_state == HUD_SLIDE_IN) {
    s_hud.y = math_ease_clamped(t, 0.0f, 20.0f, -30.0f, 7.0f, MATH_EASE_CIRC_OUT);
    if (s_hud.y >= 7.0f) slide_to(HUD_SLIDE_SHOWN);
  }
  ++s_hud.slide_ticks;
}

// Three game random numbers every eighth tick; a spark rises from the frame
// when the sprite-effect pool has room.
void charge_spark(i32 slot) {
  if ((i32)s_game.frame % 8 != 0) return;
  f32 r1 = (f32)game_rand(), r2 = (f32)game_rand();
  i32 r3 = game_rand();
  static const char* const k_sparks[] = {"fx_hud_charge_1", "fx_hud_charge_2", "fx_hud_charge_3", "fx_hud_charge_4",
                                         "fx_hud_charge_5", "fx_hud_charge_6", "fx_hud_charge_7"};
  f32 w = (f32)(480 / s_hud.hud_frame_count);
  vec3 at = {(f32)slot * w + 20.0f + r1 / 32767.0f * 40.0f + (r2 / 32767.0f * 20.0f - 10.0f), 0.0f, s_hud.y + 22.0f};
  if (sprite_fx_t* spark = fx_sprite_try_alloc()) fx_sprite_fill(spark, 3, k_sparks[r3 % 7], &at, 490);
}

// One tick of a playing slot's frame: the activation frames, the lives flash
// and the displayed meters easing towards the slot's own.
void playing_frame(i32 slot) {
  const player_t& p = s_players[slot];
  if (s_hud.lives_flash[slot] > 0) --s_hud.lives_flash[slot];
  if (s_hud.activation_frame[slot] < 7 && s_game.frame % 3 == 0) ++s_hud.activation_frame[slot];
  f32& health = s_hud.shown_health[slot];
  f32 diff = floorf(p.health) - floorf(health);
  if (diff != 0.0f) health = fminf(fmaxf(health + (diff > 0.0f ? 1.0f : -1.0f), 0.0f), 100.0f);
  f32& super = s_hud.shown_super[slot];
  if (p.super == 200.0f) {
    charge_spark(slot);
  } else if (p.super != super) {
    f32 d = p.super - super;
    super = fabsf(d) <= 2.0f ? p.super : super + (d > 0.0f ? 2.0f : -2.0f);
  }
}

}  // namespace

hud_state_t s_hud = k_hud_start;

i32 hud_health_segments(i32 slot) {
  i32 segments = (i32)s_hud.shown_health[slot] * 10 / 100;
  if (s_players[slot].health > 0.0f) segments = segments < 1 ? 1 : segments > 10 ? 10 : segments;
  return segments;
}

void hud_lives_flash_start(i32 slot, i32 ticks) {
  if (slot >= 0 && slot < (i32)PLAYER_COUNT) s_hud.lives_flash[slot] = ticks;
}

void hud_set_hub_mode(u8 hub) {
  s_hud.hub_mode = hub ? 1 : 0;
  if (hub) return;
  s_hud.slide_state = HUD_SLIDE_SHOWN;
  s_hud.y = 7.0f;
}

vec2 hud_player_frame_position(i32 slot) {
  f32 w = (f32)(480 / s_hud.hud_frame_count);
  return vec2{(f32)slot * w + w * 0.5f, s_hud.y};
}

i32 hud_free_colour(i32 slot, i32 colour, i32 step) {
  i32 heroes = s_game.num_unlocked_vigilors;
  if (heroes < 1 || heroes > (i32)PLAYER_COLOUR_COUNT) heroes = PLAYER_COLOUR_COUNT;
  colour = colour < 0 || colour >= heroes ? 0 : colour;
  if (step != 0) colour = (colour + step + heroes) % heroes;
  for (i32 tries = 0; tries < (i32)PLAYER_COLOUR_COUNT && colour_taken(slot, colour); ++tries) {
    colour = (colour + (step < 0 ? -1 : 1) + heroes) % heroes;
  }
  return colour;
}


void hud_slot_clear(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  s_hud.slot_mark[slot] = -1;
  s_hud.select_ticks[slot] = 0;
  s_hud.lives_flash[slot] = 0;
  s_hud.activation_frame[slot] = 0;
  s_hud.shown_health[slot] = 0.0f;
  s_hud.shown_super[slot] = 0.0f;
}

void hud_init() {
  s_hud = k_hud_start;
  s_hud_speed_run.active = 0;
  hud_reset();
}

void hud_reset() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) hud_slot_clear(slot);
  i32 heroes = s_game.num_unlocked_vigilors;
  s_hud.hud_frame_count = heroes < HUD_FRAMES_FEW ? HUD_FRAMES_FEW : heroes > HUD_FRAMES_MANY ? HUD_FRAMES_MANY : heroes;
  s_hud.y = 7.0f;
  s_hud.go_anim_tick = 0;
  s_hud.slide_state = HUD_SLIDE_SHOWN;
  s_hud.slide_ticks = 0;
}

void hud_update() {
  if (s_game.cutscene_freeze || s_game.transition_active || s_game.paused) return;
  if (!s_hud_view.shown) {
    s_hud.shown_ticks = 0;
    return;
  }
  if (s_hud.shown_ticks == 0) {
    s_hud.shown_ticks = 1;
    return;
  }
  if (s_hud.hub_mode) hub_slide();
  i32 frames = s_hud.hud_frame_count < (i32)PLAYER_COUNT ? s_hud.hud_frame_count : (i32)PLAYER_COUNT;
  for (i32 slot = 0; slot < frames; ++slot) {
    const player_t& p = s_players[slot];
    if (p.device == PLAYER_DEVICE_NONE) continue;
    if (!p.joined) {
      if (!colour_selection(slot)) return;
    } else if (!p.out) {
      playing_frame(slot);
    }
  }
  ++s_hud.shown_ticks;
}

void hud_globals_serialize(state_stream_t* s) {
  hud_state_t h = s_hud;
  u8 shown = s_hud_view.shown;
  state_sync(s, h.shown_health, sizeof h.shown_health);
  state_sync(s, h.shown_super, sizeof h.shown_super);
  state_sync(s, &h.y, 4);
  state_sync(s, h.slot_mark, sizeof h.slot_mark);
  state_sync(s, h.activation_frame, sizeof h.activation_frame);
  state_sync(s, h.select_ticks, sizeof h.select_ticks);
  state_sync(s, &h.hud_frame_count, 4);
  state_sync(s, &h.go_ticks, 4);
  state_sync(s, &shown, 1);
  state_sync(s, &h.slide_state, 4);
  state_sync(s, &h.slide_ticks, 4);
  state_sync(s, &h.hub_mode, 1);
  state_sync(s, h.lives_flash, sizeof h.lives_flash);
  state_sync(s, &h.shown_ticks, 4);
  if (!state_reading(s)) return;
  // The frame count divides the screen width and bounds every slot walk.
  bool ok = h.hud_frame_count >= HUD_FRAMES_FEW && h.hud_frame_count <= HUD_FRAMES_MANY;
  ok = ok && h.slide_state >= HUD_SLIDE_SHOWN && h.slide_state <= HUD_SLIDE_IN;
  for (i32 frame : h.activation_frame) ok = ok && frame >= 0 && frame <= 7;
  if (state_check(s, ok) && state_committing(s)) {
    s_hud = h;
    s_hud_view.shown = shown;
  }
}
