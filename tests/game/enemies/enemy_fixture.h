// Enemies spawned into the headless game's world beside heroes placed by hand,
// stepped as the brawler world step steps them.
#pragma once

#include "../actors/actor_fixture.h"
#include "core/hash.h"
#include "enemies/enemies.h"
#include "state/game_state.h"

// A patroller of `type` spawned outside any encounter, standing at (x, height, z),
// carrying entry `carrying` of the carry list.
inline enemy_t* enemy_fixture_spawn(u32 type, f32 x, f32 z, u32 state = ENEMY_IDLE, f32 height = 0.0f,
                                    u32 carrying = 0) {
  enemy_spawn_t s = {};
  s.position = vec3{x, height, z};
  s.type = type;
  s.spawn_state = state;
  s.encounter = -1;
  s.carrying = carrying;
  return (enemy_t*)entity_from_handle(enemy_spawn(&s));
}

class EnemyWorld : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    s_game.world_steps = 1;
    s_game.difficulty = 1;
    s_game.frame = 1;  // not a hand-out frame
    s_game.super_active = s_game.super_freeze = 0;
    s_game.cutscene_active = s_game.transition_active = 0;
    s_game.gravity = 0.4f;
    s_game.rng_state = GAME_RNG_SEED;
    s_player_count = 1;
  }

  static enemy_t* spawn(u32 type, f32 x, f32 z, u32 state = ENEMY_IDLE, f32 height = 0.0f) {
    return enemy_fixture_spawn(type, x, z, state, height);
  }

  // A spawned enemy as its first state change leaves it: in the target hand-out.
  static enemy_t* spawn_ready(u32 type, f32 x, f32 z) {
    enemy_t* e = spawn(type, x, z);
    enemy_set_state(e, ENEMY_WALK);
    enemy_set_state(e, ENEMY_IDLE);
    return e;
  }

  // One world step of the enemies: their update, the hits and the post update.
  static void step() {
    enemies_update();
    strike();
    actors_apply_hits();
    enemies_post_update();
    s_game.frame++;
  }

  static void steps(u32 n) {
    for (u32 i = 0; i < n; i++) step();
  }

  // The enemy's pad as a test presses it: no AI, only the double taps.
  static void hand_controls(enemy_t* e) { e->controls.device = PLAYER_DEVICE_NONE; }
  static void press_pad(enemy_t* e, std::initializer_list<u32> held, std::initializer_list<u32> pressed) {
    enemy_controls_clear(&e->controls);
    for (u32 h : held) e->controls.held[h] = 1;
    for (u32 p : pressed) e->controls.pressed[p] = 1;
    enemy_update_ai(e);
    enemy_handle_controls(e);
    s_game.frame++;
  }

  // A received hit from `attacker`, as the hit resolution leaves it.
  static void hit(enemy_t* e, const actor_t* attacker, f32 damage, vec3 knockback = {2, 0, 0}, u8 knockdown = 0) {
    attack_info_t& r = e->actor.hit_in;
    r = {};
    r.source = attacker ? actor_entity(attacker) : 0;
    r.damage = damage;
    r.knockback = knockback;
    r.knockdown = knockdown;
    r.hit_stop = 12;
    r.hit_fx = 11;
    r.active = 1;
    enemy_apply_hit(e);
  }

  // The hash of what the enemies' simulation decides: places, speeds, states, clocks, health.
  static u32 enemies_hash() {
    u32 h = hash_u32(s_game.rng_state, 0);
    s_enemy_pool.walk([&](enemy_t* e) {
      const f32 values[] = {e->actor.pos.x, e->actor.pos.y, e->actor.pos.z, e->actor.vel.x,
                            e->actor.vel.y, e->actor.vel.z, e->health};
      for (f32 v : values) {
        u32 bits;
        memcpy(&bits, &v, 4);
        h = hash_u32(bits, h);
      }
      h = hash_u32(e->state, hash_u32(e->actor.tick, hash_u32(e->actor.handle, h)));
    });
    return h;
  }
};
