// The UI's image and video caches: queueing, fallbacks, least-recently-used
// eviction under the capacity and the memory budget, the documents' events,
// and the key tables underneath.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/hash.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "ui/ui_cache.h"
#include "ui/ui_world.h"

namespace {

f64 s_now = 0;
f64 test_clock() { return s_now; }

std::vector<std::string> s_events;
void record_event(ui_world_t*, ui_document_t* document, const char* name, const char* argument) {
  s_events.push_back(std::string(document->name) + " " + name + " " + argument);
}

class UiCache : public testing::Test {
 protected:
  void SetUp() override {
    platform_set_time_source(test_clock, nullptr);
    s_now = 1;
    s_events.clear();
    // A renderer record holding one sprite bank with the sprite "hero".
    renderer_ = (render2d_t*)allocator_alloc(nullptr, sizeof(render2d_t), 16);
    memset(renderer_, 0, sizeof(render2d_t));
    hero_.width = 12;
    bank_.name_capacity = 4;
    bank_.sprite_count = 1;
    bank_.name_hashes = hashes_;
    bank_.sprite_indices = indices_;
    bank_.sprites = &hero_;
    hashes_[hash_name("hero") & 3] = hash_name("hero");
    renderer_->sprite_banks[3] = &bank_;
    // Two documents, the second deaf.
    strcpy(listener_.name, "hud");
    listener_.event = record_event;
    strcpy(deaf_.name, "deaf");
    world_.renderer = renderer_;
    world_.documents = documents_;
    world_.document_count = 2;
  }
  void TearDown() override {
    if (world_.image_cache.entries) ui_image_cache_free(&world_.image_cache);
    if (world_.video_cache.entries) ui_video_cache_free(&world_.video_cache);
    allocator_free(nullptr, renderer_);
    platform_set_time_source(nullptr, nullptr);
  }

  ui_image_cache_t* images(u32 capacity, u32 budget = 1 << 20) {
    EXPECT_TRUE(ui_image_cache_init(&world_.image_cache, &world_, capacity, budget));
    return &world_.image_cache;
  }
  // What the owner does when an image has loaded: out of the queued list, the
  // sprite record and its memory filled in.
  void load(ui_image_cache_t* c, const char* name, u32 bytes) {
    const u32 i = ui_key_find(c->keys, c->values, c->key_capacity, hash_name(name));
    ASSERT_NE(i, UI_ENTRY_NONE) << name;
    for (u32* link = &c->queued_head; *link != UI_ENTRY_NONE; link = &c->entries[*link].next) {
      if (*link == i) {
        *link = c->entries[i].next;
        break;
      }
    }
    c->entries[i].state = UI_ENTRY_LOADED;
    c->entries[i].sprite.width = 99;
    c->entries[i].memory_size = bytes;
    c->memory_used += bytes;
  }

