-- The colossar's walk through the serrakar's rocky pass (level 31): boulders
-- either side of the track, where the colossar's stomps throw up debris.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.trovak = {x = 0, y = -160, z = 0}
  t.level_color = {r = 230, g = 190, b = 160, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  local disc = colossar_find_sprite("colossar_disc")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      local x = side * (550 + (row % 3) * 60)
      colossar_3D_msprite_add({sprite = disc, x = x, y = -(300 + row * 220), z = 0, rx = 60, ry = 90, w = 120,
                               h = 90, color = {r = 150, g = 110, b = 80}, effect = 13})
    end
  end
end
