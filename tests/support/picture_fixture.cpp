/*
 * Gathers asset sources in a temporary folder, packs and mounts them, starts a renderer on the
 * result and reads drawn frames back. Packing takes what "in" holds at that moment, so a file
 * added later is not in the archive. The shader names recorded while gathering are loaded through
 * the mounted file system, which fixes the order: gather, mount, start the renderer, then add
 * materials. Devices and fonts are recorded as they are made, for TearDown to release.
 */
#include "picture_fixture.h"

#include <stdio.h>

#include <filesystem>
#include <system_error>

#include "asset_writers/file_out.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "packer/packer.h"

// ---- assets -----------------------------------------------------------------------------

void PictureFixture::open_assets(std::initializer_list<const char*> shaders) {
  ASSERT_TRUE(gl_test_window());
  for (const char* name : shaders) {
    shaders_.push_back(name);
    // A fatal failure returns only from the function it occurs in, so the wrapper is what stops
    // this loop too.
    ASSERT_NO_FATAL_FAILURE(copy_engine_asset(std::string("shaders/") + name + ".shader.src"));
  }
}

std::string PictureFixture::asset_dir(const std::string& name) {
  const std::string path = temp_.path("in/" + name);
  EXPECT_TRUE(fs_make_dirs(path.c_str())) << path;
  return path;
}

void PictureFixture::copy_engine_asset(const std::string& path) {
  const std::filesystem::path from = std::filesystem::path(ORRIN_ASSETS_DIR) / path, to = temp_.path("in/" + path);
  std::error_code error;
  // An empty source file fails here with its own message; a folder skips the size check and is
  // copied whole.
  if (std::filesystem::is_regular_file(from, error)) {
    ASSERT_GT(std::filesystem::file_size(from, error), 0u) << from;
  }
  // One check after the copy is enough: without the parent folder the copy fails too. No overwrite
  // option is given, so copying the same file twice is an error.
  std::filesystem::create_directories(to.parent_path(), error);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
  ASSERT_FALSE(error) << from << ": " << error.message();
}

void PictureFixture::mount_assets() {
  // The archive is written beside "in", not inside it, so it never becomes part of its own input.
  ASSERT_EQ(packer_pack(temp_.path("in").c_str(), temp_.path("assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
  ASSERT_TRUE(fs_init());
  fs_device_t* folder = fs_mount_directory(temp_.root.c_str(), nullptr);
  ASSERT_NE(folder, nullptr);
  // Recorded before the next assertion can return, so TearDown destroys the device even when
  // set-up stops halfway.
  devices_.push_back(folder);
  fs_device_t* archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  devices_.push_back(archive);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
}

void PictureFixture::mount_host_folder(const char* host, const char* name, const char* at) {
  fs_device_t* folder = fs_mount_directory(host, nullptr);
  ASSERT_NE(folder, nullptr) << host;
  devices_.push_back(folder);
  ASSERT_EQ(fs_mount(folder, name, at, FS_MOUNT_READ), 0);
}

// ---- the renderer -----------------------------------------------------------------------

void PictureFixture::start_renderer() {
  gfx_init(GFX_BACKEND_OPENGL);
  r_ = render2d_init();
  for (const std::string& name : shaders_) {
    // The source copied as "shaders/sprite.shader.src" is loaded here under its packed name,
    // "shaders/sprite.shader".
    const std::string path = "shaders/" + name + ".shader";
    ASSERT_NE(shader_load(&r_->shaders, name.c_str(), path.c_str()), nullptr) << path;
  }
}

void PictureFixture::add_materials(std::initializer_list<picture_state_t> states,
                                   std::initializer_list<picture_material_t> materials) {
  i32 index = 0;
  for (const picture_state_t& s : states) {
    const render_state_t state = render_state_make(s.blend_enable, s.src, s.dst);
    // Expected indices start at 0 on each call, so this suits a renderer that has no states or
    // materials of the test's own yet. States go first because the materials refer to them by
    // name.
    ASSERT_EQ(render_state_add(r_, s.name, &state), index++) << s.name;
  }
  index = 0;
  for (const picture_material_t& m : materials) {
    const material_t* material = material_create(r_, m.name, m.desc);
    ASSERT_NE(material, nullptr) << m.name;
    ASSERT_EQ(material->index, (u32)index++) << m.name;
  }
}

font_t* PictureFixture::load_font(const char* path) {
  font_loader_t loader = {};
  font_t* font = font_load(&loader, path);
  EXPECT_NE(font, nullptr) << path;
  if (font) fonts_.push_back(font);
  return font;
}

void PictureFixture::TearDown() {
  for (font_t* font : fonts_) font_free(font);
  // Still null when set-up stopped before the renderer was made.
  if (r_) {
    gfx_shutdown();
    render2d_destroy(r_);
  }
  // Last made goes first, so the archive is destroyed before the folder device it was opened
  // through. Testing before the decrement ends the unsigned loop at 0 and skips it for an empty
  // list.
  for (size_t i = devices_.size(); i-- > 0;) devices_[i]->ops->destroy(devices_[i]);
  fs_shutdown();
}

// ---- frames -----------------------------------------------------------------------------

picture_t PictureFixture::read_frame() {
  render2d_submit(r_);
  picture_t p;
  // The request must precede the submit, since it is served as that frame ends. The render thread
  // writes into `p`, so the pixels are complete only once gfx_wait_idle returns.
  gl_backend_read_at_end_frame(0, 0, 0, PICTURE_SIZE, PICTURE_SIZE, (u8*)p.pixels.data());
  gfx_submit_frame();
  gfx_wait_idle();
  return p;
}

// The list the frame hook draws: the hook is a plain function.
static render_list_t* s_picture_list = nullptr;

static void draw_picture_list(render2d_t* r, u32) {
  const view_desc_t v = picture_view(BLACK);
  render2d_set_view(r, &v, 0);
  render_list_sort(s_picture_list);
  render2d_execute_list(r, s_picture_list, 0);
}

picture_t PictureFixture::draw_list(render_list_t* list) {
  s_picture_list = list;
  r_->frame_hook = draw_picture_list;
  picture_t p = read_frame();
  render_list_clear(list);
  // The hook stays installed, so a test that calls read_frame directly after this sets its own
  // hook first.
  s_picture_list = nullptr;
  return p;
}

// ---- fonts ------------------------------------------------------------------------------

void write_font_files(const std::string& folder, const char* name, const font_writer_desc_t& d,
                      const std::vector<u32>& page) {
  // Checked before anything is written, because pages[0] names the image file below.
  ASSERT_FALSE(d.pages.empty());
  std::vector<u8> file;
  ASSERT_TRUE(font_writer_write(d, &file));
  ASSERT_TRUE(file_out_write((folder + "/" + name + ".fnt").c_str(), file));
  ASSERT_TRUE(font_writer_page_png((folder + "/" + d.pages[0]).c_str(), d.scale_width, d.scale_height, page));
}
