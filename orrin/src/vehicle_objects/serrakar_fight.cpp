// The serrakar fight on the beach: the placed spawn (164) that becomes the
// battle machine (163) once the players come near, the machine itself, which
// also runs the fight (the green warrior's shield on his six rocks, the
// opening fly-over, the attacks, the sea and the defeat), and what it throws:
// the finger missiles (162), the tail blasts (165), the laser's charge sparks
// (132) and the taunt's afterimages (133). The rocks are serrakar_rocks.cpp's.
//
// The machine keeps the rocks' slots in ss_part_health 0..5 and its shield
// flash in entry 11; a rock slot is used only while it holds a live rock.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  // The machine's states.
  SETUP = 1,
  // approach() moves the machine on by adding 1 to its state, and the behaviour tests for FIGHT or
  // above, so WAITING, OPENING and FIGHT must stay consecutive and in this order.
  WAITING = 2,
  OPENING = 3,
  FIGHT = 4,
  // Its attacks.
  IDLE = 0,
  FLINCH = 1,
  RUN_CHARGE = 3,
  LUNGE = 4,
  // choose_attack() draws 5, 6 or 7 by arithmetic, so TAIL_SLIDE, LASER and MISSILES have to keep
  // these three neighbouring values.
  TAIL_SLIDE = 5,
  LASER = 6,
  MISSILES = 7,
  WEAKENED = 8,
  TAUNT = 9,
  // The types it spawns that live elsewhere.
  TYPE_SPARK_GENERATOR = 160,
  TYPE_RING_OF_FIRE = 262,
  TYPE_WATER_WAVE = 341,
  // ss_part_health: the rocks' slots, then the shield flash.
  ROCKS = 6,
  SHIELD_FLASH = 11,
  SHIELD_FLASH_FRAMES = 16,
  WEAKENED_FRAMES = 420,
  ARRIVAL_FRAMES = 90,
  TREES = 350,
  BEAM_POINTS = 180,
  MISSILES_PER_SIDE = 11,
  // A multiple of the nine water images, so wrapping between 0 and 8999 keeps their cycle
  // unbroken: 8999 % 9 is 8, the image before 0.
  SEA_INDEX_WRAP = 9000,
  // The machine tests two boxes: its own (0) and the warrior's (1). A beam's
  // pick names the box it lands on, so the two must not share a number, or a
  // pick on the warrior would strike the machine's shield.
  MACHINE_BOX = 0,
  WARRIOR_BOX = 1,
};

// Each hit on the warrior costs 10, so three quick hits empty it. boss_bar() refills slowly, and a
// trace is enough to need a fourth: 20.25 falls to 10.25, then to 0.25, which still counts as up.
const f32 SHIELD_FULL = 30.0f;
const f32 TRIGGER_REACH = 7400.0f;
const f32 START_Y = 29000.0f;
const u32 WHITE = 0xFFFFFFFFu;

// Packs red into the lowest byte: rgba(250, 30, 30, 255) gives 0xFF1E1EFA. Each argument must be 0
// to 255, or its high bits spill into the next channel.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
// Image k of a run of `count` that starts at `name`, held to the run; -1 when the run is missing.
i32 run_frame(const char* name, i32 k, i32 count) {
  // A missing run has to be caught before the offset is added, since -1 plus k would name an
  // unrelated image.
  const i32 first = sprite(name);
  if (first < 0) return -1;
  return first + (k < 0 ? 0 : k >= count ? count - 1 : k);
}

// The machine's fields by what they hold.
struct machine_fields_t {
  i32& sea_index;  // data0
  i32& attack;     // data1
  i32& volley;     // data2: the opening's missile volley has been ordered
  i32& marker;     // data3: slot of the lock-on marker
  f32& sea_scroll; // data4
  // sea() adds 0.05 to this every frame after the set-up, and that is what swings the beam's far
  // end, one full swing in about 126 frames; laser_beam() itself adds next to nothing.
  f32& phase;      // data5: the laser's sweep and the swell's phase
  f32& reach;      // data6: the laser's progress towards the stop line
  i32& flinch;     // data7
  // The running attack's clock. Some attacks advance it every frame, others through step_every(),
  // so its unit depends on the attack.
  i32& counter;    // data8
  // count_a and count_b change meaning with the attack: blasts thrown in the tail slide, frames of
  // explosions in the weakened pose, and one bit per missile already launched from each hand in
  // the missile attack.
  i32& count_a;    // data9
  i32& count_b;    // data10
  explicit machine_fields_t(mobj_t& m)
      : sea_index(m.misc1), attack(m.misc2), volley(m.misc3), marker(m.misc4), sea_scroll(m.fmisc1),
        phase(m.fmisc2), reach(m.fmisc3), flinch(m.misc5), counter(m.misc6), count_a(m.misc7), count_b(m.misc8) {}
};

i32 add_sat(i32 a, i32 b) {
  // The sum is taken in 64 bits, where two i32 values can't overflow, and then held to the i32
  // range: 2147483647 plus 1 stays 2147483647.
  const i64 s = (i64)a + b;
  return s > 2147483647 ? 2147483647 : s < -2147483647 - 1 ? -2147483647 - 1 : (i32)s;
}

// Rock k of the six while its slot holds a live rock; null otherwise.
mobj_t* rock(i32 k) {
  if (k < 0 || k >= ROCKS) return nullptr;
  const i32 slot = ss_part_health[k];
  if (!mobj_slot_valid(slot)) return nullptr;
  mobj_t& r = s_mobj[slot];
  // The slot number is only remembered, so state and type are checked on every use; a slot that
  // has since been given to another kind of object is not mistaken for a rock.
  return r.state > 0 && r.type == MOBJ_TYPE_SERRAKAR_ROCK ? &r : nullptr;
}

// The rock that carries the warrior (the last of the six whose vx is set); -1 none.
i32 warrior_rock() {
  i32 at = -1;
  for (i32 k = 0; k < ROCKS; ++k) {
    if (const mobj_t* r = rock(k); r && r->vx != 0) at = k;
  }
  return at;
}

// Clears the flag on every live rock, after which warrior_rock() gives -1 and warrior() does
// nothing until warrior_arrives() is called.
void warrior_leaves() {
  for (i32 k = 0; k < ROCKS; ++k) {
    if (mobj_t* r = rock(k)) r->vx = 0;
  }
}

