// The pilot-change interlude of the cockpit fights (252) with its fading
// portrait echoes (253), and two small screen effects: one fading copy of a
// world sprite (254) and a white flash (255).
//
// change_pilot: spawned with x, y the outgoing and incoming hero colours and
// vx, vy their player slots. It raises the game's cutscene_active flag (not
// cutscene_freeze, which would stop the frame that counts the interlude
// down), keeps kx_fight_state at 3 while it plays and leaves 4 behind. Its
// words: misc2 (data1) the pilot and misc1 (data0) the next active player at
// the start; vr, tr the two slots; vx the turn's outcome (above 0: a segment
// was filled); misc5 (data7) and misc4 (data3) the two portraits of the
// menus bank; fmisc2 (data5) and fmisc3 (data6) their slides; misc3 (data2)
// the outgoing portrait's flip; misc6 (data8) echoes spawned, misc7 (data9)
// the echo clock; misc8 (data10) frames left. Its colour bytes: red the
// outgoing text variant, green the incoming one, blue the voices played.
//
// change_pilot_solid: health its index 1..10, z the portrait, x its flip, y
// 0 outgoing or 1 incoming, r the interlude's slot; it keeps the portrait in
// misc5, the flip in misc3, its slide in fmisc2 and its stretch in fmisc3.
//
// sprite_trail (mobj_spawn_sprite_trail): health the bank, misc4 the sprite,
// misc5 the effect, misc6 and misc7 the x and y flips of the draw it repeats,
// misc3 the depth bias, misc8 frames left, fmisc2 the per-frame size factor
// (0 none); it keeps its first lifetime in misc2 and its size in fmisc3. It
// draws once a frame whatever lifecycle its spawner asked for.
#include <math.h>
#include <stdio.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  MENUS_BANK = 1,
  HUD_QUEUE = 4,
  PLAIN = 1,          // the plain alpha material
  SOLID = 12,         // the solid-colour material of the echoes
  TEXT_FONT = 13,
  TEXT_WRAP = 210,
  SCREEN_W = 480,
  SCREEN_H = 270,
  CHANGE_FRAMES = 300,
  PHASE_TWO = 180,    // frames left when the incoming pilot's phase begins
  LAST_FRAMES = 10,   // frames left after a skip in the incoming phase
  BANDS_APART = 20,   // the last frames, in which the bands fly apart
  ECHOES = 10,        // per portrait
  OUT_KICK = 294,
  IN_KICK = 175,
  HANDOVER_RUMBLE = 2,
  FLASH_STEP = 8,
  DIM_DEPTH = 30,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

// RGBA, red in the low byte.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

const char* const k_colour_names[VEHICLE_COLORS] = {"red", "blue", "black", "pink", "yellow", "green"};
const char* const k_portraits[VEHICLE_COLORS] = {
    "hud/cutscene/portrait_red",  "hud/cutscene/portrait_blue",   "hud/cutscene/portrait_black",
    "hud/cutscene/portrait_pink", "hud/cutscene/portrait_yellow", "hud/cutscene/portrait_green"};

// A hero colour from a record's float; one outside 0..5 counts as red.
i32 hero_colour(f32 v) {
  const i32 c = fx_trunc(v);
  return c >= 0 && c < VEHICLE_COLORS ? c : 0;
}

i32 portrait_of(i32 colour) { return ss_sprite_cached(MENUS_BANK, k_portraits[colour]); }

u32 colour_byte(u32 colour, i32 i) { return colour >> (8 * i) & 0xFFu; }
void set_colour_byte(u32* colour, i32 i, u32 v) { *colour = (*colour & ~(0xFFu << (8 * i))) | (v & 0xFFu) << (8 * i); }

bool skip_pressed(i32 slot) {
  if (slot < 0 || slot >= TROVAK_SLOTS) return false;
  const player_t* p = player_get(slot);
  return p && (p->accept_pressed || p->pressed[PLAYER_ACTION_A]);
}

// The player after `slot` whose turn comes next; -1 for a slot no player holds.
i32 next_player_after(i32 slot) { return slot >= 0 && slot < TROVAK_SLOTS ? ss_next_active_player(slot) : -1; }

