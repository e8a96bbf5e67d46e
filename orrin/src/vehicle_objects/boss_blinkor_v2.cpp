// The cockpit boss fight (22, boss_blinkor_v2): the players box a giant boss
// from the colossar's cockpit. One of them is the pilot; the boss's health is
// a row of segments that landed punches fill, and a filled segment (or a
// pilot out of shields) hands the turn to the next player. With every
// segment filled the power sword's storm plays, the sword scene (336) hands
// over the sword, its strike starts the button mash, and the mash decides
// whether the boss is destroyed or gets away; either way the tally ends the
// stage.
//
// The record: misc1 (data0) the state of the previous frame, -1 to run the
// entry step again; misc2 (data1) the camera sequence, -1 none; misc7 (data9)
// its frame counter; fmisc1 (data4) the pilot's shields; fmisc2, fmisc3
// (data5, data6) blend parameters; misc6 (data8) the state's frame counter;
// misc5 (data7) the fist that landed this frame (1 left, 2 right); misc4 the
// finishing explosions' counter; misc3 set once the dragon's defeat has
// started its cutscene; tx, ty, tz the targets of a move; `color` the level
// colour saved during the storm; tr the damage wobble.
//
// The boss itself runs, leaps aside, winds up and lunges, feints across once
// the fight is well along, jumps back and in, reels from punches and throws
// its barrage; kind 0 is the eye monster, 1 the villain general (fireballs),
// 2 the tinted general (no attacks, never the sword), 3 the dragon machine
// (missiles, and its defeat plays the story's cutscene instead of the tally).
//
// Every value read from a vehicle record is held to its range before it
// indexes or divides: the segment count to 3..6, the segments done to
// 0..count, the kind to 0..3 (others play kind 0), pilot slots through the
// checked player access.
#include <math.h>
#include <stdio.h>

#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "fx/fx_bursts.h"
#include "game_common/fx_trunc.h"
#include "hud/hud.h"
#include "hud/mash_prompt.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// The numeric order of the states matters. punches() tests ranges such as `st >= ST_IDLE`, `st <
// ST_DESTROYED` and `m.state > ST_TALLIED`, so a renumbered or added state can silently become
// punchable or open to the sword. Check those tests before changing a value here.
enum : i32 {
  HUD_QUEUE = 4,
  PLAIN = 1,
  SOLID = 12,
  // Boss states.
  ST_WAIT = 1,
  ST_START = 3,
  ST_IDLE = 4,
  ST_INTRO = 5,
  ST_KNOCKED_RIGHT = 10,
  ST_KNOCKED_LEFT = 11,
  ST_LEAP_A = 12,
  ST_LEAP_B = 13,
  ST_JUMP_BACK = 16,
  ST_JUMP = 17,
  ST_KNOCKED_BACK = 23,
  ST_DESTROYED = 24,
  ST_SWORD_HIT = 25,
  ST_MASH = 26,
  ST_TALLIED = 27,
  ST_BEATEN = 33,
  ST_VICTORY = 34,
  // Camera sequences.
  SEQ_NONE = -1,
  SEQ_ENTRY = 6,
  SEQ_DAMAGE = 7,
  SEQ_DAMAGE_BACK = 8,
  SEQ_PILOT = 9,
  // Attack modes.
  ATTACK_MELEE = 0,
  ATTACK_BARRAGE = 1,
  ATTACK_SWORD = 2,
  ATTACK_INTRO = 3,
  SEGMENTS_MIN = 3,
  SEGMENTS_MAX = 6,
  // Frames a landed punch keeps the combo open. segment_bar() also divides by it for the white
  // glow, so it must stay above zero.
  COMBO_WINDOW = 50,
  // storm() tests its timer for equality with this value and with the one after it, so the timer
  // has to pass through both in steps of exactly 1.
  STORM_FRAMES = 200,
  MASH_COUNT = 20,
  MOBJ_TYPE_TALLY = 174,
  MOBJ_TYPE_COLOSSWORD = 336,
  MOBJ_TYPE_SPARK_GEN_160 = 160,
  MOBJ_TYPE_SLICED = 330,
  KIND_COUNT = 4,
  ST_LUNGE_A = 14,
  ST_LUNGE_B = 15,
  ST_STAND_UP = 18,
  ST_RECOVER_A = 19,
  ST_RECOVER_B = 20,
  ST_RUN_IN = 21,
  ST_FEINT = 22,
  ST_WEAKENED = 29,
  ST_THROW = 30,
  ST_MISSILES = 32,
  EFFECT_FOG = 13,
  EFFECT_TINT = 34,
  BT_EYE_FAST = 25,
  BT_EYE_FORM = 102,
  BT_EYE_BLAST = 103,
  BT_EYE_GUNK = 104,
  BT_OUTLINE = 29,
  BT_EXPLOSION_PARTICLE = 222,
  BT_RING_OF_DUST = 263,
};

const f32 CENTRE = 1000.0f;
const u32 WHITE = 0xFFFFFFFFu;

// Red goes in the low byte and alpha in the high one: rgba(1, 4, 15, 255) gives 0xFF0F0401. The
// channels are not masked, so a value above 255 would spill into the next channel.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

// The hero colours' segment colours.
const u32 k_segment_colours[VEHICLE_COLORS] = {
    0xFF2C3BEAu, 0xFFEA595Cu, 0xFF6B6566u, 0xFFEB62ECu, 0xFF5BCAE7u, 0xFF55C55Du,
};

i32 kind_of() {
  const i32 k = kx_boss_kind();
  return k >= 0 && k < KIND_COUNT ? k : 0;
}
i32 segment_count() {
  const i32 n = kx_segment_count();
  return n < SEGMENTS_MIN ? SEGMENTS_MIN : n > SEGMENTS_MAX ? SEGMENTS_MAX : n;
}
i32 segments_done() {
  const i32 d = kx_segments_done();
  const i32 n = segment_count();
  return d < 0 ? 0 : d > n ? n : d;
}
// One active player needs 3 segments, two or three need 4, four need 5. The result has no upper
// limit here; whoever stores it must hold it to SEGMENTS_MAX, the highest count the loops over
// kx_segment_pilot allow for.
i32 wanted_segments() { return players_count_active() / 2 + 3; }

// The hero colour of player slot `slot`, 0 for a slot no player holds.
i32 colour_of(i32 slot) {
  // The range test comes first because callers pass slots from shared state, including -1 for no
  // pilot.
  if (slot < 0 || slot >= TROVAK_SLOTS) return 0;
  const player_t* p = player_get(slot);
  return p ? ss_colour_index((i32)p->colour) : 0;
}
// Stricter than holding a slot: the player must have joined and must not be out. The entry point
// uses this test to clear the active flags of empty slots and to notice that the pilot is gone.
bool present(i32 slot) {
  if (slot < 0 || slot >= TROVAK_SLOTS) return false;
  const player_t* p = player_get(slot);
  return p && p->joined && !ss_player_is_out(slot);
}
// Lowest slot wins; -1 means nobody is there, which the entry point treats as an absent pilot.
i32 first_present() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (present(i)) return i;
  }
  return -1;
}

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// A frame counter one further; one a damaged record left negative or huge starts again at 0.
i32 counted(i32 c) { return c < 0 || c >= 1 << 24 ? 0 : c + 1; }
// The combo as a count, held to 0..1000.
i32 combo_count(f32 c) {
  const i32 n = fx_trunc(c);
  return n < 0 ? 0 : n > 1000 ? 1000 : n;
}

// Per-frame facts the steps share.
struct frame_t {
  // The struct is zeroed at the start of each call and nothing in it lasts to the next frame. A
  // condition that must hold over several frames, such as a pending change of pilot, lives in the
  // kx_ values and is turned into a flag here again each time.
  i32 difficulty;
  i32 shields;  // S
  f32 p;        // progress 0..1
  // Segment count of this frame, at least 3 once the entry point has filled it in. It may still
  // grow in the same frame when players join.
  i32 n;
  bool absent;
  // Set by segment_filled() or turns() to tell evaluate_change() that the turn ends even though
  // shields may be left.
  bool segment_turn;
  // boss_angle_phase as it stood before this frame's steps. combo_counters() compares against it
  // to see whether the combo grew or ended.
  f32 combo_start;
  // Keeps one frame from taking more than one shield.
  bool shield_lost;
  f32 fist_z;  // z of the fist that landed last this frame
  bool left, right;  // the colossar stands more than 100 left or right of the centre line
  i32 slot;
};

// Use this rather than writing ss_level_color directly, or the overlay keeps the tint of the
// previous colour.
void apply_level_colour(u32 c) {
  ss_level_color = c;
  ss_overlay_from_level_color();
}

// ---- HUD ---------------------------------------------------------------------------------

void shield_pips(const mobj_t& m, const frame_t& f, bool helpers_lived) {
  if (helpers_lived || m.state == ST_INTRO || m.state == ST_SWORD_HIT || m.state == ST_MASH) return;
  if (kx_sword_phase() != 0 || ss_player_type == SS_PLAYER_COCKPIT || f.shields == 0 || s_game.cutscene_freeze) return;
  // There is one box more than there are shields, because the pilot survives at zero shields until
  // the next hit. With 2 shields that is 3 boxes starting at 240 - 19.5 = 220.5, and all 3 are
  // filled while fmisc1 is 2.
  const i32 boxes = f.shields + 1;
  i32 filled = fx_trunc(m.fmisc1) + 1;
  // A finished turn shows a full row, less one box while the change is pending. In the other
  // states the row follows fmisc1.
  if (kx_fight_state() == KX_FIGHT_TURN_OVER) filled = boxes;
  if (kx_swap_pending() > 0 || kx_fight_state() == KX_FIGHT_CHANGE_DUE) filled -= 1;
  const f32 x0 = 240 - 13.0f * (f32)boxes / 2;
  for (i32 i = 0; i < boxes; ++i) {
    const f32 x = x0 + 13.0f * (f32)i;
    draw_rect_outline(HUD_QUEUE, PLAIN, 20, x, 10, 10, 3, 0, rgba(128, 255, 128, 128));
    if (i < filled) draw_rect_outline(HUD_QUEUE, PLAIN, 20, x, 10, 10, 3, 1, rgba(128, 255, 128, 192));
  }
}

void pilot_row() {
  i32 m = 0;
  // The icons are counted before any is drawn so that the row can be centred: one icon stands at x
  // 239, two at 230 and 248.
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) m += s_trovak[i].active && !ss_player_is_out(i) ? 1 : 0;
  const f32 frame = (f32)s_game.frame;
  // f swings between 0 and 1 and s between 1 and 1.5 on the same cosine, so the pilot's glow is
  // brightest when it is largest.
  const f32 f = (32 + 32 * cosf(frame / 2)) / 64;
  const f32 s = 1.25f + 0.25f * cosf(frame / 2);
  i32 j = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!s_trovak[i].active || ss_player_is_out(i)) continue;
    const i32 c = colour_of(i);
    const f32 x = 248 - 18.0f * (f32)m / 2 + 18.0f * (f32)j;
    const i32 icon = ss_bank_sprite("HUD/hicon_00", c);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, PLAIN, 30, x, 42, 0, 1, 1, 0, 0, WHITE);
    if (i == kx_pilot()) {
      kx_pilot_marker_target = 18.0f * (f32)j;
      const i32 glow = ss_bank_sprite("HUD/whicon_00", c);
      const u32 a = (u32)(i32)(128 * f);
      const u32 tint = rgba((u32)(i32)(25 + 100 * f), (u32)(i32)(125 + 130 * f), (u32)(i32)(25 + 100 * f), a);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, glow, PLAIN, 31, x, 42, 0, s, s, 0, 0, tint);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, glow, PLAIN, 31, x, 42, 0, 0.8f * s, 0.8f * s, 0, 0, WHITE);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, SOLID, 29, x, 42, 0, 1, 1, 0, 0, rgba(255, 255, 255, a));
    } else {
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, SOLID, 29, x, 42, 0, 1, 1, 0, 0, rgba(0, 0, 0, 128));
    }
    j += 1;
  }
  // The marker closes 1/32 of the remaining distance each frame, so it glides to a new pilot
  // instead of jumping.
  kx_pilot_marker_x += (kx_pilot_marker_target - kx_pilot_marker_x) / 32;
}

