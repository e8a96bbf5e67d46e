// The pilot change in the sandbox: the fight values' names, the interlude
// run to its end through the driver with its echoes, both skips, the lines
// chosen by the turn's outcome and the outgoing colour, the tutorial's
// change, the sprite trail's factors and lifetimes, the flash, damaged
// records, and a cockpit scene replayed and saved mid-interlude.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "opt/locale/locale.h"
#include "render2d/render_list.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "text/rich_text.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

// Object type numbers under which the object loop runs these records; the portraits' echoes are
// counted below as live or spawned SOLID records.
enum : i32 { CHANGE = 252, SOLID = 253, TRAIL = 254, FLASH = 255, BOSS = 22 };

// One text command read back from the HUD queue. The string is a copy, so it outlives the next
// clearing of the queue.
struct text_t {
  std::string text;
  u32 colour;
  u32 depth;
};

// Each test starts from a fresh two-vehicle scene; tests that loop over rows call enter() again so
// that no record or count carries over. The tutorial step is put back to 0 afterwards because one
// test sets it to 3.
class PilotChange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    enter(2);
  }
  void TearDown() override { kx_tutorial_step() = 0; }
  static void enter(i32 vehicles) {
    sandbox_scene_t scene;
    scene.vehicles = vehicles;
    ASSERT_TRUE(sandbox_enter(scene));
  }
  // The colours travel in the spawn position: after the first tick x is found in vr and y in tr,
  // so change(0, 1) is red handing over to blue.
  static i32 change(f32 out_colour, f32 in_colour) {
    return sandbox_add({.type = CHANGE, .x = out_colour, .y = in_colour, .vx = 0, .vy = 1});
  }
  // Both type and state are checked, so a slot that was cleared or has since been taken by another
  // type counts as ended.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  // One tick with the accept key pressed in it.
  static void run_pressed() {
    // The key goes up again straight after the tick, so a later call is a new press and not one
    // long hold.
    harness_key(INPUT_KEY_SPACE, true);
    sandbox_run(1);
    harness_key(INPUT_KEY_SPACE, false);
  }
  // The texts one tick queues on the HUD queue.
  static std::vector<text_t> texts_of_tick() {
    // Emptied before the tick, so what the queue holds afterwards is that tick's drawing alone.
    render_list_t* queue = render_queue_get(4);
    render_list_clear(queue);
    sandbox_run(1);
    std::vector<text_t> out;
    for (u32 i = 0; i < queue->count; ++i) {
      // The key serves twice: it locates the command's bytes, and its top 16 bits hold 0xFFFF
      // minus the depth. Depth 12 is stored as 0xFFF3 and comes back as 12.
      const u64 key = queue->keys[i];
      const u8* command = queue->data + render_key_offset(key);
      // A command begins with the function that executes it, which is how texts are told from
      // other drawing. It is copied out with memcpy since the queue is raw bytes; the text command
      // itself follows 8 bytes in.
      render_cmd_fn fn;
      memcpy(&fn, command, sizeof fn);
      if (fn != text_draw_execute) continue;
      const auto* t = (const text_draw_cmd_t*)(command + 8);
      out.push_back({std::string(t->text, t->length), t->color, 0xFFFFu - (u32)(key >> 48)});
    }
    return out;
  }
  static i32 portrait(const char* colour) {
    return (i32)sprite_bank_find(1, (std::string("hud/cutscene/portrait_") + colour).c_str());
  }
};

// The fight values are references into fields of the vehicle records, so two names on the same
// bytes would overwrite each other without any error.
TEST(FightValues, NoTwoNamesShareAField) {
  struct field_t {
    const char* name;
    const u8* at;
    size_t size;
  };
  std::vector<field_t> fields;
// Expanded once for each row of KX_RECORD_FIELDS, so a field added to that list is checked here
// too. The three pushed after it must stay out of the list, or they would be reported as
// overlapping themselves.
#define KX_FIELD_ROW(T, name, record, field) fields.push_back({#name, (const u8*)&name(), sizeof(T)});
  KX_RECORD_FIELDS(KX_FIELD_ROW)
#undef KX_FIELD_ROW
  fields.push_back({"kx_pilot", (const u8*)&kx_pilot(), sizeof(i32)});
  fields.push_back({"kx_sword_phase", (const u8*)&kx_sword_phase(), sizeof(i32)});
  fields.push_back({"kx_mash_result", (const u8*)&kx_mash_result(), sizeof(i32)});
  for (size_t i = 0; i < fields.size(); ++i) {
    for (size_t j = i + 1; j < fields.size(); ++j) {
      // Ranges are half-open, so neighbours may touch: bytes 0 to 3 and 4 to 7 are apart because 0
      // + 4 <= 4.
      const bool apart = fields[i].at + fields[i].size <= fields[j].at || fields[j].at + fields[j].size <= fields[i].at;
      EXPECT_TRUE(apart) << fields[i].name << " and " << fields[j].name;
    }
  }
  // These pin the exact homes of four values: a write to dodge of vehicle 2, for example, is also
  // a write to the fight state.
  EXPECT_EQ(&kx_fight_state(), &s_trovak[2].dodge);
  EXPECT_EQ(&kx_tutorial_step(), &s_trovak[9].fight_b);
  EXPECT_EQ(&kx_segment_meter(), &s_trovak[1].fmisc1);
  EXPECT_EQ(&kx_turn_outcome(), &s_trovak[1].inv);
}

