-- The motorbike city at dusk (level 4): the city itself is built by the level
-- start and loops under the bikes. Two time-crystal carriers race the clock
-- down the road; 600 frames in, the crab taxi comes out and the chase is on:
-- it throws bombs and traps, barriers close the road, and the traffic comes
-- the other way. Worn down and broken, it ends the stage. Waves of coins and
-- of boost pads are laid ahead of the bikes as the road goes by.

function level.config(t)
  t.draw_distance = 3600
  t.camera = {x = 0, y = 0, z = -150}
  t.level_color = {r = 255, g = 245, b = 235, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  -- Each rider's coins under their HUD frame and the banner of a rider who crashed out.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter, x = 0, y = 0, z = 0})
  colossar_3D_mobj_add({type = mobj_type.vtrike_lives_status, x = 0, y = 0, z = 0})
  -- The medium convoy: two carriers against the clock.
  colossar_3D_mobj_add({type = mobj_type.time_crystal_manager_medium, x = 2, y = -6000, vy = -8000})
  -- The chase: the crab taxi comes out 600 frames after the start.
  colossar_3D_mobj_add({type = mobj_type.dromble_init})
  -- The pickups: a wave of coins every 18000 of road from just past the grid,
  -- a wave of boost pads every 14400 from a little further on.
  colossar_3D_mobj_add({type = mobj_type.vtrike_coin_spawner, x = 0, y = 138000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.vtrike_boost_spawner, x = 0, y = 132000, z = 0})
end
