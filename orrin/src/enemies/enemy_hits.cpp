// An enemy taking a hit (parry, block, damage, knockdown, juggling, the
// reaction and the attacker's credit), the view's edges as walls, and the
// knocks that act on every enemy at once.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_quessa.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

namespace {

// At this count new sprite effects are skipped, while the damage, sound and state changes of a hit
// still go on.
enum : u32 { FX_SPRITE_LIMIT = 2000 };

// The speed test matters on the tick of a launch: a body still at ground height but already rising
// does not count as grounded.
bool on_ground(const actor_t* a) { return a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f; }

// The effect of `hit_fx` once at the contact point, below the sprite-effect limit.
void show_effect(u32 hit_fx, vec3 at) {
  const char* name = fx_effect_name(hit_fx);
  if (!name || fx_sprite_count() >= FX_SPRITE_LIMIT) return;
  fx_sprite_spawn_once(name, at, 2, 1, hit_fx == 6 ? 59500 : 27500, 1.0f);
}

// The caller passes sideways speeds that already carry their direction; only the upward 3.0 is
// fixed here.
void particles(const attack_info_t* r, f32 vx, f32 vz) {
  if (!r->particles) return;
  vec3 vel = {vx, 3.0f, vz};
  fx_particles_emit(2, &r->contact, &vel, r->particles, 8.0f, 30, 0);
}

// Leaves the hit's outcome in the attacker's pending fields. A caller that wants the spacing
// unchanged passes the attacker's own pending_spacing back in, as react() does.
void give_pending(actor_t* attacker, u32 hit_stop, u32 spacing) {
  attacker->pending_hit_stop = hit_stop;
  attacker->pending_spacing = spacing;
  attacker->pending_combo_time = 300;
  attacker->pending = 1;
}

bool any_fragile() {
  bool found = false;
  s_enemy_pool.walk([&](enemy_t* o) { found = found || o->fragile; });
  return found;
}

// The per-tick decays, hit or not.
void hit_tail(enemy_t* e) {
  // The shake shrinks by 15% a tick and snaps to zero at 0.5, so a hit's 5.0 lasts 15 ticks and a
  // block's 2.0 lasts 9.
  if (e->shake > 0.5f) {
    e->actor.draw_offset.x = game_randf_range(-e->shake, e->shake);
    e->shake *= 0.85f;
    if (e->shake <= 0.5f) e->shake = 0.0f;
  }
  if (e->attack_delay > 0) e->attack_delay--;
}

// The blocking step; true when the hit was blocked and ends here.
bool try_block(enemy_t* e, attack_info_t* r, actor_t* attacker, bool front, f32 side) {
  actor_t* a = &e->actor;
  u32 s = e->state;
  // `front` is false when the hit has no attacker, so a hit without a source is never blocked.
  if (e->cooldown[ENEMY_COOLDOWN_BLOCK] != 0 || !e->can_block || !a->blocks || !front) return false;
  if (s == ENEMY_KNOCKDOWN || s == ENEMY_HIT_LOW || s == ENEMY_HIT_HIGH || s == ENEMY_STUN) return false;
  if (r->options[ATTACK_OPTION_UNBLOCKABLE] || r->options[ATTACK_OPTION_GRAB_HIT] || r->damage >= 100.0f) return false;
  f32 before = e->block_meter;
  // Each hit that gets this far fills the meter by 0.125, and unblocked damage fills it too. With
  // a limit of 1.0 and an empty meter, seven hits are blocked (0.875) and the eighth reaches 1.0
  // and gets through.
  e->block_meter += 0.125f;
  if (e->block_meter < e->block_limit) {
    // Read before the state changes below, because the particles take the raw knockback for an
    // enemy already guarding and its new push speed for one that has just raised its guard.
    bool guarding = s == ENEMY_BLOCK || s == ENEMY_BLOCK_IDLE || s == ENEMY_BLOCK_HIT;
    if (s == ENEMY_BLOCK_IDLE || s == ENEMY_BLOCK_HIT) {
      enemy_set_state(e, ENEMY_BLOCK_HIT);
    } else if (s != ENEMY_BLOCK) {
      // Only the hit that raises the guard pushes the enemy; later ones leave its speed alone.
      a->vel = vec3{side * r->knockback.x, 0.0f, r->knockback.z};
      enemy_set_state(e, ENEMY_BLOCK);
    }
    if (r->hit_fx) {
      r->hit_fx = 10;
      show_effect(r->hit_fx, r->contact);
      sound_play_impact(e);
    }
    particles(r, guarding ? r->knockback.x : a->vel.x, r->knockback.z);
    e->shake = 2.0f;
    if (attacker) give_pending(attacker, r->hit_stop, 15);
    e->attack_delay = 120;
    a->related = 0;
    return true;
  }
  // Only the hit that carries the meter over the limit comes here. It still does its damage, but
  // its knockdown and lift are removed and blocking stays off while the cooldown runs.
  if (before < e->block_limit) {
    e->cooldown[ENEMY_COOLDOWN_BLOCK] = 120;
    r->knockback.y = 0.0f;
    r->knockdown = 0;
  }
  return false;
}

// The load flies off in the direction of the hit. The handle is cleared even when it no longer
// resolves, so a stale one cannot linger.
void drop_carried(enemy_t* e, const attack_info_t* r) {
  actor_t* load = entity_from_handle(e->carried);
  if (load) {
    load->vel = vec3{2.0f * (f32)r->direction, 2.0f, 0.0f};
    if (load->kind == ENTITY_HERO) {
      hero_set_state((hero_t*)load, load->pos.y > (f32)load->ground ? HERO_STATE_FALL : HERO_STATE_IDLE, false);
    }
  }
  e->carried = 0;
}

// Losing the ball turns the hit into a knockdown. This runs before the killing-blow rule in
// enemy_apply_hit(), which then sees knockdown set and leaves the lift at 6.0 instead of raising
// it to 8.0.
void drop_ball(enemy_t* e, attack_info_t* r) {
  actor_t* ball = entity_from_handle(e->riding);
  if (ball && ball->kind == ENTITY_PROP && prop_ball_ridden((prop_t*)ball)) {
    sound_play_at_actor("sfx_prop_ball_bounce", ball, nullptr);
    prop_ball_release((prop_t*)ball, e->actor.facing ? -0.2f : 0.2f);
    r->knockdown = 1;
    r->knockback.y = 6.0f;
  }
  e->riding = 0;
}

// Last step of a hit that got through: links the two fighters, sets speed and state, then credits
// the attacker. The health is already taken, so `killing` is passed in instead of being worked out
// again.
void react(enemy_t* e, attack_info_t* r, actor_t* attacker, bool front, f32 side, bool killing, bool related_was) {
  actor_t* a = &e->actor;
  a->hits_related_only = 0;
  actor_t* rel = entity_from_handle(a->related);
  if (rel && rel->untouchable) a->related = 0;
  if (attacker) {
    // `related_was` tells of the link before this hit. A link dropped just above for an
    // untouchable partner is therefore not replaced until a later hit.
    if (!related_was) a->related = actor_entity(attacker);
    attacker->related = enemy_entity(e);
  }
  // An enemy that does not react loses health but keeps its speed and state, unless a grab hit
  // below stuns it. Type 5 reacts only to a killing hit or one not from the front.
  bool reacts = e->can_block || (a->type == 5 && (killing || !front));
  f32 vx = r->knockback.x, vz = r->knockback.z;
  if (reacts) {
    a->hit_stop = r->hit_stop;
    if (e->state == ENEMY_STUNNED && !killing) r->knockback = vec3{0, 0, 0};
    // A held enemy is pushed the way its attacker faces, not by which side the attacker stands on.
    if (e->state == ENEMY_STUN) {
      a->vel.x = attacker ? r->knockback.x * (attacker->facing ? -1.0f : 1.0f) : r->knockback.x;
    } else {
      a->vel.x = r->knockback.x * side;
    }
    a->vel.y = r->knockback.y;
    a->vel.z = r->knockback.z;
    vx = a->vel.x;
    vz = a->vel.z;
    e->shake = 5.0f;
    if (r->knockdown) {
      if (!e->heavy) {
        enemy_set_state(e, ENEMY_KNOCKDOWN);
        // Without this the grab step below would replace the knockdown with a stun.
        r->options[ATTACK_OPTION_GRAB_HIT] = 0;
      }
    } else if (!killing && e->state != ENEMY_STUN) {
      enemy_set_state(e, front ? (r->low_hit == 1 ? ENEMY_HIT_LOW : ENEMY_HIT_HIGH) : ENEMY_HIT_BACK);
    }
  }
  // Turns the victim towards its holder and sets it exactly 20 units from the attacker, on the
  // side it already stood: with the attacker at 100, a victim at 90 goes to 80.
  if (!killing && r->options[ATTACK_OPTION_GRAB_HIT] && attacker) {
    const actor_t* holder = entity_from_handle(a->related);
    if (holder) a->facing = holder->pos.x <= a->pos.x;
    enemy_set_state(e, ENEMY_STUN);
    a->pos.x = attacker->pos.x > a->pos.x ? attacker->pos.x - 20.0f : attacker->pos.x + 20.0f;
  }
  if (r->shake[0] != 0.0f || r->shake[1] != 0.0f) {
    camera_shake_set(r->shake[0], r->shake[1]);
    rumble_impact(vec2{r->shake[0], r->shake[1]});
  }
  particles(r, vx, vz);
  if (r->options[ATTACK_OPTION_THROW_HIT]) a->thrown = 1;
  if (!attacker) return;
  // An enemy still on its feet asks for spacing; one held, knocked down or dodging leaves the
  // attacker's value as it was.
  if (e->state != ENEMY_STUN && e->state != ENEMY_KNOCKDOWN && !a->dodging) attacker->pending_spacing = 15;
  attacker->attack.landed++;
  give_pending(attacker, r->hit_stop, attacker->pending_spacing);
  if (attacker->kind != ENTITY_HERO) return;
  // The slot indexes s_players below, so an out-of-range one ends here without credit.
  i32 slot = ((hero_t*)attacker)->slot;
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_add_super(slot, 3.0f);
  player_count_hit_landed(slot);
  player_add_score(slot, killing ? 100u : 10u);
  if (killing) {
    s_players[slot].stats_stage.defeats++;
    s_players[slot].stats_level.defeats++;
  }
}

}  // namespace

