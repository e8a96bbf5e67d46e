/*
 * Turns tables of placeholder animations into JSON files, one per animation, for heroes,
 * civilians, grells and bosses. Each table row lists a few timed frames, whose flag bits say which
 * regions, anchors and tags a frame carries. hero_anims_write walks the tables, makes a name and a
 * pose prefix for each row, has anim_json build the text and write_file store it, and gives up at
 * the first failure. hero_anims_file_count works out the number of files from the same tables, so
 * the two functions must change together when a table or a single file is added.
 */
#include "asset_writers/hero_anim_writer.h"
#include "asset_writers/placeholder_reach.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// Frame flags.
enum : unsigned {
  // Each flag has a bit of its own, so a frame can combine several with |. Bits 0 to 30 are taken,
  // which leaves only bit 31 in a 32-bit unsigned. A flag has an effect only where anim_json tests
  // it, so a new one needs a line there too.
  F_HIT = 1,      // a "hit" region
  F_CHARGED = 2,  // a "charged" anchor at the fist
  F_GRAB = 4,     // a "grab" anchor at the hands
  F_HOLD = 8,     // a "hold" tag
  F_FALL = 16,    // a "fall" tag
  F_THROW = 32,   // a "throw" tag
  // Comes on top of F_HIT, which supplies the topmost region; a frame with F_SWEEP alone would
  // have only the three lower ones.
  F_SWEEP = 64,   // three more "hit" regions: the finisher strikes from head to foot
  F_RISING = 128,     // a "rising" tag
  F_FALLING = 256,    // a "falling" tag
  F_LANDING = 512,    // a "landing" tag
  F_HOLDING = 1024,   // a "holding" tag
  F_BOMB = 2048,      // a "bomb" tag
  F_THROW_AT = 4096,  // a "throw" anchor at the raised hand
  F_DUST = 8192,      // a "dust" tag
  F_FIRE = 16384,     // a "fire" tag and a "fire" anchor at the raised hand
  F_SPEECH = 32768,   // a "speech" anchor above the head, where a speech bubble points
  F_SWOOSH = 65536,   // a "swoosh" tag: the slash throws its projectile
  F_LOOP = 131072,    // a "loop" tag: a held animation jumps back here
  F_EYE = 262144,     // an "eye" anchor at the head
  F_ATTACK = 524288,  // an "attack" tag
  F_MOUTH = 1048576,  // a "mouth" anchor below the eye
  // F_HIT adds a region that covers an area, while this adds only a tag of the same name.
  // brannoc_attack_aoe sets both on its first "down" frame.
  F_HIT_TAG = 1u << 21,    // a "hit" tag: the frame a slam strikes the ground
  F_FIRE_CB = 1u << 22,    // a "fire_callback()" tag: the frame an event fires the enemy's callback
  F_FEATHER = 1u << 23,    // a "feather" anchor at the back
  F_SUMMON = 1u << 24,     // a "summon" tag: the raised sword holds here
  F_SWORD = 1u << 25,      // a "sword" anchor at the raised sword's tip
  F_BREATH = 1u << 26,  // a "breath" anchor at the mouth, where the sea witch's breath leaves
  F_HAIR = 1u << 27,  // a "hair" anchor at the head, where the sea witch's strands root
  F_PORTAL = 1u << 28, // a "portal" anchor on the floor in front: where a portal opens
  F_LASER = 1u << 29,  // a "laser" anchor at the head: where a beam starts
  F_END = 1u << 30,   // an "end" tag: a looping layer jumps back to its "loop" tag here
};

// One pose held for some time, together with everything that is marked on it. Where only the marks
// change, a row repeats the pose in a second frame.
struct frame_t {
  // The end of a sprite name: anim_json puts a prefix in front, so "air" with "hero_red_" asks for
  // "hero_red_air". Only the pointer is kept, so it must point to text that lasts, such as the
  // literals used here.
  const char* pose;  // stand, strike, air, down
  // Must be at least 1, because marker_span writes ticks - 1 as a marker's last tick and 0 would
  // put the end before the start. The files are written with 60 fps, so 30 ticks are half a
  // second.
  int ticks;
  unsigned flags;
};

// The frames of one animation, apart from its final name. anim_json reads only loops and frames
// and gets the name from its caller, so one row can be written under several names, as each hero
// row is for six colours.
struct anim_row_t {
  // Hero, civilian and grell rows get a prefix in front of this; in the other tables it is the
  // whole name and also the file name. It must be unique within its table, since a second file of
  // the same name would replace the first while hero_anims_file_count counts both.
  const char* suffix;
  // Written as "end_action" 0 when true and 1 when false. It concerns the animation as a whole: a
  // row that repeats only its middle, such as ossvek_twirl, has false here and marks the place
  // with F_LOOP.
  bool loops;
  std::vector<frame_t> frames;
};

