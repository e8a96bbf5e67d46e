// The button-mash prompt's states, presses, result and stream. It runs from
// the HUD's update also while the HUD row is hidden; its random offsets,
// jitters and bolts draw the game's random numbers in a fixed order, so a
// replay of the same presses gives the same state.
#include "hud/mash_prompt.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/color.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "fx/fx_random.h"
#include "hud/hud.h"
#include "online/rollback_sound.h"
#include "hud/hud_state.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/rich_text.h"

// Runs a timed button-mash contest round a target point: hud_mash_start arms it, hud_mash_press
// counts each slot's presses, and hud_mash_update, called once per tick, moves the states along
// and draws them. All of it works on the one record s_mash, where mash_count above 0 means a
// prompt is running. The states go intro, gathering, mashing, result and outro, and the result
// comes early once the last joined player finishes. The callback hears the number of completed
// slots on mashing ticks and once more, marked final, when the result ends. Streaming works on a
// caller's copy of the record, which replaces s_mash only after its checks pass.
mash_prompt_t s_mash;

// Names the same run of fields that mash_prompt_serialize streams with STATE_SYNC_RUN, so a change
// to the fields between these two has to keep both in step.
STATE_RUN_BYTES(mash_prompt_t, mash_shake, mash_duration, 16);

namespace {

const f32 k_ring_radius = 60.0f, k_ring_thickness = 25.0f;
// Alpha is the top byte and red the low one; k_green is about half transparent.
const u32 k_white = 0xFFFFFFFFu, k_green = 0x8046B646u, k_black = 0xFF000000u;
const u32 k_font = 13;  // "fonts/futile-14-32.fnt"
const f32 k_degrees = 3.14159265f / 180.0f;

// The per-tick shape of each player's sector: landed, unless gathering or the outro moves it.
struct mash_rings_t {
  // Indexed by position among the joined players, not by slot: with slots 0 and 2 joined, slot 2's
  // sector is at index 1.
  f32 radius[MASH_SLOTS], thickness[MASH_SLOTS];
};

// What the draw calls of one update share. The shake is applied once per update, so all arcs move
// together, while the cross, the hints and the spotlight circle stay on the unshaken target.
struct mash_draw_t {
  u32 queue;
  u16 spotlight;  // the circle mask, clear around the target
  vec2 centre;    // shaken
};

void arc(const mash_draw_t& d, u16 depth, f32 inner, f32 start, f32 sweep, i32 segments, f32 thickness, u8 filled,
         u32 inner_colour, u32 outer_colour) {
  draw_arc(d.queue, depth, d.centre.x, d.centre.y, inner, start, sweep, segments, thickness, filled, inner_colour,
           outer_colour);
}

// The whole screen darkened but for the circle round the target.
void darken(const mash_draw_t& d, f32 alpha) {
  // The clamp comes before the shift because only eight bits fit there: 300 would lose its top bit
  // and come out as alpha 44.
  const u32 a = (u32)(alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha);
  draw_rect_outline(d.queue, d.spotlight, 510, 0.0f, 0.0f, 480.0f, 270.0f, 1, a << 24);
}

// Works on a clone so that the shared circle mask keeps its own uniforms. It is asked for on every
// update, so the clear circle follows a target moved by hud_mash_set_target. Without a renderer or
// a free clone the shared material is used as it is.
u16 spotlight_material() {
  const u16 none = (u16)FX_MATERIAL_CIRCLE_MASK;
  if (!s_app.renderer) return none;
  const i32 clone = material_clone(s_app.renderer, FX_MATERIAL_CIRCLE_MASK);
  if (clone < 0) return none;
  material_t* m = material_get(s_app.renderer, (u32)clone);
  material_set_vec2(m, "u_center", s_mash.mash_center.x, s_mash.mash_center.y);
  material_set_float(m, "u_radius", k_ring_radius);
  material_set_float(m, "u_invert", 1.0f);
  return (u16)clone;
}

// Rich text in the prompt's font, centred on `at` both ways.
void text(u32 queue, u16 material, u16 depth, vec2 at, f32 scale, const char* line, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  const font_t* font = s_draw.renderer ? font_get(s_draw.renderer, k_font) : nullptr;
  if (!list || !font) return;
  text_style_t style;
  text_style_init(&style);
  style.text = line;
  style.font = font;
  style.position = at;
  style.size = vec2{480.0f, 0.0f};
  style.pivot = vec2{0.5f, 0.0f};
  style.scale = vec2{scale, scale};
  style.color = colour;
  style.align_x = 1;
  style.align_y = 1;
  style.wrap = 0;
  text_draw_push(list, material, depth, &style);
}

// A completed sector's place in the finishing order, outlined in black.
void order_number(u32 queue, vec2 at, i32 order, u32 colour) {
  char line[16];
  snprintf(line, sizeof line, "%d", order);
  static const f32 k_outline[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  // Four black copies, one pixel off to each side, at depth 491, behind the coloured number at
  // 490.
  for (const auto& o : k_outline) text(queue, 1, 491, vec2{at.x + o[0], at.y + o[1]}, 1.0f, line, k_black);
  text(queue, 1, 490, at, 1.0f, line, colour);
}

// The mashing state's hints: the attack prompt under the target with a button
// that blinks pressed (fast at first, then slower), and the attack's own glyph
// popping at the target until someone has pressed a few times.
void hints(u32 queue) {
  const u32 t = s_mash.mash_ticks;
  const char* prompt = locale_get("str_attack_prompt");
  const char* form = "{arcade_button_red} %s";
  // Half the tick count flips parity every two ticks: the button is down on ticks 0-1, up on 2-3.
  // From tick 60 a fifth of it is used, so it is down on 60-64 and up on 65-69.
  if (t < 60 && (u32)((f32)t * 0.5f) % 2 == 0) form = "{arcade_button_yellow_down} <color=FFCCCCCC>%s</color>";
  if (t >= 60 && (u32)((f32)t * 0.2f) % 2 == 0) form = "{arcade_button_red_down} <color=FFCCCCCC>%s</color>";
  char line[256];
  // The format is not a literal here, so every form must hold exactly one %s. A longer translation
  // is cut to fit the buffer.
  snprintf(line, sizeof line, form, prompt);
  const f32 pulse = 1.05f + 0.05f * sinf((f32)s_game.frame / 60.0f * 6.28318531f);
  const vec2 c = s_mash.mash_center;
  text(queue, 1, 490, vec2{c.x, c.y + 105.0f}, pulse, line, k_white);
  i32 most = 0;
  for (i32 presses : s_mash.mash_presses) most = presses > most ? presses : most;
  // The fifth press by any one player removes the big glyph for everybody; the prompt below the
  // target stays.
  if (most > 4) return;
  const u32 beat = t % 15;
  // Each 15-tick beat starts at double size and shrinks to about 1.0 by its last tick. The beat's
  // first tick uses material 12, the solid colour flash.
  const f32 pop = 2.0f - sinf((f32)beat / 15.0f * 3.14159265f * 0.5f);
  text(queue, beat == 0 ? 12 : 2, 490, c, pop, "{game_attack}", k_white);
}

// Two bracket arcs round the centre.
void brackets(const mash_draw_t& d, f32 inner, f32 rotation, u32 colour) {
  // 495 is 315 plus half a turn, so the two quarter arcs face each other, right and left of the
  // centre at rotation 0.
  for (f32 start : {315.0f, 495.0f}) arc(d, 501, inner, rotation + start, 90.0f, 10, 8.0f, 1, colour, colour);
}

struct mash_players_t {
  i32 n;
  i32 slots[MASH_SLOTS];  // the joined slots in slot order
};

// Counted afresh on each call, so the sectors are divided anew as soon as the set of joined slots
// changes.
mash_players_t joined_players() {
  mash_players_t p = {};
  for (i32 slot = 0; slot < (i32)MASH_SLOTS && slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].joined) p.slots[p.n++] = slot;
  }
  return p;
}

