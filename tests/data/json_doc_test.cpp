/*
 * Exercises the in-memory JSON document at two levels: handles that pair a document with a node
 * index, and the lower calls that take the document and an index directly. Nodes sit in one array
 * and link to each other by index, with node 0 as the root object and -1 as the answer for a
 * missing node or a refused change. Apart from the creation test, which builds its own documents,
 * each test works on a fresh document held by the fixture and destroyed in TearDown. Several tests
 * also read the document's count, used and capacity fields to see nodes being taken, released and
 * reused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/json.h"

namespace {

// Counts the blocks it hands out and takes back.
struct counting_allocator_t {
  // Holds the address of this very object as the user pointer, so the counter has to stay where it
  // was built; a copy would still count into the original.
  allocator_t base = {this, alloc, release};
  i32 live = 0;

  static void* alloc(void* user, i32 size, i32 alignment) {
    ((counting_allocator_t*)user)->live++;
    return g_default_allocator.alloc(nullptr, size, alignment);
  }
  static void release(void* user, void* block) {
    ((counting_allocator_t*)user)->live--;
    g_default_allocator.free(nullptr, block);
  }
};

// The member names of an object, in order.
std::vector<std::string> member_names(json_ref_t object) {
  std::vector<std::string> names;
  // For objects only: an array element has a null key, and a std::string must not be built from
  // null.
  for (i32 i = 0; i < json_ref_size(object); ++i) names.push_back(json_ref_key(json_ref_at_index(object, i)));
  return names;
}

class JsonDoc : public testing::Test {
 protected:
  void TearDown() override { json_ref_destroy(&holder_); }
  json_doc_t* doc() { return holder_.doc; }

  json_ref_t holder_ = json_ref_create_default();
};

}  // namespace

TEST_F(JsonDoc, NewDocumentIsOneEmptyRootObject) {
  ASSERT_NE(doc(), nullptr);
  // The root counts as a node, while json_ref_size below counts only its members, hence 1 here and
  // 0 there.
  EXPECT_EQ(doc()->count, 1);
  ASSERT_NE(json_doc_node(doc(), 0), nullptr);
  EXPECT_EQ(json_doc_node(doc(), 0)->kind, JSON_OBJECT);
  EXPECT_EQ(json_ref_size(holder_), 0);
  EXPECT_EQ(json_ref_key(holder_), nullptr);
}

TEST(JsonDocCreate, ReturnsTheBlockWhenCreationFails) {
  counting_allocator_t counter;
  EXPECT_EQ(json_doc_create(1024, &counter.base), nullptr);  // too small to carry a heap
  EXPECT_EQ(json_doc_create(1500, &counter.base), nullptr);  // a heap, but no room for the nodes
  EXPECT_EQ(counter.live, 0);

  json_doc_t* doc = json_doc_create(8192, &counter.base);
  ASSERT_NE(doc, nullptr);
  // A new document takes a single block from the allocator, so one release in json_doc_destroy
  // brings the count back to 0.
  EXPECT_EQ(counter.live, 1);
  json_doc_destroy(doc);
  EXPECT_EQ(counter.live, 0);
}

TEST_F(JsonDoc, FloatMemberReadsBackByKind) {
  struct {
    f32 value;
    // Conversion cuts toward zero, so -2.75 gives -2. 3e9 does not fit an i32: the low 32 bits of
    // 3000000000 read as 3000000000 - 4294967296 = -1294967296. The lowest i64 has only its top
    // bit set, so its low 32 bits are 0.
    i32 as_int;
  } cases[] = {
      {2.75f, 2}, {-2.75f, -2}, {0.5f, 0}, {3e9f, (i32)3000000000u},  // the low 32 bits of the integer value
      {1e30f, 0},                                                     // out of i64 range: the lowest i64
  };
  for (const auto& c : cases) {
    json_ref_t x = json_ref_set_float(holder_, "x", c.value);
    EXPECT_EQ(json_ref_as_int(x, 99), c.as_int) << c.value;
    EXPECT_EQ(json_ref_as_float(x, 0.0f), c.value);
    // The default 7 is neither 0 nor 1, so it cannot be mistaken for a bool that was converted
    // from the number.
    EXPECT_EQ(json_ref_as_bool(x, 7), 7);  // numbers are not bools
    EXPECT_STREQ(json_ref_as_string(x, "none"), "none");
  }
  EXPECT_EQ(json_ref_size(holder_), 1);
}

TEST_F(JsonDoc, HandleGettersFallBackToDefaults) {
  json_ref_t zeroed;
  json_ref_init(&zeroed);
  json_ref_t missing = json_ref_at_key(holder_, "absent");
  json_ref_t text = json_ref_set_string(holder_, "s", "hi");
  json_ref_t flag = json_ref_set_bool(holder_, "b", 1);
  json_ref_t count = json_ref_set_int(holder_, "i", -3);

  EXPECT_EQ(missing.node, -1);
  // Two ways to hold no node: a handle that only json_ref_init has touched, and the result of a
  // failed lookup. Getters give the caller's default for both, so lookups can be chained without a
  // check at each step.
  for (json_ref_t r : {zeroed, missing}) {
    EXPECT_STREQ(json_ref_as_string(r, "d"), "d");
    EXPECT_EQ(json_ref_as_int(r, 5), 5);
    EXPECT_EQ(json_ref_as_float(r, 1.5f), 1.5f);
    EXPECT_EQ(json_ref_as_bool(r, 1), 1);
    EXPECT_EQ(json_ref_size(r), 0);
    EXPECT_EQ(json_ref_key(r), nullptr);
    EXPECT_EQ(json_ref_set_float(r, "x", 1.0f).node, -1);
  }
  EXPECT_STREQ(json_ref_as_string(text, "d"), "hi");
  EXPECT_EQ(json_ref_as_int(text, 5), 5);
  EXPECT_EQ(json_ref_as_bool(flag, 0), 1);
  // A bool does not turn into a number, whereas the int below does read as a float.
  EXPECT_EQ(json_ref_as_float(flag, 2.0f), 2.0f);
  EXPECT_EQ(json_ref_as_int(count, 0), -3);
  EXPECT_EQ(json_ref_as_float(count, 0.0f), -3.0f);
}

TEST_F(JsonDoc, SettingANameAgainReplacesInPlaceAndFreesTheOldSubtree) {
  json_ref_t a = json_ref_add_array(holder_, "a");
  json_doc_array_push_float(doc(), a.node, 1.0f);
  json_doc_array_push_float(doc(), a.node, 2.0f);
  json_ref_set_float(holder_, "b", 2.0f);
  // Root, the array a, its two elements and b. Replacing a then releases three nodes and adds one:
  // 5 - 3 + 1 = 3.
  ASSERT_EQ(doc()->count, 5);

  json_ref_t a2 = json_ref_set_string(holder_, "a", "second");
  EXPECT_EQ(member_names(holder_), (std::vector<std::string>{"a", "b"}));
  EXPECT_STREQ(json_ref_as_string(json_ref_at_key(holder_, "a"), ""), "second");
  EXPECT_EQ(doc()->count, 3);  // root, b and the new a; the array and its elements went

  // The released nodes are taken before the array's unused slots.
  i32 used = doc()->used;
  i32 reused = json_doc_alloc_node(doc());
  // An index below the old used mark shows that the node came from the released ones. count falls
  // on release, but used marks how far into the array slots have been handed out and does not move
  // here.
  EXPECT_LT(reused, used);
  EXPECT_NE(reused, a2.node);
  EXPECT_EQ(doc()->used, used);
}

TEST_F(JsonDoc, WrongKindOfTargetCreatesNothing) {
  json_ref_t list = json_ref_add_array(holder_, "list");
  json_ref_t leaf = json_ref_set_float(holder_, "leaf", 1.0f);
  // Taken after the two valid members exist, so the equal count at the end shows that no refused
  // call left a stray node behind.
  i32 count = doc()->count;

  EXPECT_EQ(json_ref_set_float(list, "x", 1.0f).node, -1);
  EXPECT_EQ(json_ref_set_int(list, "x", 1).node, -1);
  EXPECT_EQ(json_ref_set_string(list, "x", "s").node, -1);
  EXPECT_EQ(json_ref_add_array(leaf, "x").node, -1);
  EXPECT_EQ(json_doc_object_add_object(doc(), list.node, "x"), -1);
  EXPECT_EQ(json_doc_array_push_float(doc(), 0, 1.0f), -1);
  EXPECT_EQ(json_doc_array_add_object(doc(), leaf.node), -1);
  EXPECT_EQ(json_doc_object_set(doc(), 0, "x", 0), -1);  // the root is never a member
  EXPECT_EQ(json_doc_object_set(doc(), 0, nullptr, leaf.node), -1);
  EXPECT_EQ(doc()->count, count);
}

TEST_F(JsonDoc, FullBlockFailsTheSetterAndStaysReadable) {
  char name[16];
  i32 added = 0;
  // The break skips the increment, so added is the number of members that went in, and name still
  // holds the one that failed for the lookup below.
  for (;; ++added) {
    snprintf(name, sizeof name, "m%d", added);
    if (json_ref_set_float(holder_, name, (f32)added).node < 0) break;
    ASSERT_LT(added, 10000);
  }
  // More than 32 members means that the node array outgrew its first 32 slots before the block ran
  // full.
  ASSERT_GT(added, 32);
  EXPECT_EQ(json_ref_size(holder_), added);
  EXPECT_EQ(json_ref_at_key(holder_, name).node, -1);
  for (i32 i = 0; i < added; i += 7) {
    snprintf(name, sizeof name, "m%d", i);
    EXPECT_EQ(json_ref_as_int(json_ref_at_key(holder_, name), -1), i);
  }
}

TEST_F(JsonDoc, GrowingKeepsIndicesValid) {
  json_ref_t list = json_ref_add_array(holder_, "l");
  std::vector<i32> nodes;
  for (i32 i = 0; i < 40; ++i) {
    nodes.push_back(json_doc_array_push_float(doc(), list.node, (f32)i));
    // The root and the list take two slots, so the push with i = 30 fills slot 32 and the one with
    // i = 31 grows the array to 48. The last push reaches 42 and needs no further growth.
    EXPECT_EQ(doc()->capacity, doc()->used <= 32 ? 32 : 48);  // the 33rd node grows the array
  }
  ASSERT_EQ(json_ref_size(list), 40);
  for (i32 i = 0; i < 40; ++i) {
    EXPECT_EQ(json_ref_at_index(list, i).node, nodes[i]);
    EXPECT_EQ(json_ref_as_float(json_ref_at_index(list, i), -1.0f), (f32)i);
  }
  // Reserving less than there is changes nothing and returns the current capacity; reserving more
  // gives exactly the number asked for.
  EXPECT_EQ(json_doc_reserve(doc(), 10), 48);
  EXPECT_EQ(json_doc_reserve(doc(), 100), 100);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(list, 39), -1.0f), 39.0f);
}

TEST_F(JsonDoc, ArrayInsertClampsAndAppends) {
  json_ref_t list = json_ref_add_array(holder_, "l");
  auto values = [&] {
    std::vector<i32> out;
    for (i32 i = 0; i < json_ref_size(list); ++i) out.push_back(json_ref_as_int(json_ref_at_index(list, i), -1));
    return out;
  };
  EXPECT_GE(json_doc_array_insert(doc(), list.node, 0, json_doc_new_int(doc(), 2)), 0);
  // The list runs [2], then [1, 2] as -5 clamps to the front, [1, 2, 4] as index 2 equals the
  // count, [1, 2, 3, 4], and finally 5 lands at the end because 99 is past it.
  EXPECT_GE(json_doc_array_insert(doc(), list.node, -5, json_doc_new_int(doc(), 1)), 0);
  EXPECT_GE(json_doc_array_insert(doc(), list.node, 2, json_doc_new_int(doc(), 4)), 0);  // == count: appends
  EXPECT_GE(json_doc_array_insert(doc(), list.node, 2, json_doc_new_int(doc(), 3)), 0);
  EXPECT_GE(json_doc_array_insert(doc(), list.node, 99, json_doc_new_int(doc(), 5)), 0);
  EXPECT_EQ(values(), (std::vector<i32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(json_doc_array_insert(doc(), 0, 0, json_doc_new_int(doc(), 6)), -1);  // the root is no array

  // Walking back from the last element meets every element in reverse.
  std::vector<i32> backwards;
  // Checks the last and prev links, which must be kept right by inserts at the front, in the
  // middle and at the end; -1 ends the chain.
  for (i32 n = doc()->nodes[list.node].container.last; n >= 0; n = doc()->nodes[n].prev) {
    backwards.push_back((i32)doc()->nodes[n].number.integer);
  }
  EXPECT_EQ(backwards, (std::vector<i32>{5, 4, 3, 2, 1}));

  // At the front, and behind a given sibling.
  i32 first = json_ref_at_index(list, 0).node;
  // A sibling of -1 means the front. The index in first was taken before this insert and still
  // names the element 1 afterwards, because inserting relinks nodes and does not renumber them.
  EXPECT_GE(json_doc_insert_after(doc(), list.node, -1, json_doc_new_int(doc(), 0)), 0);
  EXPECT_GE(json_doc_insert_after(doc(), list.node, first, json_doc_new_int(doc(), 9)), 0);
  EXPECT_EQ(values(), (std::vector<i32>{0, 1, 9, 2, 3, 4, 5}));
  EXPECT_EQ(json_doc_insert_after(doc(), 0, first, json_doc_new_int(doc(), 9)), -1);  // not the root's child
}

TEST_F(JsonDoc, KeysAndIndexAccess) {
  json_ref_t list = json_ref_add_array(holder_, "list");
  json_doc_array_push_float(doc(), list.node, 1.0f);
  json_doc_array_push_float(doc(), list.node, 2.0f);

  EXPECT_STREQ(json_ref_key(list), "list");
  EXPECT_EQ(json_ref_key(json_ref_at_index(list, 0)), nullptr);  // elements have no names
  // The two ends differ: a negative index clamps to the first element, while an index at or past
  // the count finds nothing.
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(list, -3), 0.0f), 1.0f);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(list, 1), 0.0f), 2.0f);
  EXPECT_EQ(json_ref_at_index(list, 2).node, -1);
  EXPECT_EQ(json_ref_at_index(json_ref_at_index(list, 0), 0).node, -1);
  EXPECT_EQ(json_ref_at_key(list, "x").node, -1);  // an array has no members

  // A name used as the name of its own replacement.
  json_ref_t a = json_ref_set_float(holder_, "alpha", 1.0f);
  // The key passed in belongs to the member that this call replaces, so the setter must have its
  // own copy of the name before it releases the old node.
  json_ref_t b = json_ref_set_float(holder_, json_ref_key(a), 2.0f);
  EXPECT_STREQ(json_ref_key(b), "alpha");
  EXPECT_EQ(json_ref_size(holder_), 2);
}

TEST_F(JsonDoc, ClearLeavesAnEmptyRootOnTheSameBlock) {
  void* block = doc()->block;
  // Each pass replaces a and releases the earlier a together with its nested b, so the clear below
  // meets a document with many nodes taken and released.
  for (i32 i = 0; i < 50; ++i) json_ref_add_array(json_ref_add_array(holder_, "a"), "b");
  json_ref_set_string(holder_, "s", "text");
  json_ref_clear(&holder_);

  ASSERT_NE(doc(), nullptr);
  EXPECT_EQ(doc()->block, block);
  EXPECT_EQ(doc()->count, 1);
  EXPECT_EQ(doc()->capacity, JSON_INITIAL_NODES);
  EXPECT_EQ(json_ref_size(holder_), 0);
  EXPECT_EQ(json_ref_at_key(holder_, "s").node, -1);
  EXPECT_GE(json_ref_set_float(holder_, "x", 1.0f).node, 0);
}

TEST_F(JsonDoc, NodeZeroIsNeverReleased) {
  json_ref_set_float(holder_, "x", 1.0f);
  // The request is ignored as a whole: the root keeps its kind and its member x.
  json_doc_free_node(doc(), 0, false);
  EXPECT_EQ(json_doc_node(doc(), 0)->kind, JSON_OBJECT);
  EXPECT_EQ(json_ref_size(holder_), 1);
}
