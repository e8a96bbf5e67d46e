// The screen-space instruction objects: the cockpit tutorial (356), which
// walks the players through their first cockpit fight beside the cockpit
// boss (punch practice, dodging the eye shots, dodging the lunges, then hints
// in the free fight); the closing flourish of a row of three ticked check
// boxes (115); and a blinking mission text shown for a time once the
// vehicles reach a point (142).
//
// The tutorial drives the boss through the fight values it shares with it
// (kx_tutorial_step, kx_tutorial_count, kx_tutorial_pointer, the attack
// mode, timer and shot count, kx_dodge_counted) and reads the boss record
// through ss_boss_slot's checked access.
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8. The tutorial: data0 (misc1) the state it left, whose text
// blinks out while data10 (misc8) counts down; data2 (misc3) and health the
// count and step of the last frame; data3 (misc4) the near flag of the punch
// practice and the count of the lunge practice's last frame; data5, data6
// (fmisc2, fmisc3) the newest right and left box's pop; data7, data8 (misc5,
// misc6) the punches counted, data7 also the frames of a hint state; data9
// (misc7) the frames before the text shows; vr the text's pop-in. The
// flourish: data7 (misc5) its frames, data2 (misc3) the fade, data5 (fmisc2)
// the last box's pop. The mission text: x its delay, y the point to reach,
// r its frames, vy its screen y, health which text, data10 (misc8) the frames left.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/level_flow.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  QUEUE = 4,
  PLAIN = 1,
  TEXT_LAYER = 2,
  GLOW_LAYER = 9,
  TUTORIAL_FONT = 10,
  MISSION_FONT = 13,
  MISSION_TEXT_CAPACITY = 100,
  // The tutorial's states.
  TS_WAITING = 1,
  TS_PUNCH = 2,
  TS_SHOTS = 3,
  TS_LUNGES = 4,
  TS_HINT = 5,
  TS_QUIET = 6,
  TS_HIT_HINT = 7,
  TS_SWORD = 8,
  TS_ARMED = 255,
  // The fight's tutorial steps.
  STEP_SHOTS = 2,
  STEP_LUNGES = 3,
  STEP_DONE = 4,
  TEXT_WAIT = 180,
  TEXT_BLINK = 100,
  HINT_FRAMES = 600,
  HIT_HINT_FRAMES = 240,
  // The boss's states and camera sequences the tutorial watches.
  BOSS_INTRO = 5,
  BOSS_KNOCKED_RIGHT = 10,
  BOSS_KNOCKED_LEFT = 11,
  BOSS_LUNGE_A = 14,
  BOSS_LUNGE_B = 15,
  BOSS_RECOVER_A = 19,
  BOSS_RECOVER_B = 20,
  BOSS_DESTROYED = 24,
  BOSS_SWORD_HIT = 25,
  BOSS_MASH = 26,
  BOSS_TALLIED = 27,
  SEQ_DAMAGE = 7,
  SEQ_DAMAGE_BACK = 8,
  SEQ_SWORD_HINT = 29,  // a boss camera sequence number that hands the quiet tutorial to the sword's hint
  ATTACK_MELEE = 0,
  ATTACK_BARRAGE = 1,
  // The mission text's states.
  MT_WAITING = 2,
  MT_SHOWING = 3,
  MISSION_GENERATOR = 1,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

// A counter one further, held below 2^24 (a damaged record starts again at 0).
i32 counted(i32 c) { return c < 0 || c >= 1 << 24 ? 0 : c + 1; }
// A countdown one lower while above 0.
i32 counted_down(i32 c) { return c > 0 ? c - 1 : c; }
// A pop or progress value held to 0..1 (a value that is no number gives 0).
f32 unit(f32 v) { return !(v > 0) ? 0.0f : v > 1 ? 1.0f : v; }
f32 quad_curve(f32 a, f32 b, f32 c, f32 t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c; }
bool half_even() { return (s_game.frame / 2) % 2 == 0; }

// A text in white with its black shadow 2 below, centred on (x, y) at depth keys k and k + 1.
void shadowed_text(u32 font, const char* text, f32 x, f32 y, f32 sx, f32 sy, u16 k) {
  ss_draw_centred_text(font, text, x, y, sx, sy, WHITE, TEXT_LAYER, k);
  ss_draw_centred_text(font, text, x, y + 2, sx, sy, BLACK, TEXT_LAYER, (u16)(k + 1));
}

