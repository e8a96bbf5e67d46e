/*
 * Draws the running cutscene step out of s_cutscene: dialog panel, speech bubble, title card,
 * episode title, portraits and background animations. The text parts look up their key in the
 * current step and draw nothing when it is absent, while portraits and backgrounds work from
 * records kept in the shared state. cutscene_bubble_key has to run before cutscene_draw_bubble,
 * because it puts the speaker's sprite, position and flip into portrait 0, which the bubble then
 * reads. Drawing also moves state on (animation ticks, fades, tweens, the typewriter's completion
 * flag), so a second call in one frame would make these run faster.
 */
#include "cutscene/cutscene_draw.h"

#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_json.h"
#include "draw/draw_calls.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/font.h"
#include "text/rich_text.h"

namespace {

// Screen queue positions are pixels of the 480 by 270 screen. World queue positions are level
// coordinates, which is why the bubble's clamp works relative to camera_x.
constexpr u32 SCREEN_QUEUE = 6;
constexpr u32 WORLD_QUEUE = 2;
constexpr u32 WHITE = 0xFFFFFFFFu;
constexpr u32 BLACK = 0xFF000000u;
// Includes the terminating zero, so a wrapped text holds at most 1023 bytes.
constexpr i32 WRAP_BYTES = 1024;

// Fonts of the renderer's table.
constexpr u32 FONT_SMALL = 7, FONT_DIALOG = 8, FONT_HEADER = 10, FONT_TITLE = 14;
constexpr u16 MATERIAL_COLOR_DIP = 39;

// A missing sprite counts as zero pixels, so the panel and bubble layouts still work out when art
// is absent.
i32 width_of(const sprite_t* s) { return s ? s->source_width : 0; }
i32 height_of(const sprite_t* s) { return s ? s->source_height : 0; }

// Null without a renderer; line_height then gives 0 and wrap falls back to a plain copy.
const font_t* font(u32 slot) { return s_app.renderer ? font_get(s_app.renderer, slot) : nullptr; }
i32 line_height(u32 slot) {
  const font_t* f = font(slot);
  return f ? f->line_height : 0;
}

// `text` wrapped into `out` for lines `width` wide in font `slot`; the number of line breaks.
i32 wrap(u32 slot, char (&out)[WRAP_BYTES], const char* text, i32 width) {
  const font_t* f = font(slot);
  // Without a font nothing can be measured, so the text is copied unwrapped, cut to the buffer,
  // and counts as one line.
  if (!f) {
    snprintf(out, sizeof out, "%s", text);
    return 0;
  }
  return text_wrap_rich(f, out, WRAP_BYTES, text, width);
}

// The typewriter: one byte a tick until the text is complete, never cutting a
// character in two. A text shorter than the step's time completes it.
i32 typed_length(const char* text) {
  cutscene_state_t& c = s_cutscene;
  const i32 length = (i32)strlen(text);
  // The flag is set one tick after the whole text first shows. With 5 bytes, timer 3 returns 3,
  // timer 5 returns -1 (the whole text) and timer 6 sets text_complete. A flag that is already set
  // skips the typing.
  if ((u32)length < c.step_timer) c.text_complete = 1;
  if (c.text_complete || (u32)length <= c.step_timer) return -1;
  // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character sits at bytes 4
  // and 5, timer 5 would split it, so n steps back to 4 and the character appears whole a tick
  // later.
  i32 n = (i32)c.step_timer;
  while (n > 0 && ((u8)text[n] & 0xC0) == 0x80) --n;
  return n;
}

void sprite_at(u32 queue, const sprite_t* s, u16 depth, f32 x, f32 y) {
  if (s) draw_sprite(queue, s, MATERIAL_SPRITE_ALPHA, depth, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, WHITE);
}

// Edges and centre of a panel can shrink to nothing or below when the corners fill the space; such
// pieces are left out.
void stretched(const sprite_t* s, f32 x, f32 y, f32 w, f32 h) {
  if (s && w > 0.0f && h > 0.0f) draw_sprite_sized_rq6(s, x, y, w, h, WHITE);
}

// The frame `tick` of animation `anim` at (x, y) with the animation's origin as pivot.
void anim_frame_at(u32 queue, i32 anim, i32 tick, u16 depth, f32 x, f32 y, u8 flip, u32 colour) {
  const sprite_t* frame = anim_get_sprite(anim, tick);
  if (!frame) return;
  i32 ox = 0, oy = 0;
  actor_anim_origin(anim, &ox, &oy);
  draw_sprite(queue, frame, MATERIAL_SPRITE_ALPHA, depth, x, y, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, flip, 0, colour);
}

// The pip that shows that more text follows; its tick runs round its length.
void pip_at(u32 queue, f32 x, f32 y) {
  cutscene_state_t& c = s_cutscene;
  anim_frame_at(queue, c.pip_anim, c.pip_tick, 500, x, y, 0, WHITE);
  const i64 length = anim_get_length(c.pip_anim);
  // A length of zero or less would break the modulo, so the tick rests at 0. The upper bound keeps
  // the tick small enough that adding 1 cannot overflow. The tick moves with each call, not with
  // the step timer.
  c.pip_tick = length > 0 && length < 0x7FFFFFFF ? (i32)((c.pip_tick + 1) % length) : 0;
}

// `length` is a byte count as typed_length returns it, with -1 for the whole text.
void text_at(u32 queue, u16 material, u16 depth, u32 slot, f32 x, f32 y, f32 w, f32 h, const char* text, i32 length,
             i32 step, u32 colour) {
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = slot;
  p.position = vec2{x, y};
  p.box = vec2{w, h};
  p.text = text;
  p.length = length;
  p.line_height = step;
  p.colour = colour;
  draw_text(queue, material, depth, &p);
}

// A text centred on (x, y) over an outline of eight copies and a shadow straight below.
void outlined_centred(u32 slot, u16 material, f32 x, f32 y, const char* text, u32 colour, u32 outline, f32 shadow) {
  static const i8 offsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = slot;
  p.box = vec2{0.0f, 0.0f};
  p.halign = RENDER_ALIGN_CENTRE;
  p.valign = RENDER_ALIGN_CENTRE;
  p.text = text;
  p.colour = outline;
  // One parameter block serves all ten draws; only position and colour change between them. The
  // copies and the shadow use depth 491 and the text 490, as the lower depth lies in front.
  for (const auto& o : offsets) {
    p.position = vec2{x + o[0], y + o[1]};
    draw_text(SCREEN_QUEUE, material, 491, &p);
  }
  p.position = vec2{x, y + shadow};
  p.colour = BLACK;
  draw_text(SCREEN_QUEUE, material, 491, &p);
  p.position = vec2{x, y};
  p.colour = colour;
  draw_text(SCREEN_QUEUE, material, 490, &p);
}

json_ref_t current_step() { return cutscene_step_at(s_cutscene.step); }

struct speaker_t {
  const char* name;
  const char* prop_type;
  i32 colour;
};

// `name` is the step's "speaker" string. `colour` is the hero type to look for when no prop of
// `prop_type` is in the level, so several entries can share 0.
const speaker_t k_speakers[] = {
    {"dialog_pellam", "npc_pellam", 0},   {"dialog_hulmer", "npc_hulmer", 0},
    {"dialog_knoxby", "npc_knoxby", 0},   {"dialog_dovrel", "npc_mr_dovrel", 0},
    {"dialog_dumpster", "npc_mr_dovrel_dumpster", 0}, {"dialog_hennow", "npc_ms_hennow", 0},
    {"dialog_pelva", "npc_pelva", 0},     {"dialog_tamsk", "npc_tamsk", 0},
    {"dialog_orsen", "npc_orsen", 1},     {"dialog_kellan", "npc_kellan", 0},
    {"dialog_wrenna", "npc_wrenna", 3},   {"dialog_lysa", "npc_lysa", 4},
    {"dialog_emrick", "npc_emrick", 2},   {"dialog_doran", "npc_doran", 5},
};

// A prop wins over a hero, and a negative `prop_type` skips the prop search. The walk has no early
// exit, so the `!found` test keeps the first matching hero. Returns null when neither exists.
actor_t* find_speaker(i32 prop_type, i32 colour) {
  if (prop_type >= 0) {
    if (prop_t* p = prop_find_by_type(prop_type)) return &p->actor;
  }
  actor_t* found = nullptr;
  s_hero_pool.walk([&](hero_t* h) {
    if (!found && (i32)h->actor.type == colour) found = &h->actor;
  });
  return found;
}

// The speaker's "speech" anchor in the world queue's coordinates.
void anchor_at(const actor_t* a, f32 out[2]) {
  // The anchor packs two signed 32-bit offsets into one value, x in the low half and y in the high
  // half. The casts through u32 and i32 bring back negative offsets.
  const u64 point = anim_find_anchor((i32)a->anim, a->tick, "speech");
  const vec3 at = actor_screen_position(a, (i32)(u32)point, (i32)(u32)(point >> 32));
  out[0] = at.x;
  // Height above the ground moves a point up the screen, so it is taken from the depth: z 200 with
  // y 30 gives 170.
  out[1] = at.z - at.y;
}

}  // namespace

