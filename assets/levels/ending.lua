-- The ending (level 42): the credits' backdrop, the city of the intro flown
-- over once more, then the camera pulls back from the moon, past the villain
-- queen's robot standing on it, into the ending music and the closing iris.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 30000, z = -200}  -- the pull-back reaches Y 31000 in about half a minute
  t.level_color = {r = 255, g = 210, b = 170, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local city = colossar_load_gltf("bikes_intro_city", "backgrounds")
  colossar_place_gltf({index = city, mode = 1, x = 0, y = -600, tx = 1, ty = 1, tz = 1, sx = 1, sy = 1,
                       color = {}, start_frame = 1, end_frame = 389, speed = 1})
  colossar_3D_mobj_add({type = mobj_type.moon, x = 0, y = 28000, z = -1500, r = 8})
end
