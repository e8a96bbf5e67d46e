// The karate game's scene (dojo, power bar, score, table and material, the
// count-up and the flying pieces) and the level intro that slides a wedge,
// the logo, a preview of the material and the level's name over it.
#include <stdio.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/karate_game.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"

// Draws the playfield and the level intro from s_karate. karate_place_pieces fills the pieces for
// a level, and karate_scene_step then draws the room, bar and material, counts the score up and
// moves the pieces, which use the mat_sprite it has just chosen. karate_intro_step drives its
// pictures from one number, wedge_pos, which runs up for 130 ticks and back down. At the turn it
// restarts tick, and from then on it clears broken and sets the chop state.
static f32 karate_clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// A whole number 1.0 to 11.0 tenths apart: the landing sounds' speed.
static f32 karate_random_speed() { return 1 + 0.1f * (f32)(arcade_rand() % 101); }

// Fills as many pieces as the level's table entry says and leaves the rest of the array as it was.
// It raises weightless and pulsing and clears can_land but does not put them back, nor does it set
// landed or scale, so these must hold their start values before the call.
void karate_place_pieces() {
  arcade_karate_t& k = s_karate;
  const i32 slot = karate_level_slot(k.level);
  for (i32 i = 0; i < karate_level_pieces[slot]; ++i) {
    karate_piece_t& p = k.pieces[i];
    // Frames 2 to 5 are the fragments; the scene draws 0 for the whole material and 1 for the
    // broken one.
    p.frame = arcade_rand() % 4 + 2;
    p.x = 250, p.y = 219;
    p.vx = (f32)(arcade_rand() % 11 - 5);
    // Gives -10 to 3, so most pieces start upwards, since y grows downwards.
    p.vy = (f32)(arcade_rand() % 14 - 10);
    p.angle = (f32)(arcade_rand() % 11 - 5);
    p.floor_y = (f32)(arcade_rand() % 46 + 225);
    if (k.level == 2 && p.frame == 4) p.weightless = 1;
    if (k.level == 3) p.pulsing = 1;
    if (k.level == 5 || k.level == 7) p.can_land = 0;
    // The sideways speed also turns the piece, so a 0 would leave it neither drifting nor
    // spinning.
    if (p.vx == 0) p.vx = 1;
  }
}

static void karate_piece_step(karate_piece_t& p) {
  const arcade_karate_t& k = s_karate;
  karate_draw_centered(k.mat_sprite, p.frame, 1, p.x, p.y, p.angle, p.scale, 1, 0xFFFFFFFF);
  p.x += p.vx;
  p.y += p.vy;
  // A landed piece gets no gravity and no pulse, so it stays at rest at full size.
  if (!p.landed) {
    if (!p.weightless) p.vy += 0.1f;
    if (p.pulsing) p.scale = karate_osc(0.1f, 1, 0.5f);
  }
  p.angle += p.vx;
  // Testing landed here makes the landing sounds play once. A piece outside 60 to 425 falls on
  // until the scene drops it at y 300.
  if (p.y >= p.floor_y && p.x > 60 && p.x < 425 && !p.landed && !p.weightless && p.can_land) {
    p.vx = 0, p.vy = 0, p.landed = 1, p.scale = 1;
    karate_play("splat", 1, karate_random_speed());
    if (k.level == 3) karate_play("coinFall", 1, karate_random_speed());
  }
}

static void karate_score_count_up() {
  arcade_karate_t& k = s_karate;
  // An interval of 0 switches the count-up off, and it must be tested before the remainder, which
  // would otherwise divide by zero.
  if (k.score_shown >= k.score || k.count_interval == 0 || k.tick % k.count_interval != 0) return;
  karate_play("scoreBlip", 1, 1 + k.blip_pitch);
  k.blip_pitch += 0.01f;
  k.score_shown += 100;
  // Stops an overshoot when the gap is not a whole hundred: 2500 shown of 2550 becomes 2600, then
  // 2550.
  if (k.score_shown > k.score) k.score_shown = k.score;
}

