-- The clukka stretch of the battle machines (level 13): the machines cross
-- a desert between dune walls, past rocks and barrels to shoot, rocket grells
-- and gun turrets at the verges, craters and sliding spikes, a sand worm, and
-- pickups over the road (coins, missiles, the double shot and a shield), to
-- the wattlor-clukka waiting 40000 down the track, whose slams tear the
-- ground open. Beaten, it asks for the desert's cockpit fight (level 18).

local function ground(first_y, last_y, spacing)
  local frame = colossar_find_sprite("backgrounds/desert_texture_01")
  local row = 0
  for y = first_y, last_y, spacing do
    for column = 0, 3 do
      colossar_3D_msprite_add({sprite = frame + (row + column) % 8, x = -400 + column * 800, y = -y, z = 0, rx = 0,
                               ry = spacing, w = 800, h = spacing, color = {r = 255, g = 255, b = 255}, effect = 13})
    end
    row = row + 1
  end
end

-- Dune walls beyond both edges of the track (80 to 1600), higher by turns.
local function dunes(first_y, last_y, spacing)
  local square = colossar_find_sprite("colossar_square")
  local row = 0
  for y = first_y, last_y, spacing do
    local h = 120 + (row % 3) * 40
    for side = 0, 1 do
      colossar_3D_msprite_add({sprite = square, x = -120 + side * 1960, y = -y, z = 0, rx = 60, ry = h, w = 120,
                               h = h, color = {r = 200, g = 160, b = 100}, effect = 13})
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

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 800, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 255, g = 230, b = 200, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  ground(400, 46000, 400)
  dunes(400, 40000, 500)
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  -- The open desert: coins, rocks and barrels.
  pickups(2500, {0, 0, 0, 0, 0})
  rocks(3500, {600, 1000, 800, 1200})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 260, y = -5400, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1420, y = -5800, z = 0})
  pickups(6500, {1, 0, 0, 0, 2})

  -- The grells' outpost: rocket grells on the verges behind gun turrets.
  for k = 0, 5 do
    colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = k % 2 == 0 and 160 or 1520,
                          y = -(9000 + 700 * k), z = 0})
  end
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k % 2 == 0 and 240 or 1440, y = -(10000 + 1100 * k), z = 0,
                          r = 1})
  end
  pickups(14500, {0, 3, 0, 0, 0})

  -- Broken ground: craters, and spikes sliding across the road on rails.
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 500, y = -17000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 1200, y = -18200, z = 0})
  for k = 0, 2 do
    local y = -(19500 + 900 * k)
    colossar_3D_mobj_add({type = mobj_type.g_spike_tracked, x = 400, y = y, z = 0, vx = 1300, vy = y, vz = 0.02})
  end
  rocks(22500, {900, 600, 1100})
  pickups(24500, {0, 1, 0, 2, 0})

  -- The worm's dunes: a sand worm weaves across the road.
  colossar_3D_mobj_add({type = mobj_type.desert_worm, x = 840, y = -28000, z = 0, vx = 40, vy = 60, vz = 30,
                        tx = 600, ty = 500, tz = 300})
  for k = 0, 1 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k == 0 and 240 or 1440, y = -(31000 + 900 * k), z = 0,
                          r = 1})
  end
  pickups(33000, {0, 0, 1, 0, 0})

  -- The boss's ground: the clukka, and a dispenser that drops a coin or a
  -- weapon into the far end of the view each time the camera passes it.
  colossar_3D_mobj_add({type = mobj_type.boss_trovak_wattlor_clukka, x = 800, y = -40000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_boss_weapons, x = 840, y = -40500, z = 0, vx = 500, vy = 3000})
end
