// The hub's props that a hero can use: the exit to the next episode, the
// trophy case, the three arcade cabinets and the persons to talk to. A prop
// carries its use as an interaction text from the level file, a command word
// with an optional argument list:
//
//     "exit"  "trophy_case"  "arcade_1"  "arcade_2"  "arcade_4"  "cutscene(cs_hub_talk)"
//
// While a hero stands at such a prop, a button prompt floats above it, and the
// accept press of the hero's player uses it; every use starts a cooldown of
// 60 runs. The text is data from a file that leads to commands: only the
// words above are known, and a cutscene's name must be a plain name.
#pragma once

#include "core/types.h"
#include "math/vec3.h"
#include "state/state_stream.h"

struct hero_t;
struct prop_t;

enum : i32 {
  HUB_TEXT_CAPACITY = 64,  // what is read of an interaction text, the NUL included
  HUB_INTERACT_COOLDOWN = 60,
  HUB_REACH = 50,          // a hero this near to a hub prop stands at it
};

enum hub_command_kind_t : i32 {
  HUB_COMMAND_NONE = -1,  // an unknown word, an empty text, or a cutscene that cannot be named
  HUB_COMMAND_EXIT = 0,
  HUB_COMMAND_CUTSCENE = 1,
  HUB_COMMAND_TROPHY_CASE = 2,
  HUB_COMMAND_ARCADE_1 = 3,
  HUB_COMMAND_ARCADE_2 = 4,
  HUB_COMMAND_ARCADE_4 = 5,
};

// The prompt texts' locale keys, by prompt number.
enum : u32 {
  HUB_PROMPT_START_EPISODE = 0,
  HUB_PROMPT_VIEW_MEMENTOS = 1,
  HUB_PROMPT_INSERT_QUARTER = 2,
  HUB_PROMPT_TALK = 3,
  HUB_PROMPT_REPLAY_LEVELS = 4,
  HUB_PROMPT_COUNT = 5,
};
extern const char* const k_hub_prompt_keys[HUB_PROMPT_COUNT];

// An interaction text taken apart: at most 63 characters of `text` are read,
// the word is cut at the first "(". `cutscene` is the cutscene's name for
// HUB_COMMAND_CUTSCENE, else empty; `refusal` says why a text that names a
// word is refused (null for a known command or an empty text).
struct hub_command_t {
  hub_command_kind_t kind;
  char cutscene[HUB_TEXT_CAPACITY];
  const char* refusal;
};
hub_command_t hub_command_parse(const char* text);

// Whether `name` is a plain cutscene name: letters, digits, "_" and "-", not empty.
bool hub_cutscene_name_is_plain(const char* name);

// The level loader placing a prop with interaction text `text`: a text that
// names no command is logged once, with the prop's type and the level's path.
void hub_interaction_check(const char* text, const char* prop_name, const char* level_path);

// The cooldown after a use: above 0, no prompt is drawn or usable.
extern i32 s_hub_interact_cooldown;

// Once per tick for a hero that stands at a hub prop: the prompt, and on the
// accept press of the hero's player the command's action.
void hub_interact(prop_t* prop, hero_t* hero);

// The prompt `prompt` (HUB_PROMPT_*) at world position `at` (x, height, depth),
// into the world queue: the accept glyph of the hero's device and the text.
void hub_interact_prompt_draw(const hero_t* hero, u32 prompt, vec3 at);

// The live prop with an interaction text nearest to the hero (by x and depth)
// and nearer than HUB_REACH; the first in pool order of equals; null for none.
prop_t* hub_prop_near(const hero_t* hero);

// The hub's place in the whole-state stream: the cooldown (an i32; a
// negative one read acts as 0).
void hub_serialize(state_stream_t* s);
