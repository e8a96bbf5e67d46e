-- The moonshot (level 32): the finale of its stage. The heroes pose before the
-- combined robot's close-up, the camera sweeps past them and they launch as
-- rockets into a starry sky; the stage tally follows the flight.

function level.config(t)
  t.draw_distance = 6000
  t.camera = {x = 0, y = 0, z = -200}
  t.level_color = {r = 255, g = 255, b = 255, a = 255}
end

function level.load(t)
  colossar_3D_mobj_add({type = mobj_type.moonshot, x = 840, y = -1200, z = -240})
end
