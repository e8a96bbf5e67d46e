-- The dragon's cockpit fight (level 31): the battle machines, joined into the
-- colossar after the serrakar's beach, box the dragon machine in the rocky
-- pass behind the shore. It launches missile volleys down the lanes in place
-- of thrown eyes; beaten, it plays the story's next cutscene, with no tally.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -535}
  t.trovak = {x = 0, y = -160, z = 0}
  t.level_color = {r = 230, g = 190, b = 160, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
end

function level.load(t)
  -- The fight's boss, first in the pool so that the boss slot (0 at a level start) names it;
  -- its set-up names the dragon machine (kind 3) and hands the record to the cockpit boss.
  -- Its health counts down by the punches landed inside the combo window.
  colossar_3D_mobj_add({type = mobj_type.boss_init, health = 100, x = 0, y = -2400, z = 0, vz = 3})
  -- The colossar's transformation; when it ends the fight starts.
  colossar_3D_mobj_add({type = mobj_type.colossar_intermission, x = 0, y = 0, z = 0})
  -- Each player's coins under their HUD frame and the banner of a player who is out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.trovak_lives_status, x = 0, y = 0, z = 0})
  -- Boulders either side of the pass (the fight stands on x 1000), where the stomps throw up debris.
  local disc = colossar_find_sprite("colossar_disc")
  for row = 0, 39 do
    for side = -1, 1, 2 do
      local x = 1000 + side * (550 + (row % 3) * 60)
      colossar_3D_msprite_add({sprite = disc, x = x, y = -(300 + row * 220), z = 0, rx = 60, ry = 90, w = 120,
                               h = 90, color = {r = 150, g = 110, b = 80}, effect = 13})
    end
  end
end
