// The particle records' defaults, and the building of an effect instance's
// emitter sets from a loaded (and checked) effect file.
#include <float.h>
#include <string.h>

#include "draw/draw_lookup.h"
#include "game_common/particle_effect_format.h"
#include "particles/particles.h"

// Gives the particle records their starting values and turns an effect payload into the emitter
// sets of one instance. particle_effect_build copies the payload's head into the manager,
// allocates a set for each record and hands it to particle_emitter_from_record, which reads fields
// at fixed byte offsets. The manager's options and draw flags must be in place before that,
// because the sets copy them. Names pass through particle_copy_text, which bounds their length,
// and the default functions work on memory the caller owns.
void particle_options_set_defaults(particle_options_t* o) {
  memset(o, 0, sizeof *o);
  o->color_1 = o->color_2 = o->color_3 = 0xFFFFFFFF;
  o->scale_x1 = o->scale_x2 = o->scale_y1 = o->scale_y2 = -FLT_MAX;
  o->direction = o->direction_z = o->angle = o->grav_xy_amount = -FLT_MAX;
  o->bounces = -1;
  o->render_queue = RQ_GAME;
  o->blend_mode = -1;
  o->draw_3d = -1;
  o->show = 1;
}

void particle_emitter_clear(particle_emitter_t* e) {
  // The handle word stays: a live set cleared in place stays live in its pool.
  u32 handle_word = e->handle_word;
  memset(e, 0, sizeof *e);
  e->handle_word = handle_word;
}

// The mode is PARTICLE_MOD_CONSTANT whatever ranges are passed. The values are placed by position,
// so their order must follow the fields of particle_modifier_t.
static void particle_modifier_set(particle_modifier_t* m, f32 min_2, f32 max_2, f32 min_3, f32 max_3, f32 dur_3) {
  *m = {PARTICLE_MOD_CONSTANT, min_2, max_2, min_3, max_3, dur_3};
}

// Writes just the fields listed and leaves the rest as they were. A set that should start wholly
// from defaults needs particle_emitter_clear first.
void particle_emitter_defaults(particle_emitter_t* e) {
  strcpy(e->emitter_name, "untitled");
  e->burst = 1;
  e->show = 1;
  e->continuous = 1;
  e->particles_per_second = 60;
  e->emitter_life = 1;
  e->shape = PARTICLE_SHAPE_POINT;
  e->shape_width = 100;
  e->shape_height = 100;
  e->shape_radius = 50;
  e->sprite_map_life = 10;
  e->render_queue = 3;
  e->sprite_bank = 2;
  // The bank number here must agree with sprite_bank above, since image is an index found in that
  // bank.
  e->image = (i32)sprite_bank_find(2, "particle_circle_gradient");
  e->blend_mode = 2;
  e->num_frames = 1;
  e->ticks_per_frame = 10;
  e->image_origin_x = e->image_origin_y = 0.5f;
  e->color_1 = 0xFFFFFFFF;
  // Differs from color_1 in the top byte alone, 0 against 255.
  e->color_2 = 0x00FFFFFF;
  e->color_3 = 0xFFFFFFFF;
  e->color_3_start = 0.5f;
  e->scale_x1 = e->scale_y1 = 0.1f;
  e->scale_x2 = e->scale_y2 = 0.3f;
  e->speed = 1;
  e->life = 1;
  e->bounce_decay = 0.25f;
  e->x_max = 342;
  e->y_max = 192;
  e->z_max = 1000;
  e->noise_frequency = 3;
  e->noise_speed = 0.01f;
  e->editor_direction_spread = 6.2831855f;
  e->editor_scale_1_sync = e->editor_scale_2_sync = 1;
  // The hue modifiers and mod_bounce_decay get no defaults here; after particle_emitter_clear they
  // are zero.
  particle_modifier_set(&e->mod_life, 0.5f, 1.5f, 0.5f, 1.5f, 2);
  particle_modifier_set(&e->mod_speed, 0.5f, 1, 0.5f, 1, 1);
  particle_modifier_set(&e->mod_speed_decay, 0, 1, 0, 1, 2);
  particle_modifier_set(&e->mod_thrust, 0, 5, 0, 5, 2);
  particle_modifier_set(&e->mod_angle, 0, 360, 0, 360, 2);
  particle_modifier_set(&e->mod_angle_incr, -1, 1, -2, 2, 5);
}

