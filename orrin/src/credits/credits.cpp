/*
 * Loads two text files into memory, cuts each into line records that point into its buffer, and
 * scrolls them up the screen. credits_init has to come first, and credits_roll_start resets the
 * position before the first update of a run. Both scrollers share the position, first visible
 * line, hint timer and callback in s_credits, so only one can run at a time. A run ends by a
 * cancel press or by running out of lines, and either way calls the callback. credits_serialize
 * streams the position and counts but not the texts.
 */
#include "credits/credits.h"

#include <stdio.h>
#include <string.h>

#include "core/allocator.h"
#include "draw/draw_calls.h"
#include "fs/fs.h"
#include "input/input.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "text/font.h"

credits_scroller_t* s_credits;

namespace {

constexpr u32 CREDITS_QUEUE = 5;
constexpr u16 MATERIAL_TEXT = MATERIAL_SPRITE_ALPHA;  // glyphs are alpha-blended sprites here
constexpr u32 TEXT_WHITE = 0xFFFFFFFFu;
constexpr u32 TEXT_BLACK = 0xFF000000u;
constexpr i32 HINT_FRAMES = 180;
constexpr i32 HINT_FONT = 10;
constexpr f32 SCREEN_BOTTOM = 270.0f;

const f32 k_outline[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// The file whole, ended with a NUL; null when missing, empty or unreadable.
char* asset_read_text(const char* path, u64* size) {
  u64 length = 0;
  void* bytes = fs_read_file(path, nullptr, &length);
  if (!bytes) return nullptr;
  // The extra byte holds the NUL, which credits_parse also relies on: it writes a terminator at
  // text[size] when it ends the last line.
  char* text = (char*)allocator_alloc(nullptr, (i32)length + 1, 1);
  if (text) {
    memcpy(text, bytes, (size_t)length);
    text[length] = 0;
  }
  allocator_free(nullptr, bytes);
  *size = length;
  return text;
}

// Returns 0 without a renderer or font. Line offsets are fixed at load time, so a height of 0 puts
// all lines of the file at the same y; fonts must be ready before the files are loaded.
i32 font_line_height(i32 slot) {
  render2d_t* r = s_app.renderer;
  if (!r || slot < 0 || slot >= CREDITS_FONT_SLOTS) return 0;
  const font_t* font = font_get(r, (u32)slot);
  return font ? font->line_height : 0;
}

void load_file(const char* path, char** text, credits_line_t* lines, i32* count, i32* loaded, i32 font) {
  // The line records point into the old text, so both counts drop to 0 with it; a failed load then
  // leaves nothing to draw.
  allocator_free(nullptr, *text);
  *text = nullptr;
  *count = *loaded = 0;
  u64 size = 0;
  char* buffer = asset_read_text(path, &size);
  if (!buffer) return;
  i32 n = credits_parse(buffer, size, (u32)font, font_line_height(font), lines);
  if (n < 0) {
    LOG_ERROR(g_log_game, "%s holds %d line breaks or more; it is not shown", path, CREDITS_MAX_LINE_BREAKS);
    allocator_free(nullptr, buffer);
    return;
  }
  *text = buffer;
  *count = *loaded = n;
}

struct scroll_input_t {
  bool cancel, fast;
};

scroll_input_t scroll_input() {
  scroll_input_t in = {};
  const player_t& p = s_players[0];
  // A first player with a device is the sole source of input. Otherwise the keyboard and up to
  // eight pads are read directly; there cancel needs a fresh press, while fast holds as long as
  // the key is down.
  if (p.device != PLAYER_DEVICE_NONE) {
    in.cancel = p.back_pressed;
    in.fast = p.held[PLAYER_ACTION_DOWN];
    return in;
  }
  const input_t* input = s_input;
  if (!input) return in;
  in.cancel = input->keys[INPUT_KEY_ESCAPE] && !input->previous_keys[INPUT_KEY_ESCAPE];
  in.fast = input->keys[INPUT_KEY_DOWN];
  for (i32 i = 0; i < input->allocated_count && i < 8; ++i) {
    i32 pad = input->allocated[i];
    if (pad < 0) continue;
    if (pad < 0 || pad >= INPUT_PAD_COUNT) continue;
    const input_pad_t& state = input->pads[pad];
    in.cancel |= (state.current.buttons & (1u << 1)) && !(state.previous.buttons & (1u << 1));
    in.fast |= (state.current.buttons & (1u << 13)) != 0;
  }
  return in;
}

void finish(credits_scroller_t* c) {
  // Cleared before the callback, so that a callback which starts another roll is not undone.
  // Callers return straight after for the same reason.
  c->active = 0;
  if (c->on_finish) c->on_finish();
}

void draw_line_text(const credits_line_t& line, f32 y, bool outline) {
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = line.font;
  p.position = vec2{240.0f, y};
  p.box = vec2{0.0f, 0.0f};  // centred on the point
  p.halign = RENDER_ALIGN_CENTRE;
  p.valign = RENDER_ALIGN_CENTRE;
  p.text = line.text;
  if (outline) {
    p.colour = TEXT_BLACK;
    // Eight black copies, each one unit off, form the outline; the white text follows at the
    // original position.
    for (const auto& o : k_outline) {
      p.position = vec2{240.0f + o[0], y + o[1]};
      draw_text(CREDITS_QUEUE, MATERIAL_TEXT, 51, &p);
    }
    p.position = vec2{240.0f, y};
  }
  p.colour = TEXT_WHITE;
  draw_text(CREDITS_QUEUE, MATERIAL_TEXT, 50, &p);
}

void draw_hint() {
  char text[1024];
  snprintf(text, sizeof text, "%s {game_down}", locale_get("str_speed_up_text"));
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = HINT_FONT;
  p.position = vec2{470.0f, 260.0f};
  p.box = vec2{0.0f, 0.0f};  // the text's right and bottom edges at the point
  p.halign = RENDER_ALIGN_END;
  p.valign = RENDER_ALIGN_END;
  p.text = text;
  draw_text(CREDITS_QUEUE, MATERIAL_TEXT, 50, &p);
}

// Moves the lines up and draws those on screen; shared by both scrollers.
void scroll_lines(credits_scroller_t* c, const credits_line_t* lines, i32 count, f32 dt, i32 speed, bool outline) {
  // With a dt of 1/60 this moves 0.5 units a frame, or 4 at speed 8.
  c->top -= dt * 30.0f * (f32)speed;
  for (i32 i = c->first_line; i < count; ++i) {
    f32 y = lines[i].y + c->top;
    // Lines are stored with y ascending, so the ones that have left stay behind first_line for
    // good and the loop can stop at the first line below the screen.
    if (y < -128.0f) {
      c->first_line = i + 1;
      continue;
    }
    if (y > SCREEN_BOTTOM) break;
    draw_line_text(lines[i], y, outline);
  }
}

void draw_menu_overlay(credits_scroller_t* c) {
  if (c->hint_timer > 0) {
    c->hint_timer -= 1;
    draw_hint();
  }
  draw_rect_outline(CREDITS_QUEUE, MATERIAL_SPRITE_ALPHA, 60, 0, 0, 480, 270, 1, TEXT_BLACK);
}

}  // namespace

i32 credits_parse(char* text, u64 size, u32 font, i32 line_height, credits_line_t* lines) {
  i32 breaks = 0;
  for (u64 i = 0; i < size; ++i) {
    // Counted before the text is changed: 8095 breaks pass and 8096 are rejected.
    if (text[i] == '\n' && ++breaks >= CREDITS_MAX_LINE_BREAKS) return -1;
  }
  i32 count = 0;
  f32 y = 0.0f;
  char* line = text;
  char* end = text + size;
  // The test includes end so that a last line without a break is handled. With a height of 10,
  // "A", an empty line, "@x y" and "B" give A at 0 and B at 20: the empty line takes space but no
  // record, the directive neither.
  while (line <= end) {
    char* stop = (char*)memchr(line, '\n', (size_t)(end - line));
    if (!stop) stop = end;
    *stop = 0;
    if (line[0] == '@') {
      // A directive: its words are split off and carry no meaning yet.
      char* word = line;
      for (i32 w = 0; w < 3 && (word = strchr(word, ' ')); ++w) *word++ = 0;
    } else {
      if (line[0] && count < CREDITS_MAX_LINES) lines[count++] = credits_line_t{font, y, line};
      y += (f32)line_height;
    }
    line = stop + 1;
  }
  return count;
}

void credits_init() {
  if (!s_credits) {
    s_credits = (credits_scroller_t*)allocator_alloc(nullptr, (i32)sizeof(credits_scroller_t), 8);
    memset(s_credits, 0, sizeof *s_credits);
  }
  // Set before loading, because both loads read the font from the record. A second call keeps the
  // record and loads the texts again.
  s_credits->font = CREDITS_FONT;
  credits_load(s_credits);
  licenses_load(s_credits);
}

void credits_load(credits_scroller_t* c) {
  load_file("properties/credits/credits.txt", &c->credits_text, c->credits_lines, &c->credits_count,
            &c->credits_loaded, c->font);
}

void licenses_load(credits_scroller_t* c) {
  load_file("properties/credits/licenses.txt", &c->licenses_text, c->licenses_lines, &c->licenses_count,
            &c->licenses_loaded, c->font);
}

void credits_roll_start(credits_done_fn on_done) {
  credits_scroller_t* c = s_credits;
  if (!c) return;
  c->frames = 0;
  c->hint_timer = HINT_FRAMES;
  c->top = SCREEN_BOTTOM;
  c->first_line = 0;
  c->active = 1;
  c->on_finish = on_done;
}

void credits_update(f32 dt) {
  credits_scroller_t* c = s_credits;
  if (!c) return;
  bool menu = s_game.mode != GAME_MODE_CREDITS;
  scroll_input_t in = scroll_input();
  // In credits mode the fast key does nothing, so it cannot mask a cancel; in the menu, holding it
  // does.
  bool fast = menu && in.fast;
  if (!fast) {
    if (in.cancel) {
      finish(c);
      return;
    }
  }
  c->frames += 1;
  if (c->first_line >= c->credits_count - 8) {
    c->hint_timer = 0;
    finish(c);
    return;
  }
  // A restored count may be larger than the file loaded here, so the smaller one bounds the array
  // access.
  i32 count = c->credits_count < c->credits_loaded ? c->credits_count : c->credits_loaded;
  scroll_lines(c, c->credits_lines, count, dt, fast ? 8 : 1, true);
  if (menu) draw_menu_overlay(c);
}

void credits_scroll_update(f32 dt) {
  credits_scroller_t* c = s_credits;
  if (!c) return;
  scroll_input_t in = scroll_input();
  if (!in.fast && in.cancel) {
    finish(c);
    return;
  }
  c->frames += 1;
  // Unlike the credits, the licences run until the last line has left the screen.
  if (c->first_line >= c->licenses_count) {
    c->hint_timer = HINT_FRAMES;
    finish(c);
    return;
  }
  i32 count = c->licenses_count < c->licenses_loaded ? c->licenses_count : c->licenses_loaded;
  scroll_lines(c, c->licenses_lines, count, dt, in.fast ? 8 : 1, false);
  draw_menu_overlay(c);
}

void credits_serialize(state_stream_t* s) {
  credits_scroller_t empty = {};
  // Without a record, an empty one is streamed, so the layout stays the same.
  credits_scroller_t* live = s_credits ? s_credits : &empty;
  struct {
    u8 active;
    i32 reserved, frames, hint_timer;
    f32 top;
    i32 first_line, credits_count, licenses_count, font, trailing;
  } f = {};
  state_callback_t on_finish = (state_callback_t)live->on_finish;
  if (s->mode == STATE_WRITE) {
    f = {live->active, live->reserved, live->frames, live->hint_timer, live->top, live->first_line,
         live->credits_count, live->licenses_count, live->font, live->trailing};
  }
  // The order and sizes of these calls are the stream format, for writing and reading alike.
  state_sync(s, &f.active, 1);
  callback_ptr_serialize(s, &on_finish, CALLBACK_KIND_PLAIN);
  state_sync(s, &f.reserved, 4);
  state_sync(s, &f.frames, 4);
  state_sync(s, &f.hint_timer, 4);
  state_sync(s, &f.top, 4);
  state_sync(s, &f.first_line, 4);
  state_sync(s, &f.credits_count, 4);
  state_sync(s, &f.licenses_count, 4);
  state_sync(s, &f.font, 4);
  state_sync(s, &f.trailing, 4);
  if (!state_reading(s)) return;
  state_check(s, f.font >= 0 && f.font < CREDITS_FONT_SLOTS && f.first_line >= 0 && f.credits_count >= 0 &&
                     f.credits_count <= CREDITS_MAX_LINES && f.licenses_count >= 0 &&
                     f.licenses_count <= CREDITS_MAX_LINES);
  // Values go through f and reach the live record only here, so a read that does not commit or
  // that overflowed changes nothing.
  if (!state_committing(s) || s->overflow || !s_credits) return;
  live->active = f.active;
  live->on_finish = (credits_done_fn)on_finish;
  live->reserved = f.reserved;
  live->frames = f.frames;
  live->hint_timer = f.hint_timer;
  live->top = f.top;
  live->first_line = f.first_line;
  live->credits_count = f.credits_count;
  live->licenses_count = f.licenses_count;
  live->font = f.font;
  live->trailing = f.trailing;
}
