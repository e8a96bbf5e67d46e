// The scenery the program builds itself: the whole forest level, and the
// generated city of the two motorbike city levels (on the first also its
// landmarks, overpasses and opening fly-over). Every piece is stored scenery
// or a spawned object, and every piece draws from the game's random numbers
// in a fixed order, so two machines starting the same level from the same
// random state build the same level. Each draw is taken into a local first:
// the order in which a call's arguments are evaluated is not fixed.
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MOBJ_TYPE_FOREST_WATER = 2,
  MOBJ_TYPE_DROMBLE_INIT = 7,
  MOBJ_TYPE_BIKE_RAMP = 57,
  MOBJ_TYPE_OVERPASS_GRELL = 181,
  LANDMARK_COUNT = 25,
  OVERPASS_SLICES = 32,
  OVERPASS_GUARDS = 16,
};

const u32 WHITE = 0xFFFFFFFFu;

u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

f32 rnd() { return game_randf(); }
i32 rand_mod(i32 n) { return game_rand() % n; }

// A pale colour: three draws, blue first, then green, then red.
u32 pale(i32 n) {
  const u32 b = (u32)(255 - rand_mod(n));
  const u32 g = (u32)(255 - rand_mod(n));
  const u32 r = (u32)(255 - rand_mod(n));
  return rgba(r, g, b, 255);
}

i32 sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }

// A sprite k places after a named one; -1 (the "blank" stand-in) when the name is missing.
i32 sprite_plus(i32 first, i32 k) { return first < 0 ? -1 : first + k; }

void store(i32 spr, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w, f32 h, u32 color, i32 effect, u8 hflip,
           f32 r = 0, f32 depthmod = 0) {
  ss_draw_scaled_sprite(ss_sprite_bank, spr, 0, r, x, y, z, rx, ry, w, h, color, effect, hflip, 0, depthmod);
}

// ---- the forest -----------------------------------------------------------------

const i32 FOREST_Y_START = 5270;
const i32 FOREST_Y_END = -57778;

struct forest_sprites_t {
  i32 light_shaft, path, clutter, trunk, tree;
};

// The ground along the path, every 3 units: light shafts, the path itself and
// clutter beside it (never within 400 of the path's centre before its shift).
void forest_ground(const forest_sprites_t& sp) {
  i32 c = 1;
  for (i32 yi = FOREST_Y_START; yi > FOREST_Y_END; yi -= 3, ++c) {
    const f32 y = (f32)yi;
    if (c % 50 == 0 && rand_mod(13) == 0) {
      const f32 s = rnd() * 40 * 3 + 90;
      const f32 x = rnd() * 2000 - 200;
      const f32 a = rnd() * 0.25f;
      store(sp.light_shaft, x, y, s, 9, 2406, 3072, 3072, rgba(255, 255, 255, 95), SS_EFFECT_PLAIN, 0, a);
    }
    const f32 p = ss_forest_path_center(y);
    if (c % 4 == 0) {
      const f32 s = rnd() * 0.2f + 1.8f;
      const u8 hflip = (u8)rand_mod(2);
      const f32 d = rnd() * 4 * 2.5f;
      store(sp.path, p + s * 10, y, d, s * 1024, 0, s * 2048, 160, WHITE, SS_EFFECT_FOG, hflip);
    }
    const i32 k = rand_mod(7);
    f32 x = 1800 - rnd() * 2224;
    if (x > p - 400 && x < p + 400) x += (f32)(rand_mod(2) * 1600 - 800);
    if (k <= 1) {
      const u8 hflip = (u8)rand_mod(2);
      const u32 col = pale(32);
      const f32 d = rnd() * 10;
      store(sp.clutter, x, y, d, 42, 25, 83, 25, col, SS_EFFECT_FOG, hflip);
    } else if (k <= 3) {
      const f32 s = rnd() * 0.25f + 1;
      const f32 t = rnd() * 1.25f + 1;
      const u8 hflip = (u8)rand_mod(2);
      const u32 col = pale(32);
      const f32 d = rnd() * 24 * s;
      store(sprite_plus(sp.clutter, 1), x, y, d, t * 107, s * 37, t * 215, s * 37, col, SS_EFFECT_FOG, hflip);
    } else if (k <= 5) {
      const f32 s = rnd() * 0.5f + 0.4f;
      const u8 hflip = (u8)rand_mod(2);
      const u32 col = pale(32);
      const f32 d = rnd() * 64 * s;
      store(sprite_plus(sp.clutter, 2), x, y, d, s * 160, s * 94, s * 320, s * 94, col, SS_EFFECT_FOG, hflip);
    } else if (rand_mod(13) == 0) {
      const f32 s = rnd() * 0.25f + 0.25f;
      const u32 col = pale(32);
      const f32 d = rnd() * 16 * s + s * 32;
      store(sprite_plus(sp.clutter, 3), x, y, d, s * 100, s * 169, s * 200, s * 169, col, SS_EFFECT_FOG, 0);
    }
  }
}

