// The eye monster's hover: a slow bob every tick and, once growing, 0.05 of
// scale a tick (0.02 from the AI step, 0.03 from the think) while it sinks and
// comes one pixel a tick toward the viewer.
#include "bosses/boss_blinkor.h"

#include <math.h>

#include "bosses/boss_common.h"
#include "state/game_state.h"

void boss_blinkor_update(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (!boss_growing(e)) return;
  a->scale += 0.02f;
  a->depth_override = 0;
  a->pos.y -= 0.75f;
}

u32 boss_blinkor_on_think(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->health <= 0.0f && e->state != ENEMY_DEATH) {
    // It never flinches, so no knockdown leads it to the ordinary death: it dies here.
    enemy_set_state(e, ENEMY_DEATH);
    return 1;
  }
  const f32 t = (f32)s_game.frame / 60.0f;
  a->pos.y += 0.25f * sinf(2.0f * 3.14159265f * (t + 1.0f) / 4.0f);
  if (!boss_growing(e)) return 0;
  a->scale += 0.03f;
  a->depth_override = 60020;
  a->pos.z += 1.0f;
  return 1;
}
