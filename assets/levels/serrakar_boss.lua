-- The battle machines' boss arena (level 21): scenery either side, and the
-- serrakar's spawn, which brings the machines to the beach where he stands
-- in the sea with the green warrior on his rocks.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -160}
  t.trovak = {x = 0, y = -300, z = 0}
  t.level_color = {r = 255, g = 230, b = 210, a = 255}
end

function level.load(t)
  local square = colossar_find_sprite("colossar_square")
  for row = 0, 19 do
    for side = -1, 1, 2 do
      local x = side * 420
      colossar_3D_msprite_add({sprite = square, x = x, y = -(400 + row * 200), z = 0, rx = 24, ry = 96, w = 48, h = 96,
                               color = {r = 170, g = 120, b = 110}, effect = 13})
    end
  end
  colossar_3D_mobj_add({type = mobj_type.trovak_serrakar_spawn, x = 1100, y = 22000, z = 0, tx = 1100, ty = 22000,
                        tz = -300})
end
