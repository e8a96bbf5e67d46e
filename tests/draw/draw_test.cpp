// The draw module and the draw calls without pictures: numbered queues and
// targets over a renderer on the recording backend, the commands the calls
// record, the sprite executor's corners on plain memory, the lookups and the
// colour conversions.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "core/hash.h"
#include "draw/color.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "text/font.h"

namespace {

// ---- fixtures ---------------------------------------------------------------------------

// A bank held in vectors with the engine's hashed name table (linear probing).
struct test_bank_t {
  std::vector<u32> hashes, indices, names;
  std::vector<sprite_t> sprites;
  sprite_bank_t bank = {};
  test_bank_t(std::vector<std::pair<std::string, sprite_t>> entries, u32 capacity = 8)
      : hashes(capacity), indices(capacity), names(entries.size()) {
    for (size_t i = 0; i < entries.size(); ++i) {
      sprites.push_back(entries[i].second);
      add_name(entries[i].first.c_str(), (u32)i);
    }
    bank.name_capacity = (i32)capacity;
    bank.sprite_count = (i32)sprites.size();
    bank.name_hashes = hashes.data();
    bank.sprite_indices = indices.data();
    bank.sprites = sprites.data();
    bank.names = names.data();
  }
  // Enters `name` for sprite `index`, which may lie outside the bank.
  void add_name(const char* name, u32 index) {
    u32 hash = hash_name(name), slot = hash & ((u32)hashes.size() - 1);
    while (hashes[slot] != 0) slot = (slot + 1) & ((u32)hashes.size() - 1);
    hashes[slot] = hash;
    indices[slot] = index;
  }
};

// x, y, w, h, source w, h, origin x, y, atlas w, h, texture.
sprite_t make_sprite(i32 x, i32 y, i32 w, i32 h, i32 sw, i32 sh, i32 ox, i32 oy, u16 texture = 3) {
  sprite_t s = {};
  s.x = x, s.y = y, s.width = w, s.height = h, s.source_width = sw, s.source_height = sh;
  s.origin_x = ox, s.origin_y = oy, s.atlas_width = 64, s.atlas_height = 32, s.texture = texture;
  return s;
}

// The draw module over the recording backend, with queues made on demand.
class DrawModule : public DrawRecording {
 protected:
  render_list_t* make_queue(u32 k) {
    render_queue_create(k, 256, 64 * 1024, lists_);
    return lists_[k];
  }
  render_list_t* lists_[16] = {};
};

u32 s_compose_calls = 0;
void count_compose() { ++s_compose_calls; }

}  // namespace

// ---- queues, targets and views ------------------------------------------------------------

TEST_F(DrawModule, NumbersNameOnlyWhatWasCreated) {
  for (u32 k = 0; k < 16; ++k) EXPECT_EQ(s_draw.queue_map[k], -1) << k;
  EXPECT_EQ(s_draw.target_map[0], 0);  // "back_buffer", the window
  for (u32 k = 1; k < 16; ++k) EXPECT_EQ(s_draw.target_map[k], -1) << k;
  EXPECT_EQ(render_target_framebuffer(0), 0);

  // Before anything is created the hook sorts nothing and still composes.
  s_compose_calls = 0;
  draw_set_compose(count_compose);
  draw_frame_hook(r_, 0);
  EXPECT_EQ(s_compose_calls, 1u);

  // A number never created, a dynamic number while none exists, and 32 name nothing.
  for (u32 k : {0u, 5u, 15u, 16u, 31u, 32u, 1000u}) {
    EXPECT_EQ(render_queue_get(k), nullptr) << k;
    if (k != 0) {
      EXPECT_EQ(render_target_framebuffer(k), (u16)GFX_NONE) << k;
    }
  }
  // Every call given such a number records nothing and writes through nothing.
  const vertex2d_t quad[4] = {};
  draw_line(5, 0, 0, 0, 0, 10, 10, 2, 0xFFFFFFFF);
  draw_quad_vertices(17, 0, 0, quad);
  draw_render_target(5, 0, 0, 3, 0xFFFFFFFF);
  draw_render_target_rect(0, 0, 10, 10, 0xFFFFFFFF);
  draw_capsule(2, 3, 0, 0, 0, 10, 0, 2, 0xFFFFFFFF, 0, 1, 0xFFFFFFFF);
  render_target_set_sampler(7, 1);
  sprite_t s;
  memset(&s, 0x55, sizeof s);
  render_target_sprite(7, &s, 0, 0);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.texture, (u16)GFX_NONE);

  render_list_t* q2 = make_queue(2);
  ASSERT_NE(q2, nullptr);
  EXPECT_EQ(render_queue_get(2), q2);
  EXPECT_EQ(q2->renderer, r_);
  EXPECT_EQ(s_draw.queue_map[2], 0);
  EXPECT_EQ(r_->list_hashes[0], hash_name("rq_2"));
  EXPECT_EQ(render_queue_get(3), nullptr);
}

