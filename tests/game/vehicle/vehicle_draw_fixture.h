// The headless game on the recording backend with the vehicle mode's state
// and scenery at their start, camera 0 at the origin looking down the track
// with the level start's pitch, a draw distance of 4000, and render queue 4
// (where the mode draws its world) emptied; what the draws recorded there.
#pragma once

#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

inline render_list_t* world_queue() { return render_queue_get(4); }
inline u32 world_count() { return world_queue()->count; }
inline void world_clear() { render_list_clear(world_queue()); }

// Command i of a queue as recorded (push order; the list is not sorted yet).
template <typename T = sprite_cmd_t>
inline const T* queued(const render_list_t* list, u32 i) {
  return (const T*)(list->data + render_key_offset(list->keys[i]) + sizeof(render_cmd_fn));
}
inline u32 queued_depth(const render_list_t* list, u32 i) { return 0xFFFF - (u32)(list->keys[i] >> 48); }
inline u32 queued_material(const render_list_t* list, u32 i) { return render_key_material(list->keys[i]); }

// Whether a recorded sprite command shows sprite `index` of the mode's bank.
inline bool shows(const sprite_cmd_t* c, i32 index) {
  const sprite_t* s = sprite_lookup(ss_sprite_bank, index);
  return s && c->atlas_position.x == (f32)s->x && c->atlas_position.y == (f32)s->y &&
         c->rect_size.x == (f32)s->width && c->rect_size.y == (f32)s->height;
}

inline i32 bank_sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }

// A sprite stored or drawn with the common arguments: sprite `sprite` of the
// mode's bank, 16 by 16 world units pivoted at its centre, opaque white.
inline bool world_sprite(i32 sprite, i32 lifecycle, f32 x, f32 y, i32 effect = SS_EFFECT_FOG, f32 z = 0) {
  return ss_draw_scaled_sprite(ss_sprite_bank, sprite, lifecycle, 0, x, y, z, 8, 8, 16, 16, 0xFFFFFFFFu, effect, 0, 0,
                               0);
}

inline void vehicle_draw_start() {
  vehicle_state_init();
  scenery_init();
  s_mcam[0].pitch = s_mcam[1].pitch = -135;
  ss_draw_distance = 4000;
  ss_fog_scale = 1;
  ss_scenery_subpixel = 1;
  world_clear();
}

class VehicleDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_draw_start();
    square = bank_sprite("colossar_square");
    ASSERT_GE(square, 0);
  }
  void TearDown() override {
    vehicle_state_init();
    scenery_init();
    world_clear();
  }
  i32 square = -1;
};
