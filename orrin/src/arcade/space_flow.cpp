// The space game's states: the title, the level end with its cell tally, the
// level set-ups, the loss of the ship and the game over. Each runs as the
// frame's last step.
#include <stdio.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/space_game.h"
#include "players/players.h"
#include "render2d/draw_values.h"
#include "sound/music.h"

// Runs the space game's states outside normal play. space_state_step calls the step for
// s_space.state, and the steps use s.tick as their clock, with 0 set on leaving so that the next
// state starts afresh. Most changes go through space_start_wipe, which only stores the pending
// state; space_wipe_step installs it when the screen is covered, so the old state keeps running
// until then. A cleared level passes through its tally and the next set-up back to play, and a
// lost ship leads to play or to the game over.
static void space_start_wipe(i32 pending) {
  arcade_space_t& s = s_space;
  s.wipe_active = 1, s.wipe_step = 0, s.pending_state = pending;
}

static void space_cover(u16 material, u32 colour) { space_rect(material, 0, 0, 0, 480, 270, true, colour); }

// The ship must be home before the viruses are scattered, since they take their screen positions
// as world positions. The cell count must be set before the cells are placed, as it decides how
// many entries are filled.
void arcade_space_setup_playfield() {
  arcade_space_t& s = s_space;
  s.border_x = s.tile_origin_x = -480;
  s.border_y = s.tile_origin_y = -270;
  s.ship.world_x = 240, s.ship.world_y = 135, s.ship.heading = 0, s.ship.controls_on = 1;
  s.cell_count = 4;
  arcade_space_place_cells(true);
  arcade_space_scatter_viruses();
}

static void space_title_step(const player_t* player) {
  arcade_space_t& s = s_space;
  if (s.tick == 1) {
    s.playfield_on = 0;
    arcade_space_reset_viruses();
  }
  // The title counts its own ticks, because arcade_space_frame counts them only while the
  // playfield is on.
  s.tick += 1;
  const i32 title = space_sprite("spaceTitle");
  space_draw_centered(title, 3, 250, 120, 0, 1, 1, 0xFFFFFFFF);
  s.title_blink = (i32)space_osc(0, 100, 0.5f);
  space_text(240, 255, 1, 0, 3, 0xFFFFFFFF, "(C) 1986 ORBITAL WAVE GAMES LTD. ALL RIGHTS RESERVED");
  if (s.title_blink > 50) space_text(240, 190, 1, 0, 3, 0xFFFFFFFF, "PRESS START!");
  space_rect(1, 4, 0, 0, 480, 270, true, color_rgba(100, 3, 79, 255));
  char text[48];
  snprintf(text, sizeof text, "%s%d", "HI SCORE\n", s.high_score);
  space_text(240, 20, 1, 0, 3, color_rgba(0, 255, 70, 255), text);
  // The wait of ten ticks keeps an early press from starting a game, and the wipe test keeps a
  // second press from starting it again during the wipe.
  if (s.tick > 10 && player && player->pressed[PLAYER_ACTION_A] && !s.wipe_active) {
    space_start_wipe(SPACE_SETUP);
    arcade_space_new_game();
  }
}

// A whole cell, six walls and the nucleus, earns 1000; six survivors earn 600 and none earn 0.
static i32 space_cell_points(i32 count) { return count == 7 ? 1000 : count * 100; }

static void space_level_end_step() {
  arcade_space_t& s = s_space;
  const i32 cells = s.cell_count < SPACE_TALLY_CAPACITY ? s.cell_count : SPACE_TALLY_CAPACITY;
  if (s.tick == 1) {
    for (space_beam_t& b : s.beams) b.active = 0;
    space_thrust_stop();
    // Starting from 5, the levels go 8, 11 and so on; 23 still passes the test, so the count ends
    // at 26.
    if (s.virus_start_count < 24) s.virus_start_count += 3;
    s.ship.controls_on = 0, s.ship.speed = 0;
    s.top_banner = 4, s.top_banner_ticks = 240;
    space_play("levelEnd", 1);
  }
  if (s.tick == 60) {
    for (i32 c = 0; c < cells; ++c) s.tally_counts[c] = 0;
    // The entries run in groups of seven, so r / 7 is the cell's number.
    for (i32 r = 0; r < 7 * cells; ++r) s.tally_counts[r / 7] += s.walls[r].alive ? 1 : 0;
  } else if (s.tick > 60) {
    if (s.tick % 40 == 0 && s.tally_done < cells) {
      // Setting the clock back to 61 brings the next multiple of 40, tick 80, round after 19 more
      // ticks, one cell at a time. When the cells are done the clock runs on to 240.
      s.tick = 61;
      const i32 n = s.tally_counts[s.tally_done];
      if (n == 0) {
        space_play("tally_bad", 1);
      } else {
        space_play("tally_good", 1);
        s.score += space_cell_points(n);
      }
      s.tally_done += 1;
    }
    space_cover(1, color_rgba(0, 0, 0, 220));
    // Centres the row on 240 with 50 pixels per cell: four cells start at 140.
    const i32 left = 240 - (cells * 50) / 2;
    const i32 shadow = space_sprite("tally_shadow"), first = space_sprite("tally_00");
    static const f32 red[4] = {0, 255, 0.25f, 0}, green[4] = {0, 255, 0.5f, 0.5f}, blue[4] = {0, 255, 0.75f, 0.25f};
    for (i32 i = 0; i < s.tally_done && i < cells; ++i) {
      const f32 x = (f32)(left + 50 * i);
      const i32 n = s.tally_counts[i];
      space_draw_corner(shadow, 0, x + 5, 175, 0, 0xFFFFFFFF);
      // The count picks the picture by its distance from the first one. A failed lookup stays at
      // -1 rather than becoming some other sprite.
      space_draw_corner(first < 0 ? -1 : first + n, 0, x + 6, 176, 0, 0xFFFFFFFF);
      char text[16];
      snprintf(text, sizeof text, "%d", space_cell_points(n));
      space_text(x + 25, 220, 1, 0, 0, n == 7 ? space_cycle_colour(red, green, blue) : 0xFFFFFFFF, text);
    }
  }
  if (s.tick >= 240) {
    arcade_space_reset_viruses();
    s.tick = 0, s.tally_done = 0, s.level_up_pending = 1;
    space_start_wipe(SPACE_PLAY);
    // Set directly, so the next level is laid out on its tick 1 while the wipe is still closing.
    // The wipe then brings in play and raises the level.
    s.state = SPACE_NEXT_LEVEL;
  }
}