void segment_bar(const frame_t& f) {
  // Segments get narrower as their number grows, but the bar still gets longer: 3 segments are 36
  // wide and span 198 to 306, 6 are 27 wide and span 171 to 333.
  const f32 w = 100 * (0.45f - 0.03f * (f32)f.n);
  const f32 l = 252 - w * (f32)f.n / 2;
  const u32 steel = rgba(236, 236, 236, 255);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("HUD/psword_01", 0), PLAIN, 30, l - 68, 9, 0, 1, 1, 0,
                        0, steel);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("HUD/psword_02", 0), PLAIN, 30, l + w * (f32)f.n, 9,
                        0, 1, 1, 0, 0, steel);
  const f32 r = l + w * (f32)f.n;
  draw_line(HUD_QUEUE, PLAIN, 29, l, 20, r, 20, 1, rgba(162, 163, 167, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 29, r, 29, 1, rgba(162, 163, 167, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 19, r, 19, 1, rgba(0, 0, 0, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 30, r, 30, 1, rgba(0, 0, 0, 255));
  const i32 done = segments_done();
  f32 meter = kx_segment_meter();
  // Punches can push the meter past 100 before segment_filled() empties it, so the drawn value is
  // held to the range while the stored one is left alone.
  meter = meter > 100 ? 100 : meter < 0 ? 0 : meter;
  // The combo timer becomes the opacity of a white layer over the growing fill: 50 gives 255, 25
  // gives 127, 0 leaves the plain colour. Players read the closing combo window from this fade.
  const i32 combo = kx_combo_timer() < 0 ? 0 : kx_combo_timer() > COMBO_WINDOW ? COMBO_WINDOW : kx_combo_timer();
  for (i32 k = 0; k < f.n; ++k) {
    const f32 x = l + (f32)k * w;
    draw_rect_outline(HUD_QUEUE, PLAIN, 30, x, 20, w, 8, 0, rgba(222, 221, 228, 255));
    draw_rect_outline(HUD_QUEUE, PLAIN, 31, x + 1, 21, w - 2, 6, 0, rgba(0, 0, 0, 255));
    if (k < done) {
      // The slot of the pilot who filled the segment is stored, not the colour, so the colour is
      // looked up afresh each frame and falls back to index 0 if no player holds that slot any
      // more.
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, w, 8, 1, k_segment_colours[colour_of(kx_segment_pilot[k])]);
    } else if (k == done) {
      const f32 fill = w * meter / 100;
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, fill, 8, 1, k_segment_colours[colour_of(kx_pilot())]);
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, fill, 8, 1, rgba(255, 255, 255, (u32)(255 * combo / COMBO_WINDOW)));
    }
  }
  if (kx_tutorial_pointer > 0) {
    const f32 swing = 6 * cosf((f32)s_game.frame / 4);
    const i32 chevron = ss_bank_sprite("chevron_2", 0);
    const u32 green = rgba(90, 255, 0, 150);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, chevron, PLAIN, 15, l - 20 - swing, 24, -90, 0.5f, 0.5f, 0, 0,
                          green);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, chevron, PLAIN, 15, r + 20 + swing, 24, 90, 0.5f, 0.5f, 0, 0,
                          green);
  }
}

// ---- fight start, camera sequences -------------------------------------------------------

void fight_start(mobj_t& m, const frame_t& f) {
  // Runs for the one frame the record is in ST_START; setting ST_INTRO below keeps it from running
  // again. The shared fight values may hold anything from an earlier fight, so a new kx_ value
  // that steers the fight should be reset here too.
  kx_mash_result() = 0;
  ss_mash_progress = 0;
  ss_hit_ring_cooldown = 0;
  m.state = ST_INTRO;
  kx_attack_mode() = ATTACK_INTRO;
  m.misc2 = SEQ_NONE;
  ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  s_trovak[0].x = m.x = CENTRE;
  ss_boss_x = CENTRE;  // the cockpit keeps the colossar on the boss's line
  // The trovak slots above 0 serve partly as storage for this fight: slot 1 keeps jump data and a
  // flag, slot 2 what the storm has to restore. Slot 0 is the colossar itself.
  s_trovak[1].next_fire = 0;
  s_trovak[1].coins = 0;
  kx_combo_timer() = 0;
  kx_segment_meter() = 0;
  // In this fight boss_angle_phase holds the length of the running combo, not an angle.
  boss_angle_phase = 0;
  kx_fight_state() = KX_FIGHT_NORMAL;
  kx_shots = 0;
  kx_attack_timer() = 0;
  kx_charge_timer() = 0;
  s_trovak[5].next_fire = 0;
  kx_sword_timer() = 0;
  kx_sword_phase() = 0;
  kx_segments_done() = 0;
  // Larger y is nearer to the players: the colossar stands at a higher y than the boss, and the
  // distance tests throughout compare m.y with s_trovak[0].y minus some gap.
  s_trovak[0].y = m.y + 1800;
  s_mcam[0].y = s_trovak[0].y + 500;
  s_mcam[0].z = -549;
  m.fmisc1 = (f32)f.shields;
  kx_roar_meter() = 0;
  kx_cockpit_meter = 100;
  kx_swap_pending() = 0;
  for (i32 k = 0; k < SEGMENTS_MAX; ++k) kx_segment_pilot[k] = 0;
  // Stored without its upper limit; the entry point holds it to 3..6 right after this function
  // returns, before it is used to index or divide.
  kx_segment_count() = wanted_segments();
  kx_pilot() = first_present();
  // The general's fight opens the punch practice only beside the tutorial
  // that leads on from it: without one the practice would never end, and his
  // stage would stay a sparring match with no lunges and no combos.
  const i32 tutorial = mobj_find_type(MOBJ_TYPE_COLOSSAR_TUTORIAL);
  kx_tutorial_step() = kind_of() == 1 && tutorial >= 0 && s_mobj[tutorial].state > 0 ? 1 : 0;
  m.misc6 = 0;
}

// Plays the cockpit sequence in misc2, which whoever starts it must set together with misc7 = 0.
// While it runs the view is forced to the cockpit and the colossar drifts to the centre line; at
// its end misc2 goes back to -1 and the first-person view returns.
void camera_sequence(mobj_t& m, const frame_t& f) {
  if (m.misc2 < 0) return;
  // Cleared on every frame of a sequence, so a punch charged before a hit cannot be thrown out of
  // the cockpit view.
  kx_power_punch = 0;
  kx_charge_timer() = 0;
  // Where there are no shields, or in the punch practice with none left, a sequence costs the
  // pilot the unfinished segment. Segments already filled are kept.
  if (f.shields == 0 || (kx_tutorial_step() == 1 && m.fmisc1 <= 0)) kx_segment_meter() = 0;
  trovak_t& t = s_trovak[0];
  mcam_t& cam = active_cam();
  // The camera may trail the colossar by at most 20 to either side while the line below pulls the
  // colossar in, so the view follows without a jump.
  if (cam.x > t.x + 20) cam.x = t.x + 20;
  if (cam.x < t.x - 20) cam.x = t.x - 20;
  m.misc7 = counted(m.misc7);
  ss_player_type = SS_PLAYER_COCKPIT;
  t.x += (CENTRE - t.x) / 16;
  // misc7 is raised before it is read, so the first frame counts as 1 and the entry sequence ends
  // on its 91st frame.
  const i32 frames = m.misc7;
  if (m.misc2 == SEQ_ENTRY) {
    t.fmisc1 = 0;
    if (frames > 90) m.misc2 = SEQ_NONE, ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  } else if (m.misc2 == SEQ_PILOT) {
    t.fmisc1 = 1;
    if (frames > 70) m.misc2 = SEQ_NONE, ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  } else if (m.misc2 == SEQ_DAMAGE || m.misc2 == SEQ_DAMAGE_BACK) {
    t.fmisc1 = 255;
    if (frames % 5 == 0) {
      const f32 size = 2 + 2 * game_randf();
      const f32 x = cam.x - 350 + 700 * game_randf();
      const f32 z = cam.z + 60 - 200 * game_randf();
      bullet_fire(BULLET_EXPLOSION, 0, x, cam.y - 160, z, 0, t.vy, 0, size, -1);
      rumble_all_players(1);
    }
    // Only the lunge's hit pushes the colossar back. Starting from a vy of 10 that shrinks by 2% a
    // frame, the push adds about 457 over the 121 frames, and the camera gets the same amount so
    // that the cockpit stays framed.
    if (m.misc2 == SEQ_DAMAGE_BACK) {
      t.y += t.vy;
      cam.y += t.vy;
      t.vy *= 0.98f;
    }
    const f32 frame = (f32)s_game.frame;
    // Adding 0.5 and then keeping 30% makes the wobble settle instead of growing: tr goes 0.5,
    // 0.65, 0.695 and levels off near 0.71, a swing of about 4.3 in x and 2.9 in y.
    m.tr += 0.5f;
    s_mcam[0].x += 6 * m.tr * cosf(frame / 8);
    s_mcam[0].y += 4 * m.tr * sinf(frame / 5);
    m.tr *= 0.3f;
    if (frames > 120) {
      m.misc2 = SEQ_NONE;
      ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
      // The cost of the hit is settled after the sequence, not at the impact. turns() sees
      // KX_FIGHT_TURN_OVER, and once the boss stands idle evaluate_change() takes a shield or
      // changes the pilot.
      kx_fight_state() = KX_FIGHT_TURN_OVER;
    }
  } else {
    m.misc2 = SEQ_NONE;  // a sequence number no sequence has ends at once
  }
}

// ---- the power sword's storm -------------------------------------------------------------

void storm_burst() {
  // The random size s runs from 2.5 to 12.5 and sets both reach and depth: a larger burst ends
  // lower on the screen (y 235 up to 635) and gets a smaller depth value.
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  const f32 x = 480 * game_randf();
  const f32 s = 2.5f + 10 * game_randf();
  d.start_x = (i32)x, d.start_y = 0;
  d.target_x = (i32)x, d.target_y = (i32)(135 + 40 * s);
  d.heading = 90;
  fx_burst_spawn(HUD_QUEUE, 1, (i32)(15384 - 200 * s), &d);
}

// Called on each frame in KX_FIGHT_SWORD. It borrows the level's background, fog and colour, and
// hands them back once the sword scene has cleared kx_intermission.
void storm(mobj_t& m) {
  kx_attack_mode() = ATTACK_SWORD;
  if (s_game.frame % 2 == 0) storm_burst();
  const i32 stormy = ss_bank_sprite("backgrounds/stormy_bkg", 0);
  // The background doubles as the marker that the setup is done. Without this test the second
  // frame would save the storm's own fog, sprite and colour over the level's, and the end of the
  // storm could not restore them.
  if (ss_background_sprite != stormy) {
    mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
    // The fog scale is parked in the y of trovak slot 2 and the background sprite in its hit_stun,
    // so nothing else may write those two fields during the storm.
    s_trovak[2].y = ss_fog_scale;
    ss_fog_scale = 0.75f;
    s_trovak[2].hit_stun = ss_background_sprite;
    ss_background_sprite = stormy;
    m.color = ss_level_color;
    apply_level_colour(rgba(1, 4, 15, 255));
  }
  if (kx_sword_timer() > 30 && (s_game.frame / 2) % 2 == 0) {
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("text/power_sword_00", 0), PLAIN, 30, 240, 135, 0,
                          1, 1, 0, 0, WHITE);
  }
  if (s_game.frame % 4 == 0) apply_level_colour(game_rand() % 4 == 0 ? WHITE : rgba(1, 4, 15, 255));
  // Reuses the level colour as the flash signal: whenever the flicker picked white, a translucent
  // white sheet also covers the 480 by 270 screen.
  if (ss_level_color == WHITE) {
    const f32 d = 16384 - 0.3f * ss_draw_distance;
    const u16 depth = d > 0 ? (d < 65535 ? (u16)d : (u16)65535) : (u16)0;  // NaN gives 0
    draw_rect_outline(HUD_QUEUE, PLAIN, depth, 0, 0, 480, 270, 1, rgba(255, 255, 255, 160));
  }
  kx_sword_timer() += 1;
  const f32 t = kx_sword_timer();
  if (t == (f32)STORM_FRAMES) {
    // From the next frame on, the entry point returns early while kx_intermission is set, so the
    // timer stands at 200 during the sword scene. Frame 201 comes only after the scene has cleared
    // it.
    kx_intermission = 1;
    mobj_spawn(MOBJ_TYPE_COLOSSWORD, 0, 0, 0, 0, 0, 0, 0, 0);
  } else if (t == (f32)(STORM_FRAMES + 1)) {
    // Puts the boss at a fixed distance of 2000, wherever the jump back left it, so that the walk
    // up with the sword starts the same each time.
    m.y = s_trovak[0].y - 2000;
    m.state = ST_IDLE;
  }
  // kx_sword_phase has to be above 0 by now. With every segment filled and the phase still 0,
  // attack_choice() would start the storm over again.
  if (t > (f32)STORM_FRAMES && kx_intermission == 0) {
    kx_sword_counter() = 0;
    ss_fog_scale = s_trovak[2].y;
    ss_background_sprite = s_trovak[2].hit_stun;
    apply_level_colour(m.color);
    kx_fight_state() = KX_FIGHT_NORMAL;
  }
}

// The storm's arcs and sparks around the boss.
void storm_sparks(const mobj_t& m) {
  const f32 t = m.fmisc2;
  // The same arc as the jump back in jump_state(): 5 times 1800 is the 9000 here, and fmisc2 is
  // that jump's progress. The sparks therefore follow the boss through the air, 2250 up at t =
  // 0.5.
  const f32 h = -9000 * t * (1 - t);
  const i32 arcs = game_rand() % 4;
  for (i32 i = 0; i < arcs; ++i) {
    const f32 x0 = m.x - 800 + 1600 * game_randf(), y0 = m.y - 200 + 400 * game_randf();
    const f32 x1 = m.x - 120 + 240 * game_randf(), y1 = m.y - 20 + 40 * game_randf();
    const f32 z1 = h - 700 + 700 * game_randf();
    mobj_spawn(MOBJ_TYPE_SLICED, 8, x0, y0, 0, x1, y1, z1, 38.0f);
  }
  const i32 sparks = game_rand() % 2 + 1;
  for (i32 i = 0; i < sparks; ++i) {
    if (game_rand() % 2 != 0) continue;
    const f32 z = h - 700 + 700 * game_randf();
    const f32 x = m.x - 120 + 240 * game_randf();
    // The side spread depends on the height inside the 700 high band: the factor is +200 at the
    // top and bottom, 0 a quarter of the way in, and -200 in the middle, each scaled by a random
    // 0..1.
    const f32 spread = game_randf() * (400 * fabsf(fabsf(z - h) - 350) / 350 - 200);
    const f32 y = m.y - 20 + 40 * game_randf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, x + spread, y, z, 0, 0, 0, 0.25f + 0.5f * game_randf(), -1);
  }
}

