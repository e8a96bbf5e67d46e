// The warp portal's phases by kind and mode: charging, running with its
// lightning, pausing, and closing across the level change it starts; its
// sounds by mode, the flicker of the arena's props and the level event's portal.
#include "anim/anim.h"
#include "audio/audio.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fx_fixture.h"
#include "level/camera.h"
#include "particles/particles.h"
#include "props/props.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"

namespace {

// Drives the one global portal record, s_warp_block, and reads its phase, timer, angle and voices
// back. start() fills it from a descriptor, and frames() runs fx_warp_beam_update() once per
// frame. The first update after a start looks up the layers and enters charging, so tests run one
// frame before they write to the timer or the phase. Writing those fields directly skips a long
// charge. The record outlives a single start, so a test can start another portal over the last one
// or end it with fx_pools_reset().
class FxWarpPortal : public FxWorld {
 protected:
  void SetUp() override {
    FxWorld::SetUp();
    // A pause would hold the timer and a running cutscene would keep the portal waiting, so the
    // frame counts below need these at zero.
    s_game.paused = 0;
    s_game.cutscene_active = 0;
    s_game.transition_active = 0;
  }
  static void start(u32 kind, i32 mode) {
    // In order: kind, mode, queue, material, depth, position and next level. Mode 1 takes material
    // 21 and mode 0 takes material 1.
    fx_warp_portal_desc_t d = {kind, mode, 2, mode == 1 ? 21u : 1u, 29900, vec3{240, 80, 123}, -1};
    fx_warp_portal_start(&d);
  }
  static void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) {
      // No frame is drawn here to empty the queue, so the commands of each update would pile up.
      render_list_clear(render_queue_get(8));
      fx_warp_beam_update();
    }
  }
};

TEST_F(FxWarpPortal, ItsLayersEffectsDebrisPropsAndSoundsAreShipped) {
  start(0, 1);
  frames(1);
  for (const sprite_t* layer : s_warp_block.layers) EXPECT_NE(layer, nullptr);
  start(1, 0);
  frames(1);
  for (const sprite_t* layer : s_warp_block.layers) EXPECT_NE(layer, nullptr);
  for (const char* effect : {"portal_lines", "portal_debris"}) {
    particle_options_t o;
    particle_options_set_defaults(&o);
    EXPECT_NE(spawn_particle_effect(effect, &o), 0u) << effect;
  }
  for (i32 k = 0; k < 13; ++k) {
    char name[32];
    // The first five values of k name the crystal pieces 0 to 4, the other eight the device pieces
    // 0 to 7; k = 7 gives prop_device_shattered_2.
    snprintf(name, sizeof name, k < 5 ? "robo_crystal_shattered_%d" : "prop_device_shattered_%d", k < 5 ? k : k - 5);
    const i32 anim = anim_find(name);
    EXPECT_GE(anim, 0) << name;
    EXPECT_NE(anim_get_sprite(anim, 0), nullptr) << name;
  }
  EXPECT_GE(prop_type_find("robo_pillar"), 0);
  EXPECT_GE(prop_type_find("robo_portal"), 0);
  for (const char* name : {"sfx_warp_loop", "sfx_warp_power_on", "sfx_electrical_loop", "sfx_coaster_whoosh"}) {
    EXPECT_NE(sound_find(name), nullptr) << name;
  }
}

TEST_F(FxWarpPortal, AQuietPortalChargesForItsKindAndPlaysNothingButTheDriversLoop) {
  // Effects still sounding could end during the test and upset the voice count taken next, which
  // must grow by exactly one.
  sound_stop_all_sfx();
  const u32 voices = s_audio->engine->get_voice_count();
  start(1, 0);
  EXPECT_TRUE(sound_is_playing(s_warp_block.warp_voice)) << "the driver's loop";
  frames(1);
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_CHARGING);
  EXPECT_EQ(s_warp_block.initialised, 1);
  frames(fx_warp_portal_charge(1));
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING);
  frames(100);
  EXPECT_EQ(s_burst_pool.count, 0u);
  EXPECT_EQ(s_warp_block.electric_voice, 0u);
  EXPECT_EQ(s_audio->engine->get_voice_count(), voices + 1) << "no power-on sound, no electrical loop";

  fx_pools_reset();  // a level start stops the loops of a portal that is not closing
  EXPECT_FALSE(sound_is_playing(s_warp_block.warp_voice));
  start(0, 1);
  frames(1);
  // Puts the timer at the full charge, so that a single frame brings the portal to running.
  s_warp_block.timer = fx_warp_portal_charge(0);
  frames(1);
  ASSERT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING);
  EXPECT_TRUE(sound_is_playing(s_warp_block.electric_voice)) << "a full portal's electrical loop";
}

