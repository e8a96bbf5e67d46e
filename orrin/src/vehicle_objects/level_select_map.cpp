// The level-select map (243): a monitor in the hero-select room shows a map
// of the story's stages. Once the hero select's camera stands before it the
// picture zooms to fill the screen; the players pick a difficulty on a panel
// (a new story) and a stage on the map, and the object starts the story level
// 120 frames later. Without a live hero select it does nothing.
//
// The record: x, y, z a point on the monitor's upper edge and vx, vy, vz one
// on its lower edge; r 1 from the script opens on the map (then the panel's
// opening). state 1 fresh, 5 difficulty panel, 2 map, 3 starting, 4 started;
// misc2 (data1) the cursor's stage ordinal, health the panel's difficulty,
// misc1 (data0) 1 once a difficulty is confirmed, misc5 (data7) the frames of
// the panel's closing and of the start delay, misc6 (data8) the input lock;
// vr the texts' slide-in, tr the map's reveal, tx the picture's zoom and ty its
// lift, tz 1 to continue a story, fmisc2 and fmisc3 (data5, data6) the map's
// scroll in map pixels, colour0 (the low byte of `color`) a hub request.
//
// Map links outside 0..49, or past the stages, count as none, and every
// ordinal the map walks stays below the stage count and 50.
#include <math.h>
#include <stdio.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render/draw_routines.h"
#include "draw/draw_calls.h"
#include "save/collectables.h"
#include "save/goals.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  PLAIN_MATERIAL = 1,
  LEVEL_SELECT_STAGE = 11,
  STAGE_CAP = 15,
  START_DELAY = 120,
  PANEL_HOLD = 30,
  INPUT_LOCK = 5,
  NIGHTMARE = 3,
  TITLE_FONT = 13,
  SMALL_FONT = 7,
  STAGE_FONT = 8,
  HINT_FONT = 10,
};

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
const u32 k_white = rgba(255, 255, 255, 255);
const u32 k_black = rgba(0, 0, 0, 255);
const u32 k_grey = rgba(188, 188, 188, 255);
const u32 k_shadow = rgba(0, 0, 0, 95);
const u32 k_panel_fill = rgba(18, 61, 18, 255);

const char* const k_difficulty_names[4] = {"str_difficulty_easy", "str_difficulty_normal", "str_difficulty_hard",
                                           "str_difficulty_nightmare"};
const char* const k_difficulty_descriptions[4] = {
    "str_difficulty_easy_description", "str_difficulty_normal_description", "str_difficulty_hard_description",
    "str_difficulty_headache_description"};

// The story's stages: their story positions by ordinal, and U, the highest
// ordinal the cursor may reach: one past the stages before the last
// checkpoint, or before the story's position where a stage starts after that
// checkpoint (the opening's second stage has no checkpoint of its own, and
// the map could otherwise never reach it).
struct stage_list_t {
  i32 position[MAP_NODE_COUNT];
  i32 count;
  i32 reach;
};

stage_list_t stage_list() {
  stage_list_t list{};
  const i32 length = (i32)s_game.story_length;
  const i32 last_checkpoint = level_last_checkpoint(s_game.progress);
  const i32 checkpoint = s_game.progress > last_checkpoint ? s_game.progress : last_checkpoint;
  i32 before = 0;
  for (i32 pos = 0; pos < length && list.count < MAP_NODE_COUNT; ++pos) {
    if (!level_is_stage(pos)) continue;
    list.position[list.count++] = pos;
    before += pos < checkpoint;
  }
  list.reach = 1 + before > STAGE_CAP ? STAGE_CAP : 1 + before;
  return list;
}

// The highest ordinal the map walks: below the stage count (and 50), at most U.
i32 last_ordinal(const stage_list_t& list) {
  const i32 last = list.count - 1;
  return last < list.reach ? last : list.reach;
}

// A node's link as an ordinal, -1 for none.
i32 link_of(i32 link, const stage_list_t& list) {
  return link >= 0 && link < MAP_NODE_COUNT && link < list.count ? link : -1;
}