TEST_F(DrawModule, QueuesAreMadeOnceAndRefusedPastTheRenderersSixteen) {
  render_list_t* q0 = make_queue(0);
  ASSERT_NE(q0, nullptr);
  lists_[0] = nullptr;
  EXPECT_EQ(make_queue(0), q0);  // made before: handed out again, not made twice
  EXPECT_EQ(r_->list_count, 1u);

  // Fifteen lists of another module fill the renderer: queue 1 has no room.
  std::vector<render_list_t*> others;
  for (u32 i = 0; i < 15; ++i) {
    others.push_back(render_list_create(4, 64, nullptr));
    ASSERT_TRUE(render2d_add_list(r_, ("other_" + std::to_string(i)).c_str(), others.back()));
  }
  lists_[1] = q0;
  EXPECT_EQ(make_queue(1), nullptr);
  EXPECT_EQ(s_draw.queue_map[1], -1);
  EXPECT_EQ(render_queue_get(1), nullptr);
  draw_frame_hook(r_, 0);  // sorts queue 0 only
}

TEST_F(DrawModule, TargetsGiveFramebuffersSamplersAndSprites) {
  render_target_create(3, 480, 270);
  const u16 fb = render_target_framebuffer(3);
  ASSERT_NE(fb, (u16)GFX_NONE);
  ASSERT_NE(fb, 0);
  EXPECT_EQ(r_->target_hashes[s_draw.target_map[3]], hash_name("rt_3"));
  render_target_create(3, 64, 64);  // already there: kept
  EXPECT_EQ(render_target_framebuffer(3), fb);

  // Insets (8, 6): half on each side; an odd inset of 5 gives an offset of 2.
  sprite_t s;
  render_target_sprite(3, &s, 8, 6);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 3);
  EXPECT_EQ(s.width, 472);
  EXPECT_EQ(s.height, 264);
  EXPECT_EQ(s.source_width, 480);
  EXPECT_EQ(s.source_height, 270);
  EXPECT_EQ(s.atlas_width, 480);
  EXPECT_EQ(s.atlas_height, 270);
  EXPECT_EQ(s.origin_x, 0);
  EXPECT_EQ(s.texture, gfx_framebuffer_texture(fb));
  render_target_sprite(3, &s, 5, 5);
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(s.width, 475);

  // The window: its client size as the back buffer reports it, and no texture.
  render_target_sprite(0, &s, 0, 0);
  EXPECT_EQ(s.width, 1280);
  EXPECT_EQ(s.height, 720);
  EXPECT_EQ(s.texture, (u16)GFX_NONE);

  // A sampler preset reaches the target's colour texture; the window and a bad preset record nothing.
  render_target_set_sampler(3, 2);
  render_target_set_sampler(0, 2);
  render_target_set_sampler(3, 4);
  gfx_submit_frame();
  gfx_wait_idle();
  ASSERT_EQ(gfx_recording_count(GFX_SLOT_SET_TEXTURE_SAMPLER), 1u);
  const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_SET_TEXTURE_SAMPLER, 0);
  EXPECT_EQ(op->handle, gfx_framebuffer_texture(fb));
  EXPECT_EQ(op->handle2, r_->samplers[2]);

  // Target 5 with no inset is the full-screen sprite.
  render_target_create(5, 480, 270);
  render_target_sprite_full(&s);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.width, 480);
  EXPECT_EQ(s.texture, gfx_framebuffer_texture(render_target_framebuffer(5)));
}

TEST_F(DrawModule, ViewsTakeTheCameraAndAViewportWithTheFullDepthRange) {
  view_set_camera(9, 960, 540, 1920, 1080, 2, 0.25f);
  camera2d_t cam = {};
  cam.x = 960, cam.y = 540, cam.width = 1920, cam.height = 1080, cam.rotation = 0.25f, cam.zoom = 2;
  camera2d_compute(&cam);
  const view_desc_t& v = r_->views[9].desc;
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_EQ(v.view[i], cam.view[i]) << i;
    EXPECT_EQ(v.projection[i], cam.projection[i]) << i;
    EXPECT_EQ(v.view_proj[i], cam.view_proj[i]) << i;
  }
  r_->views[9].desc.min_depth = 0.5f, r_->views[9].desc.max_depth = 0.75f;
  view_set_viewport(9, 10, 20, 300, 200);
  EXPECT_EQ(v.viewport[0], 10);
  EXPECT_EQ(v.viewport[3], 200);
  EXPECT_EQ(v.min_depth, 0.0f);
  EXPECT_EQ(v.max_depth, 1.0f);
  view_set_viewport(16, 0, 0, 1, 1);  // not a view: nothing
  view_set_camera(-1, 0, 0, 1, 1, 1, 0);
}

TEST_F(DrawModule, WithoutAWindowTheClientSizeIsZeroAndTheMouseStaysUnscaled) {
  SDL_Window* window = s_platform.window;  // another test of this program may have made one
  s_platform.window = nullptr;
  draw_init(r_);
  EXPECT_EQ(s_draw.client_width, 0u);
  EXPECT_EQ(s_draw.startup_client_width, 0u);
  s_draw.dynamic_queue_count = 3;
  draw_tick_update(100, 50);
  EXPECT_EQ(mouse_get_x(), 100);
  EXPECT_EQ(mouse_get_y(), 50);
  EXPECT_EQ(s_draw.dynamic_queue_count, 0u);
  window_set_client_size(640, 360);  // no window: the cached size stays 0 x 0
  EXPECT_EQ(s_draw.client_width, 0u);
  s_platform.window = window;
}

