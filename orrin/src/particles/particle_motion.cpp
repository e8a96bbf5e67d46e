// One emitter's emission and one particle's motion, colour, animation,
// drawing and death, within a particles_update tick. Random values come from
// the effects' generator; waves follow the platform clock, so they keep
// running through pauses and slow motion.
#include <math.h>
#include <string.h>

#include "anim/anim.h"
#include "draw/color.h"
#include "draw/draw_lookup.h"
#include "draw/draw_sprite_inline.h"
#include "fx/fx_random.h"
#include "math/math_routines.h"
#include "particles/noise.h"
#include "particles/particles.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

// Angles in emitters and particles are degrees; the factors are applied at the trigonometric
// calls.
static const f32 k_deg_to_rad = 0.017453292f;
static const f32 k_rad_to_deg = 57.295776f;

// Both ends are possible: the quotient is 1 when the generator yields FX_RAND_MAX, so callers must
// not use it as an index scale without a clamp.
static f32 particle_random() { return (f32)fx_rand() / (f32)FX_RAND_MAX; }
// The bounds may come in either order: from 5 to 1 with a random 0.25 gives 4.
static f32 particle_uniform(f32 a, f32 b) { return a + particle_random() * (b - a); }

// mid + half x sin(2 pi t / duration) at the platform clock; the middle for a
// duration that is not positive.
static f32 particle_wave(f32 min, f32 max, f32 duration) {
  // Written as a negation so that a NaN duration also takes the middle: 2 and 6 give 4.
  if (!(duration > 0)) return (min + max) * 0.5f;
  return math_oscillate_now(min, max, duration, 0);
}

// trunc() into the i32 range: values beyond it saturate, NaN gives 0.
static i32 particle_trunc(f64 v) {
  if (!(v == v)) return 0;
  // Both limits are exact in f64, so the tests are sharp. Casting a value outside the range would
  // be undefined, hence the early returns.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (i32)v;
}

// ---- emission ------------------------------------------------------------------------

static void particle_apply_modifier(f32* field, const particle_modifier_t& m) {
  // Writes into the emitter's own field, where the value stays after the tick. In any other mode
  // the field is left alone, so a constant is simply what the field already holds.
  if (m.mode == PARTICLE_MOD_RANDOM) {
    *field = particle_uniform(m.min_2, m.max_2);
  } else if (m.mode == PARTICLE_MOD_WAVE) {
    *field = particle_wave(m.min_3, m.max_3, m.dur_3);
  }
}

// The colour with its hue byte turned by the modifier's shift (alpha kept).
static u32 particle_hue_shift(u32 colour, const particle_hue_modifier_t& m) {
  // Unlike the plain modifiers, a constant here has a value of its own to add. An unknown mode
  // returns the colour before the conversion, so it comes back bit for bit.
  f32 shift;
  if (m.mode == PARTICLE_MOD_CONSTANT) {
    shift = m.shift;
  } else if (m.mode == PARTICLE_MOD_RANDOM) {
    shift = particle_uniform(m.min_2, m.max_2);
  } else if (m.mode == PARTICLE_MOD_WAVE) {
    shift = particle_wave(m.min_3, m.max_3, m.dur_3);
  } else {
    return colour;
  }
  u32 hsv = color_rgb_to_hsv(colour);
  // The hue is a full circle in one byte: 250 turned by 10 gives 4, and 10 turned by -20 gives
  // 246. The sum is 64 bits wide because the shift may have saturated at the edge of i32.
  u32 hue = (u32)((i64)(hsv & 0xFF) + (i64)particle_trunc(roundf(shift))) & 0xFF;
  u32 rgb = color_hsv_to_rgb((hsv & ~0xFFu) | hue);
  // The top byte comes from the input, so whatever the two conversions do with alpha does not
  // matter.
  return (rgb & 0x00FFFFFF) | (colour & 0xFF000000);
}