// Consumes the hit that others wrote into hit_in. The order of the rules matters: immunity, dodge,
// fragile, block, damage, defeat, then the reaction, and each may end the hit. The on_defeat
// callback may remove the enemy, so a caller must resolve it again before using it afterwards.
void enemy_apply_hit(enemy_t* e) {
  actor_t* a = &e->actor;
  attack_info_t* r = &a->hit_in;
  actor_t* attacker = entity_from_handle(r->source);
  // An explicit direction wins. Otherwise the push is away from the attacker: one standing to the
  // right gives -1, and no attacker gives 1.
  f32 side = r->direction != 0 ? (f32)r->direction : (attacker && attacker->pos.x > a->pos.x ? -1.0f : 1.0f);
  // The final boss's shields swallow a hit before any other rule sees it.
  if (r->active && a->type == BOSS_QUESSA && e->is_boss && boss_robo_quessa_hit_discarded(e)) r->active = 0;

  // A body lying on the ground cannot be hit, except while a super is active.
  bool lying = e->state == ENEMY_KNOCKDOWN && on_ground(a) && !s_game.super_active;
  bool bad_grab = r->options[ATTACK_OPTION_GRAB_HIT] && e->state != ENEMY_STUN && !a->grabbable;
  if (e->defeated || e->state == ENEMY_DEATH || lying || bad_grab) r->active = 0;
  if (!r->active) {
    hit_tail(e);
    return;
  }
  // Cleared before the hit is worked through so it cannot land again next tick; the other fields
  // stay valid for the rest of the function.
  r->active = 0;
  bool related_was = entity_from_handle(a->related) != nullptr;
  if (attacker && attacker->kind == ENTITY_PROP && e->state == ENEMY_KNOCKDOWN) {
    const char* type = prop_type_of((const prop_t*)attacker)->name;
    if (strcmp(type, "boulder") == 0 || strcmp(type, "boulder_dark") == 0) {
      achievement_add_command("boulder_knockdown");
    }
  }
  // Being hit ends any scripted actions and brings the enemy into play under its own controls.
  e->action_index = e->action_count;
  e->controls.input_active = 1;
  e->in_play = 1;
  if (e->heavy) {
    r->knockdown = 0;
    r->knockback.y = 0.0f;
  }
  if (r->freeze) e->frozen = 1;
  // Nonzero facing means left. An attacker at the very same x counts as in front of an enemy
  // facing left but behind one facing right.
  bool front = attacker && (a->facing ? attacker->pos.x <= a->pos.x : attacker->pos.x > a->pos.x);

  // A dodge swallows the hit, showing only the effect and sound, unless the damage is 100 or more
  // or the enemy is knocked down.
  if (a->dodging || e->state == ENEMY_BACKFLIP) {
    if (attacker) attacker->pending_spacing = 0;
    if (e->state != ENEMY_KNOCKDOWN && r->damage < 100.0f) {
      if (r->hit_fx) {
        r->hit_fx = 10;
        show_effect(r->hit_fx, r->contact);
        sound_play_impact(e);
      }
      hit_tail(e);
      return;
    }
  }
  // A fragile enemy dies from whatever hit gets this far, with doubled knockback; its health,
  // on_defeat and the score are not touched.
  if (e->fragile) {
    a->vel = vec3{2.0f * side * r->knockback.x, 2.0f * r->knockback.y, 2.0f * r->knockback.z};
    enemy_set_state(e, ENEMY_DEATH);
    hit_tail(e);
    return;
  }
  // This enemy is not fragile, so striking it queues a hit on those that are, even if the blow is
  // then blocked.
  if (any_fragile()) enemies_hit_fragile();
  e->hits_taken++;
  e->has_queued_state = 0;
  if (try_block(e, r, attacker, front, side)) {
    hit_tail(e);
    return;
  }

  // With this, `killing` is true only for the hit that takes health to zero, so defeats and the
  // higher score are not counted again for later hits on the body.
  bool was_alive = e->health > 0.0f;
  e->health -= r->damage;
  if (e->health < 0.0f) e->health = 0.0f;
  if (e->health > e->max_health) e->health = e->max_health;
  bool killing = was_alive && e->health <= 0.0f;
  a->flash_timer = 4;
  if (e->is_boss) hud_boss_bar_flash();
  e->block_meter += r->damage;
  if (killing && e->on_defeat) {
    u32 taken = e->on_defeat(e);
    // The callback may have removed the enemy; nothing of it may be read before this check.
    if (!enemy_resolves(e)) return;
    if (taken) {
      hit_tail(e);
      return;
    }
  }
  if (killing && s_level.elevator_level) e->entering = 1;  // the body may fly off the platform's view
  // An ordinary hit on a held enemy must not break the hold, so its knock is removed. It also
  // wipes out the struggle built up so far.
  if (e->state == ENEMY_STUN && !killing && !r->options[ATTACK_OPTION_THROW_HIT]) {
    r->knockdown = 0;
    r->knockback = vec3{0, 0, 0};
    e->struggle = 0.0f;
  }
  drop_carried(e, r);
  drop_ball(e, r);
  // A fatal hit without a knockdown becomes one, thrown a little faster than the enemy was moving:
  // a speed of -2 gives a knockback of 3, which react() then points away from the attacker.
  if ((!e->heavy || a->type == 5) && (killing || e->health == 0.0f) && !r->knockdown) {
    r->knockdown = 1;
    r->knockback.y = 8.0f;
    r->knockback.x = fabsf(a->vel.x) + 1.0f;
  }
  if (e->state == ENEMY_KNOCKDOWN) {
    // Rewinds the animation for a body struck again during its knockdown. Outside a super, lying
    // bodies were turned away above, so the juggle count grows only from hits off the ground.
    a->tick = a->next_tick = 0;
    if (!s_game.super_active && attacker && attacker->kind == ENTITY_HERO) {
      e->juggle_hits++;
      if (e->juggle_hits == 10 && !e->is_boss) achievement_add_command("juggle_10");
    }
  } else {
    e->juggle_hits = 0;
  }
  // Nobody takes a standing hit in the air: it becomes a knockdown with a fixed knock.
  if ((a->pos.y > (f32)a->ground || a->vel.y > 0.0f) && !e->heavy && !r->knockdown) {
    r->knockdown = 1;
    r->knockback = vec3{3.0f, 5.0f, 0.0f};
  }
  if (r->hit_fx) {
    show_effect(r->hit_fx, r->contact);
    if (killing) {
      sound_play_enemy_death(e);
      show_effect(15, r->contact);
    } else {
      sound_play_impact(e);
    }
  }
  react(e, r, attacker, front, side, killing, related_was);
  hit_tail(e);
}

