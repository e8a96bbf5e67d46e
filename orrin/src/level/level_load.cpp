// The level file reader: "levels/<base name>.json" checked against every
// capacity first, then read into the level records in the file's order
// (the "script" runs before the rest of the file is read), its placed props
// spawned and its waiting enemies placed.
//
// The file is outside input. Missing keys and values of the wrong kind give
// their defaults, as level files are read leniently; a list beyond its
// capacity, a file that cannot be read or parsed, one that does not fit the
// document or holds no keys, a position or size past the whole pixels, or a
// floor that encloses nothing refuses the whole file (one error line naming
// the key) and leaves an empty level, so that a cut or half-read level is
// never played.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "actors/entity.h"
#include "anim/anim.h"
#include "core/log.h"
#include "data/json.h"
#include "draw/draw_lookup.h"
#include "render2d/sprite_file.h"
#include "enemies/enemies.h"
#include "fs/fs.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "level/walkable.h"
#include "menus/hub_interact.h"
#include "online/netplay.h"
#include "players/players.h"
#include "props/props.h"
#include "save/collectables.h"
#include "shell/game_log.h"
#include "sound/sound.h"
#include "state/game_state.h"

// The level in play, shared with the rest of the game. A load overwrites these records in place
// and a refusal empties them, so pointers into them, such as those level_waypoint returns, see the
// next level's values after a load.
level_state_t s_level;
prop_spawners_t s_prop_spawners;
ambient_sounds_t s_ambient_sounds;
level_background_t s_background;
level_foreground_t s_foreground;
// Only the first s_level.encounter_count entries belong to the level; the rest are zeroed.
encounter_t s_encounters[ENCOUNTER_CAPACITY];