// For one-shot sounds only: the voice is dropped, so nothing can stop it later. The lightning loop
// calls sound_play itself because its voice must be kept.
void play(const char* name) { sound_play(sound_find(name), nullptr); }

// Every slot's record cleared: a record without a prompt holds no presses,
// as the state's reader expects of it.
void slots_clear() {
  memset(s_mash.mash_presses, 0, sizeof s_mash.mash_presses);
  memset(s_mash.mash_done_order, 0, sizeof s_mash.mash_done_order);
  memset(s_mash.mash_flash, 0, sizeof s_mash.mash_flash);
}

// Returns the record to "no prompt": with mash_count at 0 hud_mash_update does nothing. Joining,
// closed by hud_mash_start, opens again.
void end_prompt() {
  const vec2 none = {0.0f, 0.0f};
  slots_clear();
  s_mash.mash_count = 0;
  s_mash.mash_callback = nullptr;
  s_mash.mash_shake = 0.0f;
  s_mash.mash_state = s_mash.mash_ticks = s_mash.mash_duration = 0;
  s_mash.mash_loop_voice = 0;
  s_mash.mash_center = none;
  players_set_join_allowed(1);
}

// Equality is enough because hud_mash_press stops at the count. With no prompt 0 equals 0, so
// hud_mash_completed tests mash_count first.
bool complete(i32 slot) { return s_mash.mash_presses[slot] == s_mash.mash_count; }

