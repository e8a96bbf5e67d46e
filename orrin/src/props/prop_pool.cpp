// The prop pool's life cycle: spawning a prop from its type, removing one,
// emptying the pool, and the queries the other areas make of a prop record.
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "level/level.h"
#include "props/prop_hazards.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  PROP_BODY_DEPTH_RADIUS = 12,
  PROP_BODY_WIDTH = 16,
  PROP_BODY_HEIGHT = 25,
  FIXED_DEPTH_BASE = 59985,
  FIXED_DEPTH_LAYER_STEP = 10,
};

// The frame of each refusal that was logged, plus one (0: none yet).
struct refusal_frames_t {
  u32 world_full, pool_full, emitters_full;
};
refusal_frames_t s_logged;

// Keeps the log to one warning per frame for each kind of refusal. The caller passes its own
// counter, so a full prop pool does not silence a full world list in the same frame.
bool first_time_this_frame(u32* logged) {
  if (*logged == s_game.frame + 1) return false;
  *logged = s_game.frame + 1;
  return true;
}

// Integer sums and products of type values wrap as in two's complement
// rather than overflow: a type file may hold any integer.
i32 wrap_add(i32 a, i32 b) { return (i32)((u32)a + (u32)b); }
i32 wrap_sub(i32 a, i32 b) { return (i32)((u32)a - (u32)b); }
i32 wrap_mul(i32 a, i32 b) { return (i32)((u32)a * (u32)b); }

// The first region named `name` active at `tick`, when it has an area.
const anim_region_t* region_named(i32 anim, u32 tick, const char* name) {
  u16 n = anim_count_regions(anim, tick);
  for (u16 i = 0; i < n; ++i) {
    const anim_region_t* r = anim_get_region(anim, tick, i);
    // The first match settles the search: if that region has no area the answer is nullptr, even
    // when a later region shares the name.
    if (r && strcmp(r->name, name) == 0) return r->w > 0 && r->h > 0 ? r : nullptr;
  }
  return nullptr;
}

// Shared body of prop_spawn and prop_try_spawn. Returns 0 for an unknown type or a full world
// list. With `fatal_when_full` unset a full pool gives 0 too; with it set, that case is left to
// entity_alloc. Both refusals come before anything is appended, so there is nothing to undo.
entity_handle_t spawn(u32 queue, u32 layer, const char* name, vec3 pos, u8 facing, bool fatal_when_full) {
  i32 type = prop_type_find(name);
  if (type < 0) return 0;
  // An entity off the world list could never be struck: no room, no prop.
  if (!world_entities_has_room()) {
    if (first_time_this_frame(&s_logged.world_full)) {
      LOG_WARN(g_log_props, "world list full (%u handles): prop \"%s\" not spawned", (u32)WORLD_ENTITIES_CAPACITY,
               name);
    }
    return 0;
  }
  entity_handle_t handle;
  if (fatal_when_full) {
    handle = entity_alloc(ENTITY_PROP);
  } else {
    u32 pool_handle = s_prop_pool.try_alloc();
    if (!pool_handle) {
      if (first_time_this_frame(&s_logged.pool_full)) {
        LOG_WARN(g_log_props, "prop pool full (%u props): prop \"%s\" not spawned", (u32)PROP_POOL_CAPACITY, name);
      }
      return 0;
    }
    // The kind sits in the low 32 bits and the pool handle in the high 32, which is how
    // entity_destroy takes it apart. The cast to u64 must come before the shift, as a u32 cannot
    // be shifted by 32.
    handle = (u64)ENTITY_PROP | (u64)pool_handle << 32;
  }
  world_entities_append(handle);
  prop_t* p = (prop_t*)entity_from_handle(handle);
  // Set before the type is applied, because prop_init_from_type passes the actor to actor_entity
  // for the attack's source and may log this handle.
  p->actor.handle = (u32)(handle >> 32);
  prop_init_from_type(p, queue, layer, type, pos, facing);
  prop_collider_slot_mark(p);
  if (strcmp(name, "tutorial_enemy_hologram") == 0) {
    // At 2^31 neighbouring floats are 128 or more apart, so subtracting 1 rounds back to the same
    // value. Must follow prop_init_from_type, which writes health and the shadow sprite itself.
    p->health = 2147483648.0f;  // each hit costs 1: never used up
    p->actor.shadow_sprite = sprite_find_by_name("props/punching_bag_shadow");
  } else if (strcmp(name, "punching_bag") == 0) {
    p->special_kind = PROP_SPECIAL_PUNCHING_BAG;
    p->actor.shadow_sprite = sprite_find_by_name("props/punching_bag_shadow");
  }
  return handle;
}

}  // namespace