// An instruction text with the shared pop: x swells to 1.45, y to 1.25 halfway through t.
void popped_text(u32 font, const char* text, f32 x, f32 y, f32 t, u16 k) {
  const f32 u = unit(t);
  shadowed_text(font, text, x, y, quad_curve(1, 1.45f, 1, u), quad_curve(1, 1.25f, 1, u), k);
}

// "hud/tutorial_checkbox_00" is the tick; the box follows it, the glow after that.
i32 tick_sprite() { return ss_bank_sprite("hud/tutorial_checkbox_00", 0); }

void sprite(i32 index, u16 material, u16 depth, f32 x, f32 y, f32 scale, u32 colour) {
  if (index >= 0) ss_draw_screen_sprite(QUEUE, ss_sprite_bank, index, material, depth, x, y, 0, scale, scale, 0, 0, colour);
}

// Three boxes centred on (x, y); the first `ticked` carry a tick, the newest popping by `pop`.
void check_boxes(f32 x, f32 y, i32 ticked, f32 pop) {
  const i32 tick = tick_sprite();
  if (tick < 0) return;
  for (i32 j = 0; j < 3; ++j) {
    const f32 bx = x - 16 + 16 * (f32)j;
    sprite(tick + 1, PLAIN, 21, bx, y, 1, WHITE);
    if (j < ticked) sprite(tick, PLAIN, 20, bx, y, j == ticked - 1 ? 1 + ss_ease_out(0, 2, unit(pop)) : 1, WHITE);
  }
}

// ---- the cockpit tutorial ----------------------------------------------------------------

struct tutorial_frame_t {
  const mobj_t* boss;
  bool input;  // the players steer the fists: first person, no sword, no results, no cutscene
  bool near;   // vehicle 0 within 800 of the boss along the track
  bool finish_lived;  // a flourish lived in the previous frame
  bool blink;         // frame mod 16 below 12
};

// A new state; the old one's text blinks out over `blink` frames and the new one waits `wait`.
void change_state(mobj_t& m, i32 state, i32 blink, i32 wait) {
  m.misc1 = m.state;
  m.state = state;
  m.misc8 = blink;
  m.misc7 = wait;
  m.misc5 = 0;
}

const char* state_text(mobj_t& m, i32 s, bool near) {
  switch (s) {
    case TS_PUNCH:
      if (near) m.misc4 = 1;
      return m.misc4 == 1 ? "str_scaler_tutorial_0" : "str_scaler_tutorial_2";
    case TS_SHOTS:
    case TS_LUNGES:
      return "str_scaler_tutorial_1";
    case TS_HINT:
      return "str_scaler_tutorial_3";
    case TS_HIT_HINT:
      return "str_scaler_tutorial_4";
    case TS_SWORD:
      return "str_scaler_tutorial_6";
    default:
      return nullptr;
  }
}

// The text of the shown state: handed over with a blink, then waiting, then popping in.
void tutorial_text(mobj_t& m, const tutorial_frame_t& f) {
  const i32 s = m.misc8 > 0 ? m.misc1 : m.state;
  const char* key = state_text(m, s, f.near);
  kx_tutorial_pointer = 0;
  if (!((m.misc7 == 0 && m.state > TS_WAITING) || m.misc8 > 0)) {
    m.misc7 = counted_down(m.misc7);
    m.vr = 0;
    return;
  }
  const mobj_t& b = *f.boss;
  const bool boss_shows = b.state != BOSS_INTRO && b.state != BOSS_SWORD_HIT && b.state != BOSS_MASH;
  if ((s == TS_HINT || s == TS_HIT_HINT) && kx_fight_state() == KX_FIGHT_NORMAL && boss_shows &&
      kx_sword_phase() == 0 && ss_player_type != SS_PLAYER_COCKPIT) {
    kx_tutorial_pointer = 1;
  }
  if (m.state == TS_HIT_HINT && kx_segment_meter() != 0) {
    change_state(m, TS_HINT, 0, TEXT_WAIT);  // a punch landed: back to the segment bar's hint
    m.misc6 = 0;
    m.misc4 = 0;
    m.vr = 0;
  } else {
    const bool boss_down = b.state >= BOSS_DESTROYED && b.state <= BOSS_TALLIED;
    if (key && s_game.cutscene_freeze == 0 && !results_active() && !boss_down &&
        kx_fight_state() == KX_FIGHT_NORMAL && (m.misc8 == 0 || half_even())) {
      popped_text(TUTORIAL_FONT, locale_get(key), 240, 234, m.vr, 10);
    }
  }
  if (m.misc8 == 0) {
    m.vr = m.vr + 0.05f > 1 ? 1.0f : m.vr + 0.05f;
  } else {
    m.misc8 = counted_down(m.misc8);
  }
}