// Restarts the state's clock. A caller that returns right afterwards leaves tick 0 to the next
// update; one that falls through handles tick 0 in the same update.
void enter(u32 state) {
  s_mash.mash_state = state;
  s_mash.mash_ticks = 0;
}

// One lightning bolt from the sector's centre towards its ring.
void hud_mash_burst(f32 heading, u32 segments, vec2 from, vec2 to, i32 colour) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = (i32)from.x, d.start_y = (i32)from.y;
  d.target_x = (i32)to.x, d.target_y = (i32)to.y;
  d.core_colour = 0xFFFFFFFF;
  // The range is tested here because hud_hero_colour answers red for an unknown colour; such a
  // bolt glows grey instead.
  d.glow_colour_1 = colour >= 0 && colour < (i32)PLAYER_COLOUR_COUNT ? hud_hero_colour(colour) : 0xFFC0C0C0;
  d.glow_colour_2 = math_color_lerp(d.glow_colour_1, 0xFF000000, 0.5f);
  d.segment_count = segments;
  d.heading = heading;
  // Lengths of 5-10, then widths of 1-3. Both come from the game's random numbers, so the order of
  // these two lines is part of the replayed sequence.
  d.segment_length = (f32)(5 + game_rand() % 6);
  d.width = (f32)(1 + game_rand() % 3);
  d.jaggedness = 0.75f;
  d.thin_min = 0.0f, d.thin_range = 0.1f;
  d.start_taper = d.end_taper = 2;
  d.delay = 2, d.fade = 6, d.glow_layers = 2;
  fx_burst_spawn(3, 1, 506, &d);
}