namespace {

// ---- reading values -------------------------------------------------------------------

json_ref_t at(json_ref_t o, const char* name) { return json_ref_at_key(o, name); }

// Answers 0 when there is no node, so callers can ask about a missing key without testing for it
// first.
u32 kind_of(json_ref_t r) {
  const json_node_t* n = json_doc_node(r.doc, r.node);
  return n ? n->kind : 0;
}

bool is_string(json_ref_t r) { return kind_of(r) == JSON_STRING; }
f32 num(json_ref_t o, const char* name, f32 otherwise = 0.0f) { return json_ref_as_float(at(o, name), otherwise); }
i32 integer(json_ref_t o, const char* name, i32 otherwise = 0) { return json_ref_as_int(at(o, name), otherwise); }
u8 flag(json_ref_t o, const char* name) { return json_ref_as_bool(at(o, name), 0) ? 1 : 0; }

// A list's size: its member count for an array or an object, else 0.
i32 size_of(json_ref_t r) { return json_ref_size(r); }

// The string, cut to the field; empty when the value is no string.
void text_into(char* out, u32 capacity, json_ref_t v) {
  // Both fallbacks end in an empty string, so snprintf is never given a null, and the field is
  // terminated even when the text is cut.
  const char* s = is_string(v) ? json_ref_as_string(v, "") : "";
  snprintf(out, capacity, "%s", s ? s : "");
}

// The whole part held to the i32 range, NaN and infinities included.
i32 whole(f32 v) { return prop_whole(v); }

i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Seconds as whole ticks, truncated.
i32 ticks_of(f32 seconds) { return whole(seconds * 60.0f); }

// Each missing coordinate falls back by itself: x and y to 0, z to what the caller asks for.
void xyz_into(f32 out[3], json_ref_t o, f32 z_default = 0.0f) {
  out[0] = num(o, "x");
  out[1] = num(o, "y");
  out[2] = num(o, "z", z_default);
}

// ---- the capacities --------------------------------------------------------------------

struct refusal_t {
  // The reason is written by whichever check refuses and is then logged by refuse(); a longer text
  // is cut.
  char reason[160];
};

// True when `list` holds more than `capacity` entries; the reason names it.
bool over(refusal_t* r, json_ref_t list, i32 capacity, const char* what) {
  // A missing list has size 0 and therefore fits.
  const i32 n = size_of(list);
  if (n <= capacity) return false;
  snprintf(r->reason, sizeof r->reason, "%s holds %d entries, at most %d", what, n, capacity);
  return true;
}

// The first list of the file beyond its capacity; false when every list fits.
bool over_capacity(json_ref_t root, refusal_t* r) {
  // This has to pass before anything is read: the readers take size_of as their count and index
  // fixed arrays with it, without a bound of their own. A new list with a fixed array needs its
  // check here.
  const json_ref_t background = at(root, "background");
  if (over(r, background, LEVEL_LAYER_CAPACITY, "\"background\"")) return true;
  for (i32 i = 0; i < size_of(background); ++i) {
    if (over(r, at(json_ref_at_index(background, i), "sprites"), LEVEL_LAYER_SPRITES, "a layer's \"sprites\"")) {
      return true;
    }
  }
  if (over(r, at(at(root, "foreground"), "sprites"), LEVEL_FOREGROUND_CAPACITY, "\"foreground\" \"sprites\"") ||
      over(r, at(root, "world_collision"), WALKABLE_EDGE_CAPACITY, "\"world_collision\"") ||
      over(r, at(root, "world_holes"), WORLD_HOLE_CAPACITY, "\"world_holes\"") ||
      over(r, at(at(root, "respawns"), "positions"), LEVEL_RESPAWN_CAPACITY, "\"respawns\" \"positions\"") ||
      over(r, at(root, "scripts"), LEVEL_TRIGGER_CAPACITY, "\"scripts\"") ||
      over(r, at(root, "ambient_sounds"), AMBIENT_SOUND_CAPACITY, "\"ambient_sounds\"")) {
    return true;
  }
  const json_ref_t waypoints = at(root, "waypoints");
  // The positions are counted only when enabled because apply() reads them only then; a disabled
  // block may hold any number of them.
  if (flag(waypoints, "enabled") &&
      over(r, at(waypoints, "positions"), LEVEL_WAYPOINT_CAPACITY, "\"waypoints\" \"positions\"")) {
    return true;
  }
  const json_ref_t waves = at(root, "waves");
  if (over(r, waves, ENCOUNTER_CAPACITY, "\"waves\"")) return true;
  // Each level of nesting is checked before the next is entered, because encounters, phases,
  // enemies and actions each lie in a fixed array inside their parent.
  for (i32 e = 0; e < size_of(waves); ++e) {
    const json_ref_t phases = at(json_ref_at_index(waves, e), "phases");
    if (over(r, phases, ENCOUNTER_PHASES, "an encounter's \"phases\"")) return true;
    for (i32 p = 0; p < size_of(phases); ++p) {
      const json_ref_t enemies = at(json_ref_at_index(phases, p), "enemies");
      if (over(r, enemies, PHASE_ENEMIES, "a phase's \"enemies\"")) return true;
      for (i32 k = 0; k < size_of(enemies); ++k) {
        if (over(r, at(json_ref_at_index(enemies, k), "action_sequence"), WAVE_ACTIONS,
                 "an enemy's \"action_sequence\"")) {
          return true;
        }
      }
    }
  }
  const json_ref_t props = at(root, "props");
  // "props" is an object of lists, one per prop name, and they share one pool, so the lengths are
  // added up: {"a": [2 entries], "b": [3 entries]} counts 5. Props that hub_skips would leave out
  // count as well. "prop_spawners" has no check here, since spawner_add stops at its own capacity.
  i32 instances = 0;
  for (i32 m = 0; m < size_of(props); ++m) instances += size_of(json_ref_at_index(props, m));
  if (instances > (i32)PROP_POOL_CAPACITY) {
    snprintf(r->reason, sizeof r->reason, "\"props\" places %d props, at most %u", instances,
             (u32)PROP_POOL_CAPACITY);
    return true;
  }
  return false;
}

// ---- positions, sizes and the floor ---------------------------------------------------

// A number that becomes a position or a size must be finite and within 2^24
// pixels of the origin, where a float still holds every whole pixel: past
// that the game's whole pixels are not the file's. Other numbers stay lenient.
const f32 PIXEL_LIMIT = 16777216.0f;

// `refused` latches at the first bad number; the checks after it return at once, so the reason
// keeps naming the first fault in the order of the walk.
struct pixel_check_t {
  refusal_t* r;
  bool refused;
};

// Checks the numbers of `o` under `keys`; `where` names `o` in the reason.
void check_pixels(pixel_check_t* c, json_ref_t o, std::initializer_list<const char*> keys, const char* where) {
  for (const char* key : keys) {
    if (c->refused) return;
    const json_ref_t v = at(o, key);
    // A string or a missing key is passed over, as it will be read as its default later.
    if (kind_of(v) != JSON_FLOAT && kind_of(v) != JSON_INT) continue;
    const f32 f = json_ref_as_float(v, 0.0f);
    // Asked as "within the limit, go on" so that a NaN, for which every comparison is false, falls
    // through to the refusal. 16777216 passes and 16777218 is refused.
    if (fabsf(f) <= PIXEL_LIMIT) continue;
    snprintf(c->r->reason, sizeof c->r->reason, "%s \"%s\" is %g, beyond the whole pixels a position holds", where, key,
             (double)f);
    c->refused = true;
  }
}

// A phase's fuse is the seconds before it spawns, counted down in ticks: a
// number from 0 to an hour. A negative one would count down past the lowest
// tick count, and one of 2^40 seconds never runs out.
const f32 FUSE_SECONDS_LIMIT = 3600.0f;

void check_fuse(pixel_check_t* c, json_ref_t phase, const char* where) {
  const json_ref_t v = at(phase, "phase_fuse");
  // A missing key is fine, since the reader then takes a fuse of 0; a key that is there but holds
  // no number is refused below.
  if (c->refused || v.node < 0) return;
  const bool number = kind_of(v) == JSON_FLOAT || kind_of(v) == JSON_INT;
  const f32 f = json_ref_as_float(v, 0.0f);
  // The upper limit of 3600 seconds becomes 216000 ticks in read_encounters, far inside an i32.
  if (number && f >= 0.0f && f <= FUSE_SECONDS_LIMIT) return;
  if (number) {
    snprintf(c->r->reason, sizeof c->r->reason, "%s \"phase_fuse\" is %g, outside 0 to %g seconds", where, (double)f,
             (double)FUSE_SECONDS_LIMIT);
  } else {
    snprintf(c->r->reason, sizeof c->r->reason, "%s \"phase_fuse\" is not a number", where);
  }
  c->refused = true;
}

// check_pixels over every entry of a list, each named "<what> <index>".
template <typename F>
void each_entry(json_ref_t list, const char* what, F check) {
  // One buffer serves every entry, so `where` is good only during the call to `check`, which has
  // to copy what it keeps.
  char where[144];
  for (i32 i = 0; i < size_of(list); ++i) {
    snprintf(where, sizeof where, "%s %d", what, i);
    check(json_ref_at_index(list, i), (const char*)where);
  }
}

// True when a position or size of the file cannot be represented, or a
// phase's fuse is no number within its range; the reason names its key.
bool unrepresentable(json_ref_t root, refusal_t* r) {
  // The lambdas share this one state by reference. After a refusal the walk still runs to the end
  // of the file but neither checks nor writes anything more.
  pixel_check_t c = {r, false};
  auto xyz = [&](json_ref_t o, const char* where) { check_pixels(&c, o, {"x", "y", "z"}, where); };
  auto xy = [&](json_ref_t o, const char* where) { check_pixels(&c, o, {"x", "y"}, where); };
  const json_ref_t players = at(root, "players");
  each_entry(at(players, "positions"), "\"players\" \"positions\"", xyz);
  xyz(at(players, "walk_spawn"), "\"players\" \"walk_spawn\"");
  each_entry(at(at(root, "waypoints"), "positions"), "\"waypoints\" \"positions\"", xyz);
  each_entry(at(at(root, "respawns"), "positions"), "\"respawns\" \"positions\"", xyz);
  xy(at(root, "camera"), "\"camera\"");
  each_entry(at(root, "world_collision"), "\"world_collision\"", xy);
  each_entry(at(root, "world_holes"), "\"world_holes\"", [&](json_ref_t hole, const char* where) {
    // Each corner is an object of its own, so the name is extended to something like "world_holes"
    // 2 "p3" before its x and y are checked.
    for (const char* corner : {"p1", "p2", "p3", "p4"}) {
      char named[176];
      snprintf(named, sizeof named, "%s \"%s\"", where, corner);
      xy(at(hole, corner), named);
    }
  });
  each_entry(at(root, "scripts"), "\"scripts\"", [&](json_ref_t o, const char* where) { xy(at(o, "position"), where); });
  each_entry(at(at(root, "foreground"), "sprites"), "\"foreground\" \"sprites\"",
             [&](json_ref_t o, const char* where) { xy(at(o, "position"), where); });
  each_entry(at(root, "ambient_sounds"), "\"ambient_sounds\"",
             [&](json_ref_t o, const char* where) { check_pixels(&c, o, {"position", "width"}, where); });
  const json_ref_t waves = at(root, "waves");
  for (i32 e = 0; e < size_of(waves); ++e) {
    const json_ref_t wave = json_ref_at_index(waves, e);
    char where[96];
    snprintf(where, sizeof where, "\"waves\" %d", e);
    xy(at(wave, "trigger"), where);
    const json_ref_t phases = at(wave, "phases");
    for (i32 p = 0; p < size_of(phases); ++p) {
      // The same buffer is rewritten for each phase and each enemy, so the text has to be built
      // again before every check that uses it.
      snprintf(where, sizeof where, "\"waves\" %d phase %d", e, p);
      check_fuse(&c, json_ref_at_index(phases, p), where);
      const json_ref_t enemies = at(json_ref_at_index(phases, p), "enemies");
      for (i32 k = 0; k < size_of(enemies); ++k) {
        snprintf(where, sizeof where, "\"waves\" %d phase %d enemy %d", e, p, k);
        xyz(json_ref_at_index(enemies, k), where);
        char actions[112];
        snprintf(actions, sizeof actions, "%s action", where);
        each_entry(at(json_ref_at_index(enemies, k), "action_sequence"), actions,
                   [&](json_ref_t o, const char* action) { xyz(at(o, "position"), action); });
      }
    }
  }
  // Both are objects keyed by prop name; the reason quotes that key, because an index alone would
  // not tell the level's maker which list is meant.
  const json_ref_t props = at(root, "props"), spawners = at(root, "prop_spawners");
  for (i32 m = 0; m < size_of(props); ++m) {
    const json_ref_t member = json_ref_at_index(props, m);
    const char* name = json_ref_key(member);
    char what[96];
    snprintf(what, sizeof what, "\"props\" \"%s\"", name ? name : "");
    each_entry(member, what, [&](json_ref_t o, const char* where) { xyz(at(o, "position"), where); });
  }
  for (i32 m = 0; m < size_of(spawners); ++m) {
    const json_ref_t member = json_ref_at_index(spawners, m);
    const char* name = json_ref_key(member);
    char what[96];
    snprintf(what, sizeof what, "\"prop_spawners\" \"%s\"", name ? name : "");
    each_entry(member, what, [&](json_ref_t o, const char* where) {
      // Only the range ends are pixels here. The frequencies are left to spawner_frequencies,
      // which clamps them instead of refusing the file.
      check_pixels(&c, at(o, "range_x"), {"min", "max"}, where);
      check_pixels(&c, at(o, "range_z"), {"min", "max"}, where);
    });
  }
  return c.refused;
}

// True when the file gives a floor ("world_collision") that encloses
// nothing: no points, fewer than three, or all on one line. A level without
// the key has an open floor.
bool floor_degenerate(json_ref_t root, refusal_t* r) {
  const json_ref_t list = at(root, "world_collision");
  // An absent key and an empty list part ways here: the first is an open floor, the second goes on
  // with n = 0 and is refused.
  if (list.node < 0) return false;
  const i32 n = size_of(list);
  // The cross products of neighbouring points add up to twice the signed area. (0,0), (10,0),
  // (10,10) give 0 + 100 + 0 = 100, a floor of 50; (0,0), (10,10), (20,20) give 0. The sign only
  // tells the winding, so either direction passes. The f64 matters: a product of two coordinates
  // can need more digits than an f32 keeps.
  f64 twice_area = 0.0;
  for (i32 i = 0; i < n; ++i) {
    // The modulo joins the last point back to the first, closing the outline.
    const json_ref_t a = json_ref_at_index(list, i), b = json_ref_at_index(list, (i + 1) % n);
    twice_area += (f64)num(a, "x") * (f64)num(b, "y") - (f64)num(b, "x") * (f64)num(a, "y");
  }
  if (n >= 3 && twice_area != 0.0) return false;
  snprintf(r->reason, sizeof r->reason, "\"world_collision\" holds %d points enclosing no floor", n);
  return true;
}

// ---- the records -----------------------------------------------------------------------

// Each lenient value that would name nothing is logged once per load.
struct warnings_t {
  u8 spawn_state, carrying, collectable, arcade_part, lost_npc, enemy_type, enemy_pool;
};

// `done` is one byte of warnings_t, so a second fault of the same kind in the file is corrected
// without a line, even when its value differs.
void warn_once(u8* done, const char* path, const char* what) {
  if (*done) return;
  *done = 1;
  LOG_WARN(g_log_game, "%s: %s", path, what);
}

// The background, foreground and spawner blocks as before any level: no
// layers, no sprites, no spawners, the tints white.
void clear_background_blocks() {
  // The reset is needed before each load: read_backgrounds adds to stage_width, and spawner_add
  // appends after the records already there.
  s_background = level_background_t{};
  s_foreground = level_foreground_t{};
  s_prop_spawners = prop_spawners_t{};
}

// The previous level's props and enemies and their places in the world list; heroes stay.
void clear_previous_level_actors() {
  props_clear_all();
  s_enemy_pool.clear();
  handle_list_t& list = s_world_entities;
  u32 kept = 0;
  // Compacts in place: `kept` never runs ahead of `i`, so no handle is overwritten before it is
  // read. Hero, enemy, hero, prop becomes hero, hero, 0, 0 with a count of 2. The low 32 bits of a
  // handle tell its kind.
  for (u32 i = 0; i < list.count && i < WORLD_ENTITIES_CAPACITY; ++i) {
    if ((u32)list.handles[i] == ENTITY_HERO) list.handles[kept++] = list.handles[i];
  }
  for (u32 i = kept; i < WORLD_ENTITIES_CAPACITY; ++i) list.handles[i] = 0;
  list.count = kept;
}

// Adds a spawner record; null once 16 exist.
prop_spawner_t* spawner_add(const char* type_name) {
  // Callers must take the null: read_prop_spawners skips the entry, and apply_instance keeps the
  // prop but gives it no respawning.
  if (s_prop_spawners.count >= PROP_SPAWNER_CAPACITY) return nullptr;
  prop_spawner_t* sp = &s_prop_spawners.records[s_prop_spawners.count++];
  memset(sp, 0, sizeof *sp);
  snprintf(sp->type_name, sizeof sp->type_name, "%s", type_name ? type_name : "");
  return sp;
}

// The spawn interval from the frequencies, max kept at least min.
void spawner_frequencies(prop_spawner_t* sp, json_ref_t frequency) {
  // A missing "frequency" gives 0 for both, and so an interval of 0 ticks.
  f32 lo = num(frequency, "min"), hi = num(frequency, "max");
  if (hi < lo) {
    const f32 t = lo;
    lo = hi, hi = t;
  }
  sp->frequency_min = lo;
  sp->frequency_max = hi;
  sp->counter = 0;
  // The draw's range must fit an i32: intervals are held to 0 to 2^30 ticks.
  const i32 limit = 0x40000000;
  // 2 and 5 seconds give a draw from 120 to 300 ticks. Each spawner takes one draw, so the order
  // in which spawners are read decides which number each gets.
  const i32 a = clamp_i(ticks_of(lo), 0, limit), b = clamp_i(ticks_of(hi), 0, limit);
  sp->interval = game_rand_range(a, b >= a ? b : a);
}

void read_prop_spawners(json_ref_t list) {
  for (i32 m = 0; m < size_of(list); ++m) {
    const json_ref_t member = json_ref_at_index(list, m);
    const char* name = json_ref_key(member);
    for (i32 e = 0; e < size_of(member); ++e) {
      const json_ref_t entry = json_ref_at_index(member, e);
      prop_spawner_t* sp = spawner_add(name);
      if (!sp) continue;
      const json_ref_t rx = at(entry, "range_x"), rz = at(entry, "range_z");
      sp->range_x_min = whole(num(rx, "min"));
      // The sizes below are measured from the truncated minimum, so start and size agree: 10.5 to
      // 20 becomes start 10 and size 10.
      sp->range_z_min = whole(num(rz, "min"));
      sp->range_x_size = whole(num(rx, "max") - (f32)sp->range_x_min);
      sp->range_z_size = whole(num(rz, "max") - (f32)sp->range_z_min);
      // These spawners draw a place from a range and start active; those apply_instance makes get
      // a fixed position instead and are left with active at 0.
      sp->active = 1;
      spawner_frequencies(sp, at(entry, "frequency"));
    }
  }
}

void read_backgrounds(json_ref_t root) {
  const json_ref_t layers = at(root, "background");
  // The counts go straight into the loops as bounds of fixed arrays; over_capacity has held them
  // already.
  s_background.layer_count = size_of(layers);
  for (i32 i = 0; i < s_background.layer_count; ++i) {
    const json_ref_t o = json_ref_at_index(layers, i);
    parallax_layer_t* l = &s_background.layers[i];
    const json_ref_t sprites = at(o, "sprites");
    l->sprite_count = size_of(sprites);
    for (i32 j = 0; j < l->sprite_count; ++j) {
      const json_ref_t name = json_ref_at_index(sprites, j);
      l->sprites[j] = is_string(name) ? sprite_find_by_name(json_ref_as_string(name, "")) : nullptr;
      // The first layer alone sets the stage's width, as the sum of its sprites: three of 480
      // pixels make 1440. A sprite that is not found adds nothing, so a missing picture makes the
      // stage shorter.
      if (i == 0 && l->sprites[j]) s_background.stage_width += (f32)l->sprites[j]->source_width;
    }
    l->parallax = num(o, "parallax");
    l->vertical_parallax = num(o, "vertical_parallax");
    const json_ref_t offset = at(o, "offset"), motion = at(o, "motion"), wave = at(o, "wave");
    l->offset[0] = num(offset, "x"), l->offset[1] = num(offset, "y");
    l->motion[0] = num(motion, "x"), l->motion[1] = num(motion, "y");
    l->wave_frequency = num(wave, "frequency");
    l->wave_amount = num(wave, "amount");
    l->wave_duration = num(wave, "duration", 1.0f);
    // When several layers have no parallax the last one becomes the main layer; a layer without
    // the key counts too, since it reads as 0.
    if (l->parallax == 0.0f) s_background.main_layer = i;
  }
  s_level.stage_width = s_background.stage_width;
  // The camera position is the middle of the screen, so it has to stop 240 pixels before the
  // stage's end: 1440 wide gives 1200.
  s_camera.max.x = s_background.stage_width - 240.0f;

  const json_ref_t fg = at(root, "foreground");
  const json_ref_t sprites = at(fg, "sprites");
  s_foreground.count = size_of(sprites);
  s_foreground.parallax = num(fg, "parallax");
  for (i32 k = 0; k < s_foreground.count; ++k) {
    const json_ref_t o = json_ref_at_index(sprites, k);
    foreground_sprite_t* f = &s_foreground.sprites[k];
    const json_ref_t name = at(o, "sprite");
    f->sprite = is_string(name) ? sprite_find_by_name(json_ref_as_string(name, "")) : nullptr;
    const json_ref_t pos = at(o, "position");
    f->x = (f32)integer(pos, "x");
    f->y = (f32)integer(pos, "y");
    f->hflip = flag(o, "hflip");
  }
  s_foreground.opacity = 255;
}

void read_players(json_ref_t root) {
  const json_ref_t players = at(root, "players");
  level_player_block_t* b = &s_level.players;
  b->enabled = flag(players, "enabled");
  // Needs spawn_teens and level_hub of this file, so apply() must read those two flags before it
  // calls this.
  b->civilians = s_level.spawn_teens || s_level.level_hub;
  b->hub = s_level.level_hub;
  // Set even when the block is disabled: level_player_block then returns a block whose `enabled`
  // is 0, not null.
  s_level.has_players = 1;
  // The spawn type and positions below are left untouched when the block is disabled, so they mean
  // nothing unless `enabled` is set.
  if (!b->enabled) return;
  const i32 type = integer(players, "spawn_type");
  // Every negative type becomes the same value; a bare cast would do that only for -1 and turn -2
  // into 0xFFFFFFFE.
  b->spawn_type = type < 0 ? 0xFFFFFFFFu : (u32)type;
  const json_ref_t positions = at(players, "positions");
  // Six starts are read whatever the list's length, and later entries are ignored, which is why
  // over_capacity sets no limit for this list.
  for (i32 s = 0; s < 6; ++s) xyz_into(b->start[s], json_ref_at_index(positions, s));
  xyz_into(b->walk_spawn, at(players, "walk_spawn"), 270.0f);
}

void read_holes(json_ref_t list) {
  world_holes_t& w = s_world_holes;
  memset(&w, 0, sizeof w);
  w.count = size_of(list);
  static const char* const k_corners[4] = {"p1", "p2", "p3", "p4"};
  for (i32 i = 0; i < w.count; ++i) {
    const json_ref_t o = json_ref_at_index(list, i);
    for (i32 c = 0; c < 4; ++c) {
      const json_ref_t p = at(o, k_corners[c]);
      // The file gives holes as flat x and y; its y is stored as the third coordinate and the
      // second is 0, so {"x": 100, "y": 240} becomes {100, 0, 240}.
      w.holes[i].p[c] = collider_corner_t{integer(p, "x"), 0, integer(p, "y")};
    }
  }
  w.enabled = 1;
}

void read_triggers(json_ref_t list) {
  s_level.trigger_count = (u32)size_of(list);
  for (u32 i = 0; i < s_level.trigger_count; ++i) {
    const json_ref_t o = json_ref_at_index(list, (i32)i);
    level_trigger_t* t = &s_level.triggers[i];
    text_into(t->script, sizeof t->script, at(o, "script"));
    const json_ref_t pos = at(o, "position");
    t->x = num(pos, "x");
    t->y = num(pos, "y");
    // Cleared by hand, because the records are reused and a trigger that fired before would
    // otherwise stay spent after a reload.
    t->fired = 0;
  }
}

// The enemy states of the waiting enemies' "spawn_state" values 0 to 12.
const u8 k_spawn_states[13] = {ENEMY_IDLE,         ENEMY_SPAWN_HIDING, ENEMY_SPAWN_JUGGLING, ENEMY_FLY,
                               ENEMY_SPAWN_COIN,   ENEMY_SPAWN_LEAN,   ENEMY_SPAWN_SPRAY,    ENEMY_SPAWN_SQUAT,
                               ENEMY_SPAWN_CHEER,  ENEMY_SPAWN_LAUGH,  ENEMY_SPAWN_DANCE,    ENEMY_SPAWN_PERCH,
                               ENEMY_SUMMON};

void read_enemy(wave_enemy_t* w, json_ref_t o, warnings_t* warn, const char* path) {
  w->velocity[0] = num(o, "vx"), w->velocity[1] = num(o, "vy"), w->velocity[2] = num(o, "vz");
  xyz_into(w->position, o);
  w->minimum_players = integer(o, "minimum_players", 1);
  w->rewind_only = flag(o, "rewind_only");
  // A missing type means type 0, which is a real type, while an unknown name keeps the negative
  // value that marks the enemy as never spawned.
  w->enemy_type = 0;
  const json_ref_t type = at(o, "enemy_type");
  if (is_string(type)) {
    w->enemy_type = enemy_type_from_name(json_ref_as_string(type, ""));
    if (w->enemy_type < 0) warn_once(&warn->enemy_type, path, "an \"enemy_type\" names no enemy type; never spawned");
  }
  w->spawn_method = integer(o, "spawn_method");
  w->activation_behaviour = integer(o, "activation_behavior");
  w->activation_velocity[0] = num(o, "activation_vx");
  w->activation_velocity[1] = num(o, "activation_vy");
  w->activation_velocity[2] = num(o, "activation_vz");
  w->hflip = flag(o, "hflip");
  w->carrying = integer(o, "carrying");
  // The upper bound is inclusive because 0 stands for nothing carried, so the kinds themselves run
  // from 1 to ENEMY_CARRY_KINDS.
  if (w->carrying < 0 || w->carrying > (i32)ENEMY_CARRY_KINDS) {
    warn_once(&warn->carrying, path, "a \"carrying\" outside 0 to 12 carries nothing");
    w->carrying = 0;
  }
  w->riding_ball = flag(o, "riding_ball");
  w->spawn_state = 0;
  // Only waiting enemies take a state from the file; for any other spawn method the key is ignored
  // without a warning.
  if (w->spawn_method == WAVE_SPAWN_WAITING) {
    const i32 s = integer(o, "spawn_state");
    if (s < 0 || s > 12) {
      warn_once(&warn->spawn_state, path, "a \"spawn_state\" outside 0 to 12 waits idle");
    } else {
      // The file's number is the index into the table, so its order is part of the file format: 4
      // is ENEMY_SPAWN_COIN. The range test above keeps the index inside.
      w->spawn_state = k_spawn_states[s];
    }
  }
  const json_ref_t actions = at(o, "action_sequence");
  w->action_count = (u16)size_of(actions);
  w->action_index = 0;
  for (u16 j = 0; j < w->action_count; ++j) {
    const json_ref_t a = json_ref_at_index(actions, j);
    wave_action_t* act = &w->actions[j];
    act->action = integer(a, "action");
    // Stored as it stands in the file, unlike "phase_fuse", which is given in seconds and
    // multiplied by 60.
    act->duration = integer(a, "duration");
    xyz_into(act->position, at(a, "position"));
    xyz_into(act->velocity, at(a, "velocity"));
    act->frame_counter = 0;
  }
}

void read_encounters(json_ref_t list, warnings_t* warn, const char* path) {
  // Clears the running state of the last level's encounters along with their data, so nothing of a
  // half-fought encounter is carried over.
  memset(s_encounters, 0, sizeof s_encounters);
  s_level.encounter_count = (u32)size_of(list);
  for (u32 e = 0; e < s_level.encounter_count; ++e) {
    const json_ref_t o = json_ref_at_index(list, (i32)e);
    encounter_t* enc = &s_encounters[e];
    const json_ref_t trigger = at(o, "trigger");
    // A trigger is held to at least the screen's centre, where apply() puts the camera: an x of
    // 100, or none at all, becomes 240.
    enc->trigger[0] = fmaxf(num(trigger, "x"), 240.0f);
    enc->trigger[1] = fmaxf(num(trigger, "y"), 135.0f);
    const json_ref_t phases = at(o, "phases");
    enc->phase_count = size_of(phases);
    bool time_grell = false;
    for (i32 p = 0; p < enc->phase_count; ++p) {
      const json_ref_t po = json_ref_at_index(phases, p);
      wave_phase_t* ph = &enc->phases[p];
      text_into(ph->script, sizeof ph->script, at(po, "script"));
      // Truncated to whole ticks: 1.5 seconds is 90. check_fuse has made sure that the value is
      // neither negative nor huge.
      ph->phase_fuse = ticks_of(num(po, "phase_fuse"));
      const json_ref_t enemies = at(po, "enemies");
      ph->enemy_count = size_of(enemies);
      for (i32 k = 0; k < ph->enemy_count; ++k) {
        read_enemy(&ph->enemies[k], json_ref_at_index(enemies, k), warn, path);
        // Looks at all phases, so one enemy of type 12 in a late phase also counts.
        time_grell = time_grell || ph->enemies[k].enemy_type == 12;
      }
    }
    // Such an encounter gets at least 10 ticks before its first phase: 0.1 seconds would be 6 and
    // becomes 10, while 20 stays 20. The flag can only be set when a phase exists, so phases[0] is
    // there.
    if (time_grell && enc->phases[0].phase_fuse < 10) enc->phases[0].phase_fuse = 10;
  }
}

void read_ambient_sounds(json_ref_t list) {
  // Comes before the records are overwritten, while they still describe the last level's sounds.
  level_ambient_sounds_stop();
  s_ambient_sounds.count = (u32)size_of(list);
  for (u32 i = 0; i < s_ambient_sounds.count; ++i) {
    const json_ref_t o = json_ref_at_index(list, (i32)i);
    ambient_sound_t* a = &s_ambient_sounds.records[i];
    text_into(a->sound_id, sizeof a->sound_id, at(o, "sound_id"));
    const f32 x = num(o, "position"), w = num(o, "width");
    // "position" is the middle of the stretch: 500 with a width of 200 runs from 400 to 600.
    a->left_x = x - w / 2.0f;
    a->right_x = x + w / 2.0f;
    a->falloff = num(o, "falloff");
    a->in_use = 1;
  }
}

void read_respawns(json_ref_t root) {
  const json_ref_t positions = at(at(root, "respawns"), "positions");
  s_level.respawn_count = (u32)size_of(positions);
  for (u32 i = 0; i < s_level.respawn_count; ++i) {
    const json_ref_t o = json_ref_at_index(positions, (i32)i);
    s_level.respawns[i][0] = (f32)integer(o, "x");
    s_level.respawns[i][1] = (f32)integer(o, "y");
    s_level.respawns[i][2] = (f32)integer(o, "z");
  }
}

// ---- placed props ----------------------------------------------------------------------

const char* const k_lost_people[4] = {"npc_mr_dovrel", "npc_tamsk", "npc_ms_hennow", "npc_pelva"};
// The index is the hero colour that hub_skips compares with each player's, so the order must
// follow the colour numbers.
const char* const k_civilians[6] = {"npc_kellan", "npc_orsen", "npc_emrick", "npc_wrenna", "npc_lysa", "npc_doran"};

// found_bit is a mask to test against found_arcade_parts, not a bit number: "arcade_4" has 4, the
// third bit.
struct cabinet_t {
  const char* name;
  u32 found_bit;
  const char* out_of_order;
};
const cabinet_t k_cabinets[3] = {{"arcade_1", 1, "prop_arcade_1_out_of_order"},
                                 {"arcade_2", 2, "prop_arcade_2_out_of_order"},
                                 {"arcade_4", 4, "prop_arcade_4_out_of_order"}};
const char* const k_arcade_part_anims[3] = {"arcade_part_1", "arcade_part_2", "arcade_part_3"};

i32 index_in(const char* name, const char* const* table, i32 n) {
  for (i32 i = 0; i < n; ++i) {
    if (strcmp(name, table[i]) == 0) return i;
  }
  return -1;
}

// Whether the hub rules leave the member out.
bool hub_skips(const char* name) {
  // Outside a hub nothing is left out.
  if (!s_level.level_hub) return false;
  const i32 lost = index_in(name, k_lost_people, 4);
  // Lost people stand in the hub only after they have been found; bit 0 belongs to the first name
  // in k_lost_people.
  if (lost >= 0 && !(s_game.found_lost_npcs >> lost & 1u)) return true;
  const i32 colour = index_in(name, k_civilians, 6);
  if (colour < 0) return false;
  // With five unlocked, the colour 5 civilian appears in level 26 alone. This returns before the
  // player test, so there it is placed even when someone plays that colour.
  if (colour == 5 && s_game.num_unlocked_vigilors == 5) return s_game.brawler_level != 26;
  // A civilian stays away while a joined player has its colour: with colour 2 in play,
  // "npc_emrick" is not placed.
  for (const player_t& p : s_players) {
    if (p.joined && (i32)p.colour == colour) return true;
  }
  return false;
}

void switch_anim(prop_t* p, const char* name) {
  actor_t* a = &p->actor;
  const i32 anim = name ? anim_find(name) : -1;
  a->anim = (u32)anim;
  a->anim_length = (u32)anim_get_length(anim);
  // The tick is kept, so the sprite shown belongs to the new animation at the point the old one
  // had reached.
  a->sprite = anim_get_sprite(anim, a->tick);
}

void draw_as_taken(prop_t* p) {
  p->actor.material = 17;  // the grey sprite material
  // Replaces the top byte with 0x80 and keeps the other three: 0xFFFFFFFF becomes 0x80FFFFFF.
  p->actor.colour = (p->actor.colour & 0x00FFFFFFu) | 0x80000000u;
}

level_contents_t* current_contents() {
  const i32 i = s_game.progress;
  // Null when the progress lies outside the table; contents_mark then records nothing and the
  // props are placed all the same.
  return i >= 0 && i < (i32)GAME_LEVEL_CONTENTS_CAPACITY ? &s_game.level_contents[i] : nullptr;
}

void contents_mark(u32 level_contents_t::*mask, i32 bit) {
  level_contents_t* c = current_contents();
  // `mask` picks which of the three sets is marked. The & 31 keeps the shift defined but would
  // wrap 32 onto bit 0, so callers check their ranges first.
  if (c) c->*mask |= 1u << ((u32)bit & 31u);
}

void apply_drops(prop_t* p, json_ref_t spawn, const char* path, warnings_t* warn) {
  const prop_type_t* t = prop_type_of(p);
  // An override replaces the type's whole set: {"override_spawn": true, "coins": 3} drops three
  // coins and nothing else, even if the type would have dropped food. Without it no line here sets
  // drops_npc, so lost people come only from an override.
  if (flag(spawn, "override_spawn")) {
    p->drop_food = integer(spawn, "food");
    p->drop_coins = integer(spawn, "coins");
    p->drops_zestra = flag(spawn, "zestra");
    p->drops_collectable = flag(spawn, "collectable");
    p->drop_collectable_type = integer(spawn, "collectable_type");
    p->drops_npc = flag(spawn, "lost_npc");
    p->drop_npc = integer(spawn, "lost_npc_type");
    p->drops_arcade_part = flag(spawn, "arcade_part");
    p->drop_arcade_part_type = integer(spawn, "arcade_part_type");
  } else {
    p->drop_food = t->food_spawned_on_death;
    p->drop_coins = t->coins_spawned_on_death;
    p->drops_zestra = t->zestra_spawned_on_death;
    p->drops_collectable = t->collectable_spawned_on_death;
    p->drop_collectable_type = t->collectable_type_spawned_on_death;
    p->drops_arcade_part = t->arcade_part_spawned_on_death;
    p->drop_arcade_part_type = t->arcade_part_type_spawned_on_death;
  }
  // The type is tested only when something is dropped, and the flag and the type are cleared
  // together. This must come before the marks below, which would otherwise record a wrong bit.
  if (p->drops_collectable && (p->drop_collectable_type < 0 || p->drop_collectable_type > 19)) {
    warn_once(&warn->collectable, path, "a collectable outside 0 to 19 is dropped");
    p->drops_collectable = 0, p->drop_collectable_type = 0;
  }
  if (p->drops_npc && (p->drop_npc < 0 || p->drop_npc > 3)) {
    warn_once(&warn->lost_npc, path, "a lost person outside 0 to 3 is dropped");
    p->drops_npc = 0, p->drop_npc = 0;
  }
  if (p->drops_arcade_part && (p->drop_arcade_part_type < 0 || p->drop_arcade_part_type > 2)) {
    warn_once(&warn->arcade_part, path, "an arcade part outside 0 to 2 is dropped");
    p->drops_arcade_part = 0, p->drop_arcade_part_type = 0;
  }
  // A thing hidden inside a prop is counted among the level's contents just like one lying in the
  // open, which apply_instance marks.
  if (p->drops_collectable) contents_mark(&level_contents_t::collectables, p->drop_collectable_type);
  if (p->drops_npc) contents_mark(&level_contents_t::lost_npcs, p->drop_npc);
  if (p->drops_arcade_part) contents_mark(&level_contents_t::arcade_parts, p->drop_arcade_part_type);
}

// The instance settings of one placed prop; false when the pickup names nothing and the prop is taken away.
bool apply_instance(prop_t* p, const char* name, json_ref_t o, const char* path, warnings_t* warn) {
  const vec3 offset = {0.0f, 20.0f, 0.0f};
  for (const cabinet_t& c : k_cabinets) {
    // A cabinet shows as out of order until its part is found, and throughout net play, whatever
    // has been found.
    if (strcmp(name, c.name) == 0 && (!(s_game.found_arcade_parts & c.found_bit) || s_netplay)) {
      switch_anim(p, c.out_of_order);
    }
  }
  if (p->collectable) {
    const i32 t = integer(o, "collectable_type");
    // Leaves before the mark, the effect and the respawner, so the caller has only the prop itself
    // to destroy. A missing type reads as 0 and is accepted.
    if (t < 0 || t > 19) {
      warn_once(&warn->collectable, path, "a collectable outside 0 to 19 is dropped");
      return false;
    }
    // Marked whether or not it has been found, since the record tells what the level holds and not
    // what is left in it.
    contents_mark(&level_contents_t::collectables, t);
    p->collectable_type = t;
    switch_anim(p, collectable_id_name(t));
    // One already found is placed greyed, without the pickup effect, rather than left out.
    if (s_game.found_collectables >> t & 1u) {
      draw_as_taken(p);
    } else {
      fx_pickup_spawn(actor_entity(&p->actor), &offset);
    }
  }
  if (p->arcade_part) {
    const i32 part = integer(o, "arcade_part_type");
    if (part < 0 || part > 2) {
      warn_once(&warn->arcade_part, path, "an arcade part outside 0 to 2 is dropped");
      return false;
    }
    // The same path as for collectables: range test, mark, own animation, then the effect or the
    // grey look.
    contents_mark(&level_contents_t::arcade_parts, part);
    p->arcade_part_type = part;
    switch_anim(p, k_arcade_part_anims[part]);
    if (!(s_game.found_arcade_parts >> part & 1u)) {
      fx_pickup_spawn(actor_entity(&p->actor), &offset);
    } else {
      draw_as_taken(p);
    }
  }
  const json_ref_t death = at(o, "instance_death_script");
  // Emptied first, so that a script which is present but not enabled leaves no text to run.
  p->instance_death_script[0] = 0;
  if (flag(death, "enabled")) text_into(p->instance_death_script, sizeof p->instance_death_script, at(death, "script"));
  // A hub prop's use: a text that names no command is logged here, once per prop and level.
  text_into(p->hub_text, sizeof p->hub_text, at(o, "interaction"));
  hub_interaction_check(p->hub_text, name, path);
  const json_ref_t sub = at(o, "event_subscription");
  // The name and action are stored only with the flag; they are what props_broadcast_event later
  // looks for and runs.
  if (flag(sub, "subscribed")) {
    text_into(p->event_name, sizeof p->event_name, at(sub, "name"));
    text_into(p->event_action, sizeof p->event_action, at(sub, "action"));
    p->event_subscribed = 1;
  }
  const json_ref_t spawner = at(o, "spawner");
  if (flag(spawner, "respawns")) {
    if (prop_spawner_t* sp = spawner_add(name)) {
      // Taken from the spawned actor, not from the file, so the respawner uses the place the prop
      // really got.
      sp->position[0] = p->actor.pos.x, sp->position[1] = p->actor.pos.y, sp->position[2] = p->actor.pos.z;
      sp->positioned = 1;
      spawner_frequencies(sp, at(spawner, "frequency"));
    }
  }
  apply_drops(p, at(o, "spawn"), path, warn);
  return true;
}

void place_props(json_ref_t list, const char* path, warnings_t* warn) {
  for (i32 m = 0; m < size_of(list); ++m) {
    const json_ref_t member = json_ref_at_index(list, m);
    const char* name = json_ref_key(member);
    // `name` has to be tested before hub_skips, which passes it to strcmp.
    if (!name || hub_skips(name)) continue;
    for (i32 j = 0; j < size_of(member); ++j) {
      const json_ref_t o = json_ref_at_index(member, j);
      const json_ref_t pos = at(o, "position");
      const vec3 at_pos = {(f32)integer(pos, "x"), (f32)integer(pos, "y"), (f32)integer(pos, "z")};
      // The file's props fit the pool, but the level's script may have spawned
      // some before them: one that finds the pool full is refused (logged once).
      const entity_handle_t h = prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, name, at_pos, flag(o, "hflip"));
      prop_t* p = (prop_t*)entity_from_handle(h);
      if (!p) continue;
      // The prop has to exist before its settings can be judged, because apply_instance looks at
      // fields that come from its type; one found wanting is taken away again at once.
      if (!apply_instance(p, name, o, path, warn)) entity_destroy(h);
    }
  }
}