// A button prompt at scale 2 with its shadow.
void prompt(const char* glyph, f32 x, f32 y, bool shown) {
  if (shown) shadowed_text(TUTORIAL_FONT, glyph, x, y, 2, 2, 10);
}

void punch_practice(mobj_t& m, const tutorial_frame_t& f) {
  const mobj_t& b = *f.boss;
  kx_attack_timer() = 0;
  if (b.state == BOSS_KNOCKED_RIGHT && b.misc6 == 1) {
    sound_play_by_name("sfx_ui_tutorial_check", nullptr);
    m.misc5 = counted(m.misc5);
    m.fmisc2 = 1;
  } else if (b.state == BOSS_KNOCKED_LEFT && b.misc6 == 1) {
    sound_play_by_name("sfx_ui_tutorial_check", nullptr);
    m.misc6 = counted(m.misc6);
    m.fmisc3 = 1;
  }
  if (m.misc5 > 2 && m.misc6 > 2) {
    kx_tutorial_step() = STEP_SHOTS;
    kx_shots = 0;
    kx_attack_timer() = 0;
    kx_attack_mode() = ATTACK_BARRAGE;
    change_state(m, TS_SHOTS, TEXT_BLINK, 0);
    m.misc6 = 0;
    m.vr = 0;
  }
  if (!f.near) return;
  prompt("{game_jump}", 381, 111, f.blink);
  prompt("{game_attack}", 99, 111, f.blink);
  if (f.input && !f.finish_lived) {
    // The right fist's count shows under its button, the left's under the attack.
    check_boxes(381, 71, m.misc5, m.fmisc2);
    check_boxes(99, 71, m.misc6, m.fmisc3);
  }
  if (kx_tutorial_step() == STEP_SHOTS) {
    mobj_spawn(MOBJ_TYPE_CHECKBOX_FINISH, 0, 381, 84, 0, 0, 0, 0, 0);
    mobj_spawn(MOBJ_TYPE_CHECKBOX_FINISH, 0, 99, 84, 0, 0, 0, 0, 0);
  }
}

// The dodge prompts: the direction buttons blinking every 8 frames, a pulsing
// chevron pair outside each, and the count's boxes between them.
void dodge_prompts(const mobj_t& m, const tutorial_frame_t& f, i32 count) {
  if (!f.input) return;
  const bool shown = (s_game.frame / 8) % 2 == 0;
  prompt("{game_right}", 380, 131, shown);
  prompt("{game_left}", 100, 131, shown);
  const i32 chevron = ss_bank_sprite("select_chevron_e", 0);
  if (chevron >= 0) {
    const f32 pulse = 4 * cosf((f32)s_game.frame / 5);
    for (i32 k = 0; k < 2; ++k) {
      const f32 out = 36 + 10 * (f32)k + pulse;
      ss_draw_screen_sprite(QUEUE, ss_sprite_bank, chevron + k, PLAIN, 12, 380 + out, 131, 270, 1, 1, 0, 0, WHITE);
      ss_draw_screen_sprite(QUEUE, ss_sprite_bank, chevron + k, PLAIN, 12, 100 - out, 131, 270, 1, 1, 1, 0, WHITE);
    }
  }
  if (!f.finish_lived) check_boxes(240, 90, count, m.fmisc2);
}

// The boss's shots count themselves as they fly past; the third moves the step on.
void shot_practice(mobj_t& m, const tutorial_frame_t& f) {
  dodge_prompts(m, f, kx_tutorial_count);
  if (kx_tutorial_step() == STEP_SHOTS) {
    kx_attack_timer() = 0;
    kx_attack_mode() = ATTACK_BARRAGE;
    return;
  }
  mobj_spawn(MOBJ_TYPE_CHECKBOX_FINISH, 0, 240, 90, 0, 0, 0, 0, 0);
  kx_tutorial_step() = STEP_LUNGES;
  kx_tutorial_count = 0;
  kx_shots = 0;
  kx_attack_timer() = 0;
  kx_attack_mode() = ATTACK_MELEE;
  change_state(m, TS_LUNGES, TEXT_BLINK, 0);
  m.misc6 = 0;
}

