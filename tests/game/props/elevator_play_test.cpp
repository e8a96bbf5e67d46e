// The elevator and rooftop levels played through the running game with
// scripted inputs: boarding with the prompt, the ride's waves, the mega
// grell's slide with sparks and the climb back, the stop at the next floor,
// the wide floor and the results; the rooftop's rise, the heroes' jump and
// the barrier. Save, load, save gives the same bytes at the named points, and
// each script replays to one hash. Each stage also starts from a save slot at
// its story position through the main menu with quick load set.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../heroes/hero_fixture.h"
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "draw/draw.h"
#include "fx/fx_particles.h"
#include "harness.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "level/walkable.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "props/elevator.h"
#include "props/props.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "replay_check.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

const u32 ROOFTOP_LEVEL = LEVEL_BRAWLER_ELEVATOR + 1;

// Slot 0 on the keyboard, entering brawler level `level` with a fixed seed.
void enter(u32 level) {
  EXPECT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, 0);
  s_game.player_input_active = 1;
  s_game.rng_state = 4242;
  s_game.frame = 5000;
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
  harness_ticks(2);
}

hero_t* hero() { return s_hero_pool.lookup(s_players[0].hero); }

prop_t* prop_of_behaviour(i32 behaviour) {
  prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (p->behavior == behaviour) found = p;
  });
  return found;
}

// The boarding prompt's two pieces in the HUD queue this tick: sort keys 500
// and 501, centred on x 240 and 275.
u32 prompt_pieces() {
  const render_list_t* hud = render_queue_get(3);
  u32 n = 0;
  for (u32 i = 0; hud && i < hud->count; ++i) {
    const u32 depth = 0xFFFF - (u32)(hud->keys[i] >> 48);
    if (depth != 500 && depth != 501) continue;
    const sprite_cmd_t* c = (const sprite_cmd_t*)(hud->data + render_key_offset(hud->keys[i]) + 8);
    n += c->position.x == (depth == 500 ? 240.0f : 275.0f);
  }
  return n;
}

// A hero's strike of `damage` on `e`, as the hit resolution hands it over.
void strike(enemy_t* e, f32 damage) {
  hero_t* h = hero();
  attack_info_t& r = e->actor.hit_in;
  r = {};
  r.source = h ? actor_entity(&h->actor) : 0;
  r.damage = damage;
  r.knockback = vec3{2, 0, 0};
  r.hit_stop = 12;
  r.hit_fx = 11;
  r.active = 1;
  enemy_apply_hit(e);
}

bool mega(const enemy_t* e) { return e->actor.type == ELEVATOR_MEGA_GRELL; }

// Tick `t` of the elevator's script: right held for the first 40 ticks, an
// attack tapped now and then, and from tick 120 (the ride cruising) every 30
// ticks a strike of 10 on each standing enemy, the mega grell only once it
// has dragged the platform down to 4 px a tick.
void elevator_script_tick(u32 t) {
  harness_key(INPUT_KEY_RIGHT, t < 40);
  harness_key(INPUT_KEY_A + ('c' - 'a'), t % 37 == 0);
  if (t >= 120 && t % 30 == 29) {
    s_enemy_pool.walk([](enemy_t* e) {
      if (e->health <= 0.0f || (mega(e) && s_elevator.speed > -4.0f)) return;
      strike(e, 10.0f);
    });
  }
  harness_ticks(1);
}

void release_keys() {
  harness_key(INPUT_KEY_RIGHT, false);
  harness_key(INPUT_KEY_A + ('c' - 'a'), false);
  harness_key(INPUT_KEY_SPACE, false);
}

void expect_save_load_save(const char* where) {
  const bytes_t saved = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(saved)) << where;
  EXPECT_EQ(harness_state_bytes(), saved) << where;
}

bool same_floor(const walkable_area_t& a, const walkable_area_t& b) {
  return a.edge_count == b.edge_count && memcmp(a.edges, b.edges, sizeof(a.edges[0]) * (size_t)a.edge_count) == 0;
}

class ElevatorPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override { release_keys(); }

  // The elevator level with its hero 111 px left of the camera.
  static void enter_elevator() {
    enter(LEVEL_BRAWLER_ELEVATOR);
    ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
    ASSERT_NE(hero(), nullptr);
    hero()->actor.pos.x = s_camera.pos.x - 111.0f;
  }
};

