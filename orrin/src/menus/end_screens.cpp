// The game-over screen (mode 20): one prompt line over the vehicle backdrop;
// after 61 frames accept returns to the main menu, or restarts the online
// game. The hero-unlock screen (mode 23): bands, the green hero's portrait and
// a two-line title slide in between frames 40 and 60, the portrait flashes
// white, then accept goes on to the hub. Both take slot 0's accept, or,
// without a device on slot 0, the south button of any pad or Enter.
#include "menus/end_screens.h"

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "math/math_routines.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

end_screens_t s_end_screens;
end_screen_state_t s_game_over_screen;
end_screen_state_t s_hero_unlock_screen;

namespace {

// Tested as frames > 60, with frames counted up at the end of each update, so a button still held
// or pressed from earlier play cannot dismiss a screen at once.
const i32 ACCEPT_AFTER = 60;  // accept is taken from the 61st frame
const u32 PINK = 0xFFFC148C, GREEN = 0xFF35C85C, PALE_BLUE = 0xFF93E1ED;

f32 clamp_f(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

bool accept_pressed() {
  const player_t* slot0 = &s_players[0];
  if (slot0->device != PLAYER_DEVICE_NONE) return slot0->accept_pressed != 0;
  // Enter does not count while Alt is held, so an Alt+Enter chord is not taken as accept. The Alt
  // test covers the key alone, not the pads.
  return menu_any_pad_pressed(INPUT_BUTTON_A) || (!menu_alt_held() && menu_key_pressed(INPUT_KEY_ENTER));
}

// A full-width text bottom-aligned in a box `height` high from the top of the screen.
ui_text_data_t* bottom_line(ui_ctx_t* ui, i32 font, f32 height, const char* format, const char* text) {
  ui_text_data_t* t = menu_text(ui, font, format, text);
  menu_place(ui, {480, height}, {0, 0}, {0, 0}, {0, 0});
  menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
  return t;
}

// Leaves the 480 x 270 group as the current element: the caller opens its children with
// ui_children_begin right after and must close them with ui_children_end before ui_end.
void screen_group(ui_ctx_t* ui) {
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 0, false);
}

// As the offset d shrinks, the top pair moves down and the bottom pair moves up. The top pink line
// starts at y -60 at frame 40 and at y -15 from frame 60. Each violet line lies 10 units further
// out than its pink one, which leaves a violet edge.
void bands(i32 c) {
  const f32 d = hero_unlock_band_offset(c);
  draw_line_vec2(MENU_QUEUE, 500, {-50, -d}, {530, 30 - d}, 60, PINK);
  draw_line_vec2(MENU_QUEUE, 500, {-50, 240 + d}, {530, 270 + d}, 60, PINK);
  draw_line_vec2(MENU_QUEUE, 500, {-50, -d - 10}, {530, 20 - d}, 60, MENU_VIOLET);
  draw_line_vec2(MENU_QUEUE, 500, {-50, 250 + d}, {530, 280 + d}, 60, MENU_VIOLET);
}

void portrait(ui_ctx_t* ui, i32 c) {
  const sprite_t* green = sprite_find_by_name("hud/cutscene/portrait_green");
  if (!green) return;
  // The portrait starts 1000 units right of its place, outside the 480-wide screen, and reaches
  // offset 0 at frame 60, just before the flash begins.
  const f32 p = math_ease_clamped((f32)c, 40, 60, 1000, 0, MATH_EASE_CIRC_OUT);
  const bool flash = c >= 61 && c <= 89;
  for (i32 copy = 0; copy < (flash ? 2 : 1); ++copy) {
    ui_sprite(ui, green);
    ui_element_t* e = ui_current(ui);
    e->align = e->anchor = {1, 1};
    e->position = {p, 0};
    menu_layer(ui, copy == 0 ? -20 : -25, false);
    auto* d = (ui_sprite_data_t*)e->data;
    if (d) d->material = copy == 0 ? MENU_MATERIAL_ALPHA : MENU_MATERIAL_SOLID;
    // The second copy's alpha falls by 8.5 a frame: 246 at frame 61, 127 at frame 75 and 8 at
    // frame 89. It would be 0 at frame 90, which is why the flash range ends at 89.
    if (copy == 1) e->color = (u32)(255.0f - (f32)(c - 60) * 255.0f / 30.0f) << 24 | 0xFFFFFF;
  }
}

}  // namespace