// One dodge per lunge: the boss's point along its lunge has come within 350
// of vehicle 0 while the colossar leans out of its way to the other side.
void count_lunge_dodge(mobj_t& m, const mobj_t& b) {
  const f32 lx = ss_lerp(b.x, b.tx, b.fmisc3), ly = ss_lerp(b.y, b.ty, b.fmisc3);
  const f32 cam_x = s_mcam[mcam_active_index()].x;
  const bool leaning = lfz[0] > 14 || lfz[1] > 14;
  const bool lunging = b.state == BOSS_LUNGE_A || b.state == BOSS_LUNGE_B;
  const bool other_side = (lx < 1100 && cam_x > 900) || (lx > 900 && cam_x < 1100);
  // The boss has no states 7 and 8: a record holding one (a damaged state) counts no dodge.
  if (ly > s_trovak[0].y - 350 && kx_dodge_counted == 0 && b.state != 7 && b.state != 8 && leaning &&
      ss_player_type == SS_PLAYER_FIRST_PERSON_V2 && lunging && other_side) {
    kx_tutorial_count = kx_tutorial_count > 2 ? 3 : kx_tutorial_count + 1;
    sound_play_by_name("sfx_ui_tutorial_check", nullptr);
    kx_dodge_counted = 1;
    m.misc5 = 1;
  }
  if (b.state == BOSS_RECOVER_A || b.state == BOSS_RECOVER_B) kx_dodge_counted = 0;
}

void lunge_practice(mobj_t& m, const tutorial_frame_t& f) {
  if (kx_tutorial_count != m.misc4) m.fmisc2 = 1;
  m.misc4 = kx_tutorial_count;
  count_lunge_dodge(m, *f.boss);
  dodge_prompts(m, f, kx_tutorial_count);
  if (kx_tutorial_count > 2) {
    kx_tutorial_step() = STEP_DONE;
    change_state(m, TS_HINT, TEXT_BLINK, TEXT_WAIT);
    mobj_spawn(MOBJ_TYPE_CHECKBOX_FINISH, 0, 240, 90, 0, 0, 0, 0, 0);
  }
}

// The hints of the free fight: the bar hint for a while, quiet, and the hint
// to fight on after the colossar was hit.
void hints(mobj_t& m, const tutorial_frame_t& f) {
  const i32 sequence = f.boss->misc2;
  const bool damage = sequence == SEQ_DAMAGE || sequence == SEQ_DAMAGE_BACK;
  m.misc5 = counted(m.misc5);
  if (m.state == TS_HINT) {
    if (damage) {
      change_state(m, TS_HIT_HINT, 0, 0);
    } else if (m.misc5 > HINT_FRAMES) {
      change_state(m, TS_QUIET, TEXT_BLINK, 0);
    }
  } else if (m.state == TS_QUIET) {
    if (damage) {
      change_state(m, TS_HIT_HINT, 0, 0);
    } else if (sequence == SEQ_SWORD_HINT) {
      change_state(m, TS_SWORD, 0, 0);
    }
  } else if (m.state == TS_HIT_HINT && m.misc5 > HIT_HINT_FRAMES) {
    change_state(m, TS_QUIET, TEXT_BLINK, TEXT_WAIT);
  }
}

