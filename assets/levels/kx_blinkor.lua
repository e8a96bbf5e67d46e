-- The cockpit fight against the blinkor (level 19): the machines, joined
-- into the colossar after the desert arch, box the eye monster in a corridor
-- of pillars. The fight runs from the robot's transformation through the
-- pilots' turns and the power sword to the tally.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.trovak = {x = 0, y = -160, z = 0}
  t.level_color = {r = 200, g = 210, b = 255, a = 255}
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
  local checker = colossar_find_sprite("colossar_checker")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      local x = side * 500
      colossar_3D_msprite_add({sprite = checker, x = x, y = -(400 + row * 250), z = 0, rx = 32, ry = 160, w = 64,
                               h = 160, color = {r = 150, g = 150, b = 190}, effect = 13})
    end
  end
end
