// The HUD state block, its look-ups at start-up and its reset on every mode
// entry, and its per-tick update and drawing of the player frames: the go
// arrow, the hub slide, an empty slot's join prompt, a joining slot's
// hero-colour selection, a playing slot's frame with its meters, score and
// lives, and the game-over plate.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_sprites.h"
#include "hud/action_glyphs.h"
#include "hud/mash_prompt.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "level/level_events.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "text/font.h"
#include "text/rich_text.h"

namespace {

const u32 WHITE = 0xFFFFFFFFu;

// The hero colours (red in the low byte) and their names in sprite paths.
const u32 k_hero_colours[PLAYER_COLOUR_COUNT] = {0xFF2C3BEA, 0xFFEA595C, 0xFF6B6566,
                                                 0xFFEB62EC, 0xFF5BCAE7, 0xFF55C55D};
const char* const k_colour_names[PLAYER_COLOUR_COUNT] = {"red", "blue", "black", "pink", "yellow", "green"};

}  // namespace

u32 hud_hero_colour(i32 colour) { return k_hero_colours[colour >= 0 && colour < (i32)PLAYER_COLOUR_COUNT ? colour : 0]; }

namespace {

hud_state_t hud_start() {
  hud_state_t h = {};
  for (i32& mark : h.slot_mark) mark = -1;
  h.go_anim = -1;
  h.y = 7.0f;
  h.hud_frame_count = HUD_FRAMES_FEW;
  return h;
}

u32 colour_index(u32 colour) { return colour < PLAYER_COLOUR_COUNT ? colour : 0; }

void sprite_at(const sprite_t* sprite, f32 x, f32 y, u16 depth, u32 colour = WHITE, u8 flip = 0) {
  if (sprite) draw_sprite_simple(HUD_QUEUE, sprite, HUD_MATERIAL, depth, x, y, 0.0f, 1.0f, 1.0f, flip, colour);
}

// A sprite whose name is made from a pattern, looked up by name on the tick it shows.
sprite_t* sprite_named(const char* pattern, const char* colour, i32 n) {
  char name[256];
  snprintf(name, sizeof name, pattern, colour, n);
  return sprite_find_by_name(name);
}

i32 sprite_width(const sprite_t* sprite) { return sprite ? sprite->width : 0; }

bool colour_taken(i32 slot, i32 colour) {
  for (i32 other = 0; other < (i32)PLAYER_COUNT; ++other) {
    const player_t& p = s_players[other];
    if (other != slot && p.joined && p.device != PLAYER_DEVICE_NONE && (i32)p.colour == colour) return true;
  }
  return false;
}

// Returns the slot to its start-up empty state; the player count drops by one.
void slot_back_out(i32 slot) {
  player_t* p = &s_players[slot];
  memset(p, 0, sizeof *p);
  p->device = PLAYER_DEVICE_NONE;
  p->reserved_flag = 1;
  hud_slot_clear(slot);
  if (s_player_count > PLAYER_COUNT) s_player_count = PLAYER_COUNT;
  if (s_player_count > 0) --s_player_count;
}

// One tick of a joining slot's colour selection, drawn in its frame; false
// when the player backed out.
bool colour_selection(i32 slot) {
  player_t* p = &s_players[slot];
  const f32 fx = (f32)hud_frame_left(slot);
  sprite_at(sprite_named("hud/pframeactivations/%s/Sprites0001", k_colour_names[colour_index(p->colour)], 0), fx,
            s_hud.y, 510);
  char name[32];
  snprintf(name, sizeof name, "hud/selectionarrow_0%d", (i32)((f32)s_game.frame * 0.2f) % 3);
  if (const sprite_t* arrow = sprite_find_by_name(name)) {
    sprite_at(arrow, fx + 61.0f, s_hud.y + 5.0f, 505);
    sprite_at(arrow, fx + 3.0f, s_hud.y + 5.0f, 505, WHITE, 1);
  }
  p->colour = (u32)hud_free_colour(slot, (i32)p->colour, 0);
  if (s_hud.select_ticks[slot] > 0) {
    bool light = true;
    if (p->pressed[PLAYER_ACTION_LEFT]) {
      p->colour = (u32)hud_free_colour(slot, (i32)p->colour, -1);
    } else if (p->pressed[PLAYER_ACTION_RIGHT]) {
      p->colour = (u32)hud_free_colour(slot, (i32)p->colour, 1);
    } else if (p->accept_pressed) {
      player_clear_presses(slot);
      player_set_joined(slot, 1);
    } else if (p->back_pressed) {
      slot_back_out(slot);
      return false;
    } else {
      light = false;
    }
    if (light) player_update_light_color(slot, (i32)p->colour);
  }
  ++s_hud.select_ticks[slot];
  return true;
}

bool any_joining() {
  for (i32 slot = 0; slot < s_hud.hud_frame_count && slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].device != PLAYER_DEVICE_NONE && !s_players[slot].joined) return true;
  }
  return false;
}