entity_handle_t prop_spawn(u32 queue, u32 layer, const char* name, vec3 pos, u8 facing) {
  return spawn(queue, layer, name, pos, facing, true);
}

entity_handle_t prop_try_spawn(u32 queue, u32 layer, const char* name, vec3 pos, u8 facing) {
  return spawn(queue, layer, name, pos, facing, false);
}

// Fills the record from row `type_index`, which is used unchecked: the caller must pass a valid
// row, as spawn does by refusing negative results. `a->tick` is read here but not set.
void prop_init_from_type(prop_t* p, u32 queue, u32 layer, i32 type_index, vec3 pos, u8 facing) {
  const prop_type_t* t = &s_prop_types.rows[type_index];
  actor_t* a = &p->actor;
  a->kind = ENTITY_PROP;
  a->depth_radius = PROP_BODY_DEPTH_RADIUS;
  a->width = PROP_BODY_WIDTH;
  a->height = PROP_BODY_HEIGHT;
  a->pos = pos;
  a->pos.y += t->altitude;
  a->alive = 1;

  p->fixed_position = 0;
  a->vel = vec3{0, 0, 0};
  p->emitter_count = 0;
  memset(p->emitters, 0, sizeof p->emitters);

  a->material = layer;
  a->queue = queue;
  a->hit_stop = 0;
  a->sprite = nullptr;
  a->shadow_sprite = nullptr;
  a->facing = 0;
  a->flip_y = 0;
  a->colour = 0xFFFFFFFF;
  a->depth_bias = 0;
  a->scale = 1.0f;
  a->depth = prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  // With background_depth 2 on main layer 3 the override is (2 + 3) * 10 + 59985 = 60035. A
  // background_depth of 0 leaves the override at 0, which means the depth follows z.
  a->depth_override = t->background_depth ? wrap_add(wrap_mul(wrap_add(t->background_depth, level_main_layer()),
                                                                 (i32)FIXED_DEPTH_LAYER_STEP),
                                                        (i32)FIXED_DEPTH_BASE)
                                          : 0;

  memset(a->state_anims, 0, sizeof a->state_anims);
  a->events_tick = -1;

  i32 anim = anim_find(t->animation);
  const anim_library_t* library = anims_library();
  a->anim = (u32)anim;
  a->anim_length = (u32)anim_get_length(anim);
  // An animation that was not found has a negative id and must not index the library, which may
  // itself be null.
  a->anim_value = anim >= 0 && library ? (u32)library->anims[anim].end_action : 0;
  a->anim_hold = (u32)t->animation_state;
  a->sprite = t->draw_sprite ? anim_get_sprite(anim, a->tick) : nullptr;
  a->facing = facing;
  p->casts_dynamic_shadow = t->casts_dynamic_shadow;
  a->shadow_sprite = t->shadow_sprite[0] ? sprite_find_by_name(t->shadow_sprite) : nullptr;

  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  // The anchor comes packed with y in its high half. A y of 0 counts as no anchor and leaves the
  // bias at 0; an origin y of 90 with an anchor y of 70 gives a bias of 20.
  u64 anchor = anim_find_anchor(anim, 0, "render_depth");
  i32 anchor_y = (i32)(u32)(anchor >> 32);
  if (anchor_y != 0) a->depth_bias = oy - anchor_y;

  p->type_index = type_index;
  p->damage_state = 0;
  p->tremble = 0;
  p->frames_alive = 0;
  p->behavior_state = 0;
  p->behavior_state_frames = 0;
  p->collected = 0;
  p->break_now = 0;
  p->thrown = 0;
  p->sliced = 0;

  p->behavior = t->special_behavior;
  p->has_collider = t->has_collider;
  p->pathfinding_obstruction = t->pathfinding_obstruction;
  p->captures_shadows = t->captures_shadows;
  p->takes_damage = t->takes_damage;
  // Health is at least one point for each damaged state plus one: 3 damaged states with a health
  // of 2 give 4, while a health of 10 stays 10.
  f32 states = (f32)(t->damaged_state_count + 1), health = (f32)t->health;
  p->health = states > health ? states : health;
  p->points = t->points;
  p->weight = t->weight;
  if (p->has_collider) {
    // Both regions are needed to count as sliced by the animation; with either one absent the
    // type's own flag decides. A prop without a collider keeps the 0 set above.
    bool faces = region_named(anim, a->tick, "front") && region_named(anim, a->tick, "back");
    p->sliced = faces ? 1 : t->slice_using_surface_collider;
  }
  p->has_body = region_named(anim, 0, "body") ? 1 : 0;

  p->deals_damage = t->deals_damage;
  p->only_when_airborne = t->only_when_airborne;
  p->explosive = t->explosive;
  p->aoe_range = t->aoe_range;
  p->throw_distance = t->throw_distance;
  p->death_fx = t->death_fx;

  // The whole attack is copied first, since the copy would overwrite the source and the active
  // flag set after it. The pickup case below clears the flag again, so it has to stay later still.
  a->attack = t->attack;
  a->attack.source = actor_entity(a);
  a->attack.active = 1;
  a->attack.explosive = t->explosive;

  p->deals_buffs = t->deals_buffs;
  p->amount_health = t->amount_health;
  p->amount_special = t->amount_special;
  p->amount_zestra = t->amount_zestra;
  p->amount_points = t->amount_points;
  p->collectable_type = t->collectable_type;
  p->arcade_part_type = t->arcade_part_type;
  p->collectable = t->collectable;
  p->arcade_part = t->arcade_part;
  if (p->deals_buffs) {
    // A pickup never strikes; the hit resolution hands it to the hero it touches.
    a->attack.target_kinds = ENTITY_HERO;
    a->attack.active = 0;
  }

  memcpy(p->surface, t->surface, sizeof p->surface);
  // With ox 64 and the type's first two x values 40 and 90, the mirrored ones are 128 - 90 = 38
  // and 128 - 40 = 88, so the smaller stays first. It reads the type's row because the prop's copy
  // is overwritten on the way. Only x changes.
  if (facing == 1) {
    // Mirrored about the origin column, the pairs swapped so the corner order stays.
    const prop_point_t* s = t->surface;
    const i32 twice_ox = wrap_add(ox, ox);
    p->surface[0].x = wrap_sub(twice_ox, s[1].x);
    p->surface[1].x = wrap_sub(twice_ox, s[0].x);
    p->surface[2].x = wrap_sub(twice_ox, s[3].x);
    p->surface[3].x = wrap_sub(twice_ox, s[2].x);
  }

  p->has_constant_motion = t->has_constant_motion;
  if (p->has_constant_motion) {
    p->motion_velocity = t->velocity;
    p->wave = t->wave;
    p->bounce_min = t->bounce_min;
    p->bounce_max = t->bounce_max;
    p->hover_min = t->hover_min;
    p->hover_max = t->hover_max;
    // prop_hover_rotate_update takes this as seconds per cycle at 60 ticks a second: 2 gives one
    // rise and fall in 120 ticks, and 0 or less turns hovering off.
    p->hover_period = prop_whole(t->hover_speed);
    p->tremble_amount = t->tremble;
    p->rotation_speed = t->rotation;
    p->snap_to_45_degrees = t->snap_to_45_degrees;
    p->physics_object = t->physics_object;
    p->destroy_on_landing = t->destroy_on_landing;
    p->destroy_on_world_collision = t->destroy_on_world_collision;
  } else {
    p->fixed_position = t->fixed_position;
  }

  if (t->ambient_sound) {
    prop_emitter_append(p, t->ambient_sound, (f32)prop_whole(t->ambient_range), t->camera_based_vol,
                        t->camera_based_pan);
  }
  // Replaces the health worked out above, so it must come after it.
  if (!p->takes_damage) p->health = -1.0f;
}

