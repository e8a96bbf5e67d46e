// The clown grell: a patroller-like fighter with juggling spawn poses that
// may enter the stage rolling on a ball; while it rides it neither steers nor
// attacks.
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "heroes/hero.h"
#include "props/props.h"

namespace {

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "grell_clown_idle"},
    {ENEMY_WALK, "grell_clown_walk"},
    {ENEMY_RUN, "grell_clown_run"},
    {ENEMY_JUMP, "grell_clown_jump"},
    {ENEMY_FALL, "grell_clown_fall"},
    {ENEMY_LAND, "grell_clown_land"},
    {ENEMY_ATTACK_1, "grell_clown_attack_1"},
    {ENEMY_ATTACK_2, "grell_clown_attack_2"},
    {ENEMY_QUICKCOMBO, "grell_clown_quickcombo"},
    {ENEMY_DIVE_ATTACK, "grell_clown_dive_attack"},
    {ENEMY_RUNNING_KICK, "grell_clown_runningkick"},
    {ENEMY_KNOCKDOWN, "grell_clown_knockdown"},
    {ENEMY_RECOVER, "grell_clown_recover"},
    {ENEMY_HIT_LOW, "grell_clown_hit_low"},
    {ENEMY_HIT_HIGH, "grell_clown_hit_high"},
    {ENEMY_HIT_BACK, "grell_clown_hit_back"},
    {ENEMY_STUN, "grell_clown_stun"},
    {ENEMY_GRAB, "grell_clown_grab"},
    {ENEMY_DEATH, "grell_clown_death"},
    {ENEMY_SPAWN_WARP, "grell_clown_spawn_warp"},
    {ENEMY_SPAWN_HIDING, "grell_clown_spawn_hiding"},
    {ENEMY_SPAWN_JUGGLING, "grell_clown_spawn_juggling"},
    {ENEMY_SPAWN_FLIP, "grell_clown_spawn_flip"},
};

// On a ball in its ridden mode the clown rolls backwards on it (the walk
// reverses while riding), and the ball stays under it.
void ride(enemy_t* e) {
  actor_t* ball = entity_from_handle(e->riding);
  if (!ball) {
    e->riding = 0;
    return;
  }
  if (ball->kind != ENTITY_PROP || !prop_ball_ridden((const prop_t*)ball)) return;
  grell_hold(e, e->actor.facing ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  ball->pos.x = e->actor.pos.x;
}

}  // namespace

void grell_clown_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof k_anims[0]); }

void grell_clown_update(enemy_t* e) {
  hero_t* h = grell_target_hero(e);
  if (e->state == ENEMY_STUN) {
    grell_struggle(e);
  } else if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  } else if (e->riding) {
    ride(e);
  } else if (h) {
    if (!grell_chase(e, h, grell_goal_x(e, h))) return;
    grell_attack_turn(e, h, true);
  } else if (e->carried) {
    enemy_approach_target(e);
  } else {
    enemy_choose_destination(e);
  }
  grell_tail(e);
}

void grell_clown_attack_setup(enemy_t* e) { grell_fill_attack(e, grell_soldier_attack_row(e->state)); }
