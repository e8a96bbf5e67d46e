-- The desert arch of the battle machines (level 14): the machines drive out
-- of a bank of pink mist under rock arches into the desert, past rocks and
-- barrels and a hidden collectable on the right verge, to the harvester,
-- which bursts out of the sand ahead of them and holds them at its stop line
-- until its arms and body are shot apart; on through the grells' camp of
-- turrets, rocket grells and craters into the grells' underground base,
-- whose laser ships hover over the hall while its nodes are shot apart; and
-- out to the eye boss waiting 40000 down the track. Beaten, it opens the
-- tally, and the story goes on to the blinkor's cockpit fight (level 19).

local function ground(first_y, last_y, spacing)
  local frame = colossar_find_sprite("backgrounds/desert_texture_01")
  local row = 0
  for y = first_y, last_y, spacing do
    for column = 0, 3 do
      colossar_3D_msprite_add({sprite = frame + (row + column) % 8, x = -400 + column * 800, y = -y, z = 0, rx = 0,
                               ry = spacing, w = 800, h = spacing, color = {r = 255, g = 240, b = 230}, effect = 13})
    end
    row = row + 1
  end
end

-- A row of pickups across the road (health is the kind: 0 a coin, 1 missiles,
-- 2 the double shot, 3 the shield).
local function rocks(y, xs)
  for k = 1, #xs do
    colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = xs[k], y = -(y + 300 * k), z = 0, vx = 40,
                          vy = 40, vz = 40})
  end
end

-- Rock arches across the road, the stage's landmark: two pillars on the
-- verges and a span high over the track.
local function arches(first_y, count, spacing)
  local square = colossar_find_sprite("colossar_square")
  for k = 0, count - 1 do
    local y = -(first_y + k * spacing)
    for side = 0, 1 do
      colossar_3D_msprite_add({sprite = square, x = -60 + side * 1840, y = y, z = 0, rx = 60, ry = 420, w = 120, h = 420,
                               color = {r = 190, g = 120, b = 90}, effect = 13})
    end
    colossar_3D_msprite_add({sprite = square, x = 840, y = y, z = -420, rx = 960, ry = 80, w = 1920, h = 80,
                             color = {r = 170, g = 105, b = 80}, effect = 13})
  end
end

local function pickups(y, kinds)
  for k = 1, #kinds do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = kinds[k], x = 440 + 140 * k, y = -(y + 90 * k),
                          z = -80})
  end
end

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 800, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 255, g = 215, b = 205, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  ground(400, 46000, 400)
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  arches(1500, 12, 3000)

  -- The mist the machines drive out of; each bank is gone once the camera has passed it.
  for k = 0, 5 do
    colossar_3D_mobj_add({type = mobj_type.kx_fog, x = k % 2 == 0 and 300 or 1300, y = -(600 + 500 * k), z = -100,
                          r = 4})
  end

  -- The open desert: coins, rocks and barrels.
  pickups(2500, {0, 0, 0, 0, 0})
  rocks(4000, {600, 1000, 800, 1200})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 300, y = -5600, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1000, y = -6000, z = 0})
  pickups(6800, {1, 0, 0, 0, 2})
  -- The stage's hidden collectable, standing on the right verge in the lee of an arch.
  colossar_3D_mobj_add({type = mobj_type.secret, health = 1, x = 1360, y = -7700, z = 0})

  -- The harvester bursts out of the sand and holds the machines at its stop line.
  colossar_3D_mobj_add({type = mobj_type.trovak_harvester, health = 20, x = 800, y = -11000, z = 0})
  pickups(13000, {0, 1, 0, 3, 0})

  -- The grells' camp: gun turrets and rocket grells on the verges, craters in the road.
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = k % 2 == 0 and 160 or 1520,
                          y = -(15000 + 800 * k), z = 0})
  end
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k % 2 == 0 and 240 or 1440, y = -(16000 + 1200 * k), z = 0,
                          r = 1})
  end
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 500, y = -18500, z = 0})
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 1150, y = -19300, z = 0})
  pickups(19800, {0, 0, 0, 0, 0})

  -- The grells' underground base: its elevator takes the machines down into the hall, where
  -- the laser ships hover before them and take the plain shots, and its nodes are shot apart.
  -- Three missile power-ups hang over the middle of the road before it: a missile locked on
  -- a node flies past the ships.
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 1, x = 800, y = -(20500 + 1000 * k), z = -80})
  end
  colossar_3D_mobj_add({type = mobj_type.underground_base, x = 800, y = -24000, z = 0})
  pickups(31000, {0, 2, 0, 1, 0})
  rocks(33000, {700, 1100, 900})

  -- The eye boss at the end of the road, which brings its own embers, rocks and fog; and a
  -- dispenser that drops a coin or a weapon into the far end of the view each time the camera passes it.
  colossar_3D_mobj_add({type = mobj_type.boss_eye, x = 800, y = -40000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_boss_weapons, x = 840, y = -40500, z = 0, vx = 500, vy = 3000})
end