// A voice on the pad of the player in a record's float; on no pad for a value no player holds.
void play_voice(const char* name, f32 player) {
  const i32 slot = fx_trunc(player);
  if (slot >= 0 && slot < TROVAK_SLOTS) {
    sound_play_on_player(name, slot, nullptr);
  } else {
    sound_play_by_name(name, nullptr);
  }
}

// A portrait on screen with its pivot at the bottom centre.
void draw_portrait(i32 sprite, f32 x, u8 flip) {
  const vec2 size = sprite_get_size(MENUS_BANK, sprite);
  ss_draw_screen_sprite_ex(HUD_QUEUE, MENUS_BANK, sprite, PLAIN, 10, x, SCREEN_H, size.x / 2, size.y, 0, 1, 1, flip, 0,
                           WHITE);
}

// A line of the interlude: white, an outline of eight black copies behind it
// and a copy in the hero's colour further back.
void draw_line_text(const char* key_base, i32 n, f32 x, i32 hero) {
  char key[48];
  snprintf(key, sizeof key, "%s%d", key_base, n);
  const char* text = locale_get(key);
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) ss_draw_wrapped_text(TEXT_FONT, text, x + dx, 135 + dy, TEXT_WRAP, BLACK, PLAIN, 11);
    }
  }
  ss_draw_wrapped_text(TEXT_FONT, text, x + 2, 137, TEXT_WRAP, ss_hero_colors[hero], PLAIN, 12);
  ss_draw_wrapped_text(TEXT_FONT, text, x, 135, TEXT_WRAP, WHITE, PLAIN, 10);
}

// The two pairs of bands that close in from the top and the bottom, with their edge lines.
void draw_bands(f32 slide, i32 frames_left) {
  const f32 apart = ((f32)BANDS_APART - (f32)frames_left) / 2.0f;
  const f32 u = frames_left < BANDS_APART ? apart * apart : 0.0f;
  const u32 a = rgba(140, 20, 252, 255), b = rgba(70, 10, 126, 255);
  const i32 blank = ss_sprite_cached(ss_sprite_bank, "blank");
  const f32 sx = 1 + 0.2f * cosf((f32)s_game.frame / 80);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, blank, PLAIN, 2, 240, 400 - 80 * slide + u, 0, sx, 6, 0, 0, a);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, blank, PLAIN, 12, 240, -130 + 80 * slide - u, 0, sx, 6, 0, 0, a);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, blank, PLAIN, 3, 240, 375 - 80 * slide + u, 0, 0, 6, 0, 0, b);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, blank, PLAIN, 13, 240, -105 + 80 * slide - u, 0, 0, 6, 0, 0, b);
  const u32 glow = rgba((140 + 255) / 2, (20 + 255) / 2, (252 + 255) / 2, 128);
  const u32 haze = rgba(255, 255, 255, 128);
  const struct {
    f32 y;
    u16 depth_line, depth_glow;
  } edges[] = {{375 - 80 * slide - 64 + u, 1, 2}, {-105 + 80 * slide + 64 - u, 11, 12}};
  for (const auto& e : edges) {
    draw_line(HUD_QUEUE, PLAIN, e.depth_line, 0, e.y, SCREEN_W, e.y, 1, WHITE);
    draw_line(HUD_QUEUE, PLAIN, e.depth_glow, 0, e.y - 1, SCREEN_W, e.y - 1, 3, glow);
    draw_line(HUD_QUEUE, PLAIN, e.depth_glow, 0, e.y + 1, SCREEN_W, e.y + 1, 3, haze);
  }
}

void spawn_echo(i32 slot, i32 index, f32 flip, f32 incoming, i32 sprite, i32 hero) {
  const i32 e = mobj_spawn(MOBJ_TYPE_CHANGE_PILOT_SOLID, index, flip, incoming, (f32)sprite, 0, 0, incoming, (f32)slot);
  if (e >= 0) s_mobj[e].color = ss_hero_colors[hero];
}

void clear_echoes() {
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_CHANGE_PILOT_SOLID) mobj_clear(i);
  }
}

