// The space game's record, its entry and new game, the frame with its wipe,
// score and hull display and warp, the particles, and the drawing and sound
// helpers its other files share.
#include "arcade/space_game.h"

#include <stdio.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "math/math_routines.h"
#include "render2d/draw_values.h"
#include "sound/music.h"

// Owns s_space, the record the game's files share, and runs its frame. arcade_space_init prepares
// the title and arcade_space_new_game resets a run. arcade_space_frame then advances the wipe,
// updates and draws the playfield while it is on, counts the tick and hands over to
// space_state_step. The wipe and the warp are counters inside that frame: the wipe installs the
// pending state under a black cover, and the warp moves the view, removes the stuck viruses and
// can end the level. The helpers fix the game's sprite bank, sounds and font in one place.
static const f32 k_orbit_speed = 3.14159f / 180;  // bits 0x3c8efa2d

// Program start: level 1, three ships, a whole hull, the pools' start values.
static arcade_space_t space_program_start() {
  // Fields not named below start at 0, virus_count among them, so the viruses marked alive here
  // are not in use until a scatter sets the count.
  arcade_space_t s = {};
  s.level = 1;
  s.lives = 3;
  s.ship.energy = 100, s.ship.max_energy = 100, s.ship.visible = 1;
  for (space_virus_t& v : s.viruses) v.alive = 1, v.vx = 0.25f, v.vy = 0.25f, v.type = 1;
  for (space_wall_t& w : s.walls) w.orbit_speed = k_orbit_speed, w.health = 5;
  return s;
}
// Filled by a function call at start-up, so another file's static initialiser cannot count on it
// being ready.
arcade_space_t s_space = space_program_start();

// ---- helpers ----------------------------------------------------------------------------

i32 arcade_rand_range(i32 lo, i32 hi) {
  // Both ends are included: -40 to 40 gives 81 values.
  i32 m = hi - lo + 1;
  // With hi one below lo the divisor would be 0. A divisor of -1 leaves no remainder, so the
  // result is lo.
  if (m == 0) m = -1;
  return lo + arcade_rand() % m;  // the remainder takes the dividend's sign: never negative
}

i32 space_sprite(const char* name) { return (i32)sprite_bank_find(SPACE_SPRITE_BANK, name); }

void space_draw_centered(i32 sprite, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y, u32 colour) {
  draw_bank_sprite_centered(3, SPACE_SPRITE_BANK, sprite, 1, depth, x, y, angle, scale_x, scale_y, 0, 0, colour);
}

void space_draw_corner(i32 sprite, u16 depth, f32 x, f32 y, f32 angle, u32 colour) {
  draw_bank_sprite(3, SPACE_SPRITE_BANK, sprite, 1, depth, x, y, 0, 0, angle, 1, 1, 0, 0, colour);
}

void space_rect(u16 material, u16 depth, f32 x, f32 y, f32 w, f32 h, bool filled, u32 colour) {
  draw_rect_outline(3, material, depth, x, y, w, h, filled ? 1 : 0, colour);
}

u32 space_play(const char* name, f32 volume, f32 speed, bool loop) {
  // Scaling here lowers the sounds played through this helper together and keeps their balance.
  const f32 gain = volume * SPACE_MIX_HEADROOM;
  return audio_bank_play(SPACE_WAVE_BANK, audio_bank_find(SPACE_WAVE_BANK, name), gain, 0, speed, loop ? 1 : 0);
}

void space_text(f32 x, f32 y, u8 halign, u8 valign, u16 depth, u32 colour, const char* text) {
  draw_text_params_t t;
  // Fields not set below keep the values this call gives them, so it must come first.
  draw_text_params_init(&t);
  t.font = SPACE_FONT;
  t.position = {x, y};
  t.colour = colour;
  t.halign = halign;
  t.valign = valign;
  t.snap = 1;
  t.text = text;
  draw_text(3, 1, depth, &t);
}

f32 space_osc(f32 min, f32 max, f32 period, f32 phase) { return math_oscillate_now(min, max, period, phase); }

u32 space_cycle_colour(const f32 r[4], const f32 g[4], const f32 b[4]) {
  // Each array holds the minimum, maximum, period and phase of one channel. The mask keeps the
  // value within its byte.
  const u32 red = (u32)(i32)space_osc(r[0], r[1], r[2], r[3]) & 255;
  const u32 green = (u32)(i32)space_osc(g[0], g[1], g[2], g[3]) & 255;
  const u32 blue = (u32)(i32)space_osc(b[0], b[1], b[2], b[3]) & 255;
  return color_rgba(red, green, blue, 255);
}