void forest_trunk(const forest_sprites_t& sp, f32 y0, f32 x_base, u8 hflip) {
  const u32 col = pale(32);
  const f32 h = 1600 - rnd() * 800;
  const f32 w = rnd() * 500 + 1000;
  const f32 rx = rnd() * 300 + 250;
  const f32 z = -100 - rnd() * 320;
  const f32 y = y0 - 30 + rnd() * 32;
  const f32 x = x_base - rnd() * 124;
  store(sp.trunk, x, y, z, rx, 480, w, h, col, SS_EFFECT_FOG, hflip);
}

void forest_side_tree(const forest_sprites_t& sp, f32 y0, f32 x_base) {
  const u8 hflip = (u8)rand_mod(2);
  const u32 col = pale(32);
  const f32 z = rnd() * 280 - 80;
  const f32 y = y0 + rnd() * 32;
  const f32 x = x_base - rnd() * 1624;
  store(sp.tree, x, y, z, 332, 2172, 820, 2464, col, SS_EFFECT_FOG, hflip);
}

// A row of trees every 142 units: a trunk and a tree on each side, and one
// tree in the middle that keeps 300 units clear of the path's centre.
void forest_trees(const forest_sprites_t& sp) {
  for (i32 yi = FOREST_Y_START; yi > FOREST_Y_END; yi -= 142) {
    const f32 y0 = (f32)yi;
    forest_trunk(sp, y0, -300, 1);
    forest_side_tree(sp, y0, -400);
    forest_trunk(sp, y0, 2100, 0);
    forest_side_tree(sp, y0, 3800);
    (void)game_rand();  // a draw whose value the middle tree does not use
    f32 x = 1800 - rnd() * 2224;
    const f32 y = y0 + rnd() * 32;
    const f32 p = ss_forest_path_center(y0 - 30);
    if (x > p - 300 && x < p + 300) x += (f32)(rand_mod(2) * 1200 - 600);
    const u8 hflip = (u8)rand_mod(2);
    const u32 col = pale(32);
    const f32 z = rnd() * 280 + 80;
    store(sp.tree, x, y, z, 332, 2172, 820, 2464, col, SS_EFFECT_FOG, hflip);
  }
}

// ---- the city ---------------------------------------------------------------------

// Every fifth block of 390 track units is a cross street.
bool in_crossing(f32 y) { return fx_trunc(y / 390) % 5 == 0; }

struct city_sprites_t {
  i32 near, houses, road, far, landmark, overpass;
};

void city_near_buildings(const city_sprites_t& sp, f32 y0, bool medium) {
  for (i32 k = 0; k <= 149700; k += 300) {
    const f32 y = y0 - (f32)k * 0.65f;
    for (i32 side = 0; side < 2; ++side) {
      const f32 s = (f32)(((f64)rnd() * 0.4 + 2.8) * (f64)0.65f * 1.7);
      f32 x = medium ? (-1000 - rnd() * 300) * 0.65f : (-1100 - rnd() * 200) * 0.65f;
      if (side == 1) x = -x;
      const i32 spr = sprite_plus(sp.near, rand_mod(3));
      const u32 col = pale(128);
      if (in_crossing(y)) continue;
      const u8 hflip = (u8)rand_mod(2);
      store(spr, x, y, 0, s * 88, s * 223, s * 173, s * 232, col, SS_EFFECT_FOG, hflip);
    }
  }
}

void city_far_buildings(const city_sprites_t& sp, f32 y0) {
  for (i32 k = 0; k <= 95200; k += 800) {
    const f32 y = y0 - (f32)k * 0.65f - 97.5f;
    for (i32 side = 0; side < 2; ++side) {
      const f32 x = side == 0 ? -533.0f : 533.0f;
      const u32 col = pale(64);
      if (in_crossing(y)) continue;
      store(sp.far, x, y, 0, 151.97f, 440.43997f, 282.09998f, 469.56f, col, SS_EFFECT_FOG, side == 0 ? 1 : 0);
    }
  }
}