// ---- sprite commands ----------------------------------------------------------------------

TEST(SpriteCommands, PushStoresThePivotInTheRectangleAndTheKeyOfDepthMaterialTexture) {
  render_list_t* list = render_list_create(8, 1024, nullptr);
  const sprite_t s = make_sprite(10, 12, 20, 8, 32, 16, 4, 2, 7);
  sprite_draw_push(list, 0x1005, 300, &s, {100, 50}, {6, 3}, {2, 3}, 0.5f, 1, 0, 0.25f, 0x11223344);
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(list->data_used, 80u);
  EXPECT_EQ(list->keys[0], (u64)(0xFFFF - 300) << 48 | (u64)5 << 36 | (u64)7 << 20);
  EXPECT_EQ(list_executor(list, 0), render2d_exec_sprite);
  const sprite_cmd_t* c = list_payload<sprite_cmd_t>(list, 0);
  EXPECT_EQ(c->pivot_offset.x, 2);
  EXPECT_EQ(c->pivot_offset.y, 1);
  EXPECT_EQ(c->quad_size.x, 20);
  EXPECT_EQ(c->atlas_position.x, 10);
  EXPECT_EQ(c->atlas_size.y, 32);
  EXPECT_EQ(c->scale.y, 3);
  EXPECT_EQ(c->flip_x, 1);
  EXPECT_EQ(c->z, 0.25f);
  EXPECT_EQ(c->colour, 0x11223344u);

  sprite_draw_push_tex2(list, 1, 2, &s, 9, {0, 0}, {4, 2}, {1, 1}, 0, 0, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(list->data_used, 80u + 88u);
  EXPECT_EQ(list_executor(list, 1), render2d_exec_sprite_tex2);
  EXPECT_EQ(list_payload<sprite_tex2_cmd_t>(list, 1)->texture1, 9);
  EXPECT_EQ(list_payload<sprite_tex2_cmd_t>(list, 1)->sprite.pivot_offset.x, 0);
  render_list_destroy(list);
}

TEST(SpriteCommands, ExecutorPlacesPivotScalesMirrorsAndKeepsTheWinding) {
  struct case_t {
    const char* what;
    vec2 pivot, scale;
    u8 flip_x, flip_y;
    f32 top_left_x, top_left_y;  // where vertex 0 (the rectangle's top-left) lands
    bool mirrored_order;
  };
  const sprite_t s = make_sprite(0, 0, 8, 4, 16, 8, 4, 2);
  const case_t cases[] = {
      {"pivot at the origin: the rectangle's top-left on the position", {4, 2}, {1, 1}, 0, 0, 100, 50, false},
      {"pivot at the source's top-left", {0, 0}, {1, 1}, 0, 0, 104, 52, false},
      {"flip x with scale 2", {4, 2}, {2, 1}, 1, 0, 100, 50, true},
      {"scale -2 without flip", {4, 2}, {-2, 1}, 0, 0, 100, 50, true},
      {"both flips", {8, 4}, {1, 1}, 1, 1, 104, 52, false},
  };
  for (const case_t& t : cases) {
    SCOPED_TRACE(t.what);
    render_list_t* list = render_list_create(4, 256, nullptr);
    sprite_draw_push(list, 0, 0, &s, {100, 50}, t.pivot, t.scale, 0, t.flip_x, t.flip_y, 0, 0xFFFFFFFF);
    cpu_batch_t b;
    render2d_exec_sprite(&b.batch, list_payload<sprite_cmd_t>(list, 0));
    EXPECT_EQ(b.batch.vertex_count, 4);
    EXPECT_EQ(b.batch.pending.index_count, 6u);
    EXPECT_FLOAT_EQ(b.vertices[0].x, t.top_left_x);
    EXPECT_FLOAT_EQ(b.vertices[0].y, t.top_left_y);
    // Vertex 3 is the far corner: width and height scaled (and mirrored) about the pivot.
    const f32 sx = t.flip_x ? -t.scale.x : t.scale.x, sy = t.flip_y ? -t.scale.y : t.scale.y;
    EXPECT_FLOAT_EQ(b.vertices[3].x, t.top_left_x + 8 * sx);
    EXPECT_FLOAT_EQ(b.vertices[3].y, t.top_left_y + 4 * sy);
    EXPECT_EQ(b.vertices[1].u, 8.0f / 64);  // texture coordinates never flip
    EXPECT_EQ(b.last_indices(6),
              t.mirrored_order ? (std::vector<u16>{0, 2, 1, 1, 2, 3}) : (std::vector<u16>{0, 1, 2, 1, 3, 2}));
    render_list_destroy(list);
  }
}

TEST(SpriteCommands, SizedPushStretchesFromTheSourceTopLeft) {
  render_list_t* list = render_list_create(4, 256, nullptr);
  const sprite_t s = make_sprite(0, 0, 10, 6, 20, 12, 3, 5);
  sprite_draw_push_sized(list, &s, {10, 10}, {32, 16}, 0, 0xFFFFFFFF);
  EXPECT_EQ(list->keys[0] >> 48, 0xFFFFu - 500);
  EXPECT_EQ(render_key_material(list->keys[0]), 1u);
  cpu_batch_t b;
  render2d_exec_sprite(&b.batch, list_payload<sprite_cmd_t>(list, 0));
  EXPECT_FLOAT_EQ(b.vertices[0].x, 13);
  EXPECT_FLOAT_EQ(b.vertices[0].y, 15);
  EXPECT_FLOAT_EQ(b.vertices[3].x, 45);
  EXPECT_FLOAT_EQ(b.vertices[3].y, 31);
  render_list_destroy(list);
}

TEST(SpriteCommands, SecondTextureIsBoundEvenOverAnotherOne) {
  render_list_t* list = render_list_create(4, 256, nullptr);
  const sprite_t s = make_sprite(0, 0, 8, 8, 8, 8, 0, 0);
  sprite_draw_push_tex2(list, 0, 0, &s, 12, {0, 0}, {0, 0}, {1, 1}, 0, 0, 0, 0, 0xFFFFFFFF);
  cpu_batch_t b;
  gfx_binding_set(&b.batch.pending.bindings, GFX_BIND_TEXTURE, 1, 40);
  render2d_exec_sprite_tex2(&b.batch, list_payload<sprite_tex2_cmd_t>(list, 0));
  EXPECT_EQ(gfx_binding_get(&b.batch.pending.bindings, GFX_BIND_TEXTURE, 1), 12);
  EXPECT_EQ(b.batch.vertex_count, 4);
  render_list_destroy(list);
}

// ---- draw calls -------------------------------------------------------------------------

TEST_F(DrawModule, SpriteCallsStoreTheNegatedRadiansAndTheirPivots) {
  render_list_t* q = make_queue(1);
  test_bank_t bank({{"odd", make_sprite(0, 0, 33, 20, 33, 20, 0, 0)}, {"trim", make_sprite(0, 0, 8, 8, 16, 16, 4, 6)}});
  r_->sprite_banks[2] = &bank.bank;
  const sprite_t* odd = &bank.sprites[0];

  draw_sprite(1, odd, 0, 0, 0, 0, 0, 0, 90, 1, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_FLOAT_EQ(list_payload<sprite_cmd_t>(q, 0)->angle, -1.5707963f);
  draw_sprite_centered(1, odd, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 1)->pivot_offset.x, 16.5f);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 1)->pivot_offset.y, 10.0f);
  draw_sprite_pivot_norm(1, odd, 0, 0, 0, 0, 0.5f, 1, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 2)->pivot_offset.x, 16.0f);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 2)->pivot_offset.y, 20.0f);
  draw_bank_sprite_centered(1, 2, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 3)->pivot_offset.x, 4.0f);  // 8 less the origin 4
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 3)->pivot_offset.y, 2.0f);
  draw_sprite_simple(1, odd, 0, 0, 0, 0, 0, 1, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 4)->flip_x, 1);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q, 4)->flip_y, 0);
  EXPECT_EQ(q->count, 5u);

  // Missing sprites record nothing: null, a bank not loaded, an index outside the bank.
  draw_sprite(1, nullptr, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_bank_sprite(1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_bank_sprite(1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_bank_sprite(1, 2, -1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  draw_bank_sprite(1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(q->count, 5u);

  // The fixed-queue forms: queue 3 with material 1, queue 6 at depth 500 with |size|.
  render_list_t* q3 = make_queue(3);
  render_list_t* q6 = make_queue(6);
  draw_bank_sprite_rq3(2, 0, 40, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  ASSERT_EQ(q3->count, 1u);
  EXPECT_EQ(render_key_material(q3->keys[0]), 1u);
  draw_sprite_sized_rq6(odd, 0, 0, -30, 12, 0xFFFFFFFF);
  ASSERT_EQ(q6->count, 1u);
  EXPECT_EQ(list_payload<sprite_cmd_t>(q6, 0)->quad_size.x, 30.0f);
  r_->sprite_banks[2] = nullptr;
}

TEST_F(DrawModule, QuadCallsMapIntoTheAtlasOrStayUntextured) {
  render_list_t* q = make_queue(4);
  test_bank_t bank({{"tile", make_sprite(16, 8, 16, 8, 16, 8, 0, 0, 5)}});
  r_->sprite_banks[0] = &bank.bank;
  vertex2d_t v[4] = {{0, 0, 0.5f, 0, 0, 1}, {10, 0, 0, 1, 0, 2}, {10, 10, 0, 1, 1, 3}, {0, 10, 0, 0.5f, 1, 4}};

  draw_sprite_corners(4, 0, 0, 2, 7, v, 3, 0xFFFFFFFF);  // count 3: nothing
  EXPECT_EQ(q->count, 0u);
  draw_sprite_corners(4, 0, 0, 2, 7, v, 4, 0xAABBCCDD);
  ASSERT_EQ(q->count, 1u);
  EXPECT_EQ(list_executor(q, 0), render2d_exec_quad);
  EXPECT_EQ(render_key_texture(q->keys[0]), 5u);
  EXPECT_EQ(q->data_used, render_quad_cmd_size(4));
  const render_quad_cmd_t* c = list_payload<render_quad_cmd_t>(q, 0);
  EXPECT_EQ(c->count, 4);
  EXPECT_EQ(c->vertices[0].z, 0.5f);
  EXPECT_EQ(c->vertices[0].u, 16.0f / 64);
  EXPECT_EQ(c->vertices[3].u, 24.0f / 64);  // u 0.5 of a 16-wide rectangle at 16
  EXPECT_EQ(c->vertices[2].v, 16.0f / 32);
  EXPECT_EQ(c->vertices[3].colour, 0xAABBCCDDu);

  draw_quad_corners(4, 2, 7, v, 4, 0x01020304);  // bank 0, index -1: untextured, u and v as given
  c = list_payload<render_quad_cmd_t>(q, 1);
  EXPECT_EQ(render_key_texture(q->keys[1]), 0u);
  EXPECT_EQ(c->vertices[3].u, 0.5f);
  EXPECT_EQ(c->vertices[1].colour, 0x01020304u);

  draw_sprite_vertices(4, &bank.sprites[0], 2, 7, v);  // own colours
  EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 2)->vertices[2].colour, 3u);
  draw_quad_vertices(4, 2, 7, v);
  EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 3)->vertices[3].u, 0.5f);
  EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 3)->vertices[3].colour, 4u);
  draw_sprite_corners_ptr(4, nullptr, 2, 7, v, 9);
  EXPECT_EQ(render_key_texture(q->keys[4]), 0u);
  r_->sprite_banks[0] = nullptr;
}