TEST_F(FxWarpPortal, TheRobotPortalWaitsChargesShakesAndFiresLightningOnlyWhileRunning) {
  for (u32 kind : {0u, 2u, 1u}) {
    // A new start does not have to clear old bursts, and kind 1 comes last, after kinds that fire:
    // their leftovers would fail its checks for none.
    fx_pool_empty(&s_burst_pool);
    start(kind, 1);
    frames(1);
    EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_CHARGING) << kind;  // waiting ends with no cutscene running
    frames(50);
    EXPECT_EQ(s_burst_pool.count, 0u) << kind;
    s_camera.shake = {0, 0};
    // Just past 65 percent of the kind's charge, which is already enough in mode 1; the added one
    // makes up for the fraction cut off by the cast.
    s_warp_block.timer = (u32)((f32)fx_warp_portal_charge(kind) * 0.65f) + 1;
    frames(1);
    EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING) << kind;
    EXPECT_EQ(s_camera.shake.x, 5.0f) << kind;
    frames(120);
    // 120 frames give kinds 0 and 2 time for at least one burst, while kind 1 has no lightning
    // even when it runs in mode 1.
    EXPECT_EQ(s_burst_pool.count > 0, kind != 1) << kind;
  }
}

TEST_F(FxWarpPortal, APauseStopsTurningAndTimingButNotDrawing) {
  start(1, 0);
  frames(10);
  const u32 timer = s_warp_block.timer;
  const f32 angle = s_warp_block.angle;
  s_game.paused = 1;
  render_list_clear(render_queue_get(8));
  fx_warp_beam_update();
  EXPECT_EQ(s_warp_block.timer, timer);
  EXPECT_EQ(s_warp_block.angle, angle);
  s_game.paused = 0;
  fx_warp_beam_update();
  // The first update after the pause makes one ordinary step of timer and angle; the paused update
  // is not caught up.
  EXPECT_EQ(s_warp_block.timer, timer + 1);
  EXPECT_EQ(s_warp_block.angle, angle + 0.25f);
}

TEST_F(FxWarpPortal, AClosingPortalOutlivesTheLevelChangeAndStopsAt45) {
  start(0, 1);
  frames(5);
  fx_pools_reset();
  EXPECT_EQ(s_warp_block.enabled, 0);  // a reset ends a portal that is not closing
  start(0, 1);
  frames(5);
  fx_warp_portal_close();
  u32 n = 0;
  // The limit of 100 ends the loop if the portal never closes, and the count below then fails.
  while (s_warp_block.enabled && n < 100) {
    // The same reset that ended the charging portal above must leave a closing one alone, so it
    // comes in the middle of the closing.
    if (n == 20) fx_pools_reset();  // the level change
    frames(1);
    ++n;
  }
  // The count includes the frame that ends the portal: 45 drawn frames and that one make 46.
  EXPECT_EQ(n, 46u);  // frames 0 to 44 draw, the one at 45 ends it
}

TEST_F(FxWarpPortal, DebrisIsPulledTowardsTheMouthAndHiddenInsideIt) {
  particle_t far = {}, near = {};
  // Both particles lie level with the mouth at x = 240, so the pull is purely sideways and base_vy
  // stays near zero.
  far.x = 100, far.z = 43;   // 140 pixels left of the mouth
  near.x = 230, near.z = 43;  // 10 pixels left
  // Starting at half alpha lets the test see both changes: the far particle becomes opaque and the
  // near one invisible.
  far.color_2 = near.color_2 = 0x80FFFFFF;
  fx_portal_debris_pull(&far);
  fx_portal_debris_pull(&near);
  // One pull from rest leaves 0.00198; the near particle must get more than fifty times that,
  // above 0.099.
  EXPECT_FLOAT_EQ(far.base_vx, 0.002f * 0.99f);
  EXPECT_NEAR(far.base_vy, 0.0f, 1e-6f);
  EXPECT_EQ(far.color_2 >> 24, 255u);
  EXPECT_GT(near.base_vx, far.base_vx * 50);
  EXPECT_EQ(near.color_2 >> 24, 0u);
}