void change_pilot_setup(mobj_t& m) {
  m.misc2 = kx_pilot();
  m.misc1 = ss_next_active_player(kx_pilot());
  m.vr = m.vx;
  m.tr = m.vy;
  if (kx_tutorial_step() == 3) {
    // The tutorial's change sends the boss into its jump back at once.
    mobj_t& boss = *mobj_at(ss_boss_slot);
    if (boss.state > 0) {
      boss.state = 17;
      boss.misc1 = -1;
    }
    boss_angle_phase = 0;
    kx_segment_meter() = 0;
  }
  m.state = 2;
  m.misc5 = portrait_of(hero_colour(m.x));
  m.misc4 = portrait_of(hero_colour(m.y));
  m.fmisc2 = m.fmisc3 = 0;
  m.misc3 = m.misc6 = m.misc7 = 0;
  m.misc8 = CHANGE_FRAMES;
  m.vx = (f32)kx_turn_outcome();
  m.color = 0;
  set_colour_byte(&m.color, 0, (u32)(game_rand() & 1));
  set_colour_byte(&m.color, 1, (u32)(game_rand() % 3));
}

void outgoing_phase(mobj_t& m, i32 out_hero) {
  const bool filled = m.vx > 0;
  if (colour_byte(m.color, 2) == 0) {
    set_colour_byte(&m.color, 2, 1);
    char voice[40];
    snprintf(voice, sizeof voice, "vo_team_%s_%s", filled ? "rally" : "fail", k_colour_names[out_hero]);
    play_voice(voice, m.vr);
  }
  if (m.misc8 == OUT_KICK) sound_play_by_name("sfx_player_kick", nullptr);
  const i32 n = colour_byte(m.color, 0) == 0 ? 2 * out_hero + 1 : 2 * out_hero;
  draw_line_text(filled ? "str_succeed_tag_out_" : "str_fail_tag_out_", n, ss_ease_out(700, 240, m.fmisc2) + 100,
                 out_hero);
}

