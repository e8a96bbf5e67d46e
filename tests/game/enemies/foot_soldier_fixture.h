// The enemy world with the camera at its reset (view centre x 240, so the
// view spans 0 to 480 and the play band 48 to 432), and the voices the sound
// layer started on one bus: the null output never mixes, so a started voice
// stays until the test ends.
#pragma once

#include "audio/audio.h"
#include "enemy_fixture.h"
#include "level/camera.h"
#include "sound/sound.h"
#include "state/state_stream.h"

class FootSoldierWorld : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  }

  // Voices playing into sound bus `bus` (2 the interface's, 4 the effects').
  static u32 voices_on_bus(u32 bus) {
    mixer::engine* engine = s_audio->engine;
    const u32 target = s_sound_buses[bus].voice;
    u32 n = 0;
    engine->lock_audio_mutex();
    for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
      u32 v = engine->get_voice_handle_at(slot);
      if (v && engine->get_voice_bus(v) == target) ++n;
    }
    engine->unlock_audio_mutex();
    return n;
  }

  // Live enemies of `type`.
  static u32 count_type(u32 type) {
    u32 n = 0;
    s_enemy_pool.walk([&](enemy_t* e) { n += e->actor.type == type; });
    return n;
  }
};
