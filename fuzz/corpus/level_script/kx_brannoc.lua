-- The cockpit fight against the villain general (level 29), right after his
-- defeat on the battle machines' stretch: the colossar's transformation, then
-- the general boxed on a straight stretch of track between two rows of
-- pylons, his fireballs thrown down its three lanes, until the power sword
-- and the button mash finish him and the tally ends the stage.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.level_color = {r = 210, g = 200, b = 230, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  -- The fight's boss, first in the pool so that the boss slot (0 at a level start) names it;
  -- its set-up names the villain general (kind 1) and hands the record to the cockpit boss.
  colossar_3D_mobj_add({type = mobj_type.boss_init, health = 100, x = 0, y = -2400, z = 0, vz = 1})
  -- The colossar's transformation; when it ends the fight starts.
  colossar_3D_mobj_add({type = mobj_type.colossar_intermission, x = 0, y = 0, z = 0})
  -- Each player's coin count and the out banner under the HUD frames, for the whole stage.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})
  local checker = colossar_find_sprite("colossar_checker")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      colossar_3D_msprite_add({sprite = checker, x = side * 520, y = -(400 + row * 250), z = 0, rx = 32, ry = 160,
                               w = 64, h = 160, color = {r = 170, g = 150, b = 190}, effect = 13})
    end
  end
end