// Clamps the count before walking the array, so a negative or oversized count cannot read outside
// it. A second call finds no emitters and stops nothing.
void prop_emitters_stop(prop_t* p) {
  u32 n = p->emitter_count < 0 ? 0 : p->emitter_count > (i32)PROP_EMITTERS_CAPACITY ? PROP_EMITTERS_CAPACITY
                                                                                       : (u32)p->emitter_count;
  for (u32 i = 0; i < n; ++i) sound_stop(p->emitters[i].voice);
  p->emitter_count = 0;
  memset(p->emitters, 0, sizeof p->emitters);
}

// Only records the emitter; no voice is started here. When the list is full the prop is left as it
// was and the result is false.
bool prop_emitter_append(prop_t* p, u32 sound_id, f32 range, u8 camera_based_vol, u8 camera_based_pan) {
  if (p->emitter_count < 0 || p->emitter_count >= (i32)PROP_EMITTERS_CAPACITY) {
    if (first_time_this_frame(&s_logged.emitters_full)) {
      LOG_WARN(g_log_props, "prop %x has %u sound emitters already: sound %u not attached", p->actor.handle,
               (u32)PROP_EMITTERS_CAPACITY, sound_id);
    }
    return false;
  }
  prop_sound_emitter_t* e = &p->emitters[p->emitter_count++];
  // Clears what an earlier emitter left in this entry, its voice included.
  memset(e, 0, sizeof *e);
  e->sound_id = sound_id;
  e->range = range;
  e->camera_based_vol = camera_based_vol;
  e->camera_based_pan = camera_based_pan;
  return true;
}

