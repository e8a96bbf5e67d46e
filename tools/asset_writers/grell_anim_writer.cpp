/*
 * Generates placeholder animation files as JSON from tables held in the code. Small helpers build
 * frames, two functions expand the tables into a flat list of named animations, one for the
 * smaller grells and one for the megas, and each animation is then turned into text and written to
 * its own file. The two groups differ in the sprite prefix, the width of the hit region and the
 * place of the grab anchor, which are passed down from the entry point. Writing stops at the first
 * file that fails, and files written before it remain.
 */
#include "asset_writers/grell_anim_writer.h"
#include "asset_writers/placeholder_reach.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One sprite shown for `ticks` frames at 60 per second. Regions, anchors and tags last the whole
// frame, so an event that needs a shorter span needs a frame of its own. The pose is only the end
// of a sprite name; anim_json puts the bank's prefix before it.
struct frame_t {
  const char* pose;  // stand, strike, air, down
  int ticks;
  bool hit;
  std::vector<const char*> tags;
  bool grab;  // a "grab" anchor at the hands
};

// The name serves both as the file name and as the name inside the file, so it must be unique
// across both lists or one file replaces another.
struct anim_t {
  std::string name;
  bool loops;
  std::vector<frame_t> frames;
};

// The smaller grells' reach matches their line-up; the megas' their 80 px one.
const int k_small_hit_width = k_line_up_hit_width;
// The hit region starts at x 20 and the origin is at x 16, so a width of 76 ends at 96, which is
// 80 px ahead of the origin.
const int k_mega_hit_width = 76;

frame_t plain(const char* pose, int ticks) { return {pose, ticks, false, {}, false}; }
frame_t striking(const char* pose, int ticks) { return {pose, ticks, true, {}, false}; }
frame_t tagged(const char* pose, int ticks, const char* tag) { return {pose, ticks, false, {tag}, false}; }
// Sets no hit region; a frame that both strikes and holds, like the first of the clown's grab, has
// to be spelled out in full.
frame_t holding(const char* pose, int ticks, std::vector<const char*> tags = {}) {
  return {pose, ticks, false, tags, true};
}

std::vector<frame_t> still(const char* pose, int ticks) { return {plain(pose, ticks)}; }
// The length is per frame, not shared: two("stand", "air", 8) lasts 16 ticks.
std::vector<frame_t> two(const char* first, const char* second, int ticks) {
  return {plain(first, ticks), plain(second, ticks)};
}
// The wind-up, the blow, the recovery.
std::vector<frame_t> blow(int wind = 4, int strike = 6, int recover = 4) {
  // Only the middle frame can hit. The big fist's punch, blow(8, 8, 6), lasts 22 ticks and hits
  // from tick 8 to 15.
  return {plain("stand", wind), striking("strike", strike), plain("stand", recover)};
}
// The hit region covers the first three frames, landing included, which is 24 of the 30 ticks; the
// last 6 lie still without one.
std::vector<frame_t> knockdown() {
  return {{"air", 6, true, {"rising"}, false},
          {"air", 6, true, {"falling"}, false},
          {"down", 12, true, {"landing"}, false},
          plain("down", 6)};
}

// Joins each prefix with the shared rows and then with the type's own: 12 shared rows for three
// types plus 6, 5 and 17 of their own make 64 animations.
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
      {"walk", true, two("stand", "air", 8)},
      {"jump", false, still("air", 20)},
      {"fall", true, still("air", 10)},
      {"land", false, still("stand", 6)},
      {"knockdown", false, knockdown()},
      {"hit_low", false, still("down", 10)},
      {"hit_high", false, still("air", 10)},
      {"hit_back", false, still("air", 10)},
      {"stun", true, {holding("down", 10)}},
      {"death", false, still("down", 20)},
      {"spawn_warp", false, still("stand", 20)},
  };
  const std::vector<row_t> bigfist = {
      {"punch", false, blow(8, 8, 6)},
      {"getup", false, two("down", "stand", 6)},
      {"block", false, still("stand", 6)},
      {"block_idle", true, still("stand", 20)},
      {"block_hit", false, still("stand", 8)},
      {"block_drop", false, still("stand", 8)},
  };
  const std::vector<row_t> blade = {
      {"combo", false, blow()},
      {"slice", false, blow()},
      {"recover", false, two("down", "stand", 6)},
      {"readying", false, two("stand", "air", 10)},
      {"charge", true, {striking("strike", 8)}},
  };
  const std::vector<row_t> clown = {
      {"run", true, two("air", "stand", 5)},
      {"attack_1", false, blow()},
      {"attack_2", false, blow()},
      {"quickcombo", false, blow()},
      {"dive_attack", false, {tagged("air", 6, "fall"), striking("strike", 6)}},
      {"runningkick", false, {plain("air", 4), striking("strike", 10), plain("stand", 4)}},
      {"recover", false, two("down", "stand", 6)},
      {"grab", false, {{"strike", 4, true, {}, true}, holding("strike", 10, {"holding"})}},
      {"spawn_hiding", true, still("down", 20)},
      {"spawn_juggling", true, two("stand", "strike", 10)},
      {"spawn_flip", false, {plain("air", 6), tagged("air", 10, "rising"), plain("air", 6)}},
      {"carry_idle", true, {holding("stand", 30)}},
      {"carry_walk", true, {holding("stand", 8), holding("air", 8)}},
      {"carry_jump", false, {holding("air", 20)}},
      {"carry_fall", true, {holding("air", 10)}},
      {"carry_land", false, {holding("stand", 6)}},
      {"carry_throw", false, {holding("strike", 6), holding("stand", 8, {"throw"})}},
  };
  // Points at the local tables above, so it is valid only inside this function; the frames are
  // copied into the result.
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
  // `front` asks for a second, overlay animation made from the same row.
  struct row_t {
    const char* suffix;
    bool loops;
    std::vector<frame_t> frames;
    bool front;
  };
  const frame_t held = holding("strike", 10);
  const std::vector<row_t> rows = {
      {"idle", true, still("stand", 30), false},
      {"walk", true, two("stand", "air", 10), false},
      {"jump_leap", false, still("air", 20), false},
      {"jump_fall", true, still("air", 10), false},
      {"jump_land", false, still("stand", 8), false},
      {"quick_attack", false, blow(6, 6, 6), false},
      {"heavy_punch", false, blow(10, 8, 8), false},
      {"hit_low", false, still("down", 10), false},
      {"hit_high", false, still("air", 10), false},
      {"hit_back", false, still("air", 10), false},
      {"grab_start", false, still("stand", 12), false},
      {"grab_grab", false, {held, held}, true},
      {"grab_move",
       false,
       {tagged("air", 8, "rising"), tagged("air", 8, "apex"), tagged("air", 8, "falling"), plain("air", 8)},
       false},
      {"grab_miss", false, two("stand", "stand", 10), true},
      {"grab_hold", false, {held, holding("strike", 10, {"damage"}), held}, true},
      {"grab_release", false, {held, holding("strike", 10, {"throw"}), plain("stand", 6)}, true},
      {"death", false, {plain("down", 10), tagged("down", 20, "floor_layer")}, false},
      {"spawn_warp", false, still("stand", 20), false},
  };
  std::vector<anim_t> out;
  // The three megas get identical frames under different names: 18 rows and 4 overlays each, 66
  // animations in all.
  for (const char* prefix : {"grell_mega_", "grell_mega_dee_", "grell_mega_dum_"}) {
    for (const row_t& r : rows) {
      out.push_back({std::string(prefix) + r.suffix, r.loops, r.frames});
      if (!r.front) continue;
      // The front layer: the arms that close over the held hero, low across the body.
      std::vector<frame_t> front = r.frames;
      // Only the pose changes. Durations, tags and anchors stay as copied, so the overlay keeps
      // step with the animation beneath it.
      for (frame_t& f : front) f.pose = "down";
      out.push_back({std::string(prefix) + r.suffix + "_front", r.loops, front});
    }
  }
  return out;
}