// ---- the boss's own moves ----------------------------------------------------------------
//
// The kinds share the eye monster's states; a table gives each kind its
// sprites and size, and the few rules that differ ask the kind.


struct kind_art_t {
  // Put in front of each name below, so the names are relative to it and it must end in a slash.
  const char* folder;
  f32 size, pivot_y;  // the sprite box and the pivot's height
  u32 colour;
  const char *intro, *idle, *hold, *volley, *reel, *hit, *destroyed, *stand, *run, *lunge, *wind_up, *fake, *jump,
      *weakened, *beaten;
  // idle_frames and weakened_frames are used as modulo divisors and must not be 0. intro_base is
  // how many steps of 3 frames the taunt waits before it moves: 90 means 270 frames.
  i32 idle_frames, weakened_frames, intro_base;
};

// Indexed by kind and filled by position, so the rows must stay in kind order and the strings in
// the order of the struct's fields. Kind 2 shares kind 1's folder and names the idle pictures for
// poses it has no use for.
const kind_art_t k_art[KIND_COUNT] = {
    {"bosses/blinkor/Blinkor_V2/", 1575, 1228.5f, 0xFFFFFFFFu, "BQ_taunt/bq_taunt_0001", "1_Idle/blin_kor_idle_0001",
     "1_HoldAction/blin_kor_hold_action_0001", "BQ_AttackProjectiles/bq_attack_proj_0001",
     "HitRight/blin_kor_hit_reaction_0005", "HitRight/blin_kor_hit_reaction_0006",
     "HitRight/blin_kor_hit_reaction_0006", "1_StandRecover/blin_kor_stand_recover_0001", "1_Run/blin_kor_run_0001",
     "1_LungePunch/blin_kor_lunge_punch_0001", "1_LeapBackWindUp/blin_kor_wind_up_0001",
     "1_LeapBackWindUp/blin_kor_wind_up_fake", "1_HighJump/blin_kor_high_jump_0014", "BQ_weakened/bq_weakened_0001",
     "BQ_Defeated/bq_defeated_0001", 31, 61, 90},
    {"bosses/brannoc/", 2250, 0.7033f * 2250, 0xFFFFFFFFu, "Brannoc_Taunt/Brannoc_Taunt_0001",
     "Brannoc_idle/Brannoc_Idle_0001", "Brannoc_idle/Brannoc_Idle_0001", "BN_Attack_Projectiles/bn_attack_proj_0001",
     "Brannoc_HitReaction/Brannoc_HitReaction_0004", "Brannoc_HitReaction/Brannoc_HitReaction_0006",
     "G_HitReaction_0006", "Brannoc_StandRecover/Brannoc_StandRecover_0001", "Brannoc_RunCharge/Brannoc_RunCharge_0001",
     "strikel/strike_l_0001", "WindUp_L/windup_l_0001", "WindUp_L/windup_l_fake", "Brannoc_HighJump/Brannoc_HighJump_0014",
     "BN_weakened/bn_weakened_0001", "BN_defeated/bn_defeated_0001", 31, 60, 90},
    {"bosses/brannoc/", 2250, 0.7033f * 2250, 0xFFCE769Bu, "Brannoc_idle/Brannoc_Idle_0001",
     "Brannoc_idle/Brannoc_Idle_0001", "Brannoc_idle/Brannoc_Idle_0001", "Brannoc_idle/Brannoc_Idle_0001",
     "Brannoc_HitReaction/Brannoc_HitReaction_0004", "Brannoc_HitReaction/Brannoc_HitReaction_0004",
     "Brannoc_HitReaction/Brannoc_HitReaction_0004", "Brannoc_StandRecover/Brannoc_StandRecover_0001",
     "Brannoc_RunCharge/Brannoc_RunCharge_0001", "strikel/strike_l_0001", "WindUp_L/windup_l_0001",
     "WindUp_L/windup_l_0031", "Brannoc_HighJump/Brannoc_HighJump_0014", "Brannoc_idle/Brannoc_Idle_0001",
     "Brannoc_idle/Brannoc_Idle_0001", 31, 31, 0},
    {"bosses/serrakar/", 2100, 0.7033f * 2100, 0xFFFFFFFFu, "QR_HIGH_RES/QR_idle/Skarn_Idle_0001",
     "QR_HIGH_RES/QR_idle/Skarn_Idle_0001", "QR_HIGH_RES/QR_idle/Skarn_Idle_0001",
     "P_Skarn_LaunchMissiles/P_Skarn_LaunchMissiles_0000", "QR_HIGH_RES/Skarn_HitReaction/Skarn_HitReaction_0004",
     "QR_HIGH_RES/Skarn_HitReaction/Skarn_HitReaction_0006", "QR_HIGH_RES/Skarn_HitReaction/Skarn_HitReaction_0006",
     "QR_HIGH_RES/Skarn_StandRecover/Skarn_StandRecover_0001", "QR_HIGH_RES/Skarn_RunCharge/Skarn_RunCharge_0001",
     "QR_HIGH_RES/QR_LungwSwipe/qr_lunge_swipe_0001", "QR_HIGH_RES/QR_LeapBackClaw/qr_leap_back_claw_0001",
     "QR_HIGH_RES/QR_LeapBackClaw/qr_leap_back_claw_0019", "QR_HIGH_RES/Skarn_HighJump/Skarn_HighJump_0014",
     "QR_HIGH_RES/QR_weakened/QR_weakened_0001", "QR_HIGH_RES/Skarn_Defeated/Skarn_defeated_0001", 61, 60, 0},
};

// Sprite `frame` after `name` in the kind's folder.
i32 kind_sprite(i32 kind, const char* name, i32 frame) {
  // snprintf cuts a path that is too long instead of overrunning the buffer, so a long name would
  // look up a wrong sprite rather than corrupt memory. `kind` must already be in 0..3, as
  // kind_of() returns it.
  char path[160];
  snprintf(path, sizeof path, "%s%s", k_art[kind].folder, name);
  return ss_bank_sprite(path, frame);
}

// One boss picture at (x, y, z): the kind's box, colour and fog effect; kind
// 2's tinted poses take the tint effect, kind 3 draws with a faint second pass.
void draw_pose(i32 kind, const char* name, i32 frame, f32 x, f32 y, f32 z, bool flip, bool tinted_pose = false,
               f32 depth = -4, i32 effect = EFFECT_FOG) {
  const kind_art_t& a = k_art[kind];
  const i32 sprite = kind_sprite(kind, name, frame);
  // The tint replaces the default fog effect but not one the caller asked for, so a hit flash
  // drawn with SOLID still shows.
  if (kind == 2 && tinted_pose && effect == EFFECT_FOG) effect = EFFECT_TINT;
  if (kind == 3) {
    ss_draw_scaled_sprite_highlighted(ss_sprite_bank, sprite, 1, 0, x, y, z, a.size / 2, a.pivot_y, a.size, a.size,
                                      a.colour, effect, flip, 0, depth);
  } else {
    ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, 0, x, y, z, a.size / 2, a.pivot_y, a.size, a.size, a.colour,
                          effect, flip, 0, depth);
  }
}

// One to three dust puffs at (x, y); kind 3 raises columns of tinted smoke
// instead.
void dust_puffs(i32 kind, f32 x, f32 y, f32 size = 1.5f) {
  for (i32 i = 0; i < 3; ++i) {
    // The first puff is certain, a second comes half the time and a third a quarter of the time,
    // because a failed toss ends the loop.
    if (i > 0 && game_rand() % 2 != 0) break;
    if (kind == 3) {
      const f32 px = x - 140 + 280 * game_randf(), py = y - 16 + 32 * game_randf(), pz = 20 * game_randf();
      bullet_fire(BULLET_COLUMN_TINTED, 0, px, py, pz, 0, 0, 13.2f + 60.5f * game_randf(), 1.0f, -1);
    } else {
      const f32 px = x - 80 + (f32)(game_rand() % 160), py = y + (f32)(game_rand() % 8);
      bullet_fire(BULLET_DUST, 0, px, py, 180 + (f32)(game_rand() % 40), 0, 0, 0, size, -1);
    }
  }
}

void play(i32 kind, const char* kind0, const char* kind1) {
  // Kinds 2 and 3 have no voice here: the name stays null and nothing is played.
  const char* name = kind == 0 ? kind0 : kind == 1 ? kind1 : nullptr;
  if (name) sound_play_by_name(name, nullptr);
}

// A modulo divisor the progress shrinks, never below 1.
i32 divisor(f32 v) {
  const i32 d = fx_trunc(v);
  return d < 1 ? 1 : d;
}

// A volley of type-25 shots (eyes, or the dragon's missiles) at lane L, a
// second lane one time in three; kind 0 adds its gunk under each lane.
void volley(const mobj_t& m, i32 kind, f32 z_offset) {
  // The lanes for shots are x 400, 1000 and 1600, while the gunk under them lies close to the
  // centre at 900, 1000 and 1100.
  const i32 lane = game_rand() % 3;
  mobj_spawn(BT_EYE_FAST, 0, CENTRE - 600 + 600 * (f32)lane, m.y + 10, m.z - z_offset, 0, 0, 0, 0);
  if (kind == 0) mobj_spawn(BT_EYE_GUNK, 0, CENTRE - 100 + 100 * (f32)lane, m.y + 10, m.z - 500 + 100 * game_randf(), 0, 0, 0, 0);
  if (game_rand() % 3 == 0) {
    // Kind 3 picks one of the two other lanes, so its second shot always comes. Kind 0 draws from
    // all three and may hit the same lane again, which adds gunk but no shot: two shots in 2 of 9
    // volleys.
    const i32 second = kind == 3 ? (lane + 1 + game_rand() % 2) % 3 : game_rand() % 3;
    if (kind == 0) {
      mobj_spawn(BT_EYE_GUNK, 0, CENTRE - 100 + 100 * (f32)second, m.y + 10, m.z - 500 + 100 * game_randf(), 0, 0, 0, 0);
    }
    if (second != lane) mobj_spawn(BT_EYE_FAST, 0, CENTRE - 600 + 600 * (f32)second, m.y + 10, m.z - z_offset, 0, 0, 0, 0);
  }
}

// Clearing misc1 makes entered() true even if the boss is already in `state`, so the entry step
// runs again. Assigning m.state alone would carry old counters along when the state does not
// change.
void jump_to(mobj_t& m, i32 state) {
  m.state = state;
  m.misc1 = -1;
}

// The long-combo achievement's name (assets/properties/achievements.xbd.json).
const char* const LONG_COMBO_ACHIEVEMENT = "cockpit_long_combo";

