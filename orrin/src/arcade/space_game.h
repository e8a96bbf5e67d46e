// The space cabinet: a ship at the centre of the view in a scrolling world of
// three by three screens defends four cells against viruses and the mutants a
// dead cell releases, collects hull pills and warps across the world's edge.
//
//     arcade_space_init();                          // the cabinet's entry: the title
//     arcade_space_frame(3, dt, &s_players[slot]);  // once per tick: updates and draws
//
// The game lives in file-level storage, outside the game state: no rollback,
// never the game's random numbers. It draws only into render queue 3 of the
// 480 x 270 view, from sprite bank 8, plays wave bank slot 12 and counts time
// in calls. Its random numbers come from the arcade generator, which the
// entry seeds from the clock; the order of the draws is part of its rules.
#pragma once

#include "core/types.h"

struct player_t;

enum : i32 {
  SPACE_PARTICLE_CAPACITY = 1000,
  SPACE_VIRUS_CAPACITY = 1000,
  SPACE_WALL_CAPACITY = 100,
  SPACE_PUFF_CAPACITY = 200,
  SPACE_SHOT_CAPACITY = 100,
  SPACE_PILL_CAPACITY = 5,
  SPACE_BEAM_CAPACITY = 50,
  SPACE_TALLY_CAPACITY = 20,
  SPACE_SPRITE_BANK = 8,
  SPACE_WAVE_BANK = 12,
  SPACE_FONT = 15,
};

// The game's states; 1 is never used.
enum : i32 {
  SPACE_TITLE = 0,
  SPACE_PLAY = 2,
  SPACE_LEVEL_END = 3,
  SPACE_SETUP = 4,
  SPACE_SHIP_LOST = 5,
  SPACE_NEXT_LEVEL = 6,
  SPACE_GAME_OVER = 7,
};

struct space_particle_t {
  f32 x, y;  // the sprite's top-left corner
  i32 age;  // back to 0 only when the particle expires
  i32 lifetime;
  i32 sprite;
  f32 spin;  // in steps of 45 degrees
  f32 drag;
  i32 opacity;
  i32 fade;
  f32 vx, vy;
  u32 color;
  u8 active;
};

struct space_virus_t {
  u8 alive;
  u8 attached;  // clings to a wall and eats it
  u8 stuck;  // rides on the ship's hull
  u8 homing;  // flies at a chosen wall
  f32 x, y;  // screen
  f32 vx, vy;
  f32 world_x, world_y;
  f32 angle;  // degrees
  i32 type;  // 1 ordinary, 2 mutant
  i32 age;
  i32 sprite;
  i32 frames;
  i32 wall;  // the wall it clings to; -1 after its cell died
};

// A cell's wall or its nucleus (the seventh record of each cell).
struct space_wall_t {
  f32 x, y;  // screen position of the cell's centre
  f32 orbit_angle;  // radians
  f32 orbit_speed;
  u8 alive;
  u8 infected;  // a virus clings to it
  u8 is_nucleus;
  u8 targeted;  // a virus has picked it
  i32 sprite;
  i32 health;  // bites left
  f32 world_x, world_y;
};

struct space_ship_t {
  u8 controls_on;
  f32 world_x, world_y;
  f32 heading;  // degrees, clockwise on screen from +x
  f32 speed;
  i32 sprite;
  i32 energy;
  i32 max_energy;
  i32 invulnerable;  // ticks left
  u8 infected;  // viruses stuck to the hull drain it
  u8 visible;
};

struct smoke_puff_t {
  f32 x, y, vx, vy, scale;
  i32 age;
  u8 active;
};

struct space_shot_t {
  f32 x, y, world_x, world_y, vx, vy;
  u8 active;
  i32 sprite;
};

struct space_pill_t {
  f32 x, y, world_y, world_x;
  u8 active;
  f32 angle;
  f32 vx, vy;
  i32 sprite;
  i32 age;
};

struct space_beam_t {
  f32 x, y;  // screen
  f32 path_x, path_y;  // the firing point plus the way flown, never scrolled
  f32 vx, vy;
  u8 active;
  i32 sprite;
  i32 age;
};

