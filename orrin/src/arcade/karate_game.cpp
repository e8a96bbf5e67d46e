// The karate game's record, level table, level reset and frame, with its
// title and chop states and the drawing helpers its other files share.
#include "arcade/karate_game.h"

#include <stdio.h>

#include "audio/wavebank.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "render2d/batch.h"

// Program start: level, stage and the count-up interval 1, every piece at rest.
static arcade_karate_t karate_program_start() {
  // Zeroing also selects the title, since KARATE_TITLE is 0.
  arcade_karate_t k = {};
  k.level = 1;
  k.stage = 1;
  k.count_interval = 1;
  k.chop_ok = 1;
  // A piece is idle from y = 300 down, so 400 parks it.
  for (karate_piece_t& p : k.pieces) p.y = 400, p.can_land = 1;
  return k;
}
arcade_karate_t s_karate = karate_program_start();

const char* const karate_level_titles[KARATE_LEVELS] = {
    "CARTON OF EGGS", "SACK OF FLOUR", "ROLL OF QUARTERS", "GIANT BALOGNA", "BILLIARD CUESTICKS",
    "TOY PIANO",      "LASER PRINTER", "SUSHI BOAT",       "TELEVISION",    "ANVIL"};
const char* const karate_level_sprites[KARATE_LEVELS] = {
    "mat_eggs_00",  "mat_flour_00",   "mat_quarters_00", "mat_balogna_00", "mat_sticks_00",
    "mat_piano_00", "mat_printer_00", "mat_sushi_00",    "mat_tv_00",      "mat_anvil_00"};
// The level tables are parallel: entry n of each describes the same level. Piece counts must stay
// within KARATE_PIECE_CAPACITY, 200.
const i32 karate_level_pieces[KARATE_LEVELS] = {50, 50, 20, 50, 50, 5, 50, 50, 50, 50};
// The highest threshold is 200 + 20 x 4 = 280, below the overload at 321, so each set can be won.
// A larger base narrows that gap.
const i32 karate_level_power[KARATE_LEVELS] = {40, 70, 100, 130, 160, 190, 200, 200, 180, 190};
const i32 karate_level_intro_dx[KARATE_LEVELS] = {0, 0, 0, 0, 0, 0, -60, 0, 0, -60};
const i32 karate_level_lift[KARATE_LEVELS] = {0, 0, 0, 0, 0, 0, 20, 0, 0, 0};

// Out-of-range levels take the nearest row: 0 gives index 0, 12 gives index 9.
i32 karate_level_slot(i32 level) { return level < 1 ? 0 : level > KARATE_LEVELS ? KARATE_LEVELS - 1 : level - 1; }

// Level 1 asks for 60, 80, 100 and 120 over its four sets. Stage 0 gives the bare base, which the
// pose code uses.
i32 karate_threshold(i32 stage) { return karate_level_power[karate_level_slot(s_karate.level)] + 20 * stage; }

// ---- drawing and sound helpers ----------------------------------------------------------

i32 karate_sprite(const char* name) { return (i32)sprite_bank_find(KARATE_SPRITE_BANK, name); }

void karate_draw(i32 base, i32 offset, u16 depth, f32 x, f32 y, u32 colour) {
  // Tested before the offset is added: -1 + 2 would otherwise pass as a real sprite, number 1.
  if (base < 0) return;
  draw_bank_sprite_rq3(KARATE_SPRITE_BANK, base + offset, depth, x, y, 0, 1, 1, 0, 0, colour);
}

void karate_draw_centered(i32 base, i32 offset, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y,
                          u32 colour) {
  if (base < 0) return;
  draw_bank_sprite_centered(3, KARATE_SPRITE_BANK, base + offset, 1, depth, x, y, angle, scale_x, scale_y, 0, 0,
                            colour);
}

void karate_rect(f32 x0, f32 y0, f32 x1, f32 y1, u16 depth, u16 material, u32 colour) {
  render_list_t* list = render_queue_get(3);
  if (!list) return;
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, material, 0, 0));
  if (c) *c = {(i32)x0, (i32)y0, (i32)x1, (i32)y1, 0, colour};
}

void karate_play(const char* name, f32 volume, f32 speed) {
  audio_bank_play(KARATE_WAVE_BANK, audio_bank_find(KARATE_WAVE_BANK, name), volume, 0, speed, 0);
}

void karate_text(i32 font, f32 x, f32 y, u8 halign, u16 depth, u32 colour, const char* text) {
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = (u32)font;
  t.position = {x, y};
  t.colour = colour;
  t.halign = halign;
  t.snap = 1;
  t.text = text;
  draw_text(3, 1, depth, &t);
}