void warrior_arrives(i32 k) {
  // Clearing all the rocks first keeps him on one rock at most. If rock k is no longer live, he
  // ends up on none.
  warrior_leaves();
  if (mobj_t* r = rock(k)) {
    r->vx = 1.0f;
    // warrior() returns early while this is nonzero, so he can't be hit just after landing.
    r->misc6 = ARRIVAL_FRAMES;
  }
}

// vr is the shield's strength and tr the frames left of the weakened window. Both are tested,
// because the shield counts as down for the whole window whatever vr holds.
bool shield_up(const mobj_t& m) { return m.vr > 0 && m.tr <= 0; }
bool opening_over() { return ss_player_aux[0] >= 1.0f; }

void set_attack(machine_fields_t& f, i32 attack) {
  f.attack = attack;
  // The counters must restart with each attack. Missile bits left over in count_a or count_b, for
  // instance, would keep the next volley from launching those missiles.
  f.counter = f.count_a = f.count_b = 0;
  if (attack == WEAKENED) sound_play_by_name("sfx_boss_qr_roar_short", nullptr);
}

void fire_particle(f32 x, f32 y, f32 z, f32 vx, f32 vz, i32 state, i32 age, f32 angle) {
  const i32 b = bullet_fire(BULLET_COLUMN_TINTED, angle, x, y, z, vx, 0, vz, 1.0f, -1);
  // A negative result means no particle was made, so it must not be used as an index.
  if (b < 0) return;
  s_bullets[b].state = state;
  s_bullets[b].age = age;
}

// Four fire particles flung up where a missile or a blast ends.
void four_fires(f32 x, f32 y, f32 z) {
  for (i32 k = 0; k < 4; ++k) {
    // Random numbers are drawn into locals before the call. C++ doesn't fix the order in which
    // arguments are evaluated, so draws made inside an argument list could be dealt out
    // differently from one compiler to another.
    const f32 a = game_randf();
    const i32 age = game_rand() % 15;
    fire_particle(x, y, z, 10 + 10 * a, 0, 2, age, 0);
  }
}

void ring_of_fire(i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz) {
  mobj_spawn(TYPE_RING_OF_FIRE, health, x, y, z, vx, vy, vz, 0);
}

// The sign points from the impact towards the vehicle: negative when the vehicle is at the smaller
// x, positive otherwise, including when both are equal.
f32 side_of(const trovak_t& t, f32 x) { return t.x < x ? -2.0f : 2.0f; }

// The set-up frame: health and shield, the stop line, the players brought
// to the start, the rocks, the ring respawner, the lock-on marker, the far
// rock and the trees of the beach.
void set_up(mobj_t& m, machine_fields_t& f, f32 full) {
  m.health = (i32)full;
  m.vr = SHIELD_FULL;
  // Set before the spawns below, several of which are placed by it.
  ss_y_stop = m.y + 1000;
  // Keeps the machine's x at set-up as the middle of the arena. The sea, the waves and the tail
  // blasts are centred on it, and a finger missile compares its x with it to tell which hand threw
  // it.
  boss_sweep_t = m.x;
  m.tr = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active) s_trovak[k].y = START_Y;
  }
  s_mcam[0].y = START_Y + 800;
  mobj_spawn(MOBJ_TYPE_REMOVE_SPRITES, 0, 0, ss_y_stop, 0, 0, ss_y_stop - 6000, 0, 0);
  const struct {
    f32 dx, dy, z, r;
  } places[ROCKS] = {{-1500, 0, 0, 4.0f},  {1200, 200, 0, 3.0f}, {-1100, -1000, 0, 4.0f},
                     {1500, -700, 0, 6.0f}, {900, -800, 0, 4.5f}, {-700, 300, 30, 2.5f}};
  for (i32 k = 0; k < ROCKS; ++k) {
    // The warrior starts on the first rock.
    ss_part_health[k] = mobj_spawn(MOBJ_TYPE_SERRAKAR_ROCK, k == 0 ? 1 : 0, m.x + places[k].dx, m.y + places[k].dy,
                                   places[k].z, k == 0 ? 1.0f : 0.0f, 0, 0, places[k].r);
  }
  sound_play_by_name("sfx_green_vigilor_flute", nullptr);
  ss_xlimit_min = m.x - 1200;
  ss_xlimit_max = m.x + 1200;
  mobj_spawn(MOBJ_TYPE_OLM_RING_RESPAWNER, 1, 800, ss_y_stop, -1000, 0, 0, 0, 1.0f);
  ss_part_health[SHIELD_FLASH] = 0;
  f.marker = mobj_spawn(MOBJ_TYPE_TARGET_POSITION, 1, m.tx, m.ty, m.tz, 0, 0, 0, 0);
  // 1 stands for an opening that isn't running; approach() sets it to 0 to start the fly-over.
  ss_player_aux[0] = 1.0f;
  ss_active_cam_index = 1;
  f.volley = 0;
  // This rock's slot isn't stored in ss_part_health, so rock() never returns it and the warrior
  // can't be sent there.
  mobj_spawn(MOBJ_TYPE_SERRAKAR_ROCK, 1, m.x - 5000, m.y - 600, 0, 0, 0, 0, 13.0f);
  // A full pool refuses the trees it has no room for; the numbers are drawn all the same.
  for (i32 k = 0; k < TREES; ++k) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(MOBJ_TYPE_OLM_BEACH_TREE, 0, -1200 + 4000 * a, m.y + 2000 + 1800 * b, 0, 0, 2.0f, 0, 0);
  }
  m.state = WAITING;
}

// The leader within reach: the opening's look, then the fight.
void approach(mobj_t& m, const ss_point3_t& leader) {
  if (!(leader.y < m.y + TRIGGER_REACH)) return;
  // This block runs once, on the step from WAITING to OPENING. The next frame with the leader in
  // reach takes OPENING to FIGHT, so the look is in place before the fly-over begins.
  if (m.state == WAITING) {
    ss_player_aux[0] = 0;
    ss_active_cam_index = 0;
    ss_background_sprite = sprite("backgrounds/skarn_bkg_a");
    ss_level_color = rgba(185, 171, 168, 255);
    ss_overlay_from_level_color();
    ss_fog_scale = 0.9f;
    ss_y_stop = m.y + 1000;
  }
  m.state += 1;
}

