// The test's riders for the coaster rides: every seated slot's crosshair put
// on the target nearest it, a grell still up, a pie still flying, an eyeball
// still to be shot or the eye while it can be hurt. The test holds attack.
#pragma once

#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "players/players.h"

inline void coaster_aim() {
  for (const player_t& p : s_players) {
    if (p.hero == 0 || p.colour >= COASTER_RIDERS) continue;
    f32* cross = s_coaster.riders[p.colour].crosshair;
    f32 best = 1e9f, x = cross[0], y = cross[1];
    auto consider = [&](f32 tx, f32 ty) {
      const f32 d = (tx - cross[0]) * (tx - cross[0]) + (ty - cross[1]) * (ty - cross[1]);
      if (d < best) best = d, x = tx, y = ty;
    };
    if (s_coaster.grells.items) {
      s_coaster.grells.walk([&](enemy_t* g) {
        if (g->state != COASTER_GRELL_FALL) consider(g->actor.pos.x, g->actor.pos.y);
      });
    }
    if (s_coaster.pies.items) {
      s_coaster.pies.walk([&](coaster_pie_t* q) {
        if (q->hits_left) consider(q->pos[0], q->pos[1]);
      });
    }
    if (s_coaster.eyeballs.items) {
      s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
        if (e->hittable) consider(e->actor.pos.x, e->actor.pos.y);
      });
    }
    const enemy_t& eye = s_coaster.eye;
    if (eye.actor.alive && eye.state == COASTER_EYE_FIGHT) consider(eye.actor.pos.x, eye.actor.pos.y);
    cross[0] = x, cross[1] = y;
  }
}
