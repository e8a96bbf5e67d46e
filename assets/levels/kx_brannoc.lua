-- The villain general's duel with the combined robot (level 29): a straight
-- stretch of track between two rows of pylons. The general drives the fight
-- from the fly-in to the knock-back that starts the tally.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.level_color = {r = 210, g = 200, b = 230, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  colossar_3D_mobj_add({type = mobj_type.boss_brannoc_v2, x = 0, y = -1300, z = 0})
  local checker = colossar_find_sprite("colossar_checker")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      colossar_3D_msprite_add({sprite = checker, x = side * 520, y = -(400 + row * 250), z = 0, rx = 32, ry = 160,
                               w = 64, h = 160, color = {r = 170, g = 150, b = 190}, effect = 13})
    end
  end
end
