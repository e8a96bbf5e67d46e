-- The motorbike city (level 1): its configuration and a tunnel stretch; the
-- rest of the city is built by the level start.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -150}
  t.level_color = {r = 255, g = 245, b = 235, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

-- The tunnel: its roof over the road and a wall on either side, one slice
-- every 100 units over 1600 units of track. The frame's tunnel search finds
-- the roof slices, and the bikes inside the stretch before one ride dark.
function level.load(t)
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
