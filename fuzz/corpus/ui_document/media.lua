local world, doc = ...
local s = sound.create_sample("sfx/none.wav")
local v = sound.play_sample(s, 0.5, true)
sound.pause(v) sound.stop(v)
local film = video.create{filename = "video/none", loop = true}
video.update(film, 0.1)
local w, h = image.size(world:find_image("portraits/red"))
world:unload_image("portraits/red")
world:find_video("video/intro") world:unload_video("video/intro")
doc:set_layer(-1)
return {draw = function(w, d, ui) ui:video(film) ui:set{x = w:find_font_id("") } end}