TEST_F(PilotChange, RunsToItsEndThroughTheDriverWhileTheFrameCountsItDown) {
  const i32 slot = change(0, 1);
  // The first tick only sets the interlude up and leaves the count at 300; counting down starts
  // with the next one.
  sandbox_run(1);
  const mobj_t& m = s_mobj[slot];
  EXPECT_EQ(m.misc2, 0) << "the pilot";
  EXPECT_EQ(m.misc1, 1) << "the next active player";
  EXPECT_EQ(m.vr, 0.0f);
  EXPECT_EQ(m.tr, 1.0f);
  EXPECT_EQ(m.misc5, portrait("red"));
  EXPECT_EQ(m.misc4, portrait("blue"));
  EXPECT_GE(m.misc4, 0);
  EXPECT_EQ(m.misc8, 300);
  // Taken after the set-up tick, so the 299 ticks of the loop and the one that clears the record
  // add up to 300.
  const u32 frame = s_game.frame;
  for (i32 k = 1; k < 300; ++k) {
    sandbox_run(1);
    ASSERT_TRUE(live(slot, CHANGE)) << k;
    ASSERT_EQ(s_game.cutscene_active, 1) << k;
    ASSERT_EQ(s_game.cutscene_freeze, 0) << k;
    ASSERT_EQ(kx_fight_state(), KX_FIGHT_CHANGE_RUNNING) << k;
    ASSERT_EQ(m.misc8, 300 - k);
  }
  sandbox_run(1);
  EXPECT_FALSE(live(slot, CHANGE));
  EXPECT_EQ(s_game.frame - frame, 300u) << "every frame of it ran";
  EXPECT_EQ(kx_fight_state(), KX_FIGHT_CHANGE_DONE);
  EXPECT_EQ(s_game.cutscene_active, 0);
  // Counted from the spawn record, so echoes that have already ended are included; the live ones
  // are checked a tick later.
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SOLID), 20) << "ten echoes behind each portrait";
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(SOLID), 0) << "the echoes end with the interlude";
}

TEST_F(PilotChange, TheSkipsStartTheIncomingPhaseAndThenEndTenFramesLater) {
  // A skip in the outgoing phase leaves 179 on the count, so a press at tick 40 ends at 219. One
  // in the incoming phase leaves 9 more ticks: 200 gives 209. At tick 295 only 5 remain, and the
  // skip must not lengthen that to 304.
  const struct {
    const char* what;
    i32 first, second;  // ticks after the set-up at which the key is pressed, 0 none
    i32 ends;           // the tick in which the record is cleared
  } rows[] = {{"no skip", 0, 0, 300}, {"in the outgoing phase", 40, 0, 40 + 179},
              {"in both phases", 40, 100, 100 + 9}, {"in the incoming phase only", 0, 200, 200 + 9},
              {"in the last frames", 0, 295, 300}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    enter(2);
    const i32 slot = change(3, 4);
    sandbox_run(1);
    i32 ended = -1;
    // k starts at 1, so a 0 in the table never matches. The bound of 320 lies past the full 300,
    // so an interlude that never ends leaves ended at -1 and fails.
    for (i32 k = 1; k <= 320 && ended < 0; ++k) {
      if (k == row.first || k == row.second) {
        run_pressed();
        if (k == row.first) {
          EXPECT_EQ(s_mobj[slot].misc8, 179) << "the incoming phase at the next frame";
          EXPECT_EQ(s_mobj[slot].fmisc2, 1.0f) << "the outgoing portrait in place";
          EXPECT_EQ(sandbox_live(SOLID), 0) << "the outgoing echoes removed at once";
        }
      } else {
        sandbox_run(1);
      }
      if (!live(slot, CHANGE)) ended = k;
    }
    EXPECT_EQ(ended, row.ends);
    EXPECT_EQ(kx_fight_state(), KX_FIGHT_CHANGE_DONE);
    EXPECT_EQ(s_game.cutscene_active, 0);
  }
}