// Takes an entity of whatever kind off the world list, but frees only props. A handle whose prop
// is already gone ends at the failed lookup, so destroying twice does no harm.
void entity_destroy(entity_handle_t handle) {
  handle_list_remove(&s_world_entities, handle);
  if ((u32)handle != ENTITY_PROP) return;
  prop_t* p = s_prop_pool.lookup((u32)(handle >> 32));
  if (!p) return;
  // The voices are known only through the record, so they are stopped before the slot is freed.
  prop_emitters_stop(p);
  s_prop_pool.free(p);
}

void props_clear_all() {
  // Has to run before the pool is cleared, while the records still hold their voices.
  s_prop_pool.walk([](prop_t* p) { prop_emitters_stop(p); });
  level_prop_flags_clear();
  s_prop_pool.clear();
  prop_collider_slots_clear();
  swingset_pool_clear();
  fx_pools_reset();
}

// Checks what other code relies on without testing: the type index selects a row, and the event
// name is passed to strcmp, which needs a terminating zero inside the array.
bool prop_record_valid(const prop_t* p) {
  return p->type_index >= 0 && p->type_index < s_prop_types.count && p->emitter_count >= 0 &&
         p->emitter_count <= (i32)PROP_EMITTERS_CAPACITY && memchr(p->event_name, 0, sizeof p->event_name) &&
         memchr(p->event_action, 0, sizeof p->event_action) &&
         memchr(p->instance_death_script, 0, sizeof p->instance_death_script);
}

// Turns the four surface corners from animation coordinates into world ones, each row being x,
// height, z. With corner x 40, ox 64 and the prop at x 500, the result is 476. The origin's y
// offsets z, not height.
void prop_collider_quad(const prop_t* p, i32 out[4][3]) {
  i32 ox, oy;
  actor_anim_origin((i32)p->actor.anim, &ox, &oy);
  const vec3& pos = p->actor.pos;
  for (u32 i = 0; i < 4; ++i) {
    out[i][0] = prop_whole((f32)p->surface[i].x + (pos.x - (f32)ox));
    out[i][1] = prop_whole((f32)p->surface[i].height + pos.y);
    out[i][2] = prop_whole((f32)p->surface[i].z + (pos.z - (f32)oy));
  }
}

prop_t* prop_find_training_driver() {
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    // Slots below `used` may be dead, hence the live test; the lowest matching slot wins.
    if (s_prop_pool.live(p) && p->behavior == PROP_BEHAVIOUR_TRAINING_DRIVER) return p;
  }
  return nullptr;
}

bool prop_ball_ridden(const prop_t* p) { return p && p->special_kind == PROP_SPECIAL_BALL_RIDE; }

// Only the sign of `spin` counts: 0.1 and 50 both set the same roll speed to the right, and 0
// leaves the current velocity. Clearing special_kind makes prop_ball_ridden false and ends the
// bounce sound in constant_motion.
void prop_ball_release(prop_t* p, f32 spin) {
  p->special_kind = 0;
  p->actor.related = 0;
  if (spin != 0.0f) p->actor.vel.x = spin > 0.0f ? PROP_BALL_ROLL_SPEED : -PROP_BALL_ROLL_SPEED;
}