void boss_bar(mobj_t& m, f32 full) {
  if (shield_up(m)) {
    // The bar is 200 wide when full: a shield of 15 out of 30 draws 100. With the shield down and
    // no window running, neither bar is drawn.
    ss_boss_health_bar(200, 0, m.vr / SHIELD_FULL * 200, 250, 20, 0);
  } else if (m.tr > 0) {
    ss_boss_health_bar(200, 0, (f32)m.health / full * 200, 230, 24, 0);
  }
  // Regains 0.25 every tenth frame, so winning back the 10 lost to one hit takes about 400 frames.
  // It stops during the weakened window, whose end sets the shield to full anyway.
  if (m.tr <= 0 && m.vr < SHIELD_FULL && s_game.frame % 10 == 0) m.vr = fminf(m.vr + 0.25f, SHIELD_FULL);
}

void explosion_shot(f32 x, f32 y, f32 z, f32 param) {
  const f32 a = game_randf(), b = game_randf();
  bullet_fire(BULLET_EXPLOSION, 0, x - 20 + 40 * a, y + 12, z - 20 + 40 * b, 0, 0, 0, param, -1);
}

// The warrior on his rock: the marker follows him, and a hit costs the shield
// 10 and sends him to another rock, or, at 0, opens the weakened window.
void warrior(mobj_t& m, machine_fields_t& f) {
  const i32 at = warrior_rock();
  if (at < 0 || !shield_up(m)) return;
  // Safe to dereference, as warrior_rock() has just found this rock live.
  const mobj_t& r = *rock(at);
  if (r.misc6 != 0) return;
  const f32 wx = r.tx, wy = r.ty, wz = r.tz + 120;
  if (mobj_slot_valid(f.marker) && s_mobj[f.marker].state > 0 && s_mobj[f.marker].type == MOBJ_TYPE_TARGET_POSITION) {
    mobj_t& marker = s_mobj[f.marker];
    marker.x = wx, marker.y = wy, marker.z = wz;
  }
  // The shot test runs only when no missile has hit, so a frame costs the shield one hit at most.
  if (!mobj_hit_by_bullets(OBJ_FILTER_MISSILE, wx, wy, wz, 68, 16, 109.25f, WARRIOR_BOX) &&
      !mobj_hit_by_bullets(OBJ_FILTER_SHOT, wx, wy, wz, 68, 16, 109.25f, WARRIOR_BOX)) {
    return;
  }
  for (i32 k = 0; k < 2; ++k) {
    const f32 turn = ss_random_quarter_turn();
    const f32 a = game_randf(), b = game_randf(), c = game_randf();
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, ss_hit_x - 10 + 20 * a, ss_hit_y + 4, ss_hit_z - 20 + 40 * b, 0, 0, 0,
                0.25f + 0.35f * c, -1);
  }
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1.0f);
  m.vr -= 10;
  if (m.vr > 0) {
    sound_play_by_name("sfx_boss_qr_green_teleport", nullptr);
    sound_play_by_name(game_rand() % 2 == 0 ? "vo_hurt_green" : "vo_losing_green", nullptr);
    i32 next = game_rand() % ROCKS;
    // Moves on by one when the draw is the rock he already stands on, so he always changes place:
    // on rock 5, a draw of 5 becomes 0.
    if (next == at) next = (next + 1) % ROCKS;
    warrior_arrives(next);
  } else {
    m.vr = 0;
    // With vr at 0 and tr running, shield_up() turns false. choose_attack() comes later in the
    // same frame and switches to the weakened pose at once.
    m.tr = WEAKENED_FRAMES;
    warrior_leaves();
  }
}

// The opening fly-over: camera 1 sweeps from the warrior's rock past the
// machine down to the players, who are held back meanwhile.
void fly_over(mobj_t& m, machine_fields_t& f) {
  // A reference to the shared progress value, so the steps made here last between frames and
  // opening_over() sees them.
  f32& p = ss_player_aux[0];
  if (!(p < 1.0f)) {
    // Once the opening is over, the height override built up below fades by 0.8 percent a frame,
    // halving in about 86 frames.
    ss_cam_override_z *= 0.992f;
    return;
  }
  mcam_t& cam0 = s_mcam[0];
  mcam_t& cam1 = s_mcam[1];
  ss_active_cam_index = p == 0 ? 1 : 0;
  // The fly-over lasts about 667 frames. The last step can pass 1, hence the fminf() on the next
  // line.
  p += 0.0015f;
  const f32 fo = ss_smoothstep(0, 1, fminf(p, 1.0f));
  const mobj_t* first = rock(0);
  // If the first rock is gone, the path starts from the place set_up() gave it.
  const ss_point3_t r0 = first ? ss_point3_t{first->x, first->y, first->z} : ss_point3_t{m.x - 1500, m.y, 0};
  const ss_point3_t p0 = {r0.x - 1207.483f, r0.y + 612.394f, r0.z - 500};
  const ss_point3_t p1 = {m.x + 1892.7f, m.y - 1392.032f, m.z - 550};
  ss_point3_t p2 = {800, 27800, cam0.z};
  // In the second half the path's end slides from its fixed spot to camera 0's position, so at the
  // finish camera 1 coincides with camera 0 and handing over makes no jump.
  if (fo > 0.5f) {
    const f32 t = (fo - 0.5f) * 2;
    p2.x += (cam0.x - p2.x) * t;
    p2.y += (cam0.y - p2.y) * t;
  }
  ss_point3_t at;
  ss_bezier2(&at, &p0, &p1, &p2, fo);
  cam1.x = at.x, cam1.y = at.y, cam1.z = at.z;
  // Pushes the vehicles back along y until three quarters of the eased progress. The count is
  // checked so that no average is taken over zero vehicles.
  if (fo < 0.75f) {
    for (trovak_t& t : s_trovak) t.y += 6.5f;
    if (trovak_count_active() > 0) cam0.x = trovak_average_x();
  }
  // volley makes this happen once. The progress stays above 0.21 from here on, so without the flag
  // set_attack() would zero the counter every frame and the volley would never get going.
  if (fo >= 0.21f && f.volley == 0) {
    f.volley = 1;
    set_attack(f, MISSILES);
  }
  if (fo >= 0.5f) ss_cam_override_z = ss_smoothstep(0, 400, (fo - 0.5f) * 2);
  cam1.r = ss_smoothstep(0, cam0.r, fo);
  cam1.hbend = cam0.hbend;
  cam1.vbend = cam0.vbend;
  cam1.offset_pitch = cam0.offset_pitch;
  cam1.offset_z = cam0.offset_z;
  cam1.pitch = cam0.pitch;
  if (p >= 1.0f) {
    ss_active_cam_index = 0;
    cam1.x = cam1.y = cam1.z = 0;
  }
}