TEST_F(PilotChange, TheLinesFollowTheOutcomeAndTheOutgoingColour) {
  const struct {
    const char* what;
    i32 outcome;
    f32 out_colour, in_colour;
    const char* out_base;
    i32 c;  // the colour whose lines are chosen
    u32 out_rgba, in_rgba;
    const char* out_portrait;
  } rows[] = {
      {"a filled segment", 50, 2, 5, "str_succeed_tag_out_", 2, ss_hero_colors[2], ss_hero_colors[5], "black"},
      {"an outcome of exactly 0 fails", 0, 4, 1, "str_fail_tag_out_", 4, ss_hero_colors[4], ss_hero_colors[1],
       "yellow"},
      {"a negative outcome fails", -3, 1, 0, "str_fail_tag_out_", 1, ss_hero_colors[1], ss_hero_colors[0], "blue"},
      {"a colour outside 0..5", 50, 9, -2, "str_succeed_tag_out_", 0, ss_hero_colors[0], ss_hero_colors[0], "red"},
  };
  // An outcome above 0 picks the success lines, 0 or less the failure lines. Colours outside 0..5
  // fall back to 0, so 9 and -2 both give red.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    enter(1);
    const i32 slot = change(row.out_colour, row.in_colour);
    kx_turn_outcome() = row.outcome;
    sandbox_run(1);
    const mobj_t& m = s_mobj[slot];
    EXPECT_EQ(m.misc5, portrait(row.out_portrait));
    // The set-up packs its choice of line into color: the low byte for the outgoing line, the next
    // for the incoming. The test reads the choice back instead of expecting a particular one.
    const i32 variant = (i32)(m.color & 0xFF), in_variant = (i32)(m.color >> 8 & 0xFF);
    ASSERT_TRUE(variant == 0 || variant == 1);
    ASSERT_TRUE(in_variant >= 0 && in_variant <= 2);
    const std::string out_key = row.out_base + std::to_string(variant == 0 ? 2 * row.c + 1 : 2 * row.c);
    std::vector<text_t> texts = texts_of_tick();
    ASSERT_EQ(texts.size(), 10u) << "white, eight outline copies and the coloured copy";
    for (const text_t& t : texts) EXPECT_EQ(t.text, locale_get(out_key.c_str()));
    // Entry 8 is the coloured copy at depth 12 and entry 9 the white text at depth 10, so these
    // indices rely on the order of the queue.
    EXPECT_EQ(texts[8].colour, row.out_rgba);
    EXPECT_EQ(texts[8].depth, 12u);
    EXPECT_EQ(texts[9].colour, 0xFFFFFFFFu);
    EXPECT_EQ(texts[9].depth, 10u);
    // One tick has been counted by now, so this brings the count from 299 to 169, below the 179 at
    // which a skip enters the incoming phase.
    sandbox_run(130);  // into the incoming phase
    // Three incoming lines per colour, still chosen by the outgoing colour: c = 2 gives 7, 8 or 6
    // for variants 0, 1 and 2. Only the text colour comes from the incoming hero.
    const i32 n = in_variant == 0 ? 3 * row.c + 1 : in_variant == 1 ? 3 * row.c + 2 : 3 * row.c;
    texts = texts_of_tick();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0].text, locale_get(("str_new_player_tag_in_" + std::to_string(n)).c_str()));
    EXPECT_EQ(texts[8].colour, row.in_rgba) << "the incoming hero's colour";
  }
}

TEST_F(PilotChange, TheTutorialsChangeSendsTheBossIntoItsJumpAndEmptiesTheMeter) {
  for (const bool live_boss : {true, false}) {
    SCOPED_TRACE(live_boss ? "a boss" : "a free boss slot");
    enter(2);
    // Without a boss, ss_boss_slot names the last slot, which is free; its state must stay 0, so
    // the change may not wake an empty record.
    const i32 boss = live_boss ? sandbox_add({.type = BOSS, .x = 0, .y = s_mcam[0].y - 1500}) : MOBJ_CAPACITY - 1;
    ss_boss_slot = boss;
    kx_tutorial_step() = 3;
    // Meter and phase start away from 0 so that their clearing shows.
    kx_segment_meter() = 40;
    boss_angle_phase = 6;
    change(0, 1);
    sandbox_run(1);
    EXPECT_EQ(s_mobj[boss].state, live_boss ? 17 : 0);
    if (live_boss) {
      EXPECT_EQ(s_mobj[boss].misc1, -1);
    }
    EXPECT_EQ(kx_segment_meter(), 0.0f);
    EXPECT_EQ(boss_angle_phase, 0.0f);
  }
}

