-- The serrakar's beach (level 21): the battle machines drive down a strip of
-- sand between cliffs and the open sea, past rocks and barrels to shoot,
-- rocket grells on the dunes and pickups over the sand, to the serrakar's
-- spawn. There the machines are set down on the shore where the serrakar
-- stands in the sea with the green warrior on his rocks; beaten, the machine
-- asks for the story's next level.

-- A row of pickups across the sand (health is the kind: 0 a coin, 1 missiles,
-- 2 the double shot, 3 the shield).
local function pickups(y, kinds)
  for k = 1, #kinds do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = kinds[k], x = 440 + 140 * k, y = y - 90 * k, z = -80})
  end
end

local function rocks(y, xs)
  for k = 1, #xs do
    colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = xs[k], y = y - 300 * k, z = 0, vx = 40,
                          vy = 40, vz = 40})
  end
end

function level.config(t)
  t.draw_distance = 6000
  -- The drive starts far up the beach: the serrakar's spawn (at 22000) turns
  -- into the fight once the machines come within 7400 of it.
  t.camera = {x = 800, y = 38300, z = -160}
  t.trovak = {x = 800, y = 38000, z = 0}
  t.level_color = {r = 255, g = 230, b = 210, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  -- Cliffs along the inland side of the beach.
  local square = colossar_find_sprite("colossar_square")
  for row = 0, 59 do
    local h = 96 + (row % 3) * 32
    colossar_3D_msprite_add({sprite = square, x = 1780, y = 38000 - row * 200, z = 0, rx = 24, ry = h, w = 48, h = h,
                             color = {r = 170, g = 120, b = 110}, effect = 13})
  end
  -- The open sea beyond the sand on the left, rolling toward the machines.
  colossar_3D_mobj_add({type = mobj_type.ocean, x = -5800, y = 0, z = 0})
  -- Sea mist drifting over the water's edge.
  for k = 0, 5 do
    colossar_3D_mobj_add({type = mobj_type.kx_fog, x = -200 + (k % 2) * 300, y = 35000 - 1000 * k, z = -60, r = 3})
  end
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})

  -- The beach: coins, washed-up rocks and barrels, rocket grells on the dunes.
  pickups(36500, {0, 0, 0, 0, 0})
  rocks(35500, {600, 1000, 800})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 300, y = 34200, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 1400, y = 33800, z = 0})
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = k % 2 == 0 and 1500 or 200, y = 33000 - 1100 * k, z = 0,
                          r = 1})
  end
  pickups(31800, {1, 0, 3, 0, 2})

  -- The last stretch of sand before the shore: a loss after it starts the
  -- players again here, not up the beach.
  colossar_3D_mobj_add({type = mobj_type.trovak_scrimmage, x = 800, y = 30400, z = 0})

  -- The fight: the serrakar rises out of the sea when the machines near it.
  colossar_3D_mobj_add({type = mobj_type.trovak_serrakar_spawn, x = 1100, y = 22000, z = 0, tx = 1100, ty = 22000,
                        tz = -300})
end
