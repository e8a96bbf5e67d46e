// The prop type table read from small type files in a temporary folder
// mounted as the file system's root: the keys and their defaults, the
// refusals, and the rows' order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "props/props.h"
#include "temp_dir.h"

namespace {

// Builds the prop type table from JSON files written for each test and checks the rows and the
// log. A test calls write() for its files, then load(), which mounts the folder, fills the global
// s_prop_types and returns what was logged; row() and prop_type_find then look into that table.
// The files must therefore be written before load(). Mounted devices gather in devices_ and are
// destroyed before the file system shuts down, at the end of a test or midway when a second folder
// is to take the root.
class PropTypes : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs_init()); }
  void TearDown() override {
    for (fs_device_t* d : devices_) d->ops->destroy(d);
    fs_shutdown();
  }

  // Writes props/<file> with `text` into folder `dir` (created on demand).
  static void write(const temp_dir_t& dir, const std::string& file, const std::string& text) {
    std::filesystem::create_directories(dir.path("props"));
    // Binary mode keeps the text byte for byte, which matters where a size is checked. The stream
    // is a temporary, so the file is closed and complete when the statement ends.
    std::ofstream(dir.path("props/" + file), std::ios::binary) << text;
  }

  // Mounts `dir` as the root and loads the table from it; the log lines it wrote.
  std::string load(const temp_dir_t& dir) {
    fs_device_t* device = fs_mount_directory(dir.path().c_str(), nullptr);
    // An EXPECT is used because a fatal ASSERT cannot return from a function that has a result.
    EXPECT_NE(device, nullptr);
    // The number of devices mounted so far makes the name, root0 and then root1, so two mounts in
    // one test would not share it.
    std::string name = "root" + std::to_string(devices_.size());
    EXPECT_EQ(fs_mount(device, name.c_str(), "", FS_MOUNT_READ), 0);
    devices_.push_back(device);
    // The capture starts after the mount, so the returned text holds only what the table's loading
    // wrote.
    testing::internal::CaptureStderr();
    prop_types_load();
    return testing::internal::GetCapturedStderr();
  }

  static const prop_type_t& row(const char* name) {
    i32 i = prop_type_find(name);
    EXPECT_GE(i, 0) << name;
    // A missing type has already failed the check above; falling back to row 0 keeps the index
    // from being -1.
    return s_prop_types.rows[i < 0 ? 0 : i];
  }

  temp_dir_t dir_;
  std::vector<fs_device_t*> devices_;
};