// Gathers this tick's sprite-map offsets: the pixels of every second row and
// column whose red byte equals the map's current grey level. The count taken.
static i32 particle_map_scan(particle_emitter_t* e) {
  // life_left counts ticks, 60 to the second. The level falls from 255 at the start of a pass to 0
  // at its end: for a life of 2 seconds the total is 120, and with 60 ticks left the level is 127.
  f64 total = (f64)e->sprite_map_life * 60.0;
  // A map of no length is at its end at once.
  i32 level = total > 0 ? particle_trunc(255.0 - ((f64)e->life_left - total) * 255.0 / (0.0 - total)) : 0;
  // Needed before the level is used as an index: life_left can exceed the total, for example when
  // the map life was shortened during a pass.
  level = level < 0 ? 0 : level > 255 ? 255 : level;
  // A slow map stays on one level for several ticks, and without this mark its pixels would emit
  // on each of them. A map of 60 ticks moves about four levels a tick, so the levels it jumps over
  // emit nothing.
  if (e->map_level_done[level]) return 0;
  e->map_level_done[level] = 1;
  const sprite_t* s = e->map_sprite;
  // Level 0 is left out, so pixels with a red byte of 0 produce no particles.
  if (level < 1 || !s) return 0;
  if (!s->pixels) {
    e->map_active = 0;
    return 0;
  }
  if (particles_live_count() >= PARTICLE_MAP_LIVE_LIMIT) return 0;
  // The step between rows is the atlas width, not the sprite's, because the sprite's pixels lie
  // within the wider rows of its atlas.
  const u64 stride = (u64)s->atlas_width * 4;
  // Offsets are taken from the middle of the sprite: at a width of 32, column 0 gives -16 and
  // column 30 gives 14.
  const i32 half_w = s->width / 2, half_h = s->height / 2;
  i32 taken = 0;
  for (i32 row = 0; row < s->height; row += 2) {
    const u8* line = s->pixels + (u64)row * stride;
    for (i32 column = 0; column < s->width; column += 2) {
      if (line[(u64)column * 4] != (u8)level) continue;
      e->map_offset_x[taken] = (f32)(column - half_w);
      e->map_offset_y[taken] = (f32)(row - half_h);
      // The offset arrays are full here, so the scan stops and the remaining pixels of this level
      // are dropped.
      if (++taken == (i32)PARTICLE_MAP_OFFSETS) return taken;
    }
  }
  return taken;
}

// Where the k-th particle of this tick is born.
static void particle_spawn_position(const particle_emitter_t* e, i32 k, bool from_map, f32* x, f32* y) {
  *x = e->x;
  *y = e->y;
  // k must be below the count the scan returned this tick; entries beyond it are left over from
  // earlier scans.
  if (from_map) {
    *x += e->map_offset_x[k];
    *y += e->map_offset_y[k];
  }
  const f32 w = e->shape_width, h = e->shape_height;
  // On the edge, the left and right sides are chosen with chance h / (w + h), which spreads points
  // evenly along the outline: 30 wide and 10 high gives them a quarter. With both sizes 0 the
  // quotient is NaN, the test fails and the point stays at the centre.
  if (e->shape == PARTICLE_SHAPE_BOX) {
    if (!e->shape_edge_spawn) {
      *x = particle_uniform(*x - w / 2, *x + w / 2);
      *y = particle_uniform(*y - h / 2, *y + h / 2);
    } else if (h / (w + h) > particle_random()) {
      *x += (fx_rand() & 1) ? -w / 2 : w / 2;
      *y = particle_uniform(*y - h / 2, *y + h / 2);
    } else {
      *y += (fx_rand() & 1) ? -h / 2 : h / 2;
      *x = particle_uniform(*x - w / 2, *x + w / 2);
    }
  } else if (e->shape == PARTICLE_SHAPE_CIRCLE) {
    f32 angle = particle_uniform(0, 360);
    // The radius itself is uniform, not the area, so particles gather towards the centre: about
    // half of them fall within half the radius, a quarter of the disc.
    f32 radius = e->shape_edge_spawn ? e->shape_radius : particle_uniform(0, e->shape_radius);
    *x += cosf(angle * k_deg_to_rad) * radius;
    *y += sinf(angle * k_deg_to_rad) * radius;
  }
}

