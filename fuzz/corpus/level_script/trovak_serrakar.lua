-- The serrakar's mines (level 17): the battle machines drive through a rocky
-- canyon toward the sea. Gunships ride a looping path ahead of them and drop
-- grells by parachute when shot down; a crystal carrier flies in over the
-- machines, lifts a crystal bin off the road and, shot down while it climbs,
-- lets the bin fall and drops a collectable on a parachute; another
-- collectable stands at the canyon's edge. Missile pickups hang over the road
-- before the underground base, whose elevator takes the machines down into
-- the mines' hall (the elevator ships follow them down), where they are held
-- until its eight nodes are destroyed. Past the base the machines drive on by
-- turrets, rocket grells and two more gunships to the mines' exit, where the
-- story's cutscene leads on to the serrakar's beach.

local function walls(first_y, last_y, spacing)
  local square = colossar_find_sprite("colossar_square")
  local row = 0
  for y = first_y, last_y, spacing do
    local h = 140 + (row % 3) * 40
    for side = 0, 1 do
      colossar_3D_msprite_add({sprite = square, x = -200 + side * 2000, y = -y, z = 0, rx = 40, ry = h, w = 80,
                               h = h, color = {r = 150, g = 105, b = 80}, effect = 13})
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

-- A gunship on the looping path (waypoint set 0) of a follower waiting at y,
-- pulled ahead of the leading machine while it flies.
local function gunship(x, y)
  local follower = colossar_3D_mobj_add({type = mobj_type.process_waypoints, health = 0, x = x, y = -y, z = 0, r = 1,
                                         vz = 2500})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_flyer_ship, health = 4, x = x, y = -y, z = -350, r = follower,
                        vx = 20, vy = 1400, vz = 0})
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 800, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 240, g = 205, b = 175, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  walls(400, 46000, 250)
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  -- The canyon: coins, rocks and barrels.
  pickups(1500, {0, 0, 0, 0, 0})
  rocks(2500, {600, 1000, 800})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 300, y = -3600, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1300, y = -3900, z = 0})

  -- The gunships' loop, laid around each follower: out to the left, ahead, out to the right and back.
  create_waypoint({id = 0, pos = {-500, 0, -350}, speed = 0.006})
  create_waypoint({id = 1, pos = {0, -300, -450}, speed = 0.006})
  create_waypoint({id = 2, pos = {500, 0, -350}, speed = 0.006})
  create_waypoint({id = 3, pos = {0, 300, -300}, speed = 0.006})
  create_waypoint({id = 4, pos = {-500, 0, -350}, speed = 0.006})
  create_waypoint_set({id = 0, wp_start = 0, wp_end = 4})
  gunship(800, 4500)
  gunship(800, 6500)
  pickups(7500, {0, 0, 3, 0, 0})

  -- Missiles over the middle of the road, for the carrier.
  colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 1, x = 800, y = -8200, z = -80})
  -- The crystal carrier: it waits until the machines are 500 past it, flies
  -- on over them to the bin, hooks it up and climbs away; shot down, it drops
  -- the stage's collectable on a parachute.
  local bin = colossar_3D_mobj_add({type = mobj_type.trovak_crystal_bin, x = 800, y = -12000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_crystal_carrier, health = 8, x = 800, y = -9000, z = -1200, r = bin,
                        vr = 1})
  -- The collectable at the canyon's edge, for a machine that drives into it or shoots it apart.
  colossar_3D_mobj_add({type = mobj_type.secret, health = 2, x = 1350, y = -15000, z = -60})

  -- Missiles for the base's nodes, over the middle of the road.
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 1, x = 800, y = -(15500 + 1200 * k), z = -80})
  end
  -- The underground base: its platform ends 20000 down the track.
  colossar_3D_mobj_add({type = mobj_type.underground_base, x = 800, y = -20000, z = 0})

  -- Past the base: the mines' exit, rocket grells on the verges, more rocks.
  for k = 0, 1 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k == 0 and 200 or 1400, y = -(25500 + 900 * k), z = 0,
                          r = 1})
  end
  rocks(27000, {900, 600})
  pickups(28000, {0, 0, 0, 0, 0})
  -- The grells' last outpost: gun turrets at the verges, a third gunship.
  for k = 0, 3 do
    colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = k % 2 == 0 and 160 or 1440,
                          y = -(30000 + 800 * k), z = 0})
  end
  gunship(800, 33000)
  rocks(34500, {600, 1100, 800})
  pickups(36000, {0, 0, 2, 0, 0})
  -- The last stretch toward the sea: rocket grells on the verges, a fourth gunship.
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k % 2 == 0 and 240 or 1440, y = -(40000 + 1000 * k), z = 0,
                          r = 1})
  end
  gunship(800, 42000)
  pickups(44000, {0, 0, 0, 0, 0})
  -- The mines' exit: the story's cutscene, which leads on to the serrakar's beach.
  colossar_3D_mobj_add({type = mobj_type.trovak_cutscene_loader, x = 800, y = -46000, z = 0})
end
