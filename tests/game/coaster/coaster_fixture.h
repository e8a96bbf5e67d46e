// The rollercoaster's stage fixture: the level fixture with slot 0 joined on
// the keyboard as the blue rider (cart 0), level 7 entered through the game's
// own mode switch, and a blue bullet resolved at any view point.
#pragma once

#include <string.h>

#include "../level/level_fixture.h"
#include "coaster/coaster.h"

class CoasterStage : public LevelFile {
 public:
  void SetUp() override {
    LevelFile::SetUp();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 1);  // blue
    s_game.player_input_active = 1;
  }

  // Enters level 7 with the players joined so far and sets the stage up.
  static void enter_ride() {
    game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
  }

  // Resolves a blue bullet of slot 0 at view point (x, y).
  static void shoot_at(f32 x, f32 y) {
    static prop_t bullet;
    memset(&bullet, 0, sizeof bullet);
    bullet.actor.pos.x = x;
    bullet.actor.pos.z = y;
    const coaster_bullet_data_t d = {{x, y}, 0, 1.0f, 0.4f, 10.0f, 1, 0};
    memcpy(bullet.behavior_data.bytes, &d, sizeof d);
    coaster_bullet_hit(&bullet);
  }
};
