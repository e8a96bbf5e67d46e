-- The moonshot (level 32): the battle machines' last road, up the mountain
-- to the launch site under a dusk sky, between rock walls, past rocks and
-- red tanks to shoot, gun turrets and rocket grells at the verges, spikes
-- sliding across the road and craters, and pickups over it (coins, missiles,
-- the double shot and the shield). At the road's end the finale: the heroes
-- pose before the combined robot's close-up, the camera sweeps past them and
-- they launch as rockets into a starry sky; the stage tally follows the
-- flight.

local function ground(first_y, last_y, spacing)
  local frame = colossar_find_sprite("backgrounds/desert_texture_01")
  local row = 0
  for y = first_y, last_y, spacing do
    for column = 0, 3 do
      colossar_3D_msprite_add({sprite = frame + (row + column) % 8, x = -400 + column * 800, y = -y, z = 0, rx = 0,
                               ry = spacing, w = 800, h = spacing, color = {r = 170, g = 160, b = 200}, effect = 13})
    end
    row = row + 1
  end
end

-- Rock walls beyond both edges of the track (80 to 1600), higher by turns.
local function walls(first_y, last_y, spacing)
  local square = colossar_find_sprite("colossar_square")
  local row = 0
  for y = first_y, last_y, spacing do
    local h = 160 + (row % 4) * 40
    for side = 0, 1 do
      colossar_3D_msprite_add({sprite = square, x = -120 + side * 1960, y = -y, z = 0, rx = 60, ry = h, w = 120,
                               h = h, color = {r = 110, g = 100, b = 140}, effect = 13})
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

local function turrets(y, count, spacing)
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

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 840, y = 0, z = -200}
  t.trovak = {x = 840, y = -300, z = 0}
  t.level_color = {r = 220, g = 210, b = 255, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  ground(400, 78000, 400)
  walls(400, 72000, 500)
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  -- The foothills: coins, rocks and red tanks.
  pickups(2500, {0, 0, 0, 0, 0})
  rocks(4000, {600, 1000, 800, 1200})
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.red_tank, x = k % 2 == 0 and 500 or 1180, y = -(6500 + 600 * k), z = 0})
  end
  pickups(9500, {1, 0, 0, 0, 2})

  -- The first guard post: gun turrets and rocket grells at the verges.
  turrets(12000, 6, 700)
  grells(13000, 4, 1100)
  pickups(18000, {0, 3, 0, 0, 0})

  -- The pass: craters and spikes sliding across the road on rails.
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 500, y = -21000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 1200, y = -22500, z = 0})
  for k = 0, 2 do
    local y = -(24000 + 900 * k)
    colossar_3D_mobj_add({type = mobj_type.g_spike_tracked, x = 400, y = y, z = 0, vx = 1300, vy = y, vz = 0.02})
  end
  rocks(27500, {900, 600, 1100})
  pickups(30000, {0, 1, 0, 2, 0})

  -- The depot: barrels and tanks among turrets.
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 260, y = -33000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1420, y = -33600, z = 0})
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.red_tank, x = 400 + 280 * k, y = -(35000 + 700 * k), z = 0})
  end
  turrets(38000, 4, 900)
  pickups(42000, {0, 0, 3, 0, 0})

  -- The last guard post, then the climb to the launch site.
  grells(45000, 6, 900)
  for k = 0, 1 do
    local y = -(51000 + 1200 * k)
    colossar_3D_mobj_add({type = mobj_type.g_spike_tracked, x = 400, y = y, z = 0, vx = 1300, vy = y, vz = 0.02})
  end
  rocks(54000, {700, 1000})
  pickups(57000, {0, 0, 0, 0, 0})

  -- The launch site: the finale starts as the camera comes within sight of it.
  colossar_3D_mobj_add({type = mobj_type.moonshot, x = 840, y = -66000, z = -240})
end