// A new particle from the emitter's settings of this moment.
static void particle_from_emitter(particle_t* p, const particle_emitter_t* e, f32 x, f32 y, const u32 colours[3],
                                  f32 direction, f32 direction_z) {
  // Comes first, because fields the emitter does not supply keep these defaults.
  particle_set_defaults(p);
  p->emitter = e->handle_word;
  p->render_queue = e->render_queue;
  p->sprite_bank = e->sprite_bank;
  p->image = e->image;
  p->blend_mode = e->blend_mode;
  p->num_frames = e->num_frames;
  p->ticks_per_frame = e->ticks_per_frame;
  p->image_origin_x = e->image_origin_x;
  p->image_origin_y = e->image_origin_y;
  p->depth = e->depth;
  p->auto_depth = e->auto_depth;
  p->use_bake_anim = e->use_bake_anim;
  p->custom_blend_mode = e->custom_blend_mode;
  p->hflip = e->hflip;
  p->vflip = e->vflip;
  p->screenspace_offset_x = e->screenspace_offset_x;
  p->screenspace_offset_y = e->screenspace_offset_y;
  p->x = x;
  p->y = y;
  p->z = e->z;
  // A negative freeze would hold the particle for ever.
  p->spawn_freeze = e->spawn_freeze > 0 ? e->spawn_freeze : 0;
  p->draw_isometric = e->draw_isometric;
  p->draw_brawler = e->draw_brawler;
  p->draw_3d = e->draw_3d;
  p->use_color_3 = e->use_color_3;
  p->color_3_start = e->color_3_start;
  p->additive = e->additive;
  p->color_1 = colours[0];
  p->color_2 = colours[1];
  p->color_3 = colours[2];
  p->scale_x1 = e->scale_x1;
  p->scale_y1 = e->scale_y1;
  p->scale_x2 = e->scale_x2;
  p->scale_y2 = e->scale_y2;
  p->size_by_speed = e->size_by_speed;
  p->speed = e->speed;
  p->speed_decay = e->speed_decay;
  p->thrust = e->thrust;
  // Passed in rather than read from the emitter, since the spread gives each particle its own
  // direction and leaves the emitter's unchanged.
  p->direction = direction;
  p->direction_z = direction_z;
  p->face_direction = e->face_direction;
  p->face_direction_always = e->face_direction_always;
  p->angle = e->angle;
  p->angle_incr = e->angle_incr;
  p->life = e->life;
  p->grav_delay = e->grav_delay;
  p->grav_xy_amount = e->grav_xy_amount;
  p->grav_xy_direction = e->grav_xy_direction;
  p->base_vz = e->velocity_z;
  p->gravity_z = e->gravity_z;
  p->bounces = e->bounces;
  p->bounce_decay = e->bounce_decay;
  p->death_on_bounce = e->death_on_bounce;
  p->x_min = e->x_min;
  p->x_max = e->x_max;
  p->y_min = e->y_min;
  p->y_max = e->y_max;
  p->z_min = e->z_min;
  p->z_max = e->z_max;
  p->noise_frequency = e->noise_frequency;
  p->noise_speed = e->noise_speed;
  p->noise_position_amount = e->noise_position_amount;
  p->noise_rotation_amount = e->noise_rotation_amount;
  p->noise_size_amount = e->noise_size_amount;
  p->inherit_vx = e->inherit_vx;
  p->inherit_vy = e->inherit_vy;
  p->inherit_vz = e->inherit_vz;
  p->bake_anim_life = e->bake_anim_life;
  // The names are copied as text because a particle can outlive its emitter, whose set may be
  // freed while the particle still needs its death effect.
  particle_copy_text(p->bake_anim, e->bake_anim);
  particle_copy_text(p->death_effect, e->death_effect);
  p->update_callback = e->update_callback;
}