f32 hero_unlock_band_offset(i32 frames) {
  // The ease gives a factor from 1 down to 0.25, so the result runs from 60 * 1 = 60 to 60 * 0.25
  // = 15. Clamping the frame first holds the end values outside frames 40 to 60.
  const f32 e = math_ease(clamp_f((f32)frames, 40, 60), 40, 60, 1.0f, 0.25f, MATH_EASE_CIRC_OUT);
  return 60 * clamp_f(e, 0.25f, 1);
}

void end_screens_init(render_list_t* list) {
  ui_ctx_desc_t desc = {s_draw.renderer, list, {480, 270}, MENU_BASE_LAYER, 0, 0};
  // A context is made once and kept when init runs again, while both state records are reset each
  // time, which puts their frame counts back to 0.
  if (!s_end_screens.game_over) s_end_screens.game_over = ui_create(&desc);
  if (!s_end_screens.hero_unlock) s_end_screens.hero_unlock = ui_create(&desc);
  s_game_over_screen = end_screen_state_t{};
  s_hero_unlock_screen = end_screen_state_t{};
}

void game_over_refresh_texts() {
  // The looked-up pointer is kept and drawn each frame, so a change of s_netplay or of the
  // language shows only after this has run again.
  s_end_screens.prompt_text = locale_get(s_netplay ? "str_prompt_retry" : "str_return_to_main_menu");
}

void game_over_update() {
  end_screen_state_t* screen = &s_game_over_screen;
  // Accept does not return early: the screen is still drawn for this frame, and the frame count
  // still advances. The active flag is cleared here but not tested, so gating the calls on it is
  // up to the caller.
  if (accept_pressed() && screen->frames > ACCEPT_AFTER) {
    screen->active = 0;
    if (s_netplay) {
      online_game_restart();
    } else {
      game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_FADE, 60);
    }
  }
  if (ui_ctx_t* ui = s_end_screens.game_over) {
    ui_begin(ui);
    screen_group(ui);
    ui_children_begin(ui);
    // Until game_over_refresh_texts has run the pointer is null, and the line then shows the
    // accept icon alone.
    const char* prompt = s_end_screens.prompt_text ? s_end_screens.prompt_text : "";
    ui_text_data_t* t = bottom_line(ui, MENU_FONT_HINT, 250, "{menu_accept} %s", prompt);
    menu_layer(ui, -2, false);
    menu_text_shadow(t, 1, MENU_BLACK, 1);
    ui_children_end(ui);
    ui_end(ui);
    ui_draw(ui);
  }
  screen->frames += 1;
}

void hero_unlock_update() {
  end_screen_state_t* screen = &s_hero_unlock_screen;
  // Read once, so the bands, portrait, title and prompt of one frame all use the same point of the
  // animation.
  const i32 c = screen->frames;
  if (accept_pressed() && c > ACCEPT_AFTER) {
    story_go_to_hub();
    screen->active = 0;
  }
  bands(c);
  if (ui_ctx_t* ui = s_end_screens.hero_unlock) {
    ui_begin(ui);
    screen_group(ui);
    ui_children_begin(ui);
    menu_bolts_backdrop(ui, 20);
    portrait(ui, c);
    ui_rect(ui, 0x40000000);
    menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
    menu_layer(ui, 10, true);
    // The title lines slide from x -1000 to x -100. Their box is 480 wide with centred text, so
    // the text's centre ends at 240 - 100 = 140, left of the portrait.
    const f32 s = clamp_f(math_ease(clamp_f((f32)c, 40, 60), 40, 60, -1000, -100, MATH_EASE_CIRC_OUT), -1000,
                             -100);
    ui_text_data_t* t = bottom_line(ui, MENU_FONT_LARGE, 130, "%s", locale_get("str_green_vigilor"));
    ui_current(ui)->position = {s, 0};
    ui_current(ui)->color = GREEN;
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    t = bottom_line(ui, MENU_FONT_TITLE, 150, "%s", locale_get("str_unlocked"));
    ui_current(ui)->position = {s, 0};
    ui_current(ui)->color = PALE_BLUE;
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    // The prompt appears at frame 60, one frame before accept is first taken at 61.
    if (c >= 60) {
      t = bottom_line(ui, MENU_FONT_HINT, 225, "{menu_accept} %s", locale_get("str_continue"));
      menu_layer(ui, -10, false);
      menu_text_shadow(t, 1, MENU_BLACK, 1);
    }
    ui_children_end(ui);
    ui_end(ui);
    ui_draw(ui);
  }
  screen->frames += 1;
}