// Which attack the boss makes: the power sword once every segment is filled,
// the melee and barrage modes by the attack timer, and with the sword in hand
// the strike armed after 10 frames. Kind 2 only starts its intro.
void attack_choice(mobj_t& m, const frame_t& f) {
  // Runs before state_step(), so a state chosen here is played in the same frame. The early blocks
  // deal with the intro and the sword, and after them the current attack mode decides; several
  // later rules overwrite the state set by earlier ones, so their order matters.
  const i32 kind = kind_of();
  // The intro mode lasts until intro_state() ends it. Should anything move the boss out of the
  // intro before that, it is put back and the intro starts from the beginning.
  if (kx_attack_mode() == ATTACK_INTRO && m.state != ST_INTRO) {
    m.state = ST_INTRO;
    m.misc6 = 0;
    m.fmisc2 = 0;
  }
  if (kind == 2 || m.state == ST_VICTORY) return;
  const trovak_t& P = s_trovak[0];
  const i32 st = m.state;
  // The test on kx_sword_phase lets the storm start once: when it is over all segments still count
  // as filled, but the phase is no longer 0.
  if (segments_done() >= f.n && kx_fight_state() != KX_FIGHT_SWORD && kx_sword_phase() == 0) {
    sound_play_by_name("sfx_scaler_power_sword_activated", nullptr);
    kx_fight_state() = KX_FIGHT_SWORD;
    kx_sword_timer() = 0;
  }
  if (kind == 1 && combo_count(boss_angle_phase) > 7) achievement_add_command(LONG_COMBO_ACHIEVEMENT);
  // The listed states are left to finish by themselves. Any other state is cut short: a boss at
  // least 600 away that stands idle or waits goes weak on the spot, and otherwise it jumps back
  // first to make room.
  if ((kx_sword_phase() > 0 || kx_fight_state() == KX_FIGHT_SWORD) && st != ST_BEATEN && st != ST_STAND_UP &&
      st != ST_JUMP_BACK && st != ST_WEAKENED && st != ST_MASH && st != ST_SWORD_HIT && st != ST_DESTROYED &&
      st != ST_TALLIED) {
    const bool settle = m.misc1 == ST_JUMP_BACK || st == ST_WAIT || st == ST_IDLE || kx_intermission != 0;
    jump_to(m, settle && m.y <= P.y - 600 ? ST_WEAKENED : ST_JUMP_BACK);
  }
  if (kx_fight_state() == KX_FIGHT_SWORD) storm_sparks(m);
  // Coming within 400 without a fist under way loses the charged punch. A boss in the middle of a
  // jump does not count, since it only passes through that range.
  if (fabsf(m.y - P.y) < 400 && m.state != ST_JUMP_BACK && m.state != ST_JUMP && lstate[0] != 2 && lstate[1] != 2) {
    kx_power_punch = 0;
    kx_charge_timer() = 0;
  }
  // The lunges practice: an idle general comes at the colossar at once, leaping
  // when it stands within 780 and running in from farther; outside the
  // first-person view it waits idle.
  bool held_idle = false;
  if (kind == 1 && kx_tutorial_step() == 3 && kx_fight_state() == KX_FIGHT_NORMAL && st == ST_IDLE) {
    if (ss_player_type == SS_PLAYER_FIRST_PERSON_V2) {
      const bool near = fabsf(m.y - P.y) < 780;
      jump_to(m, !near ? ST_RUN_IN : game_rand() % 2 == 0 ? ST_LEAP_B : ST_LEAP_A);
    } else {
      jump_to(m, ST_IDLE);
      held_idle = true;
    }
    // Held at zero so that the melee phase never runs out during this practice and no barrage
    // interrupts it.
    kx_attack_timer() = 0;
    kx_attack_mode() = ATTACK_MELEE;
  }
  const bool no_sequence = m.misc2 < 0;
  const i32 frame = s_game.frame;
  const f32 p = f.p;
  // A charged power punch lowers the distance at which the boss backs off by 400, for example from
  // 600 to 200 in the barrage, so the colossar can get close enough to land it.
  const f32 reach = 400.0f * (f32)(kx_power_punch ? 1 : 0);
  const bool tutorial = kind == 1 && kx_tutorial_step() == 1;
  if (kx_attack_mode() == ATTACK_MELEE) {
    if (kx_fight_state() == KX_FIGHT_NORMAL && !tutorial && !held_idle) {
      const f32 d = fabsf(m.y - P.y);
      // One chance every 30 frames, and then only half the time, so the boss does not leap the
      // moment the colossar is in reach.
      if (no_sequence && m.state == ST_IDLE && d < 840 && frame % 30 == 20 && m.y > P.y - 610 && game_rand() % 2 == 0) {
        m.state = game_rand() % 2 != 0 ? ST_LEAP_B : ST_LEAP_A;
        // The leap goes to the side opposite the colossar: ST_LEAP_B ends right of the centre,
        // ST_LEAP_A left of it.
        if (f.left) m.state = ST_LEAP_B;
        if (f.right) m.state = ST_LEAP_A;
      }
      const f32 run_near = kind == 1 ? 610.0f : 780.0f;
      // An idle boss closes the gap by distance: it runs in from up to 1200 away and jumps in from
      // beyond 1201. Kind 1 starts its run from 610 already, the others from 780.
      if (m.state == ST_IDLE && no_sequence && m.y > P.y - 1200 && m.y < P.y - run_near) jump_to(m, ST_RUN_IN);
      if ((m.state == ST_IDLE || m.state == ST_RUN_IN) && m.y < P.y - 1201) jump_to(m, ST_JUMP);
    }
    // Limits how long a boss can be held by punches: above 7 counted hits, or 8 for kind 1, it
    // breaks out of the reel. Setting the combo to 0 also makes combo_counters() pay the score
    // this frame.
    if (combo_count(boss_angle_phase) > (kind == 1 ? 8 : 7) &&
        (m.state == ST_KNOCKED_RIGHT || m.state == ST_KNOCKED_LEFT)) {
      jump_to(m, ST_JUMP_BACK);
      boss_angle_phase = 0;
    }
    // The melee phase shortens as segments fill: 1800 down to 1000 frames for kind 0, 960 to 160
    // for kind 1, 900 to 500 for kind 3. Kind 0 with 1 of 3 segments done gets 1800 - 266 = 1534.
    const i32 length = kind == 0 ? 1800 - fx_trunc(800 * p) : kind == 1 ? 960 - fx_trunc(800 * p) : 900 - fx_trunc(400 * p);
    kx_attack_timer() = counted(kx_attack_timer());
    if (kx_attack_timer() > length) {
      kx_attack_timer() = 0;
      kx_attack_mode() = ATTACK_BARRAGE;
    }
  } else if (kx_attack_mode() == ATTACK_BARRAGE) {
    const bool near_state = m.state == ST_IDLE || (kind == 1 && m.state == ST_THROW) || (kind == 3 && m.state == ST_MISSILES);
    // Kind 3 looks at the distance only every 32nd frame and then tosses a coin, so it can be
    // caught close up during its barrage; the other kinds back off at once.
    const bool may_jump = kind != 3 || (frame % 32 == 0 && game_rand() % 2 == 0);
    if (near_state && may_jump && m.y > P.y - 600 + reach) {
      jump_to(m, ST_JUMP_BACK);
      boss_angle_phase = 0;
    }
    if (m.y < P.y - 3000 && m.state != ST_JUMP && m.state != ST_STAND_UP) {
      jump_to(m, ST_JUMP);
      boss_angle_phase = 0;
    }
    const bool calm = kx_fight_state() == KX_FIGHT_NORMAL && no_sequence;
    // The period falls from 56 frames to 40 with progress. Setting misc6 to 1 is what starts the
    // volley animation in idle_state().
    if (kind == 0 && m.state == ST_IDLE && frame % divisor(56 - 16 * p) == 0 && calm) {
      volley(m, 0, 450);
      kx_shots += 1;
      m.misc6 = 1;
    } else if (kind == 3 && calm) {
      // Shots begin only after the launch animation has passed picture 22. A launched volley
      // counts as two shots toward the limit and one from the idle pose as one.
      if (m.state == ST_MISSILES && m.misc6 / 3 > 22 && frame % divisor(40 - 4 * p) == 0) {
        volley(m, 3, 450);
        kx_shots += 2;
      } else if (m.state == ST_IDLE && frame % divisor(12 - 8 * p) == 0) {
        volley(m, 3, 450);
        kx_shots += 1;
      }
    }
    // The shot limit grows with progress: 12 to 32 for kind 0, 3 to 8 for kind 1, 28 to 48 for
    // kind 3. Kind 1 with 1 of 3 segments done has a limit of about 4.7, so its fifth fireball
    // ends the barrage.
    const f32 limit = kind == 0 ? 20 * p + 12 : kind == 1 ? 5 * p + 3 : 20 * p + 28;
    // In practice step 2 kind 1 keeps throwing without an end; the count goes on but does not
    // switch the mode.
    if ((f32)kx_shots > limit && !(kind == 1 && kx_tutorial_step() == 2)) {
      kx_shots = 0;
      kx_attack_mode() = ATTACK_MELEE;
    }
  } else if (kx_attack_mode() == ATTACK_SWORD) {
    if (kind != 1 && m.state == ST_IDLE && kx_sword_phase() < 2 && m.y > P.y - 2200 + reach) {
      jump_to(m, ST_JUMP_BACK);
      boss_angle_phase = 0;
    }
    if (kx_sword_counter() > 10 && kx_sword_phase() == 1) kx_sword_phase() = 2;
    // Counts only after the storm, which sets the counter to 0 as it ends. Phase 2 is what
    // punches() requires for the sword strike, so a strike cannot land in the first frames.
    if (kx_fight_state() != KX_FIGHT_SWORD) kx_sword_counter() = counted(kx_sword_counter());
  }
}

// ---- turns, segments ---------------------------------------------------------------------

void segment_filled(mobj_t& m, frame_t& f) {
  // The fight state must be normal, so a meter that is full while a change is running waits for
  // the new turn instead of counting twice.
  if (kx_segment_meter() >= 100 && kx_fight_state() == KX_FIGHT_NORMAL) {
    s_trovak[1].inv = 1;
    kx_fight_state() = KX_FIGHT_TURN_OVER;
    const i32 done = segments_done();
    // The array is written only below its end, and the count on the next line stops at f.n, so one
    // more fill on a complete bar changes neither.
    if (done < SEGMENTS_MAX) kx_segment_pilot[done] = kx_pilot();
    kx_segments_done() = done + 1 > f.n ? f.n : done + 1;
    kx_segment_meter() = 0;
    mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
    // With the shields at zero evaluate_change() sees a finished turn and not a hit that costs one
    // shield.
    m.fmisc1 = 0;
    // With shields in play the change is marked pending and the boss jumps back at once. Without
    // them KX_FIGHT_TURN_OVER alone carries the change: turns() sends the boss back if it is near
    // and evaluates when it is idle.
    if (f.shields > 0 && players_count_active() >= 1) {
      kx_swap_pending() = 1;
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
      f.segment_turn = true;
    }
  }
  if (kx_fight_state() == KX_FIGHT_NORMAL) s_trovak[1].inv = 0;
}

// Settles a finished turn or a hit in one of three ways: the turn goes to the next player, the
// same pilot goes on after losing the last shield, or the pilot pays one shield. With 2 shields
// the first hit leaves 1, the second 0, and the third ends the turn.
void evaluate_change(mobj_t& m, frame_t& f, i32* new_pilot) {
  kx_swap_pending() = 0;
  kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
  const i32 pilot = kx_pilot();
  const i32 old_colour = colour_of(pilot);
  // An absent pilot may be -1, which is replaced by slot 0 as the place to start searching from.
  const i32 next = ss_next_active_player(pilot >= 0 && pilot < TROVAK_SLOTS ? pilot : 0);
  const i32 next_colour = colour_of(next);
  *new_pilot = m.fmisc1 > 0 ? pilot : next;
  if (m.fmisc1 <= 0 || f.absent || f.segment_turn) {
    // An empty seat or a filled segment always moves on. After a lost turn it happens only while
    // segments remain and the next player has another colour; a lone player who comes up again as
    // `next` falls through to the branch below.
    if (f.absent || f.segment_turn || (segments_done() < f.n && old_colour != next_colour)) {
      *new_pilot = next;
      m.fmisc1 = (f32)f.shields;
      kx_segment_meter() = 0;
      if (players_count_active() > 1) {
        const f32 from = f.absent ? (f32)pilot : (f32)old_colour;
        // The fight stays in KX_FIGHT_CHANGE_RUNNING from here on. The entry point picks it up
        // again at KX_FIGHT_CHANGE_DONE, plays the pilot camera and returns to normal.
        mobj_spawn(MOBJ_TYPE_CHANGE_PILOT, 0, from, (f32)next_colour, 0, (f32)pilot, (f32)next, 0, 0);
      }
    } else {
      if (present(pilot)) player_count_hit_taken(pilot);
      if (kx_fight_state() != KX_FIGHT_SWORD) kx_fight_state() = KX_FIGHT_NORMAL;
      kx_power_punch = 0;
      kx_charge_timer() = 0;
      if (f.shields > 0) {
        m.fmisc1 = (f32)f.shields;
        kx_segment_meter() = 0;
        // The flag makes turns() treat the next frame as a segment turn: the boss jumps back and
        // this function is called again.
        kx_swap_pending() = 1;
      }
    }
  } else {
    if (present(pilot)) player_count_hit_taken(pilot);
    if (kx_fight_state() != KX_FIGHT_SWORD) kx_fight_state() = KX_FIGHT_NORMAL;
    kx_power_punch = 0;
    kx_charge_timer() = 0;
    if (!f.shield_lost) m.fmisc1 -= 1, f.shield_lost = true;
  }
}

// Runs after segment_filled() and attack_choice(), so its jump back overrides whatever attack was
// just chosen. Normally the decision waits until the boss is idle again, far from the colossar.
void turns(mobj_t& m, frame_t& f) {
  bool evaluate = false;
  if (kx_swap_pending() > 0 && kx_sword_phase() == 0 && kx_fight_state() != KX_FIGHT_SWORD) {
    if (m.state != ST_JUMP_BACK && kx_fight_state() == KX_FIGHT_NORMAL) {
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
      kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
      evaluate = true;
    }
    // f is fresh on each frame, so the flag is raised again for as long as the change is pending.
    // After a filled segment it holds through the jump back and the standing up, until the idle
    // boss triggers the evaluation.
    f.segment_turn = true;
    if (kx_fight_state() == KX_FIGHT_NORMAL) kx_fight_state() = KX_FIGHT_CHANGE_DUE;
  }
  const bool pending = kx_swap_pending() > 0;
  if (m.state != ST_JUMP_BACK && !pending &&
      (kx_fight_state() == KX_FIGHT_TURN_OVER || f.absent || f.segment_turn)) {
    // A boss already 1000 or more away stays where it is, and one that is sent back is not sent a
    // second time once the change is running.
    if (m.y > s_trovak[0].y - 1000 && kx_fight_state() != KX_FIGHT_CHANGE_RUNNING) {
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
    }
    boss_angle_phase = 0;
    if (kx_fight_state() != KX_FIGHT_CHANGE_RUNNING) kx_fight_state() = KX_FIGHT_CHANGE_DUE;
  }
  if (!evaluate && m.state == ST_IDLE &&
      (kx_fight_state() == KX_FIGHT_CHANGE_DUE || f.absent || f.segment_turn)) {
    evaluate = true;
  }
  i32 new_pilot = kx_pilot();
  if (evaluate) evaluate_change(m, f, &new_pilot);
  // Anything outside the slots becomes -1, which the entry point reads as an absent pilot next
  // frame.
  kx_pilot() = new_pilot >= -1 && new_pilot < TROVAK_SLOTS ? new_pilot : -1;
}

