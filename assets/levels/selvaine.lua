-- Selvaine (level 34): the story's first level and game over's backdrop, a
-- track through rocks with the bunker ahead. The camera flies in past the
-- first of two title pictures and stops before the second, and the titles
-- fade the screen to black and move on to the next story level.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -160}
  t.trovak = {x = 0, y = -300, z = 0}
  t.level_color = {r = 255, g = 230, b = 200, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local rock = colossar_find_sprite("colossar_disc")
  for row = 0, 29 do
    local y = -(400 + row * 250)
    colossar_3D_msprite_add({sprite = rock, x = -380 + (row % 3) * 20, y = y, z = 0, rx = 30, ry = 60, w = 60,
                             h = 60, color = {r = 170, g = 130, b = 90}})
    colossar_3D_msprite_add({sprite = rock, x = 380 - (row % 4) * 15, y = y - 120, z = 0, rx = 30, ry = 60,
                             w = 60, h = 60, color = {r = 170, g = 130, b = 90}})
  end
  for i = 0, 4 do
    colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 3, x = -150 + i * 75, y = -(1500 + i * 400),
                          vx = 40, vy = 40, vz = 40})
  end
  local bunker = colossar_load_gltf("bunker", "backgrounds")
  colossar_place_gltf({index = bunker, mode = 1, x = 0, y = -5200, tx = 1, ty = 1, tz = 1, sx = 1, sy = 1,
                       color = {}, end_frame = 59, speed = 1})
  -- The camera's move goes first: the titles take a camera that has not moved as stopped.
  colossar_3D_mobj_add({type = mobj_type.scaler_camera, health = 0, y = 2000, vy = -980, r = 1 / 240})
  colossar_3D_mobj_add({type = mobj_type.selvaine_intro_text, x = 0, y = 0, z = -500})
end
