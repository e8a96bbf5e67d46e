/*
 * Checks the registry that maps object names to a dense array of objects and updates them all. A
 * name's hash picks a slot in a probed table, the slot holds the dense index, and dense_to_slot
 * leads back from the index to the slot. Removal has to keep both directions in step. Registering
 * returns the new dense index or -1, and unregistering returns the count that remains. The
 * registry is one shared instance, so the fixture resets it around each test.
 */
#include "core/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"

namespace {

struct counter_t {
  // The registry receives only a pointer to the object, so it has to find the update function
  // through this member; keep it first.
  const registry_object_vtable_t* vtable;
  i32 calls;
  f32 last_dt;
};

void counter_update(void* object, f32 dt) {
  counter_t* c = (counter_t*)object;
  c->calls++;
  c->last_dt = dt;
}

const registry_object_vtable_t k_counter_vtable = {counter_update};

// Repeats the registry's own choice of first slot: the hash without its top bit, modulo the
// capacity. With 256 slots, "abc" hashes to 0xB3DD93FA, becomes 0x33DD93FA and starts at slot 250.
u32 home_slot(const std::string& name) { return (hash_name(name.c_str()) & 0x7fffffffu) % REGISTRY_CAPACITY; }

// Slot index that holds `key`, -1 when none.
i32 slot_of(u32 key) {
  // Scans the whole table instead of probing, so a fault in the probing cannot hide here. The key
  // must already have its top bit cleared.
  const registry_t* r = registry_instance();
  for (i32 i = 0; i < REGISTRY_CAPACITY; ++i) {
    if (r->slots[i].key == key) return i;
  }
  return -1;
}

class Registry : public testing::Test {
 protected:
  void SetUp() override { registry_reset(); }
  // The objects die with the fixture, so the shared registry must not keep pointers to them.
  void TearDown() override { registry_reset(); }

  counter_t objects[4] = {{&k_counter_vtable, 0, 0}, {&k_counter_vtable, 0, 0}, {&k_counter_vtable, 0, 0},
                          {&k_counter_vtable, 0, 0}};
};

}  // namespace

TEST_F(Registry, StartsSetUpAndReachableThroughItsTable) {
  const registry_t* r = registry_instance();
  EXPECT_EQ(r->ops, &g_registry_ops);
  EXPECT_EQ(r->header.capacity, 256u);
  EXPECT_EQ(r->header.count, 0u);
  EXPECT_EQ(r->header.element_size, 8u);
  // -1 marks a dense index that is not in use.
  EXPECT_EQ(r->dense_to_slot[0], -1);

  EXPECT_EQ(g_registry_ops.register_object("a", &objects[0]), 0);
  g_registry_ops.update_all(0.5f);
  EXPECT_EQ(objects[0].calls, 1);
  EXPECT_EQ(objects[0].last_dt, 0.5f);
  EXPECT_EQ(g_registry_ops.unregister_object(&objects[0]), 0);
  EXPECT_EQ(r->header.count, 0u);
}

TEST_F(Registry, SameNameTwiceIsRefused) {
  EXPECT_EQ(registry_register("player", &objects[0]), 0);
  // The name decides, not the object: a different object under a taken name is refused and the
  // first stays.
  EXPECT_EQ(registry_register("player", &objects[1]), -1);
  EXPECT_EQ(registry_instance()->header.count, 1u);
  EXPECT_EQ(registry_instance()->objects[0], &objects[0]);
}

