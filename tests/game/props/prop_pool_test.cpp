// Spawning props from their types, removing them and emptying the pool, on
// the shipped placeholder types and rows added by the tests.
#include <gtest/gtest.h>

#include <stdint.h>

#include "fatal_trap.h"
#include "prop_fixture.h"
#include "draw/draw_lookup.h"
#include "heroes/hero.h"

namespace {

using PropPool = PropWorld;

// Follows a prop record through its life: prop_spawn fills a pool slot from a type row and lists
// the handle in s_world_entities, entity_destroy undoes both, and props_clear_all empties the pool
// but leaves the list to its caller. Pool and list fill up separately, so the tests check both
// counts, above all when a spawn is refused. Cases the shipped types don't cover get rows from
// add_prop_type, which the fixture drops afterwards by restoring the row count. The last tests
// cover sound emitters, the check of records from a saved state, and the collider quad.
TEST_F(PropPool, ShippedTypesSpawnWithTheirRows) {
  prop_t* crate = spawn_prop("crate_00", 100, 5, 200);
  const actor_t* a = &crate->actor;
  EXPECT_EQ(a->kind, ENTITY_PROP);
  // The low half of a handle is the kind. The high half holds the slot in its low 16 bits and the
  // generation above them, so 65536 is slot 0 in generation 1.
  EXPECT_EQ(actor_entity(a), (u64)ENTITY_PROP | (u64)65536 << 32);
  EXPECT_EQ(s_world_entities.count, 1u);
  EXPECT_EQ(s_world_entities.handles[0], actor_entity(a));
  EXPECT_EQ(a->alive, 1);
  EXPECT_EQ(a->depth_radius, 12.0f);
  EXPECT_EQ(a->width, 16.0f);
  EXPECT_EQ(a->height, 25.0f);
  EXPECT_EQ(a->pos.y, 5.0f);
  // 30000 minus the z of 200, so a prop nearer the viewer gets a smaller depth.
  EXPECT_EQ(a->depth, 29800);
  EXPECT_EQ(a->colour, 0xFFFFFFFFu);
  EXPECT_EQ(a->scale, 1.0f);
  EXPECT_EQ(a->queue, 2u);
  EXPECT_EQ(a->material, 1u);
  EXPECT_EQ(a->events_tick, -1);
  EXPECT_NE(a->sprite, nullptr);
  EXPECT_NE(a->shadow_sprite, nullptr);
  // Both sources give 3 here, so this row can't tell which one was used; the next test separates
  // them.
  EXPECT_EQ(crate->health, 3.0f) << "the larger of two damaged states + 1 and health 3";
  EXPECT_EQ(crate->sliced, 1) << "its animation has a front and a back region";
  EXPECT_EQ(crate->has_body, 1);
  EXPECT_EQ(crate->has_collider, 1);
  EXPECT_EQ(crate->pathfinding_obstruction, 1);
  EXPECT_EQ(crate->takes_damage, 1);
  EXPECT_EQ(crate->points, 100);
  EXPECT_EQ(crate->surface[3].z, 40);
  EXPECT_EQ(crate->type_index, prop_type_find("crate_00"));
  EXPECT_EQ(a->attack.source, actor_entity(a));
  EXPECT_EQ(a->attack.active, 1);

  prop_t* pickup = spawn_prop("pickup_health_1", 150, 0, 200);
  EXPECT_EQ(pickup->deals_buffs, 1);
  EXPECT_EQ(pickup->amount_health, 25.0f);
  EXPECT_EQ(pickup->actor.attack.target_kinds, (u32)ENTITY_HERO);
  EXPECT_EQ(pickup->actor.attack.active, 0) << "a pickup never strikes";
  // -1 stands for a prop that takes no damage.
  EXPECT_EQ(pickup->health, -1.0f);
  EXPECT_EQ(pickup->sliced, 0);

  prop_t* tires = spawn_prop("tires", 200, 0, 200);
  EXPECT_EQ(tires->has_collider, 1);
  EXPECT_EQ(tires->pathfinding_obstruction, 0);
  EXPECT_EQ(tires->weight, 0.5f);
  EXPECT_EQ(tires->throw_distance, 120);
  EXPECT_EQ(tires->deals_damage, 1);
  EXPECT_EQ(tires->actor.attack.hit_stop, 12u);
  EXPECT_EQ(tires->health, -1.0f);
  EXPECT_EQ(tires->sliced, 0) << "no faces, and no slicing by the collider";
}

// Health is the larger of the health key and the number of damaged states plus one. "states" has 3
// + 1 = 4 against 0, "tough" 1 + 1 = 2 against 9. Without takes_damage neither counts and the
// result is -1.
TEST_F(PropPool, HealthComesFromTheDamagedStatesOrTheHealthKey) {
  add_prop_type("states", R"({"takes_damage": true, "health": 0, "damaged_states": ["a", "b", "c"]})");
  add_prop_type("tough", R"({"takes_damage": true, "health": 9, "damaged_states": ["a"]})");
  add_prop_type("states_undamaged", R"({"health": 0, "damaged_states": ["a", "b", "c"]})");
  EXPECT_EQ(spawn_prop("states", 0, 0, 100)->health, 4.0f);
  EXPECT_EQ(spawn_prop("tough", 0, 0, 100)->health, 9.0f);
  EXPECT_EQ(spawn_prop("states_undamaged", 0, 0, 100)->health, -1.0f);
}

TEST_F(PropPool, ALeftFacingPropMirrorsItsSurfaceAboutTheOrigin) {
  // The crate's animation has its origin at x 20.
  add_prop_type("quad", R"({"animation": "prop_crate_00", "surface": {"p1": {"x": 0, "y": 5},
      "p2": {"x": 10, "y": 5}, "p3": {"x": 10, "y": 20}, "p4": {"x": 0, "y": 20}}})");
  prop_t* right = spawn_prop("quad", 0, 0, 100, 0);
  prop_t* left = spawn_prop("quad", 0, 0, 100, 1);
  // Mirroring about x 20 turns x into 40 - x, so 0 becomes 40 and 10 becomes 30. The corners of
  // each edge also change places: p1 of the left-facing quad is the mirrored p2, and p4 the
  // mirrored p3. The quad thus still starts at its smaller x and runs round the same way, for code
  // that relies on the corner order.
  const i32 right_x[4] = {0, 10, 10, 0}, left_x[4] = {30, 40, 40, 30}, z[4] = {5, 5, 20, 20};
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(right->surface[i].x, right_x[i]) << i;
    EXPECT_EQ(left->surface[i].x, left_x[i]) << i;
    EXPECT_EQ(left->surface[i].z, z[i]) << i;
    EXPECT_EQ(left->surface[i].height, 0) << i;
  }
  EXPECT_EQ(left->actor.facing, 1);
}