TEST_F(ElevatorPlay, TheRideFromBoardingThroughTheSlideToTheNextFloorAndTheResults) {
  enter_elevator();
  harness_ticks(1);
  EXPECT_EQ(s_elevator.state, ELEVATOR_BOARDING) << "a hero 111 px out holds the ride";
  EXPECT_EQ(prompt_pieces(), 2u) << "the prompt and its arrow";
  EXPECT_EQ(s_enemy_pool.count, 0u);

  // Walking aboard starts the ride on the tick the hero comes within 110 px.
  // The platform sees where the hero stood as the tick began.
  u32 t = 0;
  f32 out = 0.0f;
  while (s_elevator.state == ELEVATOR_BOARDING && t < 40) {
    out = s_camera.pos.x - hero()->actor.pos.x;
    elevator_script_tick(t++);
    if (s_elevator.state == ELEVATOR_BOARDING) {
      EXPECT_GT(out, 110.0f) << t;
      EXPECT_EQ(prompt_pieces(), 2u) << t;
    }
  }
  ASSERT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  EXPECT_LE(out, 110.0f);
  EXPECT_GT(t, 1u) << "walked aboard";
  EXPECT_EQ(prompt_pieces(), 0u);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.ride));
  EXPECT_EQ(s_world_holes.enabled, 1);

  bool cruised = false, slid = false, climbed = false, braked = false;
  u32 sparks_seen = 0;
  f32 lowest = 0.0f, braking_from = -1.0f, brake_speed = 0.0f, speed_at_260 = 0.0f;
  for (; t < 3000 && !results_active(); ++t) {
    const elevator_t before = s_elevator;
    const u32 particles = s_small_particle_pool.count;
    elevator_script_tick(t);
    const elevator_t& e = s_elevator;
    if (e.state == ELEVATOR_CRUISING && !cruised) {
      cruised = true;
      expect_save_load_save("mid-ride");
    }
    if (e.heavy_load) {
      if (s_small_particle_pool.count > particles) ++sparks_seen;
      if (!slid && e.speed < -2.0f) {
        slid = true;
        EXPECT_EQ(s_camera.quake.x, 1.0f);
        expect_save_load_save("mid-slide");
      }
      if (e.speed < lowest) lowest = e.speed;
    }
    if (before.heavy_load && !e.heavy_load) {
      EXPECT_EQ(s_camera.quake.x, 0.0f);
      EXPECT_EQ(s_camera.quake.y, 0.0f);
    }
    if (!e.heavy_load && before.speed < 0.0f && e.speed > before.speed) climbed = true;
    if (e.state == ELEVATOR_BRAKING) {
      const i32 h = e.wall_size[1], m = ((i32)e.distance % h + h) % h;  // below the start too
      if (braking_from < 0.0f) {
        braking_from = (f32)m;
        brake_speed = before.speed;
      }
      if (m >= 258 && m <= 262) speed_at_260 = e.speed;
      if (!braked && m > 200) {
        braked = true;
        expect_save_load_save("braking");
      }
    }
  }
  release_keys();
  EXPECT_TRUE(cruised);
  EXPECT_TRUE(braked);
  EXPECT_TRUE(slid) << "the mega grell dragged the platform down";
  EXPECT_GT(sparks_seen, 20u) << "sparks from the rails while sliding";
  EXPECT_LT(lowest, -4.0f);
  EXPECT_TRUE(climbed) << "the platform climbs back after the mega grell's defeat";
  EXPECT_GE(braking_from, 116.0f);
  EXPECT_LE(braking_from, 134.0f);
  EXPECT_EQ(brake_speed, 2.0f) << "the platform brakes from top speed";
  EXPECT_NEAR(speed_at_260, 0.5f, 0.03f);

  ASSERT_TRUE(results_active()) << "the last phase's tally_screen";
  EXPECT_EQ(s_elevator.state, ELEVATOR_AT_REST);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.wide));
  EXPECT_EQ(s_world_holes.enabled, 0);
  EXPECT_EQ(s_enemy_pool.count, 0u);
}