TEST_F(DrawModule, CropsAndScrollingWindowsCutTheAtlasRectangle) {
  render_list_t* q = make_queue(1);
  const sprite_t s = make_sprite(16, 8, 16, 8, 20, 10, 2, 1, 5);

  draw_sprite_crop(1, &s, 0, 0, 100, 50, {0.5f, 0}, {1, 1}, 2, 2, 0xFFFFFFFF);
  ASSERT_EQ(q->count, 1u);
  EXPECT_EQ(list_executor(q, 0), render2d_exec_quad_tex3);
  const render_quad_tex3_cmd_t* c = list_payload<render_quad_tex3_cmd_t>(q, 0);
  EXPECT_EQ(c->texture1, (u16)GFX_NONE);
  EXPECT_EQ(c->texture2, (u16)GFX_NONE);
  // W = 40, H = 20: x from 120 to 140, y from 50 to 70; u over the right half of the rectangle.
  EXPECT_EQ(c->vertices[0].x, 120);  // top-left
  EXPECT_EQ(c->vertices[1].x, 140);  // top-right
  EXPECT_EQ(c->vertices[2].y, 70);   // bottom-left
  EXPECT_EQ(c->vertices[3].x, 140);  // bottom-right
  EXPECT_EQ(c->vertices[0].u, 24.0f / 64);
  EXPECT_EQ(c->vertices[1].u, 32.0f / 64);
  EXPECT_EQ(c->vertices[3].v, 16.0f / 32);

  // The extended form measures on the stored rectangle (16 of 20 wide) and mirrors about x + 20 - 2.
  draw_sprite_crop_ex(1, &s, 0, 0, 100, 50, 20, {0, 0}, {0.5f, 1}, 2, 2, 1, 0xFFFFFFFF);
  c = list_payload<render_quad_tex3_cmd_t>(q, 1);
  // Unmirrored x 100 to 116 (W = 40 x 16 / 20 = 32, half of it); mirrored about 118: 120 to 136.
  EXPECT_EQ(c->vertices[0].x, 120);
  EXPECT_EQ(c->vertices[1].x, 136);
  EXPECT_EQ(c->vertices[2].y, 66);  // H = 20 x 8 / 10 = 16
  EXPECT_EQ(c->vertices[0].u, 24.0f / 64);  // the u range swapped
  EXPECT_EQ(c->vertices[1].u, 16.0f / 64);

  draw_texture_rect_480(1, &s, 10.7f, 3.2f, 0xFFFFFFFF);
  c = list_payload<render_quad_tex3_cmd_t>(q, 2);
  EXPECT_EQ(q->keys[2] >> 48, 0xFFFFu - 590);
  EXPECT_EQ(c->vertices[3].x, 480);
  EXPECT_EQ(c->vertices[3].y, 270);
  EXPECT_FLOAT_EQ(c->vertices[0].u, 10.0f / 20);
  EXPECT_FLOAT_EQ(c->vertices[3].u, 10.0f / 20 + 480.0f / 20);
  EXPECT_FLOAT_EQ(c->vertices[3].v, 3.0f / 10 + 27);
}

