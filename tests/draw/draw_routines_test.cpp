// The game's own drawing routines, read back as the commands they record: the
// wave and interlaced strips row by row, a part of a sprite, the full-screen
// target and the textured polygon.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "batch_fixture.h"
#include "draw/draw.h"
#include "render/draw_routines.h"
#include "state/game_state.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"

namespace {

// The number commands() reads by default. draw_fullscreen_target takes no queue number, and its
// commands are read back from queue 9 instead.
const u32 QUEUE = 2;

class DrawRoutines : public DrawRecording {
 protected:
  // The base SetUp runs first because the queues and targets are created on top of what it
  // prepares. Targets 4 and 6 differ in size, so a command's extent tells which one it was
  // measured on.
  void SetUp() override {
    DrawRecording::SetUp();
    render_queue_create(QUEUE, 1024, 1 << 18, nullptr);
    render_queue_create(9, 16, 4096, nullptr);
    render_target_create(4, 64, 32);
    render_target_create(6, 48, 24);
    // The frame counter is global and the wave test leaves it at 30, so it goes back to 0 before
    // each test.
    s_game.frame = 0;

    // A 10 x 4 rectangle stored at (20, 8) of a 64 x 32 atlas, trimmed from a
    // 16 x 8 source image at origin (2, 3).
    sprite_ = sprite_t{};
    sprite_.x = 20, sprite_.y = 8, sprite_.width = 10, sprite_.height = 4;
    sprite_.source_width = 16, sprite_.source_height = 8;
    // The margins come to 2 left, 4 right, 3 top and 1 bottom. No two are equal, so a swapped side
    // or axis changes the expected numbers.
    sprite_.origin_x = 2, sprite_.origin_y = 3;
    sprite_.atlas_width = 64, sprite_.atlas_height = 32;
    sprite_.texture = 5;
  }

  // The payloads of the queue's commands in push order.
  template <typename P>
  std::vector<const P*> commands(u32 queue = QUEUE) {
    // The queue must exist, and it must hold only commands of type P, since each entry is read as
    // one. The pointers refer to the list's own storage, so they are of use only until the list is
    // cleared.
    render_list_t* list = render_queue_get(queue);
    std::vector<const P*> out;
    for (u32 i = 0; i < list->count; ++i) out.push_back(list_payload<P>(list, i));
    return out;
  }

