// Level event texts in the running game: the readers of a text, a table of
// commands and what each changes, the removal request, animation tags, and
// the props' broadcast with its removals, death scripts and the nested
// broadcasts that must come back.
#include <string.h>

#include "../props/prop_fixture.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "state/game_state.h"

namespace {

// How many game random numbers were drawn since the state was `start` (at most 1000).
u32 draws_since(u32 start) {
  const u32 now = s_game.rng_state;
  s_game.rng_state = start;
  u32 n = 0;
  while (s_game.rng_state != now && n < 1000) game_rand(), ++n;
  s_game.rng_state = now;
  return n;
}

TEST(EventText, NamesArgumentsAndCutTexts) {
  struct row_t {
    const char* text;
    const char* name;
    i32 count;
    const char* args[3];
  };
  const row_t rows[] = {
      {"destroy", "destroy", 0, {}},
      {"sound(a, b)", "sound", 2, {"a", "b"}},
      {"sound()", "sound", 0, {}},
      {"camera_shake(", "camera_shake", 0, {}},
      {"camera_shake(3)", "camera_shake", 1, {"3"}},
      {"fx(a,, b  ,c) tail(d)", "fx", 3, {"a", "b", "c"}},
      {"music(mus_open", "music", 1, {"mus_open"}},  // no ")": the rest of the text
      // 63 characters are read: the last argument is cut to what remains.
      {"spawn_fx_floor(first, a_name_that_runs_past_the_sixty_third_character_read)", "spawn_fx_floor", 2,
       {"first", "a_name_that_runs_past_the_sixty_third_cha"}},
      {"a_command_name_longer_than_all_sixty_three_characters_that_are_read(x)",
       "a_command_name_longer_than_all_sixty_three_characters_that_are_", 0, {}},
  };
  for (const row_t& r : rows) {
    char name[EVENT_TEXT_CAPACITY];
    event_name_get(r.text, name);
    EXPECT_STREQ(name, r.name) << r.text;
    EXPECT_EQ(event_arg_count(r.text), r.count) << r.text;
    for (i32 i = 0; i < r.count; ++i) {
      char arg[EVENT_TEXT_CAPACITY] = "";
      event_arg_get(r.text, i, arg);
      EXPECT_STREQ(arg, r.args[i]) << r.text << " argument " << i;
    }
    char past[EVENT_TEXT_CAPACITY] = "kept";
    event_arg_get(r.text, r.count, past);
    EXPECT_STREQ(past, "kept") << r.text << ": an index past the last leaves the buffer";
  }
  EXPECT_EQ(event_arg_count(nullptr), 0);
}

class LevelEvents : public PropWorld {};

TEST_F(LevelEvents, CommandsAndWhatTheyChange) {
  prop_t* crate = spawn_prop("crate_00", 300, 0, 200);
  actor_t* a = &crate->actor;
  struct row_t {
    const char* text;
    u8 remove;
    f32 shake_x, shake_y;
    u32 draws;
  };
  // Each row starts from a shake of (7, 7), no frame hold and a clear flag.
  const row_t rows[] = {
      {"destroy", 1, 7, 7, 0},
      {"replace(pickup_health_1)", 1, 7, 7, 0},
      {"camera_shake()", 0, 7, 7, 0},  // no argument: tried as a plain command, which none is
      {"camera_shake", 0, 7, 7, 0},
      {"camera_shake(3)", 0, 3, 0, 0},
      {"camera_shake(2.5, -1)", 0, 2.5f, -1, 0},
      {"camera_shake(x, 4)", 0, 0, 4, 0},  // a number that does not scan is 0
      {"freeze_rand(0)", 0, 7, 7, 0},
      {"freeze_rand(12)", 0, 7, 7, 1},
      {"no_such_command(1)", 0, 7, 7, 0},
      {"sound(sfx_player_hit, sfx_ui_cursor)", 0, 7, 7, 0},
  };
  for (const row_t& r : rows) {
    s_camera.shake = {7.0f, 7.0f};
    a->hit_stop = 0;
    u8 remove = 0;
    const u32 rng = s_game.rng_state;
    level_event_run(a, r.text, &remove);
    EXPECT_EQ(remove, r.remove) << r.text;
    EXPECT_EQ(s_camera.shake.x, r.shake_x) << r.text;
    EXPECT_EQ(s_camera.shake.y, r.shake_y) << r.text;
    EXPECT_EQ(draws_since(rng), r.draws) << r.text;
    if (strcmp(r.text, "freeze_rand(12)") == 0) {
      s_game.rng_state = rng;
      EXPECT_EQ(a->hit_stop, (u32)(game_rand() % 12)) << "holds its frame for r mod n ticks";
    } else {
      EXPECT_EQ(a->hit_stop, 0u) << r.text;
    }
  }
  // replace: a prop of the named type where the actor stands.
  EXPECT_NE(prop_find_by_type(prop_type_find("pickup_health_1")), nullptr);

  level_event_run(a, "anim(pause)", nullptr);
  EXPECT_EQ(a->anim_hold, 1u);
  level_event_run(a, "anim(stop)", nullptr);
  EXPECT_EQ(a->anim_hold, 1u) << "another word does nothing";
  level_event_run(a, "anim(play)", nullptr);
  EXPECT_EQ(a->anim_hold, 0u);

  level_event_run_text("earthquake(1.5)");
  EXPECT_EQ(s_camera.quake.x, 1.5f);
  EXPECT_EQ(s_camera.quake.y, 1.5f);
  s_camera.quake = {0.0f, 0.0f};

  a->attack.hit_count = 3;
  level_event_run(a, "clear_hit_list", nullptr);
  EXPECT_EQ(a->attack.hit_count, 0u);

  const u32 before = fx_sprite_count();
  level_event_run(a, "spawn_fx_floor(fx_hit_1, fx_hit_2)", nullptr);
  EXPECT_EQ(fx_sprite_count() - before, 2u) << "one effect for each argument";

  level_event_run(a, "self_destruct", nullptr);
  EXPECT_EQ(crate->break_now, 1);
  level_event_run(a, "demolish", nullptr);
  EXPECT_EQ(crate->behavior_state, 1u);
}

// A level script's dropped crate: a breakable crate high over the camera's
// x plus the first argument, falling into the walkable area.
TEST_F(LevelEvents, TheDroppedCrateFallsInFromAboveTheCamera) {
  level_event_run_text("orrin_crate(40, true)");
  const prop_t* crate = prop_find_by_type(prop_type_find("crate_orrin"));
  ASSERT_NE(crate, nullptr) << "the level's crate type is shipped";
  EXPECT_EQ(crate->actor.pos.x, s_camera.pos.x + 40.0f);
  EXPECT_GT(crate->actor.pos.y, 200.0f);
  for (i32 i = 0; i < 240 && crate->actor.pos.y > 0.0f; ++i) props_update();
  EXPECT_EQ(crate->actor.pos.y, 0.0f) << "it lands";
}

TEST_F(LevelEvents, WithoutAnActorCommandsThatNeedOneDoNothing) {
  const u32 props = s_prop_pool.count, sprites = fx_sprite_count();
  for (const char* text : {"destroy", "replace(crate_00)", "spawn_fx_floor(fx_hit_1)", "freeze_rand(5)",
                           "anim(pause)", "self_destruct", "clear_hit_list", "particle(fire_ember)", "", "("}) {
    const u32 rng = s_game.rng_state;
    level_event_run_text(text);
    EXPECT_EQ(draws_since(rng), 0u) << text;
  }
  level_event_run(nullptr, nullptr, nullptr);
  EXPECT_EQ(s_prop_pool.count, props);
  EXPECT_EQ(fx_sprite_count(), sprites);
}

TEST_F(LevelEvents, AMarkerThatAsksForRemovalRemovesItsProp) {
  // "prop_crate_00_fuse" shows tick 4 with the tag "destroy()": the prop goes
  // on the tick that shows it, whichever behaviour runs the tags.
  struct row_t {
    i32 behaviour;
    const char* name;
  };
  const row_t rows[] = {{0, "fuse_standard"}, {7, "fuse_scripted"}, {15, "fuse_looping"}, {17, "fuse_floating"}};
  s_camera.pos.x = 300.0f;
  for (const row_t& r : rows) {
    char json[128];
    snprintf(json, sizeof json, R"({"animation": "prop_crate_00_fuse", "special_behavior": %d})", r.behaviour);
    add_prop_type(r.name, json);
    prop_t* p = spawn_prop(r.name, 300, 0, 200);
    const u32 handle = p->handle_word;
    u32 ticks = 0;
    while (s_prop_pool.lookup(handle) && ticks < 20) props_update(), ++ticks;
    EXPECT_EQ(s_prop_pool.lookup(handle), nullptr) << r.name;
    EXPECT_EQ(ticks, 5u) << r.name << ": ticks 0 to 3 show, tick 4 runs its tag";
  }
}

// ---- the broadcast ----

void subscribe(prop_t* p, const char* event, const char* action, const char* death_script = "") {
  snprintf(p->event_name, sizeof p->event_name, "%s", event);
  snprintf(p->event_action, sizeof p->event_action, "%s", action);
  snprintf(p->instance_death_script, sizeof p->instance_death_script, "%s", death_script);
  p->event_subscribed = 1;
}

bool in_world_list(entity_handle_t h) {
  for (u32 i = 0; i < s_world_entities.count; ++i) {
    if (s_world_entities.handles[i] == h) return true;
  }
  return false;
}

TEST_F(LevelEvents, ABroadcastDestroyRemovesAfterTheWalkAndRunsTheDeathScript) {
  prop_t* a = spawn_prop("crate_00", 120, 0, 210);
  prop_t* b = spawn_prop("crate_00", 300, 0, 200);
  prop_t* other = spawn_prop("crate_00", 400, 0, 200);
  subscribe(a, "open_door", "destroy", "replace(pickup_health_1)");
  // b's action sees a still standing: the walk removes nothing.
  subscribe(b, "open_door", "kaboom(10, 60, 0)");
  subscribe(other, "open_doors", "destroy");
  const entity_handle_t ha = actor_entity(&a->actor), hb = actor_entity(&b->actor), ho = actor_entity(&other->actor);
  const u32 slot_a = a->handle_word & 0xFFFF;
  props_broadcast_event("open_door");
  EXPECT_EQ(entity_from_handle(ha), nullptr);
  EXPECT_FALSE(in_world_list(ha));
  EXPECT_NE(entity_from_handle(hb), nullptr) << "an action that asks nothing keeps its prop";
  EXPECT_NE(entity_from_handle(ho), nullptr) << "the event name must match exactly";
  EXPECT_TRUE(in_world_list(hb));
  // The death script ran as the removed prop: the pickup stands where it stood.
  prop_t* pickup = prop_find_by_type(prop_type_find("pickup_health_1"));
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->actor.pos.x, 120.0f);
  EXPECT_EQ(pickup->actor.pos.z, 210.0f);
  // The freed slot went to the head of the free list after the death script's spawn.
  prop_t* next = spawn_prop("crate_00", 0, 0, 200);
  EXPECT_EQ(next->handle_word & 0xFFFF, slot_a);
  props_broadcast_event("");  // nothing
  EXPECT_NE(entity_from_handle(hb), nullptr);
}