map_node_t& node_at(i32 j) {
  static map_node_t none;
  none = map_node_t{-1, 0, -1, -1, -1, -1, 0};
  return j >= 0 && j < MAP_NODE_COUNT ? s_map_nodes[j] : none;
}

f32 up_to_one(f32 v, f32 step) { return v + step > 1 ? 1 : v + step; }

u8 colour0(const mobj_t& m) { return (u8)m.color; }

void draw_shadowed(u32 font, const char* text, f32 x, f32 y, f32 s, u16 depth) {
  ss_draw_centred_text(font, text, x + 1, y + 1, s, s, k_black, PLAIN_MATERIAL, (u16)(depth + 1));
  ss_draw_centred_text(font, text, x, y, s, s, k_white, PLAIN_MATERIAL, depth);
}

void draw_outlined(u32 font, const char* text, f32 x, f32 y, f32 s, u16 depth) {
  for (i32 d = 0; d < 4; ++d) {
    const f32 dx = d == 0 ? -1.0f : d == 1 ? 1.0f : 0.0f, dy = d == 2 ? -1.0f : d == 3 ? 1.0f : 0.0f;
    ss_draw_centred_text(font, text, x + dx, y + dy, s, s, k_black, PLAIN_MATERIAL, (u16)(depth + 1));
  }
  ss_draw_centred_text(font, text, x, y, s, s, k_white, PLAIN_MATERIAL, depth);
}

// A path between two screen points, up to `progress` of its length: white,
// grey and a shadow 6 pixels lower.
void draw_path(f32 ax, f32 ay, f32 bx, f32 by, f32 progress) {
  const f32 ex = ax + (bx - ax) * progress, ey = ay + (by - ay) * progress;
  draw_line(SCREEN_QUEUE, PLAIN_MATERIAL, 13, ax, ay + 6, ex, ey + 6, 3, k_shadow);
  draw_line(SCREEN_QUEUE, PLAIN_MATERIAL, 12, ax, ay + 1, ex, ey + 1, 3, k_grey);
  draw_line(SCREEN_QUEUE, PLAIN_MATERIAL, 11, ax, ay, ex, ey, 2, k_white);
}

// Un-joins every slot and frees its hero, back to the hero select's choosing.
void back_to_heroes(mobj_t& m, mobj_t& select) {
  m.tx = m.ty = m.tr = m.r = 0;
  select.fmisc2 = 0;
  players_set_join_allowed(1);
  sound_play_by_name("sfx_ui_map_back", nullptr);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    player_set_joined(k, 0);
    const i32 idx = fx_trunc(s_trovak[k].x);
    if (idx >= 0 && idx < TROVAK_SLOTS) select_taken[idx] = 0;
    s_trovak[k].type = -1;
  }
  select_all_chosen = 0;
}

void start_game(mobj_t& m, mobj_t& select) {
  select.fmisc2 = 4;
  m.state = 3;
  m.misc5 = 0;
}

// The pressed flags of every slot in use this frame.
struct map_input_t {
  bool up, down, left, right, back, confirm, super;
};

map_input_t read_input(const mobj_t& m) {
  map_input_t in{};
  const bool arcade = hub_arcade_available();
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    player_t* p = player_get(k);
    if (p->device == PLAYER_DEVICE_NONE) continue;
    p->input_active = 1;
    in.up |= p->pressed[PLAYER_ACTION_UP] != 0;
    in.down |= p->pressed[PLAYER_ACTION_DOWN] != 0;
    in.left |= p->pressed[PLAYER_ACTION_LEFT] != 0;
    in.right |= p->pressed[PLAYER_ACTION_RIGHT] != 0;
    in.back |= p->back_pressed != 0;
    in.confirm |= m.misc6 == 0 && p->accept_pressed != 0;
    in.super |= arcade && p->held[PLAYER_ACTION_Y] != 0;
  }
  return in;
}

