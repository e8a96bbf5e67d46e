-- The vehicle mode's playground (level 20): rows of scenery either side of
-- the track, a path of two waypoints, a rock and the bunker model, and lock
-- targets ahead of the start for the battle machines' missiles: two more
-- rocks, a barrel and a turret. Further on, a short course of solid pieces
-- beside the road (blocks, an invisible block, a stomper, a shoot block, a
-- ramp and a pit); past it an industrial stretch (hanging pickups, a shield
-- among them on the middle of the road, a row of gun towers either side,
-- spikes sliding on rails beside the road, rocket grells and a crater), and
-- the stage's tally once the course has had its time (52 seconds).

local function scenery_rows(sprite, first_y, rows, spacing)
  for row = 0, rows - 1 do
    local y = -(first_y + row * spacing)
    local xs = {-420, -300, 300, 420}
    for i = 1, #xs do
      colossar_3D_msprite_add({sprite = sprite, x = xs[i], y = y, z = 0, rx = 24, ry = 96, w = 48, h = 96,
                               color = {r = 140, g = 170, b = 120}, effect = 13})
    end
  end
end

-- Pickups hang over the road (health is the kind: 0 a coin, 1 missiles, 2 the
-- double shot, 3 the shield); the towers stand well off it and spray it.
local function industrial_stretch()
  colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 3, x = 80, y = -4200, z = -80})
  for k = 0, 5 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = k % 3, x = -300 + 120 * k, y = -4600 - 80 * k,
                          z = -80})
  end
  for k = 0, 7 do
    colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = k % 2 == 0 and -700 or 700,
                          y = -4800 - 300 * k, z = 0})
  end
  for k = 0, 2 do
    local y = -5200 - 700 * k
    colossar_3D_mobj_add({type = mobj_type.g_spike_tracked, x = 220, y = y, z = 0, vx = 520, vy = y, vz = 0.05})
  end
  colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = -480, y = -6200, z = 0, r = 1})
  colossar_3D_mobj_add({type = mobj_type.rpg_grell, x = 480, y = -6600, z = 0, r = 1})
  colossar_3D_mobj_add({type = mobj_type.desert_crater, x = 260, y = -7200, z = 0})
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -160}
  t.trovak = {x = 0, y = -300, z = 0}
  t.level_color = {r = 255, g = 240, b = 220, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  scenery_rows(colossar_find_sprite("colossar_square"), 400, 20, 200)
  scenery_rows(colossar_find_sprite("colossar_checker"), 500, 20, 200)
  create_waypoint({id = 0, pos = {0, -1000, -40}, bez = {100, -1200, -60}, speed = 2})
  create_waypoint({id = 1, pos = {0, -1600, -40}})
  create_waypoint_set({id = 0, wp_start = 0, wp_end = 1})
  colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = 60, y = -1400, z = 0, vx = 40, vy = 40, vz = 40})
  colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = -140, y = -900, z = 0, vx = 40, vy = 40, vz = 40})
  colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = 140, y = -1000, z = 0, vx = 40, vy = 40, vz = 40})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 3, x = 0, y = -1100, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_turret, health = 3, x = -60, y = -1700, z = 0})
  local bunker = colossar_load_gltf("bunker", "backgrounds")
  colossar_place_gltf({index = bunker, mode = 1, x = -80, y = -1200, z = 0, tx = 1, ty = 1, tz = 1, sx = 1, sy = 1,
                       color = {}, start_frame = 0, end_frame = 59, speed = 1})
  colossar_3D_mobj_add({type = mobj_type.obstacle_block, health = 30, x = -260, y = -2000, z = 0, vx = 120, vy = 60,
                        vz = 180})
  colossar_3D_mobj_add({type = mobj_type.obstacle_block_clear, health = 30, x = 260, y = -2300, z = 0, vx = 120,
                        vy = 60, vz = 180})
  colossar_3D_mobj_add({type = mobj_type.trovak_stomper, health = 0, x = -260, y = -2700, z = 0, vx = 100, vy = 60,
                        vz = 100, r = 200})
  colossar_3D_mobj_add({type = mobj_type.shoot_block, health = 6, x = 260, y = -3000, z = 0, vx = 120, vy = 80,
                        vz = 120, r = 30})
  colossar_3D_mobj_add({type = mobj_type.obstacle_ramp, health = 30, x = -260, y = -3300, z = 0, vx = 120, vy = 70,
                        vz = 300})
  colossar_3D_mobj_add({type = mobj_type.obstacle_pit, x = 200, y = -3600, vx = 200, vz = 200})
  industrial_stretch()
  colossar_3D_mobj_add({type = mobj_type.tally_screen, health = 3100})
end