void space_thrust_stop() {
  audio_voice_stop(s_space.thrust_voice);
}

// ---- entry and new game -----------------------------------------------------------------

static void space_ship_home() {
  space_ship_t& ship = s_space.ship;
  // This is also the centre of the screen, so at home a world position equals its screen position.
  ship.world_x = 240, ship.world_y = 135, ship.heading = 0, ship.controls_on = 1;
}

void arcade_space_init() {
  arcade_space_t& s = s_space;
  s.state = SPACE_TITLE;
  // The seed must be set before the cells and viruses below draw their random places.
  arcade_seed_from_time();
  if (s_input) s_input->stick_as_dpad = 1, s_input->axis_threshold = 0.5f;
  s.high_score = arcade_get_high_score(ARCADE_GAME_SPACE);
  space_ship_home();
  s.ship.sprite = space_sprite("playerShip");
  s.puff_sprite = space_sprite("smokePuff");
  s.cell_count = 4, s.score = 0, s.tally_done = 0, s.level = 1, s.lives = 3;
  s.virus_start_count = 5, s.virus_count = 5, s.playfield_on = 0;
  // A wipe left running by an earlier visit would change the state at its
  // midpoint, and an old tick would take a start press at once.
  s.wipe_active = 0, s.tick = 0;
  // Moves the cells without restoring their health or infection. The full placement follows in the
  // set-up state, once a game has started.
  arcade_space_place_cells(false);
  space_thrust_stop();
  arcade_space_scatter_viruses();
}

// Resets a run but leaves the state, the tick and the wipe alone, because the title has just
// started the wipe that leads to the set-up and must keep running until then.
void arcade_space_new_game() {
  arcade_space_t& s = s_space;
  space_ship_t& ship = s.ship;
  space_ship_home();
  ship.speed = 0, ship.energy = 100, ship.max_energy = 100, ship.invulnerable = 0, ship.infected = 0, ship.visible = 1;
  s.virus_count = 5, s.virus_start_count = 5, s.warp_step = 0, s.cell_count = 4, s.shake = 0;
  s.grab_hint_shown = 0, s.pill_kill_count = 0, s.score = 0, s.tally_done = 0, s.level = 1;
  s.border_x = s.tile_cursor_x = s.tile_origin_x = -480;
  s.border_y = s.tile_cursor_y = s.tile_origin_y = -270;
  s.warp_jump_x = s.warp_jump_y = s.scroll_x = s.scroll_y = 0;
  s.warp_active = 0, s.warp_delivered = 0, s.level_up_pending = 0;
  space_thrust_stop();
  arcade_space_place_cells(false);
  arcade_space_scatter_viruses();
  music_play("mus_arcade_space");
}

// ---- particles --------------------------------------------------------------------------

void space_particle_spawn(f32 cx, f32 cy, const space_burst_t& burst) {
  arcade_space_t& s = s_space;
  // The pool is a ring: the cursor moves on before use and wraps at the end, so a new burst
  // overwrites older particles even while they are still shown.
  s.particle_cursor = s.particle_cursor + 1 > SPACE_PARTICLE_CAPACITY - 1 ? 0 : s.particle_cursor + 1;
  space_particle_t& p = s.particles[s.particle_cursor];
  const i32 scatter = (i32)burst.scatter, speed = (i32)burst.speed;
  // A burst without scatter (the ship's explosion) starts every particle on
  // its centre and draws no number for it.
  p.y = scatter > 0 ? cy + (f32)arcade_rand_range(-scatter, scatter) : cy;
  p.x = scatter > 0 ? cx + (f32)arcade_rand_range(-scatter, scatter) : cx;
  p.vx = (f32)arcade_rand_range(-speed, speed);
  p.vy = (f32)arcade_rand_range(-speed, speed);
  // Gives 0 to 3, which the drawing turns into steps of 45: 0, 45, 90 or 135.
  p.spin = (f32)arcade_rand_range(0, 3);
  p.active = 1, p.opacity = 255, p.drag = burst.drag, p.fade = 0, p.color = burst.color;
  p.lifetime = arcade_rand_range(burst.lifetime_min, burst.lifetime_max);
  p.sprite = space_sprite("whtSquare");
}

