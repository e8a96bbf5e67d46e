// The particle effect text form: the editor's reader and writer. Both walk
// the emitter key table that the packer and the loader's check share, so the
// packed and the text form name the same fields; a table of spans joins each
// packed record offset to the emitter set's field of the same name.
#include <float.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "data/json.h"
#include "draw/draw_lookup.h"
#include "game_common/particle_effect_format.h"
#include "particles/particle_editor.h"
#include "shell/game_log.h"

namespace {

// The document's budget: the default 32 KiB holds about one emitter, whose
// hundred members each copy their name into 48-byte nodes.
constexpr u32 k_document_size = 1u << 20;

// ---- packed offsets to emitter fields ------------------------------------------------------

struct field_span_t {
  // Reader and writer know a field by its packed offset; this row turns that offset into a place
  // in the working set. The size is the set's own, which for strings differs from the width of the
  // packed reference.
  u32 packed;  // offset in the packed record
  u32 field;   // offset in particle_emitter_t
  u32 size;    // bytes of the span, alike in both
};

// Field offset and size both come from the member itself, so a row can go wrong only in its
// pairing of packed constant and member. The macro ends with the table.
#define SPAN(packed, member) \
  field_span_t { packed, (u32)offsetof(particle_emitter_t, member), (u32)sizeof(particle_emitter_t::member) }

// A lookup takes the first row that covers an offset, so the rows may stand in any order but must
// not overlap in the packed record. A new packed key needs a row here unless it lies inside a
// modifier that already has one.
constexpr field_span_t k_field_spans[] = {
    SPAN(PFX_EMITTER_NAME, emitter_name),
    SPAN(PFX_RENDER_QUEUE, render_queue),
    SPAN(PFX_SPRITE_BANK, sprite_bank),
    SPAN(PFX_BLEND_MODE, blend_mode),
    SPAN(PFX_SPRITE_NAME, sprite_name),
    SPAN(PFX_IMAGE, image),
    SPAN(PFX_NUM_FRAMES, num_frames),
    SPAN(PFX_TICKS_PER_FRAME, ticks_per_frame),
    SPAN(PFX_IMAGE_ORIGIN_X, image_origin_x),
    SPAN(PFX_IMAGE_ORIGIN_Y, image_origin_y),
    SPAN(PFX_DEPTH, depth),
    SPAN(PFX_USE_BAKE_ANIM, use_bake_anim),
    SPAN(PFX_AUTO_DEPTH, auto_depth),
    SPAN(PFX_HFLIP, hflip),
    SPAN(PFX_VFLIP, vflip),
    SPAN(PFX_SCREENSPACE_OFFSET_X, screenspace_offset_x),
    SPAN(PFX_SCREENSPACE_OFFSET_Y, screenspace_offset_y),
    SPAN(PFX_SPAWN_FREEZE, spawn_freeze),
    SPAN(PFX_X, x),
    SPAN(PFX_Y, y),
    SPAN(PFX_Z, z),
    SPAN(PFX_DRAW_ISOMETRIC, draw_isometric),
    SPAN(PFX_DRAW_BRAWLER, draw_brawler),
    SPAN(PFX_DRAW_3D, draw_3d),
    SPAN(PFX_USE_COLOR_3, use_color_3),
    SPAN(PFX_COLOR_3_START, color_3_start),
    SPAN(PFX_ADDITIVE, additive),
    SPAN(PFX_COLOR_1, color_1),
    SPAN(PFX_COLOR_2, color_2),
    SPAN(PFX_COLOR_3, color_3),
    SPAN(PFX_SCALE_X1, scale_x1),
    SPAN(PFX_SCALE_Y1, scale_y1),
    SPAN(PFX_SCALE_X2, scale_x2),
    SPAN(PFX_SCALE_Y2, scale_y2),
    SPAN(PFX_SIZE_BY_SPEED, size_by_speed),
    SPAN(PFX_SPEED, speed),
    SPAN(PFX_SPEED_DECAY, speed_decay),
    SPAN(PFX_THRUST, thrust),
    SPAN(PFX_DIRECTION, direction),
    SPAN(PFX_DIRECTION_Z, direction_z),
    SPAN(PFX_FACE_DIRECTION, face_direction),
    SPAN(PFX_FACE_DIRECTION_ALWAYS, face_direction_always),
    SPAN(PFX_ANGLE, angle),
    SPAN(PFX_ANGLE_INCR, angle_incr),
    SPAN(PFX_LIFE, life),
    SPAN(PFX_GRAV_DELAY, grav_delay),
    SPAN(PFX_GRAV_XY_AMOUNT, grav_xy_amount),
    SPAN(PFX_GRAV_XY_DIRECTION, grav_xy_direction),
    SPAN(PFX_VELOCITY_Z, velocity_z),
    SPAN(PFX_GRAVITY_Z, gravity_z),
    SPAN(PFX_BOUNCES, bounces),
    SPAN(PFX_BOUNCE_DECAY, bounce_decay),
    SPAN(PFX_DEATH_ON_BOUNCE, death_on_bounce),
    SPAN(PFX_X_MIN, x_min),
    SPAN(PFX_X_MAX, x_max),
    SPAN(PFX_Y_MIN, y_min),
    SPAN(PFX_Y_MAX, y_max),
    SPAN(PFX_Z_MIN, z_min),
    SPAN(PFX_Z_MAX, z_max),
    SPAN(PFX_CONTINUOUS, continuous),
    SPAN(PFX_PARTICLES_PER_SECOND, particles_per_second),  // an integer key over a float field
    SPAN(PFX_NOISE_FREQUENCY, noise_frequency),
    SPAN(PFX_NOISE_SPEED, noise_speed),
    SPAN(PFX_NOISE_POSITION_AMOUNT, noise_position_amount),
    SPAN(PFX_NOISE_ROTATION_AMOUNT, noise_rotation_amount),
    SPAN(PFX_NOISE_SIZE_AMOUNT, noise_size_amount),
    SPAN(PFX_EMITTER_LIFE, emitter_life),
    SPAN(PFX_SHAPE_WIDTH, shape_width),
    SPAN(PFX_SHAPE_HEIGHT, shape_height),
    SPAN(PFX_SHAPE_RADIUS, shape_radius),
    SPAN(PFX_SHAPE_EDGE_SPAWN, shape_edge_spawn),
    SPAN(PFX_SHAPE, shape),
    SPAN(PFX_SPRITE_MAP_LIFE, sprite_map_life),
    SPAN(PFX_DEATH_EFFECT, death_effect),
    SPAN(PFX_BAKE_ANIM, bake_anim),
    SPAN(PFX_SPRITE_MAP_STRING, sprite_map_string),
    SPAN(PFX_EDITOR_SCALE_1_SYNC, editor_scale_1_sync),
    SPAN(PFX_EDITOR_SCALE_2_SYNC, editor_scale_2_sync),
    SPAN(PFX_EDITOR_DIRECTION_SPREAD, editor_direction_spread),
    // The modifiers have the packed layout in the set as well.
    SPAN(PFX_MOD_LIFE, mod_life),
    SPAN(PFX_MOD_SPEED, mod_speed),
    SPAN(PFX_MOD_SPEED_DECAY, mod_speed_decay),
    SPAN(PFX_MOD_THRUST, mod_thrust),
    SPAN(PFX_MOD_ANGLE, mod_angle),
    SPAN(PFX_MOD_ANGLE_INCR, mod_angle_incr),
    SPAN(PFX_MOD_HUE_C1, mod_hue_c1),
    SPAN(PFX_MOD_HUE_C2, mod_hue_c2),
    SPAN(PFX_MOD_HUE_C3, mod_hue_c3),
    SPAN(PFX_MOD_BOUNCE_DECAY, mod_bounce_decay),
};
#undef SPAN

// The span that holds the packed offset, or null.
constexpr const field_span_t* span_of(u32 packed) {
  for (const field_span_t& s : k_field_spans) {
    // A string is an 8-byte reference when packed and a 32-byte buffer in the set.
    const u32 packed_size = s.size == PARTICLE_NAME_CAPACITY ? 8 : s.size;
    // Strings are told by size alone, so no other kind of member may be PARTICLE_NAME_CAPACITY
    // bytes wide. The upper end is exclusive: a string packed at 16 answers for 16 to 23, and 24
    // belongs to the next field although the set's buffer runs on.
    if (packed >= s.packed && packed < s.packed + packed_size) return &s;
  }
  return nullptr;
}

// Adds the distance into the span to the field's start: with a modifier packed at 200, the key at
// 208 lands 8 bytes into the set's copy. The result of span_of is used without a null test, so the
// offset must come from the key table and must not be PFX_NO_OFFSET.
constexpr u32 field_of(u32 packed) { return span_of(packed)->field + (packed - span_of(packed)->packed); }

// Every packed key has a field of its own width in the set: a span of its
// own, or four bytes inside a modifier, whose layout is the packed one.
constexpr bool every_key_has_a_field() {
  for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
    // Keys without a packed offset are handled by name in the reader and the writer, so they need
    // no row.
    if (k.offset == PFX_NO_OFFSET) continue;
    const field_span_t* s = span_of(k.offset);
    if (!s) return false;
    // Bytes the reader and writer touch for this kind: one for a bool, the whole buffer for a
    // string, four for an int, a float or a colour.
    const u32 width = k.kind == PFX_KEY_BOOL ? 1 : k.kind == PFX_KEY_STRING ? (u32)PARTICLE_NAME_CAPACITY : 4u;
    const bool own = s->packed == k.offset && s->size == width;
    // The floor of 24 bytes keeps single values out, and the step of four rejects a key that would
    // straddle two members of a modifier.
    const bool in_modifier = s->size >= 24 && width == 4 && (k.offset - s->packed) % 4 == 0;
    if (!own && !in_modifier) return false;
  }
  return true;
}
// field_of dereferences its lookup on the strength of this check. A key added to the shared table
// without a matching span stops the build instead of failing when an effect is read or written.
static_assert(every_key_has_a_field(), "an emitter key lacks its field in particle_emitter_t");