void enemy_wall_bounce(enemy_t* e) {
  actor_t* a = &e->actor;
  if (s_game.cutscene_active || e->action_index < e->action_count || e->riding || !camera_locked()) return;
  if (e->encounter != enemies_current_encounter()) return;
  if (e->is_boss && e->boss_word[1]) return;  // a boss crossing or leaving the screen (untargetable)
  f32 cx = floorf(camera_x());
  // With the camera at 1000.7 the edges are 760 and 1240; the inset types stop at 808 and 1192.
  f32 inset = (a->type == 14 || a->type == 19 || a->type == 20 || a->type == 26) ? 48.0f : 0.0f;
  f32 left = cx - 240.0f + inset, right = cx + 240.0f - inset;
  f32 cy = floorf(camera_y()), h = camera_half_play_height();
  f32 top = cy - h, bottom = cy + h;
  bool inside = a->pos.x >= left && a->pos.x <= right && a->pos.z >= top && a->pos.z <= bottom;
  // One coming in from outside is let in until it stands inside; one that is
  // only `entering` (a football grell's run, a body flying off the elevator)
  // stays free of the view until its own code says otherwise.
  if (e->entering_from_outside) {
    e->entering = 1;
    if (inside && actor_inside_walkable(a)) e->entering = e->entering_from_outside = 0;
  }
  if (!((e->in_play && !e->entering) || (e->is_boss && e->defeated))) return;
  bool wall = actor_clamp_to_walkable(a, 0);
  bool near_left = false, near_right = false;
  // Measured before the position is clamped, and from the screen edge without the inset, so a
  // bounce off a wall inside the view makes no effect or sound.
  auto near_edges = [&] {
    near_left = fabsf(a->pos.x - (cx - 240.0f)) < 15.0f;
    near_right = fabsf(a->pos.x - (cx + 240.0f)) < 15.0f;
  };
  if (e->state == ENEMY_KNOCKDOWN && !a->on_top) {
    // Checking the direction of travel keeps a body already heading back in from being turned
    // round again at the edge.
    if ((a->vel.x < 0.0f && a->pos.x < left) || (a->vel.x > 0.0f && a->pos.x > right) || wall) {
      near_edges();
      a->vel.x = -a->vel.x;
      a->vel.y += 2.0f;
    }
  }
  if (e->state == ENEMY_CHARGE) {
    if ((a->facing && a->pos.x < left) || (!a->facing && a->pos.x > right) || wall) {
      near_edges();
      // A charge into a wall queues a damage-free knockdown on the charger itself, pointing back
      // the way it came.
      memset(&a->hit_in, 0, sizeof(a->hit_in));
      a->hit_in.direction = a->facing ? 1 : -1;
      a->hit_in.active = 1;
      a->hit_in.knockdown = 1;
      a->hit_in.knockback = vec3{2.0f, 5.0f, 0.0f};
      a->vel = vec3{0, 0, 0};
    }
  }
  // A held enemy is placed by its hold, so clamping it here would pull the pair apart.
  if (e->state != ENEMY_STUN) {
    a->pos.x = a->pos.x < left ? left : a->pos.x > right ? right : a->pos.x;
    a->pos.z = a->pos.z < top ? top : a->pos.z > bottom ? bottom : a->pos.z;
  }
  if (near_left || near_right) {
    i32 body[4] = {};
    anim_find_region(body, (i32)a->anim, a->tick, 0);
    if (body[2] > 0 && body[3] > 0 && fx_sprite_count() < FX_SPRITE_LIMIT) {
      vec3 at = actor_screen_position(a, body[0] + body[2] / 2, body[1] + body[3] / 2);
      fx_sprite_spawn_once("fx_wall_bounce", vec3{near_left ? cx - 240.0f : cx + 240.0f, at.y, a->pos.z}, 2, 1, 27500,
                           1.0f);
    }
    sound_play_by_name("sfx_player_wall_bounce", nullptr);
  }
}