// Returns true when the emitter is used up and its set is to be freed, false otherwise. One tick
// restarts on a burst, works out how many particles are due, spawns them and then counts life
// down.
bool particle_emitter_update(particle_emitter_t* e) {
  // A hidden emitter does not age, and a burst asked for while it is hidden is dropped rather than
  // kept for later.
  if (!e->show) {
    e->burst = 0;
    return false;
  }
  // A used-up emitter waits (only the editor's sets live on to wait).
  if (!e->continuous && !e->burst && e->life_left <= 0) return false;
  if (e->burst) {
    e->life_left = e->emitter_life;
    e->map_active = 0;
    // The fraction left from an earlier run is cleared so that each burst starts with the same
    // rhythm.
    e->emit_accumulator = 0;
  }

  if (e->shape == PARTICLE_SHAPE_SPRITE && e->sprite_map_string[0]) {
    e->map_sprite = sprite_find_by_name(e->sprite_map_string);
    if (e->map_sprite) {
      e->map_active = 1;
      // Starts a pass over the map: the clock takes the map's life in place of emitter_life, and
      // the level marks are cleared so each level may emit again. A continuous emitter comes back
      // here whenever its clock runs below 1, so the map repeats.
      if (e->burst || e->life_left < 1) {
        e->life_left = particle_trunc((f64)e->sprite_map_life * 60.0);
        memset(e->map_level_done, 0, sizeof e->map_level_done);
      }
    } else {
      e->map_active = 0;
    }
  }

  // The division is redone only when the rate changes, so an edit to particles_per_second takes
  // effect on the next tick.
  if (e->rate_seen != e->particles_per_second) {
    e->rate_seen = e->particles_per_second;
    e->emit_per_tick = e->particles_per_second / 60.0f;
  }
  e->emit_accumulator += e->emit_per_tick;
  i64 count = 0;
  if (e->emit_accumulator >= 1) {
    // The fraction is carried over: at 90 a second each tick adds 1.5, so ticks emit 1 and 2 in
    // turn. At 20 a second, about every third tick emits one.
    f32 whole = floorf(e->emit_accumulator);
    count = (i64)whole;
    e->emit_accumulator -= whole;
  }
  bool from_map = false;
  if (e->map_active) {
    count = particle_map_scan(e);
    // Read after the scan, which switches the map off when the sprite has no pixels. While a map
    // is active the scan's count replaces the one from the rate.
    from_map = e->map_active;
  }

  if (count > 0) {
    if (e->editor_owned) particle_editor_effect_settings(&e->x, &e->y, &e->z, &e->draw_isometric);
    for (i64 k = 0; k < count; ++k) {
      f32 x, y;
      particle_spawn_position(e, (i32)k, from_map, &x, &y);

      // Modifiers run once per particle and before particle_from_emitter, which copies the fields
      // they write. Moving them out of the loop would give all particles of a tick the same random
      // life and speed.
      particle_apply_modifier(&e->life, e->mod_life);
      particle_apply_modifier(&e->speed, e->mod_speed);
      particle_apply_modifier(&e->speed_decay, e->mod_speed_decay);
      particle_apply_modifier(&e->thrust, e->mod_thrust);
      particle_apply_modifier(&e->angle, e->mod_angle);
      particle_apply_modifier(&e->angle_incr, e->mod_angle_incr);
      particle_apply_modifier(&e->bounce_decay, e->mod_bounce_decay);

      // The shifts start from the stored colours and go into local values, so they do not add up
      // from one particle to the next.
      const u32 colours[3] = {particle_hue_shift(e->color_1, e->mod_hue_c1),
                              particle_hue_shift(e->color_2, e->mod_hue_c2),
                              particle_hue_shift(e->color_3, e->mod_hue_c3)};

      f32 direction = e->direction, direction_z = e->direction_z;
      if (e->editor_direction_spread != 0) {
        // The spread is in radians and the directions are in degrees: a spread of 0.5236 turns
        // into 15 degrees to either side.
        f32 half = e->editor_direction_spread * k_rad_to_deg * 0.5f;
        direction = e->direction + particle_uniform(-half, half);
        direction_z = e->direction_z + particle_uniform(-half, half);
        if (e->draw_3d) {
          e->velocity_z = e->speed * half / 180.0f;
          if (fx_rand() & 1) e->velocity_z = -e->velocity_z;
        }
      }

      // A full pool ends this tick's emission: a huge rate draws no values for particles never born.
      particle_t* p = particles_live_count() < PARTICLE_CAPACITY ? particle_alloc() : nullptr;
      if (!p) break;
      particle_from_emitter(p, e, x, y, colours, direction, direction_z);
    }
  }

  // A continuous emitter needs its life clock only to step the map through its levels; without a
  // map it does not count at all.
  if (e->map_active && e->continuous) --e->life_left;
  if (!e->continuous) {
    // Counted after spawning, so an emitter with a life of 3 may emit on three ticks and is
    // released on the third. With a life of 0 it still gets the tick of its burst.
    if (e->life_left > 0) --e->life_left;
    // Used up (also an emitter whose life was never positive): the set is freed.
    if (e->life_left <= 0 && !e->editor_owned) return true;
  }
  e->burst = 0;
  return false;
}

// ---- motion ----------------------------------------------------------------------------