// A grell killed on the riding platform flies off it into the shaft, where the
// platform's edge turns living ones back; the killing blow arrives as the hit
// resolution hands a hero's blow over.
TEST_F(ElevatorPlay, AGrellKilledOnTheRideFliesOffThePlatform) {
  enter_elevator();
  enemy_t* victim = nullptr;
  for (u32 t = 0; t < 1500 && !victim; ++t) {
    harness_key(INPUT_KEY_RIGHT, t < 40);
    harness_ticks(1);
    s_enemy_pool.walk([&](enemy_t* e) {  // the patroller nearest the platform's right edge
      if (e->actor.type != 0 || !e->in_play || e->entering || e->actor.pos.x < 300.0f) return;
      if (e->actor.pos.x > hero()->actor.pos.x) victim = e;
    });
  }
  release_keys();
  ASSERT_NE(victim, nullptr) << "the first wave's patrollers came into play";
  ASSERT_TRUE(actor_inside_walkable(&victim->actor));
  const u32 handle = victim->actor.handle;
  attack_info_t& r = victim->actor.hit_in;
  r = {};
  r.source = actor_entity(&hero()->actor);
  r.damage = victim->health;
  r.knockback = vec3{6, 4, 0};
  r.knockdown = 1;
  r.hit_stop = 12;
  r.active = 1;
  enemy_apply_hit(victim);
  ASSERT_LE(victim->health, 0.0f);
  bool off = false;
  for (u32 t = 0; t < 120 && !off && s_enemy_pool.lookup(handle) == victim; ++t) {
    harness_ticks(1);
    off = s_enemy_pool.lookup(handle) == victim && !actor_inside_walkable(&victim->actor);
  }
  EXPECT_TRUE(off) << "the body left the platform";
}

TEST_F(ElevatorPlay, TheRideReplaysToOneHash) {
  enter_elevator();
  // Past the boarding, the first waves and into the mega grell's slide.
  u32 slid = 0;
  replay_check(420, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      elevator_script_tick(t);
      slid += s_elevator.heavy_load;
    }
    release_keys();
  });
  EXPECT_GT(slid, 0u);
}

// Tick `t` of the rooftop's script: the jump pressed on tick 250 (after the
// arrival) and every 30 ticks from tick 300 a strike of 10 on one standing enemy.
void rooftop_script_tick(u32 t) {
  harness_key(INPUT_KEY_SPACE, t == 250);
  if (t >= 300 && t % 30 == 0) {
    enemy_t* target = nullptr;
    s_enemy_pool.walk([&](enemy_t* e) {
      if (!target && e->health > 0.0f) target = e;
    });
    if (target) strike(target, 10.0f);
  }
  harness_ticks(1);
}

TEST_F(ElevatorPlay, TheRooftopRisesCarriesTheHeroAndTheBarrierGoesOnArrival) {
  enter(ROOFTOP_LEVEL);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  prop_t* roof = prop_of_behaviour(PROP_BEHAVIOUR_ELEVATOR_ROOFTOP);
  ASSERT_NE(roof, nullptr);
  ASSERT_NE(hero(), nullptr);
  const u32 props = s_prop_pool.count;
  EXPECT_EQ(roof->actor.pos.y, -296.0f) << "two ticks at 2 px from -300";
  EXPECT_FALSE(waves_enabled());

  // Two ticks have run: 73 more at 2 px reach -150, then the ease towards 0.5.
  u32 t = 0, at_150 = 0;
  f32 last = roof->actor.pos.y, slowest = 2.0f;
  while (roof->actor.pos.y < 0.0f && t < 400) {
    rooftop_script_tick(t++);
    const f32 v = roof->actor.pos.y - last;
    if (last < -150.0f) {
      EXPECT_EQ(v, 2.0f) << t;
      if (roof->actor.pos.y >= -150.0f) at_150 = t + 2;
    } else if (roof->actor.pos.y < 0.0f) {
      EXPECT_LE(v, 2.0f) << t;
      if (v < slowest) slowest = v;
    }
    EXPECT_EQ(hero()->actor.pos.y, (f32)(i32)roof->actor.pos.y) << "the hero stands on the platform's ground";
    if (t == 60) expect_save_load_save("mid-rise");
    last = roof->actor.pos.y;
  }
  EXPECT_EQ(at_150, 75u) << "(300 - 150) / 2 ticks at 2 px";
  EXPECT_NEAR(slowest, 0.5f, 0.02f) << "eased to 0.5 px a tick by the top";
  EXPECT_EQ(roof->actor.pos.y, 0.0f);
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_prop_pool.count, props - 1) << "the barrier answers \"rooftop_reached\"";
  EXPECT_EQ(hero()->actor.no_ground_probe, 0) << "the hero is handed back";

  f32 highest = 0.0f;
  for (; t < 2000 && !results_active(); ++t) {
    rooftop_script_tick(t);
    if (hero()->actor.pos.y > highest) highest = hero()->actor.pos.y;
  }
  release_keys();
  EXPECT_GT(highest, 10.0f) << "the hero jumps from the arrived platform";
  EXPECT_TRUE(results_active()) << "the encounter's tally_screen";
}

