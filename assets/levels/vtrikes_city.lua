-- The motorbike city (level 1): the chase after the crab taxi. The level
-- start builds the city (buildings, road, landmarks, overpasses and their
-- ramps) and releases the crab, whose chase runs the traffic, the road's
-- bends and the end; this script places what the city holds besides. The
-- bikes start on the grid at y 140000 and ride toward smaller y.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -150}
  t.level_color = {r = 255, g = 245, b = 235, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

-- A car at (x, y): vy below 0 drives with the bikes, above 0 toward them.
local function car(x, y, vy)
  colossar_3D_mobj_add({type = mobj_type.car_01, x = x, y = y, z = 0, vy = vy, health = vy > 0 and 1 or 0})
end

function level.load(t)
  -- Each player's coins and the banner over a crashed player's frame.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter})
  colossar_3D_mobj_add({type = mobj_type.vtrike_lives_status})

  -- Waves of coins and boost pads, each again after its own stretch of road.
  colossar_3D_mobj_add({type = mobj_type.vtrike_coin_spawner, y = 139000})
  colossar_3D_mobj_add({type = mobj_type.vtrike_boost_spawner, y = 135500})

  -- The morning traffic before the chase: cars the bikes overtake and cars
  -- coming the other way.
  car(-220, 137600, -8)
  car(160, 136400, -9)
  car(-40, 134800, -8)
  car(260, 133200, 6)
  car(-300, 131000, 7)
  car(120, 129400, -8)

  -- The road bends left and back before the crab comes out: the city puts
  -- its warning signs up along a bend.
  colossar_3D_mobj_add({type = mobj_type.hbend_box, y = 137000, vy = 2400, r = -100})
  colossar_3D_mobj_add({type = mobj_type.hbend_box, y = 133200, vy = 2400, r = 0})

  -- Two armed trucks hold the road, keeping ahead of the bikes and shooting
  -- back until they are shot apart.
  colossar_3D_mobj_add({type = mobj_type.vtrike_monster_truck, health = 50, x = -100, y = 131500, vx = 100})
  colossar_3D_mobj_add({type = mobj_type.vtrike_monster_truck, health = 50, x = 100, y = 131500, vx = 100, vy = 50})

  -- The tunnel: its roof over the road and a wall on either side, one slice
  -- every 100 units over 1600 units of track. The frame's tunnel search finds
  -- the roof slices, and the bikes inside the stretch before one ride dark.
  local slice = colossar_find_sprite("backgrounds/city_32")
  for k = 0, 15 do
    local y = -(3000 + k * 100)
    colossar_3D_msprite_add({sprite = slice, x = 0, y = y, z = -260, rx = 600, ry = 30, w = 1200, h = 60,
                             color = {r = 110, g = 110, b = 120}})
    colossar_3D_msprite_add({sprite = slice, x = -600, y = y, z = 0, rx = 30, ry = 260, w = 60, h = 260,
                             color = {r = 90, g = 90, b = 100}})
    colossar_3D_msprite_add({sprite = slice, x = 600, y = y, z = 0, rx = 30, ry = 260, w = 60, h = 260,
                             color = {r = 90, g = 90, b = 100}})
  end
end