// Clears dodging on all enemies first, since a dodge would swallow the hit. The hits are only
// queued; each fragile enemy dies when enemy_apply_hit() next runs for it.
void enemies_hit_fragile() {
  s_enemy_pool.walk([](enemy_t* e) {
    e->actor.dodging = 0;
    if (!e->fragile) return;
    attack_info_t* r = &e->actor.hit_in;
    memset(r, 0, sizeof(*r));
    r->damage = 10.0f;
    r->active = 1;
    r->knockback = vec3{2.0f, 0.0f, 0.0f};
    r->direction = (game_rand() & 1) ? 1 : -1;
  });
}

// Overwrites hit_in with a knockdown that has no damage or source, so nobody earns score from it.
// Bosses, other encounters and enemies already down or getting up are passed over.
void enemies_knock_down_in_view() {
  if (s_game.cutscene_active || s_game.stage_time <= 120) return;
  f32 left, right;
  camera_visible_x_range(&left, &right);
  s_enemy_pool.walk([&](enemy_t* e) {
    const actor_t* a = &e->actor;
    if (!a->alive || a->pos.x <= left - 25.0f || a->pos.x >= right + 25.0f) return;
    if (e->encounter != enemies_current_encounter() || e->is_boss) return;
    if (e->state == ENEMY_KNOCKDOWN || e->state == ENEMY_RECOVER) return;
    attack_info_t* r = &e->actor.hit_in;
    memset(r, 0, sizeof(*r));
    r->active = 1;
    r->knockdown = 1;
    r->knockback = vec3{2.0f, 5.0f, 0.0f};
    r->direction = (game_rand() & 1) ? -1 : 1;
  });
}