// ---- the load --------------------------------------------------------------------------

// Whether a text the document refused is a well-formed object after all, so
// that only the document's room refused it (the document answers -1 when
// even its tokens do not fit).
bool object_but_for_room(const char* text, u32 size) {
  // Parses the text a second time into tokens alone, apart from the fixed document, to tell "too
  // large" from "malformed" for the log line.
  json_token_doc_t tokens = {};
  const bool object = json_parse(&tokens, text, size) == 0 && tokens.count > 0 && tokens.tokens[0].kind == JSON_TOKEN_OBJECT;
  // Released whether the parse succeeded or not.
  json_token_doc_release(&tokens);
  return object;
}

void refuse(const char* path, const char* reason) {
  LOG_ERROR(g_log_game, "%s: %s; the level is left empty", path, reason);
  // Clears the whole of s_level, so return_to_menu can only be set after it.
  level_records_clear();
  s_level.return_to_menu = 1;
}

// Applies a checked document, in the file's order.
void apply(json_ref_t root, const char* path) {
  warnings_t warn = {};
  const json_ref_t cutscene = at(root, "cutscene");
  s_level.cutscene_pending = is_string(cutscene);
  text_into(s_level.cutscene, sizeof s_level.cutscene, cutscene);
  // These defaults stand before the script runs, so a change the script makes to them lasts.
  // Fields read further down overwrite whatever the script did to them.
  s_level.waves_enabled = 1;
  s_level.return_to_menu = 0;
  s_level.phase_held = 0;
  // A new level starts unlocked at the screen's centre: the grid the entry
  // builds before the camera's reset must not follow the last level's lock.
  s_camera.pos = {240.0f, 135.0f};
  s_camera.locked = 0;
  const json_ref_t script = at(root, "script");
  if (is_string(script)) level_event_run_text(json_ref_as_string(script, ""));
  if (flag(root, "restore_player_health")) players_restore_health();
  // These flags come before the readers that use them: read_players needs spawn_teens and
  // level_hub, and hub_skips needs level_hub when the props are placed.
  s_level.spawn_teens = flag(root, "spawn_teens");
  s_level.level_hub = flag(root, "level_hub");
  s_level.elevator_level = flag(root, "elevator_level");
  s_level.train_level = flag(root, "train_level");
  s_level.rooftop_level = flag(root, "rooftop_level");
  hud_set_hub_mode(s_level.level_hub);
  if (s_level.train_level) subway_train_init();
  read_prop_spawners(at(root, "prop_spawners"));
  const json_ref_t camera = at(root, "camera");
  s_level.camera_start[0] = num(camera, "x", 240.0f);
  s_level.camera_start[1] = num(camera, "y", 135.0f);
  const json_ref_t cut = at(root, "cutscene_camera");
  s_level.cutscene_camera[0] = num(cut, "x");
  s_level.cutscene_camera[1] = num(cut, "y");
  s_level.cutscene_camera[2] = num(cut, "zoom");
  // Tint and target are set alike, so a new level starts with no change of tint under way.
  s_background.tint = s_background.tint_target = 0xFFFFFFFFu;
  read_backgrounds(root);
  walkable_area_load(root);  // within its capacity: checked above
  read_players(root);
  const json_ref_t waypoints = at(root, "waypoints");
  s_level.waypoints_enabled = flag(waypoints, "enabled");
  // When disabled, waypoint_count is not touched; level_waypoint_count answers 0 by the flag, so
  // an older count does no harm.
  if (s_level.waypoints_enabled) {
    const json_ref_t positions = at(waypoints, "positions");
    s_level.waypoint_count = (u32)size_of(positions);
    for (u32 i = 0; i < s_level.waypoint_count; ++i) xyz_into(s_level.waypoints[i], json_ref_at_index(positions, (i32)i));
  }
  read_holes(at(root, "world_holes"));
  read_triggers(at(root, "scripts"));
  // Clears and refills s_encounters, so it has to come before waves_place_waiting at the end.
  read_encounters(at(root, "waves"), &warn, path);
  read_ambient_sounds(at(root, "ambient_sounds"));
  place_props(at(root, "props"), path, &warn);
  read_respawns(root);
  s_level.loaded = 1;
  // Comes last, when the encounters, the floor and the props are all in place.
  waves_place_waiting();
}

}  // namespace