// The players' sectors: completion, drawing and the bolts of the completed
// ones. Answers false when the last player just finished and the result
// starts at once.
bool sectors(const mash_players_t& players, const mash_rings_t& rings, const mash_draw_t& d) {
  // The caller has already ended the prompt if nobody is joined, so n is at least 1 here. Two
  // players get 180 degrees each, less a gap of 10, so sweeps of 170 starting at 275 and 455.
  const f32 sector = 360.0f / (f32)players.n, gap = players.n > 1 ? 10.0f : 0.0f;
  const i32 k = 60 / players.n;
  const bool blink = (s_mash.mash_ticks / 2) % 2 == 0;
  for (i32 p = 0; p < players.n; ++p) {
    const i32 slot = players.slots[p];
    const f32 start = 270.0f + (f32)p * sector + gap * 0.5f, sweep = sector - gap;
    const f32 radius = rings.radius[p], base = rings.thickness[p];
    const f32 q = (f32)s_mash.mash_presses[slot] / (f32)s_mash.mash_count;
    const f32 flash = (f32)s_mash.mash_flash[slot] / 3.0f;
    const u32 hero = hud_hero_colour((i32)s_players[slot].colour);
    const u32 c1 = math_color_lerp(hero, k_white, 0.5f), c2 = math_color_lerp(0x00FFFFFF, 0x80FFFFFF, flash);
    const u32 c3 = (math_color_lerp(hero, k_white, flash) & 0x00FFFFFF) | 0xC0000000u;
    const bool done = complete(slot);
    // Completion is noticed here rather than in hud_mash_press, and a nonzero order makes it
    // happen once per slot. If two players finish between the same two updates, the lower slot
    // takes the better place.
    if (done && s_mash.mash_done_order[slot] == 0) {
      play("sfx_ui_lightning_attack_start");
      if (!s_mash.mash_loop_voice) s_mash.mash_loop_voice = sound_play(sound_find("sfx_ui_lightning_attack_loop"), nullptr);
      i32 finished = 0;
      for (i32 order : s_mash.mash_done_order) finished += order != 0;
      s_mash.mash_done_order[slot] = 1 + finished;
      // The last finisher cuts the mashing time short. Answering false makes the update return
      // before it advances the tick, so the next one sees the result's tick 0, where its sound and
      // ring start.
      if (s_mash.mash_done_order[slot] == players.n) {
        enter(MASH_RESULT);
        return false;
      }
    }
    if (done && players.n > 1) {
      const f32 middle = (start + sweep * 0.5f) * k_degrees;
      const vec2 at = {d.centre.x + cosf(middle) * (radius + 50.0f), d.centre.y + sinf(middle) * (radius + 50.0f)};
      order_number(d.queue, at, s_mash.mash_done_order[slot], blink ? k_white : c3);
    }
    // One draw serves all the arcs below, so fill and outlines agree on the edge. It is drawn even
    // at q = 0, where it changes nothing visible but still advances the random sequence.
    const f32 jitter = base + q * 5.0f * game_randf();
    arc(d, 505, radius, start, sweep, k, jitter, 1, 0x40000000, 0x40000000);
    if (!done) arc(d, 504, radius, start, sweep, k, 175.0f, 1, c2, 0x00FFFFFF);
    const u32 progress = done && blink ? k_white : c3;
    arc(d, 503, radius, start, sweep, k, q * jitter, 1, progress, progress);
    const i32 m = (i32)(q * base);
    // An outline that runs outward through the filled part: at half the presses and thickness 25,
    // m is 12 and it steps from 0 to 11. The test on m also keeps the remainder from dividing by
    // zero.
    if (!done && m > 0) arc(d, 502, radius, start, sweep, k, (f32)(s_game.frame % (u32)m), 0, c1, c1);
    arc(d, 501, radius, start, sweep, k, q * jitter, 0, k_white, k_white);
    arc(d, 500, radius, start, sweep, k, jitter, 0, hero, hero);
    if (!done || s_mash.mash_state >= MASH_OUTRO) continue;
    // Drawn before the every-fourth-tick test, so a completed sector uses up this random number on
    // every tick; moving it below the test would shift all later draws.
    const u32 segments = (u32)(30.0f + 20.0f * game_randf());
    if (s_mash.mash_ticks % 4 != 0) continue;
    arc(d, 504, radius, start, sweep, k, 175.0f, 1, 0x80FFFFFF, 0x00FFFFFF);
    const vec2 from = {truncf(d.centre.x), truncf(d.centre.y)};
    // About ten bolts in total are shared out: three players get three per completed sector.
    for (i32 b = 0; b < 10 / players.n; ++b) {
      const f32 angle = start + sweep * game_randf();
      const f32 dist = radius + base * game_randf();
      const f32 rad = angle * k_degrees;
      const vec2 to = {truncf(from.x + cosf(rad) * dist), truncf(from.y + sinf(rad) * dist)};
      // Up to 45 degrees either side of straight outward.
      const f32 heading = angle + 90.0f * game_randf() - 45.0f;
      hud_mash_burst(heading, segments, from, to, (i32)s_players[slot].colour);
    }
  }
  return true;
}

}  // namespace

