#include "asset_writers/grell_anim_writer.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

struct frame_t {
  const char* pose;  // stand, strike, air, down
  int ticks;
  bool hit;
  std::vector<const char*> tags;
  bool grab;  // a "grab" anchor at the hands
};

struct anim_t {
  std::string name;
  bool loops;
  std::vector<frame_t> frames;
};

// The smaller grells' reach matches their 45 px line-up; the megas' their 80.
const int k_small_hit_width = 42;
const int k_mega_hit_width = 76;

std::vector<frame_t> still(const char* pose, int ticks) { return {{pose, ticks, false, {}, false}}; }
std::vector<frame_t> blow() {
  return {{"stand", 4, false, {}, false}, {"strike", 6, true, {}, false}, {"stand", 4, false, {}, false}};
}
std::vector<frame_t> knockdown() {
  return {{"air", 6, true, {"rising"}, false},
          {"air", 6, true, {"falling"}, false},
          {"down", 12, true, {"landing"}, false},
          {"down", 6, false, {}, false}};
}

std::vector<anim_t> small_grell_anims() {
  std::vector<anim_t> out;
  // Names every one of the three has: suffix, loops, frames.
  struct row_t {
    const char* suffix;
    bool loops;
    std::vector<frame_t> frames;
  };
  const std::vector<row_t> common = {
      {"idle", true, still("stand", 30)},
      {"walk", true, {{"stand", 8, false, {}, false}, {"air", 8, false, {}, false}}},
      {"jump", false, still("air", 20)},
      {"fall", true, still("air", 10)},
      {"land", false, still("stand", 6)},
      {"knockdown", false, knockdown()},
      {"hit_low", false, still("down", 10)},
      {"hit_high", false, still("air", 10)},
      {"hit_back", false, still("air", 10)},
      {"stun", true, {{"down", 10, false, {}, true}}},
      {"death", false, still("down", 20)},
      {"spawn_warp", false, still("stand", 20)},
  };
  const std::vector<row_t> bigfist = {
      {"punch", false, {{"stand", 8, false, {}, false}, {"strike", 8, true, {}, false}, {"stand", 6, false, {}, false}}},
      {"getup", false, {{"down", 6, false, {}, false}, {"stand", 6, false, {}, false}}},
      {"block", false, still("stand", 6)},
      {"block_idle", true, still("stand", 20)},
      {"block_hit", false, still("stand", 8)},
      {"block_drop", false, still("stand", 8)},
  };
  const std::vector<row_t> blade = {
      {"combo", false, blow()},
      {"slice", false, blow()},
      {"recover", false, {{"down", 6, false, {}, false}, {"stand", 6, false, {}, false}}},
      {"readying", false, {{"stand", 10, false, {}, false}, {"air", 10, false, {}, false}}},
      {"charge", true, {{"strike", 8, true, {}, false}}},
  };
  const std::vector<row_t> clown = {
      {"run", true, {{"air", 5, false, {}, false}, {"stand", 5, false, {}, false}}},
      {"attack_1", false, blow()},
      {"attack_2", false, blow()},
      {"quickcombo", false, blow()},
      {"dive_attack", false, {{"air", 6, false, {"fall"}, false}, {"strike", 6, true, {}, false}}},
      {"runningkick", false, {{"air", 4, false, {}, false}, {"strike", 10, true, {}, false}, {"stand", 4, false, {}, false}}},
      {"recover", false, {{"down", 6, false, {}, false}, {"stand", 6, false, {}, false}}},
      {"grab", false, {{"strike", 4, true, {}, true}, {"strike", 10, false, {"holding"}, true}}},
      {"spawn_hiding", true, still("down", 20)},
      {"spawn_juggling", true, {{"stand", 10, false, {}, false}, {"strike", 10, false, {}, false}}},
      {"spawn_flip", false, {{"air", 6, false, {}, false}, {"air", 10, false, {"rising"}, false}, {"air", 6, false, {}, false}}},
      {"carry_idle", true, {{"stand", 30, false, {}, true}}},
      {"carry_walk", true, {{"stand", 8, false, {}, true}, {"air", 8, false, {}, true}}},
      {"carry_jump", false, {{"air", 20, false, {}, true}}},
      {"carry_fall", true, {{"air", 10, false, {}, true}}},
      {"carry_land", false, {{"stand", 6, false, {}, true}}},
      {"carry_throw", false, {{"strike", 6, false, {}, true}, {"stand", 8, false, {"throw"}, true}}},
  };
  struct type_t {
    const char* prefix;
    const std::vector<row_t>* own;
  };
  const type_t types[] = {{"grell_bigfist_", &bigfist}, {"grell_blade_", &blade}, {"grell_clown_", &clown}};
  for (const type_t& t : types) {
    for (const row_t& r : common) out.push_back({std::string(t.prefix) + r.suffix, r.loops, r.frames});
    for (const row_t& r : *t.own) out.push_back({std::string(t.prefix) + r.suffix, r.loops, r.frames});
  }
  return out;
}

