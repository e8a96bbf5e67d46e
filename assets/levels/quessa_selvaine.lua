-- The villain queen's palace (levels 6 to 10): her throne hall between rows
-- of columns, the camera drifting in towards the throne while the palace
-- scene of the episode plays (the moon cutscene object picks it by the
-- level). Over the hall hang the palace's title pictures; once the camera has
-- stopped the picture fades to black and the story goes on with its next
-- level. No vehicle is driven here.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -160}
  t.level_color = {r = 255, g = 190, b = 210, a = 255}
  t.level_shadow = {r = 30, g = 0, b = 20, a = 110}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local column = colossar_find_sprite("colossar_square")
  local flame = colossar_find_sprite("colossar_disc")
  for row = 0, 24 do
    local y = -(400 + row * 220)
    for side = -1, 1, 2 do
      colossar_3D_msprite_add({sprite = column, x = side * 320, y = y, z = 0, rx = 30, ry = 220, w = 60, h = 220,
                               color = {r = 150, g = 60, b = 110}})
      colossar_3D_msprite_add({sprite = flame, x = side * 260, y = y - 110, z = -120, rx = 10, ry = 10, w = 20,
                               h = 20, color = {r = 255, g = 120, b = 60}})
    end
  end
  -- The throne at the hall's end.
  colossar_3D_msprite_add({sprite = column, x = 0, y = -5600, z = 0, rx = 120, ry = 200, w = 240, h = 200,
                           color = {r = 110, g = 30, b = 80}})
  -- The camera's move goes first: the titles take a camera that has not moved as stopped.
  colossar_3D_mobj_add({type = mobj_type.scaler_camera, health = 1, y = 2000, vy = -980, r = 1 / 240})
  colossar_3D_mobj_add({type = mobj_type.ss_cutscene_moon})
  colossar_3D_mobj_add({type = mobj_type.selvaine_intro_text, x = 0, y = 0, z = -500})
end