void slide_to(i32 state) {
  s_hud.slide_state = state;
  s_hud.slide_ticks = 0;
}

// One tick of the hub slide: out while nobody is choosing, in when somebody is.
void hub_slide() {
  bool joining = any_joining();
  if (!joining && s_hud.slide_state == HUD_SLIDE_SHOWN) {
    slide_to(HUD_SLIDE_OUT);
  } else if (joining && s_hud.slide_state == HUD_SLIDE_HIDDEN) {
    slide_to(HUD_SLIDE_IN);
  } else if (s_hud.slide_state == HUD_SLIDE_HIDDEN && s_hud.y > -30.0f) {
    slide_to(HUD_SLIDE_OUT);
  } else if (s_hud.slide_state == HUD_SLIDE_SHOWN && s_hud.y < 7.0f) {
    slide_to(HUD_SLIDE_IN);
  }
  f32 t = (f32)s_hud.slide_ticks;
  if (s_hud.slide_state == HUD_SLIDE_OUT) {
    s_hud.y = math_ease_clamped(t, 120.0f, 140.0f, 7.0f, -30.0f, MATH_EASE_CIRC_IN);
    if (s_hud.y <= -30.0f) slide_to(HUD_SLIDE_HIDDEN);
  } else if (s_hud.slide_state == HUD_SLIDE_IN) {
    s_hud.y = math_ease_clamped(t, 0.0f, 20.0f, -30.0f, 7.0f, MATH_EASE_CIRC_OUT);
    if (s_hud.y >= 7.0f) slide_to(HUD_SLIDE_SHOWN);
  }
  ++s_hud.slide_ticks;
}

// The go arrow at the right edge while the stage lets the players move on;
// each tag of the tick that reads as a command runs as a level event.
void go_arrow() {
  if (s_game.mode != GAME_MODE_BRAWLER || s_hud.go_ticks <= 0) return;
  if (s_hud.go_anim >= 0 && s_hud.go_anim_length > 0) {
    const i64 tick = s_hud.go_anim_tick;
    if (const sprite_t* frame = anim_get_sprite(s_hud.go_anim, tick)) {
      i32 ox, oy;
      actor_anim_origin(s_hud.go_anim, &ox, &oy);
      draw_sprite(HUD_QUEUE, frame, HUD_MATERIAL, 500, 455.0f, 108.0f, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0,
                  WHITE);
    }
    const u16 tags = anim_count_markers(s_hud.go_anim, tick, ANIM_MARKER_TAG);
    for (u16 n = 0; n < tags; ++n) {
      const anim_tag_t* tag = anim_get_tag(s_hud.go_anim, tick, n);
      if (tag && strchr(tag->name, '(') && strchr(tag->name, ')')) level_event_run_text(tag->name);
    }
    s_hud.go_anim_tick = (s_hud.go_anim_tick + 1) % s_hud.go_anim_length;
  }
  --s_hud.go_ticks;
}

// Whether an empty frame shows the join prompt on this tick.
bool join_prompt_shows() {
  if (!s_game.join_allowed || s_hud_speed_run.active || s_rewinding) return false;
  if (s_game.mode == GAME_MODE_BRAWLER && s_rewind_used) return false;
  return (s_game.frame / 60) % 2 == 0;
}