// A null key gives a visible placeholder and is not passed to locale_get.
const char* cutscene_text_lookup(const char* key) { return key ? locale_get(key) : "[ERROR]"; }

void cutscene_bubble_key(json_ref_t bubble) {
  const char* text = cutscene_string_key(bubble, "text");
  const char* speaker = cutscene_string_key(bubble, "speaker");
  // Both keys are required; without either one there is no sound and portrait 0 keeps its former
  // contents.
  if (!text || !speaker) return;
  sound_play_by_name("sfx_ui_dialogue_blip", nullptr);
  cutscene_sprite_t& left = s_cutscene.portraits[0];
  char label[96];
  // The speaker string doubles as the sprite's name: "dialog_pellam" becomes
  // "hud/cutscene/dialog_pellam". The buffer leaves room for 82 bytes of speaker name.
  snprintf(label, sizeof label, "hud/cutscene/%s", speaker);
  left.sprite = cutscene_sprite_named(label);
  // A speaker with no table entry, or whose actor is not found, leaves the anchor at this origin
  // instead of at the previous speaker's place.
  left.pos[0] = left.pos[1] = 0.0f;
  for (const speaker_t& s : k_speakers) {
    if (strcmp(s.name, speaker) != 0) continue;
    cutscene_speaker_anchor(prop_type_find(s.prop_type), s.colour);
    break;
  }
}