TEST_F(PropPool, BackgroundDepthFixesTheRenderDepthAmongTheLayers) {
  // Main layer 0 (no background is loaded): (3 + 0) x 10 + 59985.
  add_prop_type("far", R"({"background_depth": 3})");
  EXPECT_EQ(spawn_prop("far", 0, 0, 100)->actor.depth_override, 60015);
  // Without the key the override stays 0, while depth 3 above gives 60015.
  add_prop_type("near", R"({})");
  EXPECT_EQ(spawn_prop("near", 0, 0, 100)->actor.depth_override, 0);
}

TEST_F(PropPool, TheTwoSpecialNamesAndAMissingShadowSprite) {
  add_prop_type("punching_bag", R"({"takes_damage": true, "health": 5})");
  // This row names a shadow of its own and no health, so both the bag's shadow and the huge health
  // below must come from the special name.
  add_prop_type("tutorial_enemy_hologram", R"({"takes_damage": true, "shadow_sprite": "props/prop_shadow"})");
  prop_t* bag = spawn_prop("punching_bag", 0, 0, 100);
  EXPECT_EQ(bag->special_kind, (u32)PROP_SPECIAL_PUNCHING_BAG);
  const sprite_t* bag_shadow = sprite_find_by_name("props/punching_bag_shadow");
  ASSERT_NE(bag_shadow, nullptr) << "the effects ship it (the missiles' shadow)";
  EXPECT_EQ(bag->actor.shadow_sprite, bag_shadow);
  prop_t* hologram = spawn_prop("tutorial_enemy_hologram", 0, 0, 100);
  // 2 to the power 31, which a float holds exactly, so the equality is sound.
  EXPECT_EQ(hologram->health, 2147483648.0f);
  EXPECT_EQ(hologram->actor.shadow_sprite, bag_shadow) << "the type's shadow gives way to the bag's";
  EXPECT_EQ(hologram->special_kind, 0u);
}

