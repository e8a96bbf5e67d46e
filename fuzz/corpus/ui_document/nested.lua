local world, doc = ...
local other = world:find_document("child")
if not other then other = world:create_document("child", "ui/doc.lua", 16, 4096) end
return {draw = function(w, d, ui) ui:children_end() end, event = {}}