void first_frame(mobj_t& m, const mobj_t& select, const stage_list_t& list) {
  const bool open_on_map = m.r == 1;
  m.state = 5;
  m.misc2 = 0;
  m.tx = m.ty = m.tr = m.vr = m.r = 0;
  m.misc1 = 0;
  m.color &= 0x00FFFF00u;  // colour0 and colour3 cleared
  m.health = s_game.difficulty;
  m.misc6 = INPUT_LOCK;
  for (map_node_t& n : s_map_nodes) n.highlight = 0;
  const i32 checkpoint = s_game.checkpoint;
  const bool continuing = checkpoint > 0 && checkpoint < (i32)s_game.story_length;
  if (s_game.mode == GAME_MODE_ONLINE_MENU || open_on_map || (u8)(select.color >> 24) == 1 || continuing) {
    m.state = 2;
    m.tz = 1;
    i32 cursor = 0;
    for (i32 j = 0; j < list.count; ++j) {
      if (list.position[j] < checkpoint) cursor = j;
    }
    m.misc2 = cursor;
    m.tx = 1;
    m.vr = 1;
  }
}

void difficulty_panel(mobj_t& m, mobj_t& select, const map_input_t& in, bool input) {
  if (m.tx != 1) return;
  if (m.misc1 == 0) m.r = up_to_one(m.r, 0.1f);
  if (m.misc1 != 0) {
    if (m.misc5 < 0x7FFFFFFF) m.misc5 += 1;
    if (m.misc5 > PANEL_HOLD) m.r -= 0.1f;
    if (m.r < 0) {
      m.state = 2;
      m.vr = 0;
      if (m.health == NIGHTMARE) start_game(m, select);
      return;
    }
  }
  // The outline frame about (240, 135), its size following r: the green fill, a white and a black edge.
  const f32 w = 200 * m.r, h = 120 * m.r;
  draw_rect_outline_centered(SCREEN_QUEUE, PLAIN_MATERIAL, 31, 240, 135, w, h, 1, k_panel_fill);
  draw_rect_outline_centered(SCREEN_QUEUE, PLAIN_MATERIAL, 30, 240, 135, w, h, 0, k_white);
  draw_rect_outline_centered(SCREEN_QUEUE, PLAIN_MATERIAL, 30, 240, 135, w + 2, h + 2, 0, k_black);
  if (m.r < 1) return;
  const i32 entry = m.health < 0 ? 0 : m.health > NIGHTMARE ? NIGHTMARE : m.health;
  m.health = entry;
  const bool locked = entry == NIGHTMARE && !s_game.headache_unlocked;
  const char* description = locked ? "str_difficulty_headache_condition" : k_difficulty_descriptions[entry];
  ss_draw_wrapped_text(SMALL_FONT, locale_get(description), 241, 183, 180, k_black, PLAIN_MATERIAL, 21);
  ss_draw_wrapped_text(SMALL_FONT, locale_get(description), 240, 182, 180, k_white, PLAIN_MATERIAL, 20);
  if (input && m.misc1 == 0) {
    if (in.down && m.health < NIGHTMARE) {
      m.health += 1;
      sound_play_by_name("sfx_ui_swish", nullptr);
    } else if (in.up && m.health > 0) {
      m.health -= 1;
      sound_play_by_name("sfx_ui_swish", nullptr);
    }
    if (in.confirm && !locked) {
      m.misc1 = 1;
      m.misc5 = 0;
      s_game.difficulty = m.health;
      sound_play_by_name("sfx_ui_start", nullptr);
      if (s_game.checkpoint == 0) start_game(m, select);
    }
  }
  for (i32 k = 0; k < 4; ++k) {
    const bool blink_off = m.misc1 != 0 && k == m.health && (s_game.frame / 2) % 2 == 1;
    if (blink_off) continue;
    draw_shadowed(TITLE_FONT, locale_get(k_difficulty_names[k]), 240, 85 + 20 * (f32)k, k == m.health ? 1.25f : 1, 20);
  }
  draw_shadowed(TITLE_FONT, locale_get("str_select_difficulty"), 240, 254, 1, 20);
}

