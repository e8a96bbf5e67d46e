// The warp portal: four rotating layers composed off-screen (queue 8 into
// target 5) and drawn into the stage with a wave, charging, running with
// lightning and closing over the screen as the next level starts.
#include "fx/fx_warp_portal.h"

#include <math.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "fx/fx_random.h"
#include "fx/fx_shapes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_table.h"
#include "particles/particles.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render/draw_routines.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// One full turn in radians, so a sine of cycles times this completes once per cycle.
const f32 k_two_pi = 6.28318531f;
const u32 k_layer_queue = 8;

const char* const k_robot_layers[4] = {"fx/bosses/robo/portal_00", "fx/bosses/robo/portal_01",
                                       "fx/bosses/robo/portal_02", "fx/bosses/robo/portal_03"};
const char* const k_skeleton_layers[4] = {"fx/bosses/ossvek/portal_01", "fx/bosses/ossvek/portal_02",
                                          "fx/bosses/ossvek/portal_03", "fx/bosses/ossvek/portal_04"};

// A short name for the one global block. The functions here all work on this same portal, so there
// is no second one to pass around.
fx_warp_block_t& w = s_warp_block;

void start_electric_loop() {
  // The voice is kept in the block because fx_warp_portal_reset has to stop it and a load may
  // carry it over. Quiet portals have no electric loop.
  if (w.mode == 1) w.electric_voice = sound_play(sound_find("sfx_electrical_loop"), nullptr);
}

f32 pulse(f32 seconds) {
  // Kind 0 swings between 0.8 and 1.0 every 1.2 seconds; the other kinds swing between 0.25 and
  // 1.0 every 1.5 seconds.
  return w.kind == 0 ? sinf(seconds / 1.2f * k_two_pi) * 0.1f + 0.9f : sinf(seconds / 1.5f * k_two_pi) * 0.375f + 0.625f;
}

// The layer scale of this frame, moving the phases on.
f32 phase_scale(f32 seconds, f32 charge, f32* layer_alpha) {
  if (w.phase == FX_WARP_PHASE_WAITING) {
    // Kind 0 waits at three quarters of the pulse, 0.6 to 0.75. The others grow from nothing over
    // 30 frames to a fifth of it.
    const f32 s = w.kind == 0 ? pulse(seconds) * 0.75f
                              : 0.2f * math_ease_clamped((f32)w.timer, 0.0f, 30.0f, 0.0f, pulse(seconds), 4);
    if (s_game.cutscene_active || s_game.transition_active) return s;
    // There is no return after this, so the same call goes on into the charging branch at timer 0.
    // That branch starts from the same 0.75 or 0.2 of the pulse, which keeps the size from
    // jumping.
    w.phase = FX_WARP_PHASE_CHARGING;
    w.timer = 0;
    if (w.mode == 1) sound_play(sound_find("sfx_warp_power_on"), nullptr);
  }
  if (w.phase == FX_WARP_PHASE_CHARGING) {
    f32 s = 0.0f;
    // In full mode the growth ends at the knee, 65% of the charge: frame 1170 of 1800 for kind 0.
    const f32 t = (f32)w.timer, knee = charge * 0.65f;
    if (w.mode != 1) {
      s = math_ease_clamped(t, 0.0f, charge, 0.0f, 1.0f, 12);
    } else if (t <= knee) {
      const f32 m = w.kind == 0 ? 0.75f : 0.2f;
      f32 e = math_ease(t < 0.0f ? 0.0f : t > knee ? knee : t, 0.0f, knee, m, 1.0f, 3);
      e = e < m ? m : e > 1.0f ? 1.0f : e;
      // q blends the pulse out as the square of the progress. Halfway to the knee it is 0.25, so
      // three quarters of the pulse is still felt; at the knee the scale is steady at e.
      const f32 q = (t / knee) * (t / knee);
      s = ((1.0f - q) * pulse(seconds) + q) * e;
    } else {
      // The first full-mode frame past the knee ends the charge with a jolt, without waiting for
      // the rest of it. The timer is not restarted, so the running phase counts on from here.
      s_camera.shake.x = 5.0f, s_camera.shake.y = 5.0f;
      rumble_impact(vec2{5.0f, 5.0f});
      rumble_all_players(2);
      w.phase = FX_WARP_PHASE_RUNNING;
      start_electric_loop();
      return 1.0f;
    }
    // Quiet mode ends its charge here. Full mode has already left through the branch above, as the
    // knee lies before the charge time.
    if (t >= charge) {
      w.phase = FX_WARP_PHASE_RUNNING;
      start_electric_loop();
    }
    return s;
  }
  if (w.phase == FX_WARP_PHASE_RUNNING) return 1.0f;
  // Closing: the portal swells over the screen and fades.
  const f32 r = (f32)w.timer / 45.0f;
  // The power alone would give 1/1024 at r = 0, so the test makes the closing start at exactly
  // scale 1. At frame 33, a is about 0.157 and the scale about 5.6.
  const f32 a = r == 0.0f ? 0.0f : powf(2.0f, 10.0f * (r - 1.0f));
  *layer_alpha = math_remap_clamped((f32)w.timer, 33.0f, 45.0f, 255.0f, 0.0f);
  return (1.0f - a) + a * 30.0f;
}