// Which attack runs: the weakened window overrides, then the taunt when it
// ends; otherwise a fresh draw every 250 frames while the players wait at the stop line.
void choose_attack(mobj_t& m, machine_fields_t& f, const ss_point3_t& leader) {
  const u32 frame = s_game.frame;
  if (m.tr > 0) {
    // A flinch is allowed to play inside the window. When it ends it leaves IDLE, and the next
    // frame comes back here to resume the weakened pose.
    if (f.attack != FLINCH && f.attack != WEAKENED) set_attack(f, WEAKENED);
    m.tr -= 1;
    if (m.tr <= 0) {
      m.tr = 0;
      // The window ends with the warrior back on a rock and the shield full before machine_hits()
      // runs, so a shot landing on this very frame already meets the shield.
      warrior_arrives(game_rand() % ROCKS);
      m.vr = SHIELD_FULL;
      sound_play_by_name("sfx_boss_qr_roar_short", nullptr);
      set_attack(f, TAUNT);
    }
  } else {
    // The test passes on frames 100, 350, 600 and so on, with the leader within 10 of the stop
    // line. A draw of 0 gives the tail slide, 1 the laser, 2 the missiles, and it replaces
    // whatever attack is running.
    if (frame % 250 == 100 && fabsf(leader.y - ss_y_stop) < 10) set_attack(f, game_rand() % 3 + 5);
    if (f.attack == IDLE && !(m.vr > 0)) set_attack(f, WEAKENED);
  }
  if (frame % 40 == 0) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(TYPE_WATER_WAVE, 0, boss_sweep_t - 3000 + 6000 * a, ss_y_stop - 4000 * b, 0, 0, 0, 0, 0);
  }
}

// A counter that advances every `every` frames; true on the frame it does.
bool step_every(i32& counter, u32 every) {
  // Steps follow the global frame number, not the attack's start, so the first may come early:
  // with `every` at 4, an attack begun on frame 102 steps on frame 104. `every` must not be 0.
  if (s_game.frame % every != 0) return false;
  counter = add_sat(counter, 1);
  return true;
}

void flare(f32 x, f32 y, f32 z, u32 colour) {
  // The size swings between 800 and -800 about every 12.6 frames, passing through zero, which
  // makes the flare pulse.
  const f32 s = 800 * cosf((f32)s_game.frame / 2);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("vfx/flare"), 1, 0, x, y, z, s / 2, s / 2, s, s, colour, 3, 0, 0, -1);
}

void laser_beam(mobj_t& m, machine_fields_t& f) {
  flare(m.x + 20, m.y + 1, m.z - 460, rgba(250, 30, 30, 255));
  const ss_point3_t mouth = {m.x + 20, m.y + 1, m.z - 460};
  // The far end rests at height 0, eases out from the mouth to the stop line over 40 frames, and
  // swings up to 2000 to either side of the machine.
  const ss_point3_t end = {m.x + 2000 * cosf(f.phase), ss_ease_out(m.y + 1, ss_y_stop, f.reach), 0};
  f.reach = fminf(f.reach + 0.025f, 1.0f);
  f.phase += 0.00002f;
  const i32 dark = sprite("circle_2");
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  for (i32 k = 0; k < BEAM_POINTS; ++k) {
    const f32 t = (f32)k / (f32)BEAM_POINTS;
    const ss_point3_t p = {ss_lerp(mouth.x, end.x, t), ss_lerp(mouth.y, end.y, t), ss_lerp(mouth.z, end.z, t)};
    const f32 s = 80 * (1 + 0.5f * sinf(f.phase + (f32)k / 10));
    ss_draw_scaled_sprite(ss_sprite_bank, dark, 1, 0, p.x, p.y, p.z, s / 2, s / 2, s, s, rgba(95, 5, 5, 255), 3, 0,
                          0, -1);
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, p.x, p.y, p.z, 0.35f * s, 0.35f * s, 0.7f * s, 0.7f * s,
                          rgba(255, 55, 55, 255), 3, 0, 0, -1);
    // Only the part of the beam near the ground throws fire. With the machine at z 0 the mouth is
    // at -460, so that is points 141 to 179.
    if (p.z > -100) {
      const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf();
      const i32 age = game_rand() % 55;
      const f32 angle = game_rand() % 2 == 0 ? 3.14f : 0;
      fire_particle(p.x - 70 + 140 * a, p.y - 20 + 140 * b, fabsf(p.z) / 3 - 120 + 40 * c, -50, 26 + 81.25f * d, 3,
                    age, angle);
    }
    for (i32 v = 0; v < TROVAK_SLOTS; ++v) {
      trovak_t& t = s_trovak[v];
      if (!t.active || t.inv != 0) continue;
      if (fabsf(t.x - p.x) < 80 && fabsf(t.y - p.y) < 80 && fabsf(t.z + t.mj + t.vz - p.z) < 155) {
        trovak_spawn_hit(v, 16.6667f, side_of(t, p.x), 0);
        // Neighbouring points of the beam overlap the same vehicle. Setting inv makes the test
        // above skip it for the remaining points, so one pass of the beam deals one hit.
        t.inv = 40;
      }
    }
  }
}

void laser(mobj_t& m, machine_fields_t& f) {
  const bool stepped = step_every(f.counter, 4);
  // Falls back to 20, past the charge-up and its sounds, so the beam keeps burning until another
  // attack takes over. Drawn on frame 100, the laser reaches 20 and starts its beam on frame 176.
  if (f.counter > 74) f.counter = 20;
  // The counter holds each value for four frames; `stepped` is true on the first of them, so the
  // roar isn't started four times.
  if (stepped && f.counter == 18) sound_play_by_name("sfx_boss_qr_roar_med", nullptr);
  // A negative voice means no loop is playing. The behaviour releases the voice as soon as the
  // attack is no longer LASER.
  if (stepped && f.counter == 19 && ss_flyer_laser_voice < 0) {
    sound_play_by_name("sfx_boss_qr_laser_start", nullptr);
    ss_flyer_laser_voice = ss_sound_loop_channel("sfx_boss_qr_laser_loop");
  }
  if (f.counter < 12 && s_game.frame % 2 == 0) {
    mobj_spawn(MOBJ_TYPE_SKARN_ENERGIZE, 0, m.x - 5, m.y + 1, m.z - 325, 0, 0, 0, 0);
  }
  if (f.counter >= 20) laser_beam(m, f);
}