// Stores the speaker's anchor and flip in portrait 0, and may turn the actor itself, a change that
// stays after the call. If no actor is found, nothing changes.
void cutscene_speaker_anchor(i32 prop_type, i32 colour) {
  actor_t* a = find_speaker(prop_type, colour);
  if (!a) return;
  cutscene_sprite_t& left = s_cutscene.portraits[0];
  const f32 c = camera_x();
  // One turn at most: the turned speaker faces into the screen.
  for (i32 turn = 0; turn < 2; ++turn) {
    anchor_at(a, left.pos);
    left.flip = a->facing ? 1 : 0;
    // Outward means near a screen edge and facing it. With the camera at 1000, an anchor at 1200
    // is past 1190, so an actor with facing 0 is turned to 1. The second pass then reads the
    // anchor and flip again, so both match the new facing.
    const bool outward = (left.pos[0] > c + 190.0f && !a->facing) || (left.pos[0] < c - 190.0f && a->facing);
    if (!outward || turn == 1) break;
    a->facing = a->facing ? 0 : 1;
  }
}

void cutscene_draw_dialog() {
  cutscene_state_t& c = s_cutscene;
  const char* key = cutscene_string_key(cutscene_key(current_step(), "dialog"), "text");
  if (!key) return;
  char text[WRAP_BYTES];
  // Wrapped at 352, the same width as the text box below, so the break count also gives the text's
  // height.
  const i32 breaks = wrap(FONT_DIALOG, text, cutscene_text_lookup(key), 352);
  const f32 h = (f32)((breaks + 1) * line_height(FONT_DIALOG));

  sprite_t* const* s = c.nine_slice;  // 01 top-left ... 09 bottom-right, in reading order
  const f32 tl_w = (f32)width_of(s[0]), tl_h = (f32)height_of(s[0]);
  // The panel is 25 pixels taller than its text, but at least as tall as its top and bottom edges
  // together. Its top is measured up from 258, so longer texts grow upward: three lines of 16 give
  // h 48, b 73 and y 185.
  const f32 b = fmaxf((f32)(height_of(s[1]) + height_of(s[7])), h + 25.0f);
  const f32 y = 258.0f - b;
  // The panel is 380 wide in total, from x 50 to 430; the middle column gets what the two top
  // corners leave.
  const f32 m = 380.0f - tl_w - (f32)width_of(s[2]);
  const f32 v = b - tl_h - (f32)height_of(s[2]);
  const f32 row = y + tl_h, r = row + v;
  sprite_at(SCREEN_QUEUE, s[0], 500, 50.0f, y);
  stretched(s[1], 50.0f + tl_w, y, m, (f32)height_of(s[1]));
  sprite_at(SCREEN_QUEUE, s[2], 500, 50.0f + tl_w + m, y);
  const f32 l_w = (f32)width_of(s[3]);
  stretched(s[3], 50.0f, row, l_w, v);
  stretched(s[4], 50.0f + l_w, row, m, v);
  stretched(s[5], 50.0f + l_w + m, row, (f32)width_of(s[5]), v);
  const f32 bl_w = (f32)width_of(s[6]);
  sprite_at(SCREEN_QUEUE, s[6], 500, 50.0f, r);
  stretched(s[7], 50.0f + bl_w, r, m, (f32)height_of(s[7]));
  sprite_at(SCREEN_QUEUE, s[8], 500, 50.0f + bl_w + m, r);
  pip_at(SCREEN_QUEUE, 50.0f + bl_w + m, r);

  // Focus 1 is the left portrait and 2 the right; with other values the panel has no speaker
  // sprite.
  const cutscene_sprite_t* speaker =
      c.dialog_focus == 1 ? &c.portraits[0] : c.dialog_focus == 2 ? &c.portraits[1] : nullptr;
  if (speaker) sprite_at(SCREEN_QUEUE, speaker->sprite, 500, 63.0f, (f32)(i32)y - 6.0f);
  text_at(SCREEN_QUEUE, MATERIAL_SPRITE_ALPHA, 490, FONT_DIALOG, 64.0f, y + 13.0f, 352.0f, h, text, typed_length(text),
          0, WHITE);
}

