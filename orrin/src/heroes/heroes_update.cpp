// The heroes' side of a brawler world step: input, motion, collision, pits
// and falling out, timers, the state handler, frame events and the colour
// effects; after the hits, the combo timer, the landed hits' results and the
// animation advance; and the combo counter on the HUD.
#include "actors/combat.h"
#include "actors/entity.h"
#include "draw/color.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "menus/hub_interact.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

enum : u32 {
  BLINK_HIT = 0xFF0000FF,
  BLINK_HEAL = 0xFF00FF00,
  BLINK_JOIN = 0xFFFFFFFF,
  OUTLINE_JOIN = 0xFF00FF00,
  ALPHA_MASK = 0x00FFFFFF,
  HUD_DEPTH = 500,
  COMBO_TIMER_MAX = 300,
  DEPTH_PLATFORM = 60005,  // among the station's doors, as the boarding enemies
};

const f32 k_fall_out_height = -270.0f;
const i32 k_fall_out_ticks = 120;

// Pits: falling out costs 5 health (never the last point) and respawns.
void update_pits(hero_t* h) {
  actor_t* a = &h->actor;
  if (a->no_ground_probe) return;
  f32 y = a->pos.y;
  if (y <= k_fall_out_height || h->fall_frames >= k_fall_out_ticks) {
    player_t* p = hero_player(h);
    f32 health = p->health - 5.0f;
    health = health < 1.0f ? 1.0f : health;
    p->health = health > 100.0f ? 100.0f : health;
    hero_respawn_from_pit(h);
  } else if (y < 0.0f) {
    a->on_top = (u8)actor_check_holes(a, 2, 0);
  } else if (actor_check_holes(a, 0, 1)) {
    h->fall_frames = 0;
    a->on_top = 0;
    a->ground = (i32)k_fall_out_height;
    a->on_prop = 1;
  }
}

void update_colours(hero_t* h) {
  actor_t* a = &h->actor;
  if (h->power_timer > 0) {
    u32 hue = (u32)((i32)(s_game.frame * 8u) % 255);
    a->outline_colour = color_hsv_to_rgb(0xFFFFFF00u | (hue & 0xFF));
  }
  if (h->hit_blink >= 1) {
    a->flash_colour = ((i32)((f32)h->hit_blink * 0.5f) & 1) ? BLINK_HIT : a->flash_colour & ALPHA_MASK;
  } else if (h->heal_blink >= 1) {
    a->flash_colour = ((i32)((f32)h->heal_blink * 0.5f) & 1) ? BLINK_HEAL : a->flash_colour & ALPHA_MASK;
  } else if (h->join_blink >= 1) {
    if (h->join_blink & 1) {
      a->flash_colour = BLINK_JOIN;
      a->outline_colour = OUTLINE_JOIN;
    } else {
      a->flash_colour &= ALPHA_MASK;
      a->outline_colour &= ALPHA_MASK;
    }
  } else if (h->state != HERO_STATE_ENTRANCE) {
    a->flash_colour &= ALPHA_MASK;
  }
}

// On a train level during a cutscene a hero off the car's floor (boarding or
// leaving) is drawn at the station's doors; back on the floor, as usual again.
void update_train_draw(hero_t* h) {
  actor_t* a = &h->actor;
  if (!s_level.train_level || !s_game.cutscene_active) return;
  if (actor_inside_walkable(a)) {
    a->draw_offset = vec3{0.0f, 0.0f, 0.0f};
    a->depth_override = 0;
    a->outside_walkable = 0;
  } else {
    a->depth_override = DEPTH_PLATFORM;
  }
}

void update_hero(hero_t* h) {
  hero_handle_input(h);
  hero_integrate_motion(h);
  hero_hit_spacing_update(h);
  hero_collide_props(h);
  hero_keep_in_bounds(h);
  update_pits(h);
  hero_update_timers(h);
  const u32 handle = h->actor.handle;
  hero_update_state(h);
  if (s_hero_pool.lookup(handle) != h) return;  // the life loss freed the hero
  actor_run_frame_events(&h->actor);
  update_colours(h);
  update_train_draw(h);
  debug_draw_prop_colliders(&h->actor);
  if (s_level.level_hub) hub_interact(hub_prop_near(h), h);
}

}  // namespace

void heroes_update() {
  if (s_game.world_steps == 0 && !s_rewinding) return;
  s_hero_pool.walk([](hero_t* h) {
    if (s_game.super_freeze && actor_entity(&h->actor) != s_game.super_hero) return;
    if (!h->actor.alive) return;
    update_hero(h);
  });
}

void heroes_post_update() {
  s_hero_pool.walk([](hero_t* h) {
    actor_t* a = &h->actor;
    if (!a->alive) return;
    if (h->combo_timer > 0) {
      h->combo_scale = math_remap_clamped((f32)h->combo_timer, 300.0f, 290.0f, 1.25f, 1.0f);
      if (--h->combo_timer < 1) {
        h->combo_timer = 0;
        h->combo = 0;
        h->combo_scale = 1.0f;
      }
    }
    if (a->pending) {
      h->hit_spacing_frames = (i32)a->pending_spacing;
      a->hit_stop = a->pending_hit_stop;
      i32 t = h->combo_timer + a->pending_combo_time;
      h->combo_timer = t < 0 ? 0 : t > (i32)COMBO_TIMER_MAX ? (i32)COMBO_TIMER_MAX : t;
      a->pending_reserved = a->pending_hit_stop = a->pending_spacing = 0;
      a->pending_combo_time = 0;
      a->pending = 0;
    }
    actor_advance_frame(a);
    ++h->state_frames;
    ++h->frames_since_hit;
  });
}

void hero_draw_combo_counter(hero_t* h) {
  if (s_game.cutscene_active || !s_hud_view.shown || h->combo_timer <= 0) return;
  const player_t* p = hero_player(h);
  f32 x = (f32)(p->hud_x + 31), y = (f32)(p->hud_y + 28);
  u32 alpha = (u32)(i32)math_remap_clamped((f32)h->combo_timer, 60.0f, 0.0f, 255.0f, 0.0f);
  u32 tint = alpha << 24 | 0x00FFFFFFu;
  if (const sprite_t* label = s_hud.combo_label_sprite) {
    draw_sprite(HUD_QUEUE, label, HUD_MATERIAL, HUD_DEPTH, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, tint);
  }
  u32 n = h->combo < 99 ? h->combo : 99;
  auto digit = [&](u32 d, f32 at) {
    const sprite_t* s = s_hud.combo_digit_sprites[d];
    if (s) draw_sprite(HUD_QUEUE, s, HUD_MATERIAL, HUD_DEPTH, at, y, 0.0f, 0.0f, 0.0f, h->combo_scale, h->combo_scale, 0, 0, tint);
  };
  if (n <= 9) {
    digit(n, x - 16.0f);
  } else {
    digit(n / 10, x - 32.0f);
    digit(n % 10, x - 16.0f);
  }
}