void missiles(mobj_t& m, machine_fields_t& f) {
  // The counter stops at 80, the last of the run's 81 images, and the pose is held there until
  // another attack is chosen.
  if (f.counter < 80 && step_every(f.counter, 4) && f.counter == 35) {
    sound_play_by_name("sfx_boss_qr_roar_short", nullptr);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_BLANK), 1, 0, m.x, m.y, m.z, 5, 5, 10, 10,
                        rgba(255, 35, 255, 255), 3, 0, 0, 0);
  // Eleven missiles a hand, with n passed on as the missile's health to pick its landing place.
  // The first hand launches from counter 15 to 45 and the second from 19 to 49, one every 3
  // counts.
  for (i32 n = -3; n <= 7; ++n) {
    const u32 bit = 1u << (n + 3);
    // The bit is needed because the counter stays at or above the threshold on later frames;
    // without it each missile would be launched again every frame.
    if (f.counter >= 15 + 3 * (n + 3) && !((u32)f.count_a & bit)) {
      f.count_a = (i32)((u32)f.count_a | bit);
      mobj_spawn(MOBJ_TYPE_FINGER_MISSILE, n, m.x - 212.3875f, m.y + 9.3275f, m.z - 702.61426f, 0, 0, 0, 0);
    }
    if (f.counter >= 19 + 3 * (n + 3) && !((u32)f.count_b & bit)) {
      f.count_b = (i32)((u32)f.count_b | bit);
      mobj_spawn(MOBJ_TYPE_FINGER_MISSILE, n, m.x + 200.6225f, m.y + 9.3275f, m.z - 702.61426f, 0, 0, 0, 0);
    }
  }
}

void tail_slide(mobj_t& m, machine_fields_t& f) {
  const f32 gx = m.x + 77.44f, gy = m.y + 5, gz = m.z - 461.12f;
  for (i32 k = 0; k < 3; ++k) flare(gx, gy, gz, rgba(30, 230, 250, 255));
  if (f.counter % 10 == 0 && f.count_a < 9) {
    // n runs from -4 to 4, so the nine blasts land from 1600 on one side of the centre to 1600 on
    // the other, 400 apart. The aim point travels in the spawn's velocity fields.
    const f32 n = (f32)(f.count_a - 4);
    mobj_spawn(MOBJ_TYPE_SERRAKAR_TAIL_BLAST, 0, gx, gy, gz, boss_sweep_t + 400 * n, ss_y_stop + 5, 0, 0);
    f.count_a += 1;
  }
  f.counter = add_sat(f.counter, 1);
  if (f.count_a >= 9) set_attack(f, IDLE);
}

void weakened(mobj_t& m, machine_fields_t& f) {
  const u32 frame = s_game.frame;
  // The explosions last 120 frames. A flinch inside the window brings set_attack() round again,
  // which zeroes count_a and starts them afresh.
  if (f.count_a < 120) {
    f.count_a += 1;
    if (frame % 2 == 0) {
      const f32 a = game_randf(), b = game_randf(), c = game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x - 180 + 360 * a, m.y + 4, m.z - 20 - 640 * b, 0, 0, 0,
                  0.45f + 0.45f * c, -1);
    }
    if (frame % 4 == 0 && game_rand() % 2 == 0) {
      const f32 a = game_randf(), b = game_randf();
      mobj_spawn(TYPE_SPARK_GENERATOR, 5, m.x - 120 + 240 * a, m.y + 10, m.z - 20 - 600 * b, 0, 0, 0, 0);
    }
  }
}

struct look_t {
  i32 image;
  // Scales both the drawn sprite and the box machine_hits() tests, so the target keeps pace with
  // the picture.
  f32 factor;
};

// The attack's behaviour for this frame and the image it shows.
look_t attack(mobj_t& m, machine_fields_t& f) {
  const u32 frame = s_game.frame;
  switch (f.attack) {
    case FLINCH: {
      const i32 image = run_frame("bosses/serrakar/P_Skarn_LaserBlast/P_Skarn_LaserBlast_0000", f.counter, 119);
      // Loops over images 13 to 22 for as long as the flinch lasts. Each new hit puts flinch back
      // to 20, so it ends 20 frames after the last one.
      if (step_every(f.counter, 3) && f.counter > 22) f.counter = 13;
      f.flinch = add_sat(f.flinch, -1);
      if (f.flinch <= 0) set_attack(f, IDLE);
      return {image, 1.22f};
    }
    case RUN_CHARGE: {
      const i32 image = run_frame("bosses/serrakar/Skarn_RunCharge/Skarn_RunCharge_0001", (f.counter / 3) % 16, 16);
      f.counter = add_sat(f.counter, 1);
      m.y += 10;
      if (m.y + 300 > ss_y_stop) set_attack(f, LUNGE);
      return {image, 1.22f};
    }
    case LUNGE: {
      const i32 image =
          run_frame("bosses/serrakar/Skarn_LungeForwardLash_L/Skarn_LungeForwardLash_L_0001", f.counter / 3, 44);
      if (f.counter < 3 * 44) f.counter += 1;
      return {image, 1.22f};
    }
    case TAIL_SLIDE: {
      const i32 image =
          run_frame("bosses/serrakar/Skarn_KnockBackSlide/Skarn_KnockBackSlide_0001", (f.counter / 8) % 10, 10);
      // Called after the image is picked, because the ninth blast makes it zero the counter.
      tail_slide(m, f);
      return {image, 1.1f};
    }
    case LASER: {
      laser(m, f);
      return {run_frame("bosses/serrakar/P_Skarn_LaserBlast/P_Skarn_LaserBlast_0000", 11 + f.counter, 119), 1.22f};
    }
    case MISSILES: {
      missiles(m, f);
      return {run_frame("bosses/serrakar/P_Skarn_LaunchMissiles/P_Skarn_LaunchMissiles_0000", f.counter, 81), 1.22f};
    }
    case WEAKENED: {
      weakened(m, f);
      return {run_frame("bosses/serrakar/QR_weakened/QR_weakened_0001", (i32)((frame / 3) % 60), 60), 1.22f};
    }
    case TAUNT: {
      const i32 image = run_frame("bosses/serrakar/QR_Taunt/qr_taunt_0001", f.counter / 2, 42);
      const f32 w = 490 * 3.25f * 1.22f;
      if (f.counter < 30 && frame % 3 == 0) {
        // The afterimage gets the current image in health, its anchor in vx and vy, and its size
        // in vz and r; mobj_skarn_powerup reads them back from there.
        mobj_spawn(MOBJ_TYPE_SKARN_POWERUP, image, m.x, m.y, m.z, w / 2, 330.75f * 3.25f * 1.22f, w, w);
      }
      f.counter = add_sat(f.counter, 1);
      m.tr = 0;
      if (f.counter / 2 > 40) set_attack(f, IDLE);
      return {image, 1.22f};
    }
    default: {
      // Sways between images 108 and 118 of the 119-image run, one full swing in about 126 frames.
      const i32 k = 113 + (i32)(5 * cosf((f32)frame / 20));
      return {run_frame("bosses/serrakar/P_Skarn_LaserBlast/P_Skarn_LaserBlast_0000", k, 119), 1.22f};
    }
  }
}

