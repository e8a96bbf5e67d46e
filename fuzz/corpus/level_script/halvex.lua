-- Halvex (level 5): the online menu's and the speed run's backdrop, a
-- checkered plain.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -120}
  t.level_color = {r = 200, g = 230, b = 255, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local tile = colossar_find_sprite("colossar_checker")
  for row = 0, 29 do
    for col = -2, 2 do
      colossar_3D_msprite_add({sprite = tile, x = col * 180, y = -(400 + row * 200), z = 0, rx = 32, ry = 64,
                               w = 64, h = 64, color = {r = 180, g = 200, b = 255}})
    end
  end
end