void particle_set_defaults(particle_t* p) {
  // Kept as they are: the colours, update_callback, direction_z, bake_anim_life,
  // death_effect, bake_anim and the handle word.
  particle_t keep = *p;
  // Works by copying the whole record, wiping it and putting chosen fields back. A new field that
  // has to survive needs its own restoring line below, or it comes out as zero.
  memset(p, 0, sizeof *p);
  p->color_1 = keep.color_1;
  p->color_2 = keep.color_2;
  p->color_3 = keep.color_3;
  p->update_callback = keep.update_callback;
  p->direction_z = keep.direction_z;
  p->bake_anim_life = keep.bake_anim_life;
  memcpy(p->death_effect, keep.death_effect, sizeof p->death_effect);
  memcpy(p->bake_anim, keep.bake_anim, sizeof p->bake_anim);
  p->handle_word = keep.handle_word;

  p->image_origin_x = p->image_origin_y = 0.5f;
  p->color_3_start = 0.5f;
  p->num_frames = 1;
  p->ticks_per_frame = 10;
  p->depth = -1;
  p->blend_mode = 2;
  p->scale_x1 = p->scale_y1 = p->scale_x2 = p->scale_y2 = 1;
  p->life = 1;
  p->life_start = 1;
  p->bounce_decay = 0.25f;
  p->x_max = 342;
  p->y_max = 192;
  p->z_max = 1000;
  p->noise_speed = 0.01f;
  p->additive = 1;
}

// ---- building an instance ------------------------------------------------------------

void particle_copy_text(char* to, const char* from) {
  // A null source counts as empty, and a longer text is cut to PARTICLE_NAME_CAPACITY - 1
  // characters. The destination must have room for PARTICLE_NAME_CAPACITY bytes, terminator
  // included.
  u64 n = from ? strnlen(from, PARTICLE_NAME_CAPACITY - 1) : 0;
  // With n at 0 the source may be null, which memcpy does not allow even for zero bytes.
  if (n) memcpy(to, from, n);
  to[n] = '\0';
}

// Resolves the text reference stored in the record, then copies the text, so the set keeps its own
// characters and no pointer into the payload.
static void particle_text(char* to, const u8* reference) { particle_copy_text(to, particle_read_text(reference)); }

// Reads 24 bytes, a mode and five floats, in the record's order.
static void particle_read_modifier(particle_modifier_t* m, const u8* at) {
  m->mode = particle_read_i32(at);
  m->min_2 = particle_read_f32(at + 4);
  m->max_2 = particle_read_f32(at + 8);
  m->min_3 = particle_read_f32(at + 12);
  m->max_3 = particle_read_f32(at + 16);
  m->dur_3 = particle_read_f32(at + 20);
}

// Takes 28 bytes: shift sits between the mode and the ranges, so the ranges lie 4 bytes further on
// than in particle_read_modifier.
static void particle_read_hue_modifier(particle_hue_modifier_t* m, const u8* at) {
  m->mode = particle_read_i32(at);
  m->shift = particle_read_f32(at + 4);
  m->min_2 = particle_read_f32(at + 8);
  m->max_2 = particle_read_f32(at + 12);
  m->min_3 = particle_read_f32(at + 16);
  m->max_3 = particle_read_f32(at + 20);
  m->dur_3 = particle_read_f32(at + 24);
}

