// Props in the headless game's world: the game runs with the shipped prop
// types loaded (crate_00, tires, pickup_health_1), each test starts from
// empty pools, and a test may add type rows of its own from JSON text.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include "actors/actors.h"
#include "actors/combat.h"
#include "actors/entity.h"
#include "data/json.h"
#include "draw/draw.h"
#include "harness.h"
#include "heroes/heroes.h"
#include "level/level.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"

// Appends a type row named `name` read from `json`; its row index.
inline i32 add_prop_type(const char* name, const char* json) {
  json_ref_t holder = json_ref_create(PROP_TYPE_DOC_SIZE);
  EXPECT_EQ(json_doc_parse(holder.doc, json, 0), 0) << json;
  i32 row = s_prop_types.count++;
  prop_type_read(&s_prop_types.rows[row], holder, name);
  snprintf(s_prop_types.rows[row].name, PROP_TYPE_TEXT_CAPACITY, "%s", name);
  json_ref_destroy(&holder);
  return row;
}

inline prop_t* prop_of(entity_handle_t handle) { return (prop_t*)entity_from_handle(handle); }

// A prop of a shipped or added type at (x, height, depth) in the world queue.
inline prop_t* spawn_prop(const char* type, f32 x, f32 height, f32 depth, u8 facing = 0) {
  entity_handle_t h = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type, vec3{x, height, depth}, facing);
  EXPECT_NE(h, 0u) << type;
  return prop_of(h);
}

// One recorded command of the world queue: its depth, material and sprite payload.
struct recorded_t {
  u32 depth;
  u32 material;
  const sprite_cmd_t* cmd;
};

class PropWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    shipped_types_ = s_prop_types.count;
    actor_pools_clear();
    combat_boxes_clear();
    world_ = render_queue_get(PROP_RENDER_QUEUE_WORLD);
    ASSERT_NE(world_, nullptr);
    render_list_clear(world_);
  }
  void TearDown() override {
    s_prop_types.count = shipped_types_;
    screen_tint_set(0xFFFFFFFF);
  }

  // Slot 0 joined on the keyboard (health 100, two lives) and its hero standing at (x, 0, 200).
  static hero_t* keyboard_hero_at(f32 x) {
    players_reset();
    player_t* p = &s_players[0];
    p->joined = 1;
    p->device = PLAYER_DEVICE_KEYBOARD;
    p->health = 100.0f;
    p->lives = 2;
    s_player_count = 1;
    return hero_spawn(0, x, 0.0f, 200.0f, 0, 0);
  }

  // The commands `record` adds to the world queue, in recording order.
  template <typename F>
  std::vector<recorded_t> recorded(F&& record) {
    u32 before = world_->count;
    record();
    std::vector<recorded_t> out;
    for (u32 i = before; i < world_->count; ++i) {
      u64 key = world_->keys[i];
      out.push_back({0xFFFF - (u32)(key >> 48), render_key_material(key),
                     (const sprite_cmd_t*)(world_->data + render_key_offset(key) + 8)});
    }
    return out;
  }

  i32 shipped_types_ = 0;
  render_list_t* world_ = nullptr;
};