// The join plate and the button that joins: the pad's once the keyboard plays.
void join_prompt(i32 slot) {
  const f32 x = (f32)hud_join_left(slot);
  sprite_at(s_hud.join_sprite, x, s_hud.y + 10.0f, 500);
  bool keyboard_plays = false;
  for (i32 s = 0; s < (i32)PLAYER_COUNT; ++s) keyboard_plays |= player_get_pad_index(s) == PLAYER_DEVICE_KEYBOARD;
  const char* glyph = !keyboard_plays && s_glyph_state.keyboard ? "{kb_space}" : "{gp_button_face_down}";
  hud_text({HUD_FONT_HINTS, {x + 50.0f, s_hud.y + 19.0f}, {1, 1}, {0, 0}, 0, 2, 1, 0}, glyph, WHITE, 500);
}

// Three game random numbers every eighth tick; a spark rises from the frame
// when the sprite-effect pool has room.
void charge_spark(i32 slot) {
  if ((i32)s_game.frame % 8 != 0) return;
  f32 r1 = (f32)game_rand(), r2 = (f32)game_rand();
  i32 r3 = game_rand();
  static const char* const k_sparks[] = {"fx_hud_charge_1", "fx_hud_charge_2", "fx_hud_charge_3", "fx_hud_charge_4",
                                         "fx_hud_charge_5", "fx_hud_charge_6", "fx_hud_charge_7"};
  f32 w = (f32)(480 / s_hud.hud_frame_count);
  vec3 at = {(f32)slot * w + 20.0f + r1 / 32767.0f * 40.0f + (r2 / 32767.0f * 20.0f - 10.0f), 0.0f, s_hud.y + 22.0f};
  if (sprite_fx_t* spark = fx_sprite_try_alloc()) fx_sprite_fill(spark, HUD_QUEUE, k_sparks[r3 % 7], &at, 490);
}

// The score's digits right to left from the frame's position of the previous tick.
void score(const player_t& p) {
  u32 v = p.score_total < 999999u ? p.score_total : 999999u;
  const f32 x = (f32)p.hud_x + 60.0f, y = (f32)p.hud_y - 3.0f;
  i32 k = 0;
  do {
    sprite_at(s_hud.score_digit_sprites[v % 10], x - 7.0f * (f32)k, y, 500);
    v /= 10;
    ++k;
  } while (v > 0);
}

// A full super meter: the bar pulses between the hero colour and white over a
// glow, sparks rise and the super button's hint blinks.
void super_full(i32 slot, const player_t& p, f32 fx, f32 fy) {
  const f32 s1 = sinf((f32)s_game.frame / 60.0f / 0.2f * 2.0f * (f32)M_PI);
  const u32 c = math_color_lerp(k_hero_colours[colour_index(p.colour)], WHITE, s1 * 0.5f + 0.5f);
  const u32 glow = (c & 0x00FFFFFFu) | (u32)(i32)(s1 * 127.5f + 127.5f) << 24;
  const f32 bx = truncf(fx + 5.0f), by = truncf(fy + 21.0f);
  sprite_at(s_hud.special_glow_sprite, bx - 7.0f, by - 7.0f, 500, glow);
  sprite_at(s_hud.special_sprite, bx, by, 500, c);
  charge_spark(slot);
  if ((s_game.frame / 30) % 2 != 0) return;
  const char* hint = p.device == PLAYER_DEVICE_KEYBOARD ? "{kb_z}"
                     : p.device < 0                     ? "{game_super}"
                                                        : "{gp_button_face_up}";
  hud_text({HUD_FONT_HINTS, {truncf(fx + 2.0f), truncf(fy + 22.0f)}, {1, 1}, {0, 0.5f}, 1, 1, 1, 0}, hint, WHITE, 480);
}