TEST_F(PropTypes, KeysTakeTheirValuesOrTheirDefaults) {
  // An object with no keys at all is refused as a type, so one unread key is needed to get a row
  // made of defaults.
  write(dir_, "empty.json", R"({"note": "a key no row reads"})");
  write(dir_, "draw_number.json", R"({"draw_sprite": 1, "health": 3, "points": "5", "weight": 2})");
  // A collider needs a surface that encloses something, so this file has to bring two points along
  // to be accepted.
  write(dir_, "draw_false.json", R"({"draw_sprite": false, "takes_damage": true, "has_collider": true,
                                      "surface": {"p2": {"x": 10}, "p3": {"x": 10, "y": 5}}})");
  write(dir_, "damage.json",
        R"({"damage_and_buffs": {"deals_damage": true, "affects_types": 6, "amount_health": 7.5,
            "knockback": true, "fx": 3, "camera_shake": {"x": 1.5, "y": -2}, "immune_to_dodge": true,
            "throw_distance": 120}})");
  // Here freeze_frames is present but false, which must give a pause of 0, unlike the absent key
  // in damage.json.
  write(dir_, "damage_no_freeze.json",
        R"({"damage_and_buffs": {"deals_damage": true, "freeze_frames": false, "only_when_airborne": false,
            "aoe_range": 80, "explosive": true}})");
  write(dir_, "no_damage.json", R"({"damage_and_buffs": {"deals_damage": false, "aoe_range": 80}})");
  write(dir_, "both.json",
        R"({"damage_and_buffs": {"deals_damage": true, "deals_buffs": true, "amount_health": 25,
            "amount_special": 10, "amount_zestra": 3.9, "amount_points": 50, "collectable": true,
            "collectable_type": 4, "arcade_part": true, "arcade_part_type": 2, "aoe_range": 80}})");
  // p3 is left out on purpose and p4 has no x, to show what missing points and members become.
  write(dir_, "surface.json",
        R"({"height": 10, "surface": {"p1": {"x": 4, "y": 30}, "p2": {"x": 20, "y": 30}, "p4": {"y": 35}}})");
  write(dir_, "ambient.json", R"({"ambient_sound": {"sound_id": "", "range": 80, "camera_based_vol": true}})");
  // The fractions tell the kinds of number apart: 1.9 is cut to 1 for the hover's minimum, while
  // its speed keeps 2.5.
  write(dir_, "motion.json",
        R"({"has_constant_motion": true, "constant_motion": {"velocity": {"x": 1, "y": 2, "z": 3},
            "wave": {"frequency": 2, "amount": 3, "duration": 4}, "bounce": {"min": 1, "max": 2},
            "hover": {"min": 1.9, "max": 5, "speed": 2.5}, "tremble": 0.5, "rotation": 4,
            "snap_to_45_degrees": false, "physics_object": false, "destroy_on_landing": true}})");
  // Lists are given in awkward shapes: a number among strings, an object in place of an array, and
  // a plain string where a list belongs.
  write(dir_, "lists.json",
        R"({"animation": "prop_crate_00", "damaged_states": ["a", 3, "b"],
            "death_debris": {"x": "one", "y": "two"}, "damage_debris": "not a list",
            "death_sound": "no_such_sound", "death_script": "shake"})");
  load(dir_);

  const prop_type_t& e = row("empty");
  EXPECT_EQ(e.draw_sprite, 1);
  EXPECT_EQ(e.damage_debris_amount, 1);
  EXPECT_EQ(e.damage_debris_amount_death, 1);
  EXPECT_EQ(e.death_debris_lifetime, 120);
  EXPECT_EQ(e.snap_to_45_degrees, 1);
  EXPECT_EQ(e.physics_object, 1);
  // The range and the airborne flag get their defaults, 50 and 1, only when the type deals damage;
  // otherwise they stay 0.
  EXPECT_EQ(e.aoe_range, 0);
  EXPECT_EQ(e.only_when_airborne, 0);
  EXPECT_EQ(e.takes_damage, 0);
  EXPECT_EQ(e.attack.hit_stop, 0u);
  EXPECT_STREQ(e.animation, "");

  const prop_type_t& n = row("draw_number");
  EXPECT_EQ(n.draw_sprite, 1) << "a number is no boolean: the default holds";
  EXPECT_EQ(n.health, 3);
  EXPECT_EQ(n.points, 0) << "a string is no number";
  EXPECT_EQ(n.weight, 2.0f);
  const prop_type_t& f = row("draw_false");
  EXPECT_EQ(f.draw_sprite, 0);
  EXPECT_EQ(f.takes_damage, 1);
  EXPECT_EQ(f.has_collider, 1);

  const prop_type_t& d = row("damage");
  EXPECT_EQ(d.deals_damage, 1);
  // Row and file use different names: affects_types fills target_kinds, amount_health becomes the
  // damage, knockback sets knockdown and fx sets hit_fx.
  EXPECT_EQ(d.attack.target_kinds, 6u);
  EXPECT_EQ(d.attack.damage, 7.5f);
  EXPECT_EQ(d.attack.knockdown, 1);
  EXPECT_EQ(d.attack.hit_fx, 3u);
  EXPECT_EQ(d.attack.hit_stop, 12u) << "freeze_frames absent means a 12-tick pause";
  EXPECT_EQ(d.attack.shake[0], 1.5f);
  EXPECT_EQ(d.attack.shake[1], -2.0f);
  EXPECT_EQ(d.attack.immune_to_dodge, 1);
  EXPECT_EQ(d.aoe_range, 50);
  EXPECT_EQ(d.only_when_airborne, 1);
  EXPECT_EQ(d.throw_distance, 120);
  const prop_type_t& nf = row("damage_no_freeze");
  EXPECT_EQ(nf.attack.hit_stop, 0u);
  EXPECT_EQ(nf.only_when_airborne, 0);
  EXPECT_EQ(nf.aoe_range, 80);
  EXPECT_EQ(nf.explosive, 1);
  EXPECT_EQ(row("no_damage").aoe_range, 0);

  // When both flags are set the buffs win: the amounts land in the row's own fields, and the
  // file's aoe_range of 80 is dropped.
  const prop_type_t& b = row("both");
  EXPECT_EQ(b.deals_buffs, 1);
  EXPECT_EQ(b.deals_damage, 1);
  EXPECT_EQ(b.amount_health, 25.0f);
  EXPECT_EQ(b.amount_special, 10.0f);
  EXPECT_EQ(b.amount_zestra, 3.0f) << "an integer, stored as a float";
  EXPECT_EQ(b.amount_points, 50);
  EXPECT_EQ(b.collectable, 1);
  EXPECT_EQ(b.collectable_type, 4);
  EXPECT_EQ(b.arcade_part, 1);
  EXPECT_EQ(b.arcade_part_type, 2);
  EXPECT_EQ(b.aoe_range, 0);
  static const attack_info_t k_zero = {};
  // The whole struct is compared, so a damage key that slipped into any of its fields would be
  // noticed.
  EXPECT_EQ(memcmp(&b.attack, &k_zero, sizeof k_zero), 0) << "the damage keys are not read for a pickup";

  const prop_type_t& s = row("surface");
  EXPECT_EQ(s.surface[0].x, 4);
  EXPECT_EQ(s.surface[0].height, 10);
  // z is the point's y plus its height: 30 + 10 = 40 here, 0 + 10 = 10 for the missing p3 and 35 +
  // 10 = 45 for p4.
  EXPECT_EQ(s.surface[0].z, 40);
  EXPECT_EQ(s.surface[1].x, 20);
  EXPECT_EQ(s.surface[2].x, 0) << "a missing point takes x 0 and y 0";
  EXPECT_EQ(s.surface[2].z, 10);
  EXPECT_EQ(s.surface[3].z, 45);

  const prop_type_t& a = row("ambient");
  EXPECT_EQ(a.ambient_sound, 0u);
  EXPECT_EQ(a.ambient_range, 0.0f) << "no sound: the other members are not read";
  EXPECT_EQ(a.camera_based_vol, 0);

  const prop_type_t& m = row("motion");
  EXPECT_EQ(m.velocity.y, 2.0f);
  EXPECT_EQ(m.wave.z, 4.0f);
  EXPECT_EQ(m.bounce_max, 2.0f);
  EXPECT_EQ(m.hover_min, 1.0f) << "hover min and max are integers";
  EXPECT_EQ(m.hover_speed, 2.5f);
  EXPECT_EQ(m.tremble, 0.5f);
  EXPECT_EQ(m.rotation, 4.0f);
  EXPECT_EQ(m.snap_to_45_degrees, 0);
  EXPECT_EQ(m.physics_object, 0);
  EXPECT_EQ(m.destroy_on_landing, 1);

  const prop_type_t& l = row("lists");
  EXPECT_STREQ(l.animation, "prop_crate_00");
  ASSERT_EQ(l.damaged_state_count, 3);
  EXPECT_STREQ(l.damaged_states[0], "a");
  EXPECT_STREQ(l.damaged_states[1], "") << "an element that is no string";
  EXPECT_STREQ(l.damaged_states[2], "b");
  ASSERT_EQ(l.death_debris_count, 2) << "an object's members count as elements";
  EXPECT_STREQ(l.death_debris[1], "two");
  EXPECT_EQ(l.damage_debris_count, 0);
  EXPECT_EQ(l.death_sound, 0u) << "a name that names no sound";
  EXPECT_STREQ(l.death_script, "shake");
}

