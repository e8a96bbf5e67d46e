-- Haldrum (level 35): the main menu's backdrop, the heroes' headquarters
-- under a scrolling dusk sky, beside a road between rows of towers; the
-- headquarters object holds the camera and flies it off on the menu's cue.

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
  for row = 0, 39 do
    local y = -(300 + row * 150)
    colossar_3D_msprite_add({sprite = tower, x = -360, y = y, z = 0, rx = 40, ry = 160, w = 80, h = 160,
                             color = {r = 120, g = 100, b = 170}})
    colossar_3D_msprite_add({sprite = tower, x = 360, y = y, z = 0, rx = 40, ry = 160, w = 80, h = 160,
                             color = {r = 120, g = 100, b = 170}})
    colossar_3D_msprite_add({sprite = lamp, x = -200, y = y - 75, z = -60, rx = 8, ry = 8, w = 16, h = 16,
                             color = {r = 255, g = 220, b = 140}})
  end
  colossar_3D_mobj_add({type = mobj_type.haldrum})
end