// ---- the boss's states -------------------------------------------------------------------

bool entered(const mobj_t& m) { return m.state != m.misc1; }

void slide(mobj_t& m) {
  // The position moves before the speed shrinks, so a punch's push of 32 adds 32 + 22.4 + 15.7 and
  // so on, about 107 in all.
  m.x += m.vx;
  m.vx *= 0.7f;
  m.z = 0;
}

// Lands the colossar's hit by a lunge: pushed back, the damage camera.
void colossar_hit(mobj_t& m, f32 drawn_y) {
  // Takes the drawn position because the lunge has not yet written its progress into m.y. The
  // colossar lands 400 in front of that point, and the vy of 10 below feeds the damage sequence.
  s_trovak[0].y = drawn_y + 400;
  kx_cockpit_voice = sound_play_by_name("sfx_kx_cockpit_damage_reaction", nullptr);
  m.misc2 = SEQ_DAMAGE_BACK;
  m.misc7 = 0;
  s_trovak[0].vy = 10;
  ss_player_type = SS_PLAYER_COCKPIT;
  for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
}

// The frame of a run held at its last frame `last`.
i32 held(i32 frame, i32 last) { return frame < 0 ? 0 : frame > last ? last : frame; }

// The intro: the boss taunts (kind 0's eye forms first while the camera
// swings round), camera 1 blends from camera 0, and the cockpit entry follows.
i32 intro_state(mobj_t& m, i32 kind) {
  // Kinds 0 and 1 wait without drawing or moving while a cutscene freezes the game, so the intro
  // starts from its first frame afterwards.
  if (s_game.cutscene_freeze && kind < 2) return ST_INTRO;
  ss_player_type = SS_PLAYER_COLOSSAR;
  // t advances by 0.0025 a frame, so the camera move takes about 400 frames; the clamp keeps a
  // damaged value from throwing the camera far off.
  const f32 t = m.fmisc2 < 0 ? 0 : m.fmisc2 > 2 ? 2 : m.fmisc2;
  const kind_art_t& a = k_art[kind];
  // Stays 0 for the first 270 frames in kinds 0 and 1, then advances one picture every 3 frames.
  const i32 d = m.misc6 / 3 - a.intro_base < 0 ? 0 : m.misc6 / 3 - a.intro_base;
  if (kind >= 2) {
    draw_pose(kind, a.intro, (s_game.frame / 3) % a.idle_frames, m.x, m.y, m.z, false, true);
    // The window is 0.0035 wide and t moves in steps of 0.0025, so it is met on one or two frames
    // and cannot be stepped over.
    if (kind == 3 && t >= 0.15f && t < 0.1535f) sound_play_by_name("sfx_boss_qr_roar_med", nullptr);
  } else if (kind == 1 || active_cam().x > 600) {
    draw_pose(kind, a.intro, d > 39 ? 39 : d, m.x, m.y, m.z, false);
  } else {
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("bosses/eye/boss_eye_01", 0), 1, 0, m.x, m.y, m.z - 300,
                          128.25f, 456, 256.5f, 456, WHITE, EFFECT_FOG, 0, 0, -20);
    const i32 forms = (s_game.frame % 2 == 0 ? 1 : 0) + (game_rand() % 4 == 0 ? 1 : 0);
    for (i32 i = 0; i < forms; ++i) mobj_spawn(BT_EYE_FORM, 0, m.x, m.y, m.z - 300, 0, 0, 0, 0);
  }
  if (kind < 2) {
    // 270 is 3 times the intro_base of 90: the voice starts just before the taunt begins to move.
    if (m.misc6 == 270) sound_play_by_name(kind == 0 ? "vo_winning_blinkor" : "vo_winning_brannoc", nullptr);
    if (d <= 39) m.misc6 = counted(m.misc6);
  }
  const mcam_t& c0 = s_mcam[0];
  mcam_t& c1 = s_mcam[1];
  // Camera 1 is placed relative to camera 0 in each frame, so the swing also follows a camera 0
  // that moves. In x it goes from 1100 left to 600 right of it.
  c1.x = ss_lerp(c0.x - 1100, c0.x + 600, t);
  c1.y = ss_lerp(c0.y + 200, c0.y - 600, t);
  c1.z = ss_lerp(c0.z + 200, c0.z + 303, t);
  c1.r = ss_lerp(c0.r - 0.229f, c0.r + 0.118f, t);
  c1.offset_x = ss_lerp(c0.offset_x + 400, c0.offset_x, t);
  c1.offset_y = ss_lerp(c0.offset_y - 50, c0.offset_y, t);
  c1.offset_z = c0.offset_z;
  c1.pitch = ss_lerp(c0.pitch + 21, c0.pitch - 1, t);
  c1.hbend = ss_lerp(c0.hbend + 154, c0.hbend - 360, t);
  c1.vbend = ss_lerp(c0.vbend - 96, c0.vbend - 55, t);
  slide(m);
  m.fmisc2 = t + 0.0025f;
  if (m.fmisc2 <= 1) return ST_INTRO;
  // Leaving ATTACK_INTRO is essential: otherwise attack_choice() would send the boss back into the
  // intro next frame.
  kx_attack_mode() = ATTACK_MELEE;
  c1.x = c1.y = c1.z = 0;
  m.misc2 = SEQ_ENTRY;
  m.misc7 = 0;
  kx_cockpit_voice = sound_play_by_name("sfx_kx_cockpit_intro", nullptr);
  sound_play_by_name("sfx_kx_cockpit_whoosh", nullptr);
  for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
  ss_player_type = SS_PLAYER_COCKPIT;
  return ST_IDLE;
}

// Besides standing, this is where the boss branches into the states its mode calls for: weakened
// once the sword is in play, throwing for kind 1 and launching for kind 3 during a barrage. The
// barrage branches wait while the cockpit view is up.
i32 idle_state(mobj_t& m, i32 kind) {
  const kind_art_t& a = k_art[kind];
  if (kx_sword_phase() > 0 && kind != 2) {
    m.misc6 = 0;
    draw_pose(kind, a.idle, (s_game.frame / 3) % a.idle_frames, m.x, m.y, m.z, false, true);
    return ST_WEAKENED;
  }
  if (kind == 1 && kx_attack_mode() == ATTACK_BARRAGE && ss_player_type != SS_PLAYER_COCKPIT &&
      kx_fight_state() == KX_FIGHT_NORMAL) {
    m.misc6 = 0;
    sound_play_by_name("sfx_scaler_brannoc_swipe", nullptr);
    return ST_THROW;
  }
  if (kind == 3 && kx_attack_mode() == ATTACK_BARRAGE && ss_player_type != SS_PLAYER_COCKPIT &&
      kx_fight_state() == KX_FIGHT_NORMAL) {
    m.misc6 = 0;
    return ST_MISSILES;
  }
  // attack_choice() sets misc6 to 1 when it fires a volley; the animation then runs 90 frames and
  // falls back to 0, the mark for plain idling. Other states must leave misc6 alone only if they
  // want this pose.
  if (kind == 0 && m.misc6 >= 1) {
    draw_pose(kind, a.volley, m.misc6 / 3, m.x, m.y, m.z, false);
    m.misc6 = m.misc6 + 1 > 90 ? 0 : m.misc6 + 1;
    return ST_IDLE;
  }
  m.misc6 = 0;
  if (kind == 0 && fabsf(m.y - active_cam().y) < 500) {
    draw_pose(kind, a.hold, (s_game.frame / 3) % 16, m.x, m.y, m.z, false);
  } else {
    draw_pose(kind, a.idle, (s_game.frame / 3) % a.idle_frames, m.x, m.y, m.z, false, true);
  }
  slide(m);
  if (kind == 3) m.z = 100;
  return ST_IDLE;
}

i32 reel_state(mobj_t& m, i32 kind) {
  if (entered(m)) {
    m.misc6 = 0;
    play(kind, "vo_hurt_blinkor", "vo_hurt_brannoc");
  }
  draw_pose(kind, k_art[kind].reel, m.misc6 / 2, m.x, m.y, m.z, m.state == ST_KNOCKED_LEFT, true);
  slide(m);
  m.misc6 = counted(m.misc6);
  // Kind 0 leaves the reel after 41 frames, the others after 53. Another punch starts the reel
  // again, because punches() clears misc1.
  const i32 frames = kind == 0 ? 40 : 52;
  if (m.misc6 <= frames) return m.state;
  const bool tutorial = kx_tutorial_step() == 1 || kx_tutorial_step() == 2;
  i32 next = ST_IDLE;
  if (kind == 0 && kx_tutorial_step() != 2 && game_rand() % 2 == 0) next = m.x > CENTRE ? ST_LEAP_A : ST_LEAP_B;
  // A boss pushed more than 100 off the centre leaps back across it: from the left with ST_LEAP_B,
  // from the right with ST_LEAP_A. In the first two practice steps kind 1 skips this and simply
  // stands.
  if (kind != 1 || !tutorial) {
    if (m.x < CENTRE - 100) next = ST_LEAP_B;
    if (m.x > CENTRE + 100) next = ST_LEAP_A;
  }
  if (kind == 1 && !tutorial && game_rand() % 4 == 0) next = game_rand() % 2 == 0 ? ST_LEAP_B : ST_LEAP_A;
  return next;
}

// Leap back and wind up: the boss leaps aside and away, holds, then lunges
// or, once the fight is well along, feints across to the other side.
i32 leap_state(mobj_t& m, i32 kind, const frame_t& f) {
  // Until step 10 the leap is only drawn: dx and dy are blends from the fixed start, and m.x and
  // m.y are written once on landing. The wind-up after it holds that place.
  const trovak_t& P = s_trovak[0];
  const bool b = m.state == ST_LEAP_B;
  const bool fast = kind == 3;
  if (entered(m)) {
    // The feint is drawn by lot on entry, with odds that rise with progress: 1 in 4 at the start,
    // 1 in 3 at half, 1 in 2 near the end. It is kept in fmisc2 as 1 or 0.
    m.fmisc2 = game_rand() % divisor(4 - 2 * f.p) == 0 ? 1.0f : 0.0f;
    m.fmisc3 = 0;
    m.misc6 = 0;
    m.misc7 = 0;
    m.tx = CENTRE - (b && f.left ? 600.0f : 0.0f) + (!b && f.right ? 600.0f : 0.0f);
    // The lunge's goal in y is fixed now, 200 short of where the colossar stands, so moving away
    // during the wind-up can make the lunge fall short.
    m.ty = P.y - 200;
  }
  const i32 k = fast ? m.misc6 : m.misc6 / 2;
  const f32 side_x = b ? CENTRE + 600 : CENTRE - 600;
  f32 dx = ss_lerp(m.x, side_x, m.fmisc3), dy = ss_lerp(m.y, m.y - 600, m.fmisc3);
  // misc6 advances by one each frame, but for all kinds except 3 k advances every second frame,
  // hence the half-sized step.
  if (k > 0 && k < 10) m.fmisc3 += fast ? 0.1f : 0.05f;
  if (k == 10 && (fast || m.misc6 % 2 == 0)) {
    if (kind == 0) sound_play_by_name("sfx_scaler_blinkor_land", nullptr);
    if (kind == 1) sound_play_by_name("sfx_scaler_brannoc_land", nullptr);
    if (kind != 2) dust_puffs(kind, dx, dy);
  }
  m.vx = 0;
  m.misc6 = counted(m.misc6);
  const i32 k_now = fast ? m.misc6 : m.misc6 / 2;
  // Fires on the single frame in which the step passes 10. The blend has reached 0.85 in the last
  // drawn picture, or 0.8 for kind 3, so a leap from the centre to the right lands at x 1510 or
  // 1480.
  if (k_now >= 10 && k < 10) {
    m.x = dx, m.y = dy;
    m.fmisc3 = 0;
    dx = m.x, dy = m.y;
  }
  const bool feint = m.fmisc2 > 0.5f;
  const i32 wind = kind == 0 ? fx_trunc(0.59375f * (f32)(m.misc6 / 2)) : fast ? fx_trunc(0.612903f * (f32)m.misc6)
                                                                            : held(m.misc6 / 2, 30);
  const bool flash_allowed = kind == 0 ? f.p > 0.25f : kind != 1 || kx_tutorial_step() != 3;
  // The blinking fake picture, four frames on and four off, warns the players of a coming feint.
  const bool flash = feint && flash_allowed && (fast ? m.misc6 >= 30 : m.misc6 / 2 >= 30) && (s_game.frame / 4) % 2 == 0;
  draw_pose(kind, flash ? k_art[kind].fake : k_art[kind].wind_up, flash ? 0 : wind, dx, dy, m.z, !b);
  if ((fast ? m.misc6 : m.misc6 / 2) <= (fast ? 30 : 31)) return m.state;
  // Taking the step back holds the wind-up at its last picture while misc7 measures the wait: it
  // leaves on the 6th frame, or on the 26th if the feint was drawn.
  m.misc6 -= 1;
  m.misc7 = counted(m.misc7);
  if (m.misc7 <= fx_trunc(20 * m.fmisc2) + 5) return m.state;
  // A feint drawn while a quarter or less of the fight is done still gets the longer wait but ends
  // in an ordinary lunge.
  const bool feints = feint && f.p > 0.25f && !(kind == 1 && kx_tutorial_step() == 3);
  i32 next = ST_FEINT;
  if (!feints) {
    next = b ? ST_LUNGE_B : ST_LUNGE_A;
    m.tx = b && f.left ? CENTRE - 600 : !b && f.right ? CENTRE + 600 : CENTRE;
  }
  // Checked last so that it overrides the attack: a colossar more than 1200 away is run after, and
  // one closer than 600 makes the boss jump back.
  if (P.y - dy > 1200) {
    next = ST_RUN_IN;
    m.misc1 = -1;
  } else if (P.y - dy < 600) {
    next = ST_JUMP_BACK;
    m.misc1 = -1;
  }
  return next;
}