// The monitor's outline and its picture, warped between the monitor and the full screen.
void draw_monitor(const mobj_t& m) {
  const i32 act = mcam_active_index();
  const ss_point3_t corners[4] = {{m.x - 15.163f, m.y, m.z - 60.408f},
                                  {m.x + 15.164f, m.y, m.z - 60.408f},
                                  {m.vx + 15.304f, m.vy, m.vz - 47.167f},
                                  {m.vx - 15.023f, m.vy, m.vz - 47.167f}};
  const ss_point2_t screen[4] = {{8, 8}, {473, 8}, {473, 263}, {8, 263}};
  vec2 picture[4];
  for (i32 i = 0; i < 4; ++i) {
    const ss_point3_t& c = corners[i];
    const mcam_projection_t edge = mcam_project(act, c.x, c.y, c.z, 0);
    const mcam_projection_t next = mcam_project(act, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y,
                                                corners[(i + 1) % 4].z, 0);
    draw_line(SCREEN_QUEUE, PLAIN_MATERIAL, 46, edge.sx, edge.sy, next.sx, next.sy, 1, k_white);  // behind the picture
    const f32 along = i < 2 ? 2.0f : 4.0f;
    const mcam_projection_t lifted = mcam_project(act, c.x, c.y + along * ss_map_lift, c.z - 14 * ss_map_lift, 0);
    picture[i] = vec2{ss_lerp(lifted.sx, screen[i].x, ss_map_zoom), ss_lerp(lifted.sy, screen[i].y, ss_map_zoom)};
  }
  const bool online = s_game.mode == GAME_MODE_ONLINE_MENU;
  const i32 index = ss_sprite_cached(ss_sprite_bank, online ? "black" : "backgrounds/map_big");
  const sprite_t* sprite = index >= 0 ? sprite_lookup(ss_sprite_bank, index) : nullptr;
  // A 465 by 255 window of the 640 by 364 map at the scroll; the online menu's black picture whole.
  const f32 u0 = online ? 0 : m.fmisc2 / 640, v0 = online ? 0 : m.fmisc3 / 364;
  const f32 u1 = online ? 1 : u0 + 0.7265625f, v1 = online ? 1 : v0 + 0.7005494f;
  draw_sprite_warped(SCREEN_QUEUE, sprite, PLAIN_MATERIAL, 45, picture, u0, v0, u1, v1,
                     online ? rgba(255, 255, 255, 128) : k_white);
}

// Screen point of node j inside the zoomed picture.
ss_point2_t node_screen(const mobj_t& m, i32 j) {
  const map_node_t& n = node_at(j);
  return ss_point2_t{n.x + 8 - m.fmisc2, n.y + 8 - m.fmisc3};
}

void path_step(mobj_t& m, const stage_list_t& list) {
  if (m.state != 2 || m.tr != 1 || m.tx != 1 || s_game.mode == GAME_MODE_ONLINE_MENU) return;
  const i32 last = last_ordinal(list);
  if (ss_map_revealed > last) ss_map_revealed = last > 0 ? last : 0;
  if (m.misc2 > ss_map_revealed) m.misc2 = ss_map_revealed;
  const i32 r = ss_map_revealed;
  if (r >= list.reach - 1 || r + 1 > last) return;
  const ss_point2_t a = node_screen(m, r), b = node_screen(m, r + 1);
  const f32 p = ss_map_line_progress < 0 ? 0 : ss_map_line_progress > 1 ? 1 : ss_map_line_progress;
  draw_path(a.x, a.y, b.x, b.y, p);
  if (p == 0) sound_play_by_name("sfx_ui_select_level_line_start", nullptr);
  const f32 d = sqrtf((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  // Two nodes at one point: the path is drawn at once.
  ss_map_line_progress = d > 0 && isfinite(d) ? p + 1.25f / d : 2;
  if (ss_map_line_progress > 1) {
    ss_map_revealed = r + 1;
    node_at(r + 1).highlight = 2;
    ss_map_line_progress = 0;
    // The cursor follows the path onto the stage it reveals, the next one the story goes to (from a hub,
    // one past the story's position); moves alone reach only stages already reached.
    if (abs(m.misc2 - ss_map_revealed) <= 2) {
      m.misc2 = ss_map_revealed;
      sound_play_by_name("sfx_ui_new_level", nullptr);
    }
  }
}

void draw_goal_row(const char* key, bool met, f32 x, f32 y) {
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "hud/goal_checkbox_01"),
                        PLAIN_MATERIAL, 9, x, y, 0, 1, 1, 0, 0, k_white);
  if (met) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "hud/tutorial_checkbox_00"),
                          PLAIN_MATERIAL, 8, x, y, 0, 1, 1, 0, 0, k_white);
  }
  ss_draw_centred_text(SMALL_FONT, locale_get(key), x + 60, y, 1, 1, k_white, PLAIN_MATERIAL, 9);
}

