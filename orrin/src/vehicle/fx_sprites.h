// The sprites the projectiles, missiles and crosshairs draw, looked up by name
// in the mode's sprite bank on first use and kept (outside the saved state)
// until the bank changes.
#pragma once

#include "core/types.h"

enum ss_fx_sprite_t : i32 {
  FX_BLANK,
  FX_CIRCLE,
  FX_BULLET_1,
  FX_BULLET_2,
  FX_BULLET_3,
  FX_HALO_2,
  FX_HALO_3,
  FX_EXPLOSION_HIT,
  FX_EXPLOSION_HIT_05,
  FX_EXPLOSION_LARGE,
  FX_SMOKE_01,
  FX_SAND_01,
  FX_SLIME,
  FX_SMOKE_02,
  FX_SAND_02,
  FX_SMOKE_04,
  FX_ZFLARE,
  FX_LOCKON,
  FX_ZLOCKON,
  FX_CROSSHAIR,
  FX_CROSSHAIR_3,
  FX_CROSSHAIR_5,
  FX_CROSSHAIR_7,
  FX_CROSSHAIR_9,
  FX_SPRITE_COUNT,
};

// Sprite `id`'s index in ss_sprite_bank; -1 when the bank lacks it.
i32 ss_fx_sprite(ss_fx_sprite_t id);
