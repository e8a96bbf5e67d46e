// The duo's shared rules: phase starts and joins, the hen's wind flight, the
// gobbler's laser walk and portal charge with the routing between the
// portals, the random hero depth, and the two defeats.
#include "bosses/boss_duo.h"

#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "bosses/boss_wattlor.h"
#include "cutscene/cutscene.h"
#include "enemies/grell_common.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

// Runs the four shared phases of the hen and the gobbler and their joint defeat. The hen's fight
// step starts a phase, raises the phase count and its loop flag, and keeps the phase going from
// the air; the gobbler reads both from its partner, joins with the laser or the charge, and leaves
// when the flag drops. While the gobbler charges, the hen's step also opens and closes the portals
// in s_boss_portals and moves the gobbler from one side of the screen to the other.
const char k_boss_duo_achievement[] = "boss_wattlor_clukka";
const char k_boss_no_laser_hit_achievement[] = "boss_wattlor_no_laser_hit";

namespace {

const f32 k_deg = 3.14159265f / 180.0f;
const i32 k_redraw_limit = 64;


bool below(const enemy_t* e, f32 fraction) { return e->health < fraction * e->max_health; }

// The middle of the walkable depth range at camera x: where the bosses meet.
vec3 centre() {
  const f32 x = camera_x();
  f32 lo, hi;
  walkable_depth_range_at(x, &lo, &hi);
  return vec3{x, 0.0f, lo + (hi - lo) * 0.5f};
}

void steer(enemy_t* e, vec3 to, f32 depth_slack, f32 x_slack) {
  const actor_t* a = &e->actor;
  const f32 dz = to.z - a->pos.z, dx = to.x - a->pos.x;
  // Inside the slack nothing is held, which stops the boss from twitching about the point and is
  // how boss_duo_laser_step sees that the gobbler has arrived.
  if (fabsf(dz) > depth_slack) grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
  if (fabsf(dx) > x_slack) grell_hold(e, dx > 0.0f ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
}

void end_hen_phase(enemy_t* hen) {
  enemy_set_state(hen, ENEMY_FALL);
  hen->phase = BOSS_CLUKKA_FIGHTING;
  // This flag is what the gobbler watches, so clearing it ends its laser or charge as well.
  boss_hold_loop(hen) = 0;
  boss_invulnerable(hen) = 0;
}

// The wind blows every hero that stands near the hen away along the floor.
void wind(enemy_t* hen) {
  const actor_t* a = &hen->actor;
  const f32 s = math_remap_clamped((f32)hen->state_frames, 0.0f, 60.0f, 0.0f, 4.0f);
  s_hero_pool.walk([&](hero_t* h) {
    actor_t* ha = &h->actor;
    if (!ha->alive || ha->untouchable) return;
    const f32 dx = ha->pos.x - a->pos.x, dz = ha->pos.z - a->pos.z;
    // Full strength s up to 50 away, fading to nothing at 125: after 30 frames s is 2, and a hero
    // 87.5 away is pushed at 1.
    const f32 p = math_remap_clamped(sqrtf(dx * dx + dz * dz), 50.0f, 125.0f, s, 0.0f);
    // The angle points from the hero to the hen; the added half turn makes it point away. The
    // speeds below are assigned, so the push does not pile up from tick to tick.
    const f32 b = (atan2f(a->pos.z - ha->pos.z, a->pos.x - ha->pos.x) / k_deg + 180.0f) * k_deg;
    ha->vel.x = cosf(b) * p;
    ha->vel.z = sinf(b) * p;
  });
}

bool slot_plays(u32 slot) { return slot < PLAYER_COUNT && s_players[slot].joined && !s_players[slot].out; }

}  // namespace

// ---- the hen's side ---------------------------------------------------------------------

bool boss_duo_phase_start(enemy_t* hen) {
  enemy_t* g = boss_partner(hen);
  if (!g || hen->state == ENEMY_STUNNED || boss_stun_frames(hen) > 0) return false;
  static const f32 k_thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f};
  const i32 n = boss_phases_done(hen);
  // The range test on n comes before the table is read. Each phase uses up one threshold, so a
  // drop from 90% to 50% starts the 0.8 phase now and the 0.6 phase later.
  if (n < 0 || n > 3 || !(below(hen, k_thresholds[n]) || below(g, k_thresholds[n]))) return false;
  // n is the count before the raise: 0 and 2 start charges, which the gobbler sees as 1 and 3,
  // while 1 and 3 start the wind, seen as 2 and 4. Change it together with boss_duo_join.
  hen->phase = n == 0 || n == 2 ? BOSS_CLUKKA_DUO_CHARGE : BOSS_CLUKKA_DUO_WIND;
  boss_hold_loop(hen) = 1;
  boss_phases_done(hen) = n + 1;
  boss_invulnerable(hen) = 1;
  // Leaves at least four more hits before the stagger rule's 13th.
  if (hen->hits_taken > 9) hen->hits_taken = 9;
  return true;
}

