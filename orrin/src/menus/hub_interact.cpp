// The hub props' interaction texts, their prompts and their actions.
#include "menus/hub_interact.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "arcade/arcade.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "level/level_events.h"
#include "menus/gallery.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "text/font.h"
#include "text/rich_text.h"

// Indexed by the HUB_PROMPT_ values, so the order must match that enum.
const char* const k_hub_prompt_keys[HUB_PROMPT_COUNT] = {"str_start_episode", "str_view_mementos", "str_insert_quarter",
                                                          "str_talk", "str_replay_levels"};

// Counted in calls of hub_interact, not in time: it goes down only when a hero is interacting and
// no cutscene holds the game.
i32 s_hub_interact_cooldown = 0;

namespace {

enum : u32 {
  WORLD_QUEUE = 2,
  PROMPT_FONT = 10,
  PROMPT_MATERIAL = 1,
  PROMPT_DEPTH = 29730,
  // One deeper than the text, so the outline copies stay behind it.
  OUTLINE_DEPTH = 29731,
  OUTLINE_COLOUR = 0xFF000000,
  TEXT_COLOUR = 0xFFFFFFFF,
  VEHICLE_LEVEL_SELECT = 11,
};

struct word_t {
  const char* word;
  hub_command_kind_t kind;
};
const word_t k_words[] = {
    {"exit", HUB_COMMAND_EXIT},         {"cutscene", HUB_COMMAND_CUTSCENE}, {"trophy_case", HUB_COMMAND_TROPHY_CASE},
    {"arcade_1", HUB_COMMAND_ARCADE_1}, {"arcade_2", HUB_COMMAND_ARCADE_2}, {"arcade_4", HUB_COMMAND_ARCADE_4},
};

// The cabinets: game, repair bit of the found arcade-parts mask, the cutscene while the part is missing.
struct cabinet_t {
  u32 game;
  // One bit per cabinet. With a mask of 5, bits 1 and 4 are set: the first and third cabinets
  // start their games, and the second plays its cutscene.
  u32 part_bit;
  const char* missing_part_cutscene;
};
const cabinet_t k_cabinets[3] = {{ARCADE_GAME_DRIVE, 1, "cs_velmo_barcade_0"},
                                 {ARCADE_GAME_KARATE, 2, "cs_velmo_barcade_1"},
                                 {ARCADE_GAME_SPACE, 4, "cs_velmo_barcade_2"}};

// Height of each command's prompt above its prop.
f32 prompt_height(hub_command_kind_t kind) {
  switch (kind) {
    case HUB_COMMAND_EXIT: return 75.0f;
    case HUB_COMMAND_TROPHY_CASE: return 40.0f;
    default: return 70.0f;
  }
}

u32 prompt_of(hub_command_kind_t kind) {
  switch (kind) {
    case HUB_COMMAND_EXIT: return s_game.game_finished ? HUB_PROMPT_REPLAY_LEVELS : HUB_PROMPT_START_EPISODE;
    case HUB_COMMAND_CUTSCENE: return HUB_PROMPT_TALK;
    case HUB_COMMAND_TROPHY_CASE: return HUB_PROMPT_VIEW_MEMENTOS;
    default: return HUB_PROMPT_INSERT_QUARTER;
  }
}

// The command's action for the hero whose player accepted.
void use(const hub_command_t& c, hero_t* hero) {
  switch (c.kind) {
    case HUB_COMMAND_EXIT:
      hud_set_visible(0);
      game_set_mode(GAME_MODE_VEHICLE, VEHICLE_LEVEL_SELECT, TRANSITION_FADE, 30);
      break;
    case HUB_COMMAND_CUTSCENE:
      actors_reset_to_idle();
      cutscene_start(c.cutscene, nullptr);
      break;
    case HUB_COMMAND_TROPHY_CASE:
      // The slot is a real player's here, since hub_interact accepts only for a slot in range, so
      // the gallery listens to that one player.
      gallery_open(hero->slot);
      actors_reset_to_idle();
      hud_set_visible(0);
      game_set_mode(GAME_MODE_GALLERY, 0, TRANSITION_PIXELATE, 60);
      break;
    default: {
      // Needs the three arcade kinds to be consecutive and in the table's order. "arcade_4" is the
      // third of them, index 2.
      const cabinet_t& cab = k_cabinets[c.kind - HUB_COMMAND_ARCADE_1];
      if (s_game.found_arcade_parts & cab.part_bit) {
        arcade_start(cab.game, hero);
      } else {
        cutscene_start(cab.missing_part_cutscene, nullptr);
        if (c.kind == HUB_COMMAND_ARCADE_1) actors_reset_to_idle();
      }
      break;
    }
  }
}

// A notice in any later state does not block, so prompts come back as soon as it has finished
// holding.
bool notice_coming_in() {
  const hud_found_notice_t& n = s_hud.notice;
  return n.active && (n.state == HUD_NOTICE_SLIDING_IN || n.state == HUD_NOTICE_HOLDING);
}

// The count stops at 0: a notice coming in runs it down from 0 as well.
void count_down() {
  if (!s_game.cutscene_freeze && s_hub_interact_cooldown > 0) --s_hub_interact_cooldown;
}

}  // namespace