static void space_ship_lost_step() {
  arcade_space_t& s = s_space;
  // The state stays here until the wipe is half done, with tick counting from 0 again. Without
  // this return tick 30 would come round and take a second life.
  if (s.wipe_active) return;
  if (s.tick <= 1) {
    space_thrust_stop();
    s.shake = 1, s.ship.controls_on = 0, s.ship.speed = 0;
    music_stop();
    space_play("stinger", 1);
  }
  // Flashes the screen on ticks 5, 10, 15, 20 and 25.
  if (s.tick >= 2 && s.tick <= 29 && s.tick % 5 == 0) space_cover(3, color_rgba(255, 0, 60, 255));
  if (s.tick == 30) {
    s.ship.visible = 0, s.ship.speed = 0;
    arcade_space_release_stuck_viruses();
    s.lives -= 1;
    space_play("shipExplode", 1);
    const space_burst_t explosion = {0, 25, 0.9f, color_rgba(255, 255, 255, 255), 100, 500};
    for (i32 n = 0; n < 500; ++n) space_particle_spawn(240, 135, explosion);
  }
  if (s.tick > 250) {
    s.tick = 0;
    if (s.lives > 0) {
      s.ship.energy = 100, s.ship.max_energy = 100;
      space_start_wipe(SPACE_PLAY);
    } else {
      space_start_wipe(SPACE_GAME_OVER);
    }
  }
}

static void space_game_over_step() {
  arcade_space_t& s = s_space;
  space_cover(1, color_rgba(0, 0, 0, 255));
  space_text(240, 135, 1, 0, 0, 0xFFFFFFFF, "GAME OVER");
  // An equal score passes too, so the message stays after high_score has been raised to it.
  if (s.score >= s.high_score) {
    static const f32 red[4] = {100, 255, 0.5f, 0}, green[4] = {100, 255, 0.25f, 1}, blue[4] = {100, 255, 1, 2};
    char text[40];
    snprintf(text, sizeof text, "%s%d", "NEW HI SCORE!\n\n", s.score);
    space_text(240, 160, 1, 0, 0, space_cycle_colour(red, green, blue), text);
    s.high_score = s.score;
    arcade_submit_score(ARCADE_GAME_SPACE, s.score);
    space_text(240, 159, 1, 0, 0, space_cycle_colour(red, green, blue), text);
  }
  // The clock was zeroed when the wipe began and stands at 60 when this state arrives, so the
  // screen lasts about 180 ticks. arcade_space_init reads the best score back, so the submission
  // has to come first.
  if (s.tick > 240) {
    arcade_space_init();
    s.tick = 0, s.state = SPACE_TITLE;
  }
}

void space_state_step(const player_t* player) {
  arcade_space_t& s = s_space;
  switch (s.state) {
    case SPACE_TITLE: space_title_step(player); break;
    case SPACE_LEVEL_END: space_level_end_step(); break;
    case SPACE_SETUP:
      arcade_space_setup_playfield();
      s.state = SPACE_PLAY;
      break;
    case SPACE_SHIP_LOST: space_ship_lost_step(); break;
    case SPACE_NEXT_LEVEL:
      // Tick 1 comes once, so the new level is laid out a single time.
      if (s.tick == 1) arcade_space_setup_playfield();
      break;
    case SPACE_GAME_OVER: space_game_over_step(); break;
    default: break;
  }
}
