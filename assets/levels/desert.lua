-- The desert of the first-person fight (level 18): a lane of dunes ahead.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.trovak = {x = 0, y = -160, z = 0}
  t.level_color = {r = 255, g = 220, b = 170, a = 255}
end

function level.load(t)
  -- The fight's boss, first in the pool so that the boss slot (0 at a level start) names it.
  colossar_3D_mobj_add({type = mobj_type.boss_blinkor_v2, x = 0, y = -2400, z = 0})
  local square = colossar_find_sprite("colossar_square")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      local x = side * 600
      colossar_3D_msprite_add({sprite = square, x = x, y = -(400 + row * 200), z = 0, rx = 48, ry = 64, w = 96, h = 64,
                               color = {r = 210, g = 170, b = 110}, effect = 13})
    end
  end
end