void space_update_particles() {
  for (space_particle_t& p : s_space.particles) {
    if (!p.active) continue;
    space_draw_corner(p.sprite, 1, p.x, p.y, p.spin * 45, (p.color & 0x00FFFFFFu) | (u32)(p.opacity & 255) << 24);
    p.x += p.vx, p.y += p.vy;
    // With a drag of 0.85 a speed of 5 falls to 4.25 and then 3.61, so the particle coasts to a
    // halt after about 33 pixels.
    p.vx *= p.drag, p.vy *= p.drag;
    i32 o = p.opacity - p.fade;
    // The clamp keeps the mask used in drawing from wrapping, where 256 would become 0.
    p.opacity = o < 0 ? 0 : o > 255 ? 255 : o;
    // Age goes back to 0 on expiry, so the slot's next particle starts a full life.
    if (++p.age > p.lifetime) p.age = 0, p.active = 0;
  }
}

void arcade_space_clear_particles() {
  for (space_particle_t& p : s_space.particles) p.active = 0;
}

// ---- the frame's own sections -----------------------------------------------------------

static void space_wipe_step() {
  arcade_space_t& s = s_space;
  // One step every four ticks, so the wipe needs a running tick: the title counts its own and the
  // playfield frame counts it otherwise.
  if (s.tick % 4 == 0) s.wipe_step += 1;
  // The cover grows from the left by 30 a step and spans the 480 wide screen at step 16.
  if (s.wipe_step <= 16) space_rect(1, 0, 0, 0, 30.0f * (f32)s.wipe_step, 270, true, color_rgba(0, 0, 0, 255));
  // Step 16 lasts until the next multiple of four, so this block can run on several frames. What
  // it does must bear repeating.
  if (s.wipe_step == 16) {
    s.playfield_on = 1;
    s.state = s.pending_state;
    if (s.pending_state == SPACE_PLAY) s.ship.energy = s.ship.max_energy, s.ship.visible = 1;
    // Clearing the flag makes the level rise once, however many frames step 16 lasts.
    if (s.level_up_pending) s.level += 1, s.level_up_pending = 0;
    arcade_space_clear_particles();
  }
  // The left edge now moves right by 30 a step, uncovering the screen until it reaches 480 at step
  // 32.
  if (s.wipe_step > 16) space_rect(1, 0, 30.0f * (f32)(s.wipe_step - 16), 0, 480, 270, true, color_rgba(0, 0, 0, 255));
  if (s.wipe_step >= 32) {
    s.wipe_active = 0;
    if (s.state == SPACE_PLAY) {
      s.ship.controls_on = 1;
      // The loss of a ship stops the music. In other cases it is still playing and is not
      // restarted.
      if (!music_is_playing()) music_play("mus_arcade_space");
    }
  }
}

static void space_draw_hud() {
  arcade_space_t& s = s_space;
  char text[24];
  snprintf(text, sizeof text, "%i", s.score);
  space_text(20, 20, 0, 0, 0, color_rgba(0, 0, 0, 255), text);
  space_text(20, 18, 0, 0, 0, color_rgba(255, 255, 255, 255), text);
  for (i32 i = 0; i < s.lives; ++i) {
    space_draw_centered(space_sprite("playerLifeMark"), 0, 28 + 18 * (f32)i, 40, 0, 1, 1, 0xFFFFFFFF);
  }
  const bool red = s.ship.energy <= 25;
  // A hull drained below 0 draws no bar rather than one turned inside out.
  const i32 width = s.ship.energy / 2 > 0 ? s.ship.energy / 2 : 0;
  space_rect(1, 0, 215, 250, (f32)width, 10, true, red ? color_rgba(255, 0, 0, 255) : color_rgba(0, 200, 50, 255));
  // Set before the cells are updated, so a wall bitten in the same frame puts its own banner over
  // this one.
  if (red) s.top_banner = 2, s.top_banner_ticks = 120;
  space_rect(1, 0, 215, 250, 50, 10, false, color_rgba(255, 255, 255, 150));
  // A lowered maximum shows as a shorter black frame inside the full one.
  space_rect(1, 0, 215, 250, (f32)(s.ship.max_energy / 2), 10, false, color_rgba(0, 0, 0, 255));
}

static const space_burst_t k_burst_small = {10, 5, 0.85f, 0xFFD3ED0E, 60, 300};  // (14, 237, 211)