// Four rows of house blocks beside the buildings, each of 120 groups of 6 to 13 houses.
void city_houses(const city_sprites_t& sp, f32 y0, bool medium) {
  const i32 base = medium ? 2200 : 2400;
  for (i32 q = 0; q < 4; ++q) {
    f32 yc = y0;
    for (i32 group = 0; group < 120; ++group) {
      const i32 n = rand_mod(8) + 6;
      const f32 s = (rnd() * 3 + 3) * 2 * 0.65f;
      const f32 d = rnd() * 64 * s;
      const i32 spr = sprite_plus(sp.houses, rand_mod(3));
      const u32 col = pale(64);
      const bool odd = q % 2 == 1;
      const f32 x = odd ? (f32)((q / 2) * 1600 + base) * 0.65f + d * 0.65f
                        : (f32)(-base - (q / 2) * 1600) * 0.65f - d * 0.65f;
      for (i32 j = 0; j < n; ++j) {
        const f32 y = yc - (f32)j * s * 10;
        if (in_crossing(y)) continue;
        store(spr, x, y, s * 8, s * 107, s * 440, s * 214, s * 440, col, SS_EFFECT_FOG, odd ? 0 : 1);
      }
      yc -= (f32)((n + 2) * 10) * s;
    }
  }
}

void city_road(const city_sprites_t& sp, f32 y0) {
  i32 m = 0;
  for (i32 k = 0; k <= 99996; k += 4, ++m) {
    const f32 y = y0 - (f32)k * 0.65f;
    const i32 piece = in_crossing(y) ? 2 : fx_trunc(y / 28.599998f) % 2;
    const u32 g = (m / 13) % 2 == 1 ? 251 : 255;
    store(sprite_plus(sp.road, piece), 0, y, 0, 2662.4f, 0, 5324.8f, 41.6f, rgba(g, g, g, 255), SS_EFFECT_FOG, 0, 0,
          20);
  }
}

// A second pick of 0..24 that differs from the first.
i32 other_landmark(i32 first) {
  const i32 second = rand_mod(25);
  if (second != first) return second;
  return (rand_mod(24) + 1 + first) % 25;
}

// The crossing pieces under an overpass at yi, in both lists, at half brightness.
void darken_crossing(const city_sprites_t& sp, f32 yi) {
  const i32 crossing = sprite_plus(sp.road, 2);
  const f32 lo = yi - 291.19998f;
  auto darken = [&](msprite_t& m) {
    if (m.state == 0 || m.sprite != crossing || m.bank != ss_sprite_bank || m.y < lo || m.y > yi) return;
    const u32 c = m.color;
    m.color = (c & 0xFF000000u) | (c & 0x00FEFEFEu) >> 1;
  };
  for (i32 i = 0; i < ss_msprite_last && i < MSPRITE_CAPACITY; ++i) darken(s_msprite_active[i]);
  for (msprite_t& m : s_msprite_inactive) darken(m);
}

void city_overpass(const city_sprites_t& sp, f32 yi, bool ramp) {
  if (ramp) {
    const f32 sign = rand_mod(2) == 1 ? 1.0f : -1.0f;
    mobj_spawn(MOBJ_TYPE_BIKE_RAMP, 2, sign * 400, yi + 600, 0, 160, 350, 300, 0);
  }
  const u32 col = pale(64);
  darken_crossing(sp, yi);
  for (i32 g = 0; g < OVERPASS_GUARDS; ++g) {
    const f32 y = (f32)((f64)(yi - 8) - (f64)rnd() * 262.0799835205078);
    const f64 span = 2 * (f64)ss_xlimit_max - 2 * (f64)ss_xlimit_min;
    const f32 x = (f32)(4 - 2 * (f64)ss_xlimit_min + 0.9 * (f64)rnd() * span);
    mobj_spawn(MOBJ_TYPE_OVERPASS_GRELL, 0, x, y, -496, 0, 0, 0, 0);
  }
  for (i32 j = 0; j < OVERPASS_SLICES; ++j) {
    const i32 spr = sprite_plus(sp.overpass, j >= 3 && j <= 28 ? 1 : 0);
    store(spr, 0, yi - (f32)j * 9.099999f, 36.399998f, 2388.7498f, 591.49994f, 4600.05f, 900.89996f, col,
          SS_EFFECT_FOG, 0);
  }
}