TEST_F(Registry, UnregisteringTheMiddleMovesTheLastIntoItsPlace) {
  ASSERT_EQ(registry_register("a", &objects[0]), 0);
  ASSERT_EQ(registry_register("b", &objects[1]), 1);
  ASSERT_EQ(registry_register("c", &objects[2]), 2);

  // Dense order a, b, c becomes a, c: c moves from index 2 to 1. Its slot stays put, but the index
  // stored there must change to 1, and entry 2 must be cleared.
  EXPECT_EQ(registry_unregister(&objects[1]), 1);
  const registry_t* r = registry_instance();
  EXPECT_EQ(r->header.count, 2u);
  EXPECT_EQ(r->objects[1], &objects[2]);
  i32 c_slot = slot_of(hash_name("c") & 0x7fffffffu);
  ASSERT_GE(c_slot, 0);
  EXPECT_EQ(r->slots[c_slot].dense_index, 1);
  EXPECT_EQ(r->dense_to_slot[1], c_slot);
  EXPECT_EQ(r->dense_to_slot[2], -1);

  registry_update_all(1.0f / 60);
  EXPECT_EQ(objects[0].calls, 1);
  EXPECT_EQ(objects[1].calls, 0);
  EXPECT_EQ(objects[2].calls, 1);

  // The moved object is still found by its name.
  EXPECT_EQ(registry_unregister(&objects[2]), 1);
  EXPECT_EQ(registry_unregister(&objects[0]), 0);
  EXPECT_EQ(r->header.count, 0u);
}

TEST_F(Registry, UnknownObjectOrKeyIsNotRemoved) {
  EXPECT_EQ(registry_unregister(&objects[0]), 0);
  registry_register("a", &objects[0]);
  registry_register("b", &objects[1]);
  // An unknown object is no error: the unchanged count comes back, whereas removing an unknown key
  // gives -1.
  EXPECT_EQ(registry_unregister(&objects[3]), 2);  // the count
  EXPECT_EQ(registry_remove_key(registry_instance(), hash_name("zz") & 0x7fffffffu), -1);
  // The marker left in emptied slots must not pass for a real key.
  EXPECT_EQ(registry_remove_key(registry_instance(), REGISTRY_KEY_REMOVED), -1);
  EXPECT_EQ(registry_instance()->header.count, 2u);
}

TEST_F(Registry, RemovedSlotIsReusedButDoesNotHideALaterName) {
  // Three names that start probing at the same slot.
  std::vector<std::string> names;
  u32 home = home_slot("n0");
  // Tries n0, n1, n2 and so on until three share a starting slot; n0 matches itself, so it comes
  // first.
  for (i32 i = 0; names.size() < 3; ++i) {
    std::string name = "n";
    name += std::to_string(i);
    if (home_slot(name) == home) names.push_back(name);
  }
  ASSERT_EQ(registry_register(names[0].c_str(), &objects[0]), 0);
  ASSERT_EQ(registry_register(names[1].c_str(), &objects[1]), 1);
  i32 first_slot = slot_of(hash_name(names[0].c_str()) & 0x7fffffffu);
  EXPECT_EQ(first_slot, (i32)home);
  ASSERT_EQ(registry_unregister(&objects[0]), 0);
  // The slot is marked removed, not empty, because an empty slot would end the search before it
  // reached the second name.
  EXPECT_EQ(registry_instance()->slots[home].key, REGISTRY_KEY_REMOVED);

  // The second name sits past the removed slot and is still a duplicate.
  EXPECT_EQ(registry_register(names[1].c_str(), &objects[3]), -1);

  // The second object moved down to dense index 0 when the first left, so this one gets index 1,
  // though its slot is the one just freed.
  EXPECT_EQ(registry_register(names[2].c_str(), &objects[2]), 1);
  EXPECT_EQ(slot_of(hash_name(names[2].c_str()) & 0x7fffffffu), (i32)home);
}

TEST_F(Registry, FullRegistryRefusesMore) {
  // One object more than fits, created up front so that the registered addresses stay put.
  std::vector<counter_t> many(REGISTRY_CAPACITY + 1, counter_t{&k_counter_vtable, 0, 0});
  for (i32 i = 0; i < REGISTRY_CAPACITY; ++i) {
    std::string name = "o";
    name += std::to_string(i);
    ASSERT_EQ(registry_register(name.c_str(), &many[i]), i);
  }
  EXPECT_EQ(registry_register("one more", &many[REGISTRY_CAPACITY]), -1);
  registry_update_all(0.0f);
  for (i32 i = 0; i < REGISTRY_CAPACITY; ++i) ASSERT_EQ(many[i].calls, 1) << i;
  // The refused object must not be updated either.
  EXPECT_EQ(many[REGISTRY_CAPACITY].calls, 0);
}
