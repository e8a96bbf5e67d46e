// The big-fist grell: a slow brawler that blocks hits from the front and
// whose only attack is a heavy punch. The core runs the blocking itself with
// the block meter and limit; this step keeps the guard up except while the
// punch lands after the block cooldown, and drains or clears the meter.
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "heroes/hero.h"

namespace {

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "grell_bigfist_idle"},
    {ENEMY_WALK, "grell_bigfist_walk"},
    {ENEMY_RUN, "grell_patroller_run"},
    {ENEMY_JUMP, "grell_bigfist_jump"},
    {ENEMY_FALL, "grell_bigfist_fall"},
    {ENEMY_LAND, "grell_bigfist_land"},
    {ENEMY_ATTACK_1, "grell_bigfist_punch"},
    {ENEMY_ATTACK_2, "grell_patroller_attack_2"},
    {ENEMY_QUICKCOMBO, "grell_patroller_quickcombo"},
    {ENEMY_DIVE_ATTACK, "grell_patroller_dive_attack"},
    {ENEMY_RUNNING_KICK, "grell_patroller_runningkick"},
    {ENEMY_KNOCKDOWN, "grell_bigfist_knockdown"},
    {ENEMY_RECOVER, "grell_bigfist_getup"},
    {ENEMY_HIT_LOW, "grell_bigfist_hit_low"},
    {ENEMY_HIT_HIGH, "grell_bigfist_hit_high"},
    {ENEMY_HIT_BACK, "grell_bigfist_hit_back"},
    {ENEMY_BLOCK, "grell_bigfist_block"},
    {ENEMY_BLOCK_IDLE, "grell_bigfist_block_idle"},
    {ENEMY_BLOCK_HIT, "grell_bigfist_block_hit"},
    {ENEMY_BLOCK_DROP, "grell_bigfist_block_drop"},
    {ENEMY_STUN, "grell_bigfist_stun"},
    {ENEMY_GRAB, "grell_patroller_grab"},
    {ENEMY_DEATH, "grell_bigfist_death"},
    {ENEMY_SPAWN_WARP, "grell_bigfist_spawn_warp"},
};

// The block meter drains in the hit and guard states and is cleared in every other.
bool drains(u32 state) {
  return state == ENEMY_HIT_LOW || state == ENEMY_HIT_HIGH || state == ENEMY_BLOCK || state == ENEMY_BLOCK_IDLE ||
         state == ENEMY_BLOCK_HIT;
}

}  // namespace

void grell_bigfist_set_anims(enemy_t* e) {
  grell_set_anims(e, k_anims, sizeof k_anims / sizeof k_anims[0]);
}

void grell_bigfist_update(enemy_t* e) {
  if (e->state == ENEMY_ATTACK_1 && e->cooldown[ENEMY_COOLDOWN_BLOCK] <= 0) {
    e->can_block = 0;
    e->block_meter = 0.0f;
  } else {
    e->can_block = 1;
    if (!drains(e->state)) e->block_meter = 0.0f;
    else if (e->block_meter > 0.0f) e->block_meter -= 0.001f;
  }
  hero_t* h = grell_target_hero(e);
  if (e->state == ENEMY_STUN) {
    grell_struggle(e);
  } else if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  } else if (h) {
    if (!grell_chase(e, h, grell_goal_x(e, h))) return;
    grell_attack_turn(e, h, false);
  } else if (e->carried) {
    enemy_approach_target(e);
  } else {
    enemy_choose_destination(e);
  }
  grell_tail(e);
}

void grell_bigfist_attack_setup(enemy_t* e) {
  // The punch: heavy, and it knocks down.
  grell_attack_row_t punch = {10.0f, 12, 11, 5, 5.0f, 5.0f, 1, 0, 1, 0};
  grell_fill_attack(e, e->state == ENEMY_ATTACK_1 ? punch : grell_soldier_attack_row(e->state));
}
