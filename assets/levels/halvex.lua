-- Halvex (level 5): the heroes' stage where a new story picks its heroes and
-- difficulty, and the online menu's and the speed run's backdrop, a checkered
-- plain. Its map is the level select's: a node for each stage start of the
-- story, a cross of the first five and then a road zigzagging right, down
-- and back left.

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
  create_map_node({node = 4, x = 340, y = 135, up = -1, down = -1, left = 0, right = 5})
  create_map_node({node = 5, x = 410, y = 200, up = -1, down = -1, left = 4, right = 6})
  create_map_node({node = 6, x = 480, y = 135, up = -1, down = -1, left = 5, right = 7})
  create_map_node({node = 7, x = 550, y = 200, up = -1, down = -1, left = 6, right = 8})
  create_map_node({node = 8, x = 610, y = 135, up = -1, down = 9, left = 7, right = -1})
  create_map_node({node = 9, x = 610, y = 260, up = 8, down = -1, left = 10, right = -1})
  create_map_node({node = 10, x = 540, y = 320, up = -1, down = -1, left = 11, right = 9})
  create_map_node({node = 11, x = 470, y = 260, up = -1, down = -1, left = 12, right = 10})
  create_map_node({node = 12, x = 400, y = 320, up = -1, down = -1, left = 13, right = 11})
  create_map_node({node = 13, x = 330, y = 260, up = -1, down = -1, left = -1, right = 12})
  colossar_3D_mobj_add({type = mobj_type.character_select})
  colossar_3D_mobj_add({type = mobj_type.level_select, x = 800, y = 4850, z = -150, vx = 800, vy = 4850, vz = -150})
end
