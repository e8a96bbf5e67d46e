// The particle effect text form in the running game: the editor's reader and
// writer, their defaults and refusals, through real files in the fixture
// folder (read as "particles/<name>.json") and the developer folder
// ("editor/particles", listed among the effects).
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "draw/draw_lookup.h"
#include "fs/fs.h"
#include "harness.h"
#include "particle_fixtures.h"
#include "particles/particle_editor.h"

namespace {

// The tests fill s_particle_editor by hand and call the reader and writer directly. None of them
// runs a tick of its own after set-up, so what they check is the work of those calls alone.
class ParticleJson : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(particle_test_start());
    particle_editor_init();
  }

  // Replaces a file of the same name, so a test can write one name again and again, as the table
  // of typed members does. The reader is then given the bare name, without folder or extension.
  static void write_text(const char* name, const std::string& text) {
    std::ofstream out(fixture_folder() + "/" + name + ".json", std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Resolves the handle anew at each call, since a read can put other sets into the list; null
  // when the handle is dead.
  static particle_emitter_t* emitter(i32 i) { return particle_emitter_get(s_particle_editor.emitters[i]); }

  // Reads an effect of one emitter with these members; null when it was refused.
  static particle_emitter_t* read_one(const char* name, const std::string& members) {
    // The members become the only element of the array; an empty string gives an emitter with no
    // keys at all. No effect_name is written, so the effect takes its default name.
    write_text(name, std::string(R"({"num_emitters": 1, "emitters": [{)") + members + "}]}");
    if (particle_effect_read_json(name) != 1) return nullptr;
    return emitter(0);
  }
};

TEST_F(ParticleJson, WrittenAndReadBackGivesTheSameDefinitions) {
  particle_editor_t* ed = &s_particle_editor;
  ed->num_emitters = 2;
  ed->emitters[0] = particle_emitter_alloc(0);
  ed->emitters[1] = particle_emitter_alloc(0);
  strcpy(ed->effect_name, "round_trip");
  ed->x = 12.5f;
  ed->y = -3.25f;
  ed->z = 7;
  ed->draw_brawler = 1;
  ed->draw_3d = 1;

  // Many values lie away from what the reader assumes for a missing key, such as scale_x1 at 0.25
  // against 0.5. A key lost in writing or reading then shows as a difference and is not hidden by
  // the default.
  particle_emitter_t* a = emitter(0);
  strcpy(a->emitter_name, "first");
  a->sprite_bank = 0;
  a->image = 5;
  a->blend_mode = 17;
  a->custom_blend_mode = 1;
  a->num_frames = 4;
  a->depth = -30;
  a->hflip = 1;
  a->use_color_3 = 1;
  a->color_1 = 0x80FF0010;
  a->color_2 = 0x01020304;
  a->scale_x1 = 0.25f;
  a->speed_decay = 0.125f;
  a->direction = 270;
  a->bounces = 1;
  a->continuous = 0;
  a->emitter_life = 90;
  a->shape = PARTICLE_SHAPE_CIRCLE;
  a->shape_edge_spawn = 1;
  a->particles_per_second = 12.75f;  // written as 12
  a->editor_direction_spread = 1.5f;
  a->editor_scale_2_sync = 0;
  a->x_max = 480;
  strcpy(a->death_effect, "puff");
  strcpy(a->bake_anim, "bake");
  strcpy(a->sprite_map_string, "map");
  a->mod_speed = {PARTICLE_MOD_WAVE, 1, 2, 3, 4, 5};
  a->mod_hue_c2 = {PARTICLE_MOD_RANDOM, 45, -10, 10, 0, 0, 2.5f};
  a->mod_bounce_decay = {PARTICLE_MOD_RANDOM, 0.25f, 0.75f, 0, 1, 8};
  a->render_queue = 5;     // read back as 3
  a->draw_isometric = 1;   // the set's own flags keep their defaults
  particle_emitter_t* b = emitter(1);
  strcpy(b->emitter_name, "second");
  b->editor_direction_spread = 3.5f;

  // Copied by value before the read, because the read fills the editor's list again and a and b
  // may not point at its sets afterwards.
  particle_emitter_t before[2] = {*a, *b};
  ASSERT_TRUE(particle_effect_write_json("round_trip"));
  ASSERT_EQ(particle_effect_read_json("round_trip"), 1u);

  EXPECT_STREQ(ed->effect_name, "round_trip");
  EXPECT_STREQ(ed->loaded_name, "round_trip");
  EXPECT_EQ(ed->num_emitters, 2);
  EXPECT_EQ(ed->x, 12.5f);
  EXPECT_EQ(ed->y, -3.25f);
  EXPECT_EQ(ed->z, 7.0f);
  EXPECT_EQ(ed->draw_isometric, 0);
  EXPECT_EQ(ed->draw_brawler, 1);
  EXPECT_EQ(ed->draw_3d, 1);
  for (i32 i = 0; i < 2; ++i) {
    // Four members are not expected back as they were: the handle belongs to the new set, the
    // queue returns as 3, draw_isometric as 0, and the rate loses its fraction (12.75 becomes 12).
    // With these adjusted, memcmp holds every other byte to the original, the text buffers
    // included.
    particle_emitter_t expected = before[i];
    const particle_emitter_t* got = emitter(i);
    ASSERT_TRUE(got);
    expected.handle_word = got->handle_word;
    expected.render_queue = 3;
    expected.draw_isometric = 0;
    expected.particles_per_second = (f32)(i32)expected.particles_per_second;
    EXPECT_EQ(memcmp(&expected, got, sizeof expected), 0) << "emitter " << i;
  }
  EXPECT_EQ(emitter(0)->particles_per_second, 12.0f);
}

TEST_F(ParticleJson, AbsentKeysTakeTheReadersOwnDefaults) {
  particle_emitter_t* e = read_one("absent", "");
  ASSERT_TRUE(e);
  EXPECT_STREQ(s_particle_editor.effect_name, "untitled");
  EXPECT_STREQ(e->emitter_name, "untitled");
  // The wanted values are the reader's own and can differ from those of a newly allocated set,
  // which the notes beside some rows give. Whole numbers go through f32 to share one column; the
  // colour is compared first and enters as 1 or 0, as f32 cannot hold every 32-bit value.
  struct {
    const char* field;
    f32 got, want;
  } const cases[] = {
      {"scale_x1", e->scale_x1, 0.5f},           // a new set has 0.1
      {"scale_x2", e->scale_x2, 1},
      {"bounce_decay", e->bounce_decay, 0},      // 0.25
      {"noise_frequency", e->noise_frequency, 1},  // 3
      {"editor_direction_spread", e->editor_direction_spread, 6.2831898f},
      {"bounce_decay 2_min", e->mod_bounce_decay.min_2, 0.5f},
      {"bounce_decay 3_dur", e->mod_bounce_decay.dur_3, 5},
      {"grav_xy_direction", e->grav_xy_direction, 90},
      {"particles_per_second", e->particles_per_second, 60},
      {"y_max", e->y_max, 192},
      {"render_queue", (f32)e->render_queue, 3},
      {"sprite_bank", (f32)e->sprite_bank, 2},
      {"image", (f32)e->image, 0},
      {"continuous", (f32)e->continuous, 1},
      {"editor_scale_1_sync", (f32)e->editor_scale_1_sync, 1},
      {"color_2", (f32)(e->color_2 == 0x00FFFFFF), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.field;
}

TEST_F(ParticleJson, AShortEmitterArrayLeavesTheRestAtTheirDefaults) {
  // num_emitters decides how many sets are made, not the length of the array. The second has no
  // element here and is read as if it had no keys: rate 60 and colour 0x00FFFFFF.
  write_text("short", R"({"num_emitters": 2, "emitters": [{"particles_per_second": 5, "color_2": "ff000000"}]})");
  ASSERT_EQ(particle_effect_read_json("short"), 1u);
  ASSERT_EQ(s_particle_editor.num_emitters, 2);
  EXPECT_EQ(emitter(0)->particles_per_second, 5.0f);
  EXPECT_EQ(emitter(0)->color_2, 0xFF000000u);
  EXPECT_EQ(emitter(1)->particles_per_second, 60.0f);
  EXPECT_EQ(emitter(1)->color_2, 0x00FFFFFFu);
}

TEST_F(ParticleJson, MembersOfAnotherTypeReadAsAbsent) {
  // The defaults are 0 for bounces and 0xFFFFFFFF for color_1, so a value of the wrong type shows
  // up as one of these. Colour text is hexadecimal in either case, bare or after "#" or "0x". An
  // empty text is still text and gives 0, not the default.
  struct {
    const char* members;
    u32 bounces;
    u32 colour;
  } const cases[] = {
      {R"("bounces": 1)", 0, 0xFFFFFFFF},  // a number is no boolean
      {R"("bounces": true)", 1, 0xFFFFFFFF},
      {R"("color_1": "ff0000ff")", 0, 0xFF0000FF},
      {R"("color_1": "#FF0000FF")", 0, 0xFF0000FF},
      {R"("color_1": "0xFf0000fF")", 0, 0xFF0000FF},
      {R"("color_1": "")", 0, 0},
      {R"("color_1": 255)", 0, 0xFFFFFFFF},  // a number is no colour text
  };
  for (const auto& c : cases) {
    particle_emitter_t* e = read_one("typed", c.members);
    ASSERT_TRUE(e) << c.members;
    EXPECT_EQ(e->bounces, c.bounces) << c.members;
    EXPECT_EQ(e->color_1, c.colour) << c.members;
  }
}

TEST_F(ParticleJson, ANamedSpriteWinsOverTheImageMember) {
  // The index is looked up, so the test does not depend on where the sprite stands in the bank.
  const i32 ring = (i32)sprite_bank_find(2, "particle_ring");
  ASSERT_GE(ring, 0);
  particle_emitter_t* e = read_one("named", R"("sprite_bank": 2, "sprite_name": "particle_ring", "image": 3)");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->image, ring);
  // An empty name counts as no name, so the image number is used as written.
  e = read_one("unnamed", R"("sprite_bank": 2, "sprite_name": "", "image": 3)");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->image, 3);
  // The 40 characters are cut to the first 31, which with the terminating zero take 32 bytes.
  e = read_one("long", R"("emitter_name": "a_name_of_forty_characters_and_then_more")");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->emitter_name, "a_name_of_forty_characters_and_");
}

TEST_F(ParticleJson, RefusedFilesChangeNothing) {
  // Loaded first so that there is something to lose: a name, a count and three live sets, all with
  // default members since the file has no emitters array.
  write_text("good", R"({"effect_name": "good", "num_emitters": 3})");
  ASSERT_EQ(particle_effect_read_json("good"), 1u);
  // The whole struct is copied and later compared by bytes, so a refusal must leave even the
  // status text and the file selection as they were.
  const particle_editor_t before = s_particle_editor;
  const u32 live = particle_emitters_live_count();
  ASSERT_EQ(live, 3u);

  // Nine is one more than the eight emitters an effect can have, and -1 is below the range at the
  // other end.
  std::string many = R"({"effect_name": "many", "num_emitters": 9})";
  write_text("nine", many);
  write_text("negative", R"({"effect_name": "negative", "num_emitters": -1})");
  write_text("broken", R"({"effect_name": "broken", "num_emitters": 1, )");
  // A document too large for the reader's budget parses only in part.
  std::string huge = R"({"effect_name": "huge", "num_emitters": 1, "pad": [)";
  // The name and count stand before the long array, so a reader that accepted the part it could
  // parse would find both and load the effect.
  for (i32 i = 0; i < 60000; ++i) huge += "1,";
  write_text("huge", huge + "1]}");
  // "missing" has no file at all, while the last name leads by a climb back to the good file and
  // is refused all the same.
  for (const char* name : {"nine", "negative", "broken", "huge", "missing", "../particles/good"}) {
    EXPECT_EQ(particle_effect_read_json(name), 0u) << name;
    EXPECT_EQ(memcmp(&before, &s_particle_editor, sizeof before), 0) << name;
    // The count reveals sets allocated for a file that is then refused; the loop after it reveals
    // old sets freed too early.
    EXPECT_EQ(particle_emitters_live_count(), live) << name;
    for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(emitter(i)) << name;
  }
}

TEST_F(ParticleJson, AWriteThatFailsIsReportedAndChangesNothing) {
  particle_editor_t* ed = &s_particle_editor;
  ed->num_emitters = 1;
  ed->emitters[0] = particle_emitter_alloc(0);
  // A folder where the file would go (another test may have made it already):
  // the file system cannot write it.
  const std::string blocked = harness_save_folder() + "/editor/particles/blocked.json";
  // Makes the name itself acceptable but the write impossible, so the failure comes from the file
  // system and not from the name check.
  std::filesystem::create_directories(blocked);
  ASSERT_TRUE(std::filesystem::is_directory(blocked));
  const particle_file_list_t files = ed->files;
  // Both indices get a known value, so a failed write that selects or marks a file shows here.
  ed->selected_file = ed->loaded_file = 0;
  EXPECT_FALSE(particle_effect_write_json("blocked"));
  EXPECT_EQ(memcmp(&files, &ed->files, sizeof files), 0);
  EXPECT_EQ(ed->selected_file, 0);
  EXPECT_EQ(ed->loaded_file, 0);

  // The writer checks the name itself, so a caller that skips particle_editor_name_refusal is
  // still turned down. Two dots in a row are refused anywhere, even inside "x..y", while single
  // dots as in "plain_name.v2" pass.
  for (const char* name : {"", "a/b", "a\\b", "..", "x..y"}) {
    EXPECT_TRUE(particle_editor_name_refusal(name)) << name;
    EXPECT_FALSE(particle_effect_write_json(name)) << name;
  }
  EXPECT_FALSE(particle_editor_name_refusal("plain_name.v2"));
}

TEST_F(ParticleJson, HandlesThatNoLongerResolveAreNotWritten) {
  particle_editor_t* ed = &s_particle_editor;
  ed->num_emitters = 3;
  ed->emitters[0] = particle_emitter_alloc(0);
  // A dead handle in the middle: the writer skips it and counts only the sets it writes. Three
  // entries become two, and "third" moves from index 2 to index 1.
  ed->emitters[1] = 0;
  ed->emitters[2] = particle_emitter_alloc(0);
  strcpy(particle_emitter_get(ed->emitters[2])->emitter_name, "third");
  strcpy(ed->effect_name, "holes");
  ASSERT_TRUE(particle_effect_write_json("holes"));
  ASSERT_EQ(particle_effect_read_json("holes"), 1u);
  ASSERT_EQ(ed->num_emitters, 2);
  EXPECT_STREQ(emitter(1)->emitter_name, "third");
}

TEST_F(ParticleJson, ASavedEffectIsListedAndSelectedWithoutLoading) {
  particle_editor_t* ed = &s_particle_editor;
  ed->num_emitters = 1;
  ed->emitters[0] = particle_emitter_alloc(0);
  strcpy(ed->effect_name, "listed_effect");
  ASSERT_TRUE(particle_effect_write_json("listed_effect"));
  i32 found = -1;
  for (i32 i = 0; i < ed->files.count; ++i) {
    if (strcmp(ed->files.names[i], "listed_effect") == 0) found = i;
  }
  ASSERT_GE(found, 0);
  // The write puts the new file's index into both fields. In the editor a difference between them
  // makes the next tick load a file, so equal values keep the emitters being edited in place.
  EXPECT_EQ(ed->selected_file, found);
  EXPECT_EQ(ed->loaded_file, found);
  // The file was written to the developer folder but opens under "particles/", the path by which
  // the game finds effects.
  u32 file = fs_open("particles/listed_effect.json", FS_READ);
  EXPECT_TRUE(file);
  fs_close(file);
}

}  // namespace