bool hub_cutscene_name_is_plain(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    // Only ASCII letters, digits, "_" and "-" pass, whatever the C locale. "cs_velmo_barcade_0" is
    // accepted, while a name with a dot, slash or space is refused.
    const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' ||
                    *c == '-';
    if (!ok) return false;
  }
  return true;
}

// HUB_COMMAND_NONE has two meanings for the callers: with a null refusal the text was empty, with
// a refusal it was malformed.
hub_command_t hub_command_parse(const char* text) {
  hub_command_t c = {HUB_COMMAND_NONE, {0}, nullptr};
  char word[EVENT_TEXT_CAPACITY];
  event_name_get(text, word);  // the first 63 characters, cut at the first "("
  if (!word[0]) return c;  // empty: no refusal either
  hub_command_kind_t kind = HUB_COMMAND_NONE;
  for (const word_t& w : k_words) {
    if (strcmp(word, w.word) == 0) kind = w.kind;
  }
  if (kind == HUB_COMMAND_NONE) {
    c.refusal = "no such command";
    return c;
  }
  // Only a cutscene has its arguments checked. "exit(1)" is cut at the bracket and parses as a
  // plain exit.
  if (kind == HUB_COMMAND_CUTSCENE) {
    if (event_arg_count(text) != 1) {
      c.refusal = "a cutscene takes exactly one name";
      return c;
    }
    char name[EVENT_TEXT_CAPACITY] = {0};
    event_arg_get(text, 0, name);
    if (!hub_cutscene_name_is_plain(name)) {
      c.refusal = "a cutscene name is letters, digits, \"_\" and \"-\"";
      return c;
    }
    // Copies the full size of c.cutscene, so that array must not be larger than name. The zeroed
    // buffer keeps the bytes after the name defined.
    memcpy(c.cutscene, name, sizeof c.cutscene);
  }
  // Set last, so each refusal above returns with the kind still HUB_COMMAND_NONE.
  c.kind = kind;
  return c;
}

void hub_interaction_check(const char* text, const char* prop_name, const char* level_path) {
  if (!text || !*text) return;
  const hub_command_t c = hub_command_parse(text);
  // Only logs; the prop keeps its text, and hub_interact parses it again on each call.
  if (c.kind == HUB_COMMAND_NONE) {
    LOG_WARN(g_log_game, "%s: prop \"%s\" has the interaction \"%.63s\", which does nothing: %s", level_path, prop_name,
             text, c.refusal ? c.refusal : "empty command");
  }
}