f32 karate_osc(f32 min, f32 max, f32 period) { return math_oscillate_now(min, max, period, 0); }

// ---- level reset and frame --------------------------------------------------------------

void arcade_karate_reset_level(bool full) {
  arcade_karate_t& k = s_karate;
  for (karate_piece_t& p : k.pieces) {
    // Position x, angle, velocity and floor keep their old values, which do no harm while y marks
    // the piece idle.
    p.y = 400, p.scale = 1, p.landed = 0, p.weightless = 0, p.pulsing = 0, p.can_land = 1, p.frame = 0;
  }
  // Only the next-level step calls this without full, below level 10; the
  // bound keeps every table lookup in range for any other caller.
  k.level = k.level < KARATE_LEVELS ? k.level + 1 : KARATE_LEVELS;
  k.tick = 0, k.power = 0, k.last_gain = 0, k.blip_pitch = 0, k.wedge_pos = 0, k.intro_tick = 0;
  k.chop_ok = 1, k.stage = 1, k.chop_locked = 0, k.intro_active = 0;
  // set_power places the marker of the last set; 4000 lies far beyond the 321-pixel bar, so no
  // marker shows before the first set.
  k.man_drop = 0.5f, k.set_power = 4000;
  // Must come after the level step above, which it overrides. The high score is left alone.
  if (full) k.score = 0, k.score_shown = 0, k.level = 1;
}

void arcade_karate_frame(i32 queue, f32 dt, const player_t* player) {
  (void)queue, (void)dt;
  const bool press = player && player->pressed[PLAYER_ACTION_A];
  // Depth 100 puts the black background behind all the rest, since lower depths are drawn in
  // front.
  karate_rect(0, 0, 480, 270, 100, 1, 0xFF000000);
  switch (s_karate.state) {
    case KARATE_TITLE: karate_title_step(press); break;
    case KARATE_CHOP: karate_chop_step(press); break;
    case KARATE_WEAK:
    case KARATE_BROKEN:
    case KARATE_WORN_OUT:
    case KARATE_GAME_OVER:
    case KARATE_COMPLETE: karate_outcome_step(); break;
    default: break;
  }
  // Reads the state again after the step, so a chop decided in this frame already shows its new
  // state in the scene.
  if (s_karate.state > 0) karate_scene_step();
  if (s_karate.intro_active) {
    karate_intro_step();  // its last step is the tick's + 1
  } else {
    // Runs after the state's step, so a step that sets tick to 0 leaves 1 for the next frame.
    // While the intro runs the tick stands still.
    s_karate.tick += 1;
  }
}

// ---- title ------------------------------------------------------------------------------

static void karate_title_logo() {
  const i32 t = s_karate.tick;
  const i32 col = karate_sprite("kar_logo_col");
  const i32 wht = karate_sprite("kar_logo_wht");
  // The logo is a black shape up to tick 180, then the smash sounds on 181 with nothing drawn. It
  // flickers from 182 to 199, blanks on 200 and stays lit from 201. The tick passes 181 once, so
  // the sound plays once.
  if (t == 181) {
    karate_play("smash_good", 1, 1);
    return;
  }
  if (t == 200) return;
  if (t <= 180) {
    karate_draw_centered(col, 0, 2, 240, 135, 0, 1, 1, 0xFF000000);
  } else if (t >= 201 || karate_osc(0, 100, 0.25f) < 50) {
    karate_draw_centered(col, 0, 2, 240, 135, 0, 1, 1, 0xFFFFFFFF);
  }
  karate_draw_centered(wht, 0, 3, 240, 135 + karate_osc(1, 5, 1.0f), 0, 1, 1, 0xFFFF0000);
}

void karate_title_step(bool press) {
  arcade_karate_t& k = s_karate;
  // The swing runs from 0 to 100 and the text is drawn only in its lower half, which makes it
  // blink.
  if (karate_osc(0, 100, 0.5f) < 50) karate_text(KARATE_FONT_SMALL, 240, 210, 1, 3, 0xFF0000FF, "PRESS START!");
  karate_text(KARATE_FONT_SMALL, 240, 230, 1, 3, 0xFFFFFFFF, "1 CREDIT");
  karate_text(KARATE_FONT_SMALL, 240, 255, 1, 3, 0xFFFFFFFF, "(C) 1991 TAKEMURA AMUSEMENT CO.");
  char text[48];
  snprintf(text, sizeof text, "%s%d", "HI SCORE\n", k.high_score);
  karate_text(KARATE_FONT_SMALL, 240, 20, 1, 3, 0xFF00FF00, text);
  if (!k.intro_active) karate_title_logo();
  if (press && !k.intro_active) {
    // The reset has to come first because it clears intro_active. The frame tests that flag after
    // this step, so the intro starts in the same frame.
    arcade_karate_reset_level(true);
    k.intro_active = 1;
  }
}

