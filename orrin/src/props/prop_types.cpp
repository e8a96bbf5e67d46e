// The prop type table: one row per "props/<name>.json" file, read once at
// start-up, rows in byte order of the type names so that a row index means
// the same type on every machine (it travels in saved states and between
// online peers).
//
// The files are read leniently: a missing key, or one of another JSON kind
// than its own, takes its default (booleans come only from true and false).
// A file that cannot be read, does not parse as an object or does not fit
// the 32,768-byte document is logged and takes no row; so is a name that is
// not a plain "<type>.json" of at most 58 characters before ".json", and a
// file of no keys, of a size or surface past the whole pixels, of a surface
// that encloses nothing or of a collider without one.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "data/json.h"
#include "fs/fs.h"
#include "props/props.h"
#include "sound/sound.h"

const log_channel_t g_log_props = {"props", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};

prop_types_t s_prop_types;

namespace {

enum : u32 { ATTACK_FREEZE_TICKS = 12 };

const char k_suffix[] = ".json";
const u32 k_suffix_length = sizeof k_suffix - 1;

struct reader_t {
  json_ref_t object;
  const char* path;
};

json_ref_t at(json_ref_t object, const char* key) { return json_ref_at_key(object, key); }

void copy_text(char* out, u32 capacity, json_ref_t value) {
  const char* text = json_ref_as_string(value, "");
  size_t n = strlen(text);
  if (n >= capacity) n = capacity - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

// A list of names: the elements of an array (or the members of an object);
// an element that is no string gives "". Entries past the 16th are dropped.
i32 read_list(const reader_t& r, const char* key, char (*out)[PROP_TYPE_TEXT_CAPACITY]) {
  json_ref_t list = at(r.object, key);
  i32 count = json_ref_size(list);
  if (count > (i32)PROP_TYPE_LIST_CAPACITY) {
    LOG_WARN(g_log_props, "%s: \"%s\" has %d entries; the first %u are kept", r.path, key, count,
             (u32)PROP_TYPE_LIST_CAPACITY);
    count = PROP_TYPE_LIST_CAPACITY;
  }
  for (i32 i = 0; i < count; ++i) copy_text(out[i], PROP_TYPE_TEXT_CAPACITY, json_ref_at_index(list, i));
  return count;
}

void read_vec2(json_ref_t object, const char* a, const char* b, f32* out_a, f32* out_b) {
  *out_a = json_ref_as_float(at(object, a), 0.0f);
  *out_b = json_ref_as_float(at(object, b), 0.0f);
}

void read_constant_motion(prop_type_t* row, json_ref_t motion) {
  json_ref_t v = at(motion, "velocity");
  row->velocity = vec3{json_ref_as_float(at(v, "x"), 0.0f), json_ref_as_float(at(v, "y"), 0.0f),
                       json_ref_as_float(at(v, "z"), 0.0f)};
  json_ref_t w = at(motion, "wave");
  row->wave = vec3{json_ref_as_float(at(w, "frequency"), 0.0f), json_ref_as_float(at(w, "amount"), 0.0f),
                   json_ref_as_float(at(w, "duration"), 0.0f)};
  read_vec2(at(motion, "bounce"), "min", "max", &row->bounce_min, &row->bounce_max);
  json_ref_t hover = at(motion, "hover");
  row->hover_min = (f32)json_ref_as_int(at(hover, "min"), 0);
  row->hover_max = (f32)json_ref_as_int(at(hover, "max"), 0);
  row->hover_speed = json_ref_as_float(at(hover, "speed"), 0.0f);
  row->tremble = json_ref_as_float(at(motion, "tremble"), 0.0f);
  row->rotation = json_ref_as_float(at(motion, "rotation"), 0.0f);
  row->snap_to_45_degrees = json_ref_as_bool(at(motion, "snap_to_45_degrees"), 1);
  row->physics_object = json_ref_as_bool(at(motion, "physics_object"), 1);
  row->destroy_on_landing = json_ref_as_bool(at(motion, "destroy_on_landing"), 0);
  row->destroy_on_world_collision = json_ref_as_bool(at(motion, "destroy_on_world_collision"), 0);
}

void read_ambient_sound(prop_type_t* row, json_ref_t sound) {
  row->ambient_sound = 0;
  row->ambient_range = 0.0f;
  row->camera_based_vol = 0;
  row->camera_based_pan = 0;
  const char* id = json_ref_as_string(at(sound, "sound_id"), "");
  row->ambient_sound = id[0] ? sound_id(id) : 0;
  if (!row->ambient_sound) return;
  row->ambient_range = (f32)json_ref_as_int(at(sound, "range"), 50);
  row->camera_based_vol = json_ref_as_bool(at(sound, "camera_based_vol"), 0);
  row->camera_based_pan = json_ref_as_bool(at(sound, "camera_based_pan"), 0);
}

// Point n is stored as (x, h, y + h): y is a sprite row, the stored depth that
// row plus the height, so the point drawn at height h lands on row y.
void read_surface(prop_type_t* row, json_ref_t surface, i32 height) {
  static const char* const k_points[4] = {"p1", "p2", "p3", "p4"};
  for (u32 i = 0; i < 4; ++i) {
    json_ref_t p = at(surface, k_points[i]);
    row->surface[i].x = json_ref_as_int(at(p, "x"), 0);
    row->surface[i].height = height;
    row->surface[i].z = (i32)((u32)json_ref_as_int(at(p, "y"), 0) + (u32)height);  // wraps, never overflows
  }
}

void read_damage_and_buffs(prop_type_t* row, json_ref_t d) {
  row->deals_damage = json_ref_as_bool(at(d, "deals_damage"), 0);
  row->deals_buffs = json_ref_as_bool(at(d, "deals_buffs"), 0);
  if (row->deals_buffs) {
    row->amount_health = json_ref_as_float(at(d, "amount_health"), 0.0f);
    row->amount_special = json_ref_as_float(at(d, "amount_special"), 0.0f);
    row->amount_zestra = (f32)json_ref_as_int(at(d, "amount_zestra"), 0);
    row->amount_points = json_ref_as_int(at(d, "amount_points"), 0);
    row->collectable = json_ref_as_bool(at(d, "collectable"), 0);
    row->collectable_type = json_ref_as_int(at(d, "collectable_type"), 0);
    row->arcade_part = json_ref_as_bool(at(d, "arcade_part"), 0);
    row->arcade_part_type = json_ref_as_int(at(d, "arcade_part_type"), 0);
    return;
  }
  if (!row->deals_damage) return;
  attack_info_t* a = &row->attack;
  a->target_kinds = (u32)json_ref_as_int(at(d, "affects_types"), 0);
  a->damage = json_ref_as_float(at(d, "amount_health"), 0.0f);
  a->knockdown = json_ref_as_bool(at(d, "knockback"), 0);
  a->hit_fx = (u32)json_ref_as_int(at(d, "fx"), 0);
  a->hit_stop = json_ref_as_bool(at(d, "freeze_frames"), 1) ? (u32)ATTACK_FREEZE_TICKS : 0u;
  read_vec2(at(d, "camera_shake"), "x", "y", &a->shake[0], &a->shake[1]);
  a->immune_to_dodge = json_ref_as_bool(at(d, "immune_to_dodge"), 0);
  row->only_when_airborne = json_ref_as_bool(at(d, "only_when_airborne"), 1);
  row->throw_distance = json_ref_as_int(at(d, "throw_distance"), 0);
  row->explosive = json_ref_as_bool(at(d, "explosive"), 0);
  row->aoe_range = json_ref_as_int(at(d, "aoe_range"), 50);
}

// The type name of a listed file: the name without ".json"; false for a
// directory, another name or a type name that is empty or too long.
bool type_name_of(const char* file, char out[PROP_TYPE_NAME_MAX + 1]) {
  size_t n = strlen(file);
  if (n <= k_suffix_length || strcmp(file + n - k_suffix_length, k_suffix) != 0) return false;
  n -= k_suffix_length;
  if (n > PROP_TYPE_NAME_MAX) {
    LOG_WARN(g_log_props, "props/%s: a type name is at most %u characters; the file is skipped", file,
             (u32)PROP_TYPE_NAME_MAX);
    return false;
  }
  memcpy(out, file, n);
  out[n] = 0;
  return true;
}

struct type_file_t {
  char name[PROP_TYPE_NAME_MAX + 1];
};

int by_name(const void* a, const void* b) {
  return strcmp(((const type_file_t*)a)->name, ((const type_file_t*)b)->name);
}

// Whether a text the document refused is a well-formed object after all, so
// that only the document's room refused it (the reader answers -1 when even
// its token array does not fit).
bool fits_but_for_room(const char* text, u32 size) {
  json_token_doc_t tokens = {};
  bool object = json_parse(&tokens, text, size) == 0 && tokens.count > 0 && tokens.tokens[0].kind == JSON_TOKEN_OBJECT;
  json_token_doc_release(&tokens);
  return object;
}

enum : i64 { HEALTH_MAX = 1 << 24 };  // a prop's health is a float: every integer up to here is exact

// Whether the type's "health", when present, is an integer in 0..HEALTH_MAX;
// otherwise logged with the file and the key.
bool health_valid(json_ref_t root, const char* path) {
  json_ref_t health = at(root, "health");
  if (health.node < 0) return true;  // none: the prop takes its health from its damaged states
  const json_node_t* node = json_doc_node(health.doc, health.node);
  const bool number = node && (node->kind == JSON_INT || node->kind == JSON_FLOAT);
  const i64 v = number ? node->number.integer : -1;
  if (number && v >= 0 && v <= HEALTH_MAX && (f32)v == node->number.value) return true;
  LOG_WARN(g_log_props, "%s: \"health\" is not an integer in 0..%lld; no type", path, (long long)HEALTH_MAX);
  return false;
}

// A number that becomes a position or a size: finite and within 2^24, where
// a float still holds every whole pixel. A missing value is 0.
bool pixels_ok(json_ref_t v) {
  const json_node_t* node = json_doc_node(v.doc, v.node);
  if (!node || (node->kind != JSON_INT && node->kind != JSON_FLOAT)) return true;
  return fabsf(node->number.value) <= 16777216.0f && node->number.integer >= -16777216 &&
         node->number.integer <= 16777216;
}

// Whether the type's sizes and its collider are what a prop can hold: a
// file of no keys, a "height", "altitude" or "surface" point beyond the whole
// pixels, a "surface" that encloses nothing, or a collider with no "surface",
// takes no row (logged with the file and the key).
bool shape_valid(json_ref_t root, const char* path) {
  if (json_ref_size(root) == 0) {
    LOG_WARN(g_log_props, "%s: holds no keys; no type", path);
    return false;
  }
  for (const char* key : {"height", "altitude"}) {
    if (!pixels_ok(at(root, key))) {
      LOG_WARN(g_log_props, "%s: \"%s\" is beyond the whole pixels a prop holds; no type", path, key);
      return false;
    }
  }
  static const char* const k_points[4] = {"p1", "p2", "p3", "p4"};
  const json_ref_t surface = at(root, "surface");
  f64 x[4], y[4];
  for (u32 i = 0; i < 4; ++i) {
    const json_ref_t point = at(surface, k_points[i]);
    if (!pixels_ok(at(point, "x")) || !pixels_ok(at(point, "y"))) {
      LOG_WARN(g_log_props, "%s: \"surface\" \"%s\" is beyond the whole pixels a prop holds; no type", path,
               k_points[i]);
      return false;
    }
    x[i] = (f64)json_ref_as_int(at(point, "x"), 0);
    y[i] = (f64)json_ref_as_int(at(point, "y"), 0);
  }
  f64 twice_area = 0.0;
  for (u32 i = 0; i < 4; ++i) twice_area += x[i] * y[(i + 1) % 4] - x[(i + 1) % 4] * y[i];
  if (surface.node >= 0 && twice_area == 0.0) {
    LOG_WARN(g_log_props, "%s: \"surface\" encloses nothing; no type", path);
    return false;
  }
  if (surface.node < 0 && json_ref_as_bool(at(root, "has_collider"), 0)) {
    LOG_WARN(g_log_props, "%s: \"has_collider\" with no \"surface\" to collide with; no type", path);
    return false;
  }
  return true;
}

// Reads one file into `row`; false (logged) when it takes no row.
bool load_file(prop_type_t* row, const char* name) {
  char path[sizeof "props/" + PROP_TYPE_NAME_MAX + sizeof k_suffix];
  snprintf(path, sizeof path, "props/%s%s", name, k_suffix);
  u64 size = 0;
  void* text = fs_read_file(path, nullptr, &size);
  if (!text) {
    LOG_WARN(g_log_props, "%s: cannot be read (missing or empty); no type", path);
    return false;
  }
  bool ok = false;
  if (size > PROP_TYPE_DOC_SIZE) {
    LOG_WARN(g_log_props, "%s: %llu bytes do not fit the %u-byte document; no type", path, (unsigned long long)size,
             (u32)PROP_TYPE_DOC_SIZE);
  } else {
    json_ref_t holder = json_ref_create(PROP_TYPE_DOC_SIZE);
    i32 result = holder.doc ? json_doc_parse(holder.doc, (const char*)text, (i32)size) : -2;
    if (result == -2) {
      LOG_WARN(g_log_props, "%s: no document could be had; no type", path);
    } else if (result < 0 && !fits_but_for_room((const char*)text, (u32)size)) {
      LOG_WARN(g_log_props, "%s: does not parse as a JSON object; no type", path);
    } else if (result != 0) {
      LOG_WARN(g_log_props, "%s: does not fit the %u-byte document; no type", path, (u32)PROP_TYPE_DOC_SIZE);
    } else if (health_valid(holder, path) && shape_valid(holder, path)) {
      prop_type_read(row, holder, path);
      snprintf(row->name, sizeof row->name, "%s", name);
      ok = true;
    }
    json_ref_destroy(&holder);
  }
  free(text);
  return ok;
}

}  // namespace

void prop_type_read(prop_type_t* row, json_ref_t root, const char* path) {
  memset(row, 0, sizeof *row);
  reader_t r = {root, path};
  json_ref_t o = root;
  copy_text(row->animation, sizeof row->animation, at(o, "animation"));
  row->spawn_damage_debris = json_ref_as_bool(at(o, "spawn_damage_debris"), 0);
  row->takes_damage = json_ref_as_bool(at(o, "takes_damage"), 0);
  row->casts_dynamic_shadow = json_ref_as_bool(at(o, "casts_dynamic_shadow"), 0);
  row->pathfinding_obstruction = json_ref_as_bool(at(o, "pathfinding_obstruction"), 0);
  copy_text(row->shadow_sprite, sizeof row->shadow_sprite, at(o, "shadow_sprite"));
  row->has_collider = json_ref_as_bool(at(o, "has_collider"), 0);
  row->captures_shadows = json_ref_as_bool(at(o, "captures_shadows"), 0);
  row->draw_sprite = json_ref_as_bool(at(o, "draw_sprite"), 1);
  row->points = json_ref_as_int(at(o, "points"), 0);
  row->health = json_ref_as_int(at(o, "health"), 0);
  row->damage_debris_amount = json_ref_as_int(at(o, "damage_debris_amount"), 1);
  row->damage_debris_amount_death = json_ref_as_int(at(o, "damage_debris_amount_death"), 1);
  row->food_spawned_on_death = json_ref_as_int(at(o, "food_spawned_on_death"), 0);
  row->coins_spawned_on_death = json_ref_as_int(at(o, "coins_spawned_on_death"), 0);
  row->zestra_spawned_on_death = json_ref_as_bool(at(o, "zestra_spawned_on_death"), 0);
  row->collectable_spawned_on_death = json_ref_as_bool(at(o, "collectable_spawned_on_death"), 0);
  row->collectable_type_spawned_on_death = json_ref_as_int(at(o, "collectable_type_spawned_on_death"), 0);
  row->arcade_part_spawned_on_death = json_ref_as_bool(at(o, "arcade_part_spawned_on_death"), 0);
  row->arcade_part_type_spawned_on_death = json_ref_as_int(at(o, "arcade_part_type_spawned_on_death"), 0);
  row->special_behavior = json_ref_as_int(at(o, "special_behavior"), 0);
  row->damaged_state_count = read_list(r, "damaged_states", row->damaged_states);
  row->damage_debris_count = read_list(r, "damage_debris", row->damage_debris);
  row->death_debris_count = read_list(r, "death_debris", row->death_debris);
  row->death_debris_lifetime = json_ref_as_int(at(o, "death_debris_lifetime"), 120);
  row->death_debris_spawns_in_place = json_ref_as_bool(at(o, "death_debris_spawns_in_place"), 0);
  row->animation_state = json_ref_as_int(at(o, "animation_state"), 0);
  row->weight = json_ref_as_float(at(o, "weight"), 0.0f);
  row->altitude = json_ref_as_float(at(o, "altitude"), 0.0f);
  row->has_constant_motion = json_ref_as_bool(at(o, "has_constant_motion"), 0);
  row->fixed_position = json_ref_as_bool(at(o, "fixed_position"), 0);
  row->death_fx = json_ref_as_int(at(o, "death_fx"), 0);
  row->background_depth = json_ref_as_int(at(o, "background_depth"), 0);
  read_constant_motion(row, at(o, "constant_motion"));
  copy_text(row->death_script, sizeof row->death_script, at(o, "death_script"));
  const char* death_sound = json_ref_as_string(at(o, "death_sound"), "");
  row->death_sound = death_sound[0] ? sound_id(death_sound) : 0;
  read_ambient_sound(row, at(o, "ambient_sound"));
  read_surface(row, at(o, "surface"), json_ref_as_int(at(o, "height"), 0));
  row->slice_using_surface_collider = json_ref_as_bool(at(o, "slice_using_surface_collider"), 0);
  read_damage_and_buffs(row, at(o, "damage_and_buffs"));
}

void prop_types_load() {
  // Only rows below count + 1 were ever written (a refused file leaves its
  // row at count); the table's other pages are still the zeroed ones the
  // program started with, so they are not touched.
  const u32 written = s_prop_types.count < (i32)PROP_TYPES_CAPACITY ? (u32)s_prop_types.count + 1 : PROP_TYPES_CAPACITY;
  memset(s_prop_types.rows, 0, sizeof(prop_type_t) * written);
  s_prop_types.count = 0;
  s_prop_types.bomb_marker = s_prop_types.fireball_rain = s_prop_types.boulder = s_prop_types.boulder_dark = -1;

  u32 listing = fs_list_dir("props");
  i32 listed = listing ? fs_list_count(listing) : 0;
  type_file_t* files = listed > 0 ? (type_file_t*)malloc(sizeof(type_file_t) * (size_t)listed) : nullptr;
  i32 count = 0;
  for (i32 i = 0; files && i < listed; ++i) {
    if (!fs_list_is_dir(listing, i) && type_name_of(fs_list_name(listing, i), files[count].name)) ++count;
  }
  if (listing) fs_list_free(listing);

  // A host folder lists in its own order; the rows must not depend on it.
  if (count > 1) qsort(files, (size_t)count, sizeof *files, by_name);
  if (count > (i32)PROP_TYPES_CAPACITY) {
    LOG_WARN(g_log_props, "props: %d type files, the table holds %u; the last %d in name order are skipped", count,
             (u32)PROP_TYPES_CAPACITY, count - (i32)PROP_TYPES_CAPACITY);
    count = PROP_TYPES_CAPACITY;
  }
  for (i32 i = 0; i < count; ++i) {
    if (load_file(&s_prop_types.rows[s_prop_types.count], files[i].name)) ++s_prop_types.count;
  }
  free(files);

  s_prop_types.bomb_marker = prop_type_find("bomb_marker");
  s_prop_types.fireball_rain = prop_type_find("fireball_rain");
  s_prop_types.boulder = prop_type_find("boulder");
  s_prop_types.boulder_dark = prop_type_find("boulder_dark");
  LOG_INFO(g_log_props, "props: %d types loaded", s_prop_types.count);
}

i32 prop_type_find(const char* name) {
  if (!name || !name[0]) return -1;
  for (i32 i = 0; i < s_prop_types.count; ++i) {
    if (strcmp(s_prop_types.rows[i].name, name) == 0) return i;
  }
  return -1;
}

const prop_type_t* prop_type_of(const prop_t* p) {
  static const prop_type_t k_no_type = {};
  i32 i = p->type_index;
  return i >= 0 && i < s_prop_types.count ? &s_prop_types.rows[i] : &k_no_type;
}

const prop_type_t* prop_type_named(const char* name) {
  const i32 i = prop_type_find(name);
  return i >= 0 ? &s_prop_types.rows[i] : nullptr;
}