// Fills an emitter set from its record (the instance's flags and options given).
static void particle_emitter_from_record(particle_emitter_t* e, const u8* r, const particle_man_t* man) {
  auto i32_at = [r](u32 offset) { return particle_read_i32(r + offset); };
  auto f32_at = [r](u32 offset) { return particle_read_f32(r + offset); };
  auto u8_at = [r](u32 offset) { return r[offset]; };

  particle_text(e->emitter_name, r + PFX_EMITTER_NAME);
  // These five come from the instance and not from the record, so one effect file can be spawned
  // with different queues and callbacks.
  e->render_queue = man->options.render_queue;
  e->update_callback = man->options.update_callback;
  e->draw_isometric = man->draw_isometric;
  e->draw_brawler = man->draw_brawler;
  e->draw_3d = man->draw_3d;
  e->sprite_bank = i32_at(PFX_SPRITE_BANK);
  particle_text(e->sprite_name, r + PFX_SPRITE_NAME);
  // A sprite name wins over the stored index. sprite_bank and sprite_name must already be read, as
  // the lookup uses both; an empty name falls back to the record's image number.
  e->image = e->sprite_name[0] ? (i32)sprite_bank_find(e->sprite_bank, e->sprite_name) : i32_at(PFX_IMAGE);
  e->blend_mode = i32_at(PFX_BLEND_MODE);

  e->num_frames = i32_at(PFX_NUM_FRAMES);
  e->ticks_per_frame = i32_at(PFX_TICKS_PER_FRAME);
  e->image_origin_x = f32_at(PFX_IMAGE_ORIGIN_X);
  e->image_origin_y = f32_at(PFX_IMAGE_ORIGIN_Y);
  e->depth = i32_at(PFX_DEPTH);
  e->use_bake_anim = u8_at(PFX_USE_BAKE_ANIM);
  e->auto_depth = u8_at(PFX_AUTO_DEPTH);
  e->hflip = u8_at(PFX_HFLIP);
  e->vflip = u8_at(PFX_VFLIP);
  e->screenspace_offset_x = f32_at(PFX_SCREENSPACE_OFFSET_X);
  e->screenspace_offset_y = f32_at(PFX_SCREENSPACE_OFFSET_Y);
  e->spawn_freeze = i32_at(PFX_SPAWN_FREEZE);
  e->x = f32_at(PFX_X);
  e->y = f32_at(PFX_Y);
  e->z = f32_at(PFX_Z);
  e->use_color_3 = u8_at(PFX_USE_COLOR_3);
  e->color_3_start = f32_at(PFX_COLOR_3_START);
  e->additive = u8_at(PFX_ADDITIVE);
  // Colours are stored as text in the record and parsed once here.
  e->color_1 = particle_color_parse(particle_read_text(r + PFX_COLOR_1));
  e->color_2 = particle_color_parse(particle_read_text(r + PFX_COLOR_2));
  e->color_3 = particle_color_parse(particle_read_text(r + PFX_COLOR_3));
  e->scale_x1 = f32_at(PFX_SCALE_X1);
  e->scale_y1 = f32_at(PFX_SCALE_Y1);
  e->scale_x2 = f32_at(PFX_SCALE_X2);
  e->scale_y2 = f32_at(PFX_SCALE_Y2);
  e->size_by_speed = f32_at(PFX_SIZE_BY_SPEED);
  e->speed = f32_at(PFX_SPEED);
  e->speed_decay = f32_at(PFX_SPEED_DECAY);
  e->thrust = f32_at(PFX_THRUST);
  e->direction = f32_at(PFX_DIRECTION);
  e->direction_z = f32_at(PFX_DIRECTION_Z);
  e->face_direction = u8_at(PFX_FACE_DIRECTION);
  e->face_direction_always = u8_at(PFX_FACE_DIRECTION_ALWAYS);
  e->angle = f32_at(PFX_ANGLE);
  e->angle_incr = f32_at(PFX_ANGLE_INCR);
  e->life = f32_at(PFX_LIFE);
  e->grav_delay = f32_at(PFX_GRAV_DELAY);
  e->grav_xy_amount = f32_at(PFX_GRAV_XY_AMOUNT);
  e->grav_xy_direction = f32_at(PFX_GRAV_XY_DIRECTION);
  e->velocity_z = f32_at(PFX_VELOCITY_Z);
  e->gravity_z = f32_at(PFX_GRAVITY_Z);
  e->bounces = u8_at(PFX_BOUNCES);
  e->bounce_decay = f32_at(PFX_BOUNCE_DECAY);
  e->death_on_bounce = i32_at(PFX_DEATH_ON_BOUNCE);
  e->x_min = f32_at(PFX_X_MIN);
  e->x_max = f32_at(PFX_X_MAX);
  e->y_min = f32_at(PFX_Y_MIN);
  e->y_max = f32_at(PFX_Y_MAX);
  e->z_min = f32_at(PFX_Z_MIN);
  e->z_max = f32_at(PFX_Z_MAX);
  e->continuous = u8_at(PFX_CONTINUOUS);
  // Stored as an integer in the record but kept as a float in the set.
  e->particles_per_second = (f32)i32_at(PFX_PARTICLES_PER_SECOND);
  e->noise_frequency = f32_at(PFX_NOISE_FREQUENCY);
  e->noise_speed = f32_at(PFX_NOISE_SPEED);
  e->noise_position_amount = f32_at(PFX_NOISE_POSITION_AMOUNT);
  e->noise_rotation_amount = f32_at(PFX_NOISE_ROTATION_AMOUNT);
  e->noise_size_amount = f32_at(PFX_NOISE_SIZE_AMOUNT);
  e->emitter_life = i32_at(PFX_EMITTER_LIFE);
  e->shape_width = f32_at(PFX_SHAPE_WIDTH);
  e->shape_height = f32_at(PFX_SHAPE_HEIGHT);
  e->shape_radius = f32_at(PFX_SHAPE_RADIUS);
  e->shape_edge_spawn = u8_at(PFX_SHAPE_EDGE_SPAWN);
  e->shape = i32_at(PFX_SHAPE);
  e->sprite_map_life = f32_at(PFX_SPRITE_MAP_LIFE);
  particle_text(e->death_effect, r + PFX_DEATH_EFFECT);
  particle_text(e->bake_anim, r + PFX_BAKE_ANIM);
  particle_text(e->sprite_map_string, r + PFX_SPRITE_MAP_STRING);
  e->editor_direction_spread = f32_at(PFX_EDITOR_DIRECTION_SPREAD);
  particle_read_modifier(&e->mod_life, r + PFX_MOD_LIFE);
  particle_read_modifier(&e->mod_speed, r + PFX_MOD_SPEED);
  particle_read_modifier(&e->mod_speed_decay, r + PFX_MOD_SPEED_DECAY);
  particle_read_modifier(&e->mod_thrust, r + PFX_MOD_THRUST);
  particle_read_modifier(&e->mod_angle, r + PFX_MOD_ANGLE);
  particle_read_modifier(&e->mod_angle_incr, r + PFX_MOD_ANGLE_INCR);
  particle_read_hue_modifier(&e->mod_hue_c1, r + PFX_MOD_HUE_C1);
  particle_read_hue_modifier(&e->mod_hue_c2, r + PFX_MOD_HUE_C2);
  particle_read_hue_modifier(&e->mod_hue_c3, r + PFX_MOD_HUE_C3);
  particle_read_modifier(&e->mod_bounce_decay, r + PFX_MOD_BOUNCE_DECAY);
}

