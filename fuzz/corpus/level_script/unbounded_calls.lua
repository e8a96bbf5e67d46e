colossar_3D_mobj_add({type = 1})
local s = string.rep("x", 4096) .. string.rep("", 1 << 50)
local n = s:find("x+y") or s:gsub("x", "y")
function level.config(t) end
function level.load(t) table.move({}, 1, 1 << 40, 2) end
