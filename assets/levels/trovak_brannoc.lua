-- The brannoc stretch of the battle machines (level 12): the machines glide
-- in from the level start's raised camera along a track lined with rock
-- walls, ride the underground base's elevator 20000 down the track and fight
-- in its hall, then drive on to the trovak-brannoc, who waits 40000 down.
-- Three missile power-ups hang over the middle of the track before the base:
-- a missile locked on one of the hall's nodes takes far more from it than a
-- plain shot.

local function walls(first_y, rows, spacing)
  for row = 0, rows - 1 do
    local y = -(first_y + row * spacing)
    for side = 0, 1 do
      local x = -200 + side * 2000
      colossar_3D_msprite_add({sprite = colossar_find_sprite("colossar_square"), x = x, y = y, z = 0, rx = 40,
                               ry = 160, w = 80, h = 160, color = {r = 170, g = 120, b = 80}, effect = 13})
    end
  end
end

function level.config(t)
  t.draw_distance = 4000
  t.camera = {x = 800, y = 0, z = -160}
  t.trovak = {x = 800, y = -300, z = 0}
  t.level_color = {r = 255, g = 230, b = 200, a = 255}
  t.level_shadow = {r = 0, g = 0, b = 0, a = 96}
  t.level_bkg = "backgrounds/desert_03"
end

function level.load(t)
  walls(400, 30, 250)
  for k = 0, 2 do
    colossar_3D_mobj_add({type = mobj_type.trovak_ring, health = 1, x = 800, y = -(12000 + 2000 * k), z = -80})
  end
  colossar_3D_mobj_add({type = mobj_type.underground_base, x = 800, y = -20000, z = 0})
  colossar_3D_mobj_add({type = mobj_type.boss_trovak_brannoc, x = 800, y = -40000, z = 0})
end