void karate_scene_step() {
  arcade_karate_t& k = s_karate;
  const i32 base = karate_threshold(0);
  k.shake *= 0.5f;
  karate_draw(karate_sprite("dojo"), 0, 5, 0, 0, 0xFFFFFFFF);
  karate_draw(karate_sprite("bar_frame"), 0, 4, 100, -20, 0xFFFFFFFF);

  // Keeps the drawn zone's left edge between base + 140 and base + 220; stage 2 gives base + 180.
  // The bar below starts at 139, so its fill and the zone share one scale.
  const i32 zone_stage = k.stage < 0 ? 0 : k.stage > 4 ? 4 : k.stage;
  karate_rect((f32)(base + 140 + 20 * zone_stage), 15, 460, 43, 3, 3, 0xFFFF0000);
  if (k.power >= base + 20 * k.stage) {
    const u32 b = (u32)karate_osc(0, 255, 0.1f), g = (u32)karate_osc(0, 255, 0.1f), r = (u32)karate_osc(0, 255, 0.1f);
    karate_draw(karate_sprite("bar_power"), 0, 1, 330, 40, 0xFF000000u | b << 16 | g << 8 | r);
  }

  karate_draw_centered(karate_sprite("table"), 0, 4, 235, 245 + k.shake, 0, 1, 1, 0xFFFFFFFF);
  // While the intro runs and broken is still set, the previous level's broken material stays on
  // the table. karate_intro_step clears broken after its turn, when its two blocks span the
  // screen, so the swap is not seen.
  const i32 slot = k.intro_active && k.broken ? karate_level_slot(k.level - 1) : karate_level_slot(k.level);
  k.mat_sprite = karate_sprite(karate_level_sprites[slot]);
  const f32 w = sprite_get_size(KARATE_SPRITE_BANK, k.mat_sprite).x;
  const i32 lift = karate_level_lift[slot];
  const i32 frame = k.broken ? 1 : 0;
  karate_draw(k.mat_sprite, frame, 4, 240 - w * 0.5f, k.shake + 225 - (f32)lift, 0x64000000);
  karate_draw(k.mat_sprite, frame, 4, 240 - w * 0.5f, k.shake + 220 - (f32)lift, 0xFFFFFFFF);

  karate_score_count_up();
  char text[24];
  snprintf(text, sizeof text, "%i", k.score_shown);
  karate_text(KARATE_FONT_LARGE, 120, 20, 2, 3, 0xFF000000, text);
  karate_text(KARATE_FONT_LARGE, 118, 20, 2, 3, 0xFF00FFFF, text);

  const u32 flash = (u32)(k.set_flash & 255) << 24;
  const i32 marker = (i32)(k.set_power + 139);
  karate_rect((f32)marker, 12, (f32)(marker + 2), 47, 0, 1, flash);
  const i32 fill = k.power < 0 ? 0 : k.power > KARATE_OVERLOAD ? KARATE_OVERLOAD : k.power;
  karate_rect(139, 18, (f32)(139 + fill), 41, 4, 3, k.bar_colour);
  if (k.last_gain > 0) {
    snprintf(text, sizeof text, "%i", k.last_gain);
    karate_text(KARATE_FONT_SMALL, k.set_power + 120, 20, 2, 0, flash, text);
  }

  for (karate_piece_t& p : k.pieces) {
    // A piece at 300 or lower is neither drawn nor moved, which retires it until
    // karate_place_pieces sets its y again.
    if (p.y < 300) karate_piece_step(p);
  }
}

void karate_intro_step() {
  arcade_karate_t& k = s_karate;
  const i32 slot = karate_level_slot(k.level);
  // Each picture clamps this position to its own range, so it stops in place while the number runs
  // on. From 0 it reaches 3900 at tick 130 and is back at 0 at tick 260; the stretch beyond a
  // clamp is the time the picture holds still.
  f32 w = k.wedge_pos;
  i32 c = k.intro_tick;
  k.mat_sprite = karate_sprite(karate_level_sprites[slot]);
  karate_draw(karate_sprite("transWedge"), 0, 1, karate_osc(-5, 5, 2) + karate_clamp(w, 0, 250) - 339, 0, 0xFFFFFFFF);
  const f32 preview_x = (f32)karate_level_intro_dx[slot] + karate_clamp(w, 0, 350) - 339;
  if (k.mat_sprite >= 0) {
    draw_bank_sprite_rq3(KARATE_SPRITE_BANK, k.mat_sprite, 1, preview_x + karate_osc(-5, 5, 2), k.shake + 85, -10,
                         1, 1, 0, 0, 0x64000000);
    draw_bank_sprite_rq3(KARATE_SPRITE_BANK, k.mat_sprite, 1, preview_x + karate_osc(-5, 5, 2), k.shake + 80, -10,
                         1, 1, 0, 0, 0xFFFFFFFF);
  }
  // At position 0 the blocks lie at -1280 to -710, off the left edge. From 1280 on they lie at 0
  // to 570 and span the 480 wide screen.
  const i32 u = (i32)(karate_clamp(w, -300, 1280) - 1280);
  karate_rect((f32)u, 0, (f32)(u + 570), 150, 2, 1, 0xFF0990EF);
  karate_rect((f32)u, 150, (f32)(u + 570), 285, 2, 1, 0xFF000000);
  karate_draw(karate_sprite("kar_logo_wht"), 0, 2, karate_clamp(w, -300, 1610) - 1400, karate_osc(1, 5, 1) + 25,
              0xFF000000);
  if (c == 30) {
    karate_play("levelIntro", 1.5f, 1 + 0.025f * (f32)k.level);
  } else if (c > 60) {
    char text[64];
    snprintf(text, sizeof text, "LEVEL %i:\n %s", k.level, karate_level_titles[slot]);
    karate_text(KARATE_FONT_LARGE, karate_clamp(w, -500, 950) - 500, 200, 2, 1, 0xFFFFFFFF, text);
  }
  c += 1;
  k.intro_tick = c;
  if (c == 130) {
    // The increment below makes this 1 by the end of the call, so the ticks of play count from the
    // turn.
    k.tick = 0;
    w += 30;
  } else {
    if (c == 220) karate_play("gong", 0.75f, 1);
    if (c <= 130) {
      w += 30;
    } else {
      w -= 30;
      k.state = KARATE_CHOP;
      k.broken = 0;
    }
  }
  k.tick += 1;
  k.wedge_pos = w;
  if (w <= 0) k.intro_active = 0;
}