void start_next_level() {
  brawler_level_start(w.next_level);
  // Level 8 also sets the story progress to the cemetery's place in the story list, or -1 if the
  // list lacks it. It is written after the level start, so this value is the one that stays.
  if (w.next_level != 8) return;
  i32 position = -1;
  for (u32 i = 0; i < level_story_count(&s_level_table) && position < 0; ++i) {
    const char* name = level_story_name(&s_level_table, i);
    if (name && strcmp(name, "BRAWLER_LEVEL_CEMETERY") == 0) position = (i32)i;
  }
  s_game.progress = position;
}

// The lightning of the running robot portals: bolts from the four corners.
void lightning() {
  static const i32 corners[4][2] = {{143, 42}, {172, 111}, {310, 111}, {338, 42}};
  // All four numbers are drawn even when no bolt follows, so the game's random sequence moves on
  // by a fixed amount here. The left corners aim at x 0 to 171 and the right ones at 310 to 479,
  // on the top edge.
  const i32 targets[4] = {game_rand() % 143, game_rand() % 172, game_rand() % 170 + 310, game_rand() % 142 + 338};
  for (i32 i = 0; i < 4; ++i) {
    // Each corner has one chance in four per frame, which averages one bolt a frame.
    if (game_rand() % 4 != 0) continue;
    fx_burst_desc_t d;
    fx_burst_desc_defaults(&d);
    d.start_x = corners[i][0], d.start_y = corners[i][1];
    d.target_x = targets[i], d.target_y = 0;
    d.heading = i < 2 ? 180.0f : 0.0f;
    d.segment_count = 20, d.segment_length = 16.0f;
    d.width = (f32)(game_rand() % 3 + 1);
    d.jaggedness = 0.75f, d.thin_min = 0.0f, d.thin_range = 0.1f, d.start_taper = 1;
    d.delay = 3, d.fade = 10, d.glow_layers = 2;
    d.core_colour = 0xFFFFFFFF, d.glow_colour_1 = 0xFFC8FF00, d.glow_colour_2 = 0x8032FF14;
    fx_burst_spawn(2, 1, 29877, &d);
    if (game_rand() % 6 != 0) continue;
    // The height of 100 and the extra 100 of depth cancel on the screen, where y is z minus
    // height: the corner at y 42 gets z 142 and still shows at 42.
    const vec3 at = {(f32)corners[i][0], 100.0f, (f32)corners[i][1] + 100.0f}, vel = {i < 2 ? -3.0f : 3.0f, 2.0f, 0.0f};
    fx_particles_emit(2, &at, &vel, 5, 5.0f, 20, 1);
  }
}

const char* const k_debris_anims[13] = {
    "robo_crystal_shattered_0", "robo_crystal_shattered_1", "robo_crystal_shattered_2", "robo_crystal_shattered_3",
    "robo_crystal_shattered_4", "prop_device_shattered_0",  "prop_device_shattered_1",  "prop_device_shattered_2",
    "prop_device_shattered_3",  "prop_device_shattered_4",  "prop_device_shattered_5",  "prop_device_shattered_6",
    "prop_device_shattered_7"};