TEST_F(PropPool, ConstantMotionIsCopiedAndTheHoverSpeedHeldToTheIntegerRange) {
  struct row_t {
    const char* speed;
    i32 period;
  };
  // The fraction is cut toward zero, so -2.9 gives -2 and not -3. Converting a float beyond the
  // integer range is undefined in C++, so 1e30 has to be held to the limit before the conversion.
  const row_t rows[] = {{"2.9", 2}, {"-2.9", -2}, {"1e30", INT32_MAX}, {"-1e30", INT32_MIN}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.speed);
    std::string json = std::string(R"({"has_constant_motion": true, "fixed_position": true, "constant_motion": {)") +
                       R"("velocity": {"x": 2}, "wave": {"frequency": 1}, "rotation": 3, "hover": {"speed": )" +
                       row.speed + "}}}";
    add_prop_type("moving", json.c_str());
    prop_t* p = spawn_prop("moving", 0, 0, 100);
    EXPECT_EQ(p->hover_period, row.period);
    EXPECT_EQ(p->motion_velocity.x, 2.0f);
    EXPECT_EQ(p->wave.x, 1.0f);
    EXPECT_EQ(p->rotation_speed, 3.0f);
    EXPECT_EQ(p->physics_object, 1);
    EXPECT_EQ(p->fixed_position, 0) << "only a prop without constant motion keeps its place";
    // Drops the row again, so there is one type called "moving" at a time and the next spawn can't
    // find the previous speed.
    s_prop_types.count = shipped_types_;
  }
  // The velocity is given but has_constant_motion is not, so the motion is ignored and the fixed
  // position is kept, the reverse of the rows above.
  add_prop_type("still", R"({"fixed_position": true, "constant_motion": {"velocity": {"x": 2}}})");
  prop_t* still = spawn_prop("still", 0, 0, 100);
  EXPECT_EQ(still->fixed_position, 1);
  EXPECT_EQ(still->motion_velocity.x, 0.0f);
}

TEST_F(PropPool, AnUnknownTypeSpawnsNothing) {
  // 0 is the handle of a failed spawn. The counts below show that the name is refused before a
  // slot or a list entry is taken.
  EXPECT_EQ(prop_spawn(2, 1, "no_such_prop", vec3{0, 0, 0}, 0), 0u);
  EXPECT_EQ(prop_spawn(2, 1, "", vec3{0, 0, 0}, 0), 0u);
  EXPECT_EQ(s_prop_pool.count, 0u);
  EXPECT_EQ(s_world_entities.count, 0u);
}

TEST_F(PropPool, ClearingStartsTheHandlesAgainAtGenerationOne) {
  spawn_prop("crate_00", 0, 0, 100);
  spawn_prop("crate_00", 0, 0, 100);
  props_clear_all();
  EXPECT_EQ(s_prop_pool.count, 0u);
  EXPECT_EQ(s_prop_pool.used, 0u);
  s_world_entities.count = 0;  // the caller empties the world list
  entity_handle_t h = prop_spawn(2, 1, "crate_00", vec3{0, 0, 0}, 0);
  // Slot 0 in generation 1 again. Clearing starts the generations over, unlike destroying, after
  // which a reused slot gets a different handle, so handles kept across a clear may match new
  // props.
  EXPECT_EQ(h >> 32, 65536u);
}