i32 lunge_state(mobj_t& m, i32 kind, const frame_t& f) {
  trovak_t& P = s_trovak[0];
  const bool b = m.state == ST_LUNGE_B;
  if (entered(m)) {
    play(kind, "vo_attack_blinkor", "vo_attack_brannoc");
    if (kind == 1) sound_play_by_name("sfx_scaler_brannoc_swipe", nullptr);
    m.misc6 = m.misc7 = 0;
    m.fmisc3 = 0;
    s_trovak[1].y = P.y;
  }
  const f32 dx = ss_lerp(m.x, m.tx, m.fmisc3), dy = ss_lerp(m.y, m.ty, m.fmisc3);
  if (s_game.frame % 2 == 0 && kind != 2) dust_puffs(kind, dx, dy);
  m.vx = 0;
  // The punch animation stops at picture 13, when misc6 is 26. From there misc7 counts, which ends
  // a lunge that reaches nobody.
  if (m.misc6 / 2 > 12) {
    m.misc7 = counted(m.misc7);
  } else {
    m.misc6 = counted(m.misc6);
  }
  // The body starts to move only with picture 6 and then takes 20 frames to the target, which
  // gives the arm time to swing first.
  if (m.misc6 / 2 > 5) {
    m.fmisc3 += 0.05f;
    if (m.fmisc3 > 1) m.fmisc3 = 1, m.misc7 = counted(m.misc7);
  }
  // Worked out anew in each frame, so a colossar that crosses the 100 mark during the lunge draws
  // the boss after it.
  m.tx = CENTRE - (b && f.left ? 600.0f : 0.0f) + (!b && f.right ? 600.0f : 0.0f);
  draw_pose(kind, k_art[kind].lunge, m.misc6 / 2, dx, dy, m.z, m.state == ST_LUNGE_A);
  mobj_spawn_sprite_trail(20, ss_sprite_bank, kind_sprite(kind, k_art[kind].lunge, m.misc6 / 2), 1, 0, dx, dy, m.z,
                          k_art[kind].size / 2, k_art[kind].pivot_y, k_art[kind].size, k_art[kind].size,
                          k_art[kind].colour, SOLID, m.state == ST_LUNGE_A, 0, -4, 0);
  if (P.y < dy + 300 || m.misc7 > 15) {
    // The hit needs the colossar within 350 to the side as well as within 300 in depth, so
    // stepping aside far enough makes the punch miss.
    if (fabsf(P.x - dx) < 350 && P.y < dy + 300) {
      if (kind == 1) sound_play_by_name("sfx_scaler_brannoc_sword_impact", nullptr);
      colossar_hit(m, dy);
    }
    m.misc7 = 0;
    // The blended place becomes the real one only here; without this the boss would snap back to
    // the start of its lunge.
    m.x = dx, m.y = dy;
    return b ? ST_RECOVER_A : ST_RECOVER_B;
  }
  return m.state;
}

// Plays the lunge's pictures backwards, taking misc6 over from lunge_state(), so it must not be
// reset on entry. The boss first stands stretched out for 40 frames, which is the players' opening
// for a counter punch.
i32 recover_state(mobj_t& m, i32 kind) {
  if (entered(m)) {
    m.misc7 = 0;
    m.fmisc3 = 0;
  }
  draw_pose(kind, k_art[kind].lunge, m.misc6 / 2, m.x, m.y, m.z, m.state == ST_RECOVER_B);
  m.vx = 0;
  m.fmisc3 += 1;
  if (m.fmisc3 > 40) {
    m.misc6 -= 1;
    if (m.misc6 / 2 > 5) {
      // Steps back at least 22 a frame while the arm is still out. A full lunge left misc6 at 26,
      // so this runs for 14 frames and gives about 308 units.
      m.y -= m.fmisc2 + 22;
      m.x += (CENTRE - m.x) / 8;
      m.fmisc2 = m.fmisc2 - 0.35f < 0 ? 0 : m.fmisc2 - 0.35f;
    }
    if (m.misc6 < 0) {
      m.misc6 += 1;
      m.misc7 = counted(m.misc7);
      return ST_IDLE;
    }
  }
  return m.state;
}

i32 jump_state(mobj_t& m, i32 kind) {
  const trovak_t& P = s_trovak[0];
  // Positive is away from the colossar, negative towards it: the jump back covers 1800 and the
  // jump in 800.
  const f32 D = m.state == ST_JUMP_BACK ? 1800.0f : -800.0f;
  if (entered(m)) {
    if (kind == 0) sound_play_by_name("sfx_scaler_blinkor_jump", nullptr);
    m.misc6 = m.misc7 = 0;
    m.fmisc2 = 0;
    // The start is kept in slot 1's y because the arc is worked out from a fixed start and m.y is
    // not written until landing.
    s_trovak[1].y = m.y;
    dust_puffs(kind, m.x, m.y + 1);
  }
  const f32 t = m.fmisc2;
  const f32 y0 = s_trovak[1].y;
  const f32 dx = ss_lerp(m.x, CENTRE, t);
  f32 dy = ss_lerp(y0, y0 - D, t);
  // A jump in stops 300 short of the colossar, however close it began.
  if (m.state == ST_JUMP && dy > P.y - 300) dy = P.y - 300;
  // Negative z is up. The arc peaks at t = 0.5 with 2250 for the jump back and 1000 for the jump
  // in; 0.015 a frame makes either last 67 frames.
  const f32 dz = -5 * fabsf(D) * t * (1 - t);
  // The offset runs from -9 to 8 around a picture in the middle of the jump, so negative frames
  // are intended here.
  draw_pose(kind, k_art[kind].jump, fx_trunc(18 * (t - 0.5f)), dx, dy, dz, false);
  if (kind != 3) mobj_draw_shadow(dx, dy - 1, 500, 90);
  m.vx = 0;
  m.fmisc2 = t + 0.015f;
  if (m.fmisc2 <= 1) return m.state;
  if (kind == 0) sound_play_by_name("sfx_scaler_blinkor_land", nullptr);
  m.x = dx, m.y = dy, m.z = 0;
  if (kind == 1) {
    mobj_spawn(BT_RING_OF_DUST, 0, dx, dy, -20, 14.0f, 0.97f, 0.4f, 0);
    sound_play_by_name("sfx_scaler_brannoc_land", nullptr);
  }
  if (kind == 3) {
    mobj_spawn(MOBJ_TYPE_TROVAK_TIDAL_WAVE, 0, 0, m.y, 0, 0, 0, 0, 0);
    m.z = 100;
  }
  dust_puffs(kind, m.x, m.y + 1);
  return ST_STAND_UP;
}

i32 stand_up_state(mobj_t& m, i32 kind) {
  if (entered(m)) {
    m.misc6 = 0;
    if (kind == 3) mobj_spawn(MOBJ_TYPE_TROVAK_TIDAL_WAVE, 0, 0, m.y, 0, 0, 0, 0, 0);
  }
  draw_pose(kind, k_art[kind].stand, m.misc6 / 2, m.x, m.y, m.z, false, true);
  m.vx = 0;
  m.misc6 = counted(m.misc6);
  // Stands up for 62 frames before idling. The time counts for turns(), which waits for the idle
  // state before it settles a change of pilot.
  return m.misc6 / 2 > 30 ? ST_IDLE : ST_STAND_UP;
}

i32 run_state(mobj_t& m, i32 kind) {
  if (entered(m)) m.misc6 = 0;
  const i32 frame = kind == 3 ? (m.misc6 / 2) % 16 : m.misc6 / 2;
  draw_pose(kind, k_art[kind].run, frame, m.x, m.y, m.z, false, true);
  m.misc6 = m.misc6 / 2 > 16 ? 0 : m.misc6 + 1;
  m.y += 16;
  m.x += m.vx;
  m.x += (CENTRE - m.x) / 32;
  m.vx *= 0.7f;
  m.z = kind == 3 ? 100.0f : 0.0f;
  // At 16 a frame a run from 1200 away reaches the limit of 420 in 49 frames if the colossar
  // stands still.
  return fabsf(m.y - s_trovak[0].y) < 420 ? ST_IDLE : ST_RUN_IN;
}

i32 feint_state(mobj_t& m, i32 kind) {
  if (entered(m)) {
    m.tz = m.x;
    // Mirrors the place across the centre line: from 1510 the boss goes to 490. tz keeps the
    // start, because m.x is overwritten in each frame.
    m.tx = CENTRE + (CENTRE - m.x);
    m.fmisc3 = 0;
  }
  m.fmisc3 = m.fmisc3 + 0.08f > 1 ? 1 : m.fmisc3 + 0.08f;
  m.x = ss_ease_in(m.tz, m.tx, m.fmisc3);
  const kind_art_t& a = k_art[kind];
  draw_pose(kind, a.stand, 0, m.x, m.y, m.z, false, true);
  mobj_spawn_sprite_trail(20, ss_sprite_bank, kind_sprite(kind, a.stand, 0), 1, 0, m.x, m.y, m.z, a.size / 2,
                          a.pivot_y, a.size, a.size, a.colour, SOLID, 0, 0, -4, 0);
  if (s_game.frame % 5 == 0 && kind != 2) dust_puffs(kind, m.x, m.y + 1);
  if (m.fmisc3 < 1) return ST_FEINT;
  // The lunge comes from the side the boss has arrived at, so it is the opposite one to what the
  // leap promised.
  return m.x < CENTRE ? ST_LUNGE_A : ST_LUNGE_B;
}

i32 knocked_back_state(mobj_t& m, i32 kind) {
  if (entered(m)) {
    // The slide starts at 80 and loses 6% a frame, about 1300 units in all. It drops below 3 after
    // 54 frames, and then the stand-up pictures run for 61 counts before the boss is idle.
    m.fmisc2 = 80;
    m.misc6 = 0;
  }
  draw_pose(kind, k_art[kind].stand, m.misc6 / 2, m.x, m.y, m.z, false, true);
  if (m.fmisc2 > 14 && kind == 0) {
    mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 5, m.x + 20 + 80 * game_randf(), m.y, m.z - 200 - 200 * game_randf(), 0, 0, 0,
               0);
  }
  if (kind != 3) mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, m.y, m.z - 40, 0, 0, 0, 0);
  dust_puffs(kind, m.x, m.y - 42 - (f32)(game_rand() % 25), 1.0f);
  if (s_game.frame % 8 == 0 && m.fmisc2 > 10 && game_rand() % 2 == 0) {
    bullet_fire(BULLET_EXPLOSION, 0, m.x - 200 + 400 * game_randf(), m.y + 20, m.z - 600 + 400 * game_randf(), 0, 0,
                0, 2 + 4 * game_randf(), -1);
  }
  m.y -= m.fmisc2;
  m.fmisc2 *= 0.94f;
  m.vx = 0;
  if (fabsf(m.fmisc2) < 3) m.misc6 = counted(m.misc6);
  return m.misc6 > 60 ? ST_IDLE : ST_KNOCKED_BACK;
}

// Kind 1's fireball throw: the fireball (type 25) leaves the sword in a lane.
i32 throw_state(mobj_t& m, i32 kind) {
  const kind_art_t& a = k_art[kind];
  draw_pose(kind, a.volley, m.misc6 / 3, m.x, m.y, m.z, false);
  if (m.misc6 / 3 < 14) {
    ss_draw_scaled_sprite(ss_sprite_bank, kind_sprite(kind, "firesword/brannoc_fire_fx_01", m.misc6 / 3), 1, 0, m.x,
                          m.y, m.z, a.size / 2, a.pivot_y, a.size, a.size, WHITE, EFFECT_FOG, 0, 0, -5);
  }
  // misc6 equals 18 on one frame of the animation, so each throw gives at most one fireball. A
  // camera sequence or a turn change at that moment skips it, and the shot is not counted.
  if (m.misc6 == 18 && kx_fight_state() == KX_FIGHT_NORMAL && m.misc2 < 0) {
    const i32 lane = kx_tutorial_step() == 2 ? 1 : game_rand() % 3;
    mobj_spawn(BT_EYE_FAST, 0, CENTRE - 600 + 600 * (f32)lane, m.y + 10, m.z - 540, 0, 0, 0, 0);
    kx_shots += 1;
  }
  slide(m);
  m.misc6 = counted(m.misc6);
  if (m.misc6 / 3 > 30) {
    // Reset here because the next throw begins straight from idle_state() and relies on starting
    // at 0.
    m.misc6 = 0;
    return ST_IDLE;
  }
  return ST_THROW;
}