// One tick of a playing slot's frame: the lives flash, the score, the
// portrait with its activation, the lives, health segments and super meter.
void playing_frame(i32 slot) {
  player_t& p = s_players[slot];
  const u32 colour = colour_index(p.colour);
  hud_draw_lives(slot);
  score(p);
  const f32 fx = (f32)hud_frame_left(slot), fy = floorf(s_hud.y);
  hud_draw_activation((i32)colour, slot, fx, fy);
  p.hud_x = (i32)fx;
  p.hud_y = (i32)fy;
  sprite_at(s_hud.lives_sprites[p.lives < 2 ? (p.lives < 0 ? 0 : p.lives) : 2], fx + 7.0f, fy - 6.0f, 505);

  f32& health = s_hud.shown_health[slot];
  f32 diff = floorf(p.health) - floorf(health);
  if (diff != 0.0f) health = fminf(fmaxf(health + (diff > 0.0f ? 1.0f : -1.0f), 0.0f), 100.0f);
  const i32 segments = hud_health_segments(slot);
  for (i32 i = 0; i < segments; ++i) {
    sprite_at(s_hud.health_sprites[colour], fx + 22.0f + 4.0f * (f32)i, fy + 8.0f, 505);
  }

  f32& super = s_hud.shown_super[slot];
  if (p.super == 200.0f) {
    super_full(slot, p, fx, fy);
    return;
  }
  f32 d = p.super - super;
  if (d != 0.0f) super = fabsf(d) <= 2.0f ? p.super : super + (d > 0.0f ? 2.0f : -2.0f);
  if (s_hud.special_sprite) {
    draw_sprite_crop(HUD_QUEUE, s_hud.special_sprite, HUD_MATERIAL, 500, truncf(fx + 5.0f), truncf(fy + 21.0f),
                     vec2{0.0f, 0.0f}, vec2{super / 200.0f, 1.0f}, 1.0f, 1.0f, WHITE);
  }
}

void look_up_sprites() {
  char name[64];
  for (i32 c = 0; c < (i32)PLAYER_COLOUR_COUNT; ++c) {
    snprintf(name, sizeof name, "hud/pframe_%02d", c);
    s_hud.portrait_sprites[c] = sprite_find_by_name(name);
    snprintf(name, sizeof name, "hud/phealth_%02d", c);
    s_hud.health_sprites[c] = sprite_find_by_name(name);
  }
  s_hud.special_sprite = sprite_find_by_name("hud/pspecial_00");
  s_hud.special_full_sprite = sprite_find_by_name("hud/pspecialfull_00");
  s_hud.special_glow_sprite = sprite_find_by_name("hud/pspecialfull_glow");
  s_hud.join_sprite = sprite_find_by_name("hud/pjoin_00");
  s_hud.combo_label_sprite = sprite_find_by_name("hud/hitcombo_10");
  for (i32 d = 0; d < 10; ++d) {
    snprintf(name, sizeof name, "hud/hitcombo_%02d", d);
    s_hud.combo_digit_sprites[d] = sprite_find_by_name(name);
    snprintf(name, sizeof name, "hud/font_score_%d", d);
    s_hud.score_digit_sprites[d] = sprite_find_by_name(name);
  }
  for (i32 n = 0; n < 3; ++n) {
    snprintf(name, sizeof name, "hud/x%d", n);
    s_hud.lives_sprites[n] = sprite_find_by_name(name);
  }
  s_hud.go_anim = anim_find("hud_go");
  const i64 length = s_hud.go_anim >= 0 ? anim_get_length(s_hud.go_anim) : 0;
  s_hud.go_anim_length = length > 0 && length < 0x7FFFFFFF ? (u32)length : 0;
}

}  // namespace

hud_state_t s_hud = hud_start();
hud_view_t s_hud_view;
hud_speed_run_t s_hud_speed_run;

i32 hud_health_segments(i32 slot) {
  i32 segments = (i32)s_hud.shown_health[slot] * 10 / 100;
  if (s_players[slot].health > 0.0f) segments = segments < 1 ? 1 : segments > 10 ? 10 : segments;
  return segments;
}

i32 hud_frame_left(i32 slot) {
  const f32 w = (f32)(480 / s_hud.hud_frame_count);
  return (i32)floorf((f32)slot * w + w * 0.5f - (f32)sprite_width(s_hud.portrait_sprites[0]) * 0.5f);
}

i32 hud_join_left(i32 slot) {
  const f32 w = (f32)(480 / s_hud.hud_frame_count);
  return (i32)floorf((f32)slot * w + w * 0.5f - (f32)sprite_width(s_hud.join_sprite) * 0.5f - 10.0f);
}

void hud_text(const hud_text_t& t, const char* text, u32 colour, u16 depth, f32 scale) {
  render_list_t* list = render_queue_get(HUD_QUEUE);
  const font_t* font = t.font < RENDER_FONT_SLOTS ? font_get(s_draw.renderer, t.font) : nullptr;
  if (!list || !font || !text) return;
  text_style_t style;
  text_style_init(&style);
  style.text = text;
  style.font = font;
  style.position = t.at;
  style.size = t.box;
  style.pivot = t.pivot;
  style.color = colour;
  style.scale = vec2{scale, scale};
  style.line_height = t.line_height;
  style.align_x = t.align_x;
  style.align_y = t.align_y;
  style.wrap = t.wrap;
  style.color_tags = 1;
  style.snap = 1;
  text_draw_push(list, HUD_MATERIAL, depth, &style);
}