// Converting a float beyond the i32 range is undefined, and the damage grows without limit as
// player_scale nears 0. The cap is the largest float below 2 to the power 31.
f32 round_damage(f32 d) { return fminf(roundf(d), 2147483520.0f); }

// Shots on the machine: sparks off the shield while it holds; damage, points
// and a flinch while it is down.
void machine_hits(mobj_t& m, machine_fields_t& f, f32 factor, f32 unit) {
  // A quarter of the drawn width: about 486 at factor 1.22, and about 438 in the tail slide's 1.1,
  // which gives a smaller box.
  const f32 q = 490 * 3.25f * factor / 4;
  if (!shield_up(m) && opening_over()) ss_draw_hit_indicator(m.x, m.y, m.z - 700, -10);
  i32 filter = -1;
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z - 400, 0.55f * q, 55, 0.75f * q, MACHINE_BOX)) {
    filter = OBJ_FILTER_MISSILE;
  } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - 0.75f * q, 0.55f * q, 55, 0.75f * q,
                                 MACHINE_BOX)) {
    filter = OBJ_FILTER_SHOT;
  }
  if (filter < 0) return;
  if (shield_up(m)) {
    sound_play_by_name("sfx_time_device_spark", nullptr);
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 10, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 0);
    ss_part_health[SHIELD_FLASH] = SHIELD_FLASH_FRAMES;
    explosion_shot(ss_hit_x, ss_hit_y, ss_hit_z, 1.0f);
    return;
  }
  i32 points = 50;
  f32 damage = unit;
  // With player_scale at 1 a missile takes 216 health, a plain shot 72, and a shot with
  // ss_hit_damage of 1 takes 36 for half the points.
  if (filter == OBJ_FILTER_MISSILE) {
    damage = 3 * unit;
  } else if (ss_hit_damage == 1) {
    damage = unit / 2;
    points = 25;
  }
  m.health = add_sat(m.health, -(i32)round_damage(damage));
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1.0f);
  // Any attack is cut short by this. The counter restarts only for a fresh flinch, so steady fire
  // prolongs the animation instead of freezing it on its first image.
  if (f.attack != FLINCH) {
    f.attack = FLINCH;
    f.counter = 0;
  }
  f.flinch = 20;
  explosion_shot(ss_hit_x, ss_hit_y, ss_hit_z, 6.0f);
}

void draw_machine(const mobj_t& m, const look_t& look) {
  const f32 w = 490 * 3.25f * look.factor;
  ss_draw_scaled_sprite(ss_sprite_bank, look.image, 1, 0, m.x, m.y, m.z, w / 2, 330.75f * 3.25f * look.factor, w, w,
                        WHITE, 12, 0, 0, 0);
  i32& flash = ss_part_health[SHIELD_FLASH];
  if (flash > SHIELD_FLASH_FRAMES) flash = SHIELD_FLASH_FRAMES;
  if (flash > 0) {
    const f32 k = (f32)flash / (f32)SHIELD_FLASH_FRAMES;
    // Fades with the frames left: 16 gives (60, 127, 60) and 8 gives (30, 63, 30).
    const u32 colour = rgba((u32)(i32)(120 * k) / 2, (u32)(i32)(255 * k) / 2, (u32)(i32)(120 * k) / 2, 255);
    ss_draw_scaled_sprite(ss_sprite_bank, sprite("bosses/serrakar/qr_shield"), 1, 0, m.x, m.y, m.z - 350, 512, 512,
                          1024, 1024, colour, 3, 0, 0, -10);
    // Counted down after drawing, so a hit registered earlier in the frame shows at full strength
    // and the flash lasts 16 frames.
    flash -= 1;
  }
}

// The sea before the machine: strips scrolling towards the players on a swell.
void sea(machine_fields_t& f) {
  if (f.sea_index < 0 || f.sea_index >= SEA_INDEX_WRAP) f.sea_index = 0;
  // Written as a negated range so that a NaN, which fails every comparison, is reset as well.
  if (!(f.sea_scroll >= 0 && f.sea_scroll <= 24)) f.sea_scroll = 0;
  f.sea_scroll += 2;
  if (f.sea_scroll > 24) {
    f.sea_scroll -= 24;
    // When the scroll drops by 24, each strip's place is taken by the next k. Lowering the index
    // by one keeps the same image at the same spot, so the water glides instead of jumping every
    // 12 frames.
    f.sea_index = f.sea_index == 0 ? SEA_INDEX_WRAP - 1 : f.sea_index - 1;
  }
  f.phase += 0.05f;
  const i32 water = sprite("water/water_01");
  const f32 from = ss_y_stop - 4000, to = ss_y_stop + 300;
  i32 k = 0;
  // The 4300 units from end to end take 179 or 180 strips, so the limit of 200 is only a backstop.
  for (f32 y = from + f.sea_scroll; y < to && k < 200; y += 24, ++k) {
    const f32 e = ss_ease_in(0, 1, (y - from) / (to - from));
    // e grows towards the players, so the swell is flat at the far edge and at the near one ranges
    // from -10 to -170. The shade below follows the height, reaching full brightness at 100.
    const f32 h = -10 - (80 + 80 * cosf(y / 80 - f.phase)) * e;
    const f32 width = 11968 + 2400 * sinf(y / 1000 + f.phase / 10);
    const u32 shade = (u32)fminf(55 + fabsf(2 * h), 255);
    const i32 image = water < 0 ? -1 : water + (f.sea_index + k) % 9;
    ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, boss_sweep_t, y, h, width / 2, 50, width, 50,
                          rgba(shade, shade, 200, 255), 13, 0, 0, fabsf(y - ss_y_stop) < 60 ? -80 : 0);
  }
}

