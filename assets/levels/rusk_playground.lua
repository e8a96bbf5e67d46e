-- The rusk playground (level 25): a stretch of the cave and base sets beside
-- the road for the battle machines. Glimmering crystals and rock columns on
-- the verges, an excavator sawing in from the left, zapper posts arcing on
-- the right, a water pipe and a drillbit under its platform; bunkers (one
-- with a gun) and a husk, wall turrets and a generator to shoot; the ring
-- respawner; and the stage's tally once the stretch has had its time
-- (45 seconds).

local function scenery_rows(sprite, first_y, rows, spacing)
  for row = 0, rows - 1 do
    local y = -(first_y + row * spacing)
    local xs = {-200, -80, 1680, 1800}
    for i = 1, #xs do
      colossar_3D_msprite_add({sprite = sprite, x = xs[i], y = y, z = 0, rx = 24, ry = 96, w = 48, h = 96,
                               color = {r = 120, g = 110, b = 100}, effect = 13})
    end
  end
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 200, g = 210, b = 230, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 110}
end

function level.load(t)
  scenery_rows(colossar_find_sprite("colossar_square"), 400, 40, 250)
  -- The cave set on the verges.
  for k = 0, 5 do
    local y = -(1200 + k * 900)
    colossar_3D_mobj_add({type = mobj_type.trovak_olm_cave_crystal, health = 1, x = 60, y = y, z = 0, vr = -0.4,
                          tz = 1.5})
    colossar_3D_mobj_add({type = mobj_type.trovak_olm_cave_crystal, health = 1, x = 1540, y = y - 450, z = 0,
                          vr = 0.4, tz = 1.5})
  end
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_cave_column, health = 4, x = 250, y = -2200, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_cave_column, health = 4, x = 1350, y = -3400, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_excavator, health = 0, x = -150, y = -4200, z = 0, r = 1800})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_zapper_obstacle, health = 1, x = 1550, y = -5200, z = -150,
                        vx = 1250, vy = -5200, vz = -150, r = 1500})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_water_pipe, x = 1500, y = -6000, z = -700})
  local block = colossar_3D_mobj_add({type = mobj_type.obstacle_block, health = 24, x = 200, y = -6800, z = -300,
                                      vx = 300, vy = 60, vz = 400})
  colossar_3D_mobj_add({type = mobj_type.drillbit, health = block})
  -- Bunkers, turrets and a generator to shoot.
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 8, x = 250, y = -7600, z = 0, r = 1})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel, health = 4, x = 1350, y = -8400, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_barrel_husk, x = 250, y = -9200, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_wall_turret, health = 2, x = -100, y = -10000, z = -300, r = 1.57,
                        vz = 90})
  colossar_3D_mobj_add({type = mobj_type.trovak_wall_turret, health = 2, x = 1700, y = -10800, z = -300, r = -1.57,
                        vz = 90})
  colossar_3D_mobj_add({type = mobj_type.trovak_generator, health = 3, x = 1400, y = -11600, z = 0, vx = 100,
                        vy = 120, r = 1})
  colossar_3D_mobj_add({type = mobj_type.trovak_olm_ring_respawner, x = 800, y = -300, z = -200})
  colossar_3D_mobj_add({type = mobj_type.tally_screen, health = 2700})
end
