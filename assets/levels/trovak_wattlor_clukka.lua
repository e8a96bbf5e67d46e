-- The clukka stretch of the battle machines (level 13): the machines run a
-- desert track whose ground the clukka's slams tear open, to the wattlor-clukka
-- waiting 40000 down the track.

local function ground(first_y, last_y, spacing)
  local frame = colossar_find_sprite("backgrounds/desert_texture_01")
  local row = 0
  for y = first_y, last_y, spacing do
    for column = 0, 3 do
      colossar_3D_msprite_add({sprite = frame + (row + column) % 8, x = -400 + column * 800, y = -y, z = 0, rx = 0,
                               ry = spacing, w = 800, h = spacing, color = {r = 255, g = 255, b = 255}, effect = 13})
    end
    row = row + 1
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
  ground(36000, 46000, 400)
  colossar_3D_mobj_add({type = mobj_type.boss_trovak_wattlor_clukka, x = 800, y = -40000, z = 0})
end