// Drops only these flags: level_hub, the encounters and the level's records stay, so this is no
// replacement for level_records_clear.
void level_prop_flags_clear() {
  s_level.cutscene_pending = 0;
  s_level.elevator_level = 0;
  s_level.train_level = 0;
  s_level.spawn_teens = 0;
  s_level.rooftop_level = 0;
  s_level.players.enabled = 0;
}

void level_records_clear() {
  // Stopped before anything is wiped, as in read_ambient_sounds.
  level_ambient_sounds_stop();
  s_level = level_state_t{};
  s_level.stage_width = 0.0f;
  memset(s_encounters, 0, sizeof s_encounters);
  clear_background_blocks();
  // No points at all, which leaves no floor outline from the last level.
  walkable_area_set_points(nullptr, 0);
  s_walkable_area.top_range_start = s_walkable_area.top_range_end = 0.0f;
  memset(&s_world_holes, 0, sizeof s_world_holes);
}

i32 brawler_level_load_text(const char* text, u32 size, const char* path) {
  // The last level's actors go before the text is even looked at, so they are gone after a refusal
  // too. `text` stays the caller's and is not freed here.
  clear_previous_level_actors();
  clear_background_blocks();
  if (!text || size == 0) {
    refuse(path, "cannot be read (missing or empty)");
    return LEVEL_LOAD_REFUSED;
  }
  // json_doc_parse takes an i32, in which a larger size would turn negative.
  if (size > 0x7FFFFFFFu) {
    refuse(path, "does not fit the 2 MiB document");
    return LEVEL_LOAD_REFUSED;
  }
  // From here on there is one way out, past json_ref_destroy; the returns above own nothing yet.
  json_ref_t holder = json_ref_create(LEVEL_DOC_SIZE);
  if (!holder.doc) {
    refuse(path, "no document could be had");
    return LEVEL_LOAD_REFUSED;
  }
  const i32 parsed = json_doc_parse(holder.doc, text, (i32)size);
  refusal_t r = {};
  i32 result = LEVEL_LOAD_OK;
  // 1 says plainly that the document is full, but other failures can have the same cause, so the
  // text is parsed once more before it is called malformed.
  if (parsed == 1 || (parsed != 0 && object_but_for_room(text, size))) {
    refuse(path, "does not fit the 2 MiB document");
    result = LEVEL_LOAD_REFUSED;
  } else if (parsed != 0) {
    refuse(path, "does not parse as a JSON object");
    result = LEVEL_LOAD_REFUSED;
  } else if (size_of(holder) == 0) {
    refuse(path, "holds no keys");
    result = LEVEL_LOAD_REFUSED;
  } else if (over_capacity(holder, &r) || unrepresentable(holder, &r) || floor_degenerate(holder, &r)) {
    refuse(path, r.reason);
    result = LEVEL_LOAD_REFUSED;
  } else {
    // The checks have only read the document, so this is the first point at which the new file
    // changes the level; nothing in it can refuse any more.
    apply(holder, path);
  }
  json_ref_destroy(&holder);
  return result;
}

