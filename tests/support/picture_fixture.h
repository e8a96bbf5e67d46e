// The set-up of the 2D picture tests, drawing the way the game draws: an asset
// folder in a temporary folder holding the engine's shader sources and the
// test's own fonts and banks, packed into an archive and mounted at "/"; the
// graphics front end on OpenGL in the shared offscreen window; a 2D renderer
// with the packed shaders loaded; and frames read back as pictures.
//
//     class TextGl : public PictureFixture {
//      protected:
//       void SetUp() override {
//         ASSERT_NO_FATAL_FAILURE(open_assets());  // the window and the "sprite" shader's source
//         write_font_files(asset_dir("fonts"), "blocks", block_font_desc(), page);
//         ASSERT_NO_FATAL_FAILURE(mount_assets());
//         ASSERT_NO_FATAL_FAILURE(start_renderer());
//         ASSERT_NO_FATAL_FAILURE(add_materials({{"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA}},
//                                               {{"sprite_alpha", {"sprite", "alpha"}}}));
//         // the test's fonts (load_font("fonts/blocks.fnt")) and lists
//       }
//     };
//     picture_t p = draw_list(list);  // one frame of the list through a camera
//
// A derived TearDown releases what the test made itself, then calls
// PictureFixture::TearDown, which frees the fonts it loaded, stops the
// renderer and the front end and unmounts the file system.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "asset_writers/font_writer.h"
#include "block_font.h"
#include "fs/fs.h"
#include "picture.h"
#include "render2d/render2d.h"
#include "temp_dir.h"
#include "text/font.h"

// A render state by name: blending on or off, the source and destination factors (GFX_BLEND_*).
struct picture_state_t {
  const char* name;
  u32 blend_enable, src, dst;
};
struct picture_material_t {
  const char* name;
  material_desc_t desc;  // the shader and the render state by name
};

class PictureFixture : public testing::Test {
 protected:
  void TearDown() override;

  // Makes (or finds) the offscreen window and starts the asset folder with
  // the sources "shaders/<name>.shader.src" of the engine's `shaders`.
  void open_assets(std::initializer_list<const char*> shaders = {"sprite"});
  // The asset folder's subfolder `name`, made if needed.
  std::string asset_dir(const std::string& name);
  // Copies the engine's asset file or folder `path` (below assets/) to the same place in the asset folder.
  void copy_engine_asset(const std::string& path);
  // Packs the asset folder into an archive and mounts it at "/", as the game mounts its assets.
  void mount_assets();
  // Mounts the host folder `host` as device `name` at `at`, read-only.
  void mount_host_folder(const char* host, const char* name, const char* at);
  // Starts the front end on OpenGL and the renderer, and loads the packed shaders by name.
  void start_renderer();
  // Adds the render states, then the materials, each at the index of its place in its list.
  void add_materials(std::initializer_list<picture_state_t> states,
                     std::initializer_list<picture_material_t> materials);
  // A font read through the file system, freed at TearDown; null (and a failure) when it cannot be loaded.
  font_t* load_font(const char* path);

  // Submits one frame (the renderer's frame hook draws it) and reads back the picture.
  picture_t read_frame();
  // One frame drawing `list`, sorted, through a camera on the picture, cleared
  // opaque black; the list is empty afterwards.
  picture_t draw_list(render_list_t* list);

  temp_dir_t temp_;
  render2d_t* r_ = nullptr;

 private:
  std::vector<std::string> shaders_;
  std::vector<fs_device_t*> devices_;  // in mount order
  std::vector<font_t*> fonts_;
};

// Writes the font `<name>.fnt` and its one page image `page` (RGBA, the
// desc's scale width x height, named by its first page) into `folder`.
void write_font_files(const std::string& folder, const char* name, const font_writer_desc_t& d,
                      const std::vector<u32>& page);
