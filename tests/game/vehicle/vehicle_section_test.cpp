// The vehicle mode's section of the whole-state stream: a write and read
// restoring every member, the pools' marks, waypoint gaps and full tables,
// and a table of damaged sections the check pass refuses.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "../section_check.h"
#include "harness.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

// Drives super_scaler_serialize in both directions over the vehicle mode's global state.
// fill_state puts recognizable, in-range values into the globals, vehicle_section turns them into
// bytes, and members takes a raw copy that does not depend on the stream code. A restore test
// writes, disturbs or wipes the globals, loads the bytes back and compares. The damage tests
// change a single word, or the length, and expect the check pass to fail. The last two tests send
// whole saved states through the harness. Since the tests share the same globals, the fixture
// initializes them before each one.
typedef std::vector<u8> bytes_t;

bytes_t vehicle_section() { return section_bytes(super_scaler_serialize); }

// Reads `bytes` as a load does: the check pass, then the real read.
bool vehicle_section_load(bytes_t bytes) {
  // The check pass must accept the bytes before the real read runs, because that read writes
  // straight into the globals.
  if (!section_bytes_read(super_scaler_serialize, bytes)) return false;
  state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
  super_scaler_serialize(&s);
  // Both conditions are needed: overflow catches a read past the end, and the position catches
  // bytes left unread, as when writer and reader disagree about a field.
  return !s.overflow && s.position == (i32)bytes.size();
}