TEST_F(PropTypes, RefusedFilesAreLoggedAndTakeNoRow) {
  // This file and the one with the 58-letter name are the only two here that may become rows.
  write(dir_, "crate_00.json", R"({"note": 0})");
  write(dir_, "crate_00.json.bak", "{}");
  write(dir_, "readme.txt", "{}");
  // Taking off the extension leaves an empty type name.
  write(dir_, ".json", "{}");
  // A folder may carry the name of a type file, and it must not take a row either.
  std::filesystem::create_directories(dir_.path("props/folder.json"));
  write(dir_, "broken.json", "{\"animation\": ");
  // This is valid JSON, but a type file must hold an object at the top, so it is logged like a
  // broken one.
  write(dir_, "array.json", "[1, 2]");
  // The text around the padding adds 11 bytes, 9 before and 2 after, which makes the 32811 in the
  // expected log line.
  write(dir_, "oversize.json", "{\"pad\": \"" + std::string(32800, 'x') + "\"}");
  // The text is only about 19900 bytes, less than the limit, so it is the parsed form with its
  // 3000 strings that does not fit. The message therefore names no file size.
  write(dir_, "crowded.json", "{\"pad\": [" + [] {
    std::string s;
    for (i32 i = 0; i < 3000; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    return s;
  }() + "]}");
  // 58 and 59 letters stand on both sides of the limit for a type name.
  write(dir_, std::string(58, 'a') + ".json", R"({"note": 0})");
  write(dir_, std::string(59, 'b') + ".json", "{}");
  // Shapes a prop cannot hold.
  write(dir_, "no_keys.json", "{}");
  write(dir_, "collider_alone.json", R"({"has_collider": true, "height": 20})");
  // Without any y the four points lie on one line, so the shape has no area.
  write(dir_, "flat_surface.json", R"({"surface": {"p1": {"x": 0}, "p2": {"x": 10}, "p3": {"x": 20}, "p4": {"x": 5}}})");
  write(dir_, "far_surface.json", R"({"has_collider": true, "surface": {"p2": {"x": 10}, "p3": {"x": 1e30, "y": 5}}})");
  // 1e39 is larger than a float can hold, so the range check must also cope with a value that
  // turns infinite.
  write(dir_, "tall.json", R"({"height": 1e39})");
  // -3e9 fits a float but lies below the smallest 32-bit integer, -2147483648.
  write(dir_, "high.json", R"({"altitude": -3e9})");
  std::string log = load(dir_);

  EXPECT_EQ(s_prop_types.count, 2) << log;
  // Rows are sorted by name, so the run of a's comes before crate_00.
  EXPECT_EQ(prop_type_find(std::string(58, 'a').c_str()), 0);
  EXPECT_EQ(prop_type_find("crate_00"), 1);
  // A lookup must match the whole name; a longer string that merely begins with a known type finds
  // nothing.
  EXPECT_EQ(prop_type_find("crate_00.jso"), -1);
  EXPECT_EQ(prop_type_find(""), -1);
  EXPECT_EQ(prop_type_find(std::string(59, 'b').c_str()), -1);
  for (const char* expected : {"props/broken.json: does not parse", "props/array.json: does not parse",
                               "props/oversize.json: 32811 bytes do not fit the 32768-byte document",
                               "props/crowded.json: does not fit the 32768-byte document",
                               "a type name is at most 58 characters", "props/no_keys.json: holds no keys; no type",
                               "props/collider_alone.json: \"has_collider\" with no \"surface\" to collide with",
                               "props/flat_surface.json: \"surface\" encloses nothing; no type",
                               "props/far_surface.json: \"surface\" \"p3\" is beyond the whole pixels",
                               "props/tall.json: \"height\" is beyond the whole pixels",
                               "props/high.json: \"altitude\" is beyond the whole pixels"}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  }
  EXPECT_EQ(log.find("crate_00.json.bak"), std::string::npos) << "another name is no type file";
}

// A health that is not an integer within what a prop's health holds exactly
// refuses the type with the file and the key, never read as 0.
TEST_F(PropTypes, AHealthThatIsNotAnIntegerInRangeRefusesTheType) {
  // 16777217 is 2^24 + 1, the first whole number that a float cannot hold. The other entries cover
  // a string, a fraction, a negative, a number far too large, a boolean and a list.
  const char* const refused[] = {R"("10")", "3.7", "-1", "16777217", "1e9", "true", "[3]"};
  for (u32 i = 0; i < sizeof refused / sizeof *refused; ++i) {
    write(dir_, "bad_" + std::to_string(i) + ".json", std::string("{\"health\": ") + refused[i] + "}");
  }
  // The upper bound itself is accepted, and a file without the key gets 0 and no complaint.
  write(dir_, "good.json", R"({"health": 16777216})");
  write(dir_, "none.json", R"({"takes_damage": true})");
  std::string log = load(dir_);
  EXPECT_EQ(s_prop_types.count, 2) << log;
  EXPECT_EQ(row("good").health, 16777216);
  EXPECT_EQ(row("none").health, 0);
  for (u32 i = 0; i < sizeof refused / sizeof *refused; ++i) {
    // The index links each message to the value that caused it, so a failure prints the value that
    // was let through.
    const std::string line = "props/bad_" + std::to_string(i) + ".json: \"health\" is not an integer in 0..16777216";
    EXPECT_NE(log.find(line), std::string::npos) << refused[i] << "\n" << log;
  }
}

TEST_F(PropTypes, TheTableKeepsThreeHundredRowsAndSixteenEntriesAList) {
  // 301 files here and a_list.json below make 302, two more than fit. The zero-padded numbers make
  // name order equal to number order.
  for (i32 i = 0; i < 301; ++i) {
    char name[16];
    snprintf(name, sizeof name, "t%03d.json", i);
    write(dir_, name, R"({"note": 0})");
  }
  std::string seventeen = "[";
  for (i32 i = 0; i < 17; ++i) seventeen += (i ? ",\"d" : "\"d") + std::to_string(i) + "\"";
  write(dir_, "a_list.json", "{\"death_debris\": " + seventeen + "]}");
  std::string log = load(dir_);

  EXPECT_EQ(s_prop_types.count, 300);
  EXPECT_NE(log.find("302 type files, the table holds 300; the last 2 in name order are skipped"), std::string::npos)
      << log;
  EXPECT_EQ(prop_type_find("a_list"), 0) << "rows in name order";
  // a_list takes row 0, so t000 is row 1 and t298 is row 299, the last one; t299 and t300 are the
  // two left out.
  EXPECT_EQ(prop_type_find("t298"), 299);
  EXPECT_EQ(prop_type_find("t299"), -1);
  const prop_type_t& a = row("a_list");
  // The entries run from d0 to d16. The first 16 are kept in their order, so the last one is d15.
  EXPECT_EQ(a.death_debris_count, 16);
  EXPECT_STREQ(a.death_debris[15], "d15");
  EXPECT_NE(log.find("props/a_list.json: \"death_debris\" has 17 entries; the first 16 are kept"), std::string::npos)
      << log;
}

TEST_F(PropTypes, RowsFollowTheNamesWhateverOrderTheFolderListsThem) {
  const char* names[] = {"m", "b", "zz", "a_1", "A", "c"};
  temp_dir_t second;
  for (const char* n : names) write(dir_, std::string(n) + ".json", std::string("{\"points\": ") + "1}");
  // The same files are created in reverse, so that a folder listed in order of creation would give
  // the loader another sequence.
  for (i32 i = 5; i >= 0; --i) write(second, std::string(names[i]) + ".json", std::string("{\"points\": ") + "1}");
  load(dir_);
  // The second load overwrites the global table, so its bytes are copied out first.
  std::vector<u8> first((const u8*)&s_prop_types, (const u8*)(&s_prop_types + 1));
  ASSERT_EQ(s_prop_types.count, 6);
  // The first folder must be unmounted before the second takes the root, or its files could still
  // be found. Clearing the list keeps TearDown from destroying the same devices twice.
  for (fs_device_t* d : devices_) d->ops->destroy(d);
  devices_.clear();
  fs_shutdown();
  ASSERT_TRUE(fs_init());
  load(second);
  // The whole table is compared, unused rows included, so a load must leave nothing behind from
  // the one before.
  EXPECT_EQ(memcmp(first.data(), &s_prop_types, first.size()), 0);
  // The order goes by character code, which puts the capital A before the lower-case names.
  const char* sorted[] = {"A", "a_1", "b", "c", "m", "zz"};
  for (i32 i = 0; i < 6; ++i) EXPECT_STREQ(s_prop_types.rows[i].name, sorted[i]);
}

}  // namespace
