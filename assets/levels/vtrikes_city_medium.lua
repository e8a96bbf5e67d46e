-- The motorbike city (level 4): only its configuration; the city itself is
-- built by the level start.

function level.config(t)
  t.draw_distance = 3600
  t.camera = {x = 0, y = 0, z = -150}
  t.level_color = {r = 255, g = 245, b = 235, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  -- The medium convoy: two carriers against the clock.
  colossar_3D_mobj_add({type = mobj_type.time_crystal_manager_medium, x = 2, y = -6000, vy = -8000})
  -- The chase: the crab taxi comes out 600 frames after the start.
  colossar_3D_mobj_add({type = mobj_type.dromble_init})
end