TEST_F(DrawModule, LinesRectanglesAndTargetsRecordTheirCommands) {
  render_list_t* q = make_queue(0);
  draw_line(0, 4, 9, 0, 0, 10, 0, 3.9f, 0xFF);
  draw_line_vec2(0, 9, {1, 2}, {3, 4}, 2, 0xFF);
  ASSERT_EQ(q->count, 2u);
  EXPECT_EQ(list_payload<render_line_cmd_t>(q, 0)->thickness, 3);
  EXPECT_EQ(render_key_material(q->keys[0]), 4u);
  EXPECT_EQ(render_key_material(q->keys[1]), 1u);
  draw_rect_outline(0, 0, 0, 10.9f, 20.2f, 30, 40, 0, 0xFF);  // four lines
  EXPECT_EQ(q->count, 6u);
  EXPECT_EQ(list_payload<render_line_cmd_t>(q, 2)->x0, 10);
  draw_rect_outline_centered(0, 0, 0, 50, 50, 20, 10, 1, 0xFF);  // one rectangle from (40, 45)
  ASSERT_EQ(q->count, 7u);
  EXPECT_EQ(list_payload<render_rect_cmd_t>(q, 6)->x0, 40);
  EXPECT_EQ(list_payload<render_rect_cmd_t>(q, 6)->y1, 55);

  render_target_create(1, 480, 270);
  draw_render_target(0, 0, 10, 1, 0xFFFFFFFF);
  ASSERT_EQ(q->count, 8u);
  EXPECT_EQ(list_payload<render_rect_cmd_t>(q, 7)->x1, 480);
  EXPECT_EQ(render_key_texture(q->keys[7]), gfx_framebuffer_texture(render_target_framebuffer(1)));
  draw_render_target(0, 0, 10, 0, 0xFFFFFFFF);  // the window: its size, no texture
  EXPECT_EQ(list_payload<render_rect_cmd_t>(q, 8)->x1, 1280);
  EXPECT_EQ(render_key_texture(q->keys[8]), (u32)GFX_NONE);
  draw_render_target_rect(5, 6, 20, 10, 0xFFFFFFFF);
  EXPECT_EQ(list_payload<render_quad_tex3_cmd_t>(q, 9)->vertices[3].x, 25);
  EXPECT_EQ(render_key_texture(q->keys[9]), gfx_framebuffer_texture(render_target_framebuffer(1)));
}