void information_box(const mobj_t& m, i32 j, i32 position, ss_point2_t at) {
  char text[96];
  snprintf(text, sizeof text, "%s %d:", locale_get("str_stage"), j + 1);
  const f32 x = at.x < 12 ? 12 : at.x > 468 ? 468 : at.x;
  const f32 y = at.y - 20 < 12 ? 12 : at.y - 20;
  draw_outlined(SMALL_FONT, text, x, y, 1, 10);
  const f32 pop = node_at(j).highlight / 2;
  const char* title = locale_get(level_display_key(position));
  draw_outlined(STAGE_FONT, title, x, at.y - 7 < 12 ? 12 : at.y - 7, pop < 0.25f ? 1 : 1 + pop, 10);
  const i32 stage = level_stage_number(position);
  const i32 slot = s_game.save_slot;
  draw_goal_row("str_no_lives_lost", stage_get_no_death(slot, stage), 150, 200);
  const u32 srank = stage_srank_time(stage);
  const i32 best = stage_get_best_time(slot, stage);
  draw_goal_row("str_s-rank_achieved", srank > 0 && best > 0 && (u32)best <= srank, 150, 214);
  const i32 secrets = stage_secrets_total(stage);
  if (secrets > 0) draw_goal_row("str_secrets_found", stage_secrets_found(stage) >= secrets, 150, 228);
  draw_shadowed(TITLE_FONT, title, 240, 254, 1, 10);
  (void)m;
}

void draw_nodes(const mobj_t& m, const stage_list_t& list) {
  const bool show = ss_map_zoom == 1 && s_game.mode != GAME_MODE_ONLINE_MENU;
  const i32 r = ss_map_revealed;
  const i32 end = list.count < MAP_NODE_COUNT ? list.count : MAP_NODE_COUNT;
  for (i32 j = 0; j < end && show; ++j) {
    const map_node_t& n = node_at(j);
    const ss_point2_t at = node_screen(m, j);
    const bool unlocked = list.position[j] <= s_game.progress;
    const bool cursor = j == m.misc2;
    if (cursor && m.state == 2 && m.tr == 1) information_box(m, j, list.position[j], at);
    if (unlocked && j <= r) {
      const i32 frame = cursor ? 1 + ss_ping_pong_int((i32)(s_game.frame / 8), 0, 2) : 0;
      ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_bank_sprite("node_02", frame), PLAIN_MATERIAL, 10, at.x,
                            at.y, 0, 1, 1, 0, 0, k_white);
    }
    if (j <= r && n.x >= 0 && j < list.reach) {
      const i32 right = link_of(n.right, list), up = link_of(n.up, list);
      if (right >= 0 && (j != r || node_at(right).x > n.x)) {
        const ss_point2_t b = node_screen(m, right);
        draw_path(at.x, at.y, b.x, b.y, 1);
      }
      if (up >= 0 && (j != r || node_at(up).y < n.y)) {
        const ss_point2_t b = node_screen(m, up);
        draw_path(at.x, at.y, b.x, b.y, 1);
      }
    }
  }
  for (map_node_t& node : s_map_nodes) node.highlight *= 0.7f;
}

