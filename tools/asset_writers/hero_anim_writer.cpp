#include "asset_writers/hero_anim_writer.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Frame flags.
enum : unsigned {
  F_HIT = 1,      // a "hit" region
  F_CHARGED = 2,  // a "charged" anchor at the fist
  F_GRAB = 4,     // a "grab" anchor at the hands
  F_HOLD = 8,     // a "hold" tag
  F_FALL = 16,    // a "fall" tag
  F_THROW = 32,   // a "throw" tag
  F_SWEEP = 64,   // three more "hit" regions: the finisher strikes from head to foot
};

struct frame_t {
  const char* pose;  // stand, strike, air, down
  int ticks;
  unsigned flags;
};

struct anim_row_t {
  const char* suffix;
  bool loops;
  std::vector<frame_t> frames;
};

// The striking blow: a wind-up, the blow, the recovery.
std::vector<frame_t> blow(unsigned strike_flags) {
  return {{"stand", 4, 0}, {"strike", 6, F_HIT | strike_flags}, {"stand", 4, 0}};
}

const std::vector<anim_row_t>& hero_rows() {
  static const std::vector<anim_row_t> rows = {
      {"idle", true, {{"stand", 30, 0}}},
      {"walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"run", true, {{"air", 5, 0}, {"stand", 5, 0}}},
      {"slide", false, {{"stand", 12, 0}}},
      {"pivot", false, {{"stand", 6, 0}}},
      {"jump", false, {{"air", 20, 0}}},
      {"fall", true, {{"air", 10, 0}}},
      {"land", false, {{"stand", 6, 0}}},
      {"combo_1", false, {{"stand", 4, 0}, {"strike", 6, F_HIT | F_CHARGED}, {"stand", 4, F_HOLD}}},
      {"combo_1_moving", false, {{"stand", 4, 0}, {"strike", 6, F_HIT | F_CHARGED}, {"stand", 4, F_HOLD}}},
      {"combo_2", false, blow(F_CHARGED)},
      {"combo_3", false, blow(F_CHARGED)},
      {"combo_4", false, blow(F_CHARGED)},
      {"combo_5", false, blow(F_CHARGED | F_SWEEP)},
      {"rising_attack", false, {{"stand", 3, 0}, {"air", 10, F_HIT}}},
      {"dive_attack", false, {{"air", 4, 0}, {"strike", 12, F_HIT | F_CHARGED | F_FALL}}},
      {"down_attack", false, {{"air", 4, 0}, {"down", 12, F_HIT | F_FALL}}},
      {"down_landing", false, {{"down", 8, 0}}},
      {"backflip", false, {{"air", 16, 0}}},
      {"frozen", true, {{"stand", 10, 0}}},
      {"knockdown", false, {{"air", 4, 0}, {"down", 20, 0}}},
      {"recover", false, {{"down", 6, 0}, {"stand", 6, 0}}},
      {"hit_low", false, {{"down", 10, 0}}},
      {"hit_high", false, {{"air", 10, 0}}},
      {"hit_back", false, {{"air", 10, 0}}},
      {"held", true, {{"air", 10, F_GRAB}}},
      {"stun", true, {{"down", 10, F_GRAB}}},
      {"grab", true, {{"strike", 10, F_GRAB}}},
      {"grab_punch", false, {{"stand", 3, F_GRAB}, {"strike", 6, F_HIT | F_CHARGED | F_GRAB}}},
      {"grab_kick", false, {{"stand", 3, F_GRAB}, {"strike", 6, F_HIT | F_GRAB}}},
      {"throw", false, {{"strike", 4, F_GRAB}, {"stand", 8, F_GRAB | F_THROW}}},
      {"runningkick", false, {{"air", 4, 0}, {"strike", 10, F_HIT | F_CHARGED}, {"stand", 4, 0}}},
      {"entrance", false, {{"air", 10, 0}, {"stand", 10, 0}}},
      {"taunt", false, {{"stand", 10, 0}, {"strike", 10, F_HOLD}}},
      {"combo_fx_1", false, {{"strike", 6, 0}}},
      {"combo_fx_2", false, {{"strike", 6, 0}}},
      {"combo_fx_divekick_1", false, {{"air", 6, 0}}},
      {"combo_fx_divekick_2", false, {{"air", 6, 0}}},
  };
  return rows;
}

const std::vector<anim_row_t>& civilian_rows() {
  static const std::vector<anim_row_t> rows = {
      {"idle", true, {{"stand", 30, 0}}},
      {"walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"pivot", false, {{"stand", 6, 0}}},
      {"morph", false, {{"air", 10, 0}, {"strike", 10, 0}}},
  };
  return rows;
}

const char* const k_colour_words[] = {"red", "blue", "black", "pink", "yellow", "green"};

std::string marker_span(int ticks) { return "\"start\": 0, \"end\": " + std::to_string(ticks - 1); }

std::string anchor(const char* name, int x, int y, int ticks) {
  return std::string("{\"name\": \"") + name + "\", " + marker_span(ticks) + ", \"pixel\": {\"x\": " +
         std::to_string(x) + ", \"y\": " + std::to_string(y) + "}}";
}

std::string region(const char* name, int x, int y, int w, int h, int ticks) {
  return std::string("{\"name\": \"") + name + "\", " + marker_span(ticks) + ", \"region\": {\"x\": " +
         std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) +
         ", \"h\": " + std::to_string(h) + "}}";
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

// One animation file's text; the figure's feet stand on the origin (16, 60).
std::string anim_json(const std::string& name, const std::string& pose_prefix, const anim_row_t& row) {
  int total = 0;
  for (const frame_t& f : row.frames) total += f.ticks;
  std::string out = "{\n  \"meta\": {\"name\": \"" + name + "\", \"fps\": 60, \"total_frames\": " +
                    std::to_string(total) + ", \"end_action\": " + (row.loops ? "0" : "1") +
                    ", \"origin\": {\"x\": 16, \"y\": 60}},\n  \"sprites\": [\n";
  for (size_t i = 0; i < row.frames.size(); ++i) {
    const frame_t& f = row.frames[i];
    std::vector<std::string> regions = {region("body", 10, 8, 12, 52, f.ticks)};
    if (f.flags & F_HIT) regions.push_back(region("hit", 20, 18, 14, 10, f.ticks));
    if (f.flags & F_SWEEP) {
      for (int y : {30, 40, 50}) regions.push_back(region("hit", 20, y, 14, 10, f.ticks));
    }
    std::vector<std::string> anchors, tags;
    if (f.flags & F_CHARGED) anchors.push_back(anchor("charged", 30, 22, f.ticks));
    if (f.flags & F_GRAB) anchors.push_back(anchor("grab", 26, 30, f.ticks));
    const char* tag = f.flags & F_HOLD ? "hold" : f.flags & F_FALL ? "fall" : f.flags & F_THROW ? "throw" : nullptr;
    if (tag) tags.push_back(std::string("{\"name\": \"") + tag + "\", " + marker_span(f.ticks) + "}");
    out += "    {\"sprite\": \"" + pose_prefix + f.pose + "\", \"duration\": " + std::to_string(f.ticks) +
           ", \"regions\": [" + join(regions) + "], \"anchors\": [" + join(anchors) + "], \"tags\": [" + join(tags) +
           "]}" + (i + 1 < row.frames.size() ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

bool write_file(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.good()) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool hero_anims_write(const char* folder, std::string* error) {
  std::error_code ec;
  std::filesystem::path root(folder);
  std::filesystem::create_directories(root / "heroes", ec);
  if (ec) {
    *error = "cannot create " + (root / "heroes").string();
    return false;
  }
  for (const char* word : k_colour_words) {
    std::string poses = std::string("hero_") + word + "_";
    for (const anim_row_t& row : hero_rows()) {
      std::string name = std::string(word) + "_" + row.suffix;
      if (!write_file(root / "heroes" / (name + ".json"), anim_json(name, poses, row), error)) return false;
    }
    for (const anim_row_t& row : civilian_rows()) {
      std::string name = std::string("teen_") + word + "_" + row.suffix;
      if (!write_file(root / "heroes" / (name + ".json"), anim_json(name, poses, row), error)) return false;
    }
  }
  const anim_row_t super = {"super", false, {{"stand", 10, 0}, {"strike", 20, 0}}};
  const anim_row_t neutral = {"neutral", true, {{"stand", 1, 0}}};
  return write_file(root / "heroes" / "red_super.json", anim_json("red_super", "hero_red_", super), error) &&
         write_file(root / "heroes" / "block_super_attack.json", anim_json("block_super_attack", "hero_black_", super),
                    error) &&
         write_file(root / "_neutral.json", anim_json("_neutral", "hero_neutral_", neutral), error);
}

int hero_anims_file_count() {
  return (int)(sizeof k_colour_words / sizeof *k_colour_words) * (int)(hero_rows().size() + civilian_rows().size()) + 3;
}
