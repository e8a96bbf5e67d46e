// The warp portal: one large effect whose whole state is one block, started
// and closed by the level events and bosses that drive it, updated by the
// dispatcher, and streamed with the game state.
#pragma once

#include "core/types.h"
#include "math/vec3.h"

struct sprite_t;

enum : u32 {
  FX_WARP_PHASE_WAITING = 0,
  FX_WARP_PHASE_CHARGING = 1,
  FX_WARP_PHASE_RUNNING = 2,
  FX_WARP_PHASE_CLOSING = 3,
  FX_WARP_MATERIAL_LIMIT = 43,  // material indices a saved state can name
};

struct fx_warp_block_t {
  sprite_t* layers[4];  // looked up at the first update
  vec3 pos;             // x, height, z
  f32 angle;            // degrees, the base rotation of the layers
  i32 next_level;       // started at frame 33 of the closing phase; -1 none
  u32 kind;             // 0 robot (1800 frames of charge), 1 skeleton (180), 2 robot (18000)
  u32 phase;            // FX_WARP_PHASE_*
  u32 timer;            // frames in the phase
  u32 queue, material;
  i32 depth;
  i32 mode;            // 1 full: sounds, lightning, particles; 0 quiet
  u64 warp_voice;      // the driver's loop
  u64 electric_voice;  // the loop of the running phase
  u8 initialised;
  u8 enabled;
};

extern fx_warp_block_t s_warp_block;

// What a driver gives the portal: it starts waiting (full mode) or charging
// (quiet mode) at its next update, with the driver's warp loop playing.
struct fx_warp_portal_desc_t {
  u32 kind;  // 0 robot (1800 frames of charge), 1 skeleton (180), 2 robot (18000)
  i32 mode;  // 1 full, 0 quiet
  u32 queue, material;
  i32 depth;
  vec3 pos;
  i32 next_level;  // started as the portal closes; -1 none
};

// Writes the block as every driver does and starts "sfx_warp_loop".
void fx_warp_portal_start(const fx_warp_portal_desc_t* desc);
// Closes the portal: it swells over the screen, starts the next level at
// frame 33 and ends at 45, surviving the level change it starts.
void fx_warp_portal_close();
// Moves a running portal to `phase` (0 to 3) at timer 0; another value does nothing.
void fx_warp_beam_phase_set(i32 phase);
// The portal's phase while it is enabled (2 while it runs), 0 while none is.
i32 fx_warp_beam_state();
// The villain's portal at the camera (x, y): the circle mask shows the stage
// within 480 pixels of it, and the slow robot portal starts there in full
// mode with its loop (kind 2, material 21, queue 2, depth 29900, height 80, z 123).
void fx_quessa_portal_open(f32 camera_x, f32 camera_y);
// The charge time of a kind in frames.
u32 fx_warp_portal_charge(u32 kind);

// The flicker of the arena's "robo_pillar" and "robo_portal" props while the
// portal runs: about half of them each frame, a dim grey of the effects' numbers.
void fx_portal_flicker_draw();

// Draws a debris particle towards the portal's mouth, before its own update.
struct particle_t;
void fx_portal_debris_pull(particle_t* p);

// The dispatcher's step for the portal; nothing while it is not enabled.
void fx_warp_beam_update();
// The emptying at a level start: both voices stop and the portal ends, unless it is closing.
void fx_warp_portal_reset();
// A load of `loaded` (its voices 0 or the state's virtual voices) over the
// running block: where the loaded portal has a loop (the warp loop while it
// is enabled, the electrical loop from its running phase on) it takes the
// state's virtual voice, or keeps the one that plays now or starts it, and it
// stops the others.
void fx_warp_portal_carry_voices(fx_warp_block_t* loaded);
