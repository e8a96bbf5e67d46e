/*
 * Builds a small sprite bank in memory, writes it to a temporary folder, mounts that folder and
 * loads the bank into a fixed renderer slot, then stores and draws a tree-lined road with it. The
 * start comes first, because the store and the frame look up their sprites by name in the bank it
 * selects. The store fills the scenery lists once, and each frame draws from them through the
 * current camera.
 */
#include "vehicle_scene.h"

#include <string.h>

#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/sprite_writer.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "render2d/sprite_file.h"
#include "temp_dir.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_state.h"

namespace {

// Channels are not masked, so a value above 255 would spill into the next one.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

struct image_t {
  u32 w, h;
  std::vector<u8> px;
  // Zero filled, so pixels that are never set stay fully transparent, as around the tree.
  image_t(u32 width, u32 height) : w(width), h(height), px((size_t)width * height * 4, 0) {}
  void set(u32 x, u32 y, u32 c) { memcpy(&px[((size_t)y * w + x) * 4], &c, 4); }
};

// White "blank"; a green tree over a brown trunk on a transparent ground; a
// grey road with a white dash down its middle.
bool write_bank(const std::string& path) {
  image_t blank(8, 8), tree(32, 64), road(32, 32);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 8; ++x) blank.set(x, y, 0xFFFFFFFFu);
  for (u32 y = 0; y < 48; ++y) {
    // Widens by a pixel each side every three rows: row 0 fills columns 15 and 16, row 47 has half
    // 16 and fills 0 to 31, the whole width.
    const u32 half = 1 + y / 3;
    for (u32 x = 16 - half; x < 16 + half; ++x) tree.set(x, y, rgba(40, 170, 60, 255));
  }
  for (u32 y = 48; y < 64; ++y)
    for (u32 x = 13; x < 19; ++x) tree.set(x, y, rgba(110, 70, 30, 255));
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 0; x < 32; ++x) road.set(x, y, (x == 15 || x == 16) && y < 16 ? 0xFFFFFFFFu : rgba(90, 90, 90, 255));
  // The sources point into the images' pixels, so the images must live until the write is done.
  const sprite_source_t sources[] = {{"blank", 8, 8, blank.px.data()},
                                     {"tree", 32, 64, tree.px.data()},
                                     {"road", 32, 32, road.px.data()}};
  std::vector<u8> file;
  return sprite_writer_write(sources, 3, 128, &file, nullptr) && file_out_write(path.c_str(), file);
}

bool load_bank() {
  static temp_dir_t folder;
  if (!write_bank(folder.path("scene.sprite"))) return false;
  fs_device_t* device = fs_mount_directory(folder.root.c_str(), nullptr);
  if (!device || fs_mount(device, "vehicle_scene", "vehicle_scene", FS_MOUNT_READ) != 0) return false;
  render2d_t* r = s_draw.renderer;
  // An occupied slot is a failure, so another bank is never replaced.
  if (!r || r->sprite_banks[VEHICLE_SCENE_BANK]) return false;
  sprite_file_desc_t desc = {"vehicle_scene/scene.sprite", nullptr, 0, r->samplers[2]};
  r->sprite_banks[VEHICLE_SCENE_BANK] = sprite_file_load(&desc);
  return r->sprite_banks[VEHICLE_SCENE_BANK] != nullptr;
}

}  // namespace

bool vehicle_scene_start() {
  // Runs on the first call only, and a failure is remembered too; everything below is set afresh
  // on each call.
  static bool loaded = load_bank();
  if (!loaded) return false;
  vehicle_state_init();
  scenery_init();
  ss_sprite_bank = VEHICLE_SCENE_BANK;
  s_mcam[0].pitch = s_mcam[1].pitch = -135;
  s_mcam[0].z = VEHICLE_SCENE_CAMERA_Z;
  ss_draw_distance = 4000;
  ss_fog_scale = 1;
  ss_scenery_subpixel = 1;
  if (material_t* fog = material_find(s_draw.renderer, "color_overlay")) {
    material_set_vec3(fog, "u_solid_color", (f32)(VEHICLE_SCENE_FOG & 255) / 255, (f32)(VEHICLE_SCENE_FOG >> 8 & 255) / 255,
                      (f32)(VEHICLE_SCENE_FOG >> 16 & 255) / 255);
  }
  return true;
}

void vehicle_scene_store(i32 trees, f32 spacing) {
  msprite_lists_reset();
  const i32 tree = (i32)sprite_bank_find(ss_sprite_bank, "tree");
  for (i32 i = 0; i < trees; ++i) {
    // Trees 0 and 1 stand at x -220 and 220, both at y -spacing; each pair moves out by 30 up to
    // 340, and the sixth starts again at 220.
    const f32 side = i % 2 ? 1.0f : -1.0f;
    const f32 x = side * (220.0f + (f32)(i / 2 % 5) * 30.0f);
    const f32 y = -spacing * (f32)(i / 2 + 1);
    ss_draw_scaled_sprite(ss_sprite_bank, tree, 0, 0, x, y, 0, 30, 120, 60, 120, 0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
  }
  ss_rewind_refresh_scenery();
}

void vehicle_scene_frame() {
  // Anything already queued here is dropped, so extra drawing must follow this call.
  render_list_clear(render_queue_get(3));
  render_list_clear(render_queue_get(4));
  // The sky behind everything: the mode's render target keeps what earlier frames left.
  draw_rect_outline(4, SS_EFFECT_PLAIN, 65535, 0, 0, 480, 270, 1, 0xFF000000u | VEHICLE_SCENE_SKY);
  const i32 c = mcam_active_index() ? 1 : ss_active_cam_index;
  msprite_draw_all(c);
  // The road in stretches of 400 units from just ahead of the camera, each
  // 40 units into the next: a stretch leaves its last piece or two undrawn.
  const i32 road = (i32)sprite_bank_find(ss_sprite_bank, "road");
  const f32 ycam = s_mcam[mcam_active_index()].y;
  // The last stretch, k = 10, runs from ycam - 3601 to ycam - 4001, just past the draw distance of
  // 4000.
  for (i32 k = 0; k < 11; ++k) {
    const f32 near = ycam - 1 - 360.0f * (f32)k;
    ss_draw_depth_strip(road, SS_EFFECT_PLAIN, 40, -150, near, 0, 150, near - 400, 0, 0xFFFFFFFFu, 0);
  }
}
