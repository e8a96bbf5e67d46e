-- The coaster (level 28): where the rollercoaster hands the ride over, a
-- track between posts.

function level.config(t)
  t.draw_distance = 3000
  t.camera = {x = 0, y = 0, z = -180}
  t.level_color = {r = 255, g = 255, b = 230, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  -- The ride's controller: the track, the cars, the crosshairs and the ride's end.
  colossar_3D_mobj_add({type = mobj_type.coaster_track, x = 0, y = 0, z = 0})
  local post = colossar_find_sprite("colossar_square")
  for row = 0, 24 do
    colossar_3D_msprite_add({sprite = post, x = -160, y = -(300 + row * 160), z = 0, rx = 6, ry = 120, w = 12, h = 120,
                             color = {r = 230, g = 80, b = 60}})
    colossar_3D_msprite_add({sprite = post, x = 160, y = -(300 + row * 160), z = 0, rx = 6, ry = 120, w = 12, h = 120,
                             color = {r = 230, g = 80, b = 60}})
  end
end