TEST_F(DrawModule, TextReservesRoomForItsCopyAndTheWrappedCopy) {
  render_list_t* q = make_queue(0);
  font_t font = {};
  font.page_count = 1;
  font.pages[0] = {21, 64, 64};
  r_->fonts[4] = &font;
  draw_text_params_t p;
  draw_text_params_init(&p);
  EXPECT_EQ(p.box.x, 1);
  EXPECT_EQ(p.scale.y, 1);
  EXPECT_EQ(p.colour, 0xFFFFFFFFu);
  EXPECT_EQ(p.length, -1);

  p.font = 4;
  p.text = "Hello world, twenty-six!!!";
  draw_text(0, 1, 2, &p);
  EXPECT_EQ(q->data_used, (26u + 81) & ~7u);
  EXPECT_EQ(render_key_texture(q->keys[0]), 21u);
  const render_text_cmd_t* c = list_payload<render_text_cmd_t>(q, 0);
  EXPECT_EQ(c->length, 26);
  EXPECT_STREQ(c->text, p.text);

  const u32 before = q->data_used;
  p.wrap_width = 100;
  p.length = 10;
  draw_text(0, 1, 2, &p);
  EXPECT_EQ(q->data_used - before, 104u);
  EXPECT_STREQ(list_payload<render_text_cmd_t>(q, 1)->text, "Hello worl");

  p.text = nullptr;  // the empty string
  p.length = -1;
  p.wrap_width = 0;
  draw_text(0, 1, 2, &p);
  EXPECT_EQ(list_payload<render_text_cmd_t>(q, 2)->length, 0);
  p.font = 5;  // an empty slot
  draw_text(0, 1, 2, &p);
  p.font = 999;
  draw_text(0, 1, 2, &p);
  EXPECT_EQ(q->count, 3u);
  EXPECT_EQ(font_measure_text_by_index(5, "x"), 0);
  EXPECT_EQ(font_measure_text_by_index(-1, "x"), 0);
  r_->fonts[4] = nullptr;
}

// ---- shapes -----------------------------------------------------------------------------