// The end is inclusive and counted from the frame's own start: 6 ticks give 0 to 5. Ticks must be
// at least 1, or the end falls before the start.
std::string span(int ticks) { return "\"start\": 0, \"end\": " + std::to_string(ticks - 1); }

// An empty list gives empty text, which leaves a valid "[]" in the file.
std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

// One file's text; the figure's feet stand on the origin (16, 60). A mega
// holds its hero close in front of it, at (18, 30).
std::string anim_json(const anim_t& anim, const std::string& poses, int hit_width, int grab_x) {
  int total = 0;
  // The total is summed from the frames, so it cannot drift from the durations written below:
  // blow() gives 4 + 6 + 4 = 14.
  for (const frame_t& f : anim.frames) total += f.ticks;
  std::string out = "{\n  \"meta\": {\"name\": \"" + anim.name + "\", \"fps\": 60, \"total_frames\": " +
                    std::to_string(total) + ", \"end_action\": " + (anim.loops ? "0" : "1") +
                    ", \"origin\": {\"x\": 16, \"y\": 60}},\n  \"sprites\": [\n";
  for (size_t i = 0; i < anim.frames.size(); ++i) {
    const frame_t& f = anim.frames[i];
    // Names go into the text without escaping, so poses, tags and animation names must hold no
    // quotes or backslashes.
    auto region = [&](const char* name, int x, int y, int w, int h) {
      return std::string("{\"name\": \"") + name + "\", " + span(f.ticks) + ", \"region\": {\"x\": " +
             std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) + ", \"h\": " +
             std::to_string(h) + "}}";
    };
    // The body is centred on the origin, 10 + 12 / 2 = 16, and its lower edge, 8 + 52 = 60, is the
    // ground line.
    std::vector<std::string> regions = {region("body", 10, 8, 12, 52)}, anchors, tags;
    // Starts 2 px inside the body's right edge at 22, so there is no gap between body and blow.
    if (f.hit) regions.push_back(region("hit", 20, 18, hit_width, 10));
    if (f.grab) {
      anchors.push_back("{\"name\": \"grab\", " + span(f.ticks) + ", \"pixel\": {\"x\": " + std::to_string(grab_x) +
                        ", \"y\": 30}}");
    }
    for (const char* tag : f.tags) tags.push_back(std::string("{\"name\": \"") + tag + "\", " + span(f.ticks) + "}");
    // JSON allows no comma after the last element, so the last sprite gets only a line break.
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
    // Binary mode keeps the line ends as written on every platform; an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out << anim_json(anim, poses, hit_width, grab_x);
    // A failed open also leaves the stream in a failed state, so it needs no test of its own.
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
  // A folder that already exists is no error here, so the files can be generated again in place.
  std::filesystem::create_directories(enemies, ec);
  if (ec) {
    *error = "cannot create " + enemies.string();
    return false;
  }
  // The megas are written only if the smaller grells succeeded, so *error keeps the first reason.
  // The anchor's x of 26 lies 10 px ahead of the origin, the megas' 18 only 2 px.
  return write_all(enemies, small_grell_anims(), "hero_green_", k_small_hit_width, 26, error) &&
         write_all(enemies, mega_anims(), "hero_black_", k_mega_hit_width, 18, error);
}