void practice(mobj_t& m, const tutorial_frame_t& f) {
  if (m.misc7 != 0) return;
  if (m.state == TS_PUNCH) {
    punch_practice(m, f);
  } else if (m.state == TS_SHOTS || kx_tutorial_step() == STEP_SHOTS) {
    shot_practice(m, f);
  } else if (m.state == TS_LUNGES || kx_tutorial_step() == STEP_LUNGES) {
    lunge_practice(m, f);
  } else if (m.state == TS_HINT || m.state == TS_QUIET || m.state == TS_HIT_HINT) {
    hints(m, f);
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_colossar_tutorial) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  tutorial_frame_t f = {};
  f.boss = mobj_at(ss_boss_slot);
  const bool cutscene = s_game.cutscene_freeze != 0;
  f.input = ss_player_type == SS_PLAYER_FIRST_PERSON_V2 && kx_sword_phase() == 0 && !results_active() && !cutscene;
  if (kx_sword_phase() > 0 && m.state < TS_SWORD) m.state = TS_SWORD;
  if (kx_intermission != 0) return true;
  if (kx_tutorial_count != m.misc3 && m.state > TS_PUNCH) m.fmisc2 = 1;

  const mobj_t& b = *f.boss;
  if (m.state == TS_WAITING && b.state > 3 && b.type == MOBJ_TYPE_BOSS_BLINKOR_V2 && !cutscene &&
      ss_player_type == SS_PLAYER_COCKPIT) {
    m.state = TS_ARMED;
    m.misc5 = m.misc6 = m.misc8 = m.misc4 = 0;
    m.vr = m.fmisc2 = m.fmisc3 = 0;
    m.misc7 = TEXT_WAIT;
  } else if (m.state == TS_ARMED && ss_player_type == SS_PLAYER_FIRST_PERSON_V2) {
    m.state = TS_PUNCH;
    m.misc1 = TS_ARMED;
  }
  m.fmisc2 = m.fmisc2 > 0.1f ? m.fmisc2 - 0.1f : 0.0f;
  m.fmisc3 = m.fmisc3 > 0.1f ? m.fmisc3 - 0.1f : 0.0f;

  f.near = fabsf(s_trovak[0].y - b.y) < 800;
  f.finish_lived = mobj_type_count(MOBJ_TYPE_CHECKBOX_FINISH) > 0;
  f.blink = s_game.frame % 16 < 12;
  tutorial_text(m, f);
  practice(m, f);

  m.health = kx_tutorial_step();
  m.misc3 = kx_tutorial_count;
  if (results_active()) mobj_clear(slot);
  return true;
}

// The flourish: three boxes whose glow rings grow and fade while the ticks
// blink, the last one popping in; gone once the fade is through.
MOBJ_BEHAVIOUR(mobj_checkbox_finish) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = m.misc6 = m.misc3 = 0;
    sound_play_by_name("sfx_ui_tutorial_check_final", nullptr);
    m.fmisc2 = 1;
  }
  const bool blink = (m.misc5 / 4) % 2 == 1;
  if (blink) m.misc3 = m.misc3 >= 251 ? 255 : m.misc3 + 4;
  m.fmisc2 = m.fmisc2 > 0.1f ? m.fmisc2 - 0.1f : 0.0f;
  const i32 fade = m.misc3 < 0 ? 0 : m.misc3 > 255 ? 255 : m.misc3;
  const u32 glow_colour = 0x00FFFFFFu | (u32)(255 - fade) << 24;
  const f32 glow_scale = math_remap_clamped((f32)fade, 0, 255, 1, 5);
  const i32 tick = tick_sprite();
  for (i32 j = 0; j < 3 && tick >= 0; ++j) {
    const f32 x = m.x - 16 + 16 * (f32)j;
    sprite(tick + 1, PLAIN, 22, x, m.y, 1, WHITE);
    sprite(tick + 2, GLOW_LAYER, 21, x, m.y + 3, glow_scale, glow_colour);
    if (blink) sprite(tick, PLAIN, 19, x, m.y, j == 2 ? 1 + ss_ease_out(0, 2, unit(m.fmisc2)) : 1, WHITE);
  }
  m.misc5 = counted(m.misc5);
  if (m.misc3 >= 255) mobj_clear(slot);
  return true;
}

// The mission text: once the leading vehicle reaches y (at once for 0) and
// the delay x has run, the text blinks slowly for r frames and fast over the
// last 40; afterwards the record stays, invisible.
MOBJ_BEHAVIOUR(mobj_trovak_text) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 leader_y = trovak_leader_pos().y;
  if (m.state == 1) {
    if (m.y != 0 && leader_y < m.y) {  // already past the point: forward is the smaller y
      mobj_clear(slot);
      return true;
    }
    m.state = MT_WAITING;
    m.misc8 = fx_trunc(m.r);
  }
  if (m.state == MT_WAITING) {
    if (m.y != 0 && leader_y > m.y) return true;
    m.state = MT_SHOWING;
    if (m.vy == 0) m.vy = 240;
  }
  if (m.state != MT_SHOWING) return true;
  if (m.x > 0) {
    m.x -= 1;
    return true;
  }
  if (m.misc8 <= 0) return true;
  m.misc8 -= 1;
  const bool shown = m.misc8 > 40 ? s_game.frame % 24 > 5 : half_even();
  if (!shown) return true;
  char text[MISSION_TEXT_CAPACITY];
  ss_copy_utf8(text, sizeof text, locale_get(m.health == MISSION_GENERATOR ? "str_destroy_the_generator"
                                                                           : "str_shutdown_quessa"));
  popped_text(MISSION_FONT, text, 240, m.vy, m.vr, 1);
  return true;
}
