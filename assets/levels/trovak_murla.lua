-- The sea witch's shore (level 15): the battle machines drive up a beach
-- beside the sea, between palm trees and shore rocks, to the cove of her
-- stage. On the way: rock walls across the road to shoot down or break
-- through, rock towers to topple, red tanks and barrels, gun towers at the
-- verges and gun posts sweeping the sand with tracer fire, drones over the
-- sea firing down at the machines, rocket grells, spikes sliding on rails
-- and craters, with pickups over the road (coins, missiles, the double shot
-- and the shield). The stage's tally comes as the machines reach the cove.

local function ground(first_y, last_y, spacing)
  local frame = colossar_find_sprite("backgrounds/desert_texture_01")
  local row = 0
  for y = first_y, last_y, spacing do
    for column = 0, 3 do
      colossar_3D_msprite_add({sprite = frame + (row + column) % 8, x = -400 + column * 800, y = -y, z = 0, rx = 0,
                               ry = spacing, w = 800, h = spacing, color = {r = 255, g = 240, b = 210}, effect = 13})
    end
    row = row + 1
  end
end

-- A row of pickups across the road (health is the kind: 0 a coin, 1 missiles,
-- 2 the double shot, 3 the shield).
local function pickups(y, kinds)
  for k = 1, #kinds do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = kinds[k], x = 440 + 140 * k, y = -(y + 90 * k),
                          z = -80})
  end
end

local function rocks(y, xs)
  for k = 1, #xs do
    colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = xs[k], y = -(y + 300 * k), z = 0, vx = 40,
                          vy = 40, vz = 40})
  end
end

-- A rock wall across the road: four crumbling pieces side by side.
local function barrier(y)
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.trovak_rock_barrier, health = 6, x = 320 + 360 * k, y = -y, z = 0, r = 1})
  end
end

local function towers(y, count, spacing)
  for k = 0, count - 1 do
    colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = k % 2 == 0 and 160 or 1520,
                          y = -(y + spacing * k), z = 0})
  end
end

local function grells(y, count, spacing)
  for k = 0, count - 1 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k % 2 == 0 and 240 or 1440, y = -(y + spacing * k), z = 0,
                          r = 1})
  end
end

-- A squadron of drones over the sea: a follower walks a loop laid around its
-- place once the machines come within 3000 of it, pulled along 1500 ahead of
-- them, and the drones trail it, firing down at the machines, until they pass
-- leave_y and fly off.
local function drones(y, count, leave_y)
  local path = colossar_3D_mobj_add({type = mobj_type.process_waypoints, health = 0, x = 840, y = -y, z = 0,
                                     vz = 3000, r = 0.008})
  if path < 0 then return end
  for k = 0, count - 1 do
    colossar_3D_mobj_add({type = mobj_type.trovak_olm_flyer, health = 3, x = 840 - 200 * k, y = -y, z = -400,
                          r = path, vx = 12 + 6 * k, vy = 1500, vr = -leave_y, tx = 40 * k})
  end
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 840, y = 0, z = -160}
  t.trovak = {x = 840, y = -300, z = 0}
  t.level_color = {r = 255, g = 235, b = 215, a = 255}
  t.level_shadow = {r = 50, g = 40, b = 80, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  ground(400, 80000, 400)
  -- The drones' loop around their follower's place, closed where it starts.
  local loop = {{-520, 0, -380}, {0, -260, -480}, {520, 0, -380}, {0, 260, -300}, {-520, 0, -380}}
  for k = 1, #loop do
    create_waypoint({id = k - 1, pos = loop[k]})
  end
  create_waypoint_set({id = 0, wp_start = 0, wp_end = #loop - 1})
  -- The sea to the left of the road, the shore's trees and rocks either side of it.
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.trovak_olm_beach_water, x = -10800, y = -20000 * k, z = 40})
  end
  for k = 0, 8 do
    colossar_3D_mobj_add({type = mobj_type.trovak_olm_beach, x = 0, y = -(1500 + 6500 * k), z = 0})
  end
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  -- The open beach: coins, shore rocks and barrels, the first rock wall.
  pickups(2500, {0, 0, 0, 0, 0})
  rocks(4000, {600, 1000, 800, 1200})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 300, y = -6000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1380, y = -6400, z = 0})
  barrier(8000)
  pickups(9000, {1, 0, 0, 0, 2})

  -- The rock towers: tall stacks by the road to topple, gun towers among them.
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.rock_tower_1, health = 6, x = k % 2 == 0 and 260 or 1420,
                          y = -(11500 + 1200 * k), z = 0, vx = k % 3, r = 1})
  end
  towers(12000, 4, 1200)
  pickups(17500, {0, 3, 0, 0, 0})

  -- The gun posts: tracer fire sweeps the sand, rocket grells at the verges.
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_turret, x = 420, y = -20000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_turret, x = 1260, y = -22500, z = 0})
  grells(20500, 4, 1100)
  drones(21000, 3, 27000)
  barrier(25500)
  pickups(26500, {0, 0, 1, 0, 0})

  -- The wreck yard: red tanks and sliding spikes, craters in the sand.
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.red_tank, x = k % 2 == 0 and 520 or 1160, y = -(29000 + 700 * k), z = 0})
  end
  for k = 0, 2 do
    local y = -(33000 + 900 * k)
    colossar_3D_mobj_add({type = mobj_type.g_spike_tracked, x = 400, y = y, z = 0, vx = 1300, vy = y, vz = 0.02})
  end
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 500, y = -37000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 1200, y = -38500, z = 0})
  pickups(40000, {0, 1, 0, 2, 0})

  -- The cove's approach: the last rock wall behind gun towers, posts and grells.
  towers(43000, 6, 800)
  drones(42000, 3, 49000)
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_turret, x = 840, y = -46000, z = 0})
  grells(46500, 4, 900)
  for k = 0, 1 do
    colossar_3D_mobj_add({type = mobj_type.rock_tower_1, health = 6, x = k == 0 and 300 or 1380, y = -(50000 + 800 * k),
                          z = 0, vx = 2, r = 1})
  end
  barrier(52500)
  pickups(54000, {0, 0, 0, 0, 0})

  -- The cove: the stage's tally once the road has had its time, which brings
  -- even machines held up on the way past the last rock wall.
  colossar_3D_mobj_add({type = mobj_type.tally_screen, health = 7200})
end
