-- Halvex (level 5): the heroes' stage where a new story picks its heroes and
-- difficulty, and the online menu's and the speed run's backdrop, a checkered
-- plain. The map's nodes run in a cross, as on the level select.

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 0, y = 0, z = -120}
  t.level_color = {r = 200, g = 230, b = 255, a = 255}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  local tile = colossar_find_sprite("colossar_checker")
  for row = 0, 29 do
    for col = -2, 2 do
      colossar_3D_msprite_add({sprite = tile, x = col * 180, y = -(400 + row * 200), z = 0, rx = 32, ry = 64,
                               w = 64, h = 64, color = {r = 180, g = 200, b = 255}})
    end
  end
  create_map_node({node = 0, x = 240, y = 135, up = 1, down = 2, left = 3, right = 4})
  create_map_node({node = 1, x = 240, y = 70, up = -1, down = 0, left = -1, right = -1})
  create_map_node({node = 2, x = 240, y = 200, up = 0, down = -1, left = -1, right = -1})
  create_map_node({node = 3, x = 140, y = 135, up = -1, down = -1, left = -1, right = 0})
  create_map_node({node = 4, x = 340, y = 135, up = -1, down = -1, left = 0, right = -1})
  colossar_3D_mobj_add({type = mobj_type.character_select})
  colossar_3D_mobj_add({type = mobj_type.level_select, x = 800, y = 4850, z = -150, vx = 800, vy = 4850, vz = -150})
end
