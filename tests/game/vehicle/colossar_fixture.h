// The colossar's and the hero's tests' scene: the projectiles' scene (camera
// 0 at the origin 160 above the track, vehicle 0 in play 300 ahead of it)
// with the counters of the mode's sounds and recorded draws those tests read.
#pragma once

#include <gtest/gtest.h>

#include "audio/audio.h"
#include "fx/fx.h"
#include "fx/fx_particles.h"
#include "projectile_fixture.h"
#include "replay_check.h"
#include "sound/sound.h"
#include "vehicle/trovak.h"

class Colossar : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    sound_stop_all_sfx();
    fx_pool_empty(&s_small_particle_pool);
  }
  void TearDown() override {
    sound_stop_all_sfx();
    fx_pool_empty(&s_small_particle_pool);
    Projectiles::TearDown();
  }
  // How many sounds `step` started.
  static i32 sounds(const std::function<void()>& step) {
    const u32 before = s_audio->engine->get_voice_count();
    step();
    return (i32)s_audio->engine->get_voice_count() - (i32)before;
  }
  static i32 live_bullets(i32 type) {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == type;
    return n;
  }
  static i32 live_objects(i32 type) {
    i32 n = 0;
    for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type;
    return n;
  }
  // The recorded sprite command i of the world queue.
  static const sprite_cmd_t* drawn(u32 i) { return i < world_count() ? queued(world_queue(), i) : nullptr; }
};