// Spray thrown up by the vehicles still driving through the shallows.
void spray() {
  const u32 frame = s_game.frame;
  const i32 smoke = sprite("vfx/smoke_03");
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active || t.z < 0 || !(t.y < ss_y_stop + 300)) continue;
    for (i32 j = 0; j < 8; ++j) {
      const f32 a = game_randf(), b = game_randf(), c = game_randf();
      const i32 image = smoke < 0 ? -1 : smoke + (i32)((frame + 20 * (u32)j + 345 * (u32)k) % 10);
      ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, t.x - 50 + 100 * a, t.y - 6 + 20 * b, -50 - 20 * c, 45, 45,
                            90, 90, WHITE, 13, 0, 0, -40);
    }
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_trovak_serrakar_spawn) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (trovak_leader_pos().y < m.y + TRIGGER_REACH) {
    // The slot changes type in place, so the machine takes over the placed object's position;
    // SETUP makes its first run call set_up().
    m.type = MOBJ_TYPE_TROVAK_SERRAKAR;
    m.state = SETUP;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_serrakar) {
  (void)camera;
  mobj_t& m = s_mobj[slot];
  machine_fields_t f(m);
  // Written on every run before the state is looked at, so the narrower limits from set_up() last
  // only until the machine's next run.
  ss_xlimit_min = -600.0f;
  ss_xlimit_max = 2800.0f;
  // 12000 at difficulty 0, 13200 at difficulty 2. Passed on to both set_up() and boss_bar(), so
  // the bar is measured against the health the machine started with.
  const f32 full = 12000 + 600 * (f32)difficulty;
  // The finger missiles look the machine up through this to aim around its current x.
  ss_boss_slot = slot;
  const f32 unit = 72 / player_scale;
  if (m.state == SETUP) {
    set_up(m, f, full);
    return true;
  }
  const ss_point3_t leader = trovak_leader_pos();
  // approach() may raise the state to FIGHT, and the test below then starts the fight in this same
  // frame.
  if (m.state == WAITING || m.state == OPENING) approach(m, leader);
  look_t look = {run_frame("bosses/serrakar/P_Skarn_LaserBlast/P_Skarn_LaserBlast_0000", 113, 119), 1.22f};
  if (m.state >= FIGHT) {
    boss_bar(m, full);
    // The order matters: warrior() may empty the shield, choose_attack() turns that into the
    // weakened pose, attack() plays it, and machine_hits() needs the factor attack() returned.
    warrior(m, f);
    fly_over(m, f);
    choose_attack(m, f, leader);
    look = attack(m, f);
    // Checked every frame rather than at the laser's end, since a flinch, the weakened window or a
    // new draw can each cut the laser off.
    if (f.attack != LASER) ss_loop_channel_release(&ss_flyer_laser_voice);
    machine_hits(m, f, look.factor, unit);
  }
  draw_machine(m, look);
  sea(f);
  mcam_t& act = s_mcam[mcam_active_index()];
  // Set after fly_over(), which copies camera 0's pitch offset and bend into camera 1, so these
  // values win on whichever camera is active.
  act.offset_pitch = -20;
  act.vbend = -79;
  spray();
  // Defeat needs health below 0. The machine stays until ss_leave_stage() returns true, and it is
  // asked again every frame until then.
  if (m.health < 0 && ss_leave_stage()) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_finger_missile) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Start in tx, ty, tz; control point in vx, vy, vz; end in vr (x) and tr
  // (y, the end height is 0); progress in fmisc2 at fmisc3 a frame.
  if (m.state == 1) {
    m.state = 2;
    const f32 a = game_randf(), b = game_randf(), c = game_randf();
    // Each missile gets its own speed, taking roughly 97 to 125 frames, so a volley doesn't land
    // in step.
    m.fmisc3 = 0.008f + 0.0023f * a;
    m.fmisc2 = 0;
    m.tx = m.x, m.ty = m.y, m.tz = m.z;
    const mobj_t* boss = mobj_at(ss_boss_slot);
    // If the machine is gone or its slot holds something else, the missile's own x stands in as
    // the centre of the landing pattern.
    const bool live = boss->state > 0 && boss->type == MOBJ_TYPE_TROVAK_SERRAKAR;
    const f32 bx = live ? boss->x : m.x;
    const f32 n = (f32)m.health;
    const bool right = m.x > boss_sweep_t;
    // With n from -3 to 7, one hand lands from 2625 down to -2375 around the machine and the other
    // from -2625 up to 2375. The two sets interleave, so together they cover the stop line every
    // 250.
    m.vr = right ? bx + (2.5f - (5 - n)) * 500 + 125 : bx + (2.5f - n) * 500 - 125;
    m.tr = ss_y_stop;
    const f32 mid = right ? (m.vr + m.x) / 2 + 1000 : (m.vr + m.x) / 2;
    m.vx = mid - 750 - 500 * b;
    m.vy = m.y - 100;
    m.vz = m.z - 1300 + 500 * c;
    sound_play_by_name("sfx_boss_qr_missiles_far", nullptr);
  }
  const ss_point3_t start = {m.tx, m.ty, m.tz}, control = {m.vx, m.vy, m.vz}, end = {m.vr, m.tr, 0};
  if (m.fmisc2 > 1.0f) {
    for (i32 k = 0; k < 4; ++k) {
      const f32 a = game_randf(), b = game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x + (k % 2 == 0 ? -30.0f : 30.0f), m.y - 10 + 30 * a, -110 + 60 * b, 0,
                  0, 0, 0.35f, -1);
    }
    four_fires(m.x, m.y, m.z);
    mobj_clear(slot);
    return true;
  }
  ss_point3_t p;
  ss_bezier2(&p, &start, &control, &end, m.fmisc2);
  m.x = p.x, m.y = p.y, m.z = p.z;
  // Two puffs a frame, the second about half a step ahead, so the trail has no gaps at the
  // missile's speed.
  for (const f32 t : {m.fmisc2, m.fmisc2 + 0.005f}) {
    ss_point3_t s;
    ss_bezier2(&s, &start, &control, &end, t);
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf();
    bullet_fire(BULLET_FIRE_ORANGE, 0, s.x - 10 + 20 * a, s.y - 10 + 20 * b, s.z - 10 + 20 * c, 0, 0, 0,
                0.1f + 0.1f * d, -1);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("vfx/pmissile_2"), 1, (f32)slot * 339 + m.r, m.x, m.y + 1, m.z, 25, 25,
                        50, 50, WHITE, 13, 0, 0, 0);
  m.r += 0.1f;
  m.fmisc2 += m.fmisc3;
  // Tested before the vehicles, so a missile shot down on this frame can't also hit one.
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 80, 32, 80, 0)) {
    bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 5.0f, -1);
    ring_of_fire(1, ss_hit_x, ss_hit_y, ss_hit_z, 26, 0.92f, 2.0f);
    if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, 150);
    sound_play_by_name("sfx_boss_qr_missile_explode", nullptr);
    mobj_clear(slot);
    return true;
  }
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    if (fabsf(t.x - m.x) < 65 && fabsf(t.y - m.y) < 56 && fabsf(t.z + t.mj + t.vz - m.z) < 55) {
      trovak_spawn_hit(k, 20, side_of(t, m.x), 0);
      bullet_fire(BULLET_EXPLOSION, 0, m.x, m.y + 20, m.z, 0, 0, 0, 1.0f, -1);
      ring_of_fire(1, m.x, m.y + 12, m.z, 26, 0.92f, 2.0f);
      mobj_clear(slot);
      return true;
    }
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_serrakar_tail_blast) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Start in tx, ty, tz, aim in vx, vy, vz, progress in fmisc2.
  if (m.state == 1) {
    m.state = 2;
    m.tx = m.x, m.ty = m.y, m.tz = m.z;
    m.fmisc2 = 0;
    sound_play_by_name("sfx_boss_qr_missile_fly", nullptr);
  }
  const f32 px = m.x, py = m.y, pz = m.z;
  // Reaches the aim in 34 frames; the cap makes the last position exactly the aim point.
  m.fmisc2 = fminf(m.fmisc2 + 0.03f, 1.0f);
  m.x = ss_lerp(m.tx, m.vx, m.fmisc2);
  m.y = ss_lerp(m.ty, m.vy, m.fmisc2);
  m.z = ss_lerp(m.tz, m.vz, m.fmisc2);
  m.r += 0.35f;
  // Adding the slot number keeps blasts in flight together from pulsing in unison.
  const f32 u = (f32)((u32)slot + s_game.frame) / 5;
  const f32 ax = 89.1f * (1 + 0.25f * cosf(u)), ay = 89.1f * (1 + 0.25f * sinf(u));
  const f32 w = 2 * ax, h = 178.2f * (1 + 0.25f * sinf(u));
  const i32 shot = sprite("vfx/turret_shot_1");
  ss_draw_scaled_sprite(ss_sprite_bank, shot, 1, m.r, m.x, m.y, m.z, ax, ay, w, h, WHITE, 13, 0, 0, 0);
  // The trail uses the image after this one. With the sprite missing, -1 + 1 would be image 0, so
  // no trail is spawned.
  if (shot >= 0) {
    const u32 grey = rgba(55, 55, 55, 255);
    mobj_spawn_sprite_trail(10, ss_sprite_bank, shot + 1, 1, m.r, m.x, m.y, m.z, 0.87f * ax, 0.87f * ay, 0.87f * w,
                            0.87f * h, grey, 3, 0, 0, 0, 0);
    // Fills the gap since the last frame at a quarter, half and three quarters of the way. It is
    // skipped on the first frame, when the progress is exactly 0.03.
    if (m.fmisc2 > 0.03f) {
      for (i32 k = 1; k <= 3; ++k) {
        const f32 t = (f32)k / 4;
        mobj_spawn_sprite_trail(10, ss_sprite_bank, shot + 1, 1, m.r, ss_lerp(px, m.x, t), ss_lerp(py, m.y, t),
                                ss_lerp(pz, m.z, t), 0.8f * ax, 0.8f * ay, 0.8f * w, 0.8f * h, grey, 3, 0, 0, 0, 0);
      }
    }
  }
  // A blast that has arrived skips the vehicle test, and the loop stops at the first vehicle
  // struck, so a blast hurts one vehicle at most.
  bool ends = m.fmisc2 >= 1.0f;
  for (i32 k = 0; k < TROVAK_SLOTS && !ends; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    if (fabsf(t.x - m.x) < 75 && fabsf(t.y - m.y) < 66 && fabsf(t.z + t.mj + t.vz - m.z) < 95) {
      trovak_spawn_hit(k, 10, side_of(t, m.x), 0);
      bullet_fire(BULLET_EXPLOSION, 0, m.x, m.y, m.z, 0, 0, 0, 1.0f, -1);
      ring_of_fire(1, m.x, m.y + 12, m.z, 26, 0.92f, 2.0f);
      ends = true;
    }
  }
  if (ends) {
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y + 10, 0, 0, 0, 0, 0.6f, -1);
    ring_of_fire(0, m.x, m.y, -40, 24, 0.86f, 4.8f);
    four_fires(m.x, m.y, m.z);
    mobj_clear(slot);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_skarn_energize) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // The centre in vx, vz, the start in tx, tz, progress in fmisc2.
  if (m.state == 1) {
    m.state = 2;
    // Starts the spark 120 to 400 from the centre in a random direction across x and z; it is
    // drawn inwards over 20 frames while shrinking to a third of its size.
    const f32 a = 6.28f * game_randf(), d = 120 + 280 * game_randf();
    m.vx = m.x, m.vz = m.z;
    m.tx = m.x + d * cosf(a);
    m.tz = m.z + d * sinf(a);
    m.fmisc2 = 0;
  }
  m.fmisc2 += 0.05f;
  if (m.fmisc2 > 1.0f) {
    mobj_clear(slot);
    return true;
  }
  m.x = ss_ease_out(m.tx, m.vx, m.fmisc2);
  m.z = ss_ease_out(m.tz, m.vz, m.fmisc2);
  const f32 g = ss_ease_out(3, 1, m.fmisc2);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y + 1, m.z, 10 * g, 10 * g, 20 * g,
                        20 * g, rgba(255, 55, 55, 255), 1, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_skarn_powerup) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // The growth in fmisc1, the age in misc5.
  if (m.state == 1) {
    m.state = 2;
    const i32 pick = game_rand() % 3;
    m.color = pick == 0 ? rgba(55, 255, 55, 255) : pick == 1 ? WHITE : rgba(255, 255, 0, 255);
    m.fmisc1 = 1.0f;
    m.misc5 = 0;
  }
  const f32 k = m.fmisc1;
  // Anchor and size are scaled by the same k, so the image grows about its anchor point instead of
  // drifting.
  ss_draw_scaled_sprite(ss_sprite_bank, m.health, 1, 0, m.x, m.y, m.z, m.vx * k, m.vy * k, m.vz * k, m.r * k, m.color,
                        14, 0, 0, 3);
  // Grows 5 percent a frame, so the last of its 60 drawings is about 17.8 times the original size.
  m.fmisc1 = k * 1.05f;
  m.misc5 += 1;
  if (m.misc5 >= 60) mobj_clear(slot);
  return true;
}