// Kind 3's missile launch: the launch runs on to frame 81 until the first
// shots leave, then loops frames 23 to 32 while the barrage lasts.
i32 missiles_state(mobj_t& m, i32 kind) {
  draw_pose(kind, k_art[kind].volley, m.misc6 / 3, m.x, m.y, m.z, false);
  slide(m);
  m.misc6 = counted(m.misc6);
  if (kx_shots == 0) {
    // Second count in the same frame: until a shot has left, the launch runs at double speed.
    m.misc6 = counted(m.misc6);
    if (m.misc6 / 3 > 81) return ST_IDLE;
  } else if (m.misc6 / 3 > 32) {
    if (kx_attack_mode() != ATTACK_BARRAGE) return ST_IDLE;
    // 69 is 3 times 23, the picture at which the loop begins again.
    m.misc6 = 69;
  }
  return ST_MISSILES;
}

i32 weakened_state(mobj_t& m, i32 kind) {
  if (entered(m)) m.misc6 = 0;
  const bool storm_on = kx_fight_state() == KX_FIGHT_SWORD;
  // The countdown has seven steps of 60 frames. The first shows nothing, then the offset falls
  // from 6 to 1; after 420 frames without a sword strike the boss gets away.
  const i32 n = 7 - m.misc6 / 60;
  if (!storm_on && n > 0 && n < 7) {
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("hud/hitcombo_4_01", n), 1, 0, m.x, m.y, m.z - 780, 64, 88,
                          128, 176, WHITE, 1, 0, 0, -40);
  }
  if (active_cam().y - m.y > 800 && kx_sword_phase() > 0) ss_draw_hit_indicator(m.x, m.y, m.z - 920, -100);
  const kind_art_t& a = k_art[kind];
  draw_pose(kind, a.weakened, (s_game.frame / 3) % a.weakened_frames, m.x, m.y, m.z, false);
  slide(m);
  if (kind == 3) {
    if (s_game.frame % 20 == 0) {
      mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, m.x - 140 + 280 * game_randf(), m.y + 2 + 32 * game_randf(),
                 -50 - 520 * game_randf(), 0, 0, 0, 0);
    }
    if (s_game.frame % 15 == 0 && game_rand() % 5 == 0) dust_puffs(kind, m.x, m.y);
  }
  // The clock stands still during the storm, so the players get the whole countdown once they hold
  // the sword.
  if (!storm_on) m.misc6 = counted(m.misc6);
  if (m.misc6 > 420) {
    m.misc6 = 0;
    m.misc7 = 0;
    return ST_BEATEN;
  }
  return ST_WEAKENED;
}

// Kind 3's defeat: no tally; the story's cutscene plays once (misc3 marks it
// started, since the latch lives only a few frames), and the latch and its
// census keep any other level change from starting beside it.
void dragon_defeat_cutscene(mobj_t& m) {
  if (m.misc3 != 0 || mobj_type_count(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL) >= 1) return;
  m.misc3 = 1;
  cutscene_start("cs_ep5_doran_0", nullptr);
  mobj_spawn(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_census_bump(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL);
}

i32 destroyed_state(mobj_t& m, i32 kind, i32 slot) {
  mcam_t& cam = active_cam();
  if (kind == 1) {
    const f32 dist = fabsf(cam.y - 180 - m.y);
    if (dist < 2800) {
      const f32 u = 1 - dist / 2800;
      // The shake falls off with the square of the distance: 200 right at the camera, 150 at 1400,
      // 0 at 2800.
      ss_shake = 200 * (1 - (1 - u) * (1 - u));
    }
  }
  if (s_game.frame % 3 == 0 && game_rand() % 2 == 0) {
    bullet_fire(BULLET_EXPLOSION, 0, m.x - 200 + 400 * game_randf(), m.y + 20, -700 + 400 * game_randf(), 0, 0, 0,
                2 + 4 * game_randf(), -1);
  }
  // misc4 is set to 30 when the mash is won and pays for one blast every third frame, so the
  // blasts round the camera last about 90 frames.
  if (s_game.frame % 3 == 0 && m.misc4 > 0) {
    m.misc4 -= 1;
    bullet_fire(BULLET_EXPLOSION, 0, cam.x - 120 + 240 * game_randf(), cam.y - 170 - 100 * game_randf(),
                cam.z - 120 + 240 * game_randf(), 0, 0, 0, 1 + 3 * game_randf(), -1);
  }
  if (kind == 1 && s_game.frame % 2 == 0) {
    mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, m.y, m.z - 40, 0, 0, 0, 0);
    dust_puffs(kind, m.x, m.y - 42 - (f32)(game_rand() % 25));
  }
  if (kind == 3) dust_puffs(kind, m.x, m.y + 16 + 32 * game_randf());
  const bool effect_flash = (s_game.frame / 2) % 2 == 0;
  draw_pose(kind, k_art[kind].destroyed, 0, m.x, m.y, m.z, kind == 0, false, -4, effect_flash ? SOLID : EFFECT_FOG);
  // The wreck drifts off only when the glow is gone. state_step() sets it to 0 on leaving the
  // mash, so normally the drift starts at once.
  if (kx_mash_glow == 0) {
    m.y -= kind == 3 ? 7 : 10;
    const bool debris = kind != 3 || m.y > cam.y - ss_draw_distance / 2;
    for (i32 i = 0; i < 2 && debris; ++i) {
      const f32 a = 6.28f * game_randf(), e = 10 + 290 * game_randf();
      mobj_spawn(BT_EXPLOSION_PARTICLE, 0, m.x + cosf(a) * e, m.y, m.z - 400 + sinf(a) * e, 0, 0, 0, 0);
    }
    if (debris && s_game.frame % 4 == 0) {
      const f32 ox = kind == 1 ? 169 : kind == 3 ? 141.356f : 0;
      const f32 oz = kind == 1 ? -82 : kind == 3 ? -197.288f : 0;
      mobj_spawn(BT_OUTLINE, 1, m.x + ox, m.y - 1, m.z + oz, 0, 0, 0, 0);
    }
    if (kind == 0 && s_game.frame % 2 == 0) {
      for (i32 i = 0; i < 2; ++i) mobj_spawn(BT_EYE_BLAST, 0, m.x, m.y, m.z - 400, 0, 0, 0, 0);
    }
  }
  if (kind == 3) {
    if (m.y < cam.y - ss_draw_distance && !results_active()) {
      dragon_defeat_cutscene(m);
      // Clearing the record sets its state to 0, which the entry point checks before it writes the
      // state back. Without that check the returned ST_DESTROYED would bring the cleared record to
      // life again.
      mobj_clear(slot);
    }
    return ST_DESTROYED;
  }
  // The tally waits until the wreck is a third of the draw distance away and no results are on
  // screen; the state then moves on, so it is asked for once.
  if (cam.y - m.y > ss_draw_distance / 3 && !results_active()) {
    mobj_spawn(MOBJ_TYPE_TALLY, 0, 0, 0, 0, 0, 0, 0, 0);
    return ST_TALLIED;
  }
  return ST_DESTROYED;
}

i32 beaten_state(mobj_t& m, i32 kind) {
  const kind_art_t& a = k_art[kind];
  draw_pose(kind, a.beaten, held(m.misc6 / 3, 30), m.x, m.y, m.z, false, false, kind == 0 ? -154.0f : -4.0f);
  slide(m);
  if (kind == 3) {
    if (s_game.frame % 20 == 0) {
      mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, m.x - 140 + 280 * game_randf(), m.y + 2 + 32 * game_randf(),
                 -50 - 320 * game_randf(), 0, 0, 0, 0);
    }
    if (s_game.frame % 15 == 0 && game_rand() % 5 == 0) dust_puffs(kind, m.x, m.y);
  }
  m.misc6 = counted(m.misc6);
  if (m.misc6 / 3 > 30) {
    // 91 climbs to 93 in two frames and is set back, so this block runs every second frame. For
    // kind 3 misc7 therefore needs about 360 frames to pass 180 and start the cutscene.
    m.misc6 = 91;  // held
    if (kind == 3) {
      m.misc7 = counted(m.misc7);
      if (m.misc7 > 180) dragon_defeat_cutscene(m);
    } else if (!results_active()) {
      mobj_spawn(MOBJ_TYPE_TALLY, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  // Pushes the colossar back gently, 1/80 of the missing distance each frame, until the camera is
  // 800 from the beaten boss.
  if (active_cam().y < m.y + 800) s_trovak[0].y += (m.y + 800 - active_cam().y) / 80;
  return ST_BEATEN;
}

i32 victory_state(mobj_t& m) {
  ss_player_type = SS_PLAYER_NO_CHARACTER;
  const trovak_t& P = s_trovak[0];
  // The victory pictures wait until camera 1 has drawn back more than 200 behind the colossar,
  // then stop at step 70.
  if (P.y + 100 < s_mcam[1].y - 100 && m.misc6 < 210) m.misc6 = counted(m.misc6);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("colossar/KX_victory/KX_victory_0001", held(m.misc6 / 3, 70)),
                        1, 0, P.x - 180, P.y + 100, P.z - 2, 864, 972, 1728, 972, WHITE, EFFECT_FOG, 0, 0, 0);
  slide(m);
  // Used as the easing strength itself, so the camera starts slowly and follows ever more tightly
  // over 400 frames. ST_TALLIED set it to 0 beforehand.
  m.fmisc2 = m.fmisc2 + 0.0025f > 1 ? 1 : m.fmisc2 + 0.0025f;
  s_mcam[1].y += (s_mcam[0].y + 746 - s_mcam[1].y) * m.fmisc2;
  s_mcam[1].z += (s_mcam[0].z - 80 - s_mcam[1].z) * m.fmisc2;
  return ST_VICTORY;
}

// Draws and advances the current state and returns the next one; it does not write m.state. The
// caller stores the result, and punches() may still replace it afterwards.
i32 state_step(mobj_t& m, const frame_t& f) {
  const i32 kind = kind_of();
  const kind_art_t& a = k_art[kind];
  switch (m.state) {
    case ST_INTRO:
      return intro_state(m, kind);
    case ST_IDLE:
      return idle_state(m, kind);
    case ST_KNOCKED_LEFT:
    case ST_KNOCKED_RIGHT:
      return reel_state(m, kind);
    case ST_LEAP_A:
    case ST_LEAP_B:
      return leap_state(m, kind, f);
    case ST_LUNGE_A:
    case ST_LUNGE_B:
      return lunge_state(m, kind, f);
    case ST_JUMP_BACK:
    case ST_JUMP:
      return jump_state(m, kind);
    case ST_STAND_UP:
      return stand_up_state(m, kind);
    case ST_RECOVER_A:
    case ST_RECOVER_B:
      return recover_state(m, kind);
    case ST_RUN_IN:
      return run_state(m, kind);
    case ST_FEINT:
      return feint_state(m, kind);
    case ST_KNOCKED_BACK:
      return knocked_back_state(m, kind);
    case ST_THROW:
      return kind == 1 ? throw_state(m, kind) : ST_IDLE;
    case ST_MISSILES:
      return kind == 3 ? missiles_state(m, kind) : ST_IDLE;
    case ST_WEAKENED:
      return kind == 2 ? ST_IDLE : weakened_state(m, kind);
    // Lasts a single frame: it starts the mash and passes on, so that the mash is not started
    // again while ST_MASH waits for a result.
    case ST_SWORD_HIT:
      kx_mash_glow = 50;
      ss_shake += 20;
      draw_pose(kind, a.hit, 0, m.x, m.y, m.z, true, false, -4, (s_game.frame / 2) % 2 == 0 ? SOLID : EFFECT_FOG);
      hud_mash_start(MASH_COUNT, vec2{240, 200}, ss_mash_attack_result);
      sound_play_by_name("sfx_scaler_power_sword_impact", nullptr);
      return ST_MASH;
    case ST_MASH:
      kx_mash_glow = 50;
      ss_shake += 20;
      hud_mash_set_target(vec2{240, 135});
      draw_rect_outline(HUD_QUEUE, PLAIN, 130, 0, 0, 480, 270, 1, rgba(0, 0, 0, 180));
      draw_pose(kind, a.hit, 0, m.x, m.y, m.z, true);
      if (kx_mash_result() > 0) {
        m.misc6 = 0;
        kx_mash_glow = 0;
        m.misc4 = 30;
        active_cam().x = ss_boss_track;
        ss_sword_step = 0;
        ss_sword_step_frames = 0;
        if (kind == 1) sound_play_by_name("vo_defeat_brannoc", nullptr);
        // The result less one must reach the number of active players to destroy the boss: with
        // two players a result of 3 wins, while 1 or 2 lets it get away.
        if (kx_mash_result() - 1 >= players_count_active()) {
          sound_play_by_name("sfx_scaler_boss_finish", nullptr);
          return ST_DESTROYED;
        }
        m.misc7 = 0;
        return ST_BEATEN;
      }
      return ST_MASH;
    case ST_DESTROYED:
      return destroyed_state(m, kind, f.slot);
    case ST_TALLIED:
      // Clears the blend and the picture counter that victory_state() goes on to use.
      m.fmisc2 = 0;
      m.misc6 = 0;
      return kind == 3 ? ST_TALLIED : ST_VICTORY;
    case ST_VICTORY:
      return kind == 3 ? ST_VICTORY : victory_state(m);
    case ST_BEATEN:
      return beaten_state(m, kind);
    default:
      return ST_IDLE;  // a state this kind does not have stands idle
  }
}

// ---- punches -----------------------------------------------------------------------------

void punches(mobj_t& m, frame_t& f) {
  // Comes after state_step() and writes m.state directly, so a landed punch beats whatever the
  // boss was about to do.
  trovak_t& t = s_trovak[0];
  for (i32 k = 0; k < 2; ++k) {
    if (lstate[k] == 2 && kx_power_punch) {
      lfy[k] *= 1.05f;
      // A power punch carries the colossar forward by 22 a frame, with the camera easing after it,
      // to reach a boss that keeps its distance.
      t.y -= 22;
      active_cam().y += (t.y - 900 - active_cam().y) / 8;
      ss_shake = 30;
    }
  }
  for (i32 k = 0; k < 2; ++k) {
    // The second fist mirrors the first, so its sideways offsets are subtracted.
    const f32 s = k == 0 ? 1.0f : -1.0f;
    const bool fist_active = lfy[k] < -1 && lstate[k] == 2;
    const f32 fx = t.x + s * (lfx[k] + lhook[k] - lbob[k]);
    const f32 fy = t.y - ss_fist_reach + lfy[k];
    const f32 fz = t.z + 2 * cosf(ss_fist_bob_phase[k]) - 500 - 30 + lfz[k];
    const i32 st = m.state;
    // The fist is armed again only after it has left its punching state.
    if (lstate[k] != 2) kx_fist_landed[k] = 0;
    // A leaping or jumping boss is drawn away from m.x and m.y, the place the hit test uses, so
    // punches do not count then.
    const bool unpunchable = st == ST_LEAP_A || st == ST_LEAP_B || st == ST_JUMP_BACK || st == ST_JUMP;
    if (fist_active && !unpunchable && m.misc5 != k + 1 && !kx_fist_landed[k] && fy < m.y + 200 && fabsf(fx - m.x) < 150 &&
        st >= ST_IDLE && st != ST_INTRO && (st < ST_DESTROYED || st == ST_THROW || st == ST_MISSILES)) {
      m.misc5 = k + 1;
      kx_fist_landed[k] = 1;  // the cockpit's fist rests at the boss's front for a few frames: one punch lands once
      sound_play_by_name("sfx_scaler_brannoc_fist_impact", nullptr);
      bullet_fire(BULLET_EXPLOSION, 0, fx, m.y + 50, fz, 0, 0, 0, 2 + game_randf(), -1);
      const i32 pilot = kx_pilot();
      if (!kx_power_punch) {
        const i32 before = kx_roar_meter() < 0 ? 0 : kx_roar_meter() > 100 ? 100 : kx_roar_meter();
        kx_roar_meter() = before + 10 > 100 ? 100 : before + 10;
        // The sounds play on the punch that fills the meter, not on later ones that find it full.
        if (before < 100 && kx_roar_meter() == 100) {
          sound_play_by_name("sfx_quessa_shield_up", nullptr);
          sound_play_by_name("sfx_kx_seq_roar", nullptr);
        }
        if (present(pilot)) player_count_hit_landed(pilot);
        rumble_all_players(2);
        // The first punch finds the window closed and only opens it, so the combo counts the
        // punches that follow: three in a row give 2.
        if (kx_combo_timer() > 0) boss_angle_phase += 1;
        m.vx = k == 0 ? 32.0f : -32.0f;
        m.state = k == 0 ? ST_KNOCKED_LEFT : ST_KNOCKED_RIGHT;
      } else {
        if (kx_super_timer() > 0) {
          kx_segment_meter() += 15;
          mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        ss_play_one_shot("sfx_explosion_a", ss_linear_db(1 - ss_distance_fade(0, m.y)));
        kx_segment_meter() += 10;
        m.state = ST_KNOCKED_BACK;
        if (kx_combo_timer() > 0) boss_angle_phase += 1;
        kx_power_punch = 0;
        kx_charge_timer() = 0;
        for (i32 i = 0; i < 3; ++i) {
          const f32 size = 2 + 4 * game_randf();
          const f32 x = m.x - 200 + 400 * game_randf();
          bullet_fire(BULLET_EXPLOSION, 0, x, m.y + 20, fz - 200 + 400 * game_randf(), 0, 0, 0, size, -1);
        }
        mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, 500, t.x, t.y - 520, fz + 100, 80.0f, -0.3f, 3.0f, 2.0f);
        mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, fx, m.y - 10, fz, 0, 0, 0, 0);
      }
      m.misc1 = -1;
      if (kx_combo_timer() < 1) {
        // An opening punch is worth little and a follow-up much. At difficulty 0 a segment takes 5
        // + 8 × 12 = 101, nine punches in one combo; at higher ones 2 + 10 × 10 = 102, eleven
        // punches.
        kx_segment_meter() += f.difficulty == 0 ? 5 : 2;
      } else {
        if (m.health > 0) m.health -= 1;
        if (kx_tutorial_step() != 1) kx_segment_meter() += f.difficulty == 0 ? 12 : 10;
      }
      kx_combo_timer() = COMBO_WINDOW;
      mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, fx, m.y - 10, fz, 0, 0, 0, 0);
      f.fist_z = fz;
    }
    // The sword strike: the swing of a sword in hand that is armed.
    if (kx_sword_phase() == 2 && (m.state < ST_DESTROYED || m.state > ST_TALLIED) && m.x - t.x < 90 &&
        m.y > t.y - 400 && ss_sword_step > 0) {
      kx_mash_glow = 50;
      m.x -= 120;
      // This state lies in the range the test above excludes, so the second pass of the loop
      // cannot strike again.
      m.state = ST_SWORD_HIT;
      ss_shake += 20;
      bullet_fire(BULLET_EXPLOSION, 0, ss_boss_track, ss_boss_y - 100, ss_boss_param - 300, 0, 0, 0, 0, -1);
    }
  }
}