void cutscene_draw_bubble() {
  cutscene_state_t& c = s_cutscene;
  const char* key = cutscene_string_key(cutscene_key(current_step(), "bubble"), "text");
  if (!key || !cutscene_string_key(cutscene_key(current_step(), "bubble"), "speaker")) return;
  // Leaves a 10 pixel margin on both sides of the text. The wrap call gets at least 1, since a
  // missing or narrow middle sprite makes this zero or negative.
  const i32 w = width_of(c.bubble_mid) - 20;
  char text[WRAP_BYTES];
  const i32 breaks = wrap(FONT_SMALL, text, cutscene_text_lookup(key), w > 0 ? w : 1);
  // Lines are set 5 pixels tighter than the font's own height. For a line height of 16 and three
  // lines, step is 11 and h is 33 + 15 = 48.
  const i32 step = line_height(FONT_SMALL) - 5;
  const f32 h = (f32)(step * (breaks + 1) + 15);

  const cutscene_sprite_t& left = c.portraits[0];
  const f32 top_h = (f32)height_of(c.bubble_top);
  f32 x = left.pos[0] - 100.0f;
  // Stacks top, body and triangle above the anchor, so that the triangle's lower edge meets the
  // speaker's anchor unless the clamp below moves the bubble.
  f32 y = left.pos[1] - (top_h + (f32)height_of(c.bubble_triangle) + h);
  // Keeps the bubble 30 pixels inside the screen's sides and 10 below its top. With the camera at
  // 1000 and a sprite 200 wide, x stays within 790 and 1010. A passive cutscene's bubble stays at
  // its speaker even when that is off screen.
  if (!c.passive) {
    const f32 camera = camera_x();
    x = fminf(fmaxf(x, camera - 240.0f + 30.0f), camera + 240.0f - (f32)width_of(c.bubble_mid) - 30.0f);
    y = fmaxf(y, 10.0f);
  }
  sprite_at(WORLD_QUEUE, c.bubble_top, 500, x, y);
  if (c.bubble_mid) {
    // h goes in as the vertical scale, not as a size, while the bottom piece is placed h pixels
    // lower. The two meet only if the middle sprite is one pixel high.
    draw_sprite(WORLD_QUEUE, c.bubble_mid, MATERIAL_SPRITE_ALPHA, 500, x, y + top_h, 0.0f, 0.0f, 0.0f, 1.0f, h, 0, 0,
                WHITE);
  }
  sprite_at(WORLD_QUEUE, c.bubble_bottom, 500, x, y + top_h + h);
  if (c.bubble_triangle) {
    // Uses the anchor's x, not the clamped one, so the triangle still points at the speaker when
    // the bubble has been pushed sideways.
    draw_sprite(WORLD_QUEUE, c.bubble_triangle, MATERIAL_SPRITE_ALPHA, 500, left.pos[0], y + top_h + h, 0.0f, 0.0f,
                0.0f, 1.0f, 1.0f, left.flip, 0, WHITE);
  }
  if (!c.passive) pip_at(WORLD_QUEUE, x + (f32)width_of(c.bubble_bottom) - 3.0f, y + top_h + h - 3.0f);
  sprite_at(WORLD_QUEUE, left.sprite, 500, (f32)(i32)x + 10.0f, (f32)(i32)y - 7.0f);
  text_at(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 490, FONT_SMALL, x + 10.0f, y + 10.0f, (f32)w,
          (f32)(step * (breaks + 1)), text, typed_length(text), step, WHITE);
}

