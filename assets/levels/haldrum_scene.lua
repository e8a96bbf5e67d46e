-- The headquarters scenes (levels 36 and 37): the heroes' headquarters at
-- dusk, the camera gliding down the road between its towers while the
-- episode's briefing plays (the moon cutscene object picks it by the level:
-- the first episode's setup on 36, the motorbikes' briefing on 37). Once the
-- camera has stopped the picture fades to black and the story goes on with
-- its next level. No vehicle is driven here.

function level.config(t)
  t.draw_distance = 3600
  t.camera = {x = 0, y = 0, z = -140}
  t.level_color = {r = 230, g = 200, b = 255, a = 255}
  t.level_shadow = {r = 20, g = 0, b = 40, a = 110}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local tower = colossar_find_sprite("colossar_square")
  local lamp = colossar_find_sprite("colossar_disc")
  for row = 0, 29 do
    local y = -(300 + row * 150)
    colossar_3D_msprite_add({sprite = tower, x = -360, y = y, z = 0, rx = 40, ry = 160, w = 80, h = 160,
                             color = {r = 120, g = 100, b = 170}})
    colossar_3D_msprite_add({sprite = tower, x = 360, y = y, z = 0, rx = 40, ry = 160, w = 80, h = 160,
                             color = {r = 120, g = 100, b = 170}})
    colossar_3D_msprite_add({sprite = lamp, x = -200, y = y - 75, z = -60, rx = 8, ry = 8, w = 16, h = 16,
                             color = {r = 255, g = 220, b = 140}})
    colossar_3D_msprite_add({sprite = lamp, x = 200, y = y - 75, z = -60, rx = 8, ry = 8, w = 16, h = 16,
                             color = {r = 255, g = 220, b = 140}})
  end
  -- The headquarters' front at the road's end.
  colossar_3D_msprite_add({sprite = tower, x = 0, y = -4200, z = 0, rx = 300, ry = 240, w = 600, h = 240,
                           color = {r = 90, g = 80, b = 140}})
  -- The camera's glide goes first: the closing fade takes a camera that has
  -- not moved yet as stopped.
  colossar_3D_mobj_add({type = mobj_type.scaler_camera, health = 1, y = 1200, vy = -2600, r = 1 / 240})
  colossar_3D_mobj_add({type = mobj_type.ss_cutscene_moon})
  -- The closing fade and the level change; its two title pictures stand far
  -- behind the camera, out of sight.
  colossar_3D_mobj_add({type = mobj_type.selvaine_intro_text, x = 0, y = 20000, z = -500})
end