void hud_draw_activation(i32 colour, i32 slot, f32 x, f32 y) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  const u32 c = colour_index((u32)colour);
  const i32 n = s_hud.activation_frame[slot];
  if (n < 7) {
    sprite_at(sprite_named("hud/pframeactivations/%s/Sprites000%d", k_colour_names[c], n + 1), x, y, 510);
    if (s_game.frame % 3 == 0) ++s_hud.activation_frame[slot];
  } else {
    sprite_at(s_hud.portrait_sprites[c], x, y, 510);
  }
}

// The lives-left text: where its box starts below the frame's top (the glyphs
// start some pixels lower, under the frame), and the gap it leaves to the
// next frame's text and to the screen's edge.
static const f32 HUD_FRAME_WIDTH = 72.0f;
static const f32 HUD_LIVES_TEXT_TOP = 22.0f;
static const f32 HUD_LIVES_TEXT_GAP = 8.0f;

// The scale that holds `text`, wrapped to `width`, inside that width: below 1
// only when a word is wider than the line.
static f32 wrapped_fit(u32 font_slot, const char* text, f32 width) {
  const font_t* font = font_slot < RENDER_FONT_SLOTS ? font_get(s_draw.renderer, font_slot) : nullptr;
  if (!font) return 1.0f;
  char wrapped[192];
  text_wrap_rich(font, wrapped, (i32)sizeof wrapped, text, (i32)width);
  f32 widest = 0;
  for (char* line = wrapped; line;) {
    char* end = strchr(line, '\n');
    if (end) *end = 0;
    widest = fmaxf(widest, (f32)font_measure_text(font, line));
    line = end ? end + 1 : nullptr;
  }
  return widest > width ? width / widest : 1.0f;
}

void hud_draw_lives(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  i32& t = s_hud.lives_flash[slot];
  if (t < 1) return;
  if (t <= 150 || (i32)((f32)t * 0.5f) % 2 == 1) {
    const player_t& p = s_players[slot];
    // One life has a text of its own; any other count stands before the plural text.
    char text[96];
    if (p.lives == 1) {
      snprintf(text, sizeof text, "%s", locale_get("str_life_left"));
    } else {
      snprintf(text, sizeof text, "%d %s", p.lives, locale_get("str_lives_left"));
    }
    // Centred under the frame, where it covers neither the score above the
    // frame nor the meters inside it, and wrapped to the frame's share of the
    // screen so that it meets neither the next frame's text nor the edge.
    const f32 width = (f32)(480 / s_hud.hud_frame_count) - HUD_LIVES_TEXT_GAP;
    hud_text_t style = {HUD_FONT_LIVES, {}, {width, 1}, {0.5f, 0.0f}, 1, 0, 1, 0};
    const f32 half = width * 0.5f + 1;  // the outline's pixel too
    f32 x = (f32)p.hud_x + HUD_FRAME_WIDTH * 0.5f;
    x = x < half ? half : x > 480 - half ? 480 - half : x;
    const f32 y = (f32)p.hud_y + HUD_LIVES_TEXT_TOP;
    const f32 scale = wrapped_fit(HUD_FONT_LIVES, text, width);
    static const i32 k_outline[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto& o : k_outline) {
      style.at = {x + (f32)o[0], y + (f32)o[1]};
      hud_text(style, text, 0xFF000000u, 491, scale);
    }
    style.at = {x, y};
    hud_text(style, text, 0xFF8BE0F8u, 490, scale);
  }
  --t;
}

void hud_lives_flash_start(i32 slot, i32 ticks) {
  if (slot >= 0 && slot < (i32)PLAYER_COUNT) s_hud.lives_flash[slot] = ticks;
}

void hud_set_hub_mode(u8 hub) {
  s_hud.hub_mode = hub ? 1 : 0;
  if (hub) return;
  s_hud.slide_state = HUD_SLIDE_SHOWN;
  s_hud.slide_ticks = 0;
  s_hud.y = 7.0f;
}