// The striking blow: a wind-up, the blow, the recovery.
std::vector<frame_t> blow(unsigned strike_flags) {
  // Lasts 4 + 6 + 4 = 14 ticks. Only the middle frame gets the hit region and the extra flags, so
  // a row that needs a flag on its recovery, such as combo_1 with F_HOLD, spells out its frames
  // instead.
  return {{"stand", 4, 0}, {"strike", 6, F_HIT | strike_flags}, {"stand", 4, 0}};
}

const std::vector<anim_row_t>& hero_rows() {
  // Built on the first call and kept until the program ends, so references to the rows stay valid;
  // the other tables work the same way. A row added here makes six files, one per colour word.
  static const std::vector<anim_row_t> rows = {
      {"idle", true, {{"stand", 30, F_SPEECH}}},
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

// Written as "teen_", the colour word and the suffix, but drawn with the hero poses of that
// colour, so the civilians need no sprites of their own.
const std::vector<anim_row_t>& civilian_rows() {
  static const std::vector<anim_row_t> rows = {
      {"idle", true, {{"stand", 30, F_SPEECH}}},
      {"walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"pivot", false, {{"stand", 6, 0}}},
      {"morph", false, {{"air", 10, 0}, {"strike", 10, 0}}},
  };
  return rows;
}

// The patroller grells' animations: every type's, then those of one type alone (bit per type 0-4).
struct grell_row_t {
  anim_row_t row;
  // Bit n stands for k_grell_prefixes[n]: 31 is binary 11111, all five types, 29 is 11101, all but
  // type 1, and 17 is 10001, types 0 and 4. A bit above 4 would be counted by
  // hero_anims_file_count but never written, as the writer tries only types 0 to 4.
  unsigned types;
};
const std::vector<grell_row_t>& grell_rows() {
  // Some rows split one pose because a flag ends partway. dive_attack holds "strike" for 6 + 6
  // ticks, so its "fall" tag stops halfway while the hit region goes on; knockdown lies "down" for
  // 12 ticks with the hit region and 6 more without it.
  static const std::vector<grell_row_t> rows = {
      {{"idle", true, {{"stand", 30, 0}}}, 31},
      {{"walk", true, {{"stand", 8, 0}, {"air", 8, 0}}}, 31},
      {{"run", true, {{"air", 5, 0}, {"stand", 5, 0}}}, 31},
      {{"jump", false, {{"air", 20, 0}}}, 31},
      {{"fall", true, {{"air", 10, 0}}}, 31},
      {{"land", false, {{"stand", 6, 0}}}, 31},
      {{"attack_1", false, blow(0)}, 31},
      {{"attack_2", false, blow(0)}, 31},
      {{"quickcombo", false, blow(0)}, 31},
      {{"dive_attack", false, {{"air", 6, 0}, {"strike", 6, F_HIT | F_FALL}, {"strike", 6, F_HIT}}}, 31},
      {{"runningkick", false, {{"air", 4, 0}, {"strike", 10, F_HIT}, {"stand", 4, 0}}}, 31},
      {{"knockdown", false,
        {{"air", 6, F_HIT | F_RISING}, {"air", 6, F_HIT | F_FALLING}, {"down", 12, F_HIT | F_LANDING}, {"down", 6, 0}}},
       31},
      {{"recover", false, {{"down", 6, 0}, {"stand", 6, 0}}}, 31},
      {{"hit_low", false, {{"down", 10, 0}}}, 31},
      {{"hit_high", false, {{"air", 10, 0}}}, 31},
      {{"hit_back", false, {{"air", 10, 0}}}, 31},
      {{"stun", true, {{"down", 10, F_GRAB}}}, 31},
      {{"grab", false, {{"strike", 4, F_HIT | F_GRAB}, {"strike", 10, F_GRAB | F_HOLDING}}}, 31},
      {{"death", false, {{"down", 20, 0}}}, 31},
      {{"spawn_warp", false, {{"stand", 20, 0}}}, 31},
      {{"spawn_hiding", true, {{"down", 20, 0}}}, 31},
      {{"spawn_flip", false, {{"air", 6, 0}, {"air", 10, F_RISING}, {"air", 6, 0}}}, 31},
      {{"axe_throw", false, {{"stand", 6, 0}, {"strike", 8, F_THROW | F_THROW_AT}, {"stand", 6, 0}}}, 8},
      {{"bomb_get", false, {{"stand", 6, 0}, {"strike", 10, F_BOMB | F_THROW_AT}, {"stand", 6, 0}}}, 4},
      {{"spawn_cheer", true, {{"stand", 20, 0}}}, 1},
      {{"spawn_laugh", true, {{"stand", 20, 0}}}, 1},
      {{"spawn_spray", true, {{"stand", 20, 0}}}, 17},
      {{"spawn_coin", true, {{"stand", 20, 0}}}, 16},
      {{"spawn_lean", true, {{"stand", 20, 0}}}, 16},
      {{"spawn_squat", true, {{"stand", 20, 0}}}, 16},
      // The carry animations of the types that carry: 0, 2, 3 and 4.
      {{"carry_idle", true, {{"stand", 30, F_GRAB}}}, 29},
      {{"carry_walk", true, {{"stand", 8, F_GRAB}, {"air", 8, F_GRAB}}}, 29},
      {{"carry_jump", false, {{"air", 20, F_GRAB}}}, 29},
      {{"carry_fall", true, {{"air", 10, F_GRAB}}}, 29},
      {{"carry_land", false, {{"stand", 6, F_GRAB}}}, 29},
      {{"carry_throw", false, {{"strike", 6, F_GRAB}, {"stand", 8, F_GRAB | F_THROW}}}, 29},
  };
  return rows;
}
// The time grell wears the recolour patroller's set (type 1) under this prefix.
const char* const k_time_grell_prefix = "grell_patroller_green_";
// A mask of the same form as grell_row_t::types: 2 is 1 << 1, so it picks the rows that type 1
// has. The carry rows have mask 29, and 29 & 2 is 0, so this set goes without them.
const unsigned k_time_grell_types = 2;

// The football grell's run and the bird warrior's set, each under its full name.
const std::vector<anim_row_t>& hazard_rows() {
  // Both frames hit, so the hit region lasts through the whole run, while the "dust" tag covers
  // only the first 5 ticks of each 10-tick cycle.
  static const std::vector<anim_row_t> rows = {
      {"football_run", true, {{"air", 5, F_HIT | F_DUST}, {"stand", 5, F_HIT}}},
  };
  return rows;
}
const std::vector<anim_row_t>& thrennik_rows() {
  // thrennik_fan has no F_HIT: its 8-tick strike frame carries the "fire" tag and anchor but no
  // hit region, unlike the strike frame of thrennik_slash.
  static const std::vector<anim_row_t> rows = {
      {"thrennik_idle", true, {{"stand", 30, 0}}},
      {"thrennik_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"thrennik_jump", false, {{"air", 20, 0}}},
      {"thrennik_fall", true, {{"air", 10, 0}}},
      {"thrennik_land", false, {{"stand", 6, 0}}},
      {"thrennik_slash", false, blow(0)},
      {"thrennik_smash", false, {{"air", 6, 0}, {"down", 12, F_HIT | F_FALL}}},
      {"thrennik_fan", false, {{"stand", 6, 0}, {"strike", 8, F_FIRE}, {"stand", 6, 0}}},
      {"thrennik_knockdown", false,
       {{"air", 6, F_HIT | F_RISING}, {"air", 6, F_HIT | F_FALLING}, {"down", 12, F_HIT | F_LANDING}, {"down", 6, 0}}},
      {"thrennik_recover", false, {{"down", 6, 0}, {"stand", 6, 0}}},
      {"thrennik_hit_low", false, {{"down", 10, 0}}},
      {"thrennik_hit_high", false, {{"air", 10, 0}}},
      {"thrennik_hit_back", false, {{"air", 10, 0}}},
      {"thrennik_stun", true, {{"down", 10, F_GRAB}}},
      {"thrennik_death", false, {{"down", 20, 0}}},
      {"thrennik_spawn_warp", false, {{"stand", 20, 0}}},
      {"thrennik_spawn_perch", true, {{"stand", 20, 0}}},
      {"thrennik_spawn_dance", true, {{"stand", 20, 0}}},
      {"thrennik_fly", true, {{"air", 10, 0}}},
  };
  return rows;
}

// The bosses' bodies (the skeleton's three, the eye monster), each animation under its full name.
const std::vector<anim_row_t>& boss_rows() {
  // The green layers have loops false because their repeat lies between two tags. green_orb lasts
  // 10 + 20 + 10 + 10 = 50 ticks: its "loop" tag covers ticks 10 to 29, its "end" tag ticks 30 to
  // 39, and the last 10 ticks are the close.
  static const std::vector<anim_row_t> rows = {
      {"ossvek_idle", true, {{"stand", 30, F_EYE}}},
      {"ossvek_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"ossvek_jump", false, {{"air", 20, 0}}},
      {"ossvek_fall", true, {{"air", 10, 0}}},
      {"ossvek_land", false, {{"stand", 6, 0}}},
      {"ossvek_thrust", false, blow(0)},
      {"ossvek_slash", false, {{"stand", 4, 0}, {"strike", 6, F_HIT | F_SWOOSH}, {"stand", 4, 0}}},
      {"ossvek_hit_low", false, {{"down", 10, 0}}},
      {"ossvek_hit_high", false, {{"air", 10, 0}}},
      {"ossvek_stunned_arms", true, {{"down", 10, 0}}},
      {"ossvek_twirl", false, {{"stand", 10, 0}, {"strike", 10, F_LOOP}, {"stand", 10, 0}}},
      {"ossvek_cone", false, {{"stand", 10, 0}, {"air", 10, F_LOOP}, {"stand", 10, 0}}},
      {"ossvek_eye_twinkle", false, {{"strike", 4, 0}, {"stand", 4, 0}, {"strike", 4, 0}}},
      {"ossvek_idle_no_hands", true, {{"stand", 30, 0}}},
      {"ossvek_walk_no_hands", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"ossvek_jump_no_hands", false, {{"air", 20, 0}}},
      {"ossvek_fall_no_hands", true, {{"air", 10, 0}}},
      {"ossvek_land_no_hands", false, {{"stand", 6, 0}}},
      {"ossvek_hit_low_no_hands", false, {{"down", 10, 0}}},
      {"ossvek_hit_high_no_hands", false, {{"air", 10, 0}}},
      {"ossvek_attack_no_hands", false, {{"stand", 10, 0}, {"strike", 30, F_HIT | F_ATTACK | F_FIRE}, {"stand", 10, 0}}},
      {"ossvek_twirl_no_hands", false, {{"stand", 10, 0}, {"strike", 10, F_LOOP}, {"stand", 10, 0}}},
      {"ossvek_recover", false, {{"down", 30, 0}, {"stand", 30, 0}}},
      {"ossvek_stunned", true, {{"down", 10, 0}}},
      {"ossvek_cone_no_hands", false, {{"stand", 10, 0}, {"air", 10, F_LOOP | F_EYE}, {"stand", 10, 0}}},
      {"ossvek_idle_no_body", true, {{"air", 30, 0}}},
      {"ossvek_attack_no_body", false, {{"air", 10, 0}, {"strike", 20, F_HIT | F_ATTACK | F_EYE | F_MOUTH}, {"air", 10, 0}}},
      {"blinkor_idle", true, {{"air", 30, 0}}},
      {"brannoc_idle", true, {{"stand", 30, 0}}},
      {"brannoc_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"brannoc_jump", false, {{"air", 20, 0}}},
      {"brannoc_fall", true, {{"air", 10, 0}}},
      {"brannoc_land", false, {{"stand", 6, 0}}},
      {"brannoc_attack_punch", false, blow(0)},
      {"brannoc_attack_swing", false, {{"stand", 6, 0}, {"strike", 8, F_HIT}, {"stand", 6, 0}}},
      {"brannoc_attack_aoe", false, {{"air", 10, 0}, {"down", 10, F_HIT | F_HIT_TAG}, {"down", 10, 0}}},
      {"brannoc_attack_fireball", false, {{"stand", 10, 0}, {"strike", 10, F_FIRE_CB}, {"stand", 10, 0}}},
      {"brannoc_attack_flying", false, {{"air", 10, F_HIT}}},
      {"brannoc_knockdown", false, {{"air", 6, 0}, {"down", 20, 0}}},
      {"brannoc_getup", false, {{"down", 10, 0}, {"stand", 10, 0}}},
      {"brannoc_hit_low", false, {{"down", 10, 0}}},
      {"brannoc_hit_high", false, {{"air", 10, 0}}},
      {"brannoc_hit_back", false, {{"air", 10, 0}}},
      {"brannoc_readying", false, {{"stand", 20, 0}}},
      {"brannoc_stunned", true, {{"down", 10, 0}}},
      {"brannoc_taunt", false, {{"stand", 10, 0}, {"strike", 10, 0}}},
      {"brannoc_hover", true, {{"air", 10, F_FEATHER}, {"air", 10, F_FEATHER}}},
      {"brannoc_summon", false, {{"stand", 10, 0}, {"strike", 20, F_SUMMON | F_SWORD}, {"stand", 10, 0}}},
      {"murla_idle", true, {{"stand", 30, 0}}},
      {"murla_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"murla_slash", false, blow(0)},
      {"murla_breath", false, {{"stand", 6, 0}, {"strike", 4, F_BREATH}, {"stand", 6, 0}}},
      {"murla_knockdown", false, {{"air", 6, 0}, {"down", 20, 0}}},
      {"murla_getup", false, {{"down", 10, 0}, {"stand", 10, 0}}},
      {"murla_hit_low", false, {{"down", 10, 0}}},
      {"murla_hit_high", false, {{"air", 10, 0}}},
      {"murla_hit_back", false, {{"air", 10, 0}}},
      {"murla_teleport_in", false, {{"air", 10, 0}, {"stand", 10, 0}}},
      {"murla_teleport_out", false, {{"stand", 10, 0}, {"air", 10, 0}}},
      {"murla_stunned", true, {{"down", 10, 0}}},
      {"murla_cast", false, {{"stand", 10, F_HAIR}, {"strike", 10, F_HAIR}}},
      // The green hero boss's summon and the four layers of his orb, each with an
      // opening, a part looped from "loop" to "end" while the orb is on, and a close.
      {"green_summon", false, {{"stand", 10, 0}, {"strike", 10, 0}}},
      {"green_orb", false, {{"stand", 10, 0}, {"air", 20, F_LOOP}, {"stand", 10, F_END}, {"down", 10, 0}}},
      {"green_electricity", false, {{"strike", 10, 0}, {"air", 20, F_LOOP}, {"strike", 10, F_END}, {"down", 10, 0}}},
      {"green_swirl_front", false, {{"air", 8, 0}, {"stand", 16, F_LOOP}, {"air", 8, F_END}, {"down", 8, 0}}},
      {"green_swirl_back", false, {{"air", 8, 0}, {"down", 16, F_LOOP}, {"air", 8, F_END}, {"down", 8, 0}}},
  };
  return rows;
}

// The hen monster's animations, drawn in the pink hero's poses; its long peck reaches 100 pixels.
const std::vector<anim_row_t>& clukka_rows() {
  // chuvvet_attack is the one row here with a hit region, so the width that hero_anims_write
  // passes for this table affects it alone.
  static const std::vector<anim_row_t> rows = {
      {"chuvvet_idle", true, {{"stand", 30, 0}}},
      {"chuvvet_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
      {"chuvvet_jump", false, {{"air", 20, 0}}},
      {"chuvvet_fall", false, {{"air", 10, 0}}},
      {"chuvvet_land", false, {{"stand", 2, 0}, {"down", 10, 0}}},
      {"chuvvet_attack", false, blow(0)},
      {"chuvvet_knockdown", false, {{"air", 12, 0}, {"down", 12, 0}}},
      {"chuvvet_getup", false, {{"down", 15, 0}, {"stand", 15, 0}}},
      {"chuvvet_hit_low", false, {{"down", 10, 0}}},
      {"chuvvet_hit_high", false, {{"air", 10, 0}}},
      {"chuvvet_hit_back", false, {{"air", 10, 0}}},
      {"chuvvet_stunned", true, {{"down", 10, 0}}},
      {"chuvvet_fly", true, {{"air", 6, 0}, {"stand", 6, 0}}},
      {"chuvvet_open_portal", false, {{"stand", 10, 0}, {"strike", 20, F_PORTAL}, {"stand", 10, 0}}},
  };
  return rows;
}

// The gobbler monster's animations, drawn in the red hero's poses; its peck reaches 80 pixels.
const std::vector<anim_row_t>& wattlor_rows() {
  // The table is filled by a lambda because the spin row is built in a loop. The lambda runs once,
  // when the static is first initialised; later calls return the finished table.
  static const std::vector<anim_row_t> rows = [] {
    std::vector<anim_row_t> r = {
        {"wattlor_idle", true, {{"stand", 30, 0}}},
        {"wattlor_walk", true, {{"stand", 8, 0}, {"air", 8, 0}}},
        {"wattlor_slide", false, {{"stand", 20, 0}}},
        {"wattlor_jump", false, {{"air", 20, 0}}},
        {"wattlor_fall", false, {{"air", 10, 0}}},
        {"wattlor_land", false, {{"stand", 2, 0}, {"down", 10, 0}}},
        {"wattlor_attack", false, blow(0)},
        {"wattlor_knockdown", false, {{"air", 12, 0}, {"down", 12, 0}}},
        {"wattlor_getup", false, {{"down", 15, 0}, {"stand", 15, 0}}},
        {"wattlor_hit_low", false, {{"down", 10, 0}}},
        {"wattlor_hit_high", false, {{"air", 10, 0}}},
        {"wattlor_hit_back", false, {{"air", 10, 0}}},
        {"wattlor_telegraph", false, {{"stand", 10, 0}, {"strike", 20, 0}}},
        {"wattlor_charge", true, {{"strike", 8, F_HIT}, {"air", 8, F_HIT}}},
        {"wattlor_stun", true, {{"down", 10, 0}}},
        {"wattlor_fly", true, {{"air", 6, 0}, {"stand", 6, 0}}},
        {"wattlor_throw", false, {{"stand", 8, F_GRAB | F_BOMB}, {"strike", 8, F_GRAB | F_THROW}, {"stand", 8, 0}}},
    };
    anim_row_t spin = {"wattlor_spin", true, {}};  // twelve frames of four ticks, one turn
    // Even k takes "stand" and odd k "air", so the row starts on "stand" and ends on "air" at k =
    // 11, and the poses keep alternating when it loops. Every frame has F_LASER, so the anchor
    // stays present through all 12 * 4 = 48 ticks.
    for (int k = 0; k < 12; ++k) spin.frames.push_back({k % 2 ? "air" : "stand", 4, F_LASER});
    r.push_back(spin);
    return r;
  }();
  return rows;
}

// Indexed by type number, which is also the bit number in grell_row_t::types, so a changed order
// would hand rows to the wrong type. The loop in hero_anims_write runs to a fixed 5, so a sixth
// prefix needs that bound raised as well.
const char* const k_grell_prefixes[] = {"grell_patroller_", "grell_patroller_recolor_", "grell_patroller_red_",
                                        "grell_patroller_blue_", "grell_patroller_punk_"};

// Each word serves twice, in the animation names and in the pose prefix "hero_<word>_", so a new
// word also needs its four pose sprites. hero_anims_file_count takes the number of words from this
// array.
const char* const k_colour_words[] = {"red", "blue", "black", "pink", "yellow", "green"};

// The span is counted from the start of the marker's own frame and includes the last tick, so a
// 6-tick frame gives 0 to 5. A mark that lasts over two frames is therefore written once in each.
std::string marker_span(int ticks) { return "\"start\": 0, \"end\": " + std::to_string(ticks - 1); }

// The point uses the same pixels as the origin (16, 60): x above 16 is in front of the figure and
// y below 60 is above the floor. The name goes in unescaped, so it must hold no quote or
// backslash.
std::string anchor(const char* name, int x, int y, int ticks) {
  return std::string("{\"name\": \"") + name + "\", " + marker_span(ticks) + ", \"pixel\": {\"x\": " +
         std::to_string(x) + ", \"y\": " + std::to_string(y) + "}}";
}

// x and y give the top left corner, with y growing downwards: the body box starts at y 8 and is 52
// high, so it ends at 60, where the feet stand.
std::string region(const char* name, int x, int y, int w, int h, int ticks) {
  return std::string("{\"name\": \"") + name + "\", " + marker_span(ticks) + ", \"region\": {\"x\": " +
         std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) +
         ", \"h\": " + std::to_string(h) + "}}";
}

// The comma goes before each item but the first, as JSON allows none after the last. An empty list
// gives an empty text, which the caller's brackets turn into a valid [].
std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

// One animation file's text; the figure's feet stand on the origin (16, 60).
// Heroes and grells strike as far as grells line up; the bosses pass their own reach.
std::string anim_json(const std::string& name, const std::string& pose_prefix, const anim_row_t& row,
                      int hit_width = k_line_up_hit_width) {
  // The total stands in the head of the file, ahead of the sprites, so it has to be summed before
  // any frame is written. A row made by blow gives 14.
  int total = 0;
  for (const frame_t& f : row.frames) total += f.ticks;
  std::string out = "{\n  \"meta\": {\"name\": \"" + name + "\", \"fps\": 60, \"total_frames\": " +
                    std::to_string(total) + ", \"end_action\": " + (row.loops ? "0" : "1") +
                    ", \"origin\": {\"x\": 16, \"y\": 60}},\n  \"sprites\": [\n";
  for (size_t i = 0; i < row.frames.size(); ++i) {
    const frame_t& f = row.frames[i];
    // Each frame gets this box whatever its pose, so a "down" frame is as tall as a "stand" one.
    // It spans x 10 to 22, centred on the origin's x of 16.
    std::vector<std::string> regions = {region("body", 10, 8, 12, 52, f.ticks)};
    // Starts at x 20, inside the body box that ends at 22, so there is no gap between the figure
    // and its blow. A width of 96 puts the far edge at 20 + 96 = 116, which is 100 pixels from the
    // origin at 16.
    if (f.flags & F_HIT) regions.push_back(region("hit", 20, 18, hit_width, 10, f.ticks));
    if (f.flags & F_SWEEP) {
      // The region above covers y 18 to 28 and these cover 30 to 60, down to the floor. Their
      // width is fixed at 14, so hit_width changes only the top one.
      for (int y : {30, 40, 50}) regions.push_back(region("hit", 20, y, 14, 10, f.ticks));
    }
    std::vector<std::string> anchors, tags;
    if (f.flags & F_CHARGED) anchors.push_back(anchor("charged", 30, 22, f.ticks));
    if (f.flags & F_GRAB) anchors.push_back(anchor("grab", 26, 30, f.ticks));
    if (f.flags & F_THROW_AT) anchors.push_back(anchor("throw", 28, 14, f.ticks));
    // F_FIRE is the one flag tested twice: here for its anchor and in tag_flags for its tag. The
    // point is the same as that of the "throw" anchor.
    if (f.flags & F_FIRE) anchors.push_back(anchor("fire", 28, 14, f.ticks));
    if (f.flags & F_EYE) anchors.push_back(anchor("eye", 18, 6, f.ticks));
    if (f.flags & F_MOUTH) anchors.push_back(anchor("mouth", 18, 14, f.ticks));
    if (f.flags & F_FEATHER) anchors.push_back(anchor("feather", 6, 20, f.ticks));
    if (f.flags & F_SWORD) anchors.push_back(anchor("sword", 28, 0, f.ticks));
    if (f.flags & F_BREATH) anchors.push_back(anchor("breath", 30, 14, f.ticks));
    if (f.flags & F_HAIR) anchors.push_back(anchor("hair", 16, 6, f.ticks));
    // The span is 0 to 0 even though chuvvet_open_portal holds this frame for 20 ticks. The point
    // lies at floor height, 40 - 16 = 24 pixels in front of the origin.
    if (f.flags & F_PORTAL) anchors.push_back(anchor("portal", 40, 60, 1));  // one tick: one portal opens
    if (f.flags & F_LASER) anchors.push_back(anchor("laser", 24, 10, f.ticks));

    if (f.flags & F_SPEECH) anchors.push_back(anchor("speech", 18, 2, f.ticks));
    // Tags differ only in their names, so one table and one loop serve them all, and each tag
    // covers its whole frame. The order here is the order in the file: ossvek_attack_no_hands gets
    // "fire" before "attack".
    const std::pair<unsigned, const char*> tag_flags[] = {{F_HOLD, "hold"},       {F_FALL, "fall"},
                                                          {F_THROW, "throw"},     {F_RISING, "rising"},
                                                          {F_FALLING, "falling"}, {F_LANDING, "landing"},
                                                          {F_HOLDING, "holding"}, {F_BOMB, "bomb"},
                                                          {F_DUST, "dust"},       {F_FIRE, "fire"},
                                                          {F_SWOOSH, "swoosh"},   {F_LOOP, "loop"},
                                                          {F_ATTACK, "attack"},   {F_HIT_TAG, "hit"},
                                                          {F_FIRE_CB, "fire_callback()"},
                                                          {F_SUMMON, "summon"},
                                                          {F_END, "end"}};
    for (const auto& [flag, tag] : tag_flags) {
      if (f.flags & flag) tags.push_back(std::string("{\"name\": \"") + tag + "\", " + marker_span(f.ticks) + "}");
    }
    // The prefix and the pose are joined without a separator, so the prefix must end in "_". The
    // comma after the closing brace is left out for the last frame to keep the JSON valid.
    out += "    {\"sprite\": \"" + pose_prefix + f.pose + "\", \"duration\": " + std::to_string(f.ticks) +
           ", \"regions\": [" + join(regions) + "], \"anchors\": [" + join(anchors) + "], \"tags\": [" + join(tags) +
           "]}" + (i + 1 < row.frames.size() ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

bool write_file(const std::filesystem::path& path, const std::string& text, std::string* error) {
  // Binary mode keeps each "\n" a single byte on Windows too, and opening the file empties one
  // that is already there. If it cannot be opened, the stream is in a failed state, the insertion
  // does nothing and good() is false.
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.good()) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// *error is set only on failure, so it has no meaning after a true result. Files written before a
// failure stay on disk, so false can leave a partial set behind.
bool hero_anims_write(const char* folder, std::string* error) {
  std::error_code ec;
  std::filesystem::path root(folder);
  // This form reports a failure through ec instead of throwing. A folder that already exists is no
  // error, so the writer can run again over its earlier output.
  std::filesystem::create_directories(root / "heroes", ec);
  if (ec) {
    *error = "cannot create " + (root / "heroes").string();
    return false;
  }
  for (const char* word : k_colour_words) {
    // For "red" the prefix is "hero_red_", shared by "red_idle" and "teen_red_idle" from the two
    // loops below.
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
  std::filesystem::create_directories(root / "enemies", ec);
  for (int type = 0; type < 5; ++type) {
    for (const grell_row_t& g : grell_rows()) {
      // Type 3 tests bit 8: axe_throw with mask 8 passes, and so do the carry rows, as 29 is 16 +
      // 8 + 4 + 1, while bomb_get with mask 4 is skipped.
      if (!(g.types & (1u << type))) continue;
      std::string name = std::string(k_grell_prefixes[type]) + g.row.suffix;
      std::string text = anim_json(name, "hero_green_", g.row);
      if (!write_file(root / "enemies" / (name + ".json"), text, error)) return false;
    }
  }
  for (const grell_row_t& g : grell_rows()) {
    // The frames are the very ones written for type 1; only the prefix in the name differs.
    if (!(g.types & k_time_grell_types)) continue;
    std::string name = std::string(k_time_grell_prefix) + g.row.suffix;
    if (!write_file(root / "enemies" / (name + ".json"), anim_json(name, "hero_green_", g.row), error)) return false;
  }
  for (const anim_row_t& row : hazard_rows()) {
    if (!write_file(root / "enemies" / (std::string(row.suffix) + ".json"), anim_json(row.suffix, "hero_yellow_", row),
                    error)) {
      return false;
    }
  }
  for (const anim_row_t& row : thrennik_rows()) {
    if (!write_file(root / "enemies" / (std::string(row.suffix) + ".json"), anim_json(row.suffix, "hero_blue_", row),
                    error)) {
      return false;
    }
  }
  for (const anim_row_t& row : boss_rows()) {
    if (!write_file(root / "enemies" / (std::string(row.suffix) + ".json"), anim_json(row.suffix, "hero_black_", row),
                    error)) {
      return false;
    }
  }
  for (const anim_row_t& row : clukka_rows()) {
    if (!write_file(root / "enemies" / (std::string(row.suffix) + ".json"), anim_json(row.suffix, "hero_pink_", row, 96),
                    error)) {
      return false;
    }
  }
  for (const anim_row_t& row : wattlor_rows()) {
    if (!write_file(root / "enemies" / (std::string(row.suffix) + ".json"), anim_json(row.suffix, "hero_red_", row, 72),
                    error)) {
      return false;
    }
  }
  // The suffix is not used for this row or the two below, since each call gives the file name and
  // the inner name itself.
  const anim_row_t ice = {"ice", false, {{"stand", 10, 0}}};
  if (!write_file(root / "enemies" / "fx_frozen_ice.json", anim_json("fx_frozen_ice", "hero_neutral_", ice), error)) {
    return false;
  }
  // Written under two names in different colours, 10 + 20 = 30 ticks long. Without F_HIT its
  // strike frame carries only the body region.
  const anim_row_t super = {"super", false, {{"stand", 10, 0}, {"strike", 20, 0}}};
  const anim_row_t neutral = {"neutral", true, {{"stand", 1, 0}}};
  // && stops at the first write that fails, so *error keeps that file's reason. "_neutral" goes
  // into the root folder, and its underscore, 95 in ASCII, sorts before the lower-case letters,
  // which start at 97.
  return write_file(root / "heroes" / "red_super.json", anim_json("red_super", "hero_red_", super), error) &&
         write_file(root / "heroes" / "block_super_attack.json", anim_json("block_super_attack", "hero_black_", super),
                    error) &&
         write_file(root / "_neutral.json", anim_json("_neutral", "hero_neutral_", neutral), error);
}

int hero_anims_file_count() {
  int grells = 0;
  // Counts one file per type bit and one more if the time grell shares the row: mask 31 gives 5 +
  // 1 = 6, a carry row with mask 29 gives 4 + 0, and axe_throw gives 1.
  for (const grell_row_t& g : grell_rows()) grells += __builtin_popcount(g.types) + ((g.types & k_time_grell_types) != 0);
  grells += (int)(hazard_rows().size() + thrennik_rows().size() + boss_rows().size() + clukka_rows().size() +
                  wattlor_rows().size());
  // Each of the 6 colours gets 38 hero and 4 civilian rows, which makes 252 files. The 4 at the
  // end stands for the files written singly: fx_frozen_ice, red_super, block_super_attack and
  // _neutral; it must grow with any further one.
  return (int)(sizeof k_colour_words / sizeof *k_colour_words) * (int)(hero_rows().size() + civilian_rows().size()) +
         grells + 4;
}
