local world, doc = ...
local selected = "none"
return {
  update = function(w, d, dt) end,
  draw = function(w, d, ui)
    ui:rect({b = 255}, {w = "100%", h = 1.0})
    ui:group{w = 32, h = 32, x = 8, y = 8, anchor = {"center", 0}}
    ui:set_tag("left") ui:set_nav(true)
    ui:children_begin()
      ui:rect(selected == "left" and {g = 255} or {r = 255})
      ui:rect_set_border({a = 255}, 2, "outside")
      ui:text("Start", "font", {text_align = {"left", "top"}, fit_width = true})
    ui:children_end()
    ui:canvas({40, 30}) ui:canvas_children_begin() ui:rect_gradient({r = 1}, {g = 2}) ui:canvas_children_end()
    ui:sprite("cursor", {effect = "glow"})
    local i = ui:find_element("left")
    local x, y = ui:get_position(i)
    ui:navigate(i, "right")
  end,
  mouse_event = function(w, d, type, e) if e.tag then selected = e.tag end end,
  event = {visibility = function(w, d, arg) w:trigger_event("seen", arg) end},
}
