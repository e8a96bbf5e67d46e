// The driving game's bomb, its craters and its debris: the flight toward the
// reticle, the landing, the craters that wreck cars (and the player's car),
// and the smoke puffs and road chunks.
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/audio.h"
#include "draw/draw_calls.h"

namespace {

// Colours carry alpha in the top byte, so SHADOW is black and FAINT_WHITE is white, both at alpha
// 0x64, which is 100 of 255.
enum : u32 { WHITE = 0xffffffff, SHADOW = 0x64000000, FAINT_WHITE = 0x64ffffff };

f32 absf(f32 v) { return v < 0.0f ? -v : v; }

// The cursor moves before it is used and wraps from 199 to 0, so after 200 calls a slot is handed
// out again even if its piece is still showing. The slot keeps its old contents, and the caller
// has to overwrite what it depends on.
drive_debris_t& next_debris() {
  drive_state_t& s = s_drive;
  s.debris_next += 1;
  if (s.debris_next > (i32)DRIVE_DEBRIS - 1) s.debris_next = 0;
  return s_drive_debris[s.debris_next];
}

void land() {
  drive_state_t& s = s_drive;
  const drive_bomb_t& b = s_drive_bomb;
  // Clearing the flag leaves the bomb's x and y intact, so the crater and debris below can still
  // be placed from them.
  s_drive_bomb.in_flight = 0;
  drive_sound("minorBoom", 1.5f, 0.75f);
  // The counter going back to 0 is what lets drive_player_step accept the next shot.
  s.bombs_in_flight -= 1;
  s.crater_next += 1;
  if (s.crater_next > (i32)DRIVE_CRATERS - 1) s.crater_next = 0;
  s_drive_craters[s.crater_next] = drive_crater_t{b.x, b.y, 1};

  for (i32 i = 0; i < 20; ++i) {
    drive_debris_t& d = next_debris();
    d.y = b.y + (f32)(arcade_rand() % 21 - 10);
    d.x = b.x + (f32)(arcade_rand() % 21 - 10);
    d.vx = 0.0f;
    // With a non-negative draw this gives -5 to -1, so a puff first rises against the road's
    // scroll.
    d.vy = (f32)(arcade_rand() % 5 - 5);
    // A fade of 1 takes a puff from 255 to 0 in 255 ticks; the chunks below have fade 0 and stay
    // opaque until they scroll out.
    d.active = 1, d.opacity = 255, d.fade = 1;
    d.rotation = 0;  // a puff is drawn upright, whatever chunk used the slot before
    d.sprite = drive_sprite_find("smokePuff");
  }
  for (i32 i = 0; i < 10; ++i) {
    drive_debris_t& d = next_debris();
    d.y = b.y + (f32)(arcade_rand() % 21 - 10);
    d.x = b.x + (f32)(arcade_rand() % 21 - 10);
    d.vx = (f32)(arcade_rand() % 11 - 5);
    d.vy = (f32)(arcade_rand() % 5 - 5);
    d.rotation = arcade_rand() % 4;
    d.active = 1, d.opacity = 255, d.fade = 0;
    d.sprite = drive_sprite_find("roadChunk");
  }
}

// The car stays active and is marked exploding, which drive_car_pass uses to play the explosion. A
// truck scores 250 + 500 = 750 points and adds 300 ticks, five seconds on the clock.
void destroy_car(drive_car_t& c) {
  drive_state_t& s = s_drive;
  s.cars_on_road -= 1;
  s.score += 250.0f;
  s.car_meter += 1;
  c.exploding = 1, c.speed = 0, c.drift = 0;
  if (c.is_truck) {
    s.score += 500.0f;
    s.time_left += 300;
    c.is_truck = 0;
    s.banner_text = 1;
    s.banner_ticks = 120;
    audio_voice_stop(s.horn_voice);
    drive_sound("bonusGet", 1.5f, 1.0f);
  }
  drive_sound("enemyBoom", 1.5f, 1.0f);
}

}  // namespace

void drive_bomb_step() {
  drive_state_t& s = s_drive;
  drive_bomb_t& b = s_drive_bomb;
  if (!b.in_flight) {
    drive_sprite(s.sprite_reticle, 1, s_drive_player.x, 15.0f, 0.0f, 1.0f, 1.0f, FAINT_WHITE);
    return;
  }
  drive_sprite(s.sprite_reticle, 1, b.reticle_x, b.reticle_y, 0.0f, 1.0f, 1.0f, WHITE);
  drive_sprite(s.sprite_bomb, 1, b.x - 2.0f * b.scale, b.y + 2.0f * b.scale, 0.0f, b.scale, b.scale, SHADOW);
  drive_sprite(s.sprite_bomb, 1, b.x, b.y, 0.0f, b.scale, b.scale, WHITE);
  // The target scrolls down with the road while the bomb closes a tenth of the gap each tick. At
  // speed 6 the reticle goes from 15 to 19, and a bomb at 210 moves to 189 + 1.9 = 190.9.
  b.reticle_y += (f32)s.speed / 1.5f;
  b.y = b.y * 0.9f + b.reticle_y * 0.1f;
  // The scale eases from 3.0 toward 0.5 (first step 2.75), and the shadow's offset shrinks with
  // it, so the bomb seems to come down.
  b.scale = b.scale * 0.9f + 0.05f;
  if (b.y <= b.reticle_y + 1.0f) land();
}

void drive_crater_step() {
  drive_state_t& s = s_drive;
  const drive_player_t& p = s_drive_player;
  for (drive_crater_t& c : s_drive_craters) {
    if (!c.active) continue;
    drive_sprite(s.sprite_crater, 2, (f32)(i32)c.x, (f32)(i32)c.y, 0.0f, 1.0f, 1.0f, WHITE);
    // The age test spares a car that has just started or respawned. The phase changes before the
    // frame's switch, so the crash sequence begins in this same tick.
    if (s.phase == DRIVE_PHASE_DRIVING && absf(p.x - c.x) < 20.0f && absf(p.y - c.y) < 20.0f && p.age_ticks > 120) {
      s.phase_ticks = 0;
      s_drive_player.age_ticks = 0;
      s.phase = DRIVE_PHASE_CRASHED;
      return;
    }
    for (drive_car_t& car : s_drive_cars) {
      // Skipping exploding cars keeps one wreck from scoring again on each tick it overlaps a
      // crater.
      if (absf((f32)car.x - c.x) < 20.0f && absf((f32)car.y - c.y) < 20.0f && !car.exploding && car.active) {
        destroy_car(car);
      }
    }
    c.y += (f32)s.speed;
    if (c.y > 280.0f) c.active = 0;
  }
}

void drive_debris_step() {
  i32 speed = s_drive.speed;
  for (drive_debris_t& d : s_drive_debris) {
    if (!d.active) continue;
    draw_bank_sprite_rq3(DRIVE_SPRITE_BANK, d.sprite, 2, d.x, d.y, (f32)(45 * d.rotation), 1.0f, 1.0f, 0, 0,
                         (u32)(d.opacity & 0xff) << 24 | 0xffffffu);
    d.x += d.vx;
    d.y += (f32)speed + d.vy;
    d.vy = d.vy * 0.89f;
    d.vx = d.vx * 0.85f;
    d.opacity -= d.fade;
    // Only the low eight bits reach the alpha byte, so an opacity of -1 would be drawn as 255,
    // fully opaque.
    if (d.opacity < 0) d.opacity = 0;
    if (d.opacity > 255) d.opacity = 255;
    d.age += 1;
    if (d.y > 280.0f) d.active = 0;
  }
}