TEST_F(LevelEvents, SelfAndMutuallyBroadcastingPropsReturnEachVisitedOnce) {
  struct case_t {
    const char* name;
    const char* subscriptions[3][3];  // event, action, death script of three props
    const char* event;
    u32 draws;  // visits of the counting prop, one draw each
    u32 left;   // props still standing
  };
  const case_t cases[] = {
      // The self-broadcaster runs once; its nested broadcast reaches the counter, then the walk does again.
      {"self", {{"ping", "broadcast(ping)", ""}, {"ping", "freeze_rand(100)", ""}, {"none", "destroy", ""}}, "ping", 2, 3},
      {"mutual", {{"a", "broadcast(b)", ""}, {"b", "broadcast(a)", ""}, {"a", "freeze_rand(100)", ""}}, "a", 2, 3},
      // Death scripts that broadcast the event that removed them: the first
      // one's reaches the second prop and the counter, the second's the counter.
      {"death scripts",
       {{"go", "destroy", "broadcast(go)"}, {"go", "destroy", "broadcast(go)"}, {"go", "freeze_rand(100)", ""}},
       "go", 3, 1},
  };
  for (const case_t& c : cases) {
    actor_pools_clear();
    prop_t* props[3];
    for (i32 i = 0; i < 3; ++i) {
      props[i] = spawn_prop("crate_00", 100.0f + 50.0f * (f32)i, 0, 200);
      subscribe(props[i], c.subscriptions[i][0], c.subscriptions[i][1], c.subscriptions[i][2]);
    }
    const u32 rng = s_game.rng_state;
    props_broadcast_event(c.event);
    EXPECT_EQ(draws_since(rng), c.draws) << c.name;
    EXPECT_EQ(s_prop_pool.count, c.left) << c.name;
  }
}

}  // namespace
