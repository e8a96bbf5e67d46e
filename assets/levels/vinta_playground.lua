-- The free-camera playground (level 22): rows of scenery either side of the
-- track for the arrows to fly the camera past.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -160}
  t.trovak = {x = 0, y = -300, z = 0}
  t.level_color = {r = 255, g = 255, b = 255, a = 255}
end

function level.load(t)
  local square = colossar_find_sprite("colossar_square")
  for row = 0, 29 do
    for side = -1, 1, 2 do
      local x = side * 360
      colossar_3D_msprite_add({sprite = square, x = x, y = -(300 + row * 150), z = 0, rx = 24, ry = 96, w = 48, h = 96,
                               color = {r = 120, g = 150, b = 200}, effect = 13})
    end
  end
end
