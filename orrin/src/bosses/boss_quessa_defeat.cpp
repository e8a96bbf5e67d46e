// The final boss's defeat: the killing hit strikes down every other enemy,
// stops the music, finishes the game, unlocks the sixth hero and writes the
// save slot; she falls, gets up and her robot body comes apart in stages
// (to the middle, the farewell cutscene, coming apart, flying apart) until
// the level completes with the portal cutscene.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_quessa.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "fx/fx_particles.h"
#include "fx/fx_shapes.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "online/netplay.h"
#include "props/props.h"
#include "save/settings.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

namespace {

enum : i32 { STAGE_TO_MIDDLE = 0, STAGE_FAREWELL = 1, STAGE_APART = 2, STAGE_FLYING = 3, STAGE_DONE = 4 };

// The sound emitter that follows her and plays the malfunction loop.
entity_handle_t malfunction_emitter(enemy_t* e) {
  const entity_handle_t h = prop_try_spawn(2, 1, "sound_emitter", e->actor.pos, 0);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p) return 0;
  const u32 id = sound_id("sfx_quessa_malfunction_loop");
  if (prop_emitter_append(p, id, 0.0f, 1, 0)) {
    p->emitters[p->emitter_count - 1].playing = 1;
    p->emitters[p->emitter_count - 1].name_hash = id;
  }
  p->actor.related = actor_entity(&e->actor);
  return h;
}

// A crackling ring round her body at `offset` from her.
void spark_arc(vec3 offset) {
  enemy_t* e = boss_find(BOSS_QUESSA);
  if (!e) return;
  fx_shock_ring_t r = {};
  r.follow = actor_entity(&e->actor);
  r.start_x = r.end_x = offset.x;
  r.start_y = r.end_y = offset.y;
  r.start_z = r.end_z = offset.z;
  r.start_color = 0x80501d38u;
  r.end_color = 0x80808080u;
  const f32 angle = 360.0f * game_randf();
  r.end_tip_width = 40.0f + 30.0f * game_randf();
  r.start_length = 50.0f;
  r.end_length = 480.0f;
  r.start_angle = angle;
  r.end_angle = angle + 80.0f * game_randf() - 40.0f;
  r.render_queue = 2;
  r.depth = (i32)(30000.0f - e->actor.pos.z + 3.0f);
  r.material = 3;
  r.ease = 5;
  r.duration = 30;
  fx_shock_ring_spawn(&r);
}

struct part_row_t {
  const char* anim;
  f32 dx, dy;  // drift direction from the body centre, screen space
};
const part_row_t k_parts[] = {
    {"robo_parts_torso", 0.0f, 0.0f},      {"robo_parts_arm_left", 1.0f, -0.8f}, {"robo_parts_arm_right", -1.0f, -0.8f},
    {"robo_parts_head", 0.0f, -1.0f},      {"robo_parts_legs", 0.0f, 1.0f},
};