TEST_F(PropPool, DestroyingFreesAPropButOnlyUnlistsAHeroOrAStaleHandle) {
  entity_handle_t hero = entity_alloc(ENTITY_HERO);
  // Listed ahead of both props, so taking it out shows how the list closes the gap.
  world_entities_append(hero);
  entity_handle_t a = prop_spawn(2, 1, "crate_00", vec3{0, 0, 0}, 0);
  entity_handle_t b = prop_spawn(2, 1, "tires", vec3{0, 0, 0}, 0);
  prop_of(a)->emitter_count = 2;
  // Set on the second emitter to show that freeing wipes the emitters themselves and not just
  // their count.
  prop_of(a)->emitters[1].sound_id = 7;

  entity_destroy(hero);
  EXPECT_NE(entity_from_handle(hero), nullptr) << "a hero's record stays live";
  ASSERT_EQ(s_world_entities.count, 2u);
  // From hero, a, b the list becomes a, b. Moving the last entry into the gap would put b first,
  // so this also checks that the order is kept.
  EXPECT_EQ(s_world_entities.handles[0], a);

  // The slot's memory stays in the pool after the prop is freed, so the test can still read it
  // here, though the handle no longer leads to it.
  prop_t* record = prop_of(a);
  entity_destroy(a);
  EXPECT_EQ(entity_from_handle(a), nullptr);
  EXPECT_EQ(record->emitter_count, 0);
  EXPECT_EQ(record->emitters[1].sound_id, 0u);
  EXPECT_EQ(s_prop_pool.count, 1u);
  ASSERT_EQ(s_world_entities.count, 1u);
  EXPECT_EQ(s_world_entities.handles[0], b);

  entity_destroy(a);  // stale now: nothing more happens
  EXPECT_EQ(s_prop_pool.count, 1u);
  EXPECT_EQ(s_world_entities.count, 1u);
  entity_handle_t c = prop_spawn(2, 1, "crate_00", vec3{0, 0, 0}, 0);
  EXPECT_EQ((u32)(c >> 32) & 0xFFFF, 0u) << "the freed slot is reused";
  // Same slot but another generation, so the old handle a can't reach the new prop.
  EXPECT_NE(c, a);
}

TEST_F(PropPool, AFullWorldListRefusesTheSpawnWithoutAllocating) {
  while (world_entities_has_room()) world_entities_append((u64)ENTITY_ENEMY | (u64)0x10000 << 32);
  testing::internal::CaptureStderr();
  EXPECT_EQ(prop_spawn(2, 1, "crate_00", vec3{0, 0, 0}, 0), 0u);
  // A second refusal in the same frame, which must add no second message to the log.
  EXPECT_EQ(prop_try_spawn(2, 1, "crate_00", vec3{0, 0, 0}, 0), 0u);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_prop_pool.count, 0u);
  // The list is checked before the pool, so no slot is left allocated without an entry in the
  // world list.
  EXPECT_EQ(s_prop_pool.used, 0u);
  size_t first = log.find("world list full");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("world list full", first + 1), std::string::npos) << "once per frame";
}

TEST_F(PropPool, AFullPoolIsFatalForSpawnAndSkippedForTrySpawn) {
  // Each of these spawns must succeed, which also proves the world list has room for all 210 and
  // the pool is what runs out.
  for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) ASSERT_NE(prop_spawn(2, 1, "tires", vec3{0, 0, 0}, 0), 0u) << i;
  // Both failed spawns below must leave this count alone: a handle listed without a record would
  // lead nowhere.
  u32 listed = s_world_entities.count;
  EXPECT_FATAL(prop_spawn(2, 1, "tires", vec3{0, 0, 0}, 0),
               "sparse_array<T>::alloc() : out of items! [capacity = 210]");
  EXPECT_EQ(s_world_entities.count, listed);
  testing::internal::CaptureStderr();
  EXPECT_EQ(prop_try_spawn(2, 1, "tires", vec3{0, 0, 0}, 0), 0u);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("prop pool full (210 props): prop \"tires\" not spawned"), std::string::npos) << log;
  EXPECT_EQ(s_world_entities.count, listed);
}