TEST_F(DrawModule, RingsAndPolygonsHaveAtLeastThreeSidesWithTheTopEdgeLevel) {
  render_list_t* q = make_queue(2);
  draw_polygon_ring(2, 0, 0, 0, 0, 10, 2, 2, 0xFF, 0xFF, 0, 0);
  EXPECT_EQ(q->count, 3u);  // sides 2 draws a triangle
  render_list_clear(q);

  // A hexagon's first segment spans 240 to 300 degrees: corners Q out, P out, P in, Q in.
  draw_polygon_ring(2, 0, 0, 100, 100, 10, 6, 2, 0xFF, 0xEE, 3, 0);
  EXPECT_EQ(q->count, 12u);  // six segments, each with its outer soft edge
  const render_quad_cmd_t* seg = list_payload<render_quad_cmd_t>(q, 0);
  const f32 c300 = cosf(300 * 0.017453292f) * 11, s300 = sinf(300 * 0.017453292f) * 11;
  EXPECT_NEAR(seg->vertices[0].x, 100 + c300, 1e-4);
  EXPECT_NEAR(seg->vertices[0].y, 100 + s300, 1e-4);
  EXPECT_NEAR(seg->vertices[1].y, seg->vertices[0].y, 1e-4);  // the top edge is level
  EXPECT_LT(seg->vertices[1].x, seg->vertices[0].x);
  EXPECT_NEAR(seg->vertices[2].y, 100 + sinf(240 * 0.017453292f) * 9, 1e-4);
  const render_quad_cmd_t* edge = list_payload<render_quad_cmd_t>(q, 1);
  EXPECT_EQ(edge->vertices[0].colour, 0xEEu);
  EXPECT_EQ(edge->vertices[0].v, 1.0f);  // the gradient runs out to the far side
  EXPECT_EQ(edge->vertices[3].v, 0.0f);
  EXPECT_NEAR(edge->vertices[3].y, 100 + sinf(240 * 0.017453292f) * 14, 1e-4);
  render_list_clear(q);

  draw_polygon_filled(2, 0, 0, 0, 0, 10, 1, 0xFF);
  EXPECT_EQ(q->count, 3u);
  const render_quad_cmd_t* t = list_payload<render_quad_cmd_t>(q, 0);
  EXPECT_EQ(t->vertices[0].x, t->vertices[1].x);  // a triangle: the first two corners equal
  EXPECT_EQ(t->vertices[3].x, 0);                 // the centre last
}

TEST_F(DrawModule, ArcsDrawCapsOnlyWhenTheyDoNotCloseATurn) {
  render_list_t* q = make_queue(2);
  struct case_t {
    f32 sweep;
    i32 segments;
    u32 lines;
  };
  const case_t cases[] = {{360, 4, 8}, {90, 3, 6 + 2}, {45, 1, 2 + 2}, {30, 0, 2 + 2}};
  for (const case_t& c : cases) {
    render_list_clear(q);
    draw_arc(2, 0, 0, 0, 10, 0, c.sweep, c.segments, 5, 0, 0xFF, 0xEE);
    EXPECT_EQ(q->count, c.lines) << c.sweep << " over " << c.segments;
  }
  render_list_clear(q);
  draw_arc(2, 3, 0, 0, 10, 0, 90, 3, 5, 1, 0xFF, 0xEE);
  ASSERT_EQ(q->count, 3u);
  const render_quad_cmd_t* s = list_payload<render_quad_cmd_t>(q, 0);
  EXPECT_EQ(render_key_material(q->keys[0]), 1u);
  EXPECT_NEAR(s->vertices[0].x, 15 * cosf(30 * 0.017453292f), 1e-4);  // O2 at the segment's end angle
  EXPECT_EQ(s->vertices[0].colour, 0xEEu);
  EXPECT_NEAR(s->vertices[2].x, 10, 1e-4);  // I1 at the start
  EXPECT_EQ(s->vertices[2].colour, 0xFFu);
}

TEST_F(DrawModule, CapsulesCountTheirPiecesAndBorderPieces) {
  render_list_t* q2 = make_queue(2);
  render_list_t* q5 = make_queue(5);
  struct case_t {
    f32 x1, dash, border;
    u32 commands;
  };
  const case_t cases[] = {
      {15, 10, 0, 0},           // trunc(15 / 20) = 0 pieces
      {15, 0, 0, 1},            // undashed: one piece over the whole length
      {8, 10, 0, 1},            // no longer than a dash
      {100, 10, 0, 5},          // five dashes with gaps
      {15, 0, 2, 1 + 4 + 16},   // border: four strips and four quarter circles of four steps
  };
  for (const case_t& c : cases) {
    render_list_clear(q2);
    draw_capsule(5, 0, 9, 0, 0, c.x1, 0, 4, 0xFF, c.dash, c.border, 0xEE);
    EXPECT_EQ(q2->count, c.commands) << c.x1 << " dash " << c.dash << " border " << c.border;
  }
  EXPECT_EQ(q5->count, 0u);  // the queue argument is not used
  EXPECT_EQ(render_key_material(q2->keys[0]), 3u);
  EXPECT_EQ(q2->keys[0] >> 48, 0xFFFFu);      // the body at depth 0
  EXPECT_EQ(q2->keys[1] >> 48, 0xFFFFu - 1);  // the border at depth 1
  const render_quad_cmd_t* body = list_payload<render_quad_cmd_t>(q2, 0);
  EXPECT_NEAR(body->vertices[0].y, 2, 1e-5);  // half the width along +90 degrees (y down)
  EXPECT_NEAR(body->vertices[1].x, 15, 1e-5);
  const render_quad_cmd_t* strip = list_payload<render_quad_cmd_t>(q2, 1);
  EXPECT_EQ(strip->vertices[0].colour, 0xEEu);
  EXPECT_EQ(strip->vertices[2].colour, 0u);  // the border fades out
  EXPECT_NEAR(strip->vertices[2].y, 4, 1e-5);

  // Dashes start every two dash lengths along the direction from p0 to p1.
  render_list_clear(q2);
  draw_capsule(2, 3, 0, 50, 50, 50, 10, 2, 0xFF, 10, 0, 0);
  ASSERT_EQ(q2->count, 2u);
  EXPECT_NEAR(list_payload<render_quad_cmd_t>(q2, 1)->vertices[0].y, 30, 1e-4);
  EXPECT_NEAR(list_payload<render_quad_cmd_t>(q2, 1)->vertices[1].y, 20, 1e-4);
}