// Her five parts, jittered and spread by s; in stage 3 they fly off, upwards and turning.
void draw_parts(enemy_t* e, i32 stage, f32 s, i32 f) {
  actor_t* a = &e->actor;
  i32 amount = 1;
  if (stage == STAGE_APART) {
    const f32 t = fminf(fmaxf(s / 50.0f, 0.0f), 1.0f);
    amount = (i32)(1.0f + 3.0f * t);
  }
  for (u32 i = 0; i < sizeof k_parts / sizeof *k_parts; i++) {
    const part_row_t& row = k_parts[i];
    const i32 span = 2 * amount + 1;
    const f32 jx = (f32)(game_rand() % span - amount), jy = (f32)(game_rand() % span - amount);
    if (i == 0) a->draw_offset = vec3{jx, jy, a->draw_offset.z};
    const f32 cx = a->pos.x + jx, cy = a->pos.z - a->pos.y + jy;
    f32 px = (f32)(i32)(cx + 0.75f * s * row.dx), py = (f32)(i32)(cy + 0.75f * s * row.dy);
    f32 angle = 0.0f;
    i64 t = 0;
    const i32 anim = anim_find(row.anim);
    if (stage == STAGE_FLYING) {
      const f32 theta = i == 0 ? 3.14159265f : atan2f(py - cy, px - cx);
      px += 8.0f * (f32)f * cosf(theta);
      py -= fabsf(8.0f * (f32)f * sinf(theta));
      angle = -5.0f * (f32)f;
      if (i == 1) t = anim_get_frame_start(anim, 1);  // the arm without the wand
    }
    const sprite_t* sprite = anim >= 0 && t >= 0 ? anim_get_sprite(anim, t) : nullptr;
    if (!sprite) continue;
    i32 ox, oy;
    actor_anim_origin(anim, &ox, &oy);
    const u16 depth = a->depth < 0 ? 0 : a->depth > 0xFFFF ? 0xFFFF : (u16)a->depth;
    draw_sprite(2, sprite, 1, depth, px, py, (f32)ox, (f32)oy, angle, 1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
  }
}

// Where the dropped wand's origin lies so that its sprite covers the wand in
// the left arm's hand, the arm spread by s. A missing anchor counts as (0, 0).
vec3 wand_drop_point(const actor_t* a, f32 s) {
  const i32 arm = anim_find("robo_parts_arm_left"), wand = anim_find("robo_parts_wand");
  i32 aox = 0, aoy = 0, wox = 0, woy = 0;
  if (arm >= 0) actor_anim_origin(arm, &aox, &aoy);
  if (wand >= 0) actor_anim_origin(wand, &wox, &woy);
  const u64 hand = arm >= 0 ? anim_find_anchor(arm, 0, "hand") : 0;
  const u64 tip = wand >= 0 ? anim_find_anchor(wand, 0, "wand") : 0;
  const f32 px = (f32)(i32)(a->pos.x + 0.75f * s * k_parts[1].dx);
  const f32 py = (f32)(i32)(a->pos.z - a->pos.y + 0.75f * s * k_parts[1].dy);
  const f32 x = px - (f32)aox + (f32)(i32)(u32)hand - ((f32)(i32)(u32)tip - (f32)wox);
  const f32 y = py - (f32)aoy + (f32)(i32)(u32)(hand >> 32) - ((f32)(i32)(u32)(tip >> 32) - (f32)woy);
  return vec3{x, a->pos.z - y, a->pos.z};
}

// The screen point of anchor `name` on frame 0 of part i, the part spread by s; the origin without the anchor.
vec2 part_anchor(const actor_t* a, u32 i, f32 s, const char* name) {
  const i32 anim = anim_find(k_parts[i].anim);
  i32 ox = 0, oy = 0;
  if (anim >= 0) actor_anim_origin(anim, &ox, &oy);
  const u64 p = anim >= 0 ? anim_find_anchor(anim, 0, name) : 0;
  const f32 px = (f32)(i32)(a->pos.x + 0.75f * s * k_parts[i].dx);
  const f32 py = (f32)(i32)(a->pos.z - a->pos.y + 0.75f * s * k_parts[i].dy);
  return vec2{px - (f32)ox + (f32)(i32)(u32)p, py - (f32)oy + (f32)(i32)(u32)(p >> 32)};
}

// The crackling bolts that still hold each limb to its socket on the torso,
// each from the limb's screen point to the socket's at her depth.
void part_bolts(const actor_t* a, f32 s) {
  static const char* const k_sockets[] = {"arm_left", "arm_right", "head", "legs"};
  const f32 z = a->pos.z;
  for (u32 i = 1; i <= 4; i++) {
    const vec2 from = part_anchor(a, i, s, "bolt"), to = part_anchor(a, 0, s, k_sockets[i - 1]);
    boss_robo_quessa_part_bolt(vec3{from.x, z - from.y, z}, vec3{to.x, z - to.y, z});
  }
}

// Stage 0: she drifts half a pixel a tick on each axis still more than 3 away; whether she moved.
bool drift_to_middle(actor_t* a) {
  const vec3 goal = {camera_x(), 60.0f, 240.0f};
  f32* axes[3] = {&a->pos.x, &a->pos.y, &a->pos.z};
  const f32 goals[3] = {goal.x, goal.y, goal.z};
  bool moved = false;
  for (u32 i = 0; i < 3; i++) {
    const f32 d = goals[i] - *axes[i];
    if ((i32)fabsf(d) <= 3) continue;
    *axes[i] += d > 0.0f ? 0.5f : -0.5f;
    moved = true;
  }
  return moved;
}

}  // namespace

u32 boss_robo_quessa_on_defeat(enemy_t* e) {
  actor_t* a = &e->actor;
  e->health = 1.0f;
  e->defeated = 1;
  boss_bar(e) = 0;
  boss_flinches(e) = 1;
  e->heavy = 0;    // this hit knocks her down
  e->flying = 0;   // and she falls to the floor with it
  a->hit_in.knockdown = 1;
  a->hit_in.knockback = vec3{5.0f, 8.0f, a->hit_in.knockback.z};
  e->phase = QUESSA_DEFEATED;
  entity_destroy(boss_attached(e));
  boss_attached(e) = 0;
  sound_play_impact(e);
  sound_play_by_name("vo_defeat_quessa", nullptr);
  hero_t* hero = nullptr;
  s_hero_pool.walk([&](hero_t* h) {
    if (!hero && h->actor.alive) hero = h;
  });
  if (hero) {
    s_enemy_pool.walk([&](enemy_t* o) {
      if (o == e || !o->actor.alive || o->health <= 0.0f) return;
      attack_info_t& r = o->actor.hit_in;
      r = {};
      r.source = actor_entity(&hero->actor);
      r.damage = 100.0f;
      r.active = 1;
      o->actor.untouchable = 0;
    });
  }
  music_stop();
  achievement_add_command("boss_robo_quessa");
  s_game.vigilor_unlock_pending = s_game.num_unlocked_vigilors == 5 || s_netplay != nullptr;
  s_game.game_finished = 1;
  s_game.num_unlocked_vigilors = 6;
  save_slot_write(s_game.save_slot, -1, false);
  settings_store();
  s_game.slowmo_frames = 200;
  s_game.time_scale = 0.2f;
  return 0;
}

