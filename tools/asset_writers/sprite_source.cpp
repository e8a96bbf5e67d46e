// Sprite lists: reading the list and its images, then the sprite writer.
#include "asset_writers/sprite_source.h"

#include <stdlib.h>
#include <string.h>

#include "asset_writers/sprite_writer.h"
#include "fs/fs.h"

#define STBI_NO_STDIO
#include <stb/stb_image.h>  // the implementation is the engine's (texture files)

// Turns a JSON sprite list and its images into a sprite file, and works out the paths that belong
// to such a list. The conversion reads the list's settings, decodes each image to RGBA8 pixels
// held in memory, hands them to the sprite writer in list order, then frees them on success and
// failure alike. The list's own path supplies the folder for its images, both when they are read
// and when they are named for the packer.
static const char k_sprite_suffix[] = ".sprites.json";

bool sprite_source_is_source(const std::string& path) {
  u64 n = sizeof k_sprite_suffix - 1;
  // The path must be longer than the suffix, so a bare ".sprites.json" is refused and the
  // subtraction cannot wrap.
  return path.size() > n && path.compare(path.size() - n, n, k_sprite_suffix) == 0;
}

std::string sprite_source_packed_path(const std::string& source_path) {
  // Needs a path that passed sprite_source_is_source; one shorter than the suffix would wrap the
  // length. "ui/hud.sprites.json" gives "ui/hud.sprite".
  return source_path.substr(0, source_path.size() - (sizeof k_sprite_suffix - 1)) + ".sprite";
}

// A whole file through the engine's file system; empty when it cannot be read.
static std::vector<u8> sprite_source_read(const std::string& path) {
  std::vector<u8> data;
  u32 h = fs_open(path.c_str(), FS_READ);
  if (!h) return data;
  i64 size = fs_size(h);
  // Stays below 2 GiB because the decoder takes the length as an int.
  if (size > 0 && size < (1ll << 31)) {
    data.resize((u64)size);
    // A short read counts as a failure, so half an image never reaches the decoder.
    if (fs_read(h, data.data(), (u64)size) != (u64)size) data.clear();
  }
  fs_close(h);
  return data;
}

// `rgba` comes from stb_image and has no destructor to free it; sprite_source_convert does so in
// its last loop.
struct sprite_source_image_t {
  std::string name;
  u8* rgba;
  int width, height;
  bool trim;
};

// The folder of a list's images, with its '/': where the list itself is.
static std::string sprite_source_folder(const std::string& list_path) {
  u64 slash = list_path.rfind('/');
  return slash == std::string::npos ? "" : list_path.substr(0, slash + 1);
}

std::vector<std::string> sprite_source_images(const json_ref_t& list, const std::string& list_path) {
  std::vector<std::string> images;
  json_ref_t sprites = json_ref_at_key(list, "sprites");
  for (i32 i = 0, count = json_ref_size(sprites); i < count; ++i) {
    const char* image = json_ref_as_string(json_ref_at_key(json_ref_at_index(sprites, i), "image"), nullptr);
    if (image) images.push_back(sprite_source_folder(list_path) + image);
  }
  return images;
}

bool sprite_source_convert(const json_ref_t& list, const std::string& list_path, std::vector<u8>* file,
                           std::string* error) {
  std::string folder = sprite_source_folder(list_path);
  i32 atlas_size = json_ref_as_int(json_ref_at_key(list, "atlas_size"), 256);
  bool trim_all = json_ref_as_bool(json_ref_at_key(list, "trim"), 0) != 0;
  json_ref_t sprites = json_ref_at_key(list, "sprites");
  i32 count = json_ref_size(sprites);
  if (atlas_size <= 0 || atlas_size > 4096) {
    *error = "atlas_size must be 1 to 4096";
    return false;
  }
  if (count <= 0) {
    *error = "no sprites listed";
    return false;
  }

  std::vector<sprite_source_image_t> images;
  bool good = true;
  for (i32 i = 0; i < count && good; ++i) {
    json_ref_t entry = json_ref_at_index(sprites, i);
    const char* name = json_ref_as_string(json_ref_at_key(entry, "name"), nullptr);
    const char* image = json_ref_as_string(json_ref_at_key(entry, "image"), nullptr);
    if (!name || !image) {
      *error = "sprite " + std::to_string(i) + " needs a \"name\" and an \"image\"";
      // Failures leave the loop through `good` instead of returning, so the images decoded so far
      // still reach the freeing loop.
      good = false;
      break;
    }
    std::vector<u8> bytes = sprite_source_read(folder + image);
    int width = 0, height = 0, channels = 0;
    u8* rgba = bytes.empty() ? nullptr
                             : stbi_load_from_memory(bytes.data(), (int)bytes.size(), &width, &height, &channels, 4);
    if (!rgba) {
      *error = "cannot read or decode " + folder + image;
      good = false;
      break;
    }
    images.push_back({name, rgba, width, height, json_ref_as_bool(json_ref_at_key(entry, "trim"), trim_all) != 0});
  }

  if (good) {
    std::vector<sprite_source_t> sources;
    // Names and pixels are borrowed from `images`, which must stay unchanged until the writer is
    // done. Both lists share one order, so `bad` indexes either.
    for (const sprite_source_image_t& i : images) sources.push_back({i.name.c_str(), (u32)i.width, (u32)i.height, i.rgba, i.trim});
    u32 bad = 0;
    good = sprite_writer_write(sources.data(), (u32)sources.size(), (u32)atlas_size, file, &bad);
    if (!good) {
      *error = bad < sources.size() ? "sprite \"" + images[bad].name + "\": no name, a repeated name or larger than an atlas"
                                    : "the sprite file does not fit";
    }
  }
  for (sprite_source_image_t& i : images) stbi_image_free(i.rgba);
  return good;
}