struct arcade_space_t {
  // The game as a whole.
  i32 state;  // SPACE_*
  i32 pending_state;  // entered at the wipe's midpoint
  i32 tick;
  u8 wipe_active;
  i32 wipe_step;  // 0 to 32
  u8 playfield_on;  // the play section runs
  i32 level;
  u8 level_up_pending;
  i32 score;
  i32 high_score;
  i32 lives;
  u8 warp_active;
  i32 warp_step;
  u8 warp_delivered;
  f32 warp_jump_x, warp_jump_y;
  f32 scroll_x, scroll_y;  // the warp's jump on its step 42
  i32 particle_cursor;
  space_particle_t particles[SPACE_PARTICLE_CAPACITY];
  // Viruses and cells.
  space_virus_t viruses[SPACE_VIRUS_CAPACITY];
  i32 virus_count;  // records in use
  i32 virus_start_count;
  space_wall_t walls[SPACE_WALL_CAPACITY];
  i32 cell_count;
  // The ship and its pools.
  space_ship_t ship;
  i32 shake;
  u32 thrust_voice;
  i32 puff_sprite;
  i32 pill_kill_count;
  smoke_puff_t puffs[SPACE_PUFF_CAPACITY];
  i32 puff_cursor;
  space_shot_t shots[SPACE_SHOT_CAPACITY];
  i32 shot_cursor;
  space_pill_t pills[SPACE_PILL_CAPACITY];
  i32 pill_cursor;
  // Beams, background and banners.
  space_beam_t beams[SPACE_BEAM_CAPACITY];
  i32 beam_cursor;
  f32 border_x, border_y;
  f32 tile_origin_x, tile_origin_y;
  f32 tile_cursor_x, tile_cursor_y;
  i32 top_banner, top_banner_ticks;
  i32 bottom_banner, bottom_banner_ticks;
  u8 grab_hint_shown;
  // The flow.
  i32 title_blink;
  i32 tally_counts[SPACE_TALLY_CAPACITY];
  i32 tally_done;
  f32 heading_radians;  // the tick's heading: heading x 3.14 / 180
};

extern arcade_space_t s_space;
extern const f32 space_cell_layouts[5][4][2];
extern const char* const space_banner_texts[9];

// A whole number from lo to hi from the arcade generator; lo for hi one below lo.
i32 arcade_rand_range(i32 lo, i32 hi);

void arcade_space_init();
void arcade_space_new_game();
// One tick; only the player's flags are read (null: nothing held or pressed).
void arcade_space_frame(i32 queue, f32 dt, const player_t* player);
void arcade_space_clear_particles();

// Viruses and cells.
void arcade_space_scatter_viruses();
void arcade_space_release_stuck_viruses();
i32 arcade_space_count_live_viruses();
i32 arcade_space_count_stuck_viruses();
void arcade_space_reset_viruses();
void arcade_space_spawn_mutants(f32 x, f32 y);
// The full form draws three numbers and keeps the third; the short form one.
void arcade_space_place_cells(bool full);
void arcade_space_setup_playfield();

// ---- within the game ----------------------------------------------------------------

struct space_burst_t {
  f32 scatter, speed, drag;
  u32 color;
  i32 lifetime_min, lifetime_max;
};
void space_particle_spawn(f32 cx, f32 cy, const space_burst_t& burst);
void space_update_particles();
void space_draw_radar();
void space_update_cells();
void space_update_ship(const player_t* player);
void space_update_shots();
void space_update_pills();
void ship_hit();
void space_update_beams();
void space_update_viruses();
void space_scroll_playfield();
void space_draw_banners();
void space_state_step(const player_t* player);
void space_thrust_stop();

i32 space_sprite(const char* name);  // -1 when missing
void space_draw_centered(i32 sprite, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y, u32 colour);
// Pivot (0, 0).
void space_draw_corner(i32 sprite, u16 depth, f32 x, f32 y, f32 angle, u32 colour);
void space_rect(u16 material, u16 depth, f32 x, f32 y, f32 w, f32 h, bool filled, u32 colour);
// The share of full scale a voice of volume 1 plays at: the cabinet's shots,
// hits, thrust and jingles overlap, and their sum must stay below full scale.
const f32 SPACE_MIX_HEADROOM = 0.4f;
u32 space_play(const char* name, f32 volume, f32 speed = 1, bool loop = false);
// halign 0 left, 1 centred on x; valign 0 top, 2 bottom.
void space_text(f32 x, f32 y, u8 halign, u8 valign, u16 depth, u32 colour, const char* text);
f32 space_osc(f32 min, f32 max, f32 period, f32 phase = 0);
// An oscillator colour from three (min, max, period, phase) channels, opaque.
u32 space_cycle_colour(const f32 r[4], const f32 g[4], const f32 b[4]);
