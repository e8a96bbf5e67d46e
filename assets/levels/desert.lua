-- The desert of the cockpit fight (level 18): the machines, joined into the
-- colossar at the end of the wattlor-clukka stretch, box the eye monster on a
-- lane of dunes. The fight runs from the robot's transformation through the
-- pilots' turns and the power sword to the tally.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.trovak = {x = 0, y = -160, z = 0}
  t.level_color = {r = 255, g = 220, b = 170, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  -- The fight's boss, first in the pool so that the boss slot (0 at a level start) names it;
  -- its set-up names the eye monster (kind 0) and hands the record to the cockpit boss.
  -- Its health counts down by the punches landed inside the combo window.
  colossar_3D_mobj_add({type = mobj_type.boss_init, health = 100, x = 0, y = -2400, z = 0, vz = 0})
  -- The colossar's transformation; when it ends the fight starts.
  colossar_3D_mobj_add({type = mobj_type.colossar_intermission, x = 0, y = 0, z = 0})
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})
  -- Dunes along both sides of the lane (the fight stands on x 1000), lower and farther out by turns.
  local square = colossar_find_sprite("colossar_square")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      local x = 1000 + side * (600 + (row % 3) * 120)
      local h = 64 + (row % 2) * 32
      colossar_3D_msprite_add({sprite = square, x = x, y = -(400 + row * 200), z = 0, rx = 48, ry = h, w = 96, h = h,
                               color = {r = 210, g = 170, b = 110}, effect = 13})
    end
  end
end