  sprite_t sprite_;
};

TEST_F(DrawRoutines, AWaveOfNoAmplitudeDrawsTheSpriteUnchangedOneRowAtATime) {
  // Three waves of amplitude 0 move no row, so x starts at 98 throughout. Row 2, for example,
  // covers y 53 to 54 and v 10/32 to 11/32, its lower edge meeting the top of row 3.
  draw_sprite_wave(QUEUE, &sprite_, 1, 10, 100, 50, 4, 2, 1, 1, 3, 0, 1, 0, 0xFFFFFFFF);
  auto strips = commands<render_quad_tex3_cmd_t>();
  ASSERT_EQ(strips.size(), 4u);  // the stored rectangle's rows
  for (u32 r = 0; r < strips.size(); ++r) {
    SCOPED_TRACE(r);
    const vertex2d_t* v = strips[r]->vertices;
    // The stored rectangle's top-left lands at position - pivot + origin.
    EXPECT_FLOAT_EQ(v[0].x, 100 - 4 + 2);
    EXPECT_FLOAT_EQ(v[1].x, 100 - 4 + 2 + 10);
    EXPECT_FLOAT_EQ(v[0].y, 50 - 2 + 3 + (f32)r);
    EXPECT_FLOAT_EQ(v[2].y, 50 - 2 + 3 + (f32)r + 1);
    EXPECT_FLOAT_EQ(v[0].v, (8 + (f32)r) / 32);
    EXPECT_FLOAT_EQ(v[2].v, (8 + (f32)r + 1) / 32);
  }
}

TEST_F(DrawRoutines, HalfASecondLaterAWaveOfPeriodOneIsHalfAWaveOn) {
  auto offsets = [&](u32 frame) {
    s_game.frame = frame;
    // Without the clear, the second call would return the first call's eight rows as well. The x
    // values are copied out as floats for the same reason: they must outlive the next clear.
    render_list_clear(render_queue_get(QUEUE));
    draw_sprite_wave_simple(QUEUE, &sprite_, 1, 10, 0, 0, 1, 1, 1.5f, 4, 1, 0xFFFFFFFF);
    std::vector<f32> x;
    for (const render_quad_tex3_cmd_t* c : commands<render_quad_tex3_cmd_t>()) x.push_back(c->vertices[0].x);
    return x;
  };
  std::vector<f32> at0 = offsets(0), at30 = offsets(30);
  ASSERT_EQ(at0.size(), 8u);  // the rows of the source image
  for (u32 r = 0; r < at0.size(); ++r) {
    SCOPED_TRACE(r);
    // Row 2 is 2 / 8 x 1.5 = 0.375 of a turn along, so its offset is 4 sin(135 degrees), about
    // 2.83. Thirty frames add half a turn, which negates the sine.
    EXPECT_NEAR(at0[r], 4 * sinf(6.2831853f * ((f32)r / 8 * 1.5f)), 1e-4);
    EXPECT_NEAR(at30[r], -at0[r], 1e-4);
  }
}

TEST_F(DrawRoutines, InterlacingShiftsEvenRowsRightAndOddRowsLeft) {
  draw_sprite_interlaced(QUEUE, &sprite_, 1, 10, 100, 50, 0, 0, 3, 1, 1, 0, 0xFFFFFFFF);
  auto strips = commands<render_quad_tex3_cmd_t>();
  ASSERT_EQ(strips.size(), 4u);
  // Rows 0 and 2 start at 105, rows 1 and 3 at 99. Parity counts from the first stored row, not
  // the source row: the origin's y of 3 would otherwise swap the two directions.
  for (u32 r = 0; r < strips.size(); ++r) EXPECT_FLOAT_EQ(strips[r]->vertices[0].x, 102 + (r % 2 == 0 ? 3 : -3));
}

TEST_F(DrawRoutines, TheWholeSourceRegionKeepsTheTransparentMargins) {
  draw_sprite_region(QUEUE, &sprite_, 1, 10, 40, 30, 0, 0, {0, 0}, {16, 8}, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  auto cmds = commands<sprite_cmd_t>();
  ASSERT_EQ(cmds.size(), 1u);
  const sprite_cmd_t& c = *cmds[0];
  EXPECT_FLOAT_EQ(c.position.x, 40);
  EXPECT_FLOAT_EQ(c.position.y, 30);
  EXPECT_FLOAT_EQ(c.quad_size.x, 16);
  EXPECT_FLOAT_EQ(c.rect_size.y, 8);
  EXPECT_FLOAT_EQ(c.atlas_position.x, 18);  // the stored rectangle's place less the origin
  EXPECT_FLOAT_EQ(c.atlas_position.y, 5);
  EXPECT_EQ(render_key_texture(render_queue_get(QUEUE)->keys[0]), 5u);

  // A part, flipped in x: its offset is taken off the position instead.
  draw_sprite_region(QUEUE, &sprite_, 1, 10, 40, 30, 0, 0, {4, 2}, {12, 6}, 0, 1, 1, 1, 0, 0xFFFFFFFF);
  // The list was not cleared, so this is its second command. Measured from the whole image's
  // corner, the part starts at 22 = 18 + 4 in the atlas. The flip turns the x offset round, 40 - 4
  // = 36, while y still adds, 30 + 2 = 32.
  const sprite_cmd_t& part = *commands<sprite_cmd_t>()[1];
  EXPECT_FLOAT_EQ(part.position.x, 36);
  EXPECT_FLOAT_EQ(part.position.y, 32);
  EXPECT_FLOAT_EQ(part.quad_size.x, 8);
  EXPECT_FLOAT_EQ(part.atlas_position.x, 22);
}

TEST_F(DrawRoutines, AFullScreenTargetBindsTargetFourBeside) {
  draw_fullscreen_target(7, 6, 0xFF00FF00);
  draw_fullscreen_target(7, 0, 0xFF00FF00);  // the window has no texture
  render_list_t* list = render_queue_get(9);
  ASSERT_EQ(list->count, 2u);
  // Both calls record a command, even the one for the window, whose key then carries 0xFFFF as its
  // texture. The extent 48 x 24 is that of target 6, the one being drawn, not of target 4 bound as
  // the second texture.
  auto cmds = commands<render_fullscreen_tex2_cmd_t>(9);
  EXPECT_EQ(render_key_texture(list->keys[0]), gfx_framebuffer_texture(render_target_framebuffer(6)));
  EXPECT_EQ(render_key_material(list->keys[0]), 8u);
  EXPECT_EQ(cmds[0]->texture1, gfx_framebuffer_texture(render_target_framebuffer(4)));
  EXPECT_EQ(cmds[0]->x1, 48);
  EXPECT_EQ(cmds[0]->y1, 24);
  EXPECT_EQ(render_key_texture(list->keys[1]), 0xFFFFu);
}

TEST_F(DrawRoutines, ATexturedPolygonIsStoredLastVertexFirstInOneColour) {
  vertex2d_t v[4] = {};
  // Each x holds the vertex's own index, so the stored order can be read straight from the
  // positions: slot 0 must hold 3.
  for (i32 i = 0; i < 4; ++i) v[i].x = (f32)i, v[i].colour = 0xFF000000u + (u32)i;
  const u32 red = 0xFF0000FF;
  draw_polygon_textured(QUEUE, &sprite_, 1, 10, v, &red);
  // With no colour pointer the vertices keep their own colours, reversed along with the positions.
  // With no sprite texture1 is 0, yet the polygon is still recorded.
  draw_polygon_textured(QUEUE, nullptr, 1, 10, v, nullptr);
  auto cmds = commands<render_polygon_cmd_t>();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0]->texture0, 0);
  EXPECT_EQ(cmds[0]->texture1, 5);
  EXPECT_EQ(cmds[1]->texture1, 0);
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(cmds[0]->vertices[i].x, (f32)(3 - i));
    EXPECT_EQ(cmds[0]->vertices[i].colour, red);
    EXPECT_EQ(cmds[1]->vertices[i].colour, 0xFF000000u + (u32)(3 - i));
  }
}

TEST_F(DrawRoutines, NothingIsRecordedWithoutASpriteOrAQueue) {
  draw_sprite_wave(QUEUE, nullptr, 1, 10, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0xFFFFFFFF);
  draw_sprite_tex2(QUEUE, nullptr, 3, 1, 10, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_sprite_region(40, &sprite_, 1, 10, 0, 0, 0, 0, {0, 0}, {1, 1}, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_sprite_tex2(5, &sprite_, 3, 1, 10, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);  // never created
  // Queue 2 must stay empty too, which shows that calls naming queues 40 and 5 did not fall back
  // to it.
  EXPECT_EQ(render_queue_get(QUEUE)->count, 0u);
}

}  // namespace
