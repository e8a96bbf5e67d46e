// A screen written in Lua: a UI document packed in the asset archive builds
// its element tree each frame, is drawn through the engine's sprite shader on
// Mesa's llvmpipe (SDL's offscreen driver) and read back pixel by pixel, and
// answers pointer input by drawing something else. Also the video library on
// a generated WebM video, and the mouse position in UI pixels.
#include <gtest/gtest.h>

#include <string>

#include "asset_writers/file_out.h"
#include "gfx/gfx.h"
#include "input/input.h"
#include "picture_fixture.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "ui/ui.h"
#include "ui_script/ui_script.h"

namespace {

// Two 32-pixel squares on a blue ground; a click on one turns it green.
const char* const MENU = R"(
local world, document = ...
local selected = nil
return {
  draw = function(w, d, ui)
    ui:rect({b = 255}, {w = 64, h = 64})
    ui:group{w = 32, h = 32} ui:set_tag("left")
    ui:children_begin()
      ui:rect(selected == "left" and {g = 255} or {r = 255})
    ui:children_end()
    ui:group{w = 32, h = 32, x = 32, y = 32} ui:set_tag("right")
    ui:children_begin()
      ui:rect(selected == "right" and {g = 255} or {r = 255, g = 255})
    ui:children_end()
  end,
  mouse_event = function(w, d, type, e)
    if (type == "click" or type == "mousedown") and e.tag then selected = e.tag end
  end,
}
)";

class UiScriptGl : public PictureFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_assets());
    const std::string menu = std::string(MENU);
    ASSERT_TRUE(file_out_write((asset_dir("ui") + "/menu.lua").c_str(), menu.data(), menu.size()));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(mount_host_folder(ORRIN_VIDEO_TEST_DIR, "videos", "/video"));
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    ASSERT_NO_FATAL_FAILURE(add_materials({{"premultiply", 1, GFX_BLEND_ONE, GFX_BLEND_INV_SRC_ALPHA}},
                                          {{"sprite_premultiply", {"sprite", "premultiply"}}}));
    list_ = render_list_create(1024, 1 << 18, nullptr);

    ui_world_desc_t desc = {};
    desc.renderer = r_;
    desc.render_queue = list_;
    desc.size = {(f32)PICTURE_SIZE, (f32)PICTURE_SIZE};
    world_ = ui_world_create(&desc);
    ASSERT_NE(world_, nullptr);
  }

  void TearDown() override {
    ui_world_destroy(world_);
    if (list_) render_list_destroy(list_);
    PictureFixture::TearDown();
  }

  // Draws the world's documents and reads the picture back from the back
  // buffer's top-left corner, cleared opaque black.
  picture_t frame() {
    ui_world_draw(world_);
    picture_t p = draw_list(list_);
    render2d_reset_lists(r_);
    return p;
  }

  void expect_squares(const picture_t& p, u32 left, u32 right) {
    expect_area(p, 0, 0, 32, 32, left);
    expect_area(p, 32, 32, 64, 64, right);
    expect_area(p, 32, 0, 64, 32, BLUE);
    expect_area(p, 0, 32, 32, 64, BLUE);
  }

  render_list_t* list_ = nullptr;
  ui_world_t* world_ = nullptr;
};

TEST_F(UiScriptGl, ALuaScreenIsDrawnAndAnswersClicks) {
  ui_document_t* menu = ui_world_load_document(world_, "menu", "ui/menu.lua");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(frame().at(5, 5), BLACK) << "a document is hidden until shown";
  ui_document_show(menu);
  frame();  // the first frame resolves the elements the clicks hit
  expect_squares(frame(), RED, YELLOW);
  ui_world_pointer(world_, "click", 10, 12, 1);
  expect_squares(frame(), GREEN, YELLOW);
  ui_world_pointer(world_, "click", 40, 50, 1);
  expect_squares(frame(), RED, GREEN);
  ui_world_pointer(world_, "click", 40, 10, 1);  // the ground has no name: nothing is hit
  expect_squares(frame(), RED, GREEN);
}

// The input module's mouse reaches the documents in UI pixels.
TEST_F(UiScriptGl, TheMouseOfTheInputSnapshotPressesASquare) {
  ui_document_t* menu = ui_world_load_document(world_, "menu", "ui/menu.lua");
  ASSERT_NE(menu, nullptr);
  ui_document_show(menu);
  frame();
  const u64 client = platform_client_size();
  ASSERT_NE(client, 0u);
  static input_t input;
  input.previous_mouse = {};
  input.mouse.x = 40 * (i32)(u32)client / PICTURE_SIZE;  // (40, 50) in UI pixels: the right square
  input.mouse.y = 50 * (i32)(client >> 32) / PICTURE_SIZE;
  input.mouse.buttons = 1;
  input_t* saved = s_input;
  s_input = &input;
  ui_world_input(world_);
  s_input = saved;
  expect_squares(frame(), RED, GREEN);
}

// The mouse in client pixels, scaled to the document's UI size.
TEST_F(UiScriptGl, MousePositionInUiPixels) {
  ui_document_t* menu = ui_world_load_document(world_, "menu", "ui/menu.lua");
  ASSERT_NE(menu, nullptr);
  const u64 client = platform_client_size();
  ASSERT_NE(client, 0u);
  menu->ui->size = {480, 270};
  static input_t input;
  input.mouse.x = (i32)(u32)client / 2;
  input.mouse.y = (i32)(client >> 32) / 2;
  input_t* saved = s_input;
  s_input = &input;
  lua_State* L = world_->lua;
  ASSERT_EQ(luaL_loadstring(L, "local x, y = (...):find_document('menu'):mouse_pos() return x * 1000 + y"), LUA_OK);
  lua_getfield(L, LUA_REGISTRYINDEX, "g_world");
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tointeger(L, -1), 240 * 1000 + 135);
  lua_pop(L, 1);
  s_input = saved;
}

TEST_F(UiScriptGl, VideosMadeByScripts) {
  lua_State* L = world_->lua;
  const char* code = R"(
    local v = video.create{filename = "video/colours_vp8", autostart = false, volume = 2}
    local a = (video.is_done(v) and "done" or "playing") .. " " .. (video.get_paused(v) and "paused" or "running")
    video.set_paused(v, 1) video.set_paused(v, 0)
    local b = video.get_paused(v) and "paused" or "running"
    local seconds = video.get_duration(v)
    video.destroy(v)
    video.destroy(v)
    local missing = video.create{filename = "video/none"}
    kept = video.create{filename = "video/colours_vp8"}  -- destroyed with the world
    return a .. " " .. b .. " " .. (seconds > 0 and "long" or "empty") .. " " ..
           (video.is_done(v) and "done" or "playing") .. " " .. video.get_time(v) .. " " ..
           (video.is_done(missing) and "none" or "?")
  )";
  ASSERT_EQ(luaL_loadstring(L, code), LUA_OK);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "playing paused running long done 0.0 none");
  lua_pop(L, 1);
}

}  // namespace