// ---- chop -------------------------------------------------------------------------------

static void karate_chop_pose() {
  arcade_karate_t& k = s_karate;
  // With the bare base, b + 40 and b + 60 below equal the thresholds of stages 2 and 3. On level 1
  // the second pose therefore changes at power 80, as the bar reaches its threshold.
  const i32 b = karate_threshold(0);
  const char* sprite = nullptr;
  f32 bob = 0, shake = 0;
  switch (k.stage) {
    case 1: sprite = "man_00", bob = 2; break;
    case 2: k.power < b + 40 ? (sprite = "man_01", bob = 3) : (sprite = "man_02", bob = 5); break;
    case 3: sprite = "man_03", shake = k.power < b + 60 ? 1 : 2; break;
    case 4: sprite = "man_04", shake = 2; break;
    default: return;
  }
  k.man_sprite = karate_sprite(sprite);
  k.man_bob = bob;
  k.man_shake = shake;
}

// The fourth good set: the material breaks under a red flash.
static void karate_chop_break() {
  arcade_karate_t& k = s_karate;
  k.broken = 1;
  k.shake = 15;
  // Drawn at depth 0, in front of the scene, and for this frame only, because the state changes
  // below.
  karate_rect(0, 0, 480, 270, 0, 1, 0xFF0000FF);
  karate_place_pieces();
  k.tick = 0;
  k.state = KARATE_BROKEN;
}

static void karate_chop_set() {
  arcade_karate_t& k = s_karate;
  // Read before the stage moves on, so the press is judged against the set it belongs to.
  const i32 threshold = karate_threshold(k.stage);
  karate_play("powerSet", 1, 1 + 0.5f * (f32)k.stage);
  k.set_flash = 255;
  // Equality fails. On level 1, stage 1, the threshold is 60: a power of 60 ends the chop as weak,
  // while 61 scores 610 points and opens stage 2.
  if (k.power <= threshold) {
    k.chop_ok = 0, k.stage = 5, k.last_gain = 0, k.set_power = (f32)k.power;
  } else if (k.power <= KARATE_OVERLOAD) {
    k.score += 10 * k.power, k.last_gain = 10 * k.power, k.set_power = (f32)k.power, k.stage += 1;
  } else {
    k.chop_ok = 0, k.state = KARATE_WORN_OUT, k.tick = 0, k.last_gain = 0;
  }
  // Reached after a good set among the first three, and after an overload, which keeps its stage.
  // Either way the bar empties; the overload has already set its own state.
  if (k.stage < 5) {
    k.power = 0;
  } else if (!k.chop_ok) {
    // Stage 5 is reached both by a failed set and by the fourth good one; chop_ok tells them
    // apart.
    k.chop_locked = 1, k.tick = 0, k.state = KARATE_WEAK;
  } else {
    karate_chop_break();
  }
}

void karate_chop_step(bool press) {
  arcade_karate_t& k = s_karate;
  if (k.tick == 1) k.power = 0, k.count_interval = 1;
  karate_chop_pose();
  karate_draw(k.man_sprite, 0, 4, 130 + karate_osc(-k.man_shake, k.man_shake, 0.05f),
              20 + karate_osc(-k.man_bob, k.man_bob, 3.0f), 0xFFFFFFFF);
  if (!k.chop_locked) {
    // The wait applies once, before the first set, because the tick is not cleared between sets;
    // later sets charge at once. A press during the wait still counts and, with power at 0, fails
    // the set.
    if (k.tick > 200) {
      // Charging speeds up with level and stage: level 1, stage 1 gains 2 a tick and first beats
      // its threshold of 60 after 31 ticks, at 62. Level 10, stage 4 gains 14 a tick.
      k.power += k.level + k.stage;
      k.bar_colour = k.power < karate_threshold(k.stage) ? 0xFF00FF00 : 0xFF00FFFF;
      // Red overrides the other colours, even below the threshold: level 8, stage 4 needs more
      // than 280, but the bar turns red at 251.
      if (k.power > 250) k.bar_colour = 0xFF0000FF;
    }
    // Handled after charging, so the set is judged with this tick's gain included.
    if (press && !k.intro_active && k.stage >= 1 && k.stage <= 4) karate_chop_set();
  }
  // A set that has just decided the chop (a break at exactly 321 included) stands.
  if (k.state == KARATE_CHOP && k.power >= KARATE_OVERLOAD) k.chop_ok = 0, k.state = KARATE_WORN_OUT, k.tick = 0;
}
