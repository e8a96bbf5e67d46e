// A fixture stage for the floor and the camera: the headless game after
// start-up with empty pools, in the brawler mode, on a 3000 pixel wide stage
// with no walkable area and no pits, the camera reset at (240, 135).
#pragma once

#include <gtest/gtest.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

class StageFloor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    actor_pools_clear();
    s_game.mode = GAME_MODE_BRAWLER;
    s_game.brawler_level = 0;
    s_game.cutscene_freeze = 0;
    s_level.stage_width = 3000.0f;
    s_walkable_area = walkable_area_t{};
    s_world_holes = world_holes_t{};
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  }

  // A live hero (or a bare actor of `kind`) at (x, height, depth).
  static actor_t* actor_at(u32 kind, f32 x, f32 height, f32 depth) {
    actor_t* a = entity_from_handle(entity_alloc(kind));
    EXPECT_NE(a, nullptr);
    a->kind = kind;
    a->alive = 1;
    a->pos = vec3{x, height, depth};
    a->width = 20.0f;
    a->depth_radius = 6.0f;
    a->height = 40.0f;
    return a;
  }
  static hero_t* hero_at(f32 x, f32 depth) {
    hero_t* h = (hero_t*)actor_at(ENTITY_HERO, x, 0.0f, depth);
    h->skip_walkable_clamp = 0;
    return h;
  }
  static void area(std::initializer_list<f32> xz) {
    ASSERT_EQ(walkable_area_set_points(xz.begin(), (i32)xz.size() / 2), 0);
  }
};