// Lines streaming into the portal and debris sucked into it.
void particles() {
  particle_options_t lines;
  particle_options_set_defaults(&lines);
  lines.x = w.pos.x, lines.y = w.pos.y, lines.z = w.pos.z;
  lines.render_queue = 2;
  if (game_rand() % 2) lines.angle = 180.0f;
  spawn_particle_effect("portal_lines", &lines);

  particle_options_t debris;
  particle_options_set_defaults(&debris);
  const f32 f2 = (f32)game_rand() / 32767.0f, f3 = (f32)game_rand() / 32767.0f;
  // The angle covers 0 to 180 degrees, so debris starts on the upper half of a circle of radius
  // 240 round the portal.
  const f32 theta = f2 * 180.0f, rad = theta * 3.14159265f / 180.0f;
  debris.bake_anim = k_debris_anims[fx_rand() % 13];  // a look only: the effects' own numbers
  debris.x = w.pos.x + 240.0f * cosf(rad), debris.y = w.pos.y + 240.0f * sinf(rad), debris.z = w.pos.z;
  // Adding 180 degrees turns the heading back to the centre, and f3 spreads it by up to 15 degrees
  // to either side.
  debris.angle = theta + 180.0f + f3 * 30.0f - 15.0f;
  debris.depth = fx_trunc(30000.0f - w.pos.z + 1.0f);
  debris.render_queue = 2;
  debris.update_callback = fx_portal_debris_pull;
  spawn_particle_effect("portal_debris", &debris);
}

void draw_layers(f32 scale, f32 seconds, f32 charge, f32 layer_alpha) {
  // Multiples of the base angle: at 0.25 degrees a frame layer 0 needs 1440 frames for a turn and
  // layer 3 only 240. Layer 2 turns the other way.
  static const f32 turns[4] = {1.0f, 3.0f, -6.0f, 6.0f};
  // The comparison relies on the order of the phase values, with waiting and charging the two
  // lowest.
  const bool pulsing = w.mode == 1 && w.phase <= FX_WARP_PHASE_CHARGING;
  u32 flash = 1;  // drawn for layer 0, again for layer 1, and kept by layer 3
  for (u32 layer = 0; layer < 4; ++layer) {
    sprite_t* sprite = w.layers[layer];
    if (!sprite) continue;
    u32 colour = 0xFFFFFFFF, material = 1;
    if (pulsing) {
      // The colour swing shrinks along a quarter sine as the charge goes on. Full mode leaves
      // charging at 65%, when about 19 of the 128 are left.
      const f32 amount = w.phase == FX_WARP_PHASE_WAITING
                             ? 128.0f
                             : 128.0f * (1.0f - sinf((f32)w.timer / charge * 3.14159265f * 0.5f));
      // The swing goes into the low byte, and the mask keeps a negative value inside it: -64
      // becomes 192. Without the mask its sign bits would spread over the rest of the colour. Each
      // layer runs a tenth of a second ahead of the one before.
      colour = 0xFFFFFF00u | ((u32)(i32)(sinf((seconds + 0.1f * (f32)layer) * k_two_pi) * amount) & 255u);
      material = 24;
    } else if (layer == 2) {
      // Only this layer carries the closing fade; before closing, layer_alpha is 255 and it stays
      // opaque.
      colour = 0x00FFFFFFu | (u32)layer_alpha << 24;
    } else if (w.mode == 1) {
      // A flash now and then, from the effects' own numbers: outside the game state.
      if (layer < 2) flash = fx_rand() % 51 == 0 ? 12 : 1;
      material = flash;
    }
    draw_sprite_centered(k_layer_queue, sprite, (u16)material, (u16)(30004 - layer), 240.0f, 135.0f,
                         -(w.angle * turns[layer]), scale, scale, 0, 0, colour);
  }
}

}  // namespace

