-- The motorbike beach road (level 3): the time-crystal convoy. The manager
-- runs the stage (the road, its bends, traffic, asteroids, fog, tunnels and
-- billboards, the texts and the end); this script places the convoy and what
-- rides beside it. The bikes start on the grid at y 140000 and ride toward
-- smaller y.

function level.config(t)
  t.draw_distance = 3200
  t.camera = {x = 0, y = 0, z = -150}
  t.level_color = {r = 255, g = 245, b = 235, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  -- The convoy: four carriers (three on the easiest difficulty), the first
  -- waiting 20000 down the road, each later one placed 8000 ahead of the camera.
  colossar_3D_mobj_add({type = mobj_type.time_crystal_manager, x = 4, y = 120000, vy = -8000})

  -- Each player's coins and the banner over a crashed player's frame.
  colossar_3D_mobj_add({type = mobj_type.trovak_coin_counter})
  colossar_3D_mobj_add({type = mobj_type.vtrike_lives_status})

  -- Waves of coins and boost pads, each again after its own stretch of road.
  colossar_3D_mobj_add({type = mobj_type.vtrike_coin_spawner, y = 138500})
  colossar_3D_mobj_add({type = mobj_type.vtrike_boost_spawner, y = 134000})

  -- Rocks on the beach beside the road; each comes round again ahead.
  for k = 0, 5 do
    colossar_3D_mobj_add({type = mobj_type.vtrike_beach_rock, y = 139000 - k * 600})
  end

  -- Two armed trucks hold the road before the convoy, keeping ahead of the
  -- bikes and shooting back until they are shot apart.
  colossar_3D_mobj_add({type = mobj_type.vtrike_monster_truck, health = 50, x = -100, y = 128000, vx = 100})
  colossar_3D_mobj_add({type = mobj_type.vtrike_monster_truck, health = 50, x = 100, y = 128000, vx = 100, vy = 50})
end