// Shows the growing combo and pays for a finished one by comparing this frame's count with the one
// saved at the start of the frame.
void combo_counters(const mobj_t& m, const frame_t& f) {
  const trovak_t& t = s_trovak[0];
  const f32 c = boss_angle_phase;
  if (c != f.combo_start && c > 0) {
    // Adds back the opening punch that the count leaves out, so a count of 2 is shown as 3 hits.
    mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, combo_count(c) + 1, t.x, m.y + 70, f.fist_z + 30, 40.0f, 0, 0, 1.5f);
  }
  if (c != f.combo_start && c == 0) {
    // Paid on the count without the opening punch: a count of 2 earns 300 points. The value from
    // the start of the frame is needed because the combo itself is already 0.
    const i32 points = 150 * combo_count(f.combo_start);
    const f32 y = m.y + 25 < t.y - 340 ? m.y + 25 : t.y - 340;
    mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, points, t.x, y, active_cam().z + 100, 80.0f, 0, 3.0f, 2.0f);
    if (present(kx_pilot())) ss_add_score(kx_pilot(), points);
    const i32 limit = mobj_scan_limit();
    for (i32 i = 0; i < limit; ++i) {
      // Removes the counters of the single hits, which are spawned with 0 where the total has 3.0,
      // so the total just spawned stays on screen.
      if (s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_COMBO_COUNTER && s_mobj[i].vz == 0) mobj_clear(i);
    }
  }
}

}  // namespace

// One frame of the fight: gather the facts in f, keep the shared values in range, let the camera,
// storm, segments, attacks and turns choose the state, play it, and then apply the punches and the
// combo. Later steps rely on what earlier ones wrote, so the order must be kept.
bool mobj_boss_blinkor_v2(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  frame_t f = {};
  f.difficulty = difficulty;
  f.slot = slot;
  // From difficulty 2 up there are no shields, so each hit ends the pilot's turn; below that there
  // are 2.
  f.shields = difficulty >= 2 ? 0 : 2;
  const bool helpers_lived =
      mobj_type_count(MOBJ_TYPE_COLOSSWORD) > 0 || mobj_type_count(MOBJ_TYPE_CHANGE_PILOT) > 0;

  if (m.state == ST_KNOCKED_BACK) {
    kx_power_chain = 0;
    kx_power_punch = 0;
    kx_charge_timer() = 0;
  }
  if (m.state == ST_DESTROYED && s_game.frame % 10 == 0 && game_rand() % 2 == 0) rumble_all_players(6);
  // In the punch practice the boss is held within 100 of the centre, so it cannot be pushed out of
  // reach.
  if (kx_tutorial_step() == 1) m.x = m.x < CENTRE - 100 ? CENTRE - 100 : m.x > CENTRE + 100 ? CENTRE + 100 : m.x;
  ss_boss_slot = slot;
  shield_pips(m, f, helpers_lived);
  // Waiting and the sword scene stop the whole fight here, timers included. The shield boxes are
  // handled above this line so that the pause does not hide them.
  if (m.state == ST_WAIT || kx_intermission != 0) return true;

  trovak_t& t = s_trovak[0];
  if (ss_player_type == SS_PLAYER_COCKPIT) t.z = 0, t.vz = 0;
  hud_set_visible(0);
  players_set_join_allowed(0);
  kx_warning_latch = 0;
  f.combo_start = boss_angle_phase;

  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!present(i)) {
      s_trovak[i].active = 0;
      if (i == kx_pilot()) f.absent = true;
    }
  }
  if (kx_pilot() < 0) f.absent = true;
  // Slot 0 is the colossar, whoever pilots it, so it must stay active even if the player of slot 0
  // has gone.
  s_trovak[0].active = 1;
  f.left = t.x < boss_sweep_t - 100;
  f.right = t.x > boss_sweep_t + 100;
  boss_sweep_t = CENTRE;

  if (m.state == ST_START) fight_start(m, f);
  // The counts are held to their ranges here, so nothing below indexes or divides by a damaged one.
  kx_segment_count() = segment_count();
  kx_segments_done() = segments_done();
  f.n = segment_count();
  // Share of the fight done, which drives the odds, periods and limits below; 1 of 3 segments
  // gives 0.33. The count is at least 3, so the division is sound.
  f.p = (f32)segments_done() / (f32)f.n;

  if (!helpers_lived && m.state != ST_INTRO && m.state != ST_SWORD_HIT && m.state != ST_MASH &&
      kx_sword_phase() == 0 && ss_player_type != SS_PLAYER_COCKPIT) {
    pilot_row();
    segment_bar(f);
  }

  const f32 gap = kx_sword_phase() > 0 ? 300.0f : 400.0f;
  // Keeps the colossar 400 in front of the boss, or 300 with the sword. States 14, 15, 19 and 20
  // are the lunges and their recoveries; they and the jump back are left out because the two come
  // closer there.
  if (m.state != 14 && m.state != 15 && m.state != ST_JUMP_BACK && m.state != 19 && m.state != 20 &&
      t.y < m.y + gap) {
    t.y = m.y + gap;
  }
  // Players joining late lengthen the bar, but it does not shrink when players leave. Once the
  // sword is in play the length is fixed.
  if (kx_sword_phase() == 0 && wanted_segments() > kx_segment_count()) {
    kx_segment_count() = wanted_segments() > SEGMENTS_MAX ? SEGMENTS_MAX : wanted_segments();
    f.n = kx_segment_count();
  }
  // Landing a punch during a barrage ends it and gives the players a full melee phase.
  if (kx_tutorial_step() != 2 && kx_attack_mode() == ATTACK_BARRAGE &&
      (m.state == ST_KNOCKED_RIGHT || m.state == ST_KNOCKED_LEFT)) {
    kx_attack_timer() = 0;
    kx_attack_mode() = ATTACK_MELEE;
  }
  camera_sequence(m, f);
  if (kx_fight_state() == KX_FIGHT_SWORD) storm(m);
  // Second half of a pilot change: the new pilot's cockpit sequence plays first, and the fight is
  // normal again once misc2 is back to -1. Punches fill no further segment until then.
  if (kx_fight_state() == KX_FIGHT_CHANGE_DONE && m.misc2 < 0) {
    m.misc2 = SEQ_PILOT;
    m.misc7 = 0;
    ss_player_type = SS_PLAYER_COCKPIT;
    kx_pilot_colour = colour_of(kx_pilot());
    for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
    kx_fight_state() = KX_FIGHT_CHANGE_CAMERA;
  } else if (kx_fight_state() == KX_FIGHT_CHANGE_CAMERA && m.misc2 < 0) {
    kx_fight_state() = KX_FIGHT_NORMAL;
  }
  segment_filled(m, f);
  attack_choice(m, f);
  turns(m, f);

  // Saved before the step and stored before punches(), which sets misc1 to -1 to restart a reel.
  // Stored any later, it would undo that.
  const i32 this_state = m.state;
  const i32 next = state_step(m, f);
  if (m.state == 0) return true;  // the dragon's remains cleared themselves
  m.misc1 = this_state;
  m.state = next;
  punches(m, f);

  // The window counts down before the combo counters look, so the frame it
  // closes in shows and scores the final combo.
  if (kx_combo_timer() > 0) {
    kx_combo_timer() -= 1;
    if (kx_combo_timer() == 0) boss_angle_phase = 0;
  }
  combo_counters(m, f);
  // Cleared each frame, so it only blocks a repeat within one frame; kx_fist_landed covers the
  // frames after it.
  m.misc5 = 0;
  if (m.state != ST_JUMP_BACK && m.state != ST_JUMP && kind_of() != 3) mobj_draw_shadow(m.x, m.y, 500, 90);
  return true;
}