// ---- lookups ----------------------------------------------------------------------------

TEST_F(DrawModule, SpriteLookupsByBankAndName) {
  test_bank_t first({{"coin", make_sprite(1, 2, 3, 4, 5, 6, 7, 8)}});
  test_bank_t second({{"coin", make_sprite(0, 0, 9, 9, 9, 9, 0, 0)}, {"gem", make_sprite(0, 0, 2, 2, 11, 12, 1, 1)}});
  r_->sprite_banks[1] = &first.bank;
  r_->sprite_banks[4] = &second.bank;

  EXPECT_EQ(sprite_bank_find(4, "gem"), 1u);
  EXPECT_EQ(sprite_bank_find(4, "ruby"), SPRITE_INDEX_NONE);
  EXPECT_EQ(sprite_bank_find(4, ""), SPRITE_INDEX_NONE);
  EXPECT_EQ(sprite_bank_find(4, nullptr), SPRITE_INDEX_NONE);
  EXPECT_EQ(sprite_bank_find(2, "gem"), SPRITE_INDEX_NONE);  // not loaded
  EXPECT_EQ(sprite_bank_find(-1, "gem"), SPRITE_INDEX_NONE);

  EXPECT_EQ(sprite_find_by_name("coin"), &first.sprites[0]);  // the lowest bank first
  EXPECT_EQ(sprite_find_by_name("gem"), &second.sprites[1]);
  EXPECT_EQ(sprite_find_by_name("ruby"), nullptr);
  EXPECT_EQ(sprite_find_by_name(""), nullptr);
  // The first bank that holds the name decides, even with an index outside it.
  first.add_name("gem", 5);
  EXPECT_EQ(sprite_find_by_name("gem"), nullptr);

  vec2 size = sprite_get_size(4, 1);
  EXPECT_EQ(size.x, 11);
  EXPECT_EQ(size.y, 12);
  size = sprite_get_size(4, 2);
  EXPECT_EQ(size.x, 0);
  i32 rect[4];
  sprite_get_rect(rect, 1, 0);
  EXPECT_EQ(rect[0], 7);
  EXPECT_EQ(rect[1], 8);
  EXPECT_EQ(rect[2], 3);
  EXPECT_EQ(rect[3], 4);
  sprite_get_rect(rect, 9, 0);
  EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0);
  r_->sprite_banks[1] = r_->sprite_banks[4] = nullptr;
}

TEST(Colour, HsvAndRgbConvertInEightBitSteps) {
  struct case_t {
    u32 r, g, b;  // RGB
    u32 h, s, v;  // its HSV
  };
  const case_t rgb_to_hsv[] = {
      {255, 0, 0, 0, 255, 255},     {0, 255, 0, 85, 255, 255},   {0, 0, 255, 171, 255, 255},
      {200, 200, 200, 0, 0, 200},   {0, 0, 0, 0, 0, 0},          {255, 0, 255, 213, 255, 255},
      {255, 128, 0, 21, 255, 255},  {255, 0, 64, 246, 255, 255},  // h 43 (0 - 64) / 255 = -10, stored mod 256
  };
  for (const case_t& c : rgb_to_hsv) {
    const u32 hsv = color_rgb_to_hsv(color_rgba(c.r, c.g, c.b, 0x7F));
    EXPECT_EQ(hsv, color_rgba(c.h, c.s, c.v, 0x7F)) << c.r << " " << c.g << " " << c.b;
  }
  const case_t hsv_to_rgb[] = {
      {200, 200, 200, 0, 0, 200},   // saturation 0: grey of the value
      {255, 0, 0, 0, 255, 255},     {0, 3, 255, 171, 255, 255},  // region 3: (p, q, v)
      {255, 0, 15, 255, 255, 255},  // region 5, remainder (255 - 215) x 6 mod 256 = 240
  };
  for (const case_t& c : hsv_to_rgb) {
    const u32 rgb = color_hsv_to_rgb(color_rgba(c.h, c.s, c.v, 0xA0));
    EXPECT_EQ(rgb, color_rgba(c.r, c.g, c.b, 0xA0)) << c.h << " " << c.s << " " << c.v;
  }
}