void boss_duo_hen_step(enemy_t* hen) {
  actor_t* a = &hen->actor;
  if (boss_grounded(hen)) {
    grell_press(hen, PLAYER_ACTION_A);
    // The last value set on the ground stays for the flight, so she heads for where the centre was
    // at take-off.
    boss_aim(hen) = centre();
    return boss_jump_when_blocked(hen);
  }
  if (hen->state != ENEMY_FLY) return boss_jump_when_blocked(hen);
  steer(hen, boss_aim(hen), 0.5f * hen->fly_speed, hen->fly_speed);
  enemy_t* g = boss_partner(hen);
  if (!g || g->defeated || (g->state == ENEMY_QUICKCOMBO && g->state_frames > 600)) {
    end_hen_phase(hen);
    return;
  }
  if (a->tick == 0) {
    fx_motion_spawn(5, a->pos);
    sound_play_at_actor("sfx_boss_clukka_super_flap", a, nullptr);
  }
  wind(hen);
  boss_duo_portal_charge_update(hen);
  boss_jump_when_blocked(hen);
}

void boss_duo_portal_charge_update(enemy_t* hen) {
  if (hen->phase != BOSS_CLUKKA_DUO_CHARGE) return;
  enemy_t* g = boss_partner(hen);
  if (!g) return;
  actor_t* ga = &g->actor;
  boss_portals_t& b = s_boss_portals;
  const f32 c = camera_x();
  // A set facing means left here. Just the edge he heads for counts, so with the camera at 1000 a
  // gobbler running left is off screen below 760, and one about to come in from 1310 still counts
  // as on it.
  const bool on_screen = ga->facing ? ga->pos.x >= c - 240.0f : ga->pos.x <= c + 240.0f;
  if (on_screen) {
    // Until he is 80 units in from the side he entered, and while a portal pair is already waiting
    // for him, nothing new opens. Without in_transit a fresh pair would open on each tick.
    const bool near_back_edge = ga->facing ? ga->pos.x >= c + 160.0f : ga->pos.x <= c - 160.0f;
    if (near_back_edge || b.in_transit) return;
    if (g->state == ENEMY_CHARGE && g->state_frames > 600) {
      boss_portals_close_all();
      end_hen_phase(hen);
      return;
    }
    boss_portal_close(b.exit_portal);
    b.in_transit = 1;
    u8 side = !hen->actor.facing;
    if (boss_phases_done(hen) > 2) side = (u8)(game_rand() & 1u);
    const f32 exit_x = side ? c - 240.0f + 30.0f : c + 240.0f - 30.0f;
    b.exit_portal = boss_portal_open(vec3{exit_x, 0.0f, boss_random_hero_z()}, exit_x < c);
    const f32 entry_x = ga->facing ? c - 240.0f + 30.0f : c + 240.0f - 30.0f;
    b.entry_portal = boss_portal_open(vec3{entry_x, 0.0f, ga->pos.z}, entry_x < c);
    boss_mask_portal(g) = b.entry_portal;
    return;
  }
  memset(ga->attack.hits, 0, sizeof ga->attack.hits);
  ga->attack.hit_count = 0;
  // The depth is just tested here, yet the call takes numbers from game_rand, so removing it would
  // shift the draws that follow.
  if (boss_random_hero_z() == 0.0f) return;
  const prop_t* exit = boss_portal_prop(b.exit_portal);
  if (!exit) {
    // No portal to come out of: the phase ends here, and the camera band takes the gobbler back.
    boss_portals_close_all();
    b.in_transit = 0;
    end_hen_phase(hen);
    return;
  }
  boss_portal_close(b.entry_portal);
  const vec3 at = exit->actor.pos;
  ga->pos = vec3{at.x, at.y, at.z};
  boss_mask_portal(g) = b.exit_portal;
  b.in_transit = 0;
  const bool right = at.x > c;
  // He is put 100 units beyond the portal, facing the screen, so that he runs in through it: an
  // exit at 1210 with the camera at 1000 puts him at 1310, facing left.
  ga->pos.x += right ? 100.0f : -100.0f;
  ga->facing = right;
}

// ---- the gobbler's side -----------------------------------------------------------------

bool boss_duo_join(enemy_t* g) {
  enemy_t* hen = boss_partner(g);
  if (!hen || !boss_hold_loop(hen)) return false;
  const i32 n = boss_phases_done(hen);
  boss_phases_done(g) = n;
  if (n == 1 || n == 3) {
    boss_untargetable(g) = 1;
    g->phase = BOSS_WATTLOR_PORTAL_CHARGE;
    return true;
  }
  if (n == 2 || n == 4) {
    g->phase = BOSS_WATTLOR_LASER;
    return true;
  }
  return false;
}