void cutscene_draw_title_card() {
  const char* key = cutscene_string_key(current_step(), "title_card");
  if (!key) return;
  draw_rect_outline(SCREEN_QUEUE, MATERIAL_SPRITE_ALPHA, 600, 0, 0, 480, 270, 1, BLACK);
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = FONT_SMALL;
  p.position = vec2{240.0f, 135.0f};
  p.box = vec2{0.0f, 0.0f};  // centred on the point
  p.halign = RENDER_ALIGN_CENTRE;
  p.valign = RENDER_ALIGN_CENTRE;
  p.text = cutscene_text_lookup(key);
  draw_text(SCREEN_QUEUE, MATERIAL_SPRITE_ALPHA, 490, &p);
}

void cutscene_draw_episode_title() {
  cutscene_state_t& c = s_cutscene;
  if (!c.episode_title) return;
  // The bands rest for 240 ticks, leave during the next 60 and then stay away. Squaring f makes
  // them start slowly: at tick 270 f is 0.5 and s is 15, at tick 300 s reaches 60.
  const f32 f = c.step_timer < 240 ? 0.0f : c.step_timer < 300 ? (f32)(c.step_timer - 240) / 60.0f : 1.0f;
  c.episode_phase = c.step_timer < 240 ? 0 : c.step_timer < 300 ? 1 : 2;
  const f32 s = 60.0f * f * f;
  // Two bands slide off the top and the bottom of the screen.
  draw_line_vec2(SCREEN_QUEUE, 490, vec2{-50.0f, -s}, vec2{530.0f, 30.0f - s}, 60.0f, 0xFFA61761u);
  draw_line_vec2(SCREEN_QUEUE, 490, vec2{-50.0f, 240.0f + s}, vec2{530.0f, 270.0f + s}, 60.0f, 0xFFA61761u);
  // The second pair lies 10 pixels further out and one depth nearer, so a strip of the first
  // colour stays visible along each band's inner side. The ends at -50 and 530 lie beyond the
  // screen's sides.
  draw_line_vec2(SCREEN_QUEUE, 489, vec2{-50.0f, -s - 10.0f}, vec2{530.0f, 20.0f - s}, 60.0f, 0xFF531133u);
  draw_line_vec2(SCREEN_QUEUE, 489, vec2{-50.0f, 250.0f + s}, vec2{530.0f, 280.0f + s}, 60.0f, 0xFF531133u);

  json_ref_t title = cutscene_key(current_step(), "episode_title");
  // Header, title and location are independent; a missing one leaves its place empty without
  // moving the others.
  if (const char* header = cutscene_string_key(title, "header")) {
    outlined_centred(FONT_HEADER, MATERIAL_SPRITE_ALPHA, 240.0f, 105.0f, locale_get(header), WHITE, BLACK, 2.0f);
  }
  if (const char* name = cutscene_string_key(title, "title")) {
    outlined_centred(FONT_TITLE, MATERIAL_COLOR_DIP, 240.0f, 125.0f, locale_get(name), 0xFF00C8FFu, 0xFF531133u, 4.0f);
  }
  if (const char* location = cutscene_string_key(title, "location")) {
    char line[1024];
    snprintf(line, sizeof line, "%s: %s", locale_get("str_location"), locale_get(location));
    outlined_centred(FONT_SMALL, MATERIAL_SPRITE_ALPHA, 240.0f, 165.0f, line, WHITE, BLACK, 2.0f);
  }
}