// Twenty-five landmarks on both sides; under some an overpass (always under
// four chosen ones), with a ramp under some of those (always under two).
void city_landmarks(const city_sprites_t& sp, f32 y0) {
  const i32 a1 = rand_mod(25);
  const i32 a2 = other_landmark(a1);
  const i32 b1 = rand_mod(25);
  const i32 b2 = other_landmark(b1);
  const f32 y1 = y0 - 1740;
  for (i32 i = 0; i < LANDMARK_COUNT; ++i) {
    const f32 yi = y1 - (f32)i * 1950;
    store(sp.landmark, 520, yi + 110.49999f, 0, 556.92f, 453.18f, 655.19995f, 469.56f, WHITE, SS_EFFECT_FOG, 0);
    store(sprite_plus(sp.landmark, 1), -513.5f, yi - 327.59998f, 0, 556.92f, 453.18f, 655.19995f, 469.56f,
          rgba(120, 120, 120, 255), SS_EFFECT_FOG, 1);
    const bool chosen_b = i == b1 || i == b2;
    const bool overpass = rand_mod(8) == 0 || i == a1 || i == a2 || chosen_b;
    if (!overpass) continue;
    const bool ramp = rand_mod(2) == 0 || chosen_b;
    city_overpass(sp, yi, ramp);
  }
}

}  // namespace

void ss_forest_setup() {
  ss_draw_distance = 4000;
  trovak_t& v0 = s_trovak[0];
  v0.x = 800, v0.y = 5000, v0.z = 0;
  v0.pit = 0;
  mcam_t& cam = s_mcam[mcam_active_index()];
  cam.x = 800, cam.y = 5200, cam.z = -80;
  ss_shadow_color = rgba(51, 56, 40, 255);
  ss_background_sprite = sprite("backgrounds/forest_02");
  ss_level_color = rgba(75, 100, 113, 255);
  ss_overlay_from_level_color();

  for (i32 k = 0; (f32)k < ss_draw_distance / 2; k += 40) {
    const f32 x = rnd() * 200 + 800;
    const i32 health = rand_mod(2);
    mobj_spawn(MOBJ_TYPE_FOREST_WATER, health, x, cam.y - (f32)k, 100, 0, 2.4f, 0, 0);
  }
  const forest_sprites_t sp = {sprite("light_shaft"), sprite("backgrounds/forest_09"),
                               sprite("backgrounds/forest_05"), sprite("backgrounds/forest_01"),
                               sprite("backgrounds/forest_04")};
  forest_ground(sp);
  forest_trees(sp);
}

void ss_city_setup(bool landmarks) {
  const bool medium = !landmarks;
  ss_draw_distance = 6000;
  ss_xlimit_min = -431;
  ss_xlimit_max = 431;
  ss_loopback_forward_range = 50010;
  mcam_t& cam = s_mcam[mcam_active_index()];
  cam.offset_r = 8;
  cam.x = s_trovak[0].x;
  cam.y = s_trovak[0].y + 200;
  cam.z = -80;
  ss_loopback_init = fx_trunc(cam.y - 50010);
  ss_shadow_color = rgba(90, 90, 90, 255);
  ss_background_sprite = sprite("backgrounds/city_01");
  ss_level_color = rgba(58, 186, 230, 255);
  ss_overlay_from_level_color();

  const f32 y0 = s_trovak[0].y + 500;
  const city_sprites_t sp = {sprite("backgrounds/city_20"), sprite("backgrounds/city_10"),
                             sprite("backgrounds/city_02"), sprite("backgrounds/city_30"),
                             sprite("backgrounds/city_33"), sprite("backgrounds/city_31")};
  city_near_buildings(sp, y0, medium);
  city_far_buildings(sp, y0);
  city_houses(sp, y0, medium);
  city_road(sp, y0);
  if (!landmarks) return;
  city_landmarks(sp, y0);
  s_mcam[7] = s_mcam[0];
  ss_intermission_model =
      gltf_model_load(s_game.num_unlocked_vigilors == 6 ? "bikes_intro_city_green" : "bikes_intro_city", "backgrounds");
  ss_freeze = 1;
  ss_intermission_slide = 100;
  mobj_spawn(MOBJ_TYPE_DROMBLE_INIT, 0, 0, 0, 0, 0, 0, 0, 0);
}