void fx_portal_flicker_draw() {
  const i32 pillar = prop_type_find("robo_pillar"), portal = prop_type_find("robo_portal");
  // One known type is enough to go on, as the walk skips props that match neither.
  if (pillar < 0 && portal < 0) return;
  sprite_t* pillar_sprite = sprite_find_by_name("props/intro/pillar_flicker");
  sprite_t* portal_sprite = sprite_find_by_name("props/intro/portal_flicker");
  s_prop_pool.walk([&](prop_t* p) {
    if (fx_rand() & 1) return;  // half of the props stay dark this frame
    const sprite_t* sprite = p->type_index == pillar ? pillar_sprite : p->type_index == portal ? portal_sprite : nullptr;
    if (!sprite) return;
    const actor_t* a = &p->actor;
    i32 ox, oy;
    actor_anim_origin((i32)a->anim, &ox, &oy);
    const u32 b = (u32)(fx_rand() % 128);
    draw_sprite(a->queue, sprite, 3, (u16)(a->depth - 1), (f32)fx_trunc(a->pos.x), (f32)fx_trunc(a->pos.z - a->pos.y),
                (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, a->facing, a->flip_y, b | b << 8 | b << 16 | 0xFF000000u);
  });
}

void fx_portal_debris_pull(particle_t* p) {
  // Distances are measured on the screen, where y is z minus height; the mouth lies at (240, 43).
  const f32 sx = p->x, sy = p->z - p->y;
  const f32 dx = 240.0f - sx, dy = 43.0f - sy;
  const f32 d = sqrtf(dx * dx + dy * dy);
  const f32 pull = math_remap_clamped(d, 80.0f, 0.0f, 0.002f, 0.25f);
  // The damping also caps the speed. With the full pull of 0.25 and a factor of 0.97 it settles
  // near 8 a frame instead of growing without end.
  const f32 damping = math_remap_clamped(d, 80.0f, 0.0f, 0.99f, 0.97f);
  // The top byte of color_2 drops to 0 within 80 pixels of the mouth and is 255 outside that
  // circle.
  p->color_2 = (p->color_2 & 0x00FFFFFFu) | (d < 80.0f ? 0u : 0xFF000000u);
  const f32 a = atan2f(dy, dx);
  p->base_vx = (p->base_vx + cosf(a) * pull) * damping;
  // Screen y grows downwards while height grows upwards, so the vertical pull is subtracted.
  p->base_vy = (p->base_vy - sinf(a) * pull) * damping;
}

u32 fx_warp_portal_charge(u32 kind) { return kind == 0 ? 1800 : kind == 2 ? 18000 : 180; }

void fx_warp_portal_start(const fx_warp_portal_desc_t* desc) {
  w.kind = desc->kind, w.mode = desc->mode;
  w.queue = desc->queue, w.material = desc->material, w.depth = desc->depth;
  w.pos = desc->pos;
  w.next_level = desc->next_level;
  // Makes the next update look up the layers and set the phase, angle and timer. A phase set
  // before that update does not last.
  w.initialised = 0;
  w.enabled = 1;
  w.warp_voice = sound_play(sound_find("sfx_warp_loop"), nullptr);
}

void fx_warp_portal_close() {
  // The setter also zeroes the timer, from which the closing frames 33 and 45 are counted.
  fx_warp_beam_phase_set(FX_WARP_PHASE_CLOSING);
  sound_play(sound_find("sfx_coaster_whoosh"), nullptr);
}

void fx_warp_beam_phase_set(i32 phase) {
  if (phase < (i32)FX_WARP_PHASE_WAITING || phase > (i32)FX_WARP_PHASE_CLOSING) return;
  w.phase = (u32)phase;
  w.timer = 0;
}

// A waiting portal gives 0 as well, so 0 alone does not tell a caller that no portal exists.
i32 fx_warp_beam_state() { return w.enabled ? (i32)w.phase : 0; }

void fx_quessa_portal_open(f32 camera_x, f32 camera_y) {
  // The stage shows only within the mask's circle round the camera while the portal runs.
  if (material_t* mask = s_app.renderer ? material_find(s_app.renderer, "circle_mask") : nullptr) {
    material_set_vec2(mask, "u_center", camera_x, camera_y);
    material_set_float(mask, "u_radius", 480.0f);
    material_set_float(mask, "u_invert", 0.0f);
  }
  const fx_warp_portal_desc_t d = {2, 1, 2, FX_MATERIAL_CIRCLE_MASK, 29900, vec3{camera_x, 80.0f, 123.0f}, -1};
  fx_warp_portal_start(&d);
}

void fx_warp_portal_reset() {
  // The closing portal itself starts the next level at frame 33. If the reset ended it then, the
  // last twelve frames of its fade would be lost.
  if (w.phase == FX_WARP_PHASE_CLOSING && w.enabled) return;
  sound_stop(w.warp_voice);
  sound_stop(w.electric_voice);
  w.warp_voice = w.electric_voice = 0;
  w.enabled = 0;
}

void fx_warp_portal_carry_voices(fx_warp_block_t* loaded) {
  // The electric loop starts with the running phase, and only in the portal's mode 1.
  const bool warp = loaded->enabled;
  // Closing counts too, since its value is above running and the loop goes on through it.
  const bool electric = warp && loaded->mode == 1 && loaded->phase >= FX_WARP_PHASE_RUNNING;
  // The voices in w are those playing now, so this has to run before the loaded block is copied
  // over w.
  loaded->warp_voice =
      sound_kept_loop_after_load(w.warp_voice, loaded->warp_voice, warp, sound_find("sfx_warp_loop"), nullptr);
  loaded->electric_voice = sound_kept_loop_after_load(w.electric_voice, loaded->electric_voice, electric,
                                                      sound_find("sfx_electrical_loop"), nullptr);
}

void fx_warp_beam_update() {
  if (!w.enabled) return;
  if (!w.initialised) {
    w.initialised = 1;
    // Kinds 0 and 2 share the robot layers.
    const char* const* names = w.kind == 1 ? k_skeleton_layers : k_robot_layers;
    for (u32 i = 0; i < 4; ++i) w.layers[i] = sprite_find_by_name(names[i]);
    w.angle = 0.0f;
    w.phase = w.mode == 1 ? FX_WARP_PHASE_WAITING : FX_WARP_PHASE_CHARGING;
    w.timer = 0;
  } else if (w.mode == 1 && w.phase == FX_WARP_PHASE_RUNNING) {
    fx_portal_flicker_draw();
  }
  const f32 charge = (f32)fx_warp_portal_charge(w.kind);
  const f32 seconds = (f32)s_game.frame / 60.0f;
  f32 layer_alpha = 255.0f;
  // This call can change w.phase, so the tests below must follow it to act on this frame's phase.
  const f32 scale = phase_scale(seconds, charge, &layer_alpha);
  u32 queue = w.queue;
  i32 depth = w.depth;
  // The screen height of the portal is z minus its height: z 123 and height 80 give 43.
  vec2 at = {w.pos.x, w.pos.z - w.pos.y};
  if (w.phase == FX_WARP_PHASE_CLOSING) {
    // While closing, the portal moves to the middle of the screen and into queue 3, which
    // game_render_compose runs after queue 2. Its depth slides on the way: from 29900 it has
    // reached 26306 by frame 33.
    depth = (i32)math_remap_clamped((f32)w.timer, 0.0f, 45.0f, (f32)w.depth, 25000.0f);
    queue = 3;
    at = vec2{240.0f, 135.0f};
    if (w.timer == 33 && w.next_level >= 0) start_next_level();
    if (w.timer >= 45) {
      w.enabled = 0;
      return;
    }
  }
  if (w.mode == 1 && w.phase >= FX_WARP_PHASE_RUNNING) particles();
  draw_layers(scale, seconds, charge, layer_alpha);
  sprite_t target = {};
  render_target_sprite_full(&target);
  // The image is drawn 1.1 times its size, and 0.55 is half of that, so it stays centred on `at`:
  // a 480-wide target becomes 528 wide and starts 264 to the left. Full mode draws it at about
  // half alpha.
  draw_sprite_wave_simple(queue, &target, (u16)w.material, (u16)depth, at.x - 0.55f * (f32)target.source_width,
                          at.y - 0.55f * (f32)target.source_height, 1.1f, 1.1f, 5.0f, 5.0f, 2.0f,
                          w.mode == 1 ? 0x80FFFFFFu : 0xFFFFFFFFu);
  if (w.phase == FX_WARP_PHASE_RUNNING && (w.kind == 0 || w.kind == 2)) {
    // Charging hands over a timer already past 1170 for this kind, so 420 is met only after
    // fx_warp_beam_phase_set has entered the running phase at timer 0.
    if (w.kind == 0 && w.timer == 420) {
      actors_reset_to_idle();
      cutscene_start("cs_ep0_portal_1", nullptr);
    }
    lightning();
  }
  // A paused game still draws the portal, but its rotation and phase timer stand still.
  if (!s_game.paused) {
    w.angle += 0.25f;
    ++w.timer;
  }
}