u8* field_in(particle_emitter_t* e, u32 packed) { return (u8*)e + field_of(packed); }
const u8* field_in(const particle_emitter_t* e, u32 packed) { return (const u8*)e + field_of(packed); }

// ---- reading ------------------------------------------------------------------------------

json_node_t* node_of(json_ref_t ref) { return ref.node < 0 ? nullptr : json_doc_node(ref.doc, ref.node); }

// False for an absent node as well as for one of another kind, so callers treat a missing member
// and a mistyped one alike.
bool is_kind(json_ref_t ref, u32 kind) {
  json_node_t* n = node_of(ref);
  return n && n->kind == kind;
}

// The editor-only keys of the text form, which go to the working copies.
f32* working_copy(const char* key) {
  particle_editor_t* ed = &s_particle_editor;
  static const char k_channels[] = "rgba";
  for (i32 c = 0; c < 3; ++c) {
    for (i32 ch = 0; ch < 4; ++ch) {
      char name[32];
      // Builds the twelve names from editor_color_1_r to editor_color_3_a; c counts from 0 while
      // the names count from 1, so editor_color_2_b is c = 1, ch = 2. A key that matches nothing
      // here or below yields null, and the caller leaves it alone.
      snprintf(name, sizeof name, "editor_color_%d_%c", c + 1, k_channels[ch]);
      if (strcmp(key, name) == 0) return c == 0 ? &ed->edit_color_1[ch] : c == 1 ? &ed->edit_color_2[ch] : &ed->edit_color_3[ch];
    }
  }
  if (strcmp(key, "editor_angle_radians") == 0) return &ed->edit_angle;
  if (strcmp(key, "editor_direction_radians") == 0) return &ed->edit_direction;
  if (strcmp(key, "editor_direction_z_radians") == 0) return &ed->edit_direction_z;
  if (strcmp(key, "editor_grav_xy_direction") == 0) return &ed->edit_grav_xy_direction;
  return nullptr;
}