void map_step(mobj_t& m, mobj_t& select, const stage_list_t& list, const map_input_t& in, bool input) {
  if (m.tx == 1 && s_game.mode != GAME_MODE_ONLINE_MENU) {
    draw_shadowed(TITLE_FONT, locale_get("str_select_stage"), 240, 28, 1, 20);
  }
  m.vr = up_to_one(m.vr, 0.1f);
  m.tr = up_to_one(m.tr, 0.025f);
  if (input && in.super) m.color |= 1u;
  if ((input && in.confirm) || select.fmisc2 == 4 || colour0(m)) {
    start_game(m, select);
    sound_play_by_name("sfx_ui_start", nullptr);
    if (colour0(m)) story_go_to_hub();
    return;
  }
  if (!input) return;
  auto follow = [&](i32 to) {
    if (to < 0 || to > last_ordinal(list) || list.position[to] > s_game.progress) return false;
    m.misc2 = to;
    node_at(to).highlight = 2;
    sound_play_by_name("sfx_ui_select_level_cursor", nullptr);
    return true;
  };
  // Left before right, then up before down from wherever that left the cursor.
  const map_node_t& at = node_at(m.misc2);
  if (!(in.left && follow(link_of(at.left, list))) && in.right) follow(link_of(at.right, list));
  const map_node_t& now = node_at(m.misc2);
  if (!(in.up && follow(link_of(now.up, list))) && in.down) follow(link_of(now.down, list));
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_level_select) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (ss_level_index == LEVEL_SELECT_STAGE) players_set_join_allowed(0);
  const i32 found = mobj_find_type(MOBJ_TYPE_CHARACTER_SELECT);
  if (found < 0) return true;
  mobj_t& select = *mobj_at(found);
  const stage_list_t list = stage_list();
  if (m.state == 1) first_frame(m, select, list);
  if ((u8)(select.color >> 24) == 1) m.tx = 1;
  const i32 last = last_ordinal(list);
  if (m.misc2 > s_game.progress) m.misc2 = s_game.progress;
  if (m.misc2 > last) m.misc2 = last;
  if (m.misc2 < 0) m.misc2 = 0;
  const bool input = select.fmisc2 == 2 && (ss_map_line_progress == 0 || ss_map_line_progress == 1);
  const map_input_t in = input ? read_input(m) : map_input_t{};
  if (input && in.back && ss_level_index != LEVEL_SELECT_STAGE) back_to_heroes(m, select);
  if (m.state == 5) difficulty_panel(m, select, in, input);
  if (m.misc6 > 0) m.misc6 -= 1;
  if (m.state == 3) {
    if (m.misc5 < 0x7FFFFFFF) m.misc5 += 1;
    if (m.misc5 > START_DELAY) {
      m.state = 4;
      if (m.tz == 0) {
        story_new_game();
      } else {
        story_start_level(list.count > 0 ? list.position[m.misc2] : 0, 0);
      }
    }
  }
  if (m.state == 2) map_step(m, select, list, in, input);
  const map_node_t& cursor = node_at(m.misc2);
  m.fmisc2 += (cursor.x - 240 - m.fmisc2) / 24;
  m.fmisc3 += (cursor.y - 135 - m.fmisc3) / 24;
  m.fmisc2 = !(m.fmisc2 >= 0) ? 0 : m.fmisc2 > 175 ? 175 : m.fmisc2;
  m.fmisc3 = !(m.fmisc3 >= 0) ? 0 : m.fmisc3 > 109 ? 109 : m.fmisc3;
  const mcam_t& c = s_mcam[mcam_active_index()];
  const f32 d = ss_distance3(c.x, c.y, c.z, 800, 4913, -92);
  if (d <= 8) {
    m.tx = up_to_one(m.tx, 0.05f);
    m.ty = up_to_one(m.ty, 0.1f);
  } else {
    m.tx *= 0.75f;
    m.ty *= 0.75f;
  }
  ss_map_zoom = m.tx;
  ss_map_lift = m.ty;
  draw_monitor(m);
  path_step(m, list);
  draw_nodes(m, list);
  // The arcade's hint in the picture's top left corner, under the title's
  // line: the stage's title takes the bottom line.
  if (m.state != 5 && hub_arcade_available()) {
    ss_draw_left_text(HINT_FONT, "{game_super} Velmo Bar", 15, 51, k_black, PLAIN_MATERIAL, 21);
    ss_draw_left_text(HINT_FONT, "{game_super} Velmo Bar", 14, 50, k_white, PLAIN_MATERIAL, 20);
  }
  return true;
}