// The megas' animations, with the "_front" overlays of the grab animations.
std::vector<anim_t> mega_anims() {
  struct row_t {
    const char* suffix;
    bool loops;
    std::vector<frame_t> frames;
    bool front;
  };
  const frame_t held = {"strike", 10, false, {}, true};
  const std::vector<row_t> rows = {
      {"idle", true, still("stand", 30), false},
      {"walk", true, {{"stand", 10, false, {}, false}, {"air", 10, false, {}, false}}, false},
      {"jump_leap", false, still("air", 20), false},
      {"jump_fall", true, still("air", 10), false},
      {"jump_land", false, still("stand", 8), false},
      {"quick_attack", false, {{"stand", 6, false, {}, false}, {"strike", 6, true, {}, false}, {"stand", 6, false, {}, false}}, false},
      {"heavy_punch", false, {{"stand", 10, false, {}, false}, {"strike", 8, true, {}, false}, {"stand", 8, false, {}, false}}, false},
      {"hit_low", false, still("down", 10), false},
      {"hit_high", false, still("air", 10), false},
      {"hit_back", false, still("air", 10), false},
      {"grab_start", false, still("stand", 12), false},
      {"grab_grab", false, {held, held}, true},
      {"grab_move", false, {{"air", 8, false, {"rising"}, false}, {"air", 8, false, {"apex"}, false},
                            {"air", 8, false, {"falling"}, false}, {"air", 8, false, {}, false}}, false},
      {"grab_miss", false, {{"stand", 10, false, {}, false}, {"stand", 10, false, {}, false}}, true},
      {"grab_hold", false, {held, {"strike", 10, false, {"damage"}, true}, held}, true},
      {"grab_release", false, {held, {"strike", 10, false, {"throw"}, true}, {"stand", 6, false, {}, false}}, true},
      {"death", false, {{"down", 10, false, {}, false}, {"down", 20, false, {"floor_layer"}, false}}, false},
      {"spawn_warp", false, still("stand", 20), false},
  };
  std::vector<anim_t> out;
  for (const char* prefix : {"grell_mega_", "grell_mega_dee_", "grell_mega_dum_"}) {
    for (const row_t& r : rows) {
      out.push_back({std::string(prefix) + r.suffix, r.loops, r.frames});
      if (!r.front) continue;
      // The front layer: the arms that close over the held hero, low across the body.
      std::vector<frame_t> front = r.frames;
      for (frame_t& f : front) f.pose = "down";
      out.push_back({std::string(prefix) + r.suffix + "_front", r.loops, front});
    }
  }
  return out;
}

std::string span(int ticks) { return "\"start\": 0, \"end\": " + std::to_string(ticks - 1); }

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

// One file's text; the figure's feet stand on the origin (16, 60). A mega
// holds its hero close in front of it, at (18, 30).
std::string anim_json(const anim_t& anim, const std::string& poses, int hit_width, int grab_x) {
  int total = 0;
  for (const frame_t& f : anim.frames) total += f.ticks;
  std::string out = "{\n  \"meta\": {\"name\": \"" + anim.name + "\", \"fps\": 60, \"total_frames\": " +
                    std::to_string(total) + ", \"end_action\": " + (anim.loops ? "0" : "1") +
                    ", \"origin\": {\"x\": 16, \"y\": 60}},\n  \"sprites\": [\n";
  for (size_t i = 0; i < anim.frames.size(); ++i) {
    const frame_t& f = anim.frames[i];
    auto region = [&](const char* name, int x, int y, int w, int h) {
      return std::string("{\"name\": \"") + name + "\", " + span(f.ticks) + ", \"region\": {\"x\": " +
             std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) + ", \"h\": " +
             std::to_string(h) + "}}";
    };
    std::vector<std::string> regions = {region("body", 10, 8, 12, 52)}, anchors, tags;
    if (f.hit) regions.push_back(region("hit", 20, 18, hit_width, 10));
    if (f.grab) {
      anchors.push_back("{\"name\": \"grab\", " + span(f.ticks) + ", \"pixel\": {\"x\": " + std::to_string(grab_x) +
                        ", \"y\": 30}}");
    }
    for (const char* tag : f.tags) tags.push_back(std::string("{\"name\": \"") + tag + "\", " + span(f.ticks) + "}");
    out += "    {\"sprite\": \"" + poses + f.pose + "\", \"duration\": " + std::to_string(f.ticks) +
           ", \"regions\": [" + join(regions) + "], \"anchors\": [" + join(anchors) + "], \"tags\": [" + join(tags) +
           "]}" + (i + 1 < anim.frames.size() ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

bool write_all(const std::filesystem::path& folder, const std::vector<anim_t>& anims, const std::string& poses,
               int hit_width, int grab_x, std::string* error) {
  for (const anim_t& anim : anims) {
    std::filesystem::path path = folder / (anim.name + ".json");
    std::ofstream out(path, std::ios::binary);
    out << anim_json(anim, poses, hit_width, grab_x);
    if (!out.good()) {
      *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace

bool grell_anims_write(const char* folder, std::string* error) {
  std::error_code ec;
  std::filesystem::path enemies = std::filesystem::path(folder) / "enemies";
  std::filesystem::create_directories(enemies, ec);
  if (ec) {
    *error = "cannot create " + enemies.string();
    return false;
  }
  return write_all(enemies, small_grell_anims(), "hero_green_", k_small_hit_width, 26, error) &&
         write_all(enemies, mega_anims(), "hero_black_", k_mega_hit_width, 18, error);
}
