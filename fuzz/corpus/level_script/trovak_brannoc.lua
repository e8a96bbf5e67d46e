-- The brannoc stretch of the battle machines (level 12): the machines glide
-- in from the level start's raised camera along a track lined with rock
-- walls. The villain general flies over the road and throws fire at them,
-- strafing flyers and two air busters with their beams come at them, and a
-- hidden collectable stands off the middle of the road. Three missile
-- power-ups hang over the middle of the track before the underground base,
-- whose elevator takes the machines 20000 down the track into its hall: a
-- missile locked on one of the hall's nodes takes far more from it than a
-- plain shot. The trovak-brannoc waits 40000 down, where a dispenser drops
-- coins and weapons into the fight; beaten, he asks for the cockpit fight.

local function walls(first_y, rows, spacing)
  for row = 0, rows - 1 do
    local y = -(first_y + row * spacing)
    for side = 0, 1 do
      local x = -200 + side * 2000
      colossar_3D_msprite_add({sprite = colossar_find_sprite("colossar_square"), x = x, y = y, z = 0, rx = 40,
                               ry = 160, w = 80, h = 160, color = {r = 170, g = 120, b = 80}, effect = 13})
    end
  end
end

-- A line of coins hanging at the machines' height.
local function coins(x, first_y, count)
  for k = 0, count - 1 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 0, x = x, y = -(first_y + 300 * k), z = -80})
  end
end

-- The air busters' path around their controller: across the track and back,
-- high over it; the beam comes down on the last three of its six segments.
local function buster_path()
  local xs = {-500, 500, -500, 500, -400, 400, -400, 400}
  for k = 1, #xs do
    create_waypoint({id = k - 1, pos = {xs[k], 0, -450}, speed = 0.012})
  end
  create_waypoint_set({id = 0, wp_start = 0, wp_end = #xs})
end

-- An air buster riding its own controller, which waits for the machines and
-- then keeps 1100 ahead of them; the buster leaves past `leave_y`.
local function buster(y, leave_y)
  local path = colossar_3D_mobj_add({type = mobj_type.process_waypoints, health = 0, x = 800, y = y, z = 0, r = 1,
                                     vz = 3000})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_air_buster, health = 6, x = 800, y = y, z = -450, r = path,
                        vx = 24, vy = 1100, vr = leave_y})
end

-- A strafing flyer that swoops across from `x` toward `to_x` once the machines come within 2500.
local function flyer(x, y, to_x)
  colossar_3D_mobj_add({type = mobj_type.trovak_flyer, health = 3, x = x, y = y, z = -420, vx = to_x, vz = 14,
                        r = 2500})
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 800, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 255, g = 230, b = 200, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  walls(400, 30, 250)
  -- Each player's coin count and the out banner under the HUD frames, for the whole stage.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})
  -- The general's fly-by: he harasses the road from 2500 down and leaves past 8000.
  colossar_3D_mobj_add({type = mobj_type.flying_brannoc, health = 0, x = 800, y = -2500, z = 0, vy = -8000})
  coins(500, 2000, 5)
  coins(1100, 4200, 5)
  flyer(-300, -5200, 1300)
  flyer(1900, -6400, 300)
  -- The stage's collectable, off the middle of the road.
  colossar_3D_mobj_add({type = mobj_type.secret, health = 0, x = 1250, y = -7400, z = 0})
  buster_path()
  buster(-10000, -15000)
  buster(-10600, -15600)
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 1, x = 800, y = -(12000 + 2000 * k), z = -80})
  end
  colossar_3D_mobj_add({type = mobj_type.underground_base, x = 800, y = -20000, z = 0})
  coins(800, 25000, 5)
  colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 2, x = 500, y = -29000, z = -80})
  colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 3, x = 1100, y = -32000, z = -80})
  -- Into the boss's fight: a coin or a weapon dropped ahead each 2500 the camera travels.
  colossar_3D_mobj_add({type = mobj_type.trovak_boss_weapons, x = 800, y = -36000, z = 0, vx = 600, vy = 2500})
  colossar_3D_mobj_add({type = mobj_type.boss_trovak_brannoc, x = 800, y = -40000, z = 0})
end