// Every member and table, byte for byte (bullets as the stream knows them).
bytes_t members() {
  // The result is compared as bytes, so floats holding NaN patterns from fill_state still compare
  // equal to themselves, which they would not as floats.
  bytes_t out;
  auto add = [&out](const void* p, size_t n) { out.insert(out.end(), (const u8*)p, (const u8*)p + n); };
// The row tables hand each kind of row to its own macro argument. Here the seven are the same
// macro, and the variadic tail swallows the counts and ranges that some rows carry after the name.
#define ADD_MEMBER(T, name, ...) add(&name, sizeof name);
  VEHICLE_ROWS_FRONT(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
  VEHICLE_ROWS_BACK(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
  VEHICLE_ROWS_OBJECTS(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
#undef ADD_MEMBER
  add(&ss_explosion_sound, sizeof ss_explosion_sound);
  add(s_mobj_census, sizeof s_mobj_census);
  add(ss_base_arms, sizeof ss_base_arms);
  add(s_mobj, sizeof s_mobj);
  // A free bullet counts with its first word alone, the state. The rest of a free slot is not in
  // the stream, so stale values there must not make two equal states differ.
  for (const bullet_t& b : s_bullets) add(&b, b.state ? sizeof b : 4);
  add(s_mcam, sizeof s_mcam);
  for (const fp_command_t& c : ss_fp_commands) add(&c.command, 4);
  // Copies each record in two pieces, leaving out the bytes from spare up to drift, so a
  // difference there does not fail a comparison.
  for (const trovak_t& t : s_trovak) {
    add(&t, offsetof(trovak_t, spare));
    add(&t.drift, sizeof t - offsetof(trovak_t, drift));
  }
  add(s_waypoints, sizeof s_waypoints);
  add(s_waypoint_sets, sizeof s_waypoint_sets);
  add(s_map_nodes, sizeof s_map_nodes);
  return out;
}

// Every member filled with a pattern of its own, the refused ones with
// values inside their ranges, and some records in each pool.
void fill_state() {
  u32 k = 1;
  auto fill = [&k](void* p, size_t n) {
    // Byte i of the k-th call is k * 37 + i * 11 + 1, cut to eight bits: the first call writes 38,
    // 49, 60 and the second 75, 86, 97. Swapped or shifted members therefore show up in the
    // comparison.
    for (size_t i = 0; i < n; ++i) ((u8*)p)[i] = (u8)(k * 37 + i * 11 + 1);
    ++k;
  };
#define FILL_PLAIN(T, name, ...) fill(&name, sizeof name);
// Takes a value just above the middle: a range of 0 to 1 gives 0 + 1 = 1, and 0 to 2999 gives 1499
// + 1 = 1500. Needs hi greater than lo, or the result leaves the range.
#define FILL_RANGE(T, name, lo, hi) name = (lo + hi) / 2 + 1;
// Counts down from hi and wraps after lo, so a range of 0 to 1 gives 1, 0, 1, 0. Both ends are
// included.
#define FILL_COUNTED_RANGE(T, name, n, lo, hi) \
  for (i32 i = 0; i < n; ++i) name[i] = hi - i % (hi - lo + 1);
// Voices as a state loaded into an empty table leaves them; the explosion
// voice's handle is not streamed (its entry carries ss_explosion_sound).
#define FILL_VOICES(T, name, n) \
  for (i32 i = 0; i < n; ++i) name[i] = i % 3 && i != SS_EXPLOSION_VOICE ? SS_VOICE_ELSEWHERE : 0;
  // The seven arguments are positional, one for each kind of row, so their order must match the
  // parameters of the row tables.
  VEHICLE_ROWS_FRONT(FILL_PLAIN, FILL_RANGE, FILL_RANGE, FILL_PLAIN, FILL_PLAIN, FILL_COUNTED_RANGE, FILL_VOICES)
  VEHICLE_ROWS_BACK(FILL_PLAIN, FILL_RANGE, FILL_RANGE, FILL_PLAIN, FILL_PLAIN, FILL_COUNTED_RANGE, FILL_VOICES)
  VEHICLE_ROWS_OBJECTS(FILL_PLAIN, FILL_RANGE, FILL_RANGE, FILL_PLAIN, FILL_PLAIN, FILL_COUNTED_RANGE, FILL_VOICES)
#undef FILL_PLAIN
#undef FILL_RANGE
#undef FILL_COUNTED_RANGE
#undef FILL_VOICES
  ss_explosion_sound = ss_explosion_sound_t{0.5f, 17};
  fill(s_mobj_census, sizeof s_mobj_census);
  fill(ss_base_arms, sizeof ss_base_arms);
  fill(s_mcam, sizeof s_mcam);
  for (fp_command_t& c : ss_fp_commands) c.command = (i32)k++;
  for (i32 i = 0; i < TROVAK_COUNT; ++i) {
    fill(&s_trovak[i], sizeof(trovak_t));
    // The byte pattern would leave a type the check pass refuses, so it is replaced by one below
    // VEHICLE_COLORS.
    s_trovak[i].type = i % VEHICLE_COLORS;
    s_trovak[i].spare = 0;
  }
  for (i32 i = 0; i < MAP_NODE_COUNT; ++i) {
    // The links cover the accepted extremes: -1 at both ends of the chain, -5 as another negative
    // value, and 49, the highest node. The damage table below uses 50 and 1000 as the refused
    // ones.
    s_map_nodes[i] = map_node_t{(f32)i, (f32)(2 * i), i - 1, i + 1 < MAP_NODE_COUNT ? i + 1 : -1, -5, 49, 0.5f};
  }
  // Must come after the row tables, which have already given this mark a mid-range value.
  ss_last_mobj = 20;
  // Runs ten slots past the mark, to 30, so the round trip also covers filled records the mark
  // does not reach. Each third slot is skipped and stays free, which leaves holes inside the pool.
  for (i32 i = 0; i <= ss_last_mobj + 10; ++i) {
    if (i % 3 == 0) continue;
    fill(&s_mobj[i], sizeof(mobj_t));
    s_mobj[i].state = i;
    s_mobj[i].type = (i * 7) % MOBJ_TYPE_COUNT;
  }
  ss_last_bullet = 40;
  // Fills up to slot 139 although the mark is 40, with each fourth slot left free. State, type and
  // owner are then overwritten, since the raw pattern would put type and owner out of range.
  for (i32 i = 0; i < ss_last_bullet + 100; ++i) {
    if (i % 4 == 0) continue;
    fill(&s_bullets[i], sizeof(bullet_t));
    s_bullets[i].state = i;
    s_bullets[i].type = i % BULLET_TYPE_COUNT;
    s_bullets[i].owner = i % TROVAK_SLOTS;
  }
  const f32 p[3] = {1, 2, 3}, q[3] = {4, 5, 6};
  // Each third waypoint gets the same point twice, the others two different points. The two sets
  // below split the twelve into 0 to 5 and 6 to 11.
  for (i32 i = 0; i < 12; ++i) waypoint_define(i, i % 2, i, 1.5f, p, i % 3 ? q : p);
  waypoint_set_define(0, 0, 5);
  waypoint_set_define(1, 6, 11);
}

class VehicleSection : public ::testing::Test {
 protected:
  void SetUp() override { vehicle_state_init(); }
};

TEST_F(VehicleSection, AWriteAndReadRestoresEveryMemberAndWritesTheSameBytes) {
  fill_state();
  const bytes_t written = vehicle_section();
  // Taken after the write, so it holds the state as the write left it.
  const bytes_t before = members();
  // Wipes the globals first; otherwise a load that restored nothing would still compare equal.
  vehicle_state_init();
  ASSERT_TRUE(vehicle_section_load(written));
  EXPECT_TRUE(members() == before);
  EXPECT_EQ(vehicle_section(), written);
  EXPECT_EQ(vehicle_section(), written) << "two writes of one state";
}

TEST_F(VehicleSection, StartValuesAndTheEmptySection) {
  EXPECT_EQ(ss_sprite_bank, 5);
  EXPECT_EQ(ss_level_index, 12);
  EXPECT_EQ(ss_player_type, 1);
  // All bits set, so adding one wraps the counter to 0.
  EXPECT_EQ(ss_step_counter, 0xFFFFFFFFu);
  EXPECT_EQ(lfx[0], -40.0f);
  EXPECT_EQ(lfz[1], 10.0f);
  EXPECT_EQ(dodge_lfz[0], 10);
  EXPECT_EQ(dodge_lfz[1], 10);
  EXPECT_EQ(ss_sword_length, 300.0f);
  EXPECT_EQ(ss_base_arms[11], 1.0f);
  EXPECT_EQ(waypoint_find_free(), 0);
  EXPECT_EQ(waypoint_set_find_free(), 0);
  const bytes_t empty = vehicle_section();
  // About 12 KB of members and 20 KB of the eye fight's formation, trail and rope tables.
  EXPECT_GT(empty.size(), 31000u);
  // The upper bound also shows that pools are not written whole: 5000 free bullet slots at one
  // word each would add 20000 bytes on their own.
  EXPECT_LT(empty.size(), 33000u);
}

TEST_F(VehicleSection, ObjectsAboveTheWrittenMarkAreClearedAndOnlyThem) {
  // The mark is the index of the last object, not a count, so 9 covers ten objects.
  ss_last_mobj = 9;
  for (i32 i = 0; i < 10; ++i) {
    s_mobj[i] = mobj_t{};
    s_mobj[i].state = 1;
    s_mobj[i].misc1 = i;
    s_mobj[i].type = 5;
  }
  const bytes_t ten = vehicle_section();
  ss_last_mobj = 499;
  for (i32 i = 0; i < 500; ++i) {
    s_mobj[i].state = 2;
    s_mobj[i].misc2 = i;
    s_mobj[i].type = 7;
  }
  ASSERT_TRUE(vehicle_section_load(ten));
  EXPECT_EQ(ss_last_mobj, 9);
  i32 live = 0;
  // Counts over the entire pool, so any of the 490 extra objects that stayed live would raise the
  // total above ten.
  for (const mobj_t& m : s_mobj) live += m.state > 0;
  EXPECT_EQ(live, 10);
  EXPECT_EQ(s_mobj[9].misc1, 9);
  EXPECT_EQ(s_mobj[9].type, 5);
  // Slot 2999 is not touched by this test and serves as the pattern of a cleared object.
  for (i32 i = 10; i < 500; ++i) ASSERT_EQ(memcmp(&s_mobj[i], &s_mobj[2999], sizeof(mobj_t)), 0) << i;
}

TEST_F(VehicleSection, AFreeBulletSlotIsOneWordAndStaysFree) {
  const size_t empty = vehicle_section().size();
  ss_last_bullet = 0;
  s_bullets[0] = bullet_t{1, 0, 3, 1, 2, 3, 4, 5, 6, -1, 1, 2, -1, -1, 0};
  const bytes_t one = vehicle_section();
  // A live bullet takes 15 words and a free one takes 1, so making slot 0 live adds 14 words, or
  // 56 bytes.
  EXPECT_EQ(one.size(), empty + 14 * 4);
  // Only the state is zeroed. The other fields keep their old values here, yet the load below must
  // give type -1 and speed 0.
  s_bullets[0].state = 0;
  const bytes_t none = vehicle_section();
  s_bullets[0] = bullet_t{9, 5, 3, 1, 2, 3, 4, 5, 6, 7, 1, 2, -1, -1, 0};
  // Slot 300 lies far above the mark of 0 in the written section, so the load has to free it
  // without any word for it in the stream.
  ss_last_bullet = 300;
  s_bullets[300] = s_bullets[0];
  ASSERT_TRUE(vehicle_section_load(none));
  EXPECT_EQ(s_bullets[0].state, 0);
  EXPECT_EQ(s_bullets[0].type, -1);
  EXPECT_EQ(s_bullets[0].vx, 0.0f);
  EXPECT_EQ(s_bullets[300].state, 0);
  EXPECT_EQ(s_bullets[300].type, -1);
}

TEST_F(VehicleSection, WaypointGapsAndFullTablesSurviveAndLaterOnesGo) {
  const f32 p[3] = {1, 2, 3}, q[3] = {0, 0, 0};
  // The gap is the number of free slots between the two used ones: 0 puts the second in slot 1,
  // and 5 puts it in slot 6 with slots 1 to 5 free.
  for (i32 gap : {0, 1, 5}) {
    vehicle_state_init();
    waypoint_define(0, 0, 1, 1.0f, p, q);
    waypoint_define(1 + gap, 0, 2, 1.0f, p, q);
    waypoint_set_define(0, 0, 0);
    waypoint_set_define(1 + gap, 1 + gap, 1 + gap);
    const bytes_t written = vehicle_section();
    const bytes_t before = members();
    // Slots 40 and 30 are above the highest used slot, 6 at most, so the load must empty them.
    waypoint_define(40, 0, 3, 1.0f, p, q);  // added after the write
    waypoint_set_define(30, 40, 40);
    ASSERT_TRUE(vehicle_section_load(written)) << gap;
    EXPECT_TRUE(members() == before) << gap;
    EXPECT_EQ(s_waypoints[40].state, -1);
    EXPECT_EQ(s_waypoint_sets[30].wp_start, -1);
  }
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) waypoint_define(i, 0, i, 1.0f, p, q);
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) waypoint_set_define(i, i, i + 1);
  EXPECT_EQ(waypoint_find_free(), -1);
  EXPECT_EQ(waypoint_set_find_free(), -1);
  const bytes_t full = vehicle_section();
  const bytes_t before = members();
  waypoints_reset();
  ASSERT_TRUE(vehicle_section_load(full));
  EXPECT_TRUE(members() == before);
}

// A fixed stream word damaged after the write: `delta` bytes after the
// place where the live `marker` word is streamed.
struct stream_damage_t {
  void* marker;
  // Signed and in bytes: -4 reaches the word just before the marker, such as the count in front of
  // an array.
  i32 delta;
  u32 value;
  const char* what;
};

bytes_t damaged_at(const stream_damage_t& d) {
  u32 kept = 0;
  memcpy(&kept, d.marker, 4);
  const u32 mark = 0x7A5A1DE5u;
  // Plants the mark in the live word only while the section is written, then puts the word back,
  // so the globals end unchanged. Copying with memcpy lets the word be a float or an integer.
  memcpy(d.marker, &mark, 4);
  bytes_t b = vehicle_section();
  memcpy(d.marker, &kept, 4);
  // Tries each byte offset, so nothing is assumed about alignment. The first match wins, which
  // relies on no earlier bytes happening to equal the mark.
  for (size_t i = 0; i + 4 <= b.size(); ++i) {
    if (memcmp(b.data() + i, &mark, 4) == 0) {
      // The real value goes back into the stream first, so the word at delta is the sole damage.
      // Otherwise the mark itself could cause the refusal.
      memcpy(b.data() + i, &kept, 4);
      memcpy(b.data() + (i32)i + d.delta, &d.value, 4);
      return b;
    }
  }
  ADD_FAILURE() << "no marker for " << d.what;
  return b;
}

TEST_F(VehicleSection, DamagedSectionsAreRefusedByTheCheckPass) {
  fill_state();
  // The undamaged section has to pass, or the refusals below would prove nothing.
  ASSERT_TRUE(section_bytes_read(super_scaler_serialize, vehicle_section()));
  // Set starts are tested with -2 because a free set holds -1 there, and sections with free sets
  // load.
  const u32 minus_one = 0xFFFFFFFFu, minus_two = 0xFFFFFFFEu;
  s_mobj[1].state = 1;
  s_bullets[1] = bullet_t{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0};
  // Owner 9 would be out of range for a shot; the assertion below shows that type 5 is accepted
  // with it.
  s_bullets[2] = bullet_t{1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, -1, -1, 0};  // an effect keeps any owner
  ASSERT_TRUE(section_bytes_read(super_scaler_serialize, vehicle_section()));
  // Many rows come in pairs, one value just above the range and one just below. The sound levels
  // are given as raw float bits; NaN needs its own row because it compares false against both
  // bounds.
  const section_field_damage_t damages[] = {
      {&ss_last_mobj, 4, 3000, "last object 3000"},
      {&ss_last_mobj, 4, minus_one, "last object -1"},
      {&ss_current_mobj, 4, 3000, "current object 3000"},
      {&ss_current_mobj, 4, minus_one, "current object -1"},
      {&ss_last_bullet, 4, 5000, "last bullet 5000"},
      {&ss_last_bullet, 4, minus_one, "last bullet -1"},
      {&ss_bullet_cursor, 4, 5000, "bullet cursor 5000"},
      {&ss_bullet_cursor, 4, minus_one, "bullet cursor -1"},
      {&s_mobj[1].type, 4, 382, "object type 382"},
      {&s_mobj[1].type, 4, minus_one, "object type -1"},
      {&s_bullets[1].type, 4, 29, "bullet type 29"},
      {&s_bullets[1].type, 4, minus_one, "bullet type -1"},
      {&s_bullets[1].owner, 4, 6, "shot owner 6"},
      {&s_bullets[1].owner, 4, minus_one, "shot owner -1"},
      {&s_trovak[0].type, 4, 6, "vehicle type 6"},
      {&s_trovak[12].type, 4, minus_one, "auxiliary vehicle type -1"},
      {&ss_level_index, 4, 43, "level 43"},
      {&ss_level_index, 4, minus_one, "level -1"},
      {&ss_player_type, 4, 8, "player type 8"},
      {&ss_player_type, 4, minus_one, "player type -1"},
      {&ss_active_cam_index, 4, 2, "camera 2"},
      {&ss_active_cam_index, 4, minus_one, "camera -1"},
      {&ss_sword_table, 4, 2, "sword table 2"},
      {&ss_sword_table, 4, minus_one, "sword table -1"},
      {&ss_sprite_bank, 4, 16, "sprite bank 16"},
      {&ss_sprite_bank, 4, minus_one, "sprite bank -1"},
      {&ss_intro_video_kind, 4, 3, "intro video 3"},
      {&ss_intro_video_kind, 4, minus_one, "intro video -1"},
      {&ss_sword_step, 4, 4, "sword step 4"},
      {&ss_sword_step, 4, minus_one, "sword step -1"},
      {&ss_level_select_node, 4, 50, "level-select node 50"},
      {&ss_level_select_node, 4, minus_one, "level-select node -1"},
      {&ss_pilot_slot, 4, 6, "pilot 6"},
      {&ss_pilot_slot, 4, minus_two, "pilot -2"},
      {&ss_boss_slot, 4, 3000, "boss 3000"},
      {&ss_boss_slot, 4, minus_two, "boss -2"},
      {&ss_crystal_manager_slot, 4, 3000, "crystal manager 3000"},
      {&ss_crystal_manager_slot, 4, minus_two, "crystal manager -2"},
      {&ss_lock_target[7], 4, 3000, "lock target 3000"},
      {&ss_lock_target[0], 4, minus_two, "lock target -2"},
      {&s_map_nodes[3].up, 4, 50, "map link 50"},
      {&s_map_nodes[49].right, 4, 1000, "map link 1000"},
      {&s_waypoint_sets[0].wp_start, 4, minus_two, "set start -2"},
      {&s_waypoint_sets[1].wp_end, 4, 2000, "set end 2000"},
      {&ss_max_trucks, 4, 3001, "truck cap 3001"},
      {&ss_max_trucks, 4, minus_one, "truck cap -1"},
      {&ss_flyer_laser_voice, 4, 32, "elevator laser channel 32"},
      {&ss_flyer_laser_voice, 4, minus_two, "elevator laser channel -2"},
      {&kx_boss_sprite_bank, 4, 16, "boss image bank 16"},
      {&kx_boss_sprite_bank, 4, minus_one, "boss image bank -1"},
      {&ss_explosion_sound.level, 4, 0x7FC00000u, "explosion sound level NaN"},
      {&ss_explosion_sound.level, 4, 0xBF800000u, "explosion sound level -1"},
      {&ss_explosion_sound.level, 4, 0x40400000u, "explosion sound level 3"},
      {&ss_explosion_sound.passes, 4, 61, "explosion sound 61 passes"},
      {&ss_explosion_sound.passes, 4, minus_one, "explosion sound -1 passes"},
  };
  expect_section_damages_refused(super_scaler_serialize, damages);

  // These words have no global of their own to damage, or are streamed in another form, so they
  // are reached by their distance from a neighbor. Adding or moving a streamed member between
  // marker and target requires a new delta here.
  const stream_damage_t words[] = {
      {&ss_bike_rev[0], -4, 7, "a per-slot count of 7"},
      {&ss_lock_target[0], -4, 9, "a per-slot count of 9"},
      {&s_mcam[0].x, -4, 11, "camera count 11"},
      {&s_trovak[0].x, -4, 14, "vehicle count 14"},
      {&ss_trovak_anim[5], 4, 2001, "waypoint count 2001"},
      {&ss_trovak_anim[5], 4, minus_one, "waypoint count -1"},
      {&ss_trovak_anim[5], 8, 201, "set count 201"},
      {&ss_trovak_anim[5], 8, minus_one, "set count -1"},
      // The voice table follows ss_wave_param, 8 bytes an entry.
      {&ss_wave_param, 4, 2, "voice entry 0 of 2"},
      {&ss_wave_param, 4 + 8 * SS_SHOT_VOICE + 4, 1, "the shot voice's high word"},
      {&ss_wave_param, 4 + 8 * SS_LOOP_CHANNEL_LAST, minus_one, "a loop channel's handle"},
  };
  for (const stream_damage_t& d : words) EXPECT_FALSE(section_bytes_read(super_scaler_serialize, damaged_at(d))) << d.what;

  // Cuts inside each pool and table, and one byte more.
  const bytes_t whole = vehicle_section();
  // Prefix lengths from one byte short down to an empty section; each must be refused.
  const i32 cuts[] = {(i32)whole.size() - 1, (i32)whole.size() / 2, (i32)whole.size() / 4, (i32)whole.size() / 8,
                      100, 4, 0};
  for (i32 cut : cuts) {
    EXPECT_FALSE(section_bytes_read(super_scaler_serialize, bytes_t(whole.begin(), whole.begin() + cut))) << cut;
  }
  bytes_t longer = whole;
  longer.push_back(0);
  EXPECT_FALSE(section_bytes_read(super_scaler_serialize, longer));
}

TEST_F(VehicleSection, AWholeStateWithADamagedVehicleSectionIsRefusedWithNothingChanged) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  // Filled after the tick, so no frame runs on these patterns before the states are taken.
  fill_state();
  const u32 mark = 0x7A5A1DE5u;
  const i32 kept = ss_crystal_manager_slot;
  memcpy(&ss_crystal_manager_slot, &mark, 4);
  bytes_t bad = harness_state_bytes();
  ss_crystal_manager_slot = kept;
  const bytes_t before = harness_state_bytes();
  // A control: the same state without the damage loads, so the later refusal comes from the
  // changed word.
  ASSERT_TRUE(harness_state_load(before));
  size_t at = 0;
  while (at + 4 <= bad.size() && memcmp(bad.data() + at, &mark, 4) != 0) ++at;
  // Without a match the search stops with at + 4 past the end, and this fails before anything is
  // overwritten.
  ASSERT_LT(at + 4, bad.size());
  // One past 2999, the last object slot.
  const i32 out_of_range = 3000;
  memcpy(bad.data() + at, &out_of_range, 4);
  EXPECT_FALSE(harness_state_load(bad));
  // Comparing the whole state shows that the refused load did not apply the sections around the
  // bad one either.
  EXPECT_EQ(harness_state_bytes(), before);
  EXPECT_EQ(ss_crystal_manager_slot, kept);
}

// The map's paths drawn so far stream in every mode, in a section of their
// own: a state saved on a brawler stage between two visits of the map gives
// them back, and a node past the map is refused there too.
TEST_F(VehicleSection, TheMapsPathsDrawnStreamInEveryModeAndANodePastTheMapIsRefused) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  // The point of the test depends on this: the values must travel while another mode is running.
  ASSERT_NE(s_game.mode, GAME_MODE_VEHICLE);
  ss_map_revealed = 4;
  ss_map_line_progress = 0.25f;
  const bytes_t saved = harness_state_bytes();
  // Cleared so that the values expected below can only come from the load.
  ss_map_revealed = 0;
  ss_map_line_progress = 0;
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(ss_map_revealed, 4);
  EXPECT_EQ(ss_map_line_progress, 0.25f);
  const i32 minus_one = -1;
  const section_field_damage_t damages[] = {
      {&ss_map_revealed, 4, 50, "revealed node 50"},
      {&ss_map_revealed, 4, (u32)minus_one, "revealed node -1"},
  };
  expect_section_damages_refused(vehicle_carried_serialize, damages);
  // These globals outlive the test, so they are put back to zero.
  ss_map_revealed = 0;
  ss_map_line_progress = 0;
}

}  // namespace