i32 hud_mash_completed() {
  i32 c = 0;
  for (i32 slot = 0; slot < (i32)MASH_SLOTS; ++slot) c += s_mash.mash_count > 0 && complete(slot);
  return c;
}

// Difficulty 0 needs one finisher, the others need as many as there are joined players: one done
// out of three wins at 0 and fails at 1.
bool hud_mash_succeeded() {
  const i32 c = hud_mash_completed();
  return s_game.difficulty == 0 ? c >= 1 : c == joined_players().n;
}

void hud_mash_start(i32 count, vec2 center, mash_callback_t callback) {
  s_mash.mash_center = center;
  s_mash.mash_count = count;
  s_mash.mash_callback = callback;
  s_mash.reserved = 0;
  s_mash.mash_shake = 0.0f;
  s_mash.mash_state = s_mash.mash_ticks = 0;
  s_mash.mash_loop_voice = 0;
  // Ticks allowed per required press: 20 presses give 300 ticks at difficulty 0, 200 at 1 and 140
  // at 2 or 3.
  const i32 per_press = s_game.difficulty == 1 ? 10 : s_game.difficulty == 2 || s_game.difficulty == 3 ? 7 : 15;
  s_mash.mash_duration = count > 0 ? (u32)(count * per_press) : 0;
  slots_clear();
  // A count below 1 leaves a cleared record that never runs, with joining open.
  if (count < 1) {
    players_set_join_allowed(1);
    return;
  }
  play("sfx_mash_attack_start");
  players_set_join_allowed(0);
}

void hud_mash_set_target(vec2 center) { s_mash.mash_center = center; }

void hud_mash_press(i32 slot) {
  // Presses count only in the mashing state, so the tally is fixed once the result begins.
  if (slot < 0 || slot >= (i32)MASH_SLOTS || s_mash.mash_state != MASH_MASHING) return;
  const i32 presses = s_mash.mash_presses[slot];
  if (presses >= s_mash.mash_count) return;
  // The pitch rises with the presses made so far; a count of 1 keeps it at 1.
  sound_override_t o;
  sound_override_init(&o);
  // With a count of 11 the first press plays at 0.9 and the last at 1.9.
  o.pitch = s_mash.mash_count > 1 ? (f32)(presses - 1) / (f32)(s_mash.mash_count - 1) + 1.0f : 1.0f;
  sound_play(sound_find("sfx_ui_attack_mash"), &o);
  // Shown as 3/3, 2/3 and 1/3 over the next three updates, which draw the sectors before they
  // count it down.
  s_mash.mash_flash[slot] = 3;
  s_mash.mash_presses[slot] = presses + 1;
}

