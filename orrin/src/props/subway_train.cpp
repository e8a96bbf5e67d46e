// The subway train's run: pulling away, running at top speed, the run on to
// the station once a stop is ordered, the braking that brings the door car to
// rest at the view's left edge, the wait with open doors while enemies board,
// and the hand-over to the follow-waypoints cutscene after the last stop.
//
// The seven segments form an endless loop: a segment that has left the view
// on the left comes back behind the last one on the right.
#include <math.h>
#include <stdio.h>

#include "actors/entity.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "draw/draw_lookup.h"
#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "props/subway.h"
#include "render2d/sprite_file.h"
#include "shell/game_init.h"
#include "sound/music.h"
#include "sound/sound.h"

subway_t s_subway = {};

namespace {

const f32 TOP_SPEED = 15.0f, ACCELERATION = 0.02f, REST_SPEED = 0.1f;
const u32 DEPART_TICKS = 60;
const u32 TRAIN_QUEUE = 2;
const u16 DEPTH_CAR = 60010, DEPTH_DOORS = 60005;
const f32 VIEW_HALF_WIDTH = 240.0f, VIEW_WIDTH = 480.0f;
const i32 DOOR_KIND = 3;

void set_state(u32 state) {
  s_subway.state = state;
  s_subway.ticks = 0;
}

f32 width_of(const sprite_t* s) { return s ? (f32)s->source_width : 0.0f; }

void depart() {
  set_state(SUBWAY_ACCELERATING);
  waves_set_enabled(true);
  sound_play_by_name("sfx_prop_subway_door_close", nullptr);
}

// Whether every live enemy has climbed inside the walkable area.
bool all_aboard() {
  bool inside = true;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (e->actor.alive && !actor_inside_walkable(&e->actor)) inside = false;
  });
  return inside;
}

void step_state() {
  subway_t& t = s_subway;
  switch (t.state) {
    case SUBWAY_ACCELERATING:
      t.speed += ACCELERATION;
      if (t.speed >= t.top_speed) t.speed = t.top_speed, set_state(SUBWAY_RUNNING);
      break;
    case SUBWAY_BRAKING:
      if (t.speed < REST_SPEED) {
        t.speed = 0.0f;
        t.door_offset = 0.0f;
        set_state(SUBWAY_STOPPED);
        sound_play_by_name("sfx_prop_subway_door_open", nullptr);
      }
      break;
    case SUBWAY_STOPPED:
      if (t.follow_waypoints) {
        if (t.ticks == t.depart_ticks) {
          cutscene_start("cs_follow_waypoints", nullptr);
          set_state(SUBWAY_HANDED_OVER);
        }
        break;
      }
      if (t.ticks == t.depart_ticks) waves_set_enabled(true);
      else if (!waves_enabled()) break;
      if (all_aboard()) depart();
      break;
    default:
      break;
  }
}

// Moves one segment with the train; an arriving or braking train watches the door car.
void move_segment(subway_segment_t* g, f32 left) {
  subway_t& t = s_subway;
  const f32 w = width_of(g->sprite);
  g->x -= t.speed;
  // A door car narrower than a pixel gives the braking nothing to divide by: the train stops at once.
  const bool narrow = w < 1.0f;
  if (t.state == SUBWAY_ARRIVING && g->has_door && (narrow || g->x >= left + w)) {
    set_state(SUBWAY_BRAKING);
    sound_play_by_name("sfx_prop_subway_airbrake", nullptr);
  }
  if (t.state == SUBWAY_BRAKING && g->has_door && (narrow || g->x >= left)) {
    t.speed = narrow ? 0.0f : fminf(t.top_speed, fmaxf(0.0f, t.top_speed * (g->x - left) / w));
    t.door_offset = narrow ? 0.0f : g->x - left;
  }
  if (g->x < left - w - VIEW_WIDTH) g->x += t.train_width;
}

void draw_segment(const subway_segment_t& g) {
  if (g.sprite) draw_sprite(TRAIN_QUEUE, g.sprite, MATERIAL_SPRITE_ALPHA, DEPTH_CAR, g.x, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                            1.0f, 0, 0, 0xFFFFFFFFu);
  if (g.door_sprite) draw_sprite(TRAIN_QUEUE, g.door_sprite, MATERIAL_SPRITE_ALPHA, DEPTH_DOORS, g.x, 0.0f, 0.0f, 0.0f,
                                 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
}

// The loop's own volume as a linear gain; 1 for a missing event.
f32 loop_full_volume() {
  const sound_event_t* e = sound_find("sfx_prop_subway_loop");
  return powf(10.0f, (e ? e->volume_db : 0.0f) / 20.0f);
}

}  // namespace

void subway_train_init() {
  subway_t& t = s_subway;
  // A train level loaded again silences the last run's loop.
  if (t.loop_sound) sound_stop(t.loop_sound);
  t = subway_t{};
  t.top_speed = TOP_SPEED;
  t.depart_ticks = DEPART_TICKS;
  static const i32 kinds[SUBWAY_SEGMENTS] = {3, 1, 2, 1, 2, 1, 2};
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = -100.0f;
  t.loop_sound = sound_play_by_name("sfx_prop_subway_loop", &o);
  sprite_t* const door = sprite_find_by_name("backgrounds/subway_bg_04");
  f32 first_width = 0.0f;
  for (i32 k = 0; k < SUBWAY_SEGMENTS; ++k) {
    subway_segment_t& g = t.segments[k];
    t.segment_kind[k] = kinds[k];
    char name[40];
    snprintf(name, sizeof name, "backgrounds/subway_bg_%.2d", kinds[k]);
    g.sprite = sprite_find_by_name(name);
    // A missing car is 0 pixels wide: it places, wraps and brakes as such.
    if (k == 0) first_width = width_of(g.sprite);
    t.train_width += width_of(g.sprite);
    g.has_door = kinds[k] == DOOR_KIND ? 1 : 0;
    g.door_sprite = g.has_door ? door : nullptr;
    g.x = (f32)k * first_width;
  }
  depart();
}

void subway_train_update() {
  subway_t& t = s_subway;
  step_state();
  const f32 left = s_camera.pos.x - VIEW_HALF_WIDTH;
  for (subway_segment_t& g : t.segments) move_segment(&g, left);
  for (const subway_segment_t& g : t.segments) draw_segment(g);
  if (t.loop_sound) voice_set_volume(t.loop_sound, t.top_speed > 0.0f ? loop_full_volume() * t.speed / t.top_speed : 0.0f);
  t.ticks += 1;
}

void subway_train_brake(u8 last_stop) {
  set_state(SUBWAY_ARRIVING);
  if (last_stop) s_subway.follow_waypoints = 1;
}