static void particle_first_update(particle_t* p) {
  // Turns the emitter's settings into running values in place, so it must run just once: a second
  // pass would convert speed_decay again.
  p->started = 1;
  p->life_start = p->life;
  // From here on this is a factor per tick: a setting of 0.2 becomes 0.98, and 0 becomes 1, which
  // keeps the speed.
  p->speed_decay = 1 - p->speed_decay * 0.1f;
  f32 c, s;
  math_cos_sin(p->grav_xy_direction * k_deg_to_rad, &c, &s);
  p->gravity_x = c * p->grav_xy_amount;
  p->gravity_y = s * p->grav_xy_amount;
  math_cos_sin(p->direction * k_deg_to_rad, &c, &s);
  // The base velocity is what decays from tick to tick; vx and vy are rebuilt from it on each
  // moving tick and also carry gravity, thrust and noise.
  p->base_vx = p->vx = c * p->speed + p->inherit_vx;
  p->base_vy = p->vy = s * p->speed + p->inherit_vy;
  math_cos_sin(p->direction_z * k_deg_to_rad, &c, &s);
  p->base_vz = p->vz = s * p->speed + p->inherit_vz;
  // Negating both parts and adding 180 brings the heading into 0 to 360 instead of -180 to 180: a
  // velocity of (0, 1) gives 90.
  if (p->face_direction) p->angle = atan2f(-p->vy, -p->vx) * k_rad_to_deg + 180;
  if (p->depth == -1) p->depth = particle_trunc(30000.0 - (f64)p->y_max);
  if (p->use_bake_anim) {
    p->bake_anim_index = anim_find(p->bake_anim);
    // The length in ticks becomes seconds, so 90 gives a life of 1.5. life_start has to change
    // with it, or the life fraction would not begin at 0.
    if (p->bake_anim_life) p->life = p->life_start = (f32)anim_get_length(p->bake_anim_index) / 60.0f;
  }
  // Without a starting point the first distance for size_by_speed would be measured from some
  // other place.
  p->prev_x = p->x;
  p->prev_y = p->y;
}

static u32 particle_colour(const particle_t* p, f32 t) {
  if (!p->use_color_3) return math_color_lerp(p->color_1, p->color_2, t);
  const f32 split = p->color_3_start;
  // The two end cases also keep the divisions below from dividing by zero. Between them, a split
  // of 0.25 at t = 0.625 gives (0.625 - 0.25) / 0.75, halfway from the second colour to the third.
  if (split <= 0) return math_color_lerp(p->color_2, p->color_3, t);
  if (split >= 1) return math_color_lerp(p->color_1, p->color_2, t);
  if (split >= t) return math_color_lerp(p->color_1, p->color_2, t / split);
  return math_color_lerp(p->color_2, p->color_3, (t - split) / (1 - split));
}

// The sprite this tick draws, advancing a bake animation's clock; null draws nothing.
static const sprite_t* particle_sprite(particle_t* p) {
  if (p->use_bake_anim) {
    const sprite_t* s = anim_get_sprite(p->bake_anim_index, p->frame);
    if (s) {
      i64 length = anim_get_length(p->bake_anim_index);
      // The frame moves on after the sprite is fetched, so frame 0 is shown first; at a length of
      // 12, frame 11 is followed by 0. A length of 0 must not reach the modulo.
      p->frame = length > 0 ? (i32)(((i64)p->frame + 1) % length) : 0;
    }
    return s;
  }
  // Summed in 64 bits, so a large image number plus the frame cannot overflow before the range
  // test.
  i64 index = (i64)p->image + p->frame;
  if (index < 0 || index > 0x7FFFFFFF) return nullptr;
  return sprite_lookup(p->sprite_bank, (i32)index);
}