// The state blocks stand in the order the states follow, so an `enter` without a return runs
// straight on into the next block and no tick goes undrawn between intro, gathering and mashing.
void hud_mash_update(u32 queue) {
  if (s_mash.mash_count < 1) return;
  const mash_players_t players = joined_players();
  if (players.n == 0) {
    end_prompt();
    return;
  }
  mash_draw_t d = {queue, 0, s_mash.mash_center};
  const f32 a = s_mash.mash_shake;
  // Two random numbers are taken even when the shake is 0, so the sequence does not depend on it.
  // The offset lies within the shake's size either way.
  d.centre.x += (f32)game_rand() / 32767.0f * 2.0f * a - a;
  d.centre.y += (f32)game_rand() / 32767.0f * 2.0f * a - a;
  s_mash.mash_shake *= 0.95f;
  // Without the cut-off the decay would never quite end; a shake of 4 is gone after 28 updates.
  if (s_mash.mash_shake < 1.0f) s_mash.mash_shake = 0.0f;
  d.spotlight = spotlight_material();
  mash_rings_t rings;
  for (i32 p = 0; p < (i32)MASH_SLOTS; ++p) rings.radius[p] = k_ring_radius, rings.thickness[p] = k_ring_thickness;

  if (s_mash.mash_state == MASH_INTRO) {
    if (s_mash.mash_ticks <= 40) {
      const f32 t = (f32)s_mash.mash_ticks;
      const f32 rotation = math_ease_clamped(t, 0.0f, 40.0f, 0.0f, 360.0f, MATH_EASE_SINE_IN);
      // Ends at radius 30 after one full turn, exactly where the standing brackets of the later
      // states are drawn.
      const f32 radius = math_ease_clamped(t, 0.0f, 40.0f, 300.0f, 30.0f, MATH_EASE_SINE_IN);
      brackets(d, radius, rotation, s_mash.mash_ticks % 2 == 0 ? k_white : k_green);
    } else {
      enter(MASH_GATHERING);
    }
  }
  if (s_mash.mash_state == MASH_GATHERING) {
    // Sector p flies in from tick 10p to 10p + 20, so the last one lands on tick 10(n + 1): two
    // players land on ticks 20 and 30.
    if (s_mash.mash_ticks <= (u32)(players.n + 1) * 10) {
      const f32 t = (f32)s_mash.mash_ticks;
      darken(d, math_remap_clamped(t, 0.0f, 20.0f, 0.0f, 128.0f));
      for (i32 p = 0; p < players.n; ++p) {
        const f32 from = 10.0f * (f32)p;
        rings.radius[p] = math_ease_clamped(t, from, from + 20.0f, 480.0f, k_ring_radius, MATH_EASE_SINE_IN);
        if (s_mash.mash_ticks == (u32)(20 + 10 * p)) s_mash.mash_shake = 4.0f;  // the sector lands
      }
    } else {
      enter(MASH_MASHING);
    }
  }
  if (s_mash.mash_state == MASH_MASHING) {
    if (s_mash.mash_ticks >= s_mash.mash_duration) {
      // Returns with the clock at 0, so the next update starts the result from its first tick.
      enter(MASH_RESULT);
      return;
    }
    darken(d, 128.0f);
    // The green arc shows the share of time used up. The duration cannot be 0 here, as the tick
    // has just been found below it.
    arc(d, 501, 50.0f, 270.0f, (f32)s_mash.mash_ticks * 360.0f / (f32)s_mash.mash_duration, 30, 5.0f, 1, k_green,
        k_green);
  }
  if (s_mash.mash_state == MASH_RESULT) {
    if (s_mash.mash_ticks == 0) {
      if (hud_mash_succeeded()) {
        play("sfx_mash_attack_success");
        fx_tween_t ring = {};
        ring.start_x = ring.end_x = d.centre.x;
        ring.start_z = ring.end_z = d.centre.y;
        ring.start_color = ring.end_color = k_white;
        ring.start_radius = rings.radius[0], ring.end_radius = 480.0f;
        ring.start_width = 25.0f, ring.end_width = 0.0f;
        ring.render_queue = 3, ring.depth = 100, ring.material = 3, ring.ease = 0, ring.duration = 30;
        ring.sides = 30;
        fx_tween_spawn(&ring);
      } else {
        play("sfx_mash_attack_fail");
      }
    }
    if (s_mash.mash_ticks < 60) {
      darken(d, 128.0f);
      // A hue of the effects' own numbers: a picture only, outside the game state.
      const u32 colour = color_hsv_to_rgb((u32)(fx_rand() % 255) | 0xFFFFFF00u);
      arc(d, 500, 50.0f, 270.0f, 360.0f, 30, 5.0f, 1, colour, colour);
    } else {
      // The final call, marked by the 1; the calls while mashing pass 0. It comes before the outro
      // is entered.
      if (s_mash.mash_callback) s_mash.mash_callback(hud_mash_completed(), 1);
      enter(MASH_OUTRO);
      // The bolts stop here too, as sectors spawns none from the outro on.
      sound_stop(s_mash.mash_loop_voice);
    }
  }
  if (s_mash.mash_state == MASH_OUTRO) {
    if (s_mash.mash_ticks >= 20) {
      end_prompt();
      return;
    }
    const f32 t = (f32)s_mash.mash_ticks;
    darken(d, math_remap_clamped(t, 0.0f, 20.0f, 128.0f, 0.0f));
    // Success sends the sectors out to radius 480; failure shrinks them into the target.
    const bool success = hud_mash_succeeded();
    for (i32 p = 0; p < players.n; ++p) {
      if (success) {
        rings.radius[p] = math_ease_clamped(t, 0.0f, 20.0f, 60.0f, 480.0f, MATH_EASE_QUAD_IN);
      } else {
        rings.thickness[p] = math_ease_clamped(t, 0.0f, 20.0f, 25.0f, 0.0f, MATH_EASE_QUAD_IN);
        rings.radius[p] = math_ease_clamped(t, 0.0f, 20.0f, 60.0f, 0.0f, MATH_EASE_QUAD_IN);
      }
    }
  }
  if (s_mash.mash_state >= MASH_GATHERING && s_mash.mash_state <= MASH_RESULT) {
    const f32 x = s_mash.mash_center.x, y = s_mash.mash_center.y;
    draw_line(queue, 1, 500, x - 4.5f, y, x + 4.5f, y, 1.0f, k_white);
    draw_line(queue, 1, 500, x, y - 4.5f, x, y + 4.5f, 1.0f, k_white);
    const bool light = (s_mash.mash_ticks / 2) % 2 == 0;
    brackets(d, 30.0f, 0.0f, light ? math_color_lerp(k_green, k_white, 0.2f) : k_green);
  }
  if (s_mash.mash_state >= MASH_GATHERING) {
    if (!sectors(players, rings, d)) return;
    for (i32& flash : s_mash.mash_flash) flash -= flash > 0;
    if (s_mash.mash_state == MASH_MASHING) {
      if (s_mash.mash_callback) s_mash.mash_callback(hud_mash_completed(), 0);
      hints(queue);
    }
  }
  // Skipped by the early returns above, which is what lets a freshly entered state keep its tick
  // 0.
  ++s_mash.mash_ticks;
}