TEST_F(ElevatorPlay, TheRooftopReplaysToOneHash) {
  enter(ROOFTOP_LEVEL);
  replay_check(400, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) rooftop_script_tick(t);
    release_keys();
  });
}

// A player's way in: slot 0 saved at the stage's story position, quick load
// set, the main menu's story item and the slot accepted with Enter.
class ElevatorQuickLoad : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  }
  void TearDown() override {
    s_level_quick_load = 0;
    release_keys();
  }
  static void press_enter() {
    harness_key(INPUT_KEY_ENTER, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_ENTER, false);
  }
};

TEST_P(ElevatorQuickLoad, ASlotAtTheStagesStoryPositionStartsIt) {
  const char* name = GetParam();
  const i32 position = level_story_position(&s_level_table, name);
  ASSERT_GE(position, 0) << name << " is in the story";
  json_ref_t slot = settings_slot(0);
  ASSERT_GE(slot.node, 0);
  ASSERT_TRUE(settings_set_int(slot, "game_progress", position));
  ASSERT_TRUE(settings_set_int(slot, "game_progress_max", position));
  ASSERT_TRUE(settings_set_int(slot, "remaining_continues", 3));
  s_level_quick_load = 1;

  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_main_menu.state == MAIN_MENU_IDLE; }));
  ASSERT_EQ(s_main_menu.cursor, MAIN_MENU_STORY);
  press_enter();
  ASSERT_TRUE(harness_ticks_until([] { return save_slots_is_open(); }));
  EXPECT_STREQ(s_save_slot_menu.slots[0].title,
               locale_get(level_record_text(&s_level_table, level_record_find(&s_level_table, name),
                                            LEVEL_TEXT_TITLE_KEY)));
  harness_ticks(2);
  press_enter();
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_game.mode_arg, (u32)level_id_from_name(name));
  EXPECT_EQ(s_game.progress, position);
  ASSERT_NE(hero(), nullptr) << "the accepting keyboard plays";

  if (s_game.mode_arg == LEVEL_BRAWLER_ELEVATOR) {
    ASSERT_NE(prop_of_behaviour(PROP_BEHAVIOUR_ELEVATOR_PLATFORM), nullptr);
    harness_key(INPUT_KEY_RIGHT, true);
    ASSERT_TRUE(harness_ticks_until([] { return s_elevator.state >= ELEVATOR_ACCELERATING; })) << "walked aboard";
    harness_key(INPUT_KEY_RIGHT, false);
    harness_ticks(120);
    EXPECT_EQ(s_elevator.state, ELEVATOR_CRUISING);
  } else {
    prop_t* roof = prop_of_behaviour(PROP_BEHAVIOUR_ELEVATOR_ROOFTOP);
    ASSERT_NE(roof, nullptr);
    EXPECT_LT(roof->actor.pos.y, 0.0f);
    harness_ticks(300);
    EXPECT_EQ(roof->actor.pos.y, 0.0f);
    EXPECT_EQ(hero()->actor.no_ground_probe, 0) << "arrived and handed back";
    EXPECT_TRUE(waves_enabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, ElevatorQuickLoad,
                         ::testing::Values("BRAWLER_LEVEL_ELEVATOR", "BRAWLER_LEVEL_ELEVATOR_ROOFTOP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Elevator" : "Rooftop");
                         });

}  // namespace