TEST_F(PilotChange, ASpriteTrailFadesByItsLifetimeAndScalesByItsFactor) {
  // The size is multiplied by the factor each tick, so 1.05 gives about 1.158 after three; a
  // factor of 0 leaves it at 1. In the last row the trail is gone after one tick, so its size is
  // not compared.
  const struct {
    f32 factor;
    i32 life;
    f32 size_after_3;
    i32 cleared;  // the tick it is cleared in, -1 never
  } rows[] = {{0, 5, 1.0f, 5}, {1.05f, 5, 1.05f * 1.05f * 1.05f, 5}, {1, 0, 1.0f, -1}, {0.94f, 1, 0.94f, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.factor);
    enter(1);
    mobj_spawn_sprite_trail(row.life, 5, 3, 1, 0, 600, s_mcam[0].y - 800, -100, 10, 20, 20, 40, 0xFF8080FFu, 12, 1,
                            0, row.factor, -4);
    // The slot is looked up by type, which is unambiguous because the scene was just entered and
    // holds one trail.
    const i32 slot = mobj_find_type(TRAIL);
    ASSERT_GE(slot, 0);
    i32 cleared = -1;
    for (i32 k = 1; k <= 40; ++k) {
      sandbox_run(1);
      if (k == 3 && live(slot, TRAIL)) {
        EXPECT_FLOAT_EQ(s_mobj[slot].fmisc3, row.size_after_3);
      }
      if (cleared < 0 && !live(slot, TRAIL)) cleared = k;
    }
    EXPECT_EQ(cleared, row.cleared);
    if (row.life == 0) {
      EXPECT_EQ(s_mobj[slot].misc8, 0) << "a lifetime of 0 never counts";
    }
  }
}

TEST_F(PilotChange, AFlashFadesOutOver32Frames) {
  const i32 slot = sandbox_add({.type = FLASH});
  sandbox_run(31);
  EXPECT_TRUE(live(slot, FLASH));
  // The value drops by 8 a tick: 255 - 248 leaves 7 after 31 ticks, and the next takes it below 0
  // and ends the flash.
  EXPECT_EQ(s_mobj[slot].misc2, 255 - 31 * 8);
  sandbox_run(1);
  EXPECT_FALSE(live(slot, FLASH));
}

TEST_F(PilotChange, DamagedRecordsRunWithoutAFaultAndNeverHoldTheGame) {
  const i32 c = change(1e9f, -1e9f);
  // The set-up has to run before the damage is written, since it fills in these same fields.
  sandbox_run(1);
  s_mobj[c].misc8 = INT32_MIN;  // a count past its end ends the interlude
  s_mobj[c].misc6 = 12;
  s_mobj[c].misc3 = INT32_MIN;
  s_mobj[c].misc7 = -2;
  s_mobj[c].misc1 = INT32_MAX;
  s_mobj[c].vr = 1e9f;
  s_mobj[c].tr = -1e9f;
  s_mobj[c].misc2 = -1000000;
  s_mobj[c].misc4 = s_mobj[c].misc5 = 1000000;
  s_mobj[c].color = 0xFFFFFFFFu;
  sandbox_add({.type = SOLID, .health = 1000000, .x = 1e9f, .z = -7, .r = 5000});
  sandbox_add({.type = SOLID, .health = -1000000, .r = -1});
  sandbox_add({.type = TRAIL, .health = 99, .vz = 0});
  const i32 t = sandbox_add({.type = TRAIL, .health = -1});
  s_mobj[t].misc8 = 1000000;
  const i32 f = sandbox_add({.type = FLASH});
  sandbox_run(1);
  s_mobj[f].misc2 = 1000000;
  EXPECT_FALSE(live(c, CHANGE));
  EXPECT_EQ(s_game.cutscene_active, 0);
  // The flash and trail with huge counts keep running here; the echoes must go, as no interlude is
  // left to own them.
  sandbox_run(120);
  EXPECT_EQ(sandbox_live(SOLID), 0) << "no interlude holds them";
}

TEST_F(PilotChange, ACockpitSceneReplaysAndSavesToTheSameBytesMidInterlude) {
  change(0, 1);
  sandbox_add({.type = FLASH});
  mobj_spawn_sprite_trail(40, 5, 3, 1, 0.5f, 600, s_mcam[0].y - 800, -100, 10, 20, 20, 40, 0xFFFFFFFFu, 12, 0, 1,
                          1.02f, 0);
  // Input and later spawns are scheduled by tick so that the replay meets them at the same
  // moments. The press at 100 shortens the first interlude to about tick 280, so the one spawned
  // at 330 runs alone and is still going at 600.
  sandbox_at(100, [] { harness_key(INPUT_KEY_SPACE, true); });
  sandbox_at(101, [] { harness_key(INPUT_KEY_SPACE, false); });
  sandbox_at(330, [] { change(5, 2); });
  replay_check(600, sandbox_play);
  enter(2);
  change(0, 1);
  // One tick of set-up and 149 counted leave 151, so the state is saved in the incoming phase.
  sandbox_run(150);
  ASSERT_EQ(sandbox_live(CHANGE), 1) << "mid-interlude";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