void hud_set_visible(u8 visible) { s_hud_view.shown = visible ? 1 : 0; }

vec2 hud_player_frame_position(i32 slot) {
  f32 w = (f32)(480 / s_hud.hud_frame_count);
  return vec2{(f32)slot * w + w * 0.5f, s_hud.y};
}

vec2 vec2_one() { return vec2{1.0f, 1.0f}; }

i32 hud_free_colour(i32 slot, i32 colour, i32 step) {
  i32 heroes = s_game.num_unlocked_vigilors;
  if (heroes < 1 || heroes > (i32)PLAYER_COLOUR_COUNT) heroes = PLAYER_COLOUR_COUNT;
  colour = colour < 0 || colour >= heroes ? 0 : colour;
  if (step != 0) colour = (colour + step + heroes) % heroes;
  for (i32 tries = 0; tries < (i32)PLAYER_COLOUR_COUNT && colour_taken(slot, colour); ++tries) {
    colour = (colour + (step < 0 ? -1 : 1) + heroes) % heroes;
  }
  return colour;
}

void hud_slot_clear(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  s_hud.slot_mark[slot] = -1;
  s_hud.select_ticks[slot] = 0;
  s_hud.lives_flash[slot] = 0;
  s_hud.activation_frame[slot] = 0;
  s_hud.shown_health[slot] = 0.0f;
  s_hud.shown_super[slot] = 0.0f;
}

void hud_slot_meters_reset() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) hud_slot_clear(slot);
}

void hud_sync_meters() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    s_hud.shown_health[slot] = s_players[slot].health;
    s_hud.shown_super[slot] = s_players[slot].super;
  }
}

void hud_init() {
  ui_ctx_t* overlay = s_hud.overlay_ui;  // made once and kept
  s_hud = hud_start();
  s_hud.overlay_ui = overlay;
  look_up_sprites();
  s_mash = mash_prompt_t{};
  s_mash.mash_bar_sprite = sprite_find_by_name("hud/mash/mash_bar");
  s_mash.mash_frame_sprite = sprite_find_by_name("hud/mash/mash_frame");
  s_hud_speed_run.active = 0;
  hud_found_notice_reset(true);
  hud_stage_time_overlay_init();
  hud_reset();
}

void hud_reset() {
  hud_slot_meters_reset();
  s_mash.mash_count = 0;
  i32 heroes = s_game.num_unlocked_vigilors;
  s_hud.hud_frame_count = heroes < HUD_FRAMES_FEW ? HUD_FRAMES_FEW : heroes > HUD_FRAMES_MANY ? HUD_FRAMES_MANY : heroes;
  s_hud.y = 7.0f;
  s_hud.go_anim_tick = 0;
  s_hud.slide_state = HUD_SLIDE_SHOWN;
  s_hud.slide_ticks = 0;
  hud_boss_bar_reset();
  hud_found_notice_reset(false);
}

void hud_update() {
  if (s_game.cutscene_freeze || s_game.transition_active || s_game.paused) return;
  hud_mash_update(3);  // also while the row is hidden
  if (!s_hud_view.shown) {
    s_hud.shown_ticks = 0;
    return;
  }
  if (s_hud.shown_ticks == 0) {
    s_hud.shown_ticks = 1;
    return;
  }
  go_arrow();
  hud_found_notice_update();
  if (s_hud.hub_mode) hub_slide();
  i32 frames = s_hud.hud_frame_count < (i32)PLAYER_COUNT ? s_hud.hud_frame_count : (i32)PLAYER_COUNT;
  i32 first_free = -1;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT && first_free < 0; ++slot) {
    if (s_players[slot].device == PLAYER_DEVICE_NONE) first_free = slot;
  }
  for (i32 slot = 0; slot < frames; ++slot) {
    const player_t& p = s_players[slot];
    if (p.device == PLAYER_DEVICE_NONE) {
      if (slot == first_free && join_prompt_shows()) join_prompt(slot);
    } else if (!p.joined) {
      if (!colour_selection(slot)) return;
    } else if (p.out) {
      sprite_at(sprite_find_by_name("hud/game_over"), (f32)hud_frame_left(slot), s_hud.y, 500);
    } else {
      playing_frame(slot);
    }
  }
  ++s_hud.shown_ticks;
}
