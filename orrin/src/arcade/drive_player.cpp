// The driving game's player car: steering, speed and the shot; the easing at
// the end of each driving tick and the engine's pitch; the crash, the wreck
// and the respawn.
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "math/math_routines.h"
#include "mixer/mixer.h"
#include "sound/music.h"

namespace {

enum : u32 { WHITE = 0xffffffff, SHADOW = 0x64000000 };

f32 trunc_f(f32 v) { return (f32)(i32)v; }

// Undone by the respawn at the end of drive_crash_sequence, which starts the music and engine
// again.
void crash_start() {
  s_drive_player.in_control = 0;
  s_drive.speed = 0;
  arcade_drive_stop_engine();
  music_stop();
  drive_sound("explode", 0.25f, 1.5f);
}

}  // namespace

void drive_engine_start() {
  drive_state_t& s = s_drive;
  // The voice is kept so that drive_end_of_tick can bend its pitch; 0 means nothing is playing.
  s.engine_voice = drive_sound_at(s.engine_sound, 0.5f, 0.1f, 1);
}

void drive_player_step(const drive_input_t* in) {
  drive_state_t& s = s_drive;
  drive_player_t& p = s_drive_player;
  if (!s.started || !p.visible) return;
  drive_sprite(p.sprite, 1, p.x - 3.0f, p.y + 2.0f, p.angle, p.scale_x, p.scale_y, SHADOW);
  drive_sprite(p.sprite, 1, p.x, p.y, p.angle, p.scale_x, p.scale_y, WHITE);
  p.age_ticks += 1;
  // The halo marks the grace period after a start or respawn; drive_crater_step ignores the player
  // until the age is past 120.
  if (p.age_ticks < 120) {
    u32 a = (u32)(i32)math_oscillate_now(0.0f, 255.0f, 0.5f, 0.0f) & 0xff;
    drive_sprite(drive_sprite_find("invinHalo"), 0, p.x, p.y, p.angle, 1.0f, 1.0f, a << 24 | 0x00ffffffu);
  }
  if (!p.in_control) return;

  // Integer division makes steering stronger with speed: 1 px a tick at speed 2, 2 px at 3 and 3
  // px at 6 or 7. Only the target moves, and the car eases after it.
  f32 step = (f32)(s.speed / 3 + 1);
  if (in->left_held) p.target_x -= step;
  if (in->right_held) p.target_x += step;
  if (in->up_held || in->jump_held) {
    // Speed changes by one every tenth tick and stays within 2 to 7. After a knock or a respawn it
    // can be 1, and then only accelerating raises it.
    if (s.phase_ticks % 10 == 0 && s.speed < 7) s.speed += 1;
  } else if (s.phase_ticks % 10 == 0 && s.speed > 2) {
    s.speed -= 1;
  }

  if (in->attack_pressed && s.bombs_in_flight == 0) {
    drive_sound("shoot", 0.75f, 1.0f);
    // The car recoils 5 px and is squashed to 0.7, which drive_end_of_tick eases away. The bomb's
    // y is taken after the recoil, so it starts 10 px above where the car was.
    p.y += 5.0f;
    p.scale_y = 0.7f;
    drive_bomb_t& b = s_drive_bomb;
    s.bombs_in_flight += 1;
    b.x = p.x;
    b.reticle_x = p.x;
    b.reticle_y = 15.0f;
    b.y = p.y - 15.0f;
    b.scale = 3.0f;
    b.vy = -12.0f;
    b.in_flight = 1;
  }
}

void drive_end_of_tick() {
  drive_state_t& s = s_drive;
  drive_player_t& p = s_drive_player;
  // The pitch moves a tenth of the way toward a quarter of the speed each tick, so speed 4 settles
  // at 1.0.
  s.engine_pitch = ((f32)s.speed * 0.25f) * 0.1f + s.engine_pitch * 0.9f;
  if (s_audio && s.engine_voice) s_audio->engine->set_relative_play_speed(s.engine_voice, s.engine_pitch);
  p.target_y = 220.0f;
  p.x = trunc_f(p.target_x * 0.2f + p.x * 0.8f);
  // 44 is a fifth of the resting height 220, so this is the same easing as for x, back from the
  // shot's recoil.
  p.y = trunc_f(p.y * 0.8f + 44.0f);
  p.scale_y = p.scale_y * 0.8f + 0.2f;
}

// The crash runs on phase_ticks: explosion up to 59, wreck from 60 to 179, respawn at 180. If the
// clock runs out, the count is already 0 on arrival, so the respawn cannot overwrite the game-over
// phase.
void drive_crash_sequence() {
  drive_state_t& s = s_drive;
  drive_player_t& p = s_drive_player;
  // The clock's run-out also sets phase_ticks to 0, so it runs the start again.
  if (s.phase_ticks <= 1) crash_start();
  if (s.phase_ticks <= 59) {
    f32 sx = math_oscillate_now(1.0f, 1.25f, 0.25f, 0.0f);
    f32 sy = math_oscillate_now(1.0f, 1.25f, 0.25f, 0.5f);
    drive_sprite(drive_sprite_find("boom"), 0, trunc_f(p.x), trunc_f(p.y), p.angle, sx, sy, WHITE);
  }
  if (s.phase_ticks == 60 && arcade_rand() % 2 == 1) {
    // The offset of 0 to 6 picks one of seven neighbouring waves, and about half of the crashes
    // stay without speech.
    i32 r = arcade_rand() % 7;
    i32 first = s_wave_banks[DRIVE_WAVE_BANK] ? audio_bank_find(DRIVE_WAVE_BANK, "speech_fail_001") : -1;
    if (first >= 0) drive_sound_at(first + r, 1.25f, 1.0f, 0);
  }
  if (s.phase_ticks >= 60 && s.phase_ticks <= 179) {
    i32 wreck = drive_sprite_find("deadCar");
    drive_sprite(wreck, 1, p.x - 3.0f, p.y + 2.0f, p.angle, 1.0f, 1.0f, SHADOW);
    drive_sprite(wreck, 1, trunc_f(p.x), trunc_f(p.y), p.angle, 1.0f, 1.0f, WHITE);
  }
  if (s.phase_ticks >= 180) {
    p.target_y = 220.0f;
    p.in_control = 1;
    p.sprite = drive_sprite_find("player_car001");
    music_play("mus_arcade_drive");
    s.speed = 1;
    s.engine_pitch = 1.0f;
    drive_engine_start();
    // A zero age starts the grace period again, so a crater under the car does not wreck it at
    // once.
    p.age_ticks = 0;
    s.phase = DRIVE_PHASE_DRIVING;
    s.phase_ticks = 0;
  }
}