// Fills a defaulted set from an emitter object (node -1: every default).
void read_emitter(particle_emitter_t* e, json_ref_t object) {
  // An element that is, say, a number or a string is read like a missing one: the member lookups
  // below then find nothing and the table's defaults are used.
  if (!is_kind(object, JSON_OBJECT)) object.node = -1;
  for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
    json_ref_t member = json_ref_at_key(object, k.key);
    // These keys must leave the loop before field_in, because the compile-time check does not
    // vouch for them.
    if (k.offset == PFX_NO_OFFSET) {
      if (strcmp(k.key, "custom_blend_mode") == 0) {
        e->custom_blend_mode = json_ref_as_bool(member, k.number != 0) ? 1 : 0;
      } else if (f32* copy = working_copy(k.key)) {
        *copy = json_ref_as_float(member, k.number);
      }
      continue;
    }
    u8* at = field_in(e, k.offset);
    // Keys marked as not read are still written by write_emitter, so the text can hold a value
    // that loading ignores. The render queue is the one such field that is set here, whatever the
    // text says.
    if (!k.read) {
      if (k.offset == PFX_RENDER_QUEUE) e->render_queue = PARTICLE_EDITOR_QUEUE;  // the draw flags keep their defaults
      continue;
    }
    switch (k.kind) {
      case PFX_KEY_INT: {
        i32 value = json_ref_as_int(member, (i32)k.number);
        // The text holds a whole number but the field is a float, so the value has to be
        // converted. Copying the bits of 30 would give a float of about 4e-44 and an emitter that
        // practically stops emitting.
        if (k.offset == PFX_PARTICLES_PER_SECOND) {
          e->particles_per_second = (f32)value;
        } else {
          // The field is known only as a byte address, so the value is copied in rather than
          // stored through a cast pointer, which would break the aliasing rules.
          memcpy(at, &value, 4);
        }
        break;
      }
      case PFX_KEY_FLOAT: {
        f32 value = json_ref_as_float(member, k.number);
        memcpy(at, &value, 4);
        break;
      }
      case PFX_KEY_BOOL:
        *at = json_ref_as_bool(member, k.number != 0) ? 1 : 0;
        break;
      case PFX_KEY_STRING:
        // The compile-time check has shown that a string key's field is a full
        // PARTICLE_NAME_CAPACITY buffer.
        particle_copy_text((char*)at, json_ref_as_string(member, k.text));
        break;
      case PFX_KEY_COLOUR: {
        // The default goes through the same parser as the member, so the key table keeps its
        // colours as text too.
        u32 value = particle_color_parse(json_ref_as_string(member, k.text));
        memcpy(at, &value, 4);
        break;
      }
    }
  }
  // The image a named sprite has in its bank wins over the member.
  if (e->sprite_name[0]) e->image = (i32)sprite_bank_find(e->sprite_bank, e->sprite_name);
  // The editor has one set of working copies for all emitters, so each emitter read overwrites
  // them: after an effect of three, they hold the values of the last one read.
  particle_editor_t* ed = &s_particle_editor;
  ed->edit_scale_x1 = e->scale_x1;
  ed->edit_scale_y1 = e->scale_y1;
  ed->edit_scale_x2 = e->scale_x2;
  ed->edit_scale_y2 = e->scale_y2;
}