void boss_robo_quessa_recovered(enemy_t* e) {
  actor_t* a = &e->actor;
  e->phase = QUESSA_BREAK_UP;
  quessa_phase_frames(e) = 0;
  enemy_set_state(e, ENEMY_IDLE);
  a->facing = 0;
  boss_phases_done(e) = STAGE_TO_MIDDLE;
  e->charge_speed = 0.0f;
  a->anim_length = 1;  // her animation stays on its first frame
  a->colour &= 0x00FFFFFFu;  // her own sprite vanishes; the parts are drawn instead
  quessa_floats(e) = 1;
  e->flying = 1;  // she floats to the middle of the arena
  a->vel = vec3{0, 0, 0};
  a->shadow = 1;
  boss_attached(e) = malfunction_emitter(e);
}

void boss_robo_quessa_break_up(enemy_t* e) {
  actor_t* a = &e->actor;
  i32& stage = boss_phases_done(e);
  f32& s = e->charge_speed;
  if (stage < STAGE_DONE) draw_parts(e, stage, s, quessa_phase_frames(e));
  if (stage <= STAGE_APART) {
    boss_robo_quessa_draw_marker(anim_find("robo_stunned_fx"), a->pos.x, a->pos.z - a->pos.y, a->depth - 1);
  }
  switch (stage) {
    case STAGE_TO_MIDDLE:
      if (drift_to_middle(a)) return;
      cutscene_start("cs_ep5_bye_quessa", nullptr);
      stage = STAGE_FAREWELL;
      return;
    case STAGE_FAREWELL:
      if (s_game.cutscene_freeze) return;
      quessa_spark_budget(e) = 0.0f;
      s = 0.0f;
      stage = STAGE_APART;
      e->state_frames = 0;
      sound_play_by_name("vo_ending_quessa", nullptr);
      sound_play_by_name("sfx_quessa_malfunction_seq", nullptr);
      return;
    case STAGE_APART: {
      if (quessa_spark_budget(e) >= 1.0f) {
        quessa_spark_budget(e) -= 1.0f;
        const f32 r1 = game_randf(), r2 = game_randf();
        spark_arc(vec3{15.0f * r1 - 10.0f, 65.0f - 15.0f * r2, 0.0f});
      }
      const f32 q = s / 50.0f;
      const f32 ease = 1.0f - sqrtf(fmaxf(0.0f, 1.0f - q * q));
      quessa_spark_budget(e) += 0.01f * (1.0f - ease) + ease;
      part_bolts(a, s);
      s += 0.15f;
      if (s < 50.0f) return;
      quessa_phase_frames(e) = 0;
      stage = STAGE_FLYING;
      a->shadow = 0;
      const vec3 at = {a->pos.x, a->pos.y + 80.0f, a->pos.z};
      fx_area_emitter_spawn(2, &at, 150, 240, 20.0f, 150.0f, 0, 1);
      s_shock_ring_pool.clear();
      entity_destroy(boss_attached(e));
      boss_attached(e) = 0;
      sound_play_by_name("sfx_quessa_explosion_seq", nullptr);
      prop_t* wand = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "quessa_wand_dropped", wand_drop_point(a, s), 0));
      if (wand) wand->actor.vel.y = 3.0f;
      return;
    }
    case STAGE_FLYING:
      if (quessa_phase_frames(e) < 300) return;
      stage = STAGE_DONE;
      boss_defeat_finish(nullptr, boss_robo_quessa_portal_cutscene);
      return;
    default: return;
  }
}

void boss_robo_quessa_part_bolt(vec3 start, vec3 end) {
  const i32 r1 = game_rand(), r2 = game_rand(), r3 = game_rand();
  const vec2 from = {start.x, start.z - start.y}, to = {end.x, end.z - end.y};
  boss_robo_quessa_stream(quessa_stream_t{from, to, 2, (u32)(4 + r2 % 5), (f32)(4 + r1 % 5), (f32)(1 + r3 % 3), 0.8f,
                                          (i32)(30000.0f - end.z + 1.0f)});
}

void boss_robo_quessa_portal_cutscene() { cutscene_start("cs_ep5_portal_1", nullptr); }