TEST_F(FxWarpPortal, TheArenasPillarsAndPortalFlickerWhileAFullPortalRuns) {
  const entity_handle_t pillar = prop_spawn(2, 1, "robo_pillar", vec3{100, 0, 150}, 1);
  const entity_handle_t portal = prop_spawn(2, 1, "robo_portal", vec3{240, 10, 120}, 0);
  // A prop of another type that must not flicker; a command at its depth would fail the depth
  // check in the loop.
  ASSERT_NE(prop_spawn(2, 1, "tires", vec3{300, 0, 160}, 0), 0u);
  ASSERT_NE(pillar, 0u);
  ASSERT_NE(portal, 0u);
  const prop_t* props[2] = {(prop_t*)entity_from_handle(pillar), (prop_t*)entity_from_handle(portal)};
  const sprite_t* flickers[2] = {sprite_find_by_name("props/intro/pillar_flicker"),
                                 sprite_find_by_name("props/intro/portal_flicker")};
  ASSERT_TRUE(flickers[0] && flickers[1]);
  u32 drawn[2] = {};
  render_list_t* list = fx_world_list();
  for (u32 frame = 0; frame < 40; ++frame) {
    render_list_clear(list);
    fx_portal_flicker_draw();
    for (u32 i = 0; i < list->count; ++i) {
      const sprite_cmd_t* c = fx_command<sprite_cmd_t>(list, i);
      // A flicker lies at its prop's depth less one, which tells the two apart. Whatever does not
      // match the pillar is taken for the portal, and the next line stops the test if it is not.
      const i32 k = fx_command_depth(list, i) == (u32)(props[0]->actor.depth - 1) ? 0 : 1;
      ASSERT_EQ(fx_command_depth(list, i), (u32)(props[k]->actor.depth - 1)) << "only the two arena props";
      ASSERT_EQ(fx_command_material(list, i), 3u);
      EXPECT_EQ(c->quad_size.x, (f32)flickers[k]->source_width);
      EXPECT_EQ(c->position.x, props[k]->actor.pos.x);
      // Height is taken off z for the screen row: the portal at z 120 and y 10 lands on 110, the
      // pillar on 150.
      EXPECT_EQ(c->position.y, props[k]->actor.pos.z - props[k]->actor.pos.y);
      EXPECT_EQ(c->flip_x, props[k]->actor.facing);
      const u32 b = c->colour & 0xFF;
      // Opaque grey, with one brightness below 128 in all three channels; 0x40 would give
      // 0xFF404040.
      EXPECT_EQ(c->colour, 0xFF000000u | b << 16 | b << 8 | b);
      EXPECT_LT(b, 128u);
      ++drawn[k];
    }
  }
  // Whether a prop flickers varies by frame, so the bounds are wide: 9 to 31 draws in 40 frames
  // pass.
  for (u32 n : drawn) EXPECT_TRUE(n > 8 && n < 32) << n << " of 40: about half of the frames";

  // The portal draws the flicker only while it runs in full mode.
  start(0, 1);
  frames(1);
  // Runs one portal update on an empty list and counts the commands with material 3, the one the
  // flickers were seen to use above.
  auto flickered = [list] {
    render_list_clear(list);
    fx_warp_beam_update();
    u32 n = 0;
    for (u32 i = 0; i < list->count; ++i) n += fx_command_material(list, i) == 3;
    return n;
  };
  u32 charging = 0, running = 0;
  for (u32 k = 0; k < 20; ++k) charging += flickered();
  s_warp_block.phase = FX_WARP_PHASE_RUNNING;
  // Twenty updates, because a single one may well draw no flicker even while running.
  for (u32 k = 0; k < 20; ++k) running += flickered();
  EXPECT_EQ(charging, 0u);
  EXPECT_GT(running, 0u);
  start(1, 0);
  frames(1);
  s_warp_block.phase = FX_WARP_PHASE_RUNNING;
  running = 0;
  for (u32 k = 0; k < 20; ++k) running += flickered();
  EXPECT_EQ(running, 0u) << "a quiet portal does not flicker";
}

TEST_F(FxWarpPortal, TheVillainsPortalEventStartsTheSlowRobotPortalAndTheEventsCloseIt) {
  EXPECT_EQ(fx_warp_beam_state(), 0);
  fx_quessa_portal_open(320, 135);
  EXPECT_EQ(s_warp_block.kind, 2u);
  EXPECT_EQ(s_warp_block.mode, 1);
  EXPECT_EQ(s_warp_block.material, 21u);
  EXPECT_EQ(s_warp_block.queue, 2u);
  EXPECT_EQ(s_warp_block.depth, 29900);
  EXPECT_EQ(s_warp_block.pos.x, 320.0f);
  EXPECT_EQ(s_warp_block.pos.y, 80.0f);
  EXPECT_EQ(s_warp_block.pos.z, 123.0f);
  EXPECT_EQ(s_warp_block.next_level, -1);
  EXPECT_TRUE(sound_is_playing(s_warp_block.warp_voice));
  frames(1);
  EXPECT_EQ(fx_warp_beam_state(), (i32)FX_WARP_PHASE_CHARGING);
  s_warp_block.timer = fx_warp_portal_charge(2);
  frames(1);
  EXPECT_EQ(fx_warp_beam_state(), (i32)FX_WARP_PHASE_RUNNING) << "the level's lightning runs fast now";
  frames(10);
  fx_warp_beam_phase_set(7);
  // The unknown phase 7 is ignored and the portal goes on running.
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING) << "no such phase";
  fx_warp_beam_phase_set(3);
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_CLOSING);
  EXPECT_EQ(s_warp_block.timer, 0u);
  // The change to closing put the timer back to 0, so the portal takes the same 46 frames to end
  // as in the closing test.
  frames(46);
  EXPECT_EQ(s_warp_block.enabled, 0);
  EXPECT_EQ(fx_warp_beam_state(), 0);
}

}  // namespace
