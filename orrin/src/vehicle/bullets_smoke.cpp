// The smoke, dust and fire effects of the projectile pool: puffs, fire
// puffs, growing columns, the dark ground patch and the invisible markers.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/bullets_update.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_math.h"

namespace {

enum : i32 {
  LEVEL_SERRAKAR = 17,
  MOBJ_TYPE_TIME_CRYSTAL_MANAGER = 219,
};

u32 grey(i32 g) { return fx_rgba((u32)g, (u32)g, (u32)g, 255); }

// The fire types have their own timing: a frame lasts 4 passes of 48 where the other puffs have 5
// of 60, so both run through frames 0 to 11.
bool fire_puff(i32 type) { return type == BULLET_FIRE_YELLOW || type == BULLET_FIRE_ORANGE; }

// The level-coloured dust of type 9.
void dust_look(i32* sprite, u32* colour) {
  const i32 level = ss_level_index;
  const bool smoky = level == LEVEL_SERRAKAR ? fx_purple_shadow() : (level >= 6 && level <= 10) || level == 34 ||
                                                                         level == 36 || level == 37;
  if (!smoky) {
    *sprite = ss_fx_sprite(FX_SAND_01), *colour = FX_WHITE;
    return;
  }
  *sprite = ss_fx_sprite(FX_SMOKE_01);
  *colour = level == LEVEL_SERRAKAR ? fx_rgba(90, 72, 136, 255) : fx_rgba(121, 119, 133, 255);
}

void drag_dust_look(i32 slot, i32* sprite, u32* colour) {
  // The stored slot counts only while its object still has the manager's type. The grey then
  // depends on the projectile's slot: slots 0 to 4 give 55, 75, 95, 115 and 135, and slot 5 starts
  // over.
  const i32 manager = ss_crystal_manager_slot;
  if (manager >= 0 && s_mobj[manager].type == MOBJ_TYPE_TIME_CRYSTAL_MANAGER) {
    *sprite = ss_fx_sprite(FX_SMOKE_01), *colour = grey((slot % 5) * 20 + 55);
  } else if (fx_purple_shadow()) {
    *sprite = ss_fx_sprite(FX_SMOKE_01), *colour = fx_rgba(90, 72, 136, 255);
  } else {
    *sprite = ss_fx_sprite(FX_SAND_01), *colour = FX_WHITE;
  }
}

// vx is the age of the colour from 0 to 1, raised by 0.1 a pass in update_puff, and vz a random 0
// or 1 that picks the second end colour. Orange fire first goes from white to yellow while vx is
// below 0.3: at 0.15 the blend is half way.
u32 fire_colour(const bullet_t& b) {
  if (b.type == BULLET_FIRE_ORANGE && b.vx < 0.3f) {
    return ss_lerp_rgba(3.3333333f * b.vx, 255, 255, 255, 255, 255, 255, 0, 255);
  }
  const bool variant = b.vz != 0;
  if (b.type == BULLET_FIRE_YELLOW) {
    const i32 g = variant ? 255 : 205;
    return ss_lerp_rgba(b.vx, 255, 215, 0, 255, g, g, g, 255);
  }
  const i32 g = variant ? 120 : 130;
  return ss_lerp_rgba(b.vx, 252, 115, 3, 255, g, g, g, 255);
}

void sparks(const bullet_t& b) {
  const f32 k = 5 - 2 * fx_random_fraction();
  const f32 z = b.z - 20 + 40 * fx_random_fraction();
  const f32 y = b.y - 8 + 23 * fx_random_fraction();
  const f32 x = b.x - 20 + 40 * fx_random_fraction();
  const f32 turn = ss_random_quarter_turn();
  const i32 frame = game_rand() % 3;
  const i32 sprite = fx_frame(FX_EXPLOSION_HIT_05, frame);
  if (b.type == BULLET_SMOKE_SPARKS) {
    fx_draw(sprite, 4, SS_EFFECT_FOG, x, y, z, 102 * k, 88 * k, 51 * k, 44 * k, FX_WHITE, turn, 0, 0);
    return;
  }
  const f32 m = b.vy != 0 ? b.vy : 1.0f;
  fx_draw(sprite, 4, SS_EFFECT_FOG, x, y, z, 51 * k * m, 44 * k * m, 25.5f * k * m, 22 * k * m, FX_WHITE, turn, 0, 0);
}

void update_puff(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  const i32 type = b.type;
  const bool fire = fire_puff(type);
  const i32 view_cam = type == BULLET_FIRE_ORANGE ? mcam_active_index() : pass->cam;
  const mcam_t& c = s_mcam[view_cam];
  const bool in_view = fx_in_view(view_cam, b.y);
  if ((type == BULLET_DUST || type == BULLET_DUST_DRAG || type == BULLET_SMOKE_GREY || type == BULLET_SMOKE_SPARKS ||
       type == BULLET_SMOKE_WHITE) &&
      !in_view) {
    bullet_clear(slot);
    return;
  }

  if (type == BULLET_DUST_DRAG) {
    // target is the drag factor here: with 0.9 a speed of 10 moves the puff by 10, then 9, then
    // 8.1. The same field is also the sprite's turn in the draw call below.
    b.y += b.vy, b.vy *= b.target;
    b.x += b.vx, b.vx *= b.target;
  }
  f32 g = 0;
  if (type == BULLET_SMOKE_SPARKS || type == BULLET_SMOKE_SPARKS_ANYWHERE) {
    if (b.state == 1) b.vz = 0;
    const ss_point3_t p0 = {0, 0, 0}, p1 = {0, 0, 55}, p2 = {0, 0, 255};
    ss_point3_t curve;
    // Only z of the curve is used, as a grey level. The middle value 55 keeps the smoke dark at
    // first: at vz 0.5 the level is 0.5 * 55 + 0.25 * 255, about 91.
    g = ss_bezier2(&curve, &p0, &p1, &p2, b.vz)->z;
    b.vz += 0.015f;
    if (b.vz > 1) b.vz = 1;
  }
  // For grey smoke, owner holds a random darkness and not a vehicle: 100 to 154, which gives greys
  // from 155 down to 101.
  if (type == BULLET_SMOKE_GREY && b.state == 1) b.owner = 100 + game_rand() % 55;

  const i32 f = (b.state - 1) / (fire ? 4 : 5);
  const f32 r = 150 * fx_random_fraction();
  if (fire && b.state == 1) {
    // A random start within the first states puts puffs fired together out of step. The frame f
    // was taken before it, so the first draw still shows frame 0.
    b.state += game_rand() % 5;
    b.vx = 0;
    b.vz = (f32)(game_rand() & 1);
  }

  // A puff above the ground in the last 80 units before the camera is pushed 90 sideways each
  // pass, away from the camera's x, instead of filling the view.
  if (in_view && type != BULLET_DUST && type != BULLET_DUST_DRAG && b.y > c.y - 80 && b.z < -10) {
    b.x += b.x < c.x ? -90.0f : 90.0f;
  }

  i32 sprite = ss_fx_sprite(FX_SMOKE_01);
  u32 colour = FX_WHITE;
  i32 effect = 1;
  switch (type) {
    case BULLET_DUST:
      dust_look(&sprite, &colour);
      effect = SS_EFFECT_FOG;
      break;
    case BULLET_DUST_DRAG:
      drag_dust_look(slot, &sprite, &colour);
      effect = SS_EFFECT_FOG;
      break;
    case BULLET_SMOKE_GREY:
      colour = grey(255 - b.owner);
      break;
    case BULLET_SMOKE_SPARKS:
    case BULLET_SMOKE_SPARKS_ANYWHERE:
      colour = grey(fx_trunc(g));
      break;
    case BULLET_SMOKE_COLOURED:
      colour = fx_rgba((u32)fx_trunc(b.vx), (u32)fx_trunc(b.vy), (u32)fx_trunc(b.vz), 255);
      effect = SS_EFFECT_FOG;
      break;
    case BULLET_FIRE_YELLOW:
    case BULLET_FIRE_ORANGE:
      colour = fire_colour(b);
      break;
    default:
      break;
  }
  if (type == BULLET_SMOKE_COLOURED && !in_view) {
    bullet_clear(slot);
    return;
  }
  // A missing sprite stays negative; adding the frame could turn it into the number of another
  // sprite.
  if (sprite >= 0) sprite += f;
  const f32 size = (r + 800) * b.param, pivot = (r * 0.5f + 400) * b.param;
  fx_draw(sprite, 1, effect, b.x, b.y, b.z + 20 * (f32)f * b.param, size, size, pivot, pivot, colour, b.target, 0, 0);
  // vz grows 0.015 a pass from 0, so sparks show for about nine passes, or three for the type
  // drawn anywhere.
  if ((type == BULLET_SMOKE_SPARKS && b.vz < 0.15f) || (type == BULLET_SMOKE_SPARKS_ANYWHERE && b.vz < 0.05f)) {
    sparks(b);
  }

  if (fire) {
    b.state = fx_count_up(b.state);
    b.vx += 0.1f;
    if (b.vx > 1) b.vx = 1;
    b.param *= type == BULLET_FIRE_YELLOW ? 0.997f : 0.98f;
    if (b.state - 1 >= 48 || b.y > c.y) bullet_clear(slot);
    return;
  }
  if (b.state == 1 && type != BULLET_DUST_DRAG) b.state += game_rand() % 5;
  const i32 before = b.state;
  b.state = fx_count_up(b.state);
  const bool behind = type != BULLET_DUST && type != BULLET_DUST_DRAG && b.y > c.y;
  if (before >= 60 || behind) bullet_clear(slot);
}

void update_column(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  const i32 type = b.type;
  const bool tinted = type == BULLET_COLUMN_TINTED || type == BULLET_COLUMN_SLIME;
  if (b.state == 1) {
    b.state = 2;
    // A tinted or slime column keeps a width that was passed in vx. Its owner is overwritten with
    // a tint of 0 to 54, so the test for owner -2 below concerns plain smoke columns.
    if (!tinted || b.vx == 0) b.vx = 100 + 100 * fx_random_fraction();
    if (tinted) b.owner = game_rand() % 55;
  }
  if (type == BULLET_COLUMN_DUST && !fx_in_view(pass->cam, b.y)) {
    bullet_clear(slot);
    return;
  }
  // n is the falling speed, 0 while the column still rises. At vz -20 it adds 100 to the width
  // before scaling and moves the column 5 down.
  const f32 n = b.vz < 0 ? fabsf(b.vz) : 0.0f;
  f32 w = (b.vx + 300 + 0.25f * n * n) * b.param;
  if (type == BULLET_COLUMN_DUST) w *= 0.5f;
  const f32 h = (b.vy + 300) * b.param;
  b.z += n * n / 80;
  if (tinted && b.state == 3) b.z += 35;

  i32 sprite = ss_fx_sprite(FX_SMOKE_04);
  u32 colour = FX_WHITE;
  switch (type) {
    case BULLET_COLUMN_TINTED: {
      const u32 g = 255 - ((u32)b.owner & 255);
      colour = fx_rgba(g, g, 255, 255);
      break;
    }
    case BULLET_COLUMN_SLIME:
      sprite = ss_fx_sprite(FX_SLIME);
      break;
    case BULLET_COLUMN_DUST:
      if (ss_level_index == LEVEL_SERRAKAR && fx_purple_shadow()) {
        sprite = ss_fx_sprite(FX_SMOKE_02), colour = fx_rgba(90, 72, 136, 255);
      } else {
        sprite = ss_fx_sprite(FX_SAND_02);
      }
      break;
    default:
      break;
  }
  const f32 depthmod = type == BULLET_COLUMN_DUST ? (f32)b.owner : b.owner == -2 ? -30.0f : 0.0f;
  fx_draw(sprite >= 0 ? sprite + b.age : -1, 1, SS_EFFECT_FOG, b.x, b.y, b.z, w, h, w / 2, h / 2, colour, b.target, 0,
          depthmod);

  // vy is the extra height and vz its speed, lowered by 1 a pass as for a thrown ball. Starting at
  // vy 0 and vz 10, the height peaks at 55 extra, and the column is freed after 38 passes, when vy
  // passes -300 and the drawn height would be negative.
  b.vy += b.vz;
  b.vz -= 1;
  const bool slime = type == BULLET_COLUMN_SLIME;
  // Adding the slot lets columns change frame in different passes. The sum is 64 bits wide, so it
  // does not wrap.
  if (((u64)s_game.frame + (u64)slot) % (slime ? 5u : 8u) == 0) {
    const i32 last = slime ? 9 : 5;
    b.age = b.age < last ? b.age + 1 : last;
  }
  if (b.vy < -300 || b.y > s_mcam[mcam_active_index()].y) bullet_clear(slot);
}

void update_ground_patch(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (!fx_in_view(pass->cam, b.y)) {
    bullet_clear(slot);
    return;
  }
  b.state = fx_count_up(b.state);
  const f32 p = b.param;
  fx_draw(ss_fx_sprite(FX_BLANK), 1, 1, b.x, b.y, b.z, 400 * p, 80 * p, 200 * p, 25 * p, fx_rgba(50, 50, 50, 255), 0,
          0, 0);
  // target is the lifetime beyond 40: with 20 the patch goes once state is 61. The sum is taken in
  // 64 bits so that a huge target cannot overflow it.
  if ((i64)b.state > (i64)fx_trunc(b.target) + 40 || b.y > s_mcam[pass->cam].y) bullet_clear(slot);
}

}  // namespace

void bullet_update_smoke(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  switch (b.type) {
    case BULLET_SIGNAL:
      bullet_clear(slot);
      break;
    case BULLET_PROBE:
      // A probe outlives its first update, with state 2, and goes in the second, with state 3; a
      // signal goes in its first.
      b.state = fx_count_up(b.state);
      if (b.state > 2) bullet_clear(slot);
      break;
    case BULLET_COLUMN_SMOKE:
    case BULLET_COLUMN_TINTED:
    case BULLET_COLUMN_SLIME:
    case BULLET_COLUMN_DUST:
      update_column(pass, slot);
      break;
    case BULLET_GROUND_PATCH:
      update_ground_patch(pass, slot);
      break;
    case BULLET_DUST:
    case BULLET_DUST_DRAG:
    case BULLET_SMOKE_GREY:
    case BULLET_SMOKE_SPARKS:
    case BULLET_SMOKE_WHITE:
    case BULLET_SMOKE_COLOURED:
    case BULLET_FIRE_YELLOW:
    case BULLET_FIRE_ORANGE:
    case BULLET_SMOKE_SPARKS_ANYWHERE:
      update_puff(pass, slot);
      break;
    default:
      break;
  }
}