void incoming_phase(mobj_t& m, i32 slot, i32 out_hero, i32 in_hero) {
  if (colour_byte(m.color, 2) < 2) {
    set_colour_byte(&m.color, 2, 2);
    char voice[40];
    snprintf(voice, sizeof voice, "vo_team_rally_%s", k_colour_names[in_hero]);
    play_voice(voice, m.tr);
  }
  if (m.misc8 == IN_KICK) sound_play_by_name("sfx_player_kick", nullptr);
  draw_portrait(m.misc4, ss_ease_out(-320, 400, m.fmisc3), m.misc3 != 1);  // flipped while 1 - data2 is not 0
  // The incoming line is chosen by the outgoing hero: what the newcomer says to them.
  const u32 variant = colour_byte(m.color, 1);
  const i32 n = variant == 0 ? 3 * out_hero + 1 : variant == 1 ? 3 * out_hero + 2 : 3 * out_hero;
  draw_line_text("str_new_player_tag_in_", n, ss_ease_out(-700, 240, m.fmisc3) - 93, in_hero);
  if (m.misc7 % 2 == 0 && m.misc6 > ECHOES - 1 && m.misc6 < 2 * ECHOES) {
    m.misc6 += 1;
    spawn_echo(slot, m.misc6 - ECHOES, 1.0f - (f32)m.misc3, 1.0f, m.misc4, in_hero);
  }
  m.fmisc3 = fminf(m.fmisc3 + 0.03f, 1.0f);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_change_pilot) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    change_pilot_setup(m);
    return true;
  }
  if (skip_pressed(m.misc2) || skip_pressed(next_player_after(m.misc1))) {
    if (m.misc8 > PHASE_TWO) {
      m.misc8 = PHASE_TWO;
      m.fmisc2 = 1.0f;
      clear_echoes();
    } else if (m.misc8 > LAST_FRAMES && m.misc8 < PHASE_TWO) {
      m.misc8 = LAST_FRAMES;
      m.fmisc3 = 1.0f;
    }
  }
  s_game.cutscene_active = 1;
  const i32 out_hero = hero_colour(m.x), in_hero = hero_colour(m.y);
  draw_portrait(m.misc5, ss_ease_out(640, 100, m.fmisc2) - ss_ease_in(0, 300, m.fmisc3), m.misc3 != 0);
  draw_bands(m.fmisc2, m.misc8);
  if (m.misc8 > PHASE_TWO) outgoing_phase(m, out_hero);
  m.fmisc2 = fminf(m.fmisc2 + 0.03f, 1.0f);
  if (m.misc8 < PHASE_TWO) incoming_phase(m, slot, out_hero, in_hero);
  m.misc7 = (i32)((u32)m.misc7 + 1u);  // a damaged clock wraps rather than overflows
  if (m.misc7 % 2 == 0 && m.misc6 < ECHOES) {
    m.misc6 += 1;
    spawn_echo(slot, m.misc6, 0, 0, m.misc5, out_hero);
  }
  draw_rect_outline(HUD_QUEUE, PLAIN, DIM_DEPTH, 0, 0, SCREEN_W, SCREEN_H, 1, rgba(0, 0, 0, 200));
  kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
  // A damaged count at or below 0 ends the interlude too, so it never holds the game.
  if (m.misc8 > 1) {
    m.misc8 -= 1;
  } else {
    const i32 next = m.misc1;
    mobj_clear(slot);
    kx_fight_state() = KX_FIGHT_CHANGE_DONE;
    s_game.cutscene_active = 0;
    if (next >= 0 && next < TROVAK_SLOTS) rumble_preset(player_get_device(next), HANDOVER_RUMBLE);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_change_pilot_solid) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = fx_trunc(m.z);
    m.misc3 = fx_trunc(m.x);
    m.fmisc2 = 0;
    m.fmisc3 = 1.0f;
    return true;
  }
  const f32 x = m.y > 0 ? ss_ease_out(-320, 400, m.fmisc2) : ss_ease_out(640, 100, m.fmisc2);
  // Later echoes are darker, in steps of 16.
  const i32 k = m.health < 0 ? 0 : m.health > ECHOES ? ECHOES : m.health;
  const f32 fade = 1 - (f32)k / 10.0f;
  u32 colour = 0xFF000000u;
  for (i32 i = 0; i < 3; ++i) {
    const f32 v = (f32)colour_byte(m.color, i) * fade * 0.75f;
    set_colour_byte(&colour, i, (u32)(fx_trunc(v / 16) * 16));
  }
  const vec2 size = sprite_get_size(MENUS_BANK, m.misc5);
  ss_draw_screen_sprite_ex(HUD_QUEUE, MENUS_BANK, m.misc5, SOLID, (u16)(k + 10), x, SCREEN_H, size.x / 2, size.y, 0,
                           1 + m.fmisc3, 1, m.misc3 != 0, 0, colour);
  m.fmisc2 += 0.025f;
  m.fmisc3 *= 0.7f;
  const mobj_t& owner = *mobj_at(fx_trunc(m.r));
  if (!(m.fmisc2 <= 1) || owner.state <= 0 || owner.type != MOBJ_TYPE_CHANGE_PILOT) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_sprite_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc2 = m.misc8;
    m.fmisc3 = 1.0f;
  }
  // A trail spawned with no lifetime draws at full strength.
  const f32 f = m.misc2 != 0 ? (f32)m.misc8 / (f32)m.misc2 : 1.0f;
  u32 colour = 0xFF000000u;
  for (i32 i = 0; i < 3; ++i) {
    const i32 v = fx_trunc((f32)colour_byte(m.color, i) * f);
    set_colour_byte(&colour, i, (u32)(v < 0 ? 0 : v > 255 ? 255 : v));
  }
  ss_draw_scaled_sprite(m.health, m.misc4, 1, m.r, m.x, m.y, m.z, m.vx * m.fmisc3, m.vy * m.fmisc3,
                        m.tx * m.fmisc3, m.ty * m.fmisc3, colour, m.misc5, m.misc6 != 0, m.misc7 != 0, (f32)m.misc3);
  if (m.fmisc2 != 0) m.fmisc3 *= m.fmisc2;
  if (m.misc8 > 0) {
    m.misc8 -= 1;
    if (m.misc8 == 0) mobj_clear(slot);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_screen_flash) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc2 = 255;
  }
  const i32 a = m.misc2 < 0 ? 0 : m.misc2 > 255 ? 255 : m.misc2;
  draw_rect_outline(HUD_QUEUE, PLAIN, DIM_DEPTH, 0, 0, SCREEN_W, SCREEN_H, 1, rgba(255, 255, 255, (u32)a));
  m.misc2 = a - FLASH_STEP;
  if (m.misc2 < 0) mobj_clear(slot);
  return true;
}