// Must run before the loaded record replaces s_mash, because it needs the voice playing now as
// well as the loaded one to settle which voice the loop goes on with.
void mash_prompt_carry_voice(mash_prompt_t* loaded) {
  // The lightning loop plays from the first completed slot to the end of the result.
  bool loop = loaded->mash_count > 0 && loaded->mash_state <= MASH_RESULT;
  i32 finished = 0;
  for (i32 order : loaded->mash_done_order) finished += order != 0;
  loop = loop && finished > 0;
  const u64 carried = rollback_kept_voice(loaded->mash_loop_voice);
  loaded->mash_loop_voice = sound_kept_loop_after_load(s_mash.mash_loop_voice, carried, loop,
                                                       sound_find("sfx_ui_lightning_attack_loop"), nullptr);
}

// The same calls write and read, so their order is the stream's layout. A read fills only `m`;
// hud_globals_serialize takes it over once the whole section has passed.
void mash_prompt_serialize(state_stream_t* s, mash_prompt_t* m) {
  state_sync(s, &m->mash_center, 8);
  state_sync_asset_ref(s, &m->mash_bar_sprite);
  state_sync_asset_ref(s, &m->mash_frame_sprite);
  // The loop's voice as a kept voice: online a virtual voice as it is, the
  // mixer's as 0 (see mash_prompt_carry_voice).
  rollback_kept_voice_sync(s, &m->mash_loop_voice);
  STATE_SYNC_RUN(s, m, mash_prompt_t, mash_shake, mash_duration);
  for (i32* values : {m->mash_presses, m->mash_done_order, m->mash_flash}) {
    state_sync_count(s, MASH_SLOTS);
    state_sync(s, values, (i32)(MASH_SLOTS * 4));
  }
  state_sync(s, &m->mash_count, 4);
  state_sync(s, &m->reserved, 4);
  callback_ptr_serialize(s, (state_callback_t*)&m->mash_callback, CALLBACK_KIND_MASH_DONE);
  if (!state_reading(s) || s->overflow) return;
  bool ok = m->mash_state <= MASH_OUTRO;
  // Presses above the count could never equal it, so that slot would never complete. Without a
  // prompt they must all be 0, which is why end_prompt and hud_mash_start clear the slots.
  for (i32 presses : m->mash_presses) ok = ok && presses >= 0 && presses <= (m->mash_count > 0 ? m->mash_count : 0);
  state_check(s, ok);
}