void cutscene_draw_portraits() {
  for (i32 i = 0; i < 2; ++i) {
    cutscene_sprite_t& p = s_cutscene.portraits[i];
    // A hidden portrait is frozen as well: its animation, fade and movement go on from the same
    // point once it is visible.
    if (!p.visible) continue;
    const sprite_t* frame = anim_get_sprite(p.anim, p.anim_tick);
    if (frame) {
      // The right portrait is mirrored about its own width.
      const f32 x = (f32)(i32)p.pos[0] + (i == 1 ? (f32)frame->source_width : 0.0f);
      anim_frame_at(SCREEN_QUEUE, p.anim, p.anim_tick, 510, x, (f32)(i32)p.pos[1], i == 1, p.color);
    }
    p.anim_tick = p.anim_length > 0 ? (p.anim_tick + 1) % p.anim_length : 0;
    p.color = math_color_lerp(p.color, p.target_color, 0.1f);
    // Covers a tenth of the remaining way each call, after the draw: from 0 towards 100 it goes
    // 10, 19, 27.1. The stored position keeps its fraction; only the drawn one is cut to whole
    // pixels.
    for (i32 k = 0; k < 2; ++k) p.pos[k] = 0.9f * p.pos[k] + 0.1f * p.target[k];
  }
}

void cutscene_draw_backgrounds() {
  cutscene_state_t& c = s_cutscene;
  // The second test keeps a count above the capacity from reading past the array.
  for (i32 i = 0; i < c.bg_anim_count && i < CUTSCENE_BG_ANIMS; ++i) {
    cutscene_bg_anim_t& b = c.bg_anims[i];
    cutscene_sprite_t& s = b.sprite;
    if (s.anim < 0) continue;
    f32 x = (f32)(i32)s.pos[0], y = (f32)(i32)s.pos[1];
    // The offset runs from -5 for a draw of 0 to +5 for 32767. It goes into the drawn position
    // only, so shakes do not add up in s.pos. Both numbers are taken before the frame lookup, so a
    // missing frame uses up as many.
    if (s.effect == 1) {
      // The shake draws the game's numbers, so every machine shakes alike.
      x += (f32)game_rand() / 32767.0f * 10.0f - 5.0f;
      y += (f32)game_rand() / 32767.0f * 10.0f - 5.0f;
    }
    if (const sprite_t* frame = anim_get_sprite(s.anim, s.anim_tick)) {
      draw_sprite(SCREEN_QUEUE, frame, MATERIAL_SPRITE_ALPHA, 550, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, s.color);
    }
    s.anim_tick = s.anim_length > 0 ? (s.anim_tick + 1) % s.anim_length : 0;

    const cutscene_tween_t& from = b.tweens[0];
    const cutscene_tween_t& to = b.tweens[1];
    // Only the end tween's flag is tested; the start values are read as they are.
    if (!to.used) continue;
    // Widened to 64 bits so that delay plus duration cannot overflow and the unsigned timer
    // compares correctly. Delay 30 and duration 60 run from tick 30 to 90, both included; outside
    // that span the sprite keeps its last values.
    const i64 t = c.step_timer, start = to.delay, end = (i64)to.delay + to.duration;
    if (t < start || t > end) continue;
    // Only a duration of 0 gets here, at the single tick equal to the delay, since a negative one
    // ends before it starts. Leaving early also avoids the division by zero in the colour step.
    if (to.duration <= 0) {
      // A tween of no length takes its end values at once.
      s.pos[0] = to.x, s.pos[1] = to.y, s.color = to.color;
      continue;
    }
    s.pos[0] = math_ease_clamped((f32)t, (f32)start, (f32)end, from.x, to.x, to.ease);
    s.pos[1] = math_ease_clamped((f32)t, (f32)start, (f32)end, from.y, to.y, to.ease);
    // The colour fades evenly with time, while the position follows the tween's ease: at tick 60
    // of the span 30 to 90 the colour is halfway. The new values show at the next draw.
    s.color = math_color_lerp(from.color, to.color, (f32)(t - start) / (f32)to.duration);
  }
}