// Returns true when the particle has died and its slot can be released. Drawing comes before that
// test, so the last tick is still seen.
bool particle_update(particle_t* p) {
  if (!p->started) particle_first_update(p);
  // Runs before the life fraction, the scale and the colour are worked out, so what the callback
  // changes shows in the same tick.
  if (p->update_callback) p->update_callback(p);

  // Life fraction, 0 at birth to 1 at death; a particle of no life is drawn once at its end.
  f32 t = p->life_start > 0 ? (p->life - p->life_start) / (0 - p->life_start) : 1.0f;
  // With a starting life of 2 and 0.5 left, t is 0.75, and a scale from 1 to 3 stands at 2.5.
  f32 scale_x = p->scale_x1 + (p->scale_x2 - p->scale_x1) * t;
  f32 scale_y = p->scale_y1 + (p->scale_y2 - p->scale_y1) * t;
  u32 colour = particle_colour(p, t);

  // Frozen particles neither move nor age nor lose life (a negative freeze counts as none).
  if (p->spawn_freeze <= 0) {
    p->base_vx *= p->speed_decay;
    p->base_vy *= p->speed_decay;
    p->base_vz *= p->speed_decay;
    // Starting afresh from the base keeps the pushes below from piling up over the ticks; a bounce
    // is the one place that stores them back.
    p->vx = p->base_vx;
    p->vy = p->base_vy;
    p->vz = p->base_vz;

    // Gravity is a function of the time since the last bounce, not a sum: after 30 ticks without a
    // delay the sideways push is 0.5 x 9.8 times the gravity vector.
    const f32 s = (f32)p->ticks_since_bounce / 60.0f;
    const bool gravity_on = p->grav_delay <= 0 || p->grav_delay <= s;
    if (p->grav_xy_amount != 0 && gravity_on) {
      f32 g = (s - p->grav_delay) * 9.8f;
      p->vx += g * p->gravity_x;
      p->vy += g * p->gravity_y;
    }
    if (p->gravity_z != 0 && gravity_on) p->vz = p->base_vz + s * 9.8f * p->gravity_z;

    p->angle += p->angle_incr;
    if (p->thrust != 0) {
      p->vx += cosf(p->angle * k_deg_to_rad) * p->thrust;
      p->vy += sinf(p->angle * k_deg_to_rad) * p->thrust;
    }

    // Noise: a push, a turn towards the field's direction and a pulse of size.
    if (p->noise_position_amount != 0 || p->noise_rotation_amount != 0 || p->noise_size_amount != 0) {
      f32 px = p->x;
      f32 py = p->draw_brawler ? p->z - p->y : p->y;
      // A higher frequency means smaller cells: 2 gives 32 units. The floor of 0.2 caps a cell at
      // 320 and keeps the divisor above zero.
      f32 cell = 64.0f / fmaxf(0.2f, p->noise_frequency);
      f64 n = simplex_noise3(s_simplex_noise, (f64)(px / cell), (f64)(py / cell),
                             (f64)s_game.frame * (f64)p->noise_speed);
      // Maps noise from -0.75 to 0.75 onto a full circle, so 0 points to 180 degrees.
      f32 a = (f32)((n + 0.75) * 360.0 / 1.5);
      if (p->noise_position_amount != 0) {
        p->vx += cosf(a * k_deg_to_rad) * p->noise_position_amount * p->speed_decay;
        p->vy += sinf(a * k_deg_to_rad) * p->noise_position_amount * p->speed_decay;
      }
      if (p->noise_rotation_amount != 0) {
        i64 d = (i64)particle_trunc(p->angle) - (i64)particle_trunc(a);
        // Finds the shorter way round: from 350 towards 10, d is 340, w is 160 and the turn is
        // +20. Adding 540 keeps the second remainder from going negative. An amount of 100 makes
        // the whole turn at once.
        i64 w = ((d % 360) + 540) % 360;
        p->angle += (f32)(180 - w) * p->noise_rotation_amount * 0.01f;
      }
      if (p->noise_size_amount != 0) {
        const f32 m = p->noise_size_amount, nf = (f32)n;
        // Moves the scale towards the one the noise picks: m = 0 would leave it, m = 1 replaces
        // it.
        scale_x += (p->scale_x1 + (p->scale_x2 - p->scale_x1) * nf - scale_x) * m;
        scale_y += (p->scale_y1 + (p->scale_y2 - p->scale_y1) * nf - scale_y) * m;
      }
    }

    p->x += p->vx;
    p->y += p->vy;
    p->z -= p->vz;

    if (p->bounces) {
      // The share of speed a bounce keeps: a decay of 0.25 leaves 0.75. The particle is first put
      // back on the limit, then the crossed axis is reversed. Crossing two limits in one tick
      // applies the share twice, leaving 0.5625.
      const f32 k = 1 - p->bounce_decay;
      bool bounced = false;
      if (p->x > p->x_max || p->x < p->x_min) {
        p->x = p->x > p->x_max ? p->x_max : p->x_min;
        p->vy *= k;
        p->vz *= k;
        p->vx = -k * p->vx;
        bounced = true;
      }
      if (p->y > p->y_max || p->y < p->y_min) {
        p->y = p->y > p->y_max ? p->y_max : p->y_min;
        p->vx *= k;
        p->vz *= k;
        p->vy = -k * p->vy;
        bounced = true;
      }
      if (p->z > p->z_max || p->z < p->z_min) {
        p->z = p->z > p->z_max ? p->z_max : p->z_min;
        p->vx *= k;
        p->vy *= k;
        p->vz = -k * p->vz;
        bounced = true;
      }
      if (bounced) {
        // Counts one bounce per tick however many limits were crossed. Setting life to 0 does not
        // end the update: the particle is still drawn and then dies below.
        ++p->bounce_count;
        if (p->death_on_bounce != 0 && p->bounce_count >= p->death_on_bounce) p->life = 0;
        // The base takes over the reflected velocity with the gravity gained so far, so the
        // gravity clock has to restart; otherwise that gain would be added a second time.
        p->base_vx = p->vx;
        p->base_vy = p->vy;
        p->base_vz = p->vz;
        p->ticks_since_bounce = 0;
      }
    }

    // A strip without a positive frame time holds its first frame.
    if (p->num_frames > 1 && p->ticks_per_frame > 0 && p->age % p->ticks_per_frame == 0) {
      if (++p->frame >= p->num_frames) p->frame = 0;
    }
    ++p->age;
    ++p->ticks_since_bounce;
    p->life -= s_game.dt;
  }

  if (p->size_by_speed != 0) {
    f32 d = math_distance_2d(p->prev_x, p->prev_y, p->x, p->y);
    // Replaces the scale from life and noise. With size_by_speed at 8, a step of 4 units gives the
    // middle of the two scales, and a step above 8 goes past the second one.
    scale_x = p->scale_x1 + (p->scale_x2 - p->scale_x1) * d / p->size_by_speed;
    scale_y = p->scale_y1 + (p->scale_y2 - p->scale_y1) * d / p->size_by_speed;
  }
  // Needs the previous position, so it must stay above the two lines that overwrite it.
  if (p->face_direction_always) p->angle = atan2f(p->prev_y - p->y, p->prev_x - p->x) * k_rad_to_deg + 180;
  p->prev_x = p->x;
  p->prev_y = p->y;

  f32 sx, sy;
  // Isometric wins if both view flags are set. A particle at (10, 4, 3) lands at x = 6 and y = 7 -
  // 3 = 4.
  if (p->draw_isometric) {
    sx = p->x - p->y;
    sy = (p->x + p->y) * 0.5f - (f32)particle_trunc(p->z);
  } else if (p->draw_brawler) {
    sx = p->x;
    sy = p->z - p->y;
  } else {
    sx = p->x;
    sy = p->y;
  }
  sx += p->screenspace_offset_x;
  sy += p->screenspace_offset_y;
  // Worked out anew each tick from the world position: a larger y, or z in the brawler view, gives
  // a smaller depth.
  if (p->auto_depth) p->depth = particle_trunc(30000.0 - (f64)(p->draw_brawler ? p->z : p->y));

  if (p->blend_mode >= 2 && p->blend_mode <= 4) {
    u32 alpha = colour >> 24;
    // For these modes the channels are multiplied by alpha before drawing: red 200 at alpha 128
    // becomes 100. Only the local colour changes, so the next tick starts from the stored ones.
    u32 r = (colour & 0xFF) * alpha / 255, g = (colour >> 8 & 0xFF) * alpha / 255, b = (colour >> 16 & 0xFF) * alpha / 255;
    colour = alpha << 24 | b << 16 | g << 8 | r;
  }
  // Recorded as draw_sprite_pivot_norm records it, without the call: a full pool draws ten thousand a frame.
  if (const sprite_t* sprite = particle_sprite(p)) {
    draw_sprite_record((u32)p->render_queue, sprite, (u16)p->blend_mode, (u16)p->depth, sx, sy,
                       draw_sprite_pivot_of(sprite, p->image_origin_x, p->image_origin_y), p->angle, scale_x, scale_y,
                       p->hflip, p->vflip, colour);
  }
  // Counted down after drawing, so a freeze of 3 shows the particle still for three updates and
  // lets it move on the fourth.
  if (p->spawn_freeze > 0) --p->spawn_freeze;
  if (p->life > 0) return false;

  // The follow-up effect starts where the particle ended and in the same render queue; an empty
  // name means there is none.
  if (p->death_effect[0]) {
    particle_options_t o;
    particle_options_set_defaults(&o);
    o.x = p->x;
    o.y = p->y;
    o.z = p->z;
    o.render_queue = p->render_queue;
    o.depth = 0;
    spawn_particle_effect(p->death_effect, &o);
  }
  return true;
}