// Returns false just for a negative index. A missing manager or payload also returns true, so true
// does not mean that sets were built.
bool particle_effect_build(i32 effect_index, u32 instance) {
  if (effect_index < 0) return false;
  particle_man_t* man = get_particle_manager(instance);
  const u8* payload = particle_effect_payload(effect_index);
  if (!man || !payload) return true;
  man->num_emitters = particle_read_i32(payload + PFX_HEAD_NUM_EMITTERS);
  man->draw_isometric = payload[PFX_HEAD_DRAW_ISOMETRIC];
  man->draw_brawler = payload[PFX_HEAD_DRAW_BRAWLER];
  man->draw_3d = payload[PFX_HEAD_DRAW_3D];
  // An effect without emitters still leaves its count and draw flags in the manager, but allocates
  // nothing.
  if (man->num_emitters < 1) return true;
  // The stored offset counts from its own field, not from the payload's start. If that field lay
  // at byte 16 and held 8, the records would begin at byte 24.
  const u8* records = payload + PFX_HEAD_EMITTERS + particle_read_i32(payload + PFX_HEAD_EMITTERS);
  for (i32 k = 0; k < man->num_emitters; ++k) {
    u32 handle = particle_emitter_alloc(instance);
    // Stored before the set is checked, so emitters[k] keeps matching record k even when a set
    // could not be had.
    man->emitters[k] = handle;
    particle_emitter_t* e = particle_emitter_get(handle);
    // One failed allocation skips its record and the loop goes on with the next.
    if (!e) continue;
    // Widening k first makes the byte offset a 64-bit product.
    particle_emitter_from_record(e, records + (u64)k * PARTICLE_EMITTER_RECORD_SIZE, man);
  }
  return true;
}