// Only the distance along x counts, and a defeated boss still in the pool counts as near.
bool enemies_no_boss_near_camera() {
  bool near = false;
  f32 cx = camera_x();
  s_enemy_pool.walk([&](enemy_t* e) { near = near || (e->is_boss && fabsf(e->actor.pos.x - cx) <= 304.0f); });
  return !near;
}

bool enemy_is_boss(const enemy_t* e) { return e->is_boss != 0; }

void enemy_struggle_reset(enemy_t* e) { e->struggle = 0.0f; }

// ---- what the heroes ask of an enemy ------------------------------------------------

i32 enemy_state_of(const enemy_t* e) { return e ? (i32)e->state : -1; }

// A hero struck by a boss's water adds to the boss's fourth counter.
void enemy_boss_credit(enemy_t* e) {
  if (e && e->is_boss) ++e->boss_counter[3];
}

namespace {

// Returns null for a non-boss or an unknown line, which lets both functions below share one check.
enemy_fn boss_voice_of(const enemy_t* e, i32 line) {
  if (!e || !e->is_boss) return nullptr;
  switch (line) {
    case 0: return e->on_vo_attack;
    case 1: return e->on_vo_laugh;
    case 2: return e->on_vo_winning;
    default: return nullptr;
  }
}

}  // namespace

bool enemy_boss_has_voice(const enemy_t* e, i32 line) { return boss_voice_of(e, line) != nullptr; }

void enemy_boss_voice(enemy_t* e, i32 line) {
  if (enemy_fn voice = boss_voice_of(e, line)) voice(e);
}