// Runs the warp by its own step counter, one step a frame. The counter is not reset at the end, so
// it must be 0 again when warp_active is next raised. warp_active stays set after the jump, and
// until it drops viruses cannot touch cells and no mutants spawn.
static void space_warp_step() {
  arcade_space_t& s = s_space;
  const i32 step = ++s.warp_step;
  const u32 white = color_rgba(255, 255, 255, 255);
  if (step == 1) {
    s.ship.controls_on = 0, s.ship.speed = 0, s.scroll_x = 0, s.scroll_y = 0;
    space_play("warp", 1);
  }
  if (step >= 1 && step <= 41) {
    // The white bar grows to 615 by 41 at step 41, wider than the screen.
    draw_rect_outline_centered(3, 1, 0, 240, 135, 15.0f * (f32)step, (f32)step, 1, white);
    space_draw_centered(s.ship.sprite, 0, 240, 135, s.ship.heading, 1, 1, color_rgba(0, 0, 0, 255));
  }
  if (step == 42) {
    // The jump is put into the scroll for this one frame, where space_scroll_playfield runs later,
    // and the white cover hides it. The next step zeroes it, so the view does not jump again.
    s.scroll_x = s.warp_jump_x, s.scroll_y = s.warp_jump_y;
    space_rect(1, 0, 0, 0, 480, 270, true, white);
  }
  if (step == 43) {
    s.ship.infected = 0;
    s.scroll_x = s.scroll_y = s.warp_jump_x = s.warp_jump_y = 0;
    s.warp_delivered = 0;
    for (i32 i = 0; i < 100; ++i) {
      // Stuck viruses are removed by the warp. One is enough to set warp_delivered, which keeps
      // the report at step 180.
      space_virus_t& v = s.viruses[i];
      if (!v.stuck) continue;
      v.alive = 0, v.stuck = 0, s.warp_delivered = 1;
      for (i32 n = 0; n < 10; ++n) space_particle_spawn(v.x, v.y, k_burst_small);
    }
  }
  if (step >= 43) {
    // Step 43 gives 228 and step 100 gives 0; later steps go negative and are held at 0, so the
    // white fades out.
    i32 a = (100 - step) * 4;
    space_rect(1, 0, 0, 0, 480, 270, true, color_rgba(255, 255, 255, (u32)(a < 0 ? 0 : a > 255 ? 255 : a)));
    s.ship.controls_on = 1;
  }
  if (step == 180) {
    // With nothing delivered and viruses left, the warp ends here without a report. With none left
    // it runs on, because step 300 makes the check that ends the level.
    if (!s.warp_delivered && arcade_space_count_live_viruses() != 0) {
      s.warp_active = 0;
      return;
    }
    space_play("virusRemain", 1);
  }
  if (step >= 181 && step <= 299) {
    char text[40];
    snprintf(text, sizeof text, "VIRUS REMAINING: %i", arcade_space_count_live_viruses());
    space_text(170, 75, 0, 0, 0, color_rgba(0, 0, 0, 255), text);
    space_text(170, 73, 0, 0, 0, white, text);
  }
  if (step == 300) {
    // The warp ends here whatever the hull holds; the level clears only in play.
    if (s.ship.energy > 0 && s.state == SPACE_PLAY && arcade_space_count_live_viruses() < 1) {
      // Play is the state being left, and a tick of 0 lets the level end see tick 1 later in this
      // same frame.
      s.tick = 0, s.state = SPACE_LEVEL_END;
    }
    s.warp_active = 0;
  }
}

// Advances the game by one tick per call. The elapsed time is not used, so the speed of play
// follows the rate of calls.
void arcade_space_frame(i32 queue, f32 dt, const player_t* player) {
  (void)queue, (void)dt;
  arcade_space_t& s = s_space;
  // Comes first, so a state or playfield switched on at the wipe's midpoint already counts in this
  // frame.
  if (s.wipe_active) space_wipe_step();
  if (s.playfield_on) {
    space_draw_hud();
    // Must precede space_update_cells, which shifts the cells by the ship's speed along this
    // heading.
    s.heading_radians = s.ship.heading * 3.14f / 180.0f;
    if (s.warp_active) space_warp_step();
    space_draw_radar();
    space_update_cells();
    space_update_ship(player);
    space_update_beams();
    space_update_shots();
    space_update_pills();
    // Viruses hold still between levels, from the end of the tally until the wipe brings play
    // back.
    if (s.state != SPACE_NEXT_LEVEL) space_update_viruses();
    space_update_particles();
    space_scroll_playfield();
    space_draw_banners();
    // Counted before the state step, so a state entered with tick 0 sees 1 on its first run.
    s.tick += 1;
  }
  // Outside the playfield test because the title runs with the playfield off.
  space_state_step(player);
}
