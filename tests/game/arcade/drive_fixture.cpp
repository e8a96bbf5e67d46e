/*
 * Drives the cabinet's game directly, without the arcade mode, and makes its runs repeatable.
 * Start-up installs a settable clock and a constant seed time. Each tick turns scripted or bot
 * controls into a player slot and runs one frame into an emptied queue. Hash, snapshot and restore
 * read or write the game's global state, while sounds arrive through an observer into a shared
 * list. Call drive_test_start before ticking, and collect sounds before switching the recording
 * off.
 */
#include "drive_fixture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "arcade/arcade.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "harness.h"
#include "platform/platform.h"
#include "render2d/render_list.h"

namespace {

f64 s_clock = 0.1;
std::vector<i32> s_sounds;

f64 fixed_clock() { return s_clock; }
void no_sleep(u32) {}
i64 fixed_seed_time() { return 1234567; }

// Appends four numbers per sound: wave, volume x 100, speed x 100 and loop flag. Readers step
// through the list by four, so a fifth value here would misalign them.
void observe(i32 wave, f32 volume, f32 speed, u8 loop) {
  s_sounds.push_back(wave);
  s_sounds.push_back((i32)(volume * 100.0f));
  s_sounds.push_back((i32)(speed * 100.0f));
  s_sounds.push_back(loop);
}

// Collects the raw bytes of each value. Pass scalars or arrays of one scalar type, because a
// struct's padding bytes could differ between equal states.
struct hasher_t {
  std::vector<u8> bytes;
  template <typename T>
  void add(const T& v) {
    const u8* p = (const u8*)&v;
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
};

}  // namespace

bool drive_test_start(bool opengl, f64 clock_seconds) {
  if (!harness_start(opengl ? HARNESS_OPENGL : HARNESS_RECORDING) || !harness_finish_startup()) return false;
  // The value is set before the source is installed, so the first read through it already gives
  // the requested time.
  s_clock = clock_seconds;
  platform_set_time_source(fixed_clock, no_sleep);
  arcade_set_time_source(fixed_seed_time);
  return true;
}

void drive_test_set_clock(f64 seconds) { s_clock = seconds; }

player_t drive_slot(const drive_controls_t& c) {
  player_t p{};
  p.held[PLAYER_ACTION_LEFT] = c.left;
  p.held[PLAYER_ACTION_RIGHT] = c.right;
  p.held[PLAYER_ACTION_UP] = c.up;
  // A press also counts as held, so the game does not see a press on a button that is up.
  p.held[PLAYER_ACTION_A] = c.jump || c.jump_press;
  p.pressed[PLAYER_ACTION_A] = c.jump_press;
  p.pressed[PLAYER_ACTION_X] = c.attack_press;
  return p;
}

u32 drive_tick(const drive_controls_t& c) {
  render_list_t* list = render_queue_get(DRIVE_QUEUE);
  // Without the clear the returned count would include earlier frames. With no queue the frame
  // still runs and the result is 0.
  if (list) render_list_clear(list);
  player_t slot = drive_slot(c);
  arcade_drive_frame(DRIVE_QUEUE, 1.0f / 60.0f, &slot);
  return list ? list->count : 0;
}

drive_controls_t drive_bot(u32 tick) {
  drive_controls_t c;
  const drive_state_t& s = s_drive;
  if (s.phase == DRIVE_PHASE_TITLE) {
    // Presses in ticks 0, 20, 40 and so on, with released ticks between them.
    c.jump_press = tick % 20 == 0;
    return c;
  }
  c.up = s.speed < 5;
  f32 x = s_drive_player.target_x;
  // A dead zone of 2 either side stops the bot from swinging: with the centre at 240, a target of
  // 243 steers left and 241 steers nowhere.
  c.left = x > s.road_centre_x + 2.0f;
  c.right = x < s.road_centre_x - 2.0f;
  if (!s_drive_bomb.in_flight) {
    for (const drive_car_t& car : s_drive_cars) {
      f32 dx = (f32)car.x - s_drive_player.x;
      if (car.active && !car.exploding && dx > -8.0f && dx < 8.0f && car.y > 40 && car.y < 150) {
        // Takes the first match in slot order, not the nearest car, and presses on even ticks so
        // that each one is a fresh press.
        c.attack_press = tick % 2 == 0;
        break;
      }
    }
  }
  return c;
}

// Sprite ids, the engine's sound id and its voice stay out of the hash, so runs with and without
// the banks can be compared. The order of the adds is part of the result.
u32 drive_state_hash() {
  hasher_t h;
  const drive_state_t& s = s_drive;
  const i32 ints[] = {s.phase, s.next_phase, s.phase_ticks, s.wipe_active, s.wipe_step, s.started, s.title_blink,
                      s.time_left, s.score_shown, s.high_score, s.stage, s.stage_distance, s.speed, s.distance,
                      s.width_change_at, s.width_change_count, s.centre_step_count, s.road_row_dist,
                      s.scenery_row_dist, s.scenery_set, s.scenery_set_rows, s.road_index, s.scenery_index,
                      s.deco_index, s.car_index, s.crater_next, s.debris_next, s.cars_on_road, s.car_meter,
                      s.bombs_in_flight, s.night_level, s.night_ticks, s.banner_ticks, s.banner_text};
  h.add(ints);
  const f32 floats[] = {s.score, s.road_centre_x, s.road_centre_target, s.road_width, s.road_width_target,
                        s.engine_pitch};
  h.add(floats);
  const drive_player_t& p = s_drive_player;
  const f32 player[] = {p.x, p.target_x, p.target_y, p.y, p.angle, p.scale_x, p.scale_y};
  h.add(player);
  h.add(p.age_ticks), h.add(p.in_control), h.add(p.visible);
  const drive_bomb_t& b = s_drive_bomb;
  const f32 bomb[] = {b.x, b.y, b.scale, b.vy, b.reticle_y, b.reticle_x};
  h.add(bomb);
  h.add(b.in_flight);
  for (const drive_road_tile_t& t : s_drive_road_tiles) {
    const i32 v[] = {t.x, t.y, t.set, t.centre_x, t.fly_dx, t.spin, t.flip_x, t.solid, t.barrier, t.flying,
                     t.surface, t.depth};
    h.add(v);
  }
  for (const drive_scenery_t& t : s_drive_scenery) {
    const i32 v[] = {t.x, t.y, t.set, t.flip_x, t.road_centre_x, t.road_width};
    h.add(v);
  }
  for (const drive_deco_t& d : s_drive_decos) h.add(d.x), h.add(d.y), h.add(d.active), h.add(d.set);
  for (const drive_car_t& c : s_drive_cars) {
    const i32 v[] = {c.x, c.drift, c.y, c.variant, c.speed, c.boom_ticks, c.active, c.entered, c.exploding, c.is_truck};
    h.add(v);
  }
  for (const drive_crater_t& c : s_drive_craters) h.add(c.x), h.add(c.y), h.add(c.active);
  for (const drive_debris_t& d : s_drive_debris) {
    h.add(d.x), h.add(d.y), h.add(d.age), h.add(d.rotation), h.add(d.opacity), h.add(d.fade), h.add(d.vx);
    h.add(d.vy), h.add(d.active);
  }
  return hash_bytes(0, h.bytes.data(), (u32)h.bytes.size());
}

void drive_busiest() {
  arcade_drive_init();
  drive_state_t& s = s_drive;
  s.phase = DRIVE_PHASE_DRIVING, s.started = 1, s.speed = 7, s.phase_ticks = 2;
  s.stage = 3, s.night_level = 100, s.banner_ticks = 50, s.car_meter = 11;
  for (i32 i = 0; i < (i32)DRIVE_ROAD_TILES; ++i) {
    // The values go by position, so they depend on the member order of drive_road_tile_t.
    s_drive_road_tiles[i] = drive_road_tile_t{i % 480, 100, 1, 0, 240, 0, 0, 0, 0, 1, 0, 0, 2};
  }
  for (drive_car_t& c : s_drive_cars) c = drive_car_t{}, c.active = 1, c.x = 20, c.y = -40, c.speed = 7;
  for (drive_crater_t& c : s_drive_craters) c = drive_crater_t{400.0f, 10.0f, 1};
  for (drive_debris_t& d : s_drive_debris) d.active = 1, d.y = 0;
  for (drive_deco_t& d : s_drive_decos) d.active = 1, d.y = 0, d.sprite = 1;
}

// The initialisers must keep the member order of drive_snapshot_t. Clock, random generator and
// recorded sounds are not included.
drive_snapshot_t drive_snapshot() {
  return {s_drive,
          s_drive_player,
          s_drive_bomb,
          {std::begin(s_drive_road_tiles), std::end(s_drive_road_tiles)},
          {std::begin(s_drive_scenery), std::end(s_drive_scenery)},
          {std::begin(s_drive_decos), std::end(s_drive_decos)},
          {std::begin(s_drive_cars), std::end(s_drive_cars)},
          {std::begin(s_drive_craters), std::end(s_drive_craters)},
          {std::begin(s_drive_debris), std::end(s_drive_debris)}};
}

void drive_restore(const drive_snapshot_t& s) {
  s_drive = s.state;
  s_drive_player = s.player;
  s_drive_bomb = s.bomb;
  std::copy(s.tiles.begin(), s.tiles.end(), s_drive_road_tiles);
  std::copy(s.scenery.begin(), s.scenery.end(), s_drive_scenery);
  std::copy(s.decos.begin(), s.decos.end(), s_drive_decos);
  std::copy(s.cars.begin(), s.cars.end(), s_drive_cars);
  std::copy(s.craters.begin(), s.craters.end(), s_drive_craters);
  std::copy(s.debris.begin(), s.debris.end(), s_drive_debris);
}

void drive_sounds_record(bool on) {
  // Clears in both directions: switching the recording off also drops sounds not yet taken.
  s_sounds.clear();
  drive_set_sound_observer(on ? observe : nullptr);
}

std::vector<i32> drive_sounds_take() {
  std::vector<i32> out;
  // The swap empties the list but leaves the observer installed, so the next call returns later
  // sounds only.
  out.swap(s_sounds);
  return out;
}