TEST_F(PropPool, ASixthSoundEmitterIsRefused) {
  prop_t* p = spawn_prop("crate_00", 0, 0, 100);
  // The sounds are 10 to 14, so the last emitter holds 14, and it must still do so after 99 is
  // refused.
  for (u32 i = 0; i < PROP_EMITTERS_CAPACITY; ++i) EXPECT_TRUE(prop_emitter_append(p, 10 + i, 50, 0, 1));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(prop_emitter_append(p, 99, 50, 0, 0));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(p->emitter_count, 5);
  EXPECT_EQ(p->emitters[4].sound_id, 14u);
  EXPECT_EQ(p->emitters[4].camera_based_pan, 1);
  EXPECT_NE(log.find("sound 99 not attached"), std::string::npos) << log;
}

TEST_F(PropPool, ARecordFromASavedStateMustNameARowAndKeepItsBounds) {
  prop_t* p = spawn_prop("crate_00", 0, 0, 100);
  EXPECT_TRUE(prop_record_valid(p));
  // Each row breaks one rule. The text rows fill the whole array and leave no terminating zero, so
  // reading them as C strings would run past the end.
  const struct {
    const char* name;
    void (*spoil)(prop_t*);
  } rows[] = {
      {"no type", [](prop_t* q) { q->type_index = -1; }},
      {"a type past the table", [](prop_t* q) { q->type_index = s_prop_types.count; }},
      {"six emitters", [](prop_t* q) { q->emitter_count = 6; }},
      {"a negative emitter count", [](prop_t* q) { q->emitter_count = -1; }},
      {"an event name without its end", [](prop_t* q) { memset(q->event_name, 'x', sizeof q->event_name); }},
      {"an event action without its end", [](prop_t* q) { memset(q->event_action, 'x', sizeof q->event_action); }},
      {"a death script without its end",
       [](prop_t* q) { memset(q->instance_death_script, 'x', sizeof q->instance_death_script); }},
  };
  for (const auto& row : rows) {
    // Spoils a copy, so every row starts from a valid record and the prop in the pool stays whole.
    prop_t spoilt = *p;
    row.spoil(&spoilt);
    EXPECT_FALSE(prop_record_valid(&spoilt)) << row.name;
  }
  // The highest values still allowed: five emitters, and the last row of the table.
  p->emitter_count = 5;
  p->type_index = s_prop_types.count - 1;
  EXPECT_TRUE(prop_record_valid(p));
}

TEST_F(PropPool, TheColliderQuadIsPlacedInTheWorldAndTheDriverFound) {
  // The crate's surface: (0, 28, 28), (40, 28, 28), (40, 28, 40), (0, 28, 40); origin (20, 40).
  prop_t* crate = spawn_prop("crate_00", 100.75f, 3, 200.5f);
  i32 c[4][3];
  prop_collider_quad(crate, c);
  // Corner plus position minus origin, with the fraction dropped: x is 0 + 100 - 20 = 80 and 40 +
  // 100 - 20 = 120, height 28 + 3 = 31, z 28 + 200 - 40 = 188 and 40 + 200 - 40 = 200.
  const i32 expected[4][3] = {{80, 31, 188}, {120, 31, 188}, {120, 31, 200}, {80, 31, 200}};
  for (i32 i = 0; i < 4; ++i) {
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(c[i][k], expected[i][k]) << i << " " << k;
  }
  // The crate is in the pool, so this checks that another prop isn't taken for the driver, not
  // just that an empty pool gives null.
  EXPECT_EQ(prop_find_training_driver(), nullptr);
  prop_t* driver = spawn_prop("tires", 0, 0, 100);
  // The driver is known by its behaviour and not by its type name, so a tires prop serves.
  driver->behavior = PROP_BEHAVIOUR_TRAINING_DRIVER;
  EXPECT_EQ(prop_find_training_driver(), driver);
}

}  // namespace