// ---- writing ------------------------------------------------------------------------------

// The truncated rate, held to the range of i32 (a NaN writes 0).
i32 rate_as_int(f32 rate) {
  // Must come first: a NaN fails both range tests below and would reach the cast, which is
  // undefined for it.
  if (rate != rate) return 0;
  // Floats just below 2^31 lie 128 apart, so 2147483647 would round up to 2^31 and no longer fit
  // an i32. In range the fraction is dropped: a rate of 30.7 is written as 30 and comes back as
  // 30.
  if (rate >= 2147483520.0f) return 2147483520;  // the largest float below 2^31
  if (rate <= -2147483520.0f) return -2147483520;
  return (i32)rate;
}

// Stops at the first member that cannot be added and leaves the object half filled; the caller
// then gives up the whole document, so no partial emitter is saved.
bool write_emitter(json_ref_t object, const particle_emitter_t* e) {
  for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
    // Starts out as a failure, so a key kind without a case below ends the write instead of being
    // dropped silently.
    json_ref_t set{nullptr, -1};
    if (k.offset == PFX_NO_OFFSET) {
      if (strcmp(k.key, "custom_blend_mode") != 0) continue;  // the working copies are never written
      set = json_ref_set_bool(object, k.key, e->custom_blend_mode);
    } else {
      const u8* at = field_in(e, k.offset);
      switch (k.kind) {
        case PFX_KEY_INT: {
          i32 value;
          memcpy(&value, at, 4);
          // The four bytes just copied are those of a float here, so they are replaced by the
          // converted rate. This mirrors the conversion in read_emitter.
          if (k.offset == PFX_PARTICLES_PER_SECOND) value = rate_as_int(e->particles_per_second);
          set = json_ref_set_int(object, k.key, value);
          break;
        }
        case PFX_KEY_FLOAT: {
          f32 value;
          memcpy(&value, at, 4);
          set = json_ref_set_float(object, k.key, value);
          break;
        }
        case PFX_KEY_BOOL:
          set = json_ref_set_bool(object, k.key, *at ? 1 : 0);
          break;
        case PFX_KEY_STRING:
          set = json_ref_set_string(object, k.key, (const char*)at);
          break;
        case PFX_KEY_COLOUR: {
          u32 value;
          memcpy(&value, at, 4);
          char hex[9];
          // Eight digits with leading zeros fill the nine bytes with the terminator: 0x00FF8040
          // becomes 00ff8040. Without the padding a colour with a zero top byte would come out
          // shorter.
          snprintf(hex, sizeof hex, "%08x", value);
          set = json_ref_set_string(object, k.key, hex);
          break;
        }
      }
    }
    if (set.node < 0) return false;
  }
  return true;
}