void boss_duo_laser_step(enemy_t* g) {
  actor_t* a = &g->actor;
  if (g->state != ENEMY_QUICKCOMBO) {
    if (g->state == ENEMY_IDLE && boss_grounded(g)) grell_press(g, PLAYER_ACTION_A);
    const vec3 to = centre();
    boss_aim(g) = to;
    steer(g, to, 0.5f * g->walk_speed, g->walk_speed);
    if (!grell_moving(g)) {
      a->facing = 0;
      boss_invulnerable(g) = 1;
      enemy_set_state(g, ENEMY_QUICKCOMBO);
      sound_play_at_actor("sfx_boss_wattlor_laser_start", a, nullptr);
      entity_destroy(boss_attached(g));
      const entity_handle_t h = prop_try_spawn(2, 1, "sound_emitter", a->pos, 0);
      if (prop_t* p = (prop_t*)entity_from_handle(h)) {
        p->actor.related = enemy_entity(g);
        const u32 id = sound_id("sfx_boss_wattlor_laser_loop");
        if (prop_emitter_append(p, id, 0.0f, 0, 0)) {
          prop_sound_emitter_t* em = &p->emitters[p->emitter_count - 1];
          em->voice = sound_play(sound_find_id(id), nullptr);
          em->playing = 1;
        }
      }
      boss_attached(g) = h;
    }
  }
  enemy_t* hen = boss_partner(g);
  // A dead or missing hen also falls through to the end of the phase, so the laser does not
  // outlast her.
  if (hen && boss_hold_loop(hen)) return boss_jump_when_blocked(g);
  enemy_set_state(g, ENEMY_IDLE);
  g->phase = BOSS_WATTLOR_FIGHTING;
  boss_invulnerable(g) = 0;
  entity_destroy(boss_attached(g));
  boss_attached(g) = 0;
  if (boss_phases_done(g) == 4 && boss_tally(g) == 0) achievement_add_command(k_boss_no_laser_hit_achievement);
}

void boss_duo_charge_think(enemy_t* g) {
  actor_t* a = &g->actor;
  if (g->controls.pressed[PLAYER_ACTION_A]) {
    enemy_set_state(g, ENEMY_IDLE);
    return;
  }
  enemy_t* hen = boss_partner(g);
  if (hen && boss_hold_loop(hen)) {
    if (g->state_frames < 2) {
      if (const prop_t* entry = boss_portal_prop(s_boss_portals.entry_portal)) a->facing = a->pos.x > entry->actor.pos.x;
    }
    // With a walk speed of 2 and a charge speed of 6 he moves 2 units at first, 7 after 90 frames
    // and 12 from 180 on.
    const f32 speed = math_remap_clamped((f32)g->state_frames, 0.0f, 180.0f, g->walk_speed, 2.0f * g->charge_speed);
    a->pos.x += a->facing ? -speed : speed;
    boss_untargetable(g) = 1;
    if (s_game.frame % 12 == 0) fx_motion_running_spawn(&a->pos, a->facing);
    return;
  }
  enemy_set_state(g, ENEMY_SLIDE);
  fx_motion_running_spawn(&a->pos, (u8)!a->facing);
  boss_untargetable(g) = 0;
  boss_portal_mask_drop(g);
}

// ---- shared -----------------------------------------------------------------------------

f32 boss_random_hero_z() {
  bool any = false;
  for (u32 i = 0; i < PLAYER_COUNT; i++) {
    const player_t& p = s_players[i];
    any = any || (p.joined && (p.health > 0.0f || p.lives > 0));
  }
  bool playing = false;
  for (u32 i = 0; i < PLAYER_COUNT; i++) playing = playing || (slot_plays(i) && s_players[i].hero);
  if (!any || !playing) return 0.0f;
  const u32 count = players_get_count() > 0 ? players_get_count() : 1;
  u32 slot = (u32)(game_rand() & 32767) % count;
  // The first draw needs just a playing slot; a redraw must also have a hero. The check for a
  // playing hero above is what lets the fallback search after 64 redraws come to an end.
  for (i32 n = 0; !(slot_plays(slot) && (n == 0 || s_players[slot].hero)); n++) {
    if (n >= k_redraw_limit) {
      // Every peer draws the same numbers: after the bound, the first playing slot.
      slot = 0;
      while (!(slot_plays(slot) && s_players[slot].hero)) slot++;
      break;
    }
    slot = (u32)(game_rand() & 32767) % 6;
  }
  const hero_t* h = s_hero_pool.lookup(s_players[slot].hero);
  return h ? h->actor.pos.z : 0.0f;
}

void boss_duo_defeat_common(enemy_t* e) {
  actor_t* a = &e->actor;
  e->health = 1.0f;
  e->defeated = 1;
  boss_bar(e) = 0;
  // Armour may have turned flinching off; it is turned on again for the knockdown set below.
  boss_flinches(e) = 1;
  e->heavy = 0;  // knocked down by this hit
  a->hit_in.knockdown = 1;
  a->hit_in.knockback = vec3{5.0f, 8.0f, a->hit_in.knockback.z};
  s_game.slowmo_frames = 200;
  s_game.time_scale = 0.2f;
}

void boss_duo_finish(i32 tally) {
  achievement_add_command(k_boss_duo_achievement);
  boss_defeat_finish(tally == 0 ? k_boss_no_laser_hit_achievement : nullptr, boss_duo_defeat_cutscene);
}

void boss_duo_defeat_cutscene() { cutscene_start("cs_ep2_wattlor_1", nullptr); }