void hub_interact(prop_t* prop, hero_t* hero) {
  if (!prop || !hero) return;
  // These returns come before the countdown, so a transition, an arcade game or a cutscene pauses
  // the cooldown.
  if (s_game.transition_active || s_arcade_state.running || s_game.cutscene_freeze) return;
  const hub_command_t c = hub_command_parse(prop->hub_text);
  if (c.kind == HUB_COMMAND_NONE && !c.refusal) return;  // an empty command
  // No prompt is drawn while the cooldown runs. A cooldown of 2 hides it for two calls, and the
  // third shows it again.
  if (s_hub_interact_cooldown > 0) return count_down();
  if (notice_coming_in()) return count_down();
  const bool slotted = hero->slot >= 0 && hero->slot < (i32)PLAYER_COUNT;
  const bool accept = slotted && s_players[hero->slot].accept_pressed;
  // Set before the checks below, so an accept starts the cooldown even for a refused command or
  // one that is unavailable online.
  if (accept) s_hub_interact_cooldown = HUB_INTERACT_COOLDOWN;

  // The exit and the talks also in an online session; the rest offline only.
  if (c.kind == HUB_COMMAND_NONE) return;
  if (c.kind != HUB_COMMAND_EXIT && c.kind != HUB_COMMAND_CUTSCENE && s_netplay) return;
  const vec3& at = prop->actor.pos;
  hub_interact_prompt_draw(hero, prompt_of(c.kind), {at.x, at.y + prompt_height(c.kind), at.z});
  // The prompt is drawn before the action, so it is still visible in the frame of the accept.
  if (accept) use(c, hero);
}

void hub_interact_prompt_draw(const hero_t* hero, u32 prompt, vec3 at) {
  render_list_t* list = render_queue_get(WORLD_QUEUE);
  const font_t* font = s_draw.renderer ? font_get(s_draw.renderer, PROMPT_FONT) : nullptr;
  if (!list || !font || prompt >= HUB_PROMPT_COUNT) return;
  // Without a hero or a valid slot the pad icon is shown; the range test also guards the array
  // index.
  const bool keyboard = hero && hero->slot >= 0 && hero->slot < (i32)PLAYER_COUNT &&
                        s_players[hero->slot].device == PLAYER_DEVICE_KEYBOARD;
  char text[256];
  snprintf(text, sizeof text, "%s %s", keyboard ? "{kb_space}" : "{menu_accept}", locale_get(k_hub_prompt_keys[prompt]));

  text_style_t style;
  text_style_init(&style);
  style.text = text;
  style.font = font;
  style.size = {1.0f, 1.0f};
  style.pivot = {0.5f, 1.0f};
  style.align_x = 1;
  style.align_y = 2;
  style.color_tags = 1;
  style.snap = 1;
  // Height is subtracted from depth to get the screen row: an exit prop at z 200, y 0 has its
  // prompt at 200 - 75 = 125. Flooring keeps the text on whole pixels.
  const f32 x = floorf(at.x), y = floorf(at.z - at.y);
  for (i32 i = 0; i < 8; ++i) {
    const f64 a = (f64)i * 45.0 * M_PI / 180.0;
    // The floor makes each offset -1, 0 or 1: at 0 degrees the copy is 1 to the right, and at 135
    // degrees (-0.71, 0.71) becomes (-1, 0).
    style.position = {x + floorf((f32)cos(a)), y + floorf((f32)sin(a))};
    style.color = OUTLINE_COLOUR;
    text_draw_push(list, PROMPT_MATERIAL, OUTLINE_DEPTH, &style);
  }
  style.position = {x, y};
  style.color = TEXT_COLOUR;
  text_draw_push(list, PROMPT_MATERIAL, PROMPT_DEPTH, &style);
}

// Returns null when no prop is near enough; the hero must not be null. Distance ignores height: 3
// across and 4 in depth is 5.
prop_t* hub_prop_near(const hero_t* hero) {
  prop_t* nearest = nullptr;
  f32 best = (f32)HUB_REACH;
  const vec3 h = hero->actor.pos;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || !p->hub_text[0]) return;
    const f32 dx = p->actor.pos.x - h.x, dz = p->actor.pos.z - h.z;
    const f32 d = sqrtf(dx * dx + dz * dz);
    // Strictly nearer, so a prop exactly at HUB_REACH is out of reach, and of two equally near
    // props the first walked wins.
    if (d < best) best = d, nearest = p;
  });
  return nearest;
}

void hub_serialize(state_stream_t* s) {
  // Goes through a local, so a value outside 0 to HUB_INTERACT_COOLDOWN is refused before it can
  // replace the live count.
  i32 cooldown = s_hub_interact_cooldown;
  state_sync(s, &cooldown, 4);
  if (!state_check(s, cooldown >= 0 && cooldown <= HUB_INTERACT_COOLDOWN)) return;
  if (state_committing(s)) s_hub_interact_cooldown = cooldown;
}