bool write_document(json_ref_t root, const particle_emitter_t* const* sets, i32 count) {
  const particle_editor_t* ed = &s_particle_editor;
  // The chain stops at the first member that fails. These are the names particle_effect_read_json
  // looks up, so a renamed key must change in both places.
  bool ok = json_ref_set_string(root, "effect_name", ed->effect_name).node >= 0 &&
            json_ref_set_int(root, "num_emitters", count).node >= 0 &&
            json_ref_set_float(root, "x", ed->x).node >= 0 && json_ref_set_float(root, "y", ed->y).node >= 0 &&
            json_ref_set_float(root, "z", ed->z).node >= 0 &&
            json_ref_set_bool(root, "draw_isometric", ed->draw_isometric).node >= 0 &&
            json_ref_set_bool(root, "draw_brawler", ed->draw_brawler).node >= 0 &&
            json_ref_set_bool(root, "draw_3d", ed->draw_3d).node >= 0;
  // An earlier failure is turned into an invalid reference, so the one test below covers both it
  // and a failed array.
  json_ref_t array = ok ? json_ref_add_array(root, "emitters") : json_ref_t{nullptr, -1};
  if (array.node < 0) return false;
  for (i32 i = 0; i < count; ++i) {
    i32 object = json_doc_array_add_object(root.doc, array.node);
    if (object < 0 || !write_emitter(json_ref_t{root.doc, object}, sets[i])) return false;
  }
  return true;
}

}  // namespace

// Returns the reason for a refusal, or null for a name that may be used, so a non-null result
// means stop. Names are pasted into a path, where a separator or .. would lead out of the
// particles folder. The test for .. is plain: fire..2 is refused as well.
const char* particle_editor_name_refusal(const char* name) {
  if (!name || !name[0]) return "the name is empty";
  if (strchr(name, '/') || strchr(name, '\\')) return "the name holds a / or \\";
  if (strstr(name, "..")) return "the name holds ..";
  return nullptr;
}

