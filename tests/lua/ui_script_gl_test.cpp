// A screen written in Lua: a UI document packed in the asset archive builds
// its element tree each frame, is drawn through the engine's sprite shader on
// Mesa's llvmpipe (SDL's offscreen driver) and read back pixel by pixel, and
// answers pointer input by drawing something else. Also the video library on
// a generated WebM video, and the mouse position in UI pixels.
#include <gtest/gtest.h>

#include <string>

#include "asset_writers/file_out.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "input/input.h"
#include "packer/packer.h"
#include "picture.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "temp_dir.h"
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

render_list_t* s_list = nullptr;

class UiScriptGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    ASSERT_TRUE(fs_make_dirs(temp_.path("in/shaders").c_str()));
    ASSERT_TRUE(fs_make_dirs(temp_.path("in/ui").c_str()));
    const std::string shader = host_file_text(std::string(ORRIN_ASSETS_DIR) + "/shaders/sprite.shader.src");
    ASSERT_FALSE(shader.empty());
    ASSERT_TRUE(file_out_write(temp_.path("in/shaders/sprite.shader.src").c_str(), shader.data(), shader.size()));
    const std::string menu = std::string(MENU);
    ASSERT_TRUE(file_out_write(temp_.path("in/ui/menu.lua").c_str(), menu.data(), menu.size()));
    ASSERT_EQ(packer_pack(temp_.path("in").c_str(), temp_.path("assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
    ASSERT_TRUE(fs_init());
    folder_ = fs_mount_directory(temp_.root.c_str(), nullptr);
    archive_ = fs_mount_archive(folder_, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(fs_mount(archive_, "assets", "/", FS_MOUNT_READ), 0);
    videos_ = fs_mount_directory(ORRIN_VIDEO_TEST_DIR, nullptr);
    ASSERT_NE(videos_, nullptr);
    ASSERT_EQ(fs_mount(videos_, "videos", "/video", FS_MOUNT_READ), 0);

    gfx_init(GFX_BACKEND_OPENGL);
    r_ = render2d_init();
    ASSERT_NE(shader_load(&r_->shaders, "sprite", "shaders/sprite.shader"), nullptr);
    render_state_t premultiply = render_state_make(1, GFX_BLEND_ONE, GFX_BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(render_state_add(r_, "premultiply", &premultiply), 0);
    ASSERT_NE(material_create(r_, "sprite_premultiply", {"sprite", "premultiply"}), nullptr);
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
    if (r_) {
      gfx_shutdown();
      render2d_destroy(r_);
    }
    for (fs_device_t* d : {archive_, videos_, folder_}) {
      if (d) d->ops->destroy(d);
    }
    fs_shutdown();
  }

  // Draws the world's documents and reads the picture back from the back
  // buffer's top-left corner, cleared opaque black.
  picture_t frame() {
    ui_world_draw(world_);
    s_list = list_;
    r_->frame_hook = [](render2d_t* r, u32) {
      camera2d_t cam = {};
      cam.x = PICTURE_SIZE / 2, cam.y = PICTURE_SIZE / 2, cam.width = PICTURE_SIZE, cam.height = PICTURE_SIZE;
      cam.zoom = 1;
      camera2d_compute(&cam);
      view_desc_t v;
      view_from_camera(&v, &cam, 0);
      v.clear_flags = GFX_CLEAR_COLOR;
      v.clear_colour = BLACK;
      render2d_set_view(r, &v, 0);
      render_list_sort(s_list);
      render2d_execute_list(r, s_list, 0);
    };
    render2d_submit(r_);
    picture_t p;
    gl_backend_read_at_end_frame(0, 0, 0, PICTURE_SIZE, PICTURE_SIZE, (u8*)p.pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    render2d_reset_lists(r_);
    render_list_clear(list_);
    return p;
  }

  void expect_squares(const picture_t& p, u32 left, u32 right) {
    expect_area(p, 0, 0, 32, 32, left);
    expect_area(p, 32, 32, 64, 64, right);
    expect_area(p, 32, 0, 64, 32, BLUE);
    expect_area(p, 0, 32, 32, 64, BLUE);
  }

  temp_dir_t temp_;
  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  fs_device_t* videos_ = nullptr;
  render2d_t* r_ = nullptr;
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
