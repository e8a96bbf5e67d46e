-- The swordswoman's duel with the combined robot (level 30): a causeway
-- between low stones. The vexora drives the fight from the fly-in to the
-- knock-back that starts the tally.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.level_color = {r = 200, g = 225, b = 215, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  colossar_3D_mobj_add({type = mobj_type.boss_vexora, x = 0, y = -1300, z = 0})
  local disc = colossar_find_sprite("colossar_disc")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      colossar_3D_msprite_add({sprite = disc, x = side * 560, y = -(300 + row * 230), z = 0, rx = 60, ry = 90,
                               w = 120, h = 90, color = {r = 110, g = 140, b = 130}, effect = 13})
    end
  end
end