  render2d_t* renderer_ = nullptr;
  sprite_t hero_ = {};
  u32 hashes_[4] = {}, indices_[4] = {};
  sprite_bank_t bank_ = {};
  ui_document_t listener_ = {}, deaf_ = {};
  ui_document_t* documents_[2] = {&listener_, &deaf_};
  ui_world_t world_ = {};
};

TEST_F(UiCache, NewImagesAreQueuedWithTheirFallback) {
  ui_image_cache_t* c = images(4);
  sprite_t* shown = nullptr;
  EXPECT_EQ(ui_image_find(c, "hero", &shown), UI_ENTRY_QUEUED);
  EXPECT_EQ(shown, &hero_);
  shown = nullptr;
  EXPECT_EQ(ui_image_find(c, "hero", &shown), UI_ENTRY_QUEUED);  // the same entry, still queued
  EXPECT_EQ(shown, &hero_);
  EXPECT_EQ(c->count, 1u);
  EXPECT_EQ(s_events, (std::vector<std::string>{"hud sprite_queued hero"}));

  shown = &hero_;
  EXPECT_EQ(ui_image_find(c, "portrait", &shown), UI_ENTRY_QUEUED);
  EXPECT_EQ(shown, nullptr);  // in no sprite bank
  EXPECT_EQ(c->queued_head, 1u);
  EXPECT_EQ(c->entries[1].next, 0u);
  EXPECT_EQ(c->entries[1].sprite.texture, GFX_NONE);

  load(c, "hero", 10);
  EXPECT_EQ(ui_image_find(c, "hero", &shown), UI_ENTRY_LOADED);
  EXPECT_EQ(shown, &c->entries[0].sprite);
  c->entries[1].state = UI_ENTRY_CANCELLED;
  EXPECT_EQ(ui_image_find(c, "portrait", &shown), UI_ENTRY_CANCELLED);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(ui_image_find(c, "hero", nullptr), UI_ENTRY_LOADED);
  EXPECT_EQ(ui_image_find(nullptr, "hero", &shown), 0u);
  EXPECT_EQ(ui_image_find(c, nullptr, &shown), 0u);
}

TEST_F(UiCache, AFullCacheEvictsTheImageUsedLongestAgo) {
  ui_image_cache_t* c = images(2);
  ui_image_find(c, "a", nullptr);
  s_now = 2;
  ui_image_find(c, "b", nullptr);
  load(c, "a", 100);
  load(c, "b", 50);
  s_now = 3;
  ui_image_find(c, "a", nullptr);  // "b" is now the one used longest ago
  s_events.clear();
  s_now = 4;
  EXPECT_EQ(ui_image_find(c, "c", nullptr), UI_ENTRY_QUEUED);
  EXPECT_EQ(s_events, (std::vector<std::string>{"hud sprite_unloaded b", "hud sprite_queued c"}));
  EXPECT_EQ(c->count, 2u);
  EXPECT_EQ(c->memory_used, 100u);
  // "c" took the freed slot; "b" is gone from the key table.
  EXPECT_EQ(ui_key_find(c->keys, c->values, c->key_capacity, hash_name("c")), 1u);
  EXPECT_EQ(ui_key_find(c->keys, c->values, c->key_capacity, hash_name("b")), UI_ENTRY_NONE);
  EXPECT_EQ(c->free_head, UI_ENTRY_NONE);
  EXPECT_EQ(c->entries[0].state, UI_ENTRY_LOADED);
}

TEST_F(UiCache, EvictionUnlinksQueuedEntriesAndKeepsToTheBudget) {
  ui_image_cache_t* c = images(8, 100);
  for (const char* name : {"q1", "q2", "q3"}) {
    ui_image_find(c, name, nullptr);
    s_now += 1;
  }
  // q1 was used longest ago and sits at the end of the queued list: q3 -> q1.
  load(c, "q2", 120);  // over the budget
  s_events.clear();
  ui_image_find(c, "q4", nullptr);
  // q1 goes first (queued, oldest), then q2 (loaded) to get under the budget.
  EXPECT_EQ(s_events, (std::vector<std::string>{"hud sprite_unloaded q1", "hud sprite_unloaded q2",
                                                "hud sprite_queued q4"}));
  EXPECT_EQ(c->memory_used, 0u);
  std::vector<u32> queued;
  for (u32 i = c->queued_head; i != UI_ENTRY_NONE; i = c->entries[i].next) queued.push_back(i);
  EXPECT_EQ(queued, (std::vector<u32>{1, 2}));  // q4 in slot 1 (the last freed), then q3
  EXPECT_STREQ(c->entries[1].name, "q4");
}

TEST_F(UiCache, NothingToEvictGivesThePlaceholder) {
  ui_image_cache_t* c = images(1);
  ui_image_find(c, "loading", nullptr);
  c->entries[0].state = UI_ENTRY_LOADING;  // never evicted
  sprite_t* shown = nullptr;
  EXPECT_EQ(ui_image_find(c, "other", &shown), 0u);
  EXPECT_EQ(shown, &c->placeholder);
  EXPECT_EQ(c->count, 1u);
  ui_image_cache_free(c);
  c = images(0);
  EXPECT_EQ(ui_image_find(c, "any", &shown), 0u);
  EXPECT_EQ(shown, &c->placeholder);
}

TEST_F(UiCache, LongNamesAreCutButKeyedWhole) {
  ui_image_cache_t* c = images(1);
  const std::string long_name(80, 'x');
  ui_image_find(c, long_name.c_str(), nullptr);
  EXPECT_EQ(strlen(c->entries[0].name), 63u);
  EXPECT_EQ(ui_image_find(c, long_name.c_str(), nullptr), UI_ENTRY_QUEUED);
  s_now = 5;
  ui_image_find(c, "next", nullptr);  // evicts the long name: its whole-name key goes too
  EXPECT_EQ(ui_key_find(c->keys, c->values, c->key_capacity, hash_name(long_name.c_str())), UI_ENTRY_NONE);
}

TEST_F(UiCache, VideosQueueUntilTheCacheIsFull) {
  ASSERT_TRUE(ui_video_cache_init(&world_.video_cache, &world_, 2));
  ui_video_cache_t* c = &world_.video_cache;
  video_t* const SENTINEL = (video_t*)0x1234;
  video_t* out = SENTINEL;
  EXPECT_EQ(ui_video_find(c, "intro", &out), UI_ENTRY_QUEUED);
  EXPECT_EQ(out, SENTINEL);
  EXPECT_EQ(ui_video_find(c, "intro", &out), UI_ENTRY_QUEUED);
  EXPECT_EQ(out, SENTINEL);  // left alone while queued or loading
  EXPECT_EQ(ui_video_find(c, "logo", nullptr), UI_ENTRY_QUEUED);
  EXPECT_EQ(ui_video_find(c, "credits", &out), 0u);  // full: nothing queued
  EXPECT_EQ(c->count, 2u);
  EXPECT_EQ(s_events, (std::vector<std::string>{"hud video_queued intro", "hud video_queued logo"}));
  EXPECT_EQ(c->queued_head, 1u);

  c->entries[0].state = UI_ENTRY_LOADED;
  c->entries[0].video = (video_t*)0x5678;
  EXPECT_EQ(ui_video_find(c, "intro", &out), UI_ENTRY_LOADED);
  EXPECT_EQ(out, (video_t*)0x5678);
  c->entries[1].state = UI_ENTRY_CANCELLED;
  EXPECT_EQ(ui_video_find(c, "logo", &out), UI_ENTRY_CANCELLED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ui_video_find(nullptr, "logo", &out), 0u);
}

TEST(UiKeyTable, ProbesStepOverRemovedKeysAndReuseThem) {
  u32 keys[8] = {}, values[8] = {};
  // Three identifiers that all start at slot 2.
  const u32 a = 0x12, b = 0x22, c = 0x32;
  ASSERT_TRUE(ui_key_insert(keys, values, 8, a, 1));
  ASSERT_TRUE(ui_key_insert(keys, values, 8, b, 2));
  ASSERT_TRUE(ui_key_insert(keys, values, 8, c, 3));
  EXPECT_EQ(keys[4], c);
  ui_key_remove(keys, 8, b);
  EXPECT_EQ(keys[3], UI_KEY_REMOVED);
  EXPECT_EQ(ui_key_find(keys, values, 8, c), 3u);  // past the removed slot
  EXPECT_EQ(ui_key_find(keys, values, 8, b), UI_ENTRY_NONE);
  ASSERT_TRUE(ui_key_insert(keys, values, 8, c, 7));  // overwrites its own slot
  EXPECT_EQ(values[4], 7u);
  ASSERT_TRUE(ui_key_insert(keys, values, 8, 0x42, 4));  // takes the removed slot
  EXPECT_EQ(keys[3], 0x42u);
  // A full table: lookups of an absent key stop after one turn; inserts fail.
  u32 full[4] = {1, 2, 3, 4}, full_values[4] = {};
  EXPECT_EQ(ui_key_find(full, full_values, 4, 9), UI_ENTRY_NONE);
  EXPECT_FALSE(ui_key_insert(full, full_values, 4, 9, 0));
}

}  // namespace
