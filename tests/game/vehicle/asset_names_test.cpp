// Every sprite, model and sound the vehicle mode asks for by name exists in
// what the game ships. The names are read from the sources as they stand:
// the literals inside the calls of the vehicle code (orrin/src/vehicle/ and
// orrin/src/vehicle_objects/) that look a sprite, a model or a sound up by
// name, and those inside the shipped level scripts' calls (assets/levels/
// *.lua) and their background settings. Each is then looked up in the game
// as the harness starts it from the packed archive: a sprite in the loaded
// sprite banks, a model through the model cache, a sound in the sound table.
// A name built at run time (a format with "%") is no name to look up.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "sound/sound.h"
#include "vehicle/gltf_model.h"

namespace {

enum name_kind_t { NAME_SPRITE, NAME_MODEL, NAME_SOUND };

// The calls whose arguments hold names, and what the names are: every
// literal of the arguments (a sprite call may choose between two names), or
// of the first one alone where the second is no name (a model's label).
struct lookup_call_t {
  const char* function;
  name_kind_t kind;
  bool first_argument_only;
};

const lookup_call_t k_calls[] = {
    {"ss_sprite_cached", NAME_SPRITE, false}, {"ss_bank_sprite", NAME_SPRITE, false},
    {"sprite_bank_find", NAME_SPRITE, false}, {"sprite_find_by_name", NAME_SPRITE, false},
    {"brannoc_sprite", NAME_SPRITE, false},   {"sprite_plus", NAME_SPRITE, false},
    {"colossar_find_sprite", NAME_SPRITE, false}, {"gltf_model_load", NAME_MODEL, true},
    {"colossar_load_gltf", NAME_MODEL, true}, {"intermission_model", NAME_MODEL, false},
    {"sound_play_by_name", NAME_SOUND, false}, {"sound_find", NAME_SOUND, false},
    {"ss_play_one_shot", NAME_SOUND, false},  {"fp_play_shot_sound", NAME_SOUND, false},
    {"ss_sound_loop_channel", NAME_SOUND, false}, {"play", NAME_SOUND, false},
    // The files' own wrappers of the lookups.
    {"sprite", NAME_SPRITE, false},           {"layer", NAME_SPRITE, false},
    {"hud_sprite_at", NAME_SPRITE, false},    {"sprite_at", NAME_SPRITE, false},
    {"sound", NAME_SOUND, false},             {"play_shot", NAME_SOUND, false},
    {"play_with", NAME_SOUND, false},         {"play_into_shot_voice", NAME_SOUND, false},
    {"play_panned", NAME_SOUND, false},
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> files_in(const std::string& folder, const std::vector<std::string>& endings) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      for (const std::string& end : endings) {
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) {
          out.push_back(folder + "/" + name);
        }
      }
    }
    closedir(d);
  }
  return out;
}

bool identifier_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

// The text between the parentheses of the call that opens at `open`, or ""
// when they never close; with `first_only` up to its first top-level comma.
std::string arguments_at(const std::string& text, size_t open, bool first_only) {
  i32 depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {  // a literal: its parentheses and commas are text
      for (++i; i < text.size() && text[i] != c; ++i) i += text[i] == '\\';
      continue;
    }
    if (c == '(') ++depth;
    if ((c == ')' && --depth == 0) || (first_only && c == ',' && depth == 1)) {
      return text.substr(open + 1, i - open - 1);
    }
  }
  return "";
}

// The double-quoted literals of `text`, a character literal passed over.
std::vector<std::string> literals_in(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char quote = text[i];
    if (quote != '"' && quote != '\'') continue;
    std::string s;
    size_t j = i + 1;
    for (; j < text.size() && text[j] != quote; ++j) s += text[j] == '\\' && j + 1 < text.size() ? text[++j] : text[j];
    if (quote == '"') out.push_back(s);
    i = j;
  }
  return out;
}

// name -> the places that ask for it, by kind.
using names_t = std::map<std::string, std::set<std::string>>;

void collect(const std::string& path, const std::string& shown, names_t (&names)[3]) {
  const std::string text = read_file(path);
  for (const lookup_call_t& call : k_calls) {
    const std::string f = call.function;
    for (size_t at = text.find(f); at != std::string::npos; at = text.find(f, at + 1)) {
      if (at > 0 && (identifier_char(text[at - 1]) || text[at - 1] == '.')) continue;
      size_t open = at + f.size();
      while (open < text.size() && text[open] == ' ') ++open;
      if (open >= text.size() || text[open] != '(') continue;
      // A definition or declaration names its parameters, not literals.
      for (const std::string& name : literals_in(arguments_at(text, open, call.first_argument_only))) {
        if (name.empty() || name.find('%') != std::string::npos) continue;
        names[call.kind][name].insert(shown);
      }
    }
  }
  // A script's background picture: level_bkg = "name".
  const std::string key = "level_bkg = \"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const size_t from = at + key.size(), close = text.find('"', from);
    if (close != std::string::npos) names[NAME_SPRITE][text.substr(from, close - from)].insert(shown);
  }
}

class VehicleAssetNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(VehicleAssetNames, EverySpriteModelAndSoundTheVehicleCodeAndTheScriptsNameIsShipped) {
  const std::string root = ORRIN_SOURCE_ROOT;
  names_t names[3];
  size_t files = 0;
  for (const char* folder : {"/orrin/src/vehicle", "/orrin/src/vehicle_objects"}) {
    for (const std::string& path : files_in(root + folder, {".cpp", ".h"})) {
      collect(path, path.substr(root.size() + 1), names);
      ++files;
    }
  }
  size_t scripts = 0;
  for (const std::string& path : files_in(root + "/assets/levels", {".lua"})) {
    collect(path, path.substr(root.size() + 1), names);
    ++scripts;
  }
  ASSERT_GT(files, 100u) << "the vehicle code read from " << root;
  ASSERT_GT(scripts, 10u) << "the level scripts read from " << root;
  ASSERT_GT(names[NAME_SPRITE].size(), 150u);
  ASSERT_GT(names[NAME_SOUND].size(), 100u);
  ASSERT_GT(names[NAME_MODEL].size(), 10u);

  const auto report = [](const char* what, const std::string& name, const std::set<std::string>& where) {
    std::string places;
    for (const std::string& w : where) places += " " + w;
    ADD_FAILURE() << what << " \"" << name << "\" is in no shipped bank; asked for by" << places;
  };
  for (const auto& [name, where] : names[NAME_SPRITE]) {
    if (!sprite_find_by_name(name.c_str())) report("the sprite", name, where);
  }
  for (const auto& [name, where] : names[NAME_SOUND]) {
    if (!sound_find(name.c_str())) report("the sound", name, where);
  }
  for (const auto& [name, where] : names[NAME_MODEL]) {
    const gltf_model_t* model = gltf_model_get(gltf_model_load(name.c_str(), "asset_names"));
    if (!model || !model->usable) report("the model", name, where);
  }
}

}  // namespace