i32 brawler_level_load(i32 level) {
  const char* base = brawler_level_file_name(level);
  char path[LEVEL_PATH_CAPACITY];
  const i32 n = snprintf(path, sizeof path, "levels/%s.json", base ? base : "");
  // snprintf returns the length it wanted, so n at or past the buffer's size means that the path
  // was cut and must not be opened.
  if (!base || n < 0 || n >= (i32)sizeof path) {
    char what[32];
    snprintf(what, sizeof what, "brawler level %d", level);
    // brawler_level_load_text is not reached on this way out, so the old actors are cleared here.
    clear_previous_level_actors();
    refuse(what, base ? "its file name does not fit a level path" : "names no level file");
    return LEVEL_LOAD_REFUSED;
  }
  u64 size = 0;
  void* text = fs_read_file(path, nullptr, &size);
  // The size is held to the u32 limit, not cast: a file of 2^32 + 10 bytes would come out as 10
  // and be parsed as a fragment, whereas the limit is refused as too large. A failed read passes 0
  // and is refused as missing.
  const i32 result = brawler_level_load_text((const char*)text, text ? (u32)(size > 0xFFFFFFFFull ? 0xFFFFFFFFu : size) : 0, path);
  // Freed only now, after the document built from it is gone; the records hold copies of their
  // texts. A null from a failed read is allowed.
  free(text);
  return result;
}

