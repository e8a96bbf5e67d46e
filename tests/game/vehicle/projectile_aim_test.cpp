// The battle machines' aiming: the lock tables and search, the three weapons
// by player type, and the crosshairs.
#include <math.h>

#include "projectile_fixture.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_effects.h"

namespace {

// Counts only slots whose state is above 0. The type alone is not enough, since a slot that is not
// in play may still hold one.
i32 live_of(i32 type) {
  i32 n = 0;
  for (const bullet_t& b : s_bullets) n += b.state > 0 && b.type == type;
  return n;
}

// The count runs over every type below MOBJ_TYPE_COUNT, so adding or dropping one lockable type
// changes the 35. Having an aim offset does not make a type lockable: 40 has one and is refused.
TEST_F(Projectiles, ThirtyFiveTypesCanBeLockedOnAndAimOffsetsFollowTheTable) {
  i32 n = 0;
  for (i32 t = 0; t < MOBJ_TYPE_COUNT; ++t) n += mobj_type_targetable(t);
  EXPECT_EQ(n, 35);
  EXPECT_FALSE(mobj_type_targetable(40)) << "aimed at, but never locked";
  EXPECT_FALSE(mobj_type_targetable(-1));
  EXPECT_EQ(mobj_aim_offset(72, 0).z, -40.0f);
  EXPECT_EQ(mobj_aim_offset(265, 0).z, -140.0f);
  EXPECT_EQ(mobj_aim_offset(185, 0).z, -240.0f);
  EXPECT_EQ(mobj_aim_offset(313, 0).z, 240.0f);
  // Slot 3 gets its own speeds and position because some offsets depend on the object as well as
  // its type. For type 40 the expected 300 equals vr minus y: -500 - (-800).
  s_mobj[3].vy = 60, s_mobj[3].vr = -500, s_mobj[3].y = -800;
  EXPECT_EQ(mobj_aim_offset(70, 3).z, -30.0f);
  EXPECT_EQ(mobj_aim_offset(40, 3).y, 300.0f);
  EXPECT_EQ(mobj_aim_offset(40, 3000).y, 0.0f) << "no slot";
  // Camera 1 alone gets this x, so 75 cannot have come from camera 0, which stays at x 0.
  s_mcam[1].x = 75;
  EXPECT_EQ(mobj_aim_offset(268, 0).x, 75.0f) << "the active camera's x";
  EXPECT_EQ(mobj_aim_offset(1, 0).z, 0.0f);
}

ss_point2_t aim_on_screen(f32 x, f32 y, f32 z) {
  const mcam_projection_t p = mcam_project(0, x, y, z, 0);
  return ss_point2_t{p.sx, p.sy};
}

// The limit is strict: 24 pixels off gives no lock, 23.9 on either side does. Among equal
// candidates the lower slot wins, and an object that already has a missile on its way is passed
// over.
TEST_F(Projectiles, TheLockSearchTakesTheFirstAimPointUnderTwentyFourPixels) {
  s_trovak[0].weapon = TROVAK_WEAPON_MISSILES;
  // The filler takes a lower slot and its type cannot be locked, so the rock's slot is not 0 and a
  // lock left at 0 could not pass for it.
  const i32 filler = mobj_spawn(5, 1, 0, -1000, 0, 0, 0, 0, 0);
  const i32 rock = mobj_spawn(72, 3, 0, -1000, 0, 0, 0, 0, 0);
  const i32 twin = mobj_spawn(72, 3, 0, -1000, 0, 0, 0, 0, 0);
  ASSERT_LT(filler, rock);
  // The rock stands at z 0 and type 72 is aimed at 40 above that, hence -40.
  const ss_point2_t p = aim_on_screen(0, -1000, -40);
  s_game.frame = 20;  // vehicle 0 searches on frames 0, 10, 20, ...
  struct row_t {
    f32 dx;
    i32 lock;
  };
  for (const row_t& r : {row_t{24, -1}, row_t{23.9f, rock}, row_t{-23.9f, rock}, row_t{0, rock}}) {
    ss_crosshair_pos[0] = ss_point2_t{p.x + r.dx, p.y};
    // The return value is 0 with or without a lock, so the outcome has to be read from
    // ss_lock_target.
    EXPECT_EQ(trovak_find_lock_target(0), 0);
    EXPECT_EQ(ss_lock_target[0], r.lock) << r.dx;
  }
  s_game.frame = 21;
  // 77 is a marker value: on a frame that is not this vehicle's turn the old lock must survive,
  // neither searched again nor cleared.
  ss_lock_target[0] = 77;
  trovak_find_lock_target(0);
  EXPECT_EQ(ss_lock_target[0], 77) << "not vehicle 0's frame";
  s_game.frame = 20;
  bullet_fire(BULLET_LOCK_MISSILE, (f32)rock, 0, -300, 0, 0, 0, 0, 0, 0);
  trovak_find_lock_target(0);
  EXPECT_EQ(ss_lock_target[0], twin) << "a missile already flies at the first";
  s_trovak[0].weapon = 0;
  trovak_find_lock_target(0);
  EXPECT_EQ(ss_lock_target[0], -1) << "only with missiles";
}

TEST_F(Projectiles, TheLockSearchSkipsObjectsTooNearTooHighOrOutOfRange) {
  s_trovak[0].weapon = TROVAK_WEAPON_MISSILES;
  s_game.frame = 30;
  struct row_t {
    i32 type;
    f32 y, z;
    bool locks;
  };
  // With the camera at y 0, -y is the distance ahead. Type 72 locks at 295 but not at 285, and at
  // 2299 but not at 2301, while type 136 still locks at 3200. Height is also judged by type: z 10
  // rules out type 72, yet 287 locks at z 40.
  const row_t rows[] = {
      {72, -1000, 0, true},  {72, -150, 0, false},  {72, -1000, 10, false}, {287, -1000, 40, true},
      {72, -2301, 0, false}, {72, -2299, 0, true},  {136, -3200, 0, true},  {72, -295, 0, true},
      {72, -285, 0, false},  {5, -1000, 0, false},  {313, -1000, 0, false},
  };
  for (const row_t& r : rows) {
    // Each row starts from a fresh state, so that objects and locks of earlier rows cannot win the
    // search. The camera, player type and vehicle are therefore set up again.
    vehicle_state_init();
    ss_draw_distance = 4000, ss_player_type = 1;
    s_mcam[0].z = -160, s_mcam[0].pitch = -135;
    vehicle(0, 0, -300, 0);
    s_trovak[0].weapon = TROVAK_WEAPON_MISSILES;
    const i32 k = mobj_spawn(r.type, 1, 0, r.y, r.z, 0, 0, 0, 0);
    const ss_point3_t a = mobj_aim_offset(r.type, k);
    const mcam_projection_t p = mcam_project(0, 0, r.y + a.y, r.z + a.z, 0);
    // The crosshair sits exactly on the object's aim point, so the pixel distance is 0 and only
    // type, distance or height can refuse the lock.
    ss_crosshair_pos[0] = ss_point2_t{p.sx, p.sy};
    trovak_find_lock_target(0);
    EXPECT_EQ(ss_lock_target[0] == k, r.locks) << r.type << " at " << r.y << ", " << r.z;
  }
}

// The rows fill this by position: four inputs, then what one call must leave. For example {1, 1,
// 3, -300, 0, 2, 0, 0, 7, 2, 1} is player type 1 with weapon 1 and 3 missiles: two beams,
// next_fire 7, 2 missiles left, weapon still 1.
struct fire_row_t {
  i32 player_type, weapon;
  f32 ammo, vehicle_y;
  i32 shots, beams, locked, free;
  i32 next_fire;
  f32 ammo_after;
  i32 weapon_after;
};

TEST_F(Projectiles, EachWeaponFiresByPlayerTypeAndSupply) {
  const fire_row_t rows[] = {
      {0, 0, 0, -300, 1, 0, 0, 0, 22, 0, 0},   // a shot from the vehicle, whatever its distance
      {5, 0, 0, -100, 1, 0, 0, 0, 22, 0, 0},
      {1, 0, 0, -300, 0, 1, 0, 0, 12, 0, 0},   // a beam
      {1, 0, 0, -100, 0, 0, 0, 0, 0, 0, 0},    // less than 150 ahead of the camera: nothing
      {1, 1, 3, -300, 0, 2, 0, 0, 7, 2, 1},    // two beams for a missile
      {1, 1, 1, -300, 0, 2, 0, 0, 7, 0, 1},    // the last missile: still weapon 1
      {1, 1, 0, -300, 0, 1, 0, 0, 12, 0, 0},   // an empty supply falls back to the beam first
      {1, 1, 3, -100, 0, 0, 0, 0, 0, 3, 1},
      {1, 2, 0, -300, 0, 1, 0, 0, 12, 0, 0},
      {1, 2, 3, -300, 0, 0, 1, 0, 0, 2, 2},    // a locked missile; the cooldown is left alone
  };
  for (const fire_row_t& r : rows) {
    vehicle_state_init();
    ss_draw_distance = 4000;
    ss_player_type = r.player_type;
    vehicle(0, 10, r.vehicle_y, 0);
    s_trovak[0].weapon = r.weapon;
    ss_trovak_ammo[0] = r.ammo;
    const i32 rock = mobj_spawn(72, 3, 0, -1000, 0, 0, 0, 0, 0);
    // Every row has a lock, so weapon 2 takes the locked path and no row expects a free missile.
    ss_lock_target[0] = rock;
    trovak_fire(0, 2);
    const char* what = "row";
    EXPECT_EQ(live_of(BULLET_SHOT), r.shots) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(live_of(BULLET_BEAM), r.beams) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(live_of(BULLET_LOCK_MISSILE), r.locked) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(live_of(BULLET_FREE_MISSILE), r.free) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(s_trovak[0].next_fire, r.next_fire) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(ss_trovak_ammo[0], r.ammo_after) << what << r.player_type << r.weapon << r.ammo;
    EXPECT_EQ(s_trovak[0].weapon, r.weapon_after) << what << r.player_type << r.weapon << r.ammo;
    if (r.weapon_after == TROVAK_WEAPON_MISSILES) {
      EXPECT_EQ(ss_lock_target[0], -1) << "a lock is used once";
    }
    if (r.locked) {
      // The marker is an object that borrows its fields: health holds the slot of the target and z
      // the index of the vehicle that fired.
      const i32 marker = mobj_find_type(MOBJ_TYPE_TARGET_DRAW);
      ASSERT_GE(marker, 0);
      EXPECT_EQ(s_mobj[marker].health, rock);
      EXPECT_EQ(s_mobj[marker].z, 0.0f) << "the shooter's slot";
      EXPECT_EQ(s_bullets[0].target, (f32)rock);
      EXPECT_EQ(s_bullets[0].x, 10.0f - 35);
    }
    if (r.shots) {
      EXPECT_EQ(s_bullets[0].y, r.vehicle_y - 18);
      EXPECT_EQ(s_bullets[0].z, -90.0f);
    }
    // What target means depends on the bullet's type: a locked missile keeps its object's slot
    // there, a newly fired beam the number of its barrel.
    if (r.beams == 2) {
      EXPECT_EQ(s_bullets[1].target, 1.0f) << "the second barrel";
    }
  }
}

// Supply is checked on entry, not after the shot, so the weapon changes one call late. The second
// call comes with no update between and still fires, bringing the beams from 2 to 3.
TEST_F(Projectiles, ADoubleShotSpendsTheLastMissileAndTheNextCallFallsBackToTheBeam) {
  s_trovak[0].weapon = TROVAK_WEAPON_DOUBLE;
  ss_trovak_ammo[0] = 1;
  trovak_fire(0, 0);
  EXPECT_EQ(live_of(BULLET_BEAM), 2);
  EXPECT_EQ(s_trovak[0].weapon, TROVAK_WEAPON_DOUBLE);
  EXPECT_EQ(ss_trovak_ammo[0], 0.0f);
  trovak_fire(0, 0);
  EXPECT_EQ(s_trovak[0].weapon, TROVAK_WEAPON_SHOT);
  EXPECT_EQ(live_of(BULLET_BEAM), 3);
}

TEST_F(Projectiles, ReleasingAttackWithoutALockFiresAFreeMissileUnlessMarkersShow) {
  s_trovak[0].weapon = TROVAK_WEAPON_MISSILES;
  ss_trovak_ammo[0] = 2;
  ss_lock_target[0] = -1;
  // The flag is set by hand and stays up until it is cleared below, so every call until then sees
  // a release.
  s_players[0].released[PLAYER_ACTION_X] = 1;
  ss_lock_markers[0] = 1;
  trovak_fire(0, 2);
  EXPECT_EQ(live_of(BULLET_FREE_MISSILE), 0) << "a locked missile of this player shows its marker";
  ss_lock_markers[0] = 0;
  // Ahead is negative y, so a positive vy rolls backwards. The missile must take the speed before
  // the vehicle is stopped, or it would get 0 instead of 3.
  s_trovak[0].vy = 3;
  trovak_fire(0, 2);
  ASSERT_EQ(live_of(BULLET_FREE_MISSILE), 1);
  EXPECT_EQ(s_bullets[0].vy, 3.0f) << "the speed on entry";
  EXPECT_EQ(s_trovak[0].vy, 0.0f) << "a vehicle rolling back stops";
  EXPECT_EQ(s_trovak[0].next_fire, 7);
  // One missile left of two also shows that the call held back by the marker spent nothing.
  EXPECT_EQ(ss_trovak_ammo[0], 1.0f);
  s_players[0].released[PLAYER_ACTION_X] = 0;
  trovak_fire(0, 2);
  EXPECT_EQ(live_of(BULLET_FREE_MISSILE), 1);
}

// Counts everything in the world queue, so it equals the crosshair's sprites only if the queue was
// emptied first and nothing else has drawn.
u32 crosshair_sprites() { return world_count(); }

TEST_F(Projectiles, CrosshairsMoveWithinTheirBoundsAndShowTheWeapon) {
  ss_crosshair_pos[0] = ss_point2_t{240, 135};
  trovak_draw_crosshair();
  EXPECT_EQ(crosshair_sprites(), 4u) << "idle: two sprites, each with its shadow";
  const mcam_projection_t base = mcam_project(0, 0, -300, 0, 0);
  EXPECT_EQ(ss_crosshair_pos[0].x, base.sx);
  EXPECT_TRUE(shows(queued(world_queue(), 0), bank_sprite("HUD/crosshair_5")));
  EXPECT_TRUE(shows(queued(world_queue(), 1), bank_sprite("HUD/crosshair_5_shadow")));
  EXPECT_EQ(queued(world_queue(), 1)->colour, 0xFF191919u);
  EXPECT_EQ(queued(world_queue(), 0)->colour, ss_hero_colors[0]);
  EXPECT_EQ(queued_depth(world_queue(), 0), (u32)base.depth + 11);
  EXPECT_TRUE(shows(queued(world_queue(), 2), bank_sprite("HUD/crosshair")));

  const char* by_weapon[3] = {"HUD/crosshair_3", "HUD/crosshair_7", "HUD/crosshair_9"};
  s_players[0].held[PLAYER_ACTION_X] = 1;
  for (i32 w = 0; w < 3; ++w) {
    world_clear();
    s_trovak[0].weapon = w;
    s_game.frame = (u32)(w * 2);  // frames 0 and 4 blink bright, frame 2 not
    trovak_draw_crosshair();
    ASSERT_EQ(crosshair_sprites(), 2u);
    EXPECT_TRUE(shows(queued(world_queue(), 0), bank_sprite(by_weapon[w])));
    const u32 c = ss_hero_colors[0];
    // Each channel goes a third of the way to white in whole numbers and alpha is full: 0 becomes
    // 85, 128 becomes 170 and 255 stays.
    const u32 bright = 0xFF000000u | ((c & 0xFF) * 2 + 255) / 3 | (((c >> 8 & 0xFF) * 2 + 255) / 3) << 8 |
                       (((c >> 16 & 0xFF) * 2 + 255) / 3) << 16;
    EXPECT_EQ(queued(world_queue(), 0)->colour, w == 1 ? c : bright) << w;
  }

  s_players[0].held[PLAYER_ACTION_UP] = 1;
  // Drawing also moves the crosshair, one step a call while a direction is held. The repeated
  // calls are there to run it into its bound.
  for (i32 n = 0; n < 40; ++n) trovak_draw_crosshair();
  EXPECT_EQ(ss_crosshair_pos[0].y, 16.0f);
  s_players[0].held[PLAYER_ACTION_UP] = 0;
  s_players[0].held[PLAYER_ACTION_DOWN] = 1;
  for (i32 n = 0; n < 80; ++n) trovak_draw_crosshair();
  const mcam_projection_t head = mcam_project(0, 0, -300, -120, 0);
  // The lower bound is 24 pixels above a point 120 over the vehicle, but no lower on screen than
  // 254, so the smaller y counts.
  EXPECT_EQ(ss_crosshair_pos[0].y, fminf(head.sy - 24, 254));
  s_trovak[0].type = 3;  // the pink vehicle: a fixed height bounds it
  for (i32 n = 0; n < 80; ++n) trovak_draw_crosshair();
  const mcam_projection_t ceiling = mcam_project(0, 0, -300, -210, 0);
  EXPECT_EQ(ss_crosshair_pos[0].y, fminf(ceiling.sy + 10, 254));

  world_clear();
  s_trovak[0].y = -120;  // less than 150 ahead of the camera
  // Taken before the call: with the vehicle this near, the crosshair's height must be left as it
  // was, although down is still held.
  const ss_point2_t kept = ss_crosshair_pos[0];
  trovak_draw_crosshair();
  EXPECT_EQ(crosshair_sprites(), 0u);
  EXPECT_EQ(ss_crosshair_pos[0].y, kept.y);
}

}  // namespace