// Returns 1 when the effect was loaded and 0 when it was refused. Each refusal comes before
// particle_emitters_reset, so a bad name, an unreadable file or a bad count leaves the open effect
// as it was.
u32 particle_effect_read_json(const char* name) {
  if (particle_editor_name_refusal(name)) return 0;
  char path[260];
  // snprintf returns the length it wanted, so a result of 260 or more means the path was cut. The
  // fixed parts take 15 characters, which leaves 244 for the name.
  if (snprintf(path, sizeof path, "particles/%s.json", name) >= (i32)sizeof path) return 0;
  json_ref_t holder = json_ref_create(k_document_size);
  // 1 is a parse that ran out of room part way: as unread as a failure.
  if (!holder.doc || json_doc_load_file(&holder, path) != 0) {
    json_ref_destroy(&holder);
    return 0;
  }
  // A document without this member counts as an effect of no emitters and loads.
  i32 count = json_ref_as_int(json_ref_at_key(holder, "num_emitters"), 0);
  // The count later indexes the editor's fixed array of handles, so it has to be checked before
  // anything is stored.
  if (count < 0 || count > (i32)PARTICLE_EDITOR_EMITTERS) {
    LOG_WARN(g_log_game, "Particle effect %s refused: num_emitters %d is not 0 to %u", path, count,
             PARTICLE_EDITOR_EMITTERS);
    json_ref_destroy(&holder);
    return 0;
  }

  // From here on the open effect is being replaced and nothing below reports failure; further
  // checks that can refuse a file belong above this line.
  particle_emitters_reset();
  particle_editor_t* ed = &s_particle_editor;
  particle_copy_text(ed->effect_name, json_ref_as_string(json_ref_at_key(holder, "effect_name"), "untitled"));
  // The loaded name is the one inside the document, not the file name passed in. The whole buffer
  // is copied, so effect_name must be at least as large as loaded_name.
  memcpy(ed->loaded_name, ed->effect_name, sizeof ed->loaded_name);
  ed->num_emitters = count;
  ed->x = json_ref_as_float(json_ref_at_key(holder, "x"), 0);
  ed->y = json_ref_as_float(json_ref_at_key(holder, "y"), 0);
  ed->z = json_ref_as_float(json_ref_at_key(holder, "z"), 0);
  ed->draw_isometric = json_ref_as_bool(json_ref_at_key(holder, "draw_isometric"), 0) ? 1 : 0;
  ed->draw_brawler = json_ref_as_bool(json_ref_at_key(holder, "draw_brawler"), 0) ? 1 : 0;
  ed->draw_3d = json_ref_as_bool(json_ref_at_key(holder, "draw_3d"), 0) ? 1 : 0;

  json_ref_t array = json_ref_at_key(holder, "emitters");
  // num_emitters decides, not the array: with a count of 3 and 2 elements the third emitter gets
  // every default, and elements beyond the count are ignored.
  const i32 elements = is_kind(array, JSON_ARRAY) ? json_ref_size(array) : 0;
  for (i32 i = 0; i < count; ++i) {
    ed->emitters[i] = particle_emitter_alloc(0);
    particle_emitter_t* e = particle_emitter_get(ed->emitters[i]);
    // The slot keeps the handle that did not resolve and num_emitters still counts it; the writer
    // skips such slots.
    if (!e) continue;
    read_emitter(e, i < elements ? json_ref_at_index(array, i) : json_ref_t{holder.doc, -1});
  }
  // Clears the slots past the count, so that no handle of the previous effect stays behind in
  // them.
  for (i32 i = count; i < (i32)PARTICLE_EDITOR_EMITTERS; ++i) ed->emitters[i] = 0;
  json_ref_destroy(&holder);
  return 1;
}

// Saves the open effect under the given name; the document inside carries effect_name, which may
// differ. The file goes to editor/particles/, while the reader opens particles/.
bool particle_effect_write_json(const char* name) {
  particle_editor_t* ed = &s_particle_editor;
  if (particle_editor_name_refusal(name)) return false;
  char path[260];
  if (snprintf(path, sizeof path, "editor/particles/%s.json", name) >= (i32)sizeof path) return false;

  // Handles that no longer resolve are skipped, so the count written is the count of objects.
  const particle_emitter_t* sets[PARTICLE_EDITOR_EMITTERS];
  i32 count = 0;
  for (i32 i = 0; i < ed->num_emitters && i < (i32)PARTICLE_EDITOR_EMITTERS; ++i) {
    // Packs the resolved sets together: if the second of three handles is stale, sets holds two
    // entries and num_emitters is written as 2. The pointers are borrowed and used before anything
    // is allocated or freed in the pool here.
    if (const particle_emitter_t* e = particle_emitter_get(ed->emitters[i])) sets[count++] = e;
  }

  json_ref_t holder = json_ref_create(k_document_size);
  // Each step runs only if the one before it succeeded, so an incomplete document does not reach
  // the disk. The holder is released on both outcomes.
  bool written = holder.doc && write_document(holder, sets, count) && json_doc_save_file(&holder, path) == 0;
  json_ref_destroy(&holder);
  if (!written) {
    LOG_WARN(g_log_game, "Particle effect %s could not be written", path);
    return false;
  }

  // Listed again only after a successful save, because a new file can shift the positions of the
  // others and the index found below must fit the fresh list.
  ed->files = particle_editor_list_files();
  for (i32 i = 0; i < ed->files.count; ++i) {
    if (strcmp(ed->files.names[i], ed->effect_name) == 0) ed->selected_file = ed->loaded_file = i;
  }
  return true;
}