// Null until a level has been read, and again after a refusal, which clears has_players.
const level_player_block_t* level_player_block() { return s_level.has_players ? &s_level.players : nullptr; }

u32 level_respawn_count() {
  // Held to the array's capacity as well, so level_respawn_point stays inside it whatever the
  // count says.
  return s_level.respawn_count < LEVEL_RESPAWN_CAPACITY ? s_level.respawn_count : LEVEL_RESPAWN_CAPACITY;
}
const f32* level_respawn_point(u32 index) { return index < level_respawn_count() ? s_level.respawns[index] : nullptr; }
i32 level_waypoint_count() { return s_level.waypoints_enabled ? (i32)s_level.waypoint_count : 0; }

const f32* level_waypoint(i32 index) {
  // Null also for every index while the waypoints are disabled, since the count is then 0.
  return index >= 0 && index < level_waypoint_count() ? s_level.waypoints[index] : nullptr;
}

bool waves_enabled() { return s_level.waves_enabled != 0; }
void waves_set_enabled(bool enabled) { s_level.waves_enabled = enabled ? 1 : 0; }
i32 encounter_current() { return encounter_find_active(); }

i32 level_main_layer() { return s_background.main_layer; }
u32 level_background_tint() { return s_background.tint; }
u32 level_background_tint_target() { return s_background.tint_target; }
// Sets only the target; the tint in use, level_background_tint, does not change here.
void screen_tint_set(u32 rgba) { s_background.tint_target = rgba; }
